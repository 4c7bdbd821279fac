// Shared set-up of the navigation data store's tests: the kernel and the
// settings database, a scratch root with the store's folders, the system
// state "CCST", an empty store and log; and reading and writing raw files
// under the root.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "platform/h_file.h"
#include "support/db_support.h"
#include "support/scratch_root.h"

using BYTES = std::vector<U8>;

class NavData : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The system state, or none at all.
  static void setState(U32 u32State);
  static void dropState();

  // Raw files under the scratch root by the unit's path.
  std::string hostPath(const std::string& sUnitPath) const { return m_root.file(sUnitPath.c_str()); }
  bool exists(const std::string& sUnitPath) const;
  BYTES readFile(const std::string& sUnitPath) const;
  void writeFile(const std::string& sUnitPath, const BYTES& ab) const;
  // Every file of a store folder, by name, with its bytes.
  std::vector<std::pair<std::string, BYTES>> folder(const char* zDir) const;

  // The host paths of the store's folders (items and the track log): what a
  // stopped run may change on the disk.
  std::vector<std::string> storeFolders() const;

  // Loads the item files into an emptied store, as a start does.
  static void scanAfresh();

  SUPPORT_ScratchRoot m_root;
};

// The system's file calls, each announced to the kill harness first: a
// child that uses them can be stopped before any of them.
const H_FILE_OPS* NAV_pStoppableFileOps();

// A fresh TRACK on the heap (they are 128 KB), emptied.
std::unique_ptr<TRACK> NAV_pNewTrack();

// Bytes written as hexadecimal pairs ("10 42 02 00"); spaces ignored.
BYTES NAV_hex(const char* zHex);
