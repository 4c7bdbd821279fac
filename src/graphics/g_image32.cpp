// Unturned puts of 32-bit images.
#include "graphics/g_image32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void G_IMAGE32_vPrepare(const ICON* pImage32, G_IMAGE32_PREPARED* pPrepared) {
  G_IMAGE32_PREPARED& d = *pPrepared;
  d.s32Width = pImage32->nWidth;
  d.s32Height = pImage32->nHeight;
  d.spans.clear();
  d.colors.clear();
  d.alphas.clear();
  const int64_t w = pImage32->nWidth;
  G_IMAGE_vWalk32(
      static_cast<const uint8_t*>(pImage32->pBitmap), w, pImage32->nHeight, w, 0, w - 1,
      [](int64_t) { return true; },
      [&](const G_IMAGE_PIXEL& px) {
        // Opaque pixels, literal or repeated by a run, join one copied span:
        // the backgrounds this is for are dithered, and spans of a few
        // pixels each would cost more than copying the pixels.
        const BOOLEAN bOpaque = px.a == 255 ? TRUE : FALSE;
        G_IMAGE32_SPAN* last = d.spans.empty() ? nullptr : &d.spans.back();
        if (last != nullptr && last->s32Row == px.r && last->bOpaque == bOpaque &&
            int64_t{last->s32Column} + last->u32Count == px.p) {
          last->u32Count++;
        } else {
          d.spans.push_back(
              G_IMAGE32_SPAN{S32(px.r), S32(px.p), 1, U32(d.colors.size()), U32(d.alphas.size()), bOpaque});
        }
        d.colors.push_back(G_IMAGE_colorPack(px.red, px.green, px.blue));
        if (!bOpaque) d.alphas.push_back(uint8_t(px.a));
      });
}

void G_IMAGE32_vPutPrepared(BITMAP* pDest, const G_IMAGE32_PREPARED* pPrepared, const POINT* pptLowerLeft) {
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;
  G_RASTER_ASSERT_CLIP(pDest);
  const int64_t ax = pptLowerLeft->x, ay = pptLowerLeft->y;
  for (const G_IMAGE32_SPAN& span : pPrepared->spans) {
    const int64_t y = ay + span.s32Row;
    if (y < pDest->s32ClipBottom || y > pDest->s32ClipTop) continue;
    const int64_t x0 = ax + span.s32Column;
    const int64_t lo = std::max<int64_t>(x0, pDest->s32ClipLeft);
    const int64_t hi = std::min<int64_t>(x0 + span.u32Count - 1, pDest->s32ClipRight);
    if (lo > hi) continue;
    G_COLOR_ALIAS* p = G_RASTER_pAt(pDest, lo, y);
    const size_t n = size_t(hi - lo + 1), skip = size_t(lo - x0);
    const COLOR* colors = &pPrepared->colors[span.u32First + skip];
    if (span.bOpaque) {
      std::memcpy(p, colors, n * sizeof(COLOR));
      continue;
    }
    const U8* alphas = &pPrepared->alphas[span.u32Alpha + skip];
    for (size_t i = 0; i < n; i++) p[i] = G_IMAGE_colorBlend(alphas[i], colors[i], p[i]);
  }
}
