// Run-length coding of 4-bit values, the compressed form of the 4-bit icons.
//
// Stream: 4-bit values two per byte, high half first. The first nibble is the
// marker; then tokens: a value v (not the marker) once; marker, c (c < 8): a
// count n = c; marker, c, d (c >= 8): n = (c - 8) * 16 + d. After a count
// n < 3 the marker itself follows n + 1 times; after n >= 3 one more nibble
// v gives the value v n + 1 times.
#pragma once

#include <cstdint>

#include "kernel/l_types.h"

// Decoder state, owned by the caller.
typedef struct {
  const U8* pu8Data;    // the byte holding the next nibble
  BOOLEAN bHighNibble;  // TRUE when the next nibble is that byte's high half
  U8 u8Marker;          // the stream's marker value
  U8 u8Nibble;          // the value last returned (repeated during a run)
  int nRepeat;          // repetitions of u8Nibble still to return
} NIBBLE_RLE_STATE;

// Starts decoding the stream at pu8Data.
void U_RLE_NIBBLE_vInit(NIBBLE_RLE_STATE* pState, const U8* pu8Data);
// The next value (0-15). The stream is trusted: reading past its end is an
// error of the data.
U8 U_RLE_NIBBLE_u8GetNext(NIBBLE_RLE_STATE* pState);
// Decodes 2 * nLength values into nLength bytes (first value in the high half).
void U_RLE_NIBBLE_vDecompress(U8* pu8Long, const U8* pu8Short, int nLength);
// TRUE when the stream decodes to the 2 * nLength nibbles of pu8Long.
BOOLEAN U_RLE_NIBBLE_bVerify(const U8* pu8Long, const U8* pu8Short, int nLength);
// Codes the 2 * nLength nibbles of pu8Long (high half of each byte first)
// into pu8Short, which must hold nLength bytes. Returns the coded length in
// bytes (a final half byte counts as a whole one; 1 for an empty input), or
// -1 when the coding would not be shorter than the input.
int U_RLE_NIBBLE_nCompress(const U8* pu8Long, U8* pu8Short, int nLength);
