// Paddle-wheel pulse counter: the device delivers its running pulse count,
// 4 bytes per read. Used only by the speed task.
#pragma once

#include "kernel/l_types.h"

// Opens "/dev/paddlewheel" for reading; a missing counter is a fatal error
// ("DD_SPEED_vInit open?"), which ends the process.
void DD_SPEED_vInit();
// Pulses since the previous call (modulo 2^32). The first good read only
// takes the baseline and gives 0; a short or failed read gives 0 and keeps
// the baseline.
U32 DD_SPEED_u32GetPulses();
