/*
 * Powers the unit off by passing straight to the power driver's shutdown.
 */
#include "platform/h_shutdown.h"

#include "platform/dd_power.h"

void H_SHUTDOWN_vShutdown() { DD_POWER_vShutdown(); }
