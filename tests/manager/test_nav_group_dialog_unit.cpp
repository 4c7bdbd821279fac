// The dialogs the unit opens without the manager's screen, on the whole
// unit in the normal running state with GPS on channel 2, keys only through
// the keypad FIFO: "Nav" -> "Waypoint Settings" saves a new default icon
// that the settings file holds after the shutdown; the chart's X-press
// "Waypoint" -> "Edit" on the cursor's waypoint opens "Edit Waypoint", and
// on a waypoint of the travelled route gives the note and a bad click. The
// tone task is kept out: the test takes the clicks itself. The screens are
// written to the build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "manager_unit.h"
#include "nav/chart_unit.h"
#include "nav/t_nav_alarm.h"
#include "ui/layer_id.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_group_dialog_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

using mgrunit::At;
using mgrunit::Clicked;
using mgrunit::DrainClicks;
using mgrunit::kWaitMs;

// The open popup's title (English), "" for none.
std::string PopupTitle() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
  return p != nullptr && p->strTitle != nullptr ? p->strTitle[0] : "";
}
// The open window's place and size, and the highlights of its rows.
struct WINDOW_LOOK {
  POINT ptAnchor{};
  S32 nWidth = 0, nHeight = 0;
  std::string sHighlights;
};
WINDOW_LOOK Look() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  WINDOW_LOOK l;
  auto* p = reinterpret_cast<POPUP_EDIT_WINDOW*>(T_NAV_GROUP_pPopupForTest());
  if (p == nullptr) return l;
  l.ptAnchor = p->parent.ptAnchor;
  l.nWidth = p->parent.nWidth;
  l.nHeight = p->parent.nHeight;
  for (U32 i = 0; p->pEditFields[i].name != nullptr; ++i)
    l.sHighlights += std::to_string(p->pEditFields[i].highlight) + " ";
  return l;
}

// The value of a settings entry in the store files of the directory, as
// "nvpeek" reads it: record c2 * 1296 + c3 * 36 + c4 (base-36 characters).
bool StoredValue(const std::string& sDir, const char* zId, U32* pu32) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  const long nRecord = digit(zId[1]) * 1296L + digit(zId[2]) * 36L + digit(zId[3]);
  std::ifstream status(sDir + "/nvr_statbit.dat", std::ios::binary);
  std::ifstream entries(sDir + "/nvr_entries.dat", std::ios::binary);
  unsigned char abWord[4] = {}, abValue[4] = {};
  if (!status.seekg(4 * (nRecord / 32)) || !status.read(reinterpret_cast<char*>(abWord), 4)) return false;
  const U32 u32Word = abWord[0] | abWord[1] << 8 | abWord[2] << 16 | static_cast<U32>(abWord[3]) << 24;
  if ((u32Word >> (nRecord % 32) & 1) == 0) return false;
  if (!entries.seekg(4 * nRecord) || !entries.read(reinterpret_cast<char*>(abValue), 4)) return false;
  *pu32 = abValue[0] | abValue[1] << 8 | abValue[2] << 16 | static_cast<U32>(abValue[3]) << 24;
  return true;
}

// A key of the open dialog, its good click, the state it leads to.
bool DialogKey(SUPPORT_Keypad& keypad, DKEY key, const std::function<bool()>& bDone) {
  DrainClicks();
  return keypad.bTap(key) && Clicked(SEMA_KEYCLICK_GOOD) &&
         SUPPORT_bWaitUntil(
             [&] {
               L_SEMA_Signal(SEMA_VIEW_UPDATE);
               return bDone();
             },
             kWaitMs);
}

TEST(ManagerDialogUnit, WaypointSettingsSavesTheDefaultIconIntoTheSettingsFile) {
  SUPPORT_ScratchRoot root;
  mgrunit::RunUnitOn(root, false, [&](SUPPORT_Keypad& keypad, const mgrunit::TREE&) {
    using mgrunit::check;
    check(SUPPORT_MENU_bOpenTab(keypad, NAV_TAB_PRIORITY) && SUPPORT_MENU_bDownTo(keypad, Waypoint_Settings),
          "\"Waypoint Settings\" under \"Nav\"");
    DrainClicks();
    SUPPORT_MENU_vAdvanceClock(501);
    check(keypad.bTap(DKEY_CURSOR_RIGHT) &&
              SUPPORT_bWaitUntil([] { return PopupTitle() == "Waypoint Settings"; }, kWaitMs),
          "the dialog: " + PopupTitle());
    check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(NAV_GROUP_MAIN_LAYER) != FALSE; }, kWaitMs),
          "its layer");
    mgrunit::Screen("manager_dialog_settings.png");
    U32 u32Before = 0xFFFF;
    check(H_DATABASE_bFetchU32(DBID_SWDI, &u32Before, nullptr, nullptr) && u32Before == 0,
          "the default icon 0 at first");
    // The icon row, the next icon, down to Save, saved.
    check(DialogKey(keypad, DKEY_CURSOR_DOWN, [] { return Look().sHighlights == "-1 0 -1 -1 "; }),
          "icon row");
    // RIGHT steps back: from the first icon to the last (82).
    check(DialogKey(keypad, DKEY_CURSOR_RIGHT, [] { return true; }), "another icon");
    check(DialogKey(keypad, DKEY_CURSOR_DOWN, [] { return Look().sHighlights == "-1 -1 0 -1 "; }) &&
              DialogKey(keypad, DKEY_CURSOR_DOWN, [] { return Look().sHighlights == "-1 -1 -1 0 "; }),
          "down to Save: " + Look().sHighlights);
    check(DialogKey(keypad, DKEY_CURSOR_RIGHT, [] { return PopupTitle().empty(); }), "saved and closed");
    U32 u32After = 0xFFFF;
    check(H_DATABASE_bFetchU32(DBID_SWDI, &u32After, nullptr, nullptr) && u32After == 82,
          "\"SWDI\" 82: " + std::to_string(u32After));
    check(T_NAV_GROUP_sViewForTest().eState == STATE_SLEEP, "the manager asleep");
    mgrunit::ShutDown();
  });
  U32 u32Stored = 0xFFFF;
  ASSERT_TRUE(StoredValue(root.file("/usr/varnoth"), "SWDI", &u32Stored));
  EXPECT_EQ(u32Stored, 82u);
}

// The chart's X-press menu on the cursor's waypoint, "Waypoint" -> "Edit".
bool ChooseEdit(chartunit::CHART& c, const std::function<bool()>& bDone) {
  return c.openXPress() && c.downTo(Waypoint) && c.tap(DKEY_CURSOR_RIGHT, [] {
    const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
    return m.iSelected >= 0 && m.iSelected < m.nItems &&
           m.aItems[m.iSelected].parameters.actionList.bIsActive != FALSE;
  }) && c.tap(DKEY_CURSOR_RIGHT, bDone);
}

TEST(ManagerDialogUnit, ChartEditOpensTheWaypointUnlessTheRouteTravelledUsesIt) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        using chartunit::check;
        chartunit::CHART c(line, sRoot);
        check(c.until([] { return T_NAV_bGPSDetected() != FALSE; }), "the GPS detected");
        check(SUPPORT_MENU_bKeysReady(), "the menu task running");
        // The alarm task shows notes only once the tone task's mailbox is
        // known; the tone task itself is out.
        H_DATABASE_bUpdateEverythingU32(DBID_TTON, M_TONE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
        check(c.until([] { return chartunit::s32(DBID_ICPM) == 32768; }), "the chart at scale 17");
        c.boat = POINT{chartunit::s32(DBID_ILON), chartunit::s32(DBID_ILAT)};
        c.OpenPad();
        check(c.pad().bOpen(), "keypad open");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();

        WAYPOINT w{};
        w.u8Status = T_NAV_SLOT_WAYPOINT;
        w.u32DateTime = 1700000000;
        w.pt = POINT{c.boat.x + 6 * chartunit::kPixel, c.boat.y};
        std::snprintf(w.sName, sizeof w.sName, "HUB");
        const U16 u16Hub = T_NAV_nAddWaypoint(&w, TRUE);
        check(u16Hub < 3000, "HUB stored");
        check(c.pad().bTap(DKEY_CURSOR_RIGHT), "east tapped");
        check(c.until([&] { return chartunit::u32(DBID_ICWP) == u16Hub; }), "the cursor on HUB");

        DrainClicks();
        check(ChooseEdit(c, [] { return PopupTitle() == "Edit Waypoint"; }), "Edit: " + PopupTitle());
        const WINDOW_LOOK l = Look();
        const S32 xo = static_cast<S32>(T_INFO_u32XOrigin());
        check(l.nWidth == 410 && l.nHeight == 457, "410 x 457");
        check(l.ptAnchor.y == 11 && l.ptAnchor.x == xo + (800 - 410 - xo) / 2,
              "at y 11: " + std::to_string(l.ptAnchor.x) + ", " + std::to_string(l.ptAnchor.y));
        check(l.sHighlights == "0 -1 -1 -1 -1 -1 -1 ", "the name highlighted: " + l.sHighlights);
        check(
            SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(NAV_GROUP_MAIN_LAYER) != FALSE; }, kWaitMs),
            "the dialog's layer");
        const PNGDUMP_IMAGE img = mgrunit::Screen("manager_dialog_edit_waypoint.png");
        // The title bar across the top of the window, the body below it.
        const int xMid = l.ptAnchor.x + 205, yTitle = l.ptAnchor.y + 457 - 20;
        check(mgrunit::Is(img, xMid, yTitle, 239), "title bar colour");
        check(At(img, xMid, yTitle) != At(img, xMid, 5), "the window over the chart");
        // EXIT leaves it without saving.
        DrainClicks();
        check(c.tap(DKEY_EXIT, [] { return PopupTitle().empty(); }) && Clicked(SEMA_KEYCLICK_GOOD),
              "EXIT closes it");
        check(c.closeMenus(), "menus closed");

        // HUB in the route being travelled: the note and a bad click.
        check(T_NAV_bWaypointToCurrentRoute(u16Hub) != FALSE, "a route to HUB travelled");
        // Its note comes through the alarm task when it will: gone (timed
        // out or dismissed) before the next key.
        check(c.until([] { return T_NAV_ALARM_sState().nUINoteCount == 0; }) && c.closeMenus(),
              "the route's note gone");
        DrainClicks();
        check(ChooseEdit(c,
                         [] {
                           return std::string(T_NAV_ALARM_sState().sResult) ==
                                  "The selected data is in use and cannot be edited";
                         }),
              "the note: " + std::string(T_NAV_ALARM_sState().sResult));
        check(Clicked(SEMA_KEYCLICK_BAD), "a bad click");
        check(PopupTitle().empty(), "nothing opened");
        mgrunit::Screen("manager_dialog_edit_refused.png");
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        task_disabled[TONETASK - 1] = TRUE;
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNCS, 17}, {DBID_SDBO, 0}});
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nav_group_dialog_unit
