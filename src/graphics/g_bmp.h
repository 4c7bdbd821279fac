// Whole-bitmap fill and block copies.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// Sets every pixel of the buffer, rounding columns and rows included; the
// clip is ignored.
void G_BMP_vSet(const BITMAP* pDest, const COLOR color);
// Copies a band of u32Length columns over the source's full height:
// pixSource and pixDestination are pixel offsets from the start of each
// buffer (the band's first column in the top row); each bitmap advances by
// its own stride. Source and destination may be the same bitmap.
void G_BMP_vCopyRegion(BITMAP* pbitmapSource, BITMAP* pbitmapDestination, PIXEL pixSource,
                       PIXEL pixDestination, U32 u32Length);
// Copies a u32Width x u32Height rectangle between logical lower-left corners,
// row by row; no clip.
void G_BMP_vPlaceLogicalOnLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pLogicalSrc, U32 u32Width,
                                  U32 u32Height);
// Copies a rectangle from a physical position (row from the top) to a logical
// one through the clip, the source's top row onto the destination's top row.
// Source pixels of colorTransparency are skipped; 0xFFFE copies every pixel.
void G_BMP_vCopyPhysicalToLogical(const BITMAP* pDestBitmap, const POINT* pLogicalDest,
                                  const BITMAP* pSrcBitmap, const POINT* pSrc, U32 u32Width, U32 u32Height,
                                  const COLOR colorTransparency);
