// The renderer's fixed-point matrices: the quarter-wave table, sine and
// cosine of quarter-turn angles, products, the camera and perspective
// matrices and the conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "graphics/tsMatrix.h"

namespace test_ts_matrix {

namespace {

tsMatrix Make(std::initializer_list<i64> v) {
  tsMatrix m{};
  int i = 0;
  for (i64 e : v) m.m[i / 4][i % 4] = e, i++;
  return m;
}

void ExpectEq(const tsMatrix& a, const tsMatrix& b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(a.m[i][j], b.m[i][j]) << i << "," << j;
}

TEST(TsMatrix, QuarterWaveTableSpreadsNinetyDegreesOver1023Steps) {
  for (int i = 0; i < 1024; i++) {
    ASSERT_EQ(SinTab[i], (int16_t)std::floor(16384.0 * std::sin(i * 90.0 / 1023.0 * M_PI / 180.0))) << i;
  }
  EXPECT_EQ(SinTab[0], 0);
  EXPECT_EQ(SinTab[1023], 16384);
  EXPECT_EQ(SinTab[1024], 16384);
}

TEST(TsMatrix, TrigOfTheQuarterTurns) {
  struct Case {
    i32 angle, sin, cos;
  } cases[] = {{0, 0, 0x40000000},         {0x10000, 0x40000000, 0}, {0x20000, 0, -0x40000000},
               {0x30000, -0x40000000, 0},  {0x40000, 0, 0x40000000}, {-0x10000, -0x40000000, 0},
               {0x7FFC0000, 0, 0x40000000}};
  for (const Case& t : cases) {
    TrigRec r;
    tsMatrix_Trig(t.angle, &r);
    EXPECT_EQ(r.sin, t.sin) << t.angle;
    EXPECT_EQ(r.cos, t.cos) << t.angle;
  }
}

TEST(TsMatrix, TrigStaysWithinTheTableStepsOfTheTrueValue) {
  // The angle is cut to 1/1024 of a quarter turn (up to 0.088 degrees) and
  // the table spreads the quarter over 1023 steps (up to 0.088 degrees more),
  // then rounds down by under 1/16384.
  const double bound = (2 * 0.088 * M_PI / 180.0 + 1.0 / 16384.0) * 0x40000000;
  for (i32 a = -0x50000; a <= 0x50000; a += 37) {
    TrigRec r;
    tsMatrix_Trig(a, &r);
    const double rad = a / 65536.0 * M_PI / 2;
    EXPECT_LE(std::abs(r.sin - std::sin(rad) * 0x40000000), bound) << a;
    EXPECT_LE(std::abs(r.cos - std::cos(rad) * 0x40000000), bound) << a;
  }
}

TEST(TsMatrix, MultiplyTakesTheSecondFactorFirst) {
  tsMatrix id,
      a = Make({0x20000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x8000, 0, 5 << 16, -(3 << 16), 7, 0x10000}), r;
  tsMatrix_Identity(&id);
  tsMatrix_Multiply(&r, &id, &a);
  ExpectEq(r, a);
  tsMatrix_Multiply(&r, &a, &id);
  ExpectEq(r, a);
  // Translation T then scale S for row vectors is T . S: Multiply(r, S, T).
  tsMatrix s = Make({0x20000, 0, 0, 0, 0, 0x30000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000});
  tsMatrix t = id;
  tsMatrix_Translatex(&t, 1 << 16, 2 << 16, 3 << 16);
  tsMatrix_Multiply(&r, &s, &t);
  EXPECT_EQ(r.m[3][0], 2 << 16);
  EXPECT_EQ(r.m[3][1], 6 << 16);
  EXPECT_EQ(r.m[3][2], 3 << 16);
  tsMatrix_Multiply(&t, &s, &t);  // the result may be one of the factors
  ExpectEq(t, r);
  // Fractions shift right arithmetically: -0.5 x 0.5 = -0.25.
  tsMatrix h = id;
  h.m[0][0] = -0x8000;
  tsMatrix q = id;
  q.m[0][0] = 0x8000;
  tsMatrix_Multiply(&r, &q, &h);
  EXPECT_EQ(r.m[0][0], -0x4000);
}

TEST(TsMatrix, CameraMatrixRotatesAndTranslates) {
  const i32 center[3] = {3 << 16, 5 << 16, 7 << 16};
  tsMatrix m, id;
  tsMatrix_Identity(&id);
  tsMatrix_Set(&m, 0, 0, 0x1234, center);  // roll is not used
  tsMatrix expect = id;
  expect.m[3][0] = 3 << 16;
  expect.m[3][1] = 5 << 16;
  expect.m[3][2] = 7 << 16;
  ExpectEq(m, expect);
  tsMatrix_Set(&m, 0x10000, 0, 0, center);  // a quarter turn of yaw
  ExpectEq(m, Make({0, 0, 0x10000, 0, 0, 0x10000, 0, 0, -0x10000, 0, 0, 0, -(7 << 16), 5 << 16, 3 << 16,
                    0x10000}));
  tsMatrix_Set(&m, 0, 0x10000, 0, center);  // a quarter turn of pitch
  ExpectEq(m, Make({0x10000, 0, 0, 0, 0, 0, -0x10000, 0, 0, 0x10000, 0, 0, 3 << 16, 7 << 16, -(5 << 16),
                    0x10000}));
}

TEST(TsMatrix, PerspectiveMatrix) {
  tsMatrix m;
  tsMatrix_SetFOV(&m, 90.0f, 2.0f, 1.0f, 101.0f);
  EXPECT_NEAR((double)m.m[1][1], 65536.0, 2.0);
  EXPECT_NEAR((double)m.m[0][0], 32768.0, 2.0);
  EXPECT_NEAR((double)m.m[2][2], 65536.0 * 1.01, 2.0);
  EXPECT_EQ(m.m[2][3], 0x10000);
  EXPECT_NEAR((double)m.m[3][2], -65536.0 * 1.01, 2.0);
  EXPECT_EQ(m.m[3][3], 0);
  EXPECT_EQ(m.m[0][1], 0);
  // Degenerate views give defined values instead of undefined conversions.
  tsMatrix_SetFOV(&m, 0.0f, 1.0f, 5.0f, 5.0f);
  EXPECT_EQ(m.m[1][1], INT64_MAX);
  EXPECT_EQ(m.m[2][2], INT64_MAX);
  tsMatrix_SetFOV(&m, 60.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(m.m[2][2], 0);  // 0 / 0
}

TEST(TsMatrix, ConversionsAndTranslation) {
  tsMatrix m;
  tsMatrix_Identity(&m);
  tsMatrix_Translatex(&m, 0x18000, -0x10000, 5);
  float f[16];
  tsMatrix_ToFloat(f, &m);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[12], 1.5f);
  EXPECT_EQ(f[13], -1.0f);
  EXPECT_EQ(f[14], 5.0f / 65536.0f);
  m.m[1][2] = 0x100000005LL;
  i32 x[16];
  tsMatrix_ToFix(x, &m);
  EXPECT_EQ(x[6], 5);  // the low 32 bits
  EXPECT_EQ(x[13], -0x10000);
}

}  // namespace

}  // namespace test_ts_matrix
