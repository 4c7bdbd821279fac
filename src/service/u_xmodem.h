// XMODEM-1K transfers with CRC-16 on one of the serial channels, through
// the serial task's queues (the module never touches the device). Both calls
// run in the caller's thread and return only when the transfer is over; one
// transfer runs at a time (RES_XMODEM, held for the whole transfer).
#pragma once

#include "kernel/l_types.h"
#include "platform/dd_uart.h"  // BYTE

// Puts the next piece of the stream (at most 1024 bytes) at the start of
// pBuffer and returns its length; 0 ends the stream.
typedef U32 TRANSMIT_BLOCK_FUNCTION(U8* pBuffer, void* pParam);
// Takes one accepted block of u32Count bytes (128 or 1024) at pBuffer. It is
// called once more after every transfer, whatever its outcome, with count 0
// and a null buffer, after RES_XMODEM has been released.
typedef void RECEIVE_BLOCK_FUNCTION(U32 u32Count, U8* pBuffer, void* pParam);

// The outcomes of the internal steps.
typedef enum {
  XMODEM_ABORT = 1,
  XMODEM_RETRY = 2,
  XMODEM_TIMEOUT = 3,
  XMODEM_STX = 4,
  XMODEM_SOH = 5,
  XMODEM_EOT = 6,
  XMODEM_CRC_ERROR = 7,
  XMODEM_OVERFLOW = 8,
  XMODEM_OK = 9
} XMODEM_STAT;

// Sends 1024-byte blocks on channel u8Port (0-2). With pfnBlock, pcBuffer (at
// least 1024 bytes) is refilled by it before each block and the size is not
// used; without, the first s32SizeOfBufferBytes bytes of pcBuffer are sent
// (one block of fill bytes for 0). TRUE when the receiver acknowledged the
// end of the transfer.
BOOLEAN U_XMODEM_bTransmit(U8 u8Port, BYTE* pcBuffer, S32 s32SizeOfBufferBytes,
                           TRANSMIT_BLOCK_FUNCTION* pfnBlock, void* pParam);

// Receives 128- and 1024-byte blocks on channel u8Port. *ps32SizeOfBufferBytes
// is the buffer's size on entry; with pfnBlock every block is received at the
// buffer's start and handed on, without one the blocks are stored one after
// another. On return it holds the bytes now in the buffer (with pfnBlock the
// last block's length), 0 when no block was accepted. TRUE when the sender
// ended the transfer with EOT, or went silent where its second EOT was due;
// FALSE when it failed or was cancelled. A failed receive cancels the
// transfer (unless the sender did) and returns only once the line has been
// quiet for a second (a minute at most), so that nothing more of the
// transfer is left for the channel's next reader.
BOOLEAN U_XMODEM_bReceive(U8 u8Port, BYTE* pcBuffer, S32* ps32SizeOfBufferBytes,
                          RECEIVE_BLOCK_FUNCTION* pfnBlock, void* pParam);

// Sends eight CAN bytes on the channel of the running transfer.
void U_XMODEM_vAbortReceive(void);

// The clock of the transfers' waits: pfnTicks reads the millisecond tick
// (also the millisecond clock of the pause between send attempts), pfnIdle
// runs whenever a wait finds nothing to do. The system's clock and a yield
// of the processor unless a test or fuzz target drives both; null puts the
// system's back.
typedef struct {
  U32 (*pfnTicks)(void);  // the tick now
  void (*pfnIdle)(void);  // a wait found the queue empty (or full)
} U_XMODEM_CLOCK;
void U_XMODEM_vSetClock(const U_XMODEM_CLOCK* pClock);
