// 32-bit RGBA images and their unturned puts. Records of red, green, blue
// and opacity bytes run from the bottom row up, left to right; a record with
// red 0x5A and opacity 0 is a run: it repeats the previous record (colour and
// opacity) green + 256 * blue times, cut at the row's end. The previous
// record starts as opaque black and carries over from row to row.
#pragma once

#include <vector>

#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

// A 32-bit image, laid out like ICON so that a kind-5 icon is an IMAGE32.
typedef struct {
  const void* data;  // the records
  const void* mask;  // not used
  S32 s32Width;      // width in pixels
  S32 s32Height;     // height in pixels
  U32 eCompression;  // ICON_PNG_IMAGE32
} IMAGE32;

// Blended put, each pixel through the clip: opacity A mixes the image field s
// with the bitmap field d as (A s + (255 - A) d) / 255.
void G_IMAGE32_vPutOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptLowerLeft);
// Put of an image that lies wholly inside the clip (otherwise nothing is
// drawn), written straight into the buffer, mixing as (A s + (255 - A) d) >> 8.
void G_IMAGE32_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft);
void G_IMAGE32_vPutBitmap(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft);
// As G_IMAGE32_vPut, drawing only a band of rows (u8Top 1: the lower half,
// 2: the upper half, else all) and of columns (u8Left 1: the left half,
// 2: the right half, else all); both halves include the middle line.
void G_IMAGE32_vPut_Half(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft, U8 u8Top,
                         U8 u8Left);
// The lower floor(fHightPercent * height) rows as the blended put, each row
// decoding records until floor(fwidthPercent * width) pixels are placed; the
// fractions are clamped into 0 .. 1.
void G_IMAGE32_PART_vPutNew(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                            float fwidthPercent, float fHightPercent);

// A 32-bit image decoded once into the screen's pixel format, for an image
// drawn on every frame: spans of one row each, an opaque one a row of screen
// pixels copied as they stand, a blended one with each pixel's opacity.
typedef struct {
  S32 s32Row;       // image row, from the bottom
  S32 s32Column;    // first image column
  U32 u32Count;     // pixels
  U32 u32First;     // index of the first pixel's colour
  U32 u32Alpha;     // a blended span's index of the first opacity
  BOOLEAN bOpaque;  // copied, not blended
} G_IMAGE32_SPAN;
typedef struct {
  S32 s32Width;  // the image's size
  S32 s32Height;
  std::vector<G_IMAGE32_SPAN> spans;  // row by row from the bottom, left to right
  std::vector<COLOR> colors;          // every drawn pixel, in span order
  std::vector<U8> alphas;             // the blended pixels' opacity, in span order
} G_IMAGE32_PREPARED;

// Decodes a 32-bit image (a kind-5 icon) into *pPrepared, replacing what it held.
void G_IMAGE32_vPrepare(const ICON* pImage32, G_IMAGE32_PREPARED* pPrepared);
// Draws the decoded image with the very pixels G_IMAGE32_vPutOld draws for the
// image it came from, through the clip.
void G_IMAGE32_vPutPrepared(BITMAP* pDest, const G_IMAGE32_PREPARED* pPrepared, const POINT* pptLowerLeft);
