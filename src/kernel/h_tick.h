// Host tick services: the free-running millisecond timer that the system
// reads for intervals, and the fine timers of the serial line turnaround.
// There is no periodic tick: every reading comes from the kernel clock.
#pragma once

#include "kernel/l_types.h"

// Callback of a fine timer (line turnaround of a half-duplex serial channel).
typedef void TURNAROUND_FN(void);

// The low 32 bits of the milliseconds since the kernel's start (the same
// value twice); wraps after about 49.7 days.
U32 H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
U32 H_TICK_u32ReadFreeRunningTimerInSystemTicks();

// end - start as an unsigned 32-bit difference: one wrap is harmless.
U32 H_TICK_u32ElapsedTime(U32 u32Start, U32 u32End);

// The low 32 bits of the microseconds since start, divided by 200.
U32 H_TICK_u32ReadFreeRunningTimer();

// Stores the count (200 us units) and callback of fine timer 0, 1 or 2
// (other numbers are ignored). Fine timers never run on this board.
void H_TICK_vSetFineTimer(U32 u32Number, U32 u32FineTicks, TURNAROUND_FN* pfnCallback);

// The board's tick handler: nothing to do.
void H_TICK_vHandleTick();
