// Datum shift and magnetic variation.
#pragma once

#include "kernel/l_types.h"

// The map datums ("SDTM"); 0 is WGS 84.
enum DATUM_PLANE : U32 {
  DATUM_WGS_84 = 0,
  NO_MORE_DATUMS = 124,
};

// A WGS 84 position in degrees converted into datum dp. The shift tables are
// not built yet: every datum gives the position unchanged (exact for WGS 84).
void WGS84_2_Datum(double WLatDeg, double WLonDeg, double* pLatDeg, double* pLonDeg, DATUM_PLANE dp);

// The magnetic declination in degrees, east positive, at altitude alt (km),
// lat and lon (degrees) and u32time (seconds since 1970). The field model is
// not built yet: 0.0 everywhere.
double dMagneticVariation(double alt, double lat, double lon, U32 u32time);
