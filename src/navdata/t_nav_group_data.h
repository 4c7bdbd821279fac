// Groups of waypoints, routes, tracks and groups, held in waypoint slots.
// For now the unit id that track links carry and the group error hook.
#pragma once

#include "kernel/l_types.h"

// This unit's id in track links: 1-31 shifted left by 6 (0x40-0x7C0); 0
// until the groups are set up.
U16 T_NAV_GROUP_DATA_u16Getu7UnitID();

// Where the store's passes report a failed step (source file and line).
// The unit shows nothing: the passes leave the arrays consistent and end.
void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char* zSource, U32 u32Line);

// --- test seam ---------------------------------------------------------
void T_NAV_GROUP_DATA_vSetu7UnitIDForTest(U16 u16UnitId);
// The number of errors reported and the last line.
U32 T_NAV_GROUP_DATA_u32ErrorsForTest(U32* pu32LastLine);
