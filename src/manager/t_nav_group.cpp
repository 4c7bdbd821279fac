// The manager screen: opening and closing, the keys of every focus and
// mode, the timed notes and their clock, the confirmation answers, the
// table of waypoints in visible groups and the store's callbacks. The
// directory walk is in t_nav_group_dir.cpp, the drawing and preview in
// t_nav_group_draw.cpp, the sort, search and route editing in their own
// files, the operations still to come in t_nav_group_later.cpp.
#include "manager/t_nav_group.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/g_fonts.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/u_dialog.h"

namespace nav_group {

// --- state -------------------------------------------------------------------------

std::atomic<GROUP_MGR_INPUT_STATE> s_InputState{STATE_SLEEP};
// Mode chooses what EAST, EXIT and the lower bar do; it stays MODE_INVALID until the screen opens.
GROUP_MGR_MODE s_GroupMgrMode = MODE_INVALID;
GROUP_MGR_MULTI_SELECT_MODE s_GroupMultiSelectMode = GROUP_MULTI_SELECT_INVALID;
void (*s_FuncPtr_MultiSelectDone)(U32) = nullptr;
POPUP_WINDOW* s_pPopupWindow = nullptr;
POPUP_ALARMWINDOW* s_pPopupAlarmWindow = nullptr;
void (*s_FuncPtr_NavConf_Yes)(void) = nullptr;
void (*s_FuncPtr_NavConf_No)(void) = nullptr;
// Ticks of the note clock. It wraps from 65535 back to 0 and is zeroed on the first tick after a
// note goes up.
U32 s_u32NavTimerCount = 0;
// Atomic so that T_NAV_GROUP_bIsWPMWindowUp can read it without the hold.
std::atomic<BOOLEAN> s_bWPMWindowUp{FALSE};
// Row of the highlighted item within the shown page, or kNone when no row has the focus. The
// item's place in the whole list is s_u16FirstShowItemIndexInList plus this.
U16 s_u16HighlightIndex = kNone;
U16 s_u16MaxShowItems = kRowsPerPage;
// Item the list shows after a mark; T_NAV_GROUP_vSetCurrentHighlight sets it and vMarkAfterHold
// uses it.
U16 s_u16NewMarkedWpUid = kNone;
char s_strHighSelectionBarText[64];
char s_strLowSelectionBarText[64];
char s_strInstructionText[256];
// Items newly linked while a group is edited, in order, at most kListMax; emptied on return to
// browsing.
U32 s_GroupEditUndoList[kListMax];
U32 s_u32GroupEditUndoListCount = 0;

namespace {

// --- constants ------------------------------------------------------------------------

constexpr U32 kKeyZoomOut = 32;  // the preview's scale index down
constexpr U32 kKeyZoomIn = 64;   // and up
// Key codes matched against the message's key in T_NAV_GROUP_bHandleKeys: mark a waypoint, and go
// to the highlighted one.
constexpr U32 kKeyMark = 128;
constexpr U32 kKeyGoTo = 256;
// Key mask for every key but the cursor; these are registered as non-cursor keys, while the cursor
// gets a registration of its own.
constexpr U32 kAllButCursor = 0xFFEF;
// Bounds of INCN kept by vStepScale; a step past either end is a bad click.
constexpr S32 kScaleMin = 9;
constexpr S32 kScaleMax = 23;
// Countdown given to the notes about added items.
constexpr U32 kNoteSeconds = 2;
// Room for calls deferred past the hold on one thread; calls beyond this are not queued.
constexpr U32 kAfterHoldMax = 8;

// --- the hold and what waits for its end --------------------------------------------------

struct AFTER_HOLD {
  // A deferred call: the function and the one argument it gets.
  AFTER_HOLD_FN* pfn;
  U32 u32Arg;
};
// Nesting depth of Hold on this thread. Only the outermost hold starts the clock and runs the
// deferred calls. Being thread-local, one task's holds never defer another task's calls.
thread_local U32 t_u32HoldDepth = 0;
thread_local AFTER_HOLD t_aAfterHold[kAfterHoldMax];
thread_local U32 t_nAfterHold = 0;
// When the thread's outermost hold was taken (or taken back), and the time
// every hold has held RES_NAV_DATA, for the benchmarks.
thread_local std::chrono::steady_clock::time_point t_heldSince;
// Total nanoseconds held, summed over all threads with relaxed adds, since only the total is ever
// read.
std::atomic<U64> s_u64HeldNs{0};

// Adds the time since t_heldSince to the total. It is called when the outermost hold ends and when
// an Unhold lets go.
void vCountHeld() {
  const auto t = std::chrono::steady_clock::now() - t_heldSince;
  s_u64HeldNs.fetch_add(static_cast<U64>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()),
                        std::memory_order_relaxed);
}

// --- notes ----------------------------------------------------------------------------------

// The two note windows (centred and left) share one text buffer: only one
// note is shown at a time. Two bytes more than the text for a wide end.
char s_acNoteText[kNoteBytes + 2];
// Centred note window, used by T_NAV_GROUP_vSetNavUIRawNoteWithTimeout; s_NoteLeft serves the
// left-justified one.
POPUP_ALARMWINDOW s_NoteCentre{};
POPUP_ALARMWINDOW s_NoteLeft{};
bool s_bNoteFresh = false;  // no tick since the note was put up

// --- visibility -------------------------------------------------------------------------------

// One word each, as the chart overlay reads them from the view task while
// the scan writes from the navigation task.
std::atomic<BOOLEAN> s_bWaypointInVisibleGroup[T_NAV_MAX_WAYPOINTS];
// Visited flags for the visibility scan. Group slots and body slots share them, and they are
// cleared before each full scan.
BOOLEAN s_u8GroupScanFlag[3050];
// Explicit stack of the groups still to scan.
U16 s_au16ScanStack[3050];

// --- the default names ----------------------------------------------------------------------

char s_acDefaultName[20];
// Buffer for the wide default name; the narrow digits are written at its front and widened in
// place.
char s_acDefaultNameWide[20];

// --- test seams -------------------------------------------------------------------------------

std::atomic<T_NAV_GROUP_COPY_FN> s_pfnCopyForTest{nullptr};
// Test counters: refreshes, visibility checks and new-data notices handled.
std::atomic<U32> s_u32Refreshes{0};
std::atomic<U32> s_u32VisibleGroupChecks{0};
std::atomic<U32> s_u32NewData{0};
// Every bad click given: a semaphore keeps one pending signal, so two in a
// row are one to whoever waits on it.
std::atomic<U32> s_u32BadClicks{0};

// The counter plus one, written to "SWID".
S32 s_nNextNumber() {
  // Example: a counter of 41 gives 42, which is written to SWID and returned.
  const S32 n = T_NAV_s32GetMaxWayPointCounter() + 1;
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, n, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  return n;
}

// --- small helpers --------------------------------------------------------------------------------

// The default group's path, from it upwards, each name put in front of the
// text built so far with "/" between; the walk stops before a name that
// would make twice the characters reach 125.
void vDefaultGroupPath(char* pOut, U32 nOut) {
  // Starts empty, so a missing default group leaves an empty path.
  vTextCopy(pOut, nOut, kEmptyText);
  U16 u16Group = T_NAV_GROUP_DATA_nGetDefaultGroup();
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // kParentWalkMax bounds the walk, so a looped parent chain still ends.
  for (U32 u32Steps = 0; u32Steps < kParentWalkMax; ++u32Steps) {
    const GROUP_HEADER* p = pHeader(u16Group);
    if (p == nullptr) break;
    char acName[kPathNameBytes + 2];
    vCopyName(acName, sizeof acName, p->sName, sizeof p->sName);
    // Lengths are halved in wide languages, where a character takes two bytes.
    const U32 u32Unit = bWide ? 2 : 1;
    const U32 u32Built = U_WSTRING_u32w_strlen(pOut, FALSE) / u32Unit;
    const U32 u32Name = U_WSTRING_u32w_strlen(acName, FALSE) / u32Unit;
    // Example: a built path "Lake/Fish" (9) and the name "Root" (4) give 2 × 13 = 26, below 125,
    // so "Root/Lake/Fish" is built.
    if (2 * (u32Built + u32Name) >= 125) break;
    char acNew[256];
    vTextCopy(acNew, sizeof acNew, acName);
    // The first name has nothing after it, so it gets no separator.
    if (u32Built != 0) {
      vAppendNarrow(acNew, sizeof acNew, "/");
      vTextAppend(acNew, sizeof acNew, pOut);
    }
    vTextCopy(pOut, nOut, acNew);
    // The next step looks at the parent of this group.
    u16Group = p->u16ParentIndex;
  }
}

// Sets the instruction line to the default group. With bWholePath it shows the whole path, as
// browse mode does; otherwise only the group's own name, as a refresh does.
void vSetInstructionDefaultGroup(bool bWholePath) {
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Default_Group));
  vAppendNarrow(s_strInstructionText, sizeof s_strInstructionText, ": ");
  char acPath[256];
  if (bWholePath) {
    vDefaultGroupPath(acPath, sizeof acPath);
  } else {
    const GROUP_HEADER* p = pHeader(T_NAV_GROUP_DATA_nGetDefaultGroup());
    vTextCopy(acPath, sizeof acPath, kEmptyText);
    if (p != nullptr) vCopyName(acPath, sizeof acPath, p->sName, sizeof p->sName);
  }
  vTextAppend(s_strInstructionText, sizeof s_strInstructionText, acPath);
}

// The confirmation asked once the hold is given up (the box's lock comes
// before the navigation data's): its text and the functions the box runs.
struct PENDING_CONFIRMATION {
  const char* zText;
  void (*pfnYes)(void);
  void (*pfnNo)(void);
};
PENDING_CONFIRMATION s_Conf{};
// Runs once the hold is given up. It takes a copy of the pending confirmation under a short hold
// of its own and opens the box only after that hold ends. Nothing opens when no text is set.
void vAskConfirmation(U32) {
  PENDING_CONFIRMATION c{};
  {
    Hold hold;
    c = s_Conf;
  }
  // The box takes the function for no before the one for yes.
  if (c.zText != nullptr) T_MESSAGEBOX_vSetupConfMessageWithTitle(c.zText, c.pfnNo, c.pfnYes, TRUE, 0);
}

// Deferred form of a menu change, so the menu switch happens after the hold ends.
void vActivateMenu(U32 u32Menu) { T_MENU_vUpdateActivateMenu(static_cast<ACTIVE_MENU>(u32Menu)); }

// Undoes vTakeKeysAndLayerFor: frees the keys and the main layer.
void vGiveBackKeysAndLayer() {
  U_KEYBOARD_bUnregisterKeys(M_NAV, KEY_ALL_BUT_POWER);
  U_VIEW_bUnRegisterLayer(NAV_GROUP_MAIN_LAYER);
}

// The keys of mailbox 16 and the layer drawn by pfnDraw.
void vTakeKeysAndLayerFor(DRAW_FUNCTION* pfnDraw) {
  U_KEYBOARD_bRegisterKeys(M_NAV, kAllButCursor, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  // The cursor keys are registered apart from the rest, with settings of their own.
  U_KEYBOARD_bRegisterKeys(M_NAV, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(pfnDraw, NAV_GROUP_MAIN_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
}
// Takes the screen's own layer, drawn by T_NAV_GROUP_vRender. vOpenDialog takes the same keys for
// the waypoint settings drawing instead.
void vTakeKeysAndLayer() { vTakeKeysAndLayerFor(T_NAV_GROUP_vRender); }

// Up one level (WEST in the list and on the lower bar): TRUE when it went.
bool bUpOneLevel() {
  // In a group whose parent is a group: step back, entering the parent with the group just left as
  // the child to show, the way vReenter passes one.
  if (eKind(s_u16ParentGroupID) == NAV_ID_GROUP) {
    const U16 u16Left = s_u16CurrentGroupID;
    // The depth never goes below zero.
    if (s_u16CurrentGroupPathDepth > 0) --s_u16CurrentGroupPathDepth;
    T_NAV_GROUP_bEnterGroup(s_u16ParentGroupID, u16Left);
    T_NAV_GROUP_vComputeChartScale();
    return true;
  }
  // In a route: step back. The parent is entered only when it is a route too, but the step counts
  // as taken either way.
  if (eKind(s_u16CurrentGroupID) == NAV_ID_ROUTE) {
    const U16 u16Left = s_u16CurrentGroupID;
    if (s_u16CurrentGroupPathDepth > 0) --s_u16CurrentGroupPathDepth;
    if (eKind(s_u16ParentGroupID) == NAV_ID_ROUTE) T_NAV_GROUP_bEnterRoute(s_u16ParentGroupID, u16Left);
    T_NAV_GROUP_vComputeChartScale();
    return true;
  }
  // At the top there is nowhere to go; callers answer with a bad click.
  return false;
}

// --- the item list's keys -----------------------------------------------------------------------

void vSearchIndexDown() {
  // Moves only in search mode with the focus on the list. The search result highlight follows the
  // list highlight, and the root path is shown for it.
  if (s_GroupMgrMode != MODE_SEARCH || s_InputState.load() != STATE_ITEM_LIST) return;
  // Stops at the first result.
  if (s_u16HighLightSearchResultListIndex > 0) --s_u16HighLightSearchResultListIndex;
  T_NAV_GROUP_vGetRootPath();
}
void vSearchIndexUp() {
  if (s_GroupMgrMode != MODE_SEARCH || s_InputState.load() != STATE_ITEM_LIST) return;
  // Stops at the last result; with no results nothing moves.
  if (s_u16SearchResultListCount > 0 &&
      s_u16HighLightSearchResultListIndex < s_u16SearchResultListCount - 1) {
    ++s_u16HighLightSearchResultListIndex;
  }
  T_NAV_GROUP_vGetRootPath();
}

// NORTH in the list. In reorder mode the highlighted waypoint first moves up one place in the
// route. Then the highlight moves up a row, or the page scrolls up one item. At the very top,
// outside reordering, the focus leaves the list for the lower bar.
void vListNorth() {
  if (s_GroupMgrMode == MODE_REORDER_WAYPOINT_IN_ROUTE && s_u16HighlightIndex != kNone) {
    T_NAV_GROUP_vRouteEditChangeWaypointOrder(s_u16FirstShowItemIndexInList + s_u16HighlightIndex, TRUE);
  }
  if (s_u16HighlightIndex != kNone && s_u16HighlightIndex > 0) {
    --s_u16HighlightIndex;
    T_NAV_GROUP_vComputeChartScale();
  } else if (s_u16FirstShowItemIndexInList > 0) {
    --s_u16FirstShowItemIndexInList;
    vRefillPage();
    T_NAV_GROUP_vComputeChartScale();
  } else if (s_GroupMgrMode != MODE_REORDER_WAYPOINT_IN_ROUTE) {
    s_u16HighlightIndex = kNone;
    s_InputState.store(STATE_OPTIONS_MENU);
  }
  vGoodClick();
  // Keeps the search result highlight in step with the list.
  vSearchIndexDown();
}

// SOUTH in the list; in reorder mode the highlighted waypoint first moves down one place in the
// route.
void vListSouth() {
  if (s_GroupMgrMode == MODE_REORDER_WAYPOINT_IN_ROUTE && s_u16HighlightIndex != kNone) {
    T_NAV_GROUP_vRouteEditChangeWaypointOrder(s_u16FirstShowItemIndexInList + s_u16HighlightIndex, FALSE);
  }
  // With no highlight yet, the first row is highlighted.
  if (s_u16HighlightIndex == kNone && s_u16ShowItemsCount > 0) {
    s_u16HighlightIndex = 0;
    T_NAV_GROUP_vComputeChartScale();
    vGoodClick();
  } else if (s_u16ShowItemsCount > 0 && s_u16HighlightIndex < s_u16ShowItemsCount - 1) {
    ++s_u16HighlightIndex;
    T_NAV_GROUP_vComputeChartScale();
    vGoodClick();
  } else if (U32{s_u16FirstShowItemIndexInList} + s_u16ShowItemsCount < s_u16ListCount) {
    ++s_u16FirstShowItemIndexInList;
    vRefillPage();
    T_NAV_GROUP_vComputeChartScale();
    vGoodClick();
  } else {
    // At the end of the list it gives a bad click, and the search index stays where it is.
    vBadClick();
    return;
  }
  vSearchIndexUp();
}

void vListWest() {
  // Searching and reordering have no upper level; otherwise bUpOneLevel decides.
  if (s_GroupMgrMode == MODE_SEARCH || s_GroupMgrMode == MODE_REORDER_WAYPOINT_IN_ROUTE || !bUpOneLevel()) {
    vBadClick();
    return;
  }
  vGoodClick();
}

// The note of an item added to an edited group or route.
void vAddedNote(const char* const* pKind, U16 u16Item, const char* const* pWhat, const char* pTail,
                bool bLeft) {
  // The note reads kind, item name, what happened and, when given, the tail, joined by single
  // spaces; each part is written with the buffer's size as its limit.
  char acNote[kNoteBytes];
  char acName[24];
  bItemName(u16Item, acName, sizeof acName);
  vTextCopy(acNote, sizeof acNote, zText(pKind));
  vAppendNarrow(acNote, sizeof acNote, " ");
  vTextAppend(acNote, sizeof acNote, acName);
  vAppendNarrow(acNote, sizeof acNote, " ");
  vTextAppend(acNote, sizeof acNote, zText(pWhat));
  if (pTail != nullptr) {
    vAppendNarrow(acNote, sizeof acNote, " ");
    vTextAppend(acNote, sizeof acNote, pTail);
  }
  // bLeft picks the left-justified note window, else the centred one.
  if (bLeft) {
    T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(acNote, kNoteSeconds);
  } else {
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(acNote, kNoteSeconds);
  }
}

// Text naming the kind of an added item. Groups and any other kind get null, which vEastEditGroup
// takes to mean no note.
const char* const* pKindText(NAV_ID_KIND e) {
  switch (e) {
    case NAV_ID_WAYPOINT:
      return Waypoint;
    case NAV_ID_ROUTE:
      return Route;
    case NAV_ID_TRACK:
      return Track;
    default:
      return nullptr;
  }
}

// EAST while a group is edited. Outside the edited group, a group is entered rather than added.
// Inside the edited group, the highlighted item is offered for removal. A bIsMob waypoint is never
// added, and anything else is linked to the edited group.
void vEastEditGroup(U16 u16Item, NAV_ID_KIND e) {
  if (e == NAV_ID_GROUP && !(s_u16CurrentGroupID == s_u16CurrentEditGroupID)) {
    T_NAV_GROUP_vOpenDirectory(0);
    vGoodClick();
    return;
  }
  if (s_u16CurrentGroupID == s_u16CurrentEditGroupID) {
    // Indexed by the item's kind to choose the removal question.
    static constexpr const char* const* kDeleteText[] = {nullptr, Delete_Waypoint, Delete_Group, Delete_Route,
                                                         Delete_Track};
    vConfirm(T_NAV_GROUP_vRemoveItemConfirm, kDeleteText[e]);
    return;
  }
  if (bIsMob(u16Item)) {
    vBadClick();
    return;
  }
  // Only a link that was really added goes on the undo list, and only while room is left.
  const BOOLEAN bAdded = T_NAV_GROUP_DATA_bAddLink(s_u16CurrentEditGroupID, u16Item);
  if (bAdded && s_u32GroupEditUndoListCount < kListMax)
    s_GroupEditUndoList[s_u32GroupEditUndoListCount++] = u16Item;
  if (const char* const* pKind = pKindText(e)) {
    char acGroup[24] = {};
    if (const GROUP_HEADER* p = pHeader(s_u16CurrentEditGroupID)) {
      vCopyName(acGroup, sizeof acGroup, p->sName, sizeof p->sName);
    }
    // The note says added or already there and names the edited group; a kind without text gets no
    // note.
    vAddedNote(pKind, u16Item, bAdded ? Added_To_Group : Already_In_Group, acGroup, false);
  }
  vGoodClick();
}

// EAST while a route is edited. Routes and groups are entered one level deeper so waypoints can be
// picked from them; only waypoints can be added.
void vEastEditRoute(U16 u16Item, NAV_ID_KIND e) {
  if (e == NAV_ID_ROUTE || e == NAV_ID_GROUP) {
    ++s_u16CurrentGroupPathDepth;
    T_NAV_GROUP_bEnterDirectory(u16Item, kNone);
    vGoodClick();
    return;
  }
  if (e != NAV_ID_WAYPOINT) {
    vBadClick();
    return;
  }
  // Inside the edited route itself, EAST opens the menu for the highlighted waypoint.
  if (s_u16CurrentGroupID == s_u16CurrentEditGroupID) {
    T_NAV_GROUP_vOpenRouteEditMenu(u16Item);
    return;
  }
  const ROUTE* pRoute = pRouteOf(s_u16CurrentEditGroupID);
  // Refused for a bIsMob waypoint, for a route that is gone, or for a route whose count, masked
  // with 0x3FFFFFFF, has reached 50.
  if (bIsMob(u16Item) || pRoute == nullptr || std::min<U32>(pRoute->nCount & 0x3FFFFFFF, 50) >= 50) {
    vBadClick();
    return;
  }
  const U32 u32Route = u32Index(s_u16CurrentEditGroupID);
  // The route is stored as it was before the waypoint is added.
  T_NAV_bStoreOldRoute(u32Route);
  char acRoute[24];
  vCopyName(acRoute, sizeof acRoute, pRoute->sName, sizeof pRoute->sName);
  if (T_NAV_GROUP_DATA_bRouteAddLink(s_u16CurrentEditGroupID, u16Item)) {
    vAddedNote(Waypoint, u16Item, Added_To_Route, acRoute, false);
    vGoodClick();
  } else {
    // On failure the note goes to the left window, without the route's name.
    vAddedNote(Waypoint, u16Item, last_added_select_different, nullptr, true);
    vBadClick();
  }
}

// EAST in the list: a blank row is refused, and otherwise the mode decides.
void vListEast() {
  const U16 u16Item = u16Highlighted();
  const NAV_ID_KIND e = eKind(u16Item);
  if (e == NAV_ID_NONE) {
    vBadClick();
    return;
  }
  switch (s_GroupMgrMode) {
    case MODE_BROWSE:
      // The item menu is told whether the item is a waypoint inside a route.
      T_NAV_GROUP_vOpenItemMenu(u16Item, e == NAV_ID_WAYPOINT && eKind(s_u16CurrentGroupID) == NAV_ID_ROUTE);
      break;
    case MODE_EDIT_GROUP:
      vEastEditGroup(u16Item, e);
      break;
    case MODE_EDIT_ROUTE:
      vEastEditRoute(u16Item, e);
      break;
    case MODE_MULTI_SELECT:
      T_NAV_GROUP_vMultiSelectItem(u16Item);
      break;
    case MODE_SEARCH:
      T_NAV_GROUP_vOpenSearchResultMenu(u16Item);
      break;
    case MODE_PASTE:
      // In paste mode, routes and groups are entered to choose where to paste; waypoints are
      // refused.
      if (e == NAV_ID_ROUTE) {
        ++s_u16CurrentGroupPathDepth;
        T_NAV_GROUP_bEnterRoute(u16Item, kNone);
        vGoodClick();
      } else if (e == NAV_ID_GROUP && !(s_u16SelectedCount > 0 && s_u16SelectedIDs[0] == u16Item)) {
        // The group being moved or copied is no place to paste it into.
        T_NAV_GROUP_vOpenDirectory(0);
        vGoodClick();
      } else {
        vBadClick();
      }
      break;
    case MODE_WAYPOINTSETTINGS:
      T_NAV_GROUP_vEditWaypointSettingsDiag();
      break;
    case MODE_REORDER_WAYPOINT_IN_ROUTE:
      // Ends reordering and goes back to route editing with its texts reset. When the edited route
      // is gone, nothing happens, not even a click.
      if (bRouteEditTexts()) {
        s_GroupMgrMode = MODE_EDIT_ROUTE;
        vGoodClick();
      }
      break;
    default:
      vBadClick();
      break;
  }
}

// Sends the cursor in the list to one of the four direction handlers and always reports the key as
// taken.
BOOLEAN bItemListKeys(const MSG_KEY_CHANGE* pMsg) {
  switch (pMsg->cursor) {
    case CURSOR_NORTH:
      vListNorth();
      break;
    case CURSOR_SOUTH:
      vListSouth();
      break;
    case CURSOR_WEST:
      vListWest();
      break;
    case CURSOR_EAST:
      vListEast();
      break;
    default:
      break;
  }
  return TRUE;
}

// --- the bars' keys ---------------------------------------------------------------------------

void vShowFirstPage() {
  // After a new sort the list starts over at its first page with nothing highlighted.
  s_u16FirstShowItemIndexInList = 0;
  vRefillPage();
  s_u16HighlightIndex = kNone;
}

// Reverses the shown route: the list is reversed in place, then written into a copy of the route,
// and the copy is saved.
void vReverseRoute() {
  if (s_GroupMgrMode == MODE_SEARCH) {
    vBadClick();
    return;
  }
  const U32 u32Route = u32Index(s_u16CurrentGroupID);
  ROUTE* pRoute = pRouteOf(s_u16CurrentGroupID);
  if (pRoute == nullptr) {
    vBadClick();
    return;
  }
  // A route that is active cannot be changed.
  if (T_NAV_bIsRouteActive(u32Route)) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    vBadClick();
    return;
  }
  // Example: the list 3, 7, 9 becomes 9, 7, 3, and the route's first three waypoints are set to
  // that order.
  std::reverse(s_u16ListIDs, s_u16ListIDs + s_u16ListCount);
  vRefillPage();
  T_NAV_bStoreOldRoute(u32Route);
  ROUTE route = *pRoute;
  // No more than T_NAV_MAX_ROUTE_POINTS ids are copied.
  const U32 u32Count = std::min<U32>(s_u16ListCount, T_NAV_MAX_ROUTE_POINTS);
  std::copy_n(s_u16ListIDs, u32Count, route.anWaypoint);
  T_NAV_bSaveRoute(u32Route, &route, FALSE);
  vGoodClick();
}

// Keys on the upper bar. In a route, EAST reverses it. In a group, EAST and WEST step the sort
// choice, moving s_s16SortByMenuSelection and s_SortByOrder together between 0 and SORTBY_ICON.
// SOUTH goes to the lower bar.
BOOLEAN bHighBarKeys(const MSG_KEY_CHANGE* pMsg) {
  const bool bRoute = eKind(s_u16CurrentGroupID) == NAV_ID_ROUTE;
  switch (pMsg->cursor) {
    case CURSOR_NORTH:
      vBadClick();
      break;
    case CURSOR_SOUTH:
      s_InputState.store(STATE_OPTIONS_MENU);
      vGoodClick();
      break;
    case CURSOR_EAST:
      if (bRoute) {
        vReverseRoute();
      } else if (s_s16SortByMenuSelection >= SORTBY_ICON || s_GroupMgrMode == MODE_SEARCH) {
        vBadClick();
      } else {
        ++s_s16SortByMenuSelection;
        s_SortByOrder = static_cast<SORTBY_ORDER>(s_SortByOrder + 1);
        T_NAV_GROUP_vSortByOrder(s_SortByOrder);
        vShowFirstPage();
        vGoodClick();
      }
      break;
    case CURSOR_WEST:
      if (bRoute || s_s16SortByMenuSelection <= 0 || s_GroupMgrMode == MODE_SEARCH) {
        vBadClick();
      } else {
        --s_s16SortByMenuSelection;
        s_SortByOrder = static_cast<SORTBY_ORDER>(s_SortByOrder - 1);
        T_NAV_GROUP_vSortByOrder(s_SortByOrder);
        vShowFirstPage();
        vGoodClick();
      }
      break;
    default:
      break;
  }
  return TRUE;
}

// EAST on the lower bar. Browsing opens the options menu, editing ends and goes back to browsing,
// multi select opens its options, search ends, and paste pastes.
void vLowBarEast() {
  switch (s_GroupMgrMode) {
    case MODE_BROWSE:
      T_NAV_GROUP_vOpenOptionsMenu();
      break;
    case MODE_EDIT_GROUP:
      vClearEditMarkers();
      T_NAV_GROUP_vSwitchToBrowseMode();
      vGoodClick();
      break;
    case MODE_EDIT_ROUTE:
    case MODE_REORDER_WAYPOINT_IN_ROUTE: {
      const U32 u32Route = u32Index(s_u16CurrentEditGroupID);
      if (eKind(s_u16CurrentEditGroupID) == NAV_ID_ROUTE) {
        // The edited route is saved from the store's current copy before the edit is left; a
        // target that is not a route saves nothing.
        T_NAV_bSaveRoute(u32Route, T_NAV_pGetRoute(u32Route), FALSE);
      }
      vClearEditMarkers();
      T_NAV_GROUP_vSwitchToBrowseMode();
      vGoodClick();
      break;
    }
    case MODE_MULTI_SELECT:
      T_NAV_GROUP_vSetupMultipleSelectOptionsMenu();
      break;
    case MODE_SEARCH:
      T_NAV_GROUP_vExitSearch();
      vGoodClick();
      break;
    case MODE_PASTE:
      T_NAV_GROUP_vPasteSelectedItems();
      vGoodClick();
      break;
    default:
      break;
  }
}

// Keys on the lower bar; anything but the cursor is refused.
BOOLEAN bLowBarKeys(const MSG_KEY_CHANGE* pMsg) {
  if (pMsg->key != KEY_CURSOR) {
    vBadClick();
    return TRUE;
  }
  switch (pMsg->cursor) {
    case CURSOR_NORTH:
      s_InputState.store(STATE_SORTBY_MENU);
      vGoodClick();
      break;
    case CURSOR_SOUTH:
      // The focus enters the list only when the page has a first item.
      if (s_u16ShowItemsCount == 0 || s_u16ShowItemIDs[0] == kNone) {
        vBadClick();
        break;
      }
      // Reordering shows its note, and Options, when the focus enters the list.
      if (s_GroupMgrMode == MODE_REORDER_WAYPOINT_IN_ROUTE) {
        vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Route_Edit_Recoder_Note));
        vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Options));
      }
      s_u16HighlightIndex = 0;
      s_InputState.store(STATE_ITEM_LIST);
      T_NAV_GROUP_vComputeChartScale();
      vGoodClick();
      break;
    case CURSOR_WEST:
      // WEST goes up a level and straight into that level's list.
      if (s_GroupMgrMode == MODE_REORDER_WAYPOINT_IN_ROUTE || !bUpOneLevel()) {
        vBadClick();
        break;
      }
      s_InputState.store(STATE_ITEM_LIST);
      vGoodClick();
      break;
    case CURSOR_EAST:
      vLowBarEast();
      break;
    default:
      break;
  }
  return TRUE;
}

// --- EXIT -------------------------------------------------------------------------------------

void vExitKey() {
  // EXIT in the list only moves the focus to the lower bar; reordering gets its route edit texts
  // back.
  if (s_InputState.load() == STATE_ITEM_LIST) {
    s_u16HighlightIndex = kNone;
    s_InputState.store(STATE_OPTIONS_MENU);
    if (s_GroupMgrMode == MODE_REORDER_WAYPOINT_IN_ROUTE) bRouteEditTexts();
    vGoodClick();
    return;
  }
  // On a bar, EXIT depends on the mode. Browsing closes the screen, search ends, editing asks
  // before discarding, and any other mode goes back to browsing.
  switch (s_GroupMgrMode) {
    case MODE_BROWSE:
      T_NAV_GROUP_vExitMainWindow();
      vGoodClick();
      break;
    case MODE_SEARCH:
      T_NAV_GROUP_vExitSearch();
      break;
    case MODE_EDIT_GROUP:
    case MODE_EDIT_ROUTE:
    case MODE_REORDER_WAYPOINT_IN_ROUTE:
      vConfirm(T_NAV_GROUP_vDiscardChangesConfirm, Exit_and_Discard);
      vGoodClick();
      break;
    default:
      T_NAV_GROUP_vReturnToBrowseState();
      vGoodClick();
      break;
  }
}

// "INCN" one step (-1 or +1) within 9-23.
void vStepScale(S32 nStep) {
  // Example: INCN 12 with -1 becomes 11. INCN 9 with -1, INCN 23 with +1, or no INCN in the store
  // each give a bad click.
  S32 nScale = 0;
  const bool bHave = H_DATABASE_bFetchS32(DBID_INCN, &nScale, nullptr, nullptr) != FALSE;
  if (!bHave || (nStep < 0 && nScale <= kScaleMin) || (nStep > 0 && nScale >= kScaleMax)) {
    vBadClick();
    return;
  }
  H_DATABASE_bUpdateValueS32(DBID_INCN, nScale + nStep, P_NORMAL);
  vGoodClick();
}

// What the go-to key does after the hold: the navigation, then the screen
// closed.
void vGoToAfterHold(U32 u32Waypoint) {
  // Called after T_NAV_GROUP_bHandleKeys has let go of the hold; the go-to runs first, then the
  // screen closes.
  T_NAV_vGoToWaypoint(u32Waypoint);
  T_NAV_GROUP_vExitMainWindow();
  vGoodClick();
}

// The mark after the hold (the mark takes its own locks and may queue
// boxes); then the list shows the new waypoint.
void vMarkAfterHold(U32) {
  // The mark runs first, with no hold taken here.
  T_NAV_vHandleMark();
  Hold hold;
  // The screen may have closed while the mark ran.
  if (s_InputState.load() == STATE_SLEEP) return;
  s_InputState.store(STATE_ITEM_LIST);
  // Re-entering the current group with the new waypoint as the child puts it in the list.
  vReenter(s_u16NewMarkedWpUid);
  vRedraw();
}

}  // namespace

// --- the hold ---------------------------------------------------------------------------------

Hold::Hold() {
  // Each hold locks RES_NAV_DATA, nested ones included; only the outermost starts the clock.
  L_MUTEX_LockWait(RES_NAV_DATA);
  if (t_u32HoldDepth++ == 0) t_heldSince = std::chrono::steady_clock::now();
}

Hold::~Hold() {
  // The depth goes down before the unlock, so the time is counted only when the last hold ends.
  if (--t_u32HoldDepth == 0) vCountHeld();
  L_MUTEX_Unlock(RES_NAV_DATA);
  // Inner holds end here; deferred calls wait for the outermost hold.
  if (t_u32HoldDepth != 0) return;
  // Run what waited, in order; what they defer in turn runs at once.
  while (t_nAfterHold != 0) {
    AFTER_HOLD aRun[kAfterHoldMax];
    const U32 n = t_nAfterHold;
    std::copy_n(t_aAfterHold, n, aRun);
    // The queue is emptied before the calls run, so a call that defers under a hold of its own
    // starts a fresh queue.
    t_nAfterHold = 0;
    for (U32 i = 0; i < n; ++i) aRun[i].pfn(aRun[i].u32Arg);
  }
}

// Lets go of the hold for a stretch inside one: the time so far is counted and RES_NAV_DATA is
// unlocked once. Outside any hold it does nothing.
Unhold::Unhold() {
  if (t_u32HoldDepth == 0) return;
  vCountHeld();
  L_MUTEX_Unlock(RES_NAV_DATA);
}

// Locks again and restarts the clock; the depth never changed.
Unhold::~Unhold() {
  if (t_u32HoldDepth == 0) return;
  L_MUTEX_LockWait(RES_NAV_DATA);
  t_heldSince = std::chrono::steady_clock::now();
}

// Defers pfn until this thread's outermost hold ends; with no hold taken, it runs at once.
void vAfterHold(AFTER_HOLD_FN* pfn, U32 u32Arg) {
  if (t_u32HoldDepth == 0) {
    pfn(u32Arg);
    return;
  }
  // Calls beyond kAfterHoldMax are not kept.
  if (t_nAfterHold < kAfterHoldMax) t_aAfterHold[t_nAfterHold++] = AFTER_HOLD{pfn, u32Arg};
}

// The instruction and lower bar of a route edit: "Edit Route: name, then
// select Save" and "Save name"; nothing when the route is gone.
bool bRouteEditTexts() {
  const ROUTE* pRoute = pRouteOf(s_u16CurrentEditGroupID);
  if (pRoute == nullptr) return false;
  char acName[24];
  vCopyName(acName, sizeof acName, pRoute->sName, sizeof pRoute->sName);
  char* p = s_strInstructionText;
  const U32 n = sizeof s_strInstructionText;
  vTextCopy(p, n, zText(Edit_Route));
  vAppendNarrow(p, n, ": ");
  vTextAppend(p, n, acName);
  vAppendNarrow(p, n, ", ");
  vTextAppend(p, n, zText(Then_select));
  vAppendNarrow(p, n, " ");
  vTextAppend(p, n, zText(Save));
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Save));
  vAppendNarrow(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, " ");
  vTextAppend(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, acName);
  return true;
}

// Asks a question whose answers run through T_NAV_GROUP_vNavConfYes and T_NAV_GROUP_vNavConfNo,
// which call pfnYes or pfnNo under the hold. With no pfnNo the box gets no function for no. The
// box opens after the hold ends.
void vConfirm(void (*pfnYes)(void), const char* const* pText, void (*pfnNo)(void)) {
  s_FuncPtr_NavConf_Yes = pfnYes;
  s_FuncPtr_NavConf_No = pfnNo;
  s_Conf = PENDING_CONFIRMATION{zText(pText), T_NAV_GROUP_vNavConfYes,
                                pfnNo != nullptr ? T_NAV_GROUP_vNavConfNo : nullptr};
  vAfterHold(vAskConfirmation, 0);
}

// Like vConfirm, except that the box calls pfnYes and pfnNo directly, with no hold taken around
// them here.
void vConfirmDirect(void (*pfnYes)(void), void (*pfnNo)(void), const char* const* pText) {
  s_Conf = PENDING_CONFIRMATION{zText(pText), pfnYes, pfnNo};
  vAfterHold(vAskConfirmation, 0);
}

// Appends ASCII text, widening it first when the language is wide.
void vAppendNarrow(char* pOut, U32 nOut, const char* zNarrow) {
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    vTextAppend(pOut, nOut, zNarrow);
    return;
  }
  char acWide[64] = {};
  // Two bytes of the 64 stay zero for the wide end.
  U_WSTRING_vAscii2Unicode(acWide, zNarrow, sizeof acWide - 2, TRUE);
  vTextAppend(pOut, nOut, acWide);
}

// True for a waypoint whose status, masked with 0x3F, is T_NAV_SLOT_MOB; false when the id is no
// waypoint.
bool bIsMob(U16 u16Id) {
  const WAYPOINT* p = pWaypointOf(u16Id);
  return p != nullptr && (p->u8Status & 0x3F) == T_NAV_SLOT_MOB;
}

// Re-enters the current group and shows u16Child, or no particular item with kNone.
void vReenter(U16 u16Child) { T_NAV_GROUP_bEnterDirectory(s_u16CurrentGroupID, u16Child); }

// True when u16Group is u16Top or has it among its parents. The walk stops at kNone, at a missing
// header or after kParentWalkMax + 1 steps, so a looped chain gives false.
bool bIsOrBelow(U16 u16Group, U16 u16Top) {
  for (U32 u32Steps = 0; u32Steps <= kParentWalkMax && u16Group != kNone; ++u32Steps) {
    if (u16Group == u16Top) return true;
    const GROUP_HEADER* p = pHeader(u16Group);
    if (p == nullptr) return false;
    u16Group = p->u16ParentIndex;
  }
  return false;
}

// Turns the screen into the waypoint settings dialog: its own drawing, the focus on the list, and
// a mode in which EAST opens the settings.
void vOpenDialog() {
  vTakeKeysAndLayerFor(T_NAV_GROUP_vWaypointSettingsRender);
  s_InputState.store(STATE_ITEM_LIST);
  s_GroupMgrMode = MODE_WAYPOINTSETTINGS;
  vGoodClick();
}

// Click sounds are asked for through semaphores, and a bad click is also counted.
void vGoodClick() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void vBadClick() {
  s_u32BadClicks.fetch_add(1);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}
void vRedraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

}  // namespace nav_group

using namespace nav_group;

// --- opening and closing ------------------------------------------------------------------------

void T_NAV_GROUP_vSetup(void) {
  // The main group menu is switched on before the hold is taken.
  T_MENU_vUpdateActivateMenu(MAIN_GRP_MENU);
  {
    Hold hold;
    // A window left open when the screen last closed does not come back.
    s_pPopupWindow = nullptr;
    // Browse mode sets the bars, and the instruction with the whole default group path.
    T_NAV_GROUP_vSwitchToBrowseMode();
    s_FuncPtr_MultiSelectDone = nullptr;
    s_u16HighlightIndex = 0;
    s_GroupMultiSelectMode = GROUP_MULTI_SELECT_INVALID;
    s_InputState.store(STATE_ITEM_LIST);
    s_u16MaxShowItems = kRowsPerPage;
    // The default group is depth 1.
    s_u16CurrentGroupPathDepth = 1;
    const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
    T_NAV_GROUP_bEnterDirectory(u16Default, kNone);
    T_NAV_GROUP_vComputeChartScale();
    // A route has no group path to build.
    if (eKind(u16Default) != NAV_ID_ROUTE) T_NAV_GROUP_vGenerateGroupPath(u16Default);
    vTakeKeysAndLayer();
    s_bWPMWindowUp.store(TRUE);
    T_CHART_vEnableChartInPopupWindow(TRUE);
  }
  // The click and the redraw come after the hold ends.
  vGoodClick();
  vRedraw();
}

// Closes the screen unless it is asleep.
void T_NAV_GROUP_vReset(U32) {
  Hold hold;
  if (s_InputState.load() == STATE_SLEEP) return;
  T_NAV_GROUP_vExitMainWindow();
}

// Closes the screen. It goes to sleep first, so keys that still arrive are not taken. Then a
// garbage collection scan runs from the root, the chart leaves the popup and the keys and layer go
// back. The menu is cleared after the hold.
void T_NAV_GROUP_vExitMainWindow(void) {
  Hold hold;
  s_InputState.store(STATE_SLEEP);
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  T_CHART_vEnableChartInPopupWindow(FALSE);
  vGiveBackKeysAndLayer();
  s_bWPMWindowUp.store(FALSE);
  vAfterHold(vActivateMenu, NO_MENU);
}

// Closes the screen without the scan or the menu change, and does nothing when the screen is
// asleep.
void T_NAV_GROUP_vShutdown(void) {
  Hold hold;
  if (s_InputState.load() == STATE_SLEEP) return;
  s_InputState.store(STATE_SLEEP);
  vGiveBackKeysAndLayer();
  T_CHART_vEnableChartInPopupWindow(FALSE);
  s_bWPMWindowUp.store(FALSE);
}

// Ends the dialog: it clears the mark flag, sleeps, and gives back the keys and layer, leaving the
// chart and the window flag as they are.
void T_NAV_GROUP_vExitDialog(POPUP_WINDOW*) {
  Hold hold;
  s_bMarkFlag = FALSE;
  s_InputState.store(STATE_SLEEP);
  vGiveBackKeysAndLayer();
}

BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void) { return s_bWPMWindowUp.load(); }

// TRUE only while the screen is asleep.
BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void) { return s_InputState.load() == STATE_SLEEP ? TRUE : FALSE; }

BOOLEAN T_NAV_GROUP_vNavGroup(void) { return FALSE; }

// --- keys ------------------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bHandleKeys(MSG_KEY_CHANGE* pMsg) {
  // With no message, the key is not taken.
  if (pMsg == nullptr) return FALSE;
  U32 u32GoTo = kNone;
  bool bMark = false;
  {
    Hold hold;
    // Any key first dismisses a note through its exit handler, even while the screen sleeps.
    if (s_pPopupAlarmWindow != nullptr && s_pPopupAlarmWindow->base.bActive &&
        s_pPopupAlarmWindow->pExitHandleFunc != nullptr) {
      s_pPopupAlarmWindow->pExitHandleFunc();
      vRedraw();
    }
    // While asleep, the key is not taken.
    if (s_InputState.load() == STATE_SLEEP) return FALSE;
    // An open popup window takes every key; its answer is the result, and only keys it takes cause
    // a redraw.
    if (s_pPopupWindow != nullptr && s_pPopupWindow->bActive && s_pPopupWindow->pKeyHandleFunc != nullptr) {
      const BOOLEAN bTaken = s_pPopupWindow->pKeyHandleFunc(s_pPopupWindow, pMsg);
      if (bTaken) vRedraw();
      return bTaken;
    }
    // The screen's keys come on the press (the pad also repeats); a release
    // that reaches the task is the screen's all the same.
    if (pMsg->state == KEY_UP) return TRUE;
    const GROUP_MGR_INPUT_STATE eState = s_InputState.load();
    switch (pMsg->key) {
      case KEY_EXIT:
        vExitKey();
        break;
      case kKeyZoomOut:
        vStepScale(-1);
        break;
      case kKeyZoomIn:
        vStepScale(+1);
        break;
      case kKeyMark: {
        log_me("ngd [%d] %s \n", __LINE__, __func__);
        // Marking leaves search first and switches ICAC off when it is on; the mark itself waits
        // until the hold ends.
        if (s_GroupMgrMode == MODE_SEARCH) T_NAV_GROUP_vExitSearch();
        BOOLEAN bActive = FALSE;
        if (H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) && bActive) {
          H_DATABASE_bUpdateValueBoolean(DBID_ICAC, FALSE, P_NORMAL);
        }
        bMark = true;
        break;
      }
      default: {
        const U16 u16Item = u16Highlighted();
        // Go-to works only in browse or search mode with a waypoint highlighted. Otherwise the key
        // falls to the focused part, where a non-cursor key is a bad click.
        if (pMsg->key == kKeyGoTo && (s_GroupMgrMode == MODE_BROWSE || s_GroupMgrMode == MODE_SEARCH) &&
            eKind(u16Item) == NAV_ID_WAYPOINT) {
          u32GoTo = u16Item;
          break;
        }
        // The focus decides between the lower bar, the upper bar and the list; the state is read
        // once before the switch.
        if (eState == STATE_OPTIONS_MENU) {
          bLowBarKeys(pMsg);
        } else if (pMsg->key != KEY_CURSOR) {
          vBadClick();
        } else if (eState == STATE_SORTBY_MENU) {
          bHighBarKeys(pMsg);
        } else {
          bItemListKeys(pMsg);
        }
        break;
      }
    }
    // Each key handled past the popup check causes a redraw.
    vRedraw();
  }
  // The navigation task's own actions run without the manager's hold.
  if (u32GoTo != kNone) vGoToAfterHold(u32GoTo);
  if (bMark) vMarkAfterHold(0);
  return TRUE;
}

void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA*) {
  // Counted once the notice is handled and the hold released, so that a
  // test waiting for it sees the list re-entered on the new item.
  struct Counted {
    ~Counted() { ++s_u32NewData; }
  } counted;
  Hold hold;
  // A new-data notice also dismisses any note.
  if (s_pPopupAlarmWindow != nullptr && s_pPopupAlarmWindow->pExitHandleFunc != nullptr) {
    s_pPopupAlarmWindow->pExitHandleFunc();
  }
  if (s_InputState.load() == STATE_SLEEP) return;
  // While a popup window is open, the list is left alone.
  if (s_pPopupWindow != nullptr && s_pPopupWindow->bActive && s_pPopupWindow->pKeyHandleFunc != nullptr)
    return;
  U32 u32Created = 0;
  // The CLWC value is the child that the list is re-entered with; when it can't be read, 0 is
  // used, and it is cut to U16.
  if (!H_DATABASE_bFetchU32(DBID_CLWC, &u32Created, nullptr, nullptr)) u32Created = 0;
  s_InputState.store(STATE_ITEM_LIST);
  vReenter(static_cast<U16>(u32Created));
  vRedraw();
}

void T_NAV_vHandleUpdateNAVUITimer(void) {
  Hold hold;
  // The clock counts every tick and wraps from 65535 to 0.
  s_u32NavTimerCount = s_u32NavTimerCount > 65534 ? 0 : s_u32NavTimerCount + 1;
  POPUP_ALARMWINDOW* p = s_pPopupAlarmWindow;
  // Only an active note whose countdown is between 1 and 65534 times out.
  if (p == nullptr || !p->base.bActive || p->nUINoteCountdown < 1 || p->nUINoteCountdown > 65534) return;
  // The first tick after a note goes up restarts the clock. Example with countdown 2: tick one
  // zeroes the clock, tick two makes it 1, and tick three makes it 2, so the note goes.
  if (s_bNoteFresh) {
    s_bNoteFresh = false;
    s_u32NavTimerCount = 0;
    return;
  }
  // The note goes when the clock equals the countdown exactly.
  if (s_u32NavTimerCount == p->nUINoteCountdown) {
    s_pPopupAlarmWindow = nullptr;
    vRedraw();
  }
}

// --- notes -----------------------------------------------------------------------------------------

namespace {
// Puts a note up in pWin and makes it the current note, replacing any other. The text goes into
// the shared buffer, with kNoteBytes as the copy's limit.
void vPutNote(POPUP_ALARMWINDOW* pWin, POPUP_DRAW_FUNCTION* pfnDraw, const char* pString, U32 u32Countdown) {
  Hold hold;
  vTextCopy(s_acNoteText, kNoteBytes, pString);
  pWin->base.pDrawFunc = pfnDraw;
  pWin->base.bActive = TRUE;
  pWin->pStrMessage = s_acNoteText;
  pWin->nUINoteCountdown = u32Countdown;
  // Any key dismisses it through this handler.
  pWin->pExitHandleFunc = T_NAV_GROUP_vExitAlarmMessage;
  s_pPopupAlarmWindow = pWin;
  // Marks the note fresh, so the next tick restarts the clock.
  s_bNoteFresh = true;
  vRedraw();
}

// Draws a note as a dialog in the size 14 font chosen for the language; eText sets the text's
// justification.
void vDrawNote(POPUP_WINDOW* pWin, BITMAP* pBitmap, JUSTIFICATION eText) {
  const auto* p = reinterpret_cast<POPUP_ALARMWINDOW*>(pWin);
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
  U_DIALOG_vDrawDialog(pBitmap, p->pStrMessage, pFont, nullptr, nullptr, eText, JUSTIFICATION_CENTER);
}
}  // namespace

void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(char* pString, U32 nUINoteCountdown) {
  vPutNote(&s_NoteCentre, T_NAV_GROUP_vDrawAlarmMessage, pString, nUINoteCountdown);
}

void T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(char* pString, U32 nUINoteCountdown) {
  vPutNote(&s_NoteLeft, T_NAV_GROUP_vDrawAlarmMessageLeft, pString, nUINoteCountdown);
}

// Drops the current note when it is active; always returns TRUE.
BOOLEAN T_NAV_GROUP_vExitAlarmMessage(void) {
  Hold hold;
  if (s_pPopupAlarmWindow != nullptr && s_pPopupAlarmWindow->base.bActive) s_pPopupAlarmWindow = nullptr;
  return TRUE;
}

void T_NAV_GROUP_vDrawAlarmMessage(POPUP_WINDOW* pWin, BITMAP* pBitmap) {
  vDrawNote(pWin, pBitmap, JUSTIFICATION_CENTER);
}

void T_NAV_GROUP_vDrawAlarmMessageLeft(POPUP_WINDOW* pWin, BITMAP* pBitmap) {
  vDrawNote(pWin, pBitmap, JUSTIFICATION_LEFT);
}

// Gives the current note's text and countdown, or null and 0 when no note is up; pu32Countdown may
// be null.
const char* T_NAV_GROUP_pLastNote(U32* pu32Countdown) {
  Hold hold;
  const POPUP_ALARMWINDOW* p = s_pPopupAlarmWindow;
  if (pu32Countdown != nullptr) *pu32Countdown = p != nullptr ? p->nUINoteCountdown : 0;
  return p != nullptr ? p->pStrMessage : nullptr;
}

// Drops the note without going through its window.
void T_NAV_GROUP_vClearNoteForTest(void) {
  Hold hold;
  s_pPopupAlarmWindow = nullptr;
}

// --- confirmations -------------------------------------------------------------------------------

void T_NAV_GROUP_vNavConfYes(void) {
  // Runs the stored yes answer under the hold, then clears it, so a second answer does nothing.
  Hold hold;
  if (void (*pfn)(void) = s_FuncPtr_NavConf_Yes) {
    pfn();
    s_FuncPtr_NavConf_Yes = nullptr;
  }
}

void T_NAV_GROUP_vNavConfNo(void) {
  Hold hold;
  // The no answer, handled the same way.
  if (void (*pfn)(void) = s_FuncPtr_NavConf_No) {
    pfn();
    s_FuncPtr_NavConf_No = nullptr;
  }
}

// --- modes ---------------------------------------------------------------------------------------

void T_NAV_GROUP_vSwitchToBrowseMode(void) {
  // Browse mode: the whole default group path in the instruction, Sort By on the upper bar in a
  // group or Reverse elsewhere, and Options on the lower bar.
  Hold hold;
  vSetInstructionDefaultGroup(true);
  const bool bGroup = eKind(s_u16CurrentGroupID) == NAV_ID_GROUP;
  vTextCopy(s_strHighSelectionBarText, sizeof s_strHighSelectionBarText, zText(bGroup ? Sort_By : Reverse));
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Options));
  s_GroupMgrMode = MODE_BROWSE;
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vReturnToBrowseState(void) {
  Hold hold;
  T_NAV_GROUP_vSwitchToBrowseMode();
  // Returning to browsing drops the edit's undo list, highlights the first row and re-enters the
  // current group.
  s_u32GroupEditUndoListCount = 0;
  s_u16HighlightIndex = 0;
  s_InputState.store(STATE_ITEM_LIST);
  vReenter(kNone);
}

// --- visibility ------------------------------------------------------------------------------------

void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void) {
  // Counted before the hold is taken.
  ++s_u32VisibleGroupChecks;
  Hold hold;
  // Every flag is cleared first, so a waypoint is visible afterwards only when the walk from the
  // root finds it again.
  for (auto& b : s_bWaypointInVisibleGroup) b.store(FALSE, std::memory_order_relaxed);
  std::fill(std::begin(s_u8GroupScanFlag), std::end(s_u8GroupScanFlag), FALSE);
  // T_NAV_GROUP_vCheckWPVisible relies on the flags that were just cleared.
  T_NAV_GROUP_vCheckWPVisible(T_NAV_GROUP_DATA_nGetRootGroup());
}

void T_NAV_GROUP_vCheckWPVisible(U16 uidGroup) {
  Hold hold;
  // The sub-groups wait on a stack of their own rather than in nested
  // calls: a deep or looped tree must not run the task's stack out. A group
  // enters the stack only once, so it never holds more than the slots.
  U32 nStack = 0;
  // Only groups are pushed, each one once; a group is marked before the stack's room is checked.
  auto push = [&](U16 u16Group) {
    if (eKind(u16Group) != NAV_ID_GROUP) return;
    const U32 u32Slot = u32Index(u16Group);
    if (s_u8GroupScanFlag[u32Slot]) return;
    s_u8GroupScanFlag[u32Slot] = TRUE;
    if (nStack < std::size(s_au16ScanStack)) s_au16ScanStack[nStack++] = u16Group;
  };
  push(uidGroup);
  while (nStack != 0) {
    const GROUP_HEADER* pGroup = pHeader(s_au16ScanStack[--nStack]);
    // A hidden group is skipped along with everything under it.
    if (pGroup == nullptr || pGroup->bHide) continue;
    for (U16 u16Body = pGroup->u16FirstBodyIndex; u16Body != kNone;) {
      const GROUP_BODY* pB = pBody(u16Body);
      if (pB == nullptr) break;
      // Bodies share the flag array with groups. The root's unshared body uses slot 2999, and any
      // other body uses its id masked with 0x0FFF.
      const U32 u32Slot = u16Body == T_NAV_ROOT_NOT_SHARED_BODY_ID ? 2999 : u16Body & 0x0FFF;
      // A body met again ends its chain: a looped chain is walked once.
      if (s_u8GroupScanFlag[u32Slot]) break;
      s_u8GroupScanFlag[u32Slot] = TRUE;
      // Every item of a body is looked at; ids of no listed kind fall to default.
      for (U16 u16Item : pB->u16Item) {
        switch (eKind(u16Item)) {
          case NAV_ID_WAYPOINT:
            // A waypoint counts only when it is not hidden.
            if (const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Item); pWp != nullptr && !pWp->bHide) {
              s_bWaypointInVisibleGroup[u16Item].store(TRUE, std::memory_order_relaxed);
            }
            break;
          case NAV_ID_GROUP:
            push(u16Item);
            break;
          case NAV_ID_ROUTE:
            if (const ROUTE* pRoute = pRouteOf(u16Item); pRoute != nullptr && !pRoute->bHide) {
              // A route that is not hidden makes every waypoint on it visible, hidden or not. Its
              // count is masked and capped at T_NAV_MAX_ROUTE_POINTS, and out-of-range ids are
              // skipped.
              const U32 n = std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
              for (U32 i = 0; i < n; ++i) {
                if (pRoute->anWaypoint[i] < T_NAV_MAX_WAYPOINTS) {
                  s_bWaypointInVisibleGroup[pRoute->anWaypoint[i]].store(TRUE, std::memory_order_relaxed);
                }
              }
            }
            break;
          default:
            break;
        }
      }
      // Moves on to the next body of the same group.
      u16Body = pB->u16NextIndex;
    }
  }
}

// Sets one flag; indexes outside 0 to T_NAV_MAX_WAYPOINTS - 1 are ignored.
void T_NAV_GROUP_vSetWaypointVisible(S32 nIndex) {
  if (nIndex >= 0 && static_cast<U32>(nIndex) < T_NAV_MAX_WAYPOINTS) {
    s_bWaypointInVisibleGroup[nIndex].store(TRUE, std::memory_order_relaxed);
  }
}

// Read without the hold; an out-of-range index gives FALSE.
BOOLEAN T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(U32 u32Index) {
  return u32Index < T_NAV_MAX_WAYPOINTS ? s_bWaypointInVisibleGroup[u32Index].load(std::memory_order_relaxed)
                                        : FALSE;
}

// Stores the waypoint the list shows after the next mark.
void T_NAV_GROUP_vSetCurrentHighlight(U16 nUid) {
  Hold hold;
  s_u16NewMarkedWpUid = nUid;
}

// --- store callbacks -----------------------------------------------------------------------------

void T_NAV_GROUP_vRefreshData(void) {
  // Counted before the hold. Returns to the default group with nothing highlighted and only the
  // group's name in the instruction.
  s_u32Refreshes.fetch_add(1);
  Hold hold;
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  T_NAV_GROUP_bEnterDirectory(u16Default, kNone);
  if (eKind(u16Default) != NAV_ID_ROUTE) T_NAV_GROUP_vGenerateGroupPath(u16Default);
  vSetInstructionDefaultGroup(false);
  s_u16HighlightIndex = kNone;
}

void T_NAV_GROUP_vUpdateDefaultGroup(void) {
  Hold hold;
  U16 u16Top = T_NAV_GROUP_DATA_nGetDefaultGroup();
  U32 u32Steps = 0;
  // Walks up from the default group to its top; a chain longer than kParentWalkMax is taken as
  // looped.
  for (const GROUP_HEADER* p = pHeader(u16Top); p != nullptr && p->u16ParentIndex != kNone;
       p = pHeader(u16Top)) {
    if (++u32Steps > kParentWalkMax) {
      u16Top = kNone;  // a looped chain never reaches the root
      break;
    }
    u16Top = p->u16ParentIndex;
  }
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  // A default group under the root needs nothing. Otherwise a note with countdown 2 is shown, the
  // root becomes the default, its path is built and the screen is refreshed.
  if (u16Top == u16Root) return;
  T_NAV_vSetNavUINoteWithTimeout(Delete_Default_Group, nullptr, 2, FALSE);
  T_NAV_GROUP_DATA_bSetDefaultGroup(u16Root);
  T_NAV_GROUP_vGenerateGroupPath(u16Root);
  T_NAV_GROUP_vRefreshData();
}

char* T_NAV_GROUP_pGetDefaultWaypointName(void) {
  BOOLEAN bIce = FALSE;
  // With SICE set the name starts with IC, else with WP. Example: the next number 42 gives WP042,
  // and 1234 gives WP1234.
  const bool bIceMode = H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr) && bIce;
  std::snprintf(s_acDefaultName, sizeof s_acDefaultName, bIceMode ? "IC%03d" : "WP%03d",
                static_cast<int>(s_nNextNumber()));
  return s_acDefaultName;
}

char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void) {
  // "%03d" of a counter capped at 99999 is at most 6 characters: 14 bytes
  // wide with its end.
  std::snprintf(s_acDefaultNameWide, sizeof s_acDefaultNameWide / 2 - 1, "%03d",
                std::clamp(static_cast<int>(s_nNextNumber()), 0, 99999));
  // The narrow digits are widened in place.
  U_WSTRING_vReplaceNarrowWithWide(s_acDefaultNameWide);
  return s_acDefaultNameWide;
}

void T_NAV_GROUP_vUpdateGroupNameCounter(void) {
  S32 n = 1;
  // Example: SGID 5 becomes 6; with no SGID in the store, 2 is written.
  if (!H_DATABASE_bFetchS32(DBID_SGID, &n, nullptr, nullptr)) n = 1;
  H_DATABASE_bUpdateEverythingS32(DBID_SGID, n + 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item) {
  // A test copy function, when set, answers before any hold is taken.
  if (const T_NAV_GROUP_COPY_FN pfn = s_pfnCopyForTest.load())
    return pfn(bDestNotShared, u16ParentGroup, u16Item);
  Hold hold;
  const bool bDest = bDestNotShared != FALSE;
  const NAV_ID_KIND e = T_NAV_GROUP_DATA_eGetLinkKind(u16Item);
  // A waypoint or route that does not exist gives kNone.
  if (e == NAV_ID_WAYPOINT && pWaypointOf(u16Item) == nullptr) return kNone;
  if (e == NAV_ID_ROUTE && pRouteOf(u16Item) == nullptr) return kNone;
  // Only the browse, edit and paste modes copy; every other mode links the item as it is.
  switch (s_GroupMgrMode) {
    case MODE_BROWSE:
    case MODE_EDIT_GROUP:
    case MODE_EDIT_ROUTE:
    case MODE_PASTE:
      break;
    default:
      return u16Item;
  }
  switch (e) {
    case NAV_ID_WAYPOINT: {
      const WAYPOINT* p = pWaypointOf(u16Item);
      // An item whose shared flag already matches the destination is linked as it is; otherwise a
      // copy with the destination's flag is made. Example: a shared waypoint put into a
      // destination with bDestNotShared TRUE becomes a new unshared waypoint.
      if ((p->bWpNotShared != FALSE) == bDest) return u16Item;
      WAYPOINT copy = *p;
      copy.bWpNotShared = bDest ? TRUE : FALSE;
      return T_NAV_nAddWaypoint(&copy, FALSE);
    }
    case NAV_ID_ROUTE: {
      const ROUTE* p = pRouteOf(u16Item);
      if ((p->bRtNotShared != FALSE) == bDest) return u16Item;
      ROUTE copy = *p;
      copy.bRtNotShared = bDest ? TRUE : FALSE;
      return T_NAV_GROUP_u16CopyRouteContent(&copy);
    }
    case NAV_ID_GROUP: {
      const GROUP_HEADER* p = pHeader(u16Item);
      // Groups use bWpNotShared as well; a missing header links the item as it is.
      if (p == nullptr || (p->bWpNotShared != FALSE) == bDest) return u16Item;
      return T_NAV_GROUP_u16CopySelectedGroupContent(u16Item, u16ParentGroup, bDestNotShared);
    }
    default:
      return u16Item;
  }
}

void T_NAV_GROUP_vSetCopyContentForTest(T_NAV_GROUP_COPY_FN pfnCopy) { s_pfnCopyForTest.store(pfnCopy); }

// Scans every slot in order for the first waypoint or MOB slot that matches in status, shared flag
// and T_NAV_bWaypointCompare; gives 0xFFFF when none matches or the argument is null.
U16 T_NAV_GROUP_u16FindWaypoint(WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr) return 0xFFFF;
  const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const WAYPOINT& wp = pSlots[i];
    if (wp.u8Status != T_NAV_SLOT_WAYPOINT && wp.u8Status != T_NAV_SLOT_MOB) continue;
    if (wp.u8Status == pWaypoint->u8Status &&
        (wp.bWpNotShared != FALSE) == (pWaypoint->bWpNotShared != FALSE) &&
        T_NAV_bWaypointCompare(&wp, pWaypoint)) {
      return static_cast<U16>(i);
    }
  }
  return 0xFFFF;
}

SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* ExportNavData) {
  if (ExportNavData == nullptr) return nullptr;
  Hold hold;
  // At most 3000 ids are handed over. The export count is then zeroed, so a second call hands over
  // none.
  const U16 u16Count = std::min<U16>(s_u16SelectedForExportCount, 3000);
  std::copy_n(s_u16SelectedIDs, u16Count, ExportNavData->SelectedExportIDs);
  ExportNavData->SelectedExportCount = u16Count;
  s_u16SelectedForExportCount = 0;
  return ExportNavData;
}

void T_NAV_GROUP_vSetExportSelectionForTest(const U16* pIds, U32 nCount) {
  Hold hold;
  // Null ids give an empty selection; the ordinary selection count is zeroed either way.
  const U32 n = pIds == nullptr ? 0 : std::min<U32>(nCount, kSelectMax);
  if (pIds != nullptr) std::copy_n(pIds, n, s_u16SelectedIDs);
  s_u16SelectedCount = 0;
  s_u16SelectedForExportCount = static_cast<U16>(n);
}

// --- test seams ------------------------------------------------------------------------------------

U32 T_NAV_GROUP_u32BadClicksForTest(void) { return s_u32BadClicks.load(); }

U32 T_NAV_GROUP_u32RefreshesForTest(void) { return s_u32Refreshes.load(); }
U64 T_NAV_GROUP_u64NavDataHeldNsForTest(void) { return s_u64HeldNs.load(std::memory_order_relaxed); }
void T_NAV_GROUP_vSetWPMWindowUpForTest(BOOLEAN bUp) { s_bWPMWindowUp.store(bUp); }
U32 T_NAV_GROUP_u32VisibleGroupChecksForTest(void) { return s_u32VisibleGroupChecks.load(); }
U32 T_NAV_GROUP_u32NewDataForTest(void) { return s_u32NewData.load(); }

namespace {
// Runs a menu action under the hold, then runs the garbage collection scan when bCollectsAfter
// says the action needs one.
template <typename FN>
void vRunAction(FN* pfnAction, void (*pfnCall)(FN*)) {
  Hold hold;
  if (pfnAction == nullptr) return;
  pfnCall(pfnAction);
  if (nav_group::bCollectsAfter(reinterpret_cast<const void*>(pfnAction))) {
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  }
}
}  // namespace

void T_NAV_GROUP_vRunMenuActionForTest(void (*pfnAction)(U32)) {
  vRunAction<void(U32)>(pfnAction, [](void (*pfn)(U32)) { pfn(0); });
}

void T_NAV_GROUP_vRunMenuActionForTest(void (*pfnAction)(void)) {
  vRunAction<void(void)>(pfnAction, [](void (*pfn)(void)) { pfn(); });
}

T_NAV_GROUP_VIEW T_NAV_GROUP_sViewForTest(void) {
  Hold hold;
  T_NAV_GROUP_VIEW v{};
  v.eState = s_InputState.load();
  v.eMode = s_GroupMgrMode;
  v.u16CurrentGroupID = s_u16CurrentGroupID;
  v.u16ParentGroupID = s_u16ParentGroupID;
  v.u16ListCount = s_u16ListCount;
  v.u16FirstShowItemIndexInList = s_u16FirstShowItemIndexInList;
  v.u16ShowItemsCount = s_u16ShowItemsCount;
  v.u16HighlightIndex = s_u16HighlightIndex;
  // Only the first 6 shown ids are copied.
  std::copy_n(s_u16ShowItemIDs, 6, v.au16ShowItemIDs);
  v.u16PathDepth = s_u16CurrentGroupPathDepth;
  std::memcpy(v.aacPath, s_strGroupPath, sizeof v.aacPath);
  std::memcpy(v.acHighBar, s_strHighSelectionBarText, sizeof v.acHighBar);
  std::memcpy(v.acLowBar, s_strLowSelectionBarText, sizeof v.acLowBar);
  std::memcpy(v.acInstruction, s_strInstructionText, sizeof v.acInstruction);
  v.u16ShowGroupListCount = s_u16ShowGroupListCount;
  v.s16SortBy = s_s16SortByMenuSelection;
  v.ptChartCenter = positionChartCenter;
  v.bPopupActive = s_pPopupWindow != nullptr && s_pPopupWindow->bActive;
  return v;
}

U32 T_NAV_GROUP_u32ListForTest(U16* pIds, U32 nMax) {
  Hold hold;
  // Copies at most nMax ids but returns the full count, so a caller can tell the copy was short.
  const U32 n = std::min<U32>(s_u16ListCount, nMax);
  std::copy_n(s_u16ListIDs, n, pIds);
  return s_u16ListCount;
}

U32 T_NAV_GROUP_u32PreviewForTest(U16* pIds, U32 nMax) {
  Hold hold;
  // Copies at most nMax preview ids and returns the full count, like the list.
  const U32 n = std::min<U32>(s_u16ShowGroupListCount, nMax);
  std::copy_n(s_u16ShowGroupListIDs, n, pIds);
  return s_u16ShowGroupListCount;
}

// Sets the state and mode directly, without the texts and keys that the real paths set.
void T_NAV_GROUP_vSetStateForTest(GROUP_MGR_INPUT_STATE eState, GROUP_MGR_MODE eMode) {
  Hold hold;
  s_InputState.store(eState);
  s_GroupMgrMode = eMode;
}

void T_NAV_GROUP_vSetEditGroupForTest(U16 u16Id) {
  Hold hold;
  s_u16CurrentEditGroupID = u16Id;
}

U32 T_NAV_GROUP_u32UndoListForTest(U32* pIds, U32 nMax) {
  Hold hold;
  const U32 n = std::min<U32>(s_u32GroupEditUndoListCount, nMax);
  std::copy_n(s_GroupEditUndoList, n, pIds);
  return s_u32GroupEditUndoListCount;
}

void T_NAV_GROUP_vSetSortForTest(S16 s16Selection) {
  Hold hold;
  s_s16SortByMenuSelection = s16Selection;
  // Selection and order are kept equal, as the upper bar steps them together.
  s_SortByOrder = static_cast<SORTBY_ORDER>(s16Selection);
}

// Puts every piece of screen state back to its sleeping default, clears the visibility flags, and
// discards what T_NAV_GROUP_sTakeRequestForTest returns.
void T_NAV_GROUP_vResetForTest(void) {
  Hold hold;
  s_InputState.store(STATE_SLEEP);
  s_GroupMgrMode = MODE_INVALID;
  s_pPopupWindow = nullptr;
  s_pPopupAlarmWindow = nullptr;
  s_FuncPtr_NavConf_Yes = nullptr;
  s_FuncPtr_NavConf_No = nullptr;
  s_u32NavTimerCount = 0;
  s_bWPMWindowUp.store(FALSE);
  s_u16HighlightIndex = kNone;
  s_u16NewMarkedWpUid = kNone;
  s_u32GroupEditUndoListCount = 0;
  s_u16CurrentGroupID = kNone;
  s_u16ParentGroupID = kNone;
  s_u16CurrentEditGroupID = kNone;
  s_u16ListCount = 0;
  s_u16FirstShowItemIndexInList = 0;
  s_u16ShowItemsCount = 0;
  s_u16ShowItemIDs[0] = kNone;
  s_u16CurrentGroupPathDepth = 0;
  s_u16ShowGroupListCount = 0;
  s_s16SortByMenuSelection = SORTBY_A_TO_Z;
  s_SortByOrder = SORTBY_A_TO_Z;
  s_GroupMultiSelectMode = GROUP_MULTI_SELECT_INVALID;
  s_FuncPtr_MultiSelectDone = nullptr;
  s_u16SelectedCount = 0;
  s_bCutSelectedItems = FALSE;
  s_u16SelectedForExportCount = 0;
  s_u16RouteIndexBackupForEdit = kNone;
  s_SearchbyFlag = SEARCHBY_NAME;
  for (auto& b : s_bWaypointInVisibleGroup) b.store(FALSE, std::memory_order_relaxed);
  (void)T_NAV_GROUP_sTakeRequestForTest();
}
