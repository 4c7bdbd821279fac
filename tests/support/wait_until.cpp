#include "support/wait_until.h"

#include <sched.h>

#include <chrono>

bool SUPPORT_bWaitUntil(const std::function<bool()>& bCondition, int nMillis) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
  while (!bCondition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    sched_yield();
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
