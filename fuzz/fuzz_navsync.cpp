// Fuzz target of what another unit sends: the input's first four bytes give
// the counts of slots and routes (each below 4096), the rest, repeated to
// fill them, their wire records. The set is stored into a started store
// whose own not-shared data lies at the top of the arrays; then single slot
// and route saves at input indexes, the header-less converters of every
// type over the input, the sync buffer and the hashes, and a collection of
// the groups the set brought. Nothing may be read or written outside an
// array, the unit's own not-shared data must stay, and every walk must end.
//
// The store runs in the point-of-sale state: records are kept in memory
// and no file is written.
//
// scripts/fuzz: 4000 runs (each input sets a store up and collects it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "fuzz_store_root.h"
#include "navdata/t_nav_data_gnd.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_twr_sync.h"

namespace {

void check(bool bOk) {
  if (!bOk) std::abort();
}

// n records of the given size cut from the input, repeated as needed. The
// input is copied whole, once per repetition: a loop over the bytes, with
// the fuzzer's tracing of its comparisons, took most of each run.
std::vector<uint8_t> records(const uint8_t* p, size_t n, size_t nCount, size_t nSize) {
  std::vector<uint8_t> ab(nCount * nSize);
  if (n == 0) return ab;
  for (size_t i = 0; i < ab.size(); i += n) std::memcpy(ab.data() + i, p, std::min(n, ab.size() - i));
  return ab;
}

std::vector<uint8_t> s_abSync(T_NAV_SYNC_MAX_BYTES);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_sStartStoreRoot("sh_fuzz_sync", STATE_POINT_OF_SALE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 4) return 0;
  const size_t nSlots = (size_t{pData[0]} << 8 | pData[1]) % 4096;
  const size_t nRoutes = (size_t{pData[2]} << 8 | pData[3]) % 4096;
  const uint8_t* pRest = pData + 4;
  const size_t nRest = nSize - 4;

  // A started store with the root's three slots and the unit's own data:
  // a not-shared waypoint in slot 2990 and a not-shared route 45.
  T_NAV_TWR_vResetForTest();
  T_NAV_GROUP_DATA_vResetForTest();
  T_NAV_GROUP_DATA_vInitGroups();
  WAYPOINT own{};
  own.u8Status = T_NAV_SLOT_WAYPOINT;
  own.bWpNotShared = TRUE;
  own.u32DateTime = 1;
  std::strcpy(own.sName, "OWN");
  T_NAV_TWR_pWaypointArray()[2990] = own;
  ROUTE ownRoute{};
  ownRoute.nCount = 1;
  ownRoute.bRtNotShared = TRUE;
  ownRoute.u32DateTime = 2;
  ownRoute.anWaypoint[0] = 2990;
  T_NAV_TWR_pRouteArray()[45] = ownRoute;
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);

  const std::vector<uint8_t> abSlots = records(pRest, nRest, nSlots, T_NAV_WAYPOINT_BYTES);
  const std::vector<uint8_t> abRoutes = records(pRest, nRest, nRoutes, T_NAV_ROUTE_BYTES);
  T_NAV_vStoreAllSyncedGroupNavDataReceived(abSlots.data(), static_cast<U32>(nSlots), abRoutes.data(),
                                            static_cast<U32>(nRoutes));
  check(T_NAV_bWaypointCompare(&T_NAV_TWR_pWaypointArray()[2990], &own) &&
        T_NAV_TWR_pWaypointArray()[2990].bWpNotShared);
  check(T_NAV_TWR_pRouteArray()[45].u32DateTime == 2 && T_NAV_TWR_pRouteArray()[45].bRtNotShared);

  // Single saves at indexes of the input (any value).
  const std::vector<uint8_t> abOne = records(pRest, nRest, 1, T_NAV_ROUTE_BYTES);
  const U16 u16Index = static_cast<U16>(pData[1] << 8 | pData[3]);
  T_NAV_vSaveGpWpSlot(u16Index, abOne.data());
  T_NAV_vSaveRouteSlot(u16Index, abOne.data());
  T_NAV_vSaveRouteSlot(static_cast<U16>(u16Index % 64), abOne.data());
  T_NAV_vDeleteRouteSlot(static_cast<U16>(pData[2] % 64));
  check(T_NAV_bWaypointCompare(&T_NAV_TWR_pWaypointArray()[2990], &own) &&
        T_NAV_TWR_pWaypointArray()[2990].bWpNotShared);
  check(T_NAV_TWR_pRouteArray()[45].u32DateTime == 2);

  // The converters of every type over the input's bytes, both ways.
  std::vector<uint8_t> abTrack = records(pRest, nRest, 1, T_NAV_TRACK_BYTES);
  for (U8 u8Type : {U8{1}, U8{2}, U8{3}, U8{16}, U8{17}, U8{0}, U8{200}}) {
    T_NAV_DATA_vGNDHostToBigEndian(u8Type, abTrack.data());
    T_NAV_DATA_vGNDBigEndianToHost(0, u8Type, abTrack.data());
  }

  // The buffer and the hashes over what was stored.
  const U8* pEnd = T_NAV_pGetGroupNavData(s_abSync.data());
  check(pEnd >= s_abSync.data() + T_NAV_SYNC_HEAD_BYTES && pEnd <= s_abSync.data() + s_abSync.size());
  (void)T_NAV_u32HashAllSharedNavDataInBuffer(s_abSync.data() + T_NAV_SYNC_HEAD_BYTES);
  (void)T_NAV_u32HashAllSharedNavData();
  (void)T_NAV_u32HashAllNavData();

  // The groups the set brought: the start's set-up and a collection.
  T_NAV_GROUP_DATA_vResetForTest();
  T_NAV_GROUP_DATA_vInitGroups();
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  return 0;
}
