// Sharing, locking, hiding and showing: the hidden flag changes in place;
// the partition (shared or not shared) cannot, since the store keeps the two
// apart, so an item that changes partition is replaced by its twin in the
// other one, and the old item goes once nothing links it. Tracks have no
// partition; their visibility is their own setting.
//
// Everything runs in the navigation task under the manager's hold of
// RES_NAV_DATA. A replaced link takes the twin in the same place, or links
// the twin before the old one goes, so a stop at any instant leaves the item
// reachable as it was, as it becomes, or both.
#include <algorithm>
#include <atomic>

#include "kernel/l_clock.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "ui/t_view.h"

namespace nav_group {
namespace {

std::atomic<U32> s_u32ItemPauseMs{3};

U16 root() { return T_NAV_GROUP_DATA_nGetRootGroup(); }

void vHideOrShow(U16 u16Id, bool bHide) {
  switch (eKind(u16Id)) {
    case NAV_ID_WAYPOINT:
      if (const WAYPOINT* p = pWaypointOf(u16Id)) {
        WAYPOINT copy = *p;
        copy.bHide = bHide ? TRUE : FALSE;
        T_NAV_vSaveWaypoint(u16Id, &copy, FALSE, FALSE);
      }
      break;
    case NAV_ID_GROUP:
      if (const GROUP_HEADER* p = pHeader(u16Id)) {
        GROUP_HEADER h = *p;
        h.bHide = bHide ? TRUE : FALSE;
        T_NAV_GROUP_DATA_bModifyGroup(u16Id, &h);
      }
      break;
    case NAV_ID_ROUTE:
      if (ROUTE* p = pRouteOf(u16Id)) {
        const U32 u32Route = u32Index(u16Id);
        T_NAV_bStoreOldRoute(u32Route);
        ROUTE route = *p;
        route.bHide = bHide ? TRUE : FALSE;
        T_NAV_bSaveRoute(u32Route, &route, FALSE);
      }
      break;
    case NAV_ID_TRACK:
      if (pTrackOf(u16Id) != nullptr) {
        const U32 u32Track = u32Index(u16Id);
        const BOOLEAN bVisible = bHide ? FALSE : TRUE;
        if (T_NAV_bGetTrackVisibility(u32Track) != bVisible) T_NAV_vSetTrackVisibility(u32Track, bVisible);
      }
      break;
    default:
      return;
  }
  T_NAV_vActivateUpdateHideStatus();
}

void vHideOrShowSelected(bool bHide) {
  T_NAV_GROUP_vStartBusyNotice();
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    if (s_u16SelectedIDs[i] == kNone || s_u16SelectedIDParents[i] == kNone) continue;
    vHideOrShow(s_u16SelectedIDs[i], bHide);
  }
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_u16SelectedCount = 0;
  T_NAV_vActivateUpdateHideStatus();
  T_NAV_GROUP_vStopBusyNotice();
}

// The parent's link to the old item becomes a link to its twin: replaced in
// place in a group of one partition; in the root group, whose two parts
// keep the partitions apart, the twin is linked into its part first.
bool bRelink(U16 u16Parent, U16 u16Old, U16 u16New) {
  if (u16Parent != root()) return T_NAV_GROUP_DATA_bReplaceLink(u16Parent, u16Old, u16New) != FALSE;
  if (!T_NAV_GROUP_DATA_bAddLink(u16Parent, u16New)) return false;
  T_NAV_GROUP_DATA_bRemoveLink(u16Parent, u16Old);
  return true;
}

void vShareOrLockSelected(bool bNotShared) {
  T_NAV_GROUP_vStartBusyNotice();
  bool bFull = false;
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    if (s_u16SelectedIDs[i] == kNone || s_u16SelectedIDParents[i] == kNone) continue;
    if (T_NAV_GROUP_s32HandleShareLockSelectedItem(s_u16SelectedIDs[i], s_u16SelectedIDParents[i],
                                                   bNotShared ? TRUE : FALSE) < 0) {
      bFull = true;
      break;
    }
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  s_InputState.store(STATE_ITEM_LIST);
  T_NAV_GROUP_vSwitchToBrowseMode();
  T_NAV_GROUP_bEnterGroup(root(), kNone);
  s_u16SelectedCount = 0;
  T_NAV_GROUP_vStopBusyNotice();
  if (bFull) {
    T_NAV_vSetNavUINoteWithTimeout(Out_of_waypoint_route_memory, nullptr, 5, FALSE);
    T_VIEW_vRequestExpeditedViewUpdate();
  }
}

}  // namespace
}  // namespace nav_group

using namespace nav_group;

void T_NAV_GROUP_vHideOneItem(U16 slotIndex) {
  Hold hold;
  vHideOrShow(slotIndex, true);
}

void T_NAV_GROUP_vShowOneItem(U16 slotIndex) {
  Hold hold;
  vHideOrShow(slotIndex, false);
}

void T_NAV_GROUP_vHideSelectedItems(U32) {
  Hold hold;
  vHideOrShowSelected(true);
}

void T_NAV_GROUP_vShowSelectedItems(U32) {
  Hold hold;
  vHideOrShowSelected(false);
}

S32 T_NAV_GROUP_s32HandleShareLockSelectedItem(U16 uId, U16 uParentGpIndex, BOOLEAN bDestNotShared) {
  Hold hold;
  const bool bDest = bDestNotShared != FALSE;
  switch (eKind(uId)) {
    case NAV_ID_GROUP: {
      const GROUP_HEADER* p = pHeader(uId);
      if (p == nullptr || (p->bWpNotShared != FALSE) == bDest) return 1;
      // The copy is linked below the parent before the old group leaves it.
      if (T_NAV_GROUP_u16CopySelectedGroupContent(uId, uParentGpIndex, bDestNotShared) == kNone) return -1;
      T_NAV_GROUP_DATA_bRemoveLink(uParentGpIndex, uId);
      return 1;
    }
    case NAV_ID_WAYPOINT: {
      const WAYPOINT* p = pWaypointOf(uId);
      if (p == nullptr || (p->bWpNotShared != FALSE) == bDest) return 1;
      const U16 u16New = u16WaypointTwin(uId, bDest, true, nullptr);
      if (u16New == kNone) return -1;
      bRelink(uParentGpIndex, uId, u16New);
      if (!T_NAV_GROUP_DATA_bIsInAnyGroup(uId)) T_NAV_bDeleteWaypoint(uId, FALSE);
      return 1;
    }
    case NAV_ID_ROUTE: {
      const ROUTE* p = pRouteOf(uId);
      if (p == nullptr || (p->bRtNotShared != FALSE) == bDest) return 1;
      ROUTE rec = routeRecord(*p, bDest);
      if (!bConvertRoutePoints(&rec, nullptr)) return -1;
      const U16 u16Found = T_NAV_u16FindRoute(&rec);
      const bool bNew = u16Found == kNone;
      const U16 u16Slot = bNew ? T_NAV_nAddRoute(&rec) : u16Found;
      if (u16Slot == kNone) return -1;
      const U16 u16New = static_cast<U16>(0x8800 | u16Slot);
      const bool bLinked = bRelink(uParentGpIndex, uId, u16New);
      if (!T_NAV_GROUP_DATA_bIsInAnyGroup(uId)) T_NAV_bDeleteRoute(u32Index(uId), FALSE);
      T_NAV_bStoreOldRoute(u16Slot);
      if (bNew && bLinked) T_NAV_bSaveRoute(u16Slot, &rec, FALSE);
      return 1;
    }
    default:
      return 1;
  }
}

void T_NAV_GROUP_vShareSelectedItems(U32) {
  Hold hold;
  vShareOrLockSelected(false);
}

void T_NAV_GROUP_vNoShareSelectedItems(U32) {
  Hold hold;
  vShareOrLockSelected(true);
}

S32 T_NAV_GROUP_s32ChangeAllItemShareOrHide(U16 indexGroup, CHANGE_ITEM_MODE changeMode) {
  Hold hold;
  const GROUP_HEADER* pGroup = pHeader(indexGroup);
  if (pGroup == nullptr) return 1;
  const U32 u32Stamp = u32NewChainStamp();
  for (U16 u16Body = pGroup->u16FirstBodyIndex; u16Body != kNone;) {
    const GROUP_BODY* pB = pBody(u16Body);
    if (pB == nullptr || u32StampBody(u16Body, u32Stamp) == u32Stamp) break;
    // This body's own changes must not disturb the walk: its next body and
    // its links are taken first.
    const U16 u16Next = pB->u16NextIndex;
    U16 au16Items[12];
    std::copy(std::begin(pB->u16Item), std::end(pB->u16Item), au16Items);
    for (U16 u16Item : au16Items) {
      const NAV_ID_KIND e = eKind(u16Item);
      if (e == NAV_ID_NONE) continue;
      if (bIsMob(u16Item)) {
        vBadClick();
        continue;
      }
      if (e == NAV_ID_WAYPOINT && pWaypointOf(u16Item) == nullptr) continue;
      switch (changeMode) {
        case CHANGE_ITEM_TO_SHARE:
        case CHANGE_ITEM_TO_LOCK: {
          if (const U32 u32Ms = s_u32ItemPauseMs.load()) L_CLOCK_Sleep(u32Ms);
          const BOOLEAN bLock = changeMode == CHANGE_ITEM_TO_LOCK ? TRUE : FALSE;
          if (T_NAV_GROUP_s32HandleShareLockSelectedItem(u16Item, indexGroup, bLock) < 0) return -1;
          break;
        }
        case CHANGE_ITEM_TO_HIDE:
          vHideOrShow(u16Item, true);
          break;
        case CHANGE_ITEM_TO_SHOW:
          vHideOrShow(u16Item, false);
          break;
      }
    }
    u16Body = u16Next;
  }
  return 1;
}

void T_NAV_GROUP_vSetItemPauseForTest(U32 u32Ms) { s_u32ItemPauseMs.store(u32Ms); }
