// Transmit cycles of the beams for a depth to ping.
#pragma once

#include "kernel/l_types.h"
#include "platform/beam.h"

// Cycles of beam 0 or 1 for a depth to ping (fSpeedInMPH is not used); beam 0
// depends on the low frequency, beam 1 on the transducer (27 shallow, 11 +5).
// The side-looking and imaging beams (2-4) take 12 cycles down to 30 m and
// one more per 5 m beyond, at most 40; any other beam gets 0.
U8 S_TXCYCLES_u8CalculateTxCycles(BEAM Beam, float fDepthInMetres, float fSpeedInMPH, U32 u32Transducer);
