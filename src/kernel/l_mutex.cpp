#include "kernel/l_mutex.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "kernel/l_clock.h"
#include "kernel/l_sync.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

// A resource is held while its lock word is not FREE. A take that finds it
// free claims it with one atomic exchange and a release that finds nobody
// asleep clears it with another: neither makes a system call. A take that
// finds it held spins briefly (holders of the system's resources keep them
// for short updates), then marks the word SLEEPERS and sleeps on it; a
// release that finds SLEEPERS wakes one sleeper. Sleeps and timed takes
// measure their deadlines on the monotonic clock, immune to steps of the
// wall clock (the GPS sets it).
//
// A woken or timed-out taker always looks at the word once more with an
// exchange before it decides: the exchange alone says whether it owns the
// resource, so a take whose time runs out while the holder releases either
// owns the resource or reports -22, never both and never neither; and one
// that leaves without it has left SLEEPERS behind, so the next release still
// wakes whoever sleeps.
//
// Ownership is by task number; the threads outside the task table all count
// as task 72, and for them the kernel also tells the holding thread apart,
// so that two such threads never share a take.

namespace {
constexpr U32 FREE = 0;      // nobody holds it
constexpr U32 HELD = 1;      // held, nobody asleep on it
constexpr U32 SLEEPERS = 2;  // held, and a taker may be asleep on it
// Looks at a held word before a taker sleeps: about half a microsecond,
// which covers a database update's hold. Spinning longer only takes the
// processor from holders on a busy machine and pulls the lock's line away
// from them.
constexpr int SPINS = 10;

// One cache line per resource: takes of different resources never slow
// each other down.
struct alignas(64) MUTEX_INFO {
  std::atomic<U32> u32Word{FREE};     // FREE, HELD or SLEEPERS
  std::atomic<TASK> OwningTaskID{0};  // holder's task number, 0 when free
  std::atomic<U32> NestLevel{0};      // takes the holder has not yet released (holder-written)
};
L_SYNC_Forever<std::array<MUTEX_INFO, nres + 1>> s_mutexes;  // index = resource number

// Takes of each resource by the calling thread: tells apart the threads of
// task 72 and gives the lock-order check the resources the thread holds.
thread_local std::array<U32, nres + 1> t_nest{};

bool validResource(RESOURCE res) { return res >= 1 && res <= static_cast<RESOURCE>(nres); }

// The caller already holds the resource. A thread of task 72 without a take
// of its own cannot hold it, whatever the owner says: that answer needs no
// look at the owner, which the holder writes.
bool heldByCaller(const MUTEX_INFO& mutex, RESOURCE res, TASK me) {
  if (me == MAINTHREAD_TASK && t_nest[res] == 0) {
    return false;
  }
  return mutex.OwningTaskID.load(std::memory_order_relaxed) == me;
}

#ifdef SH_CHECKS
// The system's lock order: each pair names a resource that must be taken
// before the other whenever both are held. The order is transitive.
struct ORDER_PAIR {
  RESOURCE first;   // taken first
  RESOURCE second;  // taken after it
};
constexpr ORDER_PAIR s_lockOrder[] = {
    {RES_MENU, RES_NAV_DATA},
    // Menu actions open the navigation edit screens under the menu's lock;
    // the screens read the store and the AIS pool under their own.
    {RES_MENU, RES_NAV_EDIT},
    {RES_NAV_EDIT, RES_NAV_DATA},
    {RES_NAV_DATA, RES_AIS_DATA},
    {RES_NAV_DATA, RES_STATIC_TRACK},
    {RES_NAV_EDIT, RES_AIS_DATA},
    // The alarm task runs the navigation alarms' callbacks under its list's
    // lock (they take the store's and the AIS pool's locks, and may queue a
    // question); a go-to to the cursor holds the cursor image around the
    // store; message-box answers run under the boxes' lock and take the
    // store's.
    {RES_ALARMLIST, RES_NAV_DATA},
    {RES_ALARMLIST, RES_AIS_DATA},
    {RES_ALARMLIST, RES_MESSAGEBOX_CONF},
    {RES_QXB_CVIMAGE, RES_NAV_DATA},
    {RES_MESSAGEBOX_CONF, RES_NAV_DATA},
    // The sonar picture: the window record before the ping list, the
    // history bitmaps and the accumulators; the column store before a
    // beam's accumulator, that before the fish lists; the settings database
    // never under an accumulator.
    {RES_S_INFO, RES_PINGLIST},
    {RES_S_INFO, RES_HISTORY},
    {RES_S_INFO, RES_ACC_200},
    {RES_S_INFO, RES_ACC_83},
    {RES_S_INFO, RES_ACC_455_L},
    {RES_S_INFO, RES_ACC_455_R},
    {RES_S_INFO, RES_ACC_SHORT_TRANMIT},
    {RES_TSU, RES_ACC_200},
    {RES_TSU, RES_ACC_83},
    {RES_TSU, RES_ACC_455_L},
    {RES_TSU, RES_ACC_455_R},
    {RES_TSU, RES_ACC_SHORT_TRANMIT},
    {RES_ACC_200, RES_FISHID},
    {RES_ACC_83, RES_FISHID},
    {RES_ACC_455_L, RES_FISHID},
    {RES_ACC_455_R, RES_FISHID},
    {RES_ACC_SHORT_TRANMIT, RES_FISHID},
    {RES_DATABASE, RES_ACC_200},
    {RES_DATABASE, RES_ACC_83},
    {RES_DATABASE, RES_ACC_455_L},
    {RES_DATABASE, RES_ACC_455_R},
    {RES_DATABASE, RES_ACC_SHORT_TRANMIT},
    {RES_MENU, RES_MESSAGEBOX_CONF},
    {RES_NAV_EDIT, RES_MESSAGEBOX_CONF},
    // A transducer switch runs under the ping task's share lock or the
    // sonar history's window lock and reads settings.
    {RES_SONAR_SHARE, RES_TRANSDUCER},
    {RES_S_INFO, RES_TRANSDUCER},
    {RES_TRANSDUCER, RES_DATABASE},
    // The remote's confirmation box is drawn and cleared under its lock,
    // which asks the menu for the value shown and closes its centred menu.
    {RES_BT_REMOTE, RES_MENU},
};

// Pairs never held together, in either order: the column store and the
// history bitmaps are written by the thread that adds columns and read by
// the views, and each side holds only one of them at a time.
constexpr ORDER_PAIR s_neverTogether[] = {
    {RES_TSU, RES_HISTORY},
};

bool neverTogether(RESOURCE a, RESOURCE b) {
  for (const ORDER_PAIR& pair : s_neverTogether) {
    if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) {
      return true;
    }
  }
  return false;
}

// a must be taken before b, directly or through a chain of pairs.
bool mustPrecede(RESOURCE a, RESOURCE b) {
  for (const ORDER_PAIR& pair : s_lockOrder) {
    if (pair.first == a && (pair.second == b || mustPrecede(pair.second, b))) {
      return true;
    }
  }
  return false;
}

// A blocking take of res while the thread holds a resource that must come
// after it is a possible deadlock: end the process loudly.
void checkLockOrder(RESOURCE res) {
  for (U32 held = 1; held <= nres; ++held) {
    if (t_nest[held] > 0 && neverTogether(res, static_cast<RESOURCE>(held))) {
      log_me("lock pair held together: taking %s (%d) while holding %s (%d)", get_mutex_name(res),
             static_cast<int>(res), get_mutex_name(held), static_cast<int>(held));
      std::fprintf(stderr, "lock pair held together: taking %s (%d) while holding %s (%d)\n",
                   get_mutex_name(res), static_cast<int>(res), get_mutex_name(held), static_cast<int>(held));
      std::abort();
    }
    if (t_nest[held] > 0 && mustPrecede(res, static_cast<RESOURCE>(held))) {
      log_me("lock order inversion: taking %s (%d) while holding %s (%d)", get_mutex_name(res),
             static_cast<int>(res), get_mutex_name(held), static_cast<int>(held));
      std::fprintf(stderr, "lock order inversion: taking %s (%d) while holding %s (%d)\n",
                   get_mutex_name(res), static_cast<int>(res), get_mutex_name(held), static_cast<int>(held));
      std::abort();
    }
  }
}
#endif

enum class TakeMode { WAIT, TRY, TIMED };

bool claimFree(MUTEX_INFO& mutex) {
  U32 u32Seen = FREE;
  return mutex.u32Word.compare_exchange_strong(u32Seen, HELD, std::memory_order_acquire,
                                               std::memory_order_relaxed);
}

// Takes a held resource: spins briefly, then sleeps until it is released or
// the deadline (none: no limit) has passed. false when the deadline passed
// with the resource still held by another.
bool claimContended(MUTEX_INFO& mutex, const struct timespec* pDeadline) {
  for (int i = 0; i < SPINS; ++i) {
    L_SYNC_vCpuRelax();
    if (mutex.u32Word.load(std::memory_order_relaxed) == FREE && claimFree(mutex)) {
      return true;
    }
  }
  bool bInTime = true;
  while (mutex.u32Word.exchange(SLEEPERS, std::memory_order_acquire) != FREE) {
    if (!bInTime) {
      return false;
    }
    bInTime = L_SYNC_bWordWait(&mutex.u32Word, SLEEPERS, pDeadline);
  }
  return true;
}

ERC take(RESOURCE res, TakeMode eMode, TICKS n) {
  if (!validResource(res)) {
    return -lsMUTEX_INVALID;
  }
  MUTEX_INFO& mutex = s_mutexes.get()[res];
  const TASK me = L_TASK_GetID(0);
#ifdef SH_CHECKS
  if (eMode != TakeMode::TRY && !heldByCaller(mutex, res, me)) {
    checkLockOrder(res);
  }
#endif
  // A free word means that nobody holds the resource, the caller included,
  // so the claim comes before any look at the owner.
  if (!claimFree(mutex)) {
    if (heldByCaller(mutex, res, me)) {
      // Only the holder itself can find its own number here, so no guard
      // is needed: a nested take costs no system call.
      mutex.NestLevel.store(mutex.NestLevel.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      t_nest[res] += 1;
      return -lsMUTEX_NESTED;
    }
    if (eMode == TakeMode::TRY) {
      return -lsMUTEX_BUSY;
    }
    struct timespec deadline;
    if (eMode == TakeMode::TIMED) {
      L_CLOCK_PrepTimeoutTicks(&deadline, n);
    }
    if (!claimContended(mutex, eMode == TakeMode::TIMED ? &deadline : nullptr)) {
      return -lsMUTEX_BUSY;
    }
  }
  mutex.OwningTaskID.store(me, std::memory_order_relaxed);
  mutex.NestLevel.store(1, std::memory_order_relaxed);
  t_nest[res] = 1;
  return lsSUCCESS;
}
}  // namespace

void MUTEX_Init() {
  // The records are built before main; a held resource stays held.
  s_mutexes.get();
}

ERC L_MUTEX_LockWait(RESOURCE res) { return take(res, TakeMode::WAIT, 0); }

ERC L_MUTEX_Lock(RESOURCE res) { return take(res, TakeMode::TRY, 0); }

ERC L_MUTEX_LockTime(RESOURCE res, TICKS n) { return take(res, TakeMode::TIMED, n); }

ERC L_MUTEX_Unlock(RESOURCE res) {
  if (!validResource(res)) {
    return -lsMUTEX_INVALID;
  }
  MUTEX_INFO& mutex = s_mutexes.get()[res];
  if (!heldByCaller(mutex, res, L_TASK_GetID(0))) {
    return -lsMUTEX_BUSY;
  }
  U32 u32Nest = mutex.NestLevel.load(std::memory_order_relaxed) - 1;
  mutex.NestLevel.store(u32Nest, std::memory_order_relaxed);
  if (t_nest[res] > 0) {
    t_nest[res] -= 1;
  }
  if (u32Nest > 0) {
    return -lsMUTEX_NESTED;
  }
  mutex.OwningTaskID.store(0, std::memory_order_relaxed);
  t_nest[res] = 0;
  if (mutex.u32Word.exchange(FREE, std::memory_order_release) == SLEEPERS) {
    L_SYNC_vWordWakeOne(&mutex.u32Word);
  }
  return lsSUCCESS;
}

TASK L_MUTEX_GetOwnerTaskID(RESOURCE res) {
  if (!validResource(res)) {
    return -lsMUTEX_INVALID;
  }
  return s_mutexes.get()[res].OwningTaskID.load(std::memory_order_relaxed);
}

void L_MUTEX_Debug() {
  log_me("mutex information (%d total)", static_cast<int>(nres));
  for (U32 res = 1; res <= nres; ++res) {
    MUTEX_INFO& mutex = s_mutexes.get()[res];
    TASK owner = mutex.OwningTaskID.load(std::memory_order_relaxed);
    // Read without the guard, as every dump does.
    log_me("  %02d %s: task #%d (%s) nest %d mutex.lock %d", static_cast<int>(res), get_mutex_name(res),
           static_cast<int>(owner), get_task_name(static_cast<U32>(owner)),
           static_cast<int>(mutex.NestLevel.load(std::memory_order_relaxed)),
           mutex.u32Word.load(std::memory_order_relaxed) != FREE ? 1 : 0);
  }
}

void L_MUTEX_Plain::lock() {
  uint32_t u32Seen = 0;
  if (m_u32Word.compare_exchange_strong(u32Seen, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
    return;
  }
  while (m_u32Word.exchange(2, std::memory_order_acquire) != 0) {
    L_SYNC_bWordWait(&m_u32Word, 2, nullptr);
  }
}

bool L_MUTEX_Plain::try_lock() {
  uint32_t u32Seen = 0;
  return m_u32Word.compare_exchange_strong(u32Seen, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void L_MUTEX_Plain::unlock() {
  if (m_u32Word.exchange(0, std::memory_order_release) == 2) L_SYNC_vWordWakeOne(&m_u32Word);
}
