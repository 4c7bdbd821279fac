// The bottom finder's choice of the bottom: the whole finder on small
// pings, the tracker of the 2D beams, the window tracker of the side and
// imaging beams, the smoothing of results, and the module's depth ranges
// and slope table. Each case runs in a process of its own, so the finder's
// per-beam state starts empty.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sonar/s_depth.h"

namespace test_bottom_tracking {

namespace {

// A ping over its own 33,000-byte buffers: 26 µs samples at 200 kHz.
struct SYNTH_PING {
  std::vector<U8> raw;
  std::vector<U8> tvg;
  PING_DESCRIPTOR p{};

  SYNTH_PING(BEAM beam, U32 u32Samples, U32 u32StampMs)
      : raw(S_DEPTH_MAX_SAMPLES, 0), tvg(S_DEPTH_MAX_SAMPLES, 0) {
    p.Beam = beam;
    p.pu8RawSonarData = raw.data();
    p.pu8TvgdData = tvg.data();
    p.u32NumberOfSamples = u32Samples;
    p.u32SamplePeriodMicroSeconds = 26;
    p.u32TransmitFrequencyHertz = 200000;
    p.u8Transducer = 1;
    p.u32TimeStampMilliSeconds = u32StampMs;
  }
  void fill(U32 u32From, U32 u32To, U8 u8Raw, U8 u8Tvg) {
    for (U32 i = u32From; i < u32To; ++i) {
      raw[i] = u8Raw;
      tvg[i] = u8Tvg;
    }
  }
};

TARGETCANDIDATE candidate(U32 u32Peak, U64 u64Energy, U8 u8RawPeak = 200) {
  TARGETCANDIDATE c{};
  c.u32StartIndex = 10;  // at or above 17 the 2D tracker would refine the peak
  c.u32StopIndex = 10;
  c.u32PeakIndex = u32Peak;
  c.u64Energy = u64Energy;
  c.u64EnergyTotal = u64Energy;
  c.u8RawPeak = u8RawPeak;
  return c;
}

// --- the whole finder ---------------------------------------------------------------

TEST(BottomFinder, PingsWithoutSamplesOrEchoesGiveNothing) {
  SYNTH_PING empty(1, 0, 1000);
  EXPECT_EQ(S_DEPTH_u32FindDepth(&empty.p, 800, 0), 0u);
  SYNTH_PING dark(2, 2000, 1000);  // single threshold, no gain-corrected sample above 0
  dark.fill(0, 2000, 90, 0);
  EXPECT_EQ(S_DEPTH_u32FindDepth(&dark.p, 800, 0), 0u);
  SYNTH_PING other(5, 2000, 1000);  // no such beam
  other.fill(100, 200, 250, 250);
  EXPECT_EQ(S_DEPTH_u32FindDepth(&other.p, 800, 0), 0u);
}

TEST(BottomFinder, LockDecaysOnPingsWithoutCandidates) {
  struct CASE {
    U32 u32Lock;
    U32 u32After;
  };
  for (const CASE c : {CASE{20, 19}, CASE{17, 16}, CASE{16, 13}, CASE{10, 7}, CASE{4, 1}, CASE{3, 0}}) {
    SYNTH_PING s(1, 2000, 1000);
    s.tvg[100] = 1;                      // a threshold of 1 that no window mean reaches
    S_DEPTH_u32FindDepth(&s.p, 800, 0);  // prepares the trackers
    S_DEPTH_pBottomTracker2018(1)->u32LockCount = c.u32Lock;
    EXPECT_EQ(S_DEPTH_u32FindDepth(&s.p, 800, 0), 0u);
    EXPECT_EQ(S_DEPTH_pBottomTracker2018(1)->u32LockCount, c.u32After) << c.u32Lock;
  }
}

TEST(BottomFinder, ShallowStartIsHalvedUnlessTheTransmitRings) {
  // 800 µs is sample 30: the scan starts at 15 and meets the echo's edge at
  // 20; with a ringing transmit it starts inside the echo at 30. The 2D
  // tracker reports its first sighting at once, one sample before the edge.
  for (const bool bRinging : {false, true}) {
    SYNTH_PING s(bRinging ? 0 : 1, 300, 1000);  // each case its own beam's tracker
    s.fill(0, 300, 1, 1);
    s.fill(20, 50, 235, 235);
    if (bRinging) s.raw[8] = 250;
    EXPECT_EQ(S_DEPTH_u32FindDepth(&s.p, 800, 0), (bRinging ? 29u : 19u) * 26u) << bRinging;
  }
}

TEST(BottomFinder, TwoDBeamReportsFirstSightingThenBuildsItsLock) {
  // A bottom from sample 1000 of 2,000 over a background of 20 (its edge
  // meets the raised threshold at 1004): the first ping reports it, the next
  // four report nothing while the lock builds, the sixth reports it again;
  // the stop time changes nothing. Pings 600 ms apart are smoothed alone.
  U32 u32Now = 1000;
  std::vector<U32> results;
  for (int k = 0; k < 8; ++k, u32Now += 600) {
    SYNTH_PING s(1, 2000, u32Now);
    s.fill(0, 2000, 20, 20);
    s.fill(1000, 1060, 200, 200);
    s.raw[1030] = 250;
    results.push_back(S_DEPTH_u32FindDepth(&s.p, 833, k % 2 == 0 ? 0 : 52000));
  }
  EXPECT_EQ(results[0], 1003u * 26u);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(results[k], 0u) << k;
  EXPECT_EQ(results[5], 1003u * 26u);
  EXPECT_EQ(results[7], 1003u * 26u);
  EXPECT_EQ(S_DEPTH_pBottomTracker2018(1)->u32LockCount, 7u);
}

TEST(BottomFinder, ImagingBeamReportsSevenSamplesBeforeThePeak) {
  // The window tracker sees nothing near its empty reference on the first
  // ping; the second ping's echo lies in the window around the first one's.
  U32 u32Result = 0;
  for (U32 u32Now : {1000u, 1100u}) {
    SYNTH_PING s(4, 2000, u32Now);
    s.fill(0, 2000, 20, 20);
    s.fill(990, 1100, 200, 200);
    s.raw[1000] = 250;
    u32Result = S_DEPTH_u32FindDepth(&s.p, 833, 0);
  }
  EXPECT_EQ(u32Result, 993u * 26u);
}

TEST(BottomFinder, ResultsAreWeightedByAge) {
  struct CASE {
    std::array<U32, 5> au32Index;
    std::array<U32, 5> au32Stamp;
    U32 u32Result;
  };
  for (const CASE& c : {
           // Ages 400, 300, 200, 100: weights 100, 200, 300, 400.
           CASE{{1000, 1000, 1000, 1000, 0}, {10000, 10100, 10200, 10300, 10400}, 1000},
           CASE{{1000, 1000, 1000, 1000, 1100}, {10000, 10100, 10200, 10300, 10400}, 1033},
           // Older than 500 ms: only this ping counts.
           CASE{{1000, 1000, 1000, 1000, 1100}, {9000, 9100, 9200, 9300, 10400}, 1100},
           // Five results in one millisecond all weigh 0: this ping's own.
           CASE{{1000, 1000, 1000, 1000, 1100}, {10400, 10400, 10400, 10400, 10400}, 1100},
       }) {
    for (BEAM b = 0; b < 5; ++b) {
      U32 u32Out = 0;
      for (int k = 0; k < 5; ++k) u32Out = S_DEPTH_u32SmoothDepthIndex(b, c.au32Index[k], c.au32Stamp[k]);
      EXPECT_EQ(u32Out, c.u32Result) << +b << " " << c.au32Stamp[0];
    }
  }
}

// --- tracker of the 2D beams ---------------------------------------------------------------

TEST(BottomTracker2D, LockedTrackerTakesTheStrongestCandidateWithinTwentyPercent) {
  struct CASE {
    U32 u32Peak;
    U8 u8Chosen;
  };
  for (const CASE c : {CASE{1100, 1}, CASE{801, 1}, CASE{1199, 1}, CASE{800, 0}, CASE{1200, 0}}) {
    SYNTH_PING s(1, 2000, 1000);
    BottomTracker2018 t{};
    t.u32LockCount = 20;
    t.u32LastPeakIndex = 1000;
    std::array<TARGETCANDIDATE, 2> list{{candidate(700, 50), candidate(c.u32Peak, 40)}};
    EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &s.p, 2, &t), c.u8Chosen) << c.u32Peak;
  }
}

TEST(BottomTracker2D, UnlockedTrackerPrefersTheFirstEchoOfASecondReturn) {
  struct CASE {
    U64 u64Weaker;
    U8 u8Chosen;
  };
  // The weaker echo at half the depth of the strongest is the bottom when 8
  // times its energy reaches the strongest's.
  for (const CASE c : {CASE{100, 1}, CASE{99, 0}, CASE{800, 1}}) {
    SYNTH_PING s(1, 2000, 1000);
    BottomTracker2018 t{};
    std::array<TARGETCANDIDATE, 2> list{{candidate(400, 800), candidate(200, c.u64Weaker)}};
    EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &s.p, 2, &t), c.u8Chosen) << c.u64Weaker;
  }
  // Not at half the depth: no pattern.
  std::array<TARGETCANDIDATE, 2> list{{candidate(400, 800), candidate(150, 800)}};
  EXPECT_EQ(S_DEPTH_s32FindMultiReturnPattern(list.data(), 2, 0, 0), -1);
}

TEST(BottomTracker2D, PatternSeenTwentyTimesTakesOverTheLock) {
  SYNTH_PING s(1, 2000, 1000);
  BottomTracker2018 t{};
  t.u32LockCount = 20;
  t.u32LastPeakIndex = 1000;
  for (int k = 1; k <= 20; ++k) {
    // The echo at half the depth moves a little from ping to ping.
    std::array<TARGETCANDIDATE, 2> list{{candidate(1000, 100), candidate(500 + (k % 3), 100)}};
    const U8 u8Chosen = S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &s.p, 2, &t);
    if (k < 20) {
      ASSERT_EQ(u8Chosen, 0) << k;
      ASSERT_EQ(t.u32LockCount, 20u) << k;
    } else {
      EXPECT_EQ(u8Chosen, 1);
      EXPECT_EQ(t.u32LockCount, 15u);
    }
  }
}

TEST(BottomTracker2D, MedianFilterBuildsAndHoldsTheLock) {
  BottomTracker2018 restart{};
  restart.u32PeakHistIndex = 22;
  restart.u32LockCount = 9;
  EXPECT_EQ(S_DEPTH_u32MedianFilt(1234, &restart), 1234u);
  EXPECT_EQ(restart.u32LockCount, 0u);
  EXPECT_EQ(restart.u32LastPeakIndex, 1234u);

  struct CASE {
    U32 u32Lock;
    U32 u32New;
    U32 u32Returned;
    U32 u32LockAfter;
  };
  for (const CASE c : {
           CASE{2, 500, 1, 0},        // far, weak lock: nothing
           CASE{18, 500, 1000, 17},   // far, strong lock: the tracked depth held
           CASE{10, 500, 1000, 7},    // far, middling: the median
           CASE{6, 500, 1, 3},        // far, lock falls to 4 or less: nothing
           CASE{3, 1100, 1, 4},       // near, lock still building: nothing
           CASE{4, 1100, 1100, 5},    // near, lock built
           CASE{19, 1100, 1100, 20},  // near
           CASE{20, 1100, 1100, 20},  // near the last three
           CASE{20, 1201, 1000, 19},  // beyond 20 %: held
       }) {
    BottomTracker2018 t{};
    t.u32PeakHistIndex = 22;
    S_DEPTH_u32MedianFilt(1000, &t);
    t.u32LockCount = c.u32Lock;
    EXPECT_EQ(S_DEPTH_u32MedianFilt(c.u32New, &t), c.u32Returned) << c.u32Lock << " " << c.u32New;
    EXPECT_EQ(t.u32LockCount, c.u32LockAfter) << c.u32Lock << " " << c.u32New;
  }
}

TEST(BottomTracker2D, LeadingEdgeIsFoundOnTheAveragedSamplesAndNeverPastThem) {
  // Seed the averaged rows: beam 0 steps from 10 to 200 at 500, and near the
  // end of a full ping from 0 to 200 at 32,985; beam 1's row is at full
  // scale, which a window reading past beam 0's row would meet.
  SYNTH_PING zero(0, S_DEPTH_MAX_SAMPLES, 1000);
  zero.fill(0, 500, 10, 0);
  zero.fill(500, 1000, 200, 0);
  zero.fill(32985, S_DEPTH_MAX_SAMPLES, 200, 0);
  S_DEPTH_u32FindDepth(&zero.p, 800, 0);
  SYNTH_PING one(1, S_DEPTH_MAX_SAMPLES, 1000);
  one.fill(0, S_DEPTH_MAX_SAMPLES, 255, 0);
  S_DEPTH_u32FindDepth(&one.p, 800, 0);

  struct CASE {
    U32 u32Start;
    U32 u32Peak;
    U32 u32Edge;
  };
  // Near the end the window after 32,980 already holds the whole echo: the
  // edge stays there; full-scale samples read past the row would move it.
  for (const CASE c : {CASE{480, 520, 500}, CASE{32980, 32990, 32980}, CASE{600, 590, 600}}) {
    TARGETCANDIDATE k = candidate(c.u32Peak, 1);
    k.u32StartIndex = c.u32Start;
    EXPECT_EQ(S_DEPTH_u32RefinePeakLocation(&k, &zero.p, 0), c.u32Edge) << c.u32Start;
  }
}

// --- window tracker of the side and imaging beams --------------------------------------------

TEST(WindowTracker, WindowGrowsWithDepthAndTimeWithoutWrapping) {
  struct CASE {
    U32 u32Reference;
    U32 u32ElapsedMs;
    U32 u32Half;
  };
  for (const CASE c : {
           CASE{1000, 0, 645},
           CASE{2082, 0, 666},
           CASE{2083, 0, 1082},
           CASE{4166, 0, 2166},
           CASE{8333, 0, 4332},
           CASE{10000, 300, 5616},
           CASE{10000, 399, 5616},
           // Twelve minutes without a selection: past a 32-bit product.
           CASE{10000, 720000, 3004448},
           CASE{10000, 0xFFFFFFFFu, 0xFFFFFFFFu},
       }) {
    EXPECT_EQ(S_DEPTHALGORITHMS_u32WindowSize(c.u32Reference, c.u32ElapsedMs), c.u32Half)
        << c.u32Reference << " " << c.u32ElapsedMs;
  }
}

TEST(WindowTracker, LockedDepthMovesAtMostTenFeetPerSecond) {
  struct CASE {
    U32 u32NewIndex;  // samples of 10 µs
    U32 u32Locked;
  };
  for (const CASE c : {CASE{1500, 10833}, CASE{1050, 10500}, CASE{500, 9167}}) {
    BOTTOMTRACKER t{};
    t.u8LockedCounter = 10;
    t.u32LastLockedDepthMicroseconds = 10000;
    t.u32PrevTallestDepthMicroseconds = c.u32NewIndex * 10;
    t.u32LastLockTimeMs = 5000;
    std::array<TARGETCANDIDATE, 1> list{{candidate(c.u32NewIndex, 50)}};
    // A wide enough window for the shallow move: time since the last lock.
    const U32 u32Now = c.u32NewIndex == 500 ? 6200 : 5200;
    ASSERT_EQ(S_DEPTHALGORITHMS_u8WindowTest(list.data(), 1, 10, &t, TRUE, u32Now, TRUE), 0) << c.u32NewIndex;
    EXPECT_EQ(t.u32LastLockedDepthMicroseconds,
              c.u32NewIndex == 500 ? 10000u - 4166u * 1200u / 1000u : c.u32Locked)
        << c.u32NewIndex;
    EXPECT_EQ(t.u8LockedCounter, 11);
  }
}

TEST(WindowTracker, LockTimesOutLaterInDeepWater) {
  struct CASE {
    U32 u32LockedMicros;
    U32 u32ElapsedMs;
    U8 u8Counter;
  };
  // 68,353 µs is 50 m, 956,938 µs 700 m.
  for (const CASE c : {CASE{68353, 2600, 0}, CASE{68353, 2500, 10}, CASE{956938, 2600, 10},
                       CASE{956938, 5000, 10}, CASE{956938, 5001, 0}}) {
    BOTTOMTRACKER t{};
    t.u8LockedCounter = 10;
    t.u32LastLockedDepthMicroseconds = c.u32LockedMicros;
    t.u32LastLockTimeMs = 100;
    std::array<TARGETCANDIDATE, 1> list{{candidate(1, 50)}};  // far outside the window, too weak to switch
    EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(list.data(), 1, 26, &t, TRUE, 100 + c.u32ElapsedMs, TRUE), 0xFF);
    EXPECT_EQ(t.u8LockedCounter, c.u8Counter) << c.u32LockedMicros << " " << c.u32ElapsedMs;
  }
}

TEST(WindowTracker, SecondReturnTestPrefersTheEchoWhoseDoubleIsStrong) {
  struct CASE {
    U32 u32First;
    U32 u32Second;
    U8 u8Chosen;
  };
  for (const CASE c : {CASE{400, 810, 0}, CASE{400, 830, 0xFF}, CASE{100, 211, 0}, CASE{100, 212, 0xFF},
                       CASE{1000, 2047, 0}, CASE{1000, 2048, 0xFF}}) {
    BOTTOMTRACKER t{};
    std::array<TARGETCANDIDATE, 2> list{{candidate(c.u32First, 10, 100), candidate(c.u32Second, 5, 240)}};
    EXPECT_EQ(S_DEPTHALGORITHMS_u8SecondReturnTest(list.data(), 2, 26, &t, FALSE, TRUE), c.u8Chosen)
        << c.u32First << " " << c.u32Second;
    EXPECT_EQ(t.u32LastLockedDepthMicroseconds, c.u8Chosen == 0 ? c.u32First * 26 : 0u);
  }
  // A weak double does not count.
  BOTTOMTRACKER t{};
  std::array<TARGETCANDIDATE, 2> weak{{candidate(400, 10, 100), candidate(810, 5, 229)}};
  EXPECT_EQ(S_DEPTHALGORITHMS_u8SecondReturnTest(weak.data(), 2, 26, &t, FALSE, TRUE), 0xFF);

  // The modified form: the strongest is a second return of j when j's triple
  // is present too (tolerance 624 µs, 24 samples).
  std::array<TARGETCANDIDATE, 3> three{{candidate(800, 100), candidate(410, 10), candidate(1220, 5)}};
  EXPECT_EQ(S_DEPTHALGORITHMS_u8SecondReturnTest(three.data(), 3, 26, &t, TRUE, TRUE), 1);
  EXPECT_EQ(S_DEPTHALGORITHMS_u8SecondReturnTest(three.data(), 2, 26, &t, TRUE, TRUE), 0xFF);
}

// --- depth ranges, ice mode and slope table ---------------------------------------------

TEST(DepthRanges, NextStandardRangeWithHeadroom) {
  struct CASE {
    U16 u16Depth;
    UNIT_TYPE eUnit;
    bool bIce;
    U16 u16Range;
  };
  for (const CASE c : {
           CASE{25, U_FEET, false, 30},
           CASE{26, U_FEET, false, 40},
           CASE{3, U_FEET, false, 6},
           CASE{0, U_FEET, true, 6},
           CASE{450, U_METRES, false, 500},
           CASE{1, U_FATHOMS, false, 2},
           CASE{3, U_FEET, true, 4},
           CASE{10, U_FEET, true, 11},
           CASE{100, U_FEET, true, 117},
           CASE{25, U_INCH, false, 11},
           // Past 16 bits the scaled depth saturates instead of wrapping to 6 ft.
           CASE{55710, U_FEET, false, 1500},
           CASE{55710, U_FEET, true, 65535},
       }) {
    S_DEPTH_vSetIceMode(c.bIce ? TRUE : FALSE);
    EXPECT_EQ(S_DEPTH_u16SelectDepthRange(c.u16Depth, c.eUnit), c.u16Range) << c.u16Depth << " " << c.bIce;
  }
  S_DEPTH_vSetIceMode(FALSE);
}

TEST(DepthRanges, SlopeTableByPosition) {
  struct CASE {
    U32 u32Position;
    U32 u32Period;
    U8 u8Slope;
    U32 u32Next;
  };
  for (const CASE c : {CASE{240, 26, 5, 241}, CASE{241, 26, 4, 801}, CASE{0, 26, 5, 241},
                       CASE{120, 52, 5, 121}, CASE{121, 52, 4, 401}, CASE{5000, 26, 2, 0xFFFFFFFFu}}) {
    U32 u32Next = 0;
    EXPECT_EQ(
        S_DEPTH_u8GetMinimumSlopeValue(&u32Next, c.u32Position, g_BottomSlopeTestValues.data(), c.u32Period),
        c.u8Slope)
        << c.u32Position << " " << c.u32Period;
    EXPECT_EQ(u32Next, c.u32Next) << c.u32Position;
  }
  for (size_t k = 0; k < FishSlopeTestValues.size(); ++k) {
    EXPECT_EQ(FishSlopeTestValues[k].u8MinimumSlope, g_BottomSlopeTestValues[k].u8MinimumSlope);
  }
}

}  // namespace

}  // namespace test_bottom_tracking
