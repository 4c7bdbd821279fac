// Grey-scale tables: the 2-D ramp between the sensitivity's clips, the
// white line, the bottom black, the gain, the side-scan ramp with its
// contrast curves, the dynamic 1200 kHz clips, and settings past the
// menus' ranges.
#include <gtest/gtest.h>

#include <array>

#include "core/h_database.h"
#include "graphics/color.h"
#include "sonarview/s_grayscale.h"
#include "support/db_support.h"

namespace test_grayscale {

namespace {

// Fixture for the grey-scale tests: each test starts from the database set up by
// DB_SUPPORT_vSetUp, with SSTS at 1 and STVG at TRUE, so the 2-D tests run in the mode the STVG
// comment calls Clear Mode unless a test switches STVG off.
class GrayScale : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    // The table holds only a pointer to its levels, so every rebuild writes the per-amplitude
    // levels into m_levels, where the tests read them. It must be set before the first build.
    m_table.ps32IndexTable = m_levels.data();
    set("SSTS", 1);
    set("STVG", TRUE);  // "Clear Mode"
  }
  // The char(&)[5] parameter accepts only a four-letter literal plus its terminator. The value is
  // written at P_NORMAL and marked never stale.
  static void set(const char (&z)[5], U32 v) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Every build passes a fixed 10 as the fourth argument and 0 as the last; only sensitivity,
  // gamma, mode and white-line level vary between calls.
  void build(U8 u8Sensitivity, U8 u8Gamma = 20, POST_PROCESS_MODE eMode = POST_PROCESS_NONE,
             U32 u32WhiteLine = 140) {
    S_GRAYSCALE_vRecalulateGrayScaleTable(&m_table, u8Sensitivity, u8Gamma, 10, eMode, u32WhiteLine, 0);
  }
  GRAYSCALE_TABLE m_table{};
  std::array<S32, 256> m_levels{};
};

TEST_F(GrayScale, ClearModeRampRunsBetweenTheSensitivitysClips) {
  // The ramp's midpoint 83 lies halfway between the clips 43 and 123 and maps to level 16 of
  // 0..31. Amplitudes at or below 43 get 0, those at or above 123 get 31.
  build(10);  // lower 43, upper 123
  for (const auto& [amplitude, level] :
       {std::pair{0, 0}, {1, 0}, {2, 0}, {43, 0}, {83, 16}, {123, 31}, {255, 31}, {42, 0}, {124, 31}}) {
    EXPECT_EQ(m_levels[amplitude], level) << amplitude;
    EXPECT_EQ(m_table.acColor[amplitude], COLOR(gCOLOR_pcolColorTable[level])) << amplitude;
  }
  // Besides the sampled points, the levels must never fall as the amplitude rises.
  for (int i = 1; i < 256; ++i) EXPECT_GE(m_levels[i], m_levels[i - 1]) << i;
}

TEST_F(GrayScale, MaxModeAtSensitivity20ClipsAt0And80) {
  set("STVG", FALSE);
  build(20);
  // Straight between 0 and 80: the middle, 40, is level 16.
  for (const auto& [amplitude, level] : {std::pair{39, 15}, {40, 16}, {41, 16}, {79, 31}, {77, 30}}) {
    EXPECT_EQ(m_levels[amplitude], level) << amplitude;
  }
}

// Amplitude 139 stays on the ramp at level 31. From the white-line level 140 up, every amplitude
// takes colour 35 and level 0.
TEST_F(GrayScale, WhiteLineFromItsLevelUp) {
  build(10, 20, POST_PROCESS_WHITE_LINE, 140);
  const COLOR white = gCOLOR_pcolColorTable[35];
  EXPECT_EQ(m_levels[139], 31);
  EXPECT_NE(m_table.acColor[139], white);
  for (int i = 140; i < 256; ++i) {
    EXPECT_EQ(m_table.acColor[i], white) << i;
    EXPECT_EQ(m_levels[i], 0) << i;
  }
  // A level past the amplitudes (the menu's top, 256) marks none.
  build(10, 20, POST_PROCESS_WHITE_LINE, 256);
  EXPECT_EQ(m_levels[255], 31);
  EXPECT_EQ(m_table.acColor[255], COLOR(gCOLOR_pcolColorTable[31]));
}

// Categorize maps each sample through the table. From the bottom start, 300 here, it writes colour
// 32 and level 0. A start of 0 or of the full 480 blacks nothing, so index 479 keeps amplitude
// 100's colour.
TEST_F(GrayScale, BottomBlackFromItsStartAndGainWithinTheAmplitudes) {
  build(10, 20, POST_PROCESS_BOTTOM_BLACK);
  std::array<U8, 480> samples;
  samples.fill(100);
  std::array<COLOR, 480> colours{};
  std::array<S32, 480> levels{};
  const COLOR black = gCOLOR_pcolColorTable[32];
  S_GRAYSCALE_vCategorize(samples.data(), colours.data(), levels.data(), 480, &m_table, 300, 0);
  EXPECT_EQ(colours[299], m_table.acColor[100]);
  EXPECT_EQ(levels[299], m_levels[100]);
  for (int i = 300; i < 480; ++i) {
    EXPECT_EQ(colours[i], black) << i;
    EXPECT_EQ(levels[i], 0) << i;
  }
  for (U32 start : {0u, 480u}) {
    S_GRAYSCALE_vCategorize(samples.data(), colours.data(), levels.data(), 480, &m_table, start, 0);
    EXPECT_EQ(colours[479], m_table.acColor[100]) << start;
  }
  // The gain is added to the sample and clamped to 0..255 before the lookup: 250+10 gives 255,
  // 5-10 gives 0, 100-10 gives 90.
  const struct {
    U8 sample;
    S8 gain;
    U8 amplitude;
  } gains[] = {{250, 10, 255}, {0, 10, 0}, {5, -10, 0}, {100, -10, 90}, {100, 0, 100}};
  for (const auto& g : gains) {
    COLOR c = 0;
    S32 level = -1;
    S_GRAYSCALE_vCategorize(&g.sample, &c, &level, 1, &m_table, 0, g.gain);
    EXPECT_EQ(c, m_table.acColor[g.amplitude]) << int(g.sample) << " " << int(g.gain);
    EXPECT_EQ(level, m_levels[g.amplitude]);
  }
}

// Side-scan levels run from 31 at the lower clip 20 down to 0 at the upper clip 220, with colour
// 200+level. With contrast 10, the middle amplitude 120 maps to level 16.
TEST_F(GrayScale, SideScanRampAndItsContrastCurves) {
  std::array<COLOR, 256> colours{};
  std::array<S32, 256> levels{};
  const struct {
    U8 contrast;
    int amplitude;
    S32 level;
  } cases[] = {
      {10, 20, 31}, {10, 220, 0},  {10, 120, 16}, {10, 21, 31}, {10, 219, 1},
      {20, 21, 31}, {20, 120, 15}, {20, 219, 0},                              // the arc-tangent curve
      {0, 118, 16}, {0, 119, 15},  {0, 141, 14},  {0, 200, 9},  {0, 21, 29},  // the thresholds
  };
  for (const auto& c : cases) {
    S_GRAYSCALE_vCreateSideScanTable(colours.data(), levels.data(), 20, 220, 10, c.contrast);
    EXPECT_EQ(levels[c.amplitude], c.level) << "contrast " << int(c.contrast) << " amplitude " << c.amplitude;
    EXPECT_EQ(colours[c.amplitude], COLOR(gCOLOR_pcolColorTable[200 + c.level]));
  }
  // The gamma knee keeps the levels within the ramp whatever the gamma.
  for (U8 gamma : {0, 5, 15, 40, 255}) {
    S_GRAYSCALE_vCreateSideScanTable(colours.data(), levels.data(), 20, 220, gamma, 10);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(levels[i] >= 0 && levels[i] <= 31) << int(gamma) << " " << i;
  }
}

// LE must never rise along a row or down the sensitivities. Traced through UE row 0: 252 up to
// column 18, then 56 steps of -2 reach 252-112 = 140 at column 74. Row 30: 165 up to column 8,
// then 32 steps of -2 give 101, a step to 100, then 33 steps of -1 give 67.
TEST_F(GrayScale, DynamicClipsHoldEveryGivenFigure) {
  const auto& LE = s_u8FVSensitivity1200KhzLE_DS;
  const auto& UE = s_u8FVSensitivity1200KhzUE_DS;
  EXPECT_EQ(LE[0][0], 95);
  EXPECT_EQ(LE[0][74], 60);
  EXPECT_EQ(LE[15][0], 40);
  EXPECT_EQ(LE[15][74], 19);
  EXPECT_EQ(LE[30][0], 20);
  EXPECT_EQ(LE[30][74], 4);
  for (U32 s = 0; s < 31; ++s) {
    for (U32 j = 0; j < 75; ++j) {
      if (j > 0) {
        EXPECT_LE(LE[s][j], LE[s][j - 1]) << s << " " << j;
      }
      if (s > 0) {
        EXPECT_LE(LE[s][j], LE[s - 1][j]) << s << " " << j;
      }
    }
  }
  for (U32 j = 0; j <= 18; ++j) {
    EXPECT_EQ(UE[0][j], 252);
    EXPECT_EQ(UE[15][j], 222);
  }
  for (U32 j = 19; j < 75; ++j) {
    EXPECT_EQ(UE[0][j], UE[0][j - 1] - 2) << j;
    EXPECT_EQ(UE[15][j], UE[15][j - 1] - 2) << j;
  }
  EXPECT_EQ(UE[0][74], 140);
  EXPECT_EQ(UE[15][74], 110);
  for (U32 j = 0; j <= 8; ++j) EXPECT_EQ(UE[30][j], 165);
  for (U32 j = 9; j <= 40; ++j) EXPECT_EQ(UE[30][j], UE[30][j - 1] - 2) << j;
  EXPECT_EQ(UE[30][41], 100);
  for (U32 j = 42; j < 75; ++j) EXPECT_EQ(UE[30][j], UE[30][j - 1] - 1) << j;
  EXPECT_EQ(UE[30][74], 67);
  EXPECT_EQ(s_u8KWSensitivity1200KhzLE_DS, LE);
  EXPECT_EQ(s_u8KWSensitivity1200KhzUE_DS, UE);
}

// Settings past the menus' ranges: equal clips (a sensitivity of 30 or
// more) and a gamma steep enough to overflow give levels in range, never a
// converted infinite or undefined value.
TEST_F(GrayScale, EqualClipsAndSteepGammaStayWithinTheLevels) {
  // For each of the sensitivities 30, 60 and 255, amplitude 2 and below give level 0 and 3 and
  // above give 31.
  for (U8 s : {30, 60, 255}) {
    build(s);
    EXPECT_EQ(m_levels[2], 0) << int(s);
    EXPECT_EQ(m_levels[3], 31) << int(s) << ": everything above the clips at 0";
  }
  // With both clips at 100, the ramp collapses: 99 gives 0, 100 gives 16 and 101 gives 31.
  S_GRAYSCALE_vCreateGrayScaleTableContrast(m_table.acColor, m_levels.data(), 100, 100, 20);
  EXPECT_EQ(m_levels[99], 0);
  EXPECT_EQ(m_levels[100], 16);
  EXPECT_EQ(m_levels[101], 31);
  // At gamma 255 the Clear Mode ramp becomes a step at the midpoint 83 of 43..123.
  build(10, 255);
  EXPECT_EQ(m_levels[82], 0);
  EXPECT_EQ(m_levels[83], 16);
  EXPECT_EQ(m_levels[84], 31);
}

// The clip lookups take a frequency id, a sensitivity and a generation. A sensitivity of 200, past
// the table, reads its last row.
TEST_F(GrayScale, SideScanClipsByFrequencyAndGeneration) {
  const FOURCHARID F5 = H_DBIDS_Id("SSF5");
  const FOURCHARID F1 = H_DBIDS_Id("SSF1");
  const FOURCHARID F4 = H_DBIDS_Id("SSF4");
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityLE(F5, 0, 0), 38);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityLE(F5, 0, 1), 75);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityUE(F5, 10, 2), 224);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityUE(F5, 11, 2), 200);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityUE(F1, 30, 1), 80);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityLE(F4, 13, 0), 66);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityLE(F4, 13, 1), 75);
  EXPECT_EQ(S_GRAYSCALE_pu8GetSSSensitivityLE(F4, 200, 0), 4) << "past the table: its last row";
  // The rebuild applies the same rule: flags 3 with "SFVF" on 800 kHz at
  // sensitivity 0 takes the second generation's 75 and 250.
  set("SFVF", F5);
  S_GRAYSCALE_vRecalulateGrayScaleTable(&m_table, 0, 10, 10, POST_PROCESS_SIDESCAN, 0, 3);
  EXPECT_EQ(m_levels[75], 31);
  EXPECT_EQ(m_levels[250], 0);
  EXPECT_EQ(m_levels[249], 1);
}

// The direct rebuild stores the mode. At clips 20 and 220 it gives level 16 at 120 and colour 200,
// level 0, at the upper clip 220.
TEST_F(GrayScale, TheDirectRebuildTakesExplicitClips) {
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&m_table, POST_PROCESS_SIDESCAN, 20, 220, 0);
  EXPECT_EQ(m_table.ePostProcessMode, POST_PROCESS_SIDESCAN);
  EXPECT_EQ(m_levels[120], 16);
  EXPECT_EQ(m_table.acColor[220], COLOR(gCOLOR_pcolColorTable[200]));
  // The 2-D ramp at gamma 20 between the clips, white from 100 up.
  S_GRAYSCALE_vRecalulateGrayScaleTableDirect(&m_table, POST_PROCESS_WHITE_LINE, 43, 123, 100);
  EXPECT_EQ(m_levels[83], 16);
  EXPECT_EQ(m_levels[99], 22);
  EXPECT_EQ(m_levels[100], 0);
  EXPECT_EQ(m_table.acColor[100], COLOR(gCOLOR_pcolColorTable[35]));
}

}  // namespace

}  // namespace test_grayscale
