// Sharing the shared part with another unit: the header-less converters,
// the sync buffer and its hashes, a received set, the replacement from a
// data space, the delete that keeps the slots, and the backup.
#include <zlib.h>

#include <cstring>

#include "platform/h_memory.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr_space.h"
#include "navdata/t_nav_twr_sync.h"
#include "sync_fixture.h"

namespace test_sync {

namespace {

U32 crcOf(const U8* p, size_t n) {
  return static_cast<U32>(crc32(0, n == 0 ? Z_NULL : p, static_cast<uInt>(n)));
}

}  // namespace

// Records of each layout: the host image (the file's little-endian record)
// and its wire form, both ways.
TEST_F(NavSync, HeaderlessRecordsSwapTheirNumbers) {
  struct Case {
    const char* zWhat;
    U8 u8Type;
    const char* zHost;
    const char* zWire;
  };
  const Case cases[] = {
      {"waypoint", T_NAV_DATA_GND_SLOT,
       "81 05 34 12 04 03 02 01 33 22 11 00 FE FF FF FF 41 42 00 00 00 00 00 00 00 00 00 00",
       "81 05 12 34 01 02 03 04 00 11 22 33 FF FF FF FE 41 42 00 00 00 00 00 00 00 00 00 00"},
      {"group header as a slot", T_NAV_DATA_GND_SLOT,
       "50 01 00 00 0D 0C 0B 0A FF FF 00 00 02 C0 00 00 48 00 00 00 00 00 00 00 00 00 00 00",
       "50 01 00 00 0A 0B 0C 0D FF FF 00 00 C0 02 00 00 48 00 00 00 00 00 00 00 00 00 00 00"},
      {"group body as a slot", T_NAV_DATA_GND_SLOT,
       "11 00 FF CF 05 00 00 88 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 07 00",
       "11 00 CF FF 00 05 88 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00 07"},
      {"free slot: nothing", T_NAV_DATA_GND_SLOT,
       "40 00 34 12 04 03 02 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "40 00 34 12 04 03 02 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"header by its type", T_NAV_DATA_GND_GROUP_HEADER,
       "01 00 02 01 04 03 02 01 06 05 08 07 0A 09 0C 0B 00 00 00 00 00 00 00 00 00 00 00 00",
       "01 00 01 02 01 02 03 04 05 06 07 08 09 0A 0B 0C 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"unknown type: nothing", 9,
       "01 00 02 01 04 03 02 01 06 05 08 07 0A 09 0C 0B 00 00 00 00 00 00 00 00 00 00 00 00",
       "01 00 02 01 04 03 02 01 06 05 08 07 0A 09 0C 0B 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    BYTES ab = NAV_hex(c.zHost);
    T_NAV_DATA_vGNDHostToBigEndian(c.u8Type, ab.data());
    EXPECT_EQ(ab, NAV_hex(c.zWire));
    T_NAV_DATA_vGNDBigEndianToHost(3, c.u8Type, ab.data());
    EXPECT_EQ(ab, NAV_hex(c.zHost));
  }
}

// Routes and tracks convert only their meaningful entries, counted in host
// order both ways; a count above the table converts the table alone.
TEST_F(NavSync, RoutesAndTracksConvertTheirCountedEntries) {
  for (const U32 nCount : {2u, 50u, 0x3FFFFFFFu}) {
    SCOPED_TRACE(nCount);
    ROUTE r = route(0x11223344, {});
    r.nCount = nCount;
    r.bHide = TRUE;
    for (U16 k = 0; k < 50; ++k) r.anWaypoint[k] = static_cast<U16>(0x0100 + k);
    BYTES ab(T_NAV_ROUTE_BYTES);
    T_NAV_vEncodeRoute(&r, std::span<U8, T_NAV_ROUTE_BYTES>(ab.data(), ab.size()));
    const BYTES host = ab;
    T_NAV_DATA_vGNDHostToBigEndian(T_NAV_DATA_GND_ROUTE, ab.data());
    const U32 u32First = (nCount & 0x3FFFFFFF) | 0x40000000;
    EXPECT_EQ(ab[0], u32First >> 24);
    EXPECT_EQ(ab[3], u32First & 0xFF);
    EXPECT_EQ(ab[4], 0x11);
    const U32 nSwapped = std::min<U32>(nCount, 50);
    for (U32 k = 0; k < 50; ++k) {
      const U8 u8High = ab[28 + 2 * k];
      EXPECT_EQ(u8High, k < nSwapped ? 0x01 : k) << "point " << k;
    }
    T_NAV_DATA_vGNDBigEndianToHost(0, T_NAV_DATA_GND_ROUTE, ab.data());
    EXPECT_EQ(ab, host);
  }
  auto pTrack = NAV_pNewTrack();
  pTrack->sHeader.u16Count = 3;
  pTrack->sHeader.u32DateTime = 0x01020304;
  pTrack->sHeader.ptUpperRight = POINT{-2, 5};
  for (U32 k = 0; k < 4; ++k) pTrack->aDelta[k] = TRACK_DELTA_DEPTH_TRIPLE{1, -1, 0x0102};
  BYTES ab(T_NAV_TRACK_BYTES);
  T_NAV_vEncodeTrack(pTrack.get(), std::span<U8, T_NAV_TRACK_BYTES>(ab.data(), ab.size()));
  const BYTES host = ab;
  T_NAV_DATA_vGNDHostToBigEndian(T_NAV_DATA_GND_TRACK, ab.data());
  EXPECT_EQ(BYTES(ab.begin(), ab.begin() + 8), NAV_hex("00 03 00 00 01 02 03 04"));
  EXPECT_EQ(BYTES(ab.begin() + 32, ab.begin() + 40), NAV_hex("FF FF FF FE 00 00 00 05"));
  EXPECT_EQ(BYTES(ab.begin() + 60, ab.begin() + 66), NAV_hex("00 01 FF FF 01 02"));
  EXPECT_EQ(BYTES(ab.begin() + 72, ab.begin() + 78), NAV_hex("00 01 FF FF 01 02"));  // the third
  EXPECT_EQ(BYTES(ab.begin() + 78, ab.begin() + 84), NAV_hex("01 00 FF FF 02 01"));  // beyond the count
  T_NAV_DATA_vGNDBigEndianToHost(0, T_NAV_DATA_GND_TRACK, ab.data());
  EXPECT_EQ(ab, host);
}

// No shared data: the buffer is its 12-byte head with a CRC of 0.
TEST_F(NavSync, NothingSharedGivesAnEmptyBuffer) {
  T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
  T_NAV_TWR_vSetRouteBoundsForTest(-1, 49, -1);
  slots()[2999] = waypoint(1, true, "L");
  BYTES ab(T_NAV_SYNC_MAX_BYTES, 0xEE);
  EXPECT_EQ(T_NAV_pGetGroupNavData(ab.data()), ab.data() + 12);
  EXPECT_EQ(BYTES(ab.begin(), ab.begin() + 13), NAV_hex("00 00 00 00 00 00 00 00 00 00 00 00 EE"));
  EXPECT_EQ(T_NAV_u32HashAllSharedNavData(), 0u);
}

// Shared slots 0-2 and one shared route, every field of each layout.
TEST_F(NavSync, SyncBufferByteTable) {
  WAYPOINT wp = waypoint(0x01020304, false, "ABC");
  wp.u16Depth = 0x1234;
  wp.pt = POINT{0x00112233, -2};
  slots()[0] = wp;
  GROUP_SLOT g{};
  g.sHeader = groupHeader(0x0A0B0C0D, false, "Home");
  g.sHeader.bHide = TRUE;
  g.sHeader.u8Icon = 1;
  g.sHeader.u16FirstBodyIndex = 0xC002;
  std::memcpy(&slots()[1], &g, sizeof g);
  GROUP_SLOT b{};
  b.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
  b.sBody.u16NextIndex = 0xCFFF;
  std::fill(std::begin(b.sBody.u16Item), std::end(b.sBody.u16Item), 0xFFFF);
  b.sBody.u16Item[0] = 0x0000;
  b.sBody.u16Item[1] = 0x8800;
  std::memcpy(&slots()[2], &b, sizeof b);
  ROUTE r = route(0x11223344, {0, 5});
  std::strcpy(r.sName, "R1");
  r.anWaypoint[2] = 0x1234;  // beyond the count: carries no meaning
  routes()[0] = r;
  slots()[2990] = waypoint(7, true, "L");  // not shared: not in the buffer
  T_NAV_TWR_vSetWaypointBoundsForTest(2, 2990, 1496);
  T_NAV_TWR_vSetRouteBoundsForTest(0, 49, 24);

  BYTES ab(T_NAV_SYNC_MAX_BYTES);
  const U8* pEnd = T_NAV_pBufferSendSyncedGroupNavDataToMeshwend(ab.data());
  ASSERT_EQ(pEnd - ab.data(), 12 + 3 * 28 + 128);
  ab.resize(static_cast<size_t>(pEnd - ab.data()));
  BYTES route0 = NAV_hex(
      "00 00 00 02 11 22 33 44 52 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      "00 00 00 05 34 12");
  route0.resize(128, 0);
  BYTES expected = NAV_hex(
      "00 00 00 00 00 03 00 01 00 00 00 00"
      "01 03 12 34 01 02 03 04 00 11 22 33 FF FF FF FE 41 42 43 00 00 00 00 00 00 00 00 00"
      "50 01 00 00 0A 0B 0C 0D FF FF 00 00 C0 02 00 00 48 6F 6D 65 00 00 00 00 00 00 00 00"
      "11 00 CF FF 00 00 88 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
  expected.insert(expected.end(), route0.begin(), route0.end());
  const U32 u32Crc = crcOf(expected.data() + 12, expected.size() - 12);
  expected[0] = static_cast<U8>(u32Crc >> 24);
  expected[1] = static_cast<U8>(u32Crc >> 16);
  expected[2] = static_cast<U8>(u32Crc >> 8);
  expected[3] = static_cast<U8>(u32Crc);
  EXPECT_EQ(ab, expected);
  EXPECT_EQ(T_NAV_u32HashAllSharedNavData(), u32Crc);
  EXPECT_EQ(T_NAV_u32HashAllSharedNavDataInBuffer(ab.data() + 12), u32Crc);
  // The three builders write the same buffer.
  BYTES back(T_NAV_SYNC_MAX_BYTES);
  BYTES plain(T_NAV_SYNC_MAX_BYTES);
  T_NAV_pBufferSendSyncedGroupNavDataBack(back.data());
  T_NAV_pGetGroupNavData(plain.data());
  EXPECT_TRUE(std::equal(ab.begin(), ab.end(), back.begin()));
  EXPECT_TRUE(std::equal(ab.begin(), ab.end(), plain.begin()));
}

// The whole-store hash sees a not-shared slot change; the shared one does
// not, and sees a shared change.
TEST_F(NavSync, HashesFollowTheirParts) {
  lay(3, 1);
  const U32 u32Shared = T_NAV_u32HashAllSharedNavData();
  const U32 u32All = T_NAV_u32HashAllNavData();
  slots()[2990].u16Depth = 77;
  EXPECT_EQ(T_NAV_u32HashAllSharedNavData(), u32Shared);
  EXPECT_NE(T_NAV_u32HashAllNavData(), u32All);
  const U32 u32AllNow = T_NAV_u32HashAllNavData();
  routes()[0].u32DateTime += 1;
  EXPECT_NE(T_NAV_u32HashAllSharedNavData(), u32Shared);
  EXPECT_NE(T_NAV_u32HashAllNavData(), u32AllNow);
}

// A received set replaces the shared slots and routes from 0 up; the shared
// ones beyond it go with their files; the unit's own data and bounds stay.
TEST_F(NavSync, ReceivedSetReplacesTheSharedPart) {
  lay(8, 3);
  BYTES abSlots;
  std::vector<WAYPOINT> sent;
  for (U32 i = 0; i < 5; ++i) {
    WAYPOINT wp = waypoint(500 + i, false, "N");
    wp.u16Depth = static_cast<U16>(i);
    sent.push_back(wp);
    const BYTES ab = wire(wp);
    abSlots.insert(abSlots.end(), ab.begin(), ab.end());
  }
  const ROUTE sentRoute = route(600, {1, 2, 3});
  const BYTES abRoutes = wire(sentRoute);
  const S16 s16Share = T_NAV_s16GetMaxShareWaypointIndex();
  T_NAV_vStoreAllSyncedGroupNavDataReceived(abSlots.data(), 5, abRoutes.data(), 1);
  for (U32 i = 0; i < 5; ++i) {
    EXPECT_EQ(encoded(slots()[i]), encoded(sent[i])) << i;
    const BYTES file = readFile(wpFile(i));
    ASSERT_EQ(file.size(), 36u) << i;
    EXPECT_EQ(BYTES(file.begin() + 8, file.end()), encoded(sent[i])) << i;
  }
  for (U32 i = 5; i < 8; ++i) {
    EXPECT_EQ(slots()[i].u8Status, T_NAV_SLOT_FREE) << i;
    EXPECT_FALSE(exists(wpFile(i))) << i;
  }
  EXPECT_EQ(slots()[2990].u32DateTime, 900u);
  EXPECT_TRUE(exists(wpFile(2990)));
  EXPECT_EQ(routes()[0].nCount, 3u);
  EXPECT_EQ(T_NAV_pGetOldRoute(0)->u32DateTime, 600u);
  EXPECT_TRUE(exists(routeFile(0)));
  for (U32 r = 1; r < 3; ++r) {
    EXPECT_EQ(routes()[r].u32DateTime, 0u);
    EXPECT_FALSE(exists(routeFile(r)));
    EXPECT_EQ(T_NAV_pGetOldRoute(r)->u32DateTime, 0u);
  }
  EXPECT_EQ(routes()[49].u32DateTime, 300u);
  EXPECT_EQ(T_NAV_s16GetMaxShareWaypointIndex(), s16Share);
  // The hash table follows the stored slots.
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[2], T_NAV_TWR_u16HashWaypoint(&sent[2]));
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[6], 0);
}

// A set or a single save that would reach the unit's own not-shared data,
// or lie past the arrays, changes nothing.
TEST_F(NavSync, ReceivedDataNeverReachesTheUnitsOwn) {
  lay(4, 2);
  put(6, waypoint(950, true, "M"));  // the not-shared partition reaches down to 6
  putRoute(3, route(960, {6}, true));
  T_NAV_TWR_vHashWaypoints();
  const BYTES abSlots(28 * 3001, 0x01);
  const BYTES abRoutes = [] {
    BYTES ab;
    for (int r = 0; r < 51; ++r) {
      const BYTES one = wire(route(700, {0}));
      ab.insert(ab.end(), one.begin(), one.end());
    }
    return ab;
  }();
  const BYTES one = wire(waypoint(800, false, "X"));
  const BYTES oneRoute = wire(route(801, {0}));
  struct Case {
    const char* zWhat;
    void (*op)(const BYTES& s, const BYTES& r, const BYTES& w, const BYTES& wr);
  };
  const Case cases[] = {
      {"seven slots over slot 6",
       [](const BYTES& s, const BYTES&, const BYTES&, const BYTES&) {
         T_NAV_vStoreAllSyncedGroupNavDataReceived(s.data(), 7, nullptr, 0);
       }},
      {"3001 slots",
       [](const BYTES& s, const BYTES&, const BYTES&, const BYTES&) {
         T_NAV_vStoreAllSyncedGroupNavDataReceived(s.data(), 3001, nullptr, 0);
       }},
      {"four routes over route 3",
       [](const BYTES& s, const BYTES& r, const BYTES&, const BYTES&) {
         T_NAV_vStoreAllSyncedGroupNavDataReceived(s.data(), 2, r.data(), 4);
       }},
      {"51 routes",
       [](const BYTES&, const BYTES& r, const BYTES&, const BYTES&) {
         T_NAV_vStoreAllSyncedGroupNavDataReceived(nullptr, 0, r.data(), 51);
       }},
      {"slots counted without their bytes",
       [](const BYTES&, const BYTES&, const BYTES&, const BYTES&) {
         T_NAV_vStoreAllSyncedGroupNavDataReceived(nullptr, 2, nullptr, 0);
       }},
      {"a slot save at 3000",
       [](const BYTES&, const BYTES&, const BYTES& w, const BYTES&) { T_NAV_vSaveGpWpSlot(3000, w.data()); }},
      {"a slot save into the not-shared slot",
       [](const BYTES&, const BYTES&, const BYTES& w, const BYTES&) { T_NAV_vSaveGpWpSlot(6, w.data()); }},
      {"a route save at 50", [](const BYTES&, const BYTES&, const BYTES&,
                                const BYTES& wr) { T_NAV_vSaveRouteSlot(50, wr.data()); }},
      {"a route save into the not-shared route",
       [](const BYTES&, const BYTES&, const BYTES&, const BYTES& wr) { T_NAV_vSaveRouteSlot(3, wr.data()); }},
      {"a route delete at 50",
       [](const BYTES&, const BYTES&, const BYTES&, const BYTES&) { T_NAV_vDeleteRouteSlot(50); }},
      {"a delete of the not-shared route",
       [](const BYTES&, const BYTES&, const BYTES&, const BYTES&) { T_NAV_vDeleteRouteSlot(3); }},
  };
  const SNAPSHOT before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    c.op(abSlots, abRoutes, one, oneRoute);
    EXPECT_TRUE(snapshot() == before);
  }
  // Within the room a single save and delete do their work.
  T_NAV_vSaveGpWpSlot(5, one.data());
  EXPECT_EQ(slots()[5].u32DateTime, 800u);
  EXPECT_TRUE(exists(wpFile(5)));
  T_NAV_vSaveRouteSlot(2, oneRoute.data());
  EXPECT_EQ(T_NAV_pGetOldRoute(2)->u32DateTime, 801u);
  T_NAV_vDeleteRouteSlot(2);
  EXPECT_FALSE(exists(routeFile(2)));
  EXPECT_EQ(T_NAV_pGetOldRoute(2)->u32DateTime, 0u);
}

TEST_F(NavSync, ReplacementFromADataSpace) {
  lay(6, 2);
  std::vector<WAYPOINT> aSlots(4);
  std::vector<ROUTE> aRoutes(1);
  aSlots[0] = waypoint(40, false, "A");
  aSlots[2] = waypoint(42, false, "C");  // slot 1 and 3 free
  aRoutes[0] = route(50, {0, 2});
  NAV_DATA_SPACE space{aSlots.data(), aRoutes.data(), nullptr, 4, 1, 0};

  // Refused whole: no space, no slots, or slots or routes over the unit's own.
  NAV_DATA_SPACE noSlots{nullptr, aRoutes.data(), nullptr, 4, 1, 0};
  NAV_DATA_SPACE zero{aSlots.data(), aRoutes.data(), nullptr, 0, 1, 0};
  std::vector<WAYPOINT> aMany(2991);
  NAV_DATA_SPACE overSlots{aMany.data(), nullptr, nullptr, 2991, 0, 0};
  std::vector<ROUTE> aRoutes50(50);
  NAV_DATA_SPACE overRoutes{aSlots.data(), aRoutes50.data(), nullptr, 4, 50, 0};
  const SNAPSHOT before = snapshot();
  for (NAV_DATA_SPACE* p :
       {static_cast<NAV_DATA_SPACE*>(nullptr), &noSlots, &zero, &overSlots, &overRoutes}) {
    EXPECT_FALSE(T_NAV_bReplaceSharedNavDataSpace(p));
    EXPECT_TRUE(snapshot() == before);
  }

  ASSERT_TRUE(T_NAV_bReplaceSharedNavDataSpace(&space));
  EXPECT_EQ(encoded(slots()[0]), encoded(aSlots[0]));
  EXPECT_EQ(slots()[1].u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(exists(wpFile(1)));  // the old slot's file goes with it
  EXPECT_TRUE(exists(wpFile(2)));
  EXPECT_EQ(T_NAV_s16GetMaxShareWaypointIndex(), 3);
  EXPECT_EQ(T_NAV_s16GetMaxShareRouteIndex(), 0);
  EXPECT_EQ(routes()[0].u32DateTime, 50u);
  EXPECT_EQ(T_NAV_pGetOldRoute(0)->u32DateTime, 50u);
  EXPECT_EQ(slots()[2990].u32DateTime, 900u);
  // Without routes the route bound becomes 0.
  NAV_DATA_SPACE noRoutes{aSlots.data(), nullptr, nullptr, 2, 0, 0};
  ASSERT_TRUE(T_NAV_bReplaceSharedNavDataSpace(&noRoutes));
  EXPECT_EQ(T_NAV_s16GetMaxShareWaypointIndex(), 1);
  EXPECT_EQ(T_NAV_s16GetMaxShareRouteIndex(), 0);
}

// The delete for a shared network: every item file goes, tracks and routes
// are cleared, the slots stay in memory.
TEST_F(NavSync, DeleteThatKeepsTheSlots) {
  lay(3, 2);
  auto pTrack = NAV_pNewTrack();
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{5, 2}, 0, FALSE);
  ASSERT_EQ(T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE), 0);
  T_NAV_vSetTrackVisibility(0, FALSE);
  H_DATABASE_bUpdateValueU32(DBID_CLRT, 1, P_NORMAL);
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, 12, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_vClearStoreCalls();
  const std::vector<BYTES> aBefore = snapshot().aSlots;

  T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(FALSE);
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(snapshot().aSlots, aBefore);
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) EXPECT_EQ(routes()[r].u32DateTime, 0u) << r;
  EXPECT_EQ(T_NAV_pGetOldRoute(49)->u32DateTime, 0u);
  EXPECT_EQ(T_NAV_pGetTrackHeader(0)->u16Count, 0);
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(0));
  S32 s32Counter = -1;
  EXPECT_TRUE(H_DATABASE_bFetchS32(DBID_SWID, &s32Counter, nullptr, nullptr));
  EXPECT_EQ(s32Counter, 0);
  EXPECT_GE(T_NAV_sGetStoreCalls().u32LastRouteMenu, 1u);
}

// One backup at a time; changes to the shared part, then the restore, give
// the files as they were and bounds from the arrays.
TEST_F(NavSync, BackupAndRestore) {
  lay(5, 2);
  T_NAV_vSolidStoreAllWaypointsRoutes();
  const SNAPSHOT before = snapshot();
  const auto blocks = H_MEMORY_FreeBlocks();
  EXPECT_FALSE(T_NAV_bRestoreAllWaypointsRoutes());
  ASSERT_TRUE(T_NAV_bBackupAllWaypointsRoutes());
  // Changes: a slot rewritten, one cleared, one added past the backup, a
  // route changed and one added.
  put(1, waypoint(111, false, "Z"));
  slots()[3] = WAYPOINT{};
  T_NAV_NVRAM_vDeleteWaypoint(3, FALSE);
  put(9, waypoint(119, false, "Y"));
  putRoute(0, route(222, {1}));
  putRoute(4, route(223, {9}));
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  EXPECT_FALSE(T_NAV_bBackupAllWaypointsRoutes()) << "a second backup while one is held";

  ASSERT_TRUE(T_NAV_bRestoreAllWaypointsRoutes());
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(T_NAV_s16GetMaxShareWaypointIndex(), 4);
  EXPECT_EQ(T_NAV_s16GetMaxShareRouteIndex(), 1);
  EXPECT_EQ(T_NAV_s16GetMinLockWaypointIndex(), 2990);
  EXPECT_EQ(H_MEMORY_FreeBlocks(), blocks) << "the backup's blocks are freed";
  EXPECT_FALSE(T_NAV_bRestoreAllWaypointsRoutes());
}

// A restore that would land on slots or routes the unit has since taken for
// its own data is refused, and the backup kept for later.
TEST_F(NavSync, RestoreKeepsTheUnitsOwnData) {
  lay(5, 2);
  ASSERT_TRUE(T_NAV_bBackupAllWaypointsRoutes());
  for (const bool bRoute : {false, true}) {
    SCOPED_TRACE(bRoute ? "a route" : "a slot");
    if (bRoute) {
      putRoute(1, route(990, {2990}, true));
    } else {
      put(4, waypoint(990, true, "O"));
    }
    const SNAPSHOT taken = snapshot();
    EXPECT_FALSE(T_NAV_bRestoreAllWaypointsRoutes());
    EXPECT_TRUE(snapshot() == taken);
    if (bRoute) {
      putRoute(1, route(201, {0, 1}));
    } else {
      put(4, waypoint(104, false, "S"));
    }
  }
  EXPECT_TRUE(T_NAV_bRestoreAllWaypointsRoutes()) << "the backup was kept";
}

// The rewrite of every file: slots and routes in use written from memory,
// free ones removed, temporary waypoints never on file.
TEST_F(NavSync, RewriteOfAllFilesFollowsMemory) {
  lay(3, 2);
  slots()[1] = WAYPOINT{};  // freed in memory, its file left behind
  WAYPOINT temp = waypoint(5, false, "T");
  temp.u8Status = T_NAV_SLOT_TEMPORARY;
  slots()[7] = temp;
  slots()[2].u16Depth = 42;  // changed in memory only
  routes()[0].u32DateTime = 4242;
  routes()[1] = ROUTE{};
  T_NAV_vSolidStoreAllWaypointsRoutes();
  EXPECT_FALSE(exists(wpFile(1)));
  EXPECT_FALSE(exists(wpFile(7)));
  EXPECT_FALSE(exists(routeFile(1)));
  const BYTES file = readFile(wpFile(2));
  ASSERT_EQ(file.size(), 36u);
  EXPECT_EQ(BYTES(file.begin() + 8, file.end()), encoded(slots()[2]));
  EXPECT_EQ(T_NAV_pGetOldRoute(0)->u32DateTime, 4242u);
  // What the next start reads is what memory held.
  const SNAPSHOT held = snapshot();
  scanAfresh();
  slots()[7] = temp;
  EXPECT_TRUE(snapshot() == held);
}

}  // namespace test_sync
