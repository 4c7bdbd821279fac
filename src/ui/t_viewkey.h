// The view-key task (task 6, mailbox 6, published as "TVKY"): it owns the
// VIEW and EXIT keys at the lowest rank but one (REGISTER_EXCLUSIVE), so
// that any menu, dialog or editor takes them over. A VIEW release steps to
// the next selectable view, an EXIT press back to the previous one, and VIEW
// held for a second opens the view-selection menu. It chooses the first view
// at the system's start, saves the current view in "SVEW" at the shutdown
// and shows the default view again on a return to factory defaults.
#pragma once

#include "kernel/l_types.h"
#include "ui/layer_id.h"

// The default view: the sonar view.
constexpr LAYER_ID T_VIEWKEY_DEFAULT_VIEW = SONAR_VIEW_PRIORITY;
// VIEW held this long opens the view-selection menu.
constexpr TICKS T_VIEWKEY_LONG_PRESS_MS = 1000;
// The key registration is retried this often until the keyboard task is up.
constexpr TICKS T_VIEWKEY_REGISTER_RETRY_MS = 1;

// The task's entry; never returns.
void T_VIEWKEY_vMain(void);

// TRUE once the task has mailed its key registration to the keyboard task
// (after the system's release): a key pressed before has no owner yet. Any
// thread may ask.
BOOLEAN T_VIEWKEY_bKeysRegistered(void);
