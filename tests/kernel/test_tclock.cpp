// The test clock: the kernel's time stands still while a thread of the unit
// runs, jumps to the next deadline once every one waits, and never jumps
// between a wake-up and the woken thread's first step. Every case turns the
// clock on before the kernel starts its threads (each case is a process of
// its own).
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

namespace {

// The scheduler's state letter of one of this process's threads ('S' asleep,
// 'R' running or ready), '?' when it cannot be read.
char threadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), {});
  const size_t nEnd = s.rfind(')');  // the name may hold blanks and parentheses
  return nEnd != std::string::npos && nEnd + 2 < s.size() ? s[nEnd + 2] : '?';
}

// The id of this process's thread of that name, 0 when there is none.
pid_t threadNamed(const std::string& sName) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string s;
    if (std::getline(comm, s) && s == sName) return static_cast<pid_t>(std::stol(entry.path().filename()));
  }
  return 0;
}

// Whether bSeen() comes to hold, looking again and again; the count of looks
// only ends a case whose threads never get there.
bool seen(const std::function<bool()>& bSeen) {
  for (long i = 0; i < 100000000L; ++i) {
    if (bSeen()) return true;
    sched_yield();
  }
  return false;
}

// The waits look for cancellation requests once in ten minutes, longer than
// any case: a sleeping wait then sleeps until it is woken, and every further
// sleep or turn of it shows a wait that does not sleep.
class TestClockWithoutLooks : public TestClock {
 protected:
  void SetUp() override {
    L_TCLOCK_vSetLookPeriod(600ULL * 1000000000ULL);
    TestClock::SetUp();
  }
  void TearDown() override { L_TCLOCK_vSetLookPeriod(0); }
};

}  // namespace

TEST_F(TestClockWithoutLooks, WaitsSleepUntilTheyAreWoken) {
  // This thread waits without a deadline and the kernel's timer thread has
  // no timer: nothing is due. A thread of the test wakes the wait once it
  // has seen this thread and the clock's thread asleep after this thread's
  // wait went to sleep. A spinning wait sleeps again and again and is never
  // seen asleep; a spinning clock turns again and again. No time is
  // measured: a loaded machine only takes longer to get there.
  const pid_t tidWaiter = gettid();
  // The kernel's threads name themselves once they run.
  pid_t tidTimer = 0;
  pid_t tidClock = 0;
  ASSERT_TRUE(seen(
      [&] { return (tidTimer = threadNamed("timer")) != 0 && (tidClock = threadNamed("tclock")) != 0; }));
  // The start is quiet: the timer thread's wait, the only one the kernel's
  // start makes, has gone to sleep, and so has the clock's thread.
  ASSERT_TRUE(seen([&] {
    return L_TCLOCK_u64Sleeps() >= 1 && threadState(tidTimer) == 'S' && threadState(tidClock) == 'S';
  }));
  std::atomic<uint32_t> u32Word{0};
  const U64 u64Turns = L_TCLOCK_u64Turns();
  const U64 u64Sleeps = L_TCLOCK_u64Sleeps();
  const U64 u64Steps = L_TCLOCK_u64Steps();
  std::atomic<bool> bSeenAsleep{false};
  std::thread waker([&] {
    bSeenAsleep = seen([&] {
                    const U64 u64Slept = L_TCLOCK_u64Sleeps() - u64Sleeps;
                    // More than one sleep without a wake-up ends the look: the wait spins.
                    return u64Slept > 1 ||
                           (u64Slept == 1 && threadState(tidWaiter) == 'S' && threadState(tidClock) == 'S');
                  }) &&
                  L_TCLOCK_u64Sleeps() - u64Sleeps == 1;
    u32Word = 1;
    L_TCLOCK_vWake(&u32Word);
  });
  EXPECT_TRUE(L_TCLOCK_bWordWait(&u32Word, 0, nullptr));
  waker.join();
  EXPECT_TRUE(bSeenAsleep.load());
  EXPECT_EQ(L_TCLOCK_u64Steps(), u64Steps);
  // One sleep, ended by the wake-up: the timer thread slept on untouched.
  EXPECT_EQ(L_TCLOCK_u64Sleeps() - u64Sleeps, 1U);
  // No wait looked for a cancellation request; the clock's thread went back
  // to sleep once when this thread's wait made the unit quiet, and may once
  // more as the wake-up is taken.
  EXPECT_LE(L_TCLOCK_u64Turns() - u64Turns, 2U);
}

}  // namespace test_tclock
