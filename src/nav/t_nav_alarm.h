// The navigation alarms and the navigation engine's error and note texts.
#pragma once

#include "kernel/l_types.h"

// Prepares the navigation alarms; the navigation task calls it once at its
// start. The alarms come with the navigation update: nothing yet.
void T_NAV_ALARM_vInit(void);

// Shows a navigation error (the text is referenced, not copied). The error
// box comes with the navigation alarms; until then the text is kept for
// whoever asks.
void T_NAV_vSetNavUIError(const char* zText);

// --- test seam ---------------------------------------------------------
// The last error text shown (null: none) and how many were shown.
const char* T_NAV_ALARM_pLastError(U32* pu32Count);
void T_NAV_ALARM_vClearForTest(void);
