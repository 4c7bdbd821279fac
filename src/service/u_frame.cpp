// The framing of channel 2's command services.
#include "service/u_frame.h"

// Scans the table from row 0, so a letter listed twice always resolves to its first row; the
// result nRows can never be a real row, which is how callers tell "not found".
U8 U_FRAME_u8FetchCommand(const U_FRAME_COMMAND* pTable, U8 nRows, U8 u8Letter) {
  for (U8 i = 0; i < nRows; ++i) {
    if (pTable[i].u8FunctionCode == u8Letter) return i;
  }
  return nRows;
}

void U_FRAME_vSetBuffer(U_FRAME_READER* pReader, U8* pBuffer) {
  pReader->pBuffer = pBuffer;
  pReader->pIn = pBuffer;
}

U_FRAME_EVENT U_FRAME_eTake(U_FRAME_READER* pReader, const U_FRAME_COMMAND* pTable, U8 nRows, U8 u8Char) {
  const bool bEnd = u8Char == '\r' || u8Char == '\n';
  switch (pReader->eState) {
    case RX_WAIT_PREFIX:
      if (u8Char != '#') return FRAME_NOTHING;
      pReader->eState = RX_WAIT_COMMAND;
      return FRAME_BEGUN;
    case RX_WAIT_COMMAND:
      pReader->u8Row = U_FRAME_u8FetchCommand(pTable, nRows, u8Char);
      if (pReader->u8Row == nRows) {
        pReader->eState = RX_WAIT_PREFIX;
        return FRAME_UNKNOWN;
      }
      // The has-data flag decides whether the letter is followed by data or must be followed
      // straight away by its carriage return or line feed.
      pReader->eState = pTable[pReader->u8Row].bHasData ? RX_WAIT_DATA : RX_WAIT_CR;
      return FRAME_LETTER;
    case RX_WAIT_DATA:
      // The length test comes before the store, so at most 511 characters go in and the zero after
      // each one still fits in the 512 bytes; the 512th character completes the frame and is lost.
      // A '#' here is stored as data, and pIn is never reset here, so each frame needs a fresh
      // U_FRAME_vSetBuffer.
      if (bEnd || pReader->pIn - pReader->pBuffer >= static_cast<long>(U_FRAME_MAX_DATA_CHARACTERS)) {
        pReader->eState = RX_WAIT_PREFIX;
        return FRAME_COMPLETE;
      }
      *pReader->pIn++ = u8Char;
      *pReader->pIn = 0;
      return FRAME_NOTHING;
    case RX_WAIT_CR:
      pReader->eState = RX_WAIT_PREFIX;
      // Any character ends a frame without data; a '#' here is dropped and does not open a new
      // frame.
      return bEnd ? FRAME_COMPLETE : FRAME_DROPPED;
  }
  return FRAME_NOTHING;
}
