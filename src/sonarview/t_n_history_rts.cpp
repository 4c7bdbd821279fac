// The real-time strips beside the sonar picture: the newest ping of the
// window's range, one row per screen row, as a mono A-scope, a colour
// A-scope or a full colour strip.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_process.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_render.h"

// The main strip's samples, filled by vDrawRtsStrip; sample i is drawn on y = 479 - i, so byte 0,
// the top of the range, lands on y 479.
U8 u8RtsValues[T_N_HISTORY_RTS_ROWS];
U8 u8ZoomRtsValues[T_N_HISTORY_RTS_ROWS];
COLOR ColorRTSColumn[T_N_HISTORY_RTS_ROWS];
S32 ColorRTSIndex[T_N_HISTORY_RTS_ROWS];
COLOR FullColorRTSColumn[T_N_HISTORY_RTS_ROWS];
// Length per category: 0 for category 0, 16 for 1, then 8 more per step up to 256 (the full strip)
// for 31. Example: category 16 in a 66-wide strip gives 136 * 66 / 256 = 35 columns.
const S32 s_s32ColorAScopeLength2D[32] = {0,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,
                                          96,  104, 112, 120, 128, 136, 144, 152, 160, 168, 176,
                                          184, 192, 200, 208, 216, 224, 232, 240, 248, 256};
// Starts TRUE, so the 180 scale applies until the task clears it.
std::atomic<BOOLEAN> s_bSelectTvgView{TRUE};

namespace {

// A signed copy of the row count, so that ROWS - 1 - i and the run coordinates stay in S32.
constexpr S32 ROWS = static_cast<S32>(T_N_HISTORY_RTS_ROWS);

// One horizontal run of row y from x0 to x1 (inclusive).
void run(const BITMAP* pBitmap, COLOR color, S32 x0, S32 x1, S32 y) {
  const POINT start{x0, y};
  const POINT end{x1, y};
  G_LINE_vDraw(pBitmap, color, &start, &end);
}

// Palettes whose background is dark take a white bar.
bool darkPalette() {
  // Starts at 0, which lies in neither dark range below.
  U32 u32Palette = 0;
  H_DATABASE_bFetchU32(DBID_SSPL, &u32Palette, nullptr, nullptr);
  // Palettes 8 to 17 and 19 to 22 count as dark; 18 does not.
  return (u32Palette >= 8 && u32Palette <= 17) || (u32Palette >= 19 && u32Palette <= 22);
}

}  // namespace

U32 T_N_HISTORY_u32RtsWidth(U32 u32Style, float fMultiplier, U32 u32Room) {
  // A factor the menus never offer (not finite, negative) shows no strip;
  // a strip never takes the picture's last column.
  if (!std::isfinite(fMultiplier) || fMultiplier <= 0.0f || u32Style == 0) return 0;
  // Computed in double: style 66 with factor 0.75 is 49.5, truncated to 49 on the return.
  const double dWidth = static_cast<double>(u32Style) * static_cast<double>(fMultiplier);
  // A room of 0 caps the width at 0, so there is no strip; a room of 50 caps it at 49.
  const U32 u32Most = u32Room > 0 ? u32Room - 1 : 0;
  return dWidth >= static_cast<double>(u32Most) ? u32Most : static_cast<U32>(dWidth);
}

void vDrawMonoAScopeRTS(BITMAP* pBitmap, U8* pu8DirectData, U32 u32XOffset, U32 u32Width) {
  const COLOR line = gCOLOR_pcolColorTable[darkPalette() ? 35 : 32];
  // A 16.16 fixed-point scale per sample unit. Example: width 100 at scale 256 gives m = 25600, so
  // sample 128 gives 128 * 25600 / 65536 = 50 columns.
  const U32 m = (u32Width * 65536u) / (s_bSelectTvgView.load() != FALSE ? 180u : 256u);
  const POINT anchor{static_cast<S32>(u32XOffset), 0};
  // The whole strip is cleared first, because each bar covers only its own run from the left edge.
  G_BOX_vDrawFilled(pBitmap, BackGroundColor.load(), &anchor, u32Width, T_N_HISTORY_RTS_ROWS);
  for (S32 i = 0; i < ROWS; ++i) {
    const S32 x = static_cast<S32>(u32XOffset + (static_cast<U32>(pu8DirectData[i]) * m) / 65536u);
    // The run ends at x inclusive; a sample that rounds to 0 columns (sample 1 at width 100 gives
    // 0) draws nothing and leaves the background.
    if (x != static_cast<S32>(u32XOffset)) run(pBitmap, line, static_cast<S32>(u32XOffset), x, ROWS - 1 - i);
  }
}

void vDrawColorAScopeRTS(const BITMAP* pBitmap, const U8* pu8DirectData, const U16 u16XOffset,
                         const U16 u16Width, const S8 s8Gain) {
  // Fills each row's colour and colour category from the gain-adjusted sample.
  T_N_HISTORY_vCategorize(pu8DirectData, ColorRTSColumn, ColorRTSIndex, T_N_HISTORY_RTS_ROWS, 0, s8Gain);
  const COLOR background = BackGroundColor.load();
  const S32 x0 = u16XOffset;
  const S32 w = u16Width;
  if (w == 0) return;
  for (S32 i = 0; i < ROWS; ++i) {
    const S32 y = ROWS - 1 - i;
    const COLOR color = ColorRTSColumn[i];
    // Clamped to 0..31 so that it always indexes the 32-entry length table.
    const S32 s32Category = std::clamp<S32>(ColorRTSIndex[i], 0, 31);
    const S32 len = (s_s32ColorAScopeLength2D[s32Category] * w) / 256;
    // Only category 31 (length 256) reaches the full width.
    if (len >= w) {
      run(pBitmap, color, x0, x0 + w - 1, y);
    } else if (len > 0) {
      // The bar is centred, and an odd remainder goes to the right: w 66, len 35 gives margin 15,
      // bar 15..49, background 50..65.
      const S32 margin = (w - len) / 2;
      if (margin > 0) run(pBitmap, background, x0, x0 + margin - 1, y);
      run(pBitmap, color, x0 + margin, x0 + margin + len - 1, y);
      if (margin + len < w) run(pBitmap, background, x0 + margin + len, x0 + w - 1, y);
    } else {
      // No length (category 0, or a narrow strip: category 1 at w 10 gives 0): the row is filled
      // in slot 35 when its colour is not 0x0000, else in the background.
      run(pBitmap, color != 0x0000 ? static_cast<COLOR>(gCOLOR_pcolColorTable[35]) : background, x0,
          x0 + w - 1, y);
    }
  }
}

void vDrawFullColorRTS(const BITMAP* pBitmap, const U8* pu8DirectData, U32 u32XOffset, U32 u32Width,
                       S8 s8Gain) {
  if (u32Width == 0) return;
  // No category array: this strip needs only the colours.
  T_N_HISTORY_vCategorize(pu8DirectData, FullColorRTSColumn, nullptr, T_N_HISTORY_RTS_ROWS, 0, s8Gain);
  const S32 x0 = static_cast<S32>(u32XOffset);
  for (S32 i = 0; i < ROWS; ++i) {
    // Each row is one run across the whole strip width.
    run(pBitmap, FullColorRTSColumn[i], x0, x0 + static_cast<S32>(u32Width) - 1, ROWS - 1 - i);
  }
}

void vDrawRtsStrip(BITMAP* pBitmap, U8* pu8Buffer, U32 u32Style, BEAM Beam, U32 u32FirstSample,
                   U32 u32Samples, U32 u32XOffset, U32 u32Width) {
  // Only beams 0 to 4 have strip data.
  if (u32Width == 0 || Beam > 4) return;
  // Zeroed first, so any row the fetch leaves unwritten reads 0 and draws as an empty row.
  std::memset(pu8Buffer, 0, T_N_HISTORY_RTS_ROWS);
  // Maps the u32Samples samples from u32FirstSample onto the 480 rows.
  T_N_PROCESS_vGetRtsDataForDisplay(Beam, pu8Buffer, u32FirstSample, u32Samples, T_N_HISTORY_RTS_ROWS);
  S8 s8Gain = 0;
  {
    // The beam's gain is read under RES_S_INFO, holding the lock only for the load.
    const L_MUTEX_Guard guard(RES_S_INFO);
    s8Gain = s_sBeamInfo[Beam].s8Gain.load();
  }
  // Mono and colour A-scope have their own routines; every other style, full colour included,
  // draws the full colour strip.
  switch (u32Style) {
    case RTS_STYLE_MONO:
      vDrawMonoAScopeRTS(pBitmap, pu8Buffer, u32XOffset, u32Width);
      break;
    case RTS_STYLE_COLOR_ASCOPE:
      vDrawColorAScopeRTS(pBitmap, pu8Buffer, static_cast<U16>(u32XOffset), static_cast<U16>(u32Width),
                          s8Gain);
      break;
    default:
      vDrawFullColorRTS(pBitmap, pu8Buffer, u32XOffset, u32Width, s8Gain);
      break;
  }
}
