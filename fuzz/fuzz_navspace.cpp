// Fuzz target of a navigation data space of any content: after an 8-byte
// head, the input is cut into slot records (28 bytes each, file images),
// route records (128) and track headers (60). The space goes
// through the integrity check, the space's collection, the scan for the
// items its tree does not reach and the merge of its root (or of the slot
// the input names) into a started store, whose own data must stay whole.
// Nothing may be read or written outside an array and every walk must end
// (chains that loop or name any slot included).
//
// The store runs in the point-of-sale state: no file is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "fuzz_store_root.h"
#include "manager/t_nav_group.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_group_data_space.h"
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_twr_space.h"

namespace {

void check(bool bOk) {
  if (!bOk) std::abort();
}

std::vector<WAYPOINT> s_aSlots(T_NAV_MAX_WAYPOINTS);
std::vector<ROUTE> s_aRoutes(T_NAV_MAX_ROUTES);
std::vector<TRACK_HEADER> s_aTracks(T_NAV_MAX_TRACKS);

// Takes the next n bytes of the input (zeros past its end).
struct READER {
  const uint8_t* p;
  size_t n;
  size_t i = 0;
  template <size_t N>
  std::array<U8, N> take() {
    std::array<U8, N> ab{};
    for (size_t k = 0; k < N; ++k) ab[k] = i < n ? p[i++] : 0;
    return ab;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_sStartStoreRoot("sh_fuzz_space", STATE_POINT_OF_SALE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 8) return 0;
  // Head: the space's counts (each may exceed the arrays), where the slot
  // records beyond the 32nd and the routes land, and how many slot and
  // route records follow.
  READER in{pData, nSize};
  const auto head = in.take<8>();
  const U16 u16SlotCount = static_cast<U16>(head[0] << 8 | head[1]);
  const U16 u16RouteCount = head[2];
  const U16 u16TrackCount = head[3];
  const size_t nSlotRecords = head[6] % 65;
  std::fill(s_aSlots.begin(), s_aSlots.end(), WAYPOINT{});
  std::fill(s_aRoutes.begin(), s_aRoutes.end(), ROUTE{});
  std::fill(s_aTracks.begin(), s_aTracks.end(), TRACK_HEADER{});
  // The records land in the low slots and, from the input's fifth byte on,
  // also at the top, where the root's not-shared body lives.
  for (size_t k = 0; k < nSlotRecords; ++k) {
    const auto ab = in.take<T_NAV_WAYPOINT_BYTES>();
    const size_t nSlot = k < 32 ? k : T_NAV_MAX_WAYPOINTS - 1 - (k - 32 + head[4]) % 64;
    T_NAV_vDecodeWaypoint(ab, &s_aSlots[nSlot]);
  }
  for (size_t r = 0; r < head[7] % 5u && in.i < nSize; ++r) {
    const auto ab = in.take<T_NAV_ROUTE_BYTES>();
    T_NAV_vDecodeRoute(ab, &s_aRoutes[(r * 13 + head[5]) % T_NAV_MAX_ROUTES]);
  }
  for (size_t t = 0; t < 2 && in.i < nSize; ++t) {
    const auto ab = in.take<T_NAV_TRACK_HEADER_BYTES>();
    T_NAV_vDecodeTrackHeader(ab, &s_aTracks[t * 7]);
  }
  NAV_DATA_SPACE space{s_aSlots.data(), s_aRoutes.data(), s_aTracks.data(),
                       u16SlotCount,    u16RouteCount,    u16TrackCount};

  // A started store holding its own not-shared waypoint.
  T_NAV_TWR_vResetForTest();
  T_NAV_GROUP_DATA_vResetForTest();
  T_NAV_GROUP_DATA_vInitGroups();
  WAYPOINT own{};
  own.u8Status = T_NAV_SLOT_WAYPOINT;
  own.bWpNotShared = TRUE;
  own.u32DateTime = 1;
  std::strcpy(own.sName, "OWN");
  const U16 u16Own = T_NAV_nAddWaypoint(&own, TRUE);
  check(u16Own != 0xFFFF && T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetRootGroup(), u16Own));
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  WAYPOINT ownStored = *T_NAV_pGetWaypoint(u16Own);

  (void)T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(&space, T_NAV_vGetRootGroupIDEx(&space));
  (void)T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(&space, static_cast<U16>(0xC000 | head[5]));
  const GROUP_SLOT* pRoot = T_NAV_pGetRootGroupSlotEX(&space);
  GROUP_HEADER rootHeader{};
  if (pRoot != nullptr) std::memcpy(&rootHeader, pRoot, sizeof rootHeader);
  GROUP_HEADER named{};
  std::memcpy(&named, static_cast<const void*>(&s_aSlots[head[4] % 32]), sizeof named);
  (void)T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&space, pRoot != nullptr ? &rootHeader : nullptr,
                                                     u16Root);
  (void)T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&space, &named, u16Root);
  T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(u16Root, &space);
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(&space, u16Root);
  // Links and unlinks of input ids in the space.
  const U16 u16Group = static_cast<U16>(0xC000 | head[4] % 32);
  const U16 u16Item = static_cast<U16>(head[1] << 8 | head[5]);
  (void)T_NAV_GROUP_DATA_bAddLinkEX(&space, u16Group, u16Item);
  (void)T_NAV_GROUP_DATA_bAddLinkEX(&space, u16Root, u16Item);
  (void)T_NAV_GROUP_DATA_bRemoveLinkEX(&space, u16Group, u16Item);
  (void)T_NAV_GROUP_DATA_bReplaceLinkEX(&space, u16Group, u16Item, 7);
  (void)T_NAV_GROUP_DATA_bDeleteGroupEX(&space, u16Group);

  check(T_NAV_bWaypointCompare(T_NAV_pGetWaypoint(u16Own), &ownStored) &&
        T_NAV_pGetWaypoint(u16Own)->bWpNotShared);
  // The store's tree stays sound: its own collection ends and keeps the
  // unit's own waypoint (or an identical one it merged it with).
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Root);
  check(T_NAV_GROUP_u16FindWaypoint(&ownStored) != 0xFFFF);
  return 0;
}
