// Groups: the unit id of track links and the error hook.
#include "navdata/t_nav_group_data.h"

#include <atomic>

namespace {
std::atomic<U16> s_u7UnitID{0};  // this unit's bits of a track id
std::atomic<U32> s_u32Errors{0};
std::atomic<U32> s_u32LastErrorLine{0};
}  // namespace

U16 T_NAV_GROUP_DATA_u16Getu7UnitID() { return s_u7UnitID.load(std::memory_order_relaxed); }

void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char* zSource, U32 u32Line) {
  (void)zSource;
  s_u32LastErrorLine.store(u32Line);
  s_u32Errors.fetch_add(1);
}

void T_NAV_GROUP_DATA_vSetu7UnitIDForTest(U16 u16UnitId) {
  s_u7UnitID.store(u16UnitId, std::memory_order_relaxed);
}

U32 T_NAV_GROUP_DATA_u32ErrorsForTest(U32* pu32LastLine) {
  if (pu32LastLine != nullptr) *pu32LastLine = s_u32LastErrorLine.load();
  return s_u32Errors.load();
}
