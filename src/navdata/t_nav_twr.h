// The navigation data store: the user's waypoints, groups, routes and saved
// tracks in fixed arrays that live for the whole run, the 16-bit identifiers
// by which the rest of the system names them, their partitions, and the
// saved-track operations.
//
// The records are kept in memory as plain structures; their files and every
// other byte form go through the little-endian codecs below, never through a
// cast onto bytes. The store has no task: its operations run in the caller's
// thread under RES_NAV_DATA (a recursive lock); RES_STATIC_TRACK, always
// taken after it, guards the one saved-track body loaded at a time.
#pragma once

#include <array>
#include <span>

#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "nav/navmath.h"  // NV_CIRCUMFERENCE_X

// --- limits ------------------------------------------------------------------

constexpr U32 T_NAV_MAX_WAYPOINTS = 3000;      // waypoint and group slots 0-2999
constexpr U32 T_NAV_MAX_ROUTES = 50;           // routes 0-49
constexpr U32 T_NAV_MAX_TRACKS = 50;           // saved tracks 0-49
constexpr U32 T_NAV_MAX_ROUTE_POINTS = 50;     // points of one route
constexpr U32 T_NAV_TRACK_DELTAS = 21835;      // ring entries of one track
constexpr U32 T_NAV_TRACK_MAX_POINTS = 21836;  // a full ring's points
constexpr U16 T_NAV_NO_ID = 0xFFFF;            // "none" as an identifier or slot

// Every absolute position stays inside these mercator bounds (metres): x is
// wrapped by one turn of x (NV_CIRCUMFERENCE_X), y clamped. The x bound is
// a few metres wider than half a turn, so the last metres on either side of
// the 180-degree meridian have two spellings; both are the same place.
constexpr S32 T_NAV_MERCATOR_MAX_X = 20038300;
constexpr S32 T_NAV_MERCATOR_MAX_Y = 15433198;

// Encoded sizes of the records (their file and memory image on the unit).
constexpr U32 T_NAV_WAYPOINT_BYTES = 28;
constexpr U32 T_NAV_ROUTE_BYTES = 128;
constexpr U32 T_NAV_TRACK_HEADER_BYTES = 60;
constexpr U32 T_NAV_TRACK_BYTES = 131072;

// --- waypoint slots ------------------------------------------------------------

// Slot status (the low six bits of a slot's first byte).
enum : U8 {
  T_NAV_SLOT_FREE = 0,
  T_NAV_SLOT_WAYPOINT = 1,
  T_NAV_SLOT_TEMPORARY = 2,  // held in memory only, never written to a file
  T_NAV_SLOT_MOB = 3,        // man-overboard waypoint
  T_NAV_SLOT_GROUP_HEADER = 16,
  T_NAV_SLOT_GROUP_BODY = 17,
  T_NAV_SLOT_GROUP_ALLOCATED = 63,  // a group slot taken and not yet filled
};

// The waypoint icons, in value order.
// clang-format off
typedef enum tag_NAV_ICON_TYPE : U8 {
  WAYPOINT1_ICON, HOME1_ICON, CROSS1_ICON, FISH1_ICON, DUCK1_ICON, BUOY1_ICON,
  ANCHOR1_ICON, AIRPORT1_ICON, CAMP1_ICON, DANGER1_ICON, GAS1_ICON, ROCKS1_ICON,
  WEED1_ICON, WRECK1_ICON, PHONE1_ICON, RESTAURANT1_ICON, BEVERAGE1_ICON,
  MOOR1_ICON, PIER1_ICON, SLIP1_ICON, BOATRAMP1_ICON, CIRCLE_ICON, DIAMOND_ICON,
  FLAG_ICON, PATTERN_ICON, SHOWER_ICON, WATER_ICON, TIMBER_ICON,
  WAYPOINT_RECORDING_ICON, WAYPOINT_SNAPSHOT_ICON, MOB_ICON, BAD_ICE_HOLE_ICON,
  BASS_ICON, BEACH_ICON, BEACON_ICON, CAR_ICON, COAST_GUARD_ICON,
  CRACK_IN_ICE_ICON, DAM_ICON, DROP_OFF_ICON, FINE_CROSS_ICON, GOOD_CATCH_ICON,
  GOOD_ICE_HOLE_ICON, GRASS_ICON, GRAVEL_ICON, GROUSE_ICON, ICE_ICON,
  INFORMATION_ICON, LOBSTER_ICON, MACKERAL_ICON, MUD_ICON, NO_ANCHOR_ICON,
  NO_HORN_ICON, PANFISH_ICON, PICNIC_ICON, PLAYGROUND_ICON, REDFISH_ICON,
  REEF_ICON_ICON, RESTRICTED_AREA_ICON, ROCK_PILE_ICON, SAILFISH_ICON, SAND_ICON,
  SAND_BAR_ICON, STRIPER_ICON, STUMP_ICON, SWIM_AREA_ICON, THIN_ICE_ICON,
  TROUT_ICON, TURKEY_ICON, WATER_SKI_ICON, BRIDGE_ICON_ICON,
  DEXEL_STAYMARK_ICON,  // marks the position-hold points
  ICE_WALLEYE_ICON, ICE_PIKE_ICON, ICE_PERCH_ICON, ICE_TROUT_ICON,
  ICE_CRAPPIE_ICON, ICE_FISHING_ICON, SNOWFLAKE_ICON, ICE_SHACK_ICON,
  SNOWMOBILE_ICON, ATV_ICON, WAYPOINT_ICE_ICON,
  NUM_NAV_ICONS  // 83
  // clang-format on
} NAV_ICON_TYPE;

// One slot of the waypoint array (28 bytes encoded): a waypoint, or a group
// slot read through GROUP_SLOT.
typedef struct {
  U8 u8Status;           // slot status (6 bits)
  BOOLEAN bHide;         // hidden on the chart
  BOOLEAN bWpNotShared;  // in the not-shared partition
  U8 u8Icon;             // a tag_NAV_ICON_TYPE value
  U16 u16Depth;          // depth in hundredths of a metre, 0 = none
  U32 u32DateTime;       // creation time, in the units of "IDTM"
  POINT pt;              // position in mercator metres
  char sName[12];        // 8-bit text, or up to 6 big-endian wide characters
} WAYPOINT;

// A group header slot (status 16).
typedef struct {
  U8 u8Status;            // 16
  BOOLEAN bHide;          // the group and all it reaches count as hidden
  BOOLEAN bWpNotShared;   // in the not-shared partition
  U8 u8Icon;              // 1 for the root group
  U16 u16Depth;           // kept from the waypoint layout
  U32 u32DateTime;        // creation time; 0 for the root group
  U16 u16ParentIndex;     // the group linking this one; 0xFFFF for none
  U16 u16Reserved1;       // 0
  U16 u16FirstBodyIndex;  // first body slot's id; 0xFFFF for none
  U16 u16Reserved2;       // 0
  char sName[12];         // group name
} GROUP_HEADER;

// A group body slot (status 17): twelve item links and the next body.
typedef struct {
  U8 u8Status;           // 17
  BOOLEAN bHide;         // 0
  BOOLEAN bWpNotShared;  // in the not-shared partition
  U8 u8Icon;             // 0
  U16 u16NextIndex;      // next body's id; 0xFFFF ends; 0xCFFF the root's not-shared body
  U16 u16Item[12];       // item identifiers; 0xFFFF an empty position
} GROUP_BODY;

// A group slot as either layout; the first four members are common to both
// and to WAYPOINT.
typedef union {
  GROUP_HEADER sHeader;
  GROUP_BODY sBody;
} GROUP_SLOT;

// --- routes and tracks ---------------------------------------------------------

// One route (128 bytes encoded). In use while nCount or u32DateTime is not 0.
typedef struct {
  U32 nCount;            // number of points, 0-50 (30 bits)
  BOOLEAN bHide;         // hidden on the chart
  BOOLEAN bRtNotShared;  // in the not-shared partition
  U32 u32DateTime;       // creation time
  char sName[20];        // 8-bit or wide text
  U16 anWaypoint[50];    // waypoint slots in order; beyond nCount not significant
} ROUTE;

// The header of a saved track (60 bytes encoded). Free while u16Count is 0.
typedef struct {
  U16 u16Count;        // points in the track
  U16 u16FirstDelta;   // ring index of the oldest step
  U32 u32DateTime;     // date and time of the track
  POINT ptFirst;       // oldest point
  POINT ptLast;        // newest point
  POINT ptLowerLeft;   // bounding box, smallest x and y
  POINT ptUpperRight;  // bounding box, largest x and y
  char sName[20];      // 8-bit or wide text
} TRACK_HEADER;

// One ring entry: the step into a point (metres) and the depth there.
// (0x7FFF, 0x7FFF) then (0x8000, 0x8000) mark a gap before the next step.
typedef struct {
  S16 x;         // step east
  S16 y;         // step north
  U16 u16Depth;  // hundredths of a metre, 0 = none
} TRACK_DELTA_DEPTH_TRIPLE;

// A whole track (131072 bytes encoded): header, ring of steps, reserved word.
typedef struct {
  TRACK_HEADER sHeader;
  TRACK_DELTA_DEPTH_TRIPLE aDelta[21835];
  U16 u16Reserved;
} TRACK;

// One entry of a sorted point list (two words on the unit).
typedef struct {
  U16 nIndex;          // waypoint slot or route index
  U16 nReserved;       // 10 bits
  U8 nRouteStartEnd;   // 0 whole route, 1 its start, 2 its end
  U8 nPathelStartEnd;  // not set by the store
  U8 nType;            // TWR_POINT_TYPE_WPT or TWR_POINT_TYPE_ROUTE
} ST_POINT_TYPE_INDEX;
enum { TWR_POINT_TYPE_WPT = 0, TWR_POINT_TYPE_ROUTE = 1 };

typedef enum {
  NAV_WPT_SORT_BY_NAME = 0,
  NAV_WPT_SORT_BY_TIME = 1,
  NAV_WPT_SORT_BY_DISTANCE = 2,
  NAV_WPT_SORT_BY_WAYPOINTS = 3,
  NAV_WPT_SORT_BY_STAYMARKS = 4,
  NAV_WPT_SORT_BY_ROUTES = 5,
  NAV_WPT_SORT_BY_PATHELS = 6,
} NAV_WPT_SORT_ORDER;

typedef enum {
  FIND_GROUPHEADER_IN_GROUP = 0,
  FIND_WAYPOINT_IN_GROUP = 1,
  FIND_ROUTE_IN_GROUP = 2,
  FIND_TRACK_IN_GROUP = 3,
} COMPARE_STYLE;

typedef enum {
  DCLTR_TABLE_RIGHT = 0,
  DCLTR_TABLE_LEFT = 1,
  DCLTR_TABLE_BOTH = 2,
} DCLTR_TABLE;

// A separate set of navigation data (t_nav_twr_space). The EX accessors take
// one, null meaning the store itself.
struct NAV_DATA_SPACE;

// --- identifiers -----------------------------------------------------------------

typedef enum {
  NAV_ID_NONE = 0,  // 0xFFFF and every id of no valid form
  NAV_ID_WAYPOINT,  // the slot index 0-2999
  NAV_ID_GROUP,     // 0xC000 | slot; 0xCFFF is a second name of slot 2999
  NAV_ID_ROUTE,     // 0x8800 | route 0-49
  NAV_ID_TRACK,     // 0x8000 | unit bits (0x17C0) | track 0-49
} NAV_ID_KIND;

// One valid form: an id is of the kind when (id & u16Mask) == u16Value and
// (id & u16IndexMask) <= u16Limit; the index is then id & u16IndexMask.
struct NAV_ID_FORM {
  NAV_ID_KIND eKind;
  U16 u16Mask;
  U16 u16Value;
  U16 u16IndexMask;
  U16 u16Limit;
};
inline constexpr std::array<NAV_ID_FORM, 4> T_NAV_aIdForms{{
    {NAV_ID_WAYPOINT, 0xF000, 0x0000, 0x0FFF, 2999},
    {NAV_ID_GROUP, 0xF000, 0xC000, 0x0FFF, 2999},
    {NAV_ID_ROUTE, 0xF800, 0x8800, 0x07FF, 49},
    {NAV_ID_TRACK, 0xC800, 0x8000, 0x003F, 49},
}};
constexpr U16 T_NAV_ROOT_NOT_SHARED_BODY_ID = 0xCFFF;  // names slot 2999
constexpr U16 T_NAV_TRACK_UNIT_MASK = 0x17C0;          // unit bits of a track id

// The kind of an identifier (NAV_ID_NONE when it has no valid form).
NAV_ID_KIND T_NAV_eGetIdKind(U16 u16Id);
// The array index an identifier names, -1 when it is not valid.
S32 T_NAV_s32GetIdIndex(U16 u16Id);
// TRUE for a track id whose unit bits are this unit's: one the store holds.
BOOLEAN T_NAV_bIsOwnTrackId(U16 u16Id);

// --- accessors (the caller reads what they hand out under RES_NAV_DATA) ---------

// The slot (any status), null for a slot above 2999 and for 0xFFFF. A slot
// that is neither free nor a group body first has its name rewritten into
// the current language's string form.
WAYPOINT* T_NAV_pGetWaypoint(U32 u32Slot);
// As T_NAV_pGetWaypoint with no data space; with one, its slot (null at or
// beyond its count).
WAYPOINT* T_NAV_pGetWaypointEX(NAV_DATA_SPACE* pSpace, U32 u32Slot);
// The route or track header after rewriting its name; null above 49.
ROUTE* T_NAV_pGetRoute(U32 u32Index);
TRACK_HEADER* T_NAV_pGetTrackHeader(U32 u32Index);
// The slot of a valid group id (0xCFFF included) whose status is 16, 17 or
// 63; else null.
GROUP_SLOT* T_NAV_pGetGroupSlot(U16 u16GroupId);

// The partition bounds.
S16 T_NAV_s16GetMaxShareWaypointIndex();
S16 T_NAV_s16GetMinLockWaypointIndex();
S16 T_NAV_s16GetMaxShareRouteIndex();
S16 T_NAV_s16GetMinLockRouteIndex();
// Searches run over the whole arrays and the bounds stay while it is set
// (bulk share or lock changes). Always TRUE.
BOOLEAN T_NAV_TWR_bDisableShareLockSeperator(BOOLEAN bDisable);

// The share bit of the waypoint, group slot or route an id names; FALSE for
// tracks, 0xFFFF, 0xCFFF and invalid ids.
BOOLEAN T_NAV_bIsNotSharedLink(U16 u16Id);
BOOLEAN T_NAV_bIsNotSharedLinkEX(NAV_DATA_SPACE* pSpace, U16 u16Id);

// --- codecs ------------------------------------------------------------------------
// Little-endian byte images of the records. A waypoint slot whose status is
// a group header or body is coded with that layout. The decoders take
// exactly the record's size.

void T_NAV_vEncodeWaypoint(const WAYPOINT* pSlot, std::span<U8, T_NAV_WAYPOINT_BYTES> abOut);
void T_NAV_vDecodeWaypoint(std::span<const U8, T_NAV_WAYPOINT_BYTES> abIn, WAYPOINT* pSlot);
void T_NAV_vEncodeRoute(const ROUTE* pRoute, std::span<U8, T_NAV_ROUTE_BYTES> abOut);
void T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES> abIn, ROUTE* pRoute);
void T_NAV_vEncodeTrackHeader(const TRACK_HEADER* pHeader, std::span<U8, T_NAV_TRACK_HEADER_BYTES> abOut);
void T_NAV_vDecodeTrackHeader(std::span<const U8, T_NAV_TRACK_HEADER_BYTES> abIn, TRACK_HEADER* pHeader);
void T_NAV_vEncodeTrack(const TRACK* pTrack, std::span<U8, T_NAV_TRACK_BYTES> abOut);
void T_NAV_vDecodeTrack(std::span<const U8, T_NAV_TRACK_BYTES> abIn, TRACK* pTrack);

// Position helpers shared by the store and the track ring: x wrapped once
// by the circumference, y clamped.
inline S32 T_NAV_s32NormaliseX(S64 s64X) {
  if (s64X > T_NAV_MERCATOR_MAX_X) {
    s64X -= NV_CIRCUMFERENCE_X;
  } else if (s64X < -S64{T_NAV_MERCATOR_MAX_X}) {
    s64X += NV_CIRCUMFERENCE_X;
  }
  return static_cast<S32>(s64X);
}
inline S32 T_NAV_s32ClampY(S64 s64Y) {
  return static_cast<S32>(s64Y > T_NAV_MERCATOR_MAX_Y    ? T_NAV_MERCATOR_MAX_Y
                          : s64Y < -T_NAV_MERCATOR_MAX_Y ? -T_NAV_MERCATOR_MAX_Y
                                                         : s64Y);
}

// --- saved tracks ------------------------------------------------------------------

// Saves a whole track into the lowest free header slot, named sName (20
// bytes, last forced to 0) or the slot number plus one ("%02d"), with the
// new-track style, colour and visibility settings. 0xFFFF when all 50 are
// in use (nothing written).
U16 T_NAV_nAddTrack(TRACK* pTrack, U32 u32DateTime, const char* sName, BOOLEAN bOverridePointOfSale);
// Renames a saved track in its body file and header (nothing above 49).
void T_NAV_vRenameTrack(U32 u32Slot, const char* sName);
// Removes the file (when the header is in use), clears the header and sets
// the slot's visibility bit (nothing above 49).
void T_NAV_vDeleteTrack(U32 u32Slot, BOOLEAN bOverridePointOfSale);
// Copies the name (at most nLimit bytes, last forced to 0, in the current
// language's form), point count and date of a saved track (nothing above 49).
void T_NAV_vCopyTrackInfo(U32 u32Slot, char* sName, U32 nLimit, U16* pu16Count, U32* pu32DateTime);
// The slots in use, sorted by name.
void T_NAV_vGetTracks(U32* pu32Count, U16* pu16Indexes);
// Name order of two slots' headers (for the sort).
int T_NAV_nCompareTracks(const void* pA, const void* pB);

// Visibility, line style and colour, kept in settings entries per slot.
// Above 49 a setting does nothing and a reading gives the missing-entry
// value (visibility FALSE, style 4, colour 16).
BOOLEAN T_NAV_bGetTrackVisibility(U32 u32Slot);
void T_NAV_vSetTrackVisibility(U32 u32Slot, BOOLEAN bVisible);
U32 T_NAV_nGetTrackStyle(U32 u32Slot);
BOOLEAN T_NAV_bSetTrackStyle(U32 u32Slot, U32 u32Style);
U32 T_NAV_nGetTrackColor(U32 u32Slot);
BOOLEAN T_NAV_bSetTrackColor(U32 u32Slot, U32 u32Color);

// The store's one saved-track body buffer (loaded under RES_STATIC_TRACK).
TRACK* T_NAV_TWR_pStaticTrack();

// Copies the whole record of a waypoint slot or a route into *pWaypoint or
// *pRoute under RES_NAV_DATA; 0xFFFF (none) and any index outside the
// tables copy nothing and leave the destination as it was.
void T_NAV_vCopyWaypoint(U32 nIndex, WAYPOINT* pWaypoint);
void T_NAV_vCopyRoute(U32 nIndex, ROUTE* pRoute);

// --- waypoints -------------------------------------------------------------------------
// Each takes RES_NAV_DATA itself unless it says otherwise. A slot number
// above 2999 names no slot: what would write it does nothing, what answers
// gives the "none" answer.

// Adds a waypoint (status 1, 2 or 3) into the lowest free shared slot or the
// highest free not-shared one, keeping 6 slots from the separator (none for
// a MOB waypoint). Unless bImport, an empty name becomes the next default
// name and the name is put into the current language's stored form. An
// undated waypoint takes "IDTM", or the host clock when there is none. A
// waypoint or MOB waypoint is written to its file. The slot, or 0xFFFF when
// the status is bad or the partition has no room. bFromGateway has no effect.
U16 T_NAV_u16WaypointAdd(WAYPOINT* pWaypoint, BOOLEAN bImport, BOOLEAN bFromGateway);
U16 T_NAV_nAddWaypoint(WAYPOINT* pWaypoint, BOOLEAN bImport);
// Stores a changed waypoint in its slot (a temporary one becomes permanent;
// a MOB waypoint stays one) and writes its file.
void T_NAV_vSaveWaypoint(U32 u32Slot, WAYPOINT* pWaypoint, BOOLEAN bOverridePointOfSale,
                         BOOLEAN bFromGateway);
// Copies out under the lock: the icon (0 for none), the name (at most nLimit
// bytes, the last forced to 0, in the current language's form) and the
// position.
U8 T_NAV_u8GetWaypointIcon(U32 u32Slot);
void T_NAV_vCopyWaypointName(U32 u32Slot, char* pName, U32 nLimit);
void T_NAV_vCopyWaypointPoint(U32 u32Slot, POINT* pPoint);
// Deletes a waypoint or MOB waypoint with its file and drops the navigation
// task's references to it: TRUE. A temporary waypoint or group slot is only
// cleared (FALSE); 0xFFFF or a free slot: FALSE.
BOOLEAN T_NAV_bDeleteWaypoint(U32 u32Slot, BOOLEAN bOverridePointOfSale);
// Frees the slot and drops the references to it (cursor, last created,
// target, grid). The caller holds RES_NAV_DATA; with bUnLock it is released
// before the cursor menus are told.
void T_NAV_vProcessWaypointDeletion(U32 u32Slot, BOOLEAN bUnLock);
// Temporary waypoints (memory only): clear one (the second also rebuilds
// the declutter table), or make one permanent with its file.
BOOLEAN T_NAV_bDeleteTemporaryWaypoint(U32 u32Slot);
BOOLEAN T_NAV_bClearTemporaryWaypoint(U32 u32Slot);
void T_NAV_vMakeWaypointPermanent(U32 u32Slot);
// The used slot nearest (|dx| + |dy|) to the point within the larger of the
// two sizes either way (x across the date line), the lowest among equals;
// 0xFFFF for none. The direction has no effect.
U16 T_NAV_nFindNearbyWaypoint(POINT ptMM, S32 nWidthMM, S32 nLengthMM, U16 nDirection);
// The lowest used slot exactly at the point, 0xFFFF for none.
U16 T_NAV_nFindWaypointAtPosition(POINT ptMM, BOOLEAN bIncludeNonLocalWaypoints);
// The nearest AIS target near a point: navdata/t_nav_twr_ais.h.
// A waypoint's latitude and longitude and its distance from the boat
// (internal distance unit).
void T_NAV_TWR_vEvalWP(U32 u32Slot, double* pdLat, double* pdLon, float* pfDist);

// The default-name counter: the highest number of the stored default names
// ("WP" or "IC" and digits; above 9999 or unreadable counts as 1), at least
// "SWID".
S32 T_NAV_s32GetMaxWayPointCounter();
// The slot's name as 8-bit text into pOut (13 bytes) when it is a default
// name's form; FALSE otherwise, for an empty name or a slot above 2999.
BOOLEAN T_NAV_bConvertW2NforWaypointName(char* pOut, int nSlot);
void T_NAV_vUpdateWaypointCounter(U32 u32Slot);
void T_NAV_vCancelWaypointCounterIncrease();

BOOLEAN T_NAV_bWaypointsExist();
// Icon, depth, date, position and name equal (not the status).
BOOLEAN T_NAV_bWaypointCompare(const WAYPOINT* pA, const WAYPOINT* pB);
BOOLEAN T_NAV_bWaypointUsedInRoute(U32 u32Slot, const ROUTE* pRoute);
BOOLEAN T_NAV_bWaypointUsedInSavedRoute(U32 u32Slot);
// Up to five routes using the slot, the four newest first; the count.
U32 T_NAV_vGetRoutesUsingWaypoint(U32 u32Slot, S32 routeList[5]);
int T_NAV_TWR_nGetWaypointCount();
int T_NAV_TWR_nGetGroupVisibleCount();
int T_NAV_TWR_nGetGroupTotalCount();
U16 T_NAV_TWR_u16GetMaxUsedWaypoint();
// Steps *pnIndex on and hands out that slot while it is below the highest
// used slot; the caller holds RES_NAV_DATA for the whole walk.
BOOLEAN T_NAV_bScanWaypoints(S32* pnIndex, WAYPOINT** ppWaypoint, BOOLEAN bOnlyScanRemote);
// While set, adds and moves write the last created waypoint ("CLWC"). A
// caller that wants only its own add announced holds RES_NAV_DATA from the
// setting to the clearing, or another thread's add may slip in between.
void T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(BOOLEAN bEnable);
void T_NAV_TWR_vTemporarilyDisableCLWCUpdate(BOOLEAN bDisable);

// --- hash and declutter tables ------------------------------------------------------------

// Rebuilds the hash of every slot and the highest used slot.
void T_NAV_TWR_vHashWaypoints();
const U16* T_NAV_TWR_pu16GetWaypointsHash();
// CRC-16 of a record's 28 encoded bytes.
U16 T_NAV_TWR_u16HashWaypoint(const WAYPOINT* pWaypoint);
void T_NAV_vUpdateWaypointHashTableItem(U16 u16Slot);
BOOLEAN T_NAV_TWR_bIsFlashHashCorrect();
void T_NAV_TWR_vSetFlashHashCorrectFlag(BOOLEAN bCorrect);
// The chart's declutter room per slot (the chart reads it under
// RES_NAV_DATA): 0x7FFFFFFF when nothing lies to the right at about the
// same height, -1 when the icon overlaps another's, else the distance in
// mercator metres to the nearest such neighbour. Dated slots that are
// neither free nor group slots take part; a chart scale ("SNCS") outside
// 1-32 gives no neighbours. The entry compares slot u32Src with the slots
// from u32FirstCompare on, narrowing both sides' entries.
void T_NAV_TWR_vSetDeclutterFlag(U32 u32Src, U32 u32FirstCompare, U32 u32ChartScale);
S32* T_NAV_TWR_pGetDeclutterWaypointTable(BOOLEAN bLeftPane);
// The whole table built again (at the navigation task's start, and after
// deletions and bulk operations).
void T_NAV_TWR_vInitialScan();
// One slot entered at the scale "SNCS", the others' entries kept.
void T_NAV_TWR_vDeclutterWaypointsAdd(U32 u32Slot);
// A rebuild, unless the scan switch is set or the left table is named.
void T_NAV_TWR_vDeclutterWaypointsScan(DCLTR_TABLE eTable);
// While set, adds skip their declutter entry and deletions the rebuild.
void T_NAV_TWR_vSetMultiWaypointFlag(BOOLEAN bSet);
BOOLEAN T_NAV_TWR_bGetMultiWaypointFlag();
void T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(BOOLEAN bDisable);

// --- partitions, compaction and group slots -------------------------------------------------

// Recomputes the waypoint bounds and separator from the array; unless
// bOnlyStatistic, first moves items across until at least 10 slots lie
// between the partitions.
void T_NAV_TWR_vStatisticWaypointStore(BOOLEAN bOnlyStatistic);
// Moves a waypoint into the other end of its partition's range: every
// route point and group link naming it follows, then the old slot is
// freed. The new slot, or 0xFFFF when there is no room.
U16 T_NAV_u16MoveWaypoint(int nOldSlot);
// TRUE when an add into the partition would find a free slot.
BOOLEAN T_NAV_vRoomForWptOrGroup(BOOLEAN bWpNotShared);
BOOLEAN T_NAV_bThereIsMoreRoomForWP(BOOLEAN bWpNotShared);
BOOLEAN T_NAV_bThereIsMoreRoomForGroup(BOOLEAN bWpNotShared);
// Group slots; the caller holds RES_NAV_DATA for the allocation, the
// freeing and the outright deletion. The allocation gives a group id
// (0xC000 | slot) of a slot marked taken, 0xFFFF when there is none.
U16 T_NAV_nAllocGroupSlot(BOOLEAN bNotShared);
void T_NAV_vFreeGroupSlot(U16 u16GroupId);
// Fills an allocated group slot (status 16 or 17 content) and writes its
// file; refuses invalid ids and a body linking its own slot, with a note.
BOOLEAN T_NAV_bSetGroupSlot(U16 u16GroupId, const GROUP_SLOT* pContent);
void T_NAV_vDeleteGpWpSlot(U16 u16Slot);

// The large waypoint icons by icon number; entry 71 is icon 0's picture.
extern const ICON* const g_NAV_Icons_Large[NUM_NAV_ICONS];

// --- routes ------------------------------------------------------------------------------
// Shared routes fill from slot 0 up, not-shared ones from 49 down.

// A free slot of the partition, never across the separator; the caller
// holds RES_NAV_DATA.
U16 T_NAV_u16FindAvailableRoute(BOOLEAN bNotShared);
// Adds a route into its partition and writes its file; an undated one takes
// "IDTM". A route with neither points nor date leaves the slot free. The
// slot, or 0xFFFF when the partition is full. T_NAV_nAddRoute also records
// it as the last saved route ("CLRT").
U16 T_NAV_u16RouteAdd(ROUTE* pRoute);
U16 T_NAV_nAddRoute(ROUTE* pRoute);
// Stores a route in its slot with its file; one with neither points nor
// date frees the slot and its file. T_NAV_vRouteStore expects the caller to
// hold RES_NAV_DATA.
BOOLEAN T_NAV_bSaveRoute(U32 u32Slot, ROUTE* pRoute, BOOLEAN bOverridePointOfSale);
void T_NAV_vRouteStore(U32 u32Slot, ROUTE* pRoute, BOOLEAN bOverridePointOfSale, BOOLEAN bFromGateway);
// Finders (the caller holds RES_NAV_DATA): the lowest equal slot or 0xFFFF.
U16 T_NAV_u16FindRoute(const ROUTE* pRoute);
U16 T_NAV_u16FindRouteByPts(const ROUTE* pRoute);
// The lowest route that T_NAV_bCompareRoutesEX finds equal (pRoute from the
// space when one is given).
U16 T_NAV_u16FindRouteEx(const ROUTE* pRoute, NAV_DATA_SPACE* pSpace);
BOOLEAN T_NAV_bCompareRoutes(const ROUTE* pA, const ROUTE* pB);
// route2's points equal route1's from its second on, and the names.
BOOLEAN T_NAV_bCompareRoutes1(const ROUTE* pRoute1, const ROUTE* pRoute2);
// The slots in use, sorted by name.
void T_NAV_vGetRoutes(U32* pu32Count, U16* pu16Indexes);
int T_NAV_nCompareRouteNames(const void* pA, const void* pB);
U16 T_NAV_TWR_u16GetMaxUsedRoute();
BOOLEAN T_NAV_bScanRoutes(S32* pnIndex, ROUTE** ppRoute);
// Deletes a route with its file and recomputes the route bounds.
BOOLEAN T_NAV_bDeleteRoute(U32 u32Slot, BOOLEAN bOverridePointOfSale);
// Moves a route into the other end of its partition's range with its
// waypoints in its partition; groups linking it follow.
U16 T_NAV_u16MoveRoute(U16 u16OldSlot);
// Points the route at copies of its waypoints that lie in the other
// partition, and stores it at u16NewSlot (or back when 0xFFFF).
BOOLEAN T_NAV_bProcessRouteWaypoints(U16 u16OldSlot, U16 u16NewSlot);
// Recomputes the route bounds; unless bOnlyStatistic, first moves routes
// across until 3 slots lie between the partitions and deletes the
// waypoints their copies replaced once nothing names them.
void T_NAV_TWR_vStatisticRouteStore(BOOLEAN bOnlyStatistic);
void T_NAV_TWR_vStatisticRouteStore();
BOOLEAN T_NAV_bStoreOldRoute(U32 u32Slot);
ROUTE* T_NAV_pGetOldRoute(U32 u32Slot);
// The newest shown route whose first point is the waypoint, -1 for none;
// its name (20 bytes).
S32 T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(S32 nSlot);
BOOLEAN T_NAV_TWR_bGetNameOfLastRouteStartingAt(U32 u32Slot, char* pName);
// FALSE when the route differs from the travelled route's temporary points.
BOOLEAN T_NAV_bCheckCurrentRoute(const ROUTE* pRoute);

// --- sorted waypoint and point lists ------------------------------------------------------
// Built under RES_NAV_DATA; MOB points always come first, sorted among
// themselves. By name (byte order), by time (newest first) or by distance
// from the boat ("ILAT"/"ILON", or latitude and longitude 0 without them;
// nearest first); equal keys stay in no particular order.

// Waypoint slots (room for 3000): MOB points, then waypoints (and
// temporary ones when asked). NAV_WPT_SORT_BY_DISTANCE and .._TIME sort so,
// any other order by name. bIncludeNonLocalWaypoints has no effect.
void T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_ORDER eSortBy, U32* pu32Count, U16* pu16Slots,
                               BOOLEAN bIncludeTempWaypoints, BOOLEAN bIncludeNonLocalWaypoints);
// Points (room for 3100): for name, time and distance the MOB points, the
// waypoints and every route in use (with bInclPathelStartEnd its start and
// its end as two entries, else one); for .._WAYPOINTS the same without
// routes and without position-hold marks (icon 71); for .._STAYMARKS only
// the waypoints marked so, no MOB points; for .._ROUTES the routes alone;
// for .._PATHELS and beyond nothing. A route's start lists before its end.
void T_NAV_vGetSortedPointsList(NAV_WPT_SORT_ORDER eSortBy, U32* pu32Count, ST_POINT_TYPE_INDEX* pPoints,
                                BOOLEAN bIncludeTempWaypoints, BOOLEAN bIncludeNonLocalWaypoints,
                                BOOLEAN bDexelConnected, BOOLEAN bInclPathelStartEnd);
// The entry's waypoint or route name (at most nBufLen bytes with its end,
// in the language's form); with bIncludeStartEnd a route's start or end
// entry gets " to start" or " to end" in the current language. Another
// type gives an empty text and a trace line.
void T_NAV_vGetTwrPointName(const ST_POINT_TYPE_INDEX* pEntry, char* pOut, int nBufLen,
                            BOOLEAN bIncludeStartEnd);
// A waypoint entry's date and position; a route entry's date and its first
// point (its last for an end entry). Anything else writes nothing.
void T_NAV_vGetTwrPointDateTime(const ST_POINT_TYPE_INDEX* pEntry, U32* pu32DateTime, POINT* pPosition);
// The comparisons of the sorts (negative: the first goes first); the
// distance ones read the boat position the last sort took.
int T_NAV_nCompareWaypointsByName(const void* pA, const void* pB);
int T_NAV_nCompareWaypointsByTime(const void* pA, const void* pB);
int T_NAV_nCompareWaypointsByDistance(const void* pA, const void* pB);
int T_NAV_nCompareTwrPointsByName(const void* pA, const void* pB);
int T_NAV_nCompareTwrPointsByTime(const void* pA, const void* pB);
int T_NAV_nCompareTwrPointsByDistance(const void* pA, const void* pB);
// Nautical miles from the boat to a waypoint entry, or to a route entry's
// first (or, for an end entry, last) point; -1 for anything else.
double T_NAV_dGetTwrPointDistance(const ST_POINT_TYPE_INDEX* pEntry);

// --- start-up, visible tracks and the wipe -----------------------------------------------------

// Brings the store up once at start: every table emptied, the files read,
// the name counter, the hash table and the groups set up (a root found or
// built). Takes RES_NAV_DATA for its whole length.
void T_NAV_vInitTracksWaypointsRoutes();
// The next saved track after *pnIndex whose visibility bit is set (a
// visibility entry that cannot be read counts as set) and whose box meets
// the square of half-side nMMClipLimit around the centre (x across the date
// line); *pnIndex follows the walk. FALSE past slot 49.
BOOLEAN T_NAV_bScanVisibleTracks(const POINT* pCentre, S32 nMMClipLimit, S32* pnIndex,
                                 TRACK_HEADER** ppHeader);
// Wipes all navigation data: every track, route and waypoint with the
// four folders (the current-track log with them), then a new root group;
// the navigation task's references are dropped afterwards.
void T_NAV_vDeleteAllTracksWaypointsRoutes(BOOLEAN bOverridePointOfSale);
// Stores one item of the transfer stream (wire form, converted in place)
// at the index it carries, with its file (also in the point-of-sale
// state): a waypoint slot (raising the highest used slot, rehashed), a
// route (and its backup copy) or a track (header and visibility bit set).
// Items of type 0 or with an index out of range are dropped.
void T_NAV_vConvertAndSaveItem(U8* pSource);

// --- same content in groups and routes ----------------------------------------------------
// Equal content by kind: waypoints in icon, depth, date, position and name
// (not the hide bit); group headers in their first byte (status, hide and
// share bits), icon, depth, date and name; routes in count, partition, date,
// points and name; this unit's tracks by their headers. The caller holds
// RES_NAV_DATA (they take it again).

// TRUE when the group links an item of the same kind and equal content as
// the item to add. In the root group a not-shared item meets only the
// not-shared part (from 0xCFFF), any other the shared part.
BOOLEAN T_NAV_bHasSameContentLinkInTargetGroup(U16 u16Group, U16 u16Item);
// TRUE when the route's last point is a waypoint equal in content to the
// waypoint to append.
BOOLEAN T_NAV_bHasSameContentLinkInTargetRoute(U16 u16Route, U16 u16Item);
// The first link of the group, of the kind the style names, whose item
// equals the record (a WAYPOINT, GROUP_HEADER, ROUTE or TRACK_HEADER);
// 0xFFFF for none.
U16 T_NAV_u16FindInGroup(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group);

// --- records written from outside ----------------------------------------------------
// For the synchronisation with another unit and the data spaces
// (t_nav_twr_sync, t_nav_twr_space).

// A slot written directly into the array (a received or restored record):
// its hash and the highest used slot follow it.
void T_NAV_TWR_vSlotChanged(U32 u32Slot);
// The highest shared slot and route, as a replacement of the shared part
// leaves them; the separators follow.
void T_NAV_TWR_vSetShareBounds(S32 nMaxShareWaypoint, S16 nMaxShareRoute);
// Puts a waypoint's name into the current language's stored form, as an add
// does (no default name).
void T_NAV_TWR_vPutNameInStoredForm(WAYPOINT* pWaypoint);

// --- test seam -----------------------------------------------------------------------
// Empties every array and table and sets the bounds, switches and counters
// as at the start of a run.
void T_NAV_TWR_vResetForTest();
// The separators.
S32 T_NAV_TWR_s32SeperateWaypointIndex();
S16 T_NAV_TWR_s16SeperateRouteIndex();
// Sets the waypoint bounds and separator directly.
void T_NAV_TWR_vSetWaypointBoundsForTest(S32 nMaxShare, S32 nMinLock, S32 nSeperate);
void T_NAV_TWR_vSetRouteBoundsForTest(S16 nMaxShare, S16 nMinLock, S16 nSeperate);
// One past the highest used slot.
S32 T_NAV_TWR_s32MaxUsedWaypointIndex();
// The arrays themselves, for scans and checks.
WAYPOINT* T_NAV_TWR_pWaypointArray();
ROUTE* T_NAV_TWR_pRouteArray();
TRACK_HEADER* T_NAV_TWR_pTrackHeaderArray();
