// The internal map storage: which kind of map it holds, told by the
// signature file "movinand.sig" in the storage's directory. The start-up
// screens show it during burn-in; the navigation defaults ask it too.
#pragma once

#include "kernel/l_types.h"

typedef enum : U32 {
  MOVINAND_STATE_BLANK = 1,       // no signature file
  MOVINAND_STATE_INCOMPLETE = 2,  // a signature file with no known signature
  MOVINAND_STATE_ZELVID = 3,
  MOVINAND_STATE_NVB = 4,
  MOVINAND_STATE_LINTORA = 5,
} MOVINAND_STATE;

// The storage's state. The first call reads the first 25 bytes of
// "movinand.sig" in the directory of device "mvn" u32DeviceId ("/usr/varnoth/"
// for 0); that answer stands for every later call, whatever the device.
// Any thread.
MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId);
// The state's English text ("MoviNAND Blank" for anything unknown).
const char* U_MOVINAND_pcGetMovinandStateText(MOVINAND_STATE eState);

// Forgets the state read, as a new process would start (tests only).
void U_MOVINAND_vForget();
