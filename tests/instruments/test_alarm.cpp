// The alarm task running as task 21 with stand-ins for the tone, view,
// keyboard and menu tasks (their mailboxes collect what it sends): which
// alarm is shown, the callbacks each answer runs, the tone requests and
// their times, and the alarm layer and keys held exactly while an alarm is
// pending.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "instruments/t_alarm.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "alarm_fixture.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

namespace test_alarm {

// Starts the kernel's threads for every test in this file, so the fixture's SetUp can start the
// alarm task and wait on its mailbox and semaphores.
SUPPORT_TESTS_START_THREADS();

namespace {

using namespace alarmtest;

// What the raisers' callbacks were told, in order: one letter each.
std::mutex s_callbackGuard;
// Appended to by the callbacks on the alarm task's thread and read by the test thread, so every
// access goes through s_callbackGuard.
std::string s_sCallbacks;
void Told(char c) {
  std::lock_guard<std::mutex> lock(s_callbackGuard);
  s_sCallbacks += c;
}
// Swapping with an empty string empties the record under the same lock, so each step compares only
// the letters its own action caused.
std::string TakeCallbacks() {
  std::lock_guard<std::mutex> lock(s_callbackGuard);
  std::string s;
  s.swap(s_sCallbacks);
  return s;
}
// Each cancel callback leaves a distinct letter, so a step's expected string shows both which
// raiser's alarm ended and in what order.
void CancelA() { Told('A'); }
void CancelB() { Told('B'); }
void CancelC() { Told('C'); }
void Left() { Told('L'); }
void Right() { Told('R'); }

// Custom bursts, told apart by address.
TONE_BURST s_first = {1, 1, {{{3000, 2000, 1000}, 100, 0}}, 0};       // 100 ms
// Differs from s_first only in the burst's last field; the tests never compare contents and tell
// the two apart by address alone.
TONE_BURST s_reminder = {1, 1, {{{3000, 2000, 1000}, 100, 200}}, 0};  // 300 ms

using TONES = std::vector<TONE_REQUEST>;
// The time field is zero because TONE_REQUEST's operator== compares only eTone and pBurst, so
// neither nAtMs nor bAlarm takes part in a match.
const TONE_REQUEST kFirst{TONE_USE_CUSTOM, &s_first, TRUE, 0};
const TONE_REQUEST kGeneral{TONE_GENERAL_ALERT, nullptr, TRUE, 0};
const TONE_REQUEST kTest{TONE_TEST, nullptr, TRUE, 0};

// One step of a scenario and everything it must have caused.
struct STEP {
  // A label printed with every failed expectation, so a failure names the step; several steps use
  // an empty label.
  const char* zWhat;
  std::function<std::string()> act;  // returns the click ("" when no key)
  std::string sClick;
  // Compared last, after the mailboxes are drained, against the task state read by Shown().
  ALARM_PRIORITY eShown;
  TONES tones;
  std::vector<int> layers;
  std::vector<long> keys;
  std::string sCallbacks;
};

// Steps run in order on one running task, so each expects the list of alarms the earlier steps
// left; reordering them changes every later expectation.
void RunSteps(const std::vector<STEP>& steps) {
  for (const STEP& s : steps) {
    const std::string sClick = s.act();
    EXPECT_EQ(sClick, s.sClick) << s.zWhat;
    // Tones(), Layers() and Keys() drain their mailboxes, so anything unexpected fails this step
    // rather than spilling into the next.
    EXPECT_EQ(AlarmTask::Tones(), s.tones) << s.zWhat;
    EXPECT_EQ(AlarmTask::Layers(), s.layers) << s.zWhat;
    EXPECT_EQ(AlarmTask::Keys(), s.keys) << s.zWhat;
    EXPECT_EQ(TakeCallbacks(), s.sCallbacks) << s.zWhat;
    EXPECT_EQ(AlarmTask::Shown(), s.eShown) << s.zWhat;
  }
}

// The RAISE is captured by value, so the lambda still holds it when RunSteps calls it after the
// braced list is built; its text fields point at string literals.
auto raise(const RAISE& r) {
  return [r] {
    AlarmTask::Raise(r);
    return std::string();
  };
}
auto clear(S32 s32Priority) {
  return [s32Priority] {
    AlarmTask::Clear(s32Priority);
    return std::string();
  };
}
// The returned lambda hands back the click letters from Key: "g", "b" or "".
auto key(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_UP) {
  return [u32Key, eCursor] { return AlarmTask::Key(u32Key, eCursor); };
}

// Depth ranks above water temperature in the task's order, so depth is shown and temperature waits
// silently until depth is dismissed.
TEST_F(AlarmTask, TheMostImportantIsShownAndTheOthersWaitTheirTurn) {
  const RAISE depth{DEPTH_ALARM, "Depth", CancelA, TONE_USE_CUSTOM, &s_first, TONE_USE_CUSTOM, &s_reminder};
  const RAISE temperature{WATER_TEMPERATURE_ALARM, "Temp", CancelB, TONE_GENERAL_ALERT};
  RunSteps({
      {"a key with nothing shown only clicks", key(KEY_MENU), "g", NO_ALARM_SHOWN, {}, {}, {}, ""},
      {"depth raised", raise(depth), "", DEPTH_ALARM, {kFirst}, {ALARM_LAYER}, {1022}, ""},
      {"temperature listed silently", raise(temperature), "", DEPTH_ALARM, {}, {}, {}, ""},
      {"a clear of a kind not pending", clear(VOLTAGE_LOW_WARNING), "", DEPTH_ALARM, {}, {}, {}, ""},
      {"kinds outside the list", clear(-1), "", DEPTH_ALARM, {}, {}, {}, ""},
      {"", clear(NUMBER_OF_SUPPORTED_ALARMS), "", DEPTH_ALARM, {}, {}, {}, ""},
      {"",
       raise(RAISE{static_cast<ALARM_PRIORITY>(40), "bad", CancelC, TONE_TEST}),
       "",
       DEPTH_ALARM,
       {},
       {},
       {},
       ""},
      {"", raise(RAISE{NO_ALARM_SHOWN, "bad", CancelC, TONE_TEST}), "", DEPTH_ALARM, {}, {}, {}, ""},
      // Any key but POWER dismisses a plain alarm.
      {"depth dismissed", key(KEY_MENU), "g", WATER_TEMPERATURE_ALARM, {kGeneral}, {}, {}, "A"},
      {"temperature dismissed",
       key(KEY_CURSOR, CURSOR_NORTH),
       "g",
       NO_ALARM_SHOWN,
       {},
       {-ALARM_LAYER},
       {-1022},
       "B"},
  });
}

// A second raise of a kind already listed ends the earlier one with its cancel callback, while
// clearing a kind never runs one.
TEST_F(AlarmTask, ANewerRequestOfAKindReplacesTheEarlier) {
  const RAISE first{DEPTH_ALARM, "one", CancelA, TONE_USE_CUSTOM, &s_first};
  const RAISE second{DEPTH_ALARM, "two", CancelC, TONE_TEST};
  const RAISE temperature{WATER_TEMPERATURE_ALARM, "Temp", CancelB, TONE_GENERAL_ALERT};
  RunSteps({
      {"first", raise(first), "", DEPTH_ALARM, {kFirst}, {ALARM_LAYER}, {1022}, ""},
      // The only alarm replaced: the layer and keys go and come again.
      {"replaced", raise(second), "", DEPTH_ALARM, {kTest}, {-ALARM_LAYER, ALARM_LAYER}, {-1022, 1022}, "A"},
      {"temperature waits", raise(temperature), "", DEPTH_ALARM, {}, {}, {}, ""},
      // Replacing the shown alarm shows no other in between: the waiting
      // one's first tone is not spent unseen.
      {"replaced over a waiting one", raise(first), "", DEPTH_ALARM, {kFirst}, {}, {}, "C"},
      {"the replaced one cleared by its raiser",
       clear(DEPTH_ALARM),
       "",
       WATER_TEMPERATURE_ALARM,
       {kGeneral},
       {},
       {},
       ""},
      {"cleared: no callback",
       clear(WATER_TEMPERATURE_ALARM),
       "",
       NO_ALARM_SHOWN,
       {},
       {-ALARM_LAYER},
       {-1022},
       ""},
  });
}

// ClearAll signals SEMA_CLEAR_ALARMS rather than mailing, so the fixture first waits until the
// task is blocked on its mailbox.
TEST_F(AlarmTask, ClearingAllShowsNothingInBetween) {
  const RAISE depth{DEPTH_ALARM, "Depth", CancelA, TONE_USE_CUSTOM, &s_first};
  const RAISE temperature{WATER_TEMPERATURE_ALARM, "Temp", CancelB, TONE_GENERAL_ALERT};
  RunSteps({
      {"depth", raise(depth), "", DEPTH_ALARM, {kFirst}, {ALARM_LAYER}, {1022}, ""},
      {"temperature", raise(temperature), "", DEPTH_ALARM, {}, {}, {}, ""},
      {"all cleared: no tone, no callback",
       [] {
         AlarmTask::ClearAll();
         // Returns an empty click because no key is sent in this step.
         return std::string();
       },
       "",
       NO_ALARM_SHOWN,
       {},
       {-ALARM_LAYER},
       {-1022},
       ""},
      {"the list starts afresh",
       raise(temperature),
       "",
       WATER_TEMPERATURE_ALARM,
       {kGeneral},
       {ALARM_LAYER},
       {1022},
       ""},
  });
}

// The extended raise gives two answers; only the west and east cursor keys settle it, and other
// keys click "b" and leave it shown.
TEST_F(AlarmTask, TwoAnswersTakeOnlyTheSidesOfTheCursorPad) {
  const RAISE question{NAV_ARRIVAL_ALARM,
                       "Go on?",
                       CancelA,
                       TONE_GENERAL_ALERT,
                       nullptr,
                       TONE_USE_CUSTOM,
                       nullptr,
                       true,
                       Left,
                       Right};
  // Same as question but with no first tone and no right answer, so its step expects no tone and
  // an east press runs no callback.
  const RAISE leftOnly{NAV_ARRIVAL_ALARM, "Go on?", CancelA, TONE_USE_CUSTOM, nullptr, TONE_USE_CUSTOM,
                       nullptr,           true,     Left,    nullptr};
  RunSteps({
      {"asked", raise(question), "", NAV_ARRIVAL_ALARM, {kGeneral}, {ALARM_LAYER}, {1022}, ""},
      {"MENU refused", key(KEY_MENU), "b", NAV_ARRIVAL_ALARM, {}, {}, {}, ""},
      {"EXIT refused", key(KEY_EXIT), "b", NAV_ARRIVAL_ALARM, {}, {}, {}, ""},
      {"north refused", key(KEY_CURSOR, CURSOR_NORTH), "b", NAV_ARRIVAL_ALARM, {}, {}, {}, ""},
      {"east answers right only",
       key(KEY_CURSOR, CURSOR_EAST),
       "g",
       NO_ALARM_SHOWN,
       {},
       {-ALARM_LAYER},
       {-1022},
       "R"},
      {"asked again", raise(question), "", NAV_ARRIVAL_ALARM, {kGeneral}, {ALARM_LAYER}, {1022}, ""},
      {"west answers left",
       key(KEY_CURSOR, CURSOR_WEST),
       "g",
       NO_ALARM_SHOWN,
       {},
       {-ALARM_LAYER},
       {-1022},
       "L"},
      // A side without its answer still takes the alarm away.
      {"one answer", raise(leftOnly), "", NAV_ARRIVAL_ALARM, {}, {ALARM_LAYER}, {1022}, ""},
      {"the missing side",
       key(KEY_CURSOR, CURSOR_EAST),
       "g",
       NO_ALARM_SHOWN,
       {},
       {-ALARM_LAYER},
       {-1022},
       ""},
  });
}

TEST_F(AlarmTask, InTheInlineTestARaiseIsRefusedAtOnce) {
  // Set after the task has started, so the state is in force when the raise is handled: the
  // request is refused, its cancel callback runs and nothing is shown.
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_INLINE_TEST, P_NORMAL);
  RunSteps({{"refused",
             raise(RAISE{DEPTH_ALARM, "Depth", CancelA, TONE_TEST}),
             "",
             NO_ALARM_SHOWN,
             {},
             {},
             {},
             "A"}});
}

TEST_F(AlarmTask, WithoutASystemStateOrAfterShutdownNothingIsListed) {
  // With no system state entry the raise is dropped without its cancel callback.
  H_DATABASE_vDeleteEntry(DBID_CCST);
  // Taken after the entry is deleted; Raise allocates a message, so an equal count afterwards
  // shows the task freed the dropped request.
  const auto nFreeNoState = H_MEMORY_FreeBlocks();
  RunSteps({{"no state",
             raise(RAISE{DEPTH_ALARM, "Depth", CancelA, TONE_TEST}),
             "",
             NO_ALARM_SHOWN,
             {},
             {},
             {},
             ""}});
  EXPECT_EQ(H_MEMORY_FreeBlocks(), nFreeNoState) << "the refused request is freed";
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  const auto nFreeBefore = H_MEMORY_FreeBlocks();
  RunSteps({{"listed",
             raise(RAISE{DEPTH_ALARM, "Depth", CancelA, TONE_TEST}),
             "",
             DEPTH_ALARM,
             {kTest},
             {ALARM_LAYER},
             {1022},
             ""}});
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_SHUTDOWN;
  // Waits on kAckSema until the task has handled the shutdown, so the raise and key that follow
  // arrive after it.
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_ALARM, &p->msghdr, NORMAL_PRIORITY, kAckSema, kWaitMs), 0);
  H_MEMORY_vFree(p);
  // Dropped without callbacks; the layer and keys are left as they are.
  RunSteps({
      {"after shutdown",
       raise(RAISE{WATER_TEMPERATURE_ALARM, "Temp", CancelB, TONE_TEST}),
       "",
       NO_ALARM_SHOWN,
       {},
       {},
       {},
       ""},
      {"keys are dropped", key(KEY_MENU), "", NO_ALARM_SHOWN, {}, {}, {}, ""},
  });
  // The shown alarm is gone from the task's count even though its layer and keys were never given
  // up.
  EXPECT_EQ(T_ALARM_State().u32ActiveAlarms, 0u);
  // Every request was freed, the refused and the dropped ones included.
  EXPECT_EQ(H_MEMORY_FreeBlocks(), nFreeBefore);
}

// The times of the tone requests.
TEST_F(AlarmTask, RemindersFollowTheFirstToneAndEachOther) {
  struct CASE {
    const char* zWhat;
    RAISE raise;
    long long nFirstReminderMs;  // after the alarm is shown
    long long nReminderMs;       // between reminders
  };
  const std::vector<CASE> cases = {
      // first tone 100 ms, then a second, then every 300 ms
      {"first tone and reminder",
       {DEPTH_ALARM, "Depth", nullptr, TONE_USE_CUSTOM, &s_first, TONE_USE_CUSTOM, &s_reminder},
       1100,
       300},
      {"reminder only",
       {DEPTH_ALARM, "Depth", nullptr, TONE_USE_CUSTOM, nullptr, TONE_USE_CUSTOM, &s_reminder},
       1000,
       300},
      // The timer's reminders follow its first tone at once.
      {"the timer alarm",
       {TIMER_ALARM, nullptr, nullptr, TONE_ALARM_ALERT, nullptr, TONE_ALARM_ALERT},
       200,
       200},
  };
  for (const CASE& c : cases) {
    // A first tone plays when a standard tone is named or a custom burst is given; TONE_USE_CUSTOM
    // with no burst, as in "reminder only", means none.
    const bool bFirst = c.raise.eFirst != TONE_USE_CUSTOM || c.raise.pFirst != nullptr;
    // Stamped before Raise, so the first gap includes the time to mail the request and show the
    // alarm.
    const long long nShown = NowMs();
    Raise(c.raise);
    if (bFirst) {
      const TONE_REQUEST t = NextTone();
      EXPECT_EQ(t, (TONE_REQUEST{c.raise.eFirst, c.raise.pFirst, TRUE, 0})) << c.zWhat;
      EXPECT_TRUE(t.bAlarm) << c.zWhat;
    }
    long long nLast = nShown;
    for (int i = 0; i < 3; ++i) {
      const TONE_REQUEST t = NextTone();
      EXPECT_EQ(t, (TONE_REQUEST{c.raise.eReminder, c.raise.pReminder, TRUE, 0})) << c.zWhat;
      const long long nWant = i == 0 ? c.nFirstReminderMs : c.nReminderMs;
      // Never early (but for a request the stand-in took late, which makes
      // the next gap look shorter); late only as a loaded machine makes it.
      EXPECT_GE(t.nAtMs - nLast, nWant - (i == 0 ? 2 : 25)) << c.zWhat << " reminder " << i;
      EXPECT_LE(t.nAtMs - nLast, nWant + 400) << c.zWhat << " reminder " << i;
      nLast = t.nAtMs;
    }
    // Clearing ends the reminders; Tones() then drains any request sent before the clear so the
    // next case starts with an empty mailbox.
    Clear(c.raise.ePriority);
    Tones();
  }
}

TEST_F(AlarmTask, AReminderLeavesStandbyFirst) {
  // Standby is switched on before the raise so the test can see the task turn it off by the time
  // the reminder arrives.
  H_DATABASE_bUpdateEverythingBoolean(DBID_CSBM, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Raise({DEPTH_ALARM, "Depth", nullptr, TONE_USE_CUSTOM, nullptr, TONE_USE_CUSTOM, &s_reminder});
  EXPECT_EQ(NextTone(), (TONE_REQUEST{TONE_USE_CUSTOM, &s_reminder, TRUE, 0}));
  BOOLEAN bStandby = TRUE;
  H_DATABASE_bFetchBoolean(DBID_CSBM, &bStandby, nullptr, nullptr);
  EXPECT_FALSE(bStandby);
}

TEST_F(AlarmTask, AMoreImportantAlarmSilencesTheShownOneUntilItGoes) {
  Raise({WATER_TEMPERATURE_ALARM, "Temp", CancelB, TONE_USE_CUSTOM, &s_first, TONE_USE_CUSTOM, &s_reminder});
  EXPECT_EQ(NextTone(), kFirst);
  // Depth outranks temperature, so it takes the screen at once and plays its own first tone.
  Raise({DEPTH_ALARM, "Depth", CancelA, TONE_GENERAL_ALERT});
  EXPECT_EQ(Shown(), DEPTH_ALARM);
  EXPECT_EQ(NextTone(), kGeneral);
  // The depth alarm has no reminder: nothing sounds until it goes. Then the
  // temperature alarm, shown before, does not play its first tone again:
  // its reminder resumes a second later.
  const long long nBack = NowMs();
  Clear(DEPTH_ALARM);
  const TONE_REQUEST t = NextTone();
  EXPECT_EQ(t, (TONE_REQUEST{TONE_USE_CUSTOM, &s_reminder, TRUE, 0}));
  EXPECT_GE(t.nAtMs - nBack, 1000 - 2);
  // Clearing by the raiser runs no cancel callback, and the silenced temperature alarm was never
  // cancelled.
  EXPECT_EQ(TakeCallbacks(), "");
}

TEST_F(AlarmTask, TheTimerAndSettingsAreResetToFactoryDefaults) {
  // A nonzero timer value, so the reset's zero is observable.
  H_DATABASE_bUpdateEverythingU32(DBID_STAW, 125, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RESET_POS;
  ASSERT_EQ(L_MBOX_Send(M_ALARM, &p->msghdr, NORMAL_PRIORITY, 0), 0);
  Barrier();
  // Preset to nonzero so a fetch that leaves the variable untouched cannot pass the check.
  U32 u32 = 1;
  H_DATABASE_bFetchU32(DBID_STAW, &u32, nullptr, nullptr);
  EXPECT_EQ(u32, 0u);
  float f = 0.0f;
  H_DATABASE_bFetchFloat(DBID_SATP, &f, nullptr, nullptr);
  EXPECT_EQ(f, -41.0f);
  for (FOURCHARID id : {DBID_SDA1, DBID_SDA2, DBID_SWTP, DBID_SAI1}) {
    // Preset for each entry so only a value the reset wrote can match zero.
    f = 1.0f;
    EXPECT_TRUE(H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr));
    EXPECT_EQ(f, 0.0f);
  }
  for (FOURCHARID id : {DBID_SAI2, DBID_SAI4, DBID_SAI9, DBID_SAIA, DBID_SAIC}) {
    u32 = 1;
    EXPECT_TRUE(H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr));
    EXPECT_EQ(u32, 0u);
  }
  EXPECT_EQ(T_ALARM_State().u32TimerValue, 0u);
}

}  // namespace

}  // namespace test_alarm
