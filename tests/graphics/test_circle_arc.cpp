// Arcs: octant conditions and bound tests against the trace written out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "canvas.h"
#include "graphics/g_arc.h"

namespace test_circle_arc {

namespace {

PixelSet ReferenceArc(int64_t cx, int64_t cy, int64_t R, float fs, float fe) {
  PixelSet s;
  // A negative start or end angle yields an empty set; angles of 360 or more are then brought
  // below 360 by whole turns.
  if (fs < 0 || fe < 0) return s;
  while (fs >= 360) fs -= 360;
  while (fe >= 360) fe -= 360;
  // Each angle's octant is its whole degrees divided by 45, so 0 to 7 once the angle is below 360.
  // For example, a start of 350 gives octant 7 and an end of 10 gives octant 0.
  int so = int(fs) / 45, eo = int(fe) / 45;
  // Condition codes per octant: 0 draws nothing, 1 is the start octant (points at or past the
  // start bound), 2 is the whole octant, 3 is the end octant (points up to the end bound), 4 has
  // start and end in one octant with start first (between both bounds), and 5 has one octant with
  // start after end (everything but the gap).
  int cond[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (so != eo) {
    cond[so] = 1, cond[eo] = 3;
    // Walks from the octant after the start, wrapping past 7, up to the one before the end. With
    // start octant 7 and end octant 0 the loop body never runs, so no octant is whole.
    for (int o = (so + 1) % 8; o != eo; o = (o + 1) % 8) cond[o] = 2;
  } else if (fs > fe) {
    // For example, a start of 20 and an end of 10 share octant 0, so the arc runs nearly all the
    // way round and only octant 0 is split.
    for (int& c : cond) c = 2;
    cond[so] = 5;
  } else {
    cond[so] = 4;
  }
  // The start and end points on the rim, truncated toward zero, give the bounds that each octant's
  // test coordinate is compared with.
  int64_t xs = int64_t(cx + R * std::cos(fs * 0.017453)), ys = int64_t(cy + R * std::sin(fs * 0.017453));
  int64_t xe = int64_t(cx + R * std::cos(fe * 0.017453)), ye = int64_t(cy + R * std::sin(fe * 0.017453));
  ForEachCircleStep(R, [&](int64_t a, int64_t b) {
    // The eight mirrored images of step (a, b), ordered so that pts[o] lies in octant o, counting
    // from the positive x axis toward positive y.
    int64_t pts[8][2] = {{cx + b, cy + a}, {cx + a, cy + b}, {cx - a, cy + b}, {cx - b, cy + a},
                         {cx - b, cy - a}, {cx - a, cy - b}, {cx + a, cy - b}, {cx + b, cy - a}};
    // Each octant's test coordinate grows as the angle grows in that octant. Coordinates that fall
    // with the angle are negated, so that "past the start" reads as t >= bound in every octant.
    int64_t tests[8] = {pts[0][1],  -pts[1][0], -pts[2][0], -pts[3][1],
                        -pts[4][1], pts[5][0],  pts[6][0],  pts[7][1]};
    // The bounds take the same coordinate and sign as the tests of their octant, so both sides of
    // each comparison agree.
    int64_t sb[8] = {ys, -xs, -xs, -ys, -ys, xs, xs, ys}, eb[8] = {ye, -xe, -xe, -ye, -ye, xe, xe, ye};
    for (int o = 0; o < 8; o++) {
      int64_t t = tests[o];
      bool on = cond[o] == 2 || (cond[o] == 1 && t >= sb[o]) || (cond[o] == 3 && t <= eb[o]) ||
                (cond[o] == 4 && t >= sb[o] && t <= eb[o]) || (cond[o] == 5 && (t >= sb[o] || t <= eb[o]));
      // A point that lands in two octants at a boundary is stored once, because the set keeps
      // unique pairs.
      if (on) s.insert({int(pts[o][0]), int(pts[o][1])});
    }
  });
  return s;
}

// Clears the reused canvas first, so the returned set holds only this call's pixels.
PixelSet Draw(Canvas& c, POINT centre, uint32_t R, float fs, float fe) {
  c.Fill(0);
  G_ARC_vDraw(&c.bmp, 0xFFFF, &centre, R, fs, fe);
  return c.Drawn();
}

TEST(ArcDraw, AnglesSelectTheRightPartOfTheCircle) {
  Canvas c(40, 40);
  POINT centre = {20, 20};
  // From 350 to 10 the arc wraps through 0 degrees: the start is in octant 7 and the end in octant
  // 0.
  PixelSet narrow = Draw(c, centre, 12, 350, 10);
  ASSERT_FALSE(narrow.empty());
  for (auto [x, y] : narrow) {
    EXPECT_GE(x, 31) << x << "," << y;  // the 20 degrees around the positive x axis
    EXPECT_LE(std::abs(y - 20), 3);
  }
  PixelSet rest = Draw(c, centre, 12, 10, 350);
  // The end is 359.9 rather than 360, because in the trace 360 reduces to 0 and would leave only
  // the start point.
  PixelSet full = Draw(c, centre, 12, 0, 359.9f);
  // Together they make the whole circle; since both bound tests include
  // equality they share only a few pixels at the two bounds.
  for (auto p : full) EXPECT_TRUE(narrow.count(p) || rest.count(p)) << p.first << "," << p.second;
  int shared = 0;
  for (auto p : narrow) {
    if (rest.count(p)) {
      shared++;
      // Pixels that both arcs share lie at the bounds near 10 and 350 degrees, never on the axis
      // row.
      EXPECT_NE(p.second, 20) << p.first;
    }
  }
  EXPECT_LE(shared, 4);
  // 370 and 730 reduce by whole turns to 10.
  EXPECT_EQ(Draw(c, centre, 12, 370, 80), Draw(c, centre, 12, 10, 80));
  EXPECT_EQ(Draw(c, centre, 12, 730, 80), Draw(c, centre, 12, 10, 80));
  EXPECT_TRUE(Draw(c, centre, 12, -1, 80).empty());
  // A zero radius and a radius of 2^30 both draw nothing.
  EXPECT_TRUE(Draw(c, centre, 0, 0, 80).empty());
  EXPECT_TRUE(Draw(c, centre, 1u << 30, 0, 80).empty());
  EXPECT_TRUE(Draw(c, centre, 12, std::numeric_limits<float>::quiet_NaN(), 80).empty());
  // Huge angles are reduced without hanging.
  Draw(c, centre, 12, 1e30f, std::numeric_limits<float>::infinity());
  // From 0 to 90 degrees every pixel has x and y at or beyond the centre.
  PixelSet quarter = Draw(c, centre, 12, 0, 90);
  for (auto [x, y] : quarter) {
    EXPECT_GE(x, 20);
    EXPECT_GE(y, 20);
  }
  EXPECT_GT(full.size(), quarter.size());
}

TEST(ArcDraw, EveryOctantPairMatchesTheTrace) {
  Canvas c(64, 64);
  c.SetClip(3, 5, 58, 60);
  // The start step of 22.5 + R % 3 makes starts fall at different places within the octants for
  // each radius.
  for (uint32_t R : {1u, 4u, 9u, 20u, 33u})
    for (float fs = 0; fs < 360; fs += 22.5f + (R % 3))
      for (float fe = 5; fe < 360; fe += 31.0f) {
        // Centres near the canvas corners make the clip box cut the arc.
        for (POINT centre : {POINT{32, 32}, POINT{5, 50}, POINT{60, 2}}) {
          PixelSet want;
          // The trace is clipped by hand to the same box that SetClip gave the canvas.
          for (auto p : ReferenceArc(centre.x, centre.y, R, fs, fe))
            if (p.first >= 3 && p.first <= 58 && p.second >= 5 && p.second <= 60) want.insert(p);
          ASSERT_EQ(Draw(c, centre, R, fs, fe), want) << R << " " << fs << " " << fe;
        }
      }
}

TEST(ArcDraw, LargeRadiiAndExtremeCentresStayInsideTheClip) {
  Canvas c(40, 30, 0x0841);
  c.SetClip(4, 3, 35, 26);
  // Extreme centres and radii just under 2^30 must not lead to any write outside the clip.
  for (PIXEL cx : {INT32_MIN, -1000000, 20, 1000000, INT32_MAX})
    for (PIXEL cy : {INT32_MIN, 15, INT32_MAX})
      for (uint32_t R : {1u, 1000000u, (1u << 30) - 1})
        for (float fs : {0.0f, 100.0f, 300.0f}) {
          POINT centre = {cx, cy};
          G_ARC_vDraw(&c.bmp, 0xFFFF, &centre, R, fs, 200.0f);
          ASSERT_EQ(c.ChangedOutsideClip(0x0841), 0u);
        }
  // A large arc whose rim crosses the clip draws the rim's pixels there.
  c.Fill(0);
  // The centre sits one radius left of (20, 15), so the arc near 0 degrees passes through the clip
  // box.
  POINT centre = {20 - 1000000, 15};
  G_ARC_vDraw(&c.bmp, 0xFFFF, &centre, 1000000, 350, 10);
  PixelSet want;
  for (auto p : ReferenceArc(centre.x, centre.y, 1000000, 350, 10))
    if (p.first >= 4 && p.first <= 35 && p.second >= 3 && p.second <= 26) want.insert(p);
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(c.Drawn(), want);
}

}  // namespace

}  // namespace test_circle_arc
