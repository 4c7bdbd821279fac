// The generator cache of the build (cmake/gen_cached.py) on a small
// generator that counts its runs: build trees sharing a cache run it once
// and get the same bytes, any change of what it reads runs it again, and a
// failure or an output naming its own tree is never shared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/wait_until.h"
#include "support/paths.h"

namespace test_gen_cached {

namespace {

namespace fs = std::filesystem;

// Appends a line to runs.log beside its folder for every run, then writes
// the output from the input file: "fail" in the input ends it with status 3,
// "tree" writes the output's own path into it, and "block" first reads the
// pipe "go" to its end: it goes on once the test has opened and closed it. Its data file comes from a source
// folder it names, as the text generator reads its codings.
const char* const kGenerator =
    "import os, sys\n"
    "src, data, out = sys.argv[1:4]\n"
    "top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))\n"
    "with open(os.path.join(top, 'runs.log'), 'a') as f:\n"
    "    f.write('run\\n')\n"
    "text = open(src).read()\n"
    "if 'block' in text:\n"
    "    open(os.path.join(top, 'started'), 'w').close()\n"
    "    open(os.path.join(top, 'go')).read()\n"
    "if 'fail' in text:\n"
    "    sys.exit(3)\n"
    "body = text.upper() + open(os.path.join(data, 'table.txt')).read()\n"
    "if 'tree' in text:\n"
    "    body += os.path.abspath(out)\n"
    "open(out, 'w').write(body)\n";

std::string quoted(const std::string& s) {
  std::string sOut = "'";
  for (char c : s) {
    sOut += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return sOut + "'";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path& path, const std::string& sText) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << sText;
}

class GenCached : public ::testing::Test {
 protected:
  void SetUp() override {
    char zTemplate[] = "/tmp/gen_cached_XXXXXX";
    ASSERT_NE(mkdtemp(zTemplate), nullptr);
    m_Dir = zTemplate;
    writeFile(m_Dir / "src" / "gen.py", kGenerator);
    writeFile(m_Dir / "src" / "input.txt", "abc\n");
    writeFile(m_Dir / "src" / "data" / "table.txt", "table 1\n");
    writeFile(m_Dir / "extra.txt", "extra 1\n");
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  fs::path tree(const std::string& sTree) const { return m_Dir / sTree; }
  fs::path output(const std::string& sTree) const { return tree(sTree) / "gen" / "out.txt"; }

  // The wrapper's command line for one tree, as the build writes it.
  std::string command(const std::string& sTree) const {
    fs::create_directories(tree(sTree) / "gen");
    const std::string sSrc = (m_Dir / "src").string();
    return "python3 " + quoted(std::string(SUPPORT_zSourceDir()) + "/cmake/gen_cached.py") + " --cache " +
           quoted((m_Dir / "cache").string()) + " --tree " + quoted(tree(sTree).string()) + " --output " +
           quoted(output(sTree).string()) + " --input " + quoted((m_Dir / "extra.txt").string()) +
           " -- python3 " + quoted(sSrc + "/gen.py") + " " + quoted(sSrc + "/input.txt") + " " +
           quoted(sSrc + "/data") + " " + quoted(output(sTree).string());
  }

  // Runs the wrapper for a tree and returns its exit status.
  int run(const std::string& sTree) const {
    const int rc = std::system((command(sTree) + " 2>/dev/null").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // Starts the wrapper for a tree without waiting for it.
  pid_t start(const std::string& sTree) const {
    const std::string sCommand = command(sTree);
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", sCommand.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  static int finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      return -1;
    }
    return WEXITSTATUS(status);
  }

  int runs() const {
    const std::string s = readFile(m_Dir / "runs.log");
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
  }

  // The outputs the cache keeps.
  int entries() const {
    int n = 0;
    if (fs::exists(m_Dir / "cache")) {
      for (const auto& e : fs::directory_iterator(m_Dir / "cache")) {
        n += e.is_directory() && e.path().filename().string()[0] != '.';
      }
    }
    return n;
  }

  fs::path m_Dir;
};

// A second tree with the same inputs copies the first one's output; a
// change to anything the generator reads runs it again, and the new output
// is the one the changed inputs make.
TEST_F(GenCached, RunsAgainOnlyWhenWhatTheGeneratorReadsChanges) {
  const struct {
    const char* zChange;
    std::function<void(const fs::path&)> change;
    int nRuns;  // the generator's runs after the second tree
  } cases[] = {
      {"nothing", [](const fs::path&) {}, 1},
      {"the input file", [](const fs::path& d) { writeFile(d / "src" / "input.txt", "abd\n"); }, 2},
      {"the generator",
       [](const fs::path& d) { writeFile(d / "src" / "gen.py", kGenerator + std::string("\n")); }, 2},
      {"a file of a folder it names",
       [](const fs::path& d) { writeFile(d / "src" / "data" / "table.txt", "table 2\n"); }, 2},
      {"a file added to a folder it names",
       [](const fs::path& d) { writeFile(d / "src" / "data" / "new.txt", ""); }, 2},
      {"a declared input", [](const fs::path& d) { writeFile(d / "extra.txt", "extra 2\n"); }, 2},
      {"byte code beside a module it imports",
       [](const fs::path& d) { writeFile(d / "src" / "data" / "__pycache__" / "table.cpython.pyc", "x"); },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zChange);
    fs::remove_all(m_Dir / "cache");
    fs::remove(m_Dir / "runs.log");
    ASSERT_EQ(run("a"), 0);
    c.change(m_Dir);
    ASSERT_EQ(run("b"), 0);
    EXPECT_EQ(runs(), c.nRuns);
    const std::string sExpected = readFile(m_Dir / "src" / "input.txt");
    std::string sUpper = sExpected;
    for (char& ch : sUpper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(readFile(output("b")), sUpper + readFile(m_Dir / "src" / "data" / "table.txt"));
    if (c.nRuns == 1) {
      EXPECT_EQ(readFile(output("a")), readFile(output("b")));
    }
    fs::remove_all(tree("a"));
    fs::remove_all(tree("b"));
    fs::remove_all(m_Dir / "src" / "data" / "__pycache__");
    fs::remove(m_Dir / "src" / "data" / "new.txt");
  }
}

// An output that already holds the cached bytes is left as it is, so that
// what compiles it is not run again.
TEST_F(GenCached, LeavesAnOutputWithTheSameBytesUntouched) {
  ASSERT_EQ(run("a"), 0);
  ASSERT_EQ(run("b"), 0);
  struct stat before {};
  ASSERT_EQ(stat(output("b").c_str(), &before), 0);
  ASSERT_EQ(run("b"), 0);
  struct stat after {};
  ASSERT_EQ(stat(output("b").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(runs(), 1);
}

// A failing generator's status is the wrapper's, and nothing is kept: the
// next tree runs it again.
TEST_F(GenCached, KeepsNothingOfAFailedRun) {
  writeFile(m_Dir / "src" / "input.txt", "fail\n");
  EXPECT_EQ(run("a"), 3);
  EXPECT_EQ(entries(), 0);
  EXPECT_EQ(run("b"), 3);
  EXPECT_EQ(runs(), 2);
}

// An output that names its own tree's folder would point another tree into
// this one: each tree makes its own.
TEST_F(GenCached, NeverSharesAnOutputNamingItsTree) {
  writeFile(m_Dir / "src" / "input.txt", "tree\n");
  ASSERT_EQ(run("a"), 0);
  ASSERT_EQ(run("b"), 0);
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(entries(), 0);
  EXPECT_NE(readFile(output("a")).find(output("a").string()), std::string::npos);
  EXPECT_NE(readFile(output("b")).find(output("b").string()), std::string::npos);
}

// Trees that need the same output at once: the others wait on the lock of
// the one that generates, then copy its bytes.
TEST_F(GenCached, TreesBuildingAtOnceRunTheGeneratorOnce) {
  writeFile(m_Dir / "src" / "input.txt", "block\n");
  ASSERT_EQ(mkfifo((m_Dir / "go").c_str(), 0600), 0);
  const pid_t first = start("a");
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return fs::exists(m_Dir / "started"); }, 60000));
  const pid_t others[] = {start("b"), start("c")};
  // Both wait on the lock file's lock (the kernel lists waiters with "->").
  fs::path lock;
  for (const auto& e : fs::directory_iterator(m_Dir / "cache")) {
    if (e.path().extension() == ".lock") lock = e.path();
  }
  EXPECT_FALSE(lock.empty());
  struct stat st {};
  EXPECT_EQ(stat(lock.c_str(), &st), 0);
  const std::string sInode = ":" + std::to_string(st.st_ino) + " ";
  const bool bBothWait = !lock.empty() && SUPPORT_bWaitUntil(
                                              [&] {
                                                std::ifstream in("/proc/locks");
                                                int nWaiting = 0;
                                                for (std::string s; std::getline(in, s);) {
                                                  nWaiting += s.find("->") != std::string::npos &&
                                                              s.find(sInode) != std::string::npos;
                                                }
                                                return nWaiting == 2;
                                              },
                                              60000);
  // Opening the pipe waits for the generator's reader; closing it lets the
  // generator go on.
  const int fdGo = open((m_Dir / "go").c_str(), O_WRONLY);
  ASSERT_GE(fdGo, 0);
  close(fdGo);
  EXPECT_EQ(finish(first), 0);
  for (pid_t pid : others) EXPECT_EQ(finish(pid), 0);
  ASSERT_TRUE(bBothWait);
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(readFile(output("a")), "BLOCK\ntable 1\n");
  EXPECT_EQ(readFile(output("b")), readFile(output("a")));
  EXPECT_EQ(readFile(output("c")), readFile(output("a")));
}

}  // namespace

}  // namespace test_gen_cached
