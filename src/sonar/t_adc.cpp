// The ADC task (task 7, mailbox 7): the analogue readings are taken by the
// co-processor driver on the ping task's behalf, so this task only empties
// its mailbox. It publishes nothing and registers nothing.
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {
constexpr TICKS MAIL_WAIT_MS = 1000;
}

void T_ADC_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWaitTicks(M_ADC, MAIL_WAIT_MS);
    if (pMsg != nullptr) {
      H_MEMORY_vDumpMail(pMsg);
    }
  }
}
