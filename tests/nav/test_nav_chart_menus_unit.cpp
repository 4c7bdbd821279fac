// The navigation menus on the running unit, keys only through the keypad
// FIFO, the chart view (52) at scale 17: "Mark" in the X-press menu stores
// the boat's position (once) and, with the cursor on, the cursor's; after
// the cursor snaps onto a waypoint that seven saved routes use, the
// X-press menu offers the waypoint's five actions and five routes instead
// of "Mark", and "Go To" opens the floating "Go To" menu; "Nav" ->
// "Current Track" offers four actions while recording and two after "Stop
// Tracking"; "Save Current Track" confirmed stores the recorded track under
// its date and time. The screens are written to the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart_unit.h"
#include "instruments/t_info.h"
#include "lang/lang_texts.h"
#include "manager/t_nav_group.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"
#include "ui/h_keyboard.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_chart_menus_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace chartunit;

namespace {

std::string text(LANGUAGE_TEXT p) { return p != nullptr ? p[nCurrentLanguage()] : ""; }
std::string Note() { return T_NAV_ALARM_sState().sResult; }

// Entries for the routes through the cursor's waypoint (five slots).
int CursorRoutes() {
  int n = 0;
  for (LANGUAGE_TEXT p : {Route0, Route1, Route2, Route3, Route4}) n += Entry(p) != nullptr;
  return n;
}
std::string MenuState() {
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  std::string s = "menu " + std::to_string(m.eActiveMenu) + " tab " + std::to_string(m.s32ActiveTab) +
                  " sel " + std::to_string(m.iSelected) + " item " + std::to_string(m.bItemSelected) + ":";
  for (const std::string& t : Titles()) s += " [" + t + "]";
  return s;
}

WAYPOINT Record(U32 u32Slot) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const WAYPOINT* p = T_NAV_pGetWaypoint(u32Slot);
  return p != nullptr ? *p : WAYPOINT{};
}
int WaypointCount() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  return T_NAV_TWR_nGetWaypointCount();
}

// The X-press menu's entry titled pTitle selected and taken by RIGHT;
// bDone is what it does.
bool Choose(CHART& c, LANGUAGE_TEXT pTitle, const std::function<bool()>& bDone) {
  return c.downTo(pTitle) && c.tap(DKEY_CURSOR_RIGHT, bDone);
}

TEST(NavChartMenusUnit, MarkFromTheXPressMenuAtTheBoatAndAtTheCursor) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    const POINT boat = c.boat;
    // Above the unit's own depth, which the simulator publishes as it plays.
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 12.345f, P_HIGHEST, D_DEPTH, nullptr, 30);
    check(c.openXPress(), "the X-press menu");
    std::vector<std::string> titles = Titles();
    check(Count(titles, text(Mark)) == 1, "\"Mark\" offered");
    check(Count(titles, text(Waypoint)) == 0, "no cursor waypoint");
    check(c.Picture("nav_xpress_boat.png", EXPRESS_MENU_LAYER), "picture");
    const int nBefore = WaypointCount();
    check(Choose(c, Mark, [] { return u32(DBID_CLWC) != 0xFFFF; }), "Mark chosen");
    const U32 u32First = u32(DBID_CLWC);
    const WAYPOINT first = Record(u32First);
    check(std::string(first.sName) == "WP001", "named WP001, not " + std::string(first.sName));
    check(first.pt.x == boat.x && first.pt.y == boat.y, "at the boat");
    check(first.u16Depth == 1235, "the depth in centimetres: " + std::to_string(first.u16Depth));
    check(T_NAV_GROUP_DATA_bIsInAnyGroup(static_cast<U16>(u32First)) != FALSE, "in the default group");
    check(Note() == "Waypoint WP001 Created", "note: " + Note());
    check(WaypointCount() == nBefore + 1, "one waypoint more");

    // A second mark on the spot only says so.
    check(c.closeMenus(), "closed: " + MenuState());
    check(c.openXPress(), "the X-press menu again: " + MenuState());
    check(Choose(c, Mark, [] { return Note() == "Waypoint WP001 already exists at this location"; }),
          "a second Mark: " + Note());
    check(WaypointCount() == nBefore + 1, "no waypoint more");
    check(c.closeMenus(), "menus closed");

    // The cursor 8 pixels south (one press and one repeat), away from the
    // boat's waypoint: a mark there stores the cursor's position, depth 0,
    // and becomes the cursor's waypoint.
    DD_KEYBOARD_vAdvanceClock(0);
    check(c.pad().bSet(DKEY_CURSOR_DOWN, true), "south pressed");
    check(c.until([&] { return active() && s32(DBID_ICLT) == boat.y - kPixel; }), "a pixel south");
    const U32 u32Scans = H_KEYBOARD_u32Scans();
    check(SUPPORT_bWaitUntil([&] { return H_KEYBOARD_u32Scans() - u32Scans >= 2; }, kWaitMs), "scans");
    DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_CURSOR_FIRST_REPEAT_MS);
    const POINT cursor{boat.x, boat.y - 8 * kPixel};
    check(c.until([&] { return s32(DBID_ICLT) == cursor.y; }), "8 pixels south");
    check(c.pad().bSet(DKEY_CURSOR_DOWN, false), "released");
    check(c.openXPress(), "the X-press menu with the cursor on");
    check(Count(Titles(), text(Mark)) == 1, "\"Mark\" offered");
    check(Choose(c, Mark, [&] { return u32(DBID_CLWC) != u32First; }), "Mark chosen");
    const U32 u32Second = u32(DBID_CLWC);
    const WAYPOINT second = Record(u32Second);
    check(std::string(second.sName) == "WP002", "named WP002");
    check(second.pt.x == cursor.x && second.pt.y == cursor.y, "at the cursor");
    check(second.u16Depth == 0, "no depth at the cursor");
    check(c.until([&] { return u32(DBID_ICWP) == u32Second; }), "the cursor's waypoint");
    check(c.closeMenus(), "menus closed");
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

TEST(NavChartMenusUnit, XPressMenuBeforeAndAfterTheSnapAndTheFloatingGoTo) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    const POINT boat = c.boat;
    // A waypoint 6 pixels east that seven saved routes use.
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.u32DateTime = 1000;
    w.pt = POINT{boat.x + 6 * kPixel, boat.y};
    std::snprintf(w.sName, sizeof w.sName, "HUB");
    const U16 u16Hub = T_NAV_nAddWaypoint(&w, TRUE);
    w.pt = POINT{boat.x + 6 * kPixel, boat.y + 200 * kPixel};
    std::snprintf(w.sName, sizeof w.sName, "FAR");
    const U16 u16Far = T_NAV_nAddWaypoint(&w, TRUE);
    check(u16Hub != 0xFFFF && u16Far != 0xFFFF, "two waypoints");
    for (U32 i = 0; i < 7; ++i) {
      ROUTE r{};
      r.anWaypoint[r.nCount++] = u16Far;
      r.anWaypoint[r.nCount++] = u16Hub;
      r.u32DateTime = 1000 + i;
      std::snprintf(r.sName, sizeof r.sName, "R%u", i);
      check(T_NAV_nAddRoute(&r) != 0xFFFF, "a saved route");
    }

    check(c.openXPress(), "the X-press menu before the cursor");
    std::vector<std::string> titles = Titles();
    check(Count(titles, text(Mark)) == 1 && Count(titles, text(Waypoint)) == 0, "\"Mark\", no \"Waypoint\"");
    check(CursorRoutes() == 0, "no routes of the cursor's waypoint");
    PNGDUMP_IMAGE before;
    check(c.Picture("nav_xpress_before_snap.png", EXPRESS_MENU_LAYER, &before), "picture");
    check(c.closeMenus(), "menus closed");

    check(c.pad().bTap(DKEY_CURSOR_RIGHT), "east tapped");
    check(c.until([&] { return u32(DBID_ICWP) == u16Hub && s32(DBID_ICLN) == boat.x + 6 * kPixel; }),
          "snapped onto the waypoint");
    check(c.openXPress(), "the X-press menu after the snap");
    titles = Titles();
    check(Count(titles, text(Mark)) == 0, "no \"Mark\" on the pane");
    check(Count(titles, text(Waypoint)) == 1, "\"Waypoint\"");
    check(CursorRoutes() == 5, "five routes, not " + std::to_string(CursorRoutes()));
    if (const MENU_ITEM* p = Entry(Waypoint)) {
      const M_ACTION_LIST_PARAMETERS& s = p->parameters.actionList;
      std::vector<std::string> choices;
      for (U32 k = 0; k < s.numberChoices && s.pActionListChoices != nullptr; ++k)
        choices.push_back(text(s.pActionListChoices[k]));
      check(choices == std::vector<std::string>{"Edit", "Delete", "Go To", "Target", "Grid"},
            "the waypoint's five actions");
    }
    PNGDUMP_IMAGE after;
    check(c.Picture("nav_xpress_after_snap.png", EXPRESS_MENU_LAYER, &after), "picture");
    // The list's first row shows the waypoint where "Mark" stood; the rows
    // below it ("Zoom", "Go To") stand as they were.
    check(Differ(before, after, 215, 5, 585, 50) > 100, "the first row changed");
    check(Differ(before, after, 215, 60, 585, 150) == 0, "the rows below it unchanged");

    // "Go To" on a waypoint that saved routes use: the floating menu with
    // the cursor's items.
    check(Choose(c, GoTo_, [] { return SUPPORT_MENU_bMenuIs(FLOATING_MENU); }), "Go To chosen");
    titles = Titles();
    check(Count(titles, text(Nav_Data)) == 1 && Count(titles, text(GoTo_Position)) == 1,
          "\"Nav Data\" and \"GoTo Position\"");
    check(c.Picture("nav_goto_floating.png", SUB_MENU_LAYER), "picture");
    check(c.closeMenus(), "menus closed");
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

TEST(NavChartMenusUnit, CurrentTrackMenuSaveAndStopTracking) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    auto count = [] {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      return T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count;
    };
    // Some seconds of recording: the boat moves 20 m north a look.
    for (int i = 1; i <= 4; ++i) {
      const U16 u16Before = count();
      c.Move(0.011 * i);
      check(c.until([&] { return count() > u16Before; }), "a track point");
    }
    auto choices = [] {
      std::vector<std::string> v;
      if (const MENU_ITEM* p = Entry(Current_Track)) {
        for (U32 k = 0; k < p->parameters.actionList.numberChoices; ++k)
          v.push_back(text(p->parameters.actionList.pActionListChoices[k]));
      }
      return v;
    };
    auto openCurrentTrack = [&] {
      return SUPPORT_MENU_bOpenTab(c.pad(), NAV_TAB_PRIORITY) &&
             SUPPORT_MENU_bDownTo(c.pad(), Current_Track) && c.tap(DKEY_CURSOR_RIGHT, [] {
               const MENU_ITEM* p = Entry(Current_Track);
               return p != nullptr && p->parameters.actionList.bIsActive;
             });
    };
    check(openCurrentTrack(), "\"Current Track\" opened: " + MenuState());
    check(choices() == std::vector<std::string>{"Save", "Clear", "Appearance", "Stop Tracking"},
          "four actions while recording");
    PNGDUMP_IMAGE recording;
    check(c.Picture("nav_current_track.png", MAIN_MENU_LAYER, &recording), "picture");

    // "Save" asks first; confirmed, the track is stored under the time of
    // "IDTM" and named by its date and time, the current track and its log
    // cleared.
    const U32 u32Now = u32(DBID_IDTM, 0);
    char sTime[40] = {};
    char sDate[40] = {};
    T_INFO_vFormatTimeAscii(static_cast<time_t>(u32Now), FALSE, TRUE, sTime, sDate, nullptr, FALSE);
    const std::string sName = std::string(sDate) + " " + sTime;
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return SUPPORT_MENU_Menu().bConfirmShown != FALSE; }), "asked first");
    // The boat stands still from here: the track holds its points.
    const U16 u16Recorded = count();
    check(u16Recorded >= 4, "the points recorded, not saved before the answer");
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return T_NAV_ALARM_sState().sResult[0] != '\0'; }), "confirmed");
    std::string sStored;
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      for (U32 i = 0; i < T_NAV_MAX_TRACKS; ++i) {
        const TRACK_HEADER* p = T_NAV_pGetTrackHeader(i);
        if (p == nullptr || p->u16Count == 0) continue;
        check(sStored.empty(), "one track stored");
        sStored.assign(p->sName, strnlen(p->sName, sizeof p->sName));
        check(p->u32DateTime == u32Now, "dated by IDTM");
        check(p->u16Count == u16Recorded, "with every point recorded");
      }
    }
    const bool bStored = !sStored.empty();
    // The store keeps what fits of the name.
    check(bStored && sName.compare(0, sStored.size(), sStored) == 0 &&
              sStored.size() >= std::min<size_t>(sName.size(), 19),
          "named \"" + sName + "\", not \"" + sStored + "\"");
    check(Note() == "Track " + sStored + " Saved", "note: " + Note());
    check(bStored, "a track stored");
    // Recording goes on: the standing boat's position may start the next
    // track at once, but no more.
    check(count() <= 1, "the current track cleared");
    check(c.closeMenus(), "menus closed: " + MenuState());

    // "Stop Tracking" leaves two actions.
    check(openCurrentTrack(), "\"Current Track\" opened again: " + MenuState());
    for (int k = 0; k < 3; ++k) {
      const U32 u32Before = Entry(Current_Track) != nullptr ? Entry(Current_Track)->value.u32Val : 99;
      check(c.tap(DKEY_CURSOR_DOWN,
                  [&] {
                    return Entry(Current_Track) != nullptr && Entry(Current_Track)->value.u32Val != u32Before;
                  }),
            "down the actions");
    }
    check(c.tap(DKEY_CURSOR_RIGHT, [&] { return choices().size() == 2; }), "Stop Tracking: " + MenuState());
    check(choices() == std::vector<std::string>{"Appearance", "Start Tracking"}, "two actions after it");
    check(c.closeMenus() && openCurrentTrack(), "the two opened: " + MenuState());
    PNGDUMP_IMAGE stopped;
    check(c.Picture("nav_current_track_stopped.png", MAIN_MENU_LAYER, &stopped), "picture");
    // The open list beside the item: its lower two rows are gone.
    check(Differ(recording, stopped, 585, 120, 795, 195) > 100, "a shorter list");
    check(Differ(recording, stopped, 205, 100, 565, 250) == 0, "the tab's other items as they were");
    check(c.closeMenus(), "menus closed at the end");
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nav_chart_menus_unit
