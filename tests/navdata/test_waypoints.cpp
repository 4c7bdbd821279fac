// The waypoint store: adds by partition with their names, dates and files,
// saves, deletions with the references they drop, the searches and
// queries, the hash table, and the default-name counter.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/u_crc16.h"
#include "graphics/u_wstring.h"
#include "manager/t_nav_group.h"
#include "nav/t_nav.h"
#include "navdata_fixture.h"
#include "support/nav_dateline.h"

namespace test_waypoints {

namespace {

constexpr U16 kNone = T_NAV_NO_ID;

WAYPOINT* slots() { return T_NAV_TWR_pWaypointArray(); }

WAYPOINT wpt(U8 u8Status, bool bNotShared, const char* zName = "", U32 u32Date = 5000) {
  WAYPOINT wp{};
  wp.u8Status = u8Status;
  wp.bWpNotShared = bNotShared ? TRUE : FALSE;
  wp.u32DateTime = u32Date;
  wp.pt = POINT{100, 200};
  // A name of 12 characters fills the field without a zero.
  std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
  return wp;
}

// Puts waypoints straight into slots [from, to], as a load would.
void fill(U32 u32From, U32 u32To, bool bNotShared) {
  for (U32 i = u32From; i <= u32To; ++i) {
    slots()[i] = wpt(T_NAV_SLOT_WAYPOINT, bNotShared, "F", 7000 + i);
    slots()[i].pt = POINT{static_cast<S32>(i), 0};
  }
}

void setLanguage(U32 u32Language) {
  H_DATABASE_bUpdateEverythingU32(DBID_SLNG, u32Language, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_WSTRING_vUpdateCurrentLanguage();
}

std::string wpFile(U32 u32Slot) { return std::string(T_NAV_NVRAM_WPTS_DIR) + "/" + std::to_string(u32Slot); }

U16 crcOf(const WAYPOINT& wp) {
  std::array<U8, T_NAV_WAYPOINT_BYTES> ab{};
  T_NAV_vEncodeWaypoint(&wp, ab);
  U16 u16 = 0;
  U_CRC16_vCrc16(&u16, ab.data(), static_cast<U16>(ab.size()), TRUE);
  return u16;
}

class Waypoints : public NavData {
 protected:
  void clearFiles() {
    for (const auto& [sName, ab] : folder(T_NAV_NVRAM_WPTS_DIR)) {
      std::remove(hostPath(std::string(T_NAV_NVRAM_WPTS_DIR) + "/" + sName).c_str());
    }
  }
  void SetUp() override {
    NavData::SetUp();
    T_NAV_vClearStoreCalls();
    T_NAV_GROUP_vClearNoteForTest();
  }
};

// Where an add lands, by partition, separator and margin.
TEST_F(Waypoints, AddChoosesTheSlotByPartition) {
  struct Case {
    const char* zWhat;
    U32 u32SharedTo;  // slots 0..this hold shared waypoints (none when 3000)
    U32 u32FirstShared;
    S32 nSeparator;  // -1: off
    U8 u8Status;
    bool bNotShared;
    U16 u16Expected;
  };
  const Case cases[] = {
      {"separator 100, shared 0-93 used: shared add refused", 93, 0, 100, T_NAV_SLOT_WAYPOINT, false, kNone},
      {"separator 100, shared 0-93 used: MOB takes 94", 93, 0, 100, T_NAV_SLOT_MOB, false, 94},
      {"separator 100: not shared from the top", 93, 0, 100, T_NAV_SLOT_WAYPOINT, true, 2998},
      {"separator off, slot 0 free: shared add refused", 40, 1, -1, T_NAV_SLOT_WAYPOINT, false, kNone},
      {"separator off, 0-40 used: next shared slot", 40, 0, -1, T_NAV_SLOT_WAYPOINT, false, 41},
      {"separator off: not shared from the top", 40, 0, -1, T_NAV_SLOT_TEMPORARY, true, 2998},
      {"a group status is no waypoint", 40, 0, -1, T_NAV_SLOT_GROUP_HEADER, false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_TWR_vResetForTest();
    clearFiles();
    fill(c.u32FirstShared, c.u32SharedTo, false);
    T_NAV_TWR_vSetWaypointBoundsForTest(static_cast<S32>(c.u32SharedTo), 2999, c.nSeparator);
    WAYPOINT wp = wpt(c.u8Status, c.bNotShared, "NEW");
    const U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
    EXPECT_EQ(u16Slot, c.u16Expected);
    if (u16Slot != kNone) {
      EXPECT_EQ(std::memcmp(slots()[u16Slot].sName, "NEW", 4), 0);
      EXPECT_EQ(T_NAV_TWR_s32MaxUsedWaypointIndex(), u16Slot + 1);
      // Temporary waypoints live in memory only.
      EXPECT_EQ(exists(wpFile(u16Slot)), c.u8Status != T_NAV_SLOT_TEMPORARY);
    }
  }
}

// Names an add gives, by language, ice mode and import.
TEST_F(Waypoints, AddNamesByLanguage) {
  struct Case {
    const char* zWhat;
    U32 u32Language;
    bool bIce;
    BOOLEAN bImport;
    std::vector<U8> abName;    // given (12 bytes at most)
    std::vector<U8> abStored;  // the first bytes stored, the rest zero
  };
  const std::vector<U8> empty;
  const Case cases[] = {
      {"unnamed", 0, false, FALSE, empty, {'W', 'P', '0', '0', '1'}},
      {"unnamed in ice mode", 0, true, FALSE, empty, {'I', 'C', '0', '0', '1'}},
      {"imported unnamed", 0, false, TRUE, empty, {}},
      {"named", 0, false, FALSE, {'D', 'O', 'C', 'K'}, {'D', 'O', 'C', 'K'}},
      {"unnamed, language 22", 22, false, FALSE, empty, {0, '0', 0, '0', 0, '1'}},
      {"named, language 22", 22, false, FALSE, {'A', 'B'}, {0, 'A', 0, 'B'}},
      {"unnamed, language 23", 23, false, FALSE, empty, {0xFD, 0xFF, 0, '0', 0, '0', 0, '1'}},
      {"full field, language 24",
       24,
       false,
       FALSE,
       {0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F'},
       {0xFD, 0xFF, 0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E'}},
      {"already marked, language 25", 25, false, FALSE, {0xFD, 0xE0, 0, 'A'}, {0xFD, 0xE0, 0, 'A'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_TWR_vResetForTest();
    H_DATABASE_vDeleteEntry(DBID_SWID);
    setLanguage(c.u32Language);
    H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, c.bIce ? TRUE : FALSE, P_NORMAL, D_UNKNOWN, nullptr,
                                        DB_NEVER_STALE);
    WAYPOINT wp = wpt(T_NAV_SLOT_WAYPOINT, false);
    std::copy(c.abName.begin(), c.abName.end(), wp.sName);
    T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
    slots()[0] = wpt(T_NAV_SLOT_GROUP_HEADER, false);  // the root's slot
    const U16 u16Slot = T_NAV_u16WaypointAdd(&wp, c.bImport, FALSE);
    ASSERT_EQ(u16Slot, 1);
    std::vector<U8> abExpected(12, 0);
    std::copy(c.abStored.begin(), c.abStored.end(), abExpected.begin());
    EXPECT_EQ(std::vector<U8>(slots()[1].sName, slots()[1].sName + 12), abExpected);
  }
  setLanguage(0);
}

// Unnamed adds count on; "SWID" keeps the last number given.
TEST_F(Waypoints, DefaultNamesCountOn) {
  T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
  slots()[0] = wpt(T_NAV_SLOT_GROUP_HEADER, false);
  for (const char* zExpected : {"WP001", "WP002"}) {
    WAYPOINT wp = wpt(T_NAV_SLOT_WAYPOINT, false);
    const U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
    ASSERT_NE(u16Slot, kNone);
    EXPECT_STREQ(slots()[u16Slot].sName, zExpected);
  }
  S32 s32Counter = 0;
  ASSERT_TRUE(H_DATABASE_bFetchS32(DBID_SWID, &s32Counter, nullptr, nullptr));
  EXPECT_EQ(s32Counter, 2);
}

// The counter reads the stored default names; numbers above 9999 and
// names it cannot read count as 1, other names not at all.
TEST_F(Waypoints, CounterReadsStoredNames) {
  struct Case {
    const char* zName;
    S32 s32Counter;
  };
  const Case cases[] = {{"WP041", 41}, {"IC007", 7}, {"WP10000", 1}, {"AB12", 1}, {"DOCK", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zName);
    T_NAV_TWR_vResetForTest();
    H_DATABASE_vDeleteEntry(DBID_SWID);
    slots()[3] = wpt(T_NAV_SLOT_WAYPOINT, false, c.zName);
    T_NAV_TWR_vHashWaypoints();
    EXPECT_EQ(T_NAV_s32GetMaxWayPointCounter(), c.s32Counter);
  }
}

// An undated add takes "IDTM", or the host clock while there is none (a
// dateless waypoint would be refused by groups and dropped by the clean-up).
TEST_F(Waypoints, UndatedAddIsStamped) {
  T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
  slots()[0] = wpt(T_NAV_SLOT_GROUP_HEADER, false);
  WAYPOINT wp = wpt(T_NAV_SLOT_WAYPOINT, false, "A", 0);
  const U32 u32Before = static_cast<U32>(std::time(nullptr));
  U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
  ASSERT_NE(u16Slot, kNone);
  EXPECT_GE(slots()[u16Slot].u32DateTime, u32Before);
  EXPECT_LE(slots()[u16Slot].u32DateTime, static_cast<U32>(std::time(nullptr)));

  H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1773303300, P_NORMAL, D_UNKNOWN, nullptr, 4);
  u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
  ASSERT_NE(u16Slot, kNone);
  EXPECT_EQ(slots()[u16Slot].u32DateTime, 1773303300u);
}

// Deleting drops what the navigation task holds of the slot.
TEST_F(Waypoints, DeleteDropsReferences) {
  struct Case {
    const char* zWhat;
    FOURCHARID id;
    U32 T_NAV_STORE_CALLS::*pCount;
  };
  const Case cases[] = {
      {"go-to target ends navigation", DBID_ITWP, &T_NAV_STORE_CALLS::u32RemoveTarget},
      {"grid waypoint removes the grid", DBID_IGWP, &T_NAV_STORE_CALLS::u32RemoveGrid},
      {"waypoint under the cursor is let go", DBID_ICWP, &T_NAV_STORE_CALLS::u32CursorWaypoint},
      {"last created waypoint loses its menu", DBID_CLWC, &T_NAV_STORE_CALLS::u32LastWaypointMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_TWR_vResetForTest();
    T_NAV_vClearStoreCalls();
    for (FOURCHARID id : {DBID_ITWP, DBID_IGWP, DBID_ICWP, DBID_CLWC}) {
      H_DATABASE_bUpdateValueU32(id, id == c.id ? 7 : 9, P_NORMAL);
    }
    fill(7, 9, false);
    T_NAV_TWR_vHashWaypoints();
    T_NAV_NVRAM_vSaveWaypoint(&slots()[7], 7, FALSE);
    EXPECT_TRUE(T_NAV_bDeleteWaypoint(7, FALSE));
    EXPECT_EQ(slots()[7].u8Status, T_NAV_SLOT_FREE);
    EXPECT_FALSE(exists(wpFile(7)));
    EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[7], 0);
    const T_NAV_STORE_CALLS calls = T_NAV_sGetStoreCalls();
    EXPECT_EQ(calls.*c.pCount, 1u);
    EXPECT_EQ(
        calls.u32RemoveTarget + calls.u32RemoveGrid + calls.u32CursorWaypoint + calls.u32LastWaypointMenu,
        1u);
    EXPECT_EQ(calls.u32CursorMenu, 1u);
    U32 u32Cursor = 0;
    ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_ICWP, &u32Cursor, nullptr, nullptr));
    EXPECT_EQ(u32Cursor, c.id == DBID_ICWP ? 0xFFFFu : 9u);
  }
}

// Deleting a target that is also the grid's waypoint only ends the go-to.
TEST_F(Waypoints, DeletingTargetAndGridWaypointEndsOnlyTheGoTo) {
  H_DATABASE_bUpdateValueU32(DBID_ITWP, 4, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_IGWP, 4, P_NORMAL);
  fill(4, 4, false);
  EXPECT_TRUE(T_NAV_bDeleteWaypoint(4, FALSE));
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32RemoveTarget, 1u);
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32RemoveGrid, 0u);
}

TEST_F(Waypoints, DeleteRefusals) {
  fill(5, 5, false);
  slots()[6] = wpt(T_NAV_SLOT_TEMPORARY, false, "T");
  EXPECT_FALSE(T_NAV_bDeleteWaypoint(0xFFFF, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteWaypoint(3, FALSE));  // free
  // A temporary waypoint is cleared but the call says no waypoint went.
  EXPECT_FALSE(T_NAV_bDeleteWaypoint(6, FALSE));
  EXPECT_EQ(slots()[6].u8Status, T_NAV_SLOT_FREE);
}

// A save far past the array changes nothing (it used to write beyond it).
TEST_F(Waypoints, SaveOutsideTheArrayDoesNothing) {
  WAYPOINT wp = wpt(T_NAV_SLOT_TEMPORARY, false, "S");
  for (U32 u32Slot : {3000u, 0xFFFFu, 100000u}) {
    T_NAV_vSaveWaypoint(u32Slot, &wp, TRUE, FALSE);
  }
  EXPECT_EQ(T_NAV_TWR_s32MaxUsedWaypointIndex(), 0);
  EXPECT_TRUE(folder(T_NAV_NVRAM_WPTS_DIR).empty());
  // In range a temporary waypoint saved becomes permanent, with its file
  // and hash.
  T_NAV_vSaveWaypoint(12, &wp, FALSE, FALSE);
  EXPECT_EQ(slots()[12].u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_TRUE(exists(wpFile(12)));
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[12], crcOf(slots()[12]));
}

// The hash table holds the CRC of each waypoint slot's 28 bytes, 0 for
// free and group slots.
TEST_F(Waypoints, HashTableFollowsTheSlots) {
  fill(1, 3, false);
  slots()[4] = wpt(T_NAV_SLOT_GROUP_BODY, false);
  slots()[6] = wpt(T_NAV_SLOT_MOB, false, "M");
  T_NAV_TWR_vHashWaypoints();
  const U16* pHash = T_NAV_TWR_pu16GetWaypointsHash();
  EXPECT_EQ(pHash[0], 0);
  EXPECT_EQ(pHash[2], crcOf(slots()[2]));
  EXPECT_NE(pHash[2], pHash[3]);
  EXPECT_EQ(pHash[4], 0);
  EXPECT_EQ(pHash[6], crcOf(slots()[6]));
  EXPECT_EQ(T_NAV_TWR_s32MaxUsedWaypointIndex(), 7);
  EXPECT_EQ(T_NAV_TWR_u16HashWaypoint(&slots()[2]), pHash[2]);
}

// A name is handed out in the form of the language in use: one written
// while a wide language was current reads as 8-bit text again once an
// 8-bit language is chosen, where that loses nothing.
TEST_F(Waypoints, NamesAreHandedOutInTheCurrentForm) {
  struct Case {
    const char* zWhat;
    U32 u32Language;
    std::vector<U8> abStored;  // the field's first bytes, the rest zero
    std::vector<U8> abShown;   // what the store hands out
  };
  const Case cases[] = {
      {"wide digits in English", 0, {0, '0', 0, '0', 0, '1'}, {'0', '0', '1'}},
      {"a full wide field in German",
       1,
       {0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 0xE9},
       {'A', 'B', 'C', 'D', 'E', 0xE9}},
      {"a wide ideograph kept", 0, {0, 'A', 0x4E, 0x00}, {0, 'A', 0x4E, 0x00}},
      {"a typed wide name kept", 0, {0xFD, 0xE0, 0, 'A'}, {0xFD, 0xE0, 0, 'A'}},
      {"8-bit in English", 0, {'D', 'O', 'C', 'K'}, {'D', 'O', 'C', 'K'}},
      {"empty in English", 0, {}, {}},
      {"8-bit in English Unicode", 26, {'0', '0', '1'}, {0, '0', 0, '0', 0, '1'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    setLanguage(c.u32Language);
    slots()[8] = wpt(T_NAV_SLOT_WAYPOINT, false);
    std::copy(c.abStored.begin(), c.abStored.end(), slots()[8].sName);
    std::vector<U8> abExpected(12, 0);
    std::copy(c.abShown.begin(), c.abShown.end(), abExpected.begin());
    const WAYPOINT* pWp = T_NAV_pGetWaypoint(8);
    EXPECT_EQ(std::vector<U8>(pWp->sName, pWp->sName + 12), abExpected);

    ROUTE* pRoute = T_NAV_pGetRoute(3);
    std::memset(pRoute->sName, 0, sizeof pRoute->sName);
    std::copy(c.abStored.begin(), c.abStored.end(), pRoute->sName);
    pRoute = T_NAV_pGetRoute(3);
    EXPECT_EQ(std::vector<U8>(pRoute->sName, pRoute->sName + 12), abExpected) << "a route's name";
  }
  // Back in the wide language the narrowed name is the one written there.
  const std::vector<U8> abWide{0, '0', 0, '0', 0, '1', 0, 0, 0, 0, 0, 0};
  std::copy(abWide.begin(), abWide.end(), slots()[8].sName);
  setLanguage(0);
  EXPECT_EQ(std::string(T_NAV_pGetWaypoint(8)->sName), "001");
  setLanguage(26);
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(8);
  EXPECT_EQ(std::vector<U8>(pWp->sName, pWp->sName + 12), abWide);
  setLanguage(0);
}

TEST_F(Waypoints, CopiesAreBoundedAndRewritten) {
  slots()[8] = wpt(T_NAV_SLOT_WAYPOINT, false, "ABCDEFGHIJKL");  // a full field: no zero
  slots()[8].u8Icon = 5;
  char acName[8];
  std::memset(acName, 'x', sizeof acName);
  T_NAV_vCopyWaypointName(8, acName, 6);
  EXPECT_STREQ(acName, "ABCDE");
  EXPECT_EQ(acName[6], 'x');
  char acWhole[13];
  T_NAV_vCopyWaypointName(8, acWhole, 13);
  EXPECT_STREQ(acWhole, "ABCDEFGHIJKL");
  EXPECT_EQ(T_NAV_u8GetWaypointIcon(8), 5);
  EXPECT_EQ(T_NAV_u8GetWaypointIcon(0xFFFF), 0);
  POINT pt{-1, -1};
  T_NAV_vCopyWaypointPoint(0xFFFF, &pt);
  EXPECT_EQ(pt.x, -1);
  T_NAV_vCopyWaypointPoint(8, &pt);
  EXPECT_EQ(pt.x, 100);
  std::memset(acName, 'x', sizeof acName);
  T_NAV_vCopyWaypointName(0xFFFF, acName, 6);
  EXPECT_EQ(acName[0], 'x');
}

TEST_F(Waypoints, NearbySearchCrossesTheDateLine) {
  slots()[2] = wpt(T_NAV_SLOT_WAYPOINT, false);
  slots()[2].pt = POINT{20038300 - 10, 500};  // 10 m west of the meridian
  slots()[3] = wpt(T_NAV_SLOT_WAYPOINT, false);
  slots()[3].pt = POINT{-20038300 + 60, 500};
  T_NAV_TWR_vHashWaypoints();
  EXPECT_EQ(T_NAV_nFindNearbyWaypoint(POINT{-20038300 + 10, 500}, 30, 25, 0), 2);
  EXPECT_EQ(T_NAV_nFindNearbyWaypoint(POINT{-20038300 + 50, 500}, 30, 0, 0), 3);
  EXPECT_EQ(T_NAV_nFindNearbyWaypoint(POINT{0, 0}, 30, 30, 0), kNone);
  EXPECT_EQ(T_NAV_nFindWaypointAtPosition(POINT{-20038300 + 60, 500}, FALSE), 3);
  EXPECT_EQ(T_NAV_nFindWaypointAtPosition(POINT{-20038300 + 61, 500}, FALSE), kNone);
}

// A search across the 180-degree meridian sees the same distances as the
// same layout across the prime meridian: the waypoint `west` metres west of
// the meridian (or east, when bWaypointEast), the cursor `east` metres east
// of it (or west), `dy` metres apart north-south. The smallest box that
// holds the waypoint finds it; one metre less does not.
TEST_F(Waypoints, NearbySearchAcrossTheDateLineSeesTheSameDistancesAsElsewhere) {
  const SUPPORT_NAV_DATE_LINE line = SUPPORT_NAV_sDateLine();
  ASSERT_EQ(line.u32Result, NV_OK);
  const POINT ptEast180 = line.ptEast, ptWest180 = line.ptWest;
  struct Case {
    S32 west;  // metres west of the meridian
    S32 east;  // metres east of it
    S32 dy;
    bool bWaypointEast;
  } const cases[] = {
      {0, 0, 0, false},  // longitudes 180 and -180: one point
      {0, 25, 0, false}, {25, 0, 0, true}, {10, 12, 0, false}, {10, 12, 0, true},
      {3, 1, 5, false},  {1, 3, 5, true},  {0, 7, 2, true},    {400, 350, 100, false},
  };
  for (const Case& c : cases) {
    // The x of the west and the east point, across each meridian.
    const POINT aMeridians[2][2] = {
        {POINT{-c.west, 500}, POINT{c.east, 500 + c.dy}},
        {POINT{ptEast180.x - c.west, 500}, POINT{ptWest180.x + c.east, 500 + c.dy}},
    };
    const S32 r = std::max(c.west + c.east, c.dy);
    for (const auto& aPts : aMeridians) {
      SCOPED_TRACE(testing::Message()
                   << "west " << c.west << " east " << c.east << " dy " << c.dy
                   << (c.bWaypointEast ? " waypoint east" : " waypoint west") << " across x " << aPts[0].x);
      POINT ptWaypoint = c.bWaypointEast ? aPts[1] : aPts[0];
      POINT ptCursor = c.bWaypointEast ? aPts[0] : aPts[1];
      slots()[2] = wpt(T_NAV_SLOT_WAYPOINT, false);
      slots()[2].pt = ptWaypoint;
      T_NAV_TWR_vHashWaypoints();
      EXPECT_EQ(T_NAV_nFindNearbyWaypoint(ptCursor, r, 0, 0), 2);
      if (r > 0) {
        EXPECT_EQ(T_NAV_nFindNearbyWaypoint(ptCursor, r - 1, r - 1, 0), kNone);
      }
    }
  }
}

// Seven routes through a waypoint: five listed, the four newest first.
TEST_F(Waypoints, RoutesUsingAWaypoint) {
  const U32 au32Dates[7] = {300, 700, 100, 500, 600, 200, 400};
  for (U32 r = 0; r < 7; ++r) {
    ROUTE& route = T_NAV_TWR_pRouteArray()[r];
    route.nCount = 2;
    route.u32DateTime = au32Dates[r];
    route.anWaypoint[0] = 9;
    route.anWaypoint[1] = 11;
  }
  S32 aList[5];
  EXPECT_EQ(T_NAV_vGetRoutesUsingWaypoint(11, aList), 5u);
  EXPECT_EQ(std::vector<S32>(aList, aList + 4), (std::vector<S32>{1, 4, 3, 6}));
  EXPECT_EQ(T_NAV_vGetRoutesUsingWaypoint(10, aList), 0u);
  EXPECT_EQ(aList[0], -1);
  EXPECT_TRUE(T_NAV_bWaypointUsedInSavedRoute(9));
  EXPECT_FALSE(T_NAV_bWaypointUsedInSavedRoute(12));
}

TEST_F(Waypoints, TemporaryWaypoints) {
  slots()[5] = wpt(T_NAV_SLOT_TEMPORARY, false, "T");
  T_NAV_vMakeWaypointPermanent(5);
  EXPECT_EQ(slots()[5].u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_TRUE(exists(wpFile(5)));
  EXPECT_FALSE(T_NAV_bDeleteTemporaryWaypoint(5));
  slots()[6] = wpt(T_NAV_SLOT_TEMPORARY, false, "T");
  EXPECT_TRUE(T_NAV_bDeleteTemporaryWaypoint(6));
  EXPECT_EQ(slots()[6].sName[0], 0);
}

TEST_F(Waypoints, Counts) {
  fill(0, 2, false);
  slots()[3] = wpt(T_NAV_SLOT_MOB, false);
  slots()[4] = wpt(T_NAV_SLOT_TEMPORARY, false);
  slots()[5] = wpt(T_NAV_SLOT_GROUP_HEADER, false);
  slots()[6] = wpt(T_NAV_SLOT_GROUP_BODY, false);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointCount(), 4);
  EXPECT_EQ(T_NAV_TWR_nGetGroupVisibleCount(), 1);
  EXPECT_EQ(T_NAV_TWR_nGetGroupTotalCount(), 2);
  EXPECT_TRUE(T_NAV_bWaypointsExist());
  T_NAV_TWR_vHashWaypoints();
  S32 nIndex = -1;
  WAYPOINT* pWp = nullptr;
  int nScanned = 0;
  while (T_NAV_bScanWaypoints(&nIndex, &pWp, FALSE)) ++nScanned;
  EXPECT_EQ(nScanned, 5);  // up to the highest waypoint slot
}

}  // namespace

}  // namespace test_waypoints
