// The sonar simulator's player on recordings written byte by byte into a
// scratch root: order, looping, the live position, and recordings that are
// missing, empty, cut short or corrupt.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iterator>
#include <span>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "sonar/s_synthsim.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/paths.h"

namespace test_synthsim {

namespace {

using Bytes = std::vector<U8>;

void be32(Bytes& b, U32 v) {
  for (int k = 3; k >= 0; --k) b.push_back(static_cast<U8>(v >> (8 * k)));
}

// One record: its header as the format lays it out, then n samples of the
// value fill (at most the count given, for records cut short).
Bytes record(U8 u8Beam, U32 u32Samples, U32 u32Period, U8 u8Fill, size_t nSamplesWritten = SIZE_MAX) {
  Bytes b;
  b.push_back(u8Beam);
  be32(b, u8Beam == 0 ? 83000 : 200000);
  be32(b, 0x11111111);  // longitude and latitude, replaced by the live ones
  be32(b, 0x22222222);
  b.push_back(7);  // cycles
  b.push_back(3);  // power
  be32(b, u32Samples);
  be32(b, u32Period);
  const size_t n = std::min<size_t>(u32Samples, nSamplesWritten);
  b.insert(b.end(), n, u8Fill);
  return b;
}

class SonarPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    S_SYNTHSIM_vClose();
    // The root comes with the unit's own recording: each test writes its own.
    std::remove(m_root.file(S_SYNTHSIM_zDataFile()).c_str());
    std::remove(m_root.file(S_SYNTHSIM_zIndexFile()).c_str());
    m_raw.assign(T_N_PING_MAX_SAMPLES + 1, 0xEE);
    m_ping.pu8RawSonarData = m_raw.data();
  }
  void TearDown() override { S_SYNTHSIM_vClose(); }

  // Writes the data file of the records and an index of their offsets
  // (plus any extra entries).
  void write(const std::vector<Bytes>& records, const std::vector<U32>& extra = {}) {
    Bytes data;
    Bytes index;
    for (const Bytes& r : records) {
      be32(index, static_cast<U32>(data.size()));
      data.insert(data.end(), r.begin(), r.end());
    }
    for (U32 u32Offset : extra) be32(index, u32Offset);
    writeFile(S_SYNTHSIM_zDataFile(), data);
    writeFile(S_SYNTHSIM_zIndexFile(), index);
  }
  void writeFile(const char* zUnitPath, const Bytes& bytes) {
    std::ofstream(m_root.file(zUnitPath), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Plays one ping into a descriptor marked unfilled; its sample count, or
  // 0 when nothing was played.
  U32 play() {
    m_ping.u32NumberOfSamples = 0;
    m_ping.Beam = 77;
    S_SYNTHSIM_fSynthesizeReturn(&m_ping);
    // Nothing is ever written past the 33,000 samples.
    EXPECT_EQ(m_raw[T_N_PING_MAX_SAMPLES], 0xEE);
    return m_ping.u32NumberOfSamples;
  }

  SUPPORT_ScratchRoot m_root;
  std::vector<U8> m_raw;
  PING_DESCRIPTOR m_ping{};
};

TEST_F(SonarPlayer, RecordsPlayInOrderAndLoopEachWithItsBeam) {
  write({record(1, 100, 26, 10), record(0, 200, 26, 20), record(1, 2000, 26, 30)});
  const std::array<U32, 7> au32Samples = {100, 200, 2000, 100, 200, 2000, 100};
  const std::array<BEAM, 7> aBeams = {1, 0, 1, 1, 0, 1, 1};
  for (size_t k = 0; k < au32Samples.size(); ++k) {
    ASSERT_EQ(play(), au32Samples[k]) << k;
    EXPECT_EQ(m_ping.Beam, aBeams[k]) << k;
    EXPECT_EQ(m_ping.u32SamplePeriodMicroSeconds, 26u);
    EXPECT_EQ(m_ping.u32TransmitFrequencyHertz, aBeams[k] == 0 ? 83000u : 200000u);
    EXPECT_EQ(m_ping.u8TransmitCycles, 7);
    EXPECT_EQ(m_ping.u8TransmitPower, 3);
    EXPECT_FALSE(m_ping.bSimulated);
    EXPECT_EQ(m_raw[0], 10 * (k % 3 + 1));
    EXPECT_EQ(m_raw[au32Samples[k] - 1], 10 * (k % 3 + 1));
  }
}

TEST_F(SonarPlayer, PlayedPingTakesTheLivePosition) {
  write({record(1, 100, 26, 10)});
  ASSERT_EQ(play(), 100u);
  EXPECT_FALSE(m_ping.Location.bPositionValid);
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 1234567, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_EQ(play(), 100u);
  EXPECT_FALSE(m_ping.Location.bPositionValid);  // the longitude is still missing
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, -7654321, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_EQ(play(), 100u);
  EXPECT_TRUE(m_ping.Location.bPositionValid);
  EXPECT_EQ(m_ping.Location.s32LatitudeMM, 1234567);
  EXPECT_EQ(m_ping.Location.s32LongitudeMM, -7654321);
}

TEST_F(SonarPlayer, RecordsThatCannotPlayAreSkipped) {
  const Bytes good = record(1, 300, 26, 50);
  struct CASE {
    const char* zWhat;
    Bytes bad;
  };
  for (const CASE& c : {
           CASE{"beam 5", record(5, 100, 26, 1)},
           CASE{"33,001 samples", record(1, 33001, 26, 1)},
           CASE{"period 0", record(1, 100, 0, 1)},
           CASE{"period 256", record(1, 100, 256, 1)},
           CASE{"samples cut short", record(1, 100, 26, 1, 99)},
           CASE{"header cut short", Bytes{1, 0, 3}},
       }) {
    SetUp();
    // The bad record between two good ones; the last one is cut short only
    // where that is the case.
    write({good, c.bad});
    EXPECT_EQ(play(), 300u) << c.zWhat;
    EXPECT_EQ(play(), 300u) << c.zWhat;  // the bad one skipped, the loop back
    EXPECT_EQ(m_ping.Beam, 1) << c.zWhat;
  }
}

TEST_F(SonarPlayer, NothingPlayableLeavesTheDescriptorAndReturns) {
  struct CASE {
    const char* zWhat;
    std::vector<Bytes> records;
    std::vector<U32> extra;
  };
  for (const CASE& c : {
           CASE{"empty index", {}, {}},
           CASE{"every record bad", {record(5, 10, 26, 1), record(1, 40000, 26, 1), record(1, 10, 0, 1)}, {}},
           CASE{"offsets past the end", {}, {1000, 2000, 0xFFFFFFFF}},
       }) {
    SetUp();
    write(c.records, c.extra);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(play(), 0u) << c.zWhat;
      EXPECT_EQ(m_ping.Beam, 77) << c.zWhat;
    }
  }
  // Garbage: whatever it holds, every call returns.
  SetUp();
  Bytes garbage(5000);
  U32 x = 99;
  for (U8& b : garbage) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<U8>(x >> 24);
  }
  writeFile(S_SYNTHSIM_zDataFile(), garbage);
  writeFile(S_SYNTHSIM_zIndexFile(), Bytes(garbage.begin(), garbage.begin() + 400));
  for (int k = 0; k < 50; ++k) EXPECT_LE(play(), T_N_PING_MAX_SAMPLES);
}

TEST_F(SonarPlayer, OffsetPastTheEndRestartsFromTheFirstRecord) {
  write({record(1, 100, 26, 10), record(0, 200, 26, 20)}, {1u << 20});
  EXPECT_EQ(play(), 100u);
  EXPECT_EQ(play(), 200u);
  EXPECT_EQ(play(), 100u);  // the third entry lies past the data
  EXPECT_EQ(play(), 200u);
}

TEST_F(SonarPlayer, MissingFilesAreLookedForAgain) {
  EXPECT_EQ(play(), 0u);  // neither file
  // The data file alone: nothing, until its index comes.
  Bytes data = record(1, 100, 26, 10);
  writeFile(S_SYNTHSIM_zDataFile(), data);
  std::remove(m_root.file(S_SYNTHSIM_zIndexFile()).c_str());
  EXPECT_EQ(play(), 0u);
  EXPECT_EQ(play(), 0u);
  writeFile(S_SYNTHSIM_zIndexFile(), Bytes{0, 0, 0, 0});
  EXPECT_EQ(play(), 100u);
}

TEST_F(SonarPlayer, IceModelPlaysTheIceRecording) {
  write({record(1, 100, 26, 10)});  // the open-water pair
  H_DATABASE_bUpdateEverythingU32(DBID_SMDL, 600, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_STREQ(S_SYNTHSIM_zDataFile(), "/usr/varnoth/SONARSIM/2D_ICE.SON");
  EXPECT_STREQ(S_SYNTHSIM_zIndexFile(), "/usr/varnoth/SONARSIM/2D_ICE.IDX");
  write({record(0, 250, 26, 40)});  // the ice pair
  EXPECT_EQ(play(), 250u);
  EXPECT_EQ(m_raw[0], 40);
}

}  // namespace

namespace {

Bytes readAll(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SonarRecordings, GeneratorWritesTheCommittedPairsByteForByte) {
  char acDir[] = "/tmp/sonarsim-test-XXXXXX";
  ASSERT_NE(mkdtemp(acDir), nullptr);
  const std::string sDir = acDir;
  for (const char* zPair : {"200_83", "2D_ICE"}) {
    const std::string sCommand =
        std::string(SUPPORT_zProgram("sonarsim_record")) + " " + sDir + " " + zPair + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(sCommand.c_str()), 0) << zPair;
    for (const char* zExt : {".SON", ".IDX", ".txt"}) {
      const Bytes made = readAll(sDir + "/" + zPair + zExt);
      const Bytes kept = readAll(std::string(SUPPORT_zSourceDir()) + "/data/sonarsim/" + zPair + zExt);
      EXPECT_FALSE(made.empty()) << zPair << zExt;
      EXPECT_TRUE(made == kept) << zPair << zExt;
      std::remove((sDir + "/" + zPair + zExt).c_str());
    }
    // Each pair loops at least 60 s of pings in at most 4 MB: the player
    // sleeps each record's listening time in whole milliseconds.
    const Bytes data = readAll(std::string(SUPPORT_zSourceDir()) + "/data/sonarsim/" + zPair + ".SON");
    const Bytes index = readAll(std::string(SUPPORT_zSourceDir()) + "/data/sonarsim/" + zPair + ".IDX");
    EXPECT_LE(data.size() + index.size(), 4u * 1024 * 1024) << zPair;
    U32 u32Millis = 0;
    for (size_t k = 0; k + 4 <= index.size(); k += 4) {
      const U32 u32Offset = S_SYNTHSIM_u32GetBe32(std::span<const U8, 4>(index.data() + k, 4));
      ASSERT_LE(u32Offset + S_SYNTHSIM_HEADER_BYTES, data.size());
      const S_SYNTHSIM_RECORD_HEADER h =
          S_SYNTHSIM_sGetHeader(std::span<const U8, S_SYNTHSIM_HEADER_BYTES>(data.data() + u32Offset, 23));
      EXPECT_EQ(h.u8Beam, (k / 4) % 2) << zPair << " " << k / 4;
      u32Millis += h.u32Samples * h.u32SamplePeriodMicroSeconds / 1000;
    }
    EXPECT_GE(u32Millis, 60000u) << zPair;
  }
  rmdir(acDir);
}

}  // namespace

}  // namespace test_synthsim
