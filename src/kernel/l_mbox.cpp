// Mailboxes: priority-ordered message lists with a bound semaphore that
// fires on the change from empty to non-empty.
//
// Lock order: a mailbox's guard before a semaphore's guard (the bound
// semaphore is signalled while the guard is held).
#include "kernel/l_mbox.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_sync.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

constexpr time_t kDumpGuardWaitSeconds = 2;  // the dump's longest wait for a mailbox guard

struct MBOX_INFO {
  MSGHEADER* MboxHeadPtr;           // first message, none when empty
  std::atomic<SEMA> MboxSemaphore;  // bound semaphore, 0 for none
  pthread_mutex_t MboxMutex;        // guards the list (recursive)
  pthread_condattr_t MboxCondAttr;  // monotonic clock for MboxCond
  pthread_cond_t MboxCond;          // the list became non-empty
};

MBOX_INFO s_aMboxes[nmboxes + 1];  // index = mailbox number; 0 unused
std::once_flag s_onceInit;

// The records are created on first use as well, so that a post before
// MBOX_Init finds them.
void s_vCreate() {
  for (MBOX_INFO& r : s_aMboxes) {
    L_SYNC_vInitRecursive(&r.MboxMutex);
    L_SYNC_vInitMonotonicCond(&r.MboxCond, &r.MboxCondAttr);
    r.MboxHeadPtr = nullptr;
    r.MboxSemaphore = 0;
  }
}

MBOX_INFO* s_pMbox(MBOX m) {
  if (m < 1 || m > static_cast<MBOX>(nmboxes)) return nullptr;
  std::call_once(s_onceInit, s_vCreate);
  return &s_aMboxes[m];
}

// Holds a mailbox's guard for a scope; also released when a terminated
// task's thread unwinds from a wait.
class MboxGuard {
 public:
  explicit MboxGuard(MBOX_INFO* p) : m_p(p) { pthread_mutex_lock(&m_p->MboxMutex); }
  ~MboxGuard() { pthread_mutex_unlock(&m_p->MboxMutex); }
  MboxGuard(const MboxGuard&) = delete;
  MboxGuard& operator=(const MboxGuard&) = delete;

 private:
  MBOX_INFO* m_p;
};

// Counts the task as blocked for a scope.
struct Blocked {
  Blocked() { L_TASK_Deactivate(); }
  ~Blocked() { L_TASK_Activate(); }
};

MSGHEADER* s_pUnlinkFirst(MBOX_INFO* p) {
  MSGHEADER* pMsg = p->MboxHeadPtr;
  if (pMsg != nullptr) {
    p->MboxHeadPtr = pMsg->MsgNext;
    pMsg->MsgNext = nullptr;
  }
  return pMsg;
}

MSGHEADER* s_pReceiveWait(MBOX m, const struct timespec* pDeadline) {
  MBOX_INFO* p = s_pMbox(m);
  if (p == nullptr) return nullptr;
  L_TASK_vCancelPoint();
  MboxGuard guard(p);
  for (;;) {
    if (MSGHEADER* pMsg = s_pUnlinkFirst(p)) return pMsg;
    int nResult;
    {
      Blocked blocked;
      nResult = L_TASK_nWaitCancellable(&p->MboxCond, &p->MboxMutex, pDeadline);
    }
    if (nResult == ETIMEDOUT) return s_pUnlinkFirst(p);
  }
}

// Arms the acknowledge semaphore before the post, so that an old signal is
// not taken for this message's acknowledgement.
ERC s_Post(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack) {
  L_SEMA_SetPending(ack);
  return L_MBOX_Send(m, pMsg, priority, ack);
}

}  // namespace

void MBOX_Init(void) { std::call_once(s_onceInit, s_vCreate); }

ERC L_MBOX_DefineSema(MBOX m, SEMA s) {
  MBOX_INFO* p = s_pMbox(m);
  if (p == nullptr) return -lsMBOX_INVALID;
  if (s < 0 || s > static_cast<SEMA>(nsemas)) return -lsSEMA_INVALID;
  MboxGuard guard(p);
  p->MboxSemaphore = s;
  return lsSUCCESS;
}

ERC L_MBOX_Send(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack) {
  MBOX_INFO* p = s_pMbox(m);
  // A missing message is refused like a bad mailbox: nothing is posted.
  if (p == nullptr || pMsg == nullptr) return -lsMBOX_INVALID;
  pMsg->sema = ack;
  pMsg->MsgPriority = priority;
  pMsg->task = L_TASK_GetID(pthread_t{});

  MboxGuard guard(p);
  if (p->MboxHeadPtr == nullptr) {
    pMsg->MsgNext = nullptr;
    p->MboxHeadPtr = pMsg;
    const SEMA bound = p->MboxSemaphore.load();
    if (bound != 0) L_SEMA_Signal(bound);
    if (L_TCLOCK_bOn()) {
      L_TCLOCK_vWake(&p->MboxCond);
    } else {
      pthread_cond_broadcast(&p->MboxCond);
    }
  } else if (priority < p->MboxHeadPtr->MsgPriority) {
    pMsg->MsgNext = p->MboxHeadPtr;
    p->MboxHeadPtr = pMsg;
  } else {
    // After every message of smaller or equal priority: first in, first out
    // among equals.
    MSGHEADER* pAfter = p->MboxHeadPtr;
    while (pAfter->MsgNext != nullptr && pAfter->MsgNext->MsgPriority <= priority) {
      pAfter = pAfter->MsgNext;
    }
    pMsg->MsgNext = pAfter->MsgNext;
    pAfter->MsgNext = pMsg;
  }
  return lsSUCCESS;
}

ERC L_MBOX_SendWait(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack) {
  const ERC erc = s_Post(m, pMsg, priority, ack);
  return erc != lsSUCCESS ? erc : L_SEMA_Wait(ack);
}

ERC L_MBOX_SendWaitTicks(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack, TICKS n) {
  const ERC erc = s_Post(m, pMsg, priority, ack);
  return erc != lsSUCCESS ? erc : L_SEMA_WaitTicks(ack, n);
}

ERC L_MBOX_SendWaitSeconds(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack, U32 n) {
  const ERC erc = s_Post(m, pMsg, priority, ack);
  return erc != lsSUCCESS ? erc : L_SEMA_WaitSeconds(ack, static_cast<S32>(n));
}

MSGHEADER* L_MBOX_Receive(MBOX m) {
  MBOX_INFO* p = s_pMbox(m);
  if (p == nullptr) return nullptr;
  MboxGuard guard(p);
  return s_pUnlinkFirst(p);
}

MSGHEADER* L_MBOX_ReceiveWait(MBOX m) { return s_pReceiveWait(m, nullptr); }

MSGHEADER* L_MBOX_ReceiveWaitTicks(MBOX m, TICKS n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, n);
  return s_pReceiveWait(m, &deadline);
}

MSGHEADER* L_MBOX_ReceiveWaitSeconds(MBOX m, U32 n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, n);
  return s_pReceiveWait(m, &deadline);
}

MSGHEADER* MBOX_ReceiveWaitTimed(MBOX m, const struct timespec* pDeadline) {
  return s_pReceiveWait(m, pDeadline);
}

namespace {

struct ACK_TRACK {
  const MSGHEADER* pMsg;  // tracked message, none for a free place
  bool bAcked;            // its acknowledgement has come
};
// A leaf lock: taken for a few stores, never while another kernel guard is
// held by this code.
std::mutex s_ackGuard;
std::array<ACK_TRACK, 32> s_aAckTracks{};

ACK_TRACK* s_pFindTrack(const MSGHEADER* pMsg) {
  for (ACK_TRACK& t : s_aAckTracks) {
    if (t.pMsg == pMsg) return &t;
  }
  return nullptr;
}

}  // namespace

void L_MBOX_AckMessage(MSGHEADER* pMsg) {
  if (pMsg == nullptr) return;
  // Once marked, the message is the sender's again (it may post it at once
  // to the next task), so nothing of it is read after the mark.
  const SEMA ack = pMsg->sema;
  {
    // Marked before the signal, so that a woken sender finds the mark.
    std::lock_guard<std::mutex> lock(s_ackGuard);
    if (ACK_TRACK* p = s_pFindTrack(pMsg)) p->bAcked = true;
  }
  L_SEMA_Signal(ack);
}

BOOLEAN L_MBOX_bTrackAck(const MSGHEADER* pMsg) {
  if (pMsg == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(s_ackGuard);
  ACK_TRACK* p = s_pFindTrack(pMsg);
  if (p == nullptr) p = s_pFindTrack(nullptr);
  if (p == nullptr) return FALSE;
  *p = ACK_TRACK{pMsg, false};
  return TRUE;
}

BOOLEAN L_MBOX_bAcked(const MSGHEADER* pMsg) {
  if (pMsg == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(s_ackGuard);
  const ACK_TRACK* p = s_pFindTrack(pMsg);
  return (p != nullptr && p->bAcked) ? TRUE : FALSE;
}

void L_MBOX_vUntrackAck(const MSGHEADER* pMsg) {
  if (pMsg == nullptr) return;
  std::lock_guard<std::mutex> lock(s_ackGuard);
  if (ACK_TRACK* p = s_pFindTrack(pMsg)) *p = ACK_TRACK{nullptr, false};
}

void L_MBOX_Debug(void) {
  std::call_once(s_onceInit, s_vCreate);
  log_me("mbox information (%d total)", static_cast<int>(nmboxes));
  struct QUEUED {
    SEMA sema;
    PRIORITY priority;
    TASK task;
  };
  std::vector<QUEUED> queued;
  for (MBOX m = 1; m <= static_cast<MBOX>(nmboxes); ++m) {
    MBOX_INFO& r = s_aMboxes[m];
    const int nLock = __atomic_load_n(&r.MboxMutex.__data.__lock, __ATOMIC_RELAXED);  // as found
    const SEMA sema = r.MboxSemaphore.load();
    // The list is copied under the guard and written after it is released,
    // so that no output (which may block) happens under it. A dump must not
    // hang on a guard that a stuck task holds: after a bounded wait the
    // messages are left out, since a list changing under the walk could lead
    // anywhere.
    queued.clear();
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kDumpGuardWaitSeconds;
    const bool bListed = pthread_mutex_timedlock(&r.MboxMutex, &deadline) == 0;
    if (bListed) {
      for (const MSGHEADER* pMsg = r.MboxHeadPtr; pMsg != nullptr; pMsg = pMsg->MsgNext) {
        queued.push_back(QUEUED{pMsg->sema, pMsg->MsgPriority, pMsg->task});
      }
      pthread_mutex_unlock(&r.MboxMutex);
    }
    log_me("  %02d %s: sema #%d (%s) mutex.lock %d", static_cast<int>(m),
           get_mailbox_name(static_cast<U32>(m)), static_cast<int>(sema),
           get_semaphore_name(static_cast<U32>(sema)), nLock);
    if (!bListed) {
      log_me("    (messages not shown: the mailbox is in use)");
      continue;
    }
    int i = 1;
    for (const QUEUED& q : queued) {
      log_me("    msg #%d: sema %d (%s) priority %d task %d (%s)", i++, static_cast<int>(q.sema),
             get_semaphore_name(static_cast<U32>(q.sema)), static_cast<int>(q.priority),
             static_cast<int>(q.task), get_task_name(static_cast<U32>(q.task)));
    }
  }
}
