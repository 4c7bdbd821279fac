// The selection lists on the running unit, keys only through the keypad
// FIFO, clicks read from the tone task's semaphores: three waypoints laid
// out as item files before the start, whose three orders all differ (ALFA
// oldest and farthest, BRAVO newest, CHARLIE nearest). X-press "Go To" ->
// "Nav Data" opens the "Go To" list by name; RIGHT twice sorts it by time,
// then by distance with CHARLIE first; DOWN shows its detail box; RIGHT
// closes the list and navigation to CHARLIE runs. "Cursor to Waypoint"
// opens the "Cursor To" list in the order kept, and a choice puts the
// cursor on the waypoint. POWER held ends the unit, which saves the order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "lang/lang_texts.h"
#include "manager/t_nav_edit.h"
#include "nav/chart_unit.h"
#include "nav/navmath.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "support/unit_start.h"
#include "ui/h_keyboard.h"
#include "ui/t_keyboard.h"

namespace test_nav_edit_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace chartunit;

namespace {

struct ITEM {
  const char* zName;
  U16 u16Slot;
  double dLat;  // degrees
  U32 u32DateTime;
};
// The boat lies at 47°59.460' N 122°21.000' W.
constexpr double kLon = -(122.0 + 21.0 / 60.0);
const ITEM kItems[] = {
    {"ALFA", 4, 48.06, 1600000000},     // oldest, 6.7 km north
    {"BRAVO", 5, 48.02, 1760000000},    // newest
    {"CHARLIE", 6, 47.98, 1700000000},  // nearest, 1 km south
};
constexpr U16 kCharlie = 6;

POINT Where(const ITEM& item) {
  const POSITION pos{item.dLat, kLon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

// The item files, written by the store's own file layer before the start.
void LayOut() {
  T_NAV_NVRAM_vInit();
  for (const ITEM& item : kItems) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u8Icon = 3;
    wp.u32DateTime = item.u32DateTime;
    wp.pt = Where(item);
    std::memcpy(wp.sName, item.zName, std::strlen(item.zName));
    T_NAV_NVRAM_vSaveWaypoint(&wp, item.u16Slot, TRUE);
  }
}

std::string Entries(bool bPoint) {
  const T_NAV_EDIT_LIST_VIEW v = T_NAV_EDIT_sListForTest(bPoint ? TRUE : FALSE);
  std::string s = " order " + std::to_string(v.eSortBy) + " state " + std::to_string(v.eState) + " count " +
                  std::to_string(v.nCount) + " SNWS " + std::to_string(u32(DBID_SNWS)) + ":";
  for (U32 i = 0; i < v.nCount && i < 8; ++i) s += " " + std::to_string(v.au16Entry[i]);
  return s;
}
T_NAV_EDIT_LIST_VIEW List(bool bPoint) { return T_NAV_EDIT_sListForTest(bPoint ? TRUE : FALSE); }
NAV_EDIT_STATE State() { return T_NAV_EDIT_eState(); }
bool Valid(FOURCHARID id) {
  float f = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr) && bValid;
}

// A pixel of the screenshot, y upwards.
COLOR Px(const PNGDUMP_IMAGE& image, S32 x, S32 y) {
  return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)];
}
COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }

// The list drawn at its left edge x0 with the bottom edge B = 185 (no
// scroll marks): the title strip, the sort row's bold frame, three row
// lines.
void Probe(const PNGDUMP_IMAGE& image, const T_NAV_EDIT_LIST_VIEW& v, S32 x0) {
  check(v.s32Left == x0 && v.s32Bottom == 185, "x0 " + std::to_string(v.s32Left) + " not " +
                                                   std::to_string(x0) + ", B " + std::to_string(v.s32Bottom));
  check(Px(image, x0 + 5, 460) == Slot(239), "the title strip");
  check(Px(image, x0, 300) == Slot(32), "the frame");
  check(Px(image, x0 + 1, 387) == Slot(241), "the sort row's bold frame");
  for (S32 y : {346, 306, 266})
    check(Px(image, x0 + 20, y) == Slot(236), "a row line at " + std::to_string(y));
}

// RIGHT, DOWN ... on the open list: what it does, and its click.
bool Key(CHART& c, DKEY key, const std::function<bool()>& bDone, SEMA click = SEMA_KEYCLICK_GOOD) {
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == lsSUCCESS) {
  }
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS) {
  }
  return c.tap(key, bDone) && L_SEMA_WaitTicks(click, kWaitMs) == lsSUCCESS;
}

TEST(NavEditUnit, GoToAndCursorToListsByKeys) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        CHART c(line, sRoot);
        c.showChart();
        check(T_NAV_TWR_nGetWaypointCount() == 3, "the three waypoints read from their files");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();

        // X-press "Go To" -> "Nav Data": the "Go To" list by name.
        check(c.openXPress(), "the X-press menu");
        check(c.downTo(GoTo_) && c.tap(DKEY_CURSOR_RIGHT, [] { return SUPPORT_MENU_bMenuIs(FLOATING_MENU); }),
              "\"Go To\" chosen");
        check(c.downTo(Nav_Data) &&
                  c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_SELECT_TWR_POINT; }),
              "\"Nav Data\" chosen");
        T_NAV_EDIT_LIST_VIEW v = List(true);
        check(v.pHeader == GoTo_ && v.eSortBy == NAV_WPT_SORT_BY_NAME && v.nCount == 3 && v.nPosition == -1,
              "\"Go To\" by name, the sort row highlighted, three rows");
        PNGDUMP_IMAGE image;
        check(c.Picture("nav_edit_goto_unit.png", NAV_EDIT_LAYER, &image), "picture");
        v = List(true);
        Probe(image, v, 265);

        // RIGHT, RIGHT: by time, then by distance, CHARLIE first.
        check(Key(c, DKEY_CURSOR_RIGHT, [] { return List(true).eSortBy == NAV_WPT_SORT_BY_TIME; }),
              "by time");
        check(List(true).au16Entry[0] == 5, "BRAVO first by time:" + Entries(true));
        check(Key(c, DKEY_CURSOR_RIGHT, [] { return List(true).eSortBy == NAV_WPT_SORT_BY_DISTANCE; }),
              "by distance");
        check(List(true).au16Entry[0] == kCharlie, "CHARLIE first by distance:" + Entries(true));
        check(u32(DBID_SNWS) == 2, "\"SNWS\" 2");
        check(Key(
                  c, DKEY_CURSOR_UP, [] { return true; }, SEMA_KEYCLICK_BAD),
              "nothing above the sort row");
        check(List(true).nPosition == -1, "the sort row still highlighted");

        // DOWN: the detail box under the list.
        check(Key(c, DKEY_CURSOR_DOWN, [] { return List(true).nPosition == 0; }), "CHARLIE highlighted");
        check(u32(DBID_SIPF, 6) == 6 && List(true).ePosFormat == 6, "positions in format 6");
        check(c.Picture("nav_edit_goto_detail_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(Px(image, 265, 185 - 135) == Slot(32), "the detail box's frame");
        check(Px(image, 270, 185 - 100) == Slot(239) || Px(image, 270, 185 - 100) == Slot(35), "its body");

        // RIGHT: the list closes and navigation to CHARLIE runs.
        check(Key(c, DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_NONE; }), "the list closed");
        check(c.until([] { return Valid(DBID_IBRG) && Valid(DBID_IDTG); }), "bearing and distance to go");
        check(c.until([] { return SUPPORT_MENU_bMenuIs(NO_MENU); }), "the menus closed");

        // "Cursor to Waypoint": "Cursor To" in the order kept.
        check(c.closeMenus(), "the notes taken away");
        check(c.openXPress(), "the X-press menu again");
        std::string sTitles;
        for (const std::string& t : Titles()) sTitles += " [" + t + "]";
        check(c.downTo(Cursor_to_Waypoint) &&
                  c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_SELECT_WAYPOINT; }),
              "\"Cursor to Waypoint\" chosen:" + sTitles);
        // The navigation's temporary origin at the boat is now the nearest.
        v = List(false);
        check(v.pHeader == Cursor_To && v.eSortBy == NAV_WPT_SORT_BY_DISTANCE, "\"Cursor To\" by distance");
        S32 nCharlie = -1;
        for (U32 i = 0; i < v.nCount && i < 8; ++i) {
          if (v.au16Entry[i] == kCharlie && nCharlie < 0) nCharlie = static_cast<S32>(i);
        }
        check(nCharlie >= 0, "CHARLIE listed:" + Entries(false));
        check(c.Picture("nav_edit_cursor_to_unit.png", NAV_EDIT_LAYER, &image), "picture");
        // Its box is as wide as the X-press menu laid out last.
        const T_NAV_EDIT_LIST_VIEW w = List(false);
        check(w.u32Width == std::max<U32>(268, T_MENU_u32GetMinMenuWidth()) + 1, "as wide as the menu");
        Probe(image, w, (800 - static_cast<S32>(w.u32Width - 1)) / 2 - 1);
        for (S32 i = 0; i <= nCharlie; ++i) {
          check(Key(c, DKEY_CURSOR_DOWN, [i] { return List(false).nPosition == i; }), "down");
        }
        check(Key(c, DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_NONE; }), "chosen, the list closed");
        const POINT charlie = Where(kItems[2]);
        check(c.until([&] {
          return active() && s32(DBID_ICLT) == charlie.y && s32(DBID_ICLN) == charlie.x &&
                 u32(DBID_ICWP) == kCharlie;
        }),
              "the cursor on CHARLIE: active " + std::to_string(active()) + " " +
                  std::to_string(s32(DBID_ICLT)) + "/" + std::to_string(charlie.y) + " " +
                  std::to_string(s32(DBID_ICLN)) + "/" + std::to_string(charlie.x) + " waypoint " +
                  std::to_string(u32(DBID_ICWP)));
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();

        // POWER held until the unit ends (status 10), saving its settings,
        // then waiting for the release.
        if (const int n = c.holdPowerUntil(
                [&] { return DB_SUPPORT_s64Stored(sRoot + "/usr/varnoth", DBID_SNWS) == 2; });
            n != 0)
          return n;
        c.pad().bRelease(DKEY_POWER);
        L_SEMA_WaitTicks(SEMA_VORREL_FIRST_RX, kWaitMs);  // the unit ends the process meanwhile
        return 99;
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        // The test takes the clicks instead of the tone task.
        task_disabled[TONETASK - 1] = TRUE;
        LayOut();
        // The custom user mode lists "Cursor to Waypoint".
        SUPPORT_vWriteStore(
            {{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNCS, 17}, {DBID_SDBO, 0}, {DBID_SUSR, 2}});
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 10) << SUPPORT_sOutputTail(result);
  // What the unit saved at its shutdown, as the settings tools read it.
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SNWS), 2) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nav_edit_unit
