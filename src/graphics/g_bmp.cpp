// Whole-bitmap fill and block copies.
#include "graphics/g_bmp.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "graphics/g_pixel.h"
#include "graphics/g_raster.h"
#include "platform/dd_util_linux.h"

namespace {

// Passing this value as colorTransparency turns the transparency test off in
// G_BMP_vCopyPhysicalToLogical, so every source pixel is written, including source pixels whose
// colour is 0xFFFE.
constexpr COLOR NO_TRANSPARENCY = 0xFFFE;

// Offsets in this file count pixels through this pointer, and byte counts are pixel counts times
// 2.
G_COLOR_ALIAS* pPixels(const BITMAP* pBitmap) { return reinterpret_cast<G_COLOR_ALIAS*>(pBitmap->pBuffer); }

size_t nBufferPixels(const BITMAP* pBitmap) {
  // Widening to size_t before multiplying keeps stride times rows from wrapping in 32 bits; the
  // count includes the even-rounded padding column and row.
  return size_t(pBitmap->__u32PixelWidthOfBuffer) * pBitmap->__u32PixelHeightOfBuffer;
}

// True when n pixels from offset lie inside the buffer.
[[maybe_unused]] bool bInside(const BITMAP* pBitmap, int64_t offset, int64_t n) {
  // This is used only inside asserts. Example: a 4 x 2 buffer holds 8 pixels, so offset 6 with n 2
  // passes (8 <= 8), while n 3 fails.
  return offset >= 0 && n >= 0 && offset + n <= int64_t(nBufferPixels(pBitmap));
}

}  // namespace

void G_BMP_vSet(const BITMAP* pDest, const COLOR color) {
  // The span starts at the buffer's first pixel and covers stride times rows, so the clip and the
  // visible size play no part.
  G_RASTER_vFillSpan(pPixels(pDest), nBufferPixels(pDest), color);
}

void G_BMP_vCopyRegion(BITMAP* pbitmapSource, BITMAP* pbitmapDestination, PIXEL pixSource,
                       PIXEL pixDestination, U32 u32Length) {
  // Both bitmaps take the row count from the source's pixels_high_full_screen. The destination
  // needs that many rows of its own stride after pixDestination.
  const int64_t rows = pbitmapSource->pixels_high_full_screen;
  if (u32Length == 0 || rows <= 0) return;
  const int64_t srcStride = pbitmapSource->__u32PixelWidthOfBuffer;
  const int64_t dstStride = pbitmapDestination->__u32PixelWidthOfBuffer;
  // The last row starts (rows - 1) strides after the first and reaches u32Length further. Example:
  // 480 rows, stride 800 and length 100 need 479 * 800 + 100 = 383300 pixels from pixSource.
  assert(bInside(pbitmapSource, pixSource, (rows - 1) * srcStride + u32Length));
  assert(bInside(pbitmapDestination, pixDestination, (rows - 1) * dstStride + u32Length));
  // Overlap is only possible inside one buffer, so the per-row overlap test is skipped for
  // distinct bitmaps.
  const bool bSameBuffer = pbitmapSource->pBuffer == pbitmapDestination->pBuffer;
  G_COLOR_ALIAS* pSrc = pPixels(pbitmapSource) + pixSource;
  G_COLOR_ALIAS* pDst = pPixels(pbitmapDestination) + pixDestination;
  // Each pointer moves by its own bitmap's stride, so the two bitmaps may have different widths.
  for (int64_t r = 0; r < rows; r++, pSrc += srcStride, pDst += dstStride) {
    // Bands within one bitmap may share pixels of a row; the fast copy takes
    // only separate areas.
    if (bSameBuffer && pSrc < pDst + u32Length && pDst < pSrc + u32Length) {
      memmove(pDst, pSrc, size_t(u32Length) * 2);
    } else {
      DD_UTIL_FastMemcpyProxy(pDst, pSrc, u32Length * 2);
    }
  }
}

void G_BMP_vPlaceLogicalOnLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pLogicalSrc, U32 u32Width,
                                  U32 u32Height) {
  // A height of 0 returns here. A width of 0 still loops, but copies 0 bytes per row.
  if (u32Height == 0) return;
  const int64_t srcStride = pSrcBitmap->__u32PixelWidthOfBuffer,
                dstStride = pDestBitmap->__u32PixelWidthOfBuffer;
  // Logical y counts up from the bottom, while buffer rows count down from the top, so srcRow is
  // the buffer row of the rectangle's top. Example: with 480 rows, y 10 and height 20 give row
  // 450, and buffer rows 450..469 hold logical rows 29..10.
  const int64_t srcRow = int64_t{pSrcBitmap->pixels_high_full_screen} - pLogicalSrc->y - u32Height;
  const int64_t dstRow = int64_t{pDestBitmap->pixels_high_full_screen} - pLogicalDest->y - u32Height;
  const int64_t srcStart = srcRow * srcStride + pLogicalSrc->x,
                dstStart = dstRow * dstStride + pLogicalDest->x;
  assert(bInside(pSrcBitmap, srcStart, (int64_t{u32Height} - 1) * srcStride + u32Width));
  assert(bInside(pDestBitmap, dstStart, (int64_t{u32Height} - 1) * dstStride + u32Width));
  G_COLOR_ALIAS* pSrc = pPixels(pSrcBitmap) + srcStart;
  G_COLOR_ALIAS* pDst = pPixels(pDestBitmap) + dstStart;
  // Rows go from the rectangle's top buffer row downward.
  for (U32 r = 0; r < u32Height; r++, pSrc += srcStride, pDst += dstStride) {
    DD_UTIL_Memcpy(pDst, pSrc, u32Width * 2);
  }
}

void G_BMP_vCopyPhysicalToLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pSrc, U32 u32Width, U32 u32Height,
                                  const COLOR colorTransparency) {
  // Only the part of the rectangle that lands in the clip is read.
  const int64_t i0 = std::max<int64_t>(0, int64_t{pDestBitmap->s32ClipLeft} - pLogicalDest->x);
  // If the anchor lies right of the clip, i1 < i0 and nothing is read. Example: x -5, clip 0..799
  // and width 20 give i0 5 and i1 19.
  const int64_t i1 =
      std::min<int64_t>(int64_t{u32Width} - 1, int64_t{pDestBitmap->s32ClipRight} - pLogicalDest->x);
  // j counts logical rows upward from the anchor's row, cut to the clip's bottom and top.
  const int64_t j0 = std::max<int64_t>(0, int64_t{pDestBitmap->s32ClipBottom} - pLogicalDest->y);
  const int64_t j1 =
      std::min<int64_t>(int64_t{u32Height} - 1, int64_t{pDestBitmap->s32ClipTop} - pLogicalDest->y);
  for (int64_t j = j0; j <= j1; j++) {
    for (int64_t i = i0; i <= i1; i++) {
      // When j is 0 (the bottom logical row), this reads source row pSrc->y + height - 1. When j
      // is height - 1, it reads row pSrc->y, so the rectangle is not flipped.
      const COLOR c =
          G_PIXEL_colorGetPhysicalPixel(pSrcBitmap, PIXEL(pSrc->x + i), PIXEL(pSrc->y + u32Height - 1 - j));
      if (colorTransparency == NO_TRANSPARENCY || c != colorTransparency) {
        G_PIXEL_vPut(pDestBitmap, PIXEL(pLogicalDest->x + i), PIXEL(pLogicalDest->y + j), c);
      }
    }
  }
}
