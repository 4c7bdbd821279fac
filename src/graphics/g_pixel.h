// Single-pixel operations, in which every drawing primitive ends.
#pragma once

#include <cstdint>

#include "graphics/g_types.h"

// Stores the colour at logical (nX, nY) when it passes the clip (inclusive).
void G_PIXEL_vPut(const BITMAP* pDest, const PIXEL nX, const PIXEL nY, const COLOR color);
// Blends the colour into logical (nX, nY) when it passes the clip; u8Alpha is
// the weight of the pixel already there (0: store unchanged, 128: half and
// half, 255: almost only the old pixel).
void G_PIXEL_vPutAlpha(const BITMAP* pDest, const PIXEL nX, const PIXEL nY, const COLOR color,
                       uint8_t u8Alpha);
// Stores at physical (nX, nY), row nY counted from the top of the buffer; no
// clip. The position must lie inside the buffer (checked in debug builds).
void G_PIXEL_vPutDirect(const BITMAP* pDest, const PIXEL nX, const PIXEL nY, const COLOR color);
// The colour at physical (nX, nY); no clip, as G_PIXEL_vPutDirect.
COLOR G_PIXEL_colorGetPhysicalPixel(const BITMAP* pSrc, const PIXEL nX, const PIXEL nY);
