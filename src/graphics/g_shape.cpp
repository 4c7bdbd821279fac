// Clipped puts at 64-bit positions and clamped rows.
#include "graphics/g_shape.h"

#include <algorithm>

#include "graphics/g_raster.h"

// The 64-bit position is tested against the clip before any address is formed, so huge coordinates
// never reach G_RASTER_pAt.
void G_SHAPE_vPut(const BITMAP* pDest, int64_t x, int64_t y, COLOR color, bool bBlend, uint8_t u8Alpha) {
  if (!G_RASTER_bInClip(pDest, x, y)) return;
  G_RASTER_ASSERT_CLIP(pDest);
  G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, x, y);
  *p = bBlend ? G_RASTER_colorBlend(color, *p, u8Alpha) : color;
}

void G_SHAPE_vRow(const BITMAP* pDest, int64_t y, int64_t x0, int64_t x1, COLOR color, uint8_t u8Alpha) {
  // Example: x0 = -5 and x1 = 3 with clip left 0 give lo 0 and hi 3, four pixels; a span wholly
  // outside the clip gives lo > hi and returns.
  if (y < pDest->s32ClipBottom || y > pDest->s32ClipTop) return;
  int64_t lo = std::max<int64_t>(x0, pDest->s32ClipLeft), hi = std::min<int64_t>(x1, pDest->s32ClipRight);
  if (lo > hi) return;
  G_RASTER_ASSERT_CLIP(pDest);
  G_RASTER_vBlendSpan(G_RASTER_pAt(pDest, lo, y), size_t(hi - lo + 1), color, u8Alpha);
}
