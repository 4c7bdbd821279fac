// Lines: clamped spans for horizontal and vertical lines, the symmetric
// double-step walk for the rest.
#include "graphics/g_line.h"

#include <algorithm>
#include <cmath>

#include "graphics/g_pixel.h"
#include "graphics/g_raster.h"

namespace {

int64_t s64FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t s64CeilDiv(int64_t a, int64_t b) { return -s64FloorDiv(-a, b); }

// Vertical span at x between y0 and y1 (any order), clamped to the clip.
void vVerticalSpan(const BITMAP* pDest, PIXEL x, PIXEL y0, PIXEL y1, COLOR color, uint8_t u8Alpha) {
  if (x < pDest->s32ClipLeft || x > pDest->s32ClipRight) return;
  PIXEL lo = std::max(std::min(y0, y1), pDest->s32ClipBottom);
  PIXEL hi = std::min(std::max(y0, y1), pDest->s32ClipTop);
  if (lo > hi) return;
  G_RASTER_ASSERT_CLIP(pDest);
  // From the upper row down, one stride per pixel.
  G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, x, hi);
  const size_t stride = pDest->__u32PixelWidthOfBuffer;
  for (int64_t y = hi; y >= lo; y--, p += stride) {
    *p = G_RASTER_colorBlend(color, *p, u8Alpha);
  }
}

// Horizontal span at y between x0 and x1 (any order), clamped to the clip.
void vHorizontalSpan(const BITMAP* pDest, PIXEL y, PIXEL x0, PIXEL x1, COLOR color, uint8_t u8Alpha) {
  if (y < pDest->s32ClipBottom || y > pDest->s32ClipTop) return;
  PIXEL lo = std::max(std::min(x0, x1), pDest->s32ClipLeft);
  PIXEL hi = std::min(std::max(x0, x1), pDest->s32ClipRight);
  if (lo > hi) return;
  G_RASTER_ASSERT_CLIP(pDest);
  G_RASTER_vBlendSpan(G_RASTER_pAt(pDest, lo, y), size_t(int64_t{hi} - lo + 1), color, u8Alpha);
}

// The general walk in major/minor coordinates. The walk's error term after k
// double steps has a closed form, so drawing starts at the first step whose
// pixels can meet the clip and stops after the last: any length of line
// costs only what lies across the clip.
struct LINE_WALK {
  const BITMAP* pDest;
  COLOR color;
  bool bMajorX;        // x is the major axis
  int64_t lMaj, lMin;  // low end (smaller major coordinate)
  int64_t hMaj, hMin;  // high end
  int64_t s;           // minor step from low to high end, +1 or -1
  int64_t dx, dy;      // major and minor lengths, dx >= dy, dx > 0
  bool bSteep;         // slope one half or more
  int64_t d0;          // the error term before the first step
};

void vPut(const LINE_WALK& w, int64_t maj, int64_t min) {
  // The clip rule of G_PIXEL_vPut, stored in place.
  const int64_t x = w.bMajorX ? maj : min, y = w.bMajorX ? min : maj;
  if (G_RASTER_bInClip(w.pDest, x, y)) *G_RASTER_pAt(w.pDest, x, y) = w.color;
}

// Error term and minor moves of the walkers after k steps. The error term
// stays in a window of width 2dx, so the moves are a floor division of a
// linear function of k; the product is split so nothing leaves 64 bits.
void vStateAt(const LINE_WALK& w, int64_t k, int64_t* pD, int64_t* pMoves) {
  const uint64_t B = uint64_t(2 * w.dx);
  const uint64_t P = uint64_t(w.bSteep ? 4 * w.dy - 2 * w.dx : 4 * w.dy);
  const uint64_t c = uint64_t(w.bSteep ? w.dx - 1 : w.dx);
  const int64_t lo = w.bSteep ? 4 * w.dy - 4 * w.dx + 1 : 4 * w.dy - 2 * w.dx;
  const uint64_t kh = uint64_t(k) >> 16, kl = uint64_t(k) & 0xFFFF;
  const uint64_t t1 = P * kh;
  const uint64_t q1 = t1 / B, r1 = t1 % B;
  const uint64_t t2 = (r1 << 16) + P * kl + c;
  const uint64_t n = (q1 << 16) + t2 / B;
  *pD = lo + int64_t(t2 % B);
  *pMoves = w.bSteep ? k + int64_t(n) : int64_t(n);
}

// Offsets (in minor moves) of the first and second pixel of a step, and the
// walker's own move, for error term D.
void vStepShape(const LINE_WALK& w, int64_t D, int* pFirst, int* pSecond, int* pMove) {
  if (!w.bSteep) {
    if (D < 0) {
      *pFirst = 0, *pSecond = 0, *pMove = 0;
    } else if (D < 2 * w.dy) {
      *pFirst = 0, *pSecond = 1, *pMove = 1;
    } else {
      *pFirst = 1, *pSecond = 1, *pMove = 1;
    }
  } else {
    if (D > 0) {
      *pFirst = 1, *pSecond = 2, *pMove = 2;
    } else if (D < 2 * (w.dy - w.dx)) {
      *pFirst = 0, *pSecond = 1, *pMove = 1;
    } else {
      *pFirst = 1, *pSecond = 1, *pMove = 1;
    }
  }
}

int64_t s64NextD(const LINE_WALK& w, int64_t D, int move) {
  if (!w.bSteep) return move == 0 ? D + 4 * w.dy : D + 2 * (2 * w.dy - w.dx);
  return move == 2 ? D + 4 * (w.dy - w.dx) : D + 2 * (2 * w.dy - w.dx);
}

// Walks steps k0 .. k1 placing the low walker's pixels (bLow) or the high one's.
void vWalk(const LINE_WALK& w, int64_t k0, int64_t k1, bool bLow) {
  if (k0 > k1) return;
  int64_t D, m;
  vStateAt(w, k0, &D, &m);
  for (int64_t k = k0; k <= k1; k++) {
    int first, second, move;
    vStepShape(w, D, &first, &second, &move);
    if (bLow) {
      vPut(w, w.lMaj + 2 * k + 1, w.lMin + w.s * (m + first));
      vPut(w, w.lMaj + 2 * k + 2, w.lMin + w.s * (m + second));
    } else {
      vPut(w, w.hMaj - 2 * k - 1, w.hMin - w.s * (m + first));
      vPut(w, w.hMaj - 2 * k - 2, w.hMin - w.s * (m + second));
    }
    m += move;
    D = s64NextD(w, D, move);
  }
}

void vGeneralLine(const BITMAP* pDest, COLOR color, const POINT* pA, const POINT* pB) {
  int64_t adx = std::abs(int64_t{pB->x} - pA->x), ady = std::abs(int64_t{pB->y} - pA->y);
  LINE_WALK w;
  w.pDest = pDest;
  w.color = color;
  w.bMajorX = adx >= ady;
  int64_t aMaj = w.bMajorX ? pA->x : pA->y, aMin = w.bMajorX ? pA->y : pA->x;
  int64_t bMaj = w.bMajorX ? pB->x : pB->y, bMin = w.bMajorX ? pB->y : pB->x;
  if (aMaj > bMaj) {
    std::swap(aMaj, bMaj);
    std::swap(aMin, bMin);
  }
  w.lMaj = aMaj, w.lMin = aMin, w.hMaj = bMaj, w.hMin = bMin;
  w.s = bMin >= aMin ? 1 : -1;
  w.dx = bMaj - aMaj;
  w.dy = std::abs(bMin - aMin);
  w.bSteep = 2 * (2 * w.dy - w.dx) >= 0;
  w.d0 = w.bSteep ? 4 * (w.dy - w.dx) + w.dx : 4 * w.dy - w.dx;

  G_RASTER_ASSERT_CLIP(pDest);
  vPut(w, w.lMaj, w.lMin);
  vPut(w, w.hMaj, w.hMin);

  const int64_t cMin = w.bMajorX ? pDest->s32ClipLeft : pDest->s32ClipBottom;
  const int64_t cMax = w.bMajorX ? pDest->s32ClipRight : pDest->s32ClipTop;
  if (cMin > cMax || pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop)
    return;
  const int64_t steps = (w.dx - 1) / 4, rest = (w.dx - 1) % 4;
  // Steps whose two pixels can reach the clip's major range.
  int64_t lowFirst = std::max<int64_t>(0, s64CeilDiv(cMin - w.lMaj - 2, 2));
  int64_t lowLast = std::min<int64_t>(steps - 1, s64FloorDiv(cMax - w.lMaj - 1, 2));
  int64_t highFirst = std::max<int64_t>(0, s64CeilDiv(w.hMaj - 2 - cMax, 2));
  int64_t highLast = std::min<int64_t>(steps - 1, s64FloorDiv(w.hMaj - 1 - cMin, 2));
  vWalk(w, lowFirst, lowLast, true);
  vWalk(w, highFirst, highLast, false);
  if (rest == 0) return;

  int64_t D, m;
  vStateAt(w, steps, &D, &m);
  int lowFirstOff, lowSecondOff, highOff;
  if (!w.bSteep) {
    if (D < 0) {
      lowFirstOff = 0, lowSecondOff = 0, highOff = 0;
    } else if (D >= 2 * w.dy) {
      lowFirstOff = 1, lowSecondOff = 1, highOff = 1;
    } else {
      lowFirstOff = 0, lowSecondOff = 1, highOff = 0;
    }
  } else {
    const int64_t edge = 2 * (w.dy - w.dx);
    if (D > 0) {
      lowFirstOff = 1, lowSecondOff = 2, highOff = 1;
    } else if (D >= edge) {
      lowFirstOff = 1, lowSecondOff = 1, highOff = D > edge ? 1 : 0;
    } else {
      lowFirstOff = 0, lowSecondOff = 1, highOff = 0;
    }
  }
  const int64_t lowMaj = w.lMaj + 2 * steps, lowMin = w.lMin + w.s * m;
  const int64_t highMaj = w.hMaj - 2 * steps, highMin = w.hMin - w.s * m;
  vPut(w, lowMaj + 1, lowMin + w.s * lowFirstOff);
  if (rest >= 2) vPut(w, lowMaj + 2, lowMin + w.s * lowSecondOff);
  if (rest >= 3) vPut(w, highMaj - 1, highMin - w.s * highOff);
}

void vDraw(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd, uint8_t u8Alpha) {
  if (pStart->x == pEnd->x) {
    vVerticalSpan(pDest, pStart->x, pStart->y, pEnd->y, color, u8Alpha);
  } else if (pStart->y == pEnd->y) {
    vHorizontalSpan(pDest, pStart->y, pStart->x, pEnd->x, color, u8Alpha);
  } else {
    vGeneralLine(pDest, color, pStart, pEnd);
  }
}

}  // namespace

void G_LINE_vDraw(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd) {
  vDraw(pDest, color, pStart, pEnd, 0);
}

void G_LINE_vDrawAlpha(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       uint8_t u8Alpha) {
  vDraw(pDest, color, pStart, pEnd, u8Alpha);
}

void G_LINE_vDrawThick(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       uint8_t thickness) {
  if (thickness == 0) return;
  G_LINE_vDraw(pDest, color, pStart, pEnd);
  if (thickness == 1) return;
  double dx = double(int64_t{pEnd->x} - pStart->x), dy = double(int64_t{pEnd->y} - pStart->y);
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) return;
  bool bShiftX = std::fabs(dy) / d > std::fabs(dx) / d;
  int64_t n = int64_t(std::floor(thickness / (bShiftX ? std::fabs(dy) / d : std::fabs(dx) / d)));
  int64_t first = (n % 2 != 0) ? -(n - 1) / 2 : -n / 2;
  int64_t last = (n % 2 != 0) ? (n - 1) / 2 : n / 2 - 1;
  for (int64_t off = first; off <= last; off++) {
    if (off == 0) continue;
    int64_t sx = pStart->x, sy = pStart->y, ex = pEnd->x, ey = pEnd->y;
    (bShiftX ? sx : sy) += off;
    (bShiftX ? ex : ey) += off;
    // A copy that would leave the coordinate range lies far outside any clip.
    if (G_RASTER_pixSaturate(sx) != sx || G_RASTER_pixSaturate(sy) != sy || G_RASTER_pixSaturate(ex) != ex ||
        G_RASTER_pixSaturate(ey) != ey) {
      continue;
    }
    POINT a = {PIXEL(sx), PIXEL(sy)}, b = {PIXEL(ex), PIXEL(ey)};
    G_LINE_vDraw(pDest, color, &a, &b);
  }
}

void G_LINE_vDrawPatterned(const BITMAP* pDest, COLOR color, POINT* pStart, POINT* pEnd, PATTERN pattern) {
  const bool bVertical = pStart->x == pEnd->x;
  if (!bVertical && pStart->y != pEnd->y) return;
  // The fixed coordinate must lie in the clip, and the line must reach it.
  const PIXEL fixed = bVertical ? pStart->x : pStart->y;
  const PIXEL fixedLo = bVertical ? pDest->s32ClipLeft_full_screen : pDest->s32ClipBottom_full_screen;
  const PIXEL fixedHi = bVertical ? pDest->s32ClipRight_full_screen : pDest->s32ClipTop_full_screen;
  const PIXEL runLo = bVertical ? pDest->s32ClipBottom_full_screen : pDest->s32ClipLeft_full_screen;
  const PIXEL runHi = bVertical ? pDest->s32ClipTop_full_screen : pDest->s32ClipRight_full_screen;
  PIXEL& a = bVertical ? pStart->y : pStart->x;
  PIXEL& b = bVertical ? pEnd->y : pEnd->x;
  if (fixed < fixedLo || fixed > fixedHi) return;
  if ((a > runHi && b > runHi) || (a < runLo && b < runLo)) return;
  if (runLo > runHi) return;
  assert(G_RASTER_bFullScreenClipInsideBuffer(pDest));
  a = std::clamp(a, runLo, runHi);
  b = std::clamp(b, runLo, runHi);
  auto vStore = [&](PIXEL run) {
    PIXEL x = bVertical ? fixed : run, y = bVertical ? run : fixed;
    G_PIXEL_vPutDirect(pDest, x, pDest->pixels_high_full_screen - y - 1, color);
  };
  if (a == b) {
    vStore(a);
    return;
  }
  const uint32_t u32Pattern = (uint32_t{pattern} << 16) | pattern;
  const int64_t step = b > a ? 1 : -1;
  int bit = 31;
  for (int64_t run = a;; run += step) {
    if ((u32Pattern >> bit) & 1) vStore(PIXEL(run));
    bit = bit == 0 ? 31 : bit - 1;
    if (run == b) break;
  }
}
