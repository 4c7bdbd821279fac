// The NVRAM task on the real kernel and settings database. Every start of
// the unit runs in a child process of its own, so that "ends the process,
// starts again" is what really happens; the parent looks at the files.
#include "core/t_nvram.h"

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/h_file.h"
#include "support/child_process.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/paths.h"

namespace test_nvram {

SUPPORT_TESTS_START_THREADS();

namespace {

namespace fs = std::filesystem;

constexpr FOURCHARID id(const char (&z)[5]) { return H_DBIDS_Id(z); }

constexpr SEMA ACK = SEMA_SHUTDOWN_KEYB;  // nobody else uses it in these tests

// A request that carries no payload.
struct GENERIC_MESSAGE_HOLDER {
  GENERIC_MESSAGE Header;
};

// --- the store directory and its files (parent side) ----------------------

const std::string& storeDir() {
  static const std::string s_dir = [] {
    char zTemplate[] = "/tmp/sh_nvram_XXXXXX";
    std::string dir = mkdtemp(zTemplate);
    setenv("VARNOTH_CWD", dir.c_str(), 1);
    return dir;
  }();
  return s_dir;
}

std::vector<U8> readFile(const char* zName) {
  std::ifstream in(storeDir() + "/" + zName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const char* zName, const std::vector<U8>& bytes) {
  std::ofstream out(storeDir() + "/" + zName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Lays out a stored entry as the shell tool writes it: the value at 4 x record, then
// the status bit, each in place. Written here independently of the store.
void pokeEntry(FOURCHARID fcid, U32 value) {
  const U32 record = H_NVRAM_u32RecordNumber(fcid);
  int fdEntries = open((storeDir() + "/nvr_entries.dat").c_str(), O_RDWR | O_CREAT, 0666);
  int fdStatus = open((storeDir() + "/nvr_statbit.dat").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fdEntries, 0);
  ASSERT_GE(fdStatus, 0);
  U8 raw[4];
  for (int i = 0; i < 4; ++i) {
    raw[i] = static_cast<U8>(value >> (8 * i));
  }
  ASSERT_EQ(pwrite(fdEntries, raw, 4, 4L * record), 4);
  U8 word[4] = {0, 0, 0, 0};
  (void)!pread(fdStatus, word, 4, 4L * (record / 32));
  word[(record % 32) / 8] |= static_cast<U8>(1u << (record % 8));
  ASSERT_EQ(pwrite(fdStatus, word, 4, 4L * (record / 32)), 4);
  close(fdEntries);
  close(fdStatus);
}

// The two settings files as the shell tool reads them, independently of the
// store's code: the status bit, then the value. Safe from any thread or
// process.
struct RawStore {
  std::vector<U8> status = readFile("nvr_statbit.dat");
  std::vector<U8> entries = readFile("nvr_entries.dat");

  bool stored(FOURCHARID fcid, U32* pValue = nullptr) const {
    const U32 record = H_NVRAM_u32RecordNumber(fcid);
    if (record == H_NVRAM_NO_RECORD || status.size() < 4 * (record / 32) + 4 ||
        (status[4 * (record / 32) + (record % 32) / 8] & (1u << (record % 8))) == 0 ||
        entries.size() < 4 * static_cast<size_t>(record) + 4) {
      return false;
    }
    if (pValue != nullptr) {
      const size_t o = 4 * static_cast<size_t>(record);
      *pValue = static_cast<U32>(entries[o]) | static_cast<U32>(entries[o + 1]) << 8 |
                static_cast<U32>(entries[o + 2]) << 16 | static_cast<U32>(entries[o + 3]) << 24;
    }
    return true;
  }

  // The value, or 0xDEADBEEF when the entry is not stored.
  U32 value(FOURCHARID fcid) const {
    U32 u32 = 0xDEADBEEFu;
    return stored(fcid, &u32) ? u32 : 0xDEADBEEFu;
  }
};

bool rawStored(FOURCHARID fcid) { return RawStore().stored(fcid); }

U32 rawValue(FOURCHARID fcid) { return RawStore().value(fcid); }

// Runs the shell tool nvpoke of this build on the store directory.
void nvpoke(const std::string& sWords) {
  const std::string sTool = SUPPORT_zProgram("nvpoke");
  ASSERT_TRUE(fs::exists(sTool)) << sTool;
  const std::string sCommand = "VARNOTH_CWD='" + storeDir() + "' '" + sTool + "' " + sWords + " > /dev/null";
  ASSERT_EQ(std::system(sCommand.c_str()), 0) << sCommand;
}

class NvramTask : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(storeDir());
    fs::create_directory(storeDir());
    H_NVRAM_vForget();
  }
};

// --- inside a child: one run of the unit's NVRAM task ----------------------

#define CHILD_CHECK(cond)                                         \
  do {                                                            \
    if (!(cond)) {                                                \
      std::printf("CHECK FAILED line %d: %s\n", __LINE__, #cond); \
      std::fflush(stdout);                                        \
      _exit(70);                                                  \
    }                                                             \
  } while (0)

bool tnvrPublished() {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id("TNVR"), &u32Mailbox, &bValid, nullptr) && bValid && u32Mailbox == M_NVRAM;
}

// The part of the system the task needs: the kernel, the database and the
// task's mailbox binding; then the task itself.
void startUnit(const std::function<void()>& beforeTask = {}) {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
  L_TASK_vSetTestEntry(NVRTASK, T_NVRAM_vMain);  // the program would hand it over
  if (beforeTask) {
    beforeTask();
  }
  CHILD_CHECK(L_TASK_Start(NVRTASK) == 0);
  CHILD_CHECK(SUPPORT_bWaitUntil(tnvrPublished, 20000));
}

// Runs body as a kernel task (so that it can wait on its acknowledgements)
// and waits for it to finish.
void asTask(const std::function<void()>& body) {
  static std::atomic<int> s_nDone{0};
  const int nBefore = s_nDone.load();
  CHILD_CHECK(SUPPORT_eStartTask(DUMMYTASK, [&] {
                body();
                s_nDone.fetch_add(1);
              }) == 0);
  CHILD_CHECK(SUPPORT_bWaitUntil([&] { return s_nDone.load() > nBefore; }, 20000));
}

// Sends a request with an acknowledgement and waits for it: the task has
// then finished everything it was asked before.
template <typename T>
bool ask(T* pMsg) {
  return L_MBOX_SendWaitTicks(M_NVRAM, &pMsg->Header.msghdr, NORMAL_PRIORITY, ACK, 20000) == 0;
}

template <typename T>
T* newMessage(CMD_ID cmd) {
  auto* p = static_cast<T*>(H_MEMORY_pvMalloc(sizeof(T)));
  std::memset(p, 0, sizeof(T));
  p->Header.Cmd = cmd;
  return p;
}

// A barrier: an unhandled request with an acknowledgement. Messages are
// handled in the order they were posted, so every change notice the
// database posted before it has been dealt with when it returns.
void barrier() {
  auto* p = newMessage<GENERIC_MESSAGE_HOLDER>(static_cast<CMD_ID>(47));
  CHILD_CHECK(ask(p));
  H_MEMORY_vFree(p);
}

// A save that is over when it returns: the one the shutdown asks for (the
// task keeps serving afterwards, only without its timer).
void saveAndWait() {
  auto* p = newMessage<GENERIC_MESSAGE_HOLDER>(CMD_ID_SHUTDOWN);
  CHILD_CHECK(ask(p));
  H_MEMORY_vFree(p);
}

void askStore(CMD_ID cmd, FOURCHARID fcid) {
  auto* p = newMessage<MSG_NVRAM_WRITE_TO_NVR>(cmd);
  p->id = fcid;
  CHILD_CHECK(ask(p));
  H_MEMORY_vFree(p);
}

U32 dbValue(FOURCHARID fcid, bool* pbFound = nullptr) {
  U32 u32 = 0xDEADBEEFu;
  bool b = H_DATABASE_bFetchU32(fcid, &u32, nullptr, nullptr) != FALSE;
  if (pbFound != nullptr) {
    *pbFound = b;
  }
  return u32;
}

void expectChildPassed(const SUPPORT_CHILD_RESULT& r) {
  EXPECT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
}

// --- start and requests ----------------------------------------------------

TEST_F(NvramTask, FirstStartWithAnEmptyStore) {
  std::string root = storeDir() + "_root";
  fs::remove_all(root);
  fs::create_directories(root + "/sys/class/backlight/pwm-backlight");
  std::ofstream(root + "/sys/class/backlight/pwm-backlight/brightness") << "1";
  setenv("SONARHEAD_ROOT", root.c_str(), 1);

  auto r = SUPPORT_runChild([] {
    startUnit();
    CHILD_CHECK(dbValue(id("CNVR")) == TRUE);
    CHILD_CHECK(dbValue(id("NVER")) == T_NVRAM_VERSION);
    // The back-light is set up right after the mailbox is published.
    CHILD_CHECK(SUPPORT_bWaitUntil([] { return dbValue(id("SBAK")) == 10; }, 20000));
    const CLKBLK* pTimer = T_NVRAM_pSaveTimer();
    CHILD_CHECK(pTimer != nullptr);
    CHILD_CHECK(pTimer->u32PeriodMs == 600000u);
    CHILD_CHECK(pTimer->Semaphore == SEMA_NVRAM_UPDATE);
    CHILD_CHECK(rawValue(id("NVER")) == T_NVRAM_VERSION);

    asTask([] {
      // The start-up task writes a header default and asks for it.
      H_DATABASE_bUpdateEverythingU32(id("SMDL"), 592, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      askStore(CMD_ID_WRITE_TO_HEADER, id("SMDL"));
      CHILD_CHECK(rawValue(id("SMDL")) == 592);
      // From then on every change of it is stored at once...
      H_DATABASE_bUpdateValueU32(id("SMDL"), 600, P_NORMAL);
      barrier();
      CHILD_CHECK(rawValue(id("SMDL")) == 600);
      // ...while an ordinary setting waits for the next save.
      H_DATABASE_bUpdateValueU32(id("SLNG"), 4, P_NORMAL);
      barrier();
      CHILD_CHECK(!rawStored(id("SLNG")));
    });
  });
  expectChildPassed(r);
  EXPECT_NE(r.sOutput.find("Revision bits = 0x00000000"), std::string::npos) << r.sOutput;

  EXPECT_EQ(readFile("nvr_statbit.dat").size(), 5836u);
  std::ifstream brightness(root + "/sys/class/backlight/pwm-backlight/brightness");
  std::string text((std::istreambuf_iterator<char>(brightness)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "250");
  unsetenv("SONARHEAD_ROOT");
  fs::remove_all(root);
}

TEST_F(NvramTask, SettingSurvivesARestartAndAPokedValueIsLoaded) {
  expectChildPassed(SUPPORT_runChild([] {
    startUnit();
    asTask([] {
      // The task serves its mailbox once its save timer is started: the
      // start clears the timer's semaphore, and with it a signal given
      // before.
      barrier();
      H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
      H_DATABASE_bUpdateValueU32(id("SLNG"), 5, P_NORMAL);
      // Any task may ask for a save through semaphore 102.
      L_SEMA_Signal(SEMA_NVRAM_UPDATE);
      CHILD_CHECK(SUPPORT_bWaitUntil([] { return rawValue(id("SLNG")) == 5; }, 20000));
    });
  }));
  EXPECT_EQ(rawValue(id("SLNG")), 5u);

  expectChildPassed(SUPPORT_runChild([] {
    startUnit();
    CHILD_CHECK(dbValue(id("SLNG")) == 5);
  }));

  // Set from the shell while the unit is stopped.
  nvpoke("SLNG 7");
  nvpoke("sdbo 0x2");
  expectChildPassed(SUPPORT_runChild([] {
    startUnit();
    CHILD_CHECK(dbValue(id("SLNG")) == 7);
    CHILD_CHECK(dbValue(id("SDBO")) == 2);
    // A default registered by the owning task does not replace it.
    H_DATABASE_bUpdateValueU32(id("SLNG"), 0, P_DEFAULT_SETTING);
    CHILD_CHECK(dbValue(id("SLNG")) == 7);
  }));
}

// Counts the value and status writes of the store.
std::atomic<int> s_nWrites{0};

long countingPwrite(int fd, const void* p, unsigned long n, long offset) {
  s_nWrites.fetch_add(1);
  return pwrite(fd, p, n, offset);
}

// The system's file calls with another write.
H_FILE_OPS withWrite(long (*pfnPwrite)(int, const void*, unsigned long, long)) {
  H_FILE_OPS ops = *H_FILE_pSystemOps();
  ops.pfnPwrite = pfnPwrite;
  return ops;
}

TEST_F(NvramTask, WhatEachSaveWrites) {
  expectChildPassed(SUPPORT_runChild([] {
    startUnit();
    asTask([] {
      // Without a system state nothing is saved.
      H_DATABASE_bUpdateValueU32(id("SLNG"), 3, P_NORMAL);
      saveAndWait();
      CHILD_CHECK(!rawStored(id("SLNG")));

      H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
      saveAndWait();
      CHILD_CHECK(rawValue(id("SLNG")) == 3);

      // Point of sale and burn-in keep only the save-always list.
      for (U32 state : {6u, 2u}) {
        H_DATABASE_bUpdateValueU32(id("CCST"), state, P_NORMAL);
        H_DATABASE_bUpdateValueU32(id("SLNG"), state, P_NORMAL);
        H_DATABASE_bUpdateValueU32(id("SDBO"), 9, P_NORMAL);
        saveAndWait();
        CHILD_CHECK(rawValue(id("SLNG")) == state);
        CHILD_CHECK(!rawStored(id("SDBO")));
      }
      H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
      saveAndWait();
      CHILD_CHECK(rawValue(id("SDBO")) == 9);

      // A single entry on request: 'S' and 'F' only.
      H_DATABASE_bUpdateValueU32(id("SXYZ"), 11, P_NORMAL);
      H_DATABASE_bUpdateValueU32(id("FFST"), 12, P_NORMAL);
      askStore(CMD_ID_WRITE_TO_NVR, id("SXYZ"));
      askStore(CMD_ID_WRITE_TO_NVR, id("FFST"));
      askStore(CMD_ID_WRITE_TO_NVR, id("SNON"));  // not in the database
      CHILD_CHECK(rawValue(id("SXYZ")) == 11);
      CHILD_CHECK(rawValue(id("FFST")) == 12);
      CHILD_CHECK(!rawStored(id("SNON")));

      // A save writes what changed and the header entries, nothing else
      // (each entry is a value write and a status-word write).
      H_DATABASE_bUpdateValueU32(id("SMDL"), 592, P_NORMAL);
      barrier();  // the header entry is stored at once
      static const H_FILE_OPS s_counting = withWrite(countingPwrite);
      H_FILE_vSetOps(&s_counting);
      saveAndWait();
      CHILD_CHECK(s_nWrites.load() == 2);  // "SMDL" only
      H_DATABASE_bUpdateValueU32(id("SDBO"), 10, P_NORMAL);
      saveAndWait();
      CHILD_CHECK(s_nWrites.load() == 6);  // "SMDL" and "SDBO"
      H_FILE_vSetOps(nullptr);

      // Restoring factory defaults keeps the language last saved.
      H_DATABASE_bUpdateValueU32(id("SLNG"), 8, P_NORMAL);
      auto* pReset = newMessage<GENERIC_MESSAGE_HOLDER>(CMD_ID_RESET_POS);
      CHILD_CHECK(ask(pReset));
      H_MEMORY_vFree(pReset);
      CHILD_CHECK(rawValue(id("SLNG")) == 2);  // saved in the burn-in state
      CHILD_CHECK(dbValue(id("SLNG")) == 2);
    });
  }));
}

TEST_F(NvramTask, BlockRequestsAndUnhandledOnes) {
  expectChildPassed(SUPPORT_runChild([] {
    startUnit();
    asTask([] {
      SONAR_DATA_BLOCK sonar{};
      for (U32 i = 0; i < 254; ++i) {
        sonar.data[i] = static_cast<U16>(3 * i + 1);
      }
      auto* pWrite = newMessage<MSG_WRITE_SONAR_DATA>(CMD_ID_WRITE_SONAR_DATA);
      pWrite->pSonarData = &sonar;
      CHILD_CHECK(ask(pWrite) && pWrite->bSuccess);
      H_MEMORY_vFree(pWrite);

      SONAR_DATA_BLOCK back{};
      auto* pRead = newMessage<MSG_READ_SONAR_DATA>(CMD_ID_READ_SONAR_DATA);
      pRead->pSonarData = &back;
      CHILD_CHECK(ask(pRead) && pRead->bSuccess);
      CHILD_CHECK(std::memcmp(back.data, sonar.data, sizeof back.data) == 0);
      pRead->pSonarData = nullptr;  // a request without its block fails safely
      pRead->bSuccess = TRUE;
      CHILD_CHECK(ask(pRead) && !pRead->bSuccess);
      H_MEMORY_vFree(pRead);

      PERSONALIZATION_DATA_BLOCK person{};
      auto* pPersonRead = newMessage<MSG_READ_PERSONALIZED>(CMD_ID_READ_PERSONALIZED);
      pPersonRead->pPersonData = &person;
      CHILD_CHECK(ask(pPersonRead) && !pPersonRead->bSuccess);  // no file yet
      std::memcpy(person.data, "Owner: Sam", 11);
      auto* pPersonWrite = newMessage<MSG_WRITE_PERSONALIZED>(CMD_ID_WRITE_PERSONALIZED);
      pPersonWrite->pPersonData = &person;
      CHILD_CHECK(ask(pPersonWrite) && pPersonWrite->bSuccess);
      PERSONALIZATION_DATA_BLOCK personBack{};
      pPersonRead->pPersonData = &personBack;
      CHILD_CHECK(ask(pPersonRead) && pPersonRead->bSuccess);
      CHILD_CHECK(std::strcmp(reinterpret_cast<char*>(personBack.data), "Owner: Sam") == 0);
      H_MEMORY_vFree(pPersonRead);
      H_MEMORY_vFree(pPersonWrite);

      // 47 and 48 are acknowledged and change nothing.
      for (int cmd : {47, 48}) {
        auto* p = newMessage<MSG_READ_SONAR_DATA>(static_cast<CMD_ID>(cmd));
        p->pSonarData = &back;
        p->bSuccess = 2;
        CHILD_CHECK(ask(p) && p->bSuccess == 2);
        H_MEMORY_vFree(p);
      }

      // A request without acknowledgement is freed by the task.
      auto* pLoose = newMessage<GENERIC_MESSAGE_HOLDER>(static_cast<CMD_ID>(48));
      CHILD_CHECK(L_MBOX_Send(M_NVRAM, &pLoose->Header.msghdr, NORMAL_PRIORITY, 0) == 0);
      barrier();

      // The erase request removes the four files.
      auto* pScratch = newMessage<GENERIC_MESSAGE_HOLDER>(CMD_ID_SCRATCH_NVR);
      CHILD_CHECK(ask(pScratch));
      H_MEMORY_vFree(pScratch);
    });
  }));
  for (const char* z : {"sonar.dat", "personal.dat", "nvr_statbit.dat", "nvr_entries.dat"}) {
    EXPECT_FALSE(fs::exists(storeDir() + "/" + z)) << z;
  }
}

TEST_F(NvramTask, ShutdownSavesAndTheTaskKeepsServing) {
  expectChildPassed(SUPPORT_runChild([] {
    startUnit();
    asTask([] {
      H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
      H_DATABASE_bUpdateValueU32(id("SLNG"), 6, P_NORMAL);
      auto* pShutdown = newMessage<GENERIC_MESSAGE_HOLDER>(CMD_ID_SHUTDOWN);
      CHILD_CHECK(ask(pShutdown));
      H_MEMORY_vFree(pShutdown);
      CHILD_CHECK(rawValue(id("SLNG")) == 6);
      CHILD_CHECK(T_NVRAM_pSaveTimer() == nullptr);

      H_DATABASE_bUpdateValueU32(id("SLNG"), 7, P_NORMAL);
      L_SEMA_Signal(SEMA_NVRAM_UPDATE);
      CHILD_CHECK(SUPPORT_bWaitUntil([] { return rawValue(id("SLNG")) == 7; }, 20000));
    });
  }));
}

// --- stores of another format and stores that cannot say ------------------

void seedOldStore(U32 u32Version) {
  pokeEntry(id("NVER"), u32Version);
  pokeEntry(id("SMDL"), 600);
  pokeEntry(id("SCFO"), 7);
  pokeEntry(id("SLNG"), 3);
  pokeEntry(id("CREV"), 2);
  writeFile("sonar.dat", std::vector<U8>(508, 1));
}

void expectRebuilt() {
  EXPECT_EQ(rawValue(id("NVER")), T_NVRAM_VERSION);
  EXPECT_EQ(rawValue(id("SMDL")), 600u);
  EXPECT_EQ(rawValue(id("SCFO")), 7u);
  EXPECT_FALSE(rawStored(id("SLNG")));
  EXPECT_FALSE(rawStored(id("CREV")));
  EXPECT_FALSE(fs::exists(storeDir() + "/sonar.dat"));
}

TEST_F(NvramTask, StoreOfAnotherVersionKeepsOnlyModelAndConfiguration) {
  seedOldStore(5);
  auto r = SUPPORT_runChild([] {
    startUnit();
    CHILD_CHECK(dbValue(id("SMDL")) == 600);
    CHILD_CHECK(dbValue(id("SCFO")) == 7);
    bool bFound = true;
    dbValue(id("SLNG"), &bFound);
    CHILD_CHECK(!bFound);
  });
  expectChildPassed(r);
  expectRebuilt();
}

// A damaged store is rebuilt keeping the unit header's readable records
// (model, serial number, configuration): the unit is still itself.
TEST_F(NvramTask, DamagedStoreIsMendedOrRebuiltKeepingTheUnitsIdentity) {
  struct Case {
    const char* zWhat;
    void (*damage)();
    const char* zTrace;  // what the start says
    bool bRebuilt;       // the store had to be rebuilt
    bool bCrevKept;      // the hardware revision could still be read
    bool bSlngKept;      // an ordinary setting stays
  };
  const Case cases[] = {
      {"status file cut short",
       [] {
         auto status = readFile("nvr_statbit.dat");
         status.resize(3700);  // still holds the bits of SMDL, SCFO and SENU
         writeFile("nvr_statbit.dat", status);
       },
       "no NVR version number", true, false, false},
      {"version cleared from the shell", [] { nvpoke("-c NVER"); }, "no NVR version number", true, true,
       false},
      {"entries file ends before the version",
       [] {
         auto entries = readFile("nvr_entries.dat");
         entries.resize(46656 * 4);
         writeFile("nvr_entries.dat", entries);
       },
       "records beyond its end given up", false, false, true},
      {"status file with every bit set", [] { writeFile("nvr_statbit.dat", std::vector<U8>(5836, 0xFF)); },
       "impossible bits, store rebuilt", true, true, false},
      {"status file of random bytes",
       [] {
         std::mt19937 random(78);
         auto status = readFile("nvr_statbit.dat");
         for (size_t i = 0; i < 4 * 1400; ++i) status[i] |= static_cast<U8>(random());
         writeFile("nvr_statbit.dat", status);
       },
       "impossible bits, store rebuilt", true, true, false},
      {"an impossible special bit",
       [] {
         auto status = readFile("nvr_statbit.dat");
         status[4 * 1458] |= 0x08;
         writeFile("nvr_statbit.dat", status);
       },
       "impossible bits, store rebuilt", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zWhat);
    SetUp();
    seedOldStore(T_NVRAM_VERSION);
    pokeEntry(id("SENU"), 4711);
    c.damage();
    auto r = SUPPORT_runChild([] { startUnit(); });
    expectChildPassed(r);
    EXPECT_NE(r.sOutput.find(c.zTrace), std::string::npos) << r.sOutput;
    EXPECT_EQ(rawValue(id("NVER")), T_NVRAM_VERSION);
    EXPECT_EQ(rawValue(id("SMDL")), 600u);
    EXPECT_EQ(rawValue(id("SCFO")), 7u);
    EXPECT_EQ(rawValue(id("SENU")), 4711u) << "the serial number survives";
    EXPECT_EQ(rawStored(id("CREV")), c.bCrevKept);
    EXPECT_EQ(rawStored(id("SLNG")), c.bSlngKept);
    // A second start finds a whole store and says nothing of damage.
    const bool bRebuilt = c.bRebuilt;
    auto again = SUPPORT_runChild([bRebuilt] {
      startUnit();
      CHILD_CHECK(dbValue(id("SENU")) == 4711);
      CHILD_CHECK(T_NVRAM_bStoreRebuilt() == FALSE);
      (void)bRebuilt;
    });
    expectChildPassed(again);
    EXPECT_EQ(again.sOutput.find("NVRAM - "), std::string::npos) << again.sOutput;
  }
}

TEST_F(NvramTask, TheRebuildIsReportedAndANonFileInAStorePlaceIsSetAside) {
  seedOldStore(T_NVRAM_VERSION);
  fs::remove(storeDir() + "/nvr_statbit.dat");
  fs::create_directories(storeDir() + "/nvr_statbit.dat/inner");
  auto r = SUPPORT_runChild([] {
    startUnit();
    CHILD_CHECK(T_NVRAM_bStoreRebuilt() == TRUE);
    // The store works again: a setting asked to be stored is stored.
    H_DATABASE_bUpdateEverythingU32(id("SLNG"), 4, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    asTask([] { askStore(CMD_ID_WRITE_TO_NVR, id("SLNG")); });
  });
  expectChildPassed(r);
  EXPECT_NE(r.sOutput.find("nvr_statbit.dat is no plain file"), std::string::npos) << r.sOutput;
  EXPECT_TRUE(fs::is_directory(storeDir() + "/nvr_statbit.dat.bad/inner"));
  EXPECT_EQ(rawValue(id("SLNG")), 4u);
  EXPECT_EQ(rawValue(id("NVER")), T_NVRAM_VERSION);
}

// A power cut in a first start's making of the store can leave the status
// file at its full length with no bit set: nothing was ever saved in it, so
// the start takes it as new and says nothing of damage. A status file cut
// short may have lost saved bits and stays a damaged store.
TEST_F(NvramTask, AStoreWhoseMakingWasCutStartsAsNew) {
  struct Case {
    const char* zWhat;
    size_t nStatusBytes;
    const char* zTrace;
    bool bRebuilt;
  };
  const Case cases[] = {
      {"status file of full length, no bit set", 5836, "no record written, store started as new", false},
      {"status file cut short, no bit set", 3700, "no NVR version number, store rebuilt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    SetUp();
    writeFile("nvr_statbit.dat", std::vector<U8>(c.nStatusBytes, 0));
    writeFile("nvr_entries.dat", {});
    const bool bRebuilt = c.bRebuilt;
    auto r = SUPPORT_runChild([bRebuilt] {
      startUnit();
      CHILD_CHECK((T_NVRAM_bStoreRebuilt() == TRUE) == bRebuilt);
    });
    expectChildPassed(r);
    EXPECT_NE(r.sOutput.find(c.zTrace), std::string::npos) << r.sOutput;
    EXPECT_EQ(rawValue(id("NVER")), T_NVRAM_VERSION);
    // The next start finds a whole store.
    auto again = SUPPORT_runChild([] {
      startUnit();
      CHILD_CHECK(T_NVRAM_bStoreRebuilt() == FALSE);
    });
    expectChildPassed(again);
    EXPECT_EQ(again.sOutput.find("NVRAM - "), std::string::npos) << again.sOutput;
  }
}

TEST_F(NvramTask, FatalErrorsOfTheStart) {
  struct Case {
    const char* zText;
    void (*before)();  // in the child, before the task starts
    bool bNoDirectory;
  };
  const Case cases[] = {
      {"NVR Hardware Failure", [] {}, true},
      {"Somebody else registered the NVR status",
       [] { H_DATABASE_bUpdateValueBoolean(id("CNVR"), TRUE, P_HIGHEST); }, false},
      {"Somebody else registered the NVR Task Maibox",
       [] { H_DATABASE_bUpdateEverythingU32(id("TNVR"), 99, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE); },
       false},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.bNoDirectory) {
      fs::remove_all(storeDir());
      std::ofstream(storeDir()) << "not a directory";
    }
    auto before = c.before;
    auto r = SUPPORT_runChild([before] {
      L_UTILS_vInitKernel();
      H_DATABASE_vInit();
      L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
      L_TASK_vSetTestEntry(NVRTASK, T_NVRAM_vMain);
      before();
      L_TASK_Start(NVRTASK);
      // The fatal error ends the process; reaching the end is a failure.
      SUPPORT_bWaitUntil([] { return false; }, 20000);
      _exit(71);
    });
    EXPECT_TRUE(r.bExited) << c.zText;
    EXPECT_EQ(r.nStatus, 10) << c.zText << r.sOutput;
    EXPECT_NE(r.sOutput.find(c.zText), std::string::npos) << r.sOutput;
    fs::remove_all(storeDir());
  }
}

// --- killed at any instant ----------------------------------------------------

constexpr U32 KILL_ENTRIES = 120;  // spread over four status words

FOURCHARID killEntryId(U32 i) { return H_NVRAM_u32RecordId(1000 + 11 * i); }

U32 killValue(U32 u32Generation, U32 i) { return u32Generation * 1000 + i; }

// In the child: saves generation after generation of KILL_ENTRIES settings,
// from u32First on, announcing each on fdProgress before it is saved.
[[noreturn]] void saveForever(int fdProgress, U32 u32First) {
  startUnit();
  asTask([fdProgress, u32First] {
    H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
    for (U32 g = u32First;; ++g) {
      for (U32 i = 0; i < KILL_ENTRIES; ++i) {
        H_DATABASE_bUpdateValueU32(killEntryId(i), killValue(g, i), P_NORMAL);
      }
      CHILD_CHECK(write(fdProgress, &g, sizeof g) == sizeof g);
      saveAndWait();
    }
  });
  _exit(72);
}

// Every entry holds the value of the last save announced or of the one
// before.
void expectConsistentAfterKill(U32 u32Announced, int round) {
  const RawStore store;
  EXPECT_EQ(store.value(id("NVER")), T_NVRAM_VERSION);
  for (U32 i = 0; i < KILL_ENTRIES; ++i) {
    U32 value = store.value(killEntryId(i));
    EXPECT_TRUE(value == killValue(u32Announced, i) || value == killValue(u32Announced - 1, i))
        << "entry " << i << " holds " << value << " after generation " << u32Announced << " in round "
        << round;
    if (::testing::Test::HasFailure()) {
      break;  // one entry tells the story
    }
  }
}

TEST_F(NvramTask, KilledAtRandomInstantsOfASave) {
  // Each round starts the unit on the store the previous round's kill
  // left, saves on, and is killed at a random instant.
  std::mt19937 random(20261212);
  U32 announced = 0;
  for (int round = 0; round < 20; ++round) {
    const U32 u32First = announced + 1;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDOUT_FILENO);
      saveForever(fds[1], u32First);
    }
    close(fds[1]);
    // Once this round's first save is complete (the second announced),
    // kill at a random instant of the saves that follow.
    while (announced < u32First + 1) {
      pollfd pfd{fds[0], POLLIN, 0};
      ASSERT_EQ(poll(&pfd, 1, 30000), 1) << "no progress in round " << round;
      ASSERT_EQ(read(fds[0], &announced, sizeof announced), static_cast<ssize_t>(sizeof announced));
    }
    std::uniform_int_distribution<int> delay(0, 20000);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    U32 g = 0;
    while (read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g)) {
      announced = g;
    }
    close(fds[0]);
    expectConsistentAfterKill(announced, round);
    if (HasFailure()) {
      break;
    }
  }
}

// Stops the process at its n-th store write, as a kill at that instant would.
std::atomic<int> s_nKillAtWrite{-1};

long killingPwrite(int fd, const void* p, unsigned long n, long offset) {
  if (s_nKillAtWrite.fetch_sub(1) == 0) {
    kill(getpid(), SIGKILL);
  }
  return pwrite(fd, p, n, offset);
}

TEST_F(NvramTask, KilledAtEveryWriteOfARebuild) {
  // The erase and the version write of a rebuild take a handful of writes;
  // stop at each one in turn, then let a later start finish the job.
  for (int n = 0; n < 6; ++n) {
    SetUp();
    seedOldStore(5);
    SUPPORT_runChild([n] {
      static const H_FILE_OPS s_killing = withWrite(killingPwrite);
      H_FILE_vSetOps(&s_killing);
      s_nKillAtWrite = n;
      startUnit();
    });
    EXPECT_EQ(rawValue(id("SMDL")), 600u) << "stopped at write " << n;
    EXPECT_EQ(rawValue(id("SCFO")), 7u) << "stopped at write " << n;
    U32 version = rawValue(id("NVER"));
    if (version == T_NVRAM_VERSION) {
      EXPECT_FALSE(rawStored(id("SLNG"))) << "stopped at write " << n;
    }
    expectChildPassed(SUPPORT_runChild([] {
      startUnit();
      CHILD_CHECK(dbValue(id("SMDL")) == 600);
      CHILD_CHECK(dbValue(id("SCFO")) == 7);
    }));
    expectRebuilt();
  }
}

TEST_F(NvramTask, KilledAtEveryWriteOfASave) {
  for (int n = 0; n < 2 * 8 + 2; ++n) {
    SetUp();
    // A store holding generation 1 of eight entries...
    expectChildPassed(SUPPORT_runChild([] {
      startUnit();
      asTask([] {
        H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
        for (U32 i = 0; i < 8; ++i) {
          H_DATABASE_bUpdateValueU32(killEntryId(i), killValue(1, i), P_NORMAL);
        }
        saveAndWait();
      });
    }));
    // ...then killed at the n-th write of the save of generation 2.
    SUPPORT_runChild([n] {
      startUnit();
      asTask([n] {
        H_DATABASE_bUpdateValueU32(id("CCST"), 3, P_NORMAL);
        for (U32 i = 0; i < 8; ++i) {
          H_DATABASE_bUpdateValueU32(killEntryId(i), killValue(2, i), P_NORMAL);
        }
        static const H_FILE_OPS s_killing = withWrite(killingPwrite);
        barrier();  // the task is idle: its start-up notices are done
        s_nKillAtWrite = n;
        H_FILE_vSetOps(&s_killing);
        saveAndWait();
      });
    });
    const RawStore store;
    EXPECT_EQ(store.value(id("NVER")), T_NVRAM_VERSION);
    for (U32 i = 0; i < 8; ++i) {
      U32 value = store.value(killEntryId(i));
      EXPECT_TRUE(value == killValue(1, i) || value == killValue(2, i))
          << "entry " << i << " holds " << value << " after a stop at write " << n;
    }
  }
}

}  // namespace

}  // namespace test_nvram

#undef CHILD_CHECK
