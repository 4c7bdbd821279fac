// The ping task's calls from other tasks. The task itself comes with the
// sonar acquisition.
#include "sonar/t_n_ping.h"

#include <atomic>

namespace {

// The standby request of the display task; the ping cycle does not read it.
std::atomic<BOOLEAN> s_bInStandByMode{FALSE};

}  // namespace

void T_N_PING_vSonarStandbyMode(BOOLEAN bOn) { s_bInStandByMode.store(bOn, std::memory_order_relaxed); }
