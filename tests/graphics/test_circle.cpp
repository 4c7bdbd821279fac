// Circles: the half-pixel trace outline (pulled into the bitmap or not) and
// the filled circle, compared with the trace written out step by step, at
// every size and position, and clipped at any coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "canvas.h"
#include "graphics/g_circle.h"

namespace test_circle {

namespace {

// kBounded is G_CIRCLE_vDraw, whose points are pulled into the bitmap, kNoBound is the variant
// without that pull, and kFilled is the filled circle.
enum Kind { kBounded, kNoBound, kFilled };

// The trace as written, every step, onto the canvas through its clip.
void ReferenceCircle(Canvas& c, Kind kind, int64_t cx, int64_t cy, int64_t D, COLOR color) {
  auto put = [&](int64_t x, int64_t y) {
    // Only the bounded outline clamps each point into the bitmap before the clip test.
    if (kind == kBounded) {
      x = std::clamp<int64_t>(x, 0, c.bmp.pixels_wide - 1);
      y = std::clamp<int64_t>(y, 0, c.bmp.pixels_high - 1);
    }
    if (x >= c.bmp.s32ClipLeft && x <= c.bmp.s32ClipRight && y >= c.bmp.s32ClipBottom &&
        y <= c.bmp.s32ClipTop)
      c.Set(int(x), int(y), color);
  };
  auto row = [&](int64_t y, int64_t x0, int64_t x1) {
    // The span is cut to the clip before the loop, so a huge diameter does not walk millions of
    // columns per row.
    int64_t lo = std::max<int64_t>(std::min(x0, x1), c.bmp.s32ClipLeft);
    int64_t hi = std::min<int64_t>(std::max(x0, x1), c.bmp.s32ClipRight);
    for (int64_t x = lo; x <= hi; x++) put(x, y);
  };
  // The trace works in doubled units. x counts up from 0, d down from D, s is the decision term,
  // and only even x plots, at a = x / 2 and b = d / 2. For D = 2 only x = 0 plots, with a = 0 and
  // b = 1, giving the four neighbours of the centre.
  int64_t x = 0, d = D, s = -D;
  while (x <= d) {
    if (x % 2 == 0) {
      int64_t a = x / 2, b = d / 2;
      if (kind == kFilled) {
        row(cy + b, cx - a, cx + a), row(cy + a, cx - b, cx + b), row(cy - b, cx - a, cx + a),
            row(cy - a, cx - b, cx + b);
      } else {
        put(cx + a, cy + b), put(cx + a, cy - b), put(cx - a, cy - b), put(cx - a, cy + b);
        put(cx + b, cy + a), put(cx + b, cy - a), put(cx - b, cy - a), put(cx - b, cy + a);
      }
    }
    s += 2 * x + 1;
    x++;
    if (s >= 0) {
      d--;
      s -= 2 * d + 1;
    }
  }
}

void Draw(Canvas& c, Kind kind, POINT centre, uint32_t D, COLOR color) {
  switch (kind) {
    case kBounded:
      G_CIRCLE_vDraw(&c.bmp, color, &centre, D);
      break;
    case kNoBound:
      G_CIRCLE_vDrawWithNoBound(&c.bmp, color, &centre, D);
      break;
    case kFilled:
      G_CIRCLE_vDrawFilled(&c.bmp, color, &centre, D);
      break;
  }
}

TEST(CircleDraw, SmallDiametersGiveTheTracedShapes) {
  Canvas c(20, 20);
  POINT centre = {10, 10};
  // D is a diameter, so D = 1 is the centre pixel alone and D = 2 is its four neighbours.
  G_CIRCLE_vDraw(&c.bmp, 0xFFFF, &centre, 1);
  EXPECT_EQ(c.Drawn(), PixelSet({{10, 10}}));
  c.Fill(0);
  G_CIRCLE_vDraw(&c.bmp, 0xFFFF, &centre, 2);
  EXPECT_EQ(c.Drawn(), PixelSet({{9, 10}, {11, 10}, {10, 9}, {10, 11}}));
  c.Fill(0);
  // D = 6: a 7 x 7 ring with three pixels in each outer row and column.
  G_CIRCLE_vDraw(&c.bmp, 0xFFFF, &centre, 6);
  PixelSet ring = {{9, 13}, {10, 13}, {11, 13}, {9, 7},   {10, 7}, {11, 7},  {7, 9}, {7, 10},
                   {7, 11}, {13, 9},  {13, 10}, {13, 11}, {8, 12}, {12, 12}, {8, 8}, {12, 8}};
  EXPECT_EQ(c.Drawn(), ring);
  c.Fill(0);
  G_CIRCLE_vDrawFilled(&c.bmp, 0xFFFF, &centre, 6);
  PixelSet disc = ring;
  for (int y = 8; y <= 12; y++)
    for (int x = 8; x <= 12; x++) disc.insert({x, y});
  EXPECT_EQ(c.Drawn(), disc);
}

TEST(CircleDraw, EverySizeAndPositionMatchesTheTrace) {
  Canvas got(32, 24), want(32, 24);
  got.SetClip(2, 3, 28, 20);
  want.SetClip(2, 3, 28, 20);
  for (Kind kind : {kBounded, kNoBound, kFilled})
    for (uint32_t D = 0; D <= 60; D += (D < 20 ? 1 : 7))
      for (int cx = -30; cx <= 62; cx += 4)
        for (int cy = -25; cy <= 48; cy += 5) {
          got.Fill(0), want.Fill(0);
          Draw(got, kind, {cx, cy}, D, 0xFFFF);
          ReferenceCircle(want, kind, cx, cy, D, 0xFFFF);
          ASSERT_EQ(got.Drawn(), want.Drawn()) << kind << " D " << D << " at " << cx << "," << cy;
        }
}

TEST(CircleDraw, PointsLeftOfTheBitmapArePulledToColumnZero) {
  Canvas c(30, 30);
  POINT centre = {-3, 15};
  // With D = 10 the half-size b is 5, so the right side reaches x = -3 + 5 = 2. Points with x
  // below 0 are pulled to column 0 instead of being dropped.
  G_CIRCLE_vDraw(&c.bmp, 0xFFFF, &centre, 10);
  bool onLeft = false;
  for (auto [x, y] : c.Drawn()) {
    EXPECT_LE(x, 2);
    onLeft |= x == 0;
  }
  EXPECT_TRUE(onLeft);
  EXPECT_EQ(c.At(29, 15), 0);
}

TEST(CircleDraw, HugeCirclesDrawOnlyWhatCrossesTheClip) {
  // Large diameters against the step-by-step trace (a few million steps).
  Canvas got(48, 40), want(48, 40);
  got.SetClip(4, 5, 40, 33);
  want.SetClip(4, 5, 40, 33);
  std::mt19937 rng(3);
  // The seed is fixed. D runs from 100000 to 499999, and each centre is offset by the radius so
  // the rim crosses the clip. Every fourth case swaps x and y so the rim crosses the clip along
  // the other axis.
  for (int i = 0; i < 24; i++) {
    Kind kind = Kind(i % 3);
    uint32_t D = 100000 + rng() % 400000;
    int r = int(D / 2);
    // Centres that put the rim across the clip.
    int cx = 20 + (i % 2 ? r : -r) + int(rng() % 9) - 4;
    int cy = 18 + int(rng() % 40) - 20;
    if (i % 4 == 0) std::swap(cx, cy);
    got.Fill(0), want.Fill(0);
    Draw(got, kind, {cx, cy}, D, 0xFFFF);
    ReferenceCircle(want, kind, cx, cy, D, 0xFFFF);
    ASSERT_EQ(got.Drawn(), want.Drawn()) << kind << " D " << D << " at " << cx << "," << cy;
  }
  // The largest diameters at extreme centres finish and stay inside the clip.
  const PIXEL extremes[] = {INT32_MIN, -2000000000, -1, 0, 20, 2000000000, INT32_MAX};
  // At these diameters and centres, sums such as centre plus radius pass the 32-bit range. Each
  // draw is only required to return and leave every pixel outside the clip as it was.
  for (Kind kind : {kBounded, kNoBound, kFilled})
    for (PIXEL cx : extremes)
      for (PIXEL cy : extremes)
        for (uint32_t D : {0u, 1u, 4000000000u, 0xFFFFFFFFu}) {
          got.Fill(0x0841);
          Draw(got, kind, {cx, cy}, D, 0xFFFF);
          ASSERT_EQ(got.ChangedOutsideClip(0x0841), 0u);
        }
}

}  // namespace

}  // namespace test_circle
