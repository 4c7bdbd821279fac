// The chart's latitude and longitude lines and its vertical scale bar,
// drawn into the pane on a full render, before the background is saved.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/language.h"
#include "nav/t_chart.h"
#include "nav/t_chart_grid.h"
#include "nav/t_nav_overlay.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"

namespace {

// Grid spacing in degrees by scale 9-23.
constexpr double dLatLonLineSpacing[15] = {1.0 / 7200, 1.0 / 3600, 1.0 / 3600, 1.0 / 1800, 1.0 / 720,
                                           1.0 / 360,  1.0 / 240,  1.0 / 120,  1.0 / 60,   1.0 / 30,
                                           1.0 / 12,   1.0 / 6,    0.25,       0.5,        1.0};

// A grid coordinate within half a second of a whole degree or minute.
constexpr double kHalfSecond = 1.0 / 7200;

// The colour given to gr_SetColor for a grid line on a whole degree, on a whole minute, or
// anywhere else, as T_CHART_LatLonLineColor picks it.
constexpr S32 kGridDegree = 16;
constexpr S32 kGridMinute = 17;
constexpr S32 kGridOther = 18;

// Colour-table entries for the bar's dark and light strokes, its translucent backing, and the
// label's box and text; a left bar starting left of kReadoutColumn may sit under the readout
// boxes.
constexpr U32 kDarkStroke = 104;
constexpr U32 kLightStroke = 105;
constexpr U32 kBacking = 128;
constexpr U32 kLabelBox = 238;
constexpr U32 kLabelText = 35;
constexpr S32 kReadoutColumn = 160;

COLOR entry(U32 n) { return gCOLOR_pcolColorTable[n]; }

// Both ends are offsets in mercator metres from ptCenterMM; they are rotated and scaled to pixels,
// then stroked in the context's current colour.
void drawLine(NAV_VIEW_INFO* pNVI, POINT a, POINT b) {
  U_NAV_vConvertMMToPixel(&a, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM);
  U_NAV_vConvertMMToPixel(&b, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM);
  gr_SetAbsPenPos(&pNVI->GrContext, a.x, a.y);
  gr_DrawAbsLine(&pNVI->GrContext, b.x, b.y);
}

// The scale bar's length in pixels (n) and its bottom row (c).
void barRows(const NAV_VIEW_INFO* pNVI, U32 u32Meters, S32 nYPosition, S32* pn, S32* pc) {
  // Adding 0x80000, half of 1 << 20, makes the shifts round to nearest. For example, if the first
  // factor is 1000 and the scaling is 104858, T is 105382288, so n = 100 and c = nYPosition - 50.
  // The bar then spans rows c..c+n-1, centred on nYPosition.
  const U32 T = ((static_cast<U32>(pNVI->nPixelsPerMMM) * u32Meters + 512) >> 10) *
                    U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y) +
                0x80000u;
  *pn = static_cast<S32>(T >> 20);
  *pc = nYPosition - static_cast<S32>(T >> 21);
}

void box(BITMAP* b, U32 n, S32 x, S32 y, U32 w, U32 h) {
  const POINT p{x, y};
  G_BOX_vDrawFilled(b, entry(n), &p, w, h);
}

void boxAlpha(BITMAP* b, U8 alpha, S32 x, S32 y, U32 w, U32 h) {
  const POINT p{x, y};
  G_BOX_vDrawFilledAlpha(b, entry(kBacking), &p, w, h, alpha);
}

void line(BITMAP* b, U32 n, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT p0{x0, y0};
  const POINT p1{x1, y1};
  G_LINE_vDraw(b, entry(n), &p0, &p1);
}

// The bar itself; nDir is 1 for the left bar (ticks and boxes to the
// right), -1 for the right one.
void drawBar(BITMAP* b, S32 x, S32 c, S32 n, S32 nDir, U8 alpha) {
  // Clamped at zero so a bar of fewer than -2 pixels cannot become a huge unsigned height.
  const U32 nh = static_cast<U32>(std::max(n + 2, 0));
  // The backing is a 4-pixel column behind the bar plus a 4x4 square under each end tick. For the
  // right bar it shifts one pixel left, and the squares go on the left.
  if (nDir > 0) {
    boxAlpha(b, alpha, x - 1, c - 1, 4, nh);
    boxAlpha(b, alpha, x + 3, c - 1, 4, 4);
    boxAlpha(b, alpha, x + 3, c + n - 3, 4, 4);
  } else {
    boxAlpha(b, alpha, x - 2, c - 1, 4, nh);
    boxAlpha(b, alpha, x - 6, c - 1, 4, 4);
    boxAlpha(b, alpha, x - 6, c + n - 3, 4, 4);
  }
  // A two-pixel bar with dark at x and light beside it, and end ticks five pixels long whose dark
  // rows lie outermost.
  line(b, kDarkStroke, x, c + 1, x, c + n - 2);
  line(b, kLightStroke, x + nDir, c + 1, x + nDir, c + n - 2);
  const S32 x1 = x + nDir;
  const S32 x5 = x + 5 * nDir;
  line(b, kDarkStroke, x1, c, x5, c);
  line(b, kLightStroke, x1, c + 1, x5, c + 1);
  line(b, kLightStroke, x1, c + n - 2, x5, c + n - 2);
  line(b, kDarkStroke, x1, c + n - 1, x5, c + n - 1);
}

void drawLabel(NAV_VIEW_INFO* pNVI, const SCALE_BAR_LENGTHS* pRow, S32 x, S32 nYPosition,
               const FONT_DEF* pFont, bool bRight) {
  // The number and the current language's units are joined into the wide string that G_STRING
  // measures and draws, each limited to 40.
  char sText[96] = {};
  U_WSTRING_vAscii2Unicode(sText, pRow->sNumber, 40, FALSE);
  U_WSTRING_vw_strncat(sText, pRow->sUnits[nCurrentLanguage()], 40, FALSE);
  const auto* pz = reinterpret_cast<const uint8_t*>(sText);
  const S32 fh = static_cast<S32>(G_FONTS_u32GetCoreHeight(pFont));
  const S32 tw = static_cast<S32>(G_STRING_u32GetWidth(pFont, pz));
  // The box is tw + 8 wide with the text 4 pixels in. A right label ends 3 pixels short of the
  // bar, and a left label starts 4 pixels past it. Both are centred on nYPosition.
  const S32 nBoxX = bRight ? x - tw - 11 : x + 4;
  const S32 nTextX = bRight ? x - tw - 7 : x + 8;
  box(pNVI->pBitmap, kLabelBox, nBoxX, nYPosition - fh / 2 - 1, static_cast<U32>(tw + 8),
      static_cast<U32>(fh));
  POINT anchor{nTextX, nYPosition - fh / 2 + 3};
  G_STRING_vPut(pNVI->pBitmap, entry(kLabelText), &anchor, pFont, pz);
}

// How far the left bar moves right of the readout boxes beside its rows.
S32 leftShift(NAV_VIEW_INFO* pNVI, const SCALE_BAR_LENGTHS* pRow, S32 x, S32 nYPosition) {
  // The value is 0 when data boxes are off or the bar starts at or right of kReadoutColumn.
  // Otherwise it is the readout boxes' width over the bar's rows, with one row of margin above and
  // below.
  if (!T_CHART_bDataBoxesOn() || x >= kReadoutColumn) return 0;
  S32 n = 0;
  S32 c = 0;
  barRows(pNVI, pRow->nMeters, nYPosition, &n, &c);
  return T_INFO_nBoxWidth_TrackChartView(c - 1, c + n + 1);
}

void renderScale(NAV_VIEW_INFO* pNVI, S32 x, S32 nYPosition, const FONT_DEF* pFont, bool bRight) {
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  const U8 alpha = T_INFO_u8ConvertAlphaVector(0x333333);
  S32 n = 0;
  S32 c = 0;
  barRows(pNVI, pRow->nMeters, nYPosition, &n, &c);
  // The shift is applied before drawing so the left bar and its label move together; the right bar
  // never moves.
  if (!bRight) x += leftShift(pNVI, pRow, x, nYPosition);
  drawBar(pNVI->pBitmap, x, c, n, bRight ? -1 : 1, alpha);
  drawLabel(pNVI, pRow, x, nYPosition, pFont, bRight);
}

}  // namespace

// The scale is limited first, so the index is 0-14; scale 20 gives index 11, which is 1/6 degree.
double T_CHART_dLatLonLineSpacing(S32 nChartScale) {
  return dLatLonLineSpacing[T_CHART_s32LimitScale(nChartScale) - 9];
}

// Negative coordinates class like positive ones. Both ends of each fmod range are tested, because
// a value just below a whole degree leaves almost 1. For example, 12.5 is a minute line (750
// minutes exactly), and 12.51 is an "other" line.
S32 T_CHART_LatLonLineColor(double dDegrees) {
  const double d = std::fabs(dDegrees);
  const double dDeg = std::fmod(d, 1.0);
  if (dDeg < kHalfSecond || dDeg > 1.0 - kHalfSecond) return kGridDegree;
  const double dMin = std::fmod(d, 1.0 / 60);
  if (dMin < kHalfSecond || dMin > 1.0 / 60 - kHalfSecond) return kGridMinute;
  return kGridOther;
}

// The grid point is in the chart datum, so it goes to WGS84 and then to mercator; any result other
// than 0x80000000u ends the caller's pass. Each line is drawn only within nLimitsMM of the centre.
// A TRUE return, meaning either line was drawn, keeps the pass going.
BOOLEAN T_CHART_bRenderLatLonPair(NAV_VIEW_INFO* pNVI, POSITION posStep, S32 nLimitsMM, DATUM_PLANE Datum) {
  POSITION pos{};
  Datum_2_WGS84(Datum, posStep.lat, posStep.lon, &pos.lat, &pos.lon);
  POINT ptStep{};
  if (nv_DegrToMeter(&pos, &ptStep) != 0x80000000u) return FALSE;
  BOOLEAN bDrawn = FALSE;
  const S64 dy = S64{ptStep.y} - pNVI->ptCenterMM.y;
  if (-nLimitsMM <= dy && dy <= nLimitsMM) {
    gr_SetColor(&pNVI->GrContext, T_CHART_LatLonLineColor(posStep.lat));
    drawLine(pNVI, POINT{nLimitsMM, static_cast<S32>(dy)}, POINT{-nLimitsMM, static_cast<S32>(dy)});
    bDrawn = TRUE;
  }
  S64 dx = S64{ptStep.x} - pNVI->ptCenterMM.x;
  // The x offset is wrapped by one circumference, so a line across the antimeridian lands beside
  // the centre.
  if (dx > T_NAV_MERCATOR_MAX_X) dx -= NV_CIRCUMFERENCE_X;
  if (dx < -T_NAV_MERCATOR_MAX_X) dx += NV_CIRCUMFERENCE_X;
  if (-nLimitsMM <= dx && dx <= nLimitsMM) {
    gr_SetColor(&pNVI->GrContext, T_CHART_LatLonLineColor(posStep.lon));
    drawLine(pNVI, POINT{static_cast<S32>(dx), nLimitsMM}, POINT{static_cast<S32>(dx), -nLimitsMM});
    bDrawn = TRUE;
  }
  return bDrawn;
}

// The datum is WGS84 unless "SDTM" is fetched, in which case the centre is converted into it so
// grid lines fall on that datum's round values.
BOOLEAN T_CHART_bGridCentre(const POINT* pptCenterMM, POSITION* pposCenter, DATUM_PLANE* peDatum) {
  POSITION posCenter{};
  if (nv_MeterToDegr(pptCenterMM, &posCenter) != 0x80000000u) return FALSE;
  DATUM_PLANE eDatum = DATUM_WGS_84;
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
    eDatum = static_cast<DATUM_PLANE>(u32Datum);
    POSITION posDatum{};
    WGS84_2_Datum(posCenter.lat, posCenter.lon, &posDatum.lat, &posDatum.lon, eDatum);
    posCenter = posDatum;
  }
  *pposCenter = posCenter;
  *peDatum = eDatum;
  return TRUE;
}

void T_CHART_vRenderLatLonLines(NAV_VIEW_INFO* pNVI) {
  // The longer side, in metres, reaches past the pane's corners at any rotation, since the
  // half-diagonal is shorter than the longer side.
  const S32 nSide = std::max(pNVI->pBitmap->pixels_wide, pNVI->pBitmap->pixels_high);
  if (pNVI->nPixelsPerMMM <= 0) return;
  const S32 nLimitsMM = static_cast<S32>((S64{nSide} << 20) / pNVI->nPixelsPerMMM);
  POSITION posCenter{};
  DATUM_PLANE eDatum = DATUM_WGS_84;
  if (!T_CHART_bGridCentre(&pNVI->ptCenterMM, &posCenter, &eDatum)) return;
  const double dSpacing = T_CHART_dLatLonLineSpacing(pNVI->nChartScale);
  // fmod keeps the sign, so the start snaps toward zero; for example, 52.3 snaps to 52.25 and
  // -52.3 to -52.25 at 0.25 spacing.
  POSITION posStart{posCenter.lat - std::fmod(posCenter.lat, dSpacing),
                    posCenter.lon - std::fmod(posCenter.lon, dSpacing)};
  if (posStart.lon < -180.0) posStart.lon += 360.0;
  // Each pass ends at the first grid point whose lines both lie off the
  // pane; the bound on the number of steps only guards against a spacing
  // that cannot move a double any more.
  constexpr int kMaxSteps = 4096;
  POSITION pos = posStart;
  // Latitude and longitude step together along a diagonal, so one pass draws both line families
  // outward from the start.
  for (int i = 0; i < kMaxSteps; ++i) {
    if (pos.lon > 180.0) pos.lon -= 360.0;
    if (!T_CHART_bRenderLatLonPair(pNVI, pos, nLimitsMM, eDatum)) break;
    pos.lat += dSpacing;
    pos.lon += dSpacing;
  }
  // The second pass begins one step south-west so the start point is not drawn twice.
  pos = POSITION{posStart.lat - dSpacing, posStart.lon - dSpacing};
  for (int i = 0; i < kMaxSteps; ++i) {
    if (pos.lon < -180.0) pos.lon += 360.0;
    if (!T_CHART_bRenderLatLonPair(pNVI, pos, nLimitsMM, eDatum)) break;
    pos.lat -= dSpacing;
    pos.lon -= dSpacing;
  }
}

// Gives the left bar's shift to callers that place things beside the bar.
S32 T_CHART_s32ScaleBarShift(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition) {
  return leftShift(pNVI, T_NAV_pGetScaleBarLengths(pNVI->nChartScale), nXPosition, nYPosition);
}

// The left bar puts its ticks, backing and label to its right.
void T_CHART_vRenderChartScale(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition, const FONT_DEF* pFont) {
  renderScale(pNVI, nXPosition, nYPosition, pFont, false);
}

// The mirror image: ticks and backing go left of x, and the label ends left of them.
void T_CHART_vRenderChartScaleOnRight(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition,
                                      const FONT_DEF* pFont) {
  renderScale(pNVI, nXPosition, nYPosition, pFont, true);
}
