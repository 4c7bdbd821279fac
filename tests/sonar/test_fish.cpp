// Fish detection on small synthetic pings of the 200 kHz beam, and the fish
// history that links a fish over display columns and raises the alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/s_fishid.h"
#include "sonar/t_n_ping.h"

namespace test_fish {

namespace {

// Sample period 26 us at 1463 m/s: 0.019 m per sample.
constexpr U32 kSamples = 1200;
constexpr float kMetresPerSample = 26.0f * 1463.0f / 2000000.0f;

// The kernel's objects once per process: the tests of a run share them.
void initKernelOnce() {
  static const bool bDone = [] {
    L_UTILS_vInitKernel();
    return true;
  }();
  (void)bDone;
}

class Fish : public ::testing::Test {
 protected:
  void SetUp() override {
    initKernelOnce();
    reset();
  }
  void reset() {
    // A ring-down at the top, water of zeros, a bottom from sample 1000.
    m_tvgd.assign(kSamples, 0);
    for (U32 i = 0; i < 50; ++i) m_tvgd[i] = 200;
    for (U32 i = 1000; i < kSamples; ++i) m_tvgd[i] = 200;
    m_ping.Beam = 1;
    m_ping.u8TransmitCycles = 7;  // 35 us: echoes of 77-364 us, loosely 57-455
    m_ping.u32SamplePeriodMicroSeconds = 26;
    m_ping.u32TransmitFrequencyHertz = 200000;
    m_ping.fDepthMetres = 1000 * kMetresPerSample;
  }

  // Lays an echo of the given values with its first sample at i.
  void put(U32 i, std::initializer_list<U8> values) {
    for (U8 v : values) m_tvgd[i++] = v;
  }

  FISH_TARGET_LIST scan(U8 u8Sensitivity = 5, WATER_TYPE eWater = WATER_FRESH) {
    // The buffer holds the ping's samples and no more, so that a read past
    // them is caught.
    m_ping.pu8TvgdData = m_tvgd.data();
    m_ping.u32NumberOfSamples = static_cast<U32>(m_tvgd.size());
    FISH_TARGET_LIST list{};
    list.u8NumberOfTargets = 99;
    S_FISHID_vScanForFish(&list, &m_ping, eWater, u8Sensitivity);
    return list;
  }

  std::vector<U8> m_tvgd;
  PING_DESCRIPTOR m_ping{};
};

TEST_F(Fish, EchoesRisingToAMiddlePeakAreSizedByTheTableRow) {
  struct CASE {
    const char* zWhat;
    std::initializer_list<U8> echo;
    U8 u8Sensitivity;
    int nFish;  // 0 or 1
    U8 u8Size;
  };
  for (const CASE& c : {
           // Row 5 of the 200 kHz fresh table: 90 / 106 / 122, peaks to 175.
           CASE{"large", {40, 90, 130, 90, 40}, 5, 1, 2},
           CASE{"medium", {40, 90, 110, 90, 40}, 5, 1, 1},
           CASE{"small", {40, 70, 100, 70, 40}, 5, 1, 0},
           // Row 0: 114 / 130 / 146; 130 is small there.
           CASE{"row 0", {40, 90, 130, 90, 40}, 0, 1, 0},
           // Sensitivity past the table takes row 10 (56 / 72 / 88).
           CASE{"row 10", {40, 60, 80, 60, 40}, 200, 1, 1},
           // The maximum at the leading edge, however strong, is no fish.
           CASE{"leading edge", {150, 150, 150, 150, 150}, 5, 0, 0},
           // Above 1.25 x 175 the echo is too strong for a fish.
           CASE{"too strong", {40, 200, 230, 200, 40}, 5, 0, 0},
           // Below three quarters of the small threshold (67).
           CASE{"too weak", {20, 40, 60, 40, 20}, 5, 0, 0},
           // One sample: shorter than the pulse allows.
           CASE{"too short", {120}, 5, 0, 0},
       }) {
    reset();
    put(419, c.echo);
    const FISH_TARGET_LIST list = scan(c.u8Sensitivity);
    ASSERT_EQ(list.u8NumberOfTargets, c.nFish) << c.zWhat;
    EXPECT_FALSE(list.bSimulatedFishList);
    if (c.nFish == 0) continue;
    const FISH_TARGET& f = list.target[0];
    EXPECT_EQ(f.u8Size, c.u8Size) << c.zWhat;
    EXPECT_NEAR(f.u32DepthInSamples, 421, 1) << c.zWhat;
    EXPECT_EQ(f.beam, 1);
    EXPECT_FALSE(f.bIgnoreThisFish);
    EXPECT_TRUE(f.bIdPlusThisFish);
    EXPECT_EQ(f.pPreviousInstance, nullptr);
    EXPECT_EQ(f.criteria.u8MaxPeakAmplitude, 175);
    EXPECT_EQ(f.criteria.u32MinElongationUs, 77u);
    EXPECT_EQ(f.criteria.u32MaxElongationUs, 364u);
  }
}

TEST_F(Fish, WalkNeedsTheRingDownToEndAndStopsAboveTheBottom) {
  // No eight zeros in a row before the end: no fish.
  std::fill(m_tvgd.begin() + 50, m_tvgd.begin() + 1000, 3);
  put(419, {40, 90, 130, 90, 40});
  EXPECT_EQ(scan().u8NumberOfTargets, 0);

  // A fish joined to the bottom echo is part of the bottom.
  reset();
  put(995, {40, 90, 130, 90, 40});
  EXPECT_EQ(scan().u8NumberOfTargets, 0);

  // Deeper than the best depth: not looked at.
  reset();
  put(419, {40, 90, 130, 90, 40});
  m_ping.fDepthMetres = 300 * kMetresPerSample;
  EXPECT_EQ(scan().u8NumberOfTargets, 0);
}

TEST_F(Fish, BestDepthBeyondThePingEndsTheWalkAtItsLastSample) {
  // Another beam's bottom at 700 m, far past this ping of 1,200 samples
  // (without a bottom of its own).
  std::fill(m_tvgd.begin() + 1000, m_tvgd.end(), 0);
  put(419, {40, 90, 130, 90, 40});
  m_ping.fDepthMetres = 700.0f;
  const FISH_TARGET_LIST list = scan();
  ASSERT_EQ(list.u8NumberOfTargets, 1);
  EXPECT_EQ(list.target[0].u32DepthInSamples, 421u);
}

TEST_F(Fish, OtherBeamsYieldAnEmptyList) {
  put(419, {40, 90, 130, 90, 40});
  for (BEAM b : {2, 3, 4, 5, 255}) {
    m_ping.Beam = b;
    EXPECT_EQ(scan().u8NumberOfTargets, 0) << +b;
  }
}

TEST_F(Fish, StrongestSixAreKeptHighestPeakFirst) {
  const U8 au8Peaks[8] = {95, 150, 100, 140, 105, 130, 110, 120};
  for (U32 k = 0; k < 8; ++k) {
    put(100 + 100 * k, {40, 80, au8Peaks[k], 80, 40});
  }
  const FISH_TARGET_LIST list = scan();
  ASSERT_EQ(list.u8NumberOfTargets, 6);
  const U8 au8Expected[6] = {150, 140, 130, 120, 110, 105};
  for (U32 k = 0; k < 6; ++k) EXPECT_EQ(list.target[k].u8Peak, au8Expected[k]) << k;
}

// --- fish history -----------------------------------------------------------------

FISH_TARGET fishAt(U32 u32Depth, U8 u8Size, U8 u8Peak = 130) {
  FISH_TARGET f{};
  f.u32DepthInSamples = u32Depth;
  f.u8Size = u8Size;
  f.u8Peak = u8Peak;
  f.beam = 1;
  f.bIdPlusThisFish = TRUE;
  f.criteria = FISH_CRITERIA{90, 175, FALSE, 77, 364, 130};
  return f;
}

FISH_TARGET_LIST columnOf(std::initializer_list<FISH_TARGET> fish) {
  FISH_TARGET_LIST list{};
  for (const FISH_TARGET& f : fish) list.target[list.u8NumberOfTargets++] = f;
  return list;
}

class FishHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    initKernelOnce();
    reset();
  }
  void reset() { S_FISHID_vInitialiseHistory(&m_history); }
  void add(FISH_TARGET_LIST list) { S_FISHID_vAddFishTargetListToHistory(&m_history, &list); }
  FISH_TARGET_LIST& back(U32 u32Columns) {
    return m_history.Items[(m_history.u16IndexToMostRecentTargets + 820 - u32Columns) % 820];
  }
  FISH_TARGET_HISTORY m_history{};
};

TEST_F(FishHistory, OneFishOverThreeColumnsShowsOnceOnTheNewestWithItsLargestSize) {
  add(columnOf({fishAt(421, 0)}));
  add(columnOf({fishAt(422, 2)}));
  add(columnOf({fishAt(420, 1)}));
  EXPECT_TRUE(back(2).target[0].bIgnoreThisFish);
  EXPECT_TRUE(back(1).target[0].bIgnoreThisFish);
  const FISH_TARGET& newest = back(0).target[0];
  EXPECT_FALSE(newest.bIgnoreThisFish);
  EXPECT_EQ(newest.u8Size, 2);
  EXPECT_EQ(newest.pPreviousInstance, &back(1).target[0]);
}

TEST_F(FishHistory, DeeperInstanceIsIgnoredOnlyPastSixteenSamples) {
  // Three columns back the window is 24 samples.
  struct CASE {
    U32 u32Deeper;
    bool bNewShows;
  };
  for (const CASE c : {CASE{17, false}, CASE{16, true}}) {
    reset();
    add(columnOf({fishAt(421, 2)}));
    add(columnOf({}));
    add(columnOf({}));
    add(columnOf({fishAt(421 + c.u32Deeper, 0)}));
    const FISH_TARGET& earlier = back(3).target[0];
    const FISH_TARGET& fresh = back(0).target[0];
    EXPECT_EQ(fresh.pPreviousInstance, &earlier) << c.u32Deeper;
    EXPECT_EQ(fresh.bIgnoreThisFish == FALSE, c.bNewShows) << c.u32Deeper;
    EXPECT_EQ(earlier.bIgnoreThisFish == FALSE, !c.bNewShows) << c.u32Deeper;
    // The one that shows carries the larger size.
    EXPECT_EQ((c.bNewShows ? fresh : earlier).u8Size, 2) << c.u32Deeper;
  }
}

TEST_F(FishHistory, IsolatedEchoMustMeetTheStrictCriteria) {
  // Peak 80: above three quarters of the small threshold 90, not above it.
  add(columnOf({fishAt(421, 0, 80), fishAt(600, 0, 120)}));
  const FISH_TARGET& weak = back(0).target[0];
  EXPECT_TRUE(weak.bIgnoreThisFish);
  EXPECT_TRUE(weak.criteria.bRemovedFish);
  EXPECT_EQ(weak.pPreviousInstance, &weak);
  EXPECT_FALSE(back(0).target[1].bIgnoreThisFish);
  // A removed fish links nothing: the next column's fish stands alone.
  add(columnOf({fishAt(421, 0, 120)}));
  EXPECT_EQ(back(0).target[0].pPreviousInstance, nullptr);
  EXPECT_FALSE(back(0).target[0].bIgnoreThisFish);
}

TEST_F(FishHistory, RingWrapsAndDuplicatesShowTheirFishOnce) {
  for (U32 k = 0; k < 819; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(&m_history);
  EXPECT_EQ(m_history.u16IndexToMostRecentTargets, 819);
  add(columnOf({fishAt(300, 1)}));
  EXPECT_EQ(m_history.u16IndexToMostRecentTargets, 0);
  S_FISHID_vDuplicateFishTargetListInHistory(&m_history);
  EXPECT_EQ(m_history.u16IndexToMostRecentTargets, 1);
  EXPECT_TRUE(m_history.Items[0].target[0].bIgnoreThisFish);
  ASSERT_EQ(m_history.Items[1].u8NumberOfTargets, 1);
  EXPECT_EQ(m_history.Items[1].target[0].pPreviousInstance, &m_history.Items[0].target[0]);
  EXPECT_FALSE(m_history.Items[1].target[0].bIgnoreThisFish);
}

TEST_F(FishHistory, MergedListsKeepOneFishPerHalfFoot) {
  // Two pings folded into one column: 421 and 428 are within half a foot
  // (8 samples) and make one fish; 440 is another.
  FISH_TARGET_LIST column = columnOf({fishAt(421, 0)});
  const FISH_TARGET_LIST next = columnOf({fishAt(428, 2), fishAt(440, 1)});
  S_FISHID_vMergeFishTargetLists(&column, &next);
  add(column);
  ASSERT_EQ(back(0).u8NumberOfTargets, 2);
  EXPECT_EQ(back(0).target[0].u8Size, 2);
  EXPECT_EQ(back(0).target[1].u32DepthInSamples, 440u);
}

// Which of the three fish semaphores the newest column signals.
struct SIGNALS {
  bool bLarge, bMedium, bSmall;
  bool operator==(const SIGNALS&) const = default;
};

SIGNALS alarmOf(const FISH_TARGET_HISTORY& history, FISH_SIZE_ALARM eAlarm) {
  const SEMA aSemas[] = {SEMA_FISH_ALARM_LARGE, SEMA_FISH_ALARM_MEDIUM, SEMA_FISH_ALARM_SMALL};
  for (SEMA s : aSemas) L_SEMA_SetPending(s);
  S_FISHID_vCheckAlarm(&history, eAlarm);
  // A signal of a semaphore already done reports so (-3).
  bool abDone[3];
  for (int k = 0; k < 3; ++k) abDone[k] = L_SEMA_Signal(aSemas[k]) == -3;
  return SIGNALS{abDone[0], abDone[1], abDone[2]};
}

TEST_F(FishHistory, AlarmSignalsTheLargestNewFishTheSettingAdmits) {
  struct CASE {
    std::initializer_list<U8> sizes;
    FISH_SIZE_ALARM eAlarm;
    SIGNALS expected;
  };
  for (const CASE& c : {
           CASE{{2, 0}, FISH_SIZE_ALARM_SML, {true, false, false}},
           CASE{{1, 0}, FISH_SIZE_ALARM_L, {false, false, false}},
           CASE{{1, 0}, FISH_SIZE_ALARM_ML, {false, true, false}},
           CASE{{0}, FISH_SIZE_ALARM_ML, {false, false, false}},
           CASE{{0}, FISH_SIZE_ALARM_SML, {false, false, true}},
           CASE{{2}, FISH_SIZE_ALARM_OFF, {false, false, false}},
       }) {
    reset();
    FISH_TARGET_LIST list{};
    U32 u32Depth = 200;
    for (U8 u8Size : c.sizes) {
      list.target[list.u8NumberOfTargets++] = fishAt(u32Depth, u8Size);
      u32Depth += 100;
    }
    add(list);
    EXPECT_TRUE(alarmOf(m_history, c.eAlarm) == c.expected) << +c.eAlarm << " " << c.sizes.size();
  }
  // A duplicated column's fish all have previous instances.
  reset();
  add(columnOf({fishAt(300, 2)}));
  S_FISHID_vDuplicateFishTargetListInHistory(&m_history);
  EXPECT_TRUE(alarmOf(m_history, FISH_SIZE_ALARM_SML) == (SIGNALS{false, false, false}));
}

}  // namespace

}  // namespace test_fish
