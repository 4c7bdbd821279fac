// Unit conversion: single-precision factors, computed in double.

#include "core/u_convert.h"

#include <array>

#include "platform/error.h"
#include "core/model.h"
#include "lang/units_text.h"
#include "platform/u_reset.h"

namespace {

// Per unit: its factor and its short text (null: the unit has no text).
struct UNIT_ROW {
  CONVERT_FACTOR Factor;
  LANGUAGE_TEXT ppcText;
};

// Both parts 0: the rows of units that take part in no conversion.
constexpr CONVERT_FACTOR NO_FACTOR = {0.0f, 0.0f};

const std::array<UNIT_ROW, NUMBER_OF_UNIT_TYPES> s_aUnits = {{
    {{1.0f, 0.0f}, nullptr},                           // U_NONE
    {{1.0f, 0.0f}, nullptr},                           // U_MPS
    {{1609.3472f, 0.0f}, sm},                          // U_STAT_MILES
    {{1852.0f, 0.0f}, nullptr},                        // U_NAUT_MILES
    {{1000.0f, 0.0f}, km},                             // U_KM
    {{0.5144456f, 0.0f}, kts_LC},                      // U_KNOTS
    {{0.44704f, 0.0f}, mph_LC},                        // U_MPH
    {{0.2777778f, 0.0f}, kph_LC},                      // U_KPH
    {NO_FACTOR, nullptr},                              // U_LATLON
    {NO_FACTOR, nullptr},                              // U_INCH
    {{1.0f, 0.0f}, m},                                 // U_METRES
    {{0.3048f, 0.0f}, ft},                             // U_FEET
    {{1.8288037f, 0.0f}, fthm},                        // U_FATHOMS
    {NO_FACTOR, seconds},                              // U_SECONDS
    {NO_FACTOR, nullptr},                              // U_MINUTES (no text: fatal)
    {{33.8639f, 0.0f}, InHg},                          // U_INCHESHG
    {{1.33322f, 0.0f}, mmHg},                          // U_MMHG
    {{1.0f, 0.0f}, mb},                                // U_MILLIBAR
    {{1.0f, 0.0f}, hPa},                               // U_HECTOPASCALS
    {{0.0037854118f, 0.0f}, Volume_Gallons},           // U_USGALLONS
    {{0.0045460919f, 0.0f}, Volume_Imperial_Gallons},  // U_UKGALLONS
    {{0.001f, 0.0f}, Volume_Liters},                   // U_LITRES
    {{1.0f, 0.0f}, nullptr},                           // U_M3
    {NO_FACTOR, nullptr},                              // U_PPMO2
    {NO_FACTOR, nullptr},                              // U_MOLPERM3
    {{1.0f, 0.0f}, V},                                 // U_VOLTS
    {{1.0f, 0.0f}, nullptr},                           // U_AMPERES
    {{0.001f, 0.0f}, nullptr},                         // U_MILLIAMPERES
    {{1.0f, 0.0f}, Degrees_C},                         // U_CELSIUS
    {{0.5555556f, -17.777779f}, Degrees_F},            // U_FAHRENHEIT
    {{1.0f, 0.0f}, Degrees_T},                         // U_DEG_TRUE
    {NO_FACTOR, Degrees_M},                            // U_DEG_MAGNETIC
    {{1852.0f, 0.0f}, nm},                             // U_NAUT_MILES_FT
    {{1852.0f, 0.0f}, nm},                             // U_NAUT_MILES_M
    {{1.0f, 0.0f}, Degrees},                           // U_DEG_GEOMETRIC
    {{68.947571f, 0.0f}, PSI},                         // U_PSI
    {{10.0f, 0.0f}, Mid_kpa},                          // U_KPA
    {{3.7853999f, 0.0f}, nullptr},                     // U_USGAL_PER_HR (no text: fatal)
    {{4.5460994f, 0.0f}, nullptr},                     // U_UKGAL_PER_HR
    {{1.0f, 0.0f}, nullptr},                           // U_LITERS_PER_HR
    {{0.42514369f, 0.0f}, nullptr},                    // U_US_MPG
    {{0.35400620f, 0.0f}, nullptr},                    // U_UK_MPG
    {{1.0f, 0.0f}, nullptr},                           // U_KM_PER_LITER
}};

// The internal unit of each data type; U_NONE where the kind has none.
constexpr std::array<UNIT_TYPE, NUMBER_OF_DATA_TYPES> s_InternalUnits = [] {
  // Value-initialised, so every data type not set below maps to U_NONE (0), whose factor is 1 with
  // offset 0. D_TEMPERATURE_OFFSET is one of these.
  std::array<UNIT_TYPE, NUMBER_OF_DATA_TYPES> a{};
  a[D_TEMPERATURE] = U_CELSIUS;
  a[D_SPEED] = U_MPS;
  a[D_DISTANCE] = U_METRES;
  a[D_DEPTH] = U_METRES;
  a[D_ALTITUDE] = U_METRES;
  a[D_HEADING] = U_DEG_TRUE;
  a[D_PRESSURE] = U_HECTOPASCALS;
  a[D_VOLUME] = U_M3;
  a[D_VOLTAGE] = U_VOLTS;
  a[D_CURRENT] = U_AMPERES;
  a[D_ELEVATION_ANGLE] = U_DEG_GEOMETRIC;
  a[D_FUEL_RATE] = U_LITERS_PER_HR;
  a[D_FUEL_ECON] = U_KM_PER_LITER;
  return a;
}();

// The units setting of each kind of quantity that has one.
FOURCHARID s_UnitsId(DATA_TYPE DataType) {
  // D_TEMPERATURE_OFFSET shares the temperature setting. A 0 here makes H_DATABASE_CurrentUnits
  // answer U_NONE without reading the database.
  switch (DataType) {
    case D_TEMPERATURE:
    case D_TEMPERATURE_OFFSET:
      return DBID_SUTE;
    case D_SPEED:
      return DBID_SUSP;
    case D_DISTANCE:
      return DBID_SUDS;
    case D_HEADING:
      return DBID_SUHD;
    case D_DEPTH:
      return DBID_SUDP;
    case D_PRESSURE:
      return DBID_SUPR;
    case D_ALTITUDE:
      return DBID_SUAT;
    default:
      return 0;
  }
}

// The float factors are widened to double, so results carry the float precision of the factor even
// though the arithmetic is done in double.
double s_dMultiplier(UNIT_TYPE Unit) { return s_aUnits[Unit].Factor.fMultiplier; }
double s_dOffset(UNIT_TYPE Unit) { return s_aUnits[Unit].Factor.fOffset; }

// Two zero bytes: the empty text in 8-bit and in wide text alike.
constexpr char s_zEmpty[2] = {0, 0};

}  // namespace

void U_CONVERT_vInitialiseConversionUtility() {}

// Takes the value into the base of its kind through From (multiply, then add the offset), then
// into the internal unit (subtract its offset, then divide). Example: 212 in U_FAHRENHEIT for
// D_TEMPERATURE gives 212 × 0.5555556 − 17.777779 ≈ 100, and Celsius's factor 1 with offset 0
// leaves it at 100.
double dConvertToInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE From) {
  const UNIT_TYPE Internal = s_InternalUnits[DataType];
  // When the units match, the value comes back as is, with no rounding through the float factors.
  if (From == Internal) return dValue;
  return (dValue * s_dMultiplier(From) + s_dOffset(From) - s_dOffset(Internal)) / s_dMultiplier(Internal);
}

// The reverse path: from the internal unit into the base, then into To. Example: 100 °C to
// U_FAHRENHEIT is (100 + 17.777779) / 0.5555556 ≈ 212.
double dConvertFromInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE To) {
  const UNIT_TYPE Internal = s_InternalUnits[DataType];
  if (To == Internal) return dValue;
  return (dValue * s_dMultiplier(Internal) + s_dOffset(Internal) - s_dOffset(To)) / s_dMultiplier(To);
}

// Uses the same formula with both ends given directly. There is no same-unit shortcut, so
// converting a value to its own unit still passes through the factors.
double dGenericConvert(double dValue, UNIT_TYPE From, UNIT_TYPE To) {
  return (dValue * s_dMultiplier(From) + s_dOffset(From) - s_dOffset(To)) / s_dMultiplier(To);
}

CONVERT_FACTOR U_CONVERT_Factor(UNIT_TYPE Unit) { return s_aUnits[Unit].Factor; }

UNIT_TYPE U_CONVERT_eInternalUnit(DATA_TYPE DataType) { return s_InternalUnits[DataType]; }

// Looks up the kind's units setting, reads it as a U32 and casts it straight to UNIT_TYPE.
UNIT_TYPE H_DATABASE_CurrentUnits(DATA_TYPE DataType) {
  const FOURCHARID Id = s_UnitsId(DataType);
  if (Id == 0) return U_NONE;
  // Starts at U_NONE, which becomes the answer whenever the fetch leaves it unwritten. The fetch's
  // own result is not checked.
  U32 u32Units = U_NONE;
  H_DATABASE_bFetchU32(Id, &u32Units, nullptr, nullptr);
  return static_cast<UNIT_TYPE>(u32Units);
}

const char* H_DATABASE_pcUnitsString(UNIT_TYPE Unit, U32 u32Language) {
  const auto uUnit = static_cast<unsigned>(Unit);
  // Every value past U_KPA takes this fatal path, including the fuel-rate and economy units that
  // do have factors. U_MINUTES does too.
  if (Unit == U_MINUTES || uUnit > U_KPA) {
    ERROR_error(__FILE__, __LINE__, "Unknown units");
    U_RESET_vReset(FALSE, FALSE);
  }
  const LANGUAGE_TEXT ppcText = s_aUnits[uUnit].ppcText;
  // Units whose row has no text get the shared two-zero block.
  if (ppcText == nullptr) return s_zEmpty;
  // A language outside the tables shows the English text.
  if (u32Language >= static_cast<U32>(NUMBER_OF_LANGUAGES)) u32Language = LANGUAGE_ENGLISH;
  return ppcText[u32Language];
}

// Example: with valid units {U_METRES, U_FEET} and U_FATHOMS stored, Default is written; with
// U_FEET stored, nothing is written. A u8Count of 0 always writes Default.
void H_DATABASE_vCheckForValidUnits(FOURCHARID Id, const U32* pu32ValidUnits, U8 u8Count, UNIT_TYPE Default) {
  if (!MODEL_bDomesticModel()) return;
  // Starts at 0 (U_NONE); if the fetch writes nothing, that is the value compared.
  U32 u32Units = 0;
  H_DATABASE_bFetchU32(Id, &u32Units, nullptr, nullptr);
  for (U8 i = 0; i < u8Count; ++i) {
    if (pu32ValidUnits[i] == u32Units) return;
  }
  H_DATABASE_bUpdateValueU32(Id, static_cast<U32>(Default), P_NORMAL);
}
