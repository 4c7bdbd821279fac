// Display units and unit conversion.
//
// Every quantity in the settings database is held in the internal unit of
// its DATA_TYPE (metres, metres per second, degrees Celsius, hectopascals
// ...); it is converted to and from the unit the user chose, itself an entry
// per kind of quantity ("SUDP" depths, "SUSP" speeds ...).
#pragma once

#include "core/h_database.h"
#include "kernel/l_types.h"

enum UNIT_TYPE {
  U_NONE = 0,
  U_MPS = 1,
  U_STAT_MILES = 2,
  U_NAUT_MILES = 3,
  U_KM = 4,
  U_KNOTS = 5,
  U_MPH = 6,
  U_KPH = 7,
  U_LATLON = 8,
  U_INCH = 9,
  U_METRES = 10,
  U_FEET = 11,
  U_FATHOMS = 12,
  U_SECONDS = 13,
  U_MINUTES = 14,
  U_INCHESHG = 15,
  U_MMHG = 16,
  U_MILLIBAR = 17,
  U_HECTOPASCALS = 18,
  U_USGALLONS = 19,
  U_UKGALLONS = 20,
  U_LITRES = 21,
  U_M3 = 22,
  U_PPMO2 = 23,
  U_MOLPERM3 = 24,
  U_VOLTS = 25,
  U_AMPERES = 26,
  U_MILLIAMPERES = 27,
  U_CELSIUS = 28,
  U_FAHRENHEIT = 29,
  U_DEG_TRUE = 30,
  U_DEG_MAGNETIC = 31,
  U_NAUT_MILES_FT = 32,
  U_NAUT_MILES_M = 33,
  U_DEG_GEOMETRIC = 34,
  U_PSI = 35,
  U_KPA = 36,
  U_USGAL_PER_HR = 37,
  U_UKGAL_PER_HR = 38,
  U_LITERS_PER_HR = 39,
  U_US_MPG = 40,
  U_UK_MPG = 41,
  U_KM_PER_LITER = 42,
};
constexpr int NUMBER_OF_UNIT_TYPES = 43;

// The value of one display unit in the base unit of its kind is
// value * fMultiplier + fOffset. A unit without factor has both 0 and is
// never converted.
struct CONVERT_FACTOR {
  float fMultiplier;
  float fOffset;
};

// Readies the conversion tables; called once by Main before any task starts.
// The tables are constant data, so the conversions are also right before it.
void U_CONVERT_vInitialiseConversionUtility();

// A value in unit From as a value in the internal unit of DataType.
double dConvertToInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE From);
// A value in the internal unit of DataType as a value in unit To.
double dConvertFromInternal(double dValue, DATA_TYPE DataType, UNIT_TYPE To);
// A value in unit From as a value in unit To, two units of one kind.
double dGenericConvert(double dValue, UNIT_TYPE From, UNIT_TYPE To);

// The factor of a unit and the internal unit of a data type, as the
// conversions use them.
CONVERT_FACTOR U_CONVERT_Factor(UNIT_TYPE Unit);
UNIT_TYPE U_CONVERT_eInternalUnit(DATA_TYPE DataType);

// The units the user chose for a kind of quantity; U_NONE for a data type
// without a units setting or when the setting does not exist.
UNIT_TYPE H_DATABASE_CurrentUnits(DATA_TYPE DataType);
// The unit's short text in a language; an empty text for units that have
// none. U_MINUTES and units above U_KPA are a fatal error ("Unknown units").
const char* H_DATABASE_pcUnitsString(UNIT_TYPE Unit, U32 u32Language);
// On domestic models only: when the units setting Id holds none of the
// u8Count units in pu32ValidUnits, writes Default at P_NORMAL.
void H_DATABASE_vCheckForValidUnits(FOURCHARID Id, const U32* pu32ValidUnits, U8 u8Count, UNIT_TYPE Default);
