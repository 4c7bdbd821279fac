#include "kernel/l_clock.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "kernel/l_tclock.h"
#include "kernel/h_hostpath.h"

namespace {
constexpr U64 NANOS_PER_SECOND = 1000000000ULL;
constexpr U64 NANOS_PER_MILLI = 1000000ULL;

// Milliseconds by which the kernel's start is moved back (tests near the
// 32-bit tick wrap).
std::atomic<U64> s_u64TickOffsetMs{0};
// Milliseconds the scratch-root boot clock had run when the program started.
std::atomic<U64> s_u64BootOffsetMs{0};
std::atomic<bool> s_bBootOffsetSet{false};

// The machine's monotonic clock, or the test clock while it is on.
U64 monotonicNanos() {
  if (L_TCLOCK_bOn()) return L_TCLOCK_u64NowNanos();
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<U64>(ts.tv_sec) * NANOS_PER_SECOND + static_cast<U64>(ts.tv_nsec);
}

// The monotonic reading at the kernel's first clock call; every time since
// start counts from it. A function-local static is set once, by whichever
// thread comes first.
U64 startNanos() {
  static const U64 s_u64StartTimespec = monotonicNanos();
  return s_u64StartTimespec;
}

// When the program started, for the scratch-root boot clock. Taken during
// static initialisation so that it precedes every trace line.
U64 programStartNanos() {
  static const U64 s_u64ProgramStart = monotonicNanos();
  return s_u64ProgramStart;
}
[[maybe_unused]] const U64 s_u64ProgramStartTaken = programStartNanos();

bool scratchRootClock() {
  static const bool s_bScratch = H_HOSTPATH_bScratchRoot();
  return s_bScratch;
}

U64 bootOffsetMillis() {
  if (!s_bBootOffsetSet.load(std::memory_order_acquire)) {
    // Read once; a test aid set through the environment for child runs.
    static const U64 s_u64EnvOffset = [] {
      const char* z = std::getenv("SONARHEAD_UPTIME_MS");
      return z != nullptr ? std::strtoull(z, nullptr, 10) : 0ULL;
    }();
    return s_u64EnvOffset;
  }
  return s_u64BootOffsetMs.load(std::memory_order_relaxed);
}

void deadlineAfterNanos(struct timespec* pDeadline, U64 u64Nanos) {
  const U64 u64Now = monotonicNanos();
  const time_t nowSec = static_cast<time_t>(u64Now / NANOS_PER_SECOND);
  U64 u64Ns = u64Now % NANOS_PER_SECOND + u64Nanos % NANOS_PER_SECOND;
  pDeadline->tv_sec = nowSec + static_cast<time_t>(u64Nanos / NANOS_PER_SECOND + u64Ns / NANOS_PER_SECOND);
  pDeadline->tv_nsec = static_cast<long>(u64Ns % NANOS_PER_SECOND);
}
}  // namespace

U64 L_CLOCK_qwGetTimeInNans() {
  U64 u64Start = startNanos();
  return monotonicNanos() - u64Start + s_u64TickOffsetMs.load(std::memory_order_relaxed) * NANOS_PER_MILLI;
}

U64 L_CLOCK_qwGetTimeInMicros() { return L_CLOCK_qwGetTimeInNans() / 1000ULL; }

U64 L_CLOCK_qwGetTimeInMillis() { return L_CLOCK_qwGetTimeInNans() / NANOS_PER_MILLI; }

U64 L_CLOCK_qwGetTimeInTicks() { return L_CLOCK_qwGetTimeInMillis(); }

void L_CLOCK_PrepTimeoutTicks(struct timespec* pDeadline, TICKS n) {
  startNanos();
  deadlineAfterNanos(pDeadline, static_cast<U64>(n) * NANOS_PER_MILLI);
}

void L_CLOCK_PrepTimeoutSeconds(struct timespec* pDeadline, U32 n) {
  startNanos();
  deadlineAfterNanos(pDeadline, static_cast<U64>(n) * NANOS_PER_SECOND);
}

void L_CLOCK_PrepTimeoutNanos(struct timespec* pDeadline, U64 n) {
  startNanos();
  deadlineAfterNanos(pDeadline, n);
}

void L_CLOCK_StoreTimerspec(struct itimerspec* pSpec, TICKS start, TICKS recur) {
  pSpec->it_value.tv_sec = static_cast<time_t>(start / 1000U);
  pSpec->it_value.tv_nsec = static_cast<long>((start % 1000U) * 1000000U);
  pSpec->it_interval.tv_sec = static_cast<time_t>(recur / 1000U);
  pSpec->it_interval.tv_nsec = static_cast<long>((recur % 1000U) * 1000000U);
}

TICKS L_CLOCK_ScanTimerspec(const struct itimerspec* pSpec) {
  return static_cast<TICKS>(static_cast<U64>(pSpec->it_value.tv_sec) * 1000ULL +
                            (static_cast<U64>(pSpec->it_value.tv_nsec) + 500000ULL) / NANOS_PER_MILLI);
}

void L_CLOCK_Sleep(TICKS n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, n);
  L_CLOCK_vSleepUntil(&deadline);
}

void L_CLOCK_vSleepMicros(U32 u32Micros) {
  struct timespec deadline;
  startNanos();
  deadlineAfterNanos(&deadline, static_cast<U64>(u32Micros) * 1000ULL);
  L_CLOCK_vSleepUntil(&deadline);
}

void L_CLOCK_vSleepUntil(const struct timespec* pDeadline) {
  if (L_TCLOCK_bOn()) {
    L_TCLOCK_vSleepUntil(pDeadline);
    return;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, pDeadline, nullptr) == EINTR) {
  }
}

S64 lm_gettime(struct timeval* ptv) {
  startNanos();
  U64 u64Now = monotonicNanos();
  if (scratchRootClock()) {
    // The board's boot clock: the program starts at the moment the
    // board booted, plus the offset a test plays.
    u64Now = u64Now - programStartNanos() + bootOffsetMillis() * NANOS_PER_MILLI;
  }
  if (ptv != nullptr) {
    ptv->tv_sec = static_cast<time_t>(u64Now / NANOS_PER_SECOND);
    ptv->tv_usec = static_cast<suseconds_t>((u64Now % NANOS_PER_SECOND) / 1000ULL);
  }
  return static_cast<S64>(u64Now / NANOS_PER_MILLI);
}

void L_CLOCK_vSetBootClockOffset(U64 u64Millis) {
  s_u64BootOffsetMs.store(u64Millis, std::memory_order_relaxed);
  s_bBootOffsetSet.store(true, std::memory_order_release);
}

void L_CLOCK_vSetBootClockNow(U64 u64Millis) {
  const U64 u64SinceStartMs = (monotonicNanos() - programStartNanos()) / NANOS_PER_MILLI;
  // Less than the time since the program started when the test program ran
  // longer than the boot it plays: the boot clock's sum is taken modulo
  // 2^64, as every unsigned sum is, and so still reads u64Millis from here.
  L_CLOCK_vSetBootClockOffset(u64Millis - u64SinceStartMs);
}

void L_CLOCK_vSetTickOffset(U64 u64Millis) { s_u64TickOffsetMs.store(u64Millis, std::memory_order_relaxed); }

void L_CLOCK_vNow(struct timespec* pNow) {
  const U64 u64Now = monotonicNanos();
  pNow->tv_sec = static_cast<time_t>(u64Now / NANOS_PER_SECOND);
  pNow->tv_nsec = static_cast<long>(u64Now % NANOS_PER_SECOND);
}

int L_CLOCK_nPoll(struct pollfd* pFds, nfds_t nFds, int nTimeoutMs) {
  if (!L_TCLOCK_bOn()) return poll(pFds, nFds, nTimeoutMs);
  if (nTimeoutMs < 0) return L_TCLOCK_nPoll(pFds, nFds, nullptr);
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, static_cast<TICKS>(nTimeoutMs));
  return L_TCLOCK_nPoll(pFds, nFds, &deadline);
}

bool L_CLOCK_bTestClock() { return L_TCLOCK_bOn(); }

void L_CLOCK_vWallNow(struct timespec* pNow) {
  if (L_TCLOCK_bOn()) {
    L_TCLOCK_vWallNow(pNow);
    return;
  }
  clock_gettime(CLOCK_REALTIME, pNow);
}

time_t L_CLOCK_tWallSeconds() {
  struct timespec now;
  L_CLOCK_vWallNow(&now);
  return now.tv_sec;
}
