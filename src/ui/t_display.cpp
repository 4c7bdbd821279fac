// The display task's start and its mailbox. The palette and back-light
// following the system state join it with the frame-buffer driver.
#include "ui/t_display.h"

#include "core/error.h"
#include "core/h_database.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

void T_DISPLAY_vMain(void) {
  log_me("[%d]%s: start", __LINE__, __func__);
  if (H_DATABASE_bUpdateEverythingU32(DBID_TDSP, M_DISPLAY, P_NORMAL, D_MAILBOX, nullptr,
                                      DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Display Task Mailbox");
  }
  // The start-up task waits on this before it starts the view task.
  L_SEMA_Signal(SEMA_DISPINIT_COMPLETE);

  static const SEMA s_aWaitList[] = {SEMA_MBOX_DISPLAY, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(s_aWaitList) != SEMA_MBOX_DISPLAY) continue;
    MSGHEADER* pMsg;
    while ((pMsg = L_MBOX_Receive(M_DISPLAY)) != nullptr) H_MEMORY_vDumpMail(pMsg);
  }
}
