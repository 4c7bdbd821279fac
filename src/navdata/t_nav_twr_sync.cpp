// The shared part of the navigation data between units: hashes, the sync
// buffer, a received set, a replacement from a data space, the delete that
// keeps the slots, and the backup of the shared part.
#include "navdata/t_nav_twr_sync.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_data_gnd.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr_space.h"

namespace {

// Wire images of every slot and route, for the hashes only.
std::array<U8, T_NAV_WAYPOINT_BYTES * T_NAV_MAX_WAYPOINTS> s_BigendianWaypoint;
std::array<U8, T_NAV_ROUTE_BYTES * T_NAV_MAX_ROUTES> s_BigendianRoute;

// The one backup of the shared part.
BOOLEAN s_bWaypointsRoutesBackuped = FALSE;
WAYPOINT* s_pWaypointsBackup = nullptr;
ROUTE* s_pRoutesBackup = nullptr;
U16 s_cntWaypointsBackup = 0;
U16 s_cntRoutesBackup = 0;

WAYPOINT& slotAt(U32 u32Slot) { return T_NAV_TWR_pWaypointArray()[u32Slot]; }
ROUTE& routeAt(U32 u32Route) { return T_NAV_TWR_pRouteArray()[u32Route]; }
bool routeInUse(const ROUTE& r) { return r.nCount != 0 || r.u32DateTime != 0; }

// The number of shared slots and routes: one past the highest of each.
U32 sharedSlots() {
  return static_cast<U32>(std::clamp<S32>(T_NAV_s16GetMaxShareWaypointIndex() + 1, 0, T_NAV_MAX_WAYPOINTS));
}
U32 sharedRoutes() {
  return static_cast<U32>(std::clamp<S32>(T_NAV_s16GetMaxShareRouteIndex() + 1, 0, T_NAV_MAX_ROUTES));
}

// The lowest slot and route the unit keeps for itself (not shared and in
// use), read from the arrays: the bounds are only recomputed by the
// statistics passes. The array size when there is none.
U32 lowestNotSharedSlot() {
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (slotAt(i).u8Status != T_NAV_SLOT_FREE && slotAt(i).bWpNotShared) return i;
  }
  return T_NAV_MAX_WAYPOINTS;
}
U32 lowestNotSharedRoute() {
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (routeInUse(routeAt(r)) && routeAt(r).bRtNotShared) return r;
  }
  return T_NAV_MAX_ROUTES;
}
// Whether n slots and m routes from 0 up leave the unit's own data alone.
bool fitsBelowNotShared(U32 nSlots, U32 nRoutes) {
  return nSlots <= lowestNotSharedSlot() && nRoutes <= lowestNotSharedRoute();
}

void slotToWire(const WAYPOINT& wp, U8* pOut) {
  T_NAV_vEncodeWaypoint(&wp, std::span<U8, T_NAV_WAYPOINT_BYTES>(pOut, T_NAV_WAYPOINT_BYTES));
  T_NAV_DATA_vGNDHostToBigEndian(T_NAV_DATA_GND_SLOT, pOut);
}
void routeToWire(const ROUTE& route, U8* pOut) {
  T_NAV_vEncodeRoute(&route, std::span<U8, T_NAV_ROUTE_BYTES>(pOut, T_NAV_ROUTE_BYTES));
  T_NAV_DATA_vGNDHostToBigEndian(T_NAV_DATA_GND_ROUTE, pOut);
}
WAYPOINT slotFromWire(const U8* pIn) {
  std::array<U8, T_NAV_WAYPOINT_BYTES> ab{};
  std::memcpy(ab.data(), pIn, ab.size());
  T_NAV_DATA_vGNDBigEndianToHost(0, T_NAV_DATA_GND_SLOT, ab.data());
  WAYPOINT wp{};
  T_NAV_vDecodeWaypoint(ab, &wp);
  return wp;
}
ROUTE routeFromWire(const U8* pIn) {
  std::array<U8, T_NAV_ROUTE_BYTES> ab{};
  std::memcpy(ab.data(), pIn, ab.size());
  T_NAV_DATA_vGNDBigEndianToHost(0, T_NAV_DATA_GND_ROUTE, ab.data());
  ROUTE route{};
  T_NAV_vDecodeRoute(ab, &route);
  return route;
}

U32 crcOf(U32 u32Crc, const U8* p, U32 n) { return static_cast<U32>(crc32(u32Crc, n == 0 ? Z_NULL : p, n)); }

void putBe16(U8* p, U32 v) {
  p[0] = static_cast<U8>(v >> 8);
  p[1] = static_cast<U8>(v);
}
void putBe32(U8* p, U32 v) {
  putBe16(p, v >> 16);
  putBe16(p + 2, v);
}

U8* writeSyncBuffer(U8* p) {
  const U32 nSlots = sharedSlots();
  const U32 nRoutes = sharedRoutes();
  U8* pData = p + T_NAV_SYNC_HEAD_BYTES;
  U8* pAt = pData;
  for (U32 i = 0; i < nSlots; ++i, pAt += T_NAV_WAYPOINT_BYTES) slotToWire(slotAt(i), pAt);
  for (U32 r = 0; r < nRoutes; ++r, pAt += T_NAV_ROUTE_BYTES) routeToWire(routeAt(r), pAt);
  putBe32(p, crcOf(0, pData, static_cast<U32>(pAt - pData)));
  putBe16(p + 4, nSlots);
  putBe16(p + 6, nRoutes);
  putBe32(p + 8, 0);
  return pAt;
}

// A slot's file follows its record: written while it holds an item or a
// group slot, removed while it is free. A temporary waypoint has no file.
void persistSlot(U32 u32Slot, BOOLEAN bOverridePointOfSale) {
  const WAYPOINT& wp = slotAt(u32Slot);
  if (wp.u8Status == T_NAV_SLOT_FREE || wp.u8Status == T_NAV_SLOT_TEMPORARY) {
    T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(u32Slot), bOverridePointOfSale);
  } else {
    T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), bOverridePointOfSale);
  }
  T_NAV_TWR_vSlotChanged(u32Slot);
}

void putSlot(U32 u32Slot, const WAYPOINT& wp) {
  slotAt(u32Slot) = wp;
  persistSlot(u32Slot, FALSE);
}

// Clears the shared slots (and routes) from the first index up to the
// highest shared one, with their files. A not-shared item met on the way
// (the partitions overlapping) stays.
void clearSharedSlotsFrom(U32 u32First) {
  for (U32 i = u32First; i < sharedSlots(); ++i) {
    if (slotAt(i).bWpNotShared && slotAt(i).u8Status != T_NAV_SLOT_FREE) continue;
    putSlot(i, WAYPOINT{});
  }
}
void clearSharedRoutesFrom(U32 u32First) {
  for (U32 r = u32First; r < sharedRoutes(); ++r) {
    if (routeAt(r).bRtNotShared && routeInUse(routeAt(r))) continue;
    ROUTE empty{};
    (void)T_NAV_bSaveRoute(r, &empty, FALSE);
  }
}

void freeBackup() {
  H_MEMORY_vFree(s_pWaypointsBackup);
  H_MEMORY_vFree(s_pRoutesBackup);
  s_pWaypointsBackup = nullptr;
  s_pRoutesBackup = nullptr;
  s_cntWaypointsBackup = 0;
  s_cntRoutesBackup = 0;
  s_bWaypointsRoutesBackuped = FALSE;
}

}  // namespace

// --- hashes -----------------------------------------------------------------------------

U32 T_NAV_u32HashAllSharedNavData() {
  const U32 nSlots = sharedSlots();
  const U32 nRoutes = sharedRoutes();
  for (U32 i = 0; i < nSlots; ++i) slotToWire(slotAt(i), &s_BigendianWaypoint[i * T_NAV_WAYPOINT_BYTES]);
  for (U32 r = 0; r < nRoutes; ++r) routeToWire(routeAt(r), &s_BigendianRoute[r * T_NAV_ROUTE_BYTES]);
  const U32 u32Crc = crcOf(0, s_BigendianWaypoint.data(), nSlots * T_NAV_WAYPOINT_BYTES);
  return crcOf(u32Crc, s_BigendianRoute.data(), nRoutes * T_NAV_ROUTE_BYTES);
}

U32 T_NAV_u32HashAllNavData() {
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i)
    slotToWire(slotAt(i), &s_BigendianWaypoint[i * T_NAV_WAYPOINT_BYTES]);
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r)
    routeToWire(routeAt(r), &s_BigendianRoute[r * T_NAV_ROUTE_BYTES]);
  const U32 u32Crc = crcOf(0, s_BigendianWaypoint.data(), static_cast<U32>(s_BigendianWaypoint.size()));
  return crcOf(u32Crc, s_BigendianRoute.data(), static_cast<U32>(s_BigendianRoute.size()));
}

U32 T_NAV_u32HashAllSharedNavDataInBuffer(const U8* pu8NavData) {
  if (pu8NavData == nullptr) return 0;
  return crcOf(0, pu8NavData, sharedSlots() * T_NAV_WAYPOINT_BYTES + sharedRoutes() * T_NAV_ROUTE_BYTES);
}

// --- the sync buffer ----------------------------------------------------------------------

U8* T_NAV_pGetGroupNavData(U8* p) { return p == nullptr ? nullptr : writeSyncBuffer(p); }

U8* T_NAV_pBufferSendSyncedGroupNavDataBack(U8* p) {
  if (p == nullptr) return nullptr;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return writeSyncBuffer(p);
}

U8* T_NAV_pBufferSendSyncedGroupNavDataToMeshwend(U8* p) {
  if (p == nullptr) return nullptr;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return writeSyncBuffer(p);
}

// --- storing what another unit sent ---------------------------------------------------------

void T_NAV_vStoreAllSyncedGroupNavDataReceived(const U8* pNetworkWaypoints, U32 nTotalSyncedWpts,
                                               const U8* pNetworkRoutes, U32 nTotalsyncedRoutes) {
  if ((nTotalSyncedWpts > 0 && pNetworkWaypoints == nullptr) ||
      (nTotalsyncedRoutes > 0 && pNetworkRoutes == nullptr)) {
    return;
  }
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // A set larger than the room below the unit's own data would overwrite
  // it (or run past the arrays): refused whole.
  if (!fitsBelowNotShared(nTotalSyncedWpts, nTotalsyncedRoutes)) return;
  for (U32 i = 0; i < nTotalSyncedWpts; ++i) {
    putSlot(i, slotFromWire(pNetworkWaypoints + i * T_NAV_WAYPOINT_BYTES));
  }
  clearSharedSlotsFrom(nTotalSyncedWpts);
  for (U32 r = 0; r < nTotalsyncedRoutes; ++r) {
    ROUTE route = routeFromWire(pNetworkRoutes + r * T_NAV_ROUTE_BYTES);
    (void)T_NAV_bSaveRoute(r, &route, FALSE);
  }
  clearSharedRoutesFrom(nTotalsyncedRoutes);
}

void T_NAV_vSaveGpWpSlot(U16 slotIndex, const void* pSlotData) {
  if (slotIndex >= T_NAV_MAX_WAYPOINTS || pSlotData == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (slotIndex >= lowestNotSharedSlot()) return;
  putSlot(slotIndex, slotFromWire(static_cast<const U8*>(pSlotData)));
}

void T_NAV_vSaveRouteSlot(U16 slotIndex, const U8* pRoute) {
  if (slotIndex >= T_NAV_MAX_ROUTES || pRoute == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (slotIndex >= lowestNotSharedRoute()) return;
  ROUTE route = routeFromWire(pRoute);
  (void)T_NAV_bSaveRoute(slotIndex, &route, FALSE);
}

void T_NAV_vDeleteRouteSlot(U16 slotIndex) {
  if (slotIndex >= T_NAV_MAX_ROUTES) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (slotIndex >= lowestNotSharedRoute()) return;
  ROUTE empty{};
  (void)T_NAV_bSaveRoute(slotIndex, &empty, FALSE);
}

BOOLEAN T_NAV_bReplaceSharedNavDataSpace(NAV_DATA_SPACE* pSrcNavData) {
  if (pSrcNavData == nullptr || pSrcNavData->pWaypoint == nullptr || pSrcNavData->u16WaypointCount == 0)
    return FALSE;
  const U32 nSlots = std::min<U32>(pSrcNavData->u16WaypointCount, T_NAV_MAX_WAYPOINTS);
  const bool bRoutes = pSrcNavData->pRoute != nullptr && pSrcNavData->u16RouteCount != 0;
  const U32 nRoutes = bRoutes ? std::min<U32>(pSrcNavData->u16RouteCount, T_NAV_MAX_ROUTES) : 0;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (!fitsBelowNotShared(nSlots, nRoutes)) return FALSE;
  for (U32 i = 0; i < nSlots; ++i) putSlot(i, pSrcNavData->pWaypoint[i]);
  for (U32 r = 0; r < nRoutes; ++r) (void)T_NAV_bSaveRoute(r, &pSrcNavData->pRoute[r], FALSE);
  T_NAV_TWR_vSetShareBounds(static_cast<S32>(nSlots) - 1, bRoutes ? static_cast<S16>(nRoutes - 1) : 0);
  return TRUE;
}

void T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(BOOLEAN bOverridePointOfSale) {
  // Track by track, so that other tasks get the lock in between.
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) T_NAV_vDeleteTrack(t, bOverridePointOfSale);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (routeInUse(routeAt(r))) (void)T_NAV_bDeleteRoute(r, bOverridePointOfSale);
  }
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(i), bOverridePointOfSale);
  }
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// --- backup and restore ---------------------------------------------------------------------

BOOLEAN T_NAV_bBackupAllWaypointsRoutes() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (s_bWaypointsRoutesBackuped) return FALSE;
  const U32 nSlots = sharedSlots();
  const U32 nRoutes = sharedRoutes();
  // One element at least, so that an empty shared part is a backup too.
  s_pWaypointsBackup =
      static_cast<WAYPOINT*>(H_MEMORY_pvMallocNoWait(std::max<U32>(nSlots, 1) * sizeof(WAYPOINT)));
  s_pRoutesBackup = static_cast<ROUTE*>(H_MEMORY_pvMallocNoWait(std::max<U32>(nRoutes, 1) * sizeof(ROUTE)));
  if (s_pWaypointsBackup == nullptr || s_pRoutesBackup == nullptr) {
    freeBackup();
    return FALSE;
  }
  std::copy_n(T_NAV_TWR_pWaypointArray(), nSlots, s_pWaypointsBackup);
  std::copy_n(T_NAV_TWR_pRouteArray(), nRoutes, s_pRoutesBackup);
  s_cntWaypointsBackup = static_cast<U16>(nSlots);
  s_cntRoutesBackup = static_cast<U16>(nRoutes);
  s_bWaypointsRoutesBackuped = TRUE;
  return TRUE;
}

void T_NAV_vSolidStoreAllWaypointsRoutes() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) persistSlot(i, FALSE);
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    ROUTE route = routeAt(r);
    (void)T_NAV_bSaveRoute(r, &route, FALSE);
  }
}

BOOLEAN T_NAV_bRestoreAllWaypointsRoutes() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (!s_bWaypointsRoutesBackuped) return FALSE;
  // The not-shared partition may have grown into the backed-up range since:
  // the backup is kept for a later try rather than written over it.
  if (!fitsBelowNotShared(s_cntWaypointsBackup, s_cntRoutesBackup)) return FALSE;
  for (U32 i = 0; i < s_cntWaypointsBackup; ++i) putSlot(i, s_pWaypointsBackup[i]);
  clearSharedSlotsFrom(s_cntWaypointsBackup);
  for (U32 r = 0; r < s_cntRoutesBackup; ++r) (void)T_NAV_bSaveRoute(r, &s_pRoutesBackup[r], FALSE);
  clearSharedRoutesFrom(s_cntRoutesBackup);
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  freeBackup();
  return TRUE;
}

void T_NAV_TWR_vDropBackupForTest() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  freeBackup();
}
