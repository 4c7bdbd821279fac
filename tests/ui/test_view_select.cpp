// The view-selection menu with the view task running and a stand-in menu
// task whose mailbox collects the requests: which views it lists, the
// order in which it is built and removed, and what choosing a view does.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lang/lang.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "test_view_fixture.h"
#include "ui/gui.h"

namespace test_view_select {

SUPPORT_TESTS_START_THREADS();

using namespace viewtest;

namespace {

// A request in a line: what, its name, its list and its place.
std::string Name(LANGUAGE_TEXT p) {
  if (p == nullptr) return "-";
  return p[LANGUAGE_ENGLISH];
}

std::vector<std::string> Lines(const std::vector<MENU_REQUEST>& requests) {
  std::vector<std::string> out;
  for (const MENU_REQUEST& r : requests) {
    std::ostringstream os;
    if (r.Cmd == CMD_ID_REGISTER_HOT_MENU) {
      os << "hot menu " << r.hot.view << "/" << r.hot.type;
    } else if (r.Cmd == CMD_ID_REGISTER_MENU_ITEM) {
      const MENU_DESCRIPTOR& d = r.item.descriptor;
      if (d.control == M_SUB_MENU_HOT) {
        os << "sub-menu " << Name(d.pMenuName) << " @" << d.menuPriority << " in " << r.item.view << "/"
           << r.item.splitType << " opens " << Name(d.parameters.submenu.pSubMenuNames[0]) << " x"
           << d.parameters.submenu.numberChoices;
      } else {
        os << "item " << Name(d.pMenuName) << " @" << d.menuPriority << " in " << Name(r.item.pSubMenuName)
           << (d.control == M_ACTION_HOT && !d.parameters.action.confirm && d.menuUserLevel == M_BASIC
                   ? ""
                   : " ?");
      }
    } else if (r.Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
      os << "remove " << Name(r.removal.pMenuName) << " from "
         << (r.removal.pSubMenuName != nullptr
                 ? Name(r.removal.pSubMenuName)
                 : std::to_string(r.removal.view) + "/" + std::to_string(r.removal.splitType));
    } else {
      os << "command " << r.Cmd;
    }
    out.push_back(os.str());
  }
  return out;
}

using Lines_t = std::vector<std::string>;

class ViewSelect : public ViewTask {
 protected:
  // A view with its on/off entry, registered with the view task.
  void AddView(LAYER_ID view, FOURCHARID entry, BOOLEAN bOn, U32 u32TimeOut = DB_NEVER_STALE) {
    H_DATABASE_bUpdateEverythingU32(entry, bOn, P_NORMAL, D_UNKNOWN, nullptr, u32TimeOut);
    ASSERT_TRUE(Register(Fill, view, USED_BY_NONE, 0x001F, entry, TRUE));
  }
  // The fixture's views: two listed sonar views (one hidden), a listed
  // system view, a registered view whose entry went stale, a marked view
  // without an entry and an entry whose view is not registered.
  void SetUpViews() {
    AddView(SONAR_VIEW_PRIORITY, DBID_SVSO, TRUE);
    AddView(MEGA_DIGIT_VIEW_PRIORITY, DBID_SVBD, FALSE);
    AddView(DIAGNOSTIC_SELF_TEST, DBID_SVST, TRUE);
    AddView(SONAR_ZOOM_VIEW_PRIORITY, DBID_SVSZ, TRUE, 1);
    DB_SUPPORT_vAdvance(5);
    GUI_vSetViewRegisteration(DOWNRIGGER_VIEW_PRIORITY, TRUE);
    H_DATABASE_bUpdateEverythingU32(DBID_SV14, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    Barrier();
    MenuRequests();
  }
};

const Lines_t kBuilt = {
    "hot menu 351/1",
    "sub-menu Sonar @678 in 351/1 opens Sonar x1",
    "sub-menu System @680 in 351/1 opens System x1",
    "item Sonar View @21 in Sonar",
    "item Big Digits View @22 in Sonar",
    "item System Status @151 in System",
};
const Lines_t kNmea2000 = {
    "sub-menu NMEA 2000 @681 in 351/1 opens NMEA 2000 x1",
    "item NMEA2K One Engine View @676 in NMEA 2000",
    "item NMEA2K Two Engine View @677 in NMEA 2000",
    "item NMEA2K Data Box @674 in NMEA 2000",
    "item NMEA2K Gauge View @675 in NMEA 2000",
};

TEST_F(ViewSelect, ListsExactlyTheMarkedViewsWithValidEntries) {
  SetUpViews();
  struct CASE {
    const char* zName;
    int nIce;      // "SICE": -1 absent, else its value
    int nNetwork;  // "SNID": -1 absent, else its value
    bool bNmea2000;
  } const kCases[] = {
      {"no network entry", -1, -1, false},
      {"network 1", -1, 1, true},
      {"network 2", -1, 2, false},
      {"network 1 in ice mode", 1, 1, false},
      {"network 1 out of ice mode", 0, 1, true},
  };
  for (const CASE& c : kCases) {
    SCOPED_TRACE(c.zName);
    if (c.nIce >= 0)
      H_DATABASE_bUpdateEverythingU32(DBID_SICE, U32(c.nIce), P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    if (c.nNetwork >= 0)
      H_DATABASE_bUpdateEverythingU32(DBID_SNID, U32(c.nNetwork), P_NORMAL, D_UNKNOWN, nullptr,
                                      DB_NEVER_STALE);
    GUI_vRegisterSelectViewMenu();
    Lines_t want = kBuilt;
    if (c.bNmea2000) want.insert(want.end(), kNmea2000.begin(), kNmea2000.end());
    EXPECT_EQ(Lines(MenuRequests()), want);
  }
}

TEST_F(ViewSelect, RemovalTakesEveryRowThenTheNmea2000ItemsThenTheSubMenus) {
  GUI_vUnRegisterSelectViewMenu();
  const Lines_t got = Lines(MenuRequests());
  Lines_t want;
  const VIEW* pViews = CViewSelectMenu::pGetInstance()->pViews();
  for (int i = 0; i < GUI_NUMBER_OF_VIEWS; ++i)
    want.push_back("remove " + Name(pViews[i].pSubMenuItem) + " from " + Name(pViews[i].pParentMenuItem));
  for (const char* z :
       {"NMEA2K Two Engine View", "NMEA2K One Engine View", "NMEA2K Data Box", "NMEA2K Gauge View"})
    want.push_back(std::string("remove ") + z + " from NMEA 2000");
  for (const char* z : {"Sonar", "NMEA 2000", "System"})
    want.push_back(std::string("remove ") + z + " from 351/1");
  EXPECT_EQ(got, want);
}

TEST_F(ViewSelect, ChoosingAViewSwitchesItOnAndMakesItCurrent) {
  SetUpViews();
  GUI_vRegisterSelectViewMenu();
  std::map<S32, MENU_ACTION_FUNCTION> actions;
  for (const MENU_REQUEST& r : MenuRequests()) {
    if (r.Cmd == CMD_ID_REGISTER_MENU_ITEM && r.item.descriptor.control == M_ACTION_HOT)
      actions[r.item.descriptor.menuPriority] = r.item.descriptor.parameters.action.pt2Function;
  }
  ASSERT_EQ(actions.size(), 3u);
  ShowView(SONAR_VIEW_PRIORITY);
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1) == 0) {
  }
  // The hidden big-digit view: switched on and shown.
  actions[MEGA_DIGIT_VIEW_PRIORITY]();
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1), 0);
  BOOLEAN bOn = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SVBD, &bOn, nullptr, nullptr);
  EXPECT_TRUE(bOn);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return U_VIEW_eCurrentView() == MEGA_DIGIT_VIEW_PRIORITY; }, kWaitMs));
  Barrier();
  const std::vector<MENU_REQUEST> after = MenuRequests();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back().Cmd, CMD_ID_CLEAR_MENU) << "the menus close";

  // A view that went away after the menu was built: the bad click, nothing
  // else.
  ASSERT_TRUE(Unregister(DIAGNOSTIC_SELF_TEST));
  H_DATABASE_bUpdateValueU32(DBID_SVST, FALSE, P_NORMAL);
  Barrier();
  MenuRequests();
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1) == 0) {
  }
  actions[DIAGNOSTIC_SELF_TEST]();
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 1), 0);
  EXPECT_NE(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1), 0);
  H_DATABASE_bFetchBoolean(DBID_SVST, &bOn, nullptr, nullptr);
  EXPECT_FALSE(bOn);
  Barrier();
  EXPECT_EQ(U_VIEW_eCurrentView(), MEGA_DIGIT_VIEW_PRIORITY);
  EXPECT_TRUE(MenuRequests().empty());
}

}  // namespace

}  // namespace test_view_select
