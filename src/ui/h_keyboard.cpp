// Key layer: scans of the driver's flags into key events with repeats.
#include "ui/h_keyboard.h"

#include <array>
#include <atomic>

#include "ui/dd_keyboard.h"

namespace {

// One key of the key layer.
struct H_KEY_STATE {
  std::atomic<KEY_STATE> state{};  // KEY_UP or KEY_DOWN (0 before the first scan); read by any thread
  CURSOR_POSITION cursor;          // the cursor key's direction; CURSOR_UP otherwise
  CURSOR_MODE c_mode;              // as the owner asked
  BOOLEAN changed;                 // an event waits to be fetched
  BOOLEAN repeat;                  // as the owner asked
  BOOLEAN accelerate;              // as the owner asked
  S32 count_down;                  // ms to the next repeat; 0: no repeat armed
  U32 acceleration_count;          // the repeat count handed out with each event
  TICKS elapsed;                   // stamp of the last repeat measurement
};

// A direction of the cursor pad and how many keys make it.
struct CURSOR_COMBINATION {
  CURSOR_POSITION direction;
  U32 u32Keys;
};

// Indexed by the mask of the pressed cursor keys: up 1, down 2, left 4,
// right 8. A mask above 10 is no direction.
// clang-format off
constexpr std::array<CURSOR_COMBINATION, 11> s_cursorTable = {{
    {CURSOR_UP, 0},          // none
    {CURSOR_NORTH, 1},       // up
    {CURSOR_SOUTH, 1},       // down
    {CURSOR_ILLEGAL, 0},     // up, down
    {CURSOR_WEST, 1},        // left
    {CURSOR_NORTH_WEST, 2},  // up, left
    {CURSOR_SOUTH_WEST, 2},  // down, left
    {CURSOR_ILLEGAL, 0},     // up, down, left
    {CURSOR_EAST, 1},        // right
    {CURSOR_NORTH_EAST, 2},  // up, right
    {CURSOR_SOUTH_EAST, 2},  // down, right
}};
// clang-format on

// The physical key of each key-layer key but the cursor.
constexpr std::array<DKEY, HKEY_CURSOR> s_driverKey = {DKEY_POWER, DKEY_MENU, DKEY_EXIT, DKEY_VIEW};

std::array<H_KEY_STATE, HKEY_NUM_KEYS> s_keyState{};
std::array<BOOLEAN, DKEY_NUM_KEYS> s_bState{};
std::atomic<S32> s_keyType{HKEY_VIEW};  // written by the navigation task
std::atomic<U32> s_u32Scans{0};         // read by any thread

void s_vArmRepeat(HKEY_ID key) {
  H_KEY_STATE& k = s_keyState[key];
  k.count_down = H_KEYBOARD_FIRST_REPEAT_MS;
  if (key == HKEY_CURSOR) {
    k.count_down = s_keyType.load() == HKEY_VIEW ? H_KEYBOARD_CURSOR_FIRST_REPEAT_MS
                                                 : H_KEYBOARD_CURSOR_MENU_FIRST_REPEAT_MS;
  }
  k.acceleration_count = 1;
  k.elapsed = H_KEYBOARD_tNow();
}

BOOLEAN H_KEYBOARD_bCheck(HKEY_ID key, bool bPressed) {
  H_KEY_STATE& k = s_keyState[key];
  if (!bPressed) {
    if (k.state == KEY_UP) return FALSE;
    k.state = KEY_UP;
    k.changed = TRUE;
    return TRUE;
  }
  if (k.state != KEY_DOWN) {
    k.state = KEY_DOWN;
    k.changed = TRUE;
    if (k.repeat) s_vArmRepeat(key);
    return TRUE;
  }
  if (!k.repeat || k.count_down == 0) return FALSE;
  const TICKS now = H_KEYBOARD_tNow();
  k.count_down -= static_cast<S32>(now - k.elapsed);  // wrap-safe difference
  k.elapsed = now;
  if (k.count_down > 0) return FALSE;
  k.count_down += H_KEYBOARD_REPEAT_MS;
  // A scan a whole period late would land the overshoot on 0, which reads
  // as "no repeat armed" and stopped the repeats of a key still held; the
  // next repeat is due at once instead.
  if (k.count_down == 0) k.count_down = -1;
  k.changed = TRUE;
  if (k.accelerate) ++k.acceleration_count;
  return TRUE;
}

BOOLEAN H_KEYBOARD_bProcCursor() {
  U32 u32Mask = 0;
  if (s_bState[DKEY_CURSOR_UP]) u32Mask |= 1;
  if (s_bState[DKEY_CURSOR_DOWN]) u32Mask |= 2;
  if (s_bState[DKEY_CURSOR_LEFT]) u32Mask |= 4;
  if (s_bState[DKEY_CURSOR_RIGHT]) u32Mask |= 8;
  const CURSOR_COMBINATION combination =
      u32Mask < s_cursorTable.size() ? s_cursorTable[u32Mask] : CURSOR_COMBINATION{CURSOR_ILLEGAL, 0};
  H_KEY_STATE& k = s_keyState[HKEY_CURSOR];
  BOOLEAN bEvent = FALSE;
  if (k.c_mode == CURSOR_4 && combination.u32Keys == 2) {
    if (k.cursor != CURSOR_ILLEGAL) {
      k.cursor = CURSOR_ILLEGAL;
      k.changed = TRUE;
      bEvent = TRUE;
    }
  } else if (combination.direction != k.cursor) {
    k.cursor = combination.direction;
    k.changed = TRUE;
    bEvent = TRUE;
  }
  if (H_KEYBOARD_bCheck(HKEY_CURSOR, u32Mask != 0)) bEvent = TRUE;
  return bEvent;
}

}  // namespace

void H_KEYBOARD_vInit(void) {
  DD_KEYBOARD_vInit();
  for (S32 key = HKEY_POWER; key < HKEY_NUM_KEYS; ++key) {
    H_KEY_STATE& k = s_keyState[static_cast<size_t>(key)];
    k.repeat = FALSE;
    k.accelerate = FALSE;
    k.c_mode = key == HKEY_CURSOR ? CURSOR_4 : NOT_CURSOR_KEY;
    k.cursor = CURSOR_UP;
    k.elapsed = 0;
    k.count_down = 0;
    k.acceleration_count = 0;
  }
  H_KEYBOARD_bProcessKeys();
  for (H_KEY_STATE& k : s_keyState) k.changed = FALSE;
}

BOOLEAN H_KEYBOARD_bProcessKeys(void) {
  DD_KEYBOARD_vGetState(s_bState.data());
  BOOLEAN bEvent = FALSE;
  for (HKEY_ID key : {HKEY_POWER, HKEY_MENU, HKEY_VIEW, HKEY_EXIT}) {
    if (H_KEYBOARD_bCheck(key, s_bState[s_driverKey[key]] != FALSE)) bEvent = TRUE;
  }
  if (H_KEYBOARD_bProcCursor()) bEvent = TRUE;
  s_u32Scans.fetch_add(1);
  return bEvent;
}

BOOLEAN H_KEYBOARD_bFetchKeyEvent(HKEY_ID* phKey, KEY_STATE* pState, U32* pu32RepeatCount,
                                  CURSOR_POSITION* pCursor) {
  for (S32 key = HKEY_POWER; key < HKEY_NUM_KEYS; ++key) {
    H_KEY_STATE& k = s_keyState[static_cast<size_t>(key)];
    if (!k.changed) continue;
    k.changed = FALSE;
    *phKey = static_cast<HKEY_ID>(key);
    *pState = k.state;
    *pu32RepeatCount = k.acceleration_count;
    *pCursor = k.cursor;
    return TRUE;
  }
  return FALSE;
}

BOOLEAN H_KEYBOARD_bIsDown(HKEY_ID hKey) {
  if (hKey < HKEY_POWER || hKey >= HKEY_NUM_KEYS) return FALSE;
  return s_keyState[hKey].state == KEY_DOWN ? TRUE : FALSE;
}

BOOLEAN H_KEYBOARD_bIsPowerPressed(void) { return DD_KEYBOARD_bPowerFlag(); }

void H_KEYBOARD_vSetupKey(HKEY_ID key, BOOLEAN bRepeat, BOOLEAN bAccelerate, CURSOR_MODE cursor_mode) {
  if (key < HKEY_POWER || key >= HKEY_NUM_KEYS) return;
  H_KEY_STATE& k = s_keyState[key];
  k.repeat = bRepeat;
  k.accelerate = bAccelerate;
  k.c_mode = cursor_mode;
  k.changed = FALSE;
  if (bRepeat) {
    s_vArmRepeat(key);
  } else {
    k.count_down = 0;
    k.acceleration_count = 0;
    k.elapsed = 0;
  }
}

void H_KEYBOARD_vSetCursorKeyMode(HKEY_ID hKey) { s_keyType.store(hKey); }

TICKS H_KEYBOARD_tNow(void) { return static_cast<TICKS>(DD_KEYBOARD_u64Now()); }

U32 H_KEYBOARD_u32Scans(void) { return s_u32Scans.load(); }
