// The real-time strips (mono and colour A-scope, full colour strip), their
// widths from the style and factor, and the full-screen sonar view's
// geometry: colour bar, strip, picture and the cursor's pane.
#include <cmath>
#include <limits>
#include <memory>

#include "graphics/color.h"
#include "sonar_fixture.h"
#include "sonarview/t_n_history_render.h"
#include "support/db_support.h"

namespace {

struct Screen {
  std::unique_ptr<uint16_t[]> pixels{new uint16_t[800 * 480]()};
  BITMAP bmp{};
  explicit Screen(COLOR fill = 0x1234) {
    for (size_t i = 0; i < 800 * 480; ++i) pixels[i] = fill;
    bmp.pBuffer = reinterpret_cast<uint32_t*>(pixels.get());
    bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
    bmp.pixels_high = bmp.pixels_high_full_screen = 480;
    bmp.__u32PixelWidthOfBuffer = 800;
    bmp.__u32PixelHeightOfBuffer = 480;
    bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
    bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  }
  // (x, y) with y upwards, as the views draw.
  COLOR At(int x, int y) const { return pixels[size_t(479 - y) * 800 + size_t(x)]; }
};

TEST(RtsWidth, StyleTimesFactorLeavesThePictureAColumn) {
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  struct Case {
    U32 style;
    float factor;
    U32 room;
    U32 width;
  };
  const Case cases[] = {
      {100, 1.0f, 797, 100}, {100, 1.5f, 797, 150}, {100, 2.0f, 797, 200}, {66, 1.5f, 797, 99},
      {67, 1.0f, 797, 67},   {0, 2.0f, 797, 0},     {66, 0.0f, 797, 0},    {66, fNaN, 797, 0},
      {66, -1.0f, 797, 0},   {66, fInf, 797, 0},    {66, 1e30f, 797, 796}, {100, 2.0f, 150, 149},
      {100, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " x " << c.factor << " in " << c.room);
    EXPECT_EQ(T_N_HISTORY_u32RtsWidth(c.style, c.factor, c.room), c.width);
  }
}

class Rts : public SonarPicture {};

// Each row's bar grows from the strip's left edge with the sample: none for
// 0, nearly the whole strip for 255, and past it in the time-varied-gain
// view's scale; black bars, white on the dark palettes.
TEST_F(Rts, MonoAScope) {
  U8 samples[480] = {};
  samples[0] = 255;    // top row
  samples[100] = 128;  // row 379
  samples[479] = 0;    // bottom row
  struct Case {
    U32 palette;
    bool tvg;
    int topEnd;  // last x of the top row's bar
  };
  const Case cases[] = {{3, false, 100 + 99}, {10, false, 100 + 99}, {3, true, 100 + 141}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "palette " << c.palette << " tvg " << c.tvg);
    notice("SSPL", c.palette);
    s_bSelectTvgView.store(c.tvg ? TRUE : FALSE);
    Screen s;
    vDrawMonoAScopeRTS(&s.bmp, samples, 100, 100);
    const COLOR line = gCOLOR_pcolColorTable[c.palette == 10 ? 35 : 32];
    const COLOR background = BackGroundColor.load();
    EXPECT_EQ(s.At(100, 479), line);
    EXPECT_EQ(s.At(c.topEnd, 479), line);
    EXPECT_NE(s.At(c.topEnd + 1, 479), line);
    // Row 379: 128 of 256 of 100 pixels (of 180 in the tvg scale).
    EXPECT_EQ(s.At(100 + (c.tvg ? 71 : 50), 379), line);
    EXPECT_EQ(s.At(100 + (c.tvg ? 72 : 51), 379), background);
    // A sample of 0 draws nothing; outside the strip nothing changes.
    EXPECT_EQ(s.At(100, 0), background);
    EXPECT_EQ(s.At(150, 0), background);
    EXPECT_EQ(s.At(99, 200), 0x1234);
    if (!c.tvg) {
      EXPECT_EQ(s.At(200, 479), 0x1234);
    }
  }
  s_bSelectTvgView.store(TRUE);
}

// The colour A-scope centres a bar as long as the sample's category allows:
// the whole strip for 31, width x 16 / 256 for 1; a category-0 row is white
// when its colour is not black.
TEST_F(Rts, ColorAScope) {
  // One sample of each category the grey scale gives.
  int aByCategory[32];
  std::fill(std::begin(aByCategory), std::end(aByCategory), -1);
  for (int v = 0; v < 256; ++v) {
    const U8 u8 = U8(v);
    COLOR c = 0;
    S32 level = 0;
    T_N_HISTORY_vCategorize(&u8, &c, &level, 1, 0, 0);
    if (level >= 0 && level < 32 && aByCategory[level] < 0) aByCategory[level] = v;
  }
  ASSERT_GE(aByCategory[31], 0);
  ASSERT_GE(aByCategory[1], 0);
  ASSERT_GE(aByCategory[0], 0);
  U8 samples[480] = {};
  samples[0] = U8(aByCategory[31]);
  samples[1] = U8(aByCategory[1]);
  samples[2] = U8(aByCategory[0]);
  COLOR colours[480];
  S32 levels[480];
  T_N_HISTORY_vCategorize(samples, colours, levels, 480, 0, 0);
  Screen s;
  vDrawColorAScopeRTS(&s.bmp, samples, 600, 200, 0);
  const COLOR background = BackGroundColor.load();
  // Category 31: the whole width.
  EXPECT_EQ(s.At(600, 479), colours[0]);
  EXPECT_EQ(s.At(799, 479), colours[0]);
  // Category 1: 200 x 16 / 256 = 12 pixels from 600 + 94.
  EXPECT_EQ(s.At(693, 478), background);
  EXPECT_EQ(s.At(694, 478), colours[1]);
  EXPECT_EQ(s.At(705, 478), colours[1]);
  EXPECT_EQ(s.At(706, 478), background);
  // Category 0.
  EXPECT_EQ(s.At(700, 477),
            colours[2] != 0x0000 ? static_cast<COLOR>(gCOLOR_pcolColorTable[35]) : background);
  EXPECT_EQ(s.At(599, 479), 0x1234);
}

TEST_F(Rts, FullColorStripFillsEachRowWithItsColour) {
  U8 samples[480];
  for (int i = 0; i < 480; ++i) samples[i] = U8(i % 256);
  COLOR colours[480];
  T_N_HISTORY_vCategorize(samples, colours, nullptr, 480, 0, 0);
  Screen s;
  vDrawFullColorRTS(&s.bmp, samples, 734, 66, 0);
  for (int i : {0, 1, 200, 479}) {
    EXPECT_EQ(s.At(734, 479 - i), colours[i]) << i;
    EXPECT_EQ(s.At(799, 479 - i), colours[i]) << i;
  }
  EXPECT_EQ(s.At(733, 100), 0x1234);
}

class FullView : public SonarPicture {
 protected:
  static WINDOW_SPECIFICATION paneWindow(LAYER_ID layer, S32 s32Left = 0) {
    WINDOW_SPECIFICATION w{};
    w.currentLayer = layer;
    w.activeWindow = SPLIT_FULL_WINDOW;
    w.drawWindowType = SPLIT_FULL_WINDOW;
    w.drawWindow = {s32Left, 479, 799, 0};
    return w;
  }
  static void noticeFactor(float f) {
    H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSRT"), f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    DB_DATA_TYPE value{};
    value.fVal = f;
    vHandleNewData(H_DBIDS_Id("SSRT"), &value);
  }
};

// The colour bar at the right: slot 31 at the top down to slot 0, its
// frame lines, and the picture up to x 765.
TEST_F(FullView, ColourBarNarrowsThePicture) {
  for (int i = 0; i < 30; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  notice("SSCI", TRUE);
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(SONAR_VIEW_PRIORITY);
  T_N_HISTORY_vDrawFullScreenSonar(&s.bmp, &w);
  for (int slot : {31, 16, 0}) {
    EXPECT_EQ(s.At(769, slot * 15), gCOLOR_pcolColorTable[slot]) << slot;
    EXPECT_EQ(s.At(798, slot * 15 + 14), gCOLOR_pcolColorTable[slot]) << slot;
  }
  EXPECT_EQ(s.At(799, 200), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(s.At(768, 200), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(s.At(767, 200), gCOLOR_pcolColorTable[131]);
  EXPECT_EQ(s.At(766, 200), gCOLOR_pcolColorTable[35]);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 765);
}

// A strip takes the right of the screen: the picture and the cursor's pane
// end 3 pixels left of it; the strip's width follows the factor.
TEST_F(FullView, StripBesideThePicture) {
  for (int i = 0; i < 30; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  notice("SSRW", 100);
  s_bSelectTvgView.store(FALSE);
  struct Case {
    float factor;
    int right;  // the picture's last column
  };
  const Case cases[] = {{1.0f, 696}, {1.5f, 646}, {2.0f, 596}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    noticeFactor(c.factor);
    Screen s;
    WINDOW_SPECIFICATION w = paneWindow(SONAR_VIEW_PRIORITY);
    T_N_HISTORY_vDrawFullScreenSonar(&s.bmp, &w);
    EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, c.right);
    // The mono bars (every sample 200) grow from the strip's left edge,
    // 200 / 256 of its width; the strip's background beyond.
    const int x0 = c.right + 4;
    const int width = 799 - x0 + 1;
    const int end = x0 + 200 * width / 256;
    EXPECT_EQ(s.At(x0, 240), gCOLOR_pcolColorTable[32]);
    EXPECT_EQ(s.At(end, 240), gCOLOR_pcolColorTable[32]);
    EXPECT_EQ(s.At(end + 1, 240), BackGroundColor.load());
    EXPECT_EQ(width, int(c.factor * 100));
  }
}

// A factor the menus never offer keeps the picture: no fatal error, at
// least one column.
TEST_F(FullView, AFactorOffTheMenusKeepsAPicture) {
  notice("SSRW", 100);
  for (float f : {std::numeric_limits<float>::infinity(), 1e30f, -2.0f, std::nanf("")}) {
    SCOPED_TRACE(f);
    noticeFactor(f);
    Screen s;
    WINDOW_SPECIFICATION w = paneWindow(SONAR_VIEW_PRIORITY);
    T_N_HISTORY_vDrawFullScreenSonar(&s.bmp, &w);
    EXPECT_GE(T_N_HISTORY_sCursorWindow().s32ClipRight, 0);
  }
}

}  // namespace

namespace {

int WhiteIn(const Screen& s, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += s.At(x, y) == gCOLOR_pcolColorTable[35];
  return n;
}

// Without the readout column the panes split the screen at 400: the low
// beam's window at the left labelled "83 kHz", the 200 kHz window from 401
// labelled at its left, the cursor free over both.
TEST_F(FullView, DualBeamPanesAndTheirLabels) {
  notice("SSTS", 1);
  view(SONAR_DUAL_BEAM_VIEW_PRIORITY);
  for (int i = 0; i < 30; ++i) {
    pingAndProcess(0, 2412, 200, 6.0f);
    pingAndProcess(1, 2412, 200, 6.0f);
  }
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(SONAR_DUAL_BEAM_VIEW_PRIORITY);
  T_N_HISTORY_vDrawDualBeamView(&s.bmp, &w);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 799);
  EXPECT_GT(WhiteIn(s, 0, 60, 2, 18), 10) << "83 kHz at the left";
  EXPECT_GT(WhiteIn(s, 401, 470, 2, 18), 10) << "200 kHz right of the split";
  // Each pane shows its own window's newest column at its right edge.
  EXPECT_EQ(s.At(300, 300), pixel(1, (newestRing(1) + 800 - 97) % 800, 179));
  EXPECT_EQ(s.At(600, 300), pixel(0, (newestRing(0) + 800 - 199) % 800, 179));
}

}  // namespace
