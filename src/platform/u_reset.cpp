#include "platform/u_reset.h"

#include "platform/h_shutdown.h"

void U_RESET_vReset(BOOLEAN bUpload, BOOLEAN bBootROM) {
  // A reset and a power-off both end the process with status 10 here.
  H_SHUTDOWN_vShutdown();
}
