// The whole unit with the paddle wheel's pulse counter raised steadily at
// 25 pulses a second and a 10 % calibration: the boat speed from the second
// poll after the system runs, the water speed from the third, both about
// 2.5 m/s.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/h_database.h"
#include "kernel/l_clock.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_speed_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

bool Exists(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) == TRUE; }
float Float(FOURCHARID id) {
  float f = 0.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}

TEST(SpeedUnit, BoatSpeedThenWaterSpeedFromASteadyPaddleWheel) {
  SUPPORT_ScratchRoot root;
  const std::string sCounter = root.file("/dev/paddlewheel");
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&] {
        const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
        U32 u32Written = 0;
        // The counter follows the unit's clock: 25 pulses a second.
        auto wheel = [&] {
          const U64 nMs = L_CLOCK_qwGetTimeInMillis() - u64Start;
          const U32 u32Count = static_cast<U32>(nMs * 25 / 1000);
          if (u32Count != u32Written) {
            std::ofstream(sCounter) << u32Count << "\n";
            u32Written = u32Count;
          }
        };
        bool bWaterBeforeBoat = false;
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [&] {
                                 wheel();
                                 bWaterBeforeBoat =
                                     bWaterBeforeBoat || (Exists(DBID_ISTW) && !Exists(DBID_ISPD));
                                 return Exists(DBID_ISPD);
                               },
                               kWaitMs),
                           "the boat speed");
        SUPPORT_vUnitCheck(!Exists(DBID_ISTW), "no water speed on the boat speed's first poll");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [&] {
                                 wheel();
                                 return Exists(DBID_ISTW);
                               },
                               kWaitMs),
                           "the water speed");
        SUPPORT_vUnitCheck(!bWaterBeforeBoat, "water speed before boat speed");
        // A second of pulses counted on the unit's clock: near 2.5. The
        // counter moves when this thread looks, at most 50 ms of that clock
        // apart, so a poll may see a count up to a pulse behind.
        float fWater = 0.0f;
        float fBoat = 0.0f;
        const bool bSettled = SUPPORT_bWaitUntil(
            [&] {
              wheel();
              fWater = Float(DBID_ISTW);
              fBoat = Float(DBID_ISPD);
              return fWater > 2.2f && fWater < 2.8f && fBoat > 2.2f && fBoat < 2.8f;
            },
            kWaitMs);
        SUPPORT_vUnitCheck(bSettled,
                           ("ISTW " + std::to_string(fWater) + ", ISPD " + std::to_string(fBoat)).c_str());
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {H_DBIDS_Id("SQCD"), 0}, {DBID_SCAS, 10}});
      });
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

}  // namespace test_speed_unit
