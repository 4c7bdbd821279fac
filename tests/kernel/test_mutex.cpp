// Resource locks: recursion by task, try and timed takes, releases by a task
// that does not hold the lock, bad numbers and the lock-order check.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <thread>

#include "kernel/l_clock.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_mutex {

SUPPORT_TESTS_START_THREADS();

namespace {
class Mutex : public SUPPORT_KernelTest {};
class MutexOnTestClock : public SUPPORT_KernelTestOnTestClock {};

constexpr RESOURCE RES = RES_NAV_INFO;
// Hand-shakes between the test and its tasks.
constexpr SEMA HELD = CBUGSEMA;
constexpr SEMA GO = CBUGSEMA2;
constexpr SEMA STEP = SEMA_USER_TEST;
constexpr SEMA GO2 = SEMA_TEST_PARAMS;
constexpr SEMA GOT = SEMA_DATA_COMPLETE;
}  // namespace

TEST_F(Mutex, BadNumbersAreRefused) {
  for (RESOURCE res : {0, 118, -1, 1000}) {
    EXPECT_EQ(L_MUTEX_LockWait(res), -lsMUTEX_INVALID) << res;
    EXPECT_EQ(L_MUTEX_Lock(res), -lsMUTEX_INVALID) << res;
    EXPECT_EQ(L_MUTEX_LockTime(res, 10), -lsMUTEX_INVALID) << res;
    EXPECT_EQ(L_MUTEX_Unlock(res), -lsMUTEX_INVALID) << res;
    EXPECT_EQ(L_MUTEX_GetOwnerTaskID(res), -lsMUTEX_INVALID) << res;
  }
}

TEST_F(Mutex, NestedTakesAndReleasesByOneTask) {
  EXPECT_EQ(L_MUTEX_LockWait(RES), 0);
  EXPECT_EQ(L_MUTEX_Lock(RES), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_LockTime(RES, 10), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), MAINTHREAD_TASK);
  EXPECT_EQ(L_MUTEX_Unlock(RES), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_Unlock(RES), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_Unlock(RES), 0);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), 0);
  EXPECT_EQ(L_MUTEX_Unlock(RES), -lsMUTEX_BUSY);
  {
    L_MUTEX_Guard guard(RES);
    EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), MAINTHREAD_TASK);
  }
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), 0);
}

TEST_F(Mutex, AWaiterGetsTheResourceOnlyAfterTheLastNestedRelease) {
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [] {
                                 EXPECT_EQ(L_MUTEX_LockWait(RES), 0);
                                 EXPECT_EQ(L_MUTEX_LockWait(RES), -lsMUTEX_NESTED);
                                 L_SEMA_Signal(HELD);
                                 L_SEMA_Wait(GO);
                                 EXPECT_EQ(L_MUTEX_Unlock(RES), -lsMUTEX_NESTED);
                                 L_SEMA_Signal(STEP);
                                 L_SEMA_Wait(GO2);
                                 EXPECT_EQ(L_MUTEX_Unlock(RES), 0);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(HELD, 5000), 0);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), NAVTASK);
  EXPECT_EQ(L_MUTEX_Lock(RES), -lsMUTEX_BUSY);
  // A release by a task that does not hold it changes nothing.
  EXPECT_EQ(L_MUTEX_Unlock(RES), -lsMUTEX_BUSY);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), NAVTASK);

  ASSERT_EQ(SUPPORT_eStartTask(MENUTASK,
                               [] {
                                 EXPECT_EQ(L_MUTEX_LockWait(RES), 0);
                                 L_SEMA_Signal(GOT);
                                 EXPECT_EQ(L_MUTEX_Unlock(RES), 0);
                               }),
            0);
  L_SEMA_Signal(GO);
  ASSERT_EQ(L_SEMA_WaitTicks(STEP, 5000), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(GOT, 100), -1) << "taken while a nested take remained";
  L_SEMA_Signal(GO2);
  EXPECT_EQ(L_SEMA_WaitTicks(GOT, 5000), 0);
}

// On the test clock the timed take's own time-out is measured exactly, and
// the holder lets go at a set instant inside the wait.
TEST_F(MutexOnTestClock, TimedTakeGivesUpOrSucceedsByTheHoldersRelease) {
  constexpr TICKS kReleaseAfter = 50;
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [] {
                                 L_MUTEX_LockWait(RES);
                                 L_SEMA_Signal(HELD);
                                 L_SEMA_Wait(GO);
                                 L_CLOCK_Sleep(kReleaseAfter);
                                 L_MUTEX_Unlock(RES);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(HELD, 5000), 0);
  U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_MUTEX_LockTime(RES, 100), -lsMUTEX_BUSY);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, 100U);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), NAVTASK);

  // The holder lets go while the timed take waits: the take ends then, not
  // at its limit.
  L_SEMA_Signal(GO);
  u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_MUTEX_LockTime(RES, 10000), 0);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, kReleaseAfter);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), MAINTHREAD_TASK);
  EXPECT_EQ(L_MUTEX_Unlock(RES), 0);
}

namespace {
constexpr int RACE_ROUNDS = 120;
std::atomic<long long> s_releaseAt{0};  // when the holder lets go
}  // namespace

TEST_F(Mutex, TimedTakeExpiringAsTheHolderReleasesEitherOwnsOrReportsBusy) {
  // Each round the holder lets go at a moment around the end of a 1 ms
  // timed take, from well before to well after it; a third task waits
  // without limit meanwhile. Whatever the timed take reports must be true
  // afterwards, and the third task must get the resource in every round.
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [] {
                                 for (int i = 0; i < RACE_ROUNDS; ++i) {
                                   L_SEMA_Wait(GO);
                                   L_MUTEX_LockWait(RES);
                                   L_SEMA_Signal(HELD);
                                   SUPPORT_vAwaitMoment(s_releaseAt);
                                   L_MUTEX_Unlock(RES);
                                   L_SEMA_Signal(STEP);
                                 }
                               }),
            0);
  ASSERT_EQ(SUPPORT_eStartTask(CHARTTASK,
                               [] {
                                 for (int i = 0; i < RACE_ROUNDS; ++i) {
                                   L_SEMA_Wait(GO2);
                                   L_MUTEX_LockWait(RES);
                                   L_MUTEX_Unlock(RES);
                                   L_SEMA_Signal(GOT);
                                 }
                               }),
            0);
  int nOwned = 0;
  for (int i = 0; i < RACE_ROUNDS; ++i) {
    L_SEMA_Signal(GO);
    ASSERT_EQ(L_SEMA_WaitTicks(HELD, 5000), 0) << i;
    L_SEMA_Signal(GO2);
    // -1 ms to +0.95 ms around the end of the 1 ms take.
    SUPPORT_vSetMoment(s_releaseAt, 1000000 + (i % 40 - 20) * 50000LL);
    const ERC result = L_MUTEX_LockTime(RES, 1);
    if (result == 0) {
      ++nOwned;
      EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES), MAINTHREAD_TASK) << i;
      EXPECT_EQ(L_MUTEX_Unlock(RES), 0) << i;
    } else {
      EXPECT_EQ(result, -lsMUTEX_BUSY) << i;
      EXPECT_NE(L_MUTEX_GetOwnerTaskID(RES), MAINTHREAD_TASK) << i;
      EXPECT_EQ(L_MUTEX_Unlock(RES), -lsMUTEX_BUSY) << i;
    }
    ASSERT_EQ(L_SEMA_WaitTicks(STEP, 5000), 0) << i;
    ASSERT_EQ(L_SEMA_WaitTicks(GOT, 5000), 0) << i;
    // Nothing is left held behind anybody's back.
    EXPECT_EQ(L_MUTEX_Lock(RES), 0) << i;
    EXPECT_EQ(L_MUTEX_Unlock(RES), 0) << i;
  }
  RecordProperty("owned", nOwned);
}

TEST_F(Mutex, ThreadsOutsideTheTaskTableDoNotShareATake) {
  // Every such thread is task 72; a take by one must not count as a
  // nested take of another.
  ASSERT_EQ(L_MUTEX_LockWait(RES), 0);
  ERC other = 0;
  std::thread t([&other] { other = L_MUTEX_Lock(RES); });
  t.join();
  EXPECT_EQ(other, -lsMUTEX_BUSY);
  ERC otherUnlock = 0;
  std::thread u([&otherUnlock] { otherUnlock = L_MUTEX_Unlock(RES); });
  u.join();
  EXPECT_EQ(otherUnlock, -lsMUTEX_BUSY);
  EXPECT_EQ(L_MUTEX_Unlock(RES), 0);
}

TEST_F(Mutex, DumpShowsHolderAndNesting) {
  L_MUTEX_LockWait(RES_DATABASE);
  L_MUTEX_LockWait(RES_DATABASE);
  testing::internal::CaptureStdout();
  L_MUTEX_Debug();
  std::string sDump = testing::internal::GetCapturedStdout();
  EXPECT_NE(sDump.find("mutex information (117 total)"), std::string::npos) << sDump;
  EXPECT_NE(sDump.find(" 01 RES_DATABASE: task #72 (MAINTHREAD) nest 2 mutex.lock 1"), std::string::npos)
      << sDump;
  EXPECT_NE(sDump.find(" 92 RES_ACC_SHORT_TRANMIT: task #0 () nest 0 mutex.lock 0"), std::string::npos)
      << sDump;
}

TEST_F(Mutex, DocumentedOrderIsAccepted) {
  // RES_MENU, then RES_NAV_DATA, then RES_AIS_DATA and RES_STATIC_TRACK.
  EXPECT_EQ(L_MUTEX_LockWait(RES_MENU), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_NAV_DATA), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_AIS_DATA), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_STATIC_TRACK), 0);
  // Taking a held lock again is no inversion.
  EXPECT_EQ(L_MUTEX_LockWait(RES_NAV_DATA), -lsMUTEX_NESTED);
  // A try-lock never waits, so it cannot deadlock: exempt.
  EXPECT_EQ(L_MUTEX_Lock(RES_NAV_EDIT), 0);
  for (RESOURCE res : {RES_NAV_EDIT, RES_NAV_DATA, RES_STATIC_TRACK, RES_AIS_DATA, RES_NAV_DATA, RES_MENU}) {
    EXPECT_GE(L_MUTEX_Unlock(res), -lsMUTEX_NESTED);
  }
  // The menu's actions open the edit screens, which read the store and
  // the AIS pool: RES_MENU, RES_NAV_EDIT, then RES_NAV_DATA, RES_AIS_DATA.
  for (RESOURCE res : {RES_MENU, RES_NAV_EDIT, RES_NAV_DATA, RES_AIS_DATA})
    EXPECT_EQ(L_MUTEX_LockWait(res), 0);
  for (RESOURCE res : {RES_AIS_DATA, RES_NAV_DATA, RES_NAV_EDIT, RES_MENU}) EXPECT_EQ(L_MUTEX_Unlock(res), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_TSU), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_ACC_200), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_FISHID), 0);
  for (RESOURCE res : {RES_FISHID, RES_ACC_200, RES_TSU}) EXPECT_EQ(L_MUTEX_Unlock(res), 0);
  // The sonar window record before the ping list, the history bitmaps and
  // the accumulators.
  EXPECT_EQ(L_MUTEX_LockWait(RES_S_INFO), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_PINGLIST), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_HISTORY), 0);
  EXPECT_EQ(L_MUTEX_LockWait(RES_ACC_83), 0);
  for (RESOURCE res : {RES_ACC_83, RES_HISTORY, RES_PINGLIST, RES_S_INFO}) EXPECT_EQ(L_MUTEX_Unlock(res), 0);
}

#ifdef SH_CHECKS
TEST_F(Mutex, InversionEndsTheProcessLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    RESOURCE held;
    RESOURCE taken;
  };
  const Case cases[] = {
      {RES_AIS_DATA, RES_NAV_DATA},     {RES_NAV_DATA, RES_MENU},
      {RES_AIS_DATA, RES_MENU},         {RES_AIS_DATA, RES_NAV_EDIT},
      {RES_STATIC_TRACK, RES_NAV_DATA}, {RES_ACC_83, RES_TSU},
      {RES_ACC_455_R, RES_DATABASE},    {RES_ACC_SHORT_TRANMIT, RES_DATABASE},
      {RES_FISHID, RES_ACC_200},        {RES_FISHID, RES_TSU},
      {RES_PINGLIST, RES_S_INFO},       {RES_HISTORY, RES_S_INFO},
      {RES_ACC_455_L, RES_S_INFO},      {RES_NAV_EDIT, RES_MENU},
      {RES_NAV_DATA, RES_NAV_EDIT},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          L_UTILS_vInitKernel();
          L_MUTEX_LockWait(c.held);
          L_MUTEX_LockTime(c.taken, 10);
        },
        "lock order inversion")
        << c.held << " then " << c.taken;
  }
}

TEST_F(Mutex, ColumnStoreAndHistoryAreNeverHeldTogether) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& [held, taken] : {std::pair{RES_TSU, RES_HISTORY}, std::pair{RES_HISTORY, RES_TSU}}) {
    EXPECT_DEATH(
        {
          L_UTILS_vInitKernel();
          L_MUTEX_LockWait(held);
          L_MUTEX_LockWait(taken);
        },
        "lock pair held together")
        << held << " then " << taken;
  }
}
#endif

}  // namespace test_mutex
