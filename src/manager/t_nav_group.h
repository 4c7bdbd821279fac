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

// --- edit windows ------------------------------------------------------------------
// A form window: a static table of rows, the record they edit and four
// callbacks. The row types are letters; the same letters serve as the
// stepping rule of one character position in a row's mask.
typedef enum : U8 {
  EDIT_TYPE_INVALID = 0,
  EDIT_TYPE_SAVE = 10,          // the action button (label only)
  EDIT_TYPE_STATIC = ' ',       // a fixed yes/no box; as a mask letter a fixed character
  EDIT_TYPE_00 = '0',           // mask: blank or digit
  EDIT_TYPE_01 = '1',           // mask: 0-1
  EDIT_TYPE_03 = '3',           // mask: 0-3
  EDIT_TYPE_05 = '5',           // mask: 0-5
  EDIT_TYPE_07 = '7',           // mask: 0-7
  EDIT_TYPE_09 = '9',           // mask: 0-9
  EDIT_TYPE_ICON_ARRAY = 'A',   // an icon from a list of icon numbers
  EDIT_TYPE_YESNO = 'B',        // yes/no box
  EDIT_TYPE_CHAR = 'C',         // 8-bit text; mask: the language's alphabet
  EDIT_TYPE_ICON = 'I',         // any of the 72 waypoint icons
  EDIT_TYPE_STRING_LIST = 'L',  // one text of a list
  EDIT_TYPE_MIXED_CHAR = 'M',   // wide text led by a waypoint-type character
  EDIT_TYPE_COLOR = 'O',        // track colour
  EDIT_TYPE_NS = 'S',           // mask: hemisphere letter north/south
  EDIT_TYPE_TRACKSTYLE = 'T',   // track style
  EDIT_TYPE_CHAR_U = 'U',       // wide text; mask: the language's wide alphabet
  EDIT_TYPE_ICON_VAR = 'V',     // an icon from a list of icons
  EDIT_TYPE_EW = 'W',           // mask: hemisphere letter east/west
} GROUP_MGR_EDIT_TYPE;

struct POPUP_EDIT_WINDOW;
typedef BOOLEAN EDIT_UPDATE_FUNCTION(POPUP_EDIT_WINDOW* pEditWin);
typedef void EDIT_SAVE_FUNCTION(void* pData, U16 nIndex);
typedef void EDIT_CANCEL_FUNCTION(U16 nIndex);
typedef void EDIT_HOOK_FUNCTION(void* pEditWin);

// One row of a form window.
struct EDIT_FIELD {
  const char* const* name;            // label; also names the row for the drawing
  S16 highlight;                      // -1 not selected, 0 selected whole, n >= 1 cursor on character n
  GROUP_MGR_EDIT_TYPE type;           // how the row is drawn and edited
  U16 string_len;                     // character positions of a text; 1 for single values
  char* value_string;                 // the text buffer, or one byte (index or value)
  const char* candidate_mask;         // one mask letter per position; a space is fixed
  S16 left_part_percent;              // label column's share for value boxes, 0 means 40
  BOOLEAN bInactive;                  // neither drawn nor reachable
  EDIT_HOOK_FUNCTION* pHookDataFunc;  // after each value change of the row, or null
  const void* pDisplayList;           // 'L': text tables; 'A': icon numbers (U16); 'V': icons
  U16 nDisplayList;                   // entries of the list
  BOOLEAN bDisabled;                  // drawn (dimmed) but skipped by the cursor
};

struct POPUP_EDIT_WINDOW {
  POPUP_WINDOW parent;                    // title, place, size and the machine's draw and key functions
  EDIT_FIELD* pEditFields;                // rows, ended by one whose name is null
  BOOLEAN bDirty;                         // a value changed: EXIT asks "Save Changes?"
  EDIT_UPDATE_FUNCTION* pUpdateDataFunc;  // rows into the record; FALSE refuses
  EDIT_SAVE_FUNCTION* pSaveFunc;          // the record applied to the data
  EDIT_CANCEL_FUNCTION* pCancelFunc;      // left without saving, or null
  void* pData;                            // the record
  U16 u32Index;                           // the item's id, 0xFFFF for a new one
  BOOLEAN bOutside;                       // opened without the manager's screen
};

// Track looks the edit-track window offers.
typedef enum : U8 {
  TRACK_STYLE_BREADCRUMBS = 0,
  TRACK_STYLE_SHORT_DASHED_LINE = 1,
  TRACK_STYLE_THIN_LINE = 2,
  TRACK_STYLE_WIDE_LINE = 3,
} TRACK_STYLE;
// The edit-track window's record.
struct TRACK_INFO {
  TRACK_HEADER trackHeader;
  U8 u8TrackVisible;
  U8 u8TrackStyle;
  U8 u8TrackColor;
};
// The waypoint settings dialog's record and the mark-icon windows'.
struct WAYPOINT_SETTINGS {
  U8 u8DefaultWaypointIcon;
  BOOLEAN s_bTurnOnSelection;
};
struct WAYPOINT_ICON {
  U8 u8WaypointIconUsed;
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
// joins a group other than the root group: the item to link. While the
// screen browses, edits or pastes, an item of the other partition comes
// back as a new copy in the destination's (a group's copy already linked
// below u16ParentGroup); in any other mode the item itself. 0xFFFF for a
// waypoint or route that does not exist, or a copy without room.
U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item);
// A new route made of the record's header and points, each point of the
// other partition replaced by its twin there (found or added); 0x8800 | its
// slot, or 0xFFFF when there is no room or a point will not join.
U16 T_NAV_GROUP_u16CopyRouteContent(ROUTE* pEditRoute);
// A deep copy of the group in the given partition, linked below the parent:
// its waypoints and routes as twins, its sub-groups as copies, its tracks
// linked as they are. The copy's id, 0xFFFF when From is no group or there
// is no room for the copy's header.
U16 T_NAV_GROUP_u16CopySelectedGroupContent(U16 FromIndexGroup, U16 ToParentIndexGroup, BOOLEAN bNotShared);

// The lowest slot of status 1 or 3 holding a waypoint identical to the
// record: status, partition, icon, depth, date, position and name equal
// (the hidden flag aside). 0xFFFF when there is none.
U16 T_NAV_GROUP_u16FindWaypoint(WAYPOINT* pWaypoint);

// The user's selection for export, handed to the store's export stream.
typedef struct {
  U16 SelectedExportCount;
  U16 SelectedExportIDs[3000];
} SELECT_EXPORT_DATA;
// Copies the ids the last confirmed export handed over (at most 3000) into
// the record with their count and forgets them; returns the record.
SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* ExportNavData);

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

// --- selection and multi-select (navigation task, RES_NAV_DATA held) -------------------------
// The selection: up to 3100 entries, each an item with the directory that
// was open when it was picked and that directory's parent. A selected group
// stands for all below it, a selected route for its waypoints.

// The nine set-ups of "Select Multiple and . . .": an empty selection in
// multi-select mode for one operation, its completion, the lower bar and
// the instruction. Share is refused in a not-shared directory, lock in a
// shared one (the root group takes both), with a note.
void T_NAV_GROUP_vSelectMultipleAndDelete(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndExport(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndDuplicate(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndMove(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndShare(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndLock(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndShow(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndHide(U32 u32Arg);
void T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(U32 u32Arg);
// Toggles the highlighted item: picked, dropped, or carved out of a
// selected container (its other contents then selected one by one).
void T_NAV_GROUP_vSelectItem(U32 u32Arg);
// TRUE when the item, listed in the open directory, counts as selected.
BOOLEAN T_NAV_GROUP_bItemSelected(U16 u16Item);
// Removes the holes (0xFFFF) of the selection, keeping its order.
void T_NAV_GROUP_vPackList(void);
// The lower bar's EAST in multi-select mode: the completion runs (a
// duplicate or move then pastes into the open directory at once).
void T_NAV_GROUP_vSetupMultipleSelectOptionsMenu(void);
// "Select All and. . .": the root group's items hidden, shown, locked or
// shared as wholes (the man-overboard waypoint kept); delete is the
// navigation engine's delete-all; export and delete-shared refuse.
void T_NAV_GROUP_vSelectAllAndDelete(U32 u32Arg);
void T_NAV_GROUP_vSelectAllAndHide(U32 u32Arg);
void T_NAV_GROUP_vSelectAllAndShow(U32 u32Arg);
void T_NAV_GROUP_vSelectAllAndLock(U32 u32Arg);
void T_NAV_GROUP_vSelectAllAndShare(U32 u32Arg);
void T_NAV_GROUP_vSelectAllAndExport(U32 u32Arg);
void T_NAV_GROUP_vSelectAllAndDeleteShared(U32 u32Arg);
// The busy notice around a long operation: every level of RES_NAV_DATA this
// thread holds is given up while the notice is put up, so that the view
// task can draw it, and taken back before the store is touched again.
void T_NAV_GROUP_vStartBusyNotice(void);
void T_NAV_GROUP_vStopBusyNotice(void);

// --- item operations (menu actions in the navigation task, RES_NAV_DATA held) ---------------

// Deletions of the highlighted item, each asked first; the answers.
void T_NAV_GROUP_vDeleteWaypointEX(void);
void T_NAV_GROUP_vDeleteRouteEX(void);
void T_NAV_GROUP_vDeleteTrackEX(void);
void T_NAV_GROUP_vDeleteGroupEX(void);
void T_NAV_GROUP_vSearchDeleteEX(void);
void T_NAV_GROUP_vDeleteWaypoint(void);
void T_NAV_GROUP_vDeleteRoute(void);
void T_NAV_GROUP_vDeleteTrack(void);
void T_NAV_GROUP_vDeleteGroup(void);
// The selection's deletion: at once (options), or after "Confirm deletion"
// (the answers; no arms the multi-select again).
void T_NAV_GROUP_vDeleteSelectedItems(void);
void T_NAV_GROUP_vDeleteSelectedConfirm(U32 u32Arg);
void T_NAV_GROUP_vDeleteSelectedItemsEx(void);
void T_NAV_GROUP_vCancelDeleteSelectedItemsEx(void);
// The clipboard: the highlighted item or the selection, to be duplicated
// or moved into the directory the user then opens ("Paste here").
void T_NAV_GROUP_vCopyHighlightedItem(void);
void T_NAV_GROUP_vDupicateRoute(void);
void T_NAV_GROUP_vDupicateTrack(void);
void T_NAV_GROUP_vCutHighlightedItem(void);
void T_NAV_GROUP_vMoveGroup(void);
void T_NAV_GROUP_vMoveRoute(void);
void T_NAV_GROUP_vMoveTrack(void);
void T_NAV_GROUP_vCopySelectedItems(U32 u32Arg);
void T_NAV_GROUP_vCutSelectedItems(U32 u32Arg);
// Pastes the clipboard into the open directory (RES_NAV_DATA held).
void T_NAV_GROUP_vPasteSelectedItems(void);
// Route travel and go-to of the highlighted item; the screen closes.
void T_NAV_GROUP_vTravelRouteForward(void);
void T_NAV_GROUP_vTravelRouteReverse(void);
void T_NAV_GROUP_vWaypointGoTo(void);
void T_NAV_GROUP_vWaypointTarget(void);
void T_NAV_GROUP_vWaypointGrid(void);
void T_NAV_GROUP_vWaypointCursorTo(void);
// "Delete" > "All Instances": the waypoint or route asked first, the track
// at once; the answers take the store's lock for their whole run.
void T_NAV_GROUP_vDeleteAllInstancesWaypoint(void);
void T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm(void);
void T_NAV_GROUP_vDeleteAllInstancesRoute(void);
void T_NAV_GROUP_vDeleteAllInstancesRouteMsgConfirm(void);
void T_NAV_GROUP_vDeleteAllInstancesTrack(void);
// Export: asked; yes hands the selection to the export stream.
void T_NAV_GROUP_vExportSelectedItems(U32 u32Arg);
void T_NAV_GROUP_vDoExportSelectedItems(void);
void T_NAV_GROUP_vCancelExportSelectedItems(void);
// Icons of a selection: the icon windows open; their save and cancel.
void T_NAV_GROUP_vSetIconOfSelectedItems(void);
void T_NAV_GROUP_vDoSetIconOfSelectedItems(const char* pData);
void T_NAV_GROUP_vSetWaypointIconForSelectedItems(U32 u32Arg);
void T_NAV_GROUP_vSaveWaypointIconForMultiSelect(const char* pData);
void T_NAV_GROUP_vCancelWaypointIconForMultiSelect(void);
// The icon windows' update: the record's first byte becomes the icon at
// the icon row's place in its list (the second row).
BOOLEAN T_NAV_GROUP_vUpdateEditWaypointIcon(POPUP_EDIT_WINDOW* pEditWin);
// The open group becomes the default group; a route is refused.
void T_NAV_GROUP_vSetAsDefaultGroup(void);

// --- share, lock, hide and show (navigation task, RES_NAV_DATA held) ------------------------

typedef enum : U32 {
  CHANGE_ITEM_TO_SHARE = 0,
  CHANGE_ITEM_TO_LOCK = 1,
  CHANGE_ITEM_TO_HIDE = 2,
  CHANGE_ITEM_TO_SHOW = 3,
} CHANGE_ITEM_MODE;
// One item hidden or shown in place.
void T_NAV_GROUP_vHideOneItem(U16 slotIndex);
void T_NAV_GROUP_vShowOneItem(U16 slotIndex);
// Every selected item hidden or shown; the screen back to browsing.
void T_NAV_GROUP_vHideSelectedItems(U32 u32Arg);
void T_NAV_GROUP_vShowSelectedItems(U32 u32Arg);
// One item of a parent group replaced by its twin in the partition: 1
// when done or nothing was to do, -1 when the store had no room.
S32 T_NAV_GROUP_s32HandleShareLockSelectedItem(U16 uId, U16 uParentGpIndex, BOOLEAN bDestNotShared);
// Every selected item into the shared (share) or not-shared (lock)
// partition; the screen back at the root group.
void T_NAV_GROUP_vShareSelectedItems(U32 u32Arg);
void T_NAV_GROUP_vNoShareSelectedItems(U32 u32Arg);
// A change applied to every item held directly in the group (sub-groups as
// wholes, the man-overboard waypoint kept): 1, or -1 when the store had no
// room.
S32 T_NAV_GROUP_s32ChangeAllItemShareOrHide(U16 indexGroup, CHANGE_ITEM_MODE changeMode);

// --- route information and route editing (menu actions, RES_NAV_DATA held) -----------------

// "Info": the information window of the highlighted route (an empty one
// when it is none): a row per waypoint with the leg that ends there, the
// first row "Current Position" with the leg from the boat.
void T_NAV_GROUP_vRouteInfo(U32 u32Arg);
// Its draw function (the legs recomputed from the waypoints when the first
// row is drawn with a fix) and its keys: EXIT closes, NORTH and SOUTH move
// and scroll; always TRUE.
void T_NAV_GROUP_vRouteInfoWindowDraw(POPUP_WINDOW* pWin, BITMAP* pBitmap);
BOOLEAN T_NAV_GROUP_vRouteInfoHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg);
// "Reorder" on the open route: refused with a note while it is navigated;
// a route of one waypoint only clicks; else the list keys move the
// highlighted waypoint until EAST places it. Started while browsing, the
// route is kept as it was for "Exit and Discard?".
void T_NAV_GROUP_vRouteEditReorder(U32 u32Arg);
// Swaps the waypoint at the list index with its neighbour above or below
// in the store's route and lists the route again (first row kept).
void T_NAV_GROUP_vRouteEditChangeWaypointOrder(S32 Index, BOOLEAN IsUp);
// The open route listed again from the store, its first row kept; FALSE
// when it is gone.
BOOLEAN T_NAV_GROUP_bRefreshRoute(void);
// "Delete" of the route-edit menu: the highlighted point leaves the open
// route; its row stays highlighted (the new last row when it was the last,
// none when the route is empty).
void T_NAV_GROUP_vRouteEditDelete(U32 u32Arg);

// --- search (navigation task, RES_NAV_DATA held) --------------------------------------------

typedef enum : U32 {
  SEARCHBY_NAME = 0,
  SEARCHBY_DATE = 1,
  SEARCHBY_DISTANCE = 2,
  SEARCHBY_ICON = 3,
  SEARCHBY_ICON_CATEGORY = 4,
} SEARCHBY_MENU_MODE;
// A search window's record, the criterion in force, or a candidate. Texts
// are in the current form (a wide language's name widened).
typedef struct {
  U8 u8Status;
  double fDistance;     // a candidate's distance from the boat (nautical miles)
  double fDistanceMin;  // the range searched (nautical miles)
  double fDistanceMax;
  U8 u8Icon;  // icon number (a window's: its place in the "All" list); 200 group, 201 route, 202 track
  U16 u16Depth;
  char sDateTime[44];  // a date as the user's date format writes it
  POINT pt;
  char sName[44];
  U8 u8IconCategory;
} SEARCHBYMODE;
// The "Search By" items: each opens its window (410 wide, centred right of
// the readout column) as the popup: a name of 11 characters (5 wide), the
// date (today's in the user's date format), a distance range in the user's
// unit, an icon (the default waypoint icon), an icon category; then
// "Enter".
void T_NAV_GROUP_vSearchByName(U32 u32Arg);
void T_NAV_GROUP_vSearchByDate(U32 u32Arg);
void T_NAV_GROUP_vSearchByDistance(U32 u32Arg);
void T_NAV_GROUP_vSearchByIcon(U32 u32Arg);
void T_NAV_GROUP_vSearchByIconCategory(U32 u32Arg);
// The windows' update: the edited row into the window's record (a name
// without its trailing spaces; a date checked, a month outside 1-12 two bad
// clicks, a day outside its month one, kept as typed; distances in
// nautical miles; the icon's place in the "All" list; the category). TRUE.
BOOLEAN T_NAV_GROUP_bUpdateSearch(POPUP_EDIT_WINDOW* pEditWin);
// The "Enter" of a search window: its record (pData) becomes the criterion,
// the whole tree is searched for the kind (nIndex) and the results listed
// in search mode, the first highlighted.
void T_NAV_GROUP_vSearchData(void* pData, U16 nIndex);
// One group and, depth first, its sub-groups: each match appended with its
// parent and grandparent (u16Parentindex: the group's own parent). Ends
// when the list holds 3100.
void T_NAV_GROUP_vRecursionGetData(U16 indexGroup, U16 u16Parentindex, SEARCHBY_MENU_MODE ByMode);
// Whether the candidate (a SEARCHBYMODE) matches the criterion in force.
BOOLEAN T_NAV_GROUP_vComparionData(void* pData, SEARCHBY_MENU_MODE ByMode);
// "Jump To": the highlighted result's directory entered with it highlighted;
// browsing again.
void T_NAV_GROUP_vSearchJumpTo(U32 arg);
// The confirmed deletion of the highlighted result: its link removed
// (refused with an error for a waypoint of the route being navigated);
// the entry leaves the list in every case.
void T_NAV_GROUP_vSearchDelete(void);
// Leaving the search: browsing the root group, nothing highlighted.
void T_NAV_GROUP_vExitSearch(void);

// --- sort (the listings' orders) ----------------------------------------------------------

// One entry of a sort: its key and its id (u16Name: its row in the sort's
// name table, for the names within one icon).
typedef struct {
  union {
    char* pBuff;  // name
    U8 u8Buff;    // icon, or 200 group, 201 route, 202 track
    U32 u32Buff;  // date and time
    float fBuff;  // distance
  } puff;
  U16 u16ListIDs;
  U16 u16Name;
} CMP_DATA;
// Sorts the directory list in the order, dropping the root group.
void T_NAV_GROUP_vSortByOrder(SORTBY_ORDER sortByOrder);
// qsort's comparators over CMP_DATA; equal keys compare 0. A to Z: byte
// order (upper case first). Z to A: descending, letter case ignored, the
// larger raw character first where two differ only in case. Newest and
// oldest: by date and time. Distance: nearer first. Icon: larger number
// first.
int T_NAV_GROUP_iCmpA2Z(const void* pDataX, const void* pDataY);
int T_NAV_GROUP_iiCmpZ2A(const void* pDataX, const void* pDataY);
int T_NAV_GROUP_iCmpNewest(const void* pDataX, const void* pDataY);
int T_NAV_GROUP_iCmpOldest(const void* pDataX, const void* pDataY);
int T_NAV_GROUP_iCmpDistance(const void* pDataX, const void* pDataY);
int T_NAV_GROUP_iCmpIcon(const void* pDataX, const void* pDataY);
// The distance from the boat ("ILAT", "ILON"; (0, 0) when either is
// missing) to a point, in the user's distance unit; 40075004 when the
// position cannot be converted.
void T_NAV_GROUP_vCalDistance(POINT ptWaypointMM, double* fdistance);
// A group's distance: the largest of its sub-tree's waypoints (its routes'
// included), 0 with none; nothing written when the id names no group.
void T_NAV_GROUP_vCalGroupDistance(U16 indexGroup, double* fdistance);

// --- test seam ------------------------------------------------------------------------------
// How many bad clicks the manager gave (each one, where the semaphore
// keeps one pending signal).
U32 T_NAV_GROUP_u32BadClicksForTest(void);
// How often the manager was asked to refresh its lists.
U32 T_NAV_GROUP_u32RefreshesForTest(void);
// Nanoseconds the manager's holds have held RES_NAV_DATA since the start.
U64 T_NAV_GROUP_u64NavDataHeldNsForTest(void);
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
// Runs a menu action as the action menus do: under the manager's hold of
// RES_NAV_DATA, then, for the actions that change the tree wholesale, the
// collection from the root group.
void T_NAV_GROUP_vRunMenuActionForTest(void (*pfnAction)(U32));
void T_NAV_GROUP_vRunMenuActionForTest(void (*pfnAction)(void));
// The selection (count entries; each array at most nMax), the multi-select
// operation and whether the clipboard is to be moved.
struct T_NAV_GROUP_SELECTION {
  U16 u16Count;
  U16 au16Ids[3100], au16Parents[3100], au16Grandparents[3100];
  GROUP_MGR_MULTI_SELECT_MODE eMultiSelect;
  bool bCompletion;  // a completion function is set
  bool bCut;
  U16 u16ForExport;
};
void T_NAV_GROUP_vSelectionForTest(T_NAV_GROUP_SELECTION* pOut);
// The group-wide share and lock wait this many milliseconds before each
// item (3 on the unit).
void T_NAV_GROUP_vSetItemPauseForTest(U32 u32Ms);
// The route information window: its route, rows (waypoints), page and
// highlight, width, whether it is the open popup, and each row as drawn
// (names in the current form; lengths in metres, bearings in degrees).
struct T_NAV_GROUP_ROUTE_INFO_ROW {
  bool bCurrentPosition;
  char acName[44];
  bool bLeg;
  double dBearing, dLength;
};
struct T_NAV_GROUP_ROUTE_INFO {
  U16 u16Route, u16Rows, u16First, u16Shown, u16Highlight;
  U32 u32Width;
  bool bOpen;
  T_NAV_GROUP_ROUTE_INFO_ROW aRows[50];
};
T_NAV_GROUP_ROUTE_INFO T_NAV_GROUP_sRouteInfoForTest(void);
// The directory list set as it stands (at most 3100 ids), for a sort.
void T_NAV_GROUP_vSetListForTest(const U16* pIds, U32 nCount);
// The result list with each result's parent and grandparent.
U32 T_NAV_GROUP_u32SearchResultsForTest(U16* pIds, U16* pParents, U16* pGrandParents, U32 nMax);
// Forgets the whole screen state (closed, empty lists, no notes).
void T_NAV_GROUP_vResetForTest(void);

// --- edit windows (navigation task; drawing in the view task) ------------------------------

// Every edit window's draw and key functions.
void T_NAV_GROUP_vEditWindowDraw(POPUP_WINDOW* pWin, BITMAP* pBitmap);
BOOLEAN T_NAV_GROUP_bEditWindowHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg);
BOOLEAN T_NAV_GROUP_bEditWaypointSettingsWindowHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg);
// The next (bForward) or previous value of one character or single value
// by its type letter; 255 for a letter without a rule.
U16 T_NAV_GROUP_cEditWindowStepValue(const void* pDisplayList, U16 nDisplayList, U16 u16oldValue,
                                     GROUP_MGR_EDIT_TYPE type, BOOLEAN bForward);
// The answers of "Save Changes?" on the open window (no lock of their own).
void T_NAV_GROUP_vEditWindowSaveAndExit(void);
void T_NAV_GROUP_vEditWindowCancelAndExit(void);
// Row hooks: the colour row follows the style; the icon list follows the
// category.
void T_NAV_GROUP_vEditTrackStyleChange(void* pEditWin);
void T_NAV_GROUP_vEditIconCategoryChange(void* pEditWin);
// The waypoint settings dialog ("SWDI", "STOS").
void T_NAV_GROUP_vEditWaypointSettingsDiag(void);
BOOLEAN T_NAV_GROUP_vUpdateEditWaypointSettings(POPUP_EDIT_WINDOW* pEditWin);
void T_NAV_GROUP_vSaveWaypointSettings(void* pData, U16 nIndex);
void T_NAV_GROUP_vWaypointSettingsRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// --- creating, editing and saving items (menu actions, RES_NAV_DATA held) ----------------------

void T_NAV_GROUP_vNewWaypoint(U32 u32Arg);
void T_NAV_GROUP_vEditWaypoint(U32 u32Arg);
void T_NAV_GROUP_vSaveAsWaypoint(U32 u32Arg);
void T_NAV_GROUP_vNewGroup(U32 u32Arg);
void T_NAV_GROUP_vEditGroup(U32 u32Arg);
void T_NAV_GROUP_vNewRoute(U32 u32Arg);
void T_NAV_GROUP_vEditRoute(U32 u32Arg);
void T_NAV_GROUP_vSaveAsRoute(U32 u32Arg);
void T_NAV_GROUP_vEditTrack(U32 u32Arg);
void T_NAV_GROUP_vSaveAsTrack(U32 u32Arg);
// The group-content edit of the highlighted group; the route edit of the
// highlighted route (refused while it is travelled).
void T_NAV_GROUP_vAddRemoveGroup(U32 u32Arg);
void T_NAV_GROUP_vAddRemoveRoute(U32 u32Arg);
// The windows' updates (rows into the record; FALSE refuses the save).
BOOLEAN T_NAV_GROUP_vUpdateEditDataWaypoint(POPUP_EDIT_WINDOW* pEditWin);
BOOLEAN T_NAV_GROUP_vUpdateSaveAsDataWaypoint(POPUP_EDIT_WINDOW* pEditWin);
BOOLEAN T_NAV_GROUP_bUpdateEditDataGroup(POPUP_EDIT_WINDOW* pEditWin);
BOOLEAN T_NAV_GROUP_bUpdateEditDataRoute(POPUP_EDIT_WINDOW* pEditWin);
BOOLEAN T_NAV_GROUP_bUpdateSaveAsDataRoute(POPUP_EDIT_WINDOW* pEditWin);
BOOLEAN T_NAV_GROUP_bUpdateEditDataTrack(POPUP_EDIT_WINDOW* pEditWin);
BOOLEAN T_NAV_GROUP_bUpdateEditDataSaveAsTrack(POPUP_EDIT_WINDOW* pEditWin);
// The windows' saves (the record and the item's id).
void T_NAV_GROUP_vSaveWaypoint(void* pData, U16 nIndex);
void T_NAV_GROUP_vWaypointSaveAs(void* pData, U16 nIndex);
void T_NAV_GROUP_vSaveGroupHeader(void* pData, U16 nIndex);
void T_NAV_GROUP_vSaveRouteHeader(void* pData, U16 nIndex);
void T_NAV_GROUP_vSaveAsRouteHeader(void* pData, U16 nIndex);
void T_NAV_GROUP_vSaveTrack(void* pData, U16 nIndex);
void T_NAV_GROUP_vDoSaveAsTrack(void* pData, U16 nIndex);
// A pending mark stored with the icon of the record (first byte).
void T_NAV_GROUP_vSaveWaypointIcon(void* pData, U16 nIndex);
// The confirmed removal from the edited group; the discarded group or
// route edit.
void T_NAV_GROUP_vRemoveItemConfirm(void);
void T_NAV_GROUP_vDiscardChangesConfirm(void);

// --- action menus (keys in the navigation task, drawing in the view task) ---------------------

typedef enum : U32 {
  GROUP_MGR_MENU_ITEM_STATE_IDLE = 0,
  GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED = 1,  // the cursor is on it
  GROUP_MGR_MENU_ITEM_STATE_EXPANDED = 2,     // its sub-menu is open with the cursor in it
} GROUP_MGR_MENU_ITEM_STATE;
// One item of a menu tree: a sub-menu (first_child) or an action.
struct GROUP_MGR_MENU_ITEM {
  GROUP_MGR_MENU_ITEM_STATE status;
  const char* const* strName;        // label
  GROUP_MGR_MENU_ITEM* parent;       // the item whose sub-menu this is
  GROUP_MGR_MENU_ITEM* first_child;  // its sub-menu, null for an action
  void (*p2Function)(U32);           // the action, called with 0, or null
  GROUP_MGR_MENU_ITEM* last;         // previous item of the level
  GROUP_MGR_MENU_ITEM* next;         // next item of the level
};
// A menu window: hangs down from ptAnchor (its top-left corner).
struct POPUP_MENU_INDOW {
  POPUP_WINDOW parent;
  GROUP_MGR_MENU_ITEM* pMenu;  // the top level's first item
  BOOLEAN bVeticalCentered;    // item menus TRUE, the options menu FALSE
  void* pData;
};
void T_NAV_GROUP_vGeneralInitPopupMenu(POPUP_MENU_INDOW* pWin, GROUP_MGR_MENU_ITEM* pMenu, POINT ptAnchor,
                                       BOOLEAN bVeticalCentered);
void T_NAV_GROUP_vMenuWindowDraw(POPUP_WINDOW* pWin, BITMAP* pBitmap);
BOOLEAN T_NAV_GROUP_bMenuDraw(BITMAP* pBitmap, GROUP_MGR_MENU_ITEM* pMenu, POINT* pptAnchor);
BOOLEAN T_NAV_GROUP_bMenuWindowHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg);

// --- edit windows and menus: test seams ------------------------------------------------------
// The open popup (null for none).
POPUP_WINDOW* T_NAV_GROUP_pPopupForTest(void);
// The text-entry flag, as the overlay's drawing sets it.
BOOLEAN T_NAV_GROUP_bTextEntryForTest(void);
void T_NAV_GROUP_vSetTextEntryForTest(BOOLEAN bOn);

// --- what the navigation engine asks of the manager --------------------------
// The default route name, the links of a deleted waypoint, and the dialogs
// opened without the manager's screen: the edit windows of one waypoint or
// route, the settings dialog and the mark-icon pickers (each opening is
// also recorded; tests read T_NAV_GROUP_sNavCalls).

// The next free route's default name, "RT%03d" of its slot plus one
// ("RT%02d" widened in the wide-text languages), in the module's buffer;
// null when every route slot is used.
char* T_NAV_GROUP_pGetDefaultRouteName(void);
// Removes every link to the item below the group: from the group's bodies,
// its sub-groups and the routes it holds (a waypoint from their points).
// Nothing when the group id is not a group's or the item is a group.
void T_NAV_GROUP_vDeleteAllInstancesFromGroup(U16 groupID, U16 itemID);
// Each dialog below opens over every view with the manager's keys (mailbox
// 16, rank REGISTER_DIALOG_BOX) and layer NAV_GROUP_MAIN_LAYER, the
// manager's input state STATE_ITEM_LIST in MODE_WAYPOINTSETTINGS, and gives
// the good click; it closes through T_NAV_GROUP_vExitDialog. They run in the
// caller's thread (menu task or navigation task) and take RES_NAV_DATA.
//
// The main-menu action "Waypoint Settings": the default icon ("SWDI") and
// whether a mark asks for its icon ("STOS").
void T_NAV_GROUP_vWaypointSettings_Setup(void);
// "Edit Waypoint" for the waypoint slot nIndex. A waypoint of the route
// being travelled gives the note "The selected data is in use and cannot
// be edited", and an index naming no waypoint nothing: both a bad click and
// FALSE. TRUE when the window opened.
BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(U16 nIndex);
// "Edit Route" for the route index u16Index (0-49; the route's item id
// 0x8800 | index is taken too); the route being travelled opens as well.
// An index naming no route in use opens nothing (bad click).
void T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(U16 u16Index);
// The icon picker "New Waypoint Icon" for a mark at the cursor (the boat
// when the cursor is not active), and for a mark at the boat. The position
// is taken as the picker opens; Save (or the mark key) makes the mark there
// with the chosen icon. No position to mark: a bad click, nothing opens.
void T_NAV_GROUP_vSelectWaypointIconForMark(void);
void T_NAV_GROUP_vSelectWaypointIconForVesselMark(void);
// Clears the navigation task's busy notice when it is on and the item is
// one of the rows the manager's list shows. Nothing calls it.
void T_NAV_vCheckShowItemExist(U16 Item_in);
// TRUE while the manager shows anything (its input state is not
// STATE_SLEEP). Nothing calls it.
BOOLEAN T_NAV_GROUP_vWindowExist(void);
// "Created: " with the time (seconds, AM/PM) and the date of the time
// stamp, in the language's text width, in the module's buffer (64 bytes).
char* T_NAV_GROUP_sGetCreateTimeText(U32 u32DateTime);

struct T_NAV_GROUP_NAV_CALLS {
  U32 u32EditWaypoint;  // waypoint edit windows opened
  U32 u32LastEditWaypoint;
  U32 u32EditRoute;  // route edit windows opened
  U32 u32LastEditRoute;
  U32 u32MarkIcon;        // mark-icon windows opened (cursor or boat)
  U32 u32VesselMarkIcon;  // (boat)
  POINT ptMark;           // the position kept for the mark
};
T_NAV_GROUP_NAV_CALLS T_NAV_GROUP_sNavCalls(void);
void T_NAV_GROUP_vClearNavCalls(void);
