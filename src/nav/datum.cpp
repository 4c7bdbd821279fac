// Datum shift and magnetic variation: the identity and no variation until
// the shift tables and the field model are built.
#include "nav/datum.h"

void WGS84_2_Datum(double WLatDeg, double WLonDeg, double* pLatDeg, double* pLonDeg, DATUM_PLANE /*dp*/) {
  *pLatDeg = WLatDeg;
  *pLonDeg = WLonDeg;
}

double dMagneticVariation(double /*alt*/, double /*lat*/, double /*lon*/, U32 /*u32time*/) { return 0.0; }
