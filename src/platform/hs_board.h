// Stand-ins of the small board devices. Where the scratch root holds a
// regular file in the place of a device node, the driver asks this module
// what the device would do:
// - buzzer: the file is a record, one line per open, write and close of the
//   device, each with the time of the monotonic clock ("12.345 open",
//   "12.346 write 2999", "12.846 close"); a tone sounds from its write to
//   the next close;
// - paddle-wheel counter: the file holds the running pulse count as decimal
//   text (what a test or a person writes there), read from its start on
//   every read, so the device never reports end of file;
// - keypad: a FIFO in the place of the input-event device carries native
//   input-event records written by a test or a person.
#pragma once

#include "kernel/l_types.h"

// TRUE when fd is a regular file (a stand-in), FALSE for a device node.
bool HS_BOARD_bIsStandIn(int fd);

// Appends "<seconds>.<milliseconds> <zEvent>" and a newline to the buzzer
// record open on fd; with bValue the value follows the event word.
void HS_BOARD_vRecordBuzzer(int fd, const char* zEvent, bool bValue, S32 s32Value);

// Reads the decimal number the file on fd holds, from its start: digits
// only, with blanks (spaces, tabs) before and after and one line end
// ("\n" or "\r\n") allowed. FALSE for anything else (empty, a sign, other
// characters, a second line, a number above u64Max or too long for a line).
bool HS_BOARD_bReadDecimal(int fd, U64 u64Max, U64* pu64Value);

// The running count of the pulse-counter file on fd (HS_BOARD_bReadDecimal,
// taken modulo 2^32 as the device's 32-bit counter wraps): 4 (the bytes of a
// count, as the device delivers), or -1 when the file holds no count.
int HS_BOARD_nReadPulseCount(int fd, U32* pu32Count);

// Opens the keypad FIFO at zHostPath (a path of the host, already mapped)
// for reading without waiting for a writer, and keeps a writing end of its
// own open for the rest of the run, so that a writer closing it never ends
// the reader with an end of file. The read descriptor blocks as a device
// does; -1 when the FIFO cannot be opened.
int HS_BOARD_nOpenKeypadFifo(const char* zHostPath);
