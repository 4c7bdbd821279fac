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

// True when one of the 8 * K values from pSrc is a run marker. The values
// are compared in 16-byte vectors of the compiler's own (plain code where
// the processor has none), the results or-ed without a branch and only the
// last into one word.
template <int64_t K>
inline bool bHasMarker(const COLOR* pSrc) {
  typedef uint16_t COLOR8 __attribute__((vector_size(16)));
  typedef int16_t MASK8 __attribute__((vector_size(16)));
  MASK8 m = {};
  for (int64_t k = 0; k < K; k++) {
    COLOR8 v;
    memcpy(&v, pSrc + 8 * k, sizeof v);
    m |= v == RUN_MARKER;
  }
  uint64_t u64Lanes[2];
  memcpy(u64Lanes, &m, sizeof u64Lanes);
  return (u64Lanes[0] | u64Lanes[1]) != 0;
}

// Copies the values from i on in blocks of 8 * K while a whole block, within
// the n values wanted, holds no marker; returns where it stopped.
template <int64_t K>
int64_t s64CopyBlocks(G_COLOR_ALIAS* pDst, const COLOR* pSrc, int64_t i, int64_t n) {
  constexpr int64_t nBlock = 8 * K;
  for (; i + nBlock <= n && !bHasMarker<K>(pSrc + i); i += nBlock)
    if (pDst != nullptr) memcpy(pDst + i, pSrc + i, sizeof(COLOR) * nBlock);
  return i;
}

// Copies the values from pSrc on, at most n, that come before a run marker
// to pDst (when given) and returns how many. The coded data carries no
// length: past a marker only the values the rest of the decoding needs are
// sure to be there. nSure is how many values are sure to follow any plain
// value of the stretch that has a block's worth of pixels still to place, so
// blocks of up to nSure values are read whole: large ones first, small ones
// around the marker, and value by value the rest.
int64_t s64CopyPlain(G_COLOR_ALIAS* pDst, const COLOR* pSrc, int64_t n, int64_t nSure) {
  int64_t i = 0;
  if (nSure >= 32) i = s64CopyBlocks<4>(pDst, pSrc, i, n);
  if (nSure >= 8) i = s64CopyBlocks<1>(pDst, pSrc, i, n);
  if (pDst != nullptr) {
    for (; i < n && pSrc[i] != RUN_MARKER; i++) pDst[i] = pSrc[i];
  } else {
    while (i < n && pSrc[i] != RUN_MARKER) i++;
  }
  return i;
}

// The values sure to lie in the data from a plain value of a row that has
// at least two pixels still to place, with nRowsAfter rows of nStop pixels
// after it. Any coding of m pixels takes at least min(m, 2) values (a marker
// and its count cover the most), so the row's rest holds at least 2 and each
// later row min(nStop, 2).
int64_t s64SureValues(int64_t nRowsAfter, int64_t nStop) {
  return 2 + nRowsAfter * std::min<int64_t>(nStop, 2);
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
    const int64_t nSure = s64SureValues(nRows - 1 - r, nStop);
    COLOR last = 0;
    int64_t p = 0;
    while (p < nStop) {
      const COLOR v = *pData++;
      if (v != RUN_MARKER) {
        // A stretch of plain values is copied as one block, clipped; a row
        // wholly inside the clip is copied while it is searched.
        const bool bWhole = bRowInClip && p >= pLo && nStop - 1 <= pHi;
        const int64_t n = s64CopyPlain(bWhole ? pLeft + (p - pLo) : nullptr, pData - 1, nStop - p, nSure);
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
