// The zoom views' quick item: the zoom level, or the bottom range while the
// zoom window is locked to the bottom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/icon_data.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "sonarview/t_n_history.h"
#include "support/db_support.h"
#include "ui/u_menu.h"

namespace test_zoom_menu {

namespace {

// One menu request taken from the mailbox, flattened so register and unregister requests can be
// compared in one shape; an unregister request leaves the icon, control and key empty.
struct Request {
  CMD_ID cmd;
  LANGUAGE_TEXT name;
  S32 view;
  S32 split;
  const ICON* pIcon;
  MENU_CONTROL control;
  FOURCHARID key;
};

// The requests the menu task would have received, in order.
std::vector<Request> requests() {
  std::vector<Request> list;
  // The loop drains M_MENU until receiving yields null, so each call returns only the requests
  // sent since the previous call.
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_MENU)) {
    // The command is read through the generic header first; only then is the message cast to the
    // type that command carries.
    const auto* pGeneric = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
    if (pGeneric->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
      const auto* p = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(pMsg);
      list.push_back({pGeneric->Cmd, p->descriptor.pMenuName, p->view, p->splitType, p->pMenuIcon,
                      p->descriptor.control, p->descriptor.parameters.slider.FourCharId});
    } else if (pGeneric->Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
      const auto* p = reinterpret_cast<const MSG_REMOVE_MENU*>(pMsg);
      // An unregister request has only a name, a view and a split type, so the other fields stay
      // empty and cannot match a registered item's.
      list.push_back({pGeneric->Cmd, p->pMenuName, p->view, p->splitType, nullptr, MENU_CONTROL{}, 0});
    }
    // Each message is freed once its fields are copied, including messages of other commands,
    // which are left out of the list.
    H_MEMORY_vDumpMail(pMsg);
  }
  return list;
}

TEST(ZoomMenu, TheZoomViewsOfferTheZoomLevelOrTheBottomRange) {
  DB_SUPPORT_vSetUp();
  // Stores M_MENU as the mailbox value of the "TMNU" entry; the menu requests are then expected in
  // M_MENU, which requests() drains.
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("TMNU"), M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  T_N_HISTORY_vInitialiseSonarHistory();
  struct Case {
    BOOLEAN bIce;
    BOOLEAN bLock;
    std::vector<std::pair<S32, S32>> panes;
  };
  // Ice mode off expects one pane, view 32 in the full window; ice mode on expects two panes, view
  // 62 full and view 59 on the right. Each is run with the bottom lock off and on.
  const Case cases[] = {{FALSE, FALSE, {{32, SPLIT_FULL_WINDOW}}},
                        {FALSE, TRUE, {{32, SPLIT_FULL_WINDOW}}},
                        {TRUE, FALSE, {{62, SPLIT_FULL_WINDOW}, {59, SPLIT_RIGHT_WINDOW}}},
                        {TRUE, TRUE, {{62, SPLIT_FULL_WINDOW}, {59, SPLIT_RIGHT_WINDOW}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ice " << c.bIce << " bottom lock " << c.bLock);
    T_N_HISTORY_vSetIceModeFlag(c.bIce);
    {
      // The lock flag is written and the menu rebuilt while RES_S_INFO is held; the guard is
      // released at the end of the block.
      const L_MUTEX_Guard guard(RES_S_INFO);
      SonarViewInfo.bBottomLockZoom = c.bLock;
      vSetupZoomLevelOrBottomRangeMenu();
    }
    const std::vector<Request> list = requests();
    // Each pane gives an unregister request followed by a register request, so ice mode gives 4
    // requests and the plain view 2.
    ASSERT_EQ(list.size(), 2 * c.panes.size());
    for (size_t i = 0; i < c.panes.size(); ++i) {
      const Request& removed = list[2 * i];
      const Request& added = list[2 * i + 1];
      EXPECT_EQ(removed.cmd, CMD_ID_UNREGISTER_MENU_ITEM);
      // The item removed is the one not chosen: with the lock on, Zoom_Level goes and Bottom_Range
      // comes with its icon and the "SSBR" slider key.
      EXPECT_EQ(removed.name, c.bLock ? Zoom_Level : Bottom_Range);
      EXPECT_EQ(added.cmd, CMD_ID_REGISTER_MENU_ITEM);
      EXPECT_EQ(added.name, c.bLock ? Bottom_Range : Zoom_Level);
      EXPECT_EQ(added.pIcon, c.bLock ? &BottomRange_icon : &Zoom_icon);
      EXPECT_EQ(added.key, H_DBIDS_Id(c.bLock ? "SSBR" : "SSZL"));
      // Both requests of a pair must name the same view and split as their pane.
      for (const Request* r : {&removed, &added}) {
        EXPECT_EQ(r->view, c.panes[i].first);
        EXPECT_EQ(r->split, c.panes[i].second);
      }
    }
  }
}

}  // namespace

}  // namespace test_zoom_menu
