// The test clock: a stand-in for the monotonic clock that a test drives, so
// that the unit's time-outs and periods take no time on the machine and the
// same steps whatever its load.
//
// While it is on, the kernel's time (ticks, deadlines, the boot clock of the
// trace) reads this clock instead of the machine's. It stands still while any
// thread of the unit runs, and moves only when every thread of the unit waits
// in one of the waits below and no input waits on a descriptor being polled:
// then it jumps to the earliest deadline of those waits and wakes them. A
// wake-up handed from one thread to another is counted until the woken thread
// runs, so the clock never moves between the two.
//
// "Threads of the unit" are those started through the kernel (tasks, plain
// threads) and the thread that turned the clock on. Others (a signal
// listener, a test's own helpers) may use the waits; they never hold the
// clock back.
//
// It is a host-layer choice made at run time (a test's child before it starts
// any thread, or SONARHEAD_TEST_CLOCK=1 in the environment of a program);
// off, every call below is unused and the kernel runs on the machine's clock.
#pragma once

#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <ctime>

// Whether the test clock is on in this process.
bool L_TCLOCK_bOn();

// The calendar clock while the test clock is on: the machine's calendar time
// when it was turned on, moved on by the test clock since.
void L_TCLOCK_vWallNow(struct timespec* pNow);

// Turns the test clock on, starting at the machine's monotonic reading; the
// calling thread counts as a thread of the unit. Call it before any other
// thread that uses the kernel exists. A second call does nothing.
void L_TCLOCK_vStart();

// The test clock's reading in nanoseconds, on the monotonic clock's scale.
uint64_t L_TCLOCK_u64NowNanos();

// A thread of the unit is about to be created (called by its creator, so
// that it counts as running from the start); the new thread then calls
// L_TCLOCK_vThreadJoined first and L_TCLOCK_vThreadLeaving last.
// L_TCLOCK_vThreadNotCreated undoes the first when the creation failed.
void L_TCLOCK_vThreadComing();
void L_TCLOCK_vThreadNotCreated();
void L_TCLOCK_vThreadJoined();
void L_TCLOCK_vThreadLeaving();

// The waits. Deadlines are absolute on the test clock's scale; none waits
// without a limit.
//
// As pthread_cond_timedwait on pCond with pMutex held: 0 when woken through
// L_TCLOCK_vWake(pCond), ETIMEDOUT once the deadline has come. A
// cancellation request ends the thread inside it with pMutex held again.
int L_TCLOCK_nCondWait(pthread_cond_t* pCond, pthread_mutex_t* pMutex, const struct timespec* pDeadline);
// Sleeps while *pWord holds u32Expected, until L_TCLOCK_vWake(pWord) or the
// deadline: false once the deadline has passed.
bool L_TCLOCK_bWordWait(std::atomic<uint32_t>* pWord, uint32_t u32Expected, const struct timespec* pDeadline);
// Wakes every wait on pKey (a condition or a word).
void L_TCLOCK_vWake(const void* pKey);
// Sleeps until the deadline.
void L_TCLOCK_vSleepUntil(const struct timespec* pDeadline);
// As poll() with a deadline instead of a time-out: the number of ready
// descriptors, 0 at the deadline, -1 with errno on an error.
int L_TCLOCK_nPoll(struct pollfd* pFds, nfds_t nFds, const struct timespec* pDeadline);

// Waits for the unit to become quiet after a jump of the clock that ends at
// or after u64FromNanos, or for the limit: a test's look at the unit at the
// moments its state can have changed, never more often.
void L_TCLOCK_vAwaitStep(uint64_t u64FromNanos, const struct timespec* pLimit);

// How many times the clock has jumped (the test's record of its steps).
uint64_t L_TCLOCK_u64Steps();

// How many times a sleep of the clock's threads has ended without anything
// for it to do: a wait's look for a cancellation request (one in 50 ms of
// the machine's time while it waits) or a pass of the clock's own thread. A
// test's check that the clock and its waits sleep rather than spin.
uint64_t L_TCLOCK_u64Turns();

// How many times a wait has gone to sleep (a futex wait or a poll of its
// own), woken or not: a wait that sleeps until it is woken adds one.
uint64_t L_TCLOCK_u64Sleeps();

// How long a sleeping wait lets pass on the machine's clock before it looks
// for a cancellation request: 50 ms, or what a test sets (0 restores it).
// A test that must see a wait sleep until it is woken sets a period longer
// than the test, before the waits begin; a sleep already begun keeps its own.
void L_TCLOCK_vSetLookPeriod(uint64_t u64Nanos);
