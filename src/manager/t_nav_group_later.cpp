// Least versions of the manager's operations that the menus reach before
// they are built: the search windows. Each does only what is said; its
// owner completes it in place.
#include <atomic>

#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_group_priv.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {
namespace {
std::atomic<const char*> s_zRequest{nullptr};
std::atomic<U16> s_u16RequestItem{0xFFFF};
}  // namespace

void vRequest(const char* zWhat, U16 u16Item) {
  s_u16RequestItem.store(u16Item);
  s_zRequest.store(zWhat);
}
}  // namespace nav_group

using namespace nav_group;

T_NAV_GROUP_REQUEST T_NAV_GROUP_sTakeRequestForTest(void) {
  T_NAV_GROUP_REQUEST r{};
  r.zWhat = nav_group::s_zRequest.exchange(nullptr);
  r.u16Item = nav_group::s_u16RequestItem.load();
  return r;
}

// The search windows: refused until they are built.
void T_NAV_GROUP_vSearchByName(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByDistance(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByDate(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByIcon(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByIconCategory(U32) { vBadClick(); }
