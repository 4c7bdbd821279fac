// The trip-log readout box: nothing before the first speed, the rules and
// the trip mark where the box's layout puts them, the distance's font by the
// size of the number shown (after any switch to feet or metres), and the
// step to the right in a row of boxes.
#include <gtest/gtest.h>

#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "instruments/t_speed.h"
#include "lang/lang.h"
#include "support/db_support.h"

namespace test_triplog_box {

namespace {

constexpr COLOR kWater = 0x0A4F;
constexpr S32 kX = 100, kY = 193;

COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }

bool Same(const Canvas& a, const Canvas& b) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

class TripLogBox : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool booted = [] {
      DB_SUPPORT_vSetUp();
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(booted);
    H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_ENGLISH, P_HIGHEST);
    U_WSTRING_vUpdateCurrentLanguage();
    T_INFO_vSetAlpha(0x33);
    Units(U_NAUT_MILES_FT);
    H_DATABASE_bUpdateEverythingU32(DBID_SUSP, U_KNOTS, P_HIGHEST, D_UNITS, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_ISPD, 2.5f, P_HIGHEST, D_SPEED, nullptr, 2);
    H_DATABASE_bUpdateEverythingU32(DBID_STLT, 5025, P_HIGHEST, D_TIME, nullptr, DB_NEVER_STALE);
    Distance(18520.0f);
    H_DATABASE_bUpdateEverythingFloat(DBID_ITLS, 3.7f, P_HIGHEST, D_SPEED, nullptr, DB_NEVER_STALE);
  }
  static void Units(UNIT_TYPE e) {
    H_DATABASE_bUpdateEverythingU32(DBID_SUDS, e, P_HIGHEST, D_UNITS, nullptr, DB_NEVER_STALE);
  }
  static void Distance(float fMetres) {
    H_DATABASE_bUpdateEverythingFloat(DBID_STLD, fMetres, P_HIGHEST, D_DISTANCE, nullptr, DB_NEVER_STALE);
  }
  static Canvas Draw(VIB_DIRECTION e = VIBD_DOWN, POINT* pOut = nullptr) {
    Canvas c(800, 480, kWater);
    POINT at{kX, kY};
    IBRF_vRenderTripLogInfoBox(&c.bmp, &at, e, LANGUAGE_ENGLISH);
    if (pOut != nullptr) *pOut = at;
    return c;
  }
};

TEST_F(TripLogBox, NothingBeforeTheFirstSpeed) {
  H_DATABASE_vDeleteEntry(DBID_ISPD);
  EXPECT_TRUE(Draw().Drawn(kWater).empty());
}

TEST_F(TripLogBox, RulesAndMarkStandWhereTheLayoutPutsThem) {
  const Canvas c = Draw();
  const COLOR bar = c.At(kX + 1, kY + 1);
  ASSERT_NE(bar, kWater) << "the bar";
  EXPECT_EQ(c.At(kX + 157, kY + 93), bar) << "the bar's far corner";
  const struct {
    const char* zWhat;
    S32 dx, dy;
    bool bRule;
  } probes[] = {
      {"across: first pixel", 4, 59, true}, {"across: last pixel", 153, 60, true},
      {"across: left of it", 3, 59, false}, {"across: right of it", 154, 60, false},
      {"across: above it", 40, 61, false},  {"across: below it", 40, 58, false},
      {"down: lowest pixel", 78, 4, true},  {"down: highest pixel", 79, 58, true},
      {"down: under it", 78, 3, false},     {"down: beside it", 80, 30, false},
      {"down: other side", 77, 30, false},
  };
  for (const auto& p : probes) {
    EXPECT_EQ(c.At(kX + p.dx, kY + p.dy) == Slot(236), p.bRule) << p.zWhat;
  }
  // The mark stands with its left edge at x + 4 and its top edge at y + 90:
  // its flag pole runs down from just under the top, its flag is amber.
  const S32 nHeight = static_cast<S32>(G_ICON_u32GetHeight(&triplog_icon));
  const S32 xPole = kX + 4 + 19, yTop = kY + 89;
  EXPECT_EQ(nHeight, 28);
  EXPECT_EQ(c.At(xPole, yTop + 1), bar) << "nothing of the mark above its top";
  EXPECT_NE(c.At(xPole, yTop - 3), bar) << "the pole";
  EXPECT_NE(c.At(xPole, yTop - 24), bar) << "the pole's foot";
  const COLOR flag = c.At(kX + 4 + 23, yTop - 7);
  EXPECT_GT(flag >> 11, 20) << "amber: much red";
  EXPECT_LT(flag & 0x1F, 10) << "amber: little blue";
}

// The trip distance's digits take the smaller font once the number shown
// passes 99.95, counted in the unit it is shown in.
TEST_F(TripLogBox, TheDistanceFontFollowsTheNumberShown) {
  const struct {
    const char* zWhat;
    UNIT_TYPE eUnits;
    float fMetres;
    U32 u32Font;
  } rows[] = {
      {"10.0 nm", U_NAUT_MILES_FT, 18520.0f, 21},
      {"100 nm", U_NAUT_MILES_FT, 185200.0f, 19},
      {"328 ft for 0.05 nm", U_NAUT_MILES_FT, 100.0f, 19},
      {"66 ft for 0.01 nm", U_NAUT_MILES_FT, 20.0f, 21},
      {"500 m for 0.5 km", U_KM, 500.0f, 19},
      {"99.90 m", U_KM, 99.9f, 21},
      {"99.9 km", U_KM, 99900.0f, 21},
      {"115 mi", U_STAT_MILES, 185000.0f, 19},
      {"100 nm with metres below", U_NAUT_MILES_M, 185200.0f, 19},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.zWhat);
    Units(r.eUnits);
    Distance(r.fMetres);
    const Canvas drawn = Draw();
    // The same box without its distance, which the cell's own drawing in
    // the expected font then completes.
    H_DATABASE_vDeleteEntry(DBID_STLD);
    Canvas expected = Draw();
    Distance(r.fMetres);
    ASSERT_NE(
        T_INFO_nDrawInfoBox(&expected.bmp, 78, 59, kX, kY, DBID_STLD, T_INFO_pBoldFont(r.u32Font),
                            T_INFO_pBoldFont(17), IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, LANGUAGE_ENGLISH),
        0);
    EXPECT_TRUE(Same(drawn, expected));
  }
}

TEST_F(TripLogBox, ARowMovesOnByTheBoxWidth) {
  POINT after{};
  const Canvas down = Draw(VIBD_DOWN, &after);
  EXPECT_EQ(after.x, kX);
  const Canvas right = Draw(VIBD_RIGHT, &after);
  EXPECT_EQ(after.x, kX + 158);
  EXPECT_EQ(after.y, kY);
  EXPECT_TRUE(Same(down, right)) << "the same box either way";
}

}  // namespace

}  // namespace test_triplog_box
