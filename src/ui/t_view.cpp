// The view task's start and its mailbox; the layer list and the refresh
// join it.
#include "ui/t_view.h"

#include "core/error.h"
#include "core/h_database.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

void T_VIEW_vMain(void) {
  log_me("[%d]%s: start", __LINE__, __func__);
  if (H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr,
                                      DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the View Task Mailbox");
  }
  static const SEMA s_aWaitList[] = {SEMA_MBOX_VIEW, SEMA_VIEW_UPDATE, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(s_aWaitList) != SEMA_MBOX_VIEW) continue;
    MSGHEADER* pMsg;
    while ((pMsg = L_MBOX_Receive(M_VIEW)) != nullptr) H_MEMORY_vDumpMail(pMsg);
  }
}
