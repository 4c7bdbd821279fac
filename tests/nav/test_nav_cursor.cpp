// The chart and bird's-eye cursor and the marks, run in the test's thread:
// the steps of the pad, course-up, the wrap round the globe and the
// latitude band, the snap onto a waypoint and the repeats it sits out, the
// bird's-eye moves and turns, the keys of the navigation views, the
// cursor's bearing and distance, and every kind of mark.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <cerrno>

#include "kernel/l_sema.h"
#include "manager/t_nav_group.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "nav/navmath.h"
#include "nav_fixture.h"
#include "navdata/t_nav_group_data.h"
#include "platform/h_file.h"
#include "support/nav_dateline.h"
#include "support/threads_check.h"

namespace test_nav_cursor {

SUPPORT_TESTS_START_THREADS();

using namespace navtest;

namespace {

constexpr S32 kX = -9350309;
constexpr S32 kY = 4030779;
constexpr S32 kScale = 32768;  // "ICPM": 32 mercator metres a pixel
constexpr S32 kPixel = 32;
constexpr U16 kNone = 0xFFFF;

POINT Cursor() { return POINT{s32(DBID_ICLN), s32(DBID_ICLT)}; }
bool Active() {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(DBID_ICAC, &b, nullptr, nullptr) && b;
}

class NavCursor : public NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    T_NAV_ALARM_vClearForTest();
    T_NAV_GROUP_vClearNavCalls();
    View(CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    PutS32(DBID_ICPM, kScale);
    PutU32(DBID_SCUV, FALSE);
    PutFloat(DBID_ICHH, 0.0f);
    PutU32(DBID_IDTM, 2000000);
    Boat(kX, kY);
    Motion(0.0f, 0.0f);
    Clicks();
    AlarmMail();
    KeyMail();
    MenuMail();
  }
  static void View(S32 view, S32 split) {
    PutS32(DBID_CVEW, view);
    PutS32(DBID_CVAS, split);
  }
  // The cursor active at a point with a heading.
  static void Place(POINT pt, float fHeading = 0.0f) {
    H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    PutS32(DBID_ICLT, pt.y);
    PutS32(DBID_ICLN, pt.x);
    PutFloat(DBID_ICHD, fHeading);
  }
  static void Down(CURSOR_POSITION e, U32 n) { T_NAV_vHandleCursor(e, n, KEY_DOWN); }
  static void Up(CURSOR_POSITION e, U32 n) { T_NAV_vHandleCursor(e, n, KEY_UP); }
};

// --- the chart rule ------------------------------------------------------------------

TEST_F(NavCursor, FirstPressPutsTheCursorOnePixelFromTheBoatAndTakesExit) {
  ASSERT_FALSE(Active());
  Down(CURSOR_EAST, 1);
  EXPECT_TRUE(Active());
  EXPECT_EQ(Cursor().x, kX + kPixel);
  EXPECT_EQ(Cursor().y, kY);
  EXPECT_EQ(Clicks(), "G");
  bool bExit = false;
  for (const KEY_REQ& k : KeyMail()) {
    bExit = bExit || (k.bRegister && k.keys == KEY_EXIT && k.mailbox == M_NAV && k.state == KEY_DOWN &&
                      k.usage == REGISTER_VIEW && k.mode == NOT_CURSOR_KEY && !k.repeat);
  }
  EXPECT_TRUE(bExit) << "EXIT goes to the navigation task while the cursor is on";
  // The readouts follow: degrees, bearing and distance from the boat.
  EXPECT_NEAR(f32(DBID_ICBH), 90.0f, 0.01f);
  EXPECT_NEAR(f32(DBID_ICBD), 26.5f, 1.0f) << "32 mercator metres near 34 degrees north";
  tag_position pos{};
  const POINT pt = Cursor();
  nv_MeterToDegr(&pt, &pos);
  EXPECT_NEAR(f32(DBID_ICTD), pos.lat, 1e-4);
  EXPECT_NEAR(f32(DBID_ICND), pos.lon, 1e-4);
  EXPECT_EQ(u32(DBID_ICWP), kNone);
}

TEST_F(NavCursor, RepeatsStepFurtherTheLongerThePadIsHeld) {
  struct Case {
    U32 count;
    S32 pixels;
  } const cases[] = {{1, 1}, {2, 7}, {3, 13}, {10, 55}, {11, 57}, {12, 59}, {30, 95}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.count);
    Place(POINT{kX, kY});
    Clicks();
    Down(CURSOR_EAST, c.count);
    EXPECT_EQ(Cursor().x - kX, c.pixels * kPixel);
    EXPECT_EQ(Cursor().y, kY);
    EXPECT_EQ(Clicks(), c.count == 1 ? "G" : "") << "only a fresh press clicks";
  }
}

TEST_F(NavCursor, EveryDirectionOfThePad) {
  struct Case {
    CURSOR_POSITION e;
    S32 dx, dy;
  } const cases[] = {{CURSOR_NORTH, 0, 1},       {CURSOR_NORTH_EAST, 1, 1}, {CURSOR_EAST, 1, 0},
                     {CURSOR_SOUTH_EAST, 1, -1}, {CURSOR_SOUTH, 0, -1},     {CURSOR_SOUTH_WEST, -1, -1},
                     {CURSOR_WEST, -1, 0},       {CURSOR_NORTH_WEST, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.e);
    Place(POINT{kX, kY});
    Down(c.e, 2);
    EXPECT_EQ(Cursor().x - kX, c.dx * 7 * kPixel);
    EXPECT_EQ(Cursor().y - kY, c.dy * 7 * kPixel);
  }
  // No direction: the event does nothing, not even a click.
  Place(POINT{kX, kY});
  Clicks();
  Down(CURSOR_ILLEGAL, 1);
  EXPECT_EQ(Cursor().x, kX);
  EXPECT_EQ(Clicks(), "");
}

TEST_F(NavCursor, AtMoreThanAPixelAMetreAStepIsAtLeastAMetre) {
  // 4 pixels a metre: a one-pixel step would be a quarter metre, which the
  // integer metres drop.
  PutS32(DBID_ICPM, 4 << 20);
  Place(POINT{kX, kY});
  Down(CURSOR_NORTH, 1);
  EXPECT_EQ(Cursor().y - kY, 1);
  PutS32(DBID_ICPM, 1 << 20);
  Place(POINT{kX, kY});
  Down(CURSOR_NORTH, 1);
  EXPECT_EQ(Cursor().y - kY, 1);
}

TEST_F(NavCursor, CourseUpTurnsTheMoveByTheCursorsHeading) {
  PutU32(DBID_SCUV, TRUE);
  Place(POINT{kX, kY}, 90.0f);
  Down(CURSOR_NORTH, 2);
  EXPECT_NEAR(Cursor().x - kX, 7 * kPixel, 1);
  EXPECT_NEAR(Cursor().y - kY, 0, 1);
  Place(POINT{kX, kY}, 180.0f);
  Down(CURSOR_EAST, 2);
  EXPECT_NEAR(Cursor().x - kX, -7 * kPixel, 1);
  EXPECT_NEAR(Cursor().y - kY, 0, 1);
  // North-up ignores the heading.
  PutU32(DBID_SCUV, FALSE);
  Place(POINT{kX, kY}, 90.0f);
  Down(CURSOR_NORTH, 2);
  EXPECT_EQ(Cursor().x, kX);
  EXPECT_EQ(Cursor().y - kY, 7 * kPixel);
}

// A step across the 180-degree meridian lands where the same step lands
// across the prime meridian: longitudes 180 and -180 are one meridian.
TEST_F(NavCursor, AStepAcrossTheDateLineGoesAsFarAsAnywhere) {
  const SUPPORT_NAV_DATE_LINE line = SUPPORT_NAV_sDateLine();
  ASSERT_EQ(line.u32Result, NV_OK);
  const POINT ptEast180 = line.ptEast, ptWest180 = line.ptWest;
  struct Case {
    S32 offset;  // metres from the meridian, before the step
    CURSOR_POSITION e;
    U32 n;  // key repeats
  } const cases[] = {
      {-10, CURSOR_EAST, 1}, {-1, CURSOR_EAST, 1}, {0, CURSOR_EAST, 1},
      {10, CURSOR_WEST, 1},  {1, CURSOR_WEST, 1},  {-20, CURSOR_EAST, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " direction " << c.e << " repeats " << c.n);
    // Across the prime meridian: how far the step goes.
    Place(POINT{c.offset, kY});
    Down(c.e, c.n);
    const S32 s32Step = Cursor().x - c.offset;
    ASSERT_NE(s32Step, 0);
    ASSERT_EQ(Cursor().y, kY);
    // The same across the 180-degree meridian, from its west or east side.
    const S32 x0 = c.offset <= 0 ? ptEast180.x + c.offset : ptWest180.x + c.offset;
    Place(POINT{x0, kY});
    Down(c.e, c.n);
    const S32 x1 = c.offset + s32Step;
    EXPECT_EQ(Cursor().x, x1 > 0 ? ptWest180.x + x1 : ptEast180.x + x1);
    EXPECT_EQ(Cursor().y, kY);
  }
}

TEST_F(NavCursor, WrapsRoundTheGlobeAndStopsAtTheLatitudeBand) {
  struct Case {
    S32 x0;
    CURSOR_POSITION e;
    S32 x1;
  } const cases[] = {
      {20038300 - 10, CURSOR_EAST, 20038300 - 10 + kPixel - NV_CIRCUMFERENCE_X},
      {-20038300 + 10, CURSOR_WEST, -20038300 + 10 - kPixel + NV_CIRCUMFERENCE_X},
      // Far outside (damaged entries): wrapped twice.
      {70000000, CURSOR_EAST, 70000000 + kPixel - 2 * NV_CIRCUMFERENCE_X},
      {-70000000, CURSOR_WEST, -70000000 - kPixel + 2 * NV_CIRCUMFERENCE_X},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.x0);
    Place(POINT{c.x0, kY});
    Clicks();
    Down(c.e, 1);
    EXPECT_EQ(Cursor().x, c.x1);
    EXPECT_EQ(Clicks(), "G");
  }
  for (S32 sign : {1, -1}) {
    SCOPED_TRACE(testing::Message() << "latitude sign " << sign);
    Place(POINT{kX, sign * (15433198 - 10)});
    Clicks();
    Down(sign > 0 ? CURSOR_NORTH : CURSOR_SOUTH, 1);
    EXPECT_EQ(Cursor().y, sign * 15433198);
    EXPECT_EQ(Clicks(), "B");
    // A repeat against the band: the bad click alone.
    Down(sign > 0 ? CURSOR_NORTH : CURSOR_SOUTH, 3);
    EXPECT_EQ(Cursor().y, sign * 15433198);
    EXPECT_EQ(Clicks(), "B");
  }
}

TEST_F(NavCursor, SnapsOntoAWaypointWhenReleasedNearIt) {
  const U16 w = Waypoint(kX + 6 * kPixel, kY, "NEAR");
  Down(CURSOR_EAST, 1);  // the cursor one pixel east of the boat, five from the waypoint
  ASSERT_EQ(Cursor().x, kX + kPixel);
  Clicks();
  Up(CURSOR_EAST, 1);  // what the 600 ms snap timer hands on
  EXPECT_EQ(Cursor().x, kX + 6 * kPixel);
  EXPECT_EQ(u32(DBID_ICWP), w);
  EXPECT_EQ(Clicks(), "") << "a release clicks only at the band";
  // A short press leaves it by one pixel; the release comes back.
  Down(CURSOR_EAST, 1);
  EXPECT_EQ(Cursor().x, kX + 7 * kPixel);
  EXPECT_EQ(u32(DBID_ICWP), kNone);
  Up(CURSOR_EAST, 1);
  EXPECT_EQ(Cursor().x, kX + 6 * kPixel);
  EXPECT_EQ(u32(DBID_ICWP), w);
  // Released beyond the search's reach (10 pixels), the cursor stays.
  Place(POINT{kX + 6 * kPixel + 12 * kPixel, kY});
  Up(CURSOR_EAST, 1);
  EXPECT_EQ(Cursor().x, kX + 18 * kPixel);
  EXPECT_EQ(u32(DBID_ICWP), kNone);
}

TEST_F(NavCursor, SnappedTheCursorSitsOutFourRepeats) {
  const U16 w = Waypoint(kX + 3 * kPixel, kY, "REST");
  Place(POINT{kX, kY});
  Up(CURSOR_EAST, 3);  // snapped at repeat 3
  ASSERT_EQ(u32(DBID_ICWP), w);
  for (U32 n = 4; n <= 7; ++n) {
    Down(CURSOR_EAST, n);
    EXPECT_EQ(Cursor().x, kX + 3 * kPixel) << "repeat " << n << " rests";
    EXPECT_EQ(u32(DBID_ICWP), w);
  }
  Down(CURSOR_EAST, 8);  // moves on as a fresh step
  EXPECT_EQ(Cursor().x, kX + 4 * kPixel);
  EXPECT_EQ(u32(DBID_ICWP), kNone);
  Down(CURSOR_EAST, 9);  // the second step of the run
  EXPECT_EQ(Cursor().x, kX + 11 * kPixel);
}

TEST_F(NavCursor, SnappedItSnapsAgainOnlyMoreThanSixPixelsOn) {
  struct Case {
    S32 secondPixels;  // the second waypoint east of the first
    bool bSnap;
  } const cases[] = {{9, true}, {5, false}};
  S32 base = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "second waypoint " << c.secondPixels << " pixels on");
    base += 200;  // each case far from the last one's waypoints
    const U16 w1 = Waypoint(kX + base * kPixel, kY, "FIRST");
    const U16 w2 = Waypoint(kX + (base + c.secondPixels) * kPixel, kY, "SECOND");
    Place(POINT{kX + (base - 1) * kPixel, kY});
    Down(CURSOR_EAST, 1);  // a fresh press onto the first
    Up(CURSOR_EAST, 2);    // snapped there at repeat 2
    ASSERT_EQ(u32(DBID_ICWP), w1);
    Down(CURSOR_EAST, 7);  // the fifth repeat after: one pixel on
    Down(CURSOR_EAST, 8);  // then seven
    ASSERT_EQ(Cursor().x, kX + (base + 8) * kPixel);
    Up(CURSOR_EAST, 9);
    if (c.bSnap) {
      EXPECT_EQ(u32(DBID_ICWP), w2);
      EXPECT_EQ(Cursor().x, kX + (base + c.secondPixels) * kPixel);
    } else {
      EXPECT_EQ(u32(DBID_ICWP), kNone);
      EXPECT_EQ(Cursor().x, kX + (base + 8) * kPixel);
    }
  }
}

TEST_F(NavCursor, RefusedOutsideTheChartWithoutBoatOrScale) {
  struct Case {
    const char* what;
    void (*arrange)();
  } const cases[] = {
      {"a sonar view", [] { PutS32(DBID_CVEW, SONAR_VIEW_PRIORITY); }},
      {"the sonar pane of chart plus 2-D",
       [] { PutS32(DBID_CVEW, CHART_PLUS_2D_VIEW_PRIORITY), PutS32(DBID_CVAS, SPLIT_LEFT_WINDOW); }},
      {"no course", [] { H_DATABASE_vDeleteEntry(DBID_IHDG); }},
      {"no boat", [] { H_DATABASE_vDeleteEntry(DBID_ILAT); }},
      {"no chart scale", [] { H_DATABASE_vDeleteEntry(DBID_ICPM); }},
      {"a chart scale of 0", [] { PutS32(DBID_ICPM, 0); }},
      {"no bird's-eye scale",
       [] { PutS32(DBID_CVEW, BIRDS_EYE_VIEW_PRIORITY), H_DATABASE_vDeleteEntry(DBID_IBPM); }},
      {"a bird's-eye scale of 0", [] { PutS32(DBID_CVEW, BIRDS_EYE_VIEW_PRIORITY), PutS32(DBID_IBPM, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.arrange();
    Down(CURSOR_EAST, 1);
    EXPECT_EQ(Clicks(), "B");
    EXPECT_FALSE(Active()) << "nothing changed";
    EXPECT_FALSE(exists(DBID_ICLN));
  }
}

// --- the bird's-eye rule ---------------------------------------------------------------

TEST_F(NavCursor, BirdsEyeMovesAlongItsHeadingAndTurns) {
  View(BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  PutS32(DBID_IBPM, 14 << 14);  // "SNBS" 18 without a readout column: 8 pixels are 36 metres
  struct Step {
    CURSOR_POSITION e;
    S32 dx, dy;
    float heading;
  } const steps[] = {
      {CURSOR_NORTH, 0, 36, 0.0f},  {CURSOR_EAST, 0, 36, 3.0f},        {CURSOR_WEST, 0, 36, 0.0f},
      {CURSOR_WEST, 0, 36, 357.0f}, {CURSOR_NORTH_EAST, -2, 72, 0.0f}, {CURSOR_SOUTH, -2, 36, 0.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "direction " << s.e);
    Down(s.e, 1);
    EXPECT_TRUE(Active());
    EXPECT_EQ(Cursor().x - kX, s.dx);
    EXPECT_EQ(Cursor().y - kY, s.dy);
    EXPECT_NEAR(f32(DBID_ICHD), s.heading, 1e-4);
    EXPECT_EQ(Clicks(), "G");
  }
  // Released: the active cursor is written again, without a click for a repeat.
  Up(CURSOR_NORTH, 2);
  EXPECT_EQ(Cursor().y - kY, 36);
  EXPECT_EQ(Clicks(), "");
  // With the cursor off, a release does nothing.
  H_DATABASE_bUpdateValueBoolean(DBID_ICAC, FALSE, P_NORMAL);
  H_DATABASE_vDeleteEntry(DBID_ICLT);
  Up(CURSOR_NORTH, 1);
  EXPECT_FALSE(exists(DBID_ICLT));
  // The left pane of the chart-plus-bird's-eye view follows the same rule,
  // starting from the boat and its heading.
  View(CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  Motion(90.0f, 0.0f);
  Down(CURSOR_NORTH, 1);
  EXPECT_EQ(Cursor().x - kX, 36);
  EXPECT_EQ(Cursor().y, kY);
}

// --- the keys of the navigation views ------------------------------------------------------

TEST_F(NavCursor, ViewKeysFollowTheViewAndPane) {
  struct Case {
    S32 view, split;
    bool bNav;
  } const cases[] = {
      {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true},
      {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false},
      {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, false},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true},
      {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true},
  };
  bool bRegistered = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.split);
    T_NAV_vCheckKeyRegistration(LAYER_ID(c.view), SPLIT_WINDOW_TYPE(c.split));
    const std::vector<KEY_REQ> keys = KeyMail();
    if (c.bNav && !bRegistered) {
      ASSERT_EQ(keys.size(), 3u);
      EXPECT_TRUE(keys[0].bRegister && keys[0].keys == (32u | 64u) && keys[0].state == KEY_CHANGE &&
                  !keys[0].repeat);
      EXPECT_TRUE(keys[1].bRegister && keys[1].keys == 512u && keys[1].state == KEY_DOWN);
      EXPECT_TRUE(keys[2].bRegister && keys[2].keys == KEY_CURSOR && keys[2].state == KEY_CHANGE &&
                  keys[2].repeat && keys[2].accelerate && keys[2].mode == CURSOR_8);
      for (const KEY_REQ& k : keys) EXPECT_TRUE(k.mailbox == M_NAV && k.usage == REGISTER_VIEW);
    } else if (!c.bNav && bRegistered) {
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_FALSE(keys[0].bRegister);
      EXPECT_EQ(keys[0].keys, 624u);
    } else {
      EXPECT_TRUE(keys.empty()) << "no change, no request";
    }
    bRegistered = c.bNav;
  }
}

// --- bearing and distance -------------------------------------------------------------------

// The rhumb line on the International ellipsoid, the test's own.
struct RHUMB {
  double bearing, metres;
};
RHUMB Rhumb(double lat1, double lon1, double lat2, double lon2) {
  const double a = 6378388.0, f = 1.0 / 297.0, e2 = f * (2 - f), e = std::sqrt(e2);
  const double rad = M_PI / 180.0;
  auto psi = [&](double phi) {
    return std::log(std::tan(M_PI / 4 + phi / 2) *
                    std::pow((1 - e * std::sin(phi)) / (1 + e * std::sin(phi)), e / 2));
  };
  auto meridian = [&](double phi1, double phi2) {  // Simpson over the meridian's radius of curvature
    const int n = 2000;
    const double h = (phi2 - phi1) / n;
    double s = 0;
    for (int i = 0; i <= n; ++i) {
      const double p = phi1 + i * h;
      const double m = a * (1 - e2) / std::pow(1 - e2 * std::sin(p) * std::sin(p), 1.5);
      s += (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2)) * m;
    }
    return s * h / 3;
  };
  const double p1 = lat1 * rad, p2 = lat2 * rad, dl = (lon2 - lon1) * rad;
  const double dpsi = psi(p2) - psi(p1);
  const double brg = std::atan2(dl, dpsi);
  double d = 0;
  if (std::fabs(p2 - p1) < 1e-12) {
    d = std::fabs(dl) * a * std::cos(p1) / std::sqrt(1 - e2 * std::sin(p1) * std::sin(p1));
  } else {
    d = std::fabs(meridian(p1, p2) / std::cos(brg));
  }
  double deg = brg / rad;
  if (deg < 0) deg += 360;
  return {deg, d};
}

TEST_F(NavCursor, BearingAndDistanceFollowTheRhumbLine) {
  const tag_position boat{34.123, -118.456};
  POINT ptBoat{};
  nv_DegrToMeter(&boat, &ptBoat);
  Boat(ptBoat.x, ptBoat.y);
  struct Case {
    double dLat, dLon;  // degrees from the boat
  } const cases[] = {{0.018, 0}, {0.18, 0}, {0, 0.022}, {0, 0.21}, {0.02, 0.024}, {0.12, 0.15}};
  for (const Case& c : cases) {
    const tag_position to{boat.lat + c.dLat, boat.lon + c.dLon};
    POINT pt{};
    nv_DegrToMeter(&to, &pt);
    const U16 w = Waypoint(pt.x, pt.y, "AWAY");
    T_NAV_vCursorToWaypoint(w);
    const RHUMB r = Rhumb(boat.lat, boat.lon, to.lat, to.lon);
    SCOPED_TRACE(testing::Message() << "to " << to.lat << ", " << to.lon << ": " << r.metres << " m at "
                                    << r.bearing);
    ASSERT_GT(r.metres, 1900.0);
    ASSERT_LT(r.metres, 21000.0);
    double dBearing = std::fabs(f32(DBID_ICBH) - r.bearing);
    if (dBearing > 180) dBearing = 360 - dBearing;
    EXPECT_LT(dBearing, 0.1);
    EXPECT_NEAR(f32(DBID_ICBD), r.metres, 0.005 * r.metres);
    EXPECT_EQ(u32(DBID_ICWP), w);
    EXPECT_EQ(Clicks(), "G");
  }
  // Without a course the cursor is not moved, but the waypoint is named.
  H_DATABASE_vDeleteEntry(DBID_IHDG);
  const U16 w = Waypoint(ptBoat.x + 500, ptBoat.y, "LAST");
  const POINT before = Cursor();
  T_NAV_vCursorToWaypoint(w);
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(Cursor().x, before.x);
  EXPECT_EQ(u32(DBID_ICWP), w);
}

// --- marks -------------------------------------------------------------------------------

// The waypoint slots in use.
std::vector<U16> Slots() {
  std::vector<U16> v;
  L_MUTEX_Guard guard(RES_NAV_DATA);
  S32 i = -1;
  WAYPOINT* p = nullptr;
  while (T_NAV_bScanWaypoints(&i, &p, FALSE)) {
    if (p->u8Status == T_NAV_SLOT_WAYPOINT) v.push_back(static_cast<U16>(i));
  }
  return v;
}
WAYPOINT Record(U16 w) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  return *T_NAV_pGetWaypoint(w);
}

TEST_F(NavCursor, MarkAtTheBoatStoresTheFirstDefaultWaypoint) {
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 12.345f, P_NORMAL, D_DEPTH, nullptr, 4);
  PutU32(DBID_SWDI, 7);
  T_NAV_vHandleMark();
  const std::vector<U16> slots = Slots();
  ASSERT_EQ(slots.size(), 1u);
  const WAYPOINT wp = Record(slots[0]);
  EXPECT_STREQ(wp.sName, "WP001");
  EXPECT_EQ(wp.pt.x, kX);
  EXPECT_EQ(wp.pt.y, kY);
  EXPECT_EQ(wp.u16Depth, 1235);
  EXPECT_EQ(wp.u8Icon, 7);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(slots[0]));
  EXPECT_EQ(u32(DBID_CLWC), slots[0]);
  EXPECT_EQ(Notes(), std::vector<std::string>{"Waypoint WP001 Created"});
  EXPECT_EQ(Clicks(), "G");
  EXPECT_TRUE(T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(slots[0])) << "shown at once";
  EXPECT_EQ(u32(DBID_ICWP, kNone), kNone) << "no cursor, no cursor waypoint";
  // A second mark on the spot only says so.
  T_NAV_vHandleMark();
  EXPECT_EQ(Slots().size(), 1u);
  EXPECT_EQ(Notes(), std::vector<std::string>{"Waypoint WP001 already exists at this location"});
  EXPECT_EQ(Clicks(), "G");
}

// The file layer refuses to create a file, as a full or read-only medium does.
int s_nRefuseErrno = 0;
int refusingOpen(const char* zPath, int nFlags, unsigned uMode) {
  if ((nFlags & O_CREAT) != 0) {
    errno = s_nRefuseErrno;
    return -1;
  }
  return H_FILE_pSystemOps()->pfnOpen(zPath, nFlags, uMode);
}

TEST_F(NavCursor, AMarkWhoseFileCannotBeSavedSaysSoAndStaysInMemory) {
  struct Case {
    int nErrno;
    const char* zNote;
  };
  const Case cases[] = {
      {ENOSPC, "WP001 Not Saved: Storage Full"},
      {EROFS, "Waypoint WP001 Not Saved"},
  };
  H_FILE_OPS ops = *H_FILE_pSystemOps();
  ops.pfnOpen = refusingOpen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zNote);
    for (U16 w : Slots()) ASSERT_TRUE(T_NAV_bDeleteWaypoint(w, TRUE));
    H_DATABASE_bUpdateValueS32(DBID_SWID, 0, P_NORMAL);
    Notes();
    s_nRefuseErrno = c.nErrno;
    H_FILE_vSetOps(&ops);
    T_NAV_vHandleMark();
    H_FILE_vSetOps(nullptr);
    const std::vector<U16> slots = Slots();
    ASSERT_EQ(slots.size(), 1u) << "the unit keeps the waypoint for this run";
    EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(slots[0]));
    EXPECT_EQ(Notes(), std::vector<std::string>{c.zNote});
  }
}

TEST_F(NavCursor, MarkTakesThePositionOfTheActiveCursorByPane) {
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 3.0f, P_NORMAL, D_DEPTH, nullptr, 4);
  struct Case {
    const char* what;
    S32 view, split;
    BOOLEAN bSonarValid;
    bool bStored;
    U16 u16Depth;
  } const cases[] = {
      {"chart", CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, FALSE, true, 0},
      {"chart pane of chart plus 2-D", CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, FALSE, true, 0},
      {"sonar with its cursor", SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, TRUE, true, 827},
      {"sonar without a place under its cursor", SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, FALSE, false, 0},
      {"bird's-eye", BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, TRUE, false, 0},
  };
  S32 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View(c.view, c.split);
    const POINT pt{kX + 1000 * ++n, kY - 500};
    Place(pt);
    H_DATABASE_bUpdateEverythingBoolean(DBID_ICLV, c.bSonarValid, P_NORMAL, D_UNKNOWN, nullptr,
                                        DB_NEVER_STALE);
    PutFloat(DBID_ICDP, 8.27f);
    const size_t before = Slots().size();
    POINT ptMark{};
    BOOLEAN bValid = TRUE;
    T_NAV_vHandleNamedMarkWithIcon("HERE", 3, &ptMark, &bValid);
    if (!c.bStored) {
      EXPECT_EQ(Slots().size(), before);
      EXPECT_FALSE(bValid);
      EXPECT_EQ(Clicks(), "B");
      continue;
    }
    ASSERT_EQ(Slots().size(), before + 1);
    const U16 w = Slots().back();
    const WAYPOINT wp = Record(w);
    EXPECT_EQ(wp.pt.x, pt.x);
    EXPECT_EQ(wp.pt.y, pt.y);
    EXPECT_EQ(wp.u16Depth, c.u16Depth);
    EXPECT_STREQ(wp.sName, "HERE");
    EXPECT_EQ(wp.u8Icon, 3);
    EXPECT_TRUE(bValid);
    EXPECT_EQ(ptMark.x, pt.x);
    EXPECT_EQ(u32(DBID_ICWP), w) << "the new waypoint is the cursor's";
    EXPECT_EQ(Clicks(), "G");
  }
}

TEST_F(NavCursor, MarksWithoutFixOnAFullStoreOrAskingTheIcon) {
  // No fix: the error and the bad click.
  H_DATABASE_vDeleteEntry(DBID_ILAT);
  T_NAV_vHandleMark();
  EXPECT_TRUE(Slots().empty());
  EXPECT_STREQ(T_NAV_ALARM_pLastError(nullptr), "GPS Fix required for this operation");
  EXPECT_EQ(Clicks(), "B");
  POINT pt{};
  EXPECT_FALSE(T_NAV_vGetPosBeforeMark(&pt, FALSE));
  EXPECT_FALSE(T_NAV_vGetPosBeforeMark(nullptr, TRUE));
  Boat(kX, kY);
  Clicks();
  // "STOS": the icon is asked first, nothing is stored yet.
  H_DATABASE_bUpdateEverythingBoolean(DBID_STOS, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_vHandleMarkPreCheck();
  T_NAV_vHandleMarkAtPosition();
  EXPECT_TRUE(Slots().empty());
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32MarkIcon, 1u);
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32VesselMarkIcon, 1u);
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().ptMark.x, kX);
  H_DATABASE_bUpdateValueBoolean(DBID_STOS, FALSE, P_NORMAL);
  // At the vessel with the cursor on: the boat, depth 0.
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 3.0f, P_NORMAL, D_DEPTH, nullptr, 4);
  Place(POINT{kX + 5000, kY});
  T_NAV_vHandleMarkAtPosition();
  ASSERT_EQ(Slots().size(), 1u);
  EXPECT_EQ(Record(Slots()[0]).pt.x, kX);
  EXPECT_EQ(Record(Slots()[0]).u16Depth, 0);
  // A mark at a point nobody gave is refused.
  Clicks();
  BOOLEAN bValid = TRUE;
  T_NAV_vHandleNamedMarkWithoutUpdatingPos("NULL", 0, nullptr, &bValid);
  EXPECT_EQ(Slots().size(), 1u);
  EXPECT_EQ(Clicks(), "B");
  // A given point: stored as given, name cut to 11 bytes.
  POINT given{kX - 7000, kY + 7000};
  T_NAV_vHandleNamedMarkWithoutUpdatingPos("ABCDEFGHIJKLMNOP", 9, &given, &bValid);
  ASSERT_EQ(Slots().size(), 2u);
  EXPECT_TRUE(bValid);
  EXPECT_STREQ(Record(Slots()[1]).sName, "ABCDEFGHIJK");
  EXPECT_EQ(Record(Slots()[1]).pt.y, kY + 7000);
}

TEST_F(NavCursor, AFullStoreGivesTheError) {
  // Fill every slot the marks' partition has.
  H_DATABASE_vDeleteEntry(DBID_ICAC);
  U32 n = 0;
  for (; n < T_NAV_MAX_WAYPOINTS; ++n) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.pt = POINT{kX + static_cast<S32>(n) + 1, kY + 1};
    std::snprintf(wp.sName, sizeof wp.sName, "F%u", n);
    if (T_NAV_nAddWaypoint(&wp, TRUE) == kNone) break;
  }
  ASSERT_GT(n, 0u);
  AlarmMail();
  Clicks();
  T_NAV_GROUP_vClearNavCalls();
  T_NAV_vHandleMark();
  EXPECT_STREQ(T_NAV_ALARM_pLastError(nullptr), "No more waypoints can be saved. Out of waypoint memory.");
  EXPECT_EQ(Clicks(), "B");
}

// Marks and menu maintenance from three threads at once (a fourth takes
// the mail the menu and keyboard tasks would).
TEST_F(NavCursor, MarksAndMenusFromThreeThreads) {
  constexpr int kEach = 12;
  std::atomic<int> ready{0};
  std::atomic<bool> done{false};
  std::thread drain([&] {
    while (!done.load()) {
      Drain(M_MENU);
      Drain(M_KEYB);
      Drain(M_ALARM);
      std::this_thread::yield();
    }
  });
  auto marker = [&](S32 offset) {
    ++ready;
    while (ready.load() < 3) std::this_thread::yield();
    for (int i = 0; i < kEach; ++i) {
      POINT pt{kX + offset + i * 10, kY + offset};
      BOOLEAN bValid = FALSE;
      T_NAV_vHandleNamedMarkWithoutUpdatingPos(nullptr, 0, &pt, &bValid);
      T_NAV_vUpdateCursorWaypoint(kNone);
    }
  };
  std::thread a(marker, 1000);
  std::thread b(marker, 50000);
  std::thread c([&] {
    ++ready;
    while (ready.load() < 3) std::this_thread::yield();
    for (int i = 0; i < kEach; ++i) {
      T_NAV_vUpdateCursorWaypoint(static_cast<U32>(i % 3));
      T_NAV_vAddWaypointTarget(static_cast<U32>(i % 3));
      T_NAV_vUpdateCursorToWaypointMenuRegistration();
      T_NAV_vHandleMark();
    }
  });
  a.join();
  b.join();
  c.join();
  done.store(true);
  drain.join();
  EXPECT_EQ(Slots().size(), static_cast<size_t>(2 * kEach + 1)) << "each thread's marks, one at the boat";
  // Only the mark at the boat announces itself: the other threads' marks,
  // added while it ran, are never the last created waypoint.
  EXPECT_EQ(u32(DBID_CLWC, kNone), T_NAV_nFindWaypointAtPosition(POINT{kX, kY}, FALSE));
}

// Two threads marking the same spots at once: the look for a waypoint on
// the spot and the add are one step, so each spot holds one waypoint.
TEST_F(NavCursor, MarksOnOneSpotFromTwoThreadsMakeOneWaypoint) {
  constexpr int kSpots = 16;
  std::atomic<int> ready{0};
  auto marker = [&] {
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    for (int i = 0; i < kSpots; ++i) {
      POINT pt{kX + 100 * i, kY - 100 * i};
      BOOLEAN bValid = FALSE;
      T_NAV_vHandleNamedMarkWithoutUpdatingPos(nullptr, 0, &pt, &bValid);
    }
  };
  std::thread a(marker);
  std::thread b(marker);
  a.join();
  b.join();
  Drain(M_MENU);
  Drain(M_KEYB);
  Drain(M_ALARM);
  EXPECT_EQ(Slots().size(), static_cast<size_t>(kSpots));
}

}  // namespace

}  // namespace test_nav_cursor
