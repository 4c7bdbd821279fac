// Grey-scale tables: how an 8-bit echo amplitude (0-255) becomes a colour of
// the sonar palette and a colour level 0-31. A table is rebuilt from the
// user's sensitivity, gamma, contrast and bottom view, and every column of
// samples is categorised through it before it is drawn.
//
// Colour-table slots used: 0-31 the 2-D ramp (0 the weakest echo), 32 below
// the bottom in bottom-black mode, 35 the white line, 200-231 the side-scan
// ramp (200 the strongest echo).
//
// The functions keep no state and take no lock: a table shared between
// threads is guarded by its owner.
#pragma once

#include <array>

#include "core/h_dbids.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

enum POST_PROCESS_MODE : U32 {
  POST_PROCESS_NONE = 0,          // plain ramp
  POST_PROCESS_WHITE_LINE = 1,    // strong echoes in the white-line colour
  POST_PROCESS_BOTTOM_BLACK = 2,  // samples below the bottom in slot 32
  POST_PROCESS_INVERSE = 3,       // built like the plain ramp
  POST_PROCESS_SIDESCAN = 4,      // the side-scan ramp
};

constexpr U32 S_GRAYSCALE_AMPLITUDES = 256;
constexpr U32 S_GRAYSCALE_LEVELS = 32;

struct GRAYSCALE_TABLE {
  COLOR acColor[S_GRAYSCALE_AMPLITUDES];  // colour of each amplitude
  S32* ps32IndexTable;                    // 256 levels 0-31, or null; owned by the table's owner
  POST_PROCESS_MODE ePostProcessMode;     // how the table was built
};

// Rebuilds the table. The sensitivity picks the clips (by "SSTS", "STVG"
// and, for the side-scan ramp, the frequency entry and u8Flags); the 2-D
// ramp runs straight between them at gamma 20, each step of gamma changing
// its slope by exp(0.1). With POST_PROCESS_WHITE_LINE every amplitude from
// u32WhiteLineLevel up takes slot 35 and level 0 (a level above 255 marks
// none). With POST_PROCESS_SIDESCAN u32WhiteLineLevel is the dynamic index
// of the 1200 kHz tables. The contrast shapes only the side-scan ramp.
// Levels are limited to 0-31 before they become integers, whatever the
// gamma; equal clips give level 0 below them, 16 at them and 31 above.
void S_GRAYSCALE_vRecalulateGrayScaleTable(GRAYSCALE_TABLE* pTable, U8 u8Sensitivity, U8 u8Gamma,
                                           U8 u8Contrast, POST_PROCESS_MODE eMode, U32 u32WhiteLineLevel,
                                           U8 u8Flags);

// Writes u32Length colours (and levels, when pIndexData and the table's
// level array are both given) for the samples. A non-zero gain moves every
// non-zero sample, limited to 0-255. In bottom-black mode the samples from
// u32BottomBlackStartIndex on (when it is neither 0 nor past the column)
// take slot 32 and level 0.
void S_GRAYSCALE_vCategorize(const U8* pu8ReturnData, COLOR* pCategorizedData, S32* pIndexData, U32 u32Length,
                             const GRAYSCALE_TABLE* pTable, U32 u32BottomBlackStartIndex,
                             S8 s8GainAdjustment);

// Builds the table from explicit clips: the side-scan ramp at gamma and
// contrast 10, any other mode the 2-D ramp at gamma 20 (with the white line
// from u8WhiteLineLevel up). Nothing in the unit calls it.
void S_GRAYSCALE_vRecalulateGrayScaleTableDirect(GRAYSCALE_TABLE* pTable, POST_PROCESS_MODE eMode,
                                                 U8 u8LowerClip, U8 u8UpperClip, U8 u8WhiteLineLevel);

// The side-scan clips of a frequency entry ("SSF5" 800 kHz, "SSF1"
// 1200 kHz, any other 455 kHz) and sensitivity (above 30: 30); generation 1,
// or 2 with a sensitivity up to 10, picks the second-generation tables of
// 800 and 455 kHz. Nothing in the unit calls them.
U8 S_GRAYSCALE_pu8GetSSSensitivityUE(FOURCHARID FrequencyEntry, U8 u8Sensitivity, U32 u32Generation);
U8 S_GRAYSCALE_pu8GetSSSensitivityLE(FOURCHARID FrequencyEntry, U8 u8Sensitivity, U32 u32Generation);

// The two ramps on their own, open to tests: colours (and levels when
// ps32Levels is not null) of every amplitude.
void S_GRAYSCALE_vCreateGrayScaleTableContrast(COLOR* pColors, S32* ps32Levels, U8 u8Lower, U8 u8Upper,
                                               U8 u8Gamma);
void S_GRAYSCALE_vCreateSideScanTable(COLOR* pColors, S32* ps32Levels, U8 u8Lower, U8 u8Upper, U8 u8Gamma,
                                      U8 u8Contrast);

// The dynamic 1200 kHz clips (side-looking; the down-looking tables are
// equal), by sensitivity 0-30 and dynamic index 0-74.
constexpr U32 S_GRAYSCALE_DS_ROWS = 31;
constexpr U32 S_GRAYSCALE_DS_INDEXES = 75;
using S_GRAYSCALE_DS_TABLE = std::array<std::array<U8, S_GRAYSCALE_DS_INDEXES>, S_GRAYSCALE_DS_ROWS>;
extern const S_GRAYSCALE_DS_TABLE s_u8FVSensitivity1200KhzLE_DS;
extern const S_GRAYSCALE_DS_TABLE s_u8FVSensitivity1200KhzUE_DS;
extern const S_GRAYSCALE_DS_TABLE s_u8KWSensitivity1200KhzLE_DS;
extern const S_GRAYSCALE_DS_TABLE s_u8KWSensitivity1200KhzUE_DS;
