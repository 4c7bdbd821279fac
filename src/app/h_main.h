// Main: turns the initialised kernel into the running system.
#pragma once

#include "kernel/l_types.h"
#include "kernel/lsvc.h"

// Binds the task mailboxes to their semaphores and starts the tasks in their
// order; never returns.
void Main(void);

// TRUE once Main has started every task of its own (the start-up task's
// group is started by that task). Any thread may ask.
BOOLEAN H_MAIN_bAllTasksStarted(void);

// The entry function of every task of the table (index = task - 1), from
// the entry column of kernel/lsvc.def. Every program that carries the whole
// unit hands it to the kernel before main runs (see h_main.cpp).
extern const TASK_ENTRY H_MAIN_apTaskEntries[ntasks];
