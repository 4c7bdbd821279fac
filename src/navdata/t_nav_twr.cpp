// The navigation data store: records, identifiers, partitions, codecs and
// the saved tracks.
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_twr_ais.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/linux_fs.h"
#include "core/u_convert.h"
#include "core/model.h"
#include "core/u_crc16.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group.h"
#include "nav/navmath.h"
#include "nav/u_nav.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr_space.h"
#include "nmea/t_nmea_ais.h"

namespace {

// --- constants ----------------------------------------------------------------

constexpr U32 kNoneVisible = 0;
// Returned by T_NAV_nGetTrackStyle when the slot is out of range or the database cannot fetch the
// slot's style entry. Otherwise that function returns the slot's stored nibble.
constexpr U32 kStyleMissing = 4;   // a track style read without its entry
// Returned by T_NAV_nGetTrackColor for an out-of-range slot or a colour entry that cannot be
// fetched. A stored nibble is masked with 0xF, so it is at most 15, and 16 cannot be confused with
// any stored colour.
constexpr U32 kColorMissing = 16;  // a track colour read without its entry
// When "SNRC" holds this value, T_NAV_nAddTrack does not store it. Instead it stores a colour from
// std::rand() % 15, which is in 0-14.
constexpr U32 kRandomColor = 16;   // "SNRC": choose a colour at random

// --- types ----------------------------------------------------------------------

// One slot of the waypoint array, read as a waypoint or as a group slot.
union NAV_SLOT {
  // The view through which every status except a group header or body is read. The encoder and
  // decoder copy the group form over this view with memcpy, so the status, hide, not-shared and
  // icon fields must sit where both views read them.
  WAYPOINT sWaypoint;
  // The view used for group header, body and allocated slots. T_NAV_pGetGroupSlot and
  // T_NAV_bSetGroupSlot reach it directly, after checking the status through the waypoint view.
  GROUP_SLOT sGroup;
};
// The array is handed out as &s_Waypoint[0].sWaypoint, to T_NAV_NVRAM_vScan and
// T_NAV_TWR_pWaypointArray, and callers index it as a plain WAYPOINT array. That indexing only
// works while each union element is exactly one WAYPOINT wide.
static_assert(sizeof(NAV_SLOT) == sizeof(WAYPOINT), "a slot strides as a waypoint");
// T_NAV_vDecodeWaypoint and T_NAV_bSetGroupSlot memcpy sizeof GROUP_SLOT bytes into a WAYPOINT.
// The copy stays inside the WAYPOINT only while this holds.
static_assert(sizeof(GROUP_SLOT) <= sizeof(WAYPOINT), "a group slot fits a waypoint");

// Little-endian writer and reader over a fixed image.
class LeWriter {
 public:
  // The cursor starts at byte 0 and each call moves it past the bytes it wrote. Nothing checks the
  // cursor against the span's end, so the caller must size the span for every field it writes.
  explicit LeWriter(std::span<U8> ab) : m_ab(ab) {}
  // Keeps only the low byte of v. The wider writers are built on this one, low byte first, so
  // u32(0x12345678) puts out 78 56 34 12.
  void u8(U32 v) { m_ab[m_i++] = static_cast<U8>(v); }
  void u16(U32 v) {
    u8(v);
    u8(v >> 8);
  }
  // Writes the low half, then the high half, each as two bytes via u16.
  void u32(U32 v) {
    u16(v);
    u16(v >> 16);
  }
  // Writes x and then y as the bit patterns of their two's-complement values. LeReader::point
  // casts them back to S32, so negative coordinates survive the round trip.
  void point(POINT pt) {
    u32(static_cast<U32>(pt.x));
    u32(static_cast<U32>(pt.y));
  }
  // Copies the bytes unchanged, with no byte-order swap. Names are stored exactly as their fields
  // hold them.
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
  // Mirrors LeWriter: reads start at byte 0, advance the cursor, and are not checked against the
  // span's end.
  explicit LeReader(std::span<const U8> ab) : m_ab(ab) {}
  U8 u8() { return m_ab[m_i++]; }
  // The low byte is read into v in its own statement. Within one expression the order of the two
  // u8() calls would not be fixed, and the bytes could come back swapped.
  U16 u16() {
    U16 v = u8();
    return static_cast<U16>(v | u8() << 8);
  }
  // The low half is read first, in its own statement, for the same reason as in u16.
  U32 u32() {
    U32 v = u16();
    return v | U32{u16()} << 16;
  }
  // x is taken before y, in a statement of its own, so the two words are read in the order
  // LeWriter::point wrote them.
  POINT point() {
    S32 x = static_cast<S32>(u32());
    return POINT{x, static_cast<S32>(u32())};
  }
  // Raw copy into the caller's field, matching LeWriter::bytes.
  void bytes(char* p, size_t n) {
    std::memcpy(p, &m_ab[m_i], n);
    m_i += n;
  }

 private:
  std::span<const U8> m_ab;
  size_t m_i = 0;
};

// --- static data --------------------------------------------------------------------

NAV_SLOT s_Waypoint[T_NAV_MAX_WAYPOINTS];        // waypoint and group slots
ROUTE s_Route[T_NAV_MAX_ROUTES];                 // routes
ROUTE s_RouteBackup[T_NAV_MAX_ROUTES];           // last saved copy of each route
TRACK_HEADER s_TrackHeader[T_NAV_MAX_TRACKS];    // headers of the saved tracks
TRACK s_sTrack;                                  // the one saved-track body loaded
U16 s_WaypointHashTable[T_NAV_MAX_WAYPOINTS];    // CRC-16 per slot
S32 s_bDeclutterWaypoints[T_NAV_MAX_WAYPOINTS];  // declutter room per slot
U32 s_u32DeclutterScale = 0;                     // chart scale of the last rebuild (0: none yet)
double s_adDistance[T_NAV_MAX_WAYPOINTS];        // distance-sort cache (nautical miles, -1 none)

S32 s_nMaxUsedWaypointIndex = 0;                        // one past the highest slot in use
// recomputeWaypointBounds sets this to -1 when no shared item is left. The separator midpoint and
// the compaction gap test both read it.
S32 s_nMaxShareWaypointIndex = 0;                       // highest slot of a shared item
S32 s_nMinLockWaypointIndex = T_NAV_MAX_WAYPOINTS - 1;  // lowest not-shared slot
// The midpoint between the two partitions. Adds of shared items stay below it and adds of
// not-shared items stay above it. A value of -1 turns the separator off in separatorOn, and the
// add searches then cover the whole array.
S32 s_nSeperateWaypointIndex = -1;
// The highest route slot holding a shared route in use, or -1 after recomputeRouteBounds finds
// none.
S16 s_nMaxShareRouteIndex = 0;
// The lowest route slot holding a not-shared route. When there is none, recomputeRouteBounds sets
// it to the last slot.
S16 s_nMinLockRouteIndex = T_NAV_MAX_ROUTES - 1;
// The route partitions' midpoint. A value of -1 turns it off in routeSeparatorOn, and
// T_NAV_u16FindAvailableRoute then searches every slot.
S16 s_nSeperateRouteIndex = -1;
// While TRUE, separatorOn and routeSeparatorOn report the separators as off, and both statistic
// passes return without touching the bounds.
BOOLEAN s_bDisableShareLockSeperator = FALSE;

// Only stored by T_NAV_TWR_vSetFlashHashCorrectFlag and returned by T_NAV_TWR_bIsFlashHashCorrect;
// nothing else here reads it.
BOOLEAN s_bIsFlashHashCorrect = FALSE;
BOOLEAN s_bMultiWaypointAddDelete = FALSE;           // adds and deletes in bulk
BOOLEAN s_bTemporarilyDisableDeclutterScan = FALSE;  // rebuilds skipped
// Changed and read under RES_NAV_DATA only: a caller that holds the lock
// from setting it to clearing it is the only one whose adds write "CLWC".
BOOLEAN s_bTemporarilyEnableCLWCUpdateForAllModels = FALSE;        // adds write "CLWC"
[[maybe_unused]] BOOLEAN s_bTemporarilyDisableCLWCUpdate = FALSE;  // read by nothing

// --- static functions -----------------------------------------------------------------

// A wide name whose every character is below 256 back in 8-bit form, in
// place: such a name widens to the very same units again, so nothing is
// lost when the language changes back. Any other wide name stays as it is.
// An 8-bit text never starts with a zero byte before a non-zero one, so the
// wide form is told apart without doubt.
void narrowWideName(char* pField, size_t nField) {
  // The field is left alone in three cases: it is shorter than one unit; its first byte is not
  // zero (8-bit text); or its first unit is zero (an empty name, wide or not).
  if (nField < 2 || pField[0] != 0 || pField[1] == 0) return;
  size_t nUnits = 0;
  // Walks 2-byte units until a zero unit or the field's end. A unit whose high byte is not zero is
  // a character of 256 or above, which 8-bit text cannot hold, so the name stays wide. For
  // example, bytes 00 41 00 42 00 00 give 2 units.
  while (2 * nUnits + 1 < nField && (pField[2 * nUnits] != 0 || pField[2 * nUnits + 1] != 0)) {
    if (pField[2 * nUnits] != 0) return;
    ++nUnits;
  }
  // Moves each unit's low byte to the front. Because i <= 2*i + 1, no byte is overwritten before
  // it is read. So 00 41 00 42 becomes 41 42.
  for (size_t i = 0; i < nUnits; ++i) pField[i] = pField[2 * i + 1];
  // Zeroes everything after the narrowed text, so the 8-bit name ends there and no leftover wide
  // bytes follow it.
  std::memset(pField + nUnits, 0, nField - nUnits);
}

// Rewrites a stored name into the current language's string form within
// its field: the widening works on a copy with room for the wide form, and
// what comes back is cut to the field. A name written while a wide language
// was current is read in an 8-bit language as 8-bit text: left wide, its
// leading zero byte would show it empty on every screen.
void rewriteName(char* pField, size_t nField) {
  // In an 8-bit language only narrowing is possible. A name already in 8-bit form comes out of
  // narrowWideName unchanged.
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    narrowWideName(pField, nField);
    return;
  }
  // The buffer has room for a 20-character wide form and its terminator, so nField must not exceed
  // 42 bytes. Widening grows the text in this copy, and only the first nField bytes are copied
  // back.
  char acWide[2 * 20 + 2] = {};
  std::memcpy(acWide, pField, nField);
  U_WSTRING_vReplaceNarrowWithWide(acWide);
  std::memcpy(pField, acWide, nField);
}

// Eight slots share one 32-bit entry, four bits each. slot / 8 is added into the id's top byte, so
// slots 0-7 use the first entry and slots 8-15 the next one.
FOURCHARID styleEntry(U32 u32Slot) { return H_DBIDS_Id("SNS1") + ((u32Slot / 8) << 24); }
// Colours are laid out in the same way as the styles, from the id "SNC1".
FOURCHARID colorEntry(U32 u32Slot) { return H_DBIDS_Id("SNC1") + ((u32Slot / 8) << 24); }
// One bit per slot. Slots 0-31 are in DBID_SNTV and higher slots in DBID_SNV2; visibilityBit picks
// bit slot % 32, so slot 33 is bit 1 of DBID_SNV2.
FOURCHARID visibilityEntry(U32 u32Slot) { return u32Slot < 32 ? DBID_SNTV : DBID_SNV2; }
U32 visibilityBit(U32 u32Slot) { return 1u << (u32Slot % 32); }
// For example, slot 10 gives (10 % 8) * 4 = 8, so its nibble is bits 8-11 of the second entry.
U32 nibbleShift(U32 u32Slot) { return (u32Slot % 8) * 4; }

// The default is set again after a failed fetch, because the fetch may have written into u32Value
// before it reported failure.
U32 fetchOr(FOURCHARID id, U32 u32Missing) {
  U32 u32Value = u32Missing;
  if (!H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr)) {
    u32Value = u32Missing;
  }
  return u32Value;
}

// A read-modify-write of the entry the slot shares with seven others. A missing entry starts at 0,
// so the other slots' nibbles are written as 0. Only the low four bits of the value are kept. For
// example, entry 0x00000F00, slot 10 and value 3 give 0x00000300.
void putNibble(FOURCHARID id, U32 u32Slot, U32 u32Value) {
  U32 u32Entry = fetchOr(id, 0);
  u32Entry &= ~(0xFu << nibbleShift(u32Slot));
  u32Entry |= (u32Value & 0xFu) << nibbleShift(u32Slot);
  (void)H_DATABASE_bUpdateValueU32(id, u32Entry, P_NORMAL);
}

// A missing entry counts as all bits set. This matches T_NAV_bGetTrackVisibility, which treats a
// missing entry as visible, so changing one slot leaves the others shown.
void putVisibility(U32 u32Slot, bool bVisible) {
  const FOURCHARID id = visibilityEntry(u32Slot);
  U32 u32Bits = fetchOr(id, 0xFFFFFFFFu);
  u32Bits = bVisible ? (u32Bits | visibilityBit(u32Slot)) : (u32Bits & ~visibilityBit(u32Slot));
  (void)H_DATABASE_bUpdateValueU32(id, u32Bits, P_NORMAL);
}

// Copies a name into a 20-byte field and ends it there.
void copyName20(char* pField, const char* sName) {
  // Copies through the wide-aware copy with a limit of 20. Byte 19 is then zeroed so the field
  // ends there even when the source fills it.
  U_WSTRING_vw_strncpy(pField, sName, 20, FALSE);
  pField[19] = 0;
}

// --- waypoint helpers -----------------------------------------------------------------------

constexpr U32 kLastSlot = T_NAV_MAX_WAYPOINTS - 1;  // 2999: the root's not-shared body
constexpr S32 kAddMargin = 6;                       // slots an add keeps from the separator
constexpr S32 kWaypointGap = 10;                    // slots a compaction leaves between partitions
// The waypoint name field's size. It is the bound for every name copy and compare in this file.
constexpr U32 kNameBytes = sizeof(WAYPOINT{}.sName);
// A group's id is its slot ORed with this base. For example, T_NAV_nAllocGroupSlot gives slot 5
// the id 0xC005.
constexpr U16 kGroupIdBase = 0xC000;
// A route's link in a group body is its slot ORed with this base. T_NAV_u16MoveRoute relinks by
// this form.
constexpr U16 kRouteIdBase = 0x8800;
constexpr U16 kWideMark = 0xFDFF;  // put in front of names under languages 23-25
// Passed with a fixed number to the group data error display by reportError.
constexpr const char* kSourceName = "./Working/SOURCE/t_nav_twr.c";
constexpr S32 kCounterLimit = 9999;  // name numbers above it count as 1

// No bounds check is done here; every caller tests the slot against kLastSlot or the array's size
// first.
WAYPOINT& wpAt(U32 u32Slot) { return s_Waypoint[u32Slot].sWaypoint; }

// The statuses an add accepts and that the counters, lists and T_NAV_bWaypointsExist treat as a
// point.
bool isWaypointStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_TEMPORARY || u8Status == T_NAV_SLOT_MOB;
}
// The statuses that get a file. A temporary point lives only in the array until
// T_NAV_vMakeWaypointPermanent changes its status and saves it.
bool isStoredStatus(U8 u8Status) { return u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_MOB; }
// Headers and bodies only. A slot that is allocated but not yet filled is tested separately
// wherever it matters (rehash, T_NAV_pGetGroupSlot, T_NAV_vFreeGroupSlot).
bool isGroupStatus(U8 u8Status) {
  return u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY;
}

// A CRC-16 over the encoded record rather than the struct. The hash follows the bytes the file
// holds, and padding or bytes past the record cannot change it, since the array starts zeroed.
U16 hashOf(const WAYPOINT& wp) {
  std::array<U8, T_NAV_WAYPOINT_BYTES> ab{};
  T_NAV_vEncodeWaypoint(&wp, ab);
  U16 u16Crc = 0;
  U_CRC16_vCrc16(&u16Crc, ab.data(), static_cast<U16>(ab.size()), TRUE);
  return u16Crc;
}

// The hash a slot keeps: 0 for a free slot and for group slots.
void rehash(U32 u32Slot) {
  // An allocated group slot also gets 0, like the other group statuses, because it holds no point.
  const WAYPOINT& wp = wpAt(u32Slot);
  s_WaypointHashTable[u32Slot] = wp.u8Status == T_NAV_SLOT_FREE || isGroupStatus(wp.u8Status) ||
                                         wp.u8Status == T_NAV_SLOT_GROUP_ALLOCATED
                                     ? 0
                                     : hashOf(wp);
}

// Only raises the bound. Adding at slot 41 makes it at least 42.
void raiseMaxUsed(U32 u32Slot) {
  s_nMaxUsedWaypointIndex = std::max(s_nMaxUsedWaypointIndex, static_cast<S32>(u32Slot + 1));
}

// Lowers the bound by one slot, and only when the freed slot was the top one. Freed slots below it
// are not looked for. For example, with slots 5 and 6 used (bound 7), freeing 5 and then 6 leaves
// the bound at 6 although slot 5 is free.
void lowerMaxUsed(U32 u32Slot) {
  if (s_nMaxUsedWaypointIndex == static_cast<S32>(u32Slot + 1)) {
    s_nMaxUsedWaypointIndex = static_cast<S32>(u32Slot);
  }
}

// The same as fetchOr: the default is given both for a missing entry and for a failed fetch.
U32 fetchU32Or(FOURCHARID id, U32 u32Missing) {
  U32 u32Value = u32Missing;
  if (!H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr)) {
    u32Value = u32Missing;
  }
  return u32Value;
}

// The signed form, used for the default-name counter "SWID".
S32 fetchS32Or(FOURCHARID id, S32 s32Missing) {
  S32 s32Value = s32Missing;
  if (!H_DATABASE_bFetchS32(id, &s32Value, nullptr, nullptr)) {
    s32Value = s32Missing;
  }
  return s32Value;
}

// Stores the default-name counter as a value that never goes stale. Every change of "SWID" in this
// file goes through here.
void writeCounter(S32 s32Value) {
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, s32Value, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// The creation time of an undated item: "IDTM", or, while the receiver has
// never given a time, the host clock, so that the item is not taken for a
// dateless one (groups refuse those and the clean-up deletes them).
U32 creationTime() {
  // A stored time of 0 counts as no time, so the host clock is used.
  U32 u32Time = 0;
  if (H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, nullptr, nullptr) && u32Time != 0) {
    return u32Time;
  }
  return static_cast<U32>(L_CLOCK_tWallSeconds());
}

// The chart scale the declutter entries are computed for.
U32 chartScale() { return fetchU32Or(DBID_SNCS, 0); }

constexpr S32 kNoNeighbour = 0x7FFFFFFF;  // declutter: nothing to the right

// A slot that takes part in the declutter table: a dated waypoint, MOB or
// temporary point (any status but free and the group slots).
bool declutters(const WAYPOINT& wp) {
  // A point with a zero date takes no part, even if its status is a waypoint.
  return wp.u8Status != T_NAV_SLOT_FREE && !isGroupStatus(wp.u8Status) && wp.u32DateTime != 0;
}

// The chart's scale as the declutter table uses it.
struct DECLUTTER_SCALE {
  S32 nPixels;  // pixels per 2^20 metres
  S32 nClip;    // metres beyond which no pair is compared
  S32 nW;       // the icon box, pixels
  S32 nH;
};

// False for a scale outside 1-32 (no neighbours) and for scale 1, whose
// clip distance is 0.
bool declutterScale(U32 u32Scale, DECLUTTER_SCALE* pScale) {
  // For example, scale 10 gives 2^22 pixels per 2^20 metres and a clip distance of 0x32000000 /
  // 2^22 = 200 metres. Scale 1 gives 2^31 pixels and a clip of 0, which is refused.
  if (u32Scale < 1 || u32Scale > 32) return false;
  // 2^(32 - scale) pixels per 2^20 metres; the clip distance maps to 800
  // pixels.
  const S64 s64Pixels = S64{1} << (32 - u32Scale);
  pScale->nClip = static_cast<S32>(S64{0x32000000} / s64Pixels);
  if (pScale->nClip == 0) return false;
  pScale->nPixels = static_cast<S32>(s64Pixels);
  // The icon box is taken from the first large icon and enlarged by half. For example, a 20 x 16
  // icon gives a 30 x 24 pixel box. The doubles are truncated to whole pixels.
  const ICON* pIcon = g_NAV_Icons_Large[0];
  pScale->nW = static_cast<S32>(static_cast<U32>(1.5 * G_ICON_u32GetWidth(pIcon)));
  pScale->nH = static_cast<S32>(static_cast<U32>(1.5 * G_ICON_u32GetHeight(pIcon)));
  return true;
}

// The east-west offset brought into one circumference (by one step). A
// received position may lie anywhere, so offsets are 64-bit in general;
// between positions within kNarrowBound of 0 (every real one) they are
// exact in 32 bits, and so is the wrapped offset.
template <typename OFFSET>
OFFSET wrapDx(OFFSET dx) {
  // Only one circumference is added or taken away, so an offset more than one circumference
  // outside the range stays outside it.
  return dx > T_NAV_MERCATOR_MAX_X    ? dx - NV_CIRCUMFERENCE_X
         : dx < -T_NAV_MERCATOR_MAX_X ? dx + NV_CIRCUMFERENCE_X
                                      : dx;
}
// 2^29. Two positions inside this bound differ by less than 2^30 on each axis.
constexpr S32 kNarrowBound = 1 << 29;
// An offset of up to 2^30 plus one circumference from the wrap must stay below 2^31. This
// guarantees the S32 path of declutterPairs never overflows.
static_assert(2 * S64{kNarrowBound} + NV_CIRCUMFERENCE_X < S64{1} << 31);

// The bounds are strict on all four sides. One position outside them sends the whole rebuild
// through the 64-bit path.
bool isNarrow(const POINT& pt) {
  return pt.x > -kNarrowBound && pt.x < kNarrowBound && pt.y > -kNarrowBound && pt.y < kNarrowBound;
}

// Within the clip box around the source (both offsets then fit 32 bits).
template <typename OFFSET>
bool inClip(OFFSET dx, OFFSET dy, S32 nClip) {
  // The bounds are strict, so a neighbour exactly nClip metres away is not compared.
  return dx > -nClip && dx < nClip && dy > -nClip && dy < nClip;
}

// One pair within the clip box, j at (dx, dy) from src: icons that overlap
// mark both -1; a neighbour at about the same height narrows the room of
// the one to its left.
void declutterPair(const DECLUTTER_SCALE& scale, U32 u32Src, U32 j, S32 dx, S32 dy) {
  // The metre offset is converted to pixels against the origin at the table's scale, without
  // rotation. The overlap and level tests use these pixels, while the room itself is kept in
  // metres.
  POINT pt{dx, dy};
  const POINT ptOrigin{0, 0};
  U_NAV_vConvertMMToPixelNoRotation(&pt, &ptOrigin, scale.nPixels);
  // The two icons are level when their vertical pixel distance is less than one box height.
  const bool bLevel = std::abs(pt.y) < scale.nH;
  S32& nSrcRoom = s_bDeclutterWaypoints[u32Src];
  S32& nRoom = s_bDeclutterWaypoints[j];
  // Icons that overlap in both directions mark both slots -1. The later std::min calls cannot
  // raise a -1 again.
  if (std::abs(pt.x) < scale.nW && bLevel) {
    nRoom = -1;
    nSrcRoom = -1;
  }
  // Slot j lies east of the source, or straight above or below it. The source's room to the right
  // shrinks to dx metres; a strictly eastern j leaves j's own room alone.
  if (dx >= 0) {
    if (bLevel) nSrcRoom = std::min(nSrcRoom, dx);
    if (dx > 0) return;
  }
  // Here j lies west of the source, or at the same x. The source is then j's neighbour to the
  // right, so j's room shrinks to -dx metres. With dx equal to 0, both rooms become 0.
  if (bLevel) nRoom = std::min(nRoom, -dx);
}

// Compares slot u32Src with the slots from u32First on.
void declutterEntry(U32 u32Src, U32 u32First, U32 u32Scale) {
  // Only narrows the entries of pairs that include the source. Entries left by earlier calls are
  // not reset, so a point that moved away keeps its old limit until the next rebuild.
  DECLUTTER_SCALE scale{};
  if (u32Src > kLastSlot || !declutterScale(u32Scale, &scale)) return;
  const POINT ptSrc = wpAt(u32Src).pt;
  // The upper bound is clamped into the array, whatever the bound variable holds.
  const U32 u32End = static_cast<U32>(std::clamp<S32>(s_nMaxUsedWaypointIndex, 0, T_NAV_MAX_WAYPOINTS));
  for (U32 j = u32First; j < u32End; ++j) {
    const WAYPOINT& wp = wpAt(j);
    if (j == u32Src || !declutters(wp)) continue;
    // 64-bit offsets, because here a position may lie anywhere. The narrowing casts below happen
    // only after inClip has kept both offsets within nClip.
    const S64 dx = wrapDx<S64>(S64{wp.pt.x} - ptSrc.x);
    const S64 dy = S64{wp.pt.y} - ptSrc.y;
    if (inClip<S64>(dx, dy, scale.nClip))
      declutterPair(scale, u32Src, j, static_cast<S32>(dx), static_cast<S32>(dy));
  }
}

// Every pair of the n compact positions once, in order, with offsets of
// type OFFSET (the pairs' box tests dominate).
template <typename OFFSET>
void declutterPairs(const DECLUTTER_SCALE& scale, const POINT* pPt, const U16* pu16Slot, U32 n) {
  // Each unordered pair is taken once, with a before b. declutterPair updates both rooms from the
  // one call, so n points cost n*(n-1)/2 box tests.
  for (U32 a = 0; a < n; ++a) {
    const OFFSET x = pPt[a].x;
    const OFFSET y = pPt[a].y;
    for (U32 b = a + 1; b < n; ++b) {
      const OFFSET dx = wrapDx<OFFSET>(OFFSET{pPt[b].x} - x);
      const OFFSET dy = OFFSET{pPt[b].y} - y;
      if (inClip<OFFSET>(dx, dy, scale.nClip)) {
        declutterPair(scale, pu16Slot[a], pu16Slot[b], static_cast<S32>(dx), static_cast<S32>(dy));
      }
    }
  }
}

// The whole table again: every pair of taking part slots once, over a
// compact copy of their positions, in 32 bits when every position is near
// enough to 0 for that to be exact.
void declutterRebuild() {
  // Every room starts at kNoNeighbour before any pair narrows it, including the rooms of slots
  // that take no part.
  std::fill(std::begin(s_bDeclutterWaypoints), std::end(s_bDeclutterWaypoints), kNoNeighbour);
  // The scale is recorded even when it is invalid and the rebuild stops there. declutterStale then
  // stays false until the chart scale changes again.
  s_u32DeclutterScale = chartScale();
  DECLUTTER_SCALE scale{};
  if (!declutterScale(s_u32DeclutterScale, &scale)) return;
  // These are static rather than on the stack. Each rebuild overwrites the first n entries;
  // entries past n from an earlier rebuild are not read.
  static POINT s_aPt[T_NAV_MAX_WAYPOINTS];
  static U16 s_au16Slot[T_NAV_MAX_WAYPOINTS];
  U32 n = 0;
  bool bNarrow = true;
  const U32 u32End = static_cast<U32>(std::clamp<S32>(s_nMaxUsedWaypointIndex, 0, T_NAV_MAX_WAYPOINTS));
  for (U32 i = 0; i < u32End; ++i) {
    if (!declutters(wpAt(i))) continue;
    s_aPt[n] = wpAt(i).pt;
    bNarrow = bNarrow && isNarrow(s_aPt[n]);
    s_au16Slot[n++] = static_cast<U16>(i);
  }
  // One 64-bit check of every position decides the offset type for all pairs.
  if (bNarrow) {
    declutterPairs<S32>(scale, s_aPt, s_au16Slot, n);
  } else {
    declutterPairs<S64>(scale, s_aPt, s_au16Slot, n);
  }
}

// The table was built at another chart scale than the one in use, and no
// bulk operation holds its rebuilds back.
bool declutterStale() {
  // A bulk add or delete, or a held-back scan, suppresses the stale test. The table may then stay
  // at an old scale until the flags clear and something rebuilds it.
  return !s_bMultiWaypointAddDelete && !s_bTemporarilyDisableDeclutterScan &&
         chartScale() != s_u32DeclutterScale;
}

// A new slot's entry at the table's scale; when the chart has zoomed since
// the table was built, the whole table at the new scale instead, so that no
// entry mixes two scales.
void declutterAdd(U32 u32Slot) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // After a zoom the whole table is rebuilt at the new scale, and the new slot takes part in it.
  // An added entry at the new scale would sit next to entries computed at the old one.
  if (declutterStale()) {
    declutterRebuild();
  } else {
    // Compares the new slot with every slot in use at the current scale, which here equals the
    // table's scale.
    declutterEntry(u32Slot, 0, chartScale());
  }
}

// The wide form's first character (big-endian).
U16 firstWide(const char* pName) {
  // For example, the bytes FD FF give 0xFDFF.
  return static_cast<U16>(static_cast<U8>(pName[0]) << 8 | static_cast<U8>(pName[1]));
}

// A wide name is empty only when its whole first unit is zero. An 8-bit name is empty when its
// first byte is zero.
bool nameIsEmpty(const char* pName, bool bWide) {
  return bWide ? pName[0] == 0 && pName[1] == 0 : pName[0] == 0;
}

// The language's stored form of a waypoint name.
void storedNameForm(WAYPOINT& wp) {
  const unsigned uLanguage = nCurrentLanguage();
  // In language 22 a non-empty name is rewritten into the current form; an empty one stays empty.
  if (uLanguage == 22) {
    if (!nameIsEmpty(wp.sName, true)) {
      rewriteName(wp.sName, kNameBytes);
    }
  } else if (uLanguage >= 23 && uLanguage <= 25) {
    // In languages 23-25 a name whose first wide character is outside 0xFDD0-0xFDFF is shifted
    // right two bytes and gets the mark in front. The field's last two bytes are dropped. For
    // example, 00 41 00 42 becomes FD FF 00 41 00 42. A name already marked is left as it is.
    const U16 u16First = firstWide(wp.sName);
    if (u16First < 0xFDD0 || u16First > 0xFDFF) {
      std::memmove(wp.sName + 2, wp.sName, kNameBytes - 2);
      wp.sName[0] = static_cast<char>(kWideMark >> 8);
      wp.sName[1] = static_cast<char>(kWideMark & 0xFF);
    }
  }
}

// An add's naming: the default name for an empty one, then the language's
// stored form.
void nameNewWaypoint(WAYPOINT& wp) {
  // The emptiness test uses the current language's form, so an 8-bit empty name under a wide
  // language counts as empty only when its first two bytes are zero.
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  if (nameIsEmpty(wp.sName, bWide)) {
    const char* pDefault =
        bWide ? T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE() : T_NAV_GROUP_pGetDefaultWaypointName();
    // The field is zeroed first, so the bytes after the default name are zeros in both forms.
    std::memset(wp.sName, 0, kNameBytes);
    if (bWide) {
      U_WSTRING_vw_strncpy(wp.sName, pDefault, kNameBytes, TRUE);
    } else {
      std::strncpy(wp.sName, pDefault, kNameBytes);
    }
  }
  // Applied to every name of an add without import, default or given. The language's mark or
  // widening is added here.
  storedNameForm(wp);
}

// The first free slot in [u32From, u32To] going up, or going down from
// u32From to u32To; -1 for none.
S32 freeUp(S32 nFrom, S32 nTo) {
  // The range is clamped to 0 and to the array's end. A start above the end returns -1.
  for (S32 i = std::max(nFrom, 0); i <= nTo && i < static_cast<S32>(T_NAV_MAX_WAYPOINTS); ++i) {
    if (wpAt(static_cast<U32>(i)).u8Status == T_NAV_SLOT_FREE) return i;
  }
  return -1;
}

S32 freeDown(S32 nFrom, S32 nTo) {
  // Clamped to the last slot and to 0. Slot 2999 is searched only when nFrom reaches it; addSlot
  // starts at 2998.
  for (S32 i = std::min(nFrom, static_cast<S32>(kLastSlot)); i >= nTo && i >= 0; --i) {
    if (wpAt(static_cast<U32>(i)).u8Status == T_NAV_SLOT_FREE) return i;
  }
  return -1;
}

// Off both when no midpoint is set and while the separator is disabled. Every search that stops at
// the midpoint asks this first.
bool separatorOn() { return s_nSeperateWaypointIndex >= 0 && !s_bDisableShareLockSeperator; }

// The slot an add of the partition would take (margin m), -1 for none.
S32 addSlot(bool bNotShared, S32 m) {
  // Not-shared items go from 2998 downward, so the root's not-shared body at 2999 is never given
  // out. With the separator on, the search stops m+1 above the midpoint. For example, midpoint
  // 1500 and margin 6 allow 2998 down to 1507. With it off, the search stops at slot 1.
  if (bNotShared) {
    return separatorOn() ? freeDown(static_cast<S32>(kLastSlot) - 1, s_nSeperateWaypointIndex + m + 1)
                         : freeDown(static_cast<S32>(kLastSlot) - 1, 1);
  }
  if (separatorOn()) {
    // Shared items go from 0 upward, stopping m+1 below the midpoint. For example, midpoint 1500
    // and margin 6 allow 0 to 1493.
    return freeUp(0, std::min(s_nSeperateWaypointIndex - m - 1, static_cast<S32>(kLastSlot) - 1));
  }
  // Slot 0 is kept for the root group: an add that would take it fails.
  const S32 nSlot = freeUp(0, static_cast<S32>(kLastSlot) - 1);
  return nSlot == 0 ? -1 : nSlot;
}

// Every group link naming u16Old names u16New; the bodies changed are
// saved. Not-shared group slots lie above the highest used index: all
// slots are looked at.
void relinkGroups(U16 u16Old, U16 u16New) {
  // Every slot is looked at, not only those under s_nMaxUsedWaypointIndex, because group bodies do
  // not raise that bound.
  for (U32 g = 0; g < T_NAV_MAX_WAYPOINTS; ++g) {
    NAV_SLOT& slot = s_Waypoint[g];
    if (slot.sWaypoint.u8Status != T_NAV_SLOT_GROUP_BODY) continue;
    bool bChanged = false;
    // Every entry of the body is compared, so an item listed twice in one body is relinked twice
    // and its body is saved once.
    for (U16& u16Item : slot.sGroup.sBody.u16Item) {
      if (u16Item == u16Old) {
        u16Item = u16New;
        bChanged = true;
      }
    }
    // Saved without the point-of-sale override, so in that state only the array changes.
    if (bChanged) T_NAV_NVRAM_vSaveWaypoint(&slot.sWaypoint, static_cast<U16>(g), FALSE);
  }
}

// Every route point and group link naming waypoint u16Old names u16New;
// the routes and group bodies changed are saved. Without it a move would
// leave them naming a freed slot, and the clean-up would then drop the
// moved item.
void relinkWaypoint(U16 u16Old, U16 u16New) {
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    ROUTE& route = s_Route[r];
    // A slot with neither points nor a date is free and cannot name the moved point.
    if (route.nCount == 0 && route.u32DateTime == 0) continue;
    bool bChanged = false;
    // The count is capped at the array's length, so a corrupt count cannot read past the points.
    const U32 nCount = std::min<U32>(route.nCount, T_NAV_MAX_ROUTE_POINTS);
    for (U32 i = 0; i < nCount; ++i) {
      if (route.anWaypoint[i] == u16Old) {
        route.anWaypoint[i] = u16New;
        bChanged = true;
      }
    }
    if (bChanged) {
      T_NAV_NVRAM_vSaveRoute(&route, static_cast<U16>(r), FALSE);
      // The backup follows the saved route, so the old-route view of this slot matches its file.
      s_RouteBackup[r] = route;
    }
  }
  // Group links are renamed only after every route, and then the group data layer is told of the
  // move.
  relinkGroups(u16Old, u16New);
  T_NAV_GROUP_DATA_vWaypointMoved(u16Old, u16New);
}

// Bounds recomputed from the arrays (no moves).
void recomputeWaypointBounds() {
  // Both bounds start at -1. Group slots count too, since they carry the not-shared flag. A lock
  // bound still at -1 after the scan becomes the last slot.
  s_nMaxShareWaypointIndex = -1;
  s_nMinLockWaypointIndex = -1;
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const WAYPOINT& wp = wpAt(i);
    if (wp.u8Status == T_NAV_SLOT_FREE) continue;
    if (wp.bWpNotShared) {
      // The lowest not-shared slot is the first one found going up; later not-shared slots leave
      // it.
      if (s_nMinLockWaypointIndex < 0) s_nMinLockWaypointIndex = static_cast<S32>(i);
    } else {
      // The highest shared slot is the last one found going up.
      s_nMaxShareWaypointIndex = static_cast<S32>(i);
    }
  }
  if (s_nMinLockWaypointIndex < 0) s_nMinLockWaypointIndex = static_cast<S32>(kLastSlot);
}

void setWaypointSeparator() {
  // The midpoint while the partitions have not crossed; for example, 100 and 2900 give 1500. A
  // crossing gives -1, which turns the separator off.
  s_nSeperateWaypointIndex = s_nMaxShareWaypointIndex <= s_nMinLockWaypointIndex
                                 ? (s_nMaxShareWaypointIndex + s_nMinLockWaypointIndex) / 2
                                 : -1;
}

}  // namespace

// --- identifiers ----------------------------------------------------------------------

NAV_ID_KIND T_NAV_eGetIdKind(U16 u16Id) {
  // The root's not-shared body id is tested before the forms, so it is a group whatever the forms
  // say.
  if (u16Id == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    return NAV_ID_GROUP;
  }
  for (const NAV_ID_FORM& form : T_NAV_aIdForms) {
    // The first form whose fixed bits match and whose index part is within that form's limit
    // decides the kind. The order of T_NAV_aIdForms therefore matters.
    if ((u16Id & form.u16Mask) == form.u16Value && (u16Id & form.u16IndexMask) <= form.u16Limit) {
      return form.eKind;
    }
  }
  return NAV_ID_NONE;
}

// Walks the forms exactly as T_NAV_eGetIdKind does, so an id has an index exactly when it has a
// kind. The root's body maps to slot 2999.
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
  // A track id counts as this unit's own only when its unit bits equal the unit id from the group
  // data layer.
  return T_NAV_eGetIdKind(u16Id) == NAV_ID_TRACK &&
                 (u16Id & T_NAV_TRACK_UNIT_MASK) == T_NAV_GROUP_DATA_u16Getu7UnitID()
             ? TRUE
             : FALSE;
}

// --- accessors ------------------------------------------------------------------------------

WAYPOINT* T_NAV_pGetWaypoint(U32 u32Slot) {
  // Out-of-range slots give null. Callers that pass a link straight in must check the result.
  if (u32Slot >= T_NAV_MAX_WAYPOINTS) {
    return nullptr;
  }
  WAYPOINT* pSlot = &s_Waypoint[u32Slot].sWaypoint;
  // Reading a slot rewrites its name in place into the current language's form. Reading changes
  // the array, but not the item's file. Free slots and group bodies, which hold no name, are
  // skipped.
  if (pSlot->u8Status != T_NAV_SLOT_FREE && pSlot->u8Status != T_NAV_SLOT_GROUP_BODY) {
    rewriteName(pSlot->sName, sizeof pSlot->sName);
  }
  return pSlot;
}

WAYPOINT* T_NAV_pGetWaypointEX(NAV_DATA_SPACE* pSpace, U32 u32Slot) {
  // A null space means the store's own array, name rewriting included.
  if (pSpace == nullptr) return T_NAV_pGetWaypoint(u32Slot);
  // A freed space has no arrays and counts of 0: every index is past them.
  if (pSpace->pWaypoint == nullptr || u32Slot >= pSpace->u16WaypointCount || u32Slot >= T_NAV_MAX_WAYPOINTS)
    return nullptr;
  // A space's records are returned as they are, without the name rewrite.
  return &pSpace->pWaypoint[u32Slot];
}

ROUTE* T_NAV_pGetRoute(U32 u32Index) {
  if (u32Index >= T_NAV_MAX_ROUTES) {
    return nullptr;
  }
  // Like the waypoint getter, each read rewrites the stored name in place into the current form.
  rewriteName(s_Route[u32Index].sName, sizeof s_Route[u32Index].sName);
  return &s_Route[u32Index];
}

void T_NAV_vCopyWaypoint(U32 nIndex, WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr || nIndex >= T_NAV_MAX_WAYPOINTS) return;
  // The copy is taken under the lock after the name rewrite, so the caller gets the current
  // language's form.
  L_MUTEX_Guard lock(RES_NAV_DATA);
  *pWaypoint = *T_NAV_pGetWaypoint(nIndex);
}

void T_NAV_vCopyRoute(U32 nIndex, ROUTE* pRoute) {
  if (pRoute == nullptr || nIndex >= T_NAV_MAX_ROUTES) return;
  // The same as the waypoint copy, for a route slot.
  L_MUTEX_Guard lock(RES_NAV_DATA);
  *pRoute = *T_NAV_pGetRoute(nIndex);
}

TRACK_HEADER* T_NAV_pGetTrackHeader(U32 u32Index) {
  if (u32Index >= T_NAV_MAX_TRACKS) {
    return nullptr;
  }
  // The name is rewritten in place on each read, as for waypoints and routes.
  rewriteName(s_TrackHeader[u32Index].sName, sizeof s_TrackHeader[u32Index].sName);
  return &s_TrackHeader[u32Index];
}

GROUP_SLOT* T_NAV_pGetGroupSlot(U16 u16GroupId) {
  // Only group ids reach the array. Any other kind, or an id with no form, gives null.
  if (T_NAV_eGetIdKind(u16GroupId) != NAV_ID_GROUP) {
    return nullptr;
  }
  NAV_SLOT& slot = s_Waypoint[T_NAV_s32GetIdIndex(u16GroupId)];
  const U8 u8Status = slot.sWaypoint.u8Status;
  // An allocated slot counts as a group slot too, so a slot from T_NAV_nAllocGroupSlot can be
  // filled through T_NAV_bSetGroupSlot.
  if (u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY ||
      u8Status == T_NAV_SLOT_GROUP_ALLOCATED) {
    return &slot.sGroup;
  }
  return nullptr;
}

S16 T_NAV_s16GetMaxShareWaypointIndex() { return static_cast<S16>(s_nMaxShareWaypointIndex); }
// The bounds never exceed 2999, so the narrowing to S16 keeps their values.
S16 T_NAV_s16GetMinLockWaypointIndex() { return static_cast<S16>(s_nMinLockWaypointIndex); }
S16 T_NAV_s16GetMaxShareRouteIndex() { return s_nMaxShareRouteIndex; }
S16 T_NAV_s16GetMinLockRouteIndex() { return s_nMinLockRouteIndex; }

// Takes effect at the next separatorOn test and always reports TRUE. The midpoints are not
// recomputed, so clearing the flag brings back the old midpoints.
BOOLEAN T_NAV_TWR_bDisableShareLockSeperator(BOOLEAN bDisable) {
  s_bDisableShareLockSeperator = bDisable;
  return TRUE;
}

BOOLEAN T_NAV_bIsNotSharedLink(U16 u16Id) {
  // The root's body id counts as shared.
  if (u16Id == T_NAV_ROOT_NOT_SHARED_BODY_ID) {
    return FALSE;
  }
  const S32 s32Index = T_NAV_s32GetIdIndex(u16Id);
  switch (T_NAV_eGetIdKind(u16Id)) {
    case NAV_ID_WAYPOINT:
    case NAV_ID_GROUP:
      // Reads the slot's flag whatever its status, so a freed slot reports the flag it had when it
      // was freed.
      return s_Waypoint[s32Index].sWaypoint.bWpNotShared ? TRUE : FALSE;
    case NAV_ID_ROUTE:
      return s_Route[s32Index].bRtNotShared ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_bIsNotSharedLinkEX(NAV_DATA_SPACE* pSpace, U16 u16Id) {
  // A null space falls back to the store's own array.
  if (pSpace == nullptr) return T_NAV_bIsNotSharedLink(u16Id);
  if (u16Id == T_NAV_ROOT_NOT_SHARED_BODY_ID) return FALSE;
  const S32 s32Index = T_NAV_s32GetIdIndex(u16Id);
  switch (T_NAV_eGetIdKind(u16Id)) {
    case NAV_ID_WAYPOINT:
    case NAV_ID_GROUP: {
      // An index past the space's arrays gives null here, which reports FALSE.
      const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(pSpace, static_cast<U32>(s32Index));
      return pSlot != nullptr && pSlot->bWpNotShared ? TRUE : FALSE;
    }
    case NAV_ID_ROUTE: {
      const ROUTE* pRoute = T_NAV_pGetRouteEX(pSpace, static_cast<U32>(s32Index));
      return pRoute != nullptr && pRoute->bRtNotShared ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

// --- codecs ----------------------------------------------------------------------------

void T_NAV_vEncodeWaypoint(const WAYPOINT* pSlot, std::span<U8, T_NAV_WAYPOINT_BYTES> abOut) {
  LeWriter w(abOut);
  // The status takes the low 6 bits, hide is bit 6 and not-shared is bit 7. For example, status 5,
  // hidden and not shared, gives 0xC5.
  w.u8((pSlot->u8Status & 0x3Fu) | (pSlot->bHide ? 0x40u : 0u) | (pSlot->bWpNotShared ? 0x80u : 0u));
  w.u8(pSlot->u8Icon);
  GROUP_SLOT group;
  // The group view is read from a copy. A header or body is encoded from its own fields, whose
  // layout differs from a waypoint's.
  std::memcpy(&group, pSlot, sizeof group);
  // Header layout: depth, time, parent, a reserved word, first body, a reserved word, then the
  // name.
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
  // The two flag bits are masked off before the status is compared.
  const U8 u8Status = u8First & 0x3F;
  // Both views start zeroed, so fields the record does not carry come back as 0.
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
  // A group record is moved into the waypoint view whole, because the slot array stores WAYPOINT
  // records.
  if (u8Status == T_NAV_SLOT_GROUP_HEADER || u8Status == T_NAV_SLOT_GROUP_BODY) {
    std::memcpy(&wp, &group, sizeof group);
  }
  // The first byte's fields are set after the copy, so the status and flags come from the file,
  // not from the group view's bytes.
  wp.u8Status = u8Status;
  wp.bHide = (u8First & 0x40) != 0 ? TRUE : FALSE;
  wp.bWpNotShared = (u8First & 0x80) != 0 ? TRUE : FALSE;
  wp.u8Icon = u8Icon;
  *pSlot = wp;
}

void T_NAV_vEncodeRoute(const ROUTE* pRoute, std::span<U8, T_NAV_ROUTE_BYTES> abOut) {
  LeWriter w(abOut);
  // The count takes the low 30 bits, hide is bit 30 and not-shared is bit 31. For example, 5
  // points, shown and not shared, give 0x80000005.
  w.u32((pRoute->nCount & 0x3FFFFFFFu) | (pRoute->bHide ? 0x40000000u : 0u) |
        (pRoute->bRtNotShared ? 0x80000000u : 0u));
  w.u32(pRoute->u32DateTime);
  w.bytes(pRoute->sName, sizeof pRoute->sName);
  // Every point slot is written, including those past the count. A route's image therefore always
  // has the same size.
  for (U16 u16Point : pRoute->anWaypoint) {
    w.u16(u16Point);
  }
}

void T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES> abIn, ROUTE* pRoute) {
  LeReader r(abIn);
  const U32 u32First = r.u32();
  // The count is masked back to 30 bits. pointCount caps it at the point array's length wherever
  // the points are read.
  pRoute->nCount = u32First & 0x3FFFFFFFu;
  pRoute->bHide = (u32First & 0x40000000u) != 0 ? TRUE : FALSE;
  pRoute->bRtNotShared = (u32First & 0x80000000u) != 0 ? TRUE : FALSE;
  pRoute->u32DateTime = r.u32();
  r.bytes(pRoute->sName, sizeof pRoute->sName);
  for (U16& u16Point : pRoute->anWaypoint) {
    u16Point = r.u16();
  }
}

// Layout: count, first delta, time, first and last point, then the box's lower-left and
// upper-right, then the name.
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
  // The header fills the first T_NAV_TRACK_HEADER_BYTES bytes and the deltas follow it.
  T_NAV_vEncodeTrackHeader(&pTrack->sHeader, abOut.first<T_NAV_TRACK_HEADER_BYTES>());
  LeWriter w(abOut.subspan<T_NAV_TRACK_HEADER_BYTES>());
  for (const TRACK_DELTA_DEPTH_TRIPLE& e : pTrack->aDelta) {
    // Signed deltas go out as their 16-bit two's-complement form, and decoding casts them back to
    // S16.
    w.u16(static_cast<U16>(e.x));
    w.u16(static_cast<U16>(e.y));
    w.u16(e.u16Depth);
  }
  // The reserved word comes last in the body image.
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
  // A header with a count of 0 marks a free slot; the first such slot is taken.
  while (u32Slot < T_NAV_MAX_TRACKS && s_TrackHeader[u32Slot].u16Count != 0) {
    ++u32Slot;
  }
  if (u32Slot == T_NAV_MAX_TRACKS) {
    return T_NAV_NO_ID;
  }

  pTrack->sHeader.u32DateTime = u32DateTime;
  // When sName is null the slot gets a two-digit number as its name. For example, slot 4 is named
  // "05". The field is zeroed first, so nothing is left after the digits.
  if (sName != nullptr) {
    copyName20(pTrack->sHeader.sName, sName);
  } else {
    std::memset(pTrack->sHeader.sName, 0, sizeof pTrack->sHeader.sName);
    std::snprintf(pTrack->sHeader.sName, sizeof pTrack->sHeader.sName, "%02u",
                  static_cast<unsigned>(u32Slot + 1));
  }
  // The header is set in memory before the save and whatever the save reports.
  // T_NAV_NVRAM_eLastSaveFailure tells a caller whether the file was written.
  s_TrackHeader[u32Slot] = pTrack->sHeader;
  T_NAV_NVRAM_vSaveTrack(pTrack, static_cast<U16>(u32Slot), bOverridePointOfSale);

  // Missing entries give style 0, colour 0, and all bits set for visibility.
  const U32 u32Style = fetchOr(DBID_SNDS, 0);
  U32 u32Color = fetchOr(DBID_SNRC, 0);
  const U32 u32Visible = fetchOr(DBID_SNDV, 0xFFFFFFFFu);
  if (u32Color == kRandomColor) {
    u32Color = static_cast<U32>(std::rand()) % 15;
  }
  putNibble(styleEntry(u32Slot), u32Slot, u32Style);
  putNibble(colorEntry(u32Slot), u32Slot, u32Color);
  // The new track is shown when the low byte of "SNDV" is not zero, and also when the entry is
  // missing.
  putVisibility(u32Slot, (u32Visible & 0xFF) != 0);
  // Returns the slot number itself, not a track id.
  return static_cast<U16>(u32Slot);
}

void T_NAV_vRenameTrack(U32 u32Slot, const char* sName) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return;
  }
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Takes RES_STATIC_TRACK; both branches fall through to the release at the end.
  TRACK* pBody = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Slot));
  if (pBody->sHeader.u16Count == 0 && s_TrackHeader[u32Slot].u16Count != 0) {
    // No body to rename (its file is gone, or was never written in the
    // point-of-sale state): the header alone takes the name, rather
    // than an empty body's header freeing the slot.
    copyName20(s_TrackHeader[u32Slot].sName, sName);
  } else {
    // The body is renamed and then copied over the header, so the header in memory matches the
    // file just written.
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
  // A file is removed only for a slot whose header counts points.
  if (s_TrackHeader[u32Slot].u16Count != 0) {
    T_NAV_NVRAM_vDeleteTrack(static_cast<U16>(u32Slot), bOverridePointOfSale);
  }
  s_TrackHeader[u32Slot] = TRACK_HEADER{};
  // The slot's bit is set back to visible, whatever it was before.
  putVisibility(u32Slot, true);
}

void T_NAV_vCopyTrackInfo(U32 u32Slot, char* sName, U32 nLimit, U16* pu16Count, U32* pu32DateTime) {
  if (u32Slot >= T_NAV_MAX_TRACKS) {
    return;
  }
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The name is rewritten into the current form before it is copied out.
  const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(u32Slot);
  if (sName != nullptr && nLimit > 0) {
    U_WSTRING_vw_strncpy(sName, pHeader->sName, nLimit, FALSE);
    // The caller's buffer always ends in a zero at nLimit - 1.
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
  // The arguments are slot numbers into the header array, compared by their names with the
  // wide-aware compare.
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
  // A missing entry counts as visible, as in putVisibility.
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
  // For example, slot 10 in entry 0x00000300 gives style 3.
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

// The store's one loaded-track body, returned without locking.
TRACK* T_NAV_TWR_pStaticTrack() { return &s_sTrack; }

// --- waypoints ---------------------------------------------------------------------------------

U16 T_NAV_u16WaypointAdd(WAYPOINT* pWaypoint, BOOLEAN bImport, BOOLEAN bFromGateway) {
  (void)bFromGateway;
  // Rejects null and every status except waypoint, temporary and MOB; group slots have their own
  // allocator.
  if (pWaypoint == nullptr || !isWaypointStatus(pWaypoint->u8Status)) return T_NAV_NO_ID;
  // A MOB gets no margin, so it may take slots right up to the midpoint and can still be added
  // when ordinary points are refused.
  const S32 m = pWaypoint->u8Status == T_NAV_SLOT_MOB ? 0 : kAddMargin;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // When a partition has grown exactly to the margin, a full pass with compaction runs first to
  // open the gap again.
  if (separatorOn()) {
    if (s_nSeperateWaypointIndex - m == s_nMaxShareWaypointIndex ||
        s_nSeperateWaypointIndex + m == s_nMinLockWaypointIndex) {
      T_NAV_TWR_vStatisticWaypointStore(FALSE);
    }
    // Refused while a partition is still inside the margin after that pass. For example, midpoint
    // 1500, margin 6 and top shared slot 1494 give 1494 >= 1494. The test is skipped while the
    // midpoint or the lowest not-shared slot is 0.
    if (s_nSeperateWaypointIndex != 0 && s_nMinLockWaypointIndex != 0 &&
        (s_nMaxShareWaypointIndex >= s_nSeperateWaypointIndex - m ||
         s_nSeperateWaypointIndex + m >= s_nMinLockWaypointIndex)) {
      return T_NAV_NO_ID;
    }
  }
  const S32 nSlot = addSlot(pWaypoint->bWpNotShared != FALSE, m);
  if (nSlot < 0) return T_NAV_NO_ID;
  const U32 u32Slot = static_cast<U32>(nSlot);
  WAYPOINT& wp = wpAt(u32Slot);
  // The whole record is copied in, status and flags included.
  wp = *pWaypoint;
  // An import keeps its name as given. Any other add gets the default name when it has none, and
  // the language's stored form.
  if (!bImport) nameNewWaypoint(wp);
  if (wp.u32DateTime == 0) wp.u32DateTime = creationTime();
  // A slot from the top of the array raises the bound; compaction and scans then cover it.
  raiseMaxUsed(u32Slot);
  if (isStoredStatus(wp.u8Status)) {
    T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), FALSE);
    // "CLWC" is written only while a caller holds the flag set.
    if (s_bTemporarilyEnableCLWCUpdateForAllModels) {
      H_DATABASE_bUpdateValueU32(DBID_CLWC, u32Slot, P_NORMAL);
    }
  }
  // The hash is taken after naming and dating, so it matches the bytes just saved.
  rehash(u32Slot);
  // A freed slot's entry is stale until the next rebuild: the new point
  // starts with room of its own.
  s_bDeclutterWaypoints[u32Slot] = kNoNeighbour;
  // During a bulk add the table is left alone. Clearing the bulk flag through
  // T_NAV_TWR_vSetMultiWaypointFlag rebuilds it whole.
  if (!s_bMultiWaypointAddDelete) declutterAdd(u32Slot);
  // Returns the slot number, not an id.
  return static_cast<U16>(u32Slot);
}

U16 T_NAV_nAddWaypoint(WAYPOINT* pWaypoint, BOOLEAN bImport) {
  return T_NAV_u16WaypointAdd(pWaypoint, bImport, FALSE);
}

void T_NAV_vSaveWaypoint(U32 u32Slot, WAYPOINT* pWaypoint, BOOLEAN bOverridePointOfSale,
                         BOOLEAN bFromGateway) {
  (void)bFromGateway;
  // A slot beyond the array would be written past its end.
  if (u32Slot > kLastSlot || pWaypoint == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  WAYPOINT& wp = wpAt(u32Slot);
  wp = *pWaypoint;
  // Any status but MOB is stored as a plain waypoint, so a temporary or group record becomes one.
  // The declutter table is not updated here.
  if (wp.u8Status != T_NAV_SLOT_MOB) wp.u8Status = T_NAV_SLOT_WAYPOINT;
  raiseMaxUsed(u32Slot);
  // Written to the slot's own file; the hash follows the record only after the save.
  T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), bOverridePointOfSale);
  rehash(u32Slot);
}

U8 T_NAV_u8GetWaypointIcon(U32 u32Slot) {
  if (u32Slot > kLastSlot) return 0;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return wpAt(u32Slot).u8Icon;
}

void T_NAV_vCopyWaypointName(U32 u32Slot, char* pName, U32 nLimit) {
  if (u32Slot > kLastSlot || pName == nullptr || nLimit == 0) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The field need not end in a zero: copy it into one that does.
  char acField[kNameBytes + 2] = {};
  // The field need not end in a zero, so it is copied into a zeroed buffer two bytes longer.
  std::memcpy(acField, wpAt(u32Slot).sName, kNameBytes);
  U_WSTRING_vw_strncpy(pName, acField, nLimit, FALSE);
  pName[nLimit - 1] = 0;
  if (nLimit >= 2 && U_WSTRING_bIsUnicodeLanguage()) {
    // A wide copy cut by its limit ends in a whole zero unit.
    pName[(nLimit & ~1u) - 1] = 0;
    pName[(nLimit & ~1u) - 2] = 0;
    // The copied name is then brought into the current form within nLimit bytes. nLimit must not
    // exceed 42 bytes.
    rewriteName(pName, nLimit);
  }
}

void T_NAV_vCopyWaypointPoint(U32 u32Slot, POINT* pPoint) {
  if (u32Slot > kLastSlot || pPoint == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  *pPoint = wpAt(u32Slot).pt;
}

BOOLEAN T_NAV_bDeleteWaypoint(U32 u32Slot, BOOLEAN bOverridePointOfSale) {
  // A free slot is refused before the lock is taken.
  if (u32Slot > kLastSlot || wpAt(u32Slot).u8Status == T_NAV_SLOT_FREE) return FALSE;
  // Locked by hand, because the unlock belongs to T_NAV_vProcessWaypointDeletion, which releases
  // the lock on both paths below.
  L_MUTEX_LockWait(RES_NAV_DATA);
  // A point with no file (temporary) is freed from the array but reported as FALSE.
  if (!isStoredStatus(wpAt(u32Slot).u8Status)) {
    T_NAV_vProcessWaypointDeletion(u32Slot, TRUE);
    return FALSE;
  }
  s_WaypointHashTable[u32Slot] = 0;
  // The file goes before the slot is freed; the point-of-sale rule may keep it.
  T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(u32Slot), bOverridePointOfSale);
  T_NAV_vProcessWaypointDeletion(u32Slot, TRUE);
  return TRUE;
}

// bUnLock says whether this function releases RES_NAV_DATA, which the caller took. It is released
// before the menu update at the end.
void T_NAV_vProcessWaypointDeletion(U32 u32Slot, BOOLEAN bUnLock) {
  if (u32Slot > kLastSlot) {
    if (bUnLock) L_MUTEX_Unlock(RES_NAV_DATA);
    return;
  }
  // Only the status is set to free. The rest of the record stays until a reuse or a start-up
  // zeroes it.
  wpAt(u32Slot).u8Status = T_NAV_SLOT_FREE;
  s_WaypointHashTable[u32Slot] = 0;
  lowerMaxUsed(u32Slot);
  // Every database reference to the slot is cleared: cursor, last created, then target or grid.
  if (fetchU32Or(DBID_ICWP, T_NAV_NO_ID) == u32Slot) T_NAV_vUpdateCursorWaypoint(T_NAV_NO_ID);
  if (fetchU32Or(DBID_CLWC, T_NAV_NO_ID) == u32Slot) T_NAV_vUnregister_Last_Waypoint_Menu();
  // When one slot is both target and grid, only the target is removed.
  if (fetchU32Or(DBID_ITWP, T_NAV_NO_ID) == u32Slot) {
    T_NAV_vRemoveTargetNow();
  } else if (fetchU32Or(DBID_IGWP, T_NAV_NO_ID) == u32Slot) {
    T_NAV_vRemoveGridNow();
  }
  // Rebuilt whole, so the freed point's neighbours get their room back.
  if (!s_bMultiWaypointAddDelete && !s_bTemporarilyDisableDeclutterScan) declutterRebuild();
  if (bUnLock) L_MUTEX_Unlock(RES_NAV_DATA);
  T_NAV_vUpdateCursorToWaypointMenuRegistration();
}

BOOLEAN T_NAV_bDeleteTemporaryWaypoint(U32 u32Slot) {
  if (u32Slot > kLastSlot) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Only temporary points. The record is zeroed whole, while the bound and the declutter entry
  // stay as they were.
  if (wpAt(u32Slot).u8Status != T_NAV_SLOT_TEMPORARY) return FALSE;
  wpAt(u32Slot) = WAYPOINT{};
  s_WaypointHashTable[u32Slot] = 0;
  return TRUE;
}

BOOLEAN T_NAV_bClearTemporaryWaypoint(U32 u32Slot) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (!T_NAV_bDeleteTemporaryWaypoint(u32Slot)) return FALSE;
  // The table is rebuilt only by this wrapper, not by T_NAV_bDeleteTemporaryWaypoint itself.
  if (!s_bMultiWaypointAddDelete && !s_bTemporarilyDisableDeclutterScan) declutterRebuild();
  return TRUE;
}

void T_NAV_vMakeWaypointPermanent(U32 u32Slot) {
  if (u32Slot > kLastSlot) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  WAYPOINT& wp = wpAt(u32Slot);
  // Only temporary points are saved. Any other status is left as it is, with no file written.
  if (wp.u8Status != T_NAV_SLOT_TEMPORARY) return;
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), FALSE);
  rehash(u32Slot);
}

U16 T_NAV_nFindNearbyWaypoint(POINT ptMM, S32 nWidthMM, S32 nLengthMM, U16 nDirection) {
  (void)nDirection;
  // The box's half side is the larger of width and length; the direction is not used.
  const S64 r = std::max(nWidthMM, nLengthMM);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Starts above the largest sum any point in the box can have, which is 2r. The first point
  // within the box is therefore always taken.
  S64 best = 2 * r + 1;
  U16 u16Best = T_NAV_NO_ID;
  const S32 nEnd = std::min<S32>(s_nMaxUsedWaypointIndex, T_NAV_MAX_WAYPOINTS);
  for (S32 i = 0; i < nEnd; ++i) {
    const WAYPOINT& wp = wpAt(static_cast<U32>(i));
    if (wp.u8Status == T_NAV_SLOT_FREE) continue;
    S64 dx = S64{wp.pt.x} - ptMM.x;
    if (dx > T_NAV_MERCATOR_MAX_X) {
      dx -= NV_CIRCUMFERENCE_X;
    } else if (dx < -S64{T_NAV_MERCATOR_MAX_X}) {
      dx += NV_CIRCUMFERENCE_X;
    }
    const S64 dy = S64{wp.pt.y} - ptMM.y;
    // A point outside the box is skipped. Inside it, distance is |dx| + |dy|, and on a tie the
    // lower slot wins because the test is strict.
    if (dx < -r || dx > r || dy < -r || dy > r) continue;
    const S64 d = std::llabs(dx) + std::llabs(dy);
    if (d < best) {
      best = d;
      u16Best = static_cast<U16>(i);
    }
  }
  return u16Best;
}

U16 T_NAV_nFindWaypointAtPosition(POINT ptMM, BOOLEAN bIncludeNonLocalWaypoints) {
  (void)bIncludeNonLocalWaypoints;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const S32 nEnd = std::min<S32>(s_nMaxUsedWaypointIndex, T_NAV_MAX_WAYPOINTS);
  for (S32 i = 0; i < nEnd; ++i) {
    const WAYPOINT& wp = wpAt(static_cast<U32>(i));
    // Exact coordinates only; the lowest matching slot is returned.
    if (wp.u8Status != T_NAV_SLOT_FREE && wp.pt.x == ptMM.x && wp.pt.y == ptMM.y) return static_cast<U16>(i);
  }
  return T_NAV_NO_ID;
}

BOOLEAN T_NAV_bFindNearbyAisTarget(const POINT* pPoint, float fMaxDistNM, ais_DeviceInfo** ppAisInfo) {
  BOOLEAN bAis = FALSE;
  tag_position posFrom{};
  // FALSE when there is no point, AIS is off or missing, or the position cannot be converted to
  // degrees.
  if (pPoint == nullptr || !H_DATABASE_bFetchBoolean(DBID_SAIS, &bAis, nullptr, nullptr) || !bAis ||
      nv_MeterToDegr(pPoint, &posFrom) != NV_OK) {
    return FALSE;
  }
  double dBest = 0.0;
  ais_DeviceInfo* pBest = nullptr;
  ais_DeviceInfo* pInfo = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &pInfo); ++i) {
    const aisTargetINFO& t = pInfo->aisInfo;
    // Only valid targets with a valid ship position are compared.
    if (!t.validTarget || !t.validityFlag[SHIPPOS_FLAG_INDEX]) continue;
    const tag_position posTo{t.Latitude, t.Longitude};
    POINT ptTo{};
    double dAngle = 0.0;
    double dDistance = 0.0;
    if (nv_DegrToMeter(&posTo, &ptTo) != NV_OK) continue;
    (void)nv_RouteAngle(pPoint, &ptTo, &dAngle);
    if (nv_CalcDistance(&posFrom, &posTo, dAngle, &dDistance) != NV_OK) continue;
    // A limit of 0 or less compares every target.
    if (fMaxDistNM > 0.0f && dDistance > fMaxDistNM) continue;
    // The nearest target wins, and the first one seen wins a tie.
    if (pBest == nullptr || dDistance < dBest) {
      dBest = dDistance;
      pBest = pInfo;
    }
  }
  if (pBest == nullptr) return FALSE;
  if (ppAisInfo != nullptr) *ppAisInfo = pBest;
  return TRUE;
}

void T_NAV_TWR_vEvalWP(U32 u32Slot, double* pdLat, double* pdLon, float* pfDist) {
  if (u32Slot > kLastSlot) return;
  POINT pt{};
  T_NAV_vCopyWaypointPoint(u32Slot, &pt);
  tag_position pos{};
  (void)nv_MeterToDegr(&pt, &pos);
  if (pdLat != nullptr) *pdLat = pos.lat;
  if (pdLon != nullptr) *pdLon = pos.lon;
  if (pfDist == nullptr) return;
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  *pfDist = 0.0f;
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr)) {
    return;
  }
  // The boat's metres take x from longitude and y from latitude.
  const POINT ptBoat{s32Lon, s32Lat};
  tag_position posBoat{};
  double dAngle = 0.0;
  double dDistance = 0.0;
  (void)nv_MeterToDegr(&ptBoat, &posBoat);
  (void)nv_RouteAngle(&ptBoat, &pt, &dAngle);
  (void)nv_CalcDistance(&posBoat, &pos, dAngle, &dDistance);
  *pfDist = static_cast<float>(dConvertToInternal(dDistance, D_DISTANCE, U_NAUT_MILES));
}

BOOLEAN T_NAV_bConvertW2NforWaypointName(char* pOut, int nSlot) {
  if (pOut == nullptr || nSlot < 0 || nSlot > static_cast<int>(kLastSlot)) return FALSE;
  const char* pName = wpAt(static_cast<U32>(nSlot)).sName;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    // 8-bit names: every character after the first two must be a digit. For example, "WP0042"
    // passes and "WPA1" does not. pOut needs kNameBytes + 1 bytes.
    const size_t n = strnlen(pName, kNameBytes);
    for (size_t i = 2; i < n; ++i) {
      if (pName[i] < '0' || pName[i] > '9') return FALSE;
    }
    std::memcpy(pOut, pName, n);
    pOut[n] = 0;
    return n > 0 ? TRUE : FALSE;
  }
  // Wide: digits from the first character (language 22) or after the mark.
  const size_t nFirst = nCurrentLanguage() == 22 ? 0 : 2;
  size_t nEnd = nFirst;
  for (; nEnd < kNameBytes; nEnd += 2) {
    const U8 u8High = static_cast<U8>(pName[nEnd]);
    const U8 u8Low = static_cast<U8>(pName[nEnd + 1]);
    if (u8High == 0 && u8Low == 0) break;
    // Every character must be a digit in a zero high byte; the walk stops at a zero unit or the
    // field's end.
    if (u8High != 0 || u8Low < '0' || u8Low > '9') return FALSE;
  }
  if (nEnd == nFirst) return FALSE;
  // The digits are copied into a zeroed buffer, so the ASCII conversion sees a terminated wide
  // text.
  char acWide[kNameBytes + 2] = {};
  std::memcpy(acWide, pName + nFirst, nEnd - nFirst);
  U_WSTRING_vUnicode2Ascii(pOut, acWide, 0, TRUE);
  return TRUE;
}

namespace {

// The number of a default-form name: "WP" or "IC" and digits; an
// unreadable name or one above the limit counts as 1.
S32 nameNumber(const char* zName) {
  int n = 0;
  // "WP" or "IC" followed by up to 10 digits. For example, "WP0042" gives 42, while "WP12345" and
  // "Home" both give 1.
  if (std::sscanf(zName, "WP%10d", &n) != 1 && std::sscanf(zName, "IC%10d", &n) != 1) return 1;
  return n > kCounterLimit ? 1 : n;
}

}  // namespace

S32 T_NAV_s32GetMaxWayPointCounter() {
  // The stored counter is read before the lock, then raised to the highest name number among the
  // points.
  S32 s32Max = fetchS32Or(DBID_SWID, 0);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const S32 nEnd = std::min<S32>(s_nMaxUsedWaypointIndex, T_NAV_MAX_WAYPOINTS);
  char acName[kNameBytes + 1];
  for (S32 i = 0; i < nEnd; ++i) {
    if (!isWaypointStatus(wpAt(static_cast<U32>(i)).u8Status)) continue;
    if (T_NAV_bConvertW2NforWaypointName(acName, i)) s32Max = std::max(s32Max, nameNumber(acName));
  }
  return s32Max;
}

void T_NAV_vUpdateWaypointCounter(U32 u32Slot) {
  if (u32Slot > kLastSlot || !isStoredStatus(wpAt(u32Slot).u8Status)) return;
  char acName[kNameBytes + 1];
  if (!T_NAV_bConvertW2NforWaypointName(acName, static_cast<int>(u32Slot))) return;
  const S32 n = nameNumber(acName);
  // For example, with counter 10 and name "WP0042" the counter becomes 42. A counter above the
  // model's limit is also set back to the name's number.
  const S32 s32Limit = MODEL_bInternationalModel3() ? 99999 : 9999;
  const S32 s32Counter = fetchS32Or(DBID_SWID, 0);
  if (s32Counter < n || s32Counter > s32Limit) writeCounter(n);
}

void T_NAV_vCancelWaypointCounterIncrease() {
  const S32 s32Counter = fetchS32Or(DBID_SWID, 0);
  // Never goes below 0.
  if (s32Counter > 0) writeCounter(s32Counter - 1);
}

BOOLEAN T_NAV_bWaypointsExist() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (isWaypointStatus(wpAt(i).u8Status)) return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bWaypointCompare(const WAYPOINT* pA, const WAYPOINT* pB) {
  // Only icon, depth, time, position and name are compared; status, hide and the not-shared flag
  // are not.
  return pA->u8Icon == pB->u8Icon && pA->u16Depth == pB->u16Depth && pA->u32DateTime == pB->u32DateTime &&
                 pA->pt.x == pB->pt.x && pA->pt.y == pB->pt.y &&
                 std::strncmp(pA->sName, pB->sName, kNameBytes) == 0
             ? TRUE
             : FALSE;
}

BOOLEAN T_NAV_bWaypointUsedInRoute(U32 u32Slot, const ROUTE* pRoute) {
  const U32 nCount = std::min<U32>(pRoute->nCount, T_NAV_MAX_ROUTE_POINTS);
  for (U32 i = 0; i < nCount; ++i) {
    // Route points are slot numbers, compared with the slot directly.
    if (pRoute->anWaypoint[i] == u32Slot) return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bWaypointUsedInSavedRoute(U32 u32Slot) {
  // Free slots have a count of 0 and add nothing.
  for (const ROUTE& route : s_Route) {
    if (T_NAV_bWaypointUsedInRoute(u32Slot, &route)) return TRUE;
  }
  return FALSE;
}

U32 T_NAV_vGetRoutesUsingWaypoint(U32 u32Slot, S32 routeList[5]) {
  constexpr U32 kShown = 4;  // kept in date order; the fifth takes the rest
  // All five places start at -1. Places 0-3 keep the newest routes in date order, and place 4 gets
  // the latest route that did not fit above it.
  for (U32 i = 0; i <= kShown; ++i) routeList[i] = -1;
  U32 u32Found = 0;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (!T_NAV_bWaypointUsedInRoute(u32Slot, &s_Route[r])) continue;
    ++u32Found;
    U32 p = 0;
    // Passes over entries at least as new, so a later route with an equal date goes behind.
    while (p < kShown && routeList[p] >= 0 && s_Route[r].u32DateTime <= s_Route[routeList[p]].u32DateTime)
      ++p;
    if (p < kShown) {
      // Shifting drops the old fifth entry. When p reaches 4, the route only replaces the fifth.
      for (U32 k = kShown; k > p; --k) routeList[k] = routeList[k - 1];
    }
    routeList[p] = static_cast<S32>(r);
  }
  // For example, six routes give a count of 5.
  return std::min<U32>(u32Found, kShown + 1);
}

int T_NAV_TWR_nGetWaypointCount() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return static_cast<int>(
      std::count_if(std::begin(s_Waypoint), std::end(s_Waypoint),
                    [](const NAV_SLOT& slot) { return isStoredStatus(slot.sWaypoint.u8Status); }));
}

int T_NAV_TWR_nGetGroupVisibleCount() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return static_cast<int>(
      std::count_if(std::begin(s_Waypoint), std::end(s_Waypoint),
                    [](const NAV_SLOT& slot) { return slot.sWaypoint.u8Status == T_NAV_SLOT_GROUP_HEADER; }));
}

int T_NAV_TWR_nGetGroupTotalCount() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  return static_cast<int>(
      std::count_if(std::begin(s_Waypoint), std::end(s_Waypoint),
                    [](const NAV_SLOT& slot) { return isGroupStatus(slot.sWaypoint.u8Status); }));
}

U16 T_NAV_TWR_u16GetMaxUsedWaypoint() {
  // 0 for an empty array, otherwise the bound itself, which is one past the top slot.
  return s_nMaxUsedWaypointIndex < 1 ? 0 : static_cast<U16>(s_nMaxUsedWaypointIndex);
}

BOOLEAN T_NAV_bScanWaypoints(S32* pnIndex, WAYPOINT** ppWaypoint, BOOLEAN bOnlyScanRemote) {
  (void)bOnlyScanRemote;
  // The caller starts at -1. Every slot under the bound is returned, free ones included.
  ++*pnIndex;
  if (*pnIndex < 0 || *pnIndex >= std::min<S32>(s_nMaxUsedWaypointIndex, T_NAV_MAX_WAYPOINTS)) return FALSE;
  *ppWaypoint = &wpAt(static_cast<U32>(*pnIndex));
  return TRUE;
}

void T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(BOOLEAN bEnable) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Set under the same lock as the adds that read it.
  s_bTemporarilyEnableCLWCUpdateForAllModels = bEnable;
}

void T_NAV_TWR_vTemporarilyDisableCLWCUpdate(BOOLEAN bDisable) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  s_bTemporarilyDisableCLWCUpdate = bDisable;
}

// --- hash and declutter tables -------------------------------------------------------------------

void T_NAV_TWR_vHashWaypoints() {
  // The bound becomes one past the highest slot that is neither free nor a group slot. An empty
  // array gives 0 + 1 = 1. The bound itself is written outside the lock.
  s_nMaxUsedWaypointIndex = 0;
  {
    L_MUTEX_Guard lock(RES_NAV_DATA);
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const U8 u8Status = wpAt(i).u8Status;
      if (u8Status != T_NAV_SLOT_FREE && !isGroupStatus(u8Status))
        s_nMaxUsedWaypointIndex = static_cast<S32>(i);
      rehash(i);
    }
  }
  s_nMaxUsedWaypointIndex += 1;
}

const U16* T_NAV_TWR_pu16GetWaypointsHash() { return s_WaypointHashTable; }

U16 T_NAV_TWR_u16HashWaypoint(const WAYPOINT* pWaypoint) { return hashOf(*pWaypoint); }

void T_NAV_vUpdateWaypointHashTableItem(U16 u16Slot) {
  if (u16Slot > kLastSlot) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The hash follows the slot's current status and record.
  rehash(u16Slot);
}

BOOLEAN T_NAV_TWR_bIsFlashHashCorrect() { return s_bIsFlashHashCorrect; }
void T_NAV_TWR_vSetFlashHashCorrectFlag(BOOLEAN bCorrect) { s_bIsFlashHashCorrect = bCorrect; }

void T_NAV_TWR_vSetDeclutterFlag(U32 u32Src, U32 u32FirstCompare, U32 u32ChartScale) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Only narrows the source's pairs at the given scale. Nothing records that scale, so the stale
  // test still compares against the last rebuild's scale.
  declutterEntry(u32Src, u32FirstCompare, u32ChartScale);
}

void T_NAV_TWR_vInitialScan() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Also records the scale at which later staleness is judged.
  declutterRebuild();
}

// Uses the current chart scale, whatever scale the table was built at.
void T_NAV_TWR_vDeclutterWaypointsAdd(U32 u32Slot) { T_NAV_TWR_vSetDeclutterFlag(u32Slot, 0, chartScale()); }

void T_NAV_TWR_vDeclutterWaypointsScan(DCLTR_TABLE eTable) {
  // The left table is not kept apart; a request for it does nothing.
  if (s_bTemporarilyDisableDeclutterScan || eTable == DCLTR_TABLE_LEFT) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  declutterRebuild();
}

S32* T_NAV_TWR_pGetDeclutterWaypointTable(BOOLEAN bLeftPane) {
  (void)bLeftPane;
  // The chart zooms without touching the store: a table built at another
  // scale would hide the names of points that lie apart at this one, and
  // let names run over icons that now overlap.
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Rebuilt on read when the chart's scale has moved since the last rebuild and no bulk operation
  // holds rebuilds back.
  if (declutterStale()) declutterRebuild();
  return s_bDeclutterWaypoints;
}

void T_NAV_TWR_vSetMultiWaypointFlag(BOOLEAN bSet) {
  s_bMultiWaypointAddDelete = bSet;
  // Clearing the flag rebuilds the whole table, unless scans are held back.
  if (!bSet && !s_bTemporarilyDisableDeclutterScan) declutterRebuild();
}

BOOLEAN T_NAV_TWR_bGetMultiWaypointFlag() { return s_bMultiWaypointAddDelete; }

void T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(BOOLEAN bDisable) {
  s_bTemporarilyDisableDeclutterScan = bDisable;
}

// --- partitions, compaction and group slots ----------------------------------------------------

namespace {

// One entry of the compaction lists: a slot and where it went.
struct COMP_ENTRY {
  // The item's slot before the move.
  U16 u16Old;
  // The slot it moved to, or 0xFFFF.
  U16 u16New;
};
constexpr U32 kShareRing = 100;
// Not-shared items in slot order, lowest first. The compaction moves them up in this order.
std::array<COMP_ENTRY, T_NAV_MAX_WAYPOINTS> nLockedCompTable;  // the not-shared items, lowest first
// Shared items in slot order, written as a ring. Once it holds 100, the oldest entries are
// overwritten, so only the top 100 can be moved down.
std::array<COMP_ENTRY, kShareRing> nShareRingCompTable;        // the last 100 shared items

// Passes the source name and a fixed number to the group data layer's error display.
void reportError(U32 u32Line) { T_NAV_GROUP_DATA_vDisplayGroupNavDataError(kSourceName, u32Line); }

// The compaction: not-shared items move up, or when that fails shared ones
// move down, until at least kWaypointGap slots lie between the partitions.
// With nothing shared the shared part still starts at slot 0: not-shared
// items at the bottom move up all the same, or no shared slot (the root
// group's header and first body among them) could ever be taken.
void compactWaypoints(U32 u32Locked, U32 u32RingEnd) {
  U32 u32Next = 0;
  U32 u32Ring = u32RingEnd;
  // For example, a top shared slot of 1400 and a lowest not-shared slot of 1405 leave a gap of 5,
  // so the loop runs until the gap is at least 10.
  while (s_nMinLockWaypointIndex - s_nMaxShareWaypointIndex < kWaypointGap) {
    if (u32Next >= u32Locked) return;
    // Moves the lowest not-shared item to the highest free slot above the shared partition.
    const U16 u16Moved = T_NAV_u16MoveWaypoint(nLockedCompTable[u32Next].u16Old);
    if (u16Moved != T_NAV_NO_ID) {
      nLockedCompTable[u32Next++].u16New = u16Moved;
      if (u32Next >= u32Locked) return;
      // The next listed item becomes the lowest not-shared slot for the gap test.
      s_nMinLockWaypointIndex = nLockedCompTable[u32Next].u16Old;
      continue;
    }
    // Steps back through the ring, so the highest shared item moves first.
    u32Ring = (u32Ring + kShareRing - 1) % kShareRing;
    // Once the ring has gone full circle, nothing is left to move.
    if (u32Ring == u32RingEnd) {
      reportError(7186);
      return;
    }
    COMP_ENTRY& shared = nShareRingCompTable[u32Ring];
    // An empty entry means fewer shared items were listed than the walk has reached.
    if (shared.u16Old == T_NAV_NO_ID) {
      reportError(7194);
      return;
    }
    shared.u16New = T_NAV_u16MoveWaypoint(shared.u16Old);
    if (shared.u16New == T_NAV_NO_ID) {
      reportError(7202);
      return;
    }
    // The next lower listed shared item becomes the top of the shared partition, or -1 when there
    // is none.
    const U16 u16Before = nShareRingCompTable[(u32Ring + kShareRing - 1) % kShareRing].u16Old;
    s_nMaxShareWaypointIndex = u16Before == T_NAV_NO_ID ? -1 : u16Before;
  }
}

// The group slot search: not-shared from 2999 down, shared from 0 up, each
// short of the separator; with it off the root's own slots are refused.
S32 groupSlot(bool bNotShared) {
  if (bNotShared) {
    // Not-shared groups go from 2999 down to just above the midpoint. With the midpoint set, 2999
    // can be given out.
    if (separatorOn()) return freeDown(static_cast<S32>(kLastSlot), s_nSeperateWaypointIndex + 1);
    const S32 nSlot = freeDown(static_cast<S32>(kLastSlot), 1);
    // With the separator off, 2999 is refused, and slot 0 is never reached by this search.
    return nSlot == static_cast<S32>(kLastSlot) ? -1 : nSlot;
  }
  // Shared groups go from 0 up to just below the midpoint. With the separator off, slot 0 is
  // refused.
  if (separatorOn()) return freeUp(0, s_nSeperateWaypointIndex - 1);
  const S32 nSlot = freeUp(0, static_cast<S32>(kLastSlot) - 1);
  return nSlot == 0 ? -1 : nSlot;
}

char s_acGroupSlotNote[64];  // the note stays referenced while it shows

void groupSlotNote(const char* zWhat) {
  // The note is formatted into static storage, because the UI keeps the pointer while the note
  // shows.
  std::snprintf(s_acGroupSlotNote, sizeof s_acGroupSlotNote, "Set Group Slot ERR: %s", zWhat);
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acGroupSlotNote, 2);
}

}  // namespace

void T_NAV_TWR_vStatisticWaypointStore(BOOLEAN bOnlyStatistic) {
  // While the separator is disabled the pass does nothing and the old midpoint stays.
  if (s_bDisableShareLockSeperator) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The midpoint is off during the pass, so the moves search without margins.
  s_nSeperateWaypointIndex = -1;
  recomputeWaypointBounds();
  if (!bOnlyStatistic) {
    // The lists are reset to 0xFFFF, so empty ring entries can be told apart.
    nLockedCompTable.fill(COMP_ENTRY{T_NAV_NO_ID, T_NAV_NO_ID});
    nShareRingCompTable.fill(COMP_ENTRY{T_NAV_NO_ID, T_NAV_NO_ID});
    U32 u32Locked = 0;
    U32 u32Ring = 0;
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const WAYPOINT& wp = wpAt(i);
      // Group slots hold their place: they count for the bounds only.
      if (wp.u8Status == T_NAV_SLOT_FREE || !isWaypointStatus(wp.u8Status)) continue;
      if (wp.bWpNotShared) {
        nLockedCompTable[u32Locked++].u16Old = static_cast<U16>(i);
      } else {
        nShareRingCompTable[u32Ring].u16Old = static_cast<U16>(i);
        u32Ring = (u32Ring + 1) % kShareRing;
      }
    }
    // u32Ring is one past the newest entry written, which is where the backward walk starts.
    compactWaypoints(u32Locked, u32Ring);
    // Every move has already named its new slot in the routes and groups.
    // The bounds are those the moves left in the arrays.
    recomputeWaypointBounds();
  }
  // The midpoint is taken from the bounds left by the moves, or -1 when the partitions still
  // cross.
  setWaypointSeparator();
}

U16 T_NAV_u16MoveWaypoint(int nOldSlot) {
  if (nOldSlot < 0 || nOldSlot > static_cast<int>(kLastSlot)) return T_NAV_NO_ID;
  const U32 u32Old = static_cast<U32>(nOldSlot);
  (void)T_NAV_pGetWaypoint(u32Old);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // A copy, because the old slot is freed before the function returns.
  const WAYPOINT wpOld = wpAt(u32Old);
  if (wpOld.u8Status == T_NAV_SLOT_FREE) return T_NAV_NO_ID;
  // A not-shared item goes to the highest free slot from 2998 down to two above the top shared
  // slot. A shared item goes to the lowest free slot from 2 up to two below the lowest not-shared
  // slot. For example, top shared 100 limits a not-shared move to 2998 down to 102.
  const S32 nNew =
      wpOld.bWpNotShared
          ? freeDown(static_cast<S32>(kLastSlot) - 1, s_nMaxShareWaypointIndex + 2)
          : freeUp(2, std::min<S32>(static_cast<S32>(kLastSlot) - 2, s_nMinLockWaypointIndex - 2));
  if (nNew < 0) return T_NAV_NO_ID;
  const U32 u32New = static_cast<U32>(nNew);
  WAYPOINT& wp = wpAt(u32New);
  wp = wpOld;
  // A dateless item gets a date, so the clean-up does not take it for a dateless one.
  if (wp.u32DateTime == 0) wp.u32DateTime = creationTime();
  raiseMaxUsed(u32New);
  const bool bStored = isStoredStatus(wp.u8Status);
  if (bStored) {
    T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32New), FALSE);
    if (s_bTemporarilyEnableCLWCUpdateForAllModels) H_DATABASE_bUpdateValueU32(DBID_CLWC, u32New, P_NORMAL);
  }
  // The new slot starts with its own room, then is compared at the table's scale.
  s_bDeclutterWaypoints[u32New] = kNoNeighbour;
  declutterAdd(u32New);
  rehash(u32New);
  // The links follow before the old file goes: a stop in between leaves the
  // item twice, never a link to a removed file.
  relinkWaypoint(static_cast<U16>(u32Old), static_cast<U16>(u32New));
  // Only stored statuses had a file to remove.
  if (bStored) T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(u32Old), FALSE);
  // FALSE because the guard above holds the lock. The old slot is freed, its references cleared
  // and the table rebuilt.
  T_NAV_vProcessWaypointDeletion(u32Old, FALSE);
  return static_cast<U16>(u32New);
}

BOOLEAN T_NAV_vRoomForWptOrGroup(BOOLEAN bWpNotShared) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Uses the same search and margin as an ordinary add, but with no compaction first.
  return addSlot(bWpNotShared != FALSE, kAddMargin) >= 0 ? TRUE : FALSE;
}

BOOLEAN T_NAV_bThereIsMoreRoomForWP(BOOLEAN bWpNotShared) { return T_NAV_vRoomForWptOrGroup(bWpNotShared); }

BOOLEAN T_NAV_bThereIsMoreRoomForGroup(BOOLEAN bWpNotShared) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // A pass with compaction runs when the midpoint touches a partition.
  if (separatorOn() && (s_nSeperateWaypointIndex == s_nMaxShareWaypointIndex ||
                        s_nSeperateWaypointIndex == s_nMinLockWaypointIndex)) {
    T_NAV_TWR_vStatisticWaypointStore(FALSE);
  }
  // Margin 0, and the waypoint search rather than groupSlot, so this can answer differently from
  // T_NAV_nAllocGroupSlot.
  return addSlot(bWpNotShared != FALSE, 0) >= 0 ? TRUE : FALSE;
}

U16 T_NAV_nAllocGroupSlot(BOOLEAN bNotShared) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (separatorOn()) {
    if (s_nSeperateWaypointIndex == s_nMaxShareWaypointIndex ||
        s_nSeperateWaypointIndex == s_nMinLockWaypointIndex) {
      T_NAV_TWR_vStatisticWaypointStore(FALSE);
    }
    // Still touching after the pass means no room; the test is skipped while the midpoint or the
    // lowest not-shared slot is 0.
    if (s_nSeperateWaypointIndex != 0 && s_nMinLockWaypointIndex != 0 &&
        (s_nSeperateWaypointIndex == s_nMaxShareWaypointIndex ||
         s_nSeperateWaypointIndex == s_nMinLockWaypointIndex)) {
      return T_NAV_NO_ID;
    }
  }
  // The separator state is taken before the search, and the midpoint is moved only if it was on
  // then.
  const bool bSeparator = separatorOn();
  const S32 nSlot = groupSlot(bNotShared != FALSE);
  if (nSlot < 0) return T_NAV_NO_ID;
  const U32 u32Slot = static_cast<U32>(nSlot);
  // The slot is zeroed with the allocated status. No file is written until T_NAV_bSetGroupSlot
  // fills it.
  wpAt(u32Slot) = WAYPOINT{};
  wpAt(u32Slot).u8Status = T_NAV_SLOT_GROUP_ALLOCATED;
  s_WaypointHashTable[u32Slot] = 0;
  if (bNotShared) {
    // A lock bound of 0 is treated as unset and replaced.
    if (s_nMinLockWaypointIndex == 0 || s_nMinLockWaypointIndex > nSlot) s_nMinLockWaypointIndex = nSlot;
  } else {
    // A shared group raises both the shared bound and the used bound. A not-shared one raises
    // neither.
    s_nMaxShareWaypointIndex = std::max(s_nMaxShareWaypointIndex, nSlot);
    raiseMaxUsed(u32Slot);
  }
  if (bSeparator) {
    // The new midpoint, or the top shared slot while the midpoint or the lowest not-shared slot is
    // 0.
    s_nSeperateWaypointIndex = s_nSeperateWaypointIndex != 0 && s_nMinLockWaypointIndex != 0
                                   ? (s_nMinLockWaypointIndex + s_nMaxShareWaypointIndex) / 2
                                   : s_nMaxShareWaypointIndex;
  }
  return static_cast<U16>(kGroupIdBase | u32Slot);
}

void T_NAV_vFreeGroupSlot(U16 u16GroupId) {
  if (T_NAV_eGetIdKind(u16GroupId) != NAV_ID_GROUP) return;
  const U32 u32Slot = static_cast<U32>(T_NAV_s32GetIdIndex(u16GroupId));
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U8 u8Status = wpAt(u32Slot).u8Status;
  // Only group slots are freed; a waypoint id of the group form is left alone.
  if (!isGroupStatus(u8Status) && u8Status != T_NAV_SLOT_GROUP_ALLOCATED) return;
  wpAt(u32Slot) = WAYPOINT{};
  s_WaypointHashTable[u32Slot] = 0;
  lowerMaxUsed(u32Slot);
  // Deleted with the point-of-sale override, so the file goes in every state.
  T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(u32Slot), TRUE);
}

BOOLEAN T_NAV_bSetGroupSlot(U16 u16GroupId, const GROUP_SLOT* pContent) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (T_NAV_eGetIdKind(u16GroupId) != NAV_ID_GROUP) {
    groupSlotNote("SLOT INDEX INVALID !!!");
    return FALSE;
  }
  if (pContent == nullptr) return FALSE;
  const U32 u32Slot = static_cast<U32>(T_NAV_s32GetIdIndex(u16GroupId));
  WAYPOINT content{};
  // Copied into a waypoint so the status can be read through the waypoint view.
  std::memcpy(&content, pContent, sizeof *pContent);
  // Only a header or body is accepted; allocated is not valid content.
  if (!isGroupStatus(content.u8Status)) return FALSE;
  // A body links through its next index. A header's link is read from its u16Depth field.
  const U16 u16Link =
      content.u8Status == T_NAV_SLOT_GROUP_BODY ? pContent->sBody.u16NextIndex : pContent->sHeader.u16Depth;
  // A slot linking to itself would make a chain walk loop there, so it is refused.
  if (T_NAV_eGetIdKind(u16Link) == NAV_ID_GROUP &&
      static_cast<U32>(T_NAV_s32GetIdIndex(u16Link)) == u32Slot) {
    groupSlotNote("SLOT LINK ITSELF !!!");
    return FALSE;
  }
  // The whole slot is replaced; the hash stays 0 because group slots have none.
  s_Waypoint[u32Slot].sGroup = *pContent;
  s_WaypointHashTable[u32Slot] = 0;
  T_NAV_NVRAM_vSaveWaypoint(&wpAt(u32Slot), static_cast<U16>(u32Slot), FALSE);
  return TRUE;
}

void T_NAV_vDeleteGpWpSlot(U16 u16Slot) {
  if (u16Slot > kLastSlot) return;
  // The current route is told first, outside the lock. The used bound is not lowered.
  T_NAV_vUpdateCurrentRouteArray(u16Slot);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  wpAt(u16Slot) = WAYPOINT{};
  s_WaypointHashTable[u16Slot] = 0;
  T_NAV_NVRAM_vDeleteWaypoint(u16Slot, FALSE);
}

// --- routes ------------------------------------------------------------------------------------

namespace {

constexpr U32 kRouteNameBytes = sizeof(ROUTE{}.sName);
constexpr U32 kRouteGap = 3;        // slots a route pass leaves between partitions
constexpr U32 kRouteRing = 12;      // shared routes a pass can move down
constexpr U32 kCheckListMax = 500;  // waypoints a route pass may delete

// A route with neither points nor a date counts as free.
bool routeInUse(const ROUTE& r) { return r.nCount != 0 || r.u32DateTime != 0; }
// Caps a stored count at the point array's length.
U32 pointCount(const ROUTE& r) { return std::min<U32>(r.nCount, T_NAV_MAX_ROUTE_POINTS); }
// The route form of separatorOn.
bool routeSeparatorOn() { return s_nSeperateRouteIndex >= 0 && !s_bDisableShareLockSeperator; }

// The not-shared routes and the ring of shared ones of a pass, and the
// waypoints whose copies replaced them in their routes.
std::array<U16, T_NAV_MAX_ROUTES> s_au16LockedRoutes;
// The last twelve shared routes in slot order, as a ring.
std::array<U16, kRouteRing> s_au16SharedRouteRing;
std::array<U16, kCheckListMax> s_au16WaypointCheckList;
// How many slots the check list holds; entries past it are 0xFFFF.
U32 s_u32CheckListCount = 0;

void noteForCheck(U16 u16Slot) {
  // A slot already listed is not added again. Once the list holds 500, further slots are dropped.
  for (U32 i = 0; i < s_u32CheckListCount; ++i) {
    if (s_au16WaypointCheckList[i] == u16Slot) return;
  }
  if (s_u32CheckListCount < kCheckListMax) s_au16WaypointCheckList[s_u32CheckListCount++] = u16Slot;
}

bool checkListHolds(U16 u16Slot) {
  for (U32 i = 0; i < s_u32CheckListCount; ++i) {
    if (s_au16WaypointCheckList[i] == u16Slot) return true;
  }
  return false;
}

// A route's file and backup follow its slot: written while it has points
// or a date, else the slot is free and its file goes too (a file left
// behind would bring the emptied route back at the next start).
void storeRoute(U32 u32Slot, const ROUTE& route, BOOLEAN bOverridePointOfSale) {
  // The array takes the route first, so the saved file and the backup are built from the same
  // record.
  s_Route[u32Slot] = route;
  if (routeInUse(route)) {
    T_NAV_NVRAM_vSaveRoute(&s_Route[u32Slot], static_cast<U16>(u32Slot), bOverridePointOfSale);
    s_RouteBackup[u32Slot] = route;
  } else {
    T_NAV_NVRAM_vDeleteRoute(static_cast<U16>(u32Slot), bOverridePointOfSale);
    s_RouteBackup[u32Slot] = ROUTE{};
  }
}

bool groupLinks(U16 u16Id) {
  // Looks at every body in the array, not only those under the used bound.
  for (const NAV_SLOT& slot : s_Waypoint) {
    if (slot.sWaypoint.u8Status != T_NAV_SLOT_GROUP_BODY) continue;
    for (U16 u16Item : slot.sGroup.sBody.u16Item) {
      if (u16Item == u16Id) return true;
    }
  }
  return false;
}

void recomputeRouteBounds() {
  // The same as recomputeWaypointBounds for routes: -1 when no shared route is in use, and the
  // last slot when no not-shared route is.
  s_nMaxShareRouteIndex = -1;
  s_nMinLockRouteIndex = -1;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (!routeInUse(s_Route[r])) continue;
    if (s_Route[r].bRtNotShared) {
      if (s_nMinLockRouteIndex < 0) s_nMinLockRouteIndex = static_cast<S16>(r);
    } else {
      s_nMaxShareRouteIndex = static_cast<S16>(r);
    }
  }
  if (s_nMinLockRouteIndex < 0) s_nMinLockRouteIndex = T_NAV_MAX_ROUTES - 1;
}

// The route pass's moves: not-shared routes up, or shared ones down when
// that fails, until the partitions are kRouteGap slots apart.
void compactRoutes(U32 u32Locked, U32 u32RingEnd) {
  U32 u32Next = 0;
  U32 u32Ring = u32RingEnd;
  // For example, top shared 10 and lowest not-shared 12 give a gap of 2, so routes move until it
  // is 3 or more.
  while (s_nMinLockRouteIndex - s_nMaxShareRouteIndex < static_cast<S32>(kRouteGap)) {
    // With nothing shared there is nothing to pull apart.
    if (s_nMaxShareRouteIndex == -1) return;
    // Above slot 50 on either side the pass stops and reports an error rather than moving.
    if (s_nMinLockRouteIndex > 50 || s_nMaxShareRouteIndex > 50) {
      reportError(10167);
      return;
    }
    // With every listed route moved there is none left to move up.
    if (u32Next >= u32Locked) return;
    if (T_NAV_u16MoveRoute(s_au16LockedRoutes[u32Next]) != T_NAV_NO_ID) {
      if (++u32Next >= u32Locked) return;
      // The next listed not-shared route becomes the lowest not-shared slot.
      s_nMinLockRouteIndex = static_cast<S16>(s_au16LockedRoutes[u32Next]);
      continue;
    }
    // Steps back through the ring from the newest entry.
    u32Ring = (u32Ring + kRouteRing - 1) % kRouteRing;
    if (u32Ring == u32RingEnd) {
      reportError(10190);
      return;
    }
    if (s_au16SharedRouteRing[u32Ring] == T_NAV_NO_ID) {
      reportError(10196);
      return;
    }
    if (T_NAV_u16MoveRoute(s_au16SharedRouteRing[u32Ring]) == T_NAV_NO_ID) {
      reportError(10204);
      return;
    }
    // The next lower shared route becomes the top shared slot, or -1 when there is none.
    const U16 u16Before = s_au16SharedRouteRing[(u32Ring + kRouteRing - 1) % kRouteRing];
    s_nMaxShareRouteIndex = u16Before == T_NAV_NO_ID ? -1 : static_cast<S16>(u16Before);
  }
}

}  // namespace

U16 T_NAV_u16FindAvailableRoute(BOOLEAN bNotShared) {
  // With the separator off, not-shared routes take the highest free slot and shared ones the
  // lowest.
  if (!routeSeparatorOn()) {
    if (bNotShared) {
      for (S32 r = T_NAV_MAX_ROUTES - 1; r >= 0; --r) {
        if (!routeInUse(s_Route[r])) return static_cast<U16>(r);
      }
    } else {
      for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
        if (!routeInUse(s_Route[r])) return static_cast<U16>(r);
      }
    }
    return T_NAV_NO_ID;
  }
  S32 nFound = -1;
  if (bNotShared) {
    for (S32 r = T_NAV_MAX_ROUTES - 1; r >= 0; --r) {
      // The search stops at the midpoint, unless the midpoint is the top slot itself.
      if (r != static_cast<S32>(T_NAV_MAX_ROUTES - 1) && r == s_nSeperateRouteIndex) break;
      if (!routeInUse(s_Route[r])) {
        nFound = r;
        break;
      }
    }
    if (nFound < 0) return T_NAV_NO_ID;
    // The slot is not marked in use here; only the bounds move, ahead of the caller filling it.
    s_nMinLockRouteIndex = static_cast<S16>(std::min<S32>(s_nMinLockRouteIndex, nFound));
  } else {
    for (S32 r = 0; r < static_cast<S32>(T_NAV_MAX_ROUTES); ++r) {
      // The search stops at the midpoint unless it is slot 0.
      if (r != 0 && r == s_nSeperateRouteIndex) break;
      if (!routeInUse(s_Route[r])) {
        nFound = r;
        break;
      }
    }
    if (nFound < 0) return T_NAV_NO_ID;
    s_nMaxShareRouteIndex = static_cast<S16>(std::max<S32>(s_nMaxShareRouteIndex, nFound));
  }
  // The midpoint moves to the centre only while the partitions stay apart; otherwise it keeps its
  // old value.
  if (s_nMinLockRouteIndex > s_nMaxShareRouteIndex) {
    s_nSeperateRouteIndex = static_cast<S16>((s_nMinLockRouteIndex + s_nMaxShareRouteIndex) / 2);
  }
  return static_cast<U16>(nFound);
}

U16 T_NAV_u16RouteAdd(ROUTE* pRoute) {
  if (pRoute == nullptr) return T_NAV_NO_ID;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U16 u16Slot = T_NAV_u16FindAvailableRoute(pRoute->bRtNotShared);
  if (u16Slot == T_NAV_NO_ID) return T_NAV_NO_ID;
  ROUTE& route = s_Route[u16Slot];
  route = *pRoute;
  if (route.u32DateTime == 0) {
    U32 u32Time = 0;
    BOOLEAN bValid = FALSE;
    // The date is taken from "IDTM" only when the database marks it valid; otherwise it is 0.
    route.u32DateTime = H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, &bValid, nullptr) && bValid ? u32Time : 0;
  }
  if (!routeInUse(route)) return u16Slot;  // nothing lasting: the slot stays free
  // Saved without the point-of-sale override.
  T_NAV_NVRAM_vSaveRoute(&route, u16Slot, FALSE);
  s_RouteBackup[u16Slot] = route;
  return u16Slot;
}

U16 T_NAV_nAddRoute(ROUTE* pRoute) {
  const U16 u16Slot = T_NAV_u16RouteAdd(pRoute);
  if (u16Slot != T_NAV_NO_ID) {
    // The last created route is recorded only for a route that got a slot.
    H_DATABASE_bUpdateValueU32(DBID_CLRT, u16Slot, P_NORMAL);
    log_me("[%d]%s: CLRT updated to %d\n", __LINE__, "T_NAV_nAddRoute", static_cast<int>(u16Slot));
  }
  return u16Slot;
}

BOOLEAN T_NAV_bSaveRoute(U32 u32Slot, ROUTE* pRoute, BOOLEAN bOverridePointOfSale) {
  if (u32Slot >= T_NAV_MAX_ROUTES || pRoute == nullptr) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Storing an emptied route removes its file and clears its backup.
  storeRoute(u32Slot, *pRoute, bOverridePointOfSale);
  return TRUE;
}

void T_NAV_vRouteStore(U32 u32Slot, ROUTE* pRoute, BOOLEAN bOverridePointOfSale, BOOLEAN bFromGateway) {
  (void)bFromGateway;
  if (u32Slot >= T_NAV_MAX_ROUTES || pRoute == nullptr) return;
  // Stores without taking RES_NAV_DATA.
  storeRoute(u32Slot, *pRoute, bOverridePointOfSale);
}

BOOLEAN T_NAV_bCompareRoutes(const ROUTE* pA, const ROUTE* pB) {
  // Hide is not compared. Points are compared up to the shared count only.
  if (pA->nCount != pB->nCount || pA->bRtNotShared != pB->bRtNotShared ||
      pA->u32DateTime != pB->u32DateTime) {
    return FALSE;
  }
  if (!std::equal(pA->anWaypoint, pA->anWaypoint + pointCount(*pA), pB->anWaypoint)) return FALSE;
  return U_WSTRING_s32w_strncmp(pA->sName, pB->sName, kRouteNameBytes) == 0 ? TRUE : FALSE;
}

BOOLEAN T_NAV_bCompareRoutes1(const ROUTE* pRoute1, const ROUTE* pRoute2) {
  // route1 is route2 with one point more in front. For example, route2 [a,b,c] matches route1
  // [x,a,b,c]. Date and flags are not compared.
  const U32 nCount = pointCount(*pRoute2);
  // route1 carries one point more in front: behind it there is room for 49.
  if (nCount >= T_NAV_MAX_ROUTE_POINTS) return FALSE;
  if (!std::equal(pRoute2->anWaypoint, pRoute2->anWaypoint + nCount, pRoute1->anWaypoint + 1)) return FALSE;
  return U_WSTRING_s32w_strncmp(pRoute1->sName, pRoute2->sName, kRouteNameBytes) == 0 ? TRUE : FALSE;
}

U16 T_NAV_u16FindRoute(const ROUTE* pRoute) {
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    const ROUTE& route = s_Route[r];
    // The first slot whose count, flag, date, points and name match is returned.
    if (route.nCount == pRoute->nCount && route.bRtNotShared == pRoute->bRtNotShared &&
        route.u32DateTime == pRoute->u32DateTime &&
        std::equal(route.anWaypoint, route.anWaypoint + pointCount(route), pRoute->anWaypoint) &&
        U_WSTRING_s32w_strncmp(route.sName, pRoute->sName, kRouteNameBytes) == 0) {
      return static_cast<U16>(r);
    }
  }
  return T_NAV_NO_ID;
}

U16 T_NAV_u16FindRouteByPts(const ROUTE* pRoute) {
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    const ROUTE& route = s_Route[r];
    // Only the count and the points are compared.
    if (route.nCount == pRoute->nCount &&
        std::equal(route.anWaypoint, route.anWaypoint + pointCount(route), pRoute->anWaypoint)) {
      return static_cast<U16>(r);
    }
  }
  return T_NAV_NO_ID;
}

U16 T_NAV_u16FindRouteEx(const ROUTE* pRoute, NAV_DATA_SPACE* pSpace) {
  if (pRoute == nullptr) return T_NAV_NO_ID;
  // A local copy of the sought route is compared against each slot.
  ROUTE sought = *pRoute;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (T_NAV_bCompareRoutesEX(&s_Route[r], &sought, pSpace)) return static_cast<U16>(r);
  }
  return T_NAV_NO_ID;
}

int T_NAV_nCompareRouteNames(const void* pA, const void* pB) {
  const U16 u16A = *static_cast<const U16*>(pA);
  const U16 u16B = *static_cast<const U16*>(pB);
  // Names are compared as bytes, limited to the field, not in the wide-aware way.
  return std::strncmp(s_Route[u16A].sName, s_Route[u16B].sName, kRouteNameBytes);
}

void T_NAV_vGetRoutes(U32* pu32Count, U16* pu16Indexes) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  U32 u32Count = 0;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    // The caller's buffer must hold T_NAV_MAX_ROUTES entries.
    if (routeInUse(s_Route[r])) pu16Indexes[u32Count++] = static_cast<U16>(r);
  }
  std::qsort(pu16Indexes, u32Count, sizeof *pu16Indexes, T_NAV_nCompareRouteNames);
  *pu32Count = u32Count;
}

U16 T_NAV_TWR_u16GetMaxUsedRoute() {
  for (S32 r = T_NAV_MAX_ROUTES - 1; r >= 0; --r) {
    // Counts routes with points only; a route with only a date does not raise it.
    if (s_Route[r].nCount != 0) return static_cast<U16>(r + 1);
  }
  return 0;
}

BOOLEAN T_NAV_bScanRoutes(S32* pnIndex, ROUTE** ppRoute) {
  // The caller starts at -1; every slot is returned, free ones included.
  ++*pnIndex;
  if (*pnIndex < 0 || *pnIndex >= static_cast<S32>(T_NAV_MAX_ROUTES)) return FALSE;
  *ppRoute = &s_Route[*pnIndex];
  return TRUE;
}

BOOLEAN T_NAV_bDeleteRoute(U32 u32Slot, BOOLEAN bOverridePointOfSale) {
  // A free slot is refused before the lock is taken.
  if (u32Slot >= T_NAV_MAX_ROUTES || !routeInUse(s_Route[u32Slot])) return FALSE;
  {
    L_MUTEX_Guard lock(RES_NAV_DATA);
    T_NAV_NVRAM_vDeleteRoute(static_cast<U16>(u32Slot), bOverridePointOfSale);
    s_RouteBackup[u32Slot] = ROUTE{};
    s_Route[u32Slot] = ROUTE{};
    // Only the bounds are recomputed, with no moves.
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }
  // The last saved route's menu is checked after the lock is released.
  if (fetchU32Or(DBID_CLRT, T_NAV_NO_ID) == u32Slot) T_NAV_vUnregister_Last_Saved_Route_Menu();
  return TRUE;
}

BOOLEAN T_NAV_bProcessRouteWaypoints(U16 u16OldSlot, U16 u16NewSlot) {
  if (u16OldSlot >= T_NAV_MAX_ROUTES) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Work is done on a copy. The old slot changes only when the copy is stored back below.
  ROUTE copy = s_Route[u16OldSlot];
  bool bReplaced = false;
  // A waypoint named twice gets one copy.
  std::array<std::pair<U16, U16>, T_NAV_MAX_ROUTE_POINTS> aMade{};
  U32 u32Made = 0;
  for (U32 i = 0; i < pointCount(copy); ++i) {
    const U16 u16Point = copy.anWaypoint[i];
    if (u16Point > kLastSlot) continue;
    const WAYPOINT& wp = wpAt(u16Point);
    // Points already in the route's partition, and free slots, are kept.
    if (wp.u8Status == T_NAV_SLOT_FREE || (wp.bWpNotShared != FALSE) == (copy.bRtNotShared != FALSE))
      continue;
    U16 u16Copy = T_NAV_NO_ID;
    for (U32 k = 0; k < u32Made; ++k) {
      if (aMade[k].first == u16Point) u16Copy = aMade[k].second;
    }
    if (u16Copy == T_NAV_NO_ID) {
      // Only an old waypoint the check list can hold is replaced: one it
      // could not hold would keep a twin for ever.
      if (!checkListHolds(u16Point) && s_u32CheckListCount >= kCheckListMax) continue;
      WAYPOINT wpCopy{};
      // The copy is a plain waypoint in the route's partition, whatever the old status, MOB
      // included.
      wpCopy.u8Status = T_NAV_SLOT_WAYPOINT;
      wpCopy.bWpNotShared = copy.bRtNotShared;
      wpCopy.bHide = wp.bHide;
      wpCopy.u8Icon = wp.u8Icon;
      wpCopy.u16Depth = wp.u16Depth;
      wpCopy.u32DateTime = wp.u32DateTime;
      wpCopy.pt = wp.pt;
      std::memcpy(wpCopy.sName, wp.sName, kNameBytes);
      // Added without import, so the name is given the language's stored form.
      u16Copy = T_NAV_u16WaypointAdd(&wpCopy, FALSE, FALSE);
      if (u16Copy == T_NAV_NO_ID) continue;  // no room: the route keeps its old point
      aMade[u32Made++] = {u16Point, u16Copy};
      // The old point is listed for the deletion check at the end of the pass.
      noteForCheck(u16Point);
    }
    copy.anWaypoint[i] = u16Copy;
    bReplaced = true;
  }
  // With a new slot the copy is written there, whether or not any point changed. The old slot is
  // left to the caller.
  if (u16NewSlot < T_NAV_MAX_ROUTES) {
    s_Route[u16NewSlot] = copy;
    if (routeInUse(copy)) {
      T_NAV_NVRAM_vSaveRoute(&s_Route[u16NewSlot], u16NewSlot, FALSE);
      s_RouteBackup[u16NewSlot] = copy;
    }
  } else if (bReplaced) {
    s_Route[u16OldSlot] = copy;
    if (routeInUse(copy)) {
      T_NAV_NVRAM_vSaveRoute(&s_Route[u16OldSlot], u16OldSlot, FALSE);
      s_RouteBackup[u16OldSlot] = copy;
    }
  }
  return TRUE;
}

U16 T_NAV_u16MoveRoute(U16 u16OldSlot) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (u16OldSlot >= T_NAV_MAX_ROUTES || !routeInUse(s_Route[u16OldSlot])) return T_NAV_NO_ID;
  S32 nNew = -1;
  if (s_Route[u16OldSlot].bRtNotShared) {
    // A not-shared route goes to the highest free slot above the top shared slot.
    for (S32 r = T_NAV_MAX_ROUTES - 1; r > s_nMaxShareRouteIndex && r >= 0; --r) {
      if (!routeInUse(s_Route[r])) {
        nNew = r;
        break;
      }
    }
  } else if (!routeInUse(s_Route[0])) {
    nNew = 0;
  } else {
    for (S32 r = 1; r < s_nMinLockRouteIndex && r < static_cast<S32>(T_NAV_MAX_ROUTES); ++r) {
      if (!routeInUse(s_Route[r])) {
        nNew = r;
        break;
      }
    }
  }
  if (nNew < 0) return T_NAV_NO_ID;
  const U16 u16New = static_cast<U16>(nNew);
  (void)T_NAV_bProcessRouteWaypoints(u16OldSlot, u16New);
  // Groups follow before the old file goes.
  relinkGroups(static_cast<U16>(kRouteIdBase | u16OldSlot), static_cast<U16>(kRouteIdBase | u16New));
  // The old slot's file, backup and record go last.
  T_NAV_NVRAM_vDeleteRoute(u16OldSlot, FALSE);
  s_RouteBackup[u16OldSlot] = ROUTE{};
  s_Route[u16OldSlot] = ROUTE{};
  return u16New;
}

void T_NAV_TWR_vStatisticRouteStore(BOOLEAN bOnlyStatistic) {
  if (s_bDisableShareLockSeperator) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The midpoint is off during the pass.
  s_nSeperateRouteIndex = -1;
  recomputeRouteBounds();
  if (!bOnlyStatistic) {
    s_au16LockedRoutes.fill(T_NAV_NO_ID);
    s_au16SharedRouteRing.fill(T_NAV_NO_ID);
    // The check list is reset for each full pass; only this pass's replacements are deleted.
    s_au16WaypointCheckList.fill(T_NAV_NO_ID);
    s_u32CheckListCount = 0;
    U32 u32Locked = 0;
    U32 u32Ring = 0;
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      if (!routeInUse(s_Route[r])) continue;
      if (s_Route[r].bRtNotShared) {
        s_au16LockedRoutes[u32Locked++] = static_cast<U16>(r);
      } else {
        s_au16SharedRouteRing[u32Ring] = static_cast<U16>(r);
        u32Ring = (u32Ring + 1) % kRouteRing;
      }
    }
    compactRoutes(u32Locked, u32Ring);
    recomputeRouteBounds();
    // Each route from the top shared slot up has its points given copies in its own partition.
    for (S32 r = std::max<S32>(s_nMaxShareRouteIndex, 0); r < static_cast<S32>(T_NAV_MAX_ROUTES); ++r) {
      (void)T_NAV_bProcessRouteWaypoints(static_cast<U16>(r), T_NAV_NO_ID);
    }
    // A replaced waypoint goes only when nothing names it any more.
    for (U32 i = 0; i < s_u32CheckListCount; ++i) {
      const U16 u16Slot = s_au16WaypointCheckList[i];
      if (T_NAV_bWaypointUsedInSavedRoute(u16Slot) || groupLinks(u16Slot)) continue;
      // The file is removed, then the slot is zeroed, its hash cleared and the used bound lowered.
      T_NAV_NVRAM_vDeleteWaypoint(u16Slot, FALSE);
      wpAt(u16Slot) = WAYPOINT{};
      s_WaypointHashTable[u16Slot] = 0;
      lowerMaxUsed(u16Slot);
    }
  }
  // The midpoint is set only while the partitions do not cross; otherwise it stays -1.
  if (s_nMinLockRouteIndex >= s_nMaxShareRouteIndex) {
    s_nSeperateRouteIndex = static_cast<S16>((s_nMaxShareRouteIndex + s_nMinLockRouteIndex) / 2);
  }
}

// The bounds only, without moves.
void T_NAV_TWR_vStatisticRouteStore() { T_NAV_TWR_vStatisticRouteStore(TRUE); }

// Only checks the slot: the backup is kept by every save and delete.
BOOLEAN T_NAV_bStoreOldRoute(U32 u32Slot) { return u32Slot < T_NAV_MAX_ROUTES ? TRUE : FALSE; }

ROUTE* T_NAV_pGetOldRoute(U32 u32Slot) {
  return u32Slot < T_NAV_MAX_ROUTES ? &s_RouteBackup[u32Slot] : nullptr;
}

S32 T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(S32 nSlot) {
  if (nSlot < 0 || nSlot > static_cast<S32>(kLastSlot)) return -1;
  (void)T_NAV_pGetWaypoint(static_cast<U32>(nSlot));
  S32 nBest = -1;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    const ROUTE& route = s_Route[r];
    // A free slot's stale first point names no route.
    if (route.bHide || !routeInUse(route) || route.anWaypoint[0] != nSlot) continue;
    // The newest route wins, and the lowest slot wins a tie.
    if (nBest < 0 || route.u32DateTime > s_Route[nBest].u32DateTime) nBest = static_cast<S32>(r);
  }
  return nBest;
}

BOOLEAN T_NAV_TWR_bGetNameOfLastRouteStartingAt(U32 u32Slot, char* pName) {
  if (pName == nullptr || u32Slot > kLastSlot) return FALSE;
  const S32 nRoute = T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(static_cast<S32>(u32Slot));
  if (nRoute < 0) return FALSE;
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // Copies the wide name with the wide copy, or the 8-bit name as bytes, at most the route
    // name's size.
    U_WSTRING_vw_strncpy(pName, s_Route[nRoute].sName, kRouteNameBytes, TRUE);
  } else {
    std::strncpy(pName, s_Route[nRoute].sName, kRouteNameBytes);
  }
  return TRUE;
}

BOOLEAN T_NAV_bCheckCurrentRoute(const ROUTE* pRoute) {
  const ROUTE* pCurrent = T_NAV_pGetCurrentRoute();
  // Counts that do not differ by exactly one give TRUE.
  if (pRoute->nCount + 1 != pCurrent->nCount) return TRUE;
  for (U32 i = 1; i < pointCount(*pCurrent); ++i) {
    const U16 u16Point = pCurrent->anWaypoint[i];
    // Only the current route's temporary points, from its second point on, are compared.
    if (u16Point > kLastSlot || wpAt(u16Point).u8Status != T_NAV_SLOT_TEMPORARY) continue;
    const U16 u16Given = pRoute->anWaypoint[i - 1];
    if (u16Given > kLastSlot) return FALSE;
    WAYPOINT wp = wpAt(u16Point);
    // The temporary point is compared as if it were permanent, so only the status difference is
    // ignored.
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    std::array<U8, T_NAV_WAYPOINT_BYTES> abA{};
    std::array<U8, T_NAV_WAYPOINT_BYTES> abB{};
    T_NAV_vEncodeWaypoint(&wp, abA);
    T_NAV_vEncodeWaypoint(&wpAt(u16Given), abB);
    // Encoded bytes are compared, so any difference in name, date, icon or position gives FALSE.
    if (abA != abB) return FALSE;
  }
  return TRUE;
}

// --- sorted waypoint and point lists ------------------------------------------------------------

namespace {

POINT s_ptBoatMM{0, 0};        // the boat of the distance sort (mercator metres)
tag_position s_posBoat{0, 0};  // the same in degrees

constexpr U32 kPointNameBytes = 24;  // a name compared in a point list

// The boat's position for a distance sort: "ILAT" and "ILON", or the
// origin while there is no fix; the cache starts empty.
void takeBoatPosition() {
  // The cache is emptied with -1, so each sort computes each distance once.
  std::fill(std::begin(s_adDistance), std::end(s_adDistance), -1.0);
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  // With no fix the boat is taken to be at the origin.
  if (H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr)) {
    s_ptBoatMM = POINT{s32Lon, s32Lat};
  } else {
    s_ptBoatMM = POINT{0, 0};
  }
  s_posBoat = tag_position{};
  (void)nv_MeterToDegr(&s_ptBoatMM, &s_posBoat);
}

// Nautical miles from the boat, along the rhumb line.
double distanceFromBoat(POINT pt) {
  // Used for a route's end points, which the cache does not hold.
  tag_position pos{};
  double dAngle = 0.0;
  double dDistance = 0.0;
  (void)nv_RouteAngle(&s_ptBoatMM, &pt, &dAngle);
  (void)nv_MeterToDegr(&pt, &pos);
  (void)nv_CalcDistance(&s_posBoat, &pos, dAngle, &dDistance);
  return dDistance;
}

// A slot's distance, computed once per sort.
double cachedDistance(U32 u32Slot) {
  // A slot out of range gives -1, which sorts before any real distance.
  if (u32Slot > kLastSlot) return -1.0;
  double& d = s_adDistance[u32Slot];
  if (d < 0.0) d = distanceFromBoat(wpAt(u32Slot).pt);
  return d;
}

// Orders by value: a negative result puts the first one first.
template <typename T>
int byValue(T a, T b) {
  // A strict result from less-than alone, so it also works for doubles.
  return a < b ? -1 : b < a ? 1 : 0;
}

// A route's first point, or its last for an end entry; false when it has
// none in the array.
bool routeEndPoint(const ROUTE& r, bool bEnd, POINT* pPt) {
  // A route with no points gives false, and its distance is -1.
  const U32 n = pointCount(r);
  if (n == 0) return false;
  const U16 u16Slot = r.anWaypoint[bEnd ? n - 1 : 0];
  // A point that is no slot gives false.
  if (u16Slot > kLastSlot) return false;
  *pPt = wpAt(u16Slot).pt;
  return true;
}

bool isRouteEntry(const ST_POINT_TYPE_INDEX& e) {
  // Route entries must name a slot in the route array.
  return e.nType == TWR_POINT_TYPE_ROUTE && e.nIndex < T_NAV_MAX_ROUTES;
}

// Two entries of one route: its start before its end.
bool sameRoute(const ST_POINT_TYPE_INDEX& a, const ST_POINT_TYPE_INDEX& b) {
  // Both entries of one route are compared by start (1) before end (2).
  return a.nType == TWR_POINT_TYPE_ROUTE && b.nType == TWR_POINT_TYPE_ROUTE && a.nIndex == b.nIndex;
}

U32 pointTime(const ST_POINT_TYPE_INDEX& e) {
  // Waypoints and routes give their date; any other entry gives 0.
  if (e.nType == TWR_POINT_TYPE_WPT && e.nIndex <= kLastSlot) return wpAt(e.nIndex).u32DateTime;
  if (isRouteEntry(e)) return s_Route[e.nIndex].u32DateTime;
  return 0;
}

// The order of one sort, as a strict order for std::sort.
template <typename ENTRY>
void sortPart(ENTRY* pFirst, ENTRY* pLast, int (*pfnCompare)(const void*, const void*)) {
  // Turns a qsort-style compare into the strict order std::sort needs. The compare must order
  // consistently, or the sort is undefined.
  std::sort(pFirst, pLast, [pfnCompare](const ENTRY& a, const ENTRY& b) { return pfnCompare(&a, &b) < 0; });
}

}  // namespace

int T_NAV_nCompareWaypointsByName(const void* pA, const void* pB) {
  const U16 a = *static_cast<const U16*>(pA);
  const U16 b = *static_cast<const U16*>(pB);
  // Slots out of range are ordered by number.
  if (a > kLastSlot || b > kLastSlot) return byValue(a, b);
  // A name may fill its field without a zero.
  return std::strncmp(wpAt(a).sName, wpAt(b).sName, kNameBytes);
}

int T_NAV_nCompareWaypointsByTime(const void* pA, const void* pB) {
  const U16 a = *static_cast<const U16*>(pA);
  const U16 b = *static_cast<const U16*>(pB);
  if (a > kLastSlot || b > kLastSlot) return byValue(a, b);
  // Newest first.
  return byValue(wpAt(b).u32DateTime, wpAt(a).u32DateTime);
}

int T_NAV_nCompareWaypointsByDistance(const void* pA, const void* pB) {
  // Nearest first. takeBoatPosition must have run first, or the cached distances belong to another
  // boat position.
  return byValue(cachedDistance(*static_cast<const U16*>(pA)), cachedDistance(*static_cast<const U16*>(pB)));
}

double T_NAV_dGetTwrPointDistance(const ST_POINT_TYPE_INDEX* pEntry) {
  if (pEntry == nullptr) return -1.0;
  if (pEntry->nType == TWR_POINT_TYPE_WPT) return cachedDistance(pEntry->nIndex);
  POINT pt{};
  // Start entries use the first point, and end entries (2) use the last.
  if (isRouteEntry(*pEntry) && routeEndPoint(s_Route[pEntry->nIndex], pEntry->nRouteStartEnd == 2, &pt)) {
    return distanceFromBoat(pt);
  }
  return -1.0;
}

int T_NAV_nCompareTwrPointsByName(const void* pA, const void* pB) {
  const auto& a = *static_cast<const ST_POINT_TYPE_INDEX*>(pA);
  const auto& b = *static_cast<const ST_POINT_TYPE_INDEX*>(pB);
  if (sameRoute(a, b)) return byValue(a.nRouteStartEnd, b.nRouteStartEnd);
  // The names are fetched into zeroed buffers two bytes longer than the compare.
  char acA[kPointNameBytes + 2] = {};
  char acB[kPointNameBytes + 2] = {};
  T_NAV_vGetTwrPointName(&a, acA, kPointNameBytes, FALSE);
  T_NAV_vGetTwrPointName(&b, acB, kPointNameBytes, FALSE);
  return std::strncmp(acA, acB, kPointNameBytes);
}

int T_NAV_nCompareTwrPointsByTime(const void* pA, const void* pB) {
  const auto& a = *static_cast<const ST_POINT_TYPE_INDEX*>(pA);
  const auto& b = *static_cast<const ST_POINT_TYPE_INDEX*>(pB);
  if (sameRoute(a, b)) return byValue(a.nRouteStartEnd, b.nRouteStartEnd);
  // Newest first, with dateless entries last.
  return byValue(pointTime(b), pointTime(a));
}

int T_NAV_nCompareTwrPointsByDistance(const void* pA, const void* pB) {
  const auto& a = *static_cast<const ST_POINT_TYPE_INDEX*>(pA);
  const auto& b = *static_cast<const ST_POINT_TYPE_INDEX*>(pB);
  if (sameRoute(a, b)) return byValue(a.nRouteStartEnd, b.nRouteStartEnd);
  // Nearest first; entries with no position give -1 and come first.
  return byValue(T_NAV_dGetTwrPointDistance(&a), T_NAV_dGetTwrPointDistance(&b));
}

void T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_ORDER eSortBy, U32* pu32Count, U16* pu16Slots,
                               BOOLEAN bIncludeTempWaypoints, BOOLEAN bIncludeNonLocalWaypoints) {
  (void)bIncludeNonLocalWaypoints;
  if (pu32Count == nullptr || pu16Slots == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  U32 n = 0;
  // MOB entries are gathered first and sorted apart, so they stay at the top. The buffer must hold
  // one entry for every slot.
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (wpAt(i).u8Status == T_NAV_SLOT_MOB) pu16Slots[n++] = static_cast<U16>(i);
  }
  const U32 u32Mob = n;
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const U8 u8Status = wpAt(i).u8Status;
    // Temporary points are listed only when asked for.
    if (u8Status == T_NAV_SLOT_WAYPOINT || (bIncludeTempWaypoints && u8Status == T_NAV_SLOT_TEMPORARY)) {
      pu16Slots[n++] = static_cast<U16>(i);
    }
  }
  int (*pfnCompare)(const void*, const void*) = T_NAV_nCompareWaypointsByName;
  if (eSortBy == NAV_WPT_SORT_BY_DISTANCE) {
    takeBoatPosition();
    pfnCompare = T_NAV_nCompareWaypointsByDistance;
  } else if (eSortBy == NAV_WPT_SORT_BY_TIME) {
    pfnCompare = T_NAV_nCompareWaypointsByTime;
  }
  sortPart(pu16Slots, pu16Slots + u32Mob, pfnCompare);
  sortPart(pu16Slots + u32Mob, pu16Slots + n, pfnCompare);
  *pu32Count = n;
}

void T_NAV_vGetSortedPointsList(NAV_WPT_SORT_ORDER eSortBy, U32* pu32Count, ST_POINT_TYPE_INDEX* pPoints,
                                BOOLEAN bIncludeTempWaypoints, BOOLEAN bIncludeNonLocalWaypoints,
                                BOOLEAN bDexelConnected, BOOLEAN bInclPathelStartEnd) {
  (void)bIncludeNonLocalWaypoints;
  (void)bDexelConnected;
  if (pu32Count == nullptr || pPoints == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Which parts are listed depends on the order's place in NAV_WPT_SORT_ORDER: points up to the
  // stay-mark order, MOB up to the waypoint order, and routes up to the distance order or for the
  // route order.
  const bool bWaypoints = eSortBy <= NAV_WPT_SORT_BY_STAYMARKS;
  const bool bMobPart = eSortBy <= NAV_WPT_SORT_BY_WAYPOINTS;
  const bool bRoutes = eSortBy <= NAV_WPT_SORT_BY_DISTANCE || eSortBy == NAV_WPT_SORT_BY_ROUTES;
  // Which icons an order lists: all, all but the position-hold mark, or it
  // alone.
  auto iconListed = [eSortBy](U8 u8Icon) {
    if (eSortBy == NAV_WPT_SORT_BY_WAYPOINTS) return u8Icon != DEXEL_STAYMARK_ICON;
    if (eSortBy == NAV_WPT_SORT_BY_STAYMARKS) return u8Icon == DEXEL_STAYMARK_ICON;
    return true;
  };
  auto entry = [](U16 u16Index, U8 u8Type, U8 u8StartEnd) {
    ST_POINT_TYPE_INDEX e{};
    e.nIndex = u16Index;
    e.nType = u8Type;
    e.nRouteStartEnd = u8StartEnd;
    return e;
  };
  U32 n = 0;
  if (bMobPart) {
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const WAYPOINT& wp = wpAt(i);
      if (wp.u8Status == T_NAV_SLOT_MOB && iconListed(wp.u8Icon)) {
        pPoints[n++] = entry(static_cast<U16>(i), TWR_POINT_TYPE_WPT, 0);
      }
    }
  }
  const U32 u32Mob = n;
  if (bWaypoints) {
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const WAYPOINT& wp = wpAt(i);
      const bool bStatus = wp.u8Status == T_NAV_SLOT_WAYPOINT ||
                           (bIncludeTempWaypoints && wp.u8Status == T_NAV_SLOT_TEMPORARY);
      if (bStatus && iconListed(wp.u8Icon)) pPoints[n++] = entry(static_cast<U16>(i), TWR_POINT_TYPE_WPT, 0);
    }
  }
  if (bRoutes) {
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      if (!routeInUse(s_Route[r])) continue;
      // With start and end asked for, each route gives two entries. The buffer must hold every
      // listed point plus twice the routes.
      if (bInclPathelStartEnd) {
        pPoints[n++] = entry(static_cast<U16>(r), TWR_POINT_TYPE_ROUTE, 1);
        pPoints[n++] = entry(static_cast<U16>(r), TWR_POINT_TYPE_ROUTE, 2);
      } else {
        pPoints[n++] = entry(static_cast<U16>(r), TWR_POINT_TYPE_ROUTE, 0);
      }
    }
  }
  int (*pfnCompare)(const void*, const void*) = T_NAV_nCompareTwrPointsByName;
  if (eSortBy == NAV_WPT_SORT_BY_DISTANCE) {
    takeBoatPosition();
    pfnCompare = T_NAV_nCompareTwrPointsByDistance;
  } else if (eSortBy == NAV_WPT_SORT_BY_TIME) {
    pfnCompare = T_NAV_nCompareTwrPointsByTime;
  }
  // MOB entries and the rest are sorted apart, as in T_NAV_vGetSortedWaypoints.
  sortPart(pPoints, pPoints + u32Mob, pfnCompare);
  sortPart(pPoints + u32Mob, pPoints + n, pfnCompare);
  *pu32Count = n;
}

void T_NAV_vGetTwrPointName(const ST_POINT_TYPE_INDEX* pEntry, char* pOut, int nBufLen,
                            BOOLEAN bIncludeStartEnd) {
  if (pEntry == nullptr || pOut == nullptr || nBufLen <= 0) return;
  const U32 u32Len = static_cast<U32>(nBufLen);
  // The output is zeroed whole, so every copy below leaves its terminator in place.
  std::memset(pOut, 0, u32Len);
  // The stored field need not end in a zero (two for a wide name).
  char acName[sizeof ROUTE{}.sName + 2] = {};
  if (pEntry->nType == TWR_POINT_TYPE_WPT && pEntry->nIndex <= kLastSlot) {
    std::memcpy(acName, wpAt(pEntry->nIndex).sName, kNameBytes);
  } else if (isRouteEntry(*pEntry)) {
    std::memcpy(acName, s_Route[pEntry->nIndex].sName, sizeof ROUTE{}.sName);
  } else {
    log_me("WRONG TWR nType: %d", pEntry->nType);
    return;
  }
  // Every copy stops short of the terminator's room (the buffer is zeroed).
  const U32 u32End = U_WSTRING_bIsUnicodeLanguage() ? 2 : 1;
  if (u32Len <= u32End) return;
  // The room is rounded down to whole units for wide text. For example, a 25-byte buffer gives 22
  // in a wide language and 24 in an 8-bit one.
  const U32 u32Room = (u32Len - u32End) & ~(u32End - 1);
  U_WSTRING_vw_strncpy(pOut, acName, u32Room, FALSE);
  // The start or end word is added only for route entries that ask for it.
  if (!bIncludeStartEnd || pEntry->nType != TWR_POINT_TYPE_ROUTE || pEntry->nRouteStartEnd == 0) return;
  const char* const* apText = pEntry->nRouteStartEnd == 1 ? to_start : to_end;
  U32 u32Used = U_WSTRING_u32w_strlen(pOut, FALSE);
  // The space and the word are added only if one unit of room is left.
  if (u32Used + u32End > u32Room) return;
  U_WSTRING_vAscii2UnicodeCat(pOut, " ", u32Room - u32Used);
  u32Used = U_WSTRING_u32w_strlen(pOut, FALSE);
  // The word is appended in the current language, within the room left.
  if (u32Used < u32Room) U_WSTRING_vw_strncat(pOut, apText[nCurrentLanguage()], u32Room - u32Used, FALSE);
}

void T_NAV_vGetTwrPointDateTime(const ST_POINT_TYPE_INDEX* pEntry, U32* pu32DateTime, POINT* pPosition) {
  if (pEntry == nullptr) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  if (pEntry->nType == TWR_POINT_TYPE_WPT && pEntry->nIndex <= kLastSlot) {
    const WAYPOINT& wp = wpAt(pEntry->nIndex);
    if (pu32DateTime != nullptr) *pu32DateTime = wp.u32DateTime;
    if (pPosition != nullptr) *pPosition = wp.pt;
  } else if (isRouteEntry(*pEntry)) {
    // The route's name is brought into the current form on the way.
    const ROUTE& r = *T_NAV_pGetRoute(pEntry->nIndex);
    if (pu32DateTime != nullptr) *pu32DateTime = r.u32DateTime;
    POINT pt{};
    if (pPosition != nullptr && routeEndPoint(r, pEntry->nRouteStartEnd == 2, &pt)) *pPosition = pt;
  }
}

// --- start-up, visible tracks and the wipe ---------------------------------------------------------

namespace {
constexpr S32 kSwidCap = 99999;  // the highest default-name number kept in "SWID"
}  // namespace

void T_NAV_vInitTracksWaypointsRoutes() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // Declutter rebuilds are held back while the arrays load.
  s_bTemporarilyDisableDeclutterScan = TRUE;
  for (TRACK_HEADER& h : s_TrackHeader) U_NAV_vClearTrack(&h);
  // Only status and flags are cleared; the rest of each record stays until the loop after the
  // scan.
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    WAYPOINT& wp = wpAt(i);
    wp.u8Status = T_NAV_SLOT_FREE;
    wp.bHide = FALSE;
    wp.bWpNotShared = FALSE;
    s_WaypointHashTable[i] = 0;
  }
  s_nMaxUsedWaypointIndex = 0;
  for (ROUTE& r : s_Route) {
    r.nCount = 0;
    r.u32DateTime = 0;
  }
  // Finishes an interrupted wipe and creates the folders before the scan reads them.
  T_NAV_NVRAM_vInit();
  // The versions the scan notes are this scan's alone.
  T_NAV_DATA_vRewriteFlaggedWaypoints(nullptr);
  T_NAV_NVRAM_vScan(s_TrackHeader, &s_Waypoint[0].sWaypoint, &s_nMaxUsedWaypointIndex, s_Route);
  T_NAV_DATA_vRewriteFlaggedWaypoints(&s_Waypoint[0].sWaypoint);
  // Free slots are zeroed whole, so no stale bytes are hashed or listed later.
  for (NAV_SLOT& slot : s_Waypoint) {
    if (slot.sWaypoint.u8Status == T_NAV_SLOT_FREE) slot.sWaypoint = WAYPOINT{};
  }
  for (ROUTE& r : s_Route) {
    if (!routeInUse(r)) r = ROUTE{};
  }
  // The backups start equal to the loaded routes.
  std::copy(std::begin(s_Route), std::end(s_Route), std::begin(s_RouteBackup));
  const S32 s32Stored = fetchS32Or(DBID_SWID, 0);
  // The counter is the highest default-name number, capped at 99999, and is written only when it
  // changed.
  const S32 s32Counter = std::min(T_NAV_s32GetMaxWayPointCounter(), kSwidCap);
  if (s32Stored != s32Counter) writeCounter(s32Counter);
  // The hash pass sets the used bound again, over the one the scan raised.
  T_NAV_TWR_vHashWaypoints();
  T_NAV_GROUP_DATA_vInitGroups();
  s_bTemporarilyDisableDeclutterScan = FALSE;
}

BOOLEAN T_NAV_bScanVisibleTracks(const POINT* pCentre, S32 nMMClipLimit, S32* pnIndex,
                                 TRACK_HEADER** ppHeader) {
  if (pCentre == nullptr || pnIndex == nullptr || ppHeader == nullptr) return FALSE;
  const S64 s64Limit = nMMClipLimit;
  // Continues after *pnIndex. The index is updated at every step, so the next call resumes after a
  // hit.
  for (S32 i = std::max<S32>(*pnIndex, -1) + 1; i < static_cast<S32>(T_NAV_MAX_TRACKS); ++i) {
    *pnIndex = i;
    const U32 u32Slot = static_cast<U32>(i);
    U32 u32Bits = 0;
    // A slot is skipped only when its visibility entry exists and its bit is clear.
    if (H_DATABASE_bFetchU32(visibilityEntry(u32Slot), &u32Bits, nullptr, nullptr) &&
        (u32Bits & visibilityBit(u32Slot)) == 0) {
      continue;
    }
    const TRACK_HEADER& h = s_TrackHeader[u32Slot];
    const S64 s64Left = T_NAV_s32NormaliseX(S64{h.ptLowerLeft.x} - pCentre->x);
    const S64 s64Right = T_NAV_s32NormaliseX(S64{h.ptUpperRight.x} - pCentre->x);
    const S64 s64Bottom = S64{h.ptLowerLeft.y} - pCentre->y;
    const S64 s64Top = S64{h.ptUpperRight.y} - pCentre->y;
    // The track's box must meet the square of half side nMMClipLimit around the centre. For
    // example, with limit 1000 and centre 0, a box from x 500 to 2000 meets it.
    if (s64Left <= s64Limit && s64Bottom <= s64Limit && s64Right >= -s64Limit && s64Top >= -s64Limit) {
      *ppHeader = &s_TrackHeader[u32Slot];
      return TRUE;
    }
  }
  return FALSE;
}

void T_NAV_vDeleteAllTracksWaypointsRoutes(BOOLEAN bOverridePointOfSale) {
  bool bCursor = false;
  bool bLastCreated = false;
  bool bTarget = false;
  bool bGrid = false;
  {
    L_MUTEX_Guard lock(RES_NAV_DATA);
    // Marks bulk work, so the frees below do no declutter rebuild of their own.
    s_bMultiWaypointAddDelete = TRUE;
    // The references are read before the wipe, so the clean-up after the lock knows which of them
    // pointed at a removed slot.
    const U32 u32Cursor = fetchU32Or(DBID_ICWP, T_NAV_NO_ID);
    const U32 u32LastCreated = fetchU32Or(DBID_CLWC, T_NAV_NO_ID);
    const U32 u32Target = fetchU32Or(DBID_ITWP, T_NAV_NO_ID);
    const U32 u32Grid = fetchU32Or(DBID_IGWP, T_NAV_NO_ID);
    // Marked before the first file goes: a start after a stop anywhere in
    // the wipe finishes it, rather than showing what was left of the data.
    T_NAV_NVRAM_vMarkWipe();
    // Tracks are handled five at a time under a nested guard.
    for (U32 t = 0; t < T_NAV_MAX_TRACKS; t += 5) {
      L_MUTEX_Guard five(RES_NAV_DATA);
      for (U32 k = t; k < t + 5; ++k) {
        // Only counted tracks have a file to remove; every header is cleared and set visible.
        if (s_TrackHeader[k].u16Count != 0)
          T_NAV_NVRAM_vDeleteTrack(static_cast<U16>(k), bOverridePointOfSale);
        s_TrackHeader[k] = TRACK_HEADER{};
        putVisibility(k, true);
      }
    }
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      // Route files are removed only for routes with points; every slot is then zeroed.
      if (s_Route[r].nCount != 0) {
        T_NAV_NVRAM_vDeleteRoute(static_cast<U16>(r), bOverridePointOfSale);
        s_RouteBackup[r] = ROUTE{};
      }
      s_Route[r] = ROUTE{};
    }
    s_bTemporarilyDisableDeclutterScan = TRUE;
    // The four folders go in every wipe, whatever the array holds: group
    // slot files and the current-track log with them.
    T_NAV_NVRAM_vErase();
    // The folders are recreated empty and the file system synced before the array is cleared.
    T_NAV_NVRAM_vInit();
    LS_sync();
    // The references found earlier are noted, and each used slot is freed with its hash.
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      WAYPOINT& wp = wpAt(i);
      if (wp.u8Status == T_NAV_SLOT_FREE) continue;
      bCursor = bCursor || i == u32Cursor;
      bLastCreated = bLastCreated || i == u32LastCreated;
      bTarget = bTarget || i == u32Target;
      bGrid = bGrid || i == u32Grid;
      wp.u8Status = T_NAV_SLOT_FREE;
      lowerMaxUsed(i);
      s_WaypointHashTable[i] = 0;
    }
    s_nMaxUsedWaypointIndex = 0;
    // The default-name counter starts again at 0.
    writeCounter(0);
    // The root's slots (0, 1 and 2999) come from the bounds of the empty
    // array.
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    (void)T_NAV_GROUP_DATA_bBuildRootGroup();
    if (!T_NAV_GROUP_vKeepInputStateMode()) T_NAV_GROUP_vRefreshData();
    // The bounds are taken again after the root group took its slots.
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    // The bulk flag is cleared directly, without the rebuild that T_NAV_TWR_vSetMultiWaypointFlag
    // does.
    s_bMultiWaypointAddDelete = FALSE;
  }
  // The references are cleared after the lock is released.
  if (bCursor) T_NAV_vUpdateCursorWaypoint(T_NAV_NO_ID);
  if (bLastCreated) T_NAV_vUnregister_Last_Waypoint_Menu();
  if (bTarget) T_NAV_vRemoveTargetNow();
  if (bGrid) T_NAV_vRemoveGridNow();
  T_NAV_vUpdateCursorToWaypointMenuRegistration();
  T_NAV_vUnregister_Last_Saved_Route_Menu();
}

void T_NAV_vConvertAndSaveItem(U8* pSource) {
  if (pSource == nullptr) return;
  NAV_DATA_STRUCTURE_HEADER header{};
  // The item header is big-endian and is converted to host form first.
  T_NAV_DATA_vBigEndianToHost(&header, pSource);
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U32 u32Index = header.u16Index;
  switch (header.u8Type) {
    case T_NAV_DATA_TYPE_WAYPOINT:
      // Out-of-range indexes are ignored, for each kind.
      if (u32Index > kLastSlot) break;
      (void)T_NAV_DATA_nConvertRecord(nullptr, &wpAt(u32Index), pSource);
      raiseMaxUsed(u32Index);
      // Saved with the point-of-sale override.
      T_NAV_NVRAM_vSaveWaypoint(&wpAt(u32Index), static_cast<U16>(u32Index), TRUE);
      rehash(u32Index);
      break;
    case T_NAV_DATA_TYPE_ROUTE:
      if (u32Index >= T_NAV_MAX_ROUTES) break;
      (void)T_NAV_DATA_nConvertRecord(nullptr, &s_Route[u32Index], pSource);
      T_NAV_NVRAM_vSaveRoute(&s_Route[u32Index], static_cast<U16>(u32Index), TRUE);
      s_RouteBackup[u32Index] = s_Route[u32Index];
      break;
    case T_NAV_DATA_TYPE_TRACK: {
      if (u32Index >= T_NAV_MAX_TRACKS) break;
      // The track is loaded, converted over the loaded body, saved, and its header copied back.
      // The static track is then released.
      TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Index));
      (void)T_NAV_DATA_nConvertRecord(nullptr, pTrack, pSource);
      T_NAV_NVRAM_vSaveTrack(pTrack, static_cast<U16>(u32Index), TRUE);
      s_TrackHeader[u32Index] = pTrack->sHeader;
      putVisibility(u32Index, true);
      T_NAV_NVRAM_vReleaseTrack();
      break;
    }
    default:
      break;
  }
}

// --- same content in groups and routes -------------------------------------------------------

namespace {

constexpr U32 kWalkLimit = T_NAV_MAX_WAYPOINTS;  // no chain has more bodies than slots

// Names compared in the current language's form, on copies that end in a
// zero whatever the fields hold.
bool sameName(const char* pA, const char* pB, size_t nField) {
  // The buffers have room for a 20-character wide name and its terminator, so nField must not
  // exceed 42.
  char acA[2 * 20 + 2] = {};
  char acB[2 * 20 + 2] = {};
  std::memcpy(acA, pA, nField);
  std::memcpy(acB, pB, nField);
  return U_WSTRING_s32w_strncmp(acA, acB, static_cast<U32>(nField)) == 0;
}

bool sameGroup(const GROUP_HEADER& a, const GROUP_HEADER& b) {
  return a.u8Status == b.u8Status && a.bHide == b.bHide && a.bWpNotShared == b.bWpNotShared &&
         a.u8Icon == b.u8Icon && a.u16Depth == b.u16Depth && a.u32DateTime == b.u32DateTime &&
         sameName(a.sName, b.sName, sizeof a.sName);
}

bool sameRouteContent(const ROUTE& a, const ROUTE& b) {
  // Hide is not compared.
  if (a.nCount != b.nCount || a.bRtNotShared != b.bRtNotShared || a.u32DateTime != b.u32DateTime)
    return false;
  const U32 nCount = pointCount(a);
  return std::equal(a.anWaypoint, a.anWaypoint + nCount, b.anWaypoint) &&
         sameName(a.sName, b.sName, kRouteNameBytes);
}

// The linked item's record of one kind, null when the link does not name
// one in use.
const WAYPOINT* linkedWaypoint(U16 u16Link) {
  // The slot is read through T_NAV_pGetWaypoint, which brings its name into the current form.
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) != NAV_ID_WAYPOINT) return nullptr;
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Link);
  return isWaypointStatus(pWp->u8Status) ? pWp : nullptr;
}
const GROUP_HEADER* linkedGroup(U16 u16Link) {
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) != NAV_ID_GROUP) return nullptr;
  const U32 u32Slot = static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link));
  // Only a group header counts; a body slot gives null.
  if (wpAt(u32Slot).u8Status != T_NAV_SLOT_GROUP_HEADER) return nullptr;
  (void)T_NAV_pGetWaypoint(u32Slot);  // the name in the current form
  return &s_Waypoint[u32Slot].sGroup.sHeader;
}
const ROUTE* linkedRoute(U16 u16Link) {
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) != NAV_ID_ROUTE) return nullptr;
  return T_NAV_pGetRoute(static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link)));
}
const TRACK_HEADER* linkedTrack(U16 u16Link) {
  // Only tracks of this unit are compared.
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Link) != NAV_ID_TRACK ||
      (u16Link & T_NAV_TRACK_UNIT_MASK) != T_NAV_GROUP_DATA_u16Getu7UnitID()) {
    return nullptr;
  }
  return T_NAV_pGetTrackHeader(static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link)));
}

// Whether a link names an item of the kind and content of the record.
bool linkMatches(COMPARE_STYLE eStyle, U16 u16Link, const void* pRecord) {
  switch (eStyle) {
    case FIND_WAYPOINT_IN_GROUP: {
      const WAYPOINT* p = linkedWaypoint(u16Link);
      return p != nullptr && T_NAV_bWaypointCompare(p, static_cast<const WAYPOINT*>(pRecord));
    }
    case FIND_GROUPHEADER_IN_GROUP: {
      const GROUP_HEADER* p = linkedGroup(u16Link);
      return p != nullptr && sameGroup(*p, *static_cast<const GROUP_HEADER*>(pRecord));
    }
    case FIND_ROUTE_IN_GROUP: {
      const ROUTE* p = linkedRoute(u16Link);
      return p != nullptr && sameRouteContent(*p, *static_cast<const ROUTE*>(pRecord));
    }
    case FIND_TRACK_IN_GROUP: {
      const TRACK_HEADER* p = linkedTrack(u16Link);
      return p != nullptr && T_NAV_DATA_bTrackCompareEX(p, static_cast<const TRACK_HEADER*>(pRecord));
    }
  }
  return false;
}

// The style and a copy of the record an item stands for; FALSE for an item
// no comparison takes.
struct ITEM_RECORD {
  COMPARE_STYLE eStyle;
  union {
    WAYPOINT wp;
    GROUP_HEADER group;
    ROUTE route;
    TRACK_HEADER track;
  } u;
};
bool recordOf(U16 u16Item, ITEM_RECORD* pOut) {
  // The kinds are tried in turn: waypoint, group, route, then track.
  if (const WAYPOINT* p = linkedWaypoint(u16Item)) {
    pOut->eStyle = FIND_WAYPOINT_IN_GROUP;
    pOut->u.wp = *p;
  } else if (const GROUP_HEADER* pGroup = linkedGroup(u16Item)) {
    pOut->eStyle = FIND_GROUPHEADER_IN_GROUP;
    pOut->u.group = *pGroup;
  } else if (const ROUTE* pRoute = linkedRoute(u16Item)) {
    pOut->eStyle = FIND_ROUTE_IN_GROUP;
    pOut->u.route = *pRoute;
  } else if (const TRACK_HEADER* pTrack = linkedTrack(u16Item)) {
    pOut->eStyle = FIND_TRACK_IN_GROUP;
    pOut->u.track = *pTrack;
  } else {
    return false;
  }
  return true;
}

// The first link from u16Start on matching the record; the walk ends at
// 0xFFFF, at a slot that is no body, at a body naming itself, and at 0xCFFF
// unless bThroughRoot.
U16 findFrom(U16 u16Start, bool bThroughRoot, COMPARE_STYLE eStyle, const void* pRecord) {
  U32 u32Steps = 0;
  // kWalkLimit ends a chain that loops through other bodies.
  for (U16 u16Body = u16Start; u16Body != T_NAV_NO_ID && u32Steps++ < kWalkLimit;) {
    const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Body);
    // A link that is no group slot, or is not a body, ends the walk.
    if (pSlot == nullptr || pSlot->sBody.u8Status != T_NAV_SLOT_GROUP_BODY) return T_NAV_NO_ID;
    const GROUP_BODY& body = pSlot->sBody;
    for (U16 u16Link : body.u16Item) {
      // Empty entries (0xFFFF) are skipped.
      if (u16Link != T_NAV_NO_ID && linkMatches(eStyle, u16Link, pRecord)) return u16Link;
    }
    const U16 u16Next = body.u16NextIndex;
    // A body whose next link names its own slot ends the walk.
    if (T_NAV_s32GetIdIndex(u16Next) == T_NAV_s32GetIdIndex(u16Body)) return T_NAV_NO_ID;
    if (u16Next == T_NAV_ROOT_NOT_SHARED_BODY_ID && !bThroughRoot) return T_NAV_NO_ID;
    u16Body = u16Next;
  }
  return T_NAV_NO_ID;
}

const GROUP_HEADER* groupHeader(U16 u16Group) {
  // The root's not-shared body has no header.
  if (u16Group == T_NAV_ROOT_NOT_SHARED_BODY_ID) return nullptr;
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Group);
  return pSlot != nullptr && pSlot->sHeader.u8Status == T_NAV_SLOT_GROUP_HEADER ? &pSlot->sHeader : nullptr;
}

}  // namespace

BOOLEAN T_NAV_bHasSameContentLinkInTargetGroup(U16 u16Group, U16 u16Item) {
  if (u16Item == T_NAV_NO_ID) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const GROUP_HEADER* pHeader = groupHeader(u16Group);
  ITEM_RECORD record{};
  if (pHeader == nullptr || !recordOf(u16Item, &record)) return FALSE;
  // For the root group and a not-shared item, the walk starts at the root's not-shared body rather
  // than at the header's first body.
  const bool bRootNotShared =
      u16Group == T_NAV_GROUP_DATA_nGetRootGroup() && T_NAV_bIsNotSharedLink(u16Item) != FALSE;
  const U16 u16Start = bRootNotShared ? T_NAV_ROOT_NOT_SHARED_BODY_ID : pHeader->u16FirstBodyIndex;
  // The not-shared part runs on to 0xFFFF; every other walk ends at 0xCFFF.
  return findFrom(u16Start, false, record.eStyle, &record.u) != T_NAV_NO_ID ? TRUE : FALSE;
}

BOOLEAN T_NAV_bHasSameContentLinkInTargetRoute(U16 u16Route, U16 u16Item) {
  // Only a route link and an item within the waypoint slots are accepted.
  if (T_NAV_GROUP_DATA_eGetLinkKind(u16Route) != NAV_ID_ROUTE || u16Item > kLastSlot) return FALSE;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const ROUTE* pRoute = T_NAV_pGetRoute(static_cast<U32>(T_NAV_GROUP_DATA_s32GetLinkIndex(u16Route)));
  const U32 nCount = pointCount(*pRoute);
  if (nCount == 0) return FALSE;
  // Only the route's last point is compared with the item.
  const WAYPOINT* pLast = linkedWaypoint(pRoute->anWaypoint[nCount - 1]);
  const WAYPOINT* pItem = linkedWaypoint(u16Item);
  return pLast != nullptr && pItem != nullptr && T_NAV_bWaypointCompare(pLast, pItem) ? TRUE : FALSE;
}

U16 T_NAV_u16FindInGroup(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group) {
  if (pRecord == nullptr) return T_NAV_NO_ID;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const GROUP_HEADER* pHeader = groupHeader(u16Group);
  if (pHeader == nullptr) return T_NAV_NO_ID;
  // This walk may pass through the root's not-shared body.
  return findFrom(pHeader->u16FirstBodyIndex, true, eStyle, pRecord);
}

// --- records written from outside ---------------------------------------------------------------

void T_NAV_TWR_vSlotChanged(U32 u32Slot) {
  if (u32Slot > kLastSlot) return;
  L_MUTEX_Guard lock(RES_NAV_DATA);
  const U8 u8Status = wpAt(u32Slot).u8Status;
  // A freed slot lowers the used bound, and a point raises it; group slots leave it alone. The
  // hash is taken again in every case.
  if (u8Status == T_NAV_SLOT_FREE) {
    lowerMaxUsed(u32Slot);
  } else if (!isGroupStatus(u8Status)) {
    raiseMaxUsed(u32Slot);
  }
  rehash(u32Slot);
}

void T_NAV_TWR_vSetShareBounds(S32 nMaxShareWaypoint, S16 nMaxShareRoute) {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The lock bounds are not changed. Both midpoints are recomputed, and a crossing gives -1.
  s_nMaxShareWaypointIndex = nMaxShareWaypoint;
  s_nMaxShareRouteIndex = nMaxShareRoute;
  setWaypointSeparator();
  s_nSeperateRouteIndex = s_nMaxShareRouteIndex <= s_nMinLockRouteIndex
                              ? static_cast<S16>((s_nMaxShareRouteIndex + s_nMinLockRouteIndex) / 2)
                              : -1;
}

void T_NAV_TWR_vPutNameInStoredForm(WAYPOINT* pWaypoint) {
  // Applies the language's stored form, as an add does.
  if (pWaypoint != nullptr) storedNameForm(*pWaypoint);
}

// --- test seam ---------------------------------------------------------------------------------

void T_NAV_TWR_vResetForTest() {
  L_MUTEX_Guard lock(RES_NAV_DATA);
  // The arrays are zeroed, including the backups and hashes.
  std::memset(static_cast<void*>(s_Waypoint), 0, sizeof s_Waypoint);
  std::memset(static_cast<void*>(s_Route), 0, sizeof s_Route);
  std::memset(static_cast<void*>(s_TrackHeader), 0, sizeof s_TrackHeader);
  std::memset(static_cast<void*>(s_RouteBackup), 0, sizeof s_RouteBackup);
  std::memset(s_WaypointHashTable, 0, sizeof s_WaypointHashTable);
  s_bMultiWaypointAddDelete = FALSE;
  s_bTemporarilyDisableDeclutterScan = FALSE;
  s_u32DeclutterScale = 0;
  s_bTemporarilyEnableCLWCUpdateForAllModels = FALSE;
  s_nMaxUsedWaypointIndex = 0;
  s_nMaxShareWaypointIndex = 0;
  // The bounds return to their start values: lock at the last slot and separators off.
  s_nMinLockWaypointIndex = T_NAV_MAX_WAYPOINTS - 1;
  s_nSeperateWaypointIndex = -1;
  s_nMaxShareRouteIndex = 0;
  s_nMinLockRouteIndex = T_NAV_MAX_ROUTES - 1;
  s_nSeperateRouteIndex = -1;
  s_bDisableShareLockSeperator = FALSE;
}

S32 T_NAV_TWR_s32SeperateWaypointIndex() { return s_nSeperateWaypointIndex; }
S16 T_NAV_TWR_s16SeperateRouteIndex() { return s_nSeperateRouteIndex; }
S32 T_NAV_TWR_s32MaxUsedWaypointIndex() { return s_nMaxUsedWaypointIndex; }

void T_NAV_TWR_vSetWaypointBoundsForTest(S32 nMaxShare, S32 nMinLock, S32 nSeperate) {
  // Sets the bounds without taking the lock.
  s_nMaxShareWaypointIndex = nMaxShare;
  s_nMinLockWaypointIndex = nMinLock;
  s_nSeperateWaypointIndex = nSeperate;
}

void T_NAV_TWR_vSetRouteBoundsForTest(S16 nMaxShare, S16 nMinLock, S16 nSeperate) {
  // Sets the route bounds without taking the lock.
  s_nMaxShareRouteIndex = nMaxShare;
  s_nMinLockRouteIndex = nMinLock;
  s_nSeperateRouteIndex = nSeperate;
}

// The slot array viewed as WAYPOINT records; this relies on the size static_assert at the top of
// the file.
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
