#include "platform/dd_util_linux.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr U32 BLOCK_BYTES = 32;
constexpr U32 MAX_PRELOAD = 320;

// Copies exactly n bytes and moves both cursors on; n is a small constant,
// so the compiler turns it into single loads and stores.
template <U32 N>
inline void copyStep(U8*& pDst, const U8*& pSrc) {
  std::memcpy(pDst, pSrc, N);
  pDst += N;
  pSrc += N;
}
}  // namespace

void* DD_UTIL_Memcpy(void* pDest, const void* pSrc, U32 n) {
  U8* pDst = static_cast<U8*>(pDest);
  const U8* pS = static_cast<const U8*>(pSrc);
  if (n >= 16) {
    // Align the destination to 16 bytes so that the block stores are
    // aligned.
    if ((reinterpret_cast<uintptr_t>(pDst) & 1U) != 0) {
      copyStep<1>(pDst, pS);
      n -= 1;
    }
    if ((reinterpret_cast<uintptr_t>(pDst) & 2U) != 0) {
      copyStep<2>(pDst, pS);
      n -= 2;
    }
    if ((reinterpret_cast<uintptr_t>(pDst) & 4U) != 0) {
      copyStep<4>(pDst, pS);
      n -= 4;
    }
    if ((reinterpret_cast<uintptr_t>(pDst) & 8U) != 0) {
      copyStep<8>(pDst, pS);
      n -= 8;
    }
    // Whole 32-byte blocks, preloading the source ahead of the copy by
    // a distance that grows with each block.
    U32 u32Preload = BLOCK_BYTES;
    while (n >= BLOCK_BYTES) {
      if (n > u32Preload) {
        __builtin_prefetch(pS + u32Preload);
      }
      copyStep<BLOCK_BYTES>(pDst, pS);
      n -= BLOCK_BYTES;
      if (u32Preload < MAX_PRELOAD) {
        u32Preload += BLOCK_BYTES;
      }
    }
    if (n >= 16) {
      copyStep<16>(pDst, pS);
      n -= 16;
    }
  }
  if ((n & 8U) != 0) {
    copyStep<8>(pDst, pS);
  }
  if ((n & 4U) != 0) {
    copyStep<4>(pDst, pS);
  }
  if ((n & 2U) != 0) {
    copyStep<2>(pDst, pS);
  }
  if ((n & 1U) != 0) {
    copyStep<1>(pDst, pS);
  }
  return pDest;
}

void* DD_UTIL_FastMemcpyProxy(void* pDest, const void* pSrc, U32 n) { return DD_UTIL_Memcpy(pDest, pSrc, n); }

void* DD_UTIL_MemcpyProxy(void* pDest, const void* pSrc, U32 n, const char* szFile, U32 lineNo) {
  return std::memcpy(pDest, pSrc, n);
}

void* DD_UTIL_MemsetProxy(void* pDest, int c, U32 n, const char* szFile, U32 lineNo) {
  return std::memset(pDest, c, n);
}

U32 DD_UTIL_EndianSwap(U32 u32Value) {
  return ((u32Value & 0x000000FFU) << 24) | ((u32Value & 0x0000FF00U) << 8) |
         ((u32Value & 0x00FF0000U) >> 8) | ((u32Value & 0xFF000000U) >> 24);
}

U32 DD_UTIL_XlatCapNumeric(char c) {
  U32 u32Char = static_cast<U8>(c) & 0x7FU;
  if (u32Char >= '0' && u32Char <= '9') {
    return u32Char - '0';
  }
  if (u32Char >= 'A' && u32Char <= 'Z') {
    return u32Char - 'A' + 10U;
  }
  return 0;
}

char DD_UTIL_FormCapNumeric(U32 u32Value) {
  U32 u32Char = u32Value + '0';
  if (u32Char > '9') {
    u32Char += 7;
  }
  return static_cast<char>(u32Char);
}
