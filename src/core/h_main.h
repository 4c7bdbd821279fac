// Main: turns the initialised kernel into the running system.
#pragma once

#include <atomic>

#include "kernel/l_types.h"

// Binds the task mailboxes to their semaphores and starts the tasks in their
// order; never returns.
void Main(void);

// Set by the start-up task once its own group of tasks runs; Main starts the
// remaining tasks only after it. Defined by the start-up task's module.
extern std::atomic<BOOLEAN> bStartupTaskInitialized;
