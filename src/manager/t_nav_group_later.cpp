// Least versions of the manager's operations that the keys and menus reach
// before they are built: search, route information and route editing. Each records what it was asked, so that
// the keys can be followed, and does only what is said; their owners complete them in place.
#include <algorithm>
#include <atomic>

#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_group_priv.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {

SEARCHBY_MENU_MODE s_SearchbyFlag = SEARCHBY_NAME;
S16 s_s16SearchByIconCategorySelection = 0;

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

void T_NAV_GROUP_vSortByOrder(void) {
  // Until the orders come, the chain's order stands; the root group is
  // never one of the rows.
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  U16* pEnd = std::remove(s_u16ListIDs, s_u16ListIDs + s_u16ListCount, u16Root);
  std::fill(pEnd, s_u16ListIDs + s_u16ListCount, kNone);
  s_u16ListCount = static_cast<U16>(pEnd - s_u16ListIDs);
}

void T_NAV_GROUP_vExitSearch(void) {
  vRequest("exit search", kNone);
  T_NAV_GROUP_vReturnToBrowseState();
}

void T_NAV_GROUP_vRouteEditChangeWaypointOrder(U32 u32ListIndex, BOOLEAN bUp) {
  vRequest(bUp ? "waypoint up" : "waypoint down",
           u32ListIndex < kListMax ? s_u16ListIDs[u32ListIndex] : kNone);
}

// The route information window, the route edit's reorder and delete, and
// the search windows: refused until they are built.
void T_NAV_GROUP_vRouteInfo(U32) { vBadClick(); }
void T_NAV_GROUP_vRouteEditReorder(U32) { vBadClick(); }
void T_NAV_GROUP_vRouteEditDelete(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByName(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByDistance(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByDate(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByIcon(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchByIconCategory(U32) { vBadClick(); }
void T_NAV_GROUP_vSearchJumpTo(U32) { vBadClick(); }
