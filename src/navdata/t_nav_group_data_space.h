// Groups in navigation data spaces: the twins of the group operations, the
// space's collection, its integrity check, and the two ways a space's data
// joins the store: the items no group of the space reaches, and a group
// merged into a store group.
//
// A space's ids are the store's (t_nav_group_data's link forms); the link
// operations and the collection treat the group at the store's own root
// group id as the space's root. Every walk over a space's chains is bounded
// by the visited-body check, as the store's are. Nothing in the running
// unit calls these.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_twr_space.h"

// --- twins (null space: the store's operation and its result) ----------------------------

U16 T_NAV_GROUP_DATA_nNewGroupEX(NAV_DATA_SPACE* pData, GROUP_HEADER* pNewGroup);
BOOLEAN T_NAV_GROUP_DATA_bModifyGroupEX(NAV_DATA_SPACE* pData, U16 indexGroup, GROUP_HEADER* pGroup);
// Releases the group's header and those of the groups it links.
BOOLEAN T_NAV_GROUP_DATA_bDeleteGroupEX(NAV_DATA_SPACE* pData, U16 indexGroup);
// Links an item into a space's group (a route id: appends a waypoint), with
// no content or partition checks; refused when the group links it already.
BOOLEAN T_NAV_GROUP_DATA_bAddLinkEX(NAV_DATA_SPACE* pData, U16 indexGroup, U16 indexLinkToAdd);
// Removes the first link to the item; a body left empty leaves the chain.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLinkEX(NAV_DATA_SPACE* pData, U16 indexGroup, U16 indexLinkToRemove);
BOOLEAN T_NAV_GROUP_DATA_bReplaceLinkEX(NAV_DATA_SPACE* pData, U16 indexGroup, U16 indexLinkToRemove,
                                        U16 indexLinkToAdd);
// Appends a waypoint to a space's route: refused for a missing route, 50
// points, or a waypoint the route holds anywhere.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkEX(NAV_DATA_SPACE* pData, U16 indexRoute, U16 indexWaypointToAdd);
BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLinkEX(NAV_DATA_SPACE* pData, U16 indexRoute, U16 indexWaypointToRemove);
// From the store's root group id: removes from the space every slot, route
// and track header its tree does not reach. A space without that root, or
// whose root chain loops, loses nothing. Another id marks a subgroup while
// a run is going on.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(NAV_DATA_SPACE* pData, U16 groupID);

// The visited-body check of a walk over a space's chains: TRUE for 0xFFFF,
// for a missing slot 2999, and for a body not yet met (it is then noted).
BOOLEAN T_NAV_GROUP_DATA_bIsUniqueSpaceBody(NAV_DATA_SPACE* pData, U16 groupBody);

// --- checks and merges ----------------------------------------------------------------------

// TRUE when the space's tree from the group holds no defect: every waypoint
// link names a waypoint, every group link a header met once that passes
// itself, every route link a dated route of at most 50 points naming
// waypoints, and no chain loops. The space's root (TRUE when it has none)
// starts a new check.
BOOLEAN T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(NAV_DATA_SPACE* pData, U16 groupID);
// Adds to the store, linked into its root group, the waypoints and routes
// of the space that its group groupID does not reach; a route's points
// become the store's identical waypoints or new copies.
void T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(U16 groupID, NAV_DATA_SPACE* pDataForAdd);
// Merges the space's group (its shared content) into the store's group
// u16ParentIndex: equal items there are kept, groups merge level by level,
// routes name store waypoints. FALSE at the first item the store cannot
// take (what was merged before stays).
BOOLEAN T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(NAV_DATA_SPACE* pDataForMerge,
                                                     GROUP_HEADER* pGroupHeader, U16 u16ParentIndex);
// The same; the caller holds RES_NAV_DATA.
BOOLEAN T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(NAV_DATA_SPACE* pDataForMerge,
                                                       GROUP_HEADER* pGroupHeader, U16 u16ParentIndex);
