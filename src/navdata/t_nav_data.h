// The navigation-data transfer stream of the PC link: every track, waypoint
// slot and route of the store cut into 1024-byte segments for sending, and
// a received stream reassembled and stored in place of all navigation data.
// Also the re-save of old waypoint files at start, the track-header
// comparison of the same-content checks, and a few byte helpers.
//
// The stream is a plain run of items, each an 8-byte header (type, version,
// size, index, reserved) and its record, every number big-endian:
//
//   type 1  track          version 3, size 0 (131080 bytes in all)
//   type 2  waypoint slot  version 3, size 36 (waypoints, MOB points and,
//                          in the full stream, group headers and bodies)
//   type 3  route          version 3, size 136
//
// Received items of older versions (routes 0-2, tracks 0-2) are converted.
//
// An item's "host form" is its header with size and index in little-endian
// order followed by the record's little-endian image, the form of the
// record in its file (T_NAV_vEncode... / T_NAV_vDecode...). The conversions
// below turn one item between the two forms in place.
//
// How the PC link uses it, all in its own thread:
//   send:    T_NAV_DATA_vFillBufferInit, then T_NAV_DATA_u32FillBufferSegment
//            (or ..FillNoGroupBufferSegment) until it returns 0, then always
//            T_NAV_DATA_vFillBufferFree (which ends a send the PC abandoned;
//            harmless after a finished one).
//   receive: T_NAV_DATA_vSaveBufferInit (wipes everything), then
//            T_NAV_DATA_vSaveBufferSegment per received block, then always
//            T_NAV_DATA_vSaveBufferFree, also after a failed transfer.
// From init to end the transfer holds RES_NAV_DATA: every other task that
// reads navigation data waits.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// --- the stream's form -----------------------------------------------------------

constexpr U32 T_NAV_DATA_SEGMENT_BYTES = 1024;   // one segment of the stream
constexpr U32 T_NAV_DATA_ITEM_HEADER_BYTES = 8;  // an item's header
constexpr U32 T_NAV_DATA_BUFFER_BYTES = 131080;  // the largest item: a whole track
constexpr U8 T_NAV_DATA_VERSION = 3;             // the version the unit sends
enum : U8 {
  T_NAV_DATA_TYPE_NONE = 0,  // an item that is dropped
  T_NAV_DATA_TYPE_TRACK = 1,
  T_NAV_DATA_TYPE_WAYPOINT = 2,  // waypoint or group slot
  T_NAV_DATA_TYPE_ROUTE = 3,
};
constexpr U16 T_NAV_DATA_WAYPOINT_ITEM_BYTES = 36;
constexpr U16 T_NAV_DATA_ROUTE_ITEM_BYTES = 136;

// An item's header in host order.
typedef struct {
  U8 u8Type;        // 1 track, 2 waypoint slot, 3 route, 0 dropped
  U8 u8Version;     // record version
  U16 u16Size;      // whole item with header; 0 for a version-3 track
  U16 u16Index;     // slot, route or track index
  U16 u16Reserved;  // 0
} NAV_DATA_STRUCTURE_HEADER;

// The sending phases.
typedef enum {
  FBS_DONE = 0,
  FBS_TRACKS = 1,
  FBS_WAYPOINTS = 2,
  FBS_ROUTES = 3,
} FILL_BUFFER_STATE;

// --- sending -----------------------------------------------------------------------

// Starts a send: tracks first, then waypoint slots, then routes. Takes
// RES_NAV_DATA until the send ends.
void T_NAV_DATA_vFillBufferInit();
// Puts the next part of the stream into pu8Buffer (room for 1024 bytes) and
// returns its length: 1024 while the stream lasts, less for its last part,
// 0 once nothing is left (the first 0 also ends the send: lock released,
// buffer freed). pParam is not used. The full stream carries the group
// slots; the one without groups only waypoints and MOB points, shown
// (hidden bit cleared) and with icons above 30 sent as 0.
U32 T_NAV_DATA_u32FillBufferSegment(U8* pu8Buffer, void* pParam);
U32 T_NAV_DATA_u32FillNoGroupBufferSegment(U8* pu8Buffer, void* pParam);
// The same stream (with group slots) cut from a data space, a selection's
// copy (t_nav_data_select): its track headers (with the store's points of
// the same track), slots and routes. Started by T_NAV_DATA_vFillBufferInit
// and ended as the store's send.
U32 T_NAV_DATA_u32FillSelectedBufferSegment(NAV_DATA_SPACE* pData, U8* pu8Buffer);
// Ends a send wherever it stands: frees the buffer and releases the lock
// if the send still holds them. Call it after every send.
void T_NAV_DATA_vFillBufferFree();

// --- receiving ---------------------------------------------------------------------

// Starts a receive: deletes every track, waypoint, group slot and route
// with their files (also in the point-of-sale state), takes RES_NAV_DATA
// and holds the declutter rebuild back until the end.
void T_NAV_DATA_vSaveBufferInit();
// Takes the next u32Count bytes of the stream (at most 1024 are read; 0
// takes nothing and pu8Buffer may then be null). Every item completed is
// stored at the index it carries, with its file. An item whose size is 0
// (but a version-3 track) or 1-7 loses the rest of its block; an unknown
// type, a newer version, an index out of range or an item shorter than its
// record is dropped. pParam is not used.
void T_NAV_DATA_vSaveBufferSegment(U32 u32Count, U8* pu8Buffer, void* pParam);
// Ends a receive: the groups are set up again as at start (the received
// root group taken, or, when the stream brought none, every received item
// linked into a new root), the declutter table rebuilt, the lock released
// and the buffer freed. Harmless when no receive is open.
void T_NAV_DATA_vSaveBufferFree();

// --- item conversions ----------------------------------------------------------------
// pSource holds a whole item of its type and version (the fill and save
// buffers hold 131080 bytes).

// Host form to wire form (a version-3 item).
void T_NAV_DATA_vHostToBigEndian(U8* pSource);
// Wire form to host form; *pHeader (may be null) receives the header. An
// item that cannot be converted (unknown type, newer version, a size
// shorter than its record) gets type 0, in the buffer and in *pHeader.
void T_NAV_DATA_vBigEndianToHost(NAV_DATA_STRUCTURE_HEADER* pHeader, U8* pSource);
// Converts a host-form item of any accepted version into a version-3
// record at pDestData (a WAYPOINT, ROUTE or TRACK by the item's type). A
// route of version 0-2 keeps the destination's hide and share bits; a
// track of version 0-2 is unrolled from its ring (first delta 0, depths 0,
// the box grown over its points) and keeps the destination's entries
// beyond its own. pDestHeader (NAV_DATA_STRUCTURE_HEADER*, may be null)
// receives the version-3 header. Returns the record's length in bytes, 0
// for an unknown type (nothing written).
int T_NAV_DATA_nConvertRecord(void* pDestHeader, void* pDestData, const U8* pSource);

// --- old waypoint files at start -------------------------------------------------------

// Told the version of every waypoint or group slot file the start-up scan
// loads (and the slot it was loaded into); notes the highest version per
// slot. Indexes above 2999 are ignored.
void T_NAV_DATA_vFixBadStaymarkIcon(U16 u16Index, U8 u8Version, WAYPOINT* pWaypt);
// After the scan: saves again (in the current version, also in the
// point-of-sale state) every slot whose file was of another version and
// that is neither free nor temporary; then forgets the notes. Null
// forgets them without a save.
void T_NAV_DATA_vRewriteFlaggedWaypoints(WAYPOINT* pWaypoints);

// --- comparison and byte helpers ----------------------------------------------------------

// TRUE when two track headers are equal in first and last point, both
// corners, point count, first ring index and date, and their names in the
// first 20 bytes (in the current language's string form).
BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK_HEADER* pTrack1, const TRACK_HEADER* pTrack2);
inline BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK* pTrack1, const TRACK* pTrack2) {
  return T_NAV_DATA_bTrackCompareEX(&pTrack1->sHeader, &pTrack2->sHeader);
}

// Splits pTemplate in place at each '#' (made a 0) and stores where each
// part begins; the first always at pTemplate. Stops at the string's end,
// after nMaxStrings parts or nMaxMessage characters. The number of parts
// (1 when nMaxStrings < 2, nMaxMessage < 1 or the string is empty; 0 for a
// null argument).
int T_NAV_DATA_nSplitString(char* pTemplate, char** pStringMarkers, int nMaxMessage, int nMaxStrings);

// The big-endian number that begins at the buffer.
U16 U_ACCESSORY_vExtractBigendianU16(U8* pu8Buffer);
U32 U_ACCESSORY_vExtractBigendianU32(U8* pu8Buffer);
// Reverse in place the byte order of the multi-byte fields of a 28-byte
// slot image: a waypoint (depth, date, x, y), a group header (depth, date,
// parent, reserved, first body, reserved) or a group body (next, 12 items).
void U_ACCESSORY_vReverseGroupWaypoint(U8* pu8Slot);
void U_ACCESSORY_vReverseGroupHeader(U8* pu8Slot);
void U_ACCESSORY_vReverseGroupBody(U8* pu8Slot);
