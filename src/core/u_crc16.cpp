/*
 * Builds the 256-entry table for polynomial 0x1021 at compile time. U_CRC16_vCrc16 and
 * U_CRC16_vCrcU16HighLow both step bytes through U_CRC16_u16CrcByte and keep the register in *crc,
 * so data can be fed in pieces with init set only on the first.
 */
#include "core/u_crc16.h"

#include <array>

namespace {

// Entry i: i shifted left by 8 and reduced eight times by 0x1021.
constexpr std::array<U16, 256> makeTable() {
  std::array<U16, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned reg = i << 8;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 0x8000U) != 0 ? (reg << 1) ^ 0x1021U : reg << 1;
    }
    table[i] = static_cast<U16>(reg);
  }
  return table;
}

constexpr std::array<U16, 256> s_CRCTab = makeTable();

}  // namespace

U16 U_CRC16_u16CrcByte(U8 byte, U16 crc) {
  // Example: crc 0 with byte 0x41 gives 0x0041, because table[0] is 0.
  return static_cast<U16>(((static_cast<unsigned>(crc) << 8) | byte) ^ s_CRCTab[crc >> 8]);
}

void U_CRC16_vCrc16(U16* crc, const U8* data, U16 count, BOOLEAN init) {
  if (init) {
    *crc = 0;
  }
  U16 reg = *crc;
  for (U16 i = 0; i < count; ++i) {
    reg = U_CRC16_u16CrcByte(data[i], reg);
  }
  *crc = reg;
}

void U_CRC16_vCrcU16HighLow(U16* crc, const U16* word, BOOLEAN init) {
  if (init) {
    *crc = 0;
  }
  *crc = U_CRC16_u16CrcByte(static_cast<U8>(*word >> 8), *crc);
  *crc = U_CRC16_u16CrcByte(static_cast<U8>(*word & 0xFFU), *crc);
}
