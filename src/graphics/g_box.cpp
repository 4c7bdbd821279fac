// Boxes. Edges that reach past the coordinate range are cut at its end, which
// leaves every pixel inside a clip as the exact sum would draw it.
#include "graphics/g_box.h"

#include <algorithm>

#include "graphics/g_line.h"
#include "graphics/g_raster.h"
#include "graphics/g_shape.h"
#include "graphics/g_trace.h"

namespace {

// The corners are held in 64 bits so x + width - 1 cannot overflow. A width or height of 0 makes
// right < x or top < y, which marks the box as empty.
struct BOX {
  int64_t x, y, right, top;  // inclusive corners
};

BOX boxOf(const POINT* pAnchor, uint32_t u32Width, uint32_t u32Height) {
  // Example: anchor (10, 20) with width 5 and height 3 covers x 10..14 and y 20..22.
  return {pAnchor->x, pAnchor->y, int64_t{pAnchor->x} + u32Width - 1, int64_t{pAnchor->y} + u32Height - 1};
}

// This tells whether a 64-bit coordinate is representable as a 32-bit one.
bool bFits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A horizontal or vertical stroke between 64-bit end points.
void vStroke(const BITMAP* pDest, COLOR color, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
             uint8_t u8Alpha) {
  // A vertical stroke (x0 == x1) is tested on its x and a horizontal one on its y. Only the fixed
  // coordinate can make the whole stroke miss.
  if (x0 == x1 ? !bFits(x0) : !bFits(y0)) return;  // the fixed coordinate lies outside every clip
  POINT a = {G_RASTER_pixSaturate(x0), G_RASTER_pixSaturate(y0)};
  POINT b = {G_RASTER_pixSaturate(x1), G_RASTER_pixSaturate(y1)};
  if (a.x == b.x && a.y == b.y && (x0 != x1 || y0 != y1)) return;  // both ends cut to one point outside
  G_LINE_vDrawAlpha(pDest, color, &a, &b, u8Alpha);
}

void vOutline(const BITMAP* pDest, COLOR color, const BOX& b, uint8_t u8Alpha) {
  // The sides share their corner pixels, so a translucent outline blends each corner twice. A
  // width of 1 draws the left and right sides on the same column.
  vStroke(pDest, color, b.x, b.y, b.x, b.top, u8Alpha);
  vStroke(pDest, color, b.right, b.y, b.right, b.top, u8Alpha);
  vStroke(pDest, color, b.x, b.y, b.right, b.y, u8Alpha);
  vStroke(pDest, color, b.x, b.top, b.right, b.top, u8Alpha);
}

void vFilled(const BITMAP* pDest, COLOR color, const BOX& b, uint8_t u8Alpha) {
  // An empty box returns before any row is touched.
  if (b.right < b.x || b.top < b.y) return;
  // Rows are cut to the clip here, but columns are cut only for the one-span test below.
  const int64_t y0 = std::max<int64_t>(b.y, pDest->s32ClipBottom),
                y1 = std::min<int64_t>(b.top, pDest->s32ClipTop);
  // Rows as wide as the buffer follow each other in memory, the top row
  // first: one span covers them all.
  const int64_t lo = std::max<int64_t>(b.x, pDest->s32ClipLeft),
                hi = std::min<int64_t>(b.right, pDest->s32ClipRight);
  // The single span is valid only when the clipped columns start at 0 and end at the last buffer
  // column. Example: stride 800, clip columns 0..799 and rows 0..479 make one span of 800 * 480 =
  // 384000 pixels starting at row 479.
  if (y0 <= y1 && lo == 0 && hi + 1 == int64_t{pDest->__u32PixelWidthOfBuffer}) {
    G_RASTER_ASSERT_CLIP(pDest);
    G_RASTER_vBlendSpan(G_RASTER_pAt(pDest, 0, y1), size_t(hi + 1) * size_t(y1 - y0 + 1), color, u8Alpha);
    return;
  }
  // Otherwise the rows are drawn one at a time from the box's own left to right, already cut to
  // the clip rows.
  for (int64_t y = y0; y <= y1; y++) G_SHAPE_vRow(pDest, y, b.x, b.right, color, u8Alpha);
}

// The radius the corners are drawn with: radii of half a side or more are
// not drawn as given, since the corners would cross each other.
int64_t s64Radius(uint32_t u32Width, uint32_t u32Height, uint32_t u32Radius) {
  const int64_t side = std::min(u32Width, u32Height);
  // Example: a 10 x 6 box with radius 3 gives 6 >= 6, so R becomes (6 - 1) / 2 = 2; radius 2 is
  // kept, since 4 < 6. A side of 1 or 2 gives R 0.
  if (2 * int64_t{u32Radius} >= side) return side <= 0 ? 0 : (side - 1) / 2;
  return u32Radius;
}

void vRoundedOutline(const BITMAP* pDest, COLOR color, const BOX& b, int64_t R, bool bBlend,
                     uint8_t u8Alpha) {
  // The straight parts run between the corner centres, so the corner pixels come from the trace
  // alone.
  vStroke(pDest, color, b.right - R, b.y, b.x + R, b.y, u8Alpha);
  vStroke(pDest, color, b.right - R, b.top, b.x + R, b.top, u8Alpha);
  vStroke(pDest, color, b.right, b.top - R, b.right, b.y + R, u8Alpha);
  vStroke(pDest, color, b.x, b.top - R, b.x, b.y + R, u8Alpha);
  // The four strokes are drawn first; an empty clip then skips only the corner trace.
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;
  // These are the four corner centres, each R pixels in from both of its sides.
  const int64_t ulx = b.x + R, uly = b.top - R, llx = b.x + R, lly = b.y + R;
  const int64_t urx = b.right - R, ury = b.top - R, lrx = b.right - R, lry = b.y + R;
  G_TRACE trace;
  // The callback halves both traced coordinates, so the trace for 2 * R runs at twice the pixel
  // scale.
  G_TRACE_vInit(&trace, G_TRACE_QUARTER, 2 * R);
  std::vector<G_TRACE_RANGE> ranges;
  // There is one step range per corner centre column and per corner centre row, taken from its
  // distances to the clip edges. This limits the run to steps whose points can land in the clip.
  for (int64_t cx : {ulx, urx}) {
    ranges.push_back(G_TRACE_rangeForA(G_TRACE_rangeDistances(cx, pDest->s32ClipLeft, pDest->s32ClipRight)));
  }
  for (int64_t cy : {uly, lly}) {
    ranges.push_back(G_TRACE_rangeForA(G_TRACE_rangeDistances(cy, pDest->s32ClipBottom, pDest->s32ClipTop)));
  }
  // bBlend is false for the opaque rounded outline and true for the alpha one.
  auto put = [&](int64_t x, int64_t y) { G_SHAPE_vPut(pDest, x, y, color, bBlend, u8Alpha); };
  G_TRACE_vRun(&trace, ranges, [&](int64_t px, int64_t py) {
    const int64_t a = px / 2, bb = py / 2;
    // Each traced point is mirrored as (a, bb) and (bb, a) into all four corners. Upper corners
    // add to y and lower ones subtract; right corners add to x and left ones subtract.
    put(ulx - bb, uly + a), put(llx - bb, lly - a), put(ulx - a, uly + bb), put(llx - a, lly - bb);
    put(urx + bb, ury + a), put(lrx + bb, lry - a), put(urx + a, ury + bb), put(lrx + a, lry - bb);
  });
}

// Every row of the filled rounded box once at its widest span: the middle
// rows full width, the rows of the corners as their trace gives them.
void vRoundedFilled(const BITMAP* pDest, COLOR color, const BOX& b, int64_t R, uint8_t u8Alpha) {
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;
  const int64_t upper = b.top - R, lower = b.y + R;  // centre rows of the corners, lower <= upper
  // This fills the middle band between the corner centre rows at full width. If upper - lower < 2,
  // the band is empty and vFilled returns.
  vFilled(pDest, color, {b.x, lower + 1, b.right, upper - 1}, u8Alpha);
  const int64_t left = b.x + R, right = b.right - R;
  G_TRACE trace;
  G_TRACE_vInit(&trace, G_TRACE_QUARTER_FILLED, 2 * R);
  const G_TRACE_RANGE up = G_TRACE_rangeDistances(upper, pDest->s32ClipBottom, pDest->s32ClipTop);
  const G_TRACE_RANGE down = G_TRACE_rangeDistances(lower, pDest->s32ClipBottom, pDest->s32ClipTop);
  // The trace runs over the union of the row steps that can reach the clip from either corner
  // centre row.
  const G_TRACE_RANGE wanted = {std::min(up.first, down.first), std::max(up.last, down.last)};
  // t is the row offset from a corner centre row, and ext is how far that row reaches beyond the
  // corner centres.
  G_SHAPE_vFilledRows(&trace, wanted, [&](int64_t t, int64_t ext) {
    G_SHAPE_vRow(pDest, upper + t, left - ext, right + ext, color, u8Alpha);
    // lower - t equals upper only when t is 0 and lower == upper. Example: height 5 with R 2 gives
    // upper = lower = 2, so that middle row is drawn and blended once.
    if (lower - t != upper) G_SHAPE_vRow(pDest, lower - t, left - ext, right + ext, color, u8Alpha);
  });
}

}  // namespace

void G_BOX_vDraw(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                 uint32_t u32Height) {
  // An alpha of 0 draws the outline opaque.
  vOutline(pDest, color, boxOf(pAnchor, u32Width, u32Height), 0);
}

void G_BOX_vDrawAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                      uint32_t u32Height, uint8_t u8Alpha) {
  vOutline(pDest, color, boxOf(pAnchor, u32Width, u32Height), u8Alpha);
}

void G_BOX_vDrawFilled(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                       uint32_t u32Height) {
  vFilled(pDest, color, boxOf(pAnchor, u32Width, u32Height), 0);
}

void G_BOX_vDrawFilledAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                            uint32_t u32Height, uint8_t u8Alpha) {
  vFilled(pDest, color, boxOf(pAnchor, u32Width, u32Height), u8Alpha);
}

void G_BOX_vDrawRounded(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                        uint32_t u32Height, uint32_t u32Radius) {
  const int64_t R = s64Radius(u32Width, u32Height, u32Radius);
  // An R of 0 comes from radius 0 or from a smaller side of 1 or 2, and falls back to the plain
  // outline.
  if (R == 0) {
    G_BOX_vDraw(pDest, color, pAnchor, u32Width, u32Height);
    return;
  }
  vRoundedOutline(pDest, color, boxOf(pAnchor, u32Width, u32Height), R, false, 0);
}

void G_BOX_vDrawRoundedAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                             uint32_t u32Height, uint32_t u32Radius, uint8_t u8Alpha) {
  const int64_t R = s64Radius(u32Width, u32Height, u32Radius);
  if (R == 0) {
    G_BOX_vDrawAlpha(pDest, color, pAnchor, u32Width, u32Height, u8Alpha);
    return;
  }
  vRoundedOutline(pDest, color, boxOf(pAnchor, u32Width, u32Height), R, true, u8Alpha);
}

void G_BOX_vDrawRoundedFilled(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                              uint32_t u32Height, uint32_t u32Radius) {
  G_BOX_vDrawRoundedFilledAlpha(pDest, color, pAnchor, u32Width, u32Height, u32Radius, 0);
}

void G_BOX_vDrawRoundedFilledAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                                   uint32_t u32Height, uint32_t u32Radius, uint8_t u8Alpha) {
  const int64_t R = s64Radius(u32Width, u32Height, u32Radius);
  const BOX b = boxOf(pAnchor, u32Width, u32Height);
  if (R == 0) {
    // An R of 0 gives the plain filled box through the same alpha.
    vFilled(pDest, color, b, u8Alpha);
    return;
  }
  vRoundedFilled(pDest, color, b, R, u8Alpha);
}
