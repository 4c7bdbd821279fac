// The water-temperature task: the temperatures of the transducer's and the
// paddle wheel's sensors from their analogue readings ("AD02", "AD00"), the
// one chosen as the water temperature ("ITMP"), the temperature alarm when
// the water reaches the user's set point ("SATM"), and a slowly varying
// temperature in the simulator and point-of-sale states.
#pragma once

#include "core/u_convert.h"
#include "kernel/l_types.h"

// The two sensors.
enum : int { SENSOR_TRANSDUCER = 0, SENSOR_PADDLEWHEEL = 1 };

// Task entry (task 25, mailbox 24 published as "TTEM"); never returns.
void T_TEMP_vMain(void);
// Whether the sensor has given a valid reading; FALSE for any index but
// the two sensors'.
BOOLEAN T_TEMP_bIsSensorPresent(int nSensor);

// Degrees C of a reading (the table's step, reading / 64, held to the last
// step) plus the calibration, given in the display units eUnits.
float T_TEMP_fConvert(U32 u32Counts, float fCalibration, UNIT_TYPE eUnits);

// Test aids: a step of the table (0 outside it), and the millisecond clock
// of the alarm's 5-second start delay (null: the kernel's).
float T_TEMP_fTableEntry(U32 u32Step);
void T_TEMP_vSetClockSource(U32 (*pfnMillis)(void));
