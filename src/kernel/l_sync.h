// The kernel's porting layer for its own guards: a plain mutex, a condition
// variable measured on the monotonic clock, and a scoped lock. Only the
// kernel's modules include this; nothing above the kernel calls pthreads.
#pragma once

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "kernel/l_tclock.h"

// Makes a recursive guard: the thread that holds it may take it again. For
// the records whose guard sits in a table (tasks, mailboxes).
inline void L_SYNC_vInitRecursive(pthread_mutex_t* pMutex) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(pMutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

// Makes a condition whose timed waits take deadlines on the monotonic clock;
// pAttr receives its attributes.
inline void L_SYNC_vInitMonotonicCond(pthread_cond_t* pCond, pthread_condattr_t* pAttr) {
  pthread_condattr_init(pAttr);
  pthread_condattr_setclock(pAttr, CLOCK_MONOTONIC);
  pthread_cond_init(pCond, pAttr);
}

// Lets the other hardware thread of a core run while this one spins on a
// word that another thread is about to change.
inline void L_SYNC_vCpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__arm__) || defined(__aarch64__)
  asm volatile("yield" ::: "memory");
#endif
}

// A 32-bit word that threads of this process sleep on and wake each other
// through (the futex call): the kernel's own locks are built on it, so that
// a lock that nobody else wants costs no system call.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

inline long L_SYNC_lFutex(std::atomic<uint32_t>* pWord, int nOp, uint32_t u32Value,
                          const struct timespec* pTime) {
  // A 32-bit system with 64-bit times has its own call for them.
#if defined(SYS_futex_time64) && !defined(__LP64__)
  const long lCall = sizeof(time_t) > sizeof(long) ? SYS_futex_time64 : SYS_futex;
#else
  const long lCall = SYS_futex;
#endif
  return syscall(lCall, reinterpret_cast<uint32_t*>(pWord), nOp | FUTEX_PRIVATE_FLAG, u32Value, pTime,
                 nullptr, FUTEX_BITSET_MATCH_ANY);
}

// Sleeps while *pWord holds u32Expected, until a wake-up, a signal or the
// absolute deadline on the monotonic clock (none: no limit). false once the
// deadline has passed; callers look at the word again either way.
inline bool L_SYNC_bWordWait(std::atomic<uint32_t>* pWord, uint32_t u32Expected,
                             const struct timespec* pDeadline) {
  if (L_TCLOCK_bOn()) return L_TCLOCK_bWordWait(pWord, u32Expected, pDeadline);
  const long lResult = L_SYNC_lFutex(pWord, FUTEX_WAIT_BITSET, u32Expected, pDeadline);
  return !(lResult == -1 && errno == ETIMEDOUT);
}

// Wakes one thread sleeping on *pWord, if any.
inline void L_SYNC_vWordWakeOne(std::atomic<uint32_t>* pWord) {
  if (L_TCLOCK_bOn()) return L_TCLOCK_vWake(pWord);
  L_SYNC_lFutex(pWord, FUTEX_WAKE_BITSET, 1, nullptr);
}

class L_SYNC_Mutex {
 public:
  L_SYNC_Mutex() { pthread_mutex_init(&m_mutex, nullptr); }
  ~L_SYNC_Mutex() { pthread_mutex_destroy(&m_mutex); }
  L_SYNC_Mutex(const L_SYNC_Mutex&) = delete;
  L_SYNC_Mutex& operator=(const L_SYNC_Mutex&) = delete;

  void lock() { pthread_mutex_lock(&m_mutex); }
  bool tryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }
  void unlock() { pthread_mutex_unlock(&m_mutex); }
  pthread_mutex_t* native() { return &m_mutex; }

 private:
  pthread_mutex_t m_mutex;  // the guard
};

class L_SYNC_Cond {
 public:
  L_SYNC_Cond() {
    pthread_condattr_t attr;
    L_SYNC_vInitMonotonicCond(&m_cond, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~L_SYNC_Cond() { pthread_cond_destroy(&m_cond); }
  L_SYNC_Cond(const L_SYNC_Cond&) = delete;
  L_SYNC_Cond& operator=(const L_SYNC_Cond&) = delete;

  void wait(L_SYNC_Mutex& mutex) {
    if (L_TCLOCK_bOn()) {
      L_TCLOCK_nCondWait(&m_cond, mutex.native(), nullptr);
      return;
    }
    pthread_cond_wait(&m_cond, mutex.native());
  }
  // false once the absolute monotonic deadline has passed.
  bool waitUntil(L_SYNC_Mutex& mutex, const struct timespec* pDeadline) {
    if (L_TCLOCK_bOn()) return L_TCLOCK_nCondWait(&m_cond, mutex.native(), pDeadline) == 0;
    return pthread_cond_timedwait(&m_cond, mutex.native(), pDeadline) == 0;
  }
  // Under the test clock every wake-up wakes all waiters: each looks again
  // at what it waits for, as after any wake-up.
  void signal() {
    if (L_TCLOCK_bOn()) return L_TCLOCK_vWake(&m_cond);
    pthread_cond_signal(&m_cond);
  }
  void broadcast() {
    if (L_TCLOCK_bOn()) return L_TCLOCK_vWake(&m_cond);
    pthread_cond_broadcast(&m_cond);
  }

 private:
  pthread_cond_t m_cond;  // condition on the monotonic clock
};

class L_SYNC_Lock {
 public:
  explicit L_SYNC_Lock(L_SYNC_Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~L_SYNC_Lock() { m_mutex.unlock(); }
  L_SYNC_Lock(const L_SYNC_Lock&) = delete;
  L_SYNC_Lock& operator=(const L_SYNC_Lock&) = delete;

 private:
  L_SYNC_Mutex& m_mutex;  // held for the scope
};

// Holds a guard for a scope and shows it in a flag that the kernel dumps
// read (they read records without their guards).
class L_SYNC_ShownLock {
 public:
  L_SYNC_ShownLock(L_SYNC_Mutex& mutex, std::atomic<bool>& bShown) : m_mutex(mutex), m_bShown(bShown) {
    m_mutex.lock();
    m_bShown.store(true, std::memory_order_relaxed);
  }
  ~L_SYNC_ShownLock() {
    m_bShown.store(false, std::memory_order_relaxed);
    m_mutex.unlock();
  }
  L_SYNC_ShownLock(const L_SYNC_ShownLock&) = delete;
  L_SYNC_ShownLock& operator=(const L_SYNC_ShownLock&) = delete;

  // Waits on cond with the guard released meanwhile; false once the
  // deadline (none: no limit) has passed.
  bool wait(L_SYNC_Cond& cond, const struct timespec* pDeadline) {
    m_bShown.store(false, std::memory_order_relaxed);
    bool bInTime = true;
    if (pDeadline == nullptr) {
      cond.wait(m_mutex);
    } else {
      bInTime = cond.waitUntil(m_mutex, pDeadline);
    }
    m_bShown.store(true, std::memory_order_relaxed);
    return bInTime;
  }

 private:
  L_SYNC_Mutex& m_mutex;        // held for the scope
  std::atomic<bool>& m_bShown;  // set while it is held
};

// Holds a kernel object that lives until the process ends: it is built
// before main and never destroyed, so that a thread still waiting on its
// guard while the process exits never meets a destroyed mutex.
template <typename T>
class L_SYNC_Forever {
 public:
  L_SYNC_Forever() { new (m_storage) T(); }
  T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
  T* operator->() { return &get(); }

 private:
  alignas(T) unsigned char m_storage[sizeof(T)];  // the object, never destroyed
};

// Under the address sanitizer, frames that a thread leaves by unwinding (a
// cancellation) keep their guard markings, and the sanitizer's own work at
// each later clean-up (the compiler has every clean-up that goes on
// unwinding call it) can land on them and report itself. A thread that is
// ending clears the markings of its whole stack before such a clean-up runs.
inline void L_SYNC_vUnmarkStack() {
#if defined(__SANITIZE_ADDRESS__)
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* pLow = nullptr;
  size_t nSize = 0;
  if (pthread_attr_getstack(&attr, &pLow, &nSize) == 0) ASAN_UNPOISON_MEMORY_REGION(pLow, nSize);
  pthread_attr_destroy(&attr);
#endif
}

// A cancellation point inside frames of the kernel's own: when the thread
// ends here, the first clean-up of its unwinding clears the stack's
// markings (above), before the clean-ups of the frames that called it.
inline void L_SYNC_vTestCancel() {
  struct Unmark {
    bool bReturned = false;
    ~Unmark() {
      if (!bReturned) L_SYNC_vUnmarkStack();
    }
  } unmark;
  pthread_testcancel();
  unmark.bReturned = true;
}
