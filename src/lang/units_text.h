// The short texts of the display units, one language text table each.
//
// They hold the English text in every language until the translated tables
// are generated; the unit conversion hands them out through
// H_DATABASE_pcUnitsString.
#pragma once

#include "lang/lang.h"

extern LANGUAGE_TEXT_TABLE sm;
extern LANGUAGE_TEXT_TABLE km;
extern LANGUAGE_TEXT_TABLE kts_LC;
extern LANGUAGE_TEXT_TABLE mph_LC;
extern LANGUAGE_TEXT_TABLE kph_LC;
extern LANGUAGE_TEXT_TABLE m;
extern LANGUAGE_TEXT_TABLE ft;
extern LANGUAGE_TEXT_TABLE fthm;
extern LANGUAGE_TEXT_TABLE seconds;
extern LANGUAGE_TEXT_TABLE InHg;
extern LANGUAGE_TEXT_TABLE mmHg;
extern LANGUAGE_TEXT_TABLE mb;
extern LANGUAGE_TEXT_TABLE hPa;
extern LANGUAGE_TEXT_TABLE Volume_Gallons;
extern LANGUAGE_TEXT_TABLE Volume_Imperial_Gallons;
extern LANGUAGE_TEXT_TABLE Volume_Liters;
extern LANGUAGE_TEXT_TABLE V;
extern LANGUAGE_TEXT_TABLE Degrees_C;
extern LANGUAGE_TEXT_TABLE Degrees_F;
extern LANGUAGE_TEXT_TABLE Degrees_T;
extern LANGUAGE_TEXT_TABLE Degrees_M;
extern LANGUAGE_TEXT_TABLE nm;
extern LANGUAGE_TEXT_TABLE Degrees;
extern LANGUAGE_TEXT_TABLE PSI;
extern LANGUAGE_TEXT_TABLE Mid_kpa;
