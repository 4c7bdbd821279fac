// The persistent store: four plain files in the data directory
// (L_UTILS_cpGetPathnamePtr) that keep, across power cycles, the 32-bit
// values of the 'S' settings, the three special entries "NVER", "CREV" and
// "FFST", the sonar calibration block and the owner's text.
//
// "nvr_entries.dat": record n is the little-endian 4-byte value at byte 4 x n.
// "nvr_statbit.dat": 1459 little-endian 32-bit words; bit b of word w is set
// once record 32 x w + b has been written. The running program reads it once
// into a cache and writes back one word at a time.
// "sonar.dat" (508 bytes) and "personal.dat" (252 bytes): one block each.
//
// The shell tools nvpeek and nvpoke read and write the first two files with
// the same numbering and no lock, so a file is never replaced: every write
// goes in place into the file that stays open for the whole run.
//
// The store has no lock of its own: one thread at a time (the NVRAM task,
// or the service link and factory test while that task is idle).
//
// Every file call goes through the stores' file layer (platform/h_file),
// which tests replace, with the paths the system is handed: the directory
// named by "VARNOTH_CWD" as it stands, the unit's default one mapped.
#pragma once

#include "core/h_database.h"
#include "kernel/l_types.h"

// Indexes of the four files.
enum NVRAM_FILENAMES_ED {
  nfSONAR_DATA = 0,     // "sonar.dat"
  nfPERSONAL_DATA = 1,  // "personal.dat"
  nfFCID_STATBIT = 2,   // "nvr_statbit.dat"
  nfFCID_ENTRIES = 3,   // "nvr_entries.dat"
  nfCOUNT = 4
};

// What opening the store found.
enum NVR_STATE {
  STATE_ACTIVE = 1,            // a store with written status bits
  STATE_HARDWARE_FAILURE = 2,  // the store directory is missing or no directory
  STATE_VIRGIN = 3             // no status file, or an empty one
};

// The unit of exchange between the store and the NVRAM task.
struct NVR_ENTRY {
  FOURCHARID id;      // the entry
  DB_DATA_TYPE data;  // its value (the low 32 bits are stored)
};

// The sonar calibration block of "sonar.dat", owned by the factory test.
struct SONAR_DATA_BLOCK {
  U16 data[254];
};

// The owner's text of "personal.dat", shown by the start-up screen.
struct PERSONALIZATION_DATA_BLOCK {
  U16 data[126];
};

// A header row: an entry that identifies the unit and is saved at once.
struct UNIT_HEADER_CONTROL {
  FOURCHARID id;        // the entry, H_NVRAM_FREE_HEADER_ID for a free row
  BOOLEAN bRegistered;  // the NVRAM task follows its changes
};

constexpr U32 H_NVRAM_NUM_STATUS_WORDS = 1459;
constexpr U32 H_NVRAM_STATUS_BYTES = H_NVRAM_NUM_STATUS_WORDS * 4;  // 5836
constexpr U32 H_NVRAM_SPECIAL_WORD = 1458;                          // word of the three special records
constexpr U32 H_NVRAM_NUM_S_RECORDS = 46656;                        // 36^3 'S' records
constexpr U32 H_NVRAM_RECORD_NVER = 46656;
constexpr U32 H_NVRAM_RECORD_CREV = 46657;
constexpr U32 H_NVRAM_RECORD_FFST = 46658;
constexpr U32 H_NVRAM_NO_RECORD = 0xFFFFFFFFu;
constexpr U32 H_NVRAM_NUM_HEADER_ROWS = 20;
constexpr FOURCHARID H_NVRAM_FREE_HEADER_ID = 0xFFFFFFF0u;  // ends the header list
constexpr U32 H_NVRAM_SONAR_BYTES = 508;
constexpr U32 H_NVRAM_PERSONAL_BYTES = 252;
// The guard codes of H_NVRAM_bScratchNVR.
constexpr U32 H_NVRAM_SCRATCH_CODE1 = 0x4E2B9D61u;
constexpr U32 H_NVRAM_SCRATCH_CODE2 = 0x17C05AF3u;

// The unit header (20 rows: 14 ids, then six free rows). bRegistered belongs
// to the NVRAM task, which is the only caller that changes it.
UNIT_HEADER_CONTROL* H_NVRAM_pHeader();

// The record of an id: 'S' ids 0-46655 (the last three characters read as
// base-36 digits, anything else counting as 0), "NVER", "CREV", "FFST"
// 46656-46658; H_NVRAM_NO_RECORD for every other id.
U32 H_NVRAM_u32RecordNumber(FOURCHARID id);
// The id of a record (the inverse, 'S' ids spelled with digits and upper-case
// letters); 0xFFFFFFFF above 46658.
FOURCHARID H_NVRAM_u32RecordId(U32 u32Record);

// Creates the store directory and "/tmp/varnoth" (mode 0755; an existing
// directory stays as it is); a directory made is flushed into its folder,
// as a store file made later is into the store directory. A store file whose place holds anything but a
// plain file (a directory, a device) is set aside as "<name>.bad", with a
// trace line. STATE_HARDWARE_FAILURE when the store path cannot be examined
// or is no directory; STATE_VIRGIN when "nvr_statbit.dat" is missing or
// empty; STATE_ACTIVE otherwise.
NVR_STATE H_NVRAM_eInit();

// The most records a store this unit wrote can hold written: its settings
// number some 260, and a few hundred more may come from the settings tools.
// A status file that lists more cannot be read as one (loading them all
// would exhaust the settings database's memory).
constexpr U32 H_NVRAM_MAX_WRITTEN_RECORDS = 1024;

// What the check of the two settings files found.
enum NVR_DAMAGE {
  NVR_WHOLE = 0,            // nothing to mend
  NVR_STATUS_DAMAGED = 1,   // status bits no store holds (word 1458 above bit 2, or
                            // more than H_NVRAM_MAX_WRITTEN_RECORDS written), or a
                            // settings file set aside by H_NVRAM_eInit: the status
                            // bits cannot be trusted, the store must be rebuilt
  NVR_ENTRIES_CUT = 2,      // written records beyond the end of "nvr_entries.dat":
                            // their status bits are cleared (in the file too)
  NVR_NOTHING_WRITTEN = 3,  // a status file of full length with no bit set, not even
                            // the version: a first start's making of the store
                            // was cut short, and nothing in it was ever saved
};
// Checks the status words against what a store can hold and against the
// length of the entries file; *pu32Dropped receives the number of records
// given up (NVR_ENTRIES_CUT) or found written (NVR_STATUS_DAMAGED).
NVR_DAMAGE H_NVRAM_eCheckFiles(U32* pu32Dropped);

// Writes the value at the entry's record, then sets its status bit and
// writes that status word back. FALSE when a file cannot be opened, the id
// has no record or the value cannot be written; a failed status write is
// not reported. Only a new record's value is flushed (before its bit);
// nothing else is.
BOOLEAN H_NVRAM_bWriteFCID(const NVR_ENTRY* pEntry);

// Reads the value of pEntry->id. An id whose first character is neither 'F'
// nor 'S' must be a header id, else FALSE with the entry untouched. TRUE
// when the record has been written and its value read; otherwise id and
// data become 0xFFFFFFFF and the result is FALSE.
BOOLEAN H_NVRAM_bGetItemByID(NVR_ENTRY* pEntry);

// Reads header row u32Row as H_NVRAM_bGetItemByID does. FALSE for a row of
// 20 or more; for a free row id becomes 0xFFFFFFFF and the result is FALSE.
BOOLEAN H_NVRAM_bReadUnitHeaderEntry(U32 u32Row, NVR_ENTRY* pEntry);

// Reads record u32Record into pEntry->data when it has been written (the
// caller sets id); FALSE when not written or on any file error.
BOOLEAN H_NVRAM_bGetItemByNumber(U32 u32Record, NVR_ENTRY* pEntry);

// Enumerate the written 'S' records (status words 0-1457) and the written
// special records (word 1458) in record order: index 0 restarts, each call
// returns the next written record as {id, value}; FALSE at the end. A
// record whose value cannot be read is skipped.
BOOLEAN H_NVRAM_bReadSEntry(U32 u32Index, NVR_ENTRY* pEntry);
BOOLEAN H_NVRAM_bReadFEntry(U32 u32Index, NVR_ENTRY* pEntry);
// One step of the enumeration within the current status word: FALSE when
// the word has no further written record.
BOOLEAN H_NVRAM_bTryNextEntry(NVR_ENTRY* pEntry);

// fsync of "nvr_entries.dat" and "nvr_statbit.dat" (those that are open).
void H_NVRAM_vFlashWriteBack();

// Read or write a whole block at offset 0, then fsync; TRUE only when the
// whole transfer and the fsync succeed (a short file reads as FALSE).
BOOLEAN H_NVRAM_bReadSonarData(SONAR_DATA_BLOCK* pBlock);
BOOLEAN H_NVRAM_bWriteSonarData(const SONAR_DATA_BLOCK* pBlock);
BOOLEAN H_NVRAM_bReadPersonalizationData(PERSONALIZATION_DATA_BLOCK* pBlock);
BOOLEAN H_NVRAM_bWritePersonalizationData(const PERSONALIZATION_DATA_BLOCK* pBlock);
// The same for any of the four files by index. Writing the status file this
// way also replaces the cached status words with what was written.
BOOLEAN H_NVRAM_bReadBlock(U32 u32File, U8* pData, U32 u32Size);
BOOLEAN H_NVRAM_bWriteBlock(U32 u32File, const U8* pData, U32 u32Size);

// Erases the store when both guard codes match: closes the four files and
// removes them (the next operation creates them empty), then makes the
// directories again. FALSE without effect otherwise.
BOOLEAN H_NVRAM_bScratchNVR(U32 u32Code1, U32 u32Code2);

// Erases the store of an older format in place, keeping the records of the
// ids in pKeep that are stored and readable: every other status bit is
// cleared ("NVER" last but one, in its own word), "sonar.dat" and
// "personal.dat" are removed, and the status file is flushed. The files are
// never removed or truncated, so a process killed at any instant leaves a
// store that still holds the kept records and whose version is still not
// current; running the erase again finishes the job. TRUE when every write
// succeeded.
BOOLEAN H_NVRAM_bEraseKeeping(const FOURCHARID* pKeep, U32 u32Count);

// Reads the id from the store and, when it is stored, writes its value into
// the settings database at P_NORMAL.
void H_NVRAM_vVersionChangeFindAndSave(FOURCHARID id);

// --- test seam ---------------------------------------------------------
// Closes every open file and forgets the cache and the enumeration cursor,
// as a new process would start (tests only).
void H_NVRAM_vForget();
