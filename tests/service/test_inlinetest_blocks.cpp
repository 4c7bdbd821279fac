// The factory test's limit blocks: the V3 layout's bytes, storing a block
// through the NVRAM task, and the loader over V3, V1, V2 and empty blocks
// with a stand-in NVRAM task that keeps the stored block in memory.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/t_nvram.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "service/u_inlinetest.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "sonar_store.h"

namespace test_inlinetest_blocks {

SUPPORT_TESTS_START_THREADS();

namespace {

// The database is reset for each test. The NVRAM task is started only by the tests that call
// startNvram, so the write test without it can see the failure path.
class LimitBlocks : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
  static void startNvram() { SONAR_STORE_vStart(); }
};

// A field of a loaded block: its name, the value found, the value wanted.
struct FIELD {
  const char* zName;
  S32 s32Got;
  S32 s32Wanted;
};
// EXPECT rather than ASSERT, so every wrong field is reported, not just the first.
void expectFields(std::initializer_list<FIELD> fields) {
  for (const FIELD& f : fields) EXPECT_EQ(f.s32Got, f.s32Wanted) << f.zName;
}

// The stored block's first 264 bytes are the V3 block v3.
void expectStored(const V3_TEST_PARAMETERS& v3) {
  std::array<U8, 264> expected{};
  U_INLINETEST_vEncodeV3(&v3, expected.data());
  EXPECT_EQ(0, std::memcmp(expected.data(), s_sonarFile.data(), 264));
}

// These helpers write little-endian, low byte first; for example, put32(p, 0x01020304) writes 04
// 03 02 01.
void put16(U8* p, U32 u) {
  p[0] = static_cast<U8>(u);
  p[1] = static_cast<U8>(u >> 8);
}
void put32(U8* p, U32 u) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<U8>(u >> (8 * i));
}
// The float's bit pattern is copied through memcpy and then stored little-endian like any 32-bit
// word.
void putFloat(U8* p, float f) {
  U32 u;
  std::memcpy(&u, &f, 4);
  put32(p, u);
}
// The value is read unsigned, with no sign extension, so a stored -1 reads as 0xFFFF.
U32 get16(const U8* p) { return p[0] | p[1] << 8; }

// The tests take 0xDEADBEEF to mean that the loader published no DBID_STTP value.
U32 fetchSttp() {
  U32 u = 0xDEADBEEF;
  H_DATABASE_bFetchU32(DBID_STTP, &u, nullptr, nullptr);
  return u;
}

// --- the V3 layout ----------------------------------------------------------------

TEST(LimitBlockLayout, V3FieldsSitAtTheirOffsetsLittleEndian) {
  V3_TEST_PARAMETERS v3{};
  v3.u32Version_X10 = 0x01020304;
  v3.s16MaxSpeed = 40;
  v3.s16MinSpeed = -5;
  v3.s16MaxTransducerTemp = 0x1234;
  v3.s16MinVoltage = 100;
  v3.s16MaxCNOvalue = 45;
  v3.u8NumberMMC_Slots = 2;
  v3.u8NumberSonarBeams = 7;
  v3.as16Reserve[5] = 0x0A0B;
  v3.aBeamData[0].s16TransmitFrequency = 200;
  v3.aBeamData[2].s16MinDepth = 3;
  v3.aBeamData[2].s16NoiseFloor = -1;
  v3.aBeamData[7].as16BeamReserve[5] = 0x7F01;
  // The 264 bytes are a 40-byte header followed by 8 beam rows of 28 bytes each: 40 + 8*28 = 264.
  std::array<U8, 264> bytes{};
  U_INLINETEST_vEncodeV3(&v3, bytes.data());

  struct CASE {
    const char* zField;
    U32 u32Offset;
    U32 u32Bytes;
    U32 u32Value;
  };
  // Row r starts at 40 + r*28. For example, row 2's minimum depth sits at 40 + 56 + 10 = 106.
  const CASE aCases[] = {
      {"version", 0, 4, 0x01020304},
      {"maximum speed", 4, 2, 40},
      {"minimum speed", 6, 2, 0xFFFB},
      {"maximum transducer temperature", 8, 2, 0x1234},
      {"minimum voltage", 18, 2, 100},
      {"highest carrier-to-noise", 24, 2, 45},
      {"slot count", 26, 1, 2},
      {"sonar verdicts", 27, 1, 7},
      {"last reserve", 38, 2, 0x0A0B},
      {"row 0 frequency", 40, 2, 200},
      {"row 2 minimum depth", 40 + 2 * 28 + 10, 2, 3},
      {"row 2 noise floor", 40 + 2 * 28 + 14, 2, 0xFFFF},
      {"row 7 last reserve", 40 + 7 * 28 + 26, 2, 0x7F01},
  };
  for (const CASE& c : aCases) {
    U32 u = 0;
    // The field is reassembled little-endian, byte i shifted left by 8*i bits.
    for (U32 i = 0; i < c.u32Bytes; ++i) u |= static_cast<U32>(bytes[c.u32Offset + i]) << (8 * i);
    EXPECT_EQ(u, c.u32Value) << c.zField;
  }
  V3_TEST_PARAMETERS back{};
  U_INLINETEST_vDecodeV3(bytes.data(), &back);
  std::array<U8, 264> again{};
  U_INLINETEST_vEncodeV3(&back, again.data());
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(back.s16MinSpeed, -5);
  EXPECT_EQ(back.aBeamData[2].s16NoiseFloor, -1);
}

TEST(LimitBlockLayout, FinishedRunBlockHoldsTheLimitsThenZeros) {
  V3_TEST_PARAMETERS v3{};
  v3.s16MaxSpeed = 40;
  v3.s16MinSpeed = 5;
  v3.s16MaxVoltage = 15;
  v3.s16MinVoltage = 10;
  SONAR_DATA_BLOCK block;
  // Filling with 0xA5 shows that building the block overwrites every byte, including the zero
  // tail.
  std::memset(&block, 0xA5, sizeof block);
  U_INLINETEST_vBuildSonarBlock(&v3, &block);
  std::array<U8, 508> bytes{};
  U_INLINETEST_vBlockToBytes(&block, bytes.data());
  EXPECT_EQ(get16(&bytes[4]), 40u);
  EXPECT_EQ(get16(&bytes[6]), 5u);
  EXPECT_EQ(get16(&bytes[16]), 15u);
  EXPECT_EQ(get16(&bytes[18]), 10u);
  // ASSERT stops at the first nonzero byte rather than reporting up to 244 failures.
  for (U32 i = 264; i < 508; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// --- storing ------------------------------------------------------------------------

TEST_F(LimitBlocks, WriteWithoutTheNvramTaskFailsAndSendsNothing) {
  // No NVRAM task has published its mailbox, so the write must fail without counting a write.
  SONAR_DATA_BLOCK block{};
  EXPECT_EQ(U_INLINETEST_bWriteSonarData(&block), FALSE);
  EXPECT_EQ(s_nSonarWrites, 0);
}

TEST_F(LimitBlocks, WriteHandsTheBlockToTheNvramTask) {
  startNvram();
  SONAR_DATA_BLOCK block{};
  // data[0] lands low byte first at bytes 0 and 1. data[253] is the last 16-bit word, landing at
  // bytes 506 and 507 of the 508.
  block.data[0] = 0x1234;
  block.data[253] = 0xBEEF;
  EXPECT_EQ(U_INLINETEST_bWriteSonarData(&block), TRUE);
  EXPECT_EQ(s_nSonarWrites, 1);
  EXPECT_EQ(s_sonarFile[0], 0x34);
  EXPECT_EQ(s_sonarFile[1], 0x12);
  EXPECT_EQ(s_sonarFile[506], 0xEF);
  EXPECT_EQ(s_sonarFile[507], 0xBE);
}

// --- the loader ---------------------------------------------------------------------

TEST_F(LimitBlocks, LoaderTakesAV3BlockAsItIsAndWritesNothing) {
  startNvram();
  V3_TEST_PARAMETERS stored{};
  stored.u32Version_X10 = 30;
  stored.s16MaxSpeed = 40;
  stored.aBeamData[3].s16MaxDepth = 120;
  U_INLINETEST_vEncodeV3(&stored, s_sonarFile.data());
  // The loader must ignore everything past the V3 block's 264 bytes.
  s_sonarFile[300] = 0x55;  // beyond the V3 block: not looked at
  V3_TEST_PARAMETERS v3{};
  U_INLINETEST_vLoadTestParametersUserTest(&v3);
  expectStored(v3);
  EXPECT_EQ(s_nSonarWrites, 0);
  // A block already in V3 form is neither rewritten nor marked.
  EXPECT_EQ(fetchSttp(), 0xDEADBEEFu);
}

// A V1 block: 5 beams, the frequencies of rows 0-4, speed limits and the
// battery limits; zero from byte 301 on.
void fillV1() {
  s_sonarFile.fill(0);
  put32(&s_sonarFile[0], 5);
  put32(&s_sonarFile[4], 6);
  put32(&s_sonarFile[8], 5);
  const U32 au32Freq[] = {50, 200, 83, 455, 800};
  for (U32 i = 0; i < 5; ++i) {
    put32(&s_sonarFile[8 + 4 + 4 * i], au32Freq[i]);
    put32(&s_sonarFile[8 + 24 + 4 * i], 10 + i);  // minimum depth
    // 70000 does not fit in 16 bits; its low 16 bits, 70000 & 0xFFFF = 4464, are what the
    // converted row keeps.
    put32(&s_sonarFile[8 + 104 + 4 * i], 70000);  // noise floor: its low 16 bits stay
  }
  putFloat(&s_sonarFile[252], 1.5f);   // minimum speed
  putFloat(&s_sonarFile[256], 40.2f);  // maximum speed
  putFloat(&s_sonarFile[276], 10.9f);  // minimum battery
  putFloat(&s_sonarFile[280], 15.0f);  // maximum battery
  put16(&s_sonarFile[300], 0x0001);    // contrast: byte 300 is the last one written
}

TEST_F(LimitBlocks, LoaderConvertsAV1BlockStoresItAndMarksThePass) {
  startNvram();
  fillV1();
  // What the caller's block held where the conversion does not write, and
  // stale values where it does.
  V3_TEST_PARAMETERS v3{};
  v3.u8NumberMMC_Slots = 9;
  v3.as16Reserve[0] = 77;
  v3.aBeamData[1].s16RecieverNumber = 4;
  v3.s16MaxPaddleWheelTemp = 99;
  v3.s16SatelliteNo = 12;
  v3.aBeamData[6].s16TransmitFrequency = 333;
  v3.aBeamData[0].s16Bandwidth = 8;
  U_INLINETEST_vLoadTestParametersUserTest(&v3);

  // Rows 0 and 1 come back swapped: the stored frequencies 50 and 200 read as 200 and 50, and
  // minimum depths 10 and 11 read as 11 and 10. Rows 5 to 7 read 0 because the block gives only 5
  // beams.
  const S16 as16Freq[] = {200, 50, 83, 455, 800, 0, 0, 0};
  const S16 as16MinDepth[] = {11, 10, 12, 13, 14, 0, 0, 0};
  for (U32 i = 0; i < 8; ++i) {
    EXPECT_EQ(v3.aBeamData[i].s16TransmitFrequency, as16Freq[i]) << "row " << i;
    EXPECT_EQ(v3.aBeamData[i].s16MinDepth, as16MinDepth[i]) << "row " << i;
    EXPECT_EQ(v3.aBeamData[i].s16NoiseFloor, i < 5 ? static_cast<S16>(70000 & 0xFFFF) : 0) << "row " << i;
    EXPECT_EQ(v3.aBeamData[i].s16Bandwidth, 0) << "row " << i;
  }
  // Fractions are dropped from the float limits: 1.5 becomes 1, 40.2 becomes 40, and 10.9 becomes
  // 10. The battery limits become the voltage limits, and the version becomes 30.
  expectFields({
      {"version", static_cast<S32>(v3.u32Version_X10), 30},
      {"beam count", v3.u8NumberSonarBeams, 5},
      {"maximum speed", v3.s16MaxSpeed, 40},
      {"minimum speed", v3.s16MinSpeed, 1},
      {"maximum voltage", v3.s16MaxVoltage, 15},
      {"minimum voltage", v3.s16MinVoltage, 10},
      // Fields a V1 block does not have read 0, not what memory held.
      {"speed-port temperature", v3.s16MaxPaddleWheelTemp, 0},
      {"satellites", v3.s16SatelliteNo, 0},
      {"carrier-to-noise", v3.s16MaxCNOvalue, 0},
      // Fields the conversion does not write keep the caller's values.
      {"slot count", v3.u8NumberMMC_Slots, 9},
      {"reserve", v3.as16Reserve[0], 77},
      {"receiver of row 1", v3.aBeamData[1].s16RecieverNumber, 4},
  });
  // The converted block is written back exactly once, and its V3 part equals what the caller
  // received.
  EXPECT_EQ(s_nSonarWrites, 1);
  expectStored(v3);
  EXPECT_EQ(get16(&s_sonarFile[300]), 1u) << "the rest of the block stays as read";
  // The pass is marked by publishing DBID_STTP with this value.
  EXPECT_EQ(fetchSttp(), 0x40020BF7u);
}

TEST_F(LimitBlocks, LoaderConvertsAV2Block) {
  startNvram();
  s_sonarFile.fill(0);
  put32(&s_sonarFile[0], 8);
  for (U32 i = 0; i < 8; ++i) put32(&s_sonarFile[8 + 4 + 4 * i], 100 + i);
  put32(&s_sonarFile[8 + 132 + 4 * 7], 900);  // maximum peak return of row 7
  const struct {
    U32 u32Offset;
    float f;
  } aLimits[] = {{396, -3.7f}, {400, 12.9f}, {408, 30.0f}, {404, 10.0f}, {464, -0.9f}, {468, 25.99f}};
  for (const auto& l : aLimits) putFloat(&s_sonarFile[l.u32Offset], l.f);
  // A NaN minimum battery must yield 0 for the minimum voltage, not an arbitrary conversion.
  putFloat(&s_sonarFile[420], std::nanf(""));  // minimum battery: no number
  s_sonarFile[448] = 45;                       // highest carrier-to-noise
  s_sonarFile[449] = 20;
  s_sonarFile[450] = 6;
  // The single bandwidth byte is applied to every one of the 8 rows.
  s_sonarFile[472] = 3;  // bandwidth, the last byte written
  V3_TEST_PARAMETERS v3{};
  U_INLINETEST_vLoadTestParametersUserTest(&v3);

  expectFields({
      {"version", static_cast<S32>(v3.u32Version_X10), 30},
      {"beam count", v3.u8NumberSonarBeams, 8},
      {"maximum speed", v3.s16MaxSpeed, 12},
      {"minimum speed", v3.s16MinSpeed, -3},
      {"maximum transducer temperature", v3.s16MaxTransducerTemp, 30},
      {"minimum transducer temperature", v3.s16MinTransducerTemp, 10},
      {"maximum speed-port temperature", v3.s16MaxPaddleWheelTemp, 25},
      {"minimum speed-port temperature", v3.s16MinPaddleWheelTemp, 0},
      {"minimum voltage: no number", v3.s16MinVoltage, 0},
      {"highest carrier-to-noise", v3.s16MaxCNOvalue, 45},
      {"lowest carrier-to-noise", v3.s16MinCNOvalue, 20},
      {"satellites", v3.s16SatelliteNo, 6},
      {"row 7 maximum signal", v3.aBeamData[7].s16MaxSignalLevel, 900},
  });
  for (U32 i = 0; i < 8; ++i) {
    EXPECT_EQ(v3.aBeamData[i].s16TransmitFrequency, static_cast<S16>(100 + i)) << "row " << i;
    EXPECT_EQ(v3.aBeamData[i].s16Bandwidth, 3) << "row " << i;
  }
  EXPECT_EQ(s_nSonarWrites, 1);
  expectStored(v3);
  EXPECT_EQ(fetchSttp(), 0x40020BF7u);
}

TEST_F(LimitBlocks, LoaderFindsNoRecordInAnEmptyBlock) {
  startNvram();
  s_sonarFile.fill(0);
  V3_TEST_PARAMETERS v3;
  // Pre-filling with 0x5A makes the loader's zeroing visible. memcmp covers the whole struct, so
  // every byte must read 0 afterwards.
  std::memset(&v3, 0x5A, sizeof v3);
  U_INLINETEST_vLoadTestParametersUserTest(&v3);
  std::array<U8, sizeof v3> zero{};
  EXPECT_EQ(0, std::memcmp(&v3, zero.data(), sizeof v3));
  EXPECT_EQ(s_nSonarWrites, 0);
  // An empty block is neither stored nor marked.
  EXPECT_EQ(fetchSttp(), 0xDEADBEEFu);
}

}  // namespace

}  // namespace test_inlinetest_blocks
