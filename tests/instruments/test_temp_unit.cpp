// The whole unit reading the transducer's temperature sensor through its
// analogue stand-in in the normal running state.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/h_database.h"
#include "core/state.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"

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

}  // namespace
