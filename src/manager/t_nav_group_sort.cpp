// The orders of the manager's listings: name A to Z and Z to A, newest,
// oldest, nearest first and by icon; and the distances from the boat that
// the nearest-first order and the search use.
//
// Every comparator is a proper order for qsort: equal keys compare 0, so
// the library never meets a pair that is lower both ways. Names are read
// within their stored 12 or 20 bytes into the module's own table; nothing
// is allocated.
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/u_wstring.h"
#include "manager/t_nav_group_priv.h"
#include "nav/navmath.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {

namespace {

constexpr U32 kSortNameBytes = 42;  // a 20-byte name widened, with its end
constexpr U8 kKindGroup = 200;      // the numbers that stand in for an icon
constexpr U8 kKindRoute = 201;
constexpr U8 kKindTrack = 202;

CMP_DATA s_CmpDataList[kListMax];
char s_aacSortName[kListMax][kSortNameBytes];

// The groups met by one group-distance walk, and its stack.
std::bitset<T_NAV_MAX_WAYPOINTS> s_groupMet;
U16 s_au16GroupStack[T_NAV_MAX_WAYPOINTS];

bool bUsable(U32 u32Code) { return (u32Code & 0xF0000000u) != 0; }

// The sign of a difference as qsort wants it.
int iSign(S32 s32) { return s32 < 0 ? -1 : s32 > 0 ? 1 : 0; }

// One character of a name (a byte, or a big-endian 16-bit unit in a wide
// language); 'A'-'Z' folded down for the Z to A order.
U16 u16Fold(U16 u) { return u >= 'A' && u <= 'Z' ? static_cast<U16>(u + ('a' - 'A')) : u; }

// The largest distance (nautical miles) of the waypoints of a route, or of
// its smallest, over at most 50 points; points that name no waypoint are
// passed over. FALSE when no point is a waypoint.
bool bRouteDistance(const ROUTE& route, const POINT& ptBoat, bool bLargest, double* pdNm) {
  const U32 u32Count = std::min<U32>(route.nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
  bool bAny = false;
  for (U32 k = 0; k < u32Count; ++k) {
    const WAYPOINT* p = pWaypointOf(route.anWaypoint[k]);
    if (p == nullptr) continue;
    const double d = dDistanceNm(ptBoat, p->pt);
    if (!bAny || (bLargest ? d > *pdNm : d < *pdNm)) *pdNm = d;
    bAny = true;
  }
  return bAny;
}

// The distance (nautical miles) of a group: the largest of its sub-tree's
// waypoints, those of its routes included; 0 with none. Each group is
// walked once and a body met twice in a chain ends it, so a group that
// holds itself ends the walk too.
double dGroupDistanceNm(U16 u16Group, const POINT& ptBoat) {
  double dLargest = 0.0;
  s_groupMet.reset();
  U32 nStack = 0;
  s_au16GroupStack[nStack++] = u16Group;
  s_groupMet.set(u32Index(u16Group) % T_NAV_MAX_WAYPOINTS);
  while (nStack > 0) {
    const GROUP_HEADER* pGroup = pHeader(s_au16GroupStack[--nStack]);
    if (pGroup == nullptr) continue;
    const U32 u32Stamp = u32NewChainStamp();
    for (U16 u16Body = pGroup->u16FirstBodyIndex; u16Body != kNone;) {
      const GROUP_BODY* pB = pBody(u16Body);
      if (pB == nullptr || u32StampBody(u16Body, u32Stamp) == u32Stamp) break;
      for (U16 u16Item : pB->u16Item) {
        switch (eKind(u16Item)) {
          case NAV_ID_WAYPOINT:
            if (const WAYPOINT* p = pWaypointOf(u16Item))
              dLargest = std::max(dLargest, dDistanceNm(ptBoat, p->pt));
            break;
          case NAV_ID_ROUTE:
            if (const ROUTE* p = pRouteOf(u16Item)) {
              double d = 0.0;
              if (bRouteDistance(*p, ptBoat, true, &d)) dLargest = std::max(dLargest, d);
            }
            break;
          case NAV_ID_GROUP: {
            const U32 u32Slot = u32Index(u16Item) % T_NAV_MAX_WAYPOINTS;
            if (!s_groupMet.test(u32Slot) && nStack < T_NAV_MAX_WAYPOINTS) {
              s_groupMet.set(u32Slot);
              s_au16GroupStack[nStack++] = u16Item;
            }
            break;
          }
          default:
            break;
        }
      }
      u16Body = pB->u16NextIndex;
    }
  }
  return dLargest;
}

// A distance in nautical miles in the user's distance unit ("SUDS"); the
// unknown distance stays as it is.
double dInUserUnit(double dNm) {
  if (dNm >= kDistanceUnknown) return dNm;
  U32 u32Units = U_NAUT_MILES;
  if (!H_DATABASE_bFetchU32(DBID_SUDS, &u32Units, nullptr, nullptr)) u32Units = U_NAUT_MILES;
  if (u32Units == U_STAT_MILES) return dNm * 1.15078;
  if (u32Units == U_KM) return dNm * 1.852;
  return dNm;
}

// The entry's key for the order; its name is copied into the name table
// whatever the order (the icon order sorts names within an icon).
void vKey(CMP_DATA* p, U32 u32Row, U16 u16Id, SORTBY_ORDER eOrder, const POINT& ptBoat) {
  p->u16ListIDs = u16Id;
  p->u16Name = static_cast<U16>(u32Row);
  bItemName(u16Id, s_aacSortName[u32Row], kSortNameBytes);
  const NAV_ID_KIND e = eKind(u16Id);
  switch (eOrder) {
    case SORTBY_NEWEST:
    case SORTBY_OLDEST: {
      U32 u32Time = 0;
      if (const WAYPOINT* pW = pWaypointOf(u16Id)) u32Time = pW->u32DateTime;
      if (const GROUP_HEADER* pG = pHeader(u16Id)) u32Time = pG->u32DateTime;
      if (const ROUTE* pR = pRouteOf(u16Id)) u32Time = pR->u32DateTime;
      if (const TRACK_HEADER* pT = pTrackOf(u16Id)) u32Time = pT->u32DateTime;
      p->puff.u32Buff = u32Time;
      break;
    }
    case SORTBY_DISTANCE: {
      double d = 0.0;
      if (const WAYPOINT* pW = pWaypointOf(u16Id)) {
        d = dInUserUnit(dDistanceNm(ptBoat, pW->pt));
      } else if (e == NAV_ID_GROUP) {
        d = dInUserUnit(dGroupDistanceNm(u16Id, ptBoat));
      } else if (const ROUTE* pR = pRouteOf(u16Id)) {
        d = bRouteDistance(*pR, ptBoat, false, &d) ? dInUserUnit(d) : kDistanceUnknown;
      }
      p->puff.fBuff = static_cast<float>(d);
      break;
    }
    case SORTBY_ICON: {
      const WAYPOINT* pW = pWaypointOf(u16Id);
      p->puff.u8Buff = pW != nullptr       ? pW->u8Icon
                       : e == NAV_ID_GROUP ? kKindGroup
                       : e == NAV_ID_ROUTE ? kKindRoute
                       : e == NAV_ID_TRACK ? kKindTrack
                                           : 0;
      break;
    }
    default:
      p->puff.pBuff = s_aacSortName[u32Row];
      break;
  }
}

}  // namespace

POINT boatPosition() {
  S32 s32Lat = 0, s32Lon = 0;
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr)) {
    return POINT{0, 0};
  }
  return POINT{s32Lon, s32Lat};
}

double dDistanceNm(const POINT& ptBoat, const POINT& pt) {
  DOUBLE dCourse = 0.0;
  if (!bUsable(nv_RouteAngle(&ptBoat, &pt, &dCourse))) return kDistanceUnknown;
  tag_position boat{}, point{};
  if (!bUsable(nv_MeterToDegr(&pt, &point)) || !bUsable(nv_MeterToDegr(&ptBoat, &boat))) {
    return kDistanceUnknown;
  }
  DOUBLE dNm = 0.0;
  if (!bUsable(nv_CalcDistance(&boat, &point, dCourse, &dNm))) return kDistanceUnknown;
  return dNm;
}

}  // namespace nav_group

using namespace nav_group;

// --- comparators ----------------------------------------------------------------------------

int T_NAV_GROUP_iCmpA2Z(const void* pDataX, const void* pDataY) {
  const auto* x = static_cast<const CMP_DATA*>(pDataX);
  const auto* y = static_cast<const CMP_DATA*>(pDataY);
  return iSign(U_WSTRING_s32w_strncmp(x->puff.pBuff, y->puff.pBuff, 0));
}

int T_NAV_GROUP_iiCmpZ2A(const void* pDataX, const void* pDataY) {
  const char* x = static_cast<const CMP_DATA*>(pDataX)->puff.pBuff;
  const char* y = static_cast<const CMP_DATA*>(pDataY)->puff.pBuff;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  const U32 u32Unit = bWide ? 2 : 1;
  auto at = [bWide](const char* p, U32 i) -> U16 {
    const auto* u = reinterpret_cast<const U8*>(p + i);
    return bWide ? static_cast<U16>(u[0] << 8 | u[1]) : u[0];
  };
  // Descending, letter case ignored; where the names differ only in case
  // at a character, the larger raw character comes first there.
  for (U32 i = 0;; i += u32Unit) {
    const U16 ux = at(x, i), uy = at(y, i);
    const U16 fx = u16Fold(ux), fy = u16Fold(uy);
    if (fx != fy) return fx > fy ? -1 : 1;
    if (fx == 0) return 0;
    if (ux != uy) return ux > uy ? -1 : 1;
  }
}

int T_NAV_GROUP_iCmpNewest(const void* pDataX, const void* pDataY) {
  const U32 x = static_cast<const CMP_DATA*>(pDataX)->puff.u32Buff;
  const U32 y = static_cast<const CMP_DATA*>(pDataY)->puff.u32Buff;
  return x == y ? 0 : x < y ? 1 : -1;
}

int T_NAV_GROUP_iCmpOldest(const void* pDataX, const void* pDataY) {
  const U32 x = static_cast<const CMP_DATA*>(pDataX)->puff.u32Buff;
  const U32 y = static_cast<const CMP_DATA*>(pDataY)->puff.u32Buff;
  return x == y ? 0 : x > y ? 1 : -1;
}

int T_NAV_GROUP_iCmpDistance(const void* pDataX, const void* pDataY) {
  const float x = static_cast<const CMP_DATA*>(pDataX)->puff.fBuff;
  const float y = static_cast<const CMP_DATA*>(pDataY)->puff.fBuff;
  return x == y ? 0 : x > y ? 1 : -1;
}

int T_NAV_GROUP_iCmpIcon(const void* pDataX, const void* pDataY) {
  const U8 x = static_cast<const CMP_DATA*>(pDataX)->puff.u8Buff;
  const U8 y = static_cast<const CMP_DATA*>(pDataY)->puff.u8Buff;
  return x == y ? 0 : x < y ? 1 : -1;
}

// --- distances ----------------------------------------------------------------------------

void T_NAV_GROUP_vCalDistance(POINT ptWaypointMM, double* fdistance) {
  if (fdistance == nullptr) return;
  *fdistance = dInUserUnit(dDistanceNm(boatPosition(), ptWaypointMM));
}

void T_NAV_GROUP_vCalGroupDistance(U16 indexGroup, double* fdistance) {
  Hold hold;
  if (fdistance == nullptr || pHeader(indexGroup) == nullptr) return;
  *fdistance = dInUserUnit(dGroupDistanceNm(indexGroup, boatPosition()));
}

// --- sorting ------------------------------------------------------------------------------

void T_NAV_GROUP_vSortByOrder(SORTBY_ORDER sortByOrder) {
  Hold hold;
  typedef int CMP_FN(const void*, const void*);
  CMP_FN* pfnCmp = nullptr;
  switch (sortByOrder) {
    case SORTBY_Z_TO_A:
      pfnCmp = T_NAV_GROUP_iiCmpZ2A;
      break;
    case SORTBY_NEWEST:
      pfnCmp = T_NAV_GROUP_iCmpNewest;
      break;
    case SORTBY_OLDEST:
      pfnCmp = T_NAV_GROUP_iCmpOldest;
      break;
    case SORTBY_DISTANCE:
      pfnCmp = T_NAV_GROUP_iCmpDistance;
      break;
    case SORTBY_ICON:
      pfnCmp = T_NAV_GROUP_iCmpIcon;
      break;
    default:
      sortByOrder = SORTBY_A_TO_Z;
      pfnCmp = T_NAV_GROUP_iCmpA2Z;
      break;
  }
  const U32 n = std::min<U32>(s_u16ListCount, kListMax);
  const POINT ptBoat = sortByOrder == SORTBY_DISTANCE ? boatPosition() : POINT{0, 0};
  for (U32 i = 0; i < n; ++i) vKey(&s_CmpDataList[i], i, s_u16ListIDs[i], sortByOrder, ptBoat);
  std::qsort(s_CmpDataList, n, sizeof(CMP_DATA), pfnCmp);

  // Within one icon (or kind) the names ascend: each run sorted by name, so
  // a group of thousands of one icon costs one sort, not a pass per place.
  if (sortByOrder == SORTBY_ICON) {
    for (U32 a = 0; a < n;) {
      U32 b = a + 1;
      while (b < n && s_CmpDataList[b].puff.u8Buff == s_CmpDataList[a].puff.u8Buff) ++b;
      if (b - a > 1) {
        for (U32 i = a; i < b; ++i) s_CmpDataList[i].puff.pBuff = s_aacSortName[s_CmpDataList[i].u16Name];
        std::qsort(s_CmpDataList + a, b - a, sizeof(CMP_DATA), T_NAV_GROUP_iCmpA2Z);
      }
      a = b;
    }
  }

  // The root group is never a row, by its id or its slot's number.
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  const U16 u16RootSlot = static_cast<U16>(u16Root & 0x3FFF);
  U32 nKept = 0;
  for (U32 i = 0; i < n; ++i) {
    const U16 u16Id = s_CmpDataList[i].u16ListIDs;
    if (u16Id == u16Root || u16Id == u16RootSlot) continue;
    s_u16ListIDs[nKept++] = u16Id;
  }
  std::fill(s_u16ListIDs + nKept, s_u16ListIDs + n, kNone);
  s_u16ListCount = static_cast<U16>(nKept);
  std::memset(s_CmpDataList, 0, n * sizeof(CMP_DATA));
}

// --- test seam ------------------------------------------------------------------------------

void T_NAV_GROUP_vSetListForTest(const U16* pIds, U32 nCount) {
  Hold hold;
  const U32 n = std::min<U32>(nCount, kListMax);
  std::copy_n(pIds, n, s_u16ListIDs);
  std::fill(s_u16ListIDs + n, s_u16ListIDs + kListMax, kNone);
  s_u16ListCount = static_cast<U16>(n);
}
