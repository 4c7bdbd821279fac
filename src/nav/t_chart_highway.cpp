// The bird's-eye (highway) view of the chart task.
#include "nav/t_chart.h"

void T_CHART_vDrawHighwayView(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
