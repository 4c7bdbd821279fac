// Fixed-point 4 x 4 matrices and the quarter-wave sine table.
#include "graphics/tsMatrix.h"

#include <array>
#include <cmath>

// Built once during static initialisation. The loop fills entries 0 to 1023, and entry 1024 is set
// separately below.
static const std::array<int16_t, SINTAB_ENTRIES> s_aSinTab = [] {
  std::array<int16_t, SINTAB_ENTRIES> a{};
  // The table spreads a quarter turn over 1023 steps although it is indexed
  // in 1024ths; results depend on that, so it stays.
  for (int i = 0; i < 1024; i++) {
    const double dRad = (double)i * 90.0 / 1023.0 * (M_PI / 180.0);
    // floor is used instead of rounding, so no entry exceeds 16384 times the sine.
    a[i] = (int16_t)std::floor(16384.0 * std::sin(dRad));
  }
  // Entry 1024 is read only at a quarter turn and at three quarters of a turn. There the mirrored
  // index in s_s32QuarterSin, (0x20000 - 0x10000) >> 6 or (0x40000 - 0x30000) >> 6, reaches 1024.
  a[1024] = 16384;
  return a;
}();

const int16_t* const SinTab = s_aSinTab.data();

// 64-bit products wrap as they do on the unit instead of being undefined.
static i64 s_s64Mul(i64 a, i64 b) { return (i64)((uint64_t)a * (uint64_t)b); }
static i64 s_s64Add(i64 a, i64 b) { return (i64)((uint64_t)a + (uint64_t)b); }

void tsMatrix_Identity(tsMatrix* m) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m->m[i][j] = i == j ? 0x10000 : 0;
}

// The result goes to a local first, so m0 may be m1 or m2. Element [i][j] is row i of m2 times
// column j of m1, and the >> 16 restores 16.16: 1.0 times 1.0 is 0x10000 * 0x10000 = 2^32, shifted
// back to 0x10000.
void tsMatrix_Multiply(tsMatrix* m0, const tsMatrix* m1, const tsMatrix* m2) {
  tsMatrix r;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      i64 sum = 0;
      for (int k = 0; k < 4; k++) sum = s_s64Add(sum, s_s64Mul(m2->m[i][k], m1->m[k][j]));
      r.m[i][j] = sum >> 16;
    }
  }
  *m0 = r;
}

// s is an 18-bit angle. s >> 16 picks the quadrant, and >> 6 maps a quarter turn of 0x10000 onto
// 1024 table steps. For 45 degrees (0x8000) the index is 512, and 135 degrees (0x18000) mirrors to
// (0x20000 - 0x18000) >> 6 = 512.
static i32 s_s32QuarterSin(u32 s) {
  switch (s >> 16) {
    case 0:
      return SinTab[s >> 6];
    case 1:
      return SinTab[(0x20000 - s) >> 6];
    case 2:
      return -SinTab[(s - 0x20000) >> 6];
    default:
      return -SinTab[(0x40000 - s) >> 6];
  }
}

void tsMatrix_Trig(i32 angle, TrigRec* t) {
  // The mask wraps every angle, negative ones included: -0x10000 becomes 0x30000, whose sine is
  // -SinTab[1024].
  const u32 s = (u32)angle & 0x3FFFF;
  // Multiplying by 65536 turns 2.14 into 2.30, so 16384 becomes 0x40000000.
  t->sin = s_s32QuarterSin(s) * 65536;
  t->cos = s_s32QuarterSin((s + 0x10000) & 0x3FFFF) * 65536;
}

void tsMatrix_Set(tsMatrix* mat, i32 yaw, i32 pitch, i32 roll, const i32* center) {
  (void)roll;
  TrigRec ty, tp;
  tsMatrix_Trig(yaw, &ty);
  tsMatrix_Trig(pitch, &tp);
  // >> 14 brings 2.30 back to 16.16, so 0x40000000 becomes 0x10000.
  const i64 sy = ty.sin >> 14, cy = ty.cos >> 14;
  const i64 sp = tp.sin >> 14, cp = tp.cos >> 14;
  const i64 c0 = center[0], c1 = center[1], c2 = center[2];
  auto mul = [](i64 a, i64 b) { return s_s64Mul(a, b) >> 16; };

  mat->m[0][0] = cy;
  mat->m[0][1] = mul(sp, sy);
  mat->m[0][2] = mul(cp, sy);
  mat->m[0][3] = 0;
  mat->m[1][0] = 0;
  mat->m[1][1] = cp;
  mat->m[1][2] = -sp;
  mat->m[1][3] = 0;
  mat->m[2][0] = -sy;
  mat->m[2][1] = mul(sp, cy);
  mat->m[2][2] = mul(cp, cy);
  mat->m[2][3] = 0;
  const i64 tz = mul(c2, cy) + mul(c0, sy);
  // Row 3 is center, taken as a row vector, times the rotation in rows 0 to 2, with each product
  // shifted on its own. tz holds the part shared by columns 1 and 2.
  mat->m[3][0] = mul(c0, cy) - mul(c2, sy);
  mat->m[3][1] = mul(c1, cp) + mul(tz, sp);
  mat->m[3][2] = mul(tz, cp) - mul(c1, sp);
  mat->m[3][3] = 0x10000;
}

// Truncation toward zero, saturating, NaN as 0.
static i64 s_s64FromFloat(float f) {
  if (std::isnan(f)) return 0;
  // As a float this bound is 2^63, so every value below it converts to i64 without overflow.
  if (f >= 9.2233720e18f) return INT64_MAX;
  if (f <= -9.2233720e18f) return INT64_MIN;
  return (i64)f;
}

void tsMatrix_SetFOV(tsMatrix* m, float fov, float aspect, float zn, float zf) {
  // 0.008726647 is pi / 360, so h is the cotangent of half the field of view in radians.
  const float h = 1.0f / std::tan(fov * 0.008726647f);
  const float w = h / aspect;
  const float q = zf / (zf - zn);
  for (auto& row : m->m)
    for (auto& e : row) e = 0;
  m->m[0][0] = s_s64FromFloat(w * 65536.0f);
  m->m[1][1] = s_s64FromFloat(h * 65536.0f);
  m->m[2][2] = s_s64FromFloat(q * 65536.0f);
  m->m[2][3] = 0x10000;
  // Example: zn = 1 and zf = 101 give q = 1.01, m[2][2] = 66191 and m[3][2] = -66191, both
  // truncated toward zero.
  m->m[3][2] = s_s64FromFloat(-(zn * 65536.0f * q));
}

void tsMatrix_Translatex(tsMatrix* m, i32 x, i32 y, i32 z) {
  m->m[3][0] = s_s64Add(m->m[3][0], x);
  m->m[3][1] = s_s64Add(m->m[3][1], y);
  m->m[3][2] = s_s64Add(m->m[3][2], z);
}

void tsMatrix_ToFloat(float* dst, const tsMatrix* m) {
  for (int i = 0; i < 16; i++) dst[i] = (float)m->m[i / 4][i % 4] * (1.0f / 65536.0f);
}

void tsMatrix_ToFix(i32* dst, const tsMatrix* m) {
  // Elements outside 32 bits wrap: 0x100010000 gives 0x10000.
  for (int i = 0; i < 16; i++) dst[i] = (i32)(uint32_t)m->m[i / 4][i % 4];
}
