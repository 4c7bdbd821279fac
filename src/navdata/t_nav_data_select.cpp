// The selection's copy in a data space.
#include "navdata/t_nav_data_select.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_group_data_space.h"
#include "navdata/t_nav_nvram_movinand.h"

namespace {

constexpr U16 kNone = T_NAV_NO_ID;
constexpr U16 kGroupBase = 0xC000;
constexpr U16 kRouteBase = 0x8800;
constexpr U32 kLastSlot = T_NAV_MAX_WAYPOINTS - 1;

// The store's groups met by the copy in progress: a tree that links back
// up is copied once.
std::bitset<T_NAV_MAX_WAYPOINTS> s_CopiedGroups;

bool isCopiedPoint(U8 u8Status) { return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_MOB; }

GROUP_BODY emptyBody(bool bNotShared, U16 u16Next) {
  GROUP_BODY b{};
  b.u8Status = T_NAV_SLOT_GROUP_BODY;
  b.bWpNotShared = bNotShared ? TRUE : FALSE;
  b.u16NextIndex = u16Next;
  std::fill(std::begin(b.u16Item), std::end(b.u16Item), kNone);
  return b;
}

// The space's root: "Home", icon 1, no parent; its shared body ends in
// 0xCFFF, which names the not-shared body in slot 2999. Its id, or 0xFFFF.
U16 buildRoot(NAV_DATA_SPACE* p) {
  GROUP_HEADER h{};
  h.u8Status = T_NAV_SLOT_GROUP_HEADER;
  h.u8Icon = 1;
  h.u16ParentIndex = kNone;
  h.u16FirstBodyIndex = kNone;
  char acName[2 * 12 + 2] = {};
  U_WSTRING_vw_strncpy(acName, Home[nCurrentLanguage()], sizeof h.sName, FALSE);
  std::memcpy(h.sName, acName, sizeof h.sName);
  GROUP_SLOT g{};
  g.sBody = emptyBody(true, kNone);
  if (!T_NAV_bSetGroupSlotEX(p, static_cast<U16>(kGroupBase | kLastSlot), &g)) return kNone;
  const U16 u16Root = T_NAV_GROUP_DATA_nNewGroupEX(p, &h);
  if (u16Root == kNone) return kNone;
  const U16 u16Shared = T_NAV_nAllocGroupSlotEX(p, FALSE);
  if (u16Shared == kNone) return kNone;
  g.sBody = emptyBody(false, T_NAV_ROOT_NOT_SHARED_BODY_ID);
  if (!T_NAV_bSetGroupSlotEX(p, u16Shared, &g)) return kNone;
  h.u16FirstBodyIndex = u16Shared;
  return T_NAV_GROUP_DATA_bModifyGroupEX(p, u16Root, &h) ? u16Root : kNone;
}

// A store waypoint's copy in the space; with bOnce an equal one there is
// taken instead. The space's slot, or 0xFFFF.
U16 copyWaypoint(NAV_DATA_SPACE* p, U16 u16Slot, bool bOnce) {
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
  if (pWp == nullptr || !isCopiedPoint(pWp->u8Status)) return kNone;
  WAYPOINT wp = *pWp;
  if (bOnce) {
    const U16 u16Found = T_NAV_TWR_u16FindWaypointEX(p, &wp);
    if (u16Found != kNone) return u16Found;
  }
  return T_NAV_u16WaypointAddEX(p, &wp, TRUE);
}

// A store route copied into the space: added empty with its hidden flag,
// date and name, linked, then given its waypoints one by one (each copied
// once), the route saved after each.
void copyRoute(NAV_DATA_SPACE* p, U16 u16RouteId, U16 u16To) {
  const S32 s32Route = T_NAV_GROUP_DATA_s32GetLinkIndex(u16RouteId);
  const ROUTE* pSrc = T_NAV_pGetRoute(static_cast<U32>(s32Route));
  if (pSrc == nullptr || (pSrc->nCount == 0 && pSrc->u32DateTime == 0)) return;
  const ROUTE src = *pSrc;
  ROUTE route{};
  route.bHide = src.bHide;
  route.u32DateTime = src.u32DateTime;
  std::memcpy(route.sName, src.sName, sizeof route.sName);
  std::fill(std::begin(route.anWaypoint), std::end(route.anWaypoint), kNone);
  const U16 u16Index = T_NAV_nAddRouteEX(p, &route);
  if (u16Index == kNone) return;
  (void)T_NAV_GROUP_DATA_bAddLinkEX(p, u16To, static_cast<U16>(kRouteBase | u16Index));
  for (U32 k = 0; k < std::min<U32>(src.nCount, T_NAV_MAX_ROUTE_POINTS); ++k) {
    const U16 u16Point = copyWaypoint(p, src.anWaypoint[k], true);
    if (u16Point == kNone) continue;
    route.anWaypoint[route.nCount++] = u16Point;
    T_NAV_vSaveRouteEX(p, u16Index, &route, FALSE);
  }
}

// One of this unit's tracks: its header at the same index in the space.
void copyTrack(NAV_DATA_SPACE* p, U16 u16TrackId, U16 u16To) {
  if (!T_NAV_bIsOwnTrackId(u16TrackId)) return;
  const U32 u32Track = static_cast<U32>(T_NAV_s32GetIdIndex(u16TrackId));
  const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(u32Track);
  if (pHeader == nullptr || pHeader->u16Count == 0) return;
  static TRACK s_track;  // the header is all a space keeps
  s_track.sHeader = *pHeader;
  char acName[sizeof pHeader->sName + 2] = {};
  std::memcpy(acName, pHeader->sName, sizeof pHeader->sName);
  if (T_NAV_nAddTrackEX(p, &s_track, pHeader->u32DateTime, acName, FALSE, static_cast<U16>(u32Track)) ==
      kNone)
    return;
  (void)T_NAV_GROUP_DATA_bAddLinkEX(p, u16To, u16TrackId);
}

void copyItem(NAV_DATA_SPACE* p, U16 u16Item, U16 u16To);

// A store group's header copied into the space under u16To, then its tree.
void copyGroup(NAV_DATA_SPACE* p, U16 u16Group, U16 u16To) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Group);
  if (pSlot == nullptr || pSlot->sHeader.u8Status != T_NAV_SLOT_GROUP_HEADER) return;
  const S32 s32Slot = T_NAV_s32GetIdIndex(u16Group);
  if (s_CopiedGroups.test(static_cast<size_t>(s32Slot))) return;
  s_CopiedGroups.set(static_cast<size_t>(s32Slot));
  GROUP_HEADER h = pSlot->sHeader;
  h.u16ParentIndex = u16To;
  h.u16FirstBodyIndex = kNone;
  const U16 u16Copy = T_NAV_GROUP_DATA_nNewGroupEX(p, &h);
  if (u16Copy == kNone) return;
  (void)T_NAV_GROUP_DATA_bAddLinkEX(p, u16To, u16Copy);
  T_NAV_DATA_vCopySelectedGroupBufferSegment(p, u16Group, u16Copy);
}

void copyItem(NAV_DATA_SPACE* p, U16 u16Item, U16 u16To) {
  switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Item)) {
    case NAV_ID_WAYPOINT: {
      const U16 u16Copy = copyWaypoint(p, u16Item, false);
      if (u16Copy != kNone) (void)T_NAV_GROUP_DATA_bAddLinkEX(p, u16To, u16Copy);
      break;
    }
    case NAV_ID_GROUP:
      copyGroup(p, u16Item, u16To);
      break;
    case NAV_ID_ROUTE:
      copyRoute(p, u16Item, u16To);
      break;
    case NAV_ID_TRACK:
      copyTrack(p, u16Item, u16To);
      break;
    default:
      break;
  }
}

void clearSpace(NAV_DATA_SPACE* p) {
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (WAYPOINT* pSlot = T_NAV_pGetWaypointEX(p, i)) *pSlot = WAYPOINT{};
  }
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (ROUTE* pRoute = T_NAV_pGetRouteEX(p, r)) *pRoute = ROUTE{};
  }
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
    if (TRACK_HEADER* pHeader = T_NAV_pGetTrackHeaderEX(p, t)) *pHeader = TRACK_HEADER{};
  }
}

}  // namespace

void T_NAV_DATA_vCopySelectedBufferSegment(NAV_DATA_SPACE* pData) {
  if (pData == nullptr) return;
  static SELECT_EXPORT_DATA s_selection;
  (void)T_NAV_GROUP_vExportSelectedDataItems(&s_selection);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  clearSpace(pData);
  const U16 u16Root = buildRoot(pData);
  if (u16Root == kNone) return;
  s_CopiedGroups.reset();
  const U32 nCount = std::min<U32>(s_selection.SelectedExportCount, T_NAV_MAX_WAYPOINTS);
  for (U32 i = 0; i < nCount; ++i) copyItem(pData, s_selection.SelectedExportIDs[i], u16Root);
}

void T_NAV_DATA_vCopySelectedGroupBufferSegment(NAV_DATA_SPACE* pData, U16 FromIndexGroup, U16 ToIndexGroup) {
  if (pData == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const GROUP_SLOT* pFrom = T_NAV_pGetGroupSlot(FromIndexGroup);
  if (pFrom == nullptr || pFrom->sHeader.u8Status != T_NAV_SLOT_GROUP_HEADER) return;
  const bool bRoot = FromIndexGroup == T_NAV_GROUP_DATA_nGetRootGroup();
  // No chain has more bodies than slots: a longer walk has looped.
  U32 u32Steps = 0;
  for (U16 u16Body = pFrom->sHeader.u16FirstBodyIndex;
       u16Body != kNone && u32Steps++ < T_NAV_MAX_WAYPOINTS;) {
    if (u16Body == T_NAV_ROOT_NOT_SHARED_BODY_ID && !bRoot) break;
    const GROUP_SLOT* pBody = T_NAV_pGetGroupSlot(u16Body);
    if (pBody == nullptr || pBody->sBody.u8Status != T_NAV_SLOT_GROUP_BODY) break;
    const GROUP_BODY body = pBody->sBody;
    for (U16 u16Item : body.u16Item) {
      if (u16Item != kNone) copyItem(pData, u16Item, ToIndexGroup);
    }
    if (T_NAV_s32GetIdIndex(body.u16NextIndex) == T_NAV_s32GetIdIndex(u16Body)) break;
    u16Body = body.u16NextIndex;
  }
}
