// The navigation task's own state, shared by the files of its module
// (t_nav, t_nav_update, t_nav_route, t_nav_cursor, t_nav_menu). Nothing outside the module includes
// this: other subsystems reach the state through nav/t_nav.h.
//
// The current route, its drawn points and the current track are guarded by
// RES_NAV_DATA. What is written in one thread and read in another without
// that lock is atomic.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "graphics/g_types.h"
#include "kernel/l_timer.h"
#include "kernel/l_types.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace nav_task {

// The views and panes that carry the chart's hot menus (12), and the 2-D
// chart panes among them (9).
extern const VIEW_AND_SPLIT s_aNavViews[12];
extern const VIEW_AND_SPLIT s_aChartViews[9];

extern ROUTE s_CurrentRoute;  // the route navigated (RES_NAV_DATA)
extern TRACK s_CurrentTrack;  // the current track ring (RES_NAV_DATA)

extern std::atomic<BOOLEAN> s_bTrackEnable;  // the current track is recorded
extern std::atomic<BOOLEAN> s_bInIceMode;    // ice-fishing mode

// The track-memory warning (layer 268): the track is nearly full, and the
// warning is shown. Both are set while the EXIT key takes it down.
extern std::atomic<BOOLEAN> s_bTrackingMemoryWarning;
extern std::atomic<BOOLEAN> s_bTrackingMemoryWarningDisplayed;

// The present leg and the navigation's start (RES_NAV_DATA where the route
// operations write them; the update reads them in the navigation task).
extern POINT s_ptOWT;                       // where the present leg was started
extern U32 s_u32TimeOWT;                    // "IDTM" when it was started
extern std::atomic<U32> s_u32NavStartTime;  // "IDTM" at the navigation's start, 0 until known
extern std::atomic<float> s_fDistTraveled;  // metres while navigating, -1 otherwise

// The routes under the cursor's waypoint, newest first (-1 none), as the
// routes-under-cursor items show them (s_menuStateLock).
extern S32 s_aRoutesUnderCursor[5];
// The current view, and its pane as the routes-under-cursor items take it.
void s_vViewAndPane(LAYER_ID* pView, SPLIT_WINDOW_TYPE* pSplit);

// Takes the track-memory warning down (layer and EXIT key).
void s_vTakeDownTrackMemoryWarning();

// The test seam's counters (t_nav.h): one counted, or the record changed
// under the counters' lock.
void s_vCountAction(U32 T_NAV_ACTIONS::*pu32Counter);
void s_vCountStoreCall(U32 T_NAV_STORE_CALLS::*pu32Counter);
void s_vAct(const std::function<void(T_NAV_ACTIONS&)>& fnChange);
void s_vRecord(const std::function<void(T_NAV_STORE_CALLS&)>& fnChange);
void s_vRecordRouteArrayCall(U16 u16Slot);

// The auto-zoom restore timer (5 s one-shot on semaphore 231).
extern CLKBLK* s_clkAutoZoom;
void s_vRestartAutoZoom();

// A hot menu item removed from every pane of a list.
void s_vUnregisterHotItem(LANGUAGE_TEXT pName, const VIEW_AND_SPLIT* pViews, size_t nViews);
// "Clear Current Track" and "Save Current Track" on the 12 chart panes.
void s_vRegisterTrackHotItems();
// The "Reverse" item of the route being travelled: removed from the 12
// panes, its flag cleared.
void s_vUnregisterReverseItem();

// The text of a language table in the current language.
const char* s_zText(LANGUAGE_TEXT pTable);

// A settings value, or the default when the entry cannot be fetched.
U32 s_u32FetchU32(FOURCHARID id, U32 u32Default);

// The boat's position ("ILON", "ILAT"): FALSE when either is missing, not
// valid or 0.
BOOLEAN s_bBoatPosition(POINT* pptBoat);

// The depth at the boat in hundredths of a metre for a waypoint or track
// point: "IDEP" when valid, at most 655.35 m; 0 without it.
U16 s_u16DepthCm();

// The good or the bad key click.
void s_vClick(BOOLEAN bGood);

// A waypoint's name as the store keeps it (copied under RES_NAV_DATA),
// ended for either text form; empty for a slot beyond the array.
struct NAME {
  char ac[24] = {};
};
NAME s_waypointName(U32 u32Slot);

// A position in degrees shifted into the user's datum ("SDTM") when it can
// be fetched.
tag_position s_posInUserDatum(const tag_position& wgs);

// The menu state written from several threads: the routes under the
// cursor's waypoint (s_aRoutesUnderCursor), the registered flags of their
// items and the flags of the menu items that come and go. Taken after
// RES_NAV_DATA when both are held, never the other way round; the store is
// asked before it is taken.
extern std::recursive_mutex s_menuStateLock;
typedef std::lock_guard<std::recursive_mutex> MENU_STATE_GUARD;

// The menu items that come and go: registered or not (s_menuStateLock
// around a check and its change), and the name "Cursor To Waypoint" was
// registered under.
extern std::atomic<BOOLEAN> s_bLastWaypointMenuCreated;
extern std::atomic<BOOLEAN> s_bCursorToWaypointMenuCreated;
extern std::atomic<BOOLEAN> s_bLastRouteMenuCreated;
extern std::atomic<BOOLEAN> s_bCurrentActiveRouteMenuCreated;
extern std::atomic<LANGUAGE_TEXT> s_pCursorToWaypointMenuName;
extern std::atomic<BOOLEAN> s_bAISMenusRegistered;

// Fills s_aRoutesUnderCursor with the saved routes using the waypoint,
// newest first; their number.
U32 s_u32FillRoutesUnderCursor(U32 u32Waypoint);
// Registers the routes-under-cursor item of every slot holding a route.
void s_vRegisterRoutesUnderCursor(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);

}  // namespace nav_task
