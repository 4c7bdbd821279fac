// The navigation-data transfer stream.
#include "navdata/t_nav_data.h"

#include <cstring>

#include "graphics/u_wstring.h"

namespace {
bool samePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void T_NAV_DATA_vFixBadStaymarkIcon(U16 u16Index, U8 u8Version) {
  (void)u16Index;
  (void)u8Version;
}

BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK_HEADER* pTrack1, const TRACK_HEADER* pTrack2) {
  if (pTrack1 == nullptr || pTrack2 == nullptr) return FALSE;
  const TRACK_HEADER& a = *pTrack1;
  const TRACK_HEADER& b = *pTrack2;
  if (!samePoint(a.ptFirst, b.ptFirst) || !samePoint(a.ptLast, b.ptLast) ||
      !samePoint(a.ptLowerLeft, b.ptLowerLeft) || !samePoint(a.ptUpperRight, b.ptUpperRight) ||
      a.u16Count != b.u16Count || a.u16FirstDelta != b.u16FirstDelta || a.u32DateTime != b.u32DateTime) {
    return FALSE;
  }
  // The fields need not end in a zero: compare copies that do.
  char acA[sizeof a.sName + 2] = {};
  char acB[sizeof b.sName + 2] = {};
  std::memcpy(acA, a.sName, sizeof a.sName);
  std::memcpy(acB, b.sName, sizeof b.sName);
  return U_WSTRING_s32w_strncmp(acA, acB, sizeof a.sName) == 0 ? TRUE : FALSE;
}
