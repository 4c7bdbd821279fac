// The alarm task running as task 21 with stand-ins for the tone, view,
// keyboard and menu tasks: their mailboxes collect what it sends. Requests
// and keys are mailed as their senders mail them; a barrier waits until the
// task has handled everything mailed before.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "instruments/t_alarm.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace alarmtest {

constexpr int kWaitMs = 10000;
constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;  // a semaphore no running task uses

// A tone request as the stand-in received it.
struct TONE_REQUEST {
  TONE_SEQUENCE eTone;
  const TONE_BURST* pBurst;
  BOOLEAN bAlarm;
  long long nAtMs;  // the test clock
  bool operator==(const TONE_REQUEST& o) const { return eTone == o.eTone && pBurst == o.pBurst; }
};

// The task's time: the test clock, which the fixture turns on, so that the
// reminders' gaps are measured exactly whatever the machine's load.
inline long long NowMs() { return static_cast<long long>(L_TCLOCK_u64NowNanos() / 1000000u); }

// A raise request as a raiser builds it.
struct RAISE {
  ALARM_PRIORITY ePriority;
  const char* zText = "alarm";
  ALARM_CALLBACK* pfnCancel = nullptr;
  TONE_SEQUENCE eFirst = TONE_USE_CUSTOM;
  TONE_BURST* pFirst = nullptr;
  TONE_SEQUENCE eReminder = TONE_USE_CUSTOM;
  TONE_BURST* pReminder = nullptr;
  bool bExtended = false;
  ALARM_CALLBACK* pfnLeft = nullptr;
  ALARM_CALLBACK* pfnRight = nullptr;
};

class AlarmTask : public ::testing::Test {
 public:
  void SetUp() override {
    L_TCLOCK_vStart();
    DB_SUPPORT_vSetUp();
    BeforeStart();
    L_MBOX_DefineSema(M_ALARM, SEMA_MBOX_ALARM);
    H_DATABASE_bUpdateEverythingU32(DBID_TTON, M_TONE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
    ASSERT_EQ(L_TASK_Start(ALARMTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] {
          U32 u32 = 0;
          return H_DATABASE_bFetchU32(DBID_TALR, &u32, nullptr, nullptr) && u32 == M_ALARM;
        },
        kWaitMs));
    Barrier();
    Drain(M_VIEW);
    Drain(M_KEYB);
    Drain(M_MENU);
  }

  // Every mail sent to the alarm task before (and every key, which
  // overtakes it) has been handled once this returns.
  static void Barrier() {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = CMD_ID_RUN_SYSTEM;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_ALARM, &p->msghdr, LOW_PRIORITY, kAckSema, kWaitMs), 0);
    H_MEMORY_vFree(p);
  }
  static void Drain(MBOX m) {
    while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
  }

  static void Raise(const RAISE& r) {
    auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
    p->header.Cmd = r.bExtended ? CMD_ID_SET_EXT_ALARM : CMD_ID_SET_ALARM;
    p->Priority = r.ePriority;
    p->pMessageString = r.zText;
    p->pFunctionAlarmCancel = r.pfnCancel;
    p->InitialToneID = r.eFirst;
    p->pInitialCustomTone = r.pFirst;
    p->ReminderToneID = r.eReminder;
    p->pReminderCustomTone = r.pReminder;
    p->pLeftChoice = "No";
    p->pRightChoice = "Yes";
    p->pFunctionCbLeftKeyAction = r.pfnLeft;
    p->pFunctionCbRightKeyAction = r.pfnRight;
    ASSERT_EQ(L_MBOX_Send(M_ALARM, &p->header.msghdr, NORMAL_PRIORITY, 0), 0);
    Barrier();
  }
  static void Clear(S32 s32Priority) {
    auto* p = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
    p->header.Cmd = CMD_ID_CLEAR_ALARM;
    p->Priority = static_cast<ALARM_PRIORITY>(s32Priority);
    ASSERT_EQ(L_MBOX_Send(M_ALARM, &p->header.msghdr, NORMAL_PRIORITY, 0), 0);
    Barrier();
  }
  // A key press as the keyboard task mails it; "g", "b" or "" for the click.
  static std::string Key(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_UP) {
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    p->header.Cmd = CMD_ID_KEY_CHANGE;
    p->key = u32Key;
    p->state = KEY_DOWN;
    p->count = 0;
    p->cursor = eCursor;
    EXPECT_EQ(L_MBOX_Send(M_ALARM, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0), 0);
    Barrier();
    std::string s;
    if (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0) s += 'g';
    if (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0) s += 'b';
    return s;
  }
  static void ClearAll() {
    // Waiting with nothing pending, the task takes the semaphore before the
    // later mail.
    ASSERT_TRUE(
        SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_ALARM) == ALARMTASK; }, kWaitMs));
    L_SEMA_Signal(SEMA_CLEAR_ALARMS);
    Barrier();
  }

  // The tone requests received so far.
  static std::vector<TONE_REQUEST> Tones() {
    std::vector<TONE_REQUEST> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_TONE)) {
      const auto* t = reinterpret_cast<const MSG_PLAY_TONE*>(p);
      EXPECT_EQ(t->header.Cmd, CMD_ID_PLAY_TONE);
      v.push_back({t->StandardToneID, t->pCustomTone, t->bAlarmTone, NowMs()});
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  // The next tone request, waited for; its arrival time is stamped.
  static TONE_REQUEST NextTone() {
    MSGHEADER* p = L_MBOX_ReceiveWaitTicks(M_TONE, kWaitMs);
    TONE_REQUEST r{TONE_USE_CUSTOM, nullptr, FALSE, NowMs()};
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return r;
    const auto* t = reinterpret_cast<const MSG_PLAY_TONE*>(p);
    r.eTone = t->StandardToneID;
    r.pBurst = t->pCustomTone;
    r.bAlarm = t->bAlarmTone;
    H_MEMORY_vDumpMail(p);
    return r;
  }
  // The alarm layer's requests: +330 registered, -330 removed.
  static std::vector<int> Layers() {
    std::vector<int> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_LAYER) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
        v.push_back(r->layer);
        EXPECT_EQ(r->where_used, USED_BY_ALL);
      } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
        v.push_back(-reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer);
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  // The alarm task's key requests: +keys registered, -keys given up.
  static std::vector<long> Keys() {
    std::vector<long> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
        if (r->mailbox == M_ALARM) {
          v.push_back(static_cast<long>(r->keys));
          EXPECT_EQ(r->usage, REGISTER_ALARM);
          EXPECT_EQ(r->cursor_mode, CURSOR_8);
          EXPECT_FALSE(r->repeat);
        }
      } else if (g->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p);
        if (r->mailbox == M_ALARM) v.push_back(-static_cast<long>(r->keys));
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  static ALARM_PRIORITY Shown() { return T_ALARM_State().eShown; }
  // Settings the task reads at its start.
  virtual void BeforeStart() {}
  // The menu requests: +1 an item registered, -1 removed, with its name.
  struct MENU_REQUEST {
    int nWhat;
    LANGUAGE_TEXT pName;
    bool operator==(const MENU_REQUEST& o) const { return nWhat == o.nWhat && pName == o.pName; }
  };
  static std::vector<MENU_REQUEST> Menus() {
    std::vector<MENU_REQUEST> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
        v.push_back({1, reinterpret_cast<const MSG_ADD_MENU_ITEM*>(p)->descriptor.pMenuName});
      } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
        v.push_back({-1, reinterpret_cast<const MSG_REMOVE_MENU*>(p)->pMenuName});
      } else if (g->Cmd == CMD_ID_CLEAR_MENU) {
        v.push_back({0, nullptr});
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
};

}  // namespace alarmtest
