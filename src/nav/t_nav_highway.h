// The bird's-eye overlay: everything on the water ahead of the boat drawn in
// the perspective of the bird's-eye view (target rings, waypoint grid,
// drift, arrival and off-course limits, the route travelled, tracks,
// waypoints, AIS targets and the boat), and the compass of posts along its
// horizon. Run by the view (t_chart_highway) in the view task, once a frame.
// Positions are mercator metres; "relative" means relative to the frame's
// centre, the east-west difference wrapped.
#pragma once

#include "graphics/g_icon.h"
#include "kernel/l_types.h"
#include "nav/nav_view_info.h"
#include "nav/t_nav_overlay.h"
#include "navdata/t_nav_twr.h"

// Everything on the water, after the view's background and before its sky.
// Takes RES_NAV_DATA for all but the boat, under it RES_AIS_DATA and the
// saved-track lock one at a time.
void T_NAV_vDrawHighwayOverlay(NAV_VIEW_INFO* pNVI);
// The posts every 5 degrees along the horizon, each 15 degrees labelled;
// magnetic when the heading unit says so. After the sky.
void T_NAV_vDrawHighwayCompass(NAV_VIEW_INFO* pNVI);

// A polyline of relative points in the caller's colour (brush 2), cut to the
// field of view. RES_NAV_DATA need not be held.
void T_NAV_vRenderPerspectivePolyLineMM(POINT* pptBuffer, S32 nPointCount, NAV_VIEW_INFO* pNVI);
// One track: dots shrinking toward the horizon (style 0) or lines (1
// dashed, 2 solid, 3 wide) in a palette colour; gaps never joined; the
// current track also joined to the boat. The caller holds the track's lock.
void T_NAV_vRenderPerspectiveTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style,
                                   U32 u32Color);
// The legs of the followed saved route that the route travelled skips
// (RES_NAV_DATA held).
void T_NAV_vRenderPerspectiveSkipedLeg(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI);

// The symbols of an AIS ship type's class in this view.
T_NAV_AIS_ICONS T_NAV_sGetAisPerspetiveIcon(U32 u32ShipType);

// --- test seam ---------------------------------------------------------------------
// The compass edge the last frame's boat was tested against (480: none).
U32 T_NAV_HIGHWAY_u32BirdeyeEdgeForTest(void);
