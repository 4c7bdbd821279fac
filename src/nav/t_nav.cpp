// The navigation task's view tests.
#include "nav/t_nav.h"

#include <atomic>
#include <mutex>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "ui/t_menu.h"

namespace {

std::atomic<BOOLEAN> s_bGoToMenuShown{FALSE};  // the go-to floating menu is up
std::atomic<U16> s_u16MOBWaypoint{0xFFFF};     // the man-overboard waypoint, 0xFFFF none

// The store calls in from whichever task changed the data.
std::mutex s_callsMutex;
T_NAV_STORE_CALLS s_calls{};
ROUTE s_CurrentRoute{};  // the route being travelled

template <typename F>
void s_vRecord(F f) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  f(s_calls);
}

// The view asked about, or the current one.
LAYER_ID s_eView(LAYER_ID eView) {
  if (eView != UNKNOWN_VIEW) return eView;
  S32 s32View = NO_VIEW_PRIORITY;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  return LAYER_ID(s32View);
}

SPLIT_WINDOW_TYPE s_eSplit(SPLIT_WINDOW_TYPE eSplit) {
  if (eSplit != UNKNOWN_SPLIT) return eSplit;
  S32 s32Split = NO_SPLIT_WINDOW;
  H_DATABASE_bFetchS32(DBID_CVAS, &s32Split, nullptr, nullptr);
  return SPLIT_WINDOW_TYPE(s32Split);
}

}  // namespace

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID eView) {
  const LAYER_ID e = s_eView(eView);
  return e == CHART_INSTRUMENT_VIEW_PRIORITY || e == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY ? TRUE
                                                                                                   : FALSE;
}

BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  const LAYER_ID e = s_eView(eView);
  if (e == BIRDS_EYE_VIEW_PRIORITY) return TRUE;
  if (e == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY || e == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) {
    return s_eSplit(eSplit) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  switch (s_eView(eView)) {
    case CHART_VIEW_PRIORITY:
    case CHART_INSTRUMENT_VIEW_PRIORITY:
    case CHART_ICE_VIEW_PRIORITY:
      return TRUE;
    case CHART_PLUS_2D_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY:
    case CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY:
    case CHART_PLUS_2D_ICE_VIEW_PRIORITY:
      return s_eSplit(eSplit) == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    case CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY:
      return s_eSplit(eSplit) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

void T_NAV_vClearGoToMenu(void) { s_bGoToMenuShown.store(FALSE); }

void T_NAV_vGoToWaypointInMenu(void) {
  U32 u32Waypoint = 0xFFFF;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_ICWP, &u32Waypoint, &bValid, nullptr) || !bValid || u32Waypoint == 0xFFFF)
    return;
  T_MENU_vRemoveMenus();
}

BOOLEAN T_NAV_bIsMyChartView(LAYER_ID eView) {
  switch (s_eView(eView)) {
    case CHART_VIEW_PRIORITY:
    case CHART_ICE_VIEW_PRIORITY:
    case CHART_PLUS_2D_VIEW_PRIORITY:
    case CHART_PLUS_2D_ICE_VIEW_PRIORITY:
    case CHART_INSTRUMENT_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY:
      return TRUE;
    case CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY:
      return s_eSplit(UNKNOWN_SPLIT) == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    case CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY:
      return s_eSplit(UNKNOWN_SPLIT) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID eView) {
  const LAYER_ID e = s_eView(eView);
  if (e == BIRDS_EYE_VIEW_PRIORITY || e == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY) return TRUE;
  if (e == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) {
    return s_eSplit(UNKNOWN_SPLIT) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
  }
  return FALSE;
}

void T_NAV_vUpdateCursorWaypoint(U32 u32Slot) {
  H_DATABASE_bUpdateValueU32(DBID_ICWP, u32Slot, P_NORMAL);
  s_vRecord([&](T_NAV_STORE_CALLS& c) {
    ++c.u32CursorWaypoint;
    c.u32LastCursorSlot = u32Slot;
  });
}

void T_NAV_vUpdateCursorToWaypointMenuRegistration(void) {
  s_vRecord([](T_NAV_STORE_CALLS& c) { ++c.u32CursorMenu; });
}

void T_NAV_vUnregister_Last_Saved_Route_Menu(void) {
  s_vRecord([](T_NAV_STORE_CALLS& c) { ++c.u32LastRouteMenu; });
}

void T_NAV_vUnregister_Last_Waypoint_Menu(void) {
  s_vRecord([](T_NAV_STORE_CALLS& c) { ++c.u32LastWaypointMenu; });
}

void T_NAV_vRemoveTargetNow(void) {
  s_vRecord([](T_NAV_STORE_CALLS& c) { ++c.u32RemoveTarget; });
}

void T_NAV_vRemoveGridNow(void) {
  s_vRecord([](T_NAV_STORE_CALLS& c) { ++c.u32RemoveGrid; });
}

void T_NAV_vUpdateCurrentRouteArray(U16 u16Slot) {
  s_vRecord([&](T_NAV_STORE_CALLS& c) {
    ++c.u32CurrentRouteArray;
    c.u16LastRouteArraySlot = u16Slot;
  });
}

void T_NAV_vSetupAISMenuItems(void) {
  s_vRecord([](T_NAV_STORE_CALLS& c) { ++c.u32SetupAisMenu; });
}

T_NAV_STORE_CALLS T_NAV_sGetStoreCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  return s_calls;
}

void T_NAV_vClearStoreCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  s_calls = T_NAV_STORE_CALLS{};
}

ROUTE* T_NAV_pGetCurrentRoute(void) { return &s_CurrentRoute; }

BOOLEAN T_NAV_bIsMOBInProgress(void) { return s_u16MOBWaypoint.load() != 0xFFFF ? TRUE : FALSE; }

void T_NAV_vSetMOBWaypointForTest(U16 u16Waypoint) { s_u16MOBWaypoint.store(u16Waypoint); }
