// The chart task (task 13): the chart and bird's-eye views.
#pragma once

#include "ui/t_view.h"

// The chart module's working memory lent to other modules: none, always a
// null pointer. A caller that needs a large buffer obtains its own.
void* T_CHART_vpAlloc(void);

// Draw functions of the chart view (also the chart panes of the split
// views) and of the bird's-eye view, run by the view task. Until the
// chart's drawing comes they show their pane as plain water, so that no
// earlier picture stays behind the readouts and menus.
void T_CHART_vDrawChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// The plain water of an empty chart (RGB 5-6-5), and the pane filled with it.
constexpr COLOR T_CHART_WATER_COLOR = 0x8E7D;
void T_CHART_vFillWater(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
