#include "support/own_view.h"

#include "kernel/l_mutex.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "sonarview/s_transducer.h"
#include "support/wait_until.h"

bool SUPPORT_bSonarSwitched(int nWaitMs) {
  if (task_disabled[HISTORYTASK - 1] != FALSE) return true;
  return SUPPORT_bWaitUntil([] { return S_TRANSDUCER_u8CurrentTransducer() != 0; }, nWaitMs);
}

namespace {

// The view task has taken the test's registration: the layer's first pane
// draws pfnFirst and nPanes panes stand under it. The removal of the unit's
// layer moves a view shown under it on to the next one ("CVEW"), so a test
// chooses its view only after this.
bool bTaken(LAYER_ID layer, DRAW_FUNCTION* pfnFirst, S32 nPanes, int nWaitMs) {
  return SUPPORT_bWaitUntil(
      [=] {
        T_VIEW_LAYER_INFO info{};
        return T_VIEW_bLayerInfo(layer, &info) == TRUE && info.pDrawFunction == pfnFirst &&
               info.nPanes == nPanes;
      },
      nWaitMs);
}

}  // namespace

bool SUPPORT_bOwnView(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, int nWaitMs) {
  // Without a transducer once the wait is over no sonar layer stands in
  // the way.
  SUPPORT_bSonarSwitched(nWaitMs);
  {
    const L_MUTEX_Guard guard(RES_TRANSDUCER);
    U_VIEW_bUnRegisterLayer(layer);
    U_VIEW_bRegisterLayer(pfnDraw, layer, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
  }
  return bTaken(layer, pfnDraw, 1, nWaitMs);
}

bool SUPPORT_bOwnSplitView(DRAW_FUNCTION* pfnLeft, DRAW_FUNCTION* pfnRight, LAYER_ID layer,
                           FOURCHARID fcidSplit, int nWaitMs) {
  SUPPORT_bSonarSwitched(nWaitMs);
  {
    const L_MUTEX_Guard guard(RES_TRANSDUCER);
    U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_RIGHT_WINDOW);
    U_VIEW_bRegisterLayerSplit(pfnLeft, layer, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr,
                               SPLIT_LEFT_WINDOW, fcidSplit);
    U_VIEW_bRegisterLayerSplit(pfnRight, layer, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr,
                               SPLIT_RIGHT_WINDOW, fcidSplit);
  }
  return bTaken(layer, pfnLeft, 2, nWaitMs);
}
