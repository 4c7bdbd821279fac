// The chart's integer geometry.
#include "nav/u_nav_geometry.h"

#include <algorithm>

#include "graphics/grlib/gp_gl.h"

namespace {

// round(65536 x sin(i degrees)) for i = 0 to 90.
constexpr S32 anSinTable[91] = {
    0,     1144,  2287,  3430,  4572,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13626,
    14742, 15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607, 26656, 27697,
    28729, 29753, 30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348,
    41243, 42126, 42995, 43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461, 50203, 50931,
    51643, 52339, 53020, 53684, 54332, 54963, 55578, 56175, 56756, 57319, 57865, 58393, 58903,
    59396, 59870, 60326, 60764, 61183, 61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856,
    64104, 64332, 64540, 64729, 64898, 65048, 65177, 65287, 65376, 65446, 65496, 65526, 65536,
};

}  // namespace

namespace {

// Products and sums that wrap instead of overflowing: the callers' own
// ranges never reach the wrap, and arguments beyond them get a bounded,
// defined result.
S64 mulWrap(S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) * static_cast<U64>(b)); }
S64 addWrap(S64 a, S64 b) { return static_cast<S64>(static_cast<U64>(a) + static_cast<U64>(b)); }
S32 cut32(S64 v) { return static_cast<S32>(v); }
U64 absU64(S64 v) { return v < 0 ? U64{0} - static_cast<U64>(v) : static_cast<U64>(v); }

S32 log2U64(U64 v) {
  S32 n = 0;
  for (S32 s = 32; s > 0; s /= 2) {
    if (v >> s) {
      v >>= s;
      n += s;
    }
  }
  return n;
}

S32 clamp32(S64 v) {
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -S64{0x7FFFFFFF} - 1 ? S32(0x80000000) : S32(v);
}

// The rotation shared by every projection, on 64-bit coordinates.
void rotate(const GP_ROTCONTEXT* pRot, S64* pX, S64* pY) {
  const S64 c = pRot->IntCosAngle;
  const S64 sn = pRot->IntSinAngle;
  const S64 x = *pX;
  const S64 y = *pY;
  *pX = addWrap(mulWrap(c, x) - mulWrap(sn, y), 512) >> 10;
  *pY = addWrap(mulWrap(sn, x) + mulWrap(c, y), 512) >> 10;
}

void project(POINT* pPoint, const GP_ROTCONTEXT* pRotContext, const POINT* pCenterOffset, S32 nPixelsPerMMM) {
  if (pPoint == nullptr || pCenterOffset == nullptr) return;
  S64 x = pPoint->x;
  S64 y = pPoint->y;
  S64 s = nPixelsPerMMM;
  // Large scales trade four bits of the factor for four of the point, so
  // the rotation keeps them too.
  if (s > 65536) {
    x *= 16;
    y *= 16;
    s >>= 4;
  }
  if (pRotContext != nullptr) rotate(pRotContext, &x, &y);
  pPoint->x = cut32(addWrap(cut32(addWrap(mulWrap(s, x), 0x80000) >> 20), pCenterOffset->x));
  pPoint->y = cut32(addWrap(cut32(addWrap(mulWrap(s, y), 0x80000) >> 20), pCenterOffset->y));
}

// n / d rounded half away from zero (d > 0).
S64 roundedDiv(S64 n, S64 d) { return (n >= 0 ? addWrap(n, d / 2) : addWrap(n, -(d / 2))) / d; }

}  // namespace

S32 U_NAV_nIntLog2(S32 nVal) { return log2U64(absU64(nVal)); }

S32 U_NAV_s32LineSegmentIntersection(POINT pt1, POINT pt2, POINT pt3, POINT pt4, S32* ps32CrossProduct) {
  const S64 ux = S64{pt2.x} - pt1.x;
  const S64 uy = S64{pt2.y} - pt1.y;
  const S64 vx = S64{pt4.x} - pt3.x;
  const S64 vy = S64{pt4.y} - pt3.y;
  const S64 wx = S64{pt3.x} - pt1.x;
  const S64 wy = S64{pt3.y} - pt1.y;
  S64 d = mulWrap(ux, vy) - mulWrap(uy, vx);
  S64 n = mulWrap(wx, vy) - mulWrap(wy, vx);
  if (ps32CrossProduct != nullptr) *ps32CrossProduct = clamp32(d);
  if (d == 0) return 0x7FFFFFFF;
  // N x 65536 must fit in 64 bits: beyond 2^47 both terms lose the same
  // number of low bits, rounded, unless D would vanish.
  const U64 u64AbsN = absU64(n);
  if (u64AbsN >= (U64{1} << 47)) {
    const S32 k = log2U64(u64AbsN) - 46;
    if (log2U64(absU64(d)) < k) {
      return (n < 0) == (d < 0) ? 0x7FFFFFFF : S32(0x80000000);
    }
    const S64 half = S64{1} << (k - 1);
    n = addWrap(n, half) >> k;
    d = addWrap(d, half) >> k;
    if (d == 0) return (n < 0) ? S32(0x80000000) : 0x7FFFFFFF;
  }
  // |N| is at most 2^47 here: its magnitude times 65536 fits 64 unsigned
  // bits (a signed product of exactly 2^63 would not), and dividing the
  // magnitudes truncates toward zero.
  const U64 u64Quotient = (absU64(n) << 16) / absU64(d);
  if ((n < 0) != (d < 0)) {
    return u64Quotient >= 0x80000000u ? S32(0x80000000) : -static_cast<S32>(u64Quotient);
  }
  return u64Quotient > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<S32>(u64Quotient);
}

BOOLEAN U_NAV_bDistanceLessThanOrEqual(POINT ptMM, S32 nThresholdMM) {
  S64 ax = ptMM.x < 0 ? -S64{ptMM.x} : S64{ptMM.x};
  S64 ay = ptMM.y < 0 ? -S64{ptMM.y} : S64{ptMM.y};
  S64 t = nThresholdMM;
  if (ax > t || ay > t) return FALSE;
  if (ax + ay <= t) return TRUE;
  // The squares must fit in 32 bits: a threshold of 32768 or more keeps 15
  // significant bits, and the offsets lose as many.
  if (t >= 32768) {
    const S32 sh = U_NAV_nIntLog2(nThresholdMM) - 14;
    ax >>= sh;
    ay >>= sh;
    t >>= sh;
  }
  const S32 a = static_cast<S32>(ax);
  const S32 b = static_cast<S32>(ay);
  const S32 c = static_cast<S32>(t);
  return static_cast<U32>(a * a) + static_cast<U32>(b * b) <= static_cast<U32>(c * c) ? TRUE : FALSE;
}

void U_NAV_vClipLineToBox(POINT* ppt0, POINT* ppt1, S32 nLowerLimit, S32 nUpperLimit) {
  constexpr S64 kOne = 0x40000000;
  S64 tEnter = 0;
  S64 tLeave = kOne;
  const S64 c0[2] = {ppt0->x, ppt0->y};
  const S64 c1[2] = {ppt1->x, ppt1->y};
  // The parameter (2.30) at which the coordinate reaches the boundary.
  const auto crossing = [](S64 s64Start, S64 s64Delta, S64 s64Bound) -> S64 {
    S64 num = s64Bound - s64Start;
    S64 den = s64Delta;
    if (den < 0) {
      num = -num;
      den = -den;
    }
    if (num < 0) return -1;
    if (num > den) return kOne + 1;
    return (num << 30) / den;
  };
  for (int a = 0; a < 2; ++a) {
    const S64 d = c1[a] - c0[a];
    if (d == 0) continue;
    const S64 tLower = crossing(c0[a], d, nLowerLimit);
    const S64 tUpper = crossing(c0[a], d, nUpperLimit);
    const S64 tIn = d > 0 ? tLower : tUpper;
    const S64 tOut = d > 0 ? tUpper : tLower;
    tEnter = std::max(tEnter, tIn);
    tLeave = std::min(tLeave, tOut);
  }
  S64 n0[2] = {c0[0], c0[1]};
  S64 n1[2] = {c1[0], c1[1]};
  for (int a = 0; a < 2; ++a) {
    const S64 d = c1[a] - c0[a];
    // The one-unit steps move both ends inward.
    if (tEnter != 0) n0[a] = c0[a] + (((tEnter + 1) * d) >> 30);
    if (tLeave != kOne) n1[a] = c0[a] + (((tLeave - 1) * d) >> 30);
  }
  const auto clampToBox = [&](S64 v) {
    v = std::min<S64>(v, nUpperLimit);
    return static_cast<S32>(std::max<S64>(v, nLowerLimit));
  };
  *ppt0 = POINT{clampToBox(n0[0]), clampToBox(n0[1])};
  *ppt1 = POINT{clampToBox(n1[0]), clampToBox(n1[1])};
}

void U_NAV_vRotatePoint(const GP_ROTCONTEXT* pRotInfo, const POINT* pptBefore, POINT* pptAfter) {
  S64 x = pptBefore->x;
  S64 y = pptBefore->y;
  rotate(pRotInfo, &x, &y);
  *pptAfter = POINT{cut32(x), cut32(y)};
}

void U_NAV_vConvertMMToPixel(POINT* pPoint, const GP_ROTCONTEXT* pRotContext, const POINT* pCenterOffset,
                             S32 nPixelsPerMMM) {
  project(pPoint, pRotContext, pCenterOffset, nPixelsPerMMM);
}

void U_NAV_vConvertMMToPixelNoRotation(POINT* pPoint, const POINT* pCenterOffset, S32 nPixelsPerMMM) {
  project(pPoint, nullptr, pCenterOffset, nPixelsPerMMM);
}

void U_NAV_vConvertMMToHighwayViewPixel(POINT* pPoint, S32 nAltitude, const GP_ROTCONTEXT* pRotContext,
                                        const POINT* pCenterOffset, S32 nPixelsPerMMM, S32 nEyeOffsetMM) {
  S64 x = pPoint->x;
  S64 y = pPoint->y;
  S64 h = nAltitude;
  S64 e = nEyeOffsetMM;
  S64 s = nPixelsPerMMM;
  if (s > 0x40000) {
    x *= 16;
    y *= 16;
    h *= 16;
    e *= 16;
    s >>= 4;
  }
  if (pRotContext != nullptr) rotate(pRotContext, &x, &y);
  // At or behind the eye nothing can be seen.
  if (y <= -e) {
    *pPoint = POINT{0, 0};
    return;
  }
  const S64 dn = e + y;
  const S64 X = roundedDiv(mulWrap(e, x), dn);
  const S64 Y = roundedDiv(mulWrap(e, h - e / 2), dn);
  *pPoint = POINT{cut32(addWrap(pCenterOffset->x, addWrap(mulWrap(X, s), 0x80000) >> 20)),
                  cut32(addWrap(pCenterOffset->y, addWrap(mulWrap(Y, s), 0x80000) >> 20))};
}

BOOLEAN U_NAV_bClipLineToHighwayView(POINT* ppt0, POINT* ppt1, const GP_ROTCONTEXT* pRotContext,
                                     S32 nEyeOffsetMM) {
  POINT r0 = *ppt0;
  POINT r1 = *ppt1;
  if (pRotContext != nullptr) {
    U_NAV_vRotatePoint(pRotContext, ppt0, &r0);
    U_NAV_vRotatePoint(pRotContext, ppt1, &r1);
  }
  const S64 e = nEyeOffsetMM;
  const POINT ptEye{0, cut32(-e)};
  const POINT ptNearRight{cut32(e / 4), cut32(-e / 2)};
  const POINT ptNearLeft{cut32(-e / 4), cut32(-e / 2)};
  const POINT ptFarTip{0, cut32(4 * e)};
  const POINT ptFarLeft{cut32(-2220 * e / 1024), cut32(3415 * e / 1024)};
  const POINT ptFarRight{cut32(2220 * e / 1024), cut32(3415 * e / 1024)};
  // The five bounding lines; on each a positive cross product enters (the
  // first and the near line enter on a negative one).
  struct Line {
    POINT a, b;
    bool bEnterOnNegative;
  };
  const Line lines[5] = {{ptEye, ptNearRight, true},
                         {ptEye, ptNearLeft, false},
                         {ptNearLeft, ptNearRight, true},
                         {ptFarLeft, ptFarTip, false},
                         {ptFarTip, ptFarRight, false}};
  S64 tEnter = 0;
  S64 tLeave = 0x10000;
  for (int i = 0; i < 5; ++i) {
    S32 s32Cross = 0;
    const S32 t = U_NAV_s32LineSegmentIntersection(r0, r1, lines[i].a, lines[i].b, &s32Cross);
    // Parallel: no constraint. A parameter clamped to the same value is a
    // crossing far beyond the segment and still counts.
    if (t == 0x7FFFFFFF && s32Cross == 0) continue;
    const bool bEnter = lines[i].bEnterOnNegative ? s32Cross < 0 : s32Cross > 0;
    if (i == 0) {
      if (bEnter) {
        tEnter = std::max<S64>(t, 0);
        if (tEnter > 0xFFFF) return FALSE;
      } else {
        if (t < 1) return FALSE;
        tLeave = std::min<S64>(t, 0x10000);
      }
      continue;
    }
    if (bEnter) {
      tEnter = std::max<S64>(tEnter, t);
    } else {
      tLeave = std::min<S64>(tLeave, t);
    }
    if (tEnter >= tLeave) return FALSE;
  }
  const S64 dx = S64{ppt1->x} - ppt0->x;
  const S64 dy = S64{ppt1->y} - ppt0->y;
  const S64 x0 = ppt0->x;
  const S64 y0 = ppt0->y;
  if (tEnter != 0) {
    *ppt0 = POINT{cut32(x0 + (((tEnter + 1) * dx) >> 16)), cut32(y0 + (((tEnter + 1) * dy) >> 16))};
  }
  if (tLeave != 0x10000) {
    *ppt1 = POINT{cut32(x0 + (((tLeave - 1) * dx) >> 16)), cut32(y0 + (((tLeave - 1) * dy) >> 16))};
  }
  return TRUE;
}

S32 U_NAV_nIntSin(S32 nAngle) {
  bool bNegative = false;
  // In 64 bits, so that negating any angle is defined.
  S64 a = nAngle;
  if (a < 0) {
    a = -a;
    bNegative = true;
  }
  if (a >= 360 && a < 720) {
    a -= 360;
  } else if (a >= 720) {
    a %= 360;
  }
  if (a > 180) {
    a -= 180;
    bNegative = !bNegative;
  }
  if (a > 90) {
    a = 180 - a;
  }
  const S32 n = anSinTable[a];
  return bNegative ? -n : n;
}

S32 U_NAV_nIntCos(S32 nAngle) {
  return U_NAV_nIntSin(
      static_cast<S32>(S64{nAngle} + 90 > 0x7FFFFFFF ? S64{nAngle} + 90 - 360 : S64{nAngle} + 90));
}
