// The whole unit in a child process, up to its release.
#include "support/unit_start.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "app/h_main.h"
#include "core/h_nvram.h"
#include "core/state.h"
#include "core/t_nvram.h"
#include "startup/t_startup.h"
#include "kernel/l_clock.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "support/wait_until.h"

namespace {

// A bound on the machine's clock for a child that hangs: generous, since a
// loaded machine may run the unit's start-up slowly, and four times that
// under the processor emulator (cmake/arm-run names the program it runs in
// SH_ARM_PROGRAM), which runs the unit's code many times slower; it is never
// what a test checks.
unsigned ChildLimitSeconds() { return getenv("SH_ARM_PROGRAM") != nullptr ? 4 * 240 : 240; }
bool s_bTestClock = true;  // the next unit runs on the test clock
constexpr U32 kTestSerial = 1234;

}  // namespace

namespace {

void writeEntries(const std::vector<std::pair<FOURCHARID, U32>>& entries) {
  H_NVRAM_eInit();
  NVR_ENTRY version{};
  version.id = DBID_NVER;
  version.data.u32Val = T_NVRAM_VERSION;
  H_NVRAM_bWriteFCID(&version);
  for (const auto& [id, u32Value] : entries) {
    NVR_ENTRY entry{};
    entry.id = id;
    entry.data.u32Val = u32Value;
    H_NVRAM_bWriteFCID(&entry);
  }
  H_NVRAM_vFlashWriteBack();
  // The NVRAM task opens the files afresh, as after a power cycle.
  H_NVRAM_vForget();
}

}  // namespace

void SUPPORT_vWriteStore(std::initializer_list<std::pair<FOURCHARID, U32>> entries) {
  writeEntries(std::vector<std::pair<FOURCHARID, U32>>(entries));
}

void SUPPORT_vWriteStartedStore(const std::vector<std::pair<FOURCHARID, U32>>& extra) {
  std::vector<std::pair<FOURCHARID, U32>> entries{{DBID_SENU, kTestSerial}, {DBID_SQCD, TRUE}};
  entries.insert(entries.end(), extra.begin(), extra.end());
  writeEntries(entries);
}

namespace {

// The files that declared SUPPORT_TESTS_START_WHOLE_UNIT(), by __FILE__.
std::set<std::string>& wholeUnitFiles() {
  static std::set<std::string> files;
  return files;
}
std::mutex s_wholeUnitLock;

}  // namespace

bool SUPPORT_bTestsStartWholeUnit(const char* zFile) {
  const std::lock_guard<std::mutex> guard(s_wholeUnitLock);
  wholeUnitFiles().insert(zFile);
  return true;
}

void SUPPORT_vStartingWholeUnit() {
  const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
  if (pInfo == nullptr || pInfo->file() == nullptr) return;
  {
    const std::lock_guard<std::mutex> guard(s_wholeUnitLock);
    if (wholeUnitFiles().count(pInfo->file()) != 0) return;
  }
  ADD_FAILURE_AT(pInfo->file(), pInfo->line())
      << "the test starts the whole unit, but " << pInfo->file()
      << " does not declare SUPPORT_TESTS_START_WHOLE_UNIT(): its suites miss the label whole_unit";
}

SUPPORT_CHILD_RESULT SUPPORT_runUnit(const std::string& sRoot, const std::function<int()>& body,
                                     const std::function<void()>& beforeMain, SYSTEM_STATE eState) {
  SUPPORT_vStartingWholeUnit();
  return SUPPORT_runChild([&] {
    alarm(ChildLimitSeconds());
    // The unit runs on the test clock unless the test needs the machine's
    // (a peer outside the process that keeps its own time).
    if (s_bTestClock) L_TCLOCK_vStart();
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    const std::string sStore = sRoot + "/usr/varnoth";
    setenv("VARNOTH_CWD", sStore.c_str(), 1);
    L_UTILS_vInitKernel();
    if (beforeMain) beforeMain();
    if (eState != STATE_STARTUP && !std::filesystem::exists(sStore + "/nvr_statbit.dat")) {
      SUPPORT_vWriteStartedStore();
    }
    // Main counts as a thread of the unit from before it starts.
    L_TCLOCK_vThreadComing();
    std::thread([] {
      L_TCLOCK_vThreadJoined();
      Main();
    }).detach();
    if (eState != STATE_STARTUP) {
      // The start-up task follows "CCST" until it releases the system;
      // the state is written once every task runs, as the service link
      // would.
      if (!SUPPORT_bWaitUntil([] { return H_MAIN_bAllTasksStarted() == TRUE; }, SUPPORT_RELEASE_WAIT_MS))
        _exit(90);
      H_DATABASE_bUpdateValueU32(DBID_CCST, eState, P_NORMAL);
    }
    const bool bReleased = SUPPORT_bWaitUntil(
        [eState] {
          U32 u32State = 0;
          return T_STARTUP_bSystemStarted() && H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) &&
                 (eState == STATE_STARTUP || u32State == eState);
        },
        SUPPORT_RELEASE_WAIT_MS);
    const int nStatus = bReleased ? body() : 90;
    std::fflush(stdout);
    _exit(nStatus);
  });
}

namespace {
int s_nUnitCheckFailures = 0;
}  // namespace

void SUPPORT_vUnitOnMachineClock(bool bMachineClock) { s_bTestClock = !bMachineClock; }

void SUPPORT_vUnitCheck(bool bOk, const char* zWhat) {
  if (bOk) return;
  std::printf("CHECK FAILED: %s\n", zWhat);
  ++s_nUnitCheckFailures;
}

int SUPPORT_nUnitCheckFailures() { return s_nUnitCheckFailures; }

std::string SUPPORT_sOutputTail(const SUPPORT_CHILD_RESULT& result) {
  return result.sOutput.substr(result.sOutput.size() > 6000 ? result.sOutput.size() - 6000 : 0);
}

SUPPORT_Every::SUPPORT_Every(int nMillis, std::function<void()> fn) {
  m_thread = SUPPORT_unitThread([this, nMillis, fn = std::move(fn)] {
    while (!m_bStop.load()) {
      L_CLOCK_Sleep(static_cast<TICKS>(nMillis));
      if (!m_bStop.load()) fn();
    }
    m_bEnded.store(true);
  });
}

SUPPORT_Every::~SUPPORT_Every() {
  m_bStop.store(true);
  // Its sleep ends on the unit's clock, which moves only while this thread
  // waits on that clock too.
  while (!m_bEnded.load()) L_CLOCK_Sleep(1);
  m_thread.join();
}
