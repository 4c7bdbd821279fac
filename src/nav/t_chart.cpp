// The chart task.
#include "nav/t_chart.h"

void* T_CHART_vpAlloc(void) { return nullptr; }

void T_CHART_vDrawChartView(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
