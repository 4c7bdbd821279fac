// The view task (task 5, mailbox 5, published as "TVUE").
#pragma once

// The task's entry: publishes its mailbox and serves it and the redraw
// requests (semaphore 104). Never returns.
void T_VIEW_vMain(void);
