// Fatal errors: the fatal-error log "FATAL.LOG" in the data directory and
// the trace. A reporting task calls U_RESET_vReset(FALSE, FALSE) after
// ERROR_error, which ends the process with status 10.
#pragma once

#include "kernel/l_types.h"

// Appends the local time (as ctime writes it) and "error: %s in %s at %d\n"
// to "FATAL.LOG", synchronised to storage before it returns, and writes the
// error line to the trace. A log that cannot be opened is reported on the
// trace; the error line still reaches it. Returns.
void ERROR_error(const char* pFilename, U32 u32LineNumber, const char* pDescription);

// Records the fatal error "rt_raise" and resets. Never returns.
[[noreturn]] void __rt_raise();
