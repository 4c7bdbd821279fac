#include "support/nav_track.h"

#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"

void SUPPORT_NAV_vRecordPoint(TRACK* pTrack, POINT pt, U16 u16Depth, BOOLEAN bGap) {
  constexpr U32 kRing = T_NAV_TRACK_DELTAS;
  const TRACK_HEADER& h = pTrack->sHeader;
  const U32 u32Before = h.u16Count;
  const U32 u32First = (U32{h.u16FirstDelta} + (u32Before > 0 ? u32Before - 1 : 0)) % kRing;
  U_NAV_vAddTrackPoint(pTrack, pt, u16Depth, bGap);
  if (u32Before == 0) {
    T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack, 0, T_NAV_NO_ID, FALSE);
    return;
  }
  const U32 u32Newest = (U32{h.u16FirstDelta} + h.u16Count - 2) % kRing;
  S32 s32Left = static_cast<S32>((u32Newest + kRing - u32First) % kRing) + 1;
  U32 u32Index = u32First;
  while (s32Left > 0) {
    const BOOLEAN bGapEntry = U_NAV_bTrackDeltaIsGapPoint(pTrack, static_cast<U16>(u32Index));
    T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack, static_cast<U16>(u32Index), static_cast<U16>(u32Newest),
                                      bGapEntry);
    const U32 u32Step = bGapEntry ? 3 : 1;
    u32Index = (u32Index + u32Step) % kRing;
    s32Left -= static_cast<S32>(u32Step);
  }
}
