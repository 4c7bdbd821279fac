// The service-location daemon task is left out of this unit: the entry ends
// its own task at once.
#include <sys/syscall.h>
#include <unistd.h>

#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

void T_SLPD_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  L_TASK_Terminate(0);
}
