// Buzzer: a 4-byte frequency written to the open device sounds it, closing
// the device silences it. Used only by the tone task.
#pragma once

#include "kernel/l_types.h"

// Does nothing; the device is opened by the first tone.
void H_TONE_vInit();
// Sounds a tone of fFrequency hertz (converted toward zero). Opens
// "/dev/buzzer0", else "/dev/buzzer", when the buzzer is closed; with the
// option word "notone" only a buzzer already open is written. No device:
// the tone is silent, nothing is reported.
void H_TONE_vStartTone(float fFrequency);
// Closes the buzzer if it is open, which silences it.
void H_TONE_vStopTone();
