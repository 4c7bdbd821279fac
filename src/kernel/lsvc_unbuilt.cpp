// Least entries of the tasks whose modules are not built yet: each traces
// that it is not built and returns, which ends its thread.
//
// Each task's owner removes its line here when it lands the real entry (the
// linker's duplicate-symbol error is the reminder).
#include "kernel/lsvc.h"
#include "kernel/l_utils.h"

#define SH_UNBUILT_TASK(entry) \
  void entry(void) { log_me("[%d]%s: not built yet", __LINE__, __func__); }

SH_UNBUILT_TASK(T_ACC_vMain)  // 24 ACCTASK
