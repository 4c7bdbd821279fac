// Transmit cycles of the down beams for a depth to ping.
#pragma once

#include "kernel/l_types.h"
#include "sonar/beam.h"

// Cycles of beam 0 or 1 for a depth to ping (fSpeedInMPH is not used); beam 0
// depends on the low frequency, beam 1 on the transducer (27 shallow, 11 +5).
// Any other beam has no rule here and gets 0 (the side-looking modes bring
// theirs).
U8 S_TXCYCLES_u8CalculateTxCycles(BEAM Beam, float fDepthInMetres, float fSpeedInMPH, U32 u32Transducer);
