#include "kernel/l_queue.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_sync.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {
constexpr U32 CONDITIONS = 4;

struct QUEUE_INFO {
  QUEUE_PARAM QueueParam{};                   // element width and depth
  U8* ptrQueueBase = nullptr;                 // the ring's first byte, none without buffer
  U8* ptrQueueEnd = nullptr;                  // the byte after the ring's last element
  U32 QueueCount = 0;                         // elements in the queue
  U8* ptrQueuePut = nullptr;                  // where the next element goes in
  U8* ptrQueueGet = nullptr;                  // where the next element comes out
  U8* ptrQueueCreated = nullptr;              // buffer the kernel allocated, none for the caller's
  U32 sizQueueCreated = 0;                    // its size in bytes
  std::array<SEMA, CONDITIONS> QueueSemas{};  // condition semaphores by QUEUE_CONDITION, 0 none
  L_SYNC_Mutex QueueMutex;                    // guards the record
  L_SYNC_Cond QueueCond;                      // signalled after every change
  std::atomic<bool> bLocked{false};           // the guard is held (the dump's lock state)
};

struct QUEUE_TABLE {
  std::array<QUEUE_INFO, nqueues + 1> queues;  // index = queue number
  QUEUE_TABLE() {
    for (U32 q = 1; q <= nqueues; ++q) {
      queues[q].QueueParam = QueueParams[q - 1];
    }
  }
};
L_SYNC_Forever<QUEUE_TABLE> s_table;

bool validQueue(QUEUE q) { return q >= 1 && q <= static_cast<QUEUE>(nqueues); }

QUEUE_INFO& record(QUEUE q) { return s_table->queues[static_cast<U32>(q)]; }

void signalCondition(const QUEUE_INFO& queue, QUEUE_CONDITION eCondition) {
  SEMA sema = queue.QueueSemas[eCondition];
  if (sema != 0) {
    // A semaphore still done refuses the signal harmlessly.
    L_SEMA_Signal(sema);
  }
}

// Sets the geometry; the caller holds the guard.
ERC defineLocked(QUEUE_INFO& queue, U32 u32Width, U32 u32Depth, U8* pBuffer, U32 u32Count) {
  U64 u64Bytes = static_cast<U64>(u32Width) * u32Depth;
  if (pBuffer != nullptr && u32Count > u32Depth) {
    // More elements than the ring holds would put the cursors outside it.
    return -lsQUEUE_INVALID;
  }
  U8* pRing = pBuffer;
  U8* pCreated = nullptr;
  if (pRing == nullptr) {
    pCreated =
        u64Bytes <= 0xFFFFFFFFULL ? static_cast<U8*>(std::malloc(u64Bytes != 0 ? u64Bytes : 1)) : nullptr;
    if (pCreated == nullptr) {
      std::free(queue.ptrQueueCreated);
      queue.ptrQueueCreated = nullptr;
      queue.sizQueueCreated = 0;
      queue.ptrQueueBase = queue.ptrQueueEnd = queue.ptrQueuePut = queue.ptrQueueGet = nullptr;
      queue.QueueCount = 0;
      return -lsQUEUE_NO_MEMORY;
    }
    pRing = pCreated;
    u32Count = 0;
  }
  std::free(queue.ptrQueueCreated);
  queue.ptrQueueCreated = pCreated;
  queue.sizQueueCreated = pCreated != nullptr ? static_cast<U32>(u64Bytes) : 0;
  queue.QueueParam.QParamWidth = u32Width;
  queue.QueueParam.QParamDepth = u32Depth;
  queue.ptrQueueBase = pRing;
  queue.ptrQueueEnd = pRing + u64Bytes;
  queue.QueueCount = u32Count;
  queue.ptrQueueGet = pRing;
  queue.ptrQueuePut = u32Count < u32Depth ? pRing + static_cast<U64>(u32Count) * u32Width : pRing;
  return lsSUCCESS;
}

// The lazy buffer of a queue used before any definition; false when it
// cannot be allocated.
bool ensureBuffer(QUEUE_INFO& queue) {
  if (queue.ptrQueueBase != nullptr) {
    return true;
  }
  return defineLocked(queue, queue.QueueParam.QParamWidth, queue.QueueParam.QParamDepth, nullptr, 0) ==
         lsSUCCESS;
}

U8* advance(const QUEUE_INFO& queue, U8* p) {
  p += queue.QueueParam.QParamWidth;
  return p >= queue.ptrQueueEnd ? queue.ptrQueueBase : p;
}

// One put; the caller holds the guard and the queue has its buffer.
ERC putLocked(QUEUE_INFO& queue, const void* pElement) {
  if (queue.QueueCount >= queue.QueueParam.QParamDepth) {
    return -lsQUEUE_FULL;
  }
  std::memcpy(queue.ptrQueuePut, pElement, queue.QueueParam.QParamWidth);
  queue.ptrQueuePut = advance(queue, queue.ptrQueuePut);
  queue.QueueCount += 1;
  signalCondition(queue, QNE);
  if (queue.QueueCount == queue.QueueParam.QParamDepth) {
    signalCondition(queue, QF);
  }
  queue.QueueCond.broadcast();
  return lsSUCCESS;
}

// One get; the caller holds the guard and the queue has its buffer.
ERC getLocked(QUEUE_INFO& queue, void* pElement) {
  if (queue.QueueCount == 0) {
    return -lsQUEUE_EMPTY;
  }
  bool bWasFull = queue.QueueCount >= queue.QueueParam.QParamDepth;
  std::memcpy(pElement, queue.ptrQueueGet, queue.QueueParam.QParamWidth);
  queue.ptrQueueGet = advance(queue, queue.ptrQueueGet);
  queue.QueueCount -= 1;
  if (bWasFull) {
    signalCondition(queue, QNF);
  }
  if (queue.QueueCount == 0) {
    signalCondition(queue, QE);
  }
  queue.QueueCond.broadcast();
  return lsSUCCESS;
}

enum class Direction { PUT, GET };

// Put or get, waiting while the queue is full (put) or empty (get); with a
// deadline the last result stands when it passes.
ERC transfer(QUEUE q, Direction eDir, void* pElement, bool bWait, const struct timespec* pDeadline) {
  if (!validQueue(q)) {
    return -lsQUEUE_INVALID;
  }
  QUEUE_INFO& queue = record(q);
  L_SYNC_ShownLock lock(queue.QueueMutex, queue.bLocked);
  if (!ensureBuffer(queue)) {
    return -lsQUEUE_INVALID;
  }
  ERC blocked = eDir == Direction::PUT ? -lsQUEUE_FULL : -lsQUEUE_EMPTY;
  for (;;) {
    ERC result = eDir == Direction::PUT ? putLocked(queue, pElement) : getLocked(queue, pElement);
    if (result != blocked || !bWait) {
      return result;
    }
    L_TASK_Deactivate();
    bool bInTime = lock.wait(queue.QueueCond, pDeadline);
    L_TASK_Activate();
    if (!bInTime) {
      // One last try: a change may have come with the deadline.
      return eDir == Direction::PUT ? putLocked(queue, pElement) : getLocked(queue, pElement);
    }
  }
}
}  // namespace

void QUEUE_Init() {
  // The records are built before main with the table's geometry.
  s_table.get();
}

ERC L_QUEUE_Define(QUEUE q, U32 u32Width, U32 u32Depth, U8* pBuffer, U32 u32Count) {
  if (!validQueue(q)) {
    return -lsQUEUE_INVALID;
  }
  QUEUE_INFO& queue = record(q);
  L_SYNC_ShownLock lock(queue.QueueMutex, queue.bLocked);
  ERC result = defineLocked(queue, u32Width, u32Depth, pBuffer, u32Count);
  queue.QueueCond.broadcast();
  return result;
}

ERC L_QUEUE_DefineSema(QUEUE q, SEMA sema, QUEUE_CONDITION eCondition) {
  if (!validQueue(q)) {
    return -lsQUEUE_INVALID;
  }
  if (static_cast<U32>(eCondition) >= CONDITIONS) {
    return -lsQCOND_INVALID;
  }
  if (sema < 0 || sema > static_cast<SEMA>(nsemas)) {
    return -lsSEMA_INVALID;
  }
  QUEUE_INFO& queue = record(q);
  L_SYNC_ShownLock lock(queue.QueueMutex, queue.bLocked);
  queue.QueueSemas[eCondition] = sema;
  return lsSUCCESS;
}

ERC L_QUEUE_Put(QUEUE q, const void* pElement) {
  return transfer(q, Direction::PUT, const_cast<void*>(pElement), false, nullptr);
}

ERC L_QUEUE_PutWait(QUEUE q, const void* pElement) {
  ERC result = transfer(q, Direction::PUT, const_cast<void*>(pElement), true, nullptr);
  return result == -lsQUEUE_INVALID ? result : lsSUCCESS;
}

ERC L_QUEUE_PutWaitTicks(QUEUE q, const void* pElement, TICKS n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, n);
  return QUEUE_PutWaitTimed(q, pElement, &deadline);
}

ERC L_QUEUE_PutWaitSeconds(QUEUE q, const void* pElement, U32 n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, n);
  return QUEUE_PutWaitTimed(q, pElement, &deadline);
}

ERC QUEUE_PutWaitTimed(QUEUE q, const void* pElement, const struct timespec* pDeadline) {
  return transfer(q, Direction::PUT, const_cast<void*>(pElement), true, pDeadline);
}

ERC L_QUEUE_Get(QUEUE q, void* pElement) { return transfer(q, Direction::GET, pElement, false, nullptr); }

ERC L_QUEUE_GetWait(QUEUE q, void* pElement) {
  ERC result = transfer(q, Direction::GET, pElement, true, nullptr);
  return result == -lsQUEUE_INVALID ? result : lsSUCCESS;
}

ERC L_QUEUE_GetWaitTicks(QUEUE q, void* pElement, TICKS n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, n);
  return QUEUE_GetWaitTimed(q, pElement, &deadline);
}

ERC L_QUEUE_GetWaitSeconds(QUEUE q, void* pElement, U32 n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, n);
  return QUEUE_GetWaitTimed(q, pElement, &deadline);
}

ERC QUEUE_GetWaitTimed(QUEUE q, void* pElement, const struct timespec* pDeadline) {
  return transfer(q, Direction::GET, pElement, true, pDeadline);
}

ERC L_QUEUE_Purge(QUEUE q) {
  if (!validQueue(q)) {
    return -lsQUEUE_INVALID;
  }
  QUEUE_INFO& queue = record(q);
  L_SYNC_ShownLock lock(queue.QueueMutex, queue.bLocked);
  if (queue.QueueCount == 0) {
    return lsSUCCESS;
  }
  bool bWasFull = queue.QueueCount >= queue.QueueParam.QParamDepth;
  queue.QueueCount = 0;
  queue.ptrQueueGet = queue.ptrQueuePut;
  if (bWasFull) {
    signalCondition(queue, QNF);
  }
  signalCondition(queue, QE);
  queue.QueueCond.broadcast();
  return lsSUCCESS;
}

S32 L_QUEUE_Inquire(QUEUE q) {
  if (!validQueue(q)) {
    return -lsQUEUE_INVALID;
  }
  QUEUE_INFO& queue = record(q);
  L_SYNC_ShownLock lock(queue.QueueMutex, queue.bLocked);
  return static_cast<S32>(queue.QueueCount);
}

void L_QUEUE_Debug() {
  log_me("queue information (%d total)", static_cast<int>(nqueues));
  for (U32 q = 1; q <= nqueues; ++q) {
    QUEUE_INFO& queue = s_table->queues[q];
    // The lock state is the one found on arrival; the record is copied
    // under the guard and written after it is released.
    const bool bLocked = queue.bLocked.load(std::memory_order_relaxed);
    QUEUE_PARAM param{};
    U32 u32Count = 0;
    std::array<SEMA, CONDITIONS> semas{};
    {
      L_SYNC_Lock lock(queue.QueueMutex);
      param = queue.QueueParam;
      u32Count = queue.QueueCount;
      semas = queue.QueueSemas;
    }
    log_me("  %02d %s: width %d depth %d count %d QNE %d QNF %d QF %d QE %d mutex.lock %d",
           static_cast<int>(q), get_queue_name(q), static_cast<int>(param.QParamWidth),
           static_cast<int>(param.QParamDepth), static_cast<int>(u32Count), static_cast<int>(semas[QNE]),
           static_cast<int>(semas[QNF]), static_cast<int>(semas[QF]), static_cast<int>(semas[QE]),
           bLocked ? 1 : 0);
  }
}
