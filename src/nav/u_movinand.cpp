// The map storage's state and its update from a memory card.
#include "nav/u_movinand.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "core/u_file.h"
#include "core/u_shutdown.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nav/t_chart.h"
#include "kernel/h_hostpath.h"
#include "platform/u_reset.h"
#include "ui/u_dialog.h"

namespace {

// Equals the length of each signature text in s_aSignatures, which is compared as raw bytes with
// no terminator.
constexpr size_t SIGNATURE_BYTES = 25;

struct SIGNATURE_ROW {
  const char* zSignature;  // the first 25 bytes of the file
  MOVINAND_STATE eState;
};
// Rows are tried in order and the first whose 25 bytes match the file's first 25 bytes gives the
// state.
constexpr SIGNATURE_ROW s_aSignatures[] = {
    {"MOVINAND_SIGNATURE_ZELVID", MOVINAND_STATE_ZELVID},
    {"MOVINAND_SIGNATURE_LNTMAP", MOVINAND_STATE_LINTORA},
    {"MOVINAND_SIGNATURE_NVBMAP", MOVINAND_STATE_NVB},
};

// The view task (burn-in banner) and the navigation task may ask at once:
// the first answer is read once under the lock and kept.
std::mutex s_mutex;
// False until the first query, or again after U_MOVINAND_vForget; while true, s_eState is returned
// without touching the file.
bool s_bCheckedMoviNANDState = false;
MOVINAND_STATE s_eState = MOVINAND_STATE_BLANK;

// No device directory or no "movinand.sig" gives BLANK; a file that exists but is shorter than 25
// bytes or matches no row gives INCOMPLETE. For example, a 10-byte file leaves nHave at 10, so no
// row matches and INCOMPLETE is returned.
MOVINAND_STATE s_eReadState(U32 u32DeviceId) {
  char* pDir = U_FILE_psCreateDeviceName("mvn", static_cast<int>(u32DeviceId));
  if (pDir == nullptr) return MOVINAND_STATE_BLANK;
  const std::string sPath = std::string(pDir) + "movinand.sig";
  // The device name is heap memory and is freed as soon as the path is built.
  H_MEMORY_vFree(pDir);
  const int fd = ::open(H_HOSTPATH_sMap(sPath.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return MOVINAND_STATE_BLANK;
  char acRead[SIGNATURE_BYTES] = {};
  size_t nHave = 0;
  // read may return fewer bytes than asked, so it loops until 25 bytes arrive or it hits end of
  // file or an error.
  while (nHave < SIGNATURE_BYTES) {
    const ssize_t n = ::read(fd, acRead + nHave, SIGNATURE_BYTES - nHave);
    if (n <= 0) break;
    nHave += static_cast<size_t>(n);
  }
  ::close(fd);
  for (const SIGNATURE_ROW& row : s_aSignatures) {
    if (nHave == SIGNATURE_BYTES && std::memcmp(acRead, row.zSignature, SIGNATURE_BYTES) == 0)
      return row.eState;
  }
  return MOVINAND_STATE_INCOMPLETE;
}

}  // namespace

// Only the first call after start or after U_MOVINAND_vForget reads the device; later calls return
// the cached state whatever u32DeviceId they pass.
MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!s_bCheckedMoviNANDState) {
    s_eState = s_eReadState(u32DeviceId);
    s_bCheckedMoviNANDState = true;
  }
  return s_eState;
}

// Any state not listed, BLANK included, gives the blank text.
const char* U_MOVINAND_pcGetMovinandStateText(MOVINAND_STATE eState) {
  switch (eState) {
    case MOVINAND_STATE_INCOMPLETE:
      return "MoviNAND Incomplete";
    case MOVINAND_STATE_ZELVID:
      return "Zelvid Complete";
    case MOVINAND_STATE_NVB:
      return "NVB Complete";
    case MOVINAND_STATE_LINTORA:
      return "Lintora Complete";
    default:
      return "MoviNAND Blank";
  }
}

// s_eState keeps its old value until the next U_MOVINAND_eGetMovinandState call reads the file
// again.
void U_MOVINAND_vForget() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_bCheckedMoviNANDState = false;
}

// --- the update ----------------------------------------------------------

namespace {

// Database switch for the progress view; it is set TRUE before the progress layer is registered
// with it.
constexpr FOURCHARID ID_SVL9 = H_DBIDS_Id("SVL9");  // the progress view's switch
// Cap on bytes read from "movinand.inf" and from the stored signature file; anything past it is
// ignored.
constexpr size_t INF_BYTES = 512;                   // read of "movinand.inf" and of the signature
// Only the first ten non-empty lines of the inf text are searched for keys.
constexpr size_t INF_LINES = 10;
// Each compare step reads this many bytes from each file, and the fallback buffers are this size.
constexpr size_t COMPARE_BLOCK = 1048576;  // 1 MiB
constexpr TICKS START_PAUSE_MS = 1000;
// How long the DONE or ERROR text stays on screen before the update returns or resets.
constexpr TICKS RESULT_PAUSE_MS = 10000;

// Written by the update's thread, drawn by the view task.
std::mutex s_messageMutex;
// Both texts are bounded by U_MOVINAND_MESSAGE_BYTES; vsnprintf truncates longer text and always
// terminates it.
char s_cMvnMessage[U_MOVINAND_MESSAGE_BYTES] = {};
char s_cMvnSubMsg[U_MOVINAND_MESSAGE_BYTES] = {};

// The compare buffers; the chart task lends none, so the compare takes its
// own for its run.
U8* s_pu8MoviNANDCompareBuffer1 = nullptr;
// Non-null only while U_MOVINAND_bCompareDirectory runs, so s_bCompareFile must be reached through
// it.
U8* s_pu8MoviNANDCompareBuffer2 = nullptr;

// Atomic so that a pause set from another task is seen by the update's thread; null is never
// stored.
std::atomic<void (*)(TICKS)> s_pfnPause{L_CLOCK_Sleep};

// pOut must be one of the two message buffers. The lock keeps the view task from drawing a
// half-written text.
__attribute__((format(printf, 2, 3))) void s_vFormat(char* pOut, const char* zFormat, ...) {
  std::lock_guard<std::mutex> lock(s_messageMutex);
  va_list args;
  va_start(args, zFormat);
  std::vsnprintf(pOut, U_MOVINAND_MESSAGE_BYTES, zFormat, args);
  va_end(args);
}

// Done of total in percent, for any sizes; an empty file is done at once.
int s_nPercent(U64 u64Done, U64 u64Total) {
  if (u64Total == 0) return 100;
  // Done is clamped to total first, e.g. 3 MiB of 4 MiB gives 300/4 = 75, and 5 of 4 gives 100.
  return static_cast<int>(std::min<U64>(u64Done, u64Total) * 100 / u64Total);
}

// Reads up to nMax bytes of the unit path into a text that always ends.
bool s_bReadText(const std::string& sPath, size_t nMax, std::string* psText) {
  // Returns false only when the open fails; a read error part way still returns true with whatever
  // was read.
  const int fd = ::open(H_HOSTPATH_sMap(sPath.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string s(nMax, '\0');
  size_t nHave = 0;
  while (nHave < nMax) {
    const ssize_t n = ::read(fd, s.data() + nHave, nMax - nHave);
    if (n <= 0) break;
    nHave += static_cast<size_t>(n);
  }
  ::close(fd);
  // Shrinks to the bytes actually read, so a short file leaves no padding zeros.
  s.resize(nHave);
  // A text ends at its first zero byte, as the file's bytes would read.
  s.resize(std::strlen(s.c_str()));
  *psText = s;
  return true;
}

// An empty string means the device name could not be made.
std::string s_sDeviceDir(const char* zDevice, int numUnit) {
  char* pDir = U_FILE_psCreateDeviceName(zDevice, numUnit);
  if (pDir == nullptr) return {};
  std::string s(pDir);
  H_MEMORY_vFree(pDir);
  return s;
}

// The caller owns the result and frees it with H_MEMORY_vFree; the extra byte holds the
// terminator.
char* s_pcHeapCopy(const char* pBegin, size_t n) {
  auto* p = static_cast<char*>(H_MEMORY_pvMalloc(static_cast<U32>(n + 1)));
  std::memcpy(p, pBegin, n);
  p[n] = '\0';
  return p;
}

// The same characters isspace accepts in the C locale.
bool s_bBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads the whole of a block; fewer bytes only at the end of the file or on
// an error.
size_t s_nReadBlock(int fd, U8* pBuffer, size_t nWant) {
  size_t nHave = 0;
  while (nHave < nWant) {
    const ssize_t n = ::read(fd, pBuffer + nHave, nWant - nHave);
    if (n <= 0) break;
    nHave += static_cast<size_t>(n);
  }
  return nHave;
}

// Closes its descriptor on every return path; copying is deleted so it is closed once. A negative
// fd() means the open failed.
class FD {
 public:
  explicit FD(const std::string& sUnitPath)
      : m_fd(::open(H_HOSTPATH_sMap(sUnitPath.c_str()).c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FD() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FD(const FD&) = delete;
  FD& operator=(const FD&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

bool s_bCompareFile(const std::string& sFile1, const std::string& sFile2) {
  const char* zName = sFile1.c_str();
  FD f1(sFile1), f2(sFile2);
  if (f1.fd() < 0 || f2.fd() < 0) {
    s_vFormat(s_cMvnSubMsg, "Open file failed on compare %s", zName);
    return false;
  }
  struct stat st1 {
  }, st2{};
  // Sizes must match first, so each step can demand the same nWant bytes from both files.
  if (::fstat(f1.fd(), &st1) != 0 || ::fstat(f2.fd(), &st2) != 0 || st1.st_size != st2.st_size) {
    s_vFormat(s_cMvnSubMsg, "File size mismatch on compare %s", zName);
    return false;
  }
  const U64 u64Size = static_cast<U64>(st1.st_size);
  U64 u64Done = 0;
  // The percent is shown before each block, so the last pass shows 100% before returning. A 2.5
  // MiB file shows 0%, 40%, 80% and then 100%.
  for (;;) {
    s_vFormat(s_cMvnMessage, "Comparing %s to MoviNAND (%d%%)", zName, s_nPercent(u64Done, u64Size));
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    if (u64Done >= u64Size) return true;
    // Only the last block is short: 2.5 MiB is read as 1 MiB, 1 MiB and then 0.5 MiB.
    const size_t nWant = static_cast<size_t>(std::min<U64>(COMPARE_BLOCK, u64Size - u64Done));
    // A short read means an error or a file that changed size after fstat.
    if (s_nReadBlock(f1.fd(), s_pu8MoviNANDCompareBuffer1, nWant) != nWant) {
      s_vFormat(s_cMvnSubMsg, "MMC Read failed on compare %s", zName);
      return false;
    }
    if (s_nReadBlock(f2.fd(), s_pu8MoviNANDCompareBuffer2, nWant) != nWant) {
      s_vFormat(s_cMvnSubMsg, "MoviNAND Read failed on compare %s", zName);
      return false;
    }
    if (std::memcmp(s_pu8MoviNANDCompareBuffer1, s_pu8MoviNANDCompareBuffer2, nWant) != 0) {
      s_vFormat(s_cMvnSubMsg, "File data mismatch on compare %s", zName);
      return false;
    }
    u64Done += nWant;
  }
}

// Walks the first directory only, comparing each entry with the same name under the second. Both
// paths must end in '/'.
bool s_bCompareTree(const std::string& sDir1, const std::string& sDir2) {
  DIR* pDir1 = ::opendir(H_HOSTPATH_sMap(sDir1.c_str()).c_str());
  // The second directory is opened only to prove it exists, and it is closed at once.
  DIR* pDir2 = pDir1 != nullptr ? ::opendir(H_HOSTPATH_sMap(sDir2.c_str()).c_str()) : nullptr;
  if (pDir2 == nullptr) {
    if (pDir1 != nullptr) ::closedir(pDir1);
    s_vFormat(s_cMvnSubMsg, "Couldn't find directories %s %s", sDir1.c_str(), sDir2.c_str());
    return false;
  }
  ::closedir(pDir2);
  bool bOk = true;
  // Stops at the first failing entry, so the detail text names that entry.
  while (bOk) {
    const struct dirent* pEntry = ::readdir(pDir1);
    if (pEntry == nullptr) break;
    const std::string sName = pEntry->d_name;
    if (sName == "." || sName == "..") continue;
    const std::string sPath1 = sDir1 + sName;
    const std::string sPath2 = sDir2 + sName;
    struct stat st {};
    // An entry that stat cannot read is handled as a file, and its compare then reports the open
    // failure.
    const bool bDirectory = ::stat(H_HOSTPATH_sMap(sPath1.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    bOk = bDirectory ? s_bCompareTree(sPath1 + "/", sPath2 + "/") : s_bCompareFile(sPath1, sPath2);
  }
  ::closedir(pDir1);
  return bOk;
}

// The storage's directory and its signature file.
std::string s_sStorageDir() { return s_sDeviceDir("mvn", 0); }

// Frees the record's texts.
void s_vFreeInf(MOVINAND_INF_DATA* pInf) {
  // Pointers are cleared so that a second call frees nothing twice.
  if (pInf->pFileName != nullptr) H_MEMORY_vFree(pInf->pFileName);
  if (pInf->pSignature != nullptr) H_MEMORY_vFree(pInf->pSignature);
  pInf->pFileName = nullptr;
  pInf->pSignature = nullptr;
}

enum class PATH_KIND { MISSING, DIRECTORY, FILE };
PATH_KIND s_eKind(const std::string& sPath) {
  struct stat st {};
  if (::stat(H_HOSTPATH_sMap(sPath.c_str()).c_str(), &st) != 0) return PATH_KIND::MISSING;
  return S_ISDIR(st.st_mode) ? PATH_KIND::DIRECTORY : PATH_KIND::FILE;
}

// The storage cannot be reached for raw reads or writes from this unit: a
// method that needs them ends here.
bool s_bOutOfReach(const std::string& sPath) {
  // Returns false in every case, with a detail text naming the path.
  s_vFormat(s_cMvnSubMsg, "MoviNAND storage out of reach for %s", sPath.c_str());
  return false;
}

// A missing path and an image that will not open each get their own text; any other path ends in
// s_bOutOfReach.
bool s_bCopy(const std::string& sPath) {
  switch (s_eKind(sPath)) {
    case PATH_KIND::MISSING:
      s_vFormat(s_cMvnSubMsg, "Couldn't find image/directory %s for copy", sPath.c_str());
      return false;
    case PATH_KIND::FILE:
      if (FD f(sPath); f.fd() < 0) {
        s_vFormat(s_cMvnSubMsg, "Couldn't open image %s", sPath.c_str());
        return false;
      }
      return s_bOutOfReach(sPath);
    case PATH_KIND::DIRECTORY:
    default:
      return s_bOutOfReach(sPath);
  }
}

// Only a directory reaches the tree compare; after it, the stored signature must equal zSignature
// byte for byte.
bool s_bCompare(const std::string& sPath, const char* zSignature) {
  switch (s_eKind(sPath)) {
    case PATH_KIND::MISSING:
      s_vFormat(s_cMvnSubMsg, "Couldn't find image/directory %s for compare", sPath.c_str());
      return false;
    case PATH_KIND::FILE:
      if (FD f(sPath); f.fd() < 0) {
        s_vFormat(s_cMvnSubMsg, "Couldn't open image %s", sPath.c_str());
        return false;
      }
      return s_bOutOfReach(sPath);
    case PATH_KIND::DIRECTORY:
    default:
      break;
  }
  std::string sDir1 = sPath;
  std::string sDir2 = s_sStorageDir();
  // Local copies are passed because the function takes non-const char pointers.
  if (!U_MOVINAND_bCompareDirectory(sDir1.data(), sDir2.data(), TRUE)) return false;
  std::string sSignature;
  if (!s_bReadText(s_sStorageDir() + "movinand.sig", INF_BYTES, &sSignature)) {
    s_vFormat(s_cMvnSubMsg, "Signature open failure");
    return false;
  }
  // The whole stored text, cut at its first zero byte, is compared case-sensitively with the
  // trimmed signature from the inf.
  if (sSignature != zSignature) {
    s_vFormat(s_cMvnSubMsg, "Signature mismatch");
    return false;
  }
  s_vFormat(s_cMvnSubMsg, "Directory %s was compared successfully", sPath.c_str());
  return true;
}

bool s_bImage(const std::string& sPath) {
  // Uses the cached state of device 0; only ZELVID and NVB go further.
  const MOVINAND_STATE eState = U_MOVINAND_eGetMovinandState(0);
  if (eState != MOVINAND_STATE_ZELVID && eState != MOVINAND_STATE_NVB) {
    s_vFormat(s_cMvnSubMsg, "Nothing to image");
    return false;
  }
  // Nothing is created on the card: there is nothing to write into it.
  return s_bOutOfReach(sPath);
}

}  // namespace

// Example: "  Method = copy \r" with key "METHOD" returns a heap copy of "copy". It returns null
// on no '=', a key mismatch or an empty value. Only the first '=' splits the line, so the value
// may contain more of them.
char* U_MOVINAND_psParseMovinandInfLine(char* pLine, char* pKey) {
  if (pLine == nullptr || pKey == nullptr) return nullptr;
  const char* pEqual = std::strchr(pLine, '=');
  if (pEqual == nullptr) return nullptr;
  // The key in any letter case ("method = copy" is a method line).
  const char* pKeyBegin = pLine;
  const char* pKeyEnd = pEqual;
  while (pKeyBegin < pKeyEnd && s_bBlank(*pKeyBegin)) ++pKeyBegin;
  while (pKeyEnd > pKeyBegin && s_bBlank(pKeyEnd[-1])) --pKeyEnd;
  const size_t nKey = static_cast<size_t>(pKeyEnd - pKeyBegin);
  // The length check stops prefix matches, so a "FILENAME" line is not taken for the key "FILE".
  if (nKey == 0 || nKey != std::strlen(pKey) || ::strncasecmp(pKeyBegin, pKey, nKey) != 0) return nullptr;
  const char* pValue = pEqual + 1;
  const char* pValueEnd = pValue + std::strlen(pValue);
  while (pValue < pValueEnd && s_bBlank(*pValue)) ++pValue;
  while (pValueEnd > pValue && s_bBlank(pValueEnd[-1])) --pValueEnd;
  if (pValueEnd == pValue) return nullptr;
  return s_pcHeapCopy(pValue, static_cast<size_t>(pValueEnd - pValue));
}

// Returns FALSE when the file cannot be opened; at most INF_BYTES of it are read.
BOOLEAN U_MOVINAND_bParseMovinandInf(char* pMovinandInf, MOVINAND_INF_DATA* pInfData) {
  std::string sText;
  if (pMovinandInf == nullptr || pInfData == nullptr || !s_bReadText(pMovinandInf, INF_BYTES, &sText)) {
    return FALSE;
  }
  return U_MOVINAND_bParseMovinandInfText(sText.data(), sText.size(), pInfData);
}

BOOLEAN U_MOVINAND_bParseMovinandInfText(const char* pText, size_t nSize, MOVINAND_INF_DATA* pInfData) {
  if (pText == nullptr || pInfData == nullptr) return FALSE;
  // The text is cut at INF_BYTES and at its first zero byte before it is split.
  std::string sText(pText, std::min(nSize, INF_BYTES));
  sText.resize(std::strlen(sText.c_str()));
  // Lines end at any run of CR and LF.
  std::string asLines[INF_LINES];
  size_t nLines = 0;
  // A run of CR and LF ends a line and empty lines are skipped: "FILE=a\r\n\r\nMETHOD=copy" gives
  // two lines.
  for (size_t i = 0; i < sText.size() && nLines < INF_LINES;) {
    const size_t nEnd = sText.find_first_of("\r\n", i);
    const size_t nStop = nEnd == std::string::npos ? sText.size() : nEnd;
    if (nStop > i) asLines[nLines++] = sText.substr(i, nStop - i);
    i = nEnd == std::string::npos ? sText.size() : sText.find_first_not_of("\r\n", nEnd);
    if (i == std::string::npos) break;
  }
  char* apValue[3] = {};
  // The keys are writable arrays because the line parser takes a non-const key.
  char acKeys[3][10] = {"FILE", "METHOD", "SIGNATURE"};
  for (size_t k = 0; k < 3; ++k) {
    // The first line that matches each key wins; later duplicates are never parsed.
    for (size_t l = 0; l < nLines && apValue[k] == nullptr; ++l) {
      apValue[k] = U_MOVINAND_psParseMovinandInfLine(asLines[l].data(), acKeys[k]);
    }
  }
  MOVINAND_INF_DATA inf{apValue[0], apValue[2], MOVINAND_METHOD_UNDEFINED};
  if (apValue[1] != nullptr) {
    const std::string sMethod = apValue[1];
    std::string sUpper = sMethod;
    // The method is matched case-insensitively; an unknown word leaves it UNDEFINED and the parse
    // fails.
    for (char& c : sUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (sUpper == "COPY") inf.eMethod = MOVINAND_METHOD_COPY;
    if (sUpper == "COMPARE") inf.eMethod = MOVINAND_METHOD_COMPARE;
    if (sUpper == "IMAGE") inf.eMethod = MOVINAND_METHOD_IMAGE;
    // Only the enum is kept, so the method text is freed here.
    H_MEMORY_vFree(apValue[1]);
  }
  // On failure the other two texts are freed and *pInfData is left untouched. On success it owns
  // both texts, released with s_vFreeInf.
  if (inf.pFileName == nullptr || inf.pSignature == nullptr || inf.eMethod == MOVINAND_METHOD_UNDEFINED) {
    s_vFreeInf(&inf);
    return FALSE;
  }
  *pInfData = inf;
  return TRUE;
}

BOOLEAN U_MOVINAND_bCompareDirectory(char* pDirName1, char* pDirName2, BOOLEAN /*bRecursive*/) {
  if (pDirName1 == nullptr || pDirName2 == nullptr) return FALSE;
  // The chart task's working memory first; it lends none on this unit, so
  // the compare takes its own two blocks outside the message heap.
  auto* p1 = static_cast<U8*>(T_CHART_vpAlloc());
  auto* p2 = static_cast<U8*>(T_CHART_vpAlloc());
  std::unique_ptr<U8[]> own1, own2;
  if (p1 == nullptr || p2 == nullptr) {
    own1 = std::make_unique<U8[]>(COMPARE_BLOCK);
    own2 = std::make_unique<U8[]>(COMPARE_BLOCK);
    p1 = own1.get();
    p2 = own2.get();
  }
  // The buffers are published for s_bCompareFile and cleared again before the owned blocks are
  // freed on return.
  s_pu8MoviNANDCompareBuffer1 = p1;
  s_pu8MoviNANDCompareBuffer2 = p2;
  const bool bOk = s_bCompareTree(std::string(pDirName1) + "/", std::string(pDirName2) + "/");
  s_pu8MoviNANDCompareBuffer1 = nullptr;
  s_pu8MoviNANDCompareBuffer2 = nullptr;
  return bOk ? TRUE : FALSE;
}

BOOLEAN U_MOVINAND_bUpdateMoviNAND(int numID) {
  const std::string sCard = s_sDeviceDir("mmc", numID);
  // Without a card directory, or with no valid inf below it, nothing on screen or in the tasks
  // changes.
  if (sCard.empty()) return FALSE;
  std::string sInf = sCard + "movinand.inf";
  MOVINAND_INF_DATA inf{};
  if (!U_MOVINAND_bParseMovinandInf(sInf.data(), &inf)) return FALSE;

  std::string sStored;
  const bool bSame =
      s_bReadText(s_sStorageDir() + "movinand.sig", INF_BYTES, &sStored) && sStored == inf.pSignature;
  // COPY acts only when the card's signature differs from the stored one; COMPARE and IMAGE act
  // only when they match. A stored "A" against an inf "B" runs a copy but skips a compare.
  const bool bAct = inf.eMethod == MOVINAND_METHOD_COPY ? !bSame : bSame;
  if (!bAct) {
    s_vFreeInf(&inf);
    return FALSE;
  }

  // The texts are set before the layer is registered, so its first draw shows "Starting" with no
  // stale detail.
  U_MOVINAND_vSetProgressMessage("Starting");
  s_vFormat(s_cMvnSubMsg, "%s", "");
  H_DATABASE_bUpdateValueU32(ID_SVL9, TRUE, P_HIGHEST);
  U_VIEW_bRegisterLayer(U_MOVINAND_vDrawProgressScreen, U_MOVINAND_PROGRESS_LAYER, USED_BY_NONE, 0, ID_SVL9,
                        TRUE, nullptr, nullptr, nullptr);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, U_MOVINAND_PROGRESS_LAYER, P_HIGHEST);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_UPDATING_CODE, P_HIGHEST);
  // The zero ends the list of tasks that the shutdown spares.
  FOURCHARID aNoKill[] = {DBID_TMMC, DBID_TVUE, DBID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aNoKill);
  L_TASK_Terminate(CHARTTASK);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  // The pause goes through s_pfnPause so that U_MOVINAND_vSetPause can replace the sleep.
  s_pfnPause.load()(START_PAUSE_MS);

  const std::string sPath = sCard + inf.pFileName;
  bool bOk = false;
  switch (inf.eMethod) {
    case MOVINAND_METHOD_COPY:
      bOk = s_bCopy(sPath);
      break;
    case MOVINAND_METHOD_COMPARE:
      bOk = s_bCompare(sPath, inf.pSignature);
      break;
    case MOVINAND_METHOD_IMAGE:
    default:
      bOk = s_bImage(sPath);
      break;
  }
  L_SEMA_Signal(bOk ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  // The detail is copied first because s_vFormat takes the same mutex that
  // U_MOVINAND_sDetailMessage holds.
  const std::string sDetail = U_MOVINAND_sDetailMessage();
  s_vFormat(s_cMvnMessage, bOk ? "DONE: %s" : "ERROR: %s", sDetail.c_str());
  log_me("[%d]%s: %s", __LINE__, __func__, U_MOVINAND_sProgressMessage().c_str());
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_pfnPause.load()(RESULT_PAUSE_MS);
  // The method is saved before s_vFreeInf so the reset decision survives the free.
  const MOVINAND_METHOD eMethod = inf.eMethod;
  s_vFreeInf(&inf);
  // After any copy attempt, successful or not, the unit is reset before this function returns.
  if (eMethod == MOVINAND_METHOD_COPY) U_RESET_vReset(FALSE, FALSE);
  return bOk ? TRUE : FALSE;
}

// Fills the whole bitmap and then draws the progress text centred. The text is copied under the
// lock and converted outside it.
void U_MOVINAND_vDrawProgressScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*psWindowSpec*/) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, U_MOVINAND_PROGRESS_COLOR, &anchor, static_cast<U32>(pBitmap->pixels_wide),
                    static_cast<U32>(pBitmap->pixels_high));
  // Twice the message size plus two leaves room for the wide-character form.
  char acText[2 * U_MOVINAND_MESSAGE_BYTES + 2] = {};
  {
    std::lock_guard<std::mutex> lock(s_messageMutex);
    std::memcpy(acText, s_cMvnMessage, sizeof s_cMvnMessage);
  }
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  if (bWide) {
    char acNarrow[U_MOVINAND_MESSAGE_BYTES];
    // The narrow text is saved first because acText becomes the conversion's destination.
    std::memcpy(acNarrow, acText, sizeof acNarrow);
    U_WSTRING_vAscii2Unicode(acText, acNarrow, sizeof acText - 2, TRUE);
  }
  U_DIALOG_vDrawDialog(pBitmap, acText,
                       bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr, nullptr,
                       nullptr, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER);
}

// Returns a copy, so the caller holds no lock while using it.
std::string U_MOVINAND_sProgressMessage() {
  std::lock_guard<std::mutex> lock(s_messageMutex);
  return s_cMvnMessage;
}

std::string U_MOVINAND_sDetailMessage() {
  std::lock_guard<std::mutex> lock(s_messageMutex);
  return s_cMvnSubMsg;
}

// Passing zText as a "%s" argument prints percent signs in it literally; longer text is truncated.
void U_MOVINAND_vSetProgressMessage(const char* zText) { s_vFormat(s_cMvnMessage, "%s", zText); }

void U_MOVINAND_vSetPause(void (*pfnPause)(TICKS)) {
  // Null restores the default L_CLOCK_Sleep.
  s_pfnPause.store(pfnPause != nullptr ? pfnPause : L_CLOCK_Sleep);
}
