// Go-to and route travel: the current route (the point where the
// navigation began, then the destinations in travel order), its legs'
// entries in the settings database, the moves from leg to leg, skips,
// reverses, cancels and the end of a navigation.
//
// The operations run in their caller's thread (menu task, navigation task,
// message-box task for the answers, alarm task for the arrival);
// RES_NAV_DATA guards the current route and its drawn points. Message boxes
// are queued and withdrawn only without RES_NAV_DATA held: their answers
// run under RES_MESSAGEBOX_CONF and take RES_NAV_DATA.
#include <algorithm>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/t_nav_task.h"
#include "navdata/t_nav_group_data.h"
#include "sonarview/t_n_history.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/u_menu.h"

using namespace nav_task;

namespace {

// The "no waypoint" and "no route" value of the slots and database entries here.
constexpr U16 kNone = T_NAV_NO_ID;
// The icon of the "BEGIN" template; s_bIsBeginWaypoint tells that waypoint by this icon together
// with its temporary status and its position.
constexpr U8 kBeginIcon = 23;
// Bounds the drawn points and every count read from a route, the current one included, before the
// count indexes an array.
constexpr U32 kMaxPoints = T_NAV_MAX_ROUTE_POINTS;

// The saved route being travelled and how (RES_NAV_DATA).
const ROUTE* s_pCurrentRoute = nullptr;
// Which way the current pass runs; T_NAV_vReverseRoute and T_NAV_vUnifiedNextRouteWaypoint take
// the opposite direction for the next pass.
BOOLEAN s_bCurrentRouteIsInReverse = FALSE;
// Set by each waypoint added by hand and cleared once a saved route has been filled in, so
// T_NAV_vSaveChangedRouteAndEndNav asks about saving only after an edit.
BOOLEAN s_bCurrentRouteHasChanged = FALSE;
// Run once when the next end of a navigation completes.
std::atomic<T_NAV_COMPLETE_FUNCTION*> s_pEndNavigationComplete{nullptr};
// The waypoint where the first leg started (or the "BEGIN" of a reverse),
// removed at the end when temporary; -1 none.
S16 s_s16RouteStartWPIndex = -1;
// The "BEGIN" template, filled only when a navigation starts with no start recorded; each reverse
// adds a copy of it as a new temporary waypoint.
WAYPOINT s_RouteStartWaypoint{};
// Set by a reverse and cleared when a route is filled; here it is only logged.
BOOLEAN s_bReverse = FALSE;
// The positions of the route as travelled, for the chart.
POINT s_ptRoutePoint[kMaxPoints] = {};
// How many entries of s_ptRoutePoint hold points; entries past it are stale.
S32 s_nRoutePointUsed = 0;
// Index in s_ptRoutePoint of the current target. It is 1 after a start, since entry 0 is the
// start, and moves on with arrivals, skips and restarts. It is -1 before any route.
S32 s_nRoutePointTarget = -1;
// A saved route to remove when the navigation ends.
U16 s_s16UnifiedRouteSave = kNone;
// With s_s16UnifiedRouteSave set, TRUE makes the end delete that route's temporary waypoints
// before the route itself.
BOOLEAN s_bUnifiedTempRoute = FALSE;
// The leg restarted from the boat.
BOOLEAN s_bRecalculate = FALSE;
// The boat's position at the last restart of a leg; the chart reads it through
// T_NAV_bGetRecalculateOrigin only while s_bRecalculate is set.
POINT s_ptRecalculateOrigin{};
// Nothing starts a route in its middle from the chart's point of view.
const BOOLEAN s_bStartedRouteInMiddle = FALSE;

// Test seam.
std::atomic<U32> s_u32SaveCurrentRouteCalls{0};

// Writes a waypoint slot into a leg entry (DBID_IOWP for the origin, DBID_IDWP for the
// destination) as a value that never goes stale.
void s_vLeg(FOURCHARID id, U32 u32Waypoint) {
  H_DATABASE_bUpdateEverythingU32(id, u32Waypoint, P_NORMAL, D_WAYPOINT, nullptr, DB_NEVER_STALE);
}
// The desired track, stored in degrees narrowed to float.
void s_vTrack(double dDegrees) {
  H_DATABASE_bUpdateEverythingFloat(DBID_ITRK, static_cast<float>(dDegrees), P_NORMAL, D_HEADING, nullptr,
                                    DB_NEVER_STALE);
}
// DBID_INIP is the target's index in s_CurrentRoute. 0 means no navigation, and most operations
// below return early on it.
void s_vIndex(U32 u32Inip) {
  H_DATABASE_bUpdateEverythingU32(DBID_INIP, u32Inip, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void s_vBoolean(FOURCHARID id, BOOLEAN b) {
  H_DATABASE_bUpdateEverythingBoolean(id, b, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// A slot at or beyond T_NAV_MAX_WAYPOINTS gives (0,0) without touching the store.
POINT s_ptWaypoint(U32 u32Slot) {
  POINT pt{0, 0};
  if (u32Slot < T_NAV_MAX_WAYPOINTS) T_NAV_vCopyWaypointPoint(u32Slot, &pt);
  return pt;
}

// The bearing between two points as nv_RouteAngle computes it; 0.0 unless that call writes it.
double s_dBearing(const POINT& from, const POINT& to) {
  DOUBLE d = 0.0;
  nv_RouteAngle(&from, &to, &d);
  return d;
}

// The route's name bytes copied unconverted into a NAME, for the notes.
NAME s_routeName(const ROUTE* pRoute) {
  NAME n;
  std::memcpy(n.ac, pRoute->sName, sizeof pRoute->sName);
  return n;
}

// The target index, or 0 when the entry cannot be fetched.
U32 s_u32Inip() { return s_u32FetchU32(DBID_INIP, 0); }

// Whether this thread holds RES_NAV_DATA already (a try that cannot block).
bool s_bCallerHoldsNavData() {
  // A result of 0 means this call took the lock afresh, so it is released at once and the answer
  // is no.
  const ERC erc = L_MUTEX_Lock(RES_NAV_DATA);
  if (erc == 0) L_MUTEX_Unlock(RES_NAV_DATA);
  // A nested result means this thread already held the lock; the single unlock undoes only this
  // call's extra count. Any other result also answers no.
  if (erc == -lsMUTEX_NESTED) {
    L_MUTEX_Unlock(RES_NAV_DATA);
    return true;
  }
  return false;
}

// Points beyond kMaxPoints are dropped, so the drawn route can hold fewer entries than
// s_CurrentRoute.
void s_vAppendRoutePoint(const POINT& pt) {
  if (s_nRoutePointUsed < static_cast<S32>(kMaxPoints)) s_ptRoutePoint[s_nRoutePointUsed++] = pt;
}

// The end of a route: the save question, or at once in the point-of-sale
// state (and for a go-to, which has nothing to save). RES_NAV_DATA is not
// held: the answers take it.
void s_vEndOrAsk(T_NAV_COMPLETE_FUNCTION* pComplete, bool bAsk) {
  // Stored before the question is queued, so whichever answer ends the navigation runs it.
  // T_NAV_vEndNavigationNow swaps it out, so it runs only once.
  s_pEndNavigationComplete.store(pComplete);
  // Of the two answers, the first only ends; the second saves the route and then ends.
  if (bAsk && s_u32FetchU32(DBID_CCST, 0) != STATE_POINT_OF_SALE) {
    T_MESSAGEBOX_vSetupConfMessageWithTitle(s_zText(Save_Current_Route), T_NAV_vEndNavigationOnly,
                                            T_NAV_vSaveRouteAndEndNavigation, TRUE, 0);
  } else {
    T_NAV_vEndNavigationNow();
  }
}

// A temporary waypoint deleted; the references to it follow.
void s_vDeleteTemporary(U16 u16Slot) {
  // References are cleared only for a slot the deletion accepted: the cursor waypoint, and the
  // target and grid entries together with their hot items.
  if (!T_NAV_bDeleteTemporaryWaypoint(u16Slot)) return;
  if (s_u32FetchU32(DBID_ICWP, kNone) == u16Slot) T_NAV_vUpdateCursorWaypoint(kNone);
  if (s_u32FetchU32(DBID_ITWP, kNone) == u16Slot) {
    H_DATABASE_bUpdateValueU32(DBID_ITWP, kNone, P_NORMAL);
    s_vUnregisterHotItem(Remove_Target, s_aNavViews, 12);
  }
  if (s_u32FetchU32(DBID_IGWP, kNone) == u16Slot) {
    H_DATABASE_bUpdateValueU32(DBID_IGWP, kNone, P_NORMAL);
    s_vUnregisterHotItem(Remove_Grid, s_aNavViews, 12);
  }
}

void s_vDeleteRouteStart() {
  // The index is forgotten whether or not the deletion removed anything.
  if (s_s16RouteStartWPIndex != -1) T_NAV_bDeleteTemporaryWaypoint(static_cast<U16>(s_s16RouteStartWPIndex));
  s_s16RouteStartWPIndex = -1;
}

// The "BEGIN" a reverse added, when its slot still holds it.
bool s_bIsBeginWaypoint(S16 s16Slot) {
  // A negative slot means no start was recorded.
  if (s16Slot < 0) return false;
  // Taken nested when the caller already holds it, as T_NAV_vReverseRoute does.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const WAYPOINT* p = T_NAV_pGetWaypoint(static_cast<U32>(s16Slot));
  // All four tests must match the template, so a slot that was freed and reused by another
  // waypoint is not taken for the "BEGIN".
  return p != nullptr && p->u8Status == T_NAV_SLOT_TEMPORARY && p->u8Icon == kBeginIcon &&
         p->pt.x == s_RouteStartWaypoint.pt.x && p->pt.y == s_RouteStartWaypoint.pt.y;
}

// Step 3 of the end: the routes-under-cursor item of the route that was
// travelled is registered again (its actions change with it).
void s_vRefreshRouteUnderCursor(S32 s32Route) {
  // The view and pane the menu items belong to, as s_vViewAndPane reports them.
  LAYER_ID eView = NO_VIEW_PRIORITY;
  SPLIT_WINDOW_TYPE eSplit = NO_SPLIT_WINDOW;
  s_vViewAndPane(&eView, &eSplit);
  // The menu state lock is held across the unregister and the register.
  MENU_STATE_GUARD menuState(s_menuStateLock);
  // Only the first of the five under-cursor entries that names the route is refreshed. It is
  // unregistered, then registered again only while a cursor waypoint exists.
  for (U32 k = 0; k < 5; ++k) {
    if (s_aRoutesUnderCursor[k] != s32Route) continue;
    T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, static_cast<S32>(k));
    const U32 u32Cursor = s_u32FetchU32(DBID_ICWP, kNone);
    if (u32Cursor != kNone) {
      log_me("[%d]%s: register route index \n", __LINE__, "T_NAV_vEndNavigationNow");
      T_NAV_vRegister_Routes_Under_Cursor_Menu(eView, eSplit, k, s32Route);
    }
    break;
  }
}

void s_vTravelRouteSlot(FOURCHARID id, BOOLEAN bReverse, const char* zFunction) {
  S32 s32Route = -1;
  // The route slot stays -1 when the fetch fails. Either way the route is travelled from its entry
  // 0.
  H_DATABASE_bFetchS32(id, &s32Route, nullptr, nullptr);
  // The id's four characters are logged lowest byte first.
  log_me("[%d]%s: (%c%c%c%c) travel route %d %s\n", __LINE__, zFunction, static_cast<char>(id & 0xFF),
         static_cast<char>((id >> 8) & 0xFF), static_cast<char>((id >> 16) & 0xFF),
         static_cast<char>((id >> 24) & 0xFF), static_cast<int>(s32Route), bReverse ? "reverse" : "forward");
  T_NAV_vTravelSavedRoute(static_cast<U32>(s32Route), 0, bReverse);
}

// Makes pRoute the current route: a start point, then the route's waypoints
// in travel order from u32StartAt on. The start is *pptStart, or the boat's
// position when pptStart is null. TRUE when the data was invalid. The
// caller has ended any navigation and holds RES_NAV_DATA.
BOOLEAN s_bFillCurrentRoute(ROUTE* pRoute, U32 u32StartAt, BOOLEAN bReverse, const POINT* pptStart) {
  // A count from received data is never read past the array.
  const U32 u32Count = pRoute->nCount <= kMaxPoints ? pRoute->nCount : kMaxPoints;
  // An empty route is reported invalid, with no state changed.
  if (u32Count == 0) return TRUE;
  // The copy keeps the route's name, date and other fields. Its count restarts at 0 so the loop
  // below appends the waypoints one by one.
  s_CurrentRoute = *pRoute;
  s_CurrentRoute.nCount = 0;
  s_CurrentRoute.bRtNotShared = TRUE;
  s_s16UnifiedRouteSave = kNone;
  s_bCurrentRouteIsInReverse = bReverse;
  // Points at the store's own record, not the copy; the chart reads it through
  // T_NAV_pGetTravelledRoute.
  s_pCurrentRoute = pRoute;
  // The drawn points start over, and the first add refills them.
  s_nRoutePointTarget = 1;
  s_nRoutePointUsed = 0;
  BOOLEAN bAdded = TRUE;
  // The loop stops at the first waypoint that cannot be added, and the route then counts as
  // invalid.
  for (U32 i = 0; i < u32Count && bAdded; ++i) {
    // Reversed, the index runs from the end: with 4 waypoints, i = 0, 1, 2, 3 reads entries 3, 2,
    // 1, 0.
    const U16 u16Waypoint = pRoute->anWaypoint[bReverse ? u32Count - 1 - i : i];
    log_me("[%d]%s: add WP %d to route\n", __LINE__, "T_NAV_vTravelMemoryRoute",
           static_cast<int>(u16Waypoint));
    // With a start point, the first waypoint goes through T_NAV_bStartRouteWithWayptOrigin.
    // Otherwise the first T_NAV_bWaypointToCurrentRoute finds the route empty and starts it from
    // the boat, which fails without a position. Either way entry 0 is the start, and the route's
    // waypoints follow from entry 1.
    if (i == 0 && pptStart != nullptr) {
      POINT ptStart = *pptStart;
      bAdded =
          u16Waypoint < T_NAV_MAX_WAYPOINTS ? T_NAV_bStartRouteWithWayptOrigin(u16Waypoint, &ptStart) : FALSE;
    } else {
      bAdded = T_NAV_bWaypointToCurrentRoute(u16Waypoint);
    }
  }
  const BOOLEAN bInvalid = bAdded ? FALSE : TRUE;
  // The note names the route even when the fill failed.
  T_NAV_vSetNavUINote(bReverse ? Navigation_Begun_Along_Route_Reverse : Navigation_Begun_Along_Route,
                      s_routeName(pRoute).ac, TRUE);
  // u32StartAt is the route's own index in both directions. A value of 0 keeps the target at entry
  // 1, as the start set it.
  if (u32StartAt != 0) {
    // Forward, route entry k sits at current index k+1; reversed, it sits at count-k. For example,
    // with 5 waypoints, u32StartAt 1 reversed gives target 4, and current entry 4 holds route
    // entry 5-4 = 1.
    const U32 u32Target = bReverse ? u32Count - u32StartAt : u32StartAt + 1;
    if (bReverse) {
      log_me(
          "[%d]%s: start at %d, route WP count = %d, current route WP count = %d, point to target = %d, "
          "actual WP in route = %d\n",
          __LINE__, "T_NAV_vTravelMemoryRoute", static_cast<int>(u32StartAt), static_cast<int>(u32Count),
          static_cast<int>(s_CurrentRoute.nCount), static_cast<int>(u32Target),
          u32Target < s_CurrentRoute.nCount ? s_CurrentRoute.anWaypoint[u32Target] : -1);
    } else {
      log_me("[%d]%s: start at %d, count = %d, point to target = %d, actual WP in route = %d\n", __LINE__,
             "T_NAV_vTravelMemoryRoute", static_cast<int>(u32StartAt), static_cast<int>(u32Count),
             static_cast<int>(u32Target),
             u32Target < s_CurrentRoute.nCount ? s_CurrentRoute.anWaypoint[u32Target] : -1);
    }
    // Only a target the route reached is taken.
    if (u32Target >= 1 && u32Target < s_CurrentRoute.nCount) {
      // The new target is set and the leg is restarted from the boat; the origin stays the start
      // waypoint.
      s_vIndex(u32Target);
      s_vLeg(DBID_IDWP, s_CurrentRoute.anWaypoint[u32Target]);
      T_NAV_vRecalculate();
    }
  }
  // Cleared after the appends have set it, so a route loaded as saved counts as unedited.
  s_bCurrentRouteHasChanged = FALSE;
  s_bReverse = FALSE;
  return bInvalid;
}

}  // namespace

// --- building the route --------------------------------------------------------------

BOOLEAN T_NAV_bStartRouteWithWayptOrigin(U32 nIndex, POINT* ptOrigin) {
  // Taken nested when s_bFillCurrentRoute's caller already holds it.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  BOOLEAN bAutoRange = FALSE;
  // DBID_IAZR is written as the opposite of DBID_SARS, and as TRUE when that fetch fails.
  const BOOLEAN bRange = H_DATABASE_bFetchBoolean(DBID_SARS, &bAutoRange, nullptr, nullptr) && bAutoRange;
  s_vBoolean(DBID_IAZR, bRange ? FALSE : TRUE);
  U32 u32Now = 0;
  BOOLEAN bNowValid = FALSE;
  // A missing or invalid time counts as 0. The time dates the route and stamps both the origin and
  // the start of the navigation.
  if (!H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, &bNowValid, nullptr) || !bNowValid) u32Now = 0;
  s_CurrentRoute.u32DateTime = u32Now;

  const U16 u16Depth = s_u16DepthCm();
  // A waypoint already at the origin serves as the start. Otherwise a temporary waypoint is added,
  // named with at most 11 characters of the START text.
  U16 u16Start = T_NAV_nFindWaypointAtPosition(*ptOrigin, TRUE);
  if (u16Start == kNone) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_TEMPORARY;
    wp.u16Depth = u16Depth;
    wp.pt = *ptOrigin;
    std::strncpy(wp.sName, s_zText(START), 11);
    u16Start = T_NAV_nAddWaypoint(&wp, TRUE);
  }
  // Only the first start of a navigation records the template and its slot, so later starts keep
  // the first one until it is deleted.
  if (s_s16RouteStartWPIndex == -1) {
    s_RouteStartWaypoint = WAYPOINT{};
    s_RouteStartWaypoint.u8Status = T_NAV_SLOT_TEMPORARY;
    s_RouteStartWaypoint.pt = *ptOrigin;
    s_RouteStartWaypoint.u8Icon = kBeginIcon;
    s_RouteStartWaypoint.u16Depth = u16Depth;
    std::strncpy(s_RouteStartWaypoint.sName, "BEGIN", sizeof s_RouteStartWaypoint.sName);
    s_s16RouteStartWPIndex = static_cast<S16>(u16Start);
  }
  // A full store gives an error and FALSE, which also stops s_bFillCurrentRoute's loop.
  if (u16Start == kNone) {
    T_NAV_vSetNavUIError(Out_Of_Waypoint_Memory);
    return FALSE;
  }
  T_NAV_vSetNavUINote(Navigation_Started_Toward, s_waypointName(nIndex).ac, TRUE);

  // The route becomes exactly two entries, start then destination, whatever it held before.
  s_CurrentRoute.nCount = 2;
  s_CurrentRoute.anWaypoint[0] = u16Start;
  s_CurrentRoute.anWaypoint[1] = static_cast<U16>(nIndex);
  const POINT ptStart = s_ptWaypoint(u16Start);
  const POINT ptDest = s_ptWaypoint(nIndex);
  s_nRoutePointTarget = 1;
  s_nRoutePointUsed = 0;
  s_vAppendRoutePoint(ptStart);
  s_vAppendRoutePoint(ptDest);

  // Target index 1: the leg runs from entry 0 to entry 1.
  s_vIndex(1);
  s_vBoolean(DBID_IARO, FALSE);
  s_vBoolean(DBID_IARA, TRUE);
  s_vLeg(DBID_IOWP, u16Start);
  // The leg's origin point and time are recorded, and the distance travelled is reset to -1.0f.
  s_ptOWT = ptStart;
  s_u32TimeOWT = u32Now;
  s_u32NavStartTime.store(u32Now);
  s_fDistTraveled.store(-1.0f);
  s_vLeg(DBID_IDWP, nIndex);
  // The track is taken from the given origin, not from the start waypoint's stored position.
  s_vTrack(s_dBearing(*ptOrigin, ptDest));

  // With tracking off, the track items are withdrawn.
  if (!s_bTrackEnable.load()) {
    s_vUnregisterHotItem(Clear_Current_Track, s_aNavViews, 12);
    s_vUnregisterHotItem(Save_Current_Track, s_aNavViews, 12);
  }
  // Once navigating, Cancel is offered in every view.
  U_MENU_bRegisterHotActionMenu(Cancel_Navigation, &CancelNav_icon, MENU_CANCEL_NAV, T_NAV_vCancelNavigation,
                                TRUE, M_BASIC, USED_BY_ALL, SPLIT_FULL_WINDOW);
  return TRUE;
}

BOOLEAN T_NAV_bWaypointToCurrentRoute(U32 nIndex) {
  // Slots come from received data too: anything beyond the array is none.
  if (nIndex >= T_NAV_MAX_WAYPOINTS) return FALSE;
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // An empty route starts as a go-to from the boat, which needs a position.
  if (s_CurrentRoute.nCount == 0) {
    POINT ptBoat{};
    if (s_bBoatPosition(&ptBoat)) return T_NAV_bStartRouteWithWayptOrigin(nIndex, &ptBoat);
    T_NAV_vSetNavUIError(GPS_Fix_Required);
    return FALSE;
  }
  // With exactly two entries (a go-to), the save item is registered for each navigation view. This
  // happens before the duplicate and full checks below.
  if (s_CurrentRoute.nCount == 2) {
    for (const VIEW_AND_SPLIT& v : s_aNavViews) {
      U_MENU_bRegisterHotActionMenu(Save_Current_Route, &Save_icon, MENU_SAVE_CROUTE, T_NAV_vSaveCurrentRoute,
                                    TRUE, M_BASIC, v.eView, v.eSplit);
    }
  }
  const U32 u32Count = s_CurrentRoute.nCount;
  // A repeat of the last entry is reported and counted as success, so a waypoint may recur in the
  // route only where it is not adjacent to itself.
  if (u32Count <= kMaxPoints && s_CurrentRoute.anWaypoint[u32Count - 1] == nIndex) {
    T_NAV_vSetNavUINote(Waypoint_Already_In_Route, s_waypointName(nIndex).ac, TRUE);
    return TRUE;
  }
  // A full route is an error; its FALSE ends s_bFillCurrentRoute's loop.
  if (u32Count >= kMaxPoints) {
    T_NAV_vSetNavUIError(No_More_Route_Waypoints);
    return FALSE;
  }
  s_CurrentRoute.anWaypoint[u32Count] = static_cast<U16>(nIndex);
  s_CurrentRoute.nCount = u32Count + 1;
  s_vAppendRoutePoint(s_ptWaypoint(nIndex));
  T_NAV_vSetNavUINote(Waypoint_Added_To_Route, s_waypointName(nIndex).ac, TRUE);
  // Marks the route as edited, for the save question at the end.
  s_bCurrentRouteHasChanged = TRUE;
  return TRUE;
}

BOOLEAN T_NAV_bStartCurrentRouteWithWaypt(U32 nIndex) {
  // Starts a fresh go-to from the boat, replacing any route entries with the two of the go-to.
  POINT ptBoat{};
  if (!s_bBoatPosition(&ptBoat)) {
    T_NAV_vSetNavUIError(GPS_Fix_Required);
    return FALSE;
  }
  return T_NAV_bStartRouteWithWayptOrigin(nIndex, &ptBoat);
}

// --- go-to ---------------------------------------------------------------------------------

void T_NAV_vHandleGoTo_Waypoint(U32 nCursorWaypoint, BOOLEAN bSignalKeyClick) {
  // The key click is given only when the caller asks for it.
  auto click = [&](BOOLEAN bGood) {
    if (bSignalKeyClick) s_vClick(bGood);
  };
  U32 u32Waypoint = nCursorWaypoint;
  // Without a cursor waypoint, a temporary waypoint is made at the cursor's latitude and
  // longitude, with x the longitude and y the latitude.
  if (u32Waypoint == kNone) {
    S32 s32Lat = 0, s32Lon = 0;
    if (!H_DATABASE_bFetchS32(DBID_ICLT, &s32Lat, nullptr, nullptr) ||
        !H_DATABASE_bFetchS32(DBID_ICLN, &s32Lon, nullptr, nullptr)) {
      click(FALSE);
      return;
    }
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_TEMPORARY;
    wp.pt = POINT{s32Lon, s32Lat};
    u32Waypoint = T_NAV_nAddWaypoint(&wp, FALSE);
    if (u32Waypoint == kNone) {
      T_NAV_vSetNavUIError(Out_Of_Waypoint_Memory);
      click(FALSE);
      return;
    }
    // The new waypoint becomes the cursor waypoint unless the history view owns the cursor.
    if (!T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) T_NAV_vUpdateCursorWaypoint(u32Waypoint);
  }
  // The click tells whether the waypoint went into the route.
  click(T_NAV_bWaypointToCurrentRoute(u32Waypoint));
}

void T_NAV_vHandleGoTo_GoToCursorPosition(void) {
  // RES_QXB_CVIMAGE is held while the menus are cleared and the go-to is made.
  L_MUTEX_Guard image(RES_QXB_CVIMAGE);
  U_MENU_vClearMenus();
  T_NAV_vHandleGoTo_Waypoint(s_u32FetchU32(DBID_ICWP, kNone), TRUE);
}

void T_NAV_vGoToWaypointInMenu(void) {
  const U32 u32Waypoint = s_u32FetchU32(DBID_ICWP, kNone);
  // Without a cursor waypoint nothing happens, not even a click.
  if (u32Waypoint == kNone) return;
  T_MENU_vRemoveMenus();
  T_NAV_vHandleGoTo_Waypoint(u32Waypoint, TRUE);
}

void T_NAV_vGoToWaypoint(U32 nIndex) {
  s_vClick(T_NAV_bWaypointToCurrentRoute(nIndex));
  // The view is asked to redraw whatever the result.
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_NAV_vGoToCursorWaypoint(void) { T_NAV_vGoToWaypoint(s_u32FetchU32(DBID_ICWP, kNone)); }
void T_NAV_vGoToLastWaypoint(void) { T_NAV_vGoToWaypoint(s_u32FetchU32(DBID_CLWC, kNone)); }

void T_NAV_vGoToPoint(ST_POINT_TYPE_INDEX* p) {
  // A route point travels forward only when nRouteStartEnd is 2, and in reverse for any other
  // value.
  if (p != nullptr && p->nType == TWR_POINT_TYPE_WPT) {
    s_vClick(T_NAV_bWaypointToCurrentRoute(p->nIndex));
  } else if (p != nullptr && p->nType == TWR_POINT_TYPE_ROUTE) {
    // The travel gives its own click.
    T_NAV_vTravelSavedRoute(p->nIndex, 0, p->nRouteStartEnd == 2 ? FALSE : TRUE);
  } else {
    // A null point or any other type gives a failed click.
    s_vClick(FALSE);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// --- route travel ---------------------------------------------------------------------------

BOOLEAN T_NAV_vTravelMemoryRoute(ROUTE* pRoute, U32 u32StartAt, BOOLEAN bReverse) {
  log_me(
      "[%d]%s: start from waypoint %d in list, s_s32MiddleWPIndex = %d, s_bReverse = %d, bReverse = %d, "
      "initial travel backwards = %d\n",
      __LINE__, "T_NAV_vTravelMemoryRoute", static_cast<int>(u32StartAt), -1, static_cast<int>(s_bReverse),
      static_cast<int>(bReverse), static_cast<int>(s_bCurrentRouteIsInReverse));
  // Any navigation ends first. When T_NAV_vTravelSavedRoute calls with RES_NAV_DATA held, this end
  // finds the lock held and leaves the message boxes to that caller's own end.
  T_NAV_vEndNavigationNow();
  s_vRestartAutoZoom();
  s_vUnregisterReverseItem();
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // Returns TRUE on failure, as s_bFillCurrentRoute does.
  return s_bFillCurrentRoute(pRoute, u32StartAt, bReverse, nullptr);
}

void T_NAV_vTravelSavedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse) {
  // Ends without RES_NAV_DATA held, so the save question can be withdrawn here.
  T_NAV_vEndNavigationNow();
  s_vRestartAutoZoom();
  s_vUnregisterReverseItem();
  BOOLEAN bGood = FALSE;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    ROUTE* pRoute = T_NAV_pGetRoute(nIndex);
    // FALSE from the travel means success; the route's slot is then stored as the current route.
    if (pRoute != nullptr && !T_NAV_vTravelMemoryRoute(pRoute, u32StartAt, bReverse)) {
      H_DATABASE_bUpdateEverythingS32(DBID_CCRT, static_cast<S32>(nIndex), P_NORMAL, D_UNKNOWN, nullptr,
                                      DB_NEVER_STALE);
      bGood = TRUE;
    }
  }
  s_vClick(bGood);
}

void T_NAV_vTravelSelectedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse) {
  T_NAV_vTravelSavedRoute(nIndex, u32StartAt, bReverse);
}

void T_NAV_vTravelForward(void) { s_vTravelRouteSlot(DBID_CLRT, FALSE, "T_NAV_vTravelForward"); }
void T_NAV_vTravelReverse(void) { s_vTravelRouteSlot(DBID_CLRT, TRUE, "T_NAV_vTravelReverse"); }
void T_NAV_vTravelForwardRoute0(void) { s_vTravelRouteSlot(DBID_IRT0, FALSE, "T_NAV_vTravelForwardRoute0"); }
void T_NAV_vTravelForwardRoute1(void) { s_vTravelRouteSlot(DBID_IRT1, FALSE, "T_NAV_vTravelForwardRoute1"); }
void T_NAV_vTravelForwardRoute2(void) { s_vTravelRouteSlot(DBID_IRT2, FALSE, "T_NAV_vTravelForwardRoute2"); }
void T_NAV_vTravelForwardRoute3(void) { s_vTravelRouteSlot(DBID_IRT3, FALSE, "T_NAV_vTravelForwardRoute3"); }
void T_NAV_vTravelForwardRoute4(void) { s_vTravelRouteSlot(DBID_IRT4, FALSE, "T_NAV_vTravelForwardRoute4"); }
void T_NAV_vTravelReverseRoute0(void) { s_vTravelRouteSlot(DBID_IRT0, TRUE, "T_NAV_vTravelReverseRoute0"); }
void T_NAV_vTravelReverseRoute1(void) { s_vTravelRouteSlot(DBID_IRT1, TRUE, "T_NAV_vTravelReverseRoute1"); }
void T_NAV_vTravelReverseRoute2(void) { s_vTravelRouteSlot(DBID_IRT2, TRUE, "T_NAV_vTravelReverseRoute2"); }
void T_NAV_vTravelReverseRoute3(void) { s_vTravelRouteSlot(DBID_IRT3, TRUE, "T_NAV_vTravelReverseRoute3"); }
void T_NAV_vTravelReverseRoute4(void) { s_vTravelRouteSlot(DBID_IRT4, TRUE, "T_NAV_vTravelReverseRoute4"); }

void T_NAV_vReverseRoute(void) {
  S32 s32Route = -1;
  // Only a saved route being travelled (DBID_CCRT set) can be reversed.
  if (!H_DATABASE_bFetchS32(DBID_CCRT, &s32Route, nullptr, nullptr) || s32Route < 0) return;
  // Read before the travel below ends the navigation and resets it to 0.
  const U32 u32Inip = s_u32Inip();
  U32 u32Count = 0;
  BOOLEAN bInReverse = FALSE;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // The "BEGIN" of an earlier reverse goes first: only the newest stays.
    if (s_bIsBeginWaypoint(s_s16RouteStartWPIndex)) {
      T_NAV_bDeleteTemporaryWaypoint(static_cast<U16>(s_s16RouteStartWPIndex));
    }
    WAYPOINT begin = s_RouteStartWaypoint;
    // A new "BEGIN" made from the template, recorded as the start so that the end deletes it.
    s_s16RouteStartWPIndex = static_cast<S16>(T_NAV_nAddWaypoint(&begin, TRUE));
    s_bReverse = TRUE;
    u32Count = s_CurrentRoute.nCount;
    bInReverse = s_bCurrentRouteIsInReverse;
    log_me("[%d]%s: current stop = %d, start WP index = %d, WP name = %s\n", __LINE__, "T_NAV_vReverseRoute",
           static_cast<int>(u32Inip), static_cast<int>(s_s16RouteStartWPIndex), "BEGIN");
  }
  // With the target at entry 1, or no navigation, there is no waypoint behind to return to, so the
  // navigation ends.
  if (u32Inip < 2) {
    T_NAV_vEndNavigationNow();
    s_vRestartAutoZoom();
    L_MUTEX_Guard guard(RES_NAV_DATA);
    s_bRecalculate = FALSE;
    return;
  }
  log_me("[%d]%s: currently going reverse, forward to wp index = %d, total WP = %d\n", __LINE__,
         "T_NAV_vReverseRoute", static_cast<int>(u32Inip), static_cast<int>(u32Count));
  // Both branches head back to the origin of the current leg, taking a route of 5 waypoints (6
  // entries) with each one added. Forward with target 3, start 3-2 = 1 reversed gives target 5-1 =
  // 4, which is route entry 1, the origin. Reversed with target 3 (route entry 2), start 6-3 = 3
  // forward gives target 4, which is route entry 3, that leg's origin.
  if (bInReverse) {
    T_NAV_vTravelSavedRoute(static_cast<U32>(s32Route), u32Count - u32Inip, FALSE);
  } else {
    T_NAV_vTravelSavedRoute(static_cast<U32>(s32Route), u32Inip - 2, TRUE);
  }
}

void T_NAV_vTravelRoute(ROUTE* pRoute, U16 u16RouteNdx, U16 u16StartNdx, BOOLEAN bReverse, POINT* ptStart) {
  T_NAV_vEndNavigationNow();
  s_vRestartAutoZoom();
  s_vUnregisterReverseItem();
  BOOLEAN bGood = FALSE;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    if (pRoute != nullptr) {
      // The route starts from the given point, kept: the travel does not
      // end the navigation it starts.
      const bool bFromPoint = ptStart != nullptr && ptStart->x != 0 && ptStart->y != 0;
      bGood =
          s_bFillCurrentRoute(pRoute, u16StartNdx, bReverse, bFromPoint ? ptStart : nullptr) ? FALSE : TRUE;
      // Stored as current only with a real route index; the end before it has already cleared the
      // entry to -1.
      if (bGood && u16RouteNdx != kNone) {
        H_DATABASE_bUpdateEverythingS32(DBID_CCRT, u16RouteNdx, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      }
    }
  }
  s_vClick(bGood);
}

void T_NAV_vUnifiedNextRouteWaypoint(U16 u16RteNdx) {
  ROUTE* pRoute = T_NAV_pGetRoute(u16RteNdx);
  const U32 u32Inip = s_u32Inip();
  bool bLast = false;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // The target is last when no entry follows it.
    bLast = u32Inip != 0 && u32Inip + 1 >= s_CurrentRoute.nCount;
  }
  if (u32Inip == 0) return;
  // At the last target, the route is travelled again from the boat in the other direction. Going
  // from reverse to forward starts at route entry 2 (target 3). Going from forward to reverse
  // starts at count-1, which gives target 1, the route's last waypoint. A failed position leaves
  // (0,0), so the route starts from the boat and needs a position there.
  if (bLast) {
    POINT ptBoat{};
    s_bBoatPosition(&ptBoat);
    const U32 u32Count = pRoute != nullptr ? pRoute->nCount : 0;
    // A pass travelled in reverse turns forward, a forward one in reverse.
    if (s_bCurrentRouteIsInReverse) {
      T_NAV_vTravelRoute(pRoute, u16RteNdx, 2, FALSE, &ptBoat);
    } else {
      T_NAV_vTravelRoute(pRoute, u16RteNdx, static_cast<U16>(u32Count > 0 ? u32Count - 1 : 0), TRUE, &ptBoat);
    }
    return;
  }
  // Otherwise the target is dropped: the entry after it takes its index and becomes the
  // destination, and the leg is restarted from the boat.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  for (U32 i = u32Inip; i + 1 < s_CurrentRoute.nCount; ++i)
    s_CurrentRoute.anWaypoint[i] = s_CurrentRoute.anWaypoint[i + 1];
  s_CurrentRoute.nCount -= 1;
  s_vLeg(DBID_IDWP, s_CurrentRoute.anWaypoint[u32Inip]);
  T_NAV_vRecalculate();
}

// --- moving along and ending -------------------------------------------------------------

void T_NAV_vOnArrival(T_NAV_COMPLETE_FUNCTION* pComplete) {
  enum { NEXT_LEG, END_NOW, END_ROUTE } eWhat = END_NOW;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const U32 u32Inip = s_u32Inip();
    // Clamped, so a stored count never indexes past the array.
    const U32 u32Count = s_CurrentRoute.nCount <= kMaxPoints ? s_CurrentRoute.nCount : kMaxPoints;
    // When a next entry exists, the leg moves on.
    if (u32Inip > 0 && u32Inip + 1 < u32Count) {
      eWhat = NEXT_LEG;
      // The drawn target moves on with it.
      ++s_nRoutePointTarget;
      const U16 u16Reached = s_CurrentRoute.anWaypoint[u32Inip];
      const U16 u16Next = s_CurrentRoute.anWaypoint[u32Inip + 1];
      s_vIndex(u32Inip + 1);
      // The waypoint reached becomes the new origin, and the boat's position and the time at
      // arrival become the origin's point and time.
      s_vLeg(DBID_IOWP, u16Reached);
      POINT ptBoat{};
      s_bBoatPosition(&ptBoat);
      s_ptOWT = ptBoat;
      s_u32TimeOWT = s_u32FetchU32(DBID_IDTM, 0);
      s_vLeg(DBID_IDWP, u16Next);
      // The track runs from the reached waypoint to the next one, not from the boat.
      if (u16Reached != kNone) {
        H_DATABASE_bUpdateValueFloat(
            DBID_ITRK, static_cast<float>(s_dBearing(s_ptWaypoint(u16Reached), s_ptWaypoint(u16Next))),
            P_NORMAL);
      }
      // On a next leg the completion runs here, under the lock; on an end it runs after the end
      // instead.
      if (pComplete != nullptr) pComplete();
      s_vBoolean(DBID_IARO, FALSE);
    } else {
      // A go-to (two entries) or an arrival without navigation ends at once; a longer route asks
      // about saving.
      eWhat = u32Count <= 2 ? END_NOW : END_ROUTE;
    }
    s_bRecalculate = FALSE;
  }
  if (eWhat == NEXT_LEG) return;
  // Runs outside the lock, since the question's answers take it.
  s_vEndOrAsk(pComplete, eWhat == END_ROUTE);
  s_vRestartAutoZoom();
}

void T_NAV_vSkipCurrentRouteWaypoint(void) {
  const U32 u32Inip = s_u32Inip();
  if (u32Inip == 0) return;
  bool bLast = false, bAsk = false;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const U32 u32Count = s_CurrentRoute.nCount <= kMaxPoints ? s_CurrentRoute.nCount : kMaxPoints;
    // Skipping the last target ends the navigation, and asks about saving when the route is longer
    // than a go-to.
    bLast = u32Inip + 1 >= u32Count;
    bAsk = u32Count > 2;
    if (!bLast) {
      const U16 u16Target = s_CurrentRoute.anWaypoint[u32Inip];
      // A temporary target is deleted; the cursor waypoint is cleared only when it pointed at that
      // target.
      if (T_NAV_bDeleteTemporaryWaypoint(u16Target) && s_u32FetchU32(DBID_ICWP, kNone) == u16Target) {
        T_NAV_vUpdateCursorWaypoint(kNone);
      }
      // The entries above shift down by one, so the next waypoint takes the target's index.
      for (U32 i = u32Inip; i + 1 < u32Count; ++i)
        s_CurrentRoute.anWaypoint[i] = s_CurrentRoute.anWaypoint[i + 1];
      s_CurrentRoute.nCount = u32Count - 1;
      s_vLeg(DBID_IDWP, s_CurrentRoute.anWaypoint[u32Inip]);
      T_NAV_vRecalculate();
      // The drawn target point becomes the restart point and the target moves on. For example,
      // drawn [S, A, B] with target 1 becomes [S, boat, B] with target 2, so the chart shows the
      // leg from the boat to B.
      if (s_nRoutePointTarget >= 0 && s_nRoutePointTarget < static_cast<S32>(kMaxPoints)) {
        s_ptRoutePoint[s_nRoutePointTarget] = s_ptRecalculateOrigin;
        ++s_nRoutePointTarget;
      }
    } else {
      s_bRecalculate = FALSE;
    }
  }
  if (bLast) {
    s_vEndOrAsk(nullptr, bAsk);
    s_vRestartAutoZoom();
  }
}

void T_NAV_vSkipNextWaypoint(void) {
  // Without a navigation: a failed click and nothing else.
  if (s_u32Inip() == 0) {
    s_vClick(FALSE);
    return;
  }
  T_MENU_vRemoveMenus();
  T_NAV_vSkipCurrentRouteWaypoint();
  s_vClick(TRUE);
}

void T_NAV_vCancelNavigation(void) {
  const U32 u32Menu = s_u32FetchU32(DBID_CMNU, NO_MENU);
  // The express menus stay open; any other menu is removed.
  if (u32Menu != EXPRESS_MENU && u32Menu != EXPRESS_SUB_MENU) T_MENU_vRemoveMenus();
  U32 u32Count = 0;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    u32Count = s_CurrentRoute.nCount;
  }
  // Routes of more than two entries ask about saving first.
  s_vEndOrAsk(nullptr, u32Count > 2);
  s_vRestartAutoZoom();
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // Runs once s_vEndOrAsk returns, whether the end has run or is waiting for an answer.
  s_bRecalculate = FALSE;
  s_vDeleteRouteStart();
  s_vClick(TRUE);
}

void T_NAV_vEndNavigationOnly(void) {
  T_NAV_vEndNavigationNow();
  s_vClick(TRUE);
}

void T_NAV_vSaveRouteAndEndNavigation(void) {
  // Saving comes first, while the current route still holds its entries.
  T_NAV_vSaveCurrentRoute();
  T_NAV_vEndNavigationNow();
  s_vClick(TRUE);
}

void T_NAV_vEndNavigationNow(void) {
  // Counted among the action statistics.
  s_vCountAction(&T_NAV_ACTIONS::u32EndNavigation);
  // A caller holding the store's lock cannot take the message boxes' (their
  // answers hold theirs and take the store's); the end that such a caller
  // follows has already withdrawn the question.
  if (!s_bCallerHoldsNavData()) T_MESSAGEBOX_vRemoveAllMatching(s_zText(Save_Current_Route));
  // Read before the reset; a non-zero value means a navigation was running.
  const U32 u32Inip = s_u32Inip();
  s_vIndex(0);
  S32 s32Route = -1;
  H_DATABASE_bFetchS32(DBID_CCRT, &s32Route, nullptr, nullptr);
  // The current saved route is cleared, and its under-cursor menu item is refreshed.
  H_DATABASE_bUpdateEverythingS32(DBID_CCRT, -1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  if (s32Route >= 0) s_vRefreshRouteUnderCursor(s32Route);

  // Only a running navigation has its items withdrawn and its entries cleared; the track items
  // come back when tracking is on.
  if (u32Inip != 0) {
    U_MENU_bUnregisterHotMenuItem(Cancel_Navigation, USED_BY_ALL, SPLIT_FULL_WINDOW);
    s_vUnregisterHotItem(Skip_Next_Waypoint, s_aNavViews, 12);
    s_vUnregisterHotItem(Save_Current_Route, s_aNavViews, 12);
    if (s_bTrackEnable.load()) s_vRegisterTrackHotItems();
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const U32 u32Count = s_CurrentRoute.nCount <= kMaxPoints ? s_CurrentRoute.nCount : kMaxPoints;
    // Each temporary waypoint of the route is deleted, along with any cursor, target or grid
    // reference to it.
    for (U32 i = 0; i < u32Count; ++i) s_vDeleteTemporary(s_CurrentRoute.anWaypoint[i]);
    s_CurrentRoute.nCount = 0;
    std::memset(s_CurrentRoute.sName, 0, sizeof s_CurrentRoute.sName);
    s_CurrentRoute.u32DateTime = 0;
    s_nRoutePointTarget = 1;
    s_nRoutePointUsed = 0;
  }
  // The completion is taken and cleared in one step, so it runs once; only then is the recorded
  // start deleted.
  if (T_NAV_COMPLETE_FUNCTION* pfn = s_pEndNavigationComplete.exchange(nullptr); pfn != nullptr) {
    pfn();
    L_MUTEX_Guard guard(RES_NAV_DATA);
    s_vDeleteRouteStart();
  }
  // The rest runs for every end, navigating or not.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  s_CurrentRoute = ROUTE{};
  s_CurrentRoute.bRtNotShared = TRUE;
  s_pCurrentRoute = nullptr;
  s_bCurrentRouteIsInReverse = FALSE;
  s_vUnregisterReverseItem();
  s_vBoolean(DBID_CCNC, FALSE);
  // A route marked for removal by T_NAV_vSaveChangedRouteAndEndNav is deleted; for a temporary
  // one, its temporary waypoints go first.
  if (s_s16UnifiedRouteSave != kNone) {
    if (const ROUTE* pSaved = T_NAV_pGetRoute(s_s16UnifiedRouteSave);
        pSaved != nullptr && s_bUnifiedTempRoute) {
      const U32 u32Count = pSaved->nCount <= kMaxPoints ? pSaved->nCount : kMaxPoints;
      for (U32 i = 0; i < u32Count; ++i) T_NAV_bDeleteTemporaryWaypoint(pSaved->anWaypoint[i]);
    }
    T_NAV_bDeleteRoute(s_s16UnifiedRouteSave, TRUE);
    s_s16UnifiedRouteSave = kNone;
  }
}

void T_NAV_vSaveChangedRouteAndEndNav(BOOLEAN bConfirm, T_NAV_COMPLETE_FUNCTION* pComplete, U16 u16SaveIndex,
                                      BOOLEAN bTempRoute) {
  bool bAsk = false;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // The route to remove and whether it is temporary are recorded for the end. The question comes
    // only when confirmation is asked for, the route was edited, and it is longer than a go-to.
    s_bUnifiedTempRoute = bTempRoute;
    s_s16UnifiedRouteSave = u16SaveIndex;
    bAsk = bConfirm && s_bCurrentRouteHasChanged && s_CurrentRoute.nCount > 2;
  }
  s_vEndOrAsk(pComplete, bAsk);
  s_vRestartAutoZoom();
}

void T_NAV_vStopNavigating(BOOLEAN bStopNavConfirm, T_NAV_COMPLETE_FUNCTION* pComplete) {
  bool bAsk = false;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // Asked only for a route longer than a go-to.
    bAsk = bStopNavConfirm && s_CurrentRoute.nCount > 2;
  }
  s_vEndOrAsk(pComplete, bAsk);
  s_vRestartAutoZoom();
}

// --- for the store and the manager ----------------------------------------------------------

void T_NAV_vUpdateCurrentRouteArray(U16 uCheckWptIndex) {
  s_vRecordRouteArrayCall(uCheckWptIndex);
  bool bEnd = false;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const U32 u32Count = s_CurrentRoute.nCount <= kMaxPoints ? s_CurrentRoute.nCount : kMaxPoints;
    U32 j = 1;
    while (j < u32Count && s_CurrentRoute.anWaypoint[j] != uCheckWptIndex) ++j;
    if (j >= u32Count) return;  // the start entry 0 is never removed
    for (U32 i = j; i + 1 < u32Count; ++i) s_CurrentRoute.anWaypoint[i] = s_CurrentRoute.anWaypoint[i + 1];
    s_CurrentRoute.nCount = u32Count - 1;
    const U32 u32Inip = s_u32Inip();
    if (u32Inip == 0) return;
    // Example: entries [S, A, B, C] with target 3 (C) and origin B. Removing B (j = 2) leaves [S,
    // A, C], target 2, and origin entry 3-2 = 1, which is A. A removal past the target needs
    // nothing beyond the shift.
    if (j < u32Inip) {
      // The target keeps its waypoint: its index moves down with it, and a
      // removed origin gives way to the entry before it.
      s_vIndex(u32Inip - 1);
      if (j == u32Inip - 1) {
        s_vLeg(DBID_IOWP, s_CurrentRoute.anWaypoint[u32Inip - 2]);
        T_NAV_vRecalculate();
      }
    } else if (j == u32Inip) {
      // Example: [S, A, B] with target 2. Removing B leaves two entries and nothing at index 2, so
      // the navigation ends.
      if (u32Inip < s_CurrentRoute.nCount) {
        // The next waypoint becomes the target at the same index.
        s_vLeg(DBID_IDWP, s_CurrentRoute.anWaypoint[u32Inip]);
        T_NAV_vRecalculate();
      } else {
        bEnd = true;  // the last target went: nothing is left to navigate to
      }
    }
  }
  // Ended after the lock's scope has closed.
  if (bEnd) T_NAV_vEndNavigationNow();
}

BOOLEAN T_NAV_bIsRouteActive(U32 u32RteId) {
  if (u32RteId >= T_NAV_MAX_ROUTES) return FALSE;
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const ROUTE* pRoute = T_NAV_pGetRoute(u32RteId);
  if (pRoute == nullptr) return FALSE;
  const U32 u32Count = pRoute->nCount <= kMaxPoints ? pRoute->nCount : kMaxPoints;
  // The route is active as soon as T_NAV_bWaypointUsedInRoute finds any one of its waypoints in
  // the current route, so a waypoint shared with another route is enough.
  for (U32 i = 0; i < u32Count; ++i) {
    if (T_NAV_bWaypointUsedInRoute(pRoute->anWaypoint[i], &s_CurrentRoute)) return TRUE;
  }
  return FALSE;
}

void T_NAV_vUpdateCurrentRoute(ROUTE* pRoute) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // Taken only when the edited route keeps its length, meaning the current route holds one more
  // entry, the start. A route of kMaxPoints or more is refused, since one more entry would not
  // fit.
  if (pRoute == nullptr || pRoute->nCount >= kMaxPoints || s_CurrentRoute.nCount != pRoute->nCount + 1)
    return;
  s_CurrentRoute.u32DateTime = pRoute->u32DateTime;
  // Entry 0 stays. Entry i takes route entry i-1, and each waypoint replaced is handed to
  // T_NAV_bClearTemporaryWaypoint.
  for (U32 i = 1; i < s_CurrentRoute.nCount; ++i) {
    const U16 u16Old = s_CurrentRoute.anWaypoint[i];
    s_CurrentRoute.anWaypoint[i] = pRoute->anWaypoint[i - 1];
    if (u16Old != s_CurrentRoute.anWaypoint[i]) T_NAV_bClearTemporaryWaypoint(u16Old);
  }
}

void T_NAV_vRecalculate(void) {
  const U32 u32Inip = s_u32Inip();
  POINT ptBoat{};
  // Nothing happens without a navigation or a position.
  if (u32Inip == 0 || !s_bBoatPosition(&ptBoat)) return;
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // The leg restarts from the boat: the flag, the origin, and the track from the boat to the
  // target.
  s_bRecalculate = TRUE;
  s_ptRecalculateOrigin = ptBoat;
  // An index outside the route gives kNone as the target.
  const U16 u16Target =
      u32Inip < s_CurrentRoute.nCount && u32Inip < kMaxPoints ? s_CurrentRoute.anWaypoint[u32Inip] : kNone;
  s_vTrack(s_dBearing(ptBoat, s_ptWaypoint(u16Target)));
}

void T_NAV_vResetXTE(void) {
  U_MENU_vClearMenus();
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // Runs nested under this hold.
    T_NAV_vRecalculate();
    // The restart point goes into the drawn route before the target, so the
    // chart shows the leg from where it was restarted. Not navigating, there
    // is no target to put it before.
    if (s_bRecalculate && s_nRoutePointUsed < static_cast<S32>(kMaxPoints) && s_nRoutePointTarget >= 0 &&
        s_nRoutePointTarget <= s_nRoutePointUsed) {
      // Example: drawn [S, A, B] with used 3 and target 1 shifts to [S, A, A, B]. Entry 1 then
      // becomes the boat, giving [S, boat, A, B] with used 4 and target 2.
      std::memmove(&s_ptRoutePoint[s_nRoutePointTarget + 1], &s_ptRoutePoint[s_nRoutePointTarget],
                   sizeof(POINT) * static_cast<size_t>(s_nRoutePointUsed - s_nRoutePointTarget));
      ++s_nRoutePointUsed;
      if (s_nRoutePointTarget != static_cast<S32>(kMaxPoints)) {
        s_ptRoutePoint[s_nRoutePointTarget] = s_ptRecalculateOrigin;
        ++s_nRoutePointTarget;
      }
    }
  }
  s_vClick(TRUE);
}

void T_NAV_vSaveCurrentRoute(void) {
  // Counted before anything else, for the test seam.
  ++s_u32SaveCurrentRouteCalls;
  L_MUTEX_Guard guard(RES_NAV_DATA);
  // With nothing to save, the click is good and no route is stored.
  if (s_CurrentRoute.nCount == 0) {
    s_vClick(TRUE);
    return;
  }
  // The saved route leaves out the first point: where the boat started.
  ROUTE route{};
  const U32 u32Count = std::min<U32>(s_CurrentRoute.nCount, kMaxPoints);
  route.nCount = u32Count - 1;
  route.bRtNotShared = s_CurrentRoute.bRtNotShared;
  for (U32 i = 1; i < u32Count; ++i) {
    route.anWaypoint[i - 1] = s_CurrentRoute.anWaypoint[i];
    // Each saved waypoint is made permanent so that the end does not delete it as temporary.
    T_NAV_vMakeWaypointPermanent(s_CurrentRoute.anWaypoint[i]);
  }
  // The name as text for the notes, two bytes longer than the name field so it ends in a zero.
  char sNote[sizeof route.sName + 2] = {};
  // A route set by T_NAV_vSaveChangedRouteAndEndNav is replaced instead of taking a new name.
  const U16 u16Replace = s_s16UnifiedRouteSave;
  if (u16Replace == kNone) {
    const char* zName = T_NAV_GROUP_pGetDefaultRouteName();
    if (zName == nullptr) {
      // No name, no route: stopping here stores nothing nameless.
      T_NAV_vSetNavUIError(Out_Of_Route_Memory);
      s_vClick(FALSE);
      return;
    }
    // At most the field's length less one is copied; in a Unicode language, the name is converted
    // into the same buffer instead.
    std::strncpy(sNote, zName, sizeof route.sName - 1);
    if (U_WSTRING_bIsUnicodeLanguage()) U_WSTRING_vUnicode2Ascii(sNote, zName, sizeof route.sName, FALSE);
    // Widened, what fits the route's name takes twice its length.
    char sName[2 * sizeof route.sName + 2] = {};
    // Only half the field less one character is kept, since widening doubles the length: a 16-byte
    // field would keep 7 characters, 14 bytes once widened. The current route takes the name as
    // well.
    std::memcpy(sName, sNote, strnlen(sNote, sizeof route.sName / 2 - 1));
    U_WSTRING_vReplaceNarrowWithWide(sName);
    std::memcpy(s_CurrentRoute.sName, sName, sizeof s_CurrentRoute.sName);
    std::memcpy(route.sName, sName, sizeof route.sName);
  } else {
    // A replacement keeps the current route's name and date, and the note is converted from that
    // name.
    std::memcpy(route.sName, s_CurrentRoute.sName, sizeof route.sName);
    route.u32DateTime = s_CurrentRoute.u32DateTime;
    char sStored[sizeof route.sName + 2] = {};
    std::memcpy(sStored, route.sName, sizeof route.sName);
    U_WSTRING_vUnicode2Ascii(sNote, sStored, sizeof sNote, FALSE);
  }
  // Cleared first, so the failure read after the add belongs to this add.
  T_NAV_NVRAM_vClearSaveFailure();
  const U16 u16Index = T_NAV_nAddRoute(&route);
  const NAV_SAVE_RESULT eSaved = T_NAV_NVRAM_eLastSaveFailure();
  T_NAV_vActivateUpdateHideStatus();
  if (u16Index == kNone) {
    T_NAV_vSetNavUIError(Out_Of_Route_Memory);
    s_vClick(FALSE);
  } else {
    // Linked into the default group by an id built from the index; an index at or beyond
    // T_NAV_MAX_ROUTES links kNone.
    T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(),
                              u16Index < T_NAV_MAX_ROUTES ? static_cast<U16>(0x8800 | u16Index) : kNone);
    // A route whose file could not be written stays in memory for this run.
    if (eSaved != NAV_SAVE_OK) {
      T_NAV_vTellSaveFailure(eSaved, Route_Not_Saved, sNote, FALSE);
    } else {
      T_NAV_vSetNavUINote(Route_Saved, sNote, FALSE);
    }
    s_vClick(TRUE);
  }
  if (u16Replace != kNone) {
    // The route it replaces keeps its file while the new one has none.
    if (eSaved == NAV_SAVE_OK) T_NAV_bDeleteRoute(u16Replace, FALSE);
    // The replacement is forgotten whether or not the old route was deleted.
    s_s16UnifiedRouteSave = kNone;
  }
}

U32 T_NAV_u32SaveCurrentRouteCalls(void) { return s_u32SaveCurrentRouteCalls.load(); }

// --- what the chart reads (RES_NAV_DATA held by the caller) ------------------------------------

const POINT* T_NAV_pGetRoutePoints(S32* pnUsed, S32* pnTarget) {
  // Returns a pointer to the static array, read while the caller holds RES_NAV_DATA; entries from
  // *pnUsed on are stale.
  if (pnUsed != nullptr) *pnUsed = s_nRoutePointUsed;
  if (pnTarget != nullptr) *pnTarget = s_nRoutePointTarget;
  return s_ptRoutePoint;
}

// Null when no saved route is being travelled; otherwise the store's record.
const ROUTE* T_NAV_pGetTravelledRoute(void) { return s_pCurrentRoute; }

BOOLEAN T_NAV_bGetRecalculateOrigin(POINT* pptOrigin) {
  // The origin is written only while a restart is in effect.
  if (s_bRecalculate && pptOrigin != nullptr) *pptOrigin = s_ptRecalculateOrigin;
  return s_bRecalculate;
}

// Always FALSE.
BOOLEAN T_NAV_bStartedRouteInMiddle(void) { return s_bStartedRouteInMiddle; }

BOOLEAN T_NAV_bCurrentRouteIsInReverse(void) { return s_bCurrentRouteIsInReverse; }
