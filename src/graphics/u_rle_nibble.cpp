// Nibble run-length decoder and coder.
#include "graphics/u_rle_nibble.h"

#include <array>
#include <cstring>

namespace {

// Counts up to 127 fit the two-nibble form: 8 + 127 / 16 = 15 and 127 % 16 = 15.
constexpr int MAX_RUN = 128;

U8 u8ReadNibble(NIBBLE_RLE_STATE* pState) {
  U8 v;
  if (pState->bHighNibble) {
    v = *pState->pu8Data >> 4;
    pState->bHighNibble = FALSE;
  } else {
    v = *pState->pu8Data & 0x0F;
    pState->pu8Data++;
    pState->bHighNibble = TRUE;
  }
  return v;
}

// Even i is the high half of byte i / 2, and odd i the low half.
U8 u8NibbleOf(const U8* pu8, int i) { return (i % 2 == 0) ? pu8[i / 2] >> 4 : pu8[i / 2] & 0x0F; }

// Writes nibbles into the output; stops counting as written once the output
// would reach the input's size, since the coder then gives up.
struct NIBBLE_WRITER {
  U8* pu8Out;
  int nWritten;  // nibbles written
  int nLimit;    // nibbles the output may hold
  bool bFull;

  // Only the addressed half of the byte is replaced, so the other half keeps what the buffer held.
  // At the limit nothing is written and bFull records the loss.
  void vPut(U8 v) {
    if (nWritten >= nLimit) {
      bFull = true;
      return;
    }
    U8& b = pu8Out[nWritten / 2];
    b = (nWritten % 2 == 0) ? U8((v << 4) | (b & 0x0F)) : U8((b & 0xF0) | v);
    nWritten++;
  }
};

}  // namespace

void U_RLE_NIBBLE_vInit(NIBBLE_RLE_STATE* pState, const U8* pu8Data) {
  pState->pu8Data = pu8Data;
  pState->u8Marker = pu8Data[0] >> 4;
  // The marker is taken straight from the high half of byte 0, so the first read starts at its low
  // half and then moves on.
  pState->bHighNibble = FALSE;
  pState->u8Nibble = 0;
  pState->nRepeat = 0;
}

U8 U_RLE_NIBBLE_u8GetNext(NIBBLE_RLE_STATE* pState) {
  if (pState->nRepeat > 0) {
    pState->nRepeat--;
    // During a run the stored value comes back once per remaining repeat.
    return pState->u8Nibble;
  }
  pState->u8Nibble = u8ReadNibble(pState);
  if (pState->u8Nibble != pState->u8Marker) return pState->u8Nibble;
  U8 c = u8ReadNibble(pState);
  int n = c;
  // The two-nibble count: c = 9 and d = 4 give n = 1 * 16 + 4 = 20, so 21 values in all.
  if (c >= 8) n = (c - 8) * 16 + u8ReadNibble(pState);
  pState->nRepeat = n;
  // For n < 3 the marker is returned now and n more times, which is n + 1 markers. Otherwise the
  // value nibble follows and is returned n + 1 times in the same way.
  if (n < 3) {
    pState->u8Nibble = pState->u8Marker;
  } else {
    pState->u8Nibble = u8ReadNibble(pState);
  }
  return pState->u8Nibble;
}

void U_RLE_NIBBLE_vDecompress(U8* pu8Long, const U8* pu8Short, int nLength) {
  NIBBLE_RLE_STATE state;
  U_RLE_NIBBLE_vInit(&state, pu8Short);
  for (int i = 0; i < nLength; i++) {
    U8 hi = U_RLE_NIBBLE_u8GetNext(&state);
    U8 lo = U_RLE_NIBBLE_u8GetNext(&state);
    pu8Long[i] = U8((hi << 4) | lo);
  }
}

// The compare stops at the first mismatch, so only as much of the stream is read as the matching
// prefix needs.
BOOLEAN U_RLE_NIBBLE_bVerify(const U8* pu8Long, const U8* pu8Short, int nLength) {
  NIBBLE_RLE_STATE state;
  U_RLE_NIBBLE_vInit(&state, pu8Short);
  for (int i = 0; i < 2 * nLength; i++) {
    if (U_RLE_NIBBLE_u8GetNext(&state) != u8NibbleOf(pu8Long, i)) return FALSE;
  }
  return TRUE;
}

int U_RLE_NIBBLE_nCompress(const U8* pu8Long, U8* pu8Short, int nLength) {
  // A negative nLength counts as an empty input.
  const int nNibbles = 2 * (nLength > 0 ? nLength : 0);
  std::array<int, 16> counts{};
  for (int i = 0; i < nNibbles; i++) counts[u8NibbleOf(pu8Long, i)]++;
  U8 marker = 0;
  for (U8 v = 1; v < 16; v++) {
    if (counts[v] < counts[marker]) marker = v;
  }
  // An empty input still gets its marker byte.
  NIBBLE_WRITER w = {pu8Short, 0, nNibbles > 0 ? nNibbles : 2, false};
  w.vPut(marker);
  int i = 0;
  while (i < nNibbles && !w.bFull) {
    const U8 v = u8NibbleOf(pu8Long, i);
    int run = 1;
    while (i + run < nNibbles && run < MAX_RUN && u8NibbleOf(pu8Long, i + run) == v) run++;
    if (run >= 4) {
      const int count = run - 1;
      w.vPut(marker);
      // A count up to 7 is one nibble below 8. A larger count is 8 + high part, then the low part.
      if (count <= 7) {
        w.vPut(U8(count));
      } else {
        w.vPut(U8(8 + count / 16));
        w.vPut(U8(count % 16));
      }
      w.vPut(v);
    } else if (v != marker) {
      for (int k = 0; k < run; k++) w.vPut(v);
    } else {
      w.vPut(marker);
      w.vPut(U8(run - 1));
    }
    i += run;
    // Coding that fills the input's size is no gain.
    if (w.nWritten >= nNibbles && nNibbles > 0) return -1;
  }
  if (w.bFull) return -1;
  // An odd nibble count rounds up to a whole byte, whose low half keeps what pu8Short held.
  return (w.nWritten + 1) / 2;
}
