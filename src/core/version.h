// The firmware's version record, shown on the system-status view and
// reported over the service link, and the detection of a firmware change at
// start.
#pragma once

#include "kernel/l_types.h"

// This firmware's version, major * 1000 + minor, as "SFVR" stores it.
constexpr U32 VERSION_FIRMWARE = 2000;

// Display texts (8-bit text, or wide text in a wide language).
struct VERSION_INFO {
  char version[40];  // "2.000"
  char date[40];     // build date
  char speed[20];    // processor speed, "800Mhz"
  char rev[20];      // hardware revision "CREV", or "---"
};

// The version "2.000" as 8-bit text, whatever the language.
const char* VERSION_pcVersionText();

// Refills and returns the record. Each thread has a record of its own, so
// the view task and the service link may ask at the same time.
const VERSION_INFO* VERSION_pversion_infoGetCurrentVersion();

// Run once at start, after the model is registered: TRUE when the firmware
// last run ("SFVR") was another version, which is then recorded.
BOOLEAN VERSION_bDetectVersionChange();
// The result of the detection.
BOOLEAN VERSION_bIsVersionChanged();
// TRUE when the waypoints on file predate grouped waypoint management.
BOOLEAN VERSION_bIsUpgradingToGroupedWaypointManagement();
