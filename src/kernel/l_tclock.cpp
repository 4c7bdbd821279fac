// The test clock (see the header). Every wait of a thread of the unit links a
// record into one list under one guard; the clock's own thread ("tclock")
// moves the time when the list says that nobody runs.
//
// The count that keeps the clock still is running + handed: running counts
// the unit's threads outside the waits, handed the wake-ups given to waiting
// threads of the unit that have not yet left their wait. A waker hands the
// wake-up under the guard, so between a signal and the woken thread's first
// step the count never drops to 0. Each waiting thread sleeps on a word of
// its own record (or, in a poll, on an event descriptor of its own), which
// only a wake-up changes: no wake-up is lost and none is spurious.
#include "kernel/l_tclock.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/l_sync.h"

namespace {

constexpr uint64_t kNone = UINT64_MAX;  // a wait without a deadline
constexpr uint64_t kNanosPerSecond = 1000000000ULL;
// How long a sleeping wait lets pass on the machine's clock before it looks
// for a cancellation request (the sleep itself is not a cancellation point),
// unless a test sets another period.
constexpr uint64_t kCancelLookNanos = 50000000ULL;

struct Waiter {
  const void* pKey = nullptr;           // the condition or word waited on; none for sleeps and polls
  uint64_t u64Deadline = kNone;         // test-clock nanoseconds
  std::atomic<uint32_t> u32Woken{0};    // 1 once woken; the waiter sleeps on it
  int nEventFd = -1;                    // a poll's own event descriptor, written to wake it
  const struct pollfd* pFds = nullptr;  // a poll's descriptors: input there is work to come
  nfds_t nFds = 0;                      // their count
  bool bUnit = false;                   // a thread of the unit
  bool bHanded = false;                 // a wake-up was handed to it (counted)
  uint64_t u64StepFrom = kNone;         // an observer: woken at the first quiet after a jump from then on
  uint64_t u64StepSeen = 0;             // the jumps it had seen when it began to wait
  Waiter* pPrev = nullptr;              // the list
  Waiter* pNext = nullptr;
};

std::atomic<bool> s_bOn{false};                          // the clock is on
std::atomic<uint64_t> s_u64Now{0};                       // its reading
std::atomic<uint64_t> s_u64Steps{0};                     // its jumps
std::atomic<uint64_t> s_u64Turns{0};                     // sleeps of its threads that ended unwoken
std::atomic<uint64_t> s_u64Sleeps{0};                    // sleeps begun by the waits
std::atomic<uint64_t> s_u64LookNanos{kCancelLookNanos};  // a sleeping wait's period of looks for cancellation
uint64_t s_u64StartNanos = 0;                            // its reading when it was turned on
struct timespec s_tWallAtStart = {0, 0};                 // the calendar clock then
pthread_mutex_t s_guard = PTHREAD_MUTEX_INITIALIZER;     // the list and the counts
pthread_cond_t s_quiet = PTHREAD_COND_INITIALIZER;       // the clock's thread waits for quiet here
Waiter* s_pFirst = nullptr;                              // the waits, under s_guard
long s_nRunning = 0;                // threads of the unit outside the waits, under s_guard
long s_nHanded = 0;                 // wake-ups handed, not yet taken up, under s_guard
thread_local bool t_bUnit = false;  // this thread counts as one of the unit's
thread_local int t_nEventFd = -1;   // this thread's event descriptor for polls

uint64_t machineNanos() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t toNanos(const struct timespec* p) {
  if (p == nullptr) return kNone;
  if (p->tv_sec < 0) return 0;
  return static_cast<uint64_t>(p->tv_sec) * kNanosPerSecond + static_cast<uint64_t>(p->tv_nsec);
}

struct GuardLock {
  GuardLock() { pthread_mutex_lock(&s_guard); }
  ~GuardLock() { pthread_mutex_unlock(&s_guard); }
  GuardLock(const GuardLock&) = delete;
  GuardLock& operator=(const GuardLock&) = delete;
};

// Under the guard: lets the clock's thread look again when the unit may have
// become quiet.
void noteChange() {
  if (s_nRunning == 0 && s_nHanded == 0) pthread_cond_signal(&s_quiet);
}

// Under the guard: wakes one wait and counts the wake-up when it is the
// unit's.
void wakeLocked(Waiter& w) {
  if (w.u32Woken.load(std::memory_order_relaxed) != 0) return;
  w.u32Woken.store(1, std::memory_order_release);
  if (w.bUnit) {
    w.bHanded = true;
    ++s_nHanded;
  }
  if (w.nEventFd >= 0) {
    const uint64_t u64One = 1;
    [[maybe_unused]] const ssize_t n = write(w.nEventFd, &u64One, sizeof u64One);
  } else {
    L_SYNC_lFutex(&w.u32Woken, FUTEX_WAKE, 1, nullptr);
  }
}

// Links a wait in (under the guard); the unit's thread stops running.
void linkLocked(Waiter& w) {
  w.bUnit = t_bUnit;
  w.pNext = s_pFirst;
  if (s_pFirst != nullptr) s_pFirst->pPrev = &w;
  s_pFirst = &w;
  if (w.bUnit) --s_nRunning;
  // A deadline already come is a wake-up at once.
  if (w.u64Deadline != kNone && w.u64Deadline <= s_u64Now.load(std::memory_order_relaxed)) wakeLocked(w);
  noteChange();
}

// Takes a wait out (under the guard); the unit's thread runs again.
void unlinkLocked(Waiter& w) {
  if (w.pPrev != nullptr) w.pPrev->pNext = w.pNext;
  if (w.pNext != nullptr) w.pNext->pPrev = w.pPrev;
  if (s_pFirst == &w) s_pFirst = w.pNext;
  w.pPrev = w.pNext = nullptr;
  if (w.bHanded) {
    w.bHanded = false;
    --s_nHanded;
  }
  if (w.bUnit) ++s_nRunning;
  noteChange();
}

// Takes the wait out however the thread leaves it, also when a cancellation
// request ends the thread inside it.
struct Linked {
  Waiter& w;
  explicit Linked(Waiter& waiter) : w(waiter) {}
  ~Linked() {
    GuardLock lock;
    unlinkLocked(w);
  }
  Linked(const Linked&) = delete;
  Linked& operator=(const Linked&) = delete;
};

// Sleeps on the record's word until it is woken, looking for cancellation
// requests now and then. The futex call is the kernel's own: on a 32-bit
// build with 64-bit times it takes the call for such times, where the plain
// call would read the time-out as zero and every waiting thread would spin.
void sleepWoken(Waiter& w) {
  while (w.u32Woken.load(std::memory_order_acquire) == 0) {
    const uint64_t u64Look = s_u64LookNanos.load(std::memory_order_relaxed);
    const struct timespec look = {static_cast<time_t>(u64Look / kNanosPerSecond),
                                  static_cast<long>(u64Look % kNanosPerSecond)};
    s_u64Sleeps.fetch_add(1, std::memory_order_relaxed);
    L_SYNC_lFutex(&w.u32Woken, FUTEX_WAIT, 0, &look);
    if (w.u32Woken.load(std::memory_order_acquire) == 0) s_u64Turns.fetch_add(1, std::memory_order_relaxed);
    L_SYNC_vTestCancel();
  }
}

bool deadlineCome(uint64_t u64Deadline) {
  return u64Deadline != kNone && s_u64Now.load(std::memory_order_acquire) >= u64Deadline;
}

// Whether input waits on a descriptor that a thread of the unit polls:
// the poll is about to return, so the unit is not quiet.
bool inputWaitingLocked() {
  for (Waiter* p = s_pFirst; p != nullptr; p = p->pNext) {
    if (p->pFds == nullptr || p->nFds == 0 || p->u32Woken.load(std::memory_order_relaxed) != 0) continue;
    std::vector<struct pollfd> fds(p->pFds, p->pFds + p->nFds);
    if (poll(fds.data(), fds.size(), 0) > 0) return true;
  }
  return false;
}

// Under the guard: the clock's thread sleeps until the unit may have become
// quiet. Every change that can let the clock move (a wait linked or left, a
// thread of the unit gone) signals it, and input on a polled descriptor
// ends that poll, which leaves its wait: nothing needs a look on the
// machine's clock.
void sleepClockLocked() {
  s_u64Turns.fetch_add(1, std::memory_order_relaxed);
  pthread_cond_wait(&s_quiet, &s_guard);
}

// The clock's thread: whenever the unit is quiet, the time jumps to the
// earliest deadline and the waits that it ends are woken.
void* clockThread(void*) {
  pthread_setname_np(pthread_self(), "tclock");
  pthread_mutex_lock(&s_guard);
  for (;;) {
    if (s_nRunning != 0 || s_nHanded != 0 || inputWaitingLocked()) {
      sleepClockLocked();
      continue;
    }
    // Observers look at the unit once it is quiet after a jump, before the
    // clock moves again.
    bool bObserved = false;
    const uint64_t u64Steps = s_u64Steps.load(std::memory_order_relaxed);
    for (Waiter* p = s_pFirst; p != nullptr; p = p->pNext) {
      if (p->u64StepFrom != kNone && p->u32Woken.load(std::memory_order_relaxed) == 0 &&
          u64Steps > p->u64StepSeen && s_u64Now.load(std::memory_order_relaxed) >= p->u64StepFrom) {
        wakeLocked(*p);
        bObserved = true;
      }
    }
    if (bObserved) continue;
    uint64_t u64Earliest = kNone;
    for (Waiter* p = s_pFirst; p != nullptr; p = p->pNext) {
      if (p->u32Woken.load(std::memory_order_relaxed) == 0 && p->u64Deadline < u64Earliest) {
        u64Earliest = p->u64Deadline;
      }
    }
    if (u64Earliest == kNone) {
      // Nothing is due: only a wake-up, input or another thread can change
      // that, and each ends a wait.
      sleepClockLocked();
      continue;
    }
    if (u64Earliest > s_u64Now.load(std::memory_order_relaxed)) {
      s_u64Now.store(u64Earliest, std::memory_order_release);
      s_u64Steps.fetch_add(1, std::memory_order_relaxed);
    }
    const uint64_t u64Now = s_u64Now.load(std::memory_order_relaxed);
    for (Waiter* p = s_pFirst; p != nullptr; p = p->pNext) {
      if (p->u64Deadline <= u64Now) wakeLocked(*p);
    }
  }
  return nullptr;
}

int threadEventFd() {
  if (t_nEventFd < 0) t_nEventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return t_nEventFd;
}

// Turned on by the environment before main, for programs a test starts.
[[maybe_unused]] const bool s_bFromEnvironment = [] {
  const char* z = std::getenv("SONARHEAD_TEST_CLOCK");
  if (z != nullptr && std::strcmp(z, "1") == 0) L_TCLOCK_vStart();
  return true;
}();

}  // namespace

bool L_TCLOCK_bOn() { return s_bOn.load(std::memory_order_acquire); }

void L_TCLOCK_vStart() {
  if (s_bOn.load()) return;
  {
    GuardLock lock;
    s_u64StartNanos = machineNanos();
    s_u64Now.store(s_u64StartNanos);
    clock_gettime(CLOCK_REALTIME, &s_tWallAtStart);
    s_nRunning = 1;
    s_nHanded = 0;
    s_pFirst = nullptr;
    t_bUnit = true;
  }
  s_bOn.store(true, std::memory_order_release);
  pthread_t t;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (pthread_create(&t, &attr, clockThread, nullptr) != 0) std::abort();
  pthread_attr_destroy(&attr);
}

uint64_t L_TCLOCK_u64NowNanos() { return s_u64Now.load(std::memory_order_acquire); }

uint64_t L_TCLOCK_u64Steps() { return s_u64Steps.load(std::memory_order_relaxed); }

uint64_t L_TCLOCK_u64Turns() { return s_u64Turns.load(std::memory_order_relaxed); }

uint64_t L_TCLOCK_u64Sleeps() { return s_u64Sleeps.load(std::memory_order_relaxed); }

void L_TCLOCK_vSetLookPeriod(uint64_t u64Nanos) {
  s_u64LookNanos.store(u64Nanos != 0 ? u64Nanos : kCancelLookNanos, std::memory_order_relaxed);
}

void L_TCLOCK_vThreadComing() {
  if (!L_TCLOCK_bOn()) return;
  GuardLock lock;
  ++s_nRunning;
}

void L_TCLOCK_vThreadNotCreated() {
  if (!L_TCLOCK_bOn()) return;
  GuardLock lock;
  --s_nRunning;
  noteChange();
}

void L_TCLOCK_vThreadJoined() {
  if (L_TCLOCK_bOn()) t_bUnit = true;
}

void L_TCLOCK_vThreadLeaving() {
  if (!L_TCLOCK_bOn() || !t_bUnit) return;
  t_bUnit = false;
  GuardLock lock;
  --s_nRunning;
  noteChange();
}

int L_TCLOCK_nCondWait(pthread_cond_t* pCond, pthread_mutex_t* pMutex, const struct timespec* pDeadline) {
  Waiter w;
  w.pKey = pCond;
  w.u64Deadline = toNanos(pDeadline);
  {
    GuardLock lock;
    linkLocked(w);
  }
  // Linked before the caller's guard goes: a waker that changes what the
  // caller waits for under that guard finds the record.
  pthread_mutex_unlock(pMutex);
  struct Relock {
    pthread_mutex_t* pMutex;
    ~Relock() { pthread_mutex_lock(pMutex); }
  } relock{pMutex};
  Linked linked(w);
  sleepWoken(w);
  return deadlineCome(w.u64Deadline) ? ETIMEDOUT : 0;
}

bool L_TCLOCK_bWordWait(std::atomic<uint32_t>* pWord, uint32_t u32Expected,
                        const struct timespec* pDeadline) {
  Waiter w;
  w.pKey = pWord;
  w.u64Deadline = toNanos(pDeadline);
  {
    GuardLock lock;
    // A waker changes the word before it wakes under the guard: a word
    // still as expected here is woken later.
    if (pWord->load() != u32Expected) return true;
    linkLocked(w);
  }
  Linked linked(w);
  sleepWoken(w);
  return !deadlineCome(w.u64Deadline);
}

void L_TCLOCK_vWake(const void* pKey) {
  GuardLock lock;
  for (Waiter* p = s_pFirst; p != nullptr; p = p->pNext) {
    if (p->pKey == pKey) wakeLocked(*p);
  }
}

void L_TCLOCK_vSleepUntil(const struct timespec* pDeadline) {
  Waiter w;
  w.u64Deadline = toNanos(pDeadline);
  {
    GuardLock lock;
    linkLocked(w);
  }
  Linked linked(w);
  sleepWoken(w);
}

int L_TCLOCK_nPoll(struct pollfd* pFds, nfds_t nFds, const struct timespec* pDeadline) {
  const int nNow = poll(pFds, nFds, 0);
  if (nNow != 0) return nNow;
  const int nEventFd = threadEventFd();
  if (nEventFd < 0) return -1;
  uint64_t u64Drain;
  while (read(nEventFd, &u64Drain, sizeof u64Drain) > 0) {
  }
  // The clock's thread looks at a copy of its own: the caller's array gets
  // its results while the wait is still linked.
  const std::vector<struct pollfd> watched(pFds, pFds + nFds);
  Waiter w;
  w.u64Deadline = toNanos(pDeadline);
  w.nEventFd = nEventFd;
  w.pFds = watched.data();
  w.nFds = nFds;
  {
    GuardLock lock;
    linkLocked(w);
  }
  Linked linked(w);
  std::vector<struct pollfd> all(pFds, pFds + nFds);
  all.push_back({nEventFd, POLLIN, 0});
  for (;;) {
    for (struct pollfd& fd : all) fd.revents = 0;
    const uint64_t u64LookMs = s_u64LookNanos.load(std::memory_order_relaxed) / 1000000ULL;
    s_u64Sleeps.fetch_add(1, std::memory_order_relaxed);
    const int nReady = poll(all.data(), all.size(), static_cast<int>(std::min<uint64_t>(u64LookMs, INT_MAX)));
    L_SYNC_vTestCancel();
    if (nReady < 0 && errno != EINTR) return -1;
    int nInput = 0;
    for (nfds_t i = 0; i < nFds; ++i) {
      pFds[i].revents = all[i].revents;
      if (all[i].revents != 0) ++nInput;
    }
    if (nInput > 0) return nInput;
    if (w.u32Woken.load(std::memory_order_acquire) != 0) return 0;
    if (nReady == 0) s_u64Turns.fetch_add(1, std::memory_order_relaxed);
  }
}

void L_TCLOCK_vAwaitStep(uint64_t u64FromNanos, const struct timespec* pLimit) {
  Waiter w;
  w.u64Deadline = toNanos(pLimit);
  w.u64StepFrom = u64FromNanos;
  {
    GuardLock lock;
    w.u64StepSeen = s_u64Steps.load(std::memory_order_relaxed);
    linkLocked(w);
  }
  Linked linked(w);
  sleepWoken(w);
}

void L_TCLOCK_vWallNow(struct timespec* pNow) {
  const uint64_t u64Since =
      L_TCLOCK_u64NowNanos() - s_u64StartNanos + static_cast<uint64_t>(s_tWallAtStart.tv_nsec);
  pNow->tv_sec = s_tWallAtStart.tv_sec + static_cast<time_t>(u64Since / kNanosPerSecond);
  pNow->tv_nsec = static_cast<long>(u64Since % kNanosPerSecond);
}
