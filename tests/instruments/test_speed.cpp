// The speed task on a scratch root whose paddle wheel is the pulse-count
// stand-in: the task started (its defaults, the sensor opened), its polls
// run by the test on forced clocks: the calibrated water speed from the
// second valid reading in a row, the boat speed and trip log from the first,
// GPS speed over ground taking the paddle wheel's place, the whole seconds
// of the trip time, a trip reset from another thread never undone, the
// readouts' time-outs, the in-line test state run by the task's own ticks,
// and the point-of-sale demonstration's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "instruments/t_speed.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "core/h_speed.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_speed {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kWaitMs = 10000;
// 25 pulses a second: 25 x 1.765111 x 0.1 kn, 1.2701 m/s before calibration.
constexpr float k25PulsesMps = 25.0f * 1.765111f * 0.1f * 1852.0f / 3600.0f;

float Float(FOURCHARID id, bool* pbExists = nullptr) {
  float f = -1.0f;
  const bool bExists = H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr) == TRUE;
  if (pbExists != nullptr) *pbExists = bExists;
  return f;
}
U32 U32Of(FOURCHARID id) {
  U32 u32 = 0xDEAD;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}
bool Exists(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) == TRUE; }

class SpeedTask : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_SPEED, SEMA_MBOX_SPEED);
  }
  // The task starts (not running: its ticks poll nothing); the test polls.
  void Start(S32 s32Calibration = 0) {
    H_DATABASE_bUpdateEverythingS32(DBID_SCAS, s32Calibration, P_NORMAL, D_PERCENT, nullptr, DB_NEVER_STALE);
    ASSERT_EQ(L_TASK_Start(SPEEDTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return U32Of(DBID_TSPD) == M_SPEED; }, kWaitMs));
    // The sensor is open once the defaults stand (it is opened after them):
    // answered mail shows the start is over.
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_SPEED, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs), 0);
    H_MEMORY_vFree(p);
  }
  // One poll after u32Pulses more pulses in u32Ms.
  void Poll(U32 u32Pulses, U32 u32Ms = 1000) {
    m_u32Count += u32Pulses;
    std::ofstream(m_root.file("/dev/paddlewheel")) << m_u32Count << "\n";
    H_SPEED_vForceElapsed(u32Ms);
    T_SPEED_vForceElapsed(u32Ms);
    T_SPEED_vPollSensor();
  }

  SUPPORT_ScratchRoot m_root;
  U32 m_u32Count = 0;
};

TEST_F(SpeedTask, WaterSpeedFromTheSecondValidReadingBoatSpeedFromTheFirst) {
  Start(10);
  struct STEP {
    const char* zWhat;
    U32 u32Pulses;
    bool bWater;  // "ISTW" written
    bool bBoat;   // "ISPD" written
  };
  const float fCalibrated = k25PulsesMps * 1.1f;  // 2.497 m/s
  const std::vector<STEP> steps = {
      {"the first reading only sets the counter's baseline", 0, false, false},
      {"the first valid reading", 25, false, true},
      {"the second in a row", 25, true, true},
  };
  for (const STEP& s : steps) {
    Poll(s.u32Pulses);
    EXPECT_EQ(Exists(DBID_ISTW), s.bWater) << s.zWhat;
    EXPECT_EQ(Exists(DBID_ISPD), s.bBoat) << s.zWhat;
  }
  EXPECT_NEAR(Float(DBID_ISTW), fCalibrated, 1e-4);
  EXPECT_NEAR(Float(DBID_ISTW), 2.497f, 1e-3);
  EXPECT_NEAR(Float(DBID_ISPD), fCalibrated, 1e-4);
  // No distance on the first speed's poll: one second since.
  EXPECT_NEAR(Float(DBID_STLD), fCalibrated, 1e-4);
  EXPECT_EQ(U32Of(DBID_STLT), 1u);
  EXPECT_NEAR(Float(DBID_ITLS), fCalibrated, 1e-4);
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetch(DBID_ISTW, nullptr, nullptr, &a);
  EXPECT_EQ(a.u32TimeOut, 4u);
  H_DATABASE_bFetch(DBID_ISPD, nullptr, nullptr, &a);
  EXPECT_EQ(a.u32TimeOut, 2u);
  EXPECT_EQ(U32Of(DBID_BSPD), DBID_ISPD);
  EXPECT_EQ(U32Of(DBID_BSTW), DBID_ISTW);
  // The trip-log box is offered with the first speed.
  DB_DATA_TYPE box{};
  ASSERT_TRUE(H_DATABASE_bFetch(DBID_BTLX, &box, nullptr, &a));
  EXPECT_EQ(a.DataType, D_POINTER);
  EXPECT_EQ(a.ppcText, Triplog);
  EXPECT_EQ(box.vpPointer, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox));
  // One implausible reading (over 50 m/s) in between starts the debouncing
  // afresh.
  H_DATABASE_vDeleteEntry(DBID_ISTW);
  Poll(1000);
  Poll(25);
  EXPECT_FALSE(Exists(DBID_ISTW));
  Poll(25);
  EXPECT_TRUE(Exists(DBID_ISTW));
}

TEST_F(SpeedTask, GroundSpeedTakesThePaddleWheelsPlace) {
  Start();
  Poll(0);
  Poll(25);
  Poll(25);
  struct STEP {
    const char* zWhat;
    bool bGround;
    float fPerSecond;
  };
  const std::vector<STEP> steps = {
      {"GPS speed over ground", true, 3.0f},
      {"the paddle wheel", false, k25PulsesMps},
  };
  for (const STEP& s : steps) {
    if (s.bGround) {
      H_DATABASE_bUpdateEverythingFloat(DBID_ISOG, 3.0f, P_NORMAL, D_SPEED, nullptr, 4);
    } else {
      H_DATABASE_vDeleteEntry(DBID_ISOG);
    }
    const float fBefore = Float(DBID_STLD);
    Poll(25);
    EXPECT_NEAR(Float(DBID_STLD) - fBefore, s.fPerSecond, 1e-4) << s.zWhat;
    EXPECT_NEAR(Float(DBID_ISPD), s.fPerSecond, 1e-4) << s.zWhat;
  }
  // GPS alone keeps the boat speed going without the paddle wheel.
  H_DATABASE_bUpdateEverythingFloat(DBID_ISOG, 3.0f, P_NORMAL, D_SPEED, nullptr, 4);
  const float fBefore = Float(DBID_STLD);
  Poll(0);
  EXPECT_NEAR(Float(DBID_STLD) - fBefore, 3.0f, 1e-4);
}

TEST_F(SpeedTask, TripTimeCountsWholeSecondsAndCarriesTheRest) {
  Start();
  Poll(0);
  Poll(25);
  const U32 u32Start = U32Of(DBID_STLT);
  std::vector<U32> added;
  U32 u32Last = u32Start;
  for (int i = 0; i < 4; ++i) {
    Poll(37, 1500);
    added.push_back(U32Of(DBID_STLT) - u32Last);
    u32Last = U32Of(DBID_STLT);
  }
  EXPECT_EQ(added, (std::vector<U32>{1, 2, 1, 2}));
}

// The menu task resets the trip while the task polls: a poll that read the
// trip before the reset never writes it back after it.
TEST_F(SpeedTask, AResetIsNeverUndone) {
  Start();
  Poll(0);
  Poll(25);
  std::atomic<int> nPolls{0};
  std::atomic<bool> bDone{false};
  std::thread poller([&] {
    for (int i = 0; i < 300; ++i) {
      Poll(25);
      nPolls.fetch_add(1);
    }
    bDone.store(true);
  });
  int nBeforeLastReset = 0;
  int nResets = 0;
  while (!bDone.load() || nResets == 0) {
    // A poll counted before the reset began was over before it: only the
    // polls counted after can add to the trip after the reset.
    nBeforeLastReset = nPolls.load();
    T_SPEED_vResetTripLog();
    ++nResets;
    // Right after a reset the trip holds at most the polls that finished
    // since (and one whose count is still to come).
    const float fTrip = Float(DBID_STLD);
    EXPECT_LE(fTrip, static_cast<float>(nPolls.load() - nBeforeLastReset + 1) * k25PulsesMps + 1e-3f);
  }
  poller.join();
  EXPECT_LE(Float(DBID_STLD), static_cast<float>(nPolls.load() - nBeforeLastReset) * k25PulsesMps + 1e-3f);
}

TEST_F(SpeedTask, BoatSpeedTimesOutAfterTwoSecondsWaterSpeedAfterFour) {
  Start();
  Poll(0);
  Poll(25);
  Poll(25);
  const struct {
    time_t tLater;
    bool bBoat, bWater;
  } rows[] = {{1, true, true}, {2, false, true}, {3, false, true}, {4, false, false}};
  const time_t tWritten = 1000000;
  for (const auto& r : rows) {
    DB_SUPPORT_vSetTime(tWritten + r.tLater);
    BOOLEAN bBoat = FALSE, bWater = FALSE;
    H_DATABASE_bFetch(DBID_ISPD, nullptr, &bBoat, nullptr);
    H_DATABASE_bFetch(DBID_ISTW, nullptr, &bWater, nullptr);
    EXPECT_EQ(bBoat != FALSE, r.bBoat) << r.tLater << " s later";
    EXPECT_EQ(bWater != FALSE, r.bWater) << r.tLater << " s later";
  }
}

// In the in-line test state the task's own tick makes it run (no system
// start comes), and the first valid paddle-wheel reading already gives the
// water speed.
TEST_F(SpeedTask, TheInlineTestRunsFromATickWithoutDebouncing) {
  constexpr MBOX kWatcher = M_NAV;
  L_MBOX_DefineSema(kWatcher, SEMA_MBOX_NAV);
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_INLINE_TEST, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // A GPS speed shows the first poll (the sensor's first reading only takes
  // the counter's baseline).
  H_DATABASE_bUpdateEverythingFloat(DBID_ISOG, 3.0f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  Start();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Exists(DBID_ISPD); }, kWaitMs)) << "polled by its tick";
  EXPECT_FALSE(Exists(DBID_ISTW));
  H_DATABASE_vDeleteEntry(DBID_ISOG);
  ASSERT_TRUE(H_DATABASE_bRegisterForDataWithConditions(DBID_ISTW, kWatcher, TRUE, FALSE, TRUE));
  std::ofstream(m_root.file("/dev/paddlewheel")) << 25 << "\n";
  H_SPEED_vForceElapsed(1000);
  // The first notice is the first valid reading's speed; with debouncing
  // it would be the next one's, 0 m/s (no more pulses).
  DB_NOTICE notice{};
  ASSERT_TRUE(DB_SUPPORT_bWaitNotice(kWatcher, kWaitMs, &notice));
  EXPECT_GT(notice.Value.fVal, 0.5f);
}

TEST_F(SpeedTask, ThePointOfSaleSpeedStaysBetweenFourAndTen) {
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_POINT_OF_SALE, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  Start();
  // The system start puts the task into the demonstration; the shutdown
  // then stops its own ticks, so that only the test polls.
  for (CMD_ID eCmd : {CMD_ID_RUN_SYSTEM, CMD_ID_SHUTDOWN}) {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = eCmd;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_SPEED, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs), 0);
    H_MEMORY_vFree(p);
  }
  float fLow = 100.0f, fHigh = 0.0f;
  for (int i = 0; i < 200; ++i) {
    Poll(0);  // no pulses: the demonstration's speed
    const float f = Float(DBID_ISPD);
    fLow = std::min(fLow, f);
    fHigh = std::max(fHigh, f);
  }
  EXPECT_GE(fLow, 4.0f);
  EXPECT_LE(fHigh, 9.9f);
  EXPECT_GT(fHigh - fLow, 1.0f) << "it wanders";
}

TEST_F(SpeedTask, DefaultsAndFactoryReset) {
  H_DATABASE_bUpdateEverythingU32(DBID_SUSP, U_KNOTS, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start(5);
  // A stored value stands and takes the entry's type.
  EXPECT_EQ(U32Of(DBID_SUSP), U32(U_KNOTS));
  EXPECT_EQ(U32Of(DBID_SUDS), U32(U_STAT_MILES));
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetch(DBID_SCAS, nullptr, nullptr, &a);
  EXPECT_EQ(a.DataType, D_PERCENT);
  EXPECT_EQ(a.ppcText, Speed_Calibration);
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RESET_POS;
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_SPEED, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs), 0);
  H_MEMORY_vFree(p);
  EXPECT_EQ(U32Of(DBID_SUSP), U32(U_MPH));
  EXPECT_EQ(U32Of(DBID_SCAS), 0u);
}

}  // namespace

}  // namespace test_speed
