#include "platform/dd_power.h"

#include "kernel/l_utils.h"

void DD_POWER_vShutdown() {
  // On this platform power-off ends the process; the start script decides
  // what follows.
  lm_exit(__FILE__, __LINE__, 10);
}

void DD_POWER_vSetupPins() {}
