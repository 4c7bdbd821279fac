// One refresh of the screen by the view task against the copy of one frame,
// timed alternately in the same run: the view task's drawing of a view with
// two overlays (three layers: a full-screen picture, a translucent readout
// column and a grid of lines) into an 800 x 480 screen, against memcpy of
// the 768,000 bytes of that screen. Reports the system's time, the
// reference's and their ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/h_database.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "kernel/l_mbox.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "ui/t_view.h"
#include "bench_pair.h"

namespace {

using bench::kH;
using bench::kW;
using bench::Pair;
using bench::Screen;
using bench::WaitFor;

void Picture(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER w) {
  const POINT origin{w->drawWindow.s32ClipLeft, w->drawWindow.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, 0x2945, &origin, U32(w->drawWindow.s32ClipRight - w->drawWindow.s32ClipLeft + 1),
                    U32(w->drawWindow.s32ClipTop - w->drawWindow.s32ClipBottom + 1));
}

void ReadoutColumn(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT origin{0, 0};
  G_BOX_vDrawFilledAlpha(pBitmap, 0x0000, &origin, 160, kH, 0x80);
}

void Grid(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  for (int x = 0; x < kW; x += 80) {
    const POINT a{x, 0}, b{x, kH - 1};
    G_LINE_vDraw(pBitmap, 0xFFFF, &a, &b);
  }
  for (int y = 0; y < kH; y += 80) {
    const POINT a{0, y}, b{kW - 1, y};
    G_LINE_vDraw(pBitmap, 0xFFFF, &a, &b);
  }
}

// The kernel, the database and the view task with the three layers, the
// view current.
bool SetUpOnce() {
  static const bool s_bReady = [] {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    if (L_TASK_Start(VIEWTASK) != 0) return false;
    if (!WaitFor([] {
          U32 u32Mailbox = 0;
          return H_DATABASE_bFetchU32(DBID_TVUE, &u32Mailbox, nullptr, nullptr) == TRUE;
        })) {
      return false;
    }
    U_VIEW_bRegisterLayer(Picture, CHART_VIEW_PRIORITY, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
    U_VIEW_bRegisterLayer(ReadoutColumn, INFO_CHART_LAYER, CHART_VIEW_PRIORITY, 0, 0, TRUE, nullptr, nullptr,
                          nullptr);
    U_VIEW_bRegisterLayer(Grid, ALARM_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
    if (!WaitFor([] { return T_VIEW_bIsLayerActive(ALARM_LAYER) == TRUE; })) return false;
    H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
    // The view task has taken the notice once its expedited refresh began.
    return WaitFor([] { return T_VIEW_s32RefreshesSinceLastRequest() > 0; });
  }();
  return s_bReady;
}

void BM_RefreshOfThreeLayers(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("the view task did not come up");
    return;
  }
  Screen screen, frame;
  const double t = Pair(
      state, [&] { T_VIEW_vComposeScreen(&screen.bmp); },
      [&] { std::memcpy(frame.words.data(), screen.words.data(), kW * kH * 2); });
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_RefreshOfThreeLayers);

}  // namespace
