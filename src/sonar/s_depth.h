// The bottom finder: turns one received ping into the echo time of the
// bottom.
//
// What stands here until the bottom finder comes: no bottom is found, and
// the energy criterion is kept for it.
#pragma once

#include "kernel/l_types.h"
#include "sonar/t_n_ping.h"

// Round-trip time of the bottom in microseconds, 0 when none (for now
// always 0). The descriptor is read, never written.
U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* pPing, U32 u32StartSearchMicroSeconds,
                         U32 u32StopSearchMicroSeconds);

// TRUE ranks echoes by their energy above the threshold, FALSE by their
// total energy. Called by the processing task only.
void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN bEngeryAboveThreshold);
// The criterion in force.
BOOLEAN S_DEPTH_bEnergyCriteriaFlag();
