// The manager's search: every waypoint, group, route (and the waypoints
// inside routes) and track of this unit that matches one criterion (a name
// fragment, a date, a distance range from the boat, an icon or an icon
// category), listed flat in search mode; jumping to a result's place,
// deleting one, and leaving the search.
//
// The five search windows are form windows whose "Enter" runs the search
// (their update and save below).
//
// The walk goes depth first in the groups' order and ends on damaged data:
// each group is walked once (a group inside itself is not entered again), a
// body met twice in one chain ends that chain, route points are read at
// most 50 and a point that names no waypoint is passed over. It keeps its
// place on a stack of its own. The search runs inside its window's save,
// under RES_NAV_DATA.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/u_wstring.h"
#include "kernel/l_utils.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {

SEARCHBY_MENU_MODE s_SearchbyFlag = SEARCHBY_NAME;
ICONCATEGORY_MENU s_SearchbyIconCategoryFlag = ICONCATEGORY_ALL;
S16 s_s16SearchByIconCategorySelection = 0;

namespace {

// Kind numbers put in a candidate's icon field for a group, a route and a track, so that an
// icon-category list can match those items. They sit above the icons bDefaultIcon accepts (below
// 83).
constexpr U8 kKindGroup = 200;
constexpr U8 kKindRoute = 201;
constexpr U8 kKindTrack = 202;
// An empty fragment also matches everything. Both cases return TRUE before any name is read.
constexpr U32 kPatternMax = 12;  // a longer name fragment matches everything

// The criterion in force.
SEARCHBYMODE s_SearchByCriterion{};
// T_NAV_GROUP_vSearchData writes the criterion through this pointer, and
// T_NAV_GROUP_vComparionData reads it for every candidate.
SEARCHBYMODE* const s_pSearchByMode = &s_SearchByCriterion;

// The walk: groups met, and the stack of groups being walked with their
// place in their chain.
struct FRAME {
  U16 u16Group;   // the group walked
  U16 u16Parent;  // its parent (the grandparent of its items)
  U16 u16Body;    // the body being read, 0xFFFF at the end
  U8 u8Place;     // the next place in that body
  // A fresh stamp from u32NewChainStamp for each push. If stamping a body returns this same value,
  // the body was already entered in this chain, and the frame is dropped.
  U32 u32Stamp;   // this chain's stamp
};
// One bit per slot u32Index(group) % T_NAV_MAX_WAYPOINTS. It is cleared at the start of each walk,
// and a set bit keeps a group from being pushed again.
std::bitset<T_NAV_MAX_WAYPOINTS> s_groupWalked;
// Lives at file scope, so a deep walk does not grow the call stack. push refuses a frame once
// T_NAV_MAX_WAYPOINTS are in use.
FRAME s_aStack[T_NAV_MAX_WAYPOINTS];

bool bListFull() { return s_u16ListCount >= kListMax; }

// Results fill three arrays indexed alike: the item, its parent and its grandparent. Once kListMax
// is reached, further matches are dropped without notice.
void vAppend(U16 u16Item, U16 u16Parent, U16 u16GrandParent) {
  if (bListFull()) return;
  s_u16ListIDs[s_u16ListCount] = u16Item;
  s_u16CurrentParentID[s_u16ListCount] = u16Parent;
  s_u16CurrentGrandParentID[s_u16ListCount] = u16GrandParent;
  ++s_u16ListCount;
  if (s_u16SearchResultListCount < kListMax) ++s_u16SearchResultListCount;
}

// The candidate of an item, with only the fields its kind compares: the
// name (read within its stored bytes), the date as the user reads it, the
// icon or kind number, and the distance.
void vCandidate(SEARCHBYMODE* p, SEARCHBY_MENU_MODE eBy, const char* pName, U32 nNameBytes, U32 u32Time,
                U8 u8Icon) {
  // The icon is always set. The name is read only for a name search and the date only for a date
  // search. The caller fills in the distance.
  p->u8Icon = u8Icon;
  if (eBy == SEARCHBY_NAME) vCopyName(p->sName, sizeof p->sName, pName, nNameBytes);
  if (eBy == SEARCHBY_DATE) {
    char acTime[48] = {};
    std::memset(p->sDateTime, 0, sizeof p->sDateTime);
    // The DATE comparison reads the second output, sDateTime. acTime receives the other output and
    // is thrown away.
    T_INFO_vFormatTime(static_cast<time_t>(u32Time), FALSE, FALSE, acTime, p->sDateTime, nullptr);
  }
}

// Compares a waypoint (of a group, or of a route: bInRoute) and appends it.
void vWaypoint(U16 u16Id, SEARCHBY_MENU_MODE eBy, bool bInRoute, U16 u16Parent, U16 u16GrandParent,
               const POINT& ptBoat) {
  // A route point or group item that names no waypoint gives null here and is passed over.
  const WAYPOINT* p = pWaypointOf(u16Id);
  if (p == nullptr) return;
  SEARCHBYMODE c{};
  vCandidate(&c, eBy, p->sName, sizeof p->sName, p->u32DateTime, p->u8Icon);
  // Route points get kDistanceUnknown instead of a computed distance. Whether they match depends
  // on that value against the entered range.
  if (eBy == SEARCHBY_DISTANCE) c.fDistance = bInRoute ? kDistanceUnknown : dDistanceNm(ptBoat, p->pt);
  // The parent and grandparent stored here are the group and its parent for a group's waypoint,
  // and the route and its group for a route point.
  if (T_NAV_GROUP_vComparionData(&c, eBy)) vAppend(u16Id, u16Parent, u16GrandParent);
}

// One item of a group (the group and its parent given); a sub-group is
// compared here and returned for the walk to enter.
U16 u16Item(U16 u16Id, U16 u16Group, U16 u16GroupParent, SEARCHBY_MENU_MODE eBy, const POINT& ptBoat) {
  // One candidate shared by the cases below. It starts zeroed, so fields unused by the criterion
  // compare as zero.
  SEARCHBYMODE c{};
  switch (eKind(u16Id)) {
    case NAV_ID_WAYPOINT:
      vWaypoint(u16Id, eBy, false, u16Group, u16GroupParent, ptBoat);
      break;
    case NAV_ID_GROUP: {
      const GROUP_HEADER* p = pHeader(u16Id);
      if (p == nullptr) break;
      // A group is never compared by distance, but it is still returned below so that its contents
      // are searched.
      if (eBy != SEARCHBY_DISTANCE) {
        vCandidate(&c, eBy, p->sName, sizeof p->sName, p->u32DateTime, kKindGroup);
        if (T_NAV_GROUP_vComparionData(&c, eBy)) vAppend(u16Id, u16Group, u16GroupParent);
      }
      // Returned whether or not the group itself matched; the walk enters it either way.
      return u16Id;
    }
    case NAV_ID_ROUTE: {
      const ROUTE* p = pRouteOf(u16Id);
      if (p == nullptr) break;
      // A route is compared only by name, date or category. An icon or distance search skips the
      // route itself but still checks its points.
      if (eBy == SEARCHBY_NAME || eBy == SEARCHBY_DATE || eBy == SEARCHBY_ICON_CATEGORY) {
        vCandidate(&c, eBy, p->sName, sizeof p->sName, p->u32DateTime, kKindRoute);
        if (T_NAV_GROUP_vComparionData(&c, eBy)) vAppend(u16Id, u16Group, u16GroupParent);
      }
      // Only the low 30 bits of nCount are taken as the point count, and no more than
      // T_NAV_MAX_ROUTE_POINTS points are read, whether or not the route itself matched.
      const U32 u32Count = std::min<U32>(p->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
      // Stops as soon as the list is full.
      for (U32 k = 0; k < u32Count && !bListFull(); ++k) {
        vWaypoint(p->anWaypoint[k], eBy, true, u16Id, u16Group, ptBoat);
      }
      break;
    }
    case NAV_ID_TRACK: {
      const TRACK_HEADER* p = pTrackOf(u16Id);
      if (p == nullptr) break;
      if (eBy == SEARCHBY_NAME || eBy == SEARCHBY_DATE || eBy == SEARCHBY_ICON_CATEGORY) {
        vCandidate(&c, eBy, p->sName, sizeof p->sName, p->u32DateTime, kKindTrack);
        if (T_NAV_GROUP_vComparionData(&c, eBy)) vAppend(u16Id, u16Group, u16GroupParent);
      }
      break;
    }
    default:
      break;
  }
  // kNone tells the walk there is nothing to enter.
  return kNone;
}

// The page from the start of the list, highlight on its first row.
void vFirstPage() {
  // The page is cleared before vRefillPage fills it from list position 0, so no stale rows from an
  // earlier page remain.
  std::fill(std::begin(s_u16ShowItemIDs), std::end(s_u16ShowItemIDs), kNone);
  s_u16FirstShowItemIndexInList = 0;
  vRefillPage();
  s_u16HighlightIndex = 0;
  s_u16HighLightSearchResultListIndex = 0;
}

// The former results' parents forgotten.
void vForgetResults() {
  // Only the slots the former results used are cleared, capped at kListMax. s_u16ListIDs is left
  // as it is.
  const U32 n = std::min<U32>(s_u16SearchResultListCount, kListMax);
  std::fill_n(s_u16CurrentParentID, n, kNone);
  std::fill_n(s_u16ShowCurrentParentID, n, kNone);
  s_u16SearchResultListCount = 0;
  s_u16HighLightSearchResultListIndex = 0;
}

}  // namespace

}  // namespace nav_group

using namespace nav_group;

// --- comparing --------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_vComparionData(void* pData, SEARCHBY_MENU_MODE ByMode) {
  const auto* c = static_cast<const SEARCHBYMODE*>(pData);
  const SEARCHBYMODE& k = *s_pSearchByMode;
  // A null candidate never matches. Note that the criterion reference above is taken before this
  // check, but it is only read after it.
  if (c == nullptr) return FALSE;
  switch (ByMode) {
    case SEARCHBY_NAME: {
      const U32 u32Pattern = U_WSTRING_u32w_strlen(k.sName, FALSE);
      if (u32Pattern == 0 || u32Pattern > kPatternMax) return TRUE;
      // Case-insensitive fragment search, bounded by the candidate's stored name bytes. For
      // example, "bay" matches "North Bay 2".
      return U_WSTRING_pw_stristrWithin(c->sName, sizeof c->sName, k.sName, FALSE) != nullptr ? TRUE : FALSE;
    }
    case SEARCHBY_DATE:
      // The candidate's formatted date must equal the entered text over the whole of the
      // criterion's sDateTime buffer.
      return U_WSTRING_s32w_strncmp(c->sDateTime, k.sDateTime, sizeof k.sDateTime) == 0 ? TRUE : FALSE;
    case SEARCHBY_DISTANCE:
      // For example, min 5 and max 10 match 5 to 10 nm inclusive. With max at or below min (min 5,
      // max 0), anything at 5 nm or more matches.
      if (k.fDistanceMax > k.fDistanceMin) {
        return c->fDistance >= k.fDistanceMin && c->fDistance <= k.fDistanceMax ? TRUE : FALSE;
      }
      return c->fDistance >= k.fDistanceMin ? TRUE : FALSE;
    case SEARCHBY_ICON:
      return c->u8Icon == k.u8Icon ? TRUE : FALSE;
    case SEARCHBY_ICON_CATEGORY: {
      // ALL matches every item, groups, routes and tracks included.
      if (k.u8IconCategory == ICONCATEGORY_ALL) return TRUE;
      if (k.u8IconCategory >= ICONCATEGORY_COUNT) return FALSE;
      U32 n = 0;
      // A group, route or track matches only if the category's list holds its kind number
      // (200–202).
      const U16* pList = T_NAV_GROUP_pIconCategoryList(k.u8IconCategory, &n);
      return std::find(pList, pList + n, U16{c->u8Icon}) != pList + n ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

// --- searching ---------------------------------------------------------------------------------

void T_NAV_GROUP_vRecursionGetData(U16 indexGroup, U16 u16Parentindex, SEARCHBY_MENU_MODE ByMode) {
  Hold hold;
  // The boat's position is read once, and only for a distance search.
  const POINT ptBoat = ByMode == SEARCHBY_DISTANCE ? boatPosition() : POINT{0, 0};
  s_groupWalked.reset();
  U32 nStack = 0;
  auto push = [&](U16 u16Group, U16 u16Parent) {
    const GROUP_HEADER* p = pHeader(u16Group);
    const U32 u32Slot = u32Index(u16Group) % T_NAV_MAX_WAYPOINTS;
    // A null header, an already-walked slot or a full stack makes push do nothing. The group is
    // then not searched.
    if (p == nullptr || s_groupWalked.test(u32Slot) || nStack >= T_NAV_MAX_WAYPOINTS) return;
    s_groupWalked.set(u32Slot);
    // A frame starts on the group's first body at place 0, under a new stamp.
    s_aStack[nStack++] = FRAME{u16Group, u16Parent, p->u16FirstBodyIndex, 0, u32NewChainStamp()};
  };
  push(indexGroup, u16Parentindex);
  // When the list fills, the loop stops. Frames still on the stack are abandoned; nStack is a
  // local, so the next walk starts empty.
  while (nStack > 0 && !bListFull()) {
    FRAME& f = s_aStack[nStack - 1];
    // The body is fetched here only for a place past 0. At place 0 the branch below fetches it and
    // stamps it.
    const GROUP_BODY* pB = f.u8Place == 0 ? nullptr : pBody(f.u16Body);
    if (f.u8Place == 0) {
      // Entering a body: a body met again in this chain ends it.
      pB = pBody(f.u16Body);
      // For example, in a chain A→B→A, entering A the second time returns this chain's stamp, and
      // the frame is popped.
      if (pB == nullptr || u32StampBody(f.u16Body, f.u32Stamp) == f.u32Stamp) {
        --nStack;
        continue;
      }
    }
    if (pB == nullptr) {
      --nStack;
      continue;
    }
    // Each body holds a fixed number of item slots. Past the last slot, the walk moves to the next
    // body at place 0, and the entry branch pops the frame when pBody gives no body for that
    // index.
    if (f.u8Place >= std::size(pB->u16Item)) {
      f.u16Body = pB->u16NextIndex;
      f.u8Place = 0;
      continue;
    }
    // The place is advanced before the item is handled, so the frame resumes at the next slot
    // after any sub-group pushed below is finished.
    const U16 u16Id = pB->u16Item[f.u8Place++];
    const U16 u16Group = f.u16Group, u16GroupParent = f.u16Parent;
    const U16 u16Sub = u16Item(u16Id, u16Group, u16GroupParent, ByMode, ptBoat);
    // The sub-group is walked before the rest of this group (depth first).
    if (u16Sub != kNone) push(u16Sub, u16Group);
  }
}

// This is the search window's save, given by vOpenSearch with the window's record as pData and the
// criterion as nIndex.
void T_NAV_GROUP_vSearchData(void* pData, U16 nIndex) {
  Hold hold;
  const auto eBy = static_cast<SEARCHBY_MENU_MODE>(nIndex);
  // With no record, the previous criterion is kept as it was.
  if (const auto* p = static_cast<const SEARCHBYMODE*>(pData)) {
    SEARCHBYMODE& k = *s_pSearchByMode;
    // The criterion is reset first, so fields left over from an earlier search by another
    // criterion cannot affect this one.
    k = SEARCHBYMODE{};
    vTextCopy(k.sName, sizeof k.sName, p->sName);
    vTextCopy(k.sDateTime, sizeof k.sDateTime, p->sDateTime);
    k.fDistanceMin = p->fDistanceMin;
    k.fDistanceMax = p->fDistanceMax;
    // An icon number inside ICONCATEGORY_DEFAULT_ARRAY is replaced by its entry there; a larger
    // number is kept unchanged.
    k.u8Icon = p->u8Icon < std::size(ICONCATEGORY_DEFAULT_ARRAY)
                   ? static_cast<U8>(ICONCATEGORY_DEFAULT_ARRAY[p->u8Icon])
                   : p->u8Icon;
    k.u8IconCategory = p->u8IconCategory;
  }
  // The list and the shown page are emptied before the walk appends to them from position 0.
  s_u16ListCount = 0;
  std::fill(std::begin(s_u16ListIDs), std::end(s_u16ListIDs), kNone);
  std::fill(std::begin(s_u16ShowItemIDs), std::end(s_u16ShowItemIDs), kNone);
  // The walk starts at the root group, which has no parent.
  T_NAV_GROUP_vRecursionGetData(T_NAV_GROUP_DATA_nGetRootGroup(), kNone, eBy);
  vFirstPage();
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Done));
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Search_Result));
  // The mode and input state are switched only after the list and first page are built. The redraw
  // then shows complete results.
  s_GroupMgrMode = MODE_SEARCH;
  s_InputState.store(STATE_ITEM_LIST);
  T_NAV_GROUP_vGetRootPath();
  vRedraw();
}

// --- the results ---------------------------------------------------------------------------------

void T_NAV_GROUP_vSearchJumpTo(U32) {
  Hold hold;
  const U16 u16Index = s_u16HighLightSearchResultListIndex;
  // The grandparent comes from the highlighted result's list position. An out-of-range index gives
  // kNone.
  const U16 u16GrandParent = u16Index < kListMax ? s_u16CurrentGrandParentID[u16Index] : kNone;
  const U16 u16Item = u16Highlighted();
  // The parent is read from the shown page's row under the highlight, not from the list.
  const U16 u16Parent = s_u16HighlightIndex < kShowMax && u16Item != kNone
                            ? s_u16ShowCurrentParentID[s_u16HighlightIndex]
                            : kNone;
  // The result may have been removed since the search. In that case the else branch below is
  // taken.
  const bool bExists = pWaypointOf(u16Item) != nullptr || pHeader(u16Item) != nullptr ||
                       pRouteOf(u16Item) != nullptr || pTrackOf(u16Item) != nullptr;
  s_u16CurrentGroupID = u16GrandParent;
  // The parent and grandparent are already held in locals, because vForgetResults clears the
  // arrays they came from.
  vForgetResults();
  // For a group's item, the group is opened with the item highlighted. For a route's point, the
  // path is built to the route's group, one level deeper for the route, and the route is opened.
  if (bExists && eKind(u16Parent) == NAV_ID_GROUP && pHeader(u16Parent) != nullptr) {
    T_NAV_GROUP_vGenerateGroupPath(u16Parent);
    T_NAV_GROUP_bEnterGroup(u16Parent, u16Item);
  } else if (bExists && pRouteOf(u16Parent) != nullptr) {
    T_NAV_GROUP_vGenerateGroupPath(u16GrandParent);
    ++s_u16CurrentGroupPathDepth;
    T_NAV_GROUP_bEnterRoute(u16Parent, u16Item);
  } else {
    // A result gone since: back to the root group.
    T_NAV_GROUP_vGenerateGroupPath(T_NAV_GROUP_DATA_nGetRootGroup());
    T_NAV_GROUP_bEnterGroup(T_NAV_GROUP_DATA_nGetRootGroup(), kNone);
  }
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_InputState.store(STATE_ITEM_LIST);
  // The next search starts by name again.
  s_SearchbyFlag = SEARCHBY_NAME;
  vRedraw();
}

void T_NAV_GROUP_vSearchDelete(void) {
  Hold hold;
  const U16 u16Item = u16Highlighted();
  const U16 u16Parent = s_u16HighlightIndex < kShowMax && u16Item != kNone
                            ? s_u16ShowCurrentParentID[s_u16HighlightIndex]
                            : kNone;
  if (u16Item != kNone) {
    // A waypoint listed outside a route is refused if it is used in the current route. One listed
    // as a point of a route can still be removed from that route.
    if (eKind(u16Item) == NAV_ID_WAYPOINT && eKind(u16Parent) != NAV_ID_ROUTE &&
        T_NAV_bWaypointUsedInRoute(u16Item, T_NAV_pGetCurrentRoute())) {
      T_NAV_vSetNavUIError(Cannot_delete_used_waypoint);
      vBadClick();
    } else {
      const bool bExists = pWaypointOf(u16Item) != nullptr || pHeader(u16Item) != nullptr ||
                           pRouteOf(u16Item) != nullptr || pTrackOf(u16Item) != nullptr;
      if (bExists) {
        // Only the link between the shown parent and the item is removed.
        T_NAV_GROUP_DATA_bRemoveLink(u16Parent, u16Item);
        vGoodClick();
      }
    }
  }
  // The entry leaves the list in every case.
  const U32 u32At = s_u16HighLightSearchResultListIndex;
  // For example, with 5 entries and the highlight at 2, entries 3 and 4 move to 2 and 3, the count
  // becomes 4, and slot 4 is cleared in all three arrays.
  if (u32At < s_u16ListCount) {
    std::copy(s_u16ListIDs + u32At + 1, s_u16ListIDs + s_u16ListCount, s_u16ListIDs + u32At);
    std::copy(s_u16CurrentParentID + u32At + 1, s_u16CurrentParentID + s_u16ListCount,
              s_u16CurrentParentID + u32At);
    std::copy(s_u16CurrentGrandParentID + u32At + 1, s_u16CurrentGrandParentID + s_u16ListCount,
              s_u16CurrentGrandParentID + u32At);
    --s_u16ListCount;
    s_u16ListIDs[s_u16ListCount] = kNone;
    s_u16CurrentParentID[s_u16ListCount] = kNone;
    s_u16CurrentGrandParentID[s_u16ListCount] = kNone;
    if (s_u16SearchResultListCount > 0) --s_u16SearchResultListCount;
  }
  // After a delete, the page always returns to the start of the list with the first row
  // highlighted.
  vFirstPage();
  T_NAV_GROUP_vGetRootPath();
  T_NAV_vActivateUpdateHideStatus();
  vRedraw();
}

// Leaving the search returns to browsing at the root with nothing highlighted. The criterion flag
// goes back to searching by name.
void T_NAV_GROUP_vExitSearch(void) {
  Hold hold;
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_InputState.store(STATE_ITEM_LIST);
  // Path entry 0, the root, is kept, and every deeper name is cleared to match depth 1.
  for (U32 i = 1; i < kPathDepthMax; ++i) std::memset(s_strGroupPath[i], 0, kPathNameBytes);
  s_u16CurrentGroupPathDepth = 1;
  vForgetResults();
  T_NAV_GROUP_bEnterGroup(T_NAV_GROUP_DATA_nGetRootGroup(), kNone);
  s_u16HighlightIndex = kNone;
  s_SearchbyFlag = SEARCHBY_NAME;
}

// --- the search windows -----------------------------------------------------------------------

namespace nav_group {
namespace {

constexpr S32 kSearchWidth = 410;
constexpr S32 kSearchHeight = 148;
// Taller than kSearchHeight, because the distance window has two input rows.
constexpr S32 kSearchDistanceHeight = 202;
constexpr U32 kFieldBytes = 72;  // a text row: 31 wide characters and the end
// Language numbers as nCurrentLanguage returns them. Every number from kKorean to
// kChineseTraditional inclusive gets the mixed input type.
constexpr unsigned kKorean = 23, kChineseTraditional = 25;

// The record the open window edits. T_NAV_GROUP_bUpdateSearch fills it and T_NAV_GROUP_vSearchData
// reads it as pData.
SEARCHBYMODE s_SearchWindowRec{};
POPUP_EDIT_WINDOW s_SearchWindow{};
char s_acSearchText[kFieldBytes];
char s_acSearchMin[kFieldBytes];
char s_acSearchMax[kFieldBytes];
// One byte holding the chosen icon number; s_acSearchCategory likewise holds the category index.
char s_acSearchIcon[2];
char s_acSearchCategory[2];

// Each row fills an EDIT_FIELD in order: label, type, length, value buffer, input mask, a width
// figure and a string list with its count. ENTER_ROW's save type runs the search, and END_ROW ends
// the rows.
#define SEARCH_ROW(label, type, len, buf, mask, pct, list, n) \
  { label, -1, type, len, buf, mask, pct, FALSE, nullptr, list, n, FALSE }
#define ENTER_ROW \
  { Enter, -1, EDIT_TYPE_SAVE, 1, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE }
#define END_ROW \
  { nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE }
EDIT_FIELD s_SearchNameFields[] = {
    SEARCH_ROW(Name, EDIT_TYPE_CHAR, 11, s_acSearchText, "CCCCCCCCCCC", 0, nullptr, 0), ENTER_ROW, END_ROW};
EDIT_FIELD s_SearchDateFields[] = {
    SEARCH_ROW(Date, EDIT_TYPE_CHAR, 8, s_acSearchText, "99 99 99", 0, nullptr, 0), ENTER_ROW, END_ROW};
// Both distance rows take whole numbers under an eight-digit mask, in the units named by the
// label.
EDIT_FIELD s_SearchDistanceFields[] = {
    SEARCH_ROW(Dist_Min_nm, EDIT_TYPE_CHAR, 31, s_acSearchMin, "00000000", 55, nullptr, 0),
    SEARCH_ROW(Dist_Max_nm, EDIT_TYPE_CHAR, 31, s_acSearchMax, "00000000", 55, nullptr, 0), ENTER_ROW,
    END_ROW};
EDIT_FIELD s_SearchIconFields[] = {
    SEARCH_ROW(Icon, EDIT_TYPE_ICON, 1, s_acSearchIcon, nullptr, 0, nullptr, 0), ENTER_ROW, END_ROW};
// The category row picks one of ICONCATEGORY_COUNT strings, and its byte holds the picked index.
EDIT_FIELD s_SearchCategoryFields[] = {SEARCH_ROW(Category, EDIT_TYPE_STRING_LIST, 1, s_acSearchCategory,
                                                  nullptr, 0, s_StringListIconCategory, ICONCATEGORY_COUNT),
                                       ENTER_ROW, END_ROW};
#undef SEARCH_ROW
#undef ENTER_ROW
#undef END_ROW

U32 u32Setting(FOURCHARID id, U32 u32Default) {
  U32 u = u32Default;
  // u is reset to the default if the fetch fails, whatever the fetch may have written.
  if (!H_DATABASE_bFetchU32(id, &u, nullptr, nullptr)) u = u32Default;
  return u;
}

// The default waypoint icon ("SWDI") when it is stored and valid.
bool bDefaultIcon(U8* pu8Icon) {
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  // The icon is refused if it was not fetched, is marked not valid, or is 83 or above. The caller
  // then falls back.
  if (!H_DATABASE_bFetchU32(DBID_SWDI, &u32Icon, &bValid, nullptr) || !bValid || u32Icon >= 83) return false;
  *pu8Icon = static_cast<U8>(u32Icon);
  return true;
}

void vOpenSearch(SEARCHBY_MENU_MODE e, const char* const* pTitle, S32 nHeight, EDIT_FIELD* pFields) {
  // The flag is set before the window opens, because T_NAV_GROUP_bUpdateSearch chooses its parsing
  // by it.
  s_SearchbyFlag = e;
  s_SearchWindowRec = SEARCHBYMODE{};
  vOpenEditWindow(&s_SearchWindow, pTitle, kSearchWidth, nHeight, pFields, nullptr, T_NAV_GROUP_bUpdateSearch,
                  T_NAV_GROUP_vSearchData, &s_SearchWindowRec, static_cast<U16>(e));
  // The search window becomes the popup that the next redraw shows.
  s_pPopupWindow = &s_SearchWindow.parent;
  vRedraw();
}

// A field's text as single bytes.
void vNarrowField(char* pOut, U32 nOut, const char* pField) {
  U_WSTRING_vUnicode2Ascii(pOut, pField, nOut, FALSE);
  // The copy is always terminated, even when the field fills nOut.
  pOut[nOut - 1] = 0;
}

}  // namespace
}  // namespace nav_group

void T_NAV_GROUP_vSearchByName(U32) {
  Hold hold;
  std::memset(s_acSearchText, 0, sizeof s_acSearchText);
  EDIT_FIELD& f = s_SearchNameFields[0];
  // Single-byte languages get 11 plain characters. Unicode languages get 5, with the mixed type
  // for the language range above.
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    f.type = EDIT_TYPE_CHAR;
    f.string_len = 11;
    f.candidate_mask = "CCCCCCCCCCC";
  } else {
    const unsigned u = static_cast<unsigned>(nCurrentLanguage());
    const bool bMixed = u >= kKorean && u <= kChineseTraditional;
    f.type = bMixed ? EDIT_TYPE_MIXED_CHAR : EDIT_TYPE_CHAR_U;
    f.string_len = 5;
    f.candidate_mask = bMixed ? "MUUUUU" : "UUUUU";
  }
  vOpenSearch(SEARCHBY_NAME, Search_By_Name, kSearchHeight, s_SearchNameFields);
}

void T_NAV_GROUP_vSearchByDate(U32) {
  Hold hold;
  std::memset(s_acSearchText, 0, sizeof s_acSearchText);
  char acDate[T_INFO_VALUE_BUFFER] = {};
  // The field is prefilled with the stored time DBID_IDTM formatted as a date. A missing value
  // formats time 0.
  T_INFO_vFormatTimeAscii(static_cast<time_t>(u32Setting(DBID_IDTM, 0)), FALSE, FALSE, nullptr, acDate,
                          nullptr, FALSE);
  vTextCopy(s_acSearchText, sizeof s_acSearchText, kEmptyText);
  vAppendNarrow(s_acSearchText, sizeof s_acSearchText, acDate);
  EDIT_FIELD& f = s_SearchDateFields[0];
  // The field's length follows the formatted date's length, capped at 31.
  f.string_len = static_cast<U16>(std::min<size_t>(std::strlen(acDate), 31));
  // The label follows the stored date format. A missing setting (default 0xFFFFFFFF) or an unknown
  // one gives the plain Date label.
  switch (u32Setting(DBID_SIDF, 0xFFFFFFFF)) {
    case F_MMDDYY:
      f.name = Date_MMDDYY;
      break;
    case F_DDMMYY:
      f.name = Date_DDMMYY;
      break;
    case F_YYMMDD:
      f.name = Date_YYMMDD;
      break;
    default:
      f.name = Date;
      break;
  }
  vOpenSearch(SEARCHBY_DATE, Search_By_Date, kSearchHeight, s_SearchDateFields);
}

void T_NAV_GROUP_vSearchByDistance(U32) {
  Hold hold;
  for (char* p : {s_acSearchMin, s_acSearchMax}) {
    vTextCopy(p, kFieldBytes, kEmptyText);
    // Both fields start at zero, padded with spaces to the eight-place mask.
    vAppendNarrow(p, kFieldBytes, "0       ");
  }
  // A missing unit setting means nautical miles.
  const U32 u32Units = u32Setting(DBID_SUDS, U_NAUT_MILES);
  s_SearchDistanceFields[0].name = u32Units == U_STAT_MILES ? Dist_Min_sm
                                   : u32Units == U_KM       ? Dist_Min_km
                                                            : Dist_Min_nm;
  s_SearchDistanceFields[1].name = u32Units == U_STAT_MILES ? Dist_Max_sm
                                   : u32Units == U_KM       ? Dist_Max_km
                                                            : Dist_Max_nm;
  vOpenSearch(SEARCHBY_DISTANCE, Search_By_Distance, kSearchDistanceHeight, s_SearchDistanceFields);
}

void T_NAV_GROUP_vSearchByIcon(U32) {
  Hold hold;
  U8 u8Icon = 0;
  // Without a valid stored default icon, the field starts at 82 when DBID_SICE is fetched and
  // true, and at 0 otherwise.
  if (!bDefaultIcon(&u8Icon)) {
    BOOLEAN bIce = FALSE;
    u8Icon = H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr) && bIce ? 82 : 0;
  }
  s_acSearchIcon[0] = static_cast<char>(u8Icon);
  vOpenSearch(SEARCHBY_ICON, Search_By_Icon, kSearchHeight, s_SearchIconFields);
}

void T_NAV_GROUP_vSearchByIconCategory(U32) {
  Hold hold;
  U8 u8Icon = 0;
  // The default icon's category is used when one is stored. Otherwise the selection from the last
  // category search is kept.
  if (bDefaultIcon(&u8Icon))
    s_s16SearchByIconCategorySelection = static_cast<S16>(T_NAV_GROUP_u32IconCategoryOf(u8Icon));
  s_acSearchCategory[0] = static_cast<char>(s_s16SearchByIconCategorySelection);
  vOpenSearch(SEARCHBY_ICON_CATEGORY, Search_By_Icon_Category, kSearchHeight, s_SearchCategoryFields);
}

BOOLEAN T_NAV_GROUP_bUpdateSearch(POPUP_EDIT_WINDOW* pEditWin) {
  Hold hold;
  // With no window or record there is nothing to read, and TRUE is still returned.
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return TRUE;
  auto* pRec = static_cast<SEARCHBYMODE*>(pEditWin->pData);
  const EDIT_FIELD* pFields = pEditWin->pEditFields;
  switch (s_SearchbyFlag) {
    case SEARCHBY_NAME: {
      char ac[kFieldBytes];
      vTextCopy(ac, sizeof ac, pFields[0].value_string);
      // Trailing spaces cut.
      const U32 u32Unit = U_WSTRING_bIsUnicodeLanguage() ? 2 : 1;
      U32 n = U_WSTRING_u32w_strlen(ac, FALSE);
      while (n >= u32Unit && ac[n - 1] == ' ' && (u32Unit == 1 || ac[n - 2] == 0)) {
        std::memset(ac + n - u32Unit, 0, u32Unit);
        n -= u32Unit;
      }
      vTextCopy(pRec->sName, sizeof pRec->sName, ac);
      break;
    }
    case SEARCHBY_DATE: {
      char ac[kFieldBytes];
      vNarrowField(ac, sizeof ac, pFields[0].value_string);
      // The date is checked only under month/day/year order, which is also assumed when the
      // setting is missing. A month outside 1–12 sounds two bad clicks, a day outside the month
      // sounds one, and the text is stored either way.
      if (u32Setting(DBID_SIDF, F_MMDDYY) == F_MMDDYY) {
        int nMonth = 0, nDay = 0, nYear = 0;
        std::sscanf(ac, "%d/%d/%d", &nMonth, &nDay, &nYear);
        if (nMonth < 1 || nMonth > 12) {
          vBadClick();
          vBadClick();
        }
        // A two-digit year is taken as 20YY. For example, 02/29/24 falls in leap year 2024 and
        // passes, while 02/29/23 gets 28 days and sounds a bad click.
        const int nYearFull = nYear + 2000;
        const bool bLeap = (nYearFull % 4 == 0 && nYearFull % 100 != 0) || nYearFull % 400 == 0;
        int nDays = 28;
        if (nMonth == 1 || nMonth == 3 || nMonth == 5 || nMonth == 7 || nMonth == 8 || nMonth == 10 ||
            nMonth == 12) {
          nDays = 31;
        } else if (nMonth == 4 || nMonth == 6 || nMonth == 9 || nMonth == 11) {
          nDays = 30;
        } else if (nMonth == 2 && bLeap) {
          nDays = 29;
        }
        if (nDay < 1 || nDay > nDays) vBadClick();
      }
      vTextCopy(pRec->sDateTime, sizeof pRec->sDateTime, pFields[0].value_string);
      break;
    }
    case SEARCHBY_DISTANCE: {
      char acMin[kFieldBytes], acMax[kFieldBytes];
      vNarrowField(acMin, sizeof acMin, pFields[0].value_string);
      vNarrowField(acMax, sizeof acMax, pFields[1].value_string);
      double dFactor = 1.0;
      const U32 u32Units = u32Setting(DBID_SUDS, U_NAUT_MILES);
      // The range is held in nautical miles. For example, 10 statute miles gives 8.68976 and 10 km
      // gives 5.39957.
      if (u32Units == U_STAT_MILES) dFactor = 0.868976;
      if (u32Units == U_KM) dFactor = 0.539957;
      // strtol reads whole numbers only, and a field with no leading digits gives 0.
      pRec->fDistanceMin = std::strtol(acMin, nullptr, 10) * dFactor;
      pRec->fDistanceMax = std::strtol(acMax, nullptr, 10) * dFactor;
      log_me("[%d]%s: fDistanceMin(nm) %f, fDistanceMax(nm) %f\n", __LINE__, __func__, pRec->fDistanceMin,
             pRec->fDistanceMax);
      break;
    }
    case SEARCHBY_ICON:
      pRec->u8Icon = static_cast<U8>(pFields[0].value_string[0]);
      break;
    case SEARCHBY_ICON_CATEGORY:
      pRec->u8IconCategory = static_cast<U8>(pFields[0].value_string[0]);
      // The chosen category is also kept in s_SearchbyIconCategoryFlag outside the record.
      s_SearchbyIconCategoryFlag = static_cast<ICONCATEGORY_MENU>(pRec->u8IconCategory);
      break;
    default:
      break;
  }
  return TRUE;
}

// --- test seam ---------------------------------------------------------------------------------

U32 T_NAV_GROUP_u32SearchResultsForTest(U16* pIds, U16* pParents, U16* pGrandParents, U32 nMax) {
  Hold hold;
  // At most nMax entries of each of the three result arrays are copied, in list order, and the
  // copy count is returned.
  const U32 n = std::min<U32>(s_u16ListCount, nMax);
  std::copy_n(s_u16ListIDs, n, pIds);
  std::copy_n(s_u16CurrentParentID, n, pParents);
  std::copy_n(s_u16CurrentGrandParentID, n, pGrandParents);
  return n;
}
