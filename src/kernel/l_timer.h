// Kernel timers: 75 control blocks that a task allocates and starts with a
// first expiry and a period; each expiry signals a semaphore of the owner's
// choice from the timer thread, which runs at real-time priority where the
// system permits it. Expiries that come while that semaphore is still done
// are lost: a cycling timer delivers at most one pending expiry.
#pragma once

#include "kernel/l_types.h"

// Timer states (u8TimerState).
enum {
  TIMER_IDLE = 0,     // not armed
  TIMER_RUNNING = 1,  // armed once
  TIMER_CYCLING = 2   // armed with a period
};

typedef struct TIMER_INFO {
  U8 u8TimerState;        // TIMER_IDLE, TIMER_RUNNING or TIMER_CYCLING
  U8 u8TimerSignal;       // expiries not yet handed to the timer thread's delivery
  TASK OwningTaskID;      // owner, 0 while the timer is free
  SEMA Semaphore;         // signalled at each expiry, 0 for none
  U32 TimerID;            // index of the timer (1-75) standing for the system timer
  U32 timer_fired_count;  // expiries of this timer
  U32 timer_queue_count;  // deliveries of this timer to its semaphore
  U64 u64NextExpiryNs;    // next expiry, nanoseconds on the kernel clock (armed only)
  U32 u32PeriodMs;        // period in milliseconds, 0 for a one-shot run
} TIMER_INFO;

// What a task holds: the control block of one timer.
typedef TIMER_INFO CLKBLK;

// Creates the timer records and the timer thread (run once by main; a second
// call does nothing).
void TIMER_Init();

// Takes the first free timer for the calling task (idle, no semaphore);
// none when all are owned or the timers are not initialised.
CLKBLK* L_TIMER_Allocate();

// Arms a timer (allocating one first when pTimer is none): first expiry after
// start ms, then every recur ms (0: once). A semaphore below 0 keeps the one
// given before; a semaphore above 0 is armed (L_SEMA_SetPending) so that an
// expiry of the previous run is not taken for the new one. start 0 signals
// the semaphore at once. Returns the timer, or none when no timer is free or
// the caller is not its owner. Does not block.
CLKBLK* L_TIMER_Start(CLKBLK* pTimer, TICKS start, TICKS recur, SEMA sema);

// Disarms: 0, -14 (lsTIMER_INACTIVE) when idle, -12 (lsTIMER_ILLEGAL) when
// none is given or the caller is not the owner. Nothing is delivered after.
ERC L_TIMER_Stop(CLKBLK* pTimer);

// Disarms and frees: 0, -12 (none given or not the owner), -13
// (lsTIMER_UNINIT) when the timers are not initialised.
ERC L_TIMER_Release(CLKBLK* pTimer);

// Milliseconds to the next expiry (nearest), 0 for an idle timer or none.
TICKS L_TIMER_GetRemaining(CLKBLK* pTimer);

// now - *pStamp in ticks (low 32 bits of the ticks since start, wrap-safe),
// and stores now into *pStamp.
TICKS L_TIMER_GetElapsed(TICKS* pStamp);

// Resets a record for an owner (idle, no semaphore): 0, or -11 (lsNO_TIMER)
// when no record is given.
ERC L_TIMER_InitTimer(TIMER_INFO* pTimer, TASK task);

// The timer dump, written with the trace.
void L_TIMER_Debug();

// The timer thread's passes over the timers since the start: it passes at
// each expiry it waited for and when a start asks for an earlier wake.
U32 L_TIMER_u32PassesForTest();
