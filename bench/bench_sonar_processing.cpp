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
#include <array>
#include <vector>

#include "core/h_database.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_process.h"
#include "bench_pair.h"

namespace {

std::array<PING_DESCRIPTOR*, T_N_PING_DESCRIPTORS> s_queue{};

bool setUp() {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), T_N_PING_DESCRIPTORS,
                 reinterpret_cast<U8*>(s_queue.data()), 0);
  T_N_PROCESS_vRegisterDatabaseItems(FALSE);
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_PROCESS)) {
    T_N_PROCESS_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
    H_MEMORY_vDumpMail(pMsg);
  }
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
    ping = PING_DESCRIPTOR{};
    ping.Beam = 1;
    ping.u8TransmitCycles = 24;
    ping.u8TransmitPower = 1;
    ping.u32NumberOfSamples = u32Samples;
    ping.pu8RawSonarData = raw.data();
    ping.pu8TvgdData = tvgd.data();
    ping.u32SamplePeriodMicroSeconds = 26;
    ping.u32TransmitFrequencyHertz = 200000;
    ping.u8NoiseLevel = 5;
    ping.u8PeakNoiseLevel = 12;
    ping.u8Transducer = 1;
    T_N_PROCESS_vProcessPing(&ping);
    PING_DESCRIPTOR* pBack = nullptr;
    if (L_QUEUE_Get(Q_PING, &pBack) != lsSUCCESS || pBack != &ping) std::abort();
    benchmark::DoNotOptimize(tvgd.data());
  };
  const auto reference = [&] {
    std::copy_n(echo.begin(), u32Samples, raw.begin());
    for (U32 i = 0; i < u32Samples; ++i) accumulated[i] = std::max(accumulated[i], raw[i]);
    benchmark::DoNotOptimize(accumulated.data());
  };
  bench::Pair(state, system, reference);
  state.counters["system_ns_per_sample"] = state.counters["system_us"] * 1000.0 / u32Samples;
  state.counters["target_ns_per_sample"] = 50.0;
}

BENCHMARK(BM_ProcessingAgainstMaximumOfTwoBuffers)->Arg(2412)->Arg(33000);

}  // namespace
