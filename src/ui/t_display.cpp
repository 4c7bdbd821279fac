// The display task: brings the screen up, follows the system state with the
// colour palette and the back-light level, shows a ready-made page on
// request and clears the screen at shutdown, and owns the POWER key's menu
// (Sonar, Light, Night Mode, Standby) with the standby it offers.
#include "ui/t_display.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang_texts.h"
#include "core/h_backlight.h"
#include "graphics/h_display.h"
#include "platform/u_reset.h"
#include "sonar/t_n_ping.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"
#include "ui/u_keyboard.h"

namespace {

constexpr U32 RETRY_MS = 100;                    // registrations missing at start: tried again this often
constexpr U32 FULL_BACKLIGHT = 10;               // "SBAK" in the demonstration and test states
constexpr U32 DAY_PALETTE = 1;                   // "SPAL" of the day palette
constexpr U32 KEYS_WITHOUT_DROP = 16 | 32 | 64;  // keys whose KEY_UP events are handled

// Written by this task, read in other tasks' threads once the standby and
// the menu join (the alarm task, the view task).
std::atomic<SYSTEM_STATE> s_eCurrentState{STATE_STARTUP};
bool s_bKeysRegistered = false;   // the POWER key is registered
bool s_bStateRegistered = false;  // "CCST" changes reach this mailbox
CLKBLK* s_pA2DTimer = nullptr;    // the retry timer, none when not running

// Logs the error under this file's name and the caller's line, then asks for a reset; the timer
// allocation is one of its callers.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// The palette and back-light rules of a system state.
void s_vApplyState(SYSTEM_STATE eState) {
  // The state is stored before the palette work, so the view and alarm tasks see the new state at
  // once; in the default case only the palette changes and "SBAK" and "SPAL" keep their values.
  s_eCurrentState.store(eState);
  switch (eState) {
    case STATE_POINT_OF_SALE:
      H_DATABASE_bUpdateValueU32(DBID_SBAK, FULL_BACKLIGHT, P_NORMAL);
      H_DATABASE_bUpdateValueU32(DBID_SPAL, DAY_PALETTE, P_NORMAL);
      COLOR_vSetPOSPalette();
      break;
    case STATE_INLINE_TEST:
      H_DATABASE_bUpdateValueU32(DBID_SBAK, FULL_BACKLIGHT, P_NORMAL);
      H_DATABASE_bUpdateValueU32(DBID_SPAL, DAY_PALETTE, P_NORMAL);
      COLOR_vSetStandardPalette();
      break;
    case STATE_BURN_IN:
      H_DATABASE_bUpdateValueU32(DBID_SBAK, FULL_BACKLIGHT, P_NORMAL);
      COLOR_vSetStandardPalette();
      H_DATABASE_bUpdateValueU32(DBID_SPAL, DAY_PALETTE, P_NORMAL);
      break;
    default:
      COLOR_vSetStandardPalette();
      break;
  }
}

// The keyboard task gives POWER to this mailbox only for a request that names POWER alone; with
// KEY_DOWN as the wanted edge, that task drops POWER's releases rather than passing them on.
bool s_bRegisterKeys() {
  return U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_POWER, KEY_DOWN, FALSE, FALSE, CURSOR_4,
                                  REGISTER_CONTRAST) == TRUE;
}

// Registers for "CCST" changes and applies the state it holds now.
bool s_bRegisterState() {
  // A refused registration returns false, so the retry timer tries again; a failed fetch still
  // counts as registered, and the state then arrives later as a "CCST" change.
  if (!H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_DISPLAY, TRUE, FALSE, FALSE)) return false;
  U32 u32State = 0;
  if (H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) {
    s_vApplyState(static_cast<SYSTEM_STATE>(u32State));
  }
  return true;
}

// One timer for both registrations, started at most once.
void s_vStartRetryTimer() {
  // The timer repeats every RETRY_MS and signals SEMA_TIMER_DISPLAY1, which the main loop turns
  // into a call to s_vRetryRegistrations.
  if (s_pA2DTimer != nullptr) return;
  s_pA2DTimer = L_TIMER_Allocate();
  if (s_pA2DTimer == nullptr) s_vFatal(__LINE__, "NO TIMER");
  L_TIMER_Start(s_pA2DTimer, RETRY_MS, RETRY_MS, SEMA_TIMER_DISPLAY1);
}

void s_vRetryRegistrations() {
  // Each registration is tried only while it is missing, because every key request adds one more
  // node to the key's list in the keyboard task.
  if (!s_bKeysRegistered) s_bKeysRegistered = s_bRegisterKeys();
  if (!s_bStateRegistered) s_bStateRegistered = s_bRegisterState();
  // The timer is stopped and released only once both have succeeded; clearing the pointer lets
  // s_vStartRetryTimer start a new one later.
  if (s_bKeysRegistered && s_bStateRegistered && s_pA2DTimer != nullptr) {
    L_TIMER_Stop(s_pA2DTimer);
    L_TIMER_Release(s_pA2DTimer);
    s_pA2DTimer = nullptr;
  }
}

void s_vStart() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_DISPLAY_vMain", static_cast<long>(::syscall(SYS_gettid)));
  H_DISPLAY_vInitScreen(M_DISPLAY);
  // A true return is taken as the "TDSP" entry being held by another task, and that is fatal.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TDSP, M_DISPLAY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Display Task Maibox");
  }
  // Either failure starts the one shared timer; the second call finds it running and returns.
  s_bKeysRegistered = s_bRegisterKeys();
  if (!s_bKeysRegistered) s_vStartRetryTimer();
  s_bStateRegistered = s_bRegisterState();
  if (!s_bStateRegistered) s_vStartRetryTimer();
  // No page is on display yet: the entry holds none.
  if (H_DATABASE_bUpdateEverythingVoidPointer(DBID_DSFB, nullptr, P_NORMAL, D_POINTER, nullptr,
                                              DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Screen Frame Buffer Pointer");
  }
  H_DATABASE_bUpdateEverythingU32(DBID_SPAL, DAY_PALETTE, P_DEFAULT_SETTING, D_UNKNOWN, Color_Palette,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_CZLV, 1, P_DEFAULT_SETTING, D_UNKNOWN, Zoom_Level, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SICE, MODEL_bIceModel() ? TRUE : FALSE, P_DEFAULT_SETTING, D_UNKNOWN,
                                  Ice_Fishing_Mode, DB_NEVER_STALE);
  // Standby starts off; s_vKeyChange reads "CSBM" on every key to decide whether keys are
  // swallowed.
  H_DATABASE_bUpdateValueU32(DBID_CSBM, FALSE, P_NORMAL);
  // Last: the start-up task starts the view task only after this.
  L_SEMA_Signal(SEMA_DISPINIT_COMPLETE);
}

// --- the POWER key's menu -----------------------------------------------------------------

enum POWER_KEY_MENU_ITEMS : U32 {
  // The enum values are used in three ways: as positions in s_aMenuItemList, as item ids, and as
  // indices into s_aLabels in T_DISPLAY_vDrawLayer.
  PwrMnu_Sonar_Control = 0,
  PwrMnu_Backlight_Adj = 1,
  PwrMnu_Contrast_Adj = 2,
  PwrMnu_Standby = 3,
  PwrMnu_Last_Item = 4,
};

constexpr U32 kMenuKeys = 0xFF8E;  // every bit but POWER, CURSOR, 32 and 64
// These keys are registered a second time with repeat TRUE, so holding them repeats.
constexpr U32 kRepeatKeys = 32 | 64 | KEY_CURSOR;
// Releasing with this mask drops the menu's or the standby's capture and leaves the POWER
// registration from s_vStart in place.
constexpr U32 kAllButPower = 0xFFFE;
// With four items, rows is always 4 and the list never scrolls, but the cursor code keeps the
// scrolling rules.
constexpr U32 kMaxRows = 6;
// A marker meaning no palette has been recorded yet; it matches neither DAY_PALETTE (1) nor
// kNightPalette (3).
constexpr U32 kNoPaletteSeen = 100;
constexpr U32 kNightPalette = 3;

// Each pair of arrays is parallel: choice i shows text i and writes value i.
LANGUAGE_TEXT const s_paOnOffChoices[] = {Off, On};
LANGUAGE_TEXT const s_paBackgroundColorChoices[] = {Off, On};
const U32 s_aOnOffValues[] = {0, 1};
const U32 s_aBackgroundColorValues[] = {DAY_PALETTE, kNightPalette};

// The menu's state: read and written by this task (keys), the view task
// (drawing) and the alarm task (standby), always under s_menuLock.
std::recursive_mutex s_menuLock;
U32 s_aMenuItemList[PwrMnu_Last_Item] = {0, 1, 2, 3};
U32 s_u32MenuItemCount = PwrMnu_Last_Item;
U32 s_u32ActiveMenuIndex = 0;
U32 s_u32TopMenuIndex = 0;
// Set by T_DISPLAY_vDrawLayer on each draw and read by s_vCursor to know when a step south must
// scroll.
U32 s_u32BottomMenuIndex = 0;
U32 s_eActiveMenuItem = PwrMnu_Sonar_Control;
bool s_bContrastMenuDisplayed = false;
// Set by any back-light change made while the menu is open; on closing, the level saved at POWER
// is restored only if this is still false.
bool s_bBacklightChanged = false;
U32 u32PaletteSaved = kNoPaletteSeen;
M_SELECTION_BOX_PARAMETERS s_sSonarOnOffParams{};
M_SELECTION_BOX_PARAMETERS s_sBoxParameters{};

void s_vGood() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void s_vBad() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }
void s_vRedraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// Every key but POWER to this mailbox: the menu's or the standby's capture.
void s_vCaptureKeys() {
  // KEY_CHANGE asks for both edges. In the keyboard task, a new registration goes in front of
  // every other registration of equal or lower rank, so this mailbox becomes the owner of those
  // keys.
  U_KEYBOARD_bRegisterKeys(M_DISPLAY, kMenuKeys, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST);
  U_KEYBOARD_bRegisterKeys(M_DISPLAY, kRepeatKeys, KEY_CHANGE, TRUE, FALSE, CURSOR_4, REGISTER_CONTRAST);
}

void s_vCloseMenu() {
  // Removing the layer and then signalling a redraw is what takes the menu off the screen.
  U_KEYBOARD_bUnregisterKeys(M_DISPLAY, kAllButPower);
  U_VIEW_bUnRegisterLayer(CONTRAST_LAYER);
  s_bContrastMenuDisplayed = false;
  s_vRedraw();
}

void s_vOpenMenu() {
  s_vCaptureKeys();
  U_VIEW_bRegisterLayer(T_DISPLAY_vDrawLayer, CONTRAST_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  s_bContrastMenuDisplayed = true;
  // Opening always highlights the first row at the top; the caller holds s_menuLock, so the view
  // task's draw sees the whole reset.
  s_u32ActiveMenuIndex = 0;
  s_u32TopMenuIndex = 0;
  s_vRedraw();
  s_bBacklightChanged = false;
}

U32 s_u32Fetch(FOURCHARID id, U32 u32Default) {
  U32 u = u32Default;
  BOOLEAN bValid = FALSE;
  // The default is returned both when the fetch fails and when the stored value is marked invalid;
  // for example, an unset "SSEN" reads as 1.
  if (!H_DATABASE_bFetchU32(id, &u, &bValid, nullptr) || !bValid) return u32Default;
  return u;
}

// The index of a value among a choice's values; 0 when it is none of them.
U32 s_u32IndexOf(const U32 (&aValues)[2], U32 u32Value) {
  for (U32 i = 0; i < 2; ++i) {
    if (aValues[i] == u32Value) return i;
  }
  return 0;
}

// A step to the next (bUp) or previous choice of a two-choice entry.
bool s_bStepChoice(FOURCHARID id, const U32 (&aValues)[2], U32 u32Default, bool bUp) {
  // Example with "SPAL" equal to 1: k is 0, so a step right writes 3 and a step left is refused.
  // At 3, k is 1 and 1 + 1 >= 2 refuses a step right. A value that is in neither slot counts as
  // index 0.
  const U32 k = s_u32IndexOf(aValues, s_u32Fetch(id, u32Default));
  if (bUp ? k + 1 >= 2 : k == 0) return false;
  H_DATABASE_bUpdateValueU32(id, aValues[bUp ? k + 1 : k - 1], P_NORMAL);
  return true;
}

// Right or left on the highlighted item; false when refused.
bool s_bSide(bool bRight) {
  // s_eActiveMenuItem has been set from the highlighted row by s_vCursor; a false return gives the
  // bad click there.
  switch (s_eActiveMenuItem) {
    case PwrMnu_Sonar_Control:
      return s_bStepChoice(DBID_SSEN, s_aOnOffValues, 1, bRight);
    case PwrMnu_Backlight_Adj:
      if (!H_BACKLIGHT_bChange(bRight ? 1 : -1)) return false;
      s_bBacklightChanged = true;
      return true;
    case PwrMnu_Contrast_Adj:
      return s_bStepChoice(DBID_SPAL, s_aBackgroundColorValues, DAY_PALETTE, bRight);
    case PwrMnu_Standby:
      if (!bRight) return false;
      // T_DISPLAY_vStandbyMode closes the menu itself. It takes s_menuLock again while
      // s_vKeyChange still holds it, which works only because the mutex is recursive.
      T_DISPLAY_vStandbyMode(TRUE);
      return true;
    default:
      return false;
  }
}

void s_vCursor(const MSG_KEY_CHANGE* pKey) {
  // Releases move nothing and click nothing; among the other states, only KEY_DOWN clicks.
  if (pKey->state == KEY_UP) return;
  const U32 n = s_u32MenuItemCount;
  bool bDone = true;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      if (s_u32ActiveMenuIndex == 0) {
        // Wrapping from the first row to the last puts the last row at the bottom of the window;
        // for example, with 8 items the top becomes 2, and with 4 it becomes 0.
        s_u32ActiveMenuIndex = n - 1;
        s_u32TopMenuIndex = n > kMaxRows ? n - kMaxRows : 0;
      } else {
        // Stepping above the top visible row scrolls the window up by one first.
        if (s_u32ActiveMenuIndex == s_u32TopMenuIndex) --s_u32TopMenuIndex;
        --s_u32ActiveMenuIndex;
      }
      break;
    case CURSOR_SOUTH:
      if (s_u32ActiveMenuIndex + 1 >= n) {
        s_u32ActiveMenuIndex = 0;
        s_u32TopMenuIndex = 0;
      } else {
        // s_u32BottomMenuIndex comes from the last draw; stepping below it scrolls down by one.
        if (s_u32ActiveMenuIndex == s_u32BottomMenuIndex) ++s_u32TopMenuIndex;
        ++s_u32ActiveMenuIndex;
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      s_eActiveMenuItem = s_aMenuItemList[s_u32ActiveMenuIndex];
      bDone = s_bSide(pKey->cursor == CURSOR_EAST);
      break;
    default:
      bDone = false;
      break;
  }
  if (bDone) {
    if (pKey->state == KEY_DOWN) s_vGood();
    s_vRedraw();
  } else if (pKey->state == KEY_DOWN) {
    s_vBad();
  }
}

// A key event (CMD_ID_KEY_CHANGE).
void s_vKeyChange(const MSG_KEY_CHANGE* pKey) {
  // The whole event is handled under the lock, so the draw and the standby calls never see the
  // menu half changed.
  std::lock_guard<std::recursive_mutex> lock(s_menuLock);
  const bool bPointOfSale = s_eCurrentState.load() == STATE_POINT_OF_SALE;
  const bool bStandby = s_u32Fetch(DBID_CSBM, FALSE) == TRUE;
  // In the point-of-sale state "CKCK" follows the key's edge, except for non-POWER keys during
  // standby, which are ignored there too.
  if (bPointOfSale && !(bStandby && pKey->key != KEY_POWER)) {
    H_DATABASE_bUpdateValueU32(DBID_CKCK, pKey->state == KEY_DOWN ? TRUE : FALSE, P_NORMAL);
  }
  if (pKey->state == KEY_UP && (pKey->key & KEYS_WITHOUT_DROP) == 0) return;
  // In standby, POWER both leaves standby and still clicks; no other key reaches the menu.
  if (bStandby) {
    if (pKey->key == KEY_POWER) {
      T_DISPLAY_vStandbyMode(FALSE);
      if (pKey->state == KEY_DOWN) s_vGood();
    }
    return;  // every other key is swallowed without a click
  }
  if (s_bContrastMenuDisplayed) {
    // POWER and EXIT act as back: from a lower row the first press returns to row 0, and a press
    // on row 0 closes the menu.
    if (pKey->key == KEY_POWER || pKey->key == KEY_EXIT) {
      if (pKey->state != KEY_DOWN) return;
      s_vGood();
      if (s_u32ActiveMenuIndex != 0) {
        s_u32ActiveMenuIndex = 0;
        s_u32TopMenuIndex = 0;
        s_vRedraw();
      } else {
        s_vCloseMenu();
        // Restores the level saved when POWER opened the menu, unless the light row or a palette
        // change altered it in the meantime.
        if (!s_bBacklightChanged) H_BACKLIGHT_vRestore();
      }
    } else if (pKey->key == KEY_CURSOR) {
      s_vCursor(pKey);
    } else if (pKey->state == KEY_DOWN) {
      s_vBad();
    }
    return;
  }
  if (pKey->key == KEY_POWER && pKey->state == KEY_DOWN) {
    s_vGood();
    // The level is saved on every POWER press, whether or not the menu then opens.
    H_BACKLIGHT_vSave();
    if (bPointOfSale || s_u32Fetch(DBID_SQCD, FALSE) == TRUE) s_vOpenMenu();
  }
}

// --- drawing the menu ---------------------------------------------------------------------

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }
U32 s_u32Width(const FONT_DEF* pFont, const char* z) {
  return z != nullptr ? G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z)) : 0u;
}
const char* s_pText(LANGUAGE_TEXT p) { return p[nCurrentLanguage()]; }
void s_vText(BITMAP* b, U32 slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  POINT pt = {x, y};
  G_STRING_vPut(b, s_color(slot), &pt, pFont, reinterpret_cast<const U8*>(z));
}
bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() == TRUE; }

// "%2d" of a level in the language's text form.
void s_vLevel(char* pDest, U32 u32Size, S32 n) {
  char a[16] = {};
  std::snprintf(a, 8, "%2d", static_cast<int>(n));
  U_WSTRING_vReplaceNarrowWithWide(a);
  U_MENU_vCopyText(pDest, u32Size, a);
}

// Every message is returned to the memory pool at the end, whatever its command, including those
// ignored.
void s_vHandle(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      H_DISPLAY_vPowerDown();
      break;
    case CMD_ID_NEW_DATA: {
      const auto* pNew = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      if (!pNew->bValid) break;  // a value given up is no change
      if (pNew->FourCharId == DBID_CCST) {
        s_vApplyState(static_cast<SYSTEM_STATE>(pNew->dbValue.u32Val));
      } else if (pNew->FourCharId == DBID_SBAK) {
        H_BACKLIGHT_vChangeIntensity(pNew->dbValue.u32Val);
      }
      break;
    }
    case CMD_ID_RESET_POS:
      // Full back-light only in the point-of-sale state; in every state the menu closes under the
      // lock and the palette goes back to day.
      if (s_eCurrentState.load() == STATE_POINT_OF_SALE) {
        H_DATABASE_bUpdateValueU32(DBID_SBAK, FULL_BACKLIGHT, P_NORMAL);
      }
      {
        std::lock_guard<std::recursive_mutex> lock(s_menuLock);
        if (s_bContrastMenuDisplayed) s_vCloseMenu();
      }
      H_DATABASE_bUpdateValueU32(DBID_SPAL, DAY_PALETTE, P_NORMAL);
      break;
    case CMD_ID_DISPLAY_SCREEN: {
      BITMAP* pBitmap = reinterpret_cast<MSG_DISPLAY_SCREEN*>(pMsg)->pBitmap;
      // A null bitmap is skipped; otherwise only its header is freed after it has been shown.
      if (pBitmap != nullptr) {
        H_DISPLAY_vDisplayBitmap(pBitmap);
        G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
      }
      break;
    }
    case CMD_ID_KEY_CHANGE:
      s_vKeyChange(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_RUN_SYSTEM:
      U_PALETTE_vRegisterMenuItem();
      break;
    default:
      break;
  }
  H_MEMORY_vDumpMail(&pMsg->msghdr);
}

}  // namespace

void T_DISPLAY_vMain(void) {
  s_vStart();
  static const SEMA s_aWaitList[] = {SEMA_MBOX_DISPLAY, SEMA_TIMER_DISPLAY1, SEMA_TIMER_DISPLAY2, 0};
  for (;;) {
    const SEMA sema = L_SEMA_WaitMultiple(s_aWaitList);
    // SEMA_TIMER_DISPLAY1 fires only while a registration is missing.
    if (sema == SEMA_TIMER_DISPLAY1) {
      s_vRetryRegistrations();
    } else if (sema == SEMA_MBOX_DISPLAY) {
      MSGHEADER* pMsg;
      // The mailbox is drained completely on each wake, since one signal may stand for several
      // messages.
      while ((pMsg = L_MBOX_Receive(M_DISPLAY)) != nullptr)
        s_vHandle(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
    }
  }
}

void T_DISPLAY_vStandbyMode(BOOLEAN bOn) {
  // Closing the menu first hands the keys back before standby captures them again.
  std::lock_guard<std::recursive_mutex> lock(s_menuLock);
  if (s_bContrastMenuDisplayed) s_vCloseMenu();
  if (bOn) {
    // On entry the light goes off before the sonar; on leaving, the sonar resumes before the light
    // comes back. "CSBM" is written last in both cases.
    H_BACKLIGHT_vEnableDisableBacklight(FALSE);
    T_N_PING_vSonarStandbyMode(TRUE);
    s_vCaptureKeys();
  } else {
    T_N_PING_vSonarStandbyMode(FALSE);
    H_BACKLIGHT_vEnableDisableBacklight(TRUE);
    U_KEYBOARD_bUnregisterKeys(M_DISPLAY, kAllButPower);
  }
  H_DATABASE_bUpdateValueU32(DBID_CSBM, bOn ? TRUE : FALSE, P_NORMAL);
}

void T_DISPLAY_vDrawLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  std::lock_guard<std::recursive_mutex> lock(s_menuLock);
  // The menu data is rebuilt on every draw, so the identity list and the count of 4 hold whatever
  // the key handling did before.
  s_sSonarOnOffParams = {DBID_SSEN, s_paOnOffChoices, nullptr, s_aOnOffValues, 0, 2};
  s_sBoxParameters = {DBID_SPAL, s_paBackgroundColorChoices, nullptr, s_aBackgroundColorValues, 0, 2};
  for (U32 i = 0; i < PwrMnu_Last_Item; ++i) s_aMenuItemList[i] = i;
  s_u32MenuItemCount = PwrMnu_Last_Item;
  // The modulo keeps the lookup inside the four items.
  s_eActiveMenuItem = s_aMenuItemList[s_u32ActiveMenuIndex % PwrMnu_Last_Item];
  const U32 rows = std::min(s_u32MenuItemCount - s_u32TopMenuIndex, kMaxRows);
  // Example: with top 0 and 4 items, rows is 4 and the bottom index is 3.
  s_u32BottomMenuIndex = s_u32TopMenuIndex + rows - 1;
  // E adds height for the scroll tab, which is drawn only when the window is scrolled down.
  const S32 E = s_u32TopMenuIndex > 0 ? 24 : 0;

  T_MENU_vDrawMaskBackground(pBitmap);

  const bool bWide = s_bWide();
  const FONT_DEF* pReg = bWide ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
  const FONT_DEF* pBold = bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  U32 u32Values = s_u32Width(pBold, bWide ? "\0001\0000\0\0" : "10");
  for (LANGUAGE_TEXT p : s_paBackgroundColorChoices)
    u32Values = std::max(u32Values, s_u32Width(pBold, s_pText(p)) + 4);
  const U32 u32Titles = std::max(s_u32Width(pReg, s_pText(Light)), s_u32Width(pReg, s_pText(Background)));
  // The box is at least 266 wide, and wider when a title or value text needs more room.
  const U32 W = std::max({266u, u32Titles + 14, u32Values + 12,
                          u32Values + std::max(s_u32Width(pReg, s_pText(Standby)), u32Titles)});
  const S32 w = static_cast<S32>(W);
  const S32 h = static_cast<S32>(pBitmap->pixels_high);
  // Centres the box and shifts it by half the info origin; for example, with origin 0 and W 266,
  // x0 is (784 - 266) / 2 = 259.
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin() / 2 + (800 - 16 - W) / 2);
  const S32 R = static_cast<S32>(rows);
  // The box grows up from the bitmap's bottom at 54 per row; with h 480, four rows and E 0, the
  // frame's top is at 480 - 2 - 216 = 262.
  U_MENU_vSlotFrame(pBitmap, 32, x0 + 7, h - 2 - 54 * R - E, w + 2, 54 * R + E + 4);
  U_MENU_vSlotFill(pBitmap, 237, x0 + 8, h - 1 - 54 * R - E, w, 54 * R + E + 2);
  U_MENU_vSlotLine(pBitmap, 236, x0 + 8, 479, x0 + 7 + w, 479);
  if (E != 0) {
    POINT a = {x0 + 8, h - 1 - 54 * R - E};
    T_MENU_vDrawMoreDownTab(pBitmap, &a, W, TRUE,
                            s_u32BottomMenuIndex + 1 < s_u32MenuItemCount ? TRUE : FALSE, FALSE, FALSE);
  }

  static const LANGUAGE_TEXT s_aLabels[] = {Sonar, Light, Night_Mode, Standby};
  const S32 left = x0 + 8;
  for (U32 j = 0; j < rows; ++j) {
    const U32 i = s_u32TopMenuIndex + j;
    const U32 item = s_aMenuItemList[i];
    // With h 480, row 0 has its lower edge at 425 and row 1 at 371, so later rows sit higher.
    const S32 y = h - 1 - 54 * static_cast<S32>(j + 1);  // the row's lower edge
    char aValue[40] = {};
    M_PROGRESS_BAR_PARAMETERS bar{};
    U32 u32Choice = 0;
    switch (item) {
      case PwrMnu_Sonar_Control: {
        U32 u = s_u32Fetch(DBID_SSEN, 1);
        // An out-of-range "SSEN" is written back as 1 and shown as On.
        if (u >= 2) {
          u = 1;
          H_DATABASE_bUpdateValueU32(DBID_SSEN, 1, P_NORMAL);
        }
        u32Choice = s_u32IndexOf(s_aOnOffValues, u);
        U_MENU_vCopyText(aValue, sizeof aValue, s_pText(s_paOnOffChoices[u32Choice]));
        s_sSonarOnOffParams.CurSelection = static_cast<U8>(u32Choice);
        break;
      }
      case PwrMnu_Backlight_Adj: {
        // The level is capped at 10. Wide languages show it one higher (1 to 11) and have no Dim
        // text, while narrow ones show Dim at 0.
        const U32 u = std::min(s_u32Fetch(DBID_SBAK, 10), 10u);
        if (!bWide && u == 0) {
          U_MENU_vCopyText(aValue, sizeof aValue, s_pText(Dim));
        } else {
          s_vLevel(aValue, sizeof aValue, static_cast<S32>(u) + (bWide ? 1 : 0));
        }
        bar.FourCharId = DBID_SBAK;
        bar.minValue.u32Val = 0;
        bar.maxValue.u32Val = 10;
        bar.stepValue.u32Val = 1;
        bar.pCtrlTextLeft = bWide ? nullptr : Dim;
        s_vLevel(bar.minString, sizeof bar.minString, bWide ? 1 : 0);
        s_vLevel(bar.maxString, sizeof bar.maxString, bWide ? 11 : 10);
        u32Choice = u;
        break;
      }
      case PwrMnu_Contrast_Adj: {
        const U32 u = s_u32Fetch(DBID_SPAL, DAY_PALETTE);
        // The first draw only records the palette; a later change, made by a step on the Night
        // Mode row, sets the back-light once and records the new value.
        if (u32PaletteSaved == kNoPaletteSeen) u32PaletteSaved = u;
        if (u != u32PaletteSaved) {
          // The level follows the palette: full by day, 6 at night.
          H_BACKLIGHT_bChange(-10);
          H_BACKLIGHT_bChange(u == DAY_PALETTE ? 10 : 6);
          // Marking the change keeps the new level when the menu closes.
          s_bBacklightChanged = true;
          u32PaletteSaved = u;
        }
        u32Choice = s_u32IndexOf(s_aBackgroundColorValues, u);
        U_MENU_vCopyText(aValue, sizeof aValue, s_pText(s_paBackgroundColorChoices[u32Choice]));
        s_sBoxParameters.CurSelection = static_cast<U8>(u32Choice);
        break;
      }
      default:
        break;
    }
    // The highlighted row shows its label above its control.
    const bool bHighlighted = i == s_u32ActiveMenuIndex && item != PwrMnu_Standby;
    s_vText(pBitmap, 69, left + 11, y + (bHighlighted ? 32 : 20), pReg, s_pText(s_aLabels[item]));
    if (i == s_u32ActiveMenuIndex) {
      U_MENU_vSlotFrame(pBitmap, 241, left, y, w, 54);
      U_MENU_vSlotFrame(pBitmap, 241, left + 1, y + 1, w - 2, 52);
      U_MENU_vSlotFrame(pBitmap, 241, left + 2, y + 2, w - 4, 50);
      switch (item) {
        case PwrMnu_Sonar_Control:
        case PwrMnu_Contrast_Adj: {
          // The selection box is at least 136 wide, or the value width plus 4.
          const U32 u32Sel = std::max(u32Values + 4, 136u);
          const M_SELECTION_BOX_PARAMETERS& s =
              item == PwrMnu_Sonar_Control ? s_sSonarOnOffParams : s_sBoxParameters;
          U_MENU_vDrawControlSelectionBox(pBitmap, {left + (w - static_cast<S32>(u32Sel)) / 2, y + 4},
                                          s.CurSelection, &s, u32Sel, 24, s_color(65));
          break;
        }
        case PwrMnu_Backlight_Adj: {
          DB_DATA_TYPE v{};
          v.u32Val = u32Choice;
          U_MENU_vDrawControlProgressBar(pBitmap, {left + (w - 132) / 2, y + 2}, v, &bar, DF_UNSIGNED32, 132,
                                         24);
          break;
        }
        default:
          U_MENU_vDrawControlAction(pBitmap, {left, y + 1}, 0, W - 1, 54);
          break;
      }
    } else {
      // Testing two bytes treats a value as empty only when both the narrow end and a zero unit
      // apply; the Standby row's empty value draws nothing.
      if (aValue[0] != 0 || aValue[1] != 0) {
        s_vText(pBitmap, 241, left + w - 10 - static_cast<S32>(s_u32Width(pBold, aValue)), y + 20, pBold,
                aValue);
      }
      // The last visible row takes a different line colour from the separators above it.
      U_MENU_vSlotLine(pBitmap, j + 1 < rows ? 236 : 238, left + 1, y, left + w - 2, y);
    }
  }
  char aNotice[120];
  // Drawn on every draw, after all the rows.
  U_MENU_vCopyText(aNotice, sizeof aNotice, s_pText(Press_and_hold_POWER_to_turn_unit_Off));
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, aNotice);
}
