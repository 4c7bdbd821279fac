// Key injection: native input-event records written into the keypad FIFO
// of a scratch root (dev/input/event6), as the unit's key-reading thread
// reads them from the keypad device.
#pragma once

#include <string>
#include <vector>

#include "kernel/l_types.h"
#include "ui/dd_keyboard.h"

// One input-event record: type 1 (a key) with the key's input code, value 1
// pressed or 0 released, as the native bytes of the record.
std::vector<U8> SUPPORT_keyRecord(DKEY key, bool bDown);
// The same for any type, code and value (records the reader must pass over).
std::vector<U8> SUPPORT_inputRecord(U16 u16Type, U16 u16Code, S32 s32Value);

// The writing end of a scratch root's keypad FIFO.
class SUPPORT_Keypad {
 public:
  // Opens sRoot's FIFO for writing once the unit's reader holds it open
  // (waits at most 5 s for that); bOpen() tells whether it did.
  explicit SUPPORT_Keypad(const std::string& sRoot);
  ~SUPPORT_Keypad();
  SUPPORT_Keypad(const SUPPORT_Keypad&) = delete;
  SUPPORT_Keypad& operator=(const SUPPORT_Keypad&) = delete;

  bool bOpen() const { return m_fd >= 0; }
  // Writes the key's record; false when the write fails.
  bool bPress(DKEY key) { return bWrite(SUPPORT_keyRecord(key, true)); }
  bool bRelease(DKEY key) { return bWrite(SUPPORT_keyRecord(key, false)); }
  // Presses or releases the key and waits (5 s at most) until a scan of the
  // running key layer has seen it; false when it was not seen.
  bool bSet(DKEY key, bool bDown);
  // Presses the key until a scan has seen it, then releases it likewise.
  bool bTap(DKEY key) { return bSet(key, true) && bSet(key, false); }
  // Writes the bytes as they stand (a record in parts, several records).
  bool bWrite(const std::vector<U8>& bytes);

 private:
  int m_fd = -1;
};
