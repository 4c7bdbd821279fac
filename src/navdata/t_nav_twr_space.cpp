// Navigation data spaces and the import buffer: their arrays, the twins of
// the store's getters and operations, finders, the import fill and the
// comparisons.
#include "navdata/t_nav_twr_space.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/h_memory.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_group_data_space.h"

namespace {

// The "no index" answer: every adder, allocator and finder here returns it on failure, and a group
// chain walk stops when it meets it.
constexpr U16 kNone = T_NAV_NO_ID;
// A group id is this value ORed with the slot index, so slot 12 comes back as 0xC00C from
// allocation and from the root-id lookup.
constexpr U16 kGroupBase = 0xC000;
// The highest index of the import buffer's slot array, the upper bound checked when a group id or
// the fill index picks a slot there.
constexpr U32 kLastSlot = T_NAV_MAX_WAYPOINTS - 1;

// A slot handed out as a group slot: the store keeps both layouts in one
// array of waypoint-sized slots, and so does every space.
static_assert(sizeof(GROUP_SLOT) <= sizeof(WAYPOINT), "a group slot fits a waypoint slot");

// Zero-initialised, so until T_NAV_vInitializeNavDataBuffer runs its arrays are null and its
// counts 0, and every space getter answers null for it.
NAV_DATA_SPACE s_SelectNavData{};  // the selected data space
NAV_DATA_SPACE* const s_pSelectNavData = &s_SelectNavData;

// The import buffer.
WAYPOINT* s_pWaypoint_MMC = nullptr;
// The import buffer keeps no counts: its getters bound indexes by the T_NAV_MAX_* sizes and check
// each array for null.
ROUTE* s_pRoute_MMC = nullptr;
TRACK_HEADER* s_pTrackHeader_MMC = nullptr;
// The fill index: the slot the next imported record is written to. Init and free reset it to 0,
// root replacement raises it to at least 1, and only the setter moves it otherwise.
S32 s_nMaxUsedWaypointIndex_MMC = 0;

// On success each element is value-initialised before use; a refused allocation comes back null
// and the caller's count logic has to handle it.
template <typename T>
T* allocCleared(U32 u32Count) {
  T* p = static_cast<T*>(H_MEMORY_pvMallocNoWait(u32Count * static_cast<U32>(sizeof(T))));
  if (p != nullptr) std::fill_n(p, u32Count, T{});
  return p;
}

// Nulling the pointer after the free lets the getters' null checks see that the array is gone, and
// lets a second init or free start from a known state.
template <typename T>
void release(T*& p) {
  H_MEMORY_vFree(p);
  p = nullptr;
}

// Temporary waypoints count as waypoints for adding and for the exists test, but isFindableStatus
// leaves them out, so the finder never returns one.
bool isWaypointStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_TEMPORARY || u8Status == T_NAV_SLOT_MOB;
}
bool isFindableStatus(U8 u8Status) { return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_MOB; }
// The allocated status is included, so a slot just taken by T_NAV_nAllocGroupSlotEX can already be
// fetched or freed as a group slot before any record is set in it.
bool isGroupSlotStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY ||
         u8Status == T_NAV_SLOT_GROUP_ALLOCATED;
}
// A route with no points but a non-zero date still counts as taken, so neither the route finders
// nor the deleters treat it as free.
bool routeInUse(const ROUTE& r) { return r.nCount != 0 || r.u32DateTime != 0; }

// The count is capped at the array size and a null array gives 0, so a descriptor that claims more
// slots than were allocated still can't index past the array.
U32 slotCount(const NAV_DATA_SPACE* p) {
  return p->pWaypoint == nullptr ? 0 : std::min<U32>(p->u16WaypointCount, T_NAV_MAX_WAYPOINTS);
}
U32 routeCount(const NAV_DATA_SPACE* p) {
  return p->pRoute == nullptr ? 0 : std::min<U32>(p->u16RouteCount, T_NAV_MAX_ROUTES);
}
U32 trackCount(const NAV_DATA_SPACE* p) {
  return p->pTrackHeader == nullptr ? 0 : std::min<U32>(p->u16TrackCount, T_NAV_MAX_TRACKS);
}

// These three are the only bounds checks on space indexes: any index at or above the capped count
// gives null.
WAYPOINT* spaceSlot(NAV_DATA_SPACE* p, U32 u32Slot) {
  return u32Slot < slotCount(p) ? &p->pWaypoint[u32Slot] : nullptr;
}
ROUTE* spaceRoute(NAV_DATA_SPACE* p, U32 u32Route) {
  return u32Route < routeCount(p) ? &p->pRoute[u32Route] : nullptr;
}
TRACK_HEADER* spaceTrack(NAV_DATA_SPACE* p, U32 u32Track) {
  return u32Track < trackCount(p) ? &p->pTrackHeader[u32Track] : nullptr;
}

// The static_assert above guarantees that a group slot laid over a waypoint-sized slot stays
// within it.
GROUP_SLOT* asGroupSlot(WAYPOINT* pSlot) { return reinterpret_cast<GROUP_SLOT*>(pSlot); }

// The slot a group id names (0xCFFF: 2999), -1 for no group id.
S32 groupSlotIndex(U16 u16Id) {
  // Only ids the store classes as group ids give an index. A plain waypoint index gives -1, so the
  // group getters and setters here refuse it.
  return T_NAV_eGetIdKind(u16Id) == NAV_ID_GROUP ? T_NAV_s32GetIdIndex(u16Id) : -1;
}

// The store's collection run over a space, from the store's root group id
// (the id a space's tree is built at).
void collect(NAV_DATA_SPACE* p) {
  // The adders call this when a space is full, but they still return kNone afterwards, so it is
  // the caller's next attempt that can use the freed slots.
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(p, T_NAV_GROUP_DATA_nGetRootGroup());
}

// Names compared in the current language's form, on copies that end in a
// zero whatever the fields hold.
bool sameText(const char* pA, const char* pB, size_t nField) {
  // The buffers hold 42 bytes, so nField must be at most 40 for each copy to keep two trailing
  // zero bytes as its end.
  char acA[2 * 20 + 2] = {};
  char acB[2 * 20 + 2] = {};
  std::memcpy(acA, pA, nField);
  std::memcpy(acB, pB, nField);
  return U_WSTRING_s32w_strncmp(acA, acB, static_cast<U32>(nField)) == 0;
}

// The root group's name as a header stores it.
std::array<char, 12> homeName() {
  // Only the first 12 bytes of the localised name are kept, the width the root test compares
  // against a header's name.
  char acName[2 * 12 + 2] = {};
  U_WSTRING_vw_strncpy(acName, Home[nCurrentLanguage()], 12, FALSE);
  std::array<char, 12> name{};
  std::memcpy(name.data(), acName, name.size());
  return name;
}

// The lowest root header among the slots, -1 for none.
S32 findRoot(WAYPOINT* pSlots, U32 u32Count) {
  if (pSlots == nullptr) return -1;
  const std::array<char, 12> home = homeName();
  for (U32 i = 0; i < u32Count; ++i) {
    if (pSlots[i].u8Status != T_NAV_SLOT_GROUP_HEADER) continue;
    GROUP_HEADER h{};
    std::memcpy(&h, &pSlots[i], sizeof h);
    if (h.u16ParentIndex == kNone && sameText(h.sName, home.data(), home.size())) return static_cast<S32>(i);
  }
  return -1;
}

// A name taken from 8-bit text: widened in a wide language within the
// limit, else copied within the field less its end.
void nameFrom8Bit(char* pField, U32 u32Field, const char* sName, U32 u32WideLimit) {
  // The whole field is cleared first, so either copy ends in zeros. The wide copy is given at most
  // two bytes less than the field: for a 16-byte field and a limit of 18 it gets min(18, 14) = 14.
  std::memset(pField, 0, u32Field);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    U_WSTRING_vAscii2Unicode(pField, sName, std::min(u32WideLimit, u32Field - 2), TRUE);
  } else {
    std::memcpy(pField, sName, strnlen(sName, u32Field - 1));
  }
}

// Waypoint records equal byte for byte in their file image.
bool sameRecord(const WAYPOINT& a, const WAYPOINT& b) {
  // The comparison is on the encoded images rather than the structs, so only what the encoder
  // writes takes part.
  std::array<U8, T_NAV_WAYPOINT_BYTES> abA{};
  std::array<U8, T_NAV_WAYPOINT_BYTES> abB{};
  T_NAV_vEncodeWaypoint(&a, abA);
  T_NAV_vEncodeWaypoint(&b, abB);
  return abA == abB;
}

const WAYPOINT* waypointOf(WAYPOINT* pSlot) {
  // Free and group slots give null here, which the route comparison reads as "names no waypoint".
  return pSlot != nullptr && isWaypointStatus(pSlot->u8Status) ? pSlot : nullptr;
}

}  // namespace

// --- the selected data space and the import buffer ---------------------------------------

void T_NAV_vInitializeNavDataBuffer() {
  // Freeing first lets a second call replace the arrays without leaking them. Each of the three
  // allocations can fail on its own, so one array may be present while another is null.
  NAV_DATA_SPACE& s = *s_pSelectNavData;
  release(s.pTrackHeader);
  release(s.pWaypoint);
  release(s.pRoute);
  s.pTrackHeader = allocCleared<TRACK_HEADER>(T_NAV_MAX_TRACKS);
  s.pWaypoint = allocCleared<WAYPOINT>(T_NAV_MAX_WAYPOINTS);
  s.pRoute = allocCleared<ROUTE>(T_NAV_MAX_ROUTES);
  // An array the heap refused has no indexes at all.
  s.u16WaypointCount = s.pWaypoint != nullptr ? T_NAV_MAX_WAYPOINTS : 0;
  s.u16RouteCount = s.pRoute != nullptr ? T_NAV_MAX_ROUTES : 0;
  s.u16TrackCount = s.pTrackHeader != nullptr ? T_NAV_MAX_TRACKS : 0;
}

// The counts drop to 0 along with the pointers. The descriptor itself stays valid, so
// T_NAV_nGetSelectNavDataSpace keeps returning a usable, empty space.
void T_NAV_vFreeNavDataBuffer() {
  NAV_DATA_SPACE& s = *s_pSelectNavData;
  release(s.pTrackHeader);
  release(s.pWaypoint);
  release(s.pRoute);
  s.u16WaypointCount = 0;
  s.u16RouteCount = 0;
  s.u16TrackCount = 0;
}

// Always the same object, whether or not its arrays are allocated.
NAV_DATA_SPACE* T_NAV_nGetSelectNavDataSpace() { return s_pSelectNavData; }

// The fill index is reset before the old arrays go, so a fill starts at slot 0 with cleared
// arrays.
void T_NAV_vInitializeImportingBuffer() {
  s_nMaxUsedWaypointIndex_MMC = 0;
  release(s_pWaypoint_MMC);
  release(s_pRoute_MMC);
  release(s_pTrackHeader_MMC);
  s_pWaypoint_MMC = allocCleared<WAYPOINT>(T_NAV_MAX_WAYPOINTS);
  s_pRoute_MMC = allocCleared<ROUTE>(T_NAV_MAX_ROUTES);
  s_pTrackHeader_MMC = allocCleared<TRACK_HEADER>(T_NAV_MAX_TRACKS);
}

void T_NAV_vFreeImportingBuffer() {
  s_nMaxUsedWaypointIndex_MMC = 0;
  release(s_pWaypoint_MMC);
  release(s_pRoute_MMC);
  release(s_pTrackHeader_MMC);
}

// Any value is accepted, negative or past the array. The readers check it: the waypoint fill
// refuses a negative index and the group getter refuses anything outside 0 to kLastSlot.
void T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(S32 nIndex) { s_nMaxUsedWaypointIndex_MMC = nIndex; }
S32 T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC() { return s_nMaxUsedWaypointIndex_MMC; }

// --- twins -----------------------------------------------------------------------------------------

ROUTE* T_NAV_pGetRouteEX(NAV_DATA_SPACE* pData, U32 nIndex) {
  // Each twin follows the same rule: a null space runs the store's own operation, and a space runs
  // a local version bounded by that space's counts.
  return pData == nullptr ? T_NAV_pGetRoute(nIndex) : spaceRoute(pData, nIndex);
}

TRACK_HEADER* T_NAV_pGetTrackHeaderEX(NAV_DATA_SPACE* pData, U32 nIndex) {
  return pData == nullptr ? T_NAV_pGetTrackHeader(nIndex) : spaceTrack(pData, nIndex);
}

// slotIndex is a group id, not a raw index. A slot that holds a waypoint or is free gives null
// even when its index is in range.
GROUP_SLOT* T_NAV_pGetGroupSlotEX(NAV_DATA_SPACE* pData, U16 slotIndex) {
  if (pData == nullptr) return T_NAV_pGetGroupSlot(slotIndex);
  const S32 s32Slot = groupSlotIndex(slotIndex);
  WAYPOINT* pSlot = s32Slot < 0 ? nullptr : spaceSlot(pData, static_cast<U32>(s32Slot));
  return pSlot != nullptr && isGroupSlotStatus(pSlot->u8Status) ? asGroupSlot(pSlot) : nullptr;
}

// bNotShared plays no part in a space: the lowest free slot is taken, cleared and marked
// allocated. With none free the collection runs, but this call still answers kNone.
U16 T_NAV_nAllocGroupSlotEX(NAV_DATA_SPACE* pData, BOOLEAN bNotShared) {
  if (pData == nullptr) return T_NAV_nAllocGroupSlot(bNotShared);
  for (U32 i = 0; i < slotCount(pData); ++i) {
    if (pData->pWaypoint[i].u8Status != T_NAV_SLOT_FREE) continue;
    pData->pWaypoint[i] = WAYPOINT{};
    pData->pWaypoint[i].u8Status = T_NAV_SLOT_GROUP_ALLOCATED;
    return static_cast<U16>(kGroupBase | i);
  }
  collect(pData);
  return kNone;
}

void T_NAV_vFreeGroupSlotEX(NAV_DATA_SPACE* pData, U16 slotIndex) {
  if (pData == nullptr) {
    T_NAV_vFreeGroupSlot(slotIndex);
    return;
  }
  // The not-shared root body id is never freed in a space. Other ids clear their slot only when it
  // holds group status, so a waypoint slot can't be cleared through a group id.
  if (slotIndex == T_NAV_ROOT_NOT_SHARED_BODY_ID) return;
  const S32 s32Slot = groupSlotIndex(slotIndex);
  WAYPOINT* pSlot = s32Slot < 0 ? nullptr : spaceSlot(pData, static_cast<U32>(s32Slot));
  if (pSlot != nullptr && isGroupSlotStatus(pSlot->u8Status)) *pSlot = WAYPOINT{};
}

BOOLEAN T_NAV_bSetGroupSlotEX(NAV_DATA_SPACE* pData, U16 slotIndex, GROUP_SLOT* pGroupSlot) {
  if (pData == nullptr) return T_NAV_bSetGroupSlot(slotIndex, pGroupSlot);
  // The target slot's current status isn't checked, so a waypoint there is overwritten. The slot
  // is cleared first, so bytes past the group slot's size don't keep old data.
  if (pGroupSlot == nullptr || slotIndex == T_NAV_ROOT_NOT_SHARED_BODY_ID) return FALSE;
  const U8 u8Status = pGroupSlot->sHeader.u8Status;
  if (u8Status != T_NAV_SLOT_GROUP_HEADER && u8Status != T_NAV_SLOT_GROUP_BODY) return FALSE;
  const S32 s32Slot = groupSlotIndex(slotIndex);
  WAYPOINT* pSlot = s32Slot < 0 ? nullptr : spaceSlot(pData, static_cast<U32>(s32Slot));
  if (pSlot == nullptr) return FALSE;
  *pSlot = WAYPOINT{};
  std::memcpy(static_cast<void*>(pSlot), pGroupSlot, sizeof *pGroupSlot);
  return TRUE;
}

U16 T_NAV_u16WaypointAddEX(NAV_DATA_SPACE* pData, WAYPOINT* pWaypoint, BOOLEAN bImport) {
  if (pData == nullptr) return T_NAV_u16WaypointAdd(pWaypoint, bImport, FALSE);
  // Group records are refused. The answer is a plain slot index with no group base, unlike group
  // allocation.
  if (pWaypoint == nullptr || !isWaypointStatus(pWaypoint->u8Status)) return kNone;
  for (U32 i = 0; i < slotCount(pData); ++i) {
    if (pData->pWaypoint[i].u8Status != T_NAV_SLOT_FREE) continue;
    pData->pWaypoint[i] = *pWaypoint;
    if (!bImport) T_NAV_TWR_vPutNameInStoredForm(&pData->pWaypoint[i]);
    return static_cast<U16>(i);
  }
  collect(pData);
  return kNone;
}

U16 T_NAV_nAddWaypointEX(NAV_DATA_SPACE* pData, WAYPOINT* pWaypoint, BOOLEAN bImport) {
  if (pData == nullptr) return T_NAV_nAddWaypoint(pWaypoint, bImport);
  return T_NAV_u16WaypointAddEX(pData, pWaypoint, bImport);
}

BOOLEAN T_NAV_bDeleteWaypointEX(NAV_DATA_SPACE* pData, U32 nIndex, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) return T_NAV_bDeleteWaypoint(nIndex, bOverridePointOfSale);
  WAYPOINT* pSlot = spaceSlot(pData, nIndex);
  // Any slot in use is cleared, group slots included, not only waypoints.
  if (pSlot != nullptr && pSlot->u8Status != T_NAV_SLOT_FREE) *pSlot = WAYPOINT{};
  return FALSE;
}

BOOLEAN T_NAV_bWaypointsExistEX(NAV_DATA_SPACE* pData) {
  if (pData == nullptr) return T_NAV_bWaypointsExist();
  for (U32 i = 0; i < slotCount(pData); ++i) {
    // Stops at the first slot holding a waypoint, temporary or MOB.
    if (isWaypointStatus(pData->pWaypoint[i].u8Status)) return TRUE;
  }
  return FALSE;
}

U16 T_NAV_TWR_u16FindWaypointEX(NAV_DATA_SPACE* pData, WAYPOINT* pWaypoint) {
  if (pData == nullptr) return T_NAV_GROUP_u16FindWaypoint(pWaypoint);
  if (pWaypoint == nullptr) return kNone;
  for (U32 i = 0; i < slotCount(pData); ++i) {
    const WAYPOINT& wp = pData->pWaypoint[i];
    // The upward scan returns the lowest match. The equality test itself is
    // T_NAV_bWaypointCompare.
    if (isFindableStatus(wp.u8Status) && T_NAV_bWaypointCompare(&wp, pWaypoint)) return static_cast<U16>(i);
  }
  return kNone;
}

U16 T_NAV_nAddTrackEX(NAV_DATA_SPACE* pData, TRACK* pTrack, U32 u32DateTime, char* sName,
                      BOOLEAN bOverridePointOfSale, U16 u16TrackIndex) {
  if (pData == nullptr) return T_NAV_nAddTrack(pTrack, u32DateTime, sName, bOverridePointOfSale);
  if (pTrack == nullptr) return kNone;
  const U32 nTracks = trackCount(pData);
  // Collection runs only when every header holds points, and it doesn't choose the index: the
  // header at u16TrackIndex is overwritten whatever it holds.
  if (nTracks > 0 && std::all_of(pData->pTrackHeader, pData->pTrackHeader + nTracks,
                                 [](const TRACK_HEADER& h) { return h.u16Count != 0; })) {
    collect(pData);
  }
  TRACK_HEADER* pHeader = spaceTrack(pData, u16TrackIndex);
  if (pHeader == nullptr) return kNone;
  *pHeader = pTrack->sHeader;
  pHeader->u32DateTime = u32DateTime;
  if (sName != nullptr) {
    nameFrom8Bit(pHeader->sName, sizeof pHeader->sName, sName, 18);
  } else {
    std::memset(pHeader->sName, 0, sizeof pHeader->sName);
    // Without a name the header gets the index plus one in at least two digits: index 4 gives
    // "05", index 49 gives "50".
    std::snprintf(pHeader->sName, sizeof pHeader->sName, "%02u", static_cast<unsigned>(u16TrackIndex + 1));
  }
  return u16TrackIndex;
}

void T_NAV_vDeleteTrackEX(NAV_DATA_SPACE* pData, U32 nIndex, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) {
    T_NAV_vDeleteTrack(nIndex, bOverridePointOfSale);
    return;
  }
  if (TRACK_HEADER* pHeader = spaceTrack(pData, nIndex)) *pHeader = TRACK_HEADER{};
}

BOOLEAN T_NAV_bGetTrackVisibilityEX(NAV_DATA_SPACE* pData, U32 nIndex) {
  if (pData == nullptr) return T_NAV_bGetTrackVisibility(nIndex);
  // In a space every index below the array size reports visible, whatever the space's track count
  // or the header's contents.
  return nIndex < T_NAV_MAX_TRACKS ? TRUE : FALSE;
}

BOOLEAN T_NAV_bDeleteRouteEX(NAV_DATA_SPACE* pData, U32 nIndex, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) return T_NAV_bDeleteRoute(nIndex, bOverridePointOfSale);
  ROUTE* pRoute = spaceRoute(pData, nIndex);
  // TRUE only when a route in use was actually cleared. An out-of-range or empty route gives
  // FALSE.
  if (pRoute == nullptr || !routeInUse(*pRoute)) return FALSE;
  *pRoute = ROUTE{};
  return TRUE;
}

U16 T_NAV_u16FindAvailableRouteEX(NAV_DATA_SPACE* pData, BOOLEAN bNotShared) {
  if (pData == nullptr) return T_NAV_u16FindAvailableRoute(bNotShared);
  // Unlike the slot allocators, this one searches again after collecting, so a route freed by the
  // collection is returned in the same call.
  for (int nTry = 0; nTry < 2; ++nTry) {
    for (U32 r = 0; r < routeCount(pData); ++r) {
      if (!routeInUse(pData->pRoute[r])) return static_cast<U16>(r);
    }
    if (nTry == 0) collect(pData);
  }
  return kNone;
}

U16 T_NAV_u16RouteAddEX(NAV_DATA_SPACE* pData, ROUTE* pRoute) {
  if (pData == nullptr) return T_NAV_u16RouteAdd(pRoute);
  if (pRoute == nullptr) return kNone;
  // The index returned lies below the space's route count, so the direct array access below stays
  // in range.
  const U16 u16Route = T_NAV_u16FindAvailableRouteEX(pData, pRoute->bRtNotShared);
  if (u16Route == kNone) return kNone;
  ROUTE& route = pData->pRoute[u16Route];
  route = *pRoute;
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // The copy is one byte longer than the field and zero-filled, so even a name that fills the
    // field ends in a zero before it is widened.
    char acName[sizeof route.sName + 1] = {};
    std::memcpy(acName, pRoute->sName, sizeof route.sName);
    nameFrom8Bit(route.sName, sizeof route.sName, acName, 12);
  }
  return u16Route;
}

U16 T_NAV_nAddRouteEX(NAV_DATA_SPACE* pData, ROUTE* pRoute) {
  if (pData == nullptr) return T_NAV_nAddRoute(pRoute);
  return T_NAV_u16RouteAddEX(pData, pRoute);
}

void T_NAV_vRouteStoreEX(NAV_DATA_SPACE* pData, U32 nIndex, ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) {
    T_NAV_vRouteStore(nIndex, pRoute, bOverridePointOfSale, FALSE);
    return;
  }
  ROUTE* pSlot = spaceRoute(pData, nIndex);
  // Overwrites the route whether or not it is in use. In a space bOverridePointOfSale has no
  // effect.
  if (pSlot != nullptr && pRoute != nullptr) *pSlot = *pRoute;
}

void T_NAV_vSaveRouteEX(NAV_DATA_SPACE* pData, U32 nIndex, ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (pData == nullptr) {
    (void)T_NAV_bSaveRoute(nIndex, pRoute, bOverridePointOfSale);
    return;
  }
  // In a space saving is the same as storing. With no space, the store's save result is dropped.
  T_NAV_vRouteStoreEX(pData, nIndex, pRoute, bOverridePointOfSale);
}

// --- finders -------------------------------------------------------------------------------------

GROUP_SLOT* T_NAV_pGetRootGroupSlotEX(NAV_DATA_SPACE* pData) {
  // Unlike the twins, a null space doesn't fall back to the store: it gives null.
  if (pData == nullptr) return nullptr;
  const S32 s32Root = findRoot(pData->pWaypoint, slotCount(pData));
  return s32Root < 0 ? nullptr : asGroupSlot(&pData->pWaypoint[s32Root]);
}

U16 T_NAV_vGetRootGroupIDEx(NAV_DATA_SPACE* pData) {
  if (pData == nullptr) return kNone;
  const S32 s32Root = findRoot(pData->pWaypoint, slotCount(pData));
  // With the root at slot 0 this gives 0xC000.
  return s32Root < 0 ? kNone : static_cast<U16>(kGroupBase | s32Root);
}

GROUP_SLOT* T_NAV_pGetRootSlotFromMMC() {
  // findRoot itself returns -1 for a null array, so this works before the import buffer is
  // initialised.
  const S32 s32Root = findRoot(s_pWaypoint_MMC, T_NAV_MAX_WAYPOINTS);
  return s32Root < 0 ? nullptr : asGroupSlot(&s_pWaypoint_MMC[s32Root]);
}

GROUP_SLOT* T_NAV_pGetGroupSlotFromMMC(U16 slotIndex) {
  if (s_pWaypoint_MMC == nullptr) return nullptr;
  S32 s32Slot = -1;
  if (slotIndex == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    // The not-shared root body id stands for the slot at the fill index, so this result moves as
    // the fill index moves.
    s32Slot = s_nMaxUsedWaypointIndex_MMC;
  } else if (T_NAV_eGetIdKind(slotIndex) == NAV_ID_GROUP) {
    s32Slot = T_NAV_s32GetIdIndex(slotIndex);
  }
  // The fill index may lie past the slots: only the array answers.
  if (s32Slot < 0 || s32Slot > static_cast<S32>(kLastSlot)) return nullptr;
  WAYPOINT* pSlot = &s_pWaypoint_MMC[s32Slot];
  return isGroupSlotStatus(pSlot->u8Status) ? asGroupSlot(pSlot) : nullptr;
}

WAYPOINT* T_NAV_pGetWaypointFromMMC(U32 nIndex) {
  // Any slot in range is returned whatever its status, free slots included.
  if (s_pWaypoint_MMC == nullptr || nIndex >= T_NAV_MAX_WAYPOINTS) return nullptr;
  return &s_pWaypoint_MMC[nIndex];
}

WAYPOINT* T_NAV_pGetWaypointDataSpaceOnMMC() { return s_pWaypoint_MMC; }

TRACK_HEADER* T_NAV_pGetTrackHeaderFromMMC(U32 nIndex) {
  return s_pTrackHeader_MMC == nullptr || nIndex >= T_NAV_MAX_TRACKS ? nullptr : &s_pTrackHeader_MMC[nIndex];
}

ROUTE* T_NAV_pGetRouteFromMMC(U32 nIndex) {
  return s_pRoute_MMC == nullptr || nIndex >= T_NAV_MAX_ROUTES ? nullptr : &s_pRoute_MMC[nIndex];
}

// --- filling the import buffer -------------------------------------------------------------------------

U16 T_NAV_u16WaypointAddFromMMC(WAYPOINT* pWaypoint, BOOLEAN bImport) {
  (void)bImport;
  // The fill index is not advanced here: two calls without a T_NAV_TWR_vSetMaxUsedWaypointIndexMMC
  // in between write the same slot.
  WAYPOINT* pSlot = s_nMaxUsedWaypointIndex_MMC < 0
                        ? nullptr
                        : T_NAV_pGetWaypointFromMMC(static_cast<U32>(s_nMaxUsedWaypointIndex_MMC));
  if (pSlot == nullptr || pWaypoint == nullptr) return kNone;
  *pSlot = *pWaypoint;
  return static_cast<U16>(s_nMaxUsedWaypointIndex_MMC);
}

U16 T_NAV_nAddWaypointFromMMC(WAYPOINT* pWaypoint, BOOLEAN bImport) {
  // Waypoint and group records alike go through one path to the slot at the fill index.
  return T_NAV_u16WaypointAddFromMMC(pWaypoint, bImport);
}
U16 T_NAV_u16GroupAddFromMMC(WAYPOINT* pGroup, BOOLEAN bImport) {
  return T_NAV_u16WaypointAddFromMMC(pGroup, bImport);
}
U16 T_NAV_nAddGroupFromMMC(WAYPOINT* pGroup, BOOLEAN bImport) {
  return T_NAV_u16WaypointAddFromMMC(pGroup, bImport);
}

U16 T_NAV_u16ReplaceRootGroup(WAYPOINT* pGroup, BOOLEAN bImport) {
  (void)bImport;
  if (s_pWaypoint_MMC == nullptr || pGroup == nullptr ||
      (pGroup->u8Status != T_NAV_SLOT_GROUP_HEADER && pGroup->u8Status != T_NAV_SLOT_GROUP_BODY)) {
    return kNone;
  }
  // Slot 0 is written whatever the fill index is. Raising the index to at least 1 keeps the next
  // fill off the root: an index of 0 becomes 1, and an index of 7 stays 7.
  s_pWaypoint_MMC[0] = *pGroup;
  s_nMaxUsedWaypointIndex_MMC = std::max<S32>(s_nMaxUsedWaypointIndex_MMC, 1);
  return 0;
}

U16 T_NAV_nReplaceRootGroup(WAYPOINT* pGroup, BOOLEAN bImport) {
  return T_NAV_u16ReplaceRootGroup(pGroup, bImport);
}

U16 T_NAV_nAddTrackFromMMC(TRACK* pTrack, U32 u32DateTime, char* sName, BOOLEAN bOverridePointOfSale) {
  (void)sName;
  (void)bOverridePointOfSale;
  if (pTrack == nullptr || s_pTrackHeader_MMC == nullptr) return kNone;
  // Among the import-buffer operations only this one takes RES_NAV_DATA. sName is ignored, so the
  // imported header keeps the name carried in pTrack.
  L_MUTEX_Guard lock(RES_NAV_DATA);
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
    if (s_pTrackHeader_MMC[t].u16Count != 0) continue;
    pTrack->sHeader.u32DateTime = u32DateTime;
    s_pTrackHeader_MMC[t] = pTrack->sHeader;
    return static_cast<U16>(t);
  }
  return kNone;
}

U16 T_NAV_u16FindAvailableRouteFromMMC() {
  if (s_pRoute_MMC == nullptr) return kNone;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    // The import buffer has no collection: when every route is in use the answer is kNone at once.
    if (!routeInUse(s_pRoute_MMC[r])) return static_cast<U16>(r);
  }
  return kNone;
}

void T_NAV_vSaveRouteFromMMC(U32 nIndex, ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  (void)bOverridePointOfSale;
  ROUTE* pSlot = T_NAV_pGetRouteFromMMC(nIndex);
  // An out-of-range index or a null route leaves the buffer unchanged.
  if (pSlot != nullptr && pRoute != nullptr) *pSlot = *pRoute;
}

// --- comparisons --------------------------------------------------------------------------------------

BOOLEAN T_NAV_bGroupCompare(GROUP_HEADER* pGroup1, GROUP_HEADER* pGroup2) {
  if (pGroup1 == nullptr || pGroup2 == nullptr) return FALSE;
  const GROUP_HEADER& a = *pGroup1;
  const GROUP_HEADER& b = *pGroup2;
  // Fields are compared one by one, so parent and body links play no part: two groups at different
  // places in their trees can still be equal.
  return a.u8Status == b.u8Status && a.bHide == b.bHide && a.bWpNotShared == b.bWpNotShared &&
                 a.u8Icon == b.u8Icon && a.u16Depth == b.u16Depth && a.u32DateTime == b.u32DateTime &&
                 sameText(a.sName, b.sName, sizeof a.sName)
             ? TRUE
             : FALSE;
}

BOOLEAN T_NAV_bCompareRoutesEX(ROUTE* pRoute1, ROUTE* pRoute2, NAV_DATA_SPACE* pData) {
  if (pRoute1 == nullptr || pRoute2 == nullptr) return FALSE;
  // The null check comes before the store fallback, so a null route gives FALSE in both modes.
  if (pData == nullptr) return T_NAV_bCompareRoutes(pRoute1, pRoute2);
  if (pRoute1->nCount != pRoute2->nCount || pRoute1->u32DateTime != pRoute2->u32DateTime ||
      !sameText(pRoute1->sName, pRoute2->sName, sizeof pRoute1->sName)) {
    return FALSE;
  }
  // The point count is capped so that a corrupt count can't read past the point array.
  const U32 nPoints = std::min<U32>(pRoute1->nCount, T_NAV_MAX_ROUTE_POINTS);
  for (U32 k = 0; k < nPoints; ++k) {
    const U16 u16Store = pRoute1->anWaypoint[k];
    const U16 u16Space = pRoute2->anWaypoint[k];
    // Each side is resolved in its own data: the store's point in the store and the space's point
    // in the space. Store index 17 and space index 42 match when both records encode to the same
    // bytes.
    const WAYPOINT* pStore = waypointOf(T_NAV_pGetWaypoint(u16Store));
    const WAYPOINT* pSpace = waypointOf(T_NAV_pGetWaypointEX(pData, u16Space));
    if (pStore == nullptr || pSpace == nullptr) {
      // A point that names no waypoint matches only the same value.
      if (u16Store != u16Space) return FALSE;
      continue;
    }
    if (!sameRecord(*pStore, *pSpace)) return FALSE;
  }
  return TRUE;
}

BOOLEAN T_NAV_bFindRouteInGroup(void* pDataInMMC, NAV_DATA_SPACE* pData, U32 index) {
  // The group tree walked is always the store's. pData is used only to resolve the sought route's
  // points during the comparison.
  if (pDataInMMC == nullptr || index > 0xFFFF) return FALSE;
  ROUTE* pSought = static_cast<ROUTE*>(pDataInMMC);
  U16 u16Body = kNone;
  if (index == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    u16Body = static_cast<U16>(index);
  } else {
    const GROUP_SLOT* pGroup = T_NAV_pGetGroupSlot(static_cast<U16>(index));
    if (pGroup == nullptr || pGroup->sHeader.u8Status != T_NAV_SLOT_GROUP_HEADER) return FALSE;
    // A header's chain starts at its first body. The not-shared root body id is already a body and
    // is walked directly.
    u16Body = pGroup->sHeader.u16FirstBodyIndex;
  }
  // No chain has more bodies than there are slots: a longer walk loops.
  for (U32 u32Steps = 0; u16Body != kNone && u32Steps < T_NAV_MAX_WAYPOINTS; ++u32Steps) {
    const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Body);
    // A slot in the chain that isn't a body, such as a freed slot or a header, ends the search
    // with FALSE.
    if (pSlot == nullptr || pSlot->sBody.u8Status != T_NAV_SLOT_GROUP_BODY) return FALSE;
    const GROUP_BODY& body = pSlot->sBody;
    for (U16 u16Item : body.u16Item) {
      // Only route links are compared. A link to a route that is out of range or not in use is
      // skipped.
      if (T_NAV_GROUP_DATA_eGetLinkKind(u16Item) != NAV_ID_ROUTE) continue;
      ROUTE* pRoute = T_NAV_pGetRoute(static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item)));
      if (pRoute != nullptr && routeInUse(*pRoute) && T_NAV_bCompareRoutesEX(pRoute, pSought, pData))
        return TRUE;
    }
    // A body whose next id names its own slot is the end of the chain, and its items have already
    // been checked at this point.
    if (T_NAV_s32GetIdIndex(body.u16NextIndex) == T_NAV_s32GetIdIndex(u16Body)) return FALSE;
    u16Body = body.u16NextIndex;
  }
  return FALSE;
}
