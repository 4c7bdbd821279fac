// The edit and selection screens that run inside the navigation task: the
// services they give the rest of the system.
#pragma once

#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"
#include "ui/u_keyboard.h"

// The AIS target list hears that the target with this MMSI left the pool at
// index nIndex (its highlight moves when that was the highlighted one). The
// caller holds RES_NAV_EDIT before RES_AIS_DATA.
void T_NAV_vDeleteTargetListIndex(U32 nMMSI, U32 nIndex);

// Offered every key by the navigation task first; TRUE when one of the edit
// screens took it. No edit screen is open yet: FALSE.
BOOLEAN T_NAV_EDIT_bHandleKeys(MSG_KEY_CHANGE* pKeyChange);
// Writes the defaults of the edit screens' settings at that priority; they
// have none yet.
void T_NAV_EDIT_vReset(U32 u32Priority);

// --- names of waypoints, routes and tracks ---------------------------------
// Measure and draw a name in its stored form. In the 8-bit languages the
// name is measured and drawn as 8-bit text; a wide name is measured and
// drawn as it stands (its type code, when it begins with one, shown by the
// string drawing as the type's name).

// The width in pixels of the name.
U32 T_NAV_EDIT_u32GetWidthWaypointName(const FONT_DEF* pFont, const U8* pString);
// The width of a waypoint type's name (a code 0xFDD0-0xFDED); 2 for any
// other character.
U32 T_NAV_EDIT_u32GetWidthChineseWypt(const FONT_DEF* pFont, U16 u16WayPointId);
// Draws the name with its base 3 pixels above the anchor (the anchor keeps
// the move); nothing when the anchor lies outside the clip or the name
// would pass its right edge. A narrow name is widened in place in a wide
// language: the buffer must have room for twice its length and two bytes.
void T_NAV_EDIT_vRenderWyptRteTrkName(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                                      const U8* pString);

// --- text entry --------------------------------------------------------------
// An entry of the localized waypoint types: its name (a language table,
// null for the end entry) and its code (0xFDD0 ... 0xFDED, 0xFDFF none).
struct CHINESE_WPT_TYPE {
  const char* const* strName;
  U16 u16Code;
};
// The entry for an index (the edit windows pass the type code's low byte
// plus 48). For now every index gives the end entry: no name, 0xFDFF.
const CHINESE_WPT_TYPE* T_NAV_EDIT_sGetChineseWyptType(U8 u8Index);
// The next or previous wide character of the language's alphabet for text
// entry, cyclically; a character outside it gives the first. For now every
// language steps the English alphabet.
U16 T_NAV_u16NextWCharInAlphabet(U32 u32Language, U16 u16Char);
U16 T_NAV_u16PrevWCharInAlphabet(U32 u32Language, U16 u16Char);

// --- the selection and settings screens the navigation menus open ----------
// Until the screens come, each records what it was asked (tests read
// T_NAV_EDIT_sCalls).

typedef void (*T_NAV_EDIT_SELECT_WAYPOINT_FN)(U32 u32Index);
typedef void (*T_NAV_EDIT_SELECT_POINT_FN)(ST_POINT_TYPE_INDEX* pPoint);
// The select-waypoint and select-point lists: FALSE, and nothing opens,
// when no waypoint is stored; the chosen item goes to the callback.
BOOLEAN T_NAV_EDIT_bSelectWaypointSetup(T_NAV_EDIT_SELECT_WAYPOINT_FN pfnSelect, const char* pConfirm,
                                        const char* pTitle, BOOLEAN bShowNetworked);
BOOLEAN T_NAV_EDIT_bSelectTWRPointSetup(T_NAV_EDIT_SELECT_POINT_FN pfnSelect, const char* pConfirm,
                                        const char* pTitle, BOOLEAN bShowNetworked, BOOLEAN bTrackEnds,
                                        BOOLEAN bFlyOut);
// The saved-track defaults, current-track appearance and AIS limits
// screens.
void T_NAV_EDIT_vTrackDefaultsSetup(void);
void T_NAV_EDIT_vCurrentTrackAppearanceSetup(void);
void T_NAV_EDIT_vAisLimitsSetUp(void);
// The AIS target list: FALSE when "SAIS" is off or no target is heard.
// Takes RES_NAV_EDIT, then RES_AIS_DATA.
BOOLEAN T_NAV_vAisTargetListSetup(void);

struct T_NAV_EDIT_CALLS {
  U32 u32SelectWaypoint;                      // select-waypoint lists opened
  T_NAV_EDIT_SELECT_WAYPOINT_FN pfnWaypoint;  // and their callback
  const char* pWaypointTitle;
  U32 u32SelectPoint;  // select-point lists opened
  T_NAV_EDIT_SELECT_POINT_FN pfnPoint;
  const char* pPointTitle;
  U32 u32TrackDefaults, u32TrackAppearance, u32AisLimits, u32AisTargetList;
};
T_NAV_EDIT_CALLS T_NAV_EDIT_sCalls(void);
void T_NAV_EDIT_vClearCalls(void);
