// The chart's latitude and longitude lines and its vertical scale bar,
// drawn on a full render of the chart view and the manager's preview.
#pragma once

#include "graphics/g_fonts.h"
#include "nav/datum.h"
#include "nav/nav_view_info.h"
#include "nav/navmath.h"

// The latitude and longitude lines of the pane.
void T_CHART_vRenderLatLonLines(NAV_VIEW_INFO* pNVI);
// One latitude and one longitude line through the grid point (degrees in
// the datum); TRUE when either was drawn.
BOOLEAN T_CHART_bRenderLatLonPair(NAV_VIEW_INFO* pNVI, POSITION posStep, S32 nLimitsMM, DATUM_PLANE Datum);
// The grid line's palette index for a coordinate: 16 whole degree, 17 whole
// minute, 18 any other.
S32 T_CHART_LatLonLineColor(double dDegrees);
// The centre of the grid: the view's centre in degrees of the user's datum
// ("SDTM", WGS 84 when it cannot be fetched) and that datum; FALSE when the
// centre has no degrees.
BOOLEAN T_CHART_bGridCentre(const POINT* pptCenterMM, POSITION* pposCenter, DATUM_PLANE* peDatum);
// The grid spacing in degrees of a scale (9-23).
double T_CHART_dLatLonLineSpacing(S32 nChartScale);
// The vertical scale bar centred on nYPosition: at the pane's left edge with
// its label to the right, or at the right edge with its label to the left.
void T_CHART_vRenderChartScale(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition, const FONT_DEF* pFont);
// How far a left bar at nXPosition moves right of the readout boxes beside
// its rows at this moment (0 or the column's width); the chart draws its
// background afresh when this changes.
S32 T_CHART_s32ScaleBarShift(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition);
void T_CHART_vRenderChartScaleOnRight(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition,
                                      const FONT_DEF* pFont);
