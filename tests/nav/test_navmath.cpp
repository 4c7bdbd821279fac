// The navigation mathematics the AIS closest approach takes: mercator
// metres back to degrees, rhumb bearings and distances, the composition of
// two motions, and the integer sine, cosine and mercator scale.
#include <gtest/gtest.h>

#include <cmath>

#include "nav/navmath.h"
#include "nav/u_nav.h"

namespace {

TEST(NavMath, MetresToDegrees) {
  struct Row {
    POINT pt;
    U32 code;
    double lat, lon;
  };
  const Row rows[] = {
      {{0, 0}, NV_OK, 0.0, 0.0},
      {{20038297, 0}, NV_OK, 0.0, 180.0},  // clamped to exactly 180
      {{-20038300, 0}, NV_OK, 0.0, -180.0},
      {{20038301, 0}, NV_ERR_LONGITUDE, 0.0, 0.0},
      {{0, 15433199}, NV_ERR_LATITUDE, 0.0, 99.0},  // lon untouched (99 before the call)
      {{0, -15433199}, NV_ERR_LATITUDE, 0.0, 99.0},
  };
  for (const Row& r : rows) {
    tag_position pos{99.0, 99.0};
    EXPECT_EQ(r.code, nv_MeterToDegr(&r.pt, &pos)) << r.pt.x << " " << r.pt.y;
    EXPECT_DOUBLE_EQ(r.lat, pos.lat) << r.pt.x << " " << r.pt.y;
    EXPECT_DOUBLE_EQ(r.lon, pos.lon) << r.pt.x << " " << r.pt.y;
  }
  // y = 15433198 is the last convertible northing, about 79.9 degrees; and
  // degrees to metres and back keep a position to a metre.
  tag_position pos{};
  const POINT ptNorth{0, 15433198};
  EXPECT_EQ(NV_OK, nv_MeterToDegr(&ptNorth, &pos));
  EXPECT_NEAR(79.9, pos.lat, 0.05);
  for (const tag_position& p :
       {tag_position{52.0, 4.5}, tag_position{-41.5, -70.25}, tag_position{79.8, 179.9}}) {
    POINT pt{};
    ASSERT_EQ(NV_OK, nv_DegrToMeter(&p, &pt));
    ASSERT_EQ(NV_OK, nv_MeterToDegr(&pt, &pos));
    EXPECT_NEAR(p.lat, pos.lat, 1e-5);
    EXPECT_NEAR(p.lon, pos.lon, 1e-5);
  }
}

TEST(NavMath, RhumbBearing) {
  struct Row {
    POINT from, to;
    U32 code;
    double angle;
  };
  const Row rows[] = {
      {{0, 0}, {0, 100}, NV_OK, 0.0},  // due north is 0, never 360
      {{0, 0}, {100, 0}, NV_OK, 90.0},
      {{0, 0}, {-100, 0}, NV_OK, 270.0},
      {{0, 0}, {0, -100}, NV_OK, 180.0},
      {{0, 0}, {100, 100}, NV_OK, 45.0},
      {{0, 0}, {-100, 100}, NV_OK, 315.0},
      {{0, 0}, {0, 0}, NV_WARN_SAME_POINT, 0.0},
      {{20000000, 0}, {-20000000, 0}, NV_OK, 90.0},  // the short way east across 180
      {{-20000000, 0}, {20000000, 0}, NV_OK, 270.0},
      {{0, 15433199}, {0, 0}, NV_OK, 180.0},  // still accepted here
      {{0, 15433200}, {0, 0}, NV_ERR_POINT, 0.0},
      {{0, 0}, {20038301, 0}, NV_ERR_POINT, 0.0},
  };
  for (const Row& r : rows) {
    double a = -1;
    EXPECT_EQ(r.code, nv_RouteAngle(&r.from, &r.to, &a)) << r.to.x << " " << r.to.y;
    // The shortened constants leave a few 1e-8 degrees.
    EXPECT_NEAR(r.angle, a, 1e-6) << r.to.x << " " << r.to.y;
  }
  double a = -1;
  const tag_position p0{0, 0}, p1{1, 1}, bad{81, 0};
  EXPECT_EQ(NV_OK, nv_GeoRouteAngle(&p0, &p1, &a));
  EXPECT_NEAR(45.0, a, 0.5);
  EXPECT_EQ(NV_ERR_LATITUDE, nv_GeoRouteAngle(&bad, &p1, &a));
  EXPECT_EQ(0.0, a);
}

TEST(NavMath, RhumbDistance) {
  struct Row {
    tag_position from, to;
    double course;
    U32 code;
    double distance;
  };
  const Row rows[] = {
      {{0, 0}, {1, 0}, 0, NV_OK, 60.0},
      {{0, 0}, {0, 1}, 90, NV_OK, 60.0},  // by the longitude near east
      {{0, 0}, {0, -1}, 270, NV_OK, 60.0},
      {{60, 0}, {60, 1}, 90, NV_OK, 30.0},         // a degree of longitude at 60 N
      {{0, 179.5}, {0, -179.5}, 90, NV_OK, 60.0},  // across 180
      {{0, 0}, {1, 1}, 45, NV_OK, 60.0 * std::sqrt(2.0)},
      {{81, 0}, {0, 0}, 0, NV_ERR_LATITUDE, 0.0},
      {{0, 181}, {0, 0}, 0, NV_ERR_LONGITUDE, 0.0},
      {{0, 0}, {1, 0}, 361, NV_ERR_ANGLE, 0.0},
  };
  for (const Row& r : rows) {
    double d = -1;
    EXPECT_EQ(r.code, nv_CalcDistance(&r.from, &r.to, r.course, &d)) << r.course;
    EXPECT_NEAR(r.distance, d, 1e-9) << r.from.lat << " " << r.to.lon << " " << r.course;
  }
}

TEST(NavMath, ComposedMotion) {
  struct Row {
    double trueAngle, trueSpeed, heading, boatSpeed;
    double speed, angle, direction;
  };
  const Row rows[] = {
      {90, 0, 30, 5, 5, 0, 30},    // no true motion: the boat's own
      {90, 5, 30, 0, 5, 90, 120},  // a still boat: the true motion
      {0, 10, 90, 10, 20, 0, 90},  // head-on: speeds add
      {90, 10, 0, 10, std::sqrt(200.0), 45, 45},
      {270, 10, 0, 10, std::sqrt(200.0), -45, 315},
      {135, 20, 0, 5, 0, 0, 0},  // from abaft quarter (speed checked below)
  };
  for (const Row& r : rows) {
    double s = -1, a = -1, d = -1;
    EXPECT_EQ(NV_OK, nv_CalcAppWind(r.trueAngle, r.trueSpeed, r.heading, r.boatSpeed, &s, &a, &d));
    if (r.speed > 0) {
      EXPECT_NEAR(r.speed, s, 1e-9) << r.trueAngle;
      EXPECT_EQ(r.angle, a) << r.trueAngle;
      EXPECT_NEAR(r.direction, d, 1e-9) << r.trueAngle;
    } else {
      // Ahead component negative: the angle still points along the vector.
      const double ahead = 5 + 20 * std::cos(135 * M_PI / 180), athwart = 20 * std::sin(135 * M_PI / 180);
      EXPECT_NEAR(std::hypot(ahead, athwart), s, 1e-9);
      EXPECT_EQ(std::trunc(std::atan2(athwart, ahead) * 180 / M_PI), a);
      EXPECT_GT(a, 90);
    }
  }
}

TEST(NavGeometry, IntegerSineCosineAndScale) {
  struct Row {
    S32 angle, sin, cos;
  };
  const Row rows[] = {
      {0, 0, 65536},
      {30, 32768, 56756},
      {90, 65536, 0},
      {180, 0, -65536},
      {270, -65536, 0},
      {-30, -32768, 56756},
      {-90, -65536, 0},
      {390, 32768, 56756},
      {1110, 32768, 56756},
      {60, 56756, 32768},
      {359, -1144, 65526},
      {2147483647, 52339, -39441},
      {-2147483647, -52339, -39441},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.sin, U_NAV_nIntSin(r.angle)) << r.angle;
    EXPECT_EQ(r.cos, U_NAV_nIntCos(r.angle)) << r.angle;
  }
  struct Scale {
    S32 y;
    U16 value;
  };
  const Scale scales[] = {{0, 1019},         {-32767, 1019},   {-32768, 1019},    {32768 * 3, 1019},
                          {65536 * 4, 1020}, {16744447, 7129}, {16744448, 12325}, {-2147483647 - 1, 12325}};
  for (const Scale& s : scales) {
    EXPECT_EQ(s.value, U_NAV_u16ScalingMMPerKm(s.y)) << s.y;
  }
}

}  // namespace
