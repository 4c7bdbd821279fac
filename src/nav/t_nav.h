// The navigation task (task 16, mailbox 16, published as "TNAV") and its
// services to the rest of the unit: which views show its screens, the
// combination views of chart and sonar, the busy notices, and read-only
// queries of the navigation state.
//
// The task owns the current route and the current track (both under
// RES_NAV_DATA), writes the navigation settings with their defaults, loads
// the stored navigation data, and once a GPS receiver is detected registers
// the navigation menus, chart layers and data-box choices and runs its
// one-second update.
#pragma once

#include "graphics/g_types.h"
#include "nav/navmath.h"
#include "nav/t_nav_alarm.h"
#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

// --- the task -------------------------------------------------------------------

// The task's entry; never returns. After CMD_ID_SHUTDOWN it answers and
// stays idle.
void T_NAV_vMain(void);

// Writes every navigation setting with its default: with FALSE at
// P_DEFAULT_SETTING (stored and user values stand), with TRUE at P_NORMAL
// (a factory reset of these settings). Also ends any navigation and clears
// the target and grid waypoints. Called in the navigation task only.
void T_NAV_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults);

// --- views ------------------------------------------------------------------------
// UNKNOWN_VIEW and UNKNOWN_SPLIT (-3) stand for the current view and pane.

// TRUE for 52, 53, 54, 55, 56 and 65 in any pane, 50, 66 and 67 in pane 3,
// 40 in pane 2: the views whose pane shows the chart or bird's-eye picture.
BOOLEAN T_NAV_bIsMyView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);
// TRUE for 52, 53 and 65 in any pane, 50, 54, 55, 66 and 67 in pane 3.
BOOLEAN T_NAV_bIsMyChartMainView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);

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

// The menu task calls it from its drawing, keys and closing; there is
// nothing to do.
void T_NAV_vClearGoToMenu(void);

// TRUE when the view shows the navigation task's chart: 52, 65, 50, 67, 53,
// 54 and 55 in any pane, 66 with the right pane active, 40 with the left.
// UNKNOWN_VIEW asks about the current view ("CVEW"); the pane is always the
// current one ("CVAS").
BOOLEAN T_NAV_bIsMyChartView(LAYER_ID eView);

// TRUE when the view shows the bird's-eye picture: 56 and 54 in any pane,
// 55 with the left pane active. UNKNOWN_VIEW as above.
BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID eView);

// --- what the navigation data store tells the navigation task --------------
// Each of these calls is also counted (T_NAV_sGetStoreCalls).

// Sets the waypoint under the cursor ("ICWP", 0xFFFF for none) and its
// X-press items on the current pane: "Waypoint" and one "Route" item per
// saved route through it (at most five, newest first), or "Mark" for every
// view when there is none (once a GPS receiver was detected).
void T_NAV_vUpdateCursorWaypoint(U32 u32Slot);
// "Cursor To Waypoint" on the 2-D chart panes while any waypoint exists.
void T_NAV_vUpdateCursorToWaypointMenuRegistration(void);
// Removes the X-press item of the last saved route (and rebuilds the
// cursor's route items when they showed it), of the last created waypoint.
void T_NAV_vUnregister_Last_Saved_Route_Menu(void);
void T_NAV_vUnregister_Last_Waypoint_Menu(void);
// Clears the target waypoint ("ITWP") or the grid's ("IGWP") and its
// "Remove" item, without a click.
void T_NAV_vRemoveTargetNow(void);
void T_NAV_vRemoveGridNow(void);
// Drops a deleted waypoint from the route being travelled (its start entry
// stays): an entry before the target moves the target's index down with
// it, a removed target gives way to the next one (leg restarted from the
// boat), and a removed last target ends the navigation. RES_NAV_DATA may be
// held by the caller. Each call is also counted (T_NAV_sGetStoreCalls).
void T_NAV_vUpdateCurrentRouteArray(U16 uCheckWptIndex);

// Registers the AIS sub-menu of tab "Accessories" and its five items
// (target tracking, CPA limits, the target list, course line, labels); the
// NMEA task calls it when the first AIS sentence arrives.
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

// --- the combination views and the notices -----------------------------------------

// Registers the chart-plus-2D view (50, or 67 in ice mode) and, in ice mode,
// the chart-plus-flasher view (66) when bEnable, removes them otherwise;
// each at most once. In the normal running and start-up states with the
// demonstration setting on, nothing changes until a transducer is detected.
void T_NAV_vEnableSonarDisplays(BOOLEAN bEnable, U32 u32Transducer);

// Draw functions of the busy notice (layer 318), the formatting notice
// (layer 308) and the track-memory warning (layer 268): a centred dialog box
// with the text in the current language.
void T_NAV_vBusyNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_NAV_vBusyFormatNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_NAV_vTrackMemoryWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Shows the busy notice over every view and blocks its caller for a second,
// so that the notice is on the screen before long work begins; the second
// removes it. The third does nothing.
void T_NAV_vStartBusy(void);
void T_NAV_vStopBusy(void);
void T_NAV_vRefreshBusy(void);
// Tests put their own pause (waiting for their view to draw) in the
// second's place; null gives the second back.
typedef void T_NAV_BUSY_PAUSE_FN(void);
void T_NAV_vSetBusyPauseForTest(T_NAV_BUSY_PAUSE_FN* pfnPause);
// The busy notice's flag.
BOOLEAN T_NAV_bIsBusyNotice(void);
void T_NAV_vSetBusyNotice(BOOLEAN bNotice);

// --- queries (any thread) -------------------------------------------------------------

// The route being travelled and the current track; callers read them under
// RES_NAV_DATA.
ROUTE* T_NAV_pGetCurrentRoute(void);
TRACK* T_NAV_pGetCurrentTrackPtr(void);

// TRUE while a man-overboard waypoint is set. Nothing starts a man-overboard,
// so it stays FALSE outside tests.
BOOLEAN T_NAV_bIsMOBInProgress(void);
U16 T_NAV_u16GetMOBWaypoint(void);
// Test hook: the man-overboard waypoint (0xFFFF none).
void T_NAV_vSetMOBWaypointForTest(U16 u16Waypoint);

// A GPS receiver has been detected (semaphore 109 arrived).
BOOLEAN T_NAV_bGPSDetected(void);
// The AIS menus exist.
BOOLEAN T_NAV_bIsAISAvailable(void);
// Asks for a check of the waypoints in visible groups at the next
// hide-status tick (at most 5 s later).
void T_NAV_vActivateUpdateHideStatus(void);
// Does nothing.
void T_NAV_vUpdateChartMenu(void);
// Ends the navigation at once when pRoute is the route being travelled.
void T_NAV_vDeleteRouteMenuInXPressMenu(ROUTE* pRoute);
// qsort comparators of the proximity-flag records: their first float
// (distance from the boat) or second (from the centre); 0, 1 or -1.
int T_NAV_iProximitySortBoat(const float* X, const float* Y);
int T_NAV_iProximitySortCenter(const float* X, const float* Y);

// --- the navigation task's actions --------------------------------------------------
// Some calls are also counted for tests (T_NAV_ACTIONS below).

// The one-second update (navigation task): the point-of-sale simulator's
// step, the current track and its log, the readouts of the leg navigated
// ("IBRG", "IDTG", "IXTE", "IDCV", "ITTG", "IACE", "IPPD", "CCNC", "IDTF",
// "ITTF", "ICMG", "IVMG", "IETM", "ISMG", "IETA", "IETF", "IDST"), the
// navigation alarms, the AIS targets and the cursor's distance and
// bearing. Nothing without a valid boat position. Each call is counted.
void T_NAV_vHandleUpdateTimer(void);
// The point-of-sale boat simulator's start (CMD_ID_RUN_SYSTEM in that
// state): its position, satellites, fix and time published.
void T_NAV_vStartSimulator(void);
// Test hooks: the clock (milliseconds) the simulator times its steps by,
// nullptr for the kernel's, its previous step taken as time 0; ice-fishing
// mode without the settings work of a change of "SICE".
void T_NAV_vSetSimulatorClockForTest(TICKS (*pfnNow)(void));
void T_NAV_vSetIceModeForTest(BOOLEAN bIce);
// Appends a point to a track ring and, with bLog, logs every ring entry
// the append made in the current-track log. The caller holds the track's
// lock (RES_NAV_DATA for the current track).
void T_NAV_vRecordTrackPoint(TRACK* pTrack, POINT pt, U16 u16Depth, BOOLEAN bGap, BOOLEAN bLog);
// The rhumb distance in metres between two mercator points.
FLOAT T_NAV_fDistanceBetweenPoints(const POINT* pptA, const POINT* pptB);
// Writes the bearing ("ICBH") and distance ("ICBD") from the boat to the
// cursor.
void T_NAV_vUpdateCursorDistAndBearing(POINT* pptBoatMM, POINT* pptCursorMM);

// --- go-to and route travel ------------------------------------------------------
// The current route is the point where the navigation began, then the
// destinations in travel order (at most 50 entries). "INIP" is the index of
// the target (0: not navigating), "IOWP" and "IDWP" the leg's origin and
// destination, "ITRK" its course, "CCRT" the saved route travelled (-1
// none). Operations run in their caller's thread under RES_NAV_DATA; a
// message box is queued or withdrawn only without it.

// Appends a waypoint (starting a navigation from the boat when none runs):
// TRUE when added or already the last entry; FALSE for none or a slot
// beyond the array, without a position, or at 50 entries (with an error).
BOOLEAN T_NAV_bWaypointToCurrentRoute(U32 nIndex);
// Starts a navigation from ptOrigin (or from the boat) to the waypoint.
BOOLEAN T_NAV_bStartRouteWithWayptOrigin(U32 nIndex, POINT* ptOrigin);
BOOLEAN T_NAV_bStartCurrentRouteWithWaypt(U32 nIndex);
// Go-to actions: a waypoint (0xFFFF: a new one at the cursor), the cursor
// position, the cursor's waypoint from the menu, the cursor's or last
// created waypoint, a waypoint, a point of the select-point list. Each
// clicks once, by its result.
void T_NAV_vHandleGoTo_Waypoint(U32 nCursorWaypoint, BOOLEAN bSignalKeyClick);
void T_NAV_vHandleGoTo_GoToCursorPosition(void);
void T_NAV_vGoToWaypointInMenu(void);
void T_NAV_vGoToCursorWaypoint(void);
void T_NAV_vGoToWaypoint(U32 nIndex);
void T_NAV_vGoToPoint(ST_POINT_TYPE_INDEX* pPoint);
// Makes a route the current route (the caller holds RES_NAV_DATA): TRUE
// when its data was invalid (empty, or a waypoint not added), FALSE on
// success. At most 50 points are read.
BOOLEAN T_NAV_vTravelMemoryRoute(ROUTE* pRoute, U32 u32StartAt, BOOLEAN bReverse);
// Travels saved route nIndex, from its point u32StartAt (0: its first in
// the direction of travel); good click and "CCRT" on success, bad click
// otherwise.
void T_NAV_vTravelSavedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse);
void T_NAV_vTravelSelectedRoute(U32 nIndex, U32 u32StartAt, BOOLEAN bReverse);
// The routes-under-cursor actions: route "IRT0" to "IRT4" forward or back.
void T_NAV_vTravelForwardRoute0(void);
void T_NAV_vTravelForwardRoute1(void);
void T_NAV_vTravelForwardRoute2(void);
void T_NAV_vTravelForwardRoute3(void);
void T_NAV_vTravelForwardRoute4(void);
void T_NAV_vTravelReverseRoute0(void);
void T_NAV_vTravelReverseRoute1(void);
void T_NAV_vTravelReverseRoute2(void);
void T_NAV_vTravelReverseRoute3(void);
void T_NAV_vTravelReverseRoute4(void);
// Nothing calls these two: a route from a start index and point, and the
// turn at a route's end.
void T_NAV_vTravelRoute(ROUTE* pRoute, U16 u16RouteNdx, U16 u16StartNdx, BOOLEAN bReverse, POINT* ptStart);
void T_NAV_vUnifiedNextRouteWaypoint(U16 u16RteNdx);
// The arrival handler the alarms run: the next leg, or the end of the
// navigation (asking "Save Current Route" at the end of a route).
void T_NAV_vOnArrival(T_NAV_COMPLETE_FUNCTION* pComplete);
// Skips the target waypoint; the menu action checks a navigation runs.
void T_NAV_vSkipCurrentRouteWaypoint(void);
void T_NAV_vSkipNextWaypoint(void);
// Hot action "Cancel Navigation"; the two answers of "Save Current Route".
void T_NAV_vCancelNavigation(void);
void T_NAV_vEndNavigationOnly(void);
void T_NAV_vSaveRouteAndEndNavigation(void);
// Ends any navigation at once: its temporary waypoints deleted, the menus
// back to the idle set. Each call is counted.
void T_NAV_vEndNavigationNow(void);
// Nothing calls these two.
void T_NAV_vSaveChangedRouteAndEndNav(BOOLEAN bConfirm, T_NAV_COMPLETE_FUNCTION* pComplete, U16 u16SaveIndex,
                                      BOOLEAN bTempRoute);
void T_NAV_vStopNavigating(BOOLEAN bStopNavConfirm, T_NAV_COMPLETE_FUNCTION* pComplete);
// TRUE when a waypoint of saved route u32RteId (0-49) is in the current
// route.
BOOLEAN T_NAV_bIsRouteActive(U32 u32RteId);
// Nothing calls it: the current route's destinations replaced by a route's.
void T_NAV_vUpdateCurrentRoute(ROUTE* pRoute);
// Restarts the present leg from the boat ("ITRK" from it to the target).
void T_NAV_vRecalculate(void);
// Menu action "Reset XTE": the leg restarted from the boat, which the
// drawn route shows as a point before the target; good click.
void T_NAV_vResetXTE(void);
// Stores the current route but its start point as a saved route: under the
// next default route name ("RT001" ...), or in place of the route the
// navigation replaces; linked into the default group, with its note. An
// empty route only clicks; no name or no room gives the error and the bad
// click and stores nothing. Each call is counted.
void T_NAV_vSaveCurrentRoute(void);
U32 T_NAV_u32SaveCurrentRouteCalls(void);

// What the chart reads of the navigation (RES_NAV_DATA held): the route's
// points as travelled (50, *pnUsed of them used, *pnTarget the target's
// index), the saved route followed (null none), the leg's recalculated
// origin (FALSE when the leg was not restarted), whether the route began in
// its middle, whether it is travelled in reverse.
const POINT* T_NAV_pGetRoutePoints(S32* pnUsed, S32* pnTarget);
const ROUTE* T_NAV_pGetTravelledRoute(void);
BOOLEAN T_NAV_bGetRecalculateOrigin(POINT* pptOrigin);
BOOLEAN T_NAV_bStartedRouteInMiddle(void);
BOOLEAN T_NAV_bCurrentRouteIsInReverse(void);

// --- the cursor -------------------------------------------------------------------
// The cursor lives in settings entries: "ICAC" active, "ICLT"/"ICLN" its
// mercator metres, "ICHD" its heading, "ICTD"/"ICND" its degrees in the
// user's datum, "ICBH"/"ICBD" bearing and distance from the boat, "ICWP"
// the waypoint it rests on.

// One event of the cursor pad (navigation task): on the chart the cursor
// starts at the boat and moves by 1, 7, 13 ... 55, then 57, 59 ... pixels
// per repeat (turned by the cursor's heading when the chart is course-up),
// wraps round the globe in x and stops at the latitude band in y; released
// within 10 pixels of a waypoint (600 ms later) it snaps onto it and sits
// out four repeats there. In the bird's-eye view the pad moves the cursor
// 8 pixels along its heading and turns it by 3 degrees. A bad click outside
// the navigation views, without position or course, or without a scale.
void T_NAV_vHandleCursor(CURSOR_POSITION eCursor, U32 u32Count, KEY_STATE eState);
// The navigation views' keys (the cursor pad among them) follow a change
// of view or pane; UNKNOWN_VIEW, UNKNOWN_SPLIT: the current ones.
void T_NAV_vCheckKeyRegistration(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);
// The cursor on (EXIT registered) without moving it, and off (EXIT let go,
// no waypoint under it).
void T_NAV_vMakeCursorActive(void);
void T_NAV_vMakeCursorInactive(void);
// Puts the active cursor on a waypoint with its readouts (good click; bad
// without boat position or course); the waypoint becomes "ICWP" either way.
void T_NAV_vCursorToWaypoint(U32 nIndex);
// Menu action "Cursor To Waypoint": the select-waypoint list, or the error
// that there is none.
void T_NAV_vSelectWaypointToCursorTo(void);
// Bearing from the boat to entry Navigation_target of the current route; 0
// without a valid boat position or such an entry.
float T_NAV_vGetTargetBearing(U32 Navigation_target);

// --- marks --------------------------------------------------------------------------
// A mark stores the active cursor's position (chart pane, depth 0; sonar
// pane with its depth) or the boat's (with the depth "IDEP") as a new
// waypoint in the default group, with the note "Waypoint ... Created"; an
// active cursor then rests on it. Nothing is stored where a waypoint stands
// already (its note), on a full store (error, bad click), or without a
// position (error, bad click). They run in their caller's thread.

// The position a mark would take, the boat's with bVesselPosition; FALSE
// (after its message and click) without one, or for a null point.
BOOLEAN T_NAV_vGetPosBeforeMark(POINT* ptMark, BOOLEAN bVesselPosition);
// "Mark": the default icon ("SWDI") and name.
void T_NAV_vHandleMark(void);
// As "Mark", or the icon choice first when "STOS" is on; the second always
// at the boat.
void T_NAV_vHandleMarkPreCheck(void);
void T_NAV_vHandleMarkAtPosition(void);
// As the pre-check, after taking the floating "Mark" menu away.
void T_NAV_vHandleMarkKey(void);
// Closes the floating "Mark" menu when it is shown (nothing shows it).
void T_NAV_vRemoveMarkMenu(void);
// A mark with the given name (at most 11 bytes; empty or null: the default)
// and icon; the position taken goes to *ptMark and *bMarkValid says one
// was found (both may be null).
void T_NAV_vHandleNamedMark(const char* sWaypointName);
void T_NAV_vHandleNamedMarkWithIcon(const char* sWaypointName, U8 u8Icon, POINT* ptMark, BOOLEAN* bMarkValid);
// A mark at *ptMark as given; a null point is refused with a bad click.
void T_NAV_vHandleNamedMarkWithoutUpdatingPos(const char* sWaypointName, U8 u8Icon, POINT* ptMark,
                                              BOOLEAN* bMarkValid);

// --- menus ---------------------------------------------------------------------------
// Maintenance runs in its caller's thread; the actions in the menu task.

// The routes-under-cursor item of slot k (0-4) on a pane: "IRTk" = the
// route, its actions (travel forward and back, edit, delete; only edit and
// delete for the route travelled). Unregistering slot k, or all with -1.
void T_NAV_vRegister_Routes_Under_Cursor_Menu(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit, U32 k, S32 s32Route);
void T_NAV_vUnregister_Routes_Under_Cursor_Menu(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit, S32 k);
// Deletes the route of slot k and rebuilds the route items; no click.
void T_NAV_vDeleteCursoredRoute(U32 u32Index);
// "Reverse" and "Cursor To Waypoint" taken away; whether the second is
// registered.
void T_NAV_vUnregister_Current_Traveling_Route_Menu(void);
void T_NAV_vUnregister_CursorTo_Waypoint_Menu(void);
BOOLEAN T_NAV_bCursorToWaypointMenuCreated(void);
// The target ("ITWP") or the grid waypoint ("IGWP") with its "Remove" item
// on the 12 chart panes; each takes the other down (without a click).
void T_NAV_vAddWaypointTarget(U32 nIndex);
void T_NAV_vAddWaypointGrid(U32 nIndex);
void T_NAV_vTargetWaypoint(U32 nIndex);
void T_NAV_vGridWaypoint(U32 nIndex);
// The floating "Go To" menu, with the cursor's go-to when bActiveCursor;
// the info menu "GoTo Menu" for n routes through the cursor's waypoint.
void T_NAV_vHandleGoTo_Common(BOOLEAN bActiveCursor);
void T_NAV_vActivateGoToMenu(U32 u32Routes);
// The two alarm sliders of tab "Alarms", or their removal with TRUE.
void T_NAV_vRegisterArrivalAlarms(BOOLEAN bRemove);
// Current-track recording: on at start. "Start Tracking" puts the four
// actions and the two X-press items back; "Stop Tracking" clears the track
// and leaves "Appearance" and "Start Tracking".
void T_NAV_vStartTrack(void);
void T_NAV_vStopTrack(void);
// The yes answers of "Delete All Saved Tracks and Waypoints" (counters
// restart, everything deleted behind the busy notice) and of "Continue
// Format Nav Directories" (the store erased, the unit ends with status 5).
void T_NAV_vDoDeleteAllNavData(void);
BOOLEAN T_NAV_bWipeFlash(void);

// Menu actions (run in the menu task).
void T_NAV_vHandleGoTo(void);
void T_NAV_vHandleGoTo_NavData(void);
void T_NAV_vClearCurrentTrack(void);
void T_NAV_vSaveCurrentTrack(void);
void T_NAV_vTrackDefaults(void);
void T_NAV_vCurrentTrackAppearance(void);
void T_NAV_vEditCursorWaypoint(void);
void T_NAV_vDeleteCursorWaypoint(void);
void T_NAV_vTargetCursorWaypoint(void);
void T_NAV_vGridCursorWaypoint(void);
void T_NAV_vStaymarkCursorWaypoint(void);  // does nothing
void T_NAV_vCircleCursorWaypoint(void);    // does nothing
void T_NAV_vEditLastWaypoint(void);
void T_NAV_vDeleteLastWaypoint(void);
void T_NAV_vGoToLastWaypoint(void);  // go to the last created waypoint ("CLWC")
void T_NAV_vTargetLastWaypoint(void);
void T_NAV_vGridLastWaypoint(void);
void T_NAV_vStaymarkLastWaypoint(void);  // does nothing
void T_NAV_vCircleLastWaypoint(void);    // does nothing
void T_NAV_vEditCursoredRoute0(void);
void T_NAV_vEditCursoredRoute1(void);
void T_NAV_vEditCursoredRoute2(void);
void T_NAV_vEditCursoredRoute3(void);
void T_NAV_vEditCursoredRoute4(void);
void T_NAV_vDeleteCursoredRoute0(void);
void T_NAV_vDeleteCursoredRoute1(void);
void T_NAV_vDeleteCursoredRoute2(void);
void T_NAV_vDeleteCursoredRoute3(void);
void T_NAV_vDeleteCursoredRoute4(void);
void T_NAV_vRemoveTarget(void);
void T_NAV_vRemoveGrid(void);
// "Reverse": the route travelled turns round at the waypoint passed last.
void T_NAV_vReverseRoute(void);
void T_NAV_vTravelForward(void);  // the last saved route ("CLRT")
void T_NAV_vTravelReverse(void);
void T_NAV_vEditLastSavedRoute(void);
void T_NAV_vDeleteLastSavedRoute(void);
void T_NAV_vAisTargetList(void);
void T_NAV_vAisCPALimit(void);
void T_NAV_vDeleteAllNavData(void);
void T_NAV_vWipeNav(void);

// --- test seam ---------------------------------------------------------------------
// What the actions above were asked since the last clearing.
struct T_NAV_ACTIONS {
  U32 u32UpdateTimer;           // one-second updates begun
  U32 u32UpdateTimerDone;       // and ended (in the same order)
  U32 u32UpdateTimerStarts;     // starts of the one-second timer
  U32 u32GpsRegistrations;      // GPS-detected registrations done
  U32 u32SimulatorStart;        // simulator starts
  U32 u32EndNavigation;         // navigations ended
  U32 u32HandleCursor;          // cursor moves
  CURSOR_POSITION eCursor;      // the last move's direction
  U32 u32CursorCount;           // its repeat count
  KEY_STATE eCursorState;       // its key state
  U32 u32KeyRegistration;       // view or pane changes
  LAYER_ID eKeyView;            // the last change's view
  SPLIT_WINDOW_TYPE eKeySplit;  // and pane
  U32 u32RoutesRegistered;      // routes-under-cursor items registered
  U32 u32RoutesUnregistered;    // and removed
  S32 s32LastRoute;             // the last registered item's route
  U32 u32StartTrack;            // recordings started
};
T_NAV_ACTIONS T_NAV_sGetActions(void);
void T_NAV_vClearActions(void);
// TRUE while the current track is recorded.
BOOLEAN T_NAV_bTrackEnabled(void);
// Test hook: switches the recording without the menus' work.
void T_NAV_vSetTrackEnableForTest(BOOLEAN bEnable);
