// The processing task.
#include "sonar/t_n_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"

const U32 g_u32SpeedOfSoundInWater = 1463;

void T_N_PROCESS_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_PROCESS);
    if (pMsg == nullptr) {
      continue;
    }
    const auto* pGeneric = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
    if (pGeneric->Cmd == CMD_ID_SONAR_PROCESS_PING) {
      PING_DESCRIPTOR* pPing = reinterpret_cast<const PING_MESSAGE*>(pMsg)->pReturnDescriptor;
      if (pPing != nullptr) {
        L_QUEUE_Put(Q_PING, &pPing);
      }
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}
