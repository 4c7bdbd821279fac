// The bird's-eye (highway) view of the chart task.
#include "nav/t_chart.h"

void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  T_CHART_vFillWater(pBitmap, pWindow);
}
