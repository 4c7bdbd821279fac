// Fixed-point trigonometry, square roots and vectors.
#include "graphics/u_fixed_point.h"

#include <array>
#include <cmath>

static const std::array<FIXED_POINT, FPN_SIN_ENTRIES> s_aSin = [] {
  std::array<FIXED_POINT, FPN_SIN_ENTRIES> a{};
  for (int i = 0; i < FPN_SIN_ENTRIES; i++) {
    a[i] = (FIXED_POINT)std::lround(65536.0 * std::sin((double)i / 16.0 * (M_PI / 180.0)));
  }
  return a;
}();

const FIXED_POINT* const fpnSinLookupTable = s_aSin.data();

static constexpr int64_t s_k90 = 90 << 16;
static constexpr int64_t s_k180 = 180 << 16;
static constexpr int64_t s_k360 = 360 << 16;

// The angle in 64 bits, so that neither its magnitude nor cos's quarter turn
// can overflow.
static FIXED_POINT s_fpnSin(int64_t angle) {
  bool bNegate = angle < 0;
  int64_t a = angle < 0 ? -angle : angle;
  while (a > s_k360) a -= s_k360;
  int64_t arg;
  if (a < s_k180) {
    arg = a <= s_k90 ? a : s_k180 - a;
  } else {
    bNegate = !bNegate;
    arg = a - s_k180 > s_k90 ? s_k360 - a : a - s_k180;
  }
  const FIXED_POINT r = fpnSinLookupTable[(arg + 2048) >> 12];
  return bNegate ? -r : r;
}

FIXED_POINT U_FIXED_POINT_fpnSin(FIXED_POINT fpnAngle) { return s_fpnSin(fpnAngle); }

FIXED_POINT U_FIXED_POINT_fpnCos(FIXED_POINT fpnAngle) { return s_fpnSin((int64_t)fpnAngle + s_k90); }

// Bit-by-bit square root of a 64-bit value: 32 steps of two bits.
static uint64_t s_u64Sqrt(uint64_t a) {
  uint64_t rem = 0, root = 0;
  for (int i = 0; i < 32; i++) {
    rem = (rem << 2) | (a >> 62);
    a <<= 2;
    root <<= 1;
    const uint64_t divisor = (root << 1) + 1;
    if (rem >= divisor) {
      rem -= divisor;
      root++;
    }
  }
  return root;
}

// The 32-bit argument's root has 16 bits; shifted by 8 it is the 16.16 root
// with 8 fractional bits.
FIXED_POINT U_FIXED_POINT_fpnSqrt(FIXED_POINT fpnA) {
  if (fpnA < 1) return 0;
  return (FIXED_POINT)(s_u64Sqrt((uint32_t)fpnA) << 8);
}

// Three squares of 32-bit values stay below 3 x 2^62, within 64 unsigned bits.
static uint64_t s_u64SumSquares(int64_t x, int64_t y, int64_t z) {
  return (uint64_t)(x * x) + (uint64_t)(y * y) + (uint64_t)(z * z);
}

FIXED_POINT U_FIXED_POINT_fpnVectorLength(const VECTOR_3D* pv3) {
  const uint64_t root = s_u64Sqrt(s_u64SumSquares(pv3->x, pv3->y, pv3->z));
  return root > INT32_MAX ? INT32_MAX : (FIXED_POINT)root;
}

void U_FIXED_POINT_vNormalizedCrossProduct(VECTOR_3D* pv3Result, const VECTOR_3D* pv3L,
                                           const VECTOR_3D* pv3R) {
  const int64_t lx = pv3L->x, ly = pv3L->y, lz = pv3L->z;
  const int64_t rx = pv3R->x, ry = pv3R->y, rz = pv3R->z;
  int64_t c[3] = {((ly * rz) >> 16) - ((lz * ry) >> 16), ((lz * rx) >> 16) - ((lx * rz) >> 16),
                  ((lx * ry) >> 16) - ((ly * rx) >> 16)};
  // Large factors give a cross product beyond 16.16; halving all three keeps
  // its direction, which is all the normalised result needs.
  auto fits = [&] {
    for (int64_t v : c)
      if (v > INT32_MAX || v < INT32_MIN) return false;
    return true;
  };
  while (!fits()) {
    for (int64_t& v : c) v /= 2;
  }
  const uint64_t length = s_u64Sqrt(s_u64SumSquares(c[0], c[1], c[2]));
  if (length != 0) {
    for (int64_t& v : c) v = v * 65536 / (int64_t)length;
  }
  pv3Result->x = (FIXED_POINT)c[0];
  pv3Result->y = (FIXED_POINT)c[1];
  pv3Result->z = (FIXED_POINT)c[2];
}
