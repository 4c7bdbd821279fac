// Run-length coders: the nibble stream of the 4-bit icons and the byte coder,
// their exact formats and round trips on varied data.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/u_rle.h"
#include "graphics/u_rle_nibble.h"

namespace test_rle {

namespace {

std::vector<U8> Decode(const std::vector<U8>& stream, size_t n) {
  NIBBLE_RLE_STATE st;
  U_RLE_NIBBLE_vInit(&st, stream.data());
  std::vector<U8> out;
  for (size_t i = 0; i < n; i++) out.push_back(U_RLE_NIBBLE_u8GetNext(&st));
  return out;
}

TEST(RleNibble, DecodesTheStreamFormat) {
  struct {
    std::vector<U8> stream;
    std::vector<U8> values;
  } const cases[] = {
      {{0xF0, 0x00}, {0, 0, 0}},                     // the low half of byte 0 is the first value
      {{0xF1, 0xF3, 0x50}, {1, 5, 5, 5, 5, 0}},      // marker, count 3, value 5
      {{0xFF, 0x00}, {15, 0}},                       // marker, 0: the marker once
      {{0xFF, 0x2A}, {15, 15, 15, 10}},              // marker, 2: three times
      {{0xFF, 0x92, 0x70}, std::vector<U8>(19, 7)},  // count (9 - 8) * 16 + 2 = 18
  };
  for (const auto& t : cases) EXPECT_EQ(Decode(t.stream, t.values.size()), t.values);
}

TEST(RleNibble, CodesTheExampleAndGivesUpWhenNotShorter) {
  std::vector<U8> in(16, 0x11), out(16, 0xEE);
  ASSERT_EQ(U_RLE_NIBBLE_nCompress(in.data(), out.data(), 16), 3);
  // Marker 0 (absent values: the lowest), then 0, 9, 15, 1: 32 ones.
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x9F);
  EXPECT_EQ(out[2] & 0xF0, 0x10);
  EXPECT_TRUE(U_RLE_NIBBLE_bVerify(in.data(), out.data(), 16));

  std::vector<U8> noisy = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(U_RLE_NIBBLE_nCompress(noisy.data(), out.data(), 4), -1);
  EXPECT_EQ(U_RLE_NIBBLE_nCompress(nullptr, out.data(), 0), 1);
  // Runs of the marker value itself: marker, run - 1.
  std::vector<U8> markers = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x11, 0x11, 0x11};
  std::vector<U8> coded(12);
  int n = U_RLE_NIBBLE_nCompress(markers.data(), coded.data(), 12);
  ASSERT_GT(n, 0);
  EXPECT_EQ(coded[0] >> 4, 2);  // 2 never occurs: the least frequent, lowest value
  EXPECT_TRUE(U_RLE_NIBBLE_bVerify(markers.data(), coded.data(), 12));
  coded[1] ^= 0x01;
  EXPECT_FALSE(U_RLE_NIBBLE_bVerify(markers.data(), coded.data(), 12));
}

TEST(RleNibble, RoundTripsVariedData) {
  std::mt19937 rng(1);
  for (int trial = 0; trial < 400; trial++) {
    const int n = 1 + int(rng() % 300);
    std::vector<U8> in(n);
    const int style = trial % 4;
    for (int i = 0; i < n; i++) {
      switch (style) {
        case 0:
          in[i] = U8(rng());
          break;  // noise
        case 1:
          in[i] = (i / (1 + trial % 40)) % 2 ? 0x33 : 0x77;
          break;  // long runs
        case 2:
          in[i] = U8((rng() % 3) * 0x11);
          break;  // few values
        case 3:
          in[i] = i < n / 2 ? 0xFF : U8(rng() % 2 ? 0xF0 : 0x0F);
          break;
      }
    }
    std::vector<U8> coded(n, 0), back(n, 0);
    int len = U_RLE_NIBBLE_nCompress(in.data(), coded.data(), n);
    if (len < 0) continue;  // coding would not be shorter
    ASSERT_LT(len, n);
    ASSERT_TRUE(U_RLE_NIBBLE_bVerify(in.data(), coded.data(), n)) << trial;
    coded.resize(n + 2, 0);  // the decoder may look at the byte after a run's end
    U_RLE_NIBBLE_vDecompress(back.data(), coded.data(), n);
    ASSERT_EQ(back, in) << trial;
  }
}

std::vector<unsigned char> Compress(std::vector<unsigned char> in) {
  std::vector<unsigned char> out(in.size() + in.size() / 256 + 1);
  out.resize(U_RLE_Compress(in.data(), out.data(), unsigned(in.size())));
  return out;
}

TEST(RleByte, CodesTheTokenForms) {
  struct {
    std::vector<unsigned char> in, out;
  } const cases[] = {
      {{0x41}, {0x00, 0x41}},
      {{0x00}, {0x01, 0x00}},
      {std::vector<unsigned char>(10, 0x07), {0x00, 0x00, 9, 0x07}},
      {std::vector<unsigned char>(300, 0x07), {0x00, 0x00, 0x81, 0x2B, 0x07}},
      {{0x41, 0x00, 0x00, 0x00, 0x42, 0x42, 0x42}, {0x01, 0x41, 0x00, 0x00, 0x00, 0x42, 0x42, 0x42}},
      {{0x05, 0x01, 0x01, 0x01}, {0x00, 0x05, 0x01, 0x01, 0x01}},
  };
  for (const auto& t : cases) EXPECT_EQ(Compress(t.in), t.out);
  // Marker bytes: with every value present, 0x00 is the marker (fewest, and
  // lowest among equals); three in a row are marker, 2, one alone marker, 0.
  std::vector<unsigned char> m;
  auto ramp = [&] {
    for (int v = 1; v < 256; v++) m.push_back((unsigned char)v);
  };
  ramp(), m.insert(m.end(), {0, 0, 0}), ramp(), m.push_back(0), ramp(), ramp();
  std::vector<unsigned char> coded = Compress(m);
  ASSERT_EQ(coded.size(), 1 + 255 + 2 + 255 + 2 + 255 + 255);
  EXPECT_EQ(coded[0], 0x00);
  EXPECT_EQ(coded[256], 0x00);
  EXPECT_EQ(coded[257], 0x02);
  EXPECT_EQ(coded[513], 0x00);
  EXPECT_EQ(coded[514], 0x00);
  std::vector<unsigned char> back(m.size());
  U_RLE_Uncompress(coded.data(), back.data(), unsigned(coded.size()));
  EXPECT_EQ(back, m);
  EXPECT_EQ(U_RLE_Compress(nullptr, nullptr, 0), 0u);
}

TEST(RleByte, RoundTripsVariedDataWithinTheWorstCase) {
  std::mt19937 rng(2);
  for (int trial = 0; trial < 300; trial++) {
    const size_t n = 1 + rng() % (trial < 250 ? 2000 : 100000);
    std::vector<unsigned char> in(n);
    for (size_t i = 0; i < n; i++) {
      switch (trial % 4) {
        case 0:
          in[i] = (unsigned char)rng();
          break;
        case 1:
          in[i] = (unsigned char)((i / (1 + trial)) % 3);
          break;  // runs, splits past 32768
        case 2:
          in[i] = (unsigned char)(rng() % 2 ? 0 : rng() % 4);
          break;
        case 3:
          in[i] = (unsigned char)(i % 256);
          break;  // every value, marker included
      }
    }
    std::vector<unsigned char> coded = Compress(in);
    ASSERT_LE(coded.size(), n + n / 256 + 1);
    std::vector<unsigned char> back(n);
    U_RLE_Uncompress(coded.data(), back.data(), unsigned(coded.size()));
    ASSERT_EQ(back, in) << trial;
  }
}

}  // namespace

}  // namespace test_rle
