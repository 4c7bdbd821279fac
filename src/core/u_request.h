// Requests from client calls to a task: the task's published mailbox, a
// cleared request from the message heap, and the mailing that frees what
// the mailbox refuses.
#pragma once

#include <cstring>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/message.h"

// The mailbox a task published under its entry, or 0 while it has published
// none (or its entry is not valid).
inline MBOX U_REQUEST_mboxPublished(FOURCHARID fcidEntry) {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(fcidEntry, &u32Mbox, &bValid, nullptr) || !bValid) return 0;
  return static_cast<MBOX>(u32Mbox);
}

// A request of T from the heap, cleared (the heap does not clear its blocks),
// with its command set.
template <typename T>
T* U_REQUEST_pNew(CMD_ID cmd) {
  auto* pMsg = static_cast<T*>(H_MEMORY_pvMalloc(sizeof(T)));
  std::memset(static_cast<void*>(pMsg), 0, sizeof(T));
  pMsg->header.Cmd = cmd;
  return pMsg;
}

// Mails a request at normal priority. One the mailbox refuses was never sent:
// it is freed here and the caller is told FALSE.
inline BOOLEAN U_REQUEST_bMail(MBOX mbox, GENERIC_MESSAGE* pMsg) {
  if (L_MBOX_Send(mbox, &pMsg->msghdr, NORMAL_PRIORITY, 0) == lsSUCCESS) return TRUE;
  H_MEMORY_vFree(pMsg);
  return FALSE;
}
