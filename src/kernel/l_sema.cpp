// Semaphores: one-shot event flags with a single waiter and multi-wait.
//
// No wake-up is lost: a waiter holds its task guard from before it checks the
// flags until it sleeps on its condition, and a signaller takes that guard
// after it has set "done" to wake it. Lock order: a semaphore's guard before
// a task's guard; a signaller releases the semaphore's guard before it wakes
// the waiter; a waiter releases its task guard before it takes its
// semaphores' guards again.
#include "kernel/l_sema.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "kernel/l_clock.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

constexpr U8 kWaiting = 0x01;  // a task has it in its current wait list
constexpr U8 kDone = 0x02;     // signalled and not yet consumed

struct SEMA_INFO {
  std::atomic<U8> u8SemaState{0};                         // kWaiting | kDone
  std::atomic<TASK> WaitingTaskID{0};                     // task waiting on it, 0 for none
  std::atomic<U64> u64FireTimestamp{0};                   // last signal, ns since the kernel's start
  pthread_mutex_t SemaMutex = PTHREAD_MUTEX_INITIALIZER;  // guards the record
};

SEMA_INFO s_aSemas[nsemas + 1];     // index = semaphore number; 0 unused
std::atomic<U64> s_u64LastFire{0};  // latest fire time handed out

bool s_bValid(SEMA s) { return s >= 1 && s <= static_cast<SEMA>(nsemas); }

// Fire times strictly increase, so that signals of different threads that
// fall into the same clock reading still keep the order they took.
U64 s_u64NextFireTime() {
  const U64 u64Now = L_CLOCK_qwGetTimeInNans();
  U64 u64Last = s_u64LastFire.load();
  U64 u64Next;
  do {
    u64Next = std::max(u64Now, u64Last + 1);
  } while (!s_u64LastFire.compare_exchange_weak(u64Last, u64Next));
  return u64Next;
}

// The valid semaphores of a list, each once, in ascending number (the order
// in which their guards are taken, so two waits never hold them crosswise).
struct SemaSet {
  std::array<SEMA, nsemas> aSorted;
  U32 nCount = 0;
  void vLockAll() const {
    for (U32 i = 0; i < nCount; ++i) pthread_mutex_lock(&s_aSemas[aSorted[i]].SemaMutex);
  }
  void vUnlockAll() const {
    for (U32 i = nCount; i > 0; --i) pthread_mutex_unlock(&s_aSemas[aSorted[i - 1]].SemaMutex);
  }
  // The last step of every wait, with all guards held: no semaphore of the
  // set is waited on any more; the guards go and the task counts as running.
  void vEndWait() const {
    for (U32 i = 0; i < nCount; ++i) {
      SEMA_INFO& r = s_aSemas[aSorted[i]];
      r.u8SemaState.fetch_and(static_cast<U8>(~kWaiting));
      r.WaitingTaskID.store(0);
    }
    vUnlockAll();
    L_TASK_Activate();
  }
};

bool s_bCollect(const SEMA* pList, SemaSet& set) {
  if (pList == nullptr) return false;
  std::array<bool, nsemas + 1> abSeen{};
  for (const SEMA* p = pList; *p != 0; ++p) {
    if (!s_bValid(*p) || abSeen[*p]) continue;
    abSeen[*p] = true;
    set.aSorted[set.nCount++] = *p;
  }
  std::sort(set.aSorted.begin(), set.aSorted.begin() + set.nCount);
  return set.nCount > 0;
}

// Clears the wait's marks on every way out, also when a terminated task's
// thread unwinds from its sleep (the task guard is then held again).
struct WaitMarks {
  const SemaSet& set;
  TASK task;
  bool bTaskGuardHeld = false;
  bool bArmed = true;
  ~WaitMarks() {
    if (!bArmed) return;
    if (bTaskGuardHeld) L_TASK_UnlockMutex(task);
    set.vLockAll();
    set.vEndWait();
  }
};

// The core of every wait: the number of the semaphore consumed, -1 at the
// deadline (none consumed), -2 for no valid semaphore, -6 on a conflict.
SEMA s_WaitFirst(const SEMA* pList, const struct timespec* pDeadline) {
  SemaSet set;
  if (!s_bCollect(pList, set)) return -lsSEMA_INVALID;
  L_TASK_vCancelPoint();
  const TASK me = L_TASK_GetID(pthread_t{});

  set.vLockAll();
  for (U32 i = 0; i < set.nCount; ++i) {
    if (s_aSemas[set.aSorted[i]].WaitingTaskID.load() != 0) {
      set.vUnlockAll();
      return -lsSEMA_WAIT_CONFLICT;
    }
  }
  for (U32 i = 0; i < set.nCount; ++i) {
    SEMA_INFO& r = s_aSemas[set.aSorted[i]];
    r.u8SemaState.fetch_or(kWaiting);
    r.WaitingTaskID.store(me);
  }
  L_TASK_LockMutex(me);
  set.vUnlockAll();

  L_TASK_Deactivate();
  WaitMarks marks{set, me};
  marks.bTaskGuardHeld = true;
  SEMA result = 0;
  for (;;) {
    bool bAnyDone = false;
    for (U32 i = 0; i < set.nCount && !bAnyDone; ++i) {
      bAnyDone = (s_aSemas[set.aSorted[i]].u8SemaState.load() & kDone) != 0;
    }
    if (bAnyDone) break;
    if (pDeadline == nullptr) {
      L_TASK_WaitConditional(me);
    } else if (L_TASK_WaitConditionalTimed(me, pDeadline) == -lsTIMEOUT) {
      result = -lsTIMEOUT;
      break;
    }
  }
  L_TASK_UnlockMutex(me);
  marks.bTaskGuardHeld = false;
  marks.bArmed = false;

  set.vLockAll();
  if (result == 0) {
    // The earliest fire wins; on equal times the one first in the caller's list.
    U64 u64Best = 0;
    for (const SEMA* p = pList; *p != 0; ++p) {
      if (!s_bValid(*p)) continue;
      const SEMA_INFO& r = s_aSemas[*p];
      if ((r.u8SemaState.load() & kDone) == 0) continue;
      const U64 u64Fire = r.u64FireTimestamp.load();
      if (result == 0 || u64Fire < u64Best) {
        result = *p;
        u64Best = u64Fire;
      }
    }
    if (result > 0) s_aSemas[result].u8SemaState.fetch_and(static_cast<U8>(~kDone));
  }
  set.vEndWait();
  return result;
}

ERC s_WaitOne(SEMA s, const struct timespec* pDeadline) {
  const SEMA aList[2] = {s, 0};
  if (!s_bValid(s)) return -lsSEMA_INVALID;
  const SEMA result = s_WaitFirst(aList, pDeadline);
  return result > 0 ? lsSUCCESS : result;
}

// Applies a call to each valid semaphore of a list in the list's order (so
// that signals fire in that order): 0, or -2 for a missing, empty or wholly
// invalid list.
ERC s_eForEachListed(const SEMA* pList, ERC (*pCall)(SEMA)) {
  SemaSet set;
  if (!s_bCollect(pList, set)) return -lsSEMA_INVALID;
  for (const SEMA* p = pList; *p != 0; ++p) {
    if (s_bValid(*p)) pCall(*p);
  }
  return lsSUCCESS;
}

const char* s_zStateName(U8 u8State) {
  static const char* const azNames[4] = {"pending", "waiting", "done", "reset"};
  return azNames[u8State & 3];
}

}  // namespace

void SEMA_Init(void) {
  for (SEMA_INFO& r : s_aSemas) {
    pthread_mutex_lock(&r.SemaMutex);
    r.u8SemaState.store(0);
    r.WaitingTaskID.store(0);
    r.u64FireTimestamp.store(0);
    pthread_mutex_unlock(&r.SemaMutex);
  }
}

ERC L_SEMA_Signal(SEMA s) {
  if (!s_bValid(s)) return -lsSEMA_INVALID;
  SEMA_INFO& r = s_aSemas[s];
  pthread_mutex_lock(&r.SemaMutex);
  const U8 u8State = r.u8SemaState.load();
  if (u8State & kDone) {
    pthread_mutex_unlock(&r.SemaMutex);
    return -lsSEMA_OVERRUN;
  }
  r.u64FireTimestamp.store(s_u64NextFireTime());
  r.u8SemaState.store(static_cast<U8>(u8State | kDone));
  const TASK waiter = (u8State & kWaiting) ? r.WaitingTaskID.load() : 0;
  pthread_mutex_unlock(&r.SemaMutex);
  // Woken after the guard is released, so that the waiter does not wake
  // into a guard still held: "done" is set, and the waiter's task guard,
  // taken by the wake, orders it before the waiter's next look.
  if (waiter != 0) L_TASK_SignalConditional(waiter);
  return lsSUCCESS;
}

ERC L_SEMA_SignalMultiple(const SEMA* pList) { return s_eForEachListed(pList, L_SEMA_Signal); }

ERC L_SEMA_SetPending(SEMA s) {
  if (!s_bValid(s)) return -lsSEMA_INVALID;
  SEMA_INFO& r = s_aSemas[s];
  pthread_mutex_lock(&r.SemaMutex);
  if ((r.u8SemaState.load() & kWaiting) == 0) r.u8SemaState.store(0);
  pthread_mutex_unlock(&r.SemaMutex);
  return lsSUCCESS;
}

ERC L_SEMA_SetPendingMultiple(const SEMA* pList) { return s_eForEachListed(pList, L_SEMA_SetPending); }

ERC L_SEMA_Wait(SEMA s) { return s_WaitOne(s, nullptr); }

ERC L_SEMA_WaitTicks(SEMA s, TICKS n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, n);
  return s_WaitOne(s, &deadline);
}

ERC L_SEMA_WaitSeconds(SEMA s, S32 n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, static_cast<U32>(n < 0 ? 0 : n));
  return s_WaitOne(s, &deadline);
}

SEMA L_SEMA_WaitMultiple(const SEMA* pList) { return s_WaitFirst(pList, nullptr); }

S32 L_SEMA_GetWaitingTaskID(SEMA s) {
  if (!s_bValid(s)) return -lsSEMA_INVALID;
  SEMA_INFO& r = s_aSemas[s];
  pthread_mutex_lock(&r.SemaMutex);
  const U8 u8State = r.u8SemaState.load();
  S32 result;
  if (u8State & kWaiting) {
    result = r.WaitingTaskID.load();
  } else if (u8State & kDone) {
    result = -lsSEMA_DONE;
  } else {
    result = -lsSEMA_PENDING;
  }
  pthread_mutex_unlock(&r.SemaMutex);
  return result;
}

void L_SEMA_Debug(void) {
  log_me("semaphore information (%d total)", static_cast<int>(nsemas));
  for (SEMA s = 1; s <= static_cast<SEMA>(nsemas); ++s) {
    SEMA_INFO& r = s_aSemas[s];
    // The lock state is the one found on arrival; state, waiter and fire
    // time are read together under the guard and written after it is
    // released, so that no output (which may block) happens under it.
    const int nLock = __atomic_load_n(&r.SemaMutex.__data.__lock, __ATOMIC_RELAXED);
    pthread_mutex_lock(&r.SemaMutex);
    const U8 u8State = r.u8SemaState.load();
    const TASK task = r.WaitingTaskID.load();
    const U64 u64Fired = r.u64FireTimestamp.load();
    pthread_mutex_unlock(&r.SemaMutex);
    log_me("  %02d %s: %s task #%d (%s) fired at %lld mutex.lock %d", static_cast<int>(s),
           get_semaphore_name(static_cast<U32>(s)), s_zStateName(u8State), static_cast<int>(task),
           get_task_name(static_cast<U32>(task)), static_cast<long long>(u64Fired), nLock);
  }
}
