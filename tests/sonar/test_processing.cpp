// The processing task's pipeline, one ping at a time in the test's thread
// (the task itself does not run), its accumulators and display hand-over,
// the display columns and the fish lists the accumulators gather.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "sonar/s_depth.h"
#include "sonar/s_fishid.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_tsu.h"
#include "sonarview/t_n_history.h"
#include "support/db_support.h"
#include "support/sonar_pings.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_processing {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr FOURCHARID ID_IDE2 = H_DBIDS_Id("IDE2");
constexpr FOURCHARID ID_IDE8 = H_DBIDS_Id("IDE8");
constexpr FOURCHARID ID_CSPT = H_DBIDS_Id("CSPT");

class Processing : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    ASSERT_TRUE(SUPPORT_SONAR_bDefinePingQueue());
    T_N_PROCESS_vRegisterDatabaseItems(FALSE);
    applyNotices();
    // Display samples equal to the raw ones on beam 1: no noise filter (no
    // 2-of-2, no average), surface slope 0 (fresh water, level 6), and the
    // Max view's scale 1 (no curve).
    set("SSNF", 0);
    set("SSCL", 6);
    set("STVG", FALSE);
    applyNotices();
    m_raw.assign(T_N_PING_MAX_SAMPLES, 0);
    m_tvgd.assign(T_N_PING_MAX_SAMPLES, 0);
  }

  static void set(const char (&z)[5], U32 v) { setId(H_DBIDS_Id(z), v); }
  static void setId(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void setFloat(const char (&z)[5], float f) {
    H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id(z), f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  }
  // The task's mailbox drain: every notice applied, every message disposed of.
  static void applyNotices() { SUPPORT_SONAR_vApplyProcessingNotices(); }

  // A change of chart speed restarts the column counts: the next pings add
  // no column, so the test takes the accumulated data itself.
  void restartColumns() {
    m_bOddSpeed = !m_bOddSpeed;
    set("SSSP", m_bOddSpeed ? 1 : 2);
  }

  // A ping of beam b whose samples are all v (the first n).
  PING_DESCRIPTOR& ping(BEAM b, U32 n, U8 v) {
    SUPPORT_SONAR_vMakePing(&m_ping, b, n, v, m_raw, m_tvgd);
    return m_ping;
  }

  // Processes the ping and takes its descriptor back from the free queue.
  void process(PING_DESCRIPTOR& p) {
    const S32 nBefore = L_QUEUE_Inquire(Q_PING);
    T_N_PROCESS_vProcessPing(&p);
    ASSERT_EQ(L_QUEUE_Inquire(Q_PING), nBefore + 1) << "the descriptor goes back";
    PING_DESCRIPTOR* pBack = nullptr;
    ASSERT_EQ(L_QUEUE_Get(Q_PING, &pBack), lsSUCCESS);
    ASSERT_EQ(pBack, &p);
  }

  std::vector<U8> m_raw;
  std::vector<U8> m_tvgd;
  PING_DESCRIPTOR m_ping{};
  bool m_bOddSpeed = false;
};

// A stored column of the given capacity, with a guard byte after it.
struct StoreColumn {
  explicit StoreColumn(U32 u32Capacity) : data(u32Capacity + 1, 0xA5) {
    column = TSU_STORE_COLUMN{};
    column.au8Data = data.data();
    column.u32TSUDataLength = u32Capacity;
  }
  std::vector<U8> data;
  TSU_STORE_COLUMN column;
};

ACCUMULATOR_STATUS handOver(BEAM b, TSU_STORE_COLUMN* pStore, BOOLEAN bForce = FALSE, U8* pZoom = nullptr,
                            U32 u32ZoomOffset = 0, U32 u32ZoomSamples = 0, U32 u32ZoomSize = 0) {
  BOOLEAN bNoise = TRUE;
  const ACCUMULATOR_STATUS e =
      T_N_PROCESS_eGetDataForDisplay(b, pStore, nullptr, 0, 0, pZoom, u32ZoomOffset, u32ZoomSamples, nullptr,
                                     0, u32ZoomSize, bForce, &bNoise);
  EXPECT_FALSE(bNoise);
  return e;
}

TEST_F(Processing, HandOverGivesTheMaximumSinceTheLastThenNoNewDataThenNoDataAfterAClear) {
  set("SSSP", 1);  // one column per five pings: the test takes the data itself
  PING_DESCRIPTOR& p = ping(1, 100, 90);
  m_raw[10] = 200;
  process(p);
  ping(1, 150, 120);
  m_raw[10] = 50;
  process(p);
  StoreColumn store(2048);
  EXPECT_EQ(handOver(1, &store.column), ACCUMULATOR_HAD_NEW_DATA);
  ASSERT_EQ(store.column.u32SamplesInStore, 150u);
  EXPECT_EQ(store.column.u8SampleFactor, 1);
  EXPECT_EQ(store.data[0], 120);
  EXPECT_EQ(store.data[10], 200) << "the stronger echo of the first ping holds";
  EXPECT_EQ(store.data[120], 120) << "the longer second ping extends the buffer";
  EXPECT_EQ(store.data[149], 120);
  EXPECT_EQ(store.column.u32TimeStamp, 1234u);

  EXPECT_EQ(handOver(1, &store.column), ACCUMULATOR_HAD_NO_NEW_DATA);
  store.data[10] = 0;
  EXPECT_EQ(handOver(1, &store.column, TRUE), ACCUMULATOR_HAD_NEW_DATA) << "forced: the last data again";
  EXPECT_EQ(store.data[10], 200);
  EXPECT_EQ(handOver(0, &store.column), ACCUMULATOR_HAD_NO_DATA) << "beam 0 never pinged";

  // The newest ping alone stays for the real-time display, even after a clear.
  T_N_PROCESS_vClearAllAccumulators();
  EXPECT_EQ(handOver(1, &store.column), ACCUMULATOR_HAD_NO_DATA);
  std::array<U8, 150> rts{};
  T_N_PROCESS_vGetRtsDataForDisplay(1, rts.data(), 0, 150, 150);
  EXPECT_EQ(rts[10], 50);
  EXPECT_EQ(rts[0], 120);
  T_N_PROCESS_vGetRtsDataForDisplay(1, nullptr, 0, 150, 150);
  T_N_PROCESS_vGetRtsDataForDisplay(1, rts.data(), 200, 150, 150);
  EXPECT_EQ(rts[0], 0) << "an offset past the ping reads nothing";
}

TEST_F(Processing, HandOverNeverWritesPastTheStoredColumn) {
  set("SSSP", 1);
  struct CASE {
    U32 u32Samples;
    U32 u32Capacity;
    U8 u8Factor;
    U32 u32Stored;
  };
  const CASE cases[] = {{2000, 820, 3, 666}, {2048, 2048, 1, 2048}, {33000, 2048, 17, 1941},
                        {33000, 5, 255, 5},  {33000, 1, 255, 1},    {2000, 0, 1, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u32Samples << " samples into " << c.u32Capacity);
    restartColumns();
    process(ping(1, c.u32Samples, 77));
    StoreColumn store(c.u32Capacity);
    ASSERT_EQ(handOver(1, &store.column), ACCUMULATOR_HAD_NEW_DATA);
    EXPECT_EQ(store.column.u8SampleFactor, c.u8Factor);
    EXPECT_EQ(store.column.u32SamplesInStore, c.u32Stored);
    EXPECT_EQ(store.data[c.u32Capacity], 0xA5) << "the byte after the column";
    if (c.u32Stored > 0) {
      EXPECT_EQ(store.data[c.u32Stored - 1], 77);
    }
  }
  // The display column comes from the stored one; the zoom from the
  // accumulated samples.
  restartColumns();
  process(ping(1, 2000, 60));
  StoreColumn store(820);
  std::array<U8, 100> display{};
  std::array<U8, 50> zoom{};
  BOOLEAN bNoise = FALSE;
  ASSERT_EQ(T_N_PROCESS_eGetDataForDisplay(1, &store.column, display.data(), 300, 1500, zoom.data(), 1900,
                                           200, nullptr, 100, 50, FALSE, &bNoise),
            ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(display[0], 60);
  EXPECT_EQ(display[99], 60);
  EXPECT_EQ(zoom[0], 60);
  EXPECT_EQ(zoom[49], 0) << "past the ping's 2000 samples";
}

TEST_F(Processing, DepthOffsetMovesTheSamplesAndNeverOverflows) {
  set("SSSP", 1);
  struct CASE {
    float fOffset;
    U32 u32Samples;    // after the move
    U32 u32FirstEcho;  // index of the first sample of the echo (the ping's sample 0)
  };
  const float fTen = 10 * 26 * 1463 / 2e6f;  // ten samples of echo time
  const CASE cases[] = {
      {0.03f, 1000, 0},    {-0.03f, 1000, 0},
      {fTen, 1010, 10},    {-fTen, 990, 0},
      {-100.0f, 0, 0},     {1000.0f, T_N_PING_MAX_SAMPLES, UINT32_MAX},
      {-1000.0f, 0, 0},    {1e30f, T_N_PING_MAX_SAMPLES, UINT32_MAX},
      {-1e30f, 0, 0},      {NAN, 1000, 0},
      {INFINITY, 1000, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.fOffset);
    restartColumns();
    setFloat("SDPO", c.fOffset);
    PING_DESCRIPTOR& p = ping(1, 1000, 90);
    m_raw[0] = 91;  // marks the ping's first sample
    process(p);
    EXPECT_EQ(p.u32NumberOfSamples, c.u32Samples);
    if (c.u32FirstEcho != UINT32_MAX && c.u32Samples > c.u32FirstEcho && c.fOffset >= 0) {
      EXPECT_EQ(m_raw[c.u32FirstEcho], 91);
      for (U32 i = 0; i < c.u32FirstEcho; ++i) ASSERT_EQ(m_raw[i], 0) << i;
    }
    if (c.u32Samples == T_N_PING_MAX_SAMPLES && c.u32FirstEcho == UINT32_MAX) {
      EXPECT_EQ(*std::max_element(m_raw.begin(), m_raw.end()), 0) << "moved past the buffer: cleared";
    }
    EXPECT_FLOAT_EQ(p.fDepthOffsetFeet, c.fOffset > 0 && std::isfinite(c.fOffset)
                                            ? static_cast<float>(c.fOffset * 3.2808333290409095)
                                            : 0.0f);
    // A ping moved to no samples is accumulated as no data.
    StoreColumn store(2048);
    const ACCUMULATOR_STATUS e = handOver(1, &store.column);
    if (c.u32Samples == 0) {
      EXPECT_NE(e, ACCUMULATOR_HAD_NEW_DATA);
    } else {
      EXPECT_EQ(e, ACCUMULATOR_HAD_NEW_DATA);
    }
  }
}

TEST_F(Processing, BadDescriptorsGoBackUnprocessed) {
  set("SSSP", 1);
  struct CASE {
    BEAM beam;
    U32 u32Samples;
    U32 u32Period;
  };
  const CASE cases[] = {{5, 100, 26}, {255, 100, 26}, {1, T_N_PING_MAX_SAMPLES + 1, 26}, {1, 100, 0}};
  for (const CASE& c : cases) {
    PING_DESCRIPTOR& p = ping(c.beam, c.u32Samples, 90);
    p.u32SamplePeriodMicroSeconds = c.u32Period;
    process(p);
  }
  EXPECT_FALSE(H_DATABASE_bFetch(ID_IDE2, nullptr, nullptr, nullptr)) << "no depth from them";
  StoreColumn store(2048);
  EXPECT_EQ(handOver(1, &store.column), ACCUMULATOR_HAD_NO_DATA);
  // No transmit cycles: nothing was sent, nothing is processed.
  PING_DESCRIPTOR& p = ping(1, 100, 90);
  p.u8TransmitCycles = 0;
  process(p);
  EXPECT_EQ(handOver(1, &store.column), ACCUMULATOR_HAD_NO_DATA);
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 0u);
}

TEST_F(Processing, EachBeamWritesItsDepthEntryAndBeamOneTheRealTimeSignalAndPeriod) {
  set("CSRB", 1);
  while (L_SEMA_WaitTicks(SEMA_RTS, 0) == lsSUCCESS) {
  }
  process(ping(1, 500, 90));
  float fDepth = -1.0f;
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attributes{};
  ASSERT_TRUE(H_DATABASE_bFetchFloat(ID_IDE2, &fDepth, &bValid, &attributes));
  EXPECT_EQ(fDepth, 0.0f) << "no bottom found";
  EXPECT_TRUE(bValid);
  EXPECT_EQ(attributes.u32TimeOut, 2u);
  EXPECT_EQ(attributes.DataType, D_DEPTH);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_RTS, 0), lsSUCCESS);
  EXPECT_TRUE(H_DATABASE_bFetch(ID_CSPT, nullptr, nullptr, nullptr));
  EXPECT_FALSE(H_DATABASE_bFetch(ID_IDE8, nullptr, nullptr, nullptr));

  process(ping(0, 500, 90));
  EXPECT_TRUE(H_DATABASE_bFetch(ID_IDE8, nullptr, nullptr, nullptr));
  EXPECT_NE(L_SEMA_WaitTicks(SEMA_RTS, 0), lsSUCCESS) << "beam 0 is not the real-time beam";
}

TEST_F(Processing, SonarOffDeletesTheDepthAndRecyclesPings) {
  setFloat("IDEP", 20.0f);
  set("SSEN", FALSE);
  applyNotices();
  EXPECT_FALSE(H_DATABASE_bFetch(DBID_IDEP, nullptr, nullptr, nullptr));
  process(ping(1, 500, 90));
  EXPECT_FALSE(H_DATABASE_bFetch(ID_IDE2, nullptr, nullptr, nullptr));
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 0u);
  set("SSEN", TRUE);
  applyNotices();
  process(ping(1, 500, 90));
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 1u);
}

TEST_F(Processing, ChartSpeedSetsColumnsPerPingAndAChangeRestartsTheCounts) {
  struct CASE {
    U32 u32Speed;
    U32 u32Pings;
    U32 u32Columns;
  };
  // Speeds outside the menu's 1-10 are held to it.
  const CASE cases[] = {{5, 5, 5}, {3, 5, 3}, {10, 3, 6}, {1, 5, 1},
                        {0, 5, 1}, {3, 2, 1}, {5, 1, 1},  {11, 2, 4}};
  U32 u32Before = 0;
  for (const CASE& c : cases) {
    set("SSSP", c.u32Speed);
    for (U32 i = 0; i < c.u32Pings; ++i) process(ping(1, 300, 90));
    EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1) - u32Before, c.u32Columns) << "speed " << c.u32Speed;
    u32Before = T_N_HISTORY_u32ColumnsAdded(1);
  }
}

TEST_F(Processing, ABeamThatDropsOutOfTheSequenceGetsItsColumnRepeated) {
  for (BEAM b : {0, 1, 0, 1, 0, 1}) process(ping(b, 300, 90));
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(0), 3u);
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 3u);
  // Beam 0 leaves the list: one pass of the sequence had it, the next not.
  for (int i = 0; i < 4; ++i) process(ping(1, 300, 90));
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(0), 4u);
  EXPECT_EQ(T_N_HISTORY_u32ColumnsAdded(1), 7u);
}

TEST_F(Processing, AFactorThatKeepsNoAverageLetsTheGainTakeTheFilteredPing) {
  set("SSSP", 1);
  set("SSNF", 25);  // 2-of-2 and averaging on
  struct CASE {
    U32 u32Factor;
    bool bAveraged;
  };
  for (const CASE c : {CASE{1, false}, CASE{0, false}, CASE{3, true}}) {
    SCOPED_TRACE(c.u32Factor);
    set("SEAF", c.u32Factor);
    set("SEAS", TRUE);
    applyNotices();
    // Two equal pings: the second passes the 2-of-2 filter whole. Late
    // samples, where the curve takes little off.
    for (int i = 0; i < 2; ++i) {
      ping(1, 9000, 0);
      std::fill(m_raw.begin() + 8000, m_raw.begin() + 9000, 200);
      process(m_ping);
    }
    if (c.bAveraged) {
      EXPECT_LT(m_tvgd[8500], 120) << "the average still rises towards the echo";
    } else {
      EXPECT_GT(m_tvgd[8500], 150) << "the filtered ping itself";
    }
    set("SEAS", FALSE);
    applyNotices();
  }
}

TEST_F(Processing, EnergyCriterionFollowsTheNoiseFilterAndTransducerAtOnce) {
  struct CASE {
    FOURCHARID id;
    U32 u32Value;
    BOOLEAN bCriterion;
  };
  const FOURCHARID SSNF = H_DBIDS_Id("SSNF");
  const FOURCHARID SSTS = H_DBIDS_Id("SSTS");
  const CASE cases[] = {{SSNF, 75, FALSE}, {SSTS, 1, FALSE},  {SSNF, 25, TRUE},
                        {SSTS, 15, FALSE}, {SSNF, 30, FALSE}, {SSTS, 1, TRUE}};
  for (const CASE& c : cases) {
    setId(c.id, c.u32Value);
    applyNotices();
    EXPECT_EQ(S_DEPTH_bEnergyCriteriaFlag(), c.bCriterion) << c.id << " " << c.u32Value;
  }
}

// Fills the free queue with other descriptors, then processes one ping:
// its descriptor has no place to go back to.
void processWithTheQueueFull(PING_DESCRIPTOR* pPing) {
  static std::array<PING_DESCRIPTOR, T_N_PING_DESCRIPTORS> others{};
  for (PING_DESCRIPTOR& other : others) {
    PING_DESCRIPTOR* p = &other;
    L_QUEUE_Put(Q_PING, &p);
  }
  T_N_PROCESS_vProcessPing(pPing);
}

TEST_F(Processing, ADescriptorTheQueueRefusesIsFatal) {
  PING_DESCRIPTOR* pPing = &ping(1, 100, 90);
  SUPPORT_EXPECT_FATAL(processWithTheQueueFull(pPing), "Couldn't return descriptor to queue");
}

TEST_F(Processing, NoiseTooHighMarksTheAccumulatedBuffer) {
  set("SSSP", 1);
  T_N_PROCESS_vUpdateNoiseTooHighFlags(0, 170);  // threshold 145 + 25
  EXPECT_TRUE(T_N_PROCESS_bNoiseTooHigh(0));
  process(ping(0, 100, 90));
  StoreColumn store(2048);
  BOOLEAN bNoise = FALSE;
  EXPECT_EQ(T_N_PROCESS_eGetDataForDisplay(0, &store.column, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0,
                                           FALSE, &bNoise),
            ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_TRUE(bNoise);
  EXPECT_TRUE(store.column.bNoiseTooHighForBlend);
  // Half a second later a lower measure has let the value decay to 0.
  L_CLOCK_vSetTickOffset(600);
  T_N_PROCESS_vUpdateNoiseTooHighFlags(0, 0);
  EXPECT_FALSE(T_N_PROCESS_bNoiseTooHigh(0));
  T_N_PROCESS_vUpdateNoiseTooHighFlags(1, 254);
  EXPECT_FALSE(T_N_PROCESS_bNoiseTooHigh(1)) << "beam 1 never reaches 280";
  T_N_PROCESS_vUpdateNoiseTooHighFlags(7, 255);
  EXPECT_FALSE(T_N_PROCESS_bNoiseTooHigh(7));
}

TEST_F(Processing, UncalledNoiseHistorySwitchesTheCriterionAfterSixPings) {
  ASSERT_TRUE(S_DEPTH_bEnergyCriteriaFlag());
  PING_DESCRIPTOR& p = ping(1, 10, 0);
  auto pingsUntil = [&](U8 u8Noise, BOOLEAN bCriterion) {
    p.u8NoiseLevel = u8Noise;
    int nPings = 0;
    while (S_DEPTH_bEnergyCriteriaFlag() != bCriterion && nPings < 20) {
      vAddToNoiseHistory(&p);
      ++nPings;
    }
    return nPings;
  };
  EXPECT_EQ(pingsUntil(10, FALSE), 6) << "six quiet pings";
  // Five-ping averages 20, 30, 40, 50, 60, ...: the fifth is the first
  // above 50, the tenth the sixth in a row.
  EXPECT_EQ(pingsUntil(60, TRUE), 10);
  EXPECT_EQ(bCheckAddColumns(4, 1, 0), TRUE);
  EXPECT_EQ(bCheckAddColumns(5, 1, 0), FALSE);
  EXPECT_EQ(bCheckAddColumns(0, 0, 0), FALSE);
}

TEST_F(Processing, ASimulatedPingTakesItsRecordedDepthAndFishMovedByTheOffset) {
  restartColumns();
  struct CASE {
    float fRecorded;
    float fOffset;
    float fDepth;  // "IDE2"
    U32 u32Fish;   // the fish's sample index after the move
  };
  const float fTen = 10 * 26 * 1463 / 2e6f;
  const CASE cases[] = {{10.0f, 0.0f, 10.0f, 500},         {10.0f, fTen, 10.0f + fTen, 510},
                        {10.0f, -fTen, 10.0f - fTen, 490}, {-5.0f, 0.0f, 0.0f, 500},
                        {1.0f, -2.0f, 0.0f, 500 - 105},    {NAN, 0.0f, 0.0f, 500}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fRecorded << " + " << c.fOffset);
    restartColumns();
    setFloat("SDPO", c.fOffset);
    PING_DESCRIPTOR& p = ping(1, 1000, 90);
    p.bSimulated = TRUE;
    p.fDepthMetres = c.fRecorded;
    p.SimulatedFishList.u8NumberOfTargets = 1;
    p.SimulatedFishList.bSimulatedFishList = TRUE;
    p.SimulatedFishList.target[0].u32DepthInSamples = 500;
    p.SimulatedFishList.target[0].beam = 1;
    process(p);
    float fDepth = -1.0f;
    ASSERT_TRUE(H_DATABASE_bFetchFloat(ID_IDE2, &fDepth, nullptr, nullptr));
    EXPECT_NEAR(fDepth, c.fDepth, 1e-5f);
    FISH_TARGET_LIST fish{};
    BOOLEAN bNoise = FALSE;
    ASSERT_EQ(
        T_N_PROCESS_eGetDataForDisplay(1, nullptr, nullptr, 0, 0, nullptr, 0, 0, &fish, 0, 0, FALSE, &bNoise),
        ACCUMULATOR_HAD_NEW_DATA);
    ASSERT_EQ(fish.u8NumberOfTargets, 1);
    EXPECT_EQ(fish.target[0].u32DepthInSamples, c.u32Fish);
    EXPECT_EQ(fish.bSimulatedFishList, TRUE);
  }
}

// The task itself: it starts once the history is ready, processes what is
// mailed, and after a shutdown only returns descriptors.
TEST_F(Processing, TheTaskProcessesMailedPingsUntilAShutdownThenOnlyReturnsThem) {
  ASSERT_EQ(L_TASK_Start(PROCESSTASK), lsSUCCESS);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  auto mail = [](CMD_ID cmd, PING_DESCRIPTOR* pPing) {
    auto* pMsg = static_cast<PING_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(PING_MESSAGE)));
    *pMsg = PING_MESSAGE{};
    pMsg->Header.Cmd = cmd;
    pMsg->pReturnDescriptor = pPing;
    ASSERT_EQ(L_MBOX_Send(M_PROCESS, &pMsg->Header.msghdr, NORMAL_PRIORITY, 0), lsSUCCESS);
  };
  auto back = [](PING_DESCRIPTOR* pPing) {
    PING_DESCRIPTOR* pBack = nullptr;
    return SUPPORT_bWaitUntil([&] { return L_QUEUE_Get(Q_PING, &pBack) == lsSUCCESS; }, 20000) &&
           pBack == pPing;
  };
  mail(CMD_ID_SONAR_PROCESS_PING, &ping(1, 300, 90));
  ASSERT_TRUE(back(&m_ping));
  EXPECT_TRUE(H_DATABASE_bFetch(ID_IDE2, nullptr, nullptr, nullptr));
  U32 u32Mailbox = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(H_DBIDS_Id("TSNR"), &u32Mailbox, nullptr, nullptr));
  EXPECT_EQ(u32Mailbox, static_cast<U32>(M_PROCESS));

  H_DATABASE_vDeleteEntry(ID_IDE2);
  mail(CMD_ID_SHUTDOWN, nullptr);
  mail(CMD_ID_SONAR_PROCESS_PING, &ping(1, 300, 90));
  ASSERT_TRUE(back(&m_ping));
  EXPECT_FALSE(H_DATABASE_bFetch(ID_IDE2, nullptr, nullptr, nullptr)) << "returned unprocessed";
}

TEST_F(Processing, PingPeriodIsTheRingsAverageRestartedByAPeriodFarFromIt) {
  restartColumns();
  // Whole seconds between pings on the test's clock, so that the time the
  // test itself takes hardly shows.
  struct STEP {
    U64 u64AdvanceMs;
    U32 u32Least;  // published "CSPT" at least
    U32 u32Most;   // and at most
  };
  // The first period restarts the ring; 3 s is more than 1.5 x the average
  // of 1 s; 2 s after 3 s is neither below half nor above 1.5 times it, so
  // the average of 63 x 3 s and 2 s is published.
  const STEP steps[] = {{1000, 1000, 1100}, {1000, 1000, 1100}, {3000, 3000, 3100}, {2000, 2984, 3100}};
  U64 u64Offset = 0;
  process(ping(1, 100, 90));
  for (const STEP& step : steps) {
    u64Offset += step.u64AdvanceMs;
    L_CLOCK_vSetTickOffset(u64Offset);
    restartColumns();
    process(ping(1, 100, 90));
    U32 u32Period = 0;
    ASSERT_TRUE(H_DATABASE_bFetchU32(ID_CSPT, &u32Period, nullptr, nullptr));
    EXPECT_GE(u32Period, step.u32Least) << "after " << step.u64AdvanceMs;
    EXPECT_LE(u32Period, step.u32Most) << "after " << step.u64AdvanceMs;
  }
  // Beam 0 pings leave it alone.
  L_CLOCK_vSetTickOffset(u64Offset + 50000);
  restartColumns();
  process(ping(0, 100, 90));
  U32 u32Period = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(ID_CSPT, &u32Period, nullptr, nullptr));
  EXPECT_LE(u32Period, 3100u);
}

TEST_F(Processing, AnyNoiseFilterAndNoiseLevelsFilterWithoutOverflow) {
  struct CASE {
    U32 u32NoiseFilter;
    U8 u8Noise;
    U8 u8Peak;
  };
  // A peak below the mean (no received ping has one) and the largest filter
  // values give huge targets; they saturate.
  const CASE cases[] = {{25, 5, 12},           {125, 5, 12},   {0, 200, 250}, {0xFFFFFFFFu, 5, 250},
                        {0xFFFFFFFFu, 250, 5}, {75, 165, 100}, {1, 0, 255}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u32NoiseFilter << " " << +c.u8Noise << " " << +c.u8Peak);
    set("SSNF", c.u32NoiseFilter);
    applyNotices();
    for (int i = 0; i < 3; ++i) {
      PING_DESCRIPTOR& p = ping(1, 2000, 120);
      p.u8NoiseLevel = c.u8Noise;
      p.u8PeakNoiseLevel = c.u8Peak;
      process(p);
    }
  }
  EXPECT_GT(T_N_HISTORY_u32ColumnsAdded(1), 0u);
}

// --- fish lists -----------------------------------------------------------------------

FISH_TARGET fish(U32 u32Depth, U8 u8Size, BEAM beam, BOOLEAN bIgnored = FALSE) {
  FISH_TARGET f{};
  f.u32DepthInSamples = u32Depth;
  f.u8Size = u8Size;
  f.beam = beam;
  f.bIgnoreThisFish = bIgnored;
  return f;
}

FISH_TARGET_LIST list(std::initializer_list<FISH_TARGET> targets, BOOLEAN bSimulated = FALSE) {
  FISH_TARGET_LIST l{};
  for (const FISH_TARGET& f : targets) l.target[l.u8NumberOfTargets++] = f;
  l.bSimulatedFishList = bSimulated;
  return l;
}

TEST(FishLists, MergeAbsorbsFishWithinHalfAFootAndAppendsTheRest) {
  DB_SUPPORT_vSetUp();
  // Half a foot is 8 samples at 1463 m/s.
  FISH_TARGET_LIST known = list({fish(100, 0, 0), fish(200, 2, 1, TRUE)});
  const FISH_TARGET_LIST fresh =
      list({fish(107, 1, 1), fish(108 + 100, 0, 0), fish(200, 0, 0, TRUE), fish(300, 0, 0)}, TRUE);
  S_FISHID_vMergeFishTargetLists(&known, &fresh);
  ASSERT_EQ(known.u8NumberOfTargets, 5);
  EXPECT_EQ(known.target[0].u8Size, 1) << "absorbed: the larger size";
  EXPECT_EQ(known.target[0].beam, 1) << "and the larger beam";
  EXPECT_EQ(known.target[2].u32DepthInSamples, 208u) << "an ignored fish absorbs nothing";
  EXPECT_EQ(known.target[3].bIgnoreThisFish, TRUE) << "ignored fish are appended as they are";
  EXPECT_EQ(known.target[4].u32DepthInSamples, 300u);
  EXPECT_EQ(known.bSimulatedFishList, TRUE);
  // Eight apart is not within half a foot; a full list takes no more.
  FISH_TARGET_LIST full = list(
      {fish(0, 0, 0), fish(50, 0, 0), fish(100, 0, 0), fish(150, 0, 0), fish(200, 0, 0), fish(250, 0, 0)});
  const FISH_TARGET_LIST more = list({fish(108, 2, 0), fish(1000, 0, 0)});
  S_FISHID_vMergeFishTargetLists(&full, &more);
  EXPECT_EQ(full.u8NumberOfTargets, 6);
  EXPECT_EQ(full.target[2].u8Size, 0);
  EXPECT_EQ(full.bSimulatedFishList, FALSE);
}

TEST(FishLists, CopyTakesTheUsedTargetsAndNeverMoreThanSix) {
  DB_SUPPORT_vSetUp();
  FISH_TARGET_LIST source = list({fish(1, 0, 0), fish(2, 1, 1)}, TRUE);
  FISH_TARGET_LIST copy{};
  S_FISHID_vCopyFishTargetList(&copy, &source);
  EXPECT_EQ(copy.u8NumberOfTargets, 2);
  EXPECT_EQ(copy.bSimulatedFishList, TRUE);
  EXPECT_EQ(copy.target[1].u32DepthInSamples, 2u);
  source.u8NumberOfTargets = 200;
  S_FISHID_vCopyFishTargetList(&copy, &source);
  EXPECT_EQ(copy.u8NumberOfTargets, 6);
  FISH_TARGET_LIST scanned = source;
  S_FISHID_vScanForFish(&scanned, nullptr, WATER_FRESH, 5);
  EXPECT_EQ(scanned.u8NumberOfTargets, 0);
}

}  // namespace

}  // namespace test_processing
