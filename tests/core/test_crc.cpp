/*
 * Checks the table-driven CRC routines against bit-at-a-time references written in this file. The
 * 16-bit block and byte calls are tested as the augmented XMODEM form, where two trailing zero
 * bytes flush the register so it ends as the plain CRC of the message. The 32-bit word call is
 * tested as a non-reflected CRC over words taken high byte first. Each test gives the same input
 * to the library and to a reference, or to a split run of calls, and compares the registers.
 */
#include "core/u_crc16.h"
#include "core/u_crcst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace test_crc {

namespace {

// Bit-at-a-time references, written independently of the table code.
U16 referenceXmodem(const U8* data, size_t count) {
  // Starting from zero means the reference computes the plain CRC directly, with no trailing zero
  // bytes.
  U16 reg = 0;
  for (size_t i = 0; i < count; ++i) {
    // The message byte enters the top half of the register before its eight bits are shifted out.
    reg ^= static_cast<U16>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // A bit leaving the top feeds back the polynomial 0x1021, and the cast drops whatever was
      // shifted past bit 15.
      reg = (reg & 0x8000U) != 0 ? static_cast<U16>((reg << 1) ^ 0x1021U) : static_cast<U16>(reg << 1);
    }
  }
  return reg;
}

U32 referenceWordCrc(U32 reg, const std::vector<U32>& words) {
  for (U32 word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      // Shifts 24, 16, 8 and 0 take each word's bytes most significant first, each XORed into the
      // register's top byte.
      reg ^= ((word >> shift) & 0xFFU) << 24;
      for (int bit = 0; bit < 8; ++bit) {
        reg = (reg & 0x80000000U) != 0 ? (reg << 1) ^ 0x04C11DB7U : reg << 1;
      }
    }
  }
  return reg;
}

TEST(Crc16, MessageWithTwoZeroBytesGivesXmodemCheckValue) {
  U8 msg[11] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0};
  // The 0xFFFF preset is thrown away because init is TRUE; the by-hand run from zero below
  // reaching the same result shows the register restarts at zero.
  U16 crc = 0xFFFF;
  U_CRC16_vCrc16(&crc, msg, 11, TRUE);
  EXPECT_EQ(crc, 0x31C3);

  U16 withoutZeros = 0;
  U_CRC16_vCrc16(&withoutZeros, msg, 9, TRUE);
  // Without the two zero bytes the augmented form stops short of the check value.
  EXPECT_NE(withoutZeros, 0x31C3);

  // The byte step alone, fed by hand, agrees with the block call.
  U16 byHand = 0;
  for (U8 b : msg) {
    byHand = U_CRC16_u16CrcByte(b, byHand);
  }
  EXPECT_EQ(byHand, crc);
}

TEST(Crc16, AugmentedFormMatchesBitwiseXmodemForManyMessages) {
  std::vector<U8> data;
  U32 seed = 12345;
  // Lengths 0, 7, 14 and so on up to 294 cover the empty message and many tail sizes.
  for (int len = 0; len < 300; len += 7) {
    data.resize(len);
    for (auto& b : data) {
      // A linear congruential step gives repeatable bytes, and bits 16 to 23 of the seed are kept.
      seed = seed * 1103515245U + 12345U;
      b = static_cast<U8>(seed >> 16);
    }
    std::vector<U8> augmented = data;
    augmented.push_back(0);
    augmented.push_back(0);
    U16 crc = 0;
    U_CRC16_vCrc16(&crc, augmented.data(), static_cast<U16>(augmented.size()), TRUE);
    EXPECT_EQ(crc, referenceXmodem(data.data(), data.size())) << "length " << len;
  }
}

TEST(Crc16, WithoutInitContinuesFromTheRegister) {
  const U8 msg[] = {'a', 'b', 'c', 'd', 'e', 'f'};
  U16 whole = 0;
  U_CRC16_vCrc16(&whole, msg, 6, TRUE);
  U16 split = 0;
  U_CRC16_vCrc16(&split, msg, 2, TRUE);
  // FALSE keeps the register left by the first call, so the second chunk continues the same CRC.
  U_CRC16_vCrc16(&split, msg + 2, 4, FALSE);
  EXPECT_EQ(split, whole);
}

TEST(Crc16, HighLowWordStep) {
  const U16 word = 0xBEEF;
  U16 crc = 0x1234;
  U_CRC16_vCrcU16HighLow(&crc, &word, TRUE);
  // From a zero register the augmented step only shifts the word's two bytes in, so the register
  // equals the word.
  EXPECT_EQ(crc, 0xBEEF);

  // Without init it is the same as the two bytes high first.
  const U8 bytes[] = {0xBE, 0xEF, 0x12, 0x34};
  U16 viaBytes = 0;
  U_CRC16_vCrc16(&viaBytes, bytes, 4, TRUE);
  const U16 second = 0x1234;
  U_CRC16_vCrcU16HighLow(&crc, &second, FALSE);
  EXPECT_EQ(crc, viaBytes);
}

TEST(WordCrc, MatchesBitwiseNonReflectedCrc32OverWordsHighByteFirst) {
  struct Case {
    U32 start;
    std::vector<U32> words;
  };
  const Case cases[] = {
      {0, {}},
      {0xFFFFFFFFU, {}},
      {0, {0x31323334U, 0x35363738U}},
      {0xFFFFFFFFU, {0x31323334U, 0x35363738U}},
      {0x12345678U, {0U, 0xFFFFFFFFU, 0x80000000U, 1U, 0xDEADBEEFU}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U_CRCST_u32Calc(c.start, c.words.data(), static_cast<int>(c.words.size())),
              referenceWordCrc(c.start, c.words));
  }
  const U32 text[] = {0x31323334U, 0x35363738U};
  // Not the reflected CRC of zlib: that of "12345678" is 0x9AE0DAAF.
  EXPECT_NE(U_CRCST_u32Calc(0xFFFFFFFFU, text, 2) ^ 0xFFFFFFFFU, 0x9AE0DAAFU);
  // A negative count is taken as no words, and the start value comes back unchanged.
  EXPECT_EQ(U_CRCST_u32Calc(0xABCDEF01U, text, -3), 0xABCDEF01U);
}

}  // namespace

}  // namespace test_crc
