// A rhumb line worked out by the tests themselves on the International
// ellipsoid, to check the legs the manager shows against.
#pragma once

#include <cmath>
#include <iterator>
#include <vector>

namespace mgrtest {

inline constexpr double kPi = 3.14159265358979323846;

// A rhumb line on the International ellipsoid (a 6378388 m, f 1/297):
// its bearing in degrees true and its length in metres.
struct RHUMB {
  double dBearing, dMetres;
};
inline RHUMB Rhumb(double dLat1, double dLon1, double dLat2, double dLon2) {
  const double a = 6378388.0, f = 1.0 / 297.0, e2 = f * (2.0 - f), e = std::sqrt(e2);
  const double p1 = dLat1 * kPi / 180.0, p2 = dLat2 * kPi / 180.0;
  auto psi = [&](double p) {
    return std::log(std::tan(kPi / 4 + p / 2) *
                    std::pow((1 - e * std::sin(p)) / (1 + e * std::sin(p)), e / 2));
  };
  // The meridian arc from the equator, by Simpson's rule.
  auto arc = [&](double p) {
    const int n = 2000;
    const double h = p / n;
    double s = 0;
    for (int i = 0; i <= n; ++i) {
      const double w = (i == 0 || i == n) ? 1 : (i % 2 != 0 ? 4 : 2);
      s += w / std::pow(1 - e2 * std::sin(i * h) * std::sin(i * h), 1.5);
    }
    return a * (1 - e2) * s * h / 3;
  };
  const double dLambda = (dLon2 - dLon1) * kPi / 180.0;
  double dBearing = std::atan2(dLambda, psi(p2) - psi(p1)) * 180.0 / kPi;
  if (dBearing < 0) dBearing += 360.0;
  const double dMetres =
      std::fabs(p2 - p1) > 1e-9
          ? std::fabs((arc(p2) - arc(p1)) / std::cos(dBearing * kPi / 180.0))
          : std::fabs(dLambda) * a * std::cos(p1) / std::sqrt(1 - e2 * std::sin(p1) * std::sin(p1));
  return RHUMB{dBearing, dMetres};
}

// The longitude that puts a leg from (dLat1, dLon1) to latitude dLat2 on
// the bearing (degrees true) on the same ellipsoid.
inline double RhumbLongitude(double dLat1, double dLon1, double dLat2, double dBearing) {
  const double f = 1.0 / 297.0, e2 = f * (2.0 - f), e = std::sqrt(e2);
  auto psi = [&](double dLat) {
    const double p = dLat * kPi / 180.0;
    return std::log(std::tan(kPi / 4 + p / 2) *
                    std::pow((1 - e * std::sin(p)) / (1 + e * std::sin(p)), e / 2));
  };
  return dLon1 + std::tan(dBearing * kPi / 180.0) * (psi(dLat2) - psi(dLat1)) * 180.0 / kPi;
}

// Eight waypoints near 34 degrees north whose second leg runs at 5 degrees
// true; every leg over a kilometre.
struct DEG {
  double dLat, dLon;
};
inline std::vector<DEG> EightWaypoints() {
  DEG d{34.0, -118.0};
  const DEG kSteps[] = {{-0.04, 0.06}, {0.05, 0.0},    {0.03, -0.03}, {0.1, 0.0},
                        {0.0, 0.05},   {-0.02, -0.01}, {0.07, 0.02}};
  std::vector<DEG> v{d};
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    DEG n{d.dLat + kSteps[i].dLat, d.dLon + kSteps[i].dLon};
    if (i == 1) n.dLon = RhumbLongitude(d.dLat, d.dLon, n.dLat, 5.0);
    v.push_back(n);
    d = n;
  }
  return v;
}

}  // namespace mgrtest
