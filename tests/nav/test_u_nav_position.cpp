// The text of a latitude or longitude in the user's position format, with
// the hemisphere letter of the language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "nav/u_nav.h"
#include "support/db_support.h"

namespace test_u_nav_position {

namespace {

// Checks the position text routines against fixed rows, malformed input, every language's
// hemisphere letters and a fine round-trip grid. One routine turns a signed degree value into a
// hemisphere letter, an optional blank and a number in one of three layouts, and the other reads
// such a text back. Each test resets the database, then selects a language by writing DBID_SLNG
// and calling U_WSTRING_vUpdateCurrentLanguage, in that order, because the parser follows the
// current language rather than the one it is given. Format, bytes and wide move between
// std::string and the raw buffers. Those buffers are narrow for languages below 22 and 16-bit
// units for the rest.
std::string Format(DATA_TYPE eType, double d, NAV_FORMAT_ENUM eFormat,
                   INFO_POSITION_SPACING eSpace = IPS_SPACE, U32 nLang = 0) {
  char ac[48];
  // A non-zero fill means the comparison can only pass if the routine writes its own terminator,
  // rather than leaning on zeroed memory.
  std::fill(std::begin(ac), std::end(ac), char(0x55));
  U_NAV_vFormatPosition(eType, d, ac, eFormat, nLang, eSpace);
  // Reads up to the first zero byte, so only narrow texts come back whole.
  return ac;
}

TEST(PositionText, FormatsAndRoundingCarries) {
  DB_SUPPORT_vSetUp();
  // Language 0 here matches Format's default nLang of 0.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  struct Case {
    DATA_TYPE type;
    double value;
    NAV_FORMAT_ENUM format;
    const char* text;
  };
  // Rounding carries: 12.999995 has 59.9997 minutes, which prints as 60.000 and carries to
  // 13°00.000'. 12.99999 has 59.9994 and stays 59.999. As seconds, 12.99999 gives 3599.964, which
  // rounds to 3600 and carries to 13°00'00". Negative zero still takes E.
  const Case cases[] = {
      {D_POSITION_LAT, -12.5, F_DD_DDDDD, "S 12.50000\xBA"},
      {D_POSITION_LON, 1.25, F_DD_DDDDD, "E 001.25000\xBA"},
      {D_POSITION_LAT, 12.999995, F_DD_MM_MMM,
       "N 13\xBA"
       "00.000'"},
      {D_POSITION_LAT, 12.99999, F_DD_MM_MMM,
       "N 12\xBA"
       "59.999'"},
      {D_POSITION_LAT, 12.99999, F_DD_MM_SS,
       "N 13\xBA"
       "00'00\""},
      {D_POSITION_LON, -0.0, F_DD_MM_MMM,
       "E 000\xBA"
       "00.000'"},
      {D_POSITION_LON, -179.5, F_DD_MM_SS,
       "W 179\xBA"
       "30'00\""},
      // Any other format is degrees and minutes.
      {D_POSITION_LAT, 45.25, F_24HOUR,
       "N 45\xBA"
       "15.000'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Format(c.type, c.value, c.format), c.text);
  }
  // IPS_NO_SPACE drops the blank between the letter and the number.
  EXPECT_EQ(Format(D_POSITION_LAT, 1.0, F_DD_DDDDD, IPS_NO_SPACE), "N01.00000\xBA");
}

TEST(PositionText, WideLanguagesTakeTheirOwnLetter) {
  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_JAPANESE, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  char ac[48] = {};
  // Both the current language and the argument name Japanese, so the output is 16-bit units, high
  // byte first.
  U_NAV_vFormatPosition(D_POSITION_LAT, -1.5, ac, F_DD_DDDDD, LANGUAGE_JAPANESE, IPS_SPACE);
  // 南 (U+5357), a blank, then the number, each a 16-bit unit.
  const std::string want = std::string(
      "\x53\x57\0 \0"
      "0\0"
      "1\0.\0"
      "5\0"
      "0\0"
      "0\0"
      "0\0"
      "0\0\xBA\0\0",
      24);
  // Twelve units including the two-byte terminator make 24 bytes. Latitude degrees keep two
  // digits, "01".
  EXPECT_EQ(std::string(ac, 24), want);
}

void useLanguage(U32 nLang) {
  H_DATABASE_bUpdateValueU32(DBID_SLNG, nLang, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
}

// A text's bytes up to its end (two zero bytes in a wide language).
std::string bytes(const char* p, bool bWide) {
  size_t n = 0;
  while (bWide ? (p[n] || p[n + 1]) : p[n]) n += bWide ? 2 : 1;
  return std::string(p, n);
}

// A wide text from 16-bit units.
std::string wide(std::initializer_list<U16> units) {
  std::string s;
  for (U16 u : units) {
    // High byte first, the same layout the formatter writes for wide languages.
    s += char(u >> 8);
    s += char(u & 0xFF);
  }
  // Two zero bytes terminate a wide text.
  s += std::string(2, '\0');
  return s;
}

TEST(PositionText, ParsingRowsAndFaults) {
  DB_SUPPORT_vSetUp();
  useLanguage(LANGUAGE_ENGLISH);
  struct Case {
    DATA_TYPE type;
    const char* text;
    bool ok;
    double value;  // NAN: left untouched
  };
  // 179°30'36" reads as 179 + 30/60 + 36/3600 = 179.51. The "X" row fails yet still stores the
  // positive value, which is why ok and value are listed separately.
  const Case cases[] = {
      {D_POSITION_LAT,
       "S 12\xBA"
       "30.000'",
       true, -12.5},
      {D_POSITION_LAT,
       "X 12\xBA"
       "30.000'",
       false, 12.5},  // unknown letter: the positive value
      {D_POSITION_LAT,
       "S12\xBA"
       "30.000'",
       false, NAN},  // no blank
      {D_POSITION_LAT,
       "N 13\xBA"
       "00'00\"",
       true, 13.0},
      {D_POSITION_LON, "W 001.25000\xBA", true, -1.25},
      {D_POSITION_LON,
       "E 179\xBA"
       "30'36\"",
       true, 179.51},
      {D_POSITION_LAT, "N 12.5", true, 0.0},     // no degree sign reads 0
      {D_POSITION_LAT, "N \xBA'\"", true, 0.0},  // empty parts count 0
      {D_POSITION_LON, "E 12.\xBA", true, 12.0},
      {D_POSITION_LAT, "", false, NAN},
      {D_POSITION_LAT, "N", false, NAN},
      {D_POSITION_LAT, "N 1.2.3\xBA", false, NAN},
      {D_POSITION_LAT, "N 1e3\xBA", false, NAN},
      {D_POSITION_LAT, "N inf\xBA", false, NAN},
      {D_POSITION_LAT, "N nan\xBA", false, NAN},
      {D_POSITION_LAT, "N 0x1A\xBA", false, NAN},
      {D_POSITION_LAT, "N -12\xBA", false, NAN},
      {D_POSITION_LAT, "N +12\xBA", false, NAN},
      {D_POSITION_LAT, "N  12\xBA", false, NAN},
      {D_POSITION_LAT,
       "N 12\xBA"
       "3a'",
       false, NAN},
      {D_POSITION_LAT,
       "N 12\xBA"
       "30'1x\"",
       false, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char ac[48] = {};
    std::strcpy(ac, c.text);
    // The snapshot covers the whole buffer, proving the parser writes nothing into its input.
    const std::string before(ac, sizeof ac);
    // 777 is a sentinel: rows whose value is NAN expect the parser to have left d alone.
    double d = 777.0;
    EXPECT_EQ(U_NAV_bParsePosition(c.type, ac, &d, F_DD_MM_MMM, 0) != FALSE, c.ok);
    EXPECT_EQ(std::string(ac, sizeof ac), before);  // the text is not changed
    if (std::isnan(c.value)) {
      EXPECT_EQ(d, 777.0);
    } else {
      EXPECT_NEAR(d, c.value, 1e-12);
    }
  }
  // The current language counts, whatever the caller names; any format.
  char ac[48] =
      "S 12\xBA"
      "30'00\"";
  double d = 0;
  // Czech and F_DD_DDDDD are named, yet an English DMS text parses, so the layout comes from the
  // text and the letters from the current language.
  EXPECT_TRUE(U_NAV_bParsePosition(D_POSITION_LAT, ac, &d, F_DD_DDDDD, LANGUAGE_CZECH));
  EXPECT_EQ(d, -12.5);
}

TEST(PositionText, WideTexts) {
  DB_SUPPORT_vSetUp();
  useLanguage(LANGUAGE_JAPANESE);
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      // 南, an ideographic blank, full-width digits, point and apostrophe.
      {wide({0x5357, 0x3000, 0xFF11, 0xFF12, 0xBA, 0xFF13, 0xFF10, 0xFF0E, 0xFF10, 0xFF07}), true, -12.5},
      {wide({0x5317, 0x20, '1', '2', 0xBA}), true, 12.0},
      {wide({0x5357}), false, NAN},
      {wide({}), false, NAN},
      {wide({0x5357, 'x', '1', 0xBA}), false, NAN},
      {wide({0x5357, 0x20, '1', 'e', '3', 0xBA}), false, NAN},
  };
  for (const Case& c : cases) {
    // Zero padding to 48 bytes supplies the terminator and the room the narrow cases have.
    std::vector<char> buf(c.text.begin(), c.text.end());
    buf.resize(48, 0);
    double d = 777.0;
    EXPECT_EQ(U_NAV_bParsePosition(D_POSITION_LAT, buf.data(), &d, F_DD_MM_MMM, 0) != FALSE, c.ok) << c.value;
    EXPECT_EQ(d, std::isnan(c.value) ? 777.0 : c.value);
  }
}

TEST(PositionText, EveryLanguagesLettersReadBack) {
  DB_SUPPORT_vSetUp();
  // Languages 22 to 26 are wide, as the assert below confirms for each one.
  for (U32 nLang = 0; nLang < 27; ++nLang) {
    SCOPED_TRACE(testing::Message() << "language " << nLang);
    useLanguage(nLang);
    const bool bWide = nLang >= 22;
    ASSERT_EQ(U_WSTRING_bIsUnicodeLanguage() != FALSE, bWide);
    struct Case {
      DATA_TYPE type;
      double value;
      LANGUAGE_TEXT letter;
    };
    const Case cases[] = {{D_POSITION_LAT, 45.5, Direction_N},
                          {D_POSITION_LAT, -45.5, Direction_S},
                          {D_POSITION_LON, 120.25, Direction_E},
                          {D_POSITION_LON, -120.25, Direction_W}};
    for (const Case& c : cases) {
      char ac[48] = {};
      U_NAV_vFormatPosition(c.type, c.value, ac, F_DD_MM_SS, nLang, IPS_SPACE);
      // The letter is the first byte, or the first 16-bit unit in a wide language, compared with
      // that language's entry in the direction table.
      const size_t nLetter = bWide ? 2 : 1;
      EXPECT_EQ(std::string(ac, nLetter), std::string(c.letter[nLang], nLetter));
      double d = 0;
      EXPECT_TRUE(U_NAV_bParsePosition(c.type, ac, &d, F_DD_MM_SS, nLang));
      EXPECT_NEAR(d, c.value, 1e-9);
    }
  }
}

TEST(PositionText, RoundTripsOnAFineGrid) {
  DB_SUPPORT_vSetUp();
  std::vector<double> values;
  // A step of 0.0137 gives about 26,000 values across the full range.
  for (double v = -180.0; v <= 180.0; v += 0.0137) values.push_back(v);
  // Signs of zero, the poles and the meridian, and values just short of
  // a carry into the next minute or degree.
  for (double v : {0.0, -0.0, 80.0, -80.0, 90.0, -90.0, 180.0, -180.0}) values.push_back(v);
  for (double d : {0.0, 12.0, 79.0, 179.0}) {
    // Fractions on both sides of the rounding point for each layout, such as 0.999995 against
    // 0.9999949 for five decimals.
    for (double frac : {0.999995, 0.9999949, 0.99999, 59.9995 / 60, 59.9994 / 60, (59 + 59.5 / 60) / 60,
                        (59 + 59.49 / 60) / 60, 0.5 / 3600, 0.0000049}) {
      values.push_back(d + frac);
      values.push_back(-(d + frac));
    }
  }
  for (U32 nLang : {U32(LANGUAGE_ENGLISH), U32(LANGUAGE_KOREAN)}) {
    useLanguage(nLang);
    const bool bWide = nLang >= 22;
    for (NAV_FORMAT_ENUM eFormat : {F_DD_DDDDD, F_DD_MM_MMM, F_DD_MM_SS}) {
      // Half the last printed digit: 0.000005°, 0.0005 minute or 0.5 second, expressed in degrees.
      const double halfUnit = eFormat == F_DD_DDDDD    ? 0.000005
                              : eFormat == F_DD_MM_MMM ? 0.0005 / 60
                                                       : 0.5 / 3600;
      for (DATA_TYPE eType : {D_POSITION_LAT, D_POSITION_LON}) {
        for (double v : values) {
          // Latitudes beyond the poles are not valid input.
          if (eType == D_POSITION_LAT && std::fabs(v) > 90) continue;
          char ac[48] = {};
          U_NAV_vFormatPosition(eType, v, ac, eFormat, nLang, IPS_SPACE);
          double d = 777;
          ASSERT_TRUE(U_NAV_bParsePosition(eType, ac, &d, eFormat, nLang)) << v;
          ASSERT_LE(std::fabs(d - v), halfUnit + 1e-9) << v << " format " << eFormat << " language " << nLang;
          // A south or west text that reads 0 comes back north or east.
          if (d == 0.0 && std::signbit(d)) continue;
          // Re-formatting the parsed value must give the very same bytes, so a text survives any
          // number of read-write cycles.
          char again[48] = {};
          U_NAV_vFormatPosition(eType, d, again, eFormat, nLang, IPS_SPACE);
          ASSERT_EQ(bytes(again, bWide), bytes(ac, bWide)) << v;
        }
      }
    }
  }
}

}  // namespace

}  // namespace test_u_nav_position
