// The whole unit in a child process, up to its release.
#include "support/unit_start.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "core/h_database.h"
#include "core/h_main.h"
#include "core/state.h"
#include "core/t_startup.h"
#include "kernel/l_utils.h"
#include "support/wait_until.h"

namespace {

constexpr unsigned kChildLimitSeconds = 60;
constexpr int kReleaseWaitMs = 20000;  // the release comes 8 s after the start

}  // namespace

SUPPORT_CHILD_RESULT SUPPORT_runUnit(const std::string& sRoot, const std::function<int()>& body,
                                     const std::function<void()>& beforeMain, SYSTEM_STATE eState) {
  return SUPPORT_runChild([&] {
    alarm(kChildLimitSeconds);
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    setenv("VARNOTH_CWD", (sRoot + "/usr/varnoth").c_str(), 1);
    L_UTILS_vInitKernel();
    if (beforeMain) beforeMain();
    std::thread(Main).detach();
    if (eState != STATE_SIMULATION) {
      // The start-up task follows "CCST" until it releases the system.
      if (!SUPPORT_bWaitUntil([] { return bStartupTaskInitialized.load() == TRUE; }, kReleaseWaitMs))
        _exit(90);
      H_DATABASE_bUpdateValueU32(DBID_CCST, eState, P_NORMAL);
    }
    const bool bReleased = SUPPORT_bWaitUntil(
        [eState] {
          U32 u32State = 0;
          return T_STARTUP_bSystemStarted() && H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) &&
                 u32State == eState;
        },
        kReleaseWaitMs);
    const int nStatus = bReleased ? body() : 90;
    std::fflush(stdout);
    _exit(nStatus);
  });
}

namespace {
int s_nUnitCheckFailures = 0;
}  // namespace

void SUPPORT_vUnitCheck(bool bOk, const char* zWhat) {
  if (bOk) return;
  std::printf("CHECK FAILED: %s\n", zWhat);
  ++s_nUnitCheckFailures;
}

int SUPPORT_nUnitCheckFailures() { return s_nUnitCheckFailures; }

std::string SUPPORT_sOutputTail(const SUPPORT_CHILD_RESULT& result) {
  return result.sOutput.substr(result.sOutput.size() > 6000 ? result.sOutput.size() - 6000 : 0);
}
