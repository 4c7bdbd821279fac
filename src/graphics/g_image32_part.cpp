// Half-plane and sector puts.
#include "graphics/g_image32_part.h"

#include <cmath>

#include "graphics/g_image_walk.h"
#include "graphics/g_raster.h"

namespace {

// The quarters around a sector's centre and their drawing status. They stay
// here: their short names would clash with the language texts' START and END.
typedef enum { PART0 = 0, PART1 = 1, PART2 = 2, PART3 = 3 } ePART;
// Every status except FULL and EMPTY sends a pixel to the angle test in G_IMAGE32_Valid: START,
// END, SAME_LOW and SAME_HIGH are all treated alike there.
typedef enum { EMPTY = 0, START = 1, FULL = 2, END = 3, SAME_LOW = 4, SAME_HIGH = 5 } ePARTSTATUS;

constexpr double PI = 3.14159265358979323846;
constexpr double DEGREES_TO_RADIANS = PI / 180.0;

// Sector state of the last G_IMAGE32_vPutCondition (one caller at a time).
U32 parts[4];
// End points of the start and end rays at u32Radius from archor, written by vRay and clamped into
// ±2e9 before the S32 conversion.
S32 x_start_test, y_start_test, x_end_test, y_end_test;
float s_ks, s_bs, s_ke, s_be;
float s_fStart, s_fEnd;  // the sector's angles, reduced into 0 .. 360

// std::fmod keeps the sign of f, so negative angles are lifted by 360: -30 gives 330. A NaN or
// infinite angle yields NaN from fmod and is read as 0.
float fReduced(float f) {
  double a = std::fmod(double(f), 360.0);
  if (std::isnan(a)) return 0;
  return float(a < 0 ? a + 360.0 : a);
}

int nQuarterOf(float fAngle) {
  double a = std::fmod(double(fAngle), 360.0);
  if (std::isnan(a)) return 0;
  if (a < 0) a += 360.0;
  // The % 4 folds a result of exactly 360, which a tiny negative angle plus 360 can produce, back
  // into quarter 0. For example, 135 gives 1 and -30 gives 330, which gives 3.
  return int(a / 90.0) % 4;
}

void vRay(const POINT* archor, U32 u32Radius, float fAngle, S32 direction, S32* px, S32* py, float* pk,
          float* pb) {
  const double r = u32Radius, a = double(fAngle) * DEGREES_TO_RADIANS;
  const double x = std::clamp(archor->x + r * std::cos(a), -2e9, 2e9);
  const double y = std::clamp(archor->y + direction * r * std::sin(a), -2e9, 2e9);
  *px = S32(x), *py = S32(y);
  // When the end point lies under one pixel from the centre's column, the slope is set to
  // direction * 10000 and the intercept to 0, so the division below never runs on a near-zero
  // difference.
  if (std::fabs(x - archor->x) < 1.0) {
    *pk = float(direction * 10000);
    *pb = 0;
  } else {
    // The ray's line y = k x + b through the centre and its end point.
    *pk = float((y - archor->y) / (x - archor->x));
    *pb = float(y - *pk * x);
  }
}

}  // namespace

BOOLEAN G_IMAGE32_Valid(S32 x, S32 y, const POINT* archor, S32 direction) {
  // The offsets are taken in 64 bits so that no subtraction of S32 values can overflow. direction
  // -1 flips the vertical offset before the quarter and angle are found.
  const int64_t dx = int64_t{x} - archor->x, dy = int64_t{direction} * (int64_t{y} - archor->y);
  const bool bRight = dx >= 0, bUp = dy >= 0;
  // Offsets of zero count as right or up: the centre itself falls in PART0.
  const ePART q = bRight ? (bUp ? PART0 : PART3) : (bUp ? PART1 : PART2);
  switch (ePARTSTATUS(parts[q])) {
    case FULL:
      return TRUE;
    case EMPTY:
      return FALSE;
    default: {
      // Quarters that a ray crosses: the pixel's own angle against the rays'.
      double a = std::atan2(double(dy), double(dx)) / DEGREES_TO_RADIANS;
      if (a < 0) a += 360.0;
      // With start above end, the sector wraps through 0. For start 300 and end 30, a pixel at 10
      // degrees passes through a <= s_fEnd.
      return s_fStart <= s_fEnd ? (a >= s_fStart && a <= s_fEnd) : (a >= s_fStart || a <= s_fEnd);
    }
  }
}

void G_IMAGE32_PART_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                         const POINT* pptCenter, U32 u32RotatedAngle) {
  // An empty clip returns before the clip assertion.
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;
  G_RASTER_ASSERT_CLIP(pDest);
  const double t = std::tan(double(u32RotatedAngle) * PI / 180.0);
  const bool bAbove = u32RotatedAngle == 0 || u32RotatedAngle > 180;
  const int64_t ax = pptLowerLeft->x, ay = pptLowerLeft->y;
  auto bKept = [&](int64_t x, int64_t y) {
    // At angle 0 the tangent is 0, so lineY is infinite (NaN on the centre's column). Only columns
    // at or left of the centre's x are then kept.
    const double lineY = pptCenter->y + double(x - pptCenter->x) / t;
    if (bAbove) return double(y) >= lineY || x <= pptCenter->x;
    return double(y) < lineY && x < pptCenter->x;
  };
  // Each row decodes all of its records (nStop is the width). Columns are limited to the clip's
  // range relative to the anchor, so every pixel handed over lies in the clip.
  G_IMAGE_vWalk32(
      static_cast<const uint8_t*>(pImage32->data), pImage32->s32Width, pImage32->s32Height,
      pImage32->s32Width, int64_t{pDest->s32ClipLeft} - ax, int64_t{pDest->s32ClipRight} - ax,
      [&](int64_t r) { return ay + r >= pDest->s32ClipBottom && ay + r <= pDest->s32ClipTop; },
      [&](const G_IMAGE_PIXEL& px) {
        if (!px.bFromRun && !bKept(ax + px.p, ay + px.r)) return;
        G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, ax + px.p, ay + px.r);
        *p = G_IMAGE_colorDivide(px, *p);
      });
}

void G_IMAGE32_vPutCondition(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft, U32 u32Radius,
                             float fStartAngle, float fEndAngle, POINT* archor, S32 direction) {
  s_fStart = fReduced(fStartAngle), s_fEnd = fReduced(fEndAngle);
  const int qs = nQuarterOf(fStartAngle), qe = nQuarterOf(fEndAngle);
  for (U32& p : parts) p = EMPTY;
  // Start and end in different quarters: the quarters passed counter-clockwise between them are
  // wholly drawn. For start 45 and end 200, quarter 0 is START, 1 is FULL, 2 is END and 3 stays
  // EMPTY.
  if (qs != qe) {
    parts[qs] = START;
    parts[qe] = END;
    for (int q = (qs + 1) % 4; q != qe; q = (q + 1) % 4) parts[q] = FULL;
  } else if (std::fmod(double(fStartAngle), 90.0) <= std::fmod(double(fEndAngle), 90.0)) {
    parts[qs] = SAME_LOW;
  } else {
    // The end lies before the start inside one quarter, so the sector covers almost the whole
    // circle. Only that quarter needs the angle test.
    for (U32& p : parts) p = FULL;
    parts[qs] = SAME_HIGH;
  }
  vRay(archor, u32Radius, fStartAngle, direction, &x_start_test, &y_start_test, &s_ks, &s_bs);
  vRay(archor, u32Radius, fEndAngle, direction, &x_end_test, &y_end_test, &s_ke, &s_be);

  // The screen's fixed size bounds the put, and so does the buffer.
  const int64_t lowestY = std::max<int64_t>(
      0, int64_t{pDest->pixels_high_full_screen} - int64_t{pDest->__u32PixelHeightOfBuffer});
  // With a buffer 1024 wide, xMax is 799; with one 600 wide, it is 599.
  const int64_t xMax = std::min<int64_t>(G_SCREEN_WIDTH, pDest->__u32PixelWidthOfBuffer) - 1;
  const int64_t yMax = std::min<int64_t>(G_SCREEN_HEIGHT, pDest->pixels_high_full_screen) - 1;
  const int64_t ax = pptLowerLeft->x, ay = pptLowerLeft->y;
  G_IMAGE_vWalk32(
      static_cast<const uint8_t*>(pImage32->data), pImage32->s32Width, pImage32->s32Height,
      pImage32->s32Width, -ax, xMax - ax, [&](int64_t r) { return ay + r >= lowestY && ay + r <= yMax; },
      [&](const G_IMAGE_PIXEL& px) {
        const int64_t x = ax + px.p, y = ay + px.r;
        // The sector test works on screen coordinates, not image ones.
        if (!G_IMAGE32_Valid(S32(x), S32(y), archor, direction)) return;
        G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, x, y);
        *p = G_IMAGE_colorShift(px, *p);
      });
}
