// Header-less records between host and wire order.
#include "navdata/t_nav_data_gnd.h"

#include <algorithm>
#include <utility>

#include "navdata/t_nav_data.h"
#include "navdata/t_nav_twr.h"

namespace {

// Offsets within the records' images.
constexpr U32 kTrackName = 40;    // a track's name, after its numbers
constexpr U32 kTrackDeltas = 60;  // first ring entry of a track
constexpr U32 kTripleBytes = 6;
constexpr U32 kRoutePoints = 28;  // first point of a route

void swap16(U8* p) { std::swap(p[0], p[1]); }
void swap32(U8* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}
U32 hostU16(const U8* p) { return U32{p[0]} | U32{p[1]} << 8; }
U32 hostU32(const U8* p) { return hostU16(p) | hostU16(p + 2) << 16; }

// The counts that bound a route's or a track's converted entries are read
// in host order: before the swap on the way out, after it on the way in.
void convert(U8 u8Type, U8* p, bool bToWire) {
  switch (u8Type) {
    case T_NAV_DATA_GND_TRACK: {
      U32 nPoints = bToWire ? hostU16(p) : 0;
      swap16(p);                                              // points
      swap16(p + 2);                                          // first delta
      for (U32 k = 4; k < kTrackName; k += 4) swap32(p + k);  // date-time and the eight coordinates
      if (!bToWire) nPoints = hostU16(p);
      nPoints = std::min<U32>(nPoints, T_NAV_TRACK_DELTAS);
      for (U32 i = 0; i < nPoints; ++i) {
        U8* pTriple = p + kTrackDeltas + kTripleBytes * i;
        swap16(pTriple);
        swap16(pTriple + 2);
        swap16(pTriple + 4);
      }
      break;
    }
    case T_NAV_DATA_GND_SLOT: {
      const U8 u8Status = p[0] & 0x3F;
      if (u8Status == T_NAV_SLOT_FREE) break;
      if (u8Status == T_NAV_SLOT_GROUP_HEADER) {
        U_ACCESSORY_vReverseGroupHeader(p);
      } else if (u8Status == T_NAV_SLOT_GROUP_BODY) {
        U_ACCESSORY_vReverseGroupBody(p);
      } else {
        U_ACCESSORY_vReverseGroupWaypoint(p);
      }
      break;
    }
    case T_NAV_DATA_GND_GROUP_HEADER:
      U_ACCESSORY_vReverseGroupHeader(p);
      break;
    case T_NAV_DATA_GND_GROUP_BODY:
      U_ACCESSORY_vReverseGroupBody(p);
      break;
    case T_NAV_DATA_GND_ROUTE: {
      U32 nPoints = bToWire ? hostU32(p) & 0x3FFFFFFFu : 0;
      swap32(p);      // points and flags
      swap32(p + 4);  // date-time
      if (!bToWire) nPoints = hostU32(p) & 0x3FFFFFFFu;
      nPoints = std::min<U32>(nPoints, T_NAV_MAX_ROUTE_POINTS);
      for (U32 i = 0; i < nPoints; ++i) swap16(p + kRoutePoints + 2 * i);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void T_NAV_DATA_vGNDHostToBigEndian(U8 DataType, U8* pSource) {
  if (pSource != nullptr) convert(DataType, pSource, true);
}

void T_NAV_DATA_vGNDBigEndianToHost(U8 dataVersion, U8 dataType, U8* pSource) {
  (void)dataVersion;
  if (pSource != nullptr) convert(dataType, pSource, false);
}
