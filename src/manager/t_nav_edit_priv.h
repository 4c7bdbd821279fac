// What the edit frame and its screens share inside the manager: the
// screen table's function types, the work a key action leaves for after
// the frame's lock, and the frame's calls that the set-ups make.
#pragma once

#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "lang/language.h"
#include "manager/t_nav_edit.h"
#include "ui/t_messagebox.h"

namespace nav_edit {

// Work a key action cannot do under RES_NAV_EDIT (a confirmation box takes
// RES_MESSAGEBOX_CONF, closing the menus RES_MENU, and the callbacks may
// take either); the dispatch runs it, in this order, once it has released
// the lock.
struct AFTER {
  LANGUAGE_TEXT pConfirm = nullptr;  // a question to queue, with its answers
  MESSAGEBOX_CHOICE pfnNo = nullptr;
  MESSAGEBOX_CHOICE pfnYes = nullptr;
  bool bRemoveMenus = false;  // close every menu first
  T_NAV_EDIT_SELECT_WAYPOINT_FN pfnWaypoint = nullptr;
  U32 u32Slot = 0;
  T_NAV_EDIT_SELECT_POINT_FN pfnPoint = nullptr;
  T_NAV_EDIT_POINT_ACTION_FN pfnAction = nullptr;
  U32 u32Action = 0;
  ST_POINT_TYPE_INDEX point{};                    // a copy of the chosen entry
  T_NAV_EDIT_SELECT_ROUTE_FN pfnRoute = nullptr;  // a route chosen
  U32 u32Route = 0;
  BOOLEAN bReverse = FALSE;
  bool bGoodClick = false;   // a choice without a callback
  bool bCloseAfter = false;  // then close whatever screen is still open
};

typedef void (*RENDER_FN)(BITMAP* pBitmap);
typedef BOOLEAN (*KEYS_FN)(MSG_KEY_CHANGE* pKey, AFTER* pAfter);

// Runs what a key action left (no lock held).
void vRunAfter(const AFTER& after);

// The set-up rule's last steps, under RES_NAV_EDIT: a screen still open is
// closed first (no callbacks), then the title and state are set and the
// keys and NAV_EDIT_LAYER registered (with the frame's draw function, or
// the screen's own).
void vOpen(NAV_EDIT_STATE eState, LANGUAGE_TEXT pTitle, DRAW_FUNCTION* pfnDraw = T_NAV_EDIT_vRender);
// The open screen's title.
LANGUAGE_TEXT pTitle();
// The state the point-action popup returns to.
NAV_EDIT_STATE eSavedState();
void vSetSavedState(NAV_EDIT_STATE eState);
void vSetState(NAV_EDIT_STATE eState);

// Clicks.
void vGood();
void vBad();
// The good click of a move: only on the first event of a held key.
void vMoveClick(const MSG_KEY_CHANGE* pKey);

// The keys every list screen reads alike. CLOSED: EXIT closed the screen
// with a good click; NOT_TAKEN: not the pad, not the screen's key; PAD: a
// pad key, for the screen.
enum class LIST_KEY { CLOSED, NOT_TAKEN, PAD };
LIST_KEY eListKey(const MSG_KEY_CHANGE* pKey);
// One step of the highlight *pnPosition over the entries nFirst..nCount-1,
// nRows shown from *pnTop (bUp: towards nFirst); the rows follow the
// highlight. A step past either end is a bad click and false, a step
// taken the move click and true.
bool bListStep(S32* pnPosition, S32* pnTop, S32 nFirst, U32 nCount, S32 nRows, bool bUp,
               const MSG_KEY_CHANGE* pKey);

// Colour slot n of the palette.
COLOR colour(U32 n);
// The 17-pixel texts of the language: regular and bold.
const FONT_DEF* pRegular17();
const FONT_DEF* pBold17();
// The text of a table in language nLang (empty for none).
const char* zText(LANGUAGE_TEXT p, U32 nLang);
// The width of a text in the current string form.
U32 u32Width(const FONT_DEF* pFont, const char* z);
// Draws a text at (x, y).
void vText(BITMAP* pBitmap, COLOR c, S32 x, S32 y, const FONT_DEF* pFont, const char* z);

// The select lists' drawing and keys (t_nav_edit_select.cpp).
void vSelectWaypointRender(BITMAP* pBitmap);
void vSelectTWRPointRender(BITMAP* pBitmap);
BOOLEAN bSelectWaypointHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bSelectTwrPointHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bSelectTwrPointActionHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);

// A name being edited: 16-bit working characters, ended by 0, stepped over
// the 8-bit or wide alphabet of the screen's language and given back in the
// store's form for that language (t_nav_edit_waypoint.cpp).
struct NAME {
  U16 au16[T_NAV_EDIT_NAME_CHARS + 1] = {};
};
U32 nNameLength(const NAME& name);
// From a stored name field of u32Bytes (8-bit or wide text) and back: wide
// in the wide languages ((u32Bytes - 2) / 2 characters at most), else 8-bit.
void vNameFromStore(NAME* pName, const char* p, U32 u32Bytes, U32 nLang);
void vNameToStore(const NAME& name, U32 nLang, char* p, U32 u32Bytes);
// The next or previous character at index i (in Korean and Chinese, with
// bTypeLead, the first one steps through the waypoint types).
void vNameStep(NAME* pName, S32 i, U32 nLang, bool bUp, bool bTypeLead);
// The cursor one right of i: a new place gets a blank. Its new index.
S32 nNameRight(NAME* pName, S32 i);
// The cursor one left of i, a blank that ends the name removed: its new
// index, -1 from the first character.
S32 nNameLeft(NAME* pName, S32 i);
// The cursor of a screen's name (a byte offset, in steps of 2) one
// character right, on a name of nChars characters at most: false, with the
// cursor back at 0, from the last one, where the screen leaves the name.
bool bNameCursorRight(NAME* pName, S32* pnPosition, U32 nChars);
// One character left: false, with the cursor at 0, from the first one.
bool bNameCursorLeft(NAME* pName, S32* pnPosition);
// The blanks at the end removed; a name of blanks becomes empty.
void vNameTrim(NAME* pName);
// Characters drawn one by one from (x, y); the one at iCursor in a frame.
void vDrawEditChars(BITMAP* pBitmap, S32 x, S32 y, const U16* p, U32 n, S32 iCursor, bool bTypeLead,
                    const FONT_DEF* pFont);

// The waypoint edit screen (t_nav_edit_waypoint.cpp).
void vEditWaypointRender(BITMAP* pBitmap);
BOOLEAN bEditWaypointHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);

// The route screens (t_nav_edit_route.cpp).
void vSelectRouteRender(BITMAP* pBitmap);
void vEditRouteRender(BITMAP* pBitmap);
void vRouteInfoRender(BITMAP* pBitmap);
BOOLEAN bSelectRouteHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bEditRouteHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bRouteInfoHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);

// The slots of the all-waypoints lists, shared by the select-waypoint list
// and the edit-route screen (t_nav_edit_select.cpp).
U16* pSortedIndexes();

// The set-ups' record of their calls (t_nav_group_nav.cpp).
void vNoteSelectWaypoint(T_NAV_EDIT_SELECT_WAYPOINT_FN pfn, const char* zTitle);
void vNoteSelectPoint(T_NAV_EDIT_SELECT_POINT_FN pfn, const char* zTitle);
// Counts a screen opened by its set-up.
void vNoteCall(U32 T_NAV_EDIT_CALLS::*pu32Counter);

}  // namespace nav_edit

// The route name's key actions (the edit-route screen, under RES_NAV_EDIT).
void T_NAV_vERNameUp(void);
void T_NAV_vERNameDown(void);
void T_NAV_vERNameRight(void);
void T_NAV_vERNameLeft(void);
