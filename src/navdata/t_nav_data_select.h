// The transfer stream of a selection: the items the user selected for
// export (the manager's selection) copied into a navigation data space with
// a tree of their own, which the stream then carries as it carries the
// whole store. Nothing in the running unit calls these.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr_space.h"

// Builds the selection's copy in the space (emptied first): a root group
// "Home" with its shared body (ending in 0xCFFF) and its not-shared body in
// slot 2999, and under it each selected item: a waypoint, a group with its
// whole tree, one of this unit's tracks (its header), a route with its
// waypoints (each copied once). Takes RES_NAV_DATA.
void T_NAV_DATA_vCopySelectedBufferSegment(NAV_DATA_SPACE* pData);
// Copies the content of the store's group FromIndexGroup into the space's
// group ToIndexGroup, subgroups with their trees.
void T_NAV_DATA_vCopySelectedGroupBufferSegment(NAV_DATA_SPACE* pData, U16 FromIndexGroup, U16 ToIndexGroup);
