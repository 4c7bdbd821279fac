// The track ring.
#include "nav/u_nav.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr U32 kRing = T_NAV_TRACK_DELTAS;
constexpr S64 kLongStep = 32767;

bool isMarkerFirst(const TRACK_DELTA_DEPTH_TRIPLE& e) { return e.x == 0x7FFF && e.y == 0x7FFF; }
bool isMarkerSecond(const TRACK_DELTA_DEPTH_TRIPLE& e) { return e.x == -32768 && e.y == -32768; }

POINT normalised(S64 s64X, S64 s64Y) { return POINT{T_NAV_s32NormaliseX(s64X), T_NAV_s32ClampY(s64Y)}; }

}  // namespace

// Drops the oldest point: a marker pair goes with the step after it.
void U_NAV_vDropOldestTrackPoint(TRACK* pTrack) {
  TRACK_HEADER& h = pTrack->sHeader;
  const U32 f = h.u16FirstDelta % kRing;
  U32 u32Step = f;
  U32 u32Gone = 1;
  if (isMarkerFirst(pTrack->aDelta[f]) && h.u16Count > 3 && isMarkerSecond(pTrack->aDelta[(f + 1) % kRing])) {
    u32Step = (f + 2) % kRing;
    u32Gone = 3;
  }
  const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[u32Step];
  h.ptFirst = normalised(S64{h.ptFirst.x} + e.x, S64{h.ptFirst.y} + e.y);
  h.u16FirstDelta = static_cast<U16>((f + u32Gone) % kRing);
  h.u16Count = static_cast<U16>(h.u16Count - u32Gone);
}

void U_NAV_vClearTrack(TRACK_HEADER* pTrackHeader) {
  pTrackHeader->u16Count = 0;
  pTrackHeader->u16FirstDelta = 0;
}

void U_NAV_vAddTrackPointInRing(TRACK* pTrack, POINT ptNew, U16 u16Depth, BOOLEAN bGapPoint) {
  TRACK_HEADER& h = pTrack->sHeader;
  // A point given more than half a turn round the world, or beyond the
  // chart's northern or southern edge, is taken at the place it stands for:
  // the long-jump split below only converges towards a point it can reach.
  if (ptNew.x > T_NAV_MERCATOR_MAX_X || ptNew.x < -T_NAV_MERCATOR_MAX_X) {
    S64 s64Turn = (S64{ptNew.x} + T_NAV_MERCATOR_MAX_X) % T_NAV_MERCATOR_WRAP_X;
    if (s64Turn < 0) {
      s64Turn += T_NAV_MERCATOR_WRAP_X;
    }
    ptNew.x = static_cast<S32>(s64Turn - T_NAV_MERCATOR_MAX_X);
  }
  ptNew.y = T_NAV_s32ClampY(ptNew.y);
  if (h.u16Count == 0) {
    h.ptFirst = ptNew;
    h.ptLast = ptNew;
    h.ptLowerLeft = ptNew;
    h.ptUpperRight = ptNew;
    h.u16Count = 1;
    return;
  }

  S64 s64NewX = 0;
  S64 s64Dx = 0;
  S64 s64Dy = 0;
  for (;;) {
    // The shorter way across the 180-degree meridian.
    s64NewX = ptNew.x;
    s64Dx = s64NewX - h.ptLast.x;
    if (std::llabs(s64Dx) > T_NAV_MERCATOR_MAX_X) {
      s64NewX += s64Dx > 0 ? -S64{T_NAV_MERCATOR_WRAP_X} : S64{T_NAV_MERCATOR_WRAP_X};
      s64Dx = s64NewX - h.ptLast.x;
    }
    s64Dy = S64{ptNew.y} - h.ptLast.y;
    if (std::llabs(s64Dx) <= kLongStep && std::llabs(s64Dy) <= kLongStep) {
      break;
    }
    // A long jump becomes a run of points, each within one step's reach.
    const POINT ptMid = normalised((s64NewX + h.ptLast.x) / 2, (S64{ptNew.y} + h.ptLast.y) / 2);
    U_NAV_vAddTrackPointInRing(pTrack, ptMid, u16Depth, bGapPoint);
  }

  if (bGapPoint) {
    while (h.u16Count > T_NAV_TRACK_MAX_POINTS - 3) {
      U_NAV_vDropOldestTrackPoint(pTrack);
    }
    const U32 u32Slot = (U32{h.u16FirstDelta} + h.u16Count - 1) % kRing;
    pTrack->aDelta[u32Slot] = TRACK_DELTA_DEPTH_TRIPLE{0x7FFF, 0x7FFF, 0};
    pTrack->aDelta[(u32Slot + 1) % kRing] = TRACK_DELTA_DEPTH_TRIPLE{-32768, -32768, 0};
    h.u16Count = static_cast<U16>(h.u16Count + 2);
  } else if (h.u16Count == T_NAV_TRACK_MAX_POINTS) {
    U_NAV_vDropOldestTrackPoint(pTrack);
  }

  const U32 u32Slot = (U32{h.u16FirstDelta} + h.u16Count - 1) % kRing;
  pTrack->aDelta[u32Slot] =
      TRACK_DELTA_DEPTH_TRIPLE{static_cast<S16>(s64Dx), static_cast<S16>(s64Dy), u16Depth};
  h.ptLast = normalised(s64NewX, ptNew.y);
  h.u16Count = static_cast<U16>(h.u16Count + 1);
  U_NAV_vGrowTrackBox(&h, h.ptLast);
}

BOOLEAN U_NAV_bTrackDeltaIsGapPoint(const TRACK* pTrack, U16 nDeltaIndex) {
  const TRACK_HEADER& h = pTrack->sHeader;
  const U16 u16Newest = static_cast<U16>(h.u16FirstDelta + h.u16Count - 2);
  if (u16Newest == 0xFFFF || nDeltaIndex >= kRing) {
    return FALSE;
  }
  if (!(U32{nDeltaIndex} + 1 < u16Newest)) {
    return FALSE;
  }
  return isMarkerFirst(pTrack->aDelta[nDeltaIndex]) &&
                 isMarkerSecond(pTrack->aDelta[(nDeltaIndex + 1u) % kRing])
             ? TRUE
             : FALSE;
}
