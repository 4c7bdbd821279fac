// The chart overlay and its renderers: AIS targets, target rings, the
// waypoint grid, the bird's-eye outline, drift and arrival circles, the
// off-course corridor, routes, tracks, waypoints, proximity flags, the
// cursor waypoint, the boat and the north arrow. Everything is culled in
// mercator metres against the clip limit before it is projected, so the
// 32-bit projection never overflows.
#include "nav/t_nav_overlay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/g_image32_rotate.h"
#include "graphics/g_raster.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav/nav_draw.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/t_nav_overlay_priv.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "ui/t_view.h"

namespace {

// --- constants ---------------------------------------------------------------------

constexpr U32 kProxTableSize = 3000;
// Only the first ten records after sorting get a flag, and the count kept for the test hook is
// trimmed to ten as well.
constexpr U32 kMaxProximityFlags = 10;
constexpr S32 kAisLineCap = 2048;  // pixels: a longer AIS line leaves the screen anyway
constexpr U32 kNameBytes = 10;
// This is 1852 m over 3600 s, so knots times this gives metres per second; the AIS course line
// multiplies that by its seconds.
constexpr double kKnotsToMetresPerSecond = 0.5144444444444445;
constexpr double kKnotMinutesToMetres = 30.866666666666667;  // 1852 m / 60
// Converts degrees to radians, which the rotation functions and std::sin take.
constexpr double kRad = 0.017453292519943295;
// Records with u8Status outside 1 to 3 are neither drawn nor copied by the waypoint paths.
constexpr U32 kWaypointStatusMax = 3;

// Colour-table entries.
constexpr U32 kEntryWater = 100;
// These are indices into the colour table, read through entry(). kEntryLabelBox also colours the
// route legs still ahead of the target.
constexpr U32 kEntryLabelText = 35;
constexpr U32 kEntryLabelBox = 238;
constexpr U32 kEntryAisLabel = 101;

// Scale-bar rows, scales 9 to 23.
#define ROW(a, b, c, u, m) \
  { a, b, c, u, m }
// Each row holds the three ring or grid labels, the unit name table and the metres of one step.
// T_NAV_pGetScaleBarLengths picks a row by chart scale minus 9.
const SCALE_BAR_LENGTHS ScaleBarKM[15] = {
    ROW("10", "20", "30", m, 10),        ROW("15", "30", "45", m, 15),
    ROW("25", "50", "75", m, 25),        ROW("50", "100", "150", m, 50),
    ROW("100", "200", "300", m, 100),    ROW("250", "500", "750", m, 250),
    ROW("500", "1000", "1500", m, 500),  ROW("1", "2", "3", km, 1000),
    ROW("2", "4", "6", km, 2000),        ROW("5", "10", "15", km, 5000),
    ROW("10", "20", "30", km, 10000),    ROW("15", "30", "45", km, 15000),
    ROW("25", "50", "75", km, 25000),    ROW("50", "100", "150", km, 50000),
    ROW("100", "200", "300", km, 100000)};
// These nine nautical-mile rows are shared by both nautical tables, where they fill rows 6 to 14.
#define NM_ROWS                                                                                       \
  ROW("0.25", "0.5", "0.75", nm, 463), ROW("0.5", "1", "1.5", nm, 926), ROW("1", "2", "3", nm, 1852), \
      ROW("2", "4", "6", nm, 3704), ROW("5", "10", "15", nm, 9260), ROW("10", "20", "30", nm, 18520), \
      ROW("15", "30", "45", nm, 27780), ROW("25", "50", "75", nm, 46300), ROW("50", "100", "150", nm, 92600)
// These six feet rows open both the feet-based nautical table and the statute table.
#define FT_ROWS                                                                                    \
  ROW("20", "40", "60", ft, 6), ROW("50", "100", "150", ft, 15), ROW("100", "200", "300", ft, 30), \
      ROW("200", "400", "600", ft, 61), ROW("500", "1000", "1500", ft, 152),                       \
      ROW("1000", "2000", "3000", ft, 305)
// Six metre rows come first, then the shared nautical-mile rows, giving 15 in all.
const SCALE_BAR_LENGTHS ScaleBarNM_M[15] = {ROW("10", "20", "30", m, 10),
                                            ROW("15", "30", "45", m, 15),
                                            ROW("25", "50", "75", m, 25),
                                            ROW("50", "100", "150", m, 50),
                                            ROW("100", "200", "300", m, 100),
                                            ROW("250", "500", "750", m, 250),
                                            NM_ROWS};
// Feet are used for the six closest scales and nautical miles beyond them.
const SCALE_BAR_LENGTHS ScaleBarNM_FT[15] = {FT_ROWS, NM_ROWS};
// Six feet rows are followed by nine statute-mile rows. This table is the default whenever the
// distance unit is none of the other three.
const SCALE_BAR_LENGTHS ScaleBarSM[15] = {FT_ROWS,
                                          ROW("0.25", "0.5", "0.75", sm, 402),
                                          ROW("0.5", "1", "1.5", sm, 805),
                                          ROW("1", "2", "3", sm, 1609),
                                          ROW("2", "4", "6", sm, 3219),
                                          ROW("5", "10", "15", sm, 8047),
                                          ROW("10", "20", "30", sm, 16093),
                                          ROW("20", "40", "60", sm, 32187),
                                          ROW("50", "100", "150", sm, 80467),
                                          ROW("100", "200", "300", sm, 160934)};
#undef FT_ROWS
#undef NM_ROWS
#undef ROW

// Spacing of the boat's range marks in statute miles, by chart scale.
constexpr float s_cfDistanceTable[26] = {0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0.0028409092f,
                                         0.0056818184f,
                                         0.011363637f,
                                         0.030303031f,
                                         0.0625f,
                                         0.13712122f,
                                         0.29356059f,
                                         0.5f,
                                         1,
                                         2,
                                         4,
                                         8,
                                         15,
                                         30,
                                         60,
                                         130,
                                         215,
                                         500};

// --- state (view task only) -----------------------------------------------------------

U16 s_ProxTable[kProxTableSize];
// Counts the entries of s_ProxTable in use. It is reset with the table at the start of each chart
// overlay, grown by renderWaypointAt and trimmed to ten by drawProximityFlags.
U32 s_u32WPPCount = 0;
// Holds the heading-line setting as T_NAV_vRenderBoat last read it; that function reads it back at
// once.
BOOLEAN s_bHeadingLine = FALSE;
// Scratch space for an AIS label text. It is cleared before each use and widened in place, which
// is why it is far longer than the 62 bytes a label keeps.
char sMMSI[512];
// The bird's-eye picture's projection, rebuilt from the database each time drawFieldOfView runs;
// only the fields set there are used.
NAV_VIEW_INFO NVI_3D{};
// The AIS targets copied out for one overlay; the symbols and labels are drawn from these copies.
T_NAV_OVERLAY_AIS_TARGET s_aAis[AIS_TARGETS_MAX_FOR_OVERLAY];

// --- small helpers -------------------------------------------------------------------

using namespace navdraw;
// Wide languages need the Unicode font; the same language test decides elsewhere whether names are
// in wide form.
const FONT_DEF* font17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

// With the projection's 2^20 scale, L MM project to 0x32000000 >> 20 = 800 pixels from the centre,
// and L times nPixelsPerMMM stays below 0x32000000, inside S32. At nPixelsPerMMM = 0x100000 (one
// pixel per MM), L = 800. A scale of zero or less gives L = 0, so every open inside test fails and
// nothing is drawn.
S32 clipLimit(const NAV_VIEW_INFO* pNVI) {
  return pNVI->nPixelsPerMMM > 0 ? 0x32000000 / pNVI->nPixelsPerMMM : 0;
}

// The open test excludes the limit itself and the closed test includes it. Clipping puts points
// exactly on the box edge, and only insideClosed accepts those.
bool insideOpen(S64 x, S64 y, S64 L) { return -L < x && x < L && -L < y && y < L; }
bool insideClosed(S64 x, S64 y, S64 L) { return -L <= x && x <= L && -L <= y && y <= L; }

// A point relative to the centre (within the clip limit) to pixels.
POINT project(const NAV_VIEW_INFO* pNVI, S64 x, S64 y, S32 nScale) {
  // The casts keep only the low 32 bits, so callers must pass values already within the clip limit
  // or its shifted form.
  POINT p{static_cast<S32>(x), static_cast<S32>(y)};
  U_NAV_vConvertMMToPixel(&p, &pNVI->RotContext, &pNVI->CenterOffset, nScale);
  return p;
}
// This overload uses the view's full scale; the high-zoom renderers pass their reduced scale to
// the other one.
POINT project(const NAV_VIEW_INFO* pNVI, POINT p) { return project(pNVI, p.x, p.y, pNVI->nPixelsPerMMM); }

// The relative point of an absolute position, or false beyond the limit.
bool relInside(const NAV_VIEW_INFO* pNVI, POINT pt, S32 L, POINT* pRel) {
  // The offsets from the centre are kept in 64 bits, so a position far from the view cannot wrap
  // before the limit test.
  const S64 x = relX(pNVI, pt.x);
  const S64 y = relY(pNVI, pt.y);
  // On failure *pRel is left untouched and the caller draws nothing for the point.
  if (!insideOpen(x, y, L)) return false;
  *pRel = POINT{static_cast<S32>(x), static_cast<S32>(y)};
  return true;
}

// NaN fails d == d and gives 0, and values past either end of S32 saturate. The rest truncate
// toward zero, so 2.9 gives 2 and -2.9 gives -2.
S32 saturate(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return 0x7FFFFFFF;
  if (d <= -2147483648.0) return static_cast<S32>(0x80000000u);
  return static_cast<S32>(d);
}

// A negative length gets the cap too, not zero. For example, 3000 gives 2048 and 100 stays 100.
S32 capAisLength(S64 len) { return len < 0 || len > kAisLineCap ? kAisLineCap : static_cast<S32>(len); }

void putCentred(BITMAP* b, const ICON* pIcon, POINT pt) {
  // ll is the lower left corner, half the icon's size left of and below pt, so the icon's centre
  // lands on pt. Odd sizes round toward the lower left.
  const POINT ll{pt.x - static_cast<S32>(G_ICON_u32GetWidth(pIcon)) / 2,
                 pt.y - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2};
  G_ICON_vPut(b, pIcon, &ll);
}

void putImageRotated(BITMAP* b, const ICON* pIcon, POINT pt, double dDegrees) {
  // The pivot is the icon's own centre in icon coordinates, while pt is where that centre lands in
  // the bitmap. Degrees are turned to radians here.
  const POINT centre{static_cast<S32>(G_ICON_u32GetWidth(pIcon)) / 2,
                     static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2};
  G_IMAGE32_vPutRotated(b, reinterpret_cast<const IMAGE32*>(pIcon), &pt, &centre, dDegrees * kRad);
}

// A segment in pixels clipped to a square box and drawn.
POINT drawClippedPixels(GR_CONTEXT* gc, POINT a, POINT b, S32 lo, S32 hi, bool bFromClippedStart) {
  // Only the copies are clipped. With bFromClippedStart false the line starts at the unclipped a,
  // which callers use when a is a symbol already inside the limit. The clipped end is returned so
  // that a marker goes where the line visibly ends.
  POINT ca = a;
  POINT cb = b;
  U_NAV_vClipLineToBox(&ca, &cb, lo, hi);
  const POINT start = bFromClippedStart ? ca : a;
  gr_SetAbsPenPos(gc, start.x, start.y);
  gr_DrawAbsLine(gc, cb.x, cb.y);
  return cb;
}

// A name drawn in the outline colour at the four diagonal offsets, then in
// the text colour.
// The name as an outlined name shows it: at most 20 characters, in the
// current form (in a wide language the store has widened the name in
// place, and its first byte may be 0).
void shownName(const char* pName, char (&sName)[64]) {
  // Zeroing all 64 bytes guarantees a terminator, one or two bytes wide, after at most 40 copied
  // bytes.
  std::memset(sName, 0, sizeof sName);
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // The limits of 40 for wide text and 20 for narrow text are the same 20 characters, at two bytes
  // per wide character.
  const size_t nBytes = bWide ? U_WSTRING_u32w_strlen(pName, TRUE) : std::strlen(pName);
  std::memcpy(sName, pName, std::min<size_t>(nBytes, bWide ? 40 : 20));
}

void outlinedName(BITMAP* b, POINT anchor, const FONT_DEF* pFont, const char* pName, COLOR text,
                  COLOR outline) {
  char sName[64];
  shownName(pName, sName);
  T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(b, text, outline, &anchor, pFont,
                                           reinterpret_cast<const U8*>(sName));
}

// A waypoint's first ten name bytes, ended by a zero.
void nameOf(const WAYPOINT* pWaypoint, char (&sOut)[kNameBytes + 4]) {
  // The four spare bytes stay zero, so a wide name filling all ten bytes still ends in a two-byte
  // zero unit.
  std::memset(sOut, 0, sizeof sOut);
  std::memcpy(sOut, pWaypoint->sName, kNameBytes);
}

// An icon number past the table falls back to icon 0 instead of reading beyond g_NAV_Icons_Large.
const ICON* largeIcon(U8 u8Icon) { return g_NAV_Icons_Large[u8Icon < NUM_NAV_ICONS ? u8Icon : 0]; }

// A label box with its text centred on x above y, as the ring labels are.
void ringLabel(BITMAP* b, POINT p, const char* pNumber) {
  // The number is widened first, since the font and width functions take text in the current
  // language's form.
  char sText[64] = {};
  U_WSTRING_vAscii2Unicode(sText, pNumber, 40, FALSE);
  const auto* pz = reinterpret_cast<const uint8_t*>(sText);
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(font14(), pz));
  // For a text of width w, the box starts 4 pixels right of the text's centred start, the text
  // sits 4 pixels further in, and the box is 19 high from 3 below p.y. For w = 30 at p = (100,
  // 50), the box is at (89, 47) and 38 wide, and the text anchor is at (93, 51).
  const POINT box{p.x - w / 2 + 4, p.y - 3};
  G_BOX_vDrawFilled(b, entry(kEntryLabelBox), &box, static_cast<U32>(w + 8), 19);
  POINT anchor{p.x - w / 2 + 8, p.y + 1};
  G_STRING_vPut(b, entry(kEntryLabelText), &anchor, font14(), pz);
}

// The high-zoom shift: the projection scale and the shift of MM values.
S32 highZoomShift(const NAV_VIEW_INFO* pNVI, S32* pnScale) {
  // Below 65536 the full scale is used unshifted. Above it, k = log2 minus 15, so nPixelsPerMMM =
  // 2^20 gives k = 5 and nScale = 2^15. Callers shift MM values and limits left by k, so a value
  // times nScale still matches the unshifted value times the full scale, while the arc arithmetic
  // gains k bits.
  S32 k = 0;
  if (pNVI->nPixelsPerMMM >= 65536) k = U_NAV_nIntLog2(pNVI->nPixelsPerMMM) - 15;
  *pnScale = pNVI->nPixelsPerMMM >> k;
  return k;
}

// A circle (or part of one) of radius R around a relative centre as a
// polyline through its points every 5 degrees from a0 to a1, broken where
// a point leaves [-L, L]. Values are already shifted; TRUE when a point
// was inside.
bool arcPolyline(NAV_VIEW_INFO* pNVI, S64 cx, S64 cy, S64 R, S32 a0, S32 a1, S64 L, S32 nScale) {
  // bPen means the previous point was inside and the pen stands on it, so the next inside point
  // joins it with a line.
  bool bAny = false;
  bool bPen = false;
  // For large radii, g is log2 of R; it splits the 16-bit shift of the sine product below.
  const S32 g = R >= 0x8000 ? U_NAV_nIntLog2(static_cast<S32>(std::min<S64>(R, 0x7FFFFFFF))) : 0;
  // Angles are whole degrees. With a0 = 0 and a1 = 360 the loop visits 73 points, the last equal
  // to the first, which closes the circle. a1 itself is reached only when a1 - a0 is a multiple of
  // 5.
  for (S32 a = a0; a <= a1; a += 5) {
    S64 ox = 0;
    S64 oy = 0;
    if (R < 0x8000) {
      // The products are shifted down 16, matching the integer sine and cosine. x takes the sine
      // and y the cosine, so angle 0 points along +y.
      ox = (R * U_NAV_nIntSin(a)) >> 16;
      oy = (R * U_NAV_nIntCos(a)) >> 16;
    } else {
      // For R of 0x8000 or more, R is first cut to 15 bits by shifting it g - 14 places, and the
      // product is shifted the remaining 30 - g. The two shifts add to 16, so both branches give R
      // times the sine over 2^16. For R = 2^20, g = 20, r = 2^14 and the product is shifted by 10.
      const S64 r = R >> (g - 14);
      ox = (r * U_NAV_nIntSin(a)) >> (30 - g);
      oy = (r * U_NAV_nIntCos(a)) >> (30 - g);
    }
    const S64 x = cx + ox;
    const S64 y = cy + oy;
    // A point outside lifts the pen, so the next inside point starts a new piece instead of
    // drawing across the gap.
    if (!insideClosed(x, y, L)) {
      bPen = false;
      continue;
    }
    bAny = true;
    const POINT p = project(pNVI, x, y, nScale);
    if (bPen) {
      gr_DrawAbsLine(&pNVI->GrContext, p.x, p.y);
    } else {
      gr_SetAbsPenPos(&pNVI->GrContext, p.x, p.y);
      bPen = true;
    }
  }
  // Callers use false to skip a ring's label when no part of the ring was drawn.
  return bAny;
}

// A relative segment clipped to [-L, L], projected and drawn.
void drawClippedMM(NAV_VIEW_INFO* pNVI, S64 x0, S64 y0, S64 x1, S64 y1, S64 L, S32 nScale) {
  // The 64-bit ends are first pinned into S32, since the clip routine takes POINTs; the clip then
  // pulls them onto the limit.
  auto fit = [](S64 v) { return static_cast<S32>(std::clamp<S64>(v, -0x7FFFFFFF, 0x7FFFFFFF)); };
  POINT a{fit(x0), fit(y0)};
  POINT b{fit(x1), fit(y1)};
  // A shifted limit can exceed S32, so the clip box is capped to match the pinned ends.
  const S32 nL = static_cast<S32>(std::min<S64>(L, 0x7FFFFFFF));
  U_NAV_vClipLineToBox(&a, &b, -nL, nL);
  // An end still outside after clipping means the segment misses the box entirely, and nothing is
  // drawn.
  if (!insideClosed(a.x, a.y, L) || !insideClosed(b.x, b.y, L)) return;
  const POINT pa = project(pNVI, a.x, a.y, nScale);
  const POINT pb = project(pNVI, b.x, b.y, nScale);
  gr_SetAbsPenPos(&pNVI->GrContext, pa.x, pa.y);
  gr_DrawAbsLine(&pNVI->GrContext, pb.x, pb.y);
}

// --- AIS -------------------------------------------------------------------------------

using AisSymbols = T_NAV_AIS_ICONS;

// Each class has a normal, a grey and a red symbol. drawAisTarget picks one from the alarm state
// and the age of the last report.
AisSymbols aisSymbols(U32 u32Type) {
  static constexpr AisSymbols kSymbols[T_NAV_AIS_CLASSES] = {
      {&dredge_boat_0, &dredge_boat_grey0, &dredge_boat_red0},
      {&cargo_boat_0, &cargo_boat_grey0, &cargo_boat_red0},
      {&passenger_boat_0, &passenger_boat_grey0, &passenger_boat_red0},
      {&tug_boat_0, &tug_boat_grey0, &tug_boat_red0},
      {&law_boat_0, &law_boat_grey0, &law_boat_red0},
      {&tow_boat_0, &tow_boat_grey0, &tow_boat_red0},
      {&sail_boat_0, &sail_boat_grey0, &sail_boat_red0},
      {&unknown_boat_0, &unknown_boat_grey0, &unknown_boat_red0}};
  return kSymbols[T_NAV_u32AisShipClass(u32Type)];
}

// A target's label waiting for its place: the symbol's point and size and
// the text in the language's form.
struct AisLabel {
  // Holds the symbol centre in pixels and the symbol's width and height, used both as an obstacle
  // and to offset the label places.
  POINT p;
  S32 iw, ih;
  // Holds wide or narrow text that always ends in at least two zero bytes, as drawAisTarget copies
  // it.
  char acText[64];
};
// Filled by drawAisTarget, emptied by drawAisTargets before each pass, and read by drawAisLabels.
AisLabel s_aAisLabels[AIS_TARGETS_MAX_FOR_OVERLAY];
U32 s_nAisLabels = 0;

// A rectangle of pixels, edges included, y upwards.
struct PixelBox {
  S32 x0, y0, x1, y1;
  // Edges count as overlap, so boxes sharing a single row or column meet.
  bool meets(const PixelBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
PixelBox centredBox(POINT p, S32 w, S32 h) {
  // For w = 20 at x = 100 the box spans columns 89 to 110. The extra column on the left matches
  // the unrotated symbol, which is put one pixel left of centre.
  return {p.x - w / 2 - 1, p.y - h / 2, p.x + w / 2, p.y + h / 2};
}

void drawAisTarget(NAV_VIEW_INFO* pNVI, const T_NAV_OVERLAY_AIS_TARGET& t, S32 L, bool bNowValid, U32 u32Now,
                   double dOwnKnots, S32 nCourseLineSeconds, bool bLabels) {
  GR_CONTEXT* gc = &pNVI->GrContext;
  // Red takes precedence over grey. Grey is only possible with a valid current time, and applies
  // when the elapsed ticks since the last report, divided by 60, exceed 10.
  const bool bRed = t.bAlarmActive != FALSE;
  const bool bGrey = !bRed && bNowValid && H_TICK_u32ElapsedTime(t.u32ReceiveLastTime, u32Now) / 60 > 10;
  const AisSymbols sym = aisSymbols(t.u32ShipType);
  const ICON* pIcon = bRed ? sym.pRed : (bGrey ? sym.pGrey : sym.pNormal);

  POSITION pos{t.dLatitude, t.dLongitude};
  POINT ptMM{};
  // Any result other than 0x80000000 from nv_DegrToMeter skips the target.
  if (nv_DegrToMeter(&pos, &ptMM) != 0x80000000u) return;
  POINT rel{};
  // A target beyond the clip limit draws nothing at all: no symbol, no lines and no label.
  if (!relInside(pNVI, ptMM, L, &rel)) return;
  const POINT p = project(pNVI, rel);
  // Gives the scaling at the centre's y. Metres times it over 1024 give MM, the conversion every
  // circle and line in this file uses.
  const U16 u16Scaling = U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y);
  // Converts metres to pixels: metres times the scale, rounded and divided by 2^10, times the
  // scaling, then rounded and divided by 2^20, capped at 2048. With nPixelsPerMMM = 2^20 and a
  // scaling of 1024, 500 m gives 500 pixels.
  auto lineLength = [&](double dMetres) {
    const S64 s = ((S64{pNVI->nPixelsPerMMM} * saturate(dMetres) + 512) >> 10) * u16Scaling;
    return capAisLength((s + 0x80000) >> 20);
  };

  if (t.bCogValid) {
    double A = t.dCog;
    // The course is made relative to the rotated chart; adding 360 before fmod keeps it positive.
    if (pNVI->nChartRotation != 0) A = std::fmod(t.dCog + 360.0 - pNVI->nChartRotation, 360.0);
    // Adding 365 rounds to the nearest 10 degrees before dividing. A = 94 gives q = 9 and a turn
    // of 270, while A = 96 gives q = 10 and 260. The lines below use the exact course instead.
    const S32 q = static_cast<S32>(std::fmod(A + 365.0, 360.0) * 0.1);
    putImageRotated(pNVI->pBitmap, pIcon, p, (36 - q) * 10.0);
    // The integer trig tables take whole degrees.
    const S32 nA = static_cast<S32>(lrint(A));
    const S64 s = U_NAV_nIntSin(nA);
    const S64 c = U_NAV_nIntCos(nA);
    // The course line: the target's travel in "STCL" seconds.
    const S32 len =
        nCourseLineSeconds == 0 ? 0 : lineLength(t.dSog * kKnotsToMetresPerSecond * nCourseLineSeconds);
    // A setting of 0 seconds gives length 0, so the line collapses and the circle sits on the
    // symbol.
    POINT end{p.x + static_cast<S32>((len * s + 0x8000) >> 16),
              p.y + static_cast<S32>((len * c + 0x8000) >> 16)};
    thin(gc);
    gr_SetColor(gc, 0);
    // The line is clipped to an 800-pixel square about the origin but keeps its start at the
    // symbol, which the limit test already placed.
    end = drawClippedPixels(gc, p, end, -800, 800, false);
    // The end marker follows the clipped end, so it always sits on the drawn line.
    putCentred(pNVI->pBitmap, &AIS_circle, end);
    if (bRed) {
      // TCPA in minutes times knots times 1852/60 gives the metres to the closest point. A TCPA of
      // zero or less gives zero length.
      const S32 len2 = t.dTCPA <= 0.0 ? 0 : lineLength(t.dTCPA * t.dSog * kKnotMinutesToMetres);
      const POINT e2{p.x + static_cast<S32>((len2 * s + 0x8000) >> 16),
                     p.y + static_cast<S32>((len2 * c + 0x8000) >> 16)};
      gr_SetColor(gc, 9);
      // The line is clipped to 0 to 1600 and drawn from the clipped start; the red cross marks the
      // clipped end.
      putCentred(pNVI->pBitmap, &red_x_icon, drawClippedPixels(gc, p, e2, 0, 1600, true));
    }
  } else {
    const POINT ll{p.x - 1 - static_cast<S32>(G_ICON_u32GetWidth(pIcon)) / 2,
                   p.y - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2};
    G_IMAGE32_vPut(pNVI->pBitmap, reinterpret_cast<const IMAGE32*>(pIcon), &ll);
  }

  // The own boat's line to its closest approach, once per red target.
  POINT boatRel{};
  // This is repeated for every red target, drawing the same line again. The boat must lie within
  // the clip limit.
  if (bRed && relInside(pNVI, pNVI->ptBoatMM, L, &boatRel)) {
    double H = pNVI->fBoatHeading;
    if (pNVI->nChartRotation != 0) H = std::fmod(pNVI->fBoatHeading - pNVI->nChartRotation + 360.0, 360.0);
    // Own speed under 0.25 knots, or a TCPA of zero or less, gives zero length, which puts the
    // cross on the boat.
    const S32 len =
        dOwnKnots < 0.25 || t.dTCPA <= 0.0 ? 0 : lineLength(t.dTCPA * kKnotMinutesToMetres * dOwnKnots);
    const S32 nH = static_cast<S32>(lrint(H));
    const POINT b = project(pNVI, boatRel);
    const POINT e{b.x + static_cast<S32>((len * S64{U_NAV_nIntSin(nH)} + 0x8000) >> 16),
                  b.y + static_cast<S32>((len * S64{U_NAV_nIntCos(nH)} + 0x8000) >> 16)};
    thin(gc);
    gr_SetColor(gc, 9);
    putCentred(pNVI->pBitmap, &red_x_icon, drawClippedPixels(gc, b, e, 0, 1600, true));
  }

  // Labels beyond the table's size are dropped.
  if (bLabels && s_nAisLabels < AIS_TARGETS_MAX_FOR_OVERLAY) {
    std::memset(sMMSI, 0, sizeof sMMSI);
    // The call sign is used when one is given; otherwise the MMSI is written in decimal.
    if (t.sCallSign[0] != 0) {
      std::memcpy(sMMSI, t.sCallSign, sizeof t.sCallSign);
    } else {
      std::snprintf(sMMSI, sizeof sMMSI, "%ld", static_cast<long>(t.u32MMSI));
    }
    // The text is widened in place for wide languages, which is why the buffer is far longer than
    // a label.
    U_WSTRING_vReplaceNarrowWithWide(sMMSI);
    AisLabel& l = s_aAisLabels[s_nAisLabels++];
    l.p = p;
    l.iw = static_cast<S32>(G_ICON_u32GetWidth(pIcon));
    l.ih = static_cast<S32>(G_ICON_u32GetHeight(pIcon));
    // Copying 62 bytes and clearing the last two means even a full wide text ends in a zero unit.
    std::memcpy(l.acText, sMMSI, sizeof l.acText - 2);
    l.acText[sizeof l.acText - 2] = l.acText[sizeof l.acText - 1] = 0;
  }
}

// The labels after every symbol: a label goes right of its symbol, where a
// lone target's label stands; when that place would cover the own boat,
// another target's symbol or a label already placed, it goes left of,
// above or below its symbol instead, and is left out when none of the four
// places is free. Targets lying close together otherwise wrote their call
// signs over each other and over the boat.
void drawAisLabels(NAV_VIEW_INFO* pNVI, S32 L) {
  // Has room for the boat's box, every symbol's box and one box per placed label.
  static PixelBox s_aTaken[2 * AIS_TARGETS_MAX_FOR_OVERLAY + 1];
  U32 nTaken = 0;
  POINT rel{};
  // The boat's box uses the larger side of its unrotated symbol in both directions, so labels keep
  // clear of it at any heading.
  if (relInside(pNVI, pNVI->ptBoatMM, L, &rel)) {
    // The largest boat symbol, turned any way.
    const S32 nBoat =
        static_cast<S32>(std::max(G_ICON_u32GetWidth(&boat_icon_0), G_ICON_u32GetHeight(&boat_icon_0)));
    s_aTaken[nTaken++] = centredBox(project(pNVI, rel), nBoat, nBoat);
  }
  // Every symbol becomes an obstacle before any label is placed, so an early label cannot cover a
  // later target.
  for (U32 i = 0; i < s_nAisLabels; ++i) {
    s_aTaken[nTaken++] = centredBox(s_aAisLabels[i].p, s_aAisLabels[i].iw, s_aAisLabels[i].ih);
  }
  const FONT_DEF* pFont = font14();
  const S32 fh = static_cast<S32>(G_FONTS_u32GetCoreHeight(pFont));
  const S32 fd = static_cast<S32>(G_FONTS_u32GetDescenderHeight(pFont));
  for (U32 i = 0; i < s_nAisLabels; ++i) {
    const AisLabel& l = s_aAisLabels[i];
    const uint8_t* pz = reinterpret_cast<const uint8_t*>(l.acText);
    const S32 tw = static_cast<S32>(G_STRING_u32GetWidth(pFont, pz));
    // The places are tried right, left, above and below, in that order, with y upwards. The left
    // place ends four pixels short of the symbol's box, and the vertical places are centred on the
    // symbol.
    const POINT aPlaces[] = {{l.p.x + l.iw / 2 + 1, l.p.y - 9},
                             {l.p.x - l.iw / 2 - 3 - tw, l.p.y - 9},
                             {l.p.x - tw / 2, l.p.y + l.ih / 2 + 2 + fd},
                             {l.p.x - tw / 2, l.p.y - l.ih / 2 - 2 - fh}};
    for (const POINT& a : aPlaces) {
      // The text's box runs from the descender below the anchor up to the core height, and is tw
      // wide.
      const PixelBox box{a.x, a.y - fd, a.x + tw - 1, a.y + fh - fd};
      bool bFree = true;
      // Every place lies outside its own symbol's box.
      for (U32 k = 0; k < nTaken && bFree; ++k) bFree = !box.meets(s_aTaken[k]);
      if (!bFree) continue;
      POINT anchor = a;
      G_STRING_vPut(pNVI->pBitmap, entry(kEntryAisLabel), &anchor, pFont, pz);
      // A placed label becomes an obstacle for the labels after it.
      s_aTaken[nTaken++] = box;
      break;
    }
  }
}

void drawAisTargets(NAV_VIEW_INFO* pNVI, S32 L) {
  // The collection is given the setting, so it decides what to return when AIS is off.
  const BOOLEAN bOn = fetchTrue(DBID_SAIS);
  const U32 n = T_NAV_OVERLAY_u32CollectAisTargets(s_aAis, AIS_TARGETS_MAX_FOR_OVERLAY, bOn);
  if (n == 0) return;
  U32 u32Now = 0;
  BOOLEAN bNowValid = FALSE;
  // Without a valid time, no symbol turns grey.
  const bool bNow = H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, &bNowValid, nullptr) && bNowValid;
  float fSog = 0.0f;
  fetchFloat(DBID_ISOG, &fSog);
  // Own speed, in knots, feeds the red targets' boat line.
  const double dOwnKnots = dConvertFromInternal(fSog, D_SPEED, U_KNOTS);
  S32 nSeconds = 0;
  fetchS32(DBID_STCL, &nSeconds);
  // Labels are gathered only at chart scale 17 or less, with the label setting on.
  const bool bLabels = fetchTrue(DBID_SLBL) && pNVI->nChartScale <= 17;
  // Reset before the pass so that drawAisLabels sees only this pass's targets.
  s_nAisLabels = 0;
  for (U32 i = 0; i < n; ++i) drawAisTarget(pNVI, s_aAis[i], L, bNow, u32Now, dOwnKnots, nSeconds, bLabels);
  drawAisLabels(pNVI, L);
}

// --- rings, outline, circles, corridor --------------------------------------------------

void drawTargetRings(NAV_VIEW_INFO* pNVI, S32 L) {
  // 0xFFFF means there is no target waypoint.
  U32 u32Target = 0xFFFF;
  if (!fetchU32(DBID_ITWP, &u32Target) || u32Target == 0xFFFF) return;
  const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(u32Target);
  if (pWaypoint == nullptr || pWaypoint->u8Status == 0) return;
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  S32 nScale = 0;
  const S32 k = highZoomShift(pNVI, &nScale);
  // S is one scale-bar step in MM, shifted by k; the rings lie at one, two and three steps. For
  // 1852 m and a scaling of 1024, S = 1852 MM before the shift.
  const S64 S = S64{static_cast<U32>(pRow->nMeters * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)) >> 10} << k;
  const S64 cx = relX(pNVI, pWaypoint->pt.x) << k;
  const S64 cy = relY(pNVI, pWaypoint->pt.y) << k;
  const S64 LL = S64{L} << k;
  GR_CONTEXT* gc = &pNVI->GrContext;
  brush(gc, 2);
  gr_SetColor(gc, 23);
  const char* apLabels[3] = {pRow->sNumber, pRow->sNumber2, pRow->sNumber3};
  // A ring wholly outside the limit gets no label. A ring that is seen but has its centre beyond
  // the limit gets none either, since the centre cannot be projected.
  for (S32 i = 1; i <= 3; ++i) {
    const S64 R = i * S;
    if (!arcPolyline(pNVI, cx, cy, R, 0, 360, LL, nScale)) continue;
    if (!insideClosed(cx, cy, LL)) continue;
    POINT p = project(pNVI, cx, cy, nScale);
    // The label is placed the ring's radius in pixels (R times nScale over 2^20) from the centre
    // along y, so it lies on the ring itself.
    p.y -= static_cast<S32>((R * nScale) >> 20);
    const BITMAP* b = pNVI->pBitmap;
    // Labels more than 32 pixels outside the bitmap are skipped; nearer ones are drawn so they can
    // show partly.
    if (p.x < -32 || p.x > b->pixels_wide + 32 || p.y < -32 || p.y > b->pixels_high + 32) continue;
    ringLabel(pNVI->pBitmap, p, apLabels[i - 1]);
  }
  thin(gc);
}

void drawFieldOfView(NAV_VIEW_INFO* pNVI) {
  S32 nRight = 0;
  S32 nCx = 0;
  S32 nCy = 0;
  S32 E = 0;
  S32 nScale = 0;
  fetchS32(DBID_IBCR, &nRight);
  fetchS32(DBID_IBCX, &nCx);
  fetchS32(DBID_IBCY, &nCy);
  fetchS32(DBID_IBEO, &E);
  fetchS32(DBID_IBPM, &nScale);
  // Without an eye offset or a scale there is no picture to outline.
  if (E <= 0 || nScale <= 0) return;
  NVI_3D = NAV_VIEW_INFO{};
  NVI_3D.bOldEyes = FALSE;
  NVI_3D.CenterOffset = POINT{nCx, nCy};
  NVI_3D.nEyeOffsetMM = E;
  NVI_3D.nPixelsPerMMM = nScale;
  gr_ResetRotationContext(&NVI_3D.RotContext);
  // H, four eye offsets, is the distance taken as the horizon for the far edge.
  const S64 H = 4 * S64{E};
  NVI_3D.nHorizonMM = static_cast<S32>(std::min<S64>(H, 0x7FFFFFFF));

  POINT centre = pNVI->ptBoatMM;
  float fHeading = pNVI->fBoatHeading;
  const LAYER_ID eView = U_VIEW_eCurrentView();
  SPLIT_WINDOW_TYPE eSplit = U_VIEW_eCurrentSplit();
  if (eSplit == UNKNOWN_SPLIT) eSplit = U_VIEW_eCurrentSplit();
  S32 nLon = 0;
  S32 nLat = 0;
  float fCursorHeading = 0.0f;
  // In a split bird's-eye view with the cursor active, the outline follows the cursor's position
  // and heading instead of the boat's.
  if ((eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
       eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
      eSplit == 2 && fetchTrue(DBID_ICAC) && fetchS32(DBID_ICLN, &nLon) && fetchS32(DBID_ICLT, &nLat) &&
      fetchFloat(DBID_ICHD, &fCursorHeading)) {
    centre = POINT{nLon, nLat};
    fHeading = fCursorHeading;
  }
  const S64 rx = relX(pNVI, centre.x);
  const S64 ry = relY(pNVI, centre.y);

  // Near corners: where the near edge of the picture meets its right side.
  S32 w = E / 2;
  S32 v = -E / 2;
  S32 step = E / 2;
  // This is a halving search for a ground point (w, v) whose bird's-eye pixel is the right edge at
  // row 0. w grows while the pixel lies left of nRight, and v grows while it lies below row 0. The
  // steps halve from E/2 to 0, taking about log2(E) rounds, and the search stops early on an exact
  // hit.
  while (step > 0) {
    step /= 2;
    POINT p{w, v};
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &NVI_3D.RotContext, &NVI_3D.CenterOffset, nScale, E);
    if (p.x == nRight && p.y == 0) break;
    v += p.y < 0 ? step : -step;
    w += p.x < nRight ? step : -step;
  }
  // Far edge: the bearing at which the horizon leaves the picture.
  S32 b = 32;
  S32 bStep = 32;
  auto far = [&](S32 nBearing) {
    return POINT{static_cast<S32>((H * U_NAV_nIntSin(nBearing) + 0x8000) >> 16),
                 static_cast<S32>((H * U_NAV_nIntCos(nBearing) + 0x8000) >> 16)};
  };
  // The same search runs on the bearing, with steps 16, 8, 4, 2 and 1 from 32 degrees. b therefore
  // ends between 1 and 63, with the horizon point there on the right edge.
  while (bStep > 0) {
    bStep /= 2;
    POINT p = far(b);
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &NVI_3D.RotContext, &NVI_3D.CenterOffset, nScale, E);
    if (p.x == nRight) break;
    b += p.x < nRight ? bStep : -bStep;
  }
  // The far edge follows the horizon every 8 degrees between the two side bearings. For example, b
  // = 40 gives n = 5 and points at 40, 32, down to -40.
  const S32 n = b / 8;
  // With b below 64, n is at most 7; the size and the count test leave room for the corner points
  // too.
  std::array<POINT, 2 * 64 + 8> aPoints{};
  S32 nCount = 0;
  // The outline runs near left, near right, far right, along the horizon from right to left, then
  // far left (the mirror of far right) and back to near left, which closes it.
  aPoints[nCount++] = POINT{-w, v};
  aPoints[nCount++] = POINT{w, v};
  aPoints[nCount++] = far(b);
  for (S32 i = n; i >= -n && nCount < static_cast<S32>(aPoints.size()) - 2; --i)
    aPoints[nCount++] = far(8 * i);
  const POINT left = far(b);
  aPoints[nCount++] = POINT{-left.x, left.y};
  aPoints[nCount++] = POINT{-w, v};
  GP_ROTCONTEXT rc{};
  gr_ResetRotationContext(&rc);
  // The points are turned by the negative heading into chart orientation, then moved to the centre
  // point's relative position.
  gr_SetRotationAngle(&rc, -fHeading);
  const S32 L = clipLimit(pNVI);
  for (S32 i = 0; i < nCount; ++i) {
    U_NAV_vRotatePoint(&rc, &aPoints[i], &aPoints[i]);
    // Points are clamped to four clip limits so they fit S32 for the polyline renderer, which
    // clips again at one limit.
    const S64 x = std::clamp<S64>(S64{aPoints[i].x} + rx, -4 * S64{L}, 4 * S64{L});
    const S64 y = std::clamp<S64>(S64{aPoints[i].y} + ry, -4 * S64{L}, 4 * S64{L});
    aPoints[i] = POINT{static_cast<S32>(x), static_cast<S32>(y)};
  }
  brush(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, 32);
  T_NAV_vRenderPolyLineMM(aPoints.data(), nCount, pNVI);
  thin(&pNVI->GrContext);
}

void drawDriftCircle(NAV_VIEW_INFO* pNVI, S32 L) {
  float fLimit = 0.0f;
  S32 nLat = 0;
  S32 nLon = 0;
  // A limit that is zero, negative or NaN fails !(fLimit > 0) and draws nothing.
  if (!fetchFloat(DBID_CNDA, &fLimit) || !(fLimit > 0.0f) || !fetchS32(DBID_IDLT, &nLat) ||
      !fetchS32(DBID_IDLN, &nLon)) {
    return;
  }
  S32 nScale = 0;
  const S32 k = highZoomShift(pNVI, &nScale);
  // Metres are converted to MM as elsewhere, then shifted like the centre and the limit; saturate
  // guards against a huge setting.
  const S64 R = (S64{U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)} * saturate(fLimit) / 1024) << k;
  brush(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, 20);
  arcPolyline(pNVI, relX(pNVI, nLon) << k, relY(pNVI, nLat) << k, R, 0, 360, S64{L} << k, nScale);
  thin(&pNVI->GrContext);
}

const WAYPOINT* routeWaypoint(const ROUTE* pRoute, S32 nPos) {
  // Positions past 50 or past the route's count give nullptr, as does an unused waypoint slot.
  if (pRoute == nullptr || nPos < 0 || nPos >= static_cast<S32>(std::min<U32>(pRoute->nCount, 50)))
    return nullptr;
  const WAYPOINT* p = T_NAV_pGetWaypoint(pRoute->anWaypoint[nPos]);
  return p != nullptr && p->u8Status != 0 ? p : nullptr;
}

void drawArrivalAndCorridor(NAV_VIEW_INFO* pNVI, S32 L, S32 nInip) {
  float fOff = 0.0f;
  float fArrive = 0.0f;
  // Nothing is drawn during a man-overboard, while either setting is unreadable, at position 0 (no
  // leg leads to it) or when CCNC is set.
  if (T_NAV_u16GetMOBWaypoint() != 0xFFFF || !fetchFloat(DBID_SNAO, &fOff) ||
      !fetchFloat(DBID_SNAA, &fArrive) || nInip == 0 || fetchTrue(DBID_CCNC)) {
    return;
  }
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  S32 nScale = 0;
  const S32 k = highZoomShift(pNVI, &nScale);
  const S64 LL = S64{L} << k;
  const S64 nScaling = U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y);
  GR_CONTEXT* gc = &pNVI->GrContext;
  brush(gc, 2);
  gr_SetColor(gc, 20);
  // nInip is the route position being approached; the arrival circle is drawn around its waypoint.
  const WAYPOINT* pEnd = routeWaypoint(pRoute, nInip);
  if (fArrive != 0.0f && pEnd != nullptr) {
    const S64 R = (saturate(fArrive) * nScaling / 1024) << k;
    arcPolyline(pNVI, relX(pNVI, pEnd->pt.x) << k, relY(pNVI, pEnd->pt.y) << k, R, 0, 360, LL, nScale);
  }
  const WAYPOINT* pStart = routeWaypoint(pRoute, nInip - 1);
  if (fOff != 0.0f && pStart != nullptr && pEnd != nullptr) {
    POINT ptOrigin{};
    // The leg starts at the recalculated origin when there is one, otherwise at the previous route
    // waypoint.
    const POINT ptStart = T_NAV_bGetRecalculateOrigin(&ptOrigin) ? ptOrigin : pStart->pt;
    const S64 W = (saturate(fOff) * nScaling / 1024) << k;
    float fTrack = 0.0f;
    fetchFloat(DBID_ITRK, &fTrack);
    // The track is truncated to whole degrees for the integer trig tables.
    const S32 T = static_cast<S32>(fTrack);
    const S64 sx = relX(pNVI, ptStart.x) << k;
    const S64 sy = relY(pNVI, ptStart.y) << k;
    const S64 ex = relX(pNVI, pEnd->pt.x) << k;
    const S64 ey = relY(pNVI, pEnd->pt.y) << k;
    // The corridor's ends are half circles of the off-course width: the forward half around the
    // end, facing along the track, and the rear half around the start.
    arcPolyline(pNVI, ex, ey, W, T - 90, T + 90, LL, nScale);
    arcPolyline(pNVI, sx, sy, W, T + 90, T + 270, LL, nScale);
    // The two sides are the leg moved sideways by W to each hand, so they join the ends of the
    // half circles.
    for (S32 a : {T - 90, T + 90}) {
      const S64 ox = (W * U_NAV_nIntSin(a)) >> 16;
      const S64 oy = (W * U_NAV_nIntCos(a)) >> 16;
      drawClippedMM(pNVI, sx + ox, sy + oy, ex + ox, ey + oy, LL, nScale);
    }
  }
  thin(gc);
}

// --- proximity flags and the cursor waypoint -------------------------------------------------

struct ProximityRecord {
  // The comparators are handed each record's address as floats, so the two distances open the
  // record.
  float fFromBoat;
  float fFromCentre;
  POINT pt;
};

float distanceBetween(const POINT& a, const POINT& b) {
  POSITION pa{};
  POSITION pb{};
  DOUBLE dAngle = 0.0;
  DOUBLE dNm = 0.0;
  nv_MeterToDegr(&a, &pa);
  nv_MeterToDegr(&b, &pb);
  nv_RouteAngle(&a, &b, &dAngle);
  // Positions are converted to degrees for the distance, while the bearing is taken from MM. The
  // result in nautical miles is converted to internal units.
  nv_CalcDistance(&pa, &pb, dAngle, &dNm);
  return static_cast<float>(dConvertToInternal(dNm, D_DISTANCE, U_NAUT_MILES));
}

void drawProximityFlags(NAV_VIEW_INFO* pNVI, BOOLEAN bCursor) {
  if (s_u32WPPCount == 0) return;
  // Allocates one record per collected slot; if the allocation fails, the flags are skipped for
  // this pass.
  auto* pRecords = static_cast<ProximityRecord*>(H_MEMORY_pvMalloc(s_u32WPPCount * sizeof(ProximityRecord)));
  if (pRecords == nullptr) return;
  U32 n = 0;
  for (U32 i = 0; i < s_u32WPPCount; ++i) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(s_ProxTable[i]);
    // Slots whose waypoint is gone are skipped, so n can end up below the count.
    if (p == nullptr) continue;
    pRecords[n++] = ProximityRecord{distanceBetween(pNVI->ptBoatMM, p->pt),
                                    distanceBetween(pNVI->ptCenterMM, p->pt), p->pt};
  }
  // With the cursor active the records are ordered by distance from the view centre, otherwise by
  // distance from the boat.
  if (bCursor) {
    std::qsort(pRecords, n, sizeof(ProximityRecord), [](const void* a, const void* b) {
      return T_NAV_iProximitySortCenter(static_cast<const float*>(a), static_cast<const float*>(b));
    });
  } else {
    std::qsort(pRecords, n, sizeof(ProximityRecord), [](const void* a, const void* b) {
      return T_NAV_iProximitySortBoat(static_cast<const float*>(a), static_cast<const float*>(b));
    });
  }
  n = std::min(n, kMaxProximityFlags);
  // The stored count is trimmed too; the next overlay resets it anyway.
  s_u32WPPCount = std::min(s_u32WPPCount, kMaxProximityFlags);
  const S32 L = clipLimit(pNVI);
  // Flags are drawn from the last kept record to the first, so the first after sorting ends up on
  // top.
  for (U32 i = n; i-- > 0;) {
    POINT rel{};
    if (!relInside(pNVI, pRecords[i].pt, L, &rel)) continue;
    POINT p = project(pNVI, rel);
    T_NAV_vDrawProximityFlag(pNVI, &p, bCursor ? pRecords[i].fFromCentre : pRecords[i].fFromBoat);
  }
  H_MEMORY_vFree(pRecords);
}

void drawCursorWaypoint(NAV_VIEW_INFO* pNVI, S32 L) {
  U32 u32Slot = 0xFFFF;
  // 0xFFFF means there is no cursor waypoint.
  if (!fetchU32(DBID_ICWP, &u32Slot) || u32Slot == 0xFFFF) return;
  const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(u32Slot);
  if (pWaypoint == nullptr || pWaypoint->u8Status < 1 || pWaypoint->u8Status > kWaypointStatusMax) return;
  POINT rel{};
  if (!relInside(pNVI, pWaypoint->pt, L, &rel)) return;
  const POINT p = project(pNVI, rel);
  const ICON* pIcon = largeIcon(pWaypoint->u8Icon);
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(pIcon));
  const S32 h = static_cast<S32>(G_ICON_u32GetHeight(pIcon));
  // The icon is placed one pixel right of centre like every waypoint icon, and the casting rings
  // are centred on it.
  const POINT ll{p.x - w / 2 + 1, p.y - h / 2};
  G_ICON_vPutStatic(pNVI->pBitmap, pIcon, &ll);
  POINT centre{ll.x + w / 2, ll.y + h / 2};
  T_NAV_vDrawCastingRings(pNVI, &centre);
  char sName[kNameBytes + 4];
  nameOf(pWaypoint, sName);
  char sWide[64] = {};
  // The name is copied into a 64-byte buffer so that the name functions find zero bytes well past
  // the ten name bytes.
  std::memcpy(sWide, sName, sizeof sName);
  const U32 u32Width = T_NAV_EDIT_u32GetWidthWaypointName(font17(), reinterpret_cast<const U8*>(sWide));
  const POINT box{p.x + w / 2 - 2, p.y - 12};
  // The box is 9 pixels wider than the name and starts 2 pixels inside the icon's right edge; the
  // name sits 4 pixels into it.
  G_BOX_vDrawFilled(pNVI->pBitmap, entry(kEntryLabelBox), &box, u32Width + 9, 23);
  log_me("\33[31m  strlen sTemp = %d, pWaypoint->sName = %d         \33[0m", 0,
         static_cast<int>(std::strlen(sName)));
  POINT anchor{p.x + w / 2 + 2, p.y - 11};
  T_NAV_EDIT_vRenderWyptRteTrkName(pNVI->pBitmap, entry(kEntryLabelText), &anchor, font17(),
                                   reinterpret_cast<const U8*>(sWide));
}

void drawOrientationLabel(NAV_VIEW_INFO* pNVI) {
  U32 u32Mode = 0;
  if (!fetchU32(DBID_SCUV, &u32Mode)) return;
  const char* const* pTable = nullptr;
  // Mode 0 is north up, 1 is heading up (labelled COG when no valid heading is stored) and 2 is
  // course up. Any other value draws no label.
  if (u32Mode == 0) {
    pTable = Nav_North_Up_Label;
  } else if (u32Mode == 1) {
    BOOLEAN bValid = FALSE;
    float f = 0.0f;
    pTable = H_DATABASE_bFetchFloat(DBID_IHDC, &f, &bValid, nullptr) && bValid ? Nav_Heading_Up_Label : COG;
  } else if (u32Mode == 2) {
    pTable = Nav_Course_Up_Label;
  } else {
    return;
  }
  char sText[64] = {};
  U_WSTRING_vw_strncpy(sText, pTable[nCurrentLanguage()], 60, FALSE);
  const S32 bw = static_cast<S32>(G_ICON_u32GetWidth(&NupBox));
  const S32 bh = static_cast<S32>(G_ICON_u32GetHeight(&NupBox));
  const S32 aw = static_cast<S32>(G_ICON_u32GetWidth(&NupArrow));
  const S32 cl = pNVI->pBitmap->s32ClipLeft;
  const S32 cb = pNVI->pBitmap->s32ClipBottom;
  LAYER_ID eView = U_VIEW_eCurrentView();
  // The label sits beside the north arrow box and is lowered by 86 pixels in the instrument views.
  // In view 40 the clip's left edge is not added.
  POINT anchor{pNVI->nWindowWidth + cl - bw - aw / 2 - 4, bh / 2 - 8 + cb + 25 + 2};
  if (eView == CHART_INSTRUMENT_VIEW_PRIORITY || eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) {
    anchor.y += 86;
  }
  if (eView == static_cast<LAYER_ID>(40))
    anchor = POINT{pNVI->nWindowWidth - bw - aw / 2 - 4, cb + bh / 2 + 19};
  G_STRING_vPut(pNVI->pBitmap, entry(kEntryLabelText), &anchor, font14(),
                reinterpret_cast<const uint8_t*>(sText));
}

// --- boat ------------------------------------------------------------------------------

// The course projection's range marks ("SCCP" 3): the marks and the line
// in entry 39, their labels in the label colour.
void drawRangeMarks(NAV_VIEW_INFO* pNVI, POINT boat, double dCourse, float fSpeed, const ICON* pStationary,
                    COLOR colour) {
  // The table has 26 entries, so scales outside 0 to 25 are clamped into it.
  const S32 nScale = std::clamp(pNVI->nChartScale, 0, 25);
  const double Z = s_cfDistanceTable[nScale];
  // Scales 0 to 7 hold 0 in the table and get no marks.
  if (Z <= 0.0) return;
  // The tick direction is the course less 90 degrees, turned by the chart rotation, so the ticks
  // lie across the course line.
  const double a = (dCourse - 90.0) * kRad - pNVI->RotContext.AngleRad;
  const double sa = std::sin(a);
  const double ca = std::cos(a);
  const S32 nCourse = static_cast<S32>(lrint(dCourse));
  // bow lies half the stationary symbol's height ahead along the course; the projection line and
  // the header labels start there.
  const S64 half = G_ICON_u32GetHeight(pStationary) / 2;
  const POINT bow{boat.x + static_cast<S32>((half * U_NAV_nIntSin(nCourse) + 0x8000) >> 16),
                  boat.y + static_cast<S32>((half * U_NAV_nIntCos(nCourse) + 0x8000) >> 16)};
  U32 u32Units = U_STAT_MILES;
  fetchU32(DBID_SUDS, &u32Units);
  // Steps under half a statute mile are labelled in feet or metres, longer ones in the distance
  // unit.
  const bool bSmall = Z < 0.5;
  double dFactor = 1.0;
  const char* const* pUnit = sm;
  switch (u32Units) {
    case U_STAT_MILES:
      // The factors turn statute miles into the unit shown: 5280 ft, 1609.3472 m, 1.6093472 km or
      // 0.8689763 nm per mile.
      dFactor = bSmall ? 5280.0 : 1.0;
      pUnit = bSmall ? ft : sm;
      break;
    case U_NAUT_MILES:
    case U_NAUT_MILES_FT:
      dFactor = bSmall ? 5280.0 : 0.8689763;
      pUnit = bSmall ? ft : nm;
      break;
    case U_KM:
      dFactor = bSmall ? 1609.3472 : 1.6093472;
      pUnit = bSmall ? m : km;
      break;
    case U_NAUT_MILES_M:
      dFactor = bSmall ? 1609.3472 : 0.8689763;
      pUnit = bSmall ? m : nm;
      break;
    default:
      break;
  }
  U32 u32Orientation = 0;
  fetchU32(DBID_SCOR, &u32Orientation);
  // With orientation setting 0 and a heading between 90 and 270 degrees, the time and range labels
  // change sides.
  const bool bSwap = u32Orientation == 0 && pNVI->fBoatHeading > 90.0f && pNVI->fBoatHeading < 270.0f;
  const BITMAP* b = pNVI->pBitmap;
  auto insideClip = [&](POINT p) {
    return p.x >= b->s32ClipLeft && p.x <= b->s32ClipRight && p.y >= b->s32ClipBottom && p.y <= b->s32ClipTop;
  };
  auto text = [&](POINT anchor, const char* z, bool bRightAligned) {
    char sWide[64] = {};
    U_WSTRING_vAscii2Unicode(sWide, z, 30, FALSE);
    const auto* pz = reinterpret_cast<const uint8_t*>(sWide);
    if (bRightAligned) anchor.x -= static_cast<S32>(G_STRING_u32GetWidth(font14(), pz));
    if (!insideClip(anchor)) return;
    G_STRING_vPut(pNVI->pBitmap, colour, &anchor, font14(), pz);
  };
  // A half tick is 18 pixels along the tick direction, so each tick is 36 pixels across.
  const POINT o{static_cast<S32>(lrint(18 * sa)), static_cast<S32>(lrint(18 * ca))};
  {
    const POINT E1{bow.x - o.x, bow.y - o.y};
    const POINT E2{bow.x + o.x, bow.y + o.y};
    // The header row at the bow names the columns: minutes on one side and the unit on the other.
    text(bSwap ? POINT{E2.x, E2.y - 9} : POINT{E1.x, E1.y - 9}, Timer_Minutes[0], false);
    if (bSwap) {
      text(POINT{bow.x - static_cast<S32>(lrint(9 * sa)), E1.y - 9}, pUnit[0], true);
    } else {
      text(POINT{E2.x, E2.y - 9}, pUnit[0], true);
    }
  }
  GR_CONTEXT* gc = &pNVI->GrContext;
  for (S32 i = 1; i <= 4; ++i) {
    // Mark i lies i steps ahead. Statute miles times 0.868976 give the nautical miles of the polar
    // offset, taken along fBoatHeading from the boat's MM position.
    POLAR polar{i * Z * 0.86897624190065, pNVI->fBoatHeading};
    POINT ptMM{};
    // Marks whose conversion fails, or that lie beyond the clip limit, are skipped and the next
    // one is tried.
    if (nv_PolarToGeographic(pNVI->ptBoatMM, polar, &ptMM) != 0x80000000u) continue;
    const S32 L = clipLimit(pNVI);
    POINT rel{};
    if (!relInside(pNVI, ptMM, L, &rel)) continue;
    const POINT pt = project(pNVI, rel);
    const POINT E1{pt.x - o.x, pt.y - o.y};
    const POINT E2{pt.x + o.x, pt.y + o.y};
    thin(gc);
    gr_SetColor(gc, direct(entry(39)));
    gr_SetAbsPenPos(gc, E1.x, E1.y);
    gr_DrawAbsLine(gc, E2.x, E2.y);
    // Drawn a second time, sloped by a pixel at each end, to thicken the tick.
    gr_SetAbsPenPos(gc, E1.x, E1.y - 1);
    gr_DrawAbsLine(gc, E2.x, E2.y + 1);
    char sTime[32];
    // The time is the distance in metres (miles times 5280 times 0.3048) divided by the speed and
    // by 60. A speed of zero or less shows 0.
    const double dMinutes = fSpeed > 0.0f ? i * Z * 5280 * 0.3048 / fSpeed / 60.0 : 0.0;
    // From 1400 on, the text for more than a day is shown instead of the number.
    if (dMinutes >= 1400.0) {
      std::snprintf(sTime, sizeof sTime, "%s", Nav_More_Than_A_Day[0]);
    } else {
      std::snprintf(sTime, sizeof sTime, "%.1f", dMinutes);
    }
    char sRange[32];
    const double dRange = i * Z * dFactor;
    // One decimal is shown below 10 and none from 10 on, so 2.5 shows as "2.5" and 12.4 as "12".
    std::snprintf(sRange, sizeof sRange, dRange < 10.0 ? "%.1f" : "%.0f", dRange);
    if (bSwap) {
      text(POINT{E2.x, E2.y - 9}, sTime, false);
      text(POINT{E1.x - 2, E1.y - 9}, sRange, true);
    } else {
      text(POINT{E1.x + 2, E1.y - 9}, sTime, false);
      text(POINT{E2.x - 2, E2.y - 9}, sRange, true);
    }
    // At the first mark, the course line runs from the bow to four times the distance to that
    // mark, along the rounded course.
    if (i == 1) {
      const double dx = pt.x - bow.x;
      const double dy = pt.y - bow.y;
      const double d = 4.0 * std::sqrt(dx * dx + dy * dy);
      const double rad = static_cast<double>(nCourse) * kRad;
      const POINT end{bow.x + static_cast<S32>(lrint(d * std::sin(rad - pNVI->RotContext.AngleRad))),
                      bow.y + static_cast<S32>(lrint(d * std::cos(rad - pNVI->RotContext.AngleRad)))};
      brush(gc, 2);
      gr_SetColor(gc, direct(entry(39)));
      gr_SetAbsPenPos(gc, bow.x, bow.y);
      gr_DrawAbsLine(gc, end.x, end.y);
      gr_SetAbsPenPos(gc, bow.x, bow.y);
      gr_DrawAbsLine(gc, end.x, end.y);
      thin(gc);
    }
  }
}

// Whether an off-screen boat's course points into the screen: it lies
// between the bearings from the boat to the two screen corners that bound
// the view as seen from the boat.
bool coursePointsOnScreen(const NAV_VIEW_INFO* pNVI, double dCourse) {
  // Converts 400 and 240 pixels to MM relative to the centre, using the 2^20 scale; the box
  // corners are at (+-hx, +-hy).
  const S64 hx = S64{400} * 0x100000 / pNVI->nPixelsPerMMM;
  const S64 hy = S64{240} * 0x100000 / pNVI->nPixelsPerMMM;
  const S64 bx = relX(pNVI, pNVI->ptBoatMM.x);
  const S64 by = relY(pNVI, pNVI->ptBoatMM.y);
  double dMin = 360.0;
  double dMax = -360.0;
  double dFirst = 0.0;
  bool bFirst = true;
  for (S64 sx : {-hx, hx}) {
    for (S64 sy : {-hy, hy}) {
      const double dx = static_cast<double>(sx - bx);
      const double dy = static_cast<double>(sy - by);
      // atan2(dx, dy) gives a bearing with 0 along +y, as the trig tables use.
      double dB = std::atan2(dx, dy) / kRad;
      if (bFirst) {
        dFirst = dB;
        bFirst = false;
      }
      // Bearings relative to the first corner, within +-180.
      double d = std::fmod(dB - dFirst + 540.0, 360.0) - 180.0;
      dMin = std::min(dMin, d);
      dMax = std::max(dMax, d);
    }
  }
  // The course is brought into the same frame and points on screen when it lies between the
  // extreme corner bearings. For corner bearings 10, 40, 60 and 90, dFirst = 10 and the span is 0
  // to 80, so a course of 50 (40 after the shift) counts and one of 100 (90) does not.
  const double dC = std::fmod(dCourse - dFirst + 540.0, 360.0) - 180.0;
  return dC >= dMin && dC <= dMax;
}

void drawCourseProjection(NAV_VIEW_INFO* pNVI, POINT p, double K, float fSpeed, COLOR P) {
  U32 u32Mode = 0;
  // Nothing is drawn below a speed of 0.25, or when the mode is 0 or cannot be read.
  if (!fetchU32(DBID_SCCP, &u32Mode) || u32Mode == 0 || fSpeed < 0.25f) return;
  GR_CONTEXT* gc = &pNVI->GrContext;
  const COLOR colour = entry(39);
  if (u32Mode == 1) {
    // Mode 1 draws a 175-pixel line and a dot along the course, rounded to 10 degrees like the
    // symbol. The angle is 90 degrees minus that, with cosine for x, so K = 0 gives q = 0 and a
    // line straight along +y.
    const S32 q = static_cast<S32>(std::fmod(K + 365.0, 360.0) * 0.1);
    const double a = (9 - q) * 10.0 * kRad;
    const POINT end{p.x + static_cast<S32>(lrint(175.0 * std::cos(a))),
                    p.y + static_cast<S32>(lrint(175.0 * std::sin(a)))};
    thin(gc);
    gr_SetColor(gc, direct(colour));
    // Drawn twice, one pixel apart, for width.
    for (S32 dx : {0, 1}) {
      gr_SetAbsPenPos(gc, p.x + dx, p.y);
      gr_DrawAbsLine(gc, end.x + dx, end.y);
      const POINT c{end.x + dx, end.y};
      G_CIRCLE_vDrawFilled(pNVI->pBitmap, colour, &c, 5);
    }
  } else if (u32Mode == 2) {
    // Mode 2 draws a long line. When the clip starts at 0, 160 pixels are taken from the width. M
    // is ten times the smaller of that width and 90% of the height, and the line is M/4 long. For
    // 800 by 480 with clip left 0: min(640, 432) = 432, M = 4320, and the line is 1080 pixels.
    S64 W = pNVI->nWindowWidth;
    if (pNVI->pBitmap->s32ClipLeft == 0) W -= 160;
    const S64 M = std::min<S64>(W, S64{pNVI->nWindowHeight} * 9 / 10) * 10;
    const S32 nK = static_cast<S32>(lrint(K));
    const POINT end{p.x + static_cast<S32>(((M * 3 * U_NAV_nIntSin(nK) + 0x8000) >> 16) / 12),
                    p.y + static_cast<S32>(((M * 3 * U_NAV_nIntCos(nK) + 0x8000) >> 16) / 12)};
    brush(gc, 2);
    gr_SetColor(gc, direct(colour));
    gr_SetAbsPenPos(gc, p.x, p.y);
    gr_DrawAbsLine(gc, end.x, end.y);
    thin(gc);
  } else if (u32Mode == 3) {
    // Mode 3 draws range marks when the boat lies within the screen or its heading points into it.
    const bool bOnScreen = p.x >= 0 && p.x <= G_SCREEN_WIDTH && p.y >= 0 && p.y <= G_SCREEN_HEIGHT;
    if (!bOnScreen && !coursePointsOnScreen(pNVI, pNVI->fBoatHeading)) return;
    BOOLEAN bIce = fetchTrue(DBID_SICE);
    drawRangeMarks(pNVI, p, K, fSpeed, bIce ? &Ice_icon_stationary : &boat_icon_stationary, P);
  }
}

// A saved route as its drawing needs it, taken from the store (under
// RES_NAV_DATA) so that it can be drawn after the lock is given up: its
// points relative to the centre, and the name shown at its first waypoint.
struct SavedRouteDrawing {
  bool bHighlighted = false;
  U32 n = 0;                             // points
  POINT aRel[T_NAV_MAX_ROUTE_POINTS]{};  // relative to the centre, clamped
  bool bNamed = false;                   // the first waypoint is on the chart and names a route
  POINT firstRel{};                      // its position relative to the centre
  U16 u16First = 0xFFFF;                 // its slot
  char sName[64]{};                      // the name shown there
};

// Reads what the route's drawing needs; false when nothing of it is drawn.
bool resolveSavedRoute(const ROUTE* pRoute, const NAV_VIEW_INFO* pNVI, BOOLEAN bHighlightedRoute,
                       SavedRouteDrawing* d) {
  // A route with no points, or a view without a scale, draws nothing.
  if (pRoute == nullptr || pRoute->nCount == 0 || pNVI->nPixelsPerMMM <= 0) return false;
  // Received data may claim more points than a route holds.
  const U32 nCount = std::min<U32>(pRoute->nCount, T_NAV_MAX_ROUTE_POINTS);
  // Lc is the larger bitmap side in MM; a route whose every point lies beyond it on one side
  // cannot cross the picture.
  const S64 Lc =
      (S64{std::max(pNVI->pBitmap->pixels_wide, pNVI->pBitmap->pixels_high)} << 20) / pNVI->nPixelsPerMMM;
  const S32 L = clipLimit(pNVI);
  S64 minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  U32 n = 0;
  for (U32 i = 0; i < nCount; ++i) {
    const WAYPOINT* w = T_NAV_pGetWaypoint(pRoute->anWaypoint[i]);
    // Missing waypoints are left out of both the bounds and the points.
    if (w == nullptr) continue;
    const S64 x = relX(pNVI, w->pt.x);
    const S64 y = relY(pNVI, w->pt.y);
    minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    // Points are clamped to four clip limits to fit S32; T_NAV_vRenderPolyLineMM clips them again
    // at one limit.
    d->aRel[n++] = POINT{static_cast<S32>(std::clamp<S64>(x, -4 * S64{L}, 4 * S64{L})),
                         static_cast<S32>(std::clamp<S64>(y, -4 * S64{L}, 4 * S64{L}))};
  }
  // The route is skipped when all its points lie beyond Lc on the same side.
  if (n == 0 || minX > Lc || minY > Lc || maxX < -Lc || maxY < -Lc) return false;
  d->bHighlighted = bHighlightedRoute != FALSE;
  d->n = n;
  d->u16First = pRoute->anWaypoint[0];
  const WAYPOINT* pFirst = T_NAV_pGetWaypoint(d->u16First);
  std::memset(d->sName, 0, sizeof d->sName);
  // A name is drawn only when the first waypoint lies within the clip limit and the store names a
  // route starting there.
  d->bNamed = pFirst != nullptr && relInside(pNVI, pFirst->pt, L, &d->firstRel) &&
              T_NAV_TWR_bGetNameOfLastRouteStartingAt(d->u16First, d->sName);
  return true;
}

void drawSavedRoute(SavedRouteDrawing& d, NAV_VIEW_INFO* pNVI) {
  GR_CONTEXT* gc = &pNVI->GrContext;
  U32 u32Palette = 0;
  fetchU32(DBID_SPAL, &u32Palette);
  brush(gc, 2);
  // Highlighted routes use entry 36, palette 1 uses entry 32, and anything else uses a fixed
  // colour value.
  gr_SetColor(gc, direct(d.bHighlighted ? entry(36) : (u32Palette == 1 ? entry(32) : COLOR{0xBDD7})));
  T_NAV_vRenderPolyLineMM(d.aRel, static_cast<S32>(d.n), pNVI);
  thin(gc);
  if (!d.bNamed) return;
  const POINT p = project(pNVI, d.firstRel);
  // The name sits 16 pixels right of and 39 pixels off the first waypoint.
  const POINT anchor{p.x + 16, p.y - 39};
  const char* sName = d.sName;
  U32 u32Cursor = 0xFFFF;
  fetchU32(DBID_ICWP, &u32Cursor);
  // The route starting at the cursor waypoint gets the larger font and a filled box behind its
  // name.
  if (u32Cursor == d.u16First) {
    const FONT_DEF* pFont = font17();
    const S32 w =
        static_cast<S32>(T_NAV_EDIT_u32GetWidthWaypointName(pFont, reinterpret_cast<const U8*>(sName)));
    if (!d.bHighlighted) {
      G_BOX_vDrawFilled(pNVI->pBitmap, entry(kEntryWater), &anchor, static_cast<U32>(w + 1), 25);
      outlinedName(pNVI->pBitmap, anchor, pFont, sName, entry(101), entry(35));
    } else {
      const POINT box{anchor.x - 4, anchor.y - 1};
      G_BOX_vDrawFilled(pNVI->pBitmap, entry(kEntryLabelBox), &box, static_cast<U32>(w + 9), 23);
      outlinedName(pNVI->pBitmap, anchor, pFont, sName, entry(35), entry(32));
    }
  } else if (!d.bHighlighted) {
    outlinedName(pNVI->pBitmap, anchor, font14(), sName, entry(101), entry(35));
  } else {
    outlinedName(pNVI->pBitmap, anchor, font14(), sName, entry(35), entry(32));
  }
}

// What the overlay draws after giving up RES_NAV_DATA, copied under it
// (view task only): the other tasks that need the navigation data (the
// navigation update, NMEA output) wait only for the copies, not for the
// drawing of a loaded chart.
struct WaypointCopy {
  S32 nIndex;        // slot
  S32 s32Declutter;  // its room on the chart, as the declutter table gives it
  WAYPOINT w;        // the record
};
struct TrackToDraw {
  S32 nIndex;     // saved track slot
  U32 u32Style;   // its line style
  U32 u32Colour;  // its colour choice
};
// Filled under the lock by T_NAV_vDrawChartOverlay and drawn after the lock is released;
// nWaypoints counts the entries in use.
WaypointCopy s_aWaypointCopies[T_NAV_MAX_WAYPOINTS];
// The entry past T_NAV_MAX_ROUTES leaves room for the cursor's route even when every saved route
// was copied.
SavedRouteDrawing s_aRouteCopies[T_NAV_MAX_ROUTES + 1];  // the saved routes and the highlighted one
TrackToDraw s_aTracksToDraw[T_NAV_MAX_TRACKS];
// A use-only copy of the current track, drawn after the lock is given up.
TRACK s_currentTrackCopy;

// The time the overlay has held RES_NAV_DATA, for the benchmarks.
std::atomic<U64> s_u64NavDataHeldNs{0};

// RES_NAV_DATA, held for the overlay's copies and its few small drawings.
using NavDataHold = T_NAV_OVERLAY_NavDataHold;

}  // namespace

// The guard takes RES_NAV_DATA before the clock starts, so time spent waiting for the lock is not
// counted.
T_NAV_OVERLAY_NavDataHold::T_NAV_OVERLAY_NavDataHold() : m_guard(RES_NAV_DATA) {
  m_t0 = std::chrono::steady_clock::now();
}

// The destructor body runs before the guard member is destroyed, so the time covers the hold up to
// the release. Relaxed ordering is enough for a running total read by the test hook.
T_NAV_OVERLAY_NavDataHold::~T_NAV_OVERLAY_NavDataHold() {
  const auto t = std::chrono::steady_clock::now() - m_t0;
  s_u64NavDataHeldNs.fetch_add(
      static_cast<U64>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()),
      std::memory_order_relaxed);
}

// --- shared with the bird's-eye overlay -----------------------------------------------------

U32 T_NAV_u32AisShipClass(U32 u32ShipType) {
  // Classes are assigned by AIS ship-type number; any number outside these ranges, 0 included, is
  // unknown.
  const U32 t = u32ShipType;
  if ((t >= 20 && t <= 29) || t == 33 || t == 34 || t == 38 || t == 39 || (t >= 54 && t <= 59)) {
    return T_NAV_AIS_DREDGE;
  }
  if ((t >= 40 && t <= 49) || t == 53 || (t >= 70 && t <= 89)) return T_NAV_AIS_CARGO;
  if (t == 30 || t == 37 || (t >= 60 && t <= 69)) return T_NAV_AIS_PASSENGER;
  if (t == 50 || t == 52) return T_NAV_AIS_TUG;
  if (t == 35) return T_NAV_AIS_LAW;
  if (t == 31 || t == 32) return T_NAV_AIS_TOW;
  if (t == 36) return T_NAV_AIS_SAIL;
  return T_NAV_AIS_UNKNOWN;
}

void T_NAV_vForEachSkippedLeg(const ROUTE* pTravelled, const ROUTE* pFollowed,
                              const std::function<void(U16, U16)>& fnLeg) {
  // If either route is missing, no legs are reported.
  if (pTravelled == nullptr || pFollowed == nullptr) return;
  const U32 nTravelled = std::min<U32>(pTravelled->nCount, T_NAV_MAX_ROUTE_POINTS);
  const U32 nFollowed = std::min<U32>(pFollowed->nCount, T_NAV_MAX_ROUTE_POINTS);
  // A followed waypoint counts as skipped when it appears nowhere in the travelled route. The
  // search is linear, so the whole walk is quadratic in the point count.
  auto skipped = [&](U32 i) {
    for (U32 j = 0; j < nTravelled; ++j) {
      if (pTravelled->anWaypoint[j] == pFollowed->anWaypoint[i]) return false;
    }
    return true;
  };
  // When the followed route's first waypoint was skipped, a leg from the travelled route's first
  // waypoint to it is reported.
  if (nFollowed > 0 && nTravelled > 0 && skipped(0))
    fnLeg(pTravelled->anWaypoint[0], pFollowed->anWaypoint[0]);
  // Each followed leg touching a skipped waypoint is reported. For example, travelled A, C and
  // followed A, B, C report A-B and B-C.
  for (U32 i = 0; i + 1 < nFollowed; ++i) {
    if (skipped(i) || skipped(i + 1)) fnLeg(pFollowed->anWaypoint[i], pFollowed->anWaypoint[i + 1]);
  }
}

S32 T_NAV_s32TrackColour(U32 u32Color) {
  U32 u32Palette = 0;
  fetchU32(DBID_SPAL, &u32Palette);
  // Three palette and colour pairs are remapped; every other colour number passes through
  // unchanged.
  if (u32Color == 15 && u32Palette == 1) return 0;
  if (u32Color == 12 && u32Palette == 2) return 15;
  if (u32Color == 0 && u32Palette == 3) return 15;
  return static_cast<S32>(u32Color);
}

// --- scale-bar rows ---------------------------------------------------------------------

const SCALE_BAR_LENGTHS* T_NAV_pGetScaleBarLengths(S32 nChartScale) {
  // The row is the limited scale minus 9, so a limited scale of 9 reads row 0 and 23 reads row 14.
  const S32 nRow = T_CHART_s32LimitScale(nChartScale) - 9;
  // The distance unit picks the table, and any unit not listed gets the statute table.
  switch (H_DATABASE_CurrentUnits(D_DISTANCE)) {
    case U_KM:
      return &ScaleBarKM[nRow];
    case U_NAUT_MILES_M:
      return &ScaleBarNM_M[nRow];
    case U_NAUT_MILES_FT:
      return &ScaleBarNM_FT[nRow];
    default:
      return &ScaleBarSM[nRow];
  }
}

// --- renderers ---------------------------------------------------------------------------

void T_NAV_vRenderPolyLineMM(POINT* pptBuffer, S32 nPointCount, NAV_VIEW_INFO* pNVI) {
  // Points are relative MM values, and each drawn point is projected with the full scale.
  if (nPointCount <= 0 || pptBuffer == nullptr) return;
  const S32 L = clipLimit(pNVI);
  GR_CONTEXT* gc = &pNVI->GrContext;
  auto inside = [L](POINT p) { return insideOpen(p.x, p.y, L); };
  // bDrawn means the pen stands on the previous point's projection, so an inside point needs only
  // one line to join it.
  bool bDrawn = false;
  if (inside(pptBuffer[0])) {
    const POINT p = project(pNVI, pptBuffer[0]);
    gr_SetAbsPenPos(gc, p.x, p.y);
    bDrawn = true;
  }
  for (S32 i = 1; i < nPointCount; ++i) {
    const POINT cur = pptBuffer[i];
    const POINT prev = pptBuffer[i - 1];
    if (bDrawn && inside(cur)) {
      const POINT p = project(pNVI, cur);
      gr_DrawAbsLine(gc, p.x, p.y);
      continue;
    }
    // When the pen is not placed and both ends lie past the same side, the segment cannot cross
    // the box and is skipped without clipping.
    if (!bDrawn && ((cur.x >= L && prev.x >= L) || (cur.x <= -L && prev.x <= -L) ||
                    (cur.y >= L && prev.y >= L) || (cur.y <= -L && prev.y <= -L))) {
      bDrawn = false;
      continue;
    }
    POINT a = cur;
    POINT b = prev;
    // a is the current point and b the previous one; the clip moves whichever lies outside onto
    // the box.
    U_NAV_vClipLineToBox(&a, &b, -L, L);
    if (insideClosed(a.x, a.y, L) && insideClosed(b.x, b.y, L)) {
      const POINT pb = project(pNVI, b);
      const POINT pa = project(pNVI, a);
      gr_SetAbsPenPos(gc, pb.x, pb.y);
      gr_DrawAbsLine(gc, pa.x, pa.y);
    }
    // The pen is on cur only if clipping left cur where it was; otherwise the next segment is
    // clipped afresh. With L = 800, prev (0, 0) and cur (1000, 0), the line goes to (800, 0), and
    // the next segment is clipped again from (1000, 0).
    bDrawn = a.x == cur.x && a.y == cur.y;
  }
}

namespace {}  // namespace

void T_NAV_vSetTrackPen(GR_CONTEXT* gc, U32 u32Style, U32 u32Color) {
  // Style 0 draws points, so no pen is set. Style 1 is dashed with the nav pattern, 3 is thick,
  // and any other style is thin.
  if (u32Style == 0) return;
  thin(gc);
  gr_SetColor(gc, T_NAV_s32TrackColour(u32Color));
  if (u32Style == 1) {
    gr_SetPatternType(gc, NAV_PATTERN_TABLE);
    gr_SetPatternIndex(gc, 0);
    gr_ResetPattern(gc);
    gr_SetPatternStatus(gc, GL_TRUE);
  } else if (u32Style == 3) {
    brush(gc, 2);
  }
}

namespace {

// The pen as every track leaves it.
void trackPenDone(GR_CONTEXT* gc, U32 u32Style) {
  // Undoes both the dashes and the thick brush for line styles.
  if (u32Style == 0) return;
  gr_SetPatternStatus(gc, GL_FALSE);
  thin(gc);
}

// The track's points and lines drawn through gc with its pen set; false
// when the last point drawn was a gap's or lay off the chart.
bool walkTrack(const TRACK* pTrack, const NAV_VIEW_INFO* pNVI, GR_CONTEXT* gc, bool bCurrentTrack,
               U32 u32Style) {
  // Lc is the larger bitmap side in MM; points beyond it on either axis are skipped and break the
  // line.
  const S64 Lc =
      (S64{std::max(pNVI->pBitmap->pixels_wide, pNVI->pBitmap->pixels_high)} << 20) / pNVI->nPixelsPerMMM;
  const bool bPoints = u32Style == 0;
  U16 u16It = 0;
  POINT pt{};
  U16 u16Depth = 0;
  // A point after a gap starts a new line; the next point joins it.
  bool bPrevVisible = false;
  bool bPrevOk = false;  // the previous point was visible and normal
  // Starts far from any real point, so the first visible point is always drawn.
  POINT last{-1000, -1000};
  TRACKPOINT_TYPE e;
  // U_NAV_eScanTrack advances u16It over the points, reporting each point's kind until
  // TRACKPOINT_INVALID.
  while ((e = U_NAV_eScanTrack(pTrack, &u16It, &pt, &u16Depth)) != TRACKPOINT_INVALID) {
    const S64 x = relX(pNVI, pt.x);
    const S64 y = relY(pNVI, pt.y);
    if (!(-Lc < x && x < Lc && -Lc < y && y < Lc)) {
      bPrevVisible = false;
      bPrevOk = false;
      continue;
    }
    const POINT p = project(pNVI, x, y, pNVI->nPixelsPerMMM);
    const bool bNormal = e == TRACKPOINT_NORMAL;
    if (bPoints) {
      // In points mode, a point within 3 pixels of the last one kept, on both axes, is dropped. A
      // gap point is not drawn but still resets the spacing.
      if (std::abs(S64{p.x} - last.x) <= 3 && std::abs(S64{p.y} - last.y) <= 3) continue;
      gr_SetAbsPenPos(gc, p.x - 1, p.y - 1);
      if (bNormal) {
        gr_PrintBitmapWithType(gc, bCurrentTrack ? NAV_BITMAP_TRACK_POINT : NAV_BITMAP_SAVED_POINT, 0);
      }
      last = p;
    } else if (bPrevVisible && bNormal) {
      gr_DrawAbsLine(gc, p.x, p.y);
    } else {
      gr_SetAbsPenPos(gc, p.x, p.y);
    }
    bPrevVisible = true;
    bPrevOk = bNormal;
  }
  // Returns true only when the last point scanned was visible and normal, which lets the current
  // track join on to the boat.
  return bPrevOk;
}

// A saved track's drawing kept as the pixels it sets and their values. In
// copy mode a line, dash or point puts a value that does not depend on the
// pixel under it, so the last value put at each pixel is the drawing,
// whatever was there before. Those pixels and values, found once by
// drawing the track into two blank buffers (a pixel the drawing sets reads
// the same in both), stand for the drawing while everything it came from
// stays: the track file (its count), the style, the context it is drawn
// with (pen, colour, dashes, point picture, clip and buffer size), the
// palette of the point picture, and the projection (centre, scale,
// rotation, offset). Kept per slot for the two pictures that draw tracks
// (chart and preview), for the view task alone, as all the overlay's state.
struct TRACK_PIXELS_KEY {
  // Compared as raw bytes, so trackPixelsKey zeroes every instance before filling it.
  U32 u32Revision;
  U32 u32Style;
  GR_CONTEXT gc;  // pen position, buffer and status left out
  // The palette's first 16 entries, from which the point pictures are coloured.
  COLOR aPalette[16];
  POINT ptCenterMM;
  S32 nPixelsPerMMM;
  // The rotation as integer cosine and sine.
  S32 nCos, nSin;
  POINT CenterOffset;
  S32 nBitmapWide, nBitmapHigh;
};
struct TRACK_PIXELS {
  // False for an empty slot or one whose last try could not be kept; such a slot never matches a
  // key.
  bool bValid = false;
  U32 u32Used = 0;  // when last drawn, for the choice of the one to replace
  TRACK_PIXELS_KEY key{};
  GR_CONTEXT after{};                    // the context as the drawing left it
  bool bMoved = false;                   // whether the drawing moved the pen
  std::vector<std::array<U32, 2>> runs;  // a run's first pixel (physical, row-major) and its length
  std::vector<U16> values;               // the runs' pixels, in order
};
// Keeps two drawings per slot, one for each picture that draws tracks.
constexpr U32 kKeptPerTrack = 2;
constexpr size_t kKeptPixelsMax = 1u << 17;  // a track setting more is drawn each time
// The bytes all kept tracks may hold together (pixels and runs): a track
// that would pass it is drawn from its file each time.
constexpr size_t kKeptBytesMax = size_t{4} << 20;
// The running sum of keptBytes over every slot, adjusted at each replacement.
size_t s_nKeptBytes = 0;
TRACK_PIXELS s_aTrackPixels[T_NAV_MAX_TRACKS][kKeptPerTrack];
// Advanced on each saved-track draw; it drives the least-recently-used choice.
U32 s_u32TrackPixelsClock = 0;
// Two blank buffers the size of the drawing buffer, one all 0 bits and one all 1 bits, kept
// between calls.
std::vector<UINT32> s_au32TrackScratch[2];
// Counts full draws from the file, read by the test hook.
std::atomic<U32> s_u32TrackPixelsDrawn{0};

TRACK_PIXELS_KEY trackPixelsKey(U32 u32Revision, U32 u32Style, const NAV_VIEW_INFO* pNVI,
                                const GR_CONTEXT* gc) {
  TRACK_PIXELS_KEY k;
  // Zeroed first so that padding and unset fields compare equal under memcmp.
  std::memset(&k, 0, sizeof k);
  k.u32Revision = u32Revision;
  k.u32Style = u32Style;
  std::memcpy(&k.gc, gc, sizeof k.gc);
  // The buffer pointer, pen position and status vary from draw to draw without changing the
  // drawing, so they are left out of the key.
  k.gc.vsptr = nullptr;
  k.gc.cp = PIXELPOS{0, 0};
  std::memset(&k.gc.status, 0, sizeof k.gc.status);
  // Without a palette, every entry reads 0.
  for (U32 i = 0; i < 16; ++i) k.aPalette[i] = gl_pucPalette != nullptr ? COLOR(gl_pucPalette[i]) : COLOR{0};
  k.ptCenterMM = pNVI->ptCenterMM;
  k.nPixelsPerMMM = pNVI->nPixelsPerMMM;
  k.nCos = pNVI->RotContext.IntCosAngle;
  k.nSin = pNVI->RotContext.IntSinAngle;
  k.CenterOffset = pNVI->CenterOffset;
  k.nBitmapWide = pNVI->pBitmap->pixels_wide;
  k.nBitmapHigh = pNVI->pBitmap->pixels_high;
  return k;
}

// Draws the track with the context gc into two blank buffers of its size
// and keeps the pixels it set with their values; false when they are too
// many to keep or a value depended on the pixel under it.
bool findTrackPixels(const TRACK* pTrack, const NAV_VIEW_INFO* pNVI, const GR_CONTEXT* gc, U32 u32Style,
                     TRACK_PIXELS* pKept) {
  // The row size is in 32-bit words, each holding two 16-bit pixels, as the x limit of 2 *
  // nRowWords shows.
  const int64_t nRowWords = gc->scrdim.rowsize;
  const int64_t y0 = gc->cliporig.py, y1 = gc->cliplim.py, x0 = gc->cliporig.px, x1 = gc->cliplim.px;
  // The clip must lie inside the buffer: non-negative, ordered, within a row's pixels, with every
  // clipped row within nbytes. Otherwise nothing is kept.
  if (nRowWords <= 0 || y0 < 0 || y1 < y0 || x0 < 0 || x1 < x0 || x1 >= 2 * nRowWords ||
      static_cast<uint64_t>(nRowWords) * static_cast<uint64_t>(y1 + 1) * 4 > gc->nbytes) {
    return false;
  }
  // A pixel the drawing leaves alone reads 0x0000 in the first buffer and 0xFFFF in the second.
  constexpr UINT32 kBlank[2] = {0x00000000u, 0xFFFFFFFFu};
  for (int i = 0; i < 2; ++i) {
    // Only the clip's rows are ever drawn, and they are blanked again after
    // each use.
    if (s_au32TrackScratch[i].size() != gc->nbytes / 4)
      s_au32TrackScratch[i].assign(gc->nbytes / 4, kBlank[i]);
    // A copy of the context that draws into the scratch buffer instead of the picture.
    GR_CONTEXT blank = *gc;
    blank.vsptr = reinterpret_cast<VSCREENPTR>(s_au32TrackScratch[i].data());
    // The pen starts where no drawing puts it, to tell whether it moved.
    blank.cp = PIXELPOS{INT32_MIN, INT32_MIN};
    // The same walk as the real drawing, starting from the context as it was once the pen was set.
    walkTrack(pTrack, pNVI, &blank, false, u32Style);
    pKept->bMoved = blank.cp.px != INT32_MIN || blank.cp.py != INT32_MIN;
  }
  pKept->runs.clear();
  pKept->values.clear();
  bool bFits = true;
  // The pixels as the raster functions address them, row by row.
  for (int64_t y = y0; y <= y1; ++y) {
    UINT32* pRowA = s_au32TrackScratch[0].data() + nRowWords * y;
    UINT32* pRowB = s_au32TrackScratch[1].data() + nRowWords * y;
    const G_COLOR_ALIAS* pA = reinterpret_cast<const G_COLOR_ALIAS*>(pRowA);
    const G_COLOR_ALIAS* pB = reinterpret_cast<const G_COLOR_ALIAS*>(pRowB);
    for (int64_t x = x0; x <= x1 && bFits; ++x) {
      // A pixel equal in both buffers was set to that value by the drawing. Otherwise only the
      // pair 0x0000 and 0xFFFF, an untouched pixel, lets the search go on.
      const UINT32 a = pA[x], b = pB[x];
      if (a != b) {
        // Left alone in both, or blended: only the first can be kept.
        bFits = a == 0x0000u && b == 0xFFFFu;
        continue;
      }
      // Pixels are numbered as in the buffer, 2 * nRowWords per row, so a pixel right after the
      // last run extends it. Pixels 100, 101 and 102 in a row form one run, (100, 3).
      if (!pKept->runs.empty() && pKept->runs.back()[0] + pKept->runs.back()[1] == 2 * nRowWords * y + x) {
        ++pKept->runs.back()[1];
      } else {
        pKept->runs.push_back({static_cast<U32>(2 * nRowWords * y + x), 1});
      }
      pKept->values.push_back(static_cast<U16>(a));
      // More than 2^17 pixels gives up; the row loop stops at once.
      bFits = pKept->values.size() <= kKeptPixelsMax;
    }
    // Each row is blanked whether or not the drawing fits, leaving both buffers blank for the next
    // search.
    std::fill(pRowA, pRowA + nRowWords, kBlank[0]);
    std::fill(pRowB, pRowB + nRowWords, kBlank[1]);
  }
  if (!bFits) {
    pKept->runs.clear();
    pKept->values.clear();
  }
  return bFits;
}

size_t keptBytes(const TRACK_PIXELS& kept) {
  // Counts capacity rather than size, so the budget reflects the memory actually held.
  return kept.runs.capacity() * sizeof kept.runs[0] + kept.values.capacity() * sizeof kept.values[0];
}

void putTrackPixels(const TRACK_PIXELS& kept, GR_CONTEXT* gc) {
  // run[0] indexes 16-bit pixels from the buffer's start, matching how findTrackPixels numbered
  // them.
  G_COLOR_ALIAS* pPixels = reinterpret_cast<G_COLOR_ALIAS*>(gc->vsptr);
  const U16* pValue = kept.values.data();
  for (const std::array<U32, 2>& run : kept.runs) {
    // A track's runs are mostly a few pixels: a call to copy each cost more
    // than the copy.
    const U32 n = run[1];
    G_COLOR_ALIAS* pTo = pPixels + run[0];
    if (n <= 8) {
      for (U32 i = 0; i < n; ++i) pTo[i] = pValue[i];
    } else {
      std::copy_n(pValue, n, pTo);
    }
    pValue += n;
  }
  // The context becomes the one the drawing left, but keeps this buffer and, when the drawing
  // never moved the pen, the caller's pen position.
  const VSCREENPTR vsptr = gc->vsptr;
  const PIXELPOS cp = gc->cp;
  *gc = kept.after;
  gc->vsptr = vsptr;
  if (!kept.bMoved) gc->cp = cp;
}

// A saved track read from its file (under RES_STATIC_TRACK alone) and
// drawn, or drawn from its kept pixels.
void drawSavedTrack(S32 nIndex, NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Colour) {
  // A view without a scale, or a slot outside the kept tables, is drawn from the file every time.
  if (pNVI->nPixelsPerMMM <= 0 || nIndex < 0 || nIndex >= static_cast<S32>(T_NAV_MAX_TRACKS)) {
    TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(nIndex);
    T_NAV_vRenderTrack(pTrack, pNVI, FALSE, u32Style, u32Colour);
    T_NAV_NVRAM_vReleaseTrack();
    return;
  }
  GR_CONTEXT* gc = &pNVI->GrContext;
  // Only copy mode puts values that do not depend on the pixel underneath.
  const bool bKeepable = gc->mode == GL_MODE_COPY;
  // The count is read before the file: a change after it moves it again.
  const U32 u32Revision = T_NAV_NVRAM_u32TrackFileRevision(static_cast<U32>(nIndex));
  // The two kept drawings for this slot.
  TRACK_PIXELS* aKept = s_aTrackPixels[nIndex];
  ++s_u32TrackPixelsClock;
  // The context as the drawing starts with it: the pen is set first.
  const GR_CONTEXT before = *gc;
  T_NAV_vSetTrackPen(gc, u32Style, u32Colour);
  const GR_CONTEXT atStart = *gc;
  // The key comes from the context with the pen set, which is what the drawing runs with; the next
  // line restores the context so that T_NAV_vRenderTrack sets the pen itself.
  const TRACK_PIXELS_KEY key = trackPixelsKey(u32Revision, u32Style, pNVI, gc);
  *gc = before;
  for (U32 i = 0; i < kKeptPerTrack && bKeepable; ++i) {
    // On a hit, the kept pixels are written and the context is set as the drawing would leave it.
    if (aKept[i].bValid && std::memcmp(&aKept[i].key, &key, sizeof key) == 0) {
      aKept[i].u32Used = s_u32TrackPixelsClock;
      putTrackPixels(aKept[i], gc);
      return;
    }
  }
  TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(nIndex);
  T_NAV_vRenderTrack(pTrack, pNVI, FALSE, u32Style, u32Colour);
  s_u32TrackPixelsDrawn.fetch_add(1, std::memory_order_relaxed);
  // Empty tracks draw nothing and are not kept.
  if (bKeepable && pTrack->sHeader.u16Count != 0) {
    // An invalid slot is reused first, otherwise the one used least recently.
    TRACK_PIXELS* pOldest = &aKept[0];
    for (U32 i = 1; i < kKeptPerTrack; ++i) {
      if (!aKept[i].bValid || (pOldest->bValid && aKept[i].u32Used < pOldest->u32Used)) pOldest = &aKept[i];
    }
    // The context after the real drawing, restored on later hits.
    pOldest->after = *gc;
    // The old entry's bytes leave the budget; whatever the entry holds after the search is added
    // back below.
    s_nKeptBytes -= keptBytes(*pOldest);
    // The drawing is kept only when the search succeeds and the total stays within kKeptBytesMax.
    pOldest->bValid = findTrackPixels(pTrack, pNVI, &atStart, u32Style, pOldest) &&
                      s_nKeptBytes + keptBytes(*pOldest) <= kKeptBytesMax;
    if (!pOldest->bValid) {
      pOldest->runs = {};
      pOldest->values = {};
    }
    s_nKeptBytes += keptBytes(*pOldest);
    // The key is written even for an invalid entry; bValid being false keeps it from matching.
    pOldest->key = key;
    pOldest->u32Used = s_u32TrackPixelsClock;
  }
  T_NAV_NVRAM_vReleaseTrack();
}

}  // namespace

void T_NAV_vRenderTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style,
                        U32 u32Color) {
  // Nothing is drawn for a missing or empty track, or for a view without a scale.
  if (pTrack == nullptr || pTrack->sHeader.u16Count == 0 || pNVI->nPixelsPerMMM <= 0) return;
  if (bCurrentTrack) {
    BOOLEAN bShown = TRUE;
    // The current track is hidden only when SCTV is read and false.
    if (H_DATABASE_bFetchBoolean(DBID_SCTV, &bShown, nullptr, nullptr) && !bShown) return;
  }
  const S64 Lc =
      (S64{std::max(pNVI->pBitmap->pixels_wide, pNVI->pBitmap->pixels_high)} << 20) / pNVI->nPixelsPerMMM;
  GR_CONTEXT* gc = &pNVI->GrContext;
  T_NAV_vSetTrackPen(gc, u32Style, u32Color);
  const bool bPrevOk = walkTrack(pTrack, pNVI, gc, bCurrentTrack != FALSE, u32Style);
  if (u32Style != 0) {
    // For line styles, the current track's last point is joined to the boat when both lie within
    // Lc.
    if (bCurrentTrack && bPrevOk) {
      const S64 bx = relX(pNVI, pNVI->ptBoatMM.x);
      const S64 by = relY(pNVI, pNVI->ptBoatMM.y);
      if (-Lc < bx && bx < Lc && -Lc < by && by < Lc) {
        const POINT b = project(pNVI, bx, by, pNVI->nPixelsPerMMM);
        gr_DrawAbsLine(gc, b.x, b.y);
      }
    }
  }
  trackPenDone(gc, u32Style);
}

U32 T_NAV_OVERLAY_u32SavedTracksDrawnForTest(void) {
  return s_u32TrackPixelsDrawn.load(std::memory_order_relaxed);
}

void T_NAV_vRenderSavedTracks(NAV_VIEW_INFO* pNVI) {
  // The lock is held for the whole scan and every track draw.
  L_MUTEX_Guard guard(RES_NAV_DATA);
  S32 nIndex = -1;
  TRACK_HEADER* pHeader = nullptr;
  const S32 L = clipLimit(pNVI);
  // T_NAV_bScanVisibleTracks advances nIndex over the tracks within the limit of the view centre.
  while (T_NAV_bScanVisibleTracks(&pNVI->ptCenterMM, L, &nIndex, &pHeader)) {
    drawSavedTrack(nIndex, pNVI, T_NAV_nGetTrackStyle(static_cast<U32>(nIndex)),
                   T_NAV_nGetTrackColor(static_cast<U32>(nIndex)));
  }
}

void T_NAV_vRenderRoute(NAV_VIEW_INFO* pNVI) {
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  if (pRoute == nullptr || pRoute->nCount == 0) return;
  // At most T_NAV_MAX_ROUTE_POINTS points are read, whatever the count claims.
  const U32 nCount = std::min<U32>(pRoute->nCount, T_NAV_MAX_ROUTE_POINTS);
  const S32 L = clipLimit(pNVI);
  GR_CONTEXT* gc = &pNVI->GrContext;
  U32 u32Palette = 0;
  fetchU32(DBID_SPAL, &u32Palette);
  const COLOR activeColour = entry(u32Palette == 1 ? 32 : 35);
  COLOR cursorColour = activeColour;
  // The route's last waypoint, or nullptr if unused; the go-to line and the cursor line aim at it.
  const WAYPOINT* pLast = T_NAV_pGetWaypoint(pRoute->anWaypoint[nCount - 1]);
  if (pLast != nullptr && pLast->u8Status == 0) pLast = nullptr;
  // Converts to relative MM, clamped to four clip limits to fit S32.
  auto rel = [&](POINT p) {
    return POINT{static_cast<S32>(std::clamp<S64>(relX(pNVI, p.x), -4 * S64{L}, 4 * S64{L})),
                 static_cast<S32>(std::clamp<S64>(relY(pNVI, p.y), -4 * S64{L}, 4 * S64{L}))};
  };
  auto segment = [&](POINT a, POINT b) { drawClippedMM(pNVI, a.x, a.y, b.x, b.y, L, pNVI->nPixelsPerMMM); };
  // In the go-to case (CCNC set, no man overboard), only a thin line from the boat to the last
  // waypoint is drawn, and the cursor line turns black.
  if (T_NAV_u16GetMOBWaypoint() == 0xFFFF && fetchTrue(DBID_CCNC)) {
    if (pLast != nullptr) {
      brush(gc, 1);
      gr_SetColor(gc, 20);
      segment(rel(pNVI->ptBoatMM), rel(pLast->pt));
    }
    cursorColour = 0x0000;
  } else {
    S32 nUsedPoints = 0;
    S32 nTargetPoint = -1;
    const POINT* pptRoutePoint = T_NAV_pGetRoutePoints(&nUsedPoints, &nTargetPoint);
    brush(gc, 2);
    gr_SetColor(gc, 7);
    // Legs of the travelled route that skip waypoints are drawn in colour 7.
    if (const ROUTE* pSaved = T_NAV_pGetTravelledRoute(); pSaved != nullptr) {
      T_NAV_vForEachSkippedLeg(pRoute, pSaved, [&](U16 u16From, U16 u16To) {
        const WAYPOINT* a = T_NAV_pGetWaypoint(u16From);
        const WAYPOINT* b = T_NAV_pGetWaypoint(u16To);
        if (a != nullptr && b != nullptr) segment(rel(a->pt), rel(b->pt));
      });
    }
    // nUsed is the number of route points in use, clamped to the array; nTarget, the point being
    // approached, ranges from -1 to nUsed - 1.
    const S32 nUsed = pptRoutePoint == nullptr
                          ? 0
                          : std::clamp<S32>(nUsedPoints, 0, static_cast<S32>(T_NAV_MAX_ROUTE_POINTS));
    std::array<POINT, T_NAV_MAX_ROUTE_POINTS> aRel{};
    for (S32 i = 0; i < nUsed; ++i) aRel[i] = rel(pptRoutePoint[i]);
    const S32 nTarget = std::clamp<S32>(nTargetPoint, -1, nUsed - 1);
    // Points before the target form the legs already passed; nTarget points make nTarget - 1 legs.
    if (nTarget > 0) T_NAV_vRenderPolyLineMM(aRel.data(), nTarget, pNVI);
    gr_SetColor(gc, direct(activeColour));
    S32 nInip = 0;
    fetchS32(DBID_INIP, &nInip);
    // A route started in the middle shows its active leg from the first point to point nInip;
    // otherwise the active leg runs into the target.
    if (T_NAV_bStartedRouteInMiddle() && nInip >= 0 && nInip < nUsed && nUsed > 0) {
      segment(aRel[0], aRel[nInip]);
    } else if (nTarget >= 1) {
      segment(aRel[nTarget - 1], aRel[nTarget]);
    }
    // Legs from the target onward are drawn when at least two points remain.
    if (nTarget >= 0 && nUsed - nTarget > 1) {
      gr_SetColor(gc, direct(entry(kEntryLabelBox)));
      T_NAV_vRenderPolyLineMM(aRel.data() + nTarget, nUsed - nTarget, pNVI);
    }
    thin(gc);
  }
  // With the cursor active, a dashed line runs from the last waypoint toward the centre, clipped
  // at its waypoint end.
  if (pNVI->bCursorActive && pLast != nullptr) {
    POINT a = rel(pLast->pt);
    // The centre in relative MM.
    POINT b{0, 0};
    U_NAV_vClipLineToBox(&a, &b, -L, L);
    if (insideClosed(a.x, a.y, L) && insideClosed(b.x, b.y, L)) {
      const POINT pa = project(pNVI, a);
      brush(gc, 3);
      gr_SetColor(gc, direct(cursorColour));
      gr_SetPatternType(gc, NAV_PATTERN_TABLE);
      gr_SetPatternIndex(gc, 0);
      gr_SetPatternStatus(gc, GL_TRUE);
      gr_SetAbsPenPos(gc, pa.x, pa.y);
      // CenterOffset is the centre's pixel, where relative (0, 0) projects.
      gr_DrawAbsLine(gc, pNVI->CenterOffset.x, pNVI->CenterOffset.y);
      gr_SetPatternStatus(gc, GL_FALSE);
      thin(gc);
    }
  }
}

void T_NAV_vRenderSavedRoute(ROUTE* pRoute, NAV_VIEW_INFO* pNVI, BOOLEAN bHighlightedRoute) {
  SavedRouteDrawing d;
  if (resolveSavedRoute(pRoute, pNVI, bHighlightedRoute, &d)) drawSavedRoute(d, pNVI);
}

namespace {

// A route's points relative to the centre, as the popup's line takes them.
void copyPopupRoute(const ROUTE* pRoute, const NAV_VIEW_INFO* pNVI, std::vector<POINT>* pOut) {
  // Missing waypoints are skipped, and the points are clamped to four clip limits.
  const U32 nCount = std::min<U32>(pRoute->nCount, T_NAV_MAX_ROUTE_POINTS);
  const S32 L = clipLimit(pNVI);
  for (U32 i = 0; i < nCount; ++i) {
    const WAYPOINT* w = T_NAV_pGetWaypoint(pRoute->anWaypoint[i]);
    if (w == nullptr) continue;
    pOut->push_back(POINT{static_cast<S32>(std::clamp<S64>(relX(pNVI, w->pt.x), -4 * S64{L}, 4 * S64{L})),
                          static_cast<S32>(std::clamp<S64>(relY(pNVI, w->pt.y), -4 * S64{L}, 4 * S64{L}))});
  }
}

void drawPopupRoute(POINT* pPoints, U32 n, NAV_VIEW_INFO* pNVI) {
  U32 u32Palette = 0;
  fetchU32(DBID_SPAL, &u32Palette);
  brush(&pNVI->GrContext, 2);
  // Palette 1 uses entry 32; every other palette uses entry 236.
  gr_SetColor(&pNVI->GrContext, direct(entry(u32Palette == 1 ? 32 : 236)));
  T_NAV_vRenderPolyLineMM(pPoints, static_cast<S32>(n), pNVI);
  thin(&pNVI->GrContext);
}

}  // namespace

void T_NAV_vRenderRouteForPopupWindow(ROUTE* pRoute, NAV_VIEW_INFO* pNVI) {
  if (pRoute == nullptr || pRoute->nCount == 0) return;
  // thread_local, so each thread keeps its own buffer and reuses its capacity from call to call.
  thread_local std::vector<POINT> t_points;
  t_points.clear();
  copyPopupRoute(pRoute, pNVI, &t_points);
  drawPopupRoute(t_points.data(), static_cast<U32>(t_points.size()), pNVI);
}

// The settings every waypoint of a drawing reads, read once for all of
// them (a preview of a full store draws 2,500).
struct WaypointLook {
  bool bDeclutterOn;  // "SNWD": a decluttered waypoint is a dot without its name
  bool bProximity;    // "SNWP" at a scale of 16 or below and a speed of 15 or less
  U32 u32Palette;     // "SPAL": which way round the name's colours go
};

// Read once per drawing; a failed read leaves the field at its zeroed default.
static WaypointLook waypointLook(const NAV_VIEW_INFO* pNVI) {
  WaypointLook look{};
  look.bDeclutterOn = T_INFO_bFCIDNonZero(DBID_SNWD) != FALSE;
  float fSpeed = 0.0f;
  // A speed that cannot be read turns the proximity flags off.
  look.bProximity =
      fetchTrue(DBID_SNWP) && pNVI->nChartScale <= 16 && fetchFloat(DBID_ISPD, &fSpeed) && fSpeed <= 15.0f;
  fetchU32(DBID_SPAL, &look.u32Palette);
  return look;
}

// Where a waypoint is drawn: its place, its icon and the icon's lower left
// corner; false for a record that is no waypoint or a place beyond the
// clip limit.
struct WaypointPlace {
  POINT p;
  const ICON* pIcon;
  S32 w, h;
  POINT ll;
};
static bool placeWaypoint(S32 nIndex, const WAYPOINT* pWaypoint, const NAV_VIEW_INFO* pNVI, bool bDecluttered,
                          S32 nRouteStart, const WaypointLook& look, WaypointPlace* pPlace) {
  // A status outside 1 to 3 is not treated as a waypoint.
  if (pWaypoint == nullptr || pWaypoint->u8Status < 1 || pWaypoint->u8Status > kWaypointStatusMax)
    return false;
  const S32 L = clipLimit(pNVI);
  POINT rel{};
  if (!relInside(pNVI, pWaypoint->pt, L, &rel)) return false;
  WaypointPlace& w = *pPlace;
  w.p = project(pNVI, rel);
  w.pIcon = largeIcon(pWaypoint->u8Icon);
  // Decluttered waypoints get the dot icon, except man-overboard ones.
  if (look.bDeclutterOn && bDecluttered && pWaypoint->u8Icon != MOB_ICON) w.pIcon = &Waypoint_dctr_icon;
  // The travelled route's start icon overrides both.
  if (nRouteStart == nIndex) w.pIcon = &WaypointStart_icon;
  w.w = static_cast<S32>(G_ICON_u32GetWidth(w.pIcon));
  w.h = static_cast<S32>(G_ICON_u32GetHeight(w.pIcon));
  // Placed one pixel right of centre, as the cursor waypoint's icon is.
  w.ll = POINT{w.p.x - w.w / 2 + 1, w.p.y - w.h / 2};
  return true;
}

// The anchor of a waypoint's name beside its icon.
static POINT nameAnchor(const WaypointPlace& w) { return POINT{w.p.x + w.w / 2 + 1, w.p.y - 9}; }

// A waypoint drawn from its record (a copy will do: it reads nothing else
// of the navigation data); nRouteStart is the slot the travelled route
// starts at, -1 for none. bNameHidden: names drawn later set every pixel
// its name would change, which is then left out.
static void renderWaypointAt(S32 nIndex, const WAYPOINT* pWaypoint, NAV_VIEW_INFO* pNVI,
                             S32 s32DeclutterWaypoint, S32 nRouteStart, const WaypointLook& look,
                             bool bNameHidden = false) {
  // -1 in the declutter table marks a waypoint decluttered; any other value is its room in MM.
  const bool bDecluttered = s32DeclutterWaypoint == -1;
  const bool bDeclutterOn = look.bDeclutterOn;
  WaypointPlace place;
  if (!placeWaypoint(nIndex, pWaypoint, pNVI, bDecluttered, nRouteStart, look, &place)) return;
  const S32 L = clipLimit(pNVI);
  const S32 w = place.w;
  const S32 h = place.h;
  const POINT ll = place.ll;
  G_ICON_vPutStatic(pNVI->pBitmap, place.pIcon, &ll);
  // Decluttered waypoints get no casting rings.
  if (!bDecluttered) {
    POINT centre{ll.x + w / 2, ll.y + h / 2};
    T_NAV_vDrawCastingRings(pNVI, &centre);
  }
  // Every drawn waypoint is noted for the proximity flags while the table has room, even one whose
  // name is then left out.
  if (look.bProximity && s_u32WPPCount < kProxTableSize)
    s_ProxTable[s_u32WPPCount++] = static_cast<U16>(nIndex);
  // With declutter on, a decluttered waypoint stays a dot without its name.
  if (bDeclutterOn && bDecluttered) return;

  char sName[kNameBytes + 4];
  nameOf(pWaypoint, sName);
  char sShown[64] = {};
  std::memcpy(sShown, sName, sizeof sName);
  const FONT_DEF* pFont = font14();
  // A room beyond the clip limit (a lone waypoint) is ample.
  if (bDeclutterOn && s32DeclutterWaypoint > 0 && s32DeclutterWaypoint < L) {
    POINT d{s32DeclutterWaypoint, 0};
    const POINT origin{0, 0};
    // Converts the room from MM to pixels without rotation, since it is a length.
    U_NAV_vConvertMMToPixelNoRotation(&d, &origin, pNVI->nPixelsPerMMM);
    const S32 D = d.x;
    const S32 nNameWidth =
        static_cast<S32>(T_NAV_EDIT_u32GetWidthWaypointName(pFont, reinterpret_cast<const U8*>(sShown)));
    // A name that fits beside the icon is drawn whole.
    if (D > 0 && D < nNameWidth + w) {
      // The dots in the current form: a wide measure of the narrow literal
      // would read past it.
      char sDots[16] = {};
      U_WSTRING_vAscii2Unicode(sDots, "...", sizeof sDots - 2, FALSE);
      const S32 nDots =
          static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const uint8_t*>(sDots)));
      // When there is not even room for the dots, no name is drawn.
      if (D <= nDots + w) return;
      // For D = 60, an icon 20 wide and dots 12 wide, nRoom = 28, and characters are taken while
      // their total width stays below 28.
      const S32 nRoom = D - w - nDots;
      char sCut[kNameBytes + 8] = {};
      S32 nTaken = 0;
      U32 i = 0;
      // A wide name ends at its zero unit: its first byte is 0 for every
      // character below 256.
      const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
      const U32 nStep = bWide ? 2 : 1;
      // Steps one character at a time, two bytes in wide form, stopping at ten bytes or at the
      // terminator.
      while (i + nStep <= kNameBytes && (sName[i] != 0 || (bWide && sName[i + 1] != 0))) {
        char sOne[8] = {};
        std::memcpy(sOne, sName + i, nStep);
        const S32 nChar =
            static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const uint8_t*>(sOne)));
        if (nTaken + nChar >= nRoom) break;
        std::memcpy(sCut + i, sName + i, nStep);
        nTaken += nChar;
        i += nStep;
      }
      std::memset(sShown, 0, sizeof sShown);
      if (bWide) {
        std::memcpy(sShown, sCut, sizeof sCut);
        // The wide dots are appended with a limit well inside sShown.
        U_WSTRING_vAscii2UnicodeCat(sShown, "...", sizeof sShown - kNameBytes - 8);
      } else {
        std::snprintf(sShown, sizeof sShown, "%s...", sCut);
      }
    }
  }
  // A hidden name has still placed its icon and its proximity entry; only the name's drawing is
  // left out.
  if (bNameHidden) return;
  const POINT anchor = nameAnchor(place);
  // Palette 1 swaps the text and outline colours.
  if (look.u32Palette == 1) {
    outlinedName(pNVI->pBitmap, anchor, pFont, sShown, entry(32), entry(35));
  } else {
    outlinedName(pNVI->pBitmap, anchor, pFont, sShown, entry(35), entry(32));
  }
}

static S32 routeStart() {
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  // Returns -1 when no route is active.
  return pRoute != nullptr && pRoute->nCount > 0 ? S32{pRoute->anWaypoint[0]} : -1;
}

void T_NAV_vRenderWaypoint(S32 nIndex, WAYPOINT* pWaypoint, NAV_VIEW_INFO* pNVI, S32 s32DeclutterWaypoint) {
  // Reads the route start and the settings on every call, whereas the overlay passes values read
  // once.
  renderWaypointAt(nIndex, pWaypoint, pNVI, s32DeclutterWaypoint, routeStart(), waypointLook(pNVI));
}

void T_NAV_vDrawCastingRings(NAV_VIEW_INFO* pNVI, POINT* pt) {
  float fMetres = 0.0f;
  // Rings are drawn only at scales below 13, and only when SNCR can be read.
  if (pNVI->nChartScale >= 13 || !fetchFloat(DBID_SNCR, &fMetres)) return;
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  const double n = pRow->nMeters;
  const double k = U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y);
  // dMM / n is MM per metre, taken from the scale-bar row.
  const double dMM = static_cast<double>((static_cast<U32>(k) * pRow->nMeters) >> 10);
  // The setting in metres is doubled, converted to MM, and multiplied by the scale over 2^20, then
  // rounded to pixels. For example, 10 m at 1 MM per metre and a scale of 2^20 gives 20 pixels.
  const S32 d = saturate(
      static_cast<double>(fMetres) * 2.0 * pNVI->nPixelsPerMMM * std::ldexp(1.0, -20) * dMM / n + 0.5);
  if (d <= 0) return;
  // Four circles of radius d to d + 3 make a ring four pixels thick.
  for (S32 i = 0; i < 4; ++i) G_CIRCLE_vDraw(pNVI->pBitmap, entry(37), pt, static_cast<U32>(d + i));
}

void T_NAV_vRenderWaypointGrid(NAV_VIEW_INFO* pNVI) {
  U32 u32Grid = 0xFFFF;
  float fAngle = 0.0f;
  // 0xFFFF means there is no grid waypoint; the angle must also be readable.
  if (!fetchU32(DBID_IGWP, &u32Grid) || u32Grid == 0xFFFF) return;
  const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(u32Grid);
  if (pWaypoint == nullptr || pWaypoint->u8Status == 0 || !fetchFloat(DBID_SNGA, &fAngle)) return;
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  // d is one scale-bar step in MM. The grid has seven lines each way, reaching 3d on either side
  // of the waypoint.
  const S32 d =
      static_cast<S32>((static_cast<U32>(U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)) * pRow->nMeters) >> 10);
  GP_ROTCONTEXT rc{};
  gr_ResetRotationContext(&rc);
  gr_SetRotationAngle(&rc, fAngle);
  const S32 L = clipLimit(pNVI);
  const S64 ox = relX(pNVI, pWaypoint->pt.x);
  const S64 oy = relY(pNVI, pWaypoint->pt.y);
  // A waypoint more than L + 4d off on either axis skips the grid.
  if (std::abs(ox) > S64{L} + 4 * S64{d} || std::abs(oy) > S64{L} + 4 * S64{d}) return;
  // Grid points are turned by the grid angle about the waypoint, then moved to its relative
  // position.
  auto moved = [&](POINT p) {
    U_NAV_vRotatePoint(&rc, &p, &p);
    return POINT{static_cast<S32>(p.x + ox), static_cast<S32>(p.y + oy)};
  };
  GR_CONTEXT* gc = &pNVI->GrContext;
  brush(gc, 2);
  gr_SetColor(gc, 23);
  for (S32 i = 3; i >= -3; --i) {
    const S32 t = i * d;
    for (int nAxis = 0; nAxis < 2; ++nAxis) {
      POINT a = nAxis == 0 ? moved(POINT{-3 * d, t}) : moved(POINT{t, -3 * d});
      POINT b = nAxis == 0 ? moved(POINT{3 * d, t}) : moved(POINT{t, 3 * d});
      drawClippedMM(pNVI, a.x, a.y, b.x, b.y, L, pNVI->nPixelsPerMMM);
    }
  }
  thin(gc);
  const char* apLabels[3] = {pRow->sNumber, pRow->sNumber2, pRow->sNumber3};
  for (S32 i = 1; i <= 3; ++i) {
    // Labels sit on one axis at one, two and three steps and are skipped beyond the limit.
    const POINT q = moved(POINT{0, -i * d});
    if (!insideClosed(q.x, q.y, L)) continue;
    ringLabel(pNVI->pBitmap, project(pNVI, q), apLabels[i - 1]);
  }
}

// sText must hold 32 bytes.
void T_NAV_vFormatProximityDistance(double dMeters, U32 u32Units, char* sText) {
  const double m = dMeters;
  switch (u32Units) {
    case U_STAT_MILES:
      // Shows feet below 1000 feet (3.28083 feet per metre), otherwise statute miles with two
      // decimals.
      if (m * 3.2808333290409095 < 1000.0) {
        std::snprintf(sText, 32, "%3.0fft", dConvertFromInternal(m, D_DISTANCE, U_FEET));
      } else {
        std::snprintf(sText, 32, "%.2fsm", dConvertFromInternal(m, D_DISTANCE, U_STAT_MILES));
      }
      break;
    case U_KM:
      // Shows metres below 1000 m, otherwise kilometres.
      if (m < 1000.0) {
        std::snprintf(sText, 32, "%3.0fm", dConvertFromInternal(m, D_DISTANCE, U_METRES));
      } else {
        std::snprintf(sText, 32, "%.2fkm", dConvertFromInternal(m, D_DISTANCE, U_KM));
      }
      break;
    case U_NAUT_MILES_M:
      if (m < 1000.0) {
        std::snprintf(sText, 32, "%3.0fm", dConvertFromInternal(m, D_DISTANCE, U_METRES));
      } else {
        std::snprintf(sText, 32, "%.2fnm", dConvertFromInternal(m, D_DISTANCE, U_NAUT_MILES));
      }
      break;
    case U_NAUT_MILES_FT:
      // The threshold factor of this unit is the unit's own, kept as it is.
      if (m * 3.775515267229085 < 1000.0) {
        std::snprintf(sText, 32, "%3.0fft", dConvertFromInternal(m, D_DISTANCE, U_FEET));
      } else {
        std::snprintf(sText, 32, "%.2fnm", dConvertFromInternal(m, D_DISTANCE, U_NAUT_MILES));
      }
      break;
    default:
      // Any other unit shows kilometres.
      std::snprintf(sText, 32, "%.2fkm", dConvertFromInternal(m, D_DISTANCE, U_KM));
      break;
  }
}

void T_NAV_vDrawProximityFlag(NAV_VIEW_INFO* pNVI, POINT* pt, float WP_Dist) {
  U32 u32Units = U_STAT_MILES;
  fetchU32(DBID_SUDS, &u32Units);
  char sText[64] = {};
  char sNarrow[32] = {};
  T_NAV_vFormatProximityDistance(WP_Dist, u32Units, sNarrow);
  U_WSTRING_vAscii2Unicode(sText, sNarrow, 60, FALSE);
  const auto* pz = reinterpret_cast<const uint8_t*>(sText);
  const S32 sw = static_cast<S32>(G_STRING_u32GetWidth(font14(), pz));
  const S32 wR = static_cast<S32>(G_ICON_u32GetWidth(&PBox_R));
  const S32 h = static_cast<S32>(G_ICON_u32GetHeight(&PBox_R));
  const S32 wM = std::max<S32>(1, static_cast<S32>(G_ICON_u32GetWidth(&PBox_Middle)));
  const S32 wE = static_cast<S32>(G_ICON_u32GetWidth(&PBox_End_R));
  const S32 hE = static_cast<S32>(G_ICON_u32GetHeight(&PBox_End_R));
  // Text wider than 15 pixels adds middle pieces, rounded up: sw = 40 with pieces 4 pixels wide
  // needs 7.
  const S32 nMiddle = sw > 15 ? (sw - 15 + wM - 1) / wM : 0;
  // tw is the flag's full width, used to test whether it passes the right edge.
  const S32 tw = wR + wE + sw - 15;
  const BITMAP* b = pNVI->pBitmap;
  const S32 left = b->s32ClipLeft;
  const S32 right = b->s32ClipRight;
  const S32 bottom = b->s32ClipBottom;
  // With the cursor active, the top limit is 421 instead of the clip's top.
  const S32 top = fetchTrue(DBID_ICAC) ? 421 : b->s32ClipTop;
  // By default the flag opens up and to the right of the point; a blocked side flips it.
  const bool bUpBlocked = pt->y + h > top;
  const bool bRightBlocked = pt->x + tw > right;
  U32 u32Palette = 0;
  fetchU32(DBID_SPAL, &u32Palette);
  const COLOR textColour = entry(u32Palette == 2 ? 40 : 35);
  BITMAP* pB = pNVI->pBitmap;
  auto middles = [&](POINT from) {
    for (S32 i = 0; i < nMiddle; ++i) {
      const POINT q{from.x + i * wM, from.y};
      G_ICON_vPut(pB, &PBox_Middle, &q);
    }
    return POINT{from.x + nMiddle * wM, from.y};
  };
  auto putText = [&](POINT a) { G_STRING_vPut(pB, textColour, &a, font14(), pz); };
  POINT p = *pt;
  // Up and right: the right piece sits at the point, with the middles and the end cap along its
  // bottom.
  if (!bUpBlocked && !bRightBlocked) {
    // Each variant is dropped whole if its own box leaves the clip.
    if (p.y < bottom || p.y + h > top || p.x < left || p.x + h > right) return;
    G_ICON_vPut(pB, &PBox_R, &p);
    const POINT end = middles(POINT{p.x + wR - 1, p.y + h - hE});
    G_ICON_vPut(pB, &PBox_End_R, &end);
    putText(POINT{p.x + wR - 9, p.y + h - hE + 13});
  } else if (bUpBlocked && !bRightBlocked) {
    p.x += wR;
    if (p.y - h < bottom || p.y > top || p.x < left || p.x + h > right) return;
    G_ICON_vPutRotated(pB, &PBox_L, &p, G_ICON_ROTATE_180);
    const POINT end = middles(POINT{p.x + 1, p.y - h + 1});
    G_ICON_vPut(pB, &PBox_End_R, &end);
    putText(POINT{p.x - 6, p.y - h + 15});
  } else if (bUpBlocked && bRightBlocked) {
    if (p.y - h < bottom || p.y > top || p.x - tw < left || p.x > right) return;
    G_ICON_vPutRotated(pB, &PBox_R, &p, G_ICON_ROTATE_180);
    const POINT cap{p.x - wE - wR - (sw - 15) + 1, p.y - h + 1};
    G_ICON_vPut(pB, &PBox_End_L, &cap);
    middles(POINT{cap.x + wE, cap.y});
    putText(POINT{cap.x + wE - 3, cap.y + 11});
  } else {
    p.x -= wR - 2;
    if (p.y < bottom || p.y + h > top || p.x - tw < left || p.x > right) return;
    G_ICON_vPut(pB, &PBox_L, &p);
    const POINT cap{p.x - (sw - 15) - wE, p.y + h - hE};
    G_ICON_vPut(pB, &PBox_End_L, &cap);
    middles(POINT{cap.x + wE, cap.y});
    putText(POINT{cap.x + wE - 5, cap.y + 13});
  }
}

void T_NAV_vRenderBoat(NAV_VIEW_INFO* pNVI) {
  const S32 L = clipLimit(pNVI);
  GR_CONTEXT* gc = &pNVI->GrContext;
  U32 u32Palette = 0;
  fetchU32(DBID_SPAL, &u32Palette);
  const COLOR P = entry(u32Palette == 1 ? 32 : 35);
  POINT rel{};
  // When the boat is beyond the clip limit and the cursor is on, a thin line runs from the centre
  // toward the boat, clipped at the limit.
  if (!relInside(pNVI, pNVI->ptBoatMM, L, &rel)) {
    if (pNVI->bCursorActive) {
      POINT a{0, 0};
      POINT b{static_cast<S32>(std::clamp<S64>(relX(pNVI, pNVI->ptBoatMM.x), -4 * S64{L}, 4 * S64{L})),
              static_cast<S32>(std::clamp<S64>(relY(pNVI, pNVI->ptBoatMM.y), -4 * S64{L}, 4 * S64{L}))};
      U_NAV_vClipLineToBox(&a, &b, -L, L);
      const POINT pb = project(pNVI, b);
      thin(gc);
      gr_SetColor(gc, direct(P));
      gr_SetAbsPenPos(gc, pNVI->CenterOffset.x, pNVI->CenterOffset.y);
      gr_DrawAbsLine(gc, pb.x, pb.y);
    }
    return;
  }
  const POINT p = project(pNVI, rel);
  // When the boat is in view and the cursor is on, a thick line runs from the boat to the centre.
  if (pNVI->bCursorActive) {
    brush(gc, 2);
    gr_SetColor(gc, direct(P));
    gr_SetAbsPenPos(gc, p.x, p.y);
    gr_DrawAbsLine(gc, pNVI->CenterOffset.x, pNVI->CenterOffset.y);
    thin(gc);
  }
  float fSpeed = 0.0f;
  U32 u32Source = 0;
  float fHeadingSensor = 0.0f;
  BOOLEAN bHeadingLine = FALSE;
  fetchFloat(DBID_ISOG, &fSpeed);
  fetchU32(DBID_GPSC, &u32Source);
  fetchFloat(DBID_IHDC, &fHeadingSensor);
  H_DATABASE_bFetchBoolean(DBID_SNHL, &bHeadingLine, nullptr, nullptr);
  s_bHeadingLine = bHeadingLine;
  // Heading counts as available for source 5 or with IPCD set; the symbol then turns by the
  // heading sensor.
  const bool bHeading = u32Source == 5 || fetchTrue(DBID_IPCD);
  const bool bIce = fetchTrue(DBID_SICE) != FALSE;
  const bool bNoFix = T_CHART_bGPSNoFix() != FALSE;
  // When stationary and without heading, an unrotated symbol is drawn, the no-fix one when there
  // is no fix.
  if (fSpeed < 0.25f && !bHeading) {
    const ICON* pIcon = bNoFix ? &boat_icon_no_gps : (bIce ? &Ice_icon_stationary : &boat_icon_stationary);
    const POINT ll{p.x - 1 - static_cast<S32>(G_ICON_u32GetWidth(pIcon)) / 2,
                   p.y - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2};
    G_IMAGE32_vPut(pNVI->pBitmap, reinterpret_cast<const IMAGE32*>(pIcon), &ll);
    return;
  }
  double K = pNVI->fBoatHeading;
  double G = fHeadingSensor;
  if (pNVI->nChartRotation != 0) {
    // Both values are made relative to the chart rotation; +720 keeps fmod's argument positive.
    K = std::fmod(K - pNVI->nChartRotation + 720.0, 360.0);
    G = std::fmod(G - pNVI->nChartRotation + 720.0, 360.0);
  }
  drawCourseProjection(pNVI, p, K, fSpeed, P);

  // Without a fix, the no-fix symbol is rotated like the others.
  const ICON* pIcon = &boat_icon_no_gps;
  if (!bNoFix) {
    // Smaller symbols are used from scale 14 and again from scale 22.
    if (pNVI->nChartScale <= 13) {
      pIcon = bIce ? &boat_icon_ice_0 : &boat_icon_0;
    } else if (pNVI->nChartScale <= 21) {
      pIcon = bIce ? &boat_icon_ice_0_medium : &boat_icon_0_medium;
    } else {
      pIcon = bIce ? &boat_icon_ice_0_small : &boat_icon_0_small;
    }
  }
  // Rotated by the heading when available, otherwise by the course, in 10-degree steps like the
  // AIS symbols.
  const S32 q = static_cast<S32>(std::fmod((bHeading ? G : K) + 365.0, 360.0) * 0.1);
  putImageRotated(pNVI->pBitmap, pIcon, p, (36 - q) * 10.0);

  if (s_bHeadingLine && bHeading) {
    const S32 nG = static_cast<S32>(lrint(G));
    const S64 half = G_ICON_u32GetHeight(bIce ? &Ice_icon_stationary : &boat_icon_stationary) / 2;
    const POINT bow{p.x + static_cast<S32>((half * U_NAV_nIntSin(nG) + 0x8000) >> 16),
                    p.y + static_cast<S32>((half * U_NAV_nIntCos(nG) + 0x8000) >> 16)};
    // The length is the distance from the boat's pixel to (800, 480). The line runs from the bow
    // along the heading and is drawn twice, one pixel apart.
    const double len = std::sqrt(std::pow(800.0 - p.x, 2) + std::pow(480.0 - p.y, 2));
    const POINT end{bow.x + static_cast<S32>(lrint(len * std::sin(nG * kRad))),
                    bow.y + static_cast<S32>(lrint(len * std::cos(nG * kRad)))};
    thin(gc);
    gr_SetColor(gc, direct(0x9192));
    gr_SetAbsPenPos(gc, bow.x, bow.y);
    gr_DrawAbsLine(gc, end.x, end.y);
    gr_SetAbsPenPos(gc, bow.x, bow.y - 1);
    gr_DrawAbsLine(gc, end.x, end.y - 1);
  }
}

void T_NAV_vRenderNupArrow(NAV_VIEW_INFO* pNVI) {
  const S32 bw = static_cast<S32>(G_ICON_u32GetWidth(&NupBox));
  const S32 bh = static_cast<S32>(G_ICON_u32GetHeight(&NupBox));
  const S32 aw = static_cast<S32>(G_ICON_u32GetWidth(&NupArrow));
  const S32 ah = static_cast<S32>(G_ICON_u32GetHeight(&NupArrow));
  const S32 cl = pNVI->pBitmap->s32ClipLeft;
  const S32 cb = pNVI->pBitmap->s32ClipBottom;
  LAYER_ID eView = U_VIEW_eCurrentView();
  // The box sits at the window's right, offset by the clip's left edge, and is lowered by 86
  // pixels in the instrument views. View 40 leaves the clip edge out.
  POINT box{pNVI->nWindowWidth + cl - aw / 2 - bw - 10, cb + 25};
  if (eView == CHART_INSTRUMENT_VIEW_PRIORITY || eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY)
    box.y += 86;
  if (eView == static_cast<LAYER_ID>(40)) box.x = pNVI->nWindowWidth - aw / 2 - bw - 10;
  G_ICON_vPut(pNVI->pBitmap, &NupBox, &box);
  POINT at{box.x + bw - 4, box.y + bh + std::abs(bh - ah) / 2 - ah / 2 + 1};
  POINT centre{aw / 2, ah / 2};
  // The arrow is turned about its centre by the chart's rotation angle.
  G_ICON_vPutRotatedAngle(pNVI->pBitmap, &NupArrow, &at, &centre, pNVI->RotContext.AngleRad);
}

// --- the overlay ------------------------------------------------------------------------

void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO* pNVI, BOOLEAN bRenderCursorWaypoint, BOOLEAN bLeftPane) {
  (void)bLeftPane;
  // Nothing is drawn without a view, a bitmap or a scale.
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  const BOOLEAN bCursor = fetchTrue(DBID_ICAC);
  // One clip limit serves every renderer in this pass.
  const S32 L = clipLimit(pNVI);
  // The AIS targets lie under everything else and read nothing of the
  // navigation data: they are copied out under RES_AIS_DATA and drawn
  // before RES_NAV_DATA is taken, which the other tasks wait for.
  drawAisTargets(pNVI, L);
  // The rest in the same order as ever; what costs (tracks, routes and
  // waypoints) is drawn from copies taken under the lock, the lock taken
  // again only for the travelled route, the proximity flags and the cursor
  // waypoint, which lie over them.
  U32 nTracks = 0, nRoutes = 0, nWaypoints = 0;
  // The current track's style and colour keep these defaults when SNCP or SNCC cannot be read.
  bool bCurrentTrack = false;
  U32 u32Style = 3;
  U32 u32Colour = 9;
  S32 nRouteStart = -1;
  {
    // The first hold draws the small items that read the store and takes the copies.
    NavDataHold hold;
    // The proximity table is rebuilt from this pass's waypoints.
    std::fill(std::begin(s_ProxTable), std::end(s_ProxTable), U16{0xFFFF});
    s_u32WPPCount = 0;

    // Rings, grid, bird's-eye outline, drift circle, corridor and route are drawn here, in this
    // order, under the hold.
    drawTargetRings(pNVI, L);
    T_NAV_vRenderWaypointGrid(pNVI);
    const LAYER_ID eView = U_VIEW_eCurrentView();
    if ((eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
         eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
        fetchTrue(DBID_SPVO)) {
      drawFieldOfView(pNVI);
    }
    drawDriftCircle(pNVI, L);
    S32 nInip = 0;
    fetchS32(DBID_INIP, &nInip);
    drawArrivalAndCorridor(pNVI, L, nInip);
    T_NAV_vRenderRoute(pNVI);

    S32 nIndex = -1;
    TRACK_HEADER* pHeader = nullptr;
    // At most T_NAV_MAX_TRACKS slots are listed, with their style and colour read under the lock.
    while (nTracks < T_NAV_MAX_TRACKS && T_NAV_bScanVisibleTracks(&pNVI->ptCenterMM, L, &nIndex, &pHeader)) {
      s_aTracksToDraw[nTracks++] = TrackToDraw{nIndex, T_NAV_nGetTrackStyle(static_cast<U32>(nIndex)),
                                               T_NAV_nGetTrackColor(static_cast<U32>(nIndex))};
    }
    fetchU32(DBID_SNCP, &u32Style);
    fetchU32(DBID_SNCC, &u32Colour);
    if (const TRACK* pTrack = T_NAV_pGetCurrentTrackPtr(); pTrack != nullptr) {
      // Only the steps in use: a short track is a short copy.
      U_NAV_vCopyTrackInUse(pTrack, &s_currentTrackCopy);
      bCurrentTrack = true;
    }

    U32 u32Active = 0xFFFF;
    fetchU32(DBID_CCRT, &u32Active);
    // Visible, non-empty saved routes other than the active one are resolved into copies.
    for (U32 i = 0; i < T_NAV_MAX_ROUTES; ++i) {
      const ROUTE* pRoute = T_NAV_pGetRoute(i);
      if (pRoute != nullptr && pRoute->nCount != 0 && !pRoute->bHide && i != u32Active &&
          resolveSavedRoute(pRoute, pNVI, FALSE, &s_aRouteCopies[nRoutes])) {
        ++nRoutes;
      }
    }
    U32 u32Cursor = 0xFFFF;
    // The route starting at the cursor waypoint is added as highlighted.
    if (fetchU32(DBID_ICWP, &u32Cursor) && u32Cursor != 0xFFFF) {
      const S32 nRoute = T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(static_cast<S32>(u32Cursor));
      const ROUTE* pRoute = nRoute >= 0 ? T_NAV_pGetRoute(static_cast<U32>(nRoute)) : nullptr;
      // The route being travelled is drawn by its own pass.
      if (pRoute != nullptr && pRoute->nCount != 0 && !pRoute->bHide &&
          static_cast<U32>(nRoute) != u32Active &&
          resolveSavedRoute(pRoute, pNVI, TRUE, &s_aRouteCopies[nRoutes])) {
        ++nRoutes;
      }
    }

    // The declutter table is read under the lock, and each waypoint's entry is copied with it, or
    // 0x7FFFFFFF, meaning a whole name, when there is no table.
    const S32* pDeclutter = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
    nRouteStart = routeStart();
    nIndex = -1;
    WAYPOINT* pWaypoint = nullptr;
    while (T_NAV_bScanWaypoints(&nIndex, &pWaypoint, FALSE)) {
      if (pWaypoint->bHide) continue;
      if (pWaypoint->u8Status < 1 || pWaypoint->u8Status > kWaypointStatusMax) continue;
      // One off the chart draws nothing.
      POINT rel{};
      if (!relInside(pNVI, pWaypoint->pt, L, &rel)) continue;
      // Temporary waypoints are drawn whatever the groups; others only when they belong to a
      // visible group.
      if (pWaypoint->u8Status != T_NAV_SLOT_TEMPORARY &&
          !T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(static_cast<U32>(nIndex))) {
        continue;
      }
      // Copies stop at the array's size.
      if (nWaypoints < T_NAV_MAX_WAYPOINTS) {
        s_aWaypointCopies[nWaypoints++] =
            WaypointCopy{nIndex, pDeclutter != nullptr ? pDeclutter[nIndex] : 0x7FFFFFFF, *pWaypoint};
      }
    }
  }

  // Tracks are read from their files under their own lock.
  for (U32 i = 0; i < nTracks; ++i) {
    const TrackToDraw& t = s_aTracksToDraw[i];
    drawSavedTrack(t.nIndex, pNVI, t.u32Style, t.u32Colour);
  }
  // The current track is drawn after the saved ones, from its copy.
  if (bCurrentTrack) T_NAV_vRenderTrack(&s_currentTrackCopy, pNVI, TRUE, u32Style, u32Colour);
  for (U32 i = 0; i < nRoutes; ++i) drawSavedRoute(s_aRouteCopies[i], pNVI);
  {
    // The second hold draws the route again, read fresh from the store.
    NavDataHold hold;
    T_NAV_vRenderRoute(pNVI);
  }
  // The settings are read once for every waypoint.
  const WaypointLook look = waypointLook(pNVI);
  for (U32 i = 0; i < nWaypoints; ++i) {
    const WaypointCopy& c = s_aWaypointCopies[i];
    renderWaypointAt(c.nIndex, &c.w, pNVI, c.s32Declutter, nRouteStart, look);
  }
  {
    // The third hold covers the proximity flags, which read waypoints by slot, and the cursor
    // waypoint.
    NavDataHold hold;
    drawProximityFlags(pNVI, bCursor);
    if (bRenderCursorWaypoint) drawCursorWaypoint(pNVI, L);
  }
  // The boat and the north arrow go over everything and read only the database.
  T_NAV_vRenderBoat(pNVI);
  if (fetchTrue(DBID_SNUP)) {
    T_NAV_vRenderNupArrow(pNVI);
    drawOrientationLabel(pNVI);
  }
}

namespace {

// The preview's items as copied under RES_NAV_DATA, in the list's order:
// a waypoint's record, a saved track's slot with its style and colour, a
// route's points relative to the centre.
enum class PREVIEW_KIND : U8 { WAYPOINT, TRACK, ROUTE };
// The preview looks for names hidden under later names from this many
// waypoints on.
constexpr size_t kCoverFromNames = 200;

struct PreviewItem {
  PREVIEW_KIND eKind;
  S32 nIndex;     // waypoint or track slot
  U32 u32First;   // a waypoint's copy, or a route's first point
  U32 u32Count;   // a route's points
  U32 u32Style;   // a track's style
  U32 u32Colour;  // and colour
};
struct PreviewCopies {
  S32 nRouteStart = -1;
  std::vector<PreviewItem> items;
  std::vector<WAYPOINT> waypoints;
  std::vector<POINT> routePoints;
};
// Filled by T_NAV_vCopyChartTwrSelected and drawn by T_NAV_vDrawChartTwrSelectedCopies; each copy
// call clears it first.
PreviewCopies s_previewCopies;

}  // namespace

void T_NAV_vCopyChartTwrSelected(const NAV_VIEW_INFO* pNVI, const U16* pTwrItemsSelected) {
  PreviewCopies& c = s_previewCopies;
  c.items.clear();
  c.waypoints.clear();
  c.routePoints.clear();
  // Cleared even when nothing is copied, so a later draw shows nothing stale.
  c.nRouteStart = routeStart();
  if (pNVI == nullptr || pNVI->nPixelsPerMMM <= 0 || pTwrItemsSelected == nullptr) return;
  // The list ends at 0xFFFF. Each id is sorted into a waypoint, a track or a route by the masks
  // below, and any other id is ignored.
  for (const U16* p = pTwrItemsSelected; *p != 0xFFFF; ++p) {
    const U16 id = *p;
    if (id <= 0x3FFF && (id & 0x0FFF) <= 2999) {
      const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(id & 0x0FFF);
      // Unused waypoint slots are skipped.
      if (pWaypoint != nullptr && pWaypoint->u8Status != 0) {
        c.items.push_back(
            PreviewItem{PREVIEW_KIND::WAYPOINT, id & 0x0FFF, static_cast<U32>(c.waypoints.size()), 0, 0, 0});
        c.waypoints.push_back(*pWaypoint);
      }
    } else if ((id & 0xC800) == 0x8000 && (id & 0x3F) <= 49 &&
               (id & 0x17C0) == T_NAV_GROUP_DATA_u16Getu7UnitID()) {
      const S32 nTrack = id & 0x3F;
      c.items.push_back(PreviewItem{PREVIEW_KIND::TRACK, nTrack, 0, 0,
                                    T_NAV_nGetTrackStyle(static_cast<U32>(nTrack)),
                                    T_NAV_nGetTrackColor(static_cast<U32>(nTrack))});
    } else if ((id & 0xC800) == 0x8800 && (id & 0x7FF) <= 49) {
      const ROUTE* pRoute = T_NAV_pGetRoute(id & 0x37FF);
      // Missing or empty routes are skipped.
      if (pRoute == nullptr || pRoute->nCount == 0) continue;
      const U32 u32First = static_cast<U32>(c.routePoints.size());
      copyPopupRoute(pRoute, pNVI, &c.routePoints);
      c.items.push_back(PreviewItem{PREVIEW_KIND::ROUTE, 0, u32First,
                                    static_cast<U32>(c.routePoints.size()) - u32First, 0, 0});
    }
  }
}

void T_NAV_vDrawChartTwrSelectedCopies(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  // The boat is drawn first, under every item.
  T_NAV_vRenderBoat(pNVI);
  PreviewCopies& c = s_previewCopies;
  const WaypointLook look = waypointLook(pNVI);
  // A full store's preview draws thousands of names over each other: the
  // names whose every changed pixel names drawn later set anyway are left
  // out (found from the last drawn to the first), and the picture is the
  // same. A few names are drawn without the search.
  thread_local T_NAV_EDIT_NAME_COVER s_cover;
  thread_local std::vector<bool> s_bHidden;
  // One flag per item, false for every item except hidden names.
  s_bHidden.assign(c.items.size(), false);
  // Below 200 waypoints, every name is drawn without the search.
  if (c.waypoints.size() >= kCoverFromNames) {
    T_NAV_EDIT_vStartNameCover(&s_cover, pNVI->pBitmap);
    // Runs from the last item back, so each name is tested against the names drawn after it.
    for (size_t i = c.items.size(); i-- > 0;) {
      const PreviewItem& item = c.items[i];
      WaypointPlace place;
      // Placed as the draw below places it: not decluttered, since each preview waypoint gets room
      // 0x7FFFFFFF.
      if (item.eKind != PREVIEW_KIND::WAYPOINT || !placeWaypoint(item.nIndex, &c.waypoints[item.u32First],
                                                                 pNVI, false, c.nRouteStart, look, &place)) {
        continue;
      }
      char sName[kNameBytes + 4];
      nameOf(&c.waypoints[item.u32First], sName);
      char sShown[64];
      shownName(sName, sShown);
      const POINT anchor = nameAnchor(place);
      // Each answer is kept in s_bHidden for the drawing loop below.
      s_bHidden[i] = T_NAV_EDIT_bOutlinedNameHidden(&s_cover, pNVI->pBitmap, &anchor, font14(),
                                                    reinterpret_cast<const U8*>(sShown)) != FALSE;
    }
  }
  for (size_t i = 0; i < c.items.size(); ++i) {
    const PreviewItem& item = c.items[i];
    switch (item.eKind) {
      case PREVIEW_KIND::WAYPOINT:
        // A preview waypoint has room for its whole name.
        renderWaypointAt(item.nIndex, &c.waypoints[item.u32First], pNVI, 0x7FFFFFFF, c.nRouteStart, look,
                         s_bHidden[i]);
        break;
      case PREVIEW_KIND::TRACK:
        drawSavedTrack(item.nIndex, pNVI, item.u32Style, item.u32Colour);
        break;
      case PREVIEW_KIND::ROUTE:
        drawPopupRoute(c.routePoints.data() + item.u32First, item.u32Count, pNVI);
        break;
    }
  }
}

void T_NAV_vDrawChartTwrSelected(NAV_VIEW_INFO* pNVI, U16* pTwrItemsSelected) {
  if (pNVI == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  {
    // Copies under the lock; the drawing follows after the lock is released.
    NavDataHold hold;
    T_NAV_vCopyChartTwrSelected(pNVI, pTwrItemsSelected);
  }
  T_NAV_vDrawChartTwrSelectedCopies(pNVI);
}

U32 T_NAV_OVERLAY_u32ProximityCountForTest(void) { return s_u32WPPCount; }
U64 T_NAV_OVERLAY_u64NavDataHeldNsForTest(void) { return s_u64NavDataHeldNs.load(std::memory_order_relaxed); }
// Clears only the count; the table's entries are overwritten as it refills.
void T_NAV_OVERLAY_vClearProximityForTest(void) { s_u32WPPCount = 0; }
