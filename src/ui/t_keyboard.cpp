// The keyboard task: key ownership, key events, the POWER key's count-down,
// the orderly shutdown and the return to factory defaults.
#include "ui/t_keyboard.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "core/h_database.h"
#include "core/linux_fs.h"
#include "platform/h_memory.h"
#include "core/u_shutdown.h"
#include "graphics/g_fonts.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/h_shutdown.h"
#include "platform/u_reset.h"
#include "ui/h_keyboard.h"
#include "ui/layer_id.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

// One registration of one key: a node of that key's list, taken from the
// message heap and freed when it is removed.
struct KEY_USER {
  U32 key_ID;               // the key's bit
  KEY_USAGE usage;          // rank: the highest owns the key
  KEY_STATE state;          // the edges the owner wants
  CURSOR_MODE cursor_mode;  // how the cursor pad is reported
  BOOLEAN repeat;           // repeat while held
  BOOLEAN accelerate;       // the repeat count grows
  MBOX mailbox;             // where the events go
  U32 flag;                 // handed back in every event
  U32 u32Serial;            // made by the n-th registration (never 0)
  KEY_USER* next;           // next lower (or older) registration
};

// A key of the key layer, its bit and its list.
struct KEY_CROSS_REFERENCE {
  HKEY_ID hKey;
  U32 KeyName;
  KEY_USER** pListHead;
};

KEY_USER* s_pKeyPower = nullptr;
KEY_USER* s_pKeyView = nullptr;
KEY_USER* s_pKeyMenu = nullptr;
KEY_USER* s_pKeyExit = nullptr;
KEY_USER* s_pKeyCursor = nullptr;

// In the order of HKEY_ID: an event of key k goes through row k.
const std::array<KEY_CROSS_REFERENCE, HKEY_NUM_KEYS> s_crossKey = {{
    {HKEY_POWER, KEY_POWER, &s_pKeyPower},
    {HKEY_MENU, KEY_MENU, &s_pKeyMenu},
    {HKEY_EXIT, KEY_EXIT, &s_pKeyExit},
    {HKEY_VIEW, KEY_VIEW, &s_pKeyView},
    {HKEY_CURSOR, KEY_CURSOR, &s_pKeyCursor},
}};

// The registration each key was last set up from, by its serial (0: an
// empty list). A serial and not the node's address, since a new node may
// take a freed one's address and must still count as a new head.
std::array<U32, HKEY_NUM_KEYS> s_aConfiguredFrom{};
U32 s_u32NextSerial = 1;

// The power hold.
TICKS power_down_timer = 0;  // when POWER went down
U32 keypress_time = 0;       // the count-down's phase, 0-2

// Read by the count-down layer in the view task's thread.
std::atomic<S32> s_shutdown_message{FIRST_SHUTDOWN_MESSAGE};
char s_byteShutdownMessageBuffer[T_KEYBOARD_SHUTDOWN_TEXT_SIZE];  // view task only

CLKBLK* s_pPollTimer = nullptr;

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// --- registrations ----------------------------------------------------------

// Puts the node before the first registration of equal or lower rank, so the
// newest of equal ranks comes first.
void s_vInsert(KEY_USER** ppHead, KEY_USER* pNew) {
  KEY_USER** pp = ppHead;
  while (*pp != nullptr && (*pp)->usage > pNew->usage) pp = &(*pp)->next;
  pNew->next = *pp;
  *pp = pNew;
}

void s_vAdd(const MSG_REGISTER_FOR_KEYS* pReq, const KEY_CROSS_REFERENCE& row) {
  auto* p = static_cast<KEY_USER*>(H_MEMORY_pvMalloc(sizeof(KEY_USER)));
  std::memset(p, 0, sizeof *p);
  p->key_ID = row.KeyName;
  p->usage = pReq->usage;
  p->state = pReq->state;
  p->cursor_mode = pReq->cursor_mode;
  p->repeat = pReq->repeat;
  p->accelerate = pReq->accelerate;
  p->mailbox = pReq->mailbox;
  p->flag = pReq->flag;
  p->u32Serial = s_u32NextSerial++;
  if (s_u32NextSerial == 0) s_u32NextSerial = 1;
  s_vInsert(row.pListHead, p);
}

void T_KEYBOARD_vRegisterKey(MSG_REGISTER_FOR_KEYS* pReq) {
  // POWER only by a request that names it alone: a request for "every key"
  // must not take the power-off key from its owner.
  if (pReq->keys == KEY_POWER) {
    s_vAdd(pReq, s_crossKey[HKEY_POWER]);
  } else {
    for (HKEY_ID key : {HKEY_MENU, HKEY_VIEW, HKEY_EXIT, HKEY_CURSOR}) {
      if ((pReq->keys & s_crossKey[key].KeyName) != 0) s_vAdd(pReq, s_crossKey[key]);
    }
  }
  pReq->pass = TRUE;
  T_KEYBOARD_vReConfigure();
}

void T_KEYBOARD_vUnRegisterKey(const MSG_UNREGISTER_FOR_KEYS* pReq) {
  for (HKEY_ID key : {HKEY_POWER, HKEY_VIEW, HKEY_MENU, HKEY_EXIT, HKEY_CURSOR}) {
    if ((pReq->keys & s_crossKey[key].KeyName) == 0) continue;
    for (KEY_USER** pp = s_crossKey[key].pListHead; *pp != nullptr; pp = &(*pp)->next) {
      if ((*pp)->mailbox != pReq->mailbox) continue;
      KEY_USER* pGone = *pp;
      *pp = pGone->next;
      H_MEMORY_vFree(pGone);
      break;
    }
  }
  T_KEYBOARD_vReConfigure();
}

// --- key events ----------------------------------------------------------------

// Mails the event to the key's owner, if it wants this edge. A press that
// nobody owns gives the bad click; an unwanted edge is dropped, never passed
// to a lower registration.
void s_vRoute(HKEY_ID key, KEY_STATE state, U32 u32Count, CURSOR_POSITION cursor) {
  const KEY_USER* pHead = *s_crossKey[key].pListHead;
  if (pHead == nullptr) {
    if (state == KEY_DOWN) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  if (pHead->state != KEY_CHANGE && pHead->state != state) return;
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvMalloc(sizeof(MSG_KEY_CHANGE)));
  std::memset(pMsg, 0, sizeof *pMsg);
  pMsg->header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = pHead->key_ID;
  pMsg->state = state;
  pMsg->count = u32Count;
  pMsg->cursor = cursor;
  pMsg->flag = pHead->flag;
  // A mailbox that refuses the event leaves it with the sender.
  if (L_MBOX_Send(pHead->mailbox, &pMsg->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0) != lsSUCCESS) {
    H_MEMORY_vFree(pMsg);
  }
}

void T_KEYBOARD_vProcessPowerDown() {
  const TICKS elapsed = H_KEYBOARD_tNow() - power_down_timer;  // wrap-safe
  if (elapsed < T_KEYBOARD_POWER_PHASE_MS) {
    keypress_time = 0;
  } else if (keypress_time == 0) {
    keypress_time = 1;
    s_shutdown_message.store(FIRST_SHUTDOWN_MESSAGE);
    U_VIEW_bRegisterLayer(T_KEYBOARD_vDrawShutdownMessage, SHUTDOWN_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                          nullptr, nullptr);
    // The count-down shows at once, not at whatever redraw comes next; the
    // view task takes the registration first (its mailbox fired first).
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else if (elapsed >= 2 * T_KEYBOARD_POWER_PHASE_MS && keypress_time == 1) {
    keypress_time = 2;
    s_shutdown_message.store(SECOND_SHUTDOWN_MESSAGE);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else if (elapsed >= 3 * T_KEYBOARD_POWER_PHASE_MS && keypress_time == 2) {
    s_shutdown_message.store(LAST_SHUTDOWN_MESSAGE);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    T_KEYBOARD_vShutdown(POWER_DOWN);
  }
}

void T_KEYBOARD_vPollKeys() {
  if (H_KEYBOARD_bProcessKeys()) T_KEYBOARD_vPOSPauseCheck();
  HKEY_ID key;
  KEY_STATE state;
  U32 u32Count;
  CURSOR_POSITION cursor;
  while (H_KEYBOARD_bFetchKeyEvent(&key, &state, &u32Count, &cursor)) {
    if (key == HKEY_POWER) {
      if (state == KEY_DOWN) {
        power_down_timer = H_KEYBOARD_tNow();
      } else {
        U_VIEW_bUnRegisterLayer(SHUTDOWN_LAYER);
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
      }
    }
    s_vRoute(key, state, u32Count, cursor);
  }
  if (H_KEYBOARD_bIsDown(HKEY_POWER)) T_KEYBOARD_vProcessPowerDown();
}

// --- mail ------------------------------------------------------------------------

void s_vHandleSystemStart() {
  U_MENU_bRegisterMainActionMenu(Restore_Defaults, Setup, MENU_RESTORE_FACTORY_DEFAULTS,
                                 T_KEYBOARD_vRestoreFactoryDefaults, TRUE, M_BASIC);
  H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_KEYB, TRUE, FALSE, FALSE);
  T_KEYBOARD_vPOSSystemStart();
}

void s_vHandle(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      T_KEYBOARD_vShutdown(POWER_DOWN);
    case CMD_ID_NEW_DATA: {
      const auto* pNew = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      if (pNew->FourCharId == DBID_SMDL) {
        T_KEYBOARD_vSendResetMessages();
      } else {
        T_KEYBOARD_vPOSNotice(pNew);
      }
      break;
    }
    case CMD_ID_REGISTER_FOR_KEYS:
      T_KEYBOARD_vRegisterKey(reinterpret_cast<MSG_REGISTER_FOR_KEYS*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_FOR_KEYS:
      T_KEYBOARD_vUnRegisterKey(reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(pMsg));
      break;
    case CMD_ID_KEY_CHANGE:
      T_KEYBOARD_vPOSKeyEvent(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_INITIATE_SHUTDOWN: {
      const auto* pReq = reinterpret_cast<const MSG_INITIATE_SHUTDOWN*>(pMsg);
      if (pReq->bPowerOff && !pReq->bReset) T_KEYBOARD_vShutdown(POWER_DOWN);
      if (pReq->bReset && !pReq->bPowerOff) T_KEYBOARD_vShutdown(RESET);
      break;
    }
    case CMD_ID_RUN_SYSTEM:
      s_vHandleSystemStart();
      break;
    default:
      break;
  }
  H_MEMORY_vDumpMail(&pMsg->msghdr);
}

void s_vStart() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_KEYBOARD_vMain", static_cast<long>(::syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Keyboard Task Maibox");
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_SMDL, M_KEYB, TRUE, FALSE, FALSE);
  H_KEYBOARD_vInit();
  H_DATABASE_bUpdateEverythingU32(DBID_CKCK, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_pPollTimer = L_TIMER_Start(nullptr, T_KEYBOARD_FIRST_POLL_MS, T_KEYBOARD_POLL_MS, SEMA_TIMER_KEYB);
  if (s_pPollTimer == nullptr) s_vFatal(__LINE__, "No keyboard timer");
  H_DATABASE_bUpdateValueU32(DBID_CDSM, FALSE, P_NORMAL);
}

}  // namespace

void T_KEYBOARD_vMain(void) {
  s_vStart();
  static const SEMA s_aWaitList[] = {SEMA_MBOX_KEYB, SEMA_TIMER_KEYB, SEMA_TIMER_POS,
                                     SEMA_SERIAL_KEYBOARD_DISABLE, 0};
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (fired == SEMA_TIMER_KEYB) {
      T_KEYBOARD_vPollKeys();
    } else if (fired == SEMA_TIMER_POS) {
      T_KEYBOARD_vPOSTick();
    } else if (fired == SEMA_MBOX_KEYB) {
      MSGHEADER* pMsg;
      while ((pMsg = L_MBOX_Receive(M_KEYB)) != nullptr) s_vHandle(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
    }
    // Semaphore 106 is the demo's photo load, waited for where it is asked;
    // an answer that came too late is dropped here.
  }
}

void T_KEYBOARD_vSendKeyToFirstOther(U32 u32Key, CURSOR_POSITION cursor) {
  for (const KEY_CROSS_REFERENCE& row : s_crossKey) {
    if (row.KeyName != u32Key) continue;
    const KEY_USER* pUser = *row.pListHead;
    while (pUser != nullptr && pUser->mailbox == M_KEYB) pUser = pUser->next;
    if (pUser == nullptr) return;
    for (KEY_STATE state : {KEY_DOWN, KEY_UP}) {
      auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvMalloc(sizeof(MSG_KEY_CHANGE)));
      std::memset(pMsg, 0, sizeof *pMsg);
      pMsg->header.Cmd = CMD_ID_KEY_CHANGE;
      pMsg->key = pUser->key_ID;
      pMsg->state = state;
      pMsg->count = 1;
      pMsg->cursor = cursor;
      pMsg->flag = pUser->flag;
      if (L_MBOX_Send(pUser->mailbox, &pMsg->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0) != lsSUCCESS) {
        H_MEMORY_vFree(pMsg);
      }
    }
    return;
  }
}

void T_KEYBOARD_vReConfigure(void) {
  for (HKEY_ID key : {HKEY_MENU, HKEY_VIEW, HKEY_EXIT, HKEY_CURSOR}) {
    const KEY_USER* pHead = *s_crossKey[key].pListHead;
    const U32 u32Serial = pHead != nullptr ? pHead->u32Serial : 0;
    if (u32Serial == s_aConfiguredFrom[key]) continue;
    s_aConfiguredFrom[key] = u32Serial;
    if (pHead != nullptr) {
      H_KEYBOARD_vSetupKey(key, pHead->repeat, pHead->accelerate, pHead->cursor_mode);
    } else {
      H_KEYBOARD_vSetupKey(key, FALSE, FALSE, CURSOR_4);
    }
  }
}

void T_KEYBOARD_vSendResetMessages(void) {
  MULTI_FETCH_CONTROL_STRUCTURE control;
  std::memset(&control, 0, sizeof control);
  control.cMatch = 'T';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    const MBOX mbox = static_cast<MBOX>(control.data.u32Val);
    if (mbox == M_KEYB) continue;
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
    std::memset(pMsg, 0, sizeof *pMsg);
    pMsg->Cmd = CMD_ID_RESET_POS;
    // A 'T' entry that names no mailbox refuses the request: it stays ours.
    if (L_MBOX_Send(mbox, &pMsg->msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
  }
}

void T_KEYBOARD_vRestoreFactoryDefaults(void) {
  H_DATABASE_bUpdateEverythingU32(DBID_SDBV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  H_DATABASE_bUpdateValueU32(DBID_SBAK, bIce ? 7 : 10, P_NORMAL);
  T_KEYBOARD_vSendResetMessages();
  H_DATABASE_bUpdateValueU32(DBID_SRDF, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SCDW, FALSE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SCIW, FALSE, P_NORMAL);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_KEYBOARD_vShutdown(SHUTDOWN_TYPE eType) {
  log_me("[%d]%s: %s", __LINE__, __func__, eType == POWER_DOWN ? "power down" : "reset");
  FOURCHARID aNoKill[] = {DBID_TDSP, DBID_TKBD, 0};
  U_SHUTDOWN_vShutdown(aNoKill);
  U32 u32Display = 0;
  if (H_DATABASE_bFetchU32(DBID_TDSP, &u32Display, nullptr, nullptr)) {
    // Only acknowledged, never freed: it lives here.
    static GENERIC_MESSAGE s_msgShutdown;
    std::memset(&s_msgShutdown, 0, sizeof s_msgShutdown);
    s_msgShutdown.Cmd = CMD_ID_SHUTDOWN;
    U_SHUTDOWN_eAskTask(static_cast<MBOX>(u32Display), &s_msgShutdown, U_SHUTDOWN_TASK_WAIT_MS);
  }
  if (eType == RESET) U_RESET_vReset(TRUE, FALSE);
  for (int i = 0; i < T_KEYBOARD_RELEASE_WAITS && H_KEYBOARD_bIsPowerPressed(); ++i) {
    L_CLOCK_Sleep(T_KEYBOARD_RELEASE_WAIT_MS);
  }
  log_me("[%d]%s: power off", __LINE__, __func__);
  // What was closed since the last deferred sync (the newest points of the
  // current-track log among it) reaches the medium before the power goes.
  LS_sync_vFlushPending();
  H_SHUTDOWN_vShutdown();
}

void T_KEYBOARD_vFormatCountDown(const char* zTemplate, char cDigit, char* pOut, U32 u32Size) {
  if (u32Size < 4) return;
  std::memset(pOut, 0, u32Size);
  // Room for the text and its end: one zero byte, or a zero unit.
  const U32 u32Room = (u32Size - 2) & ~1u;
  char acDigit[2] = {cDigit, '\0'};
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // The replacement writes as much as the template asks for: give it room
    // for the whole template, then keep what fits.
    std::vector<char> work(U_WSTRING_u32w_strlen(zTemplate, TRUE) + 16, '\0');
    char* apArgs[] = {acDigit};
    U_WSTRING_vReplaceCrossHatchWithNString(zTemplate, work.data(), apArgs, 1, FALSE, TRUE);
    U_WSTRING_vw_strncpy(pOut, work.data(), u32Room, TRUE);
    return;
  }
  // Up to the place-holder, the digit, then what follows its closing brace;
  // a text without a place-holder is taken as it stands, one without a
  // closing brace ends at the digit.
  U32 n = 0;
  const char* p = zTemplate;
  while (*p != '\0' && *p != '{' && n < u32Room) pOut[n++] = *p++;
  if (*p != '{') return;
  if (n < u32Room) pOut[n++] = cDigit;
  const char* pClose = std::strchr(p, '}');
  if (pClose == nullptr) return;
  for (p = pClose + 1; *p != '\0' && n < u32Room; ++p) pOut[n++] = *p;
}

void T_KEYBOARD_vShutdownText(SHUTDOWN_MESSAGE eMessage, char* pOut, U32 u32Size) {
  const unsigned nLanguage = nCurrentLanguage();
  if (eMessage == LAST_SHUTDOWN_MESSAGE) {
    if (u32Size < 4) return;
    std::memset(pOut, 0, u32Size);
    U_WSTRING_vw_strncpy(pOut, Shutting_Down[nLanguage], (u32Size - 2) & ~1u, FALSE);
    return;
  }
  T_KEYBOARD_vFormatCountDown(Shutdown_in_seconds[nLanguage], eMessage == FIRST_SHUTDOWN_MESSAGE ? '2' : '1',
                              pOut, u32Size);
}

void T_KEYBOARD_vDrawShutdownMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*psWindowSpec*/) {
  T_KEYBOARD_vShutdownText(static_cast<SHUTDOWN_MESSAGE>(s_shutdown_message.load()),
                           s_byteShutdownMessageBuffer, sizeof s_byteShutdownMessageBuffer);
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  U_DIALOG_vDrawDialog(pBitmap, s_byteShutdownMessageBuffer, pFont, nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_CENTER);
}
