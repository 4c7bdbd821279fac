// The collection from the root group, the set-up at start (a root found,
// data saved before groups converted) and the membership tests.
#include <algorithm>
#include <functional>

#include "core/h_database.h"
#include "groups_fixture.h"
#include "nav/u_nav.h"

namespace test_group_collection {

namespace {

// Test helpers that write group headers and bodies straight into slots, so a case can build links
// that the linking calls are not asked to make, and that read back slot status, files and routes
// by masked id.
class NavCollect : public NavGroups {
 protected:
  // A body written straight into a new slot, saved; its id.
  static U16 rawBody(bool bNotShared, std::vector<U16> aItems, U16 u16Next = 0xFFFF) {
    // The slot is taken from the shared or not-shared part, as the body's own bWpNotShared flag
    // will say, so the two always agree.
    const U16 id = T_NAV_nAllocGroupSlot(bNotShared ? TRUE : FALSE);
    GROUP_SLOT g{};
    g.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
    g.sBody.bWpNotShared = bNotShared ? TRUE : FALSE;
    g.sBody.u16NextIndex = u16Next;
    // Every item place is first set to 0xFFFF, which the scans in these tests skip as empty; the
    // copy then fills the first places in the given order, duplicates included.
    std::fill(std::begin(g.sBody.u16Item), std::end(g.sBody.u16Item), 0xFFFF);
    std::copy(aItems.begin(), aItems.end(), g.sBody.u16Item);
    // The body is saved as well as set, so a restart would load it; a failure here is recorded but
    // the id is still returned.
    EXPECT_TRUE(T_NAV_bSetGroupSlot(id, &g));
    return id;
  }
  // Points a saved header at a first body.
  static void setFirst(U16 u16Group, U16 u16Body) {
    // Read, change and write back, so the header's other fields stay as saved.
    GROUP_SLOT g = slot(u16Group);
    g.sHeader.u16FirstBodyIndex = u16Body;
    EXPECT_TRUE(T_NAV_bSetGroupSlot(u16Group, &g));
  }
  // The mask drops the tag bits of a group id: 0xC000 | 5 reads slot 5, so one helper serves
  // waypoint, header and body ids.
  static U8 status(U16 u16Slot) { return T_NAV_TWR_pWaypointArray()[u16Slot & 0xFFF].u8Status; }
  // Waypoint and group slots both keep their file under the slot number, so a group id must be
  // masked first, as the last case does with g & 0xFFF.
  bool fileOf(U16 u16Slot) const { return exists("/usr/varnoth/wpts/" + std::to_string(u16Slot)); }
  // Route ids carry tag bits too: 0x8800 | 49 masked with 0x7FF gives index 49.
  static const ROUTE& route(U16 u16Id) { return T_NAV_TWR_pRouteArray()[u16Id & 0x7FF]; }
  // Walks everything reachable from the root and releases what it does not reach.
  static void collect() { T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root()); }
};

}  // namespace

// Each case starts from an empty store and a fresh set-up, builds its state, runs one or two
// collections and returns whether the result matches.
TEST_F(NavCollect, RemovesAndMerges) {
  struct Case {
    const char* zWhat;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"an unreached waypoint and its file",
       [&] {
         const U16 kept = addWaypoint(100);
         const U16 gone = addWaypoint(101);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), kept));
         collect();
         // Only the unreached waypoint loses both its slot and its file; the linked one keeps
         // both.
         return status(gone) == T_NAV_SLOT_FREE && !fileOf(gone) && status(kept) == T_NAV_SLOT_WAYPOINT &&
                fileOf(kept);
       }},
      {"a route's point keeps its waypoint",
       [&] {
         const U16 w = addWaypoint(100);
         const U16 r = addRoute(50, {w});
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
         collect();
         // The waypoint is linked by no group, only named by a reached route, and that is enough
         // to keep it.
         return status(w) == T_NAV_SLOT_WAYPOINT && route(r).nCount == 1;
       }},
      {"an unreached route",
       [&] {
         const U16 w = addWaypoint(100);
         const U16 r = addRoute(50, {w});
         collect();
         // With the route unreached, both the route (date 0, file gone) and the waypoint only it
         // named are freed.
         return route(r).u32DateTime == 0 && status(w) == T_NAV_SLOT_FREE &&
                !exists("/usr/varnoth/routes/" + std::to_string(r & 0x7FF));
       }},
      {"a temporary waypoint stays",
       [&] {
         WAYPOINT wp = waypoint(100, false, "T");
         wp.u8Status = T_NAV_SLOT_TEMPORARY;
         const U16 t = T_NAV_nAddWaypoint(&wp, TRUE);
         collect();
         // The temporary waypoint is linked by nothing and still survives.
         return status(t) == T_NAV_SLOT_TEMPORARY;
       }},
      {"a group linked twice keeps the first link met",
       [&] {
         const U16 a = newGroup(7, false, "A");
         const U16 b = newGroup(8, false, "B");
         const U16 sub = newGroup(9, false, "S");
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), a));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), b));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(a, sub));
         // The raw body makes "S" a child of both A and B; A was linked to the root first, so its
         // link is met first and B loses its own.
         setFirst(b, rawBody(false, {sub}));
         collect();
         return links(a) == std::vector<U16>{sub} && links(b).empty() &&
                status(sub) == T_NAV_SLOT_GROUP_HEADER;
       }},
      {"a route naming a free slot is unlinked",
       [&] {
         const U16 w = addWaypoint(100);
         // Slot 1500 holds no waypoint; the first collection drops the route's link but leaves its
         // two entries, and only a second pass frees it.
         const U16 r = addRoute(50, {w, 1500});
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
         collect();
         const bool bUnlinked = links(root()).empty() && route(r).nCount == 2;
         collect();  // the next collection finds it unreached
         return bUnlinked && route(r).u32DateTime == 0 && status(w) == T_NAV_SLOT_FREE;
       }},
      {"equal shared waypoints merge into the lower",
       [&] {
         const U16 w1 = addWaypoint(100);
         const U16 w2 = addWaypoint(100);
         const U16 g = newGroup(7);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w1));
         // The group's raw body holds w2, w1, w2; after the merge it holds w1 once.
         setFirst(g, rawBody(false, {w2, w1, w2}));
         const U16 r = addRoute(50, {w2, w1, w2});
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
         collect();
         // The check w1 < w2 makes sure that "lower" means the slot that survived.
         return w1 < w2 && status(w2) == T_NAV_SLOT_FREE && !fileOf(w2) && links(g) == std::vector<U16>{w1} &&
                std::vector<U16>(route(r).anWaypoint, route(r).anWaypoint + 3) ==
                    std::vector<U16>{w1, w1, w1};
       }},
      {"equal not-shared waypoints merge into the higher",
       [&] {
         const U16 w1 = addWaypoint(100, true);
         const U16 w2 = addWaypoint(100, true);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w1));
         const U16 g = newGroup(7, true);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
         setFirst(g, rawBody(true, {w2}));
         collect();
         // In this case the later waypoint lies below the first, w1 > w2, and the merge keeps the
         // higher slot, the reverse of the shared rule.
         return w1 > w2 && status(w2) == T_NAV_SLOT_FREE && links(g) == std::vector<U16>{w1} &&
                status(w1) == T_NAV_SLOT_WAYPOINT;
       }},
      {"equal routes merge",
       [&] {
         const U16 w = addWaypoint(100);
         const U16 r1 = addRoute(50, {w});
         const U16 r2 = addRoute(50, {w});
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r1));
         const U16 g = newGroup(7);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
         setFirst(g, rawBody(false, {r2}));
         collect();
         // The duplicate route is freed and the group's link is redirected to r1.
         return route(r2).u32DateTime == 0 && links(g) == std::vector<U16>{r1};
       }},
      {"a waypoint dated 0 is unlinked and deleted",
       [&] {
         const U16 w = addWaypoint(100);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w));
         // The date is cleared in memory only; the collection takes a dated-0 slot for empty, so
         // it removes the link and deletes the slot and its file.
         T_NAV_TWR_pWaypointArray()[w].u32DateTime = 0;
         collect();
         return links(root()).empty() && status(w) == T_NAV_SLOT_FREE && !fileOf(w);
       }},
      {"a track reached through another unit's id",
       [&] {
         auto pTrack = NAV_pNewTrack();
         U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
         const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
         const U16 u16Own = T_NAV_GROUP_DATA_u16Getu7UnitID();
         // Bit 0x8000 tags a track; adding 0x40 to the unit bits under mask 0x7C0 gives another
         // unit, so this link names index t of a foreign unit.
         const U16 foreign = static_cast<U16>(0x8000 | ((u16Own + 0x40) & 0x7C0) | t);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), foreign));
         const U16 t2 = T_NAV_nAddTrack(pTrack.get(), 78, "U", FALSE);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), static_cast<U16>(0x8000 | u16Own | t2)));
         collect();
         // The foreign link stays in the root, but the local track t is reached by nothing of its
         // own and is emptied, while t2, linked with the own unit id, keeps its points.
         return T_NAV_pGetTrackHeader(t)->u16Count == 0 && T_NAV_pGetTrackHeader(t2)->u16Count != 0 &&
                links(root()).front() == foreign;
       }},
      {"an unreached group slot is released, its file kept",
       [&] {
         const U16 g = newGroup(7);
         const U16 w = addWaypoint(100);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, w));
         // The first body's id is read before the collection releases the header that holds it.
         const U16 b = header(g).u16FirstBodyIndex;
         collect();
         return status(g) == T_NAV_SLOT_FREE && status(b) == T_NAV_SLOT_FREE &&
                status(w) == T_NAV_SLOT_FREE && fileOf(g & 0xFFF) && !fileOf(w);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Each case removes every host file of the store before resetting memory, so nothing from an
    // earlier case is loaded by start.
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    EXPECT_TRUE(c.run());
  }
}

// A chain that loops, or names a slot that holds no body, is cut behind its
// last good body and the cut saved: one more run, and every item the chain
// reached before the fault stays.
TEST_F(NavCollect, BrokenChainsAreCutOnce) {
  struct Case {
    const char* zWhat;
    bool bRootChain;
    bool bLoop;  // else a next naming a free slot
  };
  const Case cases[] = {
      {"a loop in a group", false, true},
      {"a loop in the root's chain", true, true},
      {"a free slot in a group's chain", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    // The root's chain is tested in place; an ordinary group is linked to the root first so the
    // collection reaches it.
    const U16 g = c.bRootChain ? root() : newGroup(7);
    if (!c.bRootChain) {
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    }
    std::vector<U16> v;
    // Thirty links spread over at least three bodies, which the assertion below requires.
    for (U32 i = 0; i < 30; ++i) {
      v.push_back(addWaypoint(100 + i));
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, v.back()));
    }
    const std::vector<U16> b = bodies(g);
    ASSERT_GE(b.size(), 3u);
    GROUP_SLOT last = slot(b[2]);
    // The third body's next either points back at the first body or names group slot 1700, which
    // holds no body.
    last.sBody.u16NextIndex = c.bLoop ? b[0] : static_cast<U16>(0xC000 | 1700);
    // Written straight into the array and saved to its file, so the broken chain is also what the
    // next start loads.
    std::memcpy(&T_NAV_TWR_pWaypointArray()[b[2] & 0xFFF], &last, sizeof last);
    T_NAV_NVRAM_vSaveWaypoint(&T_NAV_TWR_pWaypointArray()[b[2] & 0xFFF], b[2] & 0xFFF, FALSE);

    collect();
    // A cut sets off at most one more run of the collection.
    EXPECT_LE(T_NAV_GROUP_DATA_u32RunsForTest(), 2u);
    for (U16 w : v) EXPECT_EQ(status(w), T_NAV_SLOT_WAYPOINT) << w;
    if (!c.bRootChain) {
      EXPECT_EQ(links(g), v);
    }
    // The cut was saved: the next start's collection runs once.
    restart();
    // A single run on restart shows that the cut chain was saved, not only repaired in memory.
    EXPECT_EQ(T_NAV_GROUP_DATA_u32RunsForTest(), 1u);
    for (U16 w : v) EXPECT_EQ(status(w), T_NAV_SLOT_WAYPOINT) << w;
  }
}

TEST_F(NavCollect, SetUpFindsOrBuildsTheRoot) {
  // A root above waypoint slots is found and its tree kept.
  WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  for (U32 i = 0; i < 5; ++i) {
    pSlots[i] = waypoint(100 + i, false, "W");
    T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
  }
  start();
  // The set-up placed the root's header on slot 5, the first slot after the five saved waypoints,
  // and the restart below must find it there.
  EXPECT_EQ(root(), 0xC000 | 5);
  EXPECT_EQ(links(root()), (std::vector<U16>{0, 1, 2, 3, 4}));
  const U16 g = newGroup(7);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, 3));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(g));
  // A group made and not yet linked, below the root, is not taken for it.
  ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root(), 0));
  // Freeing slot 0 lets the next group take it, so the unlinked group lies below the real root.
  ASSERT_TRUE(T_NAV_bDeleteWaypoint(0, FALSE));
  const U16 loose = newGroup(8);
  EXPECT_EQ(loose, 0xC000);
  restart();
  EXPECT_EQ(root(), 0xC000 | 5);
  // The removed waypoint 0 is gone and g, linked last, sits at the end.
  EXPECT_EQ(links(root()), (std::vector<U16>{1, 2, 3, 4, g}));
  EXPECT_EQ(links(g), std::vector<U16>{3});
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), g);
  EXPECT_EQ(status(0), T_NAV_SLOT_FREE) << "the loose group is collected";

  // A default group whose slot was released falls back to the root.
  ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root(), g));
  collect();
  // Once g's slot is released the saved default names nothing, so the restart falls back to the
  // root and writes it to DBID_SNDG.
  restart();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root());
  U32 u32 = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_SNDG, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, root());
}

TEST_F(NavCollect, FlatDataConverts) {
  WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  const U32 aShared[] = {0, 1, 2};
  const U32 aLocal[] = {2998, 2999};  // 2999 must make room for the root's body
  for (U32 i : aShared) pSlots[i] = waypoint(100 + i, false, "S");
  pSlots[1].u8Status = T_NAV_SLOT_MOB;
  pSlots[2].u8Status = T_NAV_SLOT_TEMPORARY;
  for (U32 i : aLocal) pSlots[i] = waypoint(100 + i, true, "L");
  for (U32 i = 0; i < 3000; ++i) {
    // Temporary and empty slots are left unsaved, so the temporary waypoint exists in memory only.
    if (pSlots[i].u8Status != 0 && pSlots[i].u8Status != T_NAV_SLOT_TEMPORARY) {
      T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
    }
  }
  // A stale group slot from earlier data goes.
  GROUP_SLOT stale{};
  stale.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
  stale.sBody.u16NextIndex = 0xFFFF;
  // A group body left over from older data; the conversion must remove its file.
  std::memcpy(&pSlots[1400], &stale, sizeof stale);
  T_NAV_NVRAM_vSaveWaypoint(&pSlots[1400], 1400, FALSE);
  ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
  pRoutes[0] = ROUTE{1, FALSE, FALSE, 10, "A", {0}};
  // Route 49 is not-shared and names the not-shared waypoint 2998.
  pRoutes[49] = ROUTE{1, FALSE, TRUE, 11, "B", {2998}};
  pRoutes[5] = ROUTE{};  // free
  for (U16 r : {U16{0}, U16{49}}) T_NAV_NVRAM_vSaveRoute(&pRoutes[r], r, FALSE);
  auto pTrack = NAV_pNewTrack();
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
  const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);

  start();
  ASSERT_NE(root(), 0xFFFF);
  EXPECT_FALSE(exists("/usr/varnoth/wpts/1400"));
  // The waypoint pushed out of slot 2999 is found again by its date, 100 + 2999.
  const U16 moved = static_cast<U16>(
      std::find_if(pSlots, pSlots + 2999, [](const WAYPOINT& wp) { return wp.u32DateTime == 100 + 2999; }) -
      pSlots);
  ASSERT_LT(moved, 2999);
  // 2999 | 0xC000 is 0xCFFF, the id where the root's not-shared part begins.
  EXPECT_EQ(status(2999 | 0xC000), T_NAV_SLOT_GROUP_BODY);
  const U16 own = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t);
  // Shared items in the shared part, not-shared ones behind 0xCFFF.
  std::vector<U16> shared;
  // The root's chain up to 0xCFFF is its shared part.
  for (U16 b : bodies(root())) {
    if (b == 0xCFFF) break;
    for (U16 u : body(b).u16Item)
      if (u != 0xFFFF) shared.push_back(u);
  }
  std::vector<U16> local;
  for (U16 b = 0xCFFF; b != 0xFFFF; b = body(b).u16NextIndex) {
    for (U16 u : body(b).u16Item)
      if (u != 0xFFFF) local.push_back(u);
  }
  // Sorted, since the order within the not-shared part is not fixed.
  std::sort(local.begin(), local.end());
  // MOB and temporary waypoints count as shared; route 0 appears as 0x8800 and the track by its
  // own-unit id.
  EXPECT_EQ(shared, (std::vector<U16>{0, 1, 2, 0x8800, own}));
  EXPECT_EQ(local, (std::vector<U16>{moved, 2998, 0x8800 | 49}));

  // The next start finds that root and keeps everything but the temporary
  // waypoint (it has no file).
  restart();
  EXPECT_EQ(status(0), T_NAV_SLOT_WAYPOINT);
  EXPECT_EQ(status(1), T_NAV_SLOT_MOB);
  EXPECT_EQ(status(moved), T_NAV_SLOT_WAYPOINT);
  // Route 49 still names its moved-around waypoint as one point.
  EXPECT_EQ(pRoutes[49].nCount, 1u);
  EXPECT_NE(T_NAV_pGetTrackHeader(t)->u16Count, 0);
}

// Not-shared waypoints at the bottom of the array with nothing shared (as
// a received set can leave them): the set-up moves them up to make room for
// the root's shared slots, builds the root and links them into its
// not-shared part.
TEST_F(NavCollect, SetUpBuildsTheRootBesideLowNotSharedWaypoints) {
  // Single not-shared waypoints at slot 1 and slot 0, nine filling slots 0 to 8, and two at slots
  // 2 and 5.
  const std::vector<std::vector<U32>> cases = {{1}, {0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {2, 5}};
  for (const std::vector<U32>& aLocal : cases) {
    SCOPED_TRACE(testing::Message() << aLocal.size() << " from slot " << aLocal[0]);
    // An empty store and folders, no default group named.
    T_NAV_NVRAM_vErase();
    T_NAV_NVRAM_vInit();
    T_NAV_TWR_vResetForTest();
    // With no default group stored, the set-up must name the root itself.
    H_DATABASE_vDeleteEntry(DBID_SNDG);
    WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    for (U32 i : aLocal) {
      pSlots[i] = waypoint(100 + i, true, "L");
      T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
    }
    restart();
    if (root() == 0xFFFF) {
      // A missing root ends only this case, so the others still run.
      ADD_FAILURE() << "no root group";
      continue;
    }
    EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root());
    EXPECT_EQ(status(2999 | 0xC000), T_NAV_SLOT_GROUP_BODY);
    // Every waypoint kept once, not shared, behind 0xCFFF.
    std::vector<U32> local;
    for (U16 b = 0xCFFF; b != 0xFFFF; b = body(b).u16NextIndex) {
      for (U16 u : body(b).u16Item) {
        if (u == 0xFFFF) continue;
        ASSERT_LT(u, 3000);
        EXPECT_TRUE(pSlots[u].bWpNotShared);
        // Each waypoint was dated 100 plus its first slot, so subtracting 100 gives back where it
        // started even after a move.
        local.push_back(pSlots[u].u32DateTime - 100);
      }
    }
    std::sort(local.begin(), local.end());
    // Every first slot appears exactly once: nothing lost, nothing linked twice.
    EXPECT_EQ(local, aLocal);
    for (U16 b : bodies(root())) {
      if (b == 0xCFFF) break;
      // The shared part of the root holds no items.
      EXPECT_EQ(std::count_if(std::begin(body(b).u16Item), std::end(body(b).u16Item),
                              [](U16 u) { return u != 0xFFFF; }),
                0);
    }
    // A shared group and waypoint find room, and the next start keeps the
    // tree.
    const U16 g = newGroup(7);
    ASSERT_NE(g, 0xFFFF);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    const U16 w = addWaypoint(50);
    ASSERT_NE(w, 0xFFFF);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, w));
    const U16 u16Root = root();
    restart();
    EXPECT_EQ(root(), u16Root);
    EXPECT_EQ(links(g), std::vector<U16>{w});
  }
}

TEST_F(NavCollect, Membership) {
  // Set in memory only, so until the set-up links it no group reaches it.
  T_NAV_TWR_pWaypointArray()[5] = waypoint(90, false, "F");
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyGroup(5)) << "before the set-up";
  start();
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(5)) << "linked into the new root";
  const U16 w = addWaypoint(100);
  const U16 inRoute = addWaypoint(101);
  const U16 r = addRoute(50, {inRoute});
  const U16 hidden = newGroup(7);
  const U16 shown = newGroup(8);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), hidden));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), shown));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(hidden, r));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(hidden, w));
  GROUP_HEADER h = header(hidden);
  h.bHide = TRUE;
  ASSERT_TRUE(T_NAV_GROUP_DATA_bModifyGroup(hidden, &h));
  const U16 loose = addWaypoint(102);
  struct Case {
    U16 u16Id;
    bool bAny;
    bool bVisible;
  };
  // Items reached only through the hidden group are not visible; both groups are themselves linked
  // from the root, so both count as visible.
  const Case cases[] = {
      {w, true, false},      {inRoute, true, false}, {r, true, false},
      {loose, false, false}, {shown, true, true},    {hidden, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.u16Id);
    EXPECT_EQ(T_NAV_GROUP_DATA_bIsInAnyGroup(c.u16Id) != FALSE, c.bAny);
    EXPECT_EQ(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(c.u16Id) != FALSE, c.bVisible);
  }
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(shown, w));
  // One visible path is enough, even while the hidden group still links w.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(w)) << "a visible group reaches it too";

  // A group chain that loops: the search gives up.
  const std::vector<U16> b = bodies(shown);
  GROUP_SLOT loop = slot(b[0]);
  // The first body's next is made to name its own slot, a one-body loop, in memory only.
  loop.sBody.u16NextIndex = b[0] == 0xFFFF ? 0 : static_cast<U16>(0xC000 | (b[0] & 0xFFF));
  std::memcpy(&T_NAV_TWR_pWaypointArray()[b[0] & 0xFFF], &loop, sizeof loop);
  // The search gives up on the loop and reports no group, even for an item it would not have found
  // anyway.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyGroup(loose));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(loose));
}

}  // namespace test_group_collection
