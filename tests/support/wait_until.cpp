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
