// Datum shift and magnetic variation: two computations on geographic
// positions that keep no state between calls and take no lock, called from
// the navigation, NMEA, chart and view tasks.
//
// Positions are stored in WGS 84 and shown and typed in the user's map
// datum ("SDTM"); the shift is the standard Molodensky transformation with
// a built-in table of 30 datums. The variation is the declination of the
// World Magnetic Model 2025 (data/wmm), published as "IMGV".
#pragma once

#include "kernel/l_types.h"

// The map datums; only the 30 of the table in datum.cpp have parameters,
// every other number shifts by nothing.
enum DATUM_PLANE : U32 {
  DATUM_WGS_84 = 0,
  DATUM_Chatham_1971 = 1,
  DATUM_European_1950_mean = 2,
  DATUM_European_1979_mean = 3,
  DATUM_Ireland_1965 = 4,
  DATUM_Ordnance_Survey_of_Great_Britain_36 = 5,
  DATUM_Rome_1940 = 6,
  DATUM_Australian_Geodetic_1966 = 7,
  DATUM_Australian_Geodetic_1984 = 8,
  DATUM_Swiss_CH_1903 = 9,
  DATUM_Bermuda_1957 = 10,
  DATUM_Cape_Canaveral_Mean = 11,
  DATUM_Geodetic_Datum_1949 = 12,
  DATUM_LC_5_Astro = 13,
  DATUM_North_American_1927_Alaska = 14,
  DATUM_North_American_1927_Bahamas = 15,
  DATUM_North_American_1927_Canada_Mean = 16,
  DATUM_North_American_1927_Canal_Zone = 17,
  DATUM_North_American_1927_Carribean = 18,
  DATUM_North_American_1927_Central_America = 19,
  DATUM_North_American_1927_Cuba = 20,
  DATUM_North_American_1927_Greenland = 21,
  DATUM_North_American_1927_Mean = 22,
  DATUM_North_American_1927_Mexico = 23,
  DATUM_North_American_1927_San_Salvador = 24,
  DATUM_North_American_1983 = 25,
  DATUM_Old_Hawaiian_Mean = 26,
  DATUM_Puerto_Rico = 27,
  DATUM_South_American_1969_Mean = 28,
  DATUM_Tokyo_Mean = 29,
  DATUM_Zanderij = 123,
  NO_MORE_DATUMS = 124,
};

// The reference ellipsoids, one row each in ellipsoid[].
enum ELLIPSOID : U32 {
  _AIRY = 0,
  _MODIFIED_AIRY = 1,
  _AUSTRALIAN_NATIONAL = 2,
  _BESSEL_1841 = 3,
  _BESSEL_1841_NAMBIA = 4,
  _CLARKE_1866 = 5,
  _CLARKE_1880 = 6,
  _EVEREST_INDIA_1830 = 7,
  _EVEREST_INDIA_1956 = 8,
  _EVEREST_MALAYSIA_1948 = 9,
  _EVEREST_MALAYSIA_1969 = 10,
  _EVEREST_BRUNEI = 11,
  _EVEREST_PAKISTAN = 12,
  _FISCHER_1960 = 13,
  _MODIFIED_FISCHER_1960 = 14,
  _FISCHER_1968 = 15,
  _GRS_1967 = 16,
  _GRS_1980 = 17,
  _HELMERT_1906 = 18,
  _HOUGH = 19,
  _INTERNATIONAL = 20,
  _KRASSOVSKY = 21,
  _SOUTH_AMERICAN_1969 = 22,
  _WGS_60 = 23,
  _WGS_66 = 24,
  _WGS_72 = 25,
  _WGS_84 = 26,
  _NO_MORE_ELLIPSOIDS = 27,
};

// The Molodensky parameters from a local datum to WGS 84: da and df are
// WGS 84's semi-major axis (m) and flattening (times 10^4) minus the local
// ellipsoid's; dx, dy, dz the shift of the centre (m).
typedef struct {
  double da;
  double df;
  double dx;
  double dy;
  double dz;
} ELLIPSOID_DELTAS;

typedef struct {
  double EquatorialRadius;     // semi-major axis, metres
  double eccentricitySquared;  // e^2 = f (2 - f)
  double flattening;           // f = (a - b) / a
} ELLIPSOID_SPEC;

typedef struct {
  ELLIPSOID Id;
  ELLIPSOID_SPEC shape;
} ELLIPSOID_PARAM;

typedef struct {
  DATUM_PLANE datum;
  ELLIPSOID ellipsoid;
  ELLIPSOID_DELTAS deltas;
} GEODETIC_DATUM;

typedef struct {
  ELLIPSOID_DELTAS deltas;
  ELLIPSOID_SPEC shape;  // carried along; the shift computes with the deltas
} DATUM_INFO;

typedef struct {
  double lat;  // radians
  double lon;  // radians
  double alt;  // metres
} GEODETIC_POSITION;

typedef struct {
  double d_phi;     // radians
  double d_lambda;  // radians
  double dh;        // metres
} POSITION_DELTAS;

// The published ellipsoids and the datum table (30 datums and the end row).
extern const ELLIPSOID_PARAM ellipsoid[28];
extern const GEODETIC_DATUM GeodeticDatum[31];

// A WGS 84 position (degrees) converted into datum dp. Datums 0, 63, 89
// and 111 give the position unchanged; longitudes come back in
// (-180, 180].
void WGS84_2_Datum(double WLatDeg, double WLonDeg, double* pLatDeg, double* pLonDeg, DATUM_PLANE dp);

// A position in datum dp (degrees) converted to WGS 84; the inverse of
// WGS84_2_Datum to a small fraction of an arc second.
void Datum_2_WGS84(DATUM_PLANE dp, double WLatDeg, double WLonDeg, double* pLatDeg, double* pLonDeg);

// The Molodensky shifts of latitude, longitude (radians) and height (m)
// at one position, for the deltas of pDatum.
void datum_Molodensky(DATUM_INFO* pDatum, GEODETIC_POSITION* pInput, POSITION_DELTAS* pOutput);

// The magnetic declination in degrees, east positive, at altitude alt (km
// above the ellipsoid), lat and lon (degrees) and u32time (seconds since
// 1970). The model is held at 2025.0 before its epoch and at 2030.0 after
// its five years. Each call has its own work tables, so two tasks may call
// it at once.
double dMagneticVariation(double alt, double lat, double lon, U32 u32time);
