// The readout column and the instrumentation layers on an 800 x 480 screen:
// bars, separators and edges around the boxes that are drawn, renderers,
// the band tests of the depth and chart scales, the views without a column
// and the big-digit layout; reference pictures of a whole column in English
// and in a wide language and of the big-digit view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "instruments/t_nav_infobox.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_info_column {

namespace {

constexpr COLOR kWater = 0x0A4F;  // the picture under the column
constexpr U32 kAlpha = 0x33;      // the sonar layer's user word
constexpr FOURCHARID BRND = H_DBIDS_Id("BRND");
constexpr FOURCHARID BNUL = H_DBIDS_Id("BNUL");

// What the test renderer was given.
std::vector<std::pair<POINT, VIB_DIRECTION>> s_renders;
void TestRenderer(BITMAP* pBitmap, POINT* pPosition, VIB_DIRECTION eDirection, U32) {
  s_renders.push_back({*pPosition, eDirection});
  const POINT at{pPosition->x + 10, pPosition->y + 10};
  G_BOX_vDrawFilled(pBitmap, 0xF800, &at, 20, 20);
}

COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }

class Column : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool booted = [] {
      DB_SUPPORT_vSetUp();
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(booted);
    Language(LANGUAGE_ENGLISH);
    s_renders.clear();
    // The unit's own settings as a first start leaves them.
    for (auto [id, v] : {std::pair{DBID_SUDP, U32(U_FEET)},
                         {DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUTE, U32(U_CELSIUS)},
                         {DBID_SFMT, U32(SMALL_TENTHS)},
                         {DBID_SITF, 3u},
                         {DBID_SIDF, 0u}}) {
      H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingS32(DBID_SLTZ, 0, P_HIGHEST, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SDST, 0, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Choices and the live values they name.
    Choice(DBID_BDEP, DBID_IDEP);
    Choice(DBID_BTMP, DBID_ITMP);
    Choice(DBID_BSPD, DBID_ISPD);
    Choice(H_DBIDS_Id("BTIM"), DBID_IDTM);
    H_DATABASE_bUpdateEverythingVoidPointer(BRND, reinterpret_cast<void*>(&TestRenderer), P_HIGHEST,
                                            D_POINTER, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingVoidPointer(BNUL, nullptr, P_HIGHEST, D_POINTER, nullptr, DB_NEVER_STALE);
    Live(DBID_IDEP, D_DEPTH, 20.0f);
    Live(DBID_ITMP, D_TEMPERATURE, 18.4f);
    Live(DBID_ISPD, D_SPEED, 3.1f);
    H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1549152300u, P_HIGHEST, D_DATETIME, nullptr, DB_NEVER_STALE);
    for (FOURCHARID s : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5, DBID_SC50, DBID_SC51,
                         DBID_SC52, DBID_SC53, DBID_SC54}) {
      SlotTo(s, 0);
    }
    H_DATABASE_bUpdateValueU32(DBID_INIP, 0, P_HIGHEST);
    View(21);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
  }
  static void Language(U32 n) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, n, P_HIGHEST);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  static void Choice(FOURCHARID c, FOURCHARID live) {
    H_DATABASE_bUpdateEverythingU32(c, live, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  }
  static void Live(FOURCHARID id, DATA_TYPE t, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_HIGHEST, t, nullptr, DB_NEVER_STALE);
  }
  static void SlotTo(FOURCHARID slot, FOURCHARID choice) {
    H_DATABASE_bUpdateEverythingU32(slot, choice, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  }
  static void View(S32 v) {
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void Draw(Canvas& c) {
    WINDOW_SPECIFICATION window{};
    window.u32User = kAlpha;
    T_INFO_vDrawInfoLayer_Instrumentation_SonarView(&c.bmp, &window);
  }
  // Every pixel of rows y0-y1, columns x0-x1 has the colour.
  static bool All(const Canvas& c, int x0, int x1, int y0, int y1, COLOR col) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (c.At(x, y) != col) return false;
    return true;
  }
};

TEST_F(Column, FiveBoxesFillTheLeftEdge) {
  for (FOURCHARID s : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5}) SlotTo(s, DBID_BDEP);
  Canvas c(800, 480, kWater);
  Draw(c);
  for (int y : {95, 96, 191, 192, 287, 288, 383, 384}) EXPECT_TRUE(All(c, 4, 155, y, y, Slot(236))) << y;
  EXPECT_TRUE(All(c, 158, 159, 0, 479, Slot(239)));
  // Nothing right of the column.
  EXPECT_TRUE(All(c, 160, 799, 0, 479, kWater));
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
}

TEST_F(Column, OneBoxAloneIsClosedBelowAndRight) {
  SlotTo(DBID_SIS1, DBID_BDEP);
  // Choices whose owners are not there yet leave their boxes empty.
  SlotTo(DBID_SIS2, DBID_BTMP);
  H_DATABASE_vDeleteEntry(DBID_BTMP);
  SlotTo(DBID_SIS3, DBID_BPOS);
  Canvas c(800, 480, kWater);
  Draw(c);
  EXPECT_TRUE(All(c, 0, 157, 382, 383, Slot(239)));
  EXPECT_TRUE(All(c, 158, 159, 382, 479, Slot(239)));
  EXPECT_TRUE(All(c, 0, 159, 0, 381, kWater));
  // The bar is the dark grey blended at the layer's alpha, rows 384-479.
  Canvas ref(1, 1, kWater);
  const POINT o{0, 0};
  G_BOX_vDrawFilledAlpha(&ref.bmp, Slot(238), &o, 1, 1, kAlpha);
  EXPECT_EQ(c.At(0, 384), ref.At(0, 0));
  EXPECT_EQ(c.At(0, 479), ref.At(0, 0));
  EXPECT_EQ(c.At(100, 470), ref.At(0, 0));
  // The depth (65.6 ft) stands on row 389; the title "Depth" from x 4 on.
  int nLowestDigit = 480, nTitleLeft = 800;
  for (int y = 384; y < 480; ++y) {
    for (int x = 0; x < 158; ++x) {
      if (c.At(x, y) != Slot(35)) continue;
      if (x > 60 && y < 440) nLowestDigit = std::min(nLowestDigit, y);
      if (y >= 459 && x < 60) nTitleLeft = std::min(nTitleLeft, x);
    }
  }
  EXPECT_EQ(nLowestDigit, 389);
  EXPECT_GE(nTitleLeft, 4);
  EXPECT_LE(nTitleLeft, 6);
}

TEST_F(Column, AMiddleBoxAloneHasEdgesOnAllSides) {
  SlotTo(DBID_SIS3, DBID_BDEP);
  Canvas c(800, 480, kWater);
  Draw(c);
  EXPECT_TRUE(All(c, 0, 157, 287, 288, Slot(239)));
  EXPECT_TRUE(All(c, 0, 157, 190, 191, Slot(239)));
  EXPECT_TRUE(All(c, 158, 159, 190, 288, Slot(239)));
  EXPECT_TRUE(All(c, 0, 159, 0, 189, kWater));
  EXPECT_TRUE(All(c, 0, 159, 290, 479, kWater));
}

TEST_F(Column, RenderersDrawTheirOwnBoxes) {
  SlotTo(DBID_SIS2, BRND);
  SlotTo(DBID_SIS4, BNUL);  // counts as drawn, draws nothing
  Canvas c(800, 480, kWater);
  Draw(c);
  ASSERT_EQ(s_renders.size(), 1u);
  EXPECT_EQ(s_renders[0].first.x, 0);
  EXPECT_EQ(s_renders[0].first.y, 289);
  EXPECT_EQ(s_renders[0].second, VIBD_DOWN);
  EXPECT_EQ(c.At(15, 300), 0xF800);
  // Box 4 is closed like a drawn box: its upper edge and right edge.
  EXPECT_TRUE(All(c, 0, 157, 191, 192, Slot(239)));
  EXPECT_TRUE(All(c, 158, 159, 94, 192, Slot(239)));
}

TEST_F(Column, NavigatingShowsTheNavigationSlots) {
  SlotTo(DBID_SIS1, DBID_BDEP);
  SlotTo(DBID_SC54, DBID_BSPD);
  H_DATABASE_bUpdateValueU32(DBID_INIP, 1, P_HIGHEST);
  Canvas c(800, 480, kWater);
  Draw(c);
  EXPECT_TRUE(All(c, 0, 159, 100, 479, kWater));
  EXPECT_TRUE(All(c, 158, 159, 0, 96, Slot(239)));
}

TEST_F(Column, ViewsAndOptions) {
  SlotTo(DBID_SIS1, DBID_BDEP);
  struct Case {
    const char* name;
    S32 view;
    DATA_BOXES_OPTION option;
    bool column;
    U32 origin;
  };
  const Case cases[] = {
      {"sonar view, boxes on", 21, DATA_BOXES_ON, true, 160},
      {"overlay: no column", 21, DATA_BOXES_OVERLAY, false, 0},
      {"off", 21, DATA_BOXES_OFF, false, 0},
      {"chart plus flasher ice: never", 66, DATA_BOXES_ON, false, 0},
      {"GPS diagnostic view with the readouts off", 152, DATA_BOXES_OFF, true, 160},
      {"side view keeps its overlay", 24, DATA_BOXES_ON, false, 160},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    View(k.view);
    T_INFO_vSetDataBoxOptionForTest(k.option);
    Canvas c(800, 480, kWater);
    Draw(c);
    EXPECT_EQ(!All(c, 0, 159, 382, 479, kWater), k.column);
    EXPECT_EQ(T_INFO_u32XOrigin(), k.origin);
  }
}

TEST_F(Column, BandTestsOfTheScales) {
  struct Case {
    const char* name;
    FOURCHARID slot;
    S32 lo, hi;
    S32 width;
  };
  const Case cases[] = {
      {"the bottom rows reach only slot 5", DBID_SIS5, 0, 50, 162},
      {"slot 4 is not in the bottom rows", DBID_SIS4, 0, 50, 0},
      {"above the screen", DBID_SIS1, 483, 600, 0},
      {"the top box", DBID_SIS1, 400, 450, 162},
      {"band edge: row 98 still reaches slot 5", DBID_SIS5, 98, 120, 162},
      {"band edge: slot 5's band ends at 98", DBID_SIS5, 99, 120, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (FOURCHARID s : {DBID_SIS1, DBID_SIS4, DBID_SIS5}) SlotTo(s, 0);
    SlotTo(k.slot, DBID_BDEP);
    EXPECT_EQ(T_INFO_nBoxWidth_SonarView(k.lo, k.hi), k.width);
    EXPECT_EQ(T_INFO_nBoxWidth_TrackChartView(k.lo, k.hi), k.width);
  }
  // A choice naming a missing live value does not count; a renderer does.
  SlotTo(DBID_SIS5, DBID_BDEP);
  H_DATABASE_vDeleteEntry(DBID_IDEP);
  EXPECT_EQ(T_INFO_nBoxWidth_SonarView(0, 50), 0);
  SlotTo(DBID_SIS5, BNUL);
  EXPECT_EQ(T_INFO_nBoxWidth_SonarView(0, 50), 162);
}

TEST_F(Column, AValueTooWideForTheDigitsTakesSmallerOnes) {
  // Four digits are wider than the box in the 62-point digits and fit it
  // in the 44-point ones.
  H_DATABASE_bUpdateValueU32(DBID_SUSP, U_KNOTS, P_HIGHEST);
  Live(DBID_ISPD, D_SPEED, float(1234.0 * 1852.0 / 3600.0));
  char ac[T_INFO_VALUE_BUFFER] = {};
  S32 nWide = 0;
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, DBID_ISPD, T_INFO_pBoldFont(62), T_INFO_pBoldFont(17),
                      T_INFO_pBoldFont(32), SMALL_TENTHS, 0, T_INFO_VALUE_BUFFER, &nWide, nullptr);
  ASSERT_GT(nWide, 158);
  SlotTo(DBID_SIS1, DBID_BSPD);
  Canvas c(800, 480, kWater);
  Draw(c);
  // The digits stay inside the box.
  int nLeft = 800;
  for (int y = 389; y < 440; ++y)
    for (int x = 0; x < 160; ++x)
      if (c.At(x, y) == Slot(35)) nLeft = std::min(nLeft, x);
  EXPECT_GE(nLeft, 0);
  EXPECT_LT(nLeft, 158);
  EXPECT_TRUE(All(c, 160, 799, 384, 479, kWater));
}

TEST_F(Column, OverTheChartWithTheManagerWindowTheColumnHasItsGround) {
  SlotTo(DBID_SIS1, DBID_BDEP);
  View(52);
  Canvas bare(800, 480, kWater);
  Draw(bare);
  EXPECT_TRUE(All(bare, 0, 157, 0, 381, kWater));
  T_NAV_GROUP_vSetWPMWindowUpForTest(TRUE);
  Canvas c(800, 480, kWater);
  Draw(c);
  T_NAV_GROUP_vSetWPMWindowUpForTest(FALSE);
  EXPECT_TRUE(All(c, 0, 157, 0, 381, Slot(238)));
  EXPECT_TRUE(All(c, 160, 799, 0, 479, kWater));
}

TEST_F(Column, AtMostFiveBoxes) {
  // A caller asking for more boxes than the column has gets five, and no
  // slot is read beyond the set it passed.
  const FOURCHARID set[9] = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5,
                             DBID_SIS1, DBID_SIS1, DBID_SIS1, DBID_SIS1};
  for (FOURCHARID s : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5}) SlotTo(s, DBID_BDEP);
  Canvas five(800, 480, kWater), nine(800, 480, kWater);
  WINDOW_SPECIFICATION window{};
  T_INFO_vDrawInfoLayer_Instrumentation_Common(&five.bmp, &window, set, 5);
  T_INFO_vDrawInfoLayer_Instrumentation_Common(&nine.bmp, &window, set, 9);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(five.At(x, y), nine.At(x, y)) << x << " " << y;
}

// The big-digit view: speed, temperature and depth from the bottom.
class BigDigits : public Column {
 protected:
  static Canvas Box(int j) {
    Canvas all(800, 480, kWater);
    Draw(all);
    Canvas one(300, 160, 0);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 300; ++x) one.Set(x, y, all.At(x, 160 * j + y));
    return one;
  }
  static bool Same(const Canvas& a, const Canvas& b) {
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 300; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
  void SetUp() override {
    Column::SetUp();
    View(22);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OFF);
  }
};

TEST_F(BigDigits, ThreeBoxesThreeHundredWide) {
  Canvas c(800, 480, kWater);
  Draw(c);
  EXPECT_EQ(T_INFO_u32XOrigin(), 300u);
  // The panels hide what lies under them: a corner of each panel is its
  // own colour, not the water blended in.
  for (int y : {2, 162, 322}) EXPECT_EQ(c.At(2, y), Slot(238)) << y;
  EXPECT_TRUE(All(c, 299, 300, 0, 479, Slot(239)));
  for (int y : {159, 160, 319, 320}) EXPECT_TRUE(All(c, 4, 296, y, y, Slot(236))) << y;
  EXPECT_TRUE(All(c, 301, 799, 0, 479, kWater));
}

TEST_F(BigDigits, TheTenthsFollowTheSizeOfTheValue) {
  // From 1000 on no tenths: 1234.5 shows as 1234.
  Live(DBID_ITMP, D_TEMPERATURE, 1234.5f);
  const Canvas a = Box(1);
  Live(DBID_ITMP, D_TEMPERATURE, 1234.0f);
  EXPECT_TRUE(Same(a, Box(1)));
  // From 100 on small tenths, whatever "SFMT" asks.
  Live(DBID_ITMP, D_TEMPERATURE, 123.4f);
  H_DATABASE_bUpdateValueU32(DBID_SFMT, LARGE_TENTHS, P_HIGHEST);
  const Canvas large = Box(1);
  H_DATABASE_bUpdateValueU32(DBID_SFMT, SMALL_TENTHS, P_HIGHEST);
  EXPECT_TRUE(Same(large, Box(1)));
  // Below 100 the setting holds.
  Live(DBID_ITMP, D_TEMPERATURE, 12.3f);
  const Canvas small = Box(1);
  H_DATABASE_bUpdateValueU32(DBID_SFMT, LARGE_TENTHS, P_HIGHEST);
  EXPECT_FALSE(Same(small, Box(1)));
}

TEST_F(BigDigits, AnEntryThatCannotBeShownGivesTheClock) {
  H_DATABASE_vDeleteEntry(DBID_ISPD);
  H_DATABASE_vDeleteEntry(DBID_IDTM);
  const Canvas none = Box(0);
  H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1549152300u, P_HIGHEST, D_DATETIME, nullptr, DB_NEVER_STALE);
  const Canvas clock = Box(0);
  EXPECT_FALSE(Same(none, clock));
  // The clock's box is the large clock itself over the panel's ground.
  Canvas all(800, 480, kWater);
  const POINT o{0, 0};
  G_BOX_vDrawFilled(&all.bmp, Slot(238), &o, 300, 160);
  POINT at{0, 0};
  IBRF_vRenderTimeOnlyMegaInfoBox(&all.bmp, &at, 0, 300, 160);
  for (int y = 0; y < 159; ++y)
    for (int x = 0; x < 299; ++x) ASSERT_EQ(clock.At(x, y), all.At(x, y)) << x << " " << y;
}

// --- reference pictures ---------------------------------------------------------------------

class ColumnPictures : public Column, public ::testing::WithParamInterface<int> {};

TEST_P(ColumnPictures, MatchTheReferences) {
  const int nLanguage = GetParam();
  Language(U32(nLanguage));
  // Depth, temperature, a renderer, time and speed.
  SlotTo(DBID_SIS1, DBID_BDEP);
  SlotTo(DBID_SIS2, DBID_BTMP);
  SlotTo(DBID_SIS3, BRND);
  SlotTo(DBID_SIS4, H_DBIDS_Id("BTIM"));
  SlotTo(DBID_SIS5, DBID_BSPD);
  Canvas c(800, 480, kWater);
  Draw(c);
  const std::string name = nLanguage == LANGUAGE_ENGLISH ? "column_en" : "column_zh";
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/instruments/ref/" + name + ".png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bmp, actual.c_str()), 0) << "see " << actual;
}

INSTANTIATE_TEST_SUITE_P(Languages, ColumnPictures,
                         ::testing::Values(int(LANGUAGE_ENGLISH), int(LANGUAGE_CHINESE_SIMPLIFIED)));

TEST_F(BigDigits, MatchesTheReference) {
  Canvas c(800, 480, kWater);
  Draw(c);
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/instruments/ref/big_digits_en.png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/big_digits_en_actual.png";
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bmp, actual.c_str()), 0) << "see " << actual;
}

}  // namespace

}  // namespace test_info_column
