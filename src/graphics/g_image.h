// 16-bit images: COLOR values row after row from the bottom row up. 0xFFFF
// is a run marker: the next value n gives n more pixels of the row's last
// colour (black at the start of each row), cut at the row's end, where the
// row ends. There is no transparency; white cannot be stored.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// Laid out like ICON.
typedef struct {
  const void* data;  // the COLOR values
  const void* mask;  // not used
  S32 s32Width;      // width in pixels
  S32 s32Height;     // height in pixels
  U32 eCompression;  // not used by the puts
} IMAGE;

// Draws a coded 16-bit image with its lower-left pixel at pptLowerLeft,
// each pixel through the clip.
void G_IMAGE_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft);
// The lower floor(fHightPercent * height) rows of an uncoded image, each
// with its first floor(fwidthPercent * width) pixels; rows follow each other
// in the data by the pixels drawn. Fractions are clamped into 0 .. 1.
void G_IMAGE_PART_vPut(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft, float fwidthPercent,
                       float fHightPercent);
// The same for a coded image, each row decoded until the partial width is
// placed.
void G_IMAGE_PART_vPutNew(BITMAP* pDest, const IMAGE* pImage, const POINT* pptLowerLeft, float fwidthPercent,
                          float fHightPercent);
