// The orderly shutdown against stand-in tasks: who is asked, the NVRAM task
// last, and that a task which answers late or never costs only its 500 ms
// without its late answer ending a later task's wait (here the NVRAM task's,
// which has no time-out).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "app/h_main.h"
#include "core/state.h"
#include "core/u_shutdown.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"
#include "support/child_process.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_shutdown {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr unsigned kChildLimitSeconds = 60;
constexpr int kNever = -1;

struct STAND_IN {
  TASK task;        // the task number it runs as
  MBOX mbox;        // its mailbox
  SEMA sema;        // the mailbox's semaphore
  const char* zId;  // its published 'T' entry
  int nAnswerMs;    // delay before acknowledging, kNever for none
};

// A slow task (answers after 1500 ms), a silent one, a prompt one, the NVRAM
// task (answers after 1000 ms), and the keyboard and display tasks, which this
// shutdown must leave alone.
//
// The database hands the 'T' entries out in the order TPRO, TDSP, TSLO, TSIL,
// TKBD, TNVR: the slow task is asked at 0, the silent one at 500, the NVRAM
// task at 1000 (times from the slow task's ask), so the slow task's late
// answer at 1500 falls in the middle of the NVRAM wait (1000-2000). Were any
// answer taken to end that wait, the shutdown would return before the save.
constexpr int kSlowAnswerMs = 1500;
constexpr int kNvramAnswerMs = 1000;
constexpr std::array<STAND_IN, 6> s_aStandIns{{
    {DUMMYTASK, M_DUMMY, SEMA_MBOX_DUMMY, "TSLO", kSlowAnswerMs},
    {SPEEDTASK, M_SPEED, SEMA_MBOX_SPEED, "TSIL", kNever},
    {INFOTASK, M_INFO, SEMA_MBOX_INFO, "TPRO", 0},
    {NVRTASK, M_NVRAM, SEMA_MBOX_NVRAM, "TNVR", kNvramAnswerMs},
    {KBDTASK, M_KEYB, SEMA_MBOX_KEYB, "TKBD", 0},
    {DISPTASK, M_DISPLAY, SEMA_MBOX_DISPLAY, "TDSP", 0},
}};

std::mutex s_logGuard;
std::vector<std::pair<std::string, U64>> s_log;      // who received when (ms)
std::vector<std::pair<std::string, U64>> s_answers;  // who answered when (ms)
std::atomic<bool> s_bNvramSaved{false};

void s_vStandIn() {
  const TASK me = L_TASK_GetID(0);
  const STAND_IN* p = nullptr;
  for (const STAND_IN& s : s_aStandIns) {
    if (s.task == me) p = &s;
  }
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(p->mbox);
    {
      std::lock_guard<std::mutex> lock(s_logGuard);
      s_log.emplace_back(p->zId, L_CLOCK_qwGetTimeInMillis());
    }
    if (p->nAnswerMs == kNever) continue;
    L_CLOCK_Sleep(static_cast<TICKS>(p->nAnswerMs));  // the task's own work
    if (p->task == NVRTASK) s_bNvramSaved.store(true);
    {
      std::lock_guard<std::mutex> lock(s_logGuard);
      s_answers.emplace_back(p->zId, L_CLOCK_qwGetTimeInMillis());
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

FOURCHARID s_id(const char* z) {
  return static_cast<FOURCHARID>(static_cast<U8>(z[0])) |
         static_cast<FOURCHARID>(static_cast<U8>(z[1])) << 8 |
         static_cast<FOURCHARID>(static_cast<U8>(z[2])) << 16 |
         static_cast<FOURCHARID>(static_cast<U8>(z[3])) << 24;
}

}  // namespace

TEST(Shutdown, AsksEachTaskOnceNvramLastAndLateAnswersEndNoLaterWait) {
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([] {
    alarm(kChildLimitSeconds);
    // The time-outs and the stand-ins' work run on the test clock: every
    // ask and answer falls at the same instant whatever the machine's load.
    L_TCLOCK_vStart();
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    for (const STAND_IN& s : s_aStandIns) {
      L_MBOX_DefineSema(s.mbox, s.sema);
      H_DATABASE_bUpdateEverythingU32(s_id(s.zId), static_cast<U32>(s.mbox), P_NORMAL, D_MAILBOX, nullptr,
                                      DB_NEVER_STALE);
      L_TASK_vSetTestEntry(s.task, s_vStandIn);
      L_TASK_Start(s.task);
    }
    FOURCHARID aNoKill[] = {s_id("TDSP"), 0};
    const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
    U_SHUTDOWN_vShutdown(aNoKill);
    const U64 u64End = L_CLOCK_qwGetTimeInMillis();
    std::lock_guard<std::mutex> lock(s_logGuard);
    std::printf("saved %d total %llu\n", s_bNvramSaved.load() ? 1 : 0,
                static_cast<unsigned long long>(u64End - u64Start));
    for (const auto& [sId, u64At] : s_log) {
      std::printf("asked %s %llu\n", sId.c_str(), static_cast<unsigned long long>(u64At - u64Start));
    }
    for (const auto& [sId, u64At] : s_answers) {
      std::printf("answered %s %llu\n", sId.c_str(), static_cast<unsigned long long>(u64At - u64Start));
    }
    std::fflush(stdout);
    _exit(0);
  });
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;

  std::istringstream in(r.sOutput);
  std::string sLine;
  int nSaved = -1;
  unsigned long long nTotal = 0;
  std::vector<std::pair<std::string, unsigned long long>> asked;
  std::vector<std::pair<std::string, unsigned long long>> answered;
  while (std::getline(in, sLine)) {
    char zId[8] = {};
    unsigned long long n = 0;
    int nFlag = 0;
    if (std::sscanf(sLine.c_str(), "saved %d total %llu", &nFlag, &n) == 2) {
      nSaved = nFlag;
      nTotal = n;
    } else if (std::sscanf(sLine.c_str(), "asked %4s %llu", zId, &n) == 2) {
      asked.emplace_back(zId, n);
    } else if (std::sscanf(sLine.c_str(), "answered %4s %llu", zId, &n) == 2) {
      answered.emplace_back(zId, n);
    }
  }
  // The NVRAM task's own answer, not the slow task's late one, ended the
  // last wait: its save was done when the shutdown returned.
  EXPECT_EQ(nSaved, 1) << r.sOutput;
  ASSERT_EQ(asked.size(), 4u) << r.sOutput;
  EXPECT_EQ(asked.back().first, "TNVR");
  std::vector<std::string> ids;
  for (const auto& a : asked) ids.push_back(a.first);
  for (const char* z : {"TSLO", "TSIL", "TPRO"}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), z), ids.end()) << z;
  }
  // The slow task's late answer came while the NVRAM wait was open (after
  // the NVRAM task was asked, before the shutdown returned), so the save
  // check above proves that it did not end that wait.
  unsigned long long nSlowAnswer = 0;
  for (const auto& a : answered) {
    if (a.first == "TSLO") nSlowAnswer = a.second;
  }
  EXPECT_GT(nSlowAnswer, asked.back().second) << r.sOutput;
  EXPECT_LT(nSlowAnswer, nTotal) << r.sOutput;
  // The slow and the silent task each cost their full 500 ms: they are not
  // waited for to the slow task's answer; a prompt answer ends its wait at
  // once (a wait through the time-out would take 500 ms). On the test clock
  // each stand-in takes its ask at the instant the shutdown sends it.
  const std::vector<std::pair<std::string, unsigned long long>> expectedAsks = {
      {"TPRO", 0}, {"TSLO", 0}, {"TSIL", 500}, {"TNVR", 1000}};
  EXPECT_EQ(asked, expectedAsks) << r.sOutput;
  EXPECT_EQ(nSlowAnswer, static_cast<unsigned long long>(kSlowAnswerMs)) << r.sOutput;
  EXPECT_EQ(nTotal, 1000u + kNvramAnswerMs) << r.sOutput;
}

TEST(Shutdown, RunningUnitAcknowledgesEveryAskThenTheCallerEndsTheProcess) {
  // The real tasks on a scratch root, shut down as the keyboard task powers
  // off: every task but the display, the NVRAM task last, then the display
  // task; each one asked answers in time (no time-out line), and the
  // caller's exit ends the process with the power-off status.
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(root.path(), []() -> int {
    // The NMEA task's start of work tells the receiver its rate at three
    // rates, which holds the task for about two seconds; its first tick
    // comes after it.
    if (!SUPPORT_bWaitUntil([] { return T_NMEA_u32TicksHandled() > 0; }, 10000))
      log_me("NMEA task never ticked");
    FOURCHARID aNoKill[] = {DBID_TDSP, 0};
    // Every task answers; how soon depends on the machine's load.
    U_SHUTDOWN_vSetTaskWaitForTest(20000);
    U_SHUTDOWN_vShutdown(aNoKill);
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
    std::memset(pMsg, 0, sizeof *pMsg);
    pMsg->Cmd = CMD_ID_SHUTDOWN;
    if (U_SHUTDOWN_eAskTask(M_DISPLAY, pMsg, 20000) != U_SHUTDOWN_ACKNOWLEDGED) {
      log_me("display task did not acknowledge");
    }
    log_me("shutdown returned");
    lm_exit(__FILE__, __LINE__, 10);
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 10) << r.sOutput;
  EXPECT_EQ(r.sOutput.find("did not acknowledge"), std::string::npos) << r.sOutput;
  EXPECT_NE(r.sOutput.find("shutdown returned"), std::string::npos) << r.sOutput;
  EXPECT_TRUE(std::filesystem::exists(root.path() + "/usr/varnoth/nvr_entries.dat"));
}

}  // namespace test_shutdown
