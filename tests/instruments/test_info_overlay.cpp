// The data-box overlays on an 800 x 480 screen: the lines' baselines in the
// sonar, chart, radar and ice views, the digits' colours by view and
// palette, units and values, the ice overlay's sun and moon lines, values
// that cannot be shown, and reference pictures of each overlay in both
// colour schemes, in English and in a wide language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "nav/astro/astro.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_info_overlay {

namespace {

constexpr COLOR kLight = 0xBDF7;  // a light picture under the digits
constexpr COLOR kDark = 0x0843;   // a dark one
// 2019-02-03 10:00:00 UTC.
constexpr U32 kTen = 1549188000u;

COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool booted = [] {
      DB_SUPPORT_vSetUp();
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(booted);
    Language(LANGUAGE_ENGLISH);
    for (auto [id, v] : {std::pair{DBID_SUDP, U32(U_FEET)},
                         {DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUTE, U32(U_CELSIUS)},
                         {DBID_SUDS, U32(U_NAUT_MILES)},
                         {DBID_SUHD, U32(U_DEG_TRUE)},
                         {DBID_SFMT, U32(SMALL_TENTHS)},
                         {DBID_SITF, 3u},
                         {DBID_SSPL, 3u}}) {
      U32v(id, v);
    }
    H_DATABASE_bUpdateEverythingS32(DBID_SLTZ, 0, P_HIGHEST, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SDST, 0, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    Choice(DBID_BDEP, DBID_IDEP);
    Choice(DBID_BTMP, DBID_ITMP);
    Choice(DBID_BSPD, DBID_ISPD);
    Choice(DBID_BHDG, DBID_IHDG);
    Choice(DBID_BBAT, DBID_IBAT);
    Live(DBID_IDEP, D_DEPTH, 20.0f);
    Live(DBID_ITMP, D_TEMPERATURE, 18.4f);
    Live(DBID_ISPD, D_SPEED, 3.1f);
    Live(DBID_IHDG, D_HEADING, 123.0f);
    Live(DBID_IDTG, D_DISTANCE, 2500.0f);
    Live(DBID_ILTD, D_POSITION_LAT, 45.0f);
    Live(DBID_ILND, D_POSITION_LON, -93.0f);
    H_DATABASE_bUpdateEverythingS32(DBID_IBAT, 87, P_HIGHEST, D_PERCENT, nullptr, DB_NEVER_STALE);
    Now(kTen);
    U32v(DBID_INIP, 0);
    U32v(DBID_ICAC, 0);
    H_DATABASE_vDeleteEntry(DBID_IMGV);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OVERLAY);
    ASTRO_vInstallAlmanacForTest(nullptr);
  }
  static void Language(U32 n) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, n, P_HIGHEST);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  static void U32v(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void Choice(FOURCHARID c, FOURCHARID live) {
    H_DATABASE_bUpdateEverythingU32(c, live, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  }
  static void Live(FOURCHARID id, DATA_TYPE t, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_HIGHEST, t, nullptr, DB_NEVER_STALE);
  }
  // A live value that timed out a second ago.
  static void Stale(FOURCHARID id, DATA_TYPE t, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_HIGHEST, t, nullptr, 1);
    DB_SUPPORT_vAdvance(2);
  }
  static void Now(U32 t) {
    H_DATABASE_bUpdateEverythingU32(DBID_IDTM, t, P_HIGHEST, D_DATETIME, nullptr, DB_NEVER_STALE);
  }
  static void Almanac(U32 riseH, U32 riseM, U32 setH, U32 setM, U32 nextH, U32 nextM, U32 phase = 2) {
    ASTRO_ALMANAC a{};
    a.u32RiseHr = riseH, a.u32RiseMin = riseM, a.u32SetHr = setH, a.u32SetMin = setM;
    a.u32NextRiseHr = nextH, a.u32NextRiseMin = nextM;
    a.u32NextPhase = phase, a.u32NextPhaseMonth = 2, a.u32NextPhaseDay = 12;
    ASTRO_vInstallAlmanacForTest(&a);
  }

  // Values whose digits and units stand flat on the baseline (round glyphs
  // of the large fonts reach a row below it), without tenths.
  static void FlatDigits() {
    U32v(DBID_SFMT, NO_TENTHS);
    U32v(DBID_SUDP, U_METRES);
    U32v(DBID_SUTE, U_FAHRENHEIT);
    Live(DBID_IDEP, D_DEPTH, 21.0f);        // 21 m
    Live(DBID_ITMP, D_TEMPERATURE, 21.8f);  // 71 F
    Live(DBID_ISPD, D_SPEED, 6.3f);         // 12 kts
    Live(DBID_IHDG, D_HEADING, 124.0f);
    Now(kTen + 2 * 3600 + 41 * 60);  // 12:41
    H_DATABASE_bUpdateEverythingS32(DBID_IBAT, 71, P_HIGHEST, D_PERCENT, nullptr, DB_NEVER_STALE);
  }
  // The baselines of the lines: the lowest row of each band of rows that
  // hold the digit colour right of x 10, from the bottom up.
  static std::vector<int> Baselines(const Canvas& c, COLOR digit) {
    std::vector<int> rows;
    bool bInBand = false;
    for (int y = 0; y < 480; ++y) {
      bool bAny = false;
      for (int x = 10; x < 400 && !bAny; ++x) bAny = c.At(x, y) == digit;
      if (bAny && !bInBand) rows.push_back(y);
      bInBand = bAny;
    }
    return rows;
  }
  static Canvas Sonar(S32 view, COLOR ground = kLight) {
    Canvas c(800, 480, ground);
    T_INFO_vDrawSonarDataBoxOverlay(&c.bmp, LAYER_ID(view));
    return c;
  }
  static Canvas Chart(S32 view, COLOR ground = kLight) {
    Canvas c(800, 480, ground);
    T_INFO_vDrawChartDataBoxOverlay(&c.bmp, LAYER_ID(view));
    return c;
  }
  static Canvas Ice(S32 view, COLOR ground = kLight) {
    Canvas c(800, 480, ground);
    T_INFO_vDrawIceDataBoxOverlay(&c.bmp, LAYER_ID(view));
    return c;
  }
  // The line as it should look: the integer part in the value font, the
  // tenths in the 32 font, the units in the 21 font, black outlined white.
  static Canvas Expected(const char* zValue, const FONT_DEF* pValueFont, const char* pUnits, S32 y) {
    Canvas c(800, 480, kLight);
    char acInteger[40] = {};
    const char* pPoint = std::strchr(zValue, '.');
    std::memcpy(acInteger, zValue, pPoint != nullptr ? size_t(pPoint - zValue) : std::strlen(zValue));
    POINT at{10, y};
    auto put = [&](const FONT_DEF* f, const char* t) {
      G_STRING_vPutWithOutline(&c.bmp, Slot(32), &at, f, reinterpret_cast<const U8*>(t), Slot(35));
    };
    put(pValueFont, acInteger);
    if (pPoint != nullptr) put(T_INFO_pBoldFont(32), pPoint);
    put(T_INFO_pBoldFont(21), pUnits);
    return c;
  }
  static bool Same(const Canvas& a, const Canvas& b, int y0 = 0, int y1 = 479, int x1 = 799) {
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x <= x1; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
};

TEST_F(Overlay, LinesStandOnTheirBaselines) {
  struct Case {
    const char* name;
    char kind;  // 's' sonar, 'c' chart
    S32 view;
    bool navigating, cursor, chirpLabel;
    std::vector<int> baselines;
  };
  const FONT_DEF* pLabel = myriad_pro_bold_size17_font_def_ptr;
  const int nLabel = int(G_FONTS_u32GetHeight(pLabel)) - int(G_FONTS_u32GetAscenderHeight(pLabel));
  const Case cases[] = {
      {"sonar: time, temperature, speed, depth", 's', 21, false, false, false, {12, 51, 102, 153}},
      {"side view: no time", 's', 38, false, false, false, {12, 63, 114}},
      {"sonar above the frequency label",
       's',
       21,
       false,
       false,
       true,
       {16 + nLabel, 55 + nLabel, 106 + nLabel, 157 + nLabel}},
      {"chart: time, course, speed, depth", 'c', 52, false, false, false, {13, 53, 105, 157}},
      {"chart navigating: distance, course, speed, depth", 'c', 52, true, false, false, {13, 65, 117, 169}},
      {"chart-plus-instrument: above the cross-track bar", 'c', 53, true, false, false, {99, 151, 203, 255}},
      {"radar navigating: downwards, no time", 'c', 160, true, false, false, {233, 292, 350, 408}},
      {"radar with the cursor: below its readout", 'c', 160, false, true, false, {201, 247, 305, 363}},
  };
  FlatDigits();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    U32v(DBID_INIP, k.navigating);
    U32v(DBID_ICAC, k.cursor);
    H_DATABASE_bUpdateValueBoolean(DBID_CCLO, k.chirpLabel, P_HIGHEST);
    T_INFO_vSetChirpLabelForTest(k.chirpLabel);
    const Canvas c = k.kind == 's' ? Sonar(k.view) : Chart(k.view);
    const COLOR digit = Slot(T_INFO_u32GetDataBoxOverlayColor(LAYER_ID(k.view), nullptr));
    EXPECT_EQ(Baselines(c, digit), k.baselines);
  }
}

TEST_F(Overlay, ALineThatCannotBeShownLetsTheOthersMoveDown) {
  struct Case {
    const char* name;
    void (*vBreak)();
    std::vector<int> baselines;
  };
  const Case cases[] = {
      {"speed timed out", [] { Stale(DBID_ISPD, D_SPEED, 3.1f); }, {12, 51, 102}},
      {"no temperature choice", [] { H_DATABASE_vDeleteEntry(DBID_BTMP); }, {12, 51, 102}},
      {"no time", [] { H_DATABASE_vDeleteEntry(DBID_IDTM); }, {12, 63, 114}},
      {"the choice names nothing", [] { Choice(DBID_BDEP, 0); }, {12, 51, 102}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    FlatDigits();
    k.vBreak();
    EXPECT_EQ(Baselines(Sonar(21), Slot(32)), k.baselines);
  }
  // With the readouts off nothing is drawn at all.
  SetUp();
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OFF);
  const Canvas none(800, 480, kLight);
  for (const Canvas& c : {Sonar(21), Chart(52), Ice(21)}) EXPECT_TRUE(Same(c, none));
}

TEST_F(Overlay, ColoursByViewAndPalette) {
  struct Case {
    S32 view;
    FOURCHARID palette;
    U32 value;
    bool inverted;
  };
  const Case cases[] = {
      {21, DBID_SSPL, 3, false}, {21, DBID_SSPL, 10, true}, {21, DBID_SSPL, 18, false},
      {33, DBID_SSPL, 8, true},  {67, DBID_SSPL, 22, true}, {61, DBID_SSPL, 23, false},
      {24, DBID_SSSC, 2, false}, {38, DBID_SSSC, 1, true},  {28, DBID_SDSC, 2, false},
      {57, DBID_SDSC, 4, true},  {160, DBID_SSPL, 3, true}, {52, DBID_SSPL, 10, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "view " << k.view << " palette " << k.value);
    U32v(k.palette, k.value);
    U32 u32Outline = 0;
    const U32 u32Digit = T_INFO_u32GetDataBoxOverlayColor(LAYER_ID(k.view), &u32Outline);
    EXPECT_EQ(u32Digit, k.inverted ? 35u : 32u);
    EXPECT_EQ(u32Outline, k.inverted ? 32u : 35u);
    U32v(k.palette, 2);
  }
}

TEST_F(Overlay, ValuesAndUnits) {
  // Each line alone (the other choices gone), drawn at the chart's first
  // baseline, against the line drawn from its expected texts.
  for (FOURCHARID id : {DBID_BTMP, DBID_BSPD, DBID_BHDG}) H_DATABASE_vDeleteEntry(id);
  H_DATABASE_vDeleteEntry(DBID_IDTM);
  struct Case {
    const char* name;
    S32 view;
    U32 depthUnits;
    float depth;
    const char* value;
    const char* units;
  };
  const Case cases[] = {
      {"feet", 52, U_FEET, 20.0f, "65.6", "ft"},
      {"fathoms", 52, U_FATHOMS, 20.0f, "10.9", "fthm"},
      {"fathoms in the radar view", 160, U_FATHOMS, 20.0f, "10.9", "Fathoms"},
      {"metres", 52, U_METRES, 20.0f, "20.0", "m"},
      {"any other unit reads as metres", 52, 99, 20.0f, "20.0", "m"},
      {"a huge reading", 52, U_FEET, 1e30f, "---", "ft"},
      {"not a number", 52, U_METRES, __builtin_nanf(""), "---", "m"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    U32v(DBID_SUDP, k.depthUnits);
    Live(DBID_IDEP, D_DEPTH, k.depth);
    if (k.view == 160) {
      // The radar's white digits: compare against the line drawn the same way.
      const Canvas c = Chart(160, kDark);
      Canvas e(800, 480, kDark);
      POINT at{10, 408};
      auto put = [&](const FONT_DEF* f, const char* t) {
        G_STRING_vPutWithOutline(&e.bmp, Slot(35), &at, f, reinterpret_cast<const U8*>(t), Slot(32));
      };
      put(T_INFO_pBoldFont(62), "10");
      put(T_INFO_pBoldFont(32), ".9");
      put(T_INFO_pBoldFont(21), k.units);
      EXPECT_TRUE(Same(c, e));
      continue;
    }
    EXPECT_TRUE(Same(Chart(k.view), Expected(k.value, T_INFO_pBoldFont(62), k.units, 13)));
  }

  // The course: true degrees as they are, magnetic less the variation.
  H_DATABASE_vDeleteEntry(DBID_BDEP);
  Choice(DBID_BHDG, DBID_IHDG);
  struct Course {
    const char* name;
    U32 units;
    float course;
    bool variation;
    float variationDegrees;
    const char* value;
    const char* unitsText;
  };
  const Course courses[] = {
      {"true", U_DEG_TRUE, 123.4f, false, 0.0f, "123", "\xB0t"},
      {"magnetic 2 with variation 5", U_DEG_MAGNETIC, 2.0f, true, 5.0f, "357", "\xB0m"},
      {"magnetic just below north reads 0", U_DEG_MAGNETIC, 4.6f, true, 5.0f, "0", "\xB0m"},
      {"magnetic without a variation", U_DEG_MAGNETIC, 2.0f, false, 0.0f, "---", "\xB0m"},
  };
  for (const Course& k : courses) {
    SCOPED_TRACE(k.name);
    U32v(DBID_SUHD, k.units);
    Live(DBID_IHDG, D_HEADING, k.course);
    if (k.variation) {
      Live(DBID_IMGV, D_UNKNOWN, k.variationDegrees);
    } else {
      H_DATABASE_vDeleteEntry(DBID_IMGV);
    }
    EXPECT_TRUE(Same(Chart(52), Expected(k.value, T_INFO_pBoldFont(44), k.unitsText, 13)));
  }
}

TEST_F(Overlay, TheIceOverlayShowsTheComingSunEvent) {
  // In a chart view (no moon line) the sun line stands at y 13; it is
  // compared with the line of an almanac whose sunrise is the expected time
  // and still to come.
  auto sunLine = [](U32 now) {
    Now(now);
    return Ice(52);
  };
  auto reference = [&](U32 h, U32 m) {
    Almanac(h, m, 23, 59, 0, 0);
    return sunLine(kTen - 10 * 3600 + 30);  // 00:00:30
  };
  const Canvas set = reference(16, 40), rise = reference(7, 12), next = reference(7, 13);
  ASSERT_FALSE(Same(set, rise, 0, 50, 399));
  ASSERT_FALSE(Same(rise, next, 0, 50, 399));
  struct Case {
    const char* name;
    U32 now;
    const Canvas* expected;
  };
  const Case cases[] = {
      {"10:00: the sunset", kTen, &set},
      {"17:00: tomorrow's sunrise", kTen + 7 * 3600, &next},
      {"05:00: today's sunrise", kTen - 5 * 3600, &rise},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Almanac(7, 12, 16, 40, 7, 13);
    EXPECT_TRUE(Same(sunLine(k.now), *k.expected, 0, 50, 399));
  }
  // Without an installed almanac the line shows the calculated times: the
  // same line as an almanac holding them.
  ASTRO_vInstallAlmanacForTest(nullptr);
  for (U32 now : {kTen, kTen + 9 * 3600}) {
    SCOPED_TRACE(now);
    ASTRO_vInstallAlmanacForTest(nullptr);
    const Canvas calculated = sunLine(now);
    const CAstroInfo* p = ASTRO_pGetAstroInfoForTest();
    ASSERT_NE(p, nullptr);
    Almanac(p->m_u32SunriseHours, p->m_u32SunriseMinutes, p->m_u32SunsetHours, p->m_u32SunsetMinutes,
            p->m_u32SunriseTomorrowHours, p->m_u32SunriseTomorrowMinutes);
    EXPECT_TRUE(Same(sunLine(now), calculated, 0, 50, 399));
    EXPECT_FALSE(Same(calculated, set, 0, 50, 399));
  }
  // Without a position there are no sun times: the sun line is left out and
  // the time comes first.
  H_DATABASE_vDeleteEntry(DBID_ILTD);
  FlatDigits();
  const std::vector<int> baselines = Baselines(Ice(52), Slot(32));
  // Time, battery, depth.
  EXPECT_EQ(baselines, (std::vector<int>{13, 70, 127}));
}

TEST_F(Overlay, TheMoonLineShowsTheIconOfTheMainPhasesOnly) {
  // Above the frequency label's room, in a sonar-picture view: the moon line
  // at y 13, the date right of the icon or at x 10.
  auto leftmostDigit = [](const Canvas& c) {
    int x0 = 800;
    for (int y = 13; y < 45; ++y)
      for (int x = 0; x < 200; ++x)
        if (c.At(x, y) == Slot(32)) x0 = std::min(x0, x);
    return x0;
  };
  Almanac(7, 12, 16, 40, 7, 13, 2);
  const Canvas plain = Ice(21);
  EXPECT_LE(leftmostDigit(plain), 12);
  Almanac(7, 12, 16, 40, 7, 13, 5);
  const Canvas full = Ice(21);
  EXPECT_GE(leftmostDigit(full), 10 + 30 + 10);
  // The full moon's pale disc left of the date.
  EXPECT_NE(full.At(25, 26), kLight);
  // Then the sun line, time, battery and depth.
  EXPECT_EQ(Baselines(full, Slot(32)).size(), 5u);
}

// --- reference pictures ---------------------------------------------------------------------

class OverlayPictures : public Overlay, public ::testing::WithParamInterface<int> {};

TEST_P(OverlayPictures, MatchTheReferences) {
  const int nLanguage = GetParam();
  Language(U32(nLanguage));
  Almanac(7, 12, 16, 40, 7, 13, 3);
  U32v(DBID_SSPL, 3);
  // Each overlay twice side by side: over a light picture in the normal
  // colours and over a dark one in the inverted colours.
  struct Picture {
    const char* name;
    Canvas (*draw)(S32, COLOR);
    S32 normalView, invertedView;
  };
  const Picture pictures[] = {
      {"overlay_sonar", &Sonar, 21, 33},
      {"overlay_chart", &Chart, 52, 160},
      {"overlay_ice", &Ice, 21, 33},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    U32v(DBID_SSPL, 3);
    const Canvas normal = p.draw(p.normalView, kLight);
    U32v(DBID_SSPL, 10);
    const Canvas inverted = p.draw(p.invertedView, kDark);
    Canvas both(800, 480, 0);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 400; ++x) {
        both.Set(x, y, normal.At(x, y));
        both.Set(400 + x, y, inverted.At(x, y));
      }
    const std::string name = std::string(p.name) + (nLanguage == LANGUAGE_ENGLISH ? "_en" : "_zh");
    const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/instruments/ref/" + name + ".png";
    const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
    EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &both.bmp, actual.c_str()), 0) << "see " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, OverlayPictures,
                         ::testing::Values(int(LANGUAGE_ENGLISH), int(LANGUAGE_CHINESE_SIMPLIFIED)));

}  // namespace

}  // namespace test_info_overlay
