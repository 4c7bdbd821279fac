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
#include "core/h_database.h"
#include "core/h_memory.h"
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

// Speckle over the water and a bottom at 20 m with its tail.
void makePing(U32 n, std::vector<U8>& raw, U32 u32Seed) {
  U32 x = 2463534242u + u32Seed;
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

// The full sonar view over 820 pings of both beams in the store.
bool setUp() {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  G_TRUETYPE_bInit();
  L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), T_N_PING_DESCRIPTORS,
                 reinterpret_cast<U8*>(s_queue.data()), 0);
  T_N_PROCESS_vRegisterDatabaseItems(FALSE);
  setU32("SSNF", 0);
  setU32("SSCL", 6);
  setU32("STVG", FALSE);
  setU32("SSSP", 5);
  setU32("SSTS", 1);
  drainProcessing();
  T_N_HISTORY_vInitialiseSonarHistory();
  notice("SUDP", U_FEET);
  notice("SSPL", 3);
  notice("SSS2", 10);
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
}
BENCHMARK(BM_RefreshAgainstFrameCopy)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
