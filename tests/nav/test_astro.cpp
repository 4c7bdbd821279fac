// Sun and moon times: the almanac against the test's own solar equations
// (the sun's apparent position and the hour angle of the -0.833 degree
// altitude) and the moon's true phases with their periodic terms; the
// calendar steps; the kept almanac and the readout calls; the time helpers.
// Every case runs under a host time zone far from UTC, which must never move
// a clock field.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/l_utils.h"
#include "nav/astro/astro.h"
#include "support/child_process.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"

namespace test_astro {

SUPPORT_TESTS_START_THREADS();

namespace {

// Multiplies degrees into radians; dividing by it turns a radian result back into degrees, as the
// reference code does after each asin and acos and for the equation of time.
constexpr double kRad = M_PI / 180.0;
// The Julian day at 1970-01-01 00:00 UT, so days since the Unix epoch plus this give a Julian day,
// and the reverse.
constexpr double kUnixEpochJd = 2440587.5;

// --- reference: the sun ----------------------------------------------------------

// The sun's declination (degrees) and the equation of time (minutes) at a
// Julian day (UT, close enough to dynamical time here).
struct SunState {
  // dDecl in degrees; dEqTime in minutes of time, and a positive value makes solar noon earlier,
  // since Sun subtracts it.
  double dDecl, dEqTime;
};

SunState SunAt(double jd) {
  // T counts Julian centuries from 2451545.0, the Julian day of 2000-01-01 12:00; every polynomial
  // below is in T.
  const double T = (jd - 2451545.0) / 36525.0;
  // fmod keeps the mean longitude L0 below 360 for the dates used here; M is left unreduced, as it
  // only feeds sin.
  const double L0 = std::fmod(280.46646 + T * (36000.76983 + 0.0003032 * T), 360.0);
  const double M = 357.52911 + T * (35999.05029 - 0.0001537 * T);
  const double e = 0.016708634 - T * (0.000042037 + 0.0000001267 * T);
  // C turns the mean anomaly into the true one; lambda adds it to L0 together with the small
  // constant and omega corrections to give the apparent longitude.
  const double C = std::sin(M * kRad) * (1.914602 - T * (0.004817 + 0.000014 * T)) +
                   std::sin(2 * M * kRad) * (0.019993 - 0.000101 * T) + std::sin(3 * M * kRad) * 0.000289;
  const double omega = 125.04 - 1934.136 * T;
  const double lambda = L0 + C - 0.00569 - 0.00478 * std::sin(omega * kRad);
  // eps0 is the mean obliquity, 23 degrees 26 minutes 21.448 seconds less its century terms; eps
  // adds the omega correction, and decl follows from sin(decl) = sin(eps) sin(lambda).
  const double eps0 = 23.0 + (26.0 + (21.448 - T * (46.815 + T * (0.00059 - T * 0.001813))) / 60.0) / 60.0;
  const double eps = eps0 + 0.00256 * std::cos(omega * kRad);
  const double decl = std::asin(std::sin(eps * kRad) * std::sin(lambda * kRad)) / kRad;
  // y = tan squared of half the obliquity is the factor of the equation-of-time series; eq comes
  // out in radians.
  const double y = std::pow(std::tan(eps * kRad / 2), 2);
  const double eq = y * std::sin(2 * L0 * kRad) - 2 * e * std::sin(M * kRad) +
                    4 * e * y * std::sin(M * kRad) * std::cos(2 * L0 * kRad) -
                    0.5 * y * y * std::sin(4 * L0 * kRad) - 1.25 * e * e * std::sin(2 * M * kRad);
  // Radians to degrees, then four minutes of time per degree: an eq of 0.01 rad is 0.573 degrees,
  // about 2.29 minutes.
  return {decl, 4.0 * eq / kRad};
}

double JulianDay(int y, int m, int d) {
  // timegm reads the fields as UTC and ignores TZ, so the far host zone cannot move the result;
  // the Julian day returned is that of 00:00 UT on the date, ending in .5.
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = m - 1, t.tm_mday = d;
  return static_cast<double>(timegm(&t)) / 86400.0 + kUnixEpochJd;
}

// Solar noon, and the instants when the sun's centre passes the altitude
// (degrees below the horizon) rising and setting, of a UT date in minutes from
// its midnight (outside 0-1440 where they fall on a neighbouring date); the
// sun's position is taken again at each event's own instant.
struct SunEvents {
  double dNoon, dRise, dSet;
};

SunEvents Sun(double lat, double lon, int y, int m, int d, double depression = 0.833) {
  // jd0 is midnight UT of the date; every instant below is jd0 plus minutes over 1440.
  const double jd0 = JulianDay(y, m, d);
  // Mean noon moves four minutes for each degree of longitude, earlier to the east: at -83.958 it
  // is 720 + 335.8 = 1055.8 minutes. The loop then subtracts the equation of time taken at that
  // noon, three passes letting it settle.
  double noon = 720.0 - 4.0 * lon;
  for (int i = 0; i < 3; ++i) noon = 720.0 - 4.0 * lon - SunAt(jd0 + noon / 1440.0).dEqTime;
  // sign -1 gives the rise and +1 the set; each starts at noon and is repeated four times, taking
  // the sun at the last estimate, so declination and equation of time belong to the event's own
  // instant.
  auto event = [&](double sign) {
    double t = noon;
    for (int i = 0; i < 4; ++i) {
      const SunState s = SunAt(jd0 + t / 1440.0);
      // The hour angle at which the centre stands depression degrees below the horizon: cos H =
      // cos(90 + depression) / (cos lat cos decl) - tan lat tan decl.
      const double cosH =
          std::cos((90.0 + depression) * kRad) / (std::cos(lat * kRad) * std::cos(s.dDecl * kRad)) -
          std::tan(lat * kRad) * std::tan(s.dDecl * kRad);
      // Clamping keeps acos defined where the sun never reaches that altitude: cosH above 1 gives
      // H = 0, so rise and set both fall at noon; below -1 gives H = 180, twelve hours either side
      // of noon.
      const double H = std::acos(std::fmax(-1.0, std::fmin(1.0, cosH))) / kRad;
      // Each degree of hour angle is four minutes, so the rise comes 4H minutes before noon and
      // the set 4H after.
      t = 720.0 - 4.0 * (lon - sign * H) - s.dEqTime;
    }
    return t;
  };
  return {noon, event(-1.0), event(1.0)};
}

// The distance between two clock times in minutes, round the clock.
double ClockGap(double a, double b) {
  // Either input may lie outside 0 to 1440; the remainder of the difference, then the shorter way
  // round, gives for a = 1430, b = 10: d = 1420, gap 20.
  const double d = std::fmod(std::fabs(a - b), 1440.0);
  return std::fmin(d, 1440.0 - d);
}

// --- reference: the moon ---------------------------------------------------------

// The instant (Julian ephemeris day) of the true phase k: whole k new moon,
// +0.25 first quarter, +0.5 full moon, +0.75 last quarter.
double TruePhase(double k) {
  // T is centuries counted in lunations, 1236.85 to a century; jde is the mean phase, and M, Mp, F
  // and O, the angles of the periodic terms, are turned to radians at once.
  const double T = k / 1236.85, T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
  const double E = 1 - 0.002516 * T - 0.0000074 * T2;
  const double M = (2.5534 + 29.10535670 * k - 0.0000014 * T2 - 0.00000011 * T3) * kRad;
  const double Mp =
      (201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4) * kRad;
  const double F = (160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4) * kRad;
  const double O = (124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3) * kRad;
  // The fraction picks the term set: within 0.1 of 0 or of 0.5 takes the new or full moon series,
  // anything else the quarter series; for k = -283 floor gives frac 0 and the new moon terms.
  const double frac = k - std::floor(k);
  using std::cos;
  using std::sin;
  double c = 0;
  if (frac < 0.1 || std::fabs(frac - 0.5) < 0.1) {
    // The new and full series share their terms and differ only in the leading coefficients,
    // chosen by bNew.
    const bool bNew = frac < 0.1;
    c = (bNew ? -0.40720 : -0.40614) * sin(Mp) + (bNew ? 0.17241 : 0.17302) * E * sin(M) +
        (bNew ? 0.01608 : 0.01614) * sin(2 * Mp) + (bNew ? 0.01039 : 0.01043) * sin(2 * F) +
        (bNew ? 0.00739 : 0.00734) * E * sin(Mp - M) - (bNew ? 0.00514 : 0.00515) * E * sin(Mp + M) +
        (bNew ? 0.00208 : 0.00209) * E * E * sin(2 * M) - 0.00111 * sin(Mp - 2 * F) -
        0.00057 * sin(Mp + 2 * F) + 0.00056 * E * sin(2 * Mp + M) - 0.00042 * sin(3 * Mp) +
        0.00042 * E * sin(M + 2 * F) + 0.00038 * E * sin(M - 2 * F) - 0.00024 * E * sin(2 * Mp - M) -
        0.00017 * sin(O) - 0.00007 * sin(Mp + 2 * M) + 0.00004 * sin(2 * Mp - 2 * F) + 0.00004 * sin(3 * M) +
        0.00003 * sin(Mp + M - 2 * F) + 0.00003 * sin(2 * Mp + 2 * F) - 0.00003 * sin(Mp + M + 2 * F) +
        0.00003 * sin(Mp - M + 2 * F) - 0.00002 * sin(Mp - M - 2 * F) - 0.00002 * sin(3 * Mp + M) +
        0.00002 * sin(4 * Mp);
  } else {
    c = -0.62801 * sin(Mp) + 0.17172 * E * sin(M) - 0.01183 * E * sin(Mp + M) + 0.00862 * sin(2 * Mp) +
        0.00804 * sin(2 * F) + 0.00454 * E * sin(Mp - M) + 0.00204 * E * E * sin(2 * M) -
        0.00180 * sin(Mp - 2 * F) - 0.00070 * sin(Mp + 2 * F) - 0.00040 * sin(3 * Mp) -
        0.00034 * E * sin(2 * Mp - M) + 0.00032 * E * sin(M + 2 * F) + 0.00032 * E * sin(M - 2 * F) -
        0.00028 * E * E * sin(Mp + 2 * M) + 0.00027 * E * sin(2 * Mp + M) - 0.00017 * sin(O) -
        0.00005 * sin(Mp - M - 2 * F) + 0.00004 * sin(2 * Mp + 2 * F) - 0.00004 * sin(Mp + M + 2 * F) +
        0.00004 * sin(Mp - 2 * M) + 0.00003 * sin(Mp + M - 2 * F) + 0.00003 * sin(3 * M) +
        0.00002 * sin(2 * Mp - 2 * F) + 0.00002 * sin(Mp - M + 2 * F) - 0.00002 * sin(3 * Mp + M);
    // W is the quarter correction, added for a first quarter (frac 0.25, below 0.5) and subtracted
    // for a last quarter (0.75).
    const double W = 0.00306 - 0.00038 * E * cos(M) + 0.00026 * cos(Mp) - 0.00002 * cos(Mp - M) +
                     0.00002 * cos(Mp + M) + 0.00002 * cos(2 * F);
    c += frac < 0.5 ? W : -W;
  }
  // Fourteen further arguments in degrees, each linear in k (the first also in T squared); their
  // amplitudes a are in days, since they are added to jde, and all of them are added whatever the
  // phase.
  const double A[14] = {299.77 + 0.107408 * k - 0.009173 * T2,
                        251.88 + 0.016321 * k,
                        251.83 + 26.651886 * k,
                        349.42 + 36.412478 * k,
                        84.66 + 18.206239 * k,
                        141.74 + 53.303771 * k,
                        207.14 + 2.453732 * k,
                        154.84 + 7.306860 * k,
                        34.52 + 27.261239 * k,
                        207.19 + 0.121824 * k,
                        291.34 + 1.844379 * k,
                        161.72 + 24.198154 * k,
                        239.56 + 25.513099 * k,
                        331.55 + 3.592518 * k};
  const double a[14] = {0.000325, 0.000165, 0.000164, 0.000126, 0.000110, 0.000062, 0.000060,
                        0.000056, 0.000047, 0.000042, 0.000040, 0.000037, 0.000035, 0.000023};
  for (int i = 0; i < 14; ++i) c += a[i] * sin(A[i] * kRad);
  // Returned as a Julian ephemeris day; nothing here converts it to UT.
  return jde + c;
}

// Days since 1970 of a calendar date, and of the date on which an instant
// falls.
long UnixDay(U32 y, U32 m, U32 d) {
  // timegm of a UTC midnight is a whole number of days, so the division is exact, negative before
  // 1970.
  std::tm t{};
  t.tm_year = static_cast<int>(y) - 1900, t.tm_mon = static_cast<int>(m) - 1, t.tm_mday = static_cast<int>(d);
  return static_cast<long>(timegm(&t) / 86400);
}
// floor rather than truncation, so an instant before 1970 still goes to the day that holds it: a
// jd of 2440587.4 gives -1.
long UnixDayOf(double jd) { return static_cast<long>(std::floor(jd - kUnixEpochJd)); }

// --- fixture ---------------------------------------------------------------------

// Thirteen and a half hours east of UTC, with no summer time: any clock field
// read back in the host's zone moves by it.
constexpr const char* kFarZone = "<+1330>-13:30";

class Astro : public ::testing::Test {
 protected:
  void SetUp() override {
    // getenv's pointer may be invalidated by a later setenv, so the old value is copied into
    // m_sZone before TZ is replaced.
    const char* z = std::getenv("TZ");
    m_bHadZone = z != nullptr;
    if (m_bHadZone) m_sZone = z;
    setenv("TZ", kFarZone, 1);
    // tzset makes the C library reread TZ now, so any code that reads local time during the test
    // sees the far zone.
    tzset();
    // Passing nullptr removes an installed almanac and also drops the kept one;
    // OneAlmanacIsKeptAndReplacedOnAMove relies on this, since it finds no almanac at its start.
    ASTRO_vInstallAlmanacForTest(nullptr);
  }
  // Undoes SetUp: the almanac goes, the test's command runner is unhooked, and TZ is restored, or
  // removed if it was unset, so no state carries into the next test.
  void TearDown() override {
    ASTRO_vInstallAlmanacForTest(nullptr);
    L_UTILS_vSetCommandRunner(nullptr);
    if (m_bHadZone) {
      setenv("TZ", m_sZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Whether TZ existed before the test and its value, needed to tell restoring from unsetting.
  bool m_bHadZone = false;
  std::string m_sZone;
};

// Seconds of the day of clock fields.
double Seconds(U32 h, U32 m, U32 s) { return h * 3600.0 + m * 60.0 + s; }

// --- the calendar ----------------------------------------------------------------

TEST_F(Astro, DayNumbersCountFromTheFirstOfJanuary2000) {
  struct Case {
    U32 y, m, d;
  };
  // Day numbers from 2000-01-01: 0 for that day, 60 for 2000-03-01 (31 + 29, a leap February), -1
  // for 1999-12-31.
  const Case cases[] = {{2000, 1, 1},   {2000, 3, 1},  {1999, 12, 31},
                        {2015, 12, 31}, {2024, 2, 29}, {2040, 7, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.y << "-" << k.m << "-" << k.d);
    CAstroInfo astro(0.0, 0.0);
    astro.bCalculateAlmanac(k.y, k.m, k.d, 0.0);
    // -99 marks d as unwritten, since none of these dates has that day number.
    double d = -99, r = 0, s = 0, a = 0, p = 0;
    astro.bCalculateAlmanc(false, d, r, s, a, p);
    // Counted by the test's own timegm, apart from the code under test.
    const double expected = static_cast<double>(UnixDay(k.y, k.m, k.d) - UnixDay(2000, 1, 1));
    EXPECT_EQ(d, expected);
    // The day number at an hour counts from noon.
    EXPECT_DOUBLE_EQ(astro.dConvertDaysToJ2000(k.y, k.m, k.d, 18.0), expected + 0.25);
  }
}

TEST_F(Astro, TomorrowCrossesMonthAndYearEnds) {
  struct Case {
    U32 y, m, d;
    U32 ty, tm, td;
  };
  // Months 0 and 13 lie outside the calendar, and there only the day is expected to count on,
  // giving day 32 in the last case.
  const Case cases[] = {
      {2026, 12, 12, 2026, 12, 13},                             // within the month
      {2015, 12, 31, 2016, 1, 1},                               // into the next year
      {2000, 2, 28, 2000, 2, 29},                               // a leap year by the 400-year rule
      {2000, 2, 29, 2000, 3, 1},    {1900, 2, 28, 1900, 3, 1},  // not one by the 100-year rule
      {2023, 2, 28, 2023, 3, 1},    {2026, 4, 30, 2026, 5, 1},  // a 30-day month
      {2026, 7, 31, 2026, 8, 1},                                // a 31-day month
      {2026, 0, 15, 2026, 0, 16},                               // no month: only the day counts on
      {2026, 13, 31, 2026, 13, 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.y << "-" << k.m << "-" << k.d);
    CAstroInfo astro(10.0, 10.0);
    // The fields are set directly, so vSetTomorrowDate is tested alone, without a calculation.
    astro.m_u32Year = k.y, astro.m_u32Month = k.m, astro.m_u32Day = k.d;
    astro.vSetTomorrowDate();
    EXPECT_EQ((std::array<U32, 3>{astro.m_u32YearTomorrow, astro.m_u32MonthTomorrow, astro.m_u32DayTomorrow}),
              (std::array<U32, 3>{k.ty, k.tm, k.td}));
    EXPECT_TRUE(astro.m_u32ValidityFlags & ASTRO_VALID_TOMORROW);
    // The readout call gives the same date after a sun calculation.
    U32 a[6], d = 0, m = 0, y = 0;
    // The readout call builds and keeps an almanac for this date, and ASTRO_bGetDateTomorrow then
    // reads its tomorrow.
    ASSERT_TRUE(
        ASTRO_bGetSunriseSunsetTimes(10.0, 10.0, k.y, k.m, k.d, 0, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]));
    ASSERT_TRUE(ASTRO_bGetDateTomorrow(&d, &m, &y));
    EXPECT_EQ((std::array<U32, 3>{y, m, d}), (std::array<U32, 3>{k.ty, k.tm, k.td}));
  }
}

// --- the sun ---------------------------------------------------------------------

TEST_F(Astro, TheReferenceSunMatchesPublishedTimes) {
  // Greenwich at the 2000 summer solstice: sunrise 03:43, noon 12:02,
  // sunset 20:21 UT.
  const SunEvents e = Sun(51.4769, 0.0, 2000, 6, 21);
  // The reference works in minutes from midnight UT: 03:43 is 223.
  EXPECT_NEAR(e.dRise, 3 * 60 + 43, 1.5);
  EXPECT_NEAR(e.dNoon, 12 * 60 + 2, 1.5);
  EXPECT_NEAR(e.dSet, 20 * 60 + 21, 1.5);
}

TEST_F(Astro, SunTimesAgreeWithTheSolarEquations) {
  struct Place {
    double lat, lon;
  };
  // Two dates in each month of 2026 at five places, 120 cases, from the equator to 60 N and one
  // far south and east.
  const Place places[] = {{0.0, 0.0}, {34.325, -83.958}, {51.48, 0.0}, {-33.87, 151.21}, {60.0, 10.0}};
  for (const Place& place : places) {
    for (U32 month = 1; month <= 12; ++month) {
      for (U32 day : {3u, 21u}) {
        SCOPED_TRACE(testing::Message() << place.lat << "/" << place.lon << " 2026-" << month << "-" << day);
        // 99 marks each output unwritten, since no hour or minute reaches it.
        U32 rh = 99, rm = 99, sh = 99, sm = 99, nh = 99, nm = 99;
        // Zone 0 asks for UT clock fields to compare straight with the reference; a slip into the
        // 13:30 host zone would show as an 810-minute gap.
        ASSERT_TRUE(ASTRO_bGetSunriseSunsetTimes(place.lat, place.lon, 2026, month, day, 0.0, &rh, &rm, &sh,
                                                 &sm, &nh, &nm));
        const SunEvents today =
            Sun(place.lat, place.lon, 2026, static_cast<int>(month), static_cast<int>(day));
        // timegm normalizes the fields, carrying a day past the month's end into the next month;
        // the fields then give the date after for the reference.
        std::tm next{};
        next.tm_year = 126, next.tm_mon = static_cast<int>(month) - 1,
        next.tm_mday = static_cast<int>(day) + 1;
        timegm(&next);
        const SunEvents tomorrow = Sun(place.lat, place.lon, 2026, next.tm_mon + 1, next.tm_mday);
        // ClockGap because a clock field wraps at midnight while the reference may run past 1440
        // or below 0; six minutes is the allowance.
        EXPECT_LE(ClockGap(rh * 60.0 + rm, today.dRise), 6.0) << rh << ":" << rm;
        EXPECT_LE(ClockGap(sh * 60.0 + sm, today.dSet), 6.0) << sh << ":" << sm;
        // The third pair returned is tomorrow's sunrise.
        EXPECT_LE(ClockGap(nh * 60.0 + nm, tomorrow.dRise), 6.0) << nh << ":" << nm;
        // The twilights stay within half an hour of civil twilight.
        const SunEvents civil =
            Sun(place.lat, place.lon, 2026, static_cast<int>(month), static_cast<int>(day), 6.0);
        // The middle of the day, seconds too, is solar noon.
        const CAstroInfo* p = ASTRO_pGetAstroInfoForTest();
        ASSERT_NE(p, nullptr);
        const double rise = Seconds(p->m_u32SunriseHours, p->m_u32SunriseMinutes, p->m_u32SunriseSeconds);
        double set = Seconds(p->m_u32SunsetHours, p->m_u32SunsetMinutes, p->m_u32SunsetSeconds);
        // A set earlier on the clock than the rise has crossed midnight UT, as happens far from
        // Greenwich; adding a day keeps the midpoint between them.
        if (set < rise) set += 86400.0;
        // Half the span in seconds, turned to minutes, must be within one minute of the
        // reference's solar noon.
        EXPECT_LE(ClockGap((rise + set) / 2.0 / 60.0, today.dNoon), 1.0);
        const double am =
            Seconds(p->m_u32TwilightAmHours, p->m_u32TwilightAmMinutes, p->m_u32TwilightAmSeconds);
        const double pm =
            Seconds(p->m_u32TwilightPmHours, p->m_u32TwilightPmMinutes, p->m_u32TwilightPmSeconds);
        // Compared with the reference at 6 degrees below the horizon.
        EXPECT_LE(ClockGap(am / 60.0, civil.dRise), 30.0) << am / 60.0 << " " << civil.dRise;
        EXPECT_LE(ClockGap(pm / 60.0, civil.dSet), 30.0) << pm / 60.0 << " " << civil.dSet;
      }
    }
  }
}

TEST_F(Astro, AtTheEquatorTheSunIsUpTwelveHours) {
  // Five months across the year at three longitudes, each on the 15th.
  for (U32 month : {1u, 3u, 6u, 9u, 12u}) {
    for (double lon : {0.0, 45.0, -120.0}) {
      SCOPED_TRACE(testing::Message() << "month " << month << " lon " << lon);
      CAstroInfo astro(0.0, lon);
      astro.bCalculateAlmanac(2026, month, 15, 0.0);
      double d = 0, rise = 0, set = 0, am = 0, pm = 0;
      // bCalculateAlmanc gives the times as hours of the day, which the twelve-hour arithmetic
      // below assumes.
      astro.bCalculateAlmanc(false, d, rise, set, am, pm);
      // At the equator tan(lat) is zero, so the day is twelve hours whatever the declination and
      // half of it is six, to 1e-9.
      double halfDay = (set - rise) / 2.0;
      if (halfDay < 0) halfDay += 12.0;  // the set came past midnight
      EXPECT_NEAR(halfDay, 6.0, 1e-9);
      // Twilight lengthens nothing there.
      EXPECT_DOUBLE_EQ(am, rise);
    }
  }
}

TEST_F(Astro, WhereTheSunNeverSetsOrNeverRises) {
  // 75 N: midsummer, the sun up all day; midwinter, down all day.
  for (U32 month : {6u, 12u}) {
    SCOPED_TRACE(testing::Message() << "month " << month);
    // At 75 N on a solstice tan 75 times tan 23.4 is about 1.62, so the reference's cosH lies
    // outside -1 to 1 and is clamped.
    CAstroInfo astro(75.0, 0.0);
    astro.bCalculateAlmanac(2026, month, 21, 0.0);
    const SunEvents ref = Sun(75.0, 0.0, 2026, static_cast<int>(month), 21);
    const double rise =
        Seconds(astro.m_u32SunriseHours, astro.m_u32SunriseMinutes, astro.m_u32SunriseSeconds);
    const double set = Seconds(astro.m_u32SunsetHours, astro.m_u32SunsetMinutes, astro.m_u32SunsetSeconds);
    const double am =
        Seconds(astro.m_u32TwilightAmHours, astro.m_u32TwilightAmMinutes, astro.m_u32TwilightAmSeconds);
    const double pm =
        Seconds(astro.m_u32TwilightPmHours, astro.m_u32TwilightPmMinutes, astro.m_u32TwilightPmSeconds);
    // Every bit of this mask must be set even where the sun neither rises nor sets.
    EXPECT_EQ(astro.m_u32ValidityFlags & 0x67F, 0x67Fu);
    // Rise and set become one instant, within a second.
    EXPECT_LE(std::fabs(rise - set), 1.0);
    if (month == 6) {
      // Rise and set twelve hours either side of noon, the twilights with
      // them.
      EXPECT_LE(ClockGap(rise / 60.0, ref.dNoon + 720.0), 1.0);
      // The twilights coincide with rise and set, within a second.
      EXPECT_LE(std::fabs(am - rise), 1.0);
      EXPECT_LE(std::fabs(pm - set), 1.0);
    } else {
      // Rise and set at noon, the twilights each side of it.
      EXPECT_LE(ClockGap(rise / 60.0, ref.dNoon), 1.0);
      EXPECT_LE(ClockGap(am / 60.0, ref.dNoon), 1.0);
      EXPECT_LE(ClockGap(pm / 60.0, ref.dNoon), 1.0);
    }
  }
  // 68 N in midwinter: no sunrise, but a twilight of some hours about noon.
  CAstroInfo astro(68.0, 0.0);
  astro.bCalculateAlmanac(2026, 12, 21, 0.0);
  double d = 0, rise = 0, set = 0, am = 0, pm = 0;
  astro.bCalculateAlmanc(false, d, rise, set, am, pm);
  // No sunrise, so rise and set are one instant, and the twilights lie evenly either side of it to
  // 1e-9.
  EXPECT_EQ(rise, set);
  EXPECT_NEAR((am + pm) / 2.0, rise, 1e-9);
  // Between two and eight hours of twilight.
  EXPECT_GT(pm - am, 2.0);
  EXPECT_LT(pm - am, 8.0);
  // The same far south in its winter.
  CAstroInfo south(-68.0, 0.0);
  // June is winter at -68, so the sun does not rise there either.
  south.bCalculateAlmanac(2026, 6, 21, 0.0);
  south.bCalculateAlmanc(false, d, rise, set, am, pm);
  EXPECT_EQ(rise, set);
  EXPECT_GT(pm - am, 2.0);
}

TEST_F(Astro, ValidityBitsSayWhatWasCalculated) {
  // A new object, before any calculation.
  CAstroInfo fresh(51.48, 0.0);
  EXPECT_EQ(fresh.m_u32ValidityFlags, ASTRO_VALID_CONSTRUCTED);
  EXPECT_EQ(fresh.m_eQuadrum, AstroQuadrumNewMoon);
  // The three unsigned fields are all zero only when their sum is zero.
  EXPECT_EQ(fresh.m_u32SunriseHours + fresh.m_u32NextNewMoon_u32Day + fresh.m_u32Year, 0u);
  EXPECT_EQ(fresh.m_dMoonPhase, 0.0);

  struct Case {
    const char* name;
    double lat, lon, zone;
    U32 flags;
  };
  const U32 kMoon = ASTRO_VALID_NEW_MOON | ASTRO_VALID_FIRST_QUARTER | ASTRO_VALID_FULL_MOON |
                    ASTRO_VALID_LAST_QUARTER | ASTRO_VALID_PHASE;
  const U32 kDates = ASTRO_VALID_CONSTRUCTED | ASTRO_VALID_DATE | ASTRO_VALID_TOMORROW;
  // A non-finite latitude, longitude or zone keeps the date and moon bits but sets no sun bit;
  // with finite values every expected bit is set.
  const Case cases[] = {
      {"all", 51.48, 0.0, 0.0, 0xFE7F},
      {"latitude not a number", NAN, 0.0, 0.0, kDates | kMoon},
      {"longitude infinite", 10.0, INFINITY, 0.0, kDates | kMoon},
      {"zone not a number", 10.0, 10.0, NAN, kDates | kMoon},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CAstroInfo astro(k.lat, k.lon);
    // The calculation still reports success for the non-finite inputs.
    EXPECT_TRUE(astro.bCalculateAlmanac(2026, 6, 1, k.zone));
    EXPECT_EQ(astro.m_u32ValidityFlags, k.flags);
    if ((k.flags & ASTRO_VALID_SUNRISE_TODAY) == 0) {
      // No clock field from a time that is no number.
      EXPECT_EQ((std::array<U32, 6>{astro.m_u32SunriseHours, astro.m_u32SunriseMinutes,
                                    astro.m_u32SunsetHours, astro.m_u32SunsetMinutes,
                                    astro.m_u32TwilightPmHours, astro.m_u32SunriseTomorrowHours}),
                (std::array<U32, 6>{}));
    }
  }
  // The readouts get no times for such a position, nor beyond a pole.
  for (double lat : {double(NAN), 90.5, -91.0}) {
    // 77 marks each output unwritten; a sum of 154 shows that a and f both kept it.
    U32 a = 77, b = 77, c = 77, d = 77, e = 77, f = 77;
    EXPECT_FALSE(ASTRO_bGetSunriseSunsetTimes(lat, 0.0, 2026, 6, 1, 0.0, &a, &b, &c, &d, &e, &f)) << lat;
    EXPECT_EQ(a + f, 154u);
  }
  // Failed readouts leave no kept almanac.
  EXPECT_EQ(ASTRO_pGetAstroInfoForTest(), nullptr);
}

TEST_F(Astro, ClockFieldsMoveIntoTheNeighbouringDay) {
  struct Case {
    double hours;
    bool ok;
    U32 h, m, s;
  };
  // 6.515625 h is 6 h 30.9375 min, that is 30 min 56.25 s, kept as 06:30:56; -1.25 wraps to 22:45
  // of the day before and 25.5 to 01:30 of the next; 23.999 h is 23:59:56.4. Non-finite and far
  // out-of-range hours fail and zero all three fields.
  const Case cases[] = {
      {6.515625, true, 6, 30, 56}, {-1.25, true, 22, 45, 0}, {25.5, true, 1, 30, 0},
      {23.999, true, 23, 59, 56},  {NAN, false, 0, 0, 0},    {-INFINITY, false, 0, 0, 0},
      {1e300, false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hours);
    CAstroInfo astro(0.0, 0.0);
    // 9 in every field shows that a failure writes zeros rather than leaving the fields alone.
    U32 h = 9, m = 9, s = 9;
    EXPECT_EQ(astro.bConvertHoursAndMinutesFromDouble(k.hours, 2026, 1, 1, &h, &m, &s), k.ok);
    EXPECT_EQ((std::array<U32, 3>{h, m, s}), (std::array<U32, 3>{k.h, k.m, k.s}));
  }
}

TEST_F(Astro, AnglesAndHourAngles) {
  CAstroInfo astro(0.0, 0.0);
  // Radians are wrapped into 0 to 2 pi.
  EXPECT_NEAR(astro.dAngleInRange(-0.5), 2 * M_PI - 0.5, 1e-12);
  EXPECT_NEAR(astro.dAngleInRange(7.0), 7.0 - 2 * M_PI, 1e-12);
  // In double, 2 pi minus 1e-17 rounds to 2 pi itself, so wrapping by adding a turn would land on
  // 2 pi; the test asks for exactly 0 instead.
  EXPECT_EQ(astro.dAngleInRange(-1e-17), 0.0);
  // Equator: a quarter turn; summer far north: the sun stays up; winter far
  // north: it never rises, and there is no arcsine without a value.
  EXPECT_DOUBLE_EQ(astro.dHourAngle(0.0, 0.3), M_PI / 2);
  // tan 80 times tan 23 is about 5.67 times 0.42, near 2.4, so the sun never meets the horizon:
  // with north declination it stays up, hour angle pi, and with south it stays down, 0.
  EXPECT_DOUBLE_EQ(astro.dHourAngle(80 * kRad, 23 * kRad), M_PI);
  EXPECT_DOUBLE_EQ(astro.dHourAngle(80 * kRad, -23 * kRad), 0.0);
  // At 85 N in winter the twilight arc is empty too.
  EXPECT_DOUBLE_EQ(astro.dTwilightHourAngle(85 * kRad, -23 * kRad), 0.0);
  // The twilight arc is the longer.
  EXPECT_GT(astro.dTwilightHourAngle(45 * kRad, 0.1), astro.dHourAngle(45 * kRad, 0.1));
}

// --- the moon ----------------------------------------------------------------

TEST_F(Astro, TheReferencePhasesMatchPublishedOnes) {
  // The new moon of February 1977 (JDE 2443192.65118), and the full moon of
  // the eclipse of 21 January 2000, 04:40 UT.
  EXPECT_NEAR(TruePhase(-283), 2443192.65118, 0.0005);
  // 0.003 days is about 4.3 minutes.
  EXPECT_NEAR(TruePhase(0.5), JulianDay(2000, 1, 21) + (4 * 60 + 41) / 1440.0, 0.003);
}

TEST_F(Astro, NextPhasesFallWithinADayOfTheTrueOnes) {
  std::vector<std::array<U32, 3>> dates;
  for (U32 d = 1; d <= 10; ++d) dates.push_back({2000, 1, d});  // before and after the first new moon
  // Then every 23rd day to the end of 2040; 23 days is not a whole lunation, so the dates fall at
  // every stage of the moon.
  for (long t = UnixDay(2000, 1, 11); t <= UnixDay(2040, 12, 31); t += 23) {
    // gmtime_r turns the day count back into UTC fields, untouched by the host zone.
    const time_t s = static_cast<time_t>(t) * 86400;
    std::tm tm{};
    gmtime_r(&s, &tm);
    dates.push_back(
        {static_cast<U32>(tm.tm_year + 1900), static_cast<U32>(tm.tm_mon + 1), static_cast<U32>(tm.tm_mday)});
  }
  for (const auto& [y, m, d] : dates) {
    SCOPED_TRACE(testing::Message() << y << "-" << m << "-" << d);
    CAstroInfo astro(45.0, -93.0);
    // The almanac for 45 N, 93 W, at zone 0.
    astro.bCalculateAlmanac(y, m, d, 0.0);
    struct Next {
      const char* name;
      double kFraction;
      U32 y, m, d;
    };
    const Next next[] = {
        {"new", 0.0, astro.m_u32NextNewMoon_u32Year, astro.m_u32NextNewMoon_u32Month,
         astro.m_u32NextNewMoon_u32Day},
        {"first quarter", 0.25, astro.m_u32NextFirstQuarter_u32Year, astro.m_u32NextFirstQuarter_u32Month,
         astro.m_u32NextFirstQuarter_u32Day},
        {"full", 0.5, astro.m_u32NextFullMoon_u32Year, astro.m_u32NextFullMoon_u32Month,
         astro.m_u32NextFullMoon_u32Day},
        {"last quarter", 0.75, astro.m_u32NextLastQuarter_u32Year, astro.m_u32NextLastQuarter_u32Month,
         astro.m_u32NextLastQuarter_u32Day},
    };
    const long today = UnixDay(y, m, d);
    for (const Next& n : next) {
      SCOPED_TRACE(n.name);
      const long ours = UnixDay(n.y, n.m, n.d);
      // The next one: from today on, within a month.
      EXPECT_GE(ours, today);
      // Thirty days covers one synodic month of 29.53 days.
      EXPECT_LE(ours, today + 30);
      const double jd = static_cast<double>(ours) + kUnixEpochJd;
      // The lunation number of the mean phase nearest the almanac's date: lunations since the mean
      // new moon at JDE 2451550.09766, less the phase's fraction, rounded and the fraction added
      // back; a full moon gives a k ending in .5.
      const double k0 = std::round((jd - 2451550.09766) / 29.530588861 - n.kFraction) + n.kFraction;
      // A start far from any date, so the first candidate always replaces it.
      long best = 1L << 30;  // days: far from any date
      // The true phase may lie a lunation either side of the mean estimate, so three candidates
      // are tried and the one whose date lies nearest is kept.
      for (double k = k0 - 1; k <= k0 + 1; k += 1) {
        const long day = UnixDayOf(TruePhase(k));
        if (std::labs(day - ours) < std::labs(best - ours)) best = day;
      }
      // The almanac's date may be a day off the true phase's date.
      EXPECT_LE(std::labs(best - ours), 1L) << n.y << "-" << n.m << "-" << n.d;
    }
  }
}

TEST_F(Astro, PhaseAtNewAndFullMoon) {
  constexpr double kEpoch = 5.597659999970347;           // mean new moon, days from 1 January 2000
  constexpr double kMonthsPerDay = 0.03386319198397918;  // one over the mean synodic month
  CAstroInfo astro(0.0, 0.0);
  astro.bCalculateAlmanac(2000, 1, 6, 0.0);
  // vCalculateMoonPhase takes days from 1 January 2000; here it is given the mean new moon itself.
  astro.vCalculateMoonPhase(kEpoch);
  // p runs from -1 at new moon to 0 at full, so here the angle is -180 and none of the disc is
  // lit.
  EXPECT_EQ(astro.m_dMoonPhase, -1.0);
  EXPECT_EQ(astro.m_dMoonPhaseAngle, -180.0);
  EXPECT_NEAR(astro.m_dMoonPercentIlluminated, 0.0, 1e-12);
  EXPECT_TRUE(astro.m_bMoonWaxing);
  EXPECT_EQ(astro.m_eQuadrum, AstroQuadrumWaxingCrescent);
  // A synodic month on from midnight of the 6th: 4 February, 12:44.
  EXPECT_EQ((std::array<U32, 3>{astro.m_u32NextNewMoon_u32Year, astro.m_u32NextNewMoon_u32Month,
                                astro.m_u32NextNewMoon_u32Day}),
            (std::array<U32, 3>{2000, 2, 4}));
  // Full moon half a lunation on: the 6th plus 14.77 days is the 20.77th, the 20th.
  EXPECT_EQ((std::array<U32, 2>{astro.m_u32NextFullMoon_u32Month, astro.m_u32NextFullMoon_u32Day}),
            (std::array<U32, 2>{1, 20}));

  // Half a month on, p is 0 (to the last bit the day number can give): full,
  // waning.
  double d = kEpoch + 0.5 / kMonthsPerDay;
  // Rounding in d can leave p a few units of the last place below zero; stepping d up one
  // representable value at a time, at most 64 times, finds the first d where p is not negative.
  astro.vCalculateMoonPhase(d);
  for (int i = 0; i < 64 && astro.m_dMoonPhase < 0.0; ++i) {
    d = std::nextafter(d, 1e9);
    astro.vCalculateMoonPhase(d);
  }
  ASSERT_GE(astro.m_dMoonPhase, 0.0);
  ASSERT_LT(astro.m_dMoonPhase, 1e-12);
  EXPECT_NEAR(astro.m_dMoonPercentIlluminated, 100.0, 1e-9);
  EXPECT_FALSE(astro.m_bMoonWaxing);
  // The next new moon half a month on.
  EXPECT_EQ((std::array<U32, 2>{astro.m_u32NextNewMoon_u32Month, astro.m_u32NextNewMoon_u32Day}),
            (std::array<U32, 2>{1, 20}));
  // Before the first mean new moon the phase still lies in -1 ... 1.
  for (double day : {0.0, 3.0, 5.5}) {
    // Days before the epoch give a negative lunation count, which must still wrap into -1 to 1.
    astro.vCalculateMoonPhase(day);
    EXPECT_GE(astro.m_dMoonPhase, -1.0) << day;
    EXPECT_LT(astro.m_dMoonPhase, 1.0) << day;
  }
}

TEST_F(Astro, TheNextPhaseFollowsTheQuadrant) {
  struct Row {
    AstroQuadrum quadrum;
    U32 phase;
  };
  // Phase codes as the lookup below reads them: 1 new moon, 3 first quarter, 5 full, 7 last
  // quarter; each quadrant maps to the phase it runs toward.
  const Row rows[] = {
      {AstroQuadrumNewMoon, 3},       {AstroQuadrumWaxingCrescent, 3}, {AstroQuadrumFirstQuarter, 5},
      {AstroQuadrumWaxingGibbous, 5}, {AstroQuadrumFullMoon, 7},       {AstroQuadrumWaningGibbous, 7},
      {AstroQuadrumThirdQuarter, 1},  {AstroQuadrumWaningCrescent, 1},
  };
  std::set<int> seen;
  // 59 days, two lunations, so every quadrant should appear.
  for (long t = UnixDay(2026, 1, 1); t < UnixDay(2026, 3, 1); ++t) {
    const time_t s = static_cast<time_t>(t) * 86400;
    std::tm tm{};
    gmtime_r(&s, &tm);
    const U32 y = static_cast<U32>(tm.tm_year + 1900), m = static_cast<U32>(tm.tm_mon + 1),
              d = static_cast<U32>(tm.tm_mday);
    SCOPED_TRACE(testing::Message() << y << "-" << m << "-" << d);
    // Cleared each day, or the moon call would answer from the first day's almanac.
    ASTRO_vInstallAlmanacForTest(nullptr);
    U32 phase = 0, month = 0, day = 0;
    ASSERT_TRUE(ASTRO_bGetNextMoonPhase(45.0, -93.0, y, m, d, 0.0, &phase, &month, &day));
    const CAstroInfo* p = ASTRO_pGetAstroInfoForTest();
    ASSERT_NE(p, nullptr);
    seen.insert(p->m_eQuadrum);
    for (const Row& r : rows) {
      if (r.quadrum != p->m_eQuadrum) continue;
      EXPECT_EQ(phase, r.phase);
      // The returned month and day must be those of the same phase in the kept almanac.
      const std::array<U32, 2> expected =
          r.phase == 1 ? std::array<U32, 2>{p->m_u32NextNewMoon_u32Month, p->m_u32NextNewMoon_u32Day}
          : r.phase == 3
              ? std::array<U32, 2>{p->m_u32NextFirstQuarter_u32Month, p->m_u32NextFirstQuarter_u32Day}
          : r.phase == 5
              ? std::array<U32, 2>{p->m_u32NextFullMoon_u32Month, p->m_u32NextFullMoon_u32Day}
              : std::array<U32, 2>{p->m_u32NextLastQuarter_u32Month, p->m_u32NextLastQuarter_u32Day};
      EXPECT_EQ((std::array<U32, 2>{month, day}), expected);
    }
  }
  EXPECT_EQ(seen.size(), 8u);  // every quadrant came up
}

// --- the kept almanac ------------------------------------------------------------

TEST_F(Astro, OneAlmanacIsKeptAndReplacedOnAMove) {
  U32 d = 0, m = 0, y = 0;
  // Before any sun question there is no kept almanac and so no tomorrow.
  EXPECT_FALSE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  EXPECT_EQ(ASTRO_pGetAstroInfoForTest(), nullptr);

  U32 a[6];
  ASSERT_TRUE(
      ASTRO_bGetSunriseSunsetTimes(51.48, 0.0, 2026, 3, 10, 0.0, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]));
  const CAstroInfo* p = ASTRO_pGetAstroInfoForTest();
  ASSERT_NE(p, nullptr);
  // The moon dates of the March almanac at Greenwich.
  const std::array<U32, 4> march{p->m_u32NextNewMoon_u32Month, p->m_u32NextNewMoon_u32Day,
                                 p->m_u32NextFullMoon_u32Month, p->m_u32NextFullMoon_u32Day};
  // The moon dates come from the kept almanac whatever is asked.
  U32 n[8];
  ASSERT_TRUE(ASTRO_bGetMoonPhaseDates(-33.87, 151.21, 2026, 8, 1, 5.0, &n[0], &n[1], &n[2], &n[3], &n[4],
                                       &n[5], &n[6], &n[7]));
  // Another position, date and zone, yet the answers are March's.
  EXPECT_EQ((std::array<U32, 4>{n[0], n[1], n[2], n[3]}), march);
  U32 phase = 0, pm = 0, pd = 0;
  ASSERT_TRUE(ASTRO_bGetNextMoonPhase(-33.87, 151.21, 2026, 8, 1, 5.0, &phase, &pm, &pd));
  p = ASTRO_pGetAstroInfoForTest();
  // Position unchanged by the moon calls.
  EXPECT_EQ((std::array<double, 2>{p->m_dLatitude, p->m_dLongitude}), (std::array<double, 2>{51.48, 0.0}));
  EXPECT_EQ(p->m_u32Month, 3u);
  // pm is the month of the next phase: still March.
  EXPECT_EQ(pm, 3u);  // the next phase of 10 March
  ASSERT_TRUE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  // The tomorrow of 10 March.
  EXPECT_EQ((std::array<U32, 3>{y, m, d}), (std::array<U32, 3>{2026, 3, 11}));

  // The same position on another date recalculates; another position makes a
  // new almanac.
  ASSERT_TRUE(
      ASTRO_bGetSunriseSunsetTimes(51.48, 0.0, 2026, 8, 1, 0.0, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]));
  // The same position on 1 August was recalculated, so the moon dates asked for 2000 come from
  // August: the next new moon is in month 8.
  ASSERT_TRUE(
      ASTRO_bGetMoonPhaseDates(0, 0, 2000, 1, 1, 0, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7]));
  EXPECT_EQ(n[0], 8u);
  // A different position replaces the kept almanac.
  ASSERT_TRUE(
      ASTRO_bGetSunriseSunsetTimes(60.0, 10.0, 2026, 8, 1, 0.0, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]));
  p = ASTRO_pGetAstroInfoForTest();
  EXPECT_EQ((std::array<double, 2>{p->m_dLatitude, p->m_dLongitude}), (std::array<double, 2>{60.0, 10.0}));

  // A moon question first makes the almanac for its own position and date.
  ASTRO_vInstallAlmanacForTest(nullptr);
  EXPECT_FALSE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  ASSERT_TRUE(ASTRO_bGetMoonPhaseDates(-33.87, 151.21, 2026, 8, 31, 0, &n[0], &n[1], &n[2], &n[3], &n[4],
                                       &n[5], &n[6], &n[7]));
  // The moon question built an almanac dated 31 August, so tomorrow crosses into September.
  ASSERT_TRUE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  EXPECT_EQ((std::array<U32, 3>{y, m, d}), (std::array<U32, 3>{2026, 9, 1}));
  EXPECT_EQ(ASTRO_pGetAstroInfoForTest()->m_dLatitude, -33.87);
}

TEST_F(Astro, AnInstalledAlmanacAnswersFirst) {
  // A zeroed almanac with only the chosen fields set.
  ASTRO_ALMANAC almanac{};
  almanac.u32RiseHr = 7, almanac.u32RiseMin = 12, almanac.u32SetHr = 16, almanac.u32SetMin = 40;
  almanac.u32NextRiseHr = 7, almanac.u32NextRiseMin = 13;
  almanac.u32NewMonth = 12, almanac.u32NewDay = 20, almanac.u32FullMonth = 1, almanac.u32FullDay = 3;
  almanac.u32NextPhase = 3, almanac.u32NextPhaseMonth = 12, almanac.u32NextPhaseDay = 27;
  ASTRO_vInstallAlmanacForTest(&almanac);
  U32 d = 0, m = 0, y = 0;
  // No sun question yet: no tomorrow.
  EXPECT_FALSE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  U32 rh = 0, rm = 0, sh = 0, sm = 0, nh = 0, nm = 0;
  // The installed values come back as they are, not calculated.
  ASSERT_TRUE(ASTRO_bGetSunriseSunsetTimes(45.0, -93.0, 2026, 12, 31, 0.0, &rh, &rm, &sh, &sm, &nh, &nm));
  EXPECT_EQ((std::array<U32, 6>{rh, rm, sh, sm, nh, nm}), (std::array<U32, 6>{7, 12, 16, 40, 7, 13}));
  // Tomorrow still follows the requested date, 31 December 2026 to 1 January 2027, across the
  // year.
  ASSERT_TRUE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  EXPECT_EQ((std::array<U32, 3>{y, m, d}), (std::array<U32, 3>{2027, 1, 1}));
  U32 phase = 0, pm = 0, pd = 0;
  // The next-phase answer is the installed one whatever date is asked.
  ASSERT_TRUE(ASTRO_bGetNextMoonPhase(45.0, -93.0, 2026, 12, 12, 0.0, &phase, &pm, &pd));
  EXPECT_EQ((std::array<U32, 3>{phase, pm, pd}), (std::array<U32, 3>{3, 12, 27}));
  U32 a = 0, b = 0, c = 0, e = 0, f = 0, g = 0, h = 0, k = 0;
  ASSERT_TRUE(ASTRO_bGetMoonPhaseDates(45.0, -93.0, 2026, 12, 12, 0.0, &a, &b, &c, &e, &f, &g, &h, &k));
  // The first four outputs are the installed new and full moon dates.
  EXPECT_EQ((std::array<U32, 4>{a, b, c, e}), (std::array<U32, 4>{12, 20, 1, 3}));
  // Removed, the calls calculate again.
  ASTRO_vInstallAlmanacForTest(nullptr);
  ASSERT_TRUE(ASTRO_bGetSunriseSunsetTimes(45.0, -93.0, 2026, 12, 31, 0.0, &rh, &rm, &sh, &sm, &nh, &nm));
  // A calculated sunrise for 45 N, 93 W differs from the installed 07:12.
  EXPECT_NE((std::array<U32, 2>{rh, rm}), (std::array<U32, 2>{7, 12}));
}

TEST_F(Astro, PrintShowsEveryField) {
  CAstroInfo astro(51.48, -0.5);
  astro.bCalculateAlmanac(2026, 6, 21, 0.0);
  testing::internal::CaptureStdout();
  astro.vPrint();
  const std::string out = testing::internal::GetCapturedStdout();
  // 64 bytes hold each expected line.
  char line[64];
  // The exact line is built from the object's own fields, so the format, zero-padded to two
  // digits, is checked.
  std::snprintf(line, sizeof line, "Sunset Today:     %02u:%02u:%02u\n", astro.m_u32SunsetHours,
                astro.m_u32SunsetMinutes, astro.m_u32SunsetSeconds);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "Full Moon:    %04u-%02u-%02u\n", astro.m_u32NextFullMoon_u32Year,
                astro.m_u32NextFullMoon_u32Month, astro.m_u32NextFullMoon_u32Day);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // Moonrise and Moonset must print as 00:00:00 after this calculation.
  for (const char* label :
       {"Lat: 51.48", ", Lon: -0.5", ", TZ: ", "Today: 2026-06-21 -- Tomorrow: 2026-06-22",
        "Sunrise Tomorrow: ", "Morning Twilight: ", "Evening Twilight: ", "Moonrise:    00:00:00",
        "Moonset:     00:00:00",
        "First Quarter: ", "Last Quarter: ", "Phase: ", ", angle: ", ", Percent: ", ", wax: ", ", quad: "}) {
    EXPECT_NE(out.find(label), std::string::npos) << label;
  }
}

// --- time arithmetic -------------------------------------------------------------

TEST_F(Astro, TimeArithmetic) {
  GTIME t{};
  // 1500 ms is one second and 500 000 000 ns.
  ASSERT_TRUE(GTIME_bInitTime(&t, 1500));
  EXPECT_EQ((std::array<long long, 2>{t.tv_sec, t.tv_nsec}), (std::array<long long, 2>{1, 500000000}));
  ASSERT_TRUE(GTIME_bInitTime(&t, -1500));
  // A negative count makes both parts negative.
  EXPECT_EQ((std::array<long long, 2>{t.tv_sec, t.tv_nsec}), (std::array<long long, 2>{-1, -500000000}));
  // 1 h 2 min 3 s and 4500 ms: 3600 + 120 + 3 + 4.5 = 3727.5 s.
  ASSERT_TRUE(GTIME_bMakeTime(&t, 1, 2, 3, 4500));
  EXPECT_EQ((std::array<long long, 2>{t.tv_sec, t.tv_nsec}), (std::array<long long, 2>{3727, 500000000}));
  ASSERT_TRUE(GTIME_bMakeTime(&t, 600000, 0, 0, 0));  // beyond an int of seconds
  // 600000 times 3600 is 2 160 000 000, above 2 147 483 647.
  EXPECT_EQ(t.tv_sec, 2160000000L);

  struct Case {
    GTIME a, b;
    int compare;
    GTIME sum, diff;
  };
  // 3.2 - 1.5 = 1.7 borrows a second; 1.7 - 2.2 = -0.5 keeps 0 seconds and negative nanoseconds;
  // 1.2 - 2.5 = -1.3 makes both parts negative; 1.6 + 2.7 = 4.3 carries a second.
  const Case cases[] = {
      {{3, 200000000}, {1, 500000000}, 1, {4, 700000000}, {1, 700000000}},     // a borrow
      {{1, 700000000}, {2, 200000000}, -1, {3, 900000000}, {0, -500000000}},   // a lend
      {{1, 200000000}, {2, 500000000}, -1, {3, 700000000}, {-1, -300000000}},  // negative parts
      {{1, 600000000}, {2, 700000000}, -1, {4, 300000000}, {-1, -100000000}},  // a carry
      {{5, 5}, {5, 5}, 0, {10, 10}, {0, 0}},                                   // equal
      {{5, 6}, {5, 5}, 1, {10, 11}, {0, 1}},                                   // by nanoseconds
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a.tv_sec << "." << k.a.tv_nsec << " " << k.b.tv_sec << "."
                                    << k.b.tv_nsec);
    GTIME a = k.a, b = k.b, r{};
    EXPECT_EQ(GTIME_nCompareTime(&a, &b), k.compare);
    // Swapping the arguments negates the result.
    EXPECT_EQ(GTIME_nCompareTime(&b, &a), -k.compare);
    ASSERT_TRUE(GTIME_bAddTime(&a, &b, &r));
    EXPECT_EQ((std::array<long long, 2>{r.tv_sec, r.tv_nsec}),
              (std::array<long long, 2>{k.sum.tv_sec, k.sum.tv_nsec}));
    ASSERT_TRUE(GTIME_bSubTime(&a, &b, &r));
    EXPECT_EQ((std::array<long long, 2>{r.tv_sec, r.tv_nsec}),
              (std::array<long long, 2>{k.diff.tv_sec, k.diff.tv_nsec}));
    // The absolute difference makes both parts nonnegative.
    ASSERT_TRUE(GTIME_bAbsTime(&r));
    EXPECT_EQ((std::array<long long, 2>{r.tv_sec, r.tv_nsec}),
              (std::array<long long, 2>{std::llabs(k.diff.tv_sec), std::labs(k.diff.tv_nsec)}));
  }
  // A null pointer makes the call fail.
  EXPECT_FALSE(GTIME_bAddTime(nullptr, &t, &t));
  EXPECT_FALSE(GTIME_bInitTime(nullptr, 1));

  // Midnight of a date, by UTC or by the host's zone (13:30 ahead).
  ASSERT_TRUE(GTIME_bMakeDate(&t, 2000, 1, 1, TRUE));
  // Midnight of 2000-01-01 UTC.
  EXPECT_EQ(t.tv_sec, 946684800L);
  ASSERT_TRUE(GTIME_bMakeDate(&t, 2000, 1, 1, FALSE));
  // With the host 13:30 ahead, its midnight comes 48 600 s earlier in UTC.
  EXPECT_EQ(t.tv_sec, 946684800L - 13 * 3600 - 1800);
  // Bounded by the same clock: time() reads a coarser one that may still
  // show the last second just after the tick.
  timespec before{}, after{};
  clock_gettime(CLOCK_REALTIME, &before);
  ASSERT_TRUE(GTIME_bGetTime(&t));
  clock_gettime(CLOCK_REALTIME, &after);
  EXPECT_GE(t.tv_sec, before.tv_sec);
  EXPECT_LE(t.tv_sec, after.tv_sec);
}

// Record is installed as the command runner: it appends each command to the vector s_pCommands
// points to and returns s_nResult as its status, so s_pCommands must be set while Record is
// installed.
std::vector<std::string>* s_pCommands = nullptr;
int s_nResult = 0;
int Record(const char* z) {
  s_pCommands->push_back(z);
  return s_nResult;
}

TEST_F(Astro, SettingTheClockGoesThroughTheCommandRunner) {
  std::vector<std::string> commands;
  s_pCommands = &commands;
  L_UTILS_vSetCommandRunner(Record);
  // 946684800 is 2000-01-01 00:00 UTC; 3600 + 120 + 3 adds 01:02:03.
  GTIME t{946684800 + 3600 + 120 + 3, 0};
  s_nResult = 0;
  EXPECT_TRUE(GTIME_bSetTime(&t));
  ASSERT_EQ(commands.size(), 1u);
  // The time is given in UTC (-u), with the day padded by a space to width two.
  EXPECT_EQ(commands[0], "sudo date -u -s \"Sat Jan  1 01:02:03 2000\" >& /dev/null");
  // A nonzero status fails the call and prints a hint.
  s_nResult = 256;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(GTIME_bSetTime(&t));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Is sudo setup to work with 'date'?"),
            std::string::npos);

  s_nResult = 0;
  EXPECT_TRUE(GTIME_bSetTimeWithNtpServer("pool.example.org"));
  // The failed date run was the second command; this is the third.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[2], "sudo ntpdate -s -u pool.example.org >& /dev/null");
  s_nResult = 1;
  // A failing ntpdate also fails the call; it is the fourth command.
  EXPECT_FALSE(GTIME_bSetTimeWithNtpServer("10.0.0.1"));
  // Nothing the shell would read as more than a name reaches it.
  for (const char* bad : {"a;reboot", "$(x)", "a b", "", "-s", "x>y"}) {
    EXPECT_FALSE(GTIME_bSetTimeWithNtpServer(bad)) << bad;
  }
  EXPECT_FALSE(GTIME_bSetTimeWithNtpServer(nullptr));
  // Four commands: the two date runs and the two servers passed on; no rejected name was run.
  EXPECT_EQ(commands.size(), 4u);
  // Cleared so Record has nothing to write into after this test.
  s_pCommands = nullptr;
}

TEST_F(Astro, UnderAScratchRootTheClockCommandsAreOnlyRecorded) {
  SUPPORT_ScratchRoot root;
  // Run in a child process, whose exit status is 0 only if both calls returned true.
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([] {
    GTIME t{1677848400, 0};
    std::exit(GTIME_bSetTime(&t) && GTIME_bSetTimeWithNtpServer("ntp.example.org") ? 0 : 1);
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0);
  // Under the scratch root the commands are written to /tmp/system-clock inside it, one per line,
  // rather than run.
  std::ifstream in(root.file("/tmp/system-clock"));
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(),
            "sudo date -u -s \"Fri Mar  3 13:00:00 2023\" >& /dev/null\n"
            "sudo ntpdate -s -u ntp.example.org >& /dev/null\n");
}

}  // namespace

}  // namespace test_astro
