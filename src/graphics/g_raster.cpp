// Raster helpers: clip checks and span stores.
#include "graphics/g_raster.h"

#include <cstring>

bool G_RASTER_bClipInsideBuffer(const BITMAP* pBitmap) {
  if (pBitmap->s32ClipLeft > pBitmap->s32ClipRight || pBitmap->s32ClipBottom > pBitmap->s32ClipTop)
    return true;
  // Rows pixels_high_full_screen - y - 1 must lie in 0 .. rows - 1.
  int64_t lowestY = int64_t{pBitmap->pixels_high_full_screen} - int64_t{pBitmap->__u32PixelHeightOfBuffer};
  return pBitmap->s32ClipLeft >= 0 &&
         int64_t{pBitmap->s32ClipRight} < int64_t{pBitmap->__u32PixelWidthOfBuffer} &&
         int64_t{pBitmap->s32ClipBottom} >= lowestY &&
         int64_t{pBitmap->s32ClipTop} < int64_t{pBitmap->pixels_high_full_screen};
}

bool G_RASTER_bFullScreenClipInsideBuffer(const BITMAP* pBitmap) {
  BITMAP full = *pBitmap;
  full.s32ClipLeft = pBitmap->s32ClipLeft_full_screen;
  full.s32ClipRight = pBitmap->s32ClipRight_full_screen;
  full.s32ClipTop = pBitmap->s32ClipTop_full_screen;
  full.s32ClipBottom = pBitmap->s32ClipBottom_full_screen;
  return G_RASTER_bClipInsideBuffer(&full);
}

void G_RASTER_vFillSpan(G_COLOR_ALIAS* p, size_t n, COLOR color) {
  while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    *p++ = color;
    n--;
  }
  uint32_t u32Double = (uint32_t{color} << 16) | color;
  if (n >= 2 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    *reinterpret_cast<G_WORD_ALIAS*>(p) = u32Double;
    p += 2;
    n -= 2;
  }
  // 16-byte stores once 8-byte aligned; the compiler keeps them as vector stores.
  typedef uint64_t G_QUAD2 __attribute__((vector_size(16), aligned(8), may_alias));
  uint64_t u64Quad = (uint64_t{u32Double} << 32) | u32Double;
  const G_QUAD2 v = {u64Quad, u64Quad};
  G_QUAD2* pv = reinterpret_cast<G_QUAD2*>(p);
  size_t nVectors = n / 8;
  for (size_t i = 0; i < nVectors; i++) pv[i] = v;
  p += nVectors * 8;
  n -= nVectors * 8;
  if (n >= 4) {
    *reinterpret_cast<G_DWORD_ALIAS*>(p) = u64Quad;
    p += 4;
    n -= 4;
  }
  while (n > 0) {
    *p++ = color;
    n--;
  }
}

void G_RASTER_vBlendSpan(G_COLOR_ALIAS* p, size_t n, COLOR color, uint8_t u8Alpha) {
  if (u8Alpha == 0) {
    G_RASTER_vFillSpan(p, n, color);
    return;
  }
  // The new colour's share is the same for every pixel of the span.
  uint32_t na = 256u - u8Alpha, a = u8Alpha;
  uint32_t r = ((color >> 11) & 0x1F) * na, g = ((color >> 5) & 0x3F) * na, b = (color & 0x1F) * na;
  for (size_t i = 0; i < n; i++) {
    uint32_t old = p[i];
    p[i] = static_cast<COLOR>((((r + ((old >> 11) & 0x1F) * a) >> 8) << 11) |
                              (((g + ((old >> 5) & 0x3F) * a) >> 8) << 5) | ((b + (old & 0x1F) * a) >> 8));
  }
}
