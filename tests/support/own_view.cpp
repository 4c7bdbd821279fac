#include "support/own_view.h"

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonarview/s_transducer.h"
#include "support/wait_until.h"

void SUPPORT_vOwnView(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, int nWaitMs) {
  // Without a transducer (no sonar, or the switch has not come in time) no
  // sonar layer stands in the way.
  SUPPORT_bWaitUntil([] { return S_TRANSDUCER_u8CurrentTransducer() != 0; }, nWaitMs);
  const L_MUTEX_Guard guard(RES_TRANSDUCER);
  U_VIEW_bUnRegisterLayer(layer);
  U_VIEW_bRegisterLayer(pfnDraw, layer, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

void SUPPORT_vOwnSplitView(DRAW_FUNCTION* pfnLeft, DRAW_FUNCTION* pfnRight, LAYER_ID layer,
                           FOURCHARID fcidSplit, int nWaitMs) {
  SUPPORT_bSonarSwitched(nWaitMs);
  const L_MUTEX_Guard guard(RES_TRANSDUCER);
  U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_LEFT_WINDOW);
  U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_RIGHT_WINDOW);
  U_VIEW_bRegisterLayerSplit(pfnLeft, layer, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr,
                             SPLIT_LEFT_WINDOW, fcidSplit);
  U_VIEW_bRegisterLayerSplit(pfnRight, layer, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr,
                             SPLIT_RIGHT_WINDOW, fcidSplit);
}
