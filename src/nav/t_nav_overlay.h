// The chart overlay: everything drawn over the chart's background (AIS
// targets, rings, grids, circles, routes, tracks, waypoints, proximity
// flags, the boat and the north arrow), its renderers, the manager's
// preview of selected items and the scale-bar rows. View task only.
#pragma once

#include <chrono>
#include <functional>

#include "graphics/g_icon.h"
#include "kernel/l_mutex.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "nav/nav_view_info.h"
#include "navdata/t_nav_twr.h"

// One row of a scale-bar table: the texts of one, two and three steps, the
// unit's name in every language and the step in metres.
typedef struct {
  const char* sNumber;
  const char* sNumber2;
  const char* sNumber3;
  const char* const* sUnits;
  U32 nMeters;
} SCALE_BAR_LENGTHS;

// The row for a chart scale (brought into 9-23) in the user's distance
// units ("SUDS"): kilometres, nautical miles with metres, nautical miles
// with feet, or statute miles.
const SCALE_BAR_LENGTHS* T_NAV_pGetScaleBarLengths(S32 nChartScale);

// The whole overlay of a chart frame; bRenderCursorWaypoint asks for the
// label of the waypoint under the cursor; bLeftPane is not used. Takes
// RES_NAV_DATA, under it RES_AIS_DATA and RES_STATIC_TRACK one at a time.
void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO* pNVI, BOOLEAN bRenderCursorWaypoint, BOOLEAN bLeftPane);

// The manager's preview: the boat and the listed items (waypoint, route
// and track ids ended by 0xFFFF). Takes RES_NAV_DATA for the copy below,
// then draws from it without the lock.
void T_NAV_vDrawChartTwrSelected(NAV_VIEW_INFO* pNVI, U16* pTwrItemsSelected);
// The preview in two steps, for a caller that copies under a hold of its
// own: the listed items copied out of the store (the caller holds
// RES_NAV_DATA), then drawn from the copy in the list's order, the saved
// tracks read from their files under RES_STATIC_TRACK alone. View task
// only: the copy is one static.
void T_NAV_vCopyChartTwrSelected(const NAV_VIEW_INFO* pNVI, const U16* pTwrItemsSelected);
void T_NAV_vDrawChartTwrSelectedCopies(NAV_VIEW_INFO* pNVI);

// --- renderers; all but the boat, the north arrow and the saved-track pass
// expect RES_NAV_DATA held ----------------------------------------------

// A polyline of points relative to the view centre, in the context's
// colour and pen, clipped to the clip limit.
void T_NAV_vRenderPolyLineMM(POINT* pptBuffer, S32 nPointCount, NAV_VIEW_INFO* pNVI);
// A track: points or lines by style (0 points, 1 dashed, 2 solid, 3 wide)
// in a palette colour; gaps never joined.
void T_NAV_vRenderTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style,
                        U32 u32Color);
// Every visible saved track (takes RES_NAV_DATA itself).
void T_NAV_vRenderSavedTracks(NAV_VIEW_INFO* pNVI);
// The route being travelled.
void T_NAV_vRenderRoute(NAV_VIEW_INFO* pNVI);
// A saved route with its name; at most its first 50 points.
void T_NAV_vRenderSavedRoute(ROUTE* pRoute, NAV_VIEW_INFO* pNVI, BOOLEAN bHighlightedRoute);
void T_NAV_vRenderRouteForPopupWindow(ROUTE* pRoute, NAV_VIEW_INFO* pNVI);
// A waypoint: icon, casting ring, name shortened to its declutter room (a
// room beyond the clip limit is ample), and its place in the proximity list.
void T_NAV_vRenderWaypoint(S32 nIndex, WAYPOINT* pWaypoint, NAV_VIEW_INFO* pNVI, S32 s32DeclutterWaypoint);
void T_NAV_vDrawCastingRings(NAV_VIEW_INFO* pNVI, POINT* pt);
void T_NAV_vRenderWaypointGrid(NAV_VIEW_INFO* pNVI);
// One proximity flag at a pixel with a distance in the internal unit.
void T_NAV_vDrawProximityFlag(NAV_VIEW_INFO* pNVI, POINT* pt, float WP_Dist);
// The boat with its course projection and heading line; no lock.
void T_NAV_vRenderBoat(NAV_VIEW_INFO* pNVI);
void T_NAV_vRenderNupArrow(NAV_VIEW_INFO* pNVI);

// The distance text of a proximity flag for a distance in metres and a
// distance unit (the "SUDS" value); the text's buffer holds 32 bytes.
void T_NAV_vFormatProximityDistance(double dMeters, U32 u32Units, char* sText);

// --- shared with the bird's-eye overlay --------------------------------------------

// The symbol class of an AIS ship type, as both views draw it.
enum : U32 {
  T_NAV_AIS_DREDGE = 0,  // dredgers, divers, special work (20-29, 33, 34, 38, 39, 54-59)
  T_NAV_AIS_CARGO,       // cargo and tankers (40-49, 53, 70-89)
  T_NAV_AIS_PASSENGER,   // passenger (30, 37, 60-69)
  T_NAV_AIS_TUG,         // tugs and tenders (50, 52)
  T_NAV_AIS_LAW,         // law enforcement (35)
  T_NAV_AIS_TOW,         // towing (31, 32)
  T_NAV_AIS_SAIL,        // sailing (36)
  T_NAV_AIS_UNKNOWN,     // any other
  T_NAV_AIS_CLASSES
};
U32 T_NAV_u32AisShipClass(U32 u32ShipType);
// The symbols of one class.
typedef struct {
  const ICON* pNormal;
  const ICON* pGrey;  // not heard for more than 10 minutes
  const ICON* pRed;   // in collision alarm
} T_NAV_AIS_ICONS;
// The legs of the saved route followed that the route travelled skips
// (RES_NAV_DATA held), each as its two waypoint slots: the leg from the
// travelled route's first waypoint to the followed route's first when that
// one is skipped, then every leg of the followed route with a skipped end.
void T_NAV_vForEachSkippedLeg(const ROUTE* pTravelled, const ROUTE* pFollowed,
                              const std::function<void(U16, U16)>& fnLeg);
// A track's palette colour for the palette "SPAL": 15 becomes 0 on palette
// 1, 12 becomes 15 on palette 2, 0 becomes 15 on palette 3.
S32 T_NAV_s32TrackColour(U32 u32Color);
// The pen of a track's lines: its colour, and a dashed (style 1) or wide
// (style 3) pen; style 0 (points) sets none.
void T_NAV_vSetTrackPen(GR_CONTEXT* gc, U32 u32Style, U32 u32Color);

// RES_NAV_DATA held for a scope by the chart's drawing (its copies and
// small drawings), the time it is held counted for the benchmarks.
class T_NAV_OVERLAY_NavDataHold {
 public:
  T_NAV_OVERLAY_NavDataHold();
  ~T_NAV_OVERLAY_NavDataHold();
  T_NAV_OVERLAY_NavDataHold(const T_NAV_OVERLAY_NavDataHold&) = delete;
  T_NAV_OVERLAY_NavDataHold& operator=(const T_NAV_OVERLAY_NavDataHold&) = delete;

 private:
  L_MUTEX_Guard m_guard;                       // the lock, held
  std::chrono::steady_clock::time_point m_t0;  // when it was taken
};

// --- test seam ---------------------------------------------------------------------
// The proximity list as the last overlay left it.
U32 T_NAV_OVERLAY_u32ProximityCountForTest(void);
void T_NAV_OVERLAY_vClearProximityForTest(void);
// Nanoseconds the chart overlay and the preview have held RES_NAV_DATA
// (through T_NAV_OVERLAY_NavDataHold) since the start.
U64 T_NAV_OVERLAY_u64NavDataHeldNsForTest(void);
// How many times a saved track has been read and drawn from its file
// rather than from its kept pixels.
U32 T_NAV_OVERLAY_u32SavedTracksDrawnForTest(void);
