// Setting the system clock, or recording the setting under a scratch root.
#include "kernel/h_clock.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"

void H_CLOCK_vSetSystemTime(U32 u32Seconds) {
  // Under a scratch root the seconds are written as UTC via gmtime_r, so the record does not
  // depend on the machine's time zone; 0 reads "1970-01-01 00:00:00".
  if (H_HOSTPATH_bScratchRoot()) {
    const time_t t = static_cast<time_t>(u32Seconds);
    struct tm tmUtc {};
    gmtime_r(&t, &tmUtc);
    char acWhen[32];
    std::strftime(acWhen, sizeof acWhen, "%Y-%m-%d %H:%M:%S", &tmUtc);
    // Append mode creates the record when it is missing and keeps earlier settings.
    FILE* pFile = std::fopen(H_HOSTPATH_sMap(H_CLOCK_RECORD).c_str(), "a");
    if (pFile == nullptr) {
      log_me("[%d]%s: no clock record: %s", __LINE__, __func__, std::strerror(errno));
      return;
    }
    std::fprintf(pFile, "settimeofday %u %s\n", u32Seconds, acWhen);
    std::fclose(pFile);
    return;
  }
  // The braces zero tv_usec, so the clock lands on a whole second.
  struct timeval tv {};
  tv.tv_sec = static_cast<time_t>(u32Seconds);
  // On failure the clock is left unchanged and errno's text is traced.
  if (settimeofday(&tv, nullptr) != 0) {
    log_me("[%d]%s: settimeofday refused: %s", __LINE__, __func__, std::strerror(errno));
  }
}
