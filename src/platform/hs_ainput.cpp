// Analogue-input stand-in: a reading from a file's text.
#include "platform/hs_ainput.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

ssize_t HS_AINPUT_nRead(int fd, void* pvData, size_t nBytes) {
  if (pvData == nullptr || nBytes < sizeof(uint16_t)) {
    errno = EINVAL;
    return -1;
  }
  char acText[32];
  const ssize_t n = pread(fd, acText, sizeof acText - 1, 0);
  if (n < 0) {
    return -1;
  }
  acText[n] = '\0';
  // Blanks around the number are allowed (echo ends it with a newline);
  // anything else makes the reading fail, as a device error would.
  const char* p = acText;
  while (std::isspace(static_cast<unsigned char>(*p))) {
    ++p;
  }
  unsigned long ulValue = 0;
  const char* pDigits = p;
  while (std::isdigit(static_cast<unsigned char>(*p)) && ulValue <= UINT16_MAX) {
    ulValue = ulValue * 10 + static_cast<unsigned long>(*p - '0');
    ++p;
  }
  while (std::isspace(static_cast<unsigned char>(*p))) {
    ++p;
  }
  if (p == pDigits || *p != '\0' || ulValue > UINT16_MAX || n == static_cast<ssize_t>(sizeof acText - 1)) {
    errno = EIO;
    return -1;
  }
  const uint16_t u16Value = static_cast<uint16_t>(ulValue);
  std::memcpy(pvData, &u16Value, sizeof u16Value);
  return sizeof u16Value;
}
