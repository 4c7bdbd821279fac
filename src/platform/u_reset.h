// Reset of the unit: on this platform a reset ends the process with status
// 10; the start script decides what follows.
#pragma once

#include "kernel/l_types.h"

// Ends the process with status 10 through H_SHUTDOWN_vShutdown; both
// arguments are ignored on this platform. Never returns.
[[noreturn]] void U_RESET_vReset(BOOLEAN bUpload, BOOLEAN bBootROM);
