// One column add of the sonar history with new data in the full sonar view:
// the hand-over into the store column, the resample to the window, the
// colouring through the grey scale, the history bitmap (and, with both
// beams blended, the blend of the pair), the fish history and the range
// that follows. The reference is the least a column must cost: the resample
// of the same ping into its store column. 1,000 adds and 1,000 references
// alternate in one run; the median and the 99th percentile of each are
// reported with their ratio. Targets on the host: medians under 20 us
// (2,412 samples) and 100 us (33,000), 99th percentiles under 100 and
// 400 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "bench_pair.h"
#include "bench_sonar_pings.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_fresample.h"
#include "sonarview/s_tsu.h"
#include "sonarview/t_n_history.h"

namespace {

using bench::makePing;
using bench::notice;
using bench::processPing;

bool setUp() {
  // The pings of the set-up add no column of their own.
  bench::startSonar(1, 0, false);
  DB_DATA_TYPE value{};
  value.fVal = 20.0f;
  vHandleNewData(DBID_IDEP, &value);
  return true;
}

double percentile(std::vector<double>& v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_ColumnAddAgainstStoreResample(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  const U32 n = static_cast<U32>(state.range(0));
  const U32 u32Select = static_cast<U32>(state.range(1));
  notice("SSSV", u32Select);
  notice("CVEW", 21);
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES, 0);
  std::vector<U8> tvgd(T_N_PING_MAX_SAMPLES, 0);
  makePing(n, raw);
  // The accumulators hold a ping of each beam; every add is told to take
  // it again as new data.
  processPing(0, n, raw, tvgd);
  processPing(1, n, raw, tvgd);
  std::vector<U8> column(S_TSU_COLUMN_SAMPLES);
  const U32 u32Factor = std::max<U32>(1, (n + S_TSU_COLUMN_SAMPLES - 1) / S_TSU_COLUMN_SAMPLES);
  constexpr int kAdds = 1000;
  std::vector<double> adds;
  std::vector<double> references;
  for (auto _ : state) {
    adds.clear();
    references.clear();
    for (int i = 0; i < kAdds; ++i) {
      bForceResample.store(TRUE);
      auto t0 = std::chrono::steady_clock::now();
      T_N_HISTORY_vAddColumns(1, 1);
      auto t1 = std::chrono::steady_clock::now();
      adds.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      t0 = std::chrono::steady_clock::now();
      S_FRESAMPLE_vFastResample(tvgd.data(), n, n, column.data(), n / u32Factor);
      benchmark::ClobberMemory();
      t1 = std::chrono::steady_clock::now();
      references.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  const double dAddMedian = percentile(adds, 0.5);
  const double dReferenceMedian = percentile(references, 0.5);
  state.counters["add_median_us"] = dAddMedian;
  state.counters["add_p99_us"] = percentile(adds, 0.99);
  state.counters["reference_median_us"] = dReferenceMedian;
  state.counters["reference_p99_us"] = percentile(references, 0.99);
  state.counters["ratio_median"] = dReferenceMedian > 0 ? dAddMedian / dReferenceMedian : 0;
  state.counters["target_median_us"] = n > 10000 ? 100.0 : 20.0;
  state.counters["target_p99_us"] = n > 10000 ? 400.0 : 100.0;
  bench::LowerBound(state, "the resample into the store column any column add must do");
  if (T_N_HISTORY_u32ColumnsAdded(1) == 0) state.SkipWithError("no column was added");
}

BENCHMARK(BM_ColumnAddAgainstStoreResample)
    ->ArgNames({"samples", "beam_select"})
    ->Args({2412, 1})
    ->Args({2412, 5})
    ->Args({33000, 1})
    ->Args({33000, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
