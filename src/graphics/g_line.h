// One-pixel, translucent, thick and patterned lines.
#pragma once

#include <cstdint>

#include "graphics/g_types.h"

// Bit pattern of a patterned line; a set bit draws.
typedef uint16_t PATTERN;

// A one-pixel line, both end points included. Horizontal and vertical lines
// are clamped to the clip once and stored as spans; every other line uses the
// symmetric double-step walk from both ends, so A to B sets exactly the
// pixels of B to A, each through the clip.
void G_LINE_vDraw(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd);
// As G_LINE_vDraw, but a horizontal or vertical line blends each pixel once
// with u8Alpha (the weight of the old pixel; 0 draws opaque). Any other line
// is drawn opaque.
void G_LINE_vDrawAlpha(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       uint8_t u8Alpha);
// A line of the given thickness made of parallel copies shifted along x or y.
void G_LINE_vDrawThick(const BITMAP* pDest, COLOR color, const POINT* pStart, const POINT* pEnd,
                       uint8_t thickness);
// A dotted or dashed horizontal or vertical line (others draw nothing),
// clipped by the full-screen clip; the clamped ends are written back into
// *pStart and *pEnd when the line is drawn. From the start point on, pixel i
// is drawn when bit 31 - (i mod 32) of the pattern doubled into 32 bits is set.
void G_LINE_vDrawPatterned(const BITMAP* pDest, COLOR color, POINT* pStart, POINT* pEnd, PATTERN pattern);
