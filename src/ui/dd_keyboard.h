// Keypad driver: a reading thread turns the input-event device's records
// into one pressed/released flag per physical key. The key layer
// (ui/h_keyboard) copies the flags at each of its scans.
#pragma once

#include <cstddef>

#include "kernel/l_types.h"

// Physical keys, the indices of the flag array.
enum DKEY : U32 {
  DKEY_POWER = 0,
  DKEY_MENU = 1,
  DKEY_EXIT = 2,
  DKEY_VIEW = 3,
  DKEY_ZOOM_IN = 4,
  DKEY_ZOOM_OUT = 5,
  DKEY_MARK = 6,
  DKEY_GOTO = 7,
  DKEY_INFO = 8,
  DKEY_CURSOR_UP = 9,
  DKEY_CURSOR_DOWN = 10,
  DKEY_CURSOR_LEFT = 11,
  DKEY_CURSOR_RIGHT = 12,
  DKEY_NUM_KEYS = 13
};

// The input key code of each physical key (the Linux input-event key
// numbering), indexed by DKEY.
extern const U16 dev_key_codes[DKEY_NUM_KEYS];

// The keypad device, opened below the scratch root when there is one.
constexpr const char* DD_KEYBOARD_DEVICE = "/dev/input/event6";

// Once only: clears the flags and starts the reading thread "keyboard";
// nothing happens while the thread exists. A missing or unreadable device
// ends the thread at once and every key reads as released.
void DD_KEYBOARD_vInit(void);
// The reading thread's entry.
void* DD_KEYBOARD_vThread(void* vptr);
// Copies the 13 flags into pbList (DKEY_NUM_KEYS entries), after the fake
// key of the "fake_key" option has had its turn.
void DD_KEYBOARD_vGetState(BOOLEAN* pbList);
// Does nothing; nothing calls it.
void DD_KEYBOARD_vPhasedScan(void);
// The POWER flag as the reading thread last set it.
BOOLEAN DD_KEYBOARD_bPowerFlag(void);

// Applies every whole input-event record at the start of the n bytes (key
// records of a known code set that key's flag; everything else is passed
// over) and returns the number of bytes used, a multiple of the record
// size. The reading thread keeps the rest for its next read, so records
// that arrive in chunks are never misread.
size_t DD_KEYBOARD_nTakeRecords(const U8* pBytes, size_t n);

// The reading thread's loop: reads fd until a read fails (one interrupted
// by a signal is repeated) or the device ends, applying each whole record
// as it completes.
void DD_KEYBOARD_vReadDevice(int fd);

// TRUE while the reading thread runs.
BOOLEAN DD_KEYBOARD_bReaderRunning(void);

// The millisecond clock of the scans and of the fake key: the kernel's
// clock (so L_CLOCK_vSetTickOffset moves it too).
U64 DD_KEYBOARD_u64Now(void);
// Test aid: from the first call on, the clock stands still at its reading
// of that moment and moves only by the milliseconds given.
void DD_KEYBOARD_vAdvanceClock(U32 u32Millis);
