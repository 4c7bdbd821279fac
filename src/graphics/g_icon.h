// Icons: small pictures compiled into the program. Five kinds hold 4-bit
// colour indices that the icon palette turns into colours (plain or
// nibble-coded, with a mask or a transparent index); the sixth holds 32-bit
// RGBA pixels and is drawn by the image operations.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

// A fixed 32-bit type: the decoder meets kind values it does not know.
typedef enum : U32 {
  ICON_PADDED_BITMAPS = 0,     // pBitmap: a BITMAP of 4-bit indices, eight per word; pMask: optional, alike
  ICON_UNPADDED_BUFFERS = 1,   // bytes of 4-bit indices, high half first, rows run on; optional mask alike
  ICON_TRANSPARENT_COLOR = 2,  // as kind 1; pMask: one byte, the transparent index (required)
  ICON_RLE_BUFFERS = 3,        // nibble-coded indices; pMask: optional nibble-coded mask
  ICON_RLE_TRANSPARENT_COLOR = 4,  // nibble-coded indices; pMask: one byte, the transparent index (required)
  ICON_PNG_IMAGE32 = 5             // 32-bit RGBA records (IMAGE32); pMask null
} ICON_COMPRESSION;

// A compiled-in icon. Pixel (nX, nY) counts from the left and from the bottom
// row; the data of the 4-bit kinds runs from the top row down.
typedef struct {
  const void* pBitmap;            // the pixel data, laid out as the kind says
  const void* pMask;              // mask, transparent index or null
  S32 nWidth;                     // width in pixels
  S32 nHeight;                    // height in pixels
  ICON_COMPRESSION eCompression;  // the storage kind
} ICON;

typedef enum : S32 {
  G_ICON_ROTATE_0 = 0,
  G_ICON_ROTATE_90 = 1,  // a quarter turn clockwise
  G_ICON_ROTATE_180 = 2,
  G_ICON_ROTATE_270 = 3  // a quarter turn counter-clockwise
} G_ICON_ROTATION;

// Puts icon pixel (nX, nY) relative to the anchor; vpOther is not used.
typedef void G_ICON_PUT_PIXEL_FUNCTION(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                                       void* vpOther);

// (anchor.x + nX, anchor.y + nY)
void G_ICON_vRot0PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color, void* vpOther);
// (anchor.x + nY, anchor.y - nX)
void G_ICON_vRot90PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color, void* vpOther);
// (anchor.x - nX, anchor.y - nY)
void G_ICON_vRot180PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                            void* vpOther);
// (anchor.x - nY, anchor.y + nX)
void G_ICON_vRot270PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                            void* vpOther);

// Draws the icon with its lower-left pixel at pptLowerLeft (kind 5 through
// G_IMAGE32_vPutOld). The icon must not be null.
void G_ICON_vPut(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft);
// G_ICON_vPut for an icon compiled into the program, whose data never
// changes nor goes away: a 32-bit icon is decoded once, on its first put,
// and its decoded rows are kept (by the data's address) for every later
// put, which draws the same pixels without walking its records.
void G_ICON_vPutStatic(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft);
// Kind 5: turned freely by dRotateAngle (radians, counter-clockwise) about
// pptRotateCenter (image coordinates), which lands on pptAnchor. Other
// kinds: the nearest quarter turn about the anchor, chosen from the angle
// (a positive quarter turn is clockwise; negative angles draw unturned).
void G_ICON_vPutRotatedAngle(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                             const POINT* pptRotateCenter, double dRotateAngle);
// 4-bit kinds turned by a quarter turn (any other rotation value: unturned);
// kind 5 is not drawn.
void G_ICON_vPutRotated(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor, G_ICON_ROTATION eRotation);
// nWidth or nHeight; 0 for a null icon.
U32 G_ICON_u32GetWidth(const ICON* pIcon);
U32 G_ICON_u32GetHeight(const ICON* pIcon);
// Points the icon palette at 16 colour-table slots (the platform set-up
// passes slot 80), so icons follow later changes of those slots. No 4-bit
// icon may be drawn before.
void G_ICON_vSetIconPalette(const COLOR_SLOT* pcolorTable);
// Walks a 4-bit icon pixel by pixel and hands every drawn pixel to pPutPixel.
// A null icon, kind 5, an unknown kind, or kinds 2 and 4 without their
// transparent index draw nothing.
void G_ICON_vDecompressAndPutIndirect(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                                      G_ICON_PUT_PIXEL_FUNCTION* pPutPixel, void* vpOther);
