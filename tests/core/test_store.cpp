#include "core/h_nvram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/h_file.h"
#include "support/exchange.h"

namespace test_store {

namespace {

namespace fs = std::filesystem;

constexpr FOURCHARID id(const char (&z)[5]) { return H_DBIDS_Id(z); }

// The data directory is looked up once per process, so every test of this
// process shares one directory and empties it first.
const std::string& storeDir() {
  static const std::string s_dir = [] {
    char zTemplate[] = "/tmp/sh_store_XXXXXX";
    std::string dir = mkdtemp(zTemplate);
    setenv("VARNOTH_CWD", dir.c_str(), 1);
    return dir;
  }();
  return s_dir;
}

std::string path(const char* zName) { return storeDir() + "/" + zName; }

std::vector<U8> readFile(const char* zName) {
  std::ifstream in(path(zName), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const char* zName, const std::vector<U8>& bytes) {
  std::ofstream out(path(zName), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

U32 le32(const std::vector<U8>& bytes, size_t offset) {
  return static_cast<U32>(bytes.at(offset)) | static_cast<U32>(bytes.at(offset + 1)) << 8 |
         static_cast<U32>(bytes.at(offset + 2)) << 16 | static_cast<U32>(bytes.at(offset + 3)) << 24;
}

void putLe32(std::vector<U8>& bytes, size_t offset, U32 v) {
  if (bytes.size() < offset + 4) {
    bytes.resize(offset + 4, 0);
  }
  for (int i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<U8>(v >> (8 * i));
  }
}

NVR_ENTRY entry(FOURCHARID fcid, U32 value) {
  NVR_ENTRY e{};
  e.id = fcid;
  e.data.u32Val = value;
  return e;
}

bool stored(FOURCHARID fcid, U32* pValue = nullptr) {
  NVR_ENTRY e{};
  e.id = fcid;
  BOOLEAN b = H_NVRAM_bGetItemByID(&e);
  if (pValue != nullptr) {
    *pValue = e.data.u32Val;
  }
  return b != FALSE;
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    H_FILE_vSetOps(nullptr);
    H_NVRAM_vForget();
    fs::remove_all(storeDir());
    fs::create_directory(storeDir());
  }
  void TearDown() override {
    H_FILE_vSetOps(nullptr);
    H_NVRAM_vForget();
  }
};

TEST(StoreLayout, RecordNumbersAndTheirInverse) {
  struct Case {
    FOURCHARID fcid;
    U32 record;
    FOURCHARID back;  // the id the record enumerates as
  };
  const Case cases[] = {
      {id("SLNG"), 28060, id("SLNG")},           {id("S000"), 0, id("S000")},
      {id("SZZZ"), 46655, id("SZZZ")},           {id("Slng"), 0, id("S000")},  // lower case counts as '0'
      {id("SL-G"), 28060 - 23 * 36, id("SL0G")}, {id("NVER"), 46656, id("NVER")},
      {id("CREV"), 46657, id("CREV")},           {id("FFST"), 46658, id("FFST")},
      {id("CCST"), H_NVRAM_NO_RECORD, 0},        {id("FXYZ"), H_NVRAM_NO_RECORD, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(H_NVRAM_u32RecordNumber(c.fcid), c.record) << std::hex << c.fcid;
    if (c.record != H_NVRAM_NO_RECORD) {
      EXPECT_EQ(H_NVRAM_u32RecordId(c.record), c.back) << c.record;
    }
  }
  // An 'S' character above 127 is taken modulo 128.
  EXPECT_EQ(H_NVRAM_u32RecordNumber(id("SLNG") | 0x80u << 24), 28060u);
  EXPECT_EQ(H_NVRAM_u32RecordId(46659), 0xFFFFFFFFu);
}

TEST(StoreLayout, HeaderTable) {
  const char* const azIds[] = {"NVER", "CREV", "SCFO", "SMDL", "SENB", "SENU", "SEDB",
                               "SEDU", "SEIB", "SEIU", "SETB", "SCOM", "SSTD", "SMAC"};
  const UNIT_HEADER_CONTROL* pHeader = H_NVRAM_pHeader();
  for (U32 row = 0; row < H_NVRAM_NUM_HEADER_ROWS; ++row) {
    FOURCHARID expected = H_NVRAM_FREE_HEADER_ID;
    if (row < 14) {
      expected = static_cast<FOURCHARID>(azIds[row][0]) | azIds[row][1] << 8 | azIds[row][2] << 16 |
                 static_cast<FOURCHARID>(azIds[row][3]) << 24;
    }
    EXPECT_EQ(pHeader[row].id, expected) << row;
    EXPECT_FALSE(pHeader[row].bRegistered);
  }
}

TEST_F(Store, SlngLandsAtItsByteAndStatusBit) {
  ASSERT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  NVR_ENTRY e = entry(id("SLNG"), 0x11223344u);
  ASSERT_TRUE(H_NVRAM_bWriteFCID(&e));

  auto entries = readFile("nvr_entries.dat");
  ASSERT_EQ(entries.size(), 112244u);
  EXPECT_EQ(le32(entries, 112240), 0x11223344u);
  auto status = readFile("nvr_statbit.dat");
  ASSERT_EQ(status.size(), 876u * 4 + 4);
  EXPECT_EQ(le32(status, 876 * 4), 1u << 28);

  // The version record completes the status file to its 1459 words.
  NVR_ENTRY version = entry(id("NVER"), 0xFFFFFFF8u);
  ASSERT_TRUE(H_NVRAM_bWriteFCID(&version));
  EXPECT_EQ(readFile("nvr_statbit.dat").size(), 5836u);
  EXPECT_EQ(readFile("nvr_entries.dat").size(), 46656u * 4 + 4);
  EXPECT_EQ(le32(readFile("nvr_statbit.dat"), 1458 * 4), 1u);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);

  // A fresh program reads both back.
  H_NVRAM_vForget();
  U32 value = 0;
  EXPECT_TRUE(stored(id("SLNG"), &value));
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_TRUE(stored(id("NVER"), &value));
  EXPECT_EQ(value, 0xFFFFFFF8u);
}

TEST_F(Store, IdsWithoutRecordAreNeitherWrittenNorRead) {
  NVR_ENTRY seed = entry(id("SLNG"), 3);
  ASSERT_TRUE(H_NVRAM_bWriteFCID(&seed));
  auto entriesBefore = readFile("nvr_entries.dat");
  auto statusBefore = readFile("nvr_statbit.dat");

  for (FOURCHARID fcid : {id("CCST"), id("FXYZ"), id("TNVR")}) {
    NVR_ENTRY e = entry(fcid, 77);
    EXPECT_FALSE(H_NVRAM_bWriteFCID(&e));
    EXPECT_FALSE(stored(fcid));
  }
  EXPECT_EQ(readFile("nvr_entries.dat"), entriesBefore);
  EXPECT_EQ(readFile("nvr_statbit.dat"), statusBefore);

  // A class other than 'F' and 'S' that is no header id is refused
  // without touching the caller's entry; an 'F' id without record reports
  // "not stored".
  NVR_ENTRY other = entry(id("CCST"), 5);
  EXPECT_FALSE(H_NVRAM_bGetItemByID(&other));
  EXPECT_EQ(other.id, id("CCST"));
  EXPECT_EQ(other.data.u32Val, 5u);
  NVR_ENTRY f = entry(id("FXYZ"), 5);
  EXPECT_FALSE(H_NVRAM_bGetItemByID(&f));
  EXPECT_EQ(f.id, 0xFFFFFFFFu);
  EXPECT_EQ(f.data.u32Val, 0xFFFFFFFFu);
}

TEST_F(Store, StatusFileDecidesWhatIsStored) {
  // Values without status bits are not trusted.
  std::vector<U8> entries;
  putLe32(entries, 112240, 9);
  writeFile("nvr_entries.dat", entries);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  EXPECT_FALSE(stored(id("SLNG")));

  // A status file written by another program before the start counts;
  // a short one reads as zeros beyond its end.
  H_NVRAM_vForget();
  std::vector<U8> status;
  putLe32(status, 876 * 4, 1u << 28);
  writeFile("nvr_statbit.dat", status);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);
  U32 value = 0;
  EXPECT_TRUE(stored(id("SLNG"), &value));
  EXPECT_EQ(value, 9u);
  EXPECT_FALSE(stored(id("NVER")));

  // A status bit whose record lies past the end of the entries file.
  H_NVRAM_vForget();
  putLe32(status, 1458 * 4, 1u);
  writeFile("nvr_statbit.dat", status);
  EXPECT_FALSE(stored(id("NVER")));

  // Header rows read through the same rule.
  NVR_ENTRY e{};
  EXPECT_FALSE(H_NVRAM_bReadUnitHeaderEntry(0, &e));  // NVER, unreadable
  EXPECT_EQ(e.id, 0xFFFFFFFFu);
  e = NVR_ENTRY{};
  EXPECT_FALSE(H_NVRAM_bReadUnitHeaderEntry(14, &e));  // a free row
  EXPECT_EQ(e.id, 0xFFFFFFFFu);
  EXPECT_FALSE(H_NVRAM_bReadUnitHeaderEntry(20, &e));
  NVR_ENTRY byNumber{};
  EXPECT_TRUE(H_NVRAM_bGetItemByNumber(28060, &byNumber));
  EXPECT_EQ(byNumber.data.u32Val, 9u);
  EXPECT_FALSE(H_NVRAM_bGetItemByNumber(28061, &byNumber));
  EXPECT_FALSE(H_NVRAM_bGetItemByNumber(46659, &byNumber));
}

TEST_F(Store, EnumerationInRecordOrder) {
  for (auto e : {entry(id("SLNG"), 1), entry(id("NVER"), 0xFFFFFFF8u)}) {
    ASSERT_TRUE(H_NVRAM_bWriteFCID(&e));
  }
  NVR_ENTRY e{};
  ASSERT_TRUE(H_NVRAM_bReadSEntry(0, &e));
  EXPECT_EQ(e.id, id("SLNG"));
  EXPECT_EQ(e.data.u32Val, 1u);
  EXPECT_FALSE(H_NVRAM_bReadSEntry(1, &e));
  ASSERT_TRUE(H_NVRAM_bReadFEntry(0, &e));
  EXPECT_EQ(e.id, id("NVER"));
  EXPECT_FALSE(H_NVRAM_bReadFEntry(1, &e));

  // Several records across words, one of them in bit 31 and one written
  // under a lower-case name, come back in record order.
  H_NVRAM_vForget();
  for (auto w :
       {entry(id("S00V"), 31), entry(id("S000"), 0), entry(id("Sz10"), 36 * 36), entry(id("S00W"), 32),
        entry(id("SZZZ"), 46655), entry(id("FFST"), 7), entry(id("CREV"), 6)}) {
    ASSERT_TRUE(H_NVRAM_bWriteFCID(&w));
  }
  std::vector<std::pair<FOURCHARID, U32>> seen;
  for (U32 i = 0; H_NVRAM_bReadSEntry(i, &e); ++i) {
    seen.emplace_back(e.id, e.data.u32Val);
  }
  const std::vector<std::pair<FOURCHARID, U32>> expected = {{id("S000"), 0},  {id("S00V"), 31},
                                                            {id("S00W"), 32}, {id("S010"), 1296},
                                                            {id("SLNG"), 1},  {id("SZZZ"), 46655}};
  EXPECT_EQ(seen, expected);
  seen.clear();
  for (U32 i = 0; H_NVRAM_bReadFEntry(i, &e); ++i) {
    seen.emplace_back(e.id, e.data.u32Val);
  }
  const std::vector<std::pair<FOURCHARID, U32>> specials = {
      {id("NVER"), 0xFFFFFFF8u}, {id("CREV"), 6}, {id("FFST"), 7}};
  EXPECT_EQ(seen, specials);
}

TEST_F(Store, SonarAndPersonalBlocks) {
  SONAR_DATA_BLOCK sonar{};
  EXPECT_FALSE(H_NVRAM_bReadSonarData(&sonar));  // empty file
  for (U32 i = 0; i < 254; ++i) {
    sonar.data[i] = static_cast<U16>(i * 257 + 1);
  }
  ASSERT_TRUE(H_NVRAM_bWriteSonarData(&sonar));
  auto raw = readFile("sonar.dat");
  ASSERT_EQ(raw.size(), 508u);
  EXPECT_EQ(raw[2], 2u);  // little-endian 258
  EXPECT_EQ(raw[3], 1u);
  SONAR_DATA_BLOCK back{};
  H_NVRAM_vForget();
  ASSERT_TRUE(H_NVRAM_bReadSonarData(&back));
  EXPECT_EQ(0, memcmp(back.data, sonar.data, sizeof sonar.data));

  // A file one byte short is refused.
  H_NVRAM_vForget();
  raw.pop_back();
  writeFile("sonar.dat", raw);
  EXPECT_FALSE(H_NVRAM_bReadSonarData(&back));

  PERSONALIZATION_DATA_BLOCK person{};
  memcpy(person.data, "Skipper Jo", 11);
  ASSERT_TRUE(H_NVRAM_bWritePersonalizationData(&person));
  ASSERT_EQ(readFile("personal.dat").size(), 252u);
  PERSONALIZATION_DATA_BLOCK personBack{};
  ASSERT_TRUE(H_NVRAM_bReadPersonalizationData(&personBack));
  EXPECT_STREQ(reinterpret_cast<const char*>(personBack.data), "Skipper Jo");

  // By index: a bad index fails; writing the status file replaces the cache.
  U8 abByte[1] = {0};
  EXPECT_FALSE(H_NVRAM_bReadBlock(nfCOUNT, abByte, 1));
  std::vector<U8> words(16, 0);
  putLe32(words, 8, 0x5u);
  ASSERT_TRUE(H_NVRAM_bWriteBlock(nfFCID_STATBIT, words.data(), 16));
  NVR_ENTRY s = entry(id("S01A"), 4);  // record 46, word 1: the cache must not wipe word 2
  ASSERT_TRUE(H_NVRAM_bWriteFCID(&s));
  EXPECT_EQ(le32(readFile("nvr_statbit.dat"), 8), 0x5u);
}

TEST_F(Store, ScratchNeedsBothCodes) {
  NVR_ENTRY e = entry(id("SLNG"), 2);
  ASSERT_TRUE(H_NVRAM_bWriteFCID(&e));
  SONAR_DATA_BLOCK sonar{};
  PERSONALIZATION_DATA_BLOCK person{};
  ASSERT_TRUE(H_NVRAM_bWriteSonarData(&sonar));
  ASSERT_TRUE(H_NVRAM_bWritePersonalizationData(&person));
  const char* const azFiles[] = {"sonar.dat", "personal.dat", "nvr_statbit.dat", "nvr_entries.dat"};

  EXPECT_FALSE(H_NVRAM_bScratchNVR(H_NVRAM_SCRATCH_CODE1, 0));
  EXPECT_FALSE(H_NVRAM_bScratchNVR(0, H_NVRAM_SCRATCH_CODE2));
  for (const char* z : azFiles) {
    EXPECT_TRUE(fs::exists(path(z))) << z;
  }
  EXPECT_TRUE(stored(id("SLNG")));

  EXPECT_TRUE(H_NVRAM_bScratchNVR(H_NVRAM_SCRATCH_CODE1, H_NVRAM_SCRATCH_CODE2));
  for (const char* z : azFiles) {
    EXPECT_FALSE(fs::exists(path(z))) << z;
  }
  EXPECT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  EXPECT_FALSE(stored(id("SLNG")));
}

TEST_F(Store, DirectoriesAreSearchableAndExistingOnesKept) {
  const mode_t oldMask = umask(0);
  fs::remove_all(storeDir());
  const char* zRoot = getenv("SONARHEAD_ROOT");
  std::string root = storeDir() + "_root";
  fs::remove_all(root);
  fs::create_directories(root + "/tmp");
  setenv("SONARHEAD_ROOT", root.c_str(), 1);

  EXPECT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  struct stat st {};
  ASSERT_EQ(stat(storeDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(stat((root + "/tmp/varnoth").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // The store's files can be created and found inside it.
  NVR_ENTRY e = entry(id("SLNG"), 1);
  EXPECT_TRUE(H_NVRAM_bWriteFCID(&e));

  H_NVRAM_vForget();
  chmod(storeDir().c_str(), 0700);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);
  ASSERT_EQ(stat(storeDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  if (zRoot != nullptr) {
    setenv("SONARHEAD_ROOT", zRoot, 1);
  } else {
    unsetenv("SONARHEAD_ROOT");
  }
  fs::remove_all(root);
  umask(oldMask);
}

TEST_F(Store, StorePathThatIsNoDirectoryIsAHardwareFailure) {
  fs::remove_all(storeDir());
  std::ofstream(storeDir()) << "x";  // a plain file where the directory belongs
  EXPECT_EQ(H_NVRAM_eInit(), STATE_HARDWARE_FAILURE);
  fs::remove(storeDir());
}

// --- injected file failures ---------------------------------------------

int s_nWritesLeft = -1;     // writes that still succeed; -1 without limit
bool s_bShortRead = false;  // reads return one byte less

long countedPwrite(int fd, const void* p, unsigned long n, long offset) {
  if (s_nWritesLeft == 0) {
    errno = ENOSPC;
    return -1;
  }
  if (s_nWritesLeft > 0) {
    --s_nWritesLeft;
  }
  return pwrite(fd, p, n, offset);
}

long shortPread(int fd, void* p, unsigned long n, long offset) {
  if (s_bShortRead && n == 4) {
    return pread(fd, p, n - 1, offset) > 0 ? 0 : -1;
  }
  return pread(fd, p, n, offset);
}

// The system's calls with the injected write and read.
H_FILE_OPS injectOps() {
  H_FILE_OPS ops = *H_FILE_pSystemOps();
  ops.pfnPread = shortPread;
  ops.pfnPwrite = countedPwrite;
  return ops;
}

const H_FILE_OPS s_injectOps = injectOps();

TEST_F(Store, FailedWritesAndReads) {
  H_FILE_vSetOps(&s_injectOps);
  // The value cannot be written: FALSE, and its status bit stays clear.
  s_nWritesLeft = 0;
  NVR_ENTRY e = entry(id("SLNG"), 4);
  EXPECT_FALSE(H_NVRAM_bWriteFCID(&e));
  s_nWritesLeft = -1;
  EXPECT_FALSE(stored(id("SLNG")));

  // Only the status word fails: reported as success (the cache holds the
  // bit), but a fresh program does not trust the value.
  s_nWritesLeft = 1;
  EXPECT_TRUE(H_NVRAM_bWriteFCID(&e));
  s_nWritesLeft = -1;
  EXPECT_TRUE(stored(id("SLNG")));
  H_NVRAM_vForget();
  EXPECT_FALSE(stored(id("SLNG")));

  // A short read is "not stored".
  EXPECT_TRUE(H_NVRAM_bWriteFCID(&e));
  s_bShortRead = true;
  EXPECT_FALSE(stored(id("SLNG")));
  s_bShortRead = false;

  // A block whose write fails half-way.
  SONAR_DATA_BLOCK sonar{};
  s_nWritesLeft = 0;
  EXPECT_FALSE(H_NVRAM_bWriteSonarData(&sonar));
  s_nWritesLeft = -1;
}

// --- erasing an older format in place -----------------------------------

void seedOldStore() {
  for (auto e : {entry(id("NVER"), 5), entry(id("SMDL"), 592), entry(id("SCFO"), 0xABCDu),
                 entry(id("SLNG"), 3), entry(id("CREV"), 2), entry(id("SBAK"), 9)}) {
    ASSERT_TRUE(H_NVRAM_bWriteFCID(&e));
  }
  SONAR_DATA_BLOCK sonar{};
  ASSERT_TRUE(H_NVRAM_bWriteSonarData(&sonar));
  H_NVRAM_vForget();
}

const FOURCHARID s_aKeep[] = {H_DBIDS_Id("SMDL"), H_DBIDS_Id("SCFO")};

TEST_F(Store, EraseKeepingLeavesOnlyTheKeptRecords) {
  seedOldStore();
  ASSERT_TRUE(H_NVRAM_bEraseKeeping(s_aKeep, 2));
  EXPECT_FALSE(fs::exists(path("sonar.dat")));
  H_NVRAM_vForget();
  U32 value = 0;
  EXPECT_TRUE(stored(id("SMDL"), &value));
  EXPECT_EQ(value, 592u);
  EXPECT_TRUE(stored(id("SCFO"), &value));
  EXPECT_EQ(value, 0xABCDu);
  for (FOURCHARID gone : {id("NVER"), id("SLNG"), id("CREV"), id("SBAK")}) {
    EXPECT_FALSE(stored(gone)) << std::hex << gone;
  }
  EXPECT_EQ(readFile("nvr_statbit.dat").size(), 5836u);
}

TEST_F(Store, EraseKeepingSurvivesAStopAtEveryWrite) {
  // Stop the erase after n writes (a killed process writes nothing more),
  // then start again as a new program would: the kept records are there,
  // and the version is either the old one or unreadable until the erase
  // has run to its end.
  for (int n = 0; n < 8; ++n) {
    SetUp();
    seedOldStore();
    H_FILE_vSetOps(&s_injectOps);
    s_nWritesLeft = n;
    (void)H_NVRAM_bEraseKeeping(s_aKeep, 2);
    s_nWritesLeft = -1;
    H_NVRAM_vForget();
    U32 value = 0;
    EXPECT_TRUE(stored(id("SMDL"), &value)) << n;
    EXPECT_EQ(value, 592u);
    EXPECT_TRUE(stored(id("SCFO"))) << n;
    U32 version = 0;
    if (stored(id("NVER"), &version)) {
      EXPECT_EQ(version, 5u) << n;
    }
    // Running it again finishes the job.
    ASSERT_TRUE(H_NVRAM_bEraseKeeping(s_aKeep, 2));
    H_NVRAM_vForget();
    EXPECT_TRUE(stored(id("SMDL")));
    EXPECT_FALSE(stored(id("SLNG")));
    EXPECT_FALSE(stored(id("NVER")));
  }
}

// The same store written by another build of the unit (scripts/cross-test
// runs this on the host and on the unit's processor, each reading what the
// other wrote): the four files are the same bytes, and each build reads
// the other's values.
struct EXCHANGED {
  char zId[5];
  U32 u32Value;
};
constexpr EXCHANGED s_aExchanged[] = {
    {"S000", 1},          {"SLNG", 3},          {"SBAK", 7},          {"SMDL", 592}, {"SENU", 0x80000001},
    {"SLTZ", 0xFFFFFF88}, {"SZZZ", 0xFFFFFFFF}, {"NVER", 0xFFFFFFF8}, {"CREV", 6},   {"FFST", 0x0102},
};

void writeExchangedStore() {
  for (const EXCHANGED& e : s_aExchanged) {
    NVR_ENTRY w = entry(H_DBIDS_Id(e.zId), e.u32Value);
    ASSERT_TRUE(H_NVRAM_bWriteFCID(&w)) << e.zId;
  }
  SONAR_DATA_BLOCK sonar{};
  for (U32 i = 0; i < 254; ++i) sonar.data[i] = static_cast<U16>(0xA5C3 ^ (i * 0x0101));
  ASSERT_TRUE(H_NVRAM_bWriteSonarData(&sonar));
  PERSONALIZATION_DATA_BLOCK person{};
  for (U32 i = 0; i < 10; ++i) person.data[i] = static_cast<U16>(0x0400 + i);  // wide text
  ASSERT_TRUE(H_NVRAM_bWritePersonalizationData(&person));
  H_NVRAM_vFlashWriteBack();
}

std::map<std::string, std::vector<U8>> storeFiles() {
  std::map<std::string, std::vector<U8>> files;
  for (const char* zName : {"nvr_entries.dat", "nvr_statbit.dat", "sonar.dat", "personal.dat"}) {
    files[zName] = readFile(zName);
  }
  return files;
}

TEST_F(Store, ExchangedWithAnotherBuild) {
  const SUPPORT_EXCHANGE eMode = SUPPORT_eExchange();
  if (eMode == SUPPORT_EXCHANGE::NONE) GTEST_SKIP() << "run by scripts/cross-test";
  writeExchangedStore();
  const auto mine = storeFiles();
  if (eMode == SUPPORT_EXCHANGE::WRITE) {
    SUPPORT_vExchangeWrite("store", mine);
    return;
  }
  const auto theirs = SUPPORT_exchangeRead("store");
  ASSERT_EQ(theirs.size(), mine.size()) << "the other build's store is missing";
  for (const auto& [sName, ab] : mine) EXPECT_TRUE(theirs.at(sName) == ab) << sName << " differs";

  // The other build's files, read by this one as a new program would.
  SetUp();
  for (const auto& [sName, ab] : theirs) writeFile(sName.c_str(), ab);
  ASSERT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);
  for (const EXCHANGED& e : s_aExchanged) {
    U32 u32Value = 0;
    EXPECT_TRUE(stored(H_DBIDS_Id(e.zId), &u32Value)) << e.zId;
    EXPECT_EQ(u32Value, e.u32Value) << e.zId;
  }
  U32 nSeen = 0;
  NVR_ENTRY e{};
  for (U32 i = 0; H_NVRAM_bReadSEntry(i, &e); ++i) ++nSeen;
  EXPECT_EQ(nSeen, 7u) << "the 'S' records written";
  SONAR_DATA_BLOCK sonar{};
  ASSERT_TRUE(H_NVRAM_bReadSonarData(&sonar));
  EXPECT_EQ(sonar.data[253], static_cast<U16>(0xA5C3 ^ (253 * 0x0101)));
  PERSONALIZATION_DATA_BLOCK person{};
  ASSERT_TRUE(H_NVRAM_bReadPersonalizationData(&person));
  EXPECT_EQ(person.data[9], 0x0409);
  EXPECT_EQ(person.data[10], 0);
}

}  // namespace

}  // namespace test_store
