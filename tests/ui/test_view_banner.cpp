// The simulation banner: shown over every view in the simulation, demo and
// playback states while allowed, with the current view's text of the state.
#include "core/state.h"
#include "lang/lang_texts.h"
#include "test_view_fixture.h"

#include "support/threads_check.h"

SUPPORT_TESTS_START_THREADS();

namespace viewtest {
namespace test_view_banner {
namespace {

constexpr COLOR kView = 0x1111;

LANGUAGE_TEXT_TABLE s_sim = {
    "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating",
    "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating",
    "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating",
    "Simulating", "Simulating", "Simulating", "Simulating", "Simulating", "Simulating"};
LANGUAGE_TEXT_TABLE s_pos = {"Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo",
                             "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo",
                             "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo", "Demo"};

class Banner : public ViewTask {
 protected:
  // The view with its banner texts, shown, then the system released.
  void Start(SYSTEM_STATE eState, BOOLEAN bSuperUser) {
    H_DATABASE_bUpdateValueU32(DBID_CCST, eState, P_NORMAL);
    if (bSuperUser) H_DATABASE_bUpdateValueU32(DBID_SMSU, TRUE, P_NORMAL);
    ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, kView, 0, TRUE, SPLIT_FULL_WINDOW, 0, FALSE,
                         s_sim, s_pos));
    ShowView(SONAR_VIEW_PRIORITY);
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_RUN_SYSTEM;
    ASSERT_EQ(L_MBOX_Send(M_VIEW, &pMsg->msghdr, NORMAL_PRIORITY, 0), 0);
    Barrier();
    Barrier();  // the banner's own registration
  }

  // TRUE when the page shows something other than the view along the
  // bottom edge, where the notification stands.
  static bool BannerDrawn() {
    int n = 0;
    for (int x = 0; x < 800; x += 8) n += Shown(x, 17) != kView;
    return n > 0;
  }
};

TEST_F(Banner, SimulationAndDemoStatesShowTheViewsText) {
  Start(STATE_SIMULATION, FALSE);
  ASSERT_TRUE(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER));
  RefreshShown();
  EXPECT_TRUE(BannerDrawn());
  EXPECT_TRUE(MenuRequests().empty()) << "no menu item without the super-user flag";

  // Back to a normal run: hidden; the demo state shows it again.
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  Barrier();
  Barrier();
  EXPECT_FALSE(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER));
  RefreshShown();
  EXPECT_FALSE(BannerDrawn());
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  Barrier();
  Barrier();
  EXPECT_TRUE(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER));
  RefreshShown();
  EXPECT_TRUE(BannerDrawn());

  // The demo's own messages keep the banner away.
  H_DATABASE_bUpdateValueU32(DBID_CDSM, TRUE, P_NORMAL);
  RefreshShown();
  EXPECT_FALSE(BannerDrawn());
}

TEST_F(Banner, PlaybackStateRegistersTheBannerButDrawsNothing) {
  Start(STATE_PLAYBACK, FALSE);
  EXPECT_TRUE(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER));
  RefreshShown();
  EXPECT_FALSE(BannerDrawn());
}

TEST_F(Banner, SuperUserSwitchesTheBannerInTheSetupMenu) {
  Start(STATE_SIMULATION, TRUE);
  // The entry is created on, with its menu item.
  BOOLEAN bAllowed = FALSE;
  DB_ATTRIBUTES attributes{};
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(DBID_SMSG, &bAllowed, nullptr, &attributes));
  EXPECT_EQ(bAllowed, TRUE);
  EXPECT_EQ(attributes.ppcText, static_cast<LANGUAGE_TEXT>(Simulation_Playback_Messages));
  const std::vector<MENU_REQUEST> requests = MenuRequests();
  ASSERT_EQ(requests.size(), 1u);
  const MSG_ADD_MENU_ITEM& item = requests[0].item;
  EXPECT_EQ(item.pTabName, static_cast<LANGUAGE_TEXT>(::Setup));
  EXPECT_EQ(item.descriptor.pMenuName, static_cast<LANGUAGE_TEXT>(Simulation_Playback_Messages));
  EXPECT_EQ(item.descriptor.menuPriority, MENU_SIM_MSG_MODE);
  EXPECT_EQ(item.descriptor.parameters.selector.FourCharId, DBID_SMSG);
  ASSERT_EQ(item.descriptor.parameters.selector.numberSelections, 2u);
  EXPECT_EQ(item.descriptor.parameters.selector.pSelectionList[0], static_cast<LANGUAGE_TEXT>(Off));
  EXPECT_EQ(item.descriptor.parameters.selector.pSelectionList[1], static_cast<LANGUAGE_TEXT>(On));
  EXPECT_TRUE(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER));

  for (BOOLEAN bOn : {FALSE, TRUE}) {
    H_DATABASE_bUpdateValueU32(DBID_SMSG, bOn, P_NORMAL);
    Barrier();
    Barrier();
    EXPECT_EQ(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER), bOn);
    RefreshShown();
    EXPECT_EQ(BannerDrawn(), bOn == TRUE);
  }
}

TEST_F(Banner, SwitchedOffBeforeTheStartStaysOff) {
  H_DATABASE_bUpdateEverythingU32(DBID_SMSG, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start(STATE_SIMULATION, TRUE);
  EXPECT_FALSE(T_VIEW_bIsLayerActive(SIMULATION_MESSAGE_LAYER));
}

}  // namespace
}  // namespace test_view_banner
}  // namespace viewtest
