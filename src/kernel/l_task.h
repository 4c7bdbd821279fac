// Tasks: one POSIX thread per started task of the task table, the identity
// of the calling thread, the start handshake, termination, priorities,
// activity accounting and the task dump.
#pragma once

#include <pthread.h>
#include <ctime>

#include "kernel/l_types.h"
#include "kernel/lsvc.h"

// Set by the command line: a disabled task is not started (index = task - 1).
extern BOOLEAN task_disabled[ntasks];

// Hands the kernel the entry function of every task of the table (index =
// task - 1), before the kernel is initialised: the kernel names no task's
// code. TASK_Init copies them into the task records; the table must stay.
void L_TASK_vSetEntries(const TASK_ENTRY (&apEntries)[ntasks]);
// The first task (1-71) whose entry was not handed over, or 0 when all were.
TASK L_TASK_nMissingEntry(void);

// Builds the 72 task records; run once by main after the other kernel
// initialisations. Record 72 is the calling (main) thread.
void TASK_Init(void);

// Starts task n on a thread of its own and returns once that thread runs its
// entry. 0 (also for a disabled task, which is not started), -7 bad number,
// -8 thread attributes refused, -9 no stack memory, -10 no thread (also for
// a task whose entry was never handed over, which the trace names).
ERC L_TASK_Start(TASK n);

// Ends task n; 0 means the caller, and then the call does not return.
// Another task's thread ends at its next kernel wait, sleep or blocking
// system call; the call returns 0 at once. -7 for a number outside 0-72.
ERC L_TASK_Terminate(TASK n);

// The task number of thread t (0: the calling thread); 72 for a thread that
// is no task or a task that was terminated.
TASK L_TASK_GetID(pthread_t t);

// 100 minus the task's stored scheduling level (100 on Linux). 0: the caller.
PRIORITY L_TASK_GetPriority(TASK n);
// Stores (p != 0) and applies the task's scheduling level; 0, -7 or -8.
ERC L_TASK_SetPriority(TASK n, PRIORITY p);

// Count the calling thread's task as running again, or as blocked. Every
// blocking kernel wait is bracketed by them.
void L_TASK_Activate(void);
void L_TASK_Deactivate(void);

// The task's guard and condition, used by the semaphore wait; 0 means the
// caller. Each returns 0 (the timed wait -1 at its deadline, an absolute
// time on the monotonic clock) or -7 for a bad number, and does nothing for a
// task that has no thread.
ERC L_TASK_LockMutex(TASK n);
ERC L_TASK_UnlockMutex(TASK n);
ERC L_TASK_SignalConditional(TASK n);
ERC L_TASK_WaitConditional(TASK n);
ERC L_TASK_WaitConditionalTimed(TASK n, const struct timespec* pDeadline);

// A terminated task's thread ends here when its end is pending; kernel waits
// call it before they block. Does nothing otherwise.
void L_TASK_vCancelPoint(void);

// The kernel's blocking wait on a condition (absolute monotonic deadline, or
// none): the wait's result. A terminated task's thread ends inside it.
int L_TASK_nWaitCancellable(pthread_cond_t* pCond, pthread_mutex_t* pMutex, const struct timespec* pDeadline);

// Writes the task dump to the trace.
void L_TASK_Debug(void);

// The stack size a start of task n gives its thread (0 for a bad number):
// at least the table's size + 16384 bytes, more under the sanitizers.
U32 L_TASK_u32StackSize(TASK n);

// Test hook: task n runs pEntry instead of its table entry (null restores the
// table entry). Lets test programs run real kernel tasks with their own code.
void L_TASK_vSetTestEntry(TASK n, TASK_ENTRY pEntry);
