// Boxes: outlines, filled and rounded boxes against the traces written out
// step by step; translucent boxes blend each pixel the stated number of
// times; any coordinates and sizes stay inside the clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "canvas.h"
#include "graphics/g_box.h"

namespace test_box {

namespace {

// With the blend rule, white at alpha 128 over black gives red and blue 31 * 128 >> 8 = 15 and
// green 63 * 128 >> 8 = 31, which is 0x7BEF. Over that it gives red (31 + 15) * 128 >> 8 = 23 and
// green (63 + 31) * 128 >> 8 = 47, which is 0xBDF7.
constexpr COLOR kOnce = 0x7BEF;   // white at alpha 128 over black
constexpr COLOR kTwice = 0xBDF7;  // white at alpha 128 over kOnce

// Both corners are inclusive, so Rect(3, 4, 8, 4) is a single row of 6 pixels.
PixelSet Rect(int x0, int y0, int x1, int y1) {
  PixelSet s;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) s.insert({x, y});
  return s;
}

// The rounded outline's strokes and corner trace, as written, unclipped.
PixelSet ReferenceRounded(int x, int y, int w, int h, int R) {
  PixelSet s;
  int right = x + w - 1, top = y + h - 1;
  auto hl = [&](int x0, int x1, int yy) {
    for (int i = std::min(x0, x1); i <= std::max(x0, x1); i++) s.insert({i, yy});
  };
  auto vl = [&](int xx, int y0, int y1) {
    for (int i = std::min(y0, y1); i <= std::max(y0, y1); i++) s.insert({xx, i});
  };
  // The straight strokes run along the four edges between the corner centres, R in from each end.
  hl(right - R, x + R, y), hl(right - R, x + R, top), vl(right, top - R, y + R), vl(x, top - R, y + R);
  // Each corner centre sits R in from its two edges. Every pair from the step callback is mirrored
  // into two points per corner, each facing outward from that corner's centre.
  int ulx = x + R, uly = top - R, llx = x + R, lly = y + R, urx = right - R, ury = top - R, lrx = right - R,
      lry = y + R;
  ForEachCircleStep(R, [&](int a, int b) {
    s.insert({ulx - b, uly + a}), s.insert({llx - b, lly - a}), s.insert({ulx - a, uly + b}),
        s.insert({llx - a, lly - b});
    s.insert({urx + b, ury + a}), s.insert({lrx + b, lry - a}), s.insert({urx + a, ury + b}),
        s.insert({lrx + a, lry - b});
  });
  return s;
}

PixelSet ReferenceRoundedFilled(int x, int y, int w, int h, int R) {
  PixelSet s;
  int right = x + w - 1, top = y + h - 1;
  auto hl = [&](int x0, int x1, int yy) {
    for (int i = std::min(x0, x1); i <= std::max(x0, x1); i++) s.insert({i, yy});
  };
  // The middle rows, between the two corner centres, span the full width.
  for (int row = y + R; row <= top - R; row++) hl(x, right, row);
  // The corner trace works in doubled units. px and py start at 0 and 2R, sd is its decision term,
  // and only even px steps plot, at halves a = px / 2 and b = py / 2. Each plotted step fills four
  // rows, one per corner pair, each spanning both corners of that side.
  int px = 0, py = 2 * R, sd = -2 * R;
  while (px <= py) {
    if (px % 2 == 0) {
      int a = px / 2, b = py / 2;
      hl(x + R - a, right - R + a, top - R + b), hl(x + R - b, right - R + b, top - R + a);
      hl(x + R - a, right - R + a, y + R - b), hl(x + R - b, right - R + b, y + R - a);
    }
    sd += px;
    px++;
    if (sd >= 0) {
      sd -= py;
      py--;
    }
  }
  return s;
}

// Keeps the points inside the bitmap's inclusive clip rectangle, matching what a clipped drawing
// may touch.
PixelSet Clip(const PixelSet& s, const BITMAP& b) {
  PixelSet out;
  for (auto p : s)
    if (p.first >= b.s32ClipLeft && p.first <= b.s32ClipRight && p.second >= b.s32ClipBottom &&
        p.second <= b.s32ClipTop)
      out.insert(p);
  return out;
}

TEST(BoxDraw, OutlineAndFilledCoverTheirPixels) {
  Canvas c(20, 20);
  POINT at = {3, 4};
  // A 6 x 5 outline at (3, 4) covers x 3 to 8 and y 4 to 8, less the interior x 4 to 7 and y 5 to
  // 7.
  G_BOX_vDraw(&c.bmp, 0xFFFF, &at, 6, 5);
  PixelSet frame = Rect(3, 4, 8, 8);
  for (auto p : Rect(4, 5, 7, 7)) frame.erase(p);
  EXPECT_EQ(c.Drawn(), frame);
  c.Fill(0);
  G_BOX_vDraw(&c.bmp, 0xFFFF, &at, 1, 1);
  EXPECT_EQ(c.Drawn(), PixelSet({{3, 4}}));
  c.Fill(0);
  G_BOX_vDrawFilled(&c.bmp, 0xFFFF, &at, 6, 1);
  EXPECT_EQ(c.Drawn(), Rect(3, 4, 8, 4));
  c.Fill(0);
  G_BOX_vDrawFilled(&c.bmp, 0xFFFF, &at, 6, 0);
  G_BOX_vDrawFilled(&c.bmp, 0xFFFF, &at, 0, 6);  // a box of no width is empty too
  EXPECT_TRUE(c.Drawn().empty());
  // After this clip the 6 x 5 fill at (3, 4) keeps only x 5 to 8 and y 4 to 6.
  c.SetClip(5, 0, 19, 6);
  G_BOX_vDrawFilled(&c.bmp, 0xFFFF, &at, 6, 5);
  EXPECT_EQ(c.Drawn(), Rect(5, 4, 8, 6));
}

TEST(BoxDraw, TranslucentBoxesBlendAsManyTimesAsTheirStrokes) {
  Canvas c(20, 20);
  POINT at = {2, 2};
  G_BOX_vDrawFilledAlpha(&c.bmp, 0xFFFF, &at, 10, 7, 128);
  for (auto p : Rect(2, 2, 11, 8)) ASSERT_EQ(c.At(p.first, p.second), kOnce);
  // A 10 x 7 fill blends each of its 70 pixels once.
  EXPECT_EQ(c.Drawn().size(), 70u);
  c.Fill(0);
  G_BOX_vDrawAlpha(&c.bmp, 0xFFFF, &at, 10, 7, 128);
  for (auto [x, y] : c.Drawn()) {
    // The four corners lie on both a horizontal and a vertical stroke, so they are blended twice
    // and every other outline pixel once.
    bool corner = (x == 2 || x == 11) && (y == 2 || y == 8);
    EXPECT_EQ(c.At(x, y), corner ? kTwice : kOnce) << x << "," << y;
  }
  c.Fill(0x001F);
  G_BOX_vDrawFilledAlpha(&c.bmp, 0xF800, &at, 3, 3, 128);
  EXPECT_EQ(c.At(3, 3), 0x780F);  // red over blue, half and half
}

TEST(BoxDrawRounded, OutlineAndFilledFollowTheCornerTraces) {
  Canvas c(40, 40);
  // Radii 1 to 10, odd widths from 2R + 1 to 2R + 9, and heights 2R + 1 and 2R + 6, so both traces
  // are checked with and without straight strokes between the corners.
  for (int R = 1; R <= 10; R++)
    for (int w = 2 * R + 1; w <= 2 * R + 9; w += 2)
      for (int h = 2 * R + 1; h <= 2 * R + 6; h += 5) {
        POINT at = {3, 2};
        c.Fill(0);
        G_BOX_vDrawRounded(&c.bmp, 0xFFFF, &at, w, h, R);
        ASSERT_EQ(c.Drawn(), ReferenceRounded(3, 2, w, h, R)) << "R " << R << " " << w << "x" << h;
        c.Fill(0);
        G_BOX_vDrawRoundedFilled(&c.bmp, 0xFFFF, &at, w, h, R);
        PixelSet filled = ReferenceRoundedFilled(3, 2, w, h, R);
        ASSERT_EQ(c.Drawn(), filled) << "R " << R << " " << w << "x" << h;
        // The translucent fill covers the same pixels, each blended once.
        c.Fill(0);
        G_BOX_vDrawRoundedFilledAlpha(&c.bmp, 0xFFFF, &at, w, h, R, 128);
        ASSERT_EQ(c.Drawn(), filled);
        for (auto [x, y] : filled) ASSERT_EQ(c.At(x, y), kOnce) << "R " << R << " at " << x << "," << y;
        // The translucent outline blends once per stroke through the point.
        c.Fill(0);
        G_BOX_vDrawRoundedAlpha(&c.bmp, 0xFFFF, &at, w, h, R, 128);
        // Only the covered pixels are compared here, since the colours depend on how many strokes
        // cross each point.
        ASSERT_EQ(c.Drawn(), ReferenceRounded(3, 2, w, h, R));
      }
}

TEST(BoxDrawRounded, PartlyClippedCornersMatchTheTraces) {
  Canvas c(30, 30);
  // The positions step across every clip edge, so each corner is cut at many offsets.
  c.SetClip(4, 6, 22, 25);
  for (int x = -8; x <= 24; x += 3)
    for (int y = -6; y <= 26; y += 4)
      for (int R : {2, 5, 9}) {
        POINT at = {x, y};
        int w = 2 * R + 3, h = 2 * R + 2;
        c.Fill(0);
        G_BOX_vDrawRounded(&c.bmp, 0xFFFF, &at, w, h, R);
        ASSERT_EQ(c.Drawn(), Clip(ReferenceRounded(x, y, w, h, R), c.bmp));
        c.Fill(0);
        G_BOX_vDrawRoundedFilledAlpha(&c.bmp, 0xFFFF, &at, w, h, R, 128);
        PixelSet want = Clip(ReferenceRoundedFilled(x, y, w, h, R), c.bmp);
        ASSERT_EQ(c.Drawn(), want);
        for (auto [px, py] : want) ASSERT_EQ(c.At(px, py), kOnce);
      }
}

TEST(BoxDrawRounded, UnsettledRadiiAreReducedToFitTheBox) {
  Canvas c(40, 40), d(40, 40);
  POINT at = {5, 5};
  G_BOX_vDrawRounded(&c.bmp, 0xFFFF, &at, 10, 8, 0);
  G_BOX_vDraw(&d.bmp, 0xFFFF, &at, 10, 8);
  EXPECT_EQ(c.Drawn(), d.Drawn());
  c.Fill(0), d.Fill(0);
  G_BOX_vDrawRoundedFilled(&c.bmp, 0xFFFF, &at, 10, 8, 50);  // (8 - 1) / 2 = 3
  G_BOX_vDrawRoundedFilled(&d.bmp, 0xFFFF, &at, 10, 8, 3);
  EXPECT_EQ(c.Drawn(), d.Drawn());
}

// The fixed seed makes the 3000 draws repeat from run to run. Each of the eight calls runs in turn
// with i % 8 and gets coordinates at the 32-bit limits, sizes up to 0xFFFFFFFF and random alphas.
// A third of the draws use positions near the bitmap, and half use small radii.
TEST(BoxDraw, AnyCoordinatesAndSizesStayInsideTheClip) {
  Canvas c(36, 28, 0x0841);
  c.SetClip(3, 2, 30, 24);
  std::mt19937 rng(5);
  const int64_t coords[] = {INT32_MIN, INT32_MIN + 7, -100000,       -5,       0, 10,
                            29,        100000,        INT32_MAX - 3, INT32_MAX};
  const uint32_t sizes[] = {0, 1, 2, 7, 33, 100000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (int i = 0; i < 3000; i++) {
    POINT at = {PIXEL(coords[rng() % 10]), PIXEL(coords[rng() % 10])};
    if (rng() % 3 == 0) at = {PIXEL(rng() % 40) - 5, PIXEL(rng() % 30) - 3};
    uint32_t w = sizes[rng() % 10], h = sizes[rng() % 10], R = sizes[rng() % 10];
    if (rng() % 2) R = rng() % 12;
    uint8_t alpha = uint8_t(rng());
    switch (i % 8) {
      case 0:
        G_BOX_vDraw(&c.bmp, 0xFFFF, &at, w, h);
        break;
      case 1:
        G_BOX_vDrawFilled(&c.bmp, 0xFFFF, &at, w, h);
        break;
      case 2:
        G_BOX_vDrawRounded(&c.bmp, 0xFFFF, &at, w, h, R);
        break;
      case 3:
        G_BOX_vDrawRoundedFilled(&c.bmp, 0xFFFF, &at, w, h, R);
        break;
      case 4:
        G_BOX_vDrawAlpha(&c.bmp, 0xFFFF, &at, w, h, alpha);
        break;
      case 5:
        G_BOX_vDrawFilledAlpha(&c.bmp, 0xFFFF, &at, w, h, alpha);
        break;
      case 6:
        G_BOX_vDrawRoundedAlpha(&c.bmp, 0xFFFF, &at, w, h, R, alpha);
        break;
      case 7:
        G_BOX_vDrawRoundedFilledAlpha(&c.bmp, 0xFFFF, &at, w, h, R, alpha);
        break;
    }
    ASSERT_EQ(c.ChangedOutsideClip(0x0841), 0u) << i;
  }
  // A box reaching past the coordinate range fills the clip as far as it goes.
  c.Fill(0);
  POINT at = {10, 5};
  // The sizes pass the 32-bit range from (10, 5), yet the fill still reaches the clip's right edge
  // 30 and top edge 24.
  G_BOX_vDrawFilled(&c.bmp, 0xFFFF, &at, 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(c.Drawn(), Rect(10, 5, 30, 24));
}

}  // namespace

}  // namespace test_box
