// The main of every test program: GoogleTest's, with a listener that fails a
// test which created a thread although its file does not declare
// SUPPORT_TESTS_START_THREADS().
//
// The kernel's service threads do not count: every initialisation of the
// kernel starts two ("timer", which turns expiries into semaphore signals,
// and "signals", which waits for SIGINT and SIGTERM), the test clock one
// ("tclock", which moves the kernel's time), and a test whose own
// code runs on one thread beside them is single-threaded as far as the
// code under test goes. They are told apart by the name they carry.
//
// Every thread creation goes through pthread_create, also std::thread's in
// the C++ library: this program's own definition comes first in the dynamic
// linker's search and hands on to the next one (the sanitizer's or the C
// library's). The count lives in a shared page, so that the threads of a
// whole unit running in a forked child count for the test that forked it.
#include <dirent.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "support/threads_check.h"

namespace {

std::atomic<int>* s_pnThreadsMade = nullptr;  // threads created since the test began

std::set<std::string>& threadedFiles() {
  static std::set<std::string> files;
  return files;
}
std::mutex s_filesLock;

// The kernel's service threads alive in this process.
int serviceThreads() {
  int nFound = 0;
  DIR* pDir = opendir("/proc/self/task");
  if (pDir == nullptr) return 0;
  while (const dirent* pEntry = readdir(pDir)) {
    if (pEntry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + pEntry->d_name + "/comm");
    std::string sName;
    std::getline(comm, sName);
    if (sName == "timer" || sName == "signals" || sName == "tclock") ++nFound;
  }
  closedir(pDir);
  return nFound;
}

// The threads the test made beyond the kernel's service threads. A service
// thread just made names itself when it first runs, so an excess waits a
// while for that (generously: a loaded machine may not have run it yet).
int threadsBeyondService(int nMade) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int nExcess = nMade - serviceThreads();
  while (nExcess > 0 && std::chrono::steady_clock::now() < giveUp) {
    usleep(1000);
    nExcess = nMade - serviceThreads();
  }
  return nExcess;
}

class ThreadsListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (s_pnThreadsMade != nullptr) s_pnThreadsMade->store(0);
  }
  // Runs before the printer's OnTestEnd (end events run in reverse order), so
  // the failure is part of the test's result.
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (s_pnThreadsMade == nullptr) return;
    const int nMade = s_pnThreadsMade->load();
    if (nMade == 0 || info.file() == nullptr) return;
    bool bDeclared;
    {
      std::lock_guard<std::mutex> guard(s_filesLock);
      bDeclared = threadedFiles().count(info.file()) != 0;
    }
    if (bDeclared) return;
    const int nExcess = threadsBeyondService(nMade);
    if (nExcess > 0) {
      ADD_FAILURE_AT(info.file(), info.line())
          << "the test created " << nExcess
          << " thread(s) besides the kernel's service threads (in its process or a forked child), but "
          << info.file()
          << " does not declare SUPPORT_TESTS_START_THREADS(): ThreadSanitizer would never run it";
    }
  }
};

}  // namespace

bool SUPPORT_bTestsStartThreads(const char* zFile) {
  std::lock_guard<std::mutex> guard(s_filesLock);
  threadedFiles().insert(zFile);
  return true;
}

extern "C" int pthread_create(pthread_t* pThread, const pthread_attr_t* pAttr, void* (*pfnStart)(void*),
                              void* pArg) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create pfnNext = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (pfnNext == nullptr) {
    std::fputs("pthread_create: the next definition is not found\n", stderr);
    return EAGAIN;
  }
  if (s_pnThreadsMade != nullptr) s_pnThreadsMade->fetch_add(1);
  return pfnNext(pThread, pAttr, pfnStart, pArg);
}

int main(int argc, char** argv) {
  // No flush to the medium in the tests nor in the programs they start (see
  // platform/h_file): a kill leaves the page cache whole, and a whole-system
  // sync waits for every file the machine writes. SONARHEAD_NO_SYNC=0 keeps
  // the flushes.
  setenv("SONARHEAD_NO_SYNC", "1", 0);
  // A polling wait of the serial transfers sleeps a moment between its tries
  // instead of yielding (see platform/h_uart): its peer is a program on a
  // pseudo-terminal, and a yield kept a core busy for as long as the peer
  // took. SONARHEAD_YIELD_SLEEP=0 keeps the yield.
  setenv("SONARHEAD_YIELD_SLEEP", "1", 0);
  ::testing::InitGoogleMock(&argc, argv);
  void* pPage =
      mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (pPage != MAP_FAILED) {
    s_pnThreadsMade = new (pPage) std::atomic<int>(0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadsListener);
  }
  return RUN_ALL_TESTS();
}
