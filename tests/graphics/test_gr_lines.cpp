// The chart rasterisers: solid, patterned and brush lines, their end-pixel
// and clipping rules, and the decorated styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>

#include "graphics/grlib/gp_gl.h"
#include "gr_canvas.h"

namespace test_gr_lines {

namespace {

constexpr uint16_t kInk = 0xFFFF;

std::set<std::pair<int, int>> AsSet(const std::vector<std::pair<int, int>>& v) {
  return {v.begin(), v.end()};
}

std::set<std::pair<int, int>> Row(int x0, int x1, int y) {
  std::set<std::pair<int, int>> s;
  for (int x = x0; x <= x1; x++) s.insert({x, y});
  return s;
}

TEST(GrSolidLine, DrawsFromTheStartUpToButNotIncludingTheEnd) {
  GrCanvas c(40, 30);
  gr_SetAbsPenPos(&c.ctx, 10, 10);
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 20, 10), GL_OK);
  EXPECT_EQ(AsSet(c.Drawn()), Row(10, 19, 10));
  PIXELPOS pen;
  gr_GetLogicPosition(&c.ctx, &pen);
  EXPECT_EQ(pen.px, 20);
  EXPECT_EQ(pen.py, 10);
}

TEST(GrSolidLine, ClippedSegmentsIncludeTheEdgePixel) {
  struct Case {
    SINT x1, x2;
    int from, to;
  } cases[] = {{10, 20, 10, 15}, {20, 10, 11, 15}};
  for (const Case& t : cases) {
    GrCanvas c(40, 30);
    gr_SetClipArea(&c.ctx, 0, 0, 16, 30);  // right edge at x = 15
    gr_SetAbsPenPos(&c.ctx, t.x1, 10);
    EXPECT_EQ(gr_DrawAbsLine(&c.ctx, t.x2, 10), GL_CLIPPED);
    EXPECT_EQ(AsSet(c.Drawn()), Row(t.from, t.to, 10)) << t.x1;
  }
}

TEST(GrSolidLine, ShortAndRejectedSegments) {
  GrCanvas c(40, 30);
  gr_SetAbsPenPos(&c.ctx, 5, 5);
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 6, 6), GL_OK);
  EXPECT_EQ(AsSet(c.Drawn()), (std::set<std::pair<int, int>>{{5, 5}}));

  GrCanvas d(40, 30);
  gr_SetClipArea(&d.ctx, 10, 0, 30, 30);
  gr_SetAbsPenPos(&d.ctx, 2, 3);
  EXPECT_EQ(gr_DrawAbsLine(&d.ctx, 8, 25), GL_CLIPPED);
  EXPECT_EQ(d.CountNot(), 0);
  PIXELPOS pen;
  gr_GetLogicPosition(&d.ctx, &pen);
  EXPECT_EQ(pen.px, 8);
  EXPECT_EQ(pen.py, 25);
}

TEST(GrSolidLine, EveryPixelLiesWithinHalfAPixelOfTheLine) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> px(0, 63), py(0, 47);
  for (int n = 0; n < 300; n++) {
    GrCanvas c(64, 48);
    const int x1 = px(rng), y1 = py(rng), x2 = px(rng), y2 = py(rng);
    gr_SetAbsPenPos(&c.ctx, x1, y1);
    gr_DrawAbsLine(&c.ctx, x2, y2);
    const int dx = x2 - x1, dy = y2 - y1;
    const int major = std::max(std::abs(dx), std::abs(dy));
    const auto drawn = c.Drawn();
    // One pixel per step along the major axis, the end excluded.
    EXPECT_EQ((int)drawn.size(), major <= 1 ? 1 : major) << x1 << "," << y1 << " " << x2 << "," << y2;
    for (auto [x, y] : drawn) {
      // Distance along the minor axis from the ideal line.
      const double off = std::abs(dx) >= std::abs(dy) ? std::abs(y - (y1 + (double)dy * (x - x1) / dx))
                                                      : std::abs(x - (x1 + (double)dx * (y - y1) / dy));
      EXPECT_LE(off, 0.5 + 1e-9) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    EXPECT_EQ(c.at(x2, y2) != 0, major <= 1 && x1 == x2 && y1 == y2);
  }
}

TEST(GrSolidLine, PolylineTouchesEveryJointOnce) {
  // In XOR mode a pixel drawn twice would vanish again.
  GrCanvas c(40, 30);
  gr_SetGMode(&c.ctx, GL_MODE_XOR);
  gr_SetAbsPenPos(&c.ctx, 5, 5);
  gr_DrawAbsLine(&c.ctx, 30, 5);
  gr_DrawAbsLine(&c.ctx, 30, 25);
  gr_DrawAbsLine(&c.ctx, 5, 5);
  EXPECT_NE(c.at(5, 5), 0);
  EXPECT_NE(c.at(30, 5), 0);
  EXPECT_NE(c.at(30, 25), 0);
  EXPECT_EQ(c.CountNot(), 25 + 20 + 25);
}

TEST(GrSolidLine, ClippedLinesStayInsideAndNearTheLine) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> p(-40, 100);
  for (int n = 0; n < 400; n++) {
    GrCanvas c(64, 48);
    gr_SetClipArea(&c.ctx, 10, 8, 40, 30);
    const int x1 = p(rng), y1 = p(rng), x2 = p(rng), y2 = p(rng);
    gr_SetAbsPenPos(&c.ctx, x1, y1);
    gr_DrawAbsLine(&c.ctx, x2, y2);
    ASSERT_EQ(c.ChangedOutsideClip(), 0) << x1 << "," << y1 << " " << x2 << "," << y2;
    if (x2 == x1 && y2 == y1) continue;
    for (auto [x, y] : c.Drawn()) {
      // A clipped end is a truncated intersection (less than a pixel off the
      // line) and the walk adds half a pixel.
      const double len = std::hypot(x2 - x1, y2 - y1);
      const double dist = std::abs((double)(x2 - x1) * (y1 - y) - (double)(x1 - x) * (y2 - y1)) / len;
      EXPECT_LE(dist, 1.5 + 1e-9) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  }
}

TEST(GrClipLine, SegmentsAreCutAsTheClipRulesSay) {
  // Clip rectangle columns 10-29, rows 5-24 (physical).
  struct Case {
    SINT x1, y1, x2, y2;
    UINT32 status;
    SINT cx1, cy1, cx2, cy2, clipped, reversed;
  } cases[] = {
      {12, 6, 28, 20, GL_OK, 12, 6, 28, 20, 0, 0},     // inside: unchanged
      {0, 0, 5, 30, GL_CLIPPED, 0, 0, 5, 30, 0, 0},    // both left
      {12, 0, 28, 2, GL_CLIPPED, 12, 0, 28, 2, 0, 0},  // both above
      {15, 0, 15, 40, GL_OK, 15, 5, 15, 24, 1, 0},     // vertical across
      {40, 9, 0, 9, GL_OK, 10, 9, 29, 9, 1, 0},        // horizontal across, left to right
      // Across: the edges are tried top, bottom, left, right; the first hit
      // becomes the start, whatever the segment's direction.
      {0, 0, 40, 40, GL_OK, 24, 24, 10, 10, 1, 0},
      {20, 10, 40, 20, GL_OK, 20, 10, 29, 14, 1, 0},  // leaves through the right edge
      {40, 20, 20, 10, GL_OK, 20, 10, 29, 14, 1, 1},  // enters: reversed
      {15, 0, 15, 12, GL_OK, 15, 11, 15, 5, 1,
       0},  // enters from above: pixel before the end back to the edge
      {15, 30, 15, 12, GL_OK, 15, 13, 15, 24, 1, 0},   // enters from below
      {15, 12, 15, 30, GL_OK, 15, 12, 15, 24, 1, 0},   // leaves below
      {15, 0, 15, 5, GL_CLIPPED, 15, 0, 15, 5, 1, 0},  // ends on the edge: nothing to draw
  };
  for (const Case& t : cases) {
    GrCanvas c(40, 30);
    c.ctx.cliporig = PIXELPOS{10, 5};
    c.ctx.cliplim = PIXELPOS{29, 24};
    SINT x1 = t.x1, y1 = t.y1, x2 = t.x2, y2 = t.y2, clipped = -1, reversed = -1;
    EXPECT_EQ(gf_ClipLine(&c.ctx, &x1, &y1, &x2, &y2, &clipped, &reversed), t.status) << t.x1 << "," << t.y1;
    if (t.status != GL_OK) continue;
    EXPECT_EQ((std::vector<SINT>{x1, y1, x2, y2, clipped, reversed}),
              (std::vector<SINT>{t.cx1, t.cy1, t.cx2, t.cy2, t.clipped, t.reversed}))
        << t.x1 << "," << t.y1 << " " << t.x2 << "," << t.y2;
  }
}

TEST(GrSolidLine, VerticalLineEnteringAtTheEdgeDrawsNothingOutside) {
  // A segment from above the clip ending on its top row: the pixel before
  // its end lies outside, and the end itself is left for the next segment.
  GrCanvas c(20, 20);
  gr_SetClipArea(&c.ctx, 0, 0, 20, 15);  // upward y 0 .. 14, physical rows 5 .. 19
  gr_SetAbsPenPos(&c.ctx, 7, 19);
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 7, 14), GL_CLIPPED);
  EXPECT_EQ(c.CountNot(), 0);
  gr_SetClipArea(&c.ctx, 0, 0, 20, 20);  // top row 0 of the buffer: no row -1 exists
  gr_SetAbsPenPos(&c.ctx, 3, 400);
  gr_DrawAbsLine(&c.ctx, 3, 19);
  EXPECT_TRUE(c.GuardsIntact());
  EXPECT_EQ(c.CountNot(), 0);
  gr_SetAbsPenPos(&c.ctx, 3, 400);
  gr_DrawAbsLine(&c.ctx, 3, 17);  // enters: rows 18 and 19 (upward)
  EXPECT_EQ(AsSet(c.Drawn()), (std::set<std::pair<int, int>>{{3, 18}, {3, 19}}));
}

// --------------------------------------------------------------- patterns

const UCHAR kPatterns[3][8] = {
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},
    {0x0F, 0xF0, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

void UsePattern(GR_CONTEXT* g, int index) {
  ASSERT_EQ(gr_InitPattern(&kPatterns[0][0], 49, 8, 8, 8), GL_OK);
  gr_SetPatternType(g, 49);
  gr_SetPatternIndex(g, index);
  gr_SetPatternStatus(g, GL_TRUE);
}

TEST(GrPatternLine, Pattern55StartsWithAGap) {
  GrCanvas c(40, 30);
  UsePattern(&c.ctx, 0);
  gr_SetAbsPenPos(&c.ctx, 10, 10);
  gr_DrawAbsLine(&c.ctx, 30, 10);
  std::set<std::pair<int, int>> expect;
  for (int x = 11; x < 30; x += 2) expect.insert({x, 10});
  EXPECT_EQ(AsSet(c.Drawn()), expect);
}

TEST(GrPatternLine, BitsAreReadLeastSignificantFirstAcrossBytes) {
  // Bit 0 of byte 0 comes last in the cycle; with zoom 2 every bit twice.
  for (int zoom : {1, 2}) {
    GrCanvas c(140, 10);
    UsePattern(&c.ctx, 1);
    gr_SetPatternZoom(&c.ctx, zoom, zoom);
    gr_SetAbsPenPos(&c.ctx, 0, 5);
    gr_DrawAbsLine(&c.ctx, 139, 5);
    std::string got, want;
    for (int x = 0; x < 128; x++) got += c.at(x, 5) ? '1' : '0';
    // The walk's n-th pixel (from 0) reads bit (n + 1) / zoom of the 64-bit cycle.
    for (int n = 0; n < 128; n++) {
      const int bit = ((n + 1) / zoom) % 64;
      want += (kPatterns[1][bit / 8] >> (bit % 8)) & 1 ? '1' : '0';
    }
    EXPECT_EQ(got, want) << "zoom " << zoom;
  }
}

TEST(GrPatternLine, ZoomZeroStepsLikeZoomOne) {
  GrCanvas a(40, 10), b(40, 10);
  UsePattern(&a.ctx, 1);
  UsePattern(&b.ctx, 1);
  gr_SetPatternZoom(&b.ctx, 0, 0);
  for (GrCanvas* c : {&a, &b}) {
    gr_SetAbsPenPos(&c->ctx, 0, 5);
    gr_DrawAbsLine(&c->ctx, 39, 5);
  }
  EXPECT_EQ(a.Drawn(), b.Drawn());
}

TEST(GrPatternLine, TwoPixelSegmentOnAGapReportsIt) {
  GrCanvas c(20, 20);
  UsePattern(&c.ctx, 0);
  gr_SetAbsPenPos(&c.ctx, 4, 4);
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 5, 4), GL_CLIPPED);  // bit 1 of 0x55: a gap
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 6, 4), GL_OK);       // bit 2: drawn
  EXPECT_EQ(AsSet(c.Drawn()), (std::set<std::pair<int, int>>{{5, 4}}));
}

TEST(GrPatternLine, UnregisteredTableDrawsSolid) {
  GrCanvas c(20, 20);
  PatternInfo[0] = PTTRNINFO{};
  gr_SetPatternType(&c.ctx, 0);
  gr_SetPatternIndex(&c.ctx, 3);
  gr_SetPatternStatus(&c.ctx, GL_TRUE);
  gr_SetAbsPenPos(&c.ctx, 2, 2);
  gr_DrawAbsLine(&c.ctx, 12, 2);
  EXPECT_EQ(AsSet(c.Drawn()), Row(2, 11, 2));
}

TEST(GrPatternLine, TwoDimensionalRunUsesUpwardRowsAndColumns) {
  GrCanvas c(20, 20);
  UsePattern(&c.ctx, 1);                     // rows 0x0F, 0xF0, 0x00, 0xFF ... of 8 bits
  gf_HorLineWithPattern(&c.ctx, 2, 19, 9);   // physical row 19 = upward row 0: 0x0F
  gf_HorLineWithPattern(&c.ctx, 2, 18, -3);  // upward row 1: 0xF0, x = 0 .. 3
  std::set<std::pair<int, int>> expect;
  for (int x = 2; x <= 11; x++)
    if (x % 8 < 4) expect.insert({x, 0});
  EXPECT_EQ(AsSet(c.Drawn()), expect);
}

// --------------------------------------------------------------- brush

TEST(GrBrush, SinglePointColoursTheWholeSquare) {
  GrCanvas c(20, 20);
  gr_SetDrawingTool(&c.ctx, BRUSH);
  gr_SetPixelSize(&c.ctx, 2);
  gr_SetPixel(&c.ctx, 10, 10);
  std::set<std::pair<int, int>> expect;
  for (int y = 9; y <= 11; y++)
    for (int x = 9; x <= 11; x++) expect.insert({x, y});
  EXPECT_EQ(AsSet(c.Drawn()), expect);
}

// The brush line is the union of the brush squares at the solid line's
// pixels, cut to the clip.
std::set<std::pair<int, int>> BrushOracle(int w, int h, int x1, int y1, int x2, int y2, int size, int cl,
                                          int cb, int cw, int ch) {
  GrCanvas solid(w, h);
  gr_SetAbsPenPos(&solid.ctx, x1, y1);
  gr_DrawAbsLine(&solid.ctx, x2, y2);
  std::set<std::pair<int, int>> s;
  if (x1 == x2 && y1 == y2) return s;
  const int r = size - 1;
  for (auto [x, y] : solid.Drawn())
    for (int yy = y - r; yy <= y + r; yy++)
      for (int xx = x - r; xx <= x + r; xx++)
        if (xx >= cl && xx < cl + cw && yy >= cb && yy < cb + ch) s.insert({xx, yy});
  return s;
}

TEST(GrBrush, LinesAreTheUnionOfSquaresAlongTheSolidLine) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> px(0, 79), py(0, 59), sz(2, 6);
  for (int n = 0; n < 200; n++) {
    const int x1 = px(rng), y1 = py(rng), x2 = px(rng), y2 = py(rng), size = sz(rng);
    GrCanvas c(80, 60);
    gr_SetClipArea(&c.ctx, 12, 9, 50, 40);
    gr_SetDrawingTool(&c.ctx, BRUSH);
    gr_SetPixelSize(&c.ctx, size);
    gr_SetAbsPenPos(&c.ctx, x1, y1);
    EXPECT_EQ(gr_DrawAbsLine(&c.ctx, x2, y2), GL_OK);
    EXPECT_EQ(AsSet(c.Drawn()), BrushOracle(80, 60, x1, y1, x2, y2, size, 12, 9, 50, 40))
        << x1 << "," << y1 << " " << x2 << "," << y2 << " size " << size;
  }
}

// Lines whose ends lie far beyond the clip (a route leg across the chart):
// the brush still covers exactly the squares along the solid line, found
// here by drawing the solid line on a canvas that holds the whole of it.
TEST(GrBrush, LongLinesAcrossTheClipAreTheUnionOfSquaresAlongTheSolidLine) {
  struct Case {
    int x1, y1, x2, y2, size;
    UCHAR mode;
  };
  const Case cases[] = {
      {-3000, 5, 4000, 60, 2, GL_MODE_COPY},     // shallow, both ends out
      {4000, 61, -3000, 4, 2, GL_MODE_COPY},     // the same, backwards
      {30, -2500, 45, 2600, 2, GL_MODE_COPY},    // steep, both ends out
      {44, 2600, 31, -2500, 3, GL_MODE_COPY},    // the same, backwards
      {-500, -480, 700, 720, 2, GL_MODE_COPY},   // diagonal through the corners
      {25, 30, 2900, 1700, 4, GL_MODE_COPY},     // from inside to far out
      {2900, -1300, 40, 35, 5, GL_MODE_COPY},    // from far out to inside
      {-900, 40, 1300, 40, 3, GL_MODE_COPY},     // horizontal
      {50, -900, 50, 1300, 2, GL_MODE_COPY},     // vertical
      {-3000, 100, 4000, 500, 2, GL_MODE_COPY},  // passing above the clip
      {-3000, 5, 4000, 60, 3, GL_MODE_OR},       // a mode that puts twice as once
  };
  constexpr int cl = 20, cb = 20, cw = 40, ch = 30;
  for (const Case& k : cases) {
    GrCanvas c(80, 70);
    gr_SetClipArea(&c.ctx, cl, cb, cw, ch);
    gr_SetGMode(&c.ctx, k.mode);
    gr_SetDrawingTool(&c.ctx, BRUSH);
    gr_SetPixelSize(&c.ctx, k.size);
    gr_SetAbsPenPos(&c.ctx, k.x1, k.y1);
    EXPECT_EQ(gr_DrawAbsLine(&c.ctx, k.x2, k.y2), GL_OK);

    // The solid line on a canvas around both ends.
    const int ox = std::min(k.x1, k.x2) - 1, oy = std::min(k.y1, k.y2) - 1;
    GrCanvas solid(std::abs(k.x2 - k.x1) + 3, std::abs(k.y2 - k.y1) + 3);
    gr_SetAbsPenPos(&solid.ctx, k.x1 - ox, k.y1 - oy);
    gr_DrawAbsLine(&solid.ctx, k.x2 - ox, k.y2 - oy);
    std::set<std::pair<int, int>> expect;
    const int r = k.size - 1;
    for (auto [x, y] : solid.Drawn()) {
      for (int yy = y + oy - r; yy <= y + oy + r; yy++)
        for (int xx = x + ox - r; xx <= x + ox + r; xx++)
          if (xx >= cl && xx < cl + cw && yy >= cb && yy < cb + ch) expect.insert({xx, yy});
    }
    EXPECT_EQ(AsSet(c.Drawn()), expect)
        << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2 << " size " << k.size;
    EXPECT_TRUE(c.GuardsIntact());
  }
}

TEST(GrBrush, XorColoursEveryNewlyCoveredPixelOnceAndTheDiagonalCornersTwice) {
  GrCanvas c(30, 30);
  gr_SetGMode(&c.ctx, GL_MODE_XOR);
  gr_SetDrawingTool(&c.ctx, BRUSH);
  gr_SetPixelSize(&c.ctx, 2);
  gr_SetAbsPenPos(&c.ctx, 10, 10);
  gr_DrawAbsLine(&c.ctx, 13, 13);  // two diagonal steps after the square
  // Each step adds a leading row and column that share their corner.
  EXPECT_EQ(c.CountNot(), 9 + 2 * (5 - 1));
  EXPECT_EQ(c.at(12, 12), 0);  // corner of the first step, drawn twice
  EXPECT_NE(c.at(9, 9), 0);
}

// --------------------------------------------------------------- decorated styles

void UseDecorated(GR_CONTEXT* g, int index) {
  PatternInfo[0] = PTTRNINFO{};
  gr_SetPatternType(g, 0);
  gr_SetPatternIndex(g, index);
  gr_SetPatternStatus(g, GL_TRUE);
}

TEST(GrDecorated, CrossLineHasTicksEverySeventhStepAndGapsAfterThem) {
  GrCanvas c(60, 20);
  UseDecorated(&c.ctx, GL_PATTERN_CROSS);
  gr_SetAbsPenPos(&c.ctx, 5, 10);
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 40, 10), GL_OK);
  for (int x = 5; x <= 40; x++) {
    const int k = x - 5;
    const bool gap = k % 7 == 3 || k % 7 == 4;
    EXPECT_EQ(c.at(x, 10) != 0, !gap) << x;
    for (int d : {-2, -1, 1, 2}) EXPECT_EQ(c.at(x, 10 + d) != 0, k % 7 == 0) << x << " " << d;
  }
  EXPECT_EQ(c.ctx.ptrnattrib.status, GL_TRUE);  // patterns back on afterwards
  PIXELPOS pen;
  gr_GetLogicPosition(&c.ctx, &pen);
  EXPECT_EQ(pen.px, 40);  // the pen follows the line for the next segment
}

TEST(GrDecorated, UndulatedLineWavesAlternateAroundTheLine) {
  GrCanvas c(60, 20);
  UseDecorated(&c.ctx, GL_PATTERN_UNDULATED);
  gr_SetAbsPenPos(&c.ctx, 4, 10);
  EXPECT_EQ(gr_DrawAbsLine(&c.ctx, 44, 10), GL_OK);
  int above = 0, below = 0;
  for (auto [x, y] : c.Drawn()) {
    EXPECT_LE(std::abs(y - 10), 2);
    EXPECT_GE(x, 4);
    EXPECT_LE(x, 44);
    above += y > 10;
    below += y < 10;
  }
  // Ten waves of a half circle each, five on either side.
  EXPECT_GT(above, 10);
  EXPECT_EQ(above, below);
  GrCanvas d(10, 10);
  UseDecorated(&d.ctx, GL_PATTERN_UNDULATED);
  gr_SetAbsPenPos(&d.ctx, 3, 3);
  gr_DrawAbsLine(&d.ctx, 3, 3);  // one point: one pixel
  EXPECT_EQ(AsSet(d.Drawn()), (std::set<std::pair<int, int>>{{3, 3}}));
}

TEST(GrDecorated, UndulatedWavePointsFollowTheDistanceRuleAtEverySlope) {
  // Oracle: walk the solid line's pixels (physical), take a wave point where
  // the walk is more than 4 pixels from the last one, and draw the arcs.
  std::mt19937 rng(23);
  constexpr int N = 120;  // room for slopes below 1/4 with both extents above 20
  std::uniform_int_distribution<int> p(0, N - 1);
  int tested = 0;
  int shallow = 0, middle = 0, steep = 0;
  while (tested < 200) {
    int x1 = p(rng), y1 = p(rng), x2 = p(rng), y2 = p(rng);
    if (tested % 4 == 0) {
      // A shallow line (slope about 1/5), x-major or y-major, either way.
      const int i = tested / 4;
      x1 = 2 + i % 5;
      x2 = 117 - i % 3;
      y1 = 5 + i;
      y2 = y1 + 21 + i % 4;
      if (i & 1) std::swap(x1, x2);
      if (i & 2) std::swap(x1, y1), std::swap(x2, y2);
    }
    const int ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
    if (ax <= 20 || ay <= 20 || ax == ay) continue;  // the general rule only
    tested++;
    const double t = (double)std::min(ax, ay) / std::max(ax, ay);
    (t < 0.25 ? shallow : t <= 2.0 / 3.0 ? middle : steep)++;
    GrCanvas solid(N, N), want(N, N), got(N, N);
    gr_SetAbsPenPos(&solid.ctx, x1, y1);
    gr_DrawAbsLine(&solid.ctx, x2, y2);
    std::vector<std::pair<int, int>> walk;  // physical, in walk order
    for (auto [x, y] : solid.Drawn()) walk.emplace_back(x, N - 1 - y);
    const bool xMajor = ax >= ay;
    std::sort(walk.begin(), walk.end(), [&](auto a, auto b) {
      const int ka =
          xMajor ? (a.first - x1) * (x2 > x1 ? 1 : -1) : (a.second - (N - 1 - y1)) * (y2 < y1 ? 1 : -1);
      const int kb =
          xMajor ? (b.first - x1) * (x2 > x1 ? 1 : -1) : (b.second - (N - 1 - y1)) * (y2 < y1 ? 1 : -1);
      return ka < kb;
    });
    walk.emplace_back(x2, N - 1 - y2);
    auto last = walk[0];
    SINT side = 0;
    for (size_t k = 1; k < walk.size(); k++) {
      const int ex = walk[k].first - last.first, ey = walk[k].second - last.second;
      if (ex * ex + ey * ey <= 16) continue;
      SINT cx, cy, start, end;
      gf_FindArc(last.first, last.second, walk[k].first, walk[k].second, &cx, &cy, &start, &end);
      gf_DrawArc(&want.ctx, cx, cy, start, end, side);
      side ^= 1;
      last = walk[k];
    }
    UseDecorated(&got.ctx, GL_PATTERN_UNDULATED);
    gr_SetAbsPenPos(&got.ctx, x1, y1);
    gr_DrawAbsLine(&got.ctx, x2, y2);
    EXPECT_EQ(got.Drawn(), want.Drawn()) << x1 << "," << y1 << " " << x2 << "," << y2;
  }
  // Every kind of slope was met: waves every 4th step (1/4 to 2/3) and the
  // walked rule on either side.
  EXPECT_GT(shallow, 5);
  EXPECT_GT(middle, 5);
  EXPECT_GT(steep, 5);
}

TEST(GrDecorated, ArcsAreHalfCirclesOfTheTwelvePointCircle) {
  SINT cx, cy, start, end;
  gf_FindArc(10, 10, 14, 10, &cx, &cy, &start, &end);
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(cy, 10);
  EXPECT_EQ((start + 6) % 12, end);
  GrCanvas c(30, 30);
  EXPECT_EQ(gf_DrawArc(&c.ctx, cx, cy, start, end, 1), GL_OK);
  EXPECT_EQ(c.CountNot(), 7);
  EXPECT_NE(c.phys(10, 10), 0);  // both chord ends lie on the arc
  EXPECT_NE(c.phys(14, 10), 0);
}

}  // namespace

}  // namespace test_gr_lines
