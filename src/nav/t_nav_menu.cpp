// The navigation menus: the X-press items that follow the cursor's
// waypoint, the saved routes through it, the last created waypoint and the
// last saved route, the target and grid waypoints and the current track;
// the floating and info go-to menus; the AIS sub-menu; and every menu
// action of the navigation task.
//
// Actions run in the menu task when the user picks the item; maintenance
// (register, unregister) in its caller's thread. Registrations are mail to
// the menu task. The state that several threads write (the routes under the
// cursor, the registered flags) is under s_menuStateLock, taken after
// RES_NAV_DATA, never before it.
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/t_nav_conf.h"
#include "nav/t_nav_task.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "sonarview/t_n_history.h"
#include "ui/t_menu.h"
#include "ui/u_menu.h"

using namespace nav_task;

namespace {

// Returned by s_u32Waypoint when it is the fetch default and written to clear the target and grid
// entries. After the U16 casts below it stays 0xFFFF. Any fetched value at or above
// T_NAV_MAX_WAYPOINTS is also treated as no waypoint by s_u32FillRoutesUnderCursor.
constexpr U32 kNoWaypoint = 0xFFFF;
// The number of route slots under the cursor. It sizes every per-slot table and as32Routes.
// s_u32FillRoutesUnderCursor copies sizeof s_aRoutesUnderCursor bytes out of a kSlots array, so
// the two sizes must stay equal.
constexpr U32 kSlots = 5;

// --- menu tables ----------------------------------------------------------------

// The cursor's waypoint: edit, delete (confirmed), go to, target, grid.
constexpr LANGUAGE_TEXT s_apCursorWaypoint[5] = {Item_Edit, Item_Delete, GoTo_, Item_Target, Item_Grid};
// Parallel to s_apCursorWaypoint and s_abWaypointConfirm: item i runs function i, and only Delete
// (index 1) asks for confirmation first.
constexpr MENU_ACTION_FUNCTION s_apfnCursorWaypoint[5] = {
    T_NAV_vEditCursorWaypoint, T_NAV_vDeleteCursorWaypoint, T_NAV_vGoToCursorWaypoint,
    T_NAV_vTargetCursorWaypoint, T_NAV_vGridCursorWaypoint};
constexpr BOOLEAN s_abWaypointConfirm[5] = {FALSE, TRUE, FALSE, FALSE, FALSE};

// The routes through the cursor's waypoint, one item per slot.
constexpr LANGUAGE_TEXT s_aDisplayedRoutes[kSlots] = {Route0, Route1, Route2, Route3, Route4};
// The labels used in the info go-to menu for the slot whose route is the one being travelled
// (DBID_CCRT); the other slots take s_aDisplayedRoutes.
constexpr LANGUAGE_TEXT s_aDisplayedRoutesNav[kSlots] = {Route0_Nav, Route1_Nav, Route2_Nav, Route3_Nav,
                                                         Route4_Nav};
// Each entry holds the route index shown in slot k, or -1 when the slot is empty. The register and
// unregister functions write it. The edit and delete actions read it, because the actions take no
// arguments.
constexpr FOURCHARID s_aSlotIds[kSlots] = {DBID_IRT0, DBID_IRT1, DBID_IRT2, DBID_IRT3, DBID_IRT4};
// The actions for a route that is not being travelled. The travelled route gets
// s_apTravelledRouteActions, which leave out both travel items.
constexpr LANGUAGE_TEXT s_apRouteActions[4] = {Travel_Forward, Travel_Reverse, Item_Edit, Item_Delete};
constexpr LANGUAGE_TEXT s_apTravelledRouteActions[2] = {Item_Edit, Item_Delete};
// In both route lists only the last item, Delete, is confirmed.
constexpr BOOLEAN s_abRouteConfirm[4] = {FALSE, FALSE, FALSE, TRUE};
constexpr BOOLEAN s_abTravelledRouteConfirm[2] = {FALSE, TRUE};
// The requests carry the addresses of these tables: they stay for the run.
constexpr MENU_ACTION_FUNCTION s_apfnTravelledRouteActions[kSlots][2] = {
    {T_NAV_vEditCursoredRoute0, T_NAV_vDeleteCursoredRoute0},
    {T_NAV_vEditCursoredRoute1, T_NAV_vDeleteCursoredRoute1},
    {T_NAV_vEditCursoredRoute2, T_NAV_vDeleteCursoredRoute2},
    {T_NAV_vEditCursoredRoute3, T_NAV_vDeleteCursoredRoute3},
    {T_NAV_vEditCursoredRoute4, T_NAV_vDeleteCursoredRoute4},
};
// Row k is bound to slot k. The action functions take no arguments, so the slot is known only from
// which function runs. Each row's order matches s_apRouteActions.
constexpr MENU_ACTION_FUNCTION s_apfnRouteActions[kSlots][4] = {
    {T_NAV_vTravelForwardRoute0, T_NAV_vTravelReverseRoute0, T_NAV_vEditCursoredRoute0,
     T_NAV_vDeleteCursoredRoute0},
    {T_NAV_vTravelForwardRoute1, T_NAV_vTravelReverseRoute1, T_NAV_vEditCursoredRoute1,
     T_NAV_vDeleteCursoredRoute1},
    {T_NAV_vTravelForwardRoute2, T_NAV_vTravelReverseRoute2, T_NAV_vEditCursoredRoute2,
     T_NAV_vDeleteCursoredRoute2},
    {T_NAV_vTravelForwardRoute3, T_NAV_vTravelReverseRoute3, T_NAV_vEditCursoredRoute3,
     T_NAV_vDeleteCursoredRoute3},
    {T_NAV_vTravelForwardRoute4, T_NAV_vTravelReverseRoute4, T_NAV_vEditCursoredRoute4,
     T_NAV_vDeleteCursoredRoute4},
};

// The "Current Track" item of tab "Nav", recording or not.
constexpr LANGUAGE_TEXT s_apTrackOn[4] = {Save_Item, Clear_Choice, Track_Appearance, Stop_Tracking};
// While recording, Save and Clear are confirmed because both end the current track. Appearance and
// Stop run at once.
constexpr MENU_ACTION_FUNCTION s_apfnTrackOn[4] = {T_NAV_vSaveCurrentTrack, T_NAV_vClearCurrentTrack,
                                                   T_NAV_vCurrentTrackAppearance, T_NAV_vStopTrack};
constexpr BOOLEAN s_abTrackOnConfirm[4] = {TRUE, TRUE, FALSE, FALSE};
// Without recording, only Appearance and Start are offered, and neither needs confirmation.
constexpr LANGUAGE_TEXT s_apTrackOff[2] = {Track_Appearance, Start_Tracking};
constexpr MENU_ACTION_FUNCTION s_apfnTrackOff[2] = {T_NAV_vCurrentTrackAppearance, T_NAV_vStartTrack};
constexpr BOOLEAN s_abTrackOffConfirm[2] = {FALSE, FALSE};

// The AIS sub-menu and the two alarm sliders.
constexpr LANGUAGE_TEXT s_apAisMenu[1] = {AIS_Menu};
// The labels of the two-choice selectors. Choice 0 writes 0 and choice 1 writes 1 through
// s_au32OffOn, for both the tracking and the MMSI label entries.
constexpr LANGUAGE_TEXT s_apOffOn[2] = {Off, On};
constexpr LANGUAGE_TEXT s_apHiddenVisible[2] = {Hidden, Visible};
constexpr U32 s_au32OffOn[2] = {0, 1};
// The course-line slider runs from 0 to 3600 in steps of 10, with no unit.
constexpr MENU_LIMITS s_sCourseLineLimits[1] = {{U_NONE, 0.0f, 3600.0f, 10.0f}};
// One entry per unit for both distance alarms: metres 0–1000 by 10, feet 0–3000 by 25, and a
// unitless 0–1000 by 10.
constexpr MENU_LIMITS s_sDistanceAlarmLimits[3] = {
    {U_METRES, 0.0f, 1000.0f, 10.0f}, {U_FEET, 0.0f, 3000.0f, 25.0f}, {U_NONE, 0.0f, 1000.0f, 10.0f}};

// --- helpers --------------------------------------------------------------------

U32 s_u32Waypoint(FOURCHARID id) { return s_u32FetchU32(id, kNoWaypoint); }
// s starts at the default and the fetch's result is not checked. The caller gets the default only
// when the fetch writes nothing.
S32 s_s32Fetch(FOURCHARID id, S32 s32Default) {
  S32 s = s32Default;
  H_DATABASE_bFetchS32(id, &s, nullptr, nullptr);
  return s;
}
// The writes are marked never stale. The U32 writer takes the caller's data type, while the S32
// writer always uses D_UNKNOWN.
void s_vWriteU32(FOURCHARID id, U32 u, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingU32(id, u, P_NORMAL, eType, nullptr, DB_NEVER_STALE);
}
void s_vWriteS32(FOURCHARID id, S32 s) {
  H_DATABASE_bUpdateEverythingS32(id, s, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
// A navigation runs only when DBID_INIP can be fetched, is valid and is non-zero. A missing or
// invalid entry counts as not navigating.
bool s_bNavigating() {
  U32 u32Inip = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(DBID_INIP, &u32Inip, &bValid, nullptr) && bValid && u32Inip != 0;
}
// "Cancel Navigation" is offered only beside an autopilot link that says
// it is absent; nothing writes that entry.
bool s_bOfferCancel() {
  // A failed fetch also means no Cancel: the fetch must succeed and report FALSE.
  BOOLEAN bLink = TRUE;
  return H_DATABASE_bFetchBoolean(DBID_IPNE, &bLink, nullptr, nullptr) && !bLink;
}
// RES_NAV_DATA is held only for the read. The caller gets the count at that moment, not a value
// held steady across its own checks.
U32 s_u32CurrentRoutePoints() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  return s_CurrentRoute.nCount;
}
// The note shown when a go-to action is refused because a man-overboard navigation is running.
void s_vMobNote() { T_NAV_vSetNavUINoteWithTimeout(MOB_Navigation_In_Progress, nullptr, 2, FALSE); }

// The four-character id is printed starting from its lowest byte. An id whose low byte is 'I'
// therefore prints 'I' first.
void s_vLogId(U32 u32Line, const char* zFunction, FOURCHARID id, S32 s32Route) {
  log_me("[%d]%s: %c%c%c%c route index = %d\n", static_cast<int>(u32Line), zFunction,
         static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
         static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF),
         static_cast<int>(s32Route));
}

// Whether the routes-under-cursor item k is registered (s_menuStateLock).
BOOLEAN s_aDisplayRoutesMenu[kSlots] = {FALSE, FALSE, FALSE, FALSE, FALSE};

// --- waypoints, target and grid -------------------------------------------------------

void s_vEditWaypoint(FOURCHARID id) {
  // A click follows only when the setup succeeds. On failure nothing is clicked. An unset entry
  // (0xFFFF) reaches the setup as 0xFFFF.
  if (T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(static_cast<U16>(s_u32Waypoint(id)))) s_vClick(TRUE);
}

// The index is read before RES_NAV_DATA is taken. The lock is then held through the use check, the
// group removal and the deletion, so no route can start using the waypoint in between.
void s_vDeleteWaypoint(FOURCHARID id) {
  const U32 u32Waypoint = s_u32Waypoint(id);
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // A waypoint in the current route or in any saved route is refused with an error. Nothing is
  // removed.
  if (T_NAV_bWaypointUsedInRoute(u32Waypoint, &s_CurrentRoute) ||
      T_NAV_bWaypointUsedInSavedRoute(u32Waypoint)) {
    T_NAV_vSetNavUIError(Cannot_delete_used_waypoint);
    s_vClick(FALSE);
    return;
  }
  // Every instance in the group tree, searched from the root, is unlinked before the waypoint
  // itself is deleted.
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(T_NAV_GROUP_DATA_nGetRootGroup(), static_cast<U16>(u32Waypoint));
  // Nothing deleted (no waypoint named) is no success.
  s_vClick(T_NAV_bDeleteWaypoint(u32Waypoint, FALSE));
}

// The target and the grid exclude each other: setting one takes the other
// down without a click of its own.
void s_vSetTargetOrGrid(U32 nIndex, FOURCHARID idSet, LANGUAGE_TEXT pSetItem, const ICON* pIcon,
                        MENU_PRIORITY ePriority, MENU_ACTION_FUNCTION pfnRemove, FOURCHARID idOther,
                        LANGUAGE_TEXT pOtherItem) {
  // The new index is written before the Remove item is registered on every navigation view.
  // Registration is mailed to the menu task, which may then read the entry.
  s_vWriteU32(idSet, nIndex, D_WAYPOINT);
  for (const VIEW_AND_SPLIT& v : s_aNavViews) {
    U_MENU_bRegisterHotActionMenu(pSetItem, pIcon, ePriority, pfnRemove, FALSE, M_BASIC, v.eView, v.eSplit);
  }
  const U32 u32Other = s_u32Waypoint(idOther);
  // When the other mark was set, it is cleared and its Remove item taken off. The click is given
  // only in the branch where there was nothing to take down.
  if (u32Other != kNoWaypoint) {
    s_vWriteU32(idOther, kNoWaypoint, D_WAYPOINT);
    s_vUnregisterHotItem(pOtherItem, s_aNavViews, 12);
  } else {
    s_vClick(TRUE);
  }
}

// No click here. T_NAV_vRemoveTarget and T_NAV_vRemoveGrid add one for the menu, while the Now
// variants called by the store do not.
void s_vClearTargetOrGrid(FOURCHARID id, LANGUAGE_TEXT pItem) {
  s_vWriteU32(id, kNoWaypoint, D_WAYPOINT);
  s_vUnregisterHotItem(pItem, s_aNavViews, 12);
}

// --- routes under the cursor -----------------------------------------------------------

void s_vEditCursoredRoute(U32 k) {
  // An empty slot (-1) reaches the setup as 0xFFFF. No click is given here.
  T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(static_cast<U16>(s_s32Fetch(s_aSlotIds[k], -1)));
}

// --- the current track ---------------------------------------------------------------

void s_vClearTrackAndLog() {
  // The in-memory header is cleared and the stored copy erased under one hold of RES_NAV_DATA.
  // Readers that take that lock see either the whole track or none of it.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  U_NAV_vClearTrack(&s_CurrentTrack.sHeader);
  T_NAV_NVRAM_vEraseCurrentTrack();
}

void s_vCurrentTrackItem(bool bRecording) {
  // Both variants use the same name and tab, so the old item is removed before the other list is
  // registered.
  U_MENU_bUnregisterMainMenuItem(Current_Track, Nav);
  if (bRecording) {
    U_MENU_bRegisterMainActionListMenu(Current_Track, Nav, MENU_CURRENT_TRACK, s_apTrackOn, s_apfnTrackOn, 4,
                                       M_BASIC, 0, s_abTrackOnConfirm);
  } else {
    U_MENU_bRegisterMainActionListMenu(Current_Track, Nav, MENU_CURRENT_TRACK, s_apTrackOff, s_apfnTrackOff,
                                       2, M_BASIC, 0, s_abTrackOffConfirm);
  }
}

// --- go-to ---------------------------------------------------------------------------

// The three items of a running navigation, as the go-to menus offer them.
template <typename ADD>
void s_vNavigationItems(ADD add) {
  // Nothing is added when no navigation runs. The point count is read once, so all three checks
  // agree.
  if (!s_bNavigating()) return;
  const U32 u32Points = s_u32CurrentRoutePoints();
  if (s_bOfferCancel()) add(Cancel_Navigation, MENU_GOTO_CANCEL_NAV, T_NAV_vCancelNavigation, TRUE);
  // Reset XTE needs at least one point and Skip Next more than two. A two-point go-to therefore
  // offers Reset but not Skip.
  if (u32Points > 0) add(Reset_XTE, MENU_GOTO_RESET_XTE, T_NAV_vResetXTE, FALSE);
  if (u32Points > 2) add(Skip_Next_Waypoint, MENU_GOTO_SKIP_NEXT_WPT, T_NAV_vSkipNextWaypoint, TRUE);
}

// These adapt the delete-all and wipe calls to the confirmation's answer callback. The wipe's
// result is dropped.
void s_vWipeAnswer() { T_NAV_bWipeFlash(); }
void s_vDoDeleteAllAnswer() { T_NAV_vDoDeleteAllNavData(); }

}  // namespace

// --- routes under the cursor (shared by the module's files) -------------------------------

namespace nav_task {

// Returns how many routes pass through the waypoint. The routes are stored in the shared slots,
// and entries the store does not fill stay -1. A waypoint at or above T_NAV_MAX_WAYPOINTS,
// kNoWaypoint included, gives 0 and empties every slot.
U32 s_u32FillRoutesUnderCursor(U32 u32Waypoint) {
  // The store is asked first: its lock comes before the menu state's.
  S32 as32Routes[kSlots] = {-1, -1, -1, -1, -1};
  const U32 u32Count =
      u32Waypoint < T_NAV_MAX_WAYPOINTS ? T_NAV_vGetRoutesUsingWaypoint(u32Waypoint, as32Routes) : 0;
  MENU_STATE_GUARD menuState(s_menuStateLock);
  std::memcpy(s_aRoutesUnderCursor, as32Routes, sizeof s_aRoutesUnderCursor);
  return u32Count;
}

// Each slot holding a route is registered under its own slot number, so its priority, action row
// and slot entry line up.
void s_vRegisterRoutesUnderCursor(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  MENU_STATE_GUARD menuState(s_menuStateLock);
  for (U32 k = 0; k < kSlots; ++k) {
    if (s_aRoutesUnderCursor[k] >= 0)
      T_NAV_vRegister_Routes_Under_Cursor_Menu(eView, eSplit, k, s_aRoutesUnderCursor[k]);
  }
}

}  // namespace nav_task

// --- the cursor's waypoint -------------------------------------------------------------

void T_NAV_vUpdateCursorWaypoint(U32 u32Slot) {
  // The call and its slot are recorded in the store-call counters.
  s_vRecord([&](T_NAV_STORE_CALLS& c) {
    ++c.u32CursorWaypoint;
    c.u32LastCursorSlot = u32Slot;
  });
  // DBID_ICWP is written before any menu work. The waypoint list item registered below is tied to
  // that entry, and the cursor actions read it.
  H_DATABASE_bUpdateValueU32(DBID_ICWP, u32Slot, P_NORMAL);
  LAYER_ID eView = NO_VIEW_PRIORITY;
  SPLIT_WINDOW_TYPE eSplit = NO_SPLIT_WINDOW;
  s_vViewAndPane(&eView, &eSplit);
  // Without a waypoint under the cursor, the waypoint item and all route items leave this pane.
  // Mark is offered on every view only while a GPS is detected.
  if (u32Slot == kNoWaypoint) {
    U_MENU_bUnregisterHotMenuItem(Waypoint, eView, eSplit);
    T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, -1);
    if (T_NAV_bGPSDetected()) {
      U_MENU_bRegisterHotActionMenu(Mark, &Mark_icon, MENU_MARK, T_NAV_vHandleMark, FALSE, M_BASIC,
                                    USED_BY_ALL, SPLIT_FULL_WINDOW);
    } else {
      U_MENU_bUnregisterHotMenuItem(Mark, USED_BY_ALL, SPLIT_FULL_WINDOW);
    }
    return;
  }
  // With a waypoint under the cursor, Mark leaves this pane only. The route items are cleared
  // before the refill so that items from the previous waypoint do not linger.
  U_MENU_bUnregisterHotMenuItem(Mark, eView, eSplit);
  T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, -1);
  U_MENU_bRegisterHotActionListMenu(Waypoint, nullptr, MENU_MARK, s_apCursorWaypoint, s_apfnCursorWaypoint, 5,
                                    M_BASIC, eView, eSplit, DBID_ICWP, s_abWaypointConfirm);
  // The route items are registered only when at least one saved route passes through the waypoint.
  if (s_u32FillRoutesUnderCursor(u32Slot) > 0) s_vRegisterRoutesUnderCursor(eView, eSplit);
}

void T_NAV_vRegister_Routes_Under_Cursor_Menu(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit, U32 k, S32 s32Route) {
  // The call is counted before the slot check, so out-of-range calls are counted too.
  s_vAct([&](T_NAV_ACTIONS& a) {
    ++a.u32RoutesRegistered;
    a.s32LastRoute = s32Route;
  });
  if (k >= kSlots) return;
  // The slot entry is rewritten even when the slot is already registered, which the flag check
  // below finds only after this write.
  s_vWriteS32(s_aSlotIds[k], s32Route);
  const S32 s32Travelled = s_s32Fetch(DBID_CCRT, -1);
  log_me("[%d]%s: register index %d(route index %d)\n", __LINE__, "T_NAV_vRegister_Routes_Under_Cursor_Menu",
         static_cast<int>(k), static_cast<int>(s32Route));
  MENU_STATE_GUARD menuState(s_menuStateLock);
  // The flag makes a repeated registration of a slot a no-op until
  // T_NAV_vUnregister_Routes_Under_Cursor_Menu clears it.
  if (s_aDisplayRoutesMenu[k]) return;
  // The route being travelled (DBID_CCRT) gets only Edit and Delete. Priorities follow
  // MENU_CURSORED_ROUTE_0 in slot order, so slot 2 sorts after slots 0 and 1.
  if (s32Route == s32Travelled) {
    U_MENU_bRegisterHotActionListMenu(s_aDisplayedRoutes[k], &route_icon,
                                      static_cast<MENU_PRIORITY>(MENU_CURSORED_ROUTE_0 + k),
                                      s_apTravelledRouteActions, s_apfnTravelledRouteActions[k], 2, M_BASIC,
                                      eView, eSplit, s_aSlotIds[k], s_abTravelledRouteConfirm);
  } else {
    U_MENU_bRegisterHotActionListMenu(
        s_aDisplayedRoutes[k], &route_icon, static_cast<MENU_PRIORITY>(MENU_CURSORED_ROUTE_0 + k),
        s_apRouteActions, s_apfnRouteActions[k], 4, M_BASIC, eView, eSplit, s_aSlotIds[k], s_abRouteConfirm);
  }
  s_aDisplayRoutesMenu[k] = TRUE;
}

void T_NAV_vUnregister_Routes_Under_Cursor_Menu(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit, S32 s32Index) {
  // A negative s32Index means every slot; otherwise only that slot is handled. For example, 2
  // clears slot 2 alone. In both cases only registered slots are touched: each has its entry set
  // to -1, its item removed and its flag cleared.
  s_vCountAction(&T_NAV_ACTIONS::u32RoutesUnregistered);
  MENU_STATE_GUARD menuState(s_menuStateLock);
  for (U32 k = 0; k < kSlots; ++k) {
    if ((s32Index >= 0 && static_cast<U32>(s32Index) != k) || !s_aDisplayRoutesMenu[k]) continue;
    s_vWriteS32(s_aSlotIds[k], -1);
    U_MENU_bUnregisterHotMenuItem(s_aDisplayedRoutes[k], eView, eSplit);
    s_aDisplayRoutesMenu[k] = FALSE;
  }
}

// Out-of-range indexes do nothing, not even a click.
void T_NAV_vDeleteCursoredRoute(U32 u32Index) {
  if (u32Index >= kSlots) return;
  // The cursor and the slot's route are read before the unregister below, because the unregister
  // writes -1 into every slot entry.
  const U32 u32Cursor = s_u32Waypoint(DBID_ICWP);
  const S32 s32Route = s_s32Fetch(s_aSlotIds[u32Index], -1);
  s_vLogId(__LINE__, "T_NAV_vDeleteCursoredRoute", s_aSlotIds[u32Index], s32Route);
  LAYER_ID eView = NO_VIEW_PRIORITY;
  SPLIT_WINDOW_TYPE eSplit = NO_SPLIT_WINDOW;
  s_vViewAndPane(&eView, &eSplit);
  log_me("[%d]%s: unregisterd all displayed routes\n", __LINE__, "T_NAV_vDeleteCursoredRoute");
  // All slots are removed, not just this one, because deleting the route changes which routes pass
  // through the waypoint and in what order.
  T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, -1);
  T_NAV_bDeleteRoute(static_cast<U32>(s32Route), FALSE);
  // The remaining routes through the same waypoint are fetched again and re-registered from slot
  // 0.
  const U32 u32Count = s_u32FillRoutesUnderCursor(u32Cursor);
  log_me("[%d]%s: %d routes using waypoint\n", __LINE__, "T_NAV_vDeleteCursoredRoute",
         static_cast<int>(u32Count));
  if (u32Count > 0) s_vRegisterRoutesUnderCursor(eView, eSplit);
}

// No-argument wrappers, because action tables call functions without arguments. The row in
// s_apfnRouteActions picks the slot.
void T_NAV_vDeleteCursoredRoute0(void) { T_NAV_vDeleteCursoredRoute(0); }
void T_NAV_vDeleteCursoredRoute1(void) { T_NAV_vDeleteCursoredRoute(1); }
void T_NAV_vDeleteCursoredRoute2(void) { T_NAV_vDeleteCursoredRoute(2); }
void T_NAV_vDeleteCursoredRoute3(void) { T_NAV_vDeleteCursoredRoute(3); }
void T_NAV_vDeleteCursoredRoute4(void) { T_NAV_vDeleteCursoredRoute(4); }
void T_NAV_vEditCursoredRoute0(void) { s_vEditCursoredRoute(0); }
void T_NAV_vEditCursoredRoute1(void) { s_vEditCursoredRoute(1); }
void T_NAV_vEditCursoredRoute2(void) { s_vEditCursoredRoute(2); }
void T_NAV_vEditCursoredRoute3(void) { s_vEditCursoredRoute(3); }
void T_NAV_vEditCursoredRoute4(void) { s_vEditCursoredRoute(4); }

// --- items the store takes away ----------------------------------------------------------

void T_NAV_vUnregister_Last_Saved_Route_Menu(void) {
  // The Route item leaves every navigation view. The route items under the cursor are rebuilt only
  // when the last saved route is shown in a slot and the cursor is on a valid waypoint.
  s_vCountStoreCall(&T_NAV_STORE_CALLS::u32LastRouteMenu);
  const S32 s32Last = s_s32Fetch(DBID_CLRT, -1);
  s_vUnregisterHotItem(Route, s_aNavViews, 12);
  const U32 u32Cursor = s_u32Waypoint(DBID_ICWP);
  bool bShown = false;
  // Every slot entry is checked, not only registered ones. A route index of -1 is excluded by the
  // test below.
  for (FOURCHARID id : s_aSlotIds) bShown = bShown || s_s32Fetch(id, -1) == s32Last;
  if (u32Cursor < T_NAV_MAX_WAYPOINTS && s32Last >= 0 && bShown) {
    LAYER_ID eView = NO_VIEW_PRIORITY;
    SPLIT_WINDOW_TYPE eSplit = NO_SPLIT_WINDOW;
    s_vViewAndPane(&eView, &eSplit);
    T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, -1);
    if (s_u32FillRoutesUnderCursor(u32Cursor) > 0) s_vRegisterRoutesUnderCursor(eView, eSplit);
  }
  // The flag is cleared in every case, so the next saved route can register the item again.
  s_bLastRouteMenuCreated.store(FALSE);
}

void T_NAV_vUnregister_Last_Waypoint_Menu(void) {
  s_vCountStoreCall(&T_NAV_STORE_CALLS::u32LastWaypointMenu);
  MENU_STATE_GUARD menuState(s_menuStateLock);
  s_vUnregisterHotItem(Waypoint_MRC, s_aNavViews, 12);
  s_bLastWaypointMenuCreated.store(FALSE);
}

void T_NAV_vUnregister_Current_Traveling_Route_Menu(void) {
  MENU_STATE_GUARD menuState(s_menuStateLock);
  s_vUnregisterReverseItem();
}

void T_NAV_vUpdateCursorToWaypointMenuRegistration(void) {
  // Existence is asked before s_menuStateLock is taken, keeping RES_NAV_DATA ahead of the menu
  // lock.
  s_vCountStoreCall(&T_NAV_STORE_CALLS::u32CursorMenu);
  // Offered on the 2-D chart panes while any waypoint exists.
  const BOOLEAN bExist = T_NAV_bWaypointsExist();
  MENU_STATE_GUARD menuState(s_menuStateLock);
  // The item is registered on the chart views only once, as the flag records. It is removed when
  // the last waypoint is gone, and otherwise left as it is.
  if (bExist && !s_bCursorToWaypointMenuCreated.load()) {
    for (const VIEW_AND_SPLIT& v : s_aChartViews) {
      U_MENU_bRegisterHotActionMenu(Cursor_to_Waypoint, &CursorTo_icon, MENU_CURSOR_WAYPOINT,
                                    T_NAV_vSelectWaypointToCursorTo, FALSE, M_ADVANCED, v.eView, v.eSplit);
    }
    s_pCursorToWaypointMenuName.store(Cursor_to_Waypoint);
    s_bCursorToWaypointMenuCreated.store(TRUE);
  } else if (!bExist && s_bCursorToWaypointMenuCreated.load()) {
    T_NAV_vUnregister_CursorTo_Waypoint_Menu();
  }
}

// The name and the flag are reset together, so T_NAV_bCursorToWaypointMenuCreated reports FALSE
// from here on.
void T_NAV_vUnregister_CursorTo_Waypoint_Menu(void) {
  MENU_STATE_GUARD menuState(s_menuStateLock);
  s_vUnregisterHotItem(Cursor_to_Waypoint, s_aChartViews, 9);
  s_pCursorToWaypointMenuName.store(nullptr);
  s_bCursorToWaypointMenuCreated.store(FALSE);
}

BOOLEAN T_NAV_bCursorToWaypointMenuCreated(void) { return s_bCursorToWaypointMenuCreated.load(); }

// --- target and grid --------------------------------------------------------------------

void T_NAV_vAddWaypointTarget(U32 nIndex) {
  // The two calls mirror each other: each names its own entry and Remove item, then the other's
  // entry and Remove label to take down.
  s_vSetTargetOrGrid(nIndex, DBID_ITWP, Remove_Target, &RemoveTarg_icon, MENU_REMOVE_TARGET,
                     T_NAV_vRemoveTarget, DBID_IGWP, Remove_Grid);
}
void T_NAV_vAddWaypointGrid(U32 nIndex) {
  s_vSetTargetOrGrid(nIndex, DBID_IGWP, Remove_Grid, &RemoveGrid_icon, MENU_REMOVE_GRID, T_NAV_vRemoveGrid,
                     DBID_ITWP, Remove_Target);
}
// Aliases of the add functions.
void T_NAV_vTargetWaypoint(U32 nIndex) { T_NAV_vAddWaypointTarget(nIndex); }
void T_NAV_vGridWaypoint(U32 nIndex) { T_NAV_vAddWaypointGrid(nIndex); }

// The Now variants are counted as store calls and give no click. The plain variants are menu
// actions and click.
void T_NAV_vRemoveTargetNow(void) {
  s_vCountStoreCall(&T_NAV_STORE_CALLS::u32RemoveTarget);
  s_vClearTargetOrGrid(DBID_ITWP, Remove_Target);
}
void T_NAV_vRemoveGridNow(void) {
  s_vCountStoreCall(&T_NAV_STORE_CALLS::u32RemoveGrid);
  s_vClearTargetOrGrid(DBID_IGWP, Remove_Grid);
}
void T_NAV_vRemoveTarget(void) {
  s_vClearTargetOrGrid(DBID_ITWP, Remove_Target);
  s_vClick(TRUE);
}
void T_NAV_vRemoveGrid(void) {
  s_vClearTargetOrGrid(DBID_IGWP, Remove_Grid);
  s_vClick(TRUE);
}

// --- waypoint and route actions ----------------------------------------------------------

void T_NAV_vEditCursorWaypoint(void) { s_vEditWaypoint(DBID_ICWP); }
void T_NAV_vDeleteCursorWaypoint(void) { s_vDeleteWaypoint(DBID_ICWP); }
// Target and Grid act on the cursor's waypoint (DBID_ICWP). The Last variants below act on
// DBID_CLWC.
void T_NAV_vTargetCursorWaypoint(void) { T_NAV_vAddWaypointTarget(s_u32Waypoint(DBID_ICWP)); }
void T_NAV_vGridCursorWaypoint(void) { T_NAV_vAddWaypointGrid(s_u32Waypoint(DBID_ICWP)); }
void T_NAV_vEditLastWaypoint(void) { s_vEditWaypoint(DBID_CLWC); }
void T_NAV_vDeleteLastWaypoint(void) { s_vDeleteWaypoint(DBID_CLWC); }
void T_NAV_vTargetLastWaypoint(void) { T_NAV_vAddWaypointTarget(s_u32Waypoint(DBID_CLWC)); }
void T_NAV_vGridLastWaypoint(void) { T_NAV_vAddWaypointGrid(s_u32Waypoint(DBID_CLWC)); }
void T_NAV_vStaymarkCursorWaypoint(void) {}
void T_NAV_vCircleCursorWaypoint(void) {}
void T_NAV_vStaymarkLastWaypoint(void) {}
void T_NAV_vCircleLastWaypoint(void) {}

void T_NAV_vEditLastSavedRoute(void) {
  // An unset entry (-1) reaches the setup as 0xFFFF.
  T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(static_cast<U16>(s_s32Fetch(DBID_CLRT, -1)));
}

void T_NAV_vDeleteLastSavedRoute(void) {
  // -1 (no last route) reaches the deletion as 0xFFFFFFFF.
  const S32 s32Route = s_s32Fetch(DBID_CLRT, -1);
  log_me("[%d]%s: index last route saved = %d\n", __LINE__, "T_NAV_vDeleteLastSavedRoute",
         static_cast<int>(s32Route));
  T_NAV_bDeleteRoute(static_cast<U32>(s32Route), FALSE);
}

// --- the current track -----------------------------------------------------------------

void T_NAV_vClearCurrentTrack(void) {
  // The click is TRUE in every case.
  s_vClearTrackAndLog();
  s_vClick(TRUE);
}

void T_NAV_vSaveCurrentTrack(void) {
  // RES_NAV_DATA is held for the whole save, so the track cannot grow between being copied, linked
  // and cleared.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  U32 u32Now = 0;
  BOOLEAN bValid = FALSE;
  U16 u16Index = 0xFFFF;
  // With a valid clock, the track is named "date time". snprintf cuts the text to the 80-byte
  // buffer. Without a clock, it is saved with time 0 and no name.
  if (H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, &bValid, nullptr) && bValid) {
    char sTime[40] = {};
    char sDate[40] = {};
    T_INFO_vFormatTimeAscii(static_cast<time_t>(u32Now), FALSE, TRUE, sTime, sDate, nullptr, FALSE);
    // The store keeps what fits of the name.
    char sName[2 * sizeof sTime] = {};
    std::snprintf(sName, sizeof sName, "%s %s", sDate, sTime);
    // The failure record is cleared just before the add, so T_NAV_NVRAM_eLastSaveFailure reports
    // this save only.
    T_NAV_NVRAM_vClearSaveFailure();
    u16Index = T_NAV_nAddTrack(&s_CurrentTrack, u32Now, sName, FALSE);
  } else {
    T_NAV_NVRAM_vClearSaveFailure();
    u16Index = T_NAV_nAddTrack(&s_CurrentTrack, 0, nullptr, FALSE);
  }
  // 0xFFFF means no header slot was free. The current track is kept.
  if (u16Index == 0xFFFF) {
    T_NAV_vSetNavUIError(Out_Of_Track_Memory);
    s_vClick(FALSE);
    return;
  }
  const NAV_SAVE_RESULT eSaved = T_NAV_NVRAM_eLastSaveFailure();
  if (eSaved != NAV_SAVE_OK) {
    // The saved track would be gone at the next start, and with it the
    // current track if it were cleared now: the header slot is given back
    // and the current track and its log stay, so a later save can succeed.
    char sName[24] = {};
    // The name is copied before the delete, because the failure note needs it after the header
    // slot is given back.
    std::memcpy(sName, T_NAV_pGetTrackHeader(u16Index)->sName, sizeof T_NAV_pGetTrackHeader(u16Index)->sName);
    T_NAV_vDeleteTrack(u16Index, FALSE);
    T_NAV_vTellSaveFailure(eSaved, Track_Not_Saved, sName, TRUE);
    s_vClick(FALSE);
    return;
  }
  // The group link id ORs 0x8000, the unit id and the index. Index 3 gives 0x8003 plus the unit
  // bits. An index at or above T_NAV_MAX_TRACKS gives 0xFFFF.
  const U16 u16Id = u16Index < T_NAV_MAX_TRACKS
                        ? static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index)
                        : static_cast<U16>(0xFFFF);
  T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16Id);
  // The current track and its log are cleared only after the save and the link succeed.
  U_NAV_vClearTrack(&s_CurrentTrack.sHeader);
  T_NAV_NVRAM_vEraseCurrentTrack();
  const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(u16Index);
  char sSaved[24] = {};
  if (pHeader != nullptr) std::memcpy(sSaved, pHeader->sName, sizeof pHeader->sName);
  T_NAV_vSetNavUINote(Track_Saved, sSaved, TRUE);
  s_vClick(TRUE);
}

void T_NAV_vStartTrack(void) {
  // The order is: swap the list to the recording set, add the track hot items, then set the flag
  // and persist DBID_CTRE.
  s_vCountAction(&T_NAV_ACTIONS::u32StartTrack);
  s_vCurrentTrackItem(true);
  s_vRegisterTrackHotItems();
  s_bTrackEnable.store(TRUE);
  H_DATABASE_bUpdateValueBoolean(DBID_CTRE, TRUE, P_NORMAL);
  s_vClick(TRUE);
}

void T_NAV_vStopTrack(void) {
  // Stopping discards the current track and its stored log without saving. The hot items for clear
  // and save go with it.
  s_vClearTrackAndLog();
  s_vCurrentTrackItem(false);
  s_vUnregisterHotItem(Clear_Current_Track, s_aNavViews, 12);
  s_vUnregisterHotItem(Save_Current_Track, s_aNavViews, 12);
  T_NAV_vSetNavUINote(Track_Cleared, nullptr, FALSE);
  s_bTrackEnable.store(FALSE);
  H_DATABASE_bUpdateValueBoolean(DBID_CTRE, FALSE, P_NORMAL);
  s_vClick(TRUE);
}

void T_NAV_vCurrentTrackAppearance(void) {
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  s_vClick(TRUE);
}

void T_NAV_vTrackDefaults(void) {
  T_NAV_EDIT_vTrackDefaultsSetup();
  s_vClick(TRUE);
}

// --- go-to ---------------------------------------------------------------------------

void T_NAV_vHandleGoTo(void) {
  // A man-overboard navigation blocks go-to. A position fix for the boat is required next.
  if (T_NAV_bIsMOBInProgress()) {
    s_vMobNote();
    s_vClick(FALSE);
    return;
  }
  POINT ptBoat{};
  if (!s_bBoatPosition(&ptBoat)) {
    T_NAV_vSetNavUIError(GPS_Fix_Required);
    s_vClick(FALSE);
    return;
  }
  const bool bSonarPane = T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE;
  BOOLEAN bActive = FALSE;
  // When the cursor is not on a chart or sonar pane, or its active flag is unreadable or FALSE,
  // the menu comes without the cursor items.
  if ((!T_NAV_bIsMyChartCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) && !bSonarPane) ||
      !H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) || !bActive) {
    T_NAV_vHandleGoTo_Common(FALSE);
    return;
  }
  S32 s32Lat = 0, s32Lon = 0;
  // An active cursor whose latitude or longitude cannot be read gives a failed click and no menu.
  if (!H_DATABASE_bFetchS32(DBID_ICLT, &s32Lat, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ICLN, &s32Lon, nullptr, nullptr)) {
    s_vClick(FALSE);
    return;
  }
  const U32 u32Cursor = s_u32Waypoint(DBID_ICWP);
  // On a chart pane with a cursor waypoint, the routes under the cursor are refreshed. The sonar
  // pane leaves the slots as they are.
  if (!bSonarPane && u32Cursor != kNoWaypoint) s_u32FillRoutesUnderCursor(u32Cursor);
  // Nothing registers the items of the info menu "GoTo Menu", so a waypoint
  // that saved routes pass through gets the floating menu too: it offers the
  // same go-to for the cursor, where the info menu would show nothing.
  T_NAV_vHandleGoTo_Common(TRUE);
  // The view task is signalled to redraw after the menu is requested.
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NAV_vHandleGoTo_Common(BOOLEAN bActiveCursor) {
  // The floating menu's own action goes to the cursor only when the cursor is active. Otherwise it
  // has none.
  U_MENU_bRegisterFloatingMenu(GoTo_, bActiveCursor ? T_NAV_vHandleGoTo_GoToCursorPosition : nullptr, nullptr,
                               FALSE, nullptr);
  U_MENU_bRegisterFloatingActionMenu(GoTo_, Nav_Data, nullptr, MENU_GOTO_NAV, T_NAV_vHandleGoTo_NavData,
                                     FALSE, M_BASIC);
  // Items are registered in the order Nav Data, Go to Position, then the navigation items, before
  // the menu is activated.
  if (bActiveCursor) {
    U_MENU_bRegisterFloatingMenuActionExtItem(GoTo_, GoTo_Position, nullptr, nullptr, FALSE, FALSE,
                                              MENU_GOTO_POS, T_NAV_vHandleGoTo_GoToCursorPosition, FALSE,
                                              M_BASIC);
  }
  s_vNavigationItems(
      [](LANGUAGE_TEXT pItem, MENU_PRIORITY ePriority, MENU_ACTION_FUNCTION pfn, BOOLEAN bConfirm) {
        U_MENU_bRegisterFloatingActionMenu(GoTo_, pItem, nullptr, ePriority, pfn, bConfirm, M_BASIC);
      });
  U_MENU_ActivateFloatingMenu(GoTo_);
}

void T_NAV_vActivateGoToMenu(U32 u32Routes) {
  // The travelled route is read once and compared with each slot below.
  const S32 s32Travelled = s_s32Fetch(DBID_CCRT, -1);
  // The request carries the list's address: the menu task reads it later.
  static LANGUAGE_TEXT s_apGoToItems[16] = {};
  LANGUAGE_TEXT apItems[16] = {};
  U8 n = 0;
  S32 as32Routes[kSlots] = {-1, -1, -1, -1, -1};
  {
    MENU_STATE_GUARD menuState(s_menuStateLock);
    // The slots are copied under the menu lock, which is released before RES_NAV_DATA is taken at
    // the route lookup, keeping lock order.
    std::memcpy(as32Routes, s_aRoutesUnderCursor, sizeof as32Routes);
  }
  apItems[n++] = GoTo_Position;
  char sTitle[40] = {};
  // Worst case the list holds 1 + 4 + 1 + 3 = 9 items with one route, or 1 + 5 + 1 + 3 = 10 with
  // several. That is within the 16 entries.
  const bool bOne = u32Routes == 1;
  if (bOne) {
    apItems[n++] = Forward_From_Point;
    apItems[n++] = Reverse_From_Point;
    // Travel items are offered only when the single route is not already being travelled.
    if (as32Routes[0] != s32Travelled) {
      apItems[n++] = Travel_Forward;
      apItems[n++] = Travel_Reverse;
    }
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const ROUTE* pRoute = as32Routes[0] >= 0 ? T_NAV_pGetRoute(static_cast<U32>(as32Routes[0])) : nullptr;
    if (pRoute != nullptr) {
      // Two extra zero bytes end the copied name as a wide string before it is converted to the
      // ASCII title.
      char sName[sizeof pRoute->sName + 2] = {};
      std::memcpy(sName, pRoute->sName, sizeof pRoute->sName);
      U_WSTRING_vUnicode2Ascii(sTitle, sName, sizeof sTitle, FALSE);
    }
  } else {
    // u32Routes of 0 adds no route items. The menu is then Go to Position, Nav Data and any
    // navigation items.
    for (U32 k = 0; k < kSlots && k < u32Routes; ++k) {
      apItems[n++] = as32Routes[k] == s32Travelled ? s_aDisplayedRoutesNav[k] : s_aDisplayedRoutes[k];
    }
  }
  apItems[n++] = Nav_Data;
  s_vNavigationItems(
      [&](LANGUAGE_TEXT pItem, MENU_PRIORITY, MENU_ACTION_FUNCTION, BOOLEAN) { apItems[n++] = pItem; });
  MENU_STATE_GUARD menuState(s_menuStateLock);
  // The list is copied into the static array under the menu lock, because the menu task reads it
  // through the mailed address. The title is shown only with one route.
  std::memcpy(s_apGoToItems, apItems, sizeof s_apGoToItems);
  U_MENU_ActivateInfoMenu(GoTo_Menu, s_apGoToItems, n, bOne ? TRUE : FALSE, bOne ? sTitle : nullptr);
  s_vClick(TRUE);
}

void T_NAV_vHandleGoTo_NavData(void) {
  // With no man-overboard navigation running, the point picker opens when waypoints exist.
  // Otherwise an error is shown and the click fails.
  if (T_NAV_bIsMOBInProgress()) {
    s_vMobNote();
    s_vClick(FALSE);
    return;
  }
  if (T_NAV_bWaypointsExist()) {
    T_NAV_EDIT_bSelectTWRPointSetup(T_NAV_vGoToPoint, nullptr, Select_Point_To_Go_To, TRUE, TRUE, TRUE);
    s_vClick(TRUE);
  } else {
    T_NAV_vSetNavUIError(No_Saved_Waypoints_Available);
    s_vClick(FALSE);
  }
}

void T_NAV_vClearGoToMenu(void) {}

// --- AIS and alarms --------------------------------------------------------------------

void T_NAV_vSetupAISMenuItems(void) {
  // The sub-menu is registered under Accessories. Each selector and slider is tied to its database
  // entry: DBID_SAIS, DBID_STCL and DBID_SLBL. The flag is set only after all are registered.
  s_vCountStoreCall(&T_NAV_STORE_CALLS::u32SetupAisMenu);
  U_MENU_bRegisterMainSubMenu(AIS_Menu, Accessories, MENU_AIS, s_apAisMenu, s_apAisMenu, nullptr, 1, M_BASIC);
  U_MENU_bRegisterSubMenuSelectorMenu(Tracking_Target, AIS_Menu, nullptr, MENU_AIS_TRACK_OPTION, DBID_SAIS, 2,
                                      s_apOffOn, s_au32OffOn, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(CPA_Limits, AIS_Menu, nullptr, MENU_AIS_CPA_LIMIT, T_NAV_vAisCPALimit,
                                    FALSE, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(Target_List, AIS_Menu, nullptr, MENU_AIS_TARGET_LIST,
                                    T_NAV_vAisTargetList, FALSE, M_BASIC);
  U_MENU_bRegisterSubMenuSliderMenu(Target_Course_Line, AIS_Menu, nullptr, MENU_AIS_COURSE_LINE, DBID_STCL,
                                    s_sCourseLineLimits, Off, Course_Line_Longest, nullptr, M_BASIC);
  U_MENU_bRegisterSubMenuSelectorMenu(MMSI_Label, AIS_Menu, nullptr, MENU_AIS_LABEL_OPTION, DBID_SLBL, 2,
                                      s_apHiddenVisible, s_au32OffOn, M_BASIC);
  s_bAISMenusRegistered.store(TRUE);
}

// The click reports whether the list setup succeeded.
void T_NAV_vAisTargetList(void) { s_vClick(T_NAV_vAisTargetListSetup()); }

void T_NAV_vAisCPALimit(void) {
  T_NAV_EDIT_vAisLimitsSetUp();
  s_vClick(TRUE);
}

// TRUE removes both alarm sliders. FALSE registers both on the same per-unit limits, tied to
// DBID_SNAO and DBID_SNAA.
void T_NAV_vRegisterArrivalAlarms(BOOLEAN bRemove) {
  if (bRemove) {
    U_MENU_bUnregisterMainMenuItem(Off_Course_Alarm, Alarms);
    U_MENU_bUnregisterMainMenuItem(Arrival_Alarm, Alarms);
    return;
  }
  U_MENU_bRegisterMainSliderMenu(Off_Course_Alarm, Alarms, MENU_OFF_COURSE_ALARM, DBID_SNAO,
                                 s_sDistanceAlarmLimits, Off, nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterMainSliderMenu(Arrival_Alarm, Alarms, MENU_ARRIVAL_ALARM, DBID_SNAA, s_sDistanceAlarmLimits,
                                 Off, nullptr, nullptr, M_BASIC);
}

// --- deleting everything --------------------------------------------------------------

void T_NAV_vDeleteAllNavData(void) {
  // Deleting is refused while a navigation runs. The fetch default is 0, so an unreadable entry
  // allows it.
  if (s_u32FetchU32(DBID_INIP, 0) != 0) {
    T_NAV_vSetNavUINote(Delete_All_Canceled, nullptr, FALSE);
    s_vClick(FALSE);
    return;
  }
  // The click only means the confirmation opened. Nothing is deleted unless it is answered,
  // through s_vDoDeleteAllAnswer.
  T_NAV_CONF_vSetup(s_zText(Delete_All_TW), s_vDoDeleteAllAnswer, nullptr);
  s_vClick(TRUE);
}

void T_NAV_vDoDeleteAllNavData(void) {
  // The four database entries are reset before the stores are emptied. The busy state brackets
  // only the deletion.
  for (FOURCHARID id : {DBID_SGID, DBID_SWCN, DBID_SRCN}) s_vWriteS32(id, 1);
  s_vWriteS32(DBID_SWID, 0);
  T_NAV_vStartBusy();
  T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
  T_NAV_vStopBusy();
  s_vClick(TRUE);
}

void T_NAV_vWipeNav(void) {
  // The wipe runs only when the confirmation is answered. Its result is dropped by s_vWipeAnswer.
  T_NAV_CONF_vSetup(s_zText(Continue_Nav_Confirm), s_vWipeAnswer, nullptr);
  s_vClick(TRUE);
}
