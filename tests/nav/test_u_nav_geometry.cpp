// The chart's integer geometry: the documented rows bit for bit, then
// random inputs against exact or double-precision references.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "graphics/grlib/gp_gl.h"
#include "nav/u_nav_geometry.h"
#include "support/wide_int.h"

namespace test_u_nav_geometry {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::mt19937_64& rng() {
  static std::mt19937_64 s_rng(45);
  return s_rng;
}
S64 uniform(S64 lo, S64 hi) { return std::uniform_int_distribution<S64>(lo, hi)(rng()); }

GP_ROTCONTEXT rotation(double degrees) {
  GP_ROTCONTEXT rc{};
  gr_SetRotationAngle(&rc, degrees);
  return rc;
}

TEST(ChartGeometry, SineTableAndRows) {
  for (S32 i = 0; i <= 90; ++i) {
    EXPECT_EQ(U_NAV_nIntSin(i), std::lround(65536.0 * std::sin(i * kPi / 180.0))) << i;
  }
  struct Row {
    S32 angle, sin, cos;
  };
  const Row rows[] = {{0, 0, 65536},        {90, 65536, 0},      {180, 0, -65536},     {270, -65536, 0},
                      {-30, -32768, 56756}, {390, 32768, 56756}, {1110, 32768, 56756}, {60, 56756, 32768},
                      {-90, -65536, 0},     {719, -1144, 65526}, {720, 0, 65536}};
  for (const Row& r : rows) {
    EXPECT_EQ(U_NAV_nIntSin(r.angle), r.sin) << r.angle;
    EXPECT_EQ(U_NAV_nIntCos(r.angle), r.cos) << r.angle;
  }
  // Any multiple of a turn added gives the same value.
  for (int i = 0; i < 2000; ++i) {
    const S32 a = static_cast<S32>(uniform(-1000, 1000));
    const S32 k = static_cast<S32>(uniform(-5000000, 5000000));
    EXPECT_EQ(U_NAV_nIntSin(a + 360 * k), U_NAV_nIntSin(a)) << a << " + " << k << " turns";
  }
  // The most negative angle has a bounded value too.
  EXPECT_LE(std::abs(U_NAV_nIntSin(INT_MIN)), 65536);
  EXPECT_LE(std::abs(U_NAV_nIntCos(INT_MIN)), 65536);

  struct Log {
    S32 v, log;
  };
  const Log logs[] = {{0, 0},       {1, 0},        {-1, 0},           {2, 1},
                      {3, 1},       {0x10000, 16}, {-0x7FFFFFFF, 30}, {0x7FFFFFFF, 30},
                      {INT_MIN, 31}};
  for (const Log& l : logs) EXPECT_EQ(U_NAV_nIntLog2(l.v), l.log) << l.v;
}

TEST(ChartGeometry, SegmentAndLine) {
  S32 cross = 99;
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {2, 0}, {1, -1}, {1, 1}, &cross), 32768);
  EXPECT_EQ(cross, 4);
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {2, 0}, {0, 5}, {9, 5}, &cross), 0x7FFFFFFF);
  EXPECT_EQ(cross, 0);
  EXPECT_EQ(U_NAV_s32LineSegmentIntersection({0, 0}, {2, 0}, {1, -1}, {1, 1}, nullptr), 32768);
  // N = 2^48 - 1 and D = -2 round to 2^47 and -1: the quotient's 2^63 must
  // not overflow on its way to the clamp.
  EXPECT_EQ(
      U_NAV_s32LineSegmentIntersection({0, 0}, {0, 2}, {(1 << 24) - 1, 0}, {1 << 24, (1 << 24) + 1}, &cross),
      INT_MIN);
  EXPECT_EQ(cross, -2);

  // Random segments against the exact quotient, computed in 128 bits.
  int nExact = 0;
  for (int i = 0; i < 20000; ++i) {
    const S64 r = i % 2 ? (S64{1} << 30) : 4000;
    POINT p[4];
    for (POINT& pt : p) pt = POINT{static_cast<S32>(uniform(-r, r)), static_cast<S32>(uniform(-r, r))};
    const SUPPORT_S128 d = SUPPORT_S128(S64{p[1].x} - p[0].x) * (S64{p[3].y} - p[2].y) -
                           SUPPORT_S128(S64{p[1].y} - p[0].y) * (S64{p[3].x} - p[2].x);
    const SUPPORT_S128 n = SUPPORT_S128(S64{p[2].x} - p[0].x) * (S64{p[3].y} - p[2].y) -
                           SUPPORT_S128(S64{p[2].y} - p[0].y) * (S64{p[3].x} - p[2].x);
    const S32 t = U_NAV_s32LineSegmentIntersection(p[0], p[1], p[2], p[3], &cross);
    EXPECT_EQ(cross, static_cast<S32>(std::clamp<SUPPORT_S128>(d, INT_MIN, INT_MAX)));
    if (d == 0) {
      EXPECT_EQ(t, 0x7FFFFFFF);
      continue;
    }
    const SUPPORT_S128 exact = std::clamp<SUPPORT_S128>(n * 65536 / d, INT_MIN, INT_MAX);
    const SUPPORT_S128 absN = n < 0 ? -n : n;
    if (absN < (SUPPORT_S128(S64{1} << 47))) {
      ++nExact;
      ASSERT_EQ(t, static_cast<S32>(exact)) << i;
    } else {
      // Beyond, both terms are rounded to the same number of bits.
      ASSERT_LE(std::abs(static_cast<double>(t) - static_cast<double>(exact)), 2.0) << i;
    }
  }
  EXPECT_GT(nExact, 5000);
}

#ifdef __SIZEOF_INT128__
// The 128-bit reference of the tests above is built from 64-bit halves, so
// that it exists on the 32-bit target too; where the compiler has 128-bit
// integers, it must give their numbers.
TEST(ChartGeometry, WideReferenceAgreesWithTheCompilersIntegers) {
  const S64 aEdges[] = {0, 1, -1, INT64_MAX, INT64_MIN, S64{1} << 32, -(S64{1} << 32) + 1, 65536, -7};
  auto agree = [](S64 a, S64 b, S64 c) {
    const __int128 n = __int128(a) * b - __int128(c);
    const SUPPORT_S128 w = SUPPORT_S128(a) * b - SUPPORT_S128(c);
    ASSERT_EQ(static_cast<S64>(w), static_cast<S64>(n)) << a << " " << b << " " << c;
    ASSERT_EQ(w < SUPPORT_S128(0), n < 0);
    // Exact below 2^64, within a rounding step beyond (rounded twice).
    const double dWide = static_cast<double>(w), dExact = static_cast<double>(n);
    ASSERT_LE(std::fabs(dWide - dExact), std::fabs(dExact) * 0x1p-52) << a << " " << b << " " << c;
    if (n > -(__int128(1) << 64) && n < (__int128(1) << 64)) {
      ASSERT_EQ(dWide, dExact);
    }
    if (c != 0) {
      // The quotient, its upper half through a second division.
      const __int128 q = n / c;
      const SUPPORT_S128 wq = w / c;
      ASSERT_EQ(static_cast<S64>(wq), static_cast<S64>(q));
      ASSERT_EQ(static_cast<S64>(wq / (S64{1} << 62) / 4), static_cast<S64>(q / (__int128(1) << 64)));
    }
  };
  for (S64 a : aEdges) {
    for (S64 b : aEdges) {
      for (S64 c : aEdges) agree(a, b, c);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    agree(uniform(INT64_MIN, INT64_MAX), uniform(INT64_MIN, INT64_MAX),
          uniform(-(S64{1} << 40), S64{1} << 40));
  }
}
#endif

TEST(ChartGeometry, DistanceTest) {
  EXPECT_TRUE(U_NAV_bDistanceLessThanOrEqual({3, 4}, 5));
  EXPECT_TRUE(U_NAV_bDistanceLessThanOrEqual({-3, 4}, 6));
  EXPECT_FALSE(U_NAV_bDistanceLessThanOrEqual({3, -4}, 4));
  EXPECT_TRUE(U_NAV_bDistanceLessThanOrEqual({0, 7}, 7));
  EXPECT_FALSE(U_NAV_bDistanceLessThanOrEqual({INT_MIN, 0}, INT_MAX));
  EXPECT_FALSE(U_NAV_bDistanceLessThanOrEqual({0, 0}, -1));
  // Exact below 32768.
  for (int i = 0; i < 50000; ++i) {
    const S64 x = uniform(-40000, 40000);
    const S64 y = uniform(-40000, 40000);
    const S64 t = uniform(0, 32767);
    ASSERT_EQ(U_NAV_bDistanceLessThanOrEqual({S32(x), S32(y)}, S32(t)) != FALSE, x * x + y * y <= t * t)
        << x << " " << y << " " << t;
  }
  // Above, to 15 significant bits of the threshold.
  for (int i = 0; i < 20000; ++i) {
    const double t = static_cast<double>(uniform(32768, INT_MAX));
    const double a = uniform(0, 6283) / 1000.0;
    const double len = t * (0.9 + uniform(0, 2000) / 10000.0);
    const S32 x = static_cast<S32>(len * std::cos(a));
    const S32 y = static_cast<S32>(len * std::sin(a));
    const double exact = std::hypot(double(x), double(y));
    const bool got = U_NAV_bDistanceLessThanOrEqual({x, y}, S32(t)) != FALSE;
    if (exact < t * (1 - 1.0 / 4096)) {
      EXPECT_TRUE(got) << x << " " << y << " " << t;
    }
    if (exact > t * (1 + 1.0 / 4096)) {
      EXPECT_FALSE(got) << x << " " << y << " " << t;
    }
  }
}

// The exact clip of a segment to a square, or false when it misses.
bool exactBoxClip(double* x0, double* y0, double* x1, double* y1, double lo, double hi) {
  double t0 = 0, t1 = 1;
  const double d[2] = {*x1 - *x0, *y1 - *y0};
  const double s[2] = {*x0, *y0};
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0) {
      if (s[a] < lo || s[a] > hi) return false;
      continue;
    }
    double ta = (lo - s[a]) / d[a], tb = (hi - s[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return false;
  const double ox = *x0, oy = *y0;
  *x0 = ox + t0 * d[0];
  *y0 = oy + t0 * d[1];
  *x1 = ox + t1 * d[0];
  *y1 = oy + t1 * d[1];
  return true;
}

TEST(ChartGeometry, BoxClip) {
  struct Row {
    POINT a, b, wantA, wantB;
  };
  const Row rows[] = {
      {{-10, 0}, {10, 0}, {-5, 0}, {4, 0}},  // the leaving end rounds down one unit
      {{-3, 2}, {4, -5}, {-3, 2}, {4, -5}},  // inside: unchanged
      {{7, 8}, {9, 6}, {5, 5}, {5, 5}},      // beyond the upper limit: on its border
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Row& r : rows) {
    POINT a = r.a, b = r.b;
    U_NAV_vClipLineToBox(&a, &b, -5, 5);
    EXPECT_EQ(a.x, r.wantA.x) << r.a.x << "," << r.a.y;
    EXPECT_EQ(a.y, r.wantA.y) << r.a.x << "," << r.a.y;
    EXPECT_EQ(b.x, r.wantB.x) << r.a.x << "," << r.a.y;
    EXPECT_EQ(b.y, r.wantB.y) << r.a.x << "," << r.a.y;
  }
  int nClipped = 0;
  for (int i = 0; i < 30000; ++i) {
    // Segments shorter than 2^29 on each axis: the ends' parameters are cut
    // to 30 bits and the leaving end steps one unit inward.
    const S64 half = uniform(1, S64{1} << 27);
    const S64 reach = 2 * half;
    const POINT a0{S32(uniform(-reach, reach)), S32(uniform(-reach, reach))};
    const POINT b0{S32(uniform(-reach, reach)), S32(uniform(-reach, reach))};
    POINT a = a0, b = b0;
    U_NAV_vClipLineToBox(&a, &b, S32(-half), S32(half));
    for (const POINT& p : {a, b}) {
      ASSERT_GE(p.x, -half);
      ASSERT_LE(p.x, half);
      ASSERT_GE(p.y, -half);
      ASSERT_LE(p.y, half);
    }
    const bool bInside =
        std::abs(a0.x) <= half && std::abs(a0.y) <= half && std::abs(b0.x) <= half && std::abs(b0.y) <= half;
    if (bInside) {
      ASSERT_TRUE(a.x == a0.x && a.y == a0.y && b.x == b0.x && b.y == b0.y) << i;
      continue;
    }
    double x0 = a0.x, y0 = a0.y, x1 = b0.x, y1 = b0.y;
    if (!exactBoxClip(&x0, &y0, &x1, &y1, double(-half), double(half))) continue;
    ++nClipped;
    ASSERT_LE(std::max(std::fabs(a.x - x0), std::fabs(a.y - y0)), 2.0) << i;
    ASSERT_LE(std::max(std::fabs(b.x - x1), std::fabs(b.y - y1)), 2.0) << i;
  }
  EXPECT_GT(nClipped, 5000);
}

TEST(ChartGeometry, RotationAndFlatProjection) {
  // Quarter and half turns are exact.
  const GP_ROTCONTEXT r90 = rotation(90);
  const GP_ROTCONTEXT r180 = rotation(180);
  for (int i = 0; i < 1000; ++i) {
    const POINT p{S32(uniform(-(1 << 20), 1 << 20)), S32(uniform(-(1 << 20), 1 << 20))};
    POINT q = p;
    U_NAV_vRotatePoint(&r90, &q, &q);
    EXPECT_EQ(q.x, -p.y);
    EXPECT_EQ(q.y, p.x);
    U_NAV_vRotatePoint(&r180, &p, &q);
    EXPECT_EQ(q.x, -p.x);
    EXPECT_EQ(q.y, -p.y);
  }
  // The flat projection against the same formulas in double precision.
  for (int i = 0; i < 20000; ++i) {
    const S32 s = S32{1} << uniform(9, 23);
    const S64 limit = 0x32000000 / s - 1;
    const POINT p{S32(uniform(-limit, limit)), S32(uniform(-limit, limit))};
    const POINT centre{S32(uniform(0, 800)), S32(uniform(0, 480))};
    const bool bRotate = i % 2;
    const GP_ROTCONTEXT rc = rotation(double(uniform(-1800, 1800)) / 10.0);
    double x = p.x, y = p.y;
    if (bRotate) {
      const double c = rc.IntCosAngle / 1024.0, sn = rc.IntSinAngle / 1024.0;
      const double rx = c * x - sn * y, ry = sn * x + c * y;
      x = rx;
      y = ry;
    }
    POINT got = p;
    U_NAV_vConvertMMToPixel(&got, bRotate ? &rc : nullptr, &centre, s);
    ASSERT_LE(std::fabs(got.x - (centre.x + x * s / 1048576.0)), 1.0) << i;
    ASSERT_LE(std::fabs(got.y - (centre.y + y * s / 1048576.0)), 1.0) << i;
    if (!bRotate) {
      POINT same = p;
      U_NAV_vConvertMMToPixelNoRotation(&same, &centre, s);
      ASSERT_TRUE(same.x == got.x && same.y == got.y);
    }
  }
  // Beyond the callers' limits the result is cut, never undefined.
  POINT far{INT_MAX, INT_MIN};
  const POINT centre{INT_MAX, INT_MIN};
  U_NAV_vConvertMMToPixel(&far, &r90, &centre, INT_MAX);
  POINT farther{INT_MIN, INT_MAX};
  U_NAV_vConvertMMToHighwayViewPixel(&farther, INT_MAX, &r180, &centre, INT_MAX, INT_MAX);
}

TEST(ChartGeometry, PerspectiveProjection) {
  const POINT centre{400, 240};
  POINT p{123, -1000};
  U_NAV_vConvertMMToHighwayViewPixel(&p, 0, nullptr, &centre, 1 << 20, 1000);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // The ground at the centre lies E/2 below the centre offset.
  p = POINT{0, 0};
  U_NAV_vConvertMMToHighwayViewPixel(&p, 0, nullptr, &centre, 1 << 20, 1000);
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 240 - 500);
  int nChecked = 0;
  for (int i = 0; i < 20000; ++i) {
    const S32 s = S32{1} << uniform(9, 23);
    const S64 limit = 0x32000000 / s - 1;
    const S64 e = uniform(std::max<S64>(limit / 8, 1), limit);
    const POINT q{S32(uniform(-limit, limit)), S32(uniform(0, limit))};
    const S64 h = uniform(-limit / 4, limit / 4);
    const bool bRotate = i % 2;
    const GP_ROTCONTEXT rc = rotation(double(uniform(-1800, 1800)) / 10.0);
    double x = q.x, y = q.y;
    if (bRotate) {
      const double c = rc.IntCosAngle / 1024.0, sn = rc.IntSinAngle / 1024.0;
      const double rx = c * x - sn * y, ry = sn * x + c * y;
      x = rx;
      y = ry;
    }
    POINT got = q;
    U_NAV_vConvertMMToHighwayViewPixel(&got, S32(h), bRotate ? &rc : nullptr, &centre, s, S32(e));
    // Within the field of view and ahead of the centre, where the view
    // magnifies nothing.
    if (y < 0 || std::fabs(x) > (y + e) / 2) continue;
    ++nChecked;
    const double X = e * x / (e + y);
    const double Y = e * (h - e / 2.0) / (e + y);
    ASSERT_LE(std::fabs(got.x - (centre.x + X * s / 1048576.0)), 1.0)
        << i << " s " << s << " e " << e << " q " << q.x << "," << q.y << " h " << h << " rot " << bRotate;
    ASSERT_LE(std::fabs(got.y - (centre.y + Y * s / 1048576.0)), 1.0) << i;
  }
  EXPECT_GT(nChecked, 2000);
}

// Signed distance of a point from the left side of the directed edge a->b
// (positive inside a counter-clockwise polygon).
double sideOf(double ax, double ay, double bx, double by, double px, double py) {
  return ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::hypot(bx - ax, by - ay);
}

double pointSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The x where the line through (ax, ay), (bx, by) meets the one through
// (cx, cy), (dx, dy).
double meet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double m1 = (by - ay) / (bx - ax), m2 = (dy - cy) / (dx - cx);
  return (cy - ay + m1 * ax - m2 * cx) / (m1 - m2);
}

struct Pentagon {
  double x[5], y[5];                          // counter-clockwise
  double depth(double px, double py) const {  // > 0 inside, < 0 outside (by the worst edge)
    double d = 1e300;
    for (int i = 0; i < 5; ++i) d = std::min(d, sideOf(x[i], y[i], x[(i + 1) % 5], y[(i + 1) % 5], px, py));
    return d;
  }
  double distanceToSegment(double ax, double ay, double bx, double by) const {
    if (depth(ax, ay) >= 0 || depth(bx, by) >= 0) return 0;
    double d = 1e300;
    for (int i = 0; i < 5; ++i) {
      const double cx = x[i], cy = y[i], ex = x[(i + 1) % 5], ey = y[(i + 1) % 5];
      // Crossing edges meet.
      const double s1 = sideOf(cx, cy, ex, ey, ax, ay), s2 = sideOf(cx, cy, ex, ey, bx, by);
      const double s3 = sideOf(ax, ay, bx, by, cx, cy), s4 = sideOf(ax, ay, bx, by, ex, ey);
      if ((s1 < 0) != (s2 < 0) && (s3 < 0) != (s4 < 0)) return 0;
      d = std::min({d, pointSegment(ax, ay, cx, cy, ex, ey), pointSegment(bx, by, cx, cy, ex, ey),
                    pointSegment(cx, cy, ax, ay, bx, by)});
    }
    return d;
  }
};

TEST(ChartGeometry, FieldOfViewClip) {
  // A segment from behind the eye straight ahead starts on the near line.
  POINT a{0, -2000}, b{0, 1000};
  EXPECT_TRUE(U_NAV_bClipLineToHighwayView(&a, &b, nullptr, 1000));
  EXPECT_EQ(a.x, 0);
  EXPECT_NEAR(a.y, -500, 1);
  EXPECT_EQ(b.y, 1000);
  a = POINT{5000, 0};
  b = POINT{6000, 100};
  EXPECT_FALSE(U_NAV_bClipLineToHighwayView(&a, &b, nullptr, 1000));
  // A short segment far behind the eye, pointing at the view: every line
  // meets it more than 32768 lengths ahead, a parameter clamped to
  // 0x7FFFFFFF, which is no parallel line.
  a = POINT{0, -41000};
  b = POINT{0, -40999};
  EXPECT_FALSE(U_NAV_bClipLineToHighwayView(&a, &b, nullptr, 1000));

  int nTrue = 0, nFalse = 0;
  for (int i = 0; i < 20000; ++i) {
    const S64 e = uniform(64, 1 << 20);
    const GP_ROTCONTEXT rc = rotation(double(uniform(-1800, 1800)) / 10.0);
    const double c = rc.IntCosAngle / 1024.0, sn = rc.IntSinAngle / 1024.0;
    const S64 reach = 6 * e;
    const POINT a0{S32(uniform(-reach, reach)), S32(uniform(-reach, reach))};
    const POINT b0{S32(uniform(-reach, reach)), S32(uniform(-reach, reach))};
    // The view as the clip builds it, in the turned frame: the sides from
    // the eye, the near line and the far edge; its far corners are where
    // the sides meet the far edge.
    const double ex = double(e);
    const double nearX = double(e / 4), nearY = double(-e / 2);
    const double farX = double(2220 * e / 1024), farY = double(3415 * e / 1024);
    const double xCorner = meet(0, -ex, nearX, nearY, 0, 4 * ex, farX, farY);
    const double yCorner = -ex + (nearY + ex) / nearX * xCorner;
    Pentagon v{{-nearX, nearX, xCorner, 0, -xCorner}, {nearY, nearY, yCorner, 4 * ex, yCorner}};
    const auto turn = [&](POINT p, double* x, double* y) {
      *x = c * p.x - sn * p.y;
      *y = sn * p.x + c * p.y;
    };
    double ax, ay, bx, by;
    turn(a0, &ax, &ay);
    turn(b0, &bx, &by);
    const double len = std::hypot(double(b0.x) - a0.x, double(b0.y) - a0.y);
    const double slack = 2.0 + len / 32768.0;
    POINT a = a0, b = b0;
    const bool got = U_NAV_bClipLineToHighwayView(&a, &b, &rc, S32(e));
    if (v.distanceToSegment(ax, ay, bx, by) > slack) {
      ASSERT_FALSE(got) << i;
      ++nFalse;
      continue;
    }
    if (!got) continue;
    ++nTrue;
    for (const POINT& p : {a, b}) {
      // On the segment (the ends step inward in whole units)...
      ASSERT_LE(pointSegment(p.x, p.y, a0.x, a0.y, b0.x, b0.y), 1.5) << i;
      // ...and inside the view or near its border.
      double x, y;
      turn(p, &x, &y);
      ASSERT_GE(v.depth(x, y), -slack) << i;
    }
  }
  EXPECT_GT(nTrue, 1000);
  EXPECT_GT(nFalse, 1000);
}

}  // namespace

}  // namespace test_u_nav_geometry
