// The serial task's client calls, run in the caller's thread. Each request
// goes by mail to the serial task found through "TURT"; none waits for an
// answer (a request that is refused changes nothing).
#pragma once

#include "kernel/l_types.h"
#include "platform/dd_uart.h"  // BYTE

// Claims channel u8Port: semaphore -1 takes it at once, 0 takes it if free,
// any other registers a claim that wins the free channel when a line starts
// with byteMatchChar, signalling the semaphore. FALSE when the channel is
// above 2, "TURT" is missing or not valid, or the mailing fails.
BOOLEAN U_UART_bRegisterForChannel(U8 u8Port, BYTE byteMatchChar, SEMA semaphore);
// Takes channel u8Port if it is free (a capture with semaphore 0).
BOOLEAN U_UART_bAllocateChannel(U8 u8Port);
// Gives the channel back: 4800 baud with bForce4800, else its initial rate.
BOOLEAN U_UART_bReleaseChannel(U8 u8Port, BOOLEAN bForce4800);
// Asks for a new rate on the channel (applied for its owner or on a free
// channel).
BOOLEAN U_UART_bChangeBaudRate(U8 u8Port, U32 u32BaudRate);
// TRUE when the serial task has published a valid mailbox.
BOOLEAN U_UART_bSerialTaskRuns(void);

// TRUE when a task other than the caller owns channel u8Port (0-2): the
// channel, its queues and its rate are then that task's alone.
BOOLEAN U_UART_bOwnedByOther(U8 u8Port);

// Queues nSize bytes for transmission on channel u8Port (none for 0 or
// less), waiting without spinning while the queue is full. A channel that
// another task owns carries only its owner's bytes: nothing is queued and
// the result is FALSE. FALSE also for a channel above 2, and when the queue
// stays full while the serial task has no valid "TURT" (nobody would ever
// empty it).
BOOLEAN U_UART_bTransmitData(U8 u8Port, const char* pcData, S32 nSize);
