// Unturned puts of 32-bit images.
#include "graphics/g_image32.h"

#include <algorithm>
#include <cmath>

#include "graphics/g_image_walk.h"
#include "graphics/g_raster.h"

namespace {

// The blended walk through the clip, rows 0 .. nRows - 1, each decoded until
// nStop pixels are placed.
void vPutClipped(BITMAP* pDest, const void* data, S32 width, int64_t nRows, int64_t nStop, const POINT* pAt) {
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;
  G_RASTER_ASSERT_CLIP(pDest);
  const int64_t ax = pAt->x, ay = pAt->y;
  const int64_t pLo = int64_t{pDest->s32ClipLeft} - ax, pHi = int64_t{pDest->s32ClipRight} - ax;
  G_IMAGE_vWalk32(
      static_cast<const uint8_t*>(data), width, nRows, nStop, pLo, pHi,
      [&](int64_t r) { return ay + r >= pDest->s32ClipBottom && ay + r <= pDest->s32ClipTop; },
      [&](const G_IMAGE_PIXEL& px) {
        G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, ax + px.p, ay + px.r);
        *p = G_IMAGE_colorDivide(px, *p);
      });
}

bool bWhollyInsideClip(const BITMAP* pDest, const IMAGE32* pImage32, const POINT* pAt) {
  return pAt->x >= pDest->s32ClipLeft && int64_t{pAt->x} + pImage32->s32Width - 1 <= pDest->s32ClipRight &&
         pAt->y >= pDest->s32ClipBottom && int64_t{pAt->y} + pImage32->s32Height - 1 <= pDest->s32ClipTop;
}

// The direct walk of an image inside the clip, drawing only rows rLo .. rHi
// and columns pLo .. pHi.
void vPutInside(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pAt, int64_t rLo, int64_t rHi,
                int64_t pLo, int64_t pHi) {
  if (!bWhollyInsideClip(pDest, pImage32, pAt)) return;
  G_RASTER_ASSERT_CLIP(pDest);
  const int64_t ax = pAt->x, ay = pAt->y;
  // Within the picture's own size as well.
  pHi = std::min(pHi, int64_t{pDest->pixels_wide} - 1 - ax);
  G_IMAGE_vWalk32(
      static_cast<const uint8_t*>(pImage32->data), pImage32->s32Width, pImage32->s32Height,
      pImage32->s32Width, pLo, pHi,
      [&](int64_t r) { return r >= rLo && r <= rHi && ay + r < pDest->pixels_high; },
      [&](const G_IMAGE_PIXEL& px) {
        G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, ax + px.p, ay + px.r);
        *p = G_IMAGE_colorShift(px, *p);
      });
}

}  // namespace

void G_IMAGE32_vPutOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptLowerLeft) {
  vPutClipped(pDest, pImage32->pBitmap, pImage32->nWidth, pImage32->nHeight, pImage32->nWidth, pptLowerLeft);
}

void G_IMAGE32_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft) {
  vPutInside(pDest, pImage32, pptLowerLeft, 0, INT64_MAX, 0, INT64_MAX);
}

void G_IMAGE32_vPutBitmap(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft) {
  G_IMAGE32_vPut(pDest, pImage32, pptLowerLeft);
}

void G_IMAGE32_vPut_Half(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft, U8 u8Top,
                         U8 u8Left) {
  // Rows are banded by the height and columns by the width, so that a
  // non-square image gives its real halves.
  const int64_t W = pImage32->s32Width, H = pImage32->s32Height;
  const int64_t rLo = u8Top == 2 ? H / 2 : 0, rHi = u8Top == 1 ? H / 2 : H;
  const int64_t pLo = u8Left == 2 ? W / 2 : 0, pHi = u8Left == 1 ? W / 2 : W;
  vPutInside(pDest, pImage32, pptLowerLeft, rLo, rHi, pLo, pHi);
}

void G_IMAGE32_PART_vPutNew(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                            float fwidthPercent, float fHightPercent) {
  vPutClipped(pDest, pImage32->data, pImage32->s32Width,
              G_IMAGE_s64Fraction(fHightPercent, pImage32->s32Height),
              G_IMAGE_s64Fraction(fwidthPercent, pImage32->s32Width), pptLowerLeft);
}
