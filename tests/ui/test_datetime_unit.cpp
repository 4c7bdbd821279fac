// The date and time editor on the whole unit running on a scratch root,
// keys pressed only through the keypad FIFO: its key events, taken from
// mailbox 62, set the clock, which under the scratch root is a line of its
// record and never the machine's clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "kernel/h_clock.h"
#include "support/keys.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_datetime.h"
#include "ui/u_keyboard.h"
#include "ui_env.h"

namespace test_datetime_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 15000;

// Hands the next key event of mailbox 62 to the editor (other mail, such as
// the release of the system, is disposed of).
bool bHandOver() {
  bool bHanded = false;
  return SUPPORT_bWaitUntil(
             [&] {
               while (MSGHEADER* p = L_MBOX_Receive(M_SYSTIME_EDIT)) {
                 auto* g = reinterpret_cast<GENERIC_MESSAGE*>(p);
                 if (g->Cmd == CMD_ID_KEY_CHANGE) {
                   U_DATETIME_bHandleKeys(reinterpret_cast<MSG_KEY_CHANGE*>(p));
                   bHanded = true;
                 }
                 H_MEMORY_vDumpMail(p);
                 if (bHanded) return true;
               }
               return false;
             },
             kWaitMs) &&
         bHanded;
}

TEST(DateTimeOnTheUnit, TheEditorsKeysFromMailbox62SetTheClockRecord) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(sRoot, [&]() -> int {
    SUPPORT_Keypad pad(sRoot);
    if (!pad.bOpen()) return 20;
    U_DATETIME_vDateTimeSetup();
    if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(DATETIME_MENU_LAYER) == TRUE; }, kWaitMs))
      return 21;
    if (!UIENV_bMailboxBarrier(M_KEYB, kWaitMs)) return 22;
    // 31 February 2038, a common year: Date, month 2, day 31, year 38, Save.
    const DKEY keys[] = {DKEY_CURSOR_DOWN,  DKEY_CURSOR_RIGHT, DKEY_CURSOR_UP,    DKEY_CURSOR_UP,
                         DKEY_CURSOR_RIGHT, DKEY_CURSOR_DOWN,  DKEY_CURSOR_RIGHT, DKEY_CURSOR_DOWN,
                         DKEY_CURSOR_RIGHT, DKEY_CURSOR_RIGHT};
    int n = 0;
    for (DKEY k : keys) {
      ++n;
      if (!pad.bTap(k)) return 30 + n;
      if (!bHandOver()) return 50 + n;
    }
    if (U_DATETIME_State().bOpen) return 23;
    std::ifstream in(sRoot + H_CLOCK_RECORD);
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str().find("date -u -s 2038.03.03-00:00:00 > /dev/null\n") == std::string::npos) return 24;
    return 0;
  });
  ASSERT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
}

}  // namespace

}  // namespace test_datetime_unit
