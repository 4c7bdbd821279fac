// SHA-1 of FIPS 180.
#include "accessories/u_sha1.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr U32 INITIAL_H[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
constexpr U32 K[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
// Bytes 56-63 of the last block hold the 64-bit bit length, most significant byte first.
constexpr int LENGTH_OFFSET = 56;  // where the bit length goes in the last block

// n stays within 1-31 here (1, 5 and 30), so neither shift reaches 32.
U32 rotl(U32 x, int n) { return (x << n) | (x >> (32 - n)); }

void putByte(SHA1_CTX* pSha1, U8 u8) {
  pSha1->au8Block[pSha1->nIndex++] = u8;
  // A full block is compressed at once, which sets nIndex back to 0.
  if (pSha1->nIndex == 64) {
    U_SHA1_vProcessBlock(pSha1);
  }
}

}  // namespace

void U_SHA1_vReset(SHA1_CTX* pSha1) {
  pSha1->u32LengthLow = 0;
  pSha1->u32LengthHigh = 0;
  pSha1->nIndex = 0;
  memcpy(pSha1->H, INITIAL_H, sizeof INITIAL_H);
  pSha1->bComputed = FALSE;
  pSha1->bCorrupted = FALSE;
}

void U_SHA1_vInput(SHA1_CTX* pSha1, const void* pvData, U32 u32Length) {
  if (pSha1->bComputed) {
    pSha1->bCorrupted = TRUE;
    return;
  }
  if (pSha1->bCorrupted) {
    return;
  }
  const U8* pu8 = static_cast<const U8*>(pvData);
  for (U32 i = 0; i < u32Length; i++) {
    pSha1->au8Block[pSha1->nIndex++] = pu8[i];
    // The length is counted in bits, 8 per byte; when the low half wraps to 0, the high half
    // carries.
    pSha1->u32LengthLow += 8;
    if (pSha1->u32LengthLow == 0) {
      pSha1->u32LengthHigh += 1;
      if (pSha1->u32LengthHigh == 0) {
        pSha1->bCorrupted = TRUE;  // a message of 2^64 bits
        return;
      }
    }
    if (pSha1->nIndex == 64) {
      U_SHA1_vProcessBlock(pSha1);
    }
  }
}

BOOLEAN U_SHA1_bFinal(SHA1_CTX* pSha1) {
  if (pSha1->bComputed || pSha1->bCorrupted) {
    return pSha1->bCorrupted;
  }
  // 0x80 and the 8-byte length fit in the current block only if at most 55 bytes are buffered.
  // With 60, 0x80 goes to byte 60, zeros fill the block to 64, it is compressed, and a fresh block
  // is zeroed up to 56. With 55, 0x80 lands at byte 55 and the length follows directly.
  const bool bTwoBlocks = pSha1->nIndex > LENGTH_OFFSET - 1;
  putByte(pSha1, 0x80);
  if (bTwoBlocks) {
    while (pSha1->nIndex != 0) {
      putByte(pSha1, 0);
    }
  }
  while (pSha1->nIndex < LENGTH_OFFSET) {
    pSha1->au8Block[pSha1->nIndex++] = 0;
  }
  // The high half goes first, each word most significant byte first.
  for (U32 u32 : {pSha1->u32LengthHigh, pSha1->u32LengthLow}) {
    for (int nShift = 24; nShift >= 0; nShift -= 8) {
      pSha1->au8Block[pSha1->nIndex++] = static_cast<U8>(u32 >> nShift);
    }
  }
  U_SHA1_vProcessBlock(pSha1);
  pSha1->bComputed = TRUE;
  return pSha1->bCorrupted;
}

void U_SHA1_vProcessBlock(SHA1_CTX* pSha1) {
  U32 W[80];
  for (int t = 0; t < 16; t++) {
    const U8* p = &pSha1->au8Block[t * 4];
    W[t] = (static_cast<U32>(p[0]) << 24) | (static_cast<U32>(p[1]) << 16) | (static_cast<U32>(p[2]) << 8) |
           p[3];
  }
  for (int t = 16; t < 80; t++) {
    // Expands the 16 message words into the 80 round words.
    W[t] = rotl(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);
  }
  U32 a = pSha1->H[0];
  U32 b = pSha1->H[1];
  U32 c = pSha1->H[2];
  U32 d = pSha1->H[3];
  U32 e = pSha1->H[4];
  for (int t = 0; t < 80; t++) {
    U32 f = 0;
    // Rounds 0-19 choose, rounds 20-39 and 60-79 take parity, and rounds 40-59 take the majority;
    // K changes every 20 rounds.
    if (t < 20) {
      f = (b & c) | (~b & d);
    } else if (t < 40 || t >= 60) {
      f = b ^ c ^ d;
    } else {
      f = (b & c) | (b & d) | (c & d);
    }
    const U32 temp = rotl(a, 5) + f + e + W[t] + K[t / 20];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  pSha1->H[0] += a;
  pSha1->H[1] += b;
  pSha1->H[2] += c;
  pSha1->H[3] += d;
  pSha1->H[4] += e;
  pSha1->nIndex = 0;
}
