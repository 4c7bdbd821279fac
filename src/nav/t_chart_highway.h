// The bird's-eye view: the water ahead of the boat in perspective, heading
// up, seen from an eye behind and above the centre. The view draws the
// ground with its perspective latitude and longitude lines (kept in the
// chart's saved background), the overlay of t_nav_highway, the sky and the
// compass. View task only.
//
// The perspective model of scale s ("SNBS", 9-23): the eye stands
// E = 2^(s - 6) mercator metres behind the centre at height E / 2; a ground
// point seen from it, rotated into (l, f) with f ahead, is visible when
// 2l - f <= E, 2l + f >= -E, 2f >= -E and it lies within 4E of the centre.
#pragma once

#include "graphics/grlib/gp_gl.h"
#include "kernel/l_types.h"
#include "nav/nav_view_info.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

// The layer's draw function (T_CHART_vDrawHighwayView) is declared in
// t_chart.h beside the chart view's.

// Sets the frame's eye offset, scale and centre pixel from pNVI->nChartScale,
// the readout column's width and the pane, and publishes them ("IBCX",
// "IBCY", "IBEO", "IBPM", and the pane's right edge "IBCR").
void T_CHART_vCalculateHighwayParameters(NAV_VIEW_INFO* pNVI, S32 s32ClipLeft, S32 s32ClipRight,
                                         LAYER_ID eView);
// The same formulas on their own: 2^(s - 6), and ((859 - X0) / 60) << (32 - s).
S32 T_CHART_nCalculateHighwayEyeOffsetMM(S32 nChartScale);
S32 T_CHART_nCalculateHighwayPixelsPerMMM(S32 nChartScale);

// The visible interval of the line y = nY (X) or x = nX (Y), relative to the
// centre, under the rotation: TRUE when min < max. A line beyond the horizon
// circle has none.
BOOLEAN T_CHART_bPerspectiveLimitsX(S32 nY, S32* nMinX, S32* nMaxX, const GP_ROTCONTEXT* pRotContext,
                                    S32 nEyeOffsetMM);
BOOLEAN T_CHART_bPerspectiveLimitsY(S32 nX, S32* nMinY, S32* nMaxY, const GP_ROTCONTEXT* pRotContext,
                                    S32 nEyeOffsetMM);

// The field-of-view test of a point relative to the centre (64-bit, so a
// point of any distance may be asked); the side test alone (the compass).
BOOLEAN T_CHART_bHighwayVisible(const GP_ROTCONTEXT* pRotContext, S64 x, S64 y, S32 nEyeOffsetMM);
BOOLEAN T_CHART_bHighwayBetweenSides(const GP_ROTCONTEXT* pRotContext, POINT ptRel, S32 nEyeOffsetMM);

// --- test seam ----------------------------------------------------------------------
// How many times the ground and grid were drawn afresh, how many frames
// with a fix were drawn whole; the clearing forgets the saved frame's
// context.
U32 T_CHART_HIGHWAY_u32RendersForTest(void);
U32 T_CHART_HIGHWAY_u32FramesForTest(void);
void T_CHART_HIGHWAY_vClearForTest(void);
