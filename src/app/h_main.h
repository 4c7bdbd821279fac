// Main: turns the initialised kernel into the running system.
#pragma once

#include "kernel/l_types.h"

// Binds the task mailboxes to their semaphores and starts the tasks in their
// order; never returns.
void Main(void);

// TRUE once Main has started every task of its own (the start-up task's
// group is started by that task). Any thread may ask.
BOOLEAN H_MAIN_bAllTasksStarted(void);
