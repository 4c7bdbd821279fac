// The real-time strips (mono and colour A-scope, full colour strip), their
// widths from the style and factor, and the full-screen sonar view's
// geometry: colour bar, strip, picture and the cursor's pane.
#include <cmath>
#include <limits>
#include <memory>

#include "graphics/color.h"
#include "graphics/g_truetype.h"
#include "sonar_fixture.h"
#include "sonarview/t_n_history_render.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/threads_check.h"

namespace test_sonar_views {

SUPPORT_TESTS_START_THREADS();

namespace {

using Screen = SonarScreen;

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

namespace {

class ZoomView : public FullView {
 protected:
  void SetUp() override {
    FullView::SetUp();
    ASSERT_EQ(G_TRUETYPE_bInit(), TRUE);
    notice("SSDL", 0);
    // A dark palette: the labels' white text stands out of the picture.
    notice("SSPL", 10);
  }
  // Six-metre pings seen by the zoom view, the zoom window following the
  // bottom.
  void fill(S32 s32View = SONAR_ZOOM_VIEW_PRIORITY, S32 s32Split = SPLIT_FULL_WINDOW) {
    noticeFloat("IDEP", 6.0f);
    view(s32View, s32Split);
    for (int i = 0; i < 40; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  }
  static void noticeZoomFactor(const char (&z)[5], float f) {
    H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id(z), f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    DB_DATA_TYPE value{};
    value.fVal = f;
    vHandleNewData(H_DBIDS_Id(z), &value);
  }
  static SONAR_WINDOW window(U32 w) {
    SONAR_WINDOW copy{};
    vCopySonarWindow(w, &copy);
    return copy;
  }
  static void draw(Screen& s, S32 s32View = SONAR_ZOOM_VIEW_PRIORITY, S32 s32Left = 0) {
    WINDOW_SPECIFICATION w = paneWindow(static_cast<LAYER_ID>(s32View), s32Left);
    if (s32View == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY) {
      w.drawWindowType = SPLIT_RIGHT_WINDOW;
      T_N_HISTORY_vDrawZoomSonarFlasherSplit(&s.bmp, &w);
    } else {
      T_N_HISTORY_vDrawZoomSonar(&s.bmp, &w);
    }
  }
  static COLOR slotColour(int i) { return gCOLOR_pcolColorTable[i]; }
};

// Without strips: the zoomed picture 0-476 with its scale's divider at
// 477-479, the full-range window 480-799 and on it the frame of the zoomed
// range from x 479, 321 wide; the zoom level at the top left.
TEST_F(ZoomView, ZoomedAndFullRangeWindows) {
  fill();
  Screen s;
  draw(s);
  const SONAR_WINDOW M = window(0);
  const SONAR_WINDOW Z = window(1);
  ASSERT_LT(Z.u32UpperDigits, Z.u32LowerDigits);
  ASSERT_LT(Z.u32LowerDigits, M.u32LowerDigits + 1);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 799);
  // The bottom sits in the lower part of the zoomed window.
  const double dBottomFt = 6.0 / 0.3048;
  const double dShare = (dBottomFt - Z.u32UpperDigits) / (Z.u32LowerDigits - Z.u32UpperDigits);
  EXPECT_GT(dShare, 0.55);
  EXPECT_LT(dShare, 0.95);
  // Newest columns at the pictures' right edges (row 250 clear of labels).
  EXPECT_EQ(s.At(476, 250), pixel(1, newestRing(1), 229));
  EXPECT_EQ(s.At(470, 250), pixel(1, (newestRing(1) + 800 - 6) % 800, 229));
  EXPECT_EQ(s.At(477, 250), slotColour(35));
  EXPECT_EQ(s.At(478, 250), slotColour(131));
  // The frame: rows y .. y + h - 1 of the zoomed range on the full range.
  const int Dm = int(M.u32LowerDigits - M.u32UpperDigits);
  const int h = int(Z.u32LowerDigits - Z.u32UpperDigits) * 480 / Dm;
  const int y = int(M.u32LowerDigits - Z.u32LowerDigits) * 480 / Dm;
  const int mid = y + h / 2;
  EXPECT_EQ(s.At(479, mid), slotColour(35));
  EXPECT_EQ(s.At(480, mid), slotColour(32));
  EXPECT_EQ(s.At(481, mid), slotColour(32));
  EXPECT_EQ(s.At(482, mid), slotColour(35));
  EXPECT_EQ(s.At(799, mid), slotColour(35));
  EXPECT_EQ(s.At(640, y), slotColour(35));
  EXPECT_EQ(s.At(640, y + h - 1), slotColour(35));
  // Outside the frame the full-range picture, its newest column at 799.
  const int row = y > 40 ? y - 10 : y + h + 10;
  EXPECT_EQ(s.At(799, row), pixel(0, newestRing(0), U32(479 - row)));
  EXPECT_GT(WhiteIn(s, 0, 40, 440, 479), 10) << "2x at the top left";
}

// With the zoom strips (style 66 at factor 1): each picture keeps a strip at
// its right, divided from the full-range window by three lines.
TEST_F(ZoomView, StripsBesideBothPictures) {
  notice("SZRW", 66);
  noticeZoomFactor("SZRT", 1.0f);
  fill();
  Screen s;
  draw(s);
  // r 66, P = 320 + 66 - 3 = 383: zoomed picture 0-347, its strip from
  // 349, the divider 414-416, the full-range picture to 733, its strip
  // 734-799.
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 734);
  EXPECT_EQ(s.At(340, 250), pixel(1, (newestRing(1) + 800 - 7) % 800, 229));
  EXPECT_EQ(s.At(414, 250), slotColour(35));
  EXPECT_EQ(s.At(415, 250), slotColour(32));
  EXPECT_EQ(s.At(416, 250), slotColour(35));
  EXPECT_EQ(s.At(700, 300), pixel(0, (newestRing(0) + 800 - 33) % 800, 179));
  // Each strip row carries the newest ping's colour at that depth.
  U8 samples[480];
  for (int i = 0; i < 480; ++i) samples[i] = 200;
  COLOR colours[480];
  T_N_HISTORY_vCategorize(samples, colours, nullptr, 480, 0, 0);
  EXPECT_EQ(s.At(380, 479), colours[0]);
  EXPECT_EQ(s.At(799, 479), colours[0]);
}

// Widths off the menus ("SSZW" wider than the screen, strip factors not
// finite, huge or negative) keep every picture at least a column: the view
// draws instead of ending the unit.
TEST_F(ZoomView, WidthsOffTheMenusKeepEveryPicture) {
  fill();
  notice("SZRW", 100);
  const float fInf = std::numeric_limits<float>::infinity();
  struct Case {
    U32 unzoomed;
    float factor;
  };
  const Case cases[] = {{5000, 0.0f}, {5000, 2.0f}, {5000, fInf},         {0, 1e30f},
                        {2, 1.0f},    {320, -1.0f}, {320, std::nanf("")}, {800, 1e30f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unzoomed << " x " << c.factor);
    notice("SSZW", c.unzoomed);
    noticeZoomFactor("SZRT", c.factor);
    Screen s;
    draw(s);
    const WINDOW_LOCATION cw = T_N_HISTORY_sCursorWindow();
    EXPECT_GE(cw.s32ClipRight, 1);
    EXPECT_LE(cw.s32ClipRight, 799);
  }
  // The widest full-range window leaves the zoomed picture its column 0.
  notice("SSZW", 5000);
  noticeZoomFactor("SZRT", 0.0f);
  Screen s;
  draw(s);
  EXPECT_EQ(s.At(0, 250), pixel(1, newestRing(1), 229));
}

// The bottom lock: the span above the bottom over "0" on the zoomed
// window's scale, the bracket round the bottom's row on the full range,
// "Bottom Lock" at the top left.
TEST_F(ZoomView, BottomLockBracketAndScale) {
  fill();
  noticeFloat("SSBR", 5.0f);
  notice("SSBL", TRUE);
  for (int i = 0; i < 5; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  Screen s;
  draw(s);
  const SONAR_WINDOW M = window(0);
  const SONAR_WINDOW Z = window(1);
  EXPECT_EQ(Z.u32UpperDigits, 16u);
  U32 d = 0;
  {
    const L_MUTEX_Guard guard(RES_TSU);
    d = TSUStore[1].aTsuStore[(TSUStore[1].u32NextFreeColumn + 819) % 820].u32SmoothedDepthInSamples;
  }
  ASSERT_GT(d, 0u);
  const int Rs = int(M.u32LowerSample - M.u32UpperSample);
  const int yd = int(M.u32LowerSample - d) * 480 / Rs;
  const int yb = int(M.u32LowerSample - d - Z.u32LowerSample) * 480 / Rs;
  const int yt = yd + int(Z.u32UpperSample) * 480 / Rs;
  ASSERT_LT(yb, yd);
  ASSERT_GT(yt, yd);
  EXPECT_EQ(s.At(794, (yb + yt) / 2), slotColour(35));
  EXPECT_EQ(s.At(796, (yb + yt) / 2), slotColour(131));
  EXPECT_EQ(s.At(798, (yb + yt) / 2), slotColour(35));
  if (yt <= 478) {
    EXPECT_EQ(s.At(786, yt), slotColour(35));
    EXPECT_EQ(s.At(790, yt + 1), slotColour(131));
  }
  // The scale: divider at 476-478, "16" at the top, "0" at the bottom's
  // row, a fifth of the way up.
  EXPECT_EQ(s.At(478, 250), slotColour(35));
  EXPECT_EQ(s.At(477, 250), slotColour(131));
  EXPECT_GT(WhiteIn(s, 440, 475, 450, 479), 10);
  EXPECT_GT(WhiteIn(s, 440, 475, 65, 100), 5);
  EXPECT_GT(WhiteIn(s, 0, 90, 445, 479), 20) << "Bottom Lock";
}

// A bottom-lock window without a span above the bottom draws nothing but
// sets the cursor's pane.
TEST_F(ZoomView, BottomLockWithoutSpanDrawsNothing) {
  fill();
  noticeFloat("SSBR", 0.0f);
  notice("SSBL", TRUE);
  Screen s;
  draw(s);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 799);
  for (int x : {0, 300, 500, 799})
    for (int y : {0, 240, 479}) EXPECT_EQ(s.At(x, y), 0x1234) << x << "," << y;
}

// The zoomed pane of the zoom-and-flasher split: the picture from the
// pane's left edge, the scale on the left, the zoom level's mark right of
// the upper label, the pane's left border line.
TEST_F(ZoomView, FlasherSplitZoomPane) {
  notice("SSZL", 1);
  fill(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
  Screen s;
  draw(s, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, 400);
  EXPECT_EQ(s.At(799, 250), pixel(1, newestRing(1), 229));
  EXPECT_EQ(s.At(500, 250), pixel(1, (newestRing(1) + 800 - 299) % 800, 229));
  EXPECT_GT(WhiteIn(s, 400, 440, 450, 479), 10) << "upper label on the left";
  EXPECT_EQ(WhiteIn(s, 760, 799, 450, 479), 0) << "nothing on the right";
  // The 4x mark: its lens centre is white.
  const int x = int(s_u32Flasher2DZoomIconX.load()) + 10;
  EXPECT_GT(x, 400);
  EXPECT_EQ(s.At(x + 11, 480 - 12), 0xFFFF);
  EXPECT_EQ(s.At(0, 100), slotColour(32));
}

}  // namespace

namespace {

class PaneView : public ZoomView {};

// Big digits without a strip: no frequency label; the depth lines start at
// x 300, clear of the large depth readout. With a strip the label comes.
TEST_F(PaneView, BigDigitsLabelOnlyWithAStrip) {
  notice("SSDL", 1);
  view(MEGA_DIGIT_VIEW_PRIORITY);
  for (int i = 0; i < 20; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("CCLO"));
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(MEGA_DIGIT_VIEW_PRIORITY);
  T_N_HISTORY_vDrawMegaDigitsScreenSonar(&s.bmp, &w);
  EXPECT_FALSE(H_DATABASE_bFetch(H_DBIDS_Id("CCLO"), nullptr, nullptr, nullptr)) << "no label";
  int nLineRows = 0;
  for (int y = 1; y < 479; ++y) {
    if (s.At(300, y) == slotColour(35) && s.At(301, y) == slotColour(35)) {
      ++nLineRows;
      EXPECT_NE(s.At(299, y), slotColour(35)) << y;
    }
  }
  EXPECT_EQ(nLineRows, 1) << "one depth line from x 300";
  notice("SSRW", 100);
  Screen t;
  T_N_HISTORY_vDrawMegaDigitsScreenSonar(&t.bmp, &w);
  EXPECT_TRUE(H_DATABASE_bFetch(H_DBIDS_Id("CCLO"), nullptr, nullptr, nullptr)) << "the label with a strip";
}

// The 2-D pane of the flasher split (right pane from 400): the picture to
// the screen's edge, the scale on the left, the border line at x 0. A
// re-render covers S columns of the S + 3 shown: the three oldest shown
// keep what they held until new columns push them out.
TEST_F(PaneView, FlasherSplitTwoDPane) {
  view(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
  for (int i = 0; i < 450; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  const COLOR oldColour = pixel(0, (newestRing(0) + 800 - 399) % 800, 300);
  notice("SSPL", 9);
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, 400);
  w.drawWindowType = SPLIT_RIGHT_WINDOW;
  T_N_HISTORY_vDrawSonarFlasherSplit(&s.bmp, &w);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 796);
  EXPECT_EQ(s.At(0, 200), slotColour(32));
  EXPECT_GT(WhiteIn(s, 400, 440, 450, 479), 10) << "upper label on the left";
  const COLOR newColour = colourOf(200);
  ASSERT_NE(oldColour, newColour);
  for (int x : {400, 401, 402}) EXPECT_EQ(s.At(x, 179), oldColour) << x;
  for (int x : {403, 600, 799}) EXPECT_EQ(s.At(x, 179), newColour) << x;
}

// The sonar half of the chart split (left pane 0-399): the picture from the
// pane's left edge to its right; the cursor's pane is the active pane only.
TEST_F(PaneView, ChartSplitSonarHalf) {
  view(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  for (int i = 0; i < 40; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(CHART_PLUS_2D_VIEW_PRIORITY);
  w.drawWindowType = SPLIT_LEFT_WINDOW;
  w.activeWindow = SPLIT_LEFT_WINDOW;
  w.drawWindow = {0, 479, 399, 0};
  T_N_HISTORY_vDrawSonarSplit(&s.bmp, &w);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 399);
  EXPECT_EQ(s.At(399, 250), pixel(0, newestRing(0), 229));
  EXPECT_EQ(s.At(0, 250), pixel(0, (newestRing(0) + 800 - 399) % 800, 229));
  // The scale's divider stands just right of the picture (400-402).
  EXPECT_EQ(s.At(403, 250), 0x1234) << "the chart's pane untouched";
  w.activeWindow = SPLIT_RIGHT_WINDOW;
  w.drawWindow = {0, 479, 300, 0};
  T_N_HISTORY_vDrawSonarSplit(&s.bmp, &w);
  EXPECT_EQ(T_N_HISTORY_sCursorWindow().s32ClipRight, 399) << "an inactive pane leaves the cursor's pane";
}

// Before the first ping the picture is the history as set up, with the
// scale over it; the strip is drawn from its zeroed samples: background.
TEST_F(PaneView, BeforeTheFirstPing) {
  notice("SSRW", 100);
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(SONAR_VIEW_PRIORITY);
  T_N_HISTORY_vDrawFullScreenSonar(&s.bmp, &w);
  EXPECT_EQ(s.At(300, 240), pixel(0, (newestRing(0) + 800 - (696 - 300)) % 800, 239));
  int nBackground = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 700; x < 800; x += 9) nBackground += s.At(x, y) == BackGroundColor.load();
  EXPECT_EQ(nBackground, 480 * 12);
  EXPECT_GT(WhiteIn(s, 640, 696, 450, 479), 10) << "the upper depth label";
}

// The combination overlay (drawn by no layer): the main window in a window
// of "CSCW" at the right edge with its strip; at width 133 with a 66 strip
// the scale steps aside for a line left of the strip.
TEST_F(PaneView, CombinationOverlay) {
  view(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
  for (int i = 0; i < 40; ++i) pingAndProcess(1, 2412, 200, 6.0f);
  notice("SSRW", 100);
  notice("CSCW", 400);
  Screen s;
  WINDOW_SPECIFICATION w = paneWindow(CHART_PLUS_2D_VIEW_PRIORITY);
  T_N_HISTORY_vDrawComboViewSonarOverlay(&s.bmp, &w);
  EXPECT_EQ(s.At(399, 250), 0x1234) << "left of the window";
  EXPECT_EQ(s.At(696, 250), pixel(0, newestRing(0), 229));
  EXPECT_EQ(s.At(400, 250), pixel(0, (newestRing(0) + 800 - 296) % 800, 229));
  int nBars = 0;
  for (int y = 0; y < 480; ++y) nBars += s.At(700, y) != BackGroundColor.load();
  EXPECT_GT(nBars, 10) << "the mono strip from 700";

  notice("SSRW", 66);
  notice("CSCW", 133);
  Screen t;
  T_N_HISTORY_vDrawComboViewSonarOverlay(&t.bmp, &w);
  EXPECT_EQ(t.At(732, 240), slotColour(131));
  EXPECT_EQ(s_bSonarDoNotDisplayScale.load(), FALSE);
  // A stored width off the screen keeps the window on it.
  notice("CSCW", 5000);
  Screen u;
  T_N_HISTORY_vDrawComboViewSonarOverlay(&u.bmp, &w);
  EXPECT_EQ(u.At(0, 250), pixel(0, (newestRing(0) + 800 - 730) % 800, 229));
}

}  // namespace

}  // namespace test_sonar_views
