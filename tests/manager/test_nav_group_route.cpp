// A route's information window and its editing in place: the rows, keys
// and scrolling; every leg against a rhumb line worked out here on the
// International ellipsoid, true and magnetic; the boat's leg with and
// without a fix; received points that name no waypoint; "Reorder" refused
// on the travelled route, a click on a one-waypoint route, a swap that
// keeps the moved waypoint highlighted; "Delete" by row.
#include <cmath>
#include <string>

#include "manager_fixture.h"
#include "rhumb.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_nav_group_route {

using namespace mgrtest;

namespace {

class ManagerRoute : public Manager {
 protected:
  std::vector<DEG> m_deg;
  std::vector<U16> m_points;
  U16 m_route = 0xFFFF, m_group = 0xFFFF;

  // Route RT001 of eight waypoints near 34 degrees north; its second leg
  // runs at 5 degrees true.
  void eightWaypoints() {
    m_deg = EightWaypoints();
    for (size_t i = 0; i < m_deg.size(); ++i) {
      m_points.push_back(SUPPORT_NAV_u16Waypoint(("P" + std::to_string(i + 1)).c_str(),
                                                 Mercator(m_deg[i].dLat, m_deg[i].dLon), 3));
    }
    m_route = route("RT001", m_points);
    m_group = groupOf("G", root(), {m_route});
  }
  // The boat's fix: mercator metres and the datum's degrees, valid.
  static void fix(double dLat, double dLon) {
    const POINT p = Mercator(dLat, dLon);
    Chart::s32(DBID_ILAT, p.y);
    Chart::s32(DBID_ILON, p.x);
    H_DATABASE_bUpdateEverythingFloat(DBID_ILTD, static_cast<float>(dLat), P_HIGHEST, D_UNKNOWN, nullptr,
                                      DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_ILND, static_cast<float>(dLon), P_HIGHEST, D_UNKNOWN, nullptr,
                                      DB_NEVER_STALE);
  }
  void openInfo() {
    open();
    showAt(m_group, m_route);
    run(T_NAV_GROUP_vRouteInfo);
    Clicks();
  }
  static T_NAV_GROUP_ROUTE_INFO info() { return T_NAV_GROUP_sRouteInfoForTest(); }
};

// Eight waypoints: six rows with more below; SOUTH to the last visible row
// and on scrolls by one; SOUTH on the eighth refuses; the other keys.
TEST_F(ManagerRoute, InfoRowsKeysAndScrolling) {
  eightWaypoints();
  openInfo();
  T_NAV_GROUP_ROUTE_INFO v = info();
  EXPECT_TRUE(v.bOpen);
  EXPECT_EQ(v.u16Route, m_route);
  EXPECT_EQ(v.u16Rows, 8);
  EXPECT_EQ(v.u16Shown, 6);
  EXPECT_TRUE(v.aRows[0].bCurrentPosition);
  EXPECT_STREQ(v.aRows[0].acName, "P1");
  EXPECT_STREQ(v.aRows[7].acName, "P8");
  EXPECT_TRUE(view().bPopupActive);

  struct STEP {
    U32 u32Key;
    CURSOR_POSITION e;
    U16 u16First, u16Highlight;
    CLICKS clicks;
  };
  const STEP steps[] = {
      {KEY_CURSOR, CURSOR_SOUTH, 0, 1, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 0, 2, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 0, 3, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 0, 4, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 0, 5, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 1, 5, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 2, 5, kGood},
      {KEY_CURSOR, CURSOR_SOUTH, 2, 5, kBad},
      {KEY_CURSOR, CURSOR_EAST, 2, 5, kBad},
      {KEY_CURSOR, CURSOR_WEST, 2, 5, kBad},
      {KEY_CURSOR, CURSOR_NORTH_EAST, 2, 5, kNoClick},
      {KEY_CURSOR, CURSOR_SOUTH_WEST, 2, 5, kNoClick},
      {KEY_MENU, CURSOR_UP, 2, 5, kBad},
      {KEY_CURSOR, CURSOR_NORTH, 2, 4, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 2, 3, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 2, 2, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 2, 1, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 2, 0, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 1, 0, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 0, 0, kGood},
      {KEY_CURSOR, CURSOR_NORTH, 0, 0, kBad},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const STEP& s = steps[i];
    EXPECT_TRUE(press(s.u32Key, s.e)) << i;
    v = info();
    EXPECT_EQ(v.u16First, s.u16First) << i;
    EXPECT_EQ(v.u16Highlight, s.u16Highlight) << i;
    EXPECT_EQ(v.u16Shown, 6) << i;
    EXPECT_EQ(Clicks(), s.clicks) << i;
  }
  EXPECT_TRUE(press(KEY_EXIT));
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_FALSE(info().bOpen);
  EXPECT_FALSE(view().bPopupActive);
  EXPECT_EQ(view().eState, STATE_ITEM_LIST);
  EXPECT_EQ(view().eMode, MODE_BROWSE);
}

// Every leg against the rhumb line: bearing within 0.1 degree (legs over a
// kilometre), length within 0.5 percent; with magnetic headings and a
// variation of 10 degrees each bearing is 10 less, the 5-degree leg 355.
TEST_F(ManagerRoute, LegsTrueAndMagnetic) {
  eightWaypoints();
  openInfo();
  T_NAV_GROUP_ROUTE_INFO v = info();
  std::vector<double> trueBearings;
  for (size_t k = 0; k + 1 < m_deg.size(); ++k) {
    const RHUMB r = Rhumb(m_deg[k].dLat, m_deg[k].dLon, m_deg[k + 1].dLat, m_deg[k + 1].dLon);
    const T_NAV_GROUP_ROUTE_INFO_ROW& row = v.aRows[k + 1];
    ASSERT_TRUE(row.bLeg) << k;
    ASSERT_GT(r.dMetres, 1000.0);
    const double dDiff = std::remainder(row.dBearing - r.dBearing, 360.0);
    EXPECT_LT(std::fabs(dDiff), 0.1) << "leg " << k << ": " << row.dBearing << " against " << r.dBearing;
    EXPECT_NEAR(row.dLength, r.dMetres, r.dMetres * 0.005) << "leg " << k;
    trueBearings.push_back(row.dBearing);
  }
  EXPECT_NEAR(trueBearings[1], 5.0, 0.1);

  T_NAV_GROUP_vShutdown();
  u32(DBID_SUHD, U_DEG_MAGNETIC);
  H_DATABASE_bUpdateEverythingFloat(DBID_IMGV, 10.0f, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  openInfo();
  v = info();
  for (size_t k = 0; k < trueBearings.size(); ++k) {
    EXPECT_NEAR(v.aRows[k + 1].dBearing, std::fmod(trueBearings[k] + 350.0, 360.0), 1e-9) << k;
  }
  char ac[16];
  std::snprintf(ac, sizeof ac, "%03.0f", v.aRows[2].dBearing);
  EXPECT_STREQ(ac, "355");
}

// The first row: "Current Position" over the first waypoint, with the leg
// from the boat only while there is a fix; after scrolling by one the top
// row is the second waypoint with the first leg.
TEST_F(ManagerRoute, CurrentPositionRowWithAndWithoutAFix) {
  eightWaypoints();
  for (FOURCHARID id : {DBID_ILAT, DBID_ILON, DBID_ILTD, DBID_ILND}) H_DATABASE_vDeleteEntry(id);
  openInfo();
  T_NAV_GROUP_ROUTE_INFO v = info();
  EXPECT_TRUE(v.aRows[0].bCurrentPosition);
  EXPECT_FALSE(v.aRows[0].bLeg);
  draw();  // drawn without the boat's leg

  fix(33.9, -118.0);
  v = info();
  ASSERT_TRUE(v.aRows[0].bLeg);
  const RHUMB r = Rhumb(33.9, -118.0, m_deg[0].dLat, m_deg[0].dLon);
  EXPECT_NEAR(v.aRows[0].dBearing, r.dBearing, 0.1);
  EXPECT_NEAR(v.aRows[0].dLength, r.dMetres, r.dMetres * 0.005);
  // A fix in metres without the datum's degrees is no fix.
  H_DATABASE_vDeleteEntry(DBID_ILND);
  EXPECT_FALSE(info().aRows[0].bLeg);
  fix(33.9, -118.0);

  draw();
  PNGDUMP_bWriteBitmap((std::string(SUPPORT_zBinaryDir()) + "/manager_route_info.png").c_str(), &m_bitmap);
  // The window, 410 wide and centred: its title bar, the first row's
  // highlight frame, the body; the footer panel below it.
  const S32 x = (800 - 410) / 2 - 1;
  EXPECT_EQ(at(x + 400, 460), slotColour(238));
  EXPECT_EQ(at(x + 2, 440 - 20), slotColour(241));
  EXPECT_EQ(at(x + 200, 440 - 39 - 2), slotColour(237));
  EXPECT_EQ(at(x + 300, 480 - (6 * 39 + 80 + 24) - 50), slotColour(238));

  for (int i = 0; i < 6; ++i) pad(CURSOR_SOUTH);
  v = info();
  EXPECT_EQ(v.u16First, 1);
  EXPECT_FALSE(v.aRows[1].bCurrentPosition);
  EXPECT_STREQ(v.aRows[1].acName, "P2");
  draw();
  PNGDUMP_bWriteBitmap((std::string(SUPPORT_zBinaryDir()) + "/manager_route_info_scrolled.png").c_str(),
                       &m_bitmap);
}

// Received data: a route point that names no waypoint (3000 and beyond)
// is a missing waypoint: no name, no leg on either side, nothing read
// outside the store; a route gone leaves an empty window.
TEST_F(ManagerRoute, PointsBeyondTheWaypointsAreMissing) {
  const U16 a = waypoint("A", 0, 0), b = waypoint("B", 5000, 0);
  ROUTE rec{};
  rec.nCount = 4;
  rec.u32DateTime = 1700000000;
  std::memcpy(rec.sName, "R", 1);
  const U16 pts[] = {a, 3500, 0x3FFF, b};
  std::copy(std::begin(pts), std::end(pts), rec.anWaypoint);
  const U16 r = static_cast<U16>(0x8800 | T_NAV_nAddRoute(&rec));
  const U16 g = groupOf("G", root(), {r});
  open();
  showAt(g, r);
  run(T_NAV_GROUP_vRouteInfo);
  const T_NAV_GROUP_ROUTE_INFO v = info();
  EXPECT_EQ(v.u16Rows, 4);
  EXPECT_STREQ(v.aRows[1].acName, "");
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(v.aRows[k].bLeg) << k;
  draw();
  T_NAV_bDeleteRoute(r & 0x3F, TRUE);
  draw();  // the route gone: nothing drawn, nothing read
  EXPECT_TRUE(press(KEY_EXIT));
}

// "Reorder" and "Add/Remove": refused with the note on the travelled
// route; "Reorder" on a route of one waypoint only clicks; NORTH on the
// second waypoint swaps it with the first in the store and keeps it
// highlighted in row 0.
TEST_F(ManagerRoute, Reorder) {
  const U16 w1 = waypoint("W1", 0, 0), w2 = waypoint("W2", 500, 0), w3 = waypoint("W3", 1000, 0);
  const U16 r = route("R", {w1, w2, w3});
  const U16 one = route("One", {w1});
  const U16 g = groupOf("G", root(), {r, one});
  open();
  showAt(g, r);
  run(T_NAV_GROUP_vTravelRouteForward);
  ASSERT_TRUE(T_NAV_bIsRouteActive(r & 0x3F));
  notes();
  open();
  ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(r, w2));
  run(T_NAV_GROUP_vRouteEditReorder);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(notes(), std::vector<std::string>{"The selected data is in use and cannot be edited"});
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  // "Add/Remove" on it likewise.
  showAt(g, r);
  run(T_NAV_GROUP_vAddRemoveRoute);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(notes(), std::vector<std::string>{"The selected data is in use and cannot be edited"});
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  T_NAV_vEndNavigationNow();

  ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(one, w1));
  run(T_NAV_GROUP_vRouteEditReorder);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(view().eMode, MODE_BROWSE);

  ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(r, w2));
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_BROWSE);
  ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(r, w2));
  run(T_NAV_GROUP_vRouteEditReorder);
  EXPECT_EQ(view().eMode, MODE_REORDER_WAYPOINT_IN_ROUTE);
  EXPECT_STREQ(view().acInstruction, "Up/Down to move waypoint, right arrow to place");
  EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_EQ(rt(r).anWaypoint[0], w2);
  EXPECT_EQ(rt(r).anWaypoint[1], w1);
  EXPECT_EQ(list(), (std::vector<U16>{w2, w1, w3}));
  EXPECT_EQ(view().u16HighlightIndex, 0);
  EXPECT_EQ(highlighted(), w2);
  // At the top nothing moves; SOUTH takes it down again, twice to the end.
  EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_EQ(list(), (std::vector<U16>{w2, w1, w3}));
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_EQ(list(), (std::vector<U16>{w1, w3, w2}));
  EXPECT_EQ(highlighted(), w2);
  // EAST places it: route editing goes on.
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(view().eMode, MODE_EDIT_ROUTE);
}

// "Reorder" from a waypoint's menu while browsing keeps the route as it
// was: a swap, then EXIT and "Exit and Discard?" answered yes, and the
// store's route is in its old order again.
TEST_F(ManagerRoute, ReorderWhileBrowsingIsDiscardedToTheOldOrder) {
  const U16 w1 = waypoint("W1", 0, 0), w2 = waypoint("W2", 500, 0), w3 = waypoint("W3", 1000, 0);
  const U16 r = route("R", {w1, w2, w3});
  groupOf("G", root(), {r});
  open();
  ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(r, w3));
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_BROWSE);
  ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(r, w3));
  run(T_NAV_GROUP_vRouteEditReorder);
  ASSERT_EQ(view().eMode, MODE_REORDER_WAYPOINT_IN_ROUTE);
  EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_TRUE(pad(CURSOR_NORTH));
  ASSERT_EQ(std::vector<U16>(rt(r).anWaypoint, rt(r).anWaypoint + 3), (std::vector<U16>{w3, w1, w2}));
  const U32 u32Boxes = boxes();
  EXPECT_TRUE(press(KEY_EXIT));
  EXPECT_TRUE(press(KEY_EXIT));
  const T_MESSAGEBOX_BOX_VIEW b = box(u32Boxes);
  EXPECT_STREQ(b.acStatement, "Exit and Discard?");
  T_NAV_GROUP_vNavConfYes();
  EXPECT_EQ(std::vector<U16>(rt(r).anWaypoint, rt(r).anWaypoint + 3), (std::vector<U16>{w1, w2, w3}));
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  EXPECT_EQ(list(), (std::vector<U16>{w1, w2, w3}));
}

// "Delete" from the route edit: the highlighted row's point goes (a
// waypoint the route passes twice loses that visit only) and the row stays
// highlighted; the last row gives way to the new last, the only one to
// none.
TEST_F(ManagerRoute, DeleteKeepsTheRow) {
  const U16 a = waypoint("A", 0, 0), b = waypoint("B", 500, 0), c = waypoint("C", 1000, 0);
  const U16 r = route("R", {a, b, c, a, b});
  groupOf("G", root(), {r});
  open();
  struct STEP {
    U16 u16Row;
    std::vector<U16> after;
    U16 u16Highlighted;
  };
  const STEP steps[] = {
      {3, {a, b, c, b}, b}, {3, {a, b, c}, c}, {0, {b, c}, b}, {1, {b}, b}, {0, {}, 0xFFFF},
  };
  for (const STEP& s : steps) {
    ASSERT_TRUE(T_NAV_GROUP_bEnterRoute(r, 0xFFFF));
    T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_EDIT_ROUTE);
    for (U16 i = 0; i < s.u16Row; ++i) pad(CURSOR_SOUTH);
    ASSERT_EQ(view().u16HighlightIndex, s.u16Row);
    run(T_NAV_GROUP_vRouteEditDelete);
    EXPECT_EQ(list(), s.after) << s.u16Row;
    EXPECT_EQ(std::vector<U16>(rt(r).anWaypoint, rt(r).anWaypoint + rt(r).nCount), s.after);
    EXPECT_EQ(highlighted(), s.u16Highlighted) << s.u16Row;
  }
}

}  // namespace

}  // namespace test_nav_group_route
