// The display task: brings the screen up, follows the system state with the
// colour palette and the back-light level, shows a ready-made page on
// request and clears the screen at shutdown. The POWER key's menu and the
// standby it offers come with the menu layers; until then a POWER press is
// clicked and the back-light level saved, as the closed menu does.
#include "ui/t_display.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "core/error.h"
#include "core/h_database.h"
#include "core/h_memory.h"
#include "core/model.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang_texts.h"
#include "platform/h_backlight.h"
#include "platform/h_display.h"
#include "platform/u_reset.h"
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

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// The palette and back-light rules of a system state.
void s_vApplyState(SYSTEM_STATE eState) {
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

bool s_bRegisterKeys() {
  return U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_POWER, KEY_DOWN, FALSE, FALSE, CURSOR_4,
                                  REGISTER_CONTRAST) == TRUE;
}

// Registers for "CCST" changes and applies the state it holds now.
bool s_bRegisterState() {
  if (!H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_DISPLAY, TRUE, FALSE, FALSE)) return false;
  U32 u32State = 0;
  if (H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) {
    s_vApplyState(static_cast<SYSTEM_STATE>(u32State));
  }
  return true;
}

// One timer for both registrations, started at most once.
void s_vStartRetryTimer() {
  if (s_pA2DTimer != nullptr) return;
  s_pA2DTimer = L_TIMER_Allocate();
  if (s_pA2DTimer == nullptr) s_vFatal(__LINE__, "NO TIMER");
  L_TIMER_Start(s_pA2DTimer, RETRY_MS, RETRY_MS, SEMA_TIMER_DISPLAY1);
}

void s_vRetryRegistrations() {
  if (!s_bKeysRegistered) s_bKeysRegistered = s_bRegisterKeys();
  if (!s_bStateRegistered) s_bStateRegistered = s_bRegisterState();
  if (s_bKeysRegistered && s_bStateRegistered && s_pA2DTimer != nullptr) {
    L_TIMER_Stop(s_pA2DTimer);
    L_TIMER_Release(s_pA2DTimer);
    s_pA2DTimer = nullptr;
  }
}

void s_vStart() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_DISPLAY_vMain", static_cast<long>(::syscall(SYS_gettid)));
  H_DISPLAY_vInitScreen(M_DISPLAY);
  if (H_DATABASE_bUpdateEverythingU32(DBID_TDSP, M_DISPLAY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Display Task Maibox");
  }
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
  H_DATABASE_bUpdateValueU32(DBID_CSBM, FALSE, P_NORMAL);
  // Last: the start-up task starts the view task only after this.
  L_SEMA_Signal(SEMA_DISPINIT_COMPLETE);
}

// A key event while the POWER key's menu is closed and the unit not in
// standby: only POWER presses are registered for.
void s_vKeyChange(const MSG_KEY_CHANGE* pKey) {
  const bool bPointOfSale = s_eCurrentState.load() == STATE_POINT_OF_SALE;
  if (bPointOfSale) H_DATABASE_bUpdateValueU32(DBID_CKCK, pKey->state == KEY_DOWN ? TRUE : FALSE, P_NORMAL);
  if (pKey->state == KEY_UP && (pKey->key & KEYS_WITHOUT_DROP) == 0) return;
  if (pKey->key == KEY_POWER && pKey->state == KEY_DOWN) {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    H_BACKLIGHT_vSave();
  }
}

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
      if (s_eCurrentState.load() == STATE_POINT_OF_SALE) {
        H_DATABASE_bUpdateValueU32(DBID_SBAK, FULL_BACKLIGHT, P_NORMAL);
      }
      H_DATABASE_bUpdateValueU32(DBID_SPAL, DAY_PALETTE, P_NORMAL);
      break;
    case CMD_ID_DISPLAY_SCREEN: {
      BITMAP* pBitmap = reinterpret_cast<MSG_DISPLAY_SCREEN*>(pMsg)->pBitmap;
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
    if (sema == SEMA_TIMER_DISPLAY1) {
      s_vRetryRegistrations();
    } else if (sema == SEMA_MBOX_DISPLAY) {
      MSGHEADER* pMsg;
      while ((pMsg = L_MBOX_Receive(M_DISPLAY)) != nullptr)
        s_vHandle(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
    }
  }
}
