// Grey-scale tables and the categorisation of sample columns.
#include "sonarview/s_grayscale.h"

#include <algorithm>
#include <cmath>

#include "core/h_database.h"
#include "graphics/color.h"

namespace {

// Ids built at compile time by H_DBIDS_Id. "SSTS" and "STVG" are read to pick the 2-D clips.
// "SKWF" and "SFVF" hold a frequency entry that is then compared with "SSF1", "SSF4" and "SSF5".
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_STVG = H_DBIDS_Id("STVG");
constexpr FOURCHARID ID_SSF1 = H_DBIDS_Id("SSF1");
constexpr FOURCHARID ID_SSF4 = H_DBIDS_Id("SSF4");
constexpr FOURCHARID ID_SSF5 = H_DBIDS_Id("SSF5");
constexpr FOURCHARID ID_SKWF = H_DBIDS_Id("SKWF");
constexpr FOURCHARID ID_SFVF = H_DBIDS_Id("SFVF");

// The 2-D ramp adds its level 0-31 to slot 0. The side-scan ramp adds its level to slot 200, so it
// uses slots 200-231, and level 0 there is the highest amplitude.
constexpr U32 SLOT_BELOW_BOTTOM = 32;
constexpr U32 SLOT_WHITE_LINE = 35;
constexpr U32 SLOT_SIDESCAN_STRONGEST = 200;
// TOP_LEVEL is the highest level either ramp writes. SENSITIVITIES is the length of each
// one-dimensional clip table, covering sensitivities 0-30.
constexpr S32 TOP_LEVEL = 31;
constexpr U32 SENSITIVITIES = 31;

using SENSITIVITY_TABLE = std::array<U8, SENSITIVITIES>;

// Twelve equal entries for the sensitivities 0-11, then one per step.
constexpr SENSITIVITY_TABLE twelveThen(U8 u8First, std::array<U8, 19> rest) {
  // Example: twelveThen(80, {73, ..., 4}) gives t[0] to t[11] = 80, t[12] = 73 and t[30] = 4.
  SENSITIVITY_TABLE t{};
  for (U32 i = 0; i < 12; ++i) t[i] = u8First;
  for (U32 i = 0; i < 19; ++i) t[12 + i] = rest[i];
  return t;
}

// Each table maps a sensitivity 0-30 to the lower (LE) or upper (UE) clip of the side-scan ramp.
// In these figures both clips mostly fall as the sensitivity rises, so weaker amplitudes reach the
// strong end of the ramp.
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzLE =
    twelveThen(80, {73, 66, 60, 55, 50, 45, 40, 35, 30, 25, 22, 20, 18, 16, 14, 12, 10, 8, 4});
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzUE = twelveThen(
    255, {250, 245, 240, 235, 230, 225, 220, 215, 210, 200, 190, 180, 170, 160, 150, 140, 130, 115, 100});
// The second-generation tables give a separate figure at every sensitivity instead of twelve equal
// ones. The bGen2 tests below decide when they are read instead of the first tables.
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzLE_Gen2 = {
    140, 135, 130, 125, 120, 115, 110, 105, 100, 95, 90, 85, 80, 75, 70, 65,
    60,  55,  50,  48,  46,  40,  35,  30,  25,  20, 16, 14, 12, 10, 8};
constexpr SENSITIVITY_TABLE s_u8Sensitivity455KhzUE_Gen2 = {
    255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 244, 243, 244, 240, 239,
    238, 237, 236, 235, 234, 230, 225, 220, 210, 200, 190, 180, 170, 160, 150};
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzLE =
    twelveThen(38, {35, 32, 29, 26, 23, 22, 21, 20, 19, 18, 17, 16, 14, 12, 10, 8, 6, 4, 2});
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzUE = twelveThen(
    200, {195, 190, 185, 180, 175, 170, 165, 160, 155, 150, 140, 130, 120, 110, 100, 90, 80, 70, 60});
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzLE_Gen2 = {75, 70, 65, 60, 55, 50, 48, 46, 44, 42, 40,
                                                            38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18,
                                                            16, 14, 12, 10, 9,  8,  7,  6,  5};
constexpr SENSITIVITY_TABLE s_u8Sensitivity800KhzUE_Gen2 = {
    250, 245, 240, 238, 236, 234, 232, 230, 228, 226, 224, 222, 220, 215, 210, 205,
    200, 195, 190, 185, 180, 170, 160, 150, 140, 130, 120, 110, 100, 90,  80};
constexpr SENSITIVITY_TABLE s_u8Sensitivity1200KhzLE =
    twelveThen(45, {40, 35, 30, 25, 23, 21, 19, 17, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5});
constexpr SENSITIVITY_TABLE s_u8Sensitivity1200KhzUE = twelveThen(
    220, {215, 210, 205, 200, 195, 190, 185, 180, 175, 170, 160, 150, 140, 130, 120, 110, 100, 90, 80});

// The dynamic 1200 kHz clips are drawn from three rows of figures: the
// sensitivities 0, 15 and 30. Along a row the lower clip falls straight
// from its first to its last figure; the upper clip holds, then falls two a
// step (the last step to 100 of row 30 only one) and, in row 30, one a step
// after index 41. The rows between take the straight line between their two
// neighbours of figures, rounded to the nearest whole value.
constexpr U32 DS_LAST = S_GRAYSCALE_DS_INDEXES - 1;

// Example: row 15 at j = 37 gives 40 - 21 * 37 / 74 = 29.5, which dynamicTable rounds to 30.
constexpr double lowerClipOfRow(U32 u32Row, U32 j) {
  const double first = u32Row == 0 ? 95.0 : u32Row == 15 ? 40.0 : 20.0;
  const double last = u32Row == 0 ? 60.0 : u32Row == 15 ? 19.0 : 4.0;
  return first - (first - last) * static_cast<double>(j) / DS_LAST;
}

// Any row other than 0 and 15 takes the row-30 figures. Traced for row 30: j = 40 gives max(101,
// 100) = 101, j = 41 gives 100, j = 42 gives 99 and j = 74 gives 67. Row 0 at j = 74 gives 252 -
// 112 = 140.
constexpr double upperClipOfRow(U32 u32Row, U32 j) {
  const double dj = static_cast<double>(j);
  if (u32Row == 0) return j <= 18 ? 252.0 : 252.0 - 2.0 * (dj - 18.0);
  if (u32Row == 15) return j <= 18 ? 222.0 : 222.0 - 2.0 * (dj - 18.0);
  if (j <= 8) return 165.0;
  if (j <= 41) return std::max(165.0 - 2.0 * (dj - 8.0), 100.0);
  return 100.0 - (dj - 41.0);
}

// Rows 0-14 blend the figures of rows 0 and 15, and rows 15-30 blend those of rows 15 and 30, with
// weight w = (s - low) / 15. Row 15 and row 30 therefore reproduce their own figures exactly.
// Example, lower clip at s = 5, j = 0: 95 + (40 - 95) * 5 / 15 = 76.67, stored as 77. Every figure
// is positive, so adding 0.5 before the cast rounds to the nearest value.
template <typename ROW_FIGURES>
constexpr S_GRAYSCALE_DS_TABLE dynamicTable(ROW_FIGURES figures) {
  S_GRAYSCALE_DS_TABLE t{};
  for (U32 s = 0; s < S_GRAYSCALE_DS_ROWS; ++s) {
    const U32 u32Low = s < 15 ? 0 : 15;
    const double w = static_cast<double>(s - u32Low) / 15.0;
    for (U32 j = 0; j < S_GRAYSCALE_DS_INDEXES; ++j) {
      const double v = figures(u32Low, j) + (figures(u32Low + 15, j) - figures(u32Low, j)) * w;
      t[s][j] = static_cast<U8>(v + 0.5);
    }
  }
  return t;
}

// Both tables are computed at compile time. Any change to the row functions must keep them
// constexpr.
constexpr S_GRAYSCALE_DS_TABLE LOWER_DS = dynamicTable(lowerClipOfRow);
constexpr S_GRAYSCALE_DS_TABLE UPPER_DS = dynamicTable(upperClipOfRow);

U8 sensitivityEntry(const SENSITIVITY_TABLE& table, U32 u32Sensitivity) {
  // A sensitivity above 30 reads entry 30, so the index never leaves the table. For example, 255
  // reads the same entry as 30.
  return table[std::min<U32>(u32Sensitivity, SENSITIVITIES - 1)];
}

// A level computed in floating point, limited before it becomes an integer
// so that no infinite, undefined or out-of-range value is converted.
S32 limitedLevel(double dLevel) {
  // Examples: 16.0 gives 16, 31.2 gives 31, and -3 or 0 gives 0.
  if (!(dLevel > 0.0)) return 0;  // also an undefined value
  if (dLevel >= static_cast<double>(TOP_LEVEL)) return TOP_LEVEL;
  return static_cast<S32>(dLevel);
}

void setLevel(COLOR* pColors, S32* ps32Levels, U32 i, S32 s32Level, U32 u32FirstSlot) {
  // The slot is the first slot plus the level. For example, level 7 with a first slot of 200 reads
  // slot 207. The level array is optional.
  pColors[i] = gCOLOR_pcolColorTable[u32FirstSlot + static_cast<U32>(s32Level)];
  if (ps32Levels != nullptr) ps32Levels[i] = s32Level;
}

// A start level of 256 or more leaves the table unchanged. The white-line amplitudes take level 0,
// the same level as the weakest 2-D echo, so only their colour tells them apart.
void applyWhiteLine(GRAYSCALE_TABLE* pTable, U32 u32WhiteLineLevel) {
  const COLOR white = gCOLOR_pcolColorTable[SLOT_WHITE_LINE];
  for (U32 i = u32WhiteLineLevel; i < S_GRAYSCALE_AMPLITUDES; ++i) {
    pTable->acColor[i] = white;
    if (pTable->ps32IndexTable != nullptr) pTable->ps32IndexTable[i] = 0;
  }
}

// A 2-D clip: negative gives 0, any other value its low eight bits.
U8 clip(S32 s32Value) { return s32Value < 0 ? 0 : static_cast<U8>(s32Value & 0xFF); }

// A failed read gives "SSF4". That entry is neither "SSF1" nor "SSF5", so the lookups below fall
// into their last, 455 kHz branch.
FOURCHARID fetchFrequencyEntry(FOURCHARID setting) {
  U32 u32Entry = ID_SSF4;
  return H_DATABASE_bFetchU32(setting, &u32Entry, nullptr, nullptr) ? u32Entry : ID_SSF4;
}

}  // namespace

// The side-looking (FV) and down-looking (KW) tables share the same figures. The lookup still
// chooses between them by u8Flags, so either set can change on its own.
const S_GRAYSCALE_DS_TABLE s_u8FVSensitivity1200KhzLE_DS = LOWER_DS;
const S_GRAYSCALE_DS_TABLE s_u8FVSensitivity1200KhzUE_DS = UPPER_DS;
const S_GRAYSCALE_DS_TABLE s_u8KWSensitivity1200KhzLE_DS = LOWER_DS;
const S_GRAYSCALE_DS_TABLE s_u8KWSensitivity1200KhzUE_DS = UPPER_DS;

// Amplitudes 0-2 always get level 0. Above them, level = round(15.5 + (i - mid) * k), where k = 32
// / (upper - lower) at gamma 20, scaled by exp((gamma - 20) / 10). Example, clips 40 and 200 at
// gamma 20: k = 0.2 and mid = 120. Amplitude 200 gives 32, limited to 31; 40 gives 0; 120 gives
// 16. An upper clip below the lower one makes k negative, so the ramp then runs the other way.
void S_GRAYSCALE_vCreateGrayScaleTableContrast(COLOR* pColors, S32* ps32Levels, U8 u8Lower, U8 u8Upper,
                                               U8 u8Gamma) {
  const S32 s32Span = static_cast<S32>(u8Upper) - static_cast<S32>(u8Lower);
  // Equal clips have no slope: everything below them is the weakest level,
  // everything above the strongest, the clip itself the middle.
  const float fK =
      s32Span == 0
          ? 0.0f
          : static_cast<float>(std::exp((static_cast<double>(u8Gamma) - 20.0) * 0.1) * 32.0 / s32Span);
  const float fMid = (static_cast<float>(u8Upper) + static_cast<float>(u8Lower)) * 0.5f;
  for (U32 i = 0; i < S_GRAYSCALE_AMPLITUDES; ++i) {
    S32 s32Level = 0;
    // Amplitudes 0, 1 and 2 stay at level 0 whatever the clips.
    if (i > 2) {
      const float fOffset = static_cast<float>(i) - fMid;
      if (s32Span == 0) {
        s32Level = fOffset < 0.0f ? 0 : fOffset > 0.0f ? TOP_LEVEL : 16;
      } else {
        // The product is zero at the middle even for a slope too steep to
        // hold in a float.
        const float fTerm = fOffset == 0.0f ? 0.0f : fOffset * fK;
        // The added 0.5 combines with the truncation in limitedLevel to round to the nearest
        // level.
        s32Level = limitedLevel(static_cast<double>(15.5f + fTerm) + 0.5);
      }
    }
    setLevel(pColors, ps32Levels, i, s32Level, 0);
  }
}

// Amplitudes 0 to L take level 31 (slot 231), and amplitudes U to 255 take level 0 (slot 200).
// Only the amplitudes strictly between the clips are shaped by gamma and contrast. When L >= U the
// middle loop runs no times, and the second loop, running later, leaves level 0 on the overlap.
void S_GRAYSCALE_vCreateSideScanTable(COLOR* pColors, S32* ps32Levels, U8 u8Lower, U8 u8Upper, U8 u8Gamma,
                                      U8 u8Contrast) {
  const S32 L = u8Lower;
  const S32 U = u8Upper;
  const S32 G = u8Gamma;
  const S32 N = u8Contrast;
  for (S32 i = 0; i <= L; ++i)
    setLevel(pColors, ps32Levels, static_cast<U32>(i), TOP_LEVEL, SLOT_SIDESCAN_STRONGEST);
  for (S32 i = U; i < static_cast<S32>(S_GRAYSCALE_AMPLITUDES); ++i) {
    setLevel(pColors, ps32Levels, static_cast<U32>(i), 0, SLOT_SIDESCAN_STRONGEST);
  }
  // For a gamma other than 10 the ramp is two straight pieces that meet at amplitude K with level
  // q. Example, L 40, U 200, G 0: q = 16 + 320 / 36 = 24 and K = 1600 / 36 + 120 = 164. A gamma
  // far above 20 makes q negative, which the clamp below absorbs.
  S32 q = 0;
  S32 K = 0;
  if (G < 10) {
    q = 16 + 32 * (10 - G) / 36;
    K = (U - L) * (10 - G) / 36 + (U + L) / 2;
  } else if (G > 10) {
    q = 32 * (20 - G) / 40 + 8;
    K = L + (U - L) / 4 + (U - L) * (20 - G) / 40;
  }
  float f = 0.0f;
  double dYMin = 0.0;
  double dScale = 0.0;
  float h = 0.0f;
  std::array<U8, S_GRAYSCALE_LEVELS> T{};
  // Contrast shapes the ramp only at gamma 10, because a gamma other than 10 is tested first
  // below. Above 10 an arctangent curve is centred between the clips. Below 10, T[k] is the lowest
  // amplitude that takes level k.
  if (N > 10) {
    f = static_cast<float>(N - 10) * 0.1f;
    h = static_cast<float>(U - L) * 0.5f;
    // dYMax is the curve's value at amplitude L - 1, so levels just above the lower clip approach
    // 32 and are limited to 31.
    const double dYMax = std::atan(5.0f * f);
    dYMin = std::atan(5.0f * f * (static_cast<float>(1 - L) - h) / h);
    dScale = 32.0 / (dYMax - dYMin);
  } else if (N < 10) {
    f = static_cast<float>(10 - N) * 0.1f;
    const double dYMax = std::atan(5.0f * f);
    dYMin = std::atan(-4.6875f * f);
    // T falls as k rises. T[0] lies just below U and T[31] below L, because the argument runs from
    // 15/16 to -1 of 5f while dYMin uses -15/16.
    for (S32 k = 0; k < static_cast<S32>(S_GRAYSCALE_LEVELS); ++k) {
      const double dT = L + (std::atan(5.0f * f * static_cast<float>(15 - k) * 0.0625f) - dYMin) * (U - L) /
                                (dYMax - dYMin);
      T[static_cast<U32>(k)] =
          !(dT > 0.0) ? 0 : static_cast<U8>(static_cast<U32>(std::min(dT, 4294967295.0)) & 0xFF);
    }
  }
  for (S32 i = L + 1; i < U; ++i) {
    S32 s32Level;
    if (G == 10 && N == 10) {
      // Example, L 40, U 200: amplitude 41 gives 30 + 1 = 31, 120 gives 15 + 1 = 16, and 199 gives
      // 0 + 1 = 1. Level 0 is left to the amplitudes from U up.
      s32Level = std::min(31 * (U - i) / (U - L) + 1, TOP_LEVEL);
    } else if (G != 10) {
      if (i <= K) {
        // The K == L and U == K tests keep each piece from dividing by zero. With K == L the whole
        // lower piece is level q.
        s32Level = K == L ? q : (K - i) * (32 - q) / (K - L) + q;
      } else {
        s32Level = U == K ? 0 : (U - i) * q / (U - K);
      }
      s32Level = std::clamp(s32Level, 0, TOP_LEVEL);
    } else if (N > 10) {
      s32Level = limitedLevel(
          (std::atan(5.0f * f * (static_cast<float>(L - 1) + h - static_cast<float>(i)) / h) - dYMin) *
          dScale);
    } else {
      // An amplitude lower than every entry of T keeps level 31.
      s32Level = TOP_LEVEL;
      for (S32 k = 0; k < static_cast<S32>(S_GRAYSCALE_LEVELS); ++k) {
        if (T[static_cast<U32>(k)] <= i) {
          s32Level = k;
          break;
        }
      }
    }
    setLevel(pColors, ps32Levels, static_cast<U32>(i), s32Level, SLOT_SIDESCAN_STRONGEST);
  }
}

// Reads "SSTS" as a transducer number (0 when it cannot be read) and "STVG" as a flag (FALSE when
// it cannot be read). The 2-D modes turn the sensitivity into clips with straight lines. Side-scan
// looks its clips up in the tables. u8Flags 2 and 5 read the frequency entry from "SKWF", 3 and 4
// from "SFVF", and any other value keeps "SSF4".
void S_GRAYSCALE_vRecalulateGrayScaleTable(GRAYSCALE_TABLE* pTable, U8 u8Sensitivity, U8 u8Gamma,
                                           U8 u8Contrast, POST_PROCESS_MODE eMode, U32 u32WhiteLineLevel,
                                           U8 u8Flags) {
  U32 u32Transducer = 0;
  H_DATABASE_bFetchU32(ID_SSTS, &u32Transducer, nullptr, nullptr);
  FOURCHARID F = ID_SSF4;
  if (u8Flags == 2 || u8Flags == 5) {
    F = fetchFrequencyEntry(ID_SKWF);
  } else if (u8Flags == 3 || u8Flags == 4) {
    F = fetchFrequencyEntry(ID_SFVF);
  }
  BOOLEAN bTvg = FALSE;
  H_DATABASE_bFetchBoolean(ID_STVG, &bTvg, nullptr, nullptr);
  pTable->ePostProcessMode = eMode;

  if (eMode != POST_PROCESS_SIDESCAN) {
    // Transducer 11 wins over the flag, and transducer 15 counts only with "STVG" set. Example
    // with the default figures at sensitivity 10: s = 10, so the lower clip is 1200 / 19 - 20 = 43
    // and the upper is 63 + 60 = 123.
    S32 a = 120, c = -20, b = 120, d = 60;  // "Clear Mode"
    if (u32Transducer == 11) {
      a = 36, c = 0, b = 24, d = 100;
    } else if (bTvg == FALSE) {  // "Max Mode"
      a = 120, c = 0, b = 120, d = 80;
    } else if (u32Transducer == 15) {
      a = 100, c = -20, b = 120, d = 40;
    }
    const S32 s = 20 - static_cast<S32>(u8Sensitivity);
    // A sensitivity above 20 makes s negative, and a negative clip becomes 0. For example,
    // sensitivity 20 with the default figures gives clips 0 and 60.
    const U8 u8Lower = clip(s * a / 19 + c);
    const U8 u8Upper = clip(s * b / 19 + d);
    S_GRAYSCALE_vCreateGrayScaleTableContrast(pTable->acColor, pTable->ps32IndexTable, u8Lower, u8Upper,
                                              u8Gamma);
    // The white line is painted after the ramp is built, so it overrides the ramp's colours and
    // levels.
    if (eMode == POST_PROCESS_WHITE_LINE) applyWhiteLine(pTable, u32WhiteLineLevel);
    return;
  }

  U32 s = u8Sensitivity;
  // Flag 6 moves the sensitivity ten places up before the lookup. Through the clamp in
  // sensitivityEntry, a sensitivity of 20 or more then reads entry 30.
  if (u8Flags == 6) s = (s + 10) & 0xFF;
  U8 LE = 0;
  U8 UE = 0;
  // Only flags 4 and 5 with the 1200 kHz entry use the dynamic tables, indexed by the sensitivity
  // row and by u32WhiteLineLevel as the dynamic index. A sensitivity above 30 or an index above 74
  // leaves both clips at 0, which gives every amplitude level 0.
  if ((u8Flags == 4 || u8Flags == 5) && F == ID_SSF1) {
    if (u32WhiteLineLevel <= DS_LAST && s < S_GRAYSCALE_DS_ROWS) {
      const S_GRAYSCALE_DS_TABLE& lower =
          u8Flags == 4 ? s_u8FVSensitivity1200KhzLE_DS : s_u8KWSensitivity1200KhzLE_DS;
      const S_GRAYSCALE_DS_TABLE& upper =
          u8Flags == 4 ? s_u8FVSensitivity1200KhzUE_DS : s_u8KWSensitivity1200KhzUE_DS;
      LE = lower[s][u32WhiteLineLevel];
      UE = upper[s][u32WhiteLineLevel];
    }
  } else {
    // The second-generation tables apply only to flags 2 and 3 with a sensitivity up to 10. Flags
    // 4 and 5 reach this branch only for entries other than 1200 kHz, and always read the first
    // tables.
    const bool bGen2 = (u8Flags == 2 || u8Flags == 3) && s <= 10;
    if (F == ID_SSF5) {
      LE = sensitivityEntry(bGen2 ? s_u8Sensitivity800KhzLE_Gen2 : s_u8Sensitivity800KhzLE, s);
      UE = sensitivityEntry(bGen2 ? s_u8Sensitivity800KhzUE_Gen2 : s_u8Sensitivity800KhzUE, s);
    } else if (F == ID_SSF1) {
      LE = sensitivityEntry(s_u8Sensitivity1200KhzLE, s);
      UE = sensitivityEntry(s_u8Sensitivity1200KhzUE, s);
    } else {
      LE = sensitivityEntry(bGen2 ? s_u8Sensitivity455KhzLE_Gen2 : s_u8Sensitivity455KhzLE, s);
      UE = sensitivityEntry(bGen2 ? s_u8Sensitivity455KhzUE_Gen2 : s_u8Sensitivity455KhzUE, s);
    }
  }
  S_GRAYSCALE_vCreateSideScanTable(pTable->acColor, pTable->ps32IndexTable, LE, UE, u8Gamma, u8Contrast);
}

void S_GRAYSCALE_vRecalulateGrayScaleTableDirect(GRAYSCALE_TABLE* pTable, POST_PROCESS_MODE eMode,
                                                 U8 u8LowerClip, U8 u8UpperClip, U8 u8WhiteLineLevel) {
  pTable->ePostProcessMode = eMode;
  if (eMode == POST_PROCESS_SIDESCAN) {
    S_GRAYSCALE_vCreateSideScanTable(pTable->acColor, pTable->ps32IndexTable, u8LowerClip, u8UpperClip, 10,
                                     10);
    return;
  }
  S_GRAYSCALE_vCreateGrayScaleTableContrast(pTable->acColor, pTable->ps32IndexTable, u8LowerClip, u8UpperClip,
                                            20);
  if (eMode == POST_PROCESS_WHITE_LINE) applyWhiteLine(pTable, u8WhiteLineLevel);
}

U8 S_GRAYSCALE_pu8GetSSSensitivityUE(FOURCHARID FrequencyEntry, U8 u8Sensitivity, U32 u32Generation) {
  // Generation 1 always reads the second-generation tables, generation 2 only up to sensitivity
  // 10, and any other generation never. Example, generation 2 at "SSF5": sensitivity 10 gives 224
  // from the second table, and 11 gives 200 from the first.
  const bool bGen2 = u32Generation == 1 || (u32Generation == 2 && u8Sensitivity <= 10);
  if (FrequencyEntry == ID_SSF5) {
    return sensitivityEntry(bGen2 ? s_u8Sensitivity800KhzUE_Gen2 : s_u8Sensitivity800KhzUE, u8Sensitivity);
  }
  if (FrequencyEntry == ID_SSF1) return sensitivityEntry(s_u8Sensitivity1200KhzUE, u8Sensitivity);
  return sensitivityEntry(bGen2 ? s_u8Sensitivity455KhzUE_Gen2 : s_u8Sensitivity455KhzUE, u8Sensitivity);
}

U8 S_GRAYSCALE_pu8GetSSSensitivityLE(FOURCHARID FrequencyEntry, U8 u8Sensitivity, U32 u32Generation) {
  const bool bGen2 = u32Generation == 1 || (u32Generation == 2 && u8Sensitivity <= 10);
  if (FrequencyEntry == ID_SSF5) {
    return sensitivityEntry(bGen2 ? s_u8Sensitivity800KhzLE_Gen2 : s_u8Sensitivity800KhzLE, u8Sensitivity);
  }
  if (FrequencyEntry == ID_SSF1) return sensitivityEntry(s_u8Sensitivity1200KhzLE, u8Sensitivity);
  return sensitivityEntry(bGen2 ? s_u8Sensitivity455KhzLE_Gen2 : s_u8Sensitivity455KhzLE, u8Sensitivity);
}

// A start index of 0, or one at or past the length, leaves every sample drawn through the table.
// The gain never moves a 0 sample, so "no echo" stays 0. For example, 250 + 10 is limited to 255
// and 5 - 10 to 0. Every sample, adjusted or not, lies in 0-255 and so indexes the 256-entry
// arrays directly.
void S_GRAYSCALE_vCategorize(const U8* pu8ReturnData, COLOR* pCategorizedData, S32* pIndexData, U32 u32Length,
                             const GRAYSCALE_TABLE* pTable, U32 u32BottomBlackStartIndex,
                             S8 s8GainAdjustment) {
  U32 u32Stop = u32Length;
  if (pTable->ePostProcessMode == POST_PROCESS_BOTTOM_BLACK && u32BottomBlackStartIndex != 0 &&
      u32BottomBlackStartIndex < u32Length) {
    u32Stop = u32BottomBlackStartIndex;
  }
  const bool bLevels = pIndexData != nullptr && pTable->ps32IndexTable != nullptr;
  for (U32 i = 0; i < u32Stop; ++i) {
    S32 v = pu8ReturnData[i];
    if (s8GainAdjustment != 0 && v != 0) v = std::clamp(v + s8GainAdjustment, 0, 255);
    pCategorizedData[i] = pTable->acColor[v];
    if (bLevels) pIndexData[i] = pTable->ps32IndexTable[v];
  }
  // From the stop on, each sample takes slot 32 and, when levels are written, level 0.
  const COLOR below = gCOLOR_pcolColorTable[SLOT_BELOW_BOTTOM];
  for (U32 i = u32Stop; i < u32Length; ++i) {
    pCategorizedData[i] = below;
    if (bLevels) pIndexData[i] = 0;
  }
}
