// The layer list of the view task: which registrations and removals it
// accepts, and the menu items and view-selection marks that come with them.
#include <algorithm>

#include "core/state.h"
#include "graphics/icon_data.h"
#include "lang/lang_texts.h"
#include "ui/gui.h"
#include "test_view_fixture.h"
#include "support/threads_check.h"

SUPPORT_TESTS_START_THREADS();

namespace viewtest {
namespace test_view_registry {
namespace {

// Ids made from four-character strings for the split-position entries; both panes of one split
// view must name the same entry, so kSplitB is used only to be refused.
constexpr FOURCHARID kSplitA = H_DBIDS_Id("XSPA");
constexpr FOURCHARID kSplitB = H_DBIDS_Id("XSPB");
constexpr FOURCHARID kShowSonar = H_DBIDS_Id("XSON");

// A name table for the sonar view's display entry; the item test compares pointers, so it checks
// that the item carries this table rather than a copy.
LANGUAGE_TEXT_TABLE s_sonarName = {"Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar",
                                   "Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar",
                                   "Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar",
                                   "Sonar", "Sonar", "Sonar", "Sonar", "Sonar", "Sonar"};

using Registry = ViewTask;

// The view-selection menu's mark of a view that the view task has registered
// with a display entry.
bool MarkedForSelection(LAYER_ID view) {
  // Scans the selection menu's view table for the first entry with this priority; a view missing
  // from the table counts as unmarked.
  const VIEW* pViews = CViewSelectMenu::pGetInstance()->pViews();
  for (int i = 0; i < GUI_NUMBER_OF_VIEWS; ++i) {
    if (pViews[i].pri == view) return pViews[i].bRegistered.load() == TRUE;
  }
  return false;
}

// Each step runs against the list the earlier steps left, so order matters: "same id again" is
// refused only because the first step already holds SONAR_VIEW_PRIORITY on the whole screen.
TEST_F(Registry, RegistrationsAreRefusedForTakenIdsAndPanes) {
  struct {
    const char* zWhat;
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE loc;
    FOURCHARID split;
    BOOLEAN bAccepted;
  } const aSteps[] = {
      {"first whole-screen layer", SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, TRUE},
      {"same id again", SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, FALSE},
      {"a pane of a whole-screen id", SONAR_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 0, FALSE},
      {"left pane of a split view", CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, kSplitA, TRUE},
      {"right pane with another split entry", CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, kSplitB,
       FALSE},
      {"right pane", CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, kSplitA, TRUE},
      {"right pane again", CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, kSplitA, FALSE},
      {"whole screen for a split id", CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_FULL_WINDOW, kSplitA, FALSE},
  };
  // A refused step must leave the list as it was; the checks after the loop depend on that.
  for (const auto& step : aSteps) {
    EXPECT_EQ(Register(Fill, step.layer, USED_BY_NONE, 0, 0, TRUE, step.loc, step.split), step.bAccepted)
        << step.zWhat;
  }
  // Only ids with an accepted step are active; CHART_VIEW_PRIORITY was never offered, so it is
  // not.
  EXPECT_TRUE(T_VIEW_bIsLayerActive(SONAR_VIEW_PRIORITY));
  EXPECT_TRUE(T_VIEW_bIsLayerActive(CHART_PLUS_2D_VIEW_PRIORITY));
  EXPECT_FALSE(T_VIEW_bIsLayerActive(CHART_VIEW_PRIORITY));

  // The split view keeps exactly its two panes.
  ShowView(CHART_PLUS_2D_VIEW_PRIORITY);
  // Gathers the panes drawn for the split view, in draw order. Exactly left then right shows that
  // the refused duplicate panes added no third node.
  std::vector<SPLIT_WINDOW_TYPE> panes;
  for (const DRAW_CALL& c : Calls()) {
    if (c.eCurrent == CHART_PLUS_2D_VIEW_PRIORITY) panes.push_back(c.ePane);
  }
  EXPECT_EQ(panes, (std::vector<SPLIT_WINDOW_TYPE>{SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW}));
}

// Two panes of one split view and one whole-screen view; a removal succeeds only when both the
// layer and the pane match an existing node.
TEST_F(Registry, RemovalsTakeOnlyWhatExists) {
  ASSERT_TRUE(
      Register(Fill, CHART_PLUS_2D_VIEW_PRIORITY, USED_BY_NONE, 1, 0, TRUE, SPLIT_LEFT_WINDOW, kSplitA));
  ASSERT_TRUE(
      Register(Fill, CHART_PLUS_2D_VIEW_PRIORITY, USED_BY_NONE, 2, 0, TRUE, SPLIT_RIGHT_WINDOW, kSplitA));
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 3));

  EXPECT_FALSE(Unregister(CHART_VIEW_PRIORITY)) << "never registered";
  EXPECT_FALSE(Unregister(SONAR_VIEW_PRIORITY, SPLIT_LEFT_WINDOW)) << "a pane the layer does not have";
  EXPECT_FALSE(Unregister(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_FULL_WINDOW))
      << "a split view has no whole pane";
  // The right pane goes; asking for it again finds nothing and returns false.
  EXPECT_TRUE(Unregister(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW));
  EXPECT_FALSE(Unregister(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW)) << "already gone";

  // Removing the first pane of a two-pane view leaves the other one as the
  // view's node.
  ASSERT_TRUE(
      Register(Fill, CHART_PLUS_2D_VIEW_PRIORITY, USED_BY_NONE, 2, 0, TRUE, SPLIT_RIGHT_WINDOW, kSplitA));
  // With the right pane registered again, removing the left (first) pane keeps the id active, and
  // the only pane still drawn is the right one.
  EXPECT_TRUE(Unregister(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW));
  EXPECT_TRUE(T_VIEW_bIsLayerActive(CHART_PLUS_2D_VIEW_PRIORITY));
  ShowView(CHART_PLUS_2D_VIEW_PRIORITY);
  EXPECT_EQ(Calls().back().ePane, SPLIT_RIGHT_WINDOW);
  // Removing the last pane makes the id inactive, while the unrelated sonar view stays.
  EXPECT_TRUE(Unregister(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW));
  EXPECT_FALSE(T_VIEW_bIsLayerActive(CHART_PLUS_2D_VIEW_PRIORITY));
  EXPECT_TRUE(T_VIEW_bIsLayerActive(SONAR_VIEW_PRIORITY));
}

TEST_F(Registry, ViewWithNamedDisplayEntryGetsItsViewsItem) {
  // The entry is given value 1 and a name table, so registering the view with it should bring
  // exactly one menu request.
  H_DATABASE_bUpdateEverythingU32(kShowSonar, 1, P_NORMAL, D_UNKNOWN, s_sonarName, DB_NEVER_STALE);
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, kShowSonar));
  // The counts here assume MenuRequests() returns only the requests made since its previous call.
  std::vector<MENU_REQUEST> requests = MenuRequests();
  ASSERT_EQ(requests.size(), 1u);
  const MSG_ADD_MENU_ITEM& item = requests[0].item;
  EXPECT_EQ(requests[0].Cmd, CMD_ID_REGISTER_MENU_ITEM);
  EXPECT_EQ(item.pTabName, static_cast<LANGUAGE_TEXT>(Views));
  EXPECT_EQ(item.descriptor.pMenuName, static_cast<LANGUAGE_TEXT>(s_sonarName));
  // The item's menu priority is the view's priority itself, which sets its place in the "Views"
  // tab.
  EXPECT_EQ(item.descriptor.menuPriority, static_cast<MENU_PRIORITY>(SONAR_VIEW_PRIORITY));
  EXPECT_EQ(item.descriptor.menuUserLevel, M_BASIC);
  EXPECT_EQ(item.descriptor.control, M_SELECTION_BOX);
  const M_SELECTION_BOX_PARAMETERS& selector = item.descriptor.parameters.selector;
  EXPECT_EQ(selector.FourCharId, kShowSonar);
  // Two choices, Hidden and Visible, which write 0 and 1 into the entry; 0 is the value that
  // switches the view off.
  ASSERT_EQ(selector.numberSelections, 2u);
  EXPECT_EQ(selector.pSelectionList[0], static_cast<LANGUAGE_TEXT>(Hidden));
  EXPECT_EQ(selector.pSelectionList[1], static_cast<LANGUAGE_TEXT>(Visible));
  EXPECT_EQ(selector.pSelectionValueArray[0], 0u);
  EXPECT_EQ(selector.pSelectionValueArray[1], 1u);
  EXPECT_TRUE(MarkedForSelection(SONAR_VIEW_PRIORITY));

  // Its removal takes the item away with the same tables.
  EXPECT_TRUE(Unregister(SONAR_VIEW_PRIORITY));
  requests = MenuRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
  EXPECT_EQ(requests[0].removal.pMenuName, static_cast<LANGUAGE_TEXT>(s_sonarName));
  EXPECT_EQ(requests[0].removal.pTabName, static_cast<LANGUAGE_TEXT>(Views));
  EXPECT_FALSE(MarkedForSelection(SONAR_VIEW_PRIORITY));
}

TEST_F(Registry, ViewWithUnnamedDisplayEntryGetsNoUntitledItem) {
  // The entry switches the view off: its state is taken, and its changes
  // reach the view task, although no "Views" item can name it.
  H_DATABASE_bUpdateEverythingU32(kShowSonar, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // The entry's value is 0 and its name is null, so no item can be made, yet the view is marked
  // for selection and its off state is honoured.
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1234, kShowSonar));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x5678));
  EXPECT_TRUE(MenuRequests().empty());
  EXPECT_TRUE(MarkedForSelection(SONAR_VIEW_PRIORITY));
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  EXPECT_TRUE(WaitShown(400, 240, 0x5678)) << "a switched-off view gives way to the next";
  EXPECT_EQ(U_VIEW_eCurrentView(), CHART_VIEW_PRIORITY);

  // Switching the entry on; the Barrier lets the view task take in the change before "CVEW" names
  // sonar, so sonar is then drawn instead of being skipped.
  H_DATABASE_bUpdateValueU32(kShowSonar, 1, P_NORMAL);
  Barrier();
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  EXPECT_TRUE(WaitShown(400, 240, 0x1234));
  EXPECT_TRUE(Unregister(SONAR_VIEW_PRIORITY));
  // A view that got no item asks for no removal either.
  EXPECT_TRUE(MenuRequests().empty());
}

// bHorizontal picks the pane labels (Upper/Lower against Left/Right) and bSlider says whether the
// split-position slider item comes too; the two non-zoom flasher-ice views get no slider.
TEST_F(Registry, SplitPanesGetTheirHotMenuItems) {
  struct {
    LAYER_ID layer;
    BOOLEAN bHorizontal;
    LANGUAGE_TEXT pFirst;
    LANGUAGE_TEXT pSecond;
    bool bSlider;
  } const aCases[] = {
      {CHART_PLUS_2D_VIEW_PRIORITY, FALSE, Left, Right, true},
      {FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, TRUE, Upper, Lower, true},
      {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, FALSE, Left, Right, false},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, FALSE, Left, Right, false},
      {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, TRUE, Upper, Lower, true},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.layer);
    // Only the left pane is registered, which is enough for the hot menu, the active-pane item and
    // any slider.
    ASSERT_TRUE(Register(Fill, c.layer, USED_BY_NONE, 0, 0, TRUE, SPLIT_LEFT_WINDOW, kSplitA, c.bHorizontal));
    const std::vector<MENU_REQUEST> requests = MenuRequests();
    ASSERT_EQ(requests.size(), c.bSlider ? 3u : 2u);
    EXPECT_EQ(requests[0].Cmd, CMD_ID_REGISTER_HOT_MENU);
    EXPECT_EQ(requests[0].hot.view, c.layer);
    EXPECT_EQ(requests[0].hot.type, SPLIT_LEFT_WINDOW);

    const MSG_ADD_MENU_ITEM& pane = requests[1].item;
    EXPECT_EQ(pane.descriptor.pMenuName, static_cast<LANGUAGE_TEXT>(Active_Pane));
    EXPECT_EQ(pane.pTabName, nullptr);
    EXPECT_EQ(pane.view, c.layer);
    EXPECT_EQ(pane.splitType, SPLIT_LEFT_WINDOW);
    EXPECT_EQ(pane.pMenuIcon, &select_active_side);
    EXPECT_EQ(pane.descriptor.menuPriority, MENU_SELECT_ACTIVE_SIDE);
    const M_SELECTION_BOX_PARAMETERS& sides = pane.descriptor.parameters.selector;
    // Choosing a side writes the pane's SPLIT value into DBID_CVAS: SPLIT_LEFT_WINDOW for the
    // first label, SPLIT_RIGHT_WINDOW for the second.
    EXPECT_EQ(sides.FourCharId, DBID_CVAS);
    ASSERT_EQ(sides.numberSelections, 2u);
    EXPECT_EQ(sides.pSelectionList[0], c.pFirst);
    EXPECT_EQ(sides.pSelectionList[1], c.pSecond);
    EXPECT_EQ(sides.pSelectionValueArray[0], U32(SPLIT_LEFT_WINDOW));
    EXPECT_EQ(sides.pSelectionValueArray[1], U32(SPLIT_RIGHT_WINDOW));

    if (c.bSlider) {
      const MSG_ADD_MENU_ITEM& slider = requests[2].item;
      EXPECT_EQ(slider.descriptor.pMenuName, static_cast<LANGUAGE_TEXT>(Split_Position));
      EXPECT_EQ(slider.pMenuIcon, &adjust_screen_size);
      EXPECT_EQ(slider.descriptor.menuPriority, MENU_SET_SPLIT_LOCATION);
      EXPECT_EQ(slider.descriptor.control, M_SLIDER);
      const M_SLIDER_PARAMETERS& s = slider.descriptor.parameters.slider;
      EXPECT_EQ(s.FourCharId, kSplitA);
      EXPECT_EQ(s.pCtrlTextLeft, c.pFirst);
      EXPECT_EQ(s.pCtrlTextRight, c.pSecond);
      EXPECT_EQ(s.valueStrSuffix, nullptr);
      // Limits run from 20 to 80 in steps of 10, which gives seven slider positions: 20, 30, 40,
      // 50, 60, 70, 80.
      ASSERT_NE(s.pLimits, nullptr);
      EXPECT_EQ(s.pLimits[0].Units, U_NONE);
      EXPECT_EQ(s.pLimits[0].fMinimum, 20.0f);
      EXPECT_EQ(s.pLimits[0].fMaximum, 80.0f);
      EXPECT_EQ(s.pLimits[0].fIncrement, 10.0f);
    }

    // A refused pane still asks for its items; a removed one takes
    // them away, the hot menu stays.
    ASSERT_FALSE(
        Register(Fill, c.layer, USED_BY_NONE, 0, 0, TRUE, SPLIT_LEFT_WINDOW, kSplitA, c.bHorizontal));
    // A refused duplicate pane repeats the same number of item requests as an accepted one.
    EXPECT_EQ(MenuRequests().size(), c.bSlider ? 3u : 2u);
    ASSERT_TRUE(Unregister(c.layer, SPLIT_LEFT_WINDOW));
    const std::vector<MENU_REQUEST> removals = MenuRequests();
    // Removal always sends two requests, Split_Position first and then Active_Pane, also for views
    // that got no slider, and it leaves the hot menu in place.
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0].removal.pMenuName, static_cast<LANGUAGE_TEXT>(Split_Position));
    EXPECT_EQ(removals[1].removal.pMenuName, static_cast<LANGUAGE_TEXT>(Active_Pane));
    for (const MENU_REQUEST& r : removals) {
      EXPECT_EQ(r.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
      EXPECT_EQ(r.removal.view, c.layer);
      EXPECT_EQ(r.removal.splitType, SPLIT_LEFT_WINDOW);
    }
  }
}

TEST_F(Registry, ReturnToDefaultsWritesTheViewsDefaultStates) {
  const FOURCHARID kShowChart = H_DBIDS_Id("XCHT");
  const FOURCHARID kShowOverlay = H_DBIDS_Id("XOVL");
  // All three entries start at 7, a value that neither default gives, so each entry shows whether
  // the reset wrote it.
  for (FOURCHARID id : {kShowSonar, kShowChart, kShowOverlay}) {
    H_DATABASE_bUpdateEverythingU32(id, 7, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Sonar and chart are views registered with defaults TRUE and FALSE; the info layer is an
  // overlay with default FALSE.
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, kShowSonar, TRUE));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0, kShowChart, FALSE));
  ASSERT_TRUE(Register(Square, INFO_CHART_LAYER, CHART_VIEW_PRIORITY, 0, kShowOverlay, FALSE));

  // Under STATE_INLINE_TEST the reset keeps the entries at 7; under STATE_NORMAL_RUN each view's
  // entry takes its default, so sonar becomes 1 and chart 0.
  for (U32 u32State : {U32(STATE_INLINE_TEST), U32(STATE_NORMAL_RUN)}) {
    H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_NORMAL);
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_RESET_POS;
    ASSERT_EQ(L_MBOX_Send(M_VIEW, &pMsg->msghdr, NORMAL_PRIORITY, 0), 0);
    // Waits until the view task has handled the reset message before the entries are read.
    Barrier();
    U32 u32Sonar = 0, u32Chart = 0, u32Overlay = 0;
    H_DATABASE_bFetchU32(kShowSonar, &u32Sonar, nullptr, nullptr);
    H_DATABASE_bFetchU32(kShowChart, &u32Chart, nullptr, nullptr);
    H_DATABASE_bFetchU32(kShowOverlay, &u32Overlay, nullptr, nullptr);
    if (u32State == STATE_INLINE_TEST) {
      EXPECT_EQ(u32Sonar, 7u);
      EXPECT_EQ(u32Chart, 7u);
    } else {
      EXPECT_EQ(u32Sonar, 1u);
      EXPECT_EQ(u32Chart, 0u);
    }
    // The overlay's entry keeps 7 in both states, although it too was given a default.
    EXPECT_EQ(u32Overlay, 7u) << "only selectable views are reset";
  }
}

}  // namespace
}  // namespace test_view_registry
}  // namespace viewtest
