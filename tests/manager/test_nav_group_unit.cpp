// The "Waypoints, Routes, Tracks" screen on the whole unit in the normal
// running state, readouts off, the boat (GPS on channel 2) 20 km south of
// the marks: opened from the main menu's "Nav" tab with the keypad, walked
// with the cursor pad, its preview scale stepped, closed with EXIT; the
// screen read back from the frame buffer's pictures. The keys the keypad
// does not have (the scale keys, mark, go-to) reach the navigation task's
// mailbox as the keyboard task delivers them. The test takes the click
// semaphores itself, the tone task kept out.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>

#include "kernel/l_mutex.h"
#include "manager_unit.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_group_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace mgrunit;

TEST(ManagerUnit, OpenedFromTheMenuWalkedByTheKeypadAndClosed) {
  RunUnit([](SUPPORT_Keypad& keypad, const TREE& t) {
    check(OpenFromTheMenu(keypad), "opened from the Nav tab");
    check(Clicked(SEMA_KEYCLICK_GOOD), "the good click");
    T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
    check(v.u16CurrentGroupID == t.lake && v.eState == STATE_ITEM_LIST, "LAKE open, the list in focus");
    check(Highlighted(v) == t.lakeItems[0], "row 0 a waypoint");
    check(Incn() == 16, "INCN 16, not " + std::to_string(Incn()));
    check(v.u16PathDepth == 2 && std::string(v.aacPath[0]) == "Home" && std::string(v.aacPath[1]) == "LAKE",
          "the path Home / LAKE");
    check(SUPPORT_MENU_bMenuIs(MAIN_GRP_MENU), "the menus make way");

    PNGDUMP_IMAGE img = Screen("manager_unit_open.png");
    // Eight rows: labels from x 416 in slot 35, values right-aligned to 785 in 241.
    int nLabels = 0, nValues = 0;
    for (int y : {244, 217, 190, 163, 136, 109, 82}) {
      const int lo = Span(img, 35, 400, 560, y, y + 12).first;
      nLabels += lo >= 416 && lo <= 419;
    }
    for (int y : {244, 190, 163, 136, 109, 82, 55}) {
      const int hi = Span(img, 241, 600, 799, y, y + 12).second;
      nValues += hi >= 781 && hi <= 785;
    }
    check(nLabels == 7, "seven labels from x 416: " + std::to_string(nLabels));
    check(nValues == 7, "seven values ending at x 785: " + std::to_string(nValues));
    check(Is(img, 419, 276, 32) && Is(img, 420, 277, 32) && Is(img, 419, 420, 32), "the preview's frame");
    check(Is(img, 417, 300, 239) && Is(img, 782, 300, 236), "its bevel");
    const int cx = (421 + 778) / 2, cy = (278 + 418) / 2;
    int nWater = 0;
    for (auto [dx, dy] : {std::pair{-50, 40}, {50, 40}, {-50, -40}, {50, -40}})
      nWater += Is(img, cx + dx, cy + dy, 100);
    check(!Is(img, cx, cy, 100) && nWater >= 3, "the waypoint at the centre, on water");

    // The scale keys: one step each way, refused at 9 and 23.
    DrainClicks();
    check(MailKey(32) && Clicked(SEMA_KEYCLICK_GOOD) && Incn() == 15, "key 32 steps down");
    check(MailKey(64) && Clicked(SEMA_KEYCLICK_GOOD) && Incn() == 16, "key 64 steps up");
    H_DATABASE_bUpdateValueS32(DBID_INCN, 9, P_NORMAL);
    check(MailKey(32) && Clicked(SEMA_KEYCLICK_BAD) && Incn() == 9, "the bad click at 9");
    H_DATABASE_bUpdateValueS32(DBID_INCN, 23, P_NORMAL);
    check(MailKey(64) && Clicked(SEMA_KEYCLICK_BAD) && Incn() == 23, "the bad click at 23");

    // WEST: the root from list index 6, LAKE on row 1.
    check(Tap(keypad, DKEY_CURSOR_LEFT,
              [&](const T_NAV_GROUP_VIEW& w) { return w.u16CurrentGroupID != t.lake; }),
          "WEST");
    v = T_NAV_GROUP_sViewForTest();
    check(v.u16FirstShowItemIndexInList == 6 && v.u16HighlightIndex == 1 && Highlighted(v) == t.lake,
          "the root from index 6, LAKE on row 1");
    check(Incn() == ScaleOver(t.lakeItems), "INCN over LAKE's box: " + std::to_string(Incn()));
    img = Screen("manager_unit_root.png");
    bool bFrame = true;
    for (int y : {249, 250, 251, 287, 288, 289}) bFrame = bFrame && Is(img, 10, y, 241);
    check(bFrame && !Is(img, 10, 252, 241), "LAKE's row framed at 249-251 and 287-289");
    check(Is(img, 393, 102, 240) && Is(img, 393, 215, 240) && Is(img, 395, 101, 239) &&
              Is(img, 395, 216, 239) && Is(img, 395, 150, 241),
          "the thumb 114 px from y 102 at x 393-398");

    // SOUTH to T1.
    for (int i = 0; i < 5; ++i) {
      const U16 u16Before = Highlighted(T_NAV_GROUP_sViewForTest());
      check(Tap(keypad, DKEY_CURSOR_DOWN,
                [&](const T_NAV_GROUP_VIEW& w) { return Highlighted(w) != u16Before; }),
            "SOUTH");
    }
    check(Highlighted(T_NAV_GROUP_sViewForTest()) == t.rootItems.back() && Incn() == 15, "T1: INCN 15");

    // NORTH past the first row: the lower bar; again: the upper bar.
    while (T_NAV_GROUP_sViewForTest().eState == STATE_ITEM_LIST) {
      const T_NAV_GROUP_VIEW b = T_NAV_GROUP_sViewForTest();
      if (!Tap(keypad, DKEY_CURSOR_UP, [&](const T_NAV_GROUP_VIEW& w) {
            return w.u16HighlightIndex != b.u16HighlightIndex ||
                   w.u16FirstShowItemIndexInList != b.u16FirstShowItemIndexInList || w.eState != b.eState;
          })) {
        check(false, "NORTH");
        return;
      }
    }
    v = T_NAV_GROUP_sViewForTest();
    check(v.eState == STATE_OPTIONS_MENU && v.u16HighlightIndex == 0xFFFF, "the lower bar, no highlight");
    img = Screen("manager_unit_lower_bar.png");
    check(Is(img, 2, 331, 241) && Is(img, 2, 384, 241) && Span(img, 241, 2, 390, 100, 330).first == 9999,
          "the lower bar framed, no row");
    check(
        Tap(keypad, DKEY_CURSOR_UP, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SORTBY_MENU; }),
        "NORTH again");
    img = Screen("manager_unit_upper_bar.png");
    check(Is(img, 2, 385, 241) && Is(img, 2, 438, 241), "the upper bar framed");
    check(Span(img, 35, 100, 300, 393, 405).first != 9999, "round \"A to Z\"");

    // A waypoint stored meanwhile and linked nowhere goes when EXIT closes.
    const U16 loose = StoreWaypoint("LOOSE", 50, 50);
    check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SLEEP; }), "EXIT");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() == FALSE; }, kWaitMs), "closed");
    check(SUPPORT_bWaitUntil([&] { return T_NAV_pGetWaypoint(loose)->u8Status == T_NAV_SLOT_FREE; }, kWaitMs),
          "the unlinked waypoint collected");
    check(SUPPORT_bWaitUntil([] { return SUPPORT_MENU_bMenuIs(NO_MENU); }, kWaitMs), "no menu");
  });
}

// Reopened: go-to on the highlighted waypoint starts the navigation to it
// and closes the screen.
TEST(ManagerUnit, ReopenedGoToNavigatesToTheHighlightedWaypointAndCloses) {
  RunUnit([](SUPPORT_Keypad& keypad, const TREE& t) {
    check(OpenFromTheMenu(keypad), "opened");
    check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_OPTIONS_MENU; }) &&
              Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SLEEP; }),
          "closed with EXIT twice");
    check(SUPPORT_bWaitUntil([] { return SUPPORT_MENU_bMenuIs(NO_MENU); }, kWaitMs), "no menu");
    check(OpenFromTheMenu(keypad), "reopened");
    check(Highlighted(T_NAV_GROUP_sViewForTest()) == t.lakeItems[0], "LAKE's first waypoint highlighted");
    DrainClicks();
    check(MailKey(256), "key 256");
    check(SUPPORT_bWaitUntil(
              [&] {
                U32 u = 0;
                return H_DATABASE_bFetchU32(DBID_IDWP, &u, nullptr, nullptr) && u == t.lakeItems[0];
              },
              kWaitMs),
          "navigating to it");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() == FALSE; }, kWaitMs),
          "the screen closed");
    check(Clicked(SEMA_KEYCLICK_GOOD), "the good click");
  });
}

// Reopened: the mark key (128) stores the boat's position as a new
// waypoint in the open default group LAKE, listed and highlighted; go-to
// (256) then navigates to it and closes the screen.
TEST(ManagerUnit, ReopenedMarkKeyAddsTheBoatToTheOpenGroupAndGoToNavigatesThere) {
  RunUnit([](SUPPORT_Keypad& keypad, const TREE& t) {
    check(OpenFromTheMenu(keypad), "opened");
    check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_OPTIONS_MENU; }) &&
              Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SLEEP; }),
          "closed with EXIT twice");
    check(SUPPORT_bWaitUntil([] { return SUPPORT_MENU_bMenuIs(NO_MENU); }, kWaitMs), "no menu");
    check(OpenFromTheMenu(keypad), "reopened");
    check(T_NAV_GROUP_sViewForTest().u16CurrentGroupID == t.lake, "LAKE open");
    S32 s32Lat = 0, s32Lon = 0;
    check(H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr) &&
              H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr),
          "the boat's position");
    DrainClicks();
    check(MailKey(128), "key 128");
    U16 u16New = 0xFFFF;
    check(SUPPORT_bWaitUntil(
              [&] {
                const T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
                const U16 h = Highlighted(v);
                if (v.u16CurrentGroupID != t.lake || h == 0xFFFF ||
                    std::find(t.lakeItems.begin(), t.lakeItems.end(), h) != t.lakeItems.end()) {
                  return false;
                }
                u16New = h;
                return true;
              },
              kWaitMs),
          "a new item of LAKE listed and highlighted");
    check(Clicked(SEMA_KEYCLICK_GOOD), "the good click");
    if (u16New < T_NAV_MAX_WAYPOINTS) {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      const WAYPOINT* p = T_NAV_pGetWaypoint(u16New);
      check(p->u8Status == T_NAV_SLOT_WAYPOINT, "a waypoint");
      check(p->pt.x == s32Lon && p->pt.y == s32Lat, "at the boat");
      const std::string sName = p->sName;
      check(sName.size() == 5 && sName.compare(0, 2, "WP") == 0 &&
                std::isdigit(static_cast<unsigned char>(sName[4])),
            "a default name, not " + sName);
    } else {
      check(false, "a waypoint's slot, not " + std::to_string(u16New));
    }
    check(T_NAV_GROUP_bIsWPMWindowUp() != FALSE, "the screen stays open");

    DrainClicks();
    check(MailKey(256), "key 256");
    check(SUPPORT_bWaitUntil(
              [&] {
                U32 u = 0;
                return H_DATABASE_bFetchU32(DBID_IDWP, &u, nullptr, nullptr) && u == u16New;
              },
              kWaitMs),
          "navigating to it");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() == FALSE; }, kWaitMs),
          "the screen closed");
  });
}

}  // namespace test_nav_group_unit
