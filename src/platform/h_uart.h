// Host layer of the serial channels, as the serial task uses them.
#pragma once

#include "platform/dd_uart.h"

typedef enum {
  UART_OFF = 1,
  UART_HALF_DUPLEX_RECEIVE = 2,
  UART_HALF_DUPLEX_TRANSMIT = 3,
  UART_FULL_DUPLEX = 4
} UART_MODE;

// Opens the channel, receive only; with a rate, sets it. The time of one
// 10-bit character in microseconds, 0 for rate 0 (the speed then stays).
U32 H_UART_u32Setup(U8 u8Port, U32 u32Baud, BOOLEAN bHalfDuplex);
// Sets the rate (0 does nothing); the character time as above.
U32 H_UART_u32SetBaudRate(U8 u8Port, U32 u32BaudRate);
// Transmit and receive enable by mode; another value does nothing.
void H_UART_vSetMode(U8 u8Port, UART_MODE mode);
// Sends one byte (dropped while transmit is off).
void H_UART_vPutChar(U8 u8Port, BYTE c);
// The next received byte, 255 when none (test DD_UART_bRxCharAvail first).
U16 H_UART_u16FetchRx(U8 u8Port);
// Closes the channel.
void H_UART_vShutdown(U8 u8Port);

// Gives the processor away between the tries of a wait that polls the
// serial channels' queues (the transfers' waits). As on the board it yields;
// in a test (the test clock on, or SONARHEAD_YIELD_SLEEP=1 in the
// environment, which the test programs set) it sleeps 100 us of the host's
// time instead, a sleep that is no kernel wait: the test clock stays where
// it is, as it does while the thread yields, and the wait no longer keeps a
// core busy while its peer (a program on a pseudo-terminal) answers.
void H_UART_vYield();
