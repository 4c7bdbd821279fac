// Fixed-point sine, cosine, square roots and vectors against double
// precision, with the error bounds of their own algorithms.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "graphics/u_fixed_point.h"

namespace test_fixed_point {

namespace {

// One in 16.16 fixed point.
constexpr double kOne = 65536.0;
double Rad(double degrees) { return degrees * M_PI / 180.0; }

// Entry i holds sin(i / 16 degrees) x 65536, rounded. Entry 480 is 30 degrees (32768) and entry
// 1440 is 90 degrees (65536).
TEST(FixedPoint, SineTableHoldsRoundedSixteenthsOfADegree) {
  for (int i = 0; i < FPN_SIN_ENTRIES; i++) {
    ASSERT_EQ(fpnSinLookupTable[i], std::lround(kOne * std::sin(Rad(i / 16.0)))) << i;
  }
  EXPECT_EQ(fpnSinLookupTable[480], 32768);
  EXPECT_EQ(fpnSinLookupTable[1440], 65536);
}

TEST(FixedPoint, SineAndCosineOfTheNamedAngles) {
  struct Case {
    double degrees;
    FIXED_POINT sin;
  } cases[] = {{30, 32768},   {-30, -32768}, {390, 32768},  {0, 0},        {90, 65536}, {180, 0},
               {270, -65536}, {360, 0},      {-90, -65536}, {210, -32768}, {720, 0}};
  for (const Case& t : cases) {
    // Degrees become 16.16 by multiplying by kOne; for example, 30 becomes 30 << 16.
    EXPECT_EQ(U_FIXED_POINT_fpnSin((FIXED_POINT)(t.degrees * kOne)), t.sin) << t.degrees;
  }
  EXPECT_EQ(U_FIXED_POINT_fpnCos(0), 65536);
  // 60 << 16 is 60.0 degrees in 16.16.
  EXPECT_EQ(U_FIXED_POINT_fpnCos(60 << 16), 32768);
  EXPECT_EQ(U_FIXED_POINT_fpnCos(180 << 16), -65536);
}

TEST(FixedPoint, SineAndCosineStayWithinTheTableStepOfTheTrueValue) {
  // The argument is rounded to 1/16 degree (at most 1/32 degree off) and the
  // table to the nearest 1/65536.
  const double bound = kOne * Rad(1.0 / 32.0) + 0.5;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> angle(INT_MIN, INT_MAX);
  for (int n = 0; n < 20000; n++) {
    // The first half of the angles covers the whole 32-bit range. The second half stays within
    // plus or minus 800 degrees.
    const FIXED_POINT a = n < 10000 ? angle(rng) : (FIXED_POINT)(angle(rng) % (800 << 16));
    EXPECT_LE(std::abs(U_FIXED_POINT_fpnSin(a) - kOne * std::sin(Rad(a / kOne))), bound) << a;
    EXPECT_LE(std::abs(U_FIXED_POINT_fpnCos(a) - kOne * std::cos(Rad(a / kOne))), bound) << a;
  }
}

TEST(FixedPoint, ExtremeAnglesHaveTheirTrueMagnitude) {
  // The most negative angle is -32768.0 degrees, that is -8 degrees.
  EXPECT_EQ(U_FIXED_POINT_fpnSin(INT_MIN), -fpnSinLookupTable[8 * 16]);
  // cos(-8 degrees) equals sin(82 degrees), which is entry 82 x 16.
  EXPECT_EQ(U_FIXED_POINT_fpnCos(INT_MIN), fpnSinLookupTable[82 * 16]);
  // cos of the largest angle needs the quarter turn beyond 32 bits.
  const double a = INT_MAX / kOne;
  EXPECT_LE(std::abs(U_FIXED_POINT_fpnCos(INT_MAX) - kOne * std::cos(Rad(a))), kOne * Rad(1.0 / 32.0) + 0.5);
}

TEST(FixedPoint, SquareRootKeepsEightFractionalBits) {
  // 0x40000 is 4.0 and 0x20000 is 2.0.
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0x40000), 0x20000);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0x10000), 0x10000);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0x4000), 0x8000);  // sqrt(0.25)
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(0), 0);
  // Zero and negative inputs, including INT_MIN, give 0.
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(-0x40000), 0);
  EXPECT_EQ(U_FIXED_POINT_fpnSqrt(INT_MIN), 0);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> v(1, INT_MAX);
  for (int n = 0; n < 20000; n++) {
    const FIXED_POINT a = n == 0 ? INT_MAX : n == 1 ? 1 : v(rng);
    // floor(sqrt(a)) x 256: never above the true root, less than 256 below.
    const double err = kOne * std::sqrt(a / kOne) - U_FIXED_POINT_fpnSqrt(a);
    EXPECT_GE(err, -1e-6) << a;
    EXPECT_LT(err, 256.0) << a;
  }
}

TEST(FixedPoint, VectorLengthIsTheTruncatedTrueLength) {
  std::mt19937 rng(13);
  std::uniform_int_distribution<int32_t> v(INT_MIN, INT_MAX);
  for (int n = 0; n < 20000; n++) {
    // Shifting by n % 16 spreads the lengths over many magnitudes, from ones that saturate to
    // small ones.
    VECTOR_3D p{v(rng) >> (n % 16), v(rng) >> (n % 16), v(rng) >> (n % 16)};
    const long double exact =
        std::sqrt((long double)p.x * p.x + (long double)p.y * p.y + (long double)p.z * p.z);
    const FIXED_POINT len = U_FIXED_POINT_fpnVectorLength(&p);
    // A true length too large for 16.16 must saturate at INT_MAX.
    if (exact >= INT_MAX) {
      EXPECT_EQ(len, INT_MAX);
    } else {
      EXPECT_GE(exact - len, -1e-6L) << p.x << " " << p.y << " " << p.z;
      EXPECT_LT(exact - len, 1.0L) << p.x << " " << p.y << " " << p.z;
    }
  }
  VECTOR_3D edge[] = {{INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, 0, 0}, {0, INT_MIN, 0}, {3 << 16, 4 << 16, 0}};
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&edge[0]), INT_MAX);  // the sum of squares needs 64 unsigned bits
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&edge[1]), INT_MAX);
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&edge[2]), INT_MAX);  // 2^31 saturates
  // The 3-4-5 triangle: its length is exactly 5.0.
  EXPECT_EQ(U_FIXED_POINT_fpnVectorLength(&edge[3]), 5 << 16);
}

TEST(FixedPoint, NormalisedCrossProduct) {
  VECTOR_3D r;
  const VECTOR_3D x{1 << 16, 0, 0}, y{0, 1 << 16, 0}, big{INT_MAX, INT_MIN, 12345};
  // x cross y is the unit z vector; reversing the order flips its sign.
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &x, &y);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 1 << 16);
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &y, &x);
  EXPECT_EQ(r.z, -(1 << 16));
  const VECTOR_3D p{2 << 16, 4 << 16, -6 << 16}, q{-1 << 16, -2 << 16, 3 << 16};
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &p, &q);  // parallel: (0, 0, 0)
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 0);

  std::mt19937 rng(17);
  std::uniform_real_distribution<double> c(-100.0, 100.0);
  for (int n = 0; n < 5000; n++) {
    const double l[3] = {c(rng), c(rng), c(rng)}, m[3] = {c(rng), c(rng), c(rng)};
    const VECTOR_3D L{(FIXED_POINT)(l[0] * kOne), (FIXED_POINT)(l[1] * kOne), (FIXED_POINT)(l[2] * kOne)};
    const VECTOR_3D R{(FIXED_POINT)(m[0] * kOne), (FIXED_POINT)(m[1] * kOne), (FIXED_POINT)(m[2] * kOne)};
    const double cx = L.y / kOne * R.z / kOne - L.z / kOne * R.y / kOne;
    const double cy = L.z / kOne * R.x / kOne - L.x / kOne * R.z / kOne;
    const double cz = L.x / kOne * R.y / kOne - L.y / kOne * R.x / kOne;
    const double len = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (len < 1.0) continue;  // nearly parallel: too few bits to compare
    U_FIXED_POINT_vNormalizedCrossProduct(&r, &L, &R);
    // Each product loses under one unit to the shifts, the length under one.
    EXPECT_NEAR(r.x, kOne * cx / len, 4.0);
    EXPECT_NEAR(r.y, kOne * cy / len, 4.0);
    EXPECT_NEAR(r.z, kOne * cz / len, 4.0);
  }
  // Factors whose cross product leaves 16.16 still give a unit vector.
  U_FIXED_POINT_vNormalizedCrossProduct(&r, &big, &y);
  // The length of the result is measured in double precision.
  const double len = std::sqrt((double)r.x * r.x + (double)r.y * r.y + (double)r.z * r.z);
  EXPECT_NEAR(len, kOne, 4.0);
}

}  // namespace

}  // namespace test_fixed_point
