// The count-down timer on a driven millisecond clock: the remaining time of
// each one-second check, the expiry with its dialog, alarm and answers, the
// setup dialog's keys and its held-key repeat, the 32-bit clock's wrap, and
// the four threads that change its state together.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "alarm_fixture.h"
#include "graphics/g_types.h"
#include "lang/lang.h"
#include "support/screen_bitmap.h"
#include "support/threads_check.h"

namespace test_alarm_timer {

SUPPORT_TESTS_START_THREADS();

namespace {

using namespace alarmtest;

std::atomic<U32> g_u32Now{1000000};
U32 Now() { return g_u32Now.load(); }

S32 Remaining() {
  S32 s32 = -99;
  H_DATABASE_bFetchS32(DBID_ITAW, &s32, nullptr, nullptr);
  return s32;
}
U32 Stored() {
  U32 u32 = 0xDEAD;
  H_DATABASE_bFetchU32(DBID_STAW, &u32, nullptr, nullptr);
  return u32;
}

// A full-screen bitmap the setup dialog draws into (its redraws drive the
// held-key repeat).
struct CANVAS : SUPPORT_SCREEN {
  CANVAS() : SUPPORT_SCREEN(0) {}
  void Redraw() { T_ALARM_vDrawTimer(&bmp, nullptr); }
};

class CountDown : public AlarmTask {
 public:
  void BeforeStart() override {
    T_ALARM_vSetClockSource(Now);
    H_DATABASE_bUpdateEverythingU32(DBID_STAW, 5, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  }
  void TearDown() override { T_ALARM_vSetClockSource(nullptr); }
  // The once-a-second check, u32Ms after the last.
  static void Check(U32 u32Ms = 1000) {
    g_u32Now += u32Ms;
    T_ALARM_vCheckTimer();
    // A raise or clear it mailed has been handled.
    Barrier();
  }
  // A click the menu action gave: "g" or "b".
  static std::string Clicked(const std::function<void()>& act) {
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    act();
    std::string s;
    if (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0) s += 'g';
    if (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0) s += 'b';
    return s;
  }
  // Counts down to the expiry: the checks' remaining seconds.
  static std::vector<S32> RunOut() {
    std::vector<S32> v;
    for (int i = 0; i < 5; ++i) {
      Check();
      v.push_back(Remaining());
    }
    Check();
    return v;
  }
  static void Expired() {
    const T_ALARM_STATE s = T_ALARM_State();
    EXPECT_TRUE(s.bExpiryOpen);
    EXPECT_FALSE(s.bLaunched);
    EXPECT_EQ(s.eShown, TIMER_ALARM);
    EXPECT_EQ(Layers(), (std::vector<int>{ALARM_TIMER_WARNING_LAYER, ALARM_LAYER}));
    EXPECT_EQ(Keys(), (std::vector<long>{1022, 1022}));
    // The first tone, and the reminders that followed it by now.
    const std::vector<TONE_REQUEST> tones = Tones();
    EXPECT_FALSE(tones.empty());
    for (const TONE_REQUEST& t : tones) EXPECT_EQ(t, (TONE_REQUEST{TONE_ALARM_ALERT, nullptr, TRUE, 0}));
  }
};

TEST_F(CountDown, CountsDownRunsOutAndGoesByItselfUnanswered) {
  EXPECT_EQ(T_ALARM_State().u32TimerValue, 5u);
  EXPECT_EQ(Clicked(T_ALARM_vStartTimer), "g");
  EXPECT_EQ(Menus(), (std::vector<MENU_REQUEST>{{-1, Start_Timer}, {1, Stop_Timer}}));
  EXPECT_EQ(RunOut(), (std::vector<S32>{4, 3, 2, 1, 0}));
  Expired();
  // From the expiry on, the remaining time is left alone.
  H_DATABASE_bUpdateValueS32(DBID_ITAW, 77, P_NORMAL);
  for (int i = 1; i <= 30; ++i) {
    Check();
    ASSERT_TRUE(T_ALARM_State().bExpiryOpen) << i;
  }
  EXPECT_EQ(Remaining(), 77);
  EXPECT_EQ(Layers(), std::vector<int>{});
  Check();  // the 31st
  const T_ALARM_STATE s = T_ALARM_State();
  EXPECT_FALSE(s.bExpiryOpen);
  EXPECT_FALSE(s.bLaunched);
  EXPECT_EQ(s.eShown, NO_ALARM_SHOWN);
  EXPECT_EQ(Remaining(), 5);
  EXPECT_EQ(Layers(), (std::vector<int>{-ALARM_TIMER_WARNING_LAYER, -ALARM_LAYER}));
  EXPECT_EQ(Keys(), (std::vector<long>{-1022, -1022}));
  EXPECT_EQ(Menus(), (std::vector<MENU_REQUEST>{{-1, Stop_Timer}, {1, Start_Timer}}));
}

TEST_F(CountDown, TheTimerAlarmSoundsAndRemindsEveryTwoHundredMilliseconds) {
  T_ALARM_vStartTimer();
  RunOut();
  // Stamped as the stand-in takes them: a request taken late makes the next
  // gap look shorter by as much.
  const TONE_REQUEST first = NextTone();
  EXPECT_EQ(first, (TONE_REQUEST{TONE_ALARM_ALERT, nullptr, TRUE, 0}));
  long long nLast = first.nAtMs;
  for (int i = 0; i < 3; ++i) {
    const TONE_REQUEST t = NextTone();
    EXPECT_EQ(t, (TONE_REQUEST{TONE_ALARM_ALERT, nullptr, TRUE, 0}));
    EXPECT_GE(t.nAtMs - nLast, 200 - 25) << i;
    EXPECT_LE(t.nAtMs - nLast, 200 + 400) << i;
    nLast = t.nAtMs;
  }
}

TEST_F(CountDown, TheExpiryDialogsAnswers) {
  struct CASE {
    const char* zWhat;
    U32 u32Key;
    CURSOR_POSITION eCursor;
    std::string sClick;
    bool bStillOpen;
    bool bCounting;
  };
  const std::vector<CASE> cases = {
      {"north", KEY_CURSOR, CURSOR_NORTH, "b", true, false},
      {"a diagonal", KEY_CURSOR, CURSOR_SOUTH_EAST, "b", true, false},
      {"VIEW", KEY_VIEW, CURSOR_UP, "b", true, false},
      {"MENU", KEY_MENU, CURSOR_UP, "b", true, false},
      {"EXIT", KEY_EXIT, CURSOR_UP, "", true, false},
      {"the release", KEY_CURSOR, CURSOR_UP, "", true, false},
      {"Repeat", KEY_CURSOR, CURSOR_EAST, "g", false, true},
  };
  T_ALARM_vStartTimer();
  RunOut();
  Expired();
  for (const CASE& c : cases) {
    EXPECT_EQ(Key(c.u32Key, c.eCursor), c.sClick) << c.zWhat;
    EXPECT_EQ(T_ALARM_State().bExpiryOpen, c.bStillOpen) << c.zWhat;
    EXPECT_EQ(T_ALARM_State().bLaunched, c.bCounting) << c.zWhat;
  }
  // Repeat counts the same time down again from now; the alarm is gone.
  EXPECT_EQ(T_ALARM_State().eShown, NO_ALARM_SHOWN);
  EXPECT_EQ(Layers(), (std::vector<int>{-ALARM_TIMER_WARNING_LAYER, -ALARM_LAYER}));
  Menus();
  Keys();
  Tones();
  EXPECT_EQ(RunOut(), (std::vector<S32>{4, 3, 2, 1, 0}));
  Expired();
  // Clear: idle, the set time shown again.
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_WEST), "g");
  const T_ALARM_STATE s = T_ALARM_State();
  EXPECT_FALSE(s.bExpiryOpen);
  EXPECT_FALSE(s.bLaunched);
  EXPECT_EQ(s.eShown, NO_ALARM_SHOWN);
  EXPECT_EQ(Remaining(), 5);
  EXPECT_EQ(Menus(), (std::vector<MENU_REQUEST>{{-1, Stop_Timer}, {1, Start_Timer}}));
  // Stop Timer while counting: idle without an alarm to clear.
  T_ALARM_vStartTimer();
  Check();
  EXPECT_EQ(Clicked(T_ALARM_vClearTimer), "g");
  EXPECT_FALSE(T_ALARM_State().bLaunched);
  for (int i = 0; i < 8; ++i) Check();
  EXPECT_FALSE(T_ALARM_State().bExpiryOpen);
}

TEST_F(CountDown, ACountDownStartedJustBeforeTheClockWrapsEndsOnTime) {
  g_u32Now = 0xFFFFFFFFu - 2000;
  T_ALARM_vStartTimer();
  EXPECT_EQ(RunOut(), (std::vector<S32>{4, 3, 2, 1, 0}));
  EXPECT_TRUE(T_ALARM_State().bExpiryOpen);
}

TEST_F(CountDown, NothingToCountDown) {
  // Factory defaults set the time to 0: starting it is refused.
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RESET_POS;
  ASSERT_EQ(L_MBOX_Send(M_ALARM, &p->msghdr, NORMAL_PRIORITY, 0), 0);
  Barrier();
  EXPECT_EQ(Stored(), 0u);
  EXPECT_EQ(Remaining(), 5);  // the time as it stood
  EXPECT_EQ(Clicked(T_ALARM_vStartTimer), "b");
  EXPECT_FALSE(T_ALARM_State().bLaunched);
}

// The setup dialog, key by key: the click and the state after it.
TEST_F(CountDown, TheSetupDialogsKeys) {
  struct CASE {
    const char* zWhat;
    U32 u32Key;
    CURSOR_POSITION eCursor;
    std::string sClick;
    U32 u32Item;  // highlighted row
    U32 u32H, u32M, u32S;
    bool bOpen;
    bool bAsking;
  };
  const std::vector<CASE> cases = {
      {"north on the first row", KEY_CURSOR, CURSOR_NORTH, "b", 0, 0, 0, 5, true, false},
      {"west at 0", KEY_CURSOR, CURSOR_WEST, "b", 0, 0, 0, 5, true, false},
      {"the release gives no click", KEY_CURSOR, CURSOR_UP, "", 0, 0, 0, 5, true, false},
      {"east", KEY_CURSOR, CURSOR_EAST, "g", 0, 1, 0, 5, true, false},
      {"VIEW", KEY_VIEW, CURSOR_UP, "b", 0, 1, 0, 5, true, false},
      {"MENU", KEY_MENU, CURSOR_UP, "b", 0, 1, 0, 5, true, false},
      {"a diagonal", KEY_CURSOR, CURSOR_NORTH_WEST, "b", 0, 1, 0, 5, true, false},
      {"south", KEY_CURSOR, CURSOR_SOUTH, "g", 1, 1, 0, 5, true, false},
      {"minutes up", KEY_CURSOR, CURSOR_EAST, "g", 1, 1, 1, 5, true, false},
      {"EXIT after a change asks", KEY_EXIT, CURSOR_UP, "g", 1, 1, 1, 5, true, true},
      {"north while asking", KEY_CURSOR, CURSOR_NORTH, "b", 1, 1, 1, 5, true, true},
      {"EXIT while asking", KEY_EXIT, CURSOR_UP, "b", 1, 1, 1, 5, true, true},
      {"No: the time as it was", KEY_CURSOR, CURSOR_WEST, "g", 1, 0, 0, 5, false, false},
  };
  T_ALARM_vInitTimer();
  EXPECT_EQ(Layers(), std::vector<int>{ALARM_TIMER_LAYER});
  EXPECT_EQ(Keys(), (std::vector<long>{1006, 16}));
  EXPECT_EQ(Menus(), (std::vector<MENU_REQUEST>{{0, nullptr}}));
  for (const CASE& c : cases) {
    EXPECT_EQ(Key(c.u32Key, c.eCursor), c.sClick) << c.zWhat;
    const T_ALARM_STATE s = T_ALARM_State();
    EXPECT_EQ(s.u32HighlightItem, c.u32Item) << c.zWhat;
    EXPECT_EQ(s.u32Hours * 3600 + s.u32Minutes * 60 + s.u32Seconds, s.u32TimerValue) << c.zWhat;
    EXPECT_EQ(s.u32Hours, c.u32H) << c.zWhat;
    EXPECT_EQ(s.u32Minutes, c.u32M) << c.zWhat;
    EXPECT_EQ(s.u32Seconds, c.u32S) << c.zWhat;
    EXPECT_EQ(s.bSetupOpen, c.bOpen) << c.zWhat;
    EXPECT_EQ(s.bExitWarning, c.bAsking) << c.zWhat;
  }
  EXPECT_EQ(Layers(), std::vector<int>{-ALARM_TIMER_LAYER});
  EXPECT_EQ(Keys(), std::vector<long>{-1022});
  EXPECT_EQ(Stored(), 5u);

  // Yes keeps the change; "Save" and "Start" save it too.
  struct SAVE {
    const char* zWhat;
    std::vector<std::pair<U32, CURSOR_POSITION>> keys;
    U32 u32Set;
    bool bCounting;
  };
  const std::vector<SAVE> saves = {
      {"Yes", {{KEY_CURSOR, CURSOR_EAST}, {KEY_EXIT, CURSOR_UP}, {KEY_CURSOR, CURSOR_EAST}}, 3605, false},
      {"Save",
       {{KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_WEST},
        {KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_EAST}},
       3604,
       false},
      {"Start",
       {{KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_SOUTH},
        {KEY_CURSOR, CURSOR_EAST}},
       3604,
       true},
  };
  for (const SAVE& c : saves) {
    T_ALARM_vInitTimer();
    for (const auto& [u32Key, eCursor] : c.keys) EXPECT_EQ(Key(u32Key, eCursor), "g") << c.zWhat;
    EXPECT_FALSE(T_ALARM_State().bSetupOpen) << c.zWhat;
    EXPECT_EQ(Stored(), c.u32Set) << c.zWhat;
    EXPECT_EQ(T_ALARM_State().bLaunched, c.bCounting) << c.zWhat;
    if (!c.bCounting) {
      EXPECT_EQ(Remaining(), S32(c.u32Set)) << c.zWhat;
    }
  }
  // West on the action rows, and Start with nothing to count, are refused.
  T_ALARM_vInitTimer();
  for (int i = 0; i < 3; ++i) Key(KEY_CURSOR, CURSOR_SOUTH);
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_WEST), "b");
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_SOUTH), "g");
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_SOUTH), "b");  // no row below "Save"
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_WEST), "b");
}

TEST_F(CountDown, HoursStopAt23AndMinutesAt59) {
  T_ALARM_vInitTimer();
  for (int i = 0; i < 23; ++i) ASSERT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "g") << i;
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "b");
  EXPECT_EQ(T_ALARM_State().u32Hours, 23u);
  Key(KEY_CURSOR, CURSOR_SOUTH);
  for (int i = 0; i < 59; ++i) ASSERT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "g") << i;
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "b");
  Key(KEY_CURSOR, CURSOR_SOUTH);
  for (int i = 0; i < 54; ++i) ASSERT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "g") << i;
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "b");
  EXPECT_EQ(T_ALARM_State().u32TimerValue, 86399u);
}

TEST_F(CountDown, HeldEastStepsFasterWithEachRedrawUpTo59) {
  CANVAS canvas;
  T_ALARM_vInitTimer();
  Key(KEY_CURSOR, CURSOR_SOUTH);  // minutes
  Key(KEY_CURSOR, CURSOR_UP);
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_EAST), "g");
  EXPECT_EQ(T_ALARM_State().u32Minutes, 1u);  // the press's own step
  // Redraw n: nothing up to the third, then n / 5 + 1 steps.
  const std::vector<U32> want = {1,  1,  1,  2,  4,  6,  8,  10, 12, 15, 18, 21,
                                 24, 27, 31, 35, 39, 43, 47, 52, 57, 59, 59};
  for (size_t i = 0; i < want.size(); ++i) {
    canvas.Redraw();
    EXPECT_EQ(T_ALARM_State().u32Minutes, want[i]) << "redraw " << i + 1;
  }
  const T_ALARM_STATE s = T_ALARM_State();
  EXPECT_EQ(s.u32TimerValue, 59u * 60 + 5);
  // Released: the redraws step no more, and west starts afresh.
  Key(KEY_CURSOR, CURSOR_UP);
  canvas.Redraw();
  EXPECT_EQ(T_ALARM_State().u32Minutes, 59u);
  Key(KEY_CURSOR, CURSOR_WEST);
  for (int i = 0; i < 3; ++i) canvas.Redraw();
  EXPECT_EQ(T_ALARM_State().u32Minutes, 58u);
  canvas.Redraw();
  EXPECT_EQ(T_ALARM_State().u32Minutes, 57u);
  // Not on the action rows.
  Key(KEY_CURSOR, CURSOR_UP);
  for (int i = 0; i < 2; ++i) Key(KEY_CURSOR, CURSOR_SOUTH);
  EXPECT_EQ(Key(KEY_CURSOR, CURSOR_WEST), "b");
  const U32 u32Before = T_ALARM_State().u32TimerValue;
  for (int i = 0; i < 6; ++i) canvas.Redraw();
  EXPECT_EQ(T_ALARM_State().u32TimerValue, u32Before);
}

// The menu task's actions, the data-box task's check, the view task's
// redraws and the alarm task's keys change the state at once; run under
// ThreadSanitizer this shows their writes are serialised.
TEST_F(CountDown, FourThreadsTogether) {
  std::atomic<bool> bStop{false};
  std::thread menu([&] {
    for (int i = 0; i < 200; ++i) {
      T_ALARM_vStartTimer();
      T_ALARM_vClearTimer();
      if (i % 50 == 0) T_ALARM_vInitTimer();
      // What the stand-ins receive is not the point: it goes back to the heap.
      for (MBOX m : {M_MENU, M_VIEW, M_KEYB, M_TONE}) Drain(m);
    }
  });
  std::thread info([&] {
    while (!bStop.load()) {
      g_u32Now += 700;
      T_ALARM_vCheckTimer();
    }
  });
  std::thread view([&] {
    CANVAS canvas;
    while (!bStop.load()) canvas.Redraw();
  });
  for (int i = 0; i < 100; ++i) {
    Key(KEY_CURSOR, i % 3 == 0 ? CURSOR_EAST : (i % 3 == 1 ? CURSOR_SOUTH : CURSOR_NORTH));
  }
  menu.join();
  bStop.store(true);
  info.join();
  view.join();
  const T_ALARM_STATE s = T_ALARM_State();
  EXPECT_LE(s.u32Hours, 23u);
  EXPECT_LE(s.u32Minutes, 59u);
  EXPECT_LE(s.u32Seconds, 59u);
  EXPECT_EQ(s.u32Hours * 3600 + s.u32Minutes * 60 + s.u32Seconds, s.u32TimerValue);
}

}  // namespace

}  // namespace test_alarm_timer
