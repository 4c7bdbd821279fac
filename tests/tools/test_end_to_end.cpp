// End to end with the real programs in a scratch root: sonarhead creates its
// settings store, the shell tools set and show an entry while the unit is
// stopped (the running unit would write whole status words back from its
// own copy), and sonarhead started again acts on that value.

#include "nv_tool_run.h"

#include "support/scratch_root.h"
#include "support/unit_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "support/paths.h"

namespace test_end_to_end {

SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace nvtest;
using testing::HasSubstr;

namespace {

// One start of the unit, ended by its own timed exit (status 4) well after
// the start-up group, the NVRAM task and the back-light set-up among it, is
// up. The trace and the kernel dump of the exit come back in sOut.
RunResult runUnit(RunOptions options) {
  options.bStderrToOut = true;
  SUPPORT_vStartingWholeUnit();
  return runProgram(SUPPORT_zProgram("sonarhead"), {"quit_sec", "3"}, options);
}

// The text of the back-light stand-in, which the unit rewrites whole on
// every change of the light.
std::string brightness(const SUPPORT_ScratchRoot& root) {
  const auto ab = readFromFile(root.file("/sys/class/backlight/pwm-backlight/brightness"));
  return ab ? std::string(ab->begin(), ab->end()) : std::string("(missing)");
}

TEST(EndToEnd, UnitCreatesStoreToolsSetAnEntryUnitStartedAgainUsesIt) {
  SUPPORT_ScratchRoot root(false);
  const std::filesystem::path store = root.file("/usr/varnoth");
  // The unit and the tools both find the store in the unit's own
  // /usr/varnoth below the scratch root; the working directory holds none.
  RunOptions options;
  options.cwd = root.path();
  options.env["SONARHEAD_ROOT"] = root.path();

  // First start on an empty store directory: the unit creates the store.
  RunResult unit = runUnit(options);
  ASSERT_EQ(unit.nStatus, 4) << unit.sOut;
  ASSERT_TRUE(std::filesystem::exists(store / "nvr_entries.dat"));
  ASSERT_TRUE(std::filesystem::exists(store / "nvr_statbit.dat"));
  EXPECT_EQ(runProgram(SUPPORT_zProgram("nvpeek"), {"NVER"}, options).sOut, "NVER         -8\n");
  EXPECT_EQ(brightness(root), "250") << "the default level, 10";

  // With the unit stopped, nvpoke sets the back-light level "SBAK", whose
  // record lies inside the entries file, in place; nvpeek shows it. The
  // quick set-up "SQCD" is marked done as well: a unit that has never saved
  // it restores its factory defaults at every start, over stored settings.
  const StoreImage before = StoreImage::readFrom(store);
  for (const char* zFcid : {"SBAK", "SQCD"}) {
    ASSERT_TRUE(before.entries &&
                before.entries->size() >= static_cast<std::size_t>(recordOf(zFcid)) * 4 + 4);
  }
  EXPECT_EQ(runProgram(SUPPORT_zProgram("nvpoke"), {"sbak", "7"}, options).sOut,
            "setting FCID SBAK value 7\n");
  EXPECT_EQ(runProgram(SUPPORT_zProgram("nvpoke"), {"SQCD", "0"}, options).sOut,
            "setting FCID SQCD value 0\n");
  EXPECT_EQ(runProgram(SUPPORT_zProgram("nvpeek"), {"-hd", "SBAK", "NVER"}, options).sOut,
            "SBAK          7        7\nNVER         -8 fffffff8\n");
  StoreImage expected = before;
  expected.put("SBAK", 7);
  expected.put("SQCD", 0);
  EXPECT_TRUE(StoreImage::readFrom(store) == expected) << "only the records and status bits set change";

  // Started again, the unit loads the store into its settings database and
  // sets the light up from it: level 7 is brightness 113.
  unit = runUnit(options);
  ASSERT_EQ(unit.nStatus, 4) << unit.sOut;
  EXPECT_THAT(unit.sOut, HasSubstr("Revision bits"));  // the back-light set-up ran
  EXPECT_EQ(brightness(root), "113") << unit.sOut;
  EXPECT_EQ(runProgram(SUPPORT_zProgram("nvpeek"), {"SBAK", "NVER"}, options).sOut,
            "SBAK          7\nNVER         -8\n");
}

}  // namespace

}  // namespace test_end_to_end
