// Raster helpers shared by the drawing modules of this folder (not for use
// outside it): pixel addressing, the clip test, blending and straight span
// stores. Every drawing primitive ends in these or in G_PIXEL_vPut.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "graphics/g_types.h"

// Pixel buffers are handed around as 32-bit words and drawn as 16-bit
// colours; these access types say so to the compiler.
typedef uint16_t __attribute__((may_alias)) G_COLOR_ALIAS;
typedef uint32_t __attribute__((may_alias)) G_WORD_ALIAS;
typedef uint64_t __attribute__((may_alias)) G_DWORD_ALIAS;

// True when the clip rectangle is empty or lies inside the allocated buffer.
// The clip is the only guard of the buffer, so debug and test builds check it
// at every primitive's entry.
bool G_RASTER_bClipInsideBuffer(const BITMAP* pBitmap);
// The same for the full-screen clip of the patterned line.
bool G_RASTER_bFullScreenClipInsideBuffer(const BITMAP* pBitmap);

#define G_RASTER_ASSERT_CLIP(pBitmap) assert(G_RASTER_bClipInsideBuffer(pBitmap))

inline bool G_RASTER_bInClip(const BITMAP* pBitmap, int64_t x, int64_t y) {
  return x >= pBitmap->s32ClipLeft && x <= pBitmap->s32ClipRight && y >= pBitmap->s32ClipBottom &&
         y <= pBitmap->s32ClipTop;
}

// Address of logical (x, y); the pixel must lie inside the buffer.
inline G_COLOR_ALIAS* G_RASTER_pAt(const BITMAP* pBitmap, int64_t x, int64_t y) {
  int64_t row = int64_t{pBitmap->pixels_high_full_screen} - y - 1;
  return reinterpret_cast<G_COLOR_ALIAS*>(pBitmap->pBuffer) +
         row * int64_t{pBitmap->__u32PixelWidthOfBuffer} + x;
}

// u8Alpha is the weight of the pixel already there; 0 stores the new colour.
inline COLOR G_RASTER_colorBlend(COLOR colorNew, COLOR colorOld, uint8_t u8Alpha) {
  if (u8Alpha == 0) return colorNew;
  uint32_t a = u8Alpha, na = 256 - a;
  uint32_t r = (((colorNew >> 11) & 0x1F) * na + ((colorOld >> 11) & 0x1F) * a) >> 8;
  uint32_t g = (((colorNew >> 5) & 0x3F) * na + ((colorOld >> 5) & 0x3F) * a) >> 8;
  uint32_t b = ((colorNew & 0x1F) * na + (colorOld & 0x1F) * a) >> 8;
  return static_cast<COLOR>((r << 11) | (g << 5) | b);
}

// Stores n copies of the colour from p on: single pixels up to a word
// boundary, then the colour doubled into words and 8-byte stores.
void G_RASTER_vFillSpan(G_COLOR_ALIAS* p, size_t n, COLOR color);
// Blends every pixel of a span once.
void G_RASTER_vBlendSpan(G_COLOR_ALIAS* p, size_t n, COLOR color, uint8_t u8Alpha);
// Blends the colour into n pixels by their coverage, the division rule of
// G_IMAGE_colorBlend for each: coverage 0 leaves a pixel, 255 gives the
// colour. Writes only the n pixels.
void G_RASTER_vBlendCoverage(G_COLOR_ALIAS* p, const uint8_t* pCoverage, size_t n, COLOR color);
// The same with a colour and an opacity of its own for each pixel.
void G_RASTER_vBlendColours(G_COLOR_ALIAS* p, const uint8_t* pAlpha, const COLOR* pColour, size_t n);
// Five such blends of each pixel in turn, as five calls would make them: the
// first four coverages in the outline colour, the fifth in the text colour.
void G_RASTER_vBlendCoverageOutlined(G_COLOR_ALIAS* p, const uint8_t* const apCoverage[5], size_t n,
                                     COLOR colorOutline, COLOR colorText);

// Clamps a 64-bit coordinate into the PIXEL range; used where a sum of a
// coordinate and a size leaves it. Inside any clip the result draws the same
// pixels as the exact sum.
inline PIXEL G_RASTER_pixSaturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<PIXEL>(v);
}
