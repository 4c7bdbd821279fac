// Fuzz target of the navigation-data transfer stream as the PC link
// receives it. The input is a run of blocks, each a count selector byte
// and the block's bytes: counts 1024, 128, 0 and odd ones (a block shorter
// than its count is padded as the link pads). The blocks are received
// into a wiped store; the end of the receive sets the groups up; then a
// collection runs from the root, the declutter table is built and both
// sorted-list builders run in every order, the store is sent again in both
// streams, and the start-up reads back what was written. Every index must stay
// within its array, every walk must end, and what the start-up loads must
// keep the store's bounds.
//
// scripts/fuzz: 1500 runs (each input wipes and writes a folder of files).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "fuzz_store_root.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"

namespace {
std::string s_sRoot;

void checkAt(bool bOk, int nLine) {
  if (!bOk) {
    std::fprintf(stderr, "check failed at line %d\n", nLine);
    std::abort();
  }
}
#define check(b) checkAt((b), __LINE__)

constexpr uint32_t kCounts[] = {1024, 128, 0, 3, 36, 1000, 1025};

// Sends a whole stream; it must end.
void sendAll(bool bGroups) {
  uint8_t ab[1024];
  T_NAV_DATA_vFillBufferInit();
  uint32_t u32Total = 0;
  for (int n = 0; n < 20000; ++n) {
    const uint32_t u32 = bGroups ? T_NAV_DATA_u32FillBufferSegment(ab, nullptr)
                                 : T_NAV_DATA_u32FillNoGroupBufferSegment(ab, nullptr);
    check(u32 <= 1024);
    if (u32 == 0) break;
    u32Total += u32;
  }
  T_NAV_DATA_vFillBufferFree();
  check(L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0);
  // 50 tracks, 3000 slots and 50 routes at most.
  check(u32Total <= 50 * 131080 + 3000 * 36 + 50 * 136);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sRoot = FUZZ_sStartStoreRoot("sh_fuzz_navstream", STATE_NORMAL_RUN);
  T_NAV_NVRAM_vInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  T_NAV_TWR_vResetForTest();
  T_NAV_GROUP_DATA_vResetForTest();
  T_NAV_DATA_vSaveBufferInit();
  size_t i = 0;
  uint8_t abBlock[1024];
  while (i < nSize) {
    const uint32_t u32Count = kCounts[pData[i] % (sizeof kCounts / sizeof kCounts[0])];
    ++i;
    const size_t n = std::min<size_t>(std::min<size_t>(u32Count, 1024), nSize - i);
    std::memset(abBlock, 0x1A, sizeof abBlock);
    std::memcpy(abBlock, pData + i, n);
    i += n;
    T_NAV_DATA_vSaveBufferSegment(u32Count, abBlock, nullptr);
  }
  T_NAV_DATA_vSaveBufferSegment(0, nullptr, nullptr);
  T_NAV_DATA_vSaveBufferFree();
  check(L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0);
  check(T_NAV_TWR_s32MaxUsedWaypointIndex() >= 0 &&
        T_NAV_TWR_s32MaxUsedWaypointIndex() <= static_cast<S32>(T_NAV_MAX_WAYPOINTS));

  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  if (u16Root != 0xFFFF) {
    const GROUP_SLOT* pRoot = T_NAV_pGetGroupSlot(u16Root);
    check(pRoot != nullptr && pRoot->sHeader.u8Status == T_NAV_SLOT_GROUP_HEADER);
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Root);
  // The declutter table and both list builders over whatever arrived
  // (names without their zero, counts above 50, any status).
  H_DATABASE_bUpdateValueU32(DBID_SNCS, nSize % 34, P_NORMAL);
  T_NAV_TWR_vInitialScan();
  static U16 s_au16Slots[T_NAV_MAX_WAYPOINTS];
  static ST_POINT_TYPE_INDEX s_aPoints[T_NAV_MAX_WAYPOINTS + 2 * T_NAV_MAX_ROUTES];
  for (int e = NAV_WPT_SORT_BY_NAME; e <= NAV_WPT_SORT_BY_PATHELS; ++e) {
    const auto eOrder = static_cast<NAV_WPT_SORT_ORDER>(e);
    U32 n = 0;
    T_NAV_vGetSortedWaypoints(eOrder, &n, s_au16Slots, TRUE, FALSE);
    check(n <= T_NAV_MAX_WAYPOINTS);
    for (U32 k = 0; k < n; ++k) check(s_au16Slots[k] < T_NAV_MAX_WAYPOINTS);
    T_NAV_vGetSortedPointsList(eOrder, &n, s_aPoints, TRUE, FALSE, FALSE, (e & 1) != 0 ? TRUE : FALSE);
    check(n <= T_NAV_MAX_WAYPOINTS + 2 * T_NAV_MAX_ROUTES);
    for (U32 k = 0; k < n; ++k) {
      char acName[24];
      T_NAV_vGetTwrPointName(&s_aPoints[k], acName, sizeof acName, TRUE);
      check(std::memchr(acName, 0, sizeof acName) != nullptr);
    }
  }
  sendAll(true);
  sendAll(false);

  // What was written, read back by the start-up.
  T_NAV_TWR_vResetForTest();
  T_NAV_GROUP_DATA_vResetForTest();
  T_NAV_vInitTracksWaypointsRoutes();
  for (U32 u32Slot = 0; u32Slot < T_NAV_MAX_TRACKS; ++u32Slot) {
    TRACK* pBody = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Slot));
    check(pBody->sHeader.u16FirstDelta < T_NAV_TRACK_DELTAS);
    T_NAV_NVRAM_vReleaseTrack();
  }
  return 0;
}
