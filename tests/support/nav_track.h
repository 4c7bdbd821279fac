// Records the current track as the navigation task does: each point is
// added to the ring, and every ring entry the add made is appended to the
// current-track log, the newest entry's index passed along.
#pragma once

#include "navdata/t_nav_twr.h"

void SUPPORT_NAV_vRecordPoint(TRACK* pTrack, POINT pt, U16 u16Depth, BOOLEAN bGap);
