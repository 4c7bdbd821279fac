#include "kernel/h_tick.h"

#include <array>
#include <atomic>

#include "kernel/l_clock.h"

namespace {
constexpr U32 FINE_TIMERS = 3;

// A fine timer's settings; stored for the serial task, never run on this
// board (its tick handler is empty).
struct FINE_TIMER {
  std::atomic<U32> u32FineTicks{0};                  // count in 200 us units
  std::atomic<TURNAROUND_FN*> pfnCallback{nullptr};  // turnaround callback
};
std::array<FINE_TIMER, FINE_TIMERS> s_fineTimers;
}  // namespace

U32 H_TICK_u32ReadFreeRunningTimerInMilliSeconds() { return static_cast<U32>(L_CLOCK_qwGetTimeInMillis()); }

U32 H_TICK_u32ReadFreeRunningTimerInSystemTicks() { return static_cast<U32>(L_CLOCK_qwGetTimeInTicks()); }

U32 H_TICK_u32ElapsedTime(U32 u32Start, U32 u32End) { return u32End - u32Start; }

U32 H_TICK_u32ReadFreeRunningTimer() { return static_cast<U32>(L_CLOCK_qwGetTimeInMicros()) / 200U; }

void H_TICK_vSetFineTimer(U32 u32Number, U32 u32FineTicks, TURNAROUND_FN* pfnCallback) {
  if (u32Number >= FINE_TIMERS) {
    return;
  }
  s_fineTimers[u32Number].u32FineTicks.store(u32FineTicks, std::memory_order_relaxed);
  s_fineTimers[u32Number].pfnCallback.store(pfnCallback, std::memory_order_relaxed);
}

void H_TICK_vHandleTick() {}
