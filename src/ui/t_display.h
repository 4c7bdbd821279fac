// The display task (task 4, mailbox 4, published as "TDSP").
#pragma once

// The task's entry: publishes its mailbox, signals semaphore 170 last when
// its start is done, then serves its mailbox. Never returns.
void T_DISPLAY_vMain(void);
