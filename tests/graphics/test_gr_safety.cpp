// The clipped chart calls never write outside their target, whatever the
// coordinates, brush size or pattern; loops stay bounded for far-away end
// points; and the routines that leave clipping to their caller check it in
// debug builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "graphics/grlib/gp_gl.h"
#include "gr_canvas.h"
#include "support/wide_int.h"

namespace test_gr_safety {

namespace {

using PixelSet = std::set<std::pair<int, int>>;

struct Segment {
  SINT x1, y1, x2, y2;
};

const Segment kFar[] = {
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
    {INT_MIN, 12, INT_MAX, 17},
    {INT_MAX, 20, INT_MIN, 3},
    {7, INT_MIN, 9, INT_MAX},
    {INT_MIN, INT_MIN, 20, 15},
    {20, 15, INT_MAX, INT_MIN + 5},
    {-1000000000, -999999000, 1000000000, 1000000123},
    {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
    {INT_MAX, INT_MAX, INT_MAX - 1, INT_MAX - 1},
};

enum Style { kSolid, kPattern, kBrush, kHugeBrush, kCross, kUndulatedEveryFourth };

void SetStyle(GR_CONTEXT* g, Style s) {
  static const UCHAR pattern[8] = {0x5B, 0xC3, 0x11, 0xFE, 0x00, 0x81, 0x7F, 0x2A};
  gr_InitPattern(pattern, 49, 8, 8, 8);
  PatternInfo[0] = PTTRNINFO{};
  switch (s) {
    case kSolid:
      break;
    case kPattern:
      gr_SetPatternType(g, 49);
      gr_SetPatternStatus(g, GL_TRUE);
      break;
    case kBrush:
      gr_SetDrawingTool(g, BRUSH);
      gr_SetPixelSize(g, 3);
      break;
    case kHugeBrush:
      gr_SetDrawingTool(g, BRUSH);
      gr_SetPixelSize(g, INT_MAX);
      break;
    case kCross:
    case kUndulatedEveryFourth:
      gr_SetPatternType(g, 0);
      gr_SetPatternIndex(g, s == kCross ? GL_PATTERN_CROSS : GL_PATTERN_UNDULATED);
      gr_SetPatternStatus(g, GL_TRUE);
      break;
  }
}

TEST(GrSafety, FarAwayEndPointsNeverWriteOutsideTheClipOrTheBuffer) {
  for (Style s : {kSolid, kPattern, kBrush, kHugeBrush, kCross}) {
    for (const Segment& seg : kFar) {
      for (bool narrow : {false, true}) {
        GrCanvas c(33, 21);
        if (narrow) gr_SetClipArea(&c.ctx, 4, 3, 20, 12);
        for (UCHAR mode : {GL_MODE_COPY, GL_MODE_XOR}) {
          SetStyle(&c.ctx, s);
          gr_SetGMode(&c.ctx, mode);
          gr_SetAbsPenPos(&c.ctx, seg.x1, seg.y1);
          gr_DrawAbsLine(&c.ctx, seg.x2, seg.y2);
          gr_SetPixel(&c.ctx, seg.x2, seg.y2);
        }
        EXPECT_TRUE(c.GuardsIntact()) << s << " " << seg.x1 << "," << seg.y1;
        EXPECT_EQ(c.ChangedOutsideClip(), 0) << s << " " << seg.x1 << "," << seg.y1;
      }
    }
  }
}

TEST(GrSafety, UndulatedLinesStayInsideForLongSegments) {
  // Waves every 4th step (one extent within 20 pixels) at any distance; the
  // general wave walk over a long but finite segment.
  const Segment segs[] = {{INT_MIN, 12, INT_MAX, 17},
                          {9, INT_MAX, 14, INT_MIN},
                          {-(1 << 22), -(1 << 21), 1 << 22, (1 << 21) + 9}};
  for (const Segment& seg : segs) {
    GrCanvas c(33, 21);
    gr_SetClipArea(&c.ctx, 4, 3, 20, 12);
    SetStyle(&c.ctx, kUndulatedEveryFourth);
    gr_SetAbsPenPos(&c.ctx, seg.x1, seg.y1);
    gr_DrawAbsLine(&c.ctx, seg.x2, seg.y2);
    EXPECT_TRUE(c.GuardsIntact());
    EXPECT_EQ(c.ChangedOutsideClip(), 0);
    EXPECT_GT(c.CountNot(), 0) << seg.x1;
  }
}

// A segment in the library's physical coordinates (y downward from the top
// row of a buffer `h` rows high, saturating at the ends of 32 bits).
Segment Physical(const Segment& s, int h) {
  auto phys = [h](SINT y) { return (SINT)std::clamp<int64_t>((int64_t)h - 1 - y, INT_MIN, INT_MAX); };
  return {s.x1, phys(s.y1), s.x2, phys(s.y2)};
}

// The walk's position after k steps (physical), by exact 128-bit arithmetic.
std::pair<int64_t, int64_t> WalkAt(const Segment& s, int64_t k) {
  const SUPPORT_S128 dx = (SUPPORT_S128)s.x2 - s.x1, dy = (SUPPORT_S128)s.y2 - s.y1;
  const SUPPORT_S128 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const SUPPORT_S128 M = ax >= ay ? ax : ay, m = ax >= ay ? ay : ax;
  const SUPPORT_S128 j = (2 * m * k + M) / (2 * M);
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  if (ax >= ay) return {(int64_t)(s.x1 + sx * (SUPPORT_S128)k), (int64_t)(s.y1 + sy * j)};
  return {(int64_t)(s.x1 + sx * j), (int64_t)(s.y1 + sy * (SUPPORT_S128)k)};
}

TEST(GrSafety, ExactWalkFormulaMatchesTheSolidLine) {
  // The oracle below stands on this formula; check it against drawn lines.
  for (const Segment& s :
       {Segment{2, 3, 40, 17}, Segment{40, 29, 5, 1}, Segment{9, 2, 13, 28}, Segment{30, 25, 2, 24}}) {
    GrCanvas c(48, 32);
    gr_SetAbsPenPos(&c.ctx, s.x1, s.y1);
    gr_DrawAbsLine(&c.ctx, s.x2, s.y2);
    std::set<std::pair<int, int>> want;
    const int64_t M = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
    for (int64_t k = 0; k < M; k++) {
      auto [x, y] = WalkAt(Physical(s, 32), k);
      want.insert({(int)x, 31 - (int)y});
    }
    auto drawn = c.Drawn();
    EXPECT_EQ(PixelSet(drawn.begin(), drawn.end()), want);
  }
}

TEST(GrSafety, FarBrushLinesColourExactlyTheSquaresThatReachTheClip) {
  const Segment segs[] = {{INT_MIN, -7, INT_MAX, 40},
                          {INT_MAX, INT_MAX, INT_MIN + 3, INT_MIN},
                          {-5, INT_MIN, 30, INT_MAX},
                          {-1500000000, 2000000000, 1700000000, -1900000000},
                          {-2000000000, -1000000000, 20, 10}};
  // 400: a brush far wider than the clip, whose two kinds of edges cross the
  // clip in separate stretches of the walk.
  for (int size : {2, 5, 400}) {
    for (const Segment& s : segs) {
      GrCanvas c(40, 30);
      gr_SetClipArea(&c.ctx, 5, 4, 28, 20);
      gr_SetDrawingTool(&c.ctx, BRUSH);
      gr_SetPixelSize(&c.ctx, size);
      gr_SetAbsPenPos(&c.ctx, s.x1, s.y1);
      gr_DrawAbsLine(&c.ctx, s.x2, s.y2);
      // Oracle: squares at every walk position whose major coordinate comes
      // within the brush of the clip (physical rows 6 .. 25).
      const Segment p = Physical(s, 30);
      const int r = size - 1;
      const bool xMajor = std::abs((int64_t)p.x2 - p.x1) >= std::abs((int64_t)p.y2 - p.y1);
      const int64_t M = std::max(std::abs((int64_t)p.x2 - p.x1), std::abs((int64_t)p.y2 - p.y1));
      const int64_t a0 = xMajor ? p.x1 : p.y1;
      const int64_t sa = xMajor ? (p.x2 > p.x1 ? 1 : -1) : (p.y2 > p.y1 ? 1 : -1);
      std::set<std::pair<int, int>> want;
      for (int64_t a = -r - 1; a <= 40 + r; a++) {
        const int64_t k = (a - a0) * sa;
        if (k < 0 || k >= M) continue;
        auto [x, y] = WalkAt(p, k);
        for (int64_t yy = std::max<int64_t>(y - r, 6); yy <= std::min<int64_t>(y + r, 25); yy++)
          for (int64_t xx = std::max<int64_t>(x - r, 5); xx <= std::min<int64_t>(x + r, 32); xx++)
            want.insert({(int)xx, 29 - (int)yy});
      }
      auto drawn = c.Drawn();
      EXPECT_EQ(PixelSet(drawn.begin(), drawn.end()), want) << s.x1 << "," << s.y1 << " size " << size;
      EXPECT_TRUE(c.GuardsIntact());
    }
  }
}

// The unclipped calls may draw anywhere in the buffer, the clip rectangle
// notwithstanding; outside the buffer debug builds stop.
TEST(GrSafety, UnclippedCallsDrawAnywhereInTheBuffer) {
  GrCanvas c(20, 20);
  gr_SetClipArea(&c.ctx, 0, 0, 10, 10);
  gr_SetAbsPenPos(&c.ctx, 2, 2);
  EXPECT_EQ(gr_ClipAndDrawAbsLine(&c.ctx, 15, 2, 0), GL_OK);
  EXPECT_NE(c.at(14, 2), 0);
  EXPECT_EQ(c.ctx.cliplim.px, 9);  // the clip rectangle is back
  gf_PutPixel(&c.ctx, 12, 3);
  gf_HorLine(&c.ctx, 5, 15, 10);
  gf_VertLine(&c.ctx, 19, 0, 4);
  EXPECT_NE(c.phys(12, 3), 0);
  EXPECT_NE(c.phys(14, 15), 0);
  EXPECT_NE(c.phys(19, 3), 0);
  EXPECT_TRUE(c.GuardsIntact());
}

#if defined(SH_CHECKS)
TEST(GrSafetyDeathTest, UnclippedCallsOutsideTheBufferAreCaught) {
  GrCanvas c(20, 20);
  gr_SetAbsPenPos(&c.ctx, 2, 2);
  EXPECT_DEATH(gr_ClipAndDrawAbsLine(&c.ctx, 25, 5, 0), "unclipped line outside the buffer");
  EXPECT_DEATH(gf_PutPixel(&c.ctx, 20, 3), "pixel outside");
  EXPECT_DEATH(gf_HorLine(&c.ctx, 15, 15, 10), "run outside");
  EXPECT_DEATH(gf_VertLine(&c.ctx, -1, 15, 2), "run outside");
  EXPECT_DEATH(gf_HorLineWithPattern(&c.ctx, -3, 1, 2), "run outside");
}
#endif

}  // namespace

}  // namespace test_gr_safety
