// The calls the display and view tasks make into other tasks' modules: key
// registration requests mailed to the keyboard task, the view-selection
// menu's registration marks, and the menu task's hot-menu view.
#include <gtest/gtest.h>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "ui/gui.h"
#include "ui/t_menu.h"
#include "ui/u_keyboard.h"

namespace test_display_clients {

namespace {

class KeyRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
  // Publishes a keyboard mailbox the way the keyboard task does.
  static void vPublishKeyboard(U32 u32Mbox, U32 u32TimeOut = DB_NEVER_STALE) {
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, u32Mbox, P_NORMAL, D_MAILBOX, nullptr, u32TimeOut);
  }
};

TEST_F(KeyRequestTest, NothingIsSentBeforeTheKeyboardTaskPublishesItsMailbox) {
  EXPECT_FALSE(
      U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_POWER, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST));
  EXPECT_FALSE(U_KEYBOARD_bUnregisterKeys(M_DISPLAY, KEY_ALL_BUT_POWER));
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), nullptr);

  // A stale entry counts as missing.
  vPublishKeyboard(M_KEYB, 1);
  DB_SUPPORT_vAdvance(5);
  EXPECT_FALSE(
      U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_POWER, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST));
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), nullptr);
}

TEST_F(KeyRequestTest, RequestsCarryEveryFieldAndAZeroFlag) {
  vPublishKeyboard(M_KEYB);
  ASSERT_TRUE(
      U_KEYBOARD_bRegisterKeys(M_DISPLAY, 0xFF8E, KEY_CHANGE, TRUE, FALSE, CURSOR_8, REGISTER_CONTRAST));
  ASSERT_TRUE(U_KEYBOARD_bUnregisterKeys(M_DISPLAY, KEY_ALL_BUT_POWER));

  auto* pReg = reinterpret_cast<MSG_REGISTER_FOR_KEYS*>(L_MBOX_Receive(M_KEYB));
  ASSERT_NE(pReg, nullptr);
  EXPECT_EQ(pReg->header.Cmd, CMD_ID_REGISTER_FOR_KEYS);
  EXPECT_EQ(pReg->header.msghdr.MsgPriority, NORMAL_PRIORITY);
  EXPECT_EQ(pReg->header.msghdr.sema, 0);
  EXPECT_EQ(pReg->keys, 0xFF8Eu);
  EXPECT_EQ(pReg->mailbox, M_DISPLAY);
  EXPECT_EQ(pReg->state, KEY_CHANGE);
  EXPECT_EQ(pReg->usage, REGISTER_CONTRAST);
  EXPECT_EQ(pReg->cursor_mode, CURSOR_8);
  EXPECT_EQ(pReg->repeat, TRUE);
  EXPECT_EQ(pReg->accelerate, FALSE);
  EXPECT_EQ(pReg->flag, 0u);  // handed back in every key event: must be defined
  EXPECT_EQ(pReg->pass, FALSE);
  H_MEMORY_vFree(pReg);

  // Delivered in the order sent: a registration then its removal.
  auto* pUnreg = reinterpret_cast<MSG_UNREGISTER_FOR_KEYS*>(L_MBOX_Receive(M_KEYB));
  ASSERT_NE(pUnreg, nullptr);
  EXPECT_EQ(pUnreg->header.Cmd, CMD_ID_UNREGISTER_FOR_KEYS);
  EXPECT_EQ(pUnreg->keys, KEY_ALL_BUT_POWER);
  EXPECT_EQ(pUnreg->mailbox, M_DISPLAY);
  H_MEMORY_vFree(pUnreg);
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), nullptr);
}

TEST_F(KeyRequestTest, ARequestTheMailboxRefusesIsReportedAndFreed) {
  // "TKBD" naming no mailbox: the send fails, so the call says FALSE and
  // the request goes back to the heap. The heap hands out the free block of
  // lowest index, so a request that was freed leaves the probe's block to
  // be handed out again.
  vPublishKeyboard(200);
  void* pProbe = H_MEMORY_pvMalloc(sizeof(MSG_REGISTER_FOR_KEYS));
  H_MEMORY_vFree(pProbe);
  EXPECT_FALSE(
      U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_POWER, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST));
  EXPECT_FALSE(U_KEYBOARD_bUnregisterKeys(M_DISPLAY, KEY_POWER));
  void* pAgain = H_MEMORY_pvMalloc(sizeof(MSG_REGISTER_FOR_KEYS));
  EXPECT_EQ(pAgain, pProbe);
  H_MEMORY_vFree(pAgain);
}

TEST(ViewSelectMenu, MarksFollowTheViewTasksRegistrations) {
  const VIEW* pViews = CViewSelectMenu::pGetInstance()->pViews();
  auto registered = [&](LAYER_ID view) {
    for (int i = 0; i < GUI_NUMBER_OF_VIEWS; i++)
      if (pViews[i].pri == view) return pViews[i].bRegistered.load() == TRUE;
    ADD_FAILURE() << "view " << view << " is not in the table";
    return false;
  };
  for (int i = 0; i < GUI_NUMBER_OF_VIEWS; i++) EXPECT_FALSE(pViews[i].bRegistered.load()) << i;

  GUI_vSetViewRegisteration(SONAR_ICE_VIEW_PRIORITY, TRUE);
  GUI_vSetViewRegisteration(DOWNRIGGER_VIEW_PRIORITY, TRUE);
  GUI_vSetViewRegisteration(CHART_VIEW_PRIORITY, TRUE);  // not offered: nothing changes
  EXPECT_TRUE(registered(SONAR_ICE_VIEW_PRIORITY));
  EXPECT_TRUE(registered(DOWNRIGGER_VIEW_PRIORITY));
  EXPECT_FALSE(registered(SONAR_VIEW_PRIORITY));
  int nMarked = 0;
  for (int i = 0; i < GUI_NUMBER_OF_VIEWS; i++) nMarked += pViews[i].bRegistered.load() == TRUE;
  EXPECT_EQ(nMarked, 2);

  GUI_vSetViewRegisteration(SONAR_ICE_VIEW_PRIORITY, FALSE);
  EXPECT_FALSE(registered(SONAR_ICE_VIEW_PRIORITY));
  EXPECT_TRUE(registered(DOWNRIGGER_VIEW_PRIORITY));
}

TEST(ViewSelectMenu, TableHoldsTheSelectableViewsWithTheirEntries) {
  struct Row {
    LAYER_ID view;
    const char* zEntry;
  } const kRows[GUI_NUMBER_OF_VIEWS] = {
      {SONAR_VIEW_PRIORITY, "SVSO"},
      {SONAR_ZOOM_VIEW_PRIORITY, "SVSZ"},
      {SONAR_ICE_VIEW_PRIORITY, "SV14"},
      {SONAR_ZOOM_ICE_VIEW_PRIORITY, "SV10"},
      {SONAR_DUAL_BEAM_VIEW_PRIORITY, "SVSS"},
      {SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, "SV16"},
      {MEGA_DIGIT_VIEW_PRIORITY, "SVBD"},
      {MEGA_DIGIT_ICE_VIEW_PRIORITY, "SV15"},
      {SONAR_FLASHER_ICE_PRIORITY, "SV13"},
      {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, "SV12"},
      {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, "SV11"},
      {FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, "SVDH"},
      {FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY, "SSDH"},
      {DIAGNOSTIC_SELF_TEST, "SVST"},
      {DIAGNOSTIC_ACCESSORY_CATALOG, "SVAC"},
      {DIAGNOSTIC_GPS_CARTOGRAPHY, "SVGD"},
      {DOWNRIGGER_VIEW_PRIORITY, "SVDR"},
  };
  const VIEW* pViews = CViewSelectMenu::pGetInstance()->pViews();
  for (int i = 0; i < GUI_NUMBER_OF_VIEWS; i++) {
    EXPECT_EQ(pViews[i].pri, kRows[i].view) << i;
    EXPECT_EQ(pViews[i].fcid, FOURCHARID(kRows[i].zEntry[0] | kRows[i].zEntry[1] << 8 |
                                         kRows[i].zEntry[2] << 16 | U32(kRows[i].zEntry[3]) << 24))
        << kRows[i].zEntry;
  }
}

TEST(MenuTaskState, NoHotMenuViewBeforeAnyHotMenuOpens) { EXPECT_EQ(T_MENU_u32GetHotMenuView(), 0u); }

}  // namespace

}  // namespace test_display_clients
