// The menu task in the running unit: a task registers a tab with a selector
// and a variable-step slider and an X-press item for the current view, and
// keys pressed on the keypad (its FIFO) walk the menus and edit the values,
// which reach the task as change notices.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/h_keyboard.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace test_menu_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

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
constexpr LAYER_ID kView = static_cast<LAYER_ID>(64);  // a selectable view of the test's
void Nothing() {}

// The next change notice of an entry the test task watches.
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

// The key layer's key of a keypad key.
HKEY_ID LayerKey(DKEY key) {
  return key == DKEY_MENU   ? HKEY_MENU
         : key == DKEY_EXIT ? HKEY_EXIT
         : key == DKEY_VIEW ? HKEY_VIEW
                            : HKEY_CURSOR;
}

// Releases a key and waits until the keyboard task's scan has seen it up,
// so that the next press is a press of its own.
bool Release(SUPPORT_Keypad& keypad, DKEY key) {
  return keypad.bRelease(key) &&
         SUPPORT_bWaitUntil([key] { return !H_KEYBOARD_bIsDown(LayerKey(key)); }, kWaitMs);
}

// A key tapped on the keypad: held until its press shows, then released;
// the menu's clock first moves past the 500 ms that right and left wait.
bool Tap(SUPPORT_Keypad& keypad, DKEY key, const std::function<bool()>& bPressed) {
  SUPPORT_MENU_vAdvanceClock(501);
  if (!keypad.bPress(key)) return false;
  const bool bSeen = SUPPORT_bWaitUntil(bPressed, kWaitMs);
  return Release(keypad, key) && bSeen;
}

void FillView(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}

int Body(const std::string& sRoot) {
  H_DATABASE_bUpdateEverythingU32(kPick, 10, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(kRange, 8, P_NORMAL, D_FLOAT, nullptr, DB_NEVER_STALE);
  // The splash goes at the release and the unit has no view of its own
  // here: the view task takes this one as the current view.
  U_VIEW_bRegisterLayer(FillView, kView, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  if (!SUPPORT_bWaitUntil(
          [] {
            S32 s32 = 0;
            return H_DATABASE_bFetchS32(DBID_CVEW, &s32, nullptr, nullptr) && s32 == kView;
          },
          kWaitMs)) {
    return 14;
  }
  const S32 s32View = kView;
  if (!U_MENU_bRegisterTab(Tab, SETUP_TAB_PRIORITY, nullptr, M_BASIC)) return 2;
  U_MENU_bRegisterMainSelectorMenu(Pick, Tab, MENU_PRIORITY_0, kPick, 3, Choices, Values, M_BASIC);
  U_MENU_bRegisterMainVarStepSliderMenu(Range, Tab, MENU_PRIORITY_1, kRange, Limits, Levels, nullptr, nullptr,
                                        nullptr, M_BASIC);
  U_MENU_bRegisterHotActionMenu(Go, nullptr, MENU_PRIORITY_0, Nothing, FALSE, M_BASIC, s32View,
                                SPLIT_FULL_WINDOW);
  H_DATABASE_bRegisterForDataWithConditions(kPick, kOwner, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(kRange, kOwner, TRUE, FALSE, TRUE);
  // Every request mailed before has been handled (keys overtake requests).
  if (!SUPPORT_MENU_bSettled()) return 7;
  SUPPORT_Keypad keypad(sRoot);
  if (!keypad.bOpen()) return 8;

  // MENU three times: the X-press menu, the main menu, closed.
  const U32 aKinds[] = {EXPRESS_MENU, MAIN_MENU, NO_MENU};
  for (U32 u32Kind : aKinds) {
    if (!Tap(keypad, DKEY_MENU, [u32Kind] { return SUPPORT_MENU_bMenuIs(u32Kind); })) {
      std::printf("MENU did not give %u\n", u32Kind);
      return 3;
    }
  }
  if (!Tap(keypad, DKEY_MENU, [] { return SUPPORT_MENU_bMenuIs(EXPRESS_MENU); })) return 4;
  if (!Tap(keypad, DKEY_MENU, [] { return SUPPORT_MENU_bMenuIs(MAIN_MENU); })) return 4;
  if (!Tap(keypad, DKEY_CURSOR_DOWN, [] { return SUPPORT_MENU_Menu().bItemSelected == TRUE; })) return 9;
  // The selector is written at its step.
  DB_DATA_TYPE v{};
  if (!Tap(keypad, DKEY_CURSOR_RIGHT, [&] { return NextNotice(kPick, &v); }) || v.u32Val != 20) {
    std::printf("selector wrote %u, not 20\n", v.u32Val);
    return 5;
  }
  // The slider at each release: 9, 10, 15, 20.
  if (!Tap(keypad, DKEY_CURSOR_DOWN, [] { return SUPPORT_MENU_Menu().iSelected == 1; })) return 10;
  for (float fExpected : {9.0f, 10.0f, 15.0f, 20.0f}) {
    SUPPORT_MENU_vAdvanceClock(501);
    if (!keypad.bPress(DKEY_CURSOR_RIGHT)) return 11;
    if (!SUPPORT_bWaitUntil(
            [fExpected] { return SUPPORT_MENU_Menu().aItems[1].unitsValue.fVal == fExpected; }, kWaitMs)) {
      return 12;
    }
    if (MSGHEADER* pEarly = L_MBOX_Receive(kOwner)) {
      H_MEMORY_vDumpMail(pEarly);
      std::printf("the slider wrote while its key was down\n");
      return 13;
    }
    if (!Release(keypad, DKEY_CURSOR_RIGHT) || !NextNotice(kRange, &v) || v.fVal != fExpected) {
      std::printf("slider wrote %f, not %f\n", static_cast<double>(v.fVal), static_cast<double>(fExpected));
      return 6;
    }
  }
  return 0;
}

}  // namespace

TEST(MenuUnit, KeysOnTheKeypadWalkTheMenusAndEditedValuesReachTheirOwner) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  // Without the view-key task: its first view, which the view task then
  // replaces while no view is registered, would move the current view
  // whose X-press menu the test opens.
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot, [&] { return Body(sRoot); },
      [] {
        SUPPORT_MENU_vHoldClock();
        task_disabled[VIEWKEYTASK - 1] = TRUE;
      });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput.substr(r.sOutput.size() > 4000 ? r.sOutput.size() - 4000 : 0);
}

}  // namespace test_menu_unit
