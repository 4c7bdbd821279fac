// SHA-1 message digest over data that arrives in chunks: reset a context,
// feed it any number of byte ranges, finish it, then read H.
#pragma once

#include "kernel/l_types.h"

typedef struct {
  U32 H[5];            // chaining words; the digest once finished
  U32 u32LengthLow;    // message length so far in bits, low half
  U32 u32LengthHigh;   // and high half
  U8 au8Block[64];     // the block being filled
  int nIndex;          // bytes in au8Block, 0-63 between calls
  BOOLEAN bComputed;   // the digest is finished
  BOOLEAN bCorrupted;  // the context can no longer give a valid digest
} SHA1_CTX;

// Starts a new digest.
void U_SHA1_vReset(SHA1_CTX* pSha1);
// Adds u32Length bytes to the message. Input after the digest was finished,
// or beyond 2^64 - 1 bits, corrupts the context and is ignored.
void U_SHA1_vInput(SHA1_CTX* pSha1, const void* pvData, U32 u32Length);
// Finishes the digest: FALSE when H holds the valid digest (H[0] to H[4],
// each most significant byte first), TRUE when the context is corrupted.
BOOLEAN U_SHA1_bFinal(SHA1_CTX* pSha1);
// The compression of one full block.
void U_SHA1_vProcessBlock(SHA1_CTX* pSha1);
