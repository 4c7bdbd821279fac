// Depth alarms.
#include "sonar/s_depthalarm.h"

void S_DEPTHALARM_vInitDepthAlarms() {}

void S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE /*eDepthSource*/, float /*fCurrentDepth*/,
                                                       float /*fAlarmSetPoint*/) {}
