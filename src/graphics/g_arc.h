// Arcs: part of a circle outline between two angles.
#pragma once

#include <cstdint>

#include "graphics/g_types.h"

// Drawing condition of one 45-degree octant of an arc.
typedef enum {
  NO_PART = 0,
  STARTS_HERE = 1,
  ENTIRELY_FILLED = 2,
  ENDS_HERE = 3,
  ALL_HERE = 4,
  STARTS_ENDS_HERE = 5
} ARC_CONDITIONS;

// The outline of radius u32Radius about the centre from fStartAngle
// counter-clockwise to fEndAngle (degrees from the positive x axis, y up).
// A negative (or not-a-number) angle, a radius of 0 or of 2^30 or more draw
// nothing; angles of 360 or more are taken modulo 360.
void G_ARC_vDraw(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Radius,
                 float fStartAngle, float fEndAngle);
