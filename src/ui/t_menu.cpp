// The menu task: the registry of every menu, the open menu with its visible
// list, key navigation and value editing, and the value texts.
#include "ui/t_menu.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/error.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "startup/t_startup.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "navdata/t_nav_twr.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_group.h"
#include "nav/t_nav.h"
#include "platform/u_reset.h"
#include "ui/layer_id.h"
#include "ui/t_messagebox.h"
#include "ui/u_dialog.h"

namespace {

// --- constants -------------------------------------------------------------------

constexpr int kTabs = NUM_TAB_PRIORITIES;  // main-menu tab slots
// Each view and pane pair takes one of these slots through s_s32HotMenu. No shown code ever frees
// a slot, so once all 80 hold views, a further view gets no X-press menu and s_vAddHotItem adds
// its items nowhere.
constexpr int kHotMenus = 80;              // X-press menu slots
// Each choice name of a sub-menu item takes a slot of its own, and no slot is ever given back.
// Once all 100 hold other names, s_pCreateItem frees the new item and returns null.
constexpr int kSubMenus = 100;             // sub-menu slots
constexpr int kInfoMenus = 4;
constexpr int kFloatingMenus = 4;
// This is the depth of s_callingMenu, s_activeSubMenu and s_subMenuCallingItem.
// T_MENU_vActivateSubMenu refuses a fifth level. MenuItemRange has one entry more, since its entry
// 0 is the top menu.
constexpr int kLevels = 4;  // sub-menu levels

// This tab is the fallback whenever the active tab is hidden in the current mode.
// s_s32FirstActiveTabFromSetup searches upward from it.
constexpr S32 kSetupTab = SETUP_TAB_PRIORITY;
// When a request's view carries this value, the item goes to every live X-press slot and to
// s_savedHotMenuItems, and a removal request removes it from all of them.
constexpr S32 kAllViews = USED_BY_ALL;

// Key masks of the menu task's registrations and give-backs.
constexpr U32 kListKeys = 0xFB8A;         // VIEW, EXIT and the further bits but 0x400
constexpr U32 kQuickKeys = 0xFFEE;        // every bit but POWER and CURSOR
constexpr U32 kCloseKeys = 0xFB92;        // VIEW, CURSOR and the further bits
constexpr U32 kSingleCloseKeys = 0xFB9A;  // the same and EXIT
constexpr U32 kViewAndExit = KEY_VIEW | KEY_EXIT;
// Keys no key of the keypad carries; floating and info menus react to them.
constexpr U32 kKeyGoTo = 128;
constexpr U32 kKeyGoToWaypoint = 256;
constexpr U32 kKeyInfoClose = 512;

// T_MENU_vDoRemoveMenus starts a one-shot timer with this length. Until T_MENU_vMain sees
// SEMA_TIMER_EXIT_KEY, EXIT stays registered to M_MENU, and CMD_ID_KEY_CHANGE drops every EXIT
// message.
constexpr TICKS kExitTimerMs = 400;     // EXIT stays the menu's after a close
// s_vSide compares this against s_u64Now() minus s_timer. s_timer is set by both X-press openings
// and by every up or down press, so a right press made too soon after one of those is dropped
// without a click.
constexpr U64 kSideKeyHoldOffMs = 500;  // right and left ignored after opening or moving
// s_vCursorKey turns the key's repeat count into a step multiplier. A count of 19 or less steps
// once. A count of 25 steps 25 - 19 = 6 times in one message.
constexpr U32 kAccelerationStart = 19;  // repeat count above which steps multiply
// Both s_nRows and s_vDrawQuickMenuItems use these for the quick setup page: 4 rows, or 6 rows on
// a model for which MODEL_bIceModel was TRUE at start.
constexpr int kQuickRows = 4;
constexpr int kQuickRowsIce = 6;
// s_vViewChanged sets s_s32MainMenuOffset to this value when DBID_CVEW changes to
// BIRDS_EYE_VIEW_PRIORITY, and to 0 for any other view.
constexpr S32 kBirdsEyeOffset = 38;  // the main menu's shift on the bird's-eye view

// These are values of DBID_CUSR. s_bLevelShown treats 1 as a special case, while any other mode
// value is compared with item levels as a number.
constexpr U32 kAnglerMode = 1;
constexpr U32 kCustomMode = 2;
// When DBID_SDBO holds this value, s_vReadoutsChanged lowers the two readout items of Setup to
// M_ADVANCED; any other value raises them to M_SUPER_USER.
constexpr U32 kDataBoxesOn = 2;

// --- types ------------------------------------------------------------------------

// A singly linked list of items; the list owns them.
struct MENU_LIST {
  // pFirstItem and pLastItem are both null exactly when the list is empty. s_bInsert does not
  // count what it links; s_vAdd and the callers that check its TRUE result do. s_bRemove lowers
  // the count, and s_vFreeList zeroes all three fields.
  MENU_ITEM* pFirstItem;  // head
  MENU_ITEM* pLastItem;   // tail
  S16 numMenuItems;       // count
};

// A tab's slot index is its priority: s_vRegisterTab writes s_mainMenuTabs[priority].
// Unregistering clears the title and the active flag but keeps the list, so items registered
// earlier come back when the tab is registered again.
struct MENU_TAB {
  LANGUAGE_TEXT pTabTitle;      // null: not registered
  MENU_USER_LEVEL activeLevel;  // user mode the tab needs
  const ICON* pTabIcon;         // icon, or null
  BOOLEAN bTabActive;           // registered and visible at the current mode
  MENU_LIST list;               // its items (kept while the tab is away)
};

// A slot is free while its view is 0. s_s32HotMenu takes slots in order and nothing clears view
// again, so all taken slots come before any free one.
struct HOT_MENU {
  S32 view;              // LAYER_ID; 0: a free slot
  S32 type;              // SPLIT_WINDOW_TYPE of the pane
  MENU_LIST list;        // its items
  S32 lastUsedMenuItem;  // index selected when last left
};

// Slots are taken in order by s_s32TakeSubMenuSlot and never released, so registered slots always
// form a prefix of the table. s_SubMenuIndex is the highest one taken.
struct SUB_MENU {
  LANGUAGE_TEXT pSubMenuName;  // the name the slot was taken for
  const ICON* pHelperIcon;     // the choice's icon, or null
  BOOLEAN menuRegistered;      // slot in use (never given back)
  MENU_LIST list;              // its items
  S32 lastUsedMenuItem;        // index selected when last left
};

// Alternative titles arrive as up to 39 narrow bytes and are kept widened in
// the wide languages: two bytes a character and a two-byte end.
constexpr U32 kAltNameBytes = 80;

// s_vRegisterInfoMenu fills a slot. Only s_vActivateInfoMenu sets the alternative title and marks
// the items shown; s_vStart clears the name and frees the items.
struct INFO_MENU_TYPE {
  LANGUAGE_TEXT pInfoMenuName;      // null: a free slot
  char aStrAltName[kAltNameBytes];  // title shown instead of the name
  BOOLEAN bDisplayAltName;          // show it
  MENU_LIST list;                   // its items
};

// A floating menu's items all have bActive set when added. s_vRegisterFloatingMenu frees the old
// list, so registering a name again starts it empty.
struct FLOATING_MENU_TYPE {
  LANGUAGE_TEXT pFloatingMenuName;      // null: a free slot
  char aStrAltName[kAltNameBytes];      // title shown instead of the name
  BOOLEAN bDisplayAltName;              // show it
  MENU_ACTION_FUNCTION GoToKeyHandler;  // key 128 and 256, or null
  MENU_ACTION_FUNCTION ExitKeyHandler;  // run after EXIT closed it, or null
  MENU_LIST list;                       // its items
};

// There is only one slot. s_vOpenSingleCentered frees its list and puts a copy of the chosen item
// in it each time the menu opens.
struct SINGLE_CENTERED_MENU_TYPE {
  LANGUAGE_TEXT pSingleCenteredMenuName;  // its item's title
  MENU_LIST list;                         // the one item
  BOOLEAN bLoopSelection;                 // right past the last choice wraps
};

// The window of a sub-menu level as its layer last drew it.
struct MENU_ITEM_RANGE {
  S32 s32_BottomMenuItem;
  S32 s32_TopMenuItem;
  S32 s32_LastActiveMenuIndex;
};

// --- the registry (all under RES_MENU) ---------------------------------------------

MENU_TAB s_mainMenuTabs[kTabs];
// s_vRegisterTab only raises this value. Each main-menu rebuild then sets it, through
// s_vUpdateTabs, to the highest tab visible in the current mode. s_vNextTab does nothing while it
// is -1.
S32 s_lastTabIndex = -1;  // highest registered (then highest visible) tab
HOT_MENU s_hotMenus[kHotMenus];
// This holds the template of every all-views X-press item. s_s32HotMenu copies it into each slot
// it creates, so a view that first appears later still gets those items.
MENU_LIST s_savedHotMenuItems;  // copies of the items for every view
SUB_MENU s_subMenus[kSubMenus];
// This is the highest sub-menu slot taken. The lookups scan indices 0 through it, inclusive.
S32 s_SubMenuIndex = 0;
INFO_MENU_TYPE s_infoMenus[kInfoMenus];
// This is the highest info slot taken. It starts at 0, so the scans always visit slot 0, even
// while that slot has no name.
S32 s_InfoMenuIndex = 0;
FLOATING_MENU_TYPE s_floatingMenus[kFloatingMenus];
// A one-entry array, indexed as [0] everywhere, so that it is handled like the other menu tables.
SINGLE_CENTERED_MENU_TYPE s_singleCenteredMenus[1];
// Filled by item requests whose split type is SPLIT_QUICK_WINDOW. Adding to it does not rebuild
// the visible list; the quick setup lists it when it opens.
MENU_LIST s_quickMenu;

// --- the open menu ------------------------------------------------------------------

ACTIVE_MENU s_activeMenu = NO_MENU;
// These pointers go into the registry lists and own nothing. They stay valid only until a request
// frees or replaces items, which is why every such change is followed by a rebuild or an emptying
// of this list.
MENU_ITEM* s_activeMenuList[T_MENU_MAX_VISIBLE];
S16 s_numActiveMenuItems = 0;
// This index may point past the list after a rebuild shrank it. s_pSelected and the draw functions
// check it against s_numActiveMenuItems before reading the list.
S32 s_activeMenuItemIndex = 0;
// In the main menu, FALSE means the focus is on the tab row and no item is highlighted. The other
// kinds set it TRUE when they open.
BOOLEAN s_bMenuItemActive = FALSE;
// The main menu remembers its selection by title rather than by index, so that s_s32MainSelection
// can find the item again after other items come, go, or are hidden by the user mode.
LANGUAGE_TEXT s_pActiveItemTitle = nullptr;
// The tab whose list the main menu shows. s_vUpdateTabs moves it to the Setup tab when it is
// hidden.
S32 s_activeTab = kSetupTab;
S32 s_activeHotMenu = 0;
std::atomic<U32> s_u32HotMenuView{0};  // the view of slot s_activeHotMenu, read by the view task
S32 s_activeInfoMenu = -1;             // -1: none selected
S32 s_activeFloatingMenu = 0;
S32 s_activeSingleCenteredMenu = 0;

// The number of sub-menu levels open; 0 is the top menu. Opening a level stores the calling kind
// in s_callingMenu[level] and then increments this counter. s_vCloseLevel decrements it and pops
// that entry.
S32 s_menuLevel = 0;
ACTIVE_MENU s_callingMenu[kLevels];
// s_activeSubMenu[l] is the slot shown at level l + 1. The rebuild and the title code read it at
// index s_menuLevel - 1.
S32 s_activeSubMenu[kLevels];
MENU_ITEM* s_subMenuCallingItem[kLevels];  // compared, never read: may be gone
// A right press that opens a sub-menu choice saves the index of the calling item here.
// s_vCloseLevel restores it when returning to a kind that is not a main sub-menu.
S32 s_u32LastMainMenuIndex = 0;
MENU_ITEM_RANGE MenuItemRange[kLevels + 1];  // per level shown, 0 the top menu
MENU_ITEM* s_pReselectItem = nullptr;        // X-press: the item whose level just closed

// The top visible row of each kind. s_rTop chooses which of these the generic code moves. The
// offsets record how far the selection lay below the top row when a level was left.
S32 s_TopMenuItem = 0;
S32 s_BottomMenuItem = 0;
S32 s_TopSubMenuItem = 0;
S32 s_TopInfoMenuItem = 0;
S32 s_BottomInfoMenuItem = 0;
S32 s_TopFloatingMenuItem = 0;
S32 s_TopSingleCenteredMenuItem = 0;
S32 s_currentTopOffset = 0;
S32 s_currentSubMenuTopOffset = 0;
S32 s_currentInfoMenuTopOffset = 0;
S32 s_currentFloatingMenuTopOffset = 0;
S32 s_currentSingleCenteredMenuTopOffset = 0;

// While TRUE, the confirm layer is shown. Up and down give a bad click; right on the action
// confirms and runs it; left or EXIT take the question away.
BOOLEAN s_bConfirmActive = FALSE;
// TRUE while a cursor key series is running. s_vUpdateRange does not fetch a slider's stored value
// during a series, unless forced, so that the value being stepped is not overwritten before the
// series ends.
BOOLEAN s_repeatActive = FALSE;
// The direction of the current series. s_vEndSeries uses it to pick the release side of a
// left/right action, and the draw code uses it to show which side is pressed.
U32 s_u32LastCursorDown = CURSOR_UP;
// For the X-press menu, TRUE draws the whole list and FALSE draws only the edited row with its
// bands. The first side press in the X-press menu clears it; up, down and most controls set it
// again.
BOOLEAN s_bShowMenuList = TRUE;
// Set and cleared by CMD_ID_HIDE_MENU and CMD_ID_RESTORE_MENU. While set, every key but EXIT is
// dropped and the layers draw nothing. An EXIT press clears it.
BOOLEAN s_bMenuHidden = FALSE;
// Rebuilt on every list update, and only a single-centred menu opened with bLoopSelection sets it.
// It lets a selection box wrap from its last choice back to the first.
BOOLEAN s_bLoopSelections = FALSE;
// Set when a side's fnSelected has run. s_vEndSeries calls the matching fnRelease only while this
// flag is set, and then clears it, so each release has exactly one press before it.
BOOLEAN s_bLeftRightActionStarted = FALSE;
// TRUE while the cursor key is registered without repeat because a left/right action item is
// selected. s_bReregisterCursorForSelection switches back, and clears the flag, once another item
// is selected.
BOOLEAN s_bReregisterCursorKey = FALSE;
// Set by s_vOpenMainMenu. The main-menu layer rebuilds the list at its first draw and then clears
// the flag.
BOOLEAN s_bActivatingMainMenu = FALSE;
// Set while the quick setup opened here is shown. EXIT then asks the startup task to remove its
// quick configuration menu and marks no menu open.
BOOLEAN s_bQuickConfigMenuDisplayed = FALSE;
// A gate for T_MENU_vJumpIntoSubMenu, set by T_MENU_vSetJumpReady. Each jump, whether it succeeds
// or not, leaves the flag cleared.
BOOLEAN s_bJumpIntoSubMenuReady = FALSE;
std::atomic<BOOLEAN> bSwitchingLanguage{FALSE};  // also set by the message box's thread
// Read once in s_vStart. It selects the quick setup's row count.
BOOLEAN s_bIceModel = FALSE;
BOOLEAN s_bBluetoothMobileOn = FALSE;
S32 s_s32MainMenuOffset = 0;

U64 s_timer = 0;                 // tick of the last opening or up/down move
CLKBLK* s_pExitTimer = nullptr;  // the running exit timer

std::atomic<U64 (*)(void)> s_pfnTicks{nullptr};

// --- small services ------------------------------------------------------------------

// Holds RES_MENU for a scope.
using MenuLock = L_MUTEX_Guard;

// The pointer is loaded once, so that a tick source replaced between the check and the call cannot
// lead to a call through null.
U64 s_u64Now() {
  U64 (*pfn)(void) = s_pfnTicks.load();
  return pfn != nullptr ? pfn() : L_CLOCK_qwGetTimeInTicks();
}

void s_vGoodClick() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void s_vBadClick() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }
void s_vRedraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// Every change of kind made through here is mirrored to DBID_CMNU at normal priority, so other
// tasks can read which menu is open.
void s_vSetActiveMenu(ACTIVE_MENU eKind) {
  s_activeMenu = eKind;
  // With no menu open nothing is listed: the items listed last may be
  // freed by later requests, and nothing must reach them then.
  if (eKind == NO_MENU) s_numActiveMenuItems = 0;
  H_DATABASE_bUpdateValueU32(DBID_CMNU, eKind, P_NORMAL);
}

// This test relies on MAIN_SUB_MENU through MAIN_SUB_MENU_3 being consecutive values of
// ACTIVE_MENU.
bool s_bIsMainSubKind(ACTIVE_MENU e) { return e >= MAIN_SUB_MENU && e <= MAIN_SUB_MENU_3; }
bool s_bIsSubKind(ACTIVE_MENU e) {
  return e == EXPRESS_SUB_MENU || s_bIsMainSubKind(e) || e == INFO_SUB_MENU;
}

// Angler is the result unless the fetch writes a mode.
U32 s_u32UserMode() {
  U32 u32Mode = kAnglerMode;
  H_DATABASE_bFetchU32(DBID_CUSR, &u32Mode, nullptr, nullptr);
  return u32Mode;
}

// Whether an item of this level is listed in the user mode: "Angler" lists
// the basic levels and the Angler-only one, any other mode the levels up
// to it.
bool s_bLevelShown(MENU_USER_LEVEL level, U32 u32Mode) {
  // Example: in Angler mode, M_BASIC and every lower level are listed, and so is
  // M_EXCLUSIVE_BASIC. In mode 2, every level whose numeric value is at most 2 is listed.
  if (u32Mode == kAnglerMode) return level <= M_BASIC || level == M_EXCLUSIVE_BASIC;
  return static_cast<U32>(level) <= u32Mode;
}

// Key registrations for the menu task's own mailbox.
void s_vRegisterListKeys() {
  // The list keys are taken on key down only, without repeat, at menu registration priority.
  U_KEYBOARD_bRegisterKeys(M_MENU, kListKeys, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_MENU);
}
// With bRepeat, both flags passed to the keyboard are TRUE. A left/right action item needs plain
// presses and releases, so it is registered with both FALSE.
void s_vRegisterCursorKey(bool bRepeat) {
  U_KEYBOARD_bRegisterKeys(M_MENU, KEY_CURSOR, KEY_CHANGE, bRepeat ? TRUE : FALSE, bRepeat ? TRUE : FALSE,
                           CURSOR_4, REGISTER_MENU);
}
// Used by the quick setup, and by T_MENU_vJumpIntoSubMenu when its caller asks for keys.
void s_vRegisterQuickKeys() {
  U_KEYBOARD_bRegisterKeys(M_MENU, kQuickKeys, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST);
}
void s_vGiveBack(U32 u32Keys) { U_KEYBOARD_bUnregisterKeys(M_MENU, u32Keys); }

// Every layer of the menu is registered for all views, with only its draw callback.
void s_vLayerOn(LAYER_ID layer, DRAW_FUNCTION* pfn) {
  U_VIEW_bRegisterLayer(pfn, layer, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
}
void s_vLayerOff(LAYER_ID layer) { U_VIEW_bUnRegisterLayer(layer); }

// The text of a table in the current language.
const char* s_pText(LANGUAGE_TEXT pTable) { return pTable != nullptr ? pTable[nCurrentLanguage()] : nullptr; }

// --- lists ----------------------------------------------------------------------------

MENU_ITEM* s_pNewItem() {
  auto* p = static_cast<MENU_ITEM*>(H_MEMORY_pvCalloc(1, sizeof(MENU_ITEM)));
  return p;
}

// Frees every item and leaves the list empty. Any entry of s_activeMenuList pointing into the list
// dangles until the next rebuild, so callers either avoid the open menu's list or rebuild right
// after.
void s_vFreeList(MENU_LIST& list) {
  for (MENU_ITEM* p = list.pFirstItem; p != nullptr;) {
    MENU_ITEM* pNext = p->pNextMenu;
    H_MEMORY_vFree(p);
    p = pNext;
  }
  list = MENU_LIST{};
}

// Titles are compared as table pointers, not as texts, so two tables with equal words are
// different titles.
MENU_ITEM* s_pFind(const MENU_LIST& list, LANGUAGE_TEXT pTitle) {
  for (MENU_ITEM* p = list.pFirstItem; p != nullptr; p = p->pNextMenu) {
    if (p->pMenuTitle == pTitle) return p;
  }
  return nullptr;
}

// Puts an item into a list by priority. An item of the same title is
// replaced in place (its link and place kept, the new record freed, its
// texts refreshed) and FALSE returned; otherwise the item is linked and
// TRUE returned, and the caller counts it. A new item goes before the items
// of equal priority, but never before the head; NO_PRIORITY goes last.
bool s_bInsert(MENU_LIST& list, MENU_ITEM* pItem) {
  // Re-registering a title keeps the item's place even when the priority changed. The new record's
  // fields, including a fresh value and parameters, are copied over the old record, and only the
  // link is kept.
  if (MENU_ITEM* pOld = s_pFind(list, pItem->pMenuTitle)) {
    MENU_ITEM* pNext = pOld->pNextMenu;
    *pOld = *pItem;
    pOld->pNextMenu = pNext;
    H_MEMORY_vFree(pItem);
    // The copied record's texts and limits are not filled in yet, so they are rebuilt in place.
    T_MENU_vUpdateDisplayStrings(pOld, FALSE);
    return false;
  }
  pItem->pNextMenu = nullptr;
  // Example with priorities [3, 5, 5, NO_PRIORITY]: a new 5 goes after the 3 and before the first
  // 5; a new 1 becomes the head; a new 4 into a list whose head is 4 goes right after the head; a
  // new NO_PRIORITY item goes to the tail.
  MENU_ITEM* pHead = list.pFirstItem;
  if (pHead == nullptr) {
    list.pFirstItem = list.pLastItem = pItem;
    return true;
  }
  const S32 prio = pItem->priority;
  if (prio == NO_PRIORITY) {
    list.pLastItem->pNextMenu = pItem;
    list.pLastItem = pItem;
    return true;
  }
  // An unprioritised head yields to any prioritised item.
  if (pHead->priority == NO_PRIORITY || prio < pHead->priority) {
    pItem->pNextMenu = pHead;
    list.pFirstItem = pItem;
    return true;
  }
  MENU_ITEM* pPrev = pHead;
  while (pPrev->pNextMenu != nullptr) {
    const S32 next = pPrev->pNextMenu->priority;
    // The walk stops before the first item of equal or higher priority, or before the first
    // unprioritised one. Prioritised items therefore stay ahead of the NO_PRIORITY tail.
    if (next == NO_PRIORITY || next >= prio) break;
    pPrev = pPrev->pNextMenu;
  }
  pItem->pNextMenu = pPrev->pNextMenu;
  pPrev->pNextMenu = pItem;
  // Inserting after the old tail makes the new item the tail.
  if (pItem->pNextMenu == nullptr) list.pLastItem = pItem;
  return true;
}

// Inserts and counts.
void s_vAdd(MENU_LIST& list, MENU_ITEM* pItem) {
  // A replacement returns FALSE and so is not counted a second time.
  if (s_bInsert(list, pItem)) ++list.numMenuItems;
}

// Unlinks and frees the first item titled pTitle; FALSE when there is none.
bool s_bRemove(MENU_LIST& list, LANGUAGE_TEXT pTitle) {
  // Only the first item with the title is removed. When the tail is removed, pLastItem falls back
  // to its predecessor, which is null when the list becomes empty.
  MENU_ITEM* pPrev = nullptr;
  for (MENU_ITEM* p = list.pFirstItem; p != nullptr; pPrev = p, p = p->pNextMenu) {
    if (p->pMenuTitle != pTitle) continue;
    if (pPrev == nullptr) {
      list.pFirstItem = p->pNextMenu;
    } else {
      pPrev->pNextMenu = p->pNextMenu;
    }
    if (list.pLastItem == p) list.pLastItem = pPrev;
    H_MEMORY_vFree(p);
    --list.numMenuItems;
    return true;
  }
  return false;
}

// A copy of an item for another list.
MENU_ITEM* s_pCopy(const MENU_ITEM* pItem) {
  // A shallow copy: it shares the tables and callbacks its parameters point at, but it is a record
  // of its own, freed with the list that holds it.
  MENU_ITEM* p = s_pNewItem();
  *p = *pItem;
  p->pNextMenu = nullptr;
  return p;
}

// These controls unfold their choices inside the row: the highlighted choice index lives in value,
// and the bIsActive flag of their parameter block marks the row as unfolded.
bool s_bIsExpanding(const MENU_ITEM* p) {
  return p->control == M_SUB_MENU || p->control == M_SUB_MENU_HOT || p->control == M_ACTION_LIST ||
         p->control == M_ACTION_LIST_SHRUNKEN;
}
// Returns a reference to the flag of the union member that the control uses, so callers can read
// and write it alike.
BOOLEAN& s_bIsActiveOf(MENU_ITEM* p) {
  return (p->control == M_SUB_MENU || p->control == M_SUB_MENU_HOT) ? p->parameters.submenu.bIsActive
                                                                    : p->parameters.actionList.bIsActive;
}
bool s_bExpanded(MENU_ITEM* p) { return p != nullptr && s_bIsExpanding(p) && s_bIsActiveOf(p); }
void s_vCollapse(MENU_ITEM* p) {
  if (p == nullptr || !s_bIsExpanding(p)) return;
  s_bIsActiveOf(p) = FALSE;
  // Both collapsing and expanding reset the highlighted choice to 0.
  p->value.RawData = 0;
}
void s_vExpand(MENU_ITEM* p) {
  s_bIsActiveOf(p) = TRUE;
  p->value.RawData = 0;
}

// The selected entry of the visible list, or null.
MENU_ITEM* s_pSelected() {
  // Guards against an index left past the end of a list that has since shrunk or been emptied.
  if (s_activeMenuItemIndex < 0 || s_activeMenuItemIndex >= s_numActiveMenuItems) return nullptr;
  return s_activeMenuList[s_activeMenuItemIndex];
}

}  // namespace
namespace {

// --- item creation --------------------------------------------------------------

// The sub-menu slot registered under a name, or -1.
S32 s_s32SubMenuSlot(LANGUAGE_TEXT pName) {
  // Only slots up to the highest one taken are scanned. Unregistered slots are skipped even if
  // they kept a name.
  for (S32 i = 0; i <= s_SubMenuIndex && i < kSubMenus; ++i) {
    if (s_subMenus[i].menuRegistered && s_subMenus[i].pSubMenuName == pName) return i;
  }
  return -1;
}

// The slot for one choice of a sub-menu item: the one registered under its
// name, else the first free one; -1 when all are taken under other names.
S32 s_s32TakeSubMenuSlot(LANGUAGE_TEXT pName, const ICON* pIcon) {
  // A name already registered is always found before any free slot, because slots are taken in
  // order and never freed.
  for (S32 i = 0; i < kSubMenus; ++i) {
    SUB_MENU& s = s_subMenus[i];
    if (s.menuRegistered && s.pSubMenuName == pName) return i;
    if (!s.menuRegistered) {
      s.menuRegistered = TRUE;
      s.pSubMenuName = pName;
      s.pHelperIcon = pIcon;
      s.list = MENU_LIST{};
      s.lastUsedMenuItem = 0;
      // Keeps s_SubMenuIndex at the highest slot taken, so the lookups that scan only up to it
      // reach the new slot.
      if (i > s_SubMenuIndex) s_SubMenuIndex = i;
      return i;
    }
  }
  return -1;
}

// Fetches an item's entry: value, and with a valid entry its kind and
// format.
void s_vBindEntry(MENU_ITEM* p, FOURCHARID id) {
  // The value is copied only when the fetch succeeds. The data type and format are taken only when
  // the entry is valid; otherwise they keep what s_pNewItem gave them.
  DB_ATTRIBUTES attributes{};
  BOOLEAN bValid = FALSE;
  DB_DATA_TYPE value{};
  if (H_DATABASE_bFetch(id, &value, &bValid, &attributes)) p->value = value;
  if (bValid) {
    p->DataType = attributes.DataType;
    p->dataFormat = H_DATABASE_DataType(attributes.DataType);
  }
}

// A new item from a request's descriptor: only the fields its control reads
// are copied; the limits come with its texts. Null when a sub-menu item
// finds no slot for a choice.
MENU_ITEM* s_pCreateItem(const MENU_DESCRIPTOR& d, const ICON* pMenuIcon) {
  // A field the control does not read stays as the allocation left it. The limits, strings and
  // step values are filled in later by T_MENU_vUpdateDisplayStrings from pLimits.
  MENU_ITEM* p = s_pNewItem();
  p->pMenuTitle = d.pMenuName;
  p->activeLevel = d.menuUserLevel;
  p->control = d.control;
  p->priority = d.menuPriority;
  p->pMenuIcon = pMenuIcon;
  const CONTROL_PARAMETERS& in = d.parameters;
  CONTROL_PARAMETERS& out = p->parameters;
  switch (d.control) {
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
    case M_SLIDER_VARIABLE_STEP:
      out.slider.FourCharId = in.slider.FourCharId;
      out.slider.pLimits = in.slider.pLimits;
      out.slider.valueStrSuffix = in.slider.valueStrSuffix;
      out.slider.pCtrlTextLeft = in.slider.pCtrlTextLeft;
      out.slider.pCtrlTextRight = in.slider.pCtrlTextRight;
      out.slider.pSelectorIcon = in.slider.pSelectorIcon;
      // Only a variable-step slider keeps a step-level table; the two other slider kinds leave
      // pLevels as allocated.
      if (d.control == M_SLIDER_VARIABLE_STEP) out.slider.pLevels = in.slider.pLevels;
      s_vBindEntry(p, in.slider.FourCharId);
      break;
    case M_PROGRESS_BAR:
      out.progress.FourCharId = in.progress.FourCharId;
      out.progress.pLimits = in.progress.pLimits;
      out.progress.valueStrSuffix = in.progress.valueStrSuffix;
      out.progress.pCtrlTextLeft = in.progress.pCtrlTextLeft;
      out.progress.pCtrlTextRight = in.progress.pCtrlTextRight;
      s_vBindEntry(p, in.progress.FourCharId);
      break;
    case M_NUMERIC_ENTRY:
      out.numEntry.FourCharId = in.numEntry.FourCharId;
      out.numEntry.pLimits = in.numEntry.pLimits;
      out.numEntry.valueStrSuffix = in.numEntry.valueStrSuffix;
      out.numEntry.pCtrlTextLeft = in.numEntry.pCtrlTextLeft;
      out.numEntry.pCtrlTextRight = in.numEntry.pCtrlTextRight;
      s_vBindEntry(p, in.numEntry.FourCharId);
      break;
    case M_SELECTION_BOX:
      out.selector.FourCharId = in.selector.FourCharId;
      out.selector.pSelectionList = in.selector.pSelectionList;
      out.selector.pSelectionIcons = in.selector.pSelectionIcons;
      out.selector.pSelectionValueArray = in.selector.pSelectionValueArray;
      out.selector.numberSelections = in.selector.numberSelections;
      break;
    case M_ACTION:
    case M_ACTION_HOT:
      out.action = in.action;
      break;
    case M_ACTION_EXT:
      out.actionExt = in.actionExt;
      break;
    case M_SUB_MENU:
    case M_SUB_MENU_HOT: {
      const M_SUB_MENU_PARAMETERS& s = in.submenu;
      out.submenu.pSubMenuChoices = s.pSubMenuChoices;
      out.submenu.pSubMenuIcons = s.pSubMenuIcons;
      out.submenu.numberChoices = s.numberChoices;
      out.submenu.pt2Function = s.pt2Function;
      // The names stay with the item: choice k opens the slot of its own
      // name, which need not be subMenuID + k once a name was reused.
      out.submenu.pSubMenuNames = s.pSubMenuNames;
      // -1 stays when the item has no names table, in which case no slot is taken at all.
      out.submenu.subMenuID = -1;
      // Example: choices A and B, where A already holds slot 7 and slot 12 is the first free one.
      // Choice 0 takes slot 7 and choice 1 takes slot 12, so subMenuID is 7 although the second
      // choice is not at slot 8.
      for (U32 k = 0; s.pSubMenuNames != nullptr && k < s.numberChoices; ++k) {
        const ICON* pIcon = s.pSubMenuIcons != nullptr ? s.pSubMenuIcons[k] : nullptr;
        const S32 slot = s_s32TakeSubMenuSlot(s.pSubMenuNames[k], pIcon);
        // When the table is full, the item is freed, but the slots already taken for earlier
        // choices stay taken under their names.
        if (slot < 0) {
          H_MEMORY_vFree(p);
          return nullptr;
        }
        if (k == 0) out.submenu.subMenuID = slot;
      }
      break;
    }
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      out.actionList.pActionListChoices = in.actionList.pActionListChoices;
      out.actionList.numberChoices = in.actionList.numberChoices;
      out.actionList.pt2Function = in.actionList.pt2Function;
      // Only the full action list keeps a selector icon; the shrunken kind leaves the field as
      // allocated.
      if (d.control == M_ACTION_LIST) out.actionList.pSelectorIcon = in.actionList.pSelectorIcon;
      out.actionList.FourCharId = in.actionList.FourCharId;
      out.actionList.bConfirm = in.actionList.bConfirm;
      break;
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      out.checkList = in.checkList;
      break;
    case M_LEFT_RIGHT_ACTION:
      out.leftRightAction.left.pText = in.leftRightAction.left.pText;
      out.leftRightAction.left.fnSelected = in.leftRightAction.left.fnSelected;
      out.leftRightAction.left.fnRelease = in.leftRightAction.left.fnRelease;
      out.leftRightAction.right.pText = in.leftRightAction.right.pText;
      out.leftRightAction.right.fnSelected = in.leftRightAction.right.fnSelected;
      out.leftRightAction.right.fnRelease = in.leftRightAction.right.fnRelease;
      break;
    default:
      break;
  }
  return p;
}

// --- registration requests ---------------------------------------------------------

S32 s_s32TabSlot(LANGUAGE_TEXT pName) {
  // Every slot is searched: a main-menu build lowers s_lastTabIndex to the
  // highest visible tab, and a hidden higher tab must still take its items.
  for (S32 i = 0; i < kTabs; ++i) {
    // A null name never matches, not even a slot that was cleared by unregistering.
    if (pName != nullptr && s_mainMenuTabs[i].pTabTitle == pName) return i;
  }
  return -1;
}

void s_vRegisterTab(const MSG_ADD_MENU_TAB* r) {
  // The cast folds the negative case into one compare: a priority of -1 becomes a huge unsigned
  // value and is refused along with those of kTabs and more.
  if (static_cast<U32>(r->priority) >= static_cast<U32>(kTabs)) return;
  MENU_TAB& t = s_mainMenuTabs[r->priority];
  // Registering a priority again overwrites the title, icon and level, but keeps the list, so
  // items already added to the tab stay.
  t.pTabTitle = r->pTabName;
  t.activeLevel = r->menuUserLevel;
  t.pTabIcon = r->pTabIcon;
  t.bTabActive = TRUE;
  if (static_cast<S32>(r->priority) > s_lastTabIndex) s_lastTabIndex = static_cast<S32>(r->priority);
  // The rebuild makes an open main menu show the new tab at once.
  T_MENU_vUpdateActiveMenuList();
}

// The X-press slot for a view and pane: the first free one or the one that
// already holds them; -1 when the table is full. A new one starts with a
// copy of every all-views item.
S32 s_s32HotMenu(S32 view, S32 type) {
  // The first match or the first free slot wins. Taken slots form a prefix of the table, so a
  // registered view and pane is always found before a free slot.
  for (S32 i = 0; i < kHotMenus; ++i) {
    HOT_MENU& h = s_hotMenus[i];
    if (h.view == view && h.type == type) return i;
    if (h.view != 0) continue;
    h.view = view;
    h.type = type;
    h.lastUsedMenuItem = 0;
    h.list = MENU_LIST{};
    // A new slot receives copies of every all-views item registered so far, so that views
    // appearing late get the same items as the others.
    for (const MENU_ITEM* p = s_savedHotMenuItems.pFirstItem; p != nullptr; p = p->pNextMenu) {
      s_vAdd(h.list, s_pCopy(p));
    }
    return i;
  }
  return -1;
}

bool s_bViewHasHotMenu(S32 view) {
  for (const HOT_MENU& h : s_hotMenus) {
    if (h.view != 0 && h.view == view) return true;
  }
  return false;
}

void s_vAddHotItem(const MSG_ADD_MENU_ITEM* r) {
  // A view seen for the first time gets a slot for the request's pane before the loop looks for
  // slots of that view.
  if (r->view != kAllViews && !s_bViewHasHotMenu(r->view)) s_s32HotMenu(r->view, r->splitType);
  for (HOT_MENU& h : s_hotMenus) {
    const bool bAll = r->view == kAllViews;
    // All-views requests go to every live slot; other requests go only to the slots of their view.
    if (!(bAll ? h.view != 0 : h.view == r->view)) continue;
    // Each slot gets a record of its own, created from the descriptor. A creation failure, which
    // happens when no sub-menu slot is left, ends the whole request without a rebuild.
    MENU_ITEM* p = s_pCreateItem(r->descriptor, r->pMenuIcon);
    if (p == nullptr) return;
    if (bAll) {
      // A copy also goes to the template. From the second slot on, the same title replaces that
      // copy in place, so the template ends with one record.
      s_vAdd(s_savedHotMenuItems, s_pCopy(p));
    } else if (h.type != r->splitType) {
      H_MEMORY_vFree(p);
      continue;
    }
    s_vAdd(h.list, p);
  }
  T_MENU_vUpdateActiveMenuList();
}

// Routing order: tab name, then sub-menu name, then info menu name, then the quick split type.
// Anything else is an X-press item.
void s_vAddItem(const MSG_ADD_MENU_ITEM* r) {
  MENU_LIST* pList = nullptr;
  bool bRebuild = true;
  if (r->pTabName != nullptr) {
    const S32 i = s_s32TabSlot(r->pTabName);
    if (i < 0) return;
    pList = &s_mainMenuTabs[i].list;
  } else if (r->pSubMenuName != nullptr) {
    const S32 i = s_s32SubMenuSlot(r->pSubMenuName);
    if (i < 0) return;
    pList = &s_subMenus[i].list;
  } else if (r->pInfoMenuName != nullptr) {
    S32 i = 0;
    while (i <= s_InfoMenuIndex && i < kInfoMenus && s_infoMenus[i].pInfoMenuName != r->pInfoMenuName) ++i;
    if (i > s_InfoMenuIndex || i >= kInfoMenus) return;
    pList = &s_infoMenus[i].list;
  } else if (r->splitType == SPLIT_QUICK_WINDOW) {
    pList = &s_quickMenu;
    // Quick setup items are listed only when the quick setup opens, so adding one does not
    // rebuild.
    bRebuild = false;
  } else {
    s_vAddHotItem(r);
    return;
  }
  MENU_ITEM* p = s_pCreateItem(r->descriptor, r->pMenuIcon);
  if (p == nullptr) return;
  // A replacement is neither counted nor followed by a rebuild.
  if (s_bInsert(*pList, p)) {
    ++pList->numMenuItems;
    if (bRebuild) T_MENU_vUpdateActiveMenuList();
  }
}

// --- removals --------------------------------------------------------------------------

S32 s_s32FirstActiveTabFromSetup() {
  // Returns 0 when no tab from Setup upward is active.
  for (S32 i = kSetupTab; i < kTabs; ++i) {
    if (s_mainMenuTabs[i].bTabActive) return i;
  }
  return 0;
}

void s_vUnregisterTab(LANGUAGE_TEXT pName) {
  const S32 i = s_s32TabSlot(pName);
  if (i < 0) return;
  // The list stays in the slot; only the title and the active flag are cleared.
  s_mainMenuTabs[i].bTabActive = FALSE;
  s_mainMenuTabs[i].pTabTitle = nullptr;
  // Unregistering the shown tab moves the main menu to the first active tab from Setup upward.
  if (s_activeTab == i) s_activeTab = s_s32FirstActiveTabFromSetup();
  T_MENU_vUpdateActiveMenuList();
}

void s_vRemoveItem(const MSG_REMOVE_MENU* r) {
  if (r->pTabName != nullptr) {
    const S32 i = s_s32TabSlot(r->pTabName);
    // Info menu items are not reached by this routing, and a missing tab or slot drops the
    // request.
    if (i >= 0) s_bRemove(s_mainMenuTabs[i].list, r->pMenuName);
  } else if (r->pSubMenuName != nullptr) {
    const S32 i = s_s32SubMenuSlot(r->pSubMenuName);
    if (i >= 0) s_bRemove(s_subMenus[i].list, r->pMenuName);
  } else if (r->view == kAllViews) {
    s_bRemove(s_savedHotMenuItems, r->pMenuName);
    for (HOT_MENU& h : s_hotMenus) {
      if (h.view != 0) s_bRemove(h.list, r->pMenuName);
    }
  } else {
    for (HOT_MENU& h : s_hotMenus) {
      // For a removal, SPLIT_FULL_WINDOW means every pane slot of that view.
      if (h.view != 0 && h.view == r->view && (h.type == r->splitType || r->splitType == SPLIT_FULL_WINDOW)) {
        s_bRemove(h.list, r->pMenuName);
      }
    }
  }
  // The list is rebuilt even when nothing was removed, because removing an item frees it and
  // s_activeMenuList may point at it.
  T_MENU_vUpdateActiveMenuList();
}

// --- floating, info and single-centred menus --------------------------------------------

// Copies an alternative title, widened in the wide languages, into its
// slot (room for 39 characters widened and the end).
void s_vStoreAltName(char (&aDest)[kAltNameBytes], const char (&aSource)[40]) {
  // The fixed-length source is copied and then cut at its last byte, so a source without an end
  // still yields at most 39 characters.
  char aNarrow[40];
  std::memcpy(aNarrow, aSource, sizeof aNarrow);
  aNarrow[sizeof aNarrow - 1] = '\0';
  std::memset(aDest, 0, sizeof aDest);
  // The memset leaves zero bytes at the end, and the widening is told to use only 78 of the 80
  // bytes, so the last two zero bytes remain as the end of a wide text.
  U_WSTRING_vAscii2Unicode(aDest, aNarrow, sizeof aDest - 2, FALSE);
}

S32 s_s32FloatingSlot(LANGUAGE_TEXT pName) {
  for (S32 i = 0; i < kFloatingMenus; ++i) {
    if (pName != nullptr && s_floatingMenus[i].pFloatingMenuName == pName) return i;
  }
  return -1;
}

void s_vRegisterFloatingMenu(const MSG_ADD_FLOATING_MENU* r) {
  MenuLock lock(RES_MENU);
  // While a floating menu is open, registrations are dropped, so the open menu's list is never
  // freed under it.
  if (s_activeMenu == FLOATING_MENU) return;
  S32 slot = -1;
  for (S32 i = 0; i < kFloatingMenus && slot < 0; ++i) {
    const LANGUAGE_TEXT pName = s_floatingMenus[i].pFloatingMenuName;
    // A slot is chosen that is either free or already holds the same name.
    if (pName == nullptr || pName == r->pFloatingMenuName) slot = i;
  }
  // With all four slots held under other names, the last slot is taken over.
  if (slot < 0) slot = kFloatingMenus - 1;
  FLOATING_MENU_TYPE& f = s_floatingMenus[slot];
  s_vFreeList(f.list);
  f.pFloatingMenuName = r->pFloatingMenuName;
  f.GoToKeyHandler = r->GoToKeyHandler;
  f.ExitKeyHandler = r->ExitKeyHandler;
  f.bDisplayAltName = r->bDisplayAltName;
  if (f.bDisplayAltName) s_vStoreAltName(f.aStrAltName, r->aStrAltName);
}

void s_vUnregisterFloatingMenu(LANGUAGE_TEXT pName) {
  MenuLock lock(RES_MENU);
  if (s_activeMenu != FLOATING_MENU) return;
  const S32 slot = s_s32FloatingSlot(pName);
  // The slot being shown is never freed. Unknown names are ignored.
  if (slot < 0 || slot == s_activeFloatingMenu) return;
  s_vFreeList(s_floatingMenus[slot].list);
  s_floatingMenus[slot].pFloatingMenuName = nullptr;
}

void s_vAddFloatingItem(const MSG_ADD_MENU_ITEM* r) {
  MenuLock lock(RES_MENU);
  // An item request for a floating menu carries the floating menu's name in its tab-name field.
  const S32 slot = s_s32FloatingSlot(r->pTabName);
  if (slot < 0) return;
  MENU_ITEM* p = s_pCreateItem(r->descriptor, r->pMenuIcon);
  if (p == nullptr) return;
  // Floating items are always marked active, because the rebuild lists only active items for this
  // kind.
  p->bActive = TRUE;
  if (s_bInsert(s_floatingMenus[slot].list, p)) {
    ++s_floatingMenus[slot].list.numMenuItems;
    T_MENU_vUpdateActiveMenuList();
  }
}

void s_vRemoveFloatingItem(const MSG_REMOVE_MENU* r) {
  // This runs only from s_vHandle, which already holds RES_MENU.
  if (s_activeMenu != FLOATING_MENU) return;
  const S32 slot = s_s32FloatingSlot(r->pTabName);
  if (slot < 0) return;
  if (s_bRemove(s_floatingMenus[slot].list, r->pMenuName)) T_MENU_vUpdateActiveMenuList();
}

void s_vRegisterInfoMenu(LANGUAGE_TEXT pName) {
  // Takes the first slot that is free or already holds the name. When all four hold other names,
  // the request is dropped.
  for (S32 i = 0; i < kInfoMenus; ++i) {
    INFO_MENU_TYPE& m = s_infoMenus[i];
    if (m.pInfoMenuName != nullptr && m.pInfoMenuName != pName) continue;
    m.pInfoMenuName = pName;
    if (i > s_InfoMenuIndex) s_InfoMenuIndex = i;
    return;
  }
}

// Makes pItem (a record of the caller's) the single-centred menu's one item
// and opens the menu.
void s_vOpenSingleCentered(const MENU_ITEM* pItem, BOOLEAN bDisplayMenu, BOOLEAN bLoopSelection) {
  SINGLE_CENTERED_MENU_TYPE& m = s_singleCenteredMenus[0];
  // The list is freed before copying. The shown callers pass a temporary record or a record from
  // another list, never one from this list.
  s_vFreeList(m.list);
  m.pSingleCenteredMenuName = nullptr;
  MENU_ITEM* pCopy = s_pCopy(pItem);
  // The copy's limits and texts are rebuilt from the database before it is listed.
  T_MENU_vUpdateDisplayStrings(pCopy, TRUE);
  pCopy->bActive = TRUE;
  m.list.pFirstItem = m.list.pLastItem = pCopy;
  m.list.numMenuItems = 1;
  m.pSingleCenteredMenuName = pCopy->pMenuTitle;
  m.bLoopSelection = bLoopSelection;
  s_menuLevel = 0;
  s_TopSingleCenteredMenuItem = 0;
  s_currentSingleCenteredMenuTopOffset = 0;
  s_activeSingleCenteredMenu = 0;
  s_vSetActiveMenu(SINGLE_CENTERED_MENU);
  s_activeMenuItemIndex = 0;
  s_bMenuItemActive = TRUE;
  // The rebuild for this kind sets index and top to 0 regardless, so nothing of the previous list
  // is kept.
  s_numActiveMenuItems = 0;
  T_MENU_vUpdateActiveMenuList();
  // Without the layer, only the texts are refreshed. T_MENU_u32GetSelection can then read the
  // value even though nothing is drawn.
  if (bDisplayMenu) {
    s_vLayerOn(SUB_MENU_LAYER, T_MENU_vDrawSubMenuLayer);
  } else if (MENU_ITEM* p = s_pSelected()) {
    T_MENU_vUpdateDisplayStrings(p, FALSE);
  }
}

void s_vRegisterSingleCentered(const MSG_ADD_SINGLE_CENTERED_MENU_ITEM* r) {
  MenuLock lock(RES_MENU);
  // The item is built as a temporary record. s_vOpenSingleCentered copies it, so the temporary is
  // freed right after.
  MENU_ITEM* p = s_pCreateItem(r->descriptor, r->pMenuIcon);
  if (p != nullptr) {
    s_vOpenSingleCentered(p, r->bDisplayMenu, r->bLoopSelection);
    H_MEMORY_vFree(p);
  }
  s_vRedraw();
}

void s_vActivateSingleCentered(const MSG_ACTIVATE_SINGLE_CENTERED_MENU* r) {
  MenuLock lock(RES_MENU);
  // A second activation while one is open is ignored, apart from leaving the lock.
  if (s_activeMenu == SINGLE_CENTERED_MENU) return;
  const LANGUAGE_TEXT pName = r->pSingleCenteredMenuName;
  const MENU_ITEM* pFound = nullptr;
  // With a location, the item is sought in the tab of that title; without one, it is sought in the
  // X-press slots of the request's view.
  if (r->pMenuLocation != nullptr) {
    for (const MENU_TAB& t : s_mainMenuTabs) {
      if (pFound == nullptr && t.pTabTitle == r->pMenuLocation && t.list.numMenuItems > 0) {
        pFound = s_pFind(t.list, pName);
      }
    }
  } else {
    for (const HOT_MENU& h : s_hotMenus) {
      if (pFound == nullptr && h.view != 0 && h.view == r->eCurrentView && h.list.numMenuItems > 0) {
        pFound = s_pFind(h.list, pName);
      }
    }
  }
  // If neither finds it, the sub-menu registered under pMenuLocation is searched.
  for (S32 i = 0; pFound == nullptr && i <= s_SubMenuIndex; ++i) {
    const SUB_MENU& s = s_subMenus[i];
    if (s.menuRegistered && s.pSubMenuName == r->pMenuLocation) pFound = s_pFind(s.list, pName);
  }
  // When the item is not found, nothing opens; the view is still redrawn.
  if (pFound != nullptr) s_vOpenSingleCentered(pFound, r->bDisplayMenu, r->bLoopSelection);
  s_vRedraw();
}

}  // namespace
namespace {

// --- the visible list ---------------------------------------------------------------

// The top row of the open kind's list, as key moves and rebuilds use it.
S32& s_rTop() {
  // INFO_SUB_MENU, the info, quick, single-centred and main menus all move s_TopMenuItem.
  if (s_activeMenu == EXPRESS_SUB_MENU || s_bIsMainSubKind(s_activeMenu)) return s_TopSubMenuItem;
  if (s_activeMenu == FLOATING_MENU) return s_TopFloatingMenuItem;
  return s_TopMenuItem;
}

int s_nRows() {
  if (s_activeMenu == QUICK_SETUP_MENU) return s_bIceModel ? kQuickRowsIce : kQuickRows;
  return T_MENU_PAGE_ROWS;
}

// The bottom row from the top row and the count: top + count - 1 with fewer
// items than rows, else a page, pulled back to the last item.
void s_vSetBottomRow(int nRows) {
  S32& top = s_rTop();
  const S32 n = s_numActiveMenuItems;
  if (n == 0) {
    // With no items, the quick setup's bottom is 0 and every other kind's bottom is its top row.
    s_BottomMenuItem = s_activeMenu == QUICK_SETUP_MENU ? 0 : top;
    return;
  }
  if (n < nRows) {
    s_BottomMenuItem = top + n - 1;
  } else {
    s_BottomMenuItem = top + nRows - 1;
  }
  if (s_BottomMenuItem > n - 1) {
    s_BottomMenuItem = n - 1;
    top = std::max<S32>(0, n - nRows);
  }
}

// The user-mode test plus the flag the info, floating and single-centred
// menus add.
void s_vTake(const MENU_LIST& list, U32 u32Mode, bool bActiveOnly,
             bool (*pfnFilter)(const MENU_ITEM*) = nullptr) {
  for (MENU_ITEM* p = list.pFirstItem; p != nullptr; p = p->pNextMenu) {
    // Listing stops at the visible-list capacity.
    if (s_numActiveMenuItems >= T_MENU_MAX_VISIBLE) return;
    if (!s_bLevelShown(p->activeLevel, u32Mode)) continue;
    // Info, floating and single-centred menus also skip items whose bActive is clear;
    // s_vActivateInfoMenu decides which info items are active.
    if (bActiveOnly && !p->bActive) continue;
    if (pfnFilter != nullptr && !pfnFilter(p)) continue;
    s_activeMenuList[s_numActiveMenuItems++] = p;
  }
}

// The view-selection menu lists the four main views and the NMEA 2000
// entries only.
bool s_bViewSelectionEntry(const MENU_ITEM* p) {
  // The four view titles are matched as table pointers; any other title is matched by its text.
  if (p->pMenuTitle == View_Sonar || p->pMenuTitle == View_Radar || p->pMenuTitle == View_Chart ||
      p->pMenuTitle == View_System) {
    return true;
  }
  const char* z = s_pText(p->pMenuTitle);
  if (z == nullptr) return false;
  static const char kPrefix[] = "NMEA 2000";
  // In a narrow language, the first 9 bytes are compared. In a wide language, each character must
  // be a zero byte followed by the character's byte, as this check reads it.
  if (!U_WSTRING_bIsUnicodeLanguage()) return std::strncmp(z, kPrefix, 9) == 0;
  for (int i = 0; i < 9; ++i) {
    if (z[2 * i] != 0 || z[2 * i + 1] != kPrefix[i]) return false;
  }
  return true;
}

// The main menu's tabs: which are shown in this mode; the active tab gives
// way to Setup when hidden; s_lastTabIndex becomes the highest shown.
void s_vUpdateTabs(U32 u32Mode) {
  S32 last = -1;
  for (S32 i = 0; i < kTabs; ++i) {
    MENU_TAB& t = s_mainMenuTabs[i];
    // A tab is shown when it is registered and the mode number is at least its level. Unlike
    // s_bLevelShown, Angler mode has no special case here.
    t.bTabActive = (t.pTabTitle != nullptr && u32Mode >= static_cast<U32>(t.activeLevel)) ? TRUE : FALSE;
    if (t.bTabActive) last = i;
  }
  // An active tab that is out of range or hidden gives way to the Setup tab.
  if (s_activeTab < 0 || s_activeTab >= kTabs || !s_mainMenuTabs[s_activeTab].bTabActive)
    s_activeTab = kSetupTab;
  // This may lower s_lastTabIndex below tabs that are registered but hidden. s_s32TabSlot
  // therefore searches the whole table.
  s_lastTabIndex = last;
}

S32 s_s32IndexOf(const MENU_ITEM* p) {
  for (S32 i = 0; i < s_numActiveMenuItems; ++i) {
    if (s_activeMenuList[i] == p) return i;
  }
  return -1;
}

// The main menu's selection after a rebuild: the item titled
// s_pActiveItemTitle, or the shown item before it when it is hidden now;
// -1 when it left the tab.
S32 s_s32MainSelection(U32 u32Mode) {
  // Example: the tab holds A (shown), B (hidden), C (shown). Title C gives 1; title B gives 0, A's
  // index; a hidden first item gives max(-1, 0) = 0. A title no longer in the tab gives -1.
  if (s_pActiveItemTitle == nullptr) return -1;
  const MENU_LIST& list = s_mainMenuTabs[s_activeTab].list;
  S32 iShownBefore = -1;
  S32 iShown = 0;
  // The same cap as s_vTake, so the index counted here matches the list it builds.
  for (const MENU_ITEM* p = list.pFirstItem; p != nullptr && iShown < T_MENU_MAX_VISIBLE; p = p->pNextMenu) {
    const bool bShown = s_bLevelShown(p->activeLevel, u32Mode);
    if (p->pMenuTitle == s_pActiveItemTitle) return bShown ? iShown : std::max<S32>(iShownBefore, 0);
    if (bShown) iShownBefore = iShown++;
  }
  return -1;
}

// Declared ahead because the rebuild below uses these functions, which are defined with the
// movement code.
bool s_bReregisterCursorForSelection();
void s_vRecordRange();

// The selection after a rebuild of every kind but the main, quick and
// single-centred menus: the item selected before, at its new place, with
// the top row keeping its offset; index and top 0 when it is gone. A list
// just opened (nothing selected before) keeps the index it was opened at.
void s_vKeepSelection(const MENU_ITEM* pKeep, S32 prevIndex, S32 prevOffset) {
  S32& top = s_rTop();
  const S32 n = s_numActiveMenuItems;
  // The list was just opened: the index set by the opener is kept when it is in range, and the top
  // row follows so that the index is on the page. Example: with 4 rows and index 6, the top
  // becomes 3.
  if (pKeep == nullptr) {
    s_activeMenuItemIndex = prevIndex >= 0 && prevIndex < n ? prevIndex : 0;
    top = 0;
    if (s_activeMenuItemIndex >= s_nRows()) top = s_activeMenuItemIndex - s_nRows() + 1;
    return;
  }
  const S32 i = s_s32IndexOf(pKeep);
  // The item left the list, so the selection returns to the first row.
  if (i < 0) {
    s_activeMenuItemIndex = 0;
    top = 0;
    return;
  }
  s_activeMenuItemIndex = i;
  // Example: the selection was at 5 with top 3, an offset of 2. After the rebuild the item sits at
  // 8, so the top becomes 6.
  top = std::max<S32>(0, i - prevOffset);
}

// A menu about to open: nothing of the list shown before is selected.
void s_vForgetList() { s_numActiveMenuItems = 0; }

}  // namespace

// Rebuilds s_activeMenuList for the open kind, places the selection and top row by the kind's
// rules, sets the bottom row, records the range, and for sub-menu kinds registers the cursor key
// to suit the selected item.
void T_MENU_vUpdateActiveMenuList(void) {
  // Most callers already hold RES_MENU; like every nested lock in this file, it is taken again on
  // the same thread.
  MenuLock lock(RES_MENU);
  // The selection is read before the count is cleared below; after that, s_pSelected would return
  // null.
  MENU_ITEM* pPrevious = s_pSelected();
  const S32 prevIndex = s_activeMenuItemIndex;
  // The offset is taken with the top row of the kind that is open now.
  const S32 prevOffset = prevIndex - s_rTop();
  s_numActiveMenuItems = 0;
  // Cleared on each rebuild; only the single-centred case sets it again.
  s_bLoopSelections = FALSE;
  const U32 u32Mode = s_u32UserMode();
  switch (s_activeMenu) {
    case NO_MENU:
    case MAIN_GRP_MENU:
      // With no menu or the group menu, the list stays empty, and the bottom row, range and cursor
      // key are left as they were.
      return;
    case QUICK_SETUP_MENU:
      // The quick setup lists every item, with no user-mode test.
      for (MENU_ITEM* p = s_quickMenu.pFirstItem; p != nullptr && s_numActiveMenuItems < T_MENU_MAX_VISIBLE;
           p = p->pNextMenu) {
        s_activeMenuList[s_numActiveMenuItems++] = p;
      }
      break;
    case EXPRESS_MENU:
      if (s_activeHotMenu >= 0 && s_activeHotMenu < kHotMenus) {
        const HOT_MENU& h = s_hotMenus[s_activeHotMenu];
        // The slot of the view-selection layer is filtered down to the view entries.
        s_vTake(h.list, u32Mode, false,
                h.view == VIRTUAL_DISPLAY_VIEW_LAYER ? s_bViewSelectionEntry : nullptr);
      }
      break;
    case MAIN_MENU:
      s_vUpdateTabs(u32Mode);
      // The tabs are refreshed first, so the list comes from a tab that is visible in this mode.
      s_vTake(s_mainMenuTabs[s_activeTab].list, u32Mode, false);
      break;
    case INFO_MENU:
      // An info menu the task does not hold lists nothing.
      if (s_activeInfoMenu >= 0 && s_activeInfoMenu < kInfoMenus) {
        s_vTake(s_infoMenus[s_activeInfoMenu].list, u32Mode, true);
      }
      break;
    case FLOATING_MENU:
      // s_activeFloatingMenu only ever holds a slot found by s_s32FloatingSlot, or its initial 0.
      s_vTake(s_floatingMenus[s_activeFloatingMenu].list, u32Mode, true);
      break;
    case SINGLE_CENTERED_MENU:
      s_vTake(s_singleCenteredMenus[0].list, u32Mode, true);
      s_bLoopSelections = s_singleCenteredMenus[0].bLoopSelection;
      break;
    default:
      // A sub-menu kind: the slot of the current level. A kind forced at
      // level 0 has no slot to show.
      if (s_bIsSubKind(s_activeMenu) && s_menuLevel > 0) {
        // The slot of the current level is at index level - 1.
        const S32 slot = s_activeSubMenu[s_menuLevel - 1];
        if (slot >= 0 && slot < kSubMenus) s_vTake(s_subMenus[slot].list, u32Mode, false);
      }
      break;
  }

  S32& top = s_rTop();
  const S32 n = s_numActiveMenuItems;
  switch (s_activeMenu) {
    case QUICK_SETUP_MENU:
      // The quick setup always starts its page at the first row.
      top = 0;
      break;
    case SINGLE_CENTERED_MENU:
      // The single item is always the one selected.
      s_activeMenuItemIndex = 0;
      top = 0;
      break;
    case MAIN_MENU: {
      const S32 i = s_s32MainSelection(u32Mode);
      if (i < 0) {
        // The remembered item is gone, so the focus returns to the tab row.
        s_bMenuItemActive = FALSE;
        s_pActiveItemTitle = nullptr;
        s_activeMenuItemIndex = 0;
        top = 0;
        break;
      }
      s_activeMenuItemIndex = i;
      // Example: top 0 with the last bottom 6. If the item now stands at 9, the top moves by 3 to
      // 3; if it now stands at 2, above the top row, the top becomes 2.
      if (i > s_BottomMenuItem) {
        top += i - s_BottomMenuItem;
      } else if (i < top) {
        top = i;
      }
      s_currentTopOffset = i - top;
      top = i - s_currentTopOffset;
      // A list that fits on one page always starts at its first row.
      if (top <= 0 || n <= T_MENU_PAGE_ROWS) top = 0;
      break;
    }

    default: {
      // After a level closes, the item that opened it wins over the previous selection, and it is
      // used only once.
      const MENU_ITEM* pKeep = s_pReselectItem != nullptr ? s_pReselectItem : pPrevious;
      s_pReselectItem = nullptr;
      s_vKeepSelection(pKeep, prevIndex, prevOffset);
      break;
    }
  }
  s_vSetBottomRow(s_nRows());
  s_vRecordRange();
  // Sub-menu kinds register the cursor key to suit the item now selected.
  if (s_bIsSubKind(s_activeMenu)) s_bReregisterCursorForSelection();
}

namespace {

// --- closing ----------------------------------------------------------------------------

void s_vStopExitTimer() {
  // With no timer running there is nothing to undo.
  if (s_pExitTimer == nullptr) return;
  s_vGiveBack(KEY_EXIT);
  L_TIMER_Stop(s_pExitTimer);
  L_TIMER_Release(s_pExitTimer);
  // The pointer is cleared, so the timer branch of T_MENU_vMain finds null and gives nothing back
  // again.
  s_pExitTimer = nullptr;
  L_SEMA_SetPending(SEMA_TIMER_EXIT_KEY);
}

// What every close does to the open X-press slot and the selected item.
void s_vKeepSelectionAndCollapse() {
  // The X-press slot remembers its selection for its next opening.
  if (s_activeMenu == EXPRESS_MENU && s_activeHotMenu >= 0 && s_activeHotMenu < kHotMenus) {
    s_hotMenus[s_activeHotMenu].lastUsedMenuItem = s_activeMenuItemIndex;
  }
  MENU_ITEM* p = s_pSelected();
  // An unfolded row is folded, so the menu does not reopen with it unfolded.
  if (s_bExpanded(p)) s_vCollapse(p);
}

// s_activeSubMenu is not cleared here; it is read only below s_menuLevel.
void s_vResetLevels() {
  for (int i = 0; i < kLevels; ++i) {
    s_subMenuCallingItem[i] = nullptr;
    s_callingMenu[i] = NO_MENU;
  }
  s_menuLevel = 0;
  s_pReselectItem = nullptr;
}

void s_vUnregisterMenuLayers() {
  s_vLayerOff(CONFIRM_MENU_LAYER);
  s_vLayerOff(SUB_MENU_LAYER);
  s_vLayerOff(MAIN_MENU_LAYER);
  s_vLayerOff(EXPRESS_MENU_LAYER);
}

}  // namespace

// With bWillPopNewMenu TRUE, the kind is left for the caller to set, and the list and DBID_CMNU
// are not emptied in between.
void T_MENU_vDoRemoveMenus(BOOLEAN bWillPopNewMenu) {
  MenuLock lock(RES_MENU);
  s_vUnregisterMenuLayers();
  s_vGiveBack(kCloseKeys);
  // EXIT stays the menu task's for a moment, so that the press that closed
  // the menus, or one right after, does not reach the owner below.
  if (s_pExitTimer != nullptr) {
    // A timer already running keeps its end, and EXIT is given back at once instead of starting a
    // second timer.
    s_vGiveBack(KEY_EXIT);
  } else {
    s_pExitTimer = L_TIMER_Allocate();
    if (s_pExitTimer == nullptr) {
      // Without a timer, EXIT cannot be held back, so it is given back at once.
      s_vGiveBack(KEY_EXIT);
    } else {
      // The semaphore is set before the timer starts. T_MENU_vMain's timer branch gives EXIT back
      // only while s_pExitTimer is set.
      L_SEMA_SetPending(SEMA_TIMER_EXIT_KEY);
      L_TIMER_Start(s_pExitTimer, kExitTimerMs, 0, SEMA_TIMER_EXIT_KEY);
    }
  }
  // This must run before the kind is set to NO_MENU: that change empties the list, after which
  // s_pSelected returns null and the X-press check no longer holds.
  s_vKeepSelectionAndCollapse();
  s_repeatActive = FALSE;
  if (!bWillPopNewMenu) s_vSetActiveMenu(NO_MENU);
  s_bConfirmActive = FALSE;
  s_vResetLevels();
}

void T_MENU_vRemoveMenus(void) {
  MenuLock lock(RES_MENU);
  // The quick setup is never closed by this path; EXIT and the startup task close it.
  if (s_activeMenu == QUICK_SETUP_MENU) return;
  if (s_activeMenu == FLOATING_MENU) {
    T_NAV_vClearGoToMenu();
    // The kind is read again after T_NAV_vClearGoToMenu returns, so that a quick setup open by
    // then stays open.
    if (s_activeMenu == QUICK_SETUP_MENU) return;
  }
  T_MENU_vDoRemoveMenus(FALSE);
}

void T_MENU_vDoRemoveSingleCenteredMenu(void) {
  MenuLock lock(RES_MENU);
  s_vUnregisterMenuLayers();
  // The single-centred menu gives back its own key set, EXIT included, and starts no exit timer.
  s_vGiveBack(kSingleCloseKeys);
  s_vKeepSelectionAndCollapse();
  s_repeatActive = FALSE;
  s_vSetActiveMenu(NO_MENU);
  s_bConfirmActive = FALSE;
  s_vResetLevels();
}

void T_MENU_vUpdateActivateMenu(ACTIVE_MENU activeMenu) {
  MenuLock lock(RES_MENU);
  // Any other menu is closed first, keeping the kind; NO_MENU only changes the kind. No list is
  // built and no layer registered here.
  if (activeMenu != NO_MENU) T_MENU_vDoRemoveMenus(TRUE);
  s_vSetActiveMenu(activeMenu);
}

// --- opening -----------------------------------------------------------------------------

namespace {

// The first X-press slot of a view for the pane or the whole window; -1.
S32 s_s32HotSlotFor(S32 view, S32 split) {
  // The first slot in table order wins, whether it matches the pane or covers the whole window.
  for (S32 i = 0; i < kHotMenus; ++i) {
    const HOT_MENU& h = s_hotMenus[i];
    if (h.view != 0 && h.view == view && (h.type == split || h.type == SPLIT_FULL_WINDOW)) return i;
  }
  return -1;
}

void s_vSetHotMenu(S32 slot) {
  s_activeHotMenu = slot;
  // The view is published atomically, so T_MENU_u32GetHotMenuView can read it from other threads
  // without the lock; an out-of-range slot publishes 0.
  s_u32HotMenuView.store(slot >= 0 && slot < kHotMenus ? static_cast<U32>(s_hotMenus[slot].view) : 0);
}

S32 s_s32FetchS32(FOURCHARID id, S32 s32Default) {
  // The default is returned unless the fetch writes a value.
  S32 v = s32Default;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

void s_vRefreshAll(const MENU_LIST& list) {
  // Forced refreshes fetch slider values again even during a key series.
  for (MENU_ITEM* p = list.pFirstItem; p != nullptr; p = p->pNextMenu) T_MENU_vUpdateDisplayStrings(p, TRUE);
}

// Opens the X-press slot's list when it has items; FALSE otherwise.
bool s_bOpenHotSlot(S32 slot) {
  // There is no slot: nothing opens and nothing is registered here.
  if (slot < 0) return false;
  s_vSetHotMenu(slot);
  HOT_MENU& h = s_hotMenus[slot];
  s_vForgetList();
  // The slot's last selection is set with the list forgotten, so the rebuild keeps this index if
  // it is still in range.
  s_activeMenuItemIndex = h.lastUsedMenuItem;
  s_vRegisterListKeys();
  s_vRegisterCursorKey(true);
  // The keys stay registered even for an empty slot. The caller then opens the main menu, which
  // uses the same keys.
  if (h.list.numMenuItems <= 0) return false;
  s_vSetActiveMenu(EXPRESS_MENU);
  s_bMenuItemActive = TRUE;
  T_MENU_vUpdateActiveMenuList();
  s_vRefreshAll(h.list);
  // The list is built and its texts refreshed before the layer is registered, so the first draw
  // shows current values.
  s_vLayerOn(EXPRESS_MENU_LAYER, T_MENU_vDrawHotMenuLayer);
  return true;
}

void s_vOpenMainMenu() {
  s_TopMenuItem = 0;
  // An X-press menu left for the main menu remembers its selection.
  if (s_activeMenu == EXPRESS_MENU && s_activeHotMenu >= 0 && s_activeHotMenu < kHotMenus) {
    s_hotMenus[s_activeHotMenu].lastUsedMenuItem = s_activeMenuItemIndex;
  }
  s_vSetActiveMenu(MAIN_MENU);
  s_menuLevel = 0;
  s_bActivatingMainMenu = TRUE;
  // The X-press layer goes away; the main menu has its own layer.
  s_vLayerOff(EXPRESS_MENU_LAYER);
  s_bMenuItemActive = FALSE;
  s_pActiveItemTitle = nullptr;
  s_activeMenuItemIndex = 0;
  s_vUpdateTabs(s_u32UserMode());
  s_vRefreshAll(s_mainMenuTabs[s_activeTab].list);
  // The list is built now as well as at the layer's first draw, so that a
  // key arriving before that draw acts on the main menu's own items.
  T_MENU_vUpdateActiveMenuList();
  s_vLayerOn(MAIN_MENU_LAYER, T_MENU_vDrawMainMenuLayer);
}

}  // namespace

void T_MENU_vActivateHotMenu(void) {
  MenuLock lock(RES_MENU);
  s_timer = s_u64Now();
  const S32 view = s_s32FetchS32(DBID_CVEW, 0);
  const S32 split = s_s32FetchS32(DBID_CVAS, SPLIT_FULL_WINDOW);
  // Slot 0 is published until a slot of the current view is found.
  s_vSetHotMenu(0);
  s_bShowMenuList = TRUE;
  s_menuLevel = 0;
  const S32 slot = s_s32HotSlotFor(view, split);
  // Without a slot, s_bOpenHotSlot returns before registering keys, so they are registered here
  // for the main menu.
  if (slot < 0) {
    s_vRegisterListKeys();
    s_vRegisterCursorKey(true);
  }
  // A view without a slot, or with an empty one, gets the main menu instead.
  if (!s_bOpenHotSlot(slot)) s_vOpenMainMenu();
}

void T_MENU_vActivateMainMenu(void) {
  MenuLock lock(RES_MENU);
  s_vOpenMainMenu();
}

void T_MENU_vActivateSubMenu(S32 subMenuID) {
  MenuLock lock(RES_MENU);
  // An unknown slot, an empty sub-menu and a fifth level are refused.
  if (subMenuID < 0 || subMenuID >= kSubMenus || !s_subMenus[subMenuID].menuRegistered ||
      s_subMenus[subMenuID].list.numMenuItems <= 0 || s_menuLevel >= kLevels) {
    s_vBadClick();
    return;
  }
  // The sub-menu's values are fetched again, so it opens with current texts.
  s_vRefreshAll(s_subMenus[subMenuID].list);
  const ACTIVE_MENU eFrom = s_activeMenu;
  MENU_ITEM* pCalling = s_pSelected();
  // The calling kind is pushed at the current level before the level count rises.
  s_callingMenu[s_menuLevel] = eFrom;
  ++s_menuLevel;
  ACTIVE_MENU eTo = eFrom;
  // Example: MAIN_MENU opens MAIN_SUB_MENU, which opens _1, then _2, then _3. X-press and info
  // sub-menus keep their kind at deeper levels, and any other kind stays as it is.
  switch (eFrom) {
    case EXPRESS_MENU:
      if (s_activeHotMenu >= 0 && s_activeHotMenu < kHotMenus) {
        s_hotMenus[s_activeHotMenu].lastUsedMenuItem = s_activeMenuItemIndex;
      }
      eTo = EXPRESS_SUB_MENU;
      break;
    case MAIN_MENU:
      eTo = MAIN_SUB_MENU;
      break;
    case INFO_MENU:
      eTo = INFO_SUB_MENU;
      break;
    case MAIN_SUB_MENU:
      eTo = MAIN_SUB_MENU_1;
      break;
    case MAIN_SUB_MENU_1:
      eTo = MAIN_SUB_MENU_2;
      break;
    case MAIN_SUB_MENU_2:
      eTo = MAIN_SUB_MENU_3;
      break;
    default:
      break;
  }
  // Only the first level registers the sub-menu layer; deeper levels reuse it.
  if (eFrom == EXPRESS_MENU || eFrom == MAIN_MENU || eFrom == INFO_MENU) {
    s_vLayerOn(SUB_MENU_LAYER, T_MENU_vDrawSubMenuLayer);
  }
  // The offset is taken before the kind changes, so s_rTop still returns the calling kind's top
  // row.
  s_currentTopOffset = s_activeMenuItemIndex - s_rTop();
  s_vSetActiveMenu(eTo);
  s_currentSubMenuTopOffset = 0;
  s_activeSubMenu[s_menuLevel - 1] = subMenuID;
  // The calling item is kept for comparison only: s_vCloseLevel reselects it by address, and
  // s_s32IndexOf never reads through it.
  s_subMenuCallingItem[s_menuLevel - 1] = pCalling;
  s_TopSubMenuItem = 0;
  s_activeMenuItemIndex = 0;
  // The new level starts at its first row.
  s_vForgetList();
  T_MENU_vUpdateActiveMenuList();
}

void T_MENU_vActivateQuickMenu(void) {
  MenuLock lock(RES_MENU);
  // A close's exit timer still running would give EXIT away when it ends,
  // after the quick setup took it, and swallow the quick setup's EXIT.
  s_vStopExitTimer();
  s_menuLevel = 0;
  s_activeMenuItemIndex = 0;
  s_vSetActiveMenu(QUICK_SETUP_MENU);
  s_bShowMenuList = TRUE;
  s_bQuickConfigMenuDisplayed = TRUE;
  s_bMenuItemActive = TRUE;
  s_vForgetList();
  T_MENU_vUpdateActiveMenuList();
  s_vLayerOn(QUICK_CONFIGURE_LAYER, T_MENU_vDrawQuickMenuLayer);
  // The quick keys are registered after the layer, and the cursor key then takes repeat.
  s_vRegisterQuickKeys();
  s_vRegisterCursorKey(true);
}

namespace {

// Unlike T_MENU_vActivateHotMenu, the view comes from the request, the layers are dropped without
// an exit timer, and there is no fallback to the main menu.
void s_vActivateNamedHotMenu(U32 u32View) {
  s_timer = s_u64Now();
  const S32 split = s_s32FetchS32(DBID_CVAS, SPLIT_FULL_WINDOW);
  // VIEW and EXIT are given back only when a menu was open.
  if (s_activeMenu != NO_MENU) s_vGiveBack(kViewAndExit);
  s_vUnregisterMenuLayers();
  s_repeatActive = FALSE;
  s_bConfirmActive = FALSE;
  for (MENU_ITEM*& p : s_subMenuCallingItem) p = nullptr;
  s_vSetHotMenu(0);
  s_TopMenuItem = 0;
  s_menuLevel = 0;
  s_bShowMenuList = TRUE;
  const S32 slot = s_s32HotSlotFor(static_cast<S32>(u32View), split);
  // Without a slot, the keys are still registered, but no menu opens.
  if (slot < 0) {
    s_vRegisterListKeys();
    s_vRegisterCursorKey(true);
    return;
  }
  s_bOpenHotSlot(slot);
}

void s_vActivateFloatingMenu(LANGUAGE_TEXT pName) {
  MenuLock lock(RES_MENU);
  // A second activation while a floating menu is open is ignored.
  if (s_activeMenu == FLOATING_MENU) return;
  // A close's exit timer must not give EXIT away once the floating menu holds it.
  s_vStopExitTimer();
  const S32 slot = s_s32FloatingSlot(pName);
  // An unknown or empty floating menu opens nothing; the view is redrawn.
  if (slot < 0 || s_floatingMenus[slot].list.numMenuItems <= 0) {
    s_vRedraw();
    return;
  }
  FLOATING_MENU_TYPE& f = s_floatingMenus[slot];
  s_vSetActiveMenu(FLOATING_MENU);
  s_menuLevel = 0;
  s_activeFloatingMenu = slot;
  s_TopFloatingMenuItem = 0;
  s_currentFloatingMenuTopOffset = 0;
  s_TopMenuItem = 0;
  s_activeMenuItemIndex = 0;
  s_bMenuItemActive = TRUE;
  s_vForgetList();
  T_MENU_vUpdateActiveMenuList();
  // A "Go To" menu without its own handler goes to its first item's action.
  if (f.pFloatingMenuName == GoTo_ && f.GoToKeyHandler == nullptr) {
    const MENU_ITEM* pFirst = f.list.pFirstItem;
    // The count checked above guarantees a first item exists.
    if (pFirst->control == M_ACTION) f.GoToKeyHandler = pFirst->parameters.action.pt2Function;
    if (pFirst->control == M_ACTION_EXT) f.GoToKeyHandler = pFirst->parameters.actionExt.pt2Function;
  }
  s_vRegisterListKeys();
  s_vRegisterCursorKey(true);
  s_vLayerOn(SUB_MENU_LAYER, T_MENU_vDrawSubMenuLayer);
  s_vRedraw();
}

void s_vActivateInfoMenu(const MSG_ACTIVATE_INFO_MENU* r) {
  // Runs only from s_vHandle, under RES_MENU. An open info menu is not replaced.
  if (s_activeMenu == INFO_MENU) return;
  // The bottom row is set from the request's count of active items.
  s_BottomInfoMenuItem = static_cast<S32>(r->u8numActiveMenus) - 1;
  S32 slot = -1;
  for (S32 i = 0; i <= s_InfoMenuIndex && i < kInfoMenus && slot < 0; ++i) {
    if (r->pInfoMenuName != nullptr && s_infoMenus[i].pInfoMenuName == r->pInfoMenuName) slot = i;
  }
  // An info menu the task does not hold opens nothing.
  if (slot < 0) return;
  INFO_MENU_TYPE& m = s_infoMenus[slot];
  m.bDisplayAltName = r->bDisplayAltName;
  if (m.bDisplayAltName) s_vStoreAltName(m.aStrAltName, r->aStrAltName);
  // Only the titles named in the request are marked active; every other item of the menu is hidden
  // until the next activation names it.
  for (MENU_ITEM* p = m.list.pFirstItem; p != nullptr; p = p->pNextMenu) {
    p->bActive = FALSE;
    for (U32 k = 0; r->pActiveMenus != nullptr && k < r->u8numActiveMenus; ++k) {
      if (r->pActiveMenus[k] == p->pMenuTitle) p->bActive = TRUE;
    }
  }
  s_menuLevel = 0;
  s_vSetActiveMenu(INFO_MENU);
  s_activeInfoMenu = slot;
  s_TopInfoMenuItem = 0;
  s_currentInfoMenuTopOffset = 0;
  s_bMenuItemActive = TRUE;
  s_activeMenuItemIndex = 0;
  s_vForgetList();
  T_MENU_vUpdateActiveMenuList();
  s_vRegisterListKeys();
  s_vRegisterCursorKey(true);
  s_vLayerOn(SUB_MENU_LAYER, T_MENU_vDrawSubMenuLayer);
  s_vRedraw();
}

}  // namespace

void T_MENU_vSetJumpReady(BOOLEAN bReady) {
  MenuLock lock(RES_MENU);
  s_bJumpIntoSubMenuReady = bReady;
}

void T_MENU_vJumpIntoSubMenu(LANGUAGE_TEXT pMenuName, BOOLEAN bKeyRegister) {
  MenuLock lock(RES_MENU);
  if (!s_bJumpIntoSubMenuReady) {
    // A jump that was not prepared does nothing.
    s_bJumpIntoSubMenuReady = FALSE;
    return;
  }
  // The main menu opens with its focus on the item rows, so the sub-menu's calling kind is
  // MAIN_MENU.
  s_vOpenMainMenu();
  s_bMenuItemActive = TRUE;
  T_MENU_vUpdateActiveMenuList();
  S32 slot = -1;
  // Each name holds at most one slot, so the scan finds at most one match.
  for (S32 i = 0; i <= s_SubMenuIndex && i < kSubMenus; ++i) {
    if (s_subMenus[i].menuRegistered && s_subMenus[i].pSubMenuName == pMenuName) slot = i;
  }
  if (slot < 0) return;
  // An empty slot gives a bad click and leaves the main menu open.
  T_MENU_vActivateSubMenu(slot);
  // With keys requested, the quick key set replaces the list keys.
  if (bKeyRegister) {
    s_vRegisterQuickKeys();
    s_vRegisterCursorKey(true);
  }
  // The ready flag is consumed, so a second jump needs T_MENU_vSetJumpReady again.
  s_bJumpIntoSubMenuReady = FALSE;
}
// --- moving the selection ------------------------------------------------------------

namespace {

void s_vRecordRange() {
  // Levels 0 to kLevels fit MenuItemRange; any other level records nothing.
  if (s_menuLevel < 0 || s_menuLevel > kLevels) return;
  MenuItemRange[s_menuLevel] = {s_BottomMenuItem, s_rTop(), s_activeMenuItemIndex};
}

// Registers the cursor key to suit the selected item: without repeat for a
// left/right action (its press and release are the action), with repeat
// and acceleration again once another item is selected.
bool s_bReregisterCursorForSelection() {
  const MENU_ITEM* p = s_pSelected();
  // A left/right action item needs the plain registration, and it is made only once per run of
  // such items.
  if (p != nullptr && p->control == M_LEFT_RIGHT_ACTION) {
    if (!s_bReregisterCursorKey) {
      s_vRegisterCursorKey(false);
      s_bReregisterCursorKey = TRUE;
    }
    return true;
  }
  // Repeat is restored only when it had been switched off.
  if (s_bReregisterCursorKey) {
    s_vRegisterCursorKey(true);
    s_bReregisterCursorKey = FALSE;
  }
  return false;
}

void s_vAfterMove(int nRows) {
  if (s_activeMenu == MAIN_MENU) {
    // In the main menu, each move stores the selected item's title, which is how rebuilds find the
    // selection again.
    if (const MENU_ITEM* p = s_pSelected()) s_pActiveItemTitle = p->pMenuTitle;
  }
  s_vSetBottomRow(nRows);
  s_vRecordRange();
}

}  // namespace

BOOLEAN T_MENU_bMoveUpMenuList(U8 u8MaxMenuItems) {
  MenuLock lock(RES_MENU);
  S32& top = s_rTop();
  BOOLEAN bMoved = FALSE;
  // At the first row, the main menu moves the focus to the tab row. The other kinds return FALSE
  // and leave wrapping to s_vUpDown.
  if (s_activeMenuItemIndex <= 0) {
    if (s_activeMenu == MAIN_MENU) {
      s_bMenuItemActive = FALSE;
      s_pActiveItemTitle = nullptr;
      top = 0;
      s_activeMenuItemIndex = 0;
      bMoved = TRUE;
    }
  } else {
    // Example: top 3 and selection 3. The page scrolls up one, giving top 2 and selection 2.
    if (s_activeMenuItemIndex == top) --top;
    --s_activeMenuItemIndex;
    bMoved = TRUE;
    s_vAfterMove(u8MaxMenuItems);
  }
  s_bReregisterCursorForSelection();
  return bMoved;
}

BOOLEAN T_MENU_bMoveDownMenuList(U8 u8MaxMenuItems) {
  MenuLock lock(RES_MENU);
  S32& top = s_rTop();
  BOOLEAN bMoved = FALSE;
  // At the last item nothing moves. At the bottom row the page scrolls down by one.
  if (s_activeMenuItemIndex < s_numActiveMenuItems - 1) {
    if (s_activeMenuItemIndex == s_BottomMenuItem) ++top;
    ++s_activeMenuItemIndex;
    bMoved = TRUE;
    s_vAfterMove(u8MaxMenuItems);
  }
  // Even a move refused by either function registers the cursor key to suit the current selection.
  s_bReregisterCursorForSelection();
  return bMoved;
}

void T_MENU_vRegisterCursorKeyleftRightAction(void) {
  MenuLock lock(RES_MENU);
  s_bReregisterCursorForSelection();
}

// --- stepping values -------------------------------------------------------------------

namespace {

// The new display value, through double, into the item's internal units.
void s_vStoreInternal(DB_DATA_TYPE* value, double dDisplay, DATA_TYPE dataType, DATA_FORMAT format,
                      UNIT_TYPE units) {
  // Example: a display value of -5 into an unsigned entry stores 0; 3e9 into a signed entry stores
  // the S32 maximum. The float format takes the converted value unchanged.
  const double d = dConvertToInternal(dDisplay, dataType, units);
  if (format == DF_FLOAT) {
    value->RawData = 0;
    value->fVal = static_cast<float>(d);
  } else if (format == DF_UNSIGNED32) {
    value->RawData = 0;
    value->u32Val = d <= 0.0 ? 0u : d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<U32>(d);
  } else {
    value->RawData = 0;
    value->s32Val = d <= -2147483648.0  ? std::numeric_limits<S32>::min()
                    : d >= 2147483647.0 ? std::numeric_limits<S32>::max()
                                        : static_cast<S32>(d);
  }
}

void s_vSetDisplay(DB_DATA_TYPE* p, DATA_FORMAT format, S64 n, float f) {
  // The whole raw word is cleared first, so the bytes a narrower member leaves unused are zero.
  p->RawData = 0;
  if (format == DF_FLOAT) {
    p->fVal = f;
  } else if (format == DF_UNSIGNED32) {
    p->u32Val = static_cast<U32>(n);
  } else {
    p->s32Val = static_cast<S32>(n);
  }
}

S64 s_n(const DB_DATA_TYPE& v, DATA_FORMAT format) {
  // Every caller uses this only for the two integer formats.
  return format == DF_UNSIGNED32 ? static_cast<S64>(v.u32Val) : static_cast<S64>(v.s32Val);
}

// One step series: bUp towards max, else towards min. Integer results are
// computed wide and held inside the limits; a zero step moves nothing.
BOOLEAN s_bStep(bool bUp, DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                DATA_FORMAT format, UNIT_TYPE units, const DB_DATA_TYPE* minValue,
                const DB_DATA_TYPE* maxValue, const DB_DATA_TYPE* stepValue, U32 u32Count) {
  BOOLEAN bMoved = FALSE;
  if (format == DF_FLOAT) {
    const float fValue = unitsValue->fVal;
    const float fStep = stepValue->fVal;
    const float fLimit = bUp ? maxValue->fVal : minValue->fVal;
    // Example, upward: value 2.3, step 0.5, count 1. lrintf(2.3 / 0.5) = 5, plus 1 gives 6 steps,
    // so the new value is 3.0; anything past the maximum becomes the maximum.
    float fNew = fLimit;
    // A zero or non-finite step is refused before anything is written.
    if (fStep == 0.0f || !std::isfinite(fStep)) return FALSE;
    // A value already at or past the limit in the step's direction is set to that limit and
    // reported as not moved.
    if (bUp ? fValue < fLimit : fValue > fLimit) {
      const double dSteps = static_cast<double>(lrintf(fValue / fStep)) +
                            (bUp ? static_cast<double>(u32Count) : -static_cast<double>(u32Count));
      fNew = static_cast<float>(dSteps * fStep);
      if (bUp ? fNew > fLimit : fNew < fLimit) fNew = fLimit;
      bMoved = TRUE;
    }
    s_vSetDisplay(unitsValue, format, 0, fNew);
    s_vStoreInternal(value, fNew, dataType, format, units);
    return bMoved;
  }
  const S64 nStep = s_n(*stepValue, format);
  if (nStep == 0) return FALSE;
  const S64 nValue = s_n(*unitsValue, format);
  // The increment passes no minimum, but the upward direction never reads it.
  const S64 nMin = minValue != nullptr ? s_n(*minValue, format) : 0;
  const S64 nMax = s_n(*maxValue, format);
  S64 nNew = bUp ? nMax : nMin;
  // Example: value 7, step 5, count 3. Upward with a maximum of 20, 7 + 15 = 22 is held at 20.
  // Downward with a minimum of 0, 7 - 15 = -8 is held at 0.
  if (bUp ? nValue < nMax : nValue > nMin) {
    // A step of more than the whole range still lands on the limit: a
    // result past the 64-bit range saturates in the direction it moves
    // (the unit's processor has no 128-bit integers), so nothing wraps.
    S64 delta = 0;
    S64 n = 0;
    bool bOver = __builtin_mul_overflow(nStep, static_cast<S64>(u32Count), &delta);
    if (!bOver)
      bOver = bUp ? __builtin_add_overflow(nValue, delta, &n) : __builtin_sub_overflow(nValue, delta, &n);
    if (bOver) n = bUp == (nStep > 0) ? INT64_MAX : INT64_MIN;
    // A downward result outside either limit lands on the minimum.
    nNew = bUp ? (n > nMax ? nMax : n) : (n < nMin || n > nMax ? nMin : n);
    bMoved = TRUE;
  }
  // The display copy and the internal value are both written, even when nothing moved, so they
  // stay consistent with each other.
  s_vSetDisplay(unitsValue, format, nNew, 0.0f);
  s_vStoreInternal(value, static_cast<double>(nNew), dataType, format, units);
  return bMoved;
}

}  // namespace

BOOLEAN T_MENU_bIncrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* maxValue,
                               DB_DATA_TYPE* stepValue, U32 u32Count) {
  // The upward step reads no minimum.
  return s_bStep(true, dataType, value, unitsValue, dataFormat, currentUnits, nullptr, maxValue, stepValue,
                 u32Count);
}

BOOLEAN T_MENU_bDecrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* minValue,
                               DB_DATA_TYPE* maxValue, DB_DATA_TYPE* stepValue, U32 u32Count) {
  return s_bStep(false, dataType, value, unitsValue, dataFormat, currentUnits, minValue, maxValue, stepValue,
                 u32Count);
}

// Splits a variable-step slider's range at two thresholds. When a press would cross one, it sets
// the selected item's value to the threshold, cuts the press to one step, and returns the level
// beyond.
STEP_LEVEL T_MENU_eGetStepLevel(DB_DATA_TYPE val, DB_DATA_TYPE lowerStep, DB_DATA_TYPE upperStep,
                                U32* increment, BOOLEAN bUp) {
  MenuLock lock(RES_MENU);
  const float v = val.fVal;
  const float lower = lowerStep.fVal;
  const float upper = upperStep.fVal;
  // Thresholds are approached from as many step counts away as the current press moves.
  const float count = static_cast<float>(*increment);
  // The value's region: at or below lower is level 1, at or below upper is level 2, above that is
  // level 3.
  const STEP_LEVEL eRegion = v <= lower ? VAR_STEP_1 : v <= upper ? VAR_STEP_2 : VAR_STEP_3;
  // Crossing a threshold takes one step from the threshold itself.
  auto cross = [&](float fThreshold, STEP_LEVEL eLevel) {
    *increment = 1;
    // The value written is that of the selected item, which is the slider this press steps.
    if (MENU_ITEM* p = s_pSelected()) {
      s_vStoreInternal(&p->value, fThreshold, p->DataType, p->dataFormat, p->units);
    }
    return eLevel;
  };
  if (bUp) {
    // Example, upward with lower 10, upper 50 and count 2: a value of 9 is in level 1 and 9 > 10 -
    // 2, so the value becomes 10, the count 1, and level 2 is returned.
    if (eRegion == VAR_STEP_1 && v > lower - count) return cross(lower, VAR_STEP_2);
    if (eRegion == VAR_STEP_2 && v >= upper - 5.0f * count) return cross(upper, VAR_STEP_3);
  } else {
    if (eRegion == VAR_STEP_3 && v < upper + 10.0f * count) return cross(upper, VAR_STEP_2);
    if (eRegion == VAR_STEP_2 && v < lower + 5.0f * count) return cross(lower, VAR_STEP_2);
  }
  return eRegion;
}

// --- keys ---------------------------------------------------------------------------------

namespace {

// The value of a selector's choice k, or FALSE when the item has no values.
bool s_bChoiceValue(const MENU_ITEM* p, U32 k, U32* pu32) {
  const M_SELECTION_BOX_PARAMETERS& s = p->parameters.selector;
  // No value table, or an index past the choices, gives FALSE without writing.
  if (s.pSelectionValueArray == nullptr || k >= s.numberSelections) return false;
  *pu32 = s.pSelectionValueArray[k];
  return true;
}

void s_vWriteEntry(FOURCHARID id, DB_DATA_TYPE value) {
  // An id of 0 marks an item bound to no entry; nothing is written.
  if (id != 0) H_DATABASE_bUpdateValue(id, value, P_NORMAL);
}

// The settings of the NMEA ports, "SO01" to "SO14".
bool s_bIsPortEntry(FOURCHARID id) {
  // The first character is in the low byte of the id. Example: "SO07" reads S, O, 0, 7 and gives
  // port 7, which is in range.
  const char aName[4] = {static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                         static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF)};
  if (aName[0] != 'S' || aName[1] != 'O' || aName[2] < '0' || aName[2] > '9' || aName[3] < '0' ||
      aName[3] > '9') {
    return false;
  }
  const int n = (aName[2] - '0') * 10 + (aName[3] - '0');
  return n >= 1 && n <= 14;
}

// A selection's value into its entry; the port entries keep bits 2 to 4 of
// the stored word and take only the two lowest bits of the choice.
void s_vWriteSelection(MENU_ITEM* p) {
  const FOURCHARID id = p->parameters.selector.FourCharId;
  DB_DATA_TYPE word = p->value;
  // Only the port entries get the merge below; any other entry takes the choice's whole word.
  if (s_bIsPortEntry(id)) {
    U32 u32Stored = 0;
    H_DATABASE_bFetchU32(id, &u32Stored, nullptr, nullptr);
    word.RawData = 0;
    // Example: a choice value of 6 keeps 6 & 3 = 2, a stored word of 0x1F keeps 0x1C, and 0x1E is
    // written.
    word.u32Val = (p->value.u32Val & 3u) | (u32Stored & 0x1Cu);
  }
  s_vWriteEntry(id, word);
}

// Steps a selector to choice k and writes it.
bool s_bSelect(MENU_ITEM* p, U32 k) {
  U32 u32 = 0;
  if (!s_bChoiceValue(p, k, &u32)) return false;
  // The index, the value and the entry are changed together, so the row shows the choice just
  // written.
  p->parameters.selector.CurSelection = static_cast<U8>(k);
  p->value.RawData = 0;
  p->value.u32Val = u32;
  s_vWriteSelection(p);
  return true;
}

// Returns 0 for controls bound to no entry, and s_vWriteEntry writes nothing for 0.
FOURCHARID s_idOf(const MENU_ITEM* p) {
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
    case M_SLIDER_VARIABLE_STEP:
      return p->parameters.slider.FourCharId;
    case M_PROGRESS_BAR:
      return p->parameters.progress.FourCharId;
    case M_NUMERIC_ENTRY:
      return p->parameters.numEntry.FourCharId;
    case M_SELECTION_BOX:
      return p->parameters.selector.FourCharId;
    default:
      return 0;
  }
}

bool s_bIsSlider(const MENU_ITEM* p) {
  return p->control == M_SLIDER || p->control == M_SLIDER_IMMEDIATE || p->control == M_SLIDER_VARIABLE_STEP;
}

// The layer shows the question, and the flag routes the next keys to answer it.
void s_vConfirmOn() {
  s_vLayerOn(CONFIRM_MENU_LAYER, T_MENU_vDrawConfirmMenuLayer);
  s_bConfirmActive = TRUE;
}
void s_vConfirmOff() {
  s_vLayerOff(CONFIRM_MENU_LAYER);
  s_bConfirmActive = FALSE;
}

// A missing callback is skipped.
void s_vCall(MENU_ACTION_FUNCTION pfn) {
  if (pfn != nullptr) pfn();
}

// Opens choice k of a sub-menu item: the slot registered under its own name
// (choice 0's slot when the item kept no names).
void s_vOpenChoice(const MENU_ITEM* p, U32 k) {
  const M_SUB_MENU_PARAMETERS& s = p->parameters.submenu;
  S32 slot = -1;
  // A choice index past the item's choices gives -1, which T_MENU_vActivateSubMenu refuses with a
  // bad click.
  if (k < s.numberChoices) {
    slot = s.pSubMenuNames != nullptr ? s_s32SubMenuSlot(s.pSubMenuNames[k]) : (k == 0 ? s.subMenuID : -1);
  }
  T_MENU_vActivateSubMenu(slot);
}

void s_vBackToTabRow() {
  s_bMenuItemActive = FALSE;
  s_pActiveItemTitle = nullptr;
  s_activeMenuItemIndex = 0;
  s_TopMenuItem = 0;
  // The bottom row is at most 6, and 0 for an empty list.
  s_BottomMenuItem = s_numActiveMenuItems > 0 ? std::min<S32>(6, s_numActiveMenuItems - 1) : 0;
}

// --- MENU -------------------------------------------------------------------------------

void s_vMenuKey() {
  // MENU opens the X-press menu when none is open, opens the main menu from the X-press menu, and
  // closes the main menu with its sub-menus. The remaining kinds answer with a bad click.
  switch (s_activeMenu) {
    case NO_MENU:
      T_MENU_vActivateHotMenu();
      s_vGoodClick();
      return;
    case EXPRESS_MENU:
      if (!s_bConfirmActive) {
        s_vOpenMainMenu();
      } else {
        T_MENU_vRemoveMenus();
      }
      s_vGoodClick();
      return;
    case MAIN_MENU:
    case MAIN_SUB_MENU:
    case MAIN_SUB_MENU_1:
    case MAIN_SUB_MENU_2:
    case MAIN_SUB_MENU_3:
    case EXPRESS_SUB_MENU:
      T_MENU_vRemoveMenus();
      s_vGoodClick();
      return;
    default:
      s_vBadClick();
      return;
  }
}

// --- EXIT -------------------------------------------------------------------------------

void s_vCloseLevel() {
  // The level counter is decremented first; it then indexes the entries pushed when this level
  // opened.
  --s_menuLevel;
  const ACTIVE_MENU eBack = s_callingMenu[s_menuLevel];
  s_callingMenu[s_menuLevel] = NO_MENU;
  // The item that opened the level is selected again when the rebuild finds it.
  s_pReselectItem = s_subMenuCallingItem[s_menuLevel];
  s_subMenuCallingItem[s_menuLevel] = nullptr;
  s_vSetActiveMenu(eBack);
  // Going back to a top menu takes the sub-menu layer away and restores the index saved when the
  // sub-menu was opened.
  if (!s_bIsMainSubKind(eBack)) {
    s_vLayerOff(SUB_MENU_LAYER);
    s_activeMenuItemIndex = s_u32LastMainMenuIndex;
  }
  T_MENU_vUpdateActiveMenuList();
  // Inside a deeper sub-menu, the selection is checked against the range recorded for that level,
  // and the bottom row is recomputed.
  if (s_menuLevel > 0 && s_menuLevel <= kLevels) {
    const S32 i = MenuItemRange[s_menuLevel].s32_LastActiveMenuIndex;
    if (i >= 0 && i < s_numActiveMenuItems) s_activeMenuItemIndex = i;
    s_vSetBottomRow(s_nRows());
  }
}

// EXIT undoes one thing at a time, in this order: the question, then an unfolded row, then the
// level or the menu.
void s_vExitKey() {
  s_bMenuHidden = FALSE;
  // The kind is read before the quick setup branch below sets NO_MENU, so the switch acts on the
  // menu that was open.
  const ACTIVE_MENU eOpen = s_activeMenu;
  // The quick setup opened here is taken away by the startup task.
  if (s_bQuickConfigMenuDisplayed) {
    T_STARTUP_vRemoveQuickConfigMenu();
    s_bQuickConfigMenuDisplayed = FALSE;
    s_vSetActiveMenu(NO_MENU);
  }
  MENU_ITEM* p = s_pSelected();
  switch (eOpen) {
    case EXPRESS_SUB_MENU:
    case MAIN_SUB_MENU:
    case MAIN_SUB_MENU_1:
    case MAIN_SUB_MENU_2:
    case MAIN_SUB_MENU_3:
    case INFO_SUB_MENU:
      if (s_bConfirmActive) {
        s_vConfirmOff();
      } else if (s_bExpanded(p)) {
        s_vCollapse(p);
      } else {
        s_vCloseLevel();
      }
      break;
    case EXPRESS_MENU:
    case INFO_MENU:
    case FLOATING_MENU:
    case SINGLE_CENTERED_MENU:
      if (s_bConfirmActive) {
        s_vConfirmOff();
      } else if (s_bExpanded(p)) {
        s_vCollapse(p);
      } else {
        // The handler is read before the close, since the close changes the kind.
        MENU_ACTION_FUNCTION pfnExit = nullptr;
        if (eOpen == FLOATING_MENU) {
          pfnExit = s_floatingMenus[s_activeFloatingMenu].ExitKeyHandler;
          T_NAV_vClearGoToMenu();
        }
        // The menu is closed unless a quick setup has opened meanwhile.
        if (s_activeMenu != QUICK_SETUP_MENU) T_MENU_vDoRemoveMenus(FALSE);
        // The handler runs after the close, so it may open another menu.
        s_vCall(pfnExit);
      }
      break;
    case MAIN_MENU:
      if (s_bConfirmActive) {
        s_vConfirmOff();
      } else if (s_bMenuItemActive) {
        if (s_bExpanded(p)) {
          s_vCollapse(p);
        } else {
          // A row that is not unfolded hands the focus back to the tab row.
          s_vBackToTabRow();
        }
      } else {
        // On the tab row, EXIT closes the main menu.
        T_MENU_vRemoveMenus();
      }
      break;
    default:
      break;
  }
  s_vGoodClick();
}

// --- up and down -------------------------------------------------------------------------

void s_vWrapToLast(int nRows) {
  // Wraps from the first row to the last. The quick setup pages back by its own row count; other
  // kinds page back by the page size, unless the list is short.
  const S32 n = s_numActiveMenuItems;
  s_activeMenuItemIndex = n - 1;
  S32& top = s_rTop();
  if (s_activeMenu == QUICK_SETUP_MENU) {
    top = n > nRows ? n - nRows : 0;
  } else {
    top = n < 8 ? 0 : n - T_MENU_PAGE_ROWS;
  }
  s_BottomMenuItem = n - 1;
  s_vRecordRange();
  s_bReregisterCursorForSelection();
}

// Example: 10 items and 4 rows give rows 0 to 3 on the page.
void s_vWrapToFirst(int nRows) {
  const S32 n = s_numActiveMenuItems;
  s_activeMenuItemIndex = 0;
  s_rTop() = 0;
  s_BottomMenuItem = std::min<S32>(n, nRows) - 1;
  s_vRecordRange();
  s_bReregisterCursorForSelection();
}

void s_vUpDown(bool bUp) {
  // Every up or down press resets the hold-off that blocks side presses.
  s_timer = s_u64Now();
  if (s_bConfirmActive) {
    s_vBadClick();
    return;
  }
  s_bShowMenuList = TRUE;
  // The single-centred menu has one item, and with no menu there is nothing to move.
  if (s_activeMenu == SINGLE_CENTERED_MENU || s_activeMenu == NO_MENU) return;
  const S32 n = s_numActiveMenuItems;
  MENU_ITEM* p = s_pSelected();
  // From the tab row, down enters at the first item and up enters at the last.
  if (s_activeMenu == MAIN_MENU && !s_bMenuItemActive) {
    if (n <= 0) {
      s_vBadClick();
      return;
    }
    s_bMenuItemActive = TRUE;
    if (bUp) {
      // The index is set one past the end, so that T_MENU_bMoveUpMenuList steps it back to the
      // last item and records its title and range.
      s_activeMenuItemIndex = n;
      s_TopMenuItem = n < 8 ? 0 : n - T_MENU_PAGE_ROWS;
      s_BottomMenuItem = n;
      T_MENU_bMoveUpMenuList(T_MENU_PAGE_ROWS);
    } else {
      s_activeMenuItemIndex = 0;
      s_TopMenuItem = 0;
      s_vAfterMove(T_MENU_PAGE_ROWS);
      s_bReregisterCursorForSelection();
    }
    s_vGoodClick();
    return;
  }
  // An expanded list steps its highlighted choice.
  const bool bSubExpanded = s_bExpanded(p) && (p->control == M_SUB_MENU ||
                                               (p->control == M_SUB_MENU_HOT && s_activeMenu != MAIN_MENU));
  const bool bListExpanded =
      s_bExpanded(p) && (p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN);
  if (bSubExpanded || bListExpanded) {
    const U32 nChoices =
        bSubExpanded ? p->parameters.submenu.numberChoices : p->parameters.actionList.numberChoices;
    if (bUp) {
      // Choices run from 0 to the count minus 1, with a bad click at either end and no wrap.
      if (p->value.u32Val == 0) {
        s_vBadClick();
      } else {
        --p->value.u32Val;
        s_vGoodClick();
      }
    } else if (p->value.u32Val + 1 >= nChoices) {
      s_vBadClick();
    } else {
      ++p->value.u32Val;
      s_vGoodClick();
    }
    return;
  }
  if (s_activeMenu == MAIN_MENU) {
    if (bUp) {
      if (T_MENU_bMoveUpMenuList(T_MENU_PAGE_ROWS)) {
        s_vGoodClick();
      } else {
        s_vBadClick();
      }
    } else if (s_activeMenuItemIndex >= n - 1) {
      s_vBackToTabRow();
      s_vGoodClick();
    } else {
      T_MENU_bMoveDownMenuList(T_MENU_PAGE_ROWS);
      s_vGoodClick();
    }
    return;
  }
  // Every other kind wraps at both ends.
  if (n <= 0) {
    s_vBadClick();
    return;
  }
  const int nRows = s_nRows();
  if (bUp) {
    if (s_activeMenuItemIndex <= 0) {
      s_vWrapToLast(nRows);
      s_vGoodClick();
    } else if (T_MENU_bMoveUpMenuList(T_MENU_PAGE_ROWS)) {
      s_vGoodClick();
    } else {
      s_vBadClick();
    }
  } else if (s_activeMenuItemIndex >= n - 1) {
    s_vWrapToFirst(nRows);
    s_vGoodClick();
  } else if (T_MENU_bMoveDownMenuList(static_cast<U8>(nRows))) {
    s_vGoodClick();
  } else {
    s_vBadClick();
  }
}

// --- right and left -----------------------------------------------------------------------

void s_vClick(bool bFirst) {
  // Only the first message of a repeat series clicks, so a held key does not click on every
  // repeat.
  if (bFirst) s_vGoodClick();
}

void s_vNextTab(bool bRight) {
  // With no visible tab, nothing happens and there is no click.
  if (s_lastTabIndex < 0) return;
  S32 i = s_activeTab;
  for (S32 n = 0; n <= s_lastTabIndex; ++n) {
    // Example: last index 4, active 4, moving right: wraps to 0, then skips hidden tabs. The loop
    // makes lastTabIndex + 1 steps at most, and the last of them returns to the start.
    i = bRight ? (i >= s_lastTabIndex ? 0 : i + 1) : (i <= 0 ? s_lastTabIndex : i - 1);
    if (s_mainMenuTabs[i].bTabActive) {
      s_activeTab = i;
      break;
    }
  }
  s_vGoodClick();
  // The new tab's list is built; with the focus on the tab row, no item is selected.
  T_MENU_vUpdateActiveMenuList();
}

// Steps a slider, progress bar or numeric entry; FALSE when the value did
// not move.
bool s_bStepItem(MENU_ITEM* p, bool bUp, U32 u32Count) {
  DB_DATA_TYPE* pMin = nullptr;
  DB_DATA_TYPE* pMax = nullptr;
  DB_DATA_TYPE* pStep = nullptr;
  // Sliders use the default branch.
  switch (p->control) {
    case M_PROGRESS_BAR:
      pMin = &p->parameters.progress.minValue;
      pMax = &p->parameters.progress.maxValue;
      pStep = &p->parameters.progress.stepValue;
      break;
    case M_NUMERIC_ENTRY:
      pMin = &p->parameters.numEntry.minValue;
      pMax = &p->parameters.numEntry.maxValue;
      pStep = &p->parameters.numEntry.stepValue;
      break;
    default:
      pMin = &p->parameters.slider.minValue;
      pMax = &p->parameters.slider.maxValue;
      pStep = &p->parameters.slider.stepValue;
      break;
  }
  if (bUp) {
    return T_MENU_bIncrementValue(p->DataType, &p->value, &p->unitsValue, p->dataFormat, p->units, pMax,
                                  pStep, u32Count) == TRUE;
  }
  return T_MENU_bDecrementValue(p->DataType, &p->value, &p->unitsValue, p->dataFormat, p->units, pMin, pMax,
                                pStep, u32Count) == TRUE;
}

// A variable-step slider's step for this press: the level at its value,
// as a float of display units.
void s_vSetVariableStep(MENU_ITEM* p, bool bUp, U32* pu32Count) {
  // The level is computed on float copies of the value and thresholds, whatever the item's format.
  M_SLIDER_PARAMETERS& s = p->parameters.slider;
  DB_DATA_TYPE val{};
  val.fVal =
      p->dataFormat == DF_FLOAT ? p->unitsValue.fVal : static_cast<float>(s_n(p->unitsValue, p->dataFormat));
  DB_DATA_TYPE lower{};
  DB_DATA_TYPE upper{};
  lower.fVal =
      p->dataFormat == DF_FLOAT ? s.accelStep1.fVal : static_cast<float>(s_n(s.accelStep1, p->dataFormat));
  upper.fVal =
      p->dataFormat == DF_FLOAT ? s.accelStep2.fVal : static_cast<float>(s_n(s.accelStep2, p->dataFormat));
  // A threshold crossing may cut the count to 1.
  const STEP_LEVEL e = T_MENU_eGetStepLevel(val, lower, upper, pu32Count, bUp ? TRUE : FALSE);
  // The step becomes the returned level's number itself.
  s_vSetDisplay(&s.stepValue, p->dataFormat, static_cast<S64>(e), static_cast<float>(e));
}

void s_vActionRight(MENU_ITEM* p, MENU_ACTION_FUNCTION pfn, BOOLEAN bConfirm, bool bFirst) {
  s_bShowMenuList = TRUE;
  // A confirmed action takes two presses: the first shows the question and the second runs the
  // action.
  if (bConfirm) {
    if (s_bConfirmActive) {
      s_vConfirmOff();
      s_vCall(pfn);
      s_repeatActive = FALSE;
    } else {
      s_vConfirmOn();
      s_vClick(bFirst);
    }
    return;
  }
  // An info menu closes before its action runs, so the action may open another menu.
  if (s_activeMenu == INFO_MENU) T_MENU_vRemoveMenus();
  s_vCall(pfn);
}

// The controls right and left treat alike: sliders step (written on
// release), progress bars and numeric entries step and are written (a
// numeric entry moving up also when it stood at its maximum), and a
// left/right action runs its side's press. FALSE for the other controls.
bool s_bStepOrPress(MENU_ITEM* p, bool bUp, U32 u32Count, bool bFirst) {
  bool bMoved = false;
  switch (p->control) {
    case M_SLIDER_VARIABLE_STEP:
      // The count may have been cut to 1 at a threshold before the step below.
      s_vSetVariableStep(p, bUp, &u32Count);
      [[fallthrough]];
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
      bMoved = s_bStepItem(p, bUp, u32Count);
      break;
    case M_PROGRESS_BAR:
    case M_NUMERIC_ENTRY:
      bMoved = s_bStepItem(p, bUp, u32Count);
      // A numeric entry moving up writes its value even when it was already at the maximum.
      if (bMoved || (bUp && p->control == M_NUMERIC_ENTRY)) s_vWriteEntry(s_idOf(p), p->value);
      break;
    case M_LEFT_RIGHT_ACTION: {
      const CONTINUOUS_ACTION& side =
          bUp ? p->parameters.leftRightAction.right : p->parameters.leftRightAction.left;
      // A side without a press callback gives a bad click; it still counts as handled, so the
      // caller looks no further.
      if (side.fnSelected == nullptr) {
        s_vBadClick();
      } else {
        s_bLeftRightActionStarted = TRUE;
        side.fnSelected();
      }
      return true;
    }
    default:
      return false;
  }
  if (bMoved) {
    s_vClick(bFirst);
  } else {
    s_vBadClick();
  }
  return true;
}

void s_vRight(MENU_ITEM* p, U32 u32Count, bool bFirst) {
  if (s_bStepOrPress(p, true, u32Count, bFirst)) return;
  switch (p->control) {
    case M_SELECTION_BOX: {
      M_SELECTION_BOX_PARAMETERS& s = p->parameters.selector;
      // A selector for the pane layout shows the whole list again.
      if (s.FourCharId == DBID_CVAS) s_bShowMenuList = TRUE;
      const U32 k = s.CurSelection;
      // Example with 3 choices at choice 2: right wraps to choice 0 only in a looping
      // single-centred menu; otherwise it gives a bad click. So does a box without a value table.
      if (k + 1 < s.numberSelections && s_bSelect(p, k + 1)) {
        s_vClick(bFirst);
      } else if (k + 1 >= s.numberSelections && s_bLoopSelections && s_bSelect(p, 0)) {
        s_vClick(bFirst);
      } else {
        s_vBadClick();
      }
      break;
    }
    case M_ACTION:
      s_vActionRight(p, p->parameters.action.pt2Function, p->parameters.action.confirm, bFirst);
      break;
    case M_ACTION_EXT:
      s_vActionRight(p, p->parameters.actionExt.pt2Function, p->parameters.actionExt.confirm, bFirst);
      break;
    case M_SUB_MENU: {
      s_bShowMenuList = TRUE;
      const M_SUB_MENU_PARAMETERS& s = p->parameters.submenu;
      // A single choice opens at once. With several choices, the first right unfolds them and the
      // second opens the highlighted one.
      if (s.numberChoices == 1) {
        // The index is saved so that s_vCloseLevel can restore it.
        s_u32LastMainMenuIndex = s_activeMenuItemIndex;
        s_vOpenChoice(p, 0);
        s_vClick(bFirst);
      } else if (s.bIsActive) {
        s_u32LastMainMenuIndex = s_activeMenuItemIndex;
        s_vOpenChoice(p, p->value.u32Val);
      } else {
        s_vExpand(p);
        s_vClick(bFirst);
      }
      break;
    }
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN: {
      M_ACTION_LIST_PARAMETERS& s = p->parameters.actionList;
      if (p->control == M_ACTION_LIST) s_bShowMenuList = TRUE;
      // The first right unfolds the choices, and any open question is dropped.
      if (!s.bIsActive) {
        s_vExpand(p);
        s_bConfirmActive = FALSE;
        s_vClick(bFirst);
        break;
      }
      const U32 k = p->value.u32Val;
      // A list without a confirmation array asks for none; missing
      // callbacks are skipped.
      const bool bConfirm = s.bConfirm != nullptr && k < s.numberChoices && s.bConfirm[k];
      const MENU_ACTION_FUNCTION pfn =
          s.pt2Function != nullptr && k < s.numberChoices ? s.pt2Function[k] : nullptr;
      if (bConfirm) {
        if (s_bConfirmActive) {
          s_vConfirmOff();
          // Read before the action runs, which may change the open kind.
          const bool bRestartHot = p->control == M_ACTION_LIST && s_activeMenu == EXPRESS_MENU;
          s_vCall(pfn);
          if (bRestartHot) {
            // After a confirmed action in a full X-press list, the X-press menu is closed and
            // opened again.
            T_MENU_vRemoveMenus();
            T_MENU_vActivateHotMenu();
          }
        } else {
          s_vConfirmOn();
          s_vClick(bFirst);
        }
      } else {
        // An info menu closes before its action runs, so the action may open another menu.
        if (s_activeMenu == INFO_MENU) T_MENU_vRemoveMenus();
        s_vCall(pfn);
      }
      break;
    }
    case M_CHECK_BOX:
    case M_CHECK_LIST:
      // Only the check box clicks here; both kinds hand the change to their callback.
      if (p->control == M_CHECK_BOX) s_vGoodClick();
      if (p->parameters.checkList.setCheck != nullptr)
        p->parameters.checkList.setCheck(p->parameters.checkList.context);
      break;
    default:
      break;
  }
}

void s_vLeft(MENU_ITEM* p, U32 u32Count, bool bFirst) {
  if (s_bStepOrPress(p, false, u32Count, bFirst)) return;
  switch (p->control) {
    case M_SELECTION_BOX: {
      M_SELECTION_BOX_PARAMETERS& s = p->parameters.selector;
      if (s.FourCharId == DBID_CVAS) s_bShowMenuList = TRUE;
      // Left does not wrap: at choice 0 it gives a bad click.
      if (s.CurSelection > 0 && s_bSelect(p, s.CurSelection - 1u)) {
        s_vClick(bFirst);
      } else {
        s_vBadClick();
      }
      break;
    }
    case M_ACTION:
    case M_ACTION_EXT:
      // Left on an action answers an open question with no and closes it.
      if (s_bConfirmActive) {
        s_vConfirmOff();
        s_bShowMenuList = TRUE;
        s_vClick(bFirst);
      } else {
        s_vBadClick();
      }
      break;
    case M_SUB_MENU:
      s_bShowMenuList = TRUE;
      // Left folds a row that unfolded several choices.
      if (p->parameters.submenu.bIsActive && p->parameters.submenu.numberChoices > 1) {
        s_vCollapse(p);
        s_vClick(bFirst);
      } else {
        s_vBadClick();
      }
      break;
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      s_bShowMenuList = TRUE;
      if (s_bConfirmActive) {
        s_vConfirmOff();
        s_vClick(bFirst);
      } else if (p->parameters.actionList.bIsActive) {
        s_vCollapse(p);
        s_vGoodClick();
      } else {
        s_vBadClick();
      }
      break;
    default:
      break;
  }
}

void s_vSide(bool bRight, U32 u32Count, bool bFirst) {
  // Right and left ignored just after an opening or an up/down move.
  if (s_u64Now() - s_timer <= kSideKeyHoldOffMs) return;
  // On the main menu's tab row, side keys change the tab.
  if (s_activeMenu == MAIN_MENU && !s_bMenuItemActive) {
    s_vNextTab(bRight);
    return;
  }
  MENU_ITEM* p = s_pSelected();
  if (p == nullptr) {
    s_vBadClick();
    return;
  }
  // In the X-press menu, the first side press switches to showing only the edited row.
  if (s_activeMenu == EXPRESS_MENU && s_bShowMenuList) s_bShowMenuList = FALSE;
  if (bRight) {
    s_vRight(p, u32Count, bFirst);
  } else {
    s_vLeft(p, u32Count, bFirst);
  }
}

// The end of a step series: sliders write their value, a left/right action
// its release.
void s_vEndSeries(MENU_ITEM* p) {
  // Only a side series has something to end.
  const U32 dir = s_u32LastCursorDown;
  if (p == nullptr || (dir != CURSOR_EAST && dir != CURSOR_WEST)) return;
  if (s_bIsSlider(p)) {
    // A slider writes its value only at the end of a series.
    s_vWriteEntry(p->parameters.slider.FourCharId, p->value);
  } else if (p->control == M_LEFT_RIGHT_ACTION && s_bLeftRightActionStarted) {
    s_bLeftRightActionStarted = FALSE;
    const CONTINUOUS_ACTION& side =
        dir == CURSOR_EAST ? p->parameters.leftRightAction.right : p->parameters.leftRightAction.left;
    s_vCall(side.fnRelease);
  }
}

void s_vCursorKey(const MSG_KEY_CHANGE* pMsg) {
  MENU_ITEM* p = s_pSelected();
  const U32 dir = static_cast<U32>(pMsg->cursor);
  const bool bSide = dir == CURSOR_EAST || dir == CURSOR_WEST;
  // Hot controls act only on the right direction; left, and releases of either side, are ignored.
  if (p != nullptr && bSide && (p->control == M_ACTION_HOT || p->control == M_SUB_MENU_HOT)) {
    if (dir != CURSOR_EAST) return;
    if (p->control == M_ACTION_HOT) {
      // A hot action runs only while the whole list is shown.
      if (s_bShowMenuList) s_vCall(p->parameters.action.pt2Function);
      return;
    }
    const M_SUB_MENU_PARAMETERS& s = p->parameters.submenu;
    s_vCall(s.pt2Function);
    s_bShowMenuList = TRUE;
    // A single choice opens at once; otherwise the first right press unfolds the choices and the
    // next one opens the highlighted choice.
    if (s.numberChoices == 1) {
      s_vOpenChoice(p, 0);
    } else if (s.bIsActive) {
      s_vOpenChoice(p, p->value.u32Val);
    } else {
      s_vExpand(p);
    }
    s_vGoodClick();
    return;
  }
  const bool bRelease = pMsg->state == KEY_UP;
  // A series ends on a release or on a change of direction during repeat. An immediate slider ends
  // one on every message, writing the value reached so far before stepping again, and its release
  // writes the last value.
  if (bRelease || (s_repeatActive && dir != s_u32LastCursorDown) ||
      (p != nullptr && p->control == M_SLIDER_IMMEDIATE)) {
    s_vEndSeries(p);
    if (bRelease) {
      s_repeatActive = FALSE;
      return;
    }
  }
  // The message starts or continues a series in its direction.
  s_repeatActive = TRUE;
  s_u32LastCursorDown = dir;
  const U32 u32Count = pMsg->count > kAccelerationStart ? pMsg->count - kAccelerationStart : 1;
  // Only a message with a count of 0 or 1 starts a series, and only that message clicks.
  const bool bFirst = pMsg->count <= 1;
  switch (dir) {
    case CURSOR_NORTH:
      s_vUpDown(true);
      break;
    case CURSOR_SOUTH:
      s_vUpDown(false);
      break;
    case CURSOR_EAST:
      s_vSide(true, u32Count, bFirst);
      break;
    case CURSOR_WEST:
      s_vSide(false, u32Count, bFirst);
      break;
    default:
      break;
  }
}

void s_vOtherKey(const MSG_KEY_CHANGE* pMsg) {
  // The other keys act on presses only.
  if (pMsg->state != KEY_DOWN) return;
  const MENU_ITEM* p = s_pSelected();
  switch (pMsg->key) {
    case kKeyGoTo:
      // With a floating menu open, both Go-To keys run its handler.
      if (s_activeMenu == FLOATING_MENU && s_floatingMenus[s_activeFloatingMenu].GoToKeyHandler != nullptr) {
        s_floatingMenus[s_activeFloatingMenu].GoToKeyHandler();
      } else {
        s_vBadClick();
      }
      return;
    case kKeyGoToWaypoint:
      if (s_activeMenu == FLOATING_MENU && s_floatingMenus[s_activeFloatingMenu].GoToKeyHandler != nullptr) {
        s_floatingMenus[s_activeFloatingMenu].GoToKeyHandler();
      } else if (s_activeMenu == INFO_MENU && p != nullptr && p->priority >= MENU_GO_TO_WAYPOINT &&
                 p->priority <= MENU_GOTO_ROUTE4) {
        T_NAV_vGoToWaypointInMenu();
        U_MENU_vClearMenus();
      } else {
        s_vBadClick();
      }
      return;
    case kKeyInfoClose:
      if (s_activeMenu == INFO_MENU) {
        s_vGoodClick();
        T_MENU_vRemoveMenus();
      } else {
        s_vBadClick();
      }
      return;
    default:
      s_vBadClick();
      return;
  }
}

}  // namespace

void T_MENU_vHandleKeys(MSG_KEY_CHANGE* pMsg) {
  MenuLock lock(RES_MENU);
  // While the menus are hidden, only EXIT gets through.
  if (s_bMenuHidden && pMsg->key != KEY_EXIT) return;
  // MENU works whether or not a menu is open; every other key needs an open menu.
  if (pMsg->key == KEY_MENU) {
    if (pMsg->state == KEY_DOWN) s_vMenuKey();
    return;
  }
  if (s_activeMenu == NO_MENU) return;
  if (pMsg->key == KEY_EXIT) {
    if (pMsg->state == KEY_DOWN) s_vExitKey();
    return;
  }
  if (pMsg->key == KEY_CURSOR) {
    s_vCursorKey(pMsg);
    return;
  }
  s_vOtherKey(pMsg);
}
// --- value texts ------------------------------------------------------------------------

namespace {

// The byte size of an item's value text, which bounds every write to it.
constexpr U32 kTextBytes = sizeof(MENU_ITEM{}.value_string);
// The bound used for writing the minimum and maximum texts.
constexpr U32 kLimitBytes = 24;

// The limits row for the current units: the first of those units, else the
// closing U_NONE row; -1 without a table.
int s_nLimitsRow(const MENU_LIMITS* pLimits, UNIT_TYPE units) {
  // Example: rows [U_FEET, U_METRES, U_NONE]. U_METRES gives row 1; U_KM gives row 2, the closing
  // row, whose limits then apply.
  if (pLimits == nullptr) return -1;
  int i = 0;
  for (; pLimits[i].Units != U_NONE; ++i) {
    if (pLimits[i].Units == units) return i;
  }
  return i;
}

bool s_bHasRow(const MENU_LIMITS* pLimits, UNIT_TYPE units) {
  if (pLimits == nullptr) return false;
  for (int i = 0; pLimits[i].Units != U_NONE; ++i) {
    if (pLimits[i].Units == units) return true;
  }
  return false;
}

// Precision of a step: the decimals its thousandths need.
U8 T_MENU_u8FindPrecision(float fStep) {
  // Example: 0.25 gives 250, which is divisible by 10 but not by 100, so 2 decimals; 0.5 gives 1
  // decimal; 2.0 gives 0; 0.125 gives 3.
  const long n = std::lround(static_cast<double>(fStep) * 1000.0);
  if (n % 1000 == 0) return 0;
  if (n % 100 == 0) return 1;
  if (n % 10 == 0) return 2;
  return 3;
}

// Bounded copies at whole characters, in the current language's text form.
void s_vSetText(char* pDest, U32 u32Size, const char* pSource) { U_MENU_vCopyText(pDest, u32Size, pSource); }
void s_vAppendText(char* pDest, U32 u32Size, const char* pSource) {
  // The text already there is measured in the language's form, and nothing is appended once it
  // fills the buffer.
  const U32 u32Used = U_WSTRING_u32w_strlen(pDest, FALSE);
  if (u32Used < u32Size) U_MENU_vCopyText(pDest + u32Used, u32Size - u32Used, pSource);
}
// A number formatted narrow, then in the language's form, bounded.
void s_vSetNumber(char* pDest, U32 u32Size, const char* zNarrow) {
  char aWide[U_MENU_PRECISION_BUFFER];
  // The narrow text is copied into a buffer of the precision size and widened there in place.
  std::snprintf(aWide, sizeof aWide, "%s", zNarrow);
  U_WSTRING_vReplaceNarrowWithWide(aWide);
  s_vSetText(pDest, u32Size, aWide);
}
void s_vFormatFloat(char* pDest, U32 u32Size, float f, U8 u8Precision) {
  char aText[U_MENU_PRECISION_BUFFER];
  U_MENU_vPrecisionFormat(aText, f, u8Precision);
  s_vSetText(pDest, u32Size, aText);
}
void s_vFormatInt(char* pDest, U32 u32Size, S64 n) {
  char aNarrow[24];
  // The value is formatted narrow first, then handed to s_vSetNumber for the language's form.
  std::snprintf(aNarrow, sizeof aNarrow, "%lld", static_cast<long long>(n));
  s_vSetNumber(pDest, u32Size, aNarrow);
}

// The common part of sliders, progress bars and numeric entries.
struct RANGE_FIELDS {
  // One view of the three range controls' parameter blocks. The step-level fields are null for
  // progress bars and numeric entries.
  FOURCHARID id;
  const MENU_LIMITS* pLimits;
  const MENU_STEP_LEVELS* pLevels;
  LANGUAGE_TEXT pSuffix;
  LANGUAGE_TEXT pLeft;
  LANGUAGE_TEXT pRight;
  DB_DATA_TYPE* pMin;
  DB_DATA_TYPE* pMax;
  DB_DATA_TYPE* pStep;
  DB_DATA_TYPE* pAccel1;
  DB_DATA_TYPE* pAccel2;
  char* zMin;
  char* zMax;
  U8* pu8Precision;
};

// Fetches the value, picks the limits row for the current units, fills the display value, limits,
// step and precision, writes the minimum and maximum texts, and builds the value text with its end
// label, suffix or units.
void s_vUpdateRange(MENU_ITEM* p, const RANGE_FIELDS& f, bool bSlider, BOOLEAN bForceUpdate) {
  const char* zSuffix = nullptr;
  bool bHidden = false;
  // For sliders, the Hidden suffix table means no value text at all.
  if (bSlider && f.pSuffix == Hidden) {
    bHidden = true;
  } else if (f.pSuffix != nullptr) {
    zSuffix = s_pText(f.pSuffix);
  }
  if (bSlider) {
    // During a key series, a slider keeps its stepped value rather than the stored one, unless
    // forced.
    if (!s_repeatActive || bForceUpdate) H_DATABASE_bFetch(f.id, &p->value, nullptr, nullptr);
  } else {
    DB_DATA_TYPE v{};
    BOOLEAN bValid = FALSE;
    // A progress bar or numeric entry whose entry fails or is invalid keeps everything it had.
    if (!H_DATABASE_bFetch(f.id, &v, &bValid, nullptr) || !bValid) return;
    p->value = v;
  }
  p->units = H_DATABASE_CurrentUnits(p->DataType);
  int iRow = s_nLimitsRow(f.pLimits, p->units);
  // Only a missing table gives -1; any units find at least the closing row.
  if (iRow < 0) return;
  // Example: a distance slider shown in km with no km row falls back to the metre row; one shown
  // in statute miles falls back to the feet row.
  if (bSlider && p->DataType == D_DISTANCE && !s_bHasRow(f.pLimits, p->units)) {
    const UNIT_TYPE eDistance = p->units;
    p->units = (eDistance == U_KM || eDistance == U_NAUT_MILES_M) ? U_METRES : U_FEET;
    iRow = s_nLimitsRow(f.pLimits, p->units);
  }
  const MENU_LIMITS& row = f.pLimits[iRow];
  // No units: an empty text of two zero bytes, since in a wide language the
  // widening reads its first two bytes.
  static constexpr char kNoUnits[2] = {0, 0};
  const char* zUnits = p->units != U_NONE ? H_DATABASE_pcUnitsString(p->units, nCurrentLanguage()) : kNoUnits;

  const double dDisplay =
      dConvertFromInternal(p->dataFormat == DF_FLOAT        ? static_cast<double>(p->value.fVal)
                           : p->dataFormat == DF_UNSIGNED32 ? static_cast<double>(p->value.u32Val)
                                                            : static_cast<double>(p->value.s32Val),
                           p->DataType, p->units);
  // The number of decimals comes from the row's increment, so the value texts show the step's
  // precision.
  const U8 u8Precision = T_MENU_u8FindPrecision(row.fIncrement);
  *f.pu8Precision = u8Precision;
  auto set = [&](DB_DATA_TYPE* pDest, double d) {
    if (pDest == nullptr) return;
    pDest->RawData = 0;
    if (p->dataFormat == DF_FLOAT) {
      pDest->fVal = static_cast<float>(d);
    } else if (p->dataFormat == DF_UNSIGNED32) {
      // Limits are saturated into the item's format in the same way as in s_vStoreInternal.
      pDest->u32Val = d <= 0.0 ? 0u : d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<U32>(d);
    } else {
      pDest->s32Val = d <= -2147483648.0  ? std::numeric_limits<S32>::min()
                      : d >= 2147483647.0 ? std::numeric_limits<S32>::max()
                                          : static_cast<S32>(d);
    }
  };
  set(&p->unitsValue, dDisplay);
  set(f.pMin, row.fMinimum);
  set(f.pMax, row.fMaximum);
  set(f.pStep, row.fIncrement);
  if (p->control == M_SLIDER_VARIABLE_STEP && f.pLevels != nullptr) {
    set(f.pAccel1, f.pLevels[iRow].fStep1);
    set(f.pAccel2, f.pLevels[iRow].fStep2);
  }
  if (p->dataFormat == DF_FLOAT) {
    s_vFormatFloat(f.zMin, kLimitBytes, f.pMin->fVal, u8Precision);
    s_vFormatFloat(f.zMax, kLimitBytes, f.pMax->fVal, u8Precision);
  } else {
    s_vFormatInt(f.zMin, kLimitBytes, s_n(*f.pMin, p->dataFormat));
    s_vFormatInt(f.zMax, kLimitBytes, s_n(*f.pMax, p->dataFormat));
  }

  // The value held inside the limits, and its text: an end label or the
  // number.
  const bool bFloat = p->dataFormat == DF_FLOAT;
  // A value at or past a limit is held at that limit, so the slider never shows a position outside
  // it.
  const bool bAtMin = bFloat ? p->unitsValue.fVal <= f.pMin->fVal
                             : s_n(p->unitsValue, p->dataFormat) <= s_n(*f.pMin, p->dataFormat);
  const bool bAtMax = bFloat ? p->unitsValue.fVal >= f.pMax->fVal
                             : s_n(p->unitsValue, p->dataFormat) >= s_n(*f.pMax, p->dataFormat);
  char* z = p->value_string;
  bool bEndText = false;
  if (bAtMin) {
    p->unitsValue = *f.pMin;
    if (f.pLeft != nullptr) {
      s_vSetText(z, kTextBytes, s_pText(f.pLeft));
      bEndText = true;
    } else {
      s_vSetText(z, kTextBytes, f.zMin);
    }
  } else if (bAtMax) {
    p->unitsValue = *f.pMax;
    if (f.pRight != nullptr) {
      s_vSetText(z, kTextBytes, s_pText(f.pRight));
      bEndText = true;
    } else {
      s_vSetText(z, kTextBytes, f.zMax);
    }
  } else if (bFloat) {
    s_vFormatFloat(z, kTextBytes, p->unitsValue.fVal, u8Precision);
  } else if (bSlider && p->dataFormat == DF_UNSIGNED32 && p->DataType == D_TIME) {
    char aNarrow[32];
    std::snprintf(aNarrow, sizeof aNarrow, "%u:%02u", p->unitsValue.u32Val / 60u, p->unitsValue.u32Val % 60u);
    s_vSetNumber(z, kTextBytes, aNarrow);
  } else {
    s_vFormatInt(z, kTextBytes, s_n(p->unitsValue, p->dataFormat));
  }
  // Example: 144.8 on a frequency slider reads "144.800 " followed by the MHz text. This text
  // replaces any end label; with an end label, nothing else is appended after it.
  if (bSlider && bFloat && p->DataType == D_FREQUENCY_MHZ) {
    char aNarrow[32];
    std::snprintf(aNarrow, sizeof aNarrow, "%.3f ", static_cast<double>(p->unitsValue.fVal));
    s_vSetNumber(z, kTextBytes, aNarrow);
    s_vAppendText(z, kTextBytes, s_pText(Freq_MHz));
  } else if (bSlider && p->dataFormat == DF_UNSIGNED32 && p->DataType == D_FREQUENCY) {
    char aNarrow[32];
    std::snprintf(aNarrow, sizeof aNarrow, "%u ", p->unitsValue.u32Val);
    s_vSetNumber(z, kTextBytes, aNarrow);
    s_vAppendText(z, kTextBytes, s_pText(Freq_kHz));
  }
  // An end label is a word ("Off", "Auto"): neither the suffix nor the
  // units follow it, as a unit glued to a word reads as nonsense ("OffV").
  if (bHidden) {
    // The whole text is cleared, so neither the suffix nor the units appear.
    std::memset(z, 0, kTextBytes);
  } else if (bEndText) {
  } else if (zSuffix != nullptr) {
    s_vAppendText(z, kTextBytes, zSuffix);
  } else {
    char aUnits[kTextBytes];
    // The units are widened for the language before appending.
    U_WSTRING_vAscii2Unicode(aUnits, zUnits, 0, FALSE);
    s_vAppendText(z, kTextBytes, aUnits);
  }
}

}  // namespace

// Rebuilds an item's value texts and state from its entry or callback, by control kind. Actions
// and sub-menus get an empty text, and other kinds are left untouched.
void T_MENU_vUpdateDisplayStrings(MENU_ITEM* p, BOOLEAN bForceUpdate) {
  if (p == nullptr) return;
  MenuLock lock(RES_MENU);
  CONTROL_PARAMETERS& c = p->parameters;
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_VARIABLE_STEP:
    case M_SLIDER_IMMEDIATE: {
      M_SLIDER_PARAMETERS& s = c.slider;
      s_vUpdateRange(p,
                     {s.FourCharId, s.pLimits, s.pLevels, s.valueStrSuffix, s.pCtrlTextLeft, s.pCtrlTextRight,
                      &s.minValue, &s.maxValue, &s.stepValue, &s.accelStep1, &s.accelStep2, s.minString,
                      s.maxString, &s.u8precision},
                     true, bForceUpdate);
      break;
    }
    case M_PROGRESS_BAR: {
      M_PROGRESS_BAR_PARAMETERS& s = c.progress;
      s_vUpdateRange(
          p,
          {s.FourCharId, s.pLimits, nullptr, s.valueStrSuffix, s.pCtrlTextLeft, s.pCtrlTextRight, &s.minValue,
           &s.maxValue, &s.stepValue, nullptr, nullptr, s.minString, s.maxString, &s.u8precision},
          false, bForceUpdate);
      break;
    }
    case M_NUMERIC_ENTRY: {
      M_NUMERIC_ENTRY_PARAMETERS& s = c.numEntry;
      s_vUpdateRange(
          p,
          {s.FourCharId, s.pLimits, nullptr, s.valueStrSuffix, s.pCtrlTextLeft, s.pCtrlTextRight, &s.minValue,
           &s.maxValue, &s.stepValue, nullptr, nullptr, s.minString, s.maxString, &s.u8precision},
          false, bForceUpdate);
      break;
    }
    case M_SELECTION_BOX: {
      M_SELECTION_BOX_PARAMETERS& s = c.selector;
      DB_DATA_TYPE v{};
      BOOLEAN bValid = FALSE;
      // A selection box whose entry fails or is invalid keeps its last text and choice.
      if (!H_DATABASE_bFetch(s.FourCharId, &v, &bValid, nullptr) || !bValid) break;
      p->value = v;
      U32 k = 0;
      // A stored value that matches no choice selects choice 0.
      for (U32 i = 0; s.pSelectionValueArray != nullptr && i < s.numberSelections; ++i) {
        if (s.pSelectionValueArray[i] == v.u32Val) {
          k = i;
          break;
        }
      }
      s.CurSelection = static_cast<U8>(k);
      // Icon-only boxes get an empty text, and the draw code then shows the choice's icon in its
      // place.
      if (s.pSelectionList != nullptr && k < s.numberSelections) {
        s_vSetText(p->value_string, kTextBytes, s_pText(s.pSelectionList[k]));
      } else {
        std::memset(p->value_string, 0, kTextBytes);
      }
      break;
    }
    case M_ACTION:
    case M_ACTION_HOT:
    case M_ACTION_EXT:
    case M_SUB_MENU:
    case M_SUB_MENU_HOT:
      std::memset(p->value_string, 0, kTextBytes);
      break;
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      p->unitsValue.RawData = 0;
      // The check state goes into unitsValue, which the draw code reads; without a callback, the
      // box shows unchecked.
      p->unitsValue.u32Val =
          c.checkList.getCheck != nullptr ? static_cast<U32>(c.checkList.getCheck(c.checkList.context)) : 0u;
      break;
    default:
      break;
  }
}
// --- change notices and the user mode ------------------------------------------------------

namespace {

void s_vRunSystem() {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  U32 u32Mode = kAnglerMode;
  const bool bStored = H_DATABASE_bFetchU32(DBID_SUSR, &u32Mode, nullptr, nullptr) == TRUE;
  // At the point of sale, or when no mode was stored, the unit starts in Angler mode.
  if (u32State == STATE_POINT_OF_SALE || !bStored) u32Mode = kAnglerMode;
  H_DATABASE_bUpdateValueU32(DBID_CUSR, u32Mode, P_NORMAL);
  // The task then hears about every change of the user mode.
  H_DATABASE_bRegisterForDataWithConditions(DBID_CUSR, M_MENU, TRUE, FALSE, FALSE);
  // The MENU key is registered exclusively; it is given back only at shutdown.
  U_KEYBOARD_bRegisterKeys(M_MENU, KEY_MENU, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_EXCLUSIVE);
  // These tables are static because the registered selector item keeps pointing at them.
  static const U32 s_aUserModes[] = {kAnglerMode, kCustomMode};
  static const LANGUAGE_TEXT s_apUserModes[] = {Angler, Custom};
  U_MENU_bRegisterMainSelectorMenu(User_Mode, Setup, MENU_USER_MODE, DBID_CUSR, 2, s_apUserModes,
                                   s_aUserModes, M_BASIC);
}

// Closes the menus as a shutdown or a reset of the defaults does.
void s_vCloseForShutdown() {
  // Closes an open floating menu as an EXIT would, but leaves a quick setup open.
  if (s_activeMenu == FLOATING_MENU) T_NAV_vClearGoToMenu();
  if (s_activeMenu != QUICK_SETUP_MENU) T_MENU_vDoRemoveMenus(FALSE);
}

void s_vShutdown() {
  // Any mode other than Custom is stored as Angler.
  H_DATABASE_bUpdateValueU32(DBID_SUSR, s_u32UserMode() == kCustomMode ? kCustomMode : kAnglerMode, P_NORMAL);
  s_vCloseForShutdown();
  // The MENU key, held since CMD_ID_RUN_SYSTEM, is given back.
  s_vGiveBack(KEY_MENU);
}

void s_vResetDefaults() {
  s_activeTab = s_s32FirstActiveTabFromSetup();
  H_DATABASE_bUpdateValueU32(DBID_CUSR, kAnglerMode, P_NORMAL);
  s_vCloseForShutdown();
}

void s_vViewChanged(FOURCHARID id, const DB_DATA_TYPE& value) {
  // Only a change of DBID_CVEW updates the bird's-eye shift.
  if (id == DBID_CVEW) s_s32MainMenuOffset = value.s32Val == BIRDS_EYE_VIEW_PRIORITY ? kBirdsEyeOffset : 0;
  // Only an open X-press menu follows a change of view or pane.
  if (s_activeMenu != EXPRESS_MENU) return;
  const S32 view = s_s32FetchS32(DBID_CVEW, 0);
  const S32 split = s_s32FetchS32(DBID_CVAS, SPLIT_FULL_WINDOW);
  for (S32 i = 0; i < kHotMenus; ++i) {
    // Unlike s_s32HotSlotFor, only an exact pane match is taken here; a whole-window slot does not
    // count.
    if (s_hotMenus[i].view != 0 && s_hotMenus[i].view == view && s_hotMenus[i].type == split) {
      s_vSetHotMenu(i);
      s_numActiveMenuItems = 0;  // a new list: the selection is the slot's own
      s_activeMenuItemIndex = s_hotMenus[i].lastUsedMenuItem;
      s_TopMenuItem = 0;
      s_bShowMenuList = TRUE;
      s_bMenuItemActive = TRUE;
      T_MENU_vUpdateActiveMenuList();
      return;
    }
  }
  // A view without a slot shows slot 0's list.
  s_vSetHotMenu(0);
  T_MENU_vUpdateActiveMenuList();
}

void s_vRaiseLanguageWarning(LANGUAGE eShown, LANGUAGE_TEXT pTitle) {
  // Set before the message box opens, so that s_vLanguageChanged raises no second warning.
  // T_MENU_vCancelLanguageModeChange clears it.
  bSwitchingLanguage.store(TRUE);
  T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(
      pTitle[eShown], Change_Language_Set_Warning[eShown], T_MENU_vCancelLanguageModeChange,
      T_MENU_vConfirmLanguageModeChange, TRUE, 0);
}

void s_vLanguageChanged() {
  const unsigned nLanguage = nCurrentLanguage();
  U_WSTRING_vUpdateCurrentLanguage();
  // Narrow languages choose their font set from the language number.
  if (!U_WSTRING_bIsUnicodeLanguage()) G_TRUETYPE_vSelectFontSet(nLanguage >= 15 && nLanguage <= 17 ? 1 : 0);
  T_MENU_vUpdateActiveMenuList();
  // While a warning is pending, no further warning is raised.
  if (bSwitchingLanguage.load()) return;
  U32 u32Set = 0;
  H_DATABASE_bFetchU32(DBID_SLNS, &u32Set, nullptr, nullptr);
  // A warning is raised when the language does not belong to the stored language set.
  if (nLanguage == LANGUAGE_ENGLISH_UNICODE && u32Set == 0) {
    s_vRaiseLanguageWarning(LANGUAGE_ENGLISH_UNICODE, Asian_Mode);
  } else if (nLanguage == LANGUAGE_ENGLISH && u32Set == 1) {
    s_vRaiseLanguageWarning(LANGUAGE_ENGLISH, International_Mode);
  }
}

void s_vReadoutsChanged(const DB_DATA_TYPE& value) {
  // The readout items move between two user levels, so they appear in or disappear from Setup.
  const MENU_USER_LEVEL level = value.u32Val == kDataBoxesOn ? M_ADVANCED : M_SUPER_USER;
  const S32 tab = s_s32TabSlot(Setup);
  if (tab < 0) return;
  // Both readout titles are looked up in the Setup tab, and the list is rebuilt after each one
  // found.
  for (LANGUAGE_TEXT pTitle : {Select_Readouts, Select_CNavigating_Readouts}) {
    if (MENU_ITEM* p = s_pFind(s_mainMenuTabs[tab].list, pTitle)) {
      p->activeLevel = level;
      T_MENU_vUpdateActiveMenuList();
    }
  }
}

void s_vNewData(const MESSAGE_NEW_DATA* pNew) {
  const FOURCHARID id = pNew->FourCharId;
  if (id == DBID_SBMO) {
    // Only the low byte of the value counts.
    s_bBluetoothMobileOn = static_cast<BOOLEAN>(pNew->dbValue.u32Val & 0xFF);
  } else if (id == DBID_CVAS || id == DBID_CVEW) {
    s_vViewChanged(id, pNew->dbValue);
  } else if (id == DBID_CUSR) {
    T_MENU_vUpdateActiveMenuList();
  } else if (id == DBID_SLNG) {
    s_vLanguageChanged();
  } else if (id == DBID_SDBO) {
    s_vReadoutsChanged(pNew->dbValue);
  }
}

// --- the loop -----------------------------------------------------------------------------

void s_vHandle(GENERIC_MESSAGE* pMsg) {
  // Runs with RES_MENU held by T_MENU_vMain, so the request handlers that lock again take the same
  // lock on the same thread.
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      s_vShutdown();
      break;
    case CMD_ID_NEW_DATA:
      s_vNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_RESET_POS:
      s_vResetDefaults();
      break;
    case CMD_ID_REGISTER_MENU_TAB:
      s_vRegisterTab(reinterpret_cast<const MSG_ADD_MENU_TAB*>(pMsg));
      break;
    case CMD_ID_REGISTER_MENU_ITEM:
      s_vAddItem(reinterpret_cast<const MSG_ADD_MENU_ITEM*>(pMsg));
      break;
    case CMD_ID_REGISTER_HOT_MENU: {
      const auto* r = reinterpret_cast<const MSG_ADD_HOT_MENU*>(pMsg);
      // Makes sure a slot exists for the view and pane. A full table drops the request.
      s_s32HotMenu(r->view, r->type);
      break;
    }
    case CMD_ID_REGISTER_INFO_MENU:
      s_vRegisterInfoMenu(reinterpret_cast<const MSG_ADD_INFO_MENU*>(pMsg)->pInfoMenuName);
      break;
    case CMD_ID_REGISTER_FLOATING_MENU:
      s_vRegisterFloatingMenu(reinterpret_cast<const MSG_ADD_FLOATING_MENU*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_FLOATING_MENU:
      s_vUnregisterFloatingMenu(reinterpret_cast<const MSG_REMOVE_FLOATING_MENU*>(pMsg)->pFloatingMenuName);
      break;
    case CMD_ID_REGISTER_FLOATING_MENU_ITEM:
      s_vAddFloatingItem(reinterpret_cast<const MSG_ADD_MENU_ITEM*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_FLOATING_MENU_ITEM:
      s_vRemoveFloatingItem(reinterpret_cast<const MSG_REMOVE_MENU*>(pMsg));
      break;
    case CMD_ID_ACTIVATE_FLOATING_MENU:
      s_vActivateFloatingMenu(reinterpret_cast<const MSG_ACTIVATE_FLOATING_MENU*>(pMsg)->pFloatingMenuName);
      break;
    case CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU:
      // Acted on only while the menu is open, and the open menu is never
      // freed: with one slot, nothing changes (the remote closes the menu
      // with T_MENU_vDoRemoveSingleCenteredMenu).
      break;
    case CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM:
      s_vRegisterSingleCentered(reinterpret_cast<const MSG_ADD_SINGLE_CENTERED_MENU_ITEM*>(pMsg));
      break;
    case CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU:
      s_vActivateSingleCentered(reinterpret_cast<const MSG_ACTIVATE_SINGLE_CENTERED_MENU*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_MENU_TAB:
      s_vUnregisterTab(reinterpret_cast<const MSG_REMOVE_TAB*>(pMsg)->pTabName);
      break;
    case CMD_ID_UNREGISTER_MENU_ITEM:
      s_vRemoveItem(reinterpret_cast<const MSG_REMOVE_MENU*>(pMsg));
      break;
    case CMD_ID_ACTIVATE_INFO_MENU:
      s_vActivateInfoMenu(reinterpret_cast<const MSG_ACTIVATE_INFO_MENU*>(pMsg));
      break;
    case CMD_ID_ACTIVATE_HOT_MENU:
      s_vActivateNamedHotMenu(reinterpret_cast<const MSG_ACTIVATE_HOT_MENU*>(pMsg)->u32view);
      break;
    case CMD_ID_CLEAR_MENU:
      T_MENU_vRemoveMenus();
      T_NAV_GROUP_vShutdown();
      break;
    case CMD_ID_HIDE_MENU:
      s_bMenuHidden = TRUE;
      break;
    case CMD_ID_RESTORE_MENU:
      s_bMenuHidden = FALSE;
      break;
    case CMD_ID_KEY_CHANGE: {
      auto* pKey = reinterpret_cast<MSG_KEY_CHANGE*>(pMsg);
      // Any key but EXIT ends the exit timer; an EXIT while it runs is the
      // close's own press or its echo, and goes nowhere.
      if (pKey->key != KEY_EXIT) {
        s_vStopExitTimer();
      } else if (s_pExitTimer != nullptr) {
        break;
      }
      T_MENU_vHandleKeys(pKey);
      // After a press, sliders are redrawn through the update semaphore, and so are variable-step
      // sliders on side keys; any other selected item asks for an expedited view update.
      if (pKey->state == KEY_DOWN) {
        if (const MENU_ITEM* p = s_pSelected()) {
          const bool bSide = pKey->cursor == CURSOR_EAST || pKey->cursor == CURSOR_WEST;
          if (p->control == M_SLIDER || p->control == M_SLIDER_IMMEDIATE ||
              (p->control == M_SLIDER_VARIABLE_STEP && bSide)) {
            s_vRedraw();
          } else {
            T_VIEW_vRequestExpeditedViewUpdate();
          }
        }
      }
      break;
    }
    case CMD_ID_RUN_SYSTEM:
      s_vRunSystem();
      break;
    default:
      break;  // CMD 19 and every command the task does not serve
  }
}

void s_vStart() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_MENU_vMain", static_cast<long>(syscall(SYS_gettid)));
  // A TRUE result is taken to mean another owner already registered this mailbox, and the unit
  // resets.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error("./Working/SOURCE/t_menu", __LINE__, "Somebody else registered the Menu Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  MenuLock lock(RES_MENU);
  // Written directly, without publishing it to DBID_CMNU; the next line's DBID_CMNU registration
  // sets it to NO_MENU.
  s_activeMenu = NO_MENU;
  s_activeMenuItemIndex = 0;
  s_bConfirmActive = FALSE;
  U_WSTRING_vUpdateCurrentLanguage();
  for (FOURCHARID id : {DBID_SLNG, DBID_CVEW, DBID_CVAS}) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_MENU, TRUE, FALSE, FALSE);
  }
  BOOLEAN bOn = FALSE;
  // The initial state is read before the change registration below.
  H_DATABASE_bFetchBoolean(DBID_SBMO, &bOn, nullptr, nullptr);
  s_bBluetoothMobileOn = bOn;
  H_DATABASE_bRegisterForDataWithConditions(DBID_SBMO, M_MENU, TRUE, FALSE, TRUE);
  H_DATABASE_bUpdateEverythingU32(DBID_CMNU, NO_MENU, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // At start, the info, floating, single-centred, quick and all-views template lists are emptied.
  // Tabs, X-press slots and sub-menu slots keep what they hold.
  for (INFO_MENU_TYPE& m : s_infoMenus) {
    s_vFreeList(m.list);
    m.pInfoMenuName = nullptr;
  }
  for (FLOATING_MENU_TYPE& f : s_floatingMenus) {
    s_vFreeList(f.list);
    f.pFloatingMenuName = nullptr;
  }
  s_vFreeList(s_singleCenteredMenus[0].list);
  s_vFreeList(s_quickMenu);
  s_vFreeList(s_savedHotMenuItems);
  s_SubMenuIndex = 0;
  s_InfoMenuIndex = 0;
  s_bActivatingMainMenu = FALSE;
  s_s32MainMenuOffset = 0;
  s_bIceModel = MODEL_bIceModel();
  H_DATABASE_bRegisterForDataWithConditions(DBID_SDBO, M_MENU, TRUE, FALSE, FALSE);
}

}  // namespace

void T_MENU_vMain(void) {
  s_vStart();
  // The wait list ends with 0.
  static const SEMA s_aWaitList[] = {SEMA_TIMER_EXIT_KEY, SEMA_MBOX_MENU, 0};
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (fired == SEMA_TIMER_EXIT_KEY) {
      MenuLock lock(RES_MENU);
      // The timer may already have been stopped and released by s_vStopExitTimer; a null pointer
      // means EXIT was already given back.
      if (s_pExitTimer != nullptr) {
        s_vGiveBack(KEY_EXIT);
        L_TIMER_Stop(s_pExitTimer);
        L_TIMER_Release(s_pExitTimer);
        s_pExitTimer = nullptr;
      }
    } else if (fired == SEMA_MBOX_MENU) {
      // The whole mailbox is drained before waiting again. Each message is handled under the lock
      // and freed after the lock is released.
      while (MSGHEADER* pMsg = L_MBOX_Receive(M_MENU)) {
        {
          MenuLock lock(RES_MENU);
          s_vHandle(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
        }
        H_MEMORY_vDumpMail(pMsg);
      }
    }
  }
}

// --- the language set ----------------------------------------------------------------------

void T_MENU_vConfirmLanguageModeChange(void) {
  U32 u32Set = 0;
  H_DATABASE_bFetchU32(DBID_SLNS, &u32Set, nullptr, nullptr);
  // The language set is toggled between 0 and 1.
  if (u32Set == 0) {
    log_me("[%d]%s: PMP - Western to Asian", __LINE__, __func__);
    H_DATABASE_bUpdateValueU32(DBID_SLNS, 1, P_NORMAL);
  } else {
    H_DATABASE_bUpdateValueU32(DBID_SLNS, 0, P_NORMAL);
  }
  // SDBV, SRDF and SSRD are set TRUE along with the change.
  H_DATABASE_bUpdateEverythingU32(DBID_SDBV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(DBID_SRDF, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SSRD, TRUE, P_NORMAL);
  U32 u32Nav = 0;
  BOOLEAN bValid = FALSE;
  // The request goes only to a navigation mailbox whose id is stored and valid.
  if (H_DATABASE_bFetchU32(DBID_TNAV, &u32Nav, &bValid, nullptr) && bValid) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_NAV_WIPE_FLASH;
    // A request the mailbox refuses is still ours to free.
    if (L_MBOX_Send(static_cast<MBOX>(u32Nav), &pMsg->msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
  }
}

void T_MENU_vCancelLanguageModeChange(void) {
  s_vGoodClick();
  U32 u32Set = 0;
  H_DATABASE_bFetchU32(DBID_SLNS, &u32Set, nullptr, nullptr);
  // The language entry is set back to match the stored set, and the warning gate is opened again.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, u32Set != 0 ? 25 : 21, P_NORMAL);
  bSwitchingLanguage.store(FALSE);
}

// --- direct calls ----------------------------------------------------------------------------

U32 T_MENU_u32GetSelection(LANGUAGE_TEXT pMenuTitle, char* pSelection) {
  // Answers only for the open single-centred menu's item of this title; every other case returns
  // 0xFFFFFFFF.
  MenuLock lock(RES_MENU);
  if (s_activeMenu != SINGLE_CENTERED_MENU) return 0xFFFFFFFFu;
  MENU_ITEM* p = s_pSelected();
  if (p == nullptr || p->pMenuTitle != pMenuTitle) return 0xFFFFFFFFu;
  // A selection box without text choices returns its choice index.
  if (p->control == M_SELECTION_BOX && p->parameters.selector.pSelectionList == nullptr) {
    return p->parameters.selector.CurSelection;
  }
  // Any other item copies its refreshed value text into pSelection, which must hold the whole
  // value text, and returns 0xFFFFFFFF.
  T_MENU_vUpdateDisplayStrings(p, FALSE);
  if (pSelection != nullptr) std::memcpy(pSelection, p->value_string, sizeof p->value_string);
  return 0xFFFFFFFFu;
}

// Read without the lock; the view is published atomically by s_vSetHotMenu.
U32 T_MENU_u32GetHotMenuView(void) { return s_u32HotMenuView.load(); }

S32 T_MENU_s32GetMenuIndex(void) {
  MenuLock lock(RES_MENU);
  // The result is the row within the visible page, measured against s_TopMenuItem whatever kind is
  // open.
  return s_activeMenuItemIndex - s_TopMenuItem;
}

LANGUAGE_TEXT T_MENU_aGetActiveMenuTitle(void) {
  MenuLock lock(RES_MENU);
  switch (s_activeMenu) {
    case EXPRESS_MENU:
      return nullptr;
    case MAIN_MENU:
      // For the main menu, the title is the active tab's title.
      return s_mainMenuTabs[s_activeTab].pTabTitle;
    case INFO_MENU:
      return s_activeInfoMenu >= 0 && s_activeInfoMenu < kInfoMenus
                 ? s_infoMenus[s_activeInfoMenu].pInfoMenuName
                 : nullptr;
    case FLOATING_MENU:
      return s_floatingMenus[s_activeFloatingMenu].pFloatingMenuName;
    case SINGLE_CENTERED_MENU:
      return s_singleCenteredMenus[0].pSingleCenteredMenuName;
    default:
      if (s_menuLevel <= 0) return nullptr;
      // Below level 1 there is no sub-menu title, so null is returned.
      return s_subMenus[s_activeSubMenu[s_menuLevel - 1]].pSubMenuName;
  }
}

MENU_ACTION_FUNCTION T_MENU_pGetFloatingMenuGoToKeyHandler(void) {
  MenuLock lock(RES_MENU);
  // The last floating slot opened, or slot 0 before any.
  return s_floatingMenus[s_activeFloatingMenu].GoToKeyHandler;
}

void T_MENU_vRemoveHotMenuListIfActive(LANGUAGE_TEXT pMenuTitle) {
  MenuLock lock(RES_MENU);
  const MENU_ITEM* p = s_pSelected();
  // Closes the X-press menu only while it shows the single edited row of this title.
  if (s_activeMenu == EXPRESS_MENU && !s_bShowMenuList && p != nullptr && p->pMenuTitle == pMenuTitle) {
    T_MENU_vRemoveMenus();
  }
}

void T_MENU_vSetSubMenuFocus(LANGUAGE_TEXT pMenuName) {
  MenuLock lock(RES_MENU);
  // The last match wins. The top row is not moved to follow the selection.
  for (S32 i = 0; i < s_numActiveMenuItems; ++i) {
    if (s_activeMenuList[i]->pMenuTitle == pMenuName) s_activeMenuItemIndex = i;
  }
  log_me("[%d]%s: index %d", __LINE__, __func__, static_cast<int>(s_activeMenuItemIndex));
}

void T_MENU_vActiveSubMenuByMenuName(LANGUAGE_TEXT) {}
void T_MENU_tmpFileLogMe(const char*) {}

// --- widths ------------------------------------------------------------------------------

namespace {

U32 s_minMenuWidth = 0;      // width of the open menu's body
U32 s_minSelectorWidth = 0;  // width of the highlighted selection box
POINT s_activeItemAnchor = {0, 0};

// The navigation records whose names some rows show in place of a title.
ROUTE s_CursoredRouteList[5];
ROUTE s_LastSavedRoute;
ROUTE s_CurrentTravelingRoute;
WAYPOINT s_LastCreatedWaypoint;
WAYPOINT s_CursorWaypoint;

constexpr FOURCHARID kIdIrt0 = H_DBIDS_Id("IRT0");
constexpr FOURCHARID kIdIrt4 = H_DBIDS_Id("IRT4");
constexpr FOURCHARID kIdClrt = H_DBIDS_Id("CLRT");
constexpr FOURCHARID kIdClwc = H_DBIDS_Id("CLWC");
constexpr FOURCHARID kIdIcwp = H_DBIDS_Id("ICWP");
constexpr FOURCHARID kIdCcrt = H_DBIDS_Id("CCRT");
constexpr FOURCHARID kIdCpsm = H_DBIDS_Id("CPSM");

bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() == TRUE; }
constexpr auto s_pRegular17 = U_MENU_pRegular17Font;
constexpr auto s_pBold17 = U_MENU_pBold17Font;
constexpr auto s_pBold14 = U_MENU_pBold14Font;

U32 s_u32Width(const FONT_DEF* pFont, const char* z) {
  // A null text has width 0.
  return z != nullptr ? G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z)) : 0u;
}
U32 s_u32IconWidth(const ICON* p) { return p != nullptr ? G_ICON_u32GetWidth(p) : 0u; }
U32 s_u32IconHeight(const ICON* p) { return p != nullptr ? G_ICON_u32GetHeight(p) : 0u; }

// The title of an item in the current language, or the English text in the
// language's form when the language has none; cut at whole characters.
void s_vTitle(char* pDest, U32 u32Size, LANGUAGE_TEXT pTable) {
  // The buffer is cleared first, so a missing table or entry leaves an empty text.
  std::memset(pDest, 0, u32Size);
  if (pTable == nullptr) return;
  const char* z = pTable[nCurrentLanguage()];
  if (z != nullptr) {
    U_MENU_vCopyText(pDest, u32Size, z);
    return;
  }
  if (pTable[0] == nullptr) return;
  char aWide[200] = {};
  // The English text is cut at half the buffer, 99 characters, so that widening fits the 200
  // bytes.
  std::snprintf(aWide, sizeof aWide / 2, "%s", pTable[0]);
  U_WSTRING_vReplaceNarrowWithWide(aWide);
  U_MENU_vCopyText(pDest, u32Size, aWide);
}

// A record's name (8-bit or wide, as the store keeps it for the current
// language) copied into a text of u32Size bytes at whole characters.
template <size_t N>
void s_vName(char* pDest, U32 u32Size, const char (&sName)[N]) {
  // Two extra zero bytes end the name in either text form, even when the record's name fills its
  // field.
  char aName[N + 2] = {};
  std::memcpy(aName, sName, N);
  U_MENU_vCopyText(pDest, u32Size, aName);
}

// "IRT0" ... "IRT4" (the last character is the high byte) and its index.
bool s_bIsRouteId(FOURCHARID id) {
  // Example: "IRT3" matches I, R, T in its three low bytes, and its high byte '3' lies between '0'
  // and '4'.
  return (id & 0x00FFFFFFu) == (kIdIrt0 & 0x00FFFFFFu) && id >= kIdIrt0 && id <= kIdIrt4;
}
// The slot is the high byte minus '0', which gives 0 to 4 for s_CursoredRouteList.
U32 s_u32RouteSlot(FOURCHARID id) { return (id >> 24) - '0'; }

// Width of the "0"s a numeric entry's box holds.
U32 s_u32Digits(DB_DATA_TYPE limit, DATA_FORMAT format) {
  switch (format) {
    case DF_FLOAT: {
      const float f = limit.fVal > 0.0f ? limit.fVal : 0.0f;
      const U32 u = static_cast<U32>(f);
      return u == 0 ? 1u : static_cast<U32>(std::floor(std::log10(static_cast<double>(u)))) + 1u;
    }
    case DF_UNSIGNED32:
      return limit.u32Val == 0
                 ? 1u
                 : static_cast<U32>(std::floor(std::log10(static_cast<double>(limit.u32Val)))) + 1u;
    default:
      return limit.s32Val <= 0
                 ? 2u
                 : static_cast<U32>(std::floor(std::log10(static_cast<double>(limit.s32Val)))) + 2u;
  }
}

}  // namespace

U32 T_MENU_u32FindNumericEntryBoxWidth(M_NUMERIC_ENTRY_PARAMETERS* parameters, DATA_FORMAT dataFormat) {
  // Example: float limits 0 and 250 with precision 1 give 3 + 1 = 4 digits, so "0000" in bold 14
  // plus 6 pixels.
  U32 u32Digits =
      std::max(s_u32Digits(parameters->maxValue, dataFormat), s_u32Digits(parameters->minValue, dataFormat));
  if (dataFormat == DF_FLOAT) u32Digits += parameters->u8precision;
  // Between 1 and 30 zeros always fit the 64-byte buffer, even when widened.
  u32Digits = std::clamp<U32>(u32Digits, 1u, 30u);
  char aZeros[64] = {};
  std::memset(aZeros, '0', u32Digits);
  U_WSTRING_vReplaceNarrowWithWide(aZeros);
  return s_u32Width(s_pBold14(), aZeros) + 6;
}

S32 T_MENU_s32FindLeftMenuAnchor(void) {
  // Places the menu body of width s_minMenuWidth on an 800-pixel screen, relative to the info
  // origin.
  const U32 w = s_minMenuWidth;
  const U32 x0 = T_INFO_u32XOrigin();
  // A menu as wide as the screen or wider starts at its left edge (the
  // unsigned halving of a negative room would put it far off the screen).
  if (w >= 800u) return 0;
  S32 left = 0;
  // Example: width 400, origin 100. 100 < 400, so the menu starts at 99 + (800 - 100 - 400) / 2 =
  // 249. An origin past the room gives (800 - width) / 2 - 1.
  if (x0 < 800u - w) {
    left = static_cast<S32>(x0) - 1 + (800 - static_cast<S32>(x0) - static_cast<S32>(w)) / 2;
  } else {
    left = static_cast<S32>((800u - w) / 2u) - 1;
  }
  return left < 0 ? 0 : left;
}

// One more than the body width.
U32 T_MENU_u32GetMinMenuWidth(void) { return s_minMenuWidth + 1; }

namespace {

// The selection box's choice width and arrow size for the highlighted item.
void s_vFindMinSelBoxWidth(const M_SELECTION_BOX_PARAMETERS& s, U32* pu32Arrow) {
  // Example: the widest text choice is 101 pixels, which rounds up to an even 102 plus 4, giving
  // 106. The width at least 148 and at most 750 minus the left anchor applies, so 148 wins.
  U32 u32Choice = 0;
  U32 h = 0;
  if (s.numberSelections > 0 && s.pSelectionList != nullptr) {
    for (U32 i = 0; i < s.numberSelections; ++i) {
      u32Choice = std::max(u32Choice, s_u32Width(s_pBold14(), s_pText(s.pSelectionList[i])));
    }
    u32Choice = (u32Choice + 1) / 2 * 2 + 4;
    h = G_FONTS_u32GetHeight(s_pBold14());
  } else if (s.numberSelections > 0 && s.pSelectionIcons != nullptr) {
    for (U32 i = 0; i < s.numberSelections; ++i) {
      u32Choice = std::max(u32Choice, s_u32IconWidth(s.pSelectionIcons[i]));
      h = s_u32IconHeight(s.pSelectionIcons[i]);
    }
    u32Choice += 2;
  }
  // Example: a height of 18 becomes 17 and gives an arrow of 9; a height of 17 also gives 9.
  if (h % 2 == 0 && h > 0) h -= 1;
  *pu32Arrow = s.numberSelections > 0 ? h / 2 + 1 : 0;
  const U32 u32Limit = static_cast<U32>(750 - T_MENU_s32FindLeftMenuAnchor());
  // The widest box of the pass is kept; T_MENU_u32FindMinMenuWidths resets it to 0.
  s_minSelectorWidth = std::min(std::max({s_minSelectorWidth, 148u, u32Choice}), u32Limit);
}

// The end labels of a slider, bar or entry: the tables, else the strings.
const char* s_pEnd(LANGUAGE_TEXT pTable, const char* zFallback) {
  const char* z = s_pText(pTable);
  return z != nullptr ? z : zFallback;
}

// Copies the record an action list's entry names; the width of its name.
U32 s_u32CopyListRecord(MENU_ITEM* p) {
  // The record's index comes from the action list's entry. If the fetch writes nothing, 0xFFFF
  // stays.
  const FOURCHARID id = p->parameters.actionList.FourCharId;
  U32 u32Index = 0xFFFF;
  H_DATABASE_bFetchU32(id, &u32Index, nullptr, nullptr);
  const char* zName = nullptr;
  if (s_bIsRouteId(id)) {
    ROUTE& r = s_CursoredRouteList[s_u32RouteSlot(id)];
    // Each of the five route entries fills its own record.
    T_NAV_vCopyRoute(u32Index, &r);
    zName = r.sName;
  } else if (id == kIdClrt) {
    T_NAV_vCopyRoute(u32Index, &s_LastSavedRoute);
    zName = s_LastSavedRoute.sName;
  } else if (id == kIdClwc || id == kIdIcwp) {
    WAYPOINT& w = id == kIdClwc ? s_LastCreatedWaypoint : s_CursorWaypoint;
    T_NAV_vCopyWaypoint(u32Index, &w);
    // The waypoint's large icon becomes the item's icon; an icon number out of range gives none.
    p->pMenuIcon = w.u8Icon < NUM_NAV_ICONS ? g_NAV_Icons_Large[w.u8Icon] : nullptr;
    zName = w.sName;
  } else {
    // An entry not in this list is treated as an error, and the unit resets.
    ERROR_error("./Working/SOURCE/t_menu", __LINE__, "FCID Not in menu list");
    U_RESET_vReset(FALSE, FALSE);
    return 0;
  }
  char aName[48] = {};
  // The name is copied with its record's field size into a zeroed buffer, so it always ends.
  std::memcpy(aName, zName,
              id == kIdClwc || id == kIdIcwp ? sizeof(WAYPOINT{}.sName) : sizeof(ROUTE{}.sName));
  return s_u32Width(s_pRegular17(), aName);
}

// The widths of an item's top and bottom rows.
void s_vItemWidths(MENU_ITEM* p, bool bHighlighted, U32* pT, U32* pB) {
  const FONT_DEF* pReg = s_pRegular17();
  const FONT_DEF* pBold = s_pBold17();
  char aTitle[100];
  s_vTitle(aTitle, sizeof aTitle, p->pMenuTitle);
  const U32 t = s_u32Width(pReg, aTitle);
  const CONTROL_PARAMETERS& c = p->parameters;
  *pT = t + 20 + s_u32Width(pBold, p->value_string);
  *pB = 0;
  switch (p->control) {
    case M_ACTION_EXT:
      if (c.actionExt.bDispIconOnly) *pT = s_u32Width(pBold, p->value_string);
      break;
    case M_SELECTION_BOX:
      *pT = t + 20;
      if (bHighlighted) {
        U32 u32Arrow = 0;
        s_vFindMinSelBoxWidth(c.selector, &u32Arrow);
        *pB = s_minSelectorWidth + 2 * u32Arrow + 28;
      } else {
        *pB = s_u32Width(pReg, p->value_string) + 20;
      }
      break;
    case M_SLIDER:
    case M_SLIDER_VARIABLE_STEP:
    case M_SLIDER_IMMEDIATE: {
      char aFours[sizeof p->value_string];
      std::memcpy(aFours, p->value_string, sizeof aFours);
      const U32 n = U_WSTRING_u32w_strlen(aFours, FALSE);
      // The slider's value is measured as a run of '4's as long as its text, rather than its own
      // digits.
      for (U32 i = 0; i < n && i < sizeof aFours; ++i) aFours[i] = '4';
      *pT = t + 20 + s_u32Width(pBold, aFours) + s_u32Width(pBold, s_pText(c.slider.valueStrSuffix));
      *pB = s_u32Width(pBold, s_pEnd(c.slider.pCtrlTextLeft, c.slider.minString)) + 4 +
            s_u32Width(pBold, s_pEnd(c.slider.pCtrlTextRight, c.slider.maxString)) + 162;
      break;
    }
    case M_PROGRESS_BAR: {
      const M_PROGRESS_BAR_PARAMETERS& s = c.progress;
      const char* zL = s_pEnd(s.pCtrlTextLeft, s.minString);
      const char* zR = s_pEnd(s.pCtrlTextRight, s.maxString);
      *pT = s_u32Width(pReg, H_DATABASE_pcUnitsString(p->units, nCurrentLanguage())) + t +
            std::max(s_u32Width(pReg, zL), s_u32Width(pReg, zR)) + 30 +
            s_u32Width(pReg, s_pText(s.valueStrSuffix));
      *pB = s_u32Width(pBold, zL) + s_u32Width(pBold, zR) + 164;
      break;
    }
    case M_NUMERIC_ENTRY: {
      M_NUMERIC_ENTRY_PARAMETERS& s = p->parameters.numEntry;
      const char* zL = s_pEnd(s.pCtrlTextLeft, s.minString);
      const char* zR = s_pEnd(s.pCtrlTextRight, s.maxString);
      *pT = s_u32Width(pBold, H_DATABASE_pcUnitsString(p->units, nCurrentLanguage())) + t +
            std::max(s_u32Width(pBold, zL), s_u32Width(pBold, zR)) + 36 +
            s_u32Width(pBold, s_pText(s.valueStrSuffix));
      *pB = s_u32Width(pBold, zL) + s_u32Width(pBold, zR) + 4 +
            T_MENU_u32FindNumericEntryBoxWidth(&s, p->dataFormat) + 60;
      break;
    }
    case M_ACTION_LIST:
      if (c.actionList.FourCharId != 0) {
        // The dash in the language's form: a narrow "-" read as wide text
        // ran past its two bytes.
        static const char kWideDash[] = {0, '-', 0, 0};
        *pT = t + 20 + s_u32Width(pReg, s_bWide() ? kWideDash : "-") + s_u32CopyListRecord(p);
      }
      break;
    case M_LEFT_RIGHT_ACTION: {
      const char* zL = s_pText(c.leftRightAction.left.pText);
      *pT = t + 20;
      *pB = s_u32Width(pReg, s_pText(c.leftRightAction.right.pText)) +
            s_u32IconWidth(&CV_Tarsel_Action_Arrow) + (zL != nullptr ? s_u32Width(pReg, zL) + 20 : 20) +
            s_u32IconWidth(&CV_Tarsel_Action_Arrow_Left);
      break;
    }
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      *pT = t + s_u32IconWidth(&Tarsel_9_10_Radio_Off) + 22;
      break;
    case M_ACTION:
      if (p->priority == MENU_CURRENT_ACTIVE_ROUTE) {
        S32 s32Route = -1;
        // The active route is copied so that its name can be drawn in the row's title.
        if (H_DATABASE_bFetchS32(kIdCcrt, &s32Route, nullptr, nullptr) && s32Route >= 0) {
          T_NAV_vCopyRoute(static_cast<U32>(s32Route), &s_CurrentTravelingRoute);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

U32 T_MENU_u32FindMinMenuWidths(S16 numMenuItems) {
  MenuLock lock(RES_MENU);
  s_minSelectorWidth = 0;
  U32 w = 0;
  // Only items already listed can be measured; the count is clamped to the list.
  const S16 n = std::clamp<S16>(numMenuItems, 0, s_numActiveMenuItems);
  if (n <= 0) {
    w = s_u32Width(s_pRegular17(), s_pText(No_Menus_Available)) + 12;
  }
  for (S16 i = 0; i < n; ++i) {
    MENU_ITEM* p = s_activeMenuList[i];
    // The texts are refreshed first, so the widths fit the values about to be drawn.
    T_MENU_vUpdateDisplayStrings(p, FALSE);
    U32 t = 0;
    U32 b = 0;
    // The highlighted item is also measured with its selection box, which is wider than the plain
    // value.
    s_vItemWidths(p, i == s_activeMenuItemIndex, &t, &b);
    w = std::max({w, t, b});
  }
  s_minMenuWidth = w;
  const S32 left = T_MENU_s32FindLeftMenuAnchor();
  // Example: anchor 300 and width 600. 800 - 300 = 500 < 602, so the width becomes 797 - 300 =
  // 497.
  if (800 - left < static_cast<S32>(w) + 2) s_minMenuWidth = static_cast<U32>(797 - left);
  return s_minMenuWidth;
}

// --- layers --------------------------------------------------------------------------------

namespace {

// A colour is chosen by its slot in the colour table.
COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

constexpr auto s_vLine = U_MENU_vSlotLine;
constexpr auto s_vFrame = U_MENU_vSlotFrame;
constexpr auto s_vFill = U_MENU_vSlotFill;
void s_vIcon(BITMAP* b, const ICON* p, S32 x, S32 y) {
  if (p == nullptr) return;  // a picture not drawn yet is skipped
  POINT pt = {x, y};
  G_ICON_vPut(b, p, &pt);
}
void s_vText(BITMAP* b, U32 slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  // An empty text draws nothing: a zero first byte in a narrow language, or two zero bytes in a
  // wide one.
  if (z == nullptr || (z[0] == 0 && (!s_bWide() || z[1] == 0))) return;
  POINT pt = {x, y};
  G_STRING_vPut(b, s_color(slot), &pt, pFont, reinterpret_cast<const U8*>(z));
}
// A value text right-aligned to end at xEnd.
void s_vValue(BITMAP* b, S32 xEnd, S32 y, const char* z) {
  // The value is measured in bold 17 and ends at xEnd.
  s_vText(b, 241, xEnd - static_cast<S32>(s_u32Width(s_pBold17(), z)), y, s_pBold17(), z);
}

S32 s_s32Rows(S32 top, S32 bottom) { return bottom - top + 1; }

// The highlighted twins of the tab icons.
const ICON* s_pOver(const ICON* p) {
  // Tab icons without a twin are drawn as they are.
  static const struct {
    const ICON* pIcon;
    const ICON* pOver;
  } kTwins[] = {
      {&acc_icon, &acc_icon_over},           {&Alarm_icon, &Alarm_icon_over},
      {&ChartTab_icon, &ChartTab_icon_over}, {&Corvane_Cartography_icon, &Corvane_Cartography_icon_over},
      {&Navtab_icon, &Navtab_icon_over},     {&NetworkTab_icon, &NetworkTab_icon_over},
      {&PlatTab_icon, &PlatTab_icon_over},   {&Setup_icon, &Setup_icon_over},
      {&SonarTab_icon, &SonarTab_icon_over}, {&ViewTab_icon, &ViewTab_icon_over}};
  for (const auto& t : kTwins) {
    if (t.pIcon == p) return t.pOver;
  }
  return p;
}

// The selection icon shown in place of an empty value text, or null.
const ICON* s_pSelectionIcon(const MENU_ITEM* p) {
  const M_SELECTION_BOX_PARAMETERS& s = p->parameters.selector;
  // The icon is shown only when the value text is empty, which is how icon-only boxes are built.
  if (p->control != M_SELECTION_BOX || p->value_string[0] != 0 || s.pSelectionIcons == nullptr ||
      s.CurSelection >= s.numberSelections) {
    return nullptr;
  }
  return s.pSelectionIcons[s.CurSelection];
}

// A row's title with the navigation names and the list icon of the rows
// bound to a route or waypoint; *ppListIcon null when there is none.
void s_vRowTitle(const MENU_ITEM* p, char* pTitle, U32 u32Size, const ICON** ppListIcon) {
  *ppListIcon = nullptr;
  // Icon-only actions show no title; an action list bound to a record shows the record's name
  // instead.
  s_vTitle(pTitle, u32Size, p->pMenuTitle);
  if (p->control == M_ACTION_EXT && p->parameters.actionExt.bDispIconOnly) pTitle[0] = pTitle[1] = 0;
  if (p->control == M_ACTION_LIST && p->parameters.actionList.FourCharId != 0) {
    const FOURCHARID id = p->parameters.actionList.FourCharId;
    if (s_bIsRouteId(id)) {
      s_vName(pTitle, u32Size, s_CursoredRouteList[s_u32RouteSlot(id)].sName);
      *ppListIcon = &route_icon_menu;
    } else if (id == kIdClrt) {
      s_vName(pTitle, u32Size, s_LastSavedRoute.sName);
      *ppListIcon = &route_icon_menu;
    } else if (id == kIdClwc || id == kIdIcwp) {
      const WAYPOINT& w = id == kIdClwc ? s_LastCreatedWaypoint : s_CursorWaypoint;
      s_vName(pTitle, u32Size, w.sName);
      *ppListIcon = w.u8Icon < NUM_NAV_ICONS ? g_NAV_Icons_Large[w.u8Icon] : nullptr;
    }
  } else if (p->control == M_ACTION && p->priority == MENU_CURRENT_ACTIVE_ROUTE) {
    s_vName(pTitle, u32Size, s_CurrentTravelingRoute.sName);
  }
}

}  // namespace

void T_MENU_vDrawMaskBackground(BITMAP* pBitmap) {
  const LAYER_ID v = U_VIEW_eCurrentView();
  // A mask picture is drawn behind the menus only in the diagnostic views and the capture review.
  if (v == DIAGNOSTIC_SELF_TEST || v == DIAGNOSTIC_GPS_CARTOGRAPHY || v == DIAGNOSTIC_ACCESSORY_CATALOG ||
      v == CAPTURE_REVIEW_VIEW_PRIORITY) {
    s_vIcon(pBitmap, &CV_Tarsel_9_Mask, 0, 0);
  }
}

void T_MENU_vDrawMoreDownTab(BITMAP* pBitmap, POINT* pAnchor, U32 width, BOOLEAN bUp, BOOLEAN bDown, BOOLEAN,
                             BOOLEAN) {
  // The arrow icon is centred in a 24-pixel band of width width. With neither direction, nothing
  // is drawn.
  const ICON* p = bUp && bDown ? &CV_Tarsel_Footer_Both
                  : bUp        ? &CV_Tarsel_Footer_Up
                  : bDown      ? &CV_Tarsel_Footer_Down
                               : nullptr;
  if (p == nullptr) return;
  s_vIcon(pBitmap, p, pAnchor->x + static_cast<S32>((width - G_ICON_u32GetWidth(p)) / 2),
          pAnchor->y + static_cast<S32>((24u - G_ICON_u32GetHeight(p)) / 2));
}

namespace {

void s_vDrawControl(BITMAP* b, MENU_ITEM* p, POINT pt, U32 w, U32 h) {
  const CONTROL_PARAMETERS& c = p->parameters;
  // Each control draws itself from its display value and parameters.
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_VARIABLE_STEP:
    case M_SLIDER_IMMEDIATE:
      U_MENU_vDrawControlSlider(b, pt, p->unitsValue, &c.slider, p->dataFormat, w, h);
      break;
    case M_PROGRESS_BAR:
      U_MENU_vDrawControlProgressBar(b, pt, p->unitsValue, &c.progress, p->dataFormat, w, h);
      break;
    case M_SELECTION_BOX:
      U_MENU_vDrawControlSelectionBox(b, pt, c.selector.CurSelection, &c.selector, w, h, s_color(65));
      break;
    case M_NUMERIC_ENTRY:
      U_MENU_vDrawControlNumericEntry(b, pt, p->unitsValue, &c.numEntry, p->dataFormat, w, h);
      break;
    case M_ACTION:
    case M_ACTION_HOT:
    case M_ACTION_EXT:
      U_MENU_vDrawControlAction(b, pt, p->unitsValue.u32Val, w, h);
      break;
    case M_SUB_MENU:
      U_MENU_vDrawControlSubMenu(b, pt, p->unitsValue.u32Val, &c.submenu, w, h);
      break;
    case M_SUB_MENU_HOT:
      U_MENU_vDrawControlSubMenuWithNoArrow(b, pt, p->unitsValue.u32Val, &c.submenu, w, h);
      break;
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      U_MENU_vDrawControlActionList(b, pt, p->unitsValue.u32Val, &c.actionList, w, h);
      break;
    case M_CHECK_LIST:
      U_MENU_vDrawControlCheckList(b, pt, p->unitsValue.u32Val, w, h);
      break;
    case M_CHECK_BOX:
      U_MENU_vDrawControlCheckBox(b, pt, p->unitsValue.u32Val, w, h);
      break;
    case M_LEFT_RIGHT_ACTION:
      U_MENU_vDrawLeftRightAction(b, pt, &c.leftRightAction, w, h, s_bLeftRightActionStarted,
                                  s_u32LastCursorDown);
      break;
    default:
      break;
  }
}

POINT s_sideIconAnchor = {0, 0};  // where the highlighted item's own icon goes

}  // namespace

// Draws the highlighted row at s_activeItemAnchor, which the list drawing of the same pass has
// just set, so this must follow the list drawing.
void T_MENU_vDrawMenuActiveItem(BITMAP* pBitmap) {
  // A selection outside the list draws nothing.
  if (s_activeMenuItemIndex < 0 || s_activeMenuItemIndex >= s_numActiveMenuItems) return;
  MENU_ITEM* p = s_activeMenuList[s_activeMenuItemIndex];
  const POINT a = s_activeItemAnchor;
  const S32 W = static_cast<S32>(s_minMenuWidth);
  s_vFill(pBitmap, 237, a.x + 2, a.y + 2, W - 4, 49);
  // The title is bounded at whole characters, in a buffer as large as the
  // list rows' so that the highlighted row shows the same title: a wide
  // language's two bytes a character once cut "Save Current Track" to 15
  // characters.
  char aTitle[100];
  const ICON* pListIcon = nullptr;
  s_vRowTitle(p, aTitle, sizeof aTitle, &pListIcon);
  S32 shift = 0;
  if (pListIcon != nullptr) {
    s_vIcon(pBitmap, pListIcon, a.x + 3, a.y + 55 - static_cast<S32>(s_u32IconHeight(pListIcon)));
    shift += static_cast<S32>(s_u32IconWidth(pListIcon));
  }
  const M_ACTION_EXT_PARAMETERS& ext = p->parameters.actionExt;
  if (p->control == M_ACTION_EXT && ext.bDispIconAlways && ext.pMenuActiveIcon != nullptr) {
    shift += static_cast<S32>(s_u32IconWidth(ext.pMenuActiveIcon)) + 10;
  }
  s_vText(pBitmap, 35, a.x + 11 + shift, a.y + 32, s_pRegular17(), aTitle);

  POINT pt = {a.x, a.y};
  U32 w = static_cast<U32>(W);
  U32 h = 54;
  bool bValue = true;
  const U32 uW = static_cast<U32>(W);
  switch (p->control) {
    case M_SELECTION_BOX: {
      const M_SELECTION_BOX_PARAMETERS& s = p->parameters.selector;
      // The selection box is centred in the row, with a height set by its text or its tallest
      // icon.
      pt = {a.x + static_cast<S32>((uW - s_minSelectorWidth) / 2), a.y + 4};
      w = s_minSelectorWidth;
      h = 0;
      if (s.numberSelections > 0 && s.pSelectionList != nullptr) {
        h = G_FONTS_u32GetHeight(s_pBold14());
      } else if (s.numberSelections > 0 && s.pSelectionIcons != nullptr) {
        for (U32 i = 0; i < s.numberSelections; ++i)
          h = std::max(h, s_u32IconHeight(s.pSelectionIcons[i]) + 2);
      }
      bValue = false;
      break;
    }
    case M_LEFT_RIGHT_ACTION:
      pt = {a.x + 11, a.y + 4};
      h = G_FONTS_u32GetHeight(s_pBold14());
      bValue = false;
      break;
    case M_SUB_MENU:
    case M_SUB_MENU_HOT:
      pt = {a.x, a.y + 1};
      h = 27;
      // The unfolded choice is drawn from value, copied into unitsValue here.
      p->unitsValue = p->value;
      break;
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      h = 27;
      p->unitsValue = p->value;
      break;
    case M_ACTION:
    case M_ACTION_EXT:
    case M_ACTION_HOT:
      pt = {a.x, a.y + 1};
      h = 27;
      break;
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
      pt = {a.x + 4 + static_cast<S32>((uW - 132) / 2), a.y};
      w = 132;
      break;
    case M_NUMERIC_ENTRY:
      w = T_MENU_u32FindNumericEntryBoxWidth(&p->parameters.numEntry, p->dataFormat);
      pt = {a.x + static_cast<S32>((uW - w) / 2), a.y};
      break;
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      h = p->control == M_CHECK_LIST ? 27 : 30;
      s_vIcon(pBitmap, p->unitsValue.u32Val != 0 ? &Tarsel_9_10_Radio_On : &Tarsel_9_10_Radio_Off,
              a.x + W - 5 - static_cast<S32>(s_u32IconWidth(&Tarsel_9_10_Radio_Off)), a.y);
      break;
    default:  // the progress bar and every other kind
      pt = {a.x + static_cast<S32>((uW - 132) / 2), a.y};
      w = 132;
      break;
  }
  // Controls that draw their own value get no value text.
  if (bValue) s_vValue(pBitmap, a.x + W - 10, a.y + 8, p->value_string);
  auto frames = [&] {
    s_vFrame(pBitmap, 241, a.x + 1, a.y, W, 54);
    s_vFrame(pBitmap, 241, a.x + 2, a.y + 1, W - 2, 52);
    s_vFrame(pBitmap, 241, a.x + 3, a.y + 2, W - 4, 50);
  };
  // Action lists draw their frame before the control, so that the control lies over it; every
  // other control gets the frame drawn after it.
  if (p->control == M_ACTION_LIST) frames();
  if (p->control == M_ACTION_EXT && ext.bDispIconAlways && ext.pMenuActiveIcon != nullptr) {
    if (ext.bDispIconOnly) {
      s_vIcon(pBitmap, ext.pMenuActiveIcon, pt.x + 18, pt.y + 12);
    } else {
      s_vIcon(pBitmap, ext.pMenuActiveIcon, pt.x + 10, pt.y + 23);
    }
  }
  const ICON* pSel = nullptr;
  if (p->control == M_ACTION) pSel = p->parameters.action.pSelectorIcon;
  if (p->control == M_ACTION_LIST) pSel = p->parameters.actionList.pSelectorIcon;
  if (pSel != nullptr) {
    s_vIcon(pBitmap, pSel, a.x + static_cast<S32>(w / 2) - static_cast<S32>(s_u32IconWidth(pSel) / 2), pt.y);
  }
  if (p->control == M_SLIDER && p->parameters.slider.pSelectorIcon != nullptr) {
    s_vIcon(pBitmap, p->parameters.slider.pSelectorIcon, a.x + 10, pt.y);
  }
  s_vDrawControl(pBitmap, p, pt, w, h);
  if (p->control != M_ACTION_LIST) frames();
}

namespace {

void s_vDrawMainMenuTabs(BITMAP* b) {
  S32 nCount = 0;
  // Only tabs up to the last visible one are counted.
  for (S32 i = 0; i <= s_lastTabIndex && i < kTabs; ++i) nCount += s_mainMenuTabs[i].bTabActive ? 1 : 0;
  if (s_activeTab < 0 || s_activeTab >= kTabs || !s_mainMenuTabs[s_activeTab].bTabActive)
    s_activeTab = kSetupTab;
  const MENU_TAB& tab = s_mainMenuTabs[s_activeTab];
  // The chosen tab is measured with the face its title is drawn in: a
  // title measured in the regular face ran past the tab's edge in bold.
  const FONT_DEF* pTitleFont = s_pBold17();
  char aTitle[100];
  s_vTitle(aTitle, sizeof aTitle, tab.pTabTitle);
  const ICON* pIcon = s_pOver(tab.pTabIcon);
  // Example: a 100-pixel title with a 30-pixel icon gives 166, which is at most 184, so the chosen
  // tab becomes 185 wide. With 4 visible tabs, the other three add 162 pixels.
  S32 T = static_cast<S32>(s_u32Width(pTitleFont, aTitle) + s_u32IconWidth(tab.pTabIcon)) + 36;
  S32 inner = T - 2;
  if (T <= 184) {
    T = 185;
    inner = 183;
  }
  const S32 others = (nCount - 1) * 54;
  s_minMenuWidth =
      std::max(static_cast<U32>(std::max(T + others, 0)), T_MENU_u32FindMinMenuWidths(s_numActiveMenuItems));
  const S32 W = static_cast<S32>(s_minMenuWidth);
  const S32 left = T_MENU_s32FindLeftMenuAnchor();
  s_vFrame(b, 32, left, 440, W + 2, 40);
  s_vLine(b, 236, left + 1, 439, left + 1 + W, 439);
  auto unchosen = [&](S32 x, const ICON* p, bool bBefore) {
    s_vFrame(b, 236, x, 441, 53, 38);
    s_vLine(b, 32, x + 53, 441, x + 53, 479);
    s_vLine(b, 239, x + 52, 441, x + 52, 478);
    s_vFill(b, 238, x + 1, 441, 51, 37);
    if (p == nullptr) return;
    const S32 iw = static_cast<S32>(s_u32IconWidth(p));
    const S32 ih = static_cast<S32>(s_u32IconHeight(p));
    if (bBefore) {
      s_vIcon(b, p, x - 1 + (54 - iw) / 2, 440 + (40 - ih) / 2);
    } else {
      s_vIcon(b, p, x + (54 - iw) / 2, 439 + (40 - ih) / 2);
    }
  };
  S32 x = left + 1;
  // Tabs before the chosen one are laid out from the left.
  for (S32 i = 0; i < s_activeTab; ++i) {
    if (!s_mainMenuTabs[i].bTabActive) continue;
    unchosen(x, s_mainMenuTabs[i].pTabIcon, true);
    x += 54;
  }
  S32 xr = left + W - 52;
  // Tabs after the chosen one are laid out from the right edge, highest first.
  for (S32 i = std::min<S32>(s_lastTabIndex, kTabs - 1); i > s_activeTab; --i) {
    if (!s_mainMenuTabs[i].bTabActive) continue;
    unchosen(xr, s_mainMenuTabs[i].pTabIcon, false);
    xr -= 54;
  }
  // On the tab row, the chosen tab is highlighted; otherwise it is drawn plain.
  if (!s_bMenuItemActive) {
    s_vFill(b, 237, x, 439, T - 1, 39);
    s_vFrame(b, 241, x, 439, T, 40);
    s_vFrame(b, 241, x + 1, 440, inner, 38);
    s_vFrame(b, 241, x + 2, 441, T - 4, 36);
    s_vLine(b, 32, x + T, 440, x + T, 478);
  } else {
    s_vFrame(b, 236, x, 440, T, 39);
    s_vLine(b, 32, x + T, 479, x + T, 440);
    s_vLine(b, 239, x + T - 1, 478, x + T - 1, 439);
    s_vFill(b, 237, x + 1, 439, inner, 39);
  }
  const FONT_DEF* pReg = s_pRegular17();
  const S32 H = static_cast<S32>(G_FONTS_u32GetHeight(pReg));
  const S32 A = static_cast<S32>(G_FONTS_u32GetAscenderHeight(pReg));
  const S32 D = static_cast<S32>(G_FONTS_u32GetDescenderHeight(pReg));
  // The baseline centres the regular face in the 40-pixel band.
  const S32 base = 438 + (40 - H) / 2 + D;
  s_vIcon(b, pIcon, x + 9, base + 2 + (H - D - A) / 2 - static_cast<S32>(s_u32IconHeight(pIcon)) / 2);
  s_vText(b, 35, x + static_cast<S32>(s_u32IconWidth(pIcon)) + 16, base, s_pBold17(), aTitle);
}

// The footer arrows of a list band at (x, y), width w.
void s_vFooter(BITMAP* b, S32 x, S32 y, U32 w, bool bUp, bool bDown) {
  POINT pt = {x, y};
  T_MENU_vDrawMoreDownTab(b, &pt, w, bUp ? TRUE : FALSE, bDown ? TRUE : FALSE, FALSE, FALSE);
}

void s_vDrawMainMenuItems(BITMAP* b) {
  const S32 W = static_cast<S32>(s_minMenuWidth);
  const S32 left = T_MENU_s32FindLeftMenuAnchor();
  const S32 n = s_numActiveMenuItems;
  const S32 top = s_TopMenuItem;
  // An empty list shows one row with its notice.
  const S32 bottom = n == 0 ? top : std::min<S32>(s_BottomMenuItem, n - 1);
  const S32 rows = s_s32Rows(top, bottom);
  const bool bUp = top > 0;
  const bool bDown = bottom < n - 1;
  // A list that scrolls gets a 24-pixel band for its arrows.
  const S32 extra = bUp || bDown ? 24 : 0;
  const S32 yLow = 438 - 54 * rows - extra;
  s_vLine(b, 32, left, 441, left, yLow);
  s_vLine(b, 32, left + 1 + W, 441, left + 1 + W, yLow);
  s_vLine(b, 32, left, yLow, left + 1 + W, yLow);
  s_vFill(b, 237, left + 1, 439 - 54 * rows - extra, W, 54 * rows + extra);
  if (n == 0) {
    s_vText(b, 35, left + 11, 417, s_pRegular17(), s_pText(No_Menus_Available));
    return;
  }
  // The range the layer draws is recorded for this level.
  MenuItemRange[s_menuLevel] = {bottom, top, s_activeMenuItemIndex};
  for (S32 i = top; i <= bottom; ++i) {
    const MENU_ITEM* p = s_activeMenuList[i];
    const S32 y = 385 - 54 * (i - top);
    // The highlighted row's place is kept for T_MENU_vDrawMenuActiveItem.
    if (i == s_activeMenuItemIndex) s_activeItemAnchor = {left, y};
    // The last row has no line under it unless the arrow band follows.
    if (i != bottom || extra != 0) s_vLine(b, 236, left + 11, y, left + W - 10, y);
    char aTitle[100];
    s_vTitle(aTitle, sizeof aTitle, p->pMenuTitle);
    s_vText(b, 35, left + 11, y + 32, s_pRegular17(), aTitle);
    if (const ICON* pSel = s_pSelectionIcon(p)) {
      s_vIcon(b, pSel, left + W - 11 - static_cast<S32>(s_u32IconWidth(pSel)), y);
    } else {
      s_vValue(b, left + W - 10, y + 8, p->value_string);
    }
  }
  if (extra != 0) {
    s_vFooter(b, left, 440 - 54 * rows - 24, static_cast<U32>(W), bUp, bDown);
    s_vLine(b, 239, left + 1, 439 - 54 * rows - 24, left + W, 439 - 54 * rows - 24);
  }
}

bool s_bInTables(LANGUAGE_TEXT p, std::initializer_list<LANGUAGE_TEXT> l) {
  return std::find(l.begin(), l.end(), p) != l.end();
}

void s_vDrawSubMenuItems(BITMAP* b) {
  S32 top = s_TopSubMenuItem;
  if (s_activeMenu == INFO_MENU) {
    top = s_TopMenuItem;
  } else if (s_activeMenu == FLOATING_MENU) {
    top = s_TopFloatingMenuItem;
  } else if (s_activeMenu == SINGLE_CENTERED_MENU) {
    top = s_TopSingleCenteredMenuItem;
  }
  const S32 n = s_numActiveMenuItems;
  const S32 bottom = std::min<S32>(s_BottomMenuItem, n - 1);
  // Only the sub-menu kinds record their range here.
  if (s_activeMenu != INFO_MENU && s_activeMenu != FLOATING_MENU && s_activeMenu != SINGLE_CENTERED_MENU) {
    MenuItemRange[s_menuLevel] = {bottom, top, s_activeMenuItemIndex};
  }
  // A sub-menu is at least 410 pixels wide.
  S32 W = static_cast<S32>(std::max(T_MENU_u32FindMinMenuWidths(static_cast<S16>(n)), 410u));
  s_minMenuWidth = static_cast<U32>(W);
  S32 left = T_MENU_s32FindLeftMenuAnchor();

  // The title: the open menu's name or its alternative title.
  char aTitle[100] = {};
  LANGUAGE_TEXT pName = nullptr;
  const ICON* pHelper = nullptr;
  bool bOwnName = true;
  bool bRegularTitle = false;
  if (s_activeMenu == INFO_MENU && s_activeInfoMenu >= 0 && s_activeInfoMenu < kInfoMenus) {
    const INFO_MENU_TYPE& m = s_infoMenus[s_activeInfoMenu];
    pName = m.pInfoMenuName;
    bOwnName = !m.bDisplayAltName;
    if (!bOwnName) U_MENU_vCopyText(aTitle, sizeof aTitle, m.aStrAltName);
    bRegularTitle = true;
  } else if (s_activeMenu == FLOATING_MENU) {
    const FLOATING_MENU_TYPE& m = s_floatingMenus[s_activeFloatingMenu];
    pName = m.pFloatingMenuName;
    bOwnName = !m.bDisplayAltName;
    if (!bOwnName) U_MENU_vCopyText(aTitle, sizeof aTitle, m.aStrAltName);
    bRegularTitle = true;
  } else if (s_activeMenu == SINGLE_CENTERED_MENU) {
    pName = s_singleCenteredMenus[0].pSingleCenteredMenuName;
  } else if (s_menuLevel > 0 && s_menuLevel <= kLevels) {
    // At level 0 (a kind forced from outside) there is no open sub-menu and
    // so no title.
    const S32 slot = s_activeSubMenu[s_menuLevel - 1];
    if (slot >= 0 && slot < kSubMenus) {
      pName = s_subMenus[slot].pSubMenuName;
      pHelper = s_subMenus[slot].pHelperIcon;
    }
  }
  if (bOwnName) s_vTitle(aTitle, sizeof aTitle, pName);
  const S32 tw = static_cast<S32>(s_u32Width(s_pBold17(), aTitle));
  S32 limit = W - 25;
  // Some named floating menus get a fixed width at the left edge.
  if (s_activeMenu == FLOATING_MENU && bOwnName &&
      s_bInTables(pName, {Copy_Pathel, Move_Pathel, Presentation, Harbor, Coastal, Offshore, Weather})) {
    W = 378;
    left = 0;
    limit = 353;
  } else if (s_activeMenu == FLOATING_MENU && bOwnName &&
             s_bInTables(pName, {Depthweave, Overlay_Options, Depthweave_Options, Hardness_Options,
                                 Vegetation_Options})) {
    W = 410;
    left = 0;
    limit = 385;
  } else if (s_activeMenu >= MAIN_SUB_MENU && s_activeMenu <= MAIN_SUB_MENU_2 &&
             s_bInTables(pName,
                         {Depthweave, Overlay_Options, Depthweave_Options, Hardness_Options,
                          Vegetation_Options, CHIRP_Config, Chirp_Frequencies, CHIRP_Imaging_FV_Spectrum,
                          CHIRP_Imaging_KW_Spectrum, CHIRP_Imaging_Spectrum})) {
    left = 0;
  }
  // A title wider than its room widens the menu; at level _2, the menu is moved so that it ends at
  // 800.
  if (tw > limit) {
    W = tw + 25;
    if (s_activeMenu == MAIN_SUB_MENU_2) left = 775 - tw;
  }
  s_minMenuWidth = static_cast<U32>(W);
  if (s_activeMenuItemIndex >= 0 && s_activeMenuItemIndex < n) {
    const MENU_PRIORITY pr = s_activeMenuList[s_activeMenuItemIndex]->priority;
    // A data-box item moves the menu to 10 pixels from the left.
    if (pr >= MENU_NMEA2K_DATA_BOX1 && pr <= MENU_NMEA2K_DATA_BOX18) left = 10;
  }

  s_sideIconAnchor = {0, 0};
  // No title band is drawn for the single-centred menu or for an empty title.
  if (s_activeMenu != SINGLE_CENTERED_MENU && tw != 0) {
    s_vFrame(b, 32, left, 440, W + 2, 40);
    s_vFrame(b, 236, left + 1, 441, W, 38);
    s_vFrame(b, 239, left + 2, 441, W - 1, 37);
    s_vFill(b, 238, left + 2, 442, W - 2, 36);
    S32 tx = left + 9;
    // An X-press sub-menu's title carries its view's icon.
    if (s_activeMenu == EXPRESS_SUB_MENU) {
      const ICON* pIcon = nullptr;
      if (pName == View_Sonar) pIcon = &SonarTab_icon_over;
      if (pName == View_Radar) pIcon = &Radar_icon_over;
      if (pName == View_Chart) pIcon = &ChartTab_icon_over;
      if (pName == View_System) pIcon = &System_icon_over;
      const char* zName = s_pText(pName);
      if (zName != nullptr && std::strncmp(zName, "NMEA 2000", 9) == 0) pIcon = &NMEA2K_icon_over;
      if (pIcon != nullptr) {
        s_vIcon(b, pIcon, tx, 441 + (40 - static_cast<S32>(s_u32IconHeight(pIcon))) / 2);
        tx += static_cast<S32>(s_u32IconWidth(pIcon)) + 12;
      }
    }
    s_vText(b, 35, tx, 452, bRegularTitle ? s_pRegular17() : s_pBold17(), aTitle);
    if (s_activeMenu == MAIN_SUB_MENU && pName == Vorrel) {
      U32 hi = 0;
      U32 lo = 0;
      BOOLEAN bHi = FALSE;
      BOOLEAN bLo = FALSE;
      BOOLEAN bFound = FALSE;
      H_DATABASE_bFetchU32(H_DBIDS_Id("SBT1"), &hi, &bHi, nullptr);
      H_DATABASE_bFetchU32(H_DBIDS_Id("SBT2"), &lo, &bLo, nullptr);
      U32 u32Found = 0;
      if (H_DATABASE_bFetchU32(H_DBIDS_Id("IBTT"), &u32Found, nullptr, nullptr)) bFound = u32Found != 0;
      // An icon appears only when both entries are valid and together nonzero; which icon appears
      // depends on IBTT being nonzero.
      if (bHi && bLo && ((static_cast<U64>(hi) << 32) | lo) != 0) {
        const ICON* pIcon = bFound ? &CV_Tbt_Icon_devicelist_Icon_paired_connected
                                   : &CV_Tbt_Icon_devicelist_paired_notconnected;
        s_vIcon(b, pIcon, left + W - 10 - static_cast<S32>(s_u32IconWidth(pIcon)),
                441 + (40 - static_cast<S32>(s_u32IconHeight(pIcon))) / 2);
      }
    }
    // The helper icon goes beside the title band, and its place is also where the highlighted
    // item's own icon is drawn.
    if (s_activeMenu != INFO_MENU && s_activeMenu != FLOATING_MENU && pHelper != nullptr) {
      s_sideIconAnchor = {left + W + 10, 442 - static_cast<S32>(s_u32IconHeight(pHelper))};
      s_vIcon(b, pHelper, s_sideIconAnchor.x, s_sideIconAnchor.y);
    }
  }

  const S32 rows = s_s32Rows(top, bottom);
  const bool bUp = top > 0;
  const bool bDown = bottom < n - 1;
  const bool bFooter = bUp || bDown;
  S32 yb = 0;
  S32 hb = 54 * rows;
  // Without scrolling, the box ends under the rows; with scrolling, a 24-pixel arrow band lies
  // below them.
  if (!bFooter) {
    yb = 439 - 54 * rows;
    s_vFrame(b, 32, left, yb, W + 2, 54 * rows + 2);
    s_vFill(b, 237, left + 1, 440 - 54 * rows, W, 54 * rows);
  } else {
    yb = 418 - 54 * rows;
    hb += 24;
    s_vFrame(b, 32, left, yb, W + 2, 54 * rows + 26);
    s_vFill(b, 237, left + 1, yb + 1, W, 54 * rows + 24);
    s_vFooter(b, left, yb + 2, static_cast<U32>(W + 2), bUp, bDown);
  }
  s_vLine(b, 238, left + 1, yb + 1, left + W, yb + 1);
  s_vLine(b, 236, left + 1, yb + hb, left + W, yb + hb);

  for (S32 i = top; i <= bottom; ++i) {
    MENU_ITEM* p = s_activeMenuList[i];
    const S32 x = left;
    // Rows run upward from 386 in 54-pixel steps.
    const S32 y = 386 - 54 * (i - top);
    const M_ACTION_EXT_PARAMETERS& ext = p->parameters.actionExt;
    const bool bExtIcon = p->control == M_ACTION_EXT && ext.bDispIconAlways && p->pMenuIcon != nullptr;
    if (i == s_activeMenuItemIndex) {
      s_activeItemAnchor = {x, y};
      if (p->pMenuIcon != nullptr && !(p->control == M_ACTION_EXT && ext.bDispIconAlways)) {
        s_vIcon(b, p->pMenuIcon, s_sideIconAnchor.x, s_sideIconAnchor.y);
      }
    }
    if (p->control == M_CHECK_LIST || p->control == M_CHECK_BOX) {
      s_vIcon(b, p->unitsValue.u32Val != 0 ? &Tarsel_9_10_Radio_On : &Tarsel_9_10_Radio_Off,
              x + W - 5 - static_cast<S32>(s_u32IconWidth(&Tarsel_9_10_Radio_Off)), y);
    }
    S32 tx = x + 11;
    if (bExtIcon) {
      const S32 ih = static_cast<S32>(s_u32IconHeight(p->pMenuIcon));
      // Example: icon height 30 gives h2 = 35, and height 20 gives 20.
      const S32 h2 = ih > 24 ? 2 * ih - 25 : ih;
      if (ext.bDispIconOnly) {
        s_vIcon(b, p->pMenuIcon, x + 18, y + 13);
      } else if (p->pMenuTitle == Navigate_To_Start || p->pMenuTitle == Navigate_To_End) {
        s_vIcon(b, p->pMenuIcon, x + 10, y + 39 - h2 / 2);
      } else {
        s_vIcon(b, p->pMenuIcon, x + 11, y + 45 - h2 / 2);
      }
      tx = x + 11 + static_cast<S32>(s_u32IconWidth(p->pMenuIcon)) + 10;
    }
    // The title with a route's name appended is bounded at whole characters.
    char aRow[100];
    s_vTitle(aRow, sizeof aRow, p->pMenuTitle);
    // A route's name follows the title after a blank in the language's form.
    if (p->control == M_ACTION_LIST && s_bIsRouteId(p->parameters.actionList.FourCharId)) {
      char aBlank[4] = {' ', 0, 0, 0};
      U_WSTRING_vReplaceNarrowWithWide(aBlank);
      s_vAppendText(aRow, sizeof aRow, aBlank);
      char aName[sizeof(ROUTE{}.sName) + 2] = {};
      std::memcpy(aName, s_CursoredRouteList[s_u32RouteSlot(p->parameters.actionList.FourCharId)].sName,
                  sizeof(ROUTE{}.sName));
      s_vAppendText(aRow, sizeof aRow, aName);
    }
    if (!(p->control == M_ACTION_EXT && ext.bDispIconOnly)) s_vText(b, 35, tx, y + 32, s_pRegular17(), aRow);
    const ICON* pSel = p->pMenuIcon != nullptr ? s_pSelectionIcon(p) : nullptr;
    if (pSel != nullptr) {
      s_vIcon(b, pSel, x + W - 4 - static_cast<S32>(s_u32IconWidth(pSel)), y);
    } else {
      s_vValue(b, x + W - 9, y + 8, p->value_string);
    }
    const ICON* pSelector = p->control == M_ACTION        ? p->parameters.action.pSelectorIcon
                            : p->control == M_ACTION_LIST ? p->parameters.actionList.pSelectorIcon
                                                          : nullptr;
    if (pSelector != nullptr)
      s_vIcon(b, pSelector, x + W - 10 - static_cast<S32>(s_u32IconWidth(pSelector)), y);
    if (p->control == M_SLIDER && p->parameters.slider.pSelectorIcon != nullptr) {
      const ICON* pS = p->parameters.slider.pSelectorIcon;
      s_vIcon(b, pS, x + W / 2 - 10 - static_cast<S32>(s_u32IconWidth(pS)) / 2, y);
    }
    // The last row has no line under it unless the arrow band follows.
    if (i != bottom || bFooter) s_vLine(b, 236, x + 11, y, x + W - 10, y);
  }
}

}  // namespace

namespace {

// What decides a layer's backdrop is read under the lock, like everything
// the menu task writes; the backdrop itself, a full-screen picture, is then
// drawn with the lock released. The layer checks the state again once it
// holds the lock for its drawing.
template <typename F>
bool s_bReadLocked(F f) {
  MenuLock lock(RES_MENU);
  return f();
}

}  // namespace

void T_MENU_vDrawMainMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  bool bMask = false;
  if (s_bReadLocked([&] {
        // Main sub-menus are drawn by the sub-menu layer, without the mask.
        bMask = !s_bIsMainSubKind(s_activeMenu);
        return s_bMenuHidden == TRUE;
      })) {
    return;
  }
  if (bMask) T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock(RES_MENU);
  if (s_bMenuHidden) return;
  // The first draw after opening rebuilds the list, then clears the flag.
  if (s_bActivatingMainMenu) {
    T_MENU_vUpdateActiveMenuList();
    s_bActivatingMainMenu = FALSE;
  }
  // While a main sub-menu is shown, this layer stays registered but draws nothing.
  if (s_bIsMainSubKind(s_activeMenu)) return;
  s_vDrawMainMenuTabs(pBitmap);
  s_vDrawMainMenuItems(pBitmap);
  if (s_bMenuItemActive) T_MENU_vDrawMenuActiveItem(pBitmap);
}

void T_MENU_vDrawSubMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  auto shown = [] {
    // Only the sub-menu kinds with items are drawn by this layer.
    return !s_bMenuHidden && s_activeMenu >= EXPRESS_SUB_MENU && s_activeMenu <= INFO_SUB_MENU &&
           s_numActiveMenuItems > 0;
  };
  if (s_bReadLocked(shown)) T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock(RES_MENU);
  // The state is checked again under the lock.
  if (!shown()) return;
  s_vDrawSubMenuItems(pBitmap);
  T_MENU_vDrawMenuActiveItem(pBitmap);
}

namespace {

// Set by each draw of the X-press layer; it adds a 40-pixel title band.
BOOLEAN s_bDrawHotMenuWithTitle = FALSE;  // the open X-press menu is the view-selection menu

// The title band of the X-press and quick setup frames, 40 pixels at the top.
void s_vTitleBand(BITMAP* b, S32 left, S32 W, S32 yLeftTop) {
  // Fills the 40-pixel title band at the top and draws its edge lines.
  s_vFill(b, 238, left + 2, 441, W - 2, 37);
  s_vLine(b, 236, left + 1, 440, left + 1, yLeftTop);
  s_vLine(b, 32, left + 1, 440, left + 1 + W, 440);
  s_vLine(b, 239, left + 2, 441, left + W, 441);
  s_vLine(b, 236, left + 2, 478, left + W, 478);
}

S32 s_s32TitleBaseline() {
  // The baseline centres the regular face in the title band.
  const FONT_DEF* pReg = s_pRegular17();
  return 438 + (40 - static_cast<S32>(G_FONTS_u32GetHeight(pReg))) / 2 +
         static_cast<S32>(G_FONTS_u32GetDescenderHeight(pReg));
}

// A row's value, or the icon of its choice when the value is shown as one.
void s_vRowValue(BITMAP* b, const MENU_ITEM* p, S32 left, S32 W, S32 y) {
  if (const ICON* pSel = s_pSelectionIcon(p)) {
    // CPSM's icon is drawn 6 pixels lower than other choice icons.
    const S32 lift = p->parameters.selector.FourCharId == kIdCpsm ? 6 : 0;
    s_vIcon(b, pSel, left + W - 11 - static_cast<S32>(s_u32IconWidth(pSel)), y + lift);
  } else {
    s_vValue(b, left + W - 9, y + 8, p->value_string);
  }
}

void s_vDrawHotMenuItems(BITMAP* b) {
  const S32 n = s_numActiveMenuItems;
  // Short lists show every item from the top.
  if (n <= 6) {
    s_TopMenuItem = 0;
    s_BottomMenuItem = n;
  }
  S32 W = static_cast<S32>(std::max(T_MENU_u32FindMinMenuWidths(static_cast<S16>(n)), 378u));
  // At the first item, the page returns to the top.
  if (s_activeMenuItemIndex == 0) {
    s_TopMenuItem = 0;
    s_BottomMenuItem = 6;
  }
  s_BottomMenuItem = std::min<S32>(s_BottomMenuItem, n - 1);
  // Example: 12 items with the selection at 9. The bottom becomes 9 and the top 3, so 7 rows end
  // at the selection.
  if (s_activeMenuItemIndex > s_BottomMenuItem) {
    s_BottomMenuItem = s_activeMenuItemIndex;
    if (n > 7) s_TopMenuItem = s_activeMenuItemIndex - 6;
  }
  const S32 top = s_TopMenuItem;
  const S32 bottom = s_BottomMenuItem;
  // The X-press menu shows at most 7 rows.
  const S32 R = std::min<S32>(n, 7);
  const S32 t = s_bDrawHotMenuWithTitle ? 40 : 0;
  if (s_bDrawHotMenuWithTitle) W = std::max<S32>(W, 410);
  s_minMenuWidth = static_cast<U32>(W);
  const bool bUp = top > 0;
  const bool bDown = bottom < n - 1;
  const S32 f = bUp || bDown ? 24 : 0;
  const S32 left = T_MENU_s32FindLeftMenuAnchor();
  // The box grows upward from the screen's bottom by the rows, the title band and the arrow band.
  const S32 y0 = 478 - 54 * R - t - f;
  s_vFill(b, 237, left, y0, W + 2, t + 54 * R + f + 1);
  s_vFrame(b, 32, left, y0, W + 2, t + 54 * R + f + 2);
  s_vLine(b, 239, left + 1, y0 + 1, left + W, y0 + 1);
  if (t != 0) {
    s_vTitleBand(b, left, W, 477);
    s_vLine(b, 239, left + W, 477, left + W, 440);
    const S32 ih = static_cast<S32>(s_u32IconHeight(&ViewTab_icon_over));
    s_vIcon(b, &ViewTab_icon_over, left + 11, 439 + (40 - ih) / 2);
    s_vText(b, 35, left + 11 + static_cast<S32>(s_u32IconWidth(&ViewTab_icon_over)) + 12,
            s_s32TitleBaseline(), s_pBold17(), s_pText(Views));
  }
  if (f != 0) s_vFooter(b, left, y0, static_cast<U32>(W), bUp, bDown);
  const S32 ys = t != 0 ? 439 : 478;
  s_vLine(b, 236, left + 1, ys, left + W, ys);
  S32 y = t != 0 ? 386 : 425;
  for (S32 i = top; i <= bottom; ++i, y -= 54) {
    const MENU_ITEM* p = s_activeMenuList[i];
    if (i == s_activeMenuItemIndex) s_activeItemAnchor = {left, y};
    char aTitle[100];
    const ICON* pListIcon = nullptr;
    s_vRowTitle(p, aTitle, sizeof aTitle, &pListIcon);
    S32 shift = 0;
    if (pListIcon != nullptr) {
      s_vIcon(b, pListIcon, left + 3, y + 55 - static_cast<S32>(s_u32IconHeight(pListIcon)));
      shift = static_cast<S32>(s_u32IconWidth(pListIcon));
    }
    if (p->control == M_ACTION_LIST) {
      const FOURCHARID id = p->parameters.actionList.FourCharId;
      // Rows bound to a saved route or waypoint get one marker, and rows bound to the cursor get
      // the other.
      const ICON* pMarker = id == kIdClwc || id == kIdClrt                   ? &CV_Tarsel_Last_Saved_Wpt
                            : id == kIdIcwp || (id != 0 && s_bIsRouteId(id)) ? &CV_Tarsel_Cursor_Wpt
                                                                             : nullptr;
      if (pMarker != nullptr)
        s_vIcon(b, pMarker, left + W - 2 - static_cast<S32>(s_u32IconWidth(pMarker)), y + 1);
    }
    s_vText(b, 35, left + 11 + shift, y + 32, s_pRegular17(), aTitle);
    s_vRowValue(b, p, left, W, y);
    if (i != bottom || f != 0) s_vLine(b, 236, left + 10, y, left + W - 11, y);
  }
}

// The one row being edited, with bands that show which way the list goes on.
void s_vDrawExpressMenuTabs(BITMAP* b) {
  // Draws only the edited row's bands: above it when there are items before it, below it when
  // there are items after it.
  const S32 x = s_activeItemAnchor.x;
  const S32 y = s_activeItemAnchor.y;
  const S32 W = static_cast<S32>(s_minMenuWidth);
  const S32 n = s_numActiveMenuItems;
  const S32 k = s_activeMenuItemIndex;
  if (n > 1) {
    if (k == 0) {
      s_vFrame(b, 32, x, y - 24, W + 2, 79);
    } else if (k == n - 1) {
      s_vFrame(b, 32, x, y - 1, W + 2, 79);
    } else {
      s_vFrame(b, 32, x, y - 24, W + 2, 102);
    }
  }
  // The row's texts are refreshed before drawing.
  if (k >= 0 && k < n) T_MENU_vUpdateDisplayStrings(s_activeMenuList[k], FALSE);
  if (!(k == 0 && n > 1)) {
    s_vFill(b, 237, x + 1, y + 54, W, 23);
    s_vLine(b, 236, x + 1, y + 76, x + W, y + 76);
    if (k > 0) {
      s_vIcon(b, &CV_Tarsel_Footer_Up, x + (W - static_cast<S32>(s_u32IconWidth(&CV_Tarsel_Footer_Up))) / 2,
              y + 55);
    }
  }
  if (k != n - 1 && n != 1) {
    s_vFill(b, 237, x + 1, y - 23, W, 23);
    s_vLine(b, 239, x + 1, y - 23, x + W, y - 23);
    if (k < n - 1) {
      s_vIcon(b, &CV_Tarsel_Footer_Down,
              x + (W - static_cast<S32>(s_u32IconWidth(&CV_Tarsel_Footer_Down))) / 2, y - 22);
    }
  }
}

void s_vDrawQuickMenuItems(BITMAP* b) {
  const S32 n = s_numActiveMenuItems;
  const S32 W = static_cast<S32>(std::max(T_MENU_u32FindMinMenuWidths(static_cast<S16>(n)), 418u));
  s_minMenuWidth = static_cast<U32>(W);
  const S32 left = T_MENU_s32FindLeftMenuAnchor();
  // The quick setup's box holds every item; only the visible rows are drawn.
  const S32 y0 = 438 - 54 * n;
  s_vFill(b, 237, left, y0, W + 2, 54 * n + 41);
  s_vFrame(b, 32, left, y0, W + 2, 54 * n + 42);
  s_vLine(b, 239, left + 1, y0 + 1, left + W, y0 + 1);
  s_vTitleBand(b, left, W, 478);
  s_vLine(b, 239, left + W, 477, left + W, 441);
  s_vText(b, 35, left + 11, s_s32TitleBaseline(), s_pBold17(), s_pText(Quick_Setup));
  char aNotice[200];
  U_MENU_vCopyText(aNotice, sizeof aNotice, s_pText(Choose_Settings));
  U_DIALOG_vDrawDialogGenericNotification(b, aNotice);
  const S32 rows = s_bIceModel ? kQuickRowsIce : kQuickRows;
  if (s_activeMenuItemIndex > s_BottomMenuItem) {
    // Example: 4 rows with the selection at 5. The bottom becomes 5 and the top 2.
    s_BottomMenuItem = s_activeMenuItemIndex;
    if (n > rows) s_TopMenuItem = s_activeMenuItemIndex + 1 - rows;
  }
  const S32 bottom = std::min<S32>(s_BottomMenuItem, n - 1);
  S32 y = 386;
  for (S32 i = std::max<S32>(s_TopMenuItem, 0); i <= bottom; ++i, y -= 54) {
    const MENU_ITEM* p = s_activeMenuList[i];
    if (i == s_activeMenuItemIndex) s_activeItemAnchor = {left, y};
    char aTitle[100];
    s_vTitle(aTitle, sizeof aTitle, p->pMenuTitle);
    s_vText(b, 35, left + 11, y + 32, s_pRegular17(), aTitle);
    s_vRowValue(b, p, left, W, y);
    if (i != bottom) s_vLine(b, 236, left + 10, y, left + W - 11, y);
  }
}

}  // namespace

void T_MENU_vDrawHotMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  auto shown = [] { return !s_bMenuHidden && s_activeMenu == EXPRESS_MENU; };
  // Nothing is drawn unless the X-press menu is open and not hidden.
  if (!s_bReadLocked(shown)) return;
  T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock(RES_MENU);
  if (!shown()) return;
  // A slot that is out of range or empty closes the menu.
  if (s_activeHotMenu < 0 || s_activeHotMenu >= kHotMenus ||
      s_hotMenus[s_activeHotMenu].list.numMenuItems == 0) {
    // An X-press menu whose items were all removed closes here, under the
    // lock, as a close request would.
    T_MENU_vRemoveMenus();
    return;
  }
  // The state is checked again after the close path.
  if (s_activeMenu != EXPRESS_MENU || s_numActiveMenuItems <= 0) return;
  // The view-selection slot draws with a title band.
  s_bDrawHotMenuWithTitle = s_hotMenus[s_activeHotMenu].view == VIRTUAL_DISPLAY_VIEW_LAYER ? TRUE : FALSE;
  if (s_bShowMenuList) {
    s_vDrawHotMenuItems(pBitmap);
  } else {
    s_vDrawExpressMenuTabs(pBitmap);
  }
  T_MENU_vDrawMenuActiveItem(pBitmap);
}

void T_MENU_vDrawQuickMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // The mask is drawn only while the quick setup has items.
  if (s_bReadLocked([] { return s_quickMenu.numMenuItems > 0; })) T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock(RES_MENU);
  if (s_quickMenu.numMenuItems <= 0 || s_numActiveMenuItems <= 0) return;
  s_vDrawQuickMenuItems(pBitmap);
  T_MENU_vDrawMenuActiveItem(pBitmap);
}

void T_MENU_vDrawConfirmMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  MenuLock lock(RES_MENU);
  // A selection outside the list draws no question.
  if (s_activeMenuItemIndex < 0 || s_activeMenuItemIndex >= s_numActiveMenuItems) return;
  const MENU_ITEM* p = s_activeMenuList[s_activeMenuItemIndex];
  // The question is built in a bounded text: the choice, a blank and the
  // title, cut at whole characters.
  char aQuestion[200] = {};
  char aTitle[100];
  s_vTitle(aTitle, sizeof aTitle, p->pMenuTitle);
  const M_ACTION_LIST_PARAMETERS& l = p->parameters.actionList;
  // An action list's question is the highlighted choice, a blank and the title. Any other item
  // asks with its title alone.
  if (p->control == M_ACTION_LIST && l.pActionListChoices != nullptr && p->value.u32Val < l.numberChoices) {
    s_vTitle(aQuestion, sizeof aQuestion, l.pActionListChoices[p->value.u32Val]);
    char aBlank[4] = {' ', 0, 0, 0};
    U_WSTRING_vReplaceNarrowWithWide(aBlank);
    s_vAppendText(aQuestion, sizeof aQuestion, aBlank);
    s_vAppendText(aQuestion, sizeof aQuestion, aTitle);
  } else {
    U_MENU_vCopyText(aQuestion, sizeof aQuestion, aTitle);
  }
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_pText(Confirm), aQuestion, const_cast<FONT_DEF*>(s_pRegular17()),
                                  s_pText(No), s_pText(Yes), JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE,
                                  TRUE, FALSE, 0);
}

// --- test aids -------------------------------------------------------------------------------

void T_MENU_vSnapshot(T_MENU_SNAPSHOT* pSnapshot) {
  // Copies the open menu's state under the lock for tests.
  MenuLock lock(RES_MENU);
  pSnapshot->eActiveMenu = s_activeMenu;
  pSnapshot->nItems = s_numActiveMenuItems;
  pSnapshot->iSelected = s_activeMenuItemIndex;
  pSnapshot->bItemSelected = s_bMenuItemActive;
  pSnapshot->s32Top = s_rTop();
  pSnapshot->s32Bottom = s_BottomMenuItem;
  pSnapshot->s32ActiveTab = s_activeTab;
  pSnapshot->s32MenuLevel = s_menuLevel;
  pSnapshot->bConfirmShown = s_bConfirmActive;
  pSnapshot->bShowList = s_bShowMenuList;
  pSnapshot->bHidden = s_bMenuHidden;
  const char* pAlt = nullptr;
  if (s_activeMenu == INFO_MENU && s_activeInfoMenu >= 0 && s_activeInfoMenu < kInfoMenus &&
      s_infoMenus[s_activeInfoMenu].bDisplayAltName) {
    pAlt = s_infoMenus[s_activeInfoMenu].aStrAltName;
  } else if (s_activeMenu == FLOATING_MENU && s_floatingMenus[s_activeFloatingMenu].bDisplayAltName) {
    pAlt = s_floatingMenus[s_activeFloatingMenu].aStrAltName;
  }
  pSnapshot->bAltTitle = pAlt != nullptr ? TRUE : FALSE;
  std::memset(pSnapshot->aAltTitle, 0, sizeof pSnapshot->aAltTitle);
  // The whole alternative title, both text forms alike, is copied.
  if (pAlt != nullptr) std::memcpy(pSnapshot->aAltTitle, pAlt, kAltNameBytes);
  // The item records themselves are copied, not pointers, so the snapshot outlives later changes.
  for (S32 i = 0; i < s_numActiveMenuItems; ++i) pSnapshot->aItems[i] = *s_activeMenuList[i];
}

// A null pointer restores the clock; the pointer is stored atomically, so any thread may set it.
void T_MENU_vSetTickSource(U64 (*pfnTicks)(void)) { s_pfnTicks.store(pfnTicks); }
