// Column resampling: shrinking by run means, stretching by interpolation,
// zeros beyond the valid input, and the reads it never makes.
#include <gtest/gtest.h>

#include <vector>

#include "sonarview/s_fresample.h"

namespace test_fresample {

namespace {

std::vector<U8> resample(const std::vector<U8>& in, U32 u32In, U32 u32Extent, U32 u32Out) {
  std::vector<U8> out(u32Out, 0xEE);
  S_FRESAMPLE_vFastResample(in.data(), u32In, u32Extent, out.data(), u32Out);
  return out;
}

TEST(Resample, TheFiveShapesOfAColumn) {
  // Stretch 4 to 8: the last position would read past the span and takes
  // the last sample instead.
  EXPECT_EQ(resample({0, 64, 128, 255}, 4, 4, 8), (std::vector<U8>{0, 32, 64, 96, 128, 191, 255, 255}));
  // Shrink 8 to 4: runs [0..2], [3..4], [5..6], [7].
  const std::vector<U8> eight{10, 20, 30, 40, 50, 60, 70, 80};
  EXPECT_EQ(resample(eight, 8, 8, 4), (std::vector<U8>{20, 45, 65, 80}));
  // Shrink with only three valid samples.
  EXPECT_EQ(resample(eight, 8, 3, 4), (std::vector<U8>{20, 0, 0, 0}));
  // Equal lengths: a copy, zeros past the extent.
  std::vector<U8> span(480);
  for (size_t i = 0; i < span.size(); ++i) span[i] = static_cast<U8>(i | 1);
  const std::vector<U8> copied = resample(span, 480, 300, 480);
  EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + 300, span.begin()));
  EXPECT_EQ(std::count(copied.begin() + 300, copied.end(), 0), 180);
  // Stretch 100 to 480 with 50 valid: interpolation stops at the first
  // position at or past sample 50, the next takes sample 49, then zeros.
  std::vector<U8> hundred(50);
  for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<U8>(100 + i);
  const std::vector<U8> out = resample(hundred, 100, 50, 480);
  const U32 ratio = 100 * 32768 / 480;
  U32 last = 0;
  for (U32 i = 1; i < 480; ++i) {
    if (((i * ratio) >> 15) >= 50) {
      last = i;
      break;
    }
  }
  ASSERT_GT(last, 0u);
  EXPECT_EQ(out[last], 149);
  EXPECT_EQ(out[last + 1], 149);
  for (U32 i = last + 2; i < 480; ++i) ASSERT_EQ(out[i], 0) << i;
  for (U32 i = 0; i < last; ++i) {
    const U32 x = i * ratio;
    const U32 p = x >> 15;
    const U32 w = x & 0x7FFF;
    const U32 next = std::min<U32>(p + 1, 49);
    ASSERT_EQ(out[i], static_cast<U8>(((32768 - w) * hundred[p] + w * hundred[next]) >> 15)) << i;
  }
}

TEST(Resample, LongRunsAverageInFullAndNothingReadsOutsideTheData) {
  // 600 samples into 2: runs of 300, which a 16-bit sum and an 8-bit count
  // would get wrong.
  std::vector<U8> flat(600, 200);
  EXPECT_EQ(resample(flat, 600, 600, 2), (std::vector<U8>{200, 200}));
  std::vector<U8> ramp(512);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<U8>(i / 2);
  EXPECT_EQ(resample(ramp, 512, 512, 2), (std::vector<U8>{63, 191}));
  // No valid sample: zeros everywhere, however it is cut.
  const std::vector<U8> none;
  EXPECT_EQ(resample({9, 9}, 2, 0, 5), (std::vector<U8>(5, 0)));
  EXPECT_EQ(resample({9, 9}, 0, 0, 5), (std::vector<U8>(5, 0)));
  EXPECT_EQ(resample({9, 9, 9, 9}, 4, 0, 2), (std::vector<U8>(2, 0)));
  // An extent beyond the span counts as the span.
  EXPECT_EQ(resample({10, 20, 30, 40, 99}, 4, 5, 2), (std::vector<U8>{20, 40}));
  // One output sample.
  EXPECT_EQ(resample({10, 20, 30}, 3, 3, 1), (std::vector<U8>{20}));
  EXPECT_EQ(resample({10}, 0, 1, 1), (std::vector<U8>{0}));
}

TEST(Resample, FindMaxAndAverageOverInclusiveRanges) {
  std::vector<U8> d(300, 1);
  d[299] = 255;
  EXPECT_EQ(S_FRESAMPLE_u8FindMax(&d[0], &d[299]), 255);
  EXPECT_EQ(S_FRESAMPLE_u8FindMax(&d[0], &d[298]), 1);
  EXPECT_EQ(S_FRESAMPLE_u8FindMax(&d[5], &d[4]), 0);
  EXPECT_EQ(S_FRESAMPLE_u8FindAvg(&d[0], &d[299]), (299 + 255) / 300);
  EXPECT_EQ(S_FRESAMPLE_u8FindAvg(&d[299], &d[299]), 255);
  EXPECT_EQ(S_FRESAMPLE_u8FindAvg(&d[5], &d[4]), 0);
}

}  // namespace

}  // namespace test_fresample
