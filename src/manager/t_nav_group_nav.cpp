// What the navigation engine asks of the manager: default route names,
// the links of a waypoint deleted from the chart, the record of the
// dialogs it opens (t_nav_group_dialog.cpp) and of the select lists' calls.
#include <atomic>
#include <bitset>
#include <cstdio>
#include <mutex>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_priv.h"
#include "manager/t_nav_group.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "nmea/t_nmea_ais.h"

namespace {

std::mutex s_callsMutex;
T_NAV_GROUP_NAV_CALLS s_groupCalls{};
T_NAV_EDIT_CALLS s_editCalls{};
// Room for "RT%02d" widened and its end.
char s_acDefaultRouteName[20] = "RT001";

template <typename F>
void s_vGroup(F f) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  f(s_groupCalls);
}
template <typename F>
void s_vEdit(F f) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  f(s_editCalls);
}

// The groups one removal has walked, under RES_NAV_DATA: a group met again
// (inside itself, or linked from two parents) holds no link any more and is
// not walked again, so a loop in the tree neither recurses for ever nor
// multiplies the work.
std::bitset<T_NAV_MAX_WAYPOINTS> s_allInstancesWalked;

// The walk of one group's bodies; see T_NAV_GROUP_vDeleteAllInstancesFromGroup.
void s_vDeleteAllInstances(U16 u16Group, U16 u16Item) {
  const S32 s32Slot = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Group);
  if (s32Slot < 0 || s32Slot >= static_cast<S32>(T_NAV_MAX_WAYPOINTS) || s_allInstancesWalked.test(s32Slot))
    return;
  s_allInstancesWalked.set(s32Slot);
  const GROUP_SLOT* pHeader = T_NAV_pGetGroupSlot(u16Group);
  if (pHeader == nullptr || pHeader->sHeader.u8Status != T_NAV_SLOT_GROUP_HEADER) return;
  U16 u16Body = pHeader->sHeader.u16FirstBodyIndex;
  U32 u32Steps = 0;
  while (u16Body != 0xFFFF && ++u32Steps <= T_NAV_MAX_WAYPOINTS) {
    const GROUP_SLOT* pBody = T_NAV_pGetGroupSlot(u16Body);
    if (pBody == nullptr) return;
    bool bRestart = false;
    for (U32 i = 0; i < 12 && !bRestart; ++i) {
      const U16 u16Entry = pBody->sBody.u16Item[i];
      if (u16Entry == u16Item) {
        // Walk this group again from its first body; a link that will
        // not go is passed over instead.
        bRestart = T_NAV_GROUP_DATA_bRemoveLink(u16Group, u16Item) != FALSE;
      } else if (T_NAV_GROUP_DATA_eGetLinkKind(u16Entry) == NAV_ID_GROUP) {
        s_vDeleteAllInstances(u16Entry, u16Item);
      } else if (T_NAV_GROUP_DATA_eGetLinkKind(u16Entry) == NAV_ID_ROUTE) {
        const ROUTE* pRoute = T_NAV_pGetRoute(static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Entry)));
        for (U32 p = 0; pRoute != nullptr && p < pRoute->nCount && p < T_NAV_MAX_ROUTE_POINTS;) {
          // A removal shifts the later points down: look at the same place again.
          if (pRoute->anWaypoint[p] == u16Item && T_NAV_GROUP_DATA_bRemoveLink(u16Entry, u16Item)) continue;
          ++p;
        }
      }
    }
    u16Body = bRestart ? pHeader->sHeader.u16FirstBodyIndex : pBody->sBody.u16NextIndex;
  }
}

}  // namespace

char* T_NAV_GROUP_pGetDefaultRouteName(void) {
  const U16 u16Free = T_NAV_u16FindAvailableRoute(FALSE);
  if (u16Free == 0xFFFF) return nullptr;
  if (U_WSTRING_bIsUnicodeLanguage()) {
    std::snprintf(s_acDefaultRouteName, sizeof s_acDefaultRouteName / 2 - 1, "RT%02d", u16Free + 1);
    U_WSTRING_vReplaceNarrowWithWide(s_acDefaultRouteName);
  } else {
    std::snprintf(s_acDefaultRouteName, sizeof s_acDefaultRouteName, "RT%03d", u16Free + 1);
  }
  return s_acDefaultRouteName;
}

void T_NAV_GROUP_vDeleteAllInstancesFromGroup(U16 groupID, U16 itemID) {
  if (T_NAV_GROUP_DATA_eGetLinkKind(groupID) != NAV_ID_GROUP ||
      T_NAV_GROUP_DATA_eGetLinkKind(itemID) == NAV_ID_GROUP)
    return;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    s_allInstancesWalked.reset();
    s_vDeleteAllInstances(groupID, itemID);
  }
  T_NAV_vActivateUpdateHideStatus();
}

// --- the dialogs opened from outside, recorded --------------------------------------

void nav_group::vNoteEditWaypoint(U16 u16Index) {
  s_vGroup([&](T_NAV_GROUP_NAV_CALLS& c) {
    ++c.u32EditWaypoint;
    c.u32LastEditWaypoint = u16Index;
  });
}

void nav_group::vNoteEditRoute(U16 u16Index) {
  s_vGroup([&](T_NAV_GROUP_NAV_CALLS& c) {
    ++c.u32EditRoute;
    c.u32LastEditRoute = u16Index;
  });
}

void nav_group::vNoteMarkIcon(bool bVessel, const POINT& ptMark) {
  s_vGroup([&](T_NAV_GROUP_NAV_CALLS& c) {
    ++(bVessel ? c.u32VesselMarkIcon : c.u32MarkIcon);
    c.ptMark = ptMark;
  });
}

T_NAV_GROUP_NAV_CALLS T_NAV_GROUP_sNavCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  return s_groupCalls;
}
void T_NAV_GROUP_vClearNavCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  s_groupCalls = T_NAV_GROUP_NAV_CALLS{};
}

// --- the edit screens --------------------------------------------------------------

// What the select lists were asked when they opened.
void nav_edit::vNoteSelectWaypoint(T_NAV_EDIT_SELECT_WAYPOINT_FN pfn, const char* zTitle) {
  s_vEdit([&](T_NAV_EDIT_CALLS& c) {
    ++c.u32SelectWaypoint;
    c.pfnWaypoint = pfn;
    c.pWaypointTitle = zTitle;
  });
}

void nav_edit::vNoteSelectPoint(T_NAV_EDIT_SELECT_POINT_FN pfn, const char* zTitle) {
  s_vEdit([&](T_NAV_EDIT_CALLS& c) {
    ++c.u32SelectPoint;
    c.pfnPoint = pfn;
    c.pPointTitle = zTitle;
  });
}

void nav_edit::vNoteCall(U32 T_NAV_EDIT_CALLS::*pu32Counter) {
  s_vEdit([&](T_NAV_EDIT_CALLS& c) { ++(c.*pu32Counter); });
}

T_NAV_EDIT_CALLS T_NAV_EDIT_sCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  return s_editCalls;
}
void T_NAV_EDIT_vClearCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  s_editCalls = T_NAV_EDIT_CALLS{};
}
