#include "core/h_nvram.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"
#include "platform/h_file.h"

// ---------------------------------------------------------------------------
// Constants

namespace {

constexpr const char* s_azFileNames[nfCOUNT] = {"sonar.dat", "personal.dat", "nvr_statbit.dat",
                                                "nvr_entries.dat"};

// The anchor protocol's work directory, made with the store.
constexpr const char* TMP_VARNOTH = "/tmp/varnoth";

// Directories need search permission; files keep the store's 0666 before
// the umask, so that the shell tools of any user can write them.
constexpr mode_t DIR_MODE = 0755;
constexpr mode_t FILE_MODE = 0666;

constexpr FOURCHARID NO_ID = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Static data

UNIT_HEADER_CONTROL s_4chHeader[H_NVRAM_NUM_HEADER_ROWS] = {
    {DBID_NVER, FALSE},
    {DBID_CREV, FALSE},
    {DBID_SCFO, FALSE},
    {DBID_SMDL, FALSE},
    {DBID_SENB, FALSE},
    {DBID_SENU, FALSE},
    {DBID_SEDB, FALSE},
    {DBID_SEDU, FALSE},
    {DBID_SEIB, FALSE},
    {DBID_SEIU, FALSE},
    {DBID_SETB, FALSE},
    {DBID_SCOM, FALSE},
    {DBID_SSTD, FALSE},
    {DBID_SMAC, FALSE},
    {H_NVRAM_FREE_HEADER_ID, FALSE},
    {H_NVRAM_FREE_HEADER_ID, FALSE},
    {H_NVRAM_FREE_HEADER_ID, FALSE},
    {H_NVRAM_FREE_HEADER_ID, FALSE},
    {H_NVRAM_FREE_HEADER_ID, FALSE},
    {H_NVRAM_FREE_HEADER_ID, FALSE},
};

// Descriptors of the four files, -1 while not open.
std::array<int, nfCOUNT> s_anHandles = {-1, -1, -1, -1};

// The status words as this program knows them; authoritative once loaded,
// which happens when "nvr_statbit.dat" is opened.
std::array<U32, H_NVRAM_NUM_STATUS_WORDS> s_au32Status{};
bool s_bStatusWhole = false;  // the status file held every word when loaded

// The enumeration cursor: the current word, the next bit to look at and the
// end (exclusive) of the word range being enumerated.
U32 s_u32EnumWord = 0;
U32 s_u32EnumBit = 0;
U32 s_u32EnumEnd = 0;

// A settings file was set aside at this start: its records are gone.
bool s_bSettingsSetAside = false;

// ---------------------------------------------------------------------------
// Static functions

// The path to hand to the system for a name in the data directory. The
// directory named by "VARNOTH_CWD" is used as it stands; the unit's default
// directory is a fixed path and leads into the scratch root when one is set.
std::string storePath(const char* zName) {
  const char* zDir = L_UTILS_cpGetPathnamePtr();
  std::string sPath = std::string(zDir) + "/" + zName;
  if (std::getenv("VARNOTH_CWD") != nullptr) {
    return sPath;
  }
  return H_HOSTPATH_sMap(sPath.c_str());
}

std::string storeDirectory() {
  const char* zDir = L_UTILS_cpGetPathnamePtr();
  if (std::getenv("VARNOTH_CWD") != nullptr) {
    return zDir;
  }
  return H_HOSTPATH_sMap(zDir);
}

// The folder that holds a path: "." for a bare name, "/" at the top.
std::string parentFolder(const std::string& sPath) {
  const size_t nEnd = sPath.find_last_not_of('/');
  if (nEnd == std::string::npos) {
    return "/";
  }
  const size_t nSlash = sPath.rfind('/', nEnd);
  if (nSlash == std::string::npos) {
    return ".";
  }
  const size_t nParentEnd = sPath.find_last_not_of('/', nSlash);
  return nParentEnd == std::string::npos ? "/" : sPath.substr(0, nParentEnd + 1);
}

// A new entry (a folder, a file) reaches the medium only with its folder's
// entries: until that folder is flushed, a power cut may take the new
// entry, and with it every setting saved into it since, although each save
// flushed its file. The folder is flushed once, when it gains the entry;
// saves flush the files only, since the flash is why syncs are deferred.
void makeDirectory(const std::string& sDir) {
  // An existing directory is left as it is (mode included).
  if (H_FILE_nMkdir(sDir.c_str(), DIR_MODE) == 0) {
    (void)H_FILE_nSyncDir(parentFolder(sDir).c_str());
  }
}

void makeDirectories() {
  makeDirectory(storeDirectory());
  makeDirectory(H_HOSTPATH_sMap(TMP_VARNOTH));
}

// A directory or a device where a store file belongs would fail every
// write of it for ever (and some reads of it would block): it goes out of
// the way, and the store makes a new file in its place.
void setAsideNonPlainFiles() {
  for (U32 u32File = 0; u32File < nfCOUNT; ++u32File) {
    const std::string sPath = storePath(s_azFileNames[u32File]);
    struct stat st {};
    if (s_anHandles[u32File] >= 0 || ::stat(sPath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      continue;
    }
    const std::string sBad = sPath + ".bad";
    if (u32File == nfFCID_STATBIT || u32File == nfFCID_ENTRIES) {
      s_bSettingsSetAside = true;
    }
    if (H_FILE_nRename(sPath.c_str(), sBad.c_str()) == 0) {
      log_me("[%d]%s: NVRAM - %s is no plain file, set aside as %s", __LINE__, __func__, sPath.c_str(),
             sBad.c_str());
    } else {
      log_me("[%d]%s: NVRAM - %s is no plain file and cannot be set aside", __LINE__, __func__,
             sPath.c_str());
    }
  }
}

U32 getLE32(const U8* p) {
  return static_cast<U32>(p[0]) | static_cast<U32>(p[1]) << 8 | static_cast<U32>(p[2]) << 16 |
         static_cast<U32>(p[3]) << 24;
}

void putLE32(U8* p, U32 v) {
  p[0] = static_cast<U8>(v);
  p[1] = static_cast<U8>(v >> 8);
  p[2] = static_cast<U8>(v >> 16);
  p[3] = static_cast<U8>(v >> 24);
}

// Transfers exactly n bytes at the offset; a short transfer is a failure.
bool readExact(int fd, U8* p, U32 n, long offset) {
  while (n > 0) {
    long got = H_FILE_nPread(fd, p, n, offset);
    if (got <= 0) {
      return false;
    }
    p += got;
    n -= static_cast<U32>(got);
    offset += got;
  }
  return true;
}

bool writeExact(int fd, const U8* p, U32 n, long offset) {
  while (n > 0) {
    long put = H_FILE_nPwrite(fd, p, n, offset);
    if (put <= 0) {
      return false;
    }
    p += put;
    n -= static_cast<U32>(put);
    offset += put;
  }
  return true;
}

void loadStatusCache(int fd) {
  // A short or empty file reads as a store in which nothing was written.
  std::array<U8, H_NVRAM_STATUS_BYTES> abRaw{};
  U32 nHave = 0;
  while (nHave < H_NVRAM_STATUS_BYTES) {
    long got =
        H_FILE_nPread(fd, abRaw.data() + nHave, H_NVRAM_STATUS_BYTES - nHave, static_cast<long>(nHave));
    if (got <= 0) {
      break;
    }
    nHave += static_cast<U32>(got);
  }
  for (U32 w = 0; w < H_NVRAM_NUM_STATUS_WORDS; ++w) {
    s_au32Status[w] = getLE32(&abRaw[4 * w]);
  }
  s_bStatusWhole = nHave == H_NVRAM_STATUS_BYTES;
}

// Opens a file on first use; opening the status file loads the cache.
bool openFile(U32 u32File) {
  if (s_anHandles[u32File] >= 0) {
    return true;
  }
  const std::string sPath = storePath(s_azFileNames[u32File]);
  int fd = H_FILE_nOpen(sPath.c_str(), O_RDWR, 0);
  if (fd < 0 && errno == ENOENT) {
    // A new file: its folder is flushed before anything is saved in it.
    fd = H_FILE_nOpen(sPath.c_str(), O_RDWR | O_CREAT, FILE_MODE);
    if (fd >= 0) {
      (void)H_FILE_nSyncDir(parentFolder(sPath).c_str());
    }
  }
  if (fd < 0) {
    return false;
  }
  s_anHandles[u32File] = fd;
  if (u32File == nfFCID_STATBIT) {
    loadStatusCache(fd);
  }
  return true;
}

bool openSettingsFiles() { return openFile(nfFCID_ENTRIES) && openFile(nfFCID_STATBIT); }

void closeFile(U32 u32File) {
  if (s_anHandles[u32File] >= 0) {
    (void)H_FILE_nClose(s_anHandles[u32File]);
    s_anHandles[u32File] = -1;
  }
}

bool isWritten(U32 u32Record) {
  if (u32Record >= H_NVRAM_NUM_STATUS_WORDS * 32) {
    return false;
  }
  return (s_au32Status[u32Record / 32] & (1u << (u32Record % 32))) != 0;
}

bool readValue(U32 u32Record, U32* pu32Value) {
  U8 abRaw[4];
  if (!readExact(s_anHandles[nfFCID_ENTRIES], abRaw, 4, 4L * static_cast<long>(u32Record))) {
    return false;
  }
  *pu32Value = getLE32(abRaw);
  return true;
}

bool writeStatusWord(U32 u32Word) {
  U8 abRaw[4];
  putLE32(abRaw, s_au32Status[u32Word]);
  return writeExact(s_anHandles[nfFCID_STATBIT], abRaw, 4, 4L * static_cast<long>(u32Word));
}

bool isHeaderId(FOURCHARID id) {
  for (const auto& row : s_4chHeader) {
    if (row.id != H_NVRAM_FREE_HEADER_ID && row.id == id) {
      return true;
    }
  }
  return false;
}

int digitValue(U32 c) {
  c %= 128;
  if (c >= '0' && c <= '9') {
    return static_cast<int>(c - '0');
  }
  if (c >= 'A' && c <= 'Z') {
    return static_cast<int>(c - 'A' + 10);
  }
  return 0;
}

U32 digitChar(U32 d) { return d < 10 ? '0' + d : 'A' + d - 10; }

void setValue(DB_DATA_TYPE* pData, U32 u32Value) {
  pData->RawData = 0;
  pData->u32Val = u32Value;
}

bool blockTransfer(U32 u32File, U8* pData, U32 u32Size, bool bWrite) {
  if (u32File >= nfCOUNT || !openFile(u32File)) {
    return false;
  }
  int fd = s_anHandles[u32File];
  bool bOk = bWrite ? writeExact(fd, pData, u32Size, 0) : readExact(fd, pData, u32Size, 0);
  return bOk && H_FILE_nFsync(fd) == 0;
}

// A block of 16-bit words, stored little-endian (the unit's memory image).
BOOLEAN readWords(U32 u32File, U16* pWords, U32 nWords) {
  std::array<U8, H_NVRAM_SONAR_BYTES> abRaw{};
  if (2 * nWords > abRaw.size() || !blockTransfer(u32File, abRaw.data(), 2 * nWords, false)) {
    return FALSE;
  }
  for (U32 i = 0; i < nWords; ++i) {
    pWords[i] = static_cast<U16>(abRaw[2 * i] | abRaw[2 * i + 1] << 8);
  }
  return TRUE;
}

BOOLEAN writeWords(U32 u32File, const U16* pWords, U32 nWords) {
  std::array<U8, H_NVRAM_SONAR_BYTES> abRaw{};
  if (2 * nWords > abRaw.size()) {
    return FALSE;
  }
  for (U32 i = 0; i < nWords; ++i) {
    abRaw[2 * i] = static_cast<U8>(pWords[i]);
    abRaw[2 * i + 1] = static_cast<U8>(pWords[i] >> 8);
  }
  return blockTransfer(u32File, abRaw.data(), 2 * nWords, true) ? TRUE : FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

UNIT_HEADER_CONTROL* H_NVRAM_pHeader() { return s_4chHeader; }

U32 H_NVRAM_u32RecordNumber(FOURCHARID id) {
  if (id == DBID_NVER) {
    return H_NVRAM_RECORD_NVER;
  }
  if (id == DBID_CREV) {
    return H_NVRAM_RECORD_CREV;
  }
  if (id == DBID_FFST) {
    return H_NVRAM_RECORD_FFST;
  }
  if ((id & 0xFFu) != 'S') {
    return H_NVRAM_NO_RECORD;
  }
  return static_cast<U32>(digitValue((id >> 8) & 0xFFu) * 1296 + digitValue((id >> 16) & 0xFFu) * 36 +
                          digitValue(id >> 24));
}

FOURCHARID H_NVRAM_u32RecordId(U32 u32Record) {
  if (u32Record < H_NVRAM_NUM_S_RECORDS) {
    return 'S' | digitChar(u32Record / 1296) << 8 | digitChar(u32Record / 36 % 36) << 16 |
           digitChar(u32Record % 36) << 24;
  }
  switch (u32Record) {
    case H_NVRAM_RECORD_NVER:
      return DBID_NVER;
    case H_NVRAM_RECORD_CREV:
      return DBID_CREV;
    case H_NVRAM_RECORD_FFST:
      return DBID_FFST;
    default:
      return NO_ID;
  }
}

NVR_STATE H_NVRAM_eInit() {
  makeDirectories();
  setAsideNonPlainFiles();
  struct stat st {};
  if (::stat(storeDirectory().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return STATE_HARDWARE_FAILURE;
  }
  if (::stat(storePath(s_azFileNames[nfFCID_STATBIT]).c_str(), &st) != 0 || st.st_size == 0) {
    return STATE_VIRGIN;
  }
  return STATE_ACTIVE;
}

NVR_DAMAGE H_NVRAM_eCheckFiles(U32* pu32Dropped) {
  *pu32Dropped = 0;
  if (!openSettingsFiles()) {
    return NVR_WHOLE;  // nothing to read: every record reads as not written
  }
  if (s_bSettingsSetAside) {
    s_bSettingsSetAside = false;
    return NVR_STATUS_DAMAGED;
  }
  U32 u32Written = 0;
  for (U32 w = 0; w < H_NVRAM_NUM_STATUS_WORDS; ++w) {
    u32Written += static_cast<U32>(__builtin_popcount(s_au32Status[w]));
  }
  const U32 u32SpecialBits = (1u << (H_NVRAM_RECORD_FFST - H_NVRAM_RECORD_NVER + 1)) - 1;
  if ((s_au32Status[H_NVRAM_SPECIAL_WORD] & ~u32SpecialBits) != 0 ||
      u32Written > H_NVRAM_MAX_WRITTEN_RECORDS) {
    *pu32Dropped = u32Written;
    return NVR_STATUS_DAMAGED;
  }
  // A status file cut short may have lost the bits of saved records; one of
  // full length whose every bit is clear never held any.
  if (u32Written == 0 && s_bStatusWhole) {
    return NVR_NOTHING_WRITTEN;
  }
  struct stat st {};
  if (::fstat(s_anHandles[nfFCID_ENTRIES], &st) != 0) {
    return NVR_WHOLE;
  }
  // A record is readable when its 4 bytes lie within the file.
  const U64 u64Records = static_cast<U64>(st.st_size) / 4;
  for (U32 w = 0; w < H_NVRAM_NUM_STATUS_WORDS; ++w) {
    if (s_au32Status[w] == 0 || 32ull * (w + 1) <= u64Records) {
      continue;
    }
    U32 u32Kept = s_au32Status[w];
    for (U32 b = 0; b < 32; ++b) {
      if ((u32Kept & (1u << b)) != 0 && 32ull * w + b >= u64Records) {
        u32Kept &= ~(1u << b);
        ++*pu32Dropped;
      }
    }
    if (u32Kept != s_au32Status[w]) {
      s_au32Status[w] = u32Kept;
      (void)writeStatusWord(w);
    }
  }
  if (*pu32Dropped == 0) {
    return NVR_WHOLE;
  }
  (void)H_FILE_nFsync(s_anHandles[nfFCID_STATBIT]);
  return NVR_ENTRIES_CUT;
}

BOOLEAN H_NVRAM_bWriteFCID(const NVR_ENTRY* pEntry) {
  if (!openSettingsFiles()) {
    return FALSE;
  }
  U32 u32Record = H_NVRAM_u32RecordNumber(pEntry->id);
  if (u32Record == H_NVRAM_NO_RECORD) {
    return FALSE;
  }
  // The value goes first: a store stopped between the two writes keeps the
  // record unwritten (new records) or holds the new value (old ones). A
  // new record's value is flushed before its status bit is written: a
  // power cut may keep a later write and lose an earlier one, and a bit on
  // the medium without its value would read as a setting of whatever the
  // file held there. A stored record changes only its value.
  const bool bNew = !isWritten(u32Record);
  U8 abRaw[4];
  putLE32(abRaw, pEntry->data.u32Val);
  if (!writeExact(s_anHandles[nfFCID_ENTRIES], abRaw, 4, 4L * static_cast<long>(u32Record))) {
    return FALSE;
  }
  if (bNew) {
    (void)H_FILE_nFsync(s_anHandles[nfFCID_ENTRIES]);
  }
  U32 u32Word = u32Record / 32;
  s_au32Status[u32Word] |= 1u << (u32Record % 32);
  (void)writeStatusWord(u32Word);
  return TRUE;
}

BOOLEAN H_NVRAM_bGetItemByID(NVR_ENTRY* pEntry) {
  U32 c = pEntry->id & 0xFFu;
  if (c != 'F' && c != 'S' && !isHeaderId(pEntry->id)) {
    return FALSE;
  }
  U32 u32Record = H_NVRAM_u32RecordNumber(pEntry->id);
  U32 u32Value = 0;
  if (u32Record != H_NVRAM_NO_RECORD && openSettingsFiles() && isWritten(u32Record) &&
      readValue(u32Record, &u32Value)) {
    setValue(&pEntry->data, u32Value);
    return TRUE;
  }
  pEntry->id = NO_ID;
  setValue(&pEntry->data, 0xFFFFFFFFu);
  return FALSE;
}

BOOLEAN H_NVRAM_bReadUnitHeaderEntry(U32 u32Row, NVR_ENTRY* pEntry) {
  if (u32Row >= H_NVRAM_NUM_HEADER_ROWS) {
    return FALSE;
  }
  if (s_4chHeader[u32Row].id == H_NVRAM_FREE_HEADER_ID) {
    pEntry->id = NO_ID;
    return FALSE;
  }
  pEntry->id = s_4chHeader[u32Row].id;
  return H_NVRAM_bGetItemByID(pEntry);
}

BOOLEAN H_NVRAM_bGetItemByNumber(U32 u32Record, NVR_ENTRY* pEntry) {
  U32 u32Value = 0;
  if (!openSettingsFiles() || !isWritten(u32Record) || !readValue(u32Record, &u32Value)) {
    return FALSE;
  }
  setValue(&pEntry->data, u32Value);
  return TRUE;
}

BOOLEAN H_NVRAM_bTryNextEntry(NVR_ENTRY* pEntry) {
  if (!openSettingsFiles() || s_u32EnumWord >= H_NVRAM_NUM_STATUS_WORDS) {
    return FALSE;
  }
  U32 u32Word = s_au32Status[s_u32EnumWord];
  while (u32Word != 0 && s_u32EnumBit < 32) {
    U32 u32Bit = s_u32EnumBit++;
    if ((u32Word & (1u << u32Bit)) == 0) {
      continue;
    }
    U32 u32Record = 32 * s_u32EnumWord + u32Bit;
    U32 u32Value = 0;
    if (!readValue(u32Record, &u32Value)) {
      continue;  // an unreadable record is passed over
    }
    pEntry->id = H_NVRAM_u32RecordId(u32Record);
    setValue(&pEntry->data, u32Value);
    return TRUE;
  }
  return FALSE;
}

namespace {

BOOLEAN readRange(U32 u32Index, U32 u32First, U32 u32End, NVR_ENTRY* pEntry) {
  if (u32Index == 0) {
    s_u32EnumWord = u32First;
    s_u32EnumBit = 0;
    s_u32EnumEnd = u32End;
  }
  while (s_u32EnumWord < s_u32EnumEnd) {
    if (H_NVRAM_bTryNextEntry(pEntry)) {
      return TRUE;
    }
    ++s_u32EnumWord;
    s_u32EnumBit = 0;
  }
  return FALSE;
}

}  // namespace

BOOLEAN H_NVRAM_bReadSEntry(U32 u32Index, NVR_ENTRY* pEntry) {
  return readRange(u32Index, 0, H_NVRAM_SPECIAL_WORD, pEntry);
}

BOOLEAN H_NVRAM_bReadFEntry(U32 u32Index, NVR_ENTRY* pEntry) {
  return readRange(u32Index, H_NVRAM_SPECIAL_WORD, H_NVRAM_NUM_STATUS_WORDS, pEntry);
}

void H_NVRAM_vFlashWriteBack() {
  for (U32 u32File : {static_cast<U32>(nfFCID_ENTRIES), static_cast<U32>(nfFCID_STATBIT)}) {
    if (s_anHandles[u32File] >= 0) {
      (void)H_FILE_nFsync(s_anHandles[u32File]);
    }
  }
}

BOOLEAN H_NVRAM_bReadSonarData(SONAR_DATA_BLOCK* pBlock) {
  return readWords(nfSONAR_DATA, pBlock->data, H_NVRAM_SONAR_BYTES / 2);
}

BOOLEAN H_NVRAM_bWriteSonarData(const SONAR_DATA_BLOCK* pBlock) {
  return writeWords(nfSONAR_DATA, pBlock->data, H_NVRAM_SONAR_BYTES / 2);
}

BOOLEAN H_NVRAM_bReadPersonalizationData(PERSONALIZATION_DATA_BLOCK* pBlock) {
  return readWords(nfPERSONAL_DATA, pBlock->data, H_NVRAM_PERSONAL_BYTES / 2);
}

BOOLEAN H_NVRAM_bWritePersonalizationData(const PERSONALIZATION_DATA_BLOCK* pBlock) {
  return writeWords(nfPERSONAL_DATA, pBlock->data, H_NVRAM_PERSONAL_BYTES / 2);
}

BOOLEAN H_NVRAM_bReadBlock(U32 u32File, U8* pData, U32 u32Size) {
  return blockTransfer(u32File, pData, u32Size, false) ? TRUE : FALSE;
}

BOOLEAN H_NVRAM_bWriteBlock(U32 u32File, const U8* pData, U32 u32Size) {
  if (!blockTransfer(u32File, const_cast<U8*>(pData), u32Size, true)) {
    return FALSE;
  }
  if (u32File == nfFCID_STATBIT) {
    // The cache must not overwrite what was just written, word by word.
    U32 nWords = u32Size / 4 < H_NVRAM_NUM_STATUS_WORDS ? u32Size / 4 : H_NVRAM_NUM_STATUS_WORDS;
    for (U32 w = 0; w < nWords; ++w) {
      s_au32Status[w] = getLE32(pData + 4 * w);
    }
  }
  return TRUE;
}

BOOLEAN H_NVRAM_bScratchNVR(U32 u32Code1, U32 u32Code2) {
  if (u32Code1 != H_NVRAM_SCRATCH_CODE1 || u32Code2 != H_NVRAM_SCRATCH_CODE2) {
    return FALSE;
  }
  for (U32 u32File = 0; u32File < nfCOUNT; ++u32File) {
    closeFile(u32File);
  }
  for (const char* zName : s_azFileNames) {
    (void)H_FILE_nUnlink(storePath(zName).c_str());
  }
  s_au32Status.fill(0);
  s_u32EnumWord = s_u32EnumEnd = s_u32EnumBit = 0;
  makeDirectories();
  return TRUE;
}

BOOLEAN H_NVRAM_bEraseKeeping(const FOURCHARID* pKeep, U32 u32Count) {
  if (!openSettingsFiles()) {
    return FALSE;
  }
  std::array<U32, H_NVRAM_NUM_STATUS_WORDS> au32Kept{};
  for (U32 i = 0; i < u32Count; ++i) {
    U32 u32Record = H_NVRAM_u32RecordNumber(pKeep[i]);
    U32 u32Value = 0;
    if (u32Record != H_NVRAM_NO_RECORD && isWritten(u32Record) && readValue(u32Record, &u32Value)) {
      au32Kept[u32Record / 32] |= 1u << (u32Record % 32);
    }
  }

  for (U32 u32File : {static_cast<U32>(nfSONAR_DATA), static_cast<U32>(nfPERSONAL_DATA)}) {
    closeFile(u32File);
    (void)H_FILE_nUnlink(storePath(s_azFileNames[u32File]).c_str());
  }

  // The 'S' words first and on the medium before the word that holds the
  // version is touched: until that word changes, the store still reads as
  // one of another format, and the next start erases it again. The kept
  // bits are set in every word written, old or new.
  int fdStatus = s_anHandles[nfFCID_STATBIT];
  std::array<U8, H_NVRAM_STATUS_BYTES> abRaw{};
  for (U32 w = 0; w < H_NVRAM_NUM_STATUS_WORDS; ++w) {
    putLE32(&abRaw[4 * w], au32Kept[w]);
  }
  bool bOk = writeExact(fdStatus, abRaw.data(), 4 * H_NVRAM_SPECIAL_WORD, 0);
  bOk = H_FILE_nFsync(fdStatus) == 0 && bOk;
  for (U32 w = 0; w < H_NVRAM_SPECIAL_WORD; ++w) {
    s_au32Status[w] = au32Kept[w];
  }
  bOk = writeExact(fdStatus, &abRaw[4 * H_NVRAM_SPECIAL_WORD], 4,
                   4L * static_cast<long>(H_NVRAM_SPECIAL_WORD)) &&
        bOk;
  bOk = H_FILE_nFsync(fdStatus) == 0 && bOk;
  s_au32Status[H_NVRAM_SPECIAL_WORD] = au32Kept[H_NVRAM_SPECIAL_WORD];
  s_u32EnumWord = s_u32EnumEnd = s_u32EnumBit = 0;
  return bOk ? TRUE : FALSE;
}

void H_NVRAM_vVersionChangeFindAndSave(FOURCHARID id) {
  NVR_ENTRY entry{};
  entry.id = id;
  if (H_NVRAM_bGetItemByID(&entry)) {
    (void)H_DATABASE_bUpdateValue(id, entry.data, P_NORMAL);
  }
}

void H_NVRAM_vForget() {
  for (U32 u32File = 0; u32File < nfCOUNT; ++u32File) {
    closeFile(u32File);
  }
  s_bSettingsSetAside = false;
  s_au32Status.fill(0);
  s_u32EnumWord = s_u32EnumEnd = s_u32EnumBit = 0;
}
