// The generated table of the two 8-bit codings read back: the shape callers
// rely on (ASCII identical in both sets, one character per code, codes that
// keep tabs and line breaks free) and a few characters each language needs.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "graphics/u_unicode_table.h"

namespace test_codings {

namespace {

const UNICODE_TABLE_ENTRY* FindUnit(UCHAR16 u) {
  for (const auto& row : Unicode_Table_Hex)
    if (row.uniValue == u) return &row;
  return nullptr;
}

TEST(Codings, AsciiRowsComeFirstAndAreTheSameInBothSets) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const auto& row = Unicode_Table_Hex[c - 0x20];
    EXPECT_EQ(row.uniValue, c);
    EXPECT_EQ(row.charMap[0], c);
    EXPECT_EQ(row.charMap[1], c);
  }
}

TEST(Codings, EveryCodeNamesOneCharacterAndNoneIsReserved) {
  std::set<UCHAR16> units;
  for (int set = 0; set < 2; ++set) {
    std::array<int, 256> owners{};
    for (const auto& row : Unicode_Table_Hex) {
      int code = row.charMap[set];
      if (code == 0) continue;
      ++owners[code];
      EXPECT_NE(code, 0x09);
      EXPECT_NE(code, 0x0A);
      EXPECT_NE(code, 0x0D);
    }
    for (int code = 0; code < 256; ++code) EXPECT_LE(owners[code], 1) << "set " << set << " code " << code;
  }
  for (const auto& row : Unicode_Table_Hex) {
    EXPECT_TRUE(units.insert(row.uniValue).second) << std::hex << row.uniValue;
    EXPECT_TRUE(row.charMap[0] != 0 || row.charMap[1] != 0) << std::hex << row.uniValue;
  }
}

TEST(Codings, LanguagesFindTheirLetters) {
  struct Case {
    UCHAR16 unit;
    int set1, set2;  // expected code, 0 for none
  };
  const Case cases[] = {
      {0x00E9, 0xE9, 0},     // é French: Latin-1 place
      {0x00DF, 0xDF, 0},     // ß German
      {0x20AC, 0xA4, 0x88},  // euro sign in both
      {0x00B0, 0xB0, 0xB0},  // degree sign in both
      {0x0161, 0x9A, 0x9A},  // š Czech, Croatian
      {0x010D, 0, 0x9C},     // č Croatian (set 1 code checked below)
      {0x0111, 0, 0x9F},     // đ Croatian only
      {0x0416, 0, 0xC6},     // Ж Russian, Bulgarian
      {0x0451, 0, 0xB8},     // ё
      {0x2116, 0, 0xB9},     // numero sign
      {0x03A9, 0xFE, 0},     // Greek capital omega
  };
  for (const auto& c : cases) {
    const UNICODE_TABLE_ENTRY* row = FindUnit(c.unit);
    ASSERT_NE(row, nullptr) << std::hex << c.unit;
    if (c.set1) {
      EXPECT_EQ(row->charMap[0], c.set1) << std::hex << c.unit;
    }
    EXPECT_EQ(row->charMap[1], c.set2) << std::hex << c.unit;
  }
  // Every letter of the Central European, Baltic and Turkish languages is in
  // FONT_SET_1 (the reason no standard code page serves it).
  for (UCHAR16 u :
       {0x0105, 0x010D, 0x0119, 0x0142, 0x0151, 0x0171, 0x011F, 0x0131, 0x015F, 0x0101, 0x0113, 0x0123,
        0x0137, 0x013C, 0x0146, 0x016B, 0x0117, 0x012F, 0x0173, 0x0159, 0x016F, 0x0393, 0x03A3})
    EXPECT_NE(FindUnit(u) ? FindUnit(u)->charMap[0] : 0, 0) << std::hex << u;
}

}  // namespace

}  // namespace test_codings
