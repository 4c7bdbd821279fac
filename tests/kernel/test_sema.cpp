// Semaphores: one pending signal each, multi-wait by fire time with list order
// on ties, time-outs that consume nothing, arming, wait conflicts, bad
// numbers, and no lost wake-up between real tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_sema {

// Exercises the kernel semaphores. Each holds at most one unconsumed signal and, as
// L_SEMA_GetWaitingTaskID reports, is pending, done, or waited on by one task. Multi-waits take a
// zero-terminated list and return the listed semaphore that fired earliest. Started kernel tasks
// hand off through GATE and READY so each step happens in a known order. Plain std::thread races
// probe simultaneous signals, and the test-clock fixture is used where a time-out's length is
// checked exactly.
SUPPORT_TESTS_START_THREADS();

namespace {

// These semaphores are borrowed for the tests' own signals; READY and GATE are handshakes with
// started tasks.
constexpr SEMA A = SEMA_FISH_ALARM_LARGE;
constexpr SEMA B = SEMA_FISH_ALARM_MEDIUM;
constexpr SEMA C = SEMA_FISH_ALARM_SMALL;
constexpr SEMA READY = CBUGSEMA;
constexpr SEMA GATE = CBUGSEMA2;
// Upper bound on handshake waits, so a test that goes wrong fails instead of hanging.
constexpr TICKS LIMIT = 5000;

class Sema : public SUPPORT_KernelTest {};
class SemaOnTestClock : public SUPPORT_KernelTestOnTestClock {};

}  // namespace

TEST_F(Sema, WaitReturnsTheEarliestFiredAndLeavesTheOthersDone) {
  L_SEMA_Signal(A);
  L_SEMA_Signal(B);
  // A fired before B, so A wins although B is listed first. B stays done until the second
  // multi-wait takes it.
  const SEMA aList[] = {B, A, 0};
  EXPECT_EQ(L_SEMA_WaitMultiple(aList), A);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(B), -lsSEMA_DONE);
  EXPECT_EQ(L_SEMA_WaitMultiple(aList), B);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), -lsSEMA_PENDING);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(B), -lsSEMA_PENDING);
}

TEST_F(Sema, ATaskChoosesByFireTimeNotByListOrder) {
  // The task is held at a gate while C, then A, then B fire; its multi-wait
  // then returns them in that order, whatever the list says.
  static std::atomic<SEMA> s_aGot[3];
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [] {
                                 L_SEMA_Wait(GATE);
                                 const SEMA aList[] = {B, A, C, 0};
                                 // Three successive multi-waits each consume one of the three done
                                 // signals.
                                 for (auto& got : s_aGot) got = L_SEMA_WaitMultiple(aList);
                                 L_SEMA_Signal(READY);
                               }),
            0);
  L_SEMA_Signal(C);
  L_SEMA_Signal(A);
  L_SEMA_Signal(B);
  L_SEMA_Signal(GATE);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(s_aGot[0].load(), C);
  EXPECT_EQ(s_aGot[1].load(), A);
  EXPECT_EQ(s_aGot[2].load(), B);
}

TEST_F(Sema, ASignalWakesABlockedTaskWithTheOneThatFired) {
  static std::atomic<SEMA> s_got{0};
  ASSERT_EQ(SUPPORT_eStartTask(CHARTTASK,
                               [] {
                                 const SEMA aList[] = {A, B, C, 0};
                                 s_got = L_SEMA_WaitMultiple(aList);
                                 L_SEMA_Signal(READY);
                               }),
            0);
  // Signalling only after the task is recorded as the waiter makes B wake a blocked task, rather
  // than leave a done signal for a wait still to come.
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(C) == CHARTTASK; }));
  L_SEMA_Signal(B);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(s_got.load(), B);
  // The wait's marks are gone from every listed semaphore.
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), -lsSEMA_PENDING);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(C), -lsSEMA_PENDING);
}

TEST_F(Sema, ASecondSignalBeforeConsumptionIsLost) {
  EXPECT_EQ(L_SEMA_Signal(A), 0);
  EXPECT_EQ(L_SEMA_Signal(A), -lsSEMA_OVERRUN);
  EXPECT_EQ(L_SEMA_WaitTicks(A, 0), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(A, 50), -lsTIMEOUT);
}

TEST_F(Sema, TwoThreadsSignallingAtOnceGiveOneSuccessAndOneOverrun) {
  for (int round = 0; round < 50; ++round) {
    // The latch holds both threads until each has arrived, so the two signals start as close
    // together as the threads allow.
    std::latch start(2);
    std::atomic<int> aResult[2];
    std::thread t0([&] {
      start.arrive_and_wait();
      aResult[0] = L_SEMA_Signal(A);
    });
    std::thread t1([&] {
      start.arrive_and_wait();
      aResult[1] = L_SEMA_Signal(A);
    });
    t0.join();
    t1.join();
    // The expected sum is that of one 0 and one -lsSEMA_OVERRUN. The zero-tick wait then clears A
    // for the next round.
    EXPECT_EQ(aResult[0] + aResult[1], -lsSEMA_OVERRUN) << round;
    EXPECT_EQ(L_SEMA_WaitTicks(A, 0), 0);
  }
}

TEST_F(SemaOnTestClock, TimeOutConsumesNothingAndALaterSignalIsTakenAtOnce) {
  const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_SEMA_WaitTicks(A, 100), -lsTIMEOUT);
  // The time-out takes exactly its 100 ticks on this clock and leaves A pending, with no waiter
  // recorded.
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, 100U);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), -lsSEMA_PENDING);
  EXPECT_EQ(L_SEMA_WaitSeconds(A, 0), -lsTIMEOUT);
  L_SEMA_Signal(A);
  EXPECT_EQ(L_SEMA_WaitTicks(A, LIMIT), 0);
}

TEST_F(Sema, ArmingClearsAFiredSignalButNotWhileATaskWaits) {
  L_SEMA_Signal(A);
  // Arming a done semaphore drops its signal, so the next wait times out.
  EXPECT_EQ(L_SEMA_SetPending(A), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(A, 20), -lsTIMEOUT);

  ASSERT_EQ(SUPPORT_eStartTask(MENUTASK,
                               [] {
                                 L_SEMA_Wait(A);
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(A) == MENUTASK; }));
  // With MENUTASK waiting, arming still returns 0 but keeps the waiter, so the signal after it
  // reaches the task.
  EXPECT_EQ(L_SEMA_SetPending(A), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), MENUTASK);
  L_SEMA_Signal(A);
  EXPECT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);

  const SEMA aList[] = {A, B, 0};
  L_SEMA_Signal(A);
  L_SEMA_Signal(B);
  EXPECT_EQ(L_SEMA_SetPendingMultiple(aList), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), -lsSEMA_PENDING);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(B), -lsSEMA_PENDING);
}

TEST_F(Sema, ASecondWaiterGetsAConflictAndTheFirstWaitGoesOn) {
  ASSERT_EQ(SUPPORT_eStartTask(NMEATASK,
                               [] {
                                 const SEMA aList[] = {A, B, 0};
                                 if (L_SEMA_WaitMultiple(aList) == B) L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(B) == NMEATASK; }));
  const SEMA aMine[] = {B, 0};
  // B already has a waiter, so this multi-wait is refused. A is refused too, since it sits in the
  // task's list, and neither refusal disturbs the task's wait.
  EXPECT_EQ(L_SEMA_WaitMultiple(aMine), -lsSEMA_WAIT_CONFLICT);
  EXPECT_EQ(L_SEMA_Wait(A), -lsSEMA_WAIT_CONFLICT);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(B), NMEATASK);
  L_SEMA_Signal(B);
  EXPECT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
}

TEST_F(Sema, BadNumbersAndListsAreRefused) {
  const SEMA aOnlyEnd[] = {0};
  const SEMA aOutside[] = {400, 0};
  const SEMA aNegative[] = {-5, 318, 0};
  // A list is refused when it holds no semaphore in the range 1 to 317: empty, all outside, or
  // null.
  EXPECT_EQ(L_SEMA_WaitMultiple(aOnlyEnd), -lsSEMA_INVALID);
  EXPECT_EQ(L_SEMA_WaitMultiple(aOutside), -lsSEMA_INVALID);
  EXPECT_EQ(L_SEMA_WaitMultiple(aNegative), -lsSEMA_INVALID);
  EXPECT_EQ(L_SEMA_WaitMultiple(nullptr), -lsSEMA_INVALID);
  EXPECT_EQ(L_SEMA_SignalMultiple(aOutside), -lsSEMA_INVALID);
  EXPECT_EQ(L_SEMA_SetPendingMultiple(nullptr), -lsSEMA_INVALID);
  // These values cover both ends of the range and a number far outside it; each call refuses them
  // without blocking.
  for (SEMA s : {0, -1, 318, 100000}) {
    EXPECT_EQ(L_SEMA_Signal(s), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_SetPending(s), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_Wait(s), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_WaitTicks(s, 10), -lsSEMA_INVALID) << s;
    EXPECT_EQ(L_SEMA_GetWaitingTaskID(s), -lsSEMA_INVALID) << s;
  }
  // Entries outside the range are skipped; the valid ones still count.
  const SEMA aMixed[] = {400, A, -3, 0};
  L_SEMA_Signal(A);
  EXPECT_EQ(L_SEMA_WaitMultiple(aMixed), A);
  const SEMA aBoth[] = {A, 999, B, 0};
  // SignalMultiple skips 999 and fires both A and B. The two multi-waits then take A and B in
  // turn.
  EXPECT_EQ(L_SEMA_SignalMultiple(aBoth), 0);
  EXPECT_EQ(L_SEMA_WaitMultiple(aBoth), A);
  EXPECT_EQ(L_SEMA_WaitMultiple(aBoth), B);
}

namespace {
constexpr int RACE_ROUNDS = 120;
// Shared target instant for the signalling task, set by the test body each round.
std::atomic<long long> s_signalAt{0};  // when the signaller fires
}  // namespace

TEST_F(Sema, ATimedWaitExpiringAsItIsSignalledEitherConsumesOrLeavesTheSignal) {
  // Each round a task signals at a moment around the end of a 1 ms wait,
  // from well before to well after it. A wait that returns 0 took the
  // signal; one that timed out left it done for the next wait.
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [] {
                                 for (int i = 0; i < RACE_ROUNDS; ++i) {
                                   L_SEMA_Wait(GATE);
                                   SUPPORT_vAwaitMoment(s_signalAt);
                                   L_SEMA_Signal(A);
                                   L_SEMA_Signal(READY);
                                 }
                               }),
            0);
  int nTaken = 0;
  for (int i = 0; i < RACE_ROUNDS; ++i) {
    L_SEMA_Signal(GATE);
    // -1 ms to +0.95 ms around the end of the 1 ms wait.
    SUPPORT_vSetMoment(s_signalAt, 1000000 + (i % 40 - 20) * 50000LL);
    const ERC result = L_SEMA_WaitTicks(A, 1);
    // The task signals A before READY, so once READY is taken A's signal has landed either way.
    // The branches below can then read A's state without racing it.
    ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0) << i;
    if (result == 0) {
      ++nTaken;
      EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), -lsSEMA_PENDING) << i;
    } else {
      EXPECT_EQ(result, -lsTIMEOUT) << i;
      EXPECT_EQ(L_SEMA_GetWaitingTaskID(A), -lsSEMA_DONE) << i;
      EXPECT_EQ(L_SEMA_WaitTicks(A, 0), 0) << i;
    }
  }
  // Records how many rounds took the signal, as information only; either outcome passes.
  RecordProperty("taken", nTaken);
}

TEST_F(Sema, NoWakeUpIsLostBetweenTwoTasks) {
  // Ping-pong between two tasks, each signal racing the other's return to
  // its wait; a lost wake-up would stall the exchange.
  constexpr int kRounds = 3000;
  static std::atomic<int> s_nPongs{0};
  ASSERT_EQ(SUPPORT_eStartTask(PINGTASK,
                               [] {
                                 for (int i = 0; i < kRounds; ++i) {
                                   if (L_SEMA_WaitTicks(A, LIMIT) != 0) return;
                                   L_SEMA_Signal(B);
                                 }
                               }),
            0);
  ASSERT_EQ(SUPPORT_eStartTask(PROCESSTASK,
                               [] {
                                 for (int i = 0; i < kRounds; ++i) {
                                   // A is signalled again only after B came back, by which time
                                   // the partner has consumed the previous A, so a correct
                                   // exchange never overruns.
                                   L_SEMA_Signal(A);
                                   // Each side waits at most LIMIT. A lost wake-up makes a wait
                                   // time out, the loop ends early and the pong count falls short.
                                   if (L_SEMA_WaitTicks(B, LIMIT) != 0) break;
                                   ++s_nPongs;
                                 }
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, 60000), 0);
  EXPECT_EQ(s_nPongs.load(), kRounds);
}

TEST_F(Sema, DumpNamesEveryStateAndWaiter) {
  L_SEMA_Signal(A);
  ASSERT_EQ(SUPPORT_eStartTask(TONETASK,
                               [] {
                                 const SEMA aList[] = {B, C, 0};
                                 L_SEMA_WaitMultiple(aList);
                               }),
            0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(B) == TONETASK; }));
  testing::internal::CaptureStdout();
  L_SEMA_Debug();
  const std::string sOut = testing::internal::GetCapturedStdout();
  // The task is released after the capture, so the dump saw it waiting and the task can now
  // finish.
  L_SEMA_Signal(B);
  // The expected lines require A as semaphore 114, B as 115 and TONETASK as task 19. A is done
  // with no waiter, B is waited on and never fired, and CBUGSEMA is pending.
  EXPECT_NE(sOut.find("semaphore information (317 total)"), std::string::npos);
  EXPECT_NE(sOut.find("  114 SEMA_FISH_ALARM_LARGE: done task #0 () fired at "), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("  115 SEMA_FISH_ALARM_MEDIUM: waiting task #19 (TONETASK) fired at 0 mutex.lock 0"),
            std::string::npos);
  EXPECT_NE(sOut.find("  01 CBUGSEMA: pending task #0 () fired at 0 mutex.lock 0"), std::string::npos);
}

}  // namespace test_sema
