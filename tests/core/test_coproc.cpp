// The co-processor driver: receive sizes, the raw device path, the analogue
// readings and missing devices.
#include "platform/h_coproc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "kernel/l_clock.h"
#include "kernel/l_utils.h"
#include "platform/hs_coproc.h"
#include "support/coproc_command.h"
#include "support/db_support.h"
#include "support/scratch_root.h"

namespace test_coproc {

namespace {

namespace fs = std::filesystem;

// AnalogueReadingsArePublishedTimesSixteen shows the mapping: /dev/ainput0 feeds "AD05",
// /dev/ainput1 feeds "AD00" and /dev/ainput2 feeds "AD02".
constexpr FOURCHARID ID_AD05 = H_DBIDS_Id("AD05");
constexpr FOURCHARID ID_AD00 = H_DBIDS_Id("AD00");
constexpr FOURCHARID ID_AD02 = H_DBIDS_Id("AD02");

class Coproc : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    // opt_noadc is global and some tests set it to TRUE, so each test starts with the analogue
    // inputs enabled.
    opt_noadc = FALSE;
  }

  void put(const char* zUnitPath, const std::string& sText) {
    std::ofstream(m_root.file(zUnitPath)) << sText;
  }
  void removeDevice(const char* zUnitPath) { fs::remove(m_root.file(zUnitPath)); }

  // The entry's value, or -1 when it holds none.
  long long entry(FOURCHARID id) {
    U32 u32 = 0;
    // A U32 always fits in long long, so -1 cannot be mistaken for a stored value.
    return H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr) ? static_cast<long long>(u32) : -1;
  }

  // Moves the millisecond tick on by the analogue readings' interval and
  // a little more, so that the next refresh reads again.
  void passInterval() {
    // The offset is set and not added to, so the member accumulates it. 600 ms is past the 500 ms
    // gap between analogue reads.
    m_u64TickOffset += 600;
    L_CLOCK_vSetTickOffset(m_u64TickOffset);
  }

  S32 send(const SUPPORT_TX_COMMAND& command) {
    // The command goes into the shared non-cached block, and 247 bytes of it are sent.
    std::copy(command.begin(), command.end(), gpu8NonCachedDataBlock);
    return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 247, SEND_TO_COPROC);
  }
  // Asks for the whole 99251-byte buffer. The driver cuts the request to the size the sent
  // commands announce, and HS_COPROC_nLastReadRequest reports the size it used.
  S32 receive() { return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 99251, RECEIVE_FROM_COPROC); }

  SUPPORT_ScratchRoot m_root;
  U64 m_u64TickOffset = 0;
};

TEST_F(Coproc, ReceiveSizeFollowsTheCommandsSent) {
  H_COPROC_vInitialize();
  ASSERT_TRUE(H_COPROC_bCoprocessorReady());
  ASSERT_NE(gpu8NonCachedDataBlock, nullptr);
  const SUPPORT_TX_COMMAND idle = SUPPORT_makeTxCommand({});

  // Before any command the receive asks for nothing and comes back at once.
  EXPECT_EQ(receive(), 0);
  EXPECT_EQ(HS_COPROC_nLastReadRequest(), 0u);

  struct Step {
    const char* zWhat;
    SUPPORT_TX_COMMAND command;
    S32 s32Sent;    // result of the send
    size_t nAsked;  // bytes the next receive asks for
  };
  // The size is 3 * (largest samples + largest noise) + 45. The second step keeps noise 40 from
  // the first: 3 * (500 + 40) + 45 = 1665. 33100 samples with 50 noise give 99495, which is cut to
  // 99251; after that the noise stays at 50, giving 3 * (100 + 50) + 45.
  const Step steps[] = {
      {"largest samples and noise of the sequences",
       SUPPORT_makeTxCommand({{.u16Samples = 1000, .u16Noise = 0}, {.u16Samples = 1200, .u16Noise = 40}}),
       247, 3 * (1200 + 40) + 45},
      {"noise never falls below a count sent before",
       SUPPORT_makeTxCommand({{.u16Samples = 500, .u16Noise = 0}}), 247, 1665},
      {"no sequence: sent, size kept", idle, 247, 1665},
      {"seven sequences: not sent, size kept", SUPPORT_makeTxCommand({{.u16Samples = 100}}, 7), -1, 1665},
      {"255 sequences: not sent, size kept", SUPPORT_makeTxCommand({{.u16Samples = 100}}, 255), -1, 1665},
      {"a block larger than the buffer is cut to the buffer",
       SUPPORT_makeTxCommand({{.u16Samples = 33100, .u16Noise = 50}}), 247, 99251},
      {"noise stays at the largest count sent", SUPPORT_makeTxCommand({{.u16Samples = 100, .u16Noise = 0}}),
       247, 3 * (100 + 50) + 45},
      {"the largest counts", SUPPORT_makeTxCommand({{.u16Samples = 65535, .u16Noise = 65535}}), 247, 99251},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.zWhat);
    EXPECT_EQ(send(step.command), step.s32Sent);
    // A command with no sequence stops the pinging, so the receive asks
    // for the size without waiting for a ping.
    EXPECT_EQ(send(idle), 247);
    EXPECT_EQ(receive(), 0);
    EXPECT_EQ(HS_COPROC_nLastReadRequest(), step.nAsked);
  }
}

TEST_F(Coproc, RawDevicePassesCommandsAndBlocksUnchanged) {
  // A FIFO in the device's place: the test plays the co-processor.
  removeDevice("/dev/sonar0");
  ASSERT_EQ(mkfifo(m_root.file("/dev/sonar0").c_str(), 0600), 0);
  // O_RDWR holds both ends of the FIFO open, so neither this open nor the driver's writes block.
  // O_NONBLOCK makes an empty read fail with EAGAIN instead of waiting.
  const int peer = open(m_root.file("/dev/sonar0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(peer, 0);
  H_COPROC_vInitialize();
  ASSERT_TRUE(H_COPROC_bCoprocessorReady());

  const SUPPORT_TX_COMMAND command = SUPPORT_makeTxCommand({{.u16Samples = 1200, .u16Noise = 40}});
  EXPECT_EQ(send(command), 247);
  std::array<U8, 300> au8Seen{};
  EXPECT_EQ(read(peer, au8Seen.data(), au8Seen.size()), 247);
  EXPECT_TRUE(std::equal(command.begin(), command.end(), au8Seen.begin()));

  EXPECT_EQ(send(SUPPORT_makeTxCommand({{.u16Samples = 100}}, 7)), -1);
  // errno is cleared so that the EAGAIN checked below comes from this read.
  errno = 0;
  EXPECT_EQ(read(peer, au8Seen.data(), au8Seen.size()), -1) << "a refused command reached the device";
  EXPECT_EQ(errno, EAGAIN);

  // A receive of 8 bytes or fewer is no ping and leaves the analogue
  // readings alone; one of 9 bytes refreshes them, at most every 500 ms.
  const std::array<U8, 9> au8Block = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(write(peer, au8Block.data(), 8), 8);
  EXPECT_EQ(receive(), 8);
  EXPECT_TRUE(std::equal(au8Block.begin(), au8Block.begin() + 8, gpu8NonCachedDataBlock));
  EXPECT_EQ(entry(ID_AD05), -1);

  ASSERT_EQ(write(peer, au8Block.data(), 9), 9);
  EXPECT_EQ(receive(), 9);
  // 2096 is the scratch root's content of /dev/ainput0, published times 16.
  EXPECT_EQ(entry(ID_AD05), 2096 * 16);

  put("/dev/ainput0", "2000\n");
  ASSERT_EQ(write(peer, au8Block.data(), 9), 9);
  EXPECT_EQ(receive(), 9);
  // The file now reads 2000, but the last read was under 500 ms ago, so the old value stays.
  EXPECT_EQ(entry(ID_AD05), 2096 * 16) << "read again within 500 ms";

  passInterval();
  ASSERT_EQ(write(peer, au8Block.data(), 9), 9);
  EXPECT_EQ(receive(), 9);
  EXPECT_EQ(entry(ID_AD05), 2000 * 16);
  close(peer);
}

TEST_F(Coproc, AnalogueReadingsArePublishedTimesSixteen) {
  put("/dev/ainput0", "2096");
  // A leading space and a trailing newline are accepted around the number.
  put("/dev/ainput1", " 2360\n");
  put("/dev/ainput2", "100\n");
  H_COPROC_vInitialize();
  H_COPROC_vReadAdcInputs();

  EXPECT_EQ(entry(ID_AD05), 2096 * 16);
  EXPECT_EQ(entry(ID_AD00), 2360 * 16);
  EXPECT_EQ(entry(ID_AD02), 100 * 16);
  for (FOURCHARID id : {ID_AD05, ID_AD00, ID_AD02}) {
    DB_ATTRIBUTES attributes{};
    BOOLEAN bValid = FALSE;
    ASSERT_TRUE(H_DATABASE_bFetch(id, nullptr, &bValid, &attributes));
    EXPECT_TRUE(bValid);
    EXPECT_EQ(attributes.DataType, D_UNKNOWN);
    EXPECT_EQ(attributes.u32TimeOut, 4000u);
    EXPECT_EQ(attributes.ppcText, nullptr);
    // Written at P_NORMAL: a fresh reading turns away a weaker writer.
    EXPECT_TRUE(H_DATABASE_bUpdateValueU32(id, 7, P_NORMAL + 1));
  }
}

TEST_F(Coproc, FailedAnalogueReadKeepsTheLastGoodValue) {
  put("/dev/ainput2", "not a number");  // never read well
  H_COPROC_vInitialize();
  H_COPROC_vReadAdcInputs();
  // ainput0 and ainput1 still hold the scratch root's readings, so those entries are published
  // while "AD02" is not.
  EXPECT_EQ(entry(ID_AD05), 2096 * 16);
  EXPECT_EQ(entry(ID_AD02), -1) << "an input never read well must not publish a reading of 0";

  // Each text is rejected: empty, a bare newline, letters, 70000 (above the 65535 accepted below),
  // trailing letters, a negative number and a value far too long.
  for (const char* zBad : {"", "\n", "abc", "70000", "12x", "-5", "99999999999999999999999999999999999"}) {
    SCOPED_TRACE(std::string("file holds \"") + zBad + "\"");
    put("/dev/ainput0", zBad);
    // The interval passes before each read, so a value that stays the same shows the rejection and
    // not the 500 ms gate.
    passInterval();
    H_COPROC_vReadAdcInputs();
    EXPECT_EQ(entry(ID_AD05), 2096 * 16);
    EXPECT_EQ(entry(ID_AD00), 2360 * 16);
  }
  put("/dev/ainput0", "65535");
  put("/dev/ainput2", "0");
  passInterval();
  H_COPROC_vReadAdcInputs();
  EXPECT_EQ(entry(ID_AD05), 65535 * 16);
  EXPECT_EQ(entry(ID_AD02), 0);
}

TEST_F(Coproc, TimeToTheNextReadingFollowsTheInterval) {
  H_COPROC_vInitialize();
  EXPECT_EQ(H_COPROC_u32MilliSecondsToAdcReading(), 0u) << "none taken yet";
  const U64 u64Before = L_CLOCK_qwGetTimeInMillis();
  H_COPROC_vReadAdcInputs();
  const U32 u32Left = H_COPROC_u32MilliSecondsToAdcReading();
  const U64 u64Took = L_CLOCK_qwGetTimeInMillis() - u64Before;
  EXPECT_LE(u32Left, 500u);
  // The tick may move between the read and the query, so the time left plus the time taken must
  // still reach about 500.
  EXPECT_GE(u32Left + u64Took, 499u);  // the millisecond tick may turn once
  m_u64TickOffset += 300;
  L_CLOCK_vSetTickOffset(m_u64TickOffset);
  // 300 ms have passed since the read, so at most 200 ms are left.
  EXPECT_LE(H_COPROC_u32MilliSecondsToAdcReading(), 200u);
  passInterval();
  EXPECT_EQ(H_COPROC_u32MilliSecondsToAdcReading(), 0u);
  opt_noadc = TRUE;
  EXPECT_EQ(H_COPROC_u32MilliSecondsToAdcReading(), UINT32_MAX) << "switched off: never due";
}

// The descriptors of this process that lead to the file.
int openCount(const std::string& sPath) {
  int n = 0;
  // read_symlink takes an error_code so that a descriptor closed during the walk, such as the
  // iterator's own directory, does not throw.
  for (const auto& link : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(link.path(), ec) == sPath) {
      ++n;
    }
  }
  return n;
}

TEST_F(Coproc, NoAdcOpensTheInputsButNeverReadsThem) {
  opt_noadc = TRUE;
  H_COPROC_vInitialize();
  for (const char* zPath : {"/dev/ainput0", "/dev/ainput1", "/dev/ainput2"}) {
    // canonical resolves links in the scratch path so that it matches the target /proc reports.
    EXPECT_EQ(openCount(fs::canonical(m_root.file(zPath)).string()), 1) << zPath;
  }
  H_COPROC_vReadAdcInputs();
  // The inputs are open, but with opt_noadc set no reading is ever published.
  EXPECT_EQ(entry(ID_AD05), -1);
  EXPECT_EQ(entry(ID_AD00), -1);
  EXPECT_EQ(entry(ID_AD02), -1);
}

TEST_F(Coproc, SecondInitialisationOpensOnlyWhatWasMissing) {
  removeDevice("/dev/sonar0");
  H_COPROC_vInitialize();
  U8* const pBuffer = gpu8NonCachedDataBlock;
  ASSERT_NE(pBuffer, nullptr);
  EXPECT_FALSE(H_COPROC_bCoprocessorReady());

  put("/dev/sonar0", "depth 12\n");
  H_COPROC_vInitialize();
  EXPECT_TRUE(H_COPROC_bCoprocessorReady());
  EXPECT_EQ(gpu8NonCachedDataBlock, pBuffer) << "the transfer buffer is allocated once";
  // The second initialisation leaves the devices already open alone, so each file still has
  // exactly one descriptor.
  for (const char* zPath : {"/dev/sonar0", "/dev/ainput0", "/dev/ainput1", "/dev/ainput2"}) {
    EXPECT_EQ(openCount(fs::canonical(m_root.file(zPath)).string()), 1) << zPath;
  }
}

TEST_F(Coproc, OtherDirectionsFail) {
  H_COPROC_vInitialize();
  ASSERT_TRUE(H_COPROC_bCoprocessorReady());
  // Only SEND_TO_COPROC and RECEIVE_FROM_COPROC are accepted; any other value fails with -1.
  for (S32 s32Direction : {0, 3, -1, 255}) {
    EXPECT_EQ(
        H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 247, static_cast<COPROC_DATA_DIRECTION>(s32Direction)),
        -1)
        << s32Direction;
  }
}

// Which devices are missing when the driver starts, and what it does then.
struct MISSING {
  const char* zName;
  std::vector<const char*> missing;
  bool bReady;      // the co-processor counts as ready
  int nTraceLines;  // "Could not open adc input" lines
};

// gtest prints the case by its name instead of by the struct's raw bytes.
void PrintTo(const MISSING& m, std::ostream* pOut) { *pOut << m.zName; }

class CoprocMissing : public Coproc, public ::testing::WithParamInterface<MISSING> {};

TEST_P(CoprocMissing, TakesTheMissingDevicePath) {
  const MISSING& m = GetParam();
  for (const char* zPath : m.missing) {
    removeDevice(zPath);
  }
  testing::internal::CaptureStdout();
  H_COPROC_vInitialize();
  const std::string sTrace = testing::internal::GetCapturedStdout();

  int nLines = 0;
  const std::string sLine = "H_COPROC_vInitialize(): Could not open adc input dev files, disabling adc input";
  // Searching again from i + 1 counts each trace line once; the expected counts give one line for
  // each missing analogue input.
  for (size_t i = sTrace.find(sLine); i != std::string::npos; i = sTrace.find(sLine, i + 1)) {
    ++nLines;
  }
  EXPECT_EQ(nLines, m.nTraceLines) << sTrace;
  // Any missing analogue input turns off all three, so in the "water" case "AD05" is also -1 even
  // though /dev/ainput0 exists.
  EXPECT_EQ(opt_noadc, m.nTraceLines > 0 ? TRUE : FALSE);
  // Readiness depends only on /dev/sonar0, so missing analogue inputs still count as ready.
  EXPECT_EQ(H_COPROC_bCoprocessorReady(), m.bReady ? TRUE : FALSE);

  const S32 s32Expected = m.bReady ? 247 : -1;
  EXPECT_EQ(send(SUPPORT_makeTxCommand({{.u16Samples = 40}})), s32Expected);
  if (!m.bReady) {
    EXPECT_EQ(receive(), -1);
  }
  passInterval();
  H_COPROC_vReadAdcInputs();
  EXPECT_EQ(entry(ID_AD05), m.nTraceLines > 0 ? -1 : 2096 * 16);
}

// The generator names each instance after zName, so a failure reports "none", "sonar", "water" or
// "all".
INSTANTIATE_TEST_SUITE_P(
    Devices, CoprocMissing,
    ::testing::Values(MISSING{"none", {}, true, 0}, MISSING{"sonar", {"/dev/sonar0"}, false, 0},
                      MISSING{"water", {"/dev/ainput1"}, true, 1},
                      MISSING{
                          "all", {"/dev/sonar0", "/dev/ainput0", "/dev/ainput1", "/dev/ainput2"}, false, 3}),
    [](const ::testing::TestParamInfo<MISSING>& info) { return std::string(info.param.zName); });

}  // namespace

}  // namespace test_coproc
