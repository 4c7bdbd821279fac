// The navigation task's services to the views and readouts: which views show
// the navigation task's own screens.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"
#include "ui/layer_id.h"

// TRUE for the chart-plus-instrument views (53 and 55); UNKNOWN_VIEW asks
// about the current view ("CVEW").
BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID eView);

// TRUE when the view and pane show the bird's-eye picture that owns the
// cursor: the bird's-eye view (56) in any pane, and the left pane of the
// chart-plus-bird's-eye views (54 and 55). UNKNOWN_VIEW and UNKNOWN_SPLIT
// ask about the current view ("CVEW") and pane ("CVAS").
BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);

// TRUE when the view and pane show the chart that owns the cursor: 52, 53
// and 65 in any pane; the right pane of 50, 54, 55, 66 and 67; the left pane
// of 40. UNKNOWN_VIEW and UNKNOWN_SPLIT ask about the current view ("CVEW")
// and pane ("CVAS").
BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);

// Clears the flag that the navigation task's go-to floating menu is shown.
void T_NAV_vClearGoToMenu(void);
// Goes to the waypoint under the cursor ("ICWP", when valid and not 0xFFFF):
// the menus close. The navigation itself comes with the navigation task.
void T_NAV_vGoToWaypointInMenu(void);

// TRUE when the view shows the navigation task's chart: 52, 65, 50, 67, 53,
// 54 and 55 in any pane, 66 with the right pane active, 40 with the left.
// UNKNOWN_VIEW asks about the current view ("CVEW"); the pane is always the
// current one ("CVAS").
BOOLEAN T_NAV_bIsMyChartView(LAYER_ID eView);

// TRUE when the view shows the bird's-eye picture: 56 and 54 in any pane,
// 55 with the left pane active. UNKNOWN_VIEW as above.
BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID eView);

// --- what the navigation data store tells the navigation task --------------
// The cursor, go-to, grid and route travel come with the navigation task;
// until then these keep the live entries that name waypoints honest and
// count their calls.

// Sets the waypoint under the cursor ("ICWP"), 0xFFFF for none.
void T_NAV_vUpdateCursorWaypoint(U32 u32Slot);
// The cursor's menu entries that depend on a waypoint under it.
void T_NAV_vUpdateCursorToWaypointMenuRegistration(void);
// Removes the menu entry of the last saved route, of the last created
// waypoint.
void T_NAV_vUnregister_Last_Saved_Route_Menu(void);
void T_NAV_vUnregister_Last_Waypoint_Menu(void);
// Ends the go-to navigation to "ITWP" without asking; removes the grid
// around "IGWP".
void T_NAV_vRemoveTargetNow(void);
void T_NAV_vRemoveGridNow(void);
// Drops a waypoint slot from the route being travelled.
void T_NAV_vUpdateCurrentRouteArray(U16 u16Slot);

// Registers the AIS menu and its items (target tracking, CPA limits, the
// target list, course line, labels); the NMEA task calls it when the first
// AIS sentence arrives. The menu comes with the navigation task.
void T_NAV_vSetupAISMenuItems(void);

// --- test seam ---------------------------------------------------------------
// How often each of the calls above was made since the last clearing, and
// the last slots they were given.
struct T_NAV_STORE_CALLS {
  U32 u32CursorWaypoint;
  U32 u32LastCursorSlot;
  U32 u32CursorMenu;
  U32 u32LastRouteMenu;
  U32 u32LastWaypointMenu;
  U32 u32RemoveTarget;
  U32 u32RemoveGrid;
  U32 u32CurrentRouteArray;
  U16 u16LastRouteArraySlot;
  U32 u32SetupAisMenu;
};
T_NAV_STORE_CALLS T_NAV_sGetStoreCalls(void);
void T_NAV_vClearStoreCalls(void);

// The route being travelled (empty until route travel comes with the
// navigation task).
ROUTE* T_NAV_pGetCurrentRoute(void);

// TRUE while a man-overboard waypoint is set. Nothing starts a man-overboard
// yet, so it stays FALSE outside tests.
BOOLEAN T_NAV_bIsMOBInProgress(void);
// Test hook: the man-overboard waypoint (0xFFFF none).
void T_NAV_vSetMOBWaypointForTest(U16 u16Waypoint);
