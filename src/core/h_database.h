// The settings database: every setting and every live value of the unit,
// keyed by a FOURCHARID (see core/h_dbids.h for the registry of ids).
//
// An entry holds one value word with its kind (DATA_TYPE), a text table that
// names it, a validity time-out in wall-clock seconds, the priority of its
// last writer and the mailboxes that want to hear of its changes. Any thread
// may call any function; each takes RES_DATABASE (recursive) for its whole
// run and posts its change notices (MESSAGE_NEW_DATA) while holding it.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/h_dbids.h"
#include "kernel/message.h"
#include "kernel/l_types.h"
#include "lang/language.h"

// The value of an entry. On the unit it is one 32-bit word; on a 64-bit host
// the word is wide enough for a pointer, but a value that is not a pointer
// is stored and compared as its 32-bit word with the upper half zero.
typedef union {
  uintptr_t RawData;  // the whole word
  U32 u32Val;         // unsigned reading
  S32 s32Val;         // signed reading
  float fVal;         // single-precision reading
  void* vpPointer;    // pointer reading
} DB_DATA_TYPE;

// Write priority: a smaller number is a stronger writer.
enum ITEM_PRIORITY {
  P_HIGHEST = 0,
  P_TESTMODE = 1,
  P_NORMAL = 2,
  P_SELECTED_GPS_OVERRIDE = 3,
  P_NETWORK_GPS = 4,
  P_GATEWAY_ATTACHED_GPS = 5,
  P_EXTERNAL_GPS = 6,
  P_INTERNAL_GPS = 7,
  P_REMOTE_EXTERNAL_GPS = 8,
  P_REMOTE_INTERNAL_GPS = 9,
  P_DEXEL_GPS = 10,
  P_NMEA2K_GPS = 11,
  P_EXTERNAL_AIS = 12,
  P_EXTERNAL_AIS2 = 13,
  P_NVR = 14,
  P_DEFAULT_SETTING = 15,
  P_UNOWNED = 16,
};

// The kind of an entry: selects its value format, internal unit, the user's
// units setting and its formatting.
enum DATA_TYPE {
  D_UNKNOWN = 0,
  D_UNITS = 1,
  D_POINTER = 2,
  D_TEMPERATURE = 3,
  D_SPEED = 4,
  D_DISTANCE = 5,
  D_HEADING = 6,
  D_DEPTH = 7,
  D_DATETIME = 8,
  D_TIME = 9,
  D_LONG_TIME = 10,
  D_PRESSURE = 11,
  D_VOLUME = 12,
  D_PH = 13,
  D_CONCENTRATION = 14,
  D_VOLTAGE = 15,
  D_CURRENT = 16,
  D_MAILBOX = 17,
  D_POSITION = 18,
  D_POSITION_LAT = 19,
  D_POSITION_LON = 20,
  D_POSITION_LAT_MM = 21,
  D_POSITION_LON_MM = 22,
  D_FCID = 23,
  D_PERCENT = 24,
  D_SAT_DATA = 25,
  D_WAYPOINT = 26,
  D_ALTITUDE = 27,
  D_FLOAT = 28,
  D_SIGNED32 = 29,
  D_UNSIGNED32 = 30,
  D_FIXED_POINT = 31,
  D_ELEVATION_ANGLE = 32,
  D_TEMPERATURE_OFFSET = 33,
  D_FREQUENCY = 34,
  D_FREQUENCY_MHZ = 35,
  D_FUEL_RATE = 36,
  D_FUEL_ECON = 37,
};
constexpr int NUMBER_OF_DATA_TYPES = 38;

// How a DATA_TYPE's value is held.
enum DATA_FORMAT {
  DF_ERROR = 0,
  DF_FLOAT = 1,
  DF_UNSIGNED32 = 2,
  DF_SIGNED32 = 3,
  DF_VOID_POINTER = 4,
  DF_ENUMERATED = 5,
};

// A validity time-out that never runs out.
constexpr U32 DB_NEVER_STALE = 0xFFFFFFFFu;

struct DB_ATTRIBUTES {
  DATA_TYPE DataType;     // kind of the entry
  LANGUAGE_TEXT ppcText;  // text table naming the entry, may be null
  U32 u32TimeOut;         // validity in seconds; DB_NEVER_STALE: never stale
};

// In an entry: what the write being reported did. In a registration: which
// of those events the mailbox wants to hear of.
struct DB_CONDITION_FLAGS {
  BOOLEAN bChanged;  // the value differs, or the entry was invalid
  BOOLEAN bUpdated;  // a write was accepted
  BOOLEAN bInvalid;  // the entry went stale or was given up
};

// The change notice posted to registered mailboxes; the receiver disposes
// of it (H_MEMORY_vDumpMail).
struct MESSAGE_NEW_DATA {
  GENERIC_MESSAGE Header;  // Cmd = CMD_ID_NEW_DATA
  FOURCHARID FourCharId;   // the entry
  DB_DATA_TYPE dbValue;    // the value now stored
  BOOLEAN bValid;          // FALSE: the entry went stale or was given up
};

// The cursor of H_DATABASE_bFetchNextBeginningWith. Zero the whole structure
// and set cMatch before the first call; the cursor belongs to its caller.
struct MULTI_FETCH_CONTROL_STRUCTURE {
  FOURCHARID id;         // out: id of the entry found
  DB_DATA_TYPE data;     // out: its value
  DB_ATTRIBUTES extras;  // out: its attributes
  BOOLEAN bValid;        // out: fresh (as a fetch reports it)
  char cMatch;           // in: first character to match, 'A' to 'Z'
  // private
  BOOLEAN __bNotFirst;  // the cursor has been set up
  U32 __index;          // current bucket
  void* __pItem;        // last node visited (null: before the bucket's head)
  char __cMatch;        // the character in use
};

// Empties the database. Called once by Main before any task runs.
void H_DATABASE_vInit();

// --- updates -------------------------------------------------------------
// Each creates the entry if absent, applies the write rule (a weaker writer
// than a fresh stored one is refused) and posts the notices. Result: TRUE
// when, after the call, the stored value differs from the value given (a
// refused write of another value), FALSE otherwise.

BOOLEAN H_DATABASE_bUpdateValue(FOURCHARID Id, DB_DATA_TYPE Value, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueU32(FOURCHARID Id, U32 u32Value, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueS32(FOURCHARID Id, S32 s32Value, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueFloat(FOURCHARID Id, float fValue, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueVoidPointer(FOURCHARID Id, void* pValue, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueBoolean(FOURCHARID Id, BOOLEAN bValue, U32 u32Priority);
// As H_DATABASE_bUpdateValueU32, but no notice goes to exceptThisOne.
BOOLEAN H_DATABASE_bUpdateValueU32Except(FOURCHARID Id, U32 u32Value, U32 u32Priority, MBOX exceptThisOne);

// As the updates above; a new entry takes these attributes, and an accepted
// write sets them (a time-out of 0 keeps the entry's time-out).
BOOLEAN H_DATABASE_bUpdateEverything(FOURCHARID Id, DB_DATA_TYPE Value, U32 u32Priority, DATA_TYPE DataType,
                                     LANGUAGE_TEXT ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingU32(FOURCHARID Id, U32 u32Value, U32 u32Priority, DATA_TYPE DataType,
                                        LANGUAGE_TEXT ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingS32(FOURCHARID Id, S32 s32Value, U32 u32Priority, DATA_TYPE DataType,
                                        LANGUAGE_TEXT ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingFloat(FOURCHARID Id, float fValue, U32 u32Priority, DATA_TYPE DataType,
                                          LANGUAGE_TEXT ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingVoidPointer(FOURCHARID Id, void* pValue, U32 u32Priority,
                                                DATA_TYPE DataType, LANGUAGE_TEXT ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingBoolean(FOURCHARID Id, BOOLEAN bValue, U32 u32Priority,
                                            DATA_TYPE DataType, LANGUAGE_TEXT ppcText, U32 u32TimeOut);

// --- fetches -------------------------------------------------------------
// TRUE when the entry exists and holds a value; fills what is asked for
// (every output may be null). pbValid tells whether the entry is fresh.
// FALSE otherwise, with *pbValid FALSE and the other outputs untouched, so
// callers preset their output with its default.

BOOLEAN H_DATABASE_bFetch(FOURCHARID Id, DB_DATA_TYPE* pValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchU32(FOURCHARID Id, U32* pu32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchS32(FOURCHARID Id, S32* ps32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchFloat(FOURCHARID Id, float* pfValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchVoidPointer(FOURCHARID Id, void** ppValue, BOOLEAN* pbValid,
                                     DB_ATTRIBUTES* pAttributes);
// Stores the low 8 bits of the value.
BOOLEAN H_DATABASE_bFetchBoolean(FOURCHARID Id, BOOLEAN* pbValue, BOOLEAN* pbValid,
                                 DB_ATTRIBUTES* pAttributes);

// --- fetch logs ----------------------------------------------------------
// Something drawn from settings and kept (a cached picture) stays right only
// while what it read reads the same. While a log is open on a thread, every
// fetch of that thread records its entry once with what it saw: found or
// not, the value word, freshness and attributes. A log that had to record
// more entries than it holds, or saw one entry two ways, is not usable.

constexpr U32 DB_FETCH_LOG_RECORDS = 64;

struct DB_FETCH_RECORD {
  FOURCHARID Id;             // the entry asked for
  uintptr_t RawData;         // its value word (0 when not found)
  DB_ATTRIBUTES Attributes;  // its attributes (zero when not found)
  BOOLEAN bFound;            // the entry existed and held a value
  BOOLEAN bValid;            // it was fresh
};

struct DB_FETCH_LOG {
  U32 nCount;                                     // records held
  BOOLEAN bUsable;                                // every fetch was recorded and read one way
  DB_FETCH_RECORD aRecord[DB_FETCH_LOG_RECORDS];  // in the order first fetched
};

// Empties the log and records this thread's fetches into it until the log
// is closed (a null pLog). Never blocks beyond RES_DATABASE.
void H_DATABASE_vOpenFetchLog(DB_FETCH_LOG* pLog);
// TRUE when the log is usable and every recorded entry reads now as it was
// recorded (found, value, freshness, attributes). Records nothing.
BOOLEAN H_DATABASE_bFetchLogStillHolds(const DB_FETCH_LOG* pLog);

// --- registrations and notices -------------------------------------------

// Asks for a MESSAGE_NEW_DATA on the entry's changes (bChanged), on its
// going stale or given up (bInvalid) and on every accepted write (bUpdated).
// Creates a placeholder entry if absent (fetches do not see it); a mailbox
// registered again gets its flags replaced. Always TRUE; posts nothing.
BOOLEAN H_DATABASE_bRegisterForDataWithConditions(FOURCHARID Id, MBOX Mailbox, BOOLEAN bChanged,
                                                  BOOLEAN bInvalid, BOOLEAN bUpdated);
// On an entry that holds a value, removes every registration of the mailbox.
void H_DATABASE_vUnregisterMailbox(FOURCHARID Id, MBOX Mailbox);
// Posts the mailbox one notice with the current value of every entry it is
// registered on (called right after registering).
void H_DATABASE_vSendMailboxAllRegisteredItems(MBOX Mailbox);
// Posts the mailbox one notice for every entry whose first character is
// cFirst (0: every entry).
void H_DATABASE_vSendMailboxAllItemsBeginningWith(char cFirst, MBOX Mailbox);

// --- iteration, time-outs, ownership -------------------------------------

// TRUE and the next entry whose first character is pControl->cMatch; FALSE
// at the end, or at once when cMatch is not 'A' to 'Z'. Takes the lock for
// its own step only.
BOOLEAN H_DATABASE_bFetchNextBeginningWith(MULTI_FETCH_CONTROL_STRUCTURE* pControl);
// The number of created entries whose id pfnCounts accepts (it runs under
// the database's lock: it must not call the database).
U32 H_DATABASE_u32CountEntries(BOOLEAN (*pfnCounts)(FOURCHARID Id));
// The time-out sweep: every entry whose time-out has run out since its last
// write is marked invalid and reported once (bValid FALSE, last value).
void H_DATABASE_vSendAllInvalidData();
// Gives an entry up: invalid, P_UNOWNED, notices. An id that holds no value
// is a fatal error ("Requested ID not found").
void H_DATABASE_vRelinquishOwnership(FOURCHARID Id);
// Registers a setting with its default: an entry that holds a value keeps
// it, takes the given attributes and returns its value through pValue; any
// other gets the attributes and the default at the given priority, with no
// notices.
void H_DATABASE_vReadOrSetDefault(FOURCHARID Id, DB_DATA_TYPE* pValue, U32 u32Priority,
                                  const DB_ATTRIBUTES* pAttributes);
// Clears "holds a value"; value, priority, attributes and registrations stay,
// and a later write revives the entry.
void H_DATABASE_vDeleteEntry(FOURCHARID Id);
// The value format of a data type. D_POSITION, D_WAYPOINT, D_UNSIGNED32,
// D_FIXED_POINT and values above 37 are a fatal error ("Invalid data type").
DATA_FORMAT H_DATABASE_DataType(DATA_TYPE DataType);

// --- wall clock ------------------------------------------------------------
// The clock of the time stamps and time-outs, in wall-clock seconds. Tests
// drive it: a null function restores time(). Any thread may call.
typedef time_t (*H_DATABASE_WALL_CLOCK)();
void H_DATABASE_vSetWallClock(H_DATABASE_WALL_CLOCK pfnNow);
time_t H_DATABASE_tNow();
