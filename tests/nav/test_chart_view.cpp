// The chart view drawn in-process into an 800 x 480 bitmap: the cached
// background, the grid and scale bar against an ellipsoidal Mercator of our
// own, the GPS error test and the auto range.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/grlib/gp_gl.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_chart_grid.h"
#include "nav/t_nav_alarm.h"
#include "chart_fixture.h"
#include "support/db_support.h"
#include "ui/t_menu.h"

namespace test_chart_view {

namespace {

constexpr double kA = 6378388.0;  // the International ellipsoid
constexpr double kF = 1.0 / 297.0;

// Mercator northing of a latitude on the ellipsoid.
double mercatorY(double dLatDeg) {
  const double e = std::sqrt(kF * (2 - kF));
  const double phi = dLatDeg * M_PI / 180.0;
  const double s = e * std::sin(phi);
  return kA * std::log(std::tan(M_PI / 4 + phi / 2) * std::pow((1 - s) / (1 + s), e / 2));
}

TEST(ChartView, BackgroundIsReusedUntilThePictureMovesHalfAPixel) {
  Chart c;
  c.draw();
  ASSERT_EQ(T_CHART_u32FullRendersForTest(), 1u);
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 1u) << "an unchanged frame reuses the background";

  // At scale 17 a pixel is 32 mercator metres: 15 is under half of it.
  struct Move {
    S32 dx, dy;
    U32 renders;  // full renders after both frames
  };
  const Move moves[] = {{15, 0, 1}, {0, -15, 1}, {-15, 15, 1}, {16, 0, 2}, {0, 16, 2}, {0, -16, 2}};
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << "move " << m.dx << ", " << m.dy);
    T_CHART_vClearForTest();
    c.setBoat(c.boat);
    c.draw();
    c.setBoat(POINT{c.boat.x + m.dx, c.boat.y + m.dy});
    c.draw();
    EXPECT_EQ(T_CHART_u32FullRendersForTest(), m.renders);
  }

  // Every other change renders afresh.
  struct Change {
    const char* what;
    void (*apply)(Chart&);
  };
  const Change changes[] = {
      {"layer", [](Chart& k) { k.window.currentLayer = CHART_ICE_VIEW_PRIORITY; }},
      {"pane width", [](Chart& k) { k.window.drawWindow.s32ClipRight = 599; }},
      {"scale", [](Chart& k) { Chart::s32(DBID_SNCS, 16); }},
      {"re-render request", [](Chart&) { T_CHART_vReRenderAll(); }},
      {"rotation",
       [](Chart& k) {
         Chart::u32(DBID_ICAC, TRUE);
         Chart::s32(DBID_ICLT, k.boat.y);
         Chart::s32(DBID_ICLN, k.boat.x);
         Chart::f(DBID_ICHH, 30.0f);
         Chart::f(DBID_ICHD, 30.0f);
       }},
      {"preview switched off", [](Chart&) { T_CHART_vEnableChartInPopupWindow(FALSE); }},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    Chart k;
    k.draw();
    k.draw();
    ASSERT_EQ(T_CHART_u32FullRendersForTest(), 1u);
    ch.apply(k);
    k.draw();
    EXPECT_EQ(T_CHART_u32FullRendersForTest(), 2u);
    k.draw();
    EXPECT_EQ(T_CHART_u32FullRendersForTest(), 2u) << "the new background is kept";
  }
}

TEST(ChartView, GridLinesAndScaleBarStandWhereTheEllipsoidPutsThem) {
  Chart c;
  // Tell the three grid colours apart.
  gCOLOR_pcolColorTable[164] = 0xF800;
  gCOLOR_pcolColorTable[165] = 0x07E0;
  gCOLOR_pcolColorTable[166] = 0x001F;
  c.draw();
  const COLOR water = gCOLOR_pcolColorTable[100];
  const double ppm = std::ldexp(1.0, 32 - 17) / 1048576.0;  // pixels per mercator metre
  const double y0 = mercatorY(kBoatLat);
  // Scale 17 spaces the lines a minute apart: each latitude line lies
  // within a pixel of the ellipsoid's northing of its minute.
  int nFound = 0;
  for (int m = -6; m <= 6; ++m) {
    const double lat = std::floor(kBoatLat * 60.0 + m) / 60.0;
    const double y = 240.0 + (mercatorY(lat) - y0) * ppm;
    if (y < 5 || y > 474) continue;
    const S32 x = 600;
    bool bHit = false;
    for (S32 dy = -1; dy <= 1; ++dy) {
      const S32 yy = static_cast<S32>(std::lround(y)) + dy;
      if (c.at(x, yy) == gCOLOR_pcolColorTable[165] || c.at(x, yy) == gCOLOR_pcolColorTable[164]) bHit = true;
    }
    EXPECT_TRUE(bHit) << "latitude line of minute " << lat * 60 << " near row " << y;
    ++nFound;
  }
  EXPECT_GE(nFound, 2);
  // Longitude lines: x is the plain equatorial radius times the angle.
  for (int m = -10; m <= 10; ++m) {
    const double lon = std::floor(kBoatLon * 60.0 + m) / 60.0;
    const double x = 400.0 + (lon - kBoatLon) * M_PI / 180.0 * kA * ppm;
    if (x < 200 || x > 795) continue;
    bool bHit = false;
    for (S32 dx = -1; dx <= 1; ++dx) {
      const COLOR p = c.at(static_cast<S32>(std::lround(x)) + dx, 100);
      if (p == gCOLOR_pcolColorTable[165] || p == gCOLOR_pcolColorTable[164]) bHit = true;
    }
    EXPECT_TRUE(bHit) << "longitude line of minute " << lon * 60 << " near column " << x;
  }
  // Water beside a line.
  EXPECT_EQ(c.at(600, 240), water);

  // The scale bar on the left: a dark stroke at x 2, a light one at x 3,
  // 2 km long at the boat's latitude, with its label box beside.
  const COLOR dark = gCOLOR_pcolColorTable[104];
  const COLOR light = gCOLOR_pcolColorTable[105];
  S32 nTop = -1;
  S32 nBottom = -1;
  for (S32 y = 0; y < G_SCREEN_HEIGHT; ++y) {
    if (c.at(2, y) == dark && c.at(3, y) == light) {
      if (nBottom < 0) nBottom = y;
      nTop = y;
    }
  }
  ASSERT_GE(nBottom, 0);
  const double e2 = kF * (2 - kF);
  const double phi = kBoatLat * M_PI / 180.0;
  const double mmPerMetre = std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi)) / std::cos(phi);
  const double n = 2000.0 * mmPerMetre * ppm;  // the bar's length in pixels
  // The strokes run from c + 1 to c + n - 2, the end ticks one row beyond.
  EXPECT_NEAR(nTop - nBottom + 3, n, 1.0);
  EXPECT_NEAR((nTop + nBottom) / 2.0, 240.0, 1.0);
  EXPECT_EQ(c.at(7, 240), gCOLOR_pcolColorTable[238]) << "the label's box";
}

TEST(ChartView, GpsMessagesComeAfterNineBadFramesEvenAfterAFix) {
  Chart c;
  U32 n = 0;
  // A fix clears, then nine frames without one raise the message again.
  c.draw();
  EXPECT_EQ(T_NAV_ALARM_pLastError(&n), nullptr);
  Chart::u32(DBID_IPFI, 0);
  for (int i = 0; i < 8; ++i) c.draw();
  EXPECT_EQ(n, 0u);
  T_NAV_ALARM_pLastError(&n);
  EXPECT_EQ(n, 0u) << "eight bad frames raise nothing";
  c.draw();
  const char* z = T_NAV_ALARM_pLastError(&n);
  EXPECT_EQ(n, 1u);
  EXPECT_STREQ(z, No_GPS_Position_Fix[0]);
  EXPECT_TRUE(T_NAV_ALARM_sState().bUIErrorActive);
  // A good frame takes it down and resets the count.
  Chart::u32(DBID_IPFI, 1);
  c.draw();
  EXPECT_FALSE(T_NAV_ALARM_sState().bUIErrorActive);
  // Without the fix entry the pane shows only water.
  H_DATABASE_vDeleteEntry(DBID_IPFI);
  for (int i = 0; i < 9; ++i) c.draw();
  EXPECT_STREQ(T_NAV_ALARM_pLastError(&n), No_GPS_Receiver_Connected[0]);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(c.at(400, 240), gCOLOR_pcolColorTable[100]);
  EXPECT_EQ(c.at(2, 240), gCOLOR_pcolColorTable[100]);
}

TEST(ChartView, ScaleOutsideItsRangeIsBroughtIn) {
  for (S32 nScale : {0, 8, 24, -5, 0x7FFFFFFF}) {
    SCOPED_TRACE(nScale);
    Chart c;
    Chart::s32(DBID_SNCS, nScale);
    c.draw();
    EXPECT_EQ(T_CHART_u32FullRendersForTest(), 1u);
    S32 nPpm = 0;
    H_DATABASE_bFetchS32(DBID_ICPM, &nPpm, nullptr, nullptr);
    EXPECT_EQ(nPpm, 1 << (32 - (nScale < 9 ? 9 : 23)));
  }
}

TEST(ChartView, AutoRangeScale) {
  struct Case {
    POINT boat, wpt;
    S32 scale;
  };
  // A 640 x 480 pane: v = size * 2^20 / distance, s = 33 - its bits, the
  // larger s of x and y held in 9-23, then 11 up to 10, one more up to 19.
  const Case cases[] = {
      {{0, 0}, {0, 0}, 11},           // on the waypoint: 3 and 4, raised to 9
      {{0, 0}, {100000, 0}, 20},      // 6710 has 13 bits: L 20 stays
      {{0, 0}, {0, 50000}, 20},       // 10066 has 14 bits: L 19 gives 20 too
      {{0, 0}, {200000, 0}, 21},      // 3355: 12 bits
      {{0, 0}, {3000000, 0}, 23},     // 223: 8 bits, L 25 held at 23
      {{5, 5}, {1000, -1000}, 15},    // 674461 (20 bits) and 500812 (19 bits): L 14
      {{0, 0}, {-25000, 20000}, 19},  // 26843 and 25165, both 15 bits: L 18
      {{-20000000, 0}, {20000000, 0}, 23},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.wpt.x << ", " << k.wpt.y);
    EXPECT_EQ(T_CHART_sGetAutoRangeScale(&k.boat, &k.wpt, 640, 480), k.scale);
  }
}

TEST(ChartView, SpeedRangesAndTheirCrossing) {
  struct Case {
    float mph;
    S32 range;
  };
  for (const Case& k :
       {Case{5.99f, 0}, Case{6.0f, 1}, Case{20.0f, 1}, Case{20.01f, 2}, Case{49.0f, 2}, Case{49.01f, 3}}) {
    EXPECT_EQ(T_CHART_s32GetSpeedRange(k.mph), k.range) << k.mph;
  }
  Chart c;
  const float fMph10 = static_cast<float>(10.0 / 2.2369362920544025);  // range 1, in m/s
  const float fMph30 = static_cast<float>(30.0 / 2.2369362920544025);  // range 2
  Chart::u32(DBID_SAZM, FALSE);
  Chart::f(DBID_ISOG, fMph10);
  EXPECT_FALSE(T_CHART_bCrossSpeedRange());
  Chart::u32(DBID_SAZM, TRUE);
  EXPECT_FALSE(T_CHART_bCrossSpeedRange());
  EXPECT_FALSE(T_CHART_bCrossSpeedRange());
  Chart::f(DBID_ISOG, fMph30);
  EXPECT_FALSE(T_CHART_bCrossSpeedRange());
  EXPECT_FALSE(T_CHART_bCrossSpeedRange());
  EXPECT_TRUE(T_CHART_bCrossSpeedRange()) << "three checks in the neighbouring range";
  EXPECT_FALSE(T_CHART_bCrossSpeedRange());
  EXPECT_EQ(T_CHART_s32GetAutoZoomScale(), 14);
}

TEST(ChartView, LookAheadRayMeetsTheOffsetBox) {
  // The heading's ray on the diagonal lands on the top edge; due east (90
  // on the screen's x axis is 0 degrees) on the right edge.
  const S32 w = 600, h = 480, X = 200, Y = 160;
  const double D = std::atan(static_cast<double>(h) / w) * 180.0 / M_PI;
  double px = 0, py = 0;
  T_CHART_vGetVesselOffsetPixelDistance(D, w, h, X, Y, &px, &py);
  EXPECT_NEAR(py, Y, 1e-9);
  T_CHART_vGetVesselOffsetPixelDistance(0.0, w, h, X, Y, &px, &py);
  EXPECT_NEAR(px, X, 1e-9);
  EXPECT_NEAR(py, 0.0, 1e-9);
  T_CHART_vGetVesselOffsetPixelDistance(180.0, w, h, X, Y, &px, &py);
  EXPECT_NEAR(px, -X, 1e-9);
  T_CHART_vGetVesselOffsetPixelDistance(270.0, w, h, X, Y, &px, &py);
  EXPECT_NEAR(py, -Y, 1e-9);
  EXPECT_NEAR(px, 0.0, 1e-6);
  EXPECT_EQ(T_CHART_nAbsRotationDiff(350, 10), 20);
  EXPECT_EQ(T_CHART_nAbsRotationDiff(-720, 0), 0);
  EXPECT_EQ(T_CHART_nAbsRotationDiff(0, 180), 180);
}

TEST(ChartView, GridColoursAndSpacing) {
  struct Case {
    double deg;
    S32 colour;
  };
  // At scale 16 (30 seconds) the whole degree, whole minutes and half minutes.
  for (const Case& k :
       {Case{48.0, 16}, Case{-122.0, 16}, Case{48.0 + 1.0 / 60, 17}, Case{-122.0 - 7.0 / 60, 17},
        Case{48.0 + 0.5 / 60, 18}, Case{47.0 + 59.5 / 60, 18}, Case{0.0, 16}}) {
    EXPECT_EQ(T_CHART_LatLonLineColor(k.deg), k.colour) << k.deg;
  }
  EXPECT_DOUBLE_EQ(T_CHART_dLatLonLineSpacing(9), 1.0 / 7200);
  EXPECT_DOUBLE_EQ(T_CHART_dLatLonLineSpacing(10), 1.0 / 3600);
  EXPECT_DOUBLE_EQ(T_CHART_dLatLonLineSpacing(11), 1.0 / 3600);
  EXPECT_DOUBLE_EQ(T_CHART_dLatLonLineSpacing(23), 1.0);
  EXPECT_DOUBLE_EQ(T_CHART_dLatLonLineSpacing(99), 1.0) << "held at 23";
}

TEST(ChartView, LongitudeLineAcrossTheDateLineWraps) {
  Chart c;
  gCOLOR_pcolColorTable[164] = 0xF800;
  gCOLOR_pcolColorTable[165] = 0xF800;
  gCOLOR_pcolColorTable[166] = 0xF800;
  // A grid point 40,076,500 mercator metres east of the centre is 100 west.
  NAV_VIEW_INFO info{};
  info.pBitmap = &c.bitmap;
  gr_InitGC(&info.GrContext, G_SCREEN_WIDTH, G_SCREEN_HEIGHT, reinterpret_cast<VSCREENPTR>(c.buffer.data()));
  gr_ResetRotationContext(&info.RotContext);
  info.CenterOffset = POINT{400, 240};
  info.nChartScale = 12;
  info.nPixelsPerMMM = 1 << 20;  // a pixel a metre
  POSITION step{10.0, 179.999};
  POINT ptStep{};
  nv_DegrToMeter(&step, &ptStep);
  info.ptCenterMM = POINT{ptStep.x - (NV_CIRCUMFERENCE_X - 100), 0};
  EXPECT_TRUE(T_CHART_bRenderLatLonPair(&info, step, 800, DATUM_WGS_84));
  EXPECT_EQ(c.at(300, 240), 0xF800);
  EXPECT_NE(c.at(301, 240), 0xF800);
}

TEST(ChartView, PalettesOfTheChart) {
  Chart c;
  struct Case {
    U32 palette;
    COLOR water, grid;
  };
  for (const Case& k : {Case{PALETTE1, 0xFFFF, 0x4C95}, Case{PALETTE2, 0xFFFF, 0x4C95},
                        Case{PALETTE3, 0x0000, 0x224A}, Case{PALETTE4, 0xFFFF, 0x4C95}}) {
    T_CHART_vLoadPalette(k.palette);
    EXPECT_EQ(gCOLOR_pcolColorTable[100], k.water) << k.palette;
    EXPECT_EQ(gCOLOR_pcolColorTable[165], k.grid) << k.palette;
  }
}

// A palette switch shows at once: the saved background, drawn in the old
// colours, is drawn afresh in the new ones.
TEST(ChartView, APaletteSwitchDrawsTheBackgroundAfresh) {
  Chart c;
  c.draw();
  ASSERT_EQ(T_CHART_u32FullRendersForTest(), 1u);
  // A point of open water: off the grid lines, the scale bar and the boat.
  auto water = [&] {
    int n = 0;
    for (auto [x, y] : {std::pair{600, 60}, {610, 70}, {620, 400}, {200, 420}}) n += c.at(x, y) == 0x0000;
    return n;
  };
  ASSERT_EQ(water(), 0) << "white water";
  T_CHART_vLoadPalette(PALETTE3);
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 2u);
  EXPECT_GE(water(), 3) << "black water";
  T_CHART_vLoadPalette(PALETTE2);
}

TEST(ChartView, ManagerGroupMenuCoversTheChartWithItsPreview) {
  Chart c;
  T_CHART_vEnableChartInPopupWindow(TRUE);
  Chart::u32(DBID_CMNU, MAIN_GRP_MENU);
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 0u) << "the group menu's preview stands in the pane";
  EXPECT_EQ(c.at(2, 240), gCOLOR_pcolColorTable[100]);
  // Any other menu ends the preview; the chart is drawn.
  Chart::u32(DBID_CMNU, 2);
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 1u);
  Chart::u32(DBID_CMNU, MAIN_GRP_MENU);
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 1u) << "the preview stays off";
}

// The manager's preview is drawn over the same current view as the chart
// and shares the saved buffer with it: a band the preview saved never comes
// back into the chart view, nor the chart's into the preview, however alike
// their layer, centre and scale.
TEST(ChartView, PreviewAndChartNeverServeEachOthersBand) {
  Chart c;
  // A preview of the right half, as the manager draws it: its own scale and
  // a centre 3 km north-east of the boat.
  WINDOW_SPECIFICATION pane = c.window;
  pane.drawWindow = WINDOW_LOCATION{400, G_SCREEN_HEIGHT - 1, G_SCREEN_WIDTH - 1, 0};
  POINT centre{c.boat.x + 3000, c.boat.y + 3000};
  U16 au16None[] = {0xFFFF};
  auto preview = [&] { T_CHART_vDrawChartInPopupWindow(&c.bitmap, &pane, &centre, au16None); };
  Chart::s32(DBID_INCN, 14);

  c.draw();
  const std::vector<U32> chart = c.buffer;
  T_CHART_vEnableChartInPopupWindow(TRUE);
  Chart::u32(DBID_CMNU, MAIN_GRP_MENU);
  preview();
  ASSERT_EQ(T_CHART_u32FullRendersForTest(), 2u);
  const std::vector<U32> withPreview = c.buffer;
  ASSERT_NE(withPreview, chart) << "the preview's picture differs from the chart's";

  // Another menu ends the preview; the chart comes back as it was, drawn
  // afresh over the columns the preview filled.
  Chart::u32(DBID_CMNU, 2);
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 3u);
  EXPECT_EQ(c.buffer, chart) << "the chart view shows its own picture";

  // The preview again, at its last centre and scale: drawn afresh too.
  T_CHART_vEnableChartInPopupWindow(TRUE);
  Chart::u32(DBID_CMNU, MAIN_GRP_MENU);
  preview();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 4u);
  EXPECT_EQ(c.buffer, withPreview) << "the preview shows its own picture";
  preview();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), 4u) << "and reuses its own band";
  EXPECT_EQ(c.buffer, withPreview);
}

// With the readouts in their column the left scale bar moves right of the
// boxes beside its rows; a bar put at 160 or beyond, readouts off, or no
// box beside it: it stays.
TEST(ChartView, ScaleBarKeepsClearOfTheReadoutsBesideIt) {
  constexpr FOURCHARID kChoice = H_DBIDS_Id("BZZZ");  // a readout choice drawn by a renderer
  struct Case {
    const char* what;
    U32 u32Option;
    FOURCHARID slot;  // the slot given the choice, 0 none
    bool bNavigating;
    S32 x, want;
  };
  // The bar spans rows 192-288: the third box (rows 190-290) and the
  // second (286-386) lie beside it, the fifth (-2 to 98) does not.
  const Case cases[] = {
      {"third box", DATA_BOXES_ON, DBID_SIS3, false, 2, 2 + 162},
      {"second box", DATA_BOXES_ON, DBID_SIS2, false, 2, 2 + 162},
      {"fifth box only", DATA_BOXES_ON, DBID_SIS5, false, 2, 2},
      {"no box", DATA_BOXES_ON, 0, false, 2, 2},
      {"readouts off", 0, DBID_SIS3, false, 2, 2},
      {"bar at 160", DATA_BOXES_ON, DBID_SIS3, false, 160, 160},
      {"navigating: its own slots", DATA_BOXES_ON, DBID_SC52, true, 2, 2 + 162},
      {"navigating: the plain slots", DATA_BOXES_ON, DBID_SIS3, true, 2, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chart c;
    std::fill(c.buffer.begin(), c.buffer.end(), 0xFFFFFFFFu);
    H_DATABASE_bUpdateEverythingU32(kChoice, 0, P_NORMAL, D_POINTER, nullptr, DB_NEVER_STALE);
    if (k.slot != 0)
      H_DATABASE_bUpdateEverythingU32(k.slot, kChoice, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    if (k.bNavigating) Chart::u32(DBID_INIP, 1);
    T_CHART_vSetDataBoxOptionForTest(k.u32Option);
    NAV_VIEW_INFO info{};
    info.pBitmap = &c.bitmap;
    gr_InitGC(&info.GrContext, G_SCREEN_WIDTH, G_SCREEN_HEIGHT,
              reinterpret_cast<VSCREENPTR>(c.buffer.data()));
    gr_ResetRotationContext(&info.RotContext);
    info.ptCenterMM = c.boat;
    info.CenterOffset = POINT{400, 240};
    info.nChartScale = 17;
    info.nPixelsPerMMM = 1 << 15;
    T_CHART_vRenderChartScale(&info, k.x, 240, myriad_pro_bold_size14_font_def_ptr);
    S32 nAt = -1;
    for (S32 x = 0; x < 400 && nAt < 0; ++x) {
      if (c.at(x, 240) == gCOLOR_pcolColorTable[104] && c.at(x + 1, 240) == gCOLOR_pcolColorTable[105])
        nAt = x;
    }
    EXPECT_EQ(nAt, k.want);
  }
}

// The bar lies in the saved background: when the value of a box beside it
// appears after the chart was drawn (the position with the first fix), the
// next frame draws the background afresh with the bar right of the column.
TEST(ChartView, ScaleBarFollowsABoxThatAppearsBesideIt) {
  constexpr FOURCHARID kChoice = H_DBIDS_Id("BZZY");  // a readout choice of a live value
  constexpr FOURCHARID kValue = H_DBIDS_Id("IZZY");
  Chart c;
  H_DATABASE_vDeleteEntry(kValue);
  H_DATABASE_bUpdateEverythingU32(kChoice, kValue, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS3, kChoice, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  T_CHART_vSetDataBoxOptionForTest(DATA_BOXES_ON);
  auto barAt = [&] {
    for (S32 x = 0; x < 400; ++x) {
      if (c.at(x, 240) == gCOLOR_pcolColorTable[104] && c.at(x + 1, 240) == gCOLOR_pcolColorTable[105])
        return x;
    }
    return -1;
  };
  T_CHART_vReRenderAll();
  c.draw();
  EXPECT_EQ(barAt(), 2) << "no value yet: no box beside the bar";
  const U32 u32Renders = T_CHART_u32FullRendersForTest();
  c.draw();
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), u32Renders) << "nothing changed: the saved band serves";
  H_DATABASE_bUpdateEverythingFloat(kValue, 12.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  c.draw();
  EXPECT_EQ(barAt(), 2 + 162) << "the box came: the bar moved right of it";
  EXPECT_EQ(T_CHART_u32FullRendersForTest(), u32Renders + 1);
  T_CHART_vSetDataBoxOptionForTest(0);
  H_DATABASE_vDeleteEntry(DBID_SIS3);
}

// The look-ahead's memory: a heading within 15 degrees of both the last
// heading and the offset's course keeps the offset's direction (up to 9,999
// frames), a turn of 15 or more re-aims it at once; just under the set
// speed the offset stays, a mile an hour under it goes.
TEST(ChartView, LookAheadKeepsItsDirectionThroughSmallTurns) {
  Chart c;
  Chart::u32(DBID_SVOS, 1);
  Chart::f(DBID_SNOS, 2.0f);
  Chart::f(DBID_ISOG, 3.0f);
  auto fetchF = [](FOURCHARID id) {
    float f = -999.0f;
    H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
    return f;
  };
  auto fetchI = [](FOURCHARID id) {
    S32 n = -1;
    H_DATABASE_bFetchS32(id, &n, nullptr, nullptr);
    return n;
  };
  // Due east the centre lies a third of the pane ahead: the boat is drawn
  // 266 pixels left of the middle.
  c.draw();
  EXPECT_FLOAT_EQ(fetchF(DBID_OSXS), 266.0f * 32);
  EXPECT_FLOAT_EQ(fetchF(DBID_OSYS), 0.0f);
  EXPECT_NE(c.at(134, 240), gCOLOR_pcolColorTable[100]) << "the boat";
  struct Step {
    float heading;
    float course;  // "OMLC" after the frame
    S32 count;     // "OMCC"
  };
  const Step steps[] = {
      {100.0f, 90.0f, 1}, {104.0f, 90.0f, 2}, {106.0f, 106.0f, 0}, {200.0f, 200.0f, 0}, {205.0f, 200.0f, 1}};
  for (const Step& k : steps) {
    SCOPED_TRACE(k.heading);
    Chart::f(DBID_IHDG, k.heading);
    c.draw();
    EXPECT_FLOAT_EQ(fetchF(DBID_OMLC), k.course);
    EXPECT_EQ(fetchI(DBID_OMCC), k.count);
    EXPECT_FLOAT_EQ(fetchF(DBID_OMPC), k.heading);
  }
  // The frame count's end: re-aimed unless the heading is the course itself.
  H_DATABASE_bUpdateValueS32(DBID_OMCC, 9999, P_NORMAL);  // as the chart writes it
  Chart::f(DBID_IHDG, 201.0f);
  c.draw();
  EXPECT_FLOAT_EQ(fetchF(DBID_OMLC), 201.0f);
  EXPECT_EQ(fetchI(DBID_OMCC), 0);
  H_DATABASE_bUpdateValueS32(DBID_OMCC, 9999, P_NORMAL);  // as the chart writes it
  c.draw();
  EXPECT_FLOAT_EQ(fetchF(DBID_OMLC), 201.0f);
  EXPECT_EQ(fetchI(DBID_OMCC), 10000);
  // Course up follows the heading every frame.
  Chart::u32(DBID_SCUV, TRUE);
  Chart::f(DBID_IHDG, 210.0f);
  c.draw();
  EXPECT_FLOAT_EQ(fetchF(DBID_OMLC), 210.0f);
  Chart::u32(DBID_SCUV, FALSE);

  // Speed: half a mile an hour under "SNOS" keeps the offset, a mile drops it.
  Chart::f(DBID_ISOG, static_cast<float>(2.0 - 0.5 / 2.2369362920544025));
  c.draw();
  EXPECT_NE(fetchF(DBID_OSXS), 0.0f);
  Chart::f(DBID_ISOG, static_cast<float>(2.0 - 1.01 / 2.2369362920544025));
  c.draw();
  EXPECT_FLOAT_EQ(fetchF(DBID_OSXS), 0.0f);
  EXPECT_FLOAT_EQ(fetchF(DBID_OSYS), 0.0f);
  EXPECT_FLOAT_EQ(fetchF(DBID_OMLC), -380.0f);
  EXPECT_NE(c.at(400, 240), gCOLOR_pcolColorTable[100]) << "the boat back in the middle";
}

// With the readouts in their column the look-ahead keeps their 158 pixels
// out of the pane's width in views 52, 53 and 65, but only while a chart
// slot holds a choice.
TEST(ChartView, LookAheadLeavesOutTheReadoutsMargin) {
  struct Case {
    const char* what;
    FOURCHARID slot;  // 0: all five empty
    S32 view;
    float osxs;  // the offset east: a third of the width left, 32 MM a pixel
  };
  const Case cases[] = {
      {"slots empty", 0, CHART_VIEW_PRIORITY, (800 / 3) * 32.0f},
      {"a slot set", DBID_SC52, CHART_VIEW_PRIORITY, ((800 - 158) / 3) * 32.0f},
      {"ice chart", DBID_SC50, CHART_ICE_VIEW_PRIORITY, ((800 - 158) / 3) * 32.0f},
      {"another view", DBID_SC52, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, (800 / 3) * 32.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chart c;
    T_CHART_vSetDataBoxOptionForTest(DATA_BOXES_ON);
    Chart::u32(DBID_CVEW, k.view);
    if (k.slot != 0) Chart::u32(k.slot, DBID_IDEP);
    Chart::u32(DBID_SVOS, 1);
    Chart::f(DBID_SNOS, 2.0f);
    Chart::f(DBID_ISOG, 3.0f);
    c.draw();
    float f = 0.0f;
    H_DATABASE_bFetchFloat(DBID_OSXS, &f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(f, k.osxs);
  }
}

}  // namespace

}  // namespace test_chart_view
