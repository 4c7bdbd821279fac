// The manager's directories: the open group or route listed from the store
// (groups sorted, routes in their order), paged six rows at a time, the
// path of group names from the root down, opening and refreshing; and the
// module's small helpers for items, names and texts.
//
// Stored data may be damaged or come from another unit: chains may loop,
// parents may form a ring, counts may be too large, names may lack their
// end. Every walk here ends and reads within its arrays.
#include <algorithm>
#include <bitset>
#include <cstring>

#include "graphics/u_wstring.h"
#include "kernel/l_sema.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group_priv.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {

// --- state ----------------------------------------------------------------------------

U16 s_u16CurrentGroupID = kNone;
U16 s_u16ParentGroupID = kNone;
U16 s_u16CurrentEditGroupID = kNone;
U16 s_u16ListIDs[kListMax];
U16 s_u16ListCount = 0;
U16 s_u16FirstShowItemIndexInList = 0;
U16 s_u16ShowItemIDs[kShowMax] = {kNone};
U16 s_u16ShowItemsCount = 0;
char s_strGroupPath[kPathDepthMax][kPathNameBytes];
U16 s_u16CurrentGroupPathDepth = 0;
U16 s_u16CurrentParentID[kListMax];
U16 s_u16CurrentGrandParentID[kListMax];
U16 s_u16ShowCurrentParentID[kListMax];
U16 s_u16HighLightSearchResultListIndex = 0;
U16 s_u16SearchResultListCount = 0;
S16 s_s16SortByMenuSelection = SORTBY_A_TO_Z;
SORTBY_ORDER s_SortByOrder = SORTBY_A_TO_Z;

namespace {

// The ids already listed in the walk of one group (every 16-bit value).
std::bitset<0x10000> s_listed;

// The body slots met by the chain walks: each walk of one chain has a stamp
// of its own, so a body met again in the same chain is told from one that
// another chain reached first.
U32 s_au32BodyStamp[T_NAV_MAX_WAYPOINTS];
U32 s_u32Stamp = 0;

// Copies up to nMaxUnits whole characters (1 or 2 bytes) of pSrc, stopping
// at its end, and ends the text; pOut holds nOut bytes.
void vCopyUnits(char* pOut, U32 nOut, const char* pSrc, U32 nSrcBytes, bool bWide) {
  const U32 u32Unit = bWide ? 2 : 1;
  if (nOut < u32Unit) return;
  const U32 u32Room = nOut - u32Unit;  // bytes for text, the end kept
  U32 i = 0;
  if (pSrc != nullptr) {
    while (i + u32Unit <= nSrcBytes && i + u32Unit <= u32Room) {
      if (pSrc[i] == 0 && (!bWide || pSrc[i + 1] == 0)) break;
      pOut[i] = pSrc[i];
      if (bWide) pOut[i + 1] = pSrc[i + 1];
      i += u32Unit;
    }
  }
  for (U32 k = 0; k < u32Unit; ++k) pOut[i + k] = 0;
}

U32 u32TextBytes(const char* p, U32 nMax, bool bWide) {
  U32 i = 0;
  const U32 u32Unit = bWide ? 2 : 1;
  while (i + u32Unit <= nMax && !(p[i] == 0 && (!bWide || p[i + 1] == 0))) i += u32Unit;
  return i;
}

void vPage(U16 u16Child, bool bFirstOccurrence) {
  (void)bFirstOccurrence;
  const U16 u16Rows = std::max<U16>(s_u16MaxShowItems, 1);
  s_u16HighlightIndex = 0;
  s_u16FirstShowItemIndexInList = 0;
  if (u16Child != kNone) {
    const U16* pEnd = s_u16ListIDs + s_u16ListCount;
    const U16* pFound = std::find(static_cast<const U16*>(s_u16ListIDs), pEnd, u16Child);
    if (pFound != pEnd) {
      const U16 i = static_cast<U16>(pFound - s_u16ListIDs);
      s_u16HighlightIndex = i % u16Rows;
      s_u16FirstShowItemIndexInList = i - s_u16HighlightIndex;
    }
  }
  vRefillPage();
}

// An empty page: no highlight, and on an open screen the lower bar.
void vEmptyPage() {
  s_u16ShowItemIDs[0] = kNone;
  s_u16HighlightIndex = kNone;
  if (s_InputState.load() != STATE_SLEEP) s_InputState.store(STATE_OPTIONS_MENU);
}

}  // namespace

// --- helpers --------------------------------------------------------------------------

NAV_ID_KIND eKind(U16 u16Id) {
  const NAV_ID_KIND e = T_NAV_GROUP_DATA_eGetLinkKind(u16Id);
  if (e == NAV_ID_TRACK && (u16Id & T_NAV_TRACK_UNIT_MASK) != T_NAV_GROUP_DATA_u16Getu7UnitID()) {
    return NAV_ID_NONE;
  }
  return e;
}

U32 u32Index(U16 u16Id) {
  const S32 s32 = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Id);
  return s32 < 0 ? 0 : static_cast<U32>(s32);
}

GROUP_HEADER* pHeader(U16 u16Group) {
  if (eKind(u16Group) != NAV_ID_GROUP) return nullptr;
  GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Group);
  return p != nullptr && (p->sHeader.u8Status & 0x3F) == T_NAV_SLOT_GROUP_HEADER ? &p->sHeader : nullptr;
}

GROUP_BODY* pBody(U16 u16Body) {
  if (u16Body == kNone) return nullptr;
  GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Body);
  return p != nullptr && (p->sBody.u8Status & 0x3F) == T_NAV_SLOT_GROUP_BODY ? &p->sBody : nullptr;
}

WAYPOINT* pWaypointOf(U16 u16Id) {
  if (eKind(u16Id) != NAV_ID_WAYPOINT) return nullptr;
  WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  const U8 u8Status = p == nullptr ? 0 : (p->u8Status & 0x3F);
  return u8Status >= T_NAV_SLOT_WAYPOINT && u8Status <= T_NAV_SLOT_MOB ? p : nullptr;
}

ROUTE* pRouteOf(U16 u16Id) {
  if (eKind(u16Id) != NAV_ID_ROUTE) return nullptr;
  ROUTE* p = T_NAV_pGetRoute(u32Index(u16Id));
  return p != nullptr && (p->nCount != 0 || p->u32DateTime != 0) ? p : nullptr;
}

TRACK_HEADER* pTrackOf(U16 u16Id) {
  if (eKind(u16Id) != NAV_ID_TRACK) return nullptr;
  TRACK_HEADER* p = T_NAV_pGetTrackHeader(u32Index(u16Id));
  return p != nullptr && p->u16Count != 0 ? p : nullptr;
}

bool bReachesRoot(U16 u16Group) {
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  for (U32 u32Steps = 0; u32Steps <= kParentWalkMax; ++u32Steps) {
    const GROUP_HEADER* p = pHeader(u16Group);
    if (p == nullptr) return false;
    if (p->u16ParentIndex == kNone) return u16Group == u16Root;
    u16Group = p->u16ParentIndex;
  }
  return false;
}

U32 u32NewChainStamp() {
  if (++s_u32Stamp == 0) {
    std::fill(std::begin(s_au32BodyStamp), std::end(s_au32BodyStamp), 0u);
    s_u32Stamp = 1;
  }
  return s_u32Stamp;
}

U32 u32StampBody(U16 u16Body, U32 u32Stamp) {
  const U32 u32Slot = u16Body == T_NAV_ROOT_NOT_SHARED_BODY_ID ? 2999 : (u16Body & 0x0FFF);
  if (u32Slot >= T_NAV_MAX_WAYPOINTS) return u32Stamp;
  const U32 u32Was = s_au32BodyStamp[u32Slot];
  s_au32BodyStamp[u32Slot] = u32Stamp;
  return u32Was;
}

// The root group is named by the Home text of the language it was made in,
// stored wide in a wide language. The already-wide test knows a wide text
// only by a first unit below 0x80, of katakana or of the full-width forms: a
// Hangul or Han Home would be widened a second time into stray Latin
// letters. A stored name that is the current language's wide Home (as far as
// its field holds it) is therefore taken as it stands.
namespace {
bool bStoredHome(const char* pRaw, U32 u32Field) {
  const char* pHome = Home[nCurrentLanguage()];
  const U32 u32Home = U_WSTRING_u32w_strlen(pHome, TRUE) + 2;
  return std::memcmp(pRaw, pHome, std::min(u32Home, u32Field)) == 0;
}
}  // namespace

void vCopyName(char* pOut, U32 nOut, const char* pName, U32 nNameBytes) {
  // The stored bytes with room for a wide end and for widening: a name may
  // fill its field without an end, and may be stored narrow in a wide
  // language.
  constexpr U32 kNameMax = 20;
  char acRaw[2 * kNameMax + 2] = {};
  if (pName != nullptr) std::memcpy(acRaw, pName, std::min(nNameBytes, kNameMax));
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  if (bWide && !bStoredHome(acRaw, std::min(nNameBytes, kNameMax))) U_WSTRING_vReplaceNarrowWithWide(acRaw);
  vCopyUnits(pOut, nOut, acRaw, bWide ? sizeof acRaw : kNameMax, bWide);
}

bool bItemName(U16 u16Id, char* pOut, U32 nOut) {
  const char* pName = nullptr;
  U32 nBytes = 0;
  auto take = [&](const auto* pItem) {
    if (pItem == nullptr) return;
    pName = pItem->sName;
    nBytes = sizeof pItem->sName;
  };
  switch (eKind(u16Id)) {
    case NAV_ID_WAYPOINT:
      take(pWaypointOf(u16Id));
      break;
    case NAV_ID_GROUP:
      take(pHeader(u16Id));
      break;
    case NAV_ID_ROUTE:
      take(pRouteOf(u16Id));
      break;
    case NAV_ID_TRACK:
      take(pTrackOf(u16Id));
      break;
    default:
      break;
  }
  vCopyName(pOut, nOut, pName, nBytes);
  return pName != nullptr;
}

void vTextCopy(char* pOut, U32 nOut, const char* pText) {
  vCopyUnits(pOut, nOut, pText, pText == nullptr ? 0 : 0xFFFFFFFFu, U_WSTRING_bIsUnicodeLanguage() != FALSE);
}

void vTextAppend(char* pOut, U32 nOut, const char* pText) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  const U32 u32Used = u32TextBytes(pOut, nOut, bWide);
  vCopyUnits(pOut + u32Used, nOut - u32Used, pText, pText == nullptr ? 0 : 0xFFFFFFFFu, bWide);
}

const char* zText(const char* const* pTable) { return pTable != nullptr ? pTable[nCurrentLanguage()] : ""; }

U16 u16Highlighted() {
  if (s_u16HighlightIndex == kNone || s_u16HighlightIndex >= kShowMax ||
      s_u16HighlightIndex >= s_u16ShowItemsCount)
    return kNone;
  return s_u16ShowItemIDs[s_u16HighlightIndex];
}

void vRefillPage() {
  const U16 u16First = std::min(s_u16FirstShowItemIndexInList, s_u16ListCount);
  s_u16ShowItemsCount =
      static_cast<U16>(std::min<U32>({U32{s_u16ListCount} - u16First, s_u16MaxShowItems, kShowMax}));
  std::copy_n(s_u16ListIDs + u16First, s_u16ShowItemsCount, s_u16ShowItemIDs);
  std::copy_n(s_u16CurrentParentID + u16First, s_u16ShowItemsCount, s_u16ShowCurrentParentID);
  if (s_u16ShowItemsCount < kShowMax) s_u16ShowItemIDs[s_u16ShowItemsCount] = kNone;
}

}  // namespace nav_group

using namespace nav_group;

// --- entering -------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bEnterGroup(U16 indexGroup, U16 indexChildToHighlight) {
  Hold hold;
  const GROUP_HEADER* pGroup = pHeader(indexGroup);
  if (pGroup != nullptr) {
    s_u16CurrentGroupID = indexGroup;
    s_u16ParentGroupID = pGroup->u16ParentIndex;
    const U16 u16Entry = s_u16CurrentGroupPathDepth > 0 ? s_u16CurrentGroupPathDepth - 1 : 0;
    if (u16Entry < kPathDepthMax) vCopyName(s_strGroupPath[u16Entry], kPathNameBytes, pGroup->sName, 12);
    std::fill(std::begin(s_u16ListIDs), std::end(s_u16ListIDs), kNone);
    s_u16ListCount = 0;
    s_listed.reset();
    const U32 u32Stamp = u32NewChainStamp();
    for (U16 u16Body = pGroup->u16FirstBodyIndex; u16Body != kNone && s_u16ListCount < kListMax;) {
      const GROUP_BODY* pB = pBody(u16Body);
      // A body met again in this walk ends it: a looped chain is listed once.
      if (pB == nullptr || u32StampBody(u16Body, u32Stamp) == u32Stamp) break;
      for (U16 u16Item : pB->u16Item) {
        if (u16Item == kNone) continue;
        if (s_listed.test(u16Item)) {
          T_NAV_GROUP_DATA_vDisplayGroupNavDataError(__FILE__, __LINE__);
          continue;
        }
        if (T_NAV_GROUP_DATA_bIsValidGroupNavData(u16Item) && eKind(u16Item) != NAV_ID_NONE) {
          s_listed.set(u16Item);
          s_u16ListIDs[s_u16ListCount++] = u16Item;
          if (s_u16ListCount >= kListMax) break;
        }
      }
      u16Body = pB->u16NextIndex;
    }
    T_NAV_GROUP_vSortByOrder(s_SortByOrder);
    vPage(indexChildToHighlight, true);
    if (s_u16ShowItemsCount > 0) {
      T_NAV_GROUP_vComputeChartScale();
    } else {
      vEmptyPage();
    }
  } else if (s_u16ShowItemsCount > 0) {
    T_NAV_GROUP_vComputeChartScale();
  } else {
    s_u16HighlightIndex = kNone;
    if (s_InputState.load() != STATE_SLEEP) s_InputState.store(STATE_OPTIONS_MENU);
  }
  vTextCopy(s_strHighSelectionBarText, sizeof s_strHighSelectionBarText, zText(Sort_By));
  if (eKind(s_u16CurrentGroupID) != NAV_ID_ROUTE) T_NAV_GROUP_vGenerateGroupPath(s_u16CurrentGroupID);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bEnterRoute(U16 indexRoute, U16 indexChildToHighlight) {
  Hold hold;
  if (const ROUTE* pRoute = pRouteOf(indexRoute)) {
    if (eKind(s_u16CurrentGroupID) != NAV_ID_ROUTE) s_u16ParentGroupID = s_u16CurrentGroupID;
    s_u16CurrentGroupID = indexRoute;
    const U16 u16Entry = s_u16CurrentGroupPathDepth > 0 ? s_u16CurrentGroupPathDepth - 1 : 0;
    if (u16Entry < kPathDepthMax) {
      vCopyName(s_strGroupPath[u16Entry], kPathNameBytes, pRoute->sName, sizeof pRoute->sName);
    }
    std::fill(std::begin(s_u16ListIDs), std::end(s_u16ListIDs), kNone);
    // A received count may claim more than the route's 50 places.
    s_u16ListCount = static_cast<U16>(std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS));
    std::copy_n(pRoute->anWaypoint, s_u16ListCount, s_u16ListIDs);
    vPage(indexChildToHighlight, true);
  }
  if (s_u16ShowItemsCount == 0) vEmptyPage();
  vTextCopy(s_strHighSelectionBarText, sizeof s_strHighSelectionBarText, zText(Reverse));
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bEnterDirectory(U16 u16Id, U16 indexChildToHighlight) {
  switch (eKind(u16Id)) {
    case NAV_ID_GROUP:
      return T_NAV_GROUP_bEnterGroup(u16Id, indexChildToHighlight);
    case NAV_ID_ROUTE:
      return T_NAV_GROUP_bEnterRoute(u16Id, indexChildToHighlight);
    default:
      return FALSE;
  }
}

void T_NAV_GROUP_vOpenDirectory(U32) {
  Hold hold;
  const U16 u16Item = u16Highlighted();
  const NAV_ID_KIND e = eKind(u16Item);
  if (e != NAV_ID_GROUP && e != NAV_ID_ROUTE) return;
  ++s_u16CurrentGroupPathDepth;
  T_NAV_GROUP_bEnterDirectory(u16Item, kNone);
  if (s_u16ShowItemsCount > 0) s_u16HighlightIndex = 0;
}

// --- the path ---------------------------------------------------------------------------------

void T_NAV_GROUP_vGenerateGroupPath(U16 u16Group) {
  Hold hold;
  if (u16Group == kNone) {
    s_u16CurrentGroupPathDepth = 0;
    return;
  }
  if (eKind(u16Group) != NAV_ID_GROUP) return;
  // Filled from the last entry backwards, at most 16 names: the walk ends
  // whatever the parents say.
  char aacNames[kPathDepthMax][kPathNameBytes];
  U32 n = 0;
  for (U16 u = u16Group; u != kNone && n < kPathDepthMax;) {
    const GROUP_HEADER* p = pHeader(u);
    if (p == nullptr) break;
    vCopyName(aacNames[kPathDepthMax - 1 - n], kPathNameBytes, p->sName, sizeof p->sName);
    ++n;
    u = p->u16ParentIndex;
  }
  std::memcpy(s_strGroupPath, aacNames[kPathDepthMax - n], n * kPathNameBytes);
  s_u16CurrentGroupPathDepth = static_cast<U16>(n);
}

// --- refreshing ---------------------------------------------------------------------------------

namespace {
void vEnterDefault() {
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  T_NAV_GROUP_bEnterDirectory(u16Default, kNone);
  if (eKind(u16Default) != NAV_ID_ROUTE) T_NAV_GROUP_vGenerateGroupPath(u16Default);
  if (s_InputState.load() != STATE_ITEM_LIST) s_u16HighlightIndex = kNone;
}
}  // namespace

void T_NAV_GROUP_vRefreshDirectory(void) {
  Hold hold;
  if (s_GroupMgrMode == MODE_SEARCH) T_NAV_GROUP_vExitSearch();
  if (s_InputState.load() != STATE_SLEEP) s_InputState.store(STATE_ITEM_LIST);
  const NAV_ID_KIND e = eKind(s_u16CurrentGroupID);
  if ((e == NAV_ID_GROUP && pHeader(s_u16CurrentGroupID) == nullptr) ||
      (e == NAV_ID_ROUTE && pRouteOf(s_u16CurrentGroupID) == nullptr)) {
    vEnterDefault();
  } else if (e != NAV_ID_GROUP && e != NAV_ID_ROUTE) {
    if (s_InputState.load() != STATE_ITEM_LIST) s_u16HighlightIndex = kNone;
  } else {
    T_NAV_GROUP_bEnterDirectory(s_u16CurrentGroupID, u16Highlighted());
    if (s_InputState.load() != STATE_ITEM_LIST) s_u16HighlightIndex = kNone;
  }
  vRedraw();
}

void T_NAV_GROUP_vSetDirectoryForRender(void) {
  Hold hold;
  vEnterDefault();
}

void T_NAV_GROUP_vGetRootPath(void) {
  Hold hold;
  s_u16CurrentGroupPathDepth = 0;
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  const U16 u16Item = u16Highlighted();
  const U16 u16Row = s_u16HighlightIndex == kNone ? 0 : s_u16HighlightIndex;
  const U16 u16Dir = u16Row < kListMax ? s_u16ShowCurrentParentID[u16Row] : kNone;
  // The names from the lowest up, then written top down from entry 1.
  char aacNames[kPathDepthMax][kPathNameBytes];
  U32 n = 0;
  auto add = [&](const char* pName, U32 nBytes) {
    if (n < kPathDepthMax - 1) vCopyName(aacNames[n++], kPathNameBytes, pName, nBytes);
  };
  auto groupsUpFrom = [&](U16 u) {
    for (U32 u32Steps = 0; u != kNone && u != u16Root && u32Steps < kParentWalkMax; ++u32Steps) {
      const GROUP_HEADER* p = pHeader(u);
      if (p == nullptr) break;
      add(p->sName, sizeof p->sName);
      u = p->u16ParentIndex;
    }
  };
  switch (eKind(u16Item)) {
    case NAV_ID_GROUP:
      if (const GROUP_HEADER* p = pHeader(u16Item)) groupsUpFrom(p->u16ParentIndex);
      break;
    case NAV_ID_WAYPOINT:
      if (const ROUTE* pRoute = pRouteOf(u16Dir); pRoute != nullptr && u16Dir != u16Root) {
        add(pRoute->sName, sizeof pRoute->sName);
        const U16 u16Index = s_u16HighLightSearchResultListIndex;
        groupsUpFrom(u16Index < kListMax ? s_u16CurrentGrandParentID[u16Index] : kNone);
      } else {
        groupsUpFrom(u16Dir);
      }
      break;
    case NAV_ID_ROUTE:
    case NAV_ID_TRACK:
      groupsUpFrom(u16Dir);
      break;
    default:
      for (U32 i = 1; i < kPathDepthMax; ++i) s_strGroupPath[i][0] = s_strGroupPath[i][1] = 0;
      return;
  }
  for (U32 i = 0; i < n; ++i) std::memcpy(s_strGroupPath[1 + i], aacNames[n - 1 - i], kPathNameBytes);
  s_u16CurrentGroupPathDepth = static_cast<U16>(1 + n);
}
