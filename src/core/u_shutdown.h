// The orderly shutdown of the running tasks.
#pragma once

#include "core/h_dbids.h"
#include "kernel/l_types.h"
#include "kernel/message.h"

// How long each task is given to acknowledge its CMD_ID_SHUTDOWN.
constexpr TICKS U_SHUTDOWN_TASK_WAIT_MS = 500;

// Tests only: the wait U_SHUTDOWN_vShutdown gives each task (0: the 500 ms
// again), so that a test of the acknowledgements does not depend on how
// busy the machine is.
void U_SHUTDOWN_vSetTaskWaitForTest(U32 u32WaitMs);

// Asks every task with a 'T' mailbox entry, in the database's order, to shut
// down (CMD_ID_SHUTDOWN, acknowledged on semaphore 103), giving each at most
// 500 ms; skips "TKBD" and the ids of the zero-ended list (none: no list).
// The NVRAM task is asked last and waited for without limit, so that its
// final save is complete when the call returns. Blocks.
void U_SHUTDOWN_vShutdown(FOURCHARID* pfcidNoKillList);

// Posts pMsg (a shutdown message that stays the caller's) to the mailbox with
// acknowledge semaphore 103 and waits for the acknowledgement of this very
// message: an earlier message's late acknowledgement does not end the wait.
// u32WaitMs 0 waits without limit. Also serves the keyboard task's own waits
// on 103.
enum U_SHUTDOWN_ASK : S32 {
  U_SHUTDOWN_ACKNOWLEDGED = 0,  // answered in time; the message is free again
  U_SHUTDOWN_TIMED_OUT = 1,     // posted, no answer: the message is the receiver's now
  U_SHUTDOWN_NOT_POSTED = 2,    // refused by the mailbox; the message stays the caller's
};
U_SHUTDOWN_ASK U_SHUTDOWN_eAskTask(MBOX mbox, GENERIC_MESSAGE* pMsg, U32 u32WaitMs);
