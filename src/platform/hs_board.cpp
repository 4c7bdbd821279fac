// Stand-ins of the buzzer, the paddle-wheel counter and the keypad.
#include "platform/hs_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "kernel/l_clock.h"

bool HS_BOARD_bIsStandIn(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void HS_BOARD_vRecordBuzzer(int fd, const char* zEvent, bool bValue, S32 s32Value) {
  timespec now{};
  L_CLOCK_vNow(&now);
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

bool HS_BOARD_bReadDecimal(int fd, U64 u64Max, U64* pu64Value) {
  // Longer than any number's line: a file that fills the buffer is refused
  // rather than read in part.
  std::array<char, 32> acText{};
  const ssize_t n = pread(fd, acText.data(), acText.size(), 0);
  if (n <= 0 || n == static_cast<ssize_t>(acText.size())) {
    return false;
  }
  std::string_view sText(acText.data(), static_cast<size_t>(n));
  if (sText.ends_with("\r\n")) {
    sText.remove_suffix(2);
  } else if (sText.ends_with('\n')) {
    sText.remove_suffix(1);
  }
  const size_t iFirst = sText.find_first_not_of(" \t");
  if (iFirst == std::string_view::npos) {
    return false;
  }
  sText = sText.substr(iFirst, sText.find_last_not_of(" \t") + 1 - iFirst);
  // Digits only: from_chars takes no sign, blank or base prefix for an
  // unsigned number, and refuses one too large for 64 bits.
  U64 u64Value = 0;
  const auto [pEnd, error] = std::from_chars(sText.data(), sText.data() + sText.size(), u64Value);
  if (error != std::errc{} || pEnd != sText.data() + sText.size() || u64Value > u64Max) {
    return false;
  }
  *pu64Value = u64Value;
  return true;
}

int HS_BOARD_nReadPulseCount(int fd, U32* pu32Count) {
  U64 u64Count = 0;
  if (!HS_BOARD_bReadDecimal(fd, UINT64_MAX, &u64Count)) {
    return -1;
  }
  // The device's counter is 32 bits wide and wraps; so does the stand-in's.
  *pu32Count = static_cast<U32>(u64Count);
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
