// The waypoint partitions: the statistics pass and its compaction, moving
// one waypoint across with everything that names it, the room test and the
// group slots.
#include <cstring>

#include "manager/t_nav_group.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata_fixture.h"

namespace test_partitions {

namespace {

// Empty body entries, and the refused result of moves and allocations, are compared against this
// id.
constexpr U16 kNone = T_NAV_NO_ID;

WAYPOINT* slots() { return T_NAV_TWR_pWaypointArray(); }
ROUTE* routes() { return T_NAV_TWR_pRouteArray(); }

// Overwrites slots u32From to u32To inclusive with live waypoints dated 7000 plus the slot, so a
// moved record can be traced to its old slot by its date; bFiles also writes each one's file.
void fill(U32 u32From, U32 u32To, bool bNotShared, bool bFiles = false) {
  for (U32 i = u32From; i <= u32To; ++i) {
    WAYPOINT& wp = slots()[i];
    wp = WAYPOINT{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.bWpNotShared = bNotShared ? TRUE : FALSE;
    wp.u32DateTime = 7000 + i;
    wp.pt = POINT{static_cast<S32>(i), 3};
    std::snprintf(wp.sName, sizeof wp.sName, "W%u", static_cast<unsigned>(i));
    if (bFiles) T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(i), FALSE);
  }
}

std::string wpFile(U32 u32Slot) { return std::string(T_NAV_NVRAM_WPTS_DIR) + "/" + std::to_string(u32Slot); }
std::string rtFile(U32 u32Slot) {
  return std::string(T_NAV_NVRAM_ROUTES_DIR) + "/" + std::to_string(u32Slot);
}

// Every item entry starts as kNone and the given ids fill the front in order; the list must be no
// longer than u16Item.
GROUP_SLOT body(U16 u16Next, std::initializer_list<U16> items) {
  GROUP_SLOT g{};
  g.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
  g.sBody.u16NextIndex = u16Next;
  std::fill(std::begin(g.sBody.u16Item), std::end(g.sBody.u16Item), kNone);
  std::copy(items.begin(), items.end(), g.sBody.u16Item);
  return g;
}

class Partitions : public NavData {
 protected:
  // Clearing the store call counters and the last note keeps each test's count and note checks to
  // its own calls.
  void SetUp() override {
    NavData::SetUp();
    T_NAV_vClearStoreCalls();
    T_NAV_GROUP_vClearNoteForTest();
  }
  // The route as its file holds it.
  ROUTE routeFile(U32 u32Slot) const {
    const BYTES ab = readFile(rtFile(u32Slot));
    ROUTE r{};
    // A file of any other size leaves the zero record; decoding starts 8 bytes in, after the file
    // header.
    if (ab.size() == T_NAV_NVRAM_HEADER_BYTES + T_NAV_ROUTE_BYTES) {
      T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES>(ab.data() + 8, T_NAV_ROUTE_BYTES), &r);
    }
    return r;
  }
  WAYPOINT slotFile(U32 u32Slot) const {
    const BYTES ab = readFile(wpFile(u32Slot));
    WAYPOINT wp{};
    if (ab.size() == T_NAV_NVRAM_HEADER_BYTES + T_NAV_WAYPOINT_BYTES) {
      T_NAV_vDecodeWaypoint(std::span<const U8, T_NAV_WAYPOINT_BYTES>(ab.data() + 8, T_NAV_WAYPOINT_BYTES),
                            &wp);
    }
    return wp;
  }
};

// Shared 0-1490, not shared 1495-2000: the pass moves 1495, 1496, ... to
// 2998, 2997, ... until the gap is 10, and everything naming them follows.
TEST_F(Partitions, CompactionMovesNotSharedUpAndRelinks) {
  fill(0, 1490, false);
  fill(1495, 2000, true);
  // Only slots 1495 to 1500 get files: the five records that move and the first one that stays.
  for (U32 i = 1495; i <= 1500; ++i) T_NAV_NVRAM_vSaveWaypoint(&slots()[i], static_cast<U16>(i), FALSE);
  ROUTE route{};
  route.nCount = 3;
  route.bRtNotShared = TRUE;
  route.u32DateTime = 99;
  // The route names 1495 and 1497, which move, and 1600, which does not, so relinking must change
  // only the moved entries.
  route.anWaypoint[0] = 1495;
  route.anWaypoint[1] = 1600;
  route.anWaypoint[2] = 1497;
  ASSERT_TRUE(T_NAV_bSaveRoute(49, &route, FALSE));
  // The body naming 1496 and 1499 is copied raw over slot 2500 and marked not shared; the hash is
  // rebuilt afterwards so it covers every laid slot.
  const GROUP_SLOT g = body(kNone, {1496, 1499});
  slots()[2500] = WAYPOINT{};
  std::memcpy(&slots()[2500], &g, sizeof g);
  slots()[2500].bWpNotShared = TRUE;
  T_NAV_TWR_vHashWaypoints();

  // FALSE lets the pass compact as well as count; the next test passes TRUE and nothing moves.
  T_NAV_TWR_vStatisticWaypointStore(FALSE);

  // For k=0, 1495 goes to 2998; for k=4, 1499 goes to 2994. Each old slot is freed, its file
  // removed and its hash entry zeroed, and each new slot carries the old date, 7000 plus the old
  // slot.
  for (U32 k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const U32 u32Old = 1495 + k;
    const U32 u32New = 2998 - k;
    EXPECT_EQ(slots()[u32Old].u8Status, T_NAV_SLOT_FREE);
    EXPECT_EQ(slots()[u32New].u32DateTime, 7000 + u32Old);
    EXPECT_FALSE(exists(wpFile(u32Old)));
    EXPECT_EQ(slotFile(u32New).u32DateTime, 7000 + u32Old);
    EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[u32Old], 0);
    EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[u32New], T_NAV_TWR_u16HashWaypoint(&slots()[u32New]));
  }
  // With 1490 the highest shared slot and 1500 now the lowest not-shared one, the gap of 10 stops
  // the pass, so 2993 stays free.
  EXPECT_EQ(slots()[1500].u8Status, T_NAV_SLOT_WAYPOINT);  // the gap is 10 now
  EXPECT_EQ(slots()[2993].u8Status, T_NAV_SLOT_FREE);
  // 1495 and 1497 became 2998 and 2996 both in memory and in the route's file, while 1600 stays
  // put.
  EXPECT_EQ(std::vector<U16>(routes()[49].anWaypoint, routes()[49].anWaypoint + 3),
            (std::vector<U16>{2998, 1600, 2996}));
  const ROUTE onFile = routeFile(49);
  EXPECT_EQ(std::vector<U16>(onFile.anWaypoint, onFile.anWaypoint + 3), (std::vector<U16>{2998, 1600, 2996}));
  GROUP_SLOT linked{};
  std::memcpy(&linked, &slots()[2500], sizeof linked);
  // In the body, 1496 became 2997 and 1499 became 2994.
  EXPECT_EQ(linked.sBody.u16Item[0], 2997);
  EXPECT_EQ(linked.sBody.u16Item[1], 2994);
  EXPECT_EQ(slotFile(2500).u8Status, T_NAV_SLOT_GROUP_BODY);
  EXPECT_EQ(T_NAV_s16GetMaxShareWaypointIndex(), 1490);
  EXPECT_EQ(T_NAV_s16GetMinLockWaypointIndex(), 1500);
  EXPECT_EQ(T_NAV_TWR_s32SeperateWaypointIndex(), 1495);
}

TEST_F(Partitions, StatisticsOnlyNeverMoves) {
  fill(0, 1490, false);
  fill(1495, 2000, true);
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  EXPECT_EQ(slots()[1495].u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_EQ(slots()[2998].u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_s16GetMaxShareWaypointIndex(), 1490);
  EXPECT_EQ(T_NAV_s16GetMinLockWaypointIndex(), 1495);
  // With nothing moved, the separator is the integer midpoint of 1490 and 1495, which is 1492.
  EXPECT_EQ(T_NAV_TWR_s32SeperateWaypointIndex(), (1490 + 1495) / 2);
  // An empty array: no not-shared item puts the lower bound at 2999.
  T_NAV_TWR_vResetForTest();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  EXPECT_EQ(T_NAV_s16GetMinLockWaypointIndex(), 2999);
}

// Moving the go-to target drops the target; the old slot is free and its
// file gone.
TEST_F(Partitions, MoveDropsTheTarget) {
  fill(10, 12, false, true);
  // Making slot 12 the stored go-to target means the move must drop it, which is counted in
  // u32RemoveTarget.
  H_DATABASE_bUpdateValueU32(DBID_ITWP, 12, P_NORMAL);
  // The bounds are counted first; with slots 10 to 12 shared, the new slot is expected in 2 to 9.
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  const U16 u16New = T_NAV_u16MoveWaypoint(12);
  ASSERT_NE(u16New, kNone);
  EXPECT_LT(u16New, 10);
  EXPECT_GE(u16New, 2);
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32RemoveTarget, 1u);
  EXPECT_FALSE(exists(wpFile(12)));
  EXPECT_TRUE(exists(wpFile(u16New)));
  // An id past the table and a free slot are both refused with kNone.
  EXPECT_EQ(T_NAV_u16MoveWaypoint(0xFFFF), kNone);
  EXPECT_EQ(T_NAV_u16MoveWaypoint(500), kNone);  // free
}

TEST_F(Partitions, GroupSlotsWithTheSeparatorOff) {
  struct Case {
    const char* zWhat;
    bool bNotShared;
    bool bRootSlotUsed;  // slot 0 for shared, 2999 for not shared
    U16 u16Expected;
  };
  const Case cases[] = {
      {"shared, slot 0 free", false, false, kNone},
      {"shared, slot 0 used", false, true, 0xC001},
      {"not shared, slot 2999 free", true, false, kNone},
      {"not shared, slot 2999 used", true, true, 0xC000 | 2998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_TWR_vResetForTest();
    // These bounds switch the separator off. A shared allocation with slot 0 used gets the next
    // slot up (0xC001); a not-shared one with 2999 used gets the next slot down (2998). With the
    // root slot free, both are refused.
    T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
    if (c.bRootSlotUsed) slots()[c.bNotShared ? 2999 : 0].u8Status = T_NAV_SLOT_GROUP_HEADER;
    const U16 u16Id = T_NAV_nAllocGroupSlot(c.bNotShared ? TRUE : FALSE);
    EXPECT_EQ(u16Id, c.u16Expected);
    if (u16Id != kNone) {
      // The low 12 bits of a group id give back the slot index.
      EXPECT_EQ(slots()[u16Id & 0x0FFF].u8Status, T_NAV_SLOT_GROUP_ALLOCATED);
    }
  }
}

TEST_F(Partitions, SetGroupSlotRefusals) {
  struct Case {
    const char* zWhat;
    U16 u16Id;
    GROUP_SLOT content;
    const char* zNote;  // null: refused silently
  };
  GROUP_SLOT waypointContent{};
  waypointContent.sHeader.u8Status = T_NAV_SLOT_WAYPOINT;
  // Ids outside the group range or the array, and a body whose next link is its own id, are
  // refused with a note; content whose status is no group status is refused without one.
  const Case cases[] = {
      {"a waypoint id", 5, body(kNone, {1}), "Set Group Slot ERR: SLOT INDEX INVALID !!!"},
      {"beyond the array", 0xC000 | 3000, body(kNone, {1}), "Set Group Slot ERR: SLOT INDEX INVALID !!!"},
      {"a body linking its own slot", 0xC000 | 40, body(0xC000 | 40, {1}),
       "Set Group Slot ERR: SLOT LINK ITSELF !!!"},
      {"not group content", 0xC000 | 40, waypointContent, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_GROUP_vClearNoteForTest();
    EXPECT_FALSE(T_NAV_bSetGroupSlot(c.u16Id, &c.content));
    U32 u32Countdown = 0;
    const char* zNote = T_NAV_GROUP_pLastNote(&u32Countdown);
    if (c.zNote == nullptr) {
      EXPECT_EQ(zNote, nullptr);
    } else {
      ASSERT_NE(zNote, nullptr);
      EXPECT_STREQ(zNote, c.zNote);
      // Each note comes with a countdown of 2.
      EXPECT_EQ(u32Countdown, 2u);
    }
  }
  // No refused call may have written a waypoint file.
  EXPECT_TRUE(folder(T_NAV_NVRAM_WPTS_DIR).empty());
}

TEST_F(Partitions, GroupSlotLifecycle) {
  // The body links on to 0xC000|41 and holds waypoint 3 and the route link 0x8801.
  const GROUP_SLOT content = body(0xC000 | 41, {3, 0x8801});
  ASSERT_TRUE(T_NAV_bSetGroupSlot(0xC000 | 40, &content));
  EXPECT_EQ(slotFile(40).u8Status, T_NAV_SLOT_GROUP_BODY);
  // 0xCFFF names slot 2999, as the next line checks in memory.
  ASSERT_TRUE(T_NAV_bSetGroupSlot(0xCFFF, &content));  // the root's not-shared body
  EXPECT_EQ(slots()[2999].u8Status, T_NAV_SLOT_GROUP_BODY);
  T_NAV_vFreeGroupSlot(0xC000 | 40);
  EXPECT_EQ(slots()[40].u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(exists(wpFile(40)));
  // A waypoint is no group slot to free.
  fill(41, 41, false, true);
  // A group id over a waypoint slot frees nothing, but the bare-index delete below frees the slot,
  // removes its file and records it in u16LastRouteArraySlot.
  T_NAV_vFreeGroupSlot(0xC000 | 41);
  EXPECT_EQ(slots()[41].u8Status, T_NAV_SLOT_WAYPOINT);
  T_NAV_vDeleteGpWpSlot(41);
  EXPECT_EQ(slots()[41].u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(exists(wpFile(41)));
  EXPECT_EQ(T_NAV_sGetStoreCalls().u16LastRouteArraySlot, 41);
}

TEST_F(Partitions, RoomForAnotherItem) {
  fill(0, 93, false);
  // With slots 0 to 93 filled and these bounds, a shared waypoint finds no room but a not-shared
  // one does.
  T_NAV_TWR_vSetWaypointBoundsForTest(93, 2999, 100);
  EXPECT_FALSE(T_NAV_vRoomForWptOrGroup(FALSE));
  EXPECT_TRUE(T_NAV_vRoomForWptOrGroup(TRUE));
  EXPECT_TRUE(T_NAV_bThereIsMoreRoomForGroup(FALSE));  // no margin for a group
}

}  // namespace

}  // namespace test_partitions
