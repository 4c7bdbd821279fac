// The transducer identification task is left out of this unit: the entry ends
// its own task at once.
#include "kernel/l_task.h"
#include "kernel/lsvc.h"

void T_XDUCERID_vMain(void) { L_TASK_Terminate(0); }
