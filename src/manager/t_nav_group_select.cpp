// The manager's selection: the items the user picks across the group tree
// for one operation, the nine multi-select set-ups, which rows count as
// selected, the toggle (with the carving of an item out of a selected
// container), the completion from the lower bar, the "Select All and. . ."
// operations on the root group, and the busy notice of long operations.
//
// Everything runs in the navigation task (keys, menu actions) under the
// manager's hold of RES_NAV_DATA. Walks over stored data end on damaged
// data: parent chains after kParentWalkMax steps, body chains at a body met
// again.
#include <algorithm>
#include <bitset>

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "ui/t_view.h"

namespace nav_group {

// --- state ----------------------------------------------------------------------------

U16 s_u16SelectedIDs[kSelectMax];
U16 s_u16SelectedIDParents[kSelectMax];
U16 s_u16SelectedIDGrandparents[kSelectMax];
U16 s_u16SelectedCount = 0;
BOOLEAN s_bSelectedWaypointInRoute[T_NAV_MAX_ROUTE_POINTS];
BOOLEAN s_bCutSelectedItems = FALSE;
U16 s_u16SelectedForExportCount = 0;

namespace {

// The groups from a group up through its parents (the group included).
class Ancestors {
 public:
  explicit Ancestors(U16 u16From) {
    for (U32 u32Steps = 0; u32Steps <= kParentWalkMax && u16From != kNone; ++u32Steps) {
      if (m_set.test(u16From)) break;  // a ring of parents
      m_set.set(u16From);
      const GROUP_HEADER* p = pHeader(u16From);
      if (p == nullptr) break;
      u16From = p->u16ParentIndex;
    }
  }
  bool has(U16 u16Id) const { return u16Id != kNone && m_set.test(u16Id); }

 private:
  std::bitset<0x10000> m_set;
};

void vAppend(U16 u16Id, U16 u16Dir, U16 u16Parent) {
  if (s_u16SelectedCount >= kSelectMax) return;
  s_u16SelectedIDs[s_u16SelectedCount] = u16Id;
  s_u16SelectedIDParents[s_u16SelectedCount] = u16Dir;
  s_u16SelectedIDGrandparents[s_u16SelectedCount] = u16Parent;
  ++s_u16SelectedCount;
}

void vDrop(U32 i) {
  s_u16SelectedIDs[i] = s_u16SelectedIDParents[i] = s_u16SelectedIDGrandparents[i] = kNone;
}

// Every item of the group's chain but u16Skip, selected with the group as
// directory; the walk ends at a body met again.
void vAppendContentsBut(U16 u16Group, U16 u16Skip) {
  const GROUP_HEADER* pGroup = pHeader(u16Group);
  if (pGroup == nullptr) return;
  const U16 u16Parent = pGroup->u16ParentIndex;
  const U32 u32Stamp = u32NewChainStamp();
  for (U16 u16Body = pGroup->u16FirstBodyIndex; u16Body != kNone;) {
    const GROUP_BODY* pB = pBody(u16Body);
    if (pB == nullptr || u32StampBody(u16Body, u32Stamp) == u32Stamp) break;
    for (U16 u16Item : pB->u16Item) {
      if (u16Item != kNone && u16Item != u16Skip) vAppend(u16Item, u16Group, u16Parent);
    }
    u16Body = pB->u16NextIndex;
  }
}

// The highlighted item was selected through the container entry i: the
// container goes, and everything it stood for but the path down to the
// item is selected one by one.
void vCarveOut(U32 i, U16 u16Child, U16 u16Cur, U16 u16Par) {
  const U16 u16Entry = s_u16SelectedIDs[i];
  U16 u16OnPath = u16Child;
  U16 u16Level = u16Cur;
  if (const ROUTE* pRoute = pRouteOf(u16Cur)) {
    const U32 n = std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
    for (U32 k = 0; k < n; ++k) {
      const U16 u16Wp = pRoute->anWaypoint[k];
      if (u16Wp == u16Child || u16Wp == kNone) continue;
      vAppend(u16Wp, u16Cur, u16Par);
      s_bSelectedWaypointInRoute[k] = TRUE;
    }
    u16OnPath = u16Cur;
    u16Level = u16Par;
  }
  if (u16Entry != u16OnPath) {
    for (U32 u32Steps = 0; u32Steps <= kParentWalkMax; ++u32Steps) {
      const GROUP_HEADER* p = pHeader(u16Level);
      if (p == nullptr) break;
      vAppendContentsBut(u16Level, u16OnPath);
      if (u16Level == u16Entry) break;
      u16OnPath = u16Level;
      u16Level = p->u16ParentIndex;
    }
  }
  vDrop(i);
}

// The set-ups' common steps.
void vSetUp(GROUP_MGR_MULTI_SELECT_MODE eMode, void (*pfnDone)(U32), const char* const* pBar,
            const char* const* pOperation, bool bRecheck) {
  s_u16SelectedCount = 0;
  s_InputState.store(STATE_ITEM_LIST);
  s_GroupMgrMode = MODE_MULTI_SELECT;
  s_u16HighlightIndex = 0;
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(pBar));
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Select_Items_To));
  vAppendNarrow(s_strInstructionText, sizeof s_strInstructionText, " ");
  vTextAppend(s_strInstructionText, sizeof s_strInstructionText, zText(pOperation));
  s_FuncPtr_MultiSelectDone = pfnDone;
  s_GroupMultiSelectMode = eMode;
  if (bRecheck) T_NAV_vActivateUpdateHideStatus();
}

// The open directory's partition: 1 not shared, 0 shared, -1 neither an
// existing group nor an existing route.
int nOpenDirectoryNotShared() {
  if (const GROUP_HEADER* p = pHeader(s_u16CurrentGroupID)) return p->bWpNotShared ? 1 : 0;
  if (const ROUTE* p = pRouteOf(s_u16CurrentGroupID)) return p->bRtNotShared ? 1 : 0;
  return -1;
}

// The group-wide lock or share of the root group.
void vSelectAllInto(CHANGE_ITEM_MODE eMode) {
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  T_NAV_GROUP_vStartBusyNotice();
  T_NAV_TWR_bDisableShareLockSeperator(TRUE);
  const S32 r = T_NAV_GROUP_s32ChangeAllItemShareOrHide(T_NAV_GROUP_DATA_nGetRootGroup(), eMode);
  T_NAV_TWR_bDisableShareLockSeperator(FALSE);
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  T_NAV_GROUP_vStopBusyNotice();
  if (r < 0) {
    T_NAV_vSetNavUINoteWithTimeout(Out_of_waypoint_route_memory, nullptr, 5, FALSE);
    T_VIEW_vRequestExpeditedViewUpdate();
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  s_InputState.store(STATE_ITEM_LIST);
  T_NAV_GROUP_vSwitchToBrowseMode();
  T_NAV_GROUP_bEnterGroup(T_NAV_GROUP_DATA_nGetRootGroup(), kNone);
}

}  // namespace

void vClearSelection() { s_u16SelectedCount = 0; }

void vBackToBrowsing() {
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_u16SelectedCount = 0;
  s_u16HighlightIndex = 0;
  s_InputState.store(STATE_ITEM_LIST);
  vReenter(kNone);
}

void vArmMultiSelect(GROUP_MGR_MULTI_SELECT_MODE eMode, void (*pfnDone)(U32)) {
  s_FuncPtr_MultiSelectDone = pfnDone;
  s_GroupMultiSelectMode = eMode;
}

}  // namespace nav_group

using namespace nav_group;

// --- set-ups -----------------------------------------------------------------------------

void T_NAV_GROUP_vSelectMultipleAndDelete(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_DELETE, T_NAV_GROUP_vDeleteSelectedConfirm, Done, Delete, true);
}

void T_NAV_GROUP_vSelectMultipleAndExport(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_EXPORT, T_NAV_GROUP_vExportSelectedItems, Export_Selected, Export, false);
}

void T_NAV_GROUP_vSelectMultipleAndDuplicate(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_DUPLICATE, T_NAV_GROUP_vCopySelectedItems, Paste_here, Duplicate, true);
}

void T_NAV_GROUP_vSelectMultipleAndMove(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_MOVE, T_NAV_GROUP_vCutSelectedItems, Paste_here, Move, true);
}

void T_NAV_GROUP_vSelectMultipleAndShare(U32) {
  Hold hold;
  if (s_u16CurrentGroupID != T_NAV_GROUP_DATA_nGetRootGroup() && nOpenDirectoryNotShared() != 0) {
    T_NAV_vSetNavUINote(Can_not_be_shared, nullptr, FALSE);
    return;
  }
  vSetUp(GROUP_MULTI_SELECT_SHARE, T_NAV_GROUP_vShareSelectedItems, Done, Share, false);
}

void T_NAV_GROUP_vSelectMultipleAndLock(U32) {
  Hold hold;
  if (s_u16CurrentGroupID != T_NAV_GROUP_DATA_nGetRootGroup() && nOpenDirectoryNotShared() == 0) {
    T_NAV_vSetNavUINote(can_not_be_locked, nullptr, FALSE);
    return;
  }
  vSetUp(GROUP_MULTI_SELECT_LOCK, T_NAV_GROUP_vNoShareSelectedItems, Done, Lock, false);
}

void T_NAV_GROUP_vSelectMultipleAndShow(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_SHOW, T_NAV_GROUP_vShowSelectedItems, Done, Show, false);
}

void T_NAV_GROUP_vSelectMultipleAndHide(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_HIDE, T_NAV_GROUP_vHideSelectedItems, Done, Hide, false);
}

void T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(U32) {
  Hold hold;
  vSetUp(GROUP_MULTI_SELECT_SETWAYPOINTICON, T_NAV_GROUP_vSetWaypointIconForSelectedItems, Select_Icon,
         Set_Waypoint_Icon, false);
}

// --- membership and the toggle -------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bItemSelected(U16 u16Item) {
  Hold hold;
  const U16 u16Cur = s_u16CurrentGroupID;
  const Ancestors above(s_u16ParentGroupID);
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    if (u16Id == kNone) continue;
    if (u16Id == u16Cur || above.has(u16Id)) return TRUE;
    if (u16Id == u16Item && s_u16SelectedIDParents[i] == u16Cur) return TRUE;
  }
  return FALSE;
}

void T_NAV_GROUP_vPackList(void) {
  Hold hold;
  U32 n = 0;
  for (U32 i = 0; i < s_u16SelectedCount; ++i) {
    if (s_u16SelectedIDs[i] == kNone) continue;
    s_u16SelectedIDs[n] = s_u16SelectedIDs[i];
    s_u16SelectedIDParents[n] = s_u16SelectedIDParents[i];
    s_u16SelectedIDGrandparents[n] = s_u16SelectedIDGrandparents[i];
    ++n;
  }
  s_u16SelectedCount = static_cast<U16>(n);
}

void T_NAV_GROUP_vSelectItem(U32) {
  Hold hold;
  const U16 u16Child = u16Highlighted();
  const U16 u16Cur = s_u16CurrentGroupID;
  const U16 u16Par = s_u16ParentGroupID;
  if (u16Child == kNone) return;
  std::fill(std::begin(s_bSelectedWaypointInRoute), std::end(s_bSelectedWaypointInRoute), FALSE);
  const Ancestors above(u16Par);
  const NAV_ID_KIND eChild = eKind(u16Child);
  bool bDropped = false;
  const U32 nEntries = s_u16SelectedCount;
  for (U32 i = 0; i < nEntries; ++i) {
    const U16 u16Id = s_u16SelectedIDs[i];
    if (u16Id == kNone) continue;
    if (u16Id == u16Child && s_u16SelectedIDParents[i] == u16Cur) {
      vDrop(i);
      T_NAV_GROUP_vPackList();
      return;
    }
    const NAV_ID_KIND e = eKind(u16Id);
    const bool bContainer = (e == NAV_ID_GROUP) || (e == NAV_ID_ROUTE && pRouteOf(u16Id) != nullptr);
    if (bContainer && (u16Id == u16Cur || above.has(u16Id))) {
      vCarveOut(i, u16Child, u16Cur, u16Par);
      T_NAV_GROUP_vPackList();
      return;
    }
    if (eChild == NAV_ID_GROUP) {
      const U16 u16Dir = eKind(s_u16SelectedIDParents[i]) == NAV_ID_GROUP ? s_u16SelectedIDParents[i]
                                                                          : s_u16SelectedIDGrandparents[i];
      if (bIsOrBelow(u16Dir, u16Child)) {
        vDrop(i);
        bDropped = true;
      }
    } else if (eChild == NAV_ID_ROUTE && s_u16SelectedIDParents[i] == u16Child) {
      vDrop(i);
      bDropped = true;
    }
  }
  if (s_u16SelectedCount <= kSelectMax - 1) vAppend(u16Child, u16Cur, u16Par);
  if (bDropped) T_NAV_GROUP_vPackList();
}

// --- EAST on a row and the completion ------------------------------------------------------

void T_NAV_GROUP_vMultiSelectItem(U16 u16Item) {
  Hold hold;
  const NAV_ID_KIND e = eKind(u16Item);
  const GROUP_MGR_MULTI_SELECT_MODE eMode = s_GroupMultiSelectMode;
  if (e == NAV_ID_GROUP || e == NAV_ID_ROUTE) {
    const bool bSelected = T_NAV_GROUP_bItemSelected(u16Item) != FALSE;
    switch (eMode) {
      case GROUP_MULTI_SELECT_SHARE:
      case GROUP_MULTI_SELECT_LOCK:
        T_NAV_GROUP_vOpenMultiSelectMenu(u16Item, false, !bSelected, bSelected);
        break;
      case GROUP_MULTI_SELECT_DUPLICATE:
        if (e == NAV_ID_ROUTE) {
          T_NAV_GROUP_vOpenMultiSelectMenu(u16Item, true, !bSelected, bSelected);
        } else {
          T_NAV_GROUP_vOpenMultiSelectMenu(u16Item, true, false, false);
        }
        break;
      case GROUP_MULTI_SELECT_SETWAYPOINTICON:
        ++s_u16CurrentGroupPathDepth;
        T_NAV_GROUP_bEnterDirectory(u16Item, kNone);
        if (s_u16ShowItemsCount > 0) s_u16HighlightIndex = 0;
        vGoodClick();
        break;
      default:
        T_NAV_GROUP_vOpenMultiSelectMenu(u16Item, true, !bSelected, bSelected);
        break;
    }
    return;
  }
  const bool bMobAllowed = eMode == GROUP_MULTI_SELECT_DELETE || eMode == GROUP_MULTI_SELECT_EXPORT;
  if ((eMode == GROUP_MULTI_SELECT_SETWAYPOINTICON && e == NAV_ID_TRACK) ||
      (bIsMob(u16Item) && !bMobAllowed)) {
    vBadClick();
    return;
  }
  T_NAV_GROUP_vSelectItem(0);
  vGoodClick();
}

void T_NAV_GROUP_vSetupMultipleSelectOptionsMenu(void) {
  Hold hold;
  void (*pfnDone)(U32) = s_FuncPtr_MultiSelectDone;
  const GROUP_MGR_MULTI_SELECT_MODE eMode = s_GroupMultiSelectMode;
  if (pfnDone == nullptr) {
    vGoodClick();
    return;
  }
  // The completion may arm another multi-select (a declined confirmation
  // does so later); the one completed here is over.
  s_GroupMultiSelectMode = GROUP_MULTI_SELECT_INVALID;
  s_FuncPtr_MultiSelectDone = nullptr;
  if (eMode == GROUP_MULTI_SELECT_SETWAYPOINTICON && s_u16SelectedCount == 0) {
    vBackToBrowsing();
  } else {
    pfnDone(0);
    if (eMode == GROUP_MULTI_SELECT_DUPLICATE || eMode == GROUP_MULTI_SELECT_MOVE) {
      T_NAV_GROUP_vPasteSelectedItems();
    }
  }
  vGoodClick();
}

// --- select all ----------------------------------------------------------------------------

// Everything goes through the navigation task's own delete-all, which asks
// first and refuses while navigating; its question is queued once the hold
// is given up.
void T_NAV_GROUP_vSelectAllAndDelete(U32) {
  Hold hold;
  vAfterHold([](U32) { T_NAV_vDeleteAllNavData(); }, 0);
}

void T_NAV_GROUP_vSelectAllAndHide(U32) {
  Hold hold;
  T_NAV_GROUP_vStartBusyNotice();
  T_NAV_GROUP_s32ChangeAllItemShareOrHide(T_NAV_GROUP_DATA_nGetRootGroup(), CHANGE_ITEM_TO_HIDE);
  T_NAV_GROUP_vStopBusyNotice();
  T_NAV_GROUP_vSwitchToBrowseMode();
}

void T_NAV_GROUP_vSelectAllAndShow(U32) {
  Hold hold;
  T_NAV_GROUP_vStartBusyNotice();
  T_NAV_GROUP_s32ChangeAllItemShareOrHide(T_NAV_GROUP_DATA_nGetRootGroup(), CHANGE_ITEM_TO_SHOW);
  T_NAV_GROUP_vStopBusyNotice();
  T_NAV_GROUP_vSwitchToBrowseMode();
}

void T_NAV_GROUP_vSelectAllAndLock(U32) {
  Hold hold;
  vSelectAllInto(CHANGE_ITEM_TO_LOCK);
}

void T_NAV_GROUP_vSelectAllAndShare(U32) {
  Hold hold;
  vSelectAllInto(CHANGE_ITEM_TO_SHARE);
}

// Nothing is exported from the whole tree: the menu's choice is refused
// rather than answered with a good click that saves nothing.
void T_NAV_GROUP_vSelectAllAndExport(U32) { vBadClick(); }

void T_NAV_GROUP_vSelectAllAndDeleteShared(U32) {}

// --- busy notice ---------------------------------------------------------------------------

void T_NAV_GROUP_vStartBusyNotice(void) {
  // Every level this thread holds goes, not only one: a menu action inside
  // the key handling holds the lock more than once, and the view task
  // would stay blocked behind the rest while the notice waits to be drawn.
  U32 nLevels = 0;
  for (;;) {
    const ERC erc = L_MUTEX_Unlock(RES_NAV_DATA);
    if (erc == 0) {
      ++nLevels;
      break;
    }
    if (erc != -lsMUTEX_NESTED) break;
    ++nLevels;
  }
  T_NAV_vStartBusy();
  for (U32 i = 0; i < nLevels; ++i) L_MUTEX_LockWait(RES_NAV_DATA);
}

void T_NAV_GROUP_vStopBusyNotice(void) { T_NAV_vStopBusy(); }

// --- test seams --------------------------------------------------------------------------

void T_NAV_GROUP_vSelectionForTest(T_NAV_GROUP_SELECTION* pOut) {
  Hold hold;
  pOut->u16Count = s_u16SelectedCount;
  std::copy_n(s_u16SelectedIDs, s_u16SelectedCount, pOut->au16Ids);
  std::copy_n(s_u16SelectedIDParents, s_u16SelectedCount, pOut->au16Parents);
  std::copy_n(s_u16SelectedIDGrandparents, s_u16SelectedCount, pOut->au16Grandparents);
  pOut->eMultiSelect = s_GroupMultiSelectMode;
  pOut->bCompletion = s_FuncPtr_MultiSelectDone != nullptr;
  pOut->bCut = s_bCutSelectedItems != FALSE;
  pOut->u16ForExport = s_u16SelectedForExportCount;
}
