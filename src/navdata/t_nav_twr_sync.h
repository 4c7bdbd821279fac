// Sharing the shared part of the navigation data with another unit: the
// shared slots (0 up to the highest shared slot) and the shared routes (0
// up), hashed and packed in big-endian order, a received set stored in
// their place, the shared part replaced from a data space, a delete that
// keeps the slots in memory, and one backup of the shared part with its
// restore.
//
// The sync buffer: a 12-byte head (the CRC-32 of the data part, the number
// of slots n and of routes m, two zero words; all big-endian), then the n
// slot records (28 bytes each) and the m route records (128 bytes each) in
// the wire form of t_nav_data_gnd. The CRC is zlib's crc32 from 0 over the
// data part.
//
// A received set never reaches the unit's own not-shared data: a set, a
// replacement or a restore that does not fit below the lowest not-shared
// slot and route is refused whole. Nothing in the running unit calls these.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

constexpr U32 T_NAV_SYNC_HEAD_BYTES = 12;
constexpr U32 T_NAV_SYNC_MAX_BYTES =
    T_NAV_SYNC_HEAD_BYTES + T_NAV_WAYPOINT_BYTES * T_NAV_MAX_WAYPOINTS + T_NAV_ROUTE_BYTES * T_NAV_MAX_ROUTES;

// --- hashes (no lock: the caller holds RES_NAV_DATA while others may write) ---------

// CRC-32 of the shared slots and routes in wire form, as in the sync buffer.
U32 T_NAV_u32HashAllSharedNavData();
// CRC-32 of all 3000 slots and then all 50 routes in wire form.
U32 T_NAV_u32HashAllNavData();
// CRC-32 of a data part already in wire form, its n and m taken from the
// unit's own share bounds.
U32 T_NAV_u32HashAllSharedNavDataInBuffer(const U8* pu8NavData);

// --- the sync buffer -------------------------------------------------------------------
// Each writes the buffer at p (at most T_NAV_SYNC_MAX_BYTES) and returns the
// address just past its last route. The first takes no lock, the other two
// take RES_NAV_DATA.
U8* T_NAV_pGetGroupNavData(U8* p);
U8* T_NAV_pBufferSendSyncedGroupNavDataBack(U8* p);
U8* T_NAV_pBufferSendSyncedGroupNavDataToMeshwend(U8* p);

// --- storing what another unit sent -----------------------------------------------------

// Stores a received set: nTotalSyncedWpts slot records and
// nTotalsyncedRoutes route records in wire form become slots and routes 0
// up, each with its file; the shared slots and routes beyond them are
// cleared with their files. A set that does not fit below the lowest
// not-shared slot or route is refused, nothing changed. The share bounds
// stay.
void T_NAV_vStoreAllSyncedGroupNavDataReceived(const U8* pNetworkWaypoints, U32 nTotalSyncedWpts,
                                               const U8* pNetworkRoutes, U32 nTotalsyncedRoutes);
// One slot record or route record in wire form into its index, with its
// file (and the route's backup copy); an index beyond the array does
// nothing. The route's delete clears it, its file and its backup copy.
void T_NAV_vSaveGpWpSlot(U16 slotIndex, const void* pSlotData);
void T_NAV_vSaveRouteSlot(U16 slotIndex, const U8* pRoute);
void T_NAV_vDeleteRouteSlot(U16 slotIndex);

// Replaces the shared part by a data space's slots and routes (their
// counts), with their files; the share bounds become the counts less one
// (the route bound 0 for a space without routes). FALSE, nothing changed,
// for no space, no slots, or counts not below the lowest not-shared slot
// and route.
BOOLEAN T_NAV_bReplaceSharedNavDataSpace(NAV_DATA_SPACE* pSrcNavData);

// Removes every item file and clears the tracks (their visibility bits set)
// and the routes, keeping the slots in memory; "SWID" becomes 0.
void T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(BOOLEAN bOverridePointOfSale);

// --- backup and restore -------------------------------------------------------------------

// Copies the shared slots and routes to the heap: FALSE while a backup is
// held (the first stays) or when the heap refuses.
BOOLEAN T_NAV_bBackupAllWaypointsRoutes();
// Rewrites every slot's and route's file from memory (free ones removed),
// refreshing the routes' backup copies.
void T_NAV_vSolidStoreAllWaypointsRoutes();
// Puts the backup back (files included), clears the shared slots and routes
// beyond it, recomputes the bounds and frees the backup. FALSE without a
// backup, or when the backup no longer fits below the not-shared slots and
// routes (the backup is then kept).
BOOLEAN T_NAV_bRestoreAllWaypointsRoutes();

// --- test seam -------------------------------------------------------------------------------
// Drops a held backup.
void T_NAV_TWR_vDropBackupForTest();
