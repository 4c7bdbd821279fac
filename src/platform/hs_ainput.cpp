// Analogue-input stand-in: a reading from a file's text.
#include "platform/hs_ainput.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/hs_board.h"

ssize_t HS_AINPUT_nRead(int fd, void* pvData, size_t nBytes) {
  if (pvData == nullptr || nBytes < sizeof(uint16_t)) {
    errno = EINVAL;
    return -1;
  }
  // A number with blanks around it (echo ends it with a line end);
  // anything else makes the reading fail, as a device error would.
  U64 u64Value = 0;
  if (!HS_BOARD_bReadDecimal(fd, UINT16_MAX, &u64Value)) {
    errno = EIO;
    return -1;
  }
  const uint16_t u16Value = static_cast<uint16_t>(u64Value);
  std::memcpy(pvData, &u16Value, sizeof u16Value);
  return sizeof u16Value;
}
