// Turned puts with bilinear sampling in 16.16 fixed point.
#include "graphics/g_image32_rotate.h"

#include <algorithm>
#include <cmath>

#include "graphics/g_pixel.h"
#include "graphics/g_raster.h"

namespace {

// One in 16.16 fixed point.
constexpr int64_t ONE = 65536;
// Bilinear weights sum to 65536, and opacity reaches 255, so the total weight W is at most 255 *
// 65536. From 254 * 65536 up, the old pixel is left out of the mix.
constexpr uint64_t OPAQUE_WEIGHT = 254 * 65536;

// A coordinate of the destination box, kept finite and far inside 64 bits.
int64_t s64Trunc(double v) {
  // A NaN coordinate becomes 0, and any other value is clamped so the int64_t conversion and the
  // padding below cannot overflow.
  if (std::isnan(v)) return 0;
  return int64_t(std::clamp(v, -1e15, 1e15));
}

void vPutTurned(BITMAP* pDest, const uint8_t* pu8, int64_t w, int64_t h, const POINT* pAnchor,
                const POINT* pCenter, double angle, int64_t boundW, int64_t boundH, bool bDivide) {
  if (w <= 0 || h <= 0) return;
  const double c = std::cos(angle), s = std::sin(angle);
  const double cx = pCenter->x, cy = pCenter->y;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  const double corners[4][2] = {{0, 0}, {double(w), 0}, {0, double(h)}, {double(w), double(h)}};
  for (int i = 0; i < 4; i++) {
    const double u = corners[i][0] - cx, v = corners[i][1] - cy;
    // Forward map of a corner: its offset from the centre is turned by the angle and placed at the
    // anchor.
    const double X = pAnchor->x + c * u - s * v, Y = pAnchor->y + s * u + c * v;
    if (i == 0 || X < minX) minX = X;
    if (i == 0 || X > maxX) maxX = X;
    if (i == 0 || Y < minY) minY = Y;
    if (i == 0 || Y > maxY) maxY = Y;
  }
  // Box [x0, x1) x [y0, y1), within the bound and, since nothing outside
  // the clip is put, within the clip.
  int64_t x0 = std::clamp<int64_t>(s64Trunc(minX) - 1, 0, boundW),
          x1 = std::clamp<int64_t>(s64Trunc(maxX) + 2, 0, boundW);
  int64_t y0 = std::clamp<int64_t>(s64Trunc(minY) - 1, 0, boundH),
          y1 = std::clamp<int64_t>(s64Trunc(maxY) + 2, 0, boundH);
  // The clip's right and top edges are inclusive, hence the +1 on the exclusive box ends.
  x0 = std::max<int64_t>(x0, pDest->s32ClipLeft),
  x1 = std::min<int64_t>(x1, int64_t{pDest->s32ClipRight} + 1);
  y0 = std::max<int64_t>(y0, pDest->s32ClipBottom),
  y1 = std::min<int64_t>(y1, int64_t{pDest->s32ClipTop} + 1);
  if (x0 >= x1 || y0 >= y1) return;
  G_RASTER_ASSERT_CLIP(pDest);

  // cos and sin as 16.16 values, held within ±1.0.
  const int64_t kc = std::clamp<int64_t>(int64_t(c * 65536), -ONE, ONE);
  const int64_t ks = std::clamp<int64_t>(int64_t(s * 65536), -ONE, ONE);
  // The source point may lie just under one pixel outside the image on each side, so edge pixels
  // still blend in through their inside neighbours.
  const int64_t sxLimit = w * ONE + 65535, syLimit = h * ONE + 65535;
  for (int64_t Y = y0; Y < y1; Y++) {
    for (int64_t X = x0; X < x1; X++) {
      const int64_t dx = X - pAnchor->x, dy = Y - pAnchor->y;
      // Inverse turn: the destination's offset from the anchor is turned back and added to the
      // centre, in 16.16.
      const int64_t sx = int64_t{pCenter->x} * ONE + kc * dx + ks * dy;
      const int64_t sy = int64_t{pCenter->y} * ONE - ks * dx + kc * dy;
      if (sx < -65535 || sx > sxLimit || sy < -65535 || sy > syLimit) continue;
      const int64_t ix0 = sx >> 16, iy0 = sy >> 16;
      // The arithmetic shift floors, so sx of -32768 gives ix0 -1. wx is the left column's weight
      // in 1 .. 256. With sx a quarter past ix0, wx is 192 and the right column gets 64.
      const int64_t wx = (ix0 * ONE - sx + ONE) >> 8, wy = (iy0 * ONE - sy + ONE) >> 8;
      const int64_t samples[4][3] = {{ix0, iy0, wx * wy},
                                     {ix0, iy0 + 1, wx * (256 - wy)},
                                     {ix0 + 1, iy0, (256 - wx) * wy},
                                     {ix0 + 1, iy0 + 1, (256 - wx) * (256 - wy)}};
      uint64_t W = 0, R = 0, G = 0, B = 0;
      for (const auto& smp : samples) {
        if (smp[0] < 0 || smp[0] >= w || smp[1] < 0 || smp[1] >= h) continue;
        const uint8_t* rec = pu8 + 4 * (smp[0] + w * smp[1]);
        if (rec[3] == 0) continue;
        const uint64_t wa = uint64_t(smp[2]) * rec[3];
        W += wa, R += wa * rec[0], G += wa * rec[1], B += wa * rec[2];
      }
      // A total weight of at most one full-weight sample at opacity 1 is too faint and is skipped.
      if (W <= uint64_t(ONE)) continue;
      G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, X, Y);
      const uint32_t old = *p;
      const uint64_t oldR = (old >> 11) & 0x1F, oldG = (old >> 5) & 0x3F, oldB = old & 0x1F;
      // rest is the old pixel's share, taking 2^24 as the full weight.
      const uint64_t rest = (uint64_t{1} << 24) - W;
      uint64_t r, g, b;
      if (!bDivide) {
        if (W >= OPAQUE_WEIGHT) {
          // The shifts divide by 2^24 and also scale the 8-bit sums down to 5 or 6 bits.
          r = R >> 27, g = G >> 26, b = B >> 27;
        } else {
          // For one full-weight sample at opacity 128 and red 255 over black, W is 2^23. (R >> 3)
          // / 2^24 then gives 15.
          r = ((R >> 3) + oldR * rest) >> 24, g = ((G >> 2) + oldG * rest) >> 24,
          b = ((B >> 3) + oldB * rest) >> 24;
        }
      } else {
        // This variant divides by 255 * 65536 exactly instead of shifting.
        r = R / 8, g = G / 4, b = B / 8;
        if (W < OPAQUE_WEIGHT) r += oldR * rest, g += oldG * rest, b += oldB * rest;
        r /= 255 * 65536, g /= 255 * 65536, b /= 255 * 65536;
      }
      // Sums with large weights can exceed a field's range, so each field is capped at 31, 63 and
      // 31.
      G_PIXEL_vPut(pDest, PIXEL(X), PIXEL(Y),
                   COLOR((std::min<uint64_t>(r, 31) << 11) | (std::min<uint64_t>(g, 63) << 5) |
                         std::min<uint64_t>(b, 31)));
    }
  }
}

}  // namespace

void G_IMAGE32_vPutRotated(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptAnchor,
                           const POINT* pptRotateCenter, double dRotateAngle) {
  // Bounded by the bitmap's own size, and mixed by shifting.
  vPutTurned(pDest, static_cast<const uint8_t*>(pImage32->data), pImage32->s32Width, pImage32->s32Height,
             pptAnchor, pptRotateCenter, dRotateAngle, pDest->pixels_wide, pDest->pixels_high, false);
}

void G_IMAGE32_vPutRotatedOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptAnchor,
                              const POINT* pptRotateCenter, double dRotateAngle) {
  // Bounded by the fixed screen size, and mixed by division.
  vPutTurned(pDest, static_cast<const uint8_t*>(pImage32->pBitmap), pImage32->nWidth, pImage32->nHeight,
             pptAnchor, pptRotateCenter, dRotateAngle, G_SCREEN_WIDTH, G_SCREEN_HEIGHT, true);
}
