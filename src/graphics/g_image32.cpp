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

// A row of an icon is a few spans of a few pixels each (an edge blended,
// the inside opaque, a detail blended again), and a span costs more than
// its pixels: a row reaching at most SHORT_ROW pixels from its first drawn
// pixel to its last becomes one blended span, its opaque pixels at opacity
// 255 (which gives the colour exactly) and the pixels between spans at 0
// (which leaves the pixel), so it draws the same pixels in one pass.
constexpr int64_t SHORT_ROW = 64;

void vJoinShortRows(G_IMAGE32_PREPARED* pPrepared) {
  G_IMAGE32_PREPARED& d = *pPrepared;
  std::vector<G_IMAGE32_SPAN> spans;
  std::vector<COLOR> colors;
  std::vector<U8> alphas;
  for (size_t i = 0; i < d.spans.size();) {
    size_t j = i + 1;
    while (j < d.spans.size() && d.spans[j].s32Row == d.spans[i].s32Row) ++j;
    const G_IMAGE32_SPAN& first = d.spans[i];
    const G_IMAGE32_SPAN& last = d.spans[j - 1];
    const int64_t nReach = int64_t{last.s32Column} + last.u32Count - first.s32Column;
    if (j - i == 1 || nReach > SHORT_ROW) {
      for (size_t k = i; k < j; ++k) {
        G_IMAGE32_SPAN s = d.spans[k];
        s.u32First = U32(colors.size());
        s.u32Alpha = U32(alphas.size());
        colors.insert(colors.end(), d.colors.begin() + d.spans[k].u32First,
                      d.colors.begin() + d.spans[k].u32First + s.u32Count);
        if (!s.bOpaque) {
          alphas.insert(alphas.end(), d.alphas.begin() + d.spans[k].u32Alpha,
                        d.alphas.begin() + d.spans[k].u32Alpha + s.u32Count);
        }
        spans.push_back(s);
      }
    } else {
      spans.push_back(G_IMAGE32_SPAN{first.s32Row, first.s32Column, U32(nReach), U32(colors.size()),
                                     U32(alphas.size()), FALSE});
      colors.resize(colors.size() + size_t(nReach), 0);
      alphas.resize(alphas.size() + size_t(nReach), 0);
      COLOR* pColors = &colors[colors.size() - size_t(nReach)];
      U8* pAlphas = &alphas[alphas.size() - size_t(nReach)];
      for (size_t k = i; k < j; ++k) {
        const G_IMAGE32_SPAN& s = d.spans[k];
        const size_t at = size_t(s.s32Column - first.s32Column);
        for (U32 n = 0; n < s.u32Count; ++n) {
          pColors[at + n] = d.colors[s.u32First + n];
          pAlphas[at + n] = s.bOpaque ? 255 : d.alphas[s.u32Alpha + n];
        }
      }
    }
    i = j;
  }
  d.spans.swap(spans);
  d.colors.swap(colors);
  d.alphas.swap(alphas);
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
  vJoinShortRows(&d);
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
    G_RASTER_vBlendColours(p, &pPrepared->alphas[span.u32Alpha + skip], colors, n);
  }
}
