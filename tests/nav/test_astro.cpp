// Sun and moon answers for the readouts: without an almanac every question
// fails; with one, the answers and the date after the last sun computation.
#include <gtest/gtest.h>

#include <array>

#include "nav/astro.h"

namespace {

TEST(Astro, WithoutAnAlmanacEveryComputationFails) {
  ASTRO_vInstallAlmanacForTest(nullptr);
  U32 a = 77, b = 77, c = 77, d = 77, e = 77, f = 77, g = 77, h = 77;
  EXPECT_FALSE(ASTRO_bGetSunriseSunsetTimes(45.0, -93.0, 2026, 12, 12, 0.0, &a, &b, &c, &d, &e, &f));
  EXPECT_FALSE(ASTRO_bGetMoonPhaseDates(45.0, -93.0, 2026, 12, 12, 0.0, &a, &b, &c, &d, &e, &f, &g, &h));
  EXPECT_FALSE(ASTRO_bGetNextMoonPhase(45.0, -93.0, 2026, 12, 12, 0.0, &a, &b, &c));
  EXPECT_FALSE(ASTRO_bGetDateTomorrow(&a, &b, &c));
  EXPECT_EQ(a, 77u);  // outputs untouched
}

TEST(Astro, AnswersFromTheInstalledAlmanac) {
  ASTRO_ALMANAC almanac{};
  almanac.u32RiseHr = 7, almanac.u32RiseMin = 12, almanac.u32SetHr = 16, almanac.u32SetMin = 40;
  almanac.u32NextRiseHr = 7, almanac.u32NextRiseMin = 13;
  almanac.u32NewMonth = 12, almanac.u32NewDay = 20, almanac.u32FullMonth = 1, almanac.u32FullDay = 3;
  almanac.u32NextPhase = 3, almanac.u32NextPhaseMonth = 12, almanac.u32NextPhaseDay = 27;
  ASTRO_vInstallAlmanacForTest(&almanac);
  U32 d = 0, m = 0, y = 0;
  // No sun computation yet: no tomorrow.
  EXPECT_FALSE(ASTRO_bGetDateTomorrow(&d, &m, &y));
  U32 rh = 0, rm = 0, sh = 0, sm = 0, nh = 0, nm = 0;
  ASSERT_TRUE(ASTRO_bGetSunriseSunsetTimes(45.0, -93.0, 2026, 12, 12, 0.0, &rh, &rm, &sh, &sm, &nh, &nm));
  EXPECT_EQ((std::array<U32, 6>{rh, rm, sh, sm, nh, nm}), (std::array<U32, 6>{7, 12, 16, 40, 7, 13}));
  U32 phase = 0, pm = 0, pd = 0;
  ASSERT_TRUE(ASTRO_bGetNextMoonPhase(45.0, -93.0, 2026, 12, 12, 0.0, &phase, &pm, &pd));
  EXPECT_EQ((std::array<U32, 3>{phase, pm, pd}), (std::array<U32, 3>{3, 12, 27}));
  U32 a = 0, b = 0, c = 0, e = 0, f = 0, g = 0, h = 0, k = 0;
  ASSERT_TRUE(ASTRO_bGetMoonPhaseDates(45.0, -93.0, 2026, 12, 12, 0.0, &a, &b, &c, &e, &f, &g, &h, &k));
  EXPECT_EQ((std::array<U32, 4>{a, b, c, e}), (std::array<U32, 4>{12, 20, 1, 3}));

  struct Case {
    U32 y, m, d;
    U32 ty, tm, td;
  };
  const Case cases[] = {
      {2026, 12, 12, 2026, 12, 13},  // within the month
      {2015, 12, 31, 2016, 1, 1},    // into the next year
      {2000, 2, 28, 2000, 2, 29},    // a leap year by the 400-year rule
      {1900, 2, 28, 1900, 3, 1},     // not one by the 100-year rule
      {2026, 4, 30, 2026, 5, 1},     // a 30-day month
  };
  for (const Case& k2 : cases) {
    SCOPED_TRACE(testing::Message() << k2.y << "-" << k2.m << "-" << k2.d);
    ASSERT_TRUE(ASTRO_bGetSunriseSunsetTimes(0, 0, k2.y, k2.m, k2.d, 0, &rh, &rm, &sh, &sm, &nh, &nm));
    ASSERT_TRUE(ASTRO_bGetDateTomorrow(&d, &m, &y));
    EXPECT_EQ((std::array<U32, 3>{y, m, d}), (std::array<U32, 3>{k2.ty, k2.tm, k2.td}));
  }
  ASTRO_vInstallAlmanacForTest(nullptr);
}

}  // namespace
