// Kernel timers: allocation and ownership, one-shot and cycling expiries
// delivered as semaphore signals, re-arming, lost expiries, stop and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_timer {

SUPPORT_TESTS_START_THREADS();

namespace {
class Timer : public SUPPORT_KernelTest {};

constexpr SEMA TICK = SEMA_TIMER_NAV;
constexpr SEMA OTHER = SEMA_TIMER_NMEA;
}  // namespace

TEST_F(Timer, StartWithoutFirstExpirySignalsAtOnceAndLeavesAnIdleOwnedTimer) {
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 0, 0, TICK);
  ASSERT_NE(pTimer, nullptr);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 0), 0);
  EXPECT_EQ(pTimer->u8TimerState, TIMER_IDLE);
  EXPECT_EQ(pTimer->OwningTaskID, MAINTHREAD_TASK);
  EXPECT_EQ(L_TIMER_GetRemaining(pTimer), 0U);
  EXPECT_EQ(L_TIMER_Stop(pTimer), -lsTIMER_INACTIVE);
  EXPECT_EQ(L_TIMER_Release(pTimer), 0);
  EXPECT_EQ(pTimer->OwningTaskID, 0);
}

TEST_F(Timer, OneShotSignalsOnceAfterItsFirstExpiry) {
  CLKBLK* pTimer = L_TIMER_Allocate();
  ASSERT_NE(pTimer, nullptr);
  TICKS stamp = 0;
  L_TIMER_GetElapsed(&stamp);
  ASSERT_EQ(L_TIMER_Start(pTimer, 60, 0, TICK), pTimer);
  EXPECT_GT(L_TIMER_GetRemaining(pTimer), 0U);
  ASSERT_EQ(L_SEMA_WaitTicks(TICK, 5000), 0);
  EXPECT_GE(L_TIMER_GetElapsed(&stamp), 59U);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 150), -1);
  // Delivered once, the one-shot timer is idle again. (The record is read
  // after a call that took the timers' guard.)
  EXPECT_EQ(L_TIMER_Stop(pTimer), -lsTIMER_INACTIVE);
  EXPECT_EQ(pTimer->u8TimerState, TIMER_IDLE);
  EXPECT_EQ(pTimer->timer_fired_count, 1U);
}

TEST_F(Timer, CyclingTimerKeepsItsGridWithoutDrift) {
  // Expiries during a done semaphore are lost by design, so the signals
  // cannot be counted; their times are checked instead. Signal i comes
  // at the grid point of expiry i or a later one (when expiries were
  // lost): start + k x period + the wake-up latency, k >= i. A timer
  // re-armed from each delivery would fall behind the grid by its
  // delivery latency every period, and after 300 periods its expiries
  // would no longer keep up with the grid's count.
  constexpr U64 PERIOD_NS = 10ULL * 1000000ULL;
  constexpr U64 SIGNALS = 300;
  CLKBLK* pTimer = L_TIMER_Allocate();
  ASSERT_NE(pTimer, nullptr);
  U64 u64Before = L_CLOCK_qwGetTimeInNans();
  ASSERT_EQ(L_TIMER_Start(pTimer, 10, 10, TICK), pTimer);
  U64 u64After = L_CLOCK_qwGetTimeInNans();
  for (U64 i = 1; i <= SIGNALS; ++i) {
    ASSERT_EQ(L_SEMA_WaitTicks(TICK, 5000), 0);
    U64 u64Now = L_CLOCK_qwGetTimeInNans();
    ASSERT_GE(u64Now - u64Before, i * PERIOD_NS) << "signal " << i << " before its grid point";
  }
  U64 u64StopBefore = L_CLOCK_qwGetTimeInNans();
  EXPECT_EQ(L_TIMER_Stop(pTimer), 0);
  U64 u64StopAfter = L_CLOCK_qwGetTimeInNans();
  // The timer's own count of expiries is that of the grid points passed.
  U64 u64Least = (u64StopBefore - u64After) / PERIOD_NS;
  U64 u64Most = (u64StopAfter - u64Before) / PERIOD_NS;
  EXPECT_GE(pTimer->timer_fired_count, u64Least) << "the timer fell behind its grid";
  EXPECT_LE(pTimer->timer_fired_count, u64Most);
}

TEST_F(Timer, ExpiriesWhileTheSemaphoreIsDoneAreLost) {
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 20, 20, TICK);
  ASSERT_NE(pTimer, nullptr);
  // Let about 20 periods pass without taking the signal.
  EXPECT_EQ(L_SEMA_WaitTicks(OTHER, 400), -1);
  // Stopped, the timer adds nothing more: the many expiries left one
  // pending signal.
  EXPECT_EQ(L_TIMER_Stop(pTimer), 0);
  EXPECT_GE(pTimer->timer_fired_count, 10U);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 0), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 0), -1);
  // Started again, the next expiry comes within one period.
  ASSERT_EQ(L_TIMER_Start(pTimer, 20, 20, TICK), pTimer);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 1000), 0);
  EXPECT_EQ(L_TIMER_Release(pTimer), 0);
}

TEST_F(Timer, RestartReArmsTheTimerAndItsSemaphore) {
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 10000, 0, TICK);
  ASSERT_NE(pTimer, nullptr);
  // An old signal is not taken for the new run.
  EXPECT_EQ(L_SEMA_Signal(TICK), 0);
  TICKS stamp = 0;
  L_TIMER_GetElapsed(&stamp);
  ASSERT_EQ(L_TIMER_Start(pTimer, 50, 0, -1), pTimer);
  EXPECT_EQ(pTimer->Semaphore, TICK);
  // Taking the old signal would end this wait at once: the elapsed time
  // below tells it apart from the new expiry, however late this thread runs.
  ASSERT_EQ(L_SEMA_WaitTicks(TICK, 5000), 0);
  TICKS elapsed = L_TIMER_GetElapsed(&stamp);
  EXPECT_GE(elapsed, 49U);
  EXPECT_LT(elapsed, 5000U);
  // Start again on another semaphore: the old one stays silent.
  ASSERT_EQ(L_TIMER_Start(pTimer, 30, 0, OTHER), pTimer);
  EXPECT_EQ(L_SEMA_WaitTicks(OTHER, 5000), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 0), -1);
}

TEST_F(Timer, RemainingTimeCountsDownToTheNextExpiry) {
  TICKS stamp = 0;
  L_TIMER_GetElapsed(&stamp);
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 2500, 0, TICK);
  ASSERT_NE(pTimer, nullptr);
  TICKS remaining = L_TIMER_GetRemaining(pTimer);
  // However long this thread waited to run, the count has gone down by no
  // more than the time since the start (one tick of rounding).
  TICKS since = L_TIMER_GetElapsed(&stamp);
  EXPECT_LE(remaining, 2500U);
  EXPECT_GE(remaining + since + 1, 2500U);
  EXPECT_EQ(L_TIMER_GetRemaining(nullptr), 0U);
  EXPECT_EQ(L_TIMER_Stop(pTimer), 0);
  EXPECT_EQ(L_TIMER_GetRemaining(pTimer), 0U);
}

TEST_F(Timer, StoppedTimerDeliversNothingAfterwards) {
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 5, 5, TICK);
  ASSERT_NE(pTimer, nullptr);
  ASSERT_EQ(L_SEMA_WaitTicks(TICK, 5000), 0);
  EXPECT_EQ(L_TIMER_Stop(pTimer), 0);
  // A signal that fired before the stop may still stand: clear it.
  L_SEMA_SetPending(TICK);
  EXPECT_EQ(L_SEMA_WaitTicks(TICK, 100), -1);
  EXPECT_EQ(L_TIMER_Stop(pTimer), -lsTIMER_INACTIVE);
  EXPECT_EQ(L_TIMER_Release(pTimer), 0);
  EXPECT_EQ(L_TIMER_Release(pTimer), -lsTIMER_ILLEGAL);
}

TEST_F(Timer, OnlyTheOwnerMayStartStopOrReleaseItsTimer) {
  CLKBLK* pTheirs = nullptr;
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&pTheirs] {
                                 pTheirs = L_TIMER_Start(nullptr, 60000, 0, TICK);
                                 L_SEMA_Signal(CBUGSEMA);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(CBUGSEMA, 5000), 0);
  ASSERT_NE(pTheirs, nullptr);
  EXPECT_EQ(pTheirs->OwningTaskID, NAVTASK);
  EXPECT_EQ(L_TIMER_Stop(pTheirs), -lsTIMER_ILLEGAL);
  EXPECT_EQ(L_TIMER_Release(pTheirs), -lsTIMER_ILLEGAL);
  EXPECT_EQ(L_TIMER_Start(pTheirs, 10, 0, OTHER), nullptr);
  EXPECT_EQ(pTheirs->u8TimerState, TIMER_RUNNING);
  EXPECT_EQ(L_TIMER_Stop(nullptr), -lsTIMER_ILLEGAL);
  EXPECT_EQ(L_TIMER_Release(nullptr), -lsTIMER_ILLEGAL);
  TIMER_INFO notATimer{};
  EXPECT_EQ(L_TIMER_Stop(&notATimer), -lsTIMER_ILLEGAL);
}

TEST_F(Timer, AllocationEndsWhenAllSeventyFiveAreOwned) {
  std::vector<CLKBLK*> timers;
  for (U32 i = 0; i < ntmrs; ++i) {
    CLKBLK* pTimer = L_TIMER_Allocate();
    ASSERT_NE(pTimer, nullptr) << i;
    timers.push_back(pTimer);
  }
  EXPECT_EQ(L_TIMER_Allocate(), nullptr);
  EXPECT_EQ(L_TIMER_Start(nullptr, 10, 0, TICK), nullptr);
  // A released timer is the next one allocated.
  ASSERT_EQ(L_TIMER_Release(timers[10]), 0);
  EXPECT_EQ(L_TIMER_Allocate(), timers[10]);
}

TEST_F(Timer, InitTimerResetsARecordForAnOwner) {
  TIMER_INFO record{};
  record.u8TimerState = TIMER_CYCLING;
  record.Semaphore = TICK;
  EXPECT_EQ(L_TIMER_InitTimer(&record, NAVTASK), 0);
  EXPECT_EQ(record.u8TimerState, TIMER_IDLE);
  EXPECT_EQ(record.Semaphore, 0);
  EXPECT_EQ(record.OwningTaskID, NAVTASK);
  EXPECT_EQ(L_TIMER_InitTimer(nullptr, NAVTASK), -lsNO_TIMER);
}

// The thread sleeps until the earliest expiry and is woken only by a start
// before it: a later start, a stop and a release leave it asleep, and a
// timer armed before its wake is still delivered in time (the first
// timer's minute is far beyond the wait for it).
TEST_F(Timer, OnlyAnEarlierExpiryWakesTheThread) {
  const U32 u32Before = L_TIMER_u32PassesForTest();
  CLKBLK* pFirst = L_TIMER_Start(nullptr, 60000, 0, TICK);
  ASSERT_NE(pFirst, nullptr);
  // The count is read under the timers' guard, which the thread holds
  // through a pass: once it has grown, the thread waits for the minute.
  for (int i = 0; i < 1000 && L_TIMER_u32PassesForTest() == u32Before; ++i) L_SEMA_WaitTicks(OTHER, 5);
  const U32 u32Passes = L_TIMER_u32PassesForTest();
  ASSERT_GT(u32Passes, u32Before) << "the thread never took the first start";
  CLKBLK* pLater = L_TIMER_Start(nullptr, 120000, 0, OTHER);
  ASSERT_NE(pLater, nullptr);
  EXPECT_EQ(L_TIMER_Stop(pLater), 0);
  ASSERT_EQ(L_TIMER_Start(pLater, 90000, 90000, OTHER), pLater);
  EXPECT_EQ(L_TIMER_Release(pLater), 0);
  EXPECT_EQ(L_TIMER_u32PassesForTest(), u32Passes) << "a later start, a stop or a release woke the thread";
  CLKBLK* pEarlier = L_TIMER_Start(nullptr, 20, 0, OTHER);
  ASSERT_NE(pEarlier, nullptr);
  EXPECT_EQ(L_SEMA_WaitTicks(OTHER, 10000), 0) << "the earlier timer waited for the first one";
  EXPECT_GT(L_TIMER_u32PassesForTest(), u32Passes);
  EXPECT_EQ(L_TIMER_Release(pEarlier), 0);
  EXPECT_EQ(L_TIMER_Release(pFirst), 0);
}

TEST(TimerUninitialised, CallsFailBeforeTheTimersExist) {
  EXPECT_EQ(L_TIMER_Allocate(), nullptr);
  EXPECT_EQ(L_TIMER_Start(nullptr, 10, 0, TICK), nullptr);
  EXPECT_EQ(L_TIMER_Release(nullptr), -lsTIMER_UNINIT);
}

TEST_F(Timer, DumpListsEveryTimerWithItsOwnerAndSemaphore) {
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 60000, 0, TICK);
  ASSERT_NE(pTimer, nullptr);
  testing::internal::CaptureStdout();
  L_TIMER_Debug();
  std::string sDump = testing::internal::GetCapturedStdout();
  EXPECT_NE(sDump.find("timer information (75 total 0 fired 0 queued)"), std::string::npos) << sDump;
  EXPECT_NE(sDump.find(" 01: running not queued owner task #72 (MAINTHREAD) semaphore #80 (SEMA_TIMER_NAV) "
                       "fired 0 queued 0"),
            std::string::npos)
      << sDump;
  EXPECT_NE(sDump.find(" 75: idle not queued owner task #0 () semaphore #0 () fired 0 queued 0"),
            std::string::npos)
      << sDump;
}

}  // namespace test_timer
