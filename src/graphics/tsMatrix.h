// 4 x 4 fixed-point matrices of the software 3-D renderer. Elements are
// signed 16.16 numbers held in 64 bits (1.0 = 0x10000), row-major; points
// are row vectors multiplied from the left, so row 3 holds the translation.
// Angles are 16.16 quarter turns (0x10000 = 90 degrees, 0x40000 a turn; only
// the low 18 bits count).
#pragma once

#include <cstdint>

typedef int32_t i32;
typedef int64_t i64;
typedef uint32_t u32;
typedef uint16_t u16;
typedef uint8_t u8;

typedef struct {
  i64 m[4][4];  // 16.16 elements, row-major
} tsMatrix;

// Sine and cosine in 2.30 (1.0 = 0x40000000).
typedef struct {
  i32 sin;
  i32 cos;
} TrigRec;

// A quarter sine wave in 2.14: entry i is floor(16384 sin(i x 90 / 1023
// degrees)) for i up to 1023, entry 1024 is 16384.
extern const int16_t* const SinTab;
constexpr int SINTAB_ENTRIES = 1025;

void tsMatrix_Identity(tsMatrix* m);
// m0 = m2 . m1; each element the 64-bit sum of four products shifted right by
// 16. m0 may be one of the factors.
void tsMatrix_Multiply(tsMatrix* m0, const tsMatrix* m1, const tsMatrix* m2);
void tsMatrix_Trig(i32 angle, TrigRec* t);
// A camera rotation by yaw and pitch with the translation of center[0..2];
// roll is not used.
void tsMatrix_Set(tsMatrix* mat, i32 yaw, i32 pitch, i32 roll, const i32* center);
// A perspective matrix: fov in degrees, computed in float. Values that do not
// fit 64 bits (a zero field of view, zf equal to zn) saturate; NaN gives 0.
void tsMatrix_SetFOV(tsMatrix* m, float fov, float aspect, float zn, float zf);
// Adds x, y, z (16.16) to the translation row.
void tsMatrix_Translatex(tsMatrix* m, i32 x, i32 y, i32 z);
void tsMatrix_ToFloat(float* dst, const tsMatrix* m);  // 16 floats, row-major
void tsMatrix_ToFix(i32* dst, const tsMatrix* m);      // low 32 bits of each element
