// The ice flasher: its tangent table, the ring's positions, the zoomed
// samples and labels, the held cursor, the readouts' arithmetic, and the
// whole draw over the sonar picture of one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "graphics/color.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "sonar_fixture.h"
#include "support/png_dump.h"
#include "support/threads_check.h"
#include "sonarview/t_n_history_flasher.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "support/paths.h"

namespace test_flasher {

SUPPORT_TESTS_START_THREADS();

using namespace t_n_history;

namespace {

TEST(FlasherTables, TangentTableFollowsItsRuleWithFourStoredExceptions) {
  const S32* t = T_N_HISTORY_ps32TangentTable();
  EXPECT_EQ(t[0], 0x7FFFFFFF);
  EXPECT_EQ(t[1], 10680573);
  EXPECT_EQ(t[2], 5340085);
  EXPECT_EQ(t[64], 158217);
  EXPECT_EQ(t[127], 66345);
  const std::vector<std::pair<U32, S32>> above = {{7, 1524877}, {10, 1066730}, {25, 423872}, {53, 194368}};
  for (U32 k = 1; k < 128; ++k) {
    const S32 rule = static_cast<S32>(65536.0 / std::tan(k * M_PI / 512.0));
    bool bAbove = false;
    for (auto [kk, v] : above) {
      if (kk == k) {
        EXPECT_EQ(t[k], v);
        bAbove = true;
      }
    }
    EXPECT_EQ(t[k], rule + (bAbove ? 1 : 0)) << k;
  }
}

// Every position a colour of its own: the pixel straight above the
// centre is position 0, right 256, below 512, left 768, and the octants
// run clockwise between them.
TEST(FlasherRing, PositionsRunClockwiseFromTheTop) {
  SonarScreen screen(0x0001);
  std::vector<COLOR> colours(FLASHER_RING_POSITIONS);
  for (U32 i = 0; i < FLASHER_RING_POSITIONS; ++i) colours[i] = static_cast<COLOR>(0x8000 | i);
  T_N_HISTORY_vDrawFlasherRing(&screen.bmp, 400, 240, 182, 53, colours.data(), nullptr);
  const auto pos = [&](int x, int y) { return int(screen.At(x, y)) - 0x8000; };
  EXPECT_EQ(pos(400, 240 + 200), 0);
  EXPECT_EQ(pos(400 + 200, 240), 256);
  EXPECT_EQ(pos(400, 240 - 200), 512);
  EXPECT_EQ(pos(400 - 200, 240), 768);
  // 45 degrees clockwise from the top is position 128 (127 or 128 on the
  // diagonal's pixels); a little right of the top a small position.
  EXPECT_NEAR(pos(400 + 141, 240 + 141), 128, 1);
  EXPECT_NEAR(pos(400 - 141, 240 + 141), 896, 1);
  EXPECT_GT(pos(400 + 10, 240 + 200), 0);
  EXPECT_LT(pos(400 + 10, 240 + 200), 20);
  EXPECT_GT(pos(400 - 10, 240 + 200), 1000);
  // The ring from radius 182 to 235; inside and outside stay.
  EXPECT_EQ(screen.At(400, 240 + 181), 0x0001);
  EXPECT_EQ(screen.At(400, 240 + 236), 0x0001);
  EXPECT_NE(screen.At(400, 240 + 182), 0x0001);
  EXPECT_NE(screen.At(400, 240 + 234), 0x0001);
  // No gap: every pixel of the ring's band is drawn.
  int nHoles = 0;
  for (int y = -235; y <= 235; ++y) {
    for (int x = -235; x <= 235; ++x) {
      const int d2 = x * x + y * y;
      if (d2 >= 183 * 183 && d2 <= 234 * 234) nHoles += screen.At(400 + x, 240 + y) == 0x0001;
    }
  }
  EXPECT_EQ(nHoles, 0);

  // A ring that does not fit its clip is not drawn at all.
  SonarScreen clipped(0x0001);
  clipped.bmp.s32ClipRight = 599;
  T_N_HISTORY_vDrawFlasherRing(&clipped.bmp, 400, 240, 182, 53, colours.data(), nullptr);
  EXPECT_EQ(clipped.At(400, 240 + 200), 0x0001);
}

// In the colour A-scope style a position shows only within its span: a
// category-0 position leaves the ring's background, the top category fills
// the whole band, a middle one its centre.
TEST(FlasherRing, AScopeSpansFollowTheColourCategory) {
  std::vector<COLOR> colours(FLASHER_RING_POSITIONS, 0x07E0);
  std::vector<S32> categories(FLASHER_RING_POSITIONS, 0);
  for (U32 i = 240; i < 272; ++i) categories[i] = 31;  // round the right
  for (U32 i = 0; i < 16; ++i) categories[i] = 16;     // at the top: 136/256 of the band
  for (U32 i = 1008; i < 1024; ++i) categories[i] = 16;
  colours[512] = 0xA8EF;  // the cursor's colour: the whole band
  std::vector<FLASHER_ASCOPE_POSITION> spans(FLASHER_RING_POSITIONS);
  T_N_HISTORY_vFlasherSpans(colours.data(), categories.data(), 182, 53, spans.data());
  EXPECT_EQ(spans[256].u16Inside, 182);
  EXPECT_EQ(spans[256].u16Outside, 235);
  EXPECT_EQ(spans[512].u16Inside, 182);
  EXPECT_EQ(spans[0].u16Outside - spans[0].u16Inside, 136 * 53 / 256);
  EXPECT_EQ(spans[700].u16Outside, spans[700].u16Inside);

  SonarScreen screen(0x0001);
  T_N_HISTORY_vDrawFlasherRing(&screen.bmp, 400, 240, 182, 53, colours.data(), spans.data());
  EXPECT_EQ(screen.At(400 - 200, 240), 0x0001) << "category 0 leaves the background";
  EXPECT_EQ(screen.At(400 + 183, 240), 0x07E0);
  EXPECT_EQ(screen.At(400 + 234, 240), 0x07E0);
  EXPECT_EQ(screen.At(400, 240 - 200), 0xA8EF);
  EXPECT_EQ(screen.At(400, 240 + 184), 0x0001) << "a middle category keeps off the band's edges";
  EXPECT_EQ(screen.At(400, 240 + 208), 0x07E0);
  EXPECT_EQ(screen.At(400 + 3, 240 + 208), 0x07E0);
}

TEST(FlasherZoom, TheRingTakesAQuarterOfTheRangeAtFullResolution) {
  std::vector<U8> all(2048);
  for (U32 i = 0; i < all.size(); ++i) all[i] = static_cast<U8>(i % 251);
  struct Case {
    U32 z;
    U32 s;  // first sample of the full-resolution section
  };
  for (const Case& c : {Case{0, 0}, Case{1, 152}, Case{5, 768}, Case{9, 1382}, Case{10, 1536}}) {
    SCOPED_TRACE(c.z);
    std::vector<U8> ring(1024 + 1, 0xEE);
    T_N_HISTORY_vZoomRingSamples(all.data(), c.z, ring.data());
    EXPECT_EQ(ring[1024], 0xEE) << "never past the ring";
    std::vector<U32> expected;
    for (U32 i = 0; i < c.s; i += 3) expected.push_back(i);
    for (U32 i = c.s; i < c.s + 512; ++i) expected.push_back(i);
    for (U32 i = c.s + 512; i < 2048; i += 3) expected.push_back(i);
    expected.resize(1024);
    for (U32 k = 0; k < 1024; ++k) ASSERT_EQ(ring[k], all[expected[k]]) << k;
  }
}

TEST(FlasherZoom, LabelsStepFinerInsideTheZoomedSection) {
  float table[20];
  T_N_HISTORY_vZoomDepthLabels(0, 40, 0, table);
  const std::vector<float> labels0 = {0, 2, 4, 6, 8, 10, 16, 22, 28, 34};
  for (U32 i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(table[2 * i], labels0[i]) << i;
  T_N_HISTORY_vZoomDepthLabels(10, 50, 4, table);
  // R 40: 3 a half-tick before the section, 1 inside, 3 after.
  EXPECT_FLOAT_EQ(table[2], 16.0f);
  EXPECT_FLOAT_EQ(table[4], 22.0f);
  EXPECT_FLOAT_EQ(table[6], 24.0f);
  EXPECT_FLOAT_EQ(table[14], 32.0f);
  EXPECT_FLOAT_EQ(table[19], 47.0f);
}

TEST(FlasherCursor, AHeldDirectionSpeedsUpAndStopsAtTheEnds) {
  // South from 0: ten single steps, then 10 on every third draw.
  U16 p = 0;
  U8 c = 0;
  std::vector<U16> path;
  for (int i = 0; i < 16; ++i) {
    const T_N_HISTORY_CURSOR_STEP s = T_N_HISTORY_sFlasherCursorStep(p, c, 5);
    p = s.u16Position;
    c = s.u8Counter;
    path.push_back(p);
  }
  EXPECT_EQ(path, (std::vector<U16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 22, 32, 33, 34}));

  struct Case {
    U16 from;
    U8 counter;
    U8 pressed;
    U16 to;
  };
  const Case cases[] = {
      {1013, 12, 5, 1023}, {1021, 12, 5, 1023}, {1021, 3, 5, 1022}, {1022, 3, 5, 1022}, {1023, 12, 5, 1023},
      {10, 12, 1, 1},      {5, 12, 1, 1},       {1, 3, 1, 0},       {0, 3, 1, 0},       {500, 3, 0, 500},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(T_N_HISTORY_sFlasherCursorStep(k.from, k.counter, k.pressed).u16Position, k.to)
        << k.from << " " << int(k.counter) << " " << int(k.pressed);
  }
}

TEST(FlasherReadouts, CursorDepthWithAndWithoutZoom) {
  struct Case {
    U16 p;
    bool bZoom;
    U32 z;
    float depth;
  };
  const Case cases[] = {
      {0, false, 0, 40.0f / 1024},
      {1023, false, 0, 40.0f},
      // Zoom 0: position 0 stands before the section, which is empty: the
      // top of the range, not a division by zero.
      {0, true, 0, 0.0f},
      {256, true, 0, 0.25f * 40 * 256 / 512},
      {768, true, 0, 10.0f + 30.0f * 256 / 512},
      {0, true, 5, 0.0f},
      {256, true, 5, 256.0f / 256 * 5 * 0.075f * 40},
  };
  for (const Case& c : cases) {
    const float f = T_N_HISTORY_fFlasherCursorDepth(c.p, 0, 40, c.bZoom, c.z);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR(f, c.depth, 1e-3) << c.p << " zoom " << c.bZoom << " " << c.z;
  }
}

TEST(FlasherReadouts, PaletteIconReadsNeverOutsideItsList) {
  struct Case {
    U32 u32Palette;
    const ICON* pIcon;
  };
  const Case cases[] = {{0, &Ice_Flasher_Color_Palette_1},         {1, &Ice_Flasher_Color_Palette_1},
                        {2, &Ice_Flasher_Color_Palette_3},         {8, &Ice_Flasher_Color_Palette_2},
                        {22, &Ice_Flasher_Color_Palette_F3},       {23, &Ice_Flasher_Color_Palette_1},
                        {0xFFFFFFFF, &Ice_Flasher_Color_Palette_1}};
  for (const Case& c : cases)
    EXPECT_EQ(T_N_HISTORY_pFlasherPaletteIcon(c.u32Palette), c.pIcon) << c.u32Palette;
}

TEST(FlasherReadouts, ConeAngleAndFootprint) {
  struct Case {
    U32 transducer, rejection, selection, beams;
    U32 degrees;
    const ICON* pFull;
  };
  const Case cases[] = {
      {4, 0, 0, 0, 74, &Ice_Flasher_Cone_Angle_Wide},
      {4, 0, 0, 5, 74, &Ice_Flasher_Cone_Angle_Dual},
      {4, 0, 0, 1, 20, &Ice_Flasher_Cone_Angle_Narrow},
      {1, 0, 0, 0, 60, &Ice_Flasher_Cone_Angle_Wide},
      {7, 0, 0, 1, 0, nullptr},
      {27, 0, 2, 1, 15, &Ice_Flasher_Cone_Angle_Narrow},
      {27, 0, 0, 1, 21, &Ice_Flasher_Cone_Angle_Wide},
      {27, 4, 2, 1, 21, &Ice_Flasher_Cone_Angle_Wide},
      {27, 3, 0, 1, 17, &Ice_Flasher_Cone_Angle_Narrow},
      {27, 7, 0, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    const FLASHER_CONE cone = T_N_HISTORY_sFlasherCone(c.transducer, c.rejection, c.selection, c.beams);
    EXPECT_EQ(cone.u32Degrees, c.degrees) << c.transducer << " " << c.rejection << " " << c.beams;
    EXPECT_EQ(cone.pFull, c.pFull);
  }
  char z[24];
  LANGUAGE_TEXT pUnit = nullptr;
  T_N_HISTORY_vConeFootprint(10.0f, 21, 0, z, sizeof z, &pUnit);
  EXPECT_STREQ(z, "4");
  EXPECT_EQ(pUnit, m);
  T_N_HISTORY_vConeFootprint(10.0f, 21, 2, z, sizeof z, &pUnit);
  EXPECT_STREQ(z, "12");
  EXPECT_EQ(pUnit, ft);
}

class FlasherClock : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
  static void set(const char (&z)[5], S32 v) {
    H_DATABASE_bUpdateEverythingS32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(FlasherClock, TimeAndDateInTheUnitsZoneAndFormats) {
  // 2019-02-03 12:41 UTC; the host's zone must not matter.
  const char* zOld = std::getenv("TZ");
  setenv("TZ", "America/New_York", 1);
  tzset();
  const U32 u32Now = 1549197660u;
  struct Case {
    S32 zone;
    S32 dst;
    U32 timeFormat;
    U32 dateFormat;
    const char* zTime;
    const char* zDate;
    LANGUAGE_TEXT pAmPm;
  };
  const Case cases[] = {
      {0, 0, 4, 0, "12:41", "02/03/19", nullptr},    {0, 0, 3, 1, "12:41", "03.02.19", PM_Caps},
      {-300, 0, 3, 2, "7:41", "19.02.03", AM_Caps},  {-300, 1, 4, 0, "08:41", "02/03/19", nullptr},
      {-780, 0, 3, 0, "11:41", "02/02/19", PM_Caps}, {690, 0, 3, 0, "12:11", "02/04/19", AM_Caps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.dst << " " << c.timeFormat << " " << c.dateFormat);
    set("SLTZ", c.zone);
    set("SDST", c.dst);
    set("SITF", static_cast<S32>(c.timeFormat));
    set("SIDF", static_cast<S32>(c.dateFormat));
    const FLASHER_CLOCK clock = T_N_HISTORY_sFlasherClock(u32Now);
    EXPECT_STREQ(clock.aTime, c.zTime);
    EXPECT_STREQ(clock.aDate, c.zDate);
    EXPECT_EQ(clock.pAmPm, c.pAmPm);
  }
  if (zOld != nullptr) {
    setenv("TZ", zOld, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The whole draw in one process: ice mode, water 10 m deep, the range 0-40
// ft.
class FlasherDraw : public SonarPicture {
 protected:
  void SetUp() override {
    SonarPicture::SetUp();
    static const bool bFonts = G_TRUETYPE_bInit() == TRUE;
    ASSERT_TRUE(bFonts);
    COLOR_vSetStandardPalette();
    T_N_HISTORY_vSet2DColorTable(DEFAULT_PALETTE);
    T_N_HISTORY_vSetIceModeFlag(TRUE);
    setU32("SSTS", 1);
    setFloat("SSLD", 12.192f);
    noticeFloat("SSLD", 12.192f);
    show(60);
  }
  void TearDown() override { T_N_HISTORY_vSetIceModeFlag(FALSE); }
  void show(S32 s32View, S32 s32Split = SPLIT_FULL_WINDOW) {
    view(s32View, s32Split);
    T_N_HISTORY_vCircularFlasherSetup(TRUE);
  }
  void draw(SonarScreen& screen, S32 s32View = 60) {
    WINDOW_SPECIFICATION window{};
    window.currentLayer = static_cast<LAYER_ID>(s32View);
    window.drawWindow = {0, 479, s32View == 60 ? 799 : 495, 0};
    T_N_HISTORY_vDrawCircularFlasher(&screen.bmp, &window);
  }
  static int count(const SonarScreen& s, int x0, int x1, int y0, int y1, COLOR c) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += s.At(x, y) == c;
    return n;
  }
};

TEST_F(FlasherDraw, FullViewRingLabelsAndReadouts) {
  for (int i = 0; i < 3; ++i) pingAndProcess(1, 1000, 0, 10.0f);
  SonarScreen screen;
  draw(screen);
  const CIRCULAR_FLASHER_DESCRIPTOR d = T_N_HISTORY_sFlasherDescriptor();
  EXPECT_EQ(d.CenterX, 400);
  EXPECT_EQ(d.TickMark[0].Start.x, 400);
  EXPECT_EQ(d.TickMark[0].Start.y, 358);
  const COLOR white = gCOLOR_pcolColorTable[35];
  // The first label ("0") centred 2 above its point; "RANGE" at y 315.
  EXPECT_GT(count(screen, 394, 406, 360, 375, white), 5);
  EXPECT_EQ(count(screen, 380, 393, 360, 375, white), 0);
  EXPECT_GT(count(screen, 360, 440, 315, 328, white), 20);
  // The ring's top pixels in the colour of ring sample 0 (the background of
  // the palette: no echo at the surface).
  const COLOR top = screen.At(400, 240 + 190);
  for (int y = 422; y <= 474; ++y) EXPECT_EQ(screen.At(400, y), top) << y;
  // No cursor, no zoom: nothing right-aligned at x 775.
  EXPECT_EQ(count(screen, 700, 775, 417, 460, white), 0);
}

TEST_F(FlasherDraw, SplitBatteryAndTime) {
  show(58, SPLIT_LEFT_WINDOW);
  const CIRCULAR_FLASHER_DESCRIPTOR d = T_N_HISTORY_sFlasherDescriptor();
  EXPECT_EQ(d.CenterX, 247);
  EXPECT_EQ(d.TickMark[0].Start.x, 248);
  struct Case {
    S32 charge;
    COLOR colour;
  };
  for (const Case& c : {Case{20, gCOLOR_pcolColorTable[36]}, Case{21, 0x56E1}}) {
    H_DATABASE_bUpdateEverythingS32(H_DBIDS_Id("IBAT"), c.charge, P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
    SonarScreen screen;
    draw(screen, 58);
    EXPECT_GT(count(screen, 400, 483, 427, 445, c.colour), 10) << c.charge;
    EXPECT_GT(count(screen, 380, 483, 450, 465, gCOLOR_pcolColorTable[35]), 10) << "BATTERY";
  }
  // No time received: no time or date; with one, both.
  const COLOR white = gCOLOR_pcolColorTable[35];
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("IDTM"), 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  SonarScreen none;
  draw(none, 58);
  EXPECT_EQ(count(none, 10, 90, 425, 470, white), 0);
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("IDTM"), 1549197660u, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  SonarScreen timed;
  draw(timed, 58);
  EXPECT_GT(count(timed, 10, 90, 425, 470, white), 20);
}

// The chart and flasher combination (view 66) draws the split layout in
// its left pane: the ring round (247, 240), the readouts of the split.
TEST_F(FlasherDraw, ChartCombinationPane) {
  for (int i = 0; i < 3; ++i) pingAndProcess(1, 1000, 0, 10.0f);
  show(66, SPLIT_LEFT_WINDOW);
  SonarScreen screen(0x1234);
  draw(screen, 66);
  PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/flasher_chart_pane.png").c_str(), 800, 480,
                 screen.pixels.data(), 800, false);
  EXPECT_EQ(T_N_HISTORY_sFlasherDescriptor().CenterX, 247);
  const COLOR top = screen.At(247, 240 + 190);
  EXPECT_NE(top, 0x1234);
  for (int y = 422; y <= 474; ++y) EXPECT_EQ(screen.At(247, y), top) << y;
  EXPECT_GT(count(screen, 380, 483, 450, 465, gCOLOR_pcolColorTable[35]), 10) << "BATTERY";
  EXPECT_EQ(count(screen, 500, 799, 0, 479, 0x1234), 300 * 480) << "the chart's pane left alone";
}

// The depth in large digits centred on x 400 above y 217; without a depth
// it blinks with the readouts.
TEST_F(FlasherDraw, DepthDigitsAndTheirBlink) {
  const COLOR white = gCOLOR_pcolColorTable[35];
  const auto digits = [&](int* pLeft, int* pRight) {
    SonarScreen screen(0x1234);
    draw(screen);
    *pLeft = 800;
    *pRight = -1;
    int n = 0;
    // Above the palette icon (to y 235) and below the range.
    for (int y = 240; y <= 270; ++y) {
      for (int x = 300; x <= 470; ++x) {
        if (screen.At(x, y) != white) continue;
        ++n;
        *pLeft = std::min(*pLeft, x);
        *pRight = std::max(*pRight, x);
      }
    }
    return n;
  };
  int left = 0, right = 0;
  T_INFO_vHoldBlinkStateForTest(TRUE);
  EXPECT_GT(digits(&left, &right), 50) << "no depth: shown in the blink's on half";
  T_INFO_vHoldBlinkStateForTest(FALSE);
  EXPECT_EQ(digits(&left, &right), 0) << "and hidden in its off half";
  noticeFloat("IDEP", 10.0f);
  EXPECT_GT(digits(&left, &right), 100) << "a depth stands in both halves";
  EXPECT_NEAR((left + right) / 2.0, 400.0, 6.0) << left << "-" << right;
  T_INFO_vReleaseBlinkStateForTest();
}

TEST_F(FlasherDraw, NothingOutsideIceMode) {
  T_N_HISTORY_vSetIceModeFlag(FALSE);
  SonarScreen screen(0x1234);
  draw(screen);
  EXPECT_EQ(count(screen, 0, 799, 0, 479, 0x1234), 800 * 480);
}

// The history task moves the cursor and zoom on keys while the view task
// draws: no race between them.
TEST_F(FlasherDraw, KeysWhileTheFlasherDraws) {
  std::atomic<bool> bStop{false};
  std::thread drawer([&] {
    SonarScreen screen;
    while (!bStop.load()) draw(screen);
  });
  s_bFlasherZoomOn.store(TRUE);
  for (int i = 0; i < 40; ++i) {
    MSG_KEY_CHANGE key{};
    key.key = KEY_CURSOR;
    key.state = KEY_DOWN;
    key.cursor = (i % 4 == 0) ? CURSOR_WEST : (i % 4 == 1 ? CURSOR_EAST : CURSOR_SOUTH);
    vHandleKeyChange(&key);
    key.state = KEY_UP;
    key.cursor = CURSOR_UP;
    vHandleKeyChange(&key);
  }
  bStop.store(true);
  drawer.join();
  EXPECT_LE(s_u16FlasherCursorPos.load(), 1023);
  EXPECT_LE(s_u8FlasherZoomPos.load(), 10);
}

}  // namespace

}  // namespace test_flasher
