// The chart task.
#include "nav/t_chart.h"

#include "graphics/g_box.h"

void* T_CHART_vpAlloc(void) { return nullptr; }

void T_CHART_vFillWater(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  if (pBitmap == nullptr || pWindow == nullptr) return;
  const WINDOW_LOCATION& w = pWindow->drawWindow;
  if (w.s32ClipRight < w.s32ClipLeft || w.s32ClipTop < w.s32ClipBottom) return;
  const POINT anchor{w.s32ClipLeft, w.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, T_CHART_WATER_COLOR, &anchor,
                    static_cast<U32>(w.s32ClipRight - w.s32ClipLeft + 1),
                    static_cast<U32>(w.s32ClipTop - w.s32ClipBottom + 1));
}

void T_CHART_vDrawChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  T_CHART_vFillWater(pBitmap, pWindow);
}
