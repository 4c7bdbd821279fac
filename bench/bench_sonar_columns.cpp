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

#include "core/h_database.h"
#include "core/h_memory.h"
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

std::array<PING_DESCRIPTOR*, T_N_PING_DESCRIPTORS> s_queue{};

void drainProcessing() {
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_PROCESS)) {
    if (reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd == CMD_ID_NEW_DATA) {
      T_N_PROCESS_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

void setU32(const char (&z)[5], U32 v) {
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void notice(const char (&z)[5], U32 v) {
  setU32(z, v);
  DB_DATA_TYPE value{};
  value.u32Val = v;
  vHandleNewData(H_DBIDS_Id(z), &value);
  drainProcessing();
}

bool setUp() {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), T_N_PING_DESCRIPTORS,
                 reinterpret_cast<U8*>(s_queue.data()), 0);
  T_N_PROCESS_vRegisterDatabaseItems(FALSE);
  setU32("SSNF", 0);
  setU32("SSCL", 6);
  setU32("STVG", FALSE);
  setU32("SSSP", 1);  // the pings of the set-up add no column of their own
  drainProcessing();
  T_N_HISTORY_vInitialiseSonarHistory();
  notice("SUDP", U_FEET);
  notice("SSPL", 3);
  notice("SSS2", 10);
  DB_DATA_TYPE value{};
  value.fVal = 20.0f;
  vHandleNewData(DBID_IDEP, &value);
  return true;
}

// Speckle over the water, a bottom at 20 m and its tail: what a ping of
// the simulated water looks like to the grey scale.
void makePing(U32 n, std::vector<U8>& raw) {
  U32 x = 2463534242u;
  for (U32 i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    raw[i] = static_cast<U8>(x % 60);
  }
  for (U32 i = 1052; i < n; ++i)
    raw[i] = static_cast<U8>(std::max<int>(30, 230 - static_cast<int>(i - 1052) / 8));
}

void processPing(BEAM b, U32 n, std::vector<U8>& raw, std::vector<U8>& tvgd) {
  PING_DESCRIPTOR ping{};
  ping.Beam = b;
  ping.u8TransmitCycles = 24;
  ping.u8TransmitPower = 1;
  ping.u32NumberOfSamples = n;
  ping.pu8RawSonarData = raw.data();
  ping.pu8TvgdData = tvgd.data();
  ping.u32SamplePeriodMicroSeconds = 26;
  ping.u32TransmitFrequencyHertz = b == 0 ? 83000 : 200000;
  ping.u8Transducer = 1;
  ping.bSimulated = TRUE;
  ping.fDepthMetres = 20.0f;
  T_N_PROCESS_vProcessPing(&ping);
  PING_DESCRIPTOR* pBack = nullptr;
  L_QUEUE_Get(Q_PING, &pBack);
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
