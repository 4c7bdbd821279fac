// Depth alarms: the shallow-water alarm raised and cleared from the
// published depth.
//
// What stands here until the depth alarms come: the start-up call.
#pragma once

// Called once by the processing task at its start; does nothing.
void S_DEPTHALARM_vInitDepthAlarms();
