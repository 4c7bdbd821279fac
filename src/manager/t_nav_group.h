// The "Waypoints, Routes, Tracks" manager: a full-pane screen over the
// current view that lists one group or route of the navigation data store at
// a time, walks the group tree, shows the highlighted item's information and
// a chart preview of it, and times its notes. It has no task of its own: the
// menu task opens it, the navigation task runs its keys, notices and
// one-second clock, the view task draws it (layer NAV_GROUP_MAIN_LAYER), the
// message-box task runs its confirmation answers. Every piece of its state
// lives under RES_NAV_DATA, the lock under which the view task draws a frame.
//
// Also the store's callbacks: default names, notes, the screen's state.
#pragma once

#include "core/h_database.h"
#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

// --- the screen's focus, modes and windows ------------------------------------------

typedef enum : U32 {
  STATE_SLEEP = 0,         // the screen is closed
  STATE_ITEM_LIST = 1,     // the item list has the focus
  STATE_OPTIONS_MENU = 2,  // the lower bar has the focus
  STATE_SORTBY_MENU = 3,   // the upper bar (sort order or "Reverse") has the focus
} GROUP_MGR_INPUT_STATE;

typedef enum : U32 {
  MODE_INVALID = 0,
  MODE_BROWSE = 1,
  MODE_EDIT_GROUP = 2,  // adding items to, or removing them from, a group
  MODE_EDIT_ROUTE = 3,  // adding waypoints to, or removing them from, a route
  MODE_MULTI_SELECT = 4,
  MODE_SEARCH = 5,  // the list shows search results
  MODE_PASTE = 6,   // choosing where cut or copied items go
  MODE_WAYPOINTSETTINGS = 7,
  MODE_REORDER_WAYPOINT_IN_ROUTE = 8,
} GROUP_MGR_MODE;

typedef enum : U32 {
  GROUP_MULTI_SELECT_INVALID = 0,
  GROUP_MULTI_SELECT_DELETE = 1,
  GROUP_MULTI_SELECT_EXPORT = 2,
  GROUP_MULTI_SELECT_DUPLICATE = 3,
  GROUP_MULTI_SELECT_MOVE = 4,
  GROUP_MULTI_SELECT_SHARE = 5,
  GROUP_MULTI_SELECT_LOCK = 6,
  GROUP_MULTI_SELECT_SHOW = 7,
  GROUP_MULTI_SELECT_HIDE = 8,
  GROUP_MULTI_SELECT_SETWAYPOINTICON = 9,
} GROUP_MGR_MULTI_SELECT_MODE;

// The orders of the upper bar (its label's index).
typedef enum : S16 {
  SORTBY_A_TO_Z = 0,
  SORTBY_Z_TO_A = 1,
  SORTBY_NEWEST = 2,
  SORTBY_OLDEST = 3,
  SORTBY_DISTANCE = 4,
  SORTBY_ICON = 5,
} SORTBY_ORDER;

// Every window the manager opens over its screen begins with this record.
// The windows are static objects of the module; nothing is allocated.
struct POPUP_WINDOW;
typedef void POPUP_DRAW_FUNCTION(POPUP_WINDOW* pWin, BITMAP* pBitmap);
typedef BOOLEAN POPUP_KEY_FUNCTION(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pKey);
typedef void POPUP_DESTROY_FUNCTION(POPUP_WINDOW* pWin);
struct POPUP_WINDOW {
  const char* const* strTitle;           // title text table, or null
  BOOLEAN bActive;                       // shown and given the keys; clearing it closes the window
  POINT ptAnchor;                        // placement (meaning per window kind)
  S32 nWidth, nHeight;                   // size in pixels (0: the draw function decides)
  char** ppStrFooter;                    // footer lines (edit windows)
  POPUP_DRAW_FUNCTION* pDrawFunc;        // draws the window over the frame
  POPUP_KEY_FUNCTION* pKeyHandleFunc;    // every key while the window is active
  POPUP_DESTROY_FUNCTION* pDestoryFunc;  // run under RES_NAV_DATA when it closes, or null
  void* pData;                           // the window's own data
};
// A timed note: the text (the module's own copy), its countdown in seconds
// (1-65534 times out; 0 or 65535 stays until a key) and what closes it.
struct POPUP_ALARMWINDOW {
  POPUP_WINDOW base;
  char* pStrMessage;
  U32 nUINoteCountdown;
  BOOLEAN (*pExitHandleFunc)(void);
};

// --- opening, closing and querying -------------------------------------------------

// The main-menu action "Waypoints, Routes, Tracks" (menu task): opens the
// screen on the default group with its keys (mailbox 16), its layer and the
// chart preview; the good click.
void T_NAV_GROUP_vSetup(void);
// The navigation defaults were written (the argument is not used): an open
// screen closes, collects the unlinked items and leaves the menus.
void T_NAV_GROUP_vReset(U32 u32Priority);
// The navigation task's shutdown and the menu task's clearing of its menus:
// an open screen gives its keys, layer and preview back; nothing is
// collected and the active menu stays.
void T_NAV_GROUP_vShutdown(void);
// The destroy function of the edit windows opened without the screen: keys
// and layer given back, the screen asleep.
void T_NAV_GROUP_vExitDialog(POPUP_WINDOW* pWin);
// Closing from the keys: as a reset.
void T_NAV_GROUP_vExitMainWindow(void);
// TRUE while the screen is shown (the readout column asks).
BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void);
// TRUE while the screen is closed: a wipe of the store then leaves the
// manager as it is.
BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void);
// FALSE; nothing calls it.
BOOLEAN T_NAV_GROUP_vNavGroup(void);

// --- keys, notices and the clock (navigation task) ----------------------------------

// Offered every key the edit screens left; TRUE when the manager took it.
BOOLEAN T_NAV_GROUP_bHandleKeys(MSG_KEY_CHANGE* pKeyChange);
// A change notice of "CLWC" (a waypoint was created): the open list shows
// it highlighted.
void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA* pData);
// The one-second tick of the timed note.
void T_NAV_vHandleUpdateNAVUITimer(void);

// --- timed notes ----------------------------------------------------------------------

// Shows the text, centred (or left-justified), for nUINoteCountdown seconds
// (1-65534; 0 or 65535 until a key). The text is copied, at most 255 bytes
// cut at a whole character, so the caller's buffer may go at once.
void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(char* pString, U32 nUINoteCountdown);
void T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(char* pString, U32 nUINoteCountdown);
// Closes an active note; TRUE.
BOOLEAN T_NAV_GROUP_vExitAlarmMessage(void);
// The notes' draw functions: a dialog with the text centred or left.
void T_NAV_GROUP_vDrawAlarmMessage(POPUP_WINDOW* pWin, BITMAP* pBitmap);
void T_NAV_GROUP_vDrawAlarmMessageLeft(POPUP_WINDOW* pWin, BITMAP* pBitmap);

// --- confirmations (message-box task) -------------------------------------------------

// The answers of the manager's confirmation: each runs its action, when one
// is set, under RES_NAV_DATA and clears it.
void T_NAV_GROUP_vNavConfYes(void);
void T_NAV_GROUP_vNavConfNo(void);

// --- modes ------------------------------------------------------------------------------

// Browse mode: the instruction text names the default group's path, the
// bars read "Sort By" (or "Reverse") and "Options"; a visibility re-check is
// asked for.
void T_NAV_GROUP_vSwitchToBrowseMode(void);
// Browse mode, no selection, row 0 of the open directory highlighted.
void T_NAV_GROUP_vReturnToBrowseState(void);

// --- visibility --------------------------------------------------------------------------

// The hide-status timer asked for a re-check: the table of waypoints in
// visible groups is rebuilt from the root group.
void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void);
// One group's part of the scan (its sub-groups and routes with it).
void T_NAV_GROUP_vCheckWPVisible(U16 uidGroup);
// Marks one waypoint (below 3000) visible at once.
void T_NAV_GROUP_vSetWaypointVisible(S32 nIndex);
// TRUE when the waypoint lies in a visible group or route; FALSE from 3000 on.
BOOLEAN T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(U32 u32Index);
// The waypoint a mark just created, highlighted when the list is re-entered.
void T_NAV_GROUP_vSetCurrentHighlight(U16 nUid);

// --- store callbacks (any thread that calls the store) ------------------------------------

// Re-lists the default group (or route) without a highlight.
void T_NAV_GROUP_vRefreshData(void);
// A default group cut off from the root (its group deleted) gives way to
// the root group, with a note.
void T_NAV_GROUP_vUpdateDefaultGroup(void);
// The next default waypoint name: the store's counter plus one as "WP%03d"
// ("IC%03d" while "SICE" is on); that number is written to "SWID". The
// buffer is the module's own and is overwritten by the next call.
char* T_NAV_GROUP_pGetDefaultWaypointName(void);
// The same number as "%03d" in the wide form of the current language.
char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void);
// "SGID" + 1 written back; nothing calls it.
void T_NAV_GROUP_vUpdateGroupNameCounter(void);

// Called by the store's link operation (RES_NAV_DATA held) before an item
// joins a group other than the root group: the item to link. The copy into
// the destination's partition comes with the item operations, so the item
// comes back unchanged; 0xFFFF for a waypoint or route that does not exist.
U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item);

// The lowest slot of status 1 or 3 holding a waypoint identical to the
// record: status, partition, icon, depth, date, position and name equal
// (the hidden flag aside). 0xFFFF when there is none.
U16 T_NAV_GROUP_u16FindWaypoint(WAYPOINT* pWaypoint);

// The user's selection for export, handed to the store's export stream.
typedef struct {
  U16 SelectedExportCount;
  U16 SelectedExportIDs[3000];
} SELECT_EXPORT_DATA;
// Copies the ids selected for export into the record with their count and
// forgets the selection; returns the record. No screen selects anything
// yet: the selection is empty unless a test sets one.
SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* ExportNavData);

// The menu action "Waypoint Settings": the settings window comes with the
// edit windows; until then nothing.
void T_NAV_GROUP_vWaypointSettings_Setup(void);

// --- directories ------------------------------------------------------------------------

// Lists a group, highlighting the child when listed (0xFFFF: none); TRUE.
BOOLEAN T_NAV_GROUP_bEnterGroup(U16 indexGroup, U16 indexChildToHighlight);
// Lists a route in its order; TRUE.
BOOLEAN T_NAV_GROUP_bEnterRoute(U16 indexRoute, U16 indexChildToHighlight);
// A group id to the group, a route id to the route; anything else ignored.
BOOLEAN T_NAV_GROUP_bEnterDirectory(U16 u16Id, U16 indexChildToHighlight);
// Opens the highlighted group or route one level down, row 0 highlighted.
void T_NAV_GROUP_vOpenDirectory(U32 u32Arg);
// The path of names from the root down to the group (not for a route).
void T_NAV_GROUP_vGenerateGroupPath(U16 u16Group);
// Re-lists the open directory after a header of it was edited; a vanished
// one gives way to the default group.
void T_NAV_GROUP_vRefreshDirectory(void);
// The path of the highlighted search result.
void T_NAV_GROUP_vGetRootPath(void);
// Re-enters the default group (or route); nothing calls it.
void T_NAV_GROUP_vSetDirectoryForRender(void);

// --- drawing (view task) and the preview ------------------------------------------------

// The layer's draw function: the whole screen under RES_NAV_DATA, then the
// note and the popup over it. Nothing while the screen is closed.
void T_NAV_GROUP_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// The frame without the popups.
void T_NAV_GROUP_vDrawMainFrame(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Three or two nested outlines: outline i at anchor + (i, i), shrunk by 2i.
void T_NAV_GROUP_vDrawBoldBox(BITMAP* pDest, COLOR color, POINT* pAnchor, U32 u32Width, U32 u32Height,
                              U32 u32LineWidth);
// The six rows, the scroll bar and the path bar.
void T_NAV_GROUP_vDrawItemList(BITMAP* pBitmap, POINT* pptAnchor, U32 nWidth);
// The preview list of the highlighted item and its scale ("INCN").
void T_NAV_GROUP_vComputeChartScale(void);
// Appends every item reachable from the group to the preview list.
void T_NAV_GROUP_vShowGroupList(U16 indexGroup);
// The centre and corners of the preview list's positions (null pointers
// skipped); nothing is written for an empty list or one without positions.
void T_NAV_GROUP_vComputeCenterPosition(POINT* pPosition, POINT* pPositionMin, POINT* pPositionMax);

// --- icon categories (the edit windows and the search use them) -----------------------------

typedef enum : U32 {
  ICONCATEGORY_ALL = 0,
  ICONCATEGORY_ENVIRONMENT = 1,
  ICONCATEGORY_FISH = 2,
  ICONCATEGORY_RECREATION = 3,
  ICONCATEGORY_NAVIGATION = 4,
  ICONCATEGORY_SUPPLIES = 5,
  ICONCATEGORY_ALERTS = 6,
  ICONCATEGORY_GEOMETRY = 7,
  ICONCATEGORY_ICE = 8,
  ICONCATEGORY_COUNT = 9,
} ICONCATEGORY_MENU;
// The category names, by ICONCATEGORY_MENU.
extern const char* const* const s_StringListIconCategory[ICONCATEGORY_COUNT];
// The icon lists in their order of display.
extern const U16 ICONCATEGORY_DEFAULT_ARRAY[83];
extern const U16 ICONCATEGORY_ENVIRONMENT_ARRAY[16];
extern const U16 ICONCATEGORY_FISH_ARRAY[9];
extern const U16 ICONCATEGORY_RECREATION_ARRAY[7];
extern const U16 ICONCATEGORY_NAVIGATION_ARRAY[17];
extern const U16 ICONCATEGORY_SUPPLIES_ARRAY[5];
extern const U16 ICONCATEGORY_ALERTS_ARRAY[6];
extern const U16 ICONCATEGORY_GEOMETRY_ARRAY[7];
extern const U16 ICONCATEGORY_ICE_ARRAY[16];
extern const U16 ICONCATEGORY_MOB_ARRAY[1];
// A category's list and its length (the "All" list for an unknown one).
const U16* T_NAV_GROUP_pIconCategoryList(U32 u32Category, U32* pu32Count);
// The first of the eight categories (1-8) whose list holds the icon, else 0.
U32 T_NAV_GROUP_u32IconCategoryOf(U8 u8Icon);

// --- test seam ------------------------------------------------------------------------------
// How often the manager was asked to refresh its lists.
U32 T_NAV_GROUP_u32RefreshesForTest(void);
// Puts a stand-in in the copy service's place (null: the service itself).
typedef U16 (*T_NAV_GROUP_COPY_FN)(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item);
void T_NAV_GROUP_vSetCopyContentForTest(T_NAV_GROUP_COPY_FN pfnCopy);
// The text of the note shown (null for none) and its countdown.
const char* T_NAV_GROUP_pLastNote(U32* pu32Countdown);
void T_NAV_GROUP_vClearNoteForTest(void);
// The selection for export (at most 3000 ids are kept).
void T_NAV_GROUP_vSetExportSelectionForTest(const U16* pIds, U32 nCount);
// The window's flag.
void T_NAV_GROUP_vSetWPMWindowUpForTest(BOOLEAN bUp);
// How often the hide-status check and the "CLWC" notice came.
U32 T_NAV_GROUP_u32VisibleGroupChecksForTest(void);
U32 T_NAV_GROUP_u32NewDataForTest(void);

// A copy of the screen's state, read under RES_NAV_DATA.
struct T_NAV_GROUP_VIEW {
  GROUP_MGR_INPUT_STATE eState;
  GROUP_MGR_MODE eMode;
  U16 u16CurrentGroupID, u16ParentGroupID;
  U16 u16ListCount, u16FirstShowItemIndexInList, u16ShowItemsCount, u16HighlightIndex;
  U16 au16ShowItemIDs[6];
  U16 u16PathDepth;
  char aacPath[16][20];
  char acHighBar[64], acLowBar[64], acInstruction[256];
  U16 u16ShowGroupListCount;
  S16 s16SortBy;
  POINT ptChartCenter;
  BOOLEAN bPopupActive;
};
T_NAV_GROUP_VIEW T_NAV_GROUP_sViewForTest(void);
// The directory list (count entries) and the preview list.
U32 T_NAV_GROUP_u32ListForTest(U16* pIds, U32 nMax);
U32 T_NAV_GROUP_u32PreviewForTest(U16* pIds, U32 nMax);
// Puts the screen in a state and mode as the later operations would.
void T_NAV_GROUP_vSetStateForTest(GROUP_MGR_INPUT_STATE eState, GROUP_MGR_MODE eMode);
// The edited group or route, and the undo list of a group edit.
void T_NAV_GROUP_vSetEditGroupForTest(U16 u16Id);
U32 T_NAV_GROUP_u32UndoListForTest(U32* pIds, U32 nMax);
// Sets the upper bar's sort selection and order.
void T_NAV_GROUP_vSetSortForTest(S16 s16Selection);
// The last request the keys made of an operation still to come (the action
// menus, search, edit windows, route editing): its name and item, cleared
// by reading.
struct T_NAV_GROUP_REQUEST {
  const char* zWhat;  // null for none
  U16 u16Item;
};
T_NAV_GROUP_REQUEST T_NAV_GROUP_sTakeRequestForTest(void);
// Forgets the whole screen state (closed, empty lists, no notes).
void T_NAV_GROUP_vResetForTest(void);
