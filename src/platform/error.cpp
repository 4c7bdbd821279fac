#include "platform/error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"
#include "platform/u_reset.h"

namespace {
// The error line is cut to fit this buffer, as the log has always held it.
constexpr size_t LINE_BYTES = 128;
constexpr U32 RT_RAISE_LINE = 514;

// Where "FATAL.LOG" is opened: a directory named by "VARNOTH_CWD" is used as
// it stands; the unit's own default lies under the scratch root.
std::string logPath() {
  std::string sPath = std::string(L_UTILS_cpGetPathnamePtr()) + "/FATAL.LOG";
  if (std::getenv("VARNOTH_CWD") != nullptr) {
    return sPath;
  }
  return H_HOSTPATH_sMap(sPath.c_str());
}

// Writes the whole buffer, continuing after a short write or an interrupt.
bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t written = write(fd, p, n);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    p += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}
}  // namespace

void ERROR_error(const char* pFilename, U32 u32LineNumber, const char* pDescription) {
  time_t now = time(nullptr);
  char errorLine[LINE_BYTES];
  std::snprintf(errorLine, sizeof errorLine, "error: %s in %s at %d%c",
                pDescription != nullptr ? pDescription : "", pFilename != nullptr ? pFilename : "",
                static_cast<int>(u32LineNumber), '\n');

  std::string sPath = logPath();
  int fd = open(sPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    fd = open(sPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd >= 0) {
    char timeLine[64];
    if (ctime_r(&now, timeLine) == nullptr) {
      timeLine[0] = '\0';
    }
    // Both lines in one write, so that two fatal errors at once do not
    // interleave; synchronised, since the process ends right after.
    std::string sEntry = std::string(timeLine) + errorLine;
    writeAll(fd, sEntry.data(), sEntry.size());
    fsync(fd);
    close(fd);
  } else {
    int nError = errno;
    log_me(" Error opening %s, Result = %d, error %d, %s", sPath.c_str(), fd, nError, std::strerror(nError));
  }
  log_me("%s", errorLine);
}

void __rt_raise() {
  ERROR_error(__FILE__, RT_RAISE_LINE, "rt_raise");
  U_RESET_vReset(FALSE, FALSE);
}
