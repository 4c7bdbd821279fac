// The framing both services of serial channel 2 read their commands in: '#',
// one command letter looked up in the service's table of {handler, letter,
// has-data flag}, for a letter with data the characters up to a carriage
// return or line feed (at most 511 of them), then the carriage return or line
// feed. The reader keeps the frame's state and its data; what a service does
// as a frame begins, with an unknown letter, a complete frame or a dropped
// one is the service's own.
#pragma once

#include "kernel/l_types.h"

// A service's command: the handler, its letter (case counts) and whether the
// frame carries data. The handler takes the data (a zero-ended text) and
// returns FALSE when the service is to stop reading the link.
typedef BOOLEAN U_FRAME_FUNCTION(U8* pu8Buffer);
struct U_FRAME_COMMAND {
  U_FRAME_FUNCTION* pFunction;  // the handler
  U8 u8FunctionCode;            // the command letter (case counts)
  BOOLEAN bHasData;             // the frame carries data up to its end
};

typedef enum { RX_WAIT_PREFIX = 1, RX_WAIT_COMMAND = 2, RX_WAIT_DATA = 3, RX_WAIT_CR = 4 } RX_STATE;

// A data buffer holds 511 characters and the zero after them.
constexpr U32 U_FRAME_BUFFER_BYTES = 512;
constexpr U32 U_FRAME_MAX_DATA_CHARACTERS = U_FRAME_BUFFER_BYTES - 1;

// What one character did to the frame.
typedef enum {
  FRAME_NOTHING,   // nothing to act on (a character outside a frame, or data taken)
  FRAME_BEGUN,     // '#': a frame begins
  FRAME_LETTER,    // a letter of the table: u8Row is its row
  FRAME_UNKNOWN,   // a letter not in the table: the frame is over
  FRAME_COMPLETE,  // the frame is whole (its end, or data that found the buffer full)
  FRAME_DROPPED,   // a letter without data followed by anything but its end
} U_FRAME_EVENT;

struct U_FRAME_READER {
  RX_STATE eState = RX_WAIT_PREFIX;
  U8 u8Row = 0;           // the row of the frame's letter
  U8* pBuffer = nullptr;  // the data buffer the service gave, U_FRAME_BUFFER_BYTES long
  U8* pIn = nullptr;      // the next free character in it
};

// The row of the letter in the table of nRows commands, nRows when it has
// none.
U8 U_FRAME_u8FetchCommand(const U_FRAME_COMMAND* pTable, U8 nRows, U8 u8Letter);

// Takes one character. A letter with data needs a buffer: the service sets
// it with U_FRAME_vSetBuffer before the next character, at FRAME_BEGUN or
// FRAME_LETTER. A character that finds the buffer full completes the
// frame and is not stored.
U_FRAME_EVENT U_FRAME_eTake(U_FRAME_READER* pReader, const U_FRAME_COMMAND* pTable, U8 nRows, U8 u8Char);

// Gives the reader an empty data buffer of U_FRAME_BUFFER_BYTES.
void U_FRAME_vSetBuffer(U_FRAME_READER* pReader, U8* pBuffer);
