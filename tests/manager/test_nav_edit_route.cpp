// The route screens in the test's own thread: the select-route list with
// its direction row, the edit-route screen's rows, lists and menu, and the
// route-information legs; opened through their set-ups in the menu task's
// place and keyed through T_NAV_EDIT_bHandleKeys with made key messages.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_bmp.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "edit_frame_fixture.h"
#include "ui/t_messagebox.h"

namespace test_nav_edit_route {

using namespace mgrtest;

namespace {

// Edit-state numbers compared with view().eEditState, counted from 1 so NAME is 1 and SAVE is 9;
// the tests depend on these matching the screen's own state values.
enum : U32 { NAME = 1, NAME_VALUE, WPTS, WPTS_ALL, WPTS_RTE, MENU_UP, MENU_DOWN, MENU_DEL, SAVE };

// What the three callbacks last heard. eStateAtCall starts at NAV_EDIT_ROUTE, so a check for
// NAV_EDIT_NONE fails if no callback ran at all.
struct HEARD {
  int nSelects = 0, nSaves = 0, nCancels = 0;
  U32 u32Index = 0xFFFF;
  BOOLEAN bReverse = FALSE;
  NAV_EDIT_STATE eStateAtCall = NAV_EDIT_ROUTE;
};
// One global record, because the callbacks are plain functions with no context argument to carry a
// pointer.
HEARD s_heard;
void HearSelect(U32 u32Index, BOOLEAN bReverse) {
  ++s_heard.nSelects;
  s_heard.u32Index = u32Index;
  s_heard.bReverse = bReverse;
  // The screen state at call time shows whether the screen closed before or after it called back.
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}
void HearSave(U32 u32Index) {
  ++s_heard.nSaves;
  s_heard.u32Index = u32Index;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}
void HearCancel(U32 u32Index) {
  ++s_heard.nCancels;
  s_heard.u32Index = u32Index;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}

// Fixture that builds ten waypoints and the unit settings. TearDown clears the edit screen and any
// message box so the next test starts with nothing open.
class RouteScreens : public EditFrame {
 protected:
  std::vector<U16> m_wps;

  void SetUp() override {
    EditFrame::SetUp();
    // s_heard outlives each test, so it is cleared here.
    s_heard = HEARD{};
    // The legs are shown in the units the unit would have set.
    u32(DBID_SUDS, U_NAUT_MILES);
    // Bearings start in true degrees; MagneticBearingsWithAVariation switches this to magnetic.
    u32(DBID_SUHD, U_DEG_TRUE);
    // The waypoints are named W0 to W9, so their order by name matches their index, which the
    // all-waypoints list cases rely on. Neighbours are placed 200 apart, which the leg tests read
    // back as distance.
    for (int i = 0; i < 10; ++i) m_wps.push_back(waypoint(("W" + std::to_string(i)).c_str(), 200.0 * i));
    // Drains the set-up's clicks so later checks count only the test's own keys.
    Clicks();
  }
  void TearDown() override {
    T_NAV_EDIT_vResetState();
    T_MESSAGEBOX_vResetConfState();
    EditFrame::TearDown();
  }
  // A stored route through the waypoints m_wps[i] of the list; its index.
  U32 storedRoute(const char* zName, const std::vector<int>& points) {
    std::vector<U16> v;
    // A negative index is stored as 0xFFFF, which the leg tests use as a missing waypoint.
    for (int i : points) v.push_back(i < 0 ? 0xFFFF : m_wps[static_cast<size_t>(i)]);
    return route(zName, v) & 0x3F;
  }
  static T_NAV_EDIT_ROUTE_VIEW view() { return T_NAV_EDIT_sRouteForTest(); }
  // Opens the editor, requires it to be showing, then drains earlier notes and clicks so each case
  // checks only its own output.
  void edit(U32 u32Route) {
    T_NAV_EDIT_vEditRouteSetup(u32Route, HearSave, HearCancel, Edit_Route);
    ASSERT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_ROUTE);
    notes();
    Clicks();
  }
  static std::vector<U16> points(const ROUTE& r) {
    // Caps the copy at 50 entries, so a count of 63 set straight into the store reads as 50.
    return std::vector<U16>(r.anWaypoint, r.anWaypoint + std::min<U32>(r.nCount, 50));
  }
};

// --- the select list ------------------------------------------------------------------------------

TEST_F(RouteScreens, TheSelectListsDirectionRow) {
  // With no stored route, the set-up returns FALSE and leaves the screen closed.
  EXPECT_FALSE(T_NAV_EDIT_bSelectRouteSetup(TRUE, HearSelect, nullptr, Route_Info)) << "no route: nothing";
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  const U32 r = storedRoute("R1", {0, 1, 2});
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(TRUE, HearSelect, nullptr, Route_Info));
  // Position -1 is the direction row above the first route.
  EXPECT_EQ(view().nSelPosition, -1) << "the direction row highlighted";
  struct Step {
    char cKey;
    BOOLEAN bReverse;
    CLICKS click;
  };
  // Trace from forward: Up from the direction row is refused; R sets reverse; a second R is
  // refused; L sets forward; a second L is refused; R ends reversed.
  const Step steps[] = {{'U', FALSE, kBad},  {'R', TRUE, kGood}, {'R', TRUE, kBad},
                        {'L', FALSE, kGood}, {'L', FALSE, kBad}, {'R', TRUE, kGood}};
  for (const Step& s : steps) {
    const char ac[2] = {s.cKey, 0};
    press(ac);
    EXPECT_EQ(view().bReverse, s.bReverse) << s.cKey;
    EXPECT_EQ(Clicks(), s.click) << s.cKey;
  }
  // Down moves from the direction row to the only route. A second Down has nowhere to go.
  press("D");
  EXPECT_EQ(Clicks(), kGood);
  press("D");
  EXPECT_EQ(Clicks(), kBad) << "the last route";
  press("L");
  EXPECT_EQ(Clicks(), kBad) << "left on a route";
  // R on a route picks it, closes the screen and calls HearSelect with the reverse flag still set.
  press("R");
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(s_heard.nSelects, 1);
  EXPECT_EQ(s_heard.u32Index, r);
  EXPECT_TRUE(s_heard.bReverse);
  EXPECT_EQ(s_heard.eStateAtCall, NAV_EDIT_NONE) << "closed before the callback";

  // With a question, the answer hands the route over.
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(FALSE, HearSelect, Save_Changes, Route_Info));
  // With FALSE, the list opens on the first route rather than the direction row.
  EXPECT_EQ(view().nSelPosition, 0);
  // The count of boxes before the key lets box() find the one the key opened.
  const U32 u32Before = boxes();
  press("R");
  const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
  // The screen stays open until the question is answered.
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_ROUTE);
  answer(b.pYes);
  EXPECT_EQ(s_heard.nSelects, 2);
  // No direction key was pressed in this pass, so the route is handed over forward.
  EXPECT_FALSE(s_heard.bReverse);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
}

// --- the edit screen ------------------------------------------------------------------------------

TEST_F(RouteScreens, TheMenuOfARouteWaypointByPosition) {
  struct Case {
    const char* zWhat;
    std::vector<int> route;
    const char* zKeys;  // from the name row; ends in the menu
    U32 eOpened;
    const char* zMore;
    U32 eAfter;
    CLICKS click;
  };
  // From the name row, D goes to the waypoints row and R enters the route's list at its first
  // waypoint; each further D steps down. The menu opens on the first item that applies: a first
  // waypoint has no Up, a last has no Down, and a lone waypoint offers only Delete.
  const Case cases[] = {
      {"first: opens on Down, no Up", {0, 1, 2}, "DR", MENU_DOWN, "U", MENU_DOWN, kBad},
      {"middle: opens on Up", {0, 1, 2}, "DRD", MENU_UP, "D", MENU_DOWN, kGood},
      {"last: Up, then Delete", {0, 1, 2}, "DRDD", MENU_UP, "D", MENU_DEL, kGood},
      {"last: no Down item", {0, 1, 2}, "DRDD", MENU_UP, "DU", MENU_UP, kGood},
      {"alone: Delete only", {0}, "DR", MENU_DEL, "U", MENU_DEL, kBad},
      {"alone: nothing below Delete", {0}, "DR", MENU_DEL, "D", MENU_DEL, kBad},
      {"move up from the middle lands on the first: Down", {0, 1, 2}, "DRD", MENU_UP, "R", MENU_DOWN, kGood},
      {"move down onto the last: Up", {0, 1, 2}, "DRD", MENU_UP, "DR", MENU_UP, kGood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Each case stores and opens a fresh route.
    edit(storedRoute("R", c.route));
    press(c.zKeys);
    press("R");
    EXPECT_EQ(view().eEditState, c.eOpened);
    Clicks();
    press(c.zMore);
    EXPECT_EQ(view().eEditState, c.eAfter);
    const CLICKS k = Clicks();
    // Only the count of refused clicks is compared for the extra keys.
    EXPECT_EQ(k.nBad, c.click.nBad);
  }
  // Moving changes the order in the working copy only.
  const U32 r = storedRoute("M", {0, 1, 2});
  edit(r);
  // The first R opens the second waypoint's menu on Up, and the second R moves it up.
  press("DRDRR");  // the second waypoint moved up
  EXPECT_EQ(points(view().Route), (std::vector<U16>{m_wps[1], m_wps[0], m_wps[2]}));
  // The highlight follows the moved waypoint to the top.
  EXPECT_EQ(view().nRtePosition, 0);
  // The store keeps the old order until the route is saved.
  EXPECT_EQ(points(rt(0x8800 | r)), (std::vector<U16>{m_wps[0], m_wps[1], m_wps[2]}));
}

TEST_F(RouteScreens, AppendingAndDeleting) {
  std::vector<int> fifty;
  // Alternating W0 and W1 fills all 50 places without two equal neighbours.
  for (int i = 0; i < 50; ++i) fifty.push_back(i % 2);
  struct Case {
    const char* zWhat;
    std::vector<int> route;
    const char* zKeys;  // from the name row; the last key's click is checked
    std::vector<int> after;
    U32 eState;
    CLICKS last;
  };
  // The list of all waypoints is by name: W0 ... W9.
  const Case cases[] = {
      {"an empty route takes its first", {}, "DRR", {0}, WPTS_RTE, kGood},
      {"appended to the end", {0, 1}, "DRLDDR", {0, 1, 2}, WPTS_RTE, kGood},
      {"the same as the last is refused", {0, 1}, "DRLDR", {0, 1}, WPTS_ALL, kBad},
      {"a full route is refused", fifty, "DRLR", fifty, WPTS_ALL, kBad},
      {"deleting the only waypoint",
       {3},
       "DRR"
       "R",
       {},
       WPTS_ALL,
       kGood},
      {"deleting the last moves up", {3, 4}, "DRDRDR", {3}, MENU_DEL, kGood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    edit(storedRoute("A", c.route));
    const std::string keys = c.zKeys;
    // All keys but the last are pressed first and their clicks drained, so only the last key's
    // click is checked.
    press(keys.substr(0, keys.size() - 1).c_str());
    Clicks();
    press(keys.substr(keys.size() - 1).c_str());
    EXPECT_EQ(Clicks(), c.last);
    const T_NAV_EDIT_ROUTE_VIEW v = view();
    std::vector<U16> want;
    for (int i : c.after) want.push_back(m_wps[static_cast<size_t>(i)]);
    EXPECT_EQ(points(v.Route), want);
    EXPECT_EQ(v.eEditState, c.eState);
    // The route counts as dirty only when its waypoints end up different from the stored ones.
    EXPECT_EQ(v.bDirty, c.after != c.route ? TRUE : FALSE);
  }
  // Clicks of the refusals.
  edit(storedRoute("B", {0, 1}));
  // This leaves the highlight on W1 in the all-waypoints list, the same as the route's last
  // waypoint.
  press("DRLD");
  Clicks();
  press("R");
  EXPECT_EQ(Clicks(), kBad) << "W1 after W1";
  press("D");
  Clicks();
  press("R");
  EXPECT_EQ(Clicks(), kGood) << "W2 after W1";
  // After the append, the highlight moves to the new third waypoint.
  EXPECT_EQ(view().nRtePosition, 2) << "the new last highlighted";
}

TEST_F(RouteScreens, NoFifthNameCharacter) {
  edit(storedRoute("ABCD", {0, 1}));
  // The first R enters the name and three more reach its fourth character, where nPosition reads
  // 6.
  press("RRRR");
  EXPECT_EQ(view().eEditState, NAME_VALUE);
  EXPECT_EQ(view().nPosition, 6) << "the fourth character";
  // Right from the fourth character goes to the Save row, not to a fifth character.
  press("R");
  EXPECT_EQ(view().eEditState, SAVE);
  // UU climbs from Save past the waypoints row to the name row, and R re-enters at the first
  // character.
  press("UUR");
  EXPECT_EQ(view().eEditState, NAME_VALUE);
  press("U");  // A -> B
  EXPECT_STREQ(view().Route.sName, "BBCD");
  // Left from the first character leaves the name.
  press("L");
  EXPECT_EQ(view().eEditState, NAME) << "left from the first character";
  EXPECT_TRUE(view().bDirty);
}

TEST_F(RouteScreens, AChangedRouteOfOneWaypoint) {
  const U32 r = storedRoute("ONE", {0, 1});
  edit(r);
  press("DRDRDR");  // the menu of the second opens on Up; Down to Delete, deleted
  ASSERT_EQ(points(view().Route).size(), 1u);
  // The two X presses back out of the menu and the list to the waypoints row.
  press("X");
  press("X");
  ASSERT_EQ(view().eEditState, WPTS);
  press("D");
  notes();
  Clicks();
  press("R");  // Save
  // A route of one waypoint cannot be saved: the key is refused and a note is shown.
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(notes(), std::vector<std::string>{"Can't Save Incomplete Route"});
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_ROUTE);
  const U32 u32Before = boxes();
  press("X");
  const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
  EXPECT_STREQ(b.acStatement, "Discard Incomplete Route?");
  answer(b.pNo);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_ROUTE) << "No keeps the screen";
  EXPECT_EQ(s_heard.nCancels + s_heard.nSaves, 0);
  // Yes on the same box discards the route and reports it as a cancel.
  answer(b.pYes);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(s_heard.nCancels, 1);
  // The stored route still has its two waypoints.
  EXPECT_EQ(points(rt(0x8800 | r)).size(), 2u) << "the store untouched";
}

TEST_F(RouteScreens, SavedAndCancelled) {
  const U32 r = storedRoute("S", {0, 1});
  struct Case {
    const char* zWhat;
    const char* zKeys;
    bool bBox;
    bool bYes;
    size_t nStored;
  };
  // The keys "DRLDDR" append W2, one X backs out to the waypoints row, and "DR" presses Save. A
  // second X instead leaves the screen and, with changes, asks the question.
  const Case cases[] = {
      {"Save without changes closes as cancel", "DDR", false, false, 2},
      {"EXIT without changes", "X", false, false, 2},
      {"appended, saved by the Save row", "DRLDDRXDR", false, true, 3},
      {"appended, EXIT asks; No", "DRLDDRXX", true, false, 2},
      {"appended, EXIT asks; Yes", "DRLDDRXX", true, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // The stored route is rewritten to two waypoints before each case, because earlier cases save
    // a third.
    ROUTE keep{};
    keep.nCount = 2;
    keep.u32DateTime = 1700000000;
    std::strcpy(keep.sName, "S");
    keep.anWaypoint[0] = m_wps[0];
    keep.anWaypoint[1] = m_wps[1];
    ASSERT_TRUE(T_NAV_bSaveRoute(r, &keep, TRUE));
    s_heard = HEARD{};
    edit(r);
    const U32 u32Before = boxes();
    press(c.zKeys);
    if (c.bBox) {
      const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
      EXPECT_STREQ(b.acStatement, "Save Changes?");
      answer(c.bYes ? b.pYes : b.pNo);
    }
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    EXPECT_EQ(s_heard.nSaves, c.bYes ? 1 : 0);
    EXPECT_EQ(s_heard.nCancels, c.bYes ? 0 : 1);
    EXPECT_EQ(s_heard.u32Index, r);
    EXPECT_EQ(points(rt(0x8800 | r)).size(), c.nStored);
    // Clears any box left by the case before the next edit opens.
    T_MESSAGEBOX_vResetConfState();
  }
}

TEST_F(RouteScreens, ACountAboveFiftyReadsFifty) {
  const U32 r = storedRoute("BIG", {0, 1, 2});
  // The count is raised in the store directly, not through the editor.
  rt(0x8800 | r).nCount = 63;  // as received
  edit(r);
  EXPECT_EQ(view().Route.nCount, 50u);
  // Renders with the capped count to show the drawing copes with it.
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
  press("DR");
  EXPECT_EQ(view().eEditState, WPTS_RTE);
  T_NAV_EDIT_vRouteInfoSetup(r, Route_Info);
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
  for (int i = 0; i < 60; ++i) press("D");
  // The rows run from -1, the present-position row, through entry 49, so with eight rows visible
  // the top stops at 49 - 7 = 42.
  EXPECT_EQ(view().nInfoTop, 42) << "50 entries and the present-position row in eight rows";
  ASSERT_TRUE(T_NAV_EDIT_bSelectRouteSetup(TRUE, HearSelect, nullptr, Route_Info));
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
}

// --- route information ------------------------------------------------------------------------------

TEST_F(RouteScreens, LegsWithAMissingWaypointShowNothing) {
  // Leg i runs from waypoint i to waypoint i+1, so legs 0 and 1 touch the missing waypoint and
  // only leg 2, W1 to W2, is worked out.
  const U32 r = storedRoute("GAP", {0, -1, 1, 2});
  T_NAV_EDIT_vRouteInfoSetup(r, Route_Info);
  const T_NAV_EDIT_ROUTE_VIEW v = view();
  EXPECT_FALSE(v.abLeg[0]);
  EXPECT_FALSE(v.abLeg[1]);
  EXPECT_TRUE(v.abLeg[2]);
  EXPECT_NEAR(v.afDTG[2], 200.0, 2.0);
  // W1 and W2 are 200 apart straight north, giving a distance near 200 and a bearing near 0.
  EXPECT_NEAR(v.afBRG[2], 0.0, 0.5);
  // A route whose first waypoint is missing draws no leg from the boat.
  const U32 r2 = storedRoute("HEADLESS", {-1, 1});
  T_NAV_EDIT_vRouteInfoSetup(r2, Route_Info);
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
}

TEST_F(RouteScreens, ScrollMarksWithSevenAndEightWaypoints) {
  // Right of the list panel and above the information panel.
  auto tab = [&](std::vector<int> pts, const char* zKeys) {
    const U32 r = storedRoute("T", pts);
    T_NAV_EDIT_vRouteInfoSetup(r, Route_Info);
    press(zKeys);
    // Both grabs first fill the bitmap with the same colour, so pixels neither draws still compare
    // equal.
    G_BMP_vSet(&m_bitmap, 0x1234);
    T_NAV_EDIT_vRender(&m_bitmap, &m_window);
    std::vector<COLOR> v;
    for (S32 y = 85; y <= 110; ++y)
      for (S32 x = 671; x <= 709; ++x) v.push_back(at(x, y));
    return v;
  };
  auto reference = [&](BOOLEAN bUp, BOOLEAN bDown) {
    G_BMP_vSet(&m_bitmap, 0x1234);
    POINT p{669, 110};
    // Draws the scroll tab alone at the place the list uses, as the expected pixels.
    T_NAV_vDrawScrollTab(&m_bitmap, &p, 40, bUp, bDown);
    std::vector<COLOR> v;
    for (S32 y = 85; y <= 110; ++y)
      for (S32 x = 671; x <= 709; ++x) v.push_back(at(x, y));
    return v;
  };
  EXPECT_EQ(tab({0, 1, 2, 3, 4, 5, 6}, ""), reference(FALSE, FALSE)) << "seven: no mark";
  // Seven waypoints and the present-position row make eight rows, which all fit, so Down is
  // refused.
  press("D");
  EXPECT_EQ(Clicks().nBad, 1) << "nothing to scroll";
  // Eight waypoints make nine rows, one more than fits.
  EXPECT_EQ(tab({0, 1, 2, 3, 4, 5, 6, 7}, ""), reference(FALSE, TRUE)) << "eight: the down mark";
  EXPECT_EQ(tab({0, 1, 2, 3, 4, 5, 6, 7}, "D"), reference(TRUE, FALSE)) << "scrolled: the up mark";
}

TEST_F(RouteScreens, MagneticBearingsWithAVariation) {
  // A leg 5 degrees east of north.
  const POINT a = wp(m_wps[0]).pt;
  POSITION pa{};
  nv_MeterToDegr(&a, &pa);
  const double dLat = pa.lat + 0.05;
  const double dLon =
      pa.lon + 0.05 * std::tan(5.0 * 3.14159265358979 / 180.0) / std::cos(pa.lat * 3.14159265358979 / 180.0);
  wp(m_wps[1]).pt = Mercator(dLat, dLon);
  const U32 r = storedRoute("MAG", {0, 1});
  T_NAV_EDIT_vRouteInfoSetup(r, Route_Info);
  EXPECT_NEAR(view().afBRG[0], 5.0, 0.3);
  u32(DBID_SUHD, U_DEG_MAGNETIC);
  // A variation of 10 turns 5 degrees true into 5 - 10 = -5, read as 355 degrees magnetic.
  H_DATABASE_bUpdateEverythingFloat(DBID_IMGV, 10.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // The set-up is run again because the bearings are worked out when the screen opens.
  T_NAV_EDIT_vRouteInfoSetup(r, Route_Info);
  EXPECT_NEAR(view().afBRG[0], 355.0, 0.3);
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
}

TEST_F(RouteScreens, TheRouteInformationKeys) {
  const U32 r = storedRoute("K", {0, 1, 2, 3, 4, 5, 6, 7, 8});
  T_NAV_EDIT_vRouteInfoSetup(r, Route_Info);
  struct Step {
    char cKey;
    S32 nTop;
    CLICKS click;
  };
  // Nine waypoints and the present-position row make rows -1 to 8. The top starts at -1 and stops
  // at 8 - 7 = 1. Left and Right do nothing here.
  const Step steps[] = {{'U', -1, kBad}, {'D', 0, kGood}, {'D', 1, kGood}, {'D', 1, kBad},
                        {'R', 1, kBad},  {'L', 1, kBad},  {'U', 0, kGood}};
  for (const Step& s : steps) {
    const char ac[2] = {s.cKey, 0};
    press(ac);
    EXPECT_EQ(view().nInfoTop, s.nTop) << s.cKey;
    EXPECT_EQ(Clicks(), s.click) << s.cKey;
  }
  // EXIT is handled and closes the screen with a good click.
  EXPECT_TRUE(key(KEY_EXIT));
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
}

}  // namespace

}  // namespace test_nav_edit_route
