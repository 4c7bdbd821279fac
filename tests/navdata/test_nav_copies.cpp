// The whole-record copies of a waypoint slot and a route that the menus
// show names from: every index outside the tables copies nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "navdata/t_nav_twr.h"

namespace test_nav_copies {

TEST(NavCopies, CopyWholeRecordsAndNothingOutsideTheTables) {
  T_NAV_TWR_vResetForTest();
  // Slot 2999 is the last slot of the waypoint table, so copying it tests the upper edge, and
  // 3000, one past it, is refused below.
  WAYPOINT* pW = T_NAV_pGetWaypoint(2999);
  pW->u8Status = T_NAV_SLOT_WAYPOINT;
  pW->u8Icon = BUOY1_ICON;
  pW->u16Depth = 1234;
  std::strcpy(pW->sName, "Last");
  // Route 49 does the same for the route table, whose index 50 is refused below.
  ROUTE* pR = T_NAV_pGetRoute(49);
  pR->nCount = 2;
  std::strcpy(pR->sName, "Home run");

  const struct {
    U32 nIndex;
    bool bCopies;
  } aCases[] = {{2999, true}, {0xFFFF, false}, {3000, false}, {0xFFFFFFFF, false}};
  for (const auto& c : aCases) {
    WAYPOINT w;
    // The 0x5A fill shows a refused copy as an untouched byte pattern; the all-ones 16- and 32-bit
    // indexes must leave it that way too.
    std::memset(&w, 0x5A, sizeof w);
    T_NAV_vCopyWaypoint(c.nIndex, &w);
    if (c.bCopies) {
      EXPECT_EQ(w.u8Icon, BUOY1_ICON);
      EXPECT_EQ(w.u16Depth, 1234);
      EXPECT_STREQ(w.sName, "Last");
    } else {
      EXPECT_EQ(w.u8Icon, 0x5A) << c.nIndex;
    }
  }
  const struct {
    U32 nIndex;
    bool bCopies;
  } aRoutes[] = {{49, true}, {50, false}, {0xFFFF, false}};
  for (const auto& c : aRoutes) {
    ROUTE r;
    std::memset(&r, 0x5A, sizeof r);
    T_NAV_vCopyRoute(c.nIndex, &r);
    if (c.bCopies) {
      EXPECT_EQ(r.nCount, 2u);
      EXPECT_STREQ(r.sName, "Home run");
    } else {
      // A refused copy leaves nCount as four 0x5A bytes.
      EXPECT_EQ(r.nCount, 0x5A5A5A5Au) << c.nIndex;
    }
  }
}

}  // namespace test_nav_copies
