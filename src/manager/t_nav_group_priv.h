// The manager's shared state and helpers, for its own files only
// (t_nav_group*.cpp). Everything here is read and written under
// RES_NAV_DATA (the manager's hold, below), except the few atomics.
#pragma once

#include <atomic>

#include "manager/t_nav_group.h"
#include "navdata/t_nav_twr.h"

namespace nav_group {

// --- sizes -----------------------------------------------------------------------
constexpr U32 kListMax = 3100;        // directory list entries
constexpr U32 kPreviewMax = 3099;     // preview ids (the end mark still fits)
constexpr U32 kPathDepthMax = 16;     // names in the path
constexpr U32 kPathNameBytes = 20;    // bytes of one path entry
constexpr U32 kShowMax = 32;          // page entries kept
constexpr U16 kRowsPerPage = 6;       // rows of a page while the screen is open
constexpr U32 kParentWalkMax = 3000;  // a parent chain longer than this is cut off from the root
constexpr U32 kNoteBytes = 256;       // a note's text with its end
constexpr U16 kNone = 0xFFFF;
// An empty text in either form: a narrow "" is one byte, and a wide text
// ends with two.
constexpr char kEmptyText[2] = {0, 0};

// --- the lock ----------------------------------------------------------------------
// The manager's hold of RES_NAV_DATA. Calls that take RES_MENU or
// RES_MESSAGEBOX_CONF (closing the menus, asking a confirmation) and the
// navigation task's own actions that queue boxes (go-to) must not run under
// it: they are deferred with vAfterHold and run, in order, once the
// thread's outermost hold is given up. With no hold they run at once.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};
// Gives the thread's hold up for a scope and takes it back after (when the
// thread holds RES_NAV_DATA more than once, it stays held): for drawing
// that copies what it needs under a hold of its own. Nothing of the
// manager's state may be read inside it, and what was read before may
// have changed after it.
class Unhold {
 public:
  Unhold();
  ~Unhold();
  Unhold(const Unhold&) = delete;
  Unhold& operator=(const Unhold&) = delete;
};
typedef void AFTER_HOLD_FN(U32 u32Arg);
void vAfterHold(AFTER_HOLD_FN* pfn, U32 u32Arg);

// --- item kinds ----------------------------------------------------------------------
// The kind of an id by the link forms; a track of another unit is no item
// to the manager.
NAV_ID_KIND eKind(U16 u16Id);
// The index the id names (a slot, route or track); valid for eKind != NONE.
U32 u32Index(U16 u16Id);
// The group's header (status 16), null when there is none.
GROUP_HEADER* pHeader(U16 u16Group);
// The group body slot (status 17), null when there is none.
GROUP_BODY* pBody(U16 u16Body);
// The waypoint of a waypoint id (status 1-3), else null.
WAYPOINT* pWaypointOf(U16 u16Id);
// The route of a route id when it is in use, else null.
ROUTE* pRouteOf(U16 u16Id);
// The saved track's header of a track id when it holds points, else null.
TRACK_HEADER* pTrackOf(U16 u16Id);
// TRUE when the group's parent chain ends at the root group within
// kParentWalkMax steps (a looped chain is cut off).
bool bReachesRoot(U16 u16Group);
// A stored name (12 or 20 bytes, perhaps without an end) into a buffer of
// nOut bytes, ended, cut at a whole character, in the language's form (a
// narrow name widened in a wide language).
void vCopyName(char* pOut, U32 nOut, const char* pName, U32 nNameBytes);
// The item's name into pOut (nOut bytes); FALSE, with an empty text, for an
// item that cannot be fetched.
bool bItemName(U16 u16Id, char* pOut, U32 nOut);
// Texts copied and joined within a buffer (ended, cut at a whole
// character); in a wide language the texts are wide.
void vTextCopy(char* pOut, U32 nOut, const char* pText);
void vTextAppend(char* pOut, U32 nOut, const char* pText);
// A narrow text (separators) appended, widened in a wide language.
void vAppendNarrow(char* pOut, U32 nOut, const char* zNarrow);
// "Created: time date" of a time stamp, in the language's form, into pOut.
void vCreatedLine(U32 u32DateTime, char* pOut, U32 nOut);
// A language table's text in the current language.
const char* zText(const char* const* pTable);
// Signals: good, bad click; a redraw.
void vGoodClick();
void vBadClick();
void vRedraw();

// --- state (Parts of the screen, the directory and the drawing) ----------------------
extern std::atomic<GROUP_MGR_INPUT_STATE> s_InputState;
extern GROUP_MGR_MODE s_GroupMgrMode;
extern GROUP_MGR_MULTI_SELECT_MODE s_GroupMultiSelectMode;
extern void (*s_FuncPtr_MultiSelectDone)(U32);
extern POPUP_WINDOW* s_pPopupWindow;
extern POPUP_ALARMWINDOW* s_pPopupAlarmWindow;
extern void (*s_FuncPtr_NavConf_Yes)(void);
extern void (*s_FuncPtr_NavConf_No)(void);
extern U32 s_u32NavTimerCount;
extern std::atomic<BOOLEAN> s_bWPMWindowUp;
extern U16 s_u16HighlightIndex;
extern U16 s_u16MaxShowItems;
extern U16 s_u16NewMarkedWpUid;
extern char s_strHighSelectionBarText[64];
extern char s_strLowSelectionBarText[64];
extern char s_strInstructionText[256];
extern U32 s_GroupEditUndoList[kListMax];
extern U32 s_u32GroupEditUndoListCount;

extern U16 s_u16CurrentGroupID;
extern U16 s_u16ParentGroupID;
extern U16 s_u16CurrentEditGroupID;
extern U16 s_u16ListIDs[kListMax];
extern U16 s_u16ListCount;
extern U16 s_u16FirstShowItemIndexInList;
extern U16 s_u16ShowItemIDs[kShowMax];
extern U16 s_u16ShowItemsCount;
extern char s_strGroupPath[kPathDepthMax][kPathNameBytes];
extern U16 s_u16CurrentGroupPathDepth;
extern U16 s_u16CurrentParentID[kListMax];
extern U16 s_u16CurrentGrandParentID[kListMax];
extern U16 s_u16ShowCurrentParentID[kListMax];
extern U16 s_u16HighLightSearchResultListIndex;
extern U16 s_u16SearchResultListCount;

extern S16 s_s16SortByMenuSelection;
extern SORTBY_ORDER s_SortByOrder;

extern U16 s_u16ShowGroupListIDs[kListMax];
extern U16 s_u16ShowGroupListCount;
extern POINT positionChartCenter;
extern POINT s_PtItemListRightClickMenu;
extern U32 s_u32XOriginOffset;

// The chain walks' stamps of body slots: each walk of one chain takes a new
// stamp; stamping a body gives the stamp it had (0: never met).
U32 u32NewChainStamp();
U32 u32StampBody(U16 u16Body, U32 u32Stamp);

// The highlighted row's id, 0xFFFF for none.
U16 u16Highlighted();
// Refills the page from the list at the first row.
void vRefillPage();

// Records a request of the keys to an operation still to come
// (T_NAV_GROUP_sTakeRequestForTest).
void vRequest(const char* zWhat, U16 u16Item);

// --- search (t_nav_group_search.cpp) -----------------------------------------------------
// The kind of the search window last opened (SEARCHBY_NAME when none is),
// the icon category in force and the category window's selection.
extern SEARCHBY_MENU_MODE s_SearchbyFlag;
extern ICONCATEGORY_MENU s_SearchbyIconCategoryFlag;
extern S16 s_s16SearchByIconCategorySelection;

// --- distances (t_nav_group_sort.cpp) ----------------------------------------------------
// The distance of a point that cannot be converted, and of a route without
// waypoints (nautical miles, or any unit: it stays as it is).
constexpr double kDistanceUnknown = 40075004.0;
// The boat: "ILAT" and "ILON" as mercator metres, (0, 0) when either is
// missing.
POINT boatPosition();
// The rhumb-line distance in nautical miles, kDistanceUnknown when a step
// of the navigation maths fails.
double dDistanceNm(const POINT& ptBoat, const POINT& pt);

// --- confirmations, shared helpers ----------------------------------------------------
// A confirmation asked once the hold is given up (the box's lock comes
// before the navigation data's). vConfirm: the answers run through
// T_NAV_GROUP_vNavConfYes / _No (pfnNo may be null). vConfirmDirect: the
// box calls the functions itself; they take RES_NAV_DATA for their run.
void vConfirm(void (*pfnYes)(void), const char* const* pText, void (*pfnNo)(void) = nullptr);
void vConfirmDirect(void (*pfnYes)(void), void (*pfnNo)(void), const char* const* pText);
// The instruction and lower bar of the edited route's edit ("Edit Route:
// name, then select Save", "Save name"); false, nothing written, when the
// route is gone.
bool bRouteEditTexts();
// TRUE for the man-overboard waypoint (status 3).
bool bIsMob(U16 u16Id);
// The open directory listed again, highlighting the child (0xFFFF none).
void vReenter(U16 u16Child);
// TRUE when u16Group is u16Top or lies below it by the groups' parents
// (walk bounded).
bool bIsOrBelow(U16 u16Group, U16 u16Top);

// --- the selection and clipboard -------------------------------------------------------
constexpr U32 kSelectMax = 3100;
extern U16 s_u16SelectedIDs[kSelectMax];
extern U16 s_u16SelectedIDParents[kSelectMax];
extern U16 s_u16SelectedIDGrandparents[kSelectMax];
extern U16 s_u16SelectedCount;
extern BOOLEAN s_bSelectedWaypointInRoute[T_NAV_MAX_ROUTE_POINTS];
extern BOOLEAN s_bCutSelectedItems;
extern U16 s_u16SelectedForExportCount;
// The selection emptied (count 0).
void vClearSelection();
// Browse mode, the selection emptied, row 0, the list in focus, the open
// directory listed again: where most operations end.
void vBackToBrowsing();
// The multi-select of one operation armed again (a declined confirmation).
void vArmMultiSelect(GROUP_MGR_MULTI_SELECT_MODE eMode, void (*pfnDone)(U32));

// --- copies into the other partition (t_nav_group_ops.cpp) ------------------------------
// The waypoint's twin in the partition (status 1, a man-overboard one's 3):
// with bSearch an identical stored one, else a new one (*pbAdded set).
// 0xFFFF when it is missing or there is no room.
U16 u16WaypointTwin(U16 u16Id, bool bNotShared, bool bSearch, bool* pbAdded);
// A route's header and points (at most 50) in the partition's bit.
ROUTE routeRecord(const ROUTE& src, bool bNotShared);
// The record's waypoint points replaced by their twins in its partition,
// anything else left out; false when a twin has no room.
bool bConvertRoutePoints(ROUTE* pRec, bool* pbAdded);
// The record's points converted, then an identical stored route or a new
// one: its id, 0xFFFF without room.
U16 u16RouteTwin(ROUTE* pRec, bool* pbAdded);

// --- edit windows (t_nav_group_edit.cpp, t_nav_group_save.cpp) ------------------------------
// Text-entry mode: set by the overlay's drawing (view task), cleared by the
// keys (navigation task).
extern std::atomic<BOOLEAN> s_bEditMenuChange;
// A create window is open whose default name advanced a counter, and the
// counters to put back when it is left by EXIT.
extern BOOLEAN s_bNewGroupCreated;
extern BOOLEAN s_bNewWaypointCreated;
extern BOOLEAN s_bNewRouteCreated;
extern S32 s_s32OldGroupCount2Name;
extern S32 s_s32OldWaypointCount2Name;
// A mark-icon window is open (the mark key saves it).
extern BOOLEAN s_bMarkFlag;
extern POINT posSavedBeforeMark;
extern U8 s_u8DefaultWaypointIcon;
extern BOOLEAN s_bTurnOnSelectionForMark;
// The markers of a group or route edit: the route as it was and its id, a
// route or group made for the edit, and the directory that took the route.
extern ROUTE s_RouteBackupForEdit;
extern U16 s_u16RouteIndexBackupForEdit;
extern U16 s_u16RouteIndexBackupForDelete;
extern U16 s_u16NewAddedItemParentGroupID;
extern U16 s_u16GroupIndexBackupForDelete;
// The markers cleared (no edit to undo).
void vClearEditMarkers();
// Opens the window: centred right of the readout column, first row
// selected, not dirty, the manager's popup.
void vOpenEditWindow(POPUP_EDIT_WINDOW* pWin, const char* const* pTitle, S32 nWidth, S32 nHeight,
                     EDIT_FIELD* pFields, char** ppFooter, EDIT_UPDATE_FUNCTION* pfnUpdate,
                     EDIT_SAVE_FUNCTION* pfnSave, void* pData, U16 u16Index);

// The position texts of the waypoint as its edit window opened: an update
// that finds them unchanged keeps the stored position exactly.
extern char s_strOriginWpLat[32];
extern char s_strOriginWpLon[32];

// --- the dialogs opened without the screen (t_nav_group_dialog.cpp) ----------------------------
// Their common opening (under the hold): the keys of mailbox 16 and the
// layer drawn by T_NAV_GROUP_vWaypointSettingsRender, STATE_ITEM_LIST in
// MODE_WAYPOINTSETTINGS, the good click.
void vOpenDialog();
// Each opening recorded for the tests (t_nav_group_nav.cpp).
void vNoteEditWaypoint(U16 u16Index);
void vNoteEditRoute(U16 u16Index);
void vNoteMarkIcon(bool bVessel, const POINT& ptMark);

// --- the action menus (t_nav_group_menu.cpp) ---------------------------------------------------
// TRUE for the actions after which the group tree is collected from the
// root (the tree changes wholesale).
bool bCollectsAfter(const void* pfn);

}  // namespace nav_group

// --- the later operations, least versions (t_nav_group_later.cpp) --------------------------
// Each records that it was asked and does what is said.
// The action menus (good click).
void T_NAV_GROUP_vOpenItemMenu(U16 u16Item, bool bInRoute);
void T_NAV_GROUP_vOpenOptionsMenu(void);
void T_NAV_GROUP_vOpenRouteEditMenu(U16 u16Item);
void T_NAV_GROUP_vOpenSearchResultMenu(U16 u16Item);
// The action menu of a group or route in multi-select mode: "Open"
// and/or "Select" or "Deselect" (good click).
void T_NAV_GROUP_vOpenMultiSelectMenu(U16 u16Item, bool bOpen, bool bSelect, bool bDeselect);
// EAST on a row in multi-select mode (t_nav_group_select.cpp).
void T_NAV_GROUP_vMultiSelectItem(U16 u16Item);
