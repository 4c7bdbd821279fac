/*
 * Lays out and reads back the two store files byte by byte, and runs a program through fork and
 * execve with its standard output captured. StoreImage holds each file as an optional byte vector:
 * full() makes both all-zero at their full sizes, put() and setPopulated() write a little-endian
 * value and a status bit at positions derived from recordOf, writeTo() and readFrom() move the
 * vectors to and from a directory, and value() and populated() read them back. ScratchDir gives
 * each test a fresh directory that is removed with the object. runProgram collects the child's
 * output through a pipe until end of file or a 60-second deadline, then reaps the child.
 */
#include "nv_tool_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/threads_check.h"

SUPPORT_TESTS_START_THREADS();

extern char** environ;

namespace nvtest {

namespace {
// Bounds a whole run of runProgram, reading included; past it the child is killed and the test
// fails.
constexpr int kRunTimeoutMs = 60000;

// The gtest assertion returns only from this helper, so a failed write records a failure and the
// caller goes on.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& ab) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
  ASSERT_TRUE(out.good()) << path;
}
}  // namespace

// An empty file gives an empty vector, not nullopt; nullopt means only that the file could not be
// opened.
std::optional<std::vector<std::uint8_t>> readFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Base 36 over the last three characters, digits before letters: 'SLNG' is 21*1296 + 23*36 + 16 =
// 28060, 'S000' is 0 and 'SZZZ' is 46655, so the three special IDs take the next records, 46656 to
// 46658.
int recordOf(const std::string& sFcid) {
  if (sFcid == "NVER") {
    return 46656;
  }
  if (sFcid == "CREV") {
    return 46657;
  }
  if (sFcid == "FFST") {
    return 46658;
  }
  static const std::string kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // An ID of another length or first letter has no record: 'TBTR' and 'SLN' give -1.
  if (sFcid.size() != 4 || sFcid[0] != 'S') {
    return -1;
  }
  int nRecord = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    nRecord = nRecord * 36 + static_cast<int>(kDigits.find(sFcid[i]));
  }
  return nRecord;
}

// Entries cover records 0 to 46658 at four bytes each (46659 * 4 = 186636); status holds 1459
// 32-bit words, enough for 46659 bits.
StoreImage StoreImage::full() {
  StoreImage image;
  image.entries = std::vector<std::uint8_t>(kEntriesFileBytes, 0);
  image.status = std::vector<std::uint8_t>(kStatusFileBytes, 0);
  return image;
}

// Writes the value low byte first at record * 4 and sets or clears its bit; a missing or too-short
// entries vector fails the test and skips only the value, while the status bit is still changed.
void StoreImage::put(const std::string& sFcid, std::uint32_t u32Value, bool bPopulated) {
  const int nRecord = recordOf(sFcid);
  const auto nOffset = static_cast<std::size_t>(nRecord) * 4;
  EXPECT_TRUE(entries && entries->size() >= nOffset + 4) << sFcid;
  if (entries && entries->size() >= nOffset + 4) {
    for (int i = 0; i < 4; ++i) {
      (*entries)[nOffset + i] = static_cast<std::uint8_t>(u32Value >> (8 * i));
    }
  }
  setPopulated(nRecord, bPopulated);
}

void StoreImage::setPopulated(int nRecord, bool bPopulated) {
  // Bit (r mod 32) of little-endian word (r div 32).
  const std::size_t nByte =
      static_cast<std::size_t>(nRecord / 32) * 4 + static_cast<std::size_t>(nRecord % 32) / 8;
  // nRecord % 8 is the bit's place in its byte: for SLNG (28060) the byte is 876*4 + 28/8 = 3507
  // and the mask is 1 << 4 = 0x10.
  const auto bMask = static_cast<std::uint8_t>(1U << (nRecord % 8));
  // A missing or short status vector is left untouched, which lets tests lay out truncated status
  // files.
  if (!status || status->size() <= nByte) {
    return;
  }
  if (bPopulated) {
    (*status)[nByte] |= bMask;
  } else {
    (*status)[nByte] &= static_cast<std::uint8_t>(~bMask);
  }
}

// Assumes entries is present and holds the record's four bytes; they are put together low byte
// first.
std::uint32_t StoreImage::value(int nRecord) const {
  const auto nOffset = static_cast<std::size_t>(nRecord) * 4;
  std::uint32_t u32 = 0;
  for (int i = 0; i < 4; ++i) {
    u32 |= static_cast<std::uint32_t>((*entries)[nOffset + i]) << (8 * i);
  }
  return u32;
}

bool StoreImage::populated(int nRecord) const {
  const std::size_t nByte =
      static_cast<std::size_t>(nRecord / 32) * 4 + static_cast<std::size_t>(nRecord % 32) / 8;
  // False when the status file is absent or ends before the record's byte.
  return status && nByte < status->size() && (((*status)[nByte] >> (nRecord % 8)) & 1U) != 0;
}

// An absent optional writes no file, so a missing store file is laid out by leaving it out of a
// fresh directory.
void StoreImage::writeTo(const std::filesystem::path& dir) const {
  std::filesystem::create_directories(dir);
  if (entries) {
    writeFile(dir / "nvr_entries.dat", *entries);
  }
  if (status) {
    writeFile(dir / "nvr_statbit.dat", *status);
  }
}

StoreImage StoreImage::readFrom(const std::filesystem::path& dir) {
  StoreImage image;
  image.entries = readFromFile(dir / "nvr_entries.dat");
  image.status = readFromFile(dir / "nvr_statbit.dat");
  return image;
}

ScratchDir::ScratchDir() {
  // TMPDIR is used when set and non-empty, else /tmp; mkdtemp fills in the XXXXXX in place.
  const char* zTmp = std::getenv("TMPDIR");
  std::string sTemplate = std::string(zTmp != nullptr && zTmp[0] != '\0' ? zTmp : "/tmp") + "/nvtools.XXXXXX";
  if (mkdtemp(sTemplate.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  }
  // On failure m_path still holds the template, and the destructor's removal then fails without a
  // report.
  m_path = sTemplate;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(m_path, ec);
}

RunResult runProgram(const std::string& sExe, const std::vector<std::string>& asWords,
                     const RunOptions& options) {
  RunResult result;
  // Everything the child needs is prepared before fork.
  std::vector<std::string> asEnv;
  // Both store variables and every name options.env sets are dropped from the inherited
  // environment, so a name set by options appears once and the two store variables appear only
  // when options set them.
  for (char** p = environ; *p != nullptr; ++p) {
    const std::string s(*p);
    const std::string sName = s.substr(0, s.find('='));
    if (sName != "VARNOTH_CWD" && sName != "SONARHEAD_ROOT" && options.env.count(sName) == 0) {
      asEnv.push_back(s);
    }
  }
  for (const auto& [sName, sValue] : options.env) {
    asEnv.push_back(sName + "=" + sValue);
  }
  // Pointers are taken only after asEnv is complete, since growing the vector could move the
  // strings they point into.
  std::vector<char*> apzEnv;
  for (std::string& s : asEnv) {
    apzEnv.push_back(s.data());
  }
  apzEnv.push_back(nullptr);
  std::vector<std::string> asArgv{sExe};
  asArgv.insert(asArgv.end(), asWords.begin(), asWords.end());
  std::vector<char*> apzArgv;
  for (std::string& s : asArgv) {
    apzArgv.push_back(s.data());
  }
  apzArgv.push_back(nullptr);
  const std::string sCwd = options.cwd.string();

  int afd[2];
  // O_CLOEXEC keeps both pipe ends out of the executed program; the dup2 copies on descriptors 1
  // and 2 do not carry the flag and survive execve.
  if (pipe2(afd, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // 127 marks a child that could not redirect, change directory or execute, as a shell reports a
    // command it could not run.
    if (dup2(afd[1], STDOUT_FILENO) < 0 || (!sCwd.empty() && chdir(sCwd.c_str()) != 0)) {
      _exit(127);
    }
    if (options.bStderrToOut && dup2(afd[1], STDERR_FILENO) < 0) {
      _exit(127);
    }
    // With descriptor 0 closed, the next file the program opens gets descriptor 0.
    if (options.bCloseStdin) {
      close(STDIN_FILENO);
    }
    execve(apzArgv[0], apzArgv.data(), apzEnv.data());
    _exit(127);
  }
  // The parent's write end must be closed for read to see end of file once the child's copies are
  // gone.
  close(afd[1]);
  if (pid < 0) {
    close(afd[0]);
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }

  // Read until the program closes its output, within a bounded time for
  // the whole run (a program that keeps writing is stopped as well).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunTimeoutMs);
  bool bTimedOut = false;
  char acBuf[4096];
  for (;;) {
    const auto msLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    pollfd pfd{afd[0], POLLIN, 0};
    // A deadline already past gives 0 without polling, as a timeout does; a poll error other than
    // EINTR also ends the loop as a timeout.
    const int nReady = msLeft > 0 ? poll(&pfd, 1, static_cast<int>(msLeft)) : 0;
    if (nReady < 0 && errno == EINTR) {
      continue;
    }
    if (nReady <= 0) {
      bTimedOut = true;
      break;
    }
    const ssize_t n = read(afd[0], acBuf, sizeof acBuf);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // 0 is end of file; a read error other than EINTR also stops collecting.
    if (n <= 0) {
      break;
    }
    result.sOut.append(acBuf, static_cast<std::size_t>(n));
  }
  close(afd[0]);
  if (bTimedOut) {
    // SIGKILL cannot be caught, so the waitpid below returns.
    kill(pid, SIGKILL);
    ADD_FAILURE() << sExe << " did not finish within " << kRunTimeoutMs << " ms";
  }
  int nWait = 0;
  while (waitpid(pid, &nWait, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal, the timeout's kill included, gives -1.
  result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
  return result;
}

}  // namespace nvtest
