// Fixed-point trigonometry, square roots and vectors in signed 16.16
// (1.0 = 0x10000). Angles are degrees in 16.16 (360.0 = 0x1680000).
#pragma once

#include <cstdint>

typedef int32_t FIXED_POINT;

typedef struct tag_POINT_3D {
  FIXED_POINT x;
  FIXED_POINT y;
  FIXED_POINT z;
} VECTOR_3D;

// round(65536 sin(i / 16 degrees)) for i = 0 .. 1440.
constexpr int FPN_SIN_ENTRIES = 1441;
extern const FIXED_POINT* const fpnSinLookupTable;

// Sine by table in steps of 1/16 degree. Every input is valid: the most
// negative angle counts as its true magnitude, 32768.0 degrees.
FIXED_POINT U_FIXED_POINT_fpnSin(FIXED_POINT fpnAngle);
// The sine of the angle plus 90 degrees (formed without overflow).
FIXED_POINT U_FIXED_POINT_fpnCos(FIXED_POINT fpnAngle);
// Square root with 8 fractional bits; 0 for 0 and negative arguments.
FIXED_POINT U_FIXED_POINT_fpnSqrt(FIXED_POINT fpnA);
// Length of the vector, truncated to 16.16. The sum of squares is formed
// without overflow; a length above the largest 16.16 value gives 0x7FFFFFFF.
FIXED_POINT U_FIXED_POINT_fpnVectorLength(const VECTOR_3D* pv3);
// L x R scaled to length 1.0; a zero cross product (parallel vectors) stays
// (0, 0, 0).
void U_FIXED_POINT_vNormalizedCrossProduct(VECTOR_3D* pv3Result, const VECTOR_3D* pv3L,
                                           const VECTOR_3D* pv3R);
