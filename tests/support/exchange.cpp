/*
 * Reads the environment to choose the exchange mode. It then writes or reads the files of one kind
 * under the exchange folder, each keyed by its path relative to the kind's folder.
 */
#include "support/exchange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

fs::path kindDir(const std::string& sKind) {
  const char* zDir = std::getenv("SH_EXCHANGE_DIR");
  return fs::path(zDir != nullptr ? zDir : "") / sKind;
}

}  // namespace

SUPPORT_EXCHANGE SUPPORT_eExchange() {
  const char* zMode = std::getenv("SH_EXCHANGE");
  const char* zDir = std::getenv("SH_EXCHANGE_DIR");
  // A folder variable that is set but empty also gives NONE.
  if (zMode == nullptr || zDir == nullptr || *zDir == '\0') return SUPPORT_EXCHANGE::NONE;
  if (std::strcmp(zMode, "write") == 0) return SUPPORT_EXCHANGE::WRITE;
  if (std::strcmp(zMode, "read") == 0) return SUPPORT_EXCHANGE::READ;
  return SUPPORT_EXCHANGE::NONE;
}

void SUPPORT_vExchangeWrite(const std::string& sKind, const std::map<std::string, std::vector<U8>>& files) {
  const fs::path dir = kindDir(sKind);
  // The folder is removed first so that files from an earlier write cannot mix with this one's.
  fs::remove_all(dir);
  for (const auto& [sName, ab] : files) {
    const fs::path file = dir / sName;
    // A name may contain folders, which are created as needed.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
    // A failed write ends the loop through the gtest assertion, and any later files are left
    // unwritten.
    ASSERT_TRUE(out.good()) << file;
  }
}

std::map<std::string, std::vector<U8>> SUPPORT_exchangeRead(const std::string& sKind) {
  std::map<std::string, std::vector<U8>> files;
  const fs::path dir = kindDir(sKind);
  std::error_code ec;
  // Checked with an error code, so a missing or unreadable folder gives an empty map instead of an
  // exception.
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Keys use '/' separators, matching the names handed to the write.
    files[fs::relative(entry.path(), dir).generic_string()] =
        std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}
