#include "support/keys.h"

// Before the input-event header, whose key-code macros share the key
// layer's enumerator names.
#include "ui/h_keyboard.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/wait_until.h"

std::vector<U8> SUPPORT_inputRecord(U16 u16Type, U16 u16Code, S32 s32Value) {
  struct input_event ev {};
  ev.type = u16Type;
  ev.code = u16Code;
  ev.value = s32Value;
  std::vector<U8> bytes(sizeof ev);
  std::memcpy(bytes.data(), &ev, sizeof ev);
  return bytes;
}

std::vector<U8> SUPPORT_keyRecord(DKEY key, bool bDown) {
  return SUPPORT_inputRecord(1, dev_key_codes[key], bDown ? 1 : 0);
}

SUPPORT_Keypad::SUPPORT_Keypad(const std::string& sRoot) {
  const std::string sFifo = sRoot + DD_KEYBOARD_DEVICE;
  // A FIFO refuses a writer that does not wait while nobody reads it.
  SUPPORT_bWaitUntil([&] {
    m_fd = open(sFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return m_fd >= 0;
  });
  if (m_fd >= 0) fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

SUPPORT_Keypad::~SUPPORT_Keypad() {
  if (m_fd >= 0) close(m_fd);
}

bool SUPPORT_Keypad::bWrite(const std::vector<U8>& bytes) {
  size_t nDone = 0;
  while (nDone < bytes.size()) {
    const ssize_t n = write(m_fd, bytes.data() + nDone, bytes.size() - nDone);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    nDone += static_cast<size_t>(n);
  }
  return true;
}

bool SUPPORT_Keypad::bSet(DKEY key, bool bDown) {
  if (!(bDown ? bPress(key) : bRelease(key))) return false;
  const bool bSeen = SUPPORT_bWaitUntil([&] {
    BOOLEAN abFlags[DKEY_NUM_KEYS];
    DD_KEYBOARD_vGetState(abFlags);
    return (abFlags[key] != FALSE) == bDown;
  });
  // A scan under way may have copied the flags before the change: the one
  // after it has not.
  const U32 u32Scans = H_KEYBOARD_u32Scans();
  return bSeen && SUPPORT_bWaitUntil([&] { return H_KEYBOARD_u32Scans() - u32Scans >= 2; });
}
