// The edit and selection screens that run inside the navigation task: the
// services they give the rest of the system.
#pragma once

#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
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
