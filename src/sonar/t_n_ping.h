// The ping task (task 12, mailbox 8): what other tasks
// call directly.
#pragma once

#include "kernel/l_types.h"

// Records the display task's standby request (TRUE entering, FALSE leaving).
// Pinging does not follow it: it is governed by "SSEN" and the system state.
// A one-byte store, callable from any thread.
void T_N_PING_vSonarStandbyMode(BOOLEAN bOn);
