// The sonar view's drawing: a total update that re-renders the 800
// columns of the 480-row main window from the column store (one beam, and
// the blend of the 83 and 200 kHz beams), and a normal refresh (the history
// copied to the screen, three depth lines, the depth scale and the
// frequency label). The reference is a memcpy of the 768,000-byte frame,
// timed alternately in the same run; medians and ratios are reported.
// Targets on the host: total update under 5 ms (one beam) and 10 ms
// (blend), normal refresh under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_pair.h"
#include "bench_sonar_pings.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_truetype.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_render.h"

namespace {

using bench::makePing;
using bench::notice;
using bench::processPing;

// The full sonar view over 820 pings of both beams in the store.
bool setUp() {
  bench::startSonar(5, 1, true);
  notice("SSSV", 5);
  notice("CVEW", 21);
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES, 0);
  std::vector<U8> tvgd(T_N_PING_MAX_SAMPLES, 0);
  for (U32 i = 0; i < S_TSU_FULL_SCREEN_COLUMNS; ++i) {
    makePing(2412, raw, i);
    processPing(0, 2412, raw, tvgd);
    processPing(1, 2412, raw, tvgd);
  }
  return true;
}

SONAR_WINDOW mainWindow() {
  SONAR_WINDOW w{};
  vCopySonarWindow(0, &w);
  return w;
}

double median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

using Clock = std::chrono::steady_clock;
double micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// A total update of one beam (SSSV 1) or the blend (SSSV 5) against a frame copy.
void BM_TotalUpdateAgainstFrameCopy(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  notice("SSSV", static_cast<U32>(state.range(0)));
  const SONAR_WINDOW w = mainWindow();
  bench::Screen from, to;
  constexpr int kRounds = 40;
  std::vector<double> updates, copies;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      auto t0 = Clock::now();
      vTotalScreenUpdate(&w, w.u32HistoryHeight, 800, SonarViewInfo.BottomView, FALSE);
      auto t1 = Clock::now();
      updates.push_back(micros(t0, t1));
      t0 = Clock::now();
      std::memcpy(to.words.data(), from.words.data(), 768000);
      benchmark::ClobberMemory();
      t1 = Clock::now();
      copies.push_back(micros(t0, t1));
    }
  }
  const double dUpdate = median(updates);
  const double dCopy = median(copies);
  state.counters["update_median_us"] = dUpdate;
  state.counters["frame_copy_median_us"] = dCopy;
  state.counters["ratio"] = dCopy > 0 ? dUpdate / dCopy : 0;
  state.counters["target_us"] = state.range(0) == 5 ? 10000.0 : 5000.0;
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, dUpdate * 1e-6);
}
BENCHMARK(BM_TotalUpdateAgainstFrameCopy)
    ->ArgNames({"beam_select"})
    ->Arg(1)
    ->Arg(5)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// A normal refresh: the history copied, lines, scale and label drawn.
void BM_RefreshAgainstFrameCopy(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  notice("SSSV", 1);
  const SONAR_WINDOW w = mainWindow();
  bench::Screen screen, from, to;
  constexpr int kRounds = 200;
  std::vector<double> refreshes, copies;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      auto t0 = Clock::now();
      vDrawSonarWindow(&screen.bmp, &w, 0, 799, 480, U_FEET, 3, FALSE, TRUE);
      T_N_HISTORY_vDrawSonar2DFreqency(&screen.bmp, 0, 0, s_u32ScaleBoxLeft.load(), 0);
      auto t1 = Clock::now();
      refreshes.push_back(micros(t0, t1));
      t0 = Clock::now();
      std::memcpy(to.words.data(), from.words.data(), 768000);
      benchmark::ClobberMemory();
      t1 = Clock::now();
      copies.push_back(micros(t0, t1));
    }
  }
  const double dRefresh = median(refreshes);
  const double dCopy = median(copies);
  state.counters["refresh_median_us"] = dRefresh;
  state.counters["frame_copy_median_us"] = dCopy;
  state.counters["ratio"] = dCopy > 0 ? dRefresh / dCopy : 0;
  state.counters["target_us"] = 1000.0;
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, dRefresh * 1e-6);
}
BENCHMARK(BM_RefreshAgainstFrameCopy)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
