/*
 * Builds the 256-entry table for polynomial 0x04C11DB7 at compile time. U_CRCST_u32Calc steps each
 * word's four bytes through it, most significant first, and takes its starting register from the
 * caller, so runs of words can be chained.
 */
#include "core/u_crcst.h"

#include <array>

namespace {

// Entry i: i shifted left by 24 and reduced eight times by 0x04C11DB7.
constexpr std::array<U32, 256> makeTable() {
  std::array<U32, 256> table{};
  for (U32 i = 0; i < 256; ++i) {
    U32 reg = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 0x80000000U) != 0 ? (reg << 1) ^ 0x04C11DB7U : reg << 1;
    }
    table[i] = reg;
  }
  return table;
}

constexpr std::array<U32, 256> s_au32CrcTable = makeTable();

}  // namespace

U32 U_CRCST_u32Calc(U32 crc, const U32* words, int count) {
  for (int i = 0; i < count; ++i) {
    U32 word = words[i];
    for (int step = 0; step < 4; ++step) {
      crc = s_au32CrcTable[(crc ^ word) >> 24] ^ (crc << 8);
      word <<= 8;
    }
  }
  return crc;
}
