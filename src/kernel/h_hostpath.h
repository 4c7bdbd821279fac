// Host path mapping: the unit's fixed absolute paths (devices under /dev,
// sysfs, /usr/varnoth, the card mounts, /tmp) lead into a scratch root when
// the environment variable SONARHEAD_ROOT names one.
//
// Apply it only at the call that opens, stats, creates or removes the path.
// Names the code builds, cuts or compares keep the unit's own spelling, so
// that length limits, extensions and "/mnt" tests behave as on the unit.
#pragma once

#include <string>

// The path to open for the unit's path zPath: SONARHEAD_ROOT + zPath when
// SONARHEAD_ROOT is set and not empty and zPath is absolute; zPath
// otherwise. A null zPath gives an empty string.
std::string H_HOSTPATH_sMap(const char* zPath);

// TRUE when a scratch root is in use (SONARHEAD_ROOT set and not empty).
bool H_HOSTPATH_bScratchRoot();
