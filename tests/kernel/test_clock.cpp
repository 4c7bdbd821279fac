// Kernel clock, host ticks and the board's boot clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "kernel/h_tick.h"
#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace test_clock {

namespace {
U64 monotonicMillis() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<U64>(ts.tv_sec) * 1000ULL + static_cast<U64>(ts.tv_nsec) / 1000000ULL;
}

S64 millisUntil(const struct timespec& deadline) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<S64>(deadline.tv_sec) - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}
}  // namespace

// The first call fixes the start inside itself, so its reading is at most
// the time the call took; readings taken one after another never go back.
// Both bounds hold however long the machine keeps the test waiting.
TEST(Clock, FirstCallFixesTheStartAndReadingsAgree) {
  const U64 u64CallStart = monotonicMillis();
  U64 u64First = L_CLOCK_qwGetTimeInMillis();
  const U64 u64CallTook = monotonicMillis() - u64CallStart;
  EXPECT_LE(u64First, u64CallTook + 1U);
  U64 u64Nanos = L_CLOCK_qwGetTimeInNans();
  U64 u64Micros = L_CLOCK_qwGetTimeInMicros();
  U64 u64Millis = L_CLOCK_qwGetTimeInMillis();
  EXPECT_LE(u64Nanos / 1000ULL, u64Micros);
  EXPECT_LE(u64Micros / 1000ULL, u64Millis);
  const U64 u64Ticks = L_CLOCK_qwGetTimeInTicks();
  EXPECT_LE(u64Millis, u64Ticks);
  EXPECT_LE(u64Ticks, L_CLOCK_qwGetTimeInMillis());
}

TEST(Clock, TimerspecConversions) {
  struct Case {
    time_t sec;
    long nsec;
    TICKS expected;
  };
  const Case cases[] = {
      {1, 499999, 1000}, {1, 500000, 1001}, {0, 0, 0}, {2, 999999999, 3000}, {0, 1499999, 1},
  };
  for (const Case& c : cases) {
    struct itimerspec its {};
    its.it_value.tv_sec = c.sec;
    its.it_value.tv_nsec = c.nsec;
    EXPECT_EQ(L_CLOCK_ScanTimerspec(&its), c.expected) << c.sec << " s " << c.nsec << " ns";
  }

  struct itimerspec its {};
  L_CLOCK_StoreTimerspec(&its, 2500, 1001);
  EXPECT_EQ(its.it_value.tv_sec, 2);
  EXPECT_EQ(its.it_value.tv_nsec, 500000000L);
  EXPECT_EQ(its.it_interval.tv_sec, 1);
  EXPECT_EQ(its.it_interval.tv_nsec, 1000000L);
  EXPECT_EQ(L_CLOCK_ScanTimerspec(&its), 2500U);
}

TEST(Clock, DeadlinesLieAheadOnTheMonotonicClockAndCarryNanoseconds) {
  for (TICKS n : {0U, 1U, 999U, 1000U, 1999U, 123456U}) {
    struct timespec deadline;
    const U64 u64Before = monotonicMillis();
    L_CLOCK_PrepTimeoutTicks(&deadline, n);
    EXPECT_GE(deadline.tv_nsec, 0);
    EXPECT_LT(deadline.tv_nsec, 1000000000L);
    S64 ahead = millisUntil(deadline);
    // Whatever time passed since the deadline was made is all it may lack.
    const S64 s64Passed = static_cast<S64>(monotonicMillis() - u64Before);
    EXPECT_LE(ahead, static_cast<S64>(n));
    EXPECT_GE(ahead, static_cast<S64>(n) - s64Passed - 2) << n;
  }
  struct timespec deadline;
  const U64 u64Before = monotonicMillis();
  L_CLOCK_PrepTimeoutSeconds(&deadline, 3);
  EXPECT_LT(deadline.tv_nsec, 1000000000L);
  const S64 ahead = millisUntil(deadline);
  const S64 s64Passed = static_cast<S64>(monotonicMillis() - u64Before);
  EXPECT_LE(ahead, 3000);
  EXPECT_GE(ahead, 3000 - s64Passed - 2);
}

TEST(Clock, ElapsedTimeSurvivesOneWrap) {
  struct Case {
    U32 start;
    U32 end;
    U32 expected;
  };
  const Case cases[] = {
      {0xFFFFFFF0U, 16U, 32U},
      {0U, 0U, 0U},
      {100U, 250U, 150U},
      {0xFFFFFFFFU, 0U, 1U},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(H_TICK_u32ElapsedTime(c.start, c.end), c.expected);
  }
}

TEST(Clock, HostTicksReadTheKernelClock) {
  // Each reading lies between two readings of the kernel clock taken around
  // it, however long the machine takes between them.
  const U32 u32Before = static_cast<U32>(L_CLOCK_qwGetTimeInMillis());
  const U32 u32Ms = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  const U32 u32Ticks = H_TICK_u32ReadFreeRunningTimerInSystemTicks();
  const U32 u32After = static_cast<U32>(L_CLOCK_qwGetTimeInMillis());
  EXPECT_LE(u32Ms - u32Before, u32After - u32Before);
  EXPECT_LE(u32Ticks - u32Ms, u32After - u32Ms);
  const U32 u32FineBefore = static_cast<U32>(L_CLOCK_qwGetTimeInMicros()) / 200U;
  const U32 u32Fine = H_TICK_u32ReadFreeRunningTimer();
  const U32 u32FineAfter = static_cast<U32>(L_CLOCK_qwGetTimeInMicros()) / 200U;
  EXPECT_LE(u32Fine - u32FineBefore, u32FineAfter - u32FineBefore);
  // Fine timers are stored and never run; a bad number is ignored.
  H_TICK_vSetFineTimer(7, 10, nullptr);
  H_TICK_vSetFineTimer(1, 0, nullptr);
  H_TICK_vHandleTick();
}

TEST(Clock, TicksAndIntervalsWorkAcrossTheThirtyTwoBitWrap) {
  L_UTILS_vInitKernel();
  // Place the tick 150 ms before its wrap.
  L_CLOCK_vSetTickOffset(0xFFFFFFFFULL - 150ULL - L_CLOCK_qwGetTimeInMillis());
  TICKS stamp = 0;
  L_TIMER_GetElapsed(&stamp);
  EXPECT_GT(stamp, 0xFFFFFF00U);
  // A one-shot timer that falls due after the wrap still fires on time.
  CLKBLK* pTimer = L_TIMER_Start(nullptr, 300, 0, CBUGSEMA);
  ASSERT_NE(pTimer, nullptr);
  ASSERT_EQ(L_SEMA_WaitTicks(CBUGSEMA, 5000), 0);
  TICKS elapsed = L_TIMER_GetElapsed(&stamp);
  EXPECT_LT(stamp, 1000U);  // wrapped
  EXPECT_GE(elapsed, 299U);
  EXPECT_LT(elapsed, 5000U);
  EXPECT_GE(H_TICK_u32ElapsedTime(0xFFFFFF00U, H_TICK_u32ReadFreeRunningTimerInMilliSeconds()), 256U);
  EXPECT_EQ(L_TIMER_Release(pTimer), 0);
}

TEST(Clock, BootClockStandsInUnderAScratchRootAndCountsPastTwentyFiveDays) {
  setenv("SONARHEAD_ROOT", "/nonexistent-scratch-root", 1);
  // 30 days of uptime: beyond the 24.8 days a signed 32-bit millisecond
  // count could hold.
  const U64 u64Uptime = 30ULL * 24ULL * 3600ULL * 1000ULL;
  L_CLOCK_vSetBootClockOffset(u64Uptime);
  struct timeval tv {};
  S64 s64Ms = lm_gettime(&tv);
  EXPECT_GE(s64Ms, static_cast<S64>(u64Uptime));
  EXPECT_LT(s64Ms, static_cast<S64>(u64Uptime) + 60000);
  EXPECT_EQ(static_cast<S64>(tv.tv_sec), s64Ms / 1000);
  EXPECT_EQ(static_cast<S64>(tv.tv_usec) / 1000, s64Ms % 1000);
  EXPECT_GE(lm_gettime(nullptr), s64Ms);
}

// A unit started in a forked child of a test program plays its boot from the
// child's entry: the boot clock reads the time set, also one shorter than
// the time the test program has run (0 ms is), and counts on from it.
TEST(Clock, BootClockSetToReadATimeNowReadsItWhateverTheProgramRanBefore) {
  setenv("SONARHEAD_ROOT", "/nonexistent-scratch-root", 1);
  for (U64 u64Millis : {0ULL, 1500ULL, 30ULL * 24ULL * 3600ULL * 1000ULL}) {
    SCOPED_TRACE(u64Millis);
    const U64 u64Before = monotonicMillis();
    L_CLOCK_vSetBootClockNow(u64Millis);
    const S64 s64Ms = lm_gettime(nullptr);
    const U64 u64Passed = monotonicMillis() - u64Before;
    EXPECT_GE(s64Ms, static_cast<S64>(u64Millis));
    EXPECT_LE(s64Ms, static_cast<S64>(u64Millis + u64Passed + 1));
  }
}

TEST(Clock, BootClockIsTheRealClockWithoutAScratchRoot) {
  unsetenv("SONARHEAD_ROOT");
  U64 u64Before = monotonicMillis();
  S64 s64Ms = lm_gettime(nullptr);
  U64 u64After = monotonicMillis();
  EXPECT_GE(static_cast<U64>(s64Ms), u64Before);
  EXPECT_LE(static_cast<U64>(s64Ms), u64After);
}

}  // namespace test_clock
