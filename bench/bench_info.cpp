// A full redraw of the readout column against the copy of one frame, timed
// alternately in the same run: the sonar view's readout layer drawing five
// boxes (each value fetched from the settings database and formatted with
// its units, title and smaller tenths) into an 800 x 480 screen, against
// memcpy of the 768,000 bytes of that screen. The column is redrawn on every
// refresh (at most every 100 ms); its budget is 5 % of that, 5 ms. Reports
// the system's time, the reference's and their ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "navdata/t_nav_twr.h"
#include "kernel/l_utils.h"
#include "bench_pair.h"

namespace {

using bench::Pair;
using bench::Screen;

void SetUpUnit() {
  static const bool bDone = [] {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    H_DATABASE_bUpdateEverythingU32(DBID_SMDL, 592, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    G_TRUETYPE_bInit();
    U_WSTRING_vUpdateCurrentLanguage();
    for (auto [id, v] : {std::pair{DBID_SUDP, U32(U_FEET)},
                         {DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUTE, U32(U_CELSIUS)},
                         {DBID_SFMT, U32(SMALL_TENTHS)},
                         {DBID_SITF, 3u}}) {
      H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingS32(DBID_SLTZ, -300, P_HIGHEST, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SDST, 1, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Depth, temperature, speed, voltage and time: five fetched, formatted boxes.
    const FOURCHARID choices[5] = {DBID_BDEP, DBID_BTMP, DBID_BSPD, DBID_BVLT, DBID_BTMO};
    const FOURCHARID live[5] = {DBID_IDEP, DBID_ITMP, DBID_ISPD, DBID_IVLT, DBID_IDTM};
    const FOURCHARID slots[5] = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5};
    for (int i = 0; i < 5; ++i) {
      H_DATABASE_bUpdateEverythingU32(choices[i], live[i], P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
      H_DATABASE_bUpdateEverythingU32(slots[i], choices[i], P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 20.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_ITMP, 18.4f, P_HIGHEST, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_ISPD, 3.1f, P_HIGHEST, D_SPEED, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_IVLT, 12.6f, P_HIGHEST, D_VOLTAGE, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1549152300u, P_HIGHEST, D_DATETIME, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, 21, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
    return true;
  }();
  (void)bDone;
}

void BM_ColumnRedrawAgainstFrameCopy(benchmark::State& state) {
  SetUpUnit();
  Screen screen, copy;
  WINDOW_SPECIFICATION window{};
  window.u32User = 0x33;
  const double t = Pair(
      state,
      [&] {
        T_INFO_vDrawInfoLayer_Instrumentation_SonarView(&screen.bmp, &window);
        benchmark::DoNotOptimize(screen.words.data());
      },
      [&] {
        std::memcpy(copy.words.data(), screen.words.data(), screen.words.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.words.data());
      });
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_ColumnRedrawAgainstFrameCopy)->Unit(benchmark::kMicrosecond);

// One refresh of the chart-plus-instrument view's layer: the heading tape
// with its needle, the cross-track bar with its boat, the readout column,
// the chart cursor's readout bar and the destination bar, against the same
// frame copy. Its budget is also 5 ms, 5 % of the 100-ms refresh.
void SetUpInstrumentView() {
  static const bool bDone = [] {
    SetUpUnit();
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, 53, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_INIP, 1, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    const FOURCHARID navigationSlots[5] = {DBID_SC50, DBID_SC51, DBID_SC52, DBID_SC53, DBID_SC54};
    const FOURCHARID choices[5] = {DBID_BDEP, DBID_BTMP, DBID_BSPD, DBID_BVLT, DBID_BTMO};
    for (int i = 0; i < 5; ++i) {
      H_DATABASE_bUpdateEverythingU32(navigationSlots[i], choices[i], P_HIGHEST, D_FCID, nullptr,
                                      DB_NEVER_STALE);
    }
    for (auto [id, type, value] : {std::tuple{DBID_IHDG, D_HEADING, 45.0f},
                                   {DBID_IBRG, D_HEADING, 60.0f},
                                   {DBID_IXTE, D_DISTANCE, -30.0f},
                                   {DBID_SNAO, D_DISTANCE, 100.0f},
                                   {DBID_ICBH, D_HEADING, 123.0f},
                                   {DBID_ICBD, D_DISTANCE, 420.0f},
                                   {DBID_ICTD, D_POSITION_LAT, 45.1f},
                                   {DBID_ICND, D_POSITION_LON, -93.2f}}) {
      H_DATABASE_bUpdateEverythingFloat(id, value, P_HIGHEST, type, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingU32(DBID_ICAC, 1, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_ICPX, 500, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_ICPY, 200, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    std::memcpy(wp.sName, "HARBOUR", 7);
    *T_NAV_pGetWaypoint(5) = wp;
    H_DATABASE_bUpdateEverythingU32(DBID_IDWP, 5, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    return true;
  }();
  (void)bDone;
}

void BM_ChartInstrumentRefreshAgainstFrameCopy(benchmark::State& state) {
  SetUpInstrumentView();
  Screen screen, copy;
  WINDOW_SPECIFICATION window{};
  window.currentLayer = CHART_INSTRUMENT_VIEW_PRIORITY;
  window.activeWindow = SPLIT_FULL_WINDOW;
  window.u32User = 0x33;
  const double t = Pair(
      state,
      [&] {
        T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView(&screen.bmp, &window);
        benchmark::DoNotOptimize(screen.words.data());
      },
      [&] {
        std::memcpy(copy.words.data(), screen.words.data(), screen.words.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.words.data());
      });
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_ChartInstrumentRefreshAgainstFrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
