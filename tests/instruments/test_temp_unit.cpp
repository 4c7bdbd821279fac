// The whole unit reading the transducer's temperature sensor through its
// analogue stand-in in the normal running state, and its simulated water
// temperature in the simulation state.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_temp_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

float Float(FOURCHARID id) {
  float f = -999.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}

TEST(TempUnit, TheTransducersSensorInTheNormalRun) {
  SUPPORT_ScratchRoot root;
  std::ofstream(root.file("/dev/sonar0")) << "depth 20\n";
  std::ofstream(root.file("/dev/ainput2")) << "2048\n";  // "AD02" 32768: step 512
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [] {
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return Float(DBID_ITMT) == 24.95f && Float(DBID_ITMP) == 24.95f; },
                               kWaitMs),
            "ITMT and ITMP 24.95");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// The simulation sweeps the water temperature between about 12.7 and
// 21.6 degrees C: the transducer's share starts a little above the bottom
// and rises reading by reading.
TEST(TempUnit, TheSimulationSweepsTheWaterTemperature) {
  SUPPORT_ScratchRoot root;
  // Both sensors read above 80 degrees C, which is never published: every
  // temperature shown is the simulation's.
  for (const char* zInput : {"/dev/ainput1", "/dev/ainput2"}) std::ofstream(root.file(zInput)) << "100\n";
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [] {
        std::vector<float> seen;
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [&] {
                                 float f = 0.0f;
                                 if (H_DATABASE_bFetchFloat(DBID_ITMP, &f, nullptr, nullptr) &&
                                     (seen.empty() || seen.back() != f)) {
                                   seen.push_back(f);
                                 }
                                 return seen.size() >= 4;
                               },
                               kWaitMs),
                           "four simulated temperatures");
        for (size_t i = 0; i < seen.size(); ++i) {
          SUPPORT_vUnitCheck(seen[i] >= 12.6f && seen[i] <= 21.7f,
                             ("within the sweep: " + std::to_string(seen[i])).c_str());
          if (i > 0)
            SUPPORT_vUnitCheck(seen[i] > seen[i - 1], ("rising: " + std::to_string(seen[i])).c_str());
        }
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_SIMULATION);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

}  // namespace test_temp_unit
