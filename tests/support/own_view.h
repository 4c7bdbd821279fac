// Whole-unit tests beside the sonar menus: the sonar's menus and views come
// with the transducer switch at start, which a test waits for before it
// walks the menus or puts a view of its own in place of the unit's.
#pragma once

#include "ui/layer_id.h"
#include "ui/t_view.h"

// TRUE once the transducer's menus and views have been switched on (at
// most nWaitMs), and at once when the sonar history's task is left out of
// the run. FALSE when no switch came in time.
bool SUPPORT_bSonarSwitched(int nWaitMs = 20000);

// The sonar menus register the sonar views when the transducer is switched
// (at start, and on every change of transducer): a switch first removes
// them and then registers them again. A test that shows its own drawing
// under such a view's number takes the layer over once the switch at start
// is done, with the transducer held so that no switch comes between the
// removal of the unit's layer and the test's registration: afterwards the
// layer is the test's until the next switch. TRUE once the view task has
// taken the test's drawing (at most nWaitMs): a view chosen before could
// still be moved on by the removal of the unit's layer. The test's drawing
// must be another function than the unit's.
bool SUPPORT_bOwnView(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, int nWaitMs = 20000);
// The same for both panes of a split view, divided by the setting
// fcidSplit.
bool SUPPORT_bOwnSplitView(DRAW_FUNCTION* pfnLeft, DRAW_FUNCTION* pfnRight, LAYER_ID layer,
                           FOURCHARID fcidSplit, int nWaitMs = 20000);
