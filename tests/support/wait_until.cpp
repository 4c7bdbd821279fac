#include "support/wait_until.h"

#include <time.h>

#include <chrono>
#include <utility>

#include "kernel/l_clock.h"
#include "kernel/l_tclock.h"

namespace {
// On the test clock a condition is looked at whenever the unit is quiet
// after its time moved, at most once in this much of its time.
constexpr U64 kLookEveryNs = 50ULL * 1000000ULL;
}  // namespace

bool SUPPORT_bWaitUntil(const std::function<bool()>& bCondition, int nMillis) {
  if (L_CLOCK_bTestClock()) {
    // The limit is the unit's time too: the machine's speed changes neither
    // when the condition is looked at nor when the wait gives up.
    struct timespec limit;
    L_CLOCK_PrepTimeoutTicks(&limit, static_cast<TICKS>(nMillis));
    const U64 u64LimitNs = static_cast<U64>(limit.tv_sec) * 1000000000ULL + static_cast<U64>(limit.tv_nsec);
    while (!bCondition()) {
      struct timespec now;
      L_CLOCK_vNow(&now);
      const U64 u64NowNs = static_cast<U64>(now.tv_sec) * 1000000000ULL + static_cast<U64>(now.tv_nsec);
      if (u64NowNs >= u64LimitNs) return false;
      L_TCLOCK_vAwaitStep(u64NowNs + kLookEveryNs, &limit);
    }
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
  while (!bCondition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // A short sleep rather than a spin: the unit under test needs the cores.
    const struct timespec pause = {0, 200000L};
    nanosleep(&pause, nullptr);
  }
  return true;
}

namespace {
long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void SUPPORT_vSetMoment(std::atomic<long long>& at, long long nNanosFromNow) { at = nowNs() + nNanosFromNow; }

void SUPPORT_vAwaitMoment(std::atomic<long long>& at) {
  const long long nGiveUp = nowNs() + 10'000'000'000LL;
  while ((at.load() == 0 || nowNs() < at.load()) && nowNs() < nGiveUp) {
  }
  at = 0;
}

std::thread SUPPORT_unitThread(std::function<void()> body) {
  L_TCLOCK_vThreadComing();
  return std::thread([body = std::move(body)] {
    L_TCLOCK_vThreadJoined();
    struct Leave {
      ~Leave() { L_TCLOCK_vThreadLeaving(); }
    } leave;
    body();
  });
}
