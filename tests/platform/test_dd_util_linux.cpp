// Copy, byte-order and base-36 digit routines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/dd_util_linux.h"

namespace test_dd_util_linux {

namespace {
constexpr U8 GUARD = 0xEE;

// Copies n bytes to offset nDestOffset of a guarded buffer and checks that
// exactly those bytes changed.
void checkCopy(U32 n, size_t nDestOffset, size_t nSrcOffset) {
  // Both buffers are 64-byte aligned, so the destination and source offsets below are the exact
  // distances from a 64-byte boundary.
  alignas(64) std::array<U8, 1024> src{};
  alignas(64) std::array<U8, 1024> dst{};
  for (size_t i = 0; i < src.size(); ++i) {
    // Source bytes follow i*7+3 (mod 256), so a shifted or misplaced byte shows up as a wrong
    // value; for example, offset 1 holds 10.
    src[i] = static_cast<U8>(i * 7 + 3);
  }
  dst.fill(GUARD);
  void* pResult = DD_UTIL_Memcpy(dst.data() + nDestOffset, src.data() + nSrcOffset, n);
  EXPECT_EQ(pResult, dst.data() + nDestOffset);
  for (size_t i = 0; i < dst.size(); ++i) {
    // Inside the window, destination byte i must equal source byte i - nDestOffset + nSrcOffset;
    // everywhere else it must still be the guard. With n 0 the window is empty, so the whole
    // buffer must stay untouched.
    bool bInside = i >= nDestOffset && i < nDestOffset + n;
    U8 expected = bInside ? src[i - nDestOffset + nSrcOffset] : GUARD;
    ASSERT_EQ(dst[i], expected) << "n " << n << " dest +" << nDestOffset << " src +" << nSrcOffset << " at "
                                << i;
  }
}
}  // namespace

TEST(DdUtil, BlockCopyCopiesExactlyItsBytesAtEveryAlignment) {
  // Short copies, the alignment steps, whole blocks and every tail.
  for (U32 n :
       {0U, 1U, 2U, 3U, 7U, 8U, 15U, 16U, 17U, 31U, 32U, 33U, 63U, 64U, 100U, 127U, 320U, 333U, 900U}) {
    // The destination offsets cross 4-, 8- and 16-byte misalignments. The largest case, 900 bytes
    // at +16, ends at byte 916, inside the 1024-byte buffers.
    for (size_t nDest : {0U, 1U, 2U, 3U, 4U, 7U, 8U, 13U, 15U, 16U}) {
      for (size_t nSrc : {0U, 1U, 5U}) {
        checkCopy(n, nDest, nSrc);
      }
    }
  }
}

TEST(DdUtil, ProxiesCopyAndFill) {
  std::array<U8, 40> src{};
  std::array<U8, 40> dst{};
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = static_cast<U8>(i + 1);
  }
  // Bytes 0 and 36, just outside the 35 bytes written at offset 1, must stay zero.
  EXPECT_EQ(DD_UTIL_FastMemcpyProxy(dst.data() + 1, src.data(), 35), dst.data() + 1);
  EXPECT_EQ(std::memcmp(dst.data() + 1, src.data(), 35), 0);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[36], 0);
  dst.fill(0);
  EXPECT_EQ(DD_UTIL_MemcpyProxy(dst.data(), src.data(), 40, __FILE__, __LINE__), dst.data());
  EXPECT_EQ(dst, src);
  // Bytes 2 to 11 become 0x5A; bytes 1 and 12 keep the copied values i+1, that is 2 and 13.
  EXPECT_EQ(DD_UTIL_MemsetProxy(dst.data() + 2, 0x5A, 10, __FILE__, __LINE__), dst.data() + 2);
  EXPECT_EQ(dst[1], 2);
  EXPECT_EQ(dst[2], 0x5A);
  EXPECT_EQ(dst[11], 0x5A);
  EXPECT_EQ(dst[12], 13);
}

TEST(DdUtil, EndianSwapReversesTheFourBytes) {
  struct Case {
    U32 in;
    U32 out;
  };
  // Each pair is also checked in reverse below, so the swap must undo itself.
  const Case cases[] = {
      {0x12345678U, 0x78563412U}, {0x000000FFU, 0xFF000000U}, {0x0000ABCDU, 0xCDAB0000U}, {0U, 0U},
      {0xFFFFFFFFU, 0xFFFFFFFFU},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DD_UTIL_EndianSwap(c.in), c.out);
    EXPECT_EQ(DD_UTIL_EndianSwap(c.out), c.in);
  }
}

TEST(DdUtil, BaseThirtySixDigits) {
  struct Case {
    char c;
    U32 value;
  };
  // Only '0'-'9' and 'A'-'Z' give 0-35; lowercase letters and neighbours such as '@' and '[' give
  // 0. The character's top bit is ignored, so 'Z'+128 gives 35.
  const Case cases[] = {
      {'0', 0},
      {'9', 9},
      {'A', 10},
      {'Z', 35},
      {'a', 0},
      {'z', 0},
      {'@', 0},
      {'[', 0},
      {' ', 0},
      {static_cast<char>('Z' + 128), 35},
      {static_cast<char>('5' + 128), 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DD_UTIL_XlatCapNumeric(c.c), c.value) << static_cast<int>(static_cast<U8>(c.c));
  }
  // Every digit from 0 to 35 must come back unchanged after forming and reading.
  for (U32 n = 0; n < 36; ++n) {
    EXPECT_EQ(DD_UTIL_XlatCapNumeric(DD_UTIL_FormCapNumeric(n)), n);
  }
  EXPECT_EQ(DD_UTIL_FormCapNumeric(0), '0');
  EXPECT_EQ(DD_UTIL_FormCapNumeric(9), '9');
  EXPECT_EQ(DD_UTIL_FormCapNumeric(10), 'A');
  EXPECT_EQ(DD_UTIL_FormCapNumeric(35), 'Z');
  // 36 is not range-checked: it forms the character that follows 'Z'.
  EXPECT_EQ(DD_UTIL_FormCapNumeric(36), '[');
}

}  // namespace test_dd_util_linux
