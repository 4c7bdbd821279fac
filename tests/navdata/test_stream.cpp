// The transfer stream of the PC link, driven in the link's order in one
// thread: what a send puts into its segments, how a receive reassembles
// and stores items (older versions converted), and a whole store sent and
// received again.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "core/state.h"
#include "groups_fixture.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"
#include "support/exchange.h"
#include "support/nav_track.h"

namespace test_stream {

namespace {

WAYPOINT slot17() {
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u8Icon = FISH1_ICON;
  wp.u16Depth = 1234;
  wp.u32DateTime = 1773303300;
  wp.pt = POINT{1282080, 6094667};
  std::strcpy(wp.sName, "WP017");
  return wp;
}

void putBe16(BYTES& ab, size_t at, U32 v) {
  ab[at] = static_cast<U8>(v >> 8);
  ab[at + 1] = static_cast<U8>(v);
}
void putBe32(BYTES& ab, size_t at, U32 v) {
  putBe16(ab, at, v >> 16);
  putBe16(ab, at + 2, v);
}

// An item of the given header and record length (record bytes zero).
BYTES item(U8 u8Type, U8 u8Version, U16 u16Size, U16 u16Index, size_t nBytes) {
  BYTES ab(nBytes, 0);
  ab[0] = u8Type;
  ab[1] = u8Version;
  putBe16(ab, 2, u16Size);
  putBe16(ab, 4, u16Index);
  return ab;
}

// A waypoint item in wire form.
BYTES waypointItem(U16 u16Index, U32 u32Date, const char* zName, U8 u8First = T_NAV_SLOT_WAYPOINT) {
  BYTES ab = item(2, 3, 36, u16Index, 36);
  ab[8] = u8First;
  ab[9] = 3;
  putBe32(ab, 12, u32Date);
  putBe32(ab, 16, 1000);
  putBe32(ab, 20, 2000);
  std::memcpy(&ab[24], zName, std::strlen(zName));
  return ab;
}

BYTES concat(std::initializer_list<BYTES> parts) {
  BYTES all;
  for (const BYTES& ab : parts) all.insert(all.end(), ab.begin(), ab.end());
  return all;
}

bool navDataFree() { return L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0; }

class NavStream : public NavGroups {
 protected:
  static void saveTrack(U16 u16Slot, std::vector<POINT> points, U32 u32Date, const char* zName) {
    auto pTrack = NAV_pNewTrack();
    for (const POINT& pt : points) U_NAV_vAddTrackPoint(pTrack.get(), pt, 77, FALSE);
    pTrack->sHeader.u32DateTime = u32Date;
    std::strcpy(pTrack->sHeader.sName, zName);
    T_NAV_NVRAM_vSaveTrack(pTrack.get(), u16Slot, FALSE);
    T_NAV_TWR_pTrackHeaderArray()[u16Slot] = pTrack->sHeader;
  }
};

}  // namespace

TEST_F(NavStream, ItemsInWireForm) {
  T_NAV_TWR_pWaypointArray()[17] = slot17();
  ROUTE& r = T_NAV_TWR_pRouteArray()[2];
  r.nCount = 3;
  r.bHide = TRUE;
  r.u32DateTime = 1773303300;
  std::strcpy(r.sName, "R1");
  r.anWaypoint[0] = 17;
  r.anWaypoint[1] = 18;
  r.anWaypoint[2] = 0x1234;
  r.anWaypoint[3] = 0x5678;  // beyond the count: not swapped
  saveTrack(4, {POINT{100, 200}, POINT{103, 195}}, 0x01020304, "T4");

  const BYTES stream = sendAll(true);
  ASSERT_EQ(stream.size(), 131080u + 36 + 136);
  auto at = [&](size_t n, size_t len) { return BYTES(stream.begin() + n, stream.begin() + n + len); };
  // The track: header, its body's header and first step (depth 77).
  EXPECT_EQ(at(0, 24), NAV_hex("01 03 00 00 00 04 00 00 | 00 02 00 00 01 02 03 04 00 00 00 64 00 00 00 C8"));
  EXPECT_EQ(at(8 + 60, 6), NAV_hex("00 03 FF FB 00 4D"));
  EXPECT_EQ(at(8 + 40, 3), NAV_hex("54 34 00"));
  // Slot 17.
  EXPECT_EQ(at(131080, 36),
            NAV_hex("02 03 00 24 00 11 00 00 | 01 03 04 D2 69 B2 76 04 00 13 90 20 00 5C FF 4B "
                    "57 50 30 31 37 00 00 00 00 00 00 00"));
  // Route 2: hidden (bit 30), its three points, the fourth left as stored.
  const size_t nRoute = 131080 + 36;
  EXPECT_EQ(at(nRoute, 16), NAV_hex("03 03 00 88 00 02 00 00 | 40 00 00 03 69 B2 76 04"));
  EXPECT_EQ(at(nRoute + 8 + 8, 3), NAV_hex("52 31 00"));
  EXPECT_EQ(at(nRoute + 8 + 28, 8), NAV_hex("00 11 00 12 12 34 78 56"));
  EXPECT_TRUE(navDataFree());
}

TEST_F(NavStream, SegmentLengths) {
  struct Case {
    const char* zWhat;
    std::function<void()> fill;
    std::vector<U32> aLengths;
  };
  std::vector<U32> track(128, 1024);
  track.push_back(8);
  track.push_back(0);
  const Case cases[] = {
      {"empty store", [] {}, {0}},
      {"two waypoints and a route",
       [] {
         T_NAV_TWR_pWaypointArray()[3] = waypoint(5, false, "A");
         T_NAV_TWR_pWaypointArray()[2900] = waypoint(6, true, "B");
         T_NAV_TWR_pRouteArray()[49].u32DateTime = 9;
       },
       {208, 0}},
      {"one track",
       [] {
         saveTrack(0, {POINT{0, 0}, POINT{1, 1}}, 5, "T");
       },
       track},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_TWR_vResetForTest();
    c.fill();
    std::vector<U32> lengths;
    (void)sendAll(true, &lengths);
    EXPECT_EQ(lengths, c.aLengths);
    EXPECT_TRUE(navDataFree()) << "the send ends with the lock released";
  }
}

TEST_F(NavStream, StreamWithoutGroups) {
  WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  pSlots[0] = waypoint(1, false, "A");
  pSlots[0].bHide = TRUE;
  pSlots[0].u8Icon = 31;
  pSlots[1] = waypoint(2, false, "B");
  pSlots[1].u8Status = T_NAV_SLOT_MOB;
  pSlots[1].u8Icon = 30;
  pSlots[2].u8Status = T_NAV_SLOT_GROUP_HEADER;
  pSlots[3].u8Status = T_NAV_SLOT_GROUP_BODY;
  pSlots[4] = waypoint(3, false, "T");
  pSlots[4].u8Status = T_NAV_SLOT_TEMPORARY;
  struct Case {
    bool bGroups;
    std::vector<U8> aFirstBytes;  // of each item's record
    std::vector<U8> aIcons;
  };
  const Case cases[] = {{true, {0x41, 0x03, 0x10, 0x11}, {31, 30, 0, 0}}, {false, {0x01, 0x03}, {0, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bGroups);
    const BYTES stream = sendAll(c.bGroups);
    ASSERT_EQ(stream.size(), 36 * c.aFirstBytes.size());
    for (size_t i = 0; i < c.aFirstBytes.size(); ++i) {
      EXPECT_EQ(stream[36 * i + 8], c.aFirstBytes[i]) << i;
      EXPECT_EQ(stream[36 * i + 9], c.aIcons[i]) << i;
    }
  }
  EXPECT_EQ(pSlots[0].u8Icon, 31) << "the store keeps what it sends altered";
}

TEST_F(NavStream, AbandonedSendIsEnded) {
  saveTrack(0, {POINT{0, 0}, POINT{1, 1}}, 5, "T");
  U8 ab[1024];
  T_NAV_DATA_vFillBufferInit();
  ASSERT_EQ(T_NAV_DATA_u32FillBufferSegment(ab, nullptr), 1024u);
  EXPECT_FALSE(navDataFree());
  T_NAV_DATA_vFillBufferFree();
  EXPECT_TRUE(navDataFree());
  EXPECT_EQ(T_NAV_DATA_u32FillBufferSegment(ab, nullptr), 0u) << "nothing after the end";
  T_NAV_DATA_vFillBufferFree();
  EXPECT_TRUE(navDataFree());
  // A new send starts from the beginning.
  std::vector<U32> lengths;
  (void)sendAll(false, &lengths);
  EXPECT_EQ(lengths.size(), 130u);
}

TEST_F(NavStream, HeaderSplitAcrossSegments) {
  // An item of an unknown type (dropped) fills the first segment up to
  // where the waypoint's header begins.
  for (size_t nFiller : {1017u, 1020u, 1021u, 1023u}) {
    SCOPED_TRACE(nFiller);
    T_NAV_GROUP_DATA_vResetForTest();
    const BYTES stream =
        concat({item(9, 3, static_cast<U16>(nFiller), 5, nFiller), waypointItem(17, 123, "SPLIT")});
    receiveAll(stream);
    const WAYPOINT& wp = T_NAV_TWR_pWaypointArray()[17];
    EXPECT_EQ(wp.u8Status, T_NAV_SLOT_WAYPOINT);
    EXPECT_EQ(wp.u32DateTime, 123u);
    EXPECT_STREQ(wp.sName, "SPLIT");
    EXPECT_FALSE(exists("/usr/varnoth/wpts/5"));
  }
}

TEST_F(NavStream, ReceivedItemsDroppedOrKept) {
  struct Case {
    const char* zWhat;
    BYTES stream;
    std::vector<U16> aStored;  // the slots holding a waypoint afterwards
  };
  const BYTES afterwards = waypointItem(20, 7, "NEXT");
  const Case cases[] = {
      {"index 3000", concat({waypointItem(3000, 1, "X"), afterwards}), {20}},
      {"index 12", concat({waypointItem(12, 1, "X"), afterwards}), {12, 20}},
      {"unknown type", concat({item(7, 3, 36, 12, 36), afterwards}), {20}},
      {"newer waypoint version",
       concat({[] {
                 BYTES ab = waypointItem(12, 1, "X");
                 ab[1] = 4;
                 return ab;
               }(),
               afterwards}),
       {20}},
      // Shorter than its record: skipped whole, the next one read.
      {"short waypoint", concat({item(2, 3, 20, 12, 20), afterwards}), {20}},
      // No length to go by: the rest of the segment is lost.
      {"size 0", concat({item(2, 3, 0, 12, 36), afterwards}), {}},
      {"size 5", concat({item(2, 3, 5, 12, 36), afterwards}), {}},
      {"size 0 of a version-2 track", concat({item(1, 2, 0, 1, 36), afterwards}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    T_NAV_GROUP_DATA_vResetForTest();
    receiveAll(c.stream);
    std::vector<U16> stored;
    for (U16 i = 0; i < 3000; ++i) {
      if (T_NAV_TWR_pWaypointArray()[i].u8Status == T_NAV_SLOT_WAYPOINT) stored.push_back(i);
    }
    EXPECT_EQ(stored, c.aStored);
    EXPECT_TRUE(navDataFree());
  }
}

TEST_F(NavStream, ReceiveOverwritesInPointOfSaleState) {
  const WAYPOINT old = waypoint(1, false, "OLD");
  T_NAV_NVRAM_vSaveWaypoint(&old, 12, FALSE);
  setState(STATE_POINT_OF_SALE);
  receiveAll(concat({waypointItem(12, 5, "X"), waypointItem(12, 6, "SECOND")}));
  const WAYPOINT& wp = T_NAV_TWR_pWaypointArray()[12];
  EXPECT_STREQ(wp.sName, "SECOND") << "an index sent twice keeps the second";
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[12], T_NAV_TWR_u16HashWaypoint(&wp));
  EXPECT_GE(T_NAV_TWR_s32MaxUsedWaypointIndex(), 13);
  setState(STATE_NORMAL_RUN);
  scanAfresh();
  EXPECT_STREQ(T_NAV_TWR_pWaypointArray()[12].sName, "SECOND");
}

TEST_F(NavStream, OlderRouteVersion) {
  // Version 1: 20 points at 8, the name at 48; the destination keeps its
  // own hide and share bits.
  BYTES ab = item(3, 1, 76, 7, 76);
  putBe32(ab, 8, 0xC0000003);
  putBe32(ab, 12, 4242);
  for (U32 i = 0; i < 20; ++i) putBe16(ab, 16 + 2 * i, 100 + i);
  std::memcpy(&ab[8 + 48], "OLDROUTE", 8);
  receiveAll(ab);
  const ROUTE& r = T_NAV_TWR_pRouteArray()[7];
  EXPECT_EQ(r.nCount, 3u);
  EXPECT_FALSE(r.bHide);
  EXPECT_FALSE(r.bRtNotShared);
  EXPECT_EQ(r.u32DateTime, 4242u);
  EXPECT_STREQ(r.sName, "OLDROUTE");
  EXPECT_EQ(r.anWaypoint[0], 100);
  EXPECT_EQ(r.anWaypoint[2], 102);
  // Beyond the count the old entries arrive as sent (host order).
  EXPECT_EQ(r.anWaypoint[19], static_cast<U16>((119 & 0xFF) << 8));
  for (U32 i = 20; i < 50; ++i) EXPECT_EQ(r.anWaypoint[i], 0) << i;
  EXPECT_TRUE(exists("/usr/varnoth/routes/7"));
}

TEST_F(NavStream, OlderTrackVersionUnrolled) {
  // Version 2: a ring of 1999 pairs starting at 1990; 15 points, so 15
  // pairs are read: 1990-1998 and 0-5.
  const size_t nItem = 8 + 8040;
  BYTES ab = item(1, 2, static_cast<U16>(nItem), 3, nItem);
  putBe16(ab, 8, 15);
  putBe16(ab, 10, 1990);
  putBe32(ab, 12, 777);
  putBe32(ab, 16, static_cast<U32>(T_NAV_MERCATOR_MAX_X - 20));  // first point
  putBe32(ab, 20, 1000);
  putBe32(ab, 24, 55);  // last point, copied as it is
  putBe32(ab, 28, 66);
  // Only the first 15 entries of the array travel big-endian, as old
  // units send them; the ring's entries from 1990 on are in host order.
  for (U32 k = 0; k < 15; ++k) {
    const U32 u32Slot = (1990 + k) % 1999;
    const size_t at = 8 + 24 + 4 * u32Slot;
    putBe16(ab, at, k + 1);
    putBe16(ab, at + 2, static_cast<U16>(-5));
    if (u32Slot >= 15) {
      std::swap(ab[at], ab[at + 1]);
      std::swap(ab[at + 2], ab[at + 3]);
    }
  }
  std::memcpy(&ab[8 + 8020], "OLDTRACK", 8);
  receiveAll(ab);

  const TRACK_HEADER& h = *T_NAV_pGetTrackHeader(3);
  EXPECT_EQ(h.u16Count, 15);
  EXPECT_EQ(h.u16FirstDelta, 0);
  EXPECT_EQ(h.u32DateTime, 777u);
  EXPECT_STREQ(h.sName, "OLDTRACK");
  EXPECT_EQ(h.ptLast.x, 55);
  // The running point crosses the date line at its sixth step.
  EXPECT_EQ(h.ptUpperRight.x, T_NAV_MERCATOR_MAX_X - 20 + 15);
  EXPECT_EQ(h.ptLowerLeft.x, T_NAV_MERCATOR_MAX_X + 1 - NV_CIRCUMFERENCE_X);
  EXPECT_EQ(h.ptLowerLeft.y, 1000 - 75);
  EXPECT_EQ(h.ptUpperRight.y, 1000);
  TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(3);
  for (U32 i = 0; i < 15; ++i) {
    EXPECT_EQ(pTrack->aDelta[i].x, static_cast<S16>(i + 1)) << i;
    EXPECT_EQ(pTrack->aDelta[i].y, -5) << i;
    EXPECT_EQ(pTrack->aDelta[i].u16Depth, 0) << i;
  }
  T_NAV_NVRAM_vReleaseTrack();
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(3));
}

namespace {

// A group slot item: its first byte and 27 more in wire form.
BYTES groupItem(U16 u16Index, U8 u8First, std::vector<U16> words, const char* zName = "") {
  BYTES ab = item(2, 3, 36, u16Index, 36);
  ab[8] = u8First;
  ab[9] = u8First == 0x10 ? 1 : 0;
  for (size_t i = 0; i < words.size(); ++i) putBe16(ab, 10 + 2 * i, words[i]);
  std::memcpy(&ab[8 + 16], zName, std::strlen(zName));
  return ab;
}

class NavStreamStore : public NavStream {
 protected:
  // A store as the unit keeps it: waypoints (a MOB one, a not-shared one)
  // in a group, a route and two tracks, with the groups collected.
  void fill() {
    T_NAV_vInitTracksWaypointsRoutes();
    const U16 g = newGroup(7, false, "FISH");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    const U16 a = addWaypoint(100, false, "A");
    WAYPOINT mob = waypoint(101, false, "MOB");
    mob.u8Status = T_NAV_SLOT_MOB;
    const U16 m = T_NAV_nAddWaypoint(&mob, TRUE);
    const U16 n = addWaypoint(102, true, "N");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, a));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), m));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), n));
    const U16 r = addRoute(50, {a, m});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
    for (U32 t = 0; t < 2; ++t) {
      auto pTrack = NAV_pNewTrack();
      for (S32 k = 0; k < 300; ++k) U_NAV_vAddTrackPoint(pTrack.get(), POINT{k * 7, k * (S32)t}, 5, k == 100);
      const U16 u16Track = T_NAV_nAddTrack(pTrack.get(), 60 + t, nullptr, FALSE);
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(
          root(), static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Track)));
    }
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
    m_waypoints = {a, m, n};
    m_route = r;
  }
  std::vector<U16> m_waypoints;
  U16 m_route = 0xFFFF;
};

}  // namespace

TEST_F(NavStreamStore, FullStreamReceivedGivesTheSameFiles) {
  fill();
  const auto before = items();
  const BYTES stream = sendAll(true);
  for (size_t nBlock : {1024u, 128u}) {
    SCOPED_TRACE(nBlock);
    writeFile(T_NAV_NVRAM_TRACK1, BYTES(20, 1));
    receiveAll(stream, nBlock);
    EXPECT_EQ(items(), before);
    EXPECT_FALSE(exists(T_NAV_NVRAM_TRACK1)) << "the receive replaced everything";
    EXPECT_TRUE(navDataFree());
    EXPECT_FALSE(T_NAV_TWR_bGetMultiWaypointFlag());
    restart();
    EXPECT_EQ(root(), 0xC000);
    EXPECT_EQ(links(root()).size(), 6u);
  }
}

TEST_F(NavStreamStore, StreamWithoutGroupsLinksEverythingIntoANewRoot) {
  fill();
  const BYTES stream = sendAll(false);
  T_NAV_GROUP_DATA_vResetForTest();
  // The receive ends with a declutter rebuild (the wipe held it back).
  H_DATABASE_bUpdateValueU32(DBID_SNCS, 17, P_NORMAL);
  S32* pDeclutter = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  for (U16 w : m_waypoints) pDeclutter[w] = 12345;
  receiveAll(stream);
  for (U16 w : m_waypoints) EXPECT_EQ(pDeclutter[w], -1) << w;
  std::vector<U16> expected = m_waypoints;
  expected.push_back(m_route);
  for (U16 t = 0; t < 2; ++t)
    expected.push_back(static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t));
  std::vector<U16> linked = links(root());
  std::sort(linked.begin(), linked.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(linked, expected);
  // Nothing of the sender's groups: only the root's three slots.
  int nGroupSlots = 0;
  for (U32 i = 0; i < 3000; ++i) nGroupSlots += T_NAV_TWR_pWaypointArray()[i].u8Status >= 16 ? 1 : 0;
  EXPECT_EQ(nGroupSlots, 3);
  // The next start keeps it all.
  restart();
  linked = links(root());
  std::sort(linked.begin(), linked.end());
  EXPECT_EQ(linked, expected);
}

TEST_F(NavStream, ReceivedRootElsewhereTakesCharge) {
  T_NAV_vInitTracksWaypointsRoutes();
  // The sender's root: header 5, shared body 6 linking waypoint 10, its
  // not-shared body in slot 2999; the wipe's root header and shared body
  // (slots 0 and 1) are not sent over.
  std::vector<U16> items6(12, 0xFFFF);
  items6[0] = 10;
  std::vector<U16> words6{0xCFFF};
  words6.insert(words6.end(), items6.begin(), items6.end());
  std::vector<U16> words2999{0xFFFF};
  words2999.resize(13, 0xFFFF);
  const BYTES stream =
      concat({waypointItem(10, 55, "KEEP"), groupItem(5, 0x10, {0, 0, 0, 0xFFFF, 0, 0xC006, 0}, "Home"),
              groupItem(6, 0x11, words6), groupItem(2999, 0x91, words2999)});
  receiveAll(stream);
  EXPECT_EQ(root(), 0xC005);
  EXPECT_EQ(links(root()), std::vector<U16>{10});
  EXPECT_STREQ(T_NAV_TWR_pWaypointArray()[10].sName, "KEEP");
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[0].u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[1].u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(exists("/usr/varnoth/wpts/0"));
  EXPECT_FALSE(exists("/usr/varnoth/wpts/1"));
  restart();
  EXPECT_EQ(root(), 0xC005);
  EXPECT_EQ(links(root()), std::vector<U16>{10});
}

TEST_F(NavStream, ConvertedHeaders) {
  struct Case {
    BYTES item;  // host form
    int nBytes;
    NAV_DATA_STRUCTURE_HEADER expected;
  };
  auto host = [](U8 u8Type, U8 u8Version, size_t nBytes) {
    BYTES ab(nBytes, 0);
    ab[0] = u8Type;
    ab[1] = u8Version;
    ab[4] = 9;  // index 9, little-endian
    ab[6] = 1;  // reserved word kept
    return ab;
  };
  const Case cases[] = {
      {host(2, 1, 36), 28, {2, 3, 36, 9, 1}},
      {host(3, 1, 76), 128, {3, 3, 136, 9, 1}},
      {host(1, 2, 8048), 131072, {1, 3, 0, 9, 1}},
      {host(6, 3, 36), 0, {6, 0, 0, 9, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.item[0]});
    NAV_DATA_STRUCTURE_HEADER h{};
    auto pTrack = NAV_pNewTrack();  // room for any record
    EXPECT_EQ(T_NAV_DATA_nConvertRecord(&h, pTrack.get(), c.item.data()), c.nBytes);
    EXPECT_EQ(h.u8Type, c.expected.u8Type);
    EXPECT_EQ(h.u8Version, c.expected.u8Version);
    EXPECT_EQ(h.u16Size, c.expected.u16Size);
    EXPECT_EQ(h.u16Index, c.expected.u16Index);
    EXPECT_EQ(h.u16Reserved, c.expected.u16Reserved);
  }
}

TEST(NavStreamHelpers, SplitString) {
  struct Case {
    const char* zText;
    int nMaxMessage;
    int nMaxStrings;
    std::vector<std::string> aParts;
  };
  const Case cases[] = {
      {"a#bc#d", 100, 5, {"a", "bc", "d"}},
      {"a#bc#d", 100, 2, {"a", "bc#d"}},
      {"a#bc#d", 3, 5, {"a", "bc#d"}},
      {"#", 100, 5, {"", ""}},
      {"", 100, 5, {""}},
      {"a#b", 100, 1, {"a#b"}},
      {"a#b", 0, 5, {"a#b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zText);
    char ac[32];
    std::strcpy(ac, c.zText);
    char* apParts[8] = {};
    const int n = T_NAV_DATA_nSplitString(ac, apParts, c.nMaxMessage, c.nMaxStrings);
    ASSERT_EQ(n, static_cast<int>(c.aParts.size()));
    EXPECT_EQ(apParts[0], ac);
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::string(apParts[i]), c.aParts[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(T_NAV_DATA_nSplitString(nullptr, nullptr, 5, 5), 0);
}

TEST(NavStreamHelpers, BigEndianNumbers) {
  U8 ab[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(U_ACCESSORY_vExtractBigendianU16(ab), 0x1234);
  EXPECT_EQ(U_ACCESSORY_vExtractBigendianU32(ab), 0x12345678u);
}

TEST_F(NavStream, OldWaypointFilesRewrittenAtStart) {
  struct Case {
    U16 u16Slot;
    U8 u8Version;
    U8 u8Status;
    U8 u8VersionAfter;
  };
  const Case cases[] = {
      {20, 1, T_NAV_SLOT_WAYPOINT, 3},  {21, 2, T_NAV_SLOT_MOB, 3},  {22, 3, T_NAV_SLOT_WAYPOINT, 3},
      {23, 2, T_NAV_SLOT_TEMPORARY, 2}, {24, 1, T_NAV_SLOT_FREE, 1},
  };
  auto lay = [&cases, this](bool bCurrent) {
    for (const Case& c : cases) {
      WAYPOINT wp = waypoint(40 + c.u16Slot, false, "OLD");
      wp.u8Status = c.u8Status;
      std::array<U8, T_NAV_WAYPOINT_BYTES> abRecord{};
      T_NAV_vEncodeWaypoint(&wp, abRecord);
      BYTES ab{0x10, 0x42, 0x02, 0x00, 2, bCurrent ? U8{3} : c.u8Version, static_cast<U8>(c.u16Slot), 0};
      ab.insert(ab.end(), abRecord.begin(), abRecord.end());
      writeFile("/usr/varnoth/wpts/" + std::to_string(c.u16Slot), ab);
    }
  };
  // A scan of current files before (as a test or a tool may run one) must
  // not hide the old versions from the start.
  lay(true);
  scanAfresh();
  lay(false);
  T_NAV_vInitTracksWaypointsRoutes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u16Slot);
    const BYTES ab = readFile("/usr/varnoth/wpts/" + std::to_string(c.u16Slot));
    ASSERT_EQ(ab.size(), 36u);
    EXPECT_EQ(ab[5], c.u8VersionAfter);
    EXPECT_EQ(ab[8] & 0x3F, c.u8Status);
  }
}

TEST_F(NavStream, NotSharedPointAtTheBottomGetsARootAfterTheReceive) {
  // A not-shared MOB point in slot 1 and nothing shared: the compaction
  // moves it up, so that the new root finds its shared slots, and the root
  // links it in its not-shared part. No root the receive's wipe built
  // stays named in its place.
  T_NAV_vInitTracksWaypointsRoutes();
  receiveAll(waypointItem(1, 9, "M", 0x83));
  const U16 u16Root = root();
  ASSERT_NE(u16Root, 0xFFFF);
  EXPECT_EQ(header(u16Root).u8Status, T_NAV_SLOT_GROUP_HEADER) << "a root names a header";
  const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  const auto pMob =
      std::find_if(pSlots, pSlots + 3000, [](const WAYPOINT& wp) { return wp.u8Status == T_NAV_SLOT_MOB; });
  ASSERT_NE(pMob, pSlots + 3000);
  EXPECT_TRUE(pMob->bWpNotShared);
  EXPECT_EQ(std::string(pMob->sName, 1), "M");
  EXPECT_EQ(
      std::count_if(pSlots, pSlots + 3000, [](const WAYPOINT& wp) { return wp.u8Status == T_NAV_SLOT_MOB; }),
      1);
  EXPECT_EQ(body(0xCFFF).u16Item[0], static_cast<U16>(pMob - pSlots));
}

namespace {

// The exchange's name of a store file: its unit path without the leading '/'.
std::map<std::string, BYTES> exchangeNames(const std::map<std::string, BYTES>& files) {
  std::map<std::string, BYTES> out;
  for (const auto& [sPath, ab] : files) out[sPath.substr(sPath.front() == '/' ? 1 : 0)] = ab;
  return out;
}

}  // namespace

// The navigation files and the transfer stream of one store, made by
// another build of the unit (scripts/cross-test runs this on the host and
// on the unit's processor, each reading what the other wrote): the same
// bytes, and each build loads the other's files into the same stream and
// stores the other's stream as the same files.
TEST_F(NavStreamStore, ExchangedWithAnotherBuild) {
  const SUPPORT_EXCHANGE eMode = SUPPORT_eExchange();
  if (eMode == SUPPORT_EXCHANGE::NONE) GTEST_SKIP() << "run by scripts/cross-test";
  fill();
  // A waypoint dated 31 December 2099: its date needs all 32 bits.
  const U16 late = addWaypoint(4102444799u, false, "LATE");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), late));
  // The current track's log, steps of both signs, a gap and a long jump.
  auto pTrack = NAV_pNewTrack();
  POINT pt{1282080, 6094667};
  for (S32 i = 0; i < 60; ++i) {
    pt = POINT{pt.x + (i % 7) * 13 - 40, pt.y - (i % 5) * 9 + 17 + (i == 30 ? 90000 : 0)};
    SUPPORT_NAV_vRecordPoint(pTrack.get(), pt, static_cast<U16>(100 + i * 3), i == 20 ? TRUE : FALSE);
  }
  auto logFiles = [this] {
    std::map<std::string, BYTES> all;
    for (auto& [sName, ab] : folder(T_NAV_NVRAM_CR_TRACK_DIR)) {
      all[std::string(T_NAV_NVRAM_CR_TRACK_DIR) + "/" + sName] = ab;
    }
    return all;
  };
  std::map<std::string, BYTES> mine = exchangeNames(items());
  const std::map<std::string, BYTES> myLog = exchangeNames(logFiles());
  mine.insert(myLog.begin(), myLog.end());
  const BYTES stream = sendAll(true);
  ASSERT_GT(mine.size(), 6u);
  if (eMode == SUPPORT_EXCHANGE::WRITE) {
    std::map<std::string, BYTES> out = mine;
    out["stream.bin"] = stream;
    SUPPORT_vExchangeWrite("nav", out);
    return;
  }

  std::map<std::string, BYTES> theirs = SUPPORT_exchangeRead("nav");
  ASSERT_EQ(theirs.count("stream.bin"), 1u) << "the other build's files are missing";
  const BYTES theirStream = theirs["stream.bin"];
  theirs.erase("stream.bin");
  EXPECT_TRUE(theirStream == stream) << "the transfer streams differ";
  ASSERT_EQ(theirs.size(), mine.size());
  for (const auto& [sName, ab] : mine) EXPECT_TRUE(theirs.at(sName) == ab) << sName << " differs";

  // Their files loaded by this build: the same stream, the same track.
  for (const char* zDir :
       {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_CR_TRACK_DIR}) {
    for (auto& [sName, ab] : folder(zDir))
      ASSERT_EQ(std::remove(hostPath(std::string(zDir) + "/" + sName).c_str()), 0);
  }
  for (const auto& [sName, ab] : theirs) writeFile("/" + sName, ab);
  restart();
  EXPECT_TRUE(sendAll(true) == theirStream) << "their files loaded here give another stream";
  auto pLoaded = NAV_pNewTrack();
  T_NAV_NVRAM_vForget();
  T_NAV_NVRAM_vScanCurrentTrack(pLoaded.get());
  EXPECT_EQ(pLoaded->sHeader.u16Count, pTrack->sHeader.u16Count);
  EXPECT_EQ(pLoaded->sHeader.ptLast.x, pt.x);
  EXPECT_EQ(pLoaded->sHeader.ptLast.y, pt.y);
  for (U32 k = 1; k < pTrack->sHeader.u16Count; ++k) {
    const auto& a = pLoaded->aDelta[(pLoaded->sHeader.u16FirstDelta + k - 1) % T_NAV_TRACK_DELTAS];
    const auto& b = pTrack->aDelta[(pTrack->sHeader.u16FirstDelta + k - 1) % T_NAV_TRACK_DELTAS];
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.u16Depth == b.u16Depth) << "step " << k;
  }

  // Their stream received by this build: the same item files.
  receiveAll(theirStream);
  std::map<std::string, BYTES> received = exchangeNames(items());
  for (const auto& [sName, ab] : received) EXPECT_TRUE(theirs.at(sName) == ab) << sName << " differs";
  EXPECT_EQ(received.size() + myLog.size(), theirs.size());
}

}  // namespace test_stream
