// The navigation data's files: one file per waypoint or group slot, route
// and saved track, read back at start; and the current-track log, two
// append-only files from which the current track is rebuilt after a restart.
//
// An item file is an 8-byte header (0x00024210, type, version 3, index; all
// little-endian) and the record. It is written whole to its name plus
// ".tmp", flushed, renamed over the old one and the folder flushed, so that
// every reader sees either the old file or the new one, and a save that
// reported success is on the medium. Saves and deletes touch no file in the
// point-of-sale state, or while the system state cannot be read, unless the
// caller overrides.
//
// Only names the store writes are item files: the decimal index without
// leading zeros (and "<index>.tmp" while a save is under way). A file is
// read only into the slot its name gives. A damaged entry (a directory or a
// device in an item's place, a header that names another slot) is set
// aside as "<name>.bad" and every other file read as before; each such
// repair leaves one trace line naming the file.
//
// Every file call goes through the stores' file layer (platform/h_file),
// which tests replace; the store maps the unit's own paths into a scratch
// root at each call.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// The folders and the log files (the unit's own paths).
inline constexpr const char* T_NAV_NVRAM_WPTS_DIR = "/usr/varnoth/wpts";
inline constexpr const char* T_NAV_NVRAM_ROUTES_DIR = "/usr/varnoth/routes";
inline constexpr const char* T_NAV_NVRAM_TRACKS_DIR = "/usr/varnoth/tracks";
inline constexpr const char* T_NAV_NVRAM_CR_TRACK_DIR = "/usr/varnoth/cr_track";
inline constexpr const char* T_NAV_NVRAM_TRACK1 = "/usr/varnoth/cr_track/track.1";
inline constexpr const char* T_NAV_NVRAM_TRACK2 = "/usr/varnoth/cr_track/track.2";
// Stands while a wipe of the four folders is under way.
inline constexpr const char* T_NAV_NVRAM_WIPE_MARK = "/usr/varnoth/navdata.wipe";

constexpr U32 T_NAV_NVRAM_FS_VERSION = 0x00024210;  // first word of an item file
constexpr U32 T_NAV_NVRAM_HEADER_BYTES = 8;
enum : U8 {
  T_NAV_NVRAM_TYPE_TRACK = 1,
  T_NAV_NVRAM_TYPE_WAYPOINT = 2,  // waypoint or group slot
  T_NAV_NVRAM_TYPE_ROUTE = 3,
};
constexpr U8 T_NAV_NVRAM_FILE_VERSION = 3;
// Once "track.2" holds more than this, the next append rolls it over.
constexpr S32 T_NAV_NVRAM_LOG_ROLLOVER = 131019;
constexpr U32 T_NAV_NVRAM_LOG_BASE_BYTES = 10;
constexpr U32 T_NAV_NVRAM_LOG_STEP_BYTES = 6;

// --- item files (nothing for an index beyond the item's limit) ---------------

// A save that cannot be completed keeps the item's old file (or none), says
// so in the trace and is reported by T_NAV_NVRAM_eLastSaveFailure.
void T_NAV_NVRAM_vSaveWaypoint(const WAYPOINT* pWaypoint, U16 u16Index, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vSaveRoute(const ROUTE* pRoute, U16 u16Index, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vSaveTrack(const TRACK* pTrack, U16 u16Index, BOOLEAN bOverridePointOfSale);

// Why the last item save of this thread failed; NAV_SAVE_OK after a save
// that reached the medium (or that the point-of-sale rule skipped). The
// caller that tells the user reads it right after the save.
enum NAV_SAVE_RESULT : U8 {
  NAV_SAVE_OK = 0,
  NAV_SAVE_FULL = 1,       // no room left on the medium
  NAV_SAVE_READ_ONLY = 2,  // the folder cannot be written
  NAV_SAVE_FAILED = 3,     // any other failure
};
NAV_SAVE_RESULT T_NAV_NVRAM_eLastSaveFailure();
void T_NAV_NVRAM_vClearSaveFailure();
void T_NAV_NVRAM_vDeleteWaypoint(U16 u16Index, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vDeleteRoute(U16 u16Index, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vDeleteTrack(U16 u16Index, BOOLEAN bOverridePointOfSale);

// Takes RES_STATIC_TRACK and keeps it; reads the body of the track's file
// into the store's buffer. A file that cannot be opened or holds less than
// a whole body gives the empty track. Returns the buffer.
TRACK* T_NAV_NVRAM_pLoadTrack(S32 nIndex);
// Releases RES_STATIC_TRACK.
void T_NAV_NVRAM_vReleaseTrack();
// A count that moves whenever an item file (a waypoint, route or track)
// has been written, deleted, set aside, cut or removed: something kept from
// the files stays current while the count it was read under stays.
U32 T_NAV_NVRAM_u32ItemFilesRevision();
// As T_NAV_NVRAM_u32ItemFilesRevision for one track file (slot u32Index):
// it moves whenever that file may have changed, and with no other item's
// change.
U32 T_NAV_NVRAM_u32TrackFileRevision(U32 u32Index);

// Reads the three folders into the arrays: waypoint and group slots
// (raising *pnWaypointsUsed to one past each slot read), routes, then track
// headers. Removes files with a bad first word, own-type files beyond the
// index limit or shorter than their record, and ".tmp" files; sets aside
// entries that are no plain file and files whose header names another
// slot; rewrites a track file cut short with its whole points; leaves files
// of other types and names the store does not write.
void T_NAV_NVRAM_vScan(TRACK_HEADER* pTrackHeaders, WAYPOINT* pWaypoints, S32* pnWaypointsUsed,
                       ROUTE* pRoutes);
// Finishes a wipe that a stop interrupted (its mark stands), then creates
// each of the four folders that cannot be opened.
void T_NAV_NVRAM_vInit();
// Removes every file of the four folders and the folders themselves; the
// log starts again. The wipe is marked on the medium before its first
// removal and unmarked after its last, so that a start after a stop in the
// middle finishes it rather than showing what was left.
void T_NAV_NVRAM_vErase();
// Puts the wipe's mark on the medium (a wipe that removes other files
// before it erases the folders marks itself first); T_NAV_NVRAM_vErase
// takes it away at its end.
void T_NAV_NVRAM_vMarkWipe();
void T_NAV_NVRAM_vRemoveDir(const char* zDir);

// --- current-track log -----------------------------------------------------------

// Appends ring entry nDeltaIndex of the current track (with its gap marker
// when bGapPoint) in one write; a new "track.2" begins with a base, the
// point that entry leads to, and is flushed. nLastDeltaIndex is the newest
// entry, 0xFFFF while the track holds only its first point (the log then
// starts again with that point).
void T_NAV_NVRAM_vAddCurrentTrackPoint(const TRACK* pTrack, U16 nDeltaIndex, U16 nLastDeltaIndex,
                                       BOOLEAN bGapPoint);
// In STATE_NORMAL_RUN only: empties the track and replays "track.1", then
// "track.2" into it.
void T_NAV_NVRAM_vScanCurrentTrack(TRACK* pTrack);
// In STATE_NORMAL_RUN only: removes both log files.
void T_NAV_NVRAM_vEraseCurrentTrack();
// Replays one log file into the track; the bytes it consumed (0 when the
// file is missing, empty or removed). A tail that is not a whole record, or
// a gap marker without its step, is dropped and cut off the file. An entry
// that is no plain file is set aside; of a file longer than the log ever
// grows, only the part the log can hold is replayed.
S32 T_NAV_NVRAM_vScanCurrentTrackFile(TRACK* pTrack, const char* zPath);

// --- test seam -----------------------------------------------------------------------
// The byte count of "track.2" as the log knows it.
S32 T_NAV_NVRAM_s32CurrentTrackOffset();
// Forgets the log's byte count, as a new process starts.
void T_NAV_NVRAM_vForget();
