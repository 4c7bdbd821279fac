// The CHIRP radar server task is left out of this unit: the entry ends its own
// task at once.
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

void T_RADAR_SERVER_CHIRP_vMain(void) {
  log_me("[%d] %s !!!!!!!!!!!!!!!!! TERMINATING CHIRP RADAR TASK  !!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n", __LINE__,
         __func__);
  L_TASK_Terminate(0);
}
