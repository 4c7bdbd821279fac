// The bottom finder's echo search and detection threshold: the anti-log
// tables, the scan of one ping for echoes, the tests each echo passes, the
// ranked candidate list, and the threshold built down the water column.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "sonar/s_depth.h"

namespace test_bottom {

namespace {

// A ping over caller-owned samples: 26 µs samples at 200 kHz, raw and
// gain-corrected alike unless a test sets them apart.
struct SYNTH_PING {
  std::vector<U8> raw;
  std::vector<U8> tvg;
  PING_DESCRIPTOR p{};

  explicit SYNTH_PING(U32 u32Samples, U32 u32FrequencyHz = 200000)
      : raw(S_DEPTH_MAX_SAMPLES, 0), tvg(S_DEPTH_MAX_SAMPLES, 0) {
    p.pu8RawSonarData = raw.data();
    p.pu8TvgdData = tvg.data();
    p.u32NumberOfSamples = u32Samples;
    p.u32SamplePeriodMicroSeconds = 26;
    p.u32TransmitFrequencyHertz = u32FrequencyHz;
    p.u8Transducer = 1;
  }
  // An echo of a flat level over [u32From, u32To), its raw peak set apart.
  void echo(U32 u32From, U32 u32To, U8 u8Level, U32 u32Peak, U8 u8RawPeak) {
    for (U32 i = u32From; i < u32To; ++i) tvg[i] = raw[i] = u8Level;
    raw[u32Peak] = u8RawPeak;
  }
  U32 search(U8 u8Threshold, std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES>& list, U32 u32Start = 0) {
    std::array<U8, 1> thr{{u8Threshold}};
    return S_DEPTH_u32SearchCandidates(&p, u32Start, thr.data(), FALSE, 0.0f, list.data());
  }
};

TEST(EchoSearch, AntiLogTablesHoldTheirFormulasAtTheEnds) {
  struct CASE {
    int i;
    U32 u32Power;
  };
  for (const CASE c : {CASE{0, 4}, CASE{128, 141451}, CASE{200, 49179419}, CASE{255, 4294967295u}}) {
    EXPECT_EQ(g_pu32AntiLogTable[c.i], c.u32Power) << c.i;
  }
  for (const CASE c : {CASE{0, 16}, CASE{17, 32}, CASE{128, 2956}, CASE{255, 524288}}) {
    EXPECT_EQ(PU32_ANTI_LOG_TABLE_AMP[c.i], c.u32Power) << c.i;
  }
  for (int i = 1; i < 256; ++i) EXPECT_GE(g_pu32AntiLogTable[i], g_pu32AntiLogTable[i - 1]) << i;
}

TEST(EchoSearch, StretchIsMeasuredFromTheWindowMean) {
  SYNTH_PING s(2000);
  s.echo(1000, 1100, 50, 1050, 120);
  std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
  ASSERT_EQ(s.search(40, list), 1u);
  const TARGETCANDIDATE& c = list[0];
  // The 8-sample window at 1003 (999-1006) holds seven 50s: mean 43; the one
  // at 1098 holds six: mean 37.
  EXPECT_EQ(c.u32StartIndex, 1003u);
  EXPECT_EQ(c.u32StopIndex, 1097u);
  EXPECT_EQ(c.u32PeakIndex, 1050u);
  EXPECT_EQ(c.u8RawPeak, 120);
  EXPECT_EQ(c.u8TVGPeak, 50);
  EXPECT_EQ(c.u32ElongationMicroSeconds, 95u * 26u);
  EXPECT_EQ(c.u64EnergyTotal, 95ull * g_pu32AntiLogTable[50]);
  // Means 43 at both edge samples, 50 across the 93 between.
  EXPECT_EQ(c.u64Energy, 2ull * g_pu32AntiLogTable[3] + 93ull * g_pu32AntiLogTable[10]);

  // A stretch that runs to the end of the samples ends there and still counts.
  SYNTH_PING t(1100);
  t.echo(1000, 1100, 50, 1050, 120);
  ASSERT_EQ(t.search(40, list), 1u);
  EXPECT_EQ(list[0].u32StopIndex, 1095u);  // the scan stops 4 samples short of the end
}

TEST(EchoSearch, DeepWaterWidensTheWindow) {
  // 13,500 samples of 26 µs lie deeper than 250 m: the window grows to 16.
  SYNTH_PING s(20000);
  s.echo(14000, 14100, 50, 14050, 120);
  std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
  ASSERT_EQ(s.search(40, list, 13500), 1u);
  EXPECT_EQ(list[0].u32StartIndex, 14005u);  // 13 of 16 samples: mean 40
  EXPECT_EQ(list[0].u32StopIndex, 14095u);
}

TEST(EchoSearch, ShallowEchoesMustBeStrong) {
  // idx(4) is sample 64 at 1463 m/s and 26 µs.
  struct CASE {
    U32 u32Peak;
    U8 u8RawPeak;
    U32 u32Samples;
    bool bKept;
  };
  for (const CASE c : {CASE{40, 220, 1200, true}, CASE{40, 220, 2000, false}, CASE{40, 210, 1200, false},
                       CASE{40, 231, 2000, true}, CASE{64, 220, 1200, false}, CASE{64, 231, 2000, true},
                       CASE{65, 100, 2000, true}}) {
    SYNTH_PING s(c.u32Samples);
    s.echo(c.u32Peak - 20, c.u32Peak + 20, 60, c.u32Peak, c.u8RawPeak);
    std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
    EXPECT_EQ(s.search(40, list), c.bKept ? 1u : 0u)
        << c.u32Peak << " " << +c.u8RawPeak << " " << c.u32Samples;
  }
}

TEST(EchoSearch, MinimumLengthFollowsDepthBandAndFrequency) {
  // idx(10) is sample 160, idx(20) sample 321.
  struct CASE {
    U32 u32Peak;
    U32 u32Micros;
    U32 u32Hz;
    U8 u8Transducer;
    float fOffsetFeet;
    bool bKept;
  };
  for (const CASE c : {
           CASE{100, 182, 200000, 1, 0.0f, false},
           CASE{100, 182, 250000, 1, 0.0f, true},
           CASE{100, 200, 200000, 1, 0.0f, true},
           CASE{159, 300, 200000, 1, 0.0f, true},
           CASE{160, 300, 200000, 1, 0.0f, false},
           CASE{320, 400, 200000, 1, 0.0f, true},
           CASE{321, 400, 200000, 1, 0.0f, false},
           CASE{321, 400, 200000, 1, 10.0f, true},
           CASE{100, 299, 83000, 1, 0.0f, false},
           CASE{100, 300, 0, 1, 0.0f, true},
           CASE{100, 150, 455000, 15, 0.0f, false},
           CASE{100, 150, 455000, 2, 0.0f, true},
           CASE{500, 299, 455000, 2, 0.0f, false},
           CASE{500, 1, 100000, 1, 0.0f, true},
           CASE{500, 1, 500000, 1, 0.0f, true},
       }) {
    SYNTH_PING s(2000, c.u32Hz);
    s.p.u8Transducer = c.u8Transducer;
    s.p.fDepthOffsetFeet = c.fOffsetFeet;
    TARGETCANDIDATE t{};
    t.u32PeakIndex = c.u32Peak;
    t.u32ElongationMicroSeconds = c.u32Micros;
    EXPECT_EQ(S_DEPTH_bElongationTest(&t, &s.p), c.bKept ? TRUE : FALSE)
        << c.u32Peak << " " << c.u32Micros << " " << c.u32Hz << " " << +c.u8Transducer;
  }
  // Through the search: 7 samples of 26 µs at 200 kHz shallower than idx(10)
  // are too short; at exactly 250 kHz they are kept.
  for (const U32 u32Hz : {200000u, 250000u}) {
    SYNTH_PING s(1000, u32Hz);
    // Only windows wholly inside the echo (104-110) reach a threshold of 80.
    s.echo(100, 114, 80, 107, 240);
    std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
    std::array<U8, 1> thr{{80}};
    const U32 n = S_DEPTH_u32SearchCandidates(&s.p, 0, thr.data(), FALSE, 0.0f, list.data());
    ASSERT_EQ(n, u32Hz == 250000u ? 1u : 0u) << u32Hz;
    if (n == 1) {
      EXPECT_EQ(list[0].u32ElongationMicroSeconds, 182u);
    }
  }
}

TEST(EchoSearch, RaggedEchoesAreDropped) {
  struct CASE {
    U32 u32Length;     // stop minus start
    U32 u32Crossings;  // threshold crossings along the stretch
    bool bKept;
  };
  for (const CASE c : {CASE{30, 11, false}, CASE{30, 10, true}, CASE{200, 45, true}, CASE{200, 46, false},
                       CASE{30, 0, true}}) {
    // Samples at the threshold change nothing; each one above and then below
    // makes one crossing.
    std::vector<U8> d(300, 20);
    for (U32 k = 0; k < c.u32Crossings; ++k) d[5 + k] = (k % 2 == 0) ? 50 : 5;
    std::array<U8, 1> thr{{20}};
    TARGETCANDIDATE t{};
    t.u32StartIndex = 5;
    t.u32StopIndex = 5 + c.u32Length;
    EXPECT_EQ(S_DEPTH_bNoiseTest(&t, d.data(), thr.data(), FALSE), c.bKept ? TRUE : FALSE)
        << c.u32Length << " " << c.u32Crossings;
  }
  // Equal to the threshold changes nothing: one crossing up, none after.
  std::vector<U8> d(100, 20);
  d[10] = 21;
  std::array<U8, 1> thr{{20}};
  TARGETCANDIDATE t{};
  t.u32StartIndex = 10;
  t.u32StopIndex = 12;
  EXPECT_EQ(S_DEPTH_bNoiseTest(&t, d.data(), thr.data(), FALSE), FALSE);  // 2 < 3 × 1
  t.u32StopIndex = 13;
  EXPECT_EQ(S_DEPTH_bNoiseTest(&t, d.data(), thr.data(), FALSE), TRUE);
}

TEST(EchoSearch, HighThresholdDeeperThanTheLowerRangeDropsTheEcho) {
  // Peak at 1000 (19.0 m): the limit there is 255 / 1.1 = 231.8.
  struct CASE {
    U8 u8Threshold;
    BOOLEAN bPerSample;
    float fLowerDepth;
    bool bKept;
  };
  for (const CASE c : {CASE{235, TRUE, 0.0f, false}, CASE{235, TRUE, 25.0f, true},
                       CASE{235, FALSE, 0.0f, true}, CASE{231, TRUE, 0.0f, true}}) {
    SYNTH_PING s(2000);
    s.echo(950, 1050, 250, 1000, 252);
    std::vector<U8> thr(S_DEPTH_MAX_SAMPLES, c.u8Threshold);
    std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
    EXPECT_EQ(S_DEPTH_u32SearchCandidates(&s.p, 0, thr.data(), c.bPerSample, c.fLowerDepth, list.data()),
              c.bKept ? 1u : 0u)
        << +c.u8Threshold << " " << +c.bPerSample << " " << c.fLowerDepth;
  }
}

TEST(EchoSearch, ListKeepsTheTenStrongestHighestFirst) {
  // Twelve echoes of rising level every 150 samples: the two weakest fall out.
  SYNTH_PING s(2400);
  for (U32 k = 0; k < 12; ++k)
    s.echo(300 + 150 * k, 400 + 150 * k, static_cast<U8>(60 + 10 * k), 350 + 150 * k, 200);
  std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
  ASSERT_EQ(s.search(40, list), 10u);
  for (U32 k = 0; k < 10; ++k) EXPECT_EQ(list[k].u32PeakIndex, 350 + 150 * (11 - k)) << k;
}

TEST(EchoSearch, InsertionOrdersByTheCriterionInForce) {
  const auto candidate = [](U64 u64Energy, U64 u64Total, U32 u32Tag) {
    TARGETCANDIDATE c{};
    c.u64Energy = u64Energy;
    c.u64EnergyTotal = u64Total;
    c.u32StartIndex = u32Tag;
    return c;
  };
  const auto tags = [](const std::array<TARGETCANDIDATE, 10>& list, U32 n) {
    std::vector<U32> v;
    for (U32 k = 0; k < n; ++k) v.push_back(list[k].u32StartIndex);
    return v;
  };
  S_DEPTH_vSetEnergyCriteriaFlag(TRUE);
  std::array<TARGETCANDIDATE, 10> list{};
  U32 n = 0;
  U32 u32Tag = 1;
  for (const U64 k : {5ull, 9ull, 7ull, 9ull}) {
    const TARGETCANDIDATE c = candidate(k, 100 - k, u32Tag++);
    S_DEPTH_vAddCandidateToList(list.data(), &n, &c, 10);
  }
  // The later of two equal keys goes first.
  EXPECT_EQ(tags(list, n), (std::vector<U32>{4, 2, 3, 1}));

  // Full list: a weakest newcomer changes nothing, a strongest drops the tenth.
  for (U64 k = 10; k < 16; ++k) {
    const TARGETCANDIDATE c = candidate(k, 0, u32Tag++);
    S_DEPTH_vAddCandidateToList(list.data(), &n, &c, 10);
  }
  ASSERT_EQ(n, 10u);
  const std::vector<U32> full = tags(list, n);
  const TARGETCANDIDATE weak = candidate(1, 0, 99);
  S_DEPTH_vAddCandidateToList(list.data(), &n, &weak, 10);
  EXPECT_EQ(tags(list, n), full);
  const TARGETCANDIDATE strong = candidate(1000, 0, 100);
  S_DEPTH_vAddCandidateToList(list.data(), &n, &strong, 10);
  std::vector<U32> expect{100};
  expect.insert(expect.end(), full.begin(), full.end() - 1);
  EXPECT_EQ(tags(list, n), expect);
  EXPECT_EQ(n, 10u);

  // By total energy the order turns round.
  S_DEPTH_vSetEnergyCriteriaFlag(FALSE);
  n = 0;
  u32Tag = 1;
  for (const U64 k : {5ull, 9ull, 7ull}) {
    const TARGETCANDIDATE c = candidate(k, 100 - k, u32Tag++);
    S_DEPTH_vAddCandidateToList(list.data(), &n, &c, 10);
  }
  EXPECT_EQ(tags(list, n), (std::vector<U32>{1, 3, 2}));
  S_DEPTH_vSetEnergyCriteriaFlag(TRUE);
}

// --- detection threshold ----------------------------------------------------------

struct THRESHOLD_CASE {
  U8 u8Background;
  U32 u32Saturated;  // raw samples at 255 among 30-199
  U8 u8At0;
  U8 u8At100;
  U8 u8At149;
  U8 u8Deep;
};

TEST(DetectionThreshold, FollowsTheBackgroundAndRampsTowardsTheSurface) {
  for (const THRESHOLD_CASE c : {
           THRESHOLD_CASE{20, 0, 5, 12, 16, 20},
           // The floor of 10, raised by the mean distance (5) to a background
           // nothing exceeds.
           THRESHOLD_CASE{5, 0, 0, 7, 11, 15},
           THRESHOLD_CASE{60, 11, 30, 44, 52, 60},
           THRESHOLD_CASE{60, 10, 45, 52, 56, 60},
       }) {
    SYNTH_PING s(2000);
    std::fill(s.tvg.begin(), s.tvg.begin() + 2000, c.u8Background);
    for (U32 k = 0; k < c.u32Saturated; ++k) s.raw[40 + 10 * k] = 255;
    std::vector<U8> thr(S_DEPTH_MAX_SAMPLES, 77);
    S_DEPTH_vMedianThresholdDepthDep2018b(&s.p, thr.data(), s.tvg.data());
    EXPECT_EQ(thr[0], c.u8At0) << +c.u8Background << " " << c.u32Saturated;
    EXPECT_EQ(thr[100], c.u8At100) << +c.u8Background;
    EXPECT_EQ(thr[149], c.u8At149) << +c.u8Background;
    for (U32 i = 150; i < 2000; ++i) ASSERT_EQ(thr[i], c.u8Deep) << +c.u8Background << " at " << i;
    EXPECT_EQ(thr[2000], 77);  // past the samples nothing is written
  }
}

TEST(DetectionThreshold, RisesWithTheBackgroundAndIsRaisedByTheExcess) {
  // A background that steps from 30 to 90 halfway down: the threshold follows
  // it, passing through the step on a straight line between median points.
  SYNTH_PING s(4000);
  for (U32 i = 0; i < 4000; ++i) s.tvg[i] = i < 2000 ? 30 : 90;
  std::vector<U8> thr(S_DEPTH_MAX_SAMPLES, 0);
  S_DEPTH_vMedianThresholdDepthDep2018b(&s.p, thr.data(), s.tvg.data());
  // Samples of the step above the line raise the whole threshold alike.
  EXPECT_GT(thr[1000], 30);
  EXPECT_EQ(thr[3500] - 90, thr[1000] - 30);
  for (U32 i = 1001; i < 3500; ++i) ASSERT_GE(thr[i], thr[i - 1]) << i;

  // Sparse strong samples over a rising background: the raise that carries
  // the deep threshold past full scale stops at 255.
  SYNTH_PING r(6000);
  std::mt19937 gen(7);
  for (U32 i = 0; i < 6000; ++i) r.tvg[i] = (gen() % 5 == 0) ? 255 : (i < 3000 ? 60 : 230);
  S_DEPTH_vMedianThresholdDepthDep2018b(&r.p, thr.data(), r.tvg.data());
  EXPECT_GT(thr[1000], 60 + 50);
  for (U32 i = 4000; i < 6000; ++i) ASSERT_EQ(thr[i], 255) << i;
}

TEST(DetectionThreshold, SelectionAndStepCopy) {
  std::array<U8, 25> a{};
  for (U32 k = 0; k < 25; ++k) a[k] = static_cast<U8>((k * 7) % 25);  // 0..24 shuffled
  EXPECT_EQ(S_DEPTH_u8GetKthSmallest(a.data(), 25, 12), 12);
  // Every rank of values spread over the whole byte range, with repeats
  // and neighbours either side of each 16-value bin's edge.
  U32 x = 7;
  for (int nRound = 0; nRound < 20; ++nRound) {
    std::array<U8, 25> v{};
    for (U8& u8 : v) {
      x = x * 1103515245u + 12345u;
      u8 = static_cast<U8>(nRound % 2 == 0 ? (x >> 16) : 15 + (x >> 16) % 3);
    }
    v[0] = 255;
    v[1] = 0;
    std::array<U8, 25> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (U32 k = 0; k < 25; ++k) {
      std::array<U8, 25> work = v;
      ASSERT_EQ(S_DEPTH_u8GetKthSmallest(work.data(), 25, k), sorted[k]) << nRound << " " << k;
    }
  }
  std::array<U8, 5> same{{3, 3, 3, 3, 3}};
  EXPECT_EQ(S_DEPTH_u8GetKthSmallest(same.data(), 5, 2), 3);
  std::array<U8, 6> b{{9, 1, 8, 2, 7, 3}};
  EXPECT_EQ(S_DEPTH_u8GetKthSmallest(b.data(), 6, 0), 1);
  EXPECT_EQ(S_DEPTH_u8GetKthSmallest(b.data(), 6, 5), 9);
  EXPECT_EQ(S_DEPTH_u8GetKthSmallest(b.data(), 6, 40), 9);  // past the end: the largest

  std::array<U8, 10> in{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  std::array<U8, 5> out{};
  out.fill(99);
  S_DEPTH_vMemCopyWithStep(out.data(), in.data(), 7, 5, 3);
  EXPECT_EQ(out, (std::array<U8, 5>{{1, 4, 7, 0, 0}}));
}

TEST(DetectionThreshold, OlderVariantFollowsTheBackgroundWithItsFloor) {
  struct CASE {
    U32 u32Samples;
    U8 u8Transducer;
    U8 u8Background;
    U8 u8Expected;
  };
  for (const CASE c :
       {CASE{800, 1, 40, 40}, CASE{3000, 1, 40, 40}, CASE{3000, 1, 4, 16}}) {  // floor 10, raised by 6
    SYNTH_PING s(c.u32Samples);
    s.p.u8Transducer = c.u8Transducer;
    std::fill(s.tvg.begin(), s.tvg.begin() + c.u32Samples, c.u8Background);
    std::vector<U8> thr(S_DEPTH_MAX_SAMPLES, 0);
    S_DEPTH_vMedianThreshold(&s.p, thr.data(), s.tvg.data());
    for (U32 i = 0; i < c.u32Samples; ++i) ASSERT_EQ(thr[i], c.u8Expected) << c.u32Samples << " at " << i;
  }
  // Transducer 8 scales the values between medians, never below 10.
  SYNTH_PING s(3000);
  s.p.u8Transducer = 8;
  std::fill(s.tvg.begin(), s.tvg.begin() + 3000, 40);
  std::vector<U8> thr(S_DEPTH_MAX_SAMPLES, 0);
  S_DEPTH_vMedianThreshold(&s.p, thr.data(), s.tvg.data());
  // Between the median points (every 60 samples from 360) the line is 23
  // (40 × 0.588); the excess of 17 there raises everything by 17.
  EXPECT_EQ(thr[1001], 40);
  EXPECT_EQ(thr[1020], 57);
}

}  // namespace

}  // namespace test_bottom
