// The unit's start on a scratch root: Main and the start-up task bring up
// the first group of tasks, release the system in the simulator's state, and
// the persistent store made at the first start keeps a setting saved by the
// orderly shutdown for the next start.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/h_database.h"
#include "app/h_main.h"
#include "core/state.h"
#include "core/u_shutdown.h"
#include "kernel/l_utils.h"
#include "kernel/l_task.h"
#include "lang/language.h"
#include "support/child_process.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/threads_check.h"

namespace test_startup {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using testing::HasSubstr;

namespace {

std::string s_makeRoot() {
  char zRoot[] = "/tmp/sh_startup_XXXXXX";
  if (mkdtemp(zRoot) == nullptr) return {};
  std::filesystem::create_directories(std::string(zRoot) + "/usr/varnoth");
  // The paddle wheel's counter: without it the speed task ends the unit.
  std::filesystem::create_directories(std::string(zRoot) + "/dev");
  std::ofstream(std::string(zRoot) + "/dev/paddlewheel") << "0\n";
  return zRoot;
}

}  // namespace

TEST(Startup, TraceShowsTheWholeStartOrderThenTheRelease) {
  SUPPORT_ScratchRoot root;  // frame-buffer stand-in, back-light files, /usr/varnoth
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(root.path(), [] { return 0; });
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;
  // Main starts the serial and start-up tasks, the start-up task its own
  // group (the display task's start completes before the view task's), and
  // Main the rest once the start-up task is initialised; the release comes
  // last and names the simulator's state.
  const char* const kOrder[] = {
      "Main: start 2 UARTTASK",
      "Main: start 18 STARTTASK",
      "T_STARTUP_vMain: start 4 DISPTASK",
      "T_DISPLAY_vMain: LWP ID",
      "T_STARTUP_vMain: start 5 VIEWTASK",
      "T_STARTUP_vMain: start 7 ADCTASK",
      "T_STARTUP_vMain: start 6 VIEWKEYTASK",
      "T_STARTUP_vMain: start 14 NVRTASK",
      "T_STARTUP_vMain: start 8 KBDTASK",
      "T_STARTUP_vMain: start 15 MENUTASK",
      "Main: start 27 INLINETESTTASK",
      "Main: start 19 TONETASK",
      "Main: start 10 INFOTASK",
      "Main: start 24 ACCTASK",
      "Main: start 64 MESSAGEBOXTASK",
      "Main: start 9 SPEEDTASK",
      "Main: start 29 MMCTASK",
      "Main: start 13 CHARTTASK",
      "Main: start 16 NAVTASK",
      "Main: start 20 NMEATASK",
      "Main: start 21 ALARMTASK",
      "Main: start 26 BATTTASK",
      "Main: start 22 PCCTASK",
      "Main: start 25 WTEMPTASK",
      "Main: start 12 PINGTASK",
      "Main: start 11 PROCESSTASK",
      "Main: start 30 HISTORYTASK",
      "Main: start 63 BTREMOTETASK",
      "Main: start 17 BTNCTASK",
      "Main: start 71 VORRELNETWORKTASK",
      "system state 4",
  };
  size_t nLast = 0;
  for (const char* z : kOrder) {
    const size_t n = r.sOutput.find(z, nLast);
    ASSERT_NE(n, std::string::npos) << z << " missing or out of order:\n" << r.sOutput;
    nLast = n;
  }
  // The start-up task's initialisation ends before Main goes on.
  EXPECT_LT(r.sOutput.find("T_STARTUP_vMain: start 15 MENUTASK"), r.sOutput.find("Main: start 27"));
  // The two left-out tasks Main starts end at once without a line of their own.
  EXPECT_EQ(r.sOutput.find(" 17 BTNCTASK "), std::string::npos);
  EXPECT_EQ(r.sOutput.find(" 71 VORRELNETWORKTASK "), std::string::npos);
}

TEST(Startup, TaskSwitchedOffOnTheCommandLineIsSkippedAtItsPlace) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(), [] { return 0; }, [] { task_disabled[NAVTASK - 1] = TRUE; });
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;
  EXPECT_EQ(r.sOutput.find("start 16 NAVTASK"), std::string::npos);
  EXPECT_LT(r.sOutput.find("Main: start 13 CHARTTASK"), r.sOutput.find("Main: start 20 NMEATASK"));
}

TEST(Startup, StoreMadeAtFirstStartKeepsASettingSavedAtShutdown) {
  const std::string sRoot = s_makeRoot();
  ASSERT_FALSE(sRoot.empty());
  const SUPPORT_CHILD_RESULT first = SUPPORT_runUnit(sRoot, [] {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_SPANISH, P_NORMAL);
    U_SHUTDOWN_vShutdown(nullptr);
    return 0;
  });
  ASSERT_TRUE(first.bExited);
  ASSERT_EQ(first.nStatus, 0) << first.sOutput;
  EXPECT_TRUE(std::filesystem::exists(sRoot + "/usr/varnoth/nvr_entries.dat"));
  EXPECT_TRUE(std::filesystem::exists(sRoot + "/usr/varnoth/nvr_statbit.dat"));

  const SUPPORT_CHILD_RESULT second = SUPPORT_runUnit(sRoot, [] {
    U32 u32Language = 0;
    if (!H_DATABASE_bFetchU32(DBID_SLNG, &u32Language, nullptr, nullptr)) return 2;
    return u32Language == LANGUAGE_SPANISH ? 0 : 3;
  });
  ASSERT_TRUE(second.bExited);
  EXPECT_EQ(second.nStatus, 0) << second.sOutput;
  std::filesystem::remove_all(sRoot);
}

}  // namespace test_startup
