// Registered 4-bit bitmaps printed at the pen (directions, zoom,
// transparency, clipping) and the rotation context.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "graphics/color.h"
#include "graphics/grlib/gp_gl.h"
#include "gr_canvas.h"

namespace test_gr_bitmaps_rotation {

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// 3 x 3 nibbles, rows of 2 bytes: row 0 = 1 2 3, row 1 = 4 0 5, row 2 = 6 7 8.
const UCHAR k3x3[6] = {0x12, 0x30, 0x40, 0x50, 0x67, 0x80};

// Palette entry i is 0x1000 + i, so a pixel's value shows which nibble printed it. The constructor
// registers k3x3 with the pen at (100, 100), and the destructor unsets the palette again.
struct BitmapCanvas : GrCanvas {
  COLOR_SLOT palette[16];
  BitmapCanvas() : GrCanvas(128, 128) {
    for (int i = 0; i < 16; i++) palette[i] = (COLOR)(0x1000 + i);
    gr_SetColorPalette(palette, 16);
    EXPECT_EQ(gr_InitBitmap(&ctx, k3x3, 4, 3, 3, 6), GL_OK);
    ctx.cp = PIXELPOS{100, 100};
  }
  ~BitmapCanvas() { gr_SetColorPalette(nullptr); }
  // Any non-zero pixel counts as drawn, so this relies on the canvas starting at 0.
  PixelSet PhysDrawn() const {
    PixelSet s;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (phys(x, y) != 0) s.insert({x, y});
    return s;
  }
};

TEST(GrBitmap, DirectionsPlaceRowsAndPixelsAsTheTableSays) {
  struct Case {
    PRINTDIR dir;
    int firstX, firstY;  // where nibble 1 (row 0, pixel 0) lands
    int lastX, lastY;    // where nibble 8 (row 2, pixel 2) lands
    int x0, x1, y0, y1;  // covered box
  } cases[] = {
      {0, 100, 100, 102, 98, 100, 102, 98, 100},  // rows go up the screen
      {1, 100, 100, 102, 102, 100, 102, 100, 102},
      {2, 100, 100, 98, 102, 98, 100, 100, 102},
      {3, 100, 100, 98, 98, 98, 100, 98, 100},
      {7, 100, 100, 102, 98, 100, 102, 98, 100},  // other values: pixels up, rows right
  };
  // Each case starts a fresh canvas with the pen at (100, 100).
  for (const Case& t : cases) {
    BitmapCanvas c;
    gr_SetBitmapDirection(&c.ctx, t.dir);
    EXPECT_EQ(gr_PrintBitmapWithType(&c.ctx, 4, 0), GL_OK);
    // Nibble 1 prints palette entry 1, which is 0x1001.
    EXPECT_EQ(c.phys(t.firstX, t.firstY), 0x1001) << (int)t.dir;
    EXPECT_EQ(c.phys(t.lastX, t.lastY), 0x1008) << (int)t.dir;
    PixelSet box;
    for (int y = t.y0; y <= t.y1; y++)
      for (int x = t.x0; x <= t.x1; x++) box.insert({x, y});
    // All nine pixels are drawn, and none falls outside the box.
    EXPECT_EQ(c.PhysDrawn().size(), 9u) << (int)t.dir;
    for (auto p : c.PhysDrawn()) EXPECT_TRUE(box.count(p)) << (int)t.dir;
  }
}

TEST(GrBitmap, TransparentNibblesLeaveTheBackground) {
  BitmapCanvas c;
  for (int y = 97; y <= 101; y++)
    for (int x = 99; x <= 103; x++) reinterpret_cast<uint16_t*>(c.buf())[y * 128 + x] = 0x7777;
  gr_SetTranspAttr(&c.ctx, 1, 0);
  gr_PrintBitmapWithType(&c.ctx, 4, 0);
  EXPECT_EQ(c.phys(101, 99), 0x7777);  // row 1, pixel 1 is nibble 0
  EXPECT_EQ(c.phys(100, 99), 0x1004);
  gr_SetTranspAttr(&c.ctx, 0, 0);
  gr_PrintBitmapWithType(&c.ctx, 4, 0);
  // With transparency off, nibble 0 prints palette entry 0.
  EXPECT_EQ(c.phys(101, 99), 0x1000);
}

TEST(GrBitmap, ZoomRepeatsPixelsAndRows) {
  BitmapCanvas c;
  gr_SetBitmapZoom(&c.ctx, 2, 3);
  gr_PrintBitmapWithType(&c.ctx, 4, 0);
  // 9 pixels, each repeated 2 times along the row and 3 times across rows, give 54.
  EXPECT_EQ(c.PhysDrawn().size(), 9u * 2 * 3);
  EXPECT_EQ(c.phys(101, 98), 0x1001);  // pixel 0 twice along the row, row 0 three times
  // Pixel 1 of row 0 starts two columns on, at x = 102.
  EXPECT_EQ(c.phys(102, 100), 0x1002);
  // Nibble 8 covers x 104 to 105 and y 94 down to 92, since rows go up the screen.
  EXPECT_EQ(c.phys(105, 92), 0x1008);
  BitmapCanvas z;
  // A zoom of 0 draws nothing and still reports GL_OK.
  gr_SetBitmapZoom(&z.ctx, 0, 1);
  EXPECT_EQ(gr_PrintBitmapWithType(&z.ctx, 4, 0), GL_OK);
  EXPECT_EQ(z.CountNot(), 0);
}

TEST(GrBitmap, PartsOutsideTheClipAreSkippedAndReported) {
  BitmapCanvas c;
  c.ctx.cp = PIXELPOS{126, 1};  // two columns and two rows fall off the buffer
  EXPECT_EQ(gr_PrintBitmapWithType(&c.ctx, 4, 0), GL_CLIPPED);
  // In-buffer pixels near the edge are still drawn while the rest is clipped.
  EXPECT_EQ(c.phys(126, 1), 0x1001);
  EXPECT_EQ(c.phys(127, 1), 0x1002);
  EXPECT_EQ(c.phys(126, 0), 0x1004);
  // GuardsIntact confirms no write landed outside the buffer.
  EXPECT_TRUE(c.GuardsIntact());
  // An extreme pen with the largest zoom must clip without writing out of bounds.
  c.ctx.cp = PIXELPOS{INT_MAX, INT_MIN};
  gr_SetBitmapZoom(&c.ctx, 255, 255);
  gr_SetBitmapDirection(&c.ctx, 1);
  EXPECT_EQ(gr_PrintBitmapWithType(&c.ctx, 4, 0), GL_CLIPPED);
  EXPECT_TRUE(c.GuardsIntact());
  EXPECT_EQ(c.ctx.colour, 0xFFFFu);  // the context's colour comes back
}

TEST(GrRotation, AnglesAreReducedIntoTheirQuadrants) {
  constexpr double kFactor = 0.017453292520882225;
  struct Case {
    double in, degrees;
    int quadrant;
    double norm;
  } cases[] = {
      {450, 90, 2, 0},    {-190, 170, 3, -10},   {180, 180, 3, 0},
      {0, 0, 1, 0},       {44.9, 44.9, 1, 44.9}, {45, 45, 2, -45},
      {-45, -45, 1, -45}, {-135, -135, 4, -45},  {-135.5, -135.5, 3, 44.5},
      {720, 0, 1, 0},     {-540, 180, 3, 0},     {-360, 0, 1, 0},
      {365, 5, 1, 5},     {-181, 179, 3, -1},
  };
  for (const Case& t : cases) {
    GP_ROTCONTEXT rc{};
    gr_SetRotationAngle(&rc, t.in);
    EXPECT_NEAR(rc.AngleRad, t.degrees * kFactor, 1e-12) << t.in;
    EXPECT_EQ(rc.Quadrant, t.quadrant) << t.in;
    EXPECT_NEAR(rc.AngleNorm, t.norm * kFactor, 1e-12) << t.in;
    // Sine, cosine and both shears are scaled by 1024 and truncated toward zero.
    EXPECT_EQ(rc.IntSinAngle, (SLONG)(std::sin(t.degrees * kFactor) * 1024)) << t.in;
    EXPECT_EQ(rc.IntCosAngle, (SLONG)(std::cos(t.degrees * kFactor) * 1024)) << t.in;
    EXPECT_EQ(rc.IntShearX, (SLONG)(-std::tan(t.norm * kFactor / 2) * 1024)) << t.in;
    EXPECT_EQ(rc.IntShearY, (SLONG)(std::sin(t.norm * kFactor) * 1024)) << t.in;
  }
  // The chart's factor, not pi / 180: 90 degrees is a hair past a quarter turn.
  GP_ROTCONTEXT rc{};
  gr_SetRotationAngle(&rc, 90);
  EXPECT_EQ(rc.AngleRad, 90 * kFactor);
  EXPECT_NE(rc.AngleRad, M_PI / 2);
  // Stepping 90 by 100 gives 190, which reduces to -170.
  gr_StepRotationAngle(&rc, 100);
  EXPECT_NEAR(rc.AngleRad, -170 * kFactor, 1e-9);
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    // NaN and infinities leave the angle at 0, with a cosine of 1024.
    gr_SetRotationAngle(&rc, bad);
    EXPECT_EQ(rc.AngleRad, 0.0);
    EXPECT_EQ(rc.IntCosAngle, 1024);
  }
}

TEST(GrRotation, ResetClearsEverythingAndZeroAngleClearsTheDestination) {
  GP_ROTCONTEXT rc{};
  gr_SetRotationAngle(&rc, 33);
  gr_SetCenterOfRotation(&rc, 4, 5);
  gr_SetRotationAreaDim(&rc, 10, 20);
  gr_SetRotationAreaDestOrg(&rc, 7, 8);
  // The dimensions are stored as the last index, one less than given.
  EXPECT_EQ(rc.RotAreaDim.pw, 9);
  EXPECT_EQ(rc.RotAreaDim.ph, 19);
  // Setting the angle to 0 clears the destination origin.
  gr_SetRotationAngle(&rc, 0);
  EXPECT_EQ(rc.RotAreaDestOrg.px, 0);
  gr_SetRotationAreaDestOrg(&rc, 7, 8);
  gr_ResetRotationContext(&rc);
  EXPECT_EQ(rc.CenterX, 0);
  EXPECT_EQ(rc.RotAreaDim.pw, 0);
  EXPECT_EQ(rc.RotAreaDestOrg.py, 0);
  EXPECT_EQ(rc.Quadrant, 1);
  EXPECT_EQ(rc.IntCosAngle, 1024);
  EXPECT_EQ(rc.IntSinAngle, 0);
}

TEST(GrRotation, PointsRotateWithRoundedIntegerSineAndCosine) {
  GP_ROTCONTEXT rc{};
  gr_ResetRotationContext(&rc);
  SINT x, y;
  for (auto [px, py] : {std::pair{10, 0}, {-7, 33}, {INT_MAX, INT_MIN}}) {
    // After a reset points pass through unchanged, even at the integer limits.
    gr_PutStraightPoint(&rc, px, py, &x, &y);
    EXPECT_EQ(x, px);
    EXPECT_EQ(y, py);
  }
  gr_SetRotationAngle(&rc, 90);
  // At 90 degrees (10, 0) goes to (0, -10).
  gr_PutStraightPoint(&rc, 10, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -10);
  // Halves round away from zero: at 30 degrees (a hair above, by the chart's
  // factor) sin x 1024 truncates to 512.
  gr_SetRotationAngle(&rc, 30);
  ASSERT_EQ(rc.IntSinAngle, 512);
  ASSERT_EQ(rc.IntCosAngle, 886);
  gr_PutStraightPoint(&rc, 0, 1, &x, &y);  // u = 512 -> 1, v = 886 -> 1
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  gr_PutStraightPoint(&rc, 0, -1, &x, &y);  // u = -512 -> -1, v = -886 -> -1
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  gr_PutStraightPoint(&rc, 1, 0, &x, &y);  // u = 886 -> 1, v = -512 -> -1
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, -1);
  gr_PutStraightPoint(&rc, 0, 3, &x, &y);  // u = 1536 -> 2, v = 2658 -> 3
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  // Around 2^21, where 32-bit products would wrap, the rotation stays true.
  gr_SetRotationAngle(&rc, 90);
  // Coordinates at 2^21 and beyond, up to 2^30, still rotate exactly.
  for (SINT v : {(1 << 21) - 1, 1 << 21, (1 << 21) + 5, 1 << 30}) {
    gr_PutStraightPoint(&rc, v, v / 3, &x, &y);
    EXPECT_EQ(x, v / 3);
    EXPECT_EQ(y, -v);
  }
  gr_SetRotationAngle(&rc, 45);
  // At 45 degrees, x exceeds the integer range and saturates to INT_MAX, while y cancels to 0.
  gr_PutStraightPoint(&rc, INT_MAX, INT_MAX, &x, &y);
  EXPECT_EQ(x, INT_MAX);  // saturates
  EXPECT_EQ(y, 0);
}

}  // namespace

}  // namespace test_gr_bitmaps_rotation
