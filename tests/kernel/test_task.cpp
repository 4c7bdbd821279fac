// Tasks: the start handshake, identity, disabled tasks, termination of a task
// that does not cooperate, self-termination, restarts, priorities, bad
// numbers, stacks and the task dump. Every task here is a real kernel task.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/child_process.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_task {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr SEMA READY = CBUGSEMA;
constexpr SEMA GATE = CBUGSEMA2;
constexpr SEMA ENDED = SEMA_USER_TEST;
constexpr TICKS LIMIT = 5000;  // bound of every wait for something that must come

class Task : public SUPPORT_KernelTest {};

// Signals a semaphore when its scope ends, also when the thread unwinds.
struct SignalOnExit {
  SEMA s;
  ~SignalOnExit() { L_SEMA_Signal(s); }
};

}  // namespace

TEST_F(Task, StartReturnsWithTheTaskRunningUnderItsOwnNumber) {
  std::atomic<TASK> seen{0};
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&] {
                                 seen = L_TASK_GetID(pthread_t{});
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(seen.load(), NAVTASK);
}

TEST_F(Task, TasksStartOneAfterAnotherInTheirOrder) {
  // Each task records the number of tasks already in their entries when it
  // runs: a start returns only once its thread runs, so the first task has
  // begun before the second start is made.
  std::atomic<int> nEntered{0};
  std::atomic<int> nOrder[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(SUPPORT_eStartTask(i == 0 ? CHARTTASK : NMEATASK,
                                 [&, i] {
                                   nOrder[i] = nEntered.fetch_add(1);
                                   L_SEMA_Wait(i == 0 ? GATE : SEMA_PERSONAL_DATA);
                                 }),
              0);
    // The handshake guarantees the thread runs; its first statement follows.
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return nOrder[i] >= 0; }));
  }
  EXPECT_EQ(nOrder[0].load(), 0);
  EXPECT_EQ(nOrder[1].load(), 1);
  L_SEMA_Signal(GATE);
  L_SEMA_Signal(SEMA_PERSONAL_DATA);
}

TEST_F(Task, ThreadsOutsideTheTableAreTask72) {
  EXPECT_EQ(L_TASK_GetID(pthread_t{}), MAINTHREAD_TASK);
  EXPECT_EQ(L_TASK_GetID(pthread_self()), MAINTHREAD_TASK);
  static std::atomic<TASK> s_plainId{0};
  pthread_t t = L_UTILS_threadCreateSimpleThread(
      "plain",
      [](void*) -> void* {
        s_plainId = L_TASK_GetID(pthread_t{});
        L_SEMA_Signal(READY);
        return nullptr;
      },
      nullptr);
  ASSERT_NE(t, pthread_t{});
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  pthread_join(t, nullptr);
  EXPECT_EQ(s_plainId.load(), MAINTHREAD_TASK);
}

TEST_F(Task, DisabledTaskIsNotStartedAndOthersAreUnaffected) {
  task_disabled[NAVTASK - 1] = TRUE;
  std::atomic<bool> bRan{false};
  EXPECT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&] {
                                 bRan = true;
                                 L_SEMA_Signal(READY);
                               }),
            0);
  EXPECT_EQ(L_SEMA_WaitTicks(READY, 100), -lsTIMEOUT);
  EXPECT_FALSE(bRan.load());
  EXPECT_EQ(SUPPORT_eStartTask(CHARTTASK, [] { L_SEMA_Signal(READY); }), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
}

TEST_F(Task, TerminatingAnotherTaskEndsItsThreadInASemaphoreWait) {
  static std::atomic<pthread_t> s_thread{};
  ASSERT_EQ(SUPPORT_eStartTask(CHARTTASK,
                               [] {
                                 SignalOnExit onExit{ENDED};
                                 s_thread = pthread_self();
                                 L_SEMA_Signal(READY);
                                 const SEMA aList[] = {GATE, SEMA_CHART_SLEEP, 0};
                                 L_SEMA_WaitMultiple(aList);       // never signalled
                                 L_SEMA_Signal(SEMA_CHART_AWAKE);  // must never be reached
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(GATE) == CHARTTASK; }));

  EXPECT_EQ(L_TASK_Terminate(CHARTTASK), 0);
  // The thread unwound: its scope's destructor ran, the code after the wait
  // did not, and its handle is no longer known.
  ASSERT_EQ(L_SEMA_WaitTicks(ENDED, LIMIT), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_CHART_AWAKE), -lsSEMA_PENDING);
  EXPECT_EQ(L_TASK_GetID(s_thread.load()), MAINTHREAD_TASK);
  // Its wait left no marks: another wait may take the same semaphores.
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(GATE), -lsSEMA_PENDING);
  L_SEMA_Signal(SEMA_CHART_SLEEP);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_CHART_SLEEP, LIMIT), 0);
}

TEST_F(Task, TerminatingAnotherTaskEndsItsThreadInAMailboxWait) {
  ASSERT_EQ(SUPPORT_eStartTask(KBDTASK,
                               [] {
                                 SignalOnExit onExit{ENDED};
                                 L_SEMA_Signal(READY);
                                 L_MBOX_ReceiveWait(M_KEYB);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(L_TASK_Terminate(KBDTASK), 0);
  ASSERT_EQ(L_SEMA_WaitTicks(ENDED, LIMIT), 0);
  // The mailbox's guard was released by the unwinding thread.
  GENERIC_MESSAGE msg{};
  EXPECT_EQ(L_MBOX_Send(M_KEYB, &msg.msghdr, NORMAL_PRIORITY, 0), 0);
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), &msg.msghdr);
}

TEST_F(Task, TerminatingItselfNeverReturns) {
  static std::atomic<bool> s_bReturned{false};
  ASSERT_EQ(SUPPORT_eStartTask(BTNCTASK,
                               [] {
                                 SignalOnExit onExit{ENDED};
                                 L_TASK_Terminate(0);
                                 s_bReturned = true;
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(ENDED, LIMIT), 0);
  EXPECT_FALSE(s_bReturned.load());
}

TEST_F(Task, AnEndedTaskCanStartAgainAndLeavesNoStaleIdentity) {
  std::atomic<int> nRuns{0};
  ASSERT_EQ(SUPPORT_eStartTask(INFOTASK,
                               [&] {
                                 ++nRuns;
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  // A thread made after the first one ended may get its handle; it must be
  // known as itself, not as the ended task.
  std::atomic<TASK> later{0};
  ASSERT_EQ(SUPPORT_eStartTask(SPEEDTASK,
                               [&] {
                                 later = L_TASK_GetID(pthread_t{});
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(later.load(), SPEEDTASK);
  ASSERT_EQ(SUPPORT_eStartTask(INFOTASK,
                               [&] {
                                 ++nRuns;
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(nRuns.load(), 2);
}

namespace {
// The two threads of one task record: the first is terminated and runs on
// (a terminated task ends only at its next kernel wait) while the task is
// started again on a second thread.
std::atomic<TASK> s_firstBefore{0};  // the first thread's number while it is the task
std::atomic<TASK> s_firstAfter{0};   // the same thread's number once the record is reused
std::atomic<TASK> s_firstByHandle{0};
std::atomic<TASK> s_secondId{0};
std::atomic<pthread_t> s_second{};
std::mutex s_reuseMutex;
std::condition_variable s_reuseCond;
bool s_bRecordReused = false;  // guarded by s_reuseMutex

void s_vFirstThread() {
  s_firstBefore = L_TASK_GetID(pthread_t{});
  L_SEMA_Signal(READY);
  {
    // Not a kernel wait: the terminated thread stays alive through it. The
    // bound only ends a test that failed before the reuse; a loaded machine
    // may take seconds to start the second thread.
    std::unique_lock<std::mutex> lock(s_reuseMutex);
    s_reuseCond.wait_for(lock, std::chrono::minutes(2), [] { return s_bRecordReused; });
  }
  s_firstAfter = L_TASK_GetID(pthread_t{});
  s_firstByHandle = L_TASK_GetID(pthread_self());
  L_SEMA_Signal(ENDED);
}

void s_vSecondThread() {
  s_second = pthread_self();
  s_secondId = L_TASK_GetID(pthread_t{});
  L_SEMA_Signal(READY);
  L_SEMA_Wait(GATE);
}
}  // namespace

TEST_F(Task, AThreadWhoseRecordWasReusedIsNoLongerThatTask) {
  L_TASK_vSetTestEntry(INFOTASK, s_vFirstThread);
  ASSERT_EQ(L_TASK_Start(INFOTASK), 0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(s_firstBefore.load(), INFOTASK);

  EXPECT_EQ(L_TASK_Terminate(INFOTASK), 0);
  L_TASK_vSetTestEntry(INFOTASK, s_vSecondThread);
  ASSERT_EQ(L_TASK_Start(INFOTASK), 0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  {
    std::lock_guard<std::mutex> lock(s_reuseMutex);
    s_bRecordReused = true;
  }
  s_reuseCond.notify_all();
  ASSERT_EQ(L_SEMA_WaitTicks(ENDED, LIMIT), 0);

  // The first thread knew its number before; now the record is the second
  // thread's, and the first is a thread outside the table.
  EXPECT_EQ(s_firstAfter.load(), MAINTHREAD_TASK);
  EXPECT_EQ(s_firstByHandle.load(), MAINTHREAD_TASK);
  EXPECT_EQ(s_secondId.load(), INFOTASK);
  EXPECT_EQ(L_TASK_GetID(s_second.load()), INFOTASK);
  L_SEMA_Signal(GATE);
  L_TASK_vSetTestEntry(INFOTASK, nullptr);
}

TEST_F(Task, PrioritiesReadAs100AndSettingARunningTaskSucceeds) {
  ASSERT_EQ(SUPPORT_eStartTask(MENUTASK, [] { L_SEMA_Wait(GATE); }), 0);
  for (TASK n : {TASK{UARTTASK}, TASK{MENUTASK}, TASK{NAVTASK}, TASK{CHARTTASK}, MAINTHREAD_TASK}) {
    EXPECT_EQ(L_TASK_GetPriority(n), 100) << n;
  }
  EXPECT_EQ(L_TASK_GetPriority(0), 100);
  EXPECT_EQ(L_TASK_SetPriority(MENUTASK, 2), 0);
  EXPECT_EQ(L_TASK_SetPriority(MENUTASK, 0), 0);
  EXPECT_EQ(L_TASK_SetPriority(NAVTASK, 2), 0);  // no thread: only stored
  EXPECT_EQ(L_TASK_GetPriority(MENUTASK), 100);
  L_SEMA_Signal(GATE);
}

namespace {

// Entries a program hands to the kernel: each traces which task runs it.
void s_vTracingEntry() {
  log_me("entry of task %d ran", static_cast<int>(L_TASK_GetID(pthread_t{})));
  L_SEMA_Signal(READY);
}

// A program's Main: starts the speed task and waits until its entry ran.
void s_vStartSpeedTask() {
  if (L_TASK_Start(SPEEDTASK) == 0) L_SEMA_WaitTicks(READY, LIMIT);
}

// Every task's entry, or all but the speed task's.
typedef TASK_ENTRY ENTRY_TABLE[ntasks];
const ENTRY_TABLE& s_rTable(bool bWithSpeedTask) {
  static ENTRY_TABLE s_apComplete;
  static ENTRY_TABLE s_apHole;
  for (U32 i = 0; i < ntasks; ++i) s_apComplete[i] = s_apHole[i] = s_vTracingEntry;
  s_apHole[SPEEDTASK - 1] = nullptr;
  return bWithSpeedTask ? s_apComplete : s_apHole;
}

}  // namespace

// The kernel names no task's code: the program hands the entries over, and
// a program that lacks one stops at its start, naming the task, instead of
// running without it. Run in children, since the program's end is tested.
TEST(TaskEntries, AProgramStartsOnlyWithEveryEntryHandedOver) {
  struct Case {
    const char* zWhat;
    int nHanded;  // 0: nothing handed over, 1: all but the speed task, 2: all
    int nStatus;
    const char* zLine;    // a line the run must write
    const char* zAbsent;  // a line it must not write
  };
  const Case aCases[] = {
      {"nothing handed over", 0, 1, "task 1 RTXCBUG has no entry function", "entry of task"},
      {"one entry missing", 1, 1, "task 9 SPEEDTASK has no entry function", "main exited"},
      {"all handed over", 2, 0, "entry of task 9 ran", "has no entry function"},
  };
  for (const Case& c : aCases) {
    const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([&] {
      if (c.nHanded > 0) L_TASK_vSetEntries(s_rTable(c.nHanded == 2));
      char zProgram[] = "sonarhead";
      char* argv[] = {zProgram, nullptr};
      std::exit(L_UTILS_main(1, argv, s_vStartSpeedTask));
    });
    EXPECT_TRUE(r.bExited) << c.zWhat;
    EXPECT_EQ(r.nStatus, c.nStatus) << c.zWhat << "\n" << r.sOutput;
    EXPECT_THAT(r.sOutput, ::testing::HasSubstr(c.zLine)) << c.zWhat;
    EXPECT_THAT(r.sOutput, ::testing::Not(::testing::HasSubstr(c.zAbsent))) << c.zWhat;
  }
}

// Two threads that start tasks at the same time, as Main starts its late
// tasks while the start-up task starts its own, each return once the task
// they started runs: the wake-up of one start is never taken by the other.
TEST(TaskStarts, StartsFromTwoThreadsAtOnceEachReturn) {
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([] {
    // A start that never returns ends the child; the bound is never what is
    // checked.
    alarm(120);
    L_UTILS_vInitKernel();
    std::atomic<int> nRefused{0};
    auto startAll = [&](TASK first, TASK last) {
      for (TASK n = first; n <= last; ++n) {
        L_TASK_vSetTestEntry(n, [] {});
        if (L_TASK_Start(n) != 0) ++nRefused;
      }
    };
    std::thread a(startAll, TASK{2}, TASK{35});
    std::thread b(startAll, TASK{36}, TASK{69});
    a.join();
    b.join();
    std::exit(nRefused == 0 ? 0 : 3);
  });
  EXPECT_TRUE(r.bExited) << r.sOutput.substr(r.sOutput.size() > 4000 ? r.sOutput.size() - 4000 : 0);
  EXPECT_EQ(r.nStatus, 0);
}

// A program that initialises the kernel itself (as the tests do) may start
// a task whose entry it never handed over: the start is refused and traced,
// and no thread runs for it.
TEST(TaskEntries, AStartWithoutAnEntryIsRefusedAndNamed) {
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([] {
    L_TASK_vSetEntries(s_rTable(false));
    L_UTILS_vInitKernel();
    const ERC eSpeed = L_TASK_Start(SPEEDTASK);
    const bool bNoSpeedThread = L_SEMA_WaitTicks(READY, 200) == -lsTIMEOUT;
    const ERC eNav = L_TASK_Start(NAVTASK);
    const bool bNavRan = L_SEMA_WaitTicks(READY, LIMIT) == 0;
    std::exit(eSpeed == -lsTASK_START && bNoSpeedThread && eNav == 0 && bNavRan ? 0 : 2);
  });
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
  EXPECT_THAT(r.sOutput, ::testing::HasSubstr("task 9 SPEEDTASK has no entry function"));
  EXPECT_THAT(r.sOutput, ::testing::HasSubstr("entry of task 16 ran"));
  EXPECT_THAT(r.sOutput, ::testing::Not(::testing::HasSubstr("entry of task 9 ran")));
}

TEST_F(Task, BadNumbersGiveTheirResultsAndChangeNothing) {
  for (TASK n : {-1, 0, 72, 73, 1000}) {
    EXPECT_EQ(L_TASK_Start(n), -lsTASK_INVALID) << n;
  }
  for (TASK n : {-1, 73, 1000}) {
    EXPECT_EQ(L_TASK_Terminate(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_LockMutex(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_UnlockMutex(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_SignalConditional(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_WaitConditional(n), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_WaitConditionalTimed(n, nullptr), -lsTASK_INVALID) << n;
    EXPECT_EQ(L_TASK_SetPriority(n, 5), -lsTASK_INVALID) << n;
  }
  EXPECT_EQ(L_TASK_GetID(pthread_self()), MAINTHREAD_TASK);
}

TEST_F(Task, TaskThreadHasAtLeastItsTableStack) {
  EXPECT_GE(L_TASK_u32StackSize(MENUTASK), 4098u + 16384u);
  static std::atomic<size_t> s_stack{0};
  ASSERT_EQ(SUPPORT_eStartTask(MENUTASK,
                               [] {
                                 pthread_attr_t attr;
                                 pthread_getattr_np(pthread_self(), &attr);
                                 size_t n = 0;
                                 pthread_attr_getstacksize(&attr, &n);
                                 pthread_attr_destroy(&attr);
                                 s_stack = n;
                                 L_SEMA_Signal(READY);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_GE(s_stack.load(), 4098u + 16384u);
  EXPECT_EQ(L_TASK_u32StackSize(72), 0u);
}

TEST_F(Task, DumpListsEveryRecordWithItsActivity) {
  ASSERT_EQ(SUPPORT_eStartTask(NMEATASK,
                               [] {
                                 L_SEMA_Signal(READY);
                                 L_SEMA_Wait(GATE);
                               }),
            0);
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(GATE) == NMEATASK; }));
  testing::internal::CaptureStdout();
  L_TASK_Debug();
  const std::string sOut = testing::internal::GetCapturedStdout();
  L_SEMA_Signal(GATE);
  using testing::ContainsRegex;
  using testing::HasSubstr;
  EXPECT_THAT(sOut, ContainsRegex("run time [0-9]+\\.[0-9]{6} accumulated time [0-9]+\\.[0-9]{6}"));
  EXPECT_THAT(sOut, HasSubstr("task information (72 total)"));
  // Blocked in its wait: not counted as active.
  EXPECT_THAT(sOut, ContainsRegex("  20 NMEATASK: active 0 time \\(-?[0-9]+%\\) [0-9]+\\.[0-9]{6} priority 0 "
                                  "pthread ID #[1-9][0-9]* mutex.lock [0-9]+"));
  EXPECT_THAT(sOut, ContainsRegex("  72 MAINTHREAD: active 1 "));
  EXPECT_THAT(sOut, ContainsRegex(
                        "  13 CHARTTASK: active 0 time \\((0|-1)%\\) 0\\.000000 priority 0 pthread ID #0 "));
}

// The dump reads a task's stored level while another thread changes it (the
// thread sanitizer sees any unguarded read); the line stays whole.
TEST_F(Task, DumpReadsTheLevelWhileAnotherThreadChangesIt) {
  std::atomic<bool> bStop{false};
  std::atomic<int> nChanges{0};
  std::thread changer([&] {
    while (!bStop.load()) {
      L_TASK_SetPriority(NAVTASK, nChanges.load() % 2 == 0 ? 2 : 50);
      nChanges.fetch_add(1);
    }
  });
  EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return nChanges.load() > 0; }));
  for (int i = 0; i < 10; ++i) {
    testing::internal::CaptureStdout();
    L_TASK_Debug();
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_THAT(sOut, testing::ContainsRegex("  16 NAVTASK: active 0 time \\(-?[0-9]+%\\) [0-9]+\\.[0-9]{6} "
                                             "priority [0-9]+ pthread ID #0 mutex.lock [0-9]+"));
  }
  bStop.store(true);
  changer.join();
}

}  // namespace test_task
