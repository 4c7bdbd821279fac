// A small scene of every outline primitive, compared with a committed
// reference picture that a person has looked at. A drawing that differs is
// written beside the build (primitives_actual.png) for a look.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "graphics/color.h"
#include "graphics/g_arc.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "support/paths.h"

namespace test_bitmap_scene {

namespace {

void DrawScene(Canvas& c) {
  const POINT origin = {0, 0}, pane = {2, 2};
  G_BOX_vDrawFilled(&c.bmp, 0x0010, &origin, 64, 48);          // dark blue water
  G_BOX_vDrawRoundedFilled(&c.bmp, 0x3A08, &pane, 30, 20, 4);  // a pane
  G_BOX_vDrawRounded(&c.bmp, 0xFFFF, &pane, 30, 20, 4);
  G_BOX_vDrawFilledAlpha(&c.bmp, 0xF800, &pane, 14, 10, 128);  // translucent red corner
  POINT a = {0, 47}, b = {63, 22};
  G_LINE_vDraw(&c.bmp, 0xFFE0, &a, &b);  // yellow slant
  a = {40, 0}, b = {40, 47};
  G_LINE_vDrawAlpha(&c.bmp, 0x07E0, &a, &b, 100);  // green divider
  POINT centre = {50, 12};
  G_CIRCLE_vDrawFilled(&c.bmp, 0x8410, &centre, 14);
  G_CIRCLE_vDraw(&c.bmp, 0xFFFF, &centre, 14);
  centre = {18, 34};
  G_ARC_vDraw(&c.bmp, 0xF81F, &centre, 10, 30.0f, 240.0f);  // magenta arc
  const U8 icon[] = {0x45, 0x54, 0x55, 0x45, 0x54, 0x55};   // 3 x 4 of indices 4 and 5
  ICON flag = {icon, nullptr, 3, 4, ICON_UNPADDED_BUFFERS};
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
  POINT at = {55, 40};
  G_ICON_vPut(&c.bmp, &flag, &at);
}

TEST(BitmapScene, PrimitivesMatchTheReferencePicture) {
  Canvas c(64, 48);
  DrawScene(c);
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/graphics/ref/primitives.png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/primitives_actual.png";
  // No text: the same pixels on every processor.
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bmp, actual.c_str(), 0), 0) << "see " << actual;
}

}  // namespace

}  // namespace test_bitmap_scene
