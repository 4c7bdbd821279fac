// The ice flasher's drawing: the ring alone (1024 positions over about
// 69,400 pixels) in the full colour style and in the colour A-scope style,
// and the whole flasher draw (samples, ring, cursor, dial, labels and
// readouts). The reference is a memcpy of the 768,000-byte frame, timed
// alternately in the same run; medians and ratios are reported. Targets on
// the host: ring under 1 ms (full colour) and 3 ms (A-scope), whole draw
// under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_pair.h"
#include "bench_sonar_pings.h"
#include "graphics/color.h"
#include "sonar/t_n_ping.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_flasher.h"
#include "sonarview/t_n_history_render.h"
#include "ui/layer_id.h"

namespace {

using bench::makePing;
using bench::notice;
using bench::processPing;
using Clock = std::chrono::steady_clock;

// The full flasher (view 60) in ice mode over the pings of the 200 kHz beam.
bool setUp() {
  bench::startSonar(5, 1, true);
  COLOR_vSetStandardPalette();
  T_N_HISTORY_vSetIceModeFlag(TRUE);
  notice("SSSV", 1);
  notice("CVEW", SONAR_FLASHER_ICE_PRIORITY);
  T_N_HISTORY_vCircularFlasherSetup(TRUE);
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES, 0);
  std::vector<U8> tvgd(T_N_PING_MAX_SAMPLES, 0);
  for (U32 i = 0; i < 20; ++i) {
    makePing(2412, raw, i);
    processPing(1, 2412, raw, tvgd);
  }
  return true;
}

double median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// Times f and the frame copy in turn, kRounds each, and reports both.
template <typename F>
void timeAgainstFrameCopy(benchmark::State& state, int nRounds, double dTargetUs, F f) {
  bench::Screen from, to;
  std::vector<double> system, copies;
  for (auto _ : state) {
    for (int i = 0; i < nRounds; ++i) {
      auto t0 = Clock::now();
      f();
      benchmark::ClobberMemory();
      auto t1 = Clock::now();
      system.push_back(micros(t0, t1));
      t0 = Clock::now();
      std::memcpy(to.words.data(), from.words.data(), 768000);
      benchmark::ClobberMemory();
      t1 = Clock::now();
      copies.push_back(micros(t0, t1));
    }
  }
  const double dSystem = median(system);
  const double dCopy = median(copies);
  state.counters["median_us"] = dSystem;
  state.counters["frame_copy_median_us"] = dCopy;
  state.counters["ratio"] = dCopy > 0 ? dSystem / dCopy : 0;
  state.counters["target_us"] = dTargetUs;
  bench::LowerBound(state, "a copy of the frame");
}

// The ring alone: 0 full colour, 1 colour A-scope with spans of every
// category.
void BM_RingAgainstFrameCopy(benchmark::State& state) {
  const bool bAScope = state.range(0) == 1;
  std::vector<COLOR> colours(FLASHER_RING_POSITIONS);
  std::vector<S32> categories(FLASHER_RING_POSITIONS);
  for (U32 i = 0; i < FLASHER_RING_POSITIONS; ++i) {
    colours[i] = static_cast<COLOR>(0x0841 * (i % 31));
    categories[i] = static_cast<S32>(i % 32);
  }
  std::vector<FLASHER_ASCOPE_POSITION> spans(FLASHER_RING_POSITIONS);
  T_N_HISTORY_vFlasherSpans(colours.data(), categories.data(), 182, 53, spans.data());
  bench::Screen screen;
  timeAgainstFrameCopy(state, 200, bAScope ? 3000.0 : 1000.0, [&] {
    T_N_HISTORY_vDrawFlasherRing(&screen.bmp, 400, 240, 182, 53, colours.data(),
                                 bAScope ? spans.data() : nullptr);
  });
}
BENCHMARK(BM_RingAgainstFrameCopy)
    ->ArgNames({"ascope"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// The whole draw of the full flasher, zoomed, with its cursor.
void BM_WholeFlasherAgainstFrameCopy(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  bench::Screen screen;
  WINDOW_SPECIFICATION window{};
  window.currentLayer = SONAR_FLASHER_ICE_PRIORITY;
  window.drawWindow = {0, 479, 799, 0};
  timeAgainstFrameCopy(state, 100, 5000.0, [&] { T_N_HISTORY_vDrawCircularFlasher(&screen.bmp, &window); });
  bench::FrameBudget(state, state.counters["median_us"] * 1e-6);
}
BENCHMARK(BM_WholeFlasherAgainstFrameCopy)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
