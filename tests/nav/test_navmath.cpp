// The navigation mathematics the AIS closest approach takes: mercator
// metres back to degrees, rhumb bearings and distances, the composition of
// two motions, and the integer sine, cosine and mercator scale.
#include <gtest/gtest.h>

#include <cmath>

#include "nav/navmath.h"
#include "nav/u_nav.h"

namespace test_navmath {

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

// Longitudes 180 and -180 are one meridian: a leg across it has the bearing
// of the same leg written from the near side, and the two ends of the
// meridian at one latitude are one point.
TEST(NavMath, RhumbBearingAcrossTheAntimeridian) {
  constexpr double kRad = M_PI / 180;
  int nLegs = 0;
  for (double lat0 : {0.0, 45.0, -60.0, 79.0}) {
    for (double metres : {50.0, 1000.0, 20000.0}) {
      for (double brg = 7.5; brg < 360; brg += 15) {
        const double dLat = metres * std::cos(brg * kRad) / 111000.0;
        const double dLon = metres * std::sin(brg * kRad) / (111323.8715697006 * std::cos(lat0 * kRad));
        const tag_position far{lat0 + dLat, dLon > 0 ? -180 + dLon : 180 + dLon};
        // The start on the other side of the meridian, and the same start on
        // the far end's side.
        const tag_position across{lat0, dLon > 0 ? 180.0 : -180.0};
        const tag_position near{lat0, -across.lon};
        SCOPED_TRACE(testing::Message() << lat0 << " " << metres << " m " << brg);
        double a = -1, b = -1;
        ASSERT_EQ(NV_OK, nv_GeoRouteAngle(&near, &far, &a));
        ASSERT_EQ(NV_OK, nv_GeoRouteAngle(&across, &far, &b));
        EXPECT_NEAR(a, b, 1e-9);
        ASSERT_EQ(NV_OK, nv_GeoRouteAngle(&far, &near, &a));
        ASSERT_EQ(NV_OK, nv_GeoRouteAngle(&far, &across, &b));
        EXPECT_NEAR(a, b, 1e-9);
        // The short way: the leg's own bearing, to the whole metres of its
        // ends (a degree or so on 50 m) and the rough leg of this test.
        EXPECT_LT(std::fabs(std::remainder(b - brg - 180, 360.0)), 2.5);
        ++nLegs;
      }
    }
  }
  EXPECT_EQ(nLegs, 4 * 3 * 24);
  for (double lat : {0.0, 33.3, -79.0}) {
    const tag_position east{lat, 180.0}, west{lat, -180.0};
    double a = -1;
    EXPECT_EQ(NV_WARN_SAME_POINT, nv_GeoRouteAngle(&east, &west, &a)) << lat;
    EXPECT_EQ(0.0, a);
    EXPECT_EQ(NV_WARN_SAME_POINT, nv_GeoRouteAngle(&west, &east, &a)) << lat;
  }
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

// The conversions to the metre and back, step by step as the unit computes
// them, and their limits.
TEST(NavMath, DegreesToMetresExact) {
  struct Row {
    tag_position pos;
    U32 code;
    POINT pt;  // x 7 stands for "left untouched"
  };
  const double kNaN = std::nan("");
  const double kInf = HUGE_VAL;
  const Row rows[] = {
      {{0, 0}, NV_OK, {0, 0}},
      {{45, -90}, NV_OK, {-10019148, 5591388}},
      {{80, 0}, NV_OK, {0, 15496980}},
      {{-80, 0}, NV_OK, {0, -15496980}},
      {{0, 180}, NV_OK, {20038297, 0}},
      {{0, -180}, NV_OK, {-20038297, 0}},
      {{80.0000001, 10}, NV_ERR_LATITUDE, {7, 0}},
      {{0, 180.0000001}, NV_ERR_LONGITUDE, {0, 0}},
      {{45, 181}, NV_ERR_LONGITUDE, {0, 5591388}},  // y projected all the same
      // Not-a-number and infinities fail their checks instead of turning into
      // arbitrary whole metres.
      {{kNaN, 10}, NV_ERR_LATITUDE, {7, 0}},
      {{-kInf, 10}, NV_ERR_LATITUDE, {7, 0}},
      {{45, kNaN}, NV_ERR_LONGITUDE, {0, 5591388}},
      {{45, kInf}, NV_ERR_LONGITUDE, {0, 5591388}},
  };
  for (const Row& r : rows) {
    POINT pt{7, 7};
    EXPECT_EQ(r.code, nv_DegrToMeter(&r.pos, &pt)) << r.pos.lat << " " << r.pos.lon;
    EXPECT_EQ(r.pt.x, pt.x) << r.pos.lat << " " << r.pos.lon;
    EXPECT_EQ(r.pt.y, pt.y) << r.pos.lat << " " << r.pos.lon;
  }
  // Back from (45, -90) the shortened constants leave the latitude a little
  // short.
  tag_position pos{};
  const POINT pt{-10019148, 5591388};
  ASSERT_EQ(NV_OK, nv_MeterToDegr(&pt, &pos));
  EXPECT_NEAR(44.99999737, pos.lat, 5e-9);
  EXPECT_NEAR(-90.0, pos.lon, 1e-5);
  // Due north and due south carry the shortened half and full turns.
  double a = 0;
  const POINT o{0, 0}, n{0, 100}, s{0, -100};
  ASSERT_EQ(NV_OK, nv_RouteAngle(&o, &n, &a));
  EXPECT_DOUBLE_EQ(4.6991658564365935e-08, a);
  ASSERT_EQ(NV_OK, nv_RouteAngle(&o, &s, &a));
  EXPECT_DOUBLE_EQ(180.00000002349583, a);
}

// Every function that checks a range refuses a value that is not a finite
// number with the code of that check.
TEST(NavMath, NonFiniteInputsFailTheirChecks) {
  const POINT kOrigin{0, 0};
  const double kNaN = std::nan("");
  const tag_position ok{10, 10}, badLat{kNaN, 10}, badLon{10, kNaN};
  double d = -1;
  EXPECT_EQ(NV_ERR_LATITUDE, nv_CalcDistance(&badLat, &ok, 0, &d));
  EXPECT_EQ(0.0, d);
  EXPECT_EQ(NV_ERR_LONGITUDE, nv_CalcDistance(&ok, &badLon, 0, &d));
  EXPECT_EQ(NV_ERR_ANGLE, nv_CalcDistance(&ok, &ok, kNaN, &d));
  EXPECT_EQ(NV_ERR_LATITUDE, nv_GeoRouteAngle(&ok, &badLat, &d));

  POINT dest{7, 7};
  EXPECT_EQ(NV_ERR_ANGLE, nv_PolarToGeographic(POINT{0, 0}, tag_polar{10, kNaN}, &dest));
  EXPECT_EQ(NV_ERR_DISTANCE, nv_PolarToGeographic(POINT{0, 0}, tag_polar{kNaN, 10}, &dest));
  EXPECT_EQ(NV_ERR_DISTANCE, nv_PolarToGeographic(POINT{0, 0}, tag_polar{HUGE_VAL, 10}, &dest));
  POINT c1{7, 7}, c2{7, 7};
  EXPECT_EQ(NV_ERR_DISTANCE, nv_CenteredSquare(POINT{0, 0}, kNaN, &c1, &c2));
  EXPECT_EQ(7, dest.x);
  EXPECT_EQ(7, dest.y);
  EXPECT_EQ(7, c1.y);

  tag_position mid{1, 2};
  EXPECT_EQ(NV_ERR_LATITUDE, nv_MiddlePosition(&badLat, &ok, &mid));
  EXPECT_EQ(NV_ERR_LONGITUDE, nv_MiddlePosition(&ok, &badLon, &mid));
  EXPECT_EQ(1.0, mid.lat);

  NV_RANGE_BEARING rb{5, 5};
  EXPECT_EQ(NV_ERR_ANGLE, nv_CalcRngBrg(&kOrigin, &kOrigin, kNaN, &rb));
  EXPECT_EQ(5.0, rb.range);

  const NV_GEOGRAPHIC gLat{10, kNaN, 0, 10, 0, 0}, gLon{10, 0, 0, 10, 0, kNaN};
  POINT pt{};
  EXPECT_EQ(NV_ERR_LATITUDE, nv_GeographicToMeters(&pt, &gLat));
  EXPECT_EQ(NV_ERR_LONGITUDE, nv_GeographicToMeters(&pt, &gLon));

  // The time to go: a speed that is no number is too slow, a distance that
  // is none is refused; the hours of a vast distance saturate.
  NV_TIME_TO_GO t{1, 1, 1};
  const double dNaN = kNaN, dTen = 10, dVast = 1e300;
  EXPECT_EQ(NV_WARN_SLOW, nv_CalcTimeToGo(&dTen, kNaN, &t));
  EXPECT_EQ(0, t.hours);
  EXPECT_EQ(NV_ERR_DISTANCE, nv_CalcTimeToGo(&dNaN, 5, &t));
  EXPECT_EQ(NV_WARN_FAR, nv_CalcTimeToGo(&dVast, 0.1, &t));
  EXPECT_EQ(2147483647, t.hours);

  EXPECT_EQ(NV_ERR_DISTANCE, nv_DieselConsumption(kNaN, 10, 100, &d));
  EXPECT_EQ(NV_ERR_RATING, nv_DieselConsumption(10, 10, kNaN, &d));
  EXPECT_EQ(NV_WARN_SLOW, nv_DieselConsumption(10, kNaN, 100, &d));
  EXPECT_EQ(NV_ERR_LATITUDE, nv_DistCorrection(kNaN, &d));
  EXPECT_EQ(0.0, d);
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

// Positions reached from others: a leg sailed from a point, the square
// around one, the mid-point of two.
TEST(NavMath, DerivedPositions) {
  auto metres = [](double lat, double lon) {
    POINT pt{};
    const tag_position pos{lat, lon};
    EXPECT_EQ(NV_OK, nv_DegrToMeter(&pos, &pt));
    return pt;
  };
  struct Leg {
    POINT origin;
    double range, bearing;
    U32 code;
    double lat, lon;  // where the leg ends (checked as metres)
  };
  const Leg legs[] = {
      {{0, 0}, 60, 0, NV_OK, 1, 0},
      {{0, 0}, 60, 90, NV_OK, 0, 1},
      {{0, 0}, 60, 180, NV_OK, -1, 0},
      {{0, 0}, 60, 270, NV_OK, 0, -1},
      {{0, 0}, 60, -90, NV_OK, 0, -1},  // a negative bearing sails as 270
      {{0, 0}, 60, 360, NV_OK, 1, 0},   // a full turn as 0
      {{0, 0}, 60, -360, NV_OK, 1, 0},
      {{0, 0}, 0, 45, NV_OK, 0, 0},
      {metres(60, 179.5), 30, 90, NV_OK, 60, -179.5},  // across 180: one degree at 60 N is 30 nm
      {{0, 0}, 60, 360.5, NV_ERR_ANGLE, 0, 0},
      {{0, 0}, -1, 0, NV_ERR_DISTANCE, 0, 0},
      {{0, 0}, 21600.5, 0, NV_ERR_DISTANCE, 0, 0},
      {{0, 15433200}, 1, 0, NV_ERR_LATITUDE, 0, 0},
      {{0, 15433199}, 1, 0, NV_ERR_LATITUDE, 0, 0},  // passes the first check, not the conversion
      {{20038301, 0}, 1, 0, NV_ERR_LONGITUDE, 0, 0},
      {metres(79, 0), 120, 0, NV_ERR_LATITUDE, 0, 0},  // ends at 81 N
  };
  for (const Leg& l : legs) {
    POINT dest{7, 7};
    EXPECT_EQ(l.code, nv_PolarToGeographic(l.origin, tag_polar{l.range, l.bearing}, &dest)) << l.bearing;
    if (l.code != NV_OK) continue;
    const POINT want = metres(l.lat, l.lon);
    EXPECT_NEAR(want.x, dest.x, 2) << l.bearing << " " << l.range;
    EXPECT_NEAR(want.y, dest.y, 2) << l.bearing << " " << l.range;
  }
  // A leg comes back as nearly its own bearing and length: the leg is sailed
  // on the mean latitude, the bearing measured on the projection.
  for (double bearing : {10.0, 80.0, 100.0, 170.0, 190.0, 260.0, 280.0, 350.0}) {
    const POINT origin = metres(-35, 20);
    POINT dest{};
    ASSERT_EQ(NV_OK, nv_PolarToGeographic(origin, tag_polar{300, bearing}, &dest)) << bearing;
    NV_RANGE_BEARING rb{};
    ASSERT_EQ(NV_OK, nv_CalcRngBrg(&origin, &dest, 0, &rb));
    EXPECT_NEAR(bearing, rb.bearing, 0.05);
    EXPECT_NEAR(300, rb.range, 1.5);
    // The variation turns the bearing only.
    NV_RANGE_BEARING magnetic{};
    ASSERT_EQ(NV_OK, nv_CalcRngBrg(&origin, &dest, 15, &magnetic));
    EXPECT_NEAR(nv_RoundTo360(rb.bearing - 15), magnetic.bearing, 1e-9);
    EXPECT_EQ(rb.range, magnetic.range);
  }

  POINT c1{7, 7}, c2{7, 7};
  ASSERT_EQ(NV_OK, nv_CenteredSquare(POINT{0, 0}, 60, &c1, &c2));
  EXPECT_EQ(metres(-1, -1).x, c1.x);
  EXPECT_EQ(metres(-1, -1).y, c1.y);
  EXPECT_EQ(metres(1, 1).x, c2.x);
  EXPECT_EQ(metres(1, 1).y, c2.y);
  ASSERT_EQ(NV_OK, nv_CenteredSquare(metres(0, 179.5), 60, &c1, &c2));
  EXPECT_NEAR(metres(0, -179.5).x, c2.x, 1);  // the east corner lies across 180
  c2 = POINT{7, 7};
  EXPECT_EQ(NV_ERR_LATITUDE, nv_CenteredSquare(metres(-79.5, 0), 60, &c1, &c2));
  EXPECT_EQ(7, c2.x);  // no second corner after a failed first

  struct Mid {
    tag_position a, b;
    double lat, lon;
  };
  const Mid mids[] = {
      {{10, 170}, {20, -170}, 15, 180}, {{0, -170}, {0, 170}, 0, 180}, {{0, 10}, {0, -10}, 0, 0},
      {{0, 100}, {0, -60}, 0, 20},     // 160 degrees apart through 0: the plain mean
      {{0, 120}, {0, -100}, 0, -170},  // 140 apart through 180
  };
  for (const Mid& m : mids) {
    tag_position mid{};
    ASSERT_EQ(NV_OK, nv_MiddlePosition(&m.a, &m.b, &mid));
    EXPECT_DOUBLE_EQ(m.lat, mid.lat);
    EXPECT_NEAR(m.lon, mid.lon, 1e-12) << m.a.lon << " " << m.b.lon;
  }
  POINT a = metres(10, 170), b = metres(20, -170), mid{};
  ASSERT_EQ(NV_OK, nv_MiddleMMPosition(&a, &b, &mid));
  EXPECT_NEAR(20038297, std::abs(mid.x), 1);
  const POINT far{0, 15433199};
  EXPECT_EQ(NV_ERR_LATITUDE, nv_MiddleMMPosition(&a, &far, &mid));
}

TEST(NavMath, AnglesAndCircles) {
  struct Row {
    double a, round, coangle;
  };
  const Row rows[] = {
      {-10, 350, -10}, {360, 0, 0},     {190, 190, -170},  {-190, 170, 170},
      {725, 5, 5},     {180, 180, 180}, {-180, 180, -180},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(r.round, nv_RoundTo360(r.a)) << r.a;
    EXPECT_DOUBLE_EQ(r.coangle, nv_Coangle(r.a)) << r.a;
  }
  EXPECT_DOUBLE_EQ(350, nv_MagHead(5, 15));
  EXPECT_DOUBLE_EQ(20, nv_MagHead(5, -15));
  EXPECT_DOUBLE_EQ(20, nv_TrueHead(5, 15));
  EXPECT_DOUBLE_EQ(350, nv_TrueHead(5, -15));
  struct Around {
    S32 x, r;
  };
  // One turn of x is 360 degrees at the x scale, to the metre.
  constexpr S32 kTurn = 40076594;
  const Around arounds[] = {
      {0, 0},
      {100, 100},
      {-100, kTurn - 100},
      {kTurn - 1, kTurn - 1},
      {kTurn, 0},
      {kTurn + 100, 100},
      {2 * kTurn + 100, 100},
      {-kTurn - 100, kTurn - 100},
      {-2147483647 - 1, kTurn - 2147483647 % kTurn - 1},  // no magnitude in 32 bits
  };
  for (const Around& r : arounds) {
    EXPECT_EQ(r.r, nv_AllAround(r.x)) << r.x;
  }
}

TEST(NavMath, SexagesimalPositions) {
  struct Row {
    int deg, min, sec;
    U32 code;
    double out;
  };
  const Row rows[] = {
      {10, 30, 36, NV_OK, 10.51},   {-10, 30, 36, NV_OK, -10.51},  {0, -30, 0, NV_OK, -0.5},
      {360, 0, 0, NV_OK, 360},      {360, 1, 0, NV_ERR_ANGLE, 0},  {361, 0, 0, NV_ERR_ANGLE, 0},
      {10, 60, 0, NV_ERR_ANGLE, 0}, {10, 0, -60, NV_ERR_ANGLE, 0}, {-2147483647 - 1, 0, 0, NV_ERR_ANGLE, 0},
  };
  for (const Row& r : rows) {
    double out = -7;
    EXPECT_EQ(r.code, nv_SessToDecm(r.deg, r.min, r.sec, &out)) << r.deg << " " << r.min;
    EXPECT_NEAR(r.out, out, 1e-12) << r.deg << " " << r.min;
  }
  // Degrees and minutes to metres and back.
  const NV_GEOGRAPHIC g{-41, -30, 0, 70, 15, 0};
  POINT pt{};
  ASSERT_EQ(NV_OK, nv_GeographicToMeters(&pt, &g));
  NV_GEOGRAPHIC back{};
  ASSERT_EQ(NV_OK, nv_MetersToGeographic(&pt, &back));
  EXPECT_EQ(-41, back.latDeg);
  EXPECT_NEAR(-30, back.latMin, 1e-3);
  EXPECT_EQ(70, back.lonDeg);
  EXPECT_NEAR(15, back.lonMin, 1e-3);
  EXPECT_EQ(0, back.lonSec);
  const NV_GEOGRAPHIC badMin{10, 60, 0, 0, 0, 0}, badSec{10, 0, 0, 0, 0, -60};
  EXPECT_EQ(NV_ERR_LATITUDE, nv_GeographicToMeters(&pt, &badMin));
  EXPECT_EQ(NV_ERR_LONGITUDE, nv_GeographicToMeters(&pt, &badSec));
  const POINT far{0, 15433199};
  back.latDeg = 7;
  EXPECT_EQ(NV_ERR_LATITUDE, nv_MetersToGeographic(&far, &back));
  EXPECT_EQ(7, back.latDeg);
}

TEST(NavMath, TimeFuelAndUnits) {
  struct Time {
    double distance, speed;
    U32 code;
    S32 h;
    S8 m, s;
  };
  const Time times[] = {
      {10, 4, NV_OK, 2, 30, 0},
      {10, -4, NV_OK, 2, 30, 0},  // the speed's magnitude
      {1, 7, NV_OK, 0, 8, 34},
      {10, 0.05, NV_WARN_SLOW, 0, 0, 0},
      {-1, 5, NV_ERR_DISTANCE, 0, 0, 0},
      {0, 5, NV_OK, 0, 0, 0},
      {30000, 10, NV_WARN_FAR, 3000, 0, 0},
  };
  for (const Time& t : times) {
    NV_TIME_TO_GO out{9, 9, 9};
    EXPECT_EQ(t.code, nv_CalcTimeToGo(&t.distance, t.speed, &out)) << t.distance << " " << t.speed;
    EXPECT_EQ(t.h, out.hours) << t.distance << " " << t.speed;
    EXPECT_EQ(t.m, out.minutes) << t.distance << " " << t.speed;
    EXPECT_EQ(t.s, out.seconds) << t.distance << " " << t.speed;
  }
  double d = -1;
  EXPECT_EQ(NV_OK, nv_DieselConsumption(100, 10, 50, &d));
  EXPECT_EQ(95.0, d);
  EXPECT_EQ(NV_WARN_FAR, nv_DieselConsumption(30000, 10, 50, &d));
  EXPECT_EQ(28500.0, d);
  EXPECT_EQ(NV_ERR_DISTANCE, nv_DieselConsumption(-1, 10, 50, &d));
  EXPECT_EQ(NV_ERR_RATING, nv_DieselConsumption(100, 10, 0, &d));
  EXPECT_EQ(NV_WARN_SLOW, nv_DieselConsumption(100, 0, 50, &d));
  EXPECT_EQ(NV_WARN_FAR, nv_DieselConsumption(30000, 0, 50, &d));

  S32 e = -1;
  for (const auto& [x, want] :
       {std::pair{0, 0}, {-5, 0}, {1, 0}, {2, 1}, {3, 2}, {1024, 10}, {1448, 10}, {1449, 11}}) {
    EXPECT_EQ(NV_OK, nv_ExpOfTwo(x, &e));
    EXPECT_EQ(want, e) << x;
  }
  struct Corr {
    double lat;
    U32 code;
    double out;
  };
  for (const Corr& c :
       {Corr{0, NV_OK, 1.0015}, Corr{-0.4, NV_OK, 1.0015}, Corr{0.5, NV_OK, 1.0013},
        Corr{45.2, NV_OK, 0.7051}, Corr{-80, NV_OK, 0.1707}, Corr{80.1, NV_ERR_LATITUDE, 0}}) {
    EXPECT_EQ(c.code, nv_DistCorrection(c.lat, &d)) << c.lat;
    EXPECT_EQ(c.out, d) << c.lat;
  }
  EXPECT_DOUBLE_EQ(3.048000000012192, nv_FeetMeters(10, 1));
  EXPECT_DOUBLE_EQ(32.80839895, nv_FeetMeters(10, 0));
  EXPECT_DOUBLE_EQ(18.280867578532185, nv_FathomsMeters(10, -1));
  EXPECT_DOUBLE_EQ(5.4701999, nv_FathomsMeters(10, 0));
  EXPECT_DOUBLE_EQ(5.398780945933315, nv_NMilesKilometers(10, 1));
  EXPECT_DOUBLE_EQ(18.522700032, nv_NMilesKilometers(10, 0));
  EXPECT_DOUBLE_EQ(8.686663045037588, nv_NMilesTMiles(10, 1));
  EXPECT_DOUBLE_EQ(11.511900425, nv_NMilesTMiles(10, 0));
  EXPECT_DOUBLE_EQ(2.6420009458363386, nv_LitersGallons(10, 1));
  EXPECT_DOUBLE_EQ(37.8501, nv_LitersGallons(10, 0));

  char buf[8] = "xxxxxxx";
  EXPECT_EQ(buf, ut_strcpy(buf, "abc"));
  EXPECT_STREQ("abc", buf);
  EXPECT_EQ('x', buf[4]);
}

// The unit's projection and rhumb line against an independent rhumb line
// on the International ellipsoid (a 6378388 m, f 1/297), over legs of 1 to
// 5000 nm anywhere within 79.8 degrees: the bearing holds to 0.01 degrees
// from 10 nm (to 0.05 from 1 nm, where whole metres tell), the distance to
// 0.6 % (the unit's mile is a minute of latitude, not 1852 m).
TEST(NavMath, RhumbLinesAgainstTheEllipsoid) {
  const double a = 6378388.0, f = 1 / 297.0, e2 = f * (2 - f), e = std::sqrt(e2), n = f / (2 - f);
  const double kRad = M_PI / 180;
  auto psi = [&](double phi) { return std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi)); };
  auto meridian = [&](double phi) {  // arc length from the equator
    return a / (1 + n) *
           ((1 + n * n / 4 + n * n * n * n / 64) * phi - 1.5 * (n - n * n * n / 8) * std::sin(2 * phi) +
            15.0 / 16 * (n * n - n * n * n * n / 4) * std::sin(4 * phi) -
            35.0 / 48 * n * n * n * std::sin(6 * phi) + 315.0 / 512 * n * n * n * n * std::sin(8 * phi));
  };
  int nLegs = 0;
  for (double lat0 : {-79.0, -60.0, -33.3, -5.0, 0.0, 12.5, 45.0, 70.0, 79.5}) {
    for (double lon0 : {-179.9, -75.0, 3.3, 120.0, 179.95}) {
      for (double dist : {1.0, 3.0, 10.0, 50.0, 400.0, 2000.0, 5000.0}) {
        for (double brg = 0; brg < 360; brg += 22.5 + 0.37) {
          // The far end from a plain spherical rhumb step; the leg is whatever
          // the two ends make on the ellipsoid.
          const double lat1 = lat0 + dist / 60 * std::cos(brg * kRad);
          if (std::fabs(lat1) > 79.8) continue;
          const double dPsi0 =
              std::log(std::tan(M_PI / 4 + lat1 * kRad / 2)) - std::log(std::tan(M_PI / 4 + lat0 * kRad / 2));
          const double dLon = std::fabs(lat1 - lat0) > 1e-9
                                  ? std::tan(brg * kRad) * dPsi0 / kRad
                                  : dist / 60 * std::sin(brg * kRad) / std::cos(lat0 * kRad);
          if (std::fabs(dLon) > 179) continue;
          const double lon1 = std::remainder(lon0 + dLon, 360.0);
          // The test's own rhumb line.
          const double p0 = lat0 * kRad, p1 = lat1 * kRad;
          const double dl = std::remainder(lon1 - lon0, 360.0) * kRad, dp = psi(p1) - psi(p0);
          const double wantBrg = std::fmod(std::atan2(dl, dp) / kRad + 360, 360);
          const double dm = meridian(p1) - meridian(p0);
          const double parallel = a * std::cos(p0) / std::sqrt(1 - e2 * std::sin(p0) * std::sin(p0));
          const double q = std::fabs(dp) > 1e-15 ? dm / dp : parallel;  // metres per unit of psi
          const double wantNm = std::hypot(dm, q * dl) / 1852;
          if (wantNm < 1 || wantNm > 5000) continue;

          const tag_position from{lat0, lon0}, to{lat1, lon1};
          POINT ptFrom{}, ptTo{};
          ASSERT_EQ(NV_OK, nv_DegrToMeter(&from, &ptFrom));
          ASSERT_EQ(NV_OK, nv_DegrToMeter(&to, &ptTo));
          double course = -1, nm = -1;
          ASSERT_TRUE(nv_RouteAngle(&ptFrom, &ptTo, &course) & 0xF0000000u);
          ASSERT_EQ(NV_OK, nv_CalcDistance(&from, &to, course, &nm));
          double diff = std::fabs(course - wantBrg);
          diff = std::min(diff, 360 - diff);
          EXPECT_LE(diff, wantNm >= 10 ? 0.01 : 0.05)
              << lat0 << " " << lon0 << " -> " << lat1 << " " << lon1 << " (" << wantNm << " nm)";
          EXPECT_NEAR(1.0, nm / wantNm, 0.006)
              << lat0 << " " << lon0 << " -> " << lat1 << " " << lon1 << " course " << course;
          ++nLegs;
        }
      }
    }
  }
  EXPECT_GT(nLegs, 1000);  // the grid reached its legs
}

}  // namespace

}  // namespace test_navmath
