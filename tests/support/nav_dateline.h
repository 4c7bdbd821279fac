// Longitudes 180 and -180 as the projection gives them: the two x of the
// 180-degree meridian, for tests that compare a layout across it with the
// same layout elsewhere.
#pragma once

#include "nav/navmath.h"

struct SUPPORT_NAV_DATE_LINE {
  POINT ptEast;   // longitude 180 on the equator
  POINT ptWest;   // longitude -180 on the equator
  U32 u32Result;  // the worse conversion result (NV_OK when both converted)
};

inline SUPPORT_NAV_DATE_LINE SUPPORT_NAV_sDateLine() {
  SUPPORT_NAV_DATE_LINE s{};
  const POSITION east{0.0, 180.0}, west{0.0, -180.0};
  const U32 u32East = nv_DegrToMeter(&east, &s.ptEast);
  const U32 u32West = nv_DegrToMeter(&west, &s.ptWest);
  s.u32Result = u32East != NV_OK ? u32East : u32West;
  return s;
}
