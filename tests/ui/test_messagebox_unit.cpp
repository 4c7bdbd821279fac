// Message boxes on the whole unit running on a scratch root, keys pressed
// only through the keypad FIFO: two confirmations answered in turn, a
// refused key, EXIT on the language box, a local box that waits for its
// pane to be selected and gives way to a confirmation, and a time-out.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_box.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui_env.h"

namespace test_messagebox_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 15000;

// What the answers ran, in order, from the message-box task's thread.
std::mutex& g_ranGuard = *new std::mutex;
std::string& g_sRan = *new std::string;
void Record(char c) {
  std::lock_guard<std::mutex> lock(g_ranGuard);
  g_sRan += c;
}
std::string Ran() {
  std::lock_guard<std::mutex> lock(g_ranGuard);
  return g_sRan;
}
void Left() { Record('L'); }
void Right() { Record('R'); }
void Confirmed() { Record('C'); }

// The unit is up with the message-box layers and a view to draw them over.
bool bReady() {
  U_VIEW_bRegisterLayer(UIENV_vFillBlue, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  return SUPPORT_bWaitUntil(
      [] {
        return T_VIEW_bIsLayerActive(MESSAGEBOX_LAYER) && T_VIEW_bIsLayerActive(SWEEP_NOTE_LAYER) &&
               T_VIEW_bIsLayerActive(SONAR_VIEW_PRIORITY);
      },
      kWaitMs);
}

// Redraws until mailbox 72 holds the keys wanted and the keyboard task has
// taken the request.
bool bKeysTaken(bool bLocal) {
  const bool bTaken = SUPPORT_bWaitUntil(
      [bLocal] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return T_MESSAGEBOX_bKeysRegistered() && T_MESSAGEBOX_bLocalKeysRegistered() == bLocal;
      },
      kWaitMs);
  return bTaken && UIENV_bMailboxBarrier(M_KEYB, kWaitMs);
}

std::string sHead() {
  T_MESSAGEBOX_BOX_VIEW v{};
  return T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v) ? v.acStatement : "";
}

TEST(MessageBoxOnTheUnit, ConfirmationsAnsweredInTurnThroughTheKeypad) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        if (!bReady()) return 20;
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen()) return 21;
        T_MESSAGEBOX_vSetupConfMessageWithTitle("first", Left, Right, TRUE, 0);
        T_MESSAGEBOX_vSetupConfMessageWithTitle("second", Left, Right, TRUE, 0);
        if (!bKeysTaken(false)) return 22;

        // A key the box does not take: the bad click, nothing else.
        while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1) == 0) {
        }
        if (!pad.bTap(DKEY_CURSOR_UP)) return 23;
        if (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, kWaitMs) != 0) return 30;
        if (sHead() != "first" || !Ran().empty()) return 31;

        // Cursor right runs the first box's right action; the second follows.
        if (!pad.bTap(DKEY_CURSOR_RIGHT)) return 24;
        if (!SUPPORT_bWaitUntil([] { return Ran() == "R"; }, kWaitMs)) return 32;
        if (sHead() != "second") return 33;
        if (!bKeysTaken(false)) return 25;
        // EXIT answers with the left action.
        if (!pad.bTap(DKEY_EXIT)) return 26;
        if (!SUPPORT_bWaitUntil([] { return Ran() == "RL"; }, kWaitMs)) return 34;
        if (T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) != 0) return 35;

        // The language box: EXIT answers with its right-hand action.
        T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle("Mode", "Restart?", Right, Left, TRUE, 0);
        if (!bKeysTaken(false)) return 27;
        if (!pad.bTap(DKEY_EXIT)) return 28;
        if (!SUPPORT_bWaitUntil([] { return Ran() == "RLR"; }, kWaitMs)) return 36;
        return 0;
      },
      // The test takes the click semaphores itself: the tone task, which
      // would take them first, stays out.
      [] { task_disabled[TONETASK - 1] = TRUE; });
  ASSERT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
}

TEST(MessageBoxOnTheUnit, ALocalBoxWaitsForItsPaneAndAConfirmationTakesTheKeysOver) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(sRoot, [&]() -> int {
    if (!bReady()) return 20;
    SUPPORT_Keypad pad(sRoot);
    if (!pad.bOpen()) return 21;
    H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
    T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("right pane", Left, Right, TRUE, 0, 0, SPLIT_RIGHT_WINDOW);
    // Two refreshes shown: the box has been drawn and took no keys.
    if (!UIENV_bRefreshesShown(2, kWaitMs)) return 22;
    if (T_MESSAGEBOX_bKeysRegistered()) return 30;
    if (!pad.bTap(DKEY_CURSOR_RIGHT)) return 23;
    if (!UIENV_bMailboxBarrier(M_MESSAGEBOX, kWaitMs)) return 24;
    if (!Ran().empty() || T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_LOCAL) != 1) return 31;

    // Its pane selected, it takes the cursor pad.
    H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_RIGHT_WINDOW, P_NORMAL);
    if (!bKeysTaken(true)) return 25;
    // A confirmation takes the keys over and is answered first.
    T_MESSAGEBOX_vSetupConfMessageWithTitle("confirm", nullptr, Confirmed, TRUE, 0);
    if (!bKeysTaken(false)) return 26;
    if (!pad.bTap(DKEY_CURSOR_RIGHT)) return 27;
    if (!SUPPORT_bWaitUntil([] { return Ran() == "C"; }, kWaitMs)) return 32;
    if (T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_LOCAL) != 1) return 33;
    // Then the local box has them again.
    if (!bKeysTaken(true)) return 28;
    if (!pad.bTap(DKEY_CURSOR_RIGHT)) return 29;
    if (!SUPPORT_bWaitUntil([] { return Ran() == "CR"; }, kWaitMs)) return 34;

    // A box of 5 s goes by itself once drawn, without its actions.
    T_MESSAGEBOX_vSetupConfMessageWithTitle("brief", Left, Right, TRUE, 5);
    if (!SUPPORT_bWaitUntil(
            [] {
              L_SEMA_Signal(SEMA_VIEW_UPDATE);
              return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) == 0;
            },
            kWaitMs))
      return 35;
    if (Ran() != "CR") return 36;
    return 0;
  });
  ASSERT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
}

}  // namespace

}  // namespace test_messagebox_unit
