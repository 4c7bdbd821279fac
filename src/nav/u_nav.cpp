// The track ring.
#include "nav/u_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void U_NAV_vConvertMMToPixelNoRotation(POINT* pPoint, const POINT* pCenterOffset, S32 nPixelsPerMMM) {
  if (pPoint == nullptr || pCenterOffset == nullptr) return;
  S64 x = pPoint->x;
  S64 y = pPoint->y;
  S64 s = nPixelsPerMMM;
  // Large scales trade four bits of the factor for four of the point.
  if (s > 65536) {
    x *= 16;
    y *= 16;
    s >>= 4;
  }
  pPoint->x = static_cast<S32>((s * x + 0x80000) >> 20) + pCenterOffset->x;
  pPoint->y = static_cast<S32>((s * y + 0x80000) >> 20) + pCenterOffset->y;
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
