// The two routines between the 8-bit codings and UTF-16 units.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/g_fonts.h"
#include "graphics/u_unicode.h"
#include "lang/lang.h"

namespace test_wstring_codings {

namespace {

// The first row's unit for a code in a set, or '.' when no row has it.
UCHAR16 UnitOf(U8 u8Code, int iColumn) {
  for (const UNICODE_TABLE_ENTRY& Row : Unicode_Table_Hex) {
    if (Row.charMap[iColumn] == u8Code) return Row.uniValue;
  }
  return '.';
}

TEST(WStringCodings, EightBitTextToUnits) {
  UCHAR16 aOut[8];
  U_UNICODE_vFromCV(aOut, "A\xC4\x8A", 8, LANGUAGE_GERMAN);
  EXPECT_EQ(aOut[0], 0x0041);
  EXPECT_EQ(aOut[1], 0x00C4);
  EXPECT_EQ(aOut[2], 0x0160);
  EXPECT_EQ(aOut[3], 0);

  U_UNICODE_vFromCV(aOut, "\xC0", 8, LANGUAGE_RUSSIAN);  // the second set
  EXPECT_EQ(aOut[0], 0x0410);
  EXPECT_EQ(aOut[1], 0);

  // Every code reads as the first row that holds it, or '.'.
  for (const U32 u32Language : {U32{LANGUAGE_ENGLISH}, U32{LANGUAGE_BULGARIAN}}) {
    const int iColumn = g_eFontSet[u32Language] == FONT_SET_1 ? 0 : 1;
    for (int c = 1; c < 256; ++c) {
      const char aText[2] = {static_cast<char>(c), 0};
      U_UNICODE_vFromCV(aOut, aText, 2, u32Language);
      EXPECT_EQ(aOut[0], UnitOf(static_cast<U8>(c), iColumn)) << c;
    }
  }
}

TEST(WStringCodings, FromEightBitWithinTheLimitAndForOtherLanguages) {
  UCHAR16 aOut[8];
  std::memset(aOut, 0x55, sizeof aOut);
  U_UNICODE_vFromCV(aOut, "ABCDEF", 3, LANGUAGE_ENGLISH);
  EXPECT_EQ(aOut[0], 'A');
  EXPECT_EQ(aOut[1], 'B');
  EXPECT_EQ(aOut[2], 0);
  EXPECT_EQ(aOut[3], 0x5555);
  for (const U32 u32Language : {U32{LANGUAGE_JAPANESE}, U32{LANGUAGE_KOREAN}, U32{27}}) {
    aOut[0] = 0x5555;
    U_UNICODE_vFromCV(aOut, "AB", 8, u32Language);
    EXPECT_EQ(aOut[0], 0) << u32Language;
  }
  aOut[0] = 0x5555;
  U_UNICODE_vFromCV(aOut, "AB", 0, LANGUAGE_ENGLISH);  // no room at all
  EXPECT_EQ(aOut[0], 0x5555);
}

TEST(WStringCodings, UnitsToEightBitText) {
  char aOut[8];
  const UCHAR16 aText[] = {0x0041, 0x00C4, 0x4E00, 0x0160, 0};
  U_UNICODE_vToCV(aOut, aText, 8, LANGUAGE_GERMAN);
  EXPECT_STREQ(aOut, "A\xC4\x8A");  // a unit outside the set is left out
  U_UNICODE_vToCV(aOut, aText, 3, LANGUAGE_GERMAN);
  EXPECT_STREQ(aOut, "A\xC4");
  const UCHAR16 aCyrillic[] = {0x0410, 0};
  U_UNICODE_vToCV(aOut, aCyrillic, 8, LANGUAGE_RUSSIAN);
  EXPECT_STREQ(aOut, "\xC0");
}

TEST(WStringCodings, NothingToWriteGivesTheErrorTextWithinTheBuffer) {
  const UCHAR16 aOutside[] = {0x4E00, 0x4E01, 0};
  const UCHAR16 aLatin[] = {0x0041, 0};
  char aOut[8];
  U_UNICODE_vToCV(aOut, aOutside, 8, LANGUAGE_ENGLISH);
  EXPECT_STREQ(aOut, "U-ERR");
  U_UNICODE_vToCV(aOut, aLatin, 8, LANGUAGE_JAPANESE);
  EXPECT_STREQ(aOut, "U-ERR");
  U_UNICODE_vToCV(aOut, aLatin, 1, LANGUAGE_ENGLISH);
  EXPECT_STREQ(aOut, "");
  // A buffer smaller than the error text gets as much of it as fits.
  std::vector<char> Small(3, 0x55);
  U_UNICODE_vToCV(Small.data(), aOutside, 3, LANGUAGE_ENGLISH);
  EXPECT_EQ(std::string(Small.data()), "U-");
}

}  // namespace

}  // namespace test_wstring_codings
