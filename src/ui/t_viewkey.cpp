// The view-key task: VIEW and EXIT step through the views while no menu,
// dialog or editor has taken those keys; holding VIEW opens the
// view-selection menu. It also chooses the first view, keeps the current one
// across power cycles in "SVEW" and goes back to the default view on a
// return to factory defaults.
#include "ui/t_viewkey.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/u_reset.h"
#include "ui/gui.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

KEY_STATE s_eViewKeyState = KEY_UP;          // the last VIEW edge received
CLKBLK* s_pQuickViewMenuTimer = nullptr;     // the long press, on semaphore 273
bool s_bFirstViewChosen = false;             // CMD_ID_RUN_SYSTEM came
std::atomic<bool> s_bKeysRegistered{false};  // the registration is mailed

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// "CCST", or FALSE when it cannot be fetched.
bool s_bState(U32* pu32State) { return H_DATABASE_bFetchU32(DBID_CCST, pu32State, nullptr, nullptr) == TRUE; }

// "CVEW"; missing or invalid, it ends the process.
S32 s_s32CurrentView() {
  S32 s32View = NO_VIEW_PRIORITY;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchS32(DBID_CVEW, &s32View, &bValid, nullptr))
    s_vFatal(__LINE__, "T_VIEW, no CVEW item");
  if (!bValid) s_vFatal(__LINE__, "T_VIEW, CVEW invalid");
  return s32View;
}

void s_vFirstView() {
  U32 u32State = 0;
  if (!s_bState(&u32State)) {
    T_VIEW_vSetView(T_VIEWKEY_DEFAULT_VIEW);
  } else if (u32State != STATE_INLINE_TEST && u32State != STATE_DIAGNOSTIC) {
    S32 s32View = T_VIEWKEY_DEFAULT_VIEW;
    if (u32State != STATE_POINT_OF_SALE) H_DATABASE_bFetchS32(DBID_SVEW, &s32View, nullptr, nullptr);
    T_VIEW_vSetView(static_cast<LAYER_ID>(s32View));
  }
  // The keyboard task may not have published its mailbox yet.
  while (!U_KEYBOARD_bRegisterKeys(M_VIEWKEY, KEY_VIEW | KEY_EXIT, KEY_CHANGE, FALSE, FALSE, NOT_CURSOR_KEY,
                                   REGISTER_EXCLUSIVE)) {
    L_CLOCK_Sleep(T_VIEWKEY_REGISTER_RETRY_MS);
  }
  s_bKeysRegistered.store(true);
}

void s_vSaveView() {
  U32 u32State = 0;
  if (!s_bState(&u32State)) return;
  if (u32State != STATE_NORMAL_RUN && u32State != STATE_PLAYBACK && u32State != STATE_SIMULATION) return;
  const S32 s32View = s_s32CurrentView();
  if (s32View != NO_VIEW_PRIORITY) H_DATABASE_bUpdateValueS32(DBID_SVEW, s32View, P_NORMAL);
}

void s_vKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_VIEW && pKey->state == KEY_DOWN) {
    L_TIMER_Start(s_pQuickViewMenuTimer, T_VIEWKEY_LONG_PRESS_MS, 0, SEMA_TIMER_QUICK_VIEW);
    s_eViewKeyState = KEY_DOWN;
  } else if (pKey->key == KEY_VIEW && pKey->state == KEY_UP) {
    // Also after a long press: the release steps on.
    // The refresh in progress is abandoned before the new view is written:
    // marked after it, the mark could cancel the very refresh that shows
    // the new view, leaving the old one on the screen.
    L_TIMER_Stop(s_pQuickViewMenuTimer);
    s_eViewKeyState = KEY_UP;
    T_VIEW_vMarkViewChanged();
    T_VIEW_vSetNextBackgroundLayer();
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  } else if (pKey->key == KEY_EXIT && pKey->state == KEY_DOWN) {
    const LAYER_ID ePrevious = T_VIEW_ePreviousView(static_cast<LAYER_ID>(s_s32CurrentView()));
    T_VIEW_vMarkViewChanged();
    T_VIEW_vSetView(ePrevious);
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  } else if (pKey->key == KEY_EXIT && pKey->state == KEY_UP) {
    // Nothing: EXIT acts on its press.
  } else if (pKey->state != KEY_UP) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

void s_vLongPress() {
  U32 u32State = 0;
  s_bState(&u32State);
  BOOLEAN bClicks = FALSE;
  H_DATABASE_bFetchBoolean(DBID_CKCK, &bClicks, nullptr, nullptr);
  // In the shop demonstration only after a shopper pressed a key.
  if (s_eViewKeyState == KEY_DOWN && (u32State != STATE_POINT_OF_SALE || bClicks)) {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    GUI_vUnRegisterSelectViewMenu();
    GUI_vRegisterSelectViewMenu();
    U_MENU_vActivateSpecifiedHotMenu(VIRTUAL_DISPLAY_VIEW_LAYER);
  }
  L_TIMER_Stop(s_pQuickViewMenuTimer);
}

void s_vHandle(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      s_vSaveView();
      break;
    case CMD_ID_RESET_POS: {
      U32 u32State = 0;
      if (!s_bState(&u32State) || u32State != STATE_INLINE_TEST) T_VIEW_vSetView(T_VIEWKEY_DEFAULT_VIEW);
      break;
    }
    case CMD_ID_KEY_CHANGE:
      s_vKey(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_RUN_SYSTEM:
      if (!s_bFirstViewChosen) {
        s_bFirstViewChosen = true;
        s_vFirstView();
      }
      break;
    default:
      break;
  }
  H_MEMORY_vDumpMail(&pMsg->msghdr);
}

}  // namespace

BOOLEAN T_VIEWKEY_bKeysRegistered(void) { return s_bKeysRegistered.load() ? TRUE : FALSE; }

void T_VIEWKEY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  s_pQuickViewMenuTimer = L_TIMER_Allocate();
  if (s_pQuickViewMenuTimer == nullptr) s_vFatal(__LINE__, "No view key timer");
  if (H_DATABASE_bUpdateEverythingU32(DBID_TVKY, M_VIEWKEY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the View Key Task Maibox");
  }
  static const SEMA s_aWaitList[] = {SEMA_MBOX_VIEWKEY, SEMA_TIMER_QUICK_VIEW, 0};
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (fired == SEMA_TIMER_QUICK_VIEW) {
      s_vLongPress();
    } else if (fired == SEMA_MBOX_VIEWKEY) {
      MSGHEADER* pMsg;
      while ((pMsg = L_MBOX_Receive(M_VIEWKEY)) != nullptr)
        s_vHandle(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
    }
  }
}
