/*
 * Checks that H_HOSTPATH_sMap prefixes absolute paths with SONARHEAD_ROOT only when that variable
 * is set and non-empty, and that H_HOSTPATH_bScratchRoot reports exactly that condition.
 */
#include "kernel/h_hostpath.h"

#include <gtest/gtest.h>
#include <cstdlib>

namespace test_hostpath {

namespace {

struct HostPathCase {
  const char* zRoot;  // SONARHEAD_ROOT, null: unset
  const char* zPath;
  const char* zExpected;
};

TEST(HostPath, MapsOnlyAbsolutePathsUnderAScratchRoot) {
  // A root ending in a slash still gives one slash at the join, and relative or empty paths pass
  // through unchanged.
  const HostPathCase cases[] = {
      {nullptr, "/dev/fb0", "/dev/fb0"},
      {"", "/dev/fb0", "/dev/fb0"},
      {"/tmp/r", "/dev/fb0", "/tmp/r/dev/fb0"},
      {"/tmp/r/", "/usr/varnoth/nvr_entries.dat", "/tmp/r/usr/varnoth/nvr_entries.dat"},
      {"/tmp/r", "relative/name", "relative/name"},
      {"/tmp/r", "", ""},
  };
  // The variable changes between calls, so each mapping must read it afresh.
  for (const auto& c : cases) {
    if (c.zRoot == nullptr) {
      unsetenv("SONARHEAD_ROOT");
    } else {
      setenv("SONARHEAD_ROOT", c.zRoot, 1);
    }
    EXPECT_EQ(H_HOSTPATH_sMap(c.zPath), c.zExpected)
        << "root " << (c.zRoot ? c.zRoot : "(unset)") << " path " << c.zPath;
    EXPECT_EQ(H_HOSTPATH_bScratchRoot(), c.zRoot != nullptr && c.zRoot[0] != '\0');
  }
  EXPECT_EQ(H_HOSTPATH_sMap(nullptr), "");
  unsetenv("SONARHEAD_ROOT");
}

}  // namespace

}  // namespace test_hostpath
