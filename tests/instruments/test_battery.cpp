// The battery task running as task 26 with stand-ins for the alarm and
// keyboard tasks (their mailboxes collect what it sends), fed "AD05"
// readings as the analogue refresh writes them: the voltage and percentage
// arithmetic, the readout's hold-back, the low-battery alarm and the high
// voltage warning, and the shutdown when the smoothed supply collapses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "instruments/t_alarm.h"
#include "instruments/t_battery.h"
#include "kernel/l_mbox.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_battery {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kWaitMs = 10000;
constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;  // a semaphore no running task uses
constexpr FOURCHARID ID_AD05 = H_DBIDS_Id("AD05");

// "AD05" counts of a voltage: 64 per step of the converter.
constexpr U32 Counts(U32 u32Step) { return u32Step * 64; }
constexpr U32 k7V = Counts(277);     // 7.00 V
constexpr U32 k071V = Counts(0);     // 0.71 V
constexpr U32 k126V = Counts(524);   // 12.60 V
constexpr U32 k1099V = Counts(453);  // 10.99 V
constexpr U32 k1102V = Counts(454);  // 11.02 V (no reading gives 11.00)
constexpr U32 k1801V = 3048 * 16;    // 18.01 V
constexpr U32 k1798V = 3044 * 16;    // 17.98 V

TEST(BatteryArithmetic, VoltageAndPercentage) {
  struct CASE {
    U32 u32Counts;
    float fVolts;
    S32 s32Percent;
  };
  const std::vector<CASE> cases = {
      {30976, 11.70f, 25},  // 484 x 227 + 7147 = 117015
      // 1206 x 0.01 in single precision lies just below 12.06: cut, 61.
      {Counts(500), 12.06f, 61},
      {k071V, 0.71f, 0},
      {k7V, 7.00f, 0},
      {k1099V, 10.99f, 4},
      {k126V, 12.60f, 100},
      {k1801V, 18.01f, 100},
      {65535, 23.93f, 100},
  };
  for (const CASE& c : cases) {
    EXPECT_FLOAT_EQ(T_BATTERY_fVoltage(c.u32Counts), c.fVolts) << c.u32Counts;
    EXPECT_EQ(T_BATTERY_s32ChargePercent(T_BATTERY_fVoltage(c.u32Counts)), c.s32Percent) << c.u32Counts;
  }
  // Every step's bounds: cut, not rounded, in single precision.
  struct STEP {
    float fVolts;
    S32 s32Percent;
  };
  const std::vector<STEP> steps = {
      {10.49f, 0},  {10.5f, 0},  {11.6f, 10}, {11.65f, 20}, {11.75f, 30},  {11.85f, 40},  {11.95f, 50},
      {12.05f, 60}, {12.1f, 70}, {12.2f, 80}, {12.25f, 90}, {12.35f, 100}, {12.36f, 100},
  };
  for (const STEP& s : steps) EXPECT_EQ(T_BATTERY_s32ChargePercent(s.fVolts), s.s32Percent) << s.fVolts;
}

TEST(BatteryArithmetic, TheShownPercentageHoldsSmallRisesBack) {
  struct CASE {
    S32 s32Shown;
    S32 s32New;
    S32 s32Then;
  };
  const std::vector<CASE> cases = {
      {-1, 37, 37},   {60, 61, 60},  {60, 62, 60},  {60, 63, 63},   {60, 59, 59},
      {60, 100, 100}, {100, 99, 99}, {100, 98, 98}, {99, 100, 100}, {0, 2, 0},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(T_BATTERY_s32DisplayedPercent(c.s32Shown, c.s32New), c.s32Then)
        << c.s32Shown << " " << c.s32New;
  }
}

class BatteryTask : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();  // before the database's threads: the task runs on the test clock
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_BATTERY, SEMA_MBOX_BATT);
    H_DATABASE_bUpdateEverythingU32(DBID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(ID_AD05, Counts(524), P_NORMAL, D_UNKNOWN, nullptr, 4000);
    ASSERT_EQ(L_TASK_Start(BATTTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] {
          U32 u32 = 0;
          return H_DATABASE_bFetchU32(DBID_TBAT, &u32, nullptr, nullptr) && u32 == M_BATTERY;
        },
        kWaitMs));
    Barrier();
  }
  // Every mail sent to the task before has been handled (or, once it waits
  // for the shutdown, disposed of).
  static void Barrier() {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_BATTERY, &p->msghdr, NORMAL_PRIORITY, kAckSema, kWaitMs), 0);
    H_MEMORY_vFree(p);
  }
  // One analogue refresh.
  static void Reading(U32 u32Counts) {
    H_DATABASE_bUpdateValueU32(ID_AD05, u32Counts, P_NORMAL);
    Barrier();
  }
  // What reached the stand-ins: "s<kind>" a raise, "c<kind>" a clear,
  // "shutdown".
  static std::vector<std::string> Sent() {
    std::vector<std::string> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_ALARM)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_SET_ALARM) {
        const auto* r = reinterpret_cast<const ALARM_SET_MESSAGE*>(p);
        v.push_back("s" + std::to_string(r->Priority));
        EXPECT_EQ(r->ReminderToneID, TONE_USE_CUSTOM);
        EXPECT_EQ(r->pReminderCustomTone, nullptr);
        EXPECT_EQ(r->InitialToneID, r->Priority == LOW_BATTERY_ALARM ? TONE_GENERAL_ALERT : TONE_USE_CUSTOM);
        EXPECT_STREQ(r->pMessageString,
                     r->Priority == LOW_BATTERY_ALARM ? "Low Voltage" : "Input Voltage High");
      } else if (g->Cmd == CMD_ID_CLEAR_ALARM) {
        v.push_back("c" + std::to_string(reinterpret_cast<const ALARM_CLEAR_MESSAGE*>(p)->Priority));
      }
      H_MEMORY_vDumpMail(p);
    }
    while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) {
      if (reinterpret_cast<const GENERIC_MESSAGE*>(p)->Cmd == CMD_ID_SHUTDOWN) v.push_back("shutdown");
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  static float Volts() {
    float f = 0.0f;
    H_DATABASE_bFetchFloat(DBID_IVLT, &f, nullptr, nullptr);
    return f;
  }
  static S32 Percent() {
    S32 s32 = -99;
    H_DATABASE_bFetchS32(DBID_IBAT, &s32, nullptr, nullptr);
    return s32;
  }
  // The reading (counting from 1) at which the shutdown is asked for.
  static int ReadingsUntilShutdown(U32 u32Counts, int nMost) {
    for (int i = 1; i <= nMost; ++i) {
      Reading(u32Counts);
      const std::vector<std::string> sent = Sent();
      if (!sent.empty()) return sent == std::vector<std::string>{"shutdown"} ? i : -i;
    }
    return 0;
  }
};

TEST_F(BatteryTask, EachReadingPublishesVoltageAndPercentage) {
  Reading(30976);
  EXPECT_FLOAT_EQ(Volts(), 11.70f);
  EXPECT_EQ(Percent(), 25);
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetchFloat(DBID_IVLT, nullptr, nullptr, &a);
  EXPECT_EQ(a.DataType, D_VOLTAGE);
  EXPECT_EQ(a.u32TimeOut, 8000u);  // twice the reading's
  EXPECT_EQ(a.ppcText, Voltage);
  // A small rise waits; a fall shows at once.
  auto percent = [](U32 u32Step) { return T_BATTERY_s32ChargePercent(T_BATTERY_fVoltage(Counts(u32Step))); };
  ASSERT_GE(percent(489) - percent(488), 1);
  ASSERT_LE(percent(489) - percent(488), 2);
  ASSERT_LT(percent(487), percent(488));
  Reading(Counts(488));
  EXPECT_EQ(Percent(), percent(488));
  Reading(Counts(489));
  EXPECT_EQ(Percent(), percent(488));
  Reading(Counts(487));
  EXPECT_EQ(Percent(), percent(487));
  U32 u32 = 0;
  H_DATABASE_bFetchU32(DBID_BVLT, &u32, nullptr, nullptr);
  EXPECT_EQ(u32, DBID_IVLT);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(BatteryTask, ASteadySevenVoltsShutsDownAtTheTwentyThirdReading) {
  EXPECT_EQ(ReadingsUntilShutdown(k7V, 40), 23);
  // From then on mail is only disposed of: the readings change nothing.
  const float fBefore = Volts();
  Reading(k126V);
  EXPECT_FLOAT_EQ(Volts(), fBefore);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(BatteryTask, ACollapseFromASettledSupplyShutsDownAtTheSeventhReading) {
  for (int i = 0; i < 60; ++i) Reading(k126V);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(ReadingsUntilShutdown(k071V, 20), 7);
}

TEST_F(BatteryTask, WithoutTheKeyboardTaskTheNextReadingTriesAgain) {
  H_DATABASE_vDeleteEntry(DBID_TKBD);
  EXPECT_EQ(ReadingsUntilShutdown(k071V, 30), 0);
  H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(ReadingsUntilShutdown(k071V, 1), 1);
}

// A reading that went stale only leaves its trace line: however low the
// value it carries, nothing is published, smoothed or sent.
TEST_F(BatteryTask, AnInvalidReadingChangesNothing) {
  Reading(k126V);
  for (int i = 0; i < 10; ++i) {
    auto* p = static_cast<MESSAGE_NEW_DATA*>(H_MEMORY_pvCalloc(1, sizeof(MESSAGE_NEW_DATA)));
    p->Header.Cmd = CMD_ID_NEW_DATA;
    p->FourCharId = ID_AD05;
    p->dbValue.u32Val = k071V;
    p->bValid = FALSE;
    ASSERT_EQ(L_MBOX_Send(M_BATTERY, &p->Header.msghdr, NORMAL_PRIORITY, 0), 0);
  }
  Barrier();
  EXPECT_FLOAT_EQ(Volts(), 12.6f);
  EXPECT_EQ(Sent(), std::vector<std::string>{}) << "ten invalid 0.71 V readings would have shut it down";
}

TEST_F(BatteryTask, LowBatteryAlarmAndHighVoltageWarning) {
  struct STEP {
    const char* zWhat;
    std::function<void()> act;
    std::vector<std::string> sent;
  };
  const std::string sLow = "s" + std::to_string(LOW_BATTERY_ALARM);
  const std::string cLow = "c" + std::to_string(LOW_BATTERY_ALARM);
  const std::string sHigh = "s" + std::to_string(VOLTAGE_HIGH_WARNING);
  const std::string cHigh = "c" + std::to_string(VOLTAGE_HIGH_WARNING);
  auto setPoint = [](float f) {
    return [f] {
      H_DATABASE_bUpdateValueFloat(DBID_SLBV, f, P_NORMAL);
      Barrier();
    };
  };
  auto reading = [](U32 u32) { return [u32] { Reading(u32); }; };
  const std::vector<STEP> steps = {
      {"alarm off: low readings raise nothing", reading(k1099V), {}},
      {"set point 11.0", setPoint(11.0f), {}},
      {"10.99 V raises", reading(k1099V), {sLow}},
      {"still low: once", reading(k1099V), {}},
      {"11.02 V re-arms without a clear", reading(k1102V), {}},
      {"low again raises again", reading(k1099V), {sLow}},
      {"switched off clears", setPoint(8.0f), {cLow}},
      {"18.01 V warns", reading(k1801V), {sHigh}},
      {"still high: once", reading(k1801V), {}},
      {"17.98 V clears", reading(k1798V), {cHigh}},
      {"below the high line again: nothing", reading(k1798V), {}},
  };
  for (const STEP& s : steps) {
    s.act();
    EXPECT_EQ(Sent(), s.sent) << s.zWhat;
  }
}

TEST_F(BatteryTask, FactoryDefaultsTurnTheAlarmOff) {
  H_DATABASE_bUpdateValueFloat(DBID_SLBV, 12.0f, P_NORMAL);
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RESET_POS;
  ASSERT_EQ(L_MBOX_Send(M_BATTERY, &p->msghdr, NORMAL_PRIORITY, 0), 0);
  Barrier();
  // The set point's notice of the reset's write comes after the first
  // barrier.
  Barrier();
  float f = 0.0f;
  H_DATABASE_bFetchFloat(DBID_SLBV, &f, nullptr, nullptr);
  EXPECT_EQ(f, 8.0f);
  // The set point's notice cleared the alarm.
  EXPECT_EQ(Sent(), std::vector<std::string>{"c" + std::to_string(LOW_BATTERY_ALARM)});
}

}  // namespace

}  // namespace test_battery
