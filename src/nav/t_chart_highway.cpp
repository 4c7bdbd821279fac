// The bird's-eye (highway) view of the chart task: the perspective model,
// the ground and its grid lines cached in the chart's saved background, the
// sky band and the calls of the overlay and the compass.
#include "nav/t_chart_highway.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "instruments/t_info.h"
#include "nav/datum.h"
#include "nav/nav_draw.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_chart_grid.h"
#include "nav/t_nav.h"
#include "nav/t_nav_highway.h"
#include "nav/u_nav_geometry.h"
#include "navdata/t_nav_twr.h"

namespace {

// --- constants ---------------------------------------------------------------------

constexpr U32 kWaterEntry = 100;  // the pane without a fix
constexpr U32 kGroundEntry = 96;
constexpr COLOR kSky = 0x3B51;
// The curved band of sky: rows 375-384, each leaving ground within its step
// of the centre column; full sky from row 385 to the top row.
constexpr S32 kSkyBandRow = 375;
constexpr U32 au32SkyStepX[10] = {328, 308, 288, 269, 245, 218, 188, 154, 172, 36};
constexpr U32 u32SkySteps = 10;
constexpr S32 kSkyFullRow = 385;
constexpr S32 kTopRow = 479;

constexpr S32 kCentreYNoColumn = 551;  // above the top row: the vanishing row
constexpr S32 kCentreYColumn = 455;
constexpr S32 kCentreXNoColumn = 400;
constexpr S32 kCentreXColumn = 496;
constexpr S32 kReadoutColumn = 160;
constexpr S32 kGridSteps = 17;
constexpr float kSameHeading = 0.0001f;

// --- state (view task only) ----------------------------------------------------------

// The last full render's context and pane surface.
NAV_VIEW_INFO s_NVI{};
BITMAP s_Surface{};
S32 s_nCenterOffsetX = -1;
std::atomic<U32> s_u32Renders{0};
std::atomic<U32> s_u32Frames{0};

// --- helpers ------------------------------------------------------------------------

using navdraw::fetchFloat;
using navdraw::fetchS32;
using navdraw::fetchTrue;

void publish(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// One grid line between two relative ground points, projected.
void drawGroundLine(NAV_VIEW_INFO* pNVI, POINT a, POINT b) {
  U_NAV_vConvertMMToHighwayViewPixel(&a, 0, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM,
                                     pNVI->nEyeOffsetMM);
  U_NAV_vConvertMMToHighwayViewPixel(&b, 0, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM,
                                     pNVI->nEyeOffsetMM);
  gr_SetAbsPenPos(&pNVI->GrContext, a.x, a.y);
  gr_DrawAbsLine(&pNVI->GrContext, b.x, b.y);
}

// The interval [min, max] on a line narrowed by one side: a x <= n (a > 0
// bounds the top), a x >= n with the inequality turned when a < 0.
void narrowBelow(S64 a, S64 n, S64* pMin, S64* pMax) {
  if (a > 0) {
    *pMax = std::min(*pMax, n / a);
  } else if (a < 0) {
    *pMin = std::max(*pMin, n / a);
  }
}
void narrowAbove(S64 a, S64 n, S64* pMin, S64* pMax) {
  if (a > 0) {
    *pMin = std::max(*pMin, n / a);
  } else if (a < 0) {
    *pMax = std::min(*pMax, n / a);
  }
}

// The horizon circle's half-chord on a line at distance d from the centre;
// FALSE beyond the circle, where the root has no value.
bool horizonChord(S32 d, S32 E, S64* pR) {
  const double r = 4.0 * E;
  const double q = r * r - static_cast<double>(d) * d;
  if (!(q >= 0.0)) return false;
  *pR = static_cast<S64>(std::sqrt(q));
  return true;
}

// The visible interval of a line at distance nDist from the centre, its
// points t having 1024 l = A t + B and 1024 f = C t + D: the horizon's
// chord, narrowed by the right side (2l - f <= E), the left side
// (2l + f >= -E) and the near line (2f >= -E); a side parallel to the line
// narrows nothing. Divisions truncate toward zero.
BOOLEAN lineInterval(S64 A, S64 B, S64 C, S64 D, S32 nDist, S32 nEyeOffsetMM, S32* pnMin, S32* pnMax) {
  S64 R = 0;
  if (!horizonChord(nDist, nEyeOffsetMM, &R)) return FALSE;
  const S64 E = nEyeOffsetMM;
  S64 nMin = -R;
  S64 nMax = R;
  narrowBelow(2 * A - C, 1024 * E - 2 * B + D, &nMin, &nMax);
  narrowAbove(2 * A + C, -1024 * E - 2 * B - D, &nMin, &nMax);
  narrowAbove(C, -512 * E - D, &nMin, &nMax);
  *pnMin = static_cast<S32>(nMin);
  *pnMax = static_cast<S32>(nMax);
  return nMin < nMax ? TRUE : FALSE;
}

void renderPerspectiveLatLonLines(NAV_VIEW_INFO* pNVI) {
  POSITION posCenter{};
  DATUM_PLANE eDatum = DATUM_WGS_84;
  if (!T_CHART_bGridCentre(&pNVI->ptCenterMM, &posCenter, &eDatum)) return;
  const double d = T_CHART_dLatLonLineSpacing(pNVI->nChartScale);
  double lat = posCenter.lat - std::fmod(posCenter.lat, d) - 8 * d;
  double lon = posCenter.lon - std::fmod(posCenter.lon, d) - 8 * d;
  const S32 E = pNVI->nEyeOffsetMM;
  for (S32 i = 0; i < kGridSteps; ++i, lat += d, lon += d) {
    double dLon = lon;
    if (dLon < -180.0) dLon += 360.0;
    if (dLon > 180.0) dLon -= 360.0;
    POSITION pos{};
    Datum_2_WGS84(eDatum, lat, dLon, &pos.lat, &pos.lon);
    POINT ptMM{};
    if (nv_DegrToMeter(&pos, &ptMM) != 0x80000000u) continue;
    const S64 y = S64{ptMM.y} - pNVI->ptCenterMM.y;
    S32 nMin = 0;
    S32 nMax = 0;
    if (y >= -4 * S64{E} && y <= 4 * S64{E} &&
        T_CHART_bPerspectiveLimitsX(static_cast<S32>(y), &nMin, &nMax, &pNVI->RotContext, E)) {
      gr_SetColor(&pNVI->GrContext, T_CHART_LatLonLineColor(lat));
      drawGroundLine(pNVI, POINT{nMin, static_cast<S32>(y)}, POINT{nMax, static_cast<S32>(y)});
    }
    const S64 x = navdraw::relX(pNVI, ptMM.x);
    if (x >= -4 * S64{E} && x <= 4 * S64{E} &&
        T_CHART_bPerspectiveLimitsY(static_cast<S32>(x), &nMin, &nMax, &pNVI->RotContext, E)) {
      gr_SetColor(&pNVI->GrContext, T_CHART_LatLonLineColor(dLon));
      drawGroundLine(pNVI, POINT{static_cast<S32>(x), nMin}, POINT{static_cast<S32>(x), nMax});
    }
  }
}

void drawSky(NAV_VIEW_INFO* pNVI) {
  const BITMAP* b = pNVI->pBitmap;
  const S32 cx = pNVI->CenterOffset.x;
  const U32 X0 = T_INFO_u32XOrigin();
  const S32 nLeft = b->s32ClipLeft;
  const S32 nRight = b->s32ClipRight;
  for (U32 i = 0; i < u32SkySteps; ++i) {
    const S32 y = kSkyBandRow + static_cast<S32>(i);
    const S32 step = static_cast<S32>(au32SkyStepX[i]);
    // Taken unsigned, a column left of the screen counts as far right.
    if (static_cast<U32>(cx - step) >= X0) {
      const POINT a{nLeft, y};
      const POINT e{cx - step, y};
      G_LINE_vDraw(b, kSky, &a, &e);
    }
    if (static_cast<U32>(cx + step - 1) <= static_cast<U32>(nRight)) {
      const POINT a{cx + step - 1, y};
      const POINT e{nRight, y};
      G_LINE_vDraw(b, kSky, &a, &e);
    }
  }
  if (nRight < nLeft) return;
  const POINT anchor{nLeft, kSkyFullRow};
  G_BOX_vDrawFilled(b, kSky, &anchor, static_cast<U32>(nRight - nLeft + 1),
                    static_cast<U32>(kTopRow - kSkyFullRow + 1));
}

// The cache test against the last full render; a change of view or a
// request to render afresh forbids reuse and drops the chart's saved state.
bool reuseSaved(const NAV_VIEW_INFO& info, LAYER_ID eLayer, bool bFits) {
  const S32 nPrevX = s_nCenterOffsetX;
  s_nCenterOffsetX = info.CenterOffset.x;
  bool bInvalid = false;
  LAYER_ID* peView = T_CHART_pSavedView();
  if (eLayer != *peView) {
    *peView = eLayer;
    bInvalid = true;
  }
  if (T_CHART_bTakeInvalidateRequest()) bInvalid = true;
  if (bInvalid) {
    T_CHART_pSavedState()->eSavedBitmapState = SBS_NONE;
    return false;
  }
  return bFits && nPrevX == info.CenterOffset.x && s_NVI.nChartScale == info.nChartScale &&
         s_NVI.nPixelsPerMMM == info.nPixelsPerMMM && s_NVI.ptCenterMM.x == info.ptCenterMM.x &&
         s_NVI.ptCenterMM.y == info.ptCenterMM.y && std::fabs(info.fHeading - s_NVI.fHeading) < kSameHeading;
}

}  // namespace

// --- the model ----------------------------------------------------------------------

S32 T_CHART_nCalculateHighwayEyeOffsetMM(S32 nChartScale) {
  return static_cast<S32>(1u << (T_CHART_s32LimitScale(nChartScale) - 6));
}

S32 T_CHART_nCalculateHighwayPixelsPerMMM(S32 nChartScale) {
  const U32 X0 = T_INFO_u32XOrigin();
  return static_cast<S32>(((859u - X0) / 60u) << (32 - T_CHART_s32LimitScale(nChartScale)));
}

void T_CHART_vCalculateHighwayParameters(NAV_VIEW_INFO* pNVI, S32 s32ClipLeft, S32 s32ClipRight,
                                         LAYER_ID eView) {
  const U32 X0 = T_INFO_u32XOrigin();
  pNVI->nEyeOffsetMM = T_CHART_nCalculateHighwayEyeOffsetMM(pNVI->nChartScale);
  pNVI->nPixelsPerMMM = T_CHART_nCalculateHighwayPixelsPerMMM(pNVI->nChartScale);
  if (eView == BIRDS_EYE_VIEW_PRIORITY) {
    pNVI->CenterOffset.x = X0 == 0 ? kCentreXNoColumn : kCentreXColumn;
  } else {
    const S32 nLeft = X0 != 0 && s32ClipLeft < kReadoutColumn ? kReadoutColumn : s32ClipLeft;
    pNVI->CenterOffset.x = nLeft + (s32ClipRight - nLeft) / 2;
  }
  pNVI->CenterOffset.y = X0 == 0 ? kCentreYNoColumn : kCentreYColumn;
  publish(DBID_IBCX, pNVI->CenterOffset.x);
  publish(DBID_IBCY, pNVI->CenterOffset.y);
  publish(DBID_IBEO, pNVI->nEyeOffsetMM);
  publish(DBID_IBPM, pNVI->nPixelsPerMMM);
  publish(DBID_IBCR, s32ClipRight);
}

BOOLEAN T_CHART_bPerspectiveLimitsX(S32 nY, S32* nMinX, S32* nMaxX, const GP_ROTCONTEXT* pRotContext,
                                    S32 nEyeOffsetMM) {
  const S64 ks = pRotContext->IntSinAngle;
  const S64 kc = pRotContext->IntCosAngle;
  // Along y = nY: 1024 l = kc x - ks nY, 1024 f = ks x + kc nY.
  return lineInterval(kc, -ks * nY, ks, kc * nY, nY, nEyeOffsetMM, nMinX, nMaxX);
}

BOOLEAN T_CHART_bPerspectiveLimitsY(S32 nX, S32* nMinY, S32* nMaxY, const GP_ROTCONTEXT* pRotContext,
                                    S32 nEyeOffsetMM) {
  const S64 ks = pRotContext->IntSinAngle;
  const S64 kc = pRotContext->IntCosAngle;
  // Along x = nX: 1024 l = kc nX - ks y, 1024 f = ks nX + kc y.
  return lineInterval(-ks, kc * nX, kc, ks * nX, nX, nEyeOffsetMM, nMinY, nMaxY);
}

BOOLEAN T_CHART_bHighwayBetweenSides(const GP_ROTCONTEXT* pRotContext, POINT ptRel, S32 nEyeOffsetMM) {
  POINT r{};
  U_NAV_vRotatePoint(pRotContext, &ptRel, &r);
  const S64 l = r.x;
  const S64 f = r.y;
  const S64 E = nEyeOffsetMM;
  return 2 * l - f <= E && 2 * l + f >= -E ? TRUE : FALSE;
}

BOOLEAN T_CHART_bHighwayVisible(const GP_ROTCONTEXT* pRotContext, S64 x, S64 y, S32 nEyeOffsetMM) {
  const S64 H = 4 * S64{nEyeOffsetMM};
  // Beyond the horizon's square nothing is visible; inside it the point
  // fits the 32-bit geometry.
  if (x < -H || x > H || y < -H || y > H) return FALSE;
  const POINT p{static_cast<S32>(x), static_cast<S32>(y)};
  POINT r{};
  U_NAV_vRotatePoint(pRotContext, &p, &r);
  const S64 E = nEyeOffsetMM;
  if (2 * S64{r.y} < -E) return FALSE;
  if (!T_CHART_bHighwayBetweenSides(pRotContext, p, nEyeOffsetMM)) return FALSE;
  return U_NAV_bDistanceLessThanOrEqual(p, static_cast<S32>(H));
}

// --- the view -----------------------------------------------------------------------

void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  if (pBitmap == nullptr || pWindow == nullptr) return;
  const WINDOW_LOCATION& w = pWindow->drawWindow;
  NAV_VIEW_INFO info{};
  S32 nScale = 0;
  if (!fetchS32(DBID_SNBS, &nScale) ||
      !T_CHART_bCheckErrorConditions(&info.ptBoatMM.y, &info.ptBoatMM.x, &info.fBoatHeading)) {
    T_CHART_vFillPane(pBitmap, w, kWaterEntry);
    return;
  }
  // A damaged store may hold any scale; the tables and shifts hold 9-23.
  info.nChartScale = T_CHART_s32LimitScale(nScale);
  float fSensor = 0.0f;
  if (fetchFloat(DBID_IHDC, &fSensor)) info.fBoatHeading = fSensor;

  T_CHART_vMakeSurface(&s_Surface, pBitmap, w);
  info.pBitmap = &s_Surface;
  info.bOldEyes = FALSE;

  T_CHART_vChooseCentre(&info, T_NAV_bIsMyBirdsEyeCursorView(pWindow->currentLayer, pWindow->activeWindow),
                        DBID_ICHD);

  gr_ResetRotationContext(&info.RotContext);
  gr_SetRotationAngle(&info.RotContext, info.fHeading);
  info.nChartRotation = 0;
  T_CHART_vInitContext(&info);
  info.nWindowWidth = w.s32ClipRight - w.s32ClipLeft + 1;
  info.nWindowHeight = pBitmap->pixels_high;
  gr_SetClipArea(&info.GrContext, w.s32ClipLeft, w.s32ClipBottom, info.nWindowWidth,
                 w.s32ClipTop - w.s32ClipBottom + 1);
  T_CHART_vCalculateHighwayParameters(&info, w.s32ClipLeft, w.s32ClipRight, pWindow->currentLayer);

  const bool bFits = T_CHART_bCacheFits(&s_Surface) != FALSE;
  if (reuseSaved(info, pWindow->currentLayer, bFits)) {
    T_CHART_vSaveOrRestoreBand(&s_Surface, TRUE);
  } else {
    T_CHART_vFillPane(&s_Surface, w, kGroundEntry);
    renderPerspectiveLatLonLines(&info);
    s_u32Renders.fetch_add(1, std::memory_order_relaxed);
    if (bFits) {
      T_CHART_vSaveOrRestoreBand(&s_Surface, FALSE);
      s_NVI = info;
    }
  }
  T_NAV_vDrawHighwayOverlay(&info);
  drawSky(&info);
  if (!T_NAV_bIsMyInstrumentView(pWindow->currentLayer)) T_NAV_vDrawHighwayCompass(&info);
  s_u32Frames.fetch_add(1, std::memory_order_release);
}

// --- test seam ------------------------------------------------------------------------

U32 T_CHART_HIGHWAY_u32RendersForTest(void) { return s_u32Renders.load(); }
U32 T_CHART_HIGHWAY_u32FramesForTest(void) { return s_u32Frames.load(std::memory_order_acquire); }
void T_CHART_HIGHWAY_vClearForTest(void) {
  s_u32Renders.store(0);
  s_u32Frames.store(0);
  s_NVI = NAV_VIEW_INFO{};
  s_nCenterOffsetX = -1;
}
