// The menu task running on the kernel with stand-ins for the keyboard and
// view tasks (their mailboxes collect the key and layer requests), a tick
// clock the test drives, and key events mailed as the keyboard task mails
// them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace menutest {

constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;  // a semaphore no running task uses
constexpr int kWaitMs = 10000;
// The mailbox that stands in for a task owning the edited settings.
constexpr MBOX kOwner = M_NAV;

inline std::atomic<U64> g_u64Now{1000000};
inline U64 Now() { return g_u64Now.load(); }
inline void Advance(U64 u64Ms) { g_u64Now += u64Ms; }

// What a key event did: the click it gave.
struct CLICK {
  bool bGood;
  bool bBad;
};

// A layer or key request the menu task mailed.
struct LAYER_REQUEST {
  bool bRegister;
  LAYER_ID layer;
};
struct KEY_REQUEST {
  bool bRegister;
  U32 u32Keys;
  KEY_STATE state;
  BOOLEAN bRepeat;
  KEY_USAGE usage;
};

class MenuTask : public ::testing::Test {
 public:
  void SetUp() override {
    L_TCLOCK_vStart();  // before the database's threads: the task runs on the test clock
    DB_SUPPORT_vSetUp();
    BeforeStart();
    T_MENU_vSetTickSource(Now);
    L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
    L_MBOX_DefineSema(kOwner, SEMA_MBOX_NAV);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, 29, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_CVAS, SPLIT_FULL_WINDOW, P_NORMAL, D_SIGNED32, nullptr,
                                    DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_CUSR, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    ASSERT_EQ(L_TASK_Start(MENUTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] {
          U32 u32 = 0;
          return H_DATABASE_bFetchU32(DBID_TMNU, &u32, nullptr, nullptr) == TRUE;
        },
        kWaitMs));
    Barrier();
    Drain();
  }

  // Settings the menu task reads once at its start (the model).
  virtual void BeforeStart() {}

  // Every mail sent to the menu task before has been handled once this
  // returns: a request it ignores, mailed with an acknowledgement.
  static void Barrier() {
    auto* p = static_cast<MSG_ADD_SUB_MENU*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_SUB_MENU)));
    p->header.Cmd = CMD_ID_REGISTER_SUB_MENU;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_MENU, &p->header.msghdr, LOW_PRIORITY, kAckSema, kWaitMs), 0);
    H_MEMORY_vFree(p);
  }

  // A key event as the keyboard task mails it, after every request mailed
  // before has been handled (a key would overtake them); returns the click.
  static CLICK Key(U32 u32Key, KEY_STATE state, U32 u32Count = 1, CURSOR_POSITION cursor = CURSOR_UP) {
    Barrier();
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    p->header.Cmd = CMD_ID_KEY_CHANGE;
    p->key = u32Key;
    p->state = state;
    p->count = u32Count;
    p->cursor = cursor;
    EXPECT_EQ(L_MBOX_Send(M_MENU, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0), 0);
    Barrier();
    return {L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0, L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0};
  }
  static CLICK Press(U32 u32Key) { return Key(u32Key, KEY_DOWN); }
  // A cursor press (count 1, or the repeat count of a held key) and its
  // release.
  static CLICK Cursor(CURSOR_POSITION dir, U32 u32Count = 1) {
    return Key(KEY_CURSOR, KEY_DOWN, u32Count, dir);
  }
  // A release carries no direction (no cursor key is down), as the keyboard
  // task sends it.
  static CLICK Release(CURSOR_POSITION) { return Key(KEY_CURSOR, KEY_UP, 0, CURSOR_UP); }
  // Right or left after the 500 ms that follow an opening or an up/down.
  static CLICK Side(CURSOR_POSITION dir, U32 u32Count = 1) {
    Advance(501);
    return Cursor(dir, u32Count);
  }
  static CLICK SideAndRelease(CURSOR_POSITION dir) {
    const CLICK c = Side(dir);
    Release(dir);
    return c;
  }

  // Mails a request the way a client call builds it, and waits until it
  // was handled.
  template <typename T>
  static void Request(CMD_ID eCmd, const std::function<void(T&)>& fill) {
    auto* p = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
    p->header.Cmd = eCmd;
    fill(*p);
    ASSERT_EQ(L_MBOX_Send(M_MENU, &p->header.msghdr, NORMAL_PRIORITY, 0), 0);
    Barrier();
  }

  // MENU until the main menu is open (through the X-press menu when the
  // view has one).
  static void OpenMain() {
    Press(KEY_MENU);
    if (Cmnu() == EXPRESS_MENU) Press(KEY_MENU);
    ASSERT_EQ(Cmnu(), MAIN_MENU);
  }

  static T_MENU_SNAPSHOT& Menu() {
    static T_MENU_SNAPSHOT* s = new T_MENU_SNAPSHOT;
    T_MENU_vSnapshot(s);
    return *s;
  }
  // The titles of the visible list.
  static std::vector<LANGUAGE_TEXT> Titles() {
    const T_MENU_SNAPSHOT& m = Menu();
    std::vector<LANGUAGE_TEXT> v;
    for (S32 i = 0; i < m.nItems; ++i) v.push_back(m.aItems[i].pMenuTitle);
    return v;
  }
  static LANGUAGE_TEXT Selected() {
    const T_MENU_SNAPSHOT& m = Menu();
    return m.iSelected >= 0 && m.iSelected < m.nItems ? m.aItems[m.iSelected].pMenuTitle : nullptr;
  }
  static U32 Cmnu() {
    U32 u32 = 0xFFFF;
    H_DATABASE_bFetchU32(DBID_CMNU, &u32, nullptr, nullptr);
    return u32;
  }

  // The layer requests mailed to the view task's stand-in, in order.
  static std::vector<LAYER_REQUEST> Layers() {
    std::vector<LAYER_REQUEST> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_LAYER) {
        v.push_back({true, reinterpret_cast<const MSG_REGISTER_LAYER*>(p)->layer});
      } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
        v.push_back({false, reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer});
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  // The key requests mailed to the keyboard task's stand-in, in order.
  static std::vector<KEY_REQUEST> Keys() {
    std::vector<KEY_REQUEST> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
        v.push_back({true, r->keys, r->state, r->repeat, r->usage});
      } else if (g->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
        v.push_back({false, reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p)->keys, KEY_UP, FALSE,
                     REGISTER_BASIC});
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  static void Drain() {
    Layers();
    Keys();
  }

  // The values written to an entry since the last call, in order (the
  // owner's change notices).
  static void Watch(FOURCHARID id) {
    H_DATABASE_bRegisterForDataWithConditions(id, kOwner, TRUE, FALSE, TRUE);
  }
  static std::vector<U32> Written() {
    std::vector<U32> v;
    for (const DB_NOTICE& n : DB_SUPPORT_Drain(kOwner)) v.push_back(n.Value.u32Val);
    return v;
  }
  // The same for an entry of floats.
  static std::vector<float> WrittenFloats() {
    std::vector<float> v;
    for (const DB_NOTICE& n : DB_SUPPORT_Drain(kOwner)) v.push_back(n.Value.fVal);
    return v;
  }
};

}  // namespace menutest
