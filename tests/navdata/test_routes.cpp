// The route store: adds by partition, the dates and files of stored
// routes, deletion, the route pass that moves routes across with their
// waypoints, and the searches.
#include <cstring>

#include "nav/t_nav.h"
#include "navdata_fixture.h"

namespace test_routes {

namespace {

constexpr U16 kNone = T_NAV_NO_ID;

WAYPOINT* slots() { return T_NAV_TWR_pWaypointArray(); }
ROUTE* routes() { return T_NAV_TWR_pRouteArray(); }

std::string wpFile(U32 u32Slot) { return std::string(T_NAV_NVRAM_WPTS_DIR) + "/" + std::to_string(u32Slot); }
std::string rtFile(U32 u32Slot) {
  return std::string(T_NAV_NVRAM_ROUTES_DIR) + "/" + std::to_string(u32Slot);
}

ROUTE route(bool bNotShared, std::initializer_list<U16> points, U32 u32Date = 500, const char* zName = "R") {
  ROUTE r{};
  r.bRtNotShared = bNotShared ? TRUE : FALSE;
  r.u32DateTime = u32Date;
  r.nCount = static_cast<U32>(points.size());
  std::copy(points.begin(), points.end(), r.anWaypoint);
  std::strncpy(r.sName, zName, sizeof r.sName);
  return r;
}

void waypointAt(U32 u32Slot, bool bNotShared) {
  WAYPOINT& wp = slots()[u32Slot];
  wp = WAYPOINT{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.bWpNotShared = bNotShared ? TRUE : FALSE;
  wp.u32DateTime = 9000 + u32Slot;
  wp.pt = POINT{static_cast<S32>(u32Slot) * 10, 7};
  std::snprintf(wp.sName, sizeof wp.sName, "P%u", static_cast<unsigned>(u32Slot));
  T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), FALSE);
}

class Routes : public NavData {
 protected:
  void SetUp() override {
    NavData::SetUp();
    T_NAV_vClearStoreCalls();
  }
};

TEST_F(Routes, AddChoosesTheSlotByPartition) {
  for (U32 r = 0; r <= 24; ++r) routes()[r] = route(false, {1});
  T_NAV_TWR_vSetRouteBoundsForTest(24, 49, 25);
  ROUTE shared = route(false, {2});
  EXPECT_EQ(T_NAV_u16RouteAdd(&shared), kNone);
  ROUTE notShared = route(true, {3});
  EXPECT_EQ(T_NAV_u16RouteAdd(&notShared), 49);
  EXPECT_EQ(T_NAV_u16RouteAdd(&notShared), 48);
  EXPECT_TRUE(exists(rtFile(48)));
  EXPECT_EQ(T_NAV_s16GetMinLockRouteIndex(), 48);
  // With the separator off the partitions fill from their ends.
  T_NAV_TWR_vResetForTest();
  T_NAV_TWR_vSetRouteBoundsForTest(-1, 49, -1);
  EXPECT_EQ(T_NAV_u16RouteAdd(&shared), 0);
  EXPECT_EQ(T_NAV_u16RouteAdd(&notShared), 49);
}

// A route's date: its own, or "IDTM"; with neither points nor date it
// leaves no trace.
TEST_F(Routes, AddDatesAndStores) {
  struct Case {
    const char* zWhat;
    ROUTE given;
    bool bClock;  // "IDTM" valid
    U32 u32Stored;
    bool bInUse;
  };
  const Case cases[] = {
      {"dated", route(false, {4}, 77), false, 77, true},
      {"undated, with the clock", route(false, {4}, 0), true, 1773303300, true},
      {"undated, no clock", route(false, {4}, 0), false, 0, true},
      {"empty and undated, no clock", route(false, {}, 0), false, 0, false},
      {"empty and undated, with the clock", route(false, {}, 0), true, 1773303300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_TWR_vResetForTest();
    std::remove(hostPath(rtFile(0)).c_str());
    H_DATABASE_vDeleteEntry(DBID_IDTM);
    if (c.bClock) H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1773303300, P_NORMAL, D_UNKNOWN, nullptr, 4);
    ROUTE r = c.given;
    EXPECT_EQ(T_NAV_u16RouteAdd(&r), 0);
    EXPECT_EQ(routes()[0].u32DateTime, c.u32Stored);
    EXPECT_EQ(routes()[0].nCount != 0 || routes()[0].u32DateTime != 0, c.bInUse);
    EXPECT_EQ(exists(rtFile(0)), c.bInUse);
  }
}

// A route emptied by a save frees its slot and its file (a file left
// behind would bring it back at the next start).
TEST_F(Routes, SavingAnEmptyRouteRemovesItsFile) {
  ROUTE r = route(false, {4, 5});
  ASSERT_TRUE(T_NAV_bSaveRoute(3, &r, FALSE));
  ASSERT_TRUE(exists(rtFile(3)));
  ROUTE empty{};
  ASSERT_TRUE(T_NAV_bSaveRoute(3, &empty, FALSE));
  EXPECT_FALSE(exists(rtFile(3)));
  scanAfresh();
  EXPECT_EQ(routes()[3].nCount, 0u);
  EXPECT_FALSE(T_NAV_bSaveRoute(0xFFFF, &r, FALSE));
}

TEST_F(Routes, DeleteTellsTheLastRouteMenu) {
  ROUTE r = route(false, {4});
  ASSERT_EQ(T_NAV_nAddRoute(&r), 0);
  ASSERT_EQ(T_NAV_nAddRoute(&r), 1);  // "CLRT" names slot 1
  EXPECT_TRUE(T_NAV_bDeleteRoute(0, FALSE));
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32LastRouteMenu, 0u);
  EXPECT_TRUE(T_NAV_bDeleteRoute(1, FALSE));
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32LastRouteMenu, 1u);
  EXPECT_FALSE(exists(rtFile(1)));
  EXPECT_FALSE(T_NAV_bDeleteRoute(1, FALSE));  // free
  EXPECT_FALSE(T_NAV_bDeleteRoute(50, FALSE));
}

// The route pass: a not-shared route too close to the shared ones moves up
// and is pointed at not-shared copies of its shared waypoints; those no
// route names any more go, unless a group still links them; groups linking
// the route follow it.
TEST_F(Routes, PassMovesRoutesWithTheirWaypoints) {
  for (U32 w : {5u, 6u, 7u, 100u}) waypointAt(w, false);
  for (U32 r = 0; r <= 24; ++r) {
    routes()[r] = route(false, {100}, 10 + r);
    T_NAV_NVRAM_vSaveRoute(&routes()[r], static_cast<U16>(r), FALSE);
  }
  routes()[25] = route(true, {5, 6, 7, 6}, 400, "LOCKED");
  T_NAV_NVRAM_vSaveRoute(&routes()[25], 25, FALSE);
  GROUP_SLOT g{};
  g.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
  g.sBody.u16NextIndex = kNone;
  std::fill(std::begin(g.sBody.u16Item), std::end(g.sBody.u16Item), kNone);
  g.sBody.u16Item[0] = 7;
  g.sBody.u16Item[1] = 0x8800 | 25;
  std::memcpy(&slots()[2000], &g, sizeof g);
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);

  T_NAV_TWR_vStatisticRouteStore(FALSE);

  EXPECT_EQ(routes()[25].nCount, 0u);
  EXPECT_FALSE(exists(rtFile(25)));
  const ROUTE& moved = routes()[49];
  ASSERT_EQ(moved.nCount, 4u);
  EXPECT_STREQ(moved.sName, "LOCKED");
  EXPECT_TRUE(exists(rtFile(49)));
  // One copy per waypoint, each not shared, at the top.
  EXPECT_EQ(moved.anWaypoint[1], moved.anWaypoint[3]);
  for (U32 i = 0; i < 3; ++i) {
    const WAYPOINT& wp = slots()[moved.anWaypoint[i]];
    EXPECT_GT(moved.anWaypoint[i], 2990);
    EXPECT_TRUE(wp.bWpNotShared);
    EXPECT_EQ(wp.u32DateTime, 9005 + i);
    EXPECT_TRUE(exists(wpFile(moved.anWaypoint[i])));
  }
  EXPECT_EQ(slots()[5].u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(exists(wpFile(5)));
  EXPECT_FALSE(exists(wpFile(6)));
  EXPECT_EQ(slots()[7].u8Status, T_NAV_SLOT_WAYPOINT);  // a group links it
  EXPECT_TRUE(exists(wpFile(7)));
  EXPECT_EQ(slots()[100].u8Status, T_NAV_SLOT_WAYPOINT);
  GROUP_SLOT linked{};
  std::memcpy(&linked, &slots()[2000], sizeof linked);
  EXPECT_EQ(linked.sBody.u16Item[1], 0x8800 | 49);
  EXPECT_EQ(T_NAV_s16GetMaxShareRouteIndex(), 24);
  EXPECT_EQ(T_NAV_s16GetMinLockRouteIndex(), 49);
  EXPECT_EQ(T_NAV_TWR_s16SeperateRouteIndex(), (24 + 49) / 2);
}

// With every listed route moved and the gap still short, the pass ends
// rather than move a route that is not there.
TEST_F(Routes, PassStopsWhenNothingIsLeftToMove) {
  for (U32 r = 0; r <= 47; ++r) routes()[r] = route(false, {}, 10 + r);
  routes()[48] = route(true, {}, 900);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  EXPECT_EQ(routes()[49].u32DateTime, 900u);
  EXPECT_EQ(routes()[48].u32DateTime, 0u);
  for (U32 r = 0; r <= 47; ++r) EXPECT_EQ(routes()[r].u32DateTime, 10 + r);
}

TEST_F(Routes, LastRouteStartingAtAWaypoint) {
  routes()[2] = route(false, {8, 9}, 300, "OLD");
  routes()[5] = route(false, {8}, 700, "HIDDEN");
  routes()[5].bHide = TRUE;
  routes()[7] = route(false, {8, 1}, 500, "NEWEST");
  routes()[9] = route(false, {9, 8}, 900, "OTHER");
  EXPECT_EQ(T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(8), 7);
  char acName[20];
  ASSERT_TRUE(T_NAV_TWR_bGetNameOfLastRouteStartingAt(8, acName));
  EXPECT_STREQ(acName, "NEWEST");
  // A free slot's stale first point names no route.
  EXPECT_EQ(T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(0), -1);
  EXPECT_EQ(T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(0xFFFF), -1);
  EXPECT_FALSE(T_NAV_TWR_bGetNameOfLastRouteStartingAt(3, acName));
}

TEST_F(Routes, FindersAndList) {
  routes()[4] = route(false, {1, 2, 3}, 50, "BRAVO");
  routes()[6] = route(true, {1, 2, 3}, 50, "ALPHA");
  ROUTE probe = route(true, {1, 2, 3}, 50, "ALPHA");
  probe.anWaypoint[3] = 77;  // beyond the count: not significant
  probe.bHide = TRUE;        // not compared
  EXPECT_EQ(T_NAV_u16FindRoute(&probe), 6);
  EXPECT_EQ(T_NAV_u16FindRouteByPts(&probe), 4);
  probe.u32DateTime = 51;
  EXPECT_EQ(T_NAV_u16FindRoute(&probe), kNone);
  ROUTE current = route(false, {40, 1, 2, 3}, 0, "BRAVO");
  EXPECT_TRUE(T_NAV_bCompareRoutes1(&current, &routes()[4]));
  EXPECT_FALSE(T_NAV_bCompareRoutes1(&current, &routes()[6]));
  U32 u32Count = 0;
  U16 au16[50];
  T_NAV_vGetRoutes(&u32Count, au16);
  ASSERT_EQ(u32Count, 2u);
  EXPECT_EQ(au16[0], 6);
  EXPECT_EQ(au16[1], 4);
}

}  // namespace

// When no copy fits the route's partition the route keeps its old point
// and the old waypoint stays.
TEST_F(Routes, PassKeepsThePointWhenNoCopyFits) {
  waypointAt(5, false);
  routes()[49] = route(true, {5}, 400);
  T_NAV_NVRAM_vSaveRoute(&routes()[49], 49, FALSE);
  T_NAV_TWR_vSetWaypointBoundsForTest(20, 25, 22);  // no room for a not-shared add
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  EXPECT_EQ(routes()[49].anWaypoint[0], 5);
  EXPECT_EQ(slots()[5].u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_TRUE(exists(wpFile(5)));
}

// A pass replaces no more waypoints than its check list of 500 holds: the
// rest keep their old points, and nothing a route names is deleted.
TEST_F(Routes, PassReplacesAtMostFiveHundredWaypoints) {
  for (U32 w = 0; w < 550; ++w) {
    WAYPOINT& wp = slots()[w];
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u32DateTime = 100 + w;
    wp.pt = POINT{static_cast<S32>(w), 1};
  }
  for (U32 r = 0; r < 11; ++r) {
    ROUTE& route = routes()[39 + r];
    route.bRtNotShared = TRUE;
    route.u32DateTime = 1;
    route.nCount = 50;
    for (U32 k = 0; k < 50; ++k) route.anWaypoint[k] = static_cast<U16>(r * 50 + k);
  }
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  U32 u32Deleted = 0;
  for (U32 w = 0; w < 550; ++w) u32Deleted += slots()[w].u8Status == T_NAV_SLOT_FREE ? 1 : 0;
  EXPECT_EQ(u32Deleted, 500u);
  for (U32 r = 39; r < 50; ++r) {
    for (U32 k = 0; k < 50; ++k) {
      EXPECT_NE(slots()[routes()[r].anWaypoint[k]].u8Status, T_NAV_SLOT_FREE) << r << " " << k;
    }
  }
}

}  // namespace test_routes
