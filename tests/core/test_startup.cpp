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
#include <string>
#include <thread>

#include "core/h_database.h"
#include "core/h_main.h"
#include "core/state.h"
#include "core/u_shutdown.h"
#include "kernel/l_utils.h"
#include "support/child_process.h"
#include "support/wait_until.h"

using testing::HasSubstr;

namespace {

constexpr unsigned kChildLimitSeconds = 60;
constexpr int kReleaseWaitMs = 20000;  // the release comes 8 s after the start

// Runs the unit in a child on the scratch root until the start-up task has
// released the system, then body; the child ends with body's status.
SUPPORT_CHILD_RESULT s_runUnit(const std::string& sRoot, const std::function<int()>& body) {
  return SUPPORT_runChild([&] {
    alarm(kChildLimitSeconds);
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    setenv("VARNOTH_CWD", (sRoot + "/usr/varnoth").c_str(), 1);
    L_UTILS_vInitKernel();
    std::thread(Main).detach();
    const bool bReleased = SUPPORT_bWaitUntil(
        [] {
          U32 u32State = 0;
          return H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) &&
                 u32State == STATE_SIMULATION;
        },
        kReleaseWaitMs);
    if (!bReleased) _exit(90);
    std::fflush(stdout);
    _exit(body());
  });
}

std::string s_makeRoot() {
  char zRoot[] = "/tmp/sh_startup_XXXXXX";
  if (mkdtemp(zRoot) == nullptr) return {};
  std::filesystem::create_directories(std::string(zRoot) + "/usr/varnoth");
  return zRoot;
}

size_t s_nPos(const std::string& s, const char* z) { return s.find(z); }

}  // namespace

TEST(Startup, FirstGroupInOrderThenRemainingTasksThenRelease) {
  const std::string sRoot = s_makeRoot();
  ASSERT_FALSE(sRoot.empty());
  const SUPPORT_CHILD_RESULT r = s_runUnit(sRoot, [] { return 0; });
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;
  // The start-up task's own group comes up display, view, NVRAM; the tasks
  // Main starts afterwards follow them; the release names the simulator.
  const size_t nStart = s_nPos(r.sOutput, "STARTTASK [");
  const size_t nDisplay = s_nPos(r.sOutput, "T_DISPLAY_vMain: start");
  const size_t nView = s_nPos(r.sOutput, "T_VIEW_vMain: LWP ID");
  const size_t nNvram = s_nPos(r.sOutput, "T_NVRAM_vMain");
  const size_t nLate = s_nPos(r.sOutput, "T_INLINETEST_vMain");
  const size_t nRelease = s_nPos(r.sOutput, "system state 4");
  for (size_t n : {nStart, nDisplay, nView, nNvram, nLate, nRelease}) {
    ASSERT_NE(n, std::string::npos) << r.sOutput;
  }
  EXPECT_LT(nStart, nDisplay);
  EXPECT_LT(nDisplay, nView);
  EXPECT_LT(nView, nNvram);
  EXPECT_LT(nNvram, nLate);
  EXPECT_LT(nLate, nRelease);
  std::filesystem::remove_all(sRoot);
}

TEST(Startup, StoreMadeAtFirstStartKeepsASettingSavedAtShutdown) {
  const std::string sRoot = s_makeRoot();
  ASSERT_FALSE(sRoot.empty());
  const SUPPORT_CHILD_RESULT first = s_runUnit(sRoot, [] {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, 5, P_NORMAL);
    U_SHUTDOWN_vShutdown(nullptr);
    return 0;
  });
  ASSERT_TRUE(first.bExited);
  ASSERT_EQ(first.nStatus, 0) << first.sOutput;
  EXPECT_TRUE(std::filesystem::exists(sRoot + "/usr/varnoth/nvr_entries.dat"));
  EXPECT_TRUE(std::filesystem::exists(sRoot + "/usr/varnoth/nvr_statbit.dat"));

  const SUPPORT_CHILD_RESULT second = s_runUnit(sRoot, [] {
    U32 u32Language = 0;
    if (!H_DATABASE_bFetchU32(DBID_SLNG, &u32Language, nullptr, nullptr)) return 2;
    return u32Language == 5 ? 0 : 3;
  });
  ASSERT_TRUE(second.bExited);
  EXPECT_EQ(second.nStatus, 0) << second.sOutput;
  std::filesystem::remove_all(sRoot);
}
