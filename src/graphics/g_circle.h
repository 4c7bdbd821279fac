// Circles given by centre and diameter, traced on a half-pixel grid: the
// radius is floor(D / 2) pixels and the width 2 * floor(D / 2) + 1.
#pragma once

#include <cstdint>

#include "graphics/g_types.h"

// The outline, every point first pulled into the bitmap (x into
// 0 .. pixels_wide - 1, y into 0 .. pixels_high - 1), so the parts outside
// are drawn along its edge where the clip allows.
void G_CIRCLE_vDraw(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter);
// The outline without pulling points in.
void G_CIRCLE_vDrawWithNoBound(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter);
// The filled circle.
void G_CIRCLE_vDrawFilled(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Diameter);
