// Depth alarms: the shallow-water alarm raised and cleared from the
// published depth.
//
// What stands here until the depth alarms come: the start-up call and the
// check of each published depth, both doing nothing.
#pragma once

// Where a depth comes from.
enum DEPTH_SOURCE {
  DEPTH_SOURCE_LOCAL_DEPTH = 0,
  DEPTH_SOURCE_REMOTE_DEPTH = 1,
};

// Called once by the processing task at its start; does nothing.
void S_DEPTHALARM_vInitDepthAlarms();
// Checks a new depth against the alarm set point (both in the internal
// depth unit; a set point of 0 is off); called by the processing task with
// each published depth. Does nothing yet.
void S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, float fCurrentDepth,
                                                       float fAlarmSetPoint);
