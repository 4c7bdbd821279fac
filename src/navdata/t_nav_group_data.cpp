// Groups: the unit id of track links.
#include "navdata/t_nav_group_data.h"

#include <atomic>

namespace {
std::atomic<U16> s_u7UnitID{0};  // this unit's bits of a track id
}  // namespace

U16 T_NAV_GROUP_DATA_u16Getu7UnitID() { return s_u7UnitID.load(std::memory_order_relaxed); }

void T_NAV_GROUP_DATA_vSetu7UnitIDForTest(U16 u16UnitId) {
  s_u7UnitID.store(u16UnitId, std::memory_order_relaxed);
}
