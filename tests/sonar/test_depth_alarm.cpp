// The depth alarm's check against a stand-in alarm mailbox: every state and
// reading of its state table in one table, the 10-foot and 5-second hold on
// a driven clock, the user's cancel through the request's callback, and the
// request it mails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "instruments/t_alarm.h"
#include "instruments/t_tone.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "sonar/s_depthalarm.h"
#include "support/db_support.h"

namespace test_depth_alarm {

namespace {

std::atomic<U32> g_u32Now{1000};
U32 Now() { return g_u32Now.load(); }

constexpr float kSetPoint = 30.0f;
constexpr float kTenFeet = 3.048f;
constexpr float kThreeFeet = 0.9144f;

// What the check mailed: 's' a raise, 'c' a clear, '-' nothing.
struct MAILED {
  char cKind = '-';
  ALARM_CALLBACK* pfnCancel = nullptr;
};

MAILED Take() {
  MAILED m;
  MSGHEADER* p = L_MBOX_Receive(M_ALARM);
  if (p == nullptr) return m;
  const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
  if (g->Cmd == CMD_ID_SET_ALARM) {
    m.cKind = 's';
    m.pfnCancel = reinterpret_cast<const ALARM_SET_MESSAGE*>(p)->pFunctionAlarmCancel;
  } else if (g->Cmd == CMD_ID_CLEAR_ALARM) {
    m.cKind = 'c';
  } else {
    m.cKind = '?';
  }
  H_MEMORY_vDumpMail(p);
  EXPECT_EQ(L_MBOX_Receive(M_ALARM), nullptr) << "one message per check";
  return m;
}

class DepthAlarm : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    S_DEPTHALARM_vSetClockSource(Now);
    H_DATABASE_bUpdateEverythingU32(DBID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    S_DEPTHALARM_vInitDepthAlarms();
  }
  void TearDown() override { S_DEPTHALARM_vSetClockSource(nullptr); }
  static MAILED Check(float fDepth, float fSetPoint = kSetPoint) {
    S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_LOCAL_DEPTH, fDepth, fSetPoint);
    return Take();
  }
  // Brings the alarm into a state through readings and the user's cancel,
  // as the running unit would; a shallow reading comes last but for
  // CLEARED.
  static void Reach(DEPTH_ALARM_STATE eState) {
    if (eState == DEPTH_ALARM_CLEARED) {
      if (S_DEPTHALARM_eState() == DEPTH_ALARM_ACTIVE) Check(kSetPoint, 0.0f);
      if (S_DEPTHALARM_eState() == DEPTH_ALARM_MANUALLY_CANCELLED) Check(kSetPoint + 1.0f);
      ASSERT_EQ(S_DEPTHALARM_eState(), DEPTH_ALARM_CLEARED);
      return;
    }
    Reach(DEPTH_ALARM_CLEARED);
    const MAILED m = Check(kSetPoint - 1.0f);
    ASSERT_EQ(m.cKind, 's');
    if (eState == DEPTH_ALARM_MANUALLY_CANCELLED) {
      ASSERT_NE(m.pfnCancel, nullptr);
      m.pfnCancel();  // as the alarm task calls it when the user cancels
    }
    ASSERT_EQ(S_DEPTHALARM_eState(), eState);
  }
};

TEST_F(DepthAlarm, TheStateTable) {
  struct CASE {
    const char* zWhat;
    DEPTH_ALARM_STATE eFrom;
    float fSetPoint;
    float fDepth;
    U32 u32MsAfterShallow;  // since the last reading at or above the set point
    DEPTH_ALARM_STATE eTo;
    char cMailed;
  };
  const float fNear = kSetPoint + kThreeFeet;
  const std::vector<CASE> cases = {
      {"shallower raises", DEPTH_ALARM_CLEARED, kSetPoint, 20.0f, 0, DEPTH_ALARM_ACTIVE, 's'},
      {"at the set point raises", DEPTH_ALARM_CLEARED, kSetPoint, kSetPoint, 0, DEPTH_ALARM_ACTIVE, 's'},
      {"off: nothing to clear", DEPTH_ALARM_CLEARED, 0.0f, 20.0f, 0, DEPTH_ALARM_CLEARED, '-'},
      {"deeper: stays armed", DEPTH_ALARM_CLEARED, kSetPoint, 35.0f, 0, DEPTH_ALARM_CLEARED, '-'},
      {"switched off clears", DEPTH_ALARM_ACTIVE, 0.0f, 20.0f, 0, DEPTH_ALARM_CLEARED, 'c'},
      {"still shallow: stays up, not raised again", DEPTH_ALARM_ACTIVE, kSetPoint, 20.0f, 9000,
       DEPTH_ALARM_ACTIVE, '-'},
      {"10 ft deeper clears at once", DEPTH_ALARM_ACTIVE, kSetPoint, kSetPoint + kTenFeet + 0.01f, 100,
       DEPTH_ALARM_CLEARED, 'c'},
      {"3 ft deeper at 4 s stays", DEPTH_ALARM_ACTIVE, kSetPoint, fNear, 4000, DEPTH_ALARM_ACTIVE, '-'},
      {"3 ft deeper at 5 s stays", DEPTH_ALARM_ACTIVE, kSetPoint, fNear, 5000, DEPTH_ALARM_ACTIVE, '-'},
      {"3 ft deeper at 6 s clears", DEPTH_ALARM_ACTIVE, kSetPoint, fNear, 6000, DEPTH_ALARM_CLEARED, 'c'},
      {"cancelled stays while shallow", DEPTH_ALARM_MANUALLY_CANCELLED, kSetPoint, 20.0f, 0,
       DEPTH_ALARM_MANUALLY_CANCELLED, '-'},
      {"cancelled stays when switched off", DEPTH_ALARM_MANUALLY_CANCELLED, 0.0f, 20.0f, 0,
       DEPTH_ALARM_MANUALLY_CANCELLED, '-'},
      {"cancelled is armed again by one deeper reading", DEPTH_ALARM_MANUALLY_CANCELLED, kSetPoint, 30.5f, 0,
       DEPTH_ALARM_CLEARED, '-'},
  };
  for (const CASE& c : cases) {
    Reach(c.eFrom);
    g_u32Now += c.u32MsAfterShallow;
    const MAILED m = Check(c.fDepth, c.fSetPoint);
    EXPECT_EQ(m.cKind, c.cMailed) << c.zWhat;
    EXPECT_EQ(S_DEPTHALARM_eState(), c.eTo) << c.zWhat;
    g_u32Now += 100000;
  }
}

TEST_F(DepthAlarm, AfterACancelOnlyAReadingDeeperArmsItAgain) {
  Reach(DEPTH_ALARM_MANUALLY_CANCELLED);
  const std::vector<std::pair<float, char>> readings = {
      {25.0f, '-'}, {29.0f, '-'}, {30.0f, '-'},  // shallow: the cancel holds
      {30.2f, '-'},                              // deeper once: armed again
      {29.0f, 's'},                              // the next shallow one raises it
  };
  for (const auto& [fDepth, cMailed] : readings) {
    EXPECT_EQ(Check(fDepth).cKind, cMailed) << fDepth;
  }
}

TEST_F(DepthAlarm, TheHoldCountsFromTheLastShallowReadingAcrossTheClocksWrap) {
  g_u32Now = 0xFFFFF000u;
  Reach(DEPTH_ALARM_ACTIVE);
  g_u32Now += 3000;  // past the wrap
  EXPECT_EQ(Check(20.0f).cKind, '-');
  g_u32Now += 4500;  // 4.5 s after the last shallow reading, 7.5 s after the first
  EXPECT_EQ(Check(kSetPoint + kThreeFeet).cKind, '-');
  g_u32Now += 1000;
  EXPECT_EQ(Check(kSetPoint + kThreeFeet).cKind, 'c');
}

TEST_F(DepthAlarm, WithoutTheAlarmMailboxTheStateStillChanges) {
  H_DATABASE_vDeleteEntry(DBID_TALR);
  EXPECT_EQ(Check(20.0f).cKind, '-');
  EXPECT_EQ(S_DEPTHALARM_eState(), DEPTH_ALARM_ACTIVE);
  EXPECT_EQ(Check(20.0f, 0.0f).cKind, '-');
  EXPECT_EQ(S_DEPTHALARM_eState(), DEPTH_ALARM_CLEARED);
}

TEST_F(DepthAlarm, OtherSourcesChangeNothing) {
  S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_REMOTE_DEPTH, 10.0f, kSetPoint);
  EXPECT_EQ(Take().cKind, '-');
  EXPECT_EQ(S_DEPTHALARM_eState(), DEPTH_ALARM_CLEARED);
}

TEST_F(DepthAlarm, TheRaiseCarriesTextTonesAndCancel) {
  S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_LOCAL_DEPTH, 20.0f, kSetPoint);
  MSGHEADER* p = L_MBOX_Receive(M_ALARM);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->MsgPriority, NORMAL_PRIORITY);
  EXPECT_EQ(p->sema, 0);
  const auto* r = reinterpret_cast<const ALARM_SET_MESSAGE*>(p);
  EXPECT_EQ(r->header.Cmd, CMD_ID_SET_ALARM);
  EXPECT_EQ(r->Priority, DEPTH_ALARM);
  EXPECT_STREQ(r->pMessageString, "Depth Alarm");
  EXPECT_EQ(r->pLeftIcon, nullptr);
  EXPECT_EQ(r->pRightIcon, nullptr);
  EXPECT_EQ(r->InitialToneID, TONE_USE_CUSTOM);
  EXPECT_EQ(r->ReminderToneID, TONE_USE_CUSTOM);
  ASSERT_NE(r->pInitialCustomTone, nullptr);
  ASSERT_NE(r->pReminderCustomTone, nullptr);
  // 2500 Hz at the medium pitch: twice 400 ms with 50 ms between, then
  // reminders of 400 ms every 1.9 s.
  const TONE_BURST& first = *r->pInitialCustomTone;
  EXPECT_EQ(first.u32NumPulses, 1u);
  EXPECT_EQ(first.s32RepeatCount, 2);
  EXPECT_EQ(first.tone[0].sFreq.fNormal, 2500.0f);
  EXPECT_EQ(first.tone[0].sFreq.fHigh, 3500.0f);
  EXPECT_EQ(first.tone[0].sFreq.fLow, 1500.0f);
  EXPECT_EQ(T_TONE_u32CalculateToneLength(TONE_USE_CUSTOM, &first), 900u);
  const TONE_BURST& reminder = *r->pReminderCustomTone;
  EXPECT_EQ(reminder.s32RepeatCount, 1);
  EXPECT_EQ(reminder.tone[0].ticksToneDuration, 400u);
  EXPECT_EQ(T_TONE_u32CalculateToneLength(TONE_USE_CUSTOM, &reminder), 1900u);
  ASSERT_NE(r->pFunctionAlarmCancel, nullptr);
  r->pFunctionAlarmCancel();
  EXPECT_EQ(S_DEPTHALARM_eState(), DEPTH_ALARM_MANUALLY_CANCELLED);
  H_MEMORY_vDumpMail(p);
}

}  // namespace

}  // namespace test_depth_alarm
