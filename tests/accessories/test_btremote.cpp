// The wireless-remote task run as a kernel task with the settings database:
// the dongle's messages (mailbox 71) with chosen time stamps, its timers
// fired and its seconds clock moved through the task's test hooks, and what
// it sends read from the mailboxes of the tasks it talks to (none of which
// runs here): the NMEA task's requests, the key events for the menu,
// view-key and navigation tasks, the layer and key registrations, the
// power-off request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "accessories/t_btremote.h"
#include "accessories/t_btremote_private.h"
#include "graphics/color.h"
#include "support/screen_bitmap.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace test_btremote {

SUPPORT_TESTS_START_THREADS();

namespace {

// What the task mailed one of the other tasks.
struct SENT {
  U32 cmd = 0;
  U32 type = 0;    // 147: the request's type; key events: the key bit; layers: the layer
  U32 value = 0;   // 147: its value; key events: the state
  S32 cursor = 0;  // key events: the direction
  BOOLEAN bPowerOff = FALSE;
  LANGUAGE_TEXT pName = nullptr;  // menus: the item or menu named
  BOOLEAN bDisplay = FALSE;       // centred menus
  BOOLEAN bLoop = FALSE;
};

std::vector<SENT> drain(MBOX mailbox) {
  std::vector<SENT> v;
  while (MSGHEADER* pHeader = L_MBOX_Receive(mailbox)) {
    const auto* pMsg = reinterpret_cast<const GENERIC_MESSAGE*>(pHeader);
    SENT s;
    s.cmd = pMsg->Cmd;
    switch (pMsg->Cmd) {
      case CMD_ID_BLUETOOTH_REMOTE_TX: {
        const auto* p = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pMsg);
        s.type = p->eMsgtype;
        s.value = p->u8Value;
        break;
      }
      case CMD_ID_KEY_CHANGE: {
        const auto* p = reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg);
        s.type = p->key;
        s.value = static_cast<U32>(p->state);
        s.cursor = p->cursor;
        EXPECT_EQ(p->count, 1u);
        break;
      }
      case CMD_ID_INITIATE_SHUTDOWN: {
        const auto* p = reinterpret_cast<const MSG_INITIATE_SHUTDOWN*>(pMsg);
        s.value = p->bReset;
        s.bPowerOff = p->bPowerOff;
        break;
      }
      case CMD_ID_REGISTER_LAYER:
        s.type = static_cast<U32>(reinterpret_cast<const MSG_REGISTER_LAYER*>(pMsg)->layer);
        break;
      case CMD_ID_UNREGISTER_LAYER:
        s.type = static_cast<U32>(reinterpret_cast<const MSG_UNREGISTER_LAYER*>(pMsg)->layer);
        break;
      case CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU: {
        const auto* p = reinterpret_cast<const MSG_ACTIVATE_SINGLE_CENTERED_MENU*>(pMsg);
        s.pName = p->pSingleCenteredMenuName;
        s.bDisplay = p->bDisplayMenu;
        s.bLoop = p->bLoopSelection;
        break;
      }
      case CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM: {
        const auto* p = reinterpret_cast<const MSG_ADD_SINGLE_CENTERED_MENU_ITEM*>(pMsg);
        s.pName = p->pTabName;
        s.bDisplay = p->bDisplayMenu;
        s.bLoop = p->bLoopSelection;
        break;
      }
      case CMD_ID_UNREGISTER_MENU_ITEM:
        s.pName = reinterpret_cast<const MSG_REMOVE_MENU*>(pMsg)->pMenuName;
        break;
      case CMD_ID_REGISTER_FOR_KEYS:
        s.type = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(pMsg)->keys;
        break;
      case CMD_ID_UNREGISTER_FOR_KEYS:
        s.type = reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(pMsg)->keys;
        break;
      default:
        break;
    }
    v.push_back(s);
    H_MEMORY_vDumpMail(pHeader);
  }
  return v;
}

std::vector<SENT> only(const std::vector<SENT>& v, U32 cmd) {
  std::vector<SENT> out;
  for (const SENT& s : v) {
    if (s.cmd == cmd) out.push_back(s);
  }
  return out;
}

U32 u32(FOURCHARID id, U32 u32Missing = 0xDEAD) {
  U32 v = u32Missing;
  H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
  return v;
}

void write(FOURCHARID id, U32 v, U32 u32Priority = P_NORMAL) {
  H_DATABASE_bUpdateEverythingU32(id, v, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

class Remote : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    // The mailboxes of the tasks the remote talks to, which do not run.
    write(DBID_TVUE, M_VIEW);
    write(DBID_TMNU, M_MENU);
    write(DBID_TKBD, M_KEYB);
    L_MBOX_DefineSema(M_BT_REMOTE, SEMA_MBOX_BTREMOTE);
    T_BTREMOTE_vSetTestTimers(TRUE);
  }

  // Starts the task (after what the test stored) and waits until it has set
  // itself up.
  void start() {
    U_WSTRING_vUpdateCurrentLanguage();
    ASSERT_EQ(SUPPORT_eStartTask(BTREMOTETASK, T_BTREMOTE_vMain), 0);
    ASSERT_TRUE(
        SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TBTR, nullptr, nullptr, nullptr) != 0; }));
    ASSERT_TRUE(sync());
    clear();
  }

  // True once the task has handled everything mailed before.
  static bool sync() { return mailGeneric(CMD_ID_INVALID_ID, 0, 0); }

  static bool send(GENERIC_MESSAGE* p) {
    const ERC erc =
        L_MBOX_SendWaitTicks(M_BT_REMOTE, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, 5000);
    if (erc == 0) H_MEMORY_vFree(p);
    return erc == 0;
  }
  static bool mailGeneric(U32 cmd, U32 type, U8 value) {
    auto* p = static_cast<tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(
        H_MEMORY_pvCalloc(1, sizeof(tag_MSG_BLUETOOTH_REMOTE_GENERIC)));
    p->header.Cmd = static_cast<CMD_ID>(cmd);
    p->eMsgtype = type;
    p->u8Value = value;
    return send(&p->header);
  }
  static bool rx(U32 type, U8 value = 0) { return mailGeneric(CMD_ID_BLUETOOTH_REMOTE_RX, type, value); }
  static bool status(U32 statusType, const char* zText) {
    auto* p = static_cast<tag_MSG_BLUETOOTH_REMOTE_STATUS*>(
        H_MEMORY_pvCalloc(1, sizeof(tag_MSG_BLUETOOTH_REMOTE_STATUS)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
    p->eMsgtype = BLUETOOTH_TYPE_STATUS;
    p->eStatusType = statusType;
    std::memcpy(p->au8Status, zText, std::min<size_t>(std::strlen(zText), 8));
    return send(&p->header);
  }
  static bool opMode(const char* zMode) { return status(REMOTE_STATUS_TYPE_OP_MODE, zMode); }
  static bool button(U32 key, U32 state, U32 ms) {
    auto* p = static_cast<tag_MSG_BLUETOOTH_REMOTE_BUTTON*>(
        H_MEMORY_pvCalloc(1, sizeof(tag_MSG_BLUETOOTH_REMOTE_BUTTON)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
    p->eMsgtype = BLUETOOTH_TYPE_BUTTON;
    p->eRemoteKey = key;
    p->eRemoteKeyState = state;
    p->u32Timestamp = ms;
    return send(&p->header);
  }
  static bool press(U32 key, U32 ms) { return button(key, REMOTE_KEY_PRESS, ms); }
  static bool release(U32 key, U32 ms) { return button(key, REMOTE_KEY_RELEASE, ms); }
  // A unit key event the keyboard task would mail while the task owns it.
  static bool unitKey(U32 key, CURSOR_POSITION cursor = CURSOR_UP) {
    auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    p->header.Cmd = CMD_ID_KEY_CHANGE;
    p->key = key;
    p->state = KEY_DOWN;
    p->count = 1;
    p->cursor = cursor;
    return send(&p->header);
  }
  // A setting written as the menus would, and handled by the task.
  static bool setting(FOURCHARID id, U32 v) {
    write(id, v);
    return sync();
  }

  // Fires a timer and waits until the task has handled it; false when the
  // timer would not fire.
  static bool fire(SEMA sema) {
    const U32 u32Before = T_BTREMOTE_u32TimerEventsHandled();
    if (!T_BTREMOTE_bFireTimerForTest(sema)) return false;
    return SUPPORT_bWaitUntil([&] { return T_BTREMOTE_u32TimerEventsHandled() > u32Before; });
  }

  static void clear() {
    for (MBOX m : {M_NMEA, M_MENU, M_VIEWKEY, M_NAV, M_VIEW, M_KEYB}) drain(m);
  }
  static T_BTREMOTE_STATE state() { return T_BTREMOTE_sStateForTest(); }
};

// --- the link ------------------------------------------------------------------------------

// The first message makes the dongle known: "IBTD" 1, "IBTR" 0, the menus
// and the heartbeat check start and the dongle is asked for its mode; the
// request is repeated once when its acknowledgement does not come, and the
// repeat is not timed again.
TEST_F(Remote, AHelloStartsTheLinkAndTheRequestIsRepeatedOnceUnacknowledged) {
  start();
  EXPECT_EQ(u32(DBID_IBTD), 0u);
  EXPECT_EQ(u32(DBID_IBTR), 0u);
  EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_HB));
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  EXPECT_EQ(u32(DBID_IBTD), 1u);
  EXPECT_EQ(u32(DBID_IBTR), 0u);
  EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_HB));
  EXPECT_TRUE(state().bMenusRegistered);
  std::vector<SENT> tx = drain(M_NMEA);
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].cmd, U32(CMD_ID_BLUETOOTH_REMOTE_TX));
  EXPECT_EQ(tx[0].type, U32(BLUETOOTH_TYPE_STATUS));
  EXPECT_EQ(tx[0].value, 1u);
  // A second hello does not ask again.
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  EXPECT_TRUE(drain(M_NMEA).empty());

  // The NMEA task reports the sentence's checksum; no acknowledgement comes.
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_CHECKSUM, 0x3C));
  EXPECT_EQ(state().u8LastMessageChecksum, 0x3C);
  ASSERT_TRUE(fire(SEMA_TIMER_BT_ACK));
  tx = drain(M_NMEA);
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].type, U32(BLUETOOTH_TYPE_STATUS));
  EXPECT_EQ(tx[0].value, 1u);
  EXPECT_EQ(state().u8LastMessageChecksum, 0);
  // The repeat's checksum finds the expired timer still held: no third send.
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_CHECKSUM, 0x3C));
  EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_ACK));
  EXPECT_FALSE(fire(SEMA_TIMER_BT_ACK));
  EXPECT_TRUE(drain(M_NMEA).empty());
}

// An acknowledgement releases the timer whether it matches or not; only a
// matching one ends the request.
TEST_F(Remote, AnAcknowledgementReleasesTheTimerAndAMatchingOneEndsTheRequest) {
  const struct {
    U8 u8Ack;
    bool bDone;
  } cases[] = {{0x07, false}, {0x3C, true}};
  start();
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.u8Ack));
    ASSERT_TRUE(rx(BLUETOOTH_TYPE_CHECKSUM, 0x3C));
    ASSERT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_ACK));
    ASSERT_TRUE(rx(BLUETOOTH_TYPE_ACK, c.u8Ack));
    EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_ACK));
    const T_BTREMOTE_STATE s = state();
    EXPECT_EQ(s.u8LastMessageChecksum, c.bDone ? 0 : 0x3C);
    EXPECT_EQ(s.eLastMsgType, c.bDone ? BLUETOOTH_TYPE_NONE : BLUETOOTH_TYPE_STATUS);
  }
}

// The dongle's operating mode: normal keeps "IBTR", the other known modes
// clear it, an unknown one only sets "IBTD"; a mode reported twice acts once.
TEST_F(Remote, TheOperatingModeSetsTheLinkEntries) {
  const struct {
    const char* zMode;
    U32 u32Ibtr;  // after the remote was connected by a button
    S32 s32Mode;
  } cases[] = {
      {"05", 1, BT_OP_MODE_NORMAL},
      {"02", 0, BT_OP_MODE_PAIRING},
      {"00", 0, BT_OP_MODE_FACTORY},
      {"06", 0, BT_OP_MODE_IDLE},
      {"03", 0, BT_OP_MODE_NOT_PAIRED},
      {"0A", 1, 10},
      {"FF", 1, 255},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zMode);
    ASSERT_TRUE(opMode("04"));  // scanning: a mode that differs from every case
    ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 0));
    ASSERT_TRUE(release(REMOTE_KEY_DATA_BOX, 10));
    ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 20));
    ASSERT_TRUE(release(REMOTE_KEY_DATA_BOX, 30));
    ASSERT_EQ(u32(DBID_IBTR), 1u);
    write(DBID_IBTD, 0);
    ASSERT_TRUE(opMode(c.zMode));
    EXPECT_EQ(state().eBtOpMode, c.s32Mode);
    EXPECT_EQ(u32(DBID_IBTD), 1u);
    EXPECT_EQ(u32(DBID_IBTR), c.u32Ibtr);
  }
  // The same mode again does nothing; another status type neither.
  write(DBID_IBTD, 0);
  ASSERT_TRUE(opMode("FF"));
  ASSERT_TRUE(status(REMOTE_STATUS_TYPE_BATTERY, "05"));
  EXPECT_EQ(u32(DBID_IBTD), 0u);
}

// The link is lost after more than 45 s of silence, at the next tick of the
// check; the task's clock is monotonic, so a jump of the wall clock (the GPS
// sets it) changes nothing.
TEST_F(Remote, SilenceOfFortySixSecondsLosesTheLinkAtTheNextTick) {
  start();
  T_BTREMOTE_vAdvanceClockForTest(0);
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  ASSERT_TRUE(press(REMOTE_KEY_VIEW1, 0));
  ASSERT_TRUE(release(REMOTE_KEY_VIEW1, 5));
  ASSERT_EQ(u32(DBID_IBTR), 1u);
  DB_SUPPORT_vAdvance(3600);
  T_BTREMOTE_vAdvanceClockForTest(45);
  ASSERT_TRUE(fire(SEMA_TIMER_BT_HB));
  EXPECT_EQ(u32(DBID_IBTR), 1u);
  EXPECT_EQ(u32(DBID_IBTD), 1u);
  // A heartbeat keeps it.
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HB, 80));
  EXPECT_EQ(state().u32BatteryStatus, 80u);
  T_BTREMOTE_vAdvanceClockForTest(45);
  ASSERT_TRUE(fire(SEMA_TIMER_BT_HB));
  EXPECT_EQ(u32(DBID_IBTR), 1u);
  T_BTREMOTE_vAdvanceClockForTest(1);
  ASSERT_TRUE(fire(SEMA_TIMER_BT_HB));
  EXPECT_EQ(u32(DBID_IBTR), 0u);
  EXPECT_EQ(u32(DBID_IBTD), 0u);
  EXPECT_EQ(state().u32LastHeartbeat, 0u);
  // The dongle's mode stands: the same mode again does not set "IBTD"; the
  // next button sets "IBTR".
  ASSERT_TRUE(opMode("06"));
  EXPECT_EQ(u32(DBID_IBTD), 0u);
  ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 100));
  EXPECT_EQ(u32(DBID_IBTR), 1u);
  // Shutdown stops the check.
  ASSERT_TRUE(mailGeneric(CMD_ID_SHUTDOWN, 0, 0));
  EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_HB));
}

// In a wide language a mode only clears "IBTR"; a hello starts the link.
TEST_F(Remote, InAWideLanguageOnlyAHelloStartsTheLink) {
  write(DBID_SLNG, 22);
  start();
  ASSERT_TRUE(opMode("05"));
  EXPECT_EQ(u32(DBID_IBTR), 0u);
  EXPECT_EQ(u32(DBID_IBTD), 0u);
  EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_HB));
  EXPECT_FALSE(state().bMenusRegistered);
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_HB));
  EXPECT_TRUE(state().bMenusRegistered);
  // Buttons still act.
  ASSERT_TRUE(press(REMOTE_KEY_VIEW2, 0));
  EXPECT_EQ(only(drain(M_VIEWKEY), CMD_ID_KEY_CHANGE).size(), 2u);
}

// An ice unit ignores the remote whole.
TEST_F(Remote, AnIceUnitIgnoresEveryMessageOfTheRemote) {
  write(DBID_SICE, TRUE);
  start();
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  ASSERT_TRUE(opMode("05"));
  ASSERT_TRUE(press(REMOTE_KEY_VIEW2, 0));
  EXPECT_EQ(u32(DBID_IBTD), 0u);
  EXPECT_EQ(state().eBtOpMode, BT_OP_MODE_NOT_PRESENT);
  EXPECT_TRUE(drain(M_NMEA).empty());
  EXPECT_TRUE(drain(M_VIEWKEY).empty());
}

// --- the key map --------------------------------------------------------------------------

// At start the stored key choices stand, their boxes are marked, and a value
// no table has counts as row 0 and is written back as 0; at factory
// defaults the defaults come back.
TEST_F(Remote, TheKeyMapStartsFromTheStoreAndAValueOutsideItsTableIsRowZero) {
  write(DBID_SK12, 1);
  write(DBID_SK13, 9);
  write(DBID_SK62, 2);
  write(DBID_SK01, 77);
  start();
  T_BTREMOTE_STATE s = state();
  EXPECT_EQ(s.au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][1], 1u);
  EXPECT_EQ(s.au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][2], 1u);
  EXPECT_EQ(s.au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][3], 0u);
  EXPECT_EQ(s.au32ViewKeyDefs[REMOTE_VIEW_CHART_NAV][2], 2u);
  for (int r = 0; r < REMOTE_VIEW_COUNT; ++r) EXPECT_EQ(s.au32ViewKeyDefs[r][7], 0u) << r;
  EXPECT_EQ(u32(DBID_SK13), 0u);
  EXPECT_EQ(u32(DBID_SK01), 0u);
  EXPECT_EQ(u32(DBID_SK23), 1u);
  const REMOTE_MENU_MAP* pMap = T_BTREMOTE_pMenuMap();
  EXPECT_TRUE(pMap[1].bIsSelected.load());  // "SK12" Chart Speed
  EXPECT_FALSE(pMap[0].bIsSelected.load());
  EXPECT_TRUE(pMap[5].bIsSelected.load());   // "SK13" row 0
  EXPECT_TRUE(pMap[19].bIsSelected.load());  // "SK62" Shaded Depth
  EXPECT_TRUE(pMap[26].bIsSelected.load());  // "SK01" Power Off

  // A change notice fills the definitions; out of the table counts as 0.
  ASSERT_TRUE(setting(DBID_SK14, 3));
  EXPECT_EQ(state().au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][10], 3u);
  ASSERT_TRUE(setting(DBID_SK14, 6));
  EXPECT_EQ(state().au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][10], 0u);
  ASSERT_TRUE(setting(DBID_SK63, 2));
  EXPECT_EQ(state().au32ViewKeyDefs[REMOTE_VIEW_CHART_NAV][3], 2u);

  ASSERT_TRUE(mailGeneric(CMD_ID_RESET_POS, 0, 0));
  ASSERT_TRUE(sync());
  s = state();
  EXPECT_EQ(u32(DBID_SK12), 0u);
  EXPECT_EQ(s.au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][2], 0u);
  EXPECT_EQ(s.au32ViewKeyDefs[REMOTE_VIEW_CHART_NAV][3], 0u);
  EXPECT_TRUE(pMap[0].bIsSelected.load());
  EXPECT_FALSE(pMap[1].bIsSelected.load());
}

// Choosing a box unmarks the others of its group and writes its position.
TEST_F(Remote, ChoosingACheckBoxMarksItAloneInItsGroupAndWritesTheSetting) {
  start();
  const REMOTE_MENU_MAP* pMap = T_BTREMOTE_pMenuMap();
  ASSERT_EQ(T_BTREMOTE_bSelect(14), TRUE);  // "SK14" Sonar
  EXPECT_EQ(u32(DBID_SK14), 3u);
  for (U32 i = 0; i < BT_MENU_COUNT; ++i) {
    const bool bGroup = pMap[i].fcid == DBID_SK14;
    if (bGroup) {
      EXPECT_EQ(T_BTREMOTE_bIsSelected(i), i == 14 ? TRUE : FALSE) << i;
    }
  }
  EXPECT_TRUE(T_BTREMOTE_bIsSelected(5));  // another group keeps its mark
  EXPECT_EQ(T_BTREMOTE_bSelect(BT_MENU_COUNT), FALSE);
  EXPECT_EQ(T_BTREMOTE_bIsSelected(BT_MENU_COUNT), FALSE);
  ASSERT_TRUE(sync());
  EXPECT_EQ(state().au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][10], 3u);
}

// --- the view classes ----------------------------------------------------------------------

TEST(RemoteViewClass, ViewsAndTheirFocusedPanes) {
  const struct {
    S32 s32View;
    REMOTE_KEY_VIEW eLeft, eRight;
  } cases[] = {
      {21, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},   {64, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
      {23, REMOTE_VIEW_SONAR_KW, REMOTE_VIEW_SONAR_KW},   {37, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_FV},
      {41, REMOTE_VIEW_SONAR_360, REMOTE_VIEW_SONAR_360}, {52, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_CHART_NAV},
      {65, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_CHART_NAV}, {26, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_KW},
      {28, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_KW},   {38, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_KW},
      {29, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_FV},   {36, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_FV},
      {31, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_360},  {34, REMOTE_VIEW_SONAR_KW, REMOTE_VIEW_SONAR_FV},
      {39, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},   {40, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
      {48, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_CHART_NAV},  {49, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_CHART_NAV},
      {50, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_CHART_NAV},  {67, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_CHART_NAV},
      {66, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_INVALID},   {104, REMOTE_VIEW_INVALID, REMOTE_VIEW_CHART_NAV},
      {0, REMOTE_VIEW_INVALID, REMOTE_VIEW_INVALID},      {44, REMOTE_VIEW_INVALID, REMOTE_VIEW_INVALID},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T_BTREMOTE_eViewClass(c.s32View, SPLIT_LEFT_WINDOW), c.eLeft) << c.s32View;
    EXPECT_EQ(T_BTREMOTE_eViewClass(c.s32View, SPLIT_RIGHT_WINDOW), c.eRight) << c.s32View;
  }
  // Only the sonar 2D and chart classes have tables.
  for (int v = 0; v < REMOTE_VIEW_COUNT; ++v) {
    U32 n = 0;
    const bool bTable = v == REMOTE_VIEW_SONAR_2D || v == REMOTE_VIEW_CHART_NAV;
    EXPECT_EQ(T_BTREMOTE_pActionTable(static_cast<REMOTE_KEY_VIEW>(v), 2, &n) != nullptr, bTable) << v;
    EXPECT_EQ(T_BTREMOTE_pActionTable(static_cast<REMOTE_KEY_VIEW>(v), 3, &n) != nullptr, bTable) << v;
  }
}

// --- the buttons ---------------------------------------------------------------------------

class RemoteKeys : public Remote {
 protected:
  // Started, the link up, the view chosen.
  void startIn(S32 s32View, SPLIT_WINDOW_TYPE ePane = SPLIT_LEFT_WINDOW) {
    start();
    ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
    write(DBID_CVAS, static_cast<U32>(ePane));
    ASSERT_TRUE(setting(DBID_CVEW, static_cast<U32>(s32View)));
    clear();
  }
  // The menu task's key events: (state, direction) pairs.
  static std::vector<std::pair<U32, S32>> cursorSteps(const std::vector<SENT>& menu) {
    std::vector<std::pair<U32, S32>> v;
    for (const SENT& s : only(menu, CMD_ID_KEY_CHANGE)) {
      EXPECT_EQ(s.type, KEY_CURSOR);
      v.emplace_back(s.value, s.cursor);
    }
    return v;
  }
};

using STEPS = std::vector<std::pair<U32, S32>>;
const STEPS kOneStepEast = {{KEY_DOWN, CURSOR_EAST}, {KEY_UP, CURSOR_EAST}};

// MENU held past 1000 ms runs the hold action (from the button timer, or at
// a late release that beats the timer); a shorter press the short one.
TEST_F(RemoteKeys, MenuShortAndHeldRunTheirOwnChoices) {
  const struct {
    U32 u32ReleaseMs;
    bool bFire;  // the button timer fires before the release
    LANGUAGE_TEXT pBox;
    bool bHold;
  } cases[] = {
      {500, false, Display_Frequency_2D, false},
      {1000, false, Display_Frequency_2D, false},
      {1001, false, Sonar, true},
      {3000, true, Sonar, true},
  };
  startIn(SONAR_VIEW_PRIORITY);
  ASSERT_TRUE(setting(DBID_SK14, 3));  // MENU held: "Sonar"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u32ReleaseMs);
    clear();
    ASSERT_TRUE(press(REMOTE_KEY_MENU, 100));
    EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_BUTTON));
    if (c.bFire) {
      ASSERT_TRUE(fire(SEMA_TIMER_BT_BUTTON));
      EXPECT_EQ(state().eKey, REMOTE_KEY_WAITING_FOR_RELEASE);
    }
    const std::vector<SENT> menuBefore = drain(M_MENU);
    ASSERT_TRUE(release(REMOTE_KEY_MENU, 100 + c.u32ReleaseMs));
    const std::vector<SENT> menu = c.bFire ? menuBefore : drain(M_MENU);
    EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_BUTTON));
    const T_BTREMOTE_STATE s = state();
    EXPECT_EQ(s.pMessageBoxString, c.pBox);
    EXPECT_TRUE(s.bMessageBox);
    EXPECT_EQ(s.bLastKeyPressAndHold, c.bHold ? TRUE : FALSE);
    EXPECT_EQ(s.eKey, REMOTE_KEY_NONE);
    EXPECT_EQ(cursorSteps(menu), kOneStepEast);
    // The hidden menu: the unit's item, or the remote's own on/off choice;
    // the values wrap.
    const std::vector<SENT> opened = c.bHold ? only(menu, CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM)
                                             : only(menu, CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].pName, c.pBox);
    EXPECT_FALSE(opened[0].bDisplay);
    EXPECT_TRUE(opened[0].bLoop);
    EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_CONF));
    // The confirmation's time ends it.
    clear();
    ASSERT_TRUE(fire(SEMA_TIMER_BT_CONF));
    EXPECT_FALSE(state().bMessageBox);
    EXPECT_EQ(state().eLastKey, REMOTE_KEY_NONE);
    const std::vector<SENT> layers = only(drain(M_VIEW), CMD_ID_UNREGISTER_LAYER);
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(layers[0].type, U32(INFO_BT_CONF_LAYER));
  }
}

// Two MENU presses within the confirmation's time step twice under one box;
// PLUS opens its menu visibly and steps on press and release; a MENU press
// after it first clears the PLUS confirmation.
TEST_F(RemoteKeys, RepeatedMenuPressesKeepOneBoxAndPlusIsClearedByMenu) {
  startIn(SONAR_VIEW_PRIORITY);
  for (U32 t : {0u, 900u}) {
    ASSERT_TRUE(press(REMOTE_KEY_MENU, t));
    ASSERT_TRUE(release(REMOTE_KEY_MENU, t + 200));
  }
  std::vector<SENT> menu = drain(M_MENU);
  STEPS twice = kOneStepEast;
  twice.insert(twice.end(), kOneStepEast.begin(), kOneStepEast.end());
  EXPECT_EQ(cursorSteps(menu), twice);
  EXPECT_EQ(only(menu, CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU).size(), 1u);
  EXPECT_EQ(only(drain(M_VIEW), CMD_ID_REGISTER_LAYER).size(), 1u);

  // PLUS: a press clears MENU's box, opens "Sensitivity" shown and unlooped.
  ASSERT_TRUE(press(REMOTE_KEY_PLUS, 2000));
  T_BTREMOTE_STATE s = state();
  EXPECT_FALSE(s.bMessageBox);
  EXPECT_EQ(s.pMenuString, Sensitivity);
  EXPECT_TRUE(s.bMenuActive);
  menu = drain(M_MENU);
  const std::vector<SENT> opened = only(menu, CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].pName, Sensitivity);
  EXPECT_TRUE(opened[0].bDisplay);
  EXPECT_FALSE(opened[0].bLoop);
  EXPECT_EQ(cursorSteps(menu), (STEPS{{KEY_DOWN, CURSOR_EAST}}));
  ASSERT_TRUE(release(REMOTE_KEY_PLUS, 2100));
  EXPECT_EQ(cursorSteps(drain(M_MENU)), (STEPS{{KEY_UP, CURSOR_EAST}}));
  // MINUS keeps the open menu and steps west.
  ASSERT_TRUE(press(REMOTE_KEY_MINUS, 2300));
  ASSERT_TRUE(release(REMOTE_KEY_MINUS, 2400));
  menu = drain(M_MENU);
  EXPECT_TRUE(only(menu, CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU).empty());
  EXPECT_EQ(cursorSteps(menu), (STEPS{{KEY_DOWN, CURSOR_WEST}, {KEY_UP, CURSOR_WEST}}));
  // MENU clears it.
  ASSERT_TRUE(press(REMOTE_KEY_MENU, 3000));
  s = state();
  EXPECT_EQ(s.pMenuString, nullptr);
  EXPECT_FALSE(s.bMenuActive);
  menu = drain(M_MENU);
  const std::vector<SENT> removed = only(menu, CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU);
  ASSERT_EQ(removed.size(), 1u);
}

// VIEW1 sends EXIT and VIEW2 VIEW to the view-key task; pressed together the
// second sends nothing and no press counts until a release.
TEST_F(RemoteKeys, TheViewKeysAndTheirPair) {
  startIn(SONAR_VIEW_PRIORITY);
  ASSERT_TRUE(press(REMOTE_KEY_VIEW1, 0));
  std::vector<SENT> keys = drain(M_VIEWKEY);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].type, KEY_EXIT);
  EXPECT_EQ(keys[0].value, U32(KEY_DOWN));
  EXPECT_EQ(keys[1].value, U32(KEY_UP));
  ASSERT_TRUE(press(REMOTE_KEY_VIEW2, 50));
  EXPECT_TRUE(drain(M_VIEWKEY).empty());
  EXPECT_TRUE(state().bDoubleKeyPress);
  ASSERT_TRUE(press(REMOTE_KEY_MENU, 60));
  EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_BUTTON));
  ASSERT_TRUE(release(REMOTE_KEY_VIEW1, 70));
  EXPECT_FALSE(state().bDoubleKeyPress);
  ASSERT_TRUE(press(REMOTE_KEY_VIEW2, 100));
  keys = drain(M_VIEWKEY);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].type, KEY_VIEW);
  ASSERT_TRUE(release(REMOTE_KEY_VIEW2, 150));
  // A key number the remote does not have is dropped.
  for (U32 k : {7u, 255u}) ASSERT_TRUE(press(k, 200));
  EXPECT_EQ(state().eKey, REMOTE_KEY_NONE);
}

// Views without tables, and the first view before any notice, make MINUS,
// PLUS and MENU do nothing; the other keys still act.
TEST_F(RemoteKeys, ClassesWithoutTablesIgnoreTheSettingKeys) {
  for (S32 s32View : {S32(0), S32(KEELVIEW_VIEW_PRIORITY), S32(SONAR_SIDEVIEW),
                      S32(SONAR_PPI_DISPLAY_VIEW_PRIORITY), S32(44)}) {
    SCOPED_TRACE(s32View);
    if (s32View == 0) {
      start();
      ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
      EXPECT_EQ(state().s32CurrentView, 0);
      clear();
    } else {
      ASSERT_TRUE(setting(DBID_CVEW, static_cast<U32>(s32View)));
      clear();
    }
    for (U32 k : {REMOTE_KEY_MINUS, REMOTE_KEY_PLUS, REMOTE_KEY_MENU}) {
      ASSERT_TRUE(press(k, 0));
      ASSERT_TRUE(release(k, 100));
    }
    EXPECT_TRUE(drain(M_MENU).empty());
    EXPECT_FALSE(state().bMessageBox);
    ASSERT_TRUE(press(REMOTE_KEY_VIEW2, 200));
    ASSERT_TRUE(release(REMOTE_KEY_VIEW2, 250));
    EXPECT_EQ(drain(M_VIEWKEY).size(), 2u);
  }
}

// MARK held: power off, the unused MOB signal, or the sonar switched with
// its box; PLUS and MINUS in a chart view send the zoom keys.
TEST_F(RemoteKeys, MarkHeldAndTheChartZoom) {
  startIn(CHART_VIEW_PRIORITY);
  ASSERT_TRUE(press(REMOTE_KEY_PLUS, 0));
  ASSERT_TRUE(release(REMOTE_KEY_PLUS, 50));
  ASSERT_TRUE(press(REMOTE_KEY_MINUS, 100));
  std::vector<SENT> nav = drain(M_NAV);
  ASSERT_EQ(nav.size(), 4u);
  EXPECT_EQ(nav[0].type, 32u);
  EXPECT_EQ(nav[0].value, U32(KEY_DOWN));
  EXPECT_EQ(nav[1].value, U32(KEY_UP));
  EXPECT_EQ(nav[2].type, 64u);
  ASSERT_TRUE(release(REMOTE_KEY_MINUS, 150));

  // Power off (row 0 by default).
  ASSERT_TRUE(press(REMOTE_KEY_MARK, 1000));
  ASSERT_TRUE(fire(SEMA_TIMER_BT_BUTTON));
  std::vector<SENT> kbd = only(drain(M_KEYB), CMD_ID_INITIATE_SHUTDOWN);
  ASSERT_EQ(kbd.size(), 1u);
  EXPECT_EQ(kbd[0].value, U32(FALSE));
  EXPECT_EQ(kbd[0].bPowerOff, TRUE);
  ASSERT_TRUE(release(REMOTE_KEY_MARK, 3000));
  EXPECT_TRUE(drain(M_KEYB).empty());
  // MOB: nothing mailed, no confirmation.
  ASSERT_TRUE(setting(DBID_SK01, 1));
  clear();
  ASSERT_TRUE(press(REMOTE_KEY_MARK, 4000));
  ASSERT_TRUE(release(REMOTE_KEY_MARK, 5500));
  EXPECT_TRUE(only(drain(M_KEYB), CMD_ID_INITIATE_SHUTDOWN).empty());
  EXPECT_FALSE(state().bMessageBox);
  EXPECT_FALSE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_CONF));
  // Sonar: the remote's own on/off menu, looping, with its box and time.
  ASSERT_TRUE(setting(DBID_SK01, 2));
  clear();
  ASSERT_TRUE(press(REMOTE_KEY_MARK, 6000));
  ASSERT_TRUE(fire(SEMA_TIMER_BT_BUTTON));
  const std::vector<SENT> menu = drain(M_MENU);
  const std::vector<SENT> own = only(menu, CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].pName, Sonar);
  EXPECT_TRUE(own[0].bLoop);
  EXPECT_EQ(cursorSteps(menu), kOneStepEast);
  EXPECT_TRUE(state().bMessageBox);
  EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_CONF));
}

// --- the data page, the sync dialog, the menus ---------------------------------------------

TEST_F(RemoteKeys, TheDataPageTogglesSwitchesPagesAndAUnitKeyHidesIt) {
  startIn(SONAR_VIEW_PRIORITY);
  ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 0));
  ASSERT_TRUE(release(REMOTE_KEY_DATA_BOX, 300));
  EXPECT_TRUE(state().bDataPageUp);
  std::vector<SENT> view = only(drain(M_VIEW), CMD_ID_REGISTER_LAYER);
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view[0].type, U32(INFO_BT_REMOTE_LAYER));
  std::vector<SENT> keys = only(drain(M_KEYB), CMD_ID_REGISTER_FOR_KEYS);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].type, 0xFFEEu);
  EXPECT_EQ(keys[1].type, KEY_CURSOR);
  // Held: page 2, and back.
  for (U32 u32Page : {2u, 1u}) {
    ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 1000));
    ASSERT_TRUE(fire(SEMA_TIMER_BT_BUTTON));
    ASSERT_TRUE(release(REMOTE_KEY_DATA_BOX, 3000));
    EXPECT_EQ(state().u32DataPage, u32Page);
    EXPECT_TRUE(state().bDataPageUp);
  }
  ASSERT_TRUE(unitKey(KEY_MENU));
  EXPECT_FALSE(state().bDataPageUp);
  size_t nPageRemoved = 0;
  for (const SENT& r : only(drain(M_VIEW), CMD_ID_UNREGISTER_LAYER))
    nPageRemoved += r.type == INFO_BT_REMOTE_LAYER;
  EXPECT_EQ(nPageRemoved, 1u);
  EXPECT_EQ(only(drain(M_KEYB), CMD_ID_UNREGISTER_FOR_KEYS).size(), 1u);
  // A view change hides it too; the page number stays.
  ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 4000));
  ASSERT_TRUE(fire(SEMA_TIMER_BT_BUTTON));  // held while hidden: no switch
  ASSERT_TRUE(release(REMOTE_KEY_DATA_BOX, 6000));
  EXPECT_EQ(state().u32DataPage, 1u);
  ASSERT_TRUE(press(REMOTE_KEY_DATA_BOX, 7000));
  ASSERT_TRUE(release(REMOTE_KEY_DATA_BOX, 7100));
  ASSERT_TRUE(state().bDataPageUp);
  ASSERT_TRUE(setting(DBID_CVEW, CHART_VIEW_PRIORITY));
  EXPECT_FALSE(state().bDataPageUp);
}

// "Sync New Remote": the pairing request and the dialog; EXIT closes it with
// a good click, MENU is refused; the dongle's normal mode completes it with
// the note for the confirmation's time.
TEST_F(RemoteKeys, SyncNewRemoteShowsTheDialogUntilTheDongleIsPaired) {
  startIn(SONAR_VIEW_PRIORITY);
  ASSERT_TRUE(opMode("06"));
  T_BTREMOTE_vSyncNewRemote();
  std::vector<SENT> tx = drain(M_NMEA);
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].type, U32(BLUETOOTH_TYPE_SET_MODE));
  EXPECT_EQ(tx[0].value, U32(REMOTE_MODE_PAIRING));
  EXPECT_TRUE(state().bSyncMessage);
  EXPECT_EQ(only(drain(M_VIEW), CMD_ID_REGISTER_LAYER).size(), 1u);
  ASSERT_TRUE(unitKey(KEY_MENU));
  EXPECT_TRUE(state().bSyncMessage);
  ASSERT_TRUE(unitKey(KEY_EXIT));
  EXPECT_FALSE(state().bSyncMessage);
  EXPECT_EQ(only(drain(M_VIEW), CMD_ID_UNREGISTER_LAYER).size(), 1u);
  EXPECT_TRUE(drain(M_NMEA).empty());  // the request is not withdrawn

  T_BTREMOTE_vSyncNewRemote();
  ASSERT_TRUE(unitKey(KEY_CURSOR, CURSOR_NORTH));
  EXPECT_TRUE(state().bSyncMessage);
  ASSERT_TRUE(opMode("02"));
  EXPECT_EQ(u32(DBID_IBTR), 0u);
  ASSERT_TRUE(opMode("05"));
  T_BTREMOTE_STATE s = state();
  EXPECT_FALSE(s.bSyncMessage);
  EXPECT_TRUE(s.bSyncComplete);
  EXPECT_EQ(u32(DBID_IBTR), 1u);
  EXPECT_TRUE(T_BTREMOTE_bTimerHeldForTest(SEMA_TIMER_BT_CONF));
  ASSERT_TRUE(fire(SEMA_TIMER_BT_CONF));
  EXPECT_FALSE(state().bSyncComplete);
}

// The menus rebuild on "SIUF" (once it turns non-zero), "YMSS" (to or from
// 0) and "IPEN" (the only way to the chart branch), and only once the
// menus exist.
TEST_F(Remote, TheMenusRebuildOnTheirNotices) {
  start();
  ASSERT_TRUE(setting(DBID_IPEN, 1));
  EXPECT_TRUE(drain(M_MENU).empty());
  ASSERT_TRUE(rx(BLUETOOTH_TYPE_HELLO));
  clear();
  auto removed = [](LANGUAGE_TEXT pName) {
    for (const SENT& s : only(drain(M_MENU), CMD_ID_UNREGISTER_MENU_ITEM)) {
      if (s.pName == pName) return true;
    }
    return false;
  };
  const struct {
    FOURCHARID id;
    U32 v;
    LANGUAGE_TEXT pRebuilt;  // null: nothing rebuilt
  } cases[] = {
      {DBID_SIUF, 0, nullptr},
      {DBID_SIUF, 2, Options},
      {DBID_SIUF, 3, nullptr},
      {DBID_YMSS, 5, Options},
      {DBID_YMSS, 6, nullptr},
      {DBID_YMSS, 0, Options},
      {DBID_IPEN, 2, Remote_Chart_Navionics},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    ASSERT_TRUE(setting(c.id, c.v));
    if (c.pRebuilt != nullptr) {
      EXPECT_TRUE(removed(c.pRebuilt));
    } else {
      EXPECT_TRUE(drain(M_MENU).empty());
    }
  }
  EXPECT_TRUE(state().bChartMenusRegistered);
}

// The box's text: the menu's display text cut at 47 characters (whole wide
// characters in the wide languages), a palette's name for the picture
// selector, and the last text when the menu gave nothing or a palette past
// the names.
TEST(RemoteStatement, TheBoxTextFollowsTheMenu) {
  DB_SUPPORT_vSetUp();
  U_WSTRING_vUpdateCurrentLanguage();
  btremote::CONF_MSG_BOX box{};
  box.pTitle = Sonar_Colors;
  btremote::vUpdateStatement(&box, 0xFFFFFFFFu, "High");
  EXPECT_STREQ(box.cStatement, "High");
  btremote::vUpdateStatement(&box, 0xFFFFFFFFu, "");
  EXPECT_STREQ(box.cStatement, "High");
  btremote::vUpdateStatement(&box, 18, "");
  EXPECT_STREQ(box.cStatement, "Palette 19");
  btremote::vUpdateStatement(&box, 19, "");
  EXPECT_STREQ(box.cStatement, "Palette 19");
  box.pTitle = Sonar;
  btremote::vUpdateStatement(&box, 3, "");
  EXPECT_STREQ(box.cStatement, "Palette 19");
  const std::string sLong(70, 'x');
  btremote::vUpdateStatement(&box, 0xFFFFFFFFu, sLong.c_str());
  EXPECT_EQ(std::string(box.cStatement), sLong.substr(0, 47));
}

TEST(RemoteStatement, AWideTextIsCutAtAWholeCharacter) {
  DB_SUPPORT_vSetUp();
  write(DBID_SLNG, 22);
  U_WSTRING_vUpdateCurrentLanguage();
  btremote::CONF_MSG_BOX box{};
  box.pTitle = Sonar;
  std::string sWide;
  for (int i = 0; i < 40; ++i) sWide += std::string("\x4E\x2D", 2);
  sWide += std::string("\0\0", 2);
  btremote::vUpdateStatement(&box, 0xFFFFFFFFu, sWide.data());
  EXPECT_EQ(std::string(box.cStatement, 46), sWide.substr(0, 46));
  EXPECT_EQ(box.cStatement[46], 0);
  EXPECT_EQ(box.cStatement[47], 0);
}

// The battery gauge: none at 0, one red level up to 10, three green ones at
// 21-30, ten at 91-100 and above 100 (never past the gauge).
TEST(RemoteDataPage, TheBatteryGaugeLevels) {
  DB_SUPPORT_vSetUp();
  const struct {
    U32 u32Battery;
    S32 nLevels;
  } cases[] = {{0, 0}, {1, 1}, {10, 1}, {25, 3}, {30, 3}, {95, 10}, {100, 10}, {255, 10}};
  const COLOR background = gCOLOR_pcolColorTable[238];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u32Battery);
    btremote::s_u32BatteryStatus.store(c.u32Battery);
    SUPPORT_SCREEN screen;
    T_BTREMOTE_vDrawRemoteInfoLayer(&screen.bmp, nullptr);
    if (c.nLevels == 0) {
      EXPECT_EQ(screen.At(753, 418), background);
      EXPECT_EQ(screen.At(790, 460), background);
      continue;
    }
    const bool bRed = c.nLevels < 3;
    const COLOR left = bRed ? 0xFC10 : 0x9ED4, middle = bRed ? 0xF800 : 0x3DA9,
                right = bRed ? 0x7800 : 0x1AC4;
    const S32 yTop = 416 + c.nLevels * 6 - 2;
    EXPECT_EQ(screen.At(752, 416), left);
    EXPECT_EQ(screen.At(754, yTop), left);
    EXPECT_EQ(screen.At(770, 418), middle);
    EXPECT_EQ(screen.At(789, yTop), right);
    EXPECT_EQ(screen.At(791, 416), right);
    EXPECT_NE(screen.At(753, yTop + 1), left);
    EXPECT_NE(screen.At(790, yTop + 1), right);
  }
}

}  // namespace

}  // namespace test_btremote
