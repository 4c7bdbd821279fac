// The text of a latitude or longitude in the user's position format, with
// the hemisphere letter of the language.
#include <gtest/gtest.h>

#include <string>

#include "core/h_database.h"
#include "graphics/u_wstring.h"
#include "lang/language.h"
#include "nav/u_nav.h"
#include "support/db_support.h"

namespace {

std::string Format(DATA_TYPE eType, double d, NAV_FORMAT_ENUM eFormat,
                   INFO_POSITION_SPACING eSpace = IPS_SPACE, U32 nLang = 0) {
  char ac[48];
  std::fill(std::begin(ac), std::end(ac), char(0x55));
  U_NAV_vFormatPosition(eType, d, ac, eFormat, nLang, eSpace);
  return ac;
}

TEST(PositionText, FormatsAndRoundingCarries) {
  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  struct Case {
    DATA_TYPE type;
    double value;
    NAV_FORMAT_ENUM format;
    const char* text;
  };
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
  EXPECT_EQ(Format(D_POSITION_LAT, 1.0, F_DD_DDDDD, IPS_NO_SPACE), "N01.00000\xBA");
}

TEST(PositionText, WideLanguagesTakeTheirOwnLetter) {
  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_JAPANESE, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  char ac[48] = {};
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
  EXPECT_EQ(std::string(ac, 24), want);
}

}  // namespace
