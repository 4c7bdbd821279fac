// Serial driver: three raw channels on the board's serial devices, each
// with a reader thread that moves received bytes into a 256-byte ring and
// signals the channel's receive semaphore per byte. The ring never drops a
// byte: a full ring makes the reader wait for the consumer. Ports above 2
// are ignored by every call.
#pragma once

#include "kernel/l_types.h"

// Opens the channel's device (if closed) in raw mode, 8 data bits, and
// starts its reader thread; a device that cannot be opened leaves the
// channel closed.
void DD_UART_vInit(U8 u8Port);
// Sets the speed of an open channel; a rate not in the table (300 to
// 115200) changes nothing.
void DD_UART_vChangeBaudRate(U8 u8Port, U32 u32Baud);
// Transmit enable (kept also for a closed channel) and receiver enable.
void DD_UART_vTxRxEnable(U8 u8Port, BOOLEAN bTransmit, BOOLEAN bReceive);
// Writes the byte while transmit is enabled on an open channel; else drops it.
void DD_UART_vSendByte(U8 u8Port, BYTE c);
// The next received byte; 255 also for an empty ring or a closed channel.
U8 DD_UART_u8Getch(U8 u8Port);
// TRUE when the channel is open and holds a received byte.
BOOLEAN DD_UART_bRxCharAvail(U8 u8Port);
// Bytes still in the device's output queue; 0 for a closed channel.
U32 DD_UART_u32FetchTxCount(U8 u8Port);
// TRUE when the output queue is empty or the channel closed.
BOOLEAN DD_UART_bIsTxShifterEmpty(U8 u8Port);
BOOLEAN DD_UART_bTxComplete(U8 u8Port);
// Always TRUE.
BOOLEAN DD_UART_bTxBufferEmpty(U8 u8Port);
// Always 0.
U8 DD_UART_u8GetRxStatus(U8 u8Port);
U32 DD_UART_u32ReadReceiveError(U8 u8Port);
// Always TRUE.
BOOLEAN DD_UART_bIsRxIntEnabled(U8 u8Port);
// Closes the channel; its reader thread ends on its next read.
void DD_UART_vKill(U8 u8Port);
// The number of received bytes waiting in the ring.
U32 DD_UART_u32RxCount(U8 u8Port);
