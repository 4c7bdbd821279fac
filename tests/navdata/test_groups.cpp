// Groups: the set-up of a fresh store, links and unlinks, the same-content
// checks and route appends.
#include <algorithm>
#include <functional>

#include "core/h_database.h"
#include "groups_fixture.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"

namespace test_groups {

namespace {

// Drops the first eight bytes of a stored file, so the checks compare only the slot record that
// follows them.
BYTES record(const BYTES& abFile) { return BYTES(abFile.begin() + 8, abFile.end()); }

// Builds an expected body record: the given leading bytes, then twelve item entries of 0xFFFF (24
// bytes of 0xFF), which is a body with no items. With a four-byte prefix the result is 28 bytes,
// the same length as the header record checked for file 0.
BYTES bodyBytes(const char* zFirst) {
  BYTES ab = NAV_hex(zFirst);
  for (int i = 0; i < 12; ++i) {
    ab.push_back(0xFF);
    ab.push_back(0xFF);
  }
  return ab;
}

}  // namespace

TEST_F(NavGroups, FreshStoreSetUp) {
  // Model and serial are stored before start so that the unit id is made from them; the expected
  // 0x500 below is the value this pair gives.
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SENU, 12345, P_NORMAL);
  start();
  // A fresh store gets its root group header at handle 0xC000, and the default group points at it.
  EXPECT_EQ(root(), 0xC000);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), 0xC000);
  EXPECT_EQ(record(readFile("/usr/varnoth/wpts/0")),
            NAV_hex("10 01 00 00 00 00 00 00 FF FF 00 00 01 C0 00 00 48 6F 6D 65 00 00 00 00 00 00 00 00"));
  // File 1 holds the root's first body and file 2999 holds a second one, both empty; they differ
  // only in their leading bytes.
  EXPECT_EQ(record(readFile("/usr/varnoth/wpts/1")), bodyBytes("11 00 FF CF"));
  const BYTES ab2999 = readFile("/usr/varnoth/wpts/2999");
  // Bytes 6 and 7 of file 2999 sit inside the eight bytes that record() drops, so they are checked
  // here on their own.
  EXPECT_EQ(BYTES(ab2999.begin() + 6, ab2999.begin() + 8), NAV_hex("B7 0B"));
  EXPECT_EQ(record(ab2999), bodyBytes("91 00 FF FF"));
  // Exactly the header and the two bodies are written; start creates nothing else.
  EXPECT_EQ(folder(T_NAV_NVRAM_WPTS_DIR).size(), 3u);
  U32 u32 = 0;
  // Start also writes its results into the database: the default group, a group count of 1 and the
  // unit id it made.
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_SNDG, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 0xC000u);
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_CGRP, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 1u);
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_SUID, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 0x500u);
  EXPECT_EQ(T_NAV_GROUP_DATA_u16Getu7UnitID(), 0x500);

  // The next start finds that root and keeps it.
  restart();
  // Restart must reuse the stored root rather than make a second one, so the file count stays at
  // three.
  EXPECT_EQ(root(), 0xC000);
  EXPECT_EQ(folder(T_NAV_NVRAM_WPTS_DIR).size(), 3u);
}

TEST_F(NavGroups, UnitIdStoredOrMadeFromModelAndSerial) {
  struct Case {
    bool bStored;
    U32 u32Stored;
    U32 u32Model;
    U32 u32Serial;
    U16 u16Expected;
  };
  // A stored id is kept only when it is a multiple of 0x40 between 0x040 and 0x7C0. Otherwise the
  // id is made again. With model 0, the cases show the rule (serial mod 31 + 1) << 6: serial 30
  // gives (30 + 1) << 6 = 0x7C0.
  const Case cases[] = {
      {true, 0x7C0, 592, 12345, 0x7C0},  // the highest kept
      {true, 0x7C1, 592, 12345, 0x500},  // above it: made again
      {true, 0x0C0, 1, 1, 0x0C0},        // kept
      {true, 0, 592, 12345, 0x500},      // no unit has id 0
      {true, 0x0C5, 592, 12345, 0x500},  // not a unit's bits
      {false, 0, 0, 0, 0x040},           // nothing stored: (0 mod 31 + 1) << 6
      {false, 0, 0, 30, 0x7C0},          // 30 mod 31 + 1 = 31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "stored 0x" << c.u32Stored << " model " << std::dec
                                    << c.u32Model << " serial " << c.u32Serial);
    // The entry is deleted first so that an id stored by an earlier case cannot be picked up as
    // this case's stored value.
    H_DATABASE_vDeleteEntry(DBID_SUID);
    if (c.bStored) H_DATABASE_bUpdateValueU32(DBID_SUID, c.u32Stored, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SMDL, c.u32Model, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SENU, c.u32Serial, P_NORMAL);
    // Resets the group module so that start works the unit id out again instead of keeping the
    // previous case's value.
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    EXPECT_EQ(T_NAV_GROUP_DATA_u16Getu7UnitID(), c.u16Expected);
    U32 u32 = 0;
    // Whichever way the id was reached, start writes it back to DBID_SUID.
    ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_SUID, &u32, nullptr, nullptr));
    EXPECT_EQ(u32, c.u16Expected);
  }
}

// Every link and unlink of one group or route, each on a fresh store: the
// answer, and the chain and files after it.
TEST_F(NavGroups, LinksAndUnlinks) {
  struct Case {
    const char* zWhat;
    std::function<bool()> run;  // the operation and its checks; FALSE when a check failed
  };
  // Snapshots the whole file store (path to bytes) before and after a refused operation, checks
  // that nothing was written, and passes on the operation's answer.
  auto unchanged = [this](const std::function<BOOLEAN()>& op) {
    const auto before = items();
    const BOOLEAN b = op();
    EXPECT_EQ(items(), before);
    return b;
  };
  const Case cases[] = {
      {"an item already linked",
       [&] {
         // Linking the same handle twice is refused by id.
         const U16 w = addWaypoint(100);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w));
         EXPECT_FALSE(unchanged([&] { return T_NAV_GROUP_DATA_bAddLink(root(), w); }));
         return links(root()) == std::vector<U16>{w};
       }},
      {"an item of equal content",
       [&] {
         // Two separate slots with equal content: the second is refused by content, not by handle.
         const U16 w1 = addWaypoint(100);
         const U16 w2 = addWaypoint(100);
         EXPECT_NE(w1, w2);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w1));
         EXPECT_FALSE(unchanged([&] { return T_NAV_GROUP_DATA_bAddLink(root(), w2); }));
         return links(root()) == std::vector<U16>{w1};
       }},
      {"the root group",
       [&] {
         // The root may never become a child of another group.
         const U16 g = newGroup(7);
         return !unchanged([&] { return T_NAV_GROUP_DATA_bAddLink(g, root()); });
       }},
      {"an item not in use",
       [&] {
         // Slot 40 has never been filled, and 0x8805 names nothing that was added; both are
         // refused without a write.
         const U16 g = newGroup(7);
         return !unchanged([&] { return T_NAV_GROUP_DATA_bAddLink(g, 40); }) &&
                !unchanged([&] { return T_NAV_GROUP_DATA_bAddLink(g, 0x8805); });
       }},
      {"a group without body",
       [&] {
         // The second argument makes a not-shared group and a not-shared waypoint. The group
         // starts with no body, so the first link must allocate one and write its file.
         const U16 g = newGroup(7, true);
         const U16 w = addWaypoint(100, true);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, w));
         const U16 b = header(g).u16FirstBodyIndex;
         EXPECT_EQ(body(b).u8Status, T_NAV_SLOT_GROUP_BODY);
         EXPECT_TRUE(body(b).bWpNotShared);
         EXPECT_EQ(body(b).u16NextIndex, 0xFFFF);
         EXPECT_TRUE(
             std::all_of(body(b).u16Item + 1, body(b).u16Item + 12, [](U16 u) { return u == 0xFFFF; }));
         // A body made for a not-shared group starts with the same byte as the root's body in file
         // 2999.
         EXPECT_EQ(record(readFile("/usr/varnoth/wpts/" + std::to_string(b & 0xFFF)))[0], 0x91);
         return body(b).u16Item[0] == w;
       }},
      {"a not-shared waypoint into the root",
       [&] {
         const U16 w = addWaypoint(100, true);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w));
         // A not-shared waypoint goes into the root's body at 0xCFFF, and the shared first body
         // stays empty.
         return body(0xCFFF).u16Item[0] == w && body(header(root()).u16FirstBodyIndex).u16Item[0] == 0xFFFF;
       }},
      {"the 13th item of the root's shared part",
       [&] {
         // A body holds twelve items, so the 13th shared item needs a second shared body. That
         // body is chained in ahead of the fixed 0xCFFF body, which stays last.
         std::vector<U16> v;
         for (U32 i = 0; i < 13; ++i) {
           v.push_back(addWaypoint(100 + i));
           EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), v.back()));
         }
         const std::vector<U16> b = bodies(root());
         EXPECT_EQ(b.size(), 3u);  // two shared bodies, then 0xCFFF
         EXPECT_EQ(body(b[0]).u16NextIndex, b[1]);
         EXPECT_EQ(body(b[1]).u16NextIndex, 0xCFFF);
         EXPECT_EQ(body(b[1]).u16Item[0], v[12]);
         return links(root()) == v;
       }},
      {"the 13th item of a group",
       [&] {
         // An ordinary group has no fixed tail body, so its chain of two bodies ends in 0xFFFF.
         const U16 g = newGroup(7);
         std::vector<U16> v;
         for (U32 i = 0; i < 13; ++i) {
           v.push_back(addWaypoint(100 + i));
           EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, v.back()));
         }
         const std::vector<U16> b = bodies(g);
         EXPECT_EQ(b.size(), 2u);
         EXPECT_EQ(body(b[1]).u16NextIndex, 0xFFFF);
         return links(g) == v;
       }},
      {"a group sets its parent",
       [&] {
         // Linking a group records its parent. The restart shows the parent and the child list are
         // read back from the store.
         const U16 g = newGroup(7);
         const U16 sub = newGroup(8);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, sub));
         EXPECT_EQ(header(g).u16ParentIndex, root());
         restart();
         return header(sub).u16ParentIndex == g && links(g) == std::vector<U16>{sub};
       }},
      {"the last item of a body",
       [&] {
         // The 13th item alone fills the second body. Removing it must free that body, delete its
         // file, free its slot and cut the chain at the first body.
         const U16 g = newGroup(7);
         std::vector<U16> v;
         for (U32 i = 0; i < 13; ++i) {
           v.push_back(addWaypoint(100 + i));
           EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, v.back()));
         }
         const U16 second = bodies(g)[1];
         EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(g, v[12]));
         EXPECT_EQ(bodies(g).size(), 1u);
         EXPECT_EQ(body(bodies(g)[0]).u16NextIndex, 0xFFFF);
         EXPECT_FALSE(exists("/usr/varnoth/wpts/" + std::to_string(second & 0xFFF)));
         EXPECT_EQ(T_NAV_TWR_pWaypointArray()[second & 0xFFF].u8Status, T_NAV_SLOT_FREE);
         // The first body, emptied, leaves the group with none.
         for (U32 i = 0; i < 12; ++i) EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(g, v[i]));
         return header(g).u16FirstBodyIndex == 0xFFFF;
       }},
      {"the root's fixed bodies stay empty",
       [&] {
         // Unlike a group's bodies, the root's two fixed bodies and their files 1 and 2999 remain
         // when they are emptied.
         const U16 shared = addWaypoint(100);
         const U16 local = addWaypoint(101, true);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), shared));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), local));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root(), shared));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root(), local));
         const std::vector<U16> b = bodies(root());
         return b.size() == 2u && b[1] == 0xCFFF && links(root()).empty() && exists("/usr/varnoth/wpts/1") &&
                exists("/usr/varnoth/wpts/2999");
       }},
      {"an absent item",
       [&] {
         const U16 w = addWaypoint(100);
         // Removing a handle that was never linked is refused and writes nothing.
         return !unchanged([&] { return T_NAV_GROUP_DATA_bRemoveLink(root(), w); });
       }},
      {"several links all present",
       [&] {
         const U16 w1 = addWaypoint(100);
         const U16 w2 = addWaypoint(101);
         U16 a[] = {w1, w2};
         // The bulk form answers TRUE even when every handle is already present, unlike the single
         // add. It adds nothing and keeps the original order.
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLinks(root(), a, 2));
         U16 again[] = {w2, w1};
         EXPECT_TRUE(unchanged([&] { return T_NAV_GROUP_DATA_bAddLinks(root(), again, 2); }));
         return links(root()) == std::vector<U16>{w1, w2};
       }},
      {"several links, some present, past a body",
       [&] {
         std::vector<U16> v;
         // Thirty waypoints with v[3] already linked: the bulk add skips the duplicate and appends
         // the other 29 in order. That is 30 shared items, 12 per body, so three shared bodies
         // plus 0xCFFF.
         for (U32 i = 0; i < 30; ++i) v.push_back(addWaypoint(100 + i));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), v[3]));
         std::vector<U16> a = v;
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLinks(root(), a.data(), static_cast<U32>(a.size())));
         std::vector<U16> want = {v[3]};
         for (U32 i = 0; i < 30; ++i) {
           if (i != 3) want.push_back(v[i]);
         }
         const std::vector<U16> b = bodies(root());
         EXPECT_EQ(b.size(), 4u);
         EXPECT_EQ(body(b[2]).u16NextIndex, 0xCFFF);
         return links(root()) == want;
       }},
      {"a copy of a group from the copy service",
       [&] {
         const U16 g = newGroup(7);
         const U16 sub = newGroup(8, true);
         // The copy hook answers u + 1 in place of a copy. The add still answers TRUE, yet no link
         // appears in the group.
         T_NAV_GROUP_vSetCopyContentForTest([](BOOLEAN, U16, U16 u) { return static_cast<U16>(u + 1); });
         const BOOLEAN b = T_NAV_GROUP_DATA_bAddLink(g, sub);
         // The hook is cleared so that later cases run with the default copy behaviour.
         T_NAV_GROUP_vSetCopyContentForTest(nullptr);
         return b && links(g).empty();
       }},
      {"an item of another partition from the copy service",
       [&] {
         const U16 g = newGroup(7);
         // A not-shared waypoint into a shared group with no hook set: the answer is TRUE but
         // nothing is linked.
         const U16 w = addWaypoint(100, true);
         const BOOLEAN b = T_NAV_GROUP_DATA_bAddLink(g, w);
         return b && links(g).empty();
       }},
      {"a copy in the group's partition",
       [&] {
         const U16 g = newGroup(7);
         // The hook is a lambda without captures, so it can reach the copy's handle only through a
         // static local.
         static U16 s_copy;
         s_copy = addWaypoint(200);
         const U16 w = addWaypoint(100, true);
         // Here the hook answers a real shared slot, and the group gets that slot's handle rather
         // than w.
         T_NAV_GROUP_vSetCopyContentForTest([](BOOLEAN, U16, U16) { return s_copy; });
         const BOOLEAN b = T_NAV_GROUP_DATA_bAddLink(g, w);
         T_NAV_GROUP_vSetCopyContentForTest(nullptr);
         return b && links(g) == std::vector<U16>{s_copy};
       }},
      {"a track of this unit and one of another",
       [&] {
         auto pTrack = NAV_pNewTrack();
         U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
         U_NAV_vAddTrackPoint(pTrack.get(), POINT{5, 2}, 0, FALSE);
         const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
         // A track link is 0x8000, ORed with a unit id in bits 6–10 and the track index. The
         // foreign one uses the next unit id kept within 0x7C0; for example, 0x500 becomes 0x540.
         const U16 own = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t);
         const U16 foreign =
             static_cast<U16>(0x8000 | ((T_NAV_GROUP_DATA_u16Getu7UnitID() + 0x40) & 0x7C0) | t);
         const U16 g = newGroup(7, true);
         // Both links go into a not-shared group, and both are kept in the order they were added.
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, own));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, foreign));
         return links(g) == std::vector<U16>{own, foreign};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Deletes every stored file on the host and resets both modules, so each case starts from the
    // same fresh store that start creates.
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    EXPECT_TRUE(c.run());
  }
}

TEST_F(NavGroups, RouteAppendsAndRemovals) {
  start();
  const U16 a = addWaypoint(100);
  const U16 b = addWaypoint(101);
  const U16 local = addWaypoint(102, true);
  const U16 r = addRoute(50, {a});
  ASSERT_NE(r, 0xFFFF);
  // The route is linked into the root so that the restart below still finds it.
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));  // so that the next start keeps it
  // r & 0x7FF is the route's index in the route array. The reference shows each append as it
  // happens.
  const ROUTE& route = T_NAV_TWR_pRouteArray()[r & 0x7FF];

  // An append equal to the route's current last point is refused; the same point later on, after
  // another, is accepted.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(r, a)) << "a repeat of the last point";
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(r, b));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(r, a)) << "an earlier point again";
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(r, root())) << "a group slot";
  // A waypoint of the other partition joins as a copy in the route's.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(r, local));
  ASSERT_EQ(route.nCount, 4u);
  const U16 copy = route.anWaypoint[3];
  EXPECT_NE(copy, local);
  EXPECT_FALSE(T_NAV_TWR_pWaypointArray()[copy].bWpNotShared);
  EXPECT_TRUE(T_NAV_bWaypointCompare(&T_NAV_TWR_pWaypointArray()[copy], &T_NAV_TWR_pWaypointArray()[local]));
  // Appending local again is refused because the copy, now last, has the same content.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLink(r, local)) << "the same content as the last point";

  // Removes the first a, turning [a, b, a, copy] into [b, a, copy].
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(r, a));
  EXPECT_EQ(route.nCount, 3u);
  EXPECT_EQ(std::vector<U16>(route.anWaypoint, route.anWaypoint + 3), (std::vector<U16>{b, a, copy}));
  // The route holds the copy, not local itself, so this removal is refused.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteRemoveLink(r, local));
  restart();
  EXPECT_EQ(T_NAV_TWR_pRouteArray()[r & 0x7FF].nCount, 3u);

  // Full at 50.
  for (U32 i = 3; i < 50; ++i) {
    ASSERT_TRUE(T_NAV_GROUP_DATA_bRouteAddLink(r, i % 2 ? a : b)) << i;
  }
  // The copy differs from the last point (a), so this refusal comes from the route being full.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLink(r, copy));
  EXPECT_EQ(T_NAV_TWR_pRouteArray()[r & 0x7FF].nCount, 50u);
}

// The copy a route append needs cannot be stored: the route stays as it was.
TEST_F(NavGroups, RouteAppendWithoutRoomForTheCopy) {
  start();
  const U16 local = addWaypoint(102, true);
  const U16 a = addWaypoint(100);
  const U16 r = addRoute(50, {a});
  // Every shared slot taken.
  T_NAV_TWR_vSetWaypointBoundsForTest(1500, 1501, -1);
  WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  // Fills every free slot below 2999, leaving nowhere to put the copy that local needs.
  for (U32 i = 0; i < 2999; ++i) {
    if (pSlots[i].u8Status == T_NAV_SLOT_FREE) pSlots[i] = waypoint(1000 + i, false, "F");
  }
  // The append fails as a whole, and the route keeps its single point.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLink(r, local));
  EXPECT_EQ(T_NAV_TWR_pRouteArray()[r & 0x7FF].nCount, 1u);
}

TEST_F(NavGroups, SameContent) {
  start();
  struct Case {
    const char* zWhat;
    std::function<bool()> run;  // TRUE when the check answered as it must
  };
  const Case cases[] = {
      {"a not-shared item meets only the root's not-shared part",
       [&] {
         // A not-shared item is checked only against the root's not-shared part, so the shared
         // twin does not count. Once local is linked, local2 matches it, and a new shared twin
         // matches the shared link.
         const U16 shared = addWaypoint(100);
         const U16 local = addWaypoint(100, true);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), shared));
         EXPECT_FALSE(T_NAV_bHasSameContentLinkInTargetGroup(root(), local));
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), local));
         const U16 local2 = addWaypoint(100, true);
         return T_NAV_bHasSameContentLinkInTargetGroup(root(), local2) &&
                T_NAV_bHasSameContentLinkInTargetGroup(root(), addWaypoint(100));
       }},
      {"the hide bit of a waypoint does not count",
       [&] {
         // The hidden waypoint differs from w only in bHide and still matches; the value 301 does
         // not match.
         const U16 g = newGroup(7);
         const U16 w = addWaypoint(300);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, w));
         WAYPOINT hidden = waypoint(300, false, "W");
         hidden.bHide = TRUE;
         const U16 h = T_NAV_nAddWaypoint(&hidden, TRUE);
         return T_NAV_bHasSameContentLinkInTargetGroup(g, h) &&
                !T_NAV_bHasSameContentLinkInTargetGroup(g, addWaypoint(301));
       }},
      {"the share bit of a group header counts",
       [&] {
         // twin equals sub in every field, and other differs only in the share bit, so the check
         // tells them apart. FindInGroup with an equal header finds sub's handle.
         const U16 g = newGroup(7);
         const U16 sub = newGroup(8, false, "S");
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, sub));
         const U16 twin = newGroup(8, false, "S");
         const U16 other = newGroup(8, true, "S");
         const GROUP_HEADER h = groupHeader(8, false, "S");
         return T_NAV_bHasSameContentLinkInTargetGroup(g, twin) &&
                !T_NAV_bHasSameContentLinkInTargetGroup(g, other) &&
                T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, &h, g) == sub;
       }},
      {"a route compares its last point only",
       [&] {
         // For a route target only the last point, b, is compared; a not-shared point equal to b
         // matches. An empty route matches nothing.
         const U16 a = addWaypoint(400);
         const U16 b = addWaypoint(401);
         const U16 r = addRoute(60, {a, b});
         return T_NAV_bHasSameContentLinkInTargetRoute(r, addWaypoint(401, true)) &&
                !T_NAV_bHasSameContentLinkInTargetRoute(r, addWaypoint(400, true)) &&
                !T_NAV_bHasSameContentLinkInTargetRoute(addRoute(61, {}), b);
       }},
      {"routes and tracks by content",
       [&] {
         // A route is matched by content: twin is a separate route with the same points as r. The
         // search by a ROUTE value answers r's handle.
         const U16 g = newGroup(7);
         const U16 a = addWaypoint(500);
         const U16 r = addRoute(70, {a});
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, r));
         const U16 twin = addRoute(70, {a});
         const ROUTE want = T_NAV_TWR_pRouteArray()[twin & 0x7FF];
         auto pTrack = NAV_pNewTrack();
         U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
         const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
         // t2 is a second track with the same points. Its link handle, own - t + t2, matches own
         // by content, and changing only ptLast makes the search answer 0xFFFF.
         const U16 own = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t);
         EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, own));
         const U16 t2 = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
         TRACK_HEADER other = *T_NAV_pGetTrackHeader(t2);
         other.ptLast.x += 1;
         return T_NAV_bHasSameContentLinkInTargetGroup(g, twin) &&
                T_NAV_u16FindInGroup(FIND_ROUTE_IN_GROUP, &want, g) == r &&
                T_NAV_bHasSameContentLinkInTargetGroup(g, static_cast<U16>(own - t + t2)) &&
                T_NAV_u16FindInGroup(FIND_TRACK_IN_GROUP, T_NAV_pGetTrackHeader(t2), g) == own &&
                T_NAV_u16FindInGroup(FIND_TRACK_IN_GROUP, &other, g) == 0xFFFF;
       }},
      {"a chain that loops ends the walk",
       [&] {
         // The second body is pointed back at the first, with the slot written straight into the
         // array. Both the content check and the search must stop walking and answer "not found".
         const U16 g = newGroup(7);
         for (U32 i = 0; i < 13; ++i) EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, addWaypoint(600 + i)));
         const std::vector<U16> b = bodies(g);
         GROUP_SLOT loop = slot(b[1]);
         loop.sBody.u16NextIndex = b[0];
         std::memcpy(&T_NAV_TWR_pWaypointArray()[b[1] & 0xFFF], &loop, sizeof loop);
         const WAYPOINT none = waypoint(999, false, "none");
         return !T_NAV_bHasSameContentLinkInTargetGroup(g, addWaypoint(700)) &&
                T_NAV_u16FindInGroup(FIND_WAYPOINT_IN_GROUP, &none, g) == 0xFFFF;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    EXPECT_TRUE(c.run());
  }
}

TEST_F(NavGroups, TrackHeadersCompared) {
  TRACK_HEADER a{};
  a.u16Count = 3;
  a.u32DateTime = 9;
  a.ptFirst = POINT{1, 2};
  a.ptLast = POINT{3, 4};
  // The name has no terminator, so the comparison must cover the full field width. The last case
  // changes only byte 19.
  std::memset(a.sName, 'x', sizeof a.sName);  // no end in the field
  struct Case {
    const char* zWhat;
    void (*change)(TRACK_HEADER&);
    bool bEqual;
  };
  // Each case changes one field by one step, and any such change alone must make the headers
  // unequal.
  const Case cases[] = {
      {"the same", [](TRACK_HEADER&) {}, true},
      {"first point", [](TRACK_HEADER& h) { h.ptFirst.y++; }, false},
      {"last point", [](TRACK_HEADER& h) { h.ptLast.x++; }, false},
      {"a corner", [](TRACK_HEADER& h) { h.ptUpperRight.x++; }, false},
      {"the other corner", [](TRACK_HEADER& h) { h.ptLowerLeft.y--; }, false},
      {"count", [](TRACK_HEADER& h) { h.u16Count++; }, false},
      {"first delta", [](TRACK_HEADER& h) { h.u16FirstDelta++; }, false},
      {"date", [](TRACK_HEADER& h) { h.u32DateTime++; }, false},
      {"the name's last byte", [](TRACK_HEADER& h) { h.sName[19] = 'y'; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    TRACK_HEADER b = a;
    c.change(b);
    EXPECT_EQ(T_NAV_DATA_bTrackCompareEX(&a, &b) != FALSE, c.bEqual);
  }
}

// The operations that only later callers (data spaces, loading) reach.
TEST_F(NavGroups, OperationsForLaterCallers) {
  start();
  const U16 g = newGroup(7);
  const U16 sub = newGroup(8);
  const U16 w = addWaypoint(100);
  const U16 w2 = addWaypoint(101);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, sub));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, w));

  U16 a[] = {w};
  // The bulk remove answers FALSE here and leaves both links in place.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRemoveLinks(g, a, 1));
  EXPECT_EQ(links(g), (std::vector<U16>{sub, w}));
  // The replacement keeps w's position in the list; a second replace fails because w is no longer
  // linked.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bReplaceLink(g, w, w2));
  EXPECT_EQ(links(g), (std::vector<U16>{sub, w2}));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bReplaceLink(g, w, w2));
  U16 au16List[4];
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetGroupChildList(g, 0, au16List, 4), 0);

  // A track link of this unit follows a new unit id.
  auto pTrack = NAV_pNewTrack();
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
  const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
  ASSERT_TRUE(
      T_NAV_GROUP_DATA_bAddLink(sub, static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t)));
  // Changing the unit id rewrites track links that carry the old id: 0x8000 | 0x240 | t gives
  // 0x8240 | t.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bChangeu7UnitID(0x240));
  EXPECT_EQ(T_NAV_GROUP_DATA_u16Getu7UnitID(), 0x240);
  EXPECT_EQ(links(sub), std::vector<U16>{static_cast<U16>(0x8240 | t)});

  // Deleting a group releases its header and its subgroups' headers only.
  const U16 b = header(g).u16FirstBodyIndex;
  EXPECT_TRUE(T_NAV_GROUP_DATA_bDeleteGroup(g));
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[g & 0xFFF].u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[sub & 0xFFF].u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[b & 0xFFF].u8Status, T_NAV_SLOT_GROUP_BODY);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bDeleteGroup(g));

  // An index beyond the array shows the note and is refused.
  T_NAV_GROUP_vClearNoteForTest();
  U32 u32Index = 0;
  U16 u16Last = 0;
  // 3001 lies beyond the waypoint array. The call must refuse it and leave the note text with a
  // count of 2.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLinkOnline(0x8800, 3001, 0, &u32Index, &u16Last));
  U32 u32Count = 0;
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(&u32Count), "CANNOT ADD this data!");
  EXPECT_EQ(u32Count, 2u);
  const U16 r = addRoute(9, {});
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRouteAddLinkOnline(r, w, 0, &u32Index, &u16Last));
  // A repeat of the last point is refused. The outputs then show one point stored at index 1 with
  // w as the last point.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLinkOnline(r, w, 1, &u32Index, &u16Last)) << "the same point again";
  EXPECT_EQ(u32Index, 1u);
  EXPECT_EQ(u16Last, w);

  // The loading forms: a root header without bodies, then root 0.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bCreateRootGroupForLoading());
  EXPECT_EQ(header(root()).u16FirstBodyIndex, 0xFFFF);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bLoadRootGroup());
  EXPECT_EQ(root(), 0);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), 0);
  T_NAV_GROUP_DATA_vReloadGroups();
  EXPECT_EQ(root(), 0);
  // u32 is seeded with 1 so that the check proves the fetch wrote 0.
  U32 u32 = 1;
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_SNDG, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 0u);
}

}  // namespace test_groups
