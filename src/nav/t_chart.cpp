// The chart task.
#include "nav/t_chart.h"

void* T_CHART_vpAlloc(void) { return nullptr; }
