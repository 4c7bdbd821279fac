// Lines: exact pixel sets of the double-step walk, clamped spans, clipping at
// any coordinates, translucent, thick and patterned lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "canvas.h"
#include "graphics/g_line.h"

namespace test_line {

namespace {

// The walk written out step by step, without clip or shortcuts: the oracle
// for the drawing code, which jumps straight to the steps that meet the clip.
std::vector<std::pair<int64_t, int64_t>> ReferenceLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  std::vector<std::pair<int64_t, int64_t>> out;
  int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  bool majorX = dx >= dy;
  if (!majorX) std::swap(dx, dy);
  int64_t lM = majorX ? x0 : y0, lm = majorX ? y0 : x0, hM = majorX ? x1 : y1, hm = majorX ? y1 : x1;
  if (lM > hM) std::swap(lM, hM), std::swap(lm, hm);
  int64_t s = hm >= lm ? 1 : -1;
  auto put = [&](int64_t M, int64_t m) {
    out.push_back(majorX ? std::make_pair(M, m) : std::make_pair(m, M));
  };
  put(lM, lm);
  put(hM, hm);
  int64_t incr1 = 2 * (2 * dy - dx), incr2 = 4 * (dy - dx), steps = (dx - 1) / 4, rest = (dx - 1) % 4;
  int64_t lowM = lM, lowm = lm, highM = hM, highm = hm, D;
  if (incr1 < 0) {
    D = 4 * dy - dx;
    for (int64_t i = 0; i < steps; i++) {
      if (D < 0) {
        put(lowM + 1, lowm), put(lowM + 2, lowm), put(highM - 1, highm), put(highM - 2, highm);
        D += 4 * dy;
      } else {
        if (D < 2 * dy) {
          put(lowM + 1, lowm), put(lowM + 2, lowm + s), put(highM - 1, highm), put(highM - 2, highm - s);
        } else {
          put(lowM + 1, lowm + s), put(lowM + 2, lowm + s), put(highM - 1, highm - s),
              put(highM - 2, highm - s);
        }
        lowm += s, highm -= s, D += incr1;
      }
      lowM += 2, highM -= 2;
    }
    if (rest > 0) {
      int a, b, c;
      if (D < 0)
        a = 0, b = 0, c = 0;
      else if (D >= 2 * dy)
        a = 1, b = 1, c = 1;
      else
        a = 0, b = 1, c = 0;
      put(lowM + 1, lowm + a * s);
      if (rest > 1) put(lowM + 2, lowm + b * s);
      if (rest > 2) put(highM - 1, highm - c * s);
    }
  } else {
    D = incr2 + dx;
    for (int64_t i = 0; i < steps; i++) {
      if (D > 0) {
        put(lowM + 1, lowm + s), put(lowM + 2, lowm + 2 * s), put(highM - 1, highm - s),
            put(highM - 2, highm - 2 * s);
        lowm += 2 * s, highm -= 2 * s, D += incr2;
      } else {
        if (D < 2 * (dy - dx)) {
          put(lowM + 1, lowm), put(lowM + 2, lowm + s), put(highM - 1, highm), put(highM - 2, highm - s);
        } else {
          put(lowM + 1, lowm + s), put(lowM + 2, lowm + s), put(highM - 1, highm - s),
              put(highM - 2, highm - s);
        }
        lowm += s, highm -= s, D += incr1;
      }
      lowM += 2, highM -= 2;
    }
    if (rest > 0) {
      int a, b, c;
      if (D > 0)
        a = 1, b = 2, c = 1;
      else if (D >= 2 * (dy - dx))
        a = 1, b = 1, c = D <= 2 * (dy - dx) ? 0 : 1;
      else
        a = 0, b = 1, c = 0;
      put(lowM + 1, lowm + a * s);
      if (rest > 1) put(lowM + 2, lowm + b * s);
      if (rest > 2) put(highM - 1, highm - c * s);
    }
  }
  return out;
}

PixelSet DrawOn(Canvas& c, POINT a, POINT b) {
  c.Fill(0);
  G_LINE_vDraw(&c.bmp, 0xFFFF, &a, &b);
  return c.Drawn();
}

TEST(LineDraw, PixelSetsOfTheDoubleStepWalk) {
  // (0,0)-(4,3), (0,0)-(6,3) and (0,0)-(8,2) are where a Bresenham line
  // differs: the walk rounds from both ends towards the middle.
  struct {
    POINT a, b;
    PixelSet pixels;
  } const cases[] = {
      {{0, 0},
       {10, 3},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
      {{0, 0}, {4, 3}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}}},
      {{0, 0}, {6, 3}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}}},
      {{0, 0}, {8, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {{3, 3}, {3, 3}, {{3, 3}}},
      {{2, 9}, {5, 0}, {{5, 0}, {5, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 5}, {3, 6}, {3, 7}, {2, 8}, {2, 9}}},
  };
  Canvas c(16, 16);
  for (const auto& t : cases) {
    EXPECT_EQ(DrawOn(c, t.a, t.b), t.pixels) << t.a.x << "," << t.a.y << " - " << t.b.x << "," << t.b.y;
    EXPECT_EQ(DrawOn(c, t.b, t.a), t.pixels) << "reversed";
  }
}

TEST(LineDraw, EveryShortLineMatchesTheWalkAndItsReverse) {
  Canvas c(24, 24);
  for (int x0 = 2; x0 < 22; x0 += 3)
    for (int y0 = 2; y0 < 22; y0 += 5)
      for (int x1 = 0; x1 < 24; x1++)
        for (int y1 = 0; y1 < 24; y1++) {
          PixelSet want;
          for (auto [x, y] : ReferenceLine(x0, y0, x1, y1)) want.insert({int(x), int(y)});
          PixelSet got = DrawOn(c, {x0, y0}, {x1, y1});
          ASSERT_EQ(got, want) << x0 << "," << y0 << " - " << x1 << "," << y1;
          ASSERT_EQ(got.size(), size_t(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1));
          ASSERT_EQ(DrawOn(c, {x1, y1}, {x0, y0}), want);
        }
}

TEST(LineDraw, LongLinesThroughASmallClipSetOnlyTheirPixelsInside) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> far(-40000, 40000);
  Canvas c(64, 48, 0x1234);
  c.SetClip(10, 7, 41, 30);
  for (int i = 0; i < 300; i++) {
    // Lines that pass near the clip: one end far away, the other near.
    POINT a = {far(rng), far(rng)};
    POINT b = {int(rng() % 90) - 20, int(rng() % 70) - 15};
    if (i % 2) std::swap(a, b);
    c.Fill(0x1234);
    G_LINE_vDraw(&c.bmp, 0xFFFF, &a, &b);
    PixelSet want;
    for (auto [x, y] : ReferenceLine(a.x, a.y, b.x, b.y))
      if (x >= 10 && x <= 41 && y >= 7 && y <= 30) want.insert({int(x), int(y)});
    ASSERT_EQ(c.Drawn(0x1234), want) << a.x << "," << a.y << " - " << b.x << "," << b.y;
  }
}

TEST(LineDraw, ExtremeCoordinatesStayInsideTheClipAndFinish) {
  std::mt19937 rng(11);
  Canvas c(40, 30, 0x0841);
  c.SetClip(5, 4, 33, 25);
  const PIXEL extremes[] = {INT32_MIN, INT32_MIN + 1, -1000000000,   -1,       0,
                            17,        1000000000,    INT32_MAX - 1, INT32_MAX};
  auto pick = [&]() {
    return (rng() % 3 == 0) ? PIXEL(rng() % 50) - 5
                            : extremes[rng() % (sizeof extremes / sizeof extremes[0])];
  };
  for (int i = 0; i < 4000; i++) {
    POINT a = {pick(), pick()}, b = {pick(), pick()};
    G_LINE_vDraw(&c.bmp, 0xFFFF, &a, &b);
    G_LINE_vDrawAlpha(&c.bmp, 0xF800, &a, &b, 77);
    G_LINE_vDrawThick(&c.bmp, 0x07E0, &a, &b, uint8_t(rng()));
    // The patterned line keeps to the full-screen clip, here the same.
    c.bmp.s32ClipLeft_full_screen = 5, c.bmp.s32ClipBottom_full_screen = 4;
    c.bmp.s32ClipRight_full_screen = 33, c.bmp.s32ClipTop_full_screen = 25;
    POINT pa = a, pb = {rng() % 2 ? a.x : b.x, rng() % 2 ? a.y : b.y};
    G_LINE_vDrawPatterned(&c.bmp, 0x001F, &pa, &pb, uint16_t(rng()));
    ASSERT_EQ(c.ChangedOutsideClip(0x0841), 0u) << a.x << "," << a.y << " - " << b.x << "," << b.y;
  }
  // A line across the whole coordinate range sets the same clip pixels as the
  // part of it that a shorter line with the same slope would.
  c.Fill(0);
  POINT a = {INT32_MIN, INT32_MIN}, b = {INT32_MAX, INT32_MAX};
  G_LINE_vDraw(&c.bmp, 0xFFFF, &a, &b);
  PixelSet diagonal;
  for (int v = 5; v <= 25; v++) diagonal.insert({v, v});
  EXPECT_EQ(c.Drawn(), diagonal);
}

TEST(LineDraw, VerticalAndHorizontalSpansAreClampedOnce) {
  Canvas c(800, 480);
  POINT a = {5, 600}, b = {5, 700};
  G_LINE_vDraw(&c.bmp, 0xFFFF, &a, &b);
  EXPECT_TRUE(c.Drawn().empty());
  a = {5, 400};
  G_LINE_vDraw(&c.bmp, 0xFFFF, &a, &b);
  PixelSet want;
  for (int y = 400; y <= 479; y++) want.insert({5, y});
  EXPECT_EQ(c.Drawn(), want);

  // Every start alignment of a horizontal span, clipped on both sides.
  Canvas h(40, 3);
  h.SetClip(3, 0, 35, 2);
  for (int x0 = -2; x0 < 40; x0++)
    for (int len = 0; len < 12; len++) {
      h.Fill(0);
      POINT p = {x0, 1}, q = {x0 + len, 1};
      G_LINE_vDraw(&h.bmp, 0xABCD, &q, &p);
      PixelSet span;
      for (int x = std::max(x0, 3); x <= std::min(x0 + len, 35); x++) span.insert({x, 1});
      ASSERT_EQ(h.Drawn(), span) << x0 << " " << len;
    }
}

TEST(LineDrawAlpha, BlendsSpansOnceAndDrawsSlantedLinesOpaque) {
  Canvas c(20, 20, 0x001F);
  POINT a = {2, 3}, b = {12, 3};
  G_LINE_vDrawAlpha(&c.bmp, 0xF800, &a, &b, 128);
  for (int x = 2; x <= 12; x++) EXPECT_EQ(c.At(x, 3), 0x780F) << x;
  a = {15, 1}, b = {15, 18};
  G_LINE_vDrawAlpha(&c.bmp, 0xF800, &b, &a, 128);
  EXPECT_EQ(c.At(15, 3), 0x780F);  // crossing pixels of two lines blend twice only by two calls
  a = {0, 0}, b = {19, 7};
  G_LINE_vDrawAlpha(&c.bmp, 0x07E0, &a, &b, 200);
  EXPECT_EQ(c.At(0, 0), 0x07E0);
  EXPECT_EQ(c.At(19, 7), 0x07E0);

  // Alpha 0 is the opaque line, for every kind of line.
  Canvas d1(20, 20), d2(20, 20);
  const POINT ends[][2] = {{{1, 1}, {1, 15}}, {{0, 4}, {19, 4}}, {{3, 2}, {17, 11}}};
  for (const auto& e : ends) {
    G_LINE_vDraw(&d1.bmp, 0x1234, &e[0], &e[1]);
    G_LINE_vDrawAlpha(&d2.bmp, 0x1234, &e[0], &e[1], 0);
  }
  EXPECT_EQ(d1.Drawn(), d2.Drawn());
}

TEST(LineDrawThick, CopiesAreShiftedAcrossTheMajorDirection) {
  Canvas c(30, 30);
  POINT a = {2, 10}, b = {25, 10};
  G_LINE_vDrawThick(&c.bmp, 0xFFFF, &a, &b, 0);
  EXPECT_TRUE(c.Drawn().empty());
  G_LINE_vDrawThick(&c.bmp, 0xFFFF, &a, &b, 1);
  EXPECT_EQ(c.Drawn().size(), 24u);
  c.Fill(0);
  G_LINE_vDrawThick(&c.bmp, 0xFFFF, &a, &b, 3);  // offsets -1, 0, 1 along y
  PixelSet want;
  for (int y = 9; y <= 11; y++)
    for (int x = 2; x <= 25; x++) want.insert({x, y});
  EXPECT_EQ(c.Drawn(), want);
  c.Fill(0);
  a = {10, 2}, b = {10, 20};
  G_LINE_vDrawThick(&c.bmp, 0xFFFF, &a, &b, 4);  // offsets -2 .. 1 along x
  want.clear();
  for (int x = 8; x <= 11; x++)
    for (int y = 2; y <= 20; y++) want.insert({x, y});
  EXPECT_EQ(c.Drawn(), want);
  // Copies that would leave the coordinate range are dropped, nothing else.
  c.Fill(0);
  a = {INT32_MAX, 5}, b = {INT32_MAX - 3, 5};
  G_LINE_vDrawThick(&c.bmp, 0xFFFF, &a, &b, 255);
  EXPECT_TRUE(c.Drawn().empty());
}

TEST(LineDrawPatterned, WalksThePatternFromTheStartInsideTheFullScreenClip) {
  Canvas c(40, 10);
  c.SetClip(0, 0, 5, 5);  // the ordinary clip does not apply
  c.bmp.s32ClipLeft_full_screen = 2;
  c.bmp.s32ClipRight_full_screen = 37;
  POINT a = {50, 4}, b = {-10, 4};
  G_LINE_vDrawPatterned(&c.bmp, 0xFFFF, &a, &b, 0xC000);  // 11000000 00000000, doubled
  EXPECT_EQ(a.x, 37);                                     // clamped ends written back
  EXPECT_EQ(b.x, 2);
  PixelSet want;
  for (int i = 0; i <= 35; i++)
    if (i % 16 < 2) want.insert({37 - i, 4});
  EXPECT_EQ(c.Drawn(), want);

  // Coinciding ends store the pixel whatever the pattern; slanted lines and
  // lines outside the full-screen clip draw nothing and leave the ends.
  c.Fill(0);
  a = {5, 9}, b = {5, 30};
  G_LINE_vDrawPatterned(&c.bmp, 0xFFFF, &a, &b, 0);
  EXPECT_EQ(c.Drawn(), PixelSet({{5, 9}}));
  EXPECT_EQ(b.y, 9);
  c.Fill(0);
  a = {3, 1}, b = {8, 2};
  G_LINE_vDrawPatterned(&c.bmp, 0xFFFF, &a, &b, 0xFFFF);
  a = {1, 1}, b = {1, 8};
  G_LINE_vDrawPatterned(&c.bmp, 0xFFFF, &a, &b, 0xFFFF);
  EXPECT_TRUE(c.Drawn().empty());
  EXPECT_EQ(b.y, 8);
  // Vertical, upwards from the start, every second pixel.
  a = {20, 0}, b = {20, 9};
  G_LINE_vDrawPatterned(&c.bmp, 0x07E0, &a, &b, 0xAAAA);
  want.clear();
  for (int y = 0; y <= 9; y += 2) want.insert({20, y});
  EXPECT_EQ(c.Drawn(), want);
}

}  // namespace

}  // namespace test_line
