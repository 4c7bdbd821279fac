// Depth alarms: the shallow-water alarm raised and cleared from the
// published depth. The check runs in the processing task each time it
// publishes a depth; the alarm task shows and sounds the alarm and calls
// back when the user cancels it. The remote depth source and the
// shallow-and-deep variant have no user and are left out.
#pragma once

#include "kernel/l_types.h"

// Where a depth comes from.
enum DEPTH_SOURCE {
  DEPTH_SOURCE_LOCAL_DEPTH = 0,
  DEPTH_SOURCE_REMOTE_DEPTH = 1,
};

// The alarm's state per source.
enum DEPTH_ALARM_STATE : U32 {
  DEPTH_ALARM_ACTIVE = 0,              // raised
  DEPTH_ALARM_MANUALLY_CANCELLED = 1,  // the user cancelled it; armed again once the water is deeper
  DEPTH_ALARM_CLEARED = 2,             // armed
};

// Called once by the processing task at its start; does nothing.
void S_DEPTHALARM_vInitDepthAlarms();
// Checks a new depth of the unit's own sonar against the alarm set point (both in metres, the
// internal depth unit; a set point of 0 is off) and mails the alarm task a
// raise or a clear when the state changes. A raised alarm stays up while
// the depth hovers within 10 feet below the set point, until 5 s after the
// last shallow reading; a cancelled one comes back only after a reading
// deeper than the set point. Without "TALR" the state changes, nothing is
// sent. A depth of any other source changes nothing.
void S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, float fCurrentDepth,
                                                       float fAlarmSetPoint);

// Test aids.
// The alarm's state.
DEPTH_ALARM_STATE S_DEPTHALARM_eState();
// The millisecond clock the 5 s hold reads (null: the kernel's
// free-running one).
void S_DEPTHALARM_vSetClockSource(U32 (*pfnMillis)(void));
