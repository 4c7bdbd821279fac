// Records, identifiers and accessors of the navigation data store: the byte
// images of the item files, each loading back equal.
#include <cstring>
#include <memory>

#include "navdata/t_nav_group_data.h"
#include "navdata_fixture.h"

namespace test_records {

namespace {

// Every encoded field gets a distinct value, so a field that the save and load drop or swap shows
// up.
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

// A hidden three-point route naming slots 17, 18 and 40.
ROUTE route2() {
  ROUTE rt{};
  rt.nCount = 3;
  rt.bHide = TRUE;
  rt.u32DateTime = 1773303300;
  std::strcpy(rt.sName, "R1");
  rt.anWaypoint[0] = 17;
  rt.anWaypoint[1] = 18;
  rt.anWaypoint[2] = 40;
  return rt;
}

// Comparing field by field keeps padding bytes out of it; the name is compared on all 12 bytes,
// including those after its terminator.
bool sameWaypoint(const WAYPOINT& a, const WAYPOINT& b) {
  return a.u8Status == b.u8Status && a.bHide == b.bHide && a.bWpNotShared == b.bWpNotShared &&
         a.u8Icon == b.u8Icon && a.u16Depth == b.u16Depth && a.u32DateTime == b.u32DateTime &&
         a.pt.x == b.pt.x && a.pt.y == b.pt.y && std::memcmp(a.sName, b.sName, 12) == 0;
}

// Returns the first n bytes, or the whole image if it is shorter, so a short file fails the
// comparison instead of being read past its end.
BYTES prefix(const BYTES& ab, size_t n) { return BYTES(ab.begin(), ab.begin() + std::min(n, ab.size())); }

TEST_F(NavData, WaypointFileBytesAndLoadBack) {
  const WAYPOINT wp = slot17();
  T_NAV_NVRAM_vSaveWaypoint(&wp, 17, FALSE);
  const BYTES file = readFile("/usr/varnoth/wpts/17");
  // 36 bytes: the 8 bytes before the '|' in the hex form the file header, and the 28 after it the
  // record.
  ASSERT_EQ(file.size(), 36u);
  EXPECT_EQ(file, NAV_hex("10 42 02 00 02 03 11 00 | 01 03 D2 04 04 76 B2 69 20 90 13 00 "
                          "4B FF 5C 00 57 50 30 31 37 00 00 00 00 00 00 00"));
  // Reloading from the files proves the bytes load back to the same waypoint.
  scanAfresh();
  EXPECT_TRUE(sameWaypoint(*T_NAV_pGetWaypoint(17), wp));

  // The first byte: status, hidden, not shared.
  WAYPOINT mob = wp;
  mob.u8Status = T_NAV_SLOT_MOB;
  mob.bHide = TRUE;
  mob.bWpNotShared = TRUE;
  T_NAV_NVRAM_vSaveWaypoint(&mob, 2998, FALSE);
  // Index 8 is the first byte after the header.
  EXPECT_EQ(readFile("/usr/varnoth/wpts/2998").at(8), 0xC3);
  scanAfresh();
  EXPECT_TRUE(sameWaypoint(*T_NAV_pGetWaypoint(2998), mob));
}

TEST_F(NavData, GroupSlotsKeepTheirLayouts) {
  WAYPOINT raw{};
  GROUP_SLOT g{};
  g.sHeader.u8Status = T_NAV_SLOT_GROUP_HEADER;
  g.sHeader.bWpNotShared = TRUE;
  g.sHeader.u8Icon = 1;
  g.sHeader.u32DateTime = 0x01020304;
  g.sHeader.u16ParentIndex = 0xC005;
  g.sHeader.u16FirstBodyIndex = 0xC007;
  std::strcpy(g.sHeader.sName, "Home");
  // The group header is copied raw into a WAYPOINT because the save takes waypoint slots; the file
  // must still show the group layout.
  std::memcpy(&raw, &g, sizeof g);
  T_NAV_NVRAM_vSaveWaypoint(&raw, 6, FALSE);
  EXPECT_EQ(readFile("/usr/varnoth/wpts/6"),
            NAV_hex("10 42 02 00 02 03 06 00 | 90 01 00 00 04 03 02 01 05 C0 00 00 07 C0 00 00 "
                    "48 6F 6D 65 00 00 00 00 00 00 00 00"));

  GROUP_SLOT b{};
  b.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
  // The next link is the root's not-shared body id, read back as 0xCFFF below.
  b.sBody.u16NextIndex = T_NAV_ROOT_NOT_SHARED_BODY_ID;
  for (U16& u16Item : b.sBody.u16Item) {
    u16Item = 0xFFFF;
  }
  b.sBody.u16Item[0] = 17;
  b.sBody.u16Item[11] = 0x8802;
  std::memcpy(&raw, &b, sizeof b);
  T_NAV_NVRAM_vSaveWaypoint(&raw, 7, FALSE);
  const BYTES body = readFile("/usr/varnoth/wpts/7");
  ASSERT_EQ(body.size(), 36u);
  EXPECT_EQ(prefix(body, 14), NAV_hex("10 42 02 00 02 03 07 00 | 11 00 FF CF 11 00"));
  // The twelfth item fills the last two bytes of the file.
  EXPECT_EQ(BYTES(body.end() - 2, body.end()), NAV_hex("02 88"));

  scanAfresh();
  // Slots 6 and 7 are asked for by their group ids, 0xC006 and 0xC007.
  const GROUP_SLOT* pHeader = T_NAV_pGetGroupSlot(0xC006);
  ASSERT_NE(pHeader, nullptr);
  EXPECT_EQ(pHeader->sHeader.u16ParentIndex, 0xC005);
  EXPECT_EQ(pHeader->sHeader.u16FirstBodyIndex, 0xC007);
  EXPECT_TRUE(pHeader->sHeader.bWpNotShared);
  EXPECT_STREQ(pHeader->sHeader.sName, "Home");
  const GROUP_SLOT* pBody = T_NAV_pGetGroupSlot(0xC007);
  ASSERT_NE(pBody, nullptr);
  EXPECT_EQ(pBody->sBody.u16NextIndex, 0xCFFF);
  EXPECT_EQ(pBody->sBody.u16Item[0], 17);
  EXPECT_EQ(pBody->sBody.u16Item[1], 0xFFFF);
  EXPECT_EQ(pBody->sBody.u16Item[11], 0x8802);
  // A waypoint's slot is no group slot.
  T_NAV_pGetWaypoint(8)->u8Status = T_NAV_SLOT_WAYPOINT;
  EXPECT_EQ(T_NAV_pGetGroupSlot(0xC008), nullptr);
}

TEST_F(NavData, RouteFileBytesAndLoadBack) {
  const ROUTE rt = route2();
  T_NAV_NVRAM_vSaveRoute(&rt, 2, FALSE);
  const BYTES file = readFile("/usr/varnoth/routes/2");
  ASSERT_EQ(file.size(), 136u);
  EXPECT_EQ(prefix(file, 19), NAV_hex("10 42 02 00 03 03 02 00 | 03 00 00 40 04 76 B2 69 52 31 00"));
  // The point list starts 28 bytes into the record, and these six bytes must be route2's three
  // points.
  EXPECT_EQ(BYTES(file.begin() + 8 + 28, file.begin() + 8 + 34), NAV_hex("11 00 12 00 28 00"));
  scanAfresh();
  const ROUTE* pLoaded = T_NAV_pGetRoute(2);
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(pLoaded->nCount, 3u);
  EXPECT_TRUE(pLoaded->bHide);
  // bRtNotShared was never set, so it loads back false.
  EXPECT_FALSE(pLoaded->bRtNotShared);
  EXPECT_EQ(pLoaded->u32DateTime, 1773303300u);
  EXPECT_STREQ(pLoaded->sName, "R1");
  EXPECT_EQ(std::memcmp(pLoaded->anWaypoint, rt.anWaypoint, sizeof rt.anWaypoint), 0);
}

TEST_F(NavData, TrackFileBytesAndBodyLoadBack) {
  // pTrack owns the track, and the save and checks get it by raw pointer.
  auto pTrack = NAV_pNewTrack();
  TRACK_HEADER& h = pTrack->sHeader;
  h.u16Count = 3;
  h.u16FirstDelta = 21834;
  h.ptFirst = POINT{1282080, 6094667};
  h.ptLast = POINT{1282100, 6094657};
  h.ptLowerLeft = POINT{1282080, 6094657};
  h.ptUpperRight = POINT{1282100, 6094667};
  // u16FirstDelta names entry 21834, found at the end of the ring; entry 0 has another depth, so
  // the two can be told apart.
  pTrack->aDelta[21834] = TRACK_DELTA_DEPTH_TRIPLE{10, -5, 1234};
  pTrack->aDelta[0] = TRACK_DELTA_DEPTH_TRIPLE{10, -5, 1300};
  std::strcpy(h.sName, "Trip");
  T_NAV_NVRAM_vSaveTrack(pTrack.get(), 4, FALSE);
  const BYTES file = readFile("/usr/varnoth/tracks/4");
  ASSERT_EQ(file.size(), 131080u);
  EXPECT_EQ(prefix(file, 16), NAV_hex("10 42 02 00 01 03 04 00 | 03 00 4A 55 00 00 00 00"));
  // The ring: entry 0 right after the header, entry 21834 at its end.
  EXPECT_EQ(BYTES(file.begin() + 68, file.begin() + 74), NAV_hex("0A 00 FB FF 14 05"));
  // The last entry ends two bytes short of the end of the file.
  EXPECT_EQ(BYTES(file.end() - 8, file.end() - 2), NAV_hex("0A 00 FB FF D2 04"));

  scanAfresh();
  EXPECT_EQ(T_NAV_pGetTrackHeader(4)->u16Count, 3);
  EXPECT_STREQ(T_NAV_pGetTrackHeader(4)->sName, "Trip");
  // The loaded body is handed back by T_NAV_NVRAM_vReleaseTrack at the end of the test.
  TRACK* pBody = T_NAV_NVRAM_pLoadTrack(4);
  EXPECT_EQ(pBody->sHeader.u16FirstDelta, 21834);
  EXPECT_EQ(pBody->sHeader.ptLast.x, 1282100);
  EXPECT_EQ(pBody->aDelta[0].u16Depth, 1300);
  EXPECT_EQ(pBody->aDelta[21834].y, -5);
  T_NAV_NVRAM_vReleaseTrack();
}

// The store's identifiers, and the wider forms a link in a group body
// takes (route and track told by the bits under 0xC800 alone).
TEST_F(NavData, IdentifiersAsOneTable) {
  // Unit id 0x0C0 makes 0x8000|0x0C0|5 an own track, while 0x8000|0x140|5 stays a track that is
  // not own; the id is reset to 0 at the end so other tests see no unit.
  T_NAV_GROUP_DATA_vSetu7UnitIDForTest(0x0C0);
  struct Case {
    U16 u16Id;
    NAV_ID_KIND eKind;
    S32 s32Index;
    bool bOwnTrack;
    NAV_ID_KIND eLink;
    S32 s32LinkIndex;
  };
  // Each row gives the store's view and the group link's view. 0xD005 is no store id but is group
  // 5 as a link; 0xCFFF is slot 2999 as a store id but never a link. Index limits are 2999 for
  // waypoints and groups and 49 for routes and tracks.
  const Case cases[] = {
      {0, NAV_ID_WAYPOINT, 0, false, NAV_ID_WAYPOINT, 0},
      {2999, NAV_ID_WAYPOINT, 2999, false, NAV_ID_WAYPOINT, 2999},
      {3000, NAV_ID_NONE, -1, false, NAV_ID_NONE, -1},
      {0x1005, NAV_ID_NONE, -1, false, NAV_ID_NONE, -1},  // bit 12: no waypoint
      {0xC000, NAV_ID_GROUP, 0, false, NAV_ID_GROUP, 0},
      {0xC000 | 2999, NAV_ID_GROUP, 2999, false, NAV_ID_GROUP, 2999},
      {0xC000 | 3000, NAV_ID_NONE, -1, false, NAV_ID_NONE, -1},
      {0xD005, NAV_ID_NONE, -1, false, NAV_ID_GROUP, 5},     // bit 12 set
      {0xCFFF, NAV_ID_GROUP, 2999, false, NAV_ID_NONE, -1},  // a body's name, never a link
      {0x8800 | 49, NAV_ID_ROUTE, 49, false, NAV_ID_ROUTE, 49},
      {0x8800 | 50, NAV_ID_NONE, -1, false, NAV_ID_NONE, -1},
      {0x9800 | 2, NAV_ID_NONE, -1, false, NAV_ID_ROUTE, 2},  // route with bit 12
      {0xA800 | 2, NAV_ID_NONE, -1, false, NAV_ID_ROUTE, 2},  // route with bit 13
      {0x8000 | 0x0C0 | 5, NAV_ID_TRACK, 5, true, NAV_ID_TRACK, 5},
      {0x8000 | 0x140 | 5, NAV_ID_TRACK, 5, false, NAV_ID_TRACK, 5},  // another unit's track
      {0x8000 | 0x0C0 | 50, NAV_ID_NONE, -1, false, NAV_ID_NONE, -1},
      {0xFFFF, NAV_ID_NONE, -1, false, NAV_ID_NONE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "id 0x" << c.u16Id);
    EXPECT_EQ(T_NAV_eGetIdKind(c.u16Id), c.eKind);
    EXPECT_EQ(T_NAV_s32GetIdIndex(c.u16Id), c.s32Index);
    EXPECT_EQ(T_NAV_bIsOwnTrackId(c.u16Id) != FALSE, c.bOwnTrack);
    EXPECT_EQ(T_NAV_GROUP_DATA_eGetLinkKind(c.u16Id), c.eLink);
    EXPECT_EQ(T_NAV_GROUP_DATA_s32GetLinkIndex(c.u16Id), c.s32LinkIndex);
  }
  T_NAV_GROUP_DATA_vSetu7UnitIDForTest(0);
}

TEST_F(NavData, AccessorsKeepToTheArrays) {
  // Indexes out of range give null, while a free slot in range still gives its pointer.
  EXPECT_EQ(T_NAV_pGetWaypoint(0xFFFF), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypoint(3000), nullptr);
  ASSERT_NE(T_NAV_pGetWaypoint(2999), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->u8Status, T_NAV_SLOT_FREE);  // a free slot is handed out
  EXPECT_EQ(T_NAV_pGetRoute(50), nullptr);
  EXPECT_EQ(T_NAV_pGetTrackHeader(50), nullptr);
  // With a null first argument, the EX form gives the same pointer as the plain one.
  EXPECT_EQ(T_NAV_pGetWaypointEX(nullptr, 7), T_NAV_pGetWaypoint(7));

  // Bounds as a run starts: the separators are not set.
  EXPECT_EQ(T_NAV_s16GetMinLockWaypointIndex(), 2999);
  EXPECT_EQ(T_NAV_s16GetMinLockRouteIndex(), 49);
  EXPECT_TRUE(T_NAV_TWR_bDisableShareLockSeperator(TRUE));

  // Share bits by identifier.
  T_NAV_pGetWaypoint(2998)->bWpNotShared = TRUE;
  T_NAV_pGetWaypoint(2999)->bWpNotShared = TRUE;
  T_NAV_pGetRoute(49)->bRtNotShared = TRUE;
  struct Case {
    U16 u16Id;
    bool bNotShared;
  };
  // Only the marked waypoint, the group id over that slot and the marked route read as not shared.
  // 0xCFFF reads as shared even though slot 2999 is marked, as do a track id, route 60 past the
  // table and 0xFFFF.
  const Case cases[] = {{2998, true},        {0xC000 | 2998, true}, {0x8800 | 49, true},  {0x8800 | 1, false},
                        {1, false},          {0xCFFF, false},       {0x8000 | 49, false}, {0xFFFF, false},
                        {0x8800 | 60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "id 0x" << c.u16Id);
    EXPECT_EQ(T_NAV_bIsNotSharedLink(c.u16Id) != FALSE, c.bNotShared);
    // Both forms must agree for every id.
    EXPECT_EQ(T_NAV_bIsNotSharedLinkEX(nullptr, c.u16Id) != FALSE, c.bNotShared);
  }
}

TEST_F(NavData, RouteSlotWithADateIsInUse) {
  // A route without points but with a date is stored and read back as is.
  ROUTE rt{};
  // The route has a date but no points.
  rt.u32DateTime = 5;
  T_NAV_NVRAM_vSaveRoute(&rt, 9, FALSE);
  scanAfresh();
  EXPECT_EQ(T_NAV_pGetRoute(9)->nCount, 0u);
  EXPECT_EQ(T_NAV_pGetRoute(9)->u32DateTime, 5u);
}

}  // namespace

namespace {

TEST(NavIcons, EveryWaypointIconHasItsLargePicture) {
  // Each icon must have a 32 by 32 picture that differs from every earlier icon's, except for the
  // one pair allowed below.
  for (U32 i = 0; i < NUM_NAV_ICONS; ++i) {
    SCOPED_TRACE(testing::Message() << "icon " << i);
    ASSERT_NE(g_NAV_Icons_Large[i], nullptr);
    EXPECT_EQ(G_ICON_u32GetWidth(g_NAV_Icons_Large[i]), 32u);
    EXPECT_EQ(G_ICON_u32GetHeight(g_NAV_Icons_Large[i]), 32u);
    for (U32 k = 0; k < i; ++k) {
      // One picture per icon, but the position-hold mark shows the waypoint's.
      if (!(i == DEXEL_STAYMARK_ICON && k == WAYPOINT1_ICON)) {
        EXPECT_NE(g_NAV_Icons_Large[i], g_NAV_Icons_Large[k]) << "same as " << k;
      }
    }
  }
  // That pair must share one picture.
  EXPECT_EQ(g_NAV_Icons_Large[DEXEL_STAYMARK_ICON], g_NAV_Icons_Large[WAYPOINT1_ICON]);
}

}  // namespace

}  // namespace test_records
