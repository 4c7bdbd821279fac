// The bottom finder on one ping: the threshold down the water column, the
// echo search with its tests and ranking, the tracker's choice and the
// smoothing. The pings carry a bottom, its second return and layers, at
// least ten echoes that pass every test, over noise. The reference is the
// least any echo search must do: the scan's 8-sample running mean against a
// flat threshold over the same samples. Both at 2,400 and 33,000 samples,
// timed alternately in the same run; the target is under 25 ns per sample
// (0.1 % of the 26 us sample period) at both sizes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "kernel/l_utils.h"
#include "sonar/s_depth.h"
#include "bench_pair.h"

namespace {

bool setUp() {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  // A lower range below every echo, so that deep echoes pass the threshold
  // limit as they do with a deep range chosen.
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSLD"), 1000.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  return true;
}

// Noise of 10-40, then twelve echoes spread over the ping: the bottom (the
// strongest), its second return at twice its depth and layers between.
void makePing(U32 n, std::vector<U8>& raw) {
  U32 x = 12345;
  for (U32 i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    raw[i] = static_cast<U8>(10 + x % 31);
  }
  const U32 u32Length = n > 10000 ? 160 : 40;
  const U32 u32Spacing = (n - 400) / 12;
  for (U32 k = 0; k < 12; ++k) {
    const U32 u32From = 300 + k * u32Spacing;
    for (U32 i = u32From; i < u32From + u32Length && i < n; ++i) raw[i] = static_cast<U8>(180 + 5 * k);
    raw[u32From + 3] = 250;
  }
}

void BM_BottomFinderAgainstRunningMean(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  const U32 n = static_cast<U32>(state.range(0));
  std::vector<U8> raw(S_DEPTH_MAX_SAMPLES, 0);
  makePing(n, raw);
  std::vector<U8> tvgd(raw);
  PING_DESCRIPTOR ping{};
  ping.Beam = 1;
  ping.u32NumberOfSamples = n;
  ping.pu8RawSonarData = raw.data();
  ping.pu8TvgdData = tvgd.data();
  ping.u32SamplePeriodMicroSeconds = 26;
  ping.u32TransmitFrequencyHertz = 200000;
  ping.u8Transducer = 1;

  // The ping must show what it claims: ten candidates that pass every test.
  std::vector<U8> thr(S_DEPTH_MAX_SAMPLES);
  S_DEPTH_vMedianThresholdDepthDep2018b(&ping, thr.data(), tvgd.data());
  std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
  if (S_DEPTH_u32SearchCandidates(&ping, 16, thr.data(), TRUE, 1000.0f, list.data()) < 10) std::abort();

  U32 u32Stamp = 0;
  const auto system = [&] {
    ping.u32TimeStampMilliSeconds = (u32Stamp += 100);
    benchmark::DoNotOptimize(S_DEPTH_u32FindDepth(&ping, 833, n * 26));
  };
  const auto reference = [&] {
    U32 u32Sum = 0;
    U32 u32Above = 0;
    for (U32 i = 0; i < 8 && i < n; ++i) u32Sum += tvgd[i];
    for (U32 i = 4; i + 4 < n; ++i) {
      u32Above += (u32Sum >> 3) >= 60 ? 1 : 0;
      u32Sum += tvgd[i + 4];
      u32Sum -= tvgd[i - 4];
    }
    benchmark::DoNotOptimize(u32Above);
  };
  bench::Pair(state, system, reference);
  bench::LowerBound(state, "the running mean and threshold any echo search must do");
  state.counters["system_ns_per_sample"] = state.counters["system_us"] * 1000.0 / n;
  state.counters["reference_ns_per_sample"] = state.counters["reference_us"] * 1000.0 / n;
  state.counters["target_ns_per_sample"] = 25.0;
}

BENCHMARK(BM_BottomFinderAgainstRunningMean)->Arg(2400)->Arg(33000);

}  // namespace
