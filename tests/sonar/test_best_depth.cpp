// The best depth: the choice among the beams' depth entries with the
// counters that decide which beam is trusted, the choice in samples the
// sonar views ask for from their own thread, and the publication of the
// live depth "IDEP".
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_process.h"
#include "sonar/water_type.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_best_depth {

SUPPORT_TESTS_START_THREADS();

namespace {

class BestDepth : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    T_N_PROCESS_vRegisterDatabaseItems(FALSE);
    applyNotices();
  }
  static void set(const char (&z)[5], U32 v) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    applyNotices();
  }
  static void setFloat(const char (&z)[5], float f, U32 u32TimeOut = DB_NEVER_STALE) {
    H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id(z), f, P_NORMAL, D_DEPTH, nullptr, u32TimeOut);
    applyNotices();
  }
  static void applyNotices() {
    while (MSGHEADER* pMsg = L_MBOX_Receive(M_PROCESS)) {
      if (reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd == CMD_ID_NEW_DATA) {
        T_N_PROCESS_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      }
      H_MEMORY_vDumpMail(pMsg);
    }
  }
  static float liveDepth(U32* pu32TimeOut = nullptr) {
    float f = -1.0f;
    DB_ATTRIBUTES a{};
    if (!H_DATABASE_bFetchFloat(DBID_IDEP, &f, nullptr, &a)) return -1.0f;
    if (pu32TimeOut != nullptr) *pu32TimeOut = a.u32TimeOut;
    return f;
  }
};

TEST_F(BestDepth, ThreeBeamChoiceFollowsTheCounters) {
  struct CASE {
    const char* zWhat;
    U32 u32Water;
    float fLowerDepth;
    float f200;
    float fLF;
    std::vector<float> afExpected;  // choices 1, 2, …
  };
  // The counters start at 0 with the process: the first case sees them
  // fresh, the later ones run on from where it left them.
  const std::vector<CASE> cases = {
      // From the start, the 200 kHz valid count above 5 decides the sixth and seventh choice.
      {"both, deep range", WATER_FRESH, 400.0f, 80.0f, 200.0f, {200, 200, 200, 200, 200, 80, 80, 200, 200}},
      {"200 kHz alone", WATER_FRESH, 0.0f, 120.0f, 0.0f, {120, 120, 120, 120, 120, 120, 120, 120, 120}},
      {"deep 200 kHz alone", WATER_FRESH, 0.0f, 160.0f, 0.0f, {160, 160, 160, 160, 160, 160, 160, 160, 160}},
      {"shallow LF fresh", WATER_FRESH, 0.0f, 0.0f, 100.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"shallow LF salt", WATER_SALT_DEEP, 0.0f, 0.0f, 100.0f, {100, 100, 100, 100, 100, 100, 100, 100, 100}},
      {"both, auto range", WATER_FRESH, 0.0f, 80.0f, 200.0f, {80, 80, 80, 80, 80, 80, 80, 80, 80}},
  };
  for (const CASE& c : cases) {
    set("SSWA", c.u32Water);
    setFloat("SSLD", c.fLowerDepth);
    for (size_t k = 0; k < c.afExpected.size(); ++k) {
      EXPECT_EQ(T_N_PROCESS_fSelectBestDepthInMeters(c.f200, c.fLF, 0.0f), c.afExpected[k])
          << c.zWhat << ", choice " << k + 1;
    }
  }
}

TEST_F(BestDepth, KwRuleAndChoiceInSamples) {
  struct CASE {
    U32 u32Water;
    float fLowerDepth;
    float f200;
    float f455;
    float fExpected;
  };
  for (const CASE c : {CASE{WATER_FRESH, 0, 40, 20, 20}, CASE{WATER_FRESH, 0, 40, 35, 40},
                       CASE{WATER_FRESH, 0, 0, 35, 35}, CASE{WATER_FRESH, 0, 40, 0, 40},
                       CASE{WATER_SALT_DEEP, 400, 40, 38, 40}, CASE{WATER_SALT_DEEP, 400, 40, 20, 20},
                       CASE{WATER_SALT_DEEP, 0, 40, 20, 40}, CASE{WATER_FRESH, 0, 0, 0, 0}}) {
    set("SSWA", c.u32Water);
    setFloat("SSLD", c.fLowerDepth);
    EXPECT_EQ(T_N_PROCESS_fSelectBestDepthInMetersKWModels(c.f200, c.f455), c.fExpected)
        << c.u32Water << " " << c.f200 << " " << c.f455;
  }
  set("SSWA", WATER_FRESH);
  setFloat("SSLD", 0.0f);
  // 1000 samples of 26 µs are 19.02 m; the choice comes back as the index.
  EXPECT_EQ(T_N_PROCESS_u32SelectBestDepthInSamples(1000, 0), 1000u);
  EXPECT_EQ(T_N_PROCESS_u32SelectBestDepthInSamples(0, 0), 0u);
}

TEST_F(BestDepth, BestDepthOfTheEntriesFollowsTheBeamSelection) {
  setFloat("IDE2", 20.0f, 2);
  setFloat("IDE8", 20.5f, 2);
  EXPECT_EQ(fSelectBestDepth(), 20.0f);
  set("SSSV", 5);  // both beams listed: the 200 kHz depth
  EXPECT_EQ(fSelectBestDepth(), 20.0f);
  // A missing 200 kHz entry counts as no depth; the shallow LF one alone is
  // none in fresh water.
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("IDE2"));
  set("SSSV", 1);
  EXPECT_EQ(fSelectBestDepth(), 0.0f);
}

TEST_F(BestDepth, LiveDepthIsPublishedAtMostEvery251Milliseconds) {
  const U32 u32Start = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  T_N_PROCESS_vUpdateDepthInDatabase(20.0f);
  U32 u32TimeOut = 0;
  EXPECT_EQ(liveDepth(&u32TimeOut), 20.0f);
  EXPECT_EQ(u32TimeOut, 6u);
  // The next depth reaches "IDEP" only once more than 250 ms have passed.
  ASSERT_TRUE(SUPPORT_bWaitUntil([] {
    T_N_PROCESS_vUpdateDepthInDatabase(25.0f);
    return liveDepth() == 25.0f;
  }));
  EXPECT_GT(H_TICK_u32ElapsedTime(u32Start, H_TICK_u32ReadFreeRunningTimerInMilliSeconds()), 250u);
  // A depth of 0 publishes nothing, yet counts as an attempt: a depth right
  // after it is held back too.
  const U32 u32Published = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  ASSERT_TRUE(SUPPORT_bWaitUntil([u32Published] {
    return H_TICK_u32ElapsedTime(u32Published, H_TICK_u32ReadFreeRunningTimerInMilliSeconds()) > 260;
  }));
  const U32 u32Attempt = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  T_N_PROCESS_vUpdateDepthInDatabase(0.0f);
  EXPECT_EQ(liveDepth(), 25.0f);
  T_N_PROCESS_vUpdateDepthInDatabase(30.0f);
  if (H_TICK_u32ElapsedTime(u32Attempt, H_TICK_u32ReadFreeRunningTimerInMilliSeconds()) <= 250) {
    EXPECT_EQ(liveDepth(), 25.0f);
  }
}

TEST_F(BestDepth, LiveDepthNeverLapsesInPlayback) {
  set("CCST", STATE_PLAYBACK);
  T_N_PROCESS_vUpdateDepthInDatabase(12.0f);
  U32 u32TimeOut = 0;
  EXPECT_EQ(liveDepth(&u32TimeOut), 12.0f);
  EXPECT_EQ(u32TimeOut, DB_NEVER_STALE);
}

TEST_F(BestDepth, ViewThreadAndProcessingThreadAdvanceTheCountersTogether) {
  // The sonar views ask for the choice in samples while the processing task
  // makes its own; neither may see the counters half-updated. With 200 kHz
  // at 80 m and the low frequency at 200 m every choice is 80 m.
  std::atomic<bool> bStop{false};
  std::atomic<int> nWrong{0};
  std::thread view([&] {
    while (!bStop.load()) {
      if (T_N_PROCESS_u32SelectBestDepthInSamples(4206, 10515) != 4206) nWrong.fetch_add(1);
    }
  });
  for (int k = 0; k < 20000; ++k) {
    if (T_N_PROCESS_fSelectBestDepthInMeters(80.0f, 200.0f, 0.0f) != 80.0f) nWrong.fetch_add(1);
  }
  bStop.store(true);
  view.join();
  EXPECT_EQ(nWrong.load(), 0);
}

}  // namespace

}  // namespace test_best_depth
