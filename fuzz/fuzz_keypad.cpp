// Fuzz target of the keypad reader: the input is what the keypad device
// delivers, read by the reading thread's loop from a pipe. Whatever the bytes,
// the reader must end at the end of the data, keep every flag a plain
// pressed/released value, and leave each key as the last whole key record
// of a known code and value 0 or 1 set it (a trailing chunk of a record
// changes nothing).
#include <linux/input.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/dd_keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 60000) return 0;  // what one pipe holds without a reader
  std::array<BOOLEAN, DKEY_NUM_KEYS> expected{};
  DD_KEYBOARD_vGetState(expected.data());
  for (size_t i = 0; i + sizeof(input_event) <= nSize; i += sizeof(input_event)) {
    input_event ev{};
    std::memcpy(&ev, pData + i, sizeof ev);
    if (ev.type != 1 || (ev.value != 0 && ev.value != 1)) continue;
    for (U32 k = 0; k < DKEY_NUM_KEYS; ++k) {
      if (dev_key_codes[k] == ev.code) expected[k] = ev.value == 1 ? TRUE : FALSE;
    }
  }
  int fds[2];
  if (pipe(fds) != 0) abort();
  if (nSize > 0 && write(fds[1], pData, nSize) != static_cast<ssize_t>(nSize)) abort();
  close(fds[1]);
  DD_KEYBOARD_vReadDevice(fds[0]);
  close(fds[0]);
  std::array<BOOLEAN, DKEY_NUM_KEYS> flags{};
  DD_KEYBOARD_vGetState(flags.data());
  if (flags != expected) abort();
  return 0;
}
