// Noise measure of one ping. Nothing in the unit calls it.
#pragma once

#include "kernel/l_types.h"
#include "sonar/t_n_ping.h"

// Skips min(count - 1, 832 us / sample period) leading raw samples (the
// transmit ring-down) and returns the mean of the rest (255 when none
// remain), their largest through pu8Max when given (0 when none).
U8 S_NOISE_u8Measure(PING_DESCRIPTOR* pPing, U8* pu8Max);
