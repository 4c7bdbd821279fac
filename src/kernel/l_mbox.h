// Mailboxes: lists of messages in priority order (first in, first out among
// equals). A mailbox's bound semaphore fires when the mailbox changes from
// empty to non-empty, so its owner takes messages until none is left.
#pragma once

#include <ctime>

#include "kernel/l_types.h"
#include "kernel/message.h"

// Creates the 81 mailbox records, all empty and unbound; run once by main.
void MBOX_Init(void);

// Binds semaphore s to the mailbox (0 unbinds). 0, -28 for a mailbox outside
// 1-81, -2 for a semaphore outside 0-317.
ERC L_MBOX_DefineSema(MBOX m, SEMA s);

// Posts a message with its priority and acknowledge semaphore (0: none).
// 0, or -28 for a bad mailbox (the message then stays the caller's).
ERC L_MBOX_Send(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack);

// Arms the acknowledge semaphore, posts, and waits for the acknowledgement:
// without limit, at most n milliseconds or n seconds (-1 on time-out).
// Returns the post's error or the wait's result.
ERC L_MBOX_SendWait(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack);
ERC L_MBOX_SendWaitTicks(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack, TICKS n);
ERC L_MBOX_SendWaitSeconds(MBOX m, MSGHEADER* pMsg, PRIORITY priority, SEMA ack, U32 n);

// Takes the first message; none at once when the mailbox is empty or the
// number is bad.
MSGHEADER* L_MBOX_Receive(MBOX m);
// Takes the first message, waiting while the mailbox is empty; none only for
// a bad number.
MSGHEADER* L_MBOX_ReceiveWait(MBOX m);
// As the wait, but none when n milliseconds, n seconds or the absolute
// deadline on the monotonic clock pass first.
MSGHEADER* L_MBOX_ReceiveWaitTicks(MBOX m, TICKS n);
MSGHEADER* L_MBOX_ReceiveWaitSeconds(MBOX m, U32 n);
MSGHEADER* MBOX_ReceiveWaitTimed(MBOX m, const struct timespec* pDeadline);

// Signals the message's acknowledge semaphore (after marking it acknowledged
// when it is tracked, below).
void L_MBOX_AckMessage(MSGHEADER* pMsg);

// Acknowledgement tracking, for a sender that has several messages out on one
// acknowledge semaphore and must tell whose acknowledgement woke it (a late
// answer of an earlier receiver must not end the wait for a later one).
// Track before posting; Acked is TRUE once the message was acknowledged;
// Untrack when done. FALSE from Track when all 32 places are taken.
BOOLEAN L_MBOX_bTrackAck(const MSGHEADER* pMsg);
BOOLEAN L_MBOX_bAcked(const MSGHEADER* pMsg);
void L_MBOX_vUntrackAck(const MSGHEADER* pMsg);

// Writes the mailbox dump to the trace.
void L_MBOX_Debug(void);
