// Kernel clock: milliseconds, microseconds and nanoseconds since the kernel's
// first clock call, deadlines for timed waits, interval conversions and the
// board's boot clock read by the trace.
//
// All kernel time is measured on the monotonic clock; one tick is one
// millisecond. Nothing here blocks except L_CLOCK_Sleep.
#pragma once

#include <poll.h>

#include <ctime>
#include <sys/time.h>

#include "kernel/l_types.h"

// Time since the kernel's start (fixed by the first call of any clock
// function), truncated to the unit. Millis and Ticks are the same value.
U64 L_CLOCK_qwGetTimeInNans();
U64 L_CLOCK_qwGetTimeInMicros();
U64 L_CLOCK_qwGetTimeInMillis();
U64 L_CLOCK_qwGetTimeInTicks();

// An absolute deadline on the monotonic clock: now + n milliseconds or
// seconds (nanoseconds carried into seconds).
void L_CLOCK_PrepTimeoutTicks(struct timespec* pDeadline, TICKS n);
void L_CLOCK_PrepTimeoutSeconds(struct timespec* pDeadline, U32 n);
// The same with nanoseconds (the timer thread's deadlines).
void L_CLOCK_PrepTimeoutNanos(struct timespec* pDeadline, U64 n);

// First expiry and period of an interval timer, each split into seconds
// (n / 1000) and nanoseconds ((n mod 1000) x 1000000).
void L_CLOCK_StoreTimerspec(struct itimerspec* pSpec, TICKS start, TICKS recur);
// The time to the next expiry in milliseconds, rounded to the nearest.
TICKS L_CLOCK_ScanTimerspec(const struct itimerspec* pSpec);

// Sleeps n milliseconds (the whole time, even when interrupted by a signal).
void L_CLOCK_Sleep(TICKS n);
// The same in microseconds, and up to an absolute deadline on the monotonic
// clock (one made by the L_CLOCK_PrepTimeout calls).
void L_CLOCK_vSleepMicros(U32 u32Micros);
void L_CLOCK_vSleepUntil(const struct timespec* pDeadline);
// The monotonic clock's reading as a timespec (the test clock's while it is
// on): the time base of the deadlines above.
void L_CLOCK_vNow(struct timespec* pNow);

// As poll(), with the time-out (milliseconds, negative: none) measured on the
// kernel's clock: a driver's wait for input. Under the test clock a thread
// waiting here with input pending keeps the clock still.
int L_CLOCK_nPoll(struct pollfd* pFds, nfds_t nFds, int nTimeoutMs);

// The calendar clock (seconds since 1970, and as a timespec): the
// machine's, or under the test clock the machine's at its start moved on by
// the test clock, so that ages measured in calendar seconds (the database's
// time stamps) pass with the unit's time.
time_t L_CLOCK_tWallSeconds();
void L_CLOCK_vWallNow(struct timespec* pNow);

// Whether the kernel runs on the test clock (see l_tclock.h): a driver
// whose own waits the clock cannot see takes the kernel's waits instead.
bool L_CLOCK_bTestClock();

// The board's monotonic clock, the time since the board booted: fills
// *ptv (seconds, microseconds) when given and returns milliseconds. The count
// is 64-bit so that it stays correct for any uptime. Under a scratch root
// (SONARHEAD_ROOT set) the clock reads as if the board had booted when the
// program started, plus the offset named by the environment variable
// SONARHEAD_UPTIME_MS or set with L_CLOCK_vSetBootClockOffset; elsewhere it is
// the real clock.
S64 lm_gettime(struct timeval* ptv);

// Test aids. The boot-clock offset (milliseconds added to the scratch-root
// boot clock) plays a unit that booted that long before the program started.
// The tick offset moves the kernel's start back by that many milliseconds so
// that tests can run the 32-bit tick near its wrap; set it before the first
// wait or timer that it should affect.
void L_CLOCK_vSetBootClockOffset(U64 u64Millis);
// The same offset chosen so that the boot clock reads u64Millis now: a unit
// whose program starts in a child the test forked, however long the test
// program ran before (which a loaded machine can stretch to many seconds).
void L_CLOCK_vSetBootClockNow(U64 u64Millis);
void L_CLOCK_vSetTickOffset(U64 u64Millis);
