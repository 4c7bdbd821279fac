// Boxes anchored at their lower-left pixel: a box covers x .. x + width - 1
// and y .. y + height - 1. Outline, filled, rounded and translucent kinds;
// u8Alpha is the weight of the old pixel (0 draws opaque).
#pragma once

#include <cstdint>

#include "graphics/g_types.h"

// Outline: left, right, bottom and top side, in that order.
void G_BOX_vDraw(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                 uint32_t u32Height);
// Filled; a width or height of 0 draws nothing.
void G_BOX_vDrawFilled(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                       uint32_t u32Height);
// Rounded outline and filled rounded box with quarter-circle corners of
// radius u32Radius. A radius of 0 gives the plain box; a radius of half the
// width or height or more is reduced to (smaller side - 1) / 2.
void G_BOX_vDrawRounded(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                        uint32_t u32Height, uint32_t u32Radius);
void G_BOX_vDrawRoundedFilled(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                              uint32_t u32Height, uint32_t u32Radius);
// Translucent outlines: the same strokes blended, so a pixel on two strokes
// (the corners) blends once per stroke.
void G_BOX_vDrawAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                      uint32_t u32Height, uint8_t u8Alpha);
void G_BOX_vDrawRoundedAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                             uint32_t u32Height, uint32_t u32Radius, uint8_t u8Alpha);
// Translucent filled boxes: every pixel of the shape blended exactly once.
void G_BOX_vDrawFilledAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                            uint32_t u32Height, uint8_t u8Alpha);
void G_BOX_vDrawRoundedFilledAlpha(const BITMAP* pDest, COLOR color, const POINT* pAnchor, uint32_t u32Width,
                                   uint32_t u32Height, uint32_t u32Radius, uint8_t u8Alpha);
