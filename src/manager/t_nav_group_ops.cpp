// What the manager does to the highlighted item or to the selection once an
// action is chosen: deletions (each asked first), the clipboard and the
// paste, route travel and go-to, the export hand-over, the icons of a
// selection and the default group; and the copies of waypoints, routes and
// groups into the other partition that the store's linking and the paste
// need.
//
// Menu actions run in the navigation task under the manager's hold of
// RES_NAV_DATA; confirmation answers under the same lock in the message-box
// task. The navigation engine's own actions (go-to, travel), which may ask
// questions of their own, run once the hold is given up.
//
// A moved or converted item is linked in its new place before its old link
// goes, so that a stop at any instant leaves it reachable in one of them.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "kernel/l_clock.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

namespace nav_group {
namespace {

constexpr U8 kMobIcon = 30;
constexpr S32 kSetIconWidth = 410, kSetIconHeight = 148;
constexpr S32 kNewIconWidth = 410, kNewIconHeight = 202;

U16 root() { return T_NAV_GROUP_DATA_nGetRootGroup(); }

bool bNotSharedItem(U16 u16Id) {
  if (const WAYPOINT* p = pWaypointOf(u16Id)) return p->bWpNotShared != FALSE;
  if (const GROUP_HEADER* p = pHeader(u16Id)) return p->bWpNotShared != FALSE;
  if (const ROUTE* p = pRouteOf(u16Id)) return p->bRtNotShared != FALSE;
  return false;
}

// The directory's partition: a group's bit, a route's (0 for a route that
// does not exist).
bool bDirectoryNotShared(U16 u16Dir) {
  if (const GROUP_HEADER* p = pHeader(u16Dir)) return p->bWpNotShared != FALSE;
  if (const ROUTE* p = pRouteOf(u16Dir)) return p->bRtNotShared != FALSE;
  return false;
}

// A count as the notes' "{XXX}".
struct COUNT_TEXT {
  char ac[12];
};
COUNT_TEXT countText(U32 n) {
  COUNT_TEXT t{};
  std::snprintf(t.ac, sizeof t.ac, "%d", static_cast<int>(n));
  return t;
}

// The clipboard armed with the selection as it stands.
void vArmClipboard(bool bCut) {
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Paste_here));
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Select_Dir_Paste));
  s_bCutSelectedItems = bCut ? TRUE : FALSE;
  s_GroupMgrMode = MODE_PASTE;
  s_u16HighlightIndex = 0;
  s_InputState.store(STATE_ITEM_LIST);
}

// The clipboard armed with the highlighted item alone (the man-overboard
// waypoint and an empty row refused).
bool bArmOne(bool bCut) {
  const U16 u16Item = u16Highlighted();
  if (u16Item == kNone || bIsMob(u16Item)) {
    vBadClick();
    return false;
  }
  s_u16SelectedIDs[0] = u16Item;
  s_u16SelectedIDParents[0] = s_u16CurrentGroupID;
  s_u16SelectedIDGrandparents[0] = s_u16ParentGroupID;
  s_u16SelectedCount = 1;
  vArmClipboard(bCut);
  return true;
}

// The default group gives way to the root group before it is deleted.
void vDefaultToRoot() {
  T_NAV_vSetNavUINoteWithTimeout(Delete_Default_Group, nullptr, 2, FALSE);
  // The store keeps the default and writes "SNDG" itself.
  T_NAV_GROUP_DATA_bSetDefaultGroup(root());
}

// The selection's links removed from their recorded directories.
void vRemoveSelectedLinks() {
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    const U16 u16Dir = s_u16SelectedIDParents[i];
    if (u16Id == kNone || u16Dir == kNone) continue;
    if (u16Id == u16Default && u16Default != root()) vDefaultToRoot();
    T_NAV_GROUP_DATA_bRemoveLink(u16Dir, u16Id);
  }
}

// TRUE when a selected waypoint is used in the route being navigated or a
// selected route is being travelled.
bool bSelectedItemsUsedInNav() {
  const ROUTE* pCurrent = T_NAV_pGetCurrentRoute();
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    if (u16Id == kNone || s_u16SelectedIDParents[i] == kNone) continue;
    switch (eKind(u16Id)) {
      case NAV_ID_WAYPOINT:
        if (pCurrent != nullptr && T_NAV_bWaypointUsedInRoute(u16Id, pCurrent)) return true;
        break;
      case NAV_ID_ROUTE:
        if (T_NAV_bIsRouteActive(u32Index(u16Id))) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// --- what runs once the hold is given up ---------------------------------------------------

void vCloseScreen() {
  if (s_InputState.load() != STATE_SLEEP) T_NAV_GROUP_vExitMainWindow();
}
void vTravelAfterHold(U32 u32Arg) {
  T_NAV_vTravelSelectedRoute(u32Arg & 0xFFFF, 0, (u32Arg >> 16) != 0 ? TRUE : FALSE);
  Hold hold;
  vCloseScreen();
}
void vGoToAfterHold(U32 u32Waypoint) {
  T_NAV_vGoToWaypoint(u32Waypoint);
  Hold hold;
  vCloseScreen();
}
void vTargetAfterHold(U32 u32Waypoint) {
  T_NAV_vTargetWaypoint(u32Waypoint);
  Hold hold;
  vCloseScreen();
}
void vGridAfterHold(U32 u32Waypoint) {
  T_NAV_vGridWaypoint(u32Waypoint);
  Hold hold;
  vCloseScreen();
}
// The cursor on the waypoint, the screen closed, then the chart shown (the
// ice-fishing chart in ice mode), written as one of the view task's writes:
// a refresh choosing the next view meanwhile does not overwrite it.
void vCursorToAfterHold(U32 u32Waypoint) {
  T_NAV_vCursorToWaypoint(u32Waypoint);
  {
    Hold hold;
    vCloseScreen();
  }
  S32 s32View = 0;
  if (!H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr)) return;
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  T_VIEW_vWriteView(bIce ? CHART_ICE_VIEW_PRIORITY : CHART_VIEW_PRIORITY, P_NORMAL);
}

// Hands the highlighted waypoint to pfn once the hold is given up.
void vWaypointAction(AFTER_HOLD_FN* pfn) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_WAYPOINT) return;
  vAfterHold(pfn, u16Id);
}

void vTravel(bool bReverse) {
  const U16 u16Route = u16Highlighted();
  if (eKind(u16Route) != NAV_ID_ROUTE) return;
  if (T_NAV_bIsMOBInProgress()) {
    T_NAV_vSetNavUINoteWithTimeout(MOB_navigation_in_progress, nullptr, 2, FALSE);
    vBadClick();
    return;
  }
  vAfterHold(vTravelAfterHold, u32Index(u16Route) | (bReverse ? 0x10000u : 0u));
}

// --- the icon windows ---------------------------------------------------------------------

// "Set Icon": one icon row ('I') whose value is the window's record.
char s_acSetIcon[2];
char s_acNewIconCategory[2];
char s_acNewIcon[2];
WAYPOINT_ICON s_NewIconRecord{};
EDIT_FIELD s_EditFiledsSetIcon[] = {
    {Icon, -1, EDIT_TYPE_ICON, 1, s_acSetIcon, "I", 0, FALSE, nullptr, nullptr, 0, FALSE},
    {Set_Button, -1, EDIT_TYPE_SAVE, 1, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
    {nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
};
EDIT_FIELD s_EditFiledsWaypointIcon[] = {
    {Icon_Category, -1, EDIT_TYPE_STRING_LIST, 1, s_acNewIconCategory, nullptr, 0, FALSE,
     T_NAV_GROUP_vEditIconCategoryChange, s_StringListIconCategory, ICONCATEGORY_COUNT, FALSE},
    {Icon, -1, EDIT_TYPE_ICON_ARRAY, 1, s_acNewIcon, nullptr, 0, FALSE, nullptr, ICONCATEGORY_DEFAULT_ARRAY,
     83, FALSE},
    {Save, -1, EDIT_TYPE_SAVE, 1, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
    {nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
};
POPUP_EDIT_WINDOW s_IconWindow{};

// The windows' callbacks in the edit machine's forms.
void vSaveSetIcon(void* pData, U16) {
  T_NAV_GROUP_vDoSetIconOfSelectedItems(static_cast<const char*>(pData));
}
void vSaveNewIcon(void* pData, U16) {
  T_NAV_GROUP_vSaveWaypointIconForMultiSelect(static_cast<const char*>(pData));
}
void vCancelNewIcon(U16) { T_NAV_GROUP_vCancelWaypointIconForMultiSelect(); }

// Every selected waypoint but the man-overboard one takes the icon; with
// bGroups the group headers too.
void vSetSelectedIcons(U8 u8Icon, bool bGroups) {
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    if (u16Id == kNone || s_u16SelectedIDParents[i] == kNone) continue;
    if (const WAYPOINT* p = pWaypointOf(u16Id)) {
      if (p->u8Icon == kMobIcon) continue;
      WAYPOINT copy = *p;
      copy.u8Icon = u8Icon;
      T_NAV_vSaveWaypoint(u16Id, &copy, FALSE, FALSE);
    } else if (const GROUP_HEADER* p = pHeader(u16Id); p != nullptr && bGroups) {
      GROUP_HEADER h = *p;
      h.u8Icon = u8Icon;
      T_NAV_GROUP_DATA_bModifyGroup(u16Id, &h);
    }
  }
}

// --- paste ---------------------------------------------------------------------------------

// The id a moved entry is linked by in the destination (0xFFFF: none).
U16 u16MoveTarget(U16 u16Id, U16 u16Dest, bool bDestNotShared, bool* pbAdded) {
  const NAV_ID_KIND e = eKind(u16Id);
  if (eKind(u16Dest) == NAV_ID_ROUTE) return e == NAV_ID_WAYPOINT ? u16Id : kNone;
  if (u16Dest == root() || e == NAV_ID_TRACK || bNotSharedItem(u16Id) == bDestNotShared) return u16Id;
  switch (e) {
    case NAV_ID_WAYPOINT: {
      const U16 u16Twin = u16WaypointTwin(u16Id, bDestNotShared, true, pbAdded);
      return u16Twin;
    }
    case NAV_ID_ROUTE: {
      ROUTE rec = routeRecord(*pRouteOf(u16Id), bDestNotShared);
      return u16RouteTwin(&rec, pbAdded);
    }
    default:
      return u16Id;
  }
}

void vPasteDuplicate(U16 u16Dest) {
  const bool bIntoRoute = eKind(u16Dest) == NAV_ID_ROUTE;
  bool bGroupMet = false;
  U32 nCopied = 0;
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    if (u16Id == kNone || s_u16SelectedIDParents[i] == kNone) continue;
    const NAV_ID_KIND e = eKind(u16Id);
    if (e == NAV_ID_GROUP) {
      if (!bGroupMet) T_NAV_vSetNavUINoteWithTimeout(Groups_will_not_be_bcopied, nullptr, 2, FALSE);
      bGroupMet = true;
      continue;
    }
    if (bIntoRoute && e != NAV_ID_WAYPOINT) continue;
    if (T_NAV_GROUP_DATA_bAddLink(u16Dest, u16Id)) ++nCopied;
  }
  if (!bGroupMet) {
    T_NAV_vSetNavUINoteWithTimeout(Total_items_copied, countText(nCopied).ac, 2, FALSE);
  }
}

// TRUE when the destination lies inside (or is) a selected item: moving a
// group into itself or anywhere below it would cut it off from the root.
bool bMoveIntoItself(U16 u16Dest) {
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    if (u16Id == kNone || s_u16SelectedIDParents[i] == kNone) continue;
    if (u16Id == u16Dest || u16Id == s_u16ParentGroupID) return true;
    if (eKind(u16Id) == NAV_ID_GROUP && bIsOrBelow(s_u16ParentGroupID, u16Id)) return true;
  }
  return false;
}

void vPasteMove(U16 u16Dest, bool bDestNotShared) {
  if ((s_GroupMgrMode == MODE_PASTE || s_GroupMgrMode == MODE_MULTI_SELECT) && s_u16SelectedCount > 0 &&
      bMoveIntoItself(u16Dest)) {
    T_NAV_vSetNavUINoteWithTimeout(Move_cannot_be_performed, nullptr, 2, FALSE);
    return;
  }
  U32 nMoved = 0;
  bool bAdded = false;
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    const U16 u16From = s_u16SelectedIDParents[i];
    if (u16Id == kNone || u16From == kNone) continue;
    if (eKind(u16Id) == NAV_ID_GROUP && u16Dest != root() && bNotSharedItem(u16Id) != bDestNotShared) {
      // The copy of a group is linked by the copy itself; the move is done
      // once it stands in the destination.
      if (T_NAV_GROUP_u16CopySelectedGroupContent(u16Id, u16Dest, bDestNotShared ? TRUE : FALSE) == kNone)
        continue;
      bAdded = true;
      T_NAV_GROUP_DATA_bRemoveLink(u16From, u16Id);
      ++nMoved;
      continue;
    }
    const U16 u16Link = u16MoveTarget(u16Id, u16Dest, bDestNotShared, &bAdded);
    if (u16Link == kNone) continue;
    if (T_NAV_GROUP_DATA_bAddLink(u16Dest, u16Link)) {
      T_NAV_GROUP_DATA_bRemoveLink(u16From, u16Id);
      ++nMoved;
    }
  }
  T_NAV_vSetNavUINoteWithTimeout(Total_items_moved, countText(nMoved).ac, 2, FALSE);
  if (bAdded) T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
}

// A waypoint the travelled route uses is not deleted: the error and a bad
// click. TRUE when refused.
bool bUsedByTheTravelledRoute(U16 u16Waypoint) {
  if (!T_NAV_bWaypointUsedInRoute(u16Waypoint, T_NAV_pGetCurrentRoute())) return false;
  T_NAV_vSetNavUIError(Cannot_delete_used_waypoint);
  vBadClick();
  return true;
}

// A route being travelled is not deleted: the note and a bad click. TRUE
// when refused.
bool bTravelled(U16 u16Route) {
  if (!T_NAV_bIsRouteActive(u32Index(u16Route))) return false;
  T_NAV_vSetNavUINote(Route_Del_Canceled_By_Nav, nullptr, FALSE);
  vBadClick();
  return true;
}

}  // namespace

// --- copies into a partition ---------------------------------------------------------------

U16 u16WaypointTwin(U16 u16Id, bool bNotShared, bool bSearch, bool* pbAdded) {
  const WAYPOINT* p = pWaypointOf(u16Id);
  if (p == nullptr) return kNone;
  WAYPOINT copy = *p;
  copy.u8Status = (p->u8Status & 0x3F) == T_NAV_SLOT_MOB ? T_NAV_SLOT_MOB : T_NAV_SLOT_WAYPOINT;
  copy.bWpNotShared = bNotShared ? TRUE : FALSE;
  if (bSearch) {
    const U16 u16Found = T_NAV_GROUP_u16FindWaypoint(&copy);
    if (u16Found != kNone) return u16Found;
  }
  const U16 u16New = T_NAV_nAddWaypoint(&copy, FALSE);
  if (u16New != kNone && pbAdded != nullptr) *pbAdded = true;
  return u16New;
}

ROUTE routeRecord(const ROUTE& src, bool bNotShared) {
  ROUTE rec{};
  // A received count may claim more than the route's 50 places.
  rec.nCount = std::min<U32>(src.nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
  rec.bHide = src.bHide;
  rec.bRtNotShared = bNotShared ? TRUE : FALSE;
  rec.u32DateTime = src.u32DateTime;
  std::memcpy(rec.sName, src.sName, sizeof rec.sName);
  std::copy_n(src.anWaypoint, rec.nCount, rec.anWaypoint);
  return rec;
}

bool bConvertRoutePoints(ROUTE* pRec, bool* pbAdded) {
  const bool bNotShared = pRec->bRtNotShared != FALSE;
  U32 n = 0;
  for (U32 k = 0; k < std::min<U32>(pRec->nCount, T_NAV_MAX_ROUTE_POINTS); ++k) {
    const U16 u16Point = pRec->anWaypoint[k];
    if (eKind(u16Point) != NAV_ID_WAYPOINT) continue;
    const WAYPOINT* p = pWaypointOf(u16Point);
    if (p == nullptr) continue;
    U16 u16New = u16Point;
    if ((p->bWpNotShared != FALSE) != bNotShared)
      u16New = u16WaypointTwin(u16Point, bNotShared, true, pbAdded);
    if (u16New == kNone) return false;
    pRec->anWaypoint[n++] = u16New;
  }
  pRec->nCount = n;
  return true;
}

U16 u16RouteTwin(ROUTE* pRec, bool* pbAdded) {
  if (!bConvertRoutePoints(pRec, pbAdded)) return kNone;
  const U16 u16Found = T_NAV_u16FindRoute(pRec);
  if (u16Found != kNone) return static_cast<U16>(0x8800 | u16Found);
  const U16 u16Slot = T_NAV_nAddRoute(pRec);
  if (u16Slot == kNone) return kNone;
  if (pbAdded != nullptr) *pbAdded = true;
  T_NAV_bStoreOldRoute(u16Slot);
  T_NAV_bSaveRoute(u16Slot, pRec, FALSE);
  return static_cast<U16>(0x8800 | u16Slot);
}

}  // namespace nav_group

using namespace nav_group;

U16 T_NAV_GROUP_u16CopyRouteContent(ROUTE* pEditRoute) {
  if (pEditRoute == nullptr) return kNone;
  Hold hold;
  ROUTE rec = routeRecord(*pEditRoute, pEditRoute->bRtNotShared != FALSE);
  ROUTE empty{};
  empty.bHide = rec.bHide;
  empty.bRtNotShared = rec.bRtNotShared;
  empty.u32DateTime = rec.u32DateTime;
  std::memcpy(empty.sName, rec.sName, sizeof empty.sName);
  const U16 u16Slot = T_NAV_nAddRoute(&empty);
  if (u16Slot == kNone) return kNone;
  T_NAV_vActivateUpdateHideStatus();
  const U16 u16Route = static_cast<U16>(0x8800 | u16Slot);
  const bool bNotShared = rec.bRtNotShared != FALSE;
  for (U32 k = 0; k < rec.nCount; ++k) {
    const U16 u16Point = rec.anWaypoint[k];
    const WAYPOINT* p = pWaypointOf(u16Point);
    if (p == nullptr) continue;
    const U16 u16Link = (p->bWpNotShared != FALSE) == bNotShared
                            ? u16Point
                            : u16WaypointTwin(u16Point, bNotShared, true, nullptr);
    if (!T_NAV_GROUP_DATA_bAddLink(u16Route, u16Link)) return kNone;
  }
  ROUTE* pNew = T_NAV_pGetRoute(u16Slot);
  if (pNew == nullptr) return kNone;
  rec.nCount = pNew->nCount;
  std::copy_n(pNew->anWaypoint, T_NAV_MAX_ROUTE_POINTS, rec.anWaypoint);
  T_NAV_bStoreOldRoute(u16Slot);
  T_NAV_bSaveRoute(u16Slot, &rec, FALSE);
  return u16Route;
}

U16 T_NAV_GROUP_u16CopySelectedGroupContent(U16 FromIndexGroup, U16 ToParentIndexGroup, BOOLEAN bNotShared) {
  Hold hold;
  const bool bLocked = bNotShared != FALSE;
  const GROUP_HEADER* pFrom = pHeader(FromIndexGroup);
  if (pFrom == nullptr) return kNone;
  // The copies wait on a stack of their own, as the tree may be deep or,
  // damaged, hold a group inside itself: each group is copied once.
  struct JOB {
    U16 u16From, u16Parent;
  };
  static JOB s_aJobs[T_NAV_MAX_WAYPOINTS];
  static std::bitset<T_NAV_MAX_WAYPOINTS> s_copied;
  s_copied.reset();
  U32 nJobs = 0;
  s_aJobs[nJobs++] = JOB{FromIndexGroup, ToParentIndexGroup};
  U16 u16Result = kNone;
  while (nJobs != 0) {
    const JOB job = s_aJobs[--nJobs];
    const GROUP_HEADER* pSrc = pHeader(job.u16From);
    if (pSrc == nullptr) continue;
    const U32 u32Slot = u32Index(job.u16From);
    if (s_copied.test(u32Slot)) continue;
    s_copied.set(u32Slot);
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.u8Icon = pSrc->u8Icon;
    h.bHide = pSrc->bHide;
    h.bWpNotShared = bLocked ? TRUE : FALSE;
    h.u32DateTime = pSrc->u32DateTime;
    std::memcpy(h.sName, pSrc->sName, sizeof h.sName);
    h.u16ParentIndex = job.u16Parent;
    h.u16FirstBodyIndex = kNone;
    const U16 u16FirstBody = pSrc->u16FirstBodyIndex;
    const U16 u16New = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16New == kNone) continue;
    if (job.u16From == FromIndexGroup) u16Result = u16New;
    // The copy is filled before it is linked: a stop half-way leaves an
    // unlinked group that the next collection removes.
    const U32 u32Stamp = u32NewChainStamp();
    for (U16 u16Body = u16FirstBody; u16Body != kNone && u16Body != T_NAV_ROOT_NOT_SHARED_BODY_ID;) {
      const GROUP_BODY* pB = pBody(u16Body);
      if (pB == nullptr || u32StampBody(u16Body, u32Stamp) == u32Stamp) break;
      const GROUP_BODY b = *pB;  // the links below may move what pB points at
      for (U16 u16Item : b.u16Item) {
        switch (eKind(u16Item)) {
          case NAV_ID_WAYPOINT: {
            const U16 u16Twin = u16WaypointTwin(u16Item, bLocked, true, nullptr);
            if (u16Twin != kNone) T_NAV_GROUP_DATA_bAddLink(u16New, u16Twin);
            break;
          }
          case NAV_ID_GROUP:
            if (nJobs < std::size(s_aJobs)) s_aJobs[nJobs++] = JOB{u16Item, u16New};
            break;
          case NAV_ID_TRACK:
            T_NAV_GROUP_DATA_bAddLink(u16New, u16Item);
            break;
          case NAV_ID_ROUTE: {
            const ROUTE* pRoute = pRouteOf(u16Item);
            if (pRoute == nullptr || (pRoute->nCount & 0x3FFFFFFF) > T_NAV_MAX_ROUTE_POINTS) break;
            ROUTE rec = routeRecord(*pRoute, bLocked);
            const U16 u16Twin = u16RouteTwin(&rec, nullptr);
            if (u16Twin != kNone) T_NAV_GROUP_DATA_bAddLink(u16New, u16Twin);
            break;
          }
          default:
            break;
        }
      }
      u16Body = b.u16NextIndex;
    }
    if (job.u16From == T_NAV_GROUP_DATA_nGetDefaultGroup()) T_NAV_GROUP_DATA_bSetDefaultGroup(u16New);
    T_NAV_GROUP_DATA_bAddLink(job.u16Parent, u16New);
  }
  return u16Result;
}

// --- deletions ---------------------------------------------------------------------------

void T_NAV_GROUP_vDeleteWaypointEX(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_WAYPOINT) return;
  if (bUsedByTheTravelledRoute(u16Id)) return;
  vConfirm(T_NAV_GROUP_vDeleteWaypoint, Delete_Waypoint);
}

void T_NAV_GROUP_vDeleteRouteEX(void) {
  Hold hold;
  vConfirm(T_NAV_GROUP_vDeleteRoute, Delete_Route);
}

void T_NAV_GROUP_vDeleteTrackEX(void) {
  Hold hold;
  vConfirm(T_NAV_GROUP_vDeleteTrack, Delete_Track);
}

void T_NAV_GROUP_vDeleteGroupEX(void) {
  Hold hold;
  vConfirm(T_NAV_GROUP_vDeleteGroup, Delete_Group);
}

void T_NAV_GROUP_vSearchDeleteEX(void) {
  Hold hold;
  // The question names the result's kind.
  static constexpr const char* const* kQuestion[] = {nullptr, Delete_Waypoint, Delete_Group, Delete_Route,
                                                     Delete_Track};
  const NAV_ID_KIND e = eKind(u16Highlighted());
  if (e == NAV_ID_NONE) return;
  vConfirm(T_NAV_GROUP_vSearchDelete, kQuestion[e]);
}

// Every instance below the root: the waypoint refused as for one delete,
// the route refused at the answer while travelled, the track at once (the
// action menus collect after it).
void T_NAV_GROUP_vDeleteAllInstancesWaypoint(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_WAYPOINT) return;
  if (bUsedByTheTravelledRoute(u16Id)) return;
  vConfirmDirect(T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm, nullptr, Delete_All_Waypoint_Instances);
  vGoodClick();
}

void T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_WAYPOINT) return;
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(root(), u16Id);
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  vReenter(kNone);
}

void T_NAV_GROUP_vDeleteAllInstancesRoute(void) {
  Hold hold;
  if (eKind(u16Highlighted()) != NAV_ID_ROUTE) return;
  vConfirmDirect(T_NAV_GROUP_vDeleteAllInstancesRouteMsgConfirm, nullptr, Delete_All_Route_Instances);
  vGoodClick();
}

void T_NAV_GROUP_vDeleteAllInstancesRouteMsgConfirm(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_ROUTE) return;
  if (bTravelled(u16Id)) return;
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(root(), u16Id);
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  vReenter(kNone);
}

void T_NAV_GROUP_vDeleteAllInstancesTrack(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_TRACK) return;
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(root(), u16Id);
  vReenter(kNone);
}

void T_NAV_GROUP_vDeleteWaypoint(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (pWaypointOf(u16Id) == nullptr) return;
  T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, u16Id);
  vReenter(kNone);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteRoute(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_ROUTE) return;
  if (bTravelled(u16Id)) return;
  T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, u16Id);
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  vReenter(kNone);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteTrack(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (eKind(u16Id) != NAV_ID_TRACK) return;
  T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, u16Id);
  vReenter(kNone);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteGroup(void) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  if (pHeader(u16Id) == nullptr) return;
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  const GROUP_HEADER* pDefault = pHeader(u16Default);
  const bool bHoldsDefault =
      pDefault != nullptr && T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, pDefault, u16Id) != kNone;
  if (u16Id == u16Default || bHoldsDefault) {
    vDefaultToRoot();
    T_NAV_GROUP_vSwitchToBrowseMode();
  }
  T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, u16Id);
  if (const GROUP_HEADER* p = pHeader(u16Id)) {
    GROUP_HEADER h = *p;
    h.u16ParentIndex = kNone;
    T_NAV_GROUP_DATA_bModifyGroup(u16Id, &h);
    T_NAV_GROUP_vUpdateDefaultGroup();
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  vReenter(kNone);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteSelectedItems(void) {
  Hold hold;
  vRemoveSelectedLinks();
  vBackToBrowsing();
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteSelectedConfirm(U32) {
  Hold hold;
  vConfirm(T_NAV_GROUP_vDeleteSelectedItemsEx, Are_you_sure_to_delete,
           T_NAV_GROUP_vCancelDeleteSelectedItemsEx);
}

void T_NAV_GROUP_vDeleteSelectedItemsEx(void) {
  Hold hold;
  U32 u32Step = 0;
  if (H_DATABASE_bFetchU32(DBID_INIP, &u32Step, nullptr, nullptr) && (u32Step & 0xFF) != 0 &&
      bSelectedItemsUsedInNav()) {
    T_NAV_vSetNavUINote(MultiDelete_Canceled_By_Nav, nullptr, FALSE);
    vBadClick();
    vArmMultiSelect(GROUP_MULTI_SELECT_DELETE, T_NAV_GROUP_vDeleteSelectedConfirm);
    return;
  }
  T_NAV_GROUP_vStartBusyNotice();
  vRemoveSelectedLinks();
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  vBackToBrowsing();
  T_NAV_vActivateUpdateHideStatus();
  T_NAV_GROUP_vStopBusyNotice();
}

void T_NAV_GROUP_vCancelDeleteSelectedItemsEx(void) {
  Hold hold;
  vArmMultiSelect(GROUP_MULTI_SELECT_DELETE, T_NAV_GROUP_vDeleteSelectedConfirm);
  vGoodClick();
}

// --- the clipboard ---------------------------------------------------------------------------

void T_NAV_GROUP_vCopyHighlightedItem(void) {
  Hold hold;
  bArmOne(false);
}
void T_NAV_GROUP_vDupicateRoute(void) {
  Hold hold;
  bArmOne(false);
}
void T_NAV_GROUP_vDupicateTrack(void) {
  Hold hold;
  bArmOne(false);
}
void T_NAV_GROUP_vCutHighlightedItem(void) {
  Hold hold;
  bArmOne(true);
}
void T_NAV_GROUP_vMoveGroup(void) {
  Hold hold;
  if (bArmOne(true)) T_NAV_vActivateUpdateHideStatus();
}
void T_NAV_GROUP_vMoveRoute(void) {
  Hold hold;
  if (bArmOne(true)) T_NAV_vActivateUpdateHideStatus();
}
void T_NAV_GROUP_vMoveTrack(void) {
  Hold hold;
  bArmOne(true);
}

void T_NAV_GROUP_vCopySelectedItems(U32) {
  Hold hold;
  vArmClipboard(false);
}

void T_NAV_GROUP_vCutSelectedItems(U32) {
  Hold hold;
  vArmClipboard(true);
}

void T_NAV_GROUP_vPasteSelectedItems(void) {
  Hold hold;
  const U16 u16Dest = s_u16CurrentGroupID;
  const NAV_ID_KIND eDest = eKind(u16Dest);
  if (eDest != NAV_ID_GROUP && eDest != NAV_ID_ROUTE) return;
  const bool bDestNotShared = bDirectoryNotShared(u16Dest);
  T_NAV_GROUP_vStartBusyNotice();
  if (s_bCutSelectedItems) {
    vPasteMove(u16Dest, bDestNotShared);
  } else {
    vPasteDuplicate(u16Dest);
  }
  vBackToBrowsing();
  T_NAV_GROUP_vStopBusyNotice();
}

// --- travel and go-to ------------------------------------------------------------------------

void T_NAV_GROUP_vTravelRouteForward(void) {
  Hold hold;
  vTravel(false);
}

void T_NAV_GROUP_vTravelRouteReverse(void) {
  Hold hold;
  vTravel(true);
}

void T_NAV_GROUP_vWaypointGoTo(void) { vWaypointAction(vGoToAfterHold); }
void T_NAV_GROUP_vWaypointTarget(void) { vWaypointAction(vTargetAfterHold); }
void T_NAV_GROUP_vWaypointGrid(void) { vWaypointAction(vGridAfterHold); }
void T_NAV_GROUP_vWaypointCursorTo(void) { vWaypointAction(vCursorToAfterHold); }

// --- export --------------------------------------------------------------------------------

void T_NAV_GROUP_vExportSelectedItems(U32) {
  Hold hold;
  vConfirmDirect(T_NAV_GROUP_vDoExportSelectedItems, T_NAV_GROUP_vCancelExportSelectedItems,
                 Chartplotter_save);
  vGoodClick();
}

void T_NAV_GROUP_vDoExportSelectedItems(void) {
  Hold hold;
  // Nothing reaches a card here: the selection waits for the export
  // stream, so the answer clicks as a refusal, not as a save done.
  vBadClick();
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_u16SelectedForExportCount = s_u16SelectedCount;
  s_u16SelectedCount = 0;
  s_u16HighlightIndex = 0;
  s_InputState.store(STATE_ITEM_LIST);
  vReenter(kNone);
}

void T_NAV_GROUP_vCancelExportSelectedItems(void) {
  Hold hold;
  vArmMultiSelect(GROUP_MULTI_SELECT_EXPORT, T_NAV_GROUP_vExportSelectedItems);
  vGoodClick();
}

// --- icons ---------------------------------------------------------------------------------

void T_NAV_GROUP_vSetIconOfSelectedItems(void) {
  Hold hold;
  log_me("[%d]%s: in here\n", __LINE__, __func__);
  s_acSetIcon[0] = 0;
  vOpenEditWindow(&s_IconWindow, Set_Icon, kSetIconWidth, kSetIconHeight, s_EditFiledsSetIcon, nullptr,
                  nullptr, vSaveSetIcon, s_acSetIcon, kNone);
  vGoodClick();
}

void T_NAV_GROUP_vDoSetIconOfSelectedItems(const char* pData) {
  Hold hold;
  const U8 u8Icon = pData != nullptr ? static_cast<U8>(pData[0]) : 0;
  T_NAV_GROUP_vStartBusyNotice();
  vSetSelectedIcons(u8Icon, true);
  T_NAV_GROUP_vStopBusyNotice();
  vBackToBrowsing();
}

void T_NAV_GROUP_vSetWaypointIconForSelectedItems(U32) {
  Hold hold;
  s_acNewIconCategory[0] = 0;
  s_acNewIcon[0] = 0;
  s_EditFiledsWaypointIcon[1].pDisplayList = ICONCATEGORY_DEFAULT_ARRAY;
  s_EditFiledsWaypointIcon[1].nDisplayList = std::size(ICONCATEGORY_DEFAULT_ARRAY);
  s_NewIconRecord = WAYPOINT_ICON{};
  vOpenEditWindow(&s_IconWindow, New_Waypoint_Icon, kNewIconWidth, kNewIconHeight, s_EditFiledsWaypointIcon,
                  nullptr, T_NAV_GROUP_vUpdateEditWaypointIcon, vSaveNewIcon, &s_NewIconRecord, kNone);
  s_IconWindow.pCancelFunc = vCancelNewIcon;
  vGoodClick();
}

void T_NAV_GROUP_vSaveWaypointIconForMultiSelect(const char* pData) {
  Hold hold;
  const U8 u8Icon = pData != nullptr ? static_cast<U8>(pData[0]) : 0;
  vSetSelectedIcons(u8Icon, false);
  vBackToBrowsing();
  vGoodClick();
}

void T_NAV_GROUP_vCancelWaypointIconForMultiSelect(void) {
  Hold hold;
  vArmMultiSelect(GROUP_MULTI_SELECT_SETWAYPOINTICON, T_NAV_GROUP_vSetWaypointIconForSelectedItems);
}

BOOLEAN T_NAV_GROUP_vUpdateEditWaypointIcon(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  const EDIT_FIELD& f = pEditWin->pEditFields[1];
  const auto* pIcons = static_cast<const U16*>(f.pDisplayList);
  const U8 u8Place = static_cast<U8>(f.value_string[0]);
  if (pIcons == nullptr || f.nDisplayList == 0) return FALSE;
  static_cast<char*>(pEditWin->pData)[0] =
      static_cast<char>(pIcons[std::min<U32>(u8Place, f.nDisplayList - 1u)]);
  return TRUE;
}

// --- the default group -------------------------------------------------------------------------

void T_NAV_GROUP_vSetAsDefaultGroup(void) {
  Hold hold;
  switch (eKind(s_u16CurrentGroupID)) {
    case NAV_ID_GROUP:
      T_NAV_GROUP_DATA_bSetDefaultGroup(s_u16CurrentGroupID);
      T_NAV_GROUP_vSwitchToBrowseMode();
      break;
    case NAV_ID_ROUTE: {
      static char s_acOnlyGroups[64];
      vTextCopy(s_acOnlyGroups, sizeof s_acOnlyGroups, zText(Only_Group_Set_As_Default));
      T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acOnlyGroups, 2);
      L_CLOCK_Sleep(250);
      vBadClick();
      break;
    }
    default:
      break;
  }
}
