// The navigation-data transfer stream of the PC link. For now only the note
// the file scan gives for each waypoint file's version.
#pragma once

#include "kernel/l_types.h"

// Told the version byte of every waypoint or group slot file the scan reads,
// so that files of older versions can be rewritten after the scan. Older
// versions are not converted yet: it does nothing.
void T_NAV_DATA_vFixBadStaymarkIcon(U16 u16Index, U8 u8Version);
