// The position conversions every fix, chart point and readout goes through:
// degrees to mercator metres and back for 100,000 positions, against the
// textbook ellipsoidal mercator (WGS 84) forward and its series inverse,
// timed in the same run. Each conversion must stay under 100 ns and within
// 2.5 times its reference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_pair.h"
#include "nav/navmath.h"

namespace {

constexpr int kPositions = 100000;

// WGS 84.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
constexpr double kE2 = kF * (2 - kF);
const double kE = std::sqrt(kE2);
constexpr double kRad = M_PI / 180;

std::vector<tag_position> Positions() {
  std::vector<tag_position> v(kPositions);
  for (int i = 0; i < kPositions; ++i) {
    // Spread evenly over the convertible band, no two alike (the products
    // outgrow an int).
    const long long n = i;
    v[i] = {-79.5 + 159.0 * ((n * 7919) % kPositions) / kPositions,
            -179.5 + 359.0 * ((n * 104729) % kPositions) / kPositions};
  }
  return v;
}

// The textbook forward mercator on the ellipsoid, rounded to whole metres
// as the unit keeps them.
void Forward(const tag_position& p, POINT* pt) {
  const double phi = p.lat * kRad, s = std::sin(phi);
  const double y =
      kA * std::log(std::tan(M_PI / 4 + phi / 2) * std::pow((1 - kE * s) / (1 + kE * s), kE / 2));
  pt->x = static_cast<S32>(std::nearbyint(kA * p.lon * kRad));
  pt->y = static_cast<S32>(std::nearbyint(y));
}

// The inverse through the conformal latitude and its series.
void Inverse(const POINT& pt, tag_position* p) {
  const double e4 = kE2 * kE2, e6 = e4 * kE2, e8 = e6 * kE2;
  const double chi = M_PI / 2 - 2 * std::atan(std::exp(-pt.y / kA));
  const double phi = chi + (kE2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360) * std::sin(2 * chi) +
                     (7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520) * std::sin(4 * chi) +
                     (7 * e6 / 120 + 81 * e8 / 1120) * std::sin(6 * chi) +
                     (4279 * e8 / 161280) * std::sin(8 * chi);
  p->lat = phi / kRad;
  p->lon = pt.x / kA / kRad;
}

void BM_DegreesToMetres(benchmark::State& state) {
  const std::vector<tag_position> pos = Positions();
  std::vector<POINT> out(kPositions);
  bench::Pair(
      state,
      [&] {
        for (int i = 0; i < kPositions; ++i) nv_DegrToMeter(&pos[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        for (int i = 0; i < kPositions; ++i) Forward(pos[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
      });
  state.counters["system_ns_each"] = state.counters["system_us"] * 1000 / kPositions;
  state.counters["reference_ns_each"] = state.counters["reference_us"] * 1000 / kPositions;
}
BENCHMARK(BM_DegreesToMetres)->Unit(benchmark::kMillisecond);

void BM_MetresToDegrees(benchmark::State& state) {
  const std::vector<tag_position> pos = Positions();
  std::vector<POINT> pts(kPositions);
  for (int i = 0; i < kPositions; ++i) nv_DegrToMeter(&pos[i], &pts[i]);
  std::vector<tag_position> out(kPositions);
  bench::Pair(
      state,
      [&] {
        for (int i = 0; i < kPositions; ++i) nv_MeterToDegr(&pts[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        for (int i = 0; i < kPositions; ++i) Inverse(pts[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
      });
  state.counters["system_ns_each"] = state.counters["system_us"] * 1000 / kPositions;
  state.counters["reference_ns_each"] = state.counters["reference_us"] * 1000 / kPositions;
}
BENCHMARK(BM_MetresToDegrees)->Unit(benchmark::kMillisecond);

}  // namespace
