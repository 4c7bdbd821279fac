// The edit and selection screens that run inside the navigation task: the
// modal frame that holds the one open screen, the screens' shared drawing,
// the name and alphabet functions of the edit screens, and the two lists
// that pick a waypoint or a point.
//
// Threads: a menu action (menu task) opens a screen through its set-up, the
// navigation task offers it every key first, the view task draws it on
// NAV_EDIT_LAYER, and the answers of its confirmation boxes run in the
// message-box task. Set-ups, keys and drawing hold RES_NAV_EDIT (after
// RES_MENU, before RES_NAV_DATA and RES_AIS_DATA); nothing takes RES_MENU
// or RES_MESSAGEBOX_CONF under it, and the answers never take it.
#pragma once

#include <vector>

#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "navdata/t_nav_twr.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

typedef enum : U32 {
  NAV_EDIT_NONE = 0,
  NAV_EDIT_SELECT_TRACK = 1,
  NAV_EDIT_CURRENT_TRACK_APPEARANCE = 2,
  NAV_EDIT_TRACK = 3,
  NAV_EDIT_TRACK_DEFAULT = 4,
  NAV_EDIT_SELECT_WAYPOINT = 5,
  NAV_EDIT_WAYPOINT = 6,
  NAV_EDIT_SELECT_ROUTE = 7,
  NAV_EDIT_ROUTE = 8,
  NAV_EDIT_ROUTE_INFO = 9,
  NAV_EDIT_AIS_CPA_LIMIT = 10,
  NAV_AIS_LIST = 11,
  NAV_EDIT_SELECT_TWR_POINT = 12,
  NAV_EDIT_SELECT_TWR_POINT_ACTION = 13,
} NAV_EDIT_STATE;
constexpr U32 NAV_EDIT_STATE_COUNT = 14;

// The AIS target list hears that the target with this MMSI left the pool at
// index nIndex (its highlight moves when that was the highlighted one). The
// caller holds RES_NAV_EDIT before RES_AIS_DATA.
void T_NAV_vDeleteTargetListIndex(U32 nMMSI, U32 nIndex);

// --- the frame -----------------------------------------------------------------

// Offered every key by the navigation task first: TRUE when the open screen
// took it (the view is then asked to redraw); FALSE, with no click, when no
// screen is open or the screen does not act on the key.
BOOLEAN T_NAV_EDIT_bHandleKeys(MSG_KEY_CHANGE* pKeyChange);
// The draw function of NAV_EDIT_LAYER (view task): the open screen.
void T_NAV_EDIT_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Closes the open screen: its keys and layer are given back; nothing when
// none is open. Takes no lock (the confirmation answers call it).
void T_NAV_EDIT_vResetState(void);
// Leaves the point-action popup for the state saved when it opened.
void T_NAV_EDIT_vResetState_PointAction(void);
// The frame's defaults at that priority: the open screen closed without its
// callbacks, "SNWS" back to 0 (by name).
void T_NAV_EDIT_vReset(U32 u32Priority);
// The open screen (any thread).
NAV_EDIT_STATE T_NAV_EDIT_eState(void);

// --- drawing shared by the screens ---------------------------------------------

// The title box at the top of the screen: pTitle[nLang] in bold 17, or bold
// 14 one line higher when too wide, centred right of the readout column.
void T_NAV_vDrawTitleBox(BITMAP* pBitmap, LANGUAGE_TEXT pTitle, U32 nLang);
void T_NAV_vDrawTitleBoxString(BITMAP* pBitmap, const U8* sTitle);
// A line u32Width long at the anchor with the up, down or both-ways mark
// centred under it; nothing when neither way is set.
void T_NAV_vDrawScrollTab(BITMAP* pBitmap, POINT* pAnchor, U32 u32Width, BOOLEAN bUp, BOOLEAN bDown);
// u32LineWidth outlines, each one pixel inside the one before.
void T_NAV_EDIT_vDrawBoldBox(BITMAP* pBitmap, COLOR color, POINT anchor, U32 u32Width, U32 u32Height,
                             U32 u32LineWidth);
// The "more" tab: a rounded panel with an up and/or a down triangle.
void T_NAV_vDrawMoreDownTab(BITMAP* pBitmap, POINT* pAnchor, BOOLEAN bUp, BOOLEAN bDown);

// --- letters and names ----------------------------------------------------------------

// The character after and before cThis in the name-entry alphabet of
// language nLang (the wide alphabet; while English is the current language
// its wide copy). A character not in it steps to the first (next) or the
// last (previous).
U16 T_NAV_u16NextWCharInAlphabet(U32 nLang, U16 cThis);
U16 T_NAV_u16PrevWCharInAlphabet(U32 nLang, U16 cThis);
// The same over an 8-bit alphabet (languages 0-21).
char T_NAV_cNextCharInAlphabet(U32 nLang, char cThis);
char T_NAV_cPrevCharInAlphabet(U32 nLang, char cThis);

// Waypoint types: a wide name may begin with a code 0xFDD0-0xFDED naming
// one of 30 types, 0xFDFF for none.
constexpr U16 T_NAV_EDIT_NO_TYPE = 0xFDFF;
constexpr U32 T_NAV_EDIT_TYPE_COUNT = 30;
typedef struct {
  LANGUAGE_TEXT sName;  // the type's name; null in the end entry
  U16 u16Id;            // its code; 0xFDFF in the end entry
} CHINESE_WPT_TYPE;
// The index of a code among the types; 30 (the end entry) for any other.
U8 T_NAV_EDIT_u8GetChineseWyptIndex(U16 u16Id);
// Stepping up runs 0xFDD0 ... 0xFDED, 0xFDFF, 0xFDD0; down the reverse.
U16 T_NAV_EDIT_u16NextChineseWaypoint(U16 u16Id);
U16 T_NAV_EDIT_u16PrevChineseWaypoint(U16 u16Id);
// The entry at index (0-30); an index past the end gives the end entry.
const CHINESE_WPT_TYPE* T_NAV_EDIT_sGetChineseWyptType(U8 index);
// Draws a type's name in the current language; for another code draws
// nothing and moves the anchor 2 pixels right.
void T_NAV_EDIT_vPutChineseWypt(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                                U16 u16WayPointId);
// The width of a type's name; 2 for any other code.
U32 T_NAV_EDIT_u32GetWidthChineseWypt(const FONT_DEF* pFont, U16 u16WayPointId);

// The width in pixels of a waypoint, route or track name as stored (in
// Korean and Chinese its first wide character counted as its type).
U32 T_NAV_EDIT_u32GetWidthWaypointName(const FONT_DEF* pFont, const U8* pString);
// Draws the name with its base 3 pixels above the anchor (the anchor keeps
// the move); nothing when the anchor lies outside the clip or the name
// would pass its right edge. A narrow name is widened in a copy: the
// caller's buffer is never written.
void T_NAV_EDIT_vRenderWyptRteTrkName(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                                      const U8* pString);
// The name in colorOutline at the four diagonal one-pixel offsets of the
// anchor, then in colorFont at it, each put as T_NAV_EDIT_vRenderWyptRteTrkName
// puts it (the same pixels), the name laid out once.
void T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(BITMAP* pDest, COLOR colorFont, COLOR colorOutline,
                                              const POINT* pAnchor, const FONT_DEF* pFont, const U8* pString);
// Many outlined names drawn over each other (a full store's preview): the
// pixels of the bitmap that names drawn later set whatever the pixels
// held. The names are asked about from the last drawn to the first; a name
// whose every changed pixel such later names set need not be drawn at all,
// the picture is the same.
struct T_NAV_EDIT_NAME_COVER {
  std::vector<U8> cells;     // 1: set by a later name; by bitmap row y, then x
  S32 nWide = 0, nHigh = 0;  // the bitmap's pixels
};
// Starts an empty cover of the bitmap.
void T_NAV_EDIT_vStartNameCover(T_NAV_EDIT_NAME_COVER* pCover, const BITMAP* pDest);
// Whether T_NAV_EDIT_vRenderWyptRteTrkNameOutlined of the name at the
// anchor would change only pixels of the cover (then it need not be
// drawn); otherwise the pixels it sets whatever they held join the cover.
// A name that is not put in one block (near the bitmap's top or bottom
// edge, a wide name with a symbol, glyphs missing) is never hidden and
// covers nothing.
BOOLEAN T_NAV_EDIT_bOutlinedNameHidden(T_NAV_EDIT_NAME_COVER* pCover, const BITMAP* pDest,
                                       const POINT* pAnchor, const FONT_DEF* pFont, const U8* pString);

// Names are laid out once per drawing thread and kept (least recently used
// out): the names laid out since the start, and the calling thread's kept
// bytes and their bound.
void T_NAV_EDIT_vNamesKeptForTest(U32* pu32LaidOut, U32* pu32Bytes);
U32 T_NAV_EDIT_u32KeptNameBytesLimitForTest(void);

// Byte compares with 'A'-'Z' folded to 'a'-'z': 1, -1 or 0. The counted one
// stops after u32Length equal characters (0 counts as 1).
S32 T_NAV_EDIT_s32StrcmpIgnoreCase(const char* s1, const char* s2);
S32 T_NAV_EDIT_s32StrncmpIgnoreCase(const char* s1, const char* s2, U32 u32Length);

// --- the selection lists -------------------------------------------------------------

typedef void (*T_NAV_EDIT_SELECT_WAYPOINT_FN)(U32 u32Index);
// The entry is valid during the call only.
typedef void (*T_NAV_EDIT_SELECT_POINT_FN)(ST_POINT_TYPE_INDEX* pPoint);
typedef void (*T_NAV_EDIT_POINT_ACTION_FN)(U32 u32Action, ST_POINT_TYPE_INDEX* pPoint);

// The select-waypoint list, in the order "SNWS" holds (name, time or
// distance; 3 and above as by name): FALSE, and nothing opens, when no
// waypoint is stored. The chosen slot goes to pfnSelect after the list has
// closed, once pConfirm (when given) was answered yes. Titles with a
// shorter header are shown with it.
BOOLEAN T_NAV_EDIT_bSelectWaypointSetup(T_NAV_EDIT_SELECT_WAYPOINT_FN pfnSelect, LANGUAGE_TEXT pConfirm,
                                        LANGUAGE_TEXT pTitle, BOOLEAN bShowNetworked);
// The select-point list of waypoints and routes in one of six orders; it
// opens even when the order lists nothing, and returns FALSE then. The
// chosen entry goes to pfnSelect while the list is still open (the menus
// closed first); the list closes after.
BOOLEAN T_NAV_EDIT_bSelectTWRPointSetup(T_NAV_EDIT_SELECT_POINT_FN pfnSelect, LANGUAGE_TEXT pConfirm,
                                        LANGUAGE_TEXT pTitle, BOOLEAN bShowNetworked, BOOLEAN bTrackEnds,
                                        BOOLEAN bFlyOut);

// The answers of the lists' confirmation boxes (message-box task).
void T_NAV_vSWSelect(void);
void T_NAV_vSWCancel(void);
void T_NAV_vSelectTWRPoint(void);
void T_NAV_vSelectTWRPointAction(void);

// --- the waypoint and route edit screens ----------------------------------------------
// Nothing in the unit opens them.

typedef void (*T_NAV_EDIT_INDEX_FN)(U32 u32Index);
// Room for a position text in either string form.
constexpr U32 T_NAV_EDIT_POSITION_BYTES = 40;
// The most characters a name being edited holds (a route's 8-bit name).
constexpr U32 T_NAV_EDIT_NAME_CHARS = 19;

// The waypoint edit screen on stored slot nIndex: name, latitude,
// longitude (in "SIPF" and the datum "SDTM"), icon and Save. The slot goes
// to pSave after a save, to pCancel after a cancel (either may be null),
// once the screen has closed.
void T_NAV_EDIT_vEditWaypointSetup(U32 nIndex, T_NAV_EDIT_INDEX_FN pSave, T_NAV_EDIT_INDEX_FN pCancel,
                                   LANGUAGE_TEXT pTitle);
// The answers of its "Save Changes?" box (message-box task).
void T_NAV_vEWSave(void);
void T_NAV_vEWCancel(void);

// The select-route list of the routes in use by name, with a direction
// row first when bAskDirection: FALSE, and nothing opens, when no route is
// in use. The route and the direction go to pSelect after the list has
// closed, once pConfirmation (when given) was answered yes.
typedef void (*T_NAV_EDIT_SELECT_ROUTE_FN)(U32 u32Index, BOOLEAN bReverse);
BOOLEAN T_NAV_EDIT_bSelectRouteSetup(BOOLEAN bAskDirection, T_NAV_EDIT_SELECT_ROUTE_FN pSelect,
                                     LANGUAGE_TEXT pConfirmation, LANGUAGE_TEXT pTitle);
// The edit-route screen on route nIndex: its name (four characters) and
// its waypoints, appended from the list of all waypoints in the order
// "SNWS" holds, moved and deleted; stored only by a save of at least two
// waypoints. The index goes to pSave or pCancel once the screen has closed.
void T_NAV_EDIT_vEditRouteSetup(U32 nIndex, T_NAV_EDIT_INDEX_FN pSave, T_NAV_EDIT_INDEX_FN pCancel,
                                LANGUAGE_TEXT pTitle);
// The route-information screen: route nIndex's legs, worked out once, and
// the leg from the boat to its first waypoint at every drawing.
void T_NAV_EDIT_vRouteInfoSetup(U32 nIndex, LANGUAGE_TEXT pTitle);
// The answers of the route screens' boxes (message-box task). "No" to
// discarding an incomplete route keeps the screen as it is.
void T_NAV_vSRSelect(void);
void T_NAV_vSRCancel(void);
void T_NAV_vERSave(void);
void T_NAV_vERCancel(void);
void T_NAV_vERKeep(void);

// --- the other screens' set-ups ------------------------------------------------------
// The saved-track defaults, current-track appearance and AIS limits
// screens.
void T_NAV_EDIT_vTrackDefaultsSetup(void);
void T_NAV_EDIT_vCurrentTrackAppearanceSetup(void);
void T_NAV_EDIT_vAisLimitsSetUp(void);
// The AIS target list: FALSE when "SAIS" is off or no target is heard.
// Takes RES_NAV_EDIT, then RES_AIS_DATA.
BOOLEAN T_NAV_vAisTargetListSetup(void);

// --- for tests -------------------------------------------------------------------------
// What the set-ups were asked, counted (the select lists record their
// caller's callback and the title in the language current at the call).
struct T_NAV_EDIT_CALLS {
  U32 u32SelectWaypoint;                      // select-waypoint lists asked for
  T_NAV_EDIT_SELECT_WAYPOINT_FN pfnWaypoint;  // and their callback
  const char* pWaypointTitle;
  U32 u32SelectPoint;  // select-point lists asked for
  T_NAV_EDIT_SELECT_POINT_FN pfnPoint;
  const char* pPointTitle;
  U32 u32TrackDefaults, u32TrackAppearance, u32AisLimits, u32AisTargetList;
};
T_NAV_EDIT_CALLS T_NAV_EDIT_sCalls(void);
void T_NAV_EDIT_vClearCalls(void);

// A copy of an open list's record, taken under RES_NAV_EDIT.
struct T_NAV_EDIT_LIST_VIEW {
  NAV_EDIT_STATE eState;  // the frame's state
  S32 nPosition;          // highlighted row, -1 the sort row
  S32 nTop;               // first row shown
  U32 nCount;             // entries listed
  U32 eSortBy;            // order
  U32 ePosFormat;         // "SIPF" at the set-up
  U32 nLang;              // language of the set-up
  LANGUAGE_TEXT pHeader;  // the title shown
  U32 u32Width;           // box width of the last drawing
  S32 s32Left;            // its left edge x0
  S32 s32Bottom;          // its bottom edge B
  U16 au16Entry[8];       // the slot or route of the first entries
  U8 au8Type[8];          // their types (points)
};
// bPoint: the select-point list's record, else the select-waypoint list's.
T_NAV_EDIT_LIST_VIEW T_NAV_EDIT_sListForTest(BOOLEAN bPoint);
// Sets the point-action popup's state (nothing in the system enters it):
// the list's saved state, the popup's callback and question.
// A copy of the waypoint edit screen's record (Waypoint as copied at the
// set-up; the name as edited in au16Name).
struct T_NAV_EDIT_WAYPOINT_VIEW {
  U32 eState;     // focused row (odd) or value being edited (even)
  S32 nPosition;  // cursor: byte offset
  U32 nIndex;     // slot
  WAYPOINT Waypoint;
  U16 au16Name[T_NAV_EDIT_NAME_CHARS + 1];  // working characters
  char sLat[T_NAV_EDIT_POSITION_BYTES];
  char sLon[T_NAV_EDIT_POSITION_BYTES];
  BOOLEAN bLatDirty, bLonDirty, bDirty;
};
T_NAV_EDIT_WAYPOINT_VIEW T_NAV_EDIT_sWaypointForTest(void);
// Replaces the latitude (or longitude) text being edited by u32Bytes of z
// (a position text the keys could not make: full-width digits, no parse).
void T_NAV_EDIT_vSetWaypointTextForTest(BOOLEAN bLatitude, const char* z, U32 u32Bytes);
// A copy of the route screens' records.
struct T_NAV_EDIT_ROUTE_VIEW {
  S32 nSelPosition, nSelTop;  // select list: highlight (-1 the direction row), top
  U32 nSelCount;
  BOOLEAN bReverse;
  U32 eEditState;       // edit screen: its row, list or menu item
  S32 nPosition, nTop;  // all waypoints (the name's offset while edited)
  U32 nCount;
  S32 nRtePosition, nRteTop;  // the route's waypoints
  ROUTE Route;                // the working copy, its name as edited
  BOOLEAN bDirty;
  S32 nInfoTop;  // information: first row, -1 the boat's
  ROUTE InfoRoute;
  double afBRG[50];   // legs: bearing, degrees
  double afDTG[50];   // metres
  BOOLEAN abLeg[50];  // both ends of the leg exist
};
T_NAV_EDIT_ROUTE_VIEW T_NAV_EDIT_sRouteForTest(void);
void T_NAV_EDIT_vEnterPointActionForTest(T_NAV_EDIT_POINT_ACTION_FN pfnSelect, LANGUAGE_TEXT pConfirm);
