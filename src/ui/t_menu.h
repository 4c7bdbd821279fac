// The menu task (task 15, mailbox 15, published as "TMNU"): what other
// tasks read of its state.
#pragma once

#include "kernel/l_types.h"

// The view (LAYER_ID) of the hot menu that the menu task has open or last
// opened; 351 (VIRTUAL_DISPLAY_VIEW_LAYER) for the view-selection menu, 0
// before any hot menu was opened. Any thread.
U32 T_MENU_u32GetHotMenuView(void);
