// Navigation data spaces: a second, separate set of navigation data with the
// store's record layouts (slots, routes, track headers; no track points) in
// heap arrays, and the import buffer, a set of arrays filled with records
// read from a memory card.
//
// The data-space twins take a space first and act on it; with a null space
// they perform the store's own operation (their live twin) and return its
// result. A space's records are never saved to files and never counted in
// the store's statistics. The space's owner guards it: the getters, the
// slot allocation and store, the adders and the import-buffer operations
// take no lock. Indexes are valid below a space's counts and below the
// arrays' sizes; others give null or 0xFFFF.
//
// Nothing in the running unit calls these.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// A set of navigation data of the store's layouts.
struct NAV_DATA_SPACE {
  WAYPOINT* pWaypoint;         // waypoint and group slots
  ROUTE* pRoute;               // routes
  TRACK_HEADER* pTrackHeader;  // track headers
  U16 u16WaypointCount;        // slots in use as indexes: 3000 (0 when freed)
  U16 u16RouteCount;           // 50 (0 when freed)
  U16 u16TrackCount;           // 50 (0 when freed)
};

// --- the selected data space and the import buffer ------------------------------

// Allocates (cleared) the selected space's arrays and sets its counts; an
// array the heap refuses stays null with a count of 0.
void T_NAV_vInitializeNavDataBuffer();
// Frees its arrays; the counts become 0 and the descriptor stays.
void T_NAV_vFreeNavDataBuffer();
NAV_DATA_SPACE* T_NAV_nGetSelectNavDataSpace();

// The import buffer: its arrays allocated and cleared (or freed), its fill
// index set to 0.
void T_NAV_vInitializeImportingBuffer();
void T_NAV_vFreeImportingBuffer();
// The slot at which the next imported record is written.
void T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(S32 nIndex);
S32 T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC();

// --- twins of the store's getters and operations -----------------------------------

ROUTE* T_NAV_pGetRouteEX(NAV_DATA_SPACE* pData, U32 nIndex);
TRACK_HEADER* T_NAV_pGetTrackHeaderEX(NAV_DATA_SPACE* pData, U32 nIndex);
// A group slot (0xCFFF names slot 2999) of status 16, 17 or 63.
GROUP_SLOT* T_NAV_pGetGroupSlotEX(NAV_DATA_SPACE* pData, U16 slotIndex);
// The lowest free slot of a space whatever bNotShared, cleared and marked
// taken (0xC000 + slot). With none free the space is collected from the
// root group and the answer is 0xFFFF.
U16 T_NAV_nAllocGroupSlotEX(NAV_DATA_SPACE* pData, BOOLEAN bNotShared);
void T_NAV_vFreeGroupSlotEX(NAV_DATA_SPACE* pData, U16 slotIndex);
// Copies a header or body record (status 16 or 17) into a group slot other
// than 0xCFFF.
BOOLEAN T_NAV_bSetGroupSlotEX(NAV_DATA_SPACE* pData, U16 slotIndex, GROUP_SLOT* pGroupSlot);
// A waypoint (status 1-3) into the lowest free slot of a space whatever its
// partition; unless bImport its name takes the language's stored form.
// With none free the space is collected and the answer is 0xFFFF.
U16 T_NAV_u16WaypointAddEX(NAV_DATA_SPACE* pData, WAYPOINT* pWaypoint, BOOLEAN bImport);
U16 T_NAV_nAddWaypointEX(NAV_DATA_SPACE* pData, WAYPOINT* pWaypoint, BOOLEAN bImport);
// Clears a slot in use of a space; FALSE in every case there.
BOOLEAN T_NAV_bDeleteWaypointEX(NAV_DATA_SPACE* pData, U32 nIndex, BOOLEAN bOverridePointOfSale);
BOOLEAN T_NAV_bWaypointsExistEX(NAV_DATA_SPACE* pData);
// The lowest slot of status 1 or 3 equal in icon, depth, date, position
// and name; the store's form is the manager's finder.
U16 T_NAV_TWR_u16FindWaypointEX(NAV_DATA_SPACE* pData, WAYPOINT* pWaypoint);
// A track header written at u16TrackIndex of a space (the space collected
// first when all 50 hold points), named sName or the index plus one.
U16 T_NAV_nAddTrackEX(NAV_DATA_SPACE* pData, TRACK* pTrack, U32 u32DateTime, char* sName,
                      BOOLEAN bOverridePointOfSale, U16 u16TrackIndex);
void T_NAV_vDeleteTrackEX(NAV_DATA_SPACE* pData, U32 nIndex, BOOLEAN bOverridePointOfSale);
BOOLEAN T_NAV_bGetTrackVisibilityEX(NAV_DATA_SPACE* pData, U32 nIndex);
BOOLEAN T_NAV_bDeleteRouteEX(NAV_DATA_SPACE* pData, U32 nIndex, BOOLEAN bOverridePointOfSale);
// The lowest route not in use whatever bNotShared; with none the space is
// collected and searched once more.
U16 T_NAV_u16FindAvailableRouteEX(NAV_DATA_SPACE* pData, BOOLEAN bNotShared);
U16 T_NAV_u16RouteAddEX(NAV_DATA_SPACE* pData, ROUTE* pRoute);
U16 T_NAV_nAddRouteEX(NAV_DATA_SPACE* pData, ROUTE* pRoute);
void T_NAV_vRouteStoreEX(NAV_DATA_SPACE* pData, U32 nIndex, ROUTE* pRoute, BOOLEAN bOverridePointOfSale);
void T_NAV_vSaveRouteEX(NAV_DATA_SPACE* pData, U32 nIndex, ROUTE* pRoute, BOOLEAN bOverridePointOfSale);

// --- finders -----------------------------------------------------------------------

// A space's root group: the lowest header with no parent named by the
// current language's "Home"; null or 0xFFFF for none and for no space.
GROUP_SLOT* T_NAV_pGetRootGroupSlotEX(NAV_DATA_SPACE* pData);
U16 T_NAV_vGetRootGroupIDEx(NAV_DATA_SPACE* pData);
// The same over the import buffer's slots.
GROUP_SLOT* T_NAV_pGetRootSlotFromMMC();
// 0xCFFF names the slot at the fill index.
GROUP_SLOT* T_NAV_pGetGroupSlotFromMMC(U16 slotIndex);
WAYPOINT* T_NAV_pGetWaypointFromMMC(U32 nIndex);
WAYPOINT* T_NAV_pGetWaypointDataSpaceOnMMC();
TRACK_HEADER* T_NAV_pGetTrackHeaderFromMMC(U32 nIndex);
ROUTE* T_NAV_pGetRouteFromMMC(U32 nIndex);

// --- filling the import buffer ------------------------------------------------------

// Copies the record into the slot at the fill index and returns it (0xFFFF
// once the index is past the slots); the filler advances the index.
U16 T_NAV_u16WaypointAddFromMMC(WAYPOINT* pWaypoint, BOOLEAN bImport);
U16 T_NAV_nAddWaypointFromMMC(WAYPOINT* pWaypoint, BOOLEAN bImport);
U16 T_NAV_u16GroupAddFromMMC(WAYPOINT* pGroup, BOOLEAN bImport);
U16 T_NAV_nAddGroupFromMMC(WAYPOINT* pGroup, BOOLEAN bImport);
// A group record (status 16 or 17) into slot 0, the fill index at least 1:
// 0. Any other record: 0xFFFF, nothing changed.
U16 T_NAV_u16ReplaceRootGroup(WAYPOINT* pGroup, BOOLEAN bImport);
U16 T_NAV_nReplaceRootGroup(WAYPOINT* pGroup, BOOLEAN bImport);
// The track's header (dated u32DateTime, also in pTrack) into the lowest
// header without points; its index or 0xFFFF. Takes RES_NAV_DATA.
U16 T_NAV_nAddTrackFromMMC(TRACK* pTrack, U32 u32DateTime, char* sName, BOOLEAN bOverridePointOfSale);
U16 T_NAV_u16FindAvailableRouteFromMMC();
void T_NAV_vSaveRouteFromMMC(U32 nIndex, ROUTE* pRoute, BOOLEAN bOverridePointOfSale);

// --- comparisons -------------------------------------------------------------------

// Status, hide and share bits, icon, depth, date and name equal.
BOOLEAN T_NAV_bGroupCompare(GROUP_HEADER* pGroup1, GROUP_HEADER* pGroup2);
// Without a space: count, partition, date, points and name equal. With one,
// pRoute1 is the store's and pRoute2 the space's: counts, dates and names
// equal, and each pair of points names byte-equal waypoint records; a
// point that names no waypoint matches only the same value.
BOOLEAN T_NAV_bCompareRoutesEX(ROUTE* pRoute1, ROUTE* pRoute2, NAV_DATA_SPACE* pData);
// Whether the store's group index (0xCFFF: slot 2999) links a route equal to
// the space's route pDataInMMC.
BOOLEAN T_NAV_bFindRouteInGroup(void* pDataInMMC, NAV_DATA_SPACE* pData, U32 index);
