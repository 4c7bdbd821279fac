// The chart's declutter table: which waypoint icons overlap at the chart's
// scale and how much room each name has to its right.
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "nav/u_nav.h"
#include "navdata_fixture.h"
#include "support/nav_dateline.h"

namespace test_declutter {

namespace {

constexpr S32 kNone = 0x7FFFFFFF;
// At chart scale 17 a pixel is 32 m; the large waypoint icon is 32 pixels,
// its declutter box 48 (1536 m).
constexpr U32 kScale = 17;

WAYPOINT at(S32 x, S32 y, U32 u32Date = 5, U8 u8Status = T_NAV_SLOT_WAYPOINT) {
  WAYPOINT wp{};
  wp.u8Status = u8Status;
  wp.u32DateTime = u32Date;
  wp.pt = POINT{x, y};
  std::strcpy(wp.sName, "D");
  return wp;
}

class NavDeclutter : public NavData {
 protected:
  // The table for slots 0.. holding the given points.
  static std::vector<S32> tableFor(const std::vector<WAYPOINT>& slots, U32 u32Scale = kScale) {
    H_DATABASE_bUpdateValueU32(DBID_SNCS, u32Scale, P_NORMAL);
    T_NAV_TWR_vResetForTest();
    for (size_t i = 0; i < slots.size(); ++i) T_NAV_TWR_pWaypointArray()[i] = slots[i];
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vInitialScan();
    const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
    return std::vector<S32>(pTable, pTable + slots.size());
  }
};

}  // namespace

TEST_F(NavDeclutter, Table) {
  struct Case {
    const char* zWhat;
    std::vector<WAYPOINT> slots;
    std::vector<S32> aTable;
    U32 u32Scale = kScale;
  };
  // Longitude 180; -kEast is -180, the same meridian.
  const SUPPORT_NAV_DATE_LINE line = SUPPORT_NAV_sDateLine();
  ASSERT_EQ(line.u32Result, NV_OK);
  const S32 kEast = line.ptEast.x;
  WAYPOINT group = at(2, 0);
  group.u8Status = T_NAV_SLOT_GROUP_HEADER;
  const Case cases[] = {
      {"2 m apart", {at(0, 0), at(2, 0)}, {-1, -1}},
      {"alone", {at(0, 0)}, {kNone}},
      {"undated", {at(0, 0, 0), at(2, 0)}, {kNone, kNone}},
      {"a group slot", {at(0, 0), group}, {kNone, kNone}},
      {"a MOB and a temporary point",
       {at(0, 0, 5, T_NAV_SLOT_MOB), at(2, 0, 5, T_NAV_SLOT_TEMPORARY)},
       {-1, -1}},
      {"room to the right", {at(0, 0), at(3200, 10)}, {3200, kNone}},
      {"the nearer of two", {at(0, 0), at(9600, 0), at(6400, 0)}, {6400, kNone, 3200}},
      {"the neighbour in a lower slot", {at(3200, 0), at(0, 0)}, {kNone, 3200}},
      {"too high to count", {at(0, 0), at(3200, 3200)}, {kNone, kNone}},
      {"beyond the clip distance", {at(0, 0), at(30000, 0)}, {kNone, kNone}},
      {"across the date line", {at(kEast - 1000, 0), at(-kEast + 2200, 0)}, {3200, kNone}},
      // Received records may hold any position: no offset overflows.
      {"positions beyond the bounds",
       {at(-2147483647 - 1, 0), at(69610704, 0), at(2147483647, 5)},
       {kNone, kNone, kNone}},
      {"far north and far south", {at(0, 2147483647), at(0, -2147483647 - 1)}, {kNone, kNone}},
      {"scale 0", {at(0, 0), at(2, 0)}, {kNone, kNone}, 0},
      {"scale 33", {at(0, 0), at(2, 0)}, {kNone, kNone}, 33},
      {"scale 32: a pixel per 2^20 m", {at(0, 0), at(90000, 0)}, {-1, -1}, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    EXPECT_EQ(tableFor(c.slots, c.u32Scale), c.aTable);
  }
}

TEST_F(NavDeclutter, AddsEnterDeletionsRebuild) {
  H_DATABASE_bUpdateValueU32(DBID_SNCS, kScale, P_NORMAL);
  T_NAV_vInitTracksWaypointsRoutes();
  S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(TRUE);
  // Entries of freed slots are stale until a rebuild: a new point does not
  // take one over.
  std::fill(pTable, pTable + 3000, -1);
  WAYPOINT a = at(100, 0);
  WAYPOINT b = at(102, 0);
  const U16 u16A = T_NAV_nAddWaypoint(&a, TRUE);
  EXPECT_EQ(pTable[u16A], kNone);
  const U16 u16B = T_NAV_nAddWaypoint(&b, TRUE);
  EXPECT_EQ(pTable[u16A], -1);
  EXPECT_EQ(pTable[u16B], -1);
  ASSERT_TRUE(T_NAV_bDeleteWaypoint(u16B, FALSE));
  EXPECT_EQ(pTable[u16A], kNone) << "a deletion rebuilds";

  // In bulk the adds wait for the end of the operation.
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  WAYPOINT c = at(3300, 0);
  const U16 u16C = T_NAV_nAddWaypoint(&c, TRUE);
  EXPECT_EQ(pTable[u16A], kNone);
  T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  EXPECT_EQ(pTable[u16A], 3200);
  EXPECT_EQ(pTable[u16C], kNone);
}

// The chart zooms by writing "SNCS" alone: the table it reads is the one
// for the scale in use, whichever scale the points were entered at.
TEST_F(NavDeclutter, TableFollowsTheChartScale) {
  H_DATABASE_bUpdateValueU32(DBID_SNCS, kScale, P_NORMAL);
  T_NAV_vInitTracksWaypointsRoutes();
  T_NAV_TWR_vInitialScan();
  // 200 m apart: 6 pixels at scale 17, 200 at scale 12.
  WAYPOINT a = at(100, 0);
  WAYPOINT b = at(300, 0);
  const U16 u16A = T_NAV_nAddWaypoint(&a, TRUE);
  const U16 u16B = T_NAV_nAddWaypoint(&b, TRUE);
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  EXPECT_EQ(pTable[u16A], -1);
  EXPECT_EQ(pTable[u16B], -1);

  H_DATABASE_bUpdateValueU32(DBID_SNCS, 12, P_NORMAL);
  pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  EXPECT_EQ(pTable[u16A], 200) << "zoomed in, the names have room";
  EXPECT_EQ(pTable[u16B], kNone);

  // An add after a zoom out enters every point at the new scale.
  H_DATABASE_bUpdateValueU32(DBID_SNCS, kScale, P_NORMAL);
  WAYPOINT c = at(100, 5000);
  const U16 u16C = T_NAV_nAddWaypoint(&c, TRUE);
  EXPECT_EQ(pTable[u16A], -1);
  EXPECT_EQ(pTable[u16B], -1);
  EXPECT_EQ(pTable[u16C], kNone);

  // In bulk the table waits for the end of the operation, as for adds.
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  H_DATABASE_bUpdateValueU32(DBID_SNCS, 12, P_NORMAL);
  pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  EXPECT_EQ(pTable[u16A], -1);
  T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  EXPECT_EQ(pTable[u16A], 200);
}

TEST(NavProjection, FlatWithoutRotation) {
  struct Case {
    POINT pt;
    POINT ptCentre;
    S32 nPixelsPerMMM;
    POINT ptExpected;
  };
  const Case cases[] = {
      {{1000, -1000}, {0, 0}, 1 << 20, {1000, -1000}},  // a pixel a metre
      {{1000, -3000}, {400, 240}, 32768, {431, 146}},   // 1/32: 31.25 rounds down, -93.75 to -94
      {{16, -16}, {0, 0}, 1 << 19, {8, -8}},            // exact
      {{3, 0}, {0, 0}, 1 << 21, {6, 0}},                // above 65536: four bits moved
      {{1 << 20, 0}, {0, 0}, 65551, {65536, 0}},        // 65551 loses its low bits
  };
  for (const Case& c : cases) {
    POINT pt = c.pt;
    U_NAV_vConvertMMToPixelNoRotation(&pt, &c.ptCentre, c.nPixelsPerMMM);
    EXPECT_EQ(pt.x, c.ptExpected.x) << c.pt.x;
    EXPECT_EQ(pt.y, c.ptExpected.y) << c.pt.y;
  }
}

}  // namespace test_declutter
