// Runs a settings tool as a shell would and lays out its store files, for
// the tests of nvpeek and nvpoke.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nvtest {

// Byte sizes of the store files: the entries file of a store that holds
// every record up to "FFST", and the status file.
inline constexpr std::size_t kEntriesFileBytes = 186636;
inline constexpr std::size_t kStatusFileBytes = 5836;

// The record of an ID, computed here from the file layout on its own
// (not through the tools' code): -1 when the ID has none.
int recordOf(const std::string& sFcid);

// The bytes of the two store files; an absent optional is a missing file.
struct StoreImage {
  std::optional<std::vector<std::uint8_t>> entries;
  std::optional<std::vector<std::uint8_t>> status;

  static StoreImage full();  // both files, every record inside, all zero
  void put(const std::string& sFcid, std::uint32_t u32Value, bool bPopulated = true);
  void setPopulated(int nRecord, bool bPopulated);
  std::uint32_t value(int nRecord) const;
  bool populated(int nRecord) const;

  void writeTo(const std::filesystem::path& dir) const;
  static StoreImage readFrom(const std::filesystem::path& dir);
  bool operator==(const StoreImage&) const = default;
};

// The bytes of a regular file; none when it cannot be opened.
std::optional<std::vector<std::uint8_t>> readFromFile(const std::filesystem::path& path);

// A scratch directory removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

struct RunResult {
  int nStatus = -1;  // exit status, -1 if the program did not exit normally
  std::string sOut;  // everything it wrote to standard output
};

struct RunOptions {
  std::filesystem::path cwd;               // working directory
  std::map<std::string, std::string> env;  // set on top of the test's environment
  bool bCloseStdin = false;                // start with descriptor 0 closed
  bool bStderrToOut = false;               // standard error joins sOut
};

// Starts the program with the words and waits (bounded) for it to end.
// VARNOTH_CWD and SONARHEAD_ROOT are cleared unless options set them.
RunResult runProgram(const std::string& sExe, const std::vector<std::string>& asWords,
                     const RunOptions& options);

}  // namespace nvtest
