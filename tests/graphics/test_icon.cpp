// Icons: every storage kind decodes to the same picture, masks and
// transparent indices, the palette that follows the colour table, the
// quarter turns and their choice from an angle, and 32-bit icons.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/icon_data.h"
#include "graphics/u_rle_nibble.h"

namespace test_icon {

namespace {

// A 5 x 3 picture of palette indices, top row first, and a mask (15 hides).
constexpr int W = 5, H = 3;
// Indices run from 0 to 10, and index i shows colour-table entry 80 + i. Index 5 fills four pixels
// of the middle row, which makes it the transparent index used below.
const U8 kIndex[H][W] = {{0, 1, 2, 3, 4}, {5, 5, 5, 5, 6}, {7, 8, 9, 10, 1}};
// Two pixels are hidden: top row column 2 and middle row column 4.
const U8 kMask[H][W] = {{0, 0, 15, 0, 0}, {0, 0, 0, 0, 15}, {0, 0, 0, 0, 0}};

// The high nibble comes first, and rows are not padded. The 15 values fill 8 bytes, so the last
// low nibble stays 0. For example, the top row starts 0x01, 0x23.
std::vector<U8> Packed(const U8 (*v)[W]) {  // two values per byte, rows running on
  std::vector<U8> out((W * H + 1) / 2, 0);
  for (int i = 0; i < W * H; i++) out[i / 2] |= (i % 2 == 0) ? U8(v[i / W][i % W] << 4) : v[i / W][i % W];
  return out;
}

std::vector<U8> Coded(const std::vector<U8>& packed) {
  // Coding gives up when not shorter; this picture is short, so code it
  // followed by zeros and let the decoder read only what it needs.
  std::vector<U8> raw = packed;
  raw.resize(raw.size() + 32, 0x00);
  std::vector<U8> out(raw.size(), 0);
  // The output buffer is as long as the padded input, and n is the coded length. The whole buffer
  // is returned, so the zeros after n are read only if the decoder asks for them.
  int n = U_RLE_NIBBLE_nCompress(raw.data(), out.data(), int(raw.size()));
  EXPECT_GT(n, 0);
  return out;
}

COLOR Palette(int i) { return gCOLOR_pcolColorTable[80 + i]; }

// The icon is put at (2, 2) with its rows flipped, so kIndex row r lands at y = 2 + (H - 1 - r).
// The top row goes to y = 4 and the bottom row to y = 2. Index -1 matches no pixel, so nothing is
// left out for transparency.
PixelSet Expected(bool masked, int transparentIndex) {
  PixelSet s;
  for (int r = 0; r < H; r++)
    for (int x = 0; x < W; x++) {
      if (masked && kMask[r][x] == 15) continue;
      if (kIndex[r][x] == transparentIndex) continue;
      s.insert({2 + x, 2 + (H - 1 - r)});
    }
  return s;
}

class IconTest : public ::testing::Test {
 protected:
  // The palette is set before every test, pointing at colour-table entry 80. The colour-table test
  // shows that a later table change is still seen.
  void SetUp() override { G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80); }
};

TEST_F(IconTest, EveryKindDecodesToThePicture) {
  // Kind 0: a BITMAP of 4-bit values, eight per word, stride a multiple of 8.
  std::vector<U32> words(8 * H / 8, 0), maskWords(8 * H / 8, 0);
  for (int r = 0; r < H; r++)
    for (int x = 0; x < W; x++) {
      // Pixel x of row r is nibble x + 8r, counted from the word's top nibble. For example, x = 1,
      // r = 0 shifts by 24, giving 0x01000000.
      words[(x + r * 8) / 8] |= U32(kIndex[r][x]) << ((7 - (x + r * 8) % 8) * 4);
      maskWords[(x + r * 8) / 8] |= U32(kMask[r][x]) << ((7 - (x + r * 8) % 8) * 4);
    }
  BITMAP data = {}, mask = {};
  data.pBuffer = words.data(), data.__u32PixelWidthOfBuffer = 8;
  mask.pBuffer = maskWords.data(), mask.__u32PixelWidthOfBuffer = 8;
  std::vector<U8> packed = Packed(kIndex), packedMask = Packed(kMask);
  std::vector<U8> coded = Coded(packed), codedMask = Coded(packedMask);
  const U8 transparent = 5;
  struct {
    ICON icon;
    bool masked;
    int transparentIndex;
  } const cases[] = {
      {{&data, nullptr, W, H, ICON_PADDED_BITMAPS}, false, -1},
      {{&data, &mask, W, H, ICON_PADDED_BITMAPS}, true, -1},
      {{packed.data(), nullptr, W, H, ICON_UNPADDED_BUFFERS}, false, -1},
      {{packed.data(), packedMask.data(), W, H, ICON_UNPADDED_BUFFERS}, true, -1},
      {{packed.data(), &transparent, W, H, ICON_TRANSPARENT_COLOR}, false, 5},
      {{coded.data(), nullptr, W, H, ICON_RLE_BUFFERS}, false, -1},
      {{coded.data(), codedMask.data(), W, H, ICON_RLE_BUFFERS}, true, -1},
      {{coded.data(), &transparent, W, H, ICON_RLE_TRANSPARENT_COLOR}, false, 5},
  };
  for (const auto& t : cases) {
    Canvas c(10, 8, 0x1111);
    POINT at = {2, 2};
    G_ICON_vPut(&c.bmp, &t.icon, &at);
    EXPECT_EQ(c.Drawn(0x1111), Expected(t.masked, t.transparentIndex)) << t.icon.eCompression;
    for (auto [x, y] : c.Drawn(0x1111)) {
      // Canvas y maps back to a picture row: y = 2 reads kIndex[2], and (2, 4) reads kIndex[0][0]
      // = 0.
      EXPECT_EQ(c.At(x, y), Palette(kIndex[H - 1 - (y - 2)][x - 2]));
    }
  }
  // Kinds 2 and 4 without their transparent index, unknown kinds: nothing.
  Canvas c(10, 8, 0x1111);
  POINT at = {2, 2};
  // The transparent kinds are given no index pointer, and the last entry is a kind number with no
  // decoder.
  const ICON none[] = {{packed.data(), nullptr, W, H, ICON_TRANSPARENT_COLOR},
                       {coded.data(), nullptr, W, H, ICON_RLE_TRANSPARENT_COLOR},
                       {packed.data(), nullptr, W, H, ICON_COMPRESSION(9)}};
  for (const ICON& i : none) G_ICON_vPut(&c.bmp, &i, &at);
  G_ICON_vDecompressAndPutIndirect(&c.bmp, nullptr, &at, G_ICON_vRot0PutPixel, nullptr);
  EXPECT_TRUE(c.Drawn(0x1111).empty());
  // A null icon reports width 0.
  EXPECT_EQ(G_ICON_u32GetWidth(nullptr), 0u);
  EXPECT_EQ(G_ICON_u32GetHeight(&none[0]), 3u);
  EXPECT_EQ(G_ICON_u32GetWidth(&none[0]), 5u);
}

TEST_F(IconTest, TransparentIndexOneLeavesItsPixelsAndIndexZeroUsesPaletteZero) {
  // The top row is indices 0 1, the bottom row 1 0. Put at (1, 1), the top row lands at y = 2.
  // Index 0 is drawn in palette colour 0, while index 1 leaves 0x1234 in place.
  const U8 values[] = {0x01, 0x10};  // 2 x 2: 0 1 / 1 0
  const U8 transparent = 1;
  std::vector<U8> coded = Coded(std::vector<U8>(values, values + 2));
  ICON icon = {coded.data(), &transparent, 2, 2, ICON_RLE_TRANSPARENT_COLOR};
  Canvas c(4, 4, 0x1234);
  POINT at = {1, 1};
  G_ICON_vPut(&c.bmp, &icon, &at);
  EXPECT_EQ(c.At(1, 2), Palette(0));
  EXPECT_EQ(c.At(2, 2), 0x1234);
  EXPECT_EQ(c.At(1, 1), 0x1234);
  EXPECT_EQ(c.At(2, 1), Palette(0));
}

TEST_F(IconTest, ThePaletteFollowsTheColourTable) {
  // Both nibbles are 5, so both pixels read colour-table entry 85. That entry is changed after
  // SetUp.
  const U8 values[] = {0x55};
  ICON icon = {values, nullptr, 2, 1, ICON_UNPADDED_BUFFERS};
  Canvas c(4, 4);
  POINT at = {0, 0};
  gCOLOR_pcolColorTable[85] = 0x0ACE;
  G_ICON_vPut(&c.bmp, &icon, &at);
  EXPECT_EQ(c.At(0, 0), 0x0ACE);
  EXPECT_EQ(c.At(1, 0), 0x0ACE);
}

TEST_F(IconTest, QuarterTurnsAndTheirChoiceFromAnAngle) {
  // The trailing 0 nibble is padding beyond the width of 3.
  const U8 values[] = {0x12, 0x30};  // 3 x 1: indices 1 2 3
  ICON icon = {values, nullptr, 3, 1, ICON_UNPADDED_BUFFERS};
  const POINT anchor = {10, 10};
  struct {
    G_ICON_ROTATION rot;
    POINT p1, p2, p3;
  } const turns[] = {
      {G_ICON_ROTATE_0, {10, 10}, {11, 10}, {12, 10}},
      {G_ICON_ROTATE_90, {10, 10}, {10, 9}, {10, 8}},  // clockwise
      {G_ICON_ROTATE_180, {10, 10}, {9, 10}, {8, 10}},
      {G_ICON_ROTATE_270, {10, 10}, {10, 11}, {10, 12}},  // counter-clockwise
      {G_ICON_ROTATION(7), {10, 10}, {11, 10}, {12, 10}},
  };
  // The anchor stays fixed for every turn. A 90-degree turn runs the row toward smaller y, 270
  // toward larger y, and the unknown value 7 draws like no turn.
  for (const auto& t : turns) {
    Canvas c(20, 20);
    G_ICON_vPutRotated(&c.bmp, &icon, &anchor, t.rot);
    EXPECT_EQ(c.At(t.p1.x, t.p1.y), Palette(1)) << t.rot;
    EXPECT_EQ(c.At(t.p2.x, t.p2.y), Palette(2)) << t.rot;
    EXPECT_EQ(c.At(t.p3.x, t.p3.y), Palette(3)) << t.rot;
  }
  struct {
    double angle;
    POINT p3;
  } const angles[] = {
      {0.79, {10, 8}}, {0.78, {12, 10}}, {-1.6, {12, 10}}, {3.2, {8, 10}}, {4.8, {10, 12}}, {5.6, {12, 10}},
  };
  // The expected pixels sit at the anchor, so this far-off centre does not move a 4-bit icon.
  const POINT unused = {100, 100};
  for (const auto& t : angles) {
    Canvas c(20, 20);
    G_ICON_vPutRotatedAngle(&c.bmp, &icon, &anchor, &unused, t.angle);
    EXPECT_EQ(c.At(t.p3.x, t.p3.y), Palette(3)) << t.angle;
    EXPECT_EQ(c.Drawn().size(), 3u) << t.angle;
  }
}

TEST_F(IconTest, ThirtyTwoBitIconsGoToTheImagePuts) {
  // There are two RGBA records: opaque red, which gives 0xF800, and green at alpha 128, which is
  // blended.
  const U8 records[] = {255, 0, 0, 255, 0, 255, 0, 128};
  ICON icon = {records, nullptr, 2, 1, ICON_PNG_IMAGE32};
  Canvas c(6, 6), d(6, 6);
  POINT at = {1, 1}, centre = {0, 0};
  G_ICON_vPut(&c.bmp, &icon, &at);
  G_IMAGE32_vPutOld(&d.bmp, &icon, &at);
  EXPECT_EQ(c.At(1, 1), 0xF800);
  EXPECT_EQ(c.Drawn(), d.Drawn());
  EXPECT_EQ(c.At(2, 1), d.At(2, 1));
  c.Fill(0);
  G_ICON_vPutRotatedAngle(&c.bmp, &icon, &at, &centre, 0.0);
  EXPECT_EQ(c.At(1, 1), 0xF800);
  c.Fill(0);
  // The 32-bit kind is left out of the quarter-turn put, so the canvas stays unchanged.
  G_ICON_vPutRotated(&c.bmp, &icon, &at, G_ICON_ROTATE_90);  // not drawn by the quarter turns
  EXPECT_TRUE(c.Drawn().empty());
}

// A compiled-in icon put from its kept rows draws what the plain put draws,
// on every later put too, through the clip and past the bitmap's edges; an
// icon of another size over the same data is not mistaken for it.
TEST_F(IconTest, StaticIconsPutFromTheirKeptRowsAsThePlainPut) {
  // Four RGBA records, read as 2 x 2 or as 4 x 1.
  static const U8 records[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 40, 9, 9, 9, 0};
  static const ICON small = {records, nullptr, 2, 2, ICON_PNG_IMAGE32};
  static const ICON wide = {records, nullptr, 4, 1, ICON_PNG_IMAGE32};
  ASSERT_EQ(WaypointStart_icon.eCompression, ICON_PNG_IMAGE32);
  // The small icon is listed twice, so its second put uses rows kept from the first.
  const ICON* const icons[] = {&WaypointStart_icon, &Waypoint_dctr_icon, &small, &wide, &small};
  // These anchors fall inside, across the left edge, past the clip's lower right, and across the
  // top.
  const POINT places[] = {{4, 3}, {-5, 2}, {30, 25}, {12, -8}};
  for (const ICON* pIcon : icons)
    for (const POINT& at : places) {
      Canvas want(40, 32, 0x3A6B), got(40, 32, 0x3A6B);
      for (Canvas* c : {&want, &got}) {
        c->SetClip(1, 2, 33, 28);
        // A diagonal of varied colours gives blended pixels different backgrounds under each icon.
        for (int i = 0; i < 40; i++) c->Set(i, i % 32, COLOR(0x841 * i));
      }
      G_ICON_vPut(&want.bmp, pIcon, &at);
      G_ICON_vPutStatic(&got.bmp, pIcon, &at);
      ASSERT_EQ(0, std::memcmp(want.Pixels(), got.Pixels(), want.Count() * sizeof(COLOR)))
          << pIcon->nWidth << "x" << pIcon->nHeight << " at " << at.x << "," << at.y;
    }
}

TEST_F(IconTest, IconsNearTheCoordinateLimitsStayInsideTheClip) {
  const U8 values[] = {0x12, 0x34, 0x56, 0x78};
  ICON icon = {values, nullptr, 4, 2, ICON_UNPADDED_BUFFERS};
  Canvas c(20, 20, 0x0841);
  c.SetClip(3, 3, 15, 15);
  // Anchors at the 32-bit extremes are tried, where adding the icon's width or height leaves the
  // int range. Each anchor is put in all four turns.
  for (PIXEL x : {INT32_MIN, -2, 0, 14, INT32_MAX - 1, INT32_MAX})
    for (PIXEL y : {INT32_MIN, 1, 15, INT32_MAX}) {
      POINT at = {x, y};
      for (int r = 0; r < 4; r++) G_ICON_vPutRotated(&c.bmp, &icon, &at, G_ICON_ROTATION(r));
    }
  // Across all these puts, no pixel outside the clip may change from 0x0841.
  EXPECT_EQ(c.ChangedOutsideClip(0x0841), 0u);
}

}  // namespace

}  // namespace test_icon
