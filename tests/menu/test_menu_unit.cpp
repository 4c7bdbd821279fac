// The menu task in the running unit: a task registers a tab with a selector
// and a variable-step slider and an X-press item for the current view, and
// the keys (mailed as the keyboard task mails them) walk the menus and edit
// the values, which reach the task as change notices.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "ui/t_menu.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

LANGUAGE_TEXT_TABLE Tab = {LANG_UNTRANSLATED("Tab")};
LANGUAGE_TEXT_TABLE Pick = {LANG_UNTRANSLATED("Pick")};
LANGUAGE_TEXT_TABLE Range = {LANG_UNTRANSLATED("Range")};
LANGUAGE_TEXT_TABLE Go = {LANG_UNTRANSLATED("Go")};
LANGUAGE_TEXT_TABLE A = {LANG_UNTRANSLATED("A")};
LANGUAGE_TEXT_TABLE B = {LANG_UNTRANSLATED("B")};
LANGUAGE_TEXT_TABLE C = {LANG_UNTRANSLATED("C")};
const LANGUAGE_TEXT Choices[] = {A, B, C};
const U32 Values[] = {10, 20, 30};
const MENU_LIMITS Limits[] = {{U_NONE, 0, 100, 1}};
const MENU_STEP_LEVELS Levels[] = {{U_NONE, 10, 50}};
constexpr FOURCHARID kPick = H_DBIDS_Id("TPCK");
constexpr FOURCHARID kRange = H_DBIDS_Id("TRNG");
constexpr MBOX kOwner = M_DUMMY;  // the test task's mailbox: no task of the unit serves it
constexpr int kWaitMs = 5000;
void Nothing() {}

std::atomic<U64> g_u64Now{1000000};
U64 Now() { return g_u64Now.load(); }

// Every request mailed to the menu task before has been handled (keys
// overtake requests): one it ignores, acknowledged.
bool Barrier() {
  auto* p = static_cast<MSG_ADD_SUB_MENU*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_SUB_MENU)));
  p->header.Cmd = CMD_ID_REGISTER_SUB_MENU;
  const ERC erc =
      L_MBOX_SendWaitTicks(M_MENU, &p->header.msghdr, LOW_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}

// A key event as the keyboard task mails it to the menu task, handled
// before the next.
void Key(U32 u32Key, KEY_STATE state, CURSOR_POSITION cursor = CURSOR_UP) {
  g_u64Now += 501;  // past the time right and left wait after a move
  auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  p->header.Cmd = CMD_ID_KEY_CHANGE;
  p->key = u32Key;
  p->state = state;
  p->count = state == KEY_DOWN ? 1 : 0;
  p->cursor = cursor;
  if (L_MBOX_Send(M_MENU, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
  // Handled before the clock moves on for the next one.
  Barrier();
}
void Tap(CURSOR_POSITION dir) {
  Key(KEY_CURSOR, KEY_DOWN, dir);
  Key(KEY_CURSOR, KEY_UP, dir);
}

bool WaitMenu(U32 u32Kind) {
  return SUPPORT_bWaitUntil(
      [u32Kind] {
        U32 u32 = 0xFFFF;
        return H_DATABASE_bFetchU32(DBID_CMNU, &u32, nullptr, nullptr) && u32 == u32Kind;
      },
      kWaitMs);
}

// The next change notice of the watched entries: its value as a float or
// a word.
bool NextNotice(FOURCHARID id, DB_DATA_TYPE* pValue) {
  for (;;) {
    MSGHEADER* p = L_MBOX_ReceiveWaitTicks(kOwner, kWaitMs);
    if (p == nullptr) return false;
    const auto* n = reinterpret_cast<const MESSAGE_NEW_DATA*>(p);
    const bool bMatch = n->FourCharId == id;
    if (bMatch) *pValue = n->dbValue;
    H_MEMORY_vDumpMail(p);
    if (bMatch) return true;
  }
}

int Body() {
  H_DATABASE_bUpdateEverythingU32(kPick, 10, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(kRange, 8, P_NORMAL, D_FLOAT, nullptr, DB_NEVER_STALE);
  S32 s32View = 0;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  if (!U_MENU_bRegisterTab(Tab, SETUP_TAB_PRIORITY, nullptr, M_BASIC)) return 2;
  U_MENU_bRegisterMainSelectorMenu(Pick, Tab, MENU_PRIORITY_0, kPick, 3, Choices, Values, M_BASIC);
  U_MENU_bRegisterMainVarStepSliderMenu(Range, Tab, MENU_PRIORITY_1, kRange, Limits, Levels, nullptr, nullptr,
                                        nullptr, M_BASIC);
  U_MENU_bRegisterHotActionMenu(Go, nullptr, MENU_PRIORITY_0, Nothing, FALSE, M_BASIC, s32View,
                                SPLIT_FULL_WINDOW);
  H_DATABASE_bRegisterForDataWithConditions(kPick, kOwner, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(kRange, kOwner, TRUE, FALSE, TRUE);
  if (!Barrier()) return 7;

  // MENU three times: the X-press menu, the main menu, closed.
  const U32 aKinds[] = {EXPRESS_MENU, MAIN_MENU, NO_MENU};
  for (U32 u32Kind : aKinds) {
    Key(KEY_MENU, KEY_DOWN);
    if (!WaitMenu(u32Kind)) {
      std::printf("MENU did not give %u\n", u32Kind);
      return 3;
    }
  }
  Key(KEY_MENU, KEY_DOWN);
  Key(KEY_MENU, KEY_DOWN);
  if (!WaitMenu(MAIN_MENU)) return 4;
  // The selector is written at each step.
  Key(KEY_CURSOR, KEY_DOWN, CURSOR_SOUTH);
  Key(KEY_CURSOR, KEY_UP, CURSOR_SOUTH);
  DB_DATA_TYPE v{};
  Key(KEY_CURSOR, KEY_DOWN, CURSOR_EAST);
  if (!NextNotice(kPick, &v) || v.u32Val != 20) {
    std::printf("selector wrote %u, not 20\n", v.u32Val);
    return 5;
  }
  Key(KEY_CURSOR, KEY_UP, CURSOR_EAST);
  // The slider at each release: 9, 10, 15, 20.
  Tap(CURSOR_SOUTH);
  for (float fExpected : {9.0f, 10.0f, 15.0f, 20.0f}) {
    Tap(CURSOR_EAST);
    if (!NextNotice(kRange, &v) || v.fVal != fExpected) {
      std::printf("slider wrote %f, not %f\n", static_cast<double>(v.fVal), static_cast<double>(fExpected));
      return 6;
    }
  }
  return 0;
}

}  // namespace

TEST(MenuUnit, KeysWalkTheMenusAndEditedValuesReachTheirOwner) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(root.path(), Body, [] { T_MENU_vSetTickSource(Now); });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput.substr(r.sOutput.size() > 4000 ? r.sOutput.size() - 4000 : 0);
}
