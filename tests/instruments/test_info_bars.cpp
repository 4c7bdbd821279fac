// The bars over the views on an 800 x 480 screen: the heading tape and the
// cross-track bar of the chart-plus-instrument views, the cursor readout and
// mark, the destination and man-overboard bars and the debug layer; and a
// reference picture of the chart-plus-instrument view with the column, both
// bars, the cursor readout and the destination bar, in English and in a
// wide language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_info_bars {

namespace {

constexpr COLOR kWater = 0x0A4F;
constexpr U32 kAlpha = 0x33;
constexpr U16 kHarbour = 5;  // the destination's slot

COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }

// The drawn box of the pixels where two pictures differ.
struct BOX {
  int x0 = 800, y0 = 480, x1 = -1, y1 = -1;
  bool operator==(const BOX&) const = default;
};
BOX Difference(const Canvas& a, const Canvas& b) {
  BOX r;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
      }
  return r;
}
std::ostream& operator<<(std::ostream& o, const BOX& b) {
  return o << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool booted = [] {
      DB_SUPPORT_vSetUp();
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(booted);
    Language(LANGUAGE_ENGLISH);
    T_NAV_TWR_vResetForTest();
    for (auto [id, v] : {std::pair{DBID_SUDP, U32(U_FEET)},
                         {DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUDS, U32(U_NAUT_MILES)},
                         {DBID_SUHD, U32(U_DEG_TRUE)},
                         {DBID_SFMT, U32(SMALL_TENTHS)},
                         {DBID_SITF, 3u},
                         {DBID_SIPF, 6u}}) {
      U32v(id, v);
    }
    for (FOURCHARID s : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5, DBID_SC50, DBID_SC51,
                         DBID_SC52, DBID_SC53, DBID_SC54}) {
      H_DATABASE_bUpdateEverythingU32(s, 0, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    }
    Choice(DBID_BDEP, DBID_IDEP);
    Live(DBID_IDEP, D_DEPTH, 20.0f);
    Live(DBID_IHDG, D_HEADING, 45.0f);
    Live(DBID_SNAO, D_DISTANCE, 100.0f);
    H_DATABASE_vDeleteEntry(DBID_IBRG);
    H_DATABASE_vDeleteEntry(DBID_IXTE);
    H_DATABASE_vDeleteEntry(DBID_IMGV);
    U32v(DBID_INIP, 0);
    U32v(DBID_ICAC, 0);
    U32v(DBID_ICCV, 0);
    U32v(DBID_ICLV, 0);
    H_DATABASE_vDeleteEntry(DBID_ICPX);
    H_DATABASE_vDeleteEntry(DBID_ICPY);
    U32v(DBID_IDWP, T_NAV_NO_ID);
    T_NAV_vSetMOBWaypointForTest(0xFFFF);
    View(CHART_INSTRUMENT_VIEW_PRIORITY);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OVERLAY);
  }
  static void Language(U32 n) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, n, P_HIGHEST);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  static void U32v(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void S32v(FOURCHARID id, S32 v) {
    H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void Choice(FOURCHARID c, FOURCHARID live) {
    H_DATABASE_bUpdateEverythingU32(c, live, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  }
  static void Live(FOURCHARID id, DATA_TYPE t, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_HIGHEST, t, nullptr, DB_NEVER_STALE);
  }
  static void View(S32 v, S32 pane = SPLIT_FULL_WINDOW) {
    S32v(DBID_CVEW, v);
    S32v(DBID_CVAS, pane);
  }
  // The readout column on, with one box: the column takes 160 pixels.
  static void ColumnOn() {
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
    H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SC50, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SC54, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  }
  static void Destination(const char* zName, U8 u8Icon) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u8Icon = u8Icon;
    std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
    *T_NAV_pGetWaypoint(kHarbour) = wp;
    U32v(DBID_IDWP, kHarbour);
  }
  static WINDOW_SPECIFICATION Window() {
    WINDOW_SPECIFICATION w{};
    S32 v = 0, p = 0;
    H_DATABASE_bFetchS32(DBID_CVEW, &v, nullptr, nullptr);
    H_DATABASE_bFetchS32(DBID_CVAS, &p, nullptr, nullptr);
    w.currentLayer = LAYER_ID(v);
    w.activeWindow = SPLIT_WINDOW_TYPE(p);
    w.u32User = kAlpha;
    return w;
  }
  static Canvas Instrument() {
    Canvas c(800, 480, kWater);
    WINDOW_SPECIFICATION w = Window();
    T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView(&c.bmp, &w);
    return c;
  }
  static Canvas Common() {
    Canvas c(800, 480, kWater);
    WINDOW_SPECIFICATION w = Window();
    T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(&c.bmp, &w);
    return c;
  }
  static bool All(const Canvas& c, int x0, int x1, int y0, int y1, COLOR col) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (c.At(x, y) != col) return false;
    return true;
  }
  // The runs of a colour along a row: (first, last) columns.
  static std::vector<std::pair<int, int>> Runs(const Canvas& c, int y, COLOR col, int x0 = 0) {
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x < 800; ++x) {
      if (c.At(x, y) != col) continue;
      if (!runs.empty() && runs.back().second == x - 1) {
        runs.back().second = x;
      } else {
        runs.push_back({x, x});
      }
    }
    return runs;
  }
};

// --- heading tape -----------------------------------------------------------------------

TEST_F(Bars, TheHeadingTapeWithoutAColumn) {
  const Canvas c = Instrument();
  const COLOR white = Slot(35);
  // Heading 45: the tape starts at 305 degrees, 4 pixels a degree. The 305
  // tick is cut at the left end; 355 stands at 200, north at 220.
  const auto runs = Runs(c, 405, white);
  ASSERT_GE(runs.size(), 12u);
  EXPECT_EQ(runs[0], std::make_pair(0, 1));
  EXPECT_NE(std::find(runs.begin(), runs.end(), std::make_pair(198, 201)), runs.end());
  EXPECT_NE(std::find(runs.begin(), runs.end(), std::make_pair(217, 222)), runs.end());
  // North is a short tick (21 rows from 398); 330 a long one (45 rows).
  EXPECT_TRUE(All(c, 217, 222, 398, 420, white));
  EXPECT_NE(c.At(219, 421), white);
  EXPECT_TRUE(All(c, 97, 102, 398, 444, white));
  // "000" above north and "N" below it.
  auto textAt = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (c.At(x, y) == white) return true;
    return false;
  };
  EXPECT_TRUE(textAt(205, 235, 453, 470));
  EXPECT_TRUE(textAt(212, 228, 428, 445));
  // The lubber mark: red, 4 wide from x 398.
  EXPECT_TRUE(All(c, 398, 401, 398, 440, Slot(132)));
  EXPECT_NE(c.At(397, 430), Slot(132));
  EXPECT_NE(c.At(402, 430), Slot(132));
  // The bar's lower rule.
  EXPECT_TRUE(All(c, 0, 799, 395, 397, Slot(131)));
}

TEST_F(Bars, NearNorthTheHeadingRoundsToThreeSixty) {
  Live(DBID_IHDG, D_HEADING, 359.6f);
  const Canvas c = Instrument();
  // 260 at the left end: a 10-degree tick, 41 rows; 270 (west) 40 pixels on,
  // a short one.
  EXPECT_TRUE(All(c, 0, 1, 398, 438, Slot(35)));
  EXPECT_TRUE(All(c, 37, 42, 398, 420, Slot(35)));
  EXPECT_NE(c.At(40, 424), Slot(35));
}

TEST_F(Bars, BesideTheColumnNinePixelsADegree) {
  ColumnOn();
  ASSERT_EQ(T_INFO_u32XOrigin(), 160u);
  const Canvas c = Instrument();
  const auto runs = Runs(c, 405, Slot(35), 160);
  ASSERT_GE(runs.size(), 10u);
  EXPECT_GE(runs.front().first, 161);
  for (size_t i = 1; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first + runs[i].second - runs[i - 1].first - runs[i - 1].second, 90) << i;
  }
  // The left edge of both bars.
  EXPECT_TRUE(All(c, 159, 159, 395, 479, Slot(239)));
  EXPECT_TRUE(All(c, 159, 159, 0, 80, Slot(239)));
  // The lubber mark in the middle of the bar.
  EXPECT_TRUE(All(c, 478, 481, 398, 440, Slot(132)));
}

TEST_F(Bars, MissingOrUnusableHeadings) {
  // Without a heading the tape is empty; without the variation that the
  // magnetic units need both bars keep only their background.
  H_DATABASE_vDeleteEntry(DBID_IHDG);
  const Canvas none = Instrument();
  EXPECT_TRUE(Runs(none, 405, Slot(35)).empty());
  EXPECT_FALSE(All(none, 0, 799, 0, 80, kWater));  // the cross-track bar stands
  Live(DBID_IHDG, D_HEADING, 45.0f);
  U32v(DBID_SUHD, U_DEG_MAGNETIC);
  const Canvas magnetic = Instrument();
  EXPECT_TRUE(Runs(magnetic, 405, Slot(35)).empty());
  EXPECT_TRUE(All(magnetic, 200, 799, 0, 80, kWater));
  // A variation that is not a number: no scale, but the cross-track bar.
  Live(DBID_IMGV, D_UNKNOWN, __builtin_nanf(""));
  const Canvas unusable = Instrument();
  EXPECT_TRUE(Runs(unusable, 405, Slot(35)).empty());
  EXPECT_FALSE(All(unusable, 200, 799, 0, 80, kWater));
  // A heading that is not a number draws no scale.
  U32v(DBID_SUHD, U_DEG_TRUE);
  Live(DBID_IHDG, D_HEADING, __builtin_nanf(""));
  EXPECT_TRUE(Runs(Instrument(), 405, Slot(35)).empty());
}

// --- needle and boat ------------------------------------------------------------------------

TEST_F(Bars, NeedleAndBoatWhileNavigating) {
  const Canvas idle = Instrument();
  U32v(DBID_INIP, 1);
  const Canvas navigating = Instrument();
  // Navigating without bearing and cross-track error adds nothing to the bars.
  EXPECT_EQ(Difference(idle, navigating).x1, -1);

  const S32 wNeedle = S32(G_ICON_u32GetWidth(&Bearing_needle_icon));
  const S32 wBoat = S32(G_ICON_u32GetWidth(&XTE_boat_icon));
  const S32 wRed = S32(G_ICON_u32GetWidth(&XTE_boat_red_icon));
  struct Case {
    const char* name;
    float bearing;  // NaN: none
    float xte;      // NaN: none
    float distance;
    int centre;  // of the drawn difference's columns, -1 none
    int y0, y1;  // rows it lies in
  };
  const float none = __builtin_nanf("");
  const Case cases[] = {
      {"bearing 10 right of the heading", 55.0f, none, 100.0f, 440, 398, 479},
      {"bearing behind: off the tape", 225.0f, none, 100.0f, -1, 0, 0},
      {"half the alarm distance right", none, 50.0f, 100.0f, 562, 0, 80},
      {"twice the alarm distance: red at the end", none, 200.0f, 100.0f, 762, 0, 80},
      {"twice the alarm distance left", none, -200.0f, 100.0f, 37, 0, 80},
      {"no error and no alarm distance: in the middle", none, 0.0f, 0.0f, 400, 0, 80},
      {"an error beyond a zero alarm distance: off limits", none, 1.0f, 0.0f, 762, 0, 80},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    H_DATABASE_vDeleteEntry(DBID_IBRG);
    H_DATABASE_vDeleteEntry(DBID_IXTE);
    Live(DBID_SNAO, D_DISTANCE, k.distance);
    const Canvas before = Instrument();
    if (k.bearing == k.bearing) Live(DBID_IBRG, D_HEADING, k.bearing);
    if (k.xte == k.xte) Live(DBID_IXTE, D_DISTANCE, k.xte);
    const BOX d = Difference(before, Instrument());
    if (k.centre < 0) {
      EXPECT_EQ(d.x1, -1) << d;
      continue;
    }
    const int w = k.bearing == k.bearing ? wNeedle : (k.centre == 400 || k.centre == 562) ? wBoat : wRed;
    EXPECT_GE(d.x0, k.centre - w / 2) << d;
    EXPECT_LE(d.x1, k.centre + w / 2 - 1) << d;
    // The icons fill their width up to a pixel of shadow or rim each side.
    EXPECT_LE(d.x0, k.centre - w / 2 + 2) << d;
    EXPECT_GE(d.x1, k.centre + w / 2 - 3) << d;
    EXPECT_GE(d.y0, k.y0) << d;
    EXPECT_LE(d.y1, k.y1) << d;
  }
  // A cross-track error that is not a number, or no alarm distance: no boat.
  H_DATABASE_vDeleteEntry(DBID_IXTE);
  const Canvas plain = Instrument();
  Live(DBID_IXTE, D_DISTANCE, none);
  EXPECT_EQ(Difference(plain, Instrument()).x1, -1);
  Live(DBID_IXTE, D_DISTANCE, 10.0f);
  H_DATABASE_vDeleteEntry(DBID_SNAO);
  const Canvas noDistance = Instrument();
  H_DATABASE_vDeleteEntry(DBID_IXTE);
  EXPECT_EQ(Difference(noDistance, Instrument()).x1, -1);
}

TEST_F(Bars, MarksDashesAndLabelsStandWhenIdle) {
  const Canvas c = Instrument();
  for (int x : {75, 725}) {
    EXPECT_TRUE(All(c, x, x + 3, 55, 74, Slot(241))) << x;
    EXPECT_TRUE(All(c, x, x + 3, 5, 24, Slot(241))) << x;
  }
  for (int y : {5, 25, 45, 65}) EXPECT_TRUE(All(c, 398, 401, y, y + 9, Slot(236))) << y;
  // The alarm distance written beside each pair of marks.
  int nText = 0;
  for (int y = 27; y < 53; ++y)
    for (int x = 40; x < 800; ++x) nText += c.At(x, y) == Slot(35);
  EXPECT_GT(nText, 40);
  H_DATABASE_vDeleteEntry(DBID_SNAO);
  const Canvas bare = Instrument();
  nText = 0;
  for (int y = 27; y < 53; ++y)
    for (int x = 40; x < 800; ++x) nText += bare.At(x, y) == Slot(35);
  EXPECT_EQ(nText, 0);
}

// --- cursor readout and mark --------------------------------------------------------------------

TEST_F(Bars, TheCursorBar) {
  U32v(DBID_ICAC, 1);
  Live(DBID_ICBH, D_HEADING, 123.0f);
  Live(DBID_ICBD, D_DISTANCE, 420.0f);
  Live(DBID_ICDP, D_DEPTH, 12.0f);
  Live(DBID_ICCD, D_DEPTH, 6.0f);
  Live(DBID_ICTD, D_POSITION_LAT, 45.1f);
  Live(DBID_ICND, D_POSITION_LON, -93.2f);
  S32v(DBID_ICPX, 500);
  S32v(DBID_ICPY, 200);
  struct Case {
    const char* name;
    S32 view;
    bool column, located;
    void (*check)(const Canvas&);
  };
  const Case cases[] = {
      {"sonar, column, located: 641 wide from 160", SONAR_VIEW_PRIORITY, true, true,
       [](const Canvas& c) {
         EXPECT_TRUE(All(c, 159, 159, 423, 479, Slot(239)));
         EXPECT_EQ(c.At(160, 470), Slot(238));
         EXPECT_EQ(c.At(799, 470), Slot(238));
         EXPECT_TRUE(All(c, 160, 799, 423, 423, Slot(239)));
         // The separator left of the "Bearing" column at 649.
         EXPECT_TRUE(All(c, 647, 647, 426, 477, Slot(236)));
       }},
      {"sonar, column, no position: 335 wide", SONAR_VIEW_PRIORITY, true, false,
       [](const Canvas& c) {
         EXPECT_EQ(c.At(494, 470), Slot(238));
         EXPECT_NE(c.At(495, 470), Slot(238));
         EXPECT_NE(c.At(496, 470), Slot(239));
         EXPECT_TRUE(All(c, 497, 497, 423, 479, Slot(239)));
       }},
      {"chart, no column: 800 wide", CHART_VIEW_PRIORITY, false, true,
       [](const Canvas& c) {
         EXPECT_TRUE(All(c, 0, 0, 423, 479, Slot(239)));
         EXPECT_EQ(c.At(1, 470), Slot(238));
         EXPECT_EQ(c.At(799, 470), Slot(238));
       }},
      {"chart-plus-instrument: below the tape", CHART_INSTRUMENT_VIEW_PRIORITY, false, true,
       [](const Canvas& c) {
         EXPECT_TRUE(All(c, 0, 0, 337, 393, Slot(239)));
         EXPECT_TRUE(All(c, 1, 799, 337, 337, Slot(239)));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    U32v(DBID_ICAC, 1);
    U32v(DBID_ICLV, k.located);
    if (k.column) ColumnOn();
    View(k.view);
    Canvas c(800, 480, kWater);
    WINDOW_SPECIFICATION w = Window();
    T_INFO_vDrawInfoLayer_ActiveCursor(&c.bmp, &w, POINT{-2, 0});
    k.check(c);
  }
}

TEST_F(Bars, TheCursorBarFollowsItsEntries) {
  U32v(DBID_ICAC, 1);
  View(SONAR_VIEW_PRIORITY);
  auto draw = [] {
    Canvas c(800, 480, kWater);
    WINDOW_SPECIFICATION w = Window();
    T_INFO_vDrawInfoLayer_ActiveCursor(&c.bmp, &w, POINT{-2, 0});
    return c;
  };
  // "HACH" lowers the bar by its rows.
  S32v(DBID_HACH, 10);
  const Canvas lowered = draw();
  EXPECT_TRUE(All(lowered, 0, 0, 413, 469, Slot(239)));
  EXPECT_NE(lowered.At(0, 470), Slot(239));
  S32v(DBID_HACH, 0);
  // A depth of 0 under the cursor leaves its box empty; its label stays.
  Live(DBID_ICCD, D_DEPTH, 6.0f);
  Live(DBID_ICDP, D_DEPTH, 0.0f);
  const Canvas noDepth = draw();
  Live(DBID_ICDP, D_DEPTH, 12.0f);
  const Canvas depth = draw();
  const BOX d = Difference(noDepth, depth);
  // Only the value of the depth column (right of its label's start) differs.
  const S32 W = S32(G_ICON_u32GetWidth(&WhiteCursor_icon)), cw = (781 - 0 - W) / 4;
  const int xDepth = 1 + W + cw + 15;
  EXPECT_GE(d.x0, xDepth) << d;
  EXPECT_LE(d.x1, xDepth + cw) << d;
  EXPECT_LT(d.y1, 423 + 58 - 19) << d;  // below the label row
}

TEST_F(Bars, WhenTheCursorBarStaysAway) {
  S32v(DBID_ICPX, 500);
  S32v(DBID_ICPY, 200);
  auto draw = [] {
    Canvas c(800, 480, kWater);
    WINDOW_SPECIFICATION w = Window();
    T_INFO_vDrawInfoLayer_ActiveCursor(&c.bmp, &w, POINT{-2, 0});
    return c;
  };
  const Canvas empty(800, 480, kWater);
  // The cursor not active; the bird's-eye view with its cursor.
  View(SONAR_VIEW_PRIORITY);
  EXPECT_EQ(Difference(draw(), empty).x1, -1);
  U32v(DBID_ICAC, 1);
  View(BIRDS_EYE_VIEW_PRIORITY);
  EXPECT_EQ(Difference(draw(), empty).x1, -1);
  // The zoom view with the cursor hidden: only the mark, centred on the
  // cursor point.
  View(SONAR_ZOOM_VIEW_PRIORITY);
  Canvas mark(800, 480, kWater);
  const POINT corner{500 + 1 - 16, 200 - 16};
  G_ICON_vPut(&mark.bmp, &Cursor_icon, &corner);
  EXPECT_EQ(Difference(draw(), mark).x1, -1);
  // Without a cursor point not even the mark.
  H_DATABASE_vDeleteEntry(DBID_ICPY);
  EXPECT_EQ(Difference(draw(), empty).x1, -1);
}

TEST_F(Bars, TheSecondMarkOfTheSplitSideView) {
  S32v(DBID_ICPX, 600);
  S32v(DBID_ICPY, 200);
  View(FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
  Canvas c(800, 480, kWater), expected(800, 480, kWater);
  T_INFO_vDrawCursor(&c.bmp, 0, FALSE);
  for (int x : {585, 185}) {
    const POINT corner{x, 184};
    G_ICON_vPut(&expected.bmp, &Cursor_icon, &corner);
  }
  EXPECT_EQ(Difference(c, expected).x1, -1);
}

// --- destination and man-overboard bars -------------------------------------------------------------

TEST_F(Bars, TheDestinationBar) {
  ColumnOn();
  View(CHART_VIEW_PRIORITY);
  U32v(DBID_INIP, 1);
  Destination("HARBOUR", WAYPOINT1_ICON);
  const Canvas c = Common();
  // From x 160: 47 rows high (the 32-row symbol and 3 less than 47).
  EXPECT_EQ(c.At(200, 46), Slot(32));
  EXPECT_EQ(c.At(200, 47), kWater);
  EXPECT_EQ(c.At(200, 20), Slot(238));
  // An icon byte beyond the table draws the plain waypoint symbol.
  Destination("HARBOUR", 200);
  EXPECT_EQ(Difference(c, Common()).x1, -1);
  // No destination: no name, the plain symbol, always the same bar.
  U32v(DBID_IDWP, T_NAV_NO_ID);
  const Canvas nameless = Common();
  EXPECT_EQ(Difference(nameless, Common()).x1, -1);
  const int nRight = 160 + S32(G_ICON_u32GetWidth(g_NAV_Icons_Large[0])) + 29 - 1;
  EXPECT_EQ(nameless.At(nRight, 20), Slot(32));
  EXPECT_EQ(nameless.At(nRight + 1, 20), kWater);
  // In overlay mode there is no destination bar.
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OVERLAY);
  EXPECT_TRUE(All(Common(), 300, 799, 0, 60, kWater));
  // In the chart-plus-instrument view it stands above the cross-track bar.
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
  View(CHART_INSTRUMENT_VIEW_PRIORITY);
  Destination("HARBOUR", WAYPOINT1_ICON);
  const Canvas lifted = Common();
  EXPECT_EQ(lifted.At(200, 81 + 46), Slot(32));
  EXPECT_EQ(lifted.At(200, 81 + 47), kWater);
}

TEST_F(Bars, TheManOverboardBarInEveryMode) {
  U32v(DBID_INIP, 1);
  Destination("MOB", MOB_ICON);
  T_NAV_vSetMOBWaypointForTest(kHarbour);
  Live(DBID_MOBX, D_POSITION_LAT, 45.1f);
  Live(DBID_MOBY, D_POSITION_LON, -93.2f);
  H_DATABASE_bUpdateEverythingS32(DBID_MOBT, 75, P_HIGHEST, D_TIME, nullptr, DB_NEVER_STALE);
  View(CHART_VIEW_PRIORITY);
  for (DATA_BOXES_OPTION e : {DATA_BOXES_OVERLAY, DATA_BOXES_OFF, DATA_BOXES_ON}) {
    SCOPED_TRACE(int(e));
    T_INFO_vSetDataBoxOptionForTest(e);
    const Canvas c = Common();
    EXPECT_TRUE(All(c, 0, 0, 0, 47, Slot(239)));
    EXPECT_TRUE(All(c, 0, 799, 47, 47, Slot(239)));
    EXPECT_TRUE(All(c, 46, 47, 2, 44, Slot(36)));
    EXPECT_TRUE(All(c, 356, 357, 2, 44, Slot(36)));
    EXPECT_EQ(c.At(700, 46), Slot(238));
    EXPECT_EQ(c.At(700, 48), kWater);
  }
  T_NAV_vSetMOBWaypointForTest(0xFFFF);
}

TEST_F(Bars, TheDebugLayer) {
  H_DATABASE_bUpdateEverythingS32(DBID_DDB1, 7, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_vDeleteEntry(DBID_DDB2);
  H_DATABASE_bUpdateEverythingS32(DBID_DDB3, 9, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Canvas c(800, 480, kWater);
  T_INFO_vDrawInfoLayer_Debug(&c.bmp, JUSTIFY_LEFT, 0);
  // Boxes 24 rows high from 24 rows below the top; a missing entry leaves
  // its place empty.
  EXPECT_TRUE(All(c, 0, 3, 455, 457, Slot(128)));
  EXPECT_TRUE(All(c, 0, 19, 440, 440, kWater));
  EXPECT_TRUE(All(c, 0, 3, 407, 409, Slot(128)));
}

// --- reference pictures ---------------------------------------------------------------------------

class BarsPictures : public Bars, public ::testing::WithParamInterface<int> {};

TEST_P(BarsPictures, MatchTheReferences) {
  const int nLanguage = GetParam();
  Language(U32(nLanguage));
  // The chart-plus-instrument view beside the column while navigating, with
  // the cursor readout.
  ColumnOn();
  U32v(DBID_INIP, 1);
  Live(DBID_IBRG, D_HEADING, 60.0f);
  Live(DBID_IXTE, D_DISTANCE, -30.0f);
  Destination("HARBOUR", WAYPOINT1_ICON);
  U32v(DBID_ICAC, 1);
  Live(DBID_ICBH, D_HEADING, 123.0f);
  Live(DBID_ICBD, D_DISTANCE, 420.0f);
  Live(DBID_ICTD, D_POSITION_LAT, 45.1f);
  Live(DBID_ICND, D_POSITION_LON, -93.2f);
  S32v(DBID_ICPX, 500);
  S32v(DBID_ICPY, 200);
  const Canvas c = Instrument();
  const std::string name = std::string("chart_instrument") + (nLanguage == LANGUAGE_ENGLISH ? "_en" : "_zh");
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/instruments/ref/" + name + ".png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bmp, actual.c_str()), 0) << "see " << actual;

  // The man-overboard bar.
  T_NAV_vSetMOBWaypointForTest(kHarbour);
  Destination("MOB", MOB_ICON);
  Live(DBID_MOBX, D_POSITION_LAT, 45.1f);
  Live(DBID_MOBY, D_POSITION_LON, -93.2f);
  H_DATABASE_bUpdateEverythingS32(DBID_MOBT, 75, P_HIGHEST, D_TIME, nullptr, DB_NEVER_STALE);
  U32v(DBID_ICAC, 0);
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OVERLAY);
  View(CHART_VIEW_PRIORITY);
  const Canvas mob = Common();
  const std::string mobName = std::string("mob_bar") + (nLanguage == LANGUAGE_ENGLISH ? "_en" : "_zh");
  const std::string mobRef = std::string(SUPPORT_zSourceDir()) + "/tests/instruments/ref/" + mobName + ".png";
  const std::string mobActual = std::string(SUPPORT_zBinaryDir()) + "/" + mobName + "_actual.png";
  EXPECT_EQ(PNGDUMP_nCompareBitmap(mobRef.c_str(), &mob.bmp, mobActual.c_str()), 0) << "see " << mobActual;
  T_NAV_vSetMOBWaypointForTest(0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Languages, BarsPictures,
                         ::testing::Values(int(LANGUAGE_ENGLISH), int(LANGUAGE_CHINESE_SIMPLIFIED)));

}  // namespace

}  // namespace test_info_bars
