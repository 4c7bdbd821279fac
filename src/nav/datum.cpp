// Datum shift (Molodensky) and magnetic variation (World Magnetic Model).
#include "nav/datum.h"

#include <cmath>

namespace {

// The magnetic model's coefficients, generated at build time from
// data/wmm/WMM2025.COF: c[m][n] = g(n, m) on and above the diagonal,
// c[n][m - 1] = h(n, m) below it, cd their yearly changes.
#include "nav/wmm_coefficients.inc"

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 0.00335281066474748;

// a and the flattening from the ellipsoid's defining 1/f; e^2 follows.
constexpr ELLIPSOID_SPEC defining(double a, double dInverseF) {
  const double f = 1.0 / dInverseF;
  return ELLIPSOID_SPEC{a, f * (2.0 - f), f};
}

}  // namespace

// The published defining parameters (semi-major axis and inverse
// flattening) of the reference ellipsoids, as tabled for datum
// transformations in the US Department of Defense World Geodetic System
// 1984 report (NIMA TR8350.2, third edition, appendix A); public domain.
const ELLIPSOID_PARAM ellipsoid[28] = {
    {_AIRY, defining(6377563.396, 299.3249646)},
    {_MODIFIED_AIRY, defining(6377340.189, 299.3249646)},
    {_AUSTRALIAN_NATIONAL, defining(6378160.0, 298.25)},
    {_BESSEL_1841, defining(6377397.155, 299.1528128)},
    {_BESSEL_1841_NAMBIA, defining(6377483.865, 299.1528128)},
    {_CLARKE_1866, defining(6378206.4, 294.9786982)},
    {_CLARKE_1880, defining(6378249.145, 293.465)},
    {_EVEREST_INDIA_1830, defining(6377276.345, 300.8017)},
    {_EVEREST_INDIA_1956, defining(6377301.243, 300.8017)},
    {_EVEREST_MALAYSIA_1948, defining(6377304.063, 300.8017)},
    {_EVEREST_MALAYSIA_1969, defining(6377295.664, 300.8017)},
    {_EVEREST_BRUNEI, defining(6377298.556, 300.8017)},
    {_EVEREST_PAKISTAN, defining(6377309.613, 300.8017)},
    {_FISCHER_1960, defining(6378166.0, 298.3)},
    {_MODIFIED_FISCHER_1960, defining(6378155.0, 298.3)},
    {_FISCHER_1968, defining(6378150.0, 298.3)},
    {_GRS_1967, defining(6378160.0, 298.247167427)},
    {_GRS_1980, defining(6378137.0, 298.257222101)},
    {_HELMERT_1906, defining(6378200.0, 298.3)},
    {_HOUGH, defining(6378270.0, 297.0)},
    {_INTERNATIONAL, defining(6378388.0, 297.0)},
    {_KRASSOVSKY, defining(6378245.0, 298.3)},
    {_SOUTH_AMERICAN_1969, defining(6378160.0, 298.25)},
    {_WGS_60, defining(6378165.0, 298.3)},
    {_WGS_66, defining(6378145.0, 298.25)},
    {_WGS_72, defining(6378135.0, 298.26)},
    {_WGS_84, defining(6378137.0, 298.257223563)},
    {_NO_MORE_ELLIPSOIDS, ELLIPSOID_SPEC{0.0, 0.0, 0.0}},
};

// da (m), df x 10^4, dx, dy, dz (m) from each local datum to WGS 84.
const GEODETIC_DATUM GeodeticDatum[31] = {
    {DATUM_WGS_84, _WGS_84, {0, 0, 0, 0, 0}},
    {DATUM_Chatham_1971, _INTERNATIONAL, {-251, -0.14192702, 175, -38, 113}},
    {DATUM_European_1950_mean, _INTERNATIONAL, {-251, -0.14192702, -87, -98, -121}},
    {DATUM_European_1979_mean, _INTERNATIONAL, {-251, -0.14192702, -86, -98, -119}},
    {DATUM_Ireland_1965, _MODIFIED_AIRY, {796.811, 0.11960023, 506, -122, 611}},
    {DATUM_Ordnance_Survey_of_Great_Britain_36, _AIRY, {573.604, 0.11960023, 375, -111, 431}},
    {DATUM_Rome_1940, _INTERNATIONAL, {-251, -0.14192702, -225, -65, 9}},
    {DATUM_Australian_Geodetic_1966, _AUSTRALIAN_NATIONAL, {-23, -0.00081204, -133, -48, 148}},
    {DATUM_Australian_Geodetic_1984, _AUSTRALIAN_NATIONAL, {-23, -0.00081204, -134, -48, 149}},
    {DATUM_Swiss_CH_1903, _BESSEL_1841, {739.845, 0.10037483, 674, 15, 405}},
    {DATUM_Bermuda_1957, _CLARKE_1866, {-69.4, -0.37264639, -73, 213, 296}},
    {DATUM_Cape_Canaveral_Mean, _CLARKE_1866, {-69.4, -0.37264639, -2, 151, 181}},
    {DATUM_Geodetic_Datum_1949, _INTERNATIONAL, {-251, -0.14192702, 84, -22, 209}},
    {DATUM_LC_5_Astro, _CLARKE_1866, {-69.4, -0.37264639, 42, 124, 147}},
    {DATUM_North_American_1927_Alaska, _CLARKE_1866, {-69.4, -0.37264639, -5, 135, 172}},
    {DATUM_North_American_1927_Bahamas, _CLARKE_1866, {-69.4, -0.37264639, -4, 154, 178}},
    {DATUM_North_American_1927_Canada_Mean, _CLARKE_1866, {-69.4, -0.37264639, -10, 158, 187}},
    {DATUM_North_American_1927_Canal_Zone, _CLARKE_1866, {-69.4, -0.37264639, 0, 125, 201}},
    {DATUM_North_American_1927_Carribean, _CLARKE_1866, {-69.4, -0.37264639, -3, 142, 183}},
    {DATUM_North_American_1927_Central_America, _CLARKE_1866, {-69.4, -0.37264639, 0, 125, 194}},
    {DATUM_North_American_1927_Cuba, _CLARKE_1866, {-69.4, -0.37264639, -9, 152, 178}},
    {DATUM_North_American_1927_Greenland, _CLARKE_1866, {-69.4, -0.37264639, 11, 114, 195}},
    {DATUM_North_American_1927_Mean, _CLARKE_1866, {-69.4, -0.37264639, -8, 160, 176}},
    {DATUM_North_American_1927_Mexico, _CLARKE_1866, {-69.4, -0.37264639, -12, 130, 190}},
    {DATUM_North_American_1927_San_Salvador, _CLARKE_1866, {-69.4, -0.37264639, 1, 140, 165}},
    {DATUM_North_American_1983, _GRS_1980, {0, -1.6e-07, 0, 0, 0}},
    {DATUM_Old_Hawaiian_Mean, _CLARKE_1866, {-69.4, -0.37264639, 61, -285, -181}},
    {DATUM_Puerto_Rico, _CLARKE_1866, {-69.4, -0.37264639, 11, 72, -101}},
    {DATUM_South_American_1969_Mean, _SOUTH_AMERICAN_1969, {-23, -0.00081204, -57, 1, -41}},
    {DATUM_Tokyo_Mean, _BESSEL_1841, {739.845, 0.10037483, -148, 507, 685}},
    {NO_MORE_DATUMS, _WGS_84, {0, 0, 0, 0, 0}},
};

namespace {

// The shift of one position into (bToDatum) or out of datum dp.
void shift(DATUM_PLANE dp, double dLatDeg, double dLonDeg, double* pLatDeg, double* pLonDeg, bool bToDatum) {
  // WGS 84 itself and the datums that coincide with it.
  if (dp == DATUM_WGS_84 || dp == 63 || dp == 89 || dp == 111) {
    *pLatDeg = dLatDeg;
    *pLonDeg = dLonDeg;
    return;
  }
  // A datum without a row stops at the end row: it shifts by nothing.
  const GEODETIC_DATUM* pRow = GeodeticDatum;
  while (pRow->datum != dp && pRow->datum <= 123) ++pRow;
  DATUM_INFO info{};
  if (pRow->datum <= 123) {
    info.deltas = pRow->deltas;
    info.shape = ellipsoid[pRow->ellipsoid].shape;
  }
  GEODETIC_POSITION in{dLatDeg * kDegToRad, dLonDeg * kDegToRad, 0.0};
  POSITION_DELTAS d{};
  datum_Molodensky(&info, &in, &d);
  const double dSign = bToDatum ? -1.0 : 1.0;
  const double dLat = (in.lat + dSign * d.d_phi) * kRadToDeg;
  double dLon = (in.lon + dSign * d.d_lambda) * kRadToDeg;
  if (dLon > 180.0) {
    dLon -= 360.0;
  } else if (dLon <= -180.0) {
    dLon += 360.0;
  }
  *pLatDeg = dLat;
  *pLonDeg = dLon;
}

}  // namespace

void WGS84_2_Datum(double WLatDeg, double WLonDeg, double* pLatDeg, double* pLonDeg, DATUM_PLANE dp) {
  shift(dp, WLatDeg, WLonDeg, pLatDeg, pLonDeg, true);
}

void Datum_2_WGS84(DATUM_PLANE dp, double WLatDeg, double WLonDeg, double* pLatDeg, double* pLonDeg) {
  shift(dp, WLatDeg, WLonDeg, pLatDeg, pLonDeg, false);
}

void datum_Molodensky(DATUM_INFO* pDatum, GEODETIC_POSITION* pInput, POSITION_DELTAS* pOutput) {
  const ELLIPSOID_DELTAS& k = pDatum->deltas;
  // The local ellipsoid, derived from WGS 84 and the deltas.
  const double a = kWgs84A - k.da;
  const double f = kWgs84F - k.df * 0.0001;
  const double df = k.df * 0.0001;
  const double e2 = (2.0 - f) * f;
  const double b = (1.0 - f) * a;
  const double phi = pInput->lat;
  const double lambda = pInput->lon;
  const double h = pInput->alt;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double sinLambda = std::sin(lambda);
  const double cosLambda = std::cos(lambda);
  const double w = 1.0 - e2 * sinPhi * sinPhi;
  const double rn = a / std::sqrt(w);
  const double rm = a * (1.0 - e2) / std::pow(w, 1.5);

  pOutput->d_phi = (-k.dx * sinPhi * cosLambda - k.dy * sinPhi * sinLambda + k.dz * cosPhi +
                    k.da * e2 * sinPhi * cosPhi * rn / a + df * sinPhi * cosPhi * (rm * a / b + rn * b / a)) /
                   (rm + h);
  pOutput->d_lambda = (-k.dx * sinLambda + k.dy * cosLambda) / ((rn + h) * cosPhi);
  pOutput->dh = k.dx * cosPhi * cosLambda + k.dy * cosPhi * sinLambda + k.dz * sinPhi - k.da * a / rn +
                df * (b / a) * rn * sinPhi * sinPhi;
}

namespace {

constexpr int kMaxDegree = 12;
constexpr int kSize = kMaxDegree + 1;

// The model's coefficients with the Schmidt quasi-normalisation folded in,
// and the recursion constants of the associated Legendre functions; built
// once, read-only afterwards (a function-local static is built under the
// language's own guard, so two first callers are safe).
struct Model {
  double c[kSize][kSize];
  double cd[kSize][kSize];
  double k[kSize][kSize];
  double fn[kSize];
  double fm[kSize];
};

Model buildModel() {
  Model mdl{};
  double snorm[kSize * kSize] = {};
  for (int m = 0; m < kSize; ++m) {
    for (int n = 0; n < kSize; ++n) {
      mdl.c[m][n] = c[m][n];
      mdl.cd[m][n] = cd[m][n];
    }
  }
  snorm[0] = 1.0;
  for (int n = 1; n <= kMaxDegree; ++n) {
    snorm[n] = snorm[n - 1] * static_cast<double>(2 * n - 1) / static_cast<double>(n);
    double j = 2.0;
    for (int m = 0; m <= n; ++m) {
      mdl.k[m][n] =
          static_cast<double>((n - 1) * (n - 1) - m * m) / static_cast<double>((2 * n - 1) * (2 * n - 3));
      if (m > 0) {
        const double flnmj = static_cast<double>(n - m + 1) * j / static_cast<double>(n + m);
        snorm[n + m * kSize] = snorm[n + (m - 1) * kSize] * std::sqrt(flnmj);
        j = 1.0;
        mdl.c[n][m - 1] = snorm[n + m * kSize] * mdl.c[n][m - 1];
        mdl.cd[n][m - 1] = snorm[n + m * kSize] * mdl.cd[n][m - 1];
      }
      mdl.c[m][n] = snorm[n + m * kSize] * mdl.c[m][n];
      mdl.cd[m][n] = snorm[n + m * kSize] * mdl.cd[m][n];
    }
    mdl.fn[n] = static_cast<double>(n + 1);
    mdl.fm[n] = static_cast<double>(n);
  }
  mdl.k[1][1] = 0.0;
  return mdl;
}

const Model& model() {
  static const Model s_Model = buildModel();
  return s_Model;
}

}  // namespace

double dMagneticVariation(double alt, double lat, double lon, U32 u32time) {
  const Model& mdl = model();
  // WGS 84 in kilometres, and the model's reference radius.
  constexpr double a2 = 40680631.59076899;
  constexpr double b2 = 40408299.98408706;
  constexpr double c2 = 272331.6066819355;
  constexpr double a4 = 1654913786623872.2;
  constexpr double c4 = 22083079019902.25;
  constexpr double re = 6371.2;
  constexpr double dtr = 0.017453292519944444;

  // Years since the epoch; the model is held at its ends.
  double dt = static_cast<double>(u32time) * 3.168876464081849e-08 - (kWmmEpoch - 1970.0);
  if (dt < 0.0) dt = 0.0;
  if (dt > 5.0) dt = 5.0;

  // The work tables of this one evaluation.
  double p[kSize][kSize] = {};
  double dp[kSize][kSize] = {};
  double tc[kSize][kSize] = {};
  double sp[kSize] = {};
  double cp[kSize] = {};
  double pp[kSize] = {};
  p[0][0] = 1.0;
  pp[0] = 1.0;
  cp[0] = 1.0;

  const double rlon = lon * dtr;
  const double rlat = lat * dtr;
  const double srlon = std::sin(rlon);
  const double srlat = std::sin(rlat);
  const double crlon = std::cos(rlon);
  const double crlat = std::cos(rlat);
  const double srlat2 = srlat * srlat;
  const double crlat2 = crlat * crlat;
  sp[1] = srlon;
  cp[1] = crlon;

  // Geodetic to spherical coordinates.
  const double q = std::sqrt(a2 - c2 * srlat2);
  const double q1 = alt * q;
  const double q2 = ((q1 + a2) / (q1 + b2)) * ((q1 + a2) / (q1 + b2));
  const double ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
  const double st = std::sqrt(1.0 - ct * ct);
  const double r2 = alt * alt + 2.0 * q1 + (a4 - c4 * srlat2) / (q * q);
  const double r = std::sqrt(r2);
  const double d = std::sqrt(a2 * crlat2 + b2 * srlat2);
  const double ca = (alt + d) / r;
  const double sa = c2 * crlat * srlat / (r * d);

  for (int m = 2; m <= kMaxDegree; ++m) {
    sp[m] = sp[1] * cp[m - 1] + cp[1] * sp[m - 1];
    cp[m] = cp[1] * cp[m - 1] - sp[1] * sp[m - 1];
  }

  const double aor = re / r;
  double ar = aor * aor;
  double br = 0.0;
  double bt = 0.0;
  double bp = 0.0;
  double bpp = 0.0;
  for (int n = 1; n <= kMaxDegree; ++n) {
    ar = ar * aor;
    for (int m = 0; m <= n; ++m) {
      // The unnormalised associated Legendre functions and their
      // derivatives by recursion.
      if (n == m) {
        p[m][n] = st * p[m - 1][n - 1];
        dp[m][n] = st * dp[m - 1][n - 1] + ct * p[m - 1][n - 1];
      } else if (n == 1 && m == 0) {
        p[m][n] = ct * p[m][n - 1];
        dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1];
      } else if (n > 1) {
        if (m > n - 2) {
          p[m][n - 2] = 0.0;
          dp[m][n - 2] = 0.0;
        }
        p[m][n] = ct * p[m][n - 1] - mdl.k[m][n] * p[m][n - 2];
        dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1] - mdl.k[m][n] * dp[m][n - 2];
      }
      // The coefficients at the time.
      tc[m][n] = mdl.c[m][n] + dt * mdl.cd[m][n];
      if (m != 0) tc[n][m - 1] = mdl.c[n][m - 1] + dt * mdl.cd[n][m - 1];

      const double par = ar * p[m][n];
      double temp1 = 0.0;
      double temp2 = 0.0;
      if (m == 0) {
        temp1 = tc[m][n] * cp[m];
        temp2 = tc[m][n] * sp[m];
      } else {
        temp1 = tc[m][n] * cp[m] + tc[n][m - 1] * sp[m];
        temp2 = tc[m][n] * sp[m] - tc[n][m - 1] * cp[m];
      }
      bt = bt - ar * temp1 * dp[m][n];
      bp += mdl.fm[m] * temp2 * par;
      br += mdl.fn[n] * temp1 * par;
      // At a geographic pole the east component has its own recursion.
      if (st == 0.0 && m == 1) {
        if (n == 1) {
          pp[n] = pp[n - 1];
        } else {
          pp[n] = ct * pp[n - 1] - mdl.k[m][n] * pp[n - 2];
        }
        const double parp = ar * pp[n];
        bpp += mdl.fm[m] * temp2 * parp;
      }
    }
  }
  if (st == 0.0) {
    bp = bpp;
  } else {
    bp /= st;
  }
  // From spherical to geodetic components: north and east.
  const double bx = -bt * ca - br * sa;
  const double by = bp;
  return std::atan2(by, bx) * 57.29577951307855;
}
