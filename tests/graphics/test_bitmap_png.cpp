// The PNG dump helper of the pixel tests: what it writes reads back the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "support/png_dump.h"
#include "support/paths.h"

namespace test_bitmap_png {

namespace {

std::string TempPath(const char* zName) {
  return std::string(SUPPORT_zBinaryDir()) + "/" + zName + "_" + std::to_string(getpid()) + ".png";
}

TEST(PngDump, RoundTripKeepsEveryRgb565ValueAndRowOrder) {
  // 7 x 5 picture with a stride of 9, every field value represented.
  const int w = 7, h = 5;
  const size_t stride = 9;
  std::vector<uint16_t> pixels(stride * h, 0xDEAD);
  uint16_t v = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) pixels[y * stride + x] = v += 0x0F3B;
  for (bool bottomFirst : {false, true}) {
    std::string path = TempPath(bottomFirst ? "png_bottom" : "png_top");
    ASSERT_TRUE(PNGDUMP_bWrite(path.c_str(), w, h, pixels.data(), stride, bottomFirst));
    PNGDUMP_IMAGE img;
    ASSERT_TRUE(PNGDUMP_bRead(path.c_str(), &img));
    EXPECT_EQ(img.nWidth, w);
    EXPECT_EQ(img.nHeight, h);
    EXPECT_EQ(PNGDUMP_nCompare(img, w, h, pixels.data(), stride, bottomFirst, 0), 0);
    int memRow0 = bottomFirst ? h - 1 : 0;  // the PNG's top row
    EXPECT_EQ(img.au16Pixels[0], pixels[memRow0 * stride]);
    pixels[stride + 2] ^= 1;  // one changed pixel is counted
    EXPECT_EQ(PNGDUMP_nCompare(img, w, h, pixels.data(), stride, bottomFirst, 0), 1);
    pixels[stride + 2] ^= 1;
    EXPECT_EQ(PNGDUMP_nCompare(img, w + 1, h, pixels.data(), stride, bottomFirst, 0), -1);
    unlink(path.c_str());
  }
  // All 65536 values survive the 8-bit widening.
  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; i++) all[i] = static_cast<uint16_t>(i);
  std::string path = TempPath("png_all");
  ASSERT_TRUE(PNGDUMP_bWrite(path.c_str(), 256, 256, all.data(), 256, false));
  PNGDUMP_IMAGE img;
  ASSERT_TRUE(PNGDUMP_bRead(path.c_str(), &img));
  EXPECT_EQ(img.au16Pixels, all);
  unlink(path.c_str());
}

// A reference of a flat field with a white square in it: the pixel (4, 4)
// is inside the square, (1, 1) in the flat field, and (3, 3) on the square's
// edge. Each case changes one pixel of the drawing.
TEST(PngDump, EdgePixelsMayBeTheAllowedStepsOffAndNothingElse) {
  constexpr int w = 8, h = 8;
  constexpr uint16_t kField = 0x4A7F, kWhite = 0xFFFF;  // the field's blue is 31
  PNGDUMP_IMAGE ref;
  ref.nWidth = w;
  ref.nHeight = h;
  ref.au16Pixels.assign(w * h, kField);
  for (int y = 3; y < 6; y++)
    for (int x = 3; x < 6; x++) ref.au16Pixels[y * w + x] = kWhite;
  const uint16_t kOneEach = 0x0821;  // one step of red, green and blue
  struct Case {
    const char* zWhat;
    int x, y;
    uint16_t u16Drawn;
    long nExact, nOneStep;  // the count with 0 and with 1 edge step
  } cases[] = {
      {"edge, one step of each field", 3, 3, uint16_t(kWhite - kOneEach), 1, 0},
      {"edge, one step of green only", 3, 3, uint16_t(kWhite - 0x0020), 1, 0},
      {"edge, two steps of red", 3, 3, uint16_t(kWhite - 0x1000), 1, 1},
      {"edge of the field, one step down", 2, 2, uint16_t(kField - kOneEach), 1, 0},
      {"flat field, one step", 1, 1, uint16_t(kField - 0x0001), 1, 1},
      {"inside the square, one step", 4, 4, uint16_t(kWhite - 0x0001), 1, 1},
      // One apart as 16-bit words, but blue from 31 to 0 and green up one.
      {"edge, blue carried into green", 2, 2, uint16_t(kField + 1), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    std::vector<uint16_t> drawn = ref.au16Pixels;
    drawn[c.y * w + c.x] = c.u16Drawn;
    EXPECT_EQ(PNGDUMP_nCompare(ref, w, h, drawn.data(), w, false, 0), c.nExact);
    EXPECT_EQ(PNGDUMP_nCompare(ref, w, h, drawn.data(), w, false, 1), c.nOneStep);
  }
}

TEST(PngDump, RejectsWhatItCannotRead) {
  PNGDUMP_IMAGE img;
  EXPECT_FALSE(PNGDUMP_bRead("/nonexistent/none.png", &img));
  std::string path = TempPath("png_bad");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("not a png", f);
  fclose(f);
  EXPECT_FALSE(PNGDUMP_bRead(path.c_str(), &img));
  unlink(path.c_str());
  uint16_t px = 0;
  EXPECT_FALSE(PNGDUMP_bWrite(path.c_str(), 0, 1, &px, 1, false));
}

TEST(PngDump, ReadsEveryFilterType) {
  // A 3 x 4 picture whose rows are filtered with Sub, Paeth, Up and Average by hand.
  // Row 0 = (8,4,8) (16,8,16) (24,12,24).
  std::vector<uint8_t> raw = {
      1, 8, 4, 8, 8, 4, 8, 8, 4, 8,  // Sub: deltas from the left pixel
      4, 8, 8, 8, 8, 8, 8, 8, 8, 8,  // Paeth: 8 more than the predictor
      2, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // Up: 4 more than row 1
      3, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Average of left and above
  };
  // Row 1's predictor is the pixel above for the first pixel (no left
  // neighbour) and the left pixel after it, so row 1 = (16,12,16) (24,20,24)
  // (32,28,32); row 2 = row 1 + 4; row 3 = (10,8,10) (19,16,19) (27,24,27).
  uLongf zSize = compressBound(raw.size());
  std::vector<uint8_t> z(zSize);
  ASSERT_EQ(compress(z.data(), &zSize, raw.data(), raw.size()), Z_OK);
  z.resize(zSize);
  auto be32 = [](std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
  };
  auto chunk = [&](std::vector<uint8_t>& o, const char* t, const std::vector<uint8_t>& d) {
    be32(o, d.size());
    size_t start = o.size();
    o.insert(o.end(), t, t + 4);
    o.insert(o.end(), d.begin(), d.end());
    be32(o, crc32(0, o.data() + start, o.size() - start));
  };
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  be32(ihdr, 3);
  be32(ihdr, 4);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(file, "IHDR", ihdr);
  chunk(file, "IDAT", z);
  chunk(file, "IEND", {});
  std::string path = TempPath("png_filters");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
  PNGDUMP_IMAGE img;
  ASSERT_TRUE(PNGDUMP_bRead(path.c_str(), &img));
  auto rgb = [](int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  };
  std::vector<uint16_t> expected = {rgb(8, 4, 8),    rgb(16, 8, 16),  rgb(24, 12, 24), rgb(16, 12, 16),
                                    rgb(24, 20, 24), rgb(32, 28, 32), rgb(20, 16, 20), rgb(28, 24, 28),
                                    rgb(36, 32, 36), rgb(10, 8, 10),  rgb(19, 16, 19), rgb(27, 24, 27)};
  EXPECT_EQ(img.au16Pixels, expected);
  unlink(path.c_str());
}

}  // namespace

}  // namespace test_bitmap_png
