// A chart-like scene drawn with every kind of chart primitive, compared with
// a committed reference picture (a person has looked at it); the drawing is
// always written beside the build as gr_scene.png.
#include <gtest/gtest.h>

#include <string>

#include "graphics/color.h"
#include "graphics/grlib/gp_gl.h"
#include "gr_canvas.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_gr_scene {

namespace {

constexpr int kW = 200, kH = 120;

void DrawScene(GrCanvas& c) {
  GR_CONTEXT* g = &c.ctx;
  COLOR_SLOT palette[16];
  const COLOR colours[16] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF,
                             0x8410, 0xFD20, 0x4208, 0xA514, 0x2104, 0xC618, 0x867D, 0x0410};
  for (int i = 0; i < 16; i++) palette[i] = colours[i];
  gr_SetColorPalette(palette, 16);

  // Grid of thin lines.
  gr_SetColor(g, 10);
  for (int x = 0; x < kW; x += 25) {
    gr_SetAbsPenPos(g, x, 0);
    gr_DrawAbsLine(g, x, kH - 1);
  }
  for (int y = 0; y < kH; y += 25) {
    gr_SetAbsPenPos(g, 0, y);
    gr_DrawAbsLine(g, kW - 1, y);
  }
  // A dashed route (pattern table 49, pattern 0) through three waypoints.
  static const UCHAR dashes[24] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x55, 0x55, 0x55, 0x55,
                                   0x55, 0x55, 0x55, 0x55, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
  gr_InitPattern(dashes, 49, 8, 8, 8);
  gr_SetPatternType(g, 49);
  gr_SetPatternIndex(g, 0);
  gr_SetPatternStatus(g, GL_TRUE);
  gr_SetColor(g, 9);
  gr_SetAbsPenPos(g, 10, 20);
  gr_DrawAbsLine(g, 70, 95);
  gr_DrawAbsLine(g, 130, 60);
  gr_DrawAbsLine(g, 190, 100);
  gr_SetPatternStatus(g, GL_FALSE);
  // A thick track in brush 2 and brush 4.
  gr_SetDrawingTool(g, BRUSH);
  gr_SetColor(g, 3);
  gr_SetPixelSize(g, 2);
  gr_SetAbsPenPos(g, 15, 100);
  gr_DrawAbsLine(g, 60, 70);
  gr_DrawAbsLine(g, 100, 75);
  gr_SetPixelSize(g, 4);
  gr_SetColor(g, 5);
  gr_DrawAbsLine(g, 140, 20);
  gr_SetDrawingTool(g, STD_PEN);
  // Decorated styles.
  PatternInfo[0] = PTTRNINFO{};
  gr_SetPatternType(g, 0);
  gr_SetPatternStatus(g, GL_TRUE);
  gr_SetColor(g, 6);
  gr_SetPatternIndex(g, GL_PATTERN_CROSS);
  gr_SetAbsPenPos(g, 150, 10);
  gr_DrawAbsLine(g, 195, 40);
  gr_SetPatternIndex(g, GL_PATTERN_UNDULATED);
  gr_SetColor(g, 7);
  gr_SetAbsPenPos(g, 10, 8);
  gr_DrawAbsLine(g, 120, 8);
  gr_SetPatternStatus(g, GL_FALSE);
  // A boat outline rotated by 30 degrees about (160, 75).
  GP_ROTCONTEXT rc{};
  gr_ResetRotationContext(&rc);
  gr_SetRotationAngle(&rc, 30);
  const SINT hull[5][2] = {{0, 14}, {6, -10}, {0, -6}, {-6, -10}, {0, 14}};
  gr_SetColor(g, 1);
  for (int i = 0; i < 5; i++) {
    SINT x, y;
    gr_PutStraightPoint(&rc, hull[i][0], hull[i][1], &x, &y);
    if (i == 0)
      gr_SetAbsPenPos(g, 160 + x, 75 + y);
    else
      gr_DrawAbsLine(g, 160 + x, 75 + y);
  }
  // Track-point bitmaps, plain, zoomed and turned, transparent 0.
  static const UCHAR dot[6] = {0x0F, 0x00, 0xF2, 0xF0, 0x0F, 0x00};
  gr_InitBitmap(g, dot, 4, 3, 3, 6);
  gr_SetTranspAttr(g, 1, 0);
  for (int i = 0; i < 4; i++) {
    gr_SetBitmapDirection(g, (PRINTDIR)i);
    gr_SetBitmapZoom(g, (ZOOMFACTOR)(1 + i), (ZOOMFACTOR)(1 + i));
    gr_SetAbsPenPos(g, 20 + 30 * i, 40);
    gr_PrintBitmapWithType(g, 4, 0);
  }
  // Clipped lines inside a narrowed pane.
  gr_SetClipArea(g, 150, 45, 45, 20);
  gr_SetColor(g, 2);
  for (int i = 0; i < 6; i++) {
    gr_SetAbsPenPos(g, 140, 40 + 6 * i);
    gr_DrawAbsLine(g, 210, 70 - 6 * i);
  }
  gr_SetColorPalette(nullptr);
}

TEST(GrScene, MatchesTheReferencePicture) {
  GrCanvas c(kW, kH, 0x0218);
  DrawScene(c);
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/gr_scene.png";
  ASSERT_TRUE(PNGDUMP_bWrite(actual.c_str(), kW, kH, reinterpret_cast<const uint16_t*>(c.buf()), kW, false));
  PNGDUMP_IMAGE ref;
  ASSERT_TRUE(
      PNGDUMP_bRead((std::string(SUPPORT_zSourceDir()) + "/tests/graphics/ref/gr_scene.png").c_str(), &ref))
      << "reference missing; see " << actual;
  // No text: the same pixels on every processor.
  EXPECT_EQ(PNGDUMP_nCompare(ref, kW, kH, reinterpret_cast<const uint16_t*>(c.buf()), kW, false, 0), 0)
      << "the drawing differs; see " << actual;
  EXPECT_TRUE(c.GuardsIntact());
}

}  // namespace

}  // namespace test_gr_scene
