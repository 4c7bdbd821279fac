// Groups of waypoints, routes, tracks and groups, held in waypoint slots.
// For now only the unit id that track links carry.
#pragma once

#include "kernel/l_types.h"

// This unit's id in track links: 1-31 shifted left by 6 (0x40-0x7C0); 0
// until the groups are set up.
U16 T_NAV_GROUP_DATA_u16Getu7UnitID();

// --- test seam ---------------------------------------------------------
void T_NAV_GROUP_DATA_vSetu7UnitIDForTest(U16 u16UnitId);
