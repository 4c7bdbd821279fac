// Groups: slots and links, the collection and the set-up of the root group.
#include "navdata/t_nav_group_data.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstring>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/version.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "navdata/t_nav_group_data_space.h"

namespace {

// Stands for "no link" throughout: an empty item position, the end of a chain, a missing group or
// root, and a failed allocation all hold 0xFFFF.
constexpr U16 kNone = 0xFFFF;
constexpr U16 kRootNotShared = T_NAV_ROOT_NOT_SHARED_BODY_ID;  // 0xCFFF: slot 2999
// groupId ORs a slot index into this base, so slot 5 becomes id 0xC005 and slot 2999 becomes
// 0xCFFF.
constexpr U16 kGroupBase = 0xC000;
// A route link is this base plus the route's index, so route 3 is linked as 0x8803 in adoptOrphans
// and mergePhase.
constexpr U16 kRouteBase = 0x8800;
// A track link joins this base, the unit id and the track index, so track 2 of unit 0x40 is linked
// as 0x8042.
constexpr U16 kTrackBase = 0x8000;
// The last slot of the waypoint array holds the root's not-shared body, and it is also the highest
// index a route point or a waypoint link may carry.
constexpr U32 kLastSlot = T_NAV_MAX_WAYPOINTS - 1;
// The number of item positions that bAddLink's walk scans in each body.
constexpr U32 kItems = 12;
constexpr U32 kMaxSteps = 99999;  // a membership walk gives up after this many
// The byte offsets of the three flag tables inside the 3100-byte check buffer: waypoint slots
// start at 0, routes at 3000 and tracks at 3050.
constexpr U32 kCheckBytes = 3100;
constexpr U32 kRouteFlags = 3000;
constexpr U32 kTrackFlags = 3050;

// Stays 0xFFFF until vInitGroups, buildRoot or a loading call sets it, and the callers that depend
// on it return FALSE while it holds that value.
U16 s_IdRootGroup = kNone;
// writeDefaultGroup keeps this value and the database entry SNDG equal.
U16 s_DefaultGroupID = kNone;
// A multiple of 0x40 that setUpUnitId sets up and that is ORed into each of this unit's track
// links. It is atomic, and every access here uses relaxed ordering.
std::atomic<U16> s_u7UnitID{0};
// Error count and the line of the last error, recorded by vDisplayGroupNavDataError and read
// through the test seam.
std::atomic<U32> s_u32Errors{0};
std::atomic<U32> s_u32LastErrorLine{0};

// The visited lists: one mark per slot, so that no walk can overrun them.
// A walk starts a new generation instead of clearing the marks.
struct VISITED {
  // Holds one mark per slot. A slot counts as visited only when its mark equals the current
  // generation.
  std::array<U32, T_NAV_MAX_WAYPOINTS> au32Mark{};
  // Generation 0 never counts as current once reset has run, so the zero-filled marks start out
  // unvisited.
  U32 u32Generation = 0;
  // Counts the distinct slots noted since the last reset.
  int iCount = 0;
  void reset() {
    // After 2^32 resets the counter wraps to 0. The marks are cleared and counting starts again at
    // 1, so no old mark can match the new generation.
    if (++u32Generation == 0) {
      au32Mark.fill(0);
      u32Generation = 1;
    }
    iCount = 0;
  }
  bool seen(U32 u32Slot) const { return au32Mark[u32Slot] == u32Generation; }
  // A slot that is already marked is not counted twice, so iCount stays the number of distinct
  // slots.
  void note(U32 u32Slot) {
    if (!seen(u32Slot)) {
      au32Mark[u32Slot] = u32Generation;
      ++iCount;
    }
  }
};
// Reset by startWalk at the start of each chain walk and by each collection run. A body met a
// second time within one walk means the chain loops.
VISITED s_GroupBodies;   // bodies met by the walk in progress
// During a collection or a group delete, each group is marked once, so a group reached through a
// second parent or through a cycle is handled only once.
VISITED s_GroupHeaders;  // groups met by the collection in progress

// The collection's work buffer and state.
U8* s_pCheckBuffer = nullptr;
// markGroup sets this when a chain meets one of its own bodies again, and collectOnce returns it
// so that the root scan runs once more after the cut.
BOOLEAN bForceBreakLink = FALSE;
// Counts collectOnce runs since the last root scan began, and the test seam reads it.
U32 s_u32Runs = 0;

// The links an operation is about to write: a waypoint that an allocation's
// compaction moves is renamed here as in the saved bodies and routes.
U16* s_pPendingLinks = nullptr;
// Holds a value other than 0 only inside a PENDING_LINKS scope. Outside such a scope
// vWaypointMoved loops over nothing.
U32 s_u32PendingLinks = 0;
// A scope guard: it publishes the caller's link array for vWaypointMoved and clears it when it
// goes out of scope on any return path. It cannot be copied, so the globals are cleared only once.
struct PENDING_LINKS {
  PENDING_LINKS(U16* p, U32 n) {
    s_pPendingLinks = p;
    s_u32PendingLinks = n;
  }
  ~PENDING_LINKS() {
    s_pPendingLinks = nullptr;
    s_u32PendingLinks = 0;
  }
  PENDING_LINKS(const PENDING_LINKS&) = delete;
  PENDING_LINKS& operator=(const PENDING_LINKS&) = delete;
};

// Membership step counters.
U32 s_u32MemberSteps = 0;
U32 s_u32UnitSteps = 0;

// The statuses that count as a waypoint: a normal one, a temporary one and a MOB point.
bool isWaypointStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_TEMPORARY || u8Status == T_NAV_SLOT_MOB;
}
// Header, body, and a slot that is allocated but not yet saved. A slot with any of these statuses
// belongs to the group store, not to the waypoints.
bool isGroupSlotStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY ||
         u8Status == T_NAV_SLOT_GROUP_ALLOCATED;
}
// A route counts as in use when it has points or carries a date, so a dated route with no points
// is still in use.
bool routeInUse(const ROUTE& r) { return r.nCount != 0 || r.u32DateTime != 0; }

// The index is used as it is given, so callers keep it below T_NAV_MAX_WAYPOINTS.
WAYPOINT& slotAt(U32 u32Slot) { return T_NAV_TWR_pWaypointArray()[u32Slot]; }

// The slot a body or group id names (0xCFFF is slot 2999); -1 for none.
S32 slotOf(U16 u16Id) {
  // An id that is not a group id gives -1, so callers must check for a negative value before they
  // use the result as a slot.
  if (T_NAV_eGetIdKind(u16Id) != NAV_ID_GROUP) return -1;
  return T_NAV_s32GetIdIndex(u16Id);
}

U16 groupId(U32 u32Slot) { return static_cast<U16>(kGroupBase | u32Slot); }

// The header of a group id (status 16), null otherwise.
GROUP_HEADER* headerOf(U16 u16Id) {
  // A group slot holds either a header or a body, and the two are told apart only by the status
  // byte.
  GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
  return p != nullptr && p->sHeader.u8Status == T_NAV_SLOT_GROUP_HEADER ? &p->sHeader : nullptr;
}

// The body a body id names (status 17), null otherwise.
GROUP_BODY* bodyOf(U16 u16Id) {
  GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
  return p != nullptr && p->sBody.u8Status == T_NAV_SLOT_GROUP_BODY ? &p->sBody : nullptr;
}

// The body is written through a zeroed GROUP_SLOT, so any byte of the slot that the body does not
// cover is written as zero.
bool saveBody(U16 u16Id, const GROUP_BODY& body) {
  GROUP_SLOT g{};
  g.sBody = body;
  return T_NAV_bSetGroupSlot(u16Id, &g) != FALSE;
}

// Works the same way as saveBody for the header view of the slot.
bool saveHeader(U16 u16Id, const GROUP_HEADER& header) {
  GROUP_SLOT g{};
  g.sHeader = header;
  return T_NAV_bSetGroupSlot(u16Id, &g) != FALSE;
}

// A body with every item position empty. Its next link is u16Next, which is 0xFFFF, or 0xCFFF for
// a body in the root's shared part.
GROUP_BODY emptyBody(bool bNotShared, U16 u16Next) {
  GROUP_BODY b{};
  b.u8Status = T_NAV_SLOT_GROUP_BODY;
  b.bWpNotShared = bNotShared ? TRUE : FALSE;
  b.u16NextIndex = u16Next;
  std::fill(std::begin(b.u16Item), std::end(b.u16Item), kNone);
  return b;
}

// A group's own chain ends at either value. In the root, the shared chain ends in 0xCFFF, which
// itself leads on into the not-shared body.
bool endsChain(U16 u16Next) { return u16Next == kNone || u16Next == kRootNotShared; }

// A track link counts as this unit's only when its unit bits equal the current unit id, so links
// from other units are never checked against this unit's track table.
bool isOwnTrackLink(U16 u16Link) {
  return T_NAV_GROUP_DATA_eGetLinkKind(u16Link) == NAV_ID_TRACK &&
         (u16Link & T_NAV_TRACK_UNIT_MASK) == s_u7UnitID.load(std::memory_order_relaxed);
}

// The share bit of a link's item (tracks carry none).
bool linkNotShared(U16 u16Link) {
  // The share bit of a group is read through the WAYPOINT view of its header slot, because group
  // slots live in the waypoint array.
  const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link);
  switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Link)) {
    case NAV_ID_WAYPOINT:
    case NAV_ID_GROUP:
      return slotAt(static_cast<U32>(s32Index)).bWpNotShared != FALSE;
    case NAV_ID_ROUTE:
      return T_NAV_TWR_pRouteArray()[s32Index].bRtNotShared != FALSE;
    default:
      return false;
  }
}

// Frees a group slot that was allocated and never saved.
void dropAllocated(U16 u16Id) {
  // A slot whose status has already become header or body is not freed here.
  const S32 s32Slot = slotOf(u16Id);
  if (s32Slot >= 0 && slotAt(static_cast<U32>(s32Slot)).u8Status == T_NAV_SLOT_GROUP_ALLOCATED) {
    T_NAV_vFreeGroupSlot(u16Id);
  }
}

// Cuts a chain behind the last good body (or the header): that one ends the
// chain from now on (with u16End: 0xFFFF, or 0xCFFF in the root's shared
// part, so that its not-shared part stays reached), and is saved so that
// the next run meets a sound chain.
void cutAfter(U16 u16Previous, bool bHeader, U16 u16End = 0xFFFF) {
  // When the previous element is the header, its first-body link is set to u16End, so the group
  // keeps no body if the cut came right after the header.
  if (bHeader) {
    GROUP_HEADER* pHeader = headerOf(u16Previous);
    if (pHeader == nullptr) return;
    GROUP_HEADER h = *pHeader;
    h.u16FirstBodyIndex = u16End;
    (void)saveHeader(u16Previous, h);
    return;
  }
  GROUP_BODY* pBody = bodyOf(u16Previous);
  if (pBody == nullptr) return;
  GROUP_BODY b = *pBody;
  b.u16NextIndex = u16End;
  (void)saveBody(u16Previous, b);
}

// Keeps the in-memory default group and the database entry SNDG equal, with normal priority.
void writeDefaultGroup(U16 u16Id) {
  s_DefaultGroupID = u16Id;
  (void)H_DATABASE_bUpdateValueU32(DBID_SNDG, u16Id, P_NORMAL);
}

// A new root header: "Home" in the current language.
GROUP_HEADER rootHeader() {
  // A root has no parent and no bodies. buildRoot adds the two bodies, and findRoot relies on the
  // 0xFFFF parent and on the date of 0.
  GROUP_HEADER h{};
  h.u8Status = T_NAV_SLOT_GROUP_HEADER;
  h.u8Icon = 1;
  h.u16ParentIndex = kNone;
  h.u16FirstBodyIndex = kNone;
  // The buffer is zero-filled, so a name shorter than sName leaves zeros in the bytes that memcpy
  // carries over.
  char acName[2 * 12 + 2] = {};
  U_WSTRING_vw_strncpy(acName, Home[nCurrentLanguage()], sizeof h.sName, FALSE);
  std::memcpy(h.sName, acName, sizeof h.sName);
  return h;
}

}  // namespace

// --- links -------------------------------------------------------------------------------

NAV_ID_KIND T_NAV_GROUP_DATA_eGetLinkKind(U16 u16Link) {
  for (const NAV_ID_FORM& form : T_NAV_GROUP_DATA_aLinkForms) {
    // The first form whose fixed bits match and whose index stays within its limit decides the
    // kind, so the order of T_NAV_GROUP_DATA_aLinkForms matters.
    if ((u16Link & form.u16Mask) == form.u16Value && (u16Link & form.u16IndexMask) <= form.u16Limit) {
      return form.eKind;
    }
  }
  return NAV_ID_NONE;
}

// Uses the same matching as eGetLinkKind and returns the masked index. A link that matches no form
// gives -1.
S32 T_NAV_GROUP_DATA_s32GetLinkIndex(U16 u16Link) {
  for (const NAV_ID_FORM& form : T_NAV_GROUP_DATA_aLinkForms) {
    if ((u16Link & form.u16Mask) == form.u16Value && (u16Link & form.u16IndexMask) <= form.u16Limit) {
      return u16Link & form.u16IndexMask;
    }
  }
  return -1;
}

// --- queries -----------------------------------------------------------------------------

U16 T_NAV_GROUP_DATA_nGetRootGroup() { return s_IdRootGroup; }
// Returns the same value as nGetRootGroup.
U16 T_NAV_GROUP_DATA_vGetRootGroupIndex() { return s_IdRootGroup; }
U16 T_NAV_GROUP_DATA_u16Getu7UnitID() { return s_u7UnitID.load(std::memory_order_relaxed); }
U16 T_NAV_GROUP_DATA_nGetDefaultGroup() { return s_DefaultGroupID; }

// A waypoint counts only when it has a waypoint status and a date. A group counts when its slot
// holds a header or a body. A route counts when it is dated and its point count is within range.
// This unit's track counts when it is dated and named.
BOOLEAN T_NAV_GROUP_DATA_bIsValidGroupNavData(U16 nItemUid) {
  const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(nItemUid);
  switch (T_NAV_GROUP_DATA_eGetLinkKind(nItemUid)) {
    case NAV_ID_WAYPOINT: {
      const WAYPOINT& wp = slotAt(static_cast<U32>(s32Index));
      return isWaypointStatus(wp.u8Status) && wp.u32DateTime != 0 ? TRUE : FALSE;
    }
    case NAV_ID_GROUP: {
      const U8 u8Status = slotAt(static_cast<U32>(s32Index)).u8Status;
      return u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY ? TRUE : FALSE;
    }
    case NAV_ID_ROUTE: {
      const ROUTE& r = T_NAV_TWR_pRouteArray()[s32Index];
      return r.nCount <= T_NAV_MAX_ROUTE_POINTS && r.u32DateTime != 0 ? TRUE : FALSE;
    }
    case NAV_ID_TRACK: {
      // Another unit's track has no entry in this unit's track table, so its link is accepted as
      // it is.
      if (!isOwnTrackLink(nItemUid)) return TRUE;
      const TRACK_HEADER& h = T_NAV_TWR_pTrackHeaderArray()[s32Index];
      return h.u32DateTime != 0 && (h.sName[0] != 0 || h.sName[1] != 0) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(NAV_DATA_SPACE* pData, U16 groupBody) {
  if (pData != nullptr) return T_NAV_GROUP_DATA_bIsUniqueSpaceBody(pData, groupBody);
  // 0xFFFF is the end of a chain, so it counts as unique.
  if (groupBody == kNone) return TRUE;
  const S32 s32Slot = slotOf(groupBody);
  if (s32Slot < 0) return FALSE;
  const U32 u32Slot = static_cast<U32>(s32Slot);
  // The body is noted as soon as it passes, so meeting it again later in the same walk shows a
  // loop.
  if (slotAt(u32Slot).u8Status != T_NAV_SLOT_GROUP_BODY || s_GroupBodies.seen(u32Slot)) return FALSE;
  s_GroupBodies.note(u32Slot);
  return TRUE;
}

namespace {
// A walk's visited-body list holding its first body alone.
void startWalk(U16 u16First) {
  // Only the first body is noted here. Each later body is noted by bIsUniqueLinkedGroupBodyEX as
  // the walk steps onto it.
  s_GroupBodies.reset();
  const S32 s32Slot = slotOf(u16First);
  if (s32Slot >= 0) s_GroupBodies.note(static_cast<U32>(s32Slot));
}

// The root's first shared body, made when it has none (first body 0xCFFF):
// the body is saved before the header names it. Its id, or 0xFFFF.
U16 rootSharedStart(GROUP_HEADER* pRoot) {
  // When the root's first body is 0xCFFF, the shared part is empty. A new shared body is then put
  // in front, so header → 0xCFFF becomes header → new → 0xCFFF.
  if (pRoot->u16FirstBodyIndex != kRootNotShared) return pRoot->u16FirstBodyIndex;
  const U16 u16New = T_NAV_nAllocGroupSlot(FALSE);
  if (u16New == kNone) return kNone;
  if (!saveBody(u16New, emptyBody(false, kRootNotShared))) {
    dropAllocated(u16New);
    return kNone;
  }
  GROUP_HEADER h = *pRoot;
  h.u16FirstBodyIndex = u16New;
  if (!saveHeader(s_IdRootGroup, h)) return kNone;
  return u16New;
}

// Sets a linked group's parent (saved).
void setParent(U16 u16Group, U16 u16Parent) {
  // Saves only when the parent actually changes.
  GROUP_HEADER* pHeader = headerOf(u16Group);
  if (pHeader == nullptr || pHeader->u16ParentIndex == u16Parent) return;
  GROUP_HEADER h = *pHeader;
  h.u16ParentIndex = u16Parent;
  (void)saveHeader(u16Group, h);
}
}  // namespace

// --- changes --------------------------------------------------------------------------------

U16 T_NAV_GROUP_DATA_nNewGroup(GROUP_HEADER* pNewGroup) {
  // Allocates in the partition of the given share bit, and sets the status to header whatever the
  // caller passed.
  if (pNewGroup == nullptr) return kNone;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U16 u16Id = T_NAV_nAllocGroupSlot(pNewGroup->bWpNotShared);
  if (u16Id == kNone) return kNone;
  GROUP_HEADER h = *pNewGroup;
  h.u8Status = T_NAV_SLOT_GROUP_HEADER;
  if (!saveHeader(u16Id, h)) {
    dropAllocated(u16Id);
    return kNone;
  }
  return u16Id;
}

BOOLEAN T_NAV_GROUP_DATA_bModifyGroup(U16 indexGroup, GROUP_HEADER* pGroup) {
  if (pGroup == nullptr) return FALSE;
  GROUP_SLOT g{};
  g.sHeader = *pGroup;
  return T_NAV_bSetGroupSlot(indexGroup, &g);
}

// When the target is a route, the link to add is a waypoint slot index, and only a slot with a
// waypoint status is accepted.
BOOLEAN T_NAV_GROUP_DATA_bAddLink(U16 indexGroup, U16 indexLinkToAdd) {
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexGroup) == NAV_ID_ROUTE) {
    if (indexLinkToAdd > kLastSlot) return FALSE;
    L_MUTEX_Guard lock(RES_NAV_DATA);
    const U8 u8Status = slotAt(indexLinkToAdd).u8Status;
    if (!isWaypointStatus(u8Status)) return FALSE;
    return T_NAV_GROUP_DATA_bRouteAddLink(indexGroup, indexLinkToAdd);
  }
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexGroup) != NAV_ID_GROUP) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Refuses an invalid item, the root itself, and an item whose content the target group already
  // links.
  if (!T_NAV_GROUP_DATA_bIsValidGroupNavData(indexLinkToAdd) || indexLinkToAdd == s_IdRootGroup ||
      T_NAV_bHasSameContentLinkInTargetGroup(indexGroup, indexLinkToAdd)) {
    return FALSE;
  }
  GROUP_HEADER* pHeader = headerOf(indexGroup);
  if (pHeader == nullptr) return FALSE;
  const bool bRoot = indexGroup == s_IdRootGroup;
  U16 u16Link = indexLinkToAdd;
  const PENDING_LINKS pending(&u16Link, 1);
  U16 u16Start = pHeader->u16FirstBodyIndex;
  // In the root, a not-shared item goes into the chain that starts at 0xCFFF, and a shared item
  // goes into the shared chain, which is created when it is empty.
  if (bRoot) {
    if (linkNotShared(u16Link)) {
      u16Start = kRootNotShared;
    } else {
      u16Start = rootSharedStart(pHeader);
      if (u16Start == kNone) return FALSE;
    }
  } else if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) != NAV_ID_TRACK) {
    // For any group other than the root, every item except a track goes through the copy service,
    // which may return an id other than u16Link for a copy in the group's partition.
    const U16 u16Given = T_NAV_GROUP_u16CopyContentForAddLink(pHeader->bWpNotShared, indexGroup, u16Link);
    if (u16Given == kNone) return FALSE;
    // A group's copy is linked by the copy service itself.
    if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) == NAV_ID_GROUP && u16Given != u16Link) return TRUE;
    // When the partition of the returned item still differs from the group's, nothing is linked
    // here and TRUE is returned.
    if (linkNotShared(u16Given) != (pHeader->bWpNotShared != FALSE)) return TRUE;
    u16Link = u16Given;
    // The copy may have written slots, so the header is fetched again before the walk.
    pHeader = headerOf(indexGroup);
    if (pHeader == nullptr) return FALSE;
    u16Start = pHeader->u16FirstBodyIndex;
  }

  // The walk: a second link to the item refuses; the first empty position
  // is remembered.
  startWalk(u16Start);
  U16 u16Empty = kNone;
  U32 u32EmptyAt = 0;
  U16 u16Last = kNone;
  bool bLastEnds = false;
  for (U16 u16Body = u16Start; u16Body != kNone;) {
    GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) break;
    u16Last = u16Body;
    for (U32 i = 0; i < kItems; ++i) {
      // A link that is already present refuses the add before anything is written.
      if (pBody->u16Item[i] == u16Link) return FALSE;
      if (pBody->u16Item[i] == kNone && u16Empty == kNone) {
        u16Empty = u16Body;
        u32EmptyAt = i;
      }
    }
    // bLastEnds records whether the walk reached a real end of the chain or stopped at a repeated
    // body or at a slot that holds no body.
    if (endsChain(pBody->u16NextIndex)) {
      bLastEnds = true;
      break;
    }
    // A repeated next body stops the walk without a cut. bLastEnds stays false, and that refuses a
    // new body later on.
    if (!T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(nullptr, pBody->u16NextIndex)) break;
    u16Body = pBody->u16NextIndex;
  }
  // A chain whose start cannot be resolved takes no body behind it.
  if (u16Start != kNone && u16Last == kNone) return FALSE;

  // The first empty position anywhere in the chain is used, so no new body is needed.
  if (u16Empty != kNone) {
    if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) == NAV_ID_GROUP) setParent(u16Link, indexGroup);
    GROUP_BODY b = *bodyOf(u16Empty);
    b.u16Item[u32EmptyAt] = u16Link;
    return saveBody(u16Empty, b) ? TRUE : FALSE;
  }

  // A new body behind the last one (or the group's first), saved before
  // anything names it.
  bool bNotShared;
  // A chain with no bodies takes the group's partition. Otherwise the new body takes the partition
  // of the last body, and slot 2999 always counts as not shared.
  if (u16Last == kNone) {
    bNotShared = pHeader->bWpNotShared != FALSE;
  } else {
    // A walk that stopped on a loop or on a slot with no body has no true end to append to.
    if (!bLastEnds) return FALSE;
    bNotShared = slotOf(u16Last) == static_cast<S32>(kLastSlot) || bodyOf(u16Last)->bWpNotShared != FALSE;
  }
  const U16 u16New = T_NAV_nAllocGroupSlot(bNotShared ? TRUE : FALSE);
  if (u16New == kNone) return FALSE;
  // The new body takes over the last body's next link, so a body added in the root's shared part
  // still leads to 0xCFFF. A root with an empty shared part gets 0xCFFF directly.
  const U16 u16Next = u16Last != kNone       ? bodyOf(u16Last)->u16NextIndex
                      : bRoot && !bNotShared ? kRootNotShared
                                             : kNone;
  GROUP_BODY fresh = emptyBody(bNotShared, u16Next);
  fresh.u16Item[0] = u16Link;
  // The body is saved before the header or the last body names it, so an interruption leaves at
  // most a body that nothing names, and never a link to an unsaved slot.
  if (!saveBody(u16New, fresh)) {
    dropAllocated(u16New);
    return FALSE;
  }
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) == NAV_ID_GROUP) setParent(u16Link, indexGroup);
  if (u16Last == kNone) {
    GROUP_HEADER h = *headerOf(indexGroup);
    h.u16FirstBodyIndex = u16New;
    return saveHeader(indexGroup, h) ? TRUE : FALSE;
  }
  GROUP_BODY last = *bodyOf(u16Last);
  last.u16NextIndex = u16New;
  return saveBody(u16Last, last) ? TRUE : FALSE;
}

// Changes the caller's array: repeated entries and links the chain already holds become 0xFFFF.
BOOLEAN T_NAV_GROUP_DATA_bAddLinks(U16 indexGroup, U16* pLinksToAdd, U32 nLinksToAdd) {
  if (nLinksToAdd == 0 || pLinksToAdd == nullptr) return FALSE;
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexGroup) == NAV_ID_ROUTE) {
    for (U32 i = 0; i < nLinksToAdd; ++i) {
      if (!T_NAV_GROUP_DATA_bRouteAddLink(indexGroup, pLinksToAdd[i])) return FALSE;
    }
    return TRUE;
  }
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexGroup) != NAV_ID_GROUP) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER* pHeader = headerOf(indexGroup);
  if (pHeader == nullptr) return FALSE;
  const bool bRoot = indexGroup == s_IdRootGroup;
  const PENDING_LINKS pending(pLinksToAdd, nLinksToAdd);

  U16 u16Start = pHeader->u16FirstBodyIndex;
  if (bRoot) {
    // In the root, the first real link alone picks the chain, and every link in the array then
    // goes into that chain.
    const U16* pFirst =
        std::find_if(pLinksToAdd, pLinksToAdd + nLinksToAdd, [](U16 u) { return u != kNone; });
    if (pFirst != pLinksToAdd + nLinksToAdd && linkNotShared(*pFirst)) {
      u16Start = kRootNotShared;
    } else {
      u16Start = rootSharedStart(pHeader);
      if (u16Start == kNone) return FALSE;
    }
  }

  // The links wanted, each once.
  static std::bitset<0x10000> s_Wanted;
  s_Wanted.reset();
  // Only the first occurrence is kept, so [5, 7, 5] becomes [5, 7, 0xFFFF].
  for (U32 i = 0; i < nLinksToAdd; ++i) {
    U16& u16Link = pLinksToAdd[i];
    if (u16Link == kNone) continue;
    if (s_Wanted.test(u16Link)) {
      u16Link = kNone;
    } else {
      s_Wanted.set(u16Link);
    }
  }

  // The walk: what is there already is struck off the array.
  startWalk(u16Start);
  U16 u16FirstFill = kNone;
  U16 u16Last = kNone;
  for (U16 u16Body = u16Start; u16Body != kNone;) {
    GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) break;
    u16Last = u16Body;
    // Links that the chain already holds are struck from the wanted set. The first body with an
    // empty position is remembered for filling.
    for (U16 u16Item : pBody->u16Item) {
      if (u16Item == kNone) {
        if (u16FirstFill == kNone) u16FirstFill = u16Body;
      } else if (s_Wanted.test(u16Item)) {
        s_Wanted.reset(u16Item);
      }
    }
    if (endsChain(pBody->u16NextIndex)) break;
    if (!T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(nullptr, pBody->u16NextIndex)) {
      // When the cut falls in the root's shared part, the chain ends in 0xCFFF so that the
      // not-shared part is still reached.
      cutAfter(u16Body, false, bRoot && u16Start != kRootNotShared ? kRootNotShared : kNone);
      break;
    }
    u16Body = pBody->u16NextIndex;
  }
  if (u16Start != kNone && u16Last == kNone) return FALSE;
  U32 u32Left = 0;
  // Entries the walk struck off become 0xFFFF, and u32Left counts what is left to place.
  for (U32 i = 0; i < nLinksToAdd; ++i) {
    if (pLinksToAdd[i] != kNone && !s_Wanted.test(pLinksToAdd[i])) pLinksToAdd[i] = kNone;
    if (pLinksToAdd[i] != kNone) ++u32Left;
  }
  if (u32Left == 0) return TRUE;

  U32 u32Next = 0;  // the next array entry to place
  // Returns the next entry of the array that is not 0xFFFF, in array order, and moves past it.
  auto takeLink = [&]() -> U16 {
    while (u32Next < nLinksToAdd && pLinksToAdd[u32Next] == kNone) ++u32Next;
    return u32Next < nLinksToAdd ? pLinksToAdd[u32Next++] : kNone;
  };
  // Each placed link lowers the count, and a placed group gets this group as its parent.
  auto placed = [&](U16 u16Link) {
    --u32Left;
    if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) == NAV_ID_GROUP) setParent(u16Link, indexGroup);
  };

  // Fill the empty positions from the first body that has one.
  if (u16FirstFill != kNone) {
    // Fills from the first body with room up to u16Last, following the next links. Only the bodies
    // that changed are saved.
    for (U16 u16Body = u16FirstFill;;) {
      GROUP_BODY b = *bodyOf(u16Body);
      bool bChanged = false;
      for (U16& u16Item : b.u16Item) {
        if (u16Item != kNone || u32Left == 0) continue;
        u16Item = takeLink();
        placed(u16Item);
        bChanged = true;
      }
      if (bChanged && !saveBody(u16Body, b)) return FALSE;
      if (u32Left == 0) return TRUE;
      // Stopping at u16Last keeps the fill from following 0xCFFF or the chain's end link.
      if (u16Body == u16Last) break;
      u16Body = b.u16NextIndex;
    }
  }

  // New bodies behind the last one, each saved before it is named; each
  // takes over the end of the chain (0xCFFF in the root's shared part).
  const bool bNotShared = u16Last == kNone ? pHeader->bWpNotShared != FALSE
                                           : slotOf(u16Last) == static_cast<S32>(kLastSlot) ||
                                                 bodyOf(u16Last)->bWpNotShared != FALSE;
  while (u32Left > 0) {
    const U16 u16New = T_NAV_nAllocGroupSlot(bNotShared ? TRUE : FALSE);
    if (u16New == kNone) return FALSE;
    // Each new body takes over the previous last body's next link, so the end link, 0xFFFF or
    // 0xCFFF, moves along to the newest body.
    const U16 u16End = u16Last != kNone       ? bodyOf(u16Last)->u16NextIndex
                       : bRoot && !bNotShared ? kRootNotShared
                                              : kNone;
    GROUP_BODY fresh = emptyBody(bNotShared, u16End);
    for (U16& u16Item : fresh.u16Item) {
      if (u32Left == 0) break;
      u16Item = takeLink();
      placed(u16Item);
    }
    if (!saveBody(u16New, fresh)) {
      dropAllocated(u16New);
      return FALSE;
    }
    // The first new body of an empty chain is named by the header. Every later one is named by the
    // body before it.
    if (u16Last == kNone) {
      GROUP_HEADER h = *headerOf(indexGroup);
      h.u16FirstBodyIndex = u16New;
      if (!saveHeader(indexGroup, h)) return FALSE;
    } else {
      GROUP_BODY last = *bodyOf(u16Last);
      last.u16NextIndex = u16New;
      if (!saveBody(u16Last, last)) return FALSE;
    }
    u16Last = u16New;
  }
  return TRUE;
}

// A route target is handed to bRouteRemoveLink. For a group, the first body in the chain that
// holds the link loses it.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLink(U16 indexGroup, U16 indexLinkToRemove) {
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexGroup) == NAV_ID_ROUTE) {
    return T_NAV_GROUP_DATA_bRouteRemoveLink(indexGroup, indexLinkToRemove);
  }
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexGroup) != NAV_ID_GROUP || indexLinkToRemove == kNone) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER* pHeader = headerOf(indexGroup);
  if (pHeader == nullptr) return FALSE;
  const bool bRoot = indexGroup == s_IdRootGroup;
  // The root's not-shared items lie behind 0xCFFF; any other link is looked
  // for through the whole chain.
  const U16 u16Start =
      bRoot && linkNotShared(indexLinkToRemove) ? kRootNotShared : pHeader->u16FirstBodyIndex;
  startWalk(u16Start);
  U16 u16Previous = kNone;
  for (U16 u16Body = u16Start; u16Body != kNone;) {
    GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) return FALSE;
    U16* pFound = std::find(std::begin(pBody->u16Item), std::end(pBody->u16Item), indexLinkToRemove);
    if (pFound == std::end(pBody->u16Item)) {
      const U16 u16Next = pBody->u16NextIndex;
      // A chain of any group except the root also ends at 0xCFFF.
      if (u16Next == kNone || (u16Next == kRootNotShared && !bRoot)) return FALSE;
      if (!T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(nullptr, u16Next)) {
        // bSharedPart is true while the walk has not yet entered slot 2999, so a cut there ends
        // the chain in 0xCFFF.
        const bool bSharedPart = bRoot && !s_GroupBodies.seen(kLastSlot);
        if (u16Next != kRootNotShared) cutAfter(u16Body, false, bSharedPart ? kRootNotShared : kNone);
        return FALSE;
      }
      u16Previous = u16Body;
      u16Body = u16Next;
      continue;
    }
    GROUP_BODY b = *pBody;
    b.u16Item[pFound - std::begin(pBody->u16Item)] = kNone;
    const bool bEmpty =
        std::all_of(std::begin(b.u16Item), std::end(b.u16Item), [](U16 u) { return u == kNone; });
    // The root's not-shared body and the body that leads into 0xCFFF stay even when empty, so the
    // two parts of the root remain joined.
    const bool bFixed = slotOf(u16Body) == static_cast<S32>(kLastSlot) || b.u16NextIndex == kRootNotShared;
    if (!bEmpty || bFixed) return saveBody(u16Body, b) ? TRUE : FALSE;
    // The emptied body leaves the chain: whatever named it names its next
    // body first, and only then is it released with its file.
    if (u16Previous == kNone) {
      GROUP_HEADER h = *pHeader;
      h.u16FirstBodyIndex = b.u16NextIndex;
      if (!saveHeader(indexGroup, h)) return FALSE;
    } else {
      GROUP_BODY previous = *bodyOf(u16Previous);
      previous.u16NextIndex = b.u16NextIndex;
      if (!saveBody(u16Previous, previous)) return FALSE;
    }
    T_NAV_vFreeGroupSlot(u16Body);
    return TRUE;
  }
  return FALSE;
}

// Appends a waypoint to a route, refusing a non-waypoint, a full route, a route not in use, and a
// point equal to the current last point.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLink(U16 indexRoute, U16 indexWaypointToAdd) {
  if (indexWaypointToAdd > kLastSlot || T_NAV_GROUP_DATA_eGetLinkKind(indexRoute) != NAV_ID_ROUTE)
    return FALSE;
  const U32 u32Route = static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(indexRoute));
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const WAYPOINT wp = *T_NAV_pGetWaypoint(indexWaypointToAdd);
  if (!isWaypointStatus(wp.u8Status)) return FALSE;
  ROUTE route = *T_NAV_pGetRoute(u32Route);
  // When the waypoint and the route are in different partitions, a copy in the route's partition
  // is appended instead of the waypoint. That copy is refused when the route already holds the
  // same content.
  const bool bOther = (wp.bWpNotShared != FALSE) != (route.bRtNotShared != FALSE);
  if (bOther && T_NAV_bHasSameContentLinkInTargetRoute(indexRoute, indexWaypointToAdd)) return FALSE;
  if (!routeInUse(route) || route.nCount >= T_NAV_MAX_ROUTE_POINTS) return FALSE;
  // A route never holds two equal points in a row: checked before a copy
  // is made, so that a refusal leaves nothing behind.
  if (route.nCount > 0) {
    const U16 u16LastPoint = route.anWaypoint[route.nCount - 1];
    const WAYPOINT* pLast = T_NAV_pGetWaypoint(u16LastPoint);
    if (pLast != nullptr && T_NAV_bWaypointCompare(pLast, &wp)) return FALSE;
  }
  U16 u16Point = indexWaypointToAdd;
  if (bOther) {
    WAYPOINT copy = wp;
    copy.bWpNotShared = route.bRtNotShared;
    u16Point = T_NAV_nAddWaypoint(&copy, FALSE);
    if (u16Point == kNone) return FALSE;
    // The add may have compacted the array, renaming the route's points.
    route = *T_NAV_pGetRoute(u32Route);
  }
  // nCount was checked to be below the maximum, so this position is within the array.
  route.anWaypoint[route.nCount++] = u16Point;
  return T_NAV_bSaveRoute(u32Route, &route, FALSE);
}

BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLink(U16 indexRoute, U16 indexWaypointToRemove) {
  if (T_NAV_GROUP_DATA_eGetLinkKind(indexRoute) != NAV_ID_ROUTE) return FALSE;
  const U32 u32Route = static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(indexRoute));
  // The search and the shift under one hold: a change in between would
  // shift the wrong point.
  L_MUTEX_Guard lock(RES_NAV_DATA);
  ROUTE route = *T_NAV_pGetRoute(u32Route);
  // The count is clamped, so a stored count above the maximum is handled as the maximum.
  const U32 nCount = std::min<U32>(route.nCount, T_NAV_MAX_ROUTE_POINTS);
  if (!routeInUse(route) || nCount == 0) return FALSE;
  U16* pEnd = route.anWaypoint + nCount;
  U16* pFound = std::find(route.anWaypoint, pEnd, indexWaypointToRemove);
  if (pFound == pEnd) return FALSE;
  // The points after the found one move down by one: removing 8 from [3, 8, 5] gives [3, 5] with a
  // count of 2.
  std::copy(pFound + 1, pEnd, pFound);
  route.nCount = nCount - 1;
  return T_NAV_bSaveRoute(u32Route, &route, FALSE);
}

// Replaces the first occurrence anywhere in the chain. The walk counts steps and gives up after
// T_NAV_MAX_WAYPOINTS bodies.
BOOLEAN T_NAV_GROUP_DATA_bReplaceLink(U16 indexGroup, U16 indexLinkToRemove, U16 indexLinkToAdd) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER* pHeader = headerOf(indexGroup);
  if (pHeader == nullptr) return FALSE;
  // No chain is longer than the array: a longer walk has looped.
  U32 u32Steps = 0;
  for (U16 u16Body = pHeader->u16FirstBodyIndex; u16Body != kNone && u32Steps++ < T_NAV_MAX_WAYPOINTS;) {
    GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) return FALSE;
    U16* pFound = std::find(std::begin(pBody->u16Item), std::end(pBody->u16Item), indexLinkToRemove);
    if (pFound != std::end(pBody->u16Item)) {
      GROUP_BODY b = *pBody;
      b.u16Item[pFound - std::begin(pBody->u16Item)] = indexLinkToAdd;
      return saveBody(u16Body, b) ? TRUE : FALSE;
    }
    u16Body = pBody->u16NextIndex;
  }
  return FALSE;
}

namespace {
// Deletes a group together with its subgroups. Subgroups found in the bodies are deleted before
// this group's slot is handed to T_NAV_vFreeGroupSlot.
void deleteGroupTree(U16 u16Group) {
  GROUP_HEADER* pHeader = headerOf(u16Group);
  if (pHeader == nullptr) return;
  const S32 s32Slot = slotOf(u16Group);
  // The slot is marked before the descent, so a cycle that leads back here returns at once.
  if (s_GroupHeaders.seen(static_cast<U32>(s32Slot))) return;
  s_GroupHeaders.note(static_cast<U32>(s32Slot));
  U32 u32Steps = 0;
  // The walk stops at 0xCFFF as well as at 0xFFFF, so the root's not-shared part is not walked
  // from here.
  for (U16 u16Body = pHeader->u16FirstBodyIndex; !endsChain(u16Body) && u32Steps++ < T_NAV_MAX_WAYPOINTS;) {
    GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) break;
    for (U16 u16Item : pBody->u16Item) {
      if (T_NAV_GROUP_DATA_eGetLinkKind(u16Item) == NAV_ID_GROUP) deleteGroupTree(u16Item);
    }
    u16Body = pBody->u16NextIndex;
  }
  T_NAV_vFreeGroupSlot(u16Group);
}
}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bDeleteGroup(U16 indexGroup) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (T_NAV_pGetGroupSlot(indexGroup) == nullptr) return FALSE;
  s_GroupHeaders.reset();
  deleteGroupTree(indexGroup);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bRemoveLinks(U16 indexGroup, U16* pLinksToRemove, U32 nLinksToRemove) {
  (void)indexGroup;
  (void)pLinksToRemove;
  (void)nLinksToRemove;
  return FALSE;
}

// The caller keeps the write position in *pIndex and the last added point in *pLastIndex from one
// call to the next.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkOnline(U16 indexRoute, U16 indexWaypointToAdd, U32 nCount, U32* pIndex,
                                             U16* pLastIndex) {
  static char s_acCannotAdd[] = "CANNOT ADD this data!";
  if (indexWaypointToAdd > T_NAV_MAX_WAYPOINTS) {
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acCannotAdd, 2);
    return FALSE;
  }
  if (pIndex == nullptr || pLastIndex == nullptr || indexWaypointToAdd > kLastSlot ||
      T_NAV_GROUP_DATA_eGetLinkKind(indexRoute) != NAV_ID_ROUTE) {
    return FALSE;
  }
  const U32 u32Route = static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(indexRoute));
  L_MUTEX_Guard lock(RES_NAV_DATA);
  ROUTE route = *T_NAV_pGetRoute(u32Route);
  if (*pIndex >= T_NAV_MAX_ROUTE_POINTS) return FALSE;
  U16 u16Point = indexWaypointToAdd;
  const WAYPOINT wp = *T_NAV_pGetWaypoint(indexWaypointToAdd);
  // As in bRouteAddLink, a waypoint from the other partition is added as a copy, and the route is
  // read again because the add may have renamed its points.
  if ((wp.bWpNotShared != FALSE) != (route.bRtNotShared != FALSE)) {
    WAYPOINT copy = wp;
    copy.bWpNotShared = route.bRtNotShared;
    u16Point = T_NAV_nAddWaypoint(&copy, FALSE);
    if (u16Point == kNone) return FALSE;
    route = *T_NAV_pGetRoute(u32Route);
  }
  if (nCount != 0) {
    const WAYPOINT* pLast = T_NAV_pGetWaypoint(*pLastIndex);
    if (pLast != nullptr && T_NAV_bWaypointCompare(pLast, T_NAV_pGetWaypoint(u16Point))) {
      if (route.nCount > 0) --route.nCount;
      T_NAV_vRouteStore(u32Route, &route, TRUE, FALSE);
      return FALSE;
    }
  }
  // The point is written at the caller's position, not at route.nCount, and the caller's position
  // and last point move on.
  route.anWaypoint[(*pIndex)++] = u16Point;
  *pLastIndex = u16Point;
  T_NAV_vRouteStore(u32Route, &route, TRUE, FALSE);
  return TRUE;
}

// --- collection ----------------------------------------------------------------------------------

namespace {

// Three flag tables in one buffer, valid only while a collection run or adoptOrphans holds it.
U8* wpFlags() { return s_pCheckBuffer; }
U8* routeFlags() { return s_pCheckBuffer + kRouteFlags; }
U8* trackFlags() { return s_pCheckBuffer + kTrackFlags; }

// Marks what a group reaches. FALSE when its own chain failed the visited
// check (it is cut there, and a new run is asked for).
bool markGroup(U16 u16Group, bool bRoot) {
  // A header that is missing counts as success, and the caller's link is left for its own checks.
  GROUP_HEADER* pHeader = headerOf(u16Group);
  if (pHeader == nullptr) return true;
  // Group slots are flagged too, because removalPhase deletes every unflagged slot that is neither
  // free nor temporary.
  wpFlags()[slotOf(u16Group)] = 1;
  U16 u16Previous = u16Group;
  bool bPreviousIsHeader = true;
  for (U16 u16Body = pHeader->u16FirstBodyIndex; u16Body != kNone;) {
    // Only the root's chain goes on behind 0xCFFF.
    if (u16Body == kRootNotShared && !bRoot) break;
    const S32 s32Slot = slotOf(u16Body);
    const bool bBody = s32Slot >= 0 && slotAt(static_cast<U32>(s32Slot)).u8Status == T_NAV_SLOT_GROUP_BODY;
    // A cut in the root made before its walk enters slot 2999 ends the chain in 0xCFFF.
    const U16 u16End = bRoot && !s_GroupBodies.seen(kLastSlot) ? kRootNotShared : kNone;
    if (!bBody) {
      // A link into a slot that holds no body: cut there (the root's
      // not-shared body keeps its name).
      if (u16Body != kRootNotShared) cutAfter(u16Previous, bPreviousIsHeader, u16End);
      return true;
    }
    // A repeated body is cut and another run is asked for. For the root it returns false, so this
    // run skips merging and removal, since the flags it has set are incomplete.
    if (s_GroupBodies.seen(static_cast<U32>(s32Slot))) {
      cutAfter(u16Previous, bPreviousIsHeader, u16End);
      bForceBreakLink = TRUE;
      return !bRoot;
    }
    s_GroupBodies.note(static_cast<U32>(s32Slot));
    wpFlags()[s32Slot] = 1;
    // Invalid links are cleared in a copy, which is saved once after every position has been
    // checked.
    GROUP_BODY b = *bodyOf(u16Body);
    bool bCleared = false;
    for (U16& u16Item : b.u16Item) {
      const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item);
      switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Item)) {
        case NAV_ID_WAYPOINT: {
          const WAYPOINT& wp = slotAt(static_cast<U32>(s32Index));
          if (isWaypointStatus(wp.u8Status) && wp.u32DateTime != 0) {
            wpFlags()[s32Index] = 1;
          } else {
            u16Item = kNone;
            bCleared = true;
          }
          break;
        }
        case NAV_ID_GROUP: {
          // A group that is missing or already met through another parent or a cycle loses this
          // link, so each group stays listed once.
          if (headerOf(u16Item) == nullptr || s_GroupHeaders.seen(static_cast<U32>(s32Index))) {
            u16Item = kNone;
            bCleared = true;
            break;
          }
          // The group is noted before the descent, so a cycle that leads back to it stops.
          s_GroupHeaders.note(static_cast<U32>(s32Index));
          (void)markGroup(u16Item, false);
          break;
        }
        case NAV_ID_ROUTE: {
          const ROUTE& r = T_NAV_TWR_pRouteArray()[s32Index];
          if (!routeInUse(r) || r.nCount > T_NAV_MAX_ROUTE_POINTS || r.u32DateTime == 0) {
            u16Item = kNone;
            bCleared = true;
            break;
          }
          // The route is flagged even when a bad point clears its link. Its good points stay
          // flagged and are kept this run.
          routeFlags()[s32Index] = 1;
          bool bBad = false;
          for (U32 k = 0; k < r.nCount; ++k) {
            const U16 u16Point = r.anWaypoint[k];
            if (u16Point == kNone) continue;
            if (u16Point > kLastSlot || !isWaypointStatus(slotAt(u16Point).u8Status)) {
              bBad = true;
            } else {
              wpFlags()[u16Point] = 1;
            }
          }
          if (bBad) {
            u16Item = kNone;
            bCleared = true;
          }
          break;
        }
        case NAV_ID_TRACK:
          // Another unit's tracks are neither flagged nor cleared.
          if (!isOwnTrackLink(u16Item)) break;
          if (T_NAV_TWR_pTrackHeaderArray()[s32Index].u16Count == 0) {
            // The track's file is gone (or never came): the link names nothing.
            u16Item = kNone;
            bCleared = true;
          } else {
            trackFlags()[s32Index] = 1;
          }
          break;
        default:
          break;
      }
    }
    if (bCleared) (void)saveBody(u16Body, b);
    u16Previous = u16Body;
    bPreviousIsHeader = false;
    if (b.u16NextIndex == kRootNotShared && !bRoot) break;
    u16Body = b.u16NextIndex;
  }
  return true;
}

// Records are compared by their encoded bytes, so only the encoded fields decide whether two
// records are equal.
bool sameRecord(U32 u32A, U32 u32B) {
  std::array<U8, T_NAV_WAYPOINT_BYTES> abA{};
  std::array<U8, T_NAV_WAYPOINT_BYTES> abB{};
  T_NAV_vEncodeWaypoint(&slotAt(u32A), abA);
  T_NAV_vEncodeWaypoint(&slotAt(u32B), abB);
  return abA == abB;
}

bool sameRoute(U32 u32A, U32 u32B) {
  std::array<U8, T_NAV_ROUTE_BYTES> abA{};
  std::array<U8, T_NAV_ROUTE_BYTES> abB{};
  T_NAV_vEncodeRoute(&T_NAV_TWR_pRouteArray()[u32A], abA);
  T_NAV_vEncodeRoute(&T_NAV_TWR_pRouteArray()[u32B], abB);
  return abA == abB;
}

// Any used slot that is not a group slot may take part in merging.
bool mergeCandidate(U32 u32Slot) {
  const U8 u8Status = slotAt(u32Slot).u8Status;
  return u8Status != T_NAV_SLOT_FREE && !isGroupSlotStatus(u8Status);
}

void mergePhase() {
  const U16* pHash = T_NAV_TWR_pu16GetWaypointsHash();
  // The shared partition is scanned upward from slot 0 to the maximum share index, capped below
  // slot 2999. An equal later slot j is folded into i, so the lower slot is kept.
  const S32 nMaxShare = std::min<S32>(T_NAV_s16GetMaxShareWaypointIndex(), kLastSlot - 1);
  const S32 nMinLock = std::max<S32>(T_NAV_s16GetMinLockWaypointIndex(), 0);
  for (S32 i = 0; i <= nMaxShare; ++i) {
    // Only reached records with a hash other than 0 start a comparison, and the hash screens out
    // most pairs before the bytes are compared.
    if (pHash[i] == 0 || wpFlags()[i] == 0 || !mergeCandidate(static_cast<U32>(i))) continue;
    for (S32 j = i + 1; j <= nMaxShare; ++j) {
      if (pHash[j] == pHash[i] && mergeCandidate(static_cast<U32>(j)) &&
          sameRecord(static_cast<U32>(i), static_cast<U32>(j))) {
        (void)T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(FALSE, TRUE, static_cast<U32>(i),
                                                             static_cast<U32>(j));
      }
    }
  }
  // The not-shared partition is scanned downward from slot 2998 to the minimum lock index, so
  // there the higher slot is kept.
  for (S32 i = static_cast<S32>(kLastSlot) - 1; i >= nMinLock; --i) {
    if (pHash[i] == 0 || wpFlags()[i] == 0 || !mergeCandidate(static_cast<U32>(i))) continue;
    for (S32 j = i - 1; j >= nMinLock; --j) {
      if (pHash[j] == pHash[i] && mergeCandidate(static_cast<U32>(j)) &&
          sameRecord(static_cast<U32>(i), static_cast<U32>(j))) {
        (void)T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(TRUE, TRUE, static_cast<U32>(i),
                                                             static_cast<U32>(j));
      }
    }
  }
  const ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
  const S32 nMaxShareRoute = std::min<S32>(T_NAV_s16GetMaxShareRouteIndex(), T_NAV_MAX_ROUTES - 1);
  const S32 nMinLockRoute = std::max<S32>(T_NAV_s16GetMinLockRouteIndex(), 0);
  // Routes have no hash: each reached route is compared with every later route in use in its
  // range, and both are passed as route links.
  for (S32 i = 0; i <= nMaxShareRoute; ++i) {
    if (routeFlags()[i] == 0) continue;
    for (S32 c = i + 1; c <= nMaxShareRoute; ++c) {
      if (routeInUse(pRoutes[c]) && sameRoute(static_cast<U32>(i), static_cast<U32>(c))) {
        (void)T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(FALSE, FALSE, kRouteBase + static_cast<U32>(i),
                                                             kRouteBase + static_cast<U32>(c));
      }
    }
  }
  for (S32 i = T_NAV_MAX_ROUTES - 1; i >= nMinLockRoute; --i) {
    if (routeFlags()[i] == 0) continue;
    for (S32 c = i - 1; c >= nMinLockRoute; --c) {
      if (routeInUse(pRoutes[c]) && sameRoute(static_cast<U32>(i), static_cast<U32>(c))) {
        (void)T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(TRUE, FALSE, kRouteBase + static_cast<U32>(i),
                                                             kRouteBase + static_cast<U32>(c));
      }
    }
  }
}

// Routes are deleted first, then waypoints, then this unit's tracks. Temporary waypoints are never
// deleted here.
void removalPhase() {
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (routeFlags()[r] == 0 && routeInUse(T_NAV_TWR_pRouteArray()[r])) (void)T_NAV_bDeleteRoute(r, FALSE);
  }
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const U8 u8Status = slotAt(i).u8Status;
    // Unreached group headers and bodies also have a status other than free, so this call deletes
    // them as well.
    if (wpFlags()[i] == 0 && u8Status != T_NAV_SLOT_FREE && u8Status != T_NAV_SLOT_TEMPORARY) {
      (void)T_NAV_bDeleteWaypoint(i, FALSE);
    }
  }
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
    if (trackFlags()[t] == 0 && T_NAV_TWR_pTrackHeaderArray()[t].u16Count != 0) T_NAV_vDeleteTrack(t, FALSE);
  }
}

// The group an item no group lists goes back to: the default group when
// it may hold the item (its partition, or any for a track), else the root.
U16 homeFor(U16 u16Default, U16 u16Item, bool bNotShared) {
  // An item goes to the default group when that group exists and shares the item's partition, and
  // a track goes there in any case. Otherwise the item goes to the root.
  const GROUP_HEADER* pHeader = headerOf(u16Default);
  if (u16Default == s_IdRootGroup || pHeader == nullptr) return s_IdRootGroup;
  const bool bTrack = T_NAV_GROUP_DATA_eGetLinkKind(u16Item) == NAV_ID_TRACK;
  return bTrack || (pHeader->bWpNotShared != FALSE) == bNotShared ? u16Default : s_IdRootGroup;
}

// Only a successful add is logged.
void adopt(U16 u16Default, U16 u16Item, bool bNotShared, const char* zWhat, U32 u32Index) {
  const U16 u16Home = homeFor(u16Default, u16Item, bNotShared);
  if (T_NAV_GROUP_DATA_bAddLink(u16Home, u16Item)) {
    log_me("navigation data: %s %u was in no group, given back to group 0x%04X", zWhat,
           static_cast<unsigned>(u32Index), static_cast<unsigned>(u16Home));
  }
}

// A start after a cut between an item's save and the save of the group body
// that lists it finds the item whole and in no group: it goes back to the
// default group rather than to the collection. Routes first, so that their
// points need no links of their own.
void adoptOrphans(U16 u16Default) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_pCheckBuffer = static_cast<U8*>(H_MEMORY_pvMalloc(kCheckBytes));
  std::memset(s_pCheckBuffer, 0, kCheckBytes);
  s_GroupHeaders.reset();
  // The root is noted first, so a link back to the root from below counts as a repeat and is
  // cleared.
  s_GroupHeaders.note(static_cast<U32>(slotOf(s_IdRootGroup)));
  s_GroupBodies.reset();
  bForceBreakLink = FALSE;
  std::vector<U16> aRoutes;
  std::vector<U16> aWaypoints;
  std::vector<U16> aTracks;
  // When the root chain loops, markGroup returns false and nothing is adopted at this start.
  if (markGroup(s_IdRootGroup, true)) {
    const ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      const ROUTE& route = pRoutes[r];
      // Only routes that no group reached, that are dated and that have a valid count are adopted,
      // and only when all their points are sound.
      if (routeFlags()[r] != 0 || route.u32DateTime == 0 || route.nCount > T_NAV_MAX_ROUTE_POINTS) continue;
      bool bWhole = true;
      for (U32 k = 0; k < route.nCount; ++k) {
        const U16 u16Point = route.anWaypoint[k];
        bWhole = bWhole && (u16Point == kNone ||
                            (u16Point <= kLastSlot && isWaypointStatus(slotAt(u16Point).u8Status)));
      }
      if (!bWhole) continue;
      aRoutes.push_back(static_cast<U16>(r));
      for (U32 k = 0; k < route.nCount; ++k) {
        // The points of an adopted route are flagged, so they are not adopted a second time as
        // waypoints.
        if (route.anWaypoint[k] != kNone) wpFlags()[route.anWaypoint[k]] = 1;
      }
    }
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const WAYPOINT& wp = slotAt(i);
      // Only normal and MOB waypoints are adopted. Temporary ones are not.
      if (wpFlags()[i] == 0 && (wp.u8Status == T_NAV_SLOT_WAYPOINT || wp.u8Status == T_NAV_SLOT_MOB) &&
          wp.u32DateTime != 0) {
        aWaypoints.push_back(static_cast<U16>(i));
      }
    }
    for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
      if (trackFlags()[t] == 0 && T_NAV_TWR_pTrackHeaderArray()[t].u16Count != 0)
        aTracks.push_back(static_cast<U16>(t));
    }
  }
  // The buffer is released before any link is added, so s_pCheckBuffer is null again while
  // bAddLink runs.
  H_MEMORY_vFree(s_pCheckBuffer);
  s_pCheckBuffer = nullptr;
  for (U16 r : aRoutes) {
    adopt(u16Default, static_cast<U16>(kRouteBase + r), T_NAV_TWR_pRouteArray()[r].bRtNotShared != FALSE,
          "route", r);
  }
  for (U16 i : aWaypoints) adopt(u16Default, i, slotAt(i).bWpNotShared != FALSE, "waypoint", i);
  for (U16 t : aTracks) {
    // This unit's track links are built with the current unit id. Tracks carry no partition.
    adopt(u16Default, static_cast<U16>(kTrackBase | s_u7UnitID.load(std::memory_order_relaxed) | t), false,
          "track", t);
  }
}

// One run from the root group; TRUE when a chain was cut and another run
// is wanted.
bool collectOnce() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_pCheckBuffer = static_cast<U8*>(H_MEMORY_pvMalloc(kCheckBytes));
  if (s_pCheckBuffer == nullptr) return false;
  ++s_u32Runs;
  // Disabled for the length of the run and enabled again before it returns.
  T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(TRUE);
  std::memset(s_pCheckBuffer, 0, kCheckBytes);
  const U32 u32Root = static_cast<U32>(slotOf(s_IdRootGroup));
  s_GroupHeaders.reset();
  s_GroupHeaders.note(u32Root);
  s_GroupBodies.reset();
  bForceBreakLink = FALSE;
  // When the root chain loops, this run only cuts, and the value returned asks for another run.
  if (markGroup(s_IdRootGroup, true)) {
    mergePhase();
    removalPhase();
  }
  H_MEMORY_vFree(s_pCheckBuffer);
  s_pCheckBuffer = nullptr;
  T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(FALSE);
  return bForceBreakLink != FALSE;
}

}  // namespace

// Has two modes. While a collection holds the check buffer, it marks the given group as reached.
// Otherwise only the root starts a fresh collection.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(U16 groupID) {
  if (groupID == kNone) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (s_pCheckBuffer != nullptr) {
    const S32 s32Slot = slotOf(groupID);
    if (s32Slot < 0 || headerOf(groupID) == nullptr || s_GroupHeaders.seen(static_cast<U32>(s32Slot))) return;
    s_GroupHeaders.note(static_cast<U32>(s32Slot));
    (void)markGroup(groupID, false);
    return;
  }
  if (groupID != s_IdRootGroup || headerOf(groupID) == nullptr) return;
  s_u32Runs = 0;
  // Each repeat follows a cut, and every cut removes a link: the runs end.
  for (U32 n = 0; n < T_NAV_MAX_WAYPOINTS && collectOnce(); ++n) {
  }
}

// Every link to the duplicate is replaced by the origin, with at most one origin per group. For a
// waypoint, route points are renamed as well, and then the duplicate is deleted.
BOOLEAN T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(BOOLEAN bNotShared, BOOLEAN bItemType, U32 originID,
                                                       U32 duplicateID) {
  (void)bNotShared;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U16 u16Origin = static_cast<U16>(originID);
  const U16 u16Duplicate = static_cast<U16>(duplicateID);
  // Every group: a group links the origin once, in place of the first of
  // the two it met. Groups of the other partition are walked too, so that
  // no link is left naming the deleted duplicate.
  for (U32 g = 0; g < T_NAV_MAX_WAYPOINTS; ++g) {
    if (slotAt(g).u8Status != T_NAV_SLOT_GROUP_HEADER) continue;
    const U16 u16Group = groupId(g);
    const bool bRoot = u16Group == s_IdRootGroup;
    bool bOriginMet = false;
    // Each group's chain is walked with a fresh visited list, and a loop in it is cut the way
    // bRemoveLink cuts one.
    startWalk(headerOf(u16Group)->u16FirstBodyIndex);
    for (U16 u16Body = headerOf(u16Group)->u16FirstBodyIndex; u16Body != kNone;) {
      if (u16Body == kRootNotShared && !bRoot) break;
      GROUP_BODY* pBody = bodyOf(u16Body);
      if (pBody == nullptr) break;
      GROUP_BODY b = *pBody;
      bool bChanged = false;
      for (U16& u16Item : b.u16Item) {
        // The first of the two met keeps or becomes the origin, and later ones are cleared: [dup,
        // x, origin] becomes [origin, x, 0xFFFF].
        if (u16Item == u16Origin) {
          if (bOriginMet) {
            u16Item = kNone;
            bChanged = true;
          }
          bOriginMet = true;
        } else if (u16Item == u16Duplicate) {
          u16Item = bOriginMet ? kNone : u16Origin;
          bOriginMet = true;
          bChanged = true;
        }
      }
      if (bChanged) (void)saveBody(u16Body, b);
      const U16 u16Next = b.u16NextIndex;
      if (u16Next == kNone || (u16Next == kRootNotShared && !bRoot)) break;
      if (!T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(nullptr, u16Next)) {
        const bool bSharedPart = bRoot && !s_GroupBodies.seen(kLastSlot);
        if (u16Next != kRootNotShared) cutAfter(u16Body, false, bSharedPart ? kRootNotShared : kNone);
        break;
      }
      u16Body = u16Next;
    }
  }
  if (bItemType) {
    // Both indexes must be waypoint slots before any route point is rewritten.
    if (u16Duplicate > kLastSlot || u16Origin > kLastSlot) return FALSE;
    // Route points of every route follow before the duplicate goes.
    ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      if (!routeInUse(pRoutes[r])) continue;
      ROUTE route = pRoutes[r];
      bool bChanged = false;
      for (U32 k = 0; k < std::min<U32>(route.nCount, T_NAV_MAX_ROUTE_POINTS); ++k) {
        if (route.anWaypoint[k] == u16Duplicate) {
          route.anWaypoint[k] = u16Origin;
          bChanged = true;
        }
      }
      if (bChanged) (void)T_NAV_bSaveRoute(r, &route, FALSE);
    }
    (void)T_NAV_bDeleteWaypoint(u16Duplicate, FALSE);
  } else if (T_NAV_GROUP_DATA_eGetLinkKind(u16Duplicate) == NAV_ID_ROUTE) {
    (void)T_NAV_bDeleteRoute(static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Duplicate)), FALSE);
  }
  return FALSE;
}

// Called when a waypoint moves. It renames the move in the array published by PENDING_LINKS, so
// the links about to be written follow the waypoint.
void T_NAV_GROUP_DATA_vWaypointMoved(U16 u16Old, U16 u16New) {
  for (U32 i = 0; i < s_u32PendingLinks; ++i) {
    if (s_pPendingLinks[i] == u16Old) s_pPendingLinks[i] = u16New;
  }
}

void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char* zSource, U32 u32Line) {
  (void)zSource;
  s_u32LastErrorLine.store(u32Line);
  s_u32Errors.fetch_add(1);
}

// --- root, default group, unit id and set-up ----------------------------------------------------

BOOLEAN T_NAV_GROUP_DATA_bSetDefaultGroup(U16 groupID) {
  // Accepts any existing group header, whether shared or not.
  if (T_NAV_GROUP_DATA_eGetLinkKind(groupID) != NAV_ID_GROUP || headerOf(groupID) == nullptr) return FALSE;
  writeDefaultGroup(groupID);
  return TRUE;
}

namespace {
// Whether the group reaches the item; counts steps and gives up past the
// limit.
bool reaches(U16 u16Group, U16 u16Id, bool bVisible, U32& u32Steps) {
  // Running out of budget returns false, the same as not finding the item.
  if (++u32Steps > kMaxSteps) return false;
  const GROUP_HEADER* pHeader = headerOf(u16Group);
  if (pHeader == nullptr || (bVisible && pHeader->bHide)) return false;
  const bool bWaypoint = T_NAV_GROUP_DATA_eGetLinkKind(u16Id) == NAV_ID_WAYPOINT;
  // The walk stops only at 0xFFFF, at a slot with no body, or when the budget runs out.
  for (U16 u16Body = pHeader->u16FirstBodyIndex; u16Body != kNone;) {
    if (++u32Steps > kMaxSteps) return false;
    const GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) return false;
    for (U16 u16Item : pBody->u16Item) {
      if (++u32Steps > kMaxSteps) return false;
      if (u16Item == kNone) continue;
      if (u16Item == u16Id) return true;
      const NAV_ID_KIND eKind = T_NAV_GROUP_DATA_eGetLinkKind(u16Item);
      if (eKind == NAV_ID_GROUP) {
        if (reaches(u16Item, u16Id, bVisible, u32Steps)) return true;
      } else if (eKind == NAV_ID_ROUTE && bWaypoint) {
        const ROUTE& r = T_NAV_TWR_pRouteArray()[T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item)];
        if (bVisible && r.bHide) continue;
        for (U32 k = 0; k < std::min<U32>(r.nCount, T_NAV_MAX_ROUTE_POINTS); ++k) {
          if (++u32Steps > kMaxSteps) return false;
          if (r.anWaypoint[k] == u16Id) return true;
        }
      }
      if (u32Steps > kMaxSteps) return false;
    }
    u16Body = pBody->u16NextIndex;
  }
  return false;
}
}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bIsInAnyGroup(U16 indexWaypoint) {
  // With no root, nothing counts as a member.
  if (s_IdRootGroup == kNone) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_u32MemberSteps = 0;
  return reaches(s_IdRootGroup, indexWaypoint, false, s_u32MemberSteps) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(U16 indexWaypoint) {
  if (s_IdRootGroup == kNone) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The counter is static but set to 0 at every call.
  static U32 s_u32VisibleSteps = 0;
  s_u32VisibleSteps = 0;
  return reaches(s_IdRootGroup, indexWaypoint, true, s_u32VisibleSteps) ? TRUE : FALSE;
}

namespace {
// The root build; with bHeaderLast the header is written to memory only
// and the caller saves it once everything is linked.
bool buildRoot(bool bHeaderLast) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Slot 2999 is the root's not-shared body: a waypoint there moves away
  // first, its links following it.
  const U8 u8Last = slotAt(kLastSlot).u8Status;
  if (u8Last != T_NAV_SLOT_FREE) {
    // Slot 2999 must be free. A waypoint there is moved away first, and anything else refuses the
    // build.
    if (!isWaypointStatus(u8Last) || T_NAV_u16MoveWaypoint(static_cast<int>(kLastSlot)) == kNone)
      return false;
  }
  const U16 u16Root = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Root == kNone) return false;
  GROUP_SLOT g{};
  g.sHeader = rootHeader();
  // The header is copied straight into the slot in memory, not saved, so that bAddShareLockBody
  // can find it.
  std::memcpy(&slotAt(static_cast<U32>(slotOf(u16Root))), &g, sizeof g);
  s_IdRootGroup = u16Root;
  // The root is also the default group until some other group is set.
  writeDefaultGroup(u16Root);
  if (!T_NAV_GROUP_DATA_bAddShareLockBody(u16Root)) {
    // No root without its bodies: the header goes again and no group is
    // named the root (a name of a freed slot would lead every later walk
    // astray).
    T_NAV_vFreeGroupSlot(u16Root);
    s_IdRootGroup = kNone;
    writeDefaultGroup(kNone);
    return false;
  }
  // With bHeaderLast the header stays in memory only, and the caller saves it after linking.
  return bHeaderLast || saveHeader(u16Root, *headerOf(u16Root));
}
}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup() { return buildRoot(false) ? TRUE : FALSE; }

BOOLEAN T_NAV_GROUP_DATA_bAddShareLockBody(U16 indexGroup) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  GROUP_HEADER* pHeader = headerOf(indexGroup);
  if (pHeader == nullptr) return FALSE;
  const U16 u16Shared = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Shared == kNone) return FALSE;
  const U16 u16NotShared = T_NAV_nAllocGroupSlot(TRUE);
  // The not-shared allocation must land on slot 2999, which is id 0xCFFF. Otherwise both
  // allocations are dropped.
  if (u16NotShared != groupId(kLastSlot)) {
    if (u16NotShared != kNone) dropAllocated(u16NotShared);
    dropAllocated(u16Shared);
    return FALSE;
  }
  // Each body is saved before anything names it; the header, which names
  // the shared body, is the caller's to save (in memory here).
  if (!saveBody(kRootNotShared, emptyBody(true, kNone)) ||
      !saveBody(u16Shared, emptyBody(false, kRootNotShared))) {
    return FALSE;
  }
  pHeader = headerOf(indexGroup);
  pHeader->u16FirstBodyIndex = u16Shared;
  return TRUE;
}

void T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Holds 3100 link entries for each batch.
  U16* pLinks = static_cast<U16*>(H_MEMORY_pvMalloc(6200));
  if (pLinks == nullptr) return;
  auto linkAll = [&](auto pick, U32 u32Count) {
    U32 n = 0;
    for (U32 i = 0; i < u32Count; ++i) {
      const U16 u16Link = pick(i);
      if (u16Link != kNone) pLinks[n++] = u16Link;
    }
    if (n > 0) (void)T_NAV_GROUP_DATA_bAddLinks(s_IdRootGroup, pLinks, n);
  };
  // Each partition is linked in its own batch, because bAddLinks picks the root's chain from a
  // batch's first real link.
  for (const bool bNotShared : {false, true}) {
    linkAll(
        [bNotShared](U32 i) {
          const WAYPOINT& wp = slotAt(i);
          return isWaypointStatus(wp.u8Status) && (wp.bWpNotShared != FALSE) == bNotShared
                     ? static_cast<U16>(i)
                     : kNone;
        },
        T_NAV_MAX_WAYPOINTS);
  }
  for (const bool bNotShared : {false, true}) {
    linkAll(
        [bNotShared](U32 r) {
          const ROUTE& route = T_NAV_TWR_pRouteArray()[r];
          // A route counts as in use here when it is dated or holds between 1 and the maximum
          // number of points.
          const bool bInUse =
              route.u32DateTime != 0 || (route.nCount >= 1 && route.nCount <= T_NAV_MAX_ROUTE_POINTS);
          return bInUse && (route.bRtNotShared != FALSE) == bNotShared ? static_cast<U16>(kRouteBase + r)
                                                                       : kNone;
        },
        T_NAV_MAX_ROUTES);
  }
  linkAll(
      [](U32 t) {
        return T_NAV_TWR_pTrackHeaderArray()[t].u16Count != 0
                   ? static_cast<U16>(kTrackBase + s_u7UnitID.load(std::memory_order_relaxed) + t)
                   : kNone;
      },
      T_NAV_MAX_TRACKS);
  H_MEMORY_vFree(pLinks);
}

namespace {
// The unit id: a stored one (a whole multiple of 0x40 from 0x40 to 0x7C0),
// else one made of the model and serial numbers.
void setUpUnitId() {
  U32 u32Stored = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(DBID_SUID, &u32Stored, &bValid, nullptr) && bValid && u32Stored != 0 &&
      u32Stored <= 0x7C0 && (u32Stored & 0x3F) == 0) {
    s_u7UnitID.store(static_cast<U16>(u32Stored), std::memory_order_relaxed);
    return;
  }
  U32 u32Model = 0;
  U32 u32Serial = 0;
  if (!H_DATABASE_bFetchU32(DBID_SMDL, &u32Model, nullptr, nullptr)) u32Model = 0;
  if (!H_DATABASE_bFetchU32(DBID_SENU, &u32Serial, nullptr, nullptr)) u32Serial = 0;
  const U64 u64Number = U64{u32Model} << 32 | u32Serial;
  // Maps into the same range: model 0 and serial 100 give 100 % 31 = 7, so the id is (7 + 1) << 6
  // = 0x200. The result is then stored.
  const U16 u16Id = static_cast<U16>((u64Number % 31 + 1) << 6);
  s_u7UnitID.store(u16Id, std::memory_order_relaxed);
  (void)H_DATABASE_bUpdateValueU32(DBID_SUID, u16Id, P_NORMAL);
}

// The root: the lowest header no group links (parent 0xFFFF). A root is
// dated 0 while the manager dates every group it makes, so an undated one
// is taken first: a group made and not yet linked never takes the root's
// place.
U16 findRoot() {
  U16 u16Any = kNone;
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (slotAt(i).u8Status != T_NAV_SLOT_GROUP_HEADER) continue;
    const GROUP_HEADER& h = *headerOf(groupId(i));
    if (h.u16ParentIndex != kNone) continue;
    // An undated header without a parent is returned at once. Failing that, the lowest dated one
    // is used.
    if (h.u32DateTime == 0) return groupId(i);
    if (u16Any == kNone) u16Any = groupId(i);
  }
  return u16Any;
}
}  // namespace

namespace {

// The group "SNDG" names when it names a group header, else the root.
U16 storedDefaultGroup() {
  U32 u32Default = kNone;
  if (!H_DATABASE_bFetchU32(DBID_SNDG, &u32Default, nullptr, nullptr) || u32Default > 0xFFFF ||
      T_NAV_GROUP_DATA_eGetLinkKind(static_cast<U16>(u32Default)) != NAV_ID_GROUP ||
      headerOf(static_cast<U16>(u32Default)) == nullptr) {
    return s_IdRootGroup;
  }
  return static_cast<U16>(u32Default);
}

}  // namespace

// Sets up the unit id, then either keeps the root it finds and collects, or wipes the group slots
// and builds a new root with every item linked. The default group is checked last.
void T_NAV_GROUP_DATA_vInitGroups() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  setUpUnitId();
  U32 u32Groups = 0;
  if (!H_DATABASE_bFetchU32(DBID_CGRP, &u32Groups, nullptr, nullptr)) {
    (void)H_DATABASE_bUpdateValueU32(DBID_CGRP, 1, P_NORMAL);
  }
  // While the store is being upgraded, no root is searched for, so the store is always rebuilt.
  const U16 u16Found = VERSION_bIsUpgradingToGroupedWaypointManagement() ? kNone : findRoot();
  if (u16Found != kNone) {
    s_IdRootGroup = u16Found;
    s_DefaultGroupID = u16Found;
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    // Orphans are linked before the collection runs, so the removal phase does not delete them.
    adoptOrphans(storedDefaultGroup());
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Found);
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  } else {
    // No root stands (one named from before, by a wipe, is gone with the
    // group slots below) until the new one is built.
    s_IdRootGroup = kNone;
    // Every group slot is deleted, including any half-built root left by an earlier start.
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      if (isGroupSlotStatus(slotAt(i).u8Status)) T_NAV_vDeleteGpWpSlot(static_cast<U16>(i));
    }
    T_NAV_TWR_vStatisticWaypointStore(FALSE);
    T_NAV_TWR_vStatisticRouteStore(FALSE);
    // The header is saved last: a stop before leaves no root, and the next
    // start converts again.
    if (buildRoot(true)) {
      T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup();
      (void)saveHeader(s_IdRootGroup, *headerOf(s_IdRootGroup));
    }
  }
  // A stored default group that is missing, out of range or no longer a group header falls back to
  // the root, and the fallback is written back.
  U32 u32Default = kNone;
  if (!H_DATABASE_bFetchU32(DBID_SNDG, &u32Default, nullptr, nullptr) || u32Default > 0xFFFF ||
      T_NAV_GROUP_DATA_eGetLinkKind(static_cast<U16>(u32Default)) != NAV_ID_GROUP ||
      headerOf(static_cast<U16>(u32Default)) == nullptr) {
    u32Default = s_IdRootGroup;
    (void)H_DATABASE_bUpdateValueU32(DBID_SNDG, u32Default, P_NORMAL);
  }
  s_DefaultGroupID = static_cast<U16>(u32Default);
}

// This unit's track links are rewritten in place through the body pointer with the new unit id,
// and subgroups are handled by recursion. No save is made here.
BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitIDInGroup(U16 uidGroup, U16 u7UnitID, U32* pu32InfiniteLoopDetectCnt) {
  // The counter is shared across the recursion and counts headers, bodies and items alike.
  if (pu32InfiniteLoopDetectCnt == nullptr || ++*pu32InfiniteLoopDetectCnt > kMaxSteps) return FALSE;
  const GROUP_HEADER* pHeader = headerOf(uidGroup);
  if (pHeader == nullptr) return TRUE;
  for (U16 u16Body = pHeader->u16FirstBodyIndex; u16Body != kNone;) {
    if (++*pu32InfiniteLoopDetectCnt > kMaxSteps) return FALSE;
    GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) break;
    for (U16& u16Item : pBody->u16Item) {
      if (++*pu32InfiniteLoopDetectCnt > kMaxSteps) return FALSE;
      if (isOwnTrackLink(u16Item)) {
        // Track 3 of unit 0x40, linked as 0x8043, becomes 0x8083 under unit 0x80.
        u16Item = static_cast<U16>(kTrackBase + u7UnitID + T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item));
      } else if (T_NAV_GROUP_DATA_eGetLinkKind(u16Item) == NAV_ID_GROUP &&
                 !T_NAV_GROUP_DATA_bChangeu7UnitIDInGroup(u16Item, u7UnitID, pu32InfiniteLoopDetectCnt)) {
        return FALSE;
      }
    }
    u16Body = pBody->u16NextIndex;
  }
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitID(U16 u7UnitID) {
  if (s_IdRootGroup == kNone) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_u32UnitSteps = 0;
  const BOOLEAN bDone = T_NAV_GROUP_DATA_bChangeu7UnitIDInGroup(s_IdRootGroup, u7UnitID, &s_u32UnitSteps);
  // The new id is kept and stored even when the walk gave up.
  s_u7UnitID.store(u7UnitID, std::memory_order_relaxed);
  (void)H_DATABASE_bUpdateValueU32(DBID_SUID, u7UnitID, P_NORMAL);
  return bDone;
}

U16 T_NAV_GROUP_DATA_nGetGroupChildList(U16 indexGroup, U16 startChild, U16* pChildList, U32 lenList) {
  (void)startChild;
  if (pChildList == nullptr || lenList == 0) return 0;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const GROUP_HEADER* pHeader = headerOf(indexGroup);
  if (pHeader == nullptr) return 0;
  U32 u32Steps = 0;
  for (U16 u16Body = pHeader->u16FirstBodyIndex; u16Body != kNone && u32Steps++ < T_NAV_MAX_WAYPOINTS;) {
    const GROUP_BODY* pBody = bodyOf(u16Body);
    if (pBody == nullptr) break;
    u16Body = pBody->u16NextIndex;
  }
  return 0;
}

// Saves a root header that has no bodies and makes it both the root and the default group.
BOOLEAN T_NAV_GROUP_DATA_bCreateRootGroupForLoading() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U16 u16Root = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Root == kNone) return FALSE;
  if (!saveHeader(u16Root, rootHeader())) {
    dropAllocated(u16Root);
    return FALSE;
  }
  s_IdRootGroup = u16Root;
  writeDefaultGroup(u16Root);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bLoadRootGroup() {
  s_IdRootGroup = 0;
  writeDefaultGroup(0);
  return TRUE;
}

void T_NAV_GROUP_DATA_vReloadGroups() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  (void)T_NAV_GROUP_DATA_bCreateRootGroupForLoading();
  s_IdRootGroup = 0;
  writeDefaultGroup(0);
  T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup();
  writeDefaultGroup(s_IdRootGroup);
}

// --- test seam ------------------------------------------------------------------------------------

void T_NAV_GROUP_DATA_vSetu7UnitIDForTest(U16 u16UnitId) {
  // Sets the unit id directly, without the checks that setUpUnitId makes.
  s_u7UnitID.store(u16UnitId, std::memory_order_relaxed);
}

// Clears the root, the default group and the unit id. The database entries are not changed.
void T_NAV_GROUP_DATA_vResetForTest() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_IdRootGroup = kNone;
  s_DefaultGroupID = kNone;
  s_u7UnitID.store(0, std::memory_order_relaxed);
}

U32 T_NAV_GROUP_DATA_u32ErrorsForTest(U32* pu32LastLine) {
  if (pu32LastLine != nullptr) *pu32LastLine = s_u32LastErrorLine.load();
  return s_u32Errors.load();
}

U32 T_NAV_GROUP_DATA_u32RunsForTest() { return s_u32Runs; }
