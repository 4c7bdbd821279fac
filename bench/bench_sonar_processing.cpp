// The processing task's work per ping: filters, time-varied gain, depth
// entry (with the bottom finder and fish scan as they stand), the fold into
// the beam's accumulator, the return of the descriptor and the display
// column the sonar history takes at chart speed 5. The reference is the
// least any accumulation must do: the sample-wise maximum of two buffers
// over the same samples. Both at 2,412 and 33,000 samples, timed alternately
// in the same run; the target is under 50 ns per sample (0.2 % of the 26 us
// sample period, leaving the bottom finder its share).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench_pair.h"
#include "bench_sonar_pings.h"

namespace {

bool setUp() {
  bench::startProcessing(false);
  return true;
}

void BM_ProcessingAgainstMaximumOfTwoBuffers(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  const U32 u32Samples = static_cast<U32>(state.range(0));
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES);
  std::vector<U8> tvgd(T_N_PING_MAX_SAMPLES);
  std::vector<U8> echo(T_N_PING_MAX_SAMPLES);
  for (size_t i = 0; i < echo.size(); ++i) echo[i] = static_cast<U8>((i * 37) ^ (i >> 3));
  std::vector<U8> accumulated(T_N_PING_MAX_SAMPLES);
  PING_DESCRIPTOR ping{};

  const auto system = [&] {
    std::copy_n(echo.begin(), u32Samples, raw.begin());
    ping = bench::pingOf(1, u32Samples, raw, tvgd);
    ping.u8NoiseLevel = 5;
    ping.u8PeakNoiseLevel = 12;
    if (!bench::process(&ping)) std::abort();
    benchmark::DoNotOptimize(tvgd.data());
  };
  const auto reference = [&] {
    std::copy_n(echo.begin(), u32Samples, raw.begin());
    for (U32 i = 0; i < u32Samples; ++i) accumulated[i] = std::max(accumulated[i], raw[i]);
    benchmark::DoNotOptimize(accumulated.data());
  };
  bench::Pair(state, system, reference);
  bench::LowerBound(state, "the maximum of two buffers any accumulation must do");
  state.counters["system_ns_per_sample"] = state.counters["system_us"] * 1000.0 / u32Samples;
  state.counters["target_ns_per_sample"] = 50.0;
}

BENCHMARK(BM_ProcessingAgainstMaximumOfTwoBuffers)->Arg(2412)->Arg(33000);

}  // namespace
