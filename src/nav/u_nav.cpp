// The track ring.
#include "nav/u_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/u_wstring.h"
#include "lang/lang.h"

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
    S64 s64Turn = (S64{ptNew.x} + T_NAV_MERCATOR_MAX_X) % NV_CIRCUMFERENCE_X;
    if (s64Turn < 0) {
      s64Turn += NV_CIRCUMFERENCE_X;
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
      s64NewX += s64Dx > 0 ? -S64{NV_CIRCUMFERENCE_X} : S64{NV_CIRCUMFERENCE_X};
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

namespace {

// Whether the ring slot at offset u32Offset from the oldest step starts a
// marker pair that a step follows: the pair and its step all lie among the
// track's steps, so a real step that happens to read (32767, 32767) at the
// newest place is never taken for a marker with a stale slot behind it.
bool isGapAt(const TRACK* pTrack, U32 u32Offset) {
  const TRACK_HEADER& h = pTrack->sHeader;
  // A pair needs a point before it and a step after it.
  if (h.u16Count < 4 || u32Offset + 1 >= U32{h.u16Count} - 2) {
    return false;
  }
  const U32 u32Slot = (U32{h.u16FirstDelta} + u32Offset) % kRing;
  return isMarkerFirst(pTrack->aDelta[u32Slot]) && isMarkerSecond(pTrack->aDelta[(u32Slot + 1) % kRing]);
}

}  // namespace

BOOLEAN U_NAV_bTrackDeltaIsGapPoint(const TRACK* pTrack, U16 nDeltaIndex) {
  const TRACK_HEADER& h = pTrack->sHeader;
  if (nDeltaIndex >= kRing || h.u16FirstDelta >= kRing) {
    return FALSE;
  }
  // The slot's place along the ring, counted from the oldest step.
  const U32 u32Offset = (U32{nDeltaIndex} + kRing - h.u16FirstDelta) % kRing;
  return isGapAt(pTrack, u32Offset) ? TRUE : FALSE;
}

void U_NAV_vCopyTrackInUse(const TRACK* pFrom, TRACK* pTo) {
  const TRACK_HEADER& h = pFrom->sHeader;
  pTo->sHeader = h;
  pTo->u16Reserved = pFrom->u16Reserved;
  // A point reads the steps at offsets below the count (a gap its marker
  // pair too); a count past the ring takes the whole ring.
  const U32 n = std::min<U32>(h.u16Count, kRing);
  const U32 f = h.u16FirstDelta % kRing;
  const U32 nToEnd = std::min(n, kRing - f);
  std::copy_n(&pFrom->aDelta[f], nToEnd, &pTo->aDelta[f]);
  std::copy_n(&pFrom->aDelta[0], n - nToEnd, &pTo->aDelta[0]);
}

TRACKPOINT_TYPE U_NAV_eScanTrack(const TRACK* pTrack, U16* pu16Iterator, POINT* ppt, U16* pu16Depth) {
  const TRACK_HEADER& h = pTrack->sHeader;
  U32 i = *pu16Iterator;
  if (i >= h.u16Count) {
    *pu16Iterator = static_cast<U16>(i + 1);
    return TRACKPOINT_INVALID;
  }
  if (i == 0) {
    *ppt = h.ptFirst;
    *pu16Depth = 0;
    *pu16Iterator = 1;
    return TRACKPOINT_NORMAL;
  }
  TRACKPOINT_TYPE eType = TRACKPOINT_NORMAL;
  if (isGapAt(pTrack, i - 1)) {
    i += 2;
    eType = TRACKPOINT_GAP;
  }
  const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[(U32{h.u16FirstDelta} + i - 1) % kRing];
  *ppt = normalised(S64{ppt->x} + e.x, S64{ppt->y} + e.y);
  *pu16Depth = e.u16Depth;
  *pu16Iterator = static_cast<U16>(i + 1);
  return eType;
}

namespace {

// Whether a point lies in a segment's extent on one axis: d is the point
// minus the segment's end, dStep the step that led there, so d + dStep is
// the point minus the segment's start.
bool withinStep(S64 d, S64 dStep) {
  const S64 dStart = d + dStep;
  return d == 0 || (d > 0 && dStart < 0) || (d < 0 && dStart > 0);
}

// The east-west difference a - b taken the shorter way round.
S64 wrappedDx(S64 a, S64 b) {
  S64 d = a - b;
  if (d > T_NAV_MERCATOR_MAX_X) {
    d -= NV_CIRCUMFERENCE_X;
  } else if (d < -S64{T_NAV_MERCATOR_MAX_X}) {
    d += NV_CIRCUMFERENCE_X;
  }
  return d;
}

}  // namespace

void U_NAV_vRecomputeTrackBox(TRACK* pTrack, POINT* pptLast) {
  TRACK_HEADER& h = pTrack->sHeader;
  h.ptLowerLeft = h.ptFirst;
  h.ptUpperRight = h.ptFirst;
  U16 u16It = 0;
  POINT pt{};
  U16 u16Depth = 0;
  while (U_NAV_eScanTrack(pTrack, &u16It, &pt, &u16Depth) != TRACKPOINT_INVALID) {
    U_NAV_vGrowTrackBox(&h, pt);
    if (pptLast != nullptr) *pptLast = pt;
  }
}

BOOLEAN U_NAV_bRemoveTrackPoint(TRACK* pTrack, POINT ptRemove) {
  TRACK_HEADER& h = pTrack->sHeader;
  if (h.u16Count == 0) {
    return FALSE;
  }
  const auto same = [&](POINT pt) { return wrappedDx(ptRemove.x, pt.x) == 0 && ptRemove.y == pt.y; };
  if (h.u16Count == 1) {
    if (!same(h.ptLast)) return FALSE;
    h.u16Count = 0;
    return TRUE;
  }
  // Walk the steps from the newest back; the differences are taken whole,
  // so a point far away is never mistaken for one on a segment.
  POINT ptCurrent = h.ptLast;
  S64 s64Offset = S64{h.u16Count} - 2;
  while (s64Offset >= 0) {
    const U32 u32Offset = static_cast<U32>(s64Offset);
    const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[(U32{h.u16FirstDelta} + u32Offset) % kRing];
    // The step after a marker pair is the jump across a gap: no segment.
    const bool bJump = u32Offset >= 2 && isGapAt(pTrack, u32Offset - 2);
    if (!bJump && withinStep(wrappedDx(ptRemove.x, ptCurrent.x), e.x) &&
        withinStep(S64{ptRemove.y} - ptCurrent.y, e.y)) {
      h.u16Count = static_cast<U16>(u32Offset + 1);
      h.ptLast = normalised(S64{ptCurrent.x} - e.x, S64{ptCurrent.y} - e.y);
      U_NAV_vRecomputeTrackBox(pTrack, nullptr);
      return TRUE;
    }
    ptCurrent = normalised(S64{ptCurrent.x} - e.x, S64{ptCurrent.y} - e.y);
    s64Offset -= bJump ? 3 : 1;
  }
  if (!same(h.ptFirst)) return FALSE;
  h.u16Count = 0;
  return TRUE;
}

namespace {

// Mercator metres per 1024 ground metres, by (|northing| + 32768) / 65536;
// the last entry serves every northing beyond the table.
constexpr U16 au16ScalingMMPerKm[257] = {
    1019, 1019,  1019, 1019, 1020, 1020, 1021, 1022, 1023, 1023, 1025, 1026, 1027, 1028, 1030, 1031, 1033,
    1035, 1037,  1039, 1041, 1043, 1046, 1048, 1051, 1054, 1057, 1060, 1063, 1066, 1069, 1072, 1076, 1080,
    1083, 1087,  1091, 1095, 1100, 1104, 1109, 1113, 1118, 1123, 1128, 1133, 1138, 1143, 1149, 1154, 1160,
    1166, 1172,  1178, 1184, 1190, 1197, 1203, 1210, 1217, 1224, 1231, 1238, 1245, 1253, 1261, 1268, 1276,
    1284, 1292,  1301, 1309, 1318, 1327, 1335, 1344, 1354, 1363, 1372, 1382, 1392, 1402, 1412, 1422, 1432,
    1443, 1453,  1464, 1475, 1486, 1497, 1509, 1520, 1532, 1544, 1556, 1568, 1581, 1593, 1606, 1619, 1632,
    1645, 1659,  1672, 1686, 1700, 1714, 1728, 1743, 1758, 1773, 1788, 1803, 1818, 1834, 1850, 1866, 1882,
    1898, 1915,  1932, 1949, 1966, 1984, 2001, 2019, 2037, 2055, 2074, 2093, 2112, 2131, 2150, 2170, 2190,
    2210, 2230,  2251, 2272, 2293, 2314, 2335, 2357, 2379, 2401, 2424, 2447, 2470, 2493, 2517, 2540, 2565,
    2589, 2614,  2639, 2664, 2689, 2715, 2741, 2767, 2794, 2821, 2848, 2876, 2903, 2932, 2960, 2989, 3018,
    3047, 3077,  3107, 3137, 3168, 3199, 3231, 3262, 3294, 3327, 3359, 3393, 3426, 3460, 3494, 3529, 3564,
    3599, 3635,  3671, 3707, 3744, 3781, 3819, 3857, 3895, 3934, 3974, 4013, 4053, 4094, 4135, 4176, 4218,
    4261, 4303,  4347, 4390, 4434, 4479, 4524, 4570, 4616, 4662, 4709, 4757, 4805, 4853, 4902, 4952, 5002,
    5053, 5104,  5155, 5208, 5260, 5314, 5368, 5422, 5477, 5533, 5589, 5646, 5703, 5761, 5820, 5879, 5939,
    5999, 6060,  6122, 6184, 6247, 6311, 6375, 6440, 6506, 6572, 6640, 6707, 6776, 6845, 6915, 6986, 7057,
    7129, 12325,
};

}  // namespace

S16 U_NAV_nHeadingDiff(U16 nHeading1, U16 nHeading2) {
  S32 n = (S32{nHeading1} - S32{nHeading2}) % 360;
  if (n > 180) n -= 360;
  if (n <= -180) n += 360;
  return static_cast<S16>(n);
}

U16 U_NAV_nHeadingSum(U16 nHeading, S16 nOffset) {
  S32 n = (S32{nHeading} + S32{nOffset}) % 360;
  if (n < 0) n += 360;
  return static_cast<U16>(n);
}

U16 U_NAV_u16ScalingMMPerKm(S32 nLatMM) {
  const S64 s64Abs = nLatMM < 0 ? -S64{nLatMM} : S64{nLatMM};
  const S64 s64Index = (s64Abs + 32768) / 65536;
  return au16ScalingMMPerKm[s64Index < 256 ? s64Index : 256];
}

void U_NAV_vFormatPosition(DATA_TYPE eType, double dValue, char* sValue, NAV_FORMAT_ENUM eFormat, U32 nLang,
                           INFO_POSITION_SPACING ePositionHasSpace) {
  const bool bLatitude = eType == D_POSITION_LAT;
  LANGUAGE_TEXT pLetter =
      bLatitude ? (dValue < 0 ? Direction_S : Direction_N) : (dValue < 0 ? Direction_W : Direction_E);
  U_WSTRING_vw_strncpy(sValue, pLetter[nLang < 27 ? nLang : 0], 4, FALSE);
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // The letter is one character: end it after its first unit.
  sValue[bWide ? 2 : 1] = 0;
  if (bWide) sValue[3] = 0;
  if (ePositionHasSpace == IPS_SPACE) U_WSTRING_vAscii2UnicodeCat(sValue, " ", 0);

  // The degree sign is the byte 0xBA of the unit's 8-bit set.
  double v = std::fabs(dValue);
  if (!std::isfinite(v)) v = 0.0;
  char ac[32] = {};
  if (eFormat == F_DD_DDDDD) {
    std::snprintf(ac, sizeof ac, bLatitude ? "%08.5f\xBA" : "%09.5f\xBA", v);
  } else if (eFormat == F_DD_MM_SS) {
    double D = std::floor(v);
    const double m = (v - D) * 60.0;
    double M = std::floor(m);
    double S = std::floor(0.5 + (m - M) * 60.0);
    if (S >= 59.5) S = 0.0, M += 1.0;
    if (M >= 59.5) M = 0.0, D += 1.0;
    std::snprintf(ac, sizeof ac, bLatitude ? "%02.0f\xBA%02.0f'%02.0f\"" : "%03.0f\xBA%02.0f'%02.0f\"", D, M,
                  S);
  } else {
    double D = std::floor(v);
    double m = (v - D) * 60.0;
    if (m >= 59.9995) m = 0.0, D += 1.0;
    std::snprintf(ac, sizeof ac, bLatitude ? "%02.0f\xBA%06.3f'" : "%03.0f\xBA%06.3f'", D, m);
  }
  U_WSTRING_vAscii2UnicodeCat(sValue, ac, 30);
}

namespace {

// A number part of a position text: digits with at most one point, empty
// for 0. Library readers would also take signs, blanks, exponents, hex,
// inf and nan, none of which a position text holds.
bool readPart(const char* pBegin, const char* pEnd, double* pd) {
  int nPoints = 0;
  for (const char* p = pBegin; p < pEnd; ++p) {
    if (*p == '.') {
      if (++nPoints > 1) return false;
    } else if (*p < '0' || *p > '9') {
      return false;
    }
  }
  if (pBegin == pEnd) {
    *pd = 0.0;
    return true;
  }
  const std::string s(pBegin, pEnd);
  *pd = std::strtod(s.c_str(), nullptr);
  return true;
}

}  // namespace

BOOLEAN U_NAV_bParsePosition(DATA_TYPE eType, char* sValue, double* pdValue, NAV_FORMAT_ENUM /*eFormat*/,
                             U32 /*nLang*/) {
  constexpr size_t kWork = 20;  // at most 19 characters after the letter and blank
  char acWork[kWork + 1] = {};
  const unsigned nLang = nCurrentLanguage();
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  if (sValue == nullptr || pdValue == nullptr) return FALSE;
  if (bWide) {
    const auto unit = [&](int i) { return U16((U8(sValue[2 * i]) << 8) | U8(sValue[2 * i + 1])); };
    if (unit(0) == 0) return FALSE;
    const U16 u16Blank = unit(1);
    if (u16Blank != 0x0020 && u16Blank != 0x3000) return FALSE;
    U_WSTRING_vUnicode2Ascii(acWork, sValue + 4, 2 * (kWork - 1) + 1, TRUE);
  } else {
    if (sValue[0] == 0 || sValue[1] != ' ') return FALSE;
    std::strncpy(acWork, sValue + 2, kWork - 1);
  }

  // Degrees before the degree sign, minutes up to the apostrophe, seconds
  // up to the double quote; what is missing counts 0.
  double dValue = 0.0;
  const char* pEnd = acWork + std::strlen(acWork);
  const char* pDegree = std::find(static_cast<const char*>(acWork), pEnd, '\xBA');
  if (pDegree != pEnd) {
    double dDegrees = 0.0;
    double dMinutes = 0.0;
    double dSeconds = 0.0;
    if (!readPart(acWork, pDegree, &dDegrees)) return FALSE;
    const char* pMinute = std::find(pDegree + 1, pEnd, '\'');
    if (pMinute != pEnd) {
      if (!readPart(pDegree + 1, pMinute, &dMinutes)) return FALSE;
      const char* pSecond = std::find(pMinute + 1, pEnd, '"');
      if (pSecond != pEnd && !readPart(pMinute + 1, pSecond, &dSeconds)) return FALSE;
    }
    dValue = dDegrees + dMinutes * 0.016666666666666666 + dSeconds * 0.0002777777777777778;
  }
  *pdValue = dValue;

  const bool bLatitude = eType == D_POSITION_LAT;
  LANGUAGE_TEXT pNegative = bLatitude ? Direction_S : Direction_W;
  LANGUAGE_TEXT pPositive = bLatitude ? Direction_N : Direction_E;
  const size_t nLetter = bWide ? 2 : 1;
  const auto isLetter = [&](LANGUAGE_TEXT pTable) {
    return std::memcmp(sValue, pTable[nLang < 27 ? nLang : 0], nLetter) == 0;
  };
  if (isLetter(pNegative)) {
    *pdValue = -dValue;
    return TRUE;
  }
  return isLetter(pPositive) ? TRUE : FALSE;
}
