// The value texts of menu items: end labels, suffixes and units, the
// limits row of the current units, precision, times, selections, and the
// bounds of the texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "support/db_support.h"
#include "ui/t_menu.h"

namespace test_menu_texts {

namespace {

LANGUAGE_TEXT_TABLE OffText = {LANG_UNTRANSLATED("Off")};
LANGUAGE_TEXT_TABLE MaxText = {LANG_UNTRANSLATED("Max")};
LANGUAGE_TEXT_TABLE Pct = {LANG_UNTRANSLATED("%")};
LANGUAGE_TEXT_TABLE A = {LANG_UNTRANSLATED("Alpha")};
LANGUAGE_TEXT_TABLE B = {LANG_UNTRANSLATED("Beta")};
// Every test in this file writes this one entry through Store and every item built here reads it
// back.
constexpr FOURCHARID kEntry = H_DBIDS_Id("TTXT");

// DB_SUPPORT_vSetUp runs before each test, so no stored value, units choice or language carries
// over from an earlier test.
class MenuText : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }

  // Writes d into the test entry in the storage format the data type maps to: a float for
  // DF_FLOAT, a truncated unsigned word for DF_UNSIGNED32, and a signed word otherwise. For
  // example, D_SIGNED32 with -5 stores s32Val -5, and DB_NEVER_STALE keeps it valid for the whole
  // test.
  static void Store(DATA_TYPE eType, double d) {
    DB_DATA_TYPE v{};
    const DATA_FORMAT e = H_DATABASE_DataType(eType);
    if (e == DF_FLOAT) {
      v.fVal = static_cast<float>(d);
    } else if (e == DF_UNSIGNED32) {
      v.u32Val = static_cast<U32>(d);
    } else {
      v.s32Val = static_cast<S32>(d);
    }
    H_DATABASE_bUpdateEverything(kEntry, v, P_NORMAL, eType, nullptr, DB_NEVER_STALE);
  }

  // A slider item bound to the test entry, as the menu task creates one.
  static MENU_ITEM Slider(DATA_TYPE eType, const MENU_LIMITS* pLimits, LANGUAGE_TEXT pLeft,
                          LANGUAGE_TEXT pRight, LANGUAGE_TEXT pSuffix, MENU_CONTROL eControl = M_SLIDER) {
    MENU_ITEM item;
    // Zeroed byte by byte, so every field not set below, such as the min, max and value strings
    // and the step levels, starts at zero or null.
    std::memset(static_cast<void*>(&item), 0, sizeof item);
    item.control = eControl;
    item.DataType = eType;
    // Derived from the type exactly as Store derives it, so the item reads the entry in the same
    // format it was written in.
    item.dataFormat = H_DATABASE_DataType(eType);
    M_SLIDER_PARAMETERS& s = item.parameters.slider;
    s.FourCharId = kEntry;
    s.pLimits = pLimits;
    s.pCtrlTextLeft = pLeft;
    s.pCtrlTextRight = pRight;
    s.valueStrSuffix = pSuffix;
    return item;
  }

  // strnlen stops at the field's size, so a value string that fills its buffer with no terminator
  // is still read within bounds.
  static std::string Text(const MENU_ITEM& item) {
    return std::string(item.value_string, strnlen(item.value_string, sizeof item.value_string));
  }
};

}  // namespace

TEST_F(MenuText, SliderTextsShowEndLabelsSuffixesAndUnits) {
  static const MENU_LIMITS s_aPercent[] = {{U_NONE, 0, 100, 1}};
  struct CASE {
    const char* zName;
    double dValue;
    LANGUAGE_TEXT pLeft, pRight, pSuffix;
    const char* zExpected;
  };
  // At either limit a label replaces the number and the suffix is dropped after it. A value below
  // the minimum (-5 against 0) also shows the left label. A missing label falls back to the
  // number, and the Hidden suffix blanks the text even at an end.
  const CASE aCases[] = {
      {"left label: no suffix after a word", 0, OffText, MaxText, Pct, "Off"},
      {"right label: no suffix after a word", 100, OffText, MaxText, Pct, "Max"},
      {"below the minimum: the left label", -5, OffText, nullptr, nullptr, "Off"},
      {"minimum without label, with suffix", 0, nullptr, nullptr, Pct, "0%"},
      {"minimum without label or suffix: units", 0, nullptr, nullptr, nullptr, "0"},
      {"right label, never units", 100, nullptr, MaxText, nullptr, "Max"},
      {"between: value and suffix", 42, OffText, MaxText, Pct, "42%"},
      {"hidden value", 42, OffText, MaxText, Hidden, ""},
      {"hidden at an end", 0, OffText, MaxText, Hidden, ""},
  };
  for (const CASE& c : aCases) {
    SCOPED_TRACE(c.zName);
    MENU_ITEM item = Slider(D_SIGNED32, s_aPercent, c.pLeft, c.pRight, c.pSuffix);
    Store(D_SIGNED32, c.dValue);
    T_MENU_vUpdateDisplayStrings(&item, TRUE);
    EXPECT_EQ(Text(item), c.zExpected);
  }
}

TEST_F(MenuText, AValueWithoutUnitsInAWideLanguageIsTheWideNumberAlone) {
  // An item shown without units appends an empty units text: in a wide
  // language that text is read as wide, two bytes at least.
  static const MENU_LIMITS s_aPercent[] = {{U_NONE, 0, 100, 1}};
  // Written at the highest priority and then re-read by U_WSTRING_vUpdateCurrentLanguage, so the
  // number is converted as wide text; language 0 is restored the same way before the check.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 22, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  MENU_ITEM item = Slider(D_SIGNED32, s_aPercent, nullptr, nullptr, nullptr);
  Store(D_SIGNED32, 42);
  T_MENU_vUpdateDisplayStrings(&item, TRUE);
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  // 42 in wide form is the bytes 0,'4',0,'2' followed by two zero bytes as the wide terminator.
  // Six bytes are compared explicitly because a plain C string would end at the first zero.
  EXPECT_EQ(std::string(item.value_string, 6), std::string("\0"
                                                           "4\0"
                                                           "2\0\0",
                                                           6));
}

TEST_F(MenuText, TheLimitsRowFollowsTheUnitsAndDistancesFallBack) {
  // The rows are searched by the chosen units, and the U_NONE row closes each array. s_aShort
  // lists metres before feet, the reverse of s_aDepth.
  static const MENU_LIMITS s_aDepth[] = {
      {U_FEET, -10, 10, 0.5f}, {U_METRES, -3, 3, 0.1f}, {U_NONE, 1, 10, 1}};
  static const MENU_LIMITS s_aShort[] = {{U_METRES, 0, 500, 10}, {U_FEET, 0, 1500, 25}, {U_NONE, 0, 9, 1}};
  struct CASE {
    const char* zName;
    DATA_TYPE eType;
    FOURCHARID unitsId;
    UNIT_TYPE eChosen;
    const MENU_LIMITS* pLimits;
    UNIT_TYPE eShown;
    float fMax;
    U8 u8Precision;
  };
  // A unit with its own row uses that row: feet gives max 10, and step 0.5 gives one decimal.
  // Fathoms has no row, so the closing U_NONE row applies (max 10, step 1, no decimals) while the
  // units stay fathoms. Kilometres and nautical miles fall back to the metres row (max 500), and
  // statute miles to the feet row (max 1500).
  const CASE aCases[] = {
      {"feet", D_DEPTH, DBID_SUDP, U_FEET, s_aDepth, U_FEET, 10, 1},
      {"metres", D_DEPTH, DBID_SUDP, U_METRES, s_aDepth, U_METRES, 3, 1},
      {"no row: the closing one", D_DEPTH, DBID_SUDP, U_FATHOMS, s_aDepth, U_FATHOMS, 10, 0},
      {"kilometres: metres", D_DISTANCE, DBID_SUDS, U_KM, s_aShort, U_METRES, 500, 0},
      {"nautical miles and metres: metres", D_DISTANCE, DBID_SUDS, U_NAUT_MILES_M, s_aShort, U_METRES, 500,
       0},
      {"statute miles: feet", D_DISTANCE, DBID_SUDS, U_STAT_MILES, s_aShort, U_FEET, 1500, 0},
  };
  for (const CASE& c : aCases) {
    SCOPED_TRACE(c.zName);
    // Stored with type D_UNITS; this is the units choice the item consults for its data type.
    H_DATABASE_bUpdateEverythingU32(c.unitsId, c.eChosen, P_NORMAL, D_UNITS, nullptr, DB_NEVER_STALE);
    Store(c.eType, 1.0);
    MENU_ITEM item = Slider(c.eType, c.pLimits, nullptr, nullptr, nullptr);
    T_MENU_vUpdateDisplayStrings(&item, TRUE);
    EXPECT_EQ(item.units, c.eShown);
    EXPECT_FLOAT_EQ(item.parameters.slider.maxValue.fVal, c.fMax);
    EXPECT_EQ(item.parameters.slider.u8precision, c.u8Precision);
  }
}

TEST_F(MenuText, PrecisionFollowsTheStep) {
  // 0.7 is 0.69999... as a float: its thousandths round to 700.
  const std::pair<float, const char*> aCases[] = {{1, "3"},          {0.5f, "2.8"}, {0.25f, "2.75"},
                                                  {0.125f, "2.750"}, {0.1f, "2.8"}, {0.7f, "2.8"}};
  for (const auto& [fStep, zText] : aCases) {
    SCOPED_TRACE(fStep);
    // Rebuilt on every pass, so the item's pointer to its limits is only used within that pass.
    const MENU_LIMITS aLimits[] = {{U_NONE, 0, 10, fStep}};
    Store(D_FLOAT, 2.75);
    MENU_ITEM item = Slider(D_FLOAT, aLimits, nullptr, nullptr, Pct);
    T_MENU_vUpdateDisplayStrings(&item, TRUE);
    EXPECT_EQ(Text(item), std::string(zText) + "%");
  }
}

TEST_F(MenuText, TimesFrequenciesAndSelections) {
  static const MENU_LIMITS s_aTime[] = {{U_NONE, 0, 3600, 5}};
  Store(D_TIME, 125);
  MENU_ITEM time = Slider(D_TIME, s_aTime, nullptr, nullptr, Pct);
  T_MENU_vUpdateDisplayStrings(&time, TRUE);
  // 125 seconds is shown as minutes and seconds, 2:05, and the suffix is still appended after a
  // time.
  EXPECT_EQ(Text(time), "2:05%");

  // A selection whose stored value is none of its values shows the first
  // choice; an entry gone invalid keeps the last text.
  static const LANGUAGE_TEXT s_aChoices[] = {A, B};
  static const U32 s_aValues[] = {4, 9};
  MENU_ITEM pick;
  std::memset(static_cast<void*>(&pick), 0, sizeof pick);
  pick.control = M_SELECTION_BOX;
  // The values run in the selector struct's field order: the entry, choices, no second table, the
  // values, current selection 0 and a count of 2.
  pick.parameters.selector = {kEntry, s_aChoices, nullptr, s_aValues, 0, 2};
  // The last argument of 2 gives the value a short life instead of DB_NEVER_STALE, so advancing
  // the clock by 5 below makes it invalid. The stored 9 matches the values at index 1, giving
  // "Beta".
  H_DATABASE_bUpdateEverythingU32(kEntry, 9, P_NORMAL, D_UNKNOWN, nullptr, 2);
  T_MENU_vUpdateDisplayStrings(&pick, FALSE);
  EXPECT_EQ(Text(pick), "Beta");
  EXPECT_EQ(pick.parameters.selector.CurSelection, 1);
  DB_SUPPORT_vAdvance(5);  // stale
  T_MENU_vUpdateDisplayStrings(&pick, FALSE);
  EXPECT_EQ(Text(pick), "Beta") << "an invalid entry keeps the old text";
  // 5 is neither 4 nor 9, so the first choice, "Alpha", is shown and the selection resets to 0.
  H_DATABASE_bUpdateEverythingU32(kEntry, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_MENU_vUpdateDisplayStrings(&pick, FALSE);
  EXPECT_EQ(Text(pick), "Alpha");
  EXPECT_EQ(pick.parameters.selector.CurSelection, 0);
}

// Long labels and suffixes are cut at the item's 80-byte text, never past
// it; limit texts fit their 24 bytes.
TEST_F(MenuText, TextsAreBoundedAtTheirFields) {
  static const std::string s_sLong(120, 'L');
  static const char* s_apLong[NUMBER_OF_LANGUAGES];
  // Every language's text points at the same 120-character string, longer than the 80-byte value
  // string.
  for (const char*& z : s_apLong) z = s_sLong.c_str();
  // Limits near the largest float, with a step of 0.001, make the formatted numbers very long and
  // give three decimals.
  static const MENU_LIMITS s_aHuge[] = {{U_NONE, -3.0e38f, 3.0e38f, 0.001f}};
  // At the minimum the 120-character left label is shown, cut to 79 characters plus the
  // terminator.
  Store(D_FLOAT, -3.0e38);
  MENU_ITEM item = Slider(D_FLOAT, s_aHuge, s_apLong, nullptr, s_apLong);
  T_MENU_vUpdateDisplayStrings(&item, TRUE);
  EXPECT_EQ(Text(item), std::string(79, 'L'));
  // Even a number of about 39 digits must leave its limit string terminated within its 24 bytes.
  EXPECT_LT(strnlen(item.parameters.slider.minString, 24), 24u);
  EXPECT_LT(strnlen(item.parameters.slider.maxString, 24), 24u);
  Store(D_FLOAT, 1.5);
  T_MENU_vUpdateDisplayStrings(&item, TRUE);
  // 1.5 with three decimals is "1.500" (5 characters), and the suffix fills the remaining 74 of
  // the 79 usable bytes.
  EXPECT_EQ(Text(item), "1.500" + std::string(74, 'L'));
}

}  // namespace test_menu_texts
