// The network message tasks are left out of this unit: each entry ends its own
// task at once.
#include "kernel/l_task.h"
#include "kernel/lsvc.h"

void T_GMSG_vMain(void) { L_TASK_Terminate(0); }
void T_GMSG_vSocketMain(void) { L_TASK_Terminate(0); }
void T_GMSG_vTestMain(void) { L_TASK_Terminate(0); }
