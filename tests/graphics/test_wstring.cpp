// Wide strings: the string functions in narrow and wide mode, conversions,
// in-place widening and placeholder substitution.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/u_wstring.h"
#include "text_env.h"

namespace test_wstring {

namespace {

// Wide text from ASCII, with its zero unit.
std::string W(const std::string& sNarrow) {
  std::string s;
  for (const char c : sNarrow) {
    s.push_back('\0');
    s.push_back(c);
  }
  s.append(2, '\0');
  return s;
}

// Wide text from code units, with its zero unit.
std::string U(std::initializer_list<U16> Units) {
  std::string s;
  for (const U16 u : Units) {
    s.push_back(static_cast<char>(u >> 8));
    s.push_back(static_cast<char>(u & 0xFF));
  }
  s.append(2, '\0');
  return s;
}

// The wide text at p, with its zero unit.
std::string WideAt(const char* p) {
  std::size_t n = 0;
  while (p[n] != 0 || p[n + 1] != 0) n += 2;
  return std::string(p, n + 2);
}

class WString : public ::testing::Test {
 protected:
  void SetUp() override { TEXTENV_vSetLanguage(0); }  // English: narrow
  static void Language(U32 u32Language) { TEXTENV_vSetLanguage(static_cast<int>(u32Language)); }
};

TEST_F(WString, WideLanguagesAreTwentyTwoToTwentySix) {
  EXPECT_FALSE(U_WSTRING_bIsUnicodeLanguage());
  for (U32 u = 0; u <= 27; ++u) {
    Language(u);
    EXPECT_EQ(U_WSTRING_bIsUnicodeLanguage(), u >= 22 && u <= 26 ? TRUE : FALSE) << u;
  }
}

TEST_F(WString, Lengths) {
  const char aText[] = {0x00, 0x41, 0x00, 0x42, 0x00, 0x00};
  EXPECT_EQ(U_WSTRING_u32w_strlen(aText, TRUE), 4u);
  EXPECT_EQ(U_WSTRING_u32w_strlen(aText, FALSE), 0u);
  EXPECT_EQ(U_WSTRING_u32w_strlen("AB", FALSE), 2u);
  Language(23);
  EXPECT_EQ(U_WSTRING_u32w_strlen(aText, FALSE), 4u);
  EXPECT_EQ(U_WSTRING_u32w_strlen(U({0x4E00, 0x0100}).c_str(), FALSE), 4u);  // zero high bytes
}

TEST_F(WString, WideCopyCutByItsLimitHasNoTerminator) {
  const std::string sSource = W("ABC");
  struct Case {
    U32 u32Limit;
    std::size_t nCopied;
    bool bTerminated;
  } const aCases[] = {{0, 6, true}, {4, 4, false}, {5, 4, false}, {7, 6, false}, {8, 6, true}};
  for (const Case& c : aCases) {
    char aDest[16];
    std::memset(aDest, 0x55, sizeof aDest);
    U_WSTRING_vw_strncpy(aDest, sSource.data(), c.u32Limit, TRUE);
    EXPECT_EQ(std::memcmp(aDest, sSource.data(), c.nCopied), 0) << c.u32Limit;
    const bool bTerminated = aDest[c.nCopied] == 0 && aDest[c.nCopied + 1] == 0;
    EXPECT_EQ(bTerminated, c.bTerminated) << c.u32Limit;
    if (!c.bTerminated) {
      EXPECT_EQ(aDest[c.nCopied], 0x55) << c.u32Limit;
    }
  }
}

TEST_F(WString, NarrowCopyAndAppendAreTheCLibrarys) {
  char aDest[16] = "xy";
  U_WSTRING_vw_strncat(aDest, "abc", 2, FALSE);
  EXPECT_STREQ(aDest, "xyab");
  U_WSTRING_vw_strncpy(aDest, "hello", 0, FALSE);
  EXPECT_STREQ(aDest, "hello");
  std::memset(aDest, 0x55, sizeof aDest);
  U_WSTRING_vw_strncpy(aDest, "hello", 3, FALSE);
  EXPECT_EQ(std::memcmp(aDest, "hel\x55", 4), 0);
}

TEST_F(WString, WideAppendLimitsTheAppendedPart) {
  char aDest[32] = {};
  std::memcpy(aDest, W("AB").data(), 6);
  U_WSTRING_vw_strncat(aDest, W("CD").data(), 0, TRUE);
  EXPECT_EQ(WideAt(aDest), W("ABCD"));
  U_WSTRING_vw_strncat(aDest, W("EFG").data(), 4, TRUE);  // two units, no terminator
  EXPECT_EQ(std::memcmp(aDest, W("ABCDEF").data(), 12), 0);
}

TEST_F(WString, Compare) {
  EXPECT_LT(U_WSTRING_s32w_strncmp("ab", "ac", 0), 0);  // narrow language
  EXPECT_EQ(U_WSTRING_s32w_strncmp("ab", "ac", 1), 0);
  Language(24);
  const std::string sAB = U({0x41, 0x42});
  const std::string sABC = U({0x41, 0x42, 0x43});
  EXPECT_EQ(U_WSTRING_s32w_strncmp(sAB.data(), sABC.data(), 0), -0x43);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(sABC.data(), sAB.data(), 0), 0x43);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(sAB.data(), sABC.data(), 4), 0);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(sAB.data(), sABC.data(), 5), 0);  // rounded down to 4
  EXPECT_EQ(U_WSTRING_s32w_strncmp(sABC.data(), sABC.data(), 0), 0);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(U({}).data(), U({}).data(), 0), 0);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(U({0x4E00}).data(), U({0x4E01}).data(), 0), -1);
}

TEST_F(WString, SearchForAUnitAndForAText) {
  const std::string sHay = U({0x41, 0xFF03, 0x42, 0x43});
  Language(25);
  EXPECT_EQ(U_WSTRING_pw_strchr(sHay.data(), 0xFF03), sHay.data() + 2);
  EXPECT_EQ(U_WSTRING_pw_strchr(sHay.data(), 0x10042), sHay.data() + 4);  // low 16 bits
  EXPECT_EQ(U_WSTRING_pw_strchr(sHay.data(), 0), sHay.data() + 8);
  EXPECT_EQ(U_WSTRING_pw_strchr(sHay.data(), 0x44), nullptr);

  EXPECT_EQ(U_WSTRING_pw_strstr(sHay.data(), U({0x42, 0x43}).data()), sHay.data() + 4);
  EXPECT_EQ(U_WSTRING_pw_strstr(sHay.data(), sHay.data()), sHay.data());
  EXPECT_EQ(U_WSTRING_pw_strstr(sHay.data(), U({}).data()), sHay.data());
  EXPECT_EQ(U_WSTRING_pw_strstr(sHay.data(), U({0x43, 0x41}).data()), nullptr);
  EXPECT_EQ(U_WSTRING_pw_strstr(U({0x41}).data(), U({0x41, 0x41}).data()), nullptr);
  // Only even offsets: the unit 0x4142 straddling two units is not found.
  EXPECT_EQ(U_WSTRING_pw_strstr(U({0x0041, 0x4200}).data(), U({0x4142}).data()), nullptr);

  Language(0);
  EXPECT_STREQ(U_WSTRING_pw_strstr("abcd", "cd"), "cd");
  EXPECT_STREQ(U_WSTRING_pw_strchr("abcd", 'b'), "bcd");
}

// The manager's name search: the first pattern byte in either case, the
// rest equal but for the 0x20 bit, and the source's end never a match (it
// is no space), within a stored name's bytes.
TEST_F(WString, CaseInsensitiveSearch) {
  struct CASE {
    const char* zSource;
    const char* zFind;
    int nAt;  // -1: not found
  };
  static constexpr CASE kCases[] = {
      {"CRAB POT", "ab", 2}, {"Abbey", "ab", 0}, {"Bay", "ab", -1}, {"A B", "ab", -1},
      {"Dock", "ab", -1},    {"xA", "a ", -1},   {"xA", "a", 1},    {"aab", "ab", 1},
      {"Z[", "z{", 0},       {"Dock", "", 0},    {"", "a", -1},     {"b", "bb", -1},
  };
  for (const CASE& c : kCases) {
    const char* p = stristr(c.zSource, c.zFind);
    EXPECT_EQ(p == nullptr ? -1 : static_cast<int>(p - c.zSource), c.nAt) << c.zSource << " / " << c.zFind;
  }
  // The bytes after a field's end are never read: "AB" then stale bytes.
  const char acName[4] = {'x', 'A', 'B', 'C'};
  EXPECT_EQ(U_WSTRING_pw_stristrWithin(acName, 2, "ab", FALSE), nullptr);
  EXPECT_EQ(U_WSTRING_pw_stristrWithin(acName, 3, "ab", FALSE), acName + 1);

  // The current form: an empty pattern or one of more than 12 bytes gives
  // the source.
  EXPECT_STREQ(U_WSTRING_pw_stristr("Dock", ""), "Dock");
  EXPECT_STREQ(U_WSTRING_pw_stristr("Dock", "ABCDEFGHIJKLM"), "Dock");
  EXPECT_EQ(U_WSTRING_pw_stristr("Dock", "ABCDEFGHIJKL"), nullptr);
  EXPECT_STREQ(U_WSTRING_pw_stristr("CRAB POT", "AB"), "AB POT");

  Language(22);
  const std::string sHay = U({'C', 'R', 'A', 'B', 0x00C9, 0x4E2D});
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), W("ab").data()), sHay.data() + 4);
  // The standard library's default tolower folds 'A'-'Z' only.
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), U({0x00C9}).data()), sHay.data() + 8);
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), U({0x00E9}).data()), nullptr);
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), U({0x4E2D}).data()), sHay.data() + 10);
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), U({0x4E2D, ' '}).data()), nullptr);
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), U({}).data()), sHay.data());
  // Seven wide characters are 14 bytes: everything matches.
  EXPECT_EQ(U_WSTRING_pw_stristr(sHay.data(), W("zzzzzzz").data()), sHay.data());
  EXPECT_EQ(U_WSTRING_pw_stristrWithin(sHay.data(), 6, W("ab").data(), TRUE), nullptr);
}

TEST_F(WString, EmptyTextsAndCharacters) {
  EXPECT_TRUE(U_WSTRING_bIsStringNull(""));
  EXPECT_TRUE(U_WSTRING_bIsStringNull(nullptr));
  EXPECT_TRUE(U_WSTRING_bIsStringNull(U({0x41}).data()));  // narrow: its first byte is 0
  Language(22);
  EXPECT_FALSE(U_WSTRING_bIsStringNull(U({0x41}).data()));
  EXPECT_TRUE(U_WSTRING_bIsStringNull(U({}).data()));

  EXPECT_TRUE(U_WSTRING_bIsCharEqual('7', '7'));
  EXPECT_TRUE(U_WSTRING_bIsCharEqual(0xFF17, '7'));  // fullwidth 7
  EXPECT_FALSE(U_WSTRING_bIsCharEqual('7', 0xFF17));
  EXPECT_FALSE(U_WSTRING_bIsCharEqual('8', '7'));
}

TEST_F(WString, Widening) {
  char aOut[32];
  Language(26);
  U_WSTRING_vAscii2Unicode(aOut, "12", 0, FALSE);
  EXPECT_EQ(WideAt(aOut), U({0x31, 0x32}));
  const char aEmpty[2] = {0, 0};  // the test reads two bytes
  U_WSTRING_vAscii2Unicode(aOut, aEmpty, 0, FALSE);
  EXPECT_EQ(WideAt(aOut), U({}));
  const std::string sEscape = U({0xFDD3, 0x41});
  U_WSTRING_vAscii2Unicode(aOut, sEscape.data(), 0, FALSE);
  EXPECT_EQ(WideAt(aOut), sEscape);
  // A narrow text whose first bytes look wide is copied, not widened.
  U_WSTRING_vAscii2Unicode(aOut,
                           std::string("\xFF"
                                       "A\0\0",
                                       4)
                               .data(),
                           0, FALSE);
  EXPECT_EQ(WideAt(aOut), U({0xFF41}));

  // With a limit: at most limit / 2 characters, the zero unit only when
  // fewer.
  std::memset(aOut, 0x55, sizeof aOut);
  U_WSTRING_vAscii2Unicode(aOut,
                           "\xC4"
                           "bcd",
                           6, FALSE);
  EXPECT_EQ(std::memcmp(aOut, "\0\xC4\0b\0c\x55", 7), 0);
  U_WSTRING_vAscii2Unicode(aOut,
                           "\xC4"
                           "b",
                           6, FALSE);
  EXPECT_EQ(WideAt(aOut), U({0xC4, 0x62}));

  // Narrow language without forcing: a plain copy.
  Language(0);
  U_WSTRING_vAscii2Unicode(aOut, "12", 0, FALSE);
  EXPECT_STREQ(aOut, "12");
  U_WSTRING_vAscii2Unicode(aOut, "34", 0, TRUE);
  EXPECT_EQ(WideAt(aOut), W("34"));
}

TEST_F(WString, WideningAppend) {
  char aOut[32] = "ab";
  U_WSTRING_vAscii2UnicodeCat(aOut, "cd", 0);
  EXPECT_STREQ(aOut, "abcd");
  Language(22);
  std::memcpy(aOut, W("ab").data(), 6);
  U_WSTRING_vAscii2UnicodeCat(aOut, "cd", 0);
  EXPECT_EQ(WideAt(aOut), W("abcd"));
  U_WSTRING_vAscii2UnicodeCat(aOut, W("ef").data(), 0);  // already wide
  EXPECT_EQ(WideAt(aOut), W("abcdef"));
  U_WSTRING_vAscii2UnicodeCat(aOut, "gh", 6);
  EXPECT_EQ(WideAt(aOut), W("abcdefgh"));
}

TEST_F(WString, Narrowing) {
  char aOut[32];
  const std::string sMixed = U({0xFF21, 0x3000, 0x0042, 0x4E00, 0xFDD5, 0x00FF, 0x00FE});
  U_WSTRING_vUnicode2Ascii(aOut, sMixed.data(), 0, TRUE);
  EXPECT_STREQ(aOut, "A B__\xFE");
  // A limit counts source bytes, at most limit - 1 of them.
  U_WSTRING_vUnicode2Ascii(aOut, W("ABCD").data(), 5, TRUE);
  EXPECT_STREQ(aOut, "AB");
  U_WSTRING_vUnicode2Ascii(aOut, W("ABCD").data(), 1, TRUE);
  EXPECT_STREQ(aOut, "");
  // A source that is not wide is copied as narrow text.
  U_WSTRING_vUnicode2Ascii(aOut, "\xC4\xD6", 0, TRUE);
  EXPECT_STREQ(aOut, "\xC4\xD6");
  // Narrow mode: a plain copy.
  U_WSTRING_vUnicode2Ascii(aOut, "plain", 0, FALSE);
  EXPECT_STREQ(aOut, "plain");
}

TEST_F(WString, ReplaceNarrowWithWideInPlace) {
  char aText[400];
  std::strcpy(aText, "12.5");
  U_WSTRING_vReplaceNarrowWithWide(aText);  // narrow language: nothing
  EXPECT_STREQ(aText, "12.5");

  Language(24);
  U_WSTRING_vReplaceNarrowWithWide(aText);
  EXPECT_EQ(WideAt(aText), W("12.5"));
  U_WSTRING_vReplaceNarrowWithWide(aText);  // already wide: unchanged
  EXPECT_EQ(WideAt(aText), W("12.5"));
  U_WSTRING_vReplaceNarrowWithWide(nullptr);
}

TEST_F(WString, ReplaceNarrowWithWideStaysInsideItsScratch) {
  Language(24);
  // A narrow text longer than the scratch: widened up to its size, never
  // copied past it.
  std::string sLong(300, '\xC4');
  char aText[700];
  std::strcpy(aText, sLong.c_str());
  U_WSTRING_vReplaceNarrowWithWide(aText);
  EXPECT_EQ(WideAt(aText).size(), 2u * 159 + 2);
  EXPECT_EQ(static_cast<U8>(aText[2 * 158 + 1]), 0xC4);

  // A long wide text is left as it is, whole.
  std::string sWide("\0A", 2);
  for (int i = 0; i < 200; ++i) sWide += std::string("\x4E\x00", 2);
  sWide.append(2, '\0');
  std::memcpy(aText, sWide.data(), sWide.size());
  U_WSTRING_vReplaceNarrowWithWide(aText);
  EXPECT_EQ(WideAt(aText), sWide);
}

TEST_F(WString, PlaceholdersInTheirModes) {
  struct Case {
    const char* zWhat;
    std::string sTemplate;
    const char* zArg;  // null: no argument
    BOOLEAN bFixed;
    BOOLEAN bBrace;
    std::string sResult;
  } const aCases[] = {
      {"fixed width keeps what follows the field",
       W("Updating software to version #.###. Do not interrupt this operation!"), "1.234", TRUE, FALSE,
       W("Updating software to version 1.234. Do not interrupt this operation!")},
      {"brace mode replaces the span", W("Shutdown in {#} seconds"), "5", FALSE, TRUE,
       W("Shutdown in 5 seconds")},
      {"without brace mode the braces stay", W("Shutdown in {#} seconds"), "5", FALSE, FALSE,
       W("Shutdown in {5} seconds")},
      {"a second placeholder without argument stays", W("# and #"), "x", FALSE, FALSE, W("x and #")},
      {"fullwidth placeholders", U({0x41, 0xFF5B, 0x42, 0xFF5D, 0x43}), "7", FALSE, TRUE,
       U({0x41, 0x37, 0x43})},
      {"an open span ends the text", W("Wait {# s"), "9", FALSE, TRUE, W("Wait 9")},
      {"fixed width at the template's end", W("v#."), "1.234", TRUE, FALSE, W("v1.234")},
      {"both modes", W("[{##}] ok"), "ab", TRUE, TRUE, W("[ab] ok")},
      {"no arguments", W("# {#}"), nullptr, FALSE, TRUE, W("# {#}")},
  };
  for (const Case& c : aCases) {
    char aOut[256];
    const std::string sArg = c.zArg != nullptr ? W(c.zArg) : std::string();
    char* apArgs[1] = {const_cast<char*>(sArg.data())};
    U_WSTRING_vReplaceCrossHatchWithWString(c.sTemplate.data(), aOut, apArgs, c.zArg != nullptr ? 1 : 0,
                                            c.bFixed, c.bBrace);
    EXPECT_EQ(WideAt(aOut), c.sResult) << c.zWhat;

    // The same with a narrow argument.
    char* apNarrow[1] = {const_cast<char*>(c.zArg)};
    std::memset(aOut, 0x55, sizeof aOut);
    Language(22);
    U_WSTRING_vReplaceCrossHatchWithNString(c.sTemplate.data(), aOut, apNarrow, c.zArg != nullptr ? 1 : 0,
                                            c.bFixed, c.bBrace);
    Language(0);
    EXPECT_EQ(WideAt(aOut), c.sResult) << c.zWhat << " (narrow argument)";
  }
}

TEST_F(WString, NarrowArgumentsAsLongAsNavigationNamesAreWhole) {
  Language(22);
  const char* zName = "ABCDEFGHIJKLMNOPQRST";                // 20 characters
  const char* zLongest = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";  // 31 characters
  const char* zTooLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char* apArgs[3] = {const_cast<char*>(zName), const_cast<char*>(zLongest), const_cast<char*>(zTooLong)};
  char aOut[512];
  U_WSTRING_vReplaceCrossHatchWithNString(W("<{#}> <{#}> <{#}>").data(), aOut, apArgs, 3, FALSE, TRUE);
  EXPECT_EQ(WideAt(aOut),
            W(std::string("<") + zName + "> <" + zLongest + "> <" + std::string(zTooLong, 31) + ">"));
}

}  // namespace

}  // namespace test_wstring
