// Masked unturned puts of 32-bit images: the pixels on one side of a line,
// or inside a circular sector. Nothing in the unit calls them.
#pragma once

#include "graphics/g_image32.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

// The blended put (through the clip), keeping of each pixel record only the
// side of the line through pptCenter at u32RotatedAngle degrees (the line's
// y at column x is centre.y + (x - centre.x) / tan(angle)): for 0 or above
// 180 the part at or above the line and everything at or left of the
// centre's x; for 1 to 180 the part below the line and left of the centre's
// x. Pixels of run records are drawn without the test.
void G_IMAGE32_PART_vPut(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft,
                         const POINT* pptCenter, U32 u32RotatedAngle);
// The put with the shift rule keeping only the pixels inside the sector from
// fStartAngle to fEndAngle (degrees, counter-clockwise; direction -1 mirrors
// the y offsets) about archor, and only within 0 .. 799 x 0 .. 479 (and the
// buffer). Quarters wholly inside or outside the sector are decided by
// their status; in the quarters a ray crosses, the pixel's angle about
// archor is compared with the rays'. The module's sector state is rewritten
// at every call; u32Radius sets the rays' end points.
void G_IMAGE32_vPutCondition(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptLowerLeft, U32 u32Radius,
                             float fStartAngle, float fEndAngle, POINT* archor, S32 direction);
// The sector test of the last G_IMAGE32_vPutCondition for screen position
// (x, y) about archor.
BOOLEAN G_IMAGE32_Valid(S32 x, S32 y, const POINT* archor, S32 direction);
