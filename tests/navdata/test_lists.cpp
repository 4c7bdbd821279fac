// The sorted waypoint and point lists of the manager's selection screens.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "navdata_fixture.h"

namespace test_lists {

namespace {

WAYPOINT point(U8 u8Status, const char* zName, U32 u32Date, S32 x, U8 u8Icon = 3) {
  WAYPOINT wp{};
  wp.u8Status = u8Status;
  wp.u8Icon = u8Icon;
  wp.u32DateTime = u32Date;
  wp.pt = POINT{x, 0};
  std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
  return wp;
}

class NavLists : public NavData {
 protected:
  // Slots 0-5: a MOB point "ZZ" far out, waypoints "AA", "MM", "BB", a
  // position-hold mark "SS" and a temporary point "TT"; route 3 "R1" from
  // "TT" to "ZZ" and route 5 "A0" without points.
  void SetUp() override {
    NavData::SetUp();
    H_DATABASE_vDeleteEntry(DBID_ILAT);
    H_DATABASE_vDeleteEntry(DBID_ILON);
    WAYPOINT* p = T_NAV_TWR_pWaypointArray();
    p[0] = point(T_NAV_SLOT_MOB, "ZZ", 10, 900000);
    p[1] = point(T_NAV_SLOT_WAYPOINT, "AA", 30, 3000);
    p[2] = point(T_NAV_SLOT_WAYPOINT, "MM", 0x90000000u, -1000);
    p[3] = point(T_NAV_SLOT_WAYPOINT, "BB", 20, 2000);
    p[4] = point(T_NAV_SLOT_WAYPOINT, "SS", 40, 5000, DEXEL_STAYMARK_ICON);
    p[5] = point(T_NAV_SLOT_TEMPORARY, "TT", 50, 100);
    p[6].u8Status = T_NAV_SLOT_GROUP_HEADER;
    ROUTE& r = T_NAV_TWR_pRouteArray()[3];
    r.nCount = 2;
    r.u32DateTime = 25;
    std::strcpy(r.sName, "R1");
    r.anWaypoint[0] = 5;
    r.anWaypoint[1] = 0;
    ROUTE& r0 = T_NAV_TWR_pRouteArray()[5];
    r0.u32DateTime = 1;
    std::strcpy(r0.sName, "A0");
  }

  static std::string names(NAV_WPT_SORT_ORDER e, bool bTemp = false) {
    U32 n = 0;
    U16 au16[3000];
    T_NAV_vGetSortedWaypoints(e, &n, au16, bTemp ? TRUE : FALSE, FALSE);
    std::string s;
    for (U32 i = 0; i < n; ++i)
      s += std::string(s.empty() ? "" : ",") + T_NAV_TWR_pWaypointArray()[au16[i]].sName;
    return s;
  }
  static std::vector<ST_POINT_TYPE_INDEX> points(NAV_WPT_SORT_ORDER e, bool bStartEnd, bool bTemp = false) {
    U32 n = 0;
    std::vector<ST_POINT_TYPE_INDEX> v(3100);
    T_NAV_vGetSortedPointsList(e, &n, v.data(), bTemp ? TRUE : FALSE, FALSE, FALSE, bStartEnd ? TRUE : FALSE);
    v.resize(n);
    return v;
  }
  static std::string name(const ST_POINT_TYPE_INDEX& e, bool bStartEnd = true) {
    char ac[24];
    T_NAV_vGetTwrPointName(&e, ac, sizeof ac, bStartEnd ? TRUE : FALSE);
    return ac;
  }
  static std::string pointNames(NAV_WPT_SORT_ORDER e, bool bStartEnd, bool bTemp = false) {
    std::string s;
    for (const ST_POINT_TYPE_INDEX& p : points(e, bStartEnd, bTemp))
      s += std::string(s.empty() ? "" : ",") + name(p);
    return s;
  }
};

}  // namespace

TEST_F(NavLists, SortedWaypoints) {
  struct Case {
    NAV_WPT_SORT_ORDER e;
    bool bTemp;
    const char* zOrder;
  };
  const Case cases[] = {
      {NAV_WPT_SORT_BY_NAME, false, "ZZ,AA,BB,MM,SS"},
      {NAV_WPT_SORT_BY_NAME, true, "ZZ,AA,BB,MM,SS,TT"},
      // The newest first; 0x90000000 is the newest of all.
      {NAV_WPT_SORT_BY_TIME, true, "ZZ,MM,TT,SS,AA,BB"},
      // Without a fix from latitude and longitude 0.
      {NAV_WPT_SORT_BY_DISTANCE, true, "ZZ,TT,MM,BB,AA,SS"},
      {NAV_WPT_SORT_BY_STAYMARKS, false, "ZZ,AA,BB,MM,SS"},  // any other order by name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(names(c.e, c.bTemp), c.zOrder);
  }
  // With a fix the boat's position counts.
  H_DATABASE_bUpdateValueS32(DBID_ILAT, 0, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_ILON, 5200, P_NORMAL);
  EXPECT_EQ(names(NAV_WPT_SORT_BY_DISTANCE), "ZZ,SS,AA,BB,MM");
}

TEST_F(NavLists, SortedPoints) {
  struct Case {
    NAV_WPT_SORT_ORDER e;
    bool bStartEnd;
    const char* zOrder;
  };
  const Case cases[] = {
      {NAV_WPT_SORT_BY_NAME, false, "ZZ,A0,AA,BB,MM,R1,SS"},
      {NAV_WPT_SORT_BY_NAME, true, "ZZ,A0 to start,A0 to end,AA,BB,MM,R1 to start,R1 to end,SS"},
      {NAV_WPT_SORT_BY_TIME, true, "ZZ,MM,SS,AA,R1 to start,R1 to end,BB,A0 to start,A0 to end"},
      // A route by its first point (its end by its last); one without
      // points has no distance.
      {NAV_WPT_SORT_BY_DISTANCE, true, "ZZ,A0 to start,A0 to end,R1 to start,MM,BB,AA,SS,R1 to end"},
      {NAV_WPT_SORT_BY_WAYPOINTS, false, "ZZ,AA,BB,MM"},
      {NAV_WPT_SORT_BY_STAYMARKS, false, "SS"},
      {NAV_WPT_SORT_BY_ROUTES, false, "A0,R1"},
      {NAV_WPT_SORT_BY_PATHELS, true, ""},
      {static_cast<NAV_WPT_SORT_ORDER>(7), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(pointNames(c.e, c.bStartEnd), c.zOrder);
  }
  T_NAV_TWR_pWaypointArray()[5].u8Icon = DEXEL_STAYMARK_ICON;
  EXPECT_EQ(pointNames(NAV_WPT_SORT_BY_STAYMARKS, false, true), "SS,TT") << "temporary points too";
  // A MOB point marked for position hold is no waypoint of the lists.
  T_NAV_TWR_pWaypointArray()[0].u8Icon = DEXEL_STAYMARK_ICON;
  EXPECT_EQ(pointNames(NAV_WPT_SORT_BY_WAYPOINTS, false), "AA,BB,MM");
  EXPECT_EQ(pointNames(NAV_WPT_SORT_BY_STAYMARKS, false), "SS");
}

TEST_F(NavLists, EqualKeysCompareEqual) {
  WAYPOINT* p = T_NAV_TWR_pWaypointArray();
  p[7] = point(T_NAV_SLOT_WAYPOINT, "AA", 30, 3000);
  U32 n = 0;
  U16 au16[3000];
  T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_BY_DISTANCE, &n, au16, FALSE, FALSE);
  const U16 a = 1;
  const U16 b = 7;
  EXPECT_EQ(T_NAV_nCompareWaypointsByDistance(&a, &b), 0);
  EXPECT_EQ(T_NAV_nCompareWaypointsByDistance(&b, &a), 0);
  EXPECT_EQ(T_NAV_nCompareWaypointsByTime(&a, &b), 0);
  EXPECT_EQ(T_NAV_nCompareWaypointsByName(&a, &b), 0);
  // Times far apart compare by value, not by a difference that overflows.
  const U16 newest = 2;
  const U16 old = 0;
  EXPECT_LT(T_NAV_nCompareWaypointsByTime(&newest, &old), 0);
  EXPECT_GT(T_NAV_nCompareWaypointsByTime(&old, &newest), 0);
}

TEST_F(NavLists, PointNamesAndPositions) {
  ST_POINT_TYPE_INDEX start{};
  start.nType = TWR_POINT_TYPE_ROUTE;
  start.nIndex = 3;
  start.nRouteStartEnd = 1;
  ST_POINT_TYPE_INDEX end = start;
  end.nRouteStartEnd = 2;
  ST_POINT_TYPE_INDEX wp{};
  wp.nIndex = 4;
  ST_POINT_TYPE_INDEX other{};
  other.nType = 3;
  EXPECT_EQ(name(start), "R1 to start");
  EXPECT_EQ(name(end), "R1 to end");
  EXPECT_EQ(name(start, false), "R1");
  EXPECT_EQ(name(wp), "SS");
  EXPECT_EQ(name(other), "");
  // A short buffer cuts the text and keeps its end.
  char ac[8];
  std::memset(ac, 'x', sizeof ac);
  T_NAV_vGetTwrPointName(&start, ac, sizeof ac, TRUE);
  EXPECT_STREQ(ac, "R1 to s");

  struct Case {
    ST_POINT_TYPE_INDEX e;
    U32 u32Date;
    S32 x;
  };
  const Case cases[] = {{start, 25, 100}, {end, 25, 900000}, {wp, 40, 5000}};
  for (const Case& c : cases) {
    U32 u32Date = 0;
    POINT pt{};
    T_NAV_vGetTwrPointDateTime(&c.e, &u32Date, &pt);
    EXPECT_EQ(u32Date, c.u32Date);
    EXPECT_EQ(pt.x, c.x);
  }
  U32 u32Date = 99;
  POINT pt{7, 7};
  T_NAV_vGetTwrPointDateTime(&other, &u32Date, &pt);
  EXPECT_EQ(u32Date, 99u);
  EXPECT_EQ(pt.x, 7);
}

}  // namespace test_lists
