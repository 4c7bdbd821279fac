// Circles: the midpoint trace on a half-pixel grid, run only over the steps
// whose points can reach the clip (or, for the bounded outline, the bitmap).
#include "graphics/g_circle.h"

#include <algorithm>

#include "graphics/g_shape.h"
#include "graphics/g_trace.h"

namespace {

void vOutline(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter, bool bBound) {
  const int64_t cx = pCenter->x, cy = pCenter->y;
  G_TRACE trace;
  G_TRACE_vInit(&trace, G_TRACE_CIRCLE, u32Diameter);
  // The points move only inside the window that decides them: the clip, or
  // for the bounded outline the bitmap, outside which a point is pulled to
  // the edge and stays put until one of its coordinates enters the window.
  int64_t left = bBound ? 0 : pDest->s32ClipLeft,
          right = bBound ? int64_t{pDest->pixels_wide} - 1 : pDest->s32ClipRight;
  int64_t bottom = bBound ? 0 : pDest->s32ClipBottom,
          top = bBound ? int64_t{pDest->pixels_high} - 1 : pDest->s32ClipTop;
  if (left > right || bottom > top) return;
  const G_TRACE_RANGE dx = G_TRACE_rangeDistances(cx, left, right),
                      dy = G_TRACE_rangeDistances(cy, bottom, top);
  std::vector<G_TRACE_RANGE> ranges = {G_TRACE_rangeForA(dx), G_TRACE_rangeForA(dy)};
  if (bBound) {
    ranges.push_back(G_TRACE_rangeForB(&trace, dx));
    ranges.push_back(G_TRACE_rangeForB(&trace, dy));
    // One step in every gap between those ranges draws the pulled points.
    std::vector<G_TRACE_RANGE> merged = ranges;
    G_TRACE_vMerge(&merged);
    int64_t next = 0;
    for (const G_TRACE_RANGE& r : merged) {
      if (r.first > next) ranges.push_back({next, next + 1});
      next = r.last + 1;
    }
    ranges.push_back({next, next + 1});
  }
  auto vPoint = [&](int64_t x, int64_t y) {
    if (bBound) {
      x = std::clamp<int64_t>(x, 0, int64_t{pDest->pixels_wide} - 1);
      y = std::clamp<int64_t>(y, 0, int64_t{pDest->pixels_high} - 1);
    }
    G_SHAPE_vPut(pDest, x, y, color, false, 0);
  };
  G_TRACE_vRun(&trace, ranges, [&](int64_t px, int64_t py) {
    if (px % 2 != 0) return;
    const int64_t a = px / 2, b = py / 2;
    vPoint(cx + a, cy + b), vPoint(cx + a, cy - b), vPoint(cx - a, cy - b), vPoint(cx - a, cy + b);
    vPoint(cx + b, cy + a), vPoint(cx + b, cy - a), vPoint(cx - b, cy - a), vPoint(cx - b, cy + a);
  });
}

}  // namespace

void G_CIRCLE_vDraw(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter) {
  vOutline(pDest, color, pCenter, u32Diameter, true);
}

void G_CIRCLE_vDrawWithNoBound(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter) {
  vOutline(pDest, color, pCenter, u32Diameter, false);
}

void G_CIRCLE_vDrawFilled(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter) {
  // The trace's four spans per step overlap; each row is drawn once at its
  // widest span, which sets the same pixels.
  const int64_t cx = pCenter->x, cy = pCenter->y;
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;
  G_TRACE trace;
  G_TRACE_vInit(&trace, G_TRACE_CIRCLE, u32Diameter);
  const G_TRACE_RANGE rows = G_TRACE_rangeDistances(cy, pDest->s32ClipBottom, pDest->s32ClipTop);
  G_SHAPE_vFilledRows(&trace, rows, [&](int64_t t, int64_t ext) {
    G_SHAPE_vRow(pDest, cy + t, cx - ext, cx + ext, color, 0);
    if (t != 0) G_SHAPE_vRow(pDest, cy - t, cx - ext, cx + ext, color, 0);
  });
}
