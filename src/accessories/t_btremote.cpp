// The wireless-remote task. What the remote's keys and reports mean comes
// with the remote's own features; until then the task takes every message
// off its mailbox and disposes of it (a shutdown request is acknowledged
// that way), so that the receiver's heartbeats never fill the heap.
#include "accessories/t_btremote.h"

#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

void T_BTREMOTE_vMain(void) {
  log_me("[%d]%s: started", __LINE__, __func__);
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_BTREMOTE);
    MSGHEADER* pHeader;
    while ((pHeader = L_MBOX_Receive(M_BT_REMOTE)) != nullptr) H_MEMORY_vDumpMail(pHeader);
  }
}
