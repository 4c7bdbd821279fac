// The start the navigation-store fuzz targets share: a scratch root of
// their own (SONARHEAD_ROOT, zName its folder's prefix) with its settings
// folder, the kernel and the settings database initialised, no
// whole-file-system sync after each file operation (inputs come fast), and
// the system state u32State, which decides whether the store writes files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/linux_fs.h"
#include "kernel/l_utils.h"

// The root's path.
inline std::string FUZZ_sStartStoreRoot(const char* zName, U32 u32State) {
  std::string sRoot = (std::filesystem::temp_directory_path() / (std::string(zName) + "_XXXXXX")).string();
  if (mkdtemp(sRoot.data()) == nullptr) std::abort();
  std::filesystem::create_directories(sRoot + "/usr/varnoth");
  setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  LS_sync_vSetHooks([] {}, nullptr);
  H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_HIGHEST);
  return sRoot;
}
