// The map storage's state.
#include "core/u_movinand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "core/h_memory.h"
#include "core/u_file.h"
#include "platform/h_hostpath.h"

namespace {

// Each signature is exactly this many bytes and is compared with no terminator, so a file must
// supply all 25 bytes to match.
constexpr size_t SIGNATURE_BYTES = 25;

struct SIGNATURE_ROW {
  const char* zSignature;  // the first 25 bytes of the file
  MOVINAND_STATE eState;
};
// Maps the first 25 bytes of the file to a state; a file whose bytes match no row gives
// MOVINAND_STATE_INCOMPLETE.
constexpr SIGNATURE_ROW s_aSignatures[] = {
    {"MOVINAND_SIGNATURE_ZELVID", MOVINAND_STATE_ZELVID},
    {"MOVINAND_SIGNATURE_LNTMAP", MOVINAND_STATE_LINTORA},
    {"MOVINAND_SIGNATURE_NVBMAP", MOVINAND_STATE_NVB},
};

// The view task (burn-in banner) and the navigation task may ask at once:
// the first answer is read once under the lock and kept.
std::mutex s_mutex;
// Set by the first U_MOVINAND_eGetMovinandState call and cleared only by U_MOVINAND_vForget; both
// touch it under s_mutex.
bool s_bCheckedMoviNANDState = false;
MOVINAND_STATE s_eState = MOVINAND_STATE_BLANK;

MOVINAND_STATE s_eReadState(U32 u32DeviceId) {
  // No directory name is treated like no file: a blank storage.
  char* pDir = U_FILE_psCreateDeviceName("mvn", static_cast<int>(u32DeviceId));
  if (pDir == nullptr) return MOVINAND_STATE_BLANK;
  const std::string sPath = std::string(pDir) + "movinand.sig";
  // The name is already copied into sPath, so the heap block can be freed before the open.
  H_MEMORY_vFree(pDir);
  const int fd = ::open(H_HOSTPATH_sMap(sPath.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return MOVINAND_STATE_BLANK;
  char acRead[SIGNATURE_BYTES] = {};
  size_t nHave = 0;
  // read may return fewer bytes than asked, so the loop keeps reading until 25 bytes are held or
  // the file ends or fails.
  while (nHave < SIGNATURE_BYTES) {
    const ssize_t n = ::read(fd, acRead + nHave, SIGNATURE_BYTES - nHave);
    if (n <= 0) break;
    nHave += static_cast<size_t>(n);
  }
  ::close(fd);
  for (const SIGNATURE_ROW& row : s_aSignatures) {
    // A file shorter than 25 bytes matches no row: 10 bytes read gives MOVINAND_STATE_INCOMPLETE,
    // not blank.
    if (nHave == SIGNATURE_BYTES && std::memcmp(acRead, row.zSignature, SIGNATURE_BYTES) == 0)
      return row.eState;
  }
  return MOVINAND_STATE_INCOMPLETE;
}

}  // namespace

MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!s_bCheckedMoviNANDState) {
    s_eState = s_eReadState(u32DeviceId);
    s_bCheckedMoviNANDState = true;
  }
  return s_eState;
}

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

void U_MOVINAND_vForget() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_bCheckedMoviNANDState = false;
}
