// The water-temperature table and the temperature task running as task 25
// with a stand-in alarm mailbox, fed the sensors' readings as the analogue
// refresh writes them: which sensor is the water temperature, the alarm as
// the water reaches the set point from either side, the start delay on a
// driven clock, calibration across a change of units, and the simulated
// temperatures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "instruments/t_alarm.h"
#include "instruments/t_temp.h"
#include "kernel/l_mbox.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "support/python.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "support/paths.h"

namespace test_temp {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kWaitMs = 10000;
constexpr FOURCHARID ID_AD00 = H_DBIDS_Id("AD00");
constexpr FOURCHARID ID_AD02 = H_DBIDS_Id("AD02");

TEST(WaterTempTable, RowsEndsAndFall) {
  const std::vector<std::pair<U32, float>> rows = {
      {117, 79.82f},  {128, 76.66f},   {256, 52.30f},   {384, 37.14f}, {512, 24.95f},
      {600, 17.14f},  {650, 12.69f},   {700, 8.10f},    {768, 1.40f},  {896, -14.69f},
      {925, -19.83f}, {1000, -44.19f}, {1022, -83.96f},
  };
  for (const auto& [u32Step, f] : rows) EXPECT_EQ(T_TEMP_fTableEntry(u32Step), f) << u32Step;
  for (U32 i = 0; i <= 66; ++i) EXPECT_EQ(T_TEMP_fTableEntry(i), 99.9f) << i;
  EXPECT_EQ(T_TEMP_fTableEntry(1023), -65.0f);
  for (U32 i = 66; i < 1022; ++i) EXPECT_GT(T_TEMP_fTableEntry(i), T_TEMP_fTableEntry(i + 1)) << i;
  // Only 117-925 lie between -20 and 80.
  EXPECT_GE(T_TEMP_fTableEntry(116), 80.0f);
  EXPECT_LE(T_TEMP_fTableEntry(926), -20.0f);
}

TEST(WaterTempTable, TheGeneratorWritesTheCommittedTable) {
  const std::string sOut = std::string(SUPPORT_zBinaryDir()) + "/t_temp_table_check.inc";
  SUPPORT_Python("src/instruments/gen_water_temp.py", {sOut});
  auto text = [](const std::string& sPath) {
    std::ifstream in(sPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string sCommitted =
      text(std::string(SUPPORT_zSourceDir()) + "/src/instruments/t_temp_table.inc");
  EXPECT_FALSE(sCommitted.empty());
  EXPECT_EQ(text(sOut), sCommitted);
  std::remove(sOut.c_str());
}

TEST(WaterTempConversion, CalibrationInTheDisplayUnits) {
  struct CASE {
    U32 u32Counts;
    float fCalibration;
    UNIT_TYPE eUnits;
    float fCelsius;
  };
  const std::vector<CASE> cases = {
      {32768, 0.0f, U_CELSIUS, 24.95f},
      {32768, 2.0f, U_FAHRENHEIT, 24.95f + 1.111111f},
      {32768, 2.0f, U_CELSIUS, 26.95f},
      // A raw reading of 65535 (x 16) lies past the table: its last step.
      {65535u * 16, 0.0f, U_CELSIUS, -65.0f},
      {65535u, 0.0f, U_CELSIUS, -65.0f},
  };
  for (const CASE& c : cases) {
    EXPECT_NEAR(T_TEMP_fConvert(c.u32Counts, c.fCalibration, c.eUnits), c.fCelsius, 1e-4) << c.u32Counts;
  }
  EXPECT_FALSE(T_TEMP_bIsSensorPresent(-1));
  EXPECT_FALSE(T_TEMP_bIsSensorPresent(2));
}

std::atomic<U32> g_u32Now{100000};
U32 Now() { return g_u32Now.load(); }

// The reading of the table's step whose temperature is the first at or
// below f (bBelow) or the last above it.
U32 CountsNear(float f, bool bBelow) {
  U32 i = 67;
  while (i < 1022 && T_TEMP_fTableEntry(i) > f) ++i;
  if (!bBelow) --i;
  return i * 64;
}

class TempTask : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();  // before the database's threads: the task runs on the test clock
    DB_SUPPORT_vSetUp();
    T_TEMP_vSetClockSource(Now);
    L_MBOX_DefineSema(M_WTEMP, SEMA_MBOX_WTEMP);
    H_DATABASE_bUpdateEverythingU32(DBID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SLNS, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);  // Celsius
  }
  void TearDown() override { T_TEMP_vSetClockSource(nullptr); }
  // The transducer's first reading is there before the start, as on the
  // unit; 0 counts is 99.9 degrees, not published.
  void Start(U32 u32FirstTransducer = 0) {
    H_DATABASE_bUpdateEverythingU32(ID_AD02, u32FirstTransducer, P_NORMAL, D_UNKNOWN, nullptr, 4000);
    ASSERT_EQ(L_TASK_Start(WTEMPTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] {
          U32 u32 = 0;
          return H_DATABASE_bFetchU32(DBID_TTEM, &u32, nullptr, nullptr) && u32 == M_WTEMP;
        },
        kWaitMs));
    Barrier();
    g_u32Now += 6000;  // past the alarm's start delay
  }
  static void Barrier() {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_WTEMP, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs), 0);
    H_MEMORY_vFree(p);
  }
  static void Reading(FOURCHARID id, U32 u32Counts) {
    H_DATABASE_bUpdateValueU32(id, u32Counts, P_NORMAL);
    Barrier();
  }
  static void Set(FOURCHARID id, float f) {
    H_DATABASE_bUpdateValueFloat(id, f, P_NORMAL);
    Barrier();
  }
  static float Float(FOURCHARID id, bool* pbExists = nullptr) {
    float f = -999.0f;
    const bool b = H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr) == TRUE;
    if (pbExists) *pbExists = b;
    return f;
  }
  static bool Exists(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) == TRUE; }
  // What the alarm task received: "s<kind>" raises, "c<kind>" clears.
  static std::vector<std::string> Sent() {
    std::vector<std::string> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_ALARM)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_SET_ALARM) {
        const auto* r = reinterpret_cast<const ALARM_SET_MESSAGE*>(p);
        v.push_back("s" + std::to_string(r->Priority));
        EXPECT_STREQ(r->pMessageString, "Temp. Alarm");
        EXPECT_EQ(r->InitialToneID, TONE_GENERAL_ALERT);
      } else if (g->Cmd == CMD_ID_CLEAR_ALARM) {
        v.push_back("c" + std::to_string(reinterpret_cast<const ALARM_CLEAR_MESSAGE*>(p)->Priority));
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
};

const std::string kRaise = "s" + std::to_string(WATER_TEMPERATURE_ALARM);

TEST_F(TempTask, OnlyReadingsBetweenMinus20And80ArePublished) {
  Start(7487);  // step 116: 80 degrees or more
  EXPECT_FALSE(Exists(DBID_ITMT));
  Reading(ID_AD02, 32768);
  EXPECT_FLOAT_EQ(Float(DBID_ITMT), 24.95f);
  EXPECT_FLOAT_EQ(Float(DBID_ITMP), 24.95f);
  EXPECT_TRUE(T_TEMP_bIsSensorPresent(SENSOR_TRANSDUCER));
  // Out of range again: the entries are left to time out.
  Reading(ID_AD02, 65535u * 16);
  EXPECT_FLOAT_EQ(Float(DBID_ITMT), 24.95f);
  Reading(ID_AD02, 926 * 64);
  EXPECT_FLOAT_EQ(Float(DBID_ITMT), 24.95f);
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetch(DBID_ITMT, nullptr, nullptr, &a);
  EXPECT_EQ(a.u32TimeOut, 8000u);  // twice the reading's
  EXPECT_EQ(a.DataType, D_TEMPERATURE);
  U32 u32 = 0;
  H_DATABASE_bFetchU32(DBID_BTMP, &u32, nullptr, nullptr);
  EXPECT_EQ(u32, DBID_ITMP);
}

TEST_F(TempTask, TheWaterTemperatureIsTheTransducersOnceFound) {
  Start();
  Set(DBID_SATM, 20.0f);
  // The paddle wheel alone: it is the water temperature and sounds.
  Reading(ID_AD00, CountsNear(15.0f, true));
  EXPECT_FLOAT_EQ(Float(DBID_ITMP), Float(DBID_ITMS));
  Reading(ID_AD00, CountsNear(19.5f, false));
  EXPECT_EQ(Sent(), std::vector<std::string>{kRaise});
  EXPECT_TRUE(T_TEMP_bIsSensorPresent(SENSOR_PADDLEWHEEL));
  EXPECT_FALSE(T_TEMP_bIsSensorPresent(SENSOR_TRANSDUCER));
  // The transducer found: it takes over, and only it sounds.
  Reading(ID_AD02, CountsNear(25.0f, true));
  EXPECT_FLOAT_EQ(Float(DBID_ITMP), Float(DBID_ITMT));
  Set(DBID_SATM, 22.0f);
  Sent();
  Reading(ID_AD00, CountsNear(15.0f, true));
  Reading(ID_AD00, CountsNear(21.5f, false));
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_NE(Float(DBID_ITMP), Float(DBID_ITMS));
  Reading(ID_AD02, CountsNear(22.6f, true));
  Reading(ID_AD02, CountsNear(22.3f, true));
  EXPECT_EQ(Sent(), std::vector<std::string>{kRaise});
  // Switched off: each sensor clears its own kind.
  Set(DBID_SATM, 0.0f);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"c" + std::to_string(AUX_WATER_TEMPERATURE_ALARM),
                                              "c" + std::to_string(WATER_TEMPERATURE_ALARM)}));
}

TEST_F(TempTask, TheAlarmSoundsAtTheSetPointFromEitherSide) {
  Start();
  Set(DBID_SATM, 20.0f);
  struct STEP {
    float fTemperature;
    bool bBelow;  // the step at or below the temperature, else just above it
    bool bRaise;
  };
  // Window and hysteresis 0.5 each in Celsius.
  const std::vector<STEP> steps = {
      {15.0f, true, false},                         // first reading: waiting for it to rise
      {19.45f, true, false},                        // just below 19.5
      {19.5f, false, true},                         // reached from below
      {20.8f, false, false},                        // within the band: stays raised
      {19.1f, true, false},                         // not yet 19.0 or below
      {19.5f, false, false}, {19.0f, true, false},  // left the band below: armed again
      {19.5f, false, true},                         // and raised again
      {21.0f, false, false},                        // above 21.0: waits for it to fall
      {20.5f, false, false},                        // not below 20.5
      {20.45f, true, true},                         // fell below 20.5
  };
  for (const STEP& s : steps) {
    Reading(ID_AD02, CountsNear(s.fTemperature, s.bBelow));
    EXPECT_EQ(Sent(), s.bRaise ? std::vector<std::string>{kRaise} : std::vector<std::string>{})
        << s.fTemperature << (s.bBelow ? " at or below" : " above") << " (" << Float(DBID_ITMT) << ")";
  }
}

TEST_F(TempTask, NoAlarmInTheFirstFiveSeconds) {
  H_DATABASE_bUpdateEverythingFloat(DBID_SATM, 20.0f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
  Start();
  g_u32Now -= 6000;  // back to the start
  Reading(ID_AD02, CountsNear(15.0f, true));
  g_u32Now += 4900;
  Reading(ID_AD02, CountsNear(25.0f, true));
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  g_u32Now += 200;
  Reading(ID_AD02, CountsNear(15.0f, true));  // first check: waiting to rise
  Reading(ID_AD02, CountsNear(25.0f, true));
  EXPECT_EQ(Sent(), std::vector<std::string>{kRaise});
}

// A set point stored before the start sounds on a unit whose only sensor is
// the paddle wheel's.
TEST_F(TempTask, AStoredSetPointAlsoArmsThePaddleWheel) {
  H_DATABASE_bUpdateEverythingFloat(DBID_SATM, 20.0f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
  Start();
  Reading(ID_AD00, CountsNear(15.0f, true));
  Reading(ID_AD00, CountsNear(25.0f, true));
  EXPECT_EQ(Sent(), std::vector<std::string>{kRaise});
}

// Units and calibration stored before the start hold for both sensors:
// setting up the paddle wheel's record keeps the units the start gave it.
TEST_F(TempTask, StoredUnitsHoldForBothSensorsFromTheStart) {
  H_DATABASE_bUpdateEverythingU32(DBID_SUTE, U_FAHRENHEIT, P_NORMAL, D_UNITS, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_SCAT, 2.0f, P_NORMAL, D_FLOAT, nullptr, DB_NEVER_STALE);
  Start();
  Reading(ID_AD02, 32768);
  Reading(ID_AD00, 32768);
  EXPECT_NEAR(Float(DBID_ITMT), 24.95f + 1.111111f, 1e-4);
  EXPECT_NEAR(Float(DBID_ITMS), 24.95f + 1.111111f, 1e-4);
}

TEST_F(TempTask, CalibrationFollowsTheUnits) {
  Start();
  Set(DBID_SCAT, 6.0f);
  H_DATABASE_bUpdateValueU32(DBID_SUTE, U_FAHRENHEIT, P_NORMAL);
  Barrier();
  EXPECT_FLOAT_EQ(Float(DBID_SCAT), 10.0f);  // 10.8, limited
  H_DATABASE_bUpdateValueU32(DBID_SUTE, U_CELSIUS, P_NORMAL);
  Barrier();
  EXPECT_NEAR(Float(DBID_SCAT), 5.555556f, 1e-5);
  Reading(ID_AD02, 32768);
  EXPECT_NEAR(Float(DBID_ITMT), 24.95f + 5.555556f, 1e-4);
}

TEST_F(TempTask, SimulatedTemperaturesSweepBetween12And22) {
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_SIMULATION, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RUN_SYSTEM;
  ASSERT_EQ(L_MBOX_Send(M_WTEMP, &p->msghdr, NORMAL_PRIORITY, 0), 0);
  Barrier();
  // The first simulated transducer reading: position 34, 41600 - 906.
  Reading(ID_AD02, 1);
  EXPECT_FLOAT_EQ(Float(DBID_ITMT), T_TEMP_fTableEntry((41600 - 906) / 64));
  float fLow = 100.0f;
  float fHigh = -100.0f;
  for (int i = 0; i < 480; ++i) {
    Reading(ID_AD02, static_cast<U32>(i));
    fLow = std::min(fLow, Float(DBID_ITMT));
    fHigh = std::max(fHigh, Float(DBID_ITMT));
  }
  EXPECT_NEAR(fLow, 12.7f, 0.2f);
  EXPECT_NEAR(fHigh, 21.6f, 0.2f);
  // Simulated readings never mark the sensor found.
  EXPECT_FALSE(T_TEMP_bIsSensorPresent(SENSOR_TRANSDUCER));
}

}  // namespace

}  // namespace test_temp
