// Kernel queues: 13 bounded first-in-first-out rings of fixed-size elements,
// copied in and out by value. Each queue may have condition semaphores that
// fire when it becomes non-empty (on every put), non-full, full or empty, so
// that a task waits for a queue in the same semaphore list as for its mail.
#pragma once

#include <ctime>

#include "kernel/l_types.h"

typedef enum {
  QNE = 0,  // became not empty (fires on every put)
  QNF = 1,  // became not full
  QF = 2,   // became full
  QE = 3    // became empty
} QUEUE_CONDITION;

// Creates the 13 records with the table's geometry and no buffer (run once
// by main; the records are usable before it runs).
void QUEUE_Init();

// Sets a queue's geometry. With a buffer the queue uses the caller's memory
// (width x depth bytes) and starts with its first count elements; a buffer
// the kernel allocated is released. Without one the kernel allocates
// width x depth bytes and the queue starts empty. 0; -18
// (lsQUEUE_NO_MEMORY) when that allocation fails (the queue is then without
// buffer); -16 (lsQUEUE_INVALID) for a number outside 1-13 or a count above
// the depth (nothing changes then).
ERC L_QUEUE_Define(QUEUE q, U32 u32Width, U32 u32Depth, U8* pBuffer, U32 u32Count);

// Binds a condition semaphore (0 unbinds): 0, -16, -17 (lsQCOND_INVALID) for
// a condition above 3, -2 for a semaphore outside 0-317.
ERC L_QUEUE_DefineSema(QUEUE q, SEMA sema, QUEUE_CONDITION eCondition);

// Copies one element in: 0, -19 (lsQUEUE_FULL) when full, -16.
ERC L_QUEUE_Put(QUEUE q, const void* pElement);
// As put, blocking while the queue is full.
ERC L_QUEUE_PutWait(QUEUE q, const void* pElement);
// As put, blocking at most so long (or until the monotonic deadline); -19
// when the time runs out.
ERC L_QUEUE_PutWaitTicks(QUEUE q, const void* pElement, TICKS n);
ERC L_QUEUE_PutWaitSeconds(QUEUE q, const void* pElement, U32 n);
ERC QUEUE_PutWaitTimed(QUEUE q, const void* pElement, const struct timespec* pDeadline);

// Copies the oldest element out and removes it: 0, -20 (lsQUEUE_EMPTY) when
// empty, -16.
ERC L_QUEUE_Get(QUEUE q, void* pElement);
// As get, blocking while the queue is empty.
ERC L_QUEUE_GetWait(QUEUE q, void* pElement);
// As get, blocking at most so long; -20 when the time runs out.
ERC L_QUEUE_GetWaitTicks(QUEUE q, void* pElement, TICKS n);
ERC L_QUEUE_GetWaitSeconds(QUEUE q, void* pElement, U32 n);
ERC QUEUE_GetWaitTimed(QUEUE q, void* pElement, const struct timespec* pDeadline);

// Empties the queue: 0 or -16.
ERC L_QUEUE_Purge(QUEUE q);

// Number of elements in the queue, or -16.
S32 L_QUEUE_Inquire(QUEUE q);

// The queue dump, written with the trace.
void L_QUEUE_Debug();
