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
// to pDst (when given) and returns how many: one pass that searches and
// copies. The coded data carries no length: only the values up to the next
// marker are known to be there, so nothing past a marker is read.
int64_t s64CopyPlain(G_COLOR_ALIAS* pDst, const COLOR* pSrc, int64_t n) {
  int64_t i = 0;
  if (pDst != nullptr) {
    for (; i < n && pSrc[i] != RUN_MARKER; i++) pDst[i] = pSrc[i];
  } else {
    while (i < n && pSrc[i] != RUN_MARKER) i++;
  }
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
