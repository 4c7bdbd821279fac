// Navigation data spaces and the import buffer: the twins with and without
// a space, the getters' bounds, the import fill, the integrity check, the
// space's collection and the two ways a space joins the store.
#include <functional>

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/u_nav.h"

#include "navdata/t_nav_group_data_space.h"
#include "navdata/t_nav_twr_space.h"
#include "sync_fixture.h"

namespace test_spaces {

namespace {

// The ids of the laid store.
struct LAID {
  U16 g;      // group "G" under the root
  U16 a, b;   // waypoints in "G"
  U16 r;      // route over a and b, in "G"
  U16 local;  // a not-shared waypoint in the root
  U16 loose;  // a waypoint no group links
  U16 t;      // a track id in the root
};
LAID s_laid;

// A space of its own arrays (the size of the store's).
struct SPACE {
  std::vector<WAYPOINT> aSlots = std::vector<WAYPOINT>(T_NAV_MAX_WAYPOINTS);
  std::vector<ROUTE> aRoutes = std::vector<ROUTE>(T_NAV_MAX_ROUTES);
  std::vector<TRACK_HEADER> aTracks = std::vector<TRACK_HEADER>(T_NAV_MAX_TRACKS);
  NAV_DATA_SPACE s{aSlots.data(),       aRoutes.data(),   aTracks.data(),
                   T_NAV_MAX_WAYPOINTS, T_NAV_MAX_ROUTES, T_NAV_MAX_TRACKS};
};

class NavSpaces : public NavSync {
 protected:
  // A store started as the unit starts, with a small tree.
  void lay() {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    H_DATABASE_vDeleteEntry(DBID_SNTV);
    start();
    s_laid.g = newGroup(7, false, "G");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.g));
    s_laid.a = addWaypoint(100, false, "A");
    s_laid.b = addWaypoint(101, false, "B");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, s_laid.a));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, s_laid.b));
    s_laid.r = addRoute(40, {s_laid.a, s_laid.b});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, s_laid.r));
    s_laid.local = addWaypoint(300, true, "L");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.local));
    s_laid.loose = addWaypoint(400, false, "X");
    auto pTrack = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{3, 2}, 0, FALSE);
    const U16 u16Track = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
    s_laid.t = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Track);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.t));
    // The spaces below build their trees at the store root's slot 0.
    ASSERT_EQ(root(), 0xC000);
  }

  // A space's slot, header and body, written and read whole.
  static void putGroup(SPACE& sp, U32 u32Slot, const GROUP_SLOT& g) {
    sp.aSlots[u32Slot] = WAYPOINT{};
    std::memcpy(static_cast<void*>(&sp.aSlots[u32Slot]), &g, sizeof g);
  }
  static GROUP_SLOT spaceSlot(SPACE& sp, U32 u32Slot) {
    GROUP_SLOT g{};
    std::memcpy(&g, static_cast<const void*>(&sp.aSlots[u32Slot]), sizeof g);
    return g;
  }
  static GROUP_SLOT headerSlot(U16 u16FirstBody, const char* zName, bool bNotShared = false,
                               U16 u16Parent = 0xC000) {
    GROUP_SLOT g{};
    g.sHeader = groupHeader(zName[0] == 'H' ? 0 : 9, bNotShared, zName);
    g.sHeader.u16FirstBodyIndex = u16FirstBody;
    g.sHeader.u16ParentIndex = u16Parent;
    return g;
  }
  static GROUP_SLOT bodySlot(U16 u16Next, std::vector<U16> links, bool bNotShared = false) {
    GROUP_SLOT g{};
    g.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
    g.sBody.bWpNotShared = bNotShared ? TRUE : FALSE;
    g.sBody.u16NextIndex = u16Next;
    std::fill(std::begin(g.sBody.u16Item), std::end(g.sBody.u16Item), 0xFFFF);
    std::copy(links.begin(), links.end(), g.sBody.u16Item);
    return g;
  }
  // A space with a root "Home" at the store root's slot: shared body in
  // slot 1 ending in 0xCFFF, not-shared body in slot 2999; the links given
  // go into the shared body.
  static void spaceRoot(SPACE& sp, std::vector<U16> links) {
    const U32 u32Root = static_cast<U32>(root() & 0x0FFF);
    putGroup(sp, u32Root, headerSlot(0xC001, "Home", false, 0xFFFF));
    putGroup(sp, 1, bodySlot(0xCFFF, links));
    putGroup(sp, 2999, bodySlot(0xFFFF, {}, true));
  }
};

}  // namespace

// Every twin with a null space does what its live twin does, result included,
// on equal stores: arrays and files alike.
TEST_F(NavSpaces, NullSpaceTwinsAreTheLiveOperations) {
  using OP = std::function<U64()>;
  auto ptr = [](const void* p) { return static_cast<U64>(reinterpret_cast<uintptr_t>(p)); };
  struct Case {
    const char* zWhat;
    OP live;
    OP twin;
  };
  static WAYPOINT wpNew;
  wpNew = waypoint(555, false, "N");
  static ROUTE rtNew;
  rtNew = route(556, {1});
  static GROUP_HEADER ghNew;
  ghNew = groupHeader(557, false, "H2");
  const std::vector<Case> cases = {
      {"route getter", [&] { return ptr(T_NAV_pGetRoute(s_laid.r & 0x7FF)); },
       [&] { return ptr(T_NAV_pGetRouteEX(nullptr, s_laid.r & 0x7FF)); }},
      {"track getter", [&] { return ptr(T_NAV_pGetTrackHeader(0)); },
       [&] { return ptr(T_NAV_pGetTrackHeaderEX(nullptr, 0)); }},
      {"group slot getter", [&] { return ptr(T_NAV_pGetGroupSlot(s_laid.g)); },
       [&] { return ptr(T_NAV_pGetGroupSlotEX(nullptr, s_laid.g)); }},
      {"waypoint getter", [&] { return ptr(T_NAV_pGetWaypoint(s_laid.a)); },
       [&] { return ptr(T_NAV_pGetWaypointEX(nullptr, s_laid.a)); }},
      {"share bit", [&] { return U64{T_NAV_bIsNotSharedLink(s_laid.local)}; },
       [&] { return U64{T_NAV_bIsNotSharedLinkEX(nullptr, s_laid.local)}; }},
      {"group slot allocation",
       [&] {
         L_MUTEX_Guard lock(RES_NAV_DATA);
         return U64{T_NAV_nAllocGroupSlot(FALSE)};
       },
       [&] {
         L_MUTEX_Guard lock(RES_NAV_DATA);
         return U64{T_NAV_nAllocGroupSlotEX(nullptr, FALSE)};
       }},
      {"group slot release",
       [&] {
         T_NAV_vFreeGroupSlot(s_laid.g);
         return U64{0};
       },
       [&] {
         T_NAV_vFreeGroupSlotEX(nullptr, s_laid.g);
         return U64{0};
       }},
      {"group slot store",
       [&] {
         GROUP_SLOT g{};
         g.sHeader = ghNew;
         return U64{T_NAV_bSetGroupSlot(s_laid.g, &g)};
       },
       [&] {
         GROUP_SLOT g{};
         g.sHeader = ghNew;
         return U64{T_NAV_bSetGroupSlotEX(nullptr, s_laid.g, &g)};
       }},
      {"waypoint add",
       [&] {
         WAYPOINT wp = wpNew;
         return U64{T_NAV_u16WaypointAdd(&wp, FALSE, FALSE)};
       },
       [&] {
         WAYPOINT wp = wpNew;
         return U64{T_NAV_u16WaypointAddEX(nullptr, &wp, FALSE)};
       }},
      {"waypoint add (n)",
       [&] {
         WAYPOINT wp = wpNew;
         return U64{T_NAV_nAddWaypoint(&wp, TRUE)};
       },
       [&] {
         WAYPOINT wp = wpNew;
         return U64{T_NAV_nAddWaypointEX(nullptr, &wp, TRUE)};
       }},
      {"waypoint delete", [&] { return U64{T_NAV_bDeleteWaypoint(s_laid.loose, FALSE)}; },
       [&] { return U64{T_NAV_bDeleteWaypointEX(nullptr, s_laid.loose, FALSE)}; }},
      {"waypoints exist", [&] { return U64{T_NAV_bWaypointsExist()}; },
       [&] { return U64{T_NAV_bWaypointsExistEX(nullptr)}; }},
      {"waypoint finder",
       [&] {
         WAYPOINT wp = *T_NAV_pGetWaypoint(s_laid.b);
         return U64{T_NAV_GROUP_u16FindWaypoint(&wp)};
       },
       [&] {
         WAYPOINT wp = *T_NAV_pGetWaypoint(s_laid.b);
         return U64{T_NAV_TWR_u16FindWaypointEX(nullptr, &wp)};
       }},
      {"track add",
       [&] {
         auto p = NAV_pNewTrack();
         U_NAV_vAddTrackPoint(p.get(), POINT{9, 9}, 0, FALSE);
         return U64{T_NAV_nAddTrack(p.get(), 88, "U", FALSE)};
       },
       [&] {
         auto p = NAV_pNewTrack();
         U_NAV_vAddTrackPoint(p.get(), POINT{9, 9}, 0, FALSE);
         char acName[] = "U";
         return U64{T_NAV_nAddTrackEX(nullptr, p.get(), 88, acName, FALSE, 17)};
       }},
      {"track delete",
       [&] {
         T_NAV_vDeleteTrack(0, FALSE);
         return U64{0};
       },
       [&] {
         T_NAV_vDeleteTrackEX(nullptr, 0, FALSE);
         return U64{0};
       }},
      {"track visibility", [&] { return U64{T_NAV_bGetTrackVisibility(0)}; },
       [&] { return U64{T_NAV_bGetTrackVisibilityEX(nullptr, 0)}; }},
      {"route delete", [&] { return U64{T_NAV_bDeleteRoute(s_laid.r & 0x7FF, FALSE)}; },
       [&] { return U64{T_NAV_bDeleteRouteEX(nullptr, s_laid.r & 0x7FF, FALSE)}; }},
      {"free route",
       [&] {
         L_MUTEX_Guard lock(RES_NAV_DATA);
         return U64{T_NAV_u16FindAvailableRoute(TRUE)};
       },
       [&] {
         L_MUTEX_Guard lock(RES_NAV_DATA);
         return U64{T_NAV_u16FindAvailableRouteEX(nullptr, TRUE)};
       }},
      {"route add",
       [&] {
         ROUTE r = rtNew;
         return U64{T_NAV_u16RouteAdd(&r)};
       },
       [&] {
         ROUTE r = rtNew;
         return U64{T_NAV_u16RouteAddEX(nullptr, &r)};
       }},
      {"route add (n)",
       [&] {
         ROUTE r = rtNew;
         return U64{T_NAV_nAddRoute(&r)};
       },
       [&] {
         ROUTE r = rtNew;
         return U64{T_NAV_nAddRouteEX(nullptr, &r)};
       }},
      {"route store",
       [&] {
         ROUTE r = rtNew;
         L_MUTEX_Guard lock(RES_NAV_DATA);
         T_NAV_vRouteStore(7, &r, FALSE, FALSE);
         return U64{0};
       },
       [&] {
         ROUTE r = rtNew;
         L_MUTEX_Guard lock(RES_NAV_DATA);
         T_NAV_vRouteStoreEX(nullptr, 7, &r, FALSE);
         return U64{0};
       }},
      {"route save",
       [&] {
         ROUTE r = rtNew;
         (void)T_NAV_bSaveRoute(8, &r, FALSE);
         return U64{0};
       },
       [&] {
         ROUTE r = rtNew;
         T_NAV_vSaveRouteEX(nullptr, 8, &r, FALSE);
         return U64{0};
       }},
      {"new group",
       [&] {
         GROUP_HEADER h = ghNew;
         return U64{T_NAV_GROUP_DATA_nNewGroup(&h)};
       },
       [&] {
         GROUP_HEADER h = ghNew;
         return U64{T_NAV_GROUP_DATA_nNewGroupEX(nullptr, &h)};
       }},
      {"group change",
       [&] {
         GROUP_HEADER h = header(s_laid.g);
         h.u8Icon = 9;
         return U64{T_NAV_GROUP_DATA_bModifyGroup(s_laid.g, &h)};
       },
       [&] {
         GROUP_HEADER h = header(s_laid.g);
         h.u8Icon = 9;
         return U64{T_NAV_GROUP_DATA_bModifyGroupEX(nullptr, s_laid.g, &h)};
       }},
      {"group delete", [&] { return U64{T_NAV_GROUP_DATA_bDeleteGroup(s_laid.g)}; },
       [&] { return U64{T_NAV_GROUP_DATA_bDeleteGroupEX(nullptr, s_laid.g)}; }},
      {"link", [&] { return U64{T_NAV_GROUP_DATA_bAddLink(s_laid.g, s_laid.loose)}; },
       [&] { return U64{T_NAV_GROUP_DATA_bAddLinkEX(nullptr, s_laid.g, s_laid.loose)}; }},
      {"unlink", [&] { return U64{T_NAV_GROUP_DATA_bRemoveLink(s_laid.g, s_laid.a)}; },
       [&] { return U64{T_NAV_GROUP_DATA_bRemoveLinkEX(nullptr, s_laid.g, s_laid.a)}; }},
      {"link replaced", [&] { return U64{T_NAV_GROUP_DATA_bReplaceLink(s_laid.g, s_laid.a, s_laid.loose)}; },
       [&] { return U64{T_NAV_GROUP_DATA_bReplaceLinkEX(nullptr, s_laid.g, s_laid.a, s_laid.loose)}; }},
      {"route append", [&] { return U64{T_NAV_GROUP_DATA_bRouteAddLink(s_laid.r, s_laid.local)}; },
       [&] { return U64{T_NAV_GROUP_DATA_bRouteAddLinkEX(nullptr, s_laid.r, s_laid.local)}; }},
      {"route point removed", [&] { return U64{T_NAV_GROUP_DATA_bRouteRemoveLink(s_laid.r, s_laid.a)}; },
       [&] { return U64{T_NAV_GROUP_DATA_bRouteRemoveLinkEX(nullptr, s_laid.r, s_laid.a)}; }},
      {"collection",
       [&] {
         T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
         return U64{0};
       },
       [&] {
         T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(nullptr, root());
         return U64{0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    lay();
    const U64 u64Live = c.live();
    const SNAPSHOT live = snapshot();
    lay();
    const U64 u64Twin = c.twin();
    EXPECT_EQ(u64Twin, u64Live);
    EXPECT_TRUE(snapshot() == live);
    if (HasFailure()) break;
  }
}

// A space's getters answer below its counts and the arrays only; a freed
// space answers nothing. The import buffer keeps to its slots likewise.
TEST_F(NavSpaces, GettersKeepToTheSpace) {
  SPACE sp;
  sp.s.u16WaypointCount = 10;
  sp.s.u16RouteCount = 5;
  sp.s.u16TrackCount = 5;
  putGroup(sp, 9, bodySlot(0xFFFF, {}));
  sp.aSlots[2].bWpNotShared = TRUE;
  sp.aRoutes[4].bRtNotShared = TRUE;
  NAV_DATA_SPACE* p = &sp.s;
  EXPECT_EQ(T_NAV_pGetWaypointEX(p, 9), &sp.aSlots[9]);
  EXPECT_EQ(T_NAV_pGetWaypointEX(p, 10), nullptr);
  EXPECT_EQ(T_NAV_pGetRouteEX(p, 4), &sp.aRoutes[4]);
  EXPECT_EQ(T_NAV_pGetRouteEX(p, 5), nullptr);
  EXPECT_EQ(T_NAV_pGetTrackHeaderEX(p, 5), nullptr);
  EXPECT_NE(T_NAV_pGetGroupSlotEX(p, 0xC009), nullptr);
  EXPECT_EQ(T_NAV_pGetGroupSlotEX(p, 0xC00A), nullptr);
  EXPECT_EQ(T_NAV_pGetGroupSlotEX(p, 0xCFFF), nullptr) << "slot 2999 lies past the count";
  EXPECT_TRUE(T_NAV_bIsNotSharedLinkEX(p, 2));
  EXPECT_TRUE(T_NAV_bIsNotSharedLinkEX(p, 0x8804));
  EXPECT_FALSE(T_NAV_bIsNotSharedLinkEX(p, 0x8805));
  sp.s.u16WaypointCount = T_NAV_MAX_WAYPOINTS + 5;  // a count beyond the arrays
  EXPECT_EQ(T_NAV_pGetWaypointEX(p, 3000), nullptr);

  T_NAV_vInitializeNavDataBuffer();
  NAV_DATA_SPACE* pSelected = T_NAV_nGetSelectNavDataSpace();
  ASSERT_NE(T_NAV_pGetWaypointEX(pSelected, 2999), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypointEX(pSelected, 2999)->u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_pGetWaypointEX(pSelected, 3000), nullptr);
  EXPECT_NE(T_NAV_pGetRouteEX(pSelected, 49), nullptr);
  EXPECT_EQ(T_NAV_pGetRouteEX(pSelected, 50), nullptr);
  T_NAV_vFreeNavDataBuffer();
  EXPECT_EQ(T_NAV_nGetSelectNavDataSpace(), pSelected);
  EXPECT_EQ(pSelected->u16WaypointCount, 0);
  EXPECT_EQ(T_NAV_pGetWaypointEX(pSelected, 0), nullptr);
  EXPECT_EQ(T_NAV_pGetRouteEX(pSelected, 0), nullptr);
  EXPECT_EQ(T_NAV_pGetTrackHeaderEX(pSelected, 0), nullptr);
  WAYPOINT wp = waypoint(1, false, "A");
  EXPECT_EQ(T_NAV_u16WaypointAddEX(pSelected, &wp, TRUE), 0xFFFF);

  T_NAV_vInitializeImportingBuffer();
  WAYPOINT group{};
  const GROUP_SLOT g = headerSlot(0xFFFF, "G");
  std::memcpy(&group, &g, sizeof g);
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(2999);
  EXPECT_EQ(T_NAV_u16GroupAddFromMMC(&group, TRUE), 2999);
  EXPECT_NE(T_NAV_pGetGroupSlotFromMMC(0xCFFF), nullptr);
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(3000);
  EXPECT_EQ(T_NAV_pGetGroupSlotFromMMC(0xCFFF), nullptr);
  EXPECT_EQ(T_NAV_u16WaypointAddFromMMC(&wp, TRUE), 0xFFFF);
  EXPECT_EQ(T_NAV_pGetWaypointFromMMC(3000), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypointFromMMC(0xFFFF), nullptr);
  EXPECT_EQ(T_NAV_pGetRouteFromMMC(50), nullptr);
  EXPECT_EQ(T_NAV_pGetTrackHeaderFromMMC(50), nullptr);
  T_NAV_vFreeImportingBuffer();
  EXPECT_EQ(T_NAV_pGetWaypointDataSpaceOnMMC(), nullptr);
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 0);
}

// The import fill writes at its index and leaves the advance to the filler;
// the root's replacement takes group records only.
TEST_F(NavSpaces, ImportBufferFill) {
  T_NAV_vInitializeImportingBuffer();
  WAYPOINT a = waypoint(1, false, "A");
  WAYPOINT b = waypoint(2, false, "B");
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(4);
  EXPECT_EQ(T_NAV_u16WaypointAddFromMMC(&a, TRUE), 4);
  EXPECT_EQ(T_NAV_nAddWaypointFromMMC(&b, TRUE), 4);
  EXPECT_EQ(T_NAV_pGetWaypointFromMMC(4)->u32DateTime, 2u);
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(5);
  EXPECT_EQ(T_NAV_nAddWaypointFromMMC(&a, TRUE), 5);

  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(0);
  const WAYPOINT slot0 = *T_NAV_pGetWaypointFromMMC(0);
  EXPECT_EQ(T_NAV_u16ReplaceRootGroup(&a, TRUE), 0xFFFF);
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypointFromMMC(0), &slot0, sizeof slot0), 0);
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 0);
  WAYPOINT home{};
  const GROUP_SLOT h = headerSlot(0xFFFF, "Home", false, 0xFFFF);
  std::memcpy(&home, &h, sizeof h);
  EXPECT_EQ(T_NAV_nReplaceRootGroup(&home, TRUE), 0);
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 1);
  EXPECT_EQ(T_NAV_pGetRootSlotFromMMC(), reinterpret_cast<GROUP_SLOT*>(T_NAV_pGetWaypointFromMMC(0)));

  // Tracks go into the lowest header without points, routes into the
  // lowest route not in use.
  auto pTrack = NAV_pNewTrack();
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 1}, 0, FALSE);
  EXPECT_EQ(T_NAV_nAddTrackFromMMC(pTrack.get(), 66, nullptr, FALSE), 0);
  EXPECT_EQ(T_NAV_nAddTrackFromMMC(pTrack.get(), 67, nullptr, FALSE), 1);
  EXPECT_EQ(T_NAV_pGetTrackHeaderFromMMC(1)->u32DateTime, 67u);
  EXPECT_EQ(T_NAV_u16FindAvailableRouteFromMMC(), 0);
  ROUTE r = route(9, {0});
  T_NAV_vSaveRouteFromMMC(0, &r, FALSE);
  T_NAV_vSaveRouteFromMMC(0xFFFF, &r, FALSE);
  EXPECT_EQ(T_NAV_u16FindAvailableRouteFromMMC(), 1);
  T_NAV_vFreeImportingBuffer();
}

// A full space is collected from the root: the unreached waypoints go, the
// add still answers 0xFFFF; the tree's items stay.
TEST_F(NavSpaces, FullSpaceIsCollected) {
  lay();
  SPACE sp;
  NAV_DATA_SPACE* p = &sp.s;
  spaceRoot(sp, {5, 6});
  U32 u32Added = 0;
  for (U32 i = 0;; ++i) {
    WAYPOINT wp = waypoint(1000 + i, false, "F");
    const U16 u16Slot = T_NAV_u16WaypointAddEX(p, &wp, TRUE);
    if (u16Slot == 0xFFFF) break;
    ++u32Added;
    ASSERT_LT(u32Added, 3000u);
  }
  EXPECT_EQ(u32Added, 2997u);  // every slot but the root's three
  EXPECT_EQ(sp.aSlots[5].u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_EQ(sp.aSlots[6].u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_EQ(sp.aSlots[7].u8Status, T_NAV_SLOT_FREE) << "unreached: collected";
  EXPECT_EQ(sp.aSlots[1].u8Status, T_NAV_SLOT_GROUP_BODY);
  EXPECT_EQ(sp.aSlots[2999].u8Status, T_NAV_SLOT_GROUP_BODY);
  WAYPOINT wp = waypoint(1, false, "Z");
  EXPECT_EQ(T_NAV_nAddWaypointEX(p, &wp, TRUE), 2) << "the lowest slot the collection freed";

  // A space without a tree at the root keeps what it holds.
  SPACE flat;
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) flat.aSlots[i] = waypoint(1 + i, false, "F");
  EXPECT_EQ(T_NAV_nAllocGroupSlotEX(&flat.s, FALSE), 0xFFFF);
  EXPECT_EQ(flat.aSlots[0].u8Status, T_NAV_SLOT_WAYPOINT);
}

// The space's route append refuses a waypoint the route holds anywhere
// (the store's refuses only a repeat of the last point).
TEST_F(NavSpaces, RouteAppendInASpace) {
  SPACE sp;
  sp.aRoutes[3] = route(5, {10, 11, 12});
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLinkEX(&sp.s, 0x8803, 10));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLinkEX(&sp.s, 0x8803, 11));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRouteAddLinkEX(&sp.s, 0x8803, 13));
  EXPECT_EQ(sp.aRoutes[3].nCount, 4u);
  EXPECT_EQ(sp.aRoutes[3].anWaypoint[3], 13);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLinkEX(&sp.s, 0x8804, 13)) << "no route there";
  sp.aRoutes[3].nCount = 50;
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteAddLinkEX(&sp.s, 0x8803, 14));
  sp.aRoutes[3].nCount = 4;
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRouteRemoveLinkEX(&sp.s, 0x8803, 11));
  EXPECT_EQ(sp.aRoutes[3].nCount, 3u);
  EXPECT_EQ(sp.aRoutes[3].anWaypoint[1], 12);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRemoveLinkEX(&sp.s, 0x8803, 11));
}

// Links in a space: the root's not-shared items behind 0xCFFF, a new body
// when the chain is full, the first link that empties a body unchains it.
TEST_F(NavSpaces, LinksInASpace) {
  lay();
  SPACE sp;
  NAV_DATA_SPACE* p = &sp.s;
  spaceRoot(sp, {});
  sp.aSlots[10] = waypoint(1, true, "L");
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, root(), 10));
  EXPECT_EQ(spaceSlot(sp, 2999).sBody.u16Item[0], 10);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLinkEX(p, root(), 10)) << "linked already";
  for (U16 i = 20; i < 33; ++i) ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, root(), i));
  // The thirteenth went into a new shared body chained before 0xCFFF.
  const U16 u16Second = spaceSlot(sp, 1).sBody.u16NextIndex;
  ASSERT_NE(u16Second, 0xCFFF);
  EXPECT_EQ(spaceSlot(sp, u16Second & 0xFFF).sBody.u16NextIndex, 0xCFFF);
  EXPECT_EQ(spaceSlot(sp, u16Second & 0xFFF).sBody.u16Item[0], 32);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLinkEX(p, root(), 32));
  EXPECT_EQ(spaceSlot(sp, 1).sBody.u16NextIndex, 0xCFFF);
  EXPECT_EQ(sp.aSlots[u16Second & 0xFFF].u8Status, T_NAV_SLOT_FREE);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bReplaceLinkEX(p, root(), 21, 40));
  EXPECT_EQ(spaceSlot(sp, 1).sBody.u16Item[1], 40);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLinkEX(p, root(), 10));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRemoveLinkEX(p, root(), 10));
  // A space's adds take the lowest free slot whatever the partition.
  WAYPOINT notShared = waypoint(9, true, "N");
  EXPECT_EQ(T_NAV_u16WaypointAddEX(p, &notShared, TRUE), 2);
}

// The integrity check answers from the tree alone: TRUE with no defect,
// FALSE at the first defect of each kind.
TEST_F(NavSpaces, IntegrityCheck) {
  lay();
  struct Case {
    const char* zWhat;
    void (*build)(SPACE&);
    bool bIntegral;
  };
  const Case cases[] = {
      {"an empty root", [](SPACE& sp) { spaceRoot(sp, {}); }, true},
      {"no root at all", [](SPACE&) {}, true},
      {"a sound tree",
       [](SPACE& sp) {
         spaceRoot(sp, {5, 0xC006, 0x8802});
         sp.aSlots[5] = waypoint(1, false, "A");
         putGroup(sp, 6, headerSlot(0xC007, "G"));
         putGroup(sp, 7, bodySlot(0xFFFF, {8}));
         sp.aSlots[8] = waypoint(2, false, "B");
         sp.aRoutes[2] = route(3, {5, 8});
       },
       true},
      {"a link to a free slot", [](SPACE& sp) { spaceRoot(sp, {5}); }, false},
      {"a group reached twice",
       [](SPACE& sp) {
         spaceRoot(sp, {0xC006, 0xC006});
         putGroup(sp, 6, headerSlot(0xFFFF, "G"));
       },
       false},
      {"a body naming itself",
       [](SPACE& sp) {
         spaceRoot(sp, {0xC006});
         putGroup(sp, 6, headerSlot(0xC007, "G"));
         putGroup(sp, 7, bodySlot(0xC007, {}));
       },
       false},
      {"a chain looping back",
       [](SPACE& sp) {
         spaceRoot(sp, {0xC006});
         putGroup(sp, 6, headerSlot(0xC007, "G"));
         putGroup(sp, 7, bodySlot(0xC008, {}));
         putGroup(sp, 8, bodySlot(0xC007, {}));
       },
       false},
      {"a route point on a free slot",
       [](SPACE& sp) {
         spaceRoot(sp, {0x8802});
         sp.aRoutes[2] = route(3, {5});
       },
       false},
      {"an undated route",
       [](SPACE& sp) {
         spaceRoot(sp, {0x8802});
         sp.aRoutes[2] = route(0, {});
       },
       false},
  };
  // Each case twice, after a case of the other answer: the answer is the
  // tree's alone.
  for (int nRound = 0; nRound < 2; ++nRound) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.zWhat);
      SPACE sp;
      c.build(sp);
      EXPECT_EQ(T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(&sp.s, T_NAV_vGetRootGroupIDEx(&sp.s)) != FALSE,
                c.bIntegral);
    }
  }
}

// Chains that loop end every walk over a space: the collection keeps what
// the tree reaches, unlinking and merging end.
TEST_F(NavSpaces, LoopingChainsEndEveryWalk) {
  lay();
  auto build = [](SPACE& sp) {
    spaceRoot(sp, {0xC006, 5});
    sp.aSlots[5] = waypoint(1, false, "A");
    putGroup(sp, 6, headerSlot(0xC007, "G"));
    putGroup(sp, 7, bodySlot(0xC008, {9}));
    putGroup(sp, 8, bodySlot(0xC007, {10}));
    sp.aSlots[9] = waypoint(2, false, "B");
    sp.aSlots[10] = waypoint(3, false, "C");
    sp.aSlots[11] = waypoint(4, false, "D");  // unreached
  };
  SPACE sp;
  build(sp);
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(&sp.s, root());
  for (U32 i : {5u, 9u, 10u}) EXPECT_EQ(sp.aSlots[i].u8Status, T_NAV_SLOT_WAYPOINT) << i;
  EXPECT_EQ(sp.aSlots[11].u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRemoveLinkEX(&sp.s, 0xC006, 99));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bReplaceLinkEX(&sp.s, 0xC006, 99, 98));
  SPACE other;
  build(other);
  const GROUP_HEADER g = spaceSlot(other, 6).sHeader;
  GROUP_HEADER copy = g;
  EXPECT_TRUE(T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&other.s, &copy, root()));
  SPACE third;
  build(third);
  const SNAPSHOT before = snapshot();
  T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(root(), &third.s);
  EXPECT_TRUE(snapshot() == before) << "what a looping tree reaches is not known: nothing added";
}

// A merge into the store: a group equal to one the store group links adds
// nothing at that level and merges its content there; routes name store
// waypoints; not-shared items stay out; a second merge adds nothing.
TEST_F(NavSpaces, MergeIntoTheStore) {
  lay();
  SPACE sp;
  // Space: root -> "G" (equal to the store's) holding a (equal to the
  // store's), c, route [a, c, d], a not-shared waypoint and a foreign track.
  spaceRoot(sp, {0xC006});
  GROUP_SLOT g = headerSlot(0xC007, "G");
  g.sHeader.u32DateTime = 7;
  putGroup(sp, 6, g);
  putGroup(sp, 7, bodySlot(0xFFFF, {10, 11, 0x8803, 12, 0xC008, 0x8000 | 0x07C0 | 4}));
  sp.aSlots[10] = waypoint(100, false, "A");
  sp.aSlots[11] = waypoint(150, false, "C");
  sp.aSlots[13] = waypoint(160, false, "D");
  sp.aSlots[12] = waypoint(170, true, "P");
  sp.aRoutes[3] = route(41, {10, 11, 13});
  putGroup(sp, 8, headerSlot(0xC009, "S"));
  putGroup(sp, 9, bodySlot(0xFFFF, {13}));
  ASSERT_NE(T_NAV_GROUP_DATA_u16Getu7UnitID(), 0x07C0);

  const size_t nRootLinks = links(root()).size();
  const size_t nGLinks = links(s_laid.g).size();
  GROUP_HEADER source = spaceSlot(sp, 6).sHeader;
  // Merged into the root: "G" is there already.
  GROUP_HEADER rootSource = spaceSlot(sp, root() & 0xFFF).sHeader;
  ASSERT_TRUE(T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&sp.s, &rootSource, root()));
  EXPECT_EQ(links(root()).size(), nRootLinks) << "no second G";
  const std::vector<U16> g2 = links(s_laid.g);
  // a was there; c, the route, "S" and the foreign track joined.
  EXPECT_EQ(g2.size(), nGLinks + 4);
  U16 u16Route = 0xFFFF;
  U16 u16S = 0xFFFF;
  for (U16 u : g2) {
    if ((u & 0xF800) == 0x8800 && u != s_laid.r) u16Route = u;
    if ((u & 0xF000) == 0xC000) u16S = u;
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_WAYPOINT) {
      EXPECT_FALSE(T_NAV_TWR_pWaypointArray()[u].bWpNotShared) << "not-shared items stay out";
    }
  }
  EXPECT_NE(std::find(g2.begin(), g2.end(), 0x8000 | 0x07C0 | 4), g2.end());
  ASSERT_NE(u16Route, 0xFFFF);
  const ROUTE& merged = T_NAV_TWR_pRouteArray()[u16Route & 0x7FF];
  ASSERT_EQ(merged.nCount, 3u);
  EXPECT_EQ(merged.anWaypoint[0], s_laid.a) << "the identical store waypoint";
  for (U32 k = 0; k < 3; ++k) {
    const U16 u16Point = merged.anWaypoint[k];
    ASSERT_LT(u16Point, 3000);
    EXPECT_EQ(encoded(T_NAV_TWR_pWaypointArray()[u16Point]), encoded(sp.aSlots[sp.aRoutes[3].anWaypoint[k]]))
        << "point " << k;
  }
  ASSERT_NE(u16S, 0xFFFF);
  EXPECT_EQ(header(u16S).u16ParentIndex, s_laid.g);
  ASSERT_EQ(links(u16S).size(), 1u);
  EXPECT_EQ(links(u16S)[0], merged.anWaypoint[2]) << "d is merged once, as the route's point";

  const SNAPSHOT once = snapshot();
  ASSERT_TRUE(T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&sp.s, &rootSource, root()));
  EXPECT_TRUE(snapshot() == once) << "a second identical merge adds nothing";
  // A not-shared source and no source: nothing to do.
  source.bWpNotShared = TRUE;
  EXPECT_TRUE(T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&sp.s, &source, root()));
  EXPECT_TRUE(T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&sp.s, nullptr, root()));
  EXPECT_TRUE(snapshot() == once);
}

// What the space's tree does not reach is added to the store and linked into
// its root; an unreached route's points become store waypoints, and a point
// naming no waypoint is dropped.
TEST_F(NavSpaces, UnreachedItemsJoinTheStoreRoot) {
  lay();
  SPACE sp;
  spaceRoot(sp, {5});
  sp.aSlots[5] = waypoint(100, false, "A");  // reached
  sp.aSlots[6] = waypoint(610, false, "U");  // unreached
  WAYPOINT mob = waypoint(620, false, "M");
  mob.u8Status = T_NAV_SLOT_MOB;
  sp.aSlots[7] = mob;
  sp.aSlots[8] = waypoint(630, false, "V");
  sp.aRoutes[4] = route(640, {5, 8, 20, 0xFFFF});  // 20 is free
  sp.aRoutes[5] = route(0, {5});                   // undated: left
  const size_t nRootLinks = links(root()).size();
  T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(root(), &sp.s);
  const std::vector<U16> now = links(root());
  // u, the man-overboard mark, v and the route joined (a is reached).
  EXPECT_EQ(now.size(), nRootLinks + 4);
  U16 u16Route = 0xFFFF;
  for (U16 u : now) {
    if ((u & 0xF800) == 0x8800) u16Route = u;
  }
  ASSERT_NE(u16Route, 0xFFFF);
  const ROUTE& added = T_NAV_TWR_pRouteArray()[u16Route & 0x7FF];
  EXPECT_EQ(added.u32DateTime, 640u);
  ASSERT_EQ(added.nCount, 2u);
  EXPECT_EQ(encoded(T_NAV_TWR_pWaypointArray()[added.anWaypoint[0]]), encoded(sp.aSlots[5]));
  EXPECT_EQ(encoded(T_NAV_TWR_pWaypointArray()[added.anWaypoint[1]]), encoded(sp.aSlots[8]));
  const WAYPOINT* pMob = nullptr;
  for (U16 u : now) {
    if (u < 3000 && T_NAV_TWR_pWaypointArray()[u].u32DateTime == 620) pMob = &T_NAV_TWR_pWaypointArray()[u];
  }
  ASSERT_NE(pMob, nullptr);
  EXPECT_EQ(pMob->u8Status, T_NAV_SLOT_MOB);
  EXPECT_TRUE(exists(std::string(T_NAV_NVRAM_ROUTES_DIR) + "/" + std::to_string(u16Route & 0x7FF)));
}

// Route comparison with a space: points compared as the records they name;
// a point naming no waypoint matches only the same value.
TEST_F(NavSpaces, RoutesComparedAcrossASpace) {
  lay();
  SPACE sp;
  sp.aSlots[20] = waypoint(100, false, "A");  // as the store's a
  sp.aSlots[21] = waypoint(101, false, "B");  // as the store's b
  ROUTE store = route(40, {s_laid.a, s_laid.b});
  struct Case {
    const char* zWhat;
    std::vector<U16> storePoints;
    std::vector<U16> spacePoints;
    bool bEqual;
  };
  const Case cases[] = {
      {"the same records", {s_laid.a, s_laid.b}, {20, 21}, true},
      {"swapped", {s_laid.a, s_laid.b}, {21, 20}, false},
      {"0xFFFF both", {s_laid.a, 0xFFFF}, {20, 0xFFFF}, true},
      {"0xFFFF on one side", {s_laid.a, 0xFFFF}, {20, 21}, false},
      {"a free slot on both, same value", {s_laid.a, 2500}, {20, 2500}, true},
      {"a free slot on both, other values", {s_laid.a, 2500}, {20, 2501}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    ROUTE a = store;
    ROUTE b = store;
    std::copy(c.storePoints.begin(), c.storePoints.end(), a.anWaypoint);
    std::copy(c.spacePoints.begin(), c.spacePoints.end(), b.anWaypoint);
    EXPECT_EQ(T_NAV_bCompareRoutesEX(&a, &b, &sp.s) != FALSE, c.bEqual);
  }
  ROUTE b = store;
  b.anWaypoint[0] = 20;
  b.anWaypoint[1] = 21;
  b.bRtNotShared = TRUE;  // the partition is not compared across a space
  EXPECT_TRUE(T_NAV_bCompareRoutesEX(&store, &b, &sp.s));
  b.u32DateTime = 41;
  EXPECT_FALSE(T_NAV_bCompareRoutesEX(&store, &b, &sp.s));
  // The store's group finds its route equal to a space's.
  sp.aRoutes[0] = route(40, {20, 21});
  std::strcpy(sp.aRoutes[0].sName, "R");
  EXPECT_TRUE(T_NAV_bFindRouteInGroup(&sp.aRoutes[0], &sp.s, s_laid.g));
  EXPECT_FALSE(T_NAV_bFindRouteInGroup(&sp.aRoutes[0], &sp.s, root()));
  EXPECT_EQ(T_NAV_u16FindRouteEx(&sp.aRoutes[0], &sp.s), s_laid.r & 0x7FF);
  // A store chain that names itself or loops ends the search.
  const U16 u16Body = header(s_laid.g).u16FirstBodyIndex;
  GROUP_SLOT* pBody = T_NAV_pGetGroupSlot(u16Body);
  ASSERT_NE(pBody, nullptr);
  std::fill(std::begin(pBody->sBody.u16Item), std::end(pBody->sBody.u16Item), 0xFFFF);
  pBody->sBody.u16NextIndex = u16Body;
  EXPECT_FALSE(T_NAV_bFindRouteInGroup(&sp.aRoutes[0], &sp.s, s_laid.g));
  GROUP_SLOT* pOther = T_NAV_pGetGroupSlot(header(root()).u16FirstBodyIndex);
  ASSERT_NE(pOther, nullptr);
  pBody->sBody.u16NextIndex = header(root()).u16FirstBodyIndex;
  const U16 u16RootNext = pOther->sBody.u16NextIndex;
  pOther->sBody.u16NextIndex = u16Body;
  EXPECT_FALSE(T_NAV_bFindRouteInGroup(&sp.aRoutes[0], &sp.s, s_laid.g));
  pOther->sBody.u16NextIndex = u16RootNext;
}

// The manager's finder: the lowest identical waypoint of status 1 or 3,
// status and partition compared, the hidden flag not.
TEST_F(NavSpaces, IdenticalWaypointFinder) {
  WAYPOINT wp = waypoint(5, false, "W");
  WAYPOINT temp = wp;
  temp.u8Status = T_NAV_SLOT_TEMPORARY;
  T_NAV_TWR_pWaypointArray()[30] = temp;  // a temporary twin is not found
  T_NAV_TWR_pWaypointArray()[40] = wp;
  T_NAV_TWR_pWaypointArray()[50] = wp;
  T_NAV_TWR_pWaypointArray()[40].bHide = TRUE;  // the hidden flag is not compared
  EXPECT_EQ(T_NAV_GROUP_u16FindWaypoint(&wp), 40);
  struct Case {
    const char* zWhat;
    void (*change)(WAYPOINT&);
  };
  const Case cases[] = {
      {"other partition", [](WAYPOINT& w) { w.bWpNotShared = TRUE; }},
      {"man-overboard status", [](WAYPOINT& w) { w.u8Status = T_NAV_SLOT_MOB; }},
      {"other depth", [](WAYPOINT& w) { w.u16Depth += 1; }},
      {"other name", [](WAYPOINT& w) { w.sName[0] = 'V'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    WAYPOINT other = wp;
    c.change(other);
    EXPECT_EQ(T_NAV_GROUP_u16FindWaypoint(&other), 0xFFFF);
  }
  EXPECT_EQ(T_NAV_GROUP_u16FindWaypoint(nullptr), 0xFFFF);
}

// The export selection a test sets is handed over once.
TEST_F(NavSpaces, ExportSelectionIsHandedOverOnce) {
  static SELECT_EXPORT_DATA data;
  data.SelectedExportCount = 99;
  EXPECT_EQ(T_NAV_GROUP_vExportSelectedDataItems(&data), &data);
  EXPECT_EQ(data.SelectedExportCount, 0);
  const U16 aIds[] = {3, 0xC004, 0x8801};
  T_NAV_GROUP_vSetExportSelectionForTest(aIds, 3);
  T_NAV_GROUP_vExportSelectedDataItems(&data);
  ASSERT_EQ(data.SelectedExportCount, 3);
  EXPECT_EQ(data.SelectedExportIDs[1], 0xC004);
  T_NAV_GROUP_vExportSelectedDataItems(&data);
  EXPECT_EQ(data.SelectedExportCount, 0);
}

}  // namespace test_spaces
