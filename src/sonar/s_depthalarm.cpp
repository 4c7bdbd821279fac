// Depth alarms.
#include "sonar/s_depthalarm.h"

void S_DEPTHALARM_vInitDepthAlarms() {}
