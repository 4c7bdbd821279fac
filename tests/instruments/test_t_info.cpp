// The readout column's width beside the views and the live-entry test.
#include <gtest/gtest.h>

#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "instruments/t_info.h"
#include "support/db_support.h"

namespace {

// A choice a readout slot may name, and the live value the choice shows.
constexpr FOURCHARID CHOICE = H_DBIDS_Id("BDEP");
constexpr FOURCHARID MISSING_CHOICE = H_DBIDS_Id("BXXX");

class XOrigin : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(CHOICE, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueS32(DBID_IDEP, 12, P_HIGHEST);
  }
  static void Slot(FOURCHARID slot, U32 choice, DATA_TYPE type = D_FCID) {
    H_DATABASE_bUpdateEverythingU32(slot, choice, P_HIGHEST, type, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(XOrigin, FollowsViewOptionAndSlots) {
  struct Case {
    const char* name;
    S32 view;
    S32 option;  // -1: no "SDBO" entry
    bool navigating;
    std::vector<FOURCHARID> slots;  // slots that name the choice
    U32 expected;
  };
  const Case cases[] = {
      {"boxes on, a sonar slot set", 21, 2, false, {DBID_SIS3}, 160},
      {"boxes on, no slot set", 21, 2, false, {}, 0},
      {"overlay keeps no column", 21, 1, false, {DBID_SIS1}, 0},
      {"readouts off", 52, 0, false, {DBID_SIS1}, 0},
      {"no option entry: the overlay default", 21, -1, false, {DBID_SIS1}, 0},
      {"big digits whatever the option", 22, 0, false, {}, 300},
      {"ice big digits", 63, 1, false, {}, 300},
      {"self-test view keeps the column with readouts off", 151, 0, false, {DBID_SIS5}, 160},
      {"accessory catalogue without slots", 153, 0, false, {}, 0},
      {"start-up views never", 2, 2, false, {DBID_SIS1}, 0},
      {"flasher ice view never", 59, 2, false, {DBID_SIS1}, 0},
      {"chart plus flasher ice never", 66, 2, false, {DBID_SIS1}, 0},
      {"review screens never", 157, 2, false, {DBID_SIS1}, 0},
      {"navigating: navigation slots replace the others", 52, 2, true, {DBID_SIS1}, 0},
      {"navigating with a navigation slot", 52, 2, true, {DBID_SC54}, 160},
      {"not navigating: navigation slots do not count", 52, 2, false, {DBID_SC50}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (FOURCHARID id :
         {DBID_CVEW, DBID_SDBO, DBID_INIP, DBID_SIS1, DBID_SIS3, DBID_SIS5, DBID_SC50, DBID_SC54})
      H_DATABASE_vDeleteEntry(id);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    if (c.option >= 0) H_DATABASE_bUpdateValueU32(DBID_SDBO, U32(c.option), P_HIGHEST);
    H_DATABASE_bUpdateValueU32(DBID_INIP, c.navigating ? 1 : 0, P_HIGHEST);
    for (FOURCHARID slot : c.slots) Slot(slot, CHOICE);
    EXPECT_EQ(T_INFO_u32XOrigin(), c.expected);
  }
}

TEST_F(XOrigin, OnlyValidSelectionsCount) {
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_HIGHEST);
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_HIGHEST);
  Slot(DBID_SIS1, 0);                     // empty slot
  Slot(DBID_SIS2, MISSING_CHOICE);        // names a choice that does not exist
  Slot(DBID_SIS3, CHOICE, D_UNSIGNED32);  // not a choice entry
  EXPECT_EQ(T_INFO_u32XOrigin(), 0u);
  Slot(DBID_SIS4, CHOICE);
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
  // A navigation flag that timed out is not navigating.
  H_DATABASE_bUpdateEverythingU32(DBID_INIP, 1, P_HIGHEST, D_UNKNOWN, nullptr, 4);
  EXPECT_EQ(T_INFO_u32XOrigin(), 0u);
  DB_SUPPORT_vAdvance(10);
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
}

TEST(InfoEntries, NonZeroNeedsAFreshNonZeroValue) {
  DB_SUPPORT_vSetUp();
  const FOURCHARID id = DBID_ICAC;
  EXPECT_FALSE(T_INFO_bFCIDNonZero(id)) << "missing";
  H_DATABASE_bUpdateEverythingU32(id, 0, P_HIGHEST, D_UNKNOWN, nullptr, 4);
  EXPECT_FALSE(T_INFO_bFCIDNonZero(id)) << "zero";
  H_DATABASE_bUpdateEverythingU32(id, 3, P_HIGHEST, D_UNKNOWN, nullptr, 4);
  EXPECT_TRUE(T_INFO_bFCIDNonZero(id));
  DB_SUPPORT_vAdvance(10);
  EXPECT_FALSE(T_INFO_bFCIDNonZero(id)) << "timed out";
}

}  // namespace
