// Groups: the user's waypoints, routes, tracks and groups hang in one tree
// whose top is the root group ("Home"). A group is a header slot and a
// chain of body slots of the waypoint array; each body holds twelve item
// links and names the next body. The root group's chain has a shared part,
// ending in 0xCFFF, and then its not-shared part, which begins with the
// body in slot 2999.
//
// An item exists because the root group reaches it: the link operations
// change links only, and the collection removes what nothing reaches and
// merges items of equal content. Every operation runs in its caller's
// thread under RES_NAV_DATA (the change operations take it themselves); the
// walks share module-wide visited lists, one walk at a time.
//
// Saves are ordered so that a stop at any instant leaves no chain naming a
// slot whose file was never written or is gone: a slot is saved before any
// saved slot names it, and released only once nothing saved names it.
#pragma once

#include <array>

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// --- links ---------------------------------------------------------------------
// The forms an item link takes in a group body. They are wider than the
// store's identifiers: a route or a track is told by the bits under 0xC800
// alone, a waypoint by clear top bits, a group by set top bits.
inline constexpr std::array<NAV_ID_FORM, 4> T_NAV_GROUP_DATA_aLinkForms{{
    {NAV_ID_WAYPOINT, 0xC000, 0x0000, 0x3FFF, 2999},
    {NAV_ID_GROUP, 0xC000, 0xC000, 0x0FFF, 2999},
    {NAV_ID_ROUTE, 0xC800, 0x8800, 0x07FF, 49},
    {NAV_ID_TRACK, 0xC800, 0x8000, 0x003F, 49},
}};
// The kind of a link (NAV_ID_NONE for 0xFFFF, 0xCFFF and every other value).
NAV_ID_KIND T_NAV_GROUP_DATA_eGetLinkKind(U16 u16Link);
// The index a link names, -1 when it has no form.
S32 T_NAV_GROUP_DATA_s32GetLinkIndex(U16 u16Link);

// --- queries (the caller holds RES_NAV_DATA where it matters) --------------------------

U16 T_NAV_GROUP_DATA_nGetRootGroup();
U16 T_NAV_GROUP_DATA_vGetRootGroupIndex();
// This unit's id in track links: 1-31 shifted left by 6 (0x40-0x7C0); 0
// until the groups are set up.
U16 T_NAV_GROUP_DATA_u16Getu7UnitID();
U16 T_NAV_GROUP_DATA_nGetDefaultGroup();
// TRUE for a link to an item in use: a dated waypoint slot of status 1-3,
// a group slot (16 or 17), a dated route of at most 50 points, another
// unit's track, or this unit's dated and named track.
BOOLEAN T_NAV_GROUP_DATA_bIsValidGroupNavData(U16 nItemUid);
// The visited-body check of a chain walk: TRUE for 0xFFFF and for a body
// slot not yet met in this walk (it is then noted). A data space's walks
// keep a list of their own (t_nav_group_data_space).
BOOLEAN T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(NAV_DATA_SPACE* pData, U16 groupBody);

// --- changes -------------------------------------------------------------------------

// A group header in a free slot of its partition; the group id, or 0xFFFF.
U16 T_NAV_GROUP_DATA_nNewGroup(GROUP_HEADER* pNewGroup);
// Stores a changed header (the slot store's checks).
BOOLEAN T_NAV_GROUP_DATA_bModifyGroup(U16 indexGroup, GROUP_HEADER* pGroup);
// Links one item into a group (or appends a waypoint to a route). Refused
// (FALSE, nothing changed) for an item that is not in use, the root group,
// an item the group already links or one of equal content there.
BOOLEAN T_NAV_GROUP_DATA_bAddLink(U16 indexGroup, U16 indexLinkToAdd);
// Links several items (the array is changed: present ones become 0xFFFF).
// TRUE when all are linked, also when all were there already.
BOOLEAN T_NAV_GROUP_DATA_bAddLinks(U16 indexGroup, U16* pLinksToAdd, U32 nLinksToAdd);
// Removes the first link to the item (or a waypoint from a route); a body
// left empty leaves its chain, except the root's two fixed bodies.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLink(U16 indexGroup, U16 indexLinkToRemove);
// Appends a waypoint to a route: one of the other partition as a copy in
// the route's; refused at 50 points, for a repeat of the last point, and
// when the copy cannot be stored (the route stays as it was).
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLink(U16 indexRoute, U16 indexWaypointToAdd);
// Removes the first occurrence of a waypoint from a route.
BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLink(U16 indexRoute, U16 indexWaypointToRemove);
// Replaces the first link equal to one item by another.
BOOLEAN T_NAV_GROUP_DATA_bReplaceLink(U16 indexGroup, U16 indexLinkToRemove, U16 indexLinkToAdd);
// Releases the group's header and, first, every group its chain links.
BOOLEAN T_NAV_GROUP_DATA_bDeleteGroup(U16 indexGroup);
// Does nothing: FALSE.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLinks(U16 indexGroup, U16* pLinksToRemove, U32 nLinksToRemove);
// An append at a position the caller keeps (*pIndex, *pLastIndex); the
// caller keeps the count.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkOnline(U16 indexRoute, U16 indexWaypointToAdd, U32 nCount, U32* pIndex,
                                             U16* pLastIndex);

// --- collection ---------------------------------------------------------------------

// From the root group: removes every waypoint, route, track and group slot
// the tree does not reach (temporary waypoints stay), and merges items of
// equal content, redirecting links and route points. Any other id marks a
// subgroup while a collection runs, and does nothing otherwise.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(U16 groupID);
// Merges duplicateID into originID (waypoints when bItemType, else routes):
// links and route points naming it are redirected, then it is deleted.
// Always FALSE.
BOOLEAN T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(BOOLEAN bNotShared, BOOLEAN bItemType, U32 originID,
                                                       U32 duplicateID);
// Told by a waypoint move, after the saved links follow it: the links an
// operation in progress is about to write follow it too.
void T_NAV_GROUP_DATA_vWaypointMoved(U16 u16Old, U16 u16New);
// Where the store's passes report a failed step (source file and line).
// The unit shows nothing: the passes leave the arrays consistent and end.
void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char* zSource, U32 u32Line);

// --- root, default group, unit id and set-up ---------------------------------------------

BOOLEAN T_NAV_GROUP_DATA_bSetDefaultGroup(U16 groupID);
// Whether the root group reaches the item (through its routes' points for a
// waypoint); the visible form stops at hidden groups and routes. FALSE
// before the set-up and after 99,999 steps.
BOOLEAN T_NAV_GROUP_DATA_bIsInAnyGroup(U16 indexWaypoint);
BOOLEAN T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(U16 indexWaypoint);
// Once, after every record is loaded: the unit id, the root group (found,
// or built with everything saved before groups linked into it), a
// collection, and the default group.
void T_NAV_GROUP_DATA_vInitGroups();
// A new root group "Home" with its shared body and its not-shared body in
// slot 2999 (a waypoint there is moved first); it becomes the default group.
BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup();
BOOLEAN T_NAV_GROUP_DATA_bAddShareLockBody(U16 indexGroup);
// Links every waypoint, route in use and track with points into the root.
void T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup();
BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitID(U16 u7UnitID);
BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitIDInGroup(U16 uidGroup, U16 u7UnitID, U32* pu32InfiniteLoopDetectCnt);
U16 T_NAV_GROUP_DATA_nGetGroupChildList(U16 indexGroup, U16 startChild, U16* pChildList, U32 lenList);
BOOLEAN T_NAV_GROUP_DATA_bCreateRootGroupForLoading();
BOOLEAN T_NAV_GROUP_DATA_bLoadRootGroup();
void T_NAV_GROUP_DATA_vReloadGroups();

// --- test seam ---------------------------------------------------------
void T_NAV_GROUP_DATA_vSetu7UnitIDForTest(U16 u16UnitId);
// Root and default group as before the set-up (0xFFFF), unit id 0.
void T_NAV_GROUP_DATA_vResetForTest();
// The number of errors reported and the last line.
U32 T_NAV_GROUP_DATA_u32ErrorsForTest(U32* pu32LastLine);
// How many collection runs the last collection made.
U32 T_NAV_GROUP_DATA_u32RunsForTest();
