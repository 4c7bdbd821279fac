// The serial task: owns the unit's three serial channels. It moves received
// bytes into each channel's receive queue and queued bytes out to the device,
// switches baud rates, and decides which task owns a channel: a free channel
// goes to the first claim (newest first) whose trigger character starts a
// line. Other tasks reach it only through the client calls of nmea/u_uart.h
// and the channel queues.
#pragma once

#include "kernel/l_types.h"
#include "kernel/message.h"
#include "platform/dd_uart.h"  // BYTE

// Channels 0-2; every request for a higher number is refused.
constexpr U8 T_UART_CHANNELS = 3;

// CMD_ID_CHANGE_BAUD_RATE: set a channel's rate (granted to the owner or on
// a free channel).
typedef struct {
  GENERIC_MESSAGE header;  // Cmd = CMD_ID_CHANGE_BAUD_RATE
  U32 baud_rate;           // the rate wanted
  U8 uart;                 // channel
  BOOLEAN flag;            // set by the serial task: TRUE when applied
} MSG_CHANGE_BAUD_RATE;

// CMD_ID_DISCONNECT: the owner gives its channel back.
typedef struct {
  GENERIC_MESSAGE header;  // Cmd = CMD_ID_DISCONNECT
  U8 channel;              // channel
  BOOLEAN flag;            // TRUE: fall back to 4800 baud, FALSE: to the initial rate
} MSG_DISCONNECT;

// CMD_ID_CAPTURE_CHANNEL: take a channel, or register a claim on it.
typedef struct {
  GENERIC_MESSAGE header;   // Cmd = CMD_ID_CAPTURE_CHANNEL
  U8 uart;                  // channel
  BYTE byteMatchCharacter;  // the character that must start a line (claims)
  SEMA semaphore;           // -1 take at once, 0 take if free, else the claim's notice
  BOOLEAN flag;             // set by the serial task: TRUE when granted
} MSG_CAPTURE_CHANNEL;

// The task entry (task 2, mailbox 2 published as "TURT"); never returns.
// Fatal errors: "TURT" already registered, no timer for the start period.
void T_UART_vMain(void);

// Moves what the driver holds for the channel into its receive queue, or
// drops it (start period, line search, no matching claim). Serial task only.
void T_UART_vHandleReceive(U8 u8Port);
// Writes the channel's queued bytes to the device; after shutdown empties
// both queues instead. Serial task only.
void T_UART_vHandleTransmit(U8 u8Port);
// Half-duplex channels: back to receive once everything is sent, else the
// fine timer is armed again. Also the fine timer's callback.
void T_UART_vHandleLineTurnAround(U8 u8Port);

// TRUE when channel 0-2 has an owner; FALSE for any other number.
BOOLEAN T_UART_bChannelIsOwned(U8 u8Channel);
// TRUE when channel 0-2 has an owner other than task; FALSE for a free
// channel, one task owns, and any other number.
BOOLEAN T_UART_bChannelIsOwnedByOther(U8 u8Channel, TASK task);
// The channel's transmit (bTxNotRx TRUE) or receive queue; -1 above 2.
QUEUE T_UART_nGetQueue(U8 u8Channel, BOOLEAN bTxNotRx);
// FALSE while the start period (the first 800 ms after the task started, in
// which every received byte is dropped) lasts.
BOOLEAN T_UART_bStartPeriodOver(void);
