// The sample-conditioning stages of one ping: running average, 2-of-2
// filter, noise removal, time-varied gain and its curves, and the filters
// nothing calls yet (noise measure, matched filter, medians).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "sonar/s_filter.h"
#include "sonar/s_matchedfilter.h"
#include "sonar/s_noise.h"
#include "sonar/s_tvg.h"
#include "sonar/u_median.h"

namespace test_sample_filters {

namespace {

// A descriptor over caller-owned samples.
PING_DESCRIPTOR ping(std::vector<U8>& raw, U32 u32FrequencyHz, U32 u32PeriodUs = 26) {
  // The descriptor stores raw.data(), so the vector must outlive it and must not be resized while
  // it is in use; every field not set below stays zero.
  PING_DESCRIPTOR p{};
  p.pu8RawSonarData = raw.data();
  p.u32NumberOfSamples = static_cast<U32>(raw.size());
  p.u32SamplePeriodMicroSeconds = u32PeriodUs;
  p.u32TransmitFrequencyHertz = u32FrequencyHz;
  return p;
}

TEST(SampleFilters, SteadyEchoSettlesBelowItselfThroughTheTruncatingAverage) {
  struct CASE {
    U8 u8Echo;
    U8 u8Settled;
  };
  // The expected values match a truncated step (2 x avg + echo) / 3 from 0: for 90 the average
  // climbs 30, 50, 63, 72, ... and stops at 88, where (176 + 90) / 3 = 88.67 truncates back to 88;
  // for 255, (506 + 255) / 3 truncates to 253.
  for (const CASE c : {CASE{90, 88}, CASE{200, 198}, CASE{0, 0}, CASE{255, 253}}) {
    S_FILTER_vInitExponentialAverageData();
    std::array<U8, 4> raw{};
    raw.fill(c.u8Echo);
    std::array<U8, 4> out{};
    // Two hundred passes are far more than any case needs to settle, so the result no longer
    // depends on the count.
    for (int i = 0; i < 200; ++i) S_FILTER_vGetExponentialAverageData(4, 1, raw.data(), out.data(), 3);
    EXPECT_EQ(out[0], c.u8Settled) << +c.u8Echo;
    // The last of the four samples is checked as well, so the whole row is averaged and not only
    // its first sample.
    EXPECT_EQ(out[3], c.u8Settled) << +c.u8Echo;
  }
  // Each beam keeps its own average.
  std::array<U8, 1> raw{{90}};
  std::array<U8, 1> out{};
  S_FILTER_vGetExponentialAverageData(1, 0, raw.data(), out.data(), 3);
  // Beam 0 was untouched since the last init, so its first sample gives 90 / 3 = 30 while beam 1
  // keeps its settled value.
  EXPECT_EQ(out[0], 30);
}

TEST(SampleFilters, AveragingFactorOfOneOrZeroOrABadBeamLeavesTheOutputUntouched) {
  std::array<U8, 2> raw{{100, 100}};
  for (U8 f : {U8{0}, U8{1}}) {
    std::array<U8, 2> out{{7, 7}};
    S_FILTER_vGetExponentialAverageData(2, 1, raw.data(), out.data(), f);
    EXPECT_EQ(out[0], 7) << +f;
  }
  std::array<U8, 2> out{{7, 7}};
  // Beam 5 lies outside the beams the averager keeps, so the marker 7 in out survives.
  S_FILTER_vGetExponentialAverageData(2, 5, raw.data(), out.data(), 3);
  EXPECT_EQ(out[1], 7);
}

TEST(SampleFilters, TwoOfTwoHoldsARiseOfAQuarterAtThePreviousLevel) {
  struct CASE {
    U8 u8New;
    BOOLEAN bMin;
    U8 u8Out;
  };
  // clang-format off
  const CASE cases[] = {{124, FALSE, 124}, {125, FALSE, 100}, {255, FALSE, 100}, {50, FALSE, 50},
                        {124, TRUE, 100}, {50, TRUE, 50}};
  // clang-format on
  for (const CASE& c : cases) {
    std::array<U8, 1> in{{c.u8New}};
    std::array<U8, 1> prev{{100}};
    std::array<U8, 1> out{};
    // With a previous 100 the limit is 100 x 5 / 4 = 125: a new 124 passes, while 125 or 255 shows
    // the previous 100, and drops pass. With bMin TRUE the smaller value is shown, so 124 also
    // shows 100.
    S_FILTER_v2of2Filter(1, in.data(), prev.data(), out.data(), c.bMin);
    EXPECT_EQ(out[0], c.u8Out) << +c.u8New << " min " << +c.bMin;
    // The previous buffer is overwritten whatever was output, so the next ping compares against
    // this one.
    EXPECT_EQ(prev[0], c.u8New) << "the new ping replaces the previous one";
  }
  // A previous 0 lets nothing through: (0 x 5) / 4 is 0.
  std::array<U8, 1> in{{0}};
  std::array<U8, 1> prev{{0}};
  std::array<U8, 1> out{{9}};
  S_FILTER_v2of2Filter(1, in.data(), prev.data(), out.data(), FALSE);
  EXPECT_EQ(out[0], 0);
}

TEST(SampleFilters, NoiseRemovalZeroesWhereTheReferenceIsBelowTheLevel) {
  const std::array<U8, 4> ref{{0, 9, 10, 200}};
  std::array<U8, 4> data{{1, 2, 3, 4}};
  // The same buffer is passed as source and destination, so the removal works in place.
  S_FILTER_vNoiseRemoval(4, ref.data(), data.data(), data.data(), 0);
  EXPECT_EQ(data, (std::array<U8, 4>{{1, 2, 3, 4}})) << "level 0 changes nothing";
  // References 0 and 9 are below 10 and zero their samples; 10 equals the level and keeps its
  // sample.
  S_FILTER_vNoiseRemoval(4, ref.data(), data.data(), data.data(), 10);
  EXPECT_EQ(data, (std::array<U8, 4>{{0, 0, 3, 4}}));
}

TEST(SampleFilters, CombinedFilterStoresZeroBelowTheLevel) {
  const std::array<U8, 3> raw{{5, 124, 125}};
  std::array<U8, 3> prev{{100, 100, 100}};
  std::array<U8, 3> out{};
  // Raw 5 is below level 10 and gives 0; 124 passes against a previous 100, while 125 is held at
  // 100.
  S_FILTER_vFilterAndNoiseRemoval(3, raw.data(), out.data(), prev.data(), TRUE, 10);
  EXPECT_EQ(out, (std::array<U8, 3>{{0, 124, 100}}));
  // The previous buffer takes the ping after noise removal: 5 is stored as 0, the others as raw.
  EXPECT_EQ(prev, (std::array<U8, 3>{{0, 124, 125}}));
  // This pass compares against the stored {0, 124, 125}, so 125 is no longer a rise and passes.
  S_FILTER_vFilterAndNoiseRemoval(3, raw.data(), out.data(), prev.data(), FALSE, 10);
  EXPECT_EQ(out, (std::array<U8, 3>{{0, 124, 125}}));
}

// The attenuation in force at an echo time: the first step whose end is not
// before it.
U32 attenuationAt(const RLE_TVG_DESCRIPTOR* pCurve, U64 t) {
  // u64End accumulates step lengths, so with steps of 40 and 68 us, t = 40 still falls in step 0,
  // t = 41 falls in step 1, and t = 108 is the last time in step 1.
  U64 u64End = 0;
  for (U32 i = 0; i < pCurve->u32TableLength; ++i) {
    u64End += pCurve->pAttDepthTable[i].u32RunLengthMicroSeconds;
    if (t <= u64End) return pCurve->pAttDepthTable[i].u8Attenuation;
  }
  // A time past the curve's whole span keeps the last step's attenuation.
  return pCurve->pAttDepthTable[pCurve->u32TableLength - 1].u8Attenuation;
}

TEST(GainCurves, EachCurveHasItsAttenuationAtTheMarkedTimesAndFalls) {
  const U64 times[12] = {0, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000};
  struct CURVE {
    const char* zName;
    const RLE_TVG_DESCRIPTOR* pCurve;
    U64 u64Span;
    U32 au32Marks[12];
  };
  // clang-format off
  const CURVE curves[] = {
      {"50 kHz", pTvg50kHzTable, 1011759, {200, 200, 200, 186, 146, 131, 117, 95, 78, 61, 42, 20}},
      {"83 kHz", pTvg83kHzTable, 1011759, {195, 175, 133, 114, 93, 78, 64, 45, 31, 17, 4, 4}},
      {"200 kHz", pTvg200kHzTable, 1011759, {195, 175, 133, 114, 93, 78, 64, 45, 31, 17, 4, 4}},
      {"83 kHz ice", pTvg83kHzTableIceMode, 1008359, {190, 190, 190, 172, 130, 100, 81, 62, 48, 34, 20, 16}},
      {"200 kHz ice", pTvg200kHzTableIceMode, 1011759, {190, 184, 142, 123, 93, 64, 49, 30, 24, 19, 14, 13}},
  };
  // clang-format on
  for (const CURVE& c : curves) {
    SCOPED_TRACE(c.zName);
    // All five curves have 198 steps and share the first four and the last step lengths; only the
    // 83 kHz ice curve has a different total span.
    ASSERT_EQ(c.pCurve->u32TableLength, 198u);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(attenuationAt(c.pCurve, times[i]), c.au32Marks[i]) << times[i] << " us";
    const ATT_DEPTH_PAIR* p = c.pCurve->pAttDepthTable;
    EXPECT_EQ(p[0].u32RunLengthMicroSeconds, 40u);
    EXPECT_EQ(p[1].u32RunLengthMicroSeconds, 68u);
    EXPECT_EQ(p[2].u32RunLengthMicroSeconds, 34u);
    EXPECT_EQ(p[3].u32RunLengthMicroSeconds, 17u);
    EXPECT_EQ(p[197].u32RunLengthMicroSeconds, 136000u);
    U64 u64Span = 0;
    for (U32 i = 0; i < 198; ++i) {
      u64Span += p[i].u32RunLengthMicroSeconds;
      if (i > 0) {
        EXPECT_LE(p[i].u8Attenuation, p[i - 1].u8Attenuation) << "step " << i;
      }
    }
    EXPECT_EQ(u64Span, c.u64Span);
  }
  // The 200 kHz and 83 kHz descriptors point at one table, which is why their marks are identical.
  EXPECT_EQ(pTvg200kHzTable->pAttDepthTable, pTvg83kHzTable->pAttDepthTable) << "one curve for both";
}

TEST(Gain, FrequencyAndIceModeChooseTheCurve) {
  struct CASE {
    U32 u32Hz;
    BOOLEAN bIce;
    const RLE_TVG_DESCRIPTOR* pCurve;
  };
  // Below 60000 Hz the 50 kHz curve is used even in ice mode, 60000 to 99999 Hz selects 83 kHz,
  // and 100000 Hz and up selects 200 kHz. Only those two higher bands have ice variants.
  const CASE cases[] = {{50000, FALSE, pTvg50kHzTable},       {59999, TRUE, pTvg50kHzTable},
                        {60000, FALSE, pTvg83kHzTable},       {75000, FALSE, pTvg83kHzTable},
                        {99999, TRUE, pTvg83kHzTableIceMode}, {100000, FALSE, pTvg200kHzTable},
                        {455000, FALSE, pTvg200kHzTable},     {455000, TRUE, pTvg200kHzTableIceMode}};
  for (const CASE& c : cases) {
    // Ice mode is global state, so it is set on every case and cleared afterwards to keep later
    // tests in open water.
    S_TVG_vSetIceMode(c.bIce);
    EXPECT_EQ(S_TVG_pSelectCurve(c.u32Hz), c.pCurve) << c.u32Hz << " ice " << +c.bIce;
  }
  S_TVG_vSetIceMode(FALSE);
}

TEST(Gain, TakesTheCurveAndTheSurfaceSlopeOffEachSample) {
  S_TVG_vSetIceMode(FALSE);
  std::vector<U8> raw(400, 255);
  std::vector<U8> out(400, 7);
  // At 200 kHz the first curve step attenuates 195, the mark at time 0.
  PING_DESCRIPTOR p = ping(raw, 200000);
  // Slope 90 (level 1, fresh) on the first step of 195: 285, above 255.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 1, TRUE, WATER_FRESH, 0);
  EXPECT_EQ(out[0], 0);
  // Without suppression the curve alone: 255 - 195.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 1, FALSE, WATER_FRESH, 0);
  EXPECT_EQ(out[0], 60);
  // Deep salt water, level 10 has slope 0: the curve alone.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 10, TRUE, WATER_SALT_DEEP, 0);
  EXPECT_EQ(out[0], 60);
  // A negative slope (level 10, fresh: -40) never adds gain below 0.
  std::vector<U8> weak(400, 30);
  S_TVG_TvgRawSonar(&p, weak.data(), out.data(), 10, TRUE, WATER_FRESH, 1);
  EXPECT_EQ(out[0], 30) << "scale 1 leaves no curve; the slope -40 counts as 0";
  // A level outside 1-10 is held to the table.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 0, TRUE, WATER_FRESH, 0);
  // Level 0 is held to level 1, whose fresh slope of 90 gives 195 + 90 = 285; that is above 255,
  // so the sample is 0.
  EXPECT_EQ(out[0], 0);
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 200, TRUE, WATER_FRESH, 0);
  // Level 200 is held to level 10. Its slope of -40 lowers 195 to 155, so the expected value is
  // 255 - 155 = 100.
  EXPECT_EQ(out[0], 60 - 40 < 0 ? 0 : 255 - (195 - 40));
}

TEST(Gain, ScaleOnePassesRawAndSuppressionThenActsOnlyOverTheFirst8192Microseconds) {
  std::vector<U8> raw(600);
  // The samples ramp from 100 to 199, so each output can be checked against a different raw value.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<U8>(100 + i % 100);
  std::vector<U8> out(600, 0);
  PING_DESCRIPTOR p = ping(raw, 83000);
  // Scale 1 applies no curve, and without suppression the output equals the raw data.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 1);
  EXPECT_EQ(out, raw);
  // Level 5 fresh: slope 10, 10 x (8192 - t) / 8192 over 8192 us (316
  // samples of 26 us), nothing after.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, TRUE, WATER_FRESH, 1);
  for (size_t i = 0; i < raw.size(); ++i) {
    const int t = static_cast<int>(i) * 26;
    // For example, sample 100 lies at 2600 us: 10 x 5592 / 8192 = 6.8, which truncates to 6.
    const int s = t < 8192 ? 10 * (8192 - t) / 8192 : 0;
    // The subtraction is floored at 0, never wrapping below it.
    ASSERT_EQ(out[i], std::max(raw[i] - s, 0)) << i;
  }
  // Scale 308 takes about 0.3 of the curve: (195 x 308) >> 10 = 58.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 308);
  EXPECT_EQ(out[0], 100 - 58);
  // A scale that would lift the attenuation past 255 takes every sample out.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 0xFFFFFFFFu);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
}

TEST(Gain, StepsFollowTheEchoTimeAndTheInverseRestoresTheCurve) {
  // One sample per marked time: period 500 us.
  std::vector<U8> raw(5, 250);
  std::vector<U8> out(5);
  PING_DESCRIPTOR p = ping(raw, 200000, 500);
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 0);
  // 1500 us falls between marked times, so its attenuation is looked up with the same step rule.
  const U8 u8At1500 = static_cast<U8>(250 - attenuationAt(pTvg200kHzTable, 1500));
  EXPECT_EQ(out, (std::vector<U8>{250 - 195, 250 - 175, 250 - 133, u8At1500, 250 - 114}));
  std::vector<U8> back(5);
  // The reverse adds the curve back, so samples that lost no information return exactly to 250.
  S_TVG_ReverseTvgSonar(&p, out.data(), back.data());
  EXPECT_EQ(back, raw);
  // 0 stays 0; a sum above 255 is held there.
  std::vector<U8> stored{0, 200, 1, 1, 1};
  S_TVG_ReverseTvgSonar(&p, stored.data(), back.data());
  // A stored 0 stays 0 rather than being lifted to 195.
  EXPECT_EQ(back[0], 0);
  // The sum 200 + 175 = 375 is capped at 255.
  EXPECT_EQ(back[1], 255);
  EXPECT_EQ(back[2], 1 + 133);
}

TEST(Gain, TheClearOrMaxChoicesAreKept) {
  S_TVG_TvgRawSonarSet2DMode(FALSE);
  S_TVG_TvgRawSonarSetImagingMode(TRUE);
  EXPECT_EQ(S_TVG_b2DMode(), FALSE);
  EXPECT_EQ(S_TVG_bImagingMode(), TRUE);
}

TEST(UncalledFilters, NoiseMeasureSkipsTheRingDownAndAveragesTheRest) {
  std::vector<U8> raw(40, 0);
  // 832 us of ring-down at 26 us per sample covers the first 32 samples.
  std::fill(raw.begin(), raw.begin() + 32, 250);  // 832 / 26 = 32 samples of ring-down
  std::fill(raw.begin() + 32, raw.end(), 10);
  raw[39] = 50;
  PING_DESCRIPTOR p = ping(raw, 200000);
  U8 u8Max = 0;
  // The 8 remaining samples hold seven 10s and one 50: 120 / 8 = 15, and their largest value is
  // 50.
  EXPECT_EQ(S_NOISE_u8Measure(&p, &u8Max), (7 * 10 + 50) / 8);
  EXPECT_EQ(u8Max, 50);
  // Fewer samples than the ring-down: only the last counts.
  p.u32NumberOfSamples = 3;
  EXPECT_EQ(S_NOISE_u8Measure(&p, nullptr), 250);
  // No samples: none remain.
  p.u32NumberOfSamples = 0;
  // With no samples the measure returns 255 and the largest value is 0.
  EXPECT_EQ(S_NOISE_u8Measure(&p, &u8Max), 255);
  EXPECT_EQ(u8Max, 0);
  // A period of 0 does not divide by it.
  p.u32NumberOfSamples = 40;
  p.u32SamplePeriodMicroSeconds = 0;
  // With period 0 the result is 50, the last sample, as with the short ping above.
  EXPECT_EQ(S_NOISE_u8Measure(&p, &u8Max), 50);
}

TEST(UncalledFilters, MatchedFilterCopiesShortPulsesAndSmoothsLongOnes) {
  std::vector<U8> in(300, 80);
  std::vector<U8> out(300, 0);
  // 200 kHz, 24 cycles: (200000 x 832 + 24 x 1 x 1e6) / (200000 x 1664) = 0.57, row 0: a copy.
  in[10] = 200;
  S_MATCHEDFILTER_vFilter(in.data(), out.data(), 300, 200000, 24, 1);
  EXPECT_EQ(out, in);
  S_MATCHEDFILTER_vFilter(in.data(), out.data(), 300, 0, 24, 1);
  EXPECT_EQ(out, in) << "no frequency: a copy";
  // 50 kHz, 255 cycles stretched by 4: row min(127, ...) and a weighted mean.
  in.assign(300, 80);
  S_MATCHEDFILTER_vFilter(in.data(), out.data(), 300, 50000, 255, 4);
  // A flat input stays within 1 of 80, which the row sums of about 128 checked below allow.
  EXPECT_NEAR(out[0], 80, 1);
  EXPECT_NEAR(out[200], 80, 1);
  for (const auto& row : as8FilterWeights) {
    const int sum = std::accumulate(row.begin(), row.end(), 0);
    EXPECT_NEAR(sum, 128, 8) << "about unit gain";
  }
}

// A plain median of the window, with the ends completed as the filters do.
std::vector<U8> referenceMedian(const std::vector<U8>& d, U32 L) {
  // out starts as a copy of d, so the first and last samples keep their input values; only 1 to n
  // - 2 are filtered.
  std::vector<U8> out(d);
  const int n = static_cast<int>(d.size());
  // For the even length 4, h is 2, so the window is i - 2 to i + 1.
  const int h = static_cast<int>(L / 2);
  for (int i = 1; i + 1 < n; ++i) {
    std::vector<U8> w;
    for (int p = i - h; p < i - h + static_cast<int>(L); ++p) {
      if (p < 0) {
        // Positions before the start repeat d[0] for lengths 3, 5 and 7, and repeat the centre
        // sample d[i] for the other lengths.
        w.push_back(L == 3 || L == 5 || L == 7 ? d[0] : d[i]);
      } else {
        // Positions past the end repeat the last sample.
        w.push_back(d[std::min(p, n - 1)]);
      }
    }
    std::sort(w.begin(), w.end());
    // For an even length the upper middle is taken: index 2 of the four sorted values.
    out[i] = w[L / 2];
  }
  return out;
}

TEST(UncalledFilters, MediansOfEveryLengthMatchAPlainMedian) {
  // The fixed seed makes the random rows the same on every run.
  std::mt19937 rng(7);
  for (U32 L : {3u, 5u, 7u, 9u, 4u, 15u}) {
    std::vector<U8> d(60);
    for (U8& v : d) v = static_cast<U8>(rng() % 256);
    std::vector<U8> out(60);
    U_MEDIAN_vFilter(d.data(), out.data(), 60, L);
    EXPECT_EQ(out, referenceMedian(d, L)) << "length " << L;
  }
  std::vector<U8> d{5, 1, 9};
  std::vector<U8> out(3);
  // Length 1 leaves every sample as it was.
  U_MEDIAN_vFilter(d.data(), out.data(), 3, 1);
  EXPECT_EQ(out, d) << "length 1 copies";
}

TEST(UncalledFilters, FastMedianOfFiveOverEveryOrder) {
  std::array<U32, 5> v{{1, 2, 3, 4, 5}};
  do {
    // next_permutation walks all 120 orders of 1 to 5, starting from the sorted one.
    ASSERT_EQ(u32FastMedian5(v[0], v[1], v[2], v[3], v[4]), 3u);
  } while (std::next_permutation(v.begin(), v.end()));
  // Repeated values must still give the middle of the sorted five: 1, 7, 7, 7, 9.
  EXPECT_EQ(u32FastMedian5(7, 7, 1, 7, 9), 7u);
}

}  // namespace

}  // namespace test_sample_filters
