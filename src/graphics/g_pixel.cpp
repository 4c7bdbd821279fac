// Single-pixel operations.
#include "graphics/g_pixel.h"

#include "graphics/g_raster.h"

namespace {

// Bounds test in physical coordinates; negatives are rejected before the unsigned casts, so a
// negative value cannot wrap into range. It is used only by asserts, hence maybe_unused in release
// builds.
[[maybe_unused]] bool bPhysicalInside(const BITMAP* pBitmap, PIXEL nX, PIXEL nY) {
  return nX >= 0 && uint32_t(nX) < pBitmap->__u32PixelWidthOfBuffer && nY >= 0 &&
         uint32_t(nY) < pBitmap->__u32PixelHeightOfBuffer;
}

// Row nY counted from the top of the buffer; the row offset is computed in 64 bits so that nY
// times the width cannot overflow 32 bits. Nothing is bounds-checked here.
G_COLOR_ALIAS* pPhysical(const BITMAP* pBitmap, PIXEL nX, PIXEL nY) {
  return reinterpret_cast<G_COLOR_ALIAS*>(pBitmap->pBuffer) + int64_t{nY} * pBitmap->__u32PixelWidthOfBuffer +
         nX;
}

}  // namespace

void G_PIXEL_vPut(const BITMAP* pDest, const PIXEL nX, const PIXEL nY, const COLOR color) {
  // Logical y is flipped by G_RASTER_pAt into row pixels_high_full_screen - y - 1; with a height
  // of 240, y 0 lands on row 239.
  if (G_RASTER_bInClip(pDest, nX, nY)) {
    assert(G_RASTER_bClipInsideBuffer(pDest));
    *G_RASTER_pAt(pDest, nX, nY) = color;
  }
}

void G_PIXEL_vPutAlpha(const BITMAP* pDest, const PIXEL nX, const PIXEL nY, const COLOR color,
                       uint8_t u8Alpha) {
  if (G_RASTER_bInClip(pDest, nX, nY)) {
    assert(G_RASTER_bClipInsideBuffer(pDest));
    G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, nX, nY);
    *p = G_RASTER_colorBlend(color, *p, u8Alpha);
  }
}

void G_PIXEL_vPutDirect(const BITMAP* pDest, const PIXEL nX, const PIXEL nY, const COLOR color) {
  assert(bPhysicalInside(pDest, nX, nY));
  *pPhysical(pDest, nX, nY) = color;
}

COLOR G_PIXEL_colorGetPhysicalPixel(const BITMAP* pSrc, const PIXEL nX, const PIXEL nY) {
  assert(bPhysicalInside(pSrc, nX, nY));
  return *pPhysical(pSrc, nX, nY);
}
