// Value formatting: each kind of entry as value and units texts in the
// user's units, huge and broken readings kept within the box buffer, wide
// texts, box widths, and times and dates in the unit's own zone whatever
// the host's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/language.h"
#include "navdata/t_nav_twr.h"
#include "support/db_support.h"

namespace test_info_strings {

namespace {

// ID is the one entry every InfoStrings test writes with Put and formats back. Each Put replaces
// both the value and the type left by the case before it.
constexpr FOURCHARID ID = H_DBIDS_Id("IZZZ");  // the entry formatted

// The stored language is written first and the string module's current language is refreshed after
// it, so formatting that follows the call uses the new language.
void SetLanguage(U32 nLang) {
  H_DATABASE_bUpdateValueU32(DBID_SLNG, nLang, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
}

class InfoStrings : public ::testing::Test {
 protected:
  // Each test starts from a freshly set-up database in English with five unit settings: depth in
  // metres, speed in knots, distance in statute miles, heading in degrees true and temperature in
  // Celsius. Cases whose unitsId is 0 rely on exactly these.
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    SetLanguage(LANGUAGE_ENGLISH);
    for (auto [id, u] : {std::pair{DBID_SUDP, U_METRES},
                         {DBID_SUSP, U_KNOTS},
                         {DBID_SUDS, U_STAT_MILES},
                         {DBID_SUHD, U_DEG_TRUE},
                         {DBID_SUTE, U_CELSIUS}}) {
      // The settings are written with type D_UNITS and never go stale, so they hold for the whole
      // test however far the test clock is advanced.
      H_DATABASE_bUpdateEverythingU32(id, u, P_HIGHEST, D_UNITS, nullptr, DB_NEVER_STALE);
    }
  }
  // Units only changes the value, so the D_UNITS type and never-stale timeout from SetUp stay in
  // place.
  static void Units(FOURCHARID id, UNIT_TYPE u) { H_DATABASE_bUpdateValueU32(id, u, P_HIGHEST); }
  // The DATA_TYPE chosen here decides which formatting path T_INFO_nInfoStrings takes for ID.
  static void Put(DATA_TYPE type, DB_DATA_TYPE v) {
    H_DATABASE_bUpdateEverything(ID, v, P_HIGHEST, type, nullptr, DB_NEVER_STALE);
  }
  // Formats the entry into a 40-byte buffer full of a sentinel and checks
  // nothing beyond the box limit was touched.
  static std::pair<std::string, std::string> Format(DIGITS_FORMAT eFormat = SMALL_TENTHS) {
    // The buffer holds T_INFO_VALUE_BUFFER bytes, while the formatter may write only the first
    // T_INFO_VALUE_MAX_BYTES of them.
    char ac[T_INFO_VALUE_BUFFER];
    // The 0x55 sentinel shows afterwards which bytes the formatter left untouched.
    std::memset(ac, 0x55, sizeof ac);
    const char* pUnits = nullptr;
    BOOLEAN bValid = FALSE;
    // No fonts are passed, so no widths are measured; only the texts and the validity flag are
    // produced. The full buffer size is given as the limit.
    T_INFO_nInfoStrings(ac, &pUnits, &bValid, 100, ID, nullptr, nullptr, nullptr, eFormat, 0,
                        T_INFO_VALUE_BUFFER, nullptr, nullptr);
    // Every byte from T_INFO_VALUE_MAX_BYTES to the end of the buffer must still hold the
    // sentinel, even for huge or non-finite readings.
    for (int i = T_INFO_VALUE_MAX_BYTES; i < T_INFO_VALUE_BUFFER; ++i) EXPECT_EQ(ac[i], 0x55) << "byte " << i;
    // A null units pointer is turned into "<null>" so that a failed comparison shows it, instead
    // of building a string from null.
    return {std::string(ac), pUnits != nullptr ? std::string(pUnits) : "<null>"};
  }
};

// The union is zero-filled first, so bytes that the float does not cover are 0. Narrowing to float
// rounds the value, for example 123456789012 becomes 123456790528.
DB_DATA_TYPE F(double d) {
  DB_DATA_TYPE v{};
  v.fVal = static_cast<float>(d);
  return v;
}
DB_DATA_TYPE U(U32 u) {
  DB_DATA_TYPE v{};
  v.u32Val = u;
  return v;
}
DB_DATA_TYPE S(S32 s) {
  DB_DATA_TYPE v{};
  v.s32Val = s;
  return v;
}

// Each case formats one reading and checks both the value text and the units text for the units in
// force at that moment.
TEST_F(InfoStrings, EachKindInTheUsersUnits) {
  struct Case {
    const char* name;
    DATA_TYPE type;
    DB_DATA_TYPE value;
    // A non-zero unitsId names a units setting to change for this case only; the loop below puts
    // it back afterwards.
    FOURCHARID unitsId;  // 0: the set-up units
    UNIT_TYPE units;
    DIGITS_FORMAT format;
    const char* text;
    const char* unitsText;
  };
  // Readings are stored in metres, metres per second and metres, so each case multiplies the
  // figure it expects to see by a factor. For example, 9.94 knots is stored as 9.94 × 0.5144 ≈
  // 5.113 m/s and shown as "9.9".
  const double kFt = 0.3048, kKn = 1852.0 / 3600.0, kSm = 1609.344;
  // Worked values: 99.96 ft would round to 100.0, so it is shown whole as "100". 0.05 sm is 264 ft
  // (0.05 × 5280). 0.05 nm is 92.6 m, shown as "93". 359.6° rounds to 360 and wraps to "000". 3725
  // s is 1 h 2 min 5 s. 98304 / 65536 gives 1.50. 0xAB is padded to eight hex digits. A negative
  // cross-track distance is shown without its sign. Readings that cannot be shown give "---" but
  // keep their units text.
  const Case cases[] = {
      {"depth in feet, tenths below 99.95", D_DEPTH, F(99.94 * kFt), DBID_SUDP, U_FEET, SMALL_TENTHS, "99.9",
       "ft"},
      {"depth in feet, whole from 99.95", D_DEPTH, F(99.96 * kFt), DBID_SUDP, U_FEET, SMALL_TENTHS, "100",
       "ft"},
      {"depth without tenths", D_DEPTH, F(12.34), DBID_SUDP, U_METRES, NO_TENTHS, "12", "m"},
      {"speed in knots", D_SPEED, F(9.94 * kKn), 0, U_NONE, SMALL_TENTHS, "9.9", "kts"},
      {"speed whole from 9.95", D_SPEED, F(9.96 * kKn), 0, U_NONE, SMALL_TENTHS, "10", "kts"},
      {"speed keeps its sign", D_SPEED, F(-5.0 * kKn), 0, U_NONE, SMALL_TENTHS, "-5.0", "kts"},
      {"short statute distance in feet", D_DISTANCE, F(0.05 * kSm), 0, U_NONE, SMALL_TENTHS, "264", "ft"},
      {"short nautical distance in metres", D_DISTANCE, F(0.05 * 1852), DBID_SUDS, U_NAUT_MILES_M,
       SMALL_TENTHS, "93", "m"},
      {"under a kilometre in metres", D_DISTANCE, F(500), DBID_SUDS, U_KM, SMALL_TENTHS, "500.00", "m"},
      {"five miles", D_DISTANCE, F(5 * kSm), 0, U_NONE, SMALL_TENTHS, "5.00", "sm"},
      {"twelve miles", D_DISTANCE, F(12.34 * kSm), 0, U_NONE, SMALL_TENTHS, "12.3", "sm"},
      {"a negative cross-track distance", D_DISTANCE, F(-150 * kSm), 0, U_NONE, SMALL_TENTHS, "150", "sm"},
      {"heading near north", D_HEADING, F(359.6), 0, U_NONE, SMALL_TENTHS, "000", "\xB0t"},
      {"magnetic without a variation", D_HEADING, F(20), DBID_SUHD, U_DEG_MAGNETIC, SMALL_TENTHS, "---", ""},
      {"temperature", D_TEMPERATURE, F(18.25), 0, U_NONE, SMALL_TENTHS, "18.2",
       "\xB0"
       "C"},
      {"minutes and seconds", D_TIME, S(59), 0, U_NONE, SMALL_TENTHS, "0:59", ""},
      {"last minute of the hour", D_TIME, S(3599), 0, U_NONE, SMALL_TENTHS, "59:59", ""},
      {"hours and minutes", D_TIME, S(3600), 0, U_NONE, SMALL_TENTHS, "1:00", ""},
      {"no time", D_TIME, S(-1), 0, U_NONE, SMALL_TENTHS, "---", ""},
      {"long time", D_LONG_TIME, S(3725), 0, U_NONE, SMALL_TENTHS, "01:02:05", ""},
      {"voltage", D_VOLTAGE, F(12.64), 0, U_NONE, SMALL_TENTHS, "12.6", "V"},
      {"percent", D_PERCENT, U(42), 0, U_NONE, SMALL_TENTHS, "42", "%"},
      {"plain number", D_UNKNOWN, U(7), 0, U_NONE, SMALL_TENTHS, "7", ""},
      {"signed", D_SIGNED32, S(-3), 0, U_NONE, SMALL_TENTHS, "-3", ""},
      {"fixed point", D_FIXED_POINT, S(65536 * 3 / 2), 0, U_NONE, SMALL_TENTHS, "1.50", ""},
      {"any other kind in hex", D_UNSIGNED32, U(0xAB), 0, U_NONE, SMALL_TENTHS, "000000ab", ""},
      {"a position without its format", D_POSITION_LAT, F(12.5), 0, U_NONE, SMALL_TENTHS, "---", ""},
      // Readings from sensors and peers that no box can show.
      {"a huge depth", D_DEPTH, F(1e30), 0, U_NONE, SMALL_TENTHS, "---", "m"},
      {"a depth that is not a number", D_DEPTH, F(std::numeric_limits<double>::quiet_NaN()), 0, U_NONE,
       SMALL_TENTHS, "---", "m"},
      {"an infinite speed", D_SPEED, F(std::numeric_limits<double>::infinity()), 0, U_NONE, SMALL_TENTHS,
       "---", "kts"},
      {"a huge voltage", D_VOLTAGE, F(3e38), 0, U_NONE, SMALL_TENTHS, "---", "V"},
  };
  // The cases run in order against one shared database, so any units a case changes must be put
  // back before the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit is set before Put so that the formatter sees the case's units when it reads the
    // value.
    if (c.unitsId != 0) Units(c.unitsId, c.units);
    Put(c.type, c.value);
    const auto [text, units] = Format(c.format);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(units, c.unitsText);
    // The three settings that cases change are restored to their set-up values here. Without this,
    // a later case with unitsId 0 would be formatted in the previous case's units.
    if (c.unitsId == DBID_SUDP) Units(DBID_SUDP, U_METRES);
    if (c.unitsId == DBID_SUDS) Units(DBID_SUDS, U_STAT_MILES);
    if (c.unitsId == DBID_SUHD) Units(DBID_SUHD, U_DEG_TRUE);
  }
}

// The variation entry makes the magnetic case formattable: heading 5 with variation 10 gives 5 −
// 10 = −5, which wraps to 355. Once the position format entry exists, a longitude of −12.5 is
// shown as W, 012 whole degrees and 0.5 × 60 = 30.000 minutes.
TEST_F(InfoStrings, MagneticHeadingsFollowTheVariationAndPositionsTheirFormat) {
  Units(DBID_SUHD, U_DEG_MAGNETIC);
  H_DATABASE_bUpdateEverythingFloat(DBID_IMGV, 10.0f, P_HIGHEST, D_FLOAT, nullptr, DB_NEVER_STALE);
  Put(D_HEADING, F(5));
  EXPECT_EQ(Format().first, "355");
  H_DATABASE_bUpdateEverythingU32(DBID_SIPF, 6, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Put(D_POSITION_LON, F(-12.5));
  EXPECT_EQ(Format().first,
            "W 012\xBA"
            "30.000'");
}

// When the entry is missing, the formatter returns width 0, writes neither the text nor the units
// pointer, and only clears the validity flag.
TEST_F(InfoStrings, AMissingEntryGivesNoWidthAndLeavesTheTexts) {
  char ac[T_INFO_VALUE_BUFFER] = "before";
  const char* pUnits = "units";
  BOOLEAN bValid = TRUE;
  EXPECT_EQ(
      T_INFO_nInfoStrings(ac, &pUnits, &bValid, 0, H_DBIDS_Id("INON"), myriad_pro_bold_size62_font_def_ptr,
                          myriad_pro_bold_size17_font_def_ptr, myriad_pro_bold_size32_font_def_ptr,
                          SMALL_TENTHS, 0, T_INFO_VALUE_BUFFER, nullptr, nullptr),
      0);
  EXPECT_STREQ(ac, "before");
  EXPECT_STREQ(pUnits, "units");
  EXPECT_FALSE(bValid);
  // A timed-out entry is formatted and reported invalid; the heading sensor's
  // then shows no value.
  H_DATABASE_bUpdateEverythingFloat(DBID_IHDC, 45.0f, P_HIGHEST, D_HEADING, nullptr, 2);
  // The entry was written with a timeout of 2 and the clock is moved on by 3, so it still exists
  // but has timed out. It is formatted anyway, yet reported as invalid.
  DB_SUPPORT_vAdvance(3);
  T_INFO_nInfoStrings(ac, &pUnits, &bValid, 0, DBID_IHDC, nullptr, nullptr, nullptr, SMALL_TENTHS, 0,
                      T_INFO_VALUE_BUFFER, nullptr, nullptr);
  EXPECT_FALSE(bValid);
  EXPECT_STREQ(ac, "---");
}

// In a wide language every character takes two bytes, a zero byte followed by the character byte,
// and the text ends with two zero bytes.
TEST_F(InfoStrings, WideValuesStayWithinTheBoxBuffer) {
  SetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  auto wide = [](const std::string& s) {
    std::string w;
    // The wide lambda builds the expected form by putting a zero byte before each ASCII character.
    for (char c : s) w += std::string{'\0', c};
    return w;
  };
  // 4000000000 has ten characters, which take 20 bytes; the two-byte end follows at offsets 20 and
  // 21.
  Put(D_UNKNOWN, U(4000000000u));
  char ac[T_INFO_VALUE_BUFFER];
  std::memset(ac, 0x55, sizeof ac);
  // Null units and validity pointers are accepted; only the value text is written.
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, ID, nullptr, nullptr, nullptr, SMALL_TENTHS, 24,
                      T_INFO_VALUE_BUFFER, nullptr, nullptr);
  EXPECT_EQ(std::string(ac, 20), wide("4000000000"));
  EXPECT_EQ(ac[20], 0);
  EXPECT_EQ(ac[21], 0);
  // Fifteen characters take the whole 32 bytes with the two-byte end.
  Put(D_SIGNED32, S(-2000000000));
  std::memset(ac, 0x55, sizeof ac);
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, ID, nullptr, nullptr, nullptr, SMALL_TENTHS, 24,
                      T_INFO_VALUE_BUFFER, nullptr, nullptr);
  // −2000000000 has eleven characters, so it takes 22 bytes.
  EXPECT_EQ(std::string(ac, 22), wide("-2000000000"));
  // As a float the value becomes 123456790528; with ".00" added that is fifteen characters, or 30
  // bytes.
  Put(D_FLOAT, F(123456789012.0));
  std::memset(ac, 0x55, sizeof ac);
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, ID, nullptr, nullptr, nullptr, SMALL_TENTHS, 24,
                      T_INFO_VALUE_BUFFER, nullptr, nullptr);
  EXPECT_EQ(std::string(ac, 30), wide("123456790528.00"));
  EXPECT_EQ(std::string(ac + 30, 2), std::string(2, '\0'));
  // Every byte past the 32 used must still hold the sentinel.
  for (int i = 32; i < T_INFO_VALUE_BUFFER; ++i) EXPECT_EQ(ac[i], 0x55);
  // 1234567890123.00 would have sixteen characters, too many for 32 bytes with the end, so the
  // wide "---" is written instead.
  Put(D_FLOAT, F(1234567890123.0));
  std::memset(ac, 0x55, sizeof ac);
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, ID, nullptr, nullptr, nullptr, SMALL_TENTHS, 24,
                      T_INFO_VALUE_BUFFER, nullptr, nullptr);
  EXPECT_EQ(std::string(ac, 8), wide("---") + std::string(2, '\0'));
}

// The value width is the width of the whole part in the value font, plus the tenths font's width
// of '4' (not of the shown '3'), plus 8. The return value is the value width plus the units width.
TEST_F(InfoStrings, SmallTenthsAreMeasuredAsTheBoxDrawsThem) {
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
  ASSERT_TRUE(G_TRUETYPE_bInit());
  const FONT_DEF* pValue = myriad_pro_bold_size62_font_def_ptr;
  const FONT_DEF* pTenths = myriad_pro_bold_size32_font_def_ptr;
  const FONT_DEF* pUnits = myriad_pro_bold_size17_font_def_ptr;
  Put(D_DEPTH, F(12.3));
  char ac[T_INFO_VALUE_BUFFER] = {};
  S32 nValue = 0, nUnits = 0;
  const S32 nSum = T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, ID, pValue, pUnits, pTenths, SMALL_TENTHS, 0,
                                       T_INFO_VALUE_BUFFER, &nValue, &nUnits);
  const S32 n12 = S32(G_STRING_u32GetWidth(pValue, reinterpret_cast<const U8*>("12")));
  EXPECT_EQ(nValue, n12 + S32(G_FONTS_u32GetWidth(pTenths, '4')) + 8);
  EXPECT_EQ(nUnits, S32(G_STRING_u32GetWidth(pUnits, reinterpret_cast<const U8*>("m"))));
  EXPECT_EQ(nSum, nValue + nUnits);
  // Large tenths, or one font for both: the whole text.
  T_INFO_nInfoStrings(ac, nullptr, nullptr, 0, ID, pValue, pUnits, pTenths, LARGE_TENTHS, 0,
                      T_INFO_VALUE_BUFFER, &nValue, nullptr);
  EXPECT_EQ(nValue, S32(G_STRING_u32GetWidth(pValue, reinterpret_cast<const U8*>("12.3"))));
}

// Slot 7 is marked as a waypoint, and its name fills the whole 12-byte field, so the formatter has
// to stop at the field size rather than at an end byte.
TEST_F(InfoStrings, WaypointNamesAreCopiedAndCutToTheWidth) {
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
  ASSERT_TRUE(G_TRUETYPE_bInit());
  T_NAV_TWR_vResetForTest();
  WAYPOINT& wp = T_NAV_TWR_pWaypointArray()[7];
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  std::memcpy(wp.sName, "ABCDEFGHIJKL", 12);  // fills the field: no end of its own
  const FONT_DEF* pFont = myriad_pro_bold_size17_font_def_ptr;
  // nMinWidth is passed as the fourth argument; here it limits how wide the drawn name may be.
  // nSize limits the number of bytes, including the end byte.
  auto name = [&](U32 u32Index, S32 nMinWidth, S32 nSize) {
    Put(D_WAYPOINT, U(u32Index));
    char ac[T_INFO_VALUE_BUFFER];
    std::memset(ac, 0x55, sizeof ac);
    T_INFO_nInfoStrings(ac, nullptr, nullptr, nMinWidth, ID, pFont, pFont, pFont, SMALL_TENTHS, 0, nSize,
                        nullptr, nullptr);
    return std::string(ac);
  };
  EXPECT_EQ(name(7, 1000, T_INFO_VALUE_BUFFER), "ABCDEFGHIJKL");
  // With a size of 5, four characters are kept and the fifth byte takes the end.
  EXPECT_EQ(name(7, 1000, 5), "ABCD");  // the size limit keeps room for the end
  const S32 nAB = S32(G_FONTS_u32GetWidth(pFont, 'A') + G_FONTS_u32GetWidth(pFont, 'B'));
  // A width of exactly A plus B keeps two characters. One pixel less keeps one, and a width of 0
  // keeps none.
  EXPECT_EQ(name(7, nAB, T_INFO_VALUE_BUFFER), "AB");
  EXPECT_EQ(name(7, nAB - 1, T_INFO_VALUE_BUFFER), "A");
  EXPECT_EQ(name(7, 0, T_INFO_VALUE_BUFFER), "");
  EXPECT_EQ(name(0xFFFF, 1000, T_INFO_VALUE_BUFFER), "");
  // An index beyond the table leaves the name empty, reading nothing.
  EXPECT_EQ(name(5000, 1000, T_INFO_VALUE_BUFFER), "");
}

// The unit's calendar under a host zone far from UTC.
class InfoTime : public InfoStrings {
 protected:
  // The host zone is moved far from UTC, and the unit's own zone and saving are set to 0. The
  // expected texts then match UTC only if the formatter ignores the host's zone.
  void SetUp() override {
    InfoStrings::SetUp();
    setenv("TZ", "Pacific/Auckland", 1);
    tzset();
    H_DATABASE_bUpdateEverythingS32(DBID_SLTZ, 0, P_HIGHEST, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SDST, 0, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // timegm reads the fields as UTC whatever TZ says. tm_mon counts from 0, so 1 is the second
  // month.
  static time_t At(int h, int m, int s = 0) {
    struct tm t {};
    t.tm_year = 2019 - 1900, t.tm_mon = 1, t.tm_mday = 3, t.tm_hour = h, t.tm_min = m, t.tm_sec = s;
    return timegm(&t);
  }
  // Clock sets the clock format and formats the time only, with no date buffer. In the cases, 3
  // gives the 12-hour form and 4 the 24-hour form.
  static std::string Clock(time_t t, U32 u32Clock, bool bSeconds, bool bAmPm) {
    H_DATABASE_bUpdateEverythingU32(DBID_SITF, u32Clock, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    char ac[T_INFO_VALUE_BUFFER] = {};
    T_INFO_vFormatTimeAscii(t, bSeconds, bAmPm, ac, nullptr, nullptr, FALSE);
    return ac;
  }
};

TEST_F(InfoTime, ClockAndDateInTheUnitsZone) {
  struct Case {
    const char* name;
    time_t t;
    U32 clock;
    bool seconds, ampm;
    const char* text;
  };
  // On the 12-hour clock, hour 0 is shown as 12 and hour 12 counts as PM. The suffix appears only
  // when bAmPm is set. The 24-hour form ignores bAmPm.
  const Case cases[] = {
      {"midnight on the 12-hour clock", At(0, 5), 3, false, false, "12:05"},
      {"noon is afternoon", At(12, 30), 3, false, true, "12:30 PM"},
      {"morning with seconds", At(9, 8, 7), 3, true, true, "9:08:07 AM"},
      {"afternoon without the suffix", At(13, 0), 3, false, false, "1:00"},
      {"24-hour clock", At(0, 5), 4, false, false, "00:05"},
      {"24-hour clock with seconds", At(23, 59, 58), 4, true, true, "23:59:58"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Clock(c.t, c.clock, c.seconds, c.ampm), c.text);
  }
  // Month 02, day 03 and year 19 are arranged as month/day/year for order 0, day.month.year for
  // order 1 and year.month.day for order 2.
  for (auto [order, text] : {std::pair{0u, "02/03/19"}, {1u, "03.02.19"}, {2u, "19.02.03"}}) {
    H_DATABASE_bUpdateEverythingU32(DBID_SIDF, order, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    char ac[T_INFO_VALUE_BUFFER] = {};
    T_INFO_vFormatTime(At(10, 0), FALSE, FALSE, nullptr, ac, nullptr);
    EXPECT_STREQ(ac, text);
  }
  // Dates come as unsigned 32-bit words: those past 19 January 2038 show
  // as themselves, never as 1901.
  H_DATABASE_bUpdateValueU32(DBID_SIDF, 1, P_HIGHEST);
  // 2147483648 is 2^31, the first word above the signed 32-bit range, and 4294967295 is the
  // largest 32-bit word.
  for (auto [u32Word, text] : {std::pair{2147483648u, "19.01.38"},
                               {2208988800u, "01.01.40"},
                               {4102444799u, "31.12.99"},
                               {4294967295u, "07.02.06"}}) {
    char ac[T_INFO_VALUE_BUFFER] = {};
    T_INFO_vFormatTime(static_cast<time_t>(u32Word), FALSE, FALSE, nullptr, ac, nullptr);
    EXPECT_STREQ(ac, text) << u32Word;
  }
}

// A zone of −300 moves 12:00 back five hours to 07:00, and saving 1 adds one hour, giving 08:00.
// Once the saving entry is deleted, the zone is ignored too.
TEST_F(InfoTime, ZoneAndSavingApplyOnlyTogether) {
  H_DATABASE_bUpdateValueS32(DBID_SLTZ, -300, P_HIGHEST);
  EXPECT_EQ(Clock(At(12, 0), 4, false, false), "07:00");
  H_DATABASE_bUpdateValueS32(DBID_SDST, 1, P_HIGHEST);
  EXPECT_EQ(Clock(At(12, 0), 4, false, false), "08:00");
  // A zone without a saving setting moves nothing.
  H_DATABASE_vDeleteEntry(DBID_SDST);
  EXPECT_EQ(Clock(At(12, 0), 4, false, false), "12:00");
  // Without a clock setting there is no clock text; 0 is no time at all.
  H_DATABASE_vDeleteEntry(DBID_SITF);
  // acDate starts as "x" so that the check can show the date text was actually cleared.
  char acTime[T_INFO_VALUE_BUFFER] = {}, acDate[T_INFO_VALUE_BUFFER] = "x";
  T_INFO_vFormatTimeAscii(At(12, 0), FALSE, FALSE, acTime, nullptr, nullptr, FALSE);
  EXPECT_STREQ(acTime, "---");
  // A time of 0 clears both the time and the date text, without writing "---".
  T_INFO_vFormatTimeAscii(0, FALSE, FALSE, acTime, acDate, nullptr, FALSE);
  EXPECT_STREQ(acTime, "");
  EXPECT_STREQ(acDate, "");
}

// The wide flag only has an effect in a wide language. The clock is set to the 12-hour form, so a
// PM suffix follows.
TEST_F(InfoTime, WideClockOnlyWhereTheLanguageIsWide) {
  H_DATABASE_bUpdateEverythingU32(DBID_SITF, 3, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  char ac[T_INFO_VALUE_BUFFER] = {};
  // An 8-bit language draws 8-bit text, whoever forces the wide form.
  T_INFO_vFormatTime(At(13, 5), FALSE, TRUE, ac, nullptr, nullptr);
  EXPECT_STREQ(ac, "1:05 PM");
  SetLanguage(LANGUAGE_JAPANESE);
  // The sentinel shows that bytes beyond the eight-byte "1:05" were written.
  std::memset(ac, 0x55, sizeof ac);
  T_INFO_vFormatTime(At(13, 5), FALSE, TRUE, ac, nullptr, nullptr);
  const std::string w = std::string(
      "\0"
      "1\0:\0"
      "0\0"
      "5",
      8);
  EXPECT_EQ(std::string(ac, 8), w);
  // The language's own afternoon text follows, ended by a zero unit.
  EXPECT_NE(ac[9], 0x55);
  // The scan steps two bytes at a time from offset 8 to the first pair of zero bytes. That pair
  // must come after the suffix and still lie inside the buffer.
  size_t n = 8;
  while (n + 1 < sizeof ac && (ac[n] != 0 || ac[n + 1] != 0)) n += 2;
  EXPECT_GT(n, 8u);
  EXPECT_LT(n + 1, sizeof ac);
}

TEST_F(InfoStrings, DepthDistanceAndSplitHelpers) {
  char ac[T_INFO_VALUE_BUFFER] = {};
  // The flag asks for a whole number: −2.5 keeps its tenths and sign without it, and 2.5 becomes
  // "2" with it.
  T_INFO_vFormatDepth(-2.5, U_METRES, ac, FALSE);
  EXPECT_STREQ(ac, "-2.5");
  T_INFO_vFormatDepth(2.5, U_METRES, ac, TRUE);
  EXPECT_STREQ(ac, "2");
  UNIT_TYPE u = U_NAUT_MILES_FT;
  // 0.05 nm is 92.6 m. Because it is short, the unit is switched to feet, and 92.6 / 0.3048 ≈
  // 303.8 is shown as "304".
  T_INFO_vFormatDistance(0.05 * 1852.0, &u, ac);
  EXPECT_STREQ(ac, "304");
  EXPECT_EQ(u, U_FEET);
  char acSource[] = "12.3";
  char acInteger[8] = {};
  char* pTenths = nullptr;
  // The whole part is copied into acInteger, and pTenths points into the source at the '.', offset
  // 2. With the flag set, the copy keeps the dot.
  EXPECT_TRUE(T_INFO_pSplitTenths(acSource, acInteger, &pTenths, FALSE));
  EXPECT_STREQ(acInteger, "12");
  EXPECT_EQ(pTenths, acSource + 2);
  EXPECT_TRUE(T_INFO_pSplitTenths(acSource, acInteger, &pTenths, TRUE));
  EXPECT_STREQ(acInteger, "12.");
  char acWhole[] = "100";
  // A text without a dot returns FALSE, clears pTenths and still copies the whole text. A null
  // integer buffer is accepted as well.
  EXPECT_FALSE(T_INFO_pSplitTenths(acWhole, acInteger, &pTenths, FALSE));
  EXPECT_EQ(pTenths, nullptr);
  EXPECT_STREQ(acInteger, "100");
  EXPECT_FALSE(T_INFO_pSplitTenths(acWhole, nullptr, &pTenths, FALSE));
}

}  // namespace

}  // namespace test_info_strings
