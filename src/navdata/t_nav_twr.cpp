// The navigation data store: records, identifiers, partitions, codecs and
// the saved tracks.
#include "navdata/t_nav_twr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"

namespace {

// --- constants ----------------------------------------------------------------

constexpr U32 kNoneVisible = 0;
constexpr U32 kStyleMissing = 4;   // a track style read without its entry
constexpr U32 kColorMissing = 16;  // a track colour read without its entry
constexpr U32 kRandomColor = 16;   // "SNRC": choose a colour at random

// --- types ----------------------------------------------------------------------

// One slot of the waypoint array, read as a waypoint or as a group slot.
union NAV_SLOT {
  WAYPOINT sWaypoint;
  GROUP_SLOT sGroup;
};
static_assert(sizeof(NAV_SLOT) == sizeof(WAYPOINT), "a slot strides as a waypoint");
static_assert(sizeof(GROUP_SLOT) <= sizeof(WAYPOINT), "a group slot fits a waypoint");

// Little-endian writer and reader over a fixed image.
class LeWriter {
 public:
  explicit LeWriter(std::span<U8> ab) : m_ab(ab) {}
  void u8(U32 v) { m_ab[m_i++] = static_cast<U8>(v); }
  void u16(U32 v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(U32 v) {
    u16(v);
    u16(v >> 16);
  }
  void point(POINT pt) {
    u32(static_cast<U32>(pt.x));
    u32(static_cast<U32>(pt.y));
  }
  void bytes(const char* p, size_t n) {
    std::memcpy(&m_ab[m_i], p, n);
    m_i += n;
  }
  size_t at() const { return m_i; }

 private:
  std::span<U8> m_ab;
  size_t m_i = 0;
};

class LeReader {
 public:
  explicit LeReader(std::span<const U8> ab) : m_ab(ab) {}
  U8 u8() { return m_ab[m_i++]; }
  U16 u16() {
    U16 v = u8();
    return static_cast<U16>(v | u8() << 8);
  }
  U32 u32() {
    U32 v = u16();
    return v | U32{u16()} << 16;
  }
  POINT point() {
    S32 x = static_cast<S32>(u32());
    return POINT{x, static_cast<S32>(u32())};
  }
  void bytes(char* p, size_t n) {
    std::memcpy(p, &m_ab[m_i], n);
    m_i += n;
  }

 private:
  std::span<const U8> m_ab;
  size_t m_i = 0;
};

// --- static data --------------------------------------------------------------------

NAV_SLOT s_Waypoint[T_NAV_MAX_WAYPOINTS];                         // waypoint and group slots
ROUTE s_Route[T_NAV_MAX_ROUTES];                                  // routes
[[maybe_unused]] ROUTE s_RouteBackup[T_NAV_MAX_ROUTES];           // last saved copy of each route
TRACK_HEADER s_TrackHeader[T_NAV_MAX_TRACKS];                     // headers of the saved tracks
TRACK s_sTrack;                                                   // the one saved-track body loaded
[[maybe_unused]] U16 s_WaypointHashTable[T_NAV_MAX_WAYPOINTS];    // CRC-16 per slot
[[maybe_unused]] S32 s_bDeclutterWaypoints[T_NAV_MAX_WAYPOINTS];  // declutter room per slot
[[maybe_unused]] double s_adDistance[T_NAV_MAX_WAYPOINTS];        // distance-sort cache

[[maybe_unused]] S32 s_nMaxUsedWaypointIndex = 0;       // one past the highest slot in use
S32 s_nMaxShareWaypointIndex = 0;                       // highest slot of a shared item
S32 s_nMinLockWaypointIndex = T_NAV_MAX_WAYPOINTS - 1;  // lowest not-shared slot
[[maybe_unused]] S32 s_nSeperateWaypointIndex = -1;
S16 s_nMaxShareRouteIndex = 0;
S16 s_nMinLockRouteIndex = T_NAV_MAX_ROUTES - 1;
[[maybe_unused]] S16 s_nSeperateRouteIndex = -1;
BOOLEAN s_bDisableShareLockSeperator = FALSE;

// --- static functions -----------------------------------------------------------------

// Rewrites a stored name into the current language's string form within
// its field: the widening works on a copy with room for the wide form, and
// what comes back is cut to the field.
void rewriteName(char* pField, size_t nField) {
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    return;
  }
  char acWide[2 * 20 + 2] = {};
  std::memcpy(acWide, pField, nField);
  U_WSTRING_vReplaceNarrowWithWide(acWide);
  std::memcpy(pField, acWide, nField);
}

FOURCHARID styleEntry(U32 u32Slot) { return H_DBIDS_Id("SNS1") + ((u32Slot / 8) << 24); }
FOURCHARID colorEntry(U32 u32Slot) { return H_DBIDS_Id("SNC1") + ((u32Slot / 8) << 24); }
FOURCHARID visibilityEntry(U32 u32Slot) { return u32Slot < 32 ? DBID_SNTV : DBID_SNV2; }
U32 visibilityBit(U32 u32Slot) { return 1u << (u32Slot % 32); }
U32 nibbleShift(U32 u32Slot) { return (u32Slot % 8) * 4; }

U32 fetchOr(FOURCHARID id, U32 u32Missing) {
  U32 u32Value = u32Missing;
  if (!H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr)) {
    u32Value = u32Missing;
  }
  return u32Value;
}

void putNibble(FOURCHARID id, U32 u32Slot, U32 u32Value) {
  U32 u32Entry = fetchOr(id, 0);
  u32Entry &= ~(0xFu << nibbleShift(u32Slot));
  u32Entry |= (u32Value & 0xFu) << nibbleShift(u32Slot);
  (void)H_DATABASE_bUpdateValueU32(id, u32Entry, P_NORMAL);
}

void putVisibility(U32 u32Slot, bool bVisible) {
  const FOURCHARID id = visibilityEntry(u32Slot);
  U32 u32Bits = fetchOr(id, 0xFFFFFFFFu);
  u32Bits = bVisible ? (u32Bits | visibilityBit(u32Slot)) : (u32Bits & ~visibilityBit(u32Slot));
  (void)H_DATABASE_bUpdateValueU32(id, u32Bits, P_NORMAL);
}

// Copies a name into a 20-byte field and ends it there.
void copyName20(char* pField, const char* sName) {
  U_WSTRING_vw_strncpy(pField, sName, 20, FALSE);
  pField[19] = 0;
}

}  // namespace

// --- identifiers ----------------------------------------------------------------------

NAV_ID_KIND T_NAV_eGetIdKind(U16 u16Id) {
  if (u16Id == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    return NAV_ID_GROUP;
  }
  for (const NAV_ID_FORM& form : T_NAV_aIdForms) {
    if ((u16Id & form.u16Mask) == form.u16Value && (u16Id & form.u16IndexMask) <= form.u16Limit) {
      return form.eKind;
    }
  }
  return NAV_ID_NONE;
}

S32 T_NAV_s32GetIdIndex(U16 u16Id) {
  if (u16Id == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    return T_NAV_MAX_WAYPOINTS - 1;
  }
  for (const NAV_ID_FORM& form : T_NAV_aIdForms) {
    if ((u16Id & form.u16Mask) == form.u16Value && (u16Id & form.u16IndexMask) <= form.u16Limit) {
      return u16Id & form.u16IndexMask;
    }
  }
  return -1;
}

BOOLEAN T_NAV_bIsOwnTrackId(U16 u16Id) {
  return T_NAV_eGetIdKind(u16Id) == NAV_ID_TRACK &&
                 (u16Id & T_NAV_TRACK_UNIT_MASK) == T_NAV_GROUP_DATA_u16Getu7UnitID()
             ? TRUE
             : FALSE;
}

// --- accessors ------------------------------------------------------------------------------

WAYPOINT* T_NAV_pGetWaypoint(U32 u32Slot) {
  if (u32Slot >= T_NAV_MAX_WAYPOINTS) {
    return nullptr;
  }
  WAYPOINT* pSlot = &s_Waypoint[u32Slot].sWaypoint;
  if (pSlot->u8Status != T_NAV_SLOT_FREE && pSlot->u8Status != T_NAV_SLOT_GROUP_BODY) {
    rewriteName(pSlot->sName, sizeof pSlot->sName);
  }
  return pSlot;
}

WAYPOINT* T_NAV_pGetWaypointEX(NAV_DATA_SPACE* pSpace, U32 u32Slot) {
  return pSpace == nullptr ? T_NAV_pGetWaypoint(u32Slot) : nullptr;
}

ROUTE* T_NAV_pGetRoute(U32 u32Index) {
  if (u32Index >= T_NAV_MAX_ROUTES) {
    return nullptr;
  }
  rewriteName(s_Route[u32Index].sName, sizeof s_Route[u32Index].sName);
  return &s_Route[u32Index];
}

void T_NAV_vCopyWaypoint(U32 nIndex, WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr || nIndex >= T_NAV_MAX_WAYPOINTS) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  *pWaypoint = *T_NAV_pGetWaypoint(nIndex);
}

void T_NAV_vCopyRoute(U32 nIndex, ROUTE* pRoute) {
  if (pRoute == nullptr || nIndex >= T_NAV_MAX_ROUTES) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  *pRoute = *T_NAV_pGetRoute(nIndex);
}

TRACK_HEADER* T_NAV_pGetTrackHeader(U32 u32Index) {
  if (u32Index >= T_NAV_MAX_TRACKS) {
    return nullptr;
  }
  rewriteName(s_TrackHeader[u32Index].sName, sizeof s_TrackHeader[u32Index].sName);
  return &s_TrackHeader[u32Index];
}

GROUP_SLOT* T_NAV_pGetGroupSlot(U16 u16GroupId) {
  if (T_NAV_eGetIdKind(u16GroupId) != NAV_ID_GROUP) {
    return nullptr;
  }
  NAV_SLOT& slot = s_Waypoint[T_NAV_s32GetIdIndex(u16GroupId)];
  const U8 u8Status = slot.sWaypoint.u8Status;
  if (u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY ||
      u8Status == T_NAV_SLOT_GROUP_ALLOCATED) {
    return &slot.sGroup;
  }
  return nullptr;
}

S16 T_NAV_s16GetMaxShareWaypointIndex() { return static_cast<S16>(s_nMaxShareWaypointIndex); }
S16 T_NAV_s16GetMinLockWaypointIndex() { return static_cast<S16>(s_nMinLockWaypointIndex); }
S16 T_NAV_s16GetMaxShareRouteIndex() { return s_nMaxShareRouteIndex; }
S16 T_NAV_s16GetMinLockRouteIndex() { return s_nMinLockRouteIndex; }

BOOLEAN T_NAV_TWR_bDisableShareLockSeperator(BOOLEAN bDisable) {
  s_bDisableShareLockSeperator = bDisable;
  return TRUE;
}

BOOLEAN T_NAV_bIsNotSharedLink(U16 u16Id) {
  if (u16Id == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    return FALSE;
  }
  const S32 s32Index = T_NAV_s32GetIdIndex(u16Id);
  switch (T_NAV_eGetIdKind(u16Id)) {
    case NAV_ID_WAYPOINT:
    case NAV_ID_GROUP:
      return s_Waypoint[s32Index].sWaypoint.bWpNotShared ? TRUE : FALSE;
    case NAV_ID_ROUTE:
      return s_Route[s32Index].bRtNotShared ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_bIsNotSharedLinkEX(NAV_DATA_SPACE* pSpace, U16 u16Id) {
  return pSpace == nullptr ? T_NAV_bIsNotSharedLink(u16Id) : FALSE;
}

// --- codecs ----------------------------------------------------------------------------

void T_NAV_vEncodeWaypoint(const WAYPOINT* pSlot, std::span<U8, T_NAV_WAYPOINT_BYTES> abOut) {
  LeWriter w(abOut);
  w.u8((pSlot->u8Status & 0x3Fu) | (pSlot->bHide ? 0x40u : 0u) | (pSlot->bWpNotShared ? 0x80u : 0u));
  w.u8(pSlot->u8Icon);
  GROUP_SLOT group;
  std::memcpy(&group, pSlot, sizeof group);
  if (pSlot->u8Status == T_NAV_SLOT_GROUP_HEADER) {
    const GROUP_HEADER& h = group.sHeader;
    w.u16(h.u16Depth);
    w.u32(h.u32DateTime);
    w.u16(h.u16ParentIndex);
    w.u16(h.u16Reserved1);
    w.u16(h.u16FirstBodyIndex);
    w.u16(h.u16Reserved2);
    w.bytes(h.sName, sizeof h.sName);
  } else if (pSlot->u8Status == T_NAV_SLOT_GROUP_BODY) {
    const GROUP_BODY& b = group.sBody;
    w.u16(b.u16NextIndex);
    for (U16 u16Item : b.u16Item) {
      w.u16(u16Item);
    }
  } else {
    w.u16(pSlot->u16Depth);
    w.u32(pSlot->u32DateTime);
    w.point(pSlot->pt);
    w.bytes(pSlot->sName, sizeof pSlot->sName);
  }
}

void T_NAV_vDecodeWaypoint(std::span<const U8, T_NAV_WAYPOINT_BYTES> abIn, WAYPOINT* pSlot) {
  LeReader r(abIn);
  const U8 u8First = r.u8();
  const U8 u8Icon = r.u8();
  const U8 u8Status = u8First & 0x3F;
  GROUP_SLOT group{};
  WAYPOINT wp{};
  if (u8Status == T_NAV_SLOT_GROUP_HEADER) {
    GROUP_HEADER& h = group.sHeader;
    h.u16Depth = r.u16();
    h.u32DateTime = r.u32();
    h.u16ParentIndex = r.u16();
    h.u16Reserved1 = r.u16();
    h.u16FirstBodyIndex = r.u16();
    h.u16Reserved2 = r.u16();
    r.bytes(h.sName, sizeof h.sName);
  } else if (u8Status == T_NAV_SLOT_GROUP_BODY) {
    GROUP_BODY& b = group.sBody;
    b.u16NextIndex = r.u16();
    for (U16& u16Item : b.u16Item) {
      u16Item = r.u16();
    }
  } else {
    wp.u16Depth = r.u16();
    wp.u32DateTime = r.u32();
    wp.pt = r.point();
    r.bytes(wp.sName, sizeof wp.sName);
  }
  if (u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY) {
    std::memcpy(&wp, &group, sizeof group);
  }
  wp.u8Status = u8Status;
  wp.bHide = (u8First & 0x40) != 0 ? TRUE : FALSE;
  wp.bWpNotShared = (u8First & 0x80) != 0 ? TRUE : FALSE;
  wp.u8Icon = u8Icon;
  *pSlot = wp;
}

void T_NAV_vEncodeRoute(const ROUTE* pRoute, std::span<U8, T_NAV_ROUTE_BYTES> abOut) {
  LeWriter w(abOut);
  w.u32((pRoute->nCount & 0x3FFFFFFFu) | (pRoute->bHide ? 0x40000000u : 0u) |
        (pRoute->bRtNotShared ? 0x80000000u : 0u));
  w.u32(pRoute->u32DateTime);
  w.bytes(pRoute->sName, sizeof pRoute->sName);
  for (U16 u16Point : pRoute->anWaypoint) {
    w.u16(u16Point);
  }
}

void T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES> abIn, ROUTE* pRoute) {
  LeReader r(abIn);
  const U32 u32First = r.u32();
  pRoute->nCount = u32First & 0x3FFFFFFFu;
  pRoute->bHide = (u32First & 0x40000000u) != 0 ? TRUE : FALSE;
  pRoute->bRtNotShared = (u32First & 0x80000000u) != 0 ? TRUE : FALSE;
  pRoute->u32DateTime = r.u32();
  r.bytes(pRoute->sName, sizeof pRoute->sName);
  for (U16& u16Point : pRoute->anWaypoint) {
    u16Point = r.u16();
  }
}

void T_NAV_vEncodeTrackHeader(const TRACK_HEADER* pHeader, std::span<U8, T_NAV_TRACK_HEADER_BYTES> abOut) {
  LeWriter w(abOut);
  w.u16(pHeader->u16Count);
  w.u16(pHeader->u16FirstDelta);
  w.u32(pHeader->u32DateTime);
  w.point(pHeader->ptFirst);
  w.point(pHeader->ptLast);
  w.point(pHeader->ptLowerLeft);
  w.point(pHeader->ptUpperRight);
  w.bytes(pHeader->sName, sizeof pHeader->sName);
}

void T_NAV_vDecodeTrackHeader(std::span<const U8, T_NAV_TRACK_HEADER_BYTES> abIn, TRACK_HEADER* pHeader) {
  LeReader r(abIn);
  pHeader->u16Count = r.u16();
  pHeader->u16FirstDelta = r.u16();
  pHeader->u32DateTime = r.u32();
  pHeader->ptFirst = r.point();
  pHeader->ptLast = r.point();
  pHeader->ptLowerLeft = r.point();
  pHeader->ptUpperRight = r.point();
  r.bytes(pHeader->sName, sizeof pHeader->sName);
}

void T_NAV_vEncodeTrack(const TRACK* pTrack, std::span<U8, T_NAV_TRACK_BYTES> abOut) {
  T_NAV_vEncodeTrackHeader(&pTrack->sHeader, abOut.first<T_NAV_TRACK_HEADER_BYTES>());
  LeWriter w(abOut.subspan<T_NAV_TRACK_HEADER_BYTES>());
  for (const TRACK_DELTA_DEPTH_TRIPLE& e : pTrack->aDelta) {
    w.u16(static_cast<U16>(e.x));
    w.u16(static_cast<U16>(e.y));
    w.u16(e.u16Depth);
  }
  w.u16(pTrack->u16Reserved);
}

void T_NAV_vDecodeTrack(std::span<const U8, T_NAV_TRACK_BYTES> abIn, TRACK* pTrack) {
  T_NAV_vDecodeTrackHeader(abIn.first<T_NAV_TRACK_HEADER_BYTES>(), &pTrack->sHeader);
  LeReader r(abIn.subspan<T_NAV_TRACK_HEADER_BYTES>());
  for (TRACK_DELTA_DEPTH_TRIPLE& e : pTrack->aDelta) {
    e.x = static_cast<S16>(r.u16());
    e.y = static_cast<S16>(r.u16());
    e.u16Depth = r.u16();
  }
  pTrack->u16Reserved = r.u16();
}

// --- saved tracks ----------------------------------------------------------------------------

U16 T_NAV_nAddTrack(TRACK* pTrack, U32 u32DateTime, const char* sName, BOOLEAN bOverridePointOfSale) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  U32 u32Slot = 0;
  while (u32Slot < T_NAV_MAX_TRACKS && s_TrackHeader[u32Slot].u16Count != 0) {
    ++u32Slot;
  }
  if (u32Slot == T_NAV_MAX_TRACKS) {
    return T_NAV_NO_ID;
  }

  pTrack->sHeader.u32DateTime = u32DateTime;
  if (sName != nullptr) {
    copyName20(pTrack->sHeader.sName, sName);
  } else {
    std::memset(pTrack->sHeader.sName, 0, sizeof pTrack->sHeader.sName);
    std::snprintf(pTrack->sHeader.sName, sizeof pTrack->sHeader.sName, "%02u",
                  static_cast<unsigned>(u32Slot + 1));
  }
  s_TrackHeader[u32Slot] = pTrack->sHeader;
  T_NAV_NVRAM_vSaveTrack(pTrack, static_cast<U16>(u32Slot), bOverridePointOfSale);

  const U32 u32Style = fetchOr(DBID_SNDS, 0);
  U32 u32Color = fetchOr(DBID_SNRC, 0);
  const U32 u32Visible = fetchOr(DBID_SNDV, 0xFFFFFFFFu);
  if (u32Color == kRandomColor) {
    u32Color = static_cast<U32>(std::rand()) % 15;
  }
  putNibble(styleEntry(u32Slot), u32Slot, u32Style);
  putNibble(colorEntry(u32Slot), u32Slot, u32Color);
  putVisibility(u32Slot, (u32Visible & 0xFF) != 0);
  return static_cast<U16>(u32Slot);
}

void T_NAV_vRenameTrack(U32 u32Slot, const char* sName) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return;
  }
  L_MUTEX_Guard lock(RES_NAV_DATA);
  TRACK* pBody = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Slot));
  if (pBody->sHeader.u16Count == 0 && s_TrackHeader[u32Slot].u16Count != 0) {
    // No body to rename (its file is gone, or was never written in the
    // point-of-sale state): the header alone takes the name, rather
    // than an empty body's header freeing the slot.
    copyName20(s_TrackHeader[u32Slot].sName, sName);
  } else {
    copyName20(pBody->sHeader.sName, sName);
    s_TrackHeader[u32Slot] = pBody->sHeader;
    T_NAV_NVRAM_vSaveTrack(pBody, static_cast<U16>(u32Slot), FALSE);
  }
  T_NAV_NVRAM_vReleaseTrack();
}

void T_NAV_vDeleteTrack(U32 u32Slot, BOOLEAN bOverridePointOfSale) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return;
  }
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (s_TrackHeader[u32Slot].u16Count != 0) {
    T_NAV_NVRAM_vDeleteTrack(static_cast<U16>(u32Slot), bOverridePointOfSale);
  }
  s_TrackHeader[u32Slot] = TRACK_HEADER{};
  putVisibility(u32Slot, true);
}

void T_NAV_vCopyTrackInfo(U32 u32Slot, char* sName, U32 nLimit, U16* pu16Count, U32* pu32DateTime) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return;
  }
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(u32Slot);
  if (sName != nullptr && nLimit > 0) {
    U_WSTRING_vw_strncpy(sName, pHeader->sName, nLimit, FALSE);
    sName[nLimit - 1] = 0;
  }
  if (pu16Count != nullptr) {
    *pu16Count = pHeader->u16Count;
  }
  if (pu32DateTime != nullptr) {
    *pu32DateTime = pHeader->u32DateTime;
  }
}

int T_NAV_nCompareTracks(const void* pA, const void* pB) {
  const U16 u16A = *static_cast<const U16*>(pA);
  const U16 u16B = *static_cast<const U16*>(pB);
  return static_cast<int>(U_WSTRING_s32w_strncmp(s_TrackHeader[u16A].sName, s_TrackHeader[u16B].sName, 0));
}

void T_NAV_vGetTracks(U32* pu32Count, U16* pu16Indexes) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  U32 u32Count = 0;
  for (U32 i = 0; i < T_NAV_MAX_TRACKS; ++i) {
    if (s_TrackHeader[i].u16Count != 0) {
      (void)T_NAV_pGetTrackHeader(i);
      pu16Indexes[u32Count++] = static_cast<U16>(i);
    }
  }
  std::qsort(pu16Indexes, u32Count, sizeof *pu16Indexes, T_NAV_nCompareTracks);
  *pu32Count = u32Count;
}

BOOLEAN T_NAV_bGetTrackVisibility(U32 u32Slot) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return FALSE;
  }
  U32 u32Bits = 0;
  if (!H_DATABASE_bFetchU32(visibilityEntry(u32Slot), &u32Bits, nullptr, nullptr)) {
    return TRUE;
  }
  return (u32Bits & visibilityBit(u32Slot)) != kNoneVisible ? TRUE : FALSE;
}

void T_NAV_vSetTrackVisibility(U32 u32Slot, BOOLEAN bVisible) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return;
  }
  putVisibility(u32Slot, bVisible != FALSE);
}

U32 T_NAV_nGetTrackStyle(U32 u32Slot) {
  U32 u32Entry = 0;
  if (u32Slot >= T_NAV_MAX_TRACKS ||
      !H_DATABASE_bFetchU32(styleEntry(u32Slot), &u32Entry, nullptr, nullptr)) {
    return kStyleMissing;
  }
  return (u32Entry >> nibbleShift(u32Slot)) & 0xFu;
}

BOOLEAN T_NAV_bSetTrackStyle(U32 u32Slot, U32 u32Style) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return FALSE;
  }
  putNibble(styleEntry(u32Slot), u32Slot, u32Style);
  return TRUE;
}

U32 T_NAV_nGetTrackColor(U32 u32Slot) {
  U32 u32Entry = 0;
  if (u32Slot >= T_NAV_MAX_TRACKS ||
      !H_DATABASE_bFetchU32(colorEntry(u32Slot), &u32Entry, nullptr, nullptr)) {
    return kColorMissing;
  }
  return (u32Entry >> nibbleShift(u32Slot)) & 0xFu;
}

BOOLEAN T_NAV_bSetTrackColor(U32 u32Slot, U32 u32Color) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return FALSE;
  }
  putNibble(colorEntry(u32Slot), u32Slot, u32Color);
  return TRUE;
}

TRACK* T_NAV_TWR_pStaticTrack() { return &s_sTrack; }

// --- test seam ---------------------------------------------------------------------------------

void T_NAV_TWR_vResetForTest() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  std::memset(static_cast<void*>(s_Waypoint), 0, sizeof s_Waypoint);
  std::memset(static_cast<void*>(s_Route), 0, sizeof s_Route);
  std::memset(static_cast<void*>(s_TrackHeader), 0, sizeof s_TrackHeader);
  s_nMaxUsedWaypointIndex = 0;
  s_nMaxShareWaypointIndex = 0;
  s_nMinLockWaypointIndex = T_NAV_MAX_WAYPOINTS - 1;
  s_nSeperateWaypointIndex = -1;
  s_nMaxShareRouteIndex = 0;
  s_nMinLockRouteIndex = T_NAV_MAX_ROUTES - 1;
  s_nSeperateRouteIndex = -1;
  s_bDisableShareLockSeperator = FALSE;
}

WAYPOINT* T_NAV_TWR_pWaypointArray() { return &s_Waypoint[0].sWaypoint; }

ROUTE* T_NAV_TWR_pRouteArray() { return s_Route; }

TRACK_HEADER* T_NAV_TWR_pTrackHeaderArray() { return s_TrackHeader; }

// --- icons ---------------------------------------------------------------------------------------

// Entry 71, the position-hold mark, shows the waypoint picture.
const ICON* const g_NAV_Icons_Large[NUM_NAV_ICONS] = {
    &nav_large_waypoint1,
    &nav_large_home1,
    &nav_large_cross1,
    &nav_large_fish1,
    &nav_large_duck1,
    &nav_large_buoy1,
    &nav_large_anchor1,
    &nav_large_airport1,
    &nav_large_camp1,
    &nav_large_danger1,
    &nav_large_gas1,
    &nav_large_rocks1,
    &nav_large_weed1,
    &nav_large_wreck1,
    &nav_large_phone1,
    &nav_large_restaurant1,
    &nav_large_beverage1,
    &nav_large_moor1,
    &nav_large_pier1,
    &nav_large_slip1,
    &nav_large_boatramp1,
    &nav_large_circle,
    &nav_large_diamond,
    &nav_large_flag,
    &nav_large_pattern,
    &nav_large_shower,
    &nav_large_water,
    &nav_large_timber,
    &nav_large_waypoint_recording,
    &nav_large_waypoint_snapshot,
    &nav_large_mob,
    &nav_large_bad_ice_hole,
    &nav_large_bass,
    &nav_large_beach,
    &nav_large_beacon,
    &nav_large_car,
    &nav_large_coast_guard,
    &nav_large_crack_in_ice,
    &nav_large_dam,
    &nav_large_drop_off,
    &nav_large_fine_cross,
    &nav_large_good_catch,
    &nav_large_good_ice_hole,
    &nav_large_grass,
    &nav_large_gravel,
    &nav_large_grouse,
    &nav_large_ice,
    &nav_large_information,
    &nav_large_lobster,
    &nav_large_mackeral,
    &nav_large_mud,
    &nav_large_no_anchor,
    &nav_large_no_horn,
    &nav_large_panfish,
    &nav_large_picnic,
    &nav_large_playground,
    &nav_large_redfish,
    &nav_large_reef_icon,
    &nav_large_restricted_area,
    &nav_large_rock_pile,
    &nav_large_sailfish,
    &nav_large_sand,
    &nav_large_sand_bar,
    &nav_large_striper,
    &nav_large_stump,
    &nav_large_swim_area,
    &nav_large_thin_ice,
    &nav_large_trout,
    &nav_large_turkey,
    &nav_large_water_ski,
    &nav_large_bridge_icon,
    &nav_large_waypoint1,
    &nav_large_ice_walleye,
    &nav_large_ice_pike,
    &nav_large_ice_perch,
    &nav_large_ice_trout,
    &nav_large_ice_crappie,
    &nav_large_ice_fishing,
    &nav_large_snowflake,
    &nav_large_ice_shack,
    &nav_large_snowmobile,
    &nav_large_atv,
    &nav_large_waypoint_ice,
};
