// What the keys asked of an operation, recorded for the tests that follow
// the keys (T_NAV_GROUP_sTakeRequestForTest).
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
