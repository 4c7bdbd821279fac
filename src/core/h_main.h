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

// TRUE once Main has started every task of its own (the start-up task's
// group is started by that task). Any thread may ask.
BOOLEAN H_MAIN_bAllTasksStarted(void);
