// The navigation task's menus in the whole unit, read as a user reads them:
// after a GPS fix on channel 2 the main menu's "Nav", "Setup" and "Alarms"
// tabs, walked by the keypad row by row, list the navigation items with
// their values, limits and levels, each once, also after a second
// detection; the "Nav" tab stands once in the tab row. "Format Nav
// Directories" chosen and confirmed by keys wipes the store and ends the
// program with status 5.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "gps_fix.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/lang_texts.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/u_menu.h"

namespace test_nav_menu_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr U32 kCustomMode = 2;  // the user mode that lists every level

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

std::string text(LANGUAGE_TEXT p) { return p != nullptr ? p[nCurrentLanguage()] : ""; }

// One navigation item as the walk must find it: its tab, control, level,
// the value shown (distances in the unit's default feet, speeds in miles an
// hour) and, for a slider, the value kept in internal units and the limits
// in the unit shown.
struct ITEM {
  LANGUAGE_TEXT title;
  TAB_PRIORITY tab;
  MENU_CONTROL control;
  MENU_USER_LEVEL level;
  std::string sShown;
  float fValue, fMin, fMax, fStep;
};
std::vector<ITEM> Items() {
  constexpr TAB_PRIORITY N = NAV_TAB_PRIORITY, S = SETUP_TAB_PRIORITY, A = ALARM_TAB_PRIORITY;
  constexpr MENU_CONTROL kSel = M_SELECTION_BOX, kSlider = M_SLIDER, kAction = M_ACTION;
  const std::string sOff = text(Off);
  return {
      {Auto_Zoom, N, kSel, M_ADVANCED, sOff, 0, 0, 0, 0},
      {Auto_Range, N, kSel, M_ADVANCED, sOff, 0, 0, 0, 0},
      {Vessel_Offset, N, kSel, M_ADVANCED, sOff, 0, 0, 0, 0},
      {Offset_Speed, N, kSlider, M_ADVANCED, "5mph", 2.2352045f, 5, 60, 1},
      {Local_Time_Zone, S, kSel, M_BASIC, text(TZ_EST), 0, 0, 0, 0},
      {Date_Format, S, kSel, M_ADVANCED, text(Date_MMDDYY), 0, 0, 0, 0},
      {Time_Format, S, kSel, M_ADVANCED, text(Time_12_Hour), 0, 0, 0, 0},
      {Daylight_Saving_Time, S, kSel, M_BASIC, sOff, 0, 0, 0, 0},
      {Position_Format, S, kSel, M_ADVANCED, text(Position_DD_MM_MMM), 0, 0, 0, 0},
      {Off_Course_Alarm, A, kSlider, M_BASIC, "328ft", 100, 0, 3000, 25},
      {Arrival_Alarm, A, kSlider, M_BASIC, "164ft", 50, 0, 3000, 25},
      {Drift_Alarm, A, kSlider, M_BASIC, sOff, 0, 0, 3000, 25},
      {Saved_Tracks_Defaults, N, kAction, M_BASIC, "", 0, 0, 0, 0},
      {Waypoints_Routes_Tracks, N, kAction, M_BASIC, "", 0, 0, 0, 0},
      {Waypoint_Settings, N, kAction, M_BASIC, "", 0, 0, 0, 0},
      {Current_Track, N, M_ACTION_LIST, M_BASIC, "", 0, 0, 0, 0},
      {Course_Projection_Line, N, kSel, M_ADVANCED, text(Projection_Standard), 0, 0, 0, 0},
      {Trolling_Grid_Rotation, N, kSlider, M_ADVANCED, "0" + text(Degrees), 0, 0, 89, 1},
      {Continuous_Navigation_Mode, N, kSel, M_ADVANCED, sOff, 0, 0, 0, 0},
      {Casting_Rings, N, kSlider, M_ADVANCED, sOff, 0, 0, 150, 1},
      {Trackpoint_Interval, N, kSel, M_ADVANCED, text(Interval_1_Second), 0, 0, 0, 0},
      {Track_Min_Distance, N, kSlider, M_ADVANCED, "16ft", 5, 1, 300, 1},
      {Waypoint_Proximity_Flags, N, kSel, M_ADVANCED, text(Hidden), 0, 0, 0, 0},
      {Waypoint_Decluttering, N, kSel, M_ADVANCED, text(On), 0, 0, 0, 0},
  };
}

// The three tabs walked by keys in the mode that lists every level; each
// item of the table stands once in its tab, on the screen when selected,
// with its value and limits; the items of the "Chart" tab nothing
// registers stand nowhere.
void CheckTheTabs(SUPPORT_Keypad& keypad) {
  std::vector<SUPPORT_MENU_ROW> rows;
  for (S32 s32Tab : {S32(NAV_TAB_PRIORITY), S32(SETUP_TAB_PRIORITY), S32(ALARM_TAB_PRIORITY)}) {
    check(SUPPORT_MENU_bWalkTab(keypad, s32Tab, &rows), "tab " + std::to_string(s32Tab) + " walked by keys");
  }
  for (const SUPPORT_MENU_ROW& r : rows) {
    check(r.bOnScreen, "\"" + text(r.item.pMenuTitle) + "\" on the screen when selected");
    for (LANGUAGE_TEXT p : {North_Up_Indicator, View_Orientation, North_Reference}) {
      check(r.item.pMenuTitle != p, "\"" + text(p) + "\" in no tab");
    }
  }
  for (const ITEM& want : Items()) {
    const std::string sName = "\"" + text(want.title) + "\"";
    std::vector<const SUPPORT_MENU_ROW*> found;
    for (const SUPPORT_MENU_ROW& r : rows) {
      if (r.item.pMenuTitle == want.title) found.push_back(&r);
    }
    check(found.size() == 1, sName + " listed once, not " + std::to_string(found.size()) + " times");
    if (found.size() != 1) continue;
    const SUPPORT_MENU_ROW& got = *found[0];
    const MENU_ITEM& item = got.item;
    check(got.s32Tab == S32(want.tab), sName + " in tab " + std::to_string(want.tab));
    check(item.control == want.control, sName + " control");
    check(item.activeLevel == want.level, sName + " level");
    check(item.value_string == want.sShown,
          sName + " shows \"" + want.sShown + "\", not \"" + item.value_string + "\"");
    if (want.control != M_SLIDER) continue;
    const M_SLIDER_PARAMETERS& s = item.parameters.slider;
    check(std::fabs(item.value.fVal - want.fValue) < 1e-4f, sName + " value");
    check(s.minValue.fVal == want.fMin && s.maxValue.fVal == want.fMax && s.stepValue.fVal == want.fStep,
          sName + " limits");
  }
}

// The unit released in the normal running state, a fix on channel 2, the
// user mode that lists every level, the keypad ready; then the body.
void RunWithFix(const std::function<void(SUPPORT_Keypad&)>& body) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        check(NAV_TEST_bFix(line, kWaitMs), "registered on the fix");
        H_DATABASE_bUpdateValueU32(DBID_CUSR, kCustomMode, P_NORMAL);
        check(SUPPORT_MENU_bShowPlainView() && SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "keypad open");
        if (SUPPORT_nUnitCheckFailures() == 0) body(keypad);
        return SUPPORT_nUnitCheckFailures();
      },
      SUPPORT_MENU_vHoldClock, STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

TEST(NavMenuUnit, GpsFixListsTheNavigationItemsInTheirTabs) {
  RunWithFix([](SUPPORT_Keypad& keypad) { CheckTheTabs(keypad); });
}

// Semaphore 109 once more, as a receiver found again signals it: the items
// are registered again and still stand once each, the tab once, the
// one-second update started once.
TEST(NavMenuUnit, ASecondDetectionLeavesOneCopyOfEachItemAndOfTheTab) {
  RunWithFix([](SUPPORT_Keypad& keypad) {
    L_SEMA_Signal(SEMA_GPS_DETECTED);
    check(SUPPORT_bWaitUntil([] { return T_NAV_sGetActions().u32GpsRegistrations == 2; }, kWaitMs),
          "registered again");
    check(SUPPORT_MENU_bSettled(), "the menu task took the registrations");
    std::vector<S32> tabs;
    check(SUPPORT_MENU_bTabRow(keypad, &tabs), "the tab row walked by keys");
    int nNav = 0, nChart = 0;
    for (S32 s32Tab : tabs) {
      nNav += s32Tab == NAV_TAB_PRIORITY;
      nChart += s32Tab == CHART_TAB_PRIORITY;
    }
    check(nNav == 1, "the Nav tab once in the row");
    check(nChart == 0, "no Chart tab");
    CheckTheTabs(keypad);
    check(T_NAV_sGetActions().u32UpdateTimerStarts == 1, "the one-second update started once");
  });
}

namespace {

// A request the task ignores, mailed with an acknowledgement: everything
// mailed to it before has been handled once it is answered.
bool Barrier(MBOX mbox) {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_INVALID_ID;
  const ERC erc = L_MBOX_SendWaitTicks(mbox, &p->msghdr, LOW_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}

std::vector<std::string> Entries(const std::string& sDir) {
  std::vector<std::string> v;
  if (DIR* d = opendir(sDir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string s = e->d_name;
      if (s != "." && s != "..") v.push_back(s);
    }
    closedir(d);
  }
  return v;
}

}  // namespace

// The Setup tab's "Format Nav Directories" taken by RIGHT asks first; Yes
// (RIGHT) erases the waypoint, route and track folders and ends the program
// with status 5, so the next start loads nothing. The unit runs as a
// process of its own, started before any thread of the test.
TEST(NavMenuUnit, FormatNavDirectoriesConfirmedWipesTheStoreAndEndsWithStatusFive) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const std::string sWaypoints = root.file(T_NAV_NVRAM_WPTS_DIR);
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        // The navigation task's start (the store's first scan, the item
        // registered with the menu task) handled before the test adds.
        check(Barrier(M_NAV), "the navigation task's start handled");
        WAYPOINT w{};
        w.u8Status = T_NAV_SLOT_WAYPOINT;
        w.pt = POINT{-9350309, 4030779};
        std::snprintf(w.sName, sizeof w.sName, "GONE");
        check(T_NAV_nAddWaypoint(&w, FALSE) != T_NAV_NO_ID, "a waypoint to wipe");
        check(!Entries(sWaypoints).empty(), "its file written");
        // The menu task has set its user mode before the test chooses the
        // mode that lists every level.
        check(SUPPORT_MENU_bShowPlainView() && SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
        H_DATABASE_bUpdateValueU32(DBID_CUSR, kCustomMode, P_NORMAL);
        check(SUPPORT_MENU_bSettled(), "the menu task took the mode");
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "keypad open");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        check(SUPPORT_MENU_bOpenTab(keypad, SETUP_TAB_PRIORITY), "the Setup tab");
        check(SUPPORT_MENU_bDownTo(keypad, Format_Nav_Directories), "\"Format Nav Directories\" selected");
        const std::string sAsk = text(Continue_Nav_Confirm);
        check(SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_RIGHT,
                                [&] {
                                  T_MESSAGEBOX_BOX_VIEW v{};
                                  return T_MESSAGEBOX_bKeysRegistered() &&
                                         T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v) &&
                                         sAsk == v.acStatement;
                                }),
              "RIGHT asks first, the question taking the keys");
        check(!Entries(sWaypoints).empty(), "nothing wiped before the answer");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        check(keypad.bTap(DKEY_CURSOR_RIGHT), "RIGHT answers Yes");
        // The wipe ends the program; the body never returns on its own.
        SUPPORT_bWaitUntil([] { return false; }, 60000);
        check(false, "the program went on");
        return SUPPORT_nUnitCheckFailures();
      },
      SUPPORT_MENU_vHoldClock, STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 5) << SUPPORT_sOutputTail(result);
  for (const char* zDir : {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR}) {
    EXPECT_TRUE(Entries(root.file(zDir)).empty()) << zDir;
  }
}

}  // namespace test_nav_menu_unit
