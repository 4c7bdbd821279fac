// The menu client calls: each mails one request with its fields to the menu
// task's published mailbox; nothing is sent or kept while that mailbox is
// unknown, and a request the mailbox refuses is freed.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "ui/u_menu.h"

namespace {

LANGUAGE_TEXT_TABLE Name = {LANG_UNTRANSLATED("Active Pane")};
LANGUAGE_TEXT_TABLE Tab = {LANG_UNTRANSLATED("Views")};
LANGUAGE_TEXT_TABLE Left = {LANG_UNTRANSLATED("Left")};
LANGUAGE_TEXT_TABLE Right = {LANG_UNTRANSLATED("Right")};
LANGUAGE_TEXT_TABLE Suffix = {LANG_UNTRANSLATED("%")};
const LANGUAGE_TEXT Choices[] = {Left, Right};
const U32 Values[] = {2, 3};
const MENU_LIMITS Limits[] = {{U_NONE, 20, 80, 10}};
const ICON Icon = {};
constexpr FOURCHARID ENTRY = H_DBIDS_Id("CVAS");

// One client call, the size of the request it builds, and what the request
// must carry.
struct Call {
  std::string name;
  size_t requestSize;
  std::function<BOOLEAN()> call;
  std::function<void(const GENERIC_MESSAGE*)> check;
};

const MSG_ADD_MENU_ITEM* Item(const GENERIC_MESSAGE* p) {
  return reinterpret_cast<const MSG_ADD_MENU_ITEM*>(p);
}
const MSG_REMOVE_MENU* Removal(const GENERIC_MESSAGE* p) {
  return reinterpret_cast<const MSG_REMOVE_MENU*>(p);
}

std::vector<Call> Calls() {
  return {
      {"main selector", sizeof(MSG_ADD_MENU_ITEM),
       [] {
         return U_MENU_bRegisterMainSelectorMenu(Name, Tab, MENU_VIEW_SELECTION, ENTRY, 2, Choices, Values,
                                                 M_ADVANCED);
       },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_MENU_ITEM* r = Item(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
         EXPECT_EQ(r->pTabName, Tab);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->pInfoMenuName, nullptr);
         EXPECT_EQ(r->pMenuIcon, nullptr);
         EXPECT_EQ(r->descriptor.pMenuName, Name);
         EXPECT_EQ(r->descriptor.menuPriority, MENU_VIEW_SELECTION);
         EXPECT_EQ(r->descriptor.menuUserLevel, M_ADVANCED);
         EXPECT_EQ(r->descriptor.control, M_SELECTION_BOX);
         const M_SELECTION_BOX_PARAMETERS& s = r->descriptor.parameters.selector;
         EXPECT_EQ(s.FourCharId, ENTRY);
         EXPECT_EQ(s.pSelectionList, Choices);
         EXPECT_EQ(s.pSelectionIcons, nullptr);
         EXPECT_EQ(s.pSelectionValueArray, Values);
         EXPECT_EQ(s.numberSelections, 2u);
         EXPECT_EQ(s.CurSelection, 0);
       }},
      {"main removal", sizeof(MSG_REMOVE_MENU), [] { return U_MENU_bUnregisterMainMenuItem(Name, Tab); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, Name);
         EXPECT_EQ(r->pTabName, Tab);
         EXPECT_EQ(r->pInfoMenuName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
       }},
      {"express menu", sizeof(MSG_ADD_HOT_MENU), [] { return U_MENU_bRegisterExpressMenu(29, 3); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_HOT_MENU* r = reinterpret_cast<const MSG_ADD_HOT_MENU*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_HOT_MENU);
         EXPECT_EQ(r->view, 29);
         EXPECT_EQ(r->type, 3);
       }},
      {"hot selector", sizeof(MSG_ADD_MENU_ITEM),
       [] {
         return U_MENU_bRegisterHotSelectorMenu(Name, &Icon, MENU_SELECT_ACTIVE_SIDE, ENTRY, 2, Choices,
                                                Values, M_BASIC, 29, 2);
       },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_MENU_ITEM* r = Item(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->pInfoMenuName, nullptr);
         EXPECT_EQ(r->view, 29);
         EXPECT_EQ(r->splitType, 2);
         EXPECT_EQ(r->pMenuIcon, &Icon);
         EXPECT_EQ(r->descriptor.pMenuName, Name);
         EXPECT_EQ(r->descriptor.menuPriority, MENU_SELECT_ACTIVE_SIDE);
         EXPECT_EQ(r->descriptor.menuUserLevel, M_BASIC);
         EXPECT_EQ(r->descriptor.control, M_SELECTION_BOX);
         const M_SELECTION_BOX_PARAMETERS& s = r->descriptor.parameters.selector;
         EXPECT_EQ(s.FourCharId, ENTRY);
         EXPECT_EQ(s.pSelectionList, Choices);
         EXPECT_EQ(s.pSelectionIcons, nullptr);
         EXPECT_EQ(s.pSelectionValueArray, Values);
         EXPECT_EQ(s.numberSelections, 2u);
       }},
      {"hot slider", sizeof(MSG_ADD_MENU_ITEM),
       [] {
         return U_MENU_bRegisterHotSliderMenu(Name, &Icon, MENU_SET_SPLIT_LOCATION, ENTRY, Limits, Left,
                                              Right, Suffix, M_BASIC, -1, 3);
       },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_MENU_ITEM* r = Item(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 3);
         EXPECT_EQ(r->pMenuIcon, &Icon);
         EXPECT_EQ(r->descriptor.menuPriority, MENU_SET_SPLIT_LOCATION);
         EXPECT_EQ(r->descriptor.control, M_SLIDER);
         const M_SLIDER_PARAMETERS& s = r->descriptor.parameters.slider;
         EXPECT_EQ(s.FourCharId, ENTRY);
         EXPECT_EQ(s.pLimits, Limits);
         EXPECT_EQ(s.pLevels, nullptr);
         EXPECT_EQ(s.pCtrlTextLeft, Left);
         EXPECT_EQ(s.pCtrlTextRight, Right);
         EXPECT_EQ(s.valueStrSuffix, Suffix);
         EXPECT_EQ(s.pSelectorIcon, nullptr);
         EXPECT_EQ(s.minString[0], '\0');
       }},
      {"hot removal", sizeof(MSG_REMOVE_MENU), [] { return U_MENU_bUnregisterHotMenuItem(Name, 29, 2); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, Name);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->view, 29);
         EXPECT_EQ(r->splitType, 2);
       }},
  };
}

void PublishMailbox(U32 u32Mailbox, U32 u32TimeOut = DB_NEVER_STALE) {
  H_DATABASE_bUpdateEverythingU32(DBID_TMNU, u32Mailbox, P_NORMAL, D_MAILBOX, nullptr, u32TimeOut);
}

// The call took no heap block for good: the block a request of its size
// would take is the one free before the call.
void ExpectNothingKept(const Call& c) {
  void* pBefore = H_MEMORY_pvMalloc(U32(c.requestSize));
  H_MEMORY_vFree(pBefore);
  EXPECT_FALSE(c.call()) << c.name;
  void* pAfter = H_MEMORY_pvMalloc(U32(c.requestSize));
  EXPECT_EQ(pAfter, pBefore) << c.name << ": the request's block was kept";
  H_MEMORY_vFree(pAfter);
}

class MenuClient : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
};

}  // namespace

TEST_F(MenuClient, EachCallMailsOneRequestWithItsFields) {
  PublishMailbox(M_MENU);
  for (const Call& c : Calls()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.call());
    MSGHEADER* p = L_MBOX_Receive(M_MENU);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->MsgPriority, NORMAL_PRIORITY);
    EXPECT_EQ(p->sema, 0);
    c.check(reinterpret_cast<const GENERIC_MESSAGE*>(p));
    H_MEMORY_vDumpMail(p);
    EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr) << "one request per call";
  }
}

TEST_F(MenuClient, RequestsKeepTheirOrder) {
  PublishMailbox(M_MENU);
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, 2));
  ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(Name, 29, 2));
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, 3));
  const CMD_ID aExpected[] = {CMD_ID_REGISTER_HOT_MENU, CMD_ID_UNREGISTER_MENU_ITEM,
                              CMD_ID_REGISTER_HOT_MENU};
  for (CMD_ID cmd : aExpected) {
    MSGHEADER* p = L_MBOX_Receive(M_MENU);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<GENERIC_MESSAGE*>(p)->Cmd, cmd);
    H_MEMORY_vDumpMail(p);
  }
}

TEST_F(MenuClient, NothingIsSentWhileTheMailboxIsUnpublished) {
  for (const Call& c : Calls()) ExpectNothingKept(c);
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
}

TEST_F(MenuClient, NothingIsSentWhenThePublishedMailboxIsStale) {
  PublishMailbox(M_MENU, 2);
  DB_SUPPORT_vAdvance(5);
  for (const Call& c : Calls()) ExpectNothingKept(c);
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
}

TEST_F(MenuClient, ARefusedRequestIsFreedAndReportedNotSent) {
  PublishMailbox(0);  // no mailbox has that number
  for (const Call& c : Calls()) ExpectNothingKept(c);
  PublishMailbox(999);
  for (const Call& c : Calls()) ExpectNothingKept(c);
}

// The priority names keep their places, the gap after the data-source list
// included; tabs keep their slots.
TEST(MenuPriority, NamesHoldTheirPositions) {
  const std::pair<S32, S32> aCases[] = {
      {NO_PRIORITY, -1},
      {MENU_SELECT_ACTIVE_SIDE, 0},
      {MENU_PRIORITY_0, 2},
      {MENU_PRIORITY_10, 12},
      {MENU_SET_SPLIT_LOCATION, 16},
      {MENU_VIEW_SELECTION, 128},
      {MENU_HEADING_LINE, 229},
      {MENU_DATA_SOURCES_LIST_START, 360},
      {MENU_DATA_SOURCES_LIST_END, 488},
      {MENU_SNAPSHOT_INFO, 705},
      {NUM_MENU_PRIORITIES, 706},
      {S32(FOURTEENTH_TAB_PRIORITY), 13},
      {S32(NUM_TAB_PRIORITIES), 14},
      {S32(M_COMBO_BOX), 18},
  };
  for (const auto& [nName, nValue] : aCases) EXPECT_EQ(nName, nValue);
}
