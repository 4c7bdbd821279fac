// The service link's hexadecimal text, both ways, with the characters the
// reading does not refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/u_hex.h"

namespace test_hex {

namespace {

TEST(Hex, BytesBecomeUpperCaseDigitPairsWithoutTerminator) {
  const std::vector<U8> bytes = {0x00, 0xAB, 0x7F, 0x10, 0xFF};
  std::string s(12, '*');
  U_HEX_v2ASCII(bytes.data(), reinterpret_cast<U8*>(s.data()), 5);
  EXPECT_EQ(s, "00AB7F10FF**");
}

TEST(Hex, DigitPairsBecomeBytesAndNoCharacterIsRefused) {
  struct CASE {
    const char* zText;
    U8 u8Byte;
  };
  const std::vector<CASE> cases = {
      {"00", 0x00},
      {"aB", 0xAB},
      {"7f", 0x7F},
      {"FF", 0xFF},
      // Outside the digits: 'G' counts 16, 'z' 35, '!' 33 - 48; the byte
      // keeps the low 8 bits.
      {"G0", 0x00},
      {"zz", static_cast<U8>(35 * 16 + 35)},
      {"!1", static_cast<U8>((33 - 48) * 16 + 1)},
  };
  for (const CASE& c : cases) {
    U8 u8 = 0x5A;
    U_HEX_v2Hex(reinterpret_cast<const U8*>(c.zText), &u8, 1);
    EXPECT_EQ(u8, c.u8Byte) << c.zText;
  }
}

}  // namespace

}  // namespace test_hex
