// Groups in navigation data spaces.
#include "navdata/t_nav_group_data_space.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

#include "platform/h_memory.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_group.h"
#include "navdata/t_nav_group_data.h"

namespace {

// Sentinel for "no id": it ends body chains, marks empty item positions and route points, and is
// the failure result of lookups and allocations.
constexpr U16 kNone = T_NAV_NO_ID;
// Body id that starts the root's not-shared part; walks of a non-root group stop when they meet
// it.
constexpr U16 kRootNotShared = T_NAV_ROOT_NOT_SHARED_BODY_ID;
// OR'd with a slot number to form a group id, e.g. slot 5 gives 0xC005.
constexpr U16 kGroupBase = 0xC000;
// OR'd with a store route index to form the link a group holds, e.g. route 3 gives 0x8803.
constexpr U16 kRouteBase = 0x8800;
// Highest slot index; bIsUniqueSpaceBody accepts this slot even when it cannot be read, and the
// add walk treats a last body here as not shared.
constexpr U32 kLastSlot = T_NAV_MAX_WAYPOINTS - 1;
// Item positions the add walk scans in each body.
constexpr U32 kItems = 12;
// Layout of one run's counts buffer: slot counts from byte 0, route counts from byte 3000, track
// counts from byte 3050, in the 3100 bytes startRun takes.
constexpr U32 kCheckBytes = 3100;
constexpr U32 kRouteCounts = 3000;
constexpr U32 kTrackCounts = 3050;

// The bodies and groups a walk over a space has met.
std::bitset<T_NAV_MAX_WAYPOINTS> s_SpaceBodies;
// Groups already walked. Most entry points reset it first; a subgroup collection keeps the bits
// set by the root run it joins.
std::bitset<T_NAV_MAX_WAYPOINTS> s_SpaceGroups;

// The collection's run over a space: its space and its counts.
NAV_DATA_SPACE* s_pCollected = nullptr;
// Set only while a root collection runs; a second root call that finds it set returns at once, so
// runs never nest.
U8* s_pCollectCounts = nullptr;

// Statuses a linked waypoint or route point may hold for the integrity check; temporary marks
// count here but are not merged.
bool isWaypointStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_TEMPORARY || u8Status == T_NAV_SLOT_MOB;
}
// Statuses that are merged or copied into the store; temporary marks are left out.
bool isFindableStatus(U8 u8Status) { return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_MOB; }
// A route with no points but a nonzero time still counts as in use.
bool routeInUse(const ROUTE& r) { return r.nCount != 0 || r.u32DateTime != 0; }
// Clamped so that a corrupt count never indexes past anWaypoint.
U32 pointCount(const ROUTE& r) { return std::min<U32>(r.nCount, T_NAV_MAX_ROUTE_POINTS); }

// Root of the store, not of the space: unreached items are linked here, and a group equal to it is
// walked as a root.
U16 storeRoot() { return T_NAV_GROUP_DATA_nGetRootGroup(); }

// The slot an id of group form names (0xCFFF: 2999), -1 otherwise.
S32 slotOf(U16 u16Id) { return T_NAV_eGetIdKind(u16Id) == NAV_ID_GROUP ? T_NAV_s32GetIdIndex(u16Id) : -1; }

// Copies of a space's group slots: the space's slots are waypoint records,
// read and written whole.
bool readSlot(NAV_DATA_SPACE* p, U16 u16Id, U8 u8Status, GROUP_SLOT* pOut) {
  // Non-group ids give -1, so no slot is read for them.
  const S32 s32Slot = slotOf(u16Id);
  const WAYPOINT* pSlot = s32Slot < 0 ? nullptr : T_NAV_pGetWaypointEX(p, static_cast<U32>(s32Slot));
  // A slot holding another status than the one asked for reads as absent.
  if (pSlot == nullptr || pSlot->u8Status != u8Status) return false;
  std::memcpy(pOut, static_cast<const void*>(pSlot), sizeof *pOut);
  return true;
}
bool readHeader(NAV_DATA_SPACE* p, U16 u16Id, GROUP_HEADER* pOut) {
  GROUP_SLOT g{};
  // The root's not-shared marker is no header, so it is refused before any read.
  if (u16Id == kRootNotShared || !readSlot(p, u16Id, T_NAV_SLOT_GROUP_HEADER, &g)) return false;
  *pOut = g.sHeader;
  return true;
}
bool readBody(NAV_DATA_SPACE* p, U16 u16Id, GROUP_BODY* pOut) {
  GROUP_SLOT g{};
  if (!readSlot(p, u16Id, T_NAV_SLOT_GROUP_BODY, &g)) return false;
  *pOut = g.sBody;
  return true;
}
// Written by slot number, so that slot 2999 is reached by its own id too.
bool writeHeader(NAV_DATA_SPACE* p, U16 u16Id, const GROUP_HEADER& h) {
  GROUP_SLOT g{};
  g.sHeader = h;
  // A failed write returns false; callers that allocated the slot free it again.
  return T_NAV_bSetGroupSlotEX(p, static_cast<U16>(kGroupBase | slotOf(u16Id)), &g) != FALSE;
}
bool writeBody(NAV_DATA_SPACE* p, U16 u16Id, const GROUP_BODY& b) {
  GROUP_SLOT g{};
  g.sBody = b;
  return T_NAV_bSetGroupSlotEX(p, static_cast<U16>(kGroupBase | slotOf(u16Id)), &g) != FALSE;
}

// A walk's visited-body list holding its first body alone.
void startSpaceWalk(U16 u16First) {
  // The first body's bit is set so that a chain coming back to it is seen as a repeat by
  // bIsUniqueSpaceBody.
  s_SpaceBodies.reset();
  const S32 s32Slot = slotOf(u16First);
  if (s32Slot >= 0) s_SpaceBodies.set(static_cast<size_t>(s32Slot));
}

ROUTE* spaceRoute(NAV_DATA_SPACE* p, U16 u16Link) {
  // Links of any other kind give null.
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) != NAV_ID_ROUTE) return nullptr;
  return T_NAV_pGetRouteEX(p, static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link)));
}

// A track link whose unit bits equal this unit's id. Own tracks are counted as reached but never
// added in a merge; other units' tracks are linked as they stand.
bool isOwnTrack(U16 u16Link) {
  return T_NAV_GROUP_DATA_eGetLinkKind(u16Link) == NAV_ID_TRACK &&
         (u16Link & T_NAV_TRACK_UNIT_MASK) == T_NAV_GROUP_DATA_u16Getu7UnitID();
}

// --- counting what a tree reaches ------------------------------------------------------------

// The counts of one run: slots, routes and tracks reached, each saturating
// (a wrapped count would read as unreached).
struct COUNTS {
  // Points at a buffer of kCheckBytes bytes, laid out as the offsets above.
  U8* p;
  void add(U32 u32At) {
    // At 0xFF the count stays put: a slot reached 256 times would otherwise wrap to 0 and be
    // deleted as unreached.
    if (p[u32At] != 0xFF) ++p[u32At];
  }
  void slot(U32 u32Slot) { add(u32Slot); }
  void route(U32 u32Route) { add(kRouteCounts + u32Route); }
  void track(U32 u32Track) { add(kTrackCounts + u32Track); }
  // Reached means a nonzero count.
  bool slotReached(U32 u32Slot) const { return p[u32Slot] != 0; }
  bool routeReached(U32 u32Route) const { return p[kRouteCounts + u32Route] != 0; }
  bool trackReached(U32 u32Track) const { return p[kTrackCounts + u32Track] != 0; }
};

// What a marking walk met: a chain that names itself or loops.
struct MARKED {
  bool bLoop = false;      // anywhere in the tree
  bool bRootLoop = false;  // in the marked group's own chain
};

// Counts the group, its bodies and everything they reach. Only the root's
// chain goes on behind 0xCFFF. bShortRoutes counts the points of routes of
// at most 50 points only.
void markSpaceGroup(NAV_DATA_SPACE* p, COUNTS& counts, U16 u16Group, bool bRoot, bool bShortRoutes,
                    MARKED& marked) {
  // A group whose header cannot be read counts nothing, not even its own slot.
  GROUP_HEADER h{};
  if (!readHeader(p, u16Group, &h)) return;
  // The header's own slot is reached, so collection keeps it.
  counts.slot(static_cast<U32>(slotOf(u16Group)));
  for (U16 u16Body = h.u16FirstBodyIndex; u16Body != kNone;) {
    // Non-root groups stop at the root's not-shared part; the root walks on into it.
    if (u16Body == kRootNotShared && !bRoot) break;
    GROUP_BODY b{};
    if (!readBody(p, u16Body, &b)) break;
    // Body slots are counted too, since they live in waypoint records and would otherwise be
    // deleted.
    counts.slot(static_cast<U32>(slotOf(u16Body)));
    for (U16 u16Item : b.u16Item) {
      const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item);
      switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Item)) {
        case NAV_ID_WAYPOINT:
          // A waypoint link's index is the slot number itself.
          counts.slot(static_cast<U32>(s32Index));
          break;
        case NAV_ID_GROUP:
          // A group met before (a tree that links back up) is not walked
          // again.
          if (!s_SpaceGroups.test(static_cast<size_t>(s32Index))) {
            s_SpaceGroups.set(static_cast<size_t>(s32Index));
            markSpaceGroup(p, counts, u16Item, false, bShortRoutes, marked);
          }
          break;
        case NAV_ID_ROUTE: {
          const ROUTE* pRoute = spaceRoute(p, u16Item);
          // Unused routes are not counted; removeUnreached leaves them alone anyway.
          if (pRoute == nullptr || !routeInUse(*pRoute)) break;
          counts.route(static_cast<U32>(s32Index));
          // An over-long route is itself counted but its points are not, so the independent scan
          // can still copy those points as unreached.
          if (bShortRoutes && pRoute->nCount > T_NAV_MAX_ROUTE_POINTS) break;
          for (U32 k = 0; k < pointCount(*pRoute); ++k) {
            // Point indexes above the last slot, such as kNone, are not counted.
            if (pRoute->anWaypoint[k] <= kLastSlot) counts.slot(pRoute->anWaypoint[k]);
          }
          break;
        }
        case NAV_ID_TRACK:
          // Other units' tracks are not counted.
          if (isOwnTrack(u16Item)) counts.track(static_cast<U32>(s32Index));
          break;
        default:
          break;
      }
    }
    const U16 u16Next = b.u16NextIndex;
    if (u16Next == kNone || (u16Next == kRootNotShared && !bRoot)) break;
    // A next body naming the current slot, or one bIsUniqueSpaceBody refuses (met before, or not a
    // body), is a loop. That call also marks the body met, so it must run once per step.
    if (slotOf(u16Next) == slotOf(u16Body) || !T_NAV_GROUP_DATA_bIsUniqueSpaceBody(p, u16Next)) {
      marked.bLoop = true;
      // Only a loop in the root's own chain sets this; deeper loops set bLoop alone.
      if (bRoot) marked.bRootLoop = true;
      break;
    }
    u16Body = u16Next;
  }
}

// A run's counts from the root group: buffer taken (none when the heap
// refuses), lists reset.
U8* startRun(NAV_DATA_SPACE* p, U16 u16Group) {
  // Null when the heap refuses; the caller frees the buffer when its run ends.
  U8* pCounts = static_cast<U8*>(H_MEMORY_pvMallocNoWait(kCheckBytes));
  if (pCounts == nullptr) return nullptr;
  std::memset(pCounts, 0, kCheckBytes);
  s_SpaceGroups.reset();
  const S32 s32Slot = slotOf(u16Group);
  // The root's own slot is marked so that a link back up to it is not walked.
  if (s32Slot >= 0) s_SpaceGroups.set(static_cast<size_t>(s32Slot));
  GROUP_HEADER h{};
  // With no readable header the body list is only cleared.
  startSpaceWalk(readHeader(p, u16Group, &h) ? h.u16FirstBodyIndex : kNone);
  return pCounts;
}

// Every occupied waypoint slot with a zero count is deleted, group headers and bodies included,
// since those share the waypoint records.
void removeUnreached(NAV_DATA_SPACE* p, const COUNTS& counts) {
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(p, i);
    if (pSlot != nullptr && pSlot->u8Status != T_NAV_SLOT_FREE && !counts.slotReached(i))
      (void)T_NAV_bDeleteWaypointEX(p, i, FALSE);
  }
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    const ROUTE* pRoute = T_NAV_pGetRouteEX(p, r);
    if (pRoute != nullptr && routeInUse(*pRoute) && !counts.routeReached(r))
      (void)T_NAV_bDeleteRouteEX(p, r, FALSE);
  }
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
    const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeaderEX(p, t);
    // Tracks with no points are left alone.
    if (pHeader != nullptr && pHeader->u16Count != 0 && !counts.trackReached(t))
      T_NAV_vDeleteTrackEX(p, t, FALSE);
  }
}

// --- the integrity check ---------------------------------------------------------------------------

bool routeIntegral(NAV_DATA_SPACE* p, U16 u16Link) {
  const ROUTE* pRoute = spaceRoute(p, u16Link);
  // A route fails for a non-route link, a count above the limit or a zero time.
  if (pRoute == nullptr || pRoute->nCount > T_NAV_MAX_ROUTE_POINTS || pRoute->u32DateTime == 0) return false;
  // nCount was just bounded, so every index read here lies in the array; every point must hold a
  // waypoint status, where a merge would drop the bad ones.
  for (U32 k = 0; k < pRoute->nCount; ++k) {
    const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(p, pRoute->anWaypoint[k]);
    if (pSlot == nullptr || !isWaypointStatus(pSlot->u8Status)) return false;
  }
  return true;
}

bool groupIntegral(NAV_DATA_SPACE* p, U16 u16Group, bool bRoot) {
  GROUP_HEADER h{};
  // A missing header counts as integral; only what it links can fail.
  if (!readHeader(p, u16Group, &h)) return true;
  for (U16 u16Body = h.u16FirstBodyIndex; u16Body != kNone;) {
    if (u16Body == kRootNotShared && !bRoot) break;
    GROUP_BODY b{};
    if (!readBody(p, u16Body, &b)) break;
    // A body whose next names its own slot fails at once.
    if (slotOf(b.u16NextIndex) == slotOf(u16Body)) return false;
    for (U16 u16Item : b.u16Item) {
      const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item);
      switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Item)) {
        case NAV_ID_WAYPOINT: {
          const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(p, static_cast<U32>(s32Index));
          if (pSlot == nullptr || !isWaypointStatus(pSlot->u8Status)) return false;
          break;
        }
        case NAV_ID_GROUP: {
          GROUP_HEADER linked{};
          // A link to a missing header fails, and so does a group linked twice anywhere in the
          // tree.
          if (!readHeader(p, u16Item, &linked) || s_SpaceGroups.test(static_cast<size_t>(s32Index)))
            return false;
          s_SpaceGroups.set(static_cast<size_t>(s32Index));
          // Subgroups are checked as non-roots, so they stop at the root's not-shared marker.
          if (!groupIntegral(p, u16Item, false)) return false;
          break;
        }
        case NAV_ID_ROUTE:
          if (!routeIntegral(p, u16Item)) return false;
          break;
        default:
          break;
      }
    }
    const U16 u16Next = b.u16NextIndex;
    if (u16Next == kNone || (u16Next == kRootNotShared && !bRoot)) break;
    // Tests and marks in one call: a body met twice fails the check.
    if (!T_NAV_GROUP_DATA_bIsUniqueSpaceBody(p, u16Next)) return false;
    u16Body = u16Next;
  }
  return true;
}

// --- merging into the store -------------------------------------------------------------------------

// A store record of a space's waypoint: status 1 (3 for a man-overboard
// mark) and the waypoint's own fields.
WAYPOINT storeCopy(const WAYPOINT& src) {
  // Temporary marks become plain waypoints; fields are copied one by one, so nothing else in the
  // space record reaches the store.
  WAYPOINT wp{};
  wp.u8Status = src.u8Status == T_NAV_SLOT_MOB ? T_NAV_SLOT_MOB : T_NAV_SLOT_WAYPOINT;
  wp.bWpNotShared = src.bWpNotShared;
  wp.bHide = src.bHide;
  wp.u8Icon = src.u8Icon;
  wp.u16Depth = src.u16Depth;
  wp.u32DateTime = src.u32DateTime;
  wp.pt = src.pt;
  std::memcpy(wp.sName, src.sName, sizeof wp.sName);
  return wp;
}

// The store's waypoint identical to a space's one, or a new copy; 0xFFFF
// when the store has no room.
U16 storeWaypointFor(const WAYPOINT& src) {
  WAYPOINT wp = storeCopy(src);
  // An identical store waypoint is reused, so merging twice does not duplicate it.
  const U16 u16Found = T_NAV_GROUP_u16FindWaypoint(&wp);
  return u16Found != kNone ? u16Found : T_NAV_nAddWaypoint(&wp, FALSE);
}

// Declared ahead because mergeSubgroup and mergeGroup call each other.
bool mergeGroup(NAV_DATA_SPACE* p, const GROUP_HEADER& src, U16 u16Parent);

bool mergeWaypoint(const WAYPOINT& src, U16 u16Parent) {
  // A waypoint the parent already holds is success without change.
  if (T_NAV_u16FindInGroup(FIND_WAYPOINT_IN_GROUP, &src, u16Parent) != kNone) return true;
  const U16 u16Wp = storeWaypointFor(src);
  // No room stops the whole merge with false.
  if (u16Wp == kNone) return false;
  (void)T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Wp);
  return true;
}

bool mergeSubgroup(NAV_DATA_SPACE* p, const GROUP_HEADER& src, U16 u16Parent) {
  // A matching subgroup already under the parent is merged into; otherwise a new header is made.
  U16 u16Group = T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, &src, u16Parent);
  if (u16Group == kNone) {
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.bHide = src.bHide;
    h.bWpNotShared = src.bWpNotShared;
    h.u8Icon = src.u8Icon;
    // Kept so that the header equals its source and a second merge finds it.
    h.u16Depth = src.u16Depth;
    h.u32DateTime = src.u32DateTime;
    h.u16ParentIndex = u16Parent;
    h.u16FirstBodyIndex = kNone;
    std::memcpy(h.sName, src.sName, sizeof h.sName);
    // The slot is allocated in the partition the source's not-shared flag picks.
    u16Group = T_NAV_nAllocGroupSlot(h.bWpNotShared);
    if (u16Group == kNone) return false;
    GROUP_SLOT g{};
    g.sHeader = h;
    // On a failed write the slot is freed, so no half-made group stays behind.
    if (!T_NAV_bSetGroupSlot(u16Group, &g)) {
      T_NAV_vFreeGroupSlot(u16Group);
      return false;
    }
    (void)T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Group);
  }
  // Contents go into the found or new group, recursing through mergeGroup.
  return mergeGroup(p, src, u16Group);
}

// A space route's points as store waypoints, into route (count and
// points): each the store's identical waypoint or a new copy, in the route's
// partition when bAsAppended; points that name no waypoint are dropped,
// and with bAsAppended a point equal to the one before, as an append would.
// An add may compact the array
// and move waypoints: the slots are read once every point is in the store.
// FALSE when the store has no room for one (route then unchanged).
bool storePoints(NAV_DATA_SPACE* p, const ROUTE& src, bool bAsAppended, bool bStopAtNoRoom, ROUTE& route) {
  // Copies of store records, not indexes, because later adds may move waypoints.
  std::array<WAYPOINT, T_NAV_MAX_ROUTE_POINTS> aKeys{};
  U32 nKeys = 0;
  for (U32 k = 0; k < std::min<U32>(src.nCount, T_NAV_MAX_ROUTE_POINTS); ++k) {
    const WAYPOINT* pPoint = T_NAV_pGetWaypointEX(p, src.anWaypoint[k]);
    // Points that hold no waypoint status are skipped.
    if (pPoint == nullptr || !isWaypointStatus(pPoint->u8Status)) continue;
    WAYPOINT point = storeCopy(*pPoint);
    // Each point takes the route's not-shared flag, so it lands in the route's partition.
    if (bAsAppended) point.bWpNotShared = src.bRtNotShared;
    const U16 u16Wp = storeWaypointFor(point);
    if (u16Wp == kNone) {
      // With bStopAtNoRoom the route is still untouched here; otherwise the point is only dropped.
      if (bStopAtNoRoom) return false;
      continue;
    }
    // The stored record (its name may have taken the language's form).
    aKeys[nKeys++] = *T_NAV_pGetWaypoint(u16Wp);
  }
  // The route is cleared only after every point is in the store.
  route.nCount = 0;
  std::fill(std::begin(route.anWaypoint), std::end(route.anWaypoint), kNone);
  for (U32 k = 0; k < nKeys; ++k) {
    // Looked up again by record, because an add may have moved earlier points.
    const U16 u16Wp = T_NAV_GROUP_u16FindWaypoint(&aKeys[k]);
    // A point no longer found is dropped.
    if (u16Wp == kNone) continue;
    // A route never holds two equal points in a row.
    if (bAsAppended && route.nCount > 0 &&
        T_NAV_bWaypointCompare(T_NAV_pGetWaypoint(route.anWaypoint[route.nCount - 1]), &aKeys[k])) {
      continue;
    }
    route.anWaypoint[route.nCount++] = u16Wp;
  }
  return true;
}

// The route is added whole, its points already store waypoints, and only
// then linked: a stop leaves it reached whole or not at all.
bool mergeRoute(NAV_DATA_SPACE* p, ROUTE& src, U16 u16Parent) {
  // An identical route already in the parent is success without change.
  if (T_NAV_bFindRouteInGroup(&src, p, u16Parent)) return true;
  ROUTE route{};
  route.bHide = src.bHide;
  route.bRtNotShared = src.bRtNotShared;
  route.u32DateTime = src.u32DateTime;
  std::memcpy(route.sName, src.sName, sizeof route.sName);
  // Only man-overboard marks and waypoints are merged as points.
  ROUTE findable = src;
  for (U32 k = 0; k < pointCount(findable); ++k) {
    const WAYPOINT* pPoint = T_NAV_pGetWaypointEX(p, findable.anWaypoint[k]);
    if (pPoint == nullptr || !isFindableStatus(pPoint->u8Status)) findable.anWaypoint[k] = kNone;
  }
  // A point with no room stops here, before the route is added or linked.
  if (!storePoints(p, findable, true, true, route)) return false;
  const U16 u16Route = T_NAV_nAddRoute(&route);
  if (u16Route == kNone) return false;
  (void)T_NAV_GROUP_DATA_bAddLink(u16Parent, static_cast<U16>(kRouteBase | u16Route));
  return true;
}

bool mergeGroup(NAV_DATA_SPACE* p, const GROUP_HEADER& src, U16 u16Parent) {
  // A not-shared group merges nothing and still reports success.
  if (src.bWpNotShared) return true;
  for (U16 u16Body = src.u16FirstBodyIndex; u16Body != kNone;) {
    GROUP_BODY b{};
    // An unreadable body ends the chain with success.
    if (!readBody(p, u16Body, &b)) return true;
    // A body met twice in one merge (a loop, or a body two groups share)
    // is merged once.
    const S32 s32Body = slotOf(u16Body);
    // A body met before ends the chain with success.
    if (s_SpaceBodies.test(static_cast<size_t>(s32Body))) return true;
    s_SpaceBodies.set(static_cast<size_t>(s32Body));
    for (U16 u16Item : b.u16Item) {
      const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item);
      switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Item)) {
        case NAV_ID_WAYPOINT: {
          const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(p, static_cast<U32>(s32Index));
          // Not-shared waypoints and temporary marks are skipped; a failed merge stops everything.
          if (pSlot != nullptr && !pSlot->bWpNotShared && isFindableStatus(pSlot->u8Status) &&
              !mergeWaypoint(*pSlot, u16Parent)) {
            return false;
          }
          break;
        }
        case NAV_ID_GROUP: {
          GROUP_HEADER linked{};
          // Subgroups are merged under the store group being filled; not-shared ones are skipped.
          if (readHeader(p, u16Item, &linked) && !linked.bWpNotShared && !mergeSubgroup(p, linked, u16Parent))
            return false;
          break;
        }
        case NAV_ID_ROUTE: {
          ROUTE* pRoute = spaceRoute(p, u16Item);
          if (pRoute != nullptr && !pRoute->bRtNotShared && routeInUse(*pRoute) &&
              pRoute->nCount <= T_NAV_MAX_ROUTE_POINTS && !mergeRoute(p, *pRoute, u16Parent)) {
            return false;
          }
          break;
        }
        case NAV_ID_TRACK:
          // Only other units' tracks are linked as they stand.
          if (!isOwnTrack(u16Item)) (void)T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Item);
          break;
        default:
          break;
      }
    }
    // The next body is taken unchecked; a repeat is caught by s_SpaceBodies on the next pass.
    u16Body = b.u16NextIndex;
  }
  return true;
}

}  // namespace

// --- twins ----------------------------------------------------------------------------------------------

U16 T_NAV_GROUP_DATA_nNewGroupEX(NAV_DATA_SPACE* pData, GROUP_HEADER* pNewGroup) {
  // With no space each function here forwards to its store twin.
  if (pData == nullptr) return T_NAV_GROUP_DATA_nNewGroup(pNewGroup);
  if (pNewGroup == nullptr) return kNone;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The slot is taken first, then the header written with the header status forced.
  const U16 u16Id = T_NAV_nAllocGroupSlotEX(pData, pNewGroup->bWpNotShared);
  if (u16Id == kNone) return kNone;
  GROUP_HEADER h = *pNewGroup;
  h.u8Status = T_NAV_SLOT_GROUP_HEADER;
  if (!writeHeader(pData, u16Id, h)) {
    // A failed write frees the slot again.
    T_NAV_vFreeGroupSlotEX(pData, u16Id);
    return kNone;
  }
  return u16Id;
}

BOOLEAN T_NAV_GROUP_DATA_bModifyGroupEX(NAV_DATA_SPACE* pData, U16 indexGroup, GROUP_HEADER* pGroup) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bModifyGroup(indexGroup, pGroup);
  if (pGroup == nullptr) return FALSE;
  GROUP_SLOT g{};
  g.sHeader = *pGroup;
  // The caller's header is written as given; its status is not forced.
  return T_NAV_bSetGroupSlotEX(pData, indexGroup, &g);
}

namespace {
// Subgroups are freed before their parent's header slot.
void deleteSpaceTree(NAV_DATA_SPACE* p, U16 u16Group) {
  GROUP_HEADER h{};
  if (!readHeader(p, u16Group, &h)) return;
  const size_t uSlot = static_cast<size_t>(slotOf(u16Group));
  // A group met before returns, so a subgroup linked twice, or a link back up, is freed once.
  if (s_SpaceGroups.test(uSlot)) return;
  s_SpaceGroups.set(uSlot);
  U32 u32Steps = 0;
  // The walk stops at the root's not-shared marker and after T_NAV_MAX_WAYPOINTS bodies, so a
  // looping chain still ends.
  for (U16 u16Body = h.u16FirstBodyIndex;
       u16Body != kNone && u16Body != kRootNotShared && u32Steps++ < T_NAV_MAX_WAYPOINTS;) {
    GROUP_BODY b{};
    if (!readBody(p, u16Body, &b)) break;
    for (U16 u16Item : b.u16Item) {
      if (T_NAV_GROUP_DATA_eGetLinkKind(u16Item) == NAV_ID_GROUP) deleteSpaceTree(p, u16Item);
    }
    u16Body = b.u16NextIndex;
  }
  T_NAV_vFreeGroupSlotEX(p, u16Group);
}
}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bDeleteGroupEX(NAV_DATA_SPACE* pData, U16 indexGroup) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bDeleteGroup(indexGroup);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // A missing slot fails before anything is freed.
  if (T_NAV_pGetGroupSlotEX(pData, indexGroup) == nullptr) return FALSE;
  // Cleared so that groups from an earlier walk are not taken as already freed.
  s_SpaceGroups.reset();
  deleteSpaceTree(pData, indexGroup);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bAddLinkEX(NAV_DATA_SPACE* pData, U16 indexGroup, U16 indexLinkToAdd) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bAddLink(indexGroup, indexLinkToAdd);
  // A route id as the target adds a point to the route instead.
  const NAV_ID_KIND eKind = T_NAV_GROUP_DATA_eGetLinkKind(indexGroup);
  if (eKind == NAV_ID_ROUTE) return T_NAV_GROUP_DATA_bRouteAddLinkEX(pData, indexGroup, indexLinkToAdd);
  if (eKind != NAV_ID_GROUP) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER h{};
  if (!readHeader(pData, indexGroup, &h)) return FALSE;
  // Root is judged by the store's root id even in a space.
  const bool bRoot = indexGroup == storeRoot();
  // At the root a not-shared link goes into the not-shared part, which starts at the marker.
  const bool bStartNotShared = bRoot && T_NAV_bIsNotSharedLinkEX(pData, indexLinkToAdd);
  const U16 u16Start = bStartNotShared ? kRootNotShared : h.u16FirstBodyIndex;

  // The walk: a second link to the item refuses; the first empty position
  // is remembered; a chain that loops is cut behind its last good body.
  startSpaceWalk(u16Start);
  U16 u16Empty = kNone;
  U32 u32EmptyAt = 0;
  U16 u16Last = kNone;
  for (U16 u16Body = u16Start; u16Body != kNone;) {
    GROUP_BODY b{};
    if (!readBody(pData, u16Body, &b)) break;
    u16Last = u16Body;
    for (U32 i = 0; i < kItems; ++i) {
      // A second link to the same item is refused, even when an empty position was already found.
      if (b.u16Item[i] == indexLinkToAdd) return FALSE;
      // Only the first empty position is kept; the walk goes on to look for duplicates.
      if (b.u16Item[i] == kNone && u16Empty == kNone) {
        u16Empty = u16Body;
        u32EmptyAt = i;
      }
    }
    const U16 u16Next = b.u16NextIndex;
    // The walk never crosses from the shared chain into the root's not-shared part.
    if (u16Next == kNone || u16Next == kRootNotShared) break;
    // On a loop the chain is cut behind the current body and written back, and that body becomes
    // the last.
    if (!T_NAV_GROUP_DATA_bIsUniqueSpaceBody(pData, u16Next)) {
      b.u16NextIndex = kNone;
      (void)writeBody(pData, u16Body, b);
      break;
    }
    u16Body = u16Next;
  }

  // An empty position is reused before any new body is allocated.
  if (u16Empty != kNone) {
    GROUP_BODY b{};
    (void)readBody(pData, u16Empty, &b);
    b.u16Item[u32EmptyAt] = indexLinkToAdd;
    return writeBody(pData, u16Empty, b) ? TRUE : FALSE;
  }
  // The root's not-shared part cannot be resolved: there is no chain to
  // put a new body in without losing the shared one.
  if (u16Last == kNone && bStartNotShared) return FALSE;

  GROUP_BODY last{};
  const bool bHasLast = u16Last != kNone && readBody(pData, u16Last, &last);
  // With no last body the header's flag decides; a last body in the last slot makes the new one
  // not shared; otherwise the last body's flag is taken.
  const bool bNotShared = !bHasLast                           ? h.bWpNotShared != FALSE
                          : slotOf(u16Last) == S32{kLastSlot} ? true
                                                              : last.bWpNotShared != FALSE;
  const U16 u16New = T_NAV_nAllocGroupSlotEX(pData, bNotShared ? TRUE : FALSE);
  if (u16New == kNone) return FALSE;
  GROUP_BODY fresh{};
  fresh.u8Status = T_NAV_SLOT_GROUP_BODY;
  fresh.bWpNotShared = bNotShared ? TRUE : FALSE;
  std::fill(std::begin(fresh.u16Item), std::end(fresh.u16Item), kNone);
  fresh.u16Item[0] = indexLinkToAdd;
  // A new shared body at the root points on to the marker, so the shared chain still leads into
  // the not-shared part.
  fresh.u16NextIndex = bRoot && !bNotShared ? kRootNotShared : kNone;
  // A failed write frees the new slot, so the chain is never left pointing at nothing.
  if (!writeBody(pData, u16New, fresh)) {
    T_NAV_vFreeGroupSlotEX(pData, u16New);
    return FALSE;
  }
  // With no last body the new body becomes the first, through the header.
  if (!bHasLast) {
    h.u16FirstBodyIndex = u16New;
    return writeHeader(pData, indexGroup, h) ? TRUE : FALSE;
  }
  last.u16NextIndex = u16New;
  return writeBody(pData, u16Last, last) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRemoveLinkEX(NAV_DATA_SPACE* pData, U16 indexGroup, U16 indexLinkToRemove) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRemoveLink(indexGroup, indexLinkToRemove);
  const NAV_ID_KIND eKind = T_NAV_GROUP_DATA_eGetLinkKind(indexGroup);
  if (eKind == NAV_ID_ROUTE) return T_NAV_GROUP_DATA_bRouteRemoveLinkEX(pData, indexGroup, indexLinkToRemove);
  if (eKind != NAV_ID_GROUP) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER h{};
  if (!readHeader(pData, indexGroup, &h)) return FALSE;
  // Each call restarts the visited-body list from the group's first body.
  startSpaceWalk(h.u16FirstBodyIndex);
  U16 u16Previous = kNone;
  for (U16 u16Body = h.u16FirstBodyIndex; u16Body != kNone;) {
    GROUP_BODY b{};
    if (!readBody(pData, u16Body, &b)) return FALSE;
    U16* pFound = std::find(std::begin(b.u16Item), std::end(b.u16Item), indexLinkToRemove);
    if (pFound == std::end(b.u16Item)) {
      const U16 u16Next = b.u16NextIndex;
      // A looping chain is cut behind the current body and the remove fails.
      if (u16Next != kNone && !T_NAV_GROUP_DATA_bIsUniqueSpaceBody(pData, u16Next)) {
        b.u16NextIndex = kNone;
        (void)writeBody(pData, u16Body, b);
        return FALSE;
      }
      u16Previous = u16Body;
      u16Body = u16Next;
      continue;
    }
    *pFound = kNone;
    // A body that still holds items is only written back.
    if (std::any_of(std::begin(b.u16Item), std::end(b.u16Item), [](U16 u) { return u != kNone; }))
      return writeBody(pData, u16Body, b) ? TRUE : FALSE;
    // The emptied body leaves the chain.
    if (u16Previous == kNone) {
      h.u16FirstBodyIndex = b.u16NextIndex;
      (void)writeHeader(pData, indexGroup, h);
    } else {
      GROUP_BODY previous{};
      (void)readBody(pData, u16Previous, &previous);
      previous.u16NextIndex = b.u16NextIndex;
      (void)writeBody(pData, u16Previous, previous);
    }
    (void)writeBody(pData, u16Body, b);
    // Freed by slot number through kGroupBase, as writeHeader does.
    T_NAV_vFreeGroupSlotEX(pData, static_cast<U16>(kGroupBase | slotOf(u16Body)));
    return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bReplaceLinkEX(NAV_DATA_SPACE* pData, U16 indexGroup, U16 indexLinkToRemove,
                                        U16 indexLinkToAdd) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bReplaceLink(indexGroup, indexLinkToRemove, indexLinkToAdd);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER h{};
  if (!readHeader(pData, indexGroup, &h)) return FALSE;
  startSpaceWalk(h.u16FirstBodyIndex);
  // Only the first matching position is replaced; whether the new link is already present is not
  // checked.
  for (U16 u16Body = h.u16FirstBodyIndex; u16Body != kNone;) {
    GROUP_BODY b{};
    if (!readBody(pData, u16Body, &b)) return FALSE;
    U16* pFound = std::find(std::begin(b.u16Item), std::end(b.u16Item), indexLinkToRemove);
    if (pFound != std::end(b.u16Item)) {
      *pFound = indexLinkToAdd;
      return writeBody(pData, u16Body, b) ? TRUE : FALSE;
    }
    // A loop fails the replace without cutting the chain.
    if (b.u16NextIndex != kNone && !T_NAV_GROUP_DATA_bIsUniqueSpaceBody(pData, b.u16NextIndex)) return FALSE;
    u16Body = b.u16NextIndex;
  }
  return FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkEX(NAV_DATA_SPACE* pData, U16 indexRoute, U16 indexWaypointToAdd) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRouteAddLink(indexRoute, indexWaypointToAdd);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  ROUTE* pRoute = spaceRoute(pData, indexRoute);
  // Unused or full routes take no more points.
  if (pRoute == nullptr || !routeInUse(*pRoute) || pRoute->nCount >= T_NAV_MAX_ROUTE_POINTS) return FALSE;
  // Any repeat of the point is refused, not only an adjacent one.
  if (std::find(pRoute->anWaypoint, pRoute->anWaypoint + pRoute->nCount, indexWaypointToAdd) !=
      pRoute->anWaypoint + pRoute->nCount) {
    return FALSE;
  }
  pRoute->anWaypoint[pRoute->nCount++] = indexWaypointToAdd;
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLinkEX(NAV_DATA_SPACE* pData, U16 indexRoute,
                                            U16 indexWaypointToRemove) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRouteRemoveLink(indexRoute, indexWaypointToRemove);
  ROUTE* pRoute = spaceRoute(pData, indexRoute);
  if (pRoute == nullptr || !routeInUse(*pRoute)) return FALSE;
  // Later points shift down by one: removing 7 from [4, 7, 9] leaves [4, 9] with count 2.
  const U32 nCount = pointCount(*pRoute);
  U16* pEnd = pRoute->anWaypoint + nCount;
  U16* pFound = std::find(pRoute->anWaypoint, pEnd, indexWaypointToRemove);
  if (pFound == pEnd) return FALSE;
  std::copy(pFound + 1, pEnd, pFound);
  pRoute->nCount = nCount - 1;
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bIsUniqueSpaceBody(NAV_DATA_SPACE* pData, U16 groupBody) {
  // No next body counts as unique.
  if (groupBody == kNone) return TRUE;
  const S32 s32Slot = slotOf(groupBody);
  if (s32Slot < 0) return FALSE;
  const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(pData, static_cast<U32>(s32Slot));
  // An unreadable slot is accepted only for the last slot.
  if (pSlot == nullptr) return s32Slot == S32{kLastSlot} ? TRUE : FALSE;
  // A slot that is no body, or was met since the walk started, is refused.
  if (pSlot->u8Status != T_NAV_SLOT_GROUP_BODY || s_SpaceBodies.test(static_cast<size_t>(s32Slot)))
    return FALSE;
  // Marks the body, so a second ask for it on the same walk returns FALSE.
  s_SpaceBodies.set(static_cast<size_t>(s32Slot));
  return TRUE;
}

void T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(NAV_DATA_SPACE* pData, U16 groupID) {
  if (pData == nullptr) {
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(groupID);
    return;
  }
  if (groupID == kNone) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // A subgroup joins only a run in progress over the same space, and only once per run.
  if (groupID != storeRoot()) {
    // A subgroup joins the run in progress over the same space.
    const S32 s32Slot = slotOf(groupID);
    if (s_pCollectCounts == nullptr || s_pCollected != pData || s32Slot < 0 ||
        s_SpaceGroups.test(static_cast<size_t>(s32Slot))) {
      return;
    }
    s_SpaceGroups.set(static_cast<size_t>(s32Slot));
    COUNTS counts{s_pCollectCounts};
    MARKED marked;
    markSpaceGroup(pData, counts, groupID, false, false, marked);
    return;
  }
  // A root call while a run is in progress does nothing.
  if (s_pCollectCounts != nullptr) return;
  GROUP_HEADER h{};
  // A space without a tree at the root has nothing that counts as reached:
  // collecting it would empty it.
  if (!readHeader(pData, groupID, &h)) return;
  s_pCollectCounts = startRun(pData, groupID);
  if (s_pCollectCounts == nullptr) return;
  s_pCollected = pData;
  COUNTS counts{s_pCollectCounts};
  MARKED marked;
  markSpaceGroup(pData, counts, groupID, true, false, marked);
  // When the root's own chain loops, nothing is deleted, since reachability is not known.
  if (!marked.bRootLoop) removeUnreached(pData, counts);
  // Buffer freed and state cleared, so the next root call can start a run.
  H_MEMORY_vFree(s_pCollectCounts);
  s_pCollectCounts = nullptr;
  s_pCollected = nullptr;
}

// --- checks and merges ---------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(NAV_DATA_SPACE* pData, U16 groupID) {
  if (pData == nullptr) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The space's own root id is used here, unlike the other walks, which use the store's.
  const U16 u16Root = T_NAV_vGetRootGroupIDEx(pData);
  const bool bRoot = groupID == u16Root;
  if (bRoot) {
    // A space without a root counts as integral.
    if (u16Root == kNone) return TRUE;
    s_SpaceGroups.reset();
    s_SpaceGroups.set(static_cast<size_t>(slotOf(groupID)));
    GROUP_HEADER h{};
    startSpaceWalk(readHeader(pData, groupID, &h) ? h.u16FirstBodyIndex : kNone);
  } else if (groupID == kNone) {
    // A non-root group is checked with the visited lists as they stand.
    return FALSE;
  }
  return groupIntegral(pData, groupID, bRoot) ? TRUE : FALSE;
}

void T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(U16 groupID, NAV_DATA_SPACE* pDataForAdd) {
  NAV_DATA_SPACE* p = pDataForAdd;
  if (p == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  U8* pCounts = startRun(p, groupID);
  if (pCounts == nullptr) return;
  COUNTS counts{pCounts};
  MARKED marked;
  // Over-long routes are counted as reached but their points are not.
  markSpaceGroup(p, counts, groupID, groupID == storeRoot(), true, marked);
  // A chain that names itself or loops: what it reaches is not known.
  if (marked.bLoop) {
    H_MEMORY_vFree(pCounts);
    return;
  }
  const U16 u16Root = storeRoot();
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(p, i);
    // Unreached findable waypoints are added as new store copies without a lookup and linked under
    // the store root.
    if (pSlot == nullptr || !isFindableStatus(pSlot->u8Status) || counts.slotReached(i)) continue;
    WAYPOINT wp = storeCopy(*pSlot);
    const U16 u16Wp = T_NAV_nAddWaypoint(&wp, FALSE);
    if (u16Wp != kNone) (void)T_NAV_GROUP_DATA_bAddLink(u16Root, u16Wp);
  }
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    const ROUTE* pSrc = T_NAV_pGetRouteEX(p, r);
    // Unreached routes are skipped when empty, over-long or untimed.
    if (pSrc == nullptr || counts.routeReached(r) || pSrc->nCount == 0 ||
        pSrc->nCount > T_NAV_MAX_ROUTE_POINTS || pSrc->u32DateTime == 0) {
      continue;
    }
    ROUTE route{};
    route.bHide = pSrc->bHide;
    route.bRtNotShared = pSrc->bRtNotShared;
    route.u32DateTime = pSrc->u32DateTime;
    std::memcpy(route.sName, pSrc->sName, sizeof route.sName);
    std::fill(std::begin(route.anWaypoint), std::end(route.anWaypoint), kNone);
    // The space's point indexes name the space's slots: each becomes the
    // store's identical waypoint or a new copy; a point that names no
    // waypoint is dropped.
    (void)storePoints(p, *pSrc, false, false, route);
    const U16 u16Route = T_NAV_nAddRoute(&route);
    if (u16Route == kNone) continue;
    (void)T_NAV_GROUP_DATA_bAddLink(u16Root, static_cast<U16>(kRouteBase | u16Route));
    (void)T_NAV_bSaveRoute(u16Route, &route, FALSE);
  }
  H_MEMORY_vFree(pCounts);
}

BOOLEAN T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(NAV_DATA_SPACE* pDataForMerge,
                                                     GROUP_HEADER* pGroupHeader, U16 u16ParentIndex) {
  // Takes the lock, then does the work in the Do variant, which takes no lock itself.
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(pDataForMerge, pGroupHeader, u16ParentIndex);
}

BOOLEAN T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(NAV_DATA_SPACE* pDataForMerge,
                                                       GROUP_HEADER* pGroupHeader, U16 u16ParentIndex) {
  if (pGroupHeader == nullptr || pGroupHeader->bWpNotShared || pDataForMerge == nullptr) return TRUE;
  // The visited-body list starts empty, so each body of the space is merged once per call.
  s_SpaceBodies.reset();
  return mergeGroup(pDataForMerge, *pGroupHeader, u16ParentIndex) ? TRUE : FALSE;
}
