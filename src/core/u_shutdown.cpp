// The orderly shutdown: every task with a published mailbox is asked in
// turn, the NVRAM task last so that its save follows everything else.
#include "core/u_shutdown.h"

#include <atomic>
#include <cstring>

#include "core/h_database.h"
#include "platform/error.h"
#include "platform/h_memory.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

std::atomic<U32> s_u32TaskWaitMs{U_SHUTDOWN_TASK_WAIT_MS};

GENERIC_MESSAGE* s_pNewMessage() {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
  if (p == nullptr) ERROR_error(__FILE__, __LINE__, "Out of messages in shutdown");
  std::memset(p, 0, sizeof(*p));
  p->Cmd = CMD_ID_SHUTDOWN;
  return p;
}

bool s_bInList(FOURCHARID id, const FOURCHARID* pList) {
  if (pList == nullptr) return false;
  for (; *pList != 0; ++pList) {
    if (*pList == id) return true;
  }
  return false;
}

}  // namespace

U_SHUTDOWN_ASK U_SHUTDOWN_eAskTask(MBOX mbox, GENERIC_MESSAGE* pMsg, U32 u32WaitMs) {
  MSGHEADER* pHdr = &pMsg->msghdr;
  // With every tracking place taken, any acknowledgement ends the wait, as
  // the bare semaphore would.
  const bool bTracked = L_MBOX_bTrackAck(pHdr) == TRUE;
  L_SEMA_SetPending(SEMA_SHUTDOWN_KEYB);
  if (L_MBOX_Send(mbox, pHdr, SHUTDOWN_PRIORITY, SEMA_SHUTDOWN_KEYB) != lsSUCCESS) {
    if (bTracked) L_MBOX_vUntrackAck(pHdr);
    return U_SHUTDOWN_NOT_POSTED;
  }
  const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  for (;;) {
    if (bTracked && L_MBOX_bAcked(pHdr)) {
      L_MBOX_vUntrackAck(pHdr);
      return U_SHUTDOWN_ACKNOWLEDGED;
    }
    ERC erc;
    if (u32WaitMs == 0) {
      erc = L_SEMA_Wait(SEMA_SHUTDOWN_KEYB);
    } else {
      const U64 u64Spent = L_CLOCK_qwGetTimeInMillis() - u64Start;
      if (u64Spent >= u32WaitMs) break;
      erc = L_SEMA_WaitTicks(SEMA_SHUTDOWN_KEYB, static_cast<TICKS>(u32WaitMs - u64Spent));
    }
    if (!bTracked && erc == lsSUCCESS) return U_SHUTDOWN_ACKNOWLEDGED;
    // Anything else (a late answer of an earlier task, a time-out) loops to
    // check this message and the time left.
  }
  // A late acknowledgement of this message must not be taken for a later
  // one's: keep nothing of it.
  if (bTracked) L_MBOX_vUntrackAck(pHdr);
  return U_SHUTDOWN_TIMED_OUT;
}

void U_SHUTDOWN_vSetTaskWaitForTest(U32 u32WaitMs) {
  s_u32TaskWaitMs.store(u32WaitMs != 0 ? u32WaitMs : U_SHUTDOWN_TASK_WAIT_MS);
}

void U_SHUTDOWN_vShutdown(FOURCHARID* pfcidNoKillList) {
  GENERIC_MESSAGE* pMsg = s_pNewMessage();
  MBOX mboxNvram = 0;
  bool bNvramFound = false;

  MULTI_FETCH_CONTROL_STRUCTURE control;
  std::memset(&control, 0, sizeof(control));
  control.cMatch = 'T';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (control.id == DBID_TNVR) {
      mboxNvram = static_cast<MBOX>(control.data.u32Val);
      bNvramFound = true;
      continue;
    }
    if (control.id == DBID_TKBD || s_bInList(control.id, pfcidNoKillList)) continue;
    const MBOX mbox = static_cast<MBOX>(control.data.u32Val);
    pMsg->Cmd = CMD_ID_SHUTDOWN;
    const U_SHUTDOWN_ASK e = U_SHUTDOWN_eAskTask(mbox, pMsg, s_u32TaskWaitMs.load());
    if (e == U_SHUTDOWN_TIMED_OUT) {
      log_me("[%d]%s: mailbox %d did not acknowledge", __LINE__, __func__, static_cast<int>(mbox));
      pMsg = s_pNewMessage();  // the slow task keeps the one it was given
    } else if (e == U_SHUTDOWN_NOT_POSTED) {
      log_me("[%d]%s: mailbox %d refused", __LINE__, __func__, static_cast<int>(mbox));
    }
  }
  if (bNvramFound) {
    pMsg->Cmd = CMD_ID_SHUTDOWN;
    if (U_SHUTDOWN_eAskTask(mboxNvram, pMsg, 0) != U_SHUTDOWN_NOT_POSTED) {
      H_MEMORY_vFree(pMsg);
      pMsg = nullptr;
    }
  }
  H_MEMORY_vFree(pMsg);
}
