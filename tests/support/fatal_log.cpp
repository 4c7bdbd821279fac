/*
 * Gives the process and its death-test children one shared scratch data directory for the fatal
 * log, and clears or takes the log found there.
 */
#include "support/fatal_log.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// Death-test children inherit the environment, so they log where the parent
// looks.
constexpr char SCRATCH_VARIABLE[] = "SH_TEST_DATA_DIR";

// The process that made the directory removes it at its end.
void s_vRemoveScratchDataDirectory() {
  const char* zDirectory = getenv(SCRATCH_VARIABLE);
  if (zDirectory == nullptr) return;
  // Only the log is unlinked, so the rmdir that follows succeeds only when nothing else is left.
  unlink((std::string(zDirectory) + "/FATAL.LOG").c_str());
  rmdir(zDirectory);
}

void s_vUseScratchDataDirectory() {
  // The first caller makes the directory and registers its removal. A child that inherits the
  // variable reuses the directory.
  if (getenv(SCRATCH_VARIABLE) == nullptr) {
    char zTemplate[] = "/tmp/sh_db_test_XXXXXX";
    if (mkdtemp(zTemplate) == nullptr) return;
    setenv(SCRATCH_VARIABLE, zTemplate, 1);
    atexit(s_vRemoveScratchDataDirectory);
  }
  // VARNOTH_CWD is set on every call, so it always names the shared directory.
  setenv("VARNOTH_CWD", getenv(SCRATCH_VARIABLE), 1);
}

}  // namespace

void SUPPORT_vClearFatalLog() {
  s_vUseScratchDataDirectory();
  const char* zDirectory = getenv(SCRATCH_VARIABLE);
  if (zDirectory != nullptr) unlink((std::string(zDirectory) + "/FATAL.LOG").c_str());
}

std::string SUPPORT_sTakeFatalLog() {
  const char* zDirectory = getenv(SCRATCH_VARIABLE);
  if (zDirectory == nullptr) return "";
  const std::string sLog = std::string(zDirectory) + "/FATAL.LOG";
  std::ifstream File(sLog);
  std::stringstream Text;
  Text << File.rdbuf();
  // The log is removed after it is read, so the next take sees only newer lines.
  unlink(sLog.c_str());
  return Text.str();
}
