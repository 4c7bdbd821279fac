// Unit conversion, the units settings and texts, and the current language.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/model.h"
#include "core/u_convert.h"
#include "lang/lang.h"
#include "lang/units_text.h"
#include "support/db_support.h"

namespace test_units {

namespace {

class Units : public ::testing::Test {
 protected:
  // Each test gets a fresh settings database, so every setting starts out missing.
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    U_CONVERT_vInitialiseConversionUtility();
  }
};

// Every unit type must have a row in enum order, so adding a unit fails here until its row is
// added; factors are compared as exact floats.
TEST_F(Units, FactorsAsTabled) {
  struct Row {
    UNIT_TYPE Unit;
    float fMultiplier;
    float fOffset;
    // clang-format off
  } const aRows[] = {
      {U_NONE, 1, 0},           {U_MPS, 1, 0},
      {U_STAT_MILES, 1609.3472f, 0}, {U_NAUT_MILES, 1852, 0},
      {U_KM, 1000, 0},          {U_KNOTS, 0.5144456f, 0},
      {U_MPH, 0.44704f, 0},     {U_KPH, 0.2777778f, 0},
      {U_LATLON, 0, 0},         {U_INCH, 0, 0},
      {U_METRES, 1, 0},         {U_FEET, 0.3048f, 0},
      {U_FATHOMS, 1.8288037f, 0}, {U_SECONDS, 0, 0},
      {U_MINUTES, 0, 0},        {U_INCHESHG, 33.8639f, 0},
      {U_MMHG, 1.33322f, 0},    {U_MILLIBAR, 1, 0},
      {U_HECTOPASCALS, 1, 0},   {U_USGALLONS, 0.0037854118f, 0},
      {U_UKGALLONS, 0.0045460919f, 0}, {U_LITRES, 0.001f, 0},
      {U_M3, 1, 0},             {U_PPMO2, 0, 0},
      {U_MOLPERM3, 0, 0},       {U_VOLTS, 1, 0},
      {U_AMPERES, 1, 0},        {U_MILLIAMPERES, 0.001f, 0},
      {U_CELSIUS, 1, 0},        {U_FAHRENHEIT, 0.5555556f, -17.777779f},
      {U_DEG_TRUE, 1, 0},       {U_DEG_MAGNETIC, 0, 0},
      {U_NAUT_MILES_FT, 1852, 0}, {U_NAUT_MILES_M, 1852, 0},
      {U_DEG_GEOMETRIC, 1, 0},  {U_PSI, 68.947571f, 0},
      {U_KPA, 10, 0},           {U_USGAL_PER_HR, 3.7853999f, 0},
      {U_UKGAL_PER_HR, 4.5460994f, 0}, {U_LITERS_PER_HR, 1, 0},
      {U_US_MPG, 0.42514369f, 0}, {U_UK_MPG, 0.35400620f, 0},
      {U_KM_PER_LITER, 1, 0},
  };
  // clang-format on
  ASSERT_EQ(std::size(aRows), static_cast<std::size_t>(NUMBER_OF_UNIT_TYPES));
  for (std::size_t i = 0; i < std::size(aRows); ++i) {
    ASSERT_EQ(aRows[i].Unit, static_cast<UNIT_TYPE>(i));
    const CONVERT_FACTOR Factor = U_CONVERT_Factor(aRows[i].Unit);
    EXPECT_EQ(Factor.fMultiplier, aRows[i].fMultiplier) << i;
    EXPECT_EQ(Factor.fOffset, aRows[i].fOffset) << i;
  }
}

TEST_F(Units, InternalUnitOfEachKind) {
  // Any data kind not named in the switch must report U_NONE as its internal unit.
  for (int i = 0; i < NUMBER_OF_DATA_TYPES; ++i) {
    UNIT_TYPE Expected = U_NONE;
    switch (i) {
      case D_TEMPERATURE:
        Expected = U_CELSIUS;
        break;
      case D_SPEED:
        Expected = U_MPS;
        break;
      case D_DISTANCE:
      case D_DEPTH:
      case D_ALTITUDE:
        Expected = U_METRES;
        break;
      case D_HEADING:
        Expected = U_DEG_TRUE;
        break;
      case D_PRESSURE:
        Expected = U_HECTOPASCALS;
        break;
      case D_VOLUME:
        Expected = U_M3;
        break;
      case D_VOLTAGE:
        Expected = U_VOLTS;
        break;
      case D_CURRENT:
        Expected = U_AMPERES;
        break;
      case D_ELEVATION_ANGLE:
        Expected = U_DEG_GEOMETRIC;
        break;
      case D_FUEL_RATE:
        Expected = U_LITERS_PER_HR;
        break;
      case D_FUEL_ECON:
        Expected = U_KM_PER_LITER;
        break;
      default:
        break;
    }
    EXPECT_EQ(U_CONVERT_eInternalUnit(static_cast<DATA_TYPE>(i)), Expected) << i;
  }
}

TEST_F(Units, ConversionsMatchTheirExamples) {
  // 10 m / 0.3048 = 32.808 ft.
  EXPECT_NEAR(dConvertFromInternal(10, D_DEPTH, U_FEET), 32.81, 0.005);
  EXPECT_NEAR(dConvertToInternal(50, D_TEMPERATURE, U_FAHRENHEIT), 10.0, 1e-5);
  EXPECT_NEAR(dConvertFromInternal(10, D_TEMPERATURE, U_FAHRENHEIT), 50.0, 1e-4);
  EXPECT_DOUBLE_EQ(dConvertFromInternal(1852, D_DISTANCE, U_NAUT_MILES_FT), 1.0);
  EXPECT_DOUBLE_EQ(dConvertFromInternal(1852, D_DISTANCE, U_NAUT_MILES), 1.0);
  // The single-precision factor, widened: exactly the tabled knot.
  EXPECT_EQ(dConvertToInternal(1, D_SPEED, U_KNOTS), static_cast<double>(0.5144456f));
  EXPECT_NEAR(dConvertToInternal(1, D_SPEED, U_KNOTS), 0.5144456, 1e-7);
  // A generic conversion goes through the internal unit: 1 nautical mile is 1852 m, divided by the
  // statute mile's widened float.
  EXPECT_DOUBLE_EQ(dGenericConvert(1, U_NAUT_MILES, U_STAT_MILES), 1852.0 / double{1609.3472f});
  // 212*0.5555556-17.777779 is 100.0000 to within the tolerance.
  EXPECT_NEAR(dGenericConvert(212, U_FAHRENHEIT, U_CELSIUS), 100.0, 1e-4);
}

TEST_F(Units, ConvertingToTheInternalUnitKeepsEveryBit) {
  const double aValues[] = {0.1, -3.25e-7, 12345.678901234567, std::nan(""), -0.0};
  for (const double d : aValues) {
    const double dTo = dConvertToInternal(d, D_DEPTH, U_METRES);
    const double dFrom = dConvertFromInternal(d, D_TEMPERATURE, U_CELSIUS);
    // memcmp is used because NaN never compares equal to itself and -0.0 compares equal to 0.0, so
    // == could not show that every bit survives.
    EXPECT_EQ(std::memcmp(&dTo, &d, sizeof d), 0) << d;
    EXPECT_EQ(std::memcmp(&dFrom, &d, sizeof d), 0) << d;
  }
}

TEST_F(Units, CurrentUnitsComeFromEachKindsSetting) {
  struct Case {
    DATA_TYPE DataType;
    FOURCHARID Setting;
  } const aCases[] = {
      {D_TEMPERATURE, DBID_SUTE}, {D_TEMPERATURE_OFFSET, DBID_SUTE},
      {D_SPEED, DBID_SUSP},       {D_DISTANCE, DBID_SUDS},
      {D_HEADING, DBID_SUHD},     {D_DEPTH, DBID_SUDP},
      {D_PRESSURE, DBID_SUPR},    {D_ALTITUDE, DBID_SUAT},
  };
  for (const Case& c : aCases) {
    EXPECT_EQ(H_DATABASE_CurrentUnits(c.DataType), U_NONE) << c.DataType;  // missing
  }
  // Writing distinct values from U_FEET upwards lets a kind read through the wrong setting show
  // up.
  U32 u32Unit = U_FEET;
  for (const Case& c : aCases) H_DATABASE_bUpdateValueU32(c.Setting, u32Unit++, P_NORMAL);
  for (const Case& c : aCases) {
    U32 u32Stored = 0;
    H_DATABASE_bFetchU32(c.Setting, &u32Stored, nullptr, nullptr);
    EXPECT_EQ(H_DATABASE_CurrentUnits(c.DataType), static_cast<UNIT_TYPE>(u32Stored)) << c.DataType;
  }
  // Kinds with no units setting stay U_NONE even after all the settings are written.
  for (const DATA_TYPE DataType : {D_UNKNOWN, D_POINTER, D_VOLUME, D_VOLTAGE, D_FREQUENCY}) {
    EXPECT_EQ(H_DATABASE_CurrentUnits(DataType), U_NONE) << DataType;
  }
}

TEST_F(Units, UnitsTexts) {
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_FEET, LANGUAGE_ENGLISH), "ft");
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_INCHESHG, LANGUAGE_GERMAN), "In.Hg");
  // The literal is split because F is a hex digit and would otherwise be swallowed into the \xB0
  // escape.
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_FAHRENHEIT, LANGUAGE_ENGLISH),
               "\xB0"
               "F");
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_SECONDS, LANGUAGE_ENGLISH), "seconds");
  // Both nautical-mile variants give the very same text pointer.
  EXPECT_EQ(H_DATABASE_pcUnitsString(U_NAUT_MILES_FT, 3), H_DATABASE_pcUnitsString(U_NAUT_MILES_M, 3));
  EXPECT_EQ(H_DATABASE_pcUnitsString(U_KNOTS, 7), kts_LC[7]);
  // Wide languages get the same text as UTF-16 big-endian.
  const char* zWide = H_DATABASE_pcUnitsString(U_KM, LANGUAGE_JAPANESE);
  // The six bytes compared include the two-zero-byte terminator of the wide text.
  EXPECT_EQ(std::memcmp(zWide, "\0k\0m\0\0", 6), 0);
  // Units marked empty: a text empty in both forms.
  for (const UNIT_TYPE Unit : {U_NONE, U_MPS, U_NAUT_MILES, U_LATLON, U_M3, U_AMPERES}) {
    const char* z = H_DATABASE_pcUnitsString(Unit, LANGUAGE_KOREAN);
    EXPECT_EQ(z[0], 0) << Unit;
    EXPECT_EQ(z[1], 0) << Unit;
  }
}

using UnitsDeath = Units;

TEST_F(UnitsDeath, UnitsWithoutATextAreFatal) {
  // 43 is one past the last of the 43 tabled unit types.
  for (const int i : {int{U_MINUTES}, int{U_USGAL_PER_HR}, int{U_KM_PER_LITER}, 43}) {
    SCOPED_TRACE(i);
    // Each of these must end in a fatal error whose message contains "Unknown units".
    SUPPORT_EXPECT_FATAL(H_DATABASE_pcUnitsString(static_cast<UNIT_TYPE>(i), 0), "Unknown units");
  }
}

TEST_F(Units, OnlyDomesticModelsHaveTheirUnitsChecked) {
  const U32 aValid[] = {U_FEET, U_METRES};
  // Model 592 is international: nothing is written.
  H_DATABASE_bUpdateValueU32(DBID_SUDP, U_FATHOMS, P_NORMAL);
  // The fathoms setting is not in the list, yet it is kept.
  H_DATABASE_vCheckForValidUnits(DBID_SUDP, aValid, 2, U_FEET);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_DEPTH), U_FATHOMS);

  // A domestic model: an invalid choice falls back to the default, a valid
  // one stays, and an empty list always writes the default.
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 472, P_NORMAL);
  ASSERT_TRUE(MODEL_bDomesticModel());
  H_DATABASE_vCheckForValidUnits(DBID_SUDP, aValid, 2, U_FEET);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_DEPTH), U_FEET);
  H_DATABASE_bUpdateValueU32(DBID_SUDP, U_METRES, P_NORMAL);
  H_DATABASE_vCheckForValidUnits(DBID_SUDP, aValid, 2, U_FEET);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_DEPTH), U_METRES);
  // With a count of 0 the default is written even though metres was valid.
  H_DATABASE_vCheckForValidUnits(DBID_SUDP, aValid, 0, U_FEET);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_DEPTH), U_FEET);
  // A missing setting reads as 0, which no list holds.
  H_DATABASE_vCheckForValidUnits(DBID_SUSP, aValid, 2, U_KNOTS);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_SPEED), U_KNOTS);
}

TEST_F(Units, CurrentLanguage) {
  // An unwritten language setting reads as 0; 26 is accepted, 27 is out of range and reads as 0.
  EXPECT_EQ(nCurrentLanguage(), 0u);  // never written
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_ENGLISH_UNICODE, P_NORMAL);
  EXPECT_EQ(nCurrentLanguage(), 26u);
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 27, P_NORMAL);
  EXPECT_EQ(nCurrentLanguage(), 0u);
  // The value is written with a lifetime of 5, so advancing the test clock by 5 drops it and the
  // language reads 0 again.
  H_DATABASE_bUpdateEverythingU32(DBID_SLNG, LANGUAGE_GREEK, P_NORMAL, D_UNKNOWN, nullptr, 5);
  EXPECT_EQ(nCurrentLanguage(), 6u);
  DB_SUPPORT_vAdvance(5);  // timed out
  EXPECT_EQ(nCurrentLanguage(), 0u);
}

TEST_F(Units, LanguageMenuLists) {
  const struct {
    const LANGUAGE_TEXT* ppList;
    const unsigned* puNums;
    int nCount;
    std::vector<std::pair<const char*, unsigned>> Expected;
  } aLists[] = {
      {s_pLanguageListAll,
       s_pLanguageNumsAll,
       LANGUAGE_LIST_ALL_COUNT,
       {{"English", 0},
        {"Bulgarian", 17},
        {"Hrvatski", 15},
        {"Czech", 14},
        {"Dansk", 1},
        {"Nederlands", 2},
        {"Eesti", 18},
        {"Suomi", 3},
        {"Fran\xE7"
         "ais",
         4},
        {"Deutsch", 5},
        {"Greek", 6},
        {"Magyar", 7},
        {"Italiano", 8},
        {"Latvian", 19},
        {"Lithuanian", 20},
        {"Norsk", 9},
        {"Polski", 10},
        {"Portugu\xEAs", 11},
        {"Russian", 16},
        {"Espa\xF1ol", 12},
        {"Svenska", 13},
        {"T\xFCrk\xE7"
         "e",
         21},
        {"Asian Mode", 26}}},
      {s_pLanguageListAsian,
       s_pLanguageNumsAsian,
       LANGUAGE_LIST_ASIAN_COUNT,
       {{"English", 26},
        {"Japanese", 22},
        {"Korean", 23},
        {"Simplified Chinese", 24},
        {"Traditional Chinese", 25},
        {"International Mode", 0}}},
  };
  // Each list must be exactly as long as its expected entries, with the English name and language
  // number of every entry in order.
  for (const auto& List : aLists) {
    ASSERT_EQ(static_cast<std::size_t>(List.nCount), List.Expected.size());
    for (int i = 0; i < List.nCount; ++i) {
      // Only the English column of each menu entry is checked.
      EXPECT_STREQ(List.ppList[i][LANGUAGE_ENGLISH], List.Expected[i].first);
      EXPECT_EQ(List.puNums[i], List.Expected[i].second) << List.Expected[i].first;
    }
  }
  // The first entry of both lists is the same pointer, not two equal tables.
  EXPECT_EQ(s_pLanguageListAll[0], s_pLanguageListAsian[0]);  // one "English" table
}

}  // namespace

}  // namespace test_units
