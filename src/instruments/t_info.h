// The data-box task's services to other subsystems: the width of the readout
// column beside the views, and the test of a live entry.
#pragma once

#include "core/h_dbids.h"
#include "kernel/l_types.h"
#include "ui/t_view.h"

// What the readouts show ("SDBO").
typedef enum : U32 {
  DATA_BOXES_OFF = 0,      // no readouts
  DATA_BOXES_OVERLAY = 1,  // outlined digits over the picture
  DATA_BOXES_ON = 2,       // boxes in a column at the left of the screen
} DATA_BOXES_OPTION;

// The x at which the view area begins right of the readout column: 0, 160
// or 300, from the current view ("CVEW"), the readout option ("SDBO") and
// the slots of the set in use ("SC50"-"SC54" while navigating, else
// "SIS1"-"SIS5"). Takes the settings database's lock; never blocks longer.
U32 T_INFO_u32XOrigin();

// TRUE when the entry exists, is valid (not timed out) and its value is not 0.
BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID fcid);

// The draw function of the readout column of the chart and track views,
// also registered over the GPS diagnostic view. The readouts are not drawn
// yet: the layer draws nothing.
void T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(BITMAP* pBitmap,
                                                          WINDOW_SPECIFICATION_POINTER pWindow);
