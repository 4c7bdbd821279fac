// The chart task (task 13): the chart and bird's-eye views.
#pragma once

// The chart module's working memory lent to other modules: none, always a
// null pointer. A caller that needs a large buffer obtains its own.
void* T_CHART_vpAlloc(void);
