// Stand-ins of the buzzer, the paddle-wheel counter and the keypad.
#include "platform/hs_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

bool HS_BOARD_bIsStandIn(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void HS_BOARD_vRecordBuzzer(int fd, const char* zEvent, bool bValue, S32 s32Value) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::array<char, 96> acLine{};
  int n;
  if (bValue) {
    n = snprintf(acLine.data(), acLine.size(), "%lld.%03ld %s %d\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1'000'000, zEvent, static_cast<int>(s32Value));
  } else {
    n = snprintf(acLine.data(), acLine.size(), "%lld.%03ld %s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1'000'000, zEvent);
  }
  // One write per line on a descriptor opened for appending keeps the
  // lines whole when someone reads the record while the unit runs.
  if (n > 0 && write(fd, acLine.data(), static_cast<size_t>(n)) < 0) {
    // A record that cannot be written leaves the tone silent, as a
    // missing buzzer does.
  }
}

int HS_BOARD_nReadPulseCount(int fd, U32* pu32Count) {
  std::array<char, 32> acText{};
  ssize_t n = pread(fd, acText.data(), acText.size() - 1, 0);
  if (n <= 0) {
    return -1;
  }
  acText[static_cast<size_t>(n)] = '\0';
  char* pEnd = nullptr;
  errno = 0;
  unsigned long long ullCount = strtoull(acText.data(), &pEnd, 10);
  if (pEnd == acText.data() || errno != 0) {
    return -1;
  }
  // The device's counter is 32 bits wide and wraps; so does the stand-in's.
  *pu32Count = static_cast<U32>(ullCount);
  return 4;
}

int HS_BOARD_nOpenKeypadFifo(const char* zHostPath) {
  // A FIFO opened for reading alone waits for a writer; without blocking it
  // opens at once, and then a writing end can be opened beside it.
  const int fd = open(zHostPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  const int fdWriter = open(zHostPath, O_WRONLY | O_CLOEXEC);
  const int nFlags = fcntl(fd, F_GETFL);
  if (fdWriter < 0 || nFlags < 0 || fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) < 0) {
    if (fdWriter >= 0) close(fdWriter);
    close(fd);
    return -1;
  }
  // fdWriter stays open until the process ends: it is what keeps the reader
  // from ever seeing the FIFO without writers.
  return fd;
}
