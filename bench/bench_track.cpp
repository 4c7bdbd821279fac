// Appending to a full track ring (dropping the oldest point on every add)
// against appending the same points and depths to a plain array, in the
// same run: the ratio should stay at most 6 and a point under 15 ns.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_pair.h"
#include "nav/u_nav.h"

namespace {

constexpr int kBatch = 4096;

struct PointAndDepth {
  POINT pt;
  U16 u16Depth;
};

void BM_TrackAppendOnFullRing(benchmark::State& state) {
  // A boat's walk: steps of a few metres, depths changing slowly.
  std::vector<PointAndDepth> walk(kBatch);
  U32 u32Seed = 12345;
  const auto next = [&] { return u32Seed = u32Seed * 1103515245u + 12345u; };
  POINT pt{1000000, 6000000};
  for (int i = 0; i < kBatch; ++i) {
    pt.x += static_cast<S32>(next() >> 28) - 8;
    pt.y += static_cast<S32>(next() >> 28) - 8;
    walk[i] = PointAndDepth{pt, static_cast<U16>(1000 + (i % 500))};
  }
  auto pTrack = std::make_unique<TRACK>();
  U_NAV_vClearTrack(&pTrack->sHeader);
  for (U32 i = 0; i < T_NAV_TRACK_MAX_POINTS; ++i) {
    U_NAV_vAddTrackPoint(pTrack.get(), walk[i % kBatch].pt, 0, FALSE);
  }
  std::vector<PointAndDepth> plain(T_NAV_TRACK_MAX_POINTS);
  size_t nPlain = 0;

  bench::Pair(
      state,
      [&] {
        for (const PointAndDepth& p : walk) U_NAV_vAddTrackPoint(pTrack.get(), p.pt, p.u16Depth, FALSE);
        benchmark::DoNotOptimize(pTrack->sHeader.u16FirstDelta);
      },
      [&] {
        // The plain alternative: absolute points in an array that starts
        // again at its end.
        for (const PointAndDepth& p : walk) {
          plain[nPlain] = p;
          nPlain = nPlain + 1 == plain.size() ? 0 : nPlain + 1;
        }
        benchmark::DoNotOptimize(plain.data());
      });
  state.counters["system_ns_per_point"] = state.counters["system_us"] * 1000.0 / kBatch;
  state.counters["reference_ns_per_point"] = state.counters["reference_us"] * 1000.0 / kBatch;
}
BENCHMARK(BM_TrackAppendOnFullRing);

}  // namespace
