// The navigation-data transfer stream of the PC link. For now the note the
// file scan gives for each waypoint file's version, and the track
// comparison of the same-content checks.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// Told the version byte of every waypoint or group slot file the scan reads,
// so that files of older versions can be rewritten after the scan. Older
// versions are not converted yet: it does nothing.
void T_NAV_DATA_vFixBadStaymarkIcon(U16 u16Index, U8 u8Version);

// TRUE when two track headers are equal in first and last point, both
// corners, point count, first ring index and date, and their names in the
// first 20 bytes (in the current language's string form).
BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK_HEADER* pTrack1, const TRACK_HEADER* pTrack2);
inline BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK* pTrack1, const TRACK* pTrack2) {
  return T_NAV_DATA_bTrackCompareEX(&pTrack1->sHeader, &pTrack2->sHeader);
}
