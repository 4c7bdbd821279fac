// The bird's-eye overlay and compass. Every ground position is made
// relative to the frame's centre, tested against the field of view and
// projected with the bird's-eye projection; segments leaving the field are
// cut to it. Circles of large radius at the near scales are drawn in
// shifted units (the high-zoom shift), so that the projection's products
// keep their precision.
#include "nav/t_nav_highway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav/nav_draw.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart_highway.h"
#include "nav/t_nav.h"
#include "nav/t_nav_overlay.h"
#include "nav/t_nav_overlay_priv.h"
#include "nav/u_nav.h"
#include "nav/u_nav_geometry.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "ui/t_view.h"

namespace {

// --- constants ---------------------------------------------------------------------

constexpr U32 kNameBytes = 10;
// Reset value of the edge before each frame's post minimum is taken; a boat whose row, read as
// unsigned, exceeds the edge is left out, so a negative row is left out too.
constexpr U32 kEdgeNone = 480;
// With a 5-degree step, 14 posts span 65 degrees: from 30 degrees left of the rounded heading to
// 35 degrees right of it.
constexpr S32 kPosts = 14;
constexpr S32 kPostStep = 5;
constexpr S32 kPostsLowered = 79;  // without the readout column the posts stand this much lower
// Row factors for squashing the boat's arrow: the first when the arrow's top row is at or above
// kSquashNearRows, the second below it.
constexpr double kSquashNear = 0.70710677;
constexpr double kSquashFar = 0.42261824;
// Fraction of the arrow's half height by which it is lifted above its projected position.
constexpr double kBoatHalfHeight = 0.7071067657322372;
constexpr S32 kSquashNearRows = 240;
// Start value of the last drawn dot, far from the usual screen rows and columns, so that the first
// visible dot is not taken for a repeat of it.
constexpr S32 kNoDot = -1000;

// Colour-table entries.
constexpr U32 kEntryLabelDark = 32;
constexpr U32 kEntryLabelLight = 35;
constexpr U32 kEntryAisLabel = 101;
constexpr U32 kEntryLaterLegs = 238;
// Palette indexes of the chart library.
constexpr SINT kRingColour = 23;
constexpr SINT kLimitColour = 20;
constexpr SINT kRouteColour = 7;

// --- state (view task only) -----------------------------------------------------------

// The lowest screen row a compass post reached in this frame: the boat
// above it would stand beyond the horizon.
U32 s_u32BirdeyeEdge = kEdgeNone;
// Refilled by each drawAisTargets call; only the first n entries that the collector returns are
// read.
T_NAV_OVERLAY_AIS_TARGET s_aAis[AIS_TARGETS_MAX_FOR_OVERLAY];

// Dot icons picked by depth: index 0 is used for the top rows and 10 for rows at or below the
// frame's centre.
constexpr const ICON* apTempDots[11] = {&Wpt_Temp1, &Wpt_Temp2,  &Wpt_Temp3, &Wpt_Temp4,
                                        &Wpt_Temp5, &Wpt_Temp6,  &Wpt_Temp7, &Wpt_Temp8,
                                        &Wpt_Temp9, &Wpt_Temp10, &Wpt_Temp11};
constexpr const ICON* apSaveDots[11] = {&Wpt_Save1, &Wpt_Save2,  &Wpt_Save3, &Wpt_Save4,
                                        &Wpt_Save5, &Wpt_Save6,  &Wpt_Save7, &Wpt_Save8,
                                        &Wpt_Save9, &Wpt_Save10, &Wpt_Save11};

// The boat's arrow turned 0, 10 ... 350 degrees clockwise.
constexpr const ICON* apArrows[36] = {
    &birdseyearrow_0,   &birdseyearrow_10,  &birdseyearrow_20,  &birdseyearrow_30,  &birdseyearrow_40,
    &birdseyearrow_50,  &birdseyearrow_60,  &birdseyearrow_70,  &birdseyearrow_80,  &birdseyearrow_90,
    &birdseyearrow_100, &birdseyearrow_110, &birdseyearrow_120, &birdseyearrow_130, &birdseyearrow_140,
    &birdseyearrow_150, &birdseyearrow_160, &birdseyearrow_170, &birdseyearrow_180, &birdseyearrow_190,
    &birdseyearrow_200, &birdseyearrow_210, &birdseyearrow_220, &birdseyearrow_230, &birdseyearrow_240,
    &birdseyearrow_250, &birdseyearrow_260, &birdseyearrow_270, &birdseyearrow_280, &birdseyearrow_290,
    &birdseyearrow_300, &birdseyearrow_310, &birdseyearrow_320, &birdseyearrow_330, &birdseyearrow_340,
    &birdseyearrow_350};

// --- small helpers -------------------------------------------------------------------

using namespace navdraw;

// A relative position fits 32 bits: x is wrapped, y spans the mercator plane.
POINT rel(const NAV_VIEW_INFO* pNVI, POINT pt) {
  return POINT{static_cast<S32>(relX(pNVI, pt.x)), static_cast<S32>(relY(pNVI, pt.y))};
}

// The frame's projection, possibly in shifted units: positions and the eye
// offset k bits larger, the scale k bits smaller, the same pixels.
struct Lens {
  NAV_VIEW_INFO* pNVI;
  S32 k;       // the shift
  S32 nScale;  // pixels per 2^20 shifted units
  S32 E;       // the eye offset in shifted units

  // The test runs in this lens's units: the caller passes x and y shifted by k, and E is already
  // shifted to match.
  bool visible(S64 x, S64 y) const { return T_CHART_bHighwayVisible(&pNVI->RotContext, x, y, E) != FALSE; }
  // Works on the copy p, so the caller's point is left unchanged.
  POINT project(POINT p) const {
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &pNVI->RotContext, &pNVI->CenterOffset, nScale, E);
    return p;
  }
};

Lens plainLens(NAV_VIEW_INFO* pNVI) { return Lens{pNVI, 0, pNVI->nPixelsPerMMM, pNVI->nEyeOffsetMM}; }
// Scale and eye offset are shifted in opposite directions, so projecting a position shifted by k
// gives the same pixel as the plain lens. For example, a scale of 0x40000 with k = 3 becomes
// 0x8000.
Lens shiftedLens(NAV_VIEW_INFO* pNVI, S32 k) {
  k = std::clamp(k, 0, 16);
  return Lens{pNVI, k, pNVI->nPixelsPerMMM >> k, pNVI->nEyeOffsetMM << k};
}
// The shift that keeps a scale beyond 16 bits within them.
S32 zoomShift(const NAV_VIEW_INFO* pNVI) {
  // Only scales above 16 bits are shifted, by the bits their log exceeds 15: a scale with a log of
  // 18 gets a shift of 3, which brings it back under 0x10000.
  return pNVI->nPixelsPerMMM > 0xFFFF ? U_NAV_nIntLog2(pNVI->nPixelsPerMMM) - 15 : 0;
}

// Cuts a segment (shifted units, any length) to a square far larger than
// the field of view and smaller than 32 bits, keeping its line; FALSE when
// it misses the square.
bool cutToSquare(S64* pX0, S64* pY0, S64* pX1, S64* pY1) {
  constexpr double kHalf = 1 << 29;
  double t0 = 0.0;
  double t1 = 1.0;
  const double x0 = static_cast<double>(*pX0);
  const double y0 = static_cast<double>(*pY0);
  const double dx = static_cast<double>(*pX1) - x0;
  const double dy = static_cast<double>(*pY1) - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 + kHalf, kHalf - x0, y0 + kHalf, kHalf - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this edge, so the kept part starts no earlier
    // than t. Otherwise it leaves across this edge, so the kept part ends no later than t. For
    // example, x going from -2^30 to 0 enters at t = 0.5, and the new x0 is -2^29.
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  // An empty interval means the segment misses the square. The endpoints are then rebuilt from the
  // local copies x0 and y0, so overwriting *pX1 before *pX0 is harmless.
  if (t0 > t1) return false;
  *pX1 = static_cast<S64>(x0 + t1 * dx);
  *pY1 = static_cast<S64>(y0 + t1 * dy);
  *pX0 = static_cast<S64>(x0 + t0 * dx);
  *pY0 = static_cast<S64>(y0 + t0 * dy);
  return true;
}

// A segment cut to the field of view and drawn with the current pen.
void drawCutSegment(const Lens& lens, S64 x0, S64 y0, S64 x1, S64 y1) {
  // The cut to the square must come first: only after it do the S32 casts below keep the
  // coordinates, and the view clip then works on 32-bit points.
  if (!cutToSquare(&x0, &y0, &x1, &y1)) return;
  POINT a{static_cast<S32>(x0), static_cast<S32>(y0)};
  POINT b{static_cast<S32>(x1), static_cast<S32>(y1)};
  if (!U_NAV_bClipLineToHighwayView(&a, &b, &lens.pNVI->RotContext, lens.E)) return;
  const POINT pa = lens.project(a);
  const POINT pb = lens.project(b);
  GR_CONTEXT* gc = &lens.pNVI->GrContext;
  gr_SetAbsPenPos(gc, pa.x, pa.y);
  gr_DrawAbsLine(gc, pb.x, pb.y);
}

// Points of a circle of radius r around (cx, cy) (shifted units) at the
// angles a0, a0 + 5 ... a1, joined while visible; with bEdges the 1-degree
// points between two 5-degree points of different visibility are taken
// too, so that an arc ends within a degree of the field's edge.
void drawCircle(const Lens& lens, S64 cx, S64 cy, S64 r, S32 a0, S32 a1, bool bEdges) {
  GR_CONTEXT* gc = &lens.pNVI->GrContext;
  bool bPen = false;
  // Offsets are r times the integer sine or cosine shifted right by 16. circleShift keeps r small
  // enough that this product stays within 64 bits.
  auto pointAt = [&](S32 a, S64* px, S64* py) {
    *px = cx + ((r * U_NAV_nIntSin(a)) >> 16);
    *py = cy + ((r * U_NAV_nIntCos(a)) >> 16);
  };
  // Returns whether the point was visible. A hidden point clears bPen, so the next visible point
  // starts a new piece instead of joining across the gap.
  auto take = [&](S32 a) {
    S64 x = 0;
    S64 y = 0;
    pointAt(a, &x, &y);
    if (!lens.visible(x, y)) {
      bPen = false;
      return false;
    }
    const POINT p = lens.project(POINT{static_cast<S32>(x), static_cast<S32>(y)});
    if (bPen) {
      gr_DrawAbsLine(gc, p.x, p.y);
    } else {
      gr_SetAbsPenPos(gc, p.x, p.y);
      bPen = true;
    }
    return true;
  };
  bool bWas = false;
  // The 1-degree points are only added between two 5-degree points that differ in visibility. For
  // example, if 0 is visible and 5 is not, the points 1 to 4 are taken, and the first hidden one
  // lifts the pen. bWas is not read for a0 itself.
  for (S32 a = a0; a <= a1; a += 5) {
    if (a != a0 && bEdges) {
      S64 x = 0;
      S64 y = 0;
      pointAt(a, &x, &y);
      if (lens.visible(x, y) != bWas) {
        for (S32 b = a - 4; b < a; ++b) take(b);
      }
    }
    bWas = take(a);
  }
}

// --- the polyline's pen ---------------------------------------------------------------

// Where a relative point lies against the lines of the field of view.
struct Place {
  // The side and near lines are tested on the point after it is rotated into the view's frame,
  // with the doubled coordinates compared against the eye offset E.
  bool bRight;   // beyond the right side
  bool bLeft;    // beyond the left side
  bool bBehind;  // behind the near line
  bool bFar;     // between the sides, outside the horizon circle
  bool bVisible;
};

// 2*x and 2*y are computed in 64 bits so that doubling a large coordinate cannot overflow. The
// horizon circle has radius 4E around the centre and uses the unrotated point. A point counts as
// visible only inside that circle, between the sides and not behind the near line.
Place placeOf(const NAV_VIEW_INFO* pNVI, POINT p) {
  POINT r{};
  U_NAV_vRotatePoint(&pNVI->RotContext, &p, &r);
  const S64 E = pNVI->nEyeOffsetMM;
  Place o{};
  o.bRight = 2 * S64{r.x} - r.y > E;
  o.bLeft = 2 * S64{r.x} + r.y < -E;
  o.bBehind = 2 * S64{r.y} < -E;
  const bool bInCircle = !o.bRight && !o.bLeft && U_NAV_bDistanceLessThanOrEqual(p, 4 * pNVI->nEyeOffsetMM);
  o.bFar = !o.bRight && !o.bLeft && !bInCircle;
  o.bVisible = bInCircle && !o.bBehind;
  return o;
}

// Walks a line through relative points: joins visible points, cuts the
// segments that cross the field's edge, lifts the pen elsewhere.
class PerspectivePen {
 public:
  explicit PerspectivePen(NAV_VIEW_INFO* pNVI) : m_pNVI(pNVI), m_lens(plainLens(pNVI)) {}

  void start(POINT p) {
    m_prev = p;
    m_place = placeOf(m_pNVI, p);
    if (m_place.bVisible) moveTo(p);
  }
  // To p; with bJoin FALSE (a gap) the pen only moves.
  void step(POINT p, bool bJoin) {
    const Place place = placeOf(m_pNVI, p);
    if (!bJoin) {
      if (place.bVisible) moveTo(p);
    } else if (place.bVisible && m_place.bVisible) {
      lineTo(p);
    } else if (!((place.bRight && m_place.bRight) || (place.bLeft && m_place.bLeft) ||
                 (place.bBehind && m_place.bBehind) || (place.bFar && m_place.bFar))) {
      POINT a = m_prev;
      POINT b = p;
      if (U_NAV_bClipLineToHighwayView(&a, &b, &m_pNVI->RotContext, m_pNVI->nEyeOffsetMM)) {
        moveTo(a);
        lineTo(b);
      } else if (place.bVisible) {
        moveTo(p);
      }
    }
    // The previous point and its place are updated even when nothing is drawn, so the next step
    // always compares with this point.
    m_prev = p;
    m_place = place;
  }

 private:
  void moveTo(POINT p) {
    const POINT q = m_lens.project(p);
    gr_SetAbsPenPos(&m_pNVI->GrContext, q.x, q.y);
  }
  void lineTo(POINT p) {
    const POINT q = m_lens.project(p);
    gr_DrawAbsLine(&m_pNVI->GrContext, q.x, q.y);
  }

  NAV_VIEW_INFO* m_pNVI;
  Lens m_lens;
  POINT m_prev{};
  Place m_place{};
};

// --- the overlay's steps -----------------------------------------------------------------

const WAYPOINT* storedWaypoint(U32 u32Slot) {
  // Returns null for a missing slot and for a slot whose status is 0.
  const WAYPOINT* p = T_NAV_pGetWaypoint(u32Slot);
  return p != nullptr && p->u8Status != 0 ? p : nullptr;
}

// The waypoint at a position of the route travelled, when it is stored.
const WAYPOINT* routeWaypoint(const ROUTE* pRoute, S32 nPos) {
  // Positions past the route's count, past the 50th, or below 0 give null. So do route slots whose
  // waypoint is not stored.
  if (pRoute == nullptr || nPos < 0 || nPos >= static_cast<S32>(std::min<U32>(pRoute->nCount, 50))) {
    return nullptr;
  }
  return storedWaypoint(pRoute->anWaypoint[nPos]);
}

// The step of the rings and the waypoint grid: a scale-bar row's length in
// mercator metres at the centre's latitude.
S64 rowLength(const NAV_VIEW_INFO* pNVI, S32 nRowScale) {
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(nRowScale);
  // Takes the row's metres times the latitude factor, divided by 1024. For example, a factor of
  // 2048 with 500 m gives 1000.
  return (U32{U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)} * pRow->nMeters) >> 10;
}

// A limit in metres as mercator metres at the centre's latitude.
S64 limitLength(const NAV_VIEW_INFO* pNVI, float fMetres) {
  const double d = static_cast<double>(fMetres);
  // Metres are capped at 0x7FFFFFFF before the cast, so a very large limit cannot overflow the
  // conversion. The scaling is the same as in rowLength: a factor of 2048 with 100 m gives 200.
  const S64 m = d >= 2147483647.0 ? S64{0x7FFFFFFF} : static_cast<S64>(d);
  return S64{U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)} * m / 1024;
}

// The shift of a circle: the high-zoom shift, no more than keeps the
// radius within 15 bits, and never negative.
S32 circleShift(const NAV_VIEW_INFO* pNVI, std::initializer_list<S64> radii) {
  // For example, with a zoom shift of 3 and a radius of 2^13, k becomes 14 - 13 = 1. The shifted
  // radius is then 2^14.
  if (pNVI->nPixelsPerMMM < 0x10000) return 0;
  S32 k = zoomShift(pNVI);
  for (S64 r : radii) {
    k = std::min(k, 14 - U_NAV_nIntLog2(static_cast<S32>(std::min<S64>(r, 0x7FFFFFFF))));
  }
  return std::max(k, 0);
}

void drawTargetRings(NAV_VIEW_INFO* pNVI) {
  U32 u32Target = 0xFFFF;
  // 0xFFFF in the database, or a failed fetch, means there is no target waypoint.
  if (!fetchU32(DBID_ITWP, &u32Target) || u32Target == 0xFFFF) return;
  const WAYPOINT* pWaypoint = storedWaypoint(u32Target);
  if (pWaypoint == nullptr) return;
  // Rows start at scale 9: the two nearest scales take the first one.
  const Lens lens = shiftedLens(pNVI, zoomShift(pNVI));
  // The radius and the centre are shifted by the same k as the lens, so the rings land on the same
  // pixels as unshifted positions would.
  const S64 u = rowLength(pNVI, pNVI->nChartScale - 2) << lens.k;
  const S64 cx = relX(pNVI, pWaypoint->pt.x) << lens.k;
  const S64 cy = relY(pNVI, pWaypoint->pt.y) << lens.k;
  brush(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, kRingColour);
  // Three rings at one, two and three row lengths, with the 1-degree edge points, so each ring
  // ends within a degree of the field's edge.
  for (S64 i = 1; i <= 3; ++i) drawCircle(lens, cx, cy, i * u, 0, 360, true);
  thin(&pNVI->GrContext);
}

void drawWaypointGrid(NAV_VIEW_INFO* pNVI) {
  U32 u32Grid = 0xFFFF;
  float fAngle = 0.0f;
  if (!fetchU32(DBID_IGWP, &u32Grid) || u32Grid == 0xFFFF) return;
  const WAYPOINT* pWaypoint = storedWaypoint(u32Grid);
  if (pWaypoint == nullptr || !fetchFloat(DBID_SNGA, &fAngle)) return;
  // The grid's step is the row length at the chart's own scale, not two scales nearer as for the
  // rings.
  const S64 g = rowLength(pNVI, pNVI->nChartScale);
  const S64 ox = relX(pNVI, pWaypoint->pt.x);
  const S64 oy = relY(pNVI, pWaypoint->pt.y);
  // A grid wholly beyond the horizon is left out before any 32-bit step.
  const S64 H = 4 * S64{pNVI->nEyeOffsetMM} + 5 * g;
  if (ox < -H || ox > H || oy < -H || oy > H) return;
  GP_ROTCONTEXT rc{};
  gr_ResetRotationContext(&rc);
  gr_SetRotationAngle(&rc, fAngle);
  // Turns a grid point by the grid angle around the waypoint, then moves it to the waypoint's
  // relative position.
  auto moved = [&](S64 x, S64 y) {
    const POINT p{static_cast<S32>(x), static_cast<S32>(y)};
    POINT q{};
    U_NAV_vRotatePoint(&rc, &p, &q);
    return POINT{static_cast<S32>(q.x + ox), static_cast<S32>(q.y + oy)};
  };
  const Lens lens = plainLens(pNVI);
  brush(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, kRingColour);
  // Seven lines along each axis, at -3g to 3g, each running from -3g to 3g, give a 6-by-6 grid of
  // squares. Each line is cut to the field of view.
  for (S64 i = 3; i >= -3; --i) {
    const S64 t = i * g;
    for (int nAxis = 0; nAxis < 2; ++nAxis) {
      const POINT a = nAxis == 0 ? moved(-3 * g, t) : moved(t, -3 * g);
      const POINT b = nAxis == 0 ? moved(3 * g, t) : moved(t, 3 * g);
      drawCutSegment(lens, a.x, a.y, b.x, b.y);
    }
  }
  thin(&pNVI->GrContext);
}

void drawDriftCircle(NAV_VIEW_INFO* pNVI) {
  float fLimit = 0.0f;
  S32 nLat = 0;
  S32 nLon = 0;
  // The circle needs a positive limit and both coordinates of its centre. Latitude gives y and
  // longitude gives x.
  if (!fetchFloat(DBID_CNDA, &fLimit) || !(fLimit > 0.0f) || !fetchS32(DBID_IDLT, &nLat) ||
      !fetchS32(DBID_IDLN, &nLon)) {
    return;
  }
  const S64 r = limitLength(pNVI, fLimit);
  const Lens lens = shiftedLens(pNVI, circleShift(pNVI, {r}));
  brush(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, kLimitColour);
  drawCircle(lens, relX(pNVI, nLon) << lens.k, relY(pNVI, nLat) << lens.k, r << lens.k, 0, 360, false);
  thin(&pNVI->GrContext);
}

void drawArrivalAndCorridor(NAV_VIEW_INFO* pNVI) {
  float fOff = 0.0f;
  float fArrive = 0.0f;
  S32 nInip = 0;
  // Nothing is drawn while a man-overboard waypoint is set, when any value is missing, when the
  // position in the route is 0, or when the database's CCNC flag is true.
  if (T_NAV_u16GetMOBWaypoint() != 0xFFFF || !fetchFloat(DBID_SNAO, &fOff) ||
      !fetchFloat(DBID_SNAA, &fArrive) || !fetchS32(DBID_INIP, &nInip) || nInip == 0 ||
      fetchTrue(DBID_CCNC)) {
    return;
  }
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  const S64 A = limitLength(pNVI, fArrive);
  const S64 O = limitLength(pNVI, fOff);
  // One shift serves both radii: circleShift takes the smaller shift that the larger of the two
  // allows.
  const Lens lens = shiftedLens(pNVI, circleShift(pNVI, {A, O}));
  const S32 k = lens.k;
  brush(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, kLimitColour);
  const WAYPOINT* pEnd = routeWaypoint(pRoute, nInip);
  if (fArrive != 0.0f && pEnd != nullptr) {
    drawCircle(lens, relX(pNVI, pEnd->pt.x) << k, relY(pNVI, pEnd->pt.y) << k, A << k, 0, 360, false);
  }
  const WAYPOINT* pStart = routeWaypoint(pRoute, nInip - 1);
  if (fOff != 0.0f && pStart != nullptr && pEnd != nullptr) {
    POINT ptOrigin{};
    // The corridor starts at the recalculation origin when there is one, and at the previous
    // waypoint otherwise.
    const POINT ptFrom = T_NAV_bGetRecalculateOrigin(&ptOrigin) ? ptOrigin : pStart->pt;
    float fTrack = 0.0f;
    // If the track cannot be fetched, fTrack stays 0 and a0 becomes -90.
    fetchFloat(DBID_ITRK, &fTrack);
    const S32 a0 = static_cast<S32>(fTrack) - 90;
    const S64 sx = relX(pNVI, ptFrom.x) << k;
    const S64 sy = relY(pNVI, ptFrom.y) << k;
    const S64 ex = relX(pNVI, pEnd->pt.x) << k;
    const S64 ey = relY(pNVI, pEnd->pt.y) << k;
    const S64 W = O << k;
    // With a0 = track - 90, the cap at the end spans track ± 90, which is the half ahead of the
    // leg. The cap at the start spans the half behind it. For track 0, the end cap runs from -90
    // to 90 through 0.
    drawCircle(lens, ex, ey, W, a0, a0 + 180, false);
    drawCircle(lens, sx, sy, W, a0 + 180, a0 + 360, false);
    // The two straight sides are the leg moved W to either side, perpendicular to the track. They
    // join the ends of the two caps.
    for (S32 a : {a0, a0 + 180}) {
      const S64 ox = (W * U_NAV_nIntSin(a)) >> 16;
      const S64 oy = (W * U_NAV_nIntCos(a)) >> 16;
      drawCutSegment(lens, sx + ox, sy + oy, ex + ox, ey + oy);
    }
  }
  thin(&pNVI->GrContext);
}

void drawRoute(NAV_VIEW_INFO* pNVI) {
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  if (pRoute == nullptr || pRoute->nCount == 0) return;
  GR_CONTEXT* gc = &pNVI->GrContext;
  U32 u32Palette = 0;
  const bool bPalette = fetchU32(DBID_SPAL, &u32Palette);
  // The line starts from the boat's relative position and is cut like the other segments, so a far
  // boat or endpoint is still drawn up to the field's edge.
  if (T_NAV_u16GetMOBWaypoint() == 0xFFFF && fetchTrue(DBID_CCNC)) {
    // The route's end reached: only the line from the boat to its last point.
    const WAYPOINT* pLast = routeWaypoint(pRoute, static_cast<S32>(std::min<U32>(pRoute->nCount, 50)) - 1);
    if (pLast != nullptr) {
      brush(gc, 1);
      gr_SetColor(gc, kLimitColour);
      const POINT a = rel(pNVI, pNVI->ptBoatMM);
      const POINT b = rel(pNVI, pLast->pt);
      drawCutSegment(plainLens(pNVI), a.x, a.y, b.x, b.y);
      thin(gc);
    }
    return;
  }
  // Skipped legs are drawn before the route points, so the route's own legs are drawn over them.
  if (const ROUTE* pFollowed = T_NAV_pGetTravelledRoute(); pFollowed != nullptr) {
    T_NAV_vRenderPerspectiveSkipedLeg(pFollowed, pNVI);
  }
  S32 nUsed = 0;
  S32 nTarget = 0;
  const POINT* pPoints = T_NAV_pGetRoutePoints(&nUsed, &nTarget);
  if (pPoints == nullptr) return;
  // Clamping nUsed keeps the copy within aRel. nTarget is clamped to at most nUsed, so the three
  // slices below stay inside the copied points.
  nUsed = std::clamp<S32>(nUsed, 0, static_cast<S32>(T_NAV_MAX_ROUTE_POINTS));
  POINT aRel[T_NAV_MAX_ROUTE_POINTS];
  for (S32 i = 0; i < nUsed; ++i) aRel[i] = rel(pNVI, pPoints[i]);
  nTarget = std::clamp<S32>(nTarget, 0, nUsed);
  gr_SetColor(gc, kRouteColour);
  // Legs up to the target point are drawn in the route colour. For example, with 5 points and
  // target 2, points 0 and 1 are drawn here, the segment 1 to 2 is drawn as the active leg, and
  // points 2 to 4 are drawn in the later-legs colour. A slice of fewer than two points draws
  // nothing.
  T_NAV_vRenderPerspectivePolyLineMM(aRel, nTarget, pNVI);
  if (nTarget >= 1 && nTarget < nUsed) {
    // The active leg's colour is 0 under palette 1 and 24 otherwise.
    gr_SetColor(gc, bPalette && u32Palette == 1 ? 0 : 24);
    T_NAV_vRenderPerspectivePolyLineMM(aRel + nTarget - 1, 2, pNVI);
  }
  if (nTarget < nUsed) {
    gr_SetColor(gc, direct(entry(kEntryLaterLegs)));
    T_NAV_vRenderPerspectivePolyLineMM(aRel + nTarget, nUsed - nTarget, pNVI);
  }
  thin(gc);
}

void drawSavedTracks(NAV_VIEW_INFO* pNVI) {
  S32 nIndex = -1;
  TRACK_HEADER* pHeader = nullptr;
  const S32 nHorizon = 4 * pNVI->nEyeOffsetMM;
  // Only tracks that the scan reports within the horizon radius of the centre are loaded. Each
  // load is released before the next scan, so only one track is loaded at a time.
  while (T_NAV_bScanVisibleTracks(&pNVI->ptCenterMM, nHorizon, &nIndex, &pHeader)) {
    TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(nIndex);
    T_NAV_vRenderPerspectiveTrack(pTrack, pNVI, FALSE, T_NAV_nGetTrackStyle(static_cast<U32>(nIndex)),
                                  T_NAV_nGetTrackColor(static_cast<U32>(nIndex)));
    T_NAV_NVRAM_vReleaseTrack();
  }
}

void drawWaypoint(NAV_VIEW_INFO* pNVI, const WAYPOINT& w, POINT p, bool bStart, bool bEnd, bool bPalette1) {
  const ICON* pIcon = nullptr;
  COLOR label = 0;
  // Palette 1 takes the dark pins and the dark label entry. Other palettes take the white pins and
  // the light label entry. Within each set, start and end pins take precedence over the plain pin.
  if (bPalette1) {
    pIcon = bStart ? &Wpt_pin_start_icon : bEnd ? &Wpt_pin_end_icon : &Wpt_pin_blk_icon;
    label = entry(kEntryLabelDark);
  } else {
    pIcon = bStart ? &Wpt_pin_start_wht_icon : bEnd ? &Wpt_pin_end_wht_icon : &Wpt_pin_icon;
    label = entry(kEntryLabelLight);
  }
  const U32 w32 = G_ICON_u32GetWidth(pIcon);
  // The icon is centred on the projected x by its width. The label sits one row below the icon's
  // height and is centred by the name's width.
  const POINT ll{p.x - static_cast<S32>((w32 - 1) / 2), p.y};
  G_ICON_vPut(pNVI->pBitmap, pIcon, &ll);
  // The first ten bytes of the name; the stored name stays whole.
  char sName[64] = {};
  // At most ten bytes are copied into a zeroed 64-byte buffer, so the shortened name always ends
  // with a zero.
  std::memcpy(sName, w.sName, std::min<size_t>(kNameBytes, sizeof w.sName));
  const FONT_DEF* pFont = font14();
  const S32 nw =
      static_cast<S32>(T_NAV_EDIT_u32GetWidthWaypointName(pFont, reinterpret_cast<const U8*>(sName)));
  POINT anchor{p.x + 1 - nw / 2, p.y + static_cast<S32>(G_ICON_u32GetHeight(pIcon)) + 1};
  T_NAV_EDIT_vRenderWyptRteTrkName(pNVI->pBitmap, label, &anchor, pFont, reinterpret_cast<const U8*>(sName));
}

void drawWaypoints(NAV_VIEW_INFO* pNVI) {
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  const U32 nRoute = pRoute == nullptr ? 0 : std::min<U32>(pRoute->nCount, 50);
  const bool bRoute = nRoute > 1;
  U32 u32Palette = 0;
  const bool bPalette1 = fetchU32(DBID_SPAL, &u32Palette) && u32Palette == 1;
  const Lens lens = plainLens(pNVI);
  S32 nIndex = -1;
  WAYPOINT* pWaypoint = nullptr;
  while (T_NAV_bScanWaypoints(&nIndex, &pWaypoint, FALSE)) {
    const WAYPOINT& w = *pWaypoint;
    // Only statuses from T_NAV_SLOT_WAYPOINT to T_NAV_SLOT_MOB are considered; other slots are
    // skipped.
    if (w.u8Status < T_NAV_SLOT_WAYPOINT || w.u8Status > T_NAV_SLOT_MOB) continue;
    const S64 x = relX(pNVI, w.pt.x);
    const S64 y = relY(pNVI, w.pt.y);
    // The cheap test first: most waypoints lie out of sight.
    if (!lens.visible(x, y)) continue;
    const bool bTemporary = w.u8Status == T_NAV_SLOT_TEMPORARY;
    // Temporary waypoints are drawn whether hidden or not. Other waypoints must be unhidden and in
    // a visible group.
    if (w.bHide ? !bTemporary
                : !bTemporary && !T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(static_cast<U32>(nIndex))) {
      continue;
    }
    // Start and end pins are only used when the route has more than one waypoint.
    const bool bStart = bRoute && pRoute->anWaypoint[0] == nIndex;
    const bool bEnd = bRoute && pRoute->anWaypoint[nRoute - 1] == nIndex;
    const POINT p = lens.project(POINT{static_cast<S32>(x), static_cast<S32>(y)});
    drawWaypoint(pNVI, w, p, bStart, bEnd, bPalette1);
  }
}

void drawAisTargets(NAV_VIEW_INFO* pNVI) {
  const BOOLEAN bOn = fetchTrue(DBID_SAIS) ? TRUE : FALSE;
  const U32 n = T_NAV_OVERLAY_u32CollectAisTargets(s_aAis, AIS_TARGETS_MAX_FOR_OVERLAY, bOn);
  if (n == 0) return;
  U32 u32Now = 0;
  BOOLEAN bNowValid = FALSE;
  const bool bNow = H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, &bNowValid, nullptr) && bNowValid;
  const Lens lens = plainLens(pNVI);
  for (U32 i = 0; i < n; ++i) {
    const T_NAV_OVERLAY_AIS_TARGET& t = s_aAis[i];
    POSITION pos{t.dLatitude, t.dLongitude};
    POINT ptMM{};
    // Targets whose conversion returns any value other than 0x80000000 are skipped.
    if (nv_DegrToMeter(&pos, &ptMM) != 0x80000000u) continue;
    const S64 x = relX(pNVI, ptMM.x);
    const S64 y = relY(pNVI, ptMM.y);
    if (!lens.visible(x, y)) continue;
    const bool bRed = t.bAlarmActive != FALSE;
    // An alarm takes precedence. Otherwise a target is grey when the current time is known and the
    // elapsed time since its last report, divided by 60, is over 10.
    const bool bGrey = !bRed && bNow && H_TICK_u32ElapsedTime(t.u32ReceiveLastTime, u32Now) / 60 > 10;
    const T_NAV_AIS_ICONS icons = T_NAV_sGetAisPerspetiveIcon(t.u32ShipType);
    const ICON* pIcon = bRed ? icons.pRed : bGrey ? icons.pGrey : icons.pNormal;
    const POINT p = lens.project(POINT{static_cast<S32>(x), static_cast<S32>(y)});
    const U32 w32 = G_ICON_u32GetWidth(pIcon);
    const POINT ll{p.x - static_cast<S32>((w32 - 1) / 2), p.y};
    G_ICON_vPut(pNVI->pBitmap, pIcon, &ll);
    char sNarrow[24] = {};
    if (t.sCallSign[0] != 0) {
      std::memcpy(sNarrow, t.sCallSign, sizeof t.sCallSign);  // not always ended by a zero
    } else {
      // Without a call sign, the label is the target's MMSI in decimal.
      std::snprintf(sNarrow, sizeof sNarrow, "%ld", static_cast<long>(t.u32MMSI));
    }
    char sText[64] = {};
    // The narrow label is widened into sText before its width is measured, and the widened label
    // is drawn centred under the icon in the same way as waypoint names.
    U_WSTRING_vAscii2Unicode(sText, sNarrow, 30, FALSE);
    const auto* pz = reinterpret_cast<const uint8_t*>(sText);
    const S32 tw = static_cast<S32>(G_STRING_u32GetWidth(font14(), pz));
    POINT anchor{p.x + 1 - tw / 2, p.y + static_cast<S32>(G_ICON_u32GetHeight(pIcon)) + 1};
    G_STRING_vPut(pNVI->pBitmap, entry(kEntryAisLabel), &anchor, font14(), pz);
  }
}

// --- the compass's posts ----------------------------------------------------------------

struct Post {
  S32 nOff;  // the bearing shown (magnetic when the heading unit is)
  POINT px;  // its projected foot, before any lowering
};

// The posts of this frame that stand between the side lines; their count.
S32 framePosts(NAV_VIEW_INFO* pNVI, Post (&aPosts)[kPosts]) {
  S32 m = 0;
  U32 u32Units = 0;
  float fVariation = 0.0f;
  // The variation is only applied when the heading unit is magnetic and the variation can be
  // fetched. Otherwise m stays 0 and the posts show true bearings.
  if (fetchU32(DBID_SUHD, &u32Units) && u32Units == U_DEG_MAGNETIC && fetchFloat(DBID_IMGV, &fVariation)) {
    m = static_cast<S32>(lrintf(fVariation));
  }
  const S32 s = pNVI->nChartScale;
  // The heading less the variation is cut to a multiple of 5, with division rounding toward zero,
  // and 330 is added to start 30 degrees to the left. For example, heading 47 with m = 0 gives 45
  // + 330 = 375, which wraps to 15. The posts then run 15, 20 ... 80.
  S32 off = ((static_cast<S32>(lrintf(pNVI->fHeading)) - m) / kPostStep) * kPostStep + 330;
  off = ((off % 360) + 360) % 360;
  const Lens lens = plainLens(pNVI);
  S32 n = 0;
  for (S32 i = 0; i < kPosts; ++i, off = (off + kPostStep) % 360) {
    // nOff is the bearing shown, and b = m + nOff places the post. The foot of the post lies at
    // sin and cos of b times 4, scaled by a power of two from the chart scale relative to 22.
    const S32 b = m + off;
    // On the horizon circle, radius 4E.
    S64 x = S64{U_NAV_nIntSin(b)} * 4;
    S64 y = S64{U_NAV_nIntCos(b)} * 4;
    if (s < 22) {
      x >>= 22 - s;
      y >>= 22 - s;
    } else {
      x <<= s - 22;
      y <<= s - 22;
    }
    const POINT p{static_cast<S32>(x), static_cast<S32>(y)};
    // Posts outside the side lines are skipped, so n ranges from 0 to kPosts and only aPosts[0..n)
    // is written.
    if (!T_CHART_bHighwayBetweenSides(&pNVI->RotContext, p, pNVI->nEyeOffsetMM)) continue;
    aPosts[n++] = Post{off, lens.project(p)};
  }
  return n;
}

// The boat: the arrow turned by its heading against the cursor's, squashed
// into the perspective; left out above the horizon's posts.
void drawBoat(NAV_VIEW_INFO* pNVI) {
  S32 n = 0;
  const LAYER_ID eView = U_VIEW_eCurrentView();
  const bool bMine =
      eView == BIRDS_EYE_VIEW_PRIORITY || ((eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
                                            eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
                                           U_VIEW_eCurrentSplit() == SPLIT_LEFT_WINDOW);
  float fCursor = 0.0f;
  // The arrow is only turned in a bird's-eye layout that owns the window, and only when the cursor
  // heading can be fetched and is not zero. Otherwise arrow 0 is used.
  if (bMine && fetchFloat(DBID_ICHD, &fCursor) && fCursor != 0.0f) {
    // Adding 365 before the last fmod rounds to the nearest 10 degrees. For example, boat 100 and
    // cursor 30 give 70, then 435 mod 360 = 75, then 7.5, which gives arrow 7. Out-of-range
    // results fall back to 0.
    const double d =
        std::fmod(std::fmod(static_cast<double>(pNVI->fBoatHeading) - fCursor + 360.0, 360.0) + 365.0, 360.0);
    n = static_cast<S32>(d * 0.1);
    if (n < 0 || n > 35) n = 0;
  }
  const auto* pArrow = reinterpret_cast<const IMAGE32*>(apArrows[n]);
  const S32 w = pArrow->s32Width;
  const S32 h = pArrow->s32Height;
  POINT p = plainLens(pNVI).project(rel(pNVI, pNVI->ptBoatMM));
  p.x -= w / 2;
  p.y -= static_cast<S32>((h / 2) * kBoatHalfHeight);
  // The unsigned cast makes a row above the screen compare as huge, so such a boat is skipped like
  // one beyond the horizon.
  if (static_cast<U32>(p.y) > s_u32BirdeyeEdge) return;
  const double f = p.y <= kSquashNearRows ? kSquashNear : kSquashFar;
  const U32 u32Row = static_cast<U32>(w) * 4;
  // Drawn without it when the heap has no block free this moment: the view
  // task never waits for memory.
  auto* pSquashed = static_cast<U8*>(H_MEMORY_pvMallocNoWait(u32Row * static_cast<U32>(h)));
  if (pSquashed == nullptr) return;
  std::memset(pSquashed, 0, u32Row * static_cast<U32>(h));
  const auto* pSource = static_cast<const U8*>(pArrow->data);
  // Each source row r is copied to row r·f. Source rows that land on the same target overwrite one
  // another, the last one copied remaining. Rows past the last target stay zeroed. Each row is w
  // pixels of 4 bytes.
  for (S32 r = 0; r < h; ++r) {
    const U32 to = static_cast<U32>(r * f);
    std::memcpy(pSquashed + to * u32Row, pSource + static_cast<U32>(r) * u32Row, u32Row);
  }
  const IMAGE32 squashed{pSquashed, nullptr, w, h, ICON_PNG_IMAGE32};
  G_IMAGE32_vPut(pNVI->pBitmap, &squashed, &p);
  H_MEMORY_vFree(pSquashed);
}

}  // namespace

// --- the overlay ---------------------------------------------------------------------------

T_NAV_AIS_ICONS T_NAV_sGetAisPerspetiveIcon(U32 u32ShipType) {
  static constexpr T_NAV_AIS_ICONS kIcons[T_NAV_AIS_CLASSES] = {
      {&dredge_boat_birds_eye, &dredge_boat_birds_eye_grey, &dredge_boat_birds_eye_red},
      {&cargo_boat_birds_eye, &cargo_boat_birds_eye_grey, &cargo_boat_birds_eye_red},
      {&passenger_boat_birds_eye, &passenger_boat_birds_eye_grey, &passenger_boat_birds_eye_red},
      {&tug_boat_birds_eye, &tug_boat_birds_eye_grey, &tug_boat_birds_eye_red},
      {&law_boat_birds_eye, &law_boat_birds_eye_grey, &law_boat_birds_eye_red},
      {&tow_boat_birds_eye, &tow_boat_birds_eye_grey, &tow_boat_birds_eye_red},
      {&sail_boat_birds_eye, &sail_boat_birds_eye_grey, &sail_boat_birds_eye_red},
      {&unknown_boat_birds_eye, &unknown_boat_birds_eye_grey, &unknown_boat_birds_eye_red}};
  // The kIcons table has one row per class returned by T_NAV_u32AisShipClass.
  return kIcons[T_NAV_u32AisShipClass(u32ShipType)];
}

void T_NAV_vRenderPerspectivePolyLineMM(POINT* pptBuffer, S32 nPointCount, NAV_VIEW_INFO* pNVI) {
  // Fewer than two points draw nothing. Width 2 is set here and left for the caller to reset.
  if (pptBuffer == nullptr || nPointCount < 2) return;
  brush(&pNVI->GrContext, 2);
  PerspectivePen pen(pNVI);
  pen.start(pptBuffer[0]);
  for (S32 i = 1; i < nPointCount; ++i) pen.step(pptBuffer[i], true);
}

void T_NAV_vRenderPerspectiveTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style,
                                   U32 u32Color) {
  if (pTrack == nullptr) return;
  if (bCurrentTrack) {
    BOOLEAN bShown = TRUE;
    // The current track is hidden only when the SCTV setting can be fetched and is false.
    if (H_DATABASE_bFetchBoolean(DBID_SCTV, &bShown, nullptr, nullptr) && !bShown) return;
  }
  GR_CONTEXT* gc = &pNVI->GrContext;
  U16 u16It = 0;
  POINT pt{};
  U16 u16Depth = 0;
  TRACKPOINT_TYPE e = TRACKPOINT_INVALID;
  if (u32Style == 0) {
    const Lens lens = plainLens(pNVI);
    const ICON* const* apDots = bCurrentTrack ? apTempDots : apSaveDots;
    POINT last{kNoDot, kNoDot};
    // Rows are scaled against the frame's centre row, which is kept at 1 or more so the division
    // cannot fail.
    const S64 nCentreY = std::max(pNVI->CenterOffset.y, 1);
    while ((e = U_NAV_eScanTrack(pTrack, &u16It, &pt, &u16Depth)) != TRACKPOINT_INVALID) {
      if (e != TRACKPOINT_NORMAL) continue;
      const S64 x = relX(pNVI, pt.x);
      const S64 y = relY(pNVI, pt.y);
      if (!lens.visible(x, y)) continue;
      const POINT p = lens.project(POINT{static_cast<S32>(x), static_cast<S32>(y)});
      // A dot within 3 pixels of the last drawn dot on both axes is skipped, so dense track points
      // do not pile up.
      if (std::abs(S64{p.x} - last.x) <= 3 && std::abs(S64{p.y} - last.y) <= 3) continue;
      last = p;
      // Dots shrink toward the horizon.
      const S64 i = std::clamp<S64>(11 * S64{p.y} / nCentreY, 0, 10);
      const POINT ll{p.x - 1, p.y - 1};
      G_ICON_vPut(pNVI->pBitmap, apDots[i], &ll);
    }
    return;
  }
  // A current track needs at least one point, because it is joined to the boat below. A saved
  // track needs at least two.
  if (pTrack->sHeader.u16Count < (bCurrentTrack ? 1 : 2)) return;
  T_NAV_vSetTrackPen(gc, u32Style, u32Color);
  PerspectivePen pen(pNVI);
  TRACKPOINT_TYPE ePrev = TRACKPOINT_INVALID;
  while ((e = U_NAV_eScanTrack(pTrack, &u16It, &pt, &u16Depth)) != TRACKPOINT_INVALID) {
    const POINT p = rel(pNVI, pt);
    if (ePrev == TRACKPOINT_INVALID) {
      pen.start(p);
    } else {
      // A segment is drawn only when both it and the point before it are normal track points. Any
      // other point type leaves a gap.
      pen.step(p, e == TRACKPOINT_NORMAL && ePrev == TRACKPOINT_NORMAL);
    }
    ePrev = e;
  }
  if (bCurrentTrack && ePrev != TRACKPOINT_INVALID) {
    // The current track ends at the boat, joined only if its last point was a normal one.
    pen.step(rel(pNVI, pNVI->ptBoatMM), ePrev == TRACKPOINT_NORMAL);
  }
  // The pattern and width that T_NAV_vSetTrackPen and the polyline set are reset here, so later
  // drawing is not dashed.
  gr_SetPatternStatus(gc, GL_FALSE);
  thin(gc);
}

void T_NAV_vRenderPerspectiveSkipedLeg(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI) {
  gr_SetColor(&pNVI->GrContext, kRouteColour);
  // Legs whose waypoints are not both stored are skipped. Each leg is drawn as a separate
  // two-point polyline.
  T_NAV_vForEachSkippedLeg(T_NAV_pGetCurrentRoute(), pRoute, [&](U16 u16From, U16 u16To) {
    const WAYPOINT* a = storedWaypoint(u16From);
    const WAYPOINT* b = storedWaypoint(u16To);
    if (a == nullptr || b == nullptr) return;
    POINT leg[2] = {rel(pNVI, a->pt), rel(pNVI, b->pt)};
    T_NAV_vRenderPerspectivePolyLineMM(leg, 2, pNVI);
  });
  thin(&pNVI->GrContext);
}

void T_NAV_vDrawHighwayOverlay(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0 || pNVI->nEyeOffsetMM <= 0)
    return;
  {
    // The route, track and waypoint steps run under the nav-data lock. Each step draws over the
    // ones before it, so AIS targets end up above waypoints, tracks and the route.
    L_MUTEX_Guard guard(RES_NAV_DATA);
    drawTargetRings(pNVI);
    drawWaypointGrid(pNVI);
    drawDriftCircle(pNVI);
    drawArrivalAndCorridor(pNVI);
    drawRoute(pNVI);
    drawSavedTracks(pNVI);
    U32 u32Style = 0;
    U32 u32Colour = 0;
    fetchU32(DBID_SNCP, &u32Style);
    fetchU32(DBID_SNCC, &u32Colour);
    T_NAV_vRenderPerspectiveTrack(T_NAV_pGetCurrentTrackPtr(), pNVI, TRUE, u32Style, u32Colour);
    drawWaypoints(pNVI);
    drawAisTargets(pNVI);
  }
  // The horizon of this frame: the edge another layout or a view without
  // compass left behind would hide a boat this frame shows.
  Post aPosts[kPosts];
  // The edge is rebuilt from this frame's posts before drawBoat reads it. The compass lowers it
  // further, using the posts' unlowered rows.
  const S32 n = framePosts(pNVI, aPosts);
  s_u32BirdeyeEdge = kEdgeNone;
  for (S32 i = 0; i < n; ++i) s_u32BirdeyeEdge = std::min(s_u32BirdeyeEdge, static_cast<U32>(aPosts[i].px.y));
  drawBoat(pNVI);
}

void T_NAV_vDrawHighwayCompass(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nEyeOffsetMM <= 0) return;
  Post aPosts[kPosts];
  const S32 n = framePosts(pNVI, aPosts);
  // Without the readout column, posts are lowered by kPostsLowered, but the edge keeps the
  // unlowered row.
  const bool bLowered = T_INFO_u32XOrigin() == 0;
  const S32 nLargeHeight = static_cast<S32>(G_ICON_u32GetHeight(&PostLrg_icon));
  for (S32 i = 0; i < n; ++i) {
    POINT p = aPosts[i].px;
    s_u32BirdeyeEdge = std::min(s_u32BirdeyeEdge, static_cast<U32>(p.y));
    if (bLowered) p.y -= kPostsLowered;
    const S32 off = aPosts[i].nOff;
    const POINT ll{p.x - 1, p.y};
    // Posts at multiples of 15 degrees are large and labelled. Of these, 0, 90, 180 and 270 take a
    // direction letter and the rest take a three-digit bearing, so 45 is shown as "045". Other
    // posts are small and unlabelled.
    if (off % 15 != 0) {
      G_ICON_vPut(pNVI->pBitmap, &PostSm_icon, &ll);
      continue;
    }
    G_ICON_vPut(pNVI->pBitmap, &PostLrg_icon, &ll);
    char sText[32] = {};
    const LANGUAGE_TEXT pLetter = off == 0     ? Direction_N
                                  : off == 90  ? Direction_E
                                  : off == 180 ? Direction_S
                                  : off == 270 ? Direction_W
                                               : nullptr;
    if (pLetter != nullptr) {
      U_WSTRING_vw_strncpy(sText, pLetter[nCurrentLanguage()], 8, FALSE);
    } else {
      char sNarrow[8];
      std::snprintf(sNarrow, sizeof sNarrow, "%03d", static_cast<int>(off));
      U_WSTRING_vAscii2Unicode(sText, sNarrow, 8, FALSE);
    }
    const auto* pz = reinterpret_cast<const uint8_t*>(sText);
    const S32 lw = static_cast<S32>(G_STRING_u32GetWidth(font14(), pz));
    // The label is centred on the post, shifted 5 pixels to the right, and placed 4 rows below the
    // large post icon.
    POINT anchor{p.x - 1 - lw / 2 + 5, p.y + nLargeHeight + 4};
    G_STRING_vPut(pNVI->pBitmap, entry(kEntryLabelLight), &anchor, font14(), pz);
  }
}

// Returns the edge left by the last overlay or compass call.
U32 T_NAV_HIGHWAY_u32BirdeyeEdgeForTest(void) { return s_u32BirdeyeEdge; }
