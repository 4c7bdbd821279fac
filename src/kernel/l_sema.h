// Semaphores: one-shot event flags with a single waiter. A task waits on a
// zero-ended list of semaphores and learns which one fired first; a signal
// while the semaphore is already done is lost.
#pragma once

#include "kernel/l_types.h"

// Creates the 317 semaphore records, all pending; run once by main.
void SEMA_Init(void);

// Marks the semaphore done (and wakes its waiter). 0, -3 when it was already
// done (the first fire time stands), -2 for a number outside 1-317.
ERC L_SEMA_Signal(SEMA s);
// Signals each listed semaphore that is not done; 0, or -2 for a missing,
// empty or wholly invalid list.
ERC L_SEMA_SignalMultiple(const SEMA* pList);

// Arms a semaphore before a signal is expected: clears "done" unless a task
// is waiting on it. 0 or -2.
ERC L_SEMA_SetPending(SEMA s);
ERC L_SEMA_SetPendingMultiple(const SEMA* pList);

// Waits until the semaphore is done and consumes it. Blocks. 0, -2, -6 when
// another wait already holds it; the timed forms give -1 when the time runs
// out (nothing is consumed then).
ERC L_SEMA_Wait(SEMA s);
ERC L_SEMA_WaitTicks(SEMA s, TICKS n);
ERC L_SEMA_WaitSeconds(SEMA s, S32 n);

// Waits until one of the listed semaphores (ended by 0; entries outside
// 1-317 are skipped) is done, consumes the one that fired first (list order
// on equal times) and returns its number. Blocks. -2 for a missing, empty or
// wholly invalid list; -6 when another wait holds one of them.
SEMA L_SEMA_WaitMultiple(const SEMA* pList);

// The waiting task's number; -5 when done and nobody waits, -4 when pending,
// -2 for a bad number.
S32 L_SEMA_GetWaitingTaskID(SEMA s);

// Writes the semaphore dump to the trace.
void L_SEMA_Debug(void);
