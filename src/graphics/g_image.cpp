// 16-bit image puts.
#include "graphics/g_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/g_image_walk.h"
#include "graphics/g_raster.h"
#include "graphics/g_shape.h"

namespace {

constexpr COLOR RUN_MARKER = 0xFFFF;

// Copies the values from pSrc on, at most n, that come before a run marker
// to pDst (when given) and returns how many, comparing and copying eight
// values at a time so that a plain row costs about what copying it does.
//
// The coded data carries no length: only the values up to the next marker
// are known to be there. The blocks are therefore loaded from 16-byte
// aligned addresses, like a string search: such a load never crosses a page
// boundary, so once its first value belongs to the image it reads only
// memory of a page the image lies in, and lanes after a marker (or past n)
// are never used. The address checker cannot know this and is told to let
// these loads be.
__attribute__((no_sanitize("address"))) int64_t s64CopyPlain(G_COLOR_ALIAS* pDst, const COLOR* pSrc,
                                                             int64_t n) {
  typedef uint16_t V8 __attribute__((vector_size(16)));
  typedef uint64_t W2 __attribute__((vector_size(16)));
  const V8 marker = {RUN_MARKER, RUN_MARKER, RUN_MARKER, RUN_MARKER,
                     RUN_MARKER, RUN_MARKER, RUN_MARKER, RUN_MARKER};
  auto bAnyMarker = [&](V8 v) {
    const W2 w = reinterpret_cast<W2>(v == marker);
    return (w[0] | w[1]) != 0;
  };
  int64_t i = 0;
  while (i < n && (reinterpret_cast<uintptr_t>(pSrc + i) & 15) != 0) {
    if (pSrc[i] == RUN_MARKER) return i;
    if (pDst != nullptr) pDst[i] = pSrc[i];
    i++;
  }
  for (; i + 32 <= n; i += 32) {
    const V8* block = reinterpret_cast<const V8*>(pSrc + i);
    const V8 a = block[0], b = block[1], c = block[2], d = block[3];
    if (bAnyMarker(a) || bAnyMarker(b) || bAnyMarker(c) || bAnyMarker(d)) break;
    if (pDst != nullptr) {
      std::memcpy(pDst + i, &a, 16), std::memcpy(pDst + i + 8, &b, 16);
      std::memcpy(pDst + i + 16, &c, 16), std::memcpy(pDst + i + 24, &d, 16);
    }
  }
  for (; i + 8 <= n; i += 8) {
    const V8 a = *reinterpret_cast<const V8*>(pSrc + i);
    if (bAnyMarker(a)) break;
    if (pDst != nullptr) std::memcpy(pDst + i, &a, 16);
  }
  for (; i < n && pSrc[i] != RUN_MARKER; i++)
    if (pDst != nullptr) pDst[i] = pSrc[i];
  return i;
}

// Decodes nRows coded rows, each until nStop pixels are placed.
void vPutCoded(BITMAP* pDest, const IMAGE* pImage, const POINT* pAt, int64_t nRows, int64_t nStop) {
  const COLOR* pData = static_cast<const COLOR*>(pImage->data);
  const int64_t w = pImage->s32Width, ax = pAt->x, ay = pAt->y;
  for (int64_t r = 0; r < nRows; r++) {
    const int64_t y = ay + r;
    const bool bRowInClip = y >= pDest->s32ClipBottom && y <= pDest->s32ClipTop;
    // Columns of the row inside the clip, and the row's pixels in the buffer.
    const int64_t pLo = int64_t{pDest->s32ClipLeft} - ax, pHi = int64_t{pDest->s32ClipRight} - ax;
    G_COLOR_ALIAS* pLeft = bRowInClip ? G_RASTER_pAt(pDest, pDest->s32ClipLeft, y) : nullptr;
    if (bRowInClip) G_RASTER_ASSERT_CLIP(pDest);
    COLOR last = 0;
    int64_t p = 0;
    while (p < nStop) {
      const COLOR v = *pData++;
      if (v != RUN_MARKER) {
        // A stretch of plain values is copied as one block, clipped; a row
        // wholly inside the clip is copied while it is searched.
        const bool bWhole = bRowInClip && p >= pLo && nStop - 1 <= pHi;
        const int64_t n = s64CopyPlain(bWhole ? pLeft + (p - pLo) : nullptr, pData - 1, nStop - p);
        if (bRowInClip && !bWhole) {
          const int64_t q0 = std::max(p, pLo), q1 = std::min(p + n - 1, pHi);
          if (q0 <= q1) memcpy(pLeft + (q0 - pLo), pData - 1 + (q0 - p), size_t(q1 - q0 + 1) * sizeof(COLOR));
        }
        last = pData[n - 2];
        pData += n - 1;
        p += n;
        continue;
      }
      const int64_t n = *pData++;
      if (bRowInClip) {
        // Only the part of the run inside the clip is visited.
        const int64_t q0 = std::max(p, int64_t{pDest->s32ClipLeft} - ax);
        const int64_t q1 = std::min({p + n, w, int64_t{pDest->s32ClipRight} - ax + 1});
        if (q0 < q1) G_RASTER_vFillSpan(pLeft + (q0 - pLo), size_t(q1 - q0), last);
      }
      p += n;
    }
  }
}

}  // namespace

void G_IMAGE_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft) {
  vPutCoded(pDest, pImage, pptLowerLeft, pImage->s32Height, pImage->s32Width);
}

void G_IMAGE_PART_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft, float fwidthPercent,
                       float fHightPercent) {
  const COLOR* pData = static_cast<const COLOR*>(pImage->data);
  const int64_t rows = G_IMAGE_s64Fraction(fHightPercent, pImage->s32Height);
  const int64_t cols = G_IMAGE_s64Fraction(fwidthPercent, pImage->s32Width);
  for (int64_t r = 0; r < rows; r++) {
    for (int64_t p = 0; p < cols; p++)
      G_SHAPE_vPut(pDest, int64_t{pptLowerLeft->x} + p, int64_t{pptLowerLeft->y} + r, pData[p], false, 0);
    pData += cols;
  }
}

void G_IMAGE_PART_vPutNew(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft, float fwidthPercent,
                          float fHightPercent) {
  const int64_t rows = G_IMAGE_s64Fraction(fHightPercent, pImage->s32Height);
  if (rows < 1) return;
  vPutCoded(pDest, pImage, pptLowerLeft, rows, G_IMAGE_s64Fraction(fwidthPercent, pImage->s32Width));
}
