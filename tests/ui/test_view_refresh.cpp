// The view task's refreshes: which view and overlays a refresh draws, the
// choice of the next view, the 100 ms rate, and expedited refreshes that
// overtake ordinary ones.
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "test_view_fixture.h"

#include <atomic>
#include <thread>

#include "support/threads_check.h"
#include "support/wait_until.h"

SUPPORT_TESTS_START_THREADS();

namespace viewtest {
namespace test_view_refresh {
namespace {

using Refresh = ViewTask;

size_t CallsOf(U32 u32User) {
  size_t n = 0;
  for (const DRAW_CALL& c : Calls()) n += c.u32User == u32User;
  return n;
}

TEST_F(Refresh, EmptyListShowsTheBackgroundAndNoView) {
  RefreshShown();
  EXPECT_EQ(U_VIEW_eCurrentView(), NO_VIEW_PRIORITY);
  for (auto [x, y] : {std::pair{0, 0}, {799, 479}, {400, 240}})
    EXPECT_EQ(Shown(x, y), 0xA514) << x << "," << y;
}

TEST_F(Refresh, ViewIsDrawnFirstAndOnlyLayersAboveItBelongingToItOver) {
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  // Below the view: never drawn over it, whatever its where-used field.
  ASSERT_TRUE(Register(Fill, NORMAL_VIEW_PRIORITIES, SONAR_VIEW_PRIORITY, 0x3333));
  ASSERT_TRUE(Register(Square, INFO_SONAR_VIEW_LAYER, SONAR_VIEW_PRIORITY, 0x4444));
  ASSERT_TRUE(Register(Square, INFO_CHART_LAYER, CHART_VIEW_PRIORITY, 0x5555));
  ASSERT_TRUE(Register(Square, ALARM_LAYER, USED_BY_ALL, 0x6666));

  ShowView(SONAR_VIEW_PRIORITY);
  std::vector<U32> order;
  for (const DRAW_CALL& c : Calls()) order.push_back(c.u32User);
  EXPECT_EQ(order, (std::vector<U32>{0x1111, 0x4444, 0x6666}));
  EXPECT_EQ(Shown(400, 240), 0x1111);
  EXPECT_EQ(Shown(105, 105), 0x6666) << "the highest layer is on top";
  for (const DRAW_CALL& c : Calls()) {
    EXPECT_EQ(c.eCurrent, SONAR_VIEW_PRIORITY);
    EXPECT_EQ(c.ePane, SPLIT_FULL_WINDOW);
    EXPECT_EQ(c.rect.s32ClipLeft, 0);
    EXPECT_EQ(c.rect.s32ClipTop, 479);
    EXPECT_EQ(c.rect.s32ClipRight, 799);
    EXPECT_EQ(c.rect.s32ClipBottom, 0);
  }
}

TEST_F(Refresh, DisclaimerViewHasNoOverlays) {
  ASSERT_TRUE(Register(Fill, STARTUP_CHART_DISCLAIMER, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Square, ALARM_LAYER, USED_BY_ALL, 0x6666));
  ShowView(STARTUP_CHART_DISCLAIMER);
  EXPECT_EQ(Shown(105, 105), 0x1111);
  EXPECT_EQ(CallsOf(0x6666), 0u);
}

TEST_F(Refresh, SwitchedOffViewGivesWayForThisRefreshToBackgroundAndOverlays) {
  const FOURCHARID kShowSonar = H_DBIDS_Id("XSON");
  H_DATABASE_bUpdateEverythingU32(kShowSonar, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111, kShowSonar));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  ASSERT_TRUE(Register(Square, ALARM_LAYER, USED_BY_ALL, 0x6666));
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  EXPECT_TRUE(WaitShown(400, 240, 0x2222));
  EXPECT_EQ(U_VIEW_eCurrentView(), CHART_VIEW_PRIORITY);
  EXPECT_EQ(CallsOf(0x1111), 0u);
  // The refresh that met the switched-off view drew only the overlay.
  const std::vector<DRAW_CALL> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].u32User, 0x6666u);
  EXPECT_EQ(calls[0].eCurrent, SONAR_VIEW_PRIORITY);
  EXPECT_EQ(calls[1].u32User, 0x2222u);
}

// The keys' thread writes a view while the refresh that met a switched-off
// view has read "CVEW" and chosen the next view but not yet written it: the
// keys' view stands, the choice does not overwrite it. The hook lets the
// keys' write finish first when nothing holds it back, and otherwise goes on
// after a bounded wait.
std::atomic<int> g_nChoices{0};
std::atomic<bool> g_bKeysWrote{false};
std::thread* g_pKeys = nullptr;

TEST_F(Refresh, AViewTheKeysWriteWhileTheRefreshChoosesIsNotOverwritten) {
  const FOURCHARID kShowSonar = H_DBIDS_Id("XSON");
  H_DATABASE_bUpdateEverythingU32(kShowSonar, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111, kShowSonar));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  ASSERT_TRUE(Register(Fill, BIRDS_EYE_VIEW_PRIORITY, USED_BY_NONE, 0x3333));
  ShowView(CHART_VIEW_PRIORITY);
  T_VIEW_vSetChoiceHook([] {
    if (g_nChoices.fetch_add(1) != 0) return;
    // One of the unit's threads, so that the unit's time stands while it
    // runs and the waits below are not spent before it writes.
    g_pKeys = new std::thread(SUPPORT_unitThread([] {
      T_VIEW_vSetView(BIRDS_EYE_VIEW_PRIORITY);
      g_bKeysWrote.store(true);
    }));
    SUPPORT_bWaitUntil([] { return g_bKeysWrote.load(); }, 1000);
  });
  // The switched-off view: the refresh chooses the chart view.
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return g_bKeysWrote.load(); }, kWaitMs));
  g_pKeys->join();
  delete g_pKeys;
  T_VIEW_vSetChoiceHook(nullptr);
  EXPECT_EQ(g_nChoices.load(), 1);
  EXPECT_EQ(U_VIEW_eCurrentView(), BIRDS_EYE_VIEW_PRIORITY);
  Barrier();
  RefreshShown();
  EXPECT_EQ(Shown(400, 240), 0x3333);
  EXPECT_EQ(U_VIEW_eCurrentView(), BIRDS_EYE_VIEW_PRIORITY);
}

TEST_F(Refresh, UnregisteringTheCurrentViewMakesTheNextCurrent) {
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  ASSERT_TRUE(Register(Fill, BIRDS_EYE_VIEW_PRIORITY, USED_BY_NONE, 0x3333));
  ShowView(SONAR_VIEW_PRIORITY);
  EXPECT_TRUE(Unregister(SONAR_VIEW_PRIORITY));
  EXPECT_TRUE(WaitShown(400, 240, 0x2222));
  EXPECT_EQ(U_VIEW_eCurrentView(), CHART_VIEW_PRIORITY);
  // Also when the request removes nothing.
  EXPECT_FALSE(Unregister(CHART_VIEW_PRIORITY, SPLIT_LEFT_WINDOW));
  EXPECT_TRUE(WaitShown(400, 240, 0x3333));
  EXPECT_EQ(U_VIEW_eCurrentView(), BIRDS_EYE_VIEW_PRIORITY);
}

// The current view goes while a view the user chose is already in "CVEW"
// and its notice waits behind the removal: the choice stands. The list's
// lock holds the view task at the removal until the choice is written.
TEST_F(Refresh, AViewChosenWhileTheCurrentOneGoesIsNotOverwritten) {
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  ASSERT_TRUE(Register(Fill, BIRDS_EYE_VIEW_PRIORITY, USED_BY_NONE, 0x3333));
  ShowView(SONAR_VIEW_PRIORITY);
  auto* p = static_cast<MSG_UNREGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_LAYER)));
  p->header.Cmd = CMD_ID_UNREGISTER_LAYER;
  p->layer = SONAR_VIEW_PRIORITY;
  p->eLocation = SPLIT_FULL_WINDOW;
  {
    L_MUTEX_Guard guard(RES_VIEW_LIST);
    ASSERT_EQ(L_MBOX_Send(M_VIEW, &p->header.msghdr, NORMAL_PRIORITY, kAckSema), 0);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, BIRDS_EYE_VIEW_PRIORITY, P_NORMAL);
  }
  ASSERT_EQ(L_SEMA_WaitTicks(kAckSema, kWaitMs), 0);
  EXPECT_TRUE(p->flag);
  H_MEMORY_vFree(p);
  Barrier();
  EXPECT_EQ(U_VIEW_eCurrentView(), BIRDS_EYE_VIEW_PRIORITY);
  EXPECT_TRUE(WaitShown(400, 240, 0x3333));
}

TEST_F(Refresh, NextViewPassesOverTheIceViewsInTheDemoOnly) {
  for (LAYER_ID view :
       {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY,
        SONAR_FLASHER_ICE_PRIORITY, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, TEST_PATTERN_PRIORITY}) {
    ASSERT_TRUE(Register(Fill, view, USED_BY_NONE, 0));
  }
  struct {
    SYSTEM_STATE eState;
    LAYER_ID current;
    LAYER_ID next;
  } const aCases[] = {
      {STATE_POINT_OF_SALE, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, TEST_PATTERN_PRIORITY},
      {STATE_POINT_OF_SALE, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, TEST_PATTERN_PRIORITY},
      // After the wrap view 66 may be taken, 58-60 never.
      {STATE_POINT_OF_SALE, TEST_PATTERN_PRIORITY, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY},
      {STATE_SIMULATION, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY},
      {STATE_SIMULATION, TEST_PATTERN_PRIORITY, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY},
  };
  for (const auto& c : aCases) {
    H_DATABASE_bUpdateValueU32(DBID_CCST, c.eState, P_NORMAL);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.current, P_NORMAL);
    Barrier();
    T_VIEW_vSetNextBackgroundLayer();
    EXPECT_EQ(U_VIEW_eCurrentView(), c.next) << "state " << c.eState << ", from " << c.current;
    Barrier();
  }
}

TEST_F(Refresh, SetViewCommandAndCountOfRefreshes) {
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  ShowView(SONAR_VIEW_PRIORITY);
  auto* pMsg = static_cast<MSG_LAYER_FROM_HOT*>(H_MEMORY_pvCalloc(1, sizeof(MSG_LAYER_FROM_HOT)));
  pMsg->header.Cmd = CMD_ID_SET_VIEW;
  pMsg->layer = CHART_VIEW_PRIORITY;
  ASSERT_EQ(L_MBOX_Send(M_VIEW, &pMsg->header.msghdr, NORMAL_PRIORITY, 0), 0);
  EXPECT_TRUE(WaitShown(400, 240, 0x2222));
  EXPECT_EQ(U_VIEW_eCurrentView(), CHART_VIEW_PRIORITY);
  EXPECT_GE(T_VIEW_s32RefreshesSinceLastRequest(), 2);
  EXPECT_EQ(T_VIEW_s32RefreshesSinceLastRequest(), 0);
}

TEST_F(Refresh, RequestsWithin100msGiveOneRefresh100msAfterThePrevious) {
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ShowView(SONAR_VIEW_PRIORITY);
  for (int nRound = 0; nRound < 2; ++nRound) {
    const size_t n = CallCount();
    const U64 u64Before = Calls().back().u64Tick;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return CallCount() > n; }, kWaitMs));
    const DRAW_CALL next = Calls()[n];
    EXPECT_EQ(CallCount(), n + 1) << "one refresh for both requests";
    EXPECT_FALSE(next.bExpedited);
    // Starts are 100 ms apart; the draws lie a little after them.
    EXPECT_GE(next.u64Tick - u64Before, 90u);
  }
}

TEST_F(Refresh, WritingTheViewRedrawsAtOnceAsAnExpeditedRefresh) {
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2222));
  ShowView(SONAR_VIEW_PRIORITY);
  ShowView(CHART_VIEW_PRIORITY);
  EXPECT_EQ(Shown(400, 240), 0x2222);
  const DRAW_CALL last = Calls().back();
  EXPECT_EQ(last.u32User, 0x2222u);
  EXPECT_TRUE(last.bExpedited);
}

TEST_F(Refresh, ExpeditedRequestAbandonsTheRefreshInProgress) {
  ASSERT_TRUE(Register(HoldingFill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ASSERT_TRUE(Register(Square, INFO_SONAR_VIEW_LAYER, SONAR_VIEW_PRIORITY, 0x4444));
  ShowView(SONAR_VIEW_PRIORITY);
  const size_t n = CallCount();
  const int nPans = HS_FRAMEBUFFER_nPanCount();

  g_bHoldNext = true;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  ASSERT_EQ(L_SEMA_WaitTicks(kReachedSema, kWaitMs), 0);
  T_VIEW_vRequestExpeditedViewUpdate();
  EXPECT_TRUE(T_VIEW_bViewUpdateCancelled());
  L_SEMA_Signal(kGoSema);

  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return CallCount() >= n + 3; }, kWaitMs));
  ASSERT_TRUE(WaitForShow(nPans));
  const std::vector<DRAW_CALL> calls = Calls();
  EXPECT_EQ(calls[n].u32User, 0x1111u);
  EXPECT_FALSE(calls[n].bExpedited);
  EXPECT_EQ(calls[n + 1].u32User, 0x1111u) << "no overlay over the abandoned refresh";
  EXPECT_TRUE(calls[n + 1].bExpedited);
  EXPECT_EQ(calls[n + 2].u32User, 0x4444u);
  EXPECT_EQ(HS_FRAMEBUFFER_nPanCount(), nPans + 1) << "the abandoned buffer was not shown";
}

TEST_F(Refresh, ExpeditedRequestMetByTheTimersRefreshIsNotLost) {
  ASSERT_TRUE(Register(HoldingFill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0x1111));
  ShowView(SONAR_VIEW_PRIORITY);

  // While a refresh is drawn, a request comes: the task arms its timer for
  // the rest of the 100 ms and is then held on the layer list's lock. On a
  // slow machine the refresh may end after its 100 ms, and the request is
  // served at once instead: then try again.
  bool bTimerFired = false;
  for (int nAttempt = 0; nAttempt < 5 && !bTimerFired; ++nAttempt) {
    g_bHoldNext = true;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    ASSERT_EQ(L_SEMA_WaitTicks(kReachedSema, kWaitMs), 0);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    L_MUTEX_LockWait(RES_VIEW_LIST);
    ASSERT_TRUE(
        U_VIEW_bRegisterLayer(Square, ALARM_LAYER, USED_BY_ALL, 0x6666, 0, TRUE, nullptr, nullptr, nullptr));
    L_SEMA_Signal(kGoSema);
    // The timer fires; only then comes the expedited request.
    bTimerFired =
        SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(SEMA_TIMER_VIEW_UPDATE) == -5; }, 2000);
    if (!bTimerFired) {
      L_MUTEX_Unlock(RES_VIEW_LIST);
      Barrier();
    }
  }
  ASSERT_TRUE(bTimerFired);
  const size_t n = CallCount();
  T_VIEW_vRequestExpeditedViewUpdate();
  L_MUTEX_Unlock(RES_VIEW_LIST);

  EXPECT_TRUE(SUPPORT_bWaitUntil(
      [&] {
        const std::vector<DRAW_CALL> calls = Calls();
        for (size_t i = n; i < calls.size(); ++i) {
          if (calls[i].bExpedited) return true;
        }
        return false;
      },
      kWaitMs));
}

}  // namespace
}  // namespace test_view_refresh
}  // namespace viewtest
