// The test clock: the kernel's time stands still while a thread of the unit
// runs, jumps to the next deadline once every one waits, and never jumps
// between a wake-up and the woken thread's first step. Every case turns the
// clock on before the kernel starts its threads (each case is a process of
// its own).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_tclock {

SUPPORT_TESTS_START_THREADS();

namespace {

class TestClock : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();
    L_UTILS_vInitKernel();
  }
};

U64 nowMs() { return L_CLOCK_qwGetTimeInMillis(); }

constexpr SEMA FAST = SEMA_TIMER_NAV;
constexpr SEMA SLOW = SEMA_TIMER_NMEA;
constexpr SEMA DONE = SEMA_TIMER_ALARM;

}  // namespace

TEST_F(TestClock, TimedWaitsEndExactlyAtTheirDeadlines) {
  ASSERT_TRUE(L_TCLOCK_bOn());
  const U64 u64Start = nowMs();
  EXPECT_EQ(L_SEMA_WaitTicks(FAST, 5000), -lsTIMEOUT);
  EXPECT_EQ(nowMs() - u64Start, 5000U);
  L_CLOCK_Sleep(1900);
  EXPECT_EQ(nowMs() - u64Start, 6900U);
  L_CLOCK_vSleepMicros(250);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMicros() - u64Start * 1000, 6900250U);
  EXPECT_EQ(L_MBOX_ReceiveWaitTicks(M_NAV, 100), nullptr);
  EXPECT_EQ(nowMs() - u64Start, 7000U);
}

TEST_F(TestClock, TimersFireInOrderOnTheirGrid) {
  // Two cycling timers counted by a task each: after 2.15 s of the clock the
  // 300-ms one has fired 7 times and the 700-ms one 3 times, whatever the
  // machine did meanwhile.
  std::atomic<int> nFast{0}, nSlow{0};
  std::vector<U64> fastAt;
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&] {
                                 for (;;) {
                                   if (L_SEMA_Wait(FAST) != lsSUCCESS) return;
                                   fastAt.push_back(nowMs());
                                   ++nFast;
                                 }
                               }),
            lsSUCCESS);
  ASSERT_EQ(SUPPORT_eStartTask(NMEATASK,
                               [&] {
                                 for (;;) {
                                   if (L_SEMA_Wait(SLOW) != lsSUCCESS) return;
                                   ++nSlow;
                                 }
                               }),
            lsSUCCESS);
  const U64 u64Start = nowMs();
  CLKBLK* pFast = L_TIMER_Start(nullptr, 300, 300, FAST);
  CLKBLK* pSlow = L_TIMER_Start(nullptr, 700, 700, SLOW);
  ASSERT_NE(pFast, nullptr);
  ASSERT_NE(pSlow, nullptr);
  L_CLOCK_Sleep(2150);
  EXPECT_EQ(nFast.load(), 7);
  EXPECT_EQ(nSlow.load(), 3);
  ASSERT_EQ(fastAt.size(), 7U);
  for (size_t i = 0; i < fastAt.size(); ++i) EXPECT_EQ(fastAt[i] - u64Start, 300U * (i + 1)) << i;
}

TEST_F(TestClock, StandsStillWhileAThreadOfTheUnitRuns) {
  // The main thread sleeps on a deadline 1 ms away while a task works: the
  // clock may not reach that deadline before the task waits.
  std::atomic<bool> bWorking{true};
  U64 u64First = 0, u64Last = 0;
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&] {
                                 u64First = L_CLOCK_qwGetTimeInNans();
                                 // Work the clock cannot see: no kernel wait, no sleep.
                                 volatile U64 u64Sum = 0;
                                 for (int i = 0; i < 2000; ++i) {
                                   u64Last = L_CLOCK_qwGetTimeInNans();
                                   for (int k = 0; k < 5000; ++k) u64Sum = u64Sum + static_cast<U64>(k);
                                 }
                                 bWorking = false;
                                 L_SEMA_Signal(DONE);
                               }),
            lsSUCCESS);
  L_CLOCK_Sleep(1);
  EXPECT_FALSE(bWorking.load());
  EXPECT_EQ(u64Last, u64First);
  EXPECT_EQ(L_SEMA_WaitTicks(DONE, 0), lsSUCCESS);
}

TEST_F(TestClock, AWakeUpIsNeverOvertakenByTheClock) {
  // The task waits with a deadline 1 s away; the main thread signals it and
  // at once sleeps far beyond that deadline. The task must see the signal,
  // not its deadline: the clock may not jump while the wake-up is handed.
  std::atomic<int> nSignalled{0}, nTimedOut{0};
  constexpr int kRounds = 300;
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&] {
                                 for (int i = 0; i < kRounds; ++i) {
                                   const ERC erc = L_SEMA_WaitTicks(FAST, 1000);
                                   (erc == lsSUCCESS ? nSignalled : nTimedOut)++;
                                   L_SEMA_Signal(DONE);
                                 }
                               }),
            lsSUCCESS);
  for (int i = 0; i < kRounds; ++i) {
    L_SEMA_Signal(FAST);
    ASSERT_EQ(L_SEMA_WaitTicks(DONE, 5000), lsSUCCESS) << i;
  }
  EXPECT_EQ(nSignalled.load(), kRounds);
  EXPECT_EQ(nTimedOut.load(), 0);
}

TEST_F(TestClock, InputOnAPolledDescriptorKeepsTheClockStill) {
  // A plain thread polls a pipe without a limit; the main thread writes a
  // byte and then sleeps. The reader must have taken the byte at the time
  // it was written, before the clock moved on.
  int afd[2];
  ASSERT_EQ(pipe(afd), 0);
  static std::atomic<U64> s_u64ReadAt{0};
  static int s_fdRead = afd[0];
  s_fdRead = afd[0];
  pthread_t t = L_UTILS_threadCreateSimpleThread(
      "reader",
      [](void*) -> void* {
        struct pollfd pfd = {s_fdRead, POLLIN, 0};
        if (L_CLOCK_nPoll(&pfd, 1, -1) == 1) {
          char c;
          if (read(s_fdRead, &c, 1) == 1) s_u64ReadAt = L_CLOCK_qwGetTimeInMillis();
        }
        return nullptr;
      },
      nullptr);
  ASSERT_NE(t, pthread_t{});
  L_CLOCK_Sleep(500);
  const U64 u64WrittenAt = nowMs();
  ASSERT_EQ(write(afd[1], "k", 1), 1);
  L_CLOCK_Sleep(1000);
  EXPECT_EQ(s_u64ReadAt.load(), u64WrittenAt);
  pthread_join(t, nullptr);
}

TEST_F(TestClock, PollTimeOutsAndLockTimeOutsRunOnTheClock) {
  int afd[2];
  ASSERT_EQ(pipe(afd), 0);
  struct pollfd pfd = {afd[0], POLLIN, 0};
  U64 u64Start = nowMs();
  EXPECT_EQ(L_CLOCK_nPoll(&pfd, 1, 250), 0);
  EXPECT_EQ(nowMs() - u64Start, 250U);

  // A task holds a resource for two seconds of the clock: a timed take
  // gives up after its 500 ms, a waiting take gets it when it is released.
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&] {
                                 L_MUTEX_LockWait(RES_NAV_DATA);
                                 L_SEMA_Signal(DONE);
                                 L_CLOCK_Sleep(2000);
                                 L_MUTEX_Unlock(RES_NAV_DATA);
                               }),
            lsSUCCESS);
  ASSERT_EQ(L_SEMA_Wait(DONE), lsSUCCESS);
  u64Start = nowMs();
  EXPECT_EQ(L_MUTEX_LockTime(RES_NAV_DATA, 500), -lsMUTEX_BUSY);
  EXPECT_EQ(nowMs() - u64Start, 500U);
  EXPECT_EQ(L_MUTEX_LockWait(RES_NAV_DATA), lsSUCCESS);
  EXPECT_EQ(nowMs() - u64Start, 2000U);
  L_MUTEX_Unlock(RES_NAV_DATA);
}

TEST_F(TestClock, WaitsSleepUntilTheyAreWoken) {
  // This thread waits without a deadline and the kernel's timer thread has
  // no timer: nothing is due. A thread of the test wakes the wait once
  // 300 ms of the machine's time have passed: the window in which nothing
  // may turn but each sleeping wait's look for a cancellation request (one
  // in 50 ms of the machine's time) and a few passes of the clock's thread
  // at the start and the end. A spinning wait or clock turns thousands of
  // times in it. A slow machine only makes fewer turns.
  std::atomic<uint32_t> u32Word{0};
  const U64 u64Turns = L_TCLOCK_u64Turns();
  const U64 u64Steps = L_TCLOCK_u64Steps();
  const auto start = std::chrono::steady_clock::now();
  std::thread waker([&u32Word] {
    const struct timespec window = {0, 300000000L};
    nanosleep(&window, nullptr);
    u32Word = 1;
    L_TCLOCK_vWake(&u32Word);
  });
  EXPECT_TRUE(L_TCLOCK_bWordWait(&u32Word, 0, nullptr));
  waker.join();
  const long long nElapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(L_TCLOCK_u64Steps(), u64Steps);
  constexpr long long kSleepingWaits = 2;  // this thread's and the timer thread's
  EXPECT_LE(static_cast<long long>(L_TCLOCK_u64Turns() - u64Turns),
            kSleepingWaits * (nElapsedMs / 50 + 1) + 10)
      << "in " << nElapsedMs << " ms";
}

}  // namespace test_tclock
