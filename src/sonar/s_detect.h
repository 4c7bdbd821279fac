// Transducer detection, asked once by the start-up task before it chooses
// the system state: is a sonar transducer connected?
#pragma once

#include "kernel/l_types.h"

// TRUE when a transducer counts as connected: a transducer other than the
// factory default is selected, or the transducer's thermistor reads 64,767
// or less ("AD02"), or six of ten test pings through the co-processor hear
// an echo at least the margin "SDET" (32 when missing or 0, then written
// back) x 256 / 90 above their noise. FALSE at once with the option
// "fake_transducer". The first five pings' values go to "DET1"-"DET5".
// Opens the co-processor and leaves the test command in it.
BOOLEAN S_DETECT_bTransducerConnected();
