// The start-up task: the order in which the first group of tasks comes up,
// the first entries of the unit, and the release of the whole system.
#include "core/t_startup.h"

#include <unistd.h>

#include <cstring>

#include "core/error.h"
#include "core/h_database.h"
#include "core/h_memory.h"
#include "core/model.h"
#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "kernel/message.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "sonar/s_detect.h"
#include "ui/u_menu.h"

std::atomic<BOOLEAN> bStartupTaskInitialized{FALSE};

namespace {

constexpr U32 kHousekeepingMs = 2000;   // the time-out sweep's period
constexpr int kNvramTries = 50;         // waits for "TNVR", 100 ms apart
constexpr PRIORITY kStartPriority = 2;  // a task runs at this level while it starts

std::atomic<SYSTEM_STATE> s_eState{STATE_NORMAL_RUN};  // the state to be started
std::atomic<BOOLEAN> s_bTransducerConnected{TRUE};
std::atomic<bool> s_bSystemStarted{false};  // the release has begun (start-up task only)
// Every released task has CMD_ID_RUN_SYSTEM in its mailbox: whatever another
// thread mails a task after seeing this comes after the release.
std::atomic<bool> s_bReleaseSent{false};
CLKBLK* s_pTimer = nullptr;  // start-up timer (76), then the 2 s tick (68)

// A fatal error ends the process after its log entry.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

bool s_bExists(FOURCHARID id) {
  DB_DATA_TYPE v{};
  return H_DATABASE_bFetch(id, &v, nullptr, nullptr) == TRUE;
}

// Starts a task briefly at the start-up level so that its own set-up runs
// ahead of this task's, then puts it back at its own level.
void s_vStartTask(TASK task) {
  if (task_disabled[task - 1]) return;
  log_me("[%d]%s: start %d %s", __LINE__, "T_STARTUP_vMain", static_cast<int>(task), str_tasks[task]);
  const PRIORITY saved = L_TASK_GetPriority(task);
  L_TASK_SetPriority(task, kStartPriority);
  L_TASK_Start(task);
  usleep(100);
  L_TASK_SetPriority(task, saved);
}

bool s_bDisabled(TASK task) { return task_disabled[task - 1] == TRUE; }

// Waits until the task has published its mailbox. A task switched off on the
// command line never does; it is not waited for.
void s_vWaitForMailbox(TASK task, FOURCHARID id) {
  if (s_bDisabled(task)) return;
  while (!s_bExists(id)) usleep(100);
}

bool s_bFetchU32(FOURCHARID id, U32* pu32Value) {
  return H_DATABASE_bFetchU32(id, pu32Value, nullptr, nullptr) == TRUE;
}

// The entry exists and holds FALSE.
bool s_bSetFalse(FOURCHARID id) {
  U32 u32Value = 0;
  return s_bFetchU32(id, &u32Value) && (u32Value & 0xFF) == 0;
}

// Detects the transducer and chooses the state from it.
SYSTEM_STATE s_eDetectAndChooseState() {
  constexpr U32 ICE_TRANSDUCER = 27;
  constexpr U32 FRESH_SERIAL = 0xFFFFFFFFu;
  U32 u32Transducer = 0;
  s_bFetchU32(H_DBIDS_Id("SSTS"), &u32Transducer);
  SYSTEM_STATE eState = STATE_NORMAL_RUN;
  if (u32Transducer == ICE_TRANSDUCER) {
    U32 u32Demo = 0;
    eState = (s_bFetchU32(DBID_SDEN, &u32Demo) && (u32Demo & 0xFF) != 0) ? STATE_PRE_POINT_OF_SALE
                                                                         : STATE_NORMAL_RUN;
  }
  bool bConnected = S_DETECT_bTransducerConnected() == TRUE;
  if (s_bSetFalse(DBID_SDEN)) bConnected = true;
  H_DATABASE_bUpdateValueU32(DBID_ITXD, bConnected ? TRUE : FALSE, P_NORMAL);
  s_bTransducerConnected.store(bConnected ? TRUE : FALSE);
  if (s_bSetFalse(DBID_SSEN) || s_bSetFalse(DBID_SDEN)) return STATE_NORMAL_RUN;
  if (u32Transducer == ICE_TRANSDUCER) return eState;
  U32 u32Serial = FRESH_SERIAL;
  s_bFetchU32(DBID_SENU, &u32Serial);
  const bool bFresh = u32Serial == FRESH_SERIAL;
  if (bFresh) bConnected = false;
  if (bConnected) return STATE_NORMAL_RUN;
  if (bFresh) {
    H_DATABASE_bUpdateValueU32(DBID_ITXD, 1, P_NORMAL);
    return STATE_BURN_IN;
  }
  if (!MODEL_bIceModel()) H_DATABASE_bUpdateValueU32(DBID_SICE, FALSE, P_NORMAL);
  return STATE_POINT_OF_SALE;
}

void s_vInit() {
  if (H_DATABASE_bUpdateEverythingU32(DBID_TTAR, M_STARTUP, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Startup Task Mailbox");
  }
  s_bTransducerConnected.store(FALSE);
  H_DATABASE_bUpdateEverythingU32(DBID_ITXD, 0xFFFFFFFFu, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  for (FOURCHARID id : {DBID_ECPM, DBID_ELPM, DBID_ENPM}) H_DATABASE_bUpdateValueU32(id, 0, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_DEFAULT_SETTING);
  H_DATABASE_bUpdateValueU32(DBID_SLNS, 0, P_DEFAULT_SETTING);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_STARTUP, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_STARTUP, TRUE, FALSE, FALSE);

  // Text is drawn from the splash on: the faces and the font set come first.
  G_TRUETYPE_bInit();
  U_FONTS_vSelectFontSet(LANGUAGE_ENGLISH);

  s_pTimer = L_TIMER_Allocate();
  if (s_pTimer == nullptr) s_vFatal(__LINE__, "NO TIMER");
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  L_TIMER_Start(s_pTimer, T_STARTUP_RELEASE_MS, 0, SEMA_TIMER_STARTUP);

  s_vStartTask(DISPTASK);
  if (!s_bDisabled(DISPTASK)) L_SEMA_Wait(SEMA_DISPINIT_COMPLETE);
  s_vStartTask(VIEWTASK);
  s_vWaitForMailbox(VIEWTASK, DBID_TVUE);
  H_DATABASE_bUpdateValueU32(DBID_CVEW, 1, P_NORMAL);

  s_vStartTask(ADCTASK);
  s_vStartTask(VIEWKEYTASK);
  s_vStartTask(NVRTASK);
  if (!s_bDisabled(NVRTASK)) {
    int nTries = 0;
    for (;;) {
      U32 u32Mbox = 0;
      BOOLEAN bValid = FALSE;
      if (H_DATABASE_bFetchU32(DBID_TNVR, &u32Mbox, &bValid, nullptr) && bValid && u32Mbox != 0) break;
      if (++nTries >= kNvramTries) s_vFatal(__LINE__, "STARTUP: Where's tNVRAM");
      usleep(100000);
    }
  }

  // The keyboard and menu tasks are started at their places, each waited
  // for until it has published its mailbox (the first menus are built
  // through the menu task). A unit that carries a serial number ("SENU")
  // then detects its transducer and takes the state that follows; until the
  // unit's identity entries and the burn-in are part of the start, any other
  // unit runs the simulator.
  s_vStartTask(KBDTASK);
  s_vWaitForMailbox(KBDTASK, DBID_TKBD);
  s_vStartTask(MENUTASK);
  s_vWaitForMailbox(MENUTASK, DBID_TMNU);
  // The main menu's own tabs; the tasks add their items to them.
  U_MENU_bRegisterTab(Views, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC);
  U_MENU_bRegisterTab(Alarms, ALARM_TAB_PRIORITY, &Alarm_icon, M_ADVANCED);
  U_MENU_bRegisterTab(Setup, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
  U_MENU_bRegisterTab(Accessories, ACCESSORY_TAB_PRIORITY, &acc_icon, M_BASIC);
  U32 u32Serial = 0;
  if (s_bFetchU32(DBID_SENU, &u32Serial) && u32Serial != 0xFFFFFFFFu) {
    s_eState.store(s_eDetectAndChooseState());
  } else {
    s_eState.store(STATE_SIMULATION);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Writes the chosen state and sends CMD_ID_RUN_SYSTEM to the 25 mailboxes.
void s_vStartSystem() {
  if (s_bSystemStarted.exchange(true)) return;
  // The trace names the state before the release is written, so whoever
  // acts on the release finds the line already there.
  log_me("[%d]%s: system state %d", __LINE__, __func__, static_cast<int>(s_eState.load()));
  H_DATABASE_bUpdateValueU32(DBID_CCST, s_eState.load(), P_NORMAL);
  for (MBOX mbox : T_STARTUP_aRunMailboxes) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
    std::memset(pMsg, 0, sizeof(*pMsg));
    pMsg->Cmd = CMD_ID_RUN_SYSTEM;
    if (L_MBOX_Send(mbox, &pMsg->msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
  }
  s_bReleaseSent.store(true);
  L_TIMER_Stop(s_pTimer);
  L_SEMA_SetPending(SEMA_TIMER_DBPOLL);
  L_TIMER_Start(s_pTimer, kHousekeepingMs, kHousekeepingMs, SEMA_TIMER_DBPOLL);
}

void s_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      if (s_pTimer != nullptr) L_TIMER_Stop(s_pTimer);
      break;
    case CMD_ID_NEW_DATA: {
      const auto* pNew = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      if (pNew->FourCharId == DBID_CCST && pNew->bValid) {
        s_eState.store(static_cast<SYSTEM_STATE>(pNew->dbValue.u32Val));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void T_STARTUP_vMain(void) {
  log_me("[%d]%s: start", __LINE__, __func__);
  s_vInit();
  bStartupTaskInitialized.store(TRUE);

  static const SEMA s_aWaitList[] = {SEMA_MBOX_STARTUP, SEMA_TIMER_DBPOLL, SEMA_TIMER_STARTUP, 0};
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (fired == SEMA_TIMER_STARTUP) {
      s_vStartSystem();
    } else if (fired == SEMA_TIMER_DBPOLL) {
      H_DATABASE_vSendAllInvalidData();
    } else if (fired == SEMA_MBOX_STARTUP) {
      MSGHEADER* pMsg;
      while ((pMsg = L_MBOX_Receive(M_STARTUP)) != nullptr) {
        s_vHandleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
        H_MEMORY_vDumpMail(pMsg);
      }
    }
  }
}

BOOLEAN T_STARTUP_bIsSonarTransducerDetected(void) {
  return s_eState.load() == STATE_BURN_IN ? TRUE : s_bTransducerConnected.load();
}

void T_STARTUP_vRemoveQuickConfigMenu(void) {
  U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_ALL_BUT_POWER);
  U_VIEW_bUnRegisterLayer(QUICK_CONFIGURE_LAYER);
  H_DATABASE_bUpdateValueU32(DBID_SRDF, FALSE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SQCD, TRUE, P_NORMAL);
}

BOOLEAN T_STARTUP_bSystemStarted(void) { return s_bReleaseSent.load() ? TRUE : FALSE; }
