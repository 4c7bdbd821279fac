// The navigation task: its start, wait loop, GPS-detected registrations,
// mailbox commands and keys; the view predicates, combination views,
// notices and queries it gives other tasks.
//
// The task's own state lives in its thread. What other threads read (the
// GPS flag, ice mode, the busy flag, the man-overboard waypoint, the
// hide-status request, track recording) is atomic; the current route and
// track are guarded by RES_NAV_DATA.
#include "nav/t_nav.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/error.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/model.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "nav/u_movinand.h"
#include "core/u_shutdown.h"
#include "graphics/g_fonts.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "instruments/t_nav_infobox.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav/datum.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav_alarm.h"
#include "nav/t_nav_task.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "platform/u_reset.h"
#include "sonarview/t_n_history_flasher.h"
#include "sonarview/t_n_history_render.h"
#include "ui/h_keyboard.h"
#include "ui/t_menu.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

// One-shot delay, in milliseconds, before the auto-zoom restore semaphore fires. The main loop
// answers that semaphore by setting "IAZR" back to TRUE.
constexpr TICKS kAutoZoomRestoreMs = 5000;

// The store's calls and the actions of later work, counted for tests.
std::mutex s_callsMutex;
// Counters of store calls. They are read, replaced and cleared only while s_callsMutex is held, so
// test threads see whole snapshots.
T_NAV_STORE_CALLS s_calls{};
// Counters of actions such as GPS registrations and update-timer starts, guarded by the same mutex
// as s_calls.
T_NAV_ACTIONS s_actions{};

}  // namespace

namespace nav_task {

// --- constants shared by the module's files ------------------------------------------------

// The views and panes that show a chart and carry the chart's hot menus, and
// the 2-D chart panes among them.
const VIEW_AND_SPLIT s_aNavViews[12] = {
    {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
};
// The 2-D chart panes: the twelve-entry list above without the bird's-eye panes. In the bird's-eye
// combinations only the right pane draws the flat chart.
const VIEW_AND_SPLIT s_aChartViews[9] = {
    {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
    {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
};

// --- task state shared by the module's files -------------------------------------------------

ROUTE s_CurrentRoute{};
// The current track, scanned from storage under RES_NAV_DATA when the system starts running and
// cleared in the same guard at task start.
TRACK s_CurrentTrack{};
// Starts TRUE; when it is set, GPS detection registers the Clear and Save hot items on every chart
// pane.
std::atomic<BOOLEAN> s_bTrackEnable{TRUE};
// Written when "SICE" changes and read when the layers and the sonar combinations are registered,
// so those registrations follow the mode current at that time.
std::atomic<BOOLEAN> s_bInIceMode{FALSE};
std::atomic<BOOLEAN> s_bTrackingMemoryWarning{FALSE};
std::atomic<BOOLEAN> s_bTrackingMemoryWarningDisplayed{FALSE};
// Kept with the time stamp below as a pair; neither is written in this file.
POINT s_ptOWT{};
U32 s_u32TimeOWT = 0;
// Reset to 0 at task start together with the distance travelled below, whose -1 marks it as not
// yet measured.
std::atomic<U32> s_u32NavStartTime{0};
std::atomic<float> s_fDistTraveled{-1.0f};
// Allocated at task start; the restart and the restore semaphore do nothing while it is null.
CLKBLK* s_clkAutoZoom = nullptr;
// Five route indices shown in the routes-under-cursor items, -1 for an empty slot. The index is
// the k that pairs with s_aRoutesUnderCursorIds.
S32 s_aRoutesUnderCursor[5] = {-1, -1, -1, -1, -1};
// Recursive, so a menu-state guard can be taken again on the same thread by a call made inside a
// guarded block.
std::recursive_mutex s_menuStateLock;
// The four created flags make each hot menu register once. Each stays set until the code that
// unregisters that menu clears it.
std::atomic<BOOLEAN> s_bLastWaypointMenuCreated{FALSE};
std::atomic<BOOLEAN> s_bCursorToWaypointMenuCreated{FALSE};
std::atomic<BOOLEAN> s_bLastRouteMenuCreated{FALSE};
std::atomic<BOOLEAN> s_bCurrentActiveRouteMenuCreated{FALSE};
std::atomic<LANGUAGE_TEXT> s_pCursorToWaypointMenuName{nullptr};
std::atomic<BOOLEAN> s_bAISMenusRegistered{FALSE};

// Picks the entry for the current language. An index at or beyond NUMBER_OF_LANGUAGES falls back
// to entry 0 of the table.
const char* s_zText(LANGUAGE_TEXT pTable) {
  const unsigned nLang = nCurrentLanguage();
  return pTable[nLang < NUMBER_OF_LANGUAGES ? nLang : 0];
}

// The fetch's own result is ignored. u32 starts at the default, so the default comes back whenever
// the fetch writes nothing into it.
U32 s_u32FetchU32(FOURCHARID id, U32 u32Default) {
  U32 u32 = u32Default;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}

void s_vUnregisterHotItem(LANGUAGE_TEXT pName, const VIEW_AND_SPLIT* pViews, size_t nViews) {
  for (size_t i = 0; i < nViews; ++i) U_MENU_bUnregisterHotMenuItem(pName, pViews[i].eView, pViews[i].eSplit);
}

// The current view, and its pane as the routes-under-cursor items take it.
void s_vViewAndPane(LAYER_ID* pView, SPLIT_WINDOW_TYPE* pSplit) {
  // The view is stored as a word; it is cast through S32 to LAYER_ID. When nothing is fetched it
  // stays NO_VIEW_PRIORITY.
  const LAYER_ID eView =
      static_cast<LAYER_ID>(static_cast<S32>(s_u32FetchU32(DBID_CVEW, U32(NO_VIEW_PRIORITY))));
  *pView = eView;
  *pSplit =
      eView == CHART_VIEW_PRIORITY || eView == CHART_ICE_VIEW_PRIORITY
          ? SPLIT_FULL_WINDOW
          : static_cast<SPLIT_WINDOW_TYPE>(static_cast<S32>(s_u32FetchU32(DBID_CVAS, U32(NO_SPLIT_WINDOW))));
}

// The boat as a POINT with x from "ILON" and y from "ILAT"; *pptBoat is written only on success.
BOOLEAN s_bBoatPosition(POINT* pptBoat) {
  S32 s32Lat = 0, s32Lon = 0;
  BOOLEAN bLat = FALSE, bLon = FALSE;
  // Both coordinates must fetch, be valid and be non-zero; a zero latitude or longitude counts as
  // no fix.
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLat, nullptr) || !bLat || s32Lat == 0 ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLon, nullptr) || !bLon || s32Lon == 0) {
    return FALSE;
  }
  *pptBoat = POINT{s32Lon, s32Lat};
  return TRUE;
}

// The depth in centimetres for a U16 field; 0 means no reading. For example, 12.34 m gives 1234,
// and 700 m is held at 655.35 m and gives 65535.
U16 s_u16DepthCm() {
  float fDepth = 0.0f;
  BOOLEAN bValid = FALSE;
  // A failed fetch or an invalid reading returns 0 before any rounding.
  if (!H_DATABASE_bFetchFloat(DBID_IDEP, &fDepth, &bValid, nullptr) || !bValid) return 0;
  // Depths beyond the field's 655.35 m are kept at its top; a reading below
  // 0 (or not a number) counts as none.
  const double dCm = std::lrint(std::min(static_cast<double>(fDepth), 655.35) * 100.0);
  return dCm > 0.0 ? static_cast<U16>(dCm) : 0;
}

// Raises the good or bad key-click semaphore for some other task to sound.
void s_vClick(BOOLEAN bGood) { L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

// A waypoint's name copied into a NAME. The name is copied only for slots below
// T_NAV_MAX_WAYPOINTS, with 13 as the copy length; for any other slot n is returned as
// constructed.
NAME s_waypointName(U32 u32Slot) {
  NAME n;
  if (u32Slot < T_NAV_MAX_WAYPOINTS) T_NAV_vCopyWaypointName(u32Slot, n.ac, 13);
  return n;
}

// A WGS 84 position in the user's datum ("SDTM"). When the datum cannot be fetched, the WGS 84
// position comes back unchanged.
tag_position s_posInUserDatum(const tag_position& wgs) {
  U32 u32Datum = 0;
  tag_position pos = wgs;
  if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(wgs.lat, wgs.lon, &pos.lat, &pos.lon, static_cast<DATUM_PLANE>(u32Datum));
  }
  return pos;
}

// Restarts the one-shot timer (period 0) whenever auto-zoom has been interrupted, so the restore
// fires 5 s after the last restart.
void s_vRestartAutoZoom() {
  if (s_clkAutoZoom != nullptr) {
    s_clkAutoZoom = L_TIMER_Start(s_clkAutoZoom, kAutoZoomRestoreMs, 0, SEMA_NAVI_AUTOZOOM_RESTORE);
  }
}

// Adds Clear and Save Current Track to each of the twelve chart panes, as GPS detection does when
// tracking is enabled.
void s_vRegisterTrackHotItems() {
  for (const VIEW_AND_SPLIT& v : s_aNavViews) {
    U_MENU_bRegisterHotActionMenu(Clear_Current_Track, &clear_icon, MENU_CLEAR_CTRACK,
                                  T_NAV_vClearCurrentTrack, TRUE, M_BASIC, v.eView, v.eSplit);
    U_MENU_bRegisterHotActionMenu(Save_Current_Track, &Save_icon, MENU_SAVE_CTRACK, T_NAV_vSaveCurrentTrack,
                                  TRUE, M_BASIC, v.eView, v.eSplit);
  }
}

// Removes Reverse from all twelve panes and clears its flag, so the next "CCRT" with a route at or
// above 0 registers it again.
void s_vUnregisterReverseItem() {
  s_vUnregisterHotItem(Reverse, s_aNavViews, 12);
  s_bCurrentActiveRouteMenuCreated.store(FALSE);
}

// Increments one member of s_actions, chosen by pointer to member, under s_callsMutex.
void s_vCountAction(U32 T_NAV_ACTIONS::*pu32Counter) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  ++(s_actions.*pu32Counter);
}

// The same for one member of s_calls.
void s_vCountStoreCall(U32 T_NAV_STORE_CALLS::*pu32Counter) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  ++(s_calls.*pu32Counter);
}

// Runs an arbitrary change on s_actions while the mutex is held, for updates of more than one
// field.
void s_vAct(const std::function<void(T_NAV_ACTIONS&)>& fnChange) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  fnChange(s_actions);
}

// The same for s_calls.
void s_vRecord(const std::function<void(T_NAV_STORE_CALLS&)>& fnChange) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  fnChange(s_calls);
}

// Counts a current-route-array call and records its slot in one locked step, so a reader never
// sees the count without its slot.
void s_vRecordRouteArrayCall(U16 u16Slot) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  ++s_calls.u32CurrentRouteArray;
  s_calls.u16LastRouteArraySlot = u16Slot;
}

}  // namespace nav_task

using namespace nav_task;

namespace {

// --- constants ------------------------------------------------------------------

// The first icon of the ice icon category: the ice models' default waypoint
// icon.
constexpr U32 kFirstIceIcon = 82;
// The "no waypoint" value of the waypoint ids ("ICWP", "ITWP", "IGWP").
constexpr U32 kNoWaypoint = 0xFFFF;
// The delay after a held cursor key is released before SEMA_CURSOR_STOP replays its last change.
constexpr TICKS kSnapMs = 600;

// Menu choices and limits.
constexpr LANGUAGE_TEXT s_apOffOn[2] = {Off, On};
// The stored values of the Off and On choices, index for index; several selectors reuse them for
// other two-choice texts.
constexpr U32 s_au32OffOn[2] = {0, 1};
// The hot zoom slider's range, 9-23 in steps of 1, the range of the chart scales.
constexpr MENU_LIMITS s_sZoomLimits[1] = {{U_NONE, 9.0f, 23.0f, 1.0f}};
// One row per unit. The last row carries U_NONE, with limits of its own.
constexpr MENU_LIMITS s_sOffsetSpeedLimits[4] = {{U_KPH, 8.0f, 95.0f, 1.0f},
                                                 {U_MPH, 5.0f, 60.0f, 1.0f},
                                                 {U_KNOTS, 5.0f, 50.0f, 1.0f},
                                                 {U_NONE, 1.0f, 10.0f, 1.0f}};
// The off-course, arrival and drift alarm sliders share these limits; the slider's Off text is
// shown for its lowest value.
constexpr MENU_LIMITS s_sAlarmLimits[3] = {
    {U_METRES, 0.0f, 1000.0f, 10.0f}, {U_FEET, 0.0f, 3000.0f, 25.0f}, {U_NONE, 0.0f, 1000.0f, 10.0f}};
// Trolling-grid rotation in degrees, 0 to 89.
constexpr MENU_LIMITS s_sGridLimits[1] = {{U_NONE, 0.0f, 89.0f, 1.0f}};
constexpr MENU_LIMITS s_sRingLimits[3] = {
    {U_METRES, 0.0f, 50.0f, 1.0f}, {U_FEET, 0.0f, 150.0f, 1.0f}, {U_NONE, 0.0f, 50.0f, 1.0f}};
constexpr MENU_LIMITS s_sTrackDistanceLimits[3] = {
    {U_METRES, 1.0f, 100.0f, 1.0f}, {U_FEET, 1.0f, 300.0f, 1.0f}, {U_NONE, 1.0f, 100.0f, 1.0f}};

// Texts paired index for index with s_au32TimeZones; both hold 35 entries, and the selector is
// registered with that count. The default -300 in T_NAV_vSetDefaultSettings is entry 6, TZ_EST.
constexpr LANGUAGE_TEXT s_apTimeZones[35] = {
    TZ_UTC_M11,   TZ_HST,     TZ_AKST,      TZ_PST,    TZ_MST,       TZ_CST,     TZ_EST,
    TZ_AST,       TZ_NST,     TZ_UTC_M3,    TZ_UTC_M2, TZ_UTC_M1,    TZ_GMT,     TZ_CET,
    TZ_EET,       TZ_MSK,     TZ_UTC_P3_30, TZ_UTC_P4, TZ_UTC_P4_30, TZ_UTC_P5,  TZ_UTC_P5_30,
    TZ_UTC_P5_45, TZ_UTC_P6,  TZ_UTC_P6_30, TZ_UTC_P7, TZ_AWST,      TZ_UTC_P9,  TZ_ACST,
    TZ_AEST,      TZ_UTC_P11, TZ_NFT,       TZ_NZST,   TZ_CHAST,     TZ_UTC_P13, TZ_UTC_P14};
// Minutes from UTC, as the selector stores them (two's complement words).
constexpr U32 s_au32TimeZones[35] = {
    U32(-660), U32(-600), U32(-540), U32(-480), U32(-420), U32(-360), U32(-300), U32(-240), U32(-210),
    U32(-180), U32(-120), U32(-60),  0,         60,        120,       180,       210,       240,
    270,       300,       330,       345,       360,       390,       420,       480,       540,
    570,       600,       660,       690,       720,       765,       780,       840};
// Date format values 0-2, paired with the texts by index.
constexpr LANGUAGE_TEXT s_apDateFormats[3] = {Date_MMDDYY, Date_DDMMYY, Date_YYMMDD};
constexpr U32 s_au32DateFormats[3] = {0, 1, 2};
// Time format values 3 and 4, numbered after the date formats; the default "SITF" of 3 is the
// 12-hour entry.
constexpr LANGUAGE_TEXT s_apTimeFormats[2] = {Time_12_Hour, Time_24_Hour};
constexpr U32 s_au32TimeFormats[2] = {3, 4};
// Position format values 5-7; the default "SIPF" of 6 is degrees and decimal minutes.
constexpr LANGUAGE_TEXT s_apPositionFormats[3] = {Position_DD_DDDDD, Position_DD_MM_MMM, Position_DD_MM_SS};
constexpr U32 s_au32PositionFormats[3] = {5, 6, 7};
// Projection value 0 is Hidden; the default "SCCP" is 1, Standard.
constexpr LANGUAGE_TEXT s_apProjection[4] = {Hidden, Projection_Standard, Projection_Single_Vector,
                                             Projection_COG_SOG};
constexpr U32 s_au32Projection[4] = {0, 1, 2, 3};
// Stored through s_au32OffOn: 0 North Up, 1 Course Up. The default "SCUV" of FALSE therefore means
// North Up.
constexpr LANGUAGE_TEXT s_apOrientation[2] = {North_Up, Course_Up};
constexpr LANGUAGE_TEXT s_apNorth[2] = {North_True, North_Magnetic};
// The unit values stored for the north reference; the default "SUHD" is U_DEG_TRUE.
constexpr U32 s_au32North[2] = {U_DEG_TRUE, U_DEG_MAGNETIC};
constexpr LANGUAGE_TEXT s_apIntervals[6] = {Interval_1_Second,   Interval_5_Seconds,  Interval_10_Seconds,
                                            Interval_15_Seconds, Interval_30_Seconds, Interval_60_Seconds};
// The trackpoint interval in seconds, paired with the texts by index; the default "SNTI" is 1.
constexpr U32 s_au32Intervals[6] = {1, 5, 10, 15, 30, 60};
constexpr LANGUAGE_TEXT s_apHiddenVisible[2] = {Hidden, Visible};

// The Current Track list: texts, actions and confirmation flags run in parallel, 4 entries each.
constexpr LANGUAGE_TEXT s_apCurrentTrack[4] = {Save_Item, Clear_Choice, Track_Appearance, Stop_Tracking};
constexpr MENU_ACTION_FUNCTION s_apfnCurrentTrack[4] = {T_NAV_vSaveCurrentTrack, T_NAV_vClearCurrentTrack,
                                                        T_NAV_vCurrentTrackAppearance, T_NAV_vStopTrack};
constexpr BOOLEAN s_abCurrentTrackConfirm[4] = {TRUE, TRUE, FALSE, FALSE};

// The last-created-waypoint list, bound to "CLWC" when registered; its five arrays run in
// parallel.
constexpr LANGUAGE_TEXT s_apLastWaypoint[5] = {Item_Edit, Item_Delete, GoTo_, Item_Target, Item_Grid};
constexpr MENU_ACTION_FUNCTION s_apfnLastWaypoint[5] = {T_NAV_vEditLastWaypoint, T_NAV_vDeleteLastWaypoint,
                                                        T_NAV_vGoToLastWaypoint, T_NAV_vTargetLastWaypoint,
                                                        T_NAV_vGridLastWaypoint};
constexpr BOOLEAN s_abLastWaypointConfirm[5] = {FALSE, TRUE, FALSE, FALSE, FALSE};

// The last-saved-route list, bound to "CLRT"; its four arrays run in parallel.
constexpr LANGUAGE_TEXT s_apLastRoute[4] = {Travel_Forward, Travel_Reverse, Item_Edit, Item_Delete};
constexpr MENU_ACTION_FUNCTION s_apfnLastRoute[4] = {T_NAV_vTravelForward, T_NAV_vTravelReverse,
                                                     T_NAV_vEditLastSavedRoute, T_NAV_vDeleteLastSavedRoute};
constexpr BOOLEAN s_abLastRouteConfirm[4] = {FALSE, FALSE, FALSE, TRUE};

// One id per routes-under-cursor slot, in the order of s_aRoutesUnderCursor. The task registers
// for each one and ignores the changes it receives.
constexpr FOURCHARID s_aRoutesUnderCursorIds[5] = {DBID_IRT0, DBID_IRT1, DBID_IRT2, DBID_IRT3, DBID_IRT4};

// --- task state -------------------------------------------------------------------

std::atomic<BOOLEAN> s_b_GPSDetected{FALSE};
// Set by T_NAV_vActivateUpdateHideStatus and taken by exchange on the waypoint timer, so many
// requests between two ticks cause one check.
std::atomic<BOOLEAN> s_bUpdateHideStatus{TRUE};
std::atomic<BOOLEAN> s_bProcessingData{FALSE};              // the busy notice is shown
std::atomic<T_NAV_BUSY_PAUSE_FN*> s_pfnBusyPause{nullptr};  // a test's pause in the second's place
// Stored as 0xFFFF by the defaults as well; T_NAV_bIsMOBInProgress is TRUE for any other value.
std::atomic<U16> s_u16MOBWaypoint{0xFFFF};                  // the man-overboard waypoint, 0xFFFF none
// Set while the sonar 2-D combination is registered, whichever of its two views that is; disabling
// unregisters both views.
std::atomic<BOOLEAN> s_bComboViewRegistered{FALSE};
// Set while the ice flasher combination is registered.
std::atomic<BOOLEAN> s_bChartFlasherViewRegistered{FALSE};

// Follows "SNHL": TRUE for any non-zero value.
BOOLEAN s_bHeadingLine = FALSE;
// Follows "SLNG"; fetched once at task start and then updated from the mailbox.
U32 s_u32CurrentLanguage = 0;
// Follows "CMNU"; NO_MENU puts the cursor keys back in view mode.
U32 s_eCurrentMenu = NO_MENU;
// Once set, messages are only passed through and timers are ignored until the task ends.
BOOLEAN s_bShutDown = FALSE;

// The one-second navigation update timer. The started flag keeps a later GPS detection from
// starting it again.
CLKBLK* s_pUpdateTimer = nullptr;
BOOLEAN s_bUpdateTimerStarted = FALSE;
// The hide-status timer. It is allocated at task start and started when the system runs.
CLKBLK* s_pUpdateHideStatusTimer = nullptr;
// The one-shot snap timer armed by a cursor key release. The enable flag says whether a replay is
// pending.
CLKBLK* s_clkChartSnap = nullptr;
BOOLEAN s_bChartSnapEnable = FALSE;
// TRUE between a cursor key down and its release; a pending snap is not replayed while a key is
// held.
BOOLEAN s_bCursorMoveKeyDown = FALSE;
// The last cursor change seen on release; SEMA_CURSOR_STOP replays its cursor, count and state.
MSG_KEY_CHANGE s_lastCursorKeyChange{};

// Set once the main menu items have been registered.
BOOLEAN s_bWPMRegistered = FALSE;
// Makes the Nav tab register once even when the GPS is detected more than once.
BOOLEAN bNavAndChartTabsRegistered = FALSE;

// --- small helpers ----------------------------------------------------------------

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  // Logs the error with this file's name and the caller's line, then asks for a reset.
  ERROR_error(__FILE__, u32Line, zText);
  // Both reset arguments are FALSE.
  U_RESET_vReset(FALSE, FALSE);
}

// Sleeps the task for the given microseconds. The sleep is bracketed by the task's deactivate and
// activate calls.
void s_vSleep(useconds_t us) {
  // Deactivated before the sleep and activated after it, so the two calls stay paired.
  L_TASK_Deactivate();
  L_CLOCK_vSleepMicros(us);
  L_TASK_Activate();
}

// Registers the nav mailbox for changes of id.
void s_vRegister(FOURCHARID id) { H_DATABASE_bRegisterForDataWithConditions(id, M_NAV, TRUE, FALSE, FALSE); }

// The view asked about, or the current one.
LAYER_ID s_eView(LAYER_ID eView) { return eView != UNKNOWN_VIEW ? eView : U_VIEW_eCurrentView(); }
// The split asked about, or the current one when UNKNOWN_SPLIT is passed.
SPLIT_WINDOW_TYPE s_eSplit(SPLIT_WINDOW_TYPE eSplit) {
  return eSplit != UNKNOWN_SPLIT ? eSplit : U_VIEW_eCurrentSplit();
}

// A bird's-eye pane among the chart panes: the bird's-eye view, or the left
// pane of the views that show both.
bool s_bBirdsEyePane(const VIEW_AND_SPLIT& v) {
  // The left pane counts only in the two bird's-eye combinations; the full bird's-eye view counts
  // whatever its split.
  return v.eView == BIRDS_EYE_VIEW_PRIORITY || ((v.eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
                                                 v.eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
                                                v.eSplit == SPLIT_LEFT_WINDOW);
}

// --- settings ---------------------------------------------------------------------

struct DEFAULTS {
  // When TRUE, each put overwrites the stored value; otherwise a stored or user value stands.
  BOOLEAN bForce;
  // The priority for every write this object makes.
  U32 u32Priority;

  // Used by the typed helpers below. The forced path overwrites the value, kind and name; the
  // other path reads or sets a default with the same attributes.
  void put(FOURCHARID id, DB_DATA_TYPE value, DATA_TYPE eType, LANGUAGE_TEXT pName = nullptr) const {
    if (bForce) {
      H_DATABASE_bUpdateEverything(id, value, u32Priority, eType, pName, DB_NEVER_STALE);
    } else {
      // A stored or user value stands; the entry takes its kind and name.
      const DB_ATTRIBUTES attributes{eType, pName, DB_NEVER_STALE};
      H_DATABASE_vReadOrSetDefault(id, &value, u32Priority, &attributes);
    }
  }
  // The typed helpers fill the matching member of the data union and go through put, so forcing
  // and priority stay the same.
  void u32(FOURCHARID id, U32 u, DATA_TYPE eType = D_UNKNOWN, LANGUAGE_TEXT pName = nullptr) const {
    DB_DATA_TYPE v{};
    v.u32Val = u;
    put(id, v, eType, pName);
  }
  void s32(FOURCHARID id, S32 s, DATA_TYPE eType = D_UNKNOWN, LANGUAGE_TEXT pName = nullptr) const {
    DB_DATA_TYPE v{};
    v.s32Val = s;
    put(id, v, eType, pName);
  }
  void f(FOURCHARID id, float fl, DATA_TYPE eType = D_UNKNOWN) const {
    DB_DATA_TYPE v{};
    v.fVal = fl;
    put(id, v, eType);
  }
  // A setting written only when it is missing or not valid (or forced).
  void fresh(FOURCHARID id, U32 u, DATA_TYPE eType) const {
    // Unlike put, the unforced path also replaces a value that is present but not valid, and it
    // writes no name.
    BOOLEAN bValid = FALSE;
    U32 u32 = 0;
    // Forcing comes first, so a forced call writes without fetching.
    if (bForce || !H_DATABASE_bFetchU32(id, &u32, &bValid, nullptr) || !bValid) {
      H_DATABASE_bUpdateEverythingU32(id, u, u32Priority, eType, nullptr, DB_NEVER_STALE);
    }
  }
};

// --- GPS detected ----------------------------------------------------------------

void s_vRegisterDataBoxChoices() {
  // Points a data box at the id whose value it shows (a D_FCID entry).
  auto fcid = [](FOURCHARID id, FOURCHARID shown, LANGUAGE_TEXT pName) {
    H_DATABASE_bUpdateEverythingU32(id, shown, P_NORMAL, D_FCID, pName, DB_NEVER_STALE);
  };
  // Stores a box's draw function as a pointer entry, for boxes drawn by code and not from a single
  // value.
  auto renderer = [](FOURCHARID id, INFO_BOX_RENDERER* pfn, LANGUAGE_TEXT pName) {
    H_DATABASE_bUpdateEverythingVoidPointer(id, reinterpret_cast<void*>(pfn), P_NORMAL, D_POINTER, pName,
                                            DB_NEVER_STALE);
  };
  // Each box entry is written whenever the GPS is detected; the values that boxes point to (ITAW,
  // IXTE, IBRG, IVMG, ITTG) are seeded first, ITTG at -1.
  fcid(DBID_BHDG, DBID_IHDG, Box_Course);
  renderer(DBID_BPOS, IBRF_vRenderPositionInfoBox, Box_Position);
  renderer(DBID_BTIM, IBRF_vRenderTimeDateInfoBox, Box_Time_Date);
  renderer(DBID_BSUN, IBRF_vRenderSunriseSunsetInfoBox, Box_Sunrise_Sunset);
  renderer(DBID_BMPH, IBRF_vRenderMoonPhaseInfoBox, Box_Moon_Phase);
  renderer(DBID_BTMO, IBRF_vRenderTimeOnlyInfoBox, Time);
  H_DATABASE_bUpdateEverythingS32(DBID_ITAW, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  fcid(DBID_BTAW, DBID_ITAW, Timer);
  H_DATABASE_bUpdateEverythingFloat(DBID_IXTE, 0.0f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_IBRG, 0.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_IVMG, 0.0f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_ITTG, -1, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  fcid(DBID_QTTG, DBID_ITTG, TTG);
  fcid(DBID_QBRG, DBID_IBRG, Bearing);
  renderer(DBID_QCTD, IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox, Box_XTE_Distance);
  renderer(DBID_QTSP, IBRF_vRenderTimeToGoOverSpeedInfoBox, Box_TTG_Speed);
  fcid(DBID_QXTE, DBID_IXTE, XTE);
  // Written first as the distance to go, then replaced by its renderer: the
  // later write stands.
  fcid(DBID_QDTG, DBID_IDTG, DTG);
  fcid(DBID_BSOG, DBID_ISOG, SOG);
  renderer(DBID_QWTG, IBRF_vRenderWayPointOverTimeToGoInfoBox, Box_Waypoint_TTG);
  fcid(DBID_QVMG, DBID_IVMG, VMG);
  renderer(DBID_QDTG, IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, Box_Next_TTG_DTG);
  renderer(DBID_QETA, IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox, Box_Next_ETA_DTG);
  renderer(DBID_QDTF, IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox, Box_End_TTG_DTG);
  renderer(DBID_QETF, IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox, Box_End_ETA_DTG);
  renderer(DBID_QCOS, IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox, Box_CMG_SMG);
  renderer(DBID_QTOC, IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox, Box_TRK_CMG);
}

// Registers the chart layers for the current ice mode, taking that mode once at the start. The
// chart view of the other mode is unregistered first.
void s_vRegisterChartLayers() {
  const BOOLEAN bIce = s_bInIceMode.load();
  // A full-window layer with an on/off control id and a default.
  auto view = [](DRAW_FUNCTION* pfn, LAYER_ID layer, FOURCHARID control, BOOLEAN bDefault) {
    U_VIEW_bRegisterLayer(pfn, layer, USED_BY_NONE, 0, control, bDefault, nullptr, nullptr,
                          Optional_Accessory_Required);
  };
  // A combination view: the left and right panes are registered under one view and one control,
  // with splitControl for the split.
  auto split = [](DRAW_FUNCTION* pfnLeft, DRAW_FUNCTION* pfnRight, LAYER_ID layer, FOURCHARID control,
                  BOOLEAN bDefault, FOURCHARID splitControl) {
    U_VIEW_bRegisterLayerSplit(pfnLeft, layer, USED_BY_NONE, 0, control, bDefault, nullptr, nullptr,
                               Optional_Accessory_Required, SPLIT_LEFT_WINDOW, splitControl);
    U_VIEW_bRegisterLayerSplit(pfnRight, layer, USED_BY_NONE, 0, control, bDefault, nullptr, nullptr,
                               Optional_Accessory_Required, SPLIT_RIGHT_WINDOW, splitControl);
  };
  // A data-box layer drawn over the view named by where.
  auto boxes = [](DRAW_FUNCTION* pfn, LAYER_ID layer, LAYER_ID where, U32 u32User) {
    U_VIEW_bRegisterLayer(pfn, layer, where, u32User, 0, TRUE, nullptr, nullptr, nullptr);
  };
  // Only one of the normal and ice chart views stays registered.
  U_VIEW_bUnRegisterLayer(bIce ? CHART_VIEW_PRIORITY : CHART_ICE_VIEW_PRIORITY);
  // In ice mode the instrument view, the bird's-eye instrument combination and its info layers are
  // removed as well.
  if (bIce) {
    view(T_CHART_vDrawChartView, CHART_ICE_VIEW_PRIORITY, DBID_SV17, TRUE);
    U_VIEW_bUnRegisterLayer(CHART_INSTRUMENT_VIEW_PRIORITY);
    U_VIEW_bUnRegisterLayer(INFO_CHART_INSTRUMENT_LAYER);
    U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
    U_VIEW_bUnRegisterLayer(INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER);
  } else {
    view(T_CHART_vDrawChartView, CHART_VIEW_PRIORITY, DBID_SVNA, TRUE);
    view(T_CHART_vDrawHighwayView, BIRDS_EYE_VIEW_PRIORITY, DBID_SVHI, TRUE);
    split(T_CHART_vDrawHighwayView, T_CHART_vDrawChartView, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, DBID_SVCB,
          TRUE, DBID_SZCB);
    split(T_CHART_vDrawHighwayView, T_CHART_vDrawChartView, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY,
          DBID_SVI2, FALSE, DBID_SZI2);
    boxes(T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView,
          INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, 0);
    view(T_CHART_vDrawChartView, CHART_INSTRUMENT_VIEW_PRIORITY, DBID_SVIC, FALSE);
    boxes(T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView, INFO_CHART_INSTRUMENT_LAYER,
          CHART_INSTRUMENT_VIEW_PRIORITY, 0);
  }
  // The three info layers are unregistered before they are registered again, so they follow the
  // view of the current mode.
  U_VIEW_bUnRegisterLayer(INFO_CHART_LAYER);
  U_VIEW_bUnRegisterLayer(INFO_CHART_2D_LAYER);
  U_VIEW_bUnRegisterLayer(INFO_CHART_FLASHER_LAYER);
  boxes(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_CHART_LAYER,
        bIce ? CHART_ICE_VIEW_PRIORITY : CHART_VIEW_PRIORITY, 0);
  boxes(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_CHART_2D_LAYER,
        bIce ? CHART_PLUS_2D_ICE_VIEW_PRIORITY : CHART_PLUS_2D_VIEW_PRIORITY, 0x333333);
  // The flasher info layer exists only in ice mode; the bird's-eye and chart-on-left info layers
  // only outside it.
  if (bIce) {
    boxes(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_CHART_FLASHER_LAYER,
          CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, 0x333333);
    U_VIEW_bUnRegisterLayer(INFO_BIRDS_EYE_LAYER);
    U_VIEW_bUnRegisterLayer(INFO_CHART_BIRDS_EYE_LAYER);
    U_VIEW_bUnRegisterLayer(INFO_CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_LAYER);
  } else {
    boxes(T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews, INFO_BIRDS_EYE_LAYER,
          BIRDS_EYE_VIEW_PRIORITY, 0);
    boxes(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_CHART_BIRDS_EYE_LAYER,
          CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, 0);
    boxes(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_LAYER,
          CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, 0x333333);
  }
}

// Registers the Nav, Setup and Alarms entries of the main menu. Each selector passes its count
// with its parallel text and value arrays.
void s_vRegisterMainMenuItems() {
  U_MENU_bRegisterMainSelectorMenu(Auto_Zoom, Nav, MENU_AUTO_ZOOM, DBID_SAZM, 2, s_apOffOn, s_au32OffOn,
                                   M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Auto_Range, Nav, MENU_AUTO_RANGE, DBID_SARS, 2, s_apOffOn, s_au32OffOn,
                                   M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Vessel_Offset, Nav, MENU_VESSEL_OFFSET, DBID_SVOS, 2, s_apOffOn,
                                   s_au32OffOn, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Offset_Speed, Nav, MENU_OFFSET_SPEED, DBID_SNOS, s_sOffsetSpeedLimits,
                                 nullptr, nullptr, nullptr, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Local_Time_Zone, Setup, MENU_TIME_ZONE, DBID_SLTZ, 35, s_apTimeZones,
                                   s_au32TimeZones, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(Date_Format, Setup, MENU_DATE_FORMAT, DBID_SIDF, 3, s_apDateFormats,
                                   s_au32DateFormats, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Time_Format, Setup, MENU_TIME_FORMAT, DBID_SITF, 2, s_apTimeFormats,
                                   s_au32TimeFormats, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Daylight_Saving_Time, Setup, MENU_DST, DBID_SDST, 2, s_apOffOn,
                                   s_au32OffOn, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(Position_Format, Setup, MENU_POSITION_FORMAT, DBID_SIPF, 3,
                                   s_apPositionFormats, s_au32PositionFormats, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Off_Course_Alarm, Alarms, MENU_OFF_COURSE_ALARM, DBID_SNAO, s_sAlarmLimits,
                                 Off, nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterMainSliderMenu(Arrival_Alarm, Alarms, MENU_ARRIVAL_ALARM, DBID_SNAA, s_sAlarmLimits, Off,
                                 nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterMainSliderMenu(Drift_Alarm, Alarms, MENU_DRIFT_ALARM, DBID_CNDA, s_sAlarmLimits, Off,
                                 nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Saved_Tracks_Defaults, Nav, MENU_TRACKS, T_NAV_vTrackDefaults, FALSE,
                                 M_BASIC);
  U_MENU_bRegisterMainActionMenu(Waypoints_Routes_Tracks, Nav, MENU_WAYPOINTS_ROUTES_TRACKS,
                                 T_NAV_GROUP_vSetup, FALSE, M_BASIC);
  // Set between the two waypoint registrations.
  s_bWPMRegistered = TRUE;
  U_MENU_bRegisterMainActionMenu(Waypoint_Settings, Nav, MENU_WAYPOINT_SETTINGS,
                                 T_NAV_GROUP_vWaypointSettings_Setup, FALSE, M_BASIC);
  U_MENU_bRegisterMainActionListMenu(Current_Track, Nav, MENU_CURRENT_TRACK, s_apCurrentTrack,
                                     s_apfnCurrentTrack, 4, M_BASIC, 0, s_abCurrentTrackConfirm);
  U_MENU_bRegisterMainSelectorMenu(Course_Projection_Line, Nav, MENU_COURSE_PROJECTION_LINE, DBID_SCCP, 4,
                                   s_apProjection, s_au32Projection, M_ADVANCED);
  // Items of an earlier layout that no longer stand in the tab.
  U_MENU_bUnregisterMainMenuItem(Waypoint, Nav);
  // Each of these two removals names the Nav tab.
  U_MENU_bUnregisterMainMenuItem(Route, Nav);
  U_MENU_bRegisterMainSliderMenu(Trolling_Grid_Rotation, Nav, MENU_GRID_ROTATION, DBID_SNGA, s_sGridLimits,
                                 nullptr, nullptr, Degrees, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Continuous_Navigation_Mode, Nav, MENU_CONT_NAV_MODE, DBID_SNCM, 2,
                                   s_apOffOn, s_au32OffOn, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Casting_Rings, Nav, MENU_CASTING_RINGS, DBID_SNCR, s_sRingLimits, Off,
                                 nullptr, nullptr, M_ADVANCED);
  // These three name a "Chart" tab that nothing registers: the menu task
  // drops them.
  U_MENU_bRegisterMainSelectorMenu(North_Up_Indicator, Chart_Tab, MENU_NORTH_UP_INDICATOR, DBID_SNUP, 2,
                                   s_apOffOn, s_au32OffOn, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(View_Orientation, Chart_Tab, MENU_CHART_ORIENTATION, DBID_SCUV, 2,
                                   s_apOrientation, s_au32OffOn, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(North_Reference, Chart_Tab, MENU_NORTH_REFERENCE, DBID_SUHD, 2, s_apNorth,
                                   s_au32North, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Trackpoint_Interval, Nav, MENU_TRACKPOINT_INTERVAL, DBID_SNTI, 6,
                                   s_apIntervals, s_au32Intervals, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Track_Min_Distance, Nav, MENU_TRACK_MIN_DISTANCE, DBID_SNTD,
                                 s_sTrackDistanceLimits, nullptr, nullptr, nullptr, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Waypoint_Proximity_Flags, Nav, MENU_WAYPOINT_PROXIMITY, DBID_SNWP, 2,
                                   s_apHiddenVisible, s_au32OffOn, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Waypoint_Decluttering, Nav, MENU_WAYPOINT_DECLUTTERING, DBID_SNWD, 2,
                                   s_apOffOn, s_au32OffOn, M_ADVANCED);
}

// Handles each SEMA_GPS_DETECTED. The hot, express and main menu items and the layers are
// registered again each time; the Nav tab and the update timer only the first time.
void s_vGpsDetected() {
  s_b_GPSDetected.store(TRUE);
  s_vRegister(DBID_SSEN);
  s_vRegister(DBID_SSTS);
  // One zoom, Go To and track set per chart pane.
  for (const VIEW_AND_SPLIT& v : s_aNavViews) {
    U_MENU_bRegisterExpressMenu(v.eView, v.eSplit);
    // A bird's-eye pane zooms "SNBS", any other pane "SNCS".
    U_MENU_bRegisterHotSliderMenu(Zoom, &Zoom_icon, MENU_CHART_ZOOM,
                                  s_bBirdsEyePane(v) ? DBID_SNBS : DBID_SNCS, s_sZoomLimits, Zoom_In,
                                  Zoom_Out, Hidden, M_BASIC, v.eView, v.eSplit);
    U_MENU_bRegisterHotActionMenu(GoTo_, &Goto_icon, MENU_GO_TO, T_NAV_vHandleGoTo, FALSE, M_BASIC, v.eView,
                                  v.eSplit);
    if (s_bTrackEnable.load()) {
      U_MENU_bRegisterHotActionMenu(Clear_Current_Track, &clear_icon, MENU_CLEAR_CTRACK,
                                    T_NAV_vClearCurrentTrack, TRUE, M_BASIC, v.eView, v.eSplit);
      U_MENU_bRegisterHotActionMenu(Save_Current_Track, &Save_icon, MENU_SAVE_CTRACK, T_NAV_vSaveCurrentTrack,
                                    TRUE, M_BASIC, v.eView, v.eSplit);
    }
  }
  // Mark is registered once for all views, full window, not per pane.
  U_MENU_bRegisterHotActionMenu(Mark, &Mark_icon, MENU_MARK, T_NAV_vHandleMark, FALSE, M_BASIC, USED_BY_ALL,
                                SPLIT_FULL_WINDOW);
  T_NAV_vUpdateCursorToWaypointMenuRegistration();
  if (!bNavAndChartTabsRegistered) U_MENU_bRegisterTab(Nav, NAV_TAB_PRIORITY, &Navtab_icon, M_BASIC);
  s_vRegisterMainMenuItems();
  s_vRegisterDataBoxChoices();
  // Tells the info-box task to take the new box choices.
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  s_vRegisterChartLayers();
  // The sonar combinations are enabled only when "SSEN" is TRUE. The transducer value "SSTS" then
  // picks between enabling (non-zero) and disabling (0).
  BOOLEAN bSonar = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_SSEN, &bSonar, nullptr, nullptr) && bSonar) {
    const U32 u32Transducer = s_u32FetchU32(DBID_SSTS, 0);
    T_NAV_vEnableSonarDisplays(u32Transducer != 0 ? TRUE : FALSE, u32Transducer);
  }
  if (!s_bUpdateTimerStarted) {
    // First tick after 1000 ms, then every 1000 ms, each raising SEMA_TIMER_NAV.
    s_pUpdateTimer = L_TIMER_Start(s_pUpdateTimer, 1000, 1000, SEMA_TIMER_NAV);
    s_bUpdateTimerStarted = TRUE;
    s_vCountAction(&T_NAV_ACTIONS::u32UpdateTimerStarts);
  }
  bNavAndChartTabsRegistered = TRUE;
  s_vCountAction(&T_NAV_ACTIONS::u32GpsRegistrations);
}

// --- mailbox ------------------------------------------------------------------------

void s_vNewData(const MESSAGE_NEW_DATA* pData) {
  // Dispatches a changed setting the task registered for. The message carries the new value.
  const FOURCHARID id = pData->FourCharId;
  const DB_DATA_TYPE& v = pData->dbValue;
  // Setting the drift alarm stores the boat's present latitude and longitude in "IDLT" and "IDLN".
  // Without a valid fix the UI error asks for one.
  if (id == DBID_CNDA) {
    S32 s32Lat = 0, s32Lon = 0;
    BOOLEAN bLat = FALSE, bLon = FALSE;
    if (H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLat, nullptr) && bLat &&
        H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLon, nullptr) && bLon) {
      H_DATABASE_bUpdateValueS32(DBID_IDLT, s32Lat, P_NORMAL);
      H_DATABASE_bUpdateValueS32(DBID_IDLN, s32Lon, P_NORMAL);
    } else {
      T_NAV_vSetNavUIError(GPS_Fix_Required);
    }
  } else if (id == DBID_CLWC) {
    // The first "CLWC" seen registers the last-waypoint list on every chart pane. The created flag
    // blocks later registrations while the menu state guard is held.
    U32 u32 = 0;
    MENU_STATE_GUARD menuState(s_menuStateLock);
    if (!s_bLastWaypointMenuCreated.load() && H_DATABASE_bFetchU32(DBID_CLWC, &u32, nullptr, nullptr)) {
      for (const VIEW_AND_SPLIT& w : s_aNavViews) {
        U_MENU_bRegisterHotActionListMenu(Waypoint_MRC, nullptr, MENU_LAST_CREATED_WYPT, s_apLastWaypoint,
                                          s_apfnLastWaypoint, 5, M_BASIC, w.eView, w.eSplit, DBID_CLWC,
                                          s_abLastWaypointConfirm);
      }
      s_bLastWaypointMenuCreated.store(TRUE);
    }
    // The cursor-to-waypoint item and the waypoint manager see every "CLWC" change.
    T_NAV_vUpdateCursorToWaypointMenuRegistration();
    T_NAV_GROUP_vHandleNewData(pData);
  } else if (id == DBID_SICE) {
    // Ice mode is copied first, because the forced defaults that follow read it.
    s_bInIceMode.store(v.u32Val != 0 ? TRUE : FALSE);
    T_NAV_vSetDefaultSettings(TRUE);
    // The default waypoint icon: the first ice icon in ice mode, otherwise 0.
    H_DATABASE_bUpdateValueU32(DBID_SWDI, v.u32Val != 0 ? kFirstIceIcon : 0, P_NORMAL);
    // Asks for the changed settings to be written to NVRAM.
    L_SEMA_Signal(SEMA_NVRAM_UPDATE);
    log_me("[%d]%s: ice mode change done", __LINE__, "T_NAV_vMain");
  } else if (id == DBID_SLNG) {
    s_u32CurrentLanguage = v.u32Val;
  } else if (id == DBID_SNHL) {
    s_bHeadingLine = v.u32Val != 0 ? TRUE : FALSE;
  } else if (id == DBID_SSEN) {
    // The sonar combinations need both "SSEN" on and a non-zero transducer.
    const U32 u32Transducer = s_u32FetchU32(DBID_SSTS, 0);
    T_NAV_vEnableSonarDisplays(v.u32Val != 0 && u32Transducer != 0 ? TRUE : FALSE, u32Transducer);
  } else if (id == DBID_SSTS) {
    T_NAV_vEnableSonarDisplays(v.u32Val != 0 ? TRUE : FALSE, v.u32Val);
  } else if (id == DBID_CVAS) {
    // A split change recomputes the keys for the current view and drops the cursor.
    T_NAV_vCheckKeyRegistration(UNKNOWN_VIEW, static_cast<SPLIT_WINDOW_TYPE>(v.s32Val));
    T_NAV_vMakeCursorInactive();
  } else if (id == DBID_CVEW) {
    // A view change also zeroes these zoom, speed and count values; the two "O..C" floats take
    // -380.
    T_NAV_vCheckKeyRegistration(static_cast<LAYER_ID>(v.s32Val), UNKNOWN_SPLIT);
    T_NAV_vMakeCursorInactive();
    H_DATABASE_bUpdateValueU32(DBID_KZMC, 0, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_KZLC, 0, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_KSMC, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_KSLC, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_KTMC, 0, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_KTLC, 0, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OMLC, -380.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OLLC, -380.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OLPC, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OMPC, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_OMCC, 0, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_OLCC, 0, P_NORMAL);
  } else if (id == DBID_CCRT) {
    // -1 when the fetch leaves it unchanged; every step below needs a route at or above 0.
    S32 s32Route = -1;
    H_DATABASE_bFetchS32(DBID_CCRT, &s32Route, nullptr, nullptr);
    MENU_STATE_GUARD menuState(s_menuStateLock);
    // Reverse is registered once per active route menu; s_vUnregisterReverseItem clears the flag.
    if (!s_bCurrentActiveRouteMenuCreated.load() && s32Route >= 0) {
      for (const VIEW_AND_SPLIT& w : s_aNavViews) {
        U_MENU_bRegisterHotActionMenu(Reverse, &route_icon, MENU_CURRENT_ACTIVE_ROUTE, T_NAV_vReverseRoute,
                                      FALSE, M_BASIC, w.eView, w.eSplit);
      }
      s_bCurrentActiveRouteMenuCreated.store(TRUE);
    }
    LAYER_ID eView = NO_VIEW_PRIORITY;
    SPLIT_WINDOW_TYPE eSplit = NO_SPLIT_WINDOW;
    s_vViewAndPane(&eView, &eSplit);
    // Every slot that shows the current route has its item removed and registered again, for
    // example k = 2 when s_aRoutesUnderCursor[2] holds the route.
    for (U32 k = 0; k < 5; ++k) {
      if (s32Route >= 0 && s_aRoutesUnderCursor[k] == s32Route) {
        T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, static_cast<S32>(k));
        T_NAV_vRegister_Routes_Under_Cursor_Menu(eView, eSplit, k, s32Route);
      }
    }
  } else if (id == DBID_CLRT) {
    // Exchange takes the flag and sets it in one step, so only the first "CLRT" registers the
    // list.
    if (!s_bLastRouteMenuCreated.exchange(TRUE)) {
      const U32 u32Cursor = s_u32FetchU32(DBID_ICWP, kNoWaypoint);
      const U32 u32Route = s_u32FetchU32(DBID_CLRT, 0);
      log_me("[%d]%s: index last saved route = %d\n", __LINE__, "T_NAV_vMain", static_cast<int>(u32Route));
      for (const VIEW_AND_SPLIT& w : s_aNavViews) {
        U_MENU_bRegisterHotActionListMenu(Route, &route_icon, MENU_LAST_SAVED_ROUTE, s_apLastRoute,
                                          s_apfnLastRoute, 4, M_BASIC, w.eView, w.eSplit, DBID_CLRT,
                                          s_abLastRouteConfirm);
      }
      // With a waypoint under the cursor, all routes-under-cursor items are removed (index -1).
      // They are registered again if the fill finds any routes.
      if (u32Cursor != kNoWaypoint) {
        LAYER_ID eView = NO_VIEW_PRIORITY;
        SPLIT_WINDOW_TYPE eSplit = NO_SPLIT_WINDOW;
        s_vViewAndPane(&eView, &eSplit);
        T_NAV_vUnregister_Routes_Under_Cursor_Menu(eView, eSplit, -1);
        if (s_u32FillRoutesUnderCursor(u32Cursor) > 0) s_vRegisterRoutesUnderCursor(eView, eSplit);
      }
    }
  } else if (id == DBID_CMNU) {
    // Any menu open gives the cursor keys to the menu; NO_MENU returns them to the view.
    s_eCurrentMenu = v.u32Val;
    H_KEYBOARD_vSetCursorKeyMode(v.u32Val != NO_MENU ? HKEY_MENU : HKEY_VIEW);
  } else {
    // The route-under-cursor ids are registered for, but their changes need no work here; any
    // other id is also ignored.
    for (FOURCHARID idRoute : s_aRoutesUnderCursorIds) {
      if (id == idRoute) return;  // registered for, nothing to do here
    }
  }
}

void s_vKey(const MSG_KEY_CHANGE* pKey) {
  // While the track-memory warning is shown, any key only takes it down.
  if (s_bTrackingMemoryWarning.load() && s_bTrackingMemoryWarningDisplayed.load()) {
    s_vTakeDownTrackMemoryWarning();
    return;
  }
  // The screens of the waypoint manager take the keys they want.
  MSG_KEY_CHANGE key = *pKey;
  // The waypoint manager's editor and group screens see the key first; they get a copy.
  if (T_NAV_EDIT_bHandleKeys(&key) || T_NAV_GROUP_bHandleKeys(&key)) return;
  if (pKey->key == KEY_EXIT) {
    // Exit cancels a pending snap; in a bird's-eye pane it also zeroes "ICHD".
    s_bChartSnapEnable = FALSE;
    const LAYER_ID eView = U_VIEW_eCurrentView();
    if (eView == BIRDS_EYE_VIEW_PRIORITY || eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
        (eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY &&
         U_VIEW_eCurrentSplit() == SPLIT_LEFT_WINDOW)) {
      H_DATABASE_bUpdateValueFloat(DBID_ICHD, 0.0f, P_NORMAL);
    }
    BOOLEAN bActive = FALSE;
    // Exit clicks good only when it deactivates an active cursor.
    if (H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) && bActive) {
      T_NAV_vMakeCursorInactive();
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    } else {
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    }
  } else if (pKey->key == KEY_CURSOR) {
    log_me("Get cursor message %d\n", static_cast<int>(H_TICK_u32ReadFreeRunningTimerInMilliSeconds()));
    // Key down stops a pending snap and moves the cursor at once.
    if (pKey->state == KEY_DOWN) {
      if (s_clkChartSnap != nullptr) L_TIMER_Stop(s_clkChartSnap);
      T_NAV_vHandleCursor(pKey->cursor, pKey->count, pKey->state);
      s_bCursorMoveKeyDown = TRUE;
    } else if (s_bCursorMoveKeyDown) {
      s_bCursorMoveKeyDown = FALSE;
      s_bChartSnapEnable = TRUE;
      s_lastCursorKeyChange = *pKey;
      // One-shot kSnapMs timer; SEMA_CURSOR_STOP then replays the saved change unless a key is
      // held again.
      s_clkChartSnap = L_TIMER_Start(s_clkChartSnap, kSnapMs, 0, SEMA_CURSOR_STOP);
    }
  } else {
    // Any other key gets the bad click.
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

void s_vRunSystem() {
  // The simulator runs only in the point-of-sale state.
  if (s_u32FetchU32(DBID_CCST, STATE_NORMAL_RUN) == STATE_POINT_OF_SALE) T_NAV_vStartSimulator();
  {
    // The track scan writes s_CurrentTrack, which other threads read under RES_NAV_DATA.
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_NVRAM_vScanCurrentTrack(&s_CurrentTrack);
  }
  T_NAV_TWR_vInitialScan();
  // First tick after 500 ms, then every 5000 ms.
  s_pUpdateHideStatusTimer = L_TIMER_Start(s_pUpdateHideStatusTimer, 500, 5000, SEMA_TIMER_WAYPOINT_TIMER);
  U_MENU_bRegisterMainActionMenu(Format_Nav_Directories, Setup, MENU_WIPE_NAV_ALL, T_NAV_vWipeNav, FALSE,
                                 M_ADVANCED);
}

// Shows the format notice, stops the keyboard task, erases and re-creates the nav NVRAM, shuts
// down keeping two ids, and exits.
[[noreturn]] void s_vWipeFlash() {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  U_VIEW_bRegisterLayer(T_NAV_vBusyFormatNoticeDisplay, CONFIRM_MENU_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  T_VIEW_vRequestExpeditedViewUpdate();
  // One second for the view task to draw the notice.
  s_vSleep(1000000);
  // The keyboard task is stopped before the erase.
  L_TASK_Terminate(KBDTASK);
  T_NAV_NVRAM_vErase();
  T_NAV_NVRAM_vInit();
  // The list of ids kept through the shutdown ends in 0.
  FOURCHARID aKeep[] = {DBID_TVUE, DBID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aKeep);
  lm_exit(__FILE__, __LINE__, 5);
  // Waits forever should the exit return, to keep the noreturn promise.
  for (;;) pause();
}

// Handles one mailbox message; the caller passes each message to H_MEMORY_vDumpMail afterward,
// including those ignored after shutdown.
void s_vMessage(MSGHEADER* pHeader) {
  const auto* pMsg = reinterpret_cast<const GENERIC_MESSAGE*>(pHeader);
  if (s_bShutDown) return;  // idle after the shutdown: messages are only disposed of
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      T_NAV_GROUP_vShutdown();
      // After the group's shutdown the flag makes later messages and timers do nothing.
      s_bShutDown = TRUE;
      break;
    case CMD_ID_RESET_POS:
      T_NAV_vSetDefaultSettings(TRUE);
      break;
    case CMD_ID_NEW_DATA:
      s_vNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_KEY_CHANGE:
      s_vKey(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_RUN_SYSTEM:
      s_vRunSystem();
      break;
    case CMD_ID_NAV_WIPE_FLASH:
      // Does not return, so the fall into default is never reached.
      s_vWipeFlash();
    default:
      break;
  }
}

void s_vDrawNotice(BITMAP* pBitmap, LANGUAGE_TEXT pText) {
  // A Unicode language needs the Unicode font; any other uses the bold Latin font.
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
  U_DIALOG_vDrawDialog(pBitmap, s_zText(pText), pFont, nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_CENTER);
}

// Combination views: the sonar's own panes, drawn by the sonar history:
// the 2-D pane and the flasher beside the chart.
DRAW_FUNCTION* const s_pfnSonarSplitPane = T_N_HISTORY_vDrawSonarSplit;
// Registered as the left pane of the ice flasher combination.
DRAW_FUNCTION* const s_pfnFlasherPane = T_N_HISTORY_vDrawCircularFlasher;

}  // namespace

// --- the task ---------------------------------------------------------------------------

BOOLEAN T_NAV_bWipeFlash(void) { s_vWipeFlash(); }

// The task's entry. It registers its mailbox and settings, sets defaults, prepares the track and
// route, then waits forever on six semaphores.
void T_NAV_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_NAV_vMain", static_cast<long>(::syscall(SYS_gettid)));
  // Allocated here and not started; s_vRestartAutoZoom starts it.
  s_clkAutoZoom = L_TIMER_Allocate();
  // A TRUE return from registering the mailbox id is treated as fatal.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TNAV, M_NAV, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Nav Task Mailbox");
  }
  s_bUpdateHideStatus.store(TRUE);
  s_fDistTraveled.store(-1.0f);
  s_u32NavStartTime.store(0);
  // Allocated here; s_vRunSystem starts it.
  s_pUpdateHideStatusTimer = L_TIMER_Allocate();
  if (s_pUpdateHideStatusTimer == nullptr) {
    s_vFatal(__LINE__, "Could allocate waypoint management hide status timer");
  }
  s_u32CurrentLanguage = s_u32FetchU32(DBID_SLNG, 0);
  s_vRegister(DBID_SLNG);

  // Unforced defaults keep stored settings and fill missing ones.
  T_NAV_vSetDefaultSettings(FALSE);
  T_NAV_ALARM_vInit();

  s_vRegister(DBID_CVEW);
  s_vRegister(DBID_CNDA);
  s_vRegister(DBID_CVAS);
  s_vRegister(DBID_SCCP);
  H_DATABASE_bUpdateEverythingBoolean(DBID_CCNC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SCTV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_IARO, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_IARA, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_IAZR, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueBoolean(DBID_KZHD, FALSE, P_NORMAL);

  s_vRegister(DBID_SNHL);
  BOOLEAN bIce = FALSE;
  // Taken from the store before the mailbox registration, so a change that arrives later reaches
  // s_vNewData.
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  s_bInIceMode.store(bIce);
  s_vRegister(DBID_SICE);

  {
    // The current track and route are reset under the same lock as the scan, for readers on other
    // threads.
    L_MUTEX_Guard guard(RES_NAV_DATA);
    U_NAV_vClearTrack(&s_CurrentTrack.sHeader);
    s_CurrentRoute = ROUTE{};
    s_CurrentRoute.bRtNotShared = TRUE;
    T_NAV_vInitTracksWaypointsRoutes();
  }

  s_bLastWaypointMenuCreated.store(FALSE);
  s_bCursorToWaypointMenuCreated.store(FALSE);
  s_bLastRouteMenuCreated.store(FALSE);
  s_bCurrentActiveRouteMenuCreated.store(FALSE);
  s_vRegister(DBID_CLWC);
  s_vRegister(DBID_CLRT);
  // "CCRT" starts at -1, no active route, before the task registers for it.
  H_DATABASE_bUpdateEverythingS32(DBID_CCRT, -1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_vRegister(DBID_CCRT);
  for (FOURCHARID id : s_aRoutesUnderCursorIds) s_vRegister(id);
  s_vRegister(DBID_CMNU);
  // Read after registering, so the key mode's later changes arrive as messages.
  s_eCurrentMenu = s_u32FetchU32(DBID_CMNU, NO_MENU);

  // The chart's patterns and point bitmaps; a slot that fails leaves the
  // later ones unprepared.
  if (NAV_PATTERNS_bInit()) {
    log_me("[%d]%s: chart patterns and bitmaps ready", __LINE__, "T_NAV_vMain");
  }

  // Zero-terminated list for L_SEMA_WaitMultiple.
  static constexpr SEMA aWaitList[] = {SEMA_MBOX_NAV,
                                       SEMA_TIMER_NAV,
                                       SEMA_TIMER_WAYPOINT_TIMER,
                                       SEMA_GPS_DETECTED,
                                       SEMA_NAVI_AUTOZOOM_RESTORE,
                                       SEMA_CURSOR_STOP,
                                       0};
  for (;;) {
    const SEMA sema = L_SEMA_WaitMultiple(aWaitList);
    if (sema == SEMA_MBOX_NAV) {
      MSGHEADER* pHeader;
      // The mailbox is drained completely on each signal.
      while ((pHeader = L_MBOX_Receive(M_NAV)) != nullptr) {
        s_vMessage(pHeader);
        H_MEMORY_vDumpMail(pHeader);
      }
      continue;
    }
    // After shutdown the mailbox is still drained above, but the timer and GPS signals are
    // ignored.
    if (s_bShutDown) continue;
    switch (sema) {
      case SEMA_TIMER_NAV:
        T_NAV_vHandleUpdateNAVUITimer();
        T_NAV_vHandleUpdateTimer();
        break;
      case SEMA_TIMER_WAYPOINT_TIMER:
        // Exchange clears the request as it takes it.
        if (s_bUpdateHideStatus.exchange(FALSE)) T_NAV_GROUP_vCheckWaypointInVisibleGroup();
        break;
      case SEMA_GPS_DETECTED:
        s_vGpsDetected();
        break;
      case SEMA_NAVI_AUTOZOOM_RESTORE:
        // Auto-zoom restore is announced through "IAZR".
        if (s_clkAutoZoom != nullptr) H_DATABASE_bUpdateValueBoolean(DBID_IAZR, TRUE, P_NORMAL);
        break;
      case SEMA_CURSOR_STOP:
        // The snap replays only if it was armed, the timer exists and no cursor key is held.
        if (s_bChartSnapEnable && s_clkChartSnap != nullptr && !s_bCursorMoveKeyDown) {
          s_bChartSnapEnable = FALSE;
          T_NAV_vHandleCursor(s_lastCursorKeyChange.cursor, s_lastCursorKeyChange.count,
                              s_lastCursorKeyChange.state);
        }
        break;
      default:
        break;
    }
  }
}

// Forced (factory) defaults write at P_NORMAL and overwrite stored values; unforced ones write at
// P_DEFAULT_SETTING and keep them.
void T_NAV_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults) {
  const DEFAULTS d{bForceFactoryDefaults, bForceFactoryDefaults ? U32{P_NORMAL} : U32{P_DEFAULT_SETTING}};
  // Domestic models default in feet, others in metres.
  const UNIT_TYPE eDistance = MODEL_bDomesticModel() ? U_FEET : U_METRES;
  // Picks the metre or feet figure for the model and converts it to the internal unit; for
  // example, a domestic model takes 16 ft for the track distance.
  auto distance = [&](double dMetres, double dFeet) {
    return static_cast<float>(
        dConvertToInternal(eDistance == U_FEET ? dFeet : dMetres, D_DISTANCE, eDistance));
  };
  // Ice mode as stored: at the start the task has not taken its copy yet.
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  // Only forced defaults reset the waypoint icon (by model) and "STOS".
  if (d.bForce) {
    H_DATABASE_bUpdateEverythingU32(DBID_SWDI, MODEL_bIceModel() ? kFirstIceIcon : 0, P_NORMAL, D_UNKNOWN,
                                    nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingBoolean(DBID_STOS, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  d.u32(DBID_SUHD, U_DEG_TRUE, D_UNITS);
  d.u32(DBID_SCUV, FALSE);
  d.s32(DBID_SNTI, 1, D_TIME);
  d.f(DBID_SNTD, distance(5, 16), D_DISTANCE);
  d.f(DBID_SNCR, 0.0f, D_DISTANCE);
  d.u32(DBID_SNWP, FALSE);
  d.u32(DBID_SNWD, TRUE);
  d.u32(DBID_SSCW, 266);
  d.u32(DBID_SSDW, 266);
  d.f(DBID_SNAO, distance(100, 300), D_DISTANCE);
  d.f(DBID_SNAA, distance(50, 150), D_DISTANCE);
  d.f(DBID_CNDA, 0.0f, D_DISTANCE);
  d.u32(DBID_SDTM, 0);
  d.u32(DBID_SCCP, 1);
  d.u32(DBID_SPVO, TRUE);
  d.f(DBID_SNGA, 0.0f, D_FLOAT);
  d.u32(DBID_ITWP, kNoWaypoint, D_WAYPOINT);
  d.u32(DBID_IGWP, kNoWaypoint, D_WAYPOINT);
  d.u32(DBID_SNCM, FALSE);
  d.u32(DBID_SNUP, TRUE);

  // The offset speed keeps a valid value unless forced.
  constexpr float kOffsetSpeed = 2.2352045f;  // 5 mph
  float fSpeed = 0.0f;
  BOOLEAN bValid = FALSE;
  if (d.bForce || !H_DATABASE_bFetchFloat(DBID_SNOS, &fSpeed, &bValid, nullptr) || !bValid) {
    H_DATABASE_bUpdateEverythingFloat(DBID_SNOS, kOffsetSpeed, d.u32Priority, D_SPEED, nullptr,
                                      DB_NEVER_STALE);
  } else {
    // The stored speed is passed back, so it stands with its kind set to D_SPEED.
    d.f(DBID_SNOS, fSpeed, D_SPEED);
  }
  // Written only when missing or invalid, unless forced.
  d.fresh(DBID_SVOS, 0, D_UNKNOWN);
  d.fresh(DBID_SAZM, FALSE, D_UNKNOWN);
  d.fresh(DBID_SARS, FALSE, D_UNKNOWN);

  d.u32(DBID_SDST, FALSE);
  d.s32(DBID_SLTZ, -300);
  d.u32(DBID_SIDF, 0);
  d.u32(DBID_SITF, 3);
  d.u32(DBID_SIPF, 6);
  // Bird's-eye scale 18, chart scales 17.
  d.s32(DBID_SNBS, 18);
  d.s32(DBID_SNCS, 17);
  d.s32(DBID_SNCL, 17);
  // Never forced, even on a factory reset.
  const DEFAULTS preview{FALSE, P_DEFAULT_SETTING};
  preview.s32(DBID_INCN, 16);

  // The simulator's start: forced only outside the point-of-sale state.
  S32 s32Lat = 2944465, s32Lon = -8930670;
  // Ice mode and the storage state choose other simulator start positions.
  if (bIce) {
    s32Lat = 5796519;
    s32Lon = -10440756;
  } else if (U_MOVINAND_eGetMovinandState(0) == MOVINAND_STATE_LINTORA) {
    s32Lat = 4030779;
    s32Lon = -9350309;
  }
  U32 u32State = 0;
  // The position is forced only when the state fetches and is not point of sale; otherwise it is a
  // plain default.
  const bool bForcePosition = d.bForce && H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) &&
                              u32State != STATE_POINT_OF_SALE;
  const DEFAULTS position{bForcePosition ? TRUE : FALSE,
                          bForcePosition ? U32{P_NORMAL} : U32{P_DEFAULT_SETTING}};
  position.s32(DBID_SNLT, s32Lat, D_POSITION_LAT_MM);
  position.s32(DBID_SNLN, s32Lon, D_POSITION_LON_MM);

  d.u32(DBID_SNTV, 0xFFFFFFFF);
  d.u32(DBID_SNV2, 0xFFFFFFFF);
  for (FOURCHARID id :
       {DBID_SNS1, DBID_SNS2, DBID_SNS3, DBID_SNS4, DBID_SNS5, DBID_SNS6, DBID_SNS7, DBID_SNS8}) {
    d.u32(id, 0);
  }
  for (FOURCHARID id :
       {DBID_SNC1, DBID_SNC2, DBID_SNC3, DBID_SNC4, DBID_SNC5, DBID_SNC6, DBID_SNC7, DBID_SNC8}) {
    d.u32(id, 0);
  }
  d.u32(DBID_SNRC, 0);
  d.u32(DBID_SNDC, 0);
  d.u32(DBID_SNDS, 0);
  d.u32(DBID_SNDV, 0xFFFFFFFF);
  d.u32(DBID_SNCC, 9);
  d.u32(DBID_SNCP, 3);

  // The editor and groups reset at the same priority.
  T_NAV_EDIT_vReset(d.u32Priority);
  T_NAV_GROUP_vReset(d.u32Priority);

  // Ends any navigation, restarts the auto-zoom timer and clears the man-overboard waypoint.
  T_NAV_vEndNavigationNow();
  s_vRestartAutoZoom();
  s_u16MOBWaypoint.store(0xFFFF);

  // Clears grid and target waypoints at P_NORMAL even when not forced, and removes their Remove
  // items from all twelve panes.
  H_DATABASE_bUpdateValueU32(DBID_IGWP, kNoWaypoint, P_NORMAL);
  s_vUnregisterHotItem(Remove_Grid, s_aNavViews, 12);
  H_DATABASE_bUpdateValueU32(DBID_ITWP, kNoWaypoint, P_NORMAL);
  s_vUnregisterHotItem(Remove_Target, s_aNavViews, 12);

  // In ice mode the two chart views are first written the other way round;
  // the second writes, at the same priority, stand.
  auto view = [&](FOURCHARID id, BOOLEAN b) {
    H_DATABASE_bUpdateEverythingBoolean(id, b, d.u32Priority, D_UNKNOWN, Track_View, DB_NEVER_STALE);
  };
  // In ice mode the ice chart view is written TRUE and then FALSE below; the later writes are the
  // ones that stand.
  if (bIce) {
    view(DBID_SV17, TRUE);
    view(DBID_SVNA, FALSE);
  }
  view(DBID_SV17, FALSE);
  view(DBID_SVNA, TRUE);
  d.u32(DBID_SVHI, bIce ? FALSE : TRUE, D_UNKNOWN, Birds_Eye_View);
  d.u32(DBID_SVCB, bIce ? FALSE : TRUE, D_UNKNOWN, Track_Birds_Eye_Combo_View);
  d.s32(DBID_SZCB, 50, D_UNKNOWN, Chart_Birds_Eye_Combo_View);
  d.u32(DBID_SVCC, bIce ? FALSE : TRUE, D_UNKNOWN, Chart_Chart_Combo_View);
  d.u32(DBID_SV20, FALSE, D_UNKNOWN, Chart_Chart_Combo_View);
  d.s32(DBID_SZCC, 50, D_UNKNOWN, Chart_Chart_Combo_View);
  d.u32(DBID_SV19, bIce ? FALSE : TRUE, D_UNKNOWN, Track_Sonar_Combo_View);
  d.u32(DBID_SVCO, bIce ? TRUE : FALSE, D_UNKNOWN, Track_Sonar_Combo_View);
  d.s32(DBID_SZCO, 40, D_UNKNOWN, Chart_2D_Combo_View);
  d.u32(DBID_SVIC, FALSE, D_UNKNOWN, Chart_Instrument_View);
  d.u32(DBID_SVI2, FALSE, D_UNKNOWN, Chart_BE_Instrument_View);
  d.s32(DBID_SZI2, 50, D_UNKNOWN, Chart_BE_Instrument_View);

  // The four offset floats and the zoom, speed and count values are zeroed on every call, forced
  // or not.
  for (FOURCHARID id : {DBID_OSXS, DBID_OSYS, DBID_OSXL, DBID_OSYL})
    H_DATABASE_bUpdateValueFloat(id, 0.0f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_KZMC, 0, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_KZLC, 0, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(DBID_KSMC, 0.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(DBID_KSLC, 0.0f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_KTMC, 0, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_KTLC, 0, P_NORMAL);
  // With tracking enabled "CTRE" is set TRUE; otherwise the track is started.
  if (s_bTrackEnable.load()) {
    H_DATABASE_bUpdateValueBoolean(DBID_CTRE, TRUE, P_NORMAL);
  } else {
    T_NAV_vStartTrack();
  }
}

// --- views ---------------------------------------------------------------------------

BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID eView) {
  // UNKNOWN_VIEW reads "CVEW" directly, not U_VIEW_eCurrentView, and is NO_VIEW_PRIORITY when the
  // fetch writes nothing.
  LAYER_ID e = eView;
  if (e == UNKNOWN_VIEW) {
    S32 s32View = NO_VIEW_PRIORITY;
    H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
    e = LAYER_ID(s32View);
  }
  return e == CHART_INSTRUMENT_VIEW_PRIORITY || e == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY ? TRUE
                                                                                                   : FALSE;
}

BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  // TRUE for the full bird's-eye view, or for the left pane of the two bird's-eye combinations.
  const LAYER_ID e = s_eView(eView);
  if (e == BIRDS_EYE_VIEW_PRIORITY) return TRUE;
  if (e == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY || e == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) {
    return s_eSplit(eSplit) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bIsMyView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  // Full chart views are TRUE in any split. The sonar combinations count only their right pane,
  // and the chart-on-left view its left pane.
  switch (s_eView(eView)) {
    case CHART_VIEW_PRIORITY:
    case CHART_ICE_VIEW_PRIORITY:
    case BIRDS_EYE_VIEW_PRIORITY:
    case CHART_INSTRUMENT_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY:
      return TRUE;
    case CHART_PLUS_2D_VIEW_PRIORITY:
    case CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY:
    case CHART_PLUS_2D_ICE_VIEW_PRIORITY:
      return s_eSplit(eSplit) == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    case CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY:
      return s_eSplit(eSplit) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  // Unlike T_NAV_bIsMyView, the bird's-eye view is not listed, and the bird's-eye combinations
  // count only their right pane.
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

BOOLEAN T_NAV_bIsMyChartMainView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  // As the chart cursor test, but the chart-on-left view is not listed.
  switch (s_eView(eView)) {
    case CHART_VIEW_PRIORITY:
    case CHART_INSTRUMENT_VIEW_PRIORITY:
    case CHART_ICE_VIEW_PRIORITY:
      return TRUE;
    case CHART_PLUS_2D_VIEW_PRIORITY:
    case CHART_PLUS_2D_ICE_VIEW_PRIORITY:
    case CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY:
    case CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY:
      return s_eSplit(eSplit) == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_bIsMyChartView(LAYER_ID eView) {
  // The combinations count in any split except the flasher and chart-on-left views, which test the
  // current split, not a passed one.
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
  // The combination without instruments counts in any split; the instrument combination only in
  // its left pane.
  const LAYER_ID e = s_eView(eView);
  if (e == BIRDS_EYE_VIEW_PRIORITY || e == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY) return TRUE;
  if (e == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) {
    return s_eSplit(UNKNOWN_SPLIT) == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
  }
  return FALSE;
}

// --- combination views and notices -----------------------------------------------------

void T_NAV_vEnableSonarDisplays(BOOLEAN bEnable, U32 u32Transducer) {
  (void)u32Transducer;  // chooses nothing more
  // In demo mode during normal run or startup, an invalid transducer, -1 or 0 in "ITXD" leaves the
  // registrations unchanged.
  const U32 u32State = s_u32FetchU32(DBID_CCST, STATE_NORMAL_RUN);
  BOOLEAN bDemo = FALSE;
  if ((u32State == STATE_NORMAL_RUN || u32State == STATE_STARTUP) &&
      H_DATABASE_bFetchBoolean(DBID_SDEN, &bDemo, nullptr, nullptr) && bDemo) {
    S32 s32Transducer = 0;
    BOOLEAN bValid = FALSE;
    if (!H_DATABASE_bFetchS32(DBID_ITXD, &s32Transducer, &bValid, nullptr) || !bValid ||
        s32Transducer == -1 || s32Transducer == 0) {
      return;
    }
  }
  const BOOLEAN bIce = s_bInIceMode.load();
  auto split = [](DRAW_FUNCTION* pfnLeft, LAYER_ID view, FOURCHARID control, FOURCHARID splitControl) {
    U_VIEW_bRegisterLayerSplit(pfnLeft, view, USED_BY_NONE, 0, control, TRUE, nullptr, nullptr,
                               Optional_Accessory_Required, SPLIT_LEFT_WINDOW, splitControl);
    U_VIEW_bRegisterLayerSplit(T_CHART_vDrawChartView, view, USED_BY_NONE, 0, control, TRUE, nullptr, nullptr,
                               Optional_Accessory_Required, SPLIT_RIGHT_WINDOW, splitControl);
  };
  // Enabling registers the 2-D combination once and, in ice mode, the flasher combination once.
  if (bEnable) {
    if (!s_bComboViewRegistered.load()) {
      split(s_pfnSonarSplitPane, bIce ? CHART_PLUS_2D_ICE_VIEW_PRIORITY : CHART_PLUS_2D_VIEW_PRIORITY,
            bIce ? DBID_SV19 : DBID_SVCO, DBID_SZCO);
      s_bComboViewRegistered.store(TRUE);
    }
    if (bIce && !s_bChartFlasherViewRegistered.load()) {
      split(s_pfnFlasherPane, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, DBID_SV18, DBID_SZGZ);
      s_bChartFlasherViewRegistered.store(TRUE);
    }
    return;
  }
  // Disabling removes both 2-D views, normal and ice, since either may be the one that was
  // registered.
  if (s_bComboViewRegistered.load()) {
    for (LAYER_ID view : {CHART_PLUS_2D_VIEW_PRIORITY, CHART_PLUS_2D_ICE_VIEW_PRIORITY}) {
      U_VIEW_bUnRegisterLayerSplit(view, SPLIT_LEFT_WINDOW);
      U_VIEW_bUnRegisterLayerSplit(view, SPLIT_RIGHT_WINDOW);
    }
    s_bComboViewRegistered.store(FALSE);
  }
  if (s_bChartFlasherViewRegistered.load()) {
    U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
    s_bChartFlasherViewRegistered.store(FALSE);
  }
}

// The draw functions of three notices, drawn as a centred dialog.
void T_NAV_vBusyNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  s_vDrawNotice(pBitmap, Processing_wait);
}
void T_NAV_vBusyFormatNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  s_vDrawNotice(pBitmap, Format_Wait_Warning);
}
void T_NAV_vTrackMemoryWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  s_vDrawNotice(pBitmap, TrackMemoryWarning);
}

// Shows the busy notice and waits for the view task to draw it; T_NAV_vStopBusy removes it.
void T_NAV_vStartBusy(void) {
  s_bProcessingData.store(TRUE);
  U_VIEW_bRegisterLayer(T_NAV_vBusyNoticeDisplay, NOTE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  T_VIEW_vRequestExpeditedViewUpdate();
  // A second for the view task to draw the notice.
  if (T_NAV_BUSY_PAUSE_FN* pfn = s_pfnBusyPause.load()) {
    // A test's pause runs in place of the second.
    pfn();
  } else {
    s_vSleep(1000000);
  }
}

void T_NAV_vSetBusyPauseForTest(T_NAV_BUSY_PAUSE_FN* pfnPause) { s_pfnBusyPause.store(pfnPause); }

// Clears the flag and removes the note layer.
void T_NAV_vStopBusy(void) {
  s_bProcessingData.store(FALSE);
  U_VIEW_bUnRegisterLayer(NOTE_LAYER);
}

void T_NAV_vRefreshBusy(void) {}

BOOLEAN T_NAV_bIsBusyNotice(void) { return s_bProcessingData.load(); }
// Changes only the flag; the note layer is left as it is.
void T_NAV_vSetBusyNotice(BOOLEAN bNotice) { s_bProcessingData.store(bNotice); }

// --- queries ------------------------------------------------------------------------------

ROUTE* T_NAV_pGetCurrentRoute(void) { return &s_CurrentRoute; }
// Returned without locking; readers on other threads take RES_NAV_DATA around their use.
TRACK* T_NAV_pGetCurrentTrackPtr(void) { return &s_CurrentTrack; }

// 0xFFFF means no man-overboard waypoint.
BOOLEAN T_NAV_bIsMOBInProgress(void) { return s_u16MOBWaypoint.load() != 0xFFFF ? TRUE : FALSE; }
U16 T_NAV_u16GetMOBWaypoint(void) { return s_u16MOBWaypoint.load(); }
void T_NAV_vSetMOBWaypointForTest(U16 u16Waypoint) { s_u16MOBWaypoint.store(u16Waypoint); }

BOOLEAN T_NAV_bGPSDetected(void) { return s_b_GPSDetected.load(); }
BOOLEAN T_NAV_bIsAISAvailable(void) { return s_bAISMenusRegistered.load(); }
void T_NAV_vActivateUpdateHideStatus(void) { s_bUpdateHideStatus.store(TRUE); }
void T_NAV_vUpdateChartMenu(void) {}

void T_NAV_vDeleteRouteMenuInXPressMenu(ROUTE* pRoute) {
  if (T_NAV_bCompareRoutes1(&s_CurrentRoute, pRoute)) T_NAV_vEndNavigationNow();
}

// Comparators on float pairs ordering by the first element: -1, 0 or 1 as X is less, equal or
// greater.
int T_NAV_iProximitySortBoat(const float* X, const float* Y) {
  if (X[0] == Y[0]) return 0;
  return X[0] > Y[0] ? 1 : -1;
}

// The same, ordering by the second element.
int T_NAV_iProximitySortCenter(const float* X, const float* Y) {
  if (X[1] == Y[1]) return 0;
  return X[1] > Y[1] ? 1 : -1;
}

// --- distances from the boat ---------------------------------------------------------------

FLOAT T_NAV_fDistanceBetweenPoints(const POINT* pptA, const POINT* pptB) {
  // The bearing from A to B is found first, because the distance calculation takes it with both
  // points in degrees; the result is converted from nautical miles.
  DOUBLE dBearing = 0.0;
  nv_RouteAngle(pptA, pptB, &dBearing);
  tag_position a{}, b{};
  nv_MeterToDegr(pptA, &a);
  nv_MeterToDegr(pptB, &b);
  DOUBLE dNm = 0.0;
  nv_CalcDistance(&a, &b, dBearing, &dNm);
  return dConvertToInternal(dNm, D_DISTANCE, U_NAUT_MILES);
}

void T_NAV_vUpdateCursorDistAndBearing(POINT* pptBoatMM, POINT* pptCursorMM) {
  DOUBLE dBearing = 0.0;
  nv_RouteAngle(pptBoatMM, pptCursorMM, &dBearing);
  // The cursor's bearing and distance from the boat, published never stale.
  H_DATABASE_bUpdateEverythingFloat(DBID_ICBH, static_cast<float>(dBearing), P_NORMAL, D_HEADING, nullptr,
                                    DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_ICBD,
                                    static_cast<float>(T_NAV_fDistanceBetweenPoints(pptBoatMM, pptCursorMM)),
                                    P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
}

// Returns a copy taken under the mutex.
T_NAV_STORE_CALLS T_NAV_sGetStoreCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  return s_calls;
}

// The clears replace all counters in one locked step.
void T_NAV_vClearStoreCalls(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  s_calls = T_NAV_STORE_CALLS{};
}

T_NAV_ACTIONS T_NAV_sGetActions(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  return s_actions;
}

void T_NAV_vClearActions(void) {
  std::lock_guard<std::mutex> lock(s_callsMutex);
  s_actions = T_NAV_ACTIONS{};
}

// Read when the GPS is detected and when defaults are set.
BOOLEAN T_NAV_bTrackEnabled(void) { return s_bTrackEnable.load(); }
void T_NAV_vSetTrackEnableForTest(BOOLEAN bEnable) { s_bTrackEnable.store(bEnable); }
