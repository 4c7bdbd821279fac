// Speed through water from the paddle-wheel pulses, for the speed task's
// once-a-second measurement.
#pragma once

#include "kernel/l_types.h"

// DD_SPEED_vInit (a missing counter ends the process).
void H_SPEED_vInit();
// The speed since the previous call in the internal speed unit. The first
// call only starts the measurement and returns FALSE with *pfData
// untouched; no time passed also gives FALSE untouched. No pulses store 0
// and repeat the last answer. Otherwise the speed is stored and the answer
// is whether it is plausible (50 or less).
BOOLEAN H_SPEED_bGetSpeed(float* pfData);

// Test aid: the next call measures u32Millis as the time since the
// previous one instead of reading the clock (the clock still restarts).
void H_SPEED_vForceElapsed(U32 u32Millis);
