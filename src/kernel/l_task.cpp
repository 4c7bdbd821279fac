// Tasks on POSIX threads.
//
// Ending another task: the terminator clears the task's thread handle and
// cancels its thread (deferred cancellation). A task thread runs with
// cancellation disabled except inside the kernel's own blocking waits, so
// the thread ends only at a kernel wait, where the kernel's state is
// consistent; the unwinding runs the destructors of the task's C++ frames
// (locks held through guards are released) and the wait's own clean-up. A
// task that terminates itself leaves through pthread_exit, which unwinds the
// same way.
#include "kernel/l_task.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <mutex>

#include "kernel/l_clock.h"
#include "kernel/l_sync.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

constexpr U32 kTaskRecords = ntasks + 1;  // tasks 1-71 and record 72
constexpr U32 kStackExtra = 16384;        // added to every table stack size
// Host floor of a task stack: the C++ code of a task and the sanitizers'
// frames need far more than the table's sizes, which count bytes of a small
// board's kernel.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr U32 kStackFloor = 4u * 1024u * 1024u;
#else
constexpr U32 kStackFloor = 1024u * 1024u;
#endif

// A record starts a cache line of its own: the owner reads its thread handle
// on every kernel call (the identity check below) and must not share the
// line with another task's accounting writes.
struct alignas(64) TASK_INFO {
  TASK_PARAM TaskParam;                // table row; priority = Linux scheduling level
  std::atomic<pthread_t> ThreadID;     // thread running the task, 0 when none
  std::atomic<long> Lwp;               // system thread id of that thread (dumps)
  pthread_mutex_t TaskMutex;           // the task's guard (recursive)
  pthread_condattr_t TaskCondAttr;     // monotonic clock for TaskCond
  pthread_cond_t TaskCond;             // a semaphore wait sleeps here
  std::atomic<int> active_count;       // 1 while running, 0 while blocked in a kernel wait
  std::atomic<S64> activ_time;         // microseconds: when it last became active
  std::atomic<S64> accum_time;         // microseconds spent active
  std::atomic<TASK_ENTRY> pTestEntry;  // test hook: entry used instead of the table's
  bool bKickedOff;                     // the thread of the last start runs (s_KickOffMutex)
};

TASK_INFO s_aTasks[kTaskRecords];                      // index = task number - 1
std::atomic<const TASK_ENTRY*> s_papEntries{nullptr};  // handed over at start, ntasks rows
std::atomic<bool> s_bTasksReady{false};                // TASK_Init has run
// A start waits until its own thread runs. Starts may overlap (Main starts
// its late tasks while the start-up task starts its own), so each waits on
// its record's flag and every kick-off wakes all waiters: with one flag for
// all and a single wake-up, a second start cleared the flag the first start's
// thread had just set, or took its wake-up, and the first waited for ever.
pthread_mutex_t s_KickOffMutex = PTHREAD_MUTEX_INITIALIZER;  // guards the records' bKickedOff
pthread_cond_t s_KickOffCond = PTHREAD_COND_INITIALIZER;     // a started thread runs

// The calling thread's task number, 0 while unknown. A task's thread sets it
// when it starts; every use checks it against the record's thread handle, so
// a number whose record was released (terminated, entry returned) or reused
// by a new thread is never returned: the check fails and the table is
// scanned. A thread outside the table keeps 72 for good: only a task's own
// start makes a thread a task, and that start sets the number itself.
thread_local TASK t_myTask = 0;

// The first record 1-72 whose handle is t, else 72.
TASK s_ScanFor(pthread_t t) {
  for (U32 i = 0; i < kTaskRecords; ++i) {
    const pthread_t id = s_aTasks[i].ThreadID.load(std::memory_order_relaxed);
    if (id != pthread_t{} && pthread_equal(id, t)) return static_cast<TASK>(i + 1);
  }
  return MAINTHREAD_TASK;
}

TASK_INFO* s_pRecord(TASK n) {
  if (!s_bTasksReady.load(std::memory_order_acquire)) return nullptr;
  if (n < 1 || n > static_cast<TASK>(kTaskRecords)) return nullptr;
  return &s_aTasks[n - 1];
}

// The task's stored scheduling level, read under its guard: a change of
// priority by another thread writes it under the same guard.
int s_nLevel(TASK_INFO* pTask) {
  pthread_mutex_lock(&pTask->TaskMutex);
  const int nLevel = pTask->TaskParam.TParamPriority;
  pthread_mutex_unlock(&pTask->TaskMutex);
  return nLevel;
}

// The record of a task argument of the guard and condition calls (0: the
// caller): -7 and none for a number outside 1-72, 0 and none before the
// records exist.
struct Resolved {
  ERC erc;           // result when there is no record
  TASK_INFO* pTask;  // the record, or none
};

Resolved s_Resolve(TASK n) {
  if (n == 0) n = L_TASK_GetID(pthread_t{});
  if (n < 1 || n > static_cast<TASK>(kTaskRecords)) return {-lsTASK_INVALID, nullptr};
  return {lsSUCCESS, s_pRecord(n)};
}

// Runs act on the record of a guard or condition call's task argument;
// without a record, the result of resolving it.
template <typename Act>
ERC s_eOnRecord(TASK n, Act act) {
  const Resolved r = s_Resolve(n);
  if (r.pTask == nullptr) return r.erc;
  act(*r.pTask);
  return lsSUCCESS;
}

S64 s_s64NowMicros() {
  struct timeval tv;
  lm_gettime(&tv);
  return static_cast<S64>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// The Linux scheduling level of a table priority: 0 unless the time-sharing
// policy offers levels above 0 (it does not on Linux).
int s_nLinuxLevel(PRIORITY p) {
  const int nMax = sched_get_priority_max(SCHED_OTHER);
  const int nMin = sched_get_priority_min(SCHED_OTHER);
  if (p > 99 || nMax <= 0) return 0;
  int nLevel = 100 - static_cast<int>(p);
  nLevel = std::min(nLevel, nMax - 1);
  return std::max(nLevel, nMin);
}

int s_nApplyLevel(pthread_t t, int nLevel) {
  struct sched_param sp;
  std::memset(&sp, 0, sizeof sp);
  sp.sched_priority = nLevel;
  return pthread_setschedparam(t, nLevel == 0 ? SCHED_OTHER : SCHED_FIFO, &sp);
}

// Ends the task's count of activity when its thread leaves by any way.
struct ThreadEnd {
  TASK_INFO* pTask;
  ~ThreadEnd() {
    L_TCLOCK_vThreadLeaving();
    L_TASK_Deactivate();
    // An entry that returned leaves no handle behind: a later thread may get
    // the same handle, and must not be taken for this task.
    pthread_mutex_lock(&pTask->TaskMutex);
    pthread_t self = pthread_self();
    pTask->ThreadID.compare_exchange_strong(self, pthread_t{});
    pthread_mutex_unlock(&pTask->TaskMutex);
  }
};

void* s_pvKickOff(void* pArg) {
  TASK_INFO* pTask = static_cast<TASK_INFO*>(pArg);
  L_TCLOCK_vThreadJoined();
  // Only kernel waits end a terminated task (see the top of this file).
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  pTask->ThreadID.store(pthread_self());
  t_myTask = static_cast<TASK>(pTask - s_aTasks) + 1;
  pTask->Lwp.store(static_cast<long>(syscall(SYS_gettid)));
  pTask->active_count.fetch_add(1);
  pTask->activ_time.store(s_s64NowMicros());
  pthread_detach(pthread_self());
  const int nLevel = s_nLevel(pTask);
  if (nLevel != 0) s_nApplyLevel(pthread_self(), nLevel);
  TASK_ENTRY pEntry = pTask->pTestEntry.load();
  if (pEntry == nullptr) pEntry = pTask->TaskParam.TParamStartFunction;

  pthread_mutex_lock(&s_KickOffMutex);
  pTask->bKickedOff = true;
  pthread_cond_broadcast(&s_KickOffCond);
  pthread_mutex_unlock(&s_KickOffMutex);

  ThreadEnd end{pTask};
  if (pEntry != nullptr) pEntry();  // a test hook may be withdrawn after the start's check
  return nullptr;
}

}  // namespace

BOOLEAN task_disabled[ntasks];

void L_TASK_vSetEntries(const TASK_ENTRY (&apEntries)[ntasks]) { s_papEntries.store(apEntries); }

TASK L_TASK_nMissingEntry(void) {
  const TASK_ENTRY* papEntries = s_papEntries.load();
  for (U32 i = 0; i < ntasks; ++i) {
    if (papEntries == nullptr || papEntries[i] == nullptr) return static_cast<TASK>(i + 1);
  }
  return 0;
}

void TASK_Init(void) {
  if (s_bTasksReady.load()) return;
  for (U32 i = 0; i < kTaskRecords; ++i) {
    TASK_INFO& t = s_aTasks[i];
    L_SYNC_vInitRecursive(&t.TaskMutex);
    L_SYNC_vInitMonotonicCond(&t.TaskCond, &t.TaskCondAttr);
    t.ThreadID.store(pthread_t{});
    t.Lwp.store(0);
    t.active_count.store(0);
    t.activ_time.store(0);
    t.accum_time.store(0);
    if (i < ntasks) {
      const TASK_ENTRY* papEntries = s_papEntries.load();
      t.TaskParam = TaskParams[i];
      t.TaskParam.TParamPriority = static_cast<PRIORITY>(s_nLinuxLevel(TaskParams[i].TParamPriority));
      t.TaskParam.TParamStartFunction = papEntries != nullptr ? papEntries[i] : nullptr;
    } else {
      t.TaskParam = TASK_PARAM{0, 0, nullptr};
    }
  }
  TASK_INFO& main = s_aTasks[kTaskRecords - 1];
  main.ThreadID.store(pthread_self());
  main.Lwp.store(static_cast<long>(syscall(SYS_gettid)));
  main.active_count.store(1);
  main.activ_time.store(s_s64NowMicros());
  s_bTasksReady.store(true, std::memory_order_release);
}

U32 L_TASK_u32StackSize(TASK n) {
  if (n < 1 || n > static_cast<TASK>(ntasks)) return 0;
  return std::max<U32>(TaskParams[n - 1].TParamStackSize + kStackExtra, kStackFloor);
}

ERC L_TASK_Start(TASK n) {
  // Record 72 stands for the threads outside the table and has no entry.
  if (n < 1 || n > static_cast<TASK>(ntasks)) return -lsTASK_INVALID;
  if (task_disabled[n - 1]) return lsSUCCESS;
  TASK_INFO* pTask = s_pRecord(n);
  if (pTask == nullptr) return -lsTASK_START;
  // A thread without code would end at once and leave the unit without the
  // task silently: the program did not hand this entry over.
  if (pTask->pTestEntry.load() == nullptr && pTask->TaskParam.TParamStartFunction == nullptr) {
    log_me("[%d]%s: task %d %s has no entry function", __LINE__, __func__, static_cast<int>(n), str_tasks[n]);
    return -lsTASK_START;
  }

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return -lsTASK_PARAMS;
  struct sched_param sp;
  std::memset(&sp, 0, sizeof sp);
  const int nLevel = s_nLevel(pTask);
  sp.sched_priority = nLevel;
  if (pthread_attr_setstacksize(&attr, L_TASK_u32StackSize(n)) != 0 ||
      pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) != 0 ||
      pthread_attr_setschedpolicy(&attr, nLevel == 0 ? SCHED_OTHER : SCHED_FIFO) != 0 ||
      pthread_attr_setschedparam(&attr, &sp) != 0) {
    pthread_attr_destroy(&attr);
    return -lsTASK_PARAMS;
  }

  pthread_mutex_lock(&s_KickOffMutex);
  pTask->bKickedOff = false;
  pthread_t tid;
  L_TCLOCK_vThreadComing();
  if (pthread_create(&tid, &attr, s_pvKickOff, pTask) != 0) {
    L_TCLOCK_vThreadNotCreated();
    pthread_mutex_unlock(&s_KickOffMutex);
    pthread_attr_destroy(&attr);
    return -lsTASK_START;
  }
  pthread_attr_destroy(&attr);
  char zName[16];
  std::snprintf(zName, sizeof zName, "%s", str_tasks[n]);
  pthread_setname_np(tid, zName);
  L_TASK_Deactivate();
  while (!pTask->bKickedOff) pthread_cond_wait(&s_KickOffCond, &s_KickOffMutex);
  L_TASK_Activate();
  pthread_mutex_unlock(&s_KickOffMutex);
  return lsSUCCESS;
}

TASK L_TASK_GetID(pthread_t t) {
  if (!s_bTasksReady.load(std::memory_order_acquire)) return MAINTHREAD_TASK;
  const pthread_t self = pthread_self();
  if (t != pthread_t{} && !pthread_equal(t, self)) return s_ScanFor(t);
  const TASK cached = t_myTask;
  if (cached == MAINTHREAD_TASK) return cached;
  if (cached != 0 && pthread_equal(s_aTasks[cached - 1].ThreadID.load(std::memory_order_relaxed), self)) {
    return cached;
  }
  // First call of this thread, or its record was released or reused.
  const TASK found = s_ScanFor(self);
  t_myTask = found;
  return found;
}

ERC L_TASK_Terminate(TASK n) {
  const bool bCaller = (n == 0);
  if (bCaller) n = L_TASK_GetID(pthread_t{});
  if (n < 1 || n > static_cast<TASK>(kTaskRecords)) return -lsTASK_INVALID;
  TASK_INFO* pTask = s_pRecord(n);
  if (pTask == nullptr) return -lsTASK_INVALID;

  pthread_mutex_lock(&pTask->TaskMutex);
  pthread_t t = pTask->ThreadID.load();
  const bool bSelf = bCaller || (t != pthread_t{} && pthread_equal(t, pthread_self()));
  if (bSelf) {
    // Only the caller's own handle is cleared: record 72 is shared by every
    // thread outside the table and keeps the main thread's.
    pthread_t self = pthread_self();
    pTask->ThreadID.compare_exchange_strong(self, pthread_t{});
  } else {
    pTask->ThreadID.store(pthread_t{});
    // Under the guard: the thread cannot finish its own end (which takes
    // the guard) before the cancel request reaches it.
    if (t != pthread_t{}) pthread_cancel(t);
  }
  pthread_mutex_unlock(&pTask->TaskMutex);
  if (bSelf) {
    L_SYNC_vUnmarkStack();
    pthread_exit(nullptr);
  }
  return lsSUCCESS;
}

PRIORITY L_TASK_GetPriority(TASK n) {
  if (n == 0) n = L_TASK_GetID(pthread_t{});
  TASK_INFO* pTask = s_pRecord(n);
  if (pTask == nullptr) return static_cast<PRIORITY>(-lsTASK_INVALID);
  return static_cast<PRIORITY>(100 - s_nLevel(pTask));
}

ERC L_TASK_SetPriority(TASK n, PRIORITY p) {
  if (n == 0) n = L_TASK_GetID(pthread_t{});
  TASK_INFO* pTask = s_pRecord(n);
  if (pTask == nullptr) return -lsTASK_INVALID;
  pthread_mutex_lock(&pTask->TaskMutex);
  if (p != 0) pTask->TaskParam.TParamPriority = static_cast<PRIORITY>(s_nLinuxLevel(p));
  const int nLevel = pTask->TaskParam.TParamPriority;
  pthread_mutex_unlock(&pTask->TaskMutex);
  const pthread_t t = pTask->ThreadID.load();
  if (t == pthread_t{}) return lsSUCCESS;
  return s_nApplyLevel(t, nLevel) == 0 ? lsSUCCESS : -lsTASK_PARAMS;
}

void L_TASK_Activate(void) {
  TASK_INFO* pTask = s_pRecord(L_TASK_GetID(pthread_t{}));
  if (pTask == nullptr) return;
  pTask->active_count.fetch_add(1);
  pTask->activ_time.store(s_s64NowMicros());
}

void L_TASK_Deactivate(void) {
  TASK_INFO* pTask = s_pRecord(L_TASK_GetID(pthread_t{}));
  if (pTask == nullptr) return;
  pTask->accum_time.fetch_add(s_s64NowMicros() - pTask->activ_time.load());
  pTask->active_count.fetch_sub(1);
}

ERC L_TASK_LockMutex(TASK n) {
  return s_eOnRecord(n, [](TASK_INFO& task) { pthread_mutex_lock(&task.TaskMutex); });
}

ERC L_TASK_UnlockMutex(TASK n) {
  return s_eOnRecord(n, [](TASK_INFO& task) { pthread_mutex_unlock(&task.TaskMutex); });
}

ERC L_TASK_SignalConditional(TASK n) {
  // Every thread outside the table shares record 72, so more than one
  // thread may sleep on its condition: wake them all; each checks its own
  // semaphores.
  // Taking the guard waits for a waiter that has looked at its semaphores
  // to be asleep; the condition is signalled after the guard is released,
  // so the woken thread does not wake into a guard still held.
  return s_eOnRecord(n, [](TASK_INFO& task) {
    pthread_mutex_lock(&task.TaskMutex);
    pthread_mutex_unlock(&task.TaskMutex);
    if (L_TCLOCK_bOn()) {
      L_TCLOCK_vWake(&task.TaskCond);
    } else {
      pthread_cond_broadcast(&task.TaskCond);
    }
  });
}

namespace {

// The cancellation state a kernel wait restores. Kept out of the stack: a
// thread that ends inside the wait unwinds through the wait's frame, and no
// frame below the first clean-up may hold guarded stack memory, or the
// address sanitizer finds its own leftovers there.
thread_local int t_nSavedCancelState = PTHREAD_CANCEL_ENABLE;

// Clears the markings when the thread ends inside a kernel wait: its
// destructor runs as the first clean-up of the unwinding.
struct EndInsideWait {
  bool bReturned = false;  // the wait returned normally
  ~EndInsideWait() {
    if (!bReturned) L_SYNC_vUnmarkStack();
  }
};

}  // namespace

int L_TASK_nWaitCancellable(pthread_cond_t* pCond, pthread_mutex_t* pMutex,
                            const struct timespec* pDeadline) {
  EndInsideWait end;
  pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &t_nSavedCancelState);
  const int nResult = L_TCLOCK_bOn()         ? L_TCLOCK_nCondWait(pCond, pMutex, pDeadline)
                      : pDeadline == nullptr ? pthread_cond_wait(pCond, pMutex)
                                             : pthread_cond_timedwait(pCond, pMutex, pDeadline);
  pthread_setcancelstate(t_nSavedCancelState, nullptr);
  end.bReturned = true;
  return nResult;
}

// An untimed wait never times out.
ERC L_TASK_WaitConditional(TASK n) { return L_TASK_WaitConditionalTimed(n, nullptr); }

// The wait resolves its task argument with scalars only: the thread may end
// inside it (see L_TASK_nWaitCancellable).
ERC L_TASK_WaitConditionalTimed(TASK n, const struct timespec* pDeadline) {
  if (n == 0) n = L_TASK_GetID(pthread_t{});
  if (n < 1 || n > static_cast<TASK>(kTaskRecords)) return -lsTASK_INVALID;
  TASK_INFO* const pTask = s_pRecord(n);
  if (pTask == nullptr) return lsSUCCESS;
  const int nResult = L_TASK_nWaitCancellable(&pTask->TaskCond, &pTask->TaskMutex, pDeadline);
  return nResult == ETIMEDOUT ? -lsTIMEOUT : lsSUCCESS;
}

void L_TASK_vCancelPoint(void) {
  EndInsideWait end;
  pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &t_nSavedCancelState);
  pthread_testcancel();
  pthread_setcancelstate(t_nSavedCancelState, nullptr);
  end.bReturned = true;
}

void L_TASK_Debug(void) {
  const S64 s64Now = s_s64NowMicros();
  S64 as64Time[kTaskRecords];
  S64 s64Total = 0;
  for (U32 i = 0; i < kTaskRecords; ++i) {
    const TASK_INFO& t = s_aTasks[i];
    S64 s64Time = t.accum_time.load();
    const int nActive = t.active_count.load();
    for (int k = 0; k < nActive; ++k) s64Time += s64Now - t.activ_time.load();
    as64Time[i] = s64Time;
    s64Total += s64Time;
  }
  log_me("run time %d.%06d accumulated time %d.%06d", static_cast<int>(s64Now / 1000000),
         static_cast<int>(s64Now % 1000000), static_cast<int>(s64Total / 1000000),
         static_cast<int>(s64Total % 1000000));
  log_me("task information (%d total)", static_cast<int>(kTaskRecords));
  const S64 s64TotalMs = s64Total / 1000;
  const bool bReady = s_bTasksReady.load();
  for (U32 i = 0; i < kTaskRecords; ++i) {
    TASK_INFO& t = s_aTasks[i];
    // The lock state is the one found on arrival; the stored level is read
    // under the guard (released before the line is written); the rest are
    // single words kept atomic.
    const int nLock = bReady ? __atomic_load_n(&t.TaskMutex.__data.__lock, __ATOMIC_RELAXED) : 0;
    const int nLevel = bReady ? s_nLevel(&t) : 0;
    const int nShare = s64TotalMs == 0 ? -1 : static_cast<int>(as64Time[i] / 1000 * 100 / s64TotalMs);
    const pthread_t id = t.ThreadID.load();
    log_me("  %02d %s: active %d time (%d%%) %d.%06d priority %d pthread ID #%d mutex.lock %d",
           static_cast<int>(i + 1), get_task_name(i + 1), t.active_count.load(), nShare,
           static_cast<int>(as64Time[i] / 1000000), static_cast<int>(as64Time[i] % 1000000), nLevel,
           id == pthread_t{} ? 0 : static_cast<int>(t.Lwp.load()), nLock);
  }
}

void L_TASK_vSetTestEntry(TASK n, TASK_ENTRY pEntry) {
  if (n < 1 || n > static_cast<TASK>(ntasks)) return;
  s_aTasks[n - 1].pTestEntry.store(pEntry);
}
