// The navigation-data transfer stream.
#include "navdata/t_nav_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr_space.h"

namespace {

// --- constants ----------------------------------------------------------------

constexpr U32 kHeader = T_NAV_DATA_ITEM_HEADER_BYTES;
constexpr U32 kSegment = T_NAV_DATA_SEGMENT_BYTES;
constexpr U32 kTrackItem = kHeader + T_NAV_TRACK_BYTES;  // 131080
constexpr U32 kOldRoutePoints = 20;
constexpr U32 kOldRouteRecord = 68;
constexpr U32 kV1TrackPairs = 699;
constexpr U32 kV2TrackPairs = 1999;
constexpr U32 kOldTrackPairsAt = 24;  // record offset of the old rings
constexpr U8 kMaxSentIcon = 30;       // the stream without groups knows no later icon
constexpr U8 kHiddenBit = 0x40;

// --- byte helpers ----------------------------------------------------------------

void swap16(U8* p) { std::swap(p[0], p[1]); }
void swap32(U8* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}
U16 le16(const U8* p) { return static_cast<U16>(p[0] | p[1] << 8); }
U32 le32(const U8* p) { return U32{le16(p)} | U32{le16(p + 2)} << 16; }
U16 be16(const U8* p) { return static_cast<U16>(p[0] << 8 | p[1]); }
void putLe16(U8* p, U32 v) {
  p[0] = static_cast<U8>(v);
  p[1] = static_cast<U8>(v >> 8);
}

// The record's length for an item's type and version; 0 for one the unit
// does not take.
U32 recordBytes(U8 u8Type, U8 u8Version) {
  switch (u8Type) {
    case T_NAV_DATA_TYPE_WAYPOINT:
      return T_NAV_WAYPOINT_BYTES;
    case T_NAV_DATA_TYPE_ROUTE:
      return u8Version <= 2 ? kOldRouteRecord : u8Version == 3 ? T_NAV_ROUTE_BYTES : 0;
    case T_NAV_DATA_TYPE_TRACK:
      return u8Version <= 1   ? 8 + 8 + 8 + kV1TrackPairs * 4 + 20
             : u8Version == 2 ? 8 + 8 + 8 + kV2TrackPairs * 4 + 20
             : u8Version == 3 ? T_NAV_TRACK_BYTES
                              : 0;
    default:
      return 0;
  }
}

// The slot image's fields by layout (the slot's status in its first byte).
void reverseSlot(U8* pSlot) {
  switch (pSlot[0] & 0x3F) {
    case T_NAV_SLOT_GROUP_HEADER:
      U_ACCESSORY_vReverseGroupHeader(pSlot);
      break;
    case T_NAV_SLOT_GROUP_BODY:
      U_ACCESSORY_vReverseGroupBody(pSlot);
      break;
    default:
      U_ACCESSORY_vReverseGroupWaypoint(pSlot);
      break;
  }
}

// A version-3 route record's indexes (the count read in host order).
void reverseRoutePoints(U8* pRecord, U32 u32At, U32 u32Max, U32 u32Count) {
  const U32 n = std::min(u32Count, u32Max);
  for (U32 i = 0; i < n; ++i) swap16(pRecord + u32At + 2 * i);
}

// The header fields of a version-3 track record: count, first delta,
// date, first, last, lower-left, upper-right.
void reverseTrackHeader(U8* pRecord) {
  swap16(pRecord);
  swap16(pRecord + 2);
  for (U32 at = 4; at < 40; at += 4) swap32(pRecord + at);
}

// --- sending state ---------------------------------------------------------------------
// The send's and the receive's state is read and written under RES_NAV_DATA
// alone: each entry below takes it (a nested take while its transfer holds
// it), since the link's thread may start a transfer that another thread
// ended.

FILL_BUFFER_STATE s_eFillBufferState = FBS_DONE;
S32 s_nFillIndex = 0;
std::unique_ptr<U8[]> s_pu8FillBuffer;   // the current item in wire form
S32 s_nFillBufferPosition = 0;           // its bytes already handed out
S32 s_nFillBufferLength = 0;             // its length, 0 for none
bool s_bFillLocked = false;              // the send holds RES_NAV_DATA
NAV_DATA_SPACE* s_pFillSpace = nullptr;  // the space a selection's send reads; null: the store

// --- receiving state ---------------------------------------------------------------------

std::unique_ptr<U8[]> s_pu8SaveBuffer;  // the item being reassembled
S32 s_nSaveBufferPosition = 0;          // its bytes held
S32 s_nSaveBufferExpecting = 0;         // bytes still missing; -1 while its size is not known
bool s_bSaveLocked = false;             // the receive holds RES_NAV_DATA
std::vector<U16> s_au16WipeRootSlots;   // the slots of the root the wipe built
std::vector<bool> s_abReceivedSlot;     // slots a received item wrote

// --- old waypoint files --------------------------------------------------------------------

std::unique_ptr<U8[]> s_u8RewriteWaypointFlags;  // highest file version per slot

// --- sending ---------------------------------------------------------------------------

void endSend() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_pu8FillBuffer.reset();
  s_nFillBufferPosition = 0;
  s_nFillBufferLength = 0;
  s_eFillBufferState = FBS_DONE;
  if (s_bFillLocked) {
    s_bFillLocked = false;
    L_MUTEX_Unlock(RES_NAV_DATA);
  }
}

// Writes an item's header in host form.
void putHostHeader(U8* p, U8 u8Type, U16 u16Size, U32 u32Index) {
  p[0] = u8Type;
  p[1] = T_NAV_DATA_VERSION;
  putLe16(p + 2, u16Size);
  putLe16(p + 4, u32Index);
  putLe16(p + 6, 0);
}

void putBe16(U8* p, U32 v) {
  p[0] = static_cast<U8>(v >> 8);
  p[1] = static_cast<U8>(v);
}
void putBe32(U8* p, U32 v) {
  putBe16(p, v >> 16);
  putBe16(p + 2, v);
}

// A whole track straight into wire form (the host form swapped, in one
// pass: the body is the bulk of a send), with the header h and the points
// of track. Entries beyond the count stay in host order, as the swap leaves
// them.
void putTrackWire(U8* p, U32 u32Index, const TRACK_HEADER& h, const TRACK& track) {
  p[0] = T_NAV_DATA_TYPE_TRACK;
  p[1] = T_NAV_DATA_VERSION;
  putBe16(p + 2, 0);
  putBe16(p + 4, u32Index);
  putBe16(p + 6, 0);
  U8* pRecord = p + kHeader;
  std::memcpy(pRecord + 40, h.sName, sizeof h.sName);
  putBe16(pRecord, h.u16Count);
  putBe16(pRecord + 2, h.u16FirstDelta);
  putBe32(pRecord + 4, h.u32DateTime);
  const POINT apt[] = {h.ptFirst, h.ptLast, h.ptLowerLeft, h.ptUpperRight};
  for (U32 i = 0; i < 4; ++i) {
    putBe32(pRecord + 8 + 8 * i, static_cast<U32>(apt[i].x));
    putBe32(pRecord + 12 + 8 * i, static_cast<U32>(apt[i].y));
  }
  const U32 n = std::min<U32>(h.u16Count, T_NAV_TRACK_DELTAS);
  U8* pTriple = pRecord + T_NAV_TRACK_HEADER_BYTES;
  for (U32 i = 0; i < n; ++i, pTriple += 6) {
    const TRACK_DELTA_DEPTH_TRIPLE& e = track.aDelta[i];
    putBe16(pTriple, static_cast<U16>(e.x));
    putBe16(pTriple + 2, static_cast<U16>(e.y));
    putBe16(pTriple + 4, e.u16Depth);
  }
  for (U32 i = n; i < T_NAV_TRACK_DELTAS; ++i, pTriple += 6) {
    const TRACK_DELTA_DEPTH_TRIPLE& e = track.aDelta[i];
    putLe16(pTriple, static_cast<U16>(e.x));
    putLe16(pTriple + 2, static_cast<U16>(e.y));
    putLe16(pTriple + 4, e.u16Depth);
  }
  putLe16(pTriple, track.u16Reserved);
}

// The records a send reads: the store's own, or a selection's space.
const WAYPOINT* fillSlot(U32 u32Index) {
  return s_pFillSpace == nullptr ? &T_NAV_TWR_pWaypointArray()[u32Index]
                                 : T_NAV_pGetWaypointEX(s_pFillSpace, u32Index);
}
const ROUTE* fillRoute(U32 u32Index) {
  return s_pFillSpace == nullptr ? &T_NAV_TWR_pRouteArray()[u32Index]
                                 : T_NAV_pGetRouteEX(s_pFillSpace, u32Index);
}

// A space keeps a track's header only: its points are the store's track of
// the same index, which the header then describes.
bool formTrack(U32 u32Index) {
  const TRACK_HEADER* pStore = T_NAV_pGetTrackHeader(u32Index);  // the store's name in the current form
  const TRACK_HEADER* pHeader =
      s_pFillSpace == nullptr ? pStore : T_NAV_pGetTrackHeaderEX(s_pFillSpace, u32Index);
  if (pHeader == nullptr || pHeader->u16Count == 0) return false;
  const TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Index));
  putTrackWire(s_pu8FillBuffer.get(), u32Index, s_pFillSpace == nullptr ? pTrack->sHeader : *pHeader,
               *pTrack);
  T_NAV_NVRAM_vReleaseTrack();
  s_nFillBufferLength = static_cast<S32>(kTrackItem);
  return true;
}

bool formSlot(U32 u32Index, bool bGroups) {
  const WAYPOINT* pWp = fillSlot(u32Index);
  if (pWp == nullptr) return false;
  const WAYPOINT& wp = *pWp;
  const bool bPoint = wp.u8Status == T_NAV_SLOT_WAYPOINT || wp.u8Status == T_NAV_SLOT_MOB;
  const bool bGroup = wp.u8Status == T_NAV_SLOT_GROUP_HEADER || wp.u8Status == T_NAV_SLOT_GROUP_BODY;
  if (!bPoint && !(bGroups && bGroup)) return false;
  U8* p = s_pu8FillBuffer.get();
  putHostHeader(p, T_NAV_DATA_TYPE_WAYPOINT, T_NAV_DATA_WAYPOINT_ITEM_BYTES, u32Index);
  T_NAV_vEncodeWaypoint(&wp, std::span<U8, T_NAV_WAYPOINT_BYTES>(p + kHeader, T_NAV_WAYPOINT_BYTES));
  if (!bGroups) {
    p[kHeader] &= static_cast<U8>(~kHiddenBit);
    if (p[kHeader + 1] > kMaxSentIcon) p[kHeader + 1] = 0;
  }
  s_nFillBufferLength = T_NAV_DATA_WAYPOINT_ITEM_BYTES;
  return true;
}

bool formRoute(U32 u32Index) {
  const ROUTE* pRoute = fillRoute(u32Index);
  if (pRoute == nullptr) return false;
  const ROUTE& r = *pRoute;
  if ((r.nCount & 0x3FFFFFFFu) == 0 && r.u32DateTime == 0) return false;
  U8* p = s_pu8FillBuffer.get();
  putHostHeader(p, T_NAV_DATA_TYPE_ROUTE, T_NAV_DATA_ROUTE_ITEM_BYTES, u32Index);
  T_NAV_vEncodeRoute(&r, std::span<U8, T_NAV_ROUTE_BYTES>(p + kHeader, T_NAV_ROUTE_BYTES));
  s_nFillBufferLength = T_NAV_DATA_ROUTE_ITEM_BYTES;
  return true;
}

// Forms the next item of the stream in the fill buffer (wire form); false
// once the stream has ended.
bool formNextItem(bool bGroups) {
  for (;;) {
    bool bFormed = false;
    switch (s_eFillBufferState) {
      case FBS_TRACKS:
        if (s_nFillIndex >= static_cast<S32>(T_NAV_MAX_TRACKS)) {
          s_eFillBufferState = FBS_WAYPOINTS;
          s_nFillIndex = 0;
          continue;
        }
        bFormed = formTrack(static_cast<U32>(s_nFillIndex++));
        break;
      case FBS_WAYPOINTS:
        if (s_nFillIndex >= static_cast<S32>(T_NAV_MAX_WAYPOINTS)) {
          s_eFillBufferState = FBS_ROUTES;
          s_nFillIndex = 0;
          continue;
        }
        bFormed = formSlot(static_cast<U32>(s_nFillIndex++), bGroups);
        break;
      case FBS_ROUTES:
        if (s_nFillIndex >= static_cast<S32>(T_NAV_MAX_ROUTES)) {
          s_eFillBufferState = FBS_DONE;
          continue;
        }
        bFormed = formRoute(static_cast<U32>(s_nFillIndex++));
        break;
      case FBS_DONE:
      default:
        return false;
    }
    if (bFormed) {
      // A track is formed in wire form already.
      if (s_eFillBufferState != FBS_TRACKS) T_NAV_DATA_vHostToBigEndian(s_pu8FillBuffer.get());
      s_nFillBufferPosition = 0;
      return true;
    }
  }
}

U32 fillSegment(U8* pu8Buffer, bool bGroups) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (!s_pu8FillBuffer || pu8Buffer == nullptr) return 0;
  U32 u32Placed = 0;
  while (u32Placed < kSegment) {
    if (s_nFillBufferPosition < s_nFillBufferLength) {
      const U32 n =
          std::min(static_cast<U32>(s_nFillBufferLength - s_nFillBufferPosition), kSegment - u32Placed);
      std::memcpy(pu8Buffer + u32Placed, s_pu8FillBuffer.get() + s_nFillBufferPosition, n);
      s_nFillBufferPosition += static_cast<S32>(n);
      u32Placed += n;
    } else if (!formNextItem(bGroups)) {
      s_nFillBufferLength = 0;
      s_nFillBufferPosition = 0;
      break;
    }
  }
  if (u32Placed == 0) endSend();
  return u32Placed;
}

// --- receiving ---------------------------------------------------------------------------

void resetItem() {
  s_nSaveBufferPosition = 0;
  s_nSaveBufferExpecting = 0;
}

void storeItem() {
  const U8* p = s_pu8SaveBuffer.get();
  if (p[0] == T_NAV_DATA_TYPE_WAYPOINT) {
    const U16 u16Index = be16(p + 4);
    if (u16Index < T_NAV_MAX_WAYPOINTS) s_abReceivedSlot[u16Index] = true;
  }
  T_NAV_vConvertAndSaveItem(s_pu8SaveBuffer.get());
  resetItem();
}

// Once the first four bytes of an item are held: its whole length, or 0
// when the item cannot be taken (size 0 but for a version-3 track, or a
// size shorter than the header).
S32 itemLength() {
  const U8* p = s_pu8SaveBuffer.get();
  const U16 u16Size = be16(p + 2);
  if (u16Size == 0) {
    return p[0] == T_NAV_DATA_TYPE_TRACK && p[1] == T_NAV_DATA_VERSION ? static_cast<S32>(kTrackItem) : 0;
  }
  return u16Size < kHeader ? 0 : u16Size;
}

// Releases what is left of the root the wipe built where no received item
// took its slot, then sets the groups up as at start: a received root is
// found, or a new one is built with every received item linked into it.
void setUpGroupsAfterReceive() {
  for (U16 u16Slot : s_au16WipeRootSlots) {
    if (!s_abReceivedSlot[u16Slot]) T_NAV_vFreeGroupSlot(static_cast<U16>(0xC000 | u16Slot));
  }
  T_NAV_TWR_vHashWaypoints();
  T_NAV_GROUP_DATA_vInitGroups();
  // The wipe held the declutter rebuild back; as at start it is free again.
  T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(FALSE);
}

// --- slot byte orders ------------------------------------------------------------------------

void reverseAt(U8* p, std::initializer_list<std::pair<U32, U32>> fields) {
  for (const auto& [at, bytes] : fields) {
    if (bytes == 2) {
      swap16(p + at);
    } else {
      swap32(p + at);
    }
  }
}

}  // namespace

// --- sending ---------------------------------------------------------------------------

void T_NAV_DATA_vFillBufferInit() {
  // The send's hold; a send this task left open already holds one.
  L_MUTEX_LockWait(RES_NAV_DATA);
  if (s_bFillLocked) L_MUTEX_Unlock(RES_NAV_DATA);
  s_bFillLocked = true;
  s_pu8FillBuffer = std::make_unique<U8[]>(T_NAV_DATA_BUFFER_BYTES);
  s_eFillBufferState = FBS_TRACKS;
  s_nFillIndex = 0;
  s_nFillBufferPosition = 0;
  s_nFillBufferLength = 0;
}

U32 T_NAV_DATA_u32FillBufferSegment(U8* pu8Buffer, void* pParam) {
  (void)pParam;
  return fillSegment(pu8Buffer, true);
}

U32 T_NAV_DATA_u32FillNoGroupBufferSegment(U8* pu8Buffer, void* pParam) {
  (void)pParam;
  return fillSegment(pu8Buffer, false);
}

U32 T_NAV_DATA_u32FillSelectedBufferSegment(NAV_DATA_SPACE* pData, U8* pu8Buffer) {
  if (pData == nullptr) return 0;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_pFillSpace = pData;
  const U32 u32Placed = fillSegment(pu8Buffer, true);
  s_pFillSpace = nullptr;
  return u32Placed;
}

void T_NAV_DATA_vFillBufferFree() { endSend(); }

// --- receiving ---------------------------------------------------------------------------

void T_NAV_DATA_vSaveBufferInit() {
  // The wipe first: its end calls out to the menus, which are taken
  // before the store.
  T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
  // The receive's hold; a receive this task left open already holds one.
  L_MUTEX_LockWait(RES_NAV_DATA);
  if (s_bSaveLocked) L_MUTEX_Unlock(RES_NAV_DATA);
  s_bSaveLocked = true;
  s_pu8SaveBuffer = std::make_unique<U8[]>(T_NAV_DATA_BUFFER_BYTES);
  resetItem();
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  // What the wipe left is its new root group: noted, so that the end of
  // the receive can release what no received item took over.
  s_au16WipeRootSlots.clear();
  const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (pSlots[i].u8Status != T_NAV_SLOT_FREE) s_au16WipeRootSlots.push_back(static_cast<U16>(i));
  }
  s_abReceivedSlot.assign(T_NAV_MAX_WAYPOINTS, false);
}

void T_NAV_DATA_vSaveBufferSegment(U32 u32Count, U8* pu8Buffer, void* pParam) {
  (void)pParam;
  if (pu8Buffer == nullptr || u32Count == 0) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (!s_pu8SaveBuffer) return;
  // A block is taken as exactly its count of stream bytes (the link also
  // delivers 128-byte blocks), never more than a segment.
  const S32 nEnd = static_cast<S32>(std::min(u32Count, kSegment));
  U8* pBuf = s_pu8SaveBuffer.get();
  S32 nAt = 0;
  while (nAt < nEnd) {
    const S32 nLeft = nEnd - nAt;
    if (s_nSaveBufferExpecting > 0) {
      const S32 n = std::min(s_nSaveBufferExpecting, nLeft);
      std::memcpy(pBuf + s_nSaveBufferPosition, pu8Buffer + nAt, static_cast<size_t>(n));
      s_nSaveBufferPosition += n;
      s_nSaveBufferExpecting -= n;
      nAt += n;
      if (s_nSaveBufferExpecting == 0) storeItem();
      continue;
    }
    // A new item, or the rest of a header whose size was not yet known.
    const S32 nHeld = s_nSaveBufferExpecting < 0 ? s_nSaveBufferPosition : 0;
    const S32 nTake = std::min(4 - nHeld, nLeft);
    std::memcpy(pBuf + nHeld, pu8Buffer + nAt, static_cast<size_t>(nTake));
    nAt += nTake;
    s_nSaveBufferPosition = nHeld + nTake;
    if (s_nSaveBufferPosition < 4) {
      s_nSaveBufferExpecting = -1;
      return;
    }
    const S32 nLength = itemLength();
    if (nLength == 0) {
      // No length to go by: the rest of the block cannot be placed.
      resetItem();
      return;
    }
    s_nSaveBufferExpecting = nLength - s_nSaveBufferPosition;
  }
}

void T_NAV_DATA_vSaveBufferFree() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (!s_pu8SaveBuffer) return;
  setUpGroupsAfterReceive();
  T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  if (s_bSaveLocked) {
    s_bSaveLocked = false;
    L_MUTEX_Unlock(RES_NAV_DATA);
  }
  s_pu8SaveBuffer.reset();
  resetItem();
  s_au16WipeRootSlots.clear();
  s_abReceivedSlot.clear();
}

// --- item conversions ----------------------------------------------------------------

void T_NAV_DATA_vHostToBigEndian(U8* pSource) {
  if (pSource == nullptr) return;
  swap16(pSource + 2);
  swap16(pSource + 4);
  U8* pRecord = pSource + kHeader;
  switch (pSource[0]) {
    case T_NAV_DATA_TYPE_WAYPOINT:
      reverseSlot(pRecord);
      break;
    case T_NAV_DATA_TYPE_ROUTE:
      reverseRoutePoints(pRecord, 28, T_NAV_MAX_ROUTE_POINTS, le32(pRecord) & 0x3FFFFFFFu);
      swap32(pRecord);
      swap32(pRecord + 4);
      break;
    case T_NAV_DATA_TYPE_TRACK: {
      const U32 n = std::min<U32>(le16(pRecord), T_NAV_TRACK_DELTAS);
      for (U32 i = 0; i < n; ++i) {
        U8* pTriple = pRecord + T_NAV_TRACK_HEADER_BYTES + 6 * i;
        swap16(pTriple);
        swap16(pTriple + 2);
        swap16(pTriple + 4);
      }
      reverseTrackHeader(pRecord);
      break;
    }
    default:
      break;
  }
}

void T_NAV_DATA_vBigEndianToHost(NAV_DATA_STRUCTURE_HEADER* pHeader, U8* pSource) {
  if (pSource == nullptr) return;
  swap16(pSource + 2);
  swap16(pSource + 4);
  U8* pRecord = pSource + kHeader;
  const U8 u8Version = pSource[1];
  const U16 u16Size = le16(pSource + 2);
  const U32 u32Record = recordBytes(pSource[0], u8Version);
  // The item's length as received: a version-3 track comes with size 0.
  const U32 u32Have =
      u16Size == 0 && pSource[0] == T_NAV_DATA_TYPE_TRACK && u8Version == 3 ? kTrackItem : u16Size;
  bool bTaken = u32Record != 0 && u32Have >= kHeader + u32Record;
  if (bTaken) {
    switch (pSource[0]) {
      case T_NAV_DATA_TYPE_WAYPOINT: {
        const U8 u8Status = pRecord[0] & 0x3F;
        if (u8Status != T_NAV_SLOT_GROUP_HEADER && u8Status != T_NAV_SLOT_GROUP_BODY && u8Version > 3) {
          bTaken = false;
        } else {
          reverseSlot(pRecord);
        }
        break;
      }
      case T_NAV_DATA_TYPE_ROUTE:
        swap32(pRecord);
        swap32(pRecord + 4);
        if (u8Version <= 2) {
          reverseRoutePoints(pRecord, 8, kOldRoutePoints, le32(pRecord) & 0x3FFFFFFFu);
        } else {
          reverseRoutePoints(pRecord, 28, T_NAV_MAX_ROUTE_POINTS, le32(pRecord) & 0x3FFFFFFFu);
        }
        break;
      case T_NAV_DATA_TYPE_TRACK:
        if (u8Version <= 2) {
          swap16(pRecord);
          swap16(pRecord + 2);
          for (U32 at = 4; at < kOldTrackPairsAt; at += 4) swap32(pRecord + at);
          const U32 u32Pairs = u8Version == 2 ? kV2TrackPairs : kV1TrackPairs;
          const U32 n = std::min<U32>(le16(pRecord), u32Pairs);
          for (U32 i = 0; i < n; ++i) {
            swap16(pRecord + kOldTrackPairsAt + 4 * i);
            swap16(pRecord + kOldTrackPairsAt + 4 * i + 2);
          }
        } else {
          reverseTrackHeader(pRecord);
          const U32 n = std::min<U32>(le16(pRecord), T_NAV_TRACK_DELTAS);
          for (U32 i = 0; i < n; ++i) {
            U8* pTriple = pRecord + T_NAV_TRACK_HEADER_BYTES + 6 * i;
            swap16(pTriple);
            swap16(pTriple + 2);
            swap16(pTriple + 4);
          }
        }
        break;
      default:
        bTaken = false;
        break;
    }
  }
  if (!bTaken) pSource[0] = T_NAV_DATA_TYPE_NONE;
  if (pHeader != nullptr) {
    pHeader->u8Type = pSource[0];
    pHeader->u8Version = u8Version;
    pHeader->u16Size = u16Size;
    pHeader->u16Index = le16(pSource + 4);
    pHeader->u16Reserved = le16(pSource + 6);
  }
}

int T_NAV_DATA_nConvertRecord(void* pDestHeader, void* pDestData, const U8* pSource) {
  if (pSource == nullptr) return 0;
  const U8 u8Type = pSource[0];
  const U8 u8Version = pSource[1];
  const U8* pRecord = pSource + kHeader;
  auto putHeader = [&](U8 u8OutType, U8 u8OutVersion, U16 u16Size) {
    if (pDestHeader == nullptr) return;
    auto* pOut = static_cast<NAV_DATA_STRUCTURE_HEADER*>(pDestHeader);
    pOut->u8Type = u8OutType;
    pOut->u8Version = u8OutVersion;
    pOut->u16Size = u16Size;
    pOut->u16Index = le16(pSource + 4);
    pOut->u16Reserved = le16(pSource + 6);
  };
  switch (u8Type) {
    case T_NAV_DATA_TYPE_WAYPOINT:
      putHeader(u8Type, T_NAV_DATA_VERSION, T_NAV_DATA_WAYPOINT_ITEM_BYTES);
      if (pDestData != nullptr) {
        T_NAV_vDecodeWaypoint(std::span<const U8, T_NAV_WAYPOINT_BYTES>(pRecord, T_NAV_WAYPOINT_BYTES),
                              static_cast<WAYPOINT*>(pDestData));
      }
      return T_NAV_WAYPOINT_BYTES;
    case T_NAV_DATA_TYPE_ROUTE: {
      putHeader(u8Type, T_NAV_DATA_VERSION, T_NAV_DATA_ROUTE_ITEM_BYTES);
      auto* pRoute = static_cast<ROUTE*>(pDestData);
      if (pRoute == nullptr) return T_NAV_ROUTE_BYTES;
      if (u8Version >= 3) {
        T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES>(pRecord, T_NAV_ROUTE_BYTES), pRoute);
        return T_NAV_ROUTE_BYTES;
      }
      pRoute->nCount = le32(pRecord) & 0x3FFFFFFFu;  // its hide and share bits stay
      pRoute->u32DateTime = le32(pRecord + 4);
      std::memcpy(pRoute->sName, pRecord + 48, sizeof pRoute->sName);
      for (U32 i = 0; i < T_NAV_MAX_ROUTE_POINTS; ++i) {
        pRoute->anWaypoint[i] = i < kOldRoutePoints ? le16(pRecord + 8 + 2 * i) : 0;
      }
      return T_NAV_ROUTE_BYTES;
    }
    case T_NAV_DATA_TYPE_TRACK: {
      putHeader(u8Type, T_NAV_DATA_VERSION, 0);
      auto* pTrack = static_cast<TRACK*>(pDestData);
      if (pTrack == nullptr) return T_NAV_TRACK_BYTES;
      if (u8Version >= 3) {
        T_NAV_vDecodeTrack(std::span<const U8, T_NAV_TRACK_BYTES>(pRecord, T_NAV_TRACK_BYTES), pTrack);
        return T_NAV_TRACK_BYTES;
      }
      // An old ring is unrolled: entry i of the new ring is the i-th step
      // from the old first delta on.
      const U32 u32Ring = u8Version == 2 ? kV2TrackPairs : kV1TrackPairs;
      const U32 u32NameAt = kOldTrackPairsAt + u32Ring * 4;
      TRACK_HEADER& h = pTrack->sHeader;
      h.u16Count = le16(pRecord);
      const U32 u32OldFirst = le16(pRecord + 2);
      h.u16FirstDelta = 0;
      h.u32DateTime = le32(pRecord + 4);
      h.ptFirst = POINT{static_cast<S32>(le32(pRecord + 8)), static_cast<S32>(le32(pRecord + 12))};
      h.ptLast = POINT{static_cast<S32>(le32(pRecord + 16)), static_cast<S32>(le32(pRecord + 20))};
      h.ptLowerLeft = h.ptFirst;
      h.ptUpperRight = h.ptFirst;
      std::memcpy(h.sName, pRecord + u32NameAt, sizeof h.sName);
      POINT pt = h.ptFirst;
      const U32 n = std::min<U32>(h.u16Count, u32Ring);
      for (U32 i = 0; i < n; ++i) {
        const U8* pPair = pRecord + kOldTrackPairsAt + 4 * ((u32OldFirst + i) % u32Ring);
        const S16 dx = static_cast<S16>(le16(pPair));
        const S16 dy = static_cast<S16>(le16(pPair + 2));
        pTrack->aDelta[i] = TRACK_DELTA_DEPTH_TRIPLE{dx, dy, 0};
        S64 x = S64{pt.x} + dx;
        if (x >= T_NAV_MERCATOR_MAX_X + 1) {
          x -= NV_CIRCUMFERENCE_X;
        } else if (x < -S64{T_NAV_MERCATOR_MAX_X}) {
          x += NV_CIRCUMFERENCE_X;
        }
        pt = POINT{static_cast<S32>(x), T_NAV_s32ClampY(S64{pt.y} + dy)};
        h.ptLowerLeft = POINT{std::min(h.ptLowerLeft.x, pt.x), std::min(h.ptLowerLeft.y, pt.y)};
        h.ptUpperRight = POINT{std::max(h.ptUpperRight.x, pt.x), std::max(h.ptUpperRight.y, pt.y)};
      }
      return T_NAV_TRACK_BYTES;
    }
    default:
      putHeader(u8Type, 0, 0);
      return 0;
  }
}

// --- old waypoint files at start -------------------------------------------------------

void T_NAV_DATA_vFixBadStaymarkIcon(U16 u16Index, U8 u8Version, WAYPOINT* pWaypt) {
  (void)pWaypt;
  if (u16Index >= T_NAV_MAX_WAYPOINTS) return;
  if (!s_u8RewriteWaypointFlags) s_u8RewriteWaypointFlags = std::make_unique<U8[]>(T_NAV_MAX_WAYPOINTS);
  U8& u8Seen = s_u8RewriteWaypointFlags[u16Index];
  u8Seen = std::max(u8Seen, u8Version);
}

void T_NAV_DATA_vRewriteFlaggedWaypoints(WAYPOINT* pWaypoints) {
  if (!s_u8RewriteWaypointFlags) return;
  if (pWaypoints != nullptr) {
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const U8 u8Version = s_u8RewriteWaypointFlags[i];
      const U8 u8Status = pWaypoints[i].u8Status;
      if (u8Version != 0 && u8Version != T_NAV_DATA_VERSION && u8Status != T_NAV_SLOT_FREE &&
          u8Status != T_NAV_SLOT_TEMPORARY) {
        T_NAV_NVRAM_vSaveWaypoint(&pWaypoints[i], static_cast<U16>(i), TRUE);
      }
    }
  }
  s_u8RewriteWaypointFlags.reset();
}

// --- comparison and byte helpers ----------------------------------------------------------

BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK_HEADER* pTrack1, const TRACK_HEADER* pTrack2) {
  if (pTrack1 == nullptr || pTrack2 == nullptr) return FALSE;
  const TRACK_HEADER& a = *pTrack1;
  const TRACK_HEADER& b = *pTrack2;
  auto same = [](POINT p, POINT q) { return p.x == q.x && p.y == q.y; };
  if (!same(a.ptFirst, b.ptFirst) || !same(a.ptLast, b.ptLast) || !same(a.ptLowerLeft, b.ptLowerLeft) ||
      !same(a.ptUpperRight, b.ptUpperRight) || a.u16Count != b.u16Count ||
      a.u16FirstDelta != b.u16FirstDelta || a.u32DateTime != b.u32DateTime) {
    return FALSE;
  }
  // The fields need not end in a zero: compare copies that do.
  char acA[sizeof a.sName + 2] = {};
  char acB[sizeof b.sName + 2] = {};
  std::memcpy(acA, a.sName, sizeof a.sName);
  std::memcpy(acB, b.sName, sizeof b.sName);
  return U_WSTRING_s32w_strncmp(acA, acB, sizeof a.sName) == 0 ? TRUE : FALSE;
}

int T_NAV_DATA_nSplitString(char* pTemplate, char** pStringMarkers, int nMaxMessage, int nMaxStrings) {
  if (pTemplate == nullptr || pStringMarkers == nullptr) return 0;
  pStringMarkers[0] = pTemplate;
  int nParts = 1;
  if (nMaxStrings < 2 || nMaxMessage < 1) return nParts;
  for (int i = 0; i < nMaxMessage && pTemplate[i] != 0; ++i) {
    if (pTemplate[i] != '#') continue;
    pTemplate[i] = 0;
    pStringMarkers[nParts++] = pTemplate + i + 1;
    if (nParts >= nMaxStrings) break;
  }
  return nParts;
}

U16 U_ACCESSORY_vExtractBigendianU16(U8* pu8Buffer) { return pu8Buffer == nullptr ? 0 : be16(pu8Buffer); }

U32 U_ACCESSORY_vExtractBigendianU32(U8* pu8Buffer) {
  return pu8Buffer == nullptr ? 0 : U32{be16(pu8Buffer)} << 16 | be16(pu8Buffer + 2);
}

void U_ACCESSORY_vReverseGroupWaypoint(U8* pu8Slot) {
  if (pu8Slot != nullptr) reverseAt(pu8Slot, {{2, 2}, {4, 4}, {8, 4}, {12, 4}});
}

void U_ACCESSORY_vReverseGroupHeader(U8* pu8Slot) {
  if (pu8Slot != nullptr) reverseAt(pu8Slot, {{2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 2}, {14, 2}});
}

void U_ACCESSORY_vReverseGroupBody(U8* pu8Slot) {
  if (pu8Slot == nullptr) return;
  for (U32 at = 2; at < T_NAV_WAYPOINT_BYTES; at += 2) swap16(pu8Slot + at);
}
