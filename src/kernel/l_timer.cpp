#include "kernel/l_timer.h"

#include <array>
#include <atomic>
#include <climits>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_sync.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

// The timer thread keeps the expiry times itself and sleeps on a condition
// until the earliest one: there is no system timer, no signal and no pipe, so
// no address has to be squeezed into a 4-byte pipe word. Expiries that fall
// due while the thread is late (or while the semaphore is still done) are
// counted and coalesce into one delivery, as the kernel promises.

namespace {
constexpr U64 NANOS_PER_MILLI = 1000000ULL;

struct TIMER_SYSTEM {
  std::array<TIMER_INFO, ntmrs> timers{};  // timer i + 1 at index i
  L_SYNC_Mutex TimerMutex;                 // guards the records and the totals
  L_SYNC_Cond TimerCond;                   // wakes the timer thread on a change
  U32 timer_fired_count = 0;               // expiries of all timers
  U32 timer_queue_count = 0;               // deliveries of all timers
  pthread_t timer_thread_id = 0;           // the timer thread
  U64 u64WakeNs = 0;                       // when the waiting thread wakes; ULLONG_MAX: only when woken
  U32 u32Passes = 0;                       // the thread's passes over the timers
};
L_SYNC_Forever<TIMER_SYSTEM> s_system;
std::atomic<bool> s_bInitialized{false};

const char* const s_stateNames[] = {"idle", "running", "cycling"};

bool isTimer(const CLKBLK* pTimer) {
  const TIMER_INFO* pFirst = s_system->timers.data();
  return pTimer != nullptr && pTimer >= pFirst && pTimer < pFirst + ntmrs;
}

// Disarms a timer; the caller holds TimerMutex.
void disarm(TIMER_INFO& timer) {
  timer.u8TimerState = TIMER_IDLE;
  timer.u64NextExpiryNs = 0;
  timer.u32PeriodMs = 0;
}

// Turns the expiries of one due timer into one signal of its semaphore; the
// caller holds TimerMutex, so that a timer stopped by its owner delivers
// nothing afterwards.
void deliver(TIMER_INFO& timer, U64 u64Now) {
  U32 u32Expiries = 1;
  if (timer.u8TimerState == TIMER_CYCLING) {
    U64 u64Period = static_cast<U64>(timer.u32PeriodMs) * NANOS_PER_MILLI;
    U64 u64Missed = (u64Now - timer.u64NextExpiryNs) / u64Period;
    u32Expiries += static_cast<U32>(u64Missed);
    // The next expiry stays on the grid of the first one: no drift.
    timer.u64NextExpiryNs += (u64Missed + 1) * u64Period;
  } else {
    disarm(timer);
  }
  timer.u8TimerSignal = 1;
  timer.timer_fired_count += u32Expiries;
  s_system->timer_fired_count += u32Expiries;
  timer.timer_queue_count += 1;
  s_system->timer_queue_count += 1;
  // A semaphore still done refuses the signal: the expiry is lost.
  L_SEMA_Signal(timer.Semaphore);
  timer.u8TimerSignal = 0;
}

void* TIMER_Thread(void*) {
  L_UTILS_bSetRealtimePriority("timer");
  pthread_detach(pthread_self());
  TIMER_SYSTEM& sys = s_system.get();
  L_SYNC_Lock lock(sys.TimerMutex);
  for (;;) {
    ++sys.u32Passes;
    U64 u64Now = L_CLOCK_qwGetTimeInNans();
    U64 u64Earliest = ULLONG_MAX;
    for (TIMER_INFO& timer : sys.timers) {
      if (timer.u8TimerState == TIMER_IDLE) {
        continue;
      }
      if (timer.u64NextExpiryNs <= u64Now) {
        deliver(timer, u64Now);
      }
      if (timer.u8TimerState != TIMER_IDLE && timer.u64NextExpiryNs < u64Earliest) {
        u64Earliest = timer.u64NextExpiryNs;
      }
    }
    // Set before the wait releases the guard: a change reads it under the
    // guard and wakes the thread only for an expiry before it.
    sys.u64WakeNs = u64Earliest;
    if (u64Earliest == ULLONG_MAX) {
      sys.TimerCond.wait(sys.TimerMutex);
    } else {
      struct timespec deadline;
      L_CLOCK_PrepTimeoutNanos(&deadline, u64Earliest - u64Now);
      sys.TimerCond.waitUntil(sys.TimerMutex, &deadline);
    }
  }
  return nullptr;
}

// The first free timer, now owned by the caller; the caller holds TimerMutex.
TIMER_INFO* allocateLocked(TASK owner) {
  for (TIMER_INFO& timer : s_system->timers) {
    if (timer.OwningTaskID == 0) {
      timer.OwningTaskID = owner;
      timer.Semaphore = 0;
      disarm(timer);
      return &timer;
    }
  }
  return nullptr;
}
}  // namespace

void TIMER_Init() {
  if (s_bInitialized.load(std::memory_order_acquire)) {
    return;
  }
  TIMER_SYSTEM& sys = s_system.get();
  {
    L_SYNC_Lock lock(sys.TimerMutex);
    for (U32 i = 0; i < ntmrs; ++i) {
      sys.timers[i] = TIMER_INFO{};
      sys.timers[i].TimerID = i + 1;
    }
  }
  sys.timer_thread_id = L_UTILS_threadCreateSimpleThread("timer", TIMER_Thread, nullptr);
  if (sys.timer_thread_id == 0) {
    // Without the thread no expiry could be delivered: the kernel has
    // no timers, and every timer call fails.
    return;
  }
  s_bInitialized.store(true, std::memory_order_release);
}

CLKBLK* L_TIMER_Allocate() {
  if (!s_bInitialized.load(std::memory_order_acquire)) {
    return nullptr;
  }
  TASK me = L_TASK_GetID(0);
  L_SYNC_Lock lock(s_system->TimerMutex);
  return allocateLocked(me);
}

CLKBLK* L_TIMER_Start(CLKBLK* pTimer, TICKS start, TICKS recur, SEMA sema) {
  if (!s_bInitialized.load(std::memory_order_acquire)) {
    return nullptr;
  }
  TASK me = L_TASK_GetID(0);
  TIMER_SYSTEM& sys = s_system.get();
  L_SYNC_Lock lock(sys.TimerMutex);
  if (pTimer == nullptr) {
    pTimer = allocateLocked(me);
    if (pTimer == nullptr) {
      return nullptr;
    }
  }
  if (!isTimer(pTimer) || pTimer->OwningTaskID != me) {
    return nullptr;
  }
  disarm(*pTimer);
  if (sema >= 0) {
    pTimer->Semaphore = sema;
  }
  if (pTimer->Semaphore > 0) {
    L_SEMA_SetPending(pTimer->Semaphore);
  }
  U64 u64Now = L_CLOCK_qwGetTimeInNans();
  if (start > 0) {
    pTimer->u8TimerState = recur > 0 ? TIMER_CYCLING : TIMER_RUNNING;
    pTimer->u64NextExpiryNs = u64Now + static_cast<U64>(start) * NANOS_PER_MILLI;
    pTimer->u32PeriodMs = recur;
  } else {
    L_SEMA_Signal(pTimer->Semaphore);
    if (recur == 0) {
      return pTimer;
    }
    pTimer->u8TimerState = TIMER_CYCLING;
    pTimer->u64NextExpiryNs = u64Now + static_cast<U64>(recur) * NANOS_PER_MILLI;
    pTimer->u32PeriodMs = recur;
  }
  // The thread is woken only for an expiry before its own wake: the view
  // task alone re-arms its refresh timer ten times a second, and every
  // wake is a switch to the thread and back. A wake at the old time finds
  // the new expiry in its pass.
  if (pTimer->u64NextExpiryNs < sys.u64WakeNs) sys.TimerCond.signal();
  return pTimer;
}

ERC L_TIMER_Stop(CLKBLK* pTimer) {
  TASK me = L_TASK_GetID(0);
  TIMER_SYSTEM& sys = s_system.get();
  L_SYNC_Lock lock(sys.TimerMutex);
  if (!isTimer(pTimer) || pTimer->OwningTaskID != me) {
    return -lsTIMER_ILLEGAL;
  }
  if (pTimer->u8TimerState == TIMER_IDLE) {
    return -lsTIMER_INACTIVE;
  }
  // A disarmed timer needs no earlier wake: a wake it leaves finds nothing.
  disarm(*pTimer);
  return lsSUCCESS;
}

ERC L_TIMER_Release(CLKBLK* pTimer) {
  if (!s_bInitialized.load(std::memory_order_acquire)) {
    return -lsTIMER_UNINIT;
  }
  TASK me = L_TASK_GetID(0);
  TIMER_SYSTEM& sys = s_system.get();
  L_SYNC_Lock lock(sys.TimerMutex);
  if (!isTimer(pTimer) || pTimer->OwningTaskID != me) {
    return -lsTIMER_ILLEGAL;
  }
  disarm(*pTimer);
  pTimer->OwningTaskID = 0;
  pTimer->Semaphore = 0;
  return lsSUCCESS;
}

TICKS L_TIMER_GetRemaining(CLKBLK* pTimer) {
  if (!isTimer(pTimer)) {
    return 0;
  }
  L_SYNC_Lock lock(s_system->TimerMutex);
  if (pTimer->u8TimerState == TIMER_IDLE) {
    return 0;
  }
  U64 u64Now = L_CLOCK_qwGetTimeInNans();
  if (pTimer->u64NextExpiryNs <= u64Now) {
    return 0;
  }
  return static_cast<TICKS>((pTimer->u64NextExpiryNs - u64Now + NANOS_PER_MILLI / 2) / NANOS_PER_MILLI);
}

TICKS L_TIMER_GetElapsed(TICKS* pStamp) {
  TICKS now = static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks());
  TICKS elapsed = now - *pStamp;
  *pStamp = now;
  return elapsed;
}

ERC L_TIMER_InitTimer(TIMER_INFO* pTimer, TASK task) {
  if (pTimer == nullptr) {
    return -lsNO_TIMER;
  }
  L_SYNC_Lock lock(s_system->TimerMutex);
  U32 u32Id = pTimer->TimerID;
  *pTimer = TIMER_INFO{};
  pTimer->TimerID = u32Id;
  pTimer->OwningTaskID = task;
  return lsSUCCESS;
}

U32 L_TIMER_u32PassesForTest() {
  L_SYNC_Lock lock(s_system->TimerMutex);
  return s_system->u32Passes;
}

void L_TIMER_Debug() {
  TIMER_SYSTEM& sys = s_system.get();
  // One consistent copy taken under the guard, written after it is
  // released: no output (which may block) ever happens under the guard.
  std::vector<TIMER_INFO> timers;
  U32 u32Fired = 0;
  U32 u32Queued = 0;
  {
    L_SYNC_Lock lock(sys.TimerMutex);
    timers.assign(sys.timers.begin(), sys.timers.end());
    u32Fired = sys.timer_fired_count;
    u32Queued = sys.timer_queue_count;
  }
  log_me("timer information (%d total %d fired %d queued)", static_cast<int>(ntmrs),
         static_cast<int>(u32Fired), static_cast<int>(u32Queued));
  for (U32 i = 0; i < ntmrs; ++i) {
    const TIMER_INFO& timer = timers[i];
    U32 u32State = timer.u8TimerState <= TIMER_CYCLING ? timer.u8TimerState : static_cast<U32>(TIMER_IDLE);
    log_me("  %02d: %s %squeued owner task #%d (%s) semaphore #%d (%s) fired %d queued %d",
           static_cast<int>(i + 1), s_stateNames[u32State], timer.u8TimerSignal != 0 ? "" : "not ",
           static_cast<int>(timer.OwningTaskID), get_task_name(static_cast<U32>(timer.OwningTaskID)),
           static_cast<int>(timer.Semaphore), get_semaphore_name(static_cast<U32>(timer.Semaphore)),
           static_cast<int>(timer.timer_fired_count), static_cast<int>(timer.timer_queue_count));
  }
}
