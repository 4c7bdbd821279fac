// The record walk of 32-bit images, shared by the unturned, half-plane and
// sector puts of this folder (not for use outside it).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/g_types.h"

constexpr uint8_t G_IMAGE_RUN_RED = 0x5A;

// One pixel to draw: its image column and row, 5-6-5 fields and opacity.
struct G_IMAGE_PIXEL {
  int64_t p;       // column from the left
  int64_t r;       // row from the bottom
  uint32_t red;    // 0-31
  uint32_t green;  // 0-63
  uint32_t blue;   // 0-31
  uint32_t a;      // opacity 1-255
  bool bFromRun;   // produced by a run record
};

// Walks nRows rows of a w-pixel image. A row decodes records until nStop
// pixels are placed (w for the whole row); runs always reach to the row end
// at most. Only columns pLo .. pHi of rows that bRowWanted(r) accepts are
// handed to vPixel, so far-off rows and columns cost only the walk over
// their records.
template <typename ROW, typename PIXEL_FN>
void G_IMAGE_vWalk32(const uint8_t* pu8, int64_t w, int64_t nRows, int64_t nStop, int64_t pLo, int64_t pHi,
                     ROW bRowWanted, PIXEL_FN vPixel) {
  uint8_t prev[4] = {0, 0, 0, 255};
  for (int64_t r = 0; r < nRows; r++) {
    const bool bWanted = bRowWanted(r);
    int64_t p = 0;
    while (p < nStop) {
      const uint8_t* rec = pu8;
      pu8 += 4;
      if (rec[0] == G_IMAGE_RUN_RED && rec[3] == 0) {
        const int64_t c = int64_t{rec[1]} + 256 * int64_t{rec[2]};
        if (prev[3] != 0 && bWanted) {
          const int64_t q0 = std::max(p, pLo), q1 = std::min({p + c, w, pHi + 1});
          const G_IMAGE_PIXEL px = {
              0, r, uint32_t(prev[0] >> 3), uint32_t(prev[1] >> 2), uint32_t(prev[2] >> 3), prev[3], true};
          for (int64_t q = q0; q < q1; q++) {
            G_IMAGE_PIXEL at = px;
            at.p = q;
            vPixel(at);
          }
        }
        p += c;
        continue;
      }
      prev[0] = rec[0], prev[1] = rec[1], prev[2] = rec[2], prev[3] = rec[3];
      if (rec[3] != 0 && bWanted && p >= pLo && p <= pHi) {
        vPixel(G_IMAGE_PIXEL{p, r, uint32_t(rec[0] >> 3), uint32_t(rec[1] >> 2), uint32_t(rec[2] >> 3),
                             rec[3], false});
      }
      p++;
    }
  }
}

inline COLOR G_IMAGE_colorPack(uint32_t r, uint32_t g, uint32_t b) { return COLOR((r << 11) | (g << 5) | b); }

// The division rule: (A s + (255 - A) d) / 255 per field.
inline COLOR G_IMAGE_colorDivide(const G_IMAGE_PIXEL& px, COLOR old) {
  if (px.a == 255) return G_IMAGE_colorPack(px.red, px.green, px.blue);
  const uint32_t na = 255 - px.a;
  return G_IMAGE_colorPack((px.a * px.red + na * ((old >> 11) & 0x1F)) / 255,
                           (px.a * px.green + na * ((old >> 5) & 0x3F)) / 255,
                           (px.a * px.blue + na * (old & 0x1F)) / 255);
}

// The division rule without a test or a division, for loops the compiler
// turns into vector code: any opacity 0-255 (0 leaves the old pixel, 255
// gives the colour), the same result as G_IMAGE_colorDivide. x / 255 is
// (x + 1 + (x >> 8)) >> 8 for every x below 65535, and a field's sum stays
// below 255 * 64.
inline uint32_t G_IMAGE_u32Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
inline COLOR G_IMAGE_colorBlend(uint32_t a, COLOR c, COLOR old) {
  const uint32_t na = 255 - a;
  return COLOR(G_IMAGE_u32Div255(a * (uint32_t(c) >> 11) + na * (uint32_t(old) >> 11)) << 11 |
               G_IMAGE_u32Div255(a * ((uint32_t(c) >> 5) & 0x3F) + na * ((uint32_t(old) >> 5) & 0x3F)) << 5 |
               G_IMAGE_u32Div255(a * (uint32_t(c) & 0x1F) + na * (uint32_t(old) & 0x1F)));
}

// The shift rule: (A s + (255 - A) d) >> 8 per field.
inline COLOR G_IMAGE_colorShift(const G_IMAGE_PIXEL& px, COLOR old) {
  if (px.a == 255) return G_IMAGE_colorPack(px.red, px.green, px.blue);
  const uint32_t na = 255 - px.a;
  return G_IMAGE_colorPack((px.a * px.red + na * ((old >> 11) & 0x1F)) >> 8,
                           (px.a * px.green + na * ((old >> 5) & 0x3F)) >> 8,
                           (px.a * px.blue + na * (old & 0x1F)) >> 8);
}

// floor(f * n) with f clamped into 0 .. 1 (not-a-number counts as 0): the
// rows or columns a partial put draws.
inline int64_t G_IMAGE_s64Fraction(float f, int32_t n) {
  const double d = std::isnan(f) ? 0.0 : std::clamp(double(f), 0.0, 1.0);
  return int64_t(std::floor(d * n));
}
