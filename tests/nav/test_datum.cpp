// Datum shifts against an exact geocentric translation, and the magnetic
// variation against the model's published test values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nav/datum.h"
#include "support/threads_check.h"
#include "support/paths.h"

namespace test_datum {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kA84 = 6378137.0;
constexpr double kF84 = 1.0 / 298.257223563;

struct Xyz {
  double x, y, z;
};

Xyz toCentred(double latDeg, double lonDeg, double a, double f) {
  const double e2 = f * (2.0 - f);
  const double sinLat = std::sin(latDeg * kDeg);
  const double n = a / std::sqrt(1.0 - e2 * sinLat * sinLat);
  return Xyz{n * std::cos(latDeg * kDeg) * std::cos(lonDeg * kDeg),
             n * std::cos(latDeg * kDeg) * std::sin(lonDeg * kDeg), n * (1.0 - e2) * sinLat};
}

// Earth-centred back to latitude and longitude (degrees) by iteration.
void toGeodetic(const Xyz& p, double a, double f, double* pLat, double* pLon) {
  const double e2 = f * (2.0 - f);
  const double r = std::hypot(p.x, p.y);
  double lat = std::atan2(p.z, r * (1.0 - e2));
  for (int i = 0; i < 20; ++i) {
    const double n = a / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    const double h = r / std::cos(lat) - n;
    lat = std::atan2(p.z, r * (1.0 - e2 * n / (n + h)));
  }
  *pLat = lat / kDeg;
  *pLon = std::atan2(p.y, p.x) / kDeg;
}

// The exact shift from WGS 84 into a datum: to Earth-centred, less the
// datum's centre shift, back on the datum's own ellipsoid.
void exactToDatum(const GEODETIC_DATUM& row, double lat, double lon, double* pLat, double* pLon) {
  Xyz p = toCentred(lat, lon, kA84, kF84);
  p.x -= row.deltas.dx;
  p.y -= row.deltas.dy;
  p.z -= row.deltas.dz;
  toGeodetic(p, kA84 - row.deltas.da, kF84 - row.deltas.df * 1e-4, pLat, pLon);
}

// Metres between two positions a short way apart.
double metresApart(double lat1, double lon1, double lat2, double lon2) {
  double dLon = lon1 - lon2;
  if (dLon > 180) dLon -= 360;
  if (dLon < -180) dLon += 360;
  return std::hypot((lat1 - lat2) * 111320.0, dLon * 111320.0 * std::cos(lat1 * kDeg));
}

TEST(DatumShift, EveryDatumAgreesWithTheExactTranslation) {
  for (const GEODETIC_DATUM& row : GeodeticDatum) {
    if (row.datum == NO_MORE_DATUMS) break;
    SCOPED_TRACE(testing::Message() << "datum " << row.datum);
    double worst = 0.0;
    double worstTrip = 0.0;
    for (double lat = -80; lat <= 80; lat += 10) {
      for (double lon = -180; lon < 180; lon += 15) {
        double dLat = 0, dLon = 0, wLat = 0, wLon = 0, xLat = 0, xLon = 0;
        WGS84_2_Datum(lat, lon, &dLat, &dLon, row.datum);
        exactToDatum(row, lat, lon, &xLat, &xLon);
        worst = std::max(worst, metresApart(dLat, dLon, xLat, xLon));
        Datum_2_WGS84(row.datum, dLat, dLon, &wLat, &wLon);
        worstTrip =
            std::max({worstTrip, std::fabs(wLat - lat), std::fabs(std::remainder(wLon - lon, 360.0))});
      }
    }
    EXPECT_LT(worst, 0.5);
    EXPECT_LT(worstTrip, 0.1 / 3600.0);
  }
  // A known value: the North American 1927 mean datum at 40 N 100 W.
  double lat = 0, lon = 0;
  WGS84_2_Datum(40.0, -100.0, &lat, &lon, DATUM_North_American_1927_Mean);
  EXPECT_NEAR(lat, 39.9999905, 1e-7);
  EXPECT_NEAR(lon, -99.9995824, 1e-7);
}

TEST(DatumShift, IdentitiesAndTheMeridianWrap) {
  // WGS 84 and the datums that coincide with it give the input exactly;
  // datums without parameters only pass through radians.
  for (U32 dp : {0u, 63u, 89u, 111u}) {
    double lat = 0, lon = 0;
    WGS84_2_Datum(12.345678901234, -180.0, &lat, &lon, DATUM_PLANE(dp));
    EXPECT_EQ(lat, 12.345678901234) << dp;
    EXPECT_EQ(lon, -180.0) << dp;
    Datum_2_WGS84(DATUM_PLANE(dp), -33.3, 179.75, &lat, &lon);
    EXPECT_EQ(lat, -33.3) << dp;
    EXPECT_EQ(lon, 179.75) << dp;
  }
  for (U32 dp : {30u, 62u, 64u, 110u, 123u, 124u, 500u}) {
    double lat = 0, lon = 0;
    WGS84_2_Datum(51.4778, -0.0015, &lat, &lon, DATUM_PLANE(dp));
    EXPECT_NEAR(lat, 51.4778, 1e-12) << dp;
    EXPECT_NEAR(lon, -0.0015, 1e-12) << dp;
  }
  // Above 180 wraps to the west; exactly -180 becomes 180.
  double lat = 0, lon = 0;
  WGS84_2_Datum(0.0, 179.9999, &lat, &lon, DATUM_North_American_1927_Mean);
  EXPECT_LT(lon, -179.99);
  Datum_2_WGS84(DATUM_North_American_1927_Mean, lat, lon, &lat, &lon);
  EXPECT_NEAR(lon, 179.9999, 1e-8);
  WGS84_2_Datum(10.0, -180.0, &lat, &lon, DATUM_PLANE(40));
  EXPECT_EQ(lon, 180.0);
  // A shift that takes the longitude below -180 comes back from the east.
  Datum_2_WGS84(DATUM_North_American_1927_Mean, 0.0, -179.9999, &lat, &lon);
  EXPECT_GT(lon, 179.99);
}

TEST(DatumShift, EllipsoidRowsMatchTheDatumDeltas) {
  const ELLIPSOID_SPEC& wgs84 = ellipsoid[_WGS_84].shape;
  EXPECT_EQ(wgs84.EquatorialRadius, 6378137.0);
  EXPECT_NEAR(wgs84.flattening, 0.0033528106647474805, 1e-18);
  EXPECT_NEAR(wgs84.eccentricitySquared, 0.00669437999013, 2e-14);
  EXPECT_NEAR(ellipsoid[_INTERNATIONAL].shape.eccentricitySquared, 0.00672267, 5e-9);
  for (U32 i = 0; i < 28; ++i) EXPECT_EQ(ellipsoid[i].Id, ELLIPSOID(i));
  EXPECT_EQ(ellipsoid[_NO_MORE_ELLIPSOIDS].shape.EquatorialRadius, 0.0);
  for (const GEODETIC_DATUM& row : GeodeticDatum) {
    SCOPED_TRACE(testing::Message() << "datum " << row.datum);
    const ELLIPSOID_SPEC& s = ellipsoid[row.ellipsoid].shape;
    // The table's digits: da to the millimetre, df x 10^4 to 8 places.
    EXPECT_NEAR(row.deltas.da, wgs84.EquatorialRadius - s.EquatorialRadius, 0.0005);
    EXPECT_NEAR(row.deltas.df, (wgs84.flattening - s.flattening) * 1e4, 5e-9);
  }
  EXPECT_EQ(GeodeticDatum[30].datum, NO_MORE_DATUMS);
}

// Seconds since 1970 of a decimal year, as the unit counts years.
U32 timeOf(double year) { return static_cast<U32>(std::llround((year - 1970.0) * 31556926.0)); }

// The model report's published test points, read from the copy kept with
// the tests: date, height (km), latitude, longitude, ... declination (the
// eleventh field).
TEST(MagneticVariation, PublishedTestValues) {
  std::ifstream in(std::string(SUPPORT_zSourceDir()) + "/tests/data/wmm/WMM2025_TEST_VALUES.txt");
  ASSERT_TRUE(in.is_open());
  int nPoints = 0;
  for (std::string sLine; std::getline(in, sLine);) {
    if (sLine.empty() || sLine[0] == '#') continue;
    std::istringstream fields(sLine);
    std::vector<double> v;
    std::string sField;
    while (fields >> sField) v.push_back(sField == "NaN" ? std::nan("") : std::stod(sField));
    ASSERT_EQ(v.size(), 19u) << sLine;
    const double year = v[0], km = v[1], lat = v[2], lon = v[3], dec = v[10];
    EXPECT_NEAR(dMagneticVariation(km, lat, lon, timeOf(year)), dec, 0.01)
        << year << " " << km << " km " << lat << " " << lon;
    ++nPoints;
  }
  EXPECT_EQ(nPoints, 12);
}

// Before the epoch the model's own field, after its five years the field
// of the last year; the poles by their own recursion.
TEST(MagneticVariation, HeldAtTheModelsEndsAndFiniteAtThePoles) {
  const U32 epoch = timeOf(2025.0);
  const U32 end = timeOf(2030.0);
  for (double lat : {-60.0, 0.0, 48.1}) {
    const double atEpoch = dMagneticVariation(0, lat, 11.5, epoch - 86400);
    EXPECT_EQ(dMagneticVariation(0, lat, 11.5, 0), atEpoch);
    EXPECT_EQ(dMagneticVariation(0, lat, 11.5, timeOf(2020.0)), atEpoch);
    EXPECT_NEAR(dMagneticVariation(0, lat, 11.5, epoch), atEpoch, 1e-6);
    const double atEnd = dMagneticVariation(0, lat, 11.5, end);
    EXPECT_NE(atEnd, atEpoch);
    EXPECT_EQ(dMagneticVariation(0, lat, 11.5, end + 86400 * 365), atEnd);
    EXPECT_EQ(dMagneticVariation(0, lat, 11.5, 0xFFFFFFFFu), atEnd);
  }
  // At the poles the east component comes from its own recursion: finite,
  // and the limit of the declination just beside the pole.
  for (double lat : {90.0, -90.0}) {
    for (double lon : {-135.0, 0.0, 60.0}) {
      const double atPole = dMagneticVariation(0, lat, lon, timeOf(2027.5));
      EXPECT_TRUE(std::isfinite(atPole)) << lat << " " << lon;
      const double beside = dMagneticVariation(0, lat - std::copysign(1e-6, lat), lon, timeOf(2027.5));
      EXPECT_NEAR(atPole, beside, 0.01) << lat << " " << lon;
    }
  }
}

TEST(MagneticVariation, TwoThreadsGetTheSerialResults) {
  std::vector<double> serial;
  const auto sweep = [](std::vector<double>* pOut) {
    for (int lat = -85; lat <= 85; lat += 17) {
      for (int lon = -180; lon < 180; lon += 23) {
        pOut->push_back(dMagneticVariation(0, lat, lon, timeOf(2026.0 + (lat + 85) / 60.0)));
      }
    }
  };
  // The threads go first, so that they also meet the model's first use.
  std::vector<double> a, b;
  std::thread t1(sweep, &a);
  std::thread t2(sweep, &b);
  t1.join();
  t2.join();
  sweep(&serial);
  EXPECT_EQ(a, serial);
  EXPECT_EQ(b, serial);
}

}  // namespace

}  // namespace test_datum
