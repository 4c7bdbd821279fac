// The column store and the history bitmaps: every ping over the real
// hand-over becomes stored columns and pixel columns of the windows that
// show its beam.
#include <thread>

#include "core/state.h"
#include "graphics/color.h"
#include "sonar/s_fishid.h"
#include "sonarview/sonar_fixture.h"
#include "support/threads_check.h"

namespace test_sonar_columns {

SUPPORT_TESTS_START_THREADS();

namespace {

using SonarColumns = SonarPicture;

TEST_F(SonarColumns, RingsWrapAtTheirOwnLengths) {
  for (int i = 0; i < 900; ++i) pingAndProcess(1, 2412, 100);
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 900u);
  EXPECT_EQ(nextStore(1), 80u) << "the store's ring is 820 long";
  EXPECT_EQ(nextRing(0), 100u) << "the history's ring is 800 long";
  const L_MUTEX_Guard guard(RES_TSU);
  const TSU_STORE_COLUMN& newest = TSUStore[1].aTsuStore[79];
  EXPECT_EQ(newest.u8SampleFactor, 2);
  EXPECT_EQ(newest.u32SamplesInStore, 1206u);
  EXPECT_EQ(newest.au8Data[1205], 100);
}

TEST_F(SonarColumns, WhileTheCursorIsShownPingsAreDiscarded) {
  for (int i = 0; i < 3; ++i) pingAndProcess(1, 2412, 100);
  T_N_HISTORY_vSetCursorActiveFlag(TRUE);
  pingAndProcess(1, 2412, 100);
  EXPECT_EQ(nextStore(1), 3u);
  EXPECT_EQ(nextRing(0), 3u);
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 3u);
  TSU_STORE_COLUMN column{};
  BOOLEAN bNoise = FALSE;
  EXPECT_EQ(
      T_N_PROCESS_eGetDataForDisplay(1, &column, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, FALSE, &bNoise),
      ACCUMULATOR_HAD_NO_DATA)
      << "the accumulators were emptied";
  T_N_HISTORY_vSetCursorActiveFlag(FALSE);
  pingAndProcess(1, 2412, 100);
  EXPECT_EQ(nextStore(1), 4u);
}

// A column without a new ping: the store repeats the last column (or holds
// none), the windows repeat their last pixel column, except in playback of a
// beam that is not pinged, which gets a blank one.
TEST_F(SonarColumns, ColumnsWithoutNewDataKeepTheRingsInStep) {
  struct Case {
    SYSTEM_STATE state;
    U32 transducer;  // 19: beam 1 shown but not pinged
    bool bBlank;
  };
  const Case cases[] = {{STATE_NORMAL_RUN, 1, false},
                        {STATE_PLAYBACK, 1, false},
                        {STATE_PLAYBACK, 19, true},
                        {STATE_NORMAL_RUN, 19, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " transducer " << c.transducer);
    setU32("CCST", c.state);
    notice("SSTS", c.transducer);
    pingAndProcess(1, 2412, 200, 10.0f);
    const U32 u32Drawn = newestRing(0);
    const COLOR strong = pixel(0, u32Drawn, 100);
    ASSERT_NE(strong, BackGroundColor.load());
    // The same ping again: no new data.
    T_N_HISTORY_vAddColumns(1, 1);
    const U32 k = (nextStore(1) + 819) % 820;
    {
      const L_MUTEX_Guard guard(RES_TSU);
      const TSU_STORE_COLUMN& repeated = TSUStore[1].aTsuStore[k];
      const TSU_STORE_COLUMN& before = TSUStore[1].aTsuStore[(k + 819) % 820];
      if (c.transducer == 19) {
        EXPECT_EQ(repeated.u32SamplesInStore, 0u) << "a beam not pinged keeps no repeat";
      } else {
        EXPECT_EQ(repeated.u32SamplesInStore, before.u32SamplesInStore);
        EXPECT_EQ(repeated.fDepthMetres, 10.0f);
        EXPECT_NE(repeated.au8Data, before.au8Data) << "each column keeps its own buffer";
        EXPECT_EQ(repeated.au8Data[500], 200);
      }
    }
    EXPECT_EQ(newestRing(0), (u32Drawn + 1) % 800);
    EXPECT_EQ(pixel(0, newestRing(0), 100), c.bBlank ? BackGroundColor.load() : strong);
    // Emptied: no data at all.
    T_N_PROCESS_vClearAllAccumulators();
    T_N_HISTORY_vAddColumns(1, 1);
    {
      const L_MUTEX_Guard guard(RES_TSU);
      const TSU_STORE_COLUMN& empty = TSUStore[1].aTsuStore[(k + 1) % 820];
      EXPECT_EQ(empty.u32SamplesInStore, 0u);
      EXPECT_EQ(empty.fDepthMetres, 0.0f);
      EXPECT_FALSE(empty.Location.bPositionValid);
    }
    EXPECT_EQ(newestRing(0), (u32Drawn + 2) % 800);
    EXPECT_EQ(pixel(0, newestRing(0), 100), c.bBlank ? BackGroundColor.load() : strong);
  }
}

TEST_F(SonarColumns, BottomLockLeavesTheGapAboveTheSurfaceEmpty) {
  view(32);
  noticeFloat("IDEP", 6.0f);
  noticeFloat("SSBR", 9.0f);  // 30 ft above the bottom, 6 ft below
  notice("SSBL", TRUE);
  pingAndProcess(1, 2412, 200, 6.0f);
  const SONAR_WINDOW& zoom = SonarViewInfo.Window[1];
  const U32 s = T_N_PROCESS_u32GetSmoothedDepthInSamples(1);
  ASSERT_LT(s, zoom.u32UpperSample);
  const U32 L = 480 * (zoom.u32UpperSample - s) / (zoom.u32UpperSample + zoom.u32LowerSample);
  ASSERT_GT(L, 10u);
  const COLOR none = colourOf(0);
  const COLOR strong = colourOf(200);
  const U32 x = newestRing(1);
  EXPECT_EQ(pixel(1, x, 0), none);
  EXPECT_EQ(pixel(1, x, L - 1), none);
  EXPECT_EQ(pixel(1, x, L + 1), strong);
  EXPECT_EQ(pixel(1, x, 479), strong);
}

TEST_F(SonarColumns, DepthLineMarksTheBottomRowsOfTheMainColumn) {
  T_N_HISTORY_vSetDrawDepthLine(TRUE);
  noticeFloat("SSLD", 24.384f);  // 80 ft
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  const COLOR line = gCOLOR_pcolColorTable[32];
  // The first column draws three rows ending on the bottom's row; a deeper
  // one joins the previous row to its own.
  U32 previous = 0;
  for (const float fDepth : {10.0f, 12.0f}) {
    pingAndProcess(1, 2412, 0, fDepth);
    const U32 q = sampleOf(fDepth);
    const U32 p = 480 * (q - main.u32UpperSample) / (main.u32LowerSample - main.u32UpperSample);
    const U32 first = previous == 0 ? p - 2 : previous;
    const U32 x = newestRing(0);
    for (U32 r = first; r <= p; ++r) EXPECT_EQ(pixel(0, x, r), line) << "row " << r;
    EXPECT_NE(pixel(0, x, first - 1), line);
    EXPECT_NE(pixel(0, x, p + 1), line);
    previous = p;
  }
}

TEST_F(SonarColumns, RedrawIsAskedOnlyInTheSonarViews) {
  const struct {
    S32 view;
    bool bRedraw;
  } cases[] = {{21, true}, {33, true}, {62, true}, {66, true}, {52, false}, {28, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view);
    view(c.view);
    L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0);
    pingAndProcess(1, 2412, 100);
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0) == lsSUCCESS, c.bRedraw);
  }
}

TEST_F(SonarColumns, FishAlarmOnlyWithFishSymbolsAndAnAlarmSize) {
  const struct {
    BOOLEAN bFishId;
    U32 alarm;
    SEMA signalled;  // 0: none
  } cases[] = {{FALSE, FISH_SIZE_ALARM_SML, 0},
               {TRUE, FISH_SIZE_ALARM_OFF, 0},
               {TRUE, FISH_SIZE_ALARM_SML, SEMA_FISH_ALARM_MEDIUM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fish id " << c.bFishId << " alarm " << c.alarm);
    notice("SSFI", c.bFishId);
    notice("SSFA", c.alarm);
    for (SEMA s : {SEMA_FISH_ALARM_LARGE, SEMA_FISH_ALARM_MEDIUM, SEMA_FISH_ALARM_SMALL})
      L_SEMA_WaitTicks(s, 0);
    PING_DESCRIPTOR& p = ping(1, 2412, 0, 20.0f);
    p.SimulatedFishList.u8NumberOfTargets = 1;
    p.SimulatedFishList.bSimulatedFishList = TRUE;
    p.SimulatedFishList.target[0].u32DepthInSamples = 421;
    p.SimulatedFishList.target[0].u8Size = 1;  // medium
    p.SimulatedFishList.target[0].beam = 1;
    process(p);
    for (SEMA s : {SEMA_FISH_ALARM_LARGE, SEMA_FISH_ALARM_MEDIUM, SEMA_FISH_ALARM_SMALL}) {
      EXPECT_EQ(L_SEMA_WaitTicks(s, 0) == lsSUCCESS, s == c.signalled) << "semaphore " << s;
    }
  }
}

// Beam 1 closes the pair: the blended column is cleared, beam 0's colours
// are laid, beam 1's over them down to 220 m; the ring advances once.
TEST_F(SonarColumns, BlendLaysTheLowFrequencyUnderThe200kHzDownTo220m) {
  notice("SSSV", 5);
  noticeFloat("SSLD", 300.0f);
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  ASSERT_EQ(main.Beam, 5);
  for (const U32 c : {1463u, 1500u}) {
    SCOPED_TRACE(testing::Message() << c << " m/s");
    notice("SSWA", c == 1500 ? 1 : 0);
    // The window's samples follow the speed of sound.
    const U32 step = ((main.u32LowerSample - main.u32UpperSample) * 256) / 479;
    const auto sampleOfRow = [&](U32 r) { return main.u32UpperSample + step * r / 256; };
    const U32 u32Deepest = (440000000 / c + 13) / 26;
    EXPECT_EQ(u32Deepest, c == 1463 ? 11567u : 11282u);
    const U32 before = nextRing(0);
    pingAndProcess(0, 16000, 60);
    EXPECT_EQ(nextRing(0), before) << "beam 0 does not advance the blend";
    pingAndProcess(1, 16000, 200);
    EXPECT_EQ(nextRing(0), (before + 1) % 800) << "beam 1 closes the pair";
    const COLOR low = colourOf(60);
    const COLOR high = colourOf(200);
    for (U32 r = 0; r < 480; ++r) {
      const COLOR expected = sampleOfRow(r) < u32Deepest ? high : low;
      ASSERT_EQ(pixel(0, before, r), expected) << "row " << r << " sample " << sampleOfRow(r);
    }
  }
}

TEST_F(SonarColumns, NoisyLowFrequencyPingsDoNotShowInTheBlend) {
  notice("SSSV", 5);
  noticeFloat("SSLD", 300.0f);
  for (const bool bNoisy : {false, true}) {
    SCOPED_TRACE(bNoisy ? "noisy" : "quiet");
    while (T_N_PROCESS_bNoiseTooHigh(0) != (bNoisy ? TRUE : FALSE)) {
      T_N_PROCESS_vUpdateNoiseTooHighFlags(0, bNoisy ? 255 : 0);
    }
    pingAndProcess(1, 100, 0);
    // Beam 0 lays its colours into the column beam 1 opened: in the
    // rows only beam 0 reaches (below 220 m) they show unless it is noisy.
    pingAndProcess(0, 16000, 60);
    EXPECT_EQ(pixel(0, nextRing(0), 470), bNoisy ? BackGroundColor.load() : colourOf(60));
  }
}

}  // namespace

namespace {

// The three threads of the picture at once: the processing thread adds
// columns, the view task checks its view, the history task applies
// notices. Every column lands and every ring stays within its bitmap.
TEST_F(SonarColumns, ColumnAddsViewChecksAndNoticesRunTogether) {
  std::atomic<bool> bStop{false};
  std::thread viewTask([&] {
    const S32 views[] = {21, 32, 33, 62, 21, 52};
    for (U32 i = 0; !bStop && i < 20000; ++i) {
      vVerifyAndUpdateWindowSettings(LAYER_ID(views[i % std::size(views)]));
      U8 v = static_cast<U8>(i);
      COLOR c;
      T_N_HISTORY_vCategorize(&v, &c, nullptr, 1, 0, 0);
    }
  });
  std::thread historyTask([&] {
    for (U32 i = 0; !bStop && i < 20000; ++i) {
      DB_DATA_TYPE value{};
      value.u32Val = i % 3 == 0 ? 5 : 1;
      vHandleNewData(H_DBIDS_Id("SSSV"), &value);
      value.u32Val = i % 2 == 0 ? 10 : 3;
      vHandleNewData(DBID_SSPL, &value);
      value.u32Val = i % 20;
      vHandleNewData(H_DBIDS_Id("SSS2"), &value);
      value.fVal = static_cast<float>(5 + i % 40);
      vHandleNewData(DBID_IDEP, &value);
      value.fVal = i % 4 == 0 ? 0.0f : 30.0f;
      vHandleNewData(H_DBIDS_Id("SSLD"), &value);
      value.u32Val = i % 2;
      vHandleNewData(H_DBIDS_Id("SSBL"), &value);
    }
  });
  for (U32 i = 0; i < 400; ++i) {
    pingAndProcess(static_cast<BEAM>(i % 2), 2412, static_cast<U8>(i), 10.0f);
    drainProcessing();
  }
  bStop = true;
  viewTask.join();
  historyTask.join();
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(0) + T_N_HISTORY_u32ColumnsAdded(1), 400u);
  EXPECT_LT(nextRing(0), 800u);
  EXPECT_LT(nextRing(1), 800u);
}

}  // namespace

}  // namespace test_sonar_columns
