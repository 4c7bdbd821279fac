// The display task as a real kernel task over the frame-buffer stand-in: its
// start (every entry in place when semaphore 170 fires), the POWER key's
// registration retried until the keyboard task is there, the palette and
// back-light rules of the system states, the back-light following "SBAK",
// a ready-made page shown on request, and the screen cleared at shutdown.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/state.h"
#include "graphics/g_buffers.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "core/h_backlight.h"
#include "graphics/h_display.h"
#include "platform/hs_framebuffer.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"
#include "ui/t_display.h"
#include "ui/u_keyboard.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "graphics/color.h"
#include "graphics/g_truetype.h"
#include "ui_env.h"

namespace test_display_task {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr TICKS kWaitMs = 5000;  // bound of every wait for the task
constexpr SEMA kAck = SEMA_SHUTDOWN_KEYB;

// The task runs on the test clock, turned on before the database's threads:
// its waits and the bounds below are the unit's time, whatever the
// machine's load.
class DisplayTask : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_DISPLAY, SEMA_MBOX_DISPLAY);  // Main's binding
  }

  // Starts the task and waits for its start to complete.
  void vStart() {
    ASSERT_EQ(L_TASK_Start(DISPTASK), lsSUCCESS);
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_DISPINIT_COMPLETE, kWaitMs), lsSUCCESS);
  }

  // Mails a message with an acknowledgement and waits until the task has
  // disposed of it, and so of everything mailed before it.
  static bool bSend(GENERIC_MESSAGE* pMsg) {
    if (L_MBOX_Send(M_DISPLAY, &pMsg->msghdr, NORMAL_PRIORITY, kAck) != lsSUCCESS) return false;
    return L_SEMA_WaitTicks(kAck, kWaitMs) == lsSUCCESS;
  }
  // A key event as the keyboard task mails it, handled once this returns.
  static bool bKey(U32 u32Key, KEY_STATE state, CURSOR_POSITION cursor = CURSOR_UP) {
    MSG_KEY_CHANGE k{};
    k.header.Cmd = CMD_ID_KEY_CHANGE;
    k.key = u32Key;
    k.state = state;
    k.cursor = cursor;
    return bSend(&k.header);
  }
  static bool bCommand(CMD_ID cmd) {
    GENERIC_MESSAGE msg{};
    msg.Cmd = cmd;
    return bSend(&msg);
  }
  // The task has handled every change notice written before.
  static bool bSettled() { return bCommand(CMD_ID_INVALID_ID); }

  static U32 u32Fetch(FOURCHARID id) {
    U32 v = 0xDEADu;
    H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
    return v;
  }
  std::string sBrightness() const {
    std::ifstream f(m_root.file(BRIGHTNESS_DIGITAL));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  SUPPORT_ScratchRoot m_root;
};

TEST_F(DisplayTask, EveryEntryIsInPlaceWhenItsStartIsSignalled) {
  vStart();
  // Read at once after semaphore 170: the signal comes last.
  U32 u32Mbox = 0;
  DB_ATTRIBUTES attr{};
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_TDSP, &u32Mbox, &bValid, &attr));
  EXPECT_EQ(u32Mbox, U32(M_DISPLAY));
  EXPECT_EQ(attr.DataType, D_MAILBOX);
  void* pPage = reinterpret_cast<void*>(1);
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(DBID_DSFB, &pPage, nullptr, &attr));
  EXPECT_EQ(pPage, nullptr);
  EXPECT_EQ(attr.DataType, D_POINTER);
  EXPECT_EQ(u32Fetch(DBID_SPAL), 1u);
  EXPECT_EQ(u32Fetch(DBID_CZLV), 1u);
  EXPECT_EQ(u32Fetch(DBID_SICE), MODEL_bIceModel() ? 1u : 0u);
  EXPECT_EQ(u32Fetch(DBID_CSBM), 0u);
  // The screen is up: pages can be taken.
  EXPECT_NE(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
}

TEST_F(DisplayTask, StoredSettingsOutrankTheDefaults) {
  // Values loaded from the store are written at P_NORMAL before the task
  // registers its defaults; they stay.
  H_DATABASE_bUpdateValueU32(DBID_SPAL, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_CZLV, 4, P_NORMAL);
  vStart();
  EXPECT_EQ(u32Fetch(DBID_SPAL), 3u);
  EXPECT_EQ(u32Fetch(DBID_CZLV), 4u);
}

TEST_F(DisplayTask, PowerKeyIsRegisteredOnceTheKeyboardTaskIsThere) {
  vStart();  // no "TKBD" yet: the registration waits for the retry timer
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), nullptr);
  H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);

  auto* pReg = reinterpret_cast<MSG_REGISTER_FOR_KEYS*>(L_MBOX_ReceiveWaitTicks(M_KEYB, kWaitMs));
  ASSERT_NE(pReg, nullptr);
  EXPECT_EQ(pReg->header.Cmd, CMD_ID_REGISTER_FOR_KEYS);
  EXPECT_EQ(pReg->keys, KEY_POWER);
  EXPECT_EQ(pReg->mailbox, M_DISPLAY);
  EXPECT_EQ(pReg->state, KEY_DOWN);
  EXPECT_EQ(pReg->usage, REGISTER_CONTRAST);
  EXPECT_EQ(pReg->cursor_mode, CURSOR_4);
  EXPECT_EQ(pReg->repeat, FALSE);
  EXPECT_EQ(pReg->accelerate, FALSE);
  H_MEMORY_vFree(pReg);
  // Registered once: the timer stops (four more periods bring nothing).
  EXPECT_EQ(L_MBOX_ReceiveWaitTicks(M_KEYB, 400), nullptr);
}

TEST_F(DisplayTask, StatesSetBacklightAndPalette) {
  struct Case {
    SYSTEM_STATE eState;
    U32 u32Backlight;  // "SBAK" afterwards (was 3)
    U32 u32Palette;    // "SPAL" afterwards (was 3)
  } const kCases[] = {
      {STATE_POINT_OF_SALE, 10, 1}, {STATE_INLINE_TEST, 10, 1}, {STATE_BURN_IN, 10, 1},
      {STATE_NORMAL_RUN, 3, 3},     {STATE_SIMULATION, 3, 3},   {STATE_PC_CONNECT, 3, 3},
  };
  vStart();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.eState);
    H_DATABASE_bUpdateValueU32(DBID_SBAK, 3, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SPAL, 3, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_STARTUP, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_CCST, c.eState, P_NORMAL);
    ASSERT_TRUE(bSettled());
    EXPECT_EQ(u32Fetch(DBID_SBAK), c.u32Backlight);
    EXPECT_EQ(u32Fetch(DBID_SPAL), c.u32Palette);
  }
}

TEST_F(DisplayTask, StateHeldAtStartIsApplied) {
  H_DATABASE_bUpdateValueU32(DBID_SBAK, 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  vStart();
  EXPECT_EQ(u32Fetch(DBID_SBAK), 10u);
  EXPECT_EQ(u32Fetch(DBID_SPAL), 1u);
}

TEST_F(DisplayTask, BacklightFollowsItsSetting) {
  vStart();
  // The NVRAM task's back-light set-up registers this mailbox for "SBAK".
  H_DATABASE_bRegisterForDataWithConditions(DBID_SBAK, M_DISPLAY, TRUE, FALSE, FALSE);
  struct Case {
    U32 u32Level;
    const char* zBrightness;
  } const kCases[] = {{4, "25"}, {10, "250"}, {0, "1"}};
  for (const Case& c : kCases) {
    H_DATABASE_bUpdateValueU32(DBID_SBAK, c.u32Level, P_NORMAL);
    ASSERT_TRUE(bSettled());
    EXPECT_EQ(sBrightness(), c.zBrightness) << c.u32Level;
  }
}

TEST_F(DisplayTask, FactoryDefaultsRestoreThePaletteAndInTheDemoTheLight) {
  vStart();
  struct Case {
    SYSTEM_STATE eState;
    U32 u32Backlight;
  } const kCases[] = {{STATE_NORMAL_RUN, 4}, {STATE_POINT_OF_SALE, 10}};
  for (const Case& c : kCases) {
    H_DATABASE_bUpdateValueU32(DBID_CCST, c.eState, P_NORMAL);
    ASSERT_TRUE(bSettled());
    H_DATABASE_bUpdateValueU32(DBID_SBAK, 4, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SPAL, 3, P_NORMAL);
    ASSERT_TRUE(bCommand(CMD_ID_RESET_POS));
    EXPECT_EQ(u32Fetch(DBID_SPAL), 1u);
    EXPECT_EQ(u32Fetch(DBID_SBAK), c.u32Backlight);
  }
}

TEST_F(DisplayTask, PageIsShownOnRequestAndTheScreenClearedAtShutdown) {
  vStart();
  U32* pPage = H_DISPLAY_pu32GetDisplayBuffer();
  ASSERT_NE(pPage, nullptr);
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = pPage;
  auto* pPixels = reinterpret_cast<uint16_t*>(pPage);
  for (int i = 0; i < 800 * 480; i++) pPixels[i] = uint16_t(0xF800 | (i % 64));
  const std::vector<uint16_t> shown(pPixels, pPixels + 800 * 480);

  // The task shows the page and frees the header (AddressSanitizer reports
  // a header left behind or freed twice).
  MSG_DISPLAY_SCREEN request{};
  request.header.Cmd = CMD_ID_DISPLAY_SCREEN;
  request.pBitmap = pBitmap;
  ASSERT_TRUE(bSend(&request.header));
  const std::string sShot = m_root.file("/tmp/shown.png");
  PNGDUMP_IMAGE image;
  ASSERT_TRUE(HS_FRAMEBUFFER_bSnapshot(sShot.c_str()));
  ASSERT_TRUE(PNGDUMP_bRead(sShot.c_str(), &image));
  EXPECT_EQ(PNGDUMP_nCompare(image, 800, 480, shown.data(), 800, false), 0);

  // A request without a bitmap changes nothing.
  MSG_DISPLAY_SCREEN empty{};
  empty.header.Cmd = CMD_ID_DISPLAY_SCREEN;
  ASSERT_TRUE(bSend(&empty.header));

  ASSERT_TRUE(bCommand(CMD_ID_SHUTDOWN));
  ASSERT_TRUE(HS_FRAMEBUFFER_bSnapshot(sShot.c_str()));
  ASSERT_TRUE(PNGDUMP_bRead(sShot.c_str(), &image));
  // Cleared to black: the driver leaves each page's last pixel as it was.
  std::vector<uint16_t> black(800 * 480, 0);
  black.back() = image.au16Pixels.back();
  EXPECT_EQ(PNGDUMP_nCompare(image, 800, 480, black.data(), 800, false), 0);
  // It keeps serving its mailbox.
  EXPECT_TRUE(bSettled());
}

TEST_F(DisplayTask, PowerPressClicksAndTheDemoFollowsEveryKeyWithItsClickSwitch) {
  vStart();
  auto key = [](U32 u32Key, KEY_STATE state) { return bKey(u32Key, state); };
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  ASSERT_TRUE(key(KEY_POWER, KEY_UP));  // an up edge of POWER is dropped
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0), -lsTIMEOUT);
  ASSERT_TRUE(key(KEY_POWER, KEY_DOWN));
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0), lsSUCCESS);

  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  ASSERT_TRUE(bSettled());
  ASSERT_TRUE(key(KEY_POWER, KEY_DOWN));
  EXPECT_EQ(u32Fetch(DBID_CKCK), 1u);
  ASSERT_TRUE(key(KEY_VIEW, KEY_UP));
  EXPECT_EQ(u32Fetch(DBID_CKCK), 0u);
}

TEST_F(DisplayTask, MailboxEntryTakenByAnotherIsFatal) {
  H_DATABASE_bUpdateEverythingU32(DBID_TDSP, 99, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
  SUPPORT_EXPECT_FATAL(T_DISPLAY_vMain(), "Somebody else registered the Display Task Maibox");
}

// --- the POWER key's menu and standby -----------------------------------------------------

// The clicks a key event gave.
struct CLICK {
  bool bGood, bBad;
  bool operator==(const CLICK&) const = default;
};

class PowerMenu : public DisplayTask {
 protected:
  void SetUp() override {
    DisplayTask::SetUp();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SBAK, 8, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SSEN, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SQCD, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    vStart();
    H_DATABASE_bRegisterForDataWithConditions(DBID_SBAK, M_DISPLAY, TRUE, FALSE, FALSE);
    Drain();
  }

  // The layer requests the task mailed to the view task, in order: +342 a
  // registration, -342 a removal.
  static std::vector<int> Layers() {
    std::vector<int> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_LAYER) v.push_back(reinterpret_cast<const MSG_REGISTER_LAYER*>(p)->layer);
      if (g->Cmd == CMD_ID_UNREGISTER_LAYER)
        v.push_back(-reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer);
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  static void Drain() {
    Layers();
    while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) H_MEMORY_vDumpMail(p);
  }

  static CLICK Key(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP, KEY_STATE state = KEY_DOWN) {
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    EXPECT_TRUE(bKey(u32Key, state, cursor));
    return {L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == lsSUCCESS,
            L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS};
  }

  // The row the menu highlights, read from its drawing: the row whose
  // left edge carries the amber frame; -1 for none.
  static int Highlighted() {
    UiCanvas s(800, 480);
    T_DISPLAY_vDrawLayer(&s.bmp, nullptr);
    const int x = Left();
    for (int j = 0; j < 4; ++j) {
      if (s.At(x, 479 - 54 * (j + 1) + 20) == gCOLOR_pcolColorTable[241]) return j;
    }
    return -1;
  }
  // The menu's left edge for its narrowest width, beside no readouts.
  static int Left() { return (800 - 16 - 266) / 2 + 8; }

  std::string sRun() const {
    std::ifstream f(m_root.file(BACKLIGHT_PWM_RUN));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

constexpr CLICK kGood{true, false};
constexpr CLICK kBad{false, true};
constexpr CLICK kNone{false, false};

TEST_F(PowerMenu, OpensOnlyWithQuickSetupDoneOrInTheDemo) {
  H_DATABASE_bUpdateValueU32(DBID_SQCD, FALSE, P_NORMAL);
  EXPECT_EQ(Key(KEY_POWER), kGood);
  EXPECT_TRUE(Layers().empty()) << "no menu before the quick setup is done";
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  ASSERT_TRUE(bSettled());
  EXPECT_EQ(Key(KEY_POWER), kGood);
  EXPECT_EQ(Layers(), std::vector<int>{CONTRAST_LAYER});
}

TEST_F(PowerMenu, PowerAndExitReturnToTheFirstRowThenCloseAndRestoreTheLight) {
  ASSERT_EQ(Key(KEY_POWER), kGood);
  ASSERT_EQ(Layers(), std::vector<int>{CONTRAST_LAYER});
  EXPECT_EQ(Highlighted(), 0);
  struct STEP {
    U32 key;
    CURSOR_POSITION cursor;
    CLICK click;
    int row;
  } aSteps[] = {
      {KEY_CURSOR, CURSOR_SOUTH, kGood, 1},     {KEY_CURSOR, CURSOR_SOUTH, kGood, 2},
      {KEY_EXIT, CURSOR_UP, kGood, 0},       // back to the first row, still open
      {KEY_CURSOR, CURSOR_NORTH, kGood, 3},  // wraps to the last
      {KEY_CURSOR, CURSOR_SOUTH, kGood, 0},  // and back to the first
      {KEY_CURSOR, CURSOR_NORTH_EAST, kBad, 0}, {KEY_VIEW, CURSOR_UP, kBad, 0},
      {KEY_CURSOR, CURSOR_EAST, kBad, 0},  // Sonar already on: no next choice
  };
  for (const STEP& st : aSteps) {
    EXPECT_EQ(Key(st.key, st.cursor), st.click) << st.key << " " << st.cursor;
    EXPECT_EQ(Highlighted(), st.row) << st.key << " " << st.cursor;
  }
  EXPECT_TRUE(Layers().empty());
  // Light changed nothing yet: the level saved at opening comes back.
  H_DATABASE_bUpdateValueU32(DBID_SBAK, 3, P_NORMAL);
  EXPECT_EQ(Key(KEY_POWER), kGood);
  EXPECT_EQ(Layers(), std::vector<int>{-CONTRAST_LAYER});
  EXPECT_EQ(u32Fetch(DBID_SBAK), 8u);
}

TEST_F(PowerMenu, RightAndLeftStepEachItemWithinItsEnds) {
  ASSERT_EQ(Key(KEY_POWER), kGood);
  struct STEP {
    int row;
    U32 u32Light;  // "SBAK" before the step
    CURSOR_POSITION cursor;
    CLICK click;
    FOURCHARID id;
    U32 u32After;
  } aSteps[] = {
      {0, 8, CURSOR_WEST, kGood, DBID_SSEN, 0}, {0, 8, CURSOR_WEST, kBad, DBID_SSEN, 0},
      {0, 8, CURSOR_EAST, kGood, DBID_SSEN, 1}, {1, 10, CURSOR_EAST, kBad, DBID_SBAK, 10},
      {1, 0, CURSOR_WEST, kBad, DBID_SBAK, 0},  {1, 5, CURSOR_EAST, kGood, DBID_SBAK, 6},
      {2, 6, CURSOR_WEST, kBad, DBID_SPAL, 1},  {2, 6, CURSOR_EAST, kGood, DBID_SPAL, 3},
      {2, 6, CURSOR_EAST, kBad, DBID_SPAL, 3},  {3, 6, CURSOR_WEST, kBad, DBID_CSBM, 0},
  };
  int row = 0;
  for (const STEP& st : aSteps) {
    for (; row < st.row; ++row) Key(KEY_CURSOR, CURSOR_SOUTH);
    H_DATABASE_bUpdateValueU32(DBID_SBAK, st.u32Light, P_NORMAL);
    EXPECT_EQ(Key(KEY_CURSOR, st.cursor), st.click) << "row " << st.row << " cursor " << st.cursor;
    EXPECT_EQ(u32Fetch(st.id), st.u32After) << "row " << st.row << " cursor " << st.cursor;
  }
  // A cursor release changes nothing and clicks nothing.
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_WEST, KEY_UP), kNone);
  EXPECT_EQ(u32Fetch(DBID_CSBM), 0u);
}

TEST_F(PowerMenu, NightModeSetsTheLightAtTheNextDrawAndSonarIsKeptOnOrOff) {
  H_DATABASE_bUpdateValueU32(DBID_SSEN, 5, P_NORMAL);
  ASSERT_EQ(Key(KEY_POWER), kGood);
  Highlighted();  // the first draw remembers the palette
  EXPECT_EQ(u32Fetch(DBID_SSEN), 1u) << "a value of 2 or more is written back as on";
  Key(KEY_CURSOR, CURSOR_SOUTH);
  Key(KEY_CURSOR, CURSOR_SOUTH);
  const struct {
    CURSOR_POSITION cursor;
    U32 u32Light;
    const char* zBrightness;  // what the back-light file then holds
  } aSteps[] = {{CURSOR_EAST, 6, "75"}, {CURSOR_WEST, 10, "250"}};
  for (const auto& st : aSteps) {
    ASSERT_EQ(Key(KEY_CURSOR, st.cursor), kGood);
    Highlighted();
    ASSERT_TRUE(bSettled());
    EXPECT_EQ(u32Fetch(DBID_SBAK), st.u32Light);
    EXPECT_EQ(sBrightness(), st.zBrightness);
  }
  // The light was changed while open: closing keeps it.
  Key(KEY_EXIT);
  Key(KEY_EXIT);
  EXPECT_EQ(u32Fetch(DBID_SBAK), 10u);
}

TEST_F(PowerMenu, StandbySwitchesTheLightOffSwallowsKeysAndPowerLeavesIt) {
  ASSERT_EQ(Key(KEY_POWER), kGood);
  for (int i = 0; i < 3; ++i) Key(KEY_CURSOR, CURSOR_SOUTH);
  Layers();
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_EAST), kGood);
  EXPECT_EQ(u32Fetch(DBID_CSBM), 1u);
  EXPECT_EQ(sRun(), "0");
  EXPECT_EQ(Layers(), std::vector<int>{-CONTRAST_LAYER}) << "the menu closes";
  EXPECT_EQ(Key(KEY_VIEW), kNone) << "swallowed without a click";
  EXPECT_EQ(u32Fetch(DBID_CSBM), 1u);
  EXPECT_EQ(Key(KEY_POWER), kGood);
  EXPECT_EQ(u32Fetch(DBID_CSBM), 0u);
  EXPECT_EQ(sRun(), "1");
  EXPECT_TRUE(Layers().empty()) << "POWER leaves standby without opening the menu";
  // The alarm task's call from its own thread.
  T_DISPLAY_vStandbyMode(TRUE);
  EXPECT_EQ(sRun(), "0");
  T_DISPLAY_vStandbyMode(FALSE);
  EXPECT_EQ(sRun(), "1");
}

TEST_F(PowerMenu, FactoryDefaultsCloseTheMenu) {
  ASSERT_EQ(Key(KEY_POWER), kGood);
  Layers();
  ASSERT_TRUE(bCommand(CMD_ID_RESET_POS));
  EXPECT_EQ(Layers(), std::vector<int>{-CONTRAST_LAYER});
}

}  // namespace

}  // namespace test_display_task
