// The tone task running as task 19 on a scratch root whose buzzer is the
// record stand-in: what each sound plays, which sounds each mode lets
// through, what replaces what, the pitch and mode settings, and the burst
// lengths the alarm task times its reminders by.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "instruments/t_tone.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/buzzer_record.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_tone {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kWaitMs = 10000;
constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;  // a semaphore no running task uses

U32 Value(FOURCHARID id) {
  U32 v = 0xDEAD;
  H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
  return v;
}

// The task waits with nothing pending: a semaphore signalled now is the
// first it takes (a signal of its mailbox left from a drain would
// otherwise come before it and let a later barrier overtake it).
void Blocked() {
  ASSERT_TRUE(
      SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_TONE) == TONETASK; }, kWaitMs));
}

// Every mail sent to the tone task before has been handled once this
// returns; so have the semaphores signalled before, once the task was
// Blocked() when they were signalled (it takes the earliest signalled
// first).
void Barrier() {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RUN_SYSTEM;
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_TONE, &p->msghdr, NORMAL_PRIORITY, kAckSema, kWaitMs), 0);
  H_MEMORY_vFree(p);
}

void Send(CMD_ID eCmd) {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = eCmd;
  ASSERT_EQ(L_MBOX_Send(M_TONE, &p->msghdr, NORMAL_PRIORITY, 0), 0);
}

void Play(TONE_SEQUENCE eTone, const TONE_BURST* pCustom = nullptr, bool bAlarm = true) {
  auto* p = static_cast<MSG_PLAY_TONE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_PLAY_TONE)));
  p->header.Cmd = CMD_ID_PLAY_TONE;
  p->StandardToneID = eTone;
  p->pCustomTone = const_cast<TONE_BURST*>(pCustom);
  p->bAlarmTone = bAlarm ? TRUE : FALSE;
  ASSERT_EQ(L_MBOX_Send(M_TONE, &p->header.msghdr, NORMAL_PRIORITY, 0), 0);
}

// Two pulses without silence, played twice without a gap.
constexpr TONE_BURST kNoSpaces = {2, 2, {{{3001, 3000, 2999}, 30, 0}, {{3101, 3100, 3099}, 30, 0}}, 0};
// One pulse repeated until something replaces it.
constexpr TONE_BURST kEndless = {1, -1, {{{601, 600, 599}, 40, 40}}, 0};

class ToneTask : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();  // before the database's threads: the task runs on the test clock
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_TONE, SEMA_MBOX_TONE);
  }
  // Starts the task and lets its start tone end.
  void Start() {
    ASSERT_EQ(L_TASK_Start(TONETASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_TTON) == M_TONE; }, kWaitMs));
    Barrier();
    Quiet();
  }
  static void Quiet() {
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return !T_TONE_bSounding(); }, kWaitMs));
  }
  std::vector<SUPPORT_TONE> Tones() const { return SUPPORT_buzzerTones(m_root.file("/dev/buzzer0")); }
  size_t Writes() const { return SUPPORT_nBuzzerWrites(m_root.file("/dev/buzzer0")); }
  // Runs the action, waits until its sound is over, and returns what it
  // played.
  std::vector<SUPPORT_TONE> Played(const std::function<void()>& act) {
    const size_t nBefore = Tones().size();
    Blocked();
    act();
    Barrier();
    Quiet();
    std::vector<SUPPORT_TONE> all = Tones();
    return {all.begin() + static_cast<long>(std::min(nBefore, all.size())), all.end()};
  }
  static void Set(FOURCHARID id, U32 u32Value) {
    H_DATABASE_bUpdateValueU32(id, u32Value, P_NORMAL);
    Barrier();
  }

  SUPPORT_ScratchRoot m_root;
};

TEST_F(ToneTask, EachSoundPlaysItsBurst) {
  Start();
  struct CASE {
    const char* zName;
    std::function<void()> act;
    std::vector<SUPPORT_EXPECTED_TONE> want;
  };
  const std::vector<CASE> cases = {
      {"good click", [] { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }, {{1010, 70, -1}}},
      // A pulse without silence still pauses 1 ms; the gap after the burst
      // is not waited for once the last repetition is over.
      {"bad click", [] { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }, {{1010, 70, 1}, {990, 110, -1}}},
      {"large fish",
       [] { L_SEMA_Signal(SEMA_FISH_ALARM_LARGE); },
       {{2090, 40, 20}, {2090, 40, 20}, {2090, 40, 20}, {2090, 40, -1}}},
      {"medium fish plays the small fish's burst",
       [] { L_SEMA_Signal(SEMA_FISH_ALARM_MEDIUM); },
       {{1390, 40, 20}, {1390, 40, -1}}},
      {"small fish", [] { L_SEMA_Signal(SEMA_FISH_ALARM_SMALL); }, {{1390, 40, 20}, {1390, 40, -1}}},
      {"general alert",
       [] { Play(TONE_GENERAL_ALERT); },
       {{2070, 150, 50}, {2070, 150, 50}, {2070, 150, -1}}},
      {"alarm alert", [] { Play(TONE_ALARM_ALERT); }, {{2070, 150, -1}}},
      {"start", [] { Play(TONE_START); }, {{1000, 50, -1}}},
      // Silence of 0 waits 1 ms; a gap of 0 between repetitions none.
      {"custom burst without silences",
       [] { Play(TONE_USE_CUSTOM, &kNoSpaces); },
       {{3000, 30, 1}, {3100, 30, 1}, {3000, 30, 1}, {3100, 30, -1}}},
      {"an id past the standard ones plays the custom burst",
       [] { Play(NUM_STANDARD_TONES, &kNoSpaces); },
       {{3000, 30, 1}, {3100, 30, 1}, {3000, 30, 1}, {3100, 30, -1}}},
  };
  for (const CASE& c : cases) {
    const std::vector<SUPPORT_TONE> got = Played(c.act);
    EXPECT_EQ(got.size(), c.want.size()) << c.zName;
    EXPECT_EQ(SUPPORT_sTonesDiffer(got, 0, c.want), "") << c.zName;
  }
}

TEST_F(ToneTask, EachModeLetsItsSoundsThrough) {
  Start();
  struct SOUND {
    const char* zName;
    std::function<void()> act;
  };
  const std::vector<SOUND> sounds = {
      {"key click", [] { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }},
      {"bad key click", [] { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }},
      {"fish", [] { L_SEMA_Signal(SEMA_FISH_ALARM_SMALL); }},
      {"alarm tone", [] { Play(TONE_ALARM_ALERT, nullptr, true); }},
      {"other tone", [] { Play(TONE_ALARM_ALERT, nullptr, false); }},
  };
  struct CASE {
    TONE_MODE eMode;
    BOOLEAN bClicks;
    std::vector<bool> bSounds;  // per sound above
  };
  const std::vector<CASE> cases = {
      {TONE_MODE_SILENT, TRUE, {false, false, false, false, false}},
      {TONE_MODE_ALARMS_ONLY, TRUE, {false, false, true, true, false}},
      {TONE_MODE_ALL, TRUE, {true, true, true, true, true}},
      {TONE_MODE_ALL, FALSE, {false, false, true, true, true}},
  };
  for (const CASE& c : cases) {
    Set(DBID_STMD, c.eMode);
    H_DATABASE_bUpdateValueBoolean(DBID_CKCK, c.bClicks, P_NORMAL);
    Barrier();
    for (size_t i = 0; i < sounds.size(); ++i) {
      const bool bSounded = !Played(sounds[i].act).empty();
      EXPECT_EQ(bSounded, c.bSounds[i])
          << "mode " << c.eMode << " clicks " << int(c.bClicks) << ": " << sounds[i].zName;
    }
  }
}

TEST_F(ToneTask, ClicksAndFishWaitForSilenceWhileRequestsReplace) {
  Start();
  // The second fish and the click come while the first fish sounds and are
  // dropped; the request cuts the fish off at once.
  std::vector<SUPPORT_TONE> got = Played([] {
    L_SEMA_Signal(SEMA_FISH_ALARM_LARGE);
    L_SEMA_Signal(SEMA_FISH_ALARM_SMALL);
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    Play(TONE_ALARM_ALERT);
  });
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().nHz, 2090);
  EXPECT_EQ(SUPPORT_sTonesDiffer(got, got.size() - 1, {{2070, 150, -1}}), "");
  for (const SUPPORT_TONE& t : got) {
    EXPECT_TRUE(t.nHz == 2090 || t.nHz == 2070) << t.nHz;
  }
  EXPECT_LT(got.size(), 4u) << "the fish burst ran on";
  // An endless burst runs until a request replaces it; a request that plays
  // nothing (no custom burst) leaves it running.
  got = Played([] {
    Play(TONE_USE_CUSTOM, &kEndless);
    Barrier();
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return T_TONE_bSounding() == TRUE; }, kWaitMs));
    Play(TONE_USE_CUSTOM, nullptr);
    Barrier();
    EXPECT_TRUE(T_TONE_bSounding());
    Play(TONE_START);
  });
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front().nHz, 600);
  EXPECT_EQ(SUPPORT_sTonesDiffer(got, got.size() - 1, {{1000, 50, -1}}), "");
}

TEST_F(ToneTask, PitchChoosesTheFrequencyAndIsHeardAtOnce) {
  Start();
  struct CASE {
    U32 u32Written;
    U32 u32Kept;
    int nTestHz;   // first pulse of the test burst heard, 0 for none
    int nAlarmHz;  // the alarm tone afterwards
  };
  const std::vector<CASE> cases = {
      {PITCH_HIGH, PITCH_HIGH, 2575, 4140}, {PITCH_HIGH, PITCH_HIGH, 0, 4140},  // the same pitch again
      {PITCH_LOW, PITCH_LOW, 875, 1380},    {7, PITCH_LOW, 0, 1380},            // corrected to the lowest
      {0, PITCH_HIGH, 2575, 4140},          {PITCH_NORMAL, PITCH_NORMAL, 1575, 2070},
  };
  for (const CASE& c : cases) {
    const size_t nBefore = Tones().size();
    Set(DBID_STON, c.u32Written);
    // A correction comes back as a notice of its own.
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return Value(DBID_STON) == c.u32Kept; }, kWaitMs)) << c.u32Written;
    Barrier();
    const std::vector<SUPPORT_TONE> all = Tones();
    if (c.nTestHz != 0) {
      ASSERT_GT(all.size(), nBefore) << c.u32Written;
      EXPECT_EQ(all[nBefore].nHz, c.nTestHz) << c.u32Written;
    } else {
      EXPECT_FALSE(T_TONE_bSounding()) << c.u32Written;
      EXPECT_EQ(all.size(), nBefore) << c.u32Written;
    }
    // The alarm replaces the test burst.
    const std::vector<SUPPORT_TONE> got = Played([] { Play(TONE_ALARM_ALERT); });
    ASSERT_FALSE(got.empty()) << c.u32Written;
    EXPECT_EQ(got.back().nHz, c.nAlarmHz) << c.u32Written;
  }
  // Silent: the new pitch is kept but not heard.
  Set(DBID_STMD, TONE_MODE_SILENT);
  EXPECT_TRUE(Played([] { Set(DBID_STON, PITCH_LOW); }).empty());
  Set(DBID_STMD, TONE_MODE_ALL);
  EXPECT_EQ(Played([] { Play(TONE_ALARM_ALERT); }).back().nHz, 1380);
}

TEST_F(ToneTask, IceModeAndFactoryDefaultsSetTheMode) {
  Start();
  L_SEMA_SetPending(SEMA_NVRAM_UPDATE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_STMD) == TONE_MODE_ALARMS_ONLY; }, kWaitMs));
  // The settings are saved at once.
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_NVRAM_UPDATE, kWaitMs), 0);
  Set(DBID_STON, PITCH_LOW);
  Send(CMD_ID_RESET_POS);
  Barrier();
  EXPECT_EQ(Value(DBID_STON), U32(PITCH_NORMAL));
  EXPECT_EQ(Value(DBID_STMD), U32(TONE_MODE_ALARMS_ONLY));
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetchU32(DBID_STON, nullptr, nullptr, &a);
  EXPECT_EQ(a.ppcText, Alarm_Tone);
  H_DATABASE_bFetchU32(DBID_STMD, nullptr, nullptr, &a);
  EXPECT_EQ(a.ppcText, Tone_Mode);
  H_DATABASE_bUpdateValueBoolean(DBID_SICE, FALSE, P_NORMAL);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_STMD) == TONE_MODE_ALL; }, kWaitMs));
  Set(DBID_STMD, TONE_MODE_SILENT);
  Send(CMD_ID_RESET_POS);
  Barrier();
  EXPECT_EQ(Value(DBID_STMD), U32(TONE_MODE_ALL));
}

TEST_F(ToneTask, ShutdownSilencesTheBurstForGood) {
  Start();
  Play(TONE_USE_CUSTOM, &kEndless);
  Barrier();
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return Writes() >= 2; }, kWaitMs));
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_SHUTDOWN;
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_TONE, &p->msghdr, NORMAL_PRIORITY, kAckSema, kWaitMs), 0);
  H_MEMORY_vFree(p);
  // Nothing is left to sound again at the next pulse: the buzzer is closed
  // and no burst plays.
  EXPECT_FALSE(T_TONE_bSounding());
  const std::vector<SUPPORT_TONE> tones = Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_GE(tones.back().nEndMs, 0);
}

// How the task starts: its settings and the start tone.
struct START_CASE {
  const char* zName;
  std::vector<std::pair<FOURCHARID, U32>> stored;  // written before the start
  U32 u32Mode;                                     // "STMD" after the start
  bool bStartTone;
};
void PrintTo(const START_CASE& c, std::ostream* pOut) { *pOut << c.zName; }
class ToneStart : public ToneTask, public ::testing::WithParamInterface<START_CASE> {};

TEST_P(ToneStart, SettingsAndStartTone) {
  const START_CASE& c = GetParam();
  for (const auto& [id, u32] : c.stored) {
    H_DATABASE_bUpdateEverythingU32(id, u32, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  Start();
  EXPECT_EQ(Value(DBID_STMD), c.u32Mode);
  EXPECT_EQ(Value(DBID_STON), U32(PITCH_NORMAL));
  EXPECT_EQ(Value(DBID_CKCK) & 0xFF, U32(TRUE));
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetchU32(DBID_STON, nullptr, nullptr, &a);
  EXPECT_EQ(a.ppcText, Alarm_Tone);
  H_DATABASE_bFetchU32(DBID_STMD, nullptr, nullptr, &a);
  EXPECT_EQ(a.ppcText, Tone_Mode);
  const std::vector<SUPPORT_TONE> tones = Tones();
  if (c.bStartTone) {
    EXPECT_EQ(tones.size(), 1u);
    EXPECT_EQ(SUPPORT_sTonesDiffer(tones, 0, {{1000, 50, -1}}), "");
  } else {
    EXPECT_EQ(Writes(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ToneStart,
    ::testing::Values(START_CASE{"fresh", {}, TONE_MODE_ALL, true},
                      START_CASE{"silent", {{DBID_STMD, TONE_MODE_SILENT}}, TONE_MODE_SILENT, false},
                      START_CASE{"ice", {{DBID_SICE, TRUE}}, TONE_MODE_ALARMS_ONLY, false}),
    [](const ::testing::TestParamInfo<START_CASE>& info) { return std::string(info.param.zName); });

TEST(ToneLength, RepeatsTimesPulsesSilencesAndGap) {
  struct CASE {
    TONE_SEQUENCE eTone;
    const TONE_BURST* pBurst;
    U32 u32Ms;
  };
  const std::vector<CASE> cases = {
      {TONE_TEST, nullptr, 3000},  // 2 x (100 + 0 + 200 + 100 + 100 + 0 + 1000)
      {TONE_START, nullptr, 50},
      {TONE_KEYCLICK_GOOD, nullptr, 70},
      {TONE_KEYCLICK_BAD, nullptr, 190},
      {TONE_LARGE_FISH, nullptr, 240},  // no extra gap between repetitions
      {TONE_MEDIUM_FISH, nullptr, 120},
      {TONE_SMALL_FISH, nullptr, 120},
      {TONE_GENERAL_ALERT, nullptr, 600},
      {TONE_ALARM_ALERT, nullptr, 200},
      {TONE_USE_CUSTOM, nullptr, 0},
      {TONE_USE_CUSTOM, &kNoSpaces, 120},
      {NUM_STANDARD_TONES, &kNoSpaces, 120},
      {TONE_ALARM_ALERT, &kNoSpaces, 200},  // a standard id wins over the burst
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(T_TONE_u32CalculateToneLength(c.eTone, c.pBurst), c.u32Ms) << c.eTone;
  }
}

}  // namespace

}  // namespace test_tone
