// The settings database: 512 hash buckets of entry nodes, each entry with
// its list of registered mailboxes. Entry nodes are never freed, so a node's
// address stays valid for the whole run (the iteration cursor keeps one).

#include "core/h_database.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <new>

#include "platform/error.h"
#include "platform/h_memory.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "platform/u_reset.h"

// ---------------------------------------------------------------------------
// constants

namespace {

constexpr U32 NUMBER_OF_BUCKETS = 512;
constexpr uintptr_t LOW_WORD = 0xFFFFFFFFu;

// The value format of each DATA_TYPE; DF_ERROR marks the kinds that hold no
// value of their own.
constexpr std::array<DATA_FORMAT, NUMBER_OF_DATA_TYPES> s_aDataFormats = {
    DF_UNSIGNED32,    // D_UNKNOWN
    DF_ENUMERATED,    // D_UNITS
    DF_VOID_POINTER,  // D_POINTER
    DF_FLOAT,         // D_TEMPERATURE
    DF_FLOAT,         // D_SPEED
    DF_FLOAT,         // D_DISTANCE
    DF_FLOAT,         // D_HEADING
    DF_FLOAT,         // D_DEPTH
    DF_UNSIGNED32,    // D_DATETIME
    DF_UNSIGNED32,    // D_TIME
    DF_UNSIGNED32,    // D_LONG_TIME
    DF_FLOAT,         // D_PRESSURE
    DF_FLOAT,         // D_VOLUME
    DF_FLOAT,         // D_PH
    DF_FLOAT,         // D_CONCENTRATION
    DF_FLOAT,         // D_VOLTAGE
    DF_FLOAT,         // D_CURRENT
    DF_UNSIGNED32,    // D_MAILBOX
    DF_ERROR,         // D_POSITION
    DF_FLOAT,         // D_POSITION_LAT
    DF_FLOAT,         // D_POSITION_LON
    DF_SIGNED32,      // D_POSITION_LAT_MM
    DF_SIGNED32,      // D_POSITION_LON_MM
    DF_UNSIGNED32,    // D_FCID
    DF_SIGNED32,      // D_PERCENT
    DF_UNSIGNED32,    // D_SAT_DATA
    DF_ERROR,         // D_WAYPOINT
    DF_FLOAT,         // D_ALTITUDE
    DF_FLOAT,         // D_FLOAT
    DF_SIGNED32,      // D_SIGNED32
    DF_ERROR,         // D_UNSIGNED32
    DF_ERROR,         // D_FIXED_POINT
    DF_SIGNED32,      // D_ELEVATION_ANGLE
    DF_FLOAT,         // D_TEMPERATURE_OFFSET
    DF_UNSIGNED32,    // D_FREQUENCY
    DF_FLOAT,         // D_FREQUENCY_MHZ
    DF_FLOAT,         // D_FUEL_RATE
    DF_FLOAT,         // D_FUEL_ECON
};

// ---------------------------------------------------------------------------
// types

struct REGISTERED_MBOX {
  DB_CONDITION_FLAGS Condition;  // events the mailbox wants
  MBOX Mailbox;                  // where the notices go
};

struct MAILBOX_LIST_NODE {
  REGISTERED_MBOX RegisteredMbox;  // one registration
  MAILBOX_LIST_NODE* pNext;        // next older registration
};

// A node is laid out in two parts, each on a cache line of its own (see
// s_pFindOrCreate): what a search reads, written only when the entry is
// made, described, registered or deleted; and what every accepted update
// writes. With many tasks writing, the searched lines stay in every
// processor's cache, and an update moves one line between processors.
struct DATABASE_ELEMENT {
  FOURCHARID Id;                 // key
  BOOLEAN bCreated;              // holds a value and was not deleted
  DB_ATTRIBUTES ExtraData;       // kind, naming text table, time-out
  MAILBOX_LIST_NODE* pMboxList;  // registrations, newest first
  DB_DATA_TYPE dbValue;          // value now stored (first of the written part)
  time_t TimeStamp;              // wall-clock seconds of the last accepted write
  U32 u32Priority;               // ITEM_PRIORITY of the last accepted write
  DB_CONDITION_FLAGS Condition;  // what the write being reported did
};

struct DATABASE_LIST_NODE {
  DATABASE_LIST_NODE* pNext;  // next node of the bucket, in creation order
  DATABASE_ELEMENT Element;   // the entry
};

constexpr uintptr_t CACHE_LINE = 64;
// Where the written part begins; a node is placed so that this falls on a
// line boundary.
constexpr uintptr_t WRITTEN_PART =
    offsetof(DATABASE_LIST_NODE, Element) + offsetof(DATABASE_ELEMENT, dbValue);
static_assert(WRITTEN_PART <= CACHE_LINE && sizeof(DATABASE_LIST_NODE) - WRITTEN_PART <= CACHE_LINE);

// ---------------------------------------------------------------------------
// static data

// The template of every new node.
constexpr DATABASE_ELEMENT DefaultDatabaseElement = {
    0,                                     // Id
    FALSE,                                 // bCreated
    {D_UNKNOWN, nullptr, DB_NEVER_STALE},  // ExtraData
    nullptr,                               // pMboxList
    {LOW_WORD},                            // dbValue
    0,                                     // TimeStamp
    P_UNOWNED,                             // u32Priority
    {FALSE, FALSE, TRUE},                  // Condition
};

DATABASE_LIST_NODE* s_pDataBase[NUMBER_OF_BUCKETS];

// A second way to the nodes, for lookups only: the buckets keep the order
// that iteration and the sweeps follow, but their hash leaves out the id's
// last character and most of its third, so a family of ids ("xyzA" to
// "xyzZ") shares one chain. The index is an open-addressed table of
// (id, node) pairs under a multiplicative hash; it is filled to three
// quarters at most, and nodes made after that are found by their chains.
struct INDEX_SLOT {
  FOURCHARID Id;              // key
  DATABASE_LIST_NODE* pNode;  // the entry's node; none: the slot is empty
};
constexpr U32 INDEX_BITS = 10;
constexpr U32 INDEX_SLOTS = 1u << INDEX_BITS;
constexpr U32 INDEX_LIMIT = INDEX_SLOTS / 4 * 3;
std::array<INDEX_SLOT, INDEX_SLOTS> s_aIndex;
U32 s_u32Indexed = 0;  // slots in use; at INDEX_LIMIT no more nodes are added
std::atomic<H_DATABASE_WALL_CLOCK> s_pfnWallClock{nullptr};

// ---------------------------------------------------------------------------
// static functions

U32 s_u32Bucket(FOURCHARID Id) { return (Id ^ (Id >> 10) ^ (Id >> 5)) & (NUMBER_OF_BUCKETS - 1); }

char s_cFirst(FOURCHARID Id) { return static_cast<char>(Id & 0xFF); }

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

U32 s_u32Slot(FOURCHARID Id) { return (Id * 0x9E3779B1u) >> (32 - INDEX_BITS); }

DATABASE_LIST_NODE* s_pFind(FOURCHARID Id) {
  for (U32 u32Slot = s_u32Slot(Id);; u32Slot = (u32Slot + 1) & (INDEX_SLOTS - 1)) {
    const INDEX_SLOT& Slot = s_aIndex[u32Slot];
    if (Slot.pNode == nullptr) break;
    if (Slot.Id == Id) return Slot.pNode;
  }
  // Not indexed: absent, unless the index filled up before it was made.
  if (s_u32Indexed < INDEX_LIMIT) return nullptr;
  for (DATABASE_LIST_NODE* p = s_pDataBase[s_u32Bucket(Id)]; p != nullptr; p = p->pNext) {
    if (p->Element.Id == Id) return p;
  }
  return nullptr;
}

void s_vIndex(DATABASE_LIST_NODE* pNode) {
  if (s_u32Indexed >= INDEX_LIMIT) return;
  U32 u32Slot = s_u32Slot(pNode->Element.Id);
  while (s_aIndex[u32Slot].pNode != nullptr) u32Slot = (u32Slot + 1) & (INDEX_SLOTS - 1);
  s_aIndex[u32Slot] = INDEX_SLOT{pNode->Element.Id, pNode};
  ++s_u32Indexed;
}

// Finds the entry, or appends a new node at the tail of its bucket: the
// template, the id, value 0, the given attributes (if any) and the current
// time as its time stamp.
DATABASE_ELEMENT* s_pFindOrCreate(FOURCHARID Id, const DB_ATTRIBUTES* pAttributes) {
  if (DATABASE_LIST_NODE* pFound = s_pFind(Id)) return &pFound->Element;
  DATABASE_LIST_NODE** ppLink = &s_pDataBase[s_u32Bucket(Id)];
  while (*ppLink != nullptr) ppLink = &(*ppLink)->pNext;
  // The heap's blocks are aligned for any type, not to cache lines: the
  // node goes where its written part starts a line.
  void* pvMemory = H_MEMORY_pvMalloc(sizeof(DATABASE_LIST_NODE) + CACHE_LINE - 1);
  const uintptr_t uNode =
      ((reinterpret_cast<uintptr_t>(pvMemory) + WRITTEN_PART + CACHE_LINE - 1) & ~(CACHE_LINE - 1)) -
      WRITTEN_PART;
  DATABASE_LIST_NODE* pNode =
      new (reinterpret_cast<void*>(uNode)) DATABASE_LIST_NODE{nullptr, DefaultDatabaseElement};
  DATABASE_ELEMENT* pElement = &pNode->Element;
  pElement->Id = Id;
  pElement->dbValue.RawData = 0;
  if (pAttributes != nullptr) pElement->ExtraData = *pAttributes;
  pElement->TimeStamp = H_DATABASE_tNow();
  *ppLink = pNode;
  s_vIndex(pNode);
  return pElement;
}

BOOLEAN s_bFresh(const DATABASE_ELEMENT* pElement, time_t tNow) {
  if (pElement->ExtraData.u32TimeOut == DB_NEVER_STALE) return TRUE;
  // An unsigned age: a clock stepped back makes the entry stale at once.
  const uint64_t u64Age = static_cast<uint64_t>(tNow - pElement->TimeStamp);
  return u64Age < pElement->ExtraData.u32TimeOut ? TRUE : FALSE;
}

// Validity at the moment of a fetch: the wall clock is read only for entries
// that can go stale.
BOOLEAN s_bFreshNow(const DATABASE_ELEMENT* pElement) {
  if (pElement->ExtraData.u32TimeOut == DB_NEVER_STALE) return TRUE;
  return s_bFresh(pElement, H_DATABASE_tNow());
}

// A value that is not a pointer is the 32-bit word with its upper half zero.
DB_DATA_TYPE s_Normalised(DB_DATA_TYPE Value, BOOLEAN bPointer) {
  if (!bPointer) Value.RawData &= LOW_WORD;
  return Value;
}

BOOLEAN s_bIsPointerKind(DATA_TYPE DataType) { return DataType == D_POINTER ? TRUE : FALSE; }

void s_vPostNotice(MBOX Mailbox, const DATABASE_ELEMENT* pElement) {
  void* pvMemory = H_MEMORY_pvMalloc(sizeof(MESSAGE_NEW_DATA));
  MESSAGE_NEW_DATA* pMessage = new (pvMemory) MESSAGE_NEW_DATA{};
  pMessage->Header.Cmd = CMD_ID_NEW_DATA;
  pMessage->FourCharId = pElement->Id;
  pMessage->dbValue = pElement->dbValue;
  pMessage->bValid = pElement->Condition.bInvalid ? FALSE : TRUE;
  // A refused post leaves the message ours: give it back rather than lose it.
  if (L_MBOX_Send(Mailbox, &pMessage->Header.msghdr, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vFree(pMessage);
  }
}

// Walks the registrations, newest first, and posts one notice to each one
// whose wishes match what the entry's flags report; then clears bChanged and
// bUpdated (bInvalid stays until the next accepted write).
void s_vNotify(DATABASE_ELEMENT* pElement, BOOLEAN bExcept, MBOX exceptThisOne) {
  const DB_CONDITION_FLAGS& Now = pElement->Condition;
  for (MAILBOX_LIST_NODE* p = pElement->pMboxList; p != nullptr; p = p->pNext) {
    const REGISTERED_MBOX& Reg = p->RegisteredMbox;
    if (Reg.Mailbox == 0) continue;
    if (bExcept && Reg.Mailbox == exceptThisOne) continue;
    if ((Reg.Condition.bChanged && Now.bChanged) || (Reg.Condition.bUpdated && Now.bUpdated) ||
        (Reg.Condition.bInvalid && Now.bInvalid)) {
      s_vPostNotice(Reg.Mailbox, pElement);
    }
  }
  pElement->Condition.bChanged = FALSE;
  pElement->Condition.bUpdated = FALSE;
}

// One update: find or create, the write rule, the notices, the result.
BOOLEAN s_bUpdate(FOURCHARID Id, DB_DATA_TYPE Value, U32 u32Priority, const DB_ATTRIBUTES* pAttributes,
                  BOOLEAN bPointerWrite, BOOLEAN bExcept, MBOX exceptThisOne) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  const time_t tNow = H_DATABASE_tNow();
  DATABASE_ELEMENT* pElement = s_pFindOrCreate(Id, pAttributes);

  const BOOLEAN bPointer = (bPointerWrite || s_bIsPointerKind(pElement->ExtraData.DataType) ||
                            (pAttributes != nullptr && s_bIsPointerKind(pAttributes->DataType)))
                               ? TRUE
                               : FALSE;
  Value = s_Normalised(Value, bPointer);

  const BOOLEAN bRefused =
      (pElement->u32Priority < u32Priority && pElement->bCreated && s_bFresh(pElement, tNow)) ? TRUE : FALSE;
  if (bRefused) {
    // A stronger fresh writer stands; an entry that nobody described yet
    // still takes the caller's description.
    if (pAttributes != nullptr && pElement->ExtraData.DataType == D_UNKNOWN &&
        pElement->ExtraData.ppcText == nullptr && pElement->ExtraData.u32TimeOut == DB_NEVER_STALE) {
      pElement->ExtraData = *pAttributes;
    }
  } else {
    pElement->u32Priority = u32Priority;
    pElement->TimeStamp = tNow;
    pElement->Condition.bUpdated = TRUE;
    if (pElement->Condition.bInvalid || pElement->dbValue.RawData != Value.RawData) {
      pElement->Condition.bChanged = TRUE;
    }
    pElement->Condition.bInvalid = FALSE;
    pElement->dbValue = Value;
    // The searched part is written only when it changes (see DATABASE_ELEMENT).
    if (!pElement->bCreated) pElement->bCreated = TRUE;
    if (pAttributes != nullptr) {
      DB_ATTRIBUTES& Extra = pElement->ExtraData;
      if (Extra.DataType != pAttributes->DataType) Extra.DataType = pAttributes->DataType;
      if (Extra.ppcText != pAttributes->ppcText) Extra.ppcText = pAttributes->ppcText;
      if (pAttributes->u32TimeOut != 0 && Extra.u32TimeOut != pAttributes->u32TimeOut) {
        Extra.u32TimeOut = pAttributes->u32TimeOut;
      }
    }
  }

  s_vNotify(pElement, bExcept, exceptThisOne);
  return pElement->dbValue.RawData != Value.RawData ? TRUE : FALSE;
}

DB_DATA_TYPE s_FromU32(U32 u32Value) {
  DB_DATA_TYPE Value{};
  Value.RawData = 0;
  Value.u32Val = u32Value;
  return Value;
}

DB_DATA_TYPE s_FromS32(S32 s32Value) {
  DB_DATA_TYPE Value{};
  Value.RawData = 0;
  Value.s32Val = s32Value;
  return Value;
}

DB_DATA_TYPE s_FromFloat(float fValue) {
  DB_DATA_TYPE Value{};
  Value.RawData = 0;
  Value.fVal = fValue;
  return Value;
}

DB_DATA_TYPE s_FromPointer(void* pValue) {
  DB_DATA_TYPE Value{};
  Value.vpPointer = pValue;
  return Value;
}

BOOLEAN s_bUpdateEverything(FOURCHARID Id, DB_DATA_TYPE Value, U32 u32Priority, DATA_TYPE DataType,
                            LANGUAGE_TEXT ppcText, U32 u32TimeOut, BOOLEAN bPointerWrite) {
  const DB_ATTRIBUTES Attributes = {DataType, ppcText, u32TimeOut};
  return s_bUpdate(Id, Value, u32Priority, &Attributes, bPointerWrite, FALSE, 0);
}

// Posts the mailbox the current value of one entry.
void s_vSendCurrent(MBOX Mailbox, const DATABASE_ELEMENT* pElement) {
  if (Mailbox == 0) return;
  s_vPostNotice(Mailbox, pElement);
}

BOOLEAN s_bIsRegistered(const DATABASE_ELEMENT* pElement, MBOX Mailbox) {
  for (const MAILBOX_LIST_NODE* p = pElement->pMboxList; p != nullptr; p = p->pNext) {
    if (p->RegisteredMbox.Mailbox == Mailbox) return TRUE;
  }
  return FALSE;
}

// A typed fetch: the untyped fetch, then the reading of the value the caller
// asked for (untouched when the fetch fails).
template <typename T, typename READ>
BOOLEAN s_bFetchAs(FOURCHARID Id, T* pValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes, READ Read) {
  DB_DATA_TYPE Value;
  if (!H_DATABASE_bFetch(Id, &Value, pbValid, pAttributes)) return FALSE;
  if (pValue != nullptr) *pValue = Read(Value);
  return TRUE;
}

BOOLEAN s_bFetchLanguage(U32* pu32Language) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(DBID_SLNG, pu32Language, &bValid, nullptr) && bValid ? TRUE : FALSE;
}

// The language texts read the language in use through the database from the
// program's start (they sit below it and cannot call it themselves).
[[maybe_unused]] const bool s_bLanguageSourceSet = (LANG_vSetLanguageSource(s_bFetchLanguage), true);

// --- fetch logs ------------------------------------------------------------

thread_local DB_FETCH_LOG* t_pFetchLog = nullptr;

// What a fetch of the entry sees now (call under RES_DATABASE).
DB_FETCH_RECORD s_FetchRecord(FOURCHARID Id, const DATABASE_LIST_NODE* pNode) {
  DB_FETCH_RECORD Record{};
  Record.Id = Id;
  if (pNode == nullptr || !pNode->Element.bCreated) return Record;
  Record.RawData = pNode->Element.dbValue.RawData;
  Record.Attributes = pNode->Element.ExtraData;
  Record.bFound = TRUE;
  Record.bValid = s_bFreshNow(&pNode->Element);
  return Record;
}

bool s_bSameRecord(const DB_FETCH_RECORD& a, const DB_FETCH_RECORD& b) {
  return a.Id == b.Id && a.RawData == b.RawData && a.bFound == b.bFound && a.bValid == b.bValid &&
         a.Attributes.DataType == b.Attributes.DataType && a.Attributes.ppcText == b.Attributes.ppcText &&
         a.Attributes.u32TimeOut == b.Attributes.u32TimeOut;
}

void s_vLogFetch(DB_FETCH_LOG* pLog, const DB_FETCH_RECORD& Record) {
  if (!pLog->bUsable) return;
  for (U32 i = 0; i < pLog->nCount; ++i) {
    if (pLog->aRecord[i].Id != Record.Id) continue;
    // An entry that changed between two fetches of one drawing left that
    // drawing of no single state.
    if (!s_bSameRecord(pLog->aRecord[i], Record)) pLog->bUsable = FALSE;
    return;
  }
  if (pLog->nCount == DB_FETCH_LOG_RECORDS) {
    pLog->bUsable = FALSE;
    return;
  }
  pLog->aRecord[pLog->nCount++] = Record;
}

}  // namespace

// ---------------------------------------------------------------------------
// public functions

void H_DATABASE_vInit() {
  L_MUTEX_Guard Lock(RES_DATABASE);
  for (DATABASE_LIST_NODE*& pHead : s_pDataBase) pHead = nullptr;
  s_aIndex.fill(INDEX_SLOT{0, nullptr});
  s_u32Indexed = 0;
}

BOOLEAN H_DATABASE_bUpdateValue(FOURCHARID Id, DB_DATA_TYPE Value, U32 u32Priority) {
  return s_bUpdate(Id, Value, u32Priority, nullptr, FALSE, FALSE, 0);
}

BOOLEAN H_DATABASE_bUpdateValueU32(FOURCHARID Id, U32 u32Value, U32 u32Priority) {
  return s_bUpdate(Id, s_FromU32(u32Value), u32Priority, nullptr, FALSE, FALSE, 0);
}

BOOLEAN H_DATABASE_bUpdateValueS32(FOURCHARID Id, S32 s32Value, U32 u32Priority) {
  return s_bUpdate(Id, s_FromS32(s32Value), u32Priority, nullptr, FALSE, FALSE, 0);
}

BOOLEAN H_DATABASE_bUpdateValueFloat(FOURCHARID Id, float fValue, U32 u32Priority) {
  return s_bUpdate(Id, s_FromFloat(fValue), u32Priority, nullptr, FALSE, FALSE, 0);
}

BOOLEAN H_DATABASE_bUpdateValueVoidPointer(FOURCHARID Id, void* pValue, U32 u32Priority) {
  return s_bUpdate(Id, s_FromPointer(pValue), u32Priority, nullptr, TRUE, FALSE, 0);
}

BOOLEAN H_DATABASE_bUpdateValueBoolean(FOURCHARID Id, BOOLEAN bValue, U32 u32Priority) {
  return s_bUpdate(Id, s_FromU32(bValue), u32Priority, nullptr, FALSE, FALSE, 0);
}

BOOLEAN H_DATABASE_bUpdateValueU32Except(FOURCHARID Id, U32 u32Value, U32 u32Priority, MBOX exceptThisOne) {
  return s_bUpdate(Id, s_FromU32(u32Value), u32Priority, nullptr, FALSE, TRUE, exceptThisOne);
}

BOOLEAN H_DATABASE_bUpdateEverything(FOURCHARID Id, DB_DATA_TYPE Value, U32 u32Priority, DATA_TYPE DataType,
                                     LANGUAGE_TEXT ppcText, U32 u32TimeOut) {
  return s_bUpdateEverything(Id, Value, u32Priority, DataType, ppcText, u32TimeOut, FALSE);
}

BOOLEAN H_DATABASE_bUpdateEverythingU32(FOURCHARID Id, U32 u32Value, U32 u32Priority, DATA_TYPE DataType,
                                        LANGUAGE_TEXT ppcText, U32 u32TimeOut) {
  return s_bUpdateEverything(Id, s_FromU32(u32Value), u32Priority, DataType, ppcText, u32TimeOut, FALSE);
}

BOOLEAN H_DATABASE_bUpdateEverythingS32(FOURCHARID Id, S32 s32Value, U32 u32Priority, DATA_TYPE DataType,
                                        LANGUAGE_TEXT ppcText, U32 u32TimeOut) {
  return s_bUpdateEverything(Id, s_FromS32(s32Value), u32Priority, DataType, ppcText, u32TimeOut, FALSE);
}

BOOLEAN H_DATABASE_bUpdateEverythingFloat(FOURCHARID Id, float fValue, U32 u32Priority, DATA_TYPE DataType,
                                          LANGUAGE_TEXT ppcText, U32 u32TimeOut) {
  return s_bUpdateEverything(Id, s_FromFloat(fValue), u32Priority, DataType, ppcText, u32TimeOut, FALSE);
}

BOOLEAN H_DATABASE_bUpdateEverythingVoidPointer(FOURCHARID Id, void* pValue, U32 u32Priority,
                                                DATA_TYPE DataType, LANGUAGE_TEXT ppcText, U32 u32TimeOut) {
  return s_bUpdateEverything(Id, s_FromPointer(pValue), u32Priority, DataType, ppcText, u32TimeOut, TRUE);
}

BOOLEAN H_DATABASE_bUpdateEverythingBoolean(FOURCHARID Id, BOOLEAN bValue, U32 u32Priority,
                                            DATA_TYPE DataType, LANGUAGE_TEXT ppcText, U32 u32TimeOut) {
  return s_bUpdateEverything(Id, s_FromU32(bValue), u32Priority, DataType, ppcText, u32TimeOut, FALSE);
}

BOOLEAN H_DATABASE_bFetch(FOURCHARID Id, DB_DATA_TYPE* pValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  const DATABASE_LIST_NODE* pNode = s_pFind(Id);
  if (t_pFetchLog != nullptr) s_vLogFetch(t_pFetchLog, s_FetchRecord(Id, pNode));
  if (pNode == nullptr || !pNode->Element.bCreated) {
    if (pbValid != nullptr) *pbValid = FALSE;
    return FALSE;
  }
  const DATABASE_ELEMENT& Element = pNode->Element;
  if (pValue != nullptr) *pValue = Element.dbValue;
  if (pbValid != nullptr) *pbValid = s_bFreshNow(&Element);
  if (pAttributes != nullptr) *pAttributes = Element.ExtraData;
  return TRUE;
}

void H_DATABASE_vOpenFetchLog(DB_FETCH_LOG* pLog) {
  if (pLog != nullptr) {
    pLog->nCount = 0;
    pLog->bUsable = TRUE;
  }
  t_pFetchLog = pLog;
}

BOOLEAN H_DATABASE_bFetchLogStillHolds(const DB_FETCH_LOG* pLog) {
  if (pLog == nullptr || !pLog->bUsable) return FALSE;
  L_MUTEX_Guard Lock(RES_DATABASE);
  for (U32 i = 0; i < pLog->nCount && i < DB_FETCH_LOG_RECORDS; ++i) {
    const DB_FETCH_RECORD& Was = pLog->aRecord[i];
    if (!s_bSameRecord(Was, s_FetchRecord(Was.Id, s_pFind(Was.Id)))) return FALSE;
  }
  return TRUE;
}

BOOLEAN H_DATABASE_bFetchU32(FOURCHARID Id, U32* pu32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(Id, pu32Value, pbValid, pAttributes,
                    [](const DB_DATA_TYPE& Value) { return Value.u32Val; });
}

BOOLEAN H_DATABASE_bFetchS32(FOURCHARID Id, S32* ps32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(Id, ps32Value, pbValid, pAttributes,
                    [](const DB_DATA_TYPE& Value) { return Value.s32Val; });
}

BOOLEAN H_DATABASE_bFetchFloat(FOURCHARID Id, float* pfValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(Id, pfValue, pbValid, pAttributes, [](const DB_DATA_TYPE& Value) { return Value.fVal; });
}

BOOLEAN H_DATABASE_bFetchVoidPointer(FOURCHARID Id, void** ppValue, BOOLEAN* pbValid,
                                     DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(Id, ppValue, pbValid, pAttributes,
                    [](const DB_DATA_TYPE& Value) { return Value.vpPointer; });
}

BOOLEAN H_DATABASE_bFetchBoolean(FOURCHARID Id, BOOLEAN* pbValue, BOOLEAN* pbValid,
                                 DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(Id, pbValue, pbValid, pAttributes,
                    [](const DB_DATA_TYPE& Value) { return static_cast<BOOLEAN>(Value.u32Val & 0xFF); });
}

BOOLEAN H_DATABASE_bRegisterForDataWithConditions(FOURCHARID Id, MBOX Mailbox, BOOLEAN bChanged,
                                                  BOOLEAN bInvalid, BOOLEAN bUpdated) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  DATABASE_ELEMENT* pElement = s_pFindOrCreate(Id, nullptr);
  const DB_CONDITION_FLAGS Wanted = {bChanged, bUpdated, bInvalid};
  for (MAILBOX_LIST_NODE* p = pElement->pMboxList; p != nullptr; p = p->pNext) {
    if (p->RegisteredMbox.Mailbox == Mailbox) {
      p->RegisteredMbox.Condition = Wanted;
      return TRUE;
    }
  }
  void* pvMemory = H_MEMORY_pvMalloc(sizeof(MAILBOX_LIST_NODE));
  pElement->pMboxList = new (pvMemory) MAILBOX_LIST_NODE{{Wanted, Mailbox}, pElement->pMboxList};
  return TRUE;
}

void H_DATABASE_vUnregisterMailbox(FOURCHARID Id, MBOX Mailbox) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  DATABASE_LIST_NODE* pNode = s_pFind(Id);
  if (pNode == nullptr || !pNode->Element.bCreated) return;
  MAILBOX_LIST_NODE** ppLink = &pNode->Element.pMboxList;
  while (*ppLink != nullptr) {
    MAILBOX_LIST_NODE* p = *ppLink;
    if (p->RegisteredMbox.Mailbox == Mailbox) {
      *ppLink = p->pNext;
      H_MEMORY_vFree(p);
    } else {
      ppLink = &p->pNext;
    }
  }
}

void H_DATABASE_vSendMailboxAllRegisteredItems(MBOX Mailbox) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  for (DATABASE_LIST_NODE* pHead : s_pDataBase) {
    for (DATABASE_LIST_NODE* p = pHead; p != nullptr; p = p->pNext) {
      if (p->Element.bCreated && s_bIsRegistered(&p->Element, Mailbox)) {
        s_vSendCurrent(Mailbox, &p->Element);
      }
    }
  }
}

void H_DATABASE_vSendMailboxAllItemsBeginningWith(char cFirst, MBOX Mailbox) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  for (DATABASE_LIST_NODE* pHead : s_pDataBase) {
    for (DATABASE_LIST_NODE* p = pHead; p != nullptr; p = p->pNext) {
      if (p->Element.bCreated && (cFirst == 0 || s_cFirst(p->Element.Id) == cFirst)) {
        s_vSendCurrent(Mailbox, &p->Element);
      }
    }
  }
}

BOOLEAN H_DATABASE_bFetchNextBeginningWith(MULTI_FETCH_CONTROL_STRUCTURE* pControl) {
  if (!pControl->__bNotFirst) {
    if (pControl->cMatch < 'A' || pControl->cMatch > 'Z') return FALSE;
    pControl->__bNotFirst = TRUE;
    pControl->__index = 0;
    pControl->__pItem = nullptr;
    pControl->__cMatch = pControl->cMatch;
  }
  L_MUTEX_Guard Lock(RES_DATABASE);
  while (pControl->__index < NUMBER_OF_BUCKETS) {
    auto* pLast = static_cast<DATABASE_LIST_NODE*>(pControl->__pItem);
    DATABASE_LIST_NODE* p = pLast == nullptr ? s_pDataBase[pControl->__index] : pLast->pNext;
    for (; p != nullptr; p = p->pNext) {
      pControl->__pItem = p;
      const DATABASE_ELEMENT& Element = p->Element;
      if (Element.bCreated && s_cFirst(Element.Id) == pControl->__cMatch) {
        pControl->id = Element.Id;
        pControl->data = Element.dbValue;
        pControl->extras = Element.ExtraData;
        pControl->bValid = s_bFreshNow(&Element);
        return TRUE;
      }
    }
    ++pControl->__index;
    pControl->__pItem = nullptr;
  }
  return FALSE;
}

U32 H_DATABASE_u32CountEntries(BOOLEAN (*pfnCounts)(FOURCHARID Id)) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  U32 u32Count = 0;
  for (DATABASE_LIST_NODE* pHead : s_pDataBase) {
    for (DATABASE_LIST_NODE* p = pHead; p != nullptr; p = p->pNext) {
      if (p->Element.bCreated && pfnCounts(p->Element.Id)) ++u32Count;
    }
  }
  return u32Count;
}

void H_DATABASE_vSendAllInvalidData() {
  L_MUTEX_Guard Lock(RES_DATABASE);
  const time_t tNow = H_DATABASE_tNow();
  for (DATABASE_LIST_NODE* pHead : s_pDataBase) {
    for (DATABASE_LIST_NODE* p = pHead; p != nullptr; p = p->pNext) {
      DATABASE_ELEMENT* pElement = &p->Element;
      if (!pElement->bCreated || pElement->Condition.bInvalid ||
          pElement->ExtraData.u32TimeOut == DB_NEVER_STALE || s_bFresh(pElement, tNow)) {
        continue;
      }
      pElement->Condition.bChanged = TRUE;
      pElement->Condition.bUpdated = TRUE;
      pElement->Condition.bInvalid = TRUE;
      s_vNotify(pElement, FALSE, 0);
    }
  }
}

void H_DATABASE_vRelinquishOwnership(FOURCHARID Id) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  DATABASE_LIST_NODE* pNode = s_pFind(Id);
  if (pNode == nullptr || !pNode->Element.bCreated) s_vFatal(__LINE__, "Requested ID not found");
  DATABASE_ELEMENT* pElement = &pNode->Element;
  pElement->Condition.bInvalid = TRUE;
  pElement->u32Priority = P_UNOWNED;
  pElement->Condition.bChanged = TRUE;
  pElement->Condition.bUpdated = TRUE;
  s_vNotify(pElement, FALSE, 0);
}

void H_DATABASE_vReadOrSetDefault(FOURCHARID Id, DB_DATA_TYPE* pValue, U32 u32Priority,
                                  const DB_ATTRIBUTES* pAttributes) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  DATABASE_ELEMENT* pElement = s_pFindOrCreate(Id, pAttributes);
  if (pAttributes != nullptr) pElement->ExtraData = *pAttributes;
  if (pElement->bCreated) {
    // A value already stands (loaded or written before): it wins over the
    // default being registered.
    *pValue = pElement->dbValue;
    return;
  }
  const BOOLEAN bPointer = s_bIsPointerKind(pElement->ExtraData.DataType);
  pElement->dbValue = s_Normalised(*pValue, bPointer);
  pElement->u32Priority = u32Priority;
  pElement->TimeStamp = H_DATABASE_tNow();
  pElement->Condition.bInvalid = FALSE;
  pElement->bCreated = TRUE;
}

void H_DATABASE_vDeleteEntry(FOURCHARID Id) {
  L_MUTEX_Guard Lock(RES_DATABASE);
  DATABASE_LIST_NODE* pNode = s_pFind(Id);
  if (pNode != nullptr) pNode->Element.bCreated = FALSE;
}

DATA_FORMAT H_DATABASE_DataType(DATA_TYPE DataType) {
  const auto uIndex = static_cast<unsigned>(DataType);
  if (uIndex >= s_aDataFormats.size() || s_aDataFormats[uIndex] == DF_ERROR) {
    s_vFatal(__LINE__, "Invalid data type");
  }
  return s_aDataFormats[uIndex];
}

void H_DATABASE_vSetWallClock(H_DATABASE_WALL_CLOCK pfnNow) {
  s_pfnWallClock.store(pfnNow, std::memory_order_release);
}

time_t H_DATABASE_tNow() {
  const H_DATABASE_WALL_CLOCK pfnNow = s_pfnWallClock.load(std::memory_order_acquire);
  return pfnNow != nullptr ? pfnNow() : L_CLOCK_tWallSeconds();
}

// --- what the layers below read and write through the database -------------
// (its includes stand here, after the database's own code: the fatal errors
// above write their source line into "FATAL.LOG", which keeps its numbers)

#include "core/model.h"
#include "graphics/g_truetype.h"
#include "platform/h_coproc.h"

namespace {

// The text set-up reads the model, and the co-processor hands its analogue
// readings on, through the database from the program's start (they sit
// below it and cannot call it themselves).
[[maybe_unused]] const bool s_bModelSourceSet = (G_TRUETYPE_vSetModelSource(MODEL_bDomesticModel), true);

// The readings become live entries, each valid for 4000 s.
void s_vStoreAdcReading(H_COPROC_ADC_INPUT eInput, U32 u32Reading) {
  constexpr U32 ADC_TIMEOUT_S = 4000;
  const FOURCHARID Id = eInput == H_COPROC_ADC_SUPPLY       ? H_DBIDS_Id("AD05")
                        : eInput == H_COPROC_ADC_TRANSDUCER ? H_DBIDS_Id("AD02")
                                                            : H_DBIDS_Id("AD00");
  H_DATABASE_bUpdateEverythingU32(Id, u32Reading, P_NORMAL, D_UNKNOWN, nullptr, ADC_TIMEOUT_S);
}
[[maybe_unused]] const bool s_bAdcSinkSet = (H_COPROC_vSetAdcSink(s_vStoreAdcReading), true);

}  // namespace
