// The whole unit in the normal running state, its supply read from the
// analogue stand-in dev/ainput0 at each refresh of the pinging sonar: the
// voltage and charge readouts, the silent high-voltage banner, and the
// orderly shutdown when the supply collapses.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/h_database.h"
#include "core/state.h"
#include "instruments/t_alarm.h"
#include "support/buzzer_record.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_battery_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

void Supply(const SUPPORT_ScratchRoot& root, int nRaw) {
  std::ofstream(root.file("/dev/ainput0")) << nRaw << "\n";
}

TEST(BatteryUnit, ReadoutsWarningAndShutdown) {
  SUPPORT_ScratchRoot root;
  std::ofstream(root.file("/dev/sonar0")) << "depth 20\n";
  Supply(root, 1936);  // "AD05" 30976
  const std::string sRecord = root.file("/dev/buzzer0");
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&] {
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 float f = 0.0f;
                                 S32 s32 = 0;
                                 return H_DATABASE_bFetchFloat(DBID_IVLT, &f, nullptr, nullptr) &&
                                        f == 11.70f &&
                                        H_DATABASE_bFetchS32(DBID_IBAT, &s32, nullptr, nullptr) && s32 == 25;
                               },
                               kWaitMs),
                           "11.70 V, 25 %");
        const size_t nTones = SUPPORT_buzzerTones(sRecord).size();
        Supply(root, 3048);  // 18.01 V
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return T_ALARM_State().eShown == VOLTAGE_HIGH_WARNING; }, kWaitMs),
            "the high-voltage banner");
        Supply(root, 3044);  // 17.98 V
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_ALARM_State().u32ActiveAlarms == 0; }, kWaitMs),
                           "cleared");
        SUPPORT_vUnitCheck(SUPPORT_buzzerTones(sRecord).size() == nTones, "the warning is silent");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        // 0.71 V: the unit shuts down in order and powers off (status 10),
        // saving the settings as it goes.
        H_DATABASE_bUpdateValueFloat(DBID_SLBV, 9.5f, P_NORMAL);
        Supply(root, 0);
        SUPPORT_bWaitUntil([] { return false; }, kWaitMs);
        SUPPORT_vUnitCheck(false, "still running after the collapse");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 10) << SUPPORT_sOutputTail(r);
  const size_t iDown = r.sOutput.find("power down");
  EXPECT_NE(iDown, std::string::npos) << SUPPORT_sOutputTail(r);
  EXPECT_NE(r.sOutput.find("power off", iDown), std::string::npos) << SUPPORT_sOutputTail(r);
  // The battery task acknowledged its shutdown request though it waited
  // for it; the settings were saved.
  EXPECT_EQ(r.sOutput.find("mailbox 25 did not acknowledge"), std::string::npos) << SUPPORT_sOutputTail(r);
  float f = 9.5f;
  U32 u32Bits = 0;
  std::memcpy(&u32Bits, &f, sizeof u32Bits);
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SLBV), S64(u32Bits));
}

}  // namespace

}  // namespace test_battery_unit
