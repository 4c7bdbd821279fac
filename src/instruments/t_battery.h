// The battery task: the supply voltage from each analogue reading ("AD05"),
// its charge percentage for the readouts, the low-battery alarm below the
// user's set point ("SLBV"), the warning above 18 V, and the orderly
// shutdown of the unit when the smoothed voltage falls below 8 V.
#pragma once

#include "kernel/l_types.h"

// Task entry (task 26, mailbox 25 published as "TBAT"); never returns.
void T_BATTERY_vMain(void);

// The voltage of an "AD05" reading: the counts / 64, scaled and offset in
// whole hundredths of a volt (integer divisions), then in single precision.
float T_BATTERY_fVoltage(U32 u32Counts);
// The charge in percent (0-100) of a voltage, from the ten 10 % steps
// between 10.5 V and 12.35 V; cut, not rounded.
S32 T_BATTERY_s32ChargePercent(float fVolts);
// The percentage shown after a new one: s32Shown -1 means none shown yet.
// Small rises (up to 2) are held back so that the readout does not flicker;
// falls, 100 and the first value show at once, and a shown 100 gives way
// only to 98 or less.
S32 T_BATTERY_s32DisplayedPercent(S32 s32Shown, S32 s32New);
