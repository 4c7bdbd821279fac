/*
 * Hands each point on to T_NAV_vRecordTrackPoint, its last flag always TRUE.
 */
#include "support/nav_track.h"

#include "nav/t_nav.h"

void SUPPORT_NAV_vRecordPoint(TRACK* pTrack, POINT pt, U16 u16Depth, BOOLEAN bGap) {
  T_NAV_vRecordTrackPoint(pTrack, pt, u16Depth, bGap, TRUE);
}
