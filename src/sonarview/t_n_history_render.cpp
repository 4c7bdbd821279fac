// The sonar views' drawing core.
#include "sonarview/t_n_history_render.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/error.h"
#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_fresample.h"
#include "sonarview/t_n_history_private.h"
#include "ui/t_view.h"

// When set, vDrawSonarWindow stops after the history copy and the fish marks, so neither depth
// lines nor the depth scale are drawn.
std::atomic<BOOLEAN> s_bSonarDoNotDisplayScale{FALSE};
// Read by T_N_HISTORY_vDrawSonar2DFreqency; FALSE suppresses the frequency label and leaves "CCLO"
// as it was.
std::atomic<BOOLEAN> s_bFrequencyLabelOn{TRUE};
// Compared only with SPECTRUM_21, which picks 170 rather than 210 as the higher frequency for the
// transducers listed in T_N_HISTORY_vGet2DFreqencyString.
std::atomic<U32> s_eConeAngleSelection{0};
// Values 1 to 6 select one of six ice chirp icons in place of the frequency text; other values
// fall through to the text.
std::atomic<U32> s_eInterferenceRejection{0};
// With DATA_BOXES_ON, a depth line in a pane starting at or left of x 159 starts past the data box
// at its row.
std::atomic<U32> s_eDataBoxOption{0};
// Written by vDrawDepthScale on every call: the pane's left edge when the scale is on the left,
// otherwise the upper label's x, clamped to 0.
std::atomic<U32> s_u32ScaleBoxLeft{0};
// Written only when the scale is drawn on the left: five pixels right of the upper label's text
// width.
std::atomic<U32> s_u32Flasher2DZoomIconX{0};
const CHIRP_INFO s_ChirpInfo = {0, FALSE};

namespace {

// Its value is compared with ICE_INTERFERENCE_TRANSDUCER and with the transducer lists that pick
// the label's frequencies.
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
// Set TRUE whenever a frequency label or ice icon is drawn, FALSE whenever none is.
constexpr FOURCHARID ID_CCLO = H_DBIDS_Id("CCLO");

// The screen is 800 x 480. Rows count upward here: a pane of height h spans rows 480 - h to 479,
// and the upper scale label sits near 479.
constexpr S32 SCREEN_RIGHT = 799;
constexpr S32 SCREEN_TOP = 479;
constexpr S32 SCREEN_HEIGHT = 480;
// Indices into gCOLOR_pcolColorTable, read through slot().
constexpr U32 SLOT_BLACK = 32;
constexpr U32 SLOT_WHITE = 35;
constexpr U32 SLOT_READOUT_TEXT = 131;
// The store's ring, and how often a long re-render asks for a view change.
constexpr U32 STORE_COLUMNS = S_TSU_FULL_SCREEN_COLUMNS;
// viewChangedAt asks only when the columns still to draw are a multiple of 16, so a long re-render
// stops within 16 columns of a view change.
constexpr U32 VIEW_CHECK_COLUMNS = 16;
// Depth lines the menu offers at most.
constexpr U32 MOST_DEPTH_LINES = 3;
// toCurrentForm converts at most bytes / 2 - 1 characters, so a 100-byte buffer holds 49
// characters and their terminator.
constexpr U32 LABEL_TEXT_BYTES = 100;
constexpr U32 ICE_INTERFERENCE_TRANSDUCER = 27;
constexpr U32 SPECTRUM_21 = 1;

// Narrow fonts for single-byte languages, arialuni for languages U_WSTRING reports as Unicode.
const FONT_DEF* fontOfSize(const FONT_DEF* pNarrow, const FONT_DEF* pWide) {
  return U_WSTRING_bIsUnicodeLanguage() != FALSE ? pWide : pNarrow;
}

// The ascender above the scaled height: a signed difference.
S32 ascender(const FONT_DEF* pFont) { return static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont)); }

// The fetch's result is not checked; the caller sees u32Default unless the fetch writes the value.
U32 fetchU32(FOURCHARID id, U32 u32Default) {
  U32 u32Value = u32Default;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  return u32Value;
}

COLOR slot(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// A narrow text in the current language's form.
void toCurrentForm(char* pDest, const char* zNarrow, U32 u32Bytes) {
  U_WSTRING_vAscii2Unicode(pDest, zNarrow, u32Bytes / 2 - 1, FALSE);
}

// Sizes are checked before the cast to U32, where a negative width would become a huge one.
void labelBox(BITMAP* pBitmap, S32 x, S32 y, S32 s32Width, S32 s32Height) {
  if (s32Width <= 0 || s32Height <= 0) {
    return;
  }
  const POINT corner{x, y};
  G_BOX_vDrawFilledAlpha(pBitmap, SONAR_LABEL_BOX_COLOR, &corner, static_cast<U32>(s32Width),
                         static_cast<U32>(s32Height), T_INFO_u8ConvertAlphaVector(SONAR_LABEL_BOX_ALPHA));
}

void labelText(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* pText) {
  // The text sits 3 pixels in from the box corner at the same x and y, so box and text share one
  // anchor.
  POINT anchor{x + 3, y + 3};
  G_STRING_vPut(pBitmap, slot(SLOT_WHITE), &anchor, pFont, reinterpret_cast<const U8*>(pText));
}

void verticalLine(const BITMAP* pBitmap, COLOR color, S32 x, S32 y0, S32 y1) {
  const POINT a{x, y0};
  const POINT b{x, y1};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

void horizontalLine(const BITMAP* pBitmap, COLOR color, S32 x0, S32 x1, S32 y) {
  const POINT a{x0, y};
  const POINT b{x1, y};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

// A depth line's label: tenths, the tenth dropped when it is 0, a lone
// tenth shown as "0.d".
void depthLineText(U32 u32Tenths, char* zOut, size_t size) {
  // Worked values: 25 gives "2.5", 305 gives "30.5", 30 gives "3", 7 gives "0.7", and 0 gives "0".
  char zDigits[16];
  std::snprintf(zDigits, sizeof zDigits, "%u", static_cast<unsigned>(u32Tenths));
  const size_t n = std::strlen(zDigits);
  if (zDigits[n - 1] == '0') {
    zDigits[n - 1] = '\0';
    std::snprintf(zOut, size, "%s", n == 1 ? "0" : zDigits);
  } else if (n == 1) {
    std::snprintf(zOut, size, "0.%c", zDigits[0]);
  } else {
    std::snprintf(zOut, size, "%.*s.%c", static_cast<int>(n - 1), zDigits, zDigits[n - 1]);
  }
}

// --- re-render -------------------------------------------------------------------

// One store column copied whole under RES_TSU, so that the processing
// thread's writes never reach a column half read.
struct COLUMN_COPY {
  // Before every copy, copyStoreColumn points au8Data at this struct's own buffer, so the copy
  // never aliases the store.
  TSU_STORE_COLUMN Column;
  std::array<U8, S_TSU_COLUMN_SAMPLES> au8Data;
};

// The copy's capacity is set to S_TSU_COLUMN_SAMPLES before locking; RES_TSU is held only for the
// copy itself.
void copyStoreColumn(const FULL_SCREEN_TSU* pStore, U32 u32Index, COLUMN_COPY* pCopy) {
  pCopy->Column.au8Data = pCopy->au8Data.data();
  pCopy->Column.u32TSUDataLength = S_TSU_COLUMN_SAMPLES;
  const L_MUTEX_Guard tsu(RES_TSU);
  S_TSU_vCopyTsuColumn(&pCopy->Column, &pStore->aTsuStore[u32Index]);
}

// Ring index of the oldest of the newest u32Width columns. With next free 5 and width 8 it is
// STORE_COLUMNS - 3, wrapping to the ring's end; a width of a whole ring gives the next free
// column, the oldest.
U32 storeStart(const FULL_SCREEN_TSU* pStore, U32 u32Width) {
  const L_MUTEX_Guard tsu(RES_TSU);
  const U32 t = pStore->u32NextFreeColumn % STORE_COLUMNS;
  return (t + STORE_COLUMNS - u32Width % STORE_COLUMNS) % STORE_COLUMNS;
}

// Writes a finished column into history column c: H colours from row 0 (the
// top), background below them to the bitmap's full height.
void writeHistoryColumn(const SONAR_HISTORY* pHistory, U32 c, const COLOR* pColors, U32 u32Rows) {
  // Rows from u32Rows to the bitmap's full height are painted with the background, so a shorter
  // redraw leaves no stale pixels below it. Pixels are row-major with the buffer's stride.
  const L_MUTEX_Guard history(pHistory->Resource);
  BITMAP* pBmp = pHistory->pBmp;
  COLOR* pPixels = reinterpret_cast<COLOR*>(pBmp->pBuffer);
  const U32 u32Stride = pBmp->__u32PixelWidthOfBuffer;
  const U32 u32Full = static_cast<U32>(pBmp->pixels_high_full_screen);
  const COLOR background = BackGroundColor.load();
  for (U32 r = 0; r < u32Full; ++r) {
    pPixels[r * u32Stride + c] = r < u32Rows ? pColors[r] : background;
  }
}

// The bottom-black start row: per column with a depth, held five columns
// over columns without one.
struct BOTTOM_BLACK {
  U32 u32Row;
  U32 u32Hold;
};

// The depth maps linearly into the window's rows. With upper 0 m, lower 20 m, H 400 and depth 5 m:
// 400 * 5 / 20 + 0.5 gives row 100. Above the window it is row 0, at or below the window row H.
// Columns without a depth (or with bApplies FALSE) keep the last row for five columns, then fall
// back to H.
void bottomBlack(BOTTOM_BLACK* pState, const SONAR_WINDOW* pWindow, const TSU_STORE_COLUMN& column, U32 H,
                 bool bApplies) {
  constexpr U32 HOLD_COLUMNS = 5;
  if (bApplies && column.fDepthMetres > 0.0f) {
    const float fUpper = pWindow->fUpperDisplayedMetres;
    const float fLower = pWindow->fLowerDisplayedMetres;
    if (column.fDepthMetres < fUpper) {
      pState->u32Row = 0;
    } else if (column.fDepthMetres >= fLower) {
      pState->u32Row = H;
    } else {
      const float fRow = static_cast<float>(H) * (column.fDepthMetres - fUpper) / (fLower - fUpper) + 0.5f;
      pState->u32Row = std::min(H, static_cast<U32>(fRow));
    }
    pState->u32Hold = HOLD_COLUMNS;
  } else if (pState->u32Hold > 0) {
    --pState->u32Hold;
  } else {
    pState->u32Row = H;
  }
}

// Where a column's samples come from: its first stored sample, how many
// stored samples span the window, and the blank rows above the surface in
// the bottom-lock zoom.
struct INPUT_WINDOW {
  U32 u32Start;
  U32 u32Length;
  U32 u32BlankRows;
};

// Outside the bottom lock, the window's samples divide by the column's factor: upper 200, lower
// 1000, factor 2 give start 100, length 400. In the bottom lock, upper and lower act as spans
// above and below u32Depth.
INPUT_WINDOW inputWindow(const SONAR_WINDOW* pWindow, BOOLEAN bBottomLockZoom, U32 u32Factor, U32 u32Depth,
                         U32 H) {
  const U32 above = pWindow->u32UpperSample;
  const U32 below = pWindow->u32LowerSample;
  if (bBottomLockZoom == FALSE) {
    return {above / u32Factor, (below > above ? below - above : 0) / u32Factor, 0};
  }
  if (u32Depth >= above) {
    return {(u32Depth - above) / u32Factor, (above + below) / u32Factor, 0};
  }
  // A bottom shallower than the upper span leaves blank rows at the top. With upper 300, lower
  // 100, depth 100, factor 1 and H 400: span 400, blank 400 * 200 / 400 = 200 rows, start 0,
  // length 200.
  const U32 u32Span = (above + below) / u32Factor;
  const U32 u32Blank =
      u32Span == 0 ? 0 : static_cast<U32>(static_cast<U64>(H) * ((above - u32Depth) / u32Factor) / u32Span);
  return {0, (below + u32Depth) / u32Factor, std::min(u32Blank, H)};
}

// Blank rows get sample 0. Start and length are clamped to the copied column's buffer. The count
// passed alongside the length limits the resample to samples actually stored past the start.
void resampleColumn(const TSU_STORE_COLUMN& column, const INPUT_WINDOW& in, U8* pOut, U32 H) {
  std::memset(pOut, 0, in.u32BlankRows);
  const U32 u32Extent = column.u32SamplesInStore > in.u32Start ? column.u32SamplesInStore - in.u32Start : 0;
  const U32 u32Start = std::min(in.u32Start, S_TSU_COLUMN_SAMPLES);
  const U32 u32Length = std::min(in.u32Length, S_TSU_COLUMN_SAMPLES - u32Start);
  S_FRESAMPLE_vFastResample(column.au8Data + u32Start, u32Length, std::min(u32Extent, u32Length),
                            pOut + in.u32BlankRows, H - in.u32BlankRows);
}

// The depth-line overlay: the column's bottom as a line at least three rows
// thick, joined to the previous column's row.
void depthLineOverlay(COLOR* pColors, const SONAR_WINDOW* pWindow, float fDepthMetres, U32* pu32Previous,
                      COLOR color) {
  // A depth at or above the window's upper sample, or a zero depth, keeps the previous row. The
  // first column (previous 0) starts from its own row, so no line runs up from row 0. Previous 100
  // and new row 104 fill rows 100 to 105.
  const U32 u32Height = pWindow->u32HistoryHeight;
  const U32 upper = pWindow->u32UpperSample;
  const U32 lower = pWindow->u32LowerSample;
  const U32 ds = t_n_history::sampleOfMetres(fDepthMetres);
  U32 y = *pu32Previous;
  if (ds > 0 && ds > upper && lower > upper) {
    y = static_cast<U32>(static_cast<U64>(ds - upper) * u32Height / (lower - upper));
  }
  if (*pu32Previous == 0) {
    *pu32Previous = y;
  }
  const S64 s64From = std::min<S64>(*pu32Previous, static_cast<S64>(y) - 1);
  const S64 s64To = std::max<S64>(*pu32Previous, static_cast<S64>(y) + 1);
  for (S64 r = std::max<S64>(s64From, 0); r <= s64To && r < static_cast<S64>(u32Height); ++r) {
    pColors[r] = color;
  }
  *pu32Previous = y;
}

// Scratch columns shared by both renderers: index 0 serves renderSingleBeam, index 1
// renderBlended. They hold one column at a time, so only one re-render runs through them at once.
std::array<U8, T_N_HISTORY_COLUMN_ROWS> u8TsuRedrawColumn[2];
std::array<COLOR, T_N_HISTORY_COLUMN_ROWS> ColorTsuRedrawColumn[2];
std::array<COLOR, T_N_HISTORY_COLUMN_ROWS> s_BlendedColumn;
COLUMN_COPY s_ColumnCopy;
COLUMN_COPY s_SecondCopy;

// Also true at 0, after the last column, when the view changed meanwhile.
bool viewChangedAt(U32 u32Remaining) {
  return u32Remaining % VIEW_CHECK_COLUMNS == 0 && T_VIEW_bViewChangedWhileRendering() != FALSE;
}

// u32Ring: the history ring's width, read under its lock (the history task
// sets the bitmap's geometry afresh when the windows change).
void renderSingleBeam(const SONAR_WINDOW* pWindow, U32 H, U32 W, U32 c, U32 u32Ring,
                      POST_PROCESS_MODE BottomView, BOOLEAN bBottomLockZoom) {
  // The store ring and the history ring advance together: store column t lands in history column
  // c. Store columns with sample factor 0 leave their history column untouched but still advance
  // both rings.
  const BEAM beam = pWindow->Beam;
  const FULL_SCREEN_TSU* pStore = s_sBeamInfo[beam].pTSUStore;
  if (pStore == nullptr) {
    return;
  }
  U32 t = storeStart(pStore, W);
  BOTTOM_BLACK black{H, 0};
  U32 u32PreviousRow = 0;
  // Read once per re-render. Only beams 0 to 3 get the line: black for beams 0 and 1, white for
  // beams 2 and 3.
  const bool bDepthLine = t_n_history::s_bDrawDepthLine.load() != FALSE && beam <= 3;
  const COLOR lineColor = slot(beam <= 1 ? SLOT_BLACK : SLOT_WHITE);
  for (U32 i = 0; i < W; ++i) {
    copyStoreColumn(pStore, t, &s_ColumnCopy);
    const TSU_STORE_COLUMN& column = s_ColumnCopy.Column;
    if (column.u8SampleFactor != 0) {
      bottomBlack(&black, pWindow, column, H,
                  BottomView == POST_PROCESS_BOTTOM_BLACK && beam != 2 && beam != 3);
      const INPUT_WINDOW in =
          inputWindow(pWindow, bBottomLockZoom, column.u8SampleFactor, column.u32SmoothedDepthInSamples, H);
      resampleColumn(column, in, u8TsuRedrawColumn[0].data(), H);
      T_N_HISTORY_vCategorize(u8TsuRedrawColumn[0].data(), ColorTsuRedrawColumn[0].data(), nullptr, H,
                              black.u32Row, s_sBeamInfo[beam].s8Gain.load());
      if (bDepthLine) {
        depthLineOverlay(ColorTsuRedrawColumn[0].data(), pWindow, column.fDepthMetres, &u32PreviousRow,
                         lineColor);
      }
      writeHistoryColumn(&pWindow->ScreenHistory, c, ColorTsuRedrawColumn[0].data(), H);
    }
    t = (t + 1) % STORE_COLUMNS;
    c = (c + 1) % u32Ring;
    // W - i - 1 columns remain after this one. On an early return the rest keep their old pixels.
    if (viewChangedAt(W - i - 1)) {
      return;
    }
  }
}

// The bottom of a blended column in the bottom-lock zoom: the better of
// beams 1 and 0 for the blend of 0 and 1, else the first contributing beam's.
U32 blendedBottom(const std::array<const TSU_STORE_COLUMN*, 4>& columns) {
  if (columns[0] != nullptr && columns[1] != nullptr) {
    return T_N_PROCESS_u32SelectBestDepthInSamples(columns[1]->u32SmoothedDepthInSamples,
                                                   columns[0]->u32SmoothedDepthInSamples);
  }
  for (const TSU_STORE_COLUMN* p : columns) {
    if (p != nullptr) {
      return p->u32SmoothedDepthInSamples;
    }
  }
  return 0;
}

// Beams 0 to 3 whose beamBlend names this window's beam contribute, each with its own ring start.
// Later beams overwrite earlier ones wherever their blended colour is not the background, so beam
// 3 draws over beam 0.
void renderBlended(const SONAR_WINDOW* pWindow, U32 H, U32 W, U32 c, U32 u32Ring,
                   POST_PROCESS_MODE BottomView, BOOLEAN bBottomLockZoom) {
  constexpr U32 DRAWN_BEAMS = 4;  // beam 4 contributes to nothing drawn here
  const BEAM target = pWindow->Beam;
  std::array<const FULL_SCREEN_TSU*, DRAWN_BEAMS> apStore{};
  std::array<U32, DRAWN_BEAMS> au32Next{};
  for (U32 b = 0; b < DRAWN_BEAMS; ++b) {
    if (s_sBeamInfo[b].beamBlend == target && s_sBeamInfo[b].pTSUStore != nullptr) {
      apStore[b] = s_sBeamInfo[b].pTSUStore;
      au32Next[b] = storeStart(apStore[b], W);
    }
  }
  // Only the window of beam 6 gets a depth line, taken from beam 3's store.
  const bool bDepthLine = target == 6 && t_n_history::s_bDrawDepthLine.load() != FALSE;
  std::array<BOTTOM_BLACK, DRAWN_BEAMS> black{};
  black.fill({H, 0});
  U32 u32PreviousRow = 0;
  // Each contributing beam's copy of this column; 0 and 1 may both be live.
  static std::array<COLUMN_COPY, DRAWN_BEAMS> s_copies;
  for (U32 i = 0; i < W; ++i) {
    // Reloaded per column, so a background change during the re-render takes effect at the next
    // column.
    const COLOR background = BackGroundColor.load();
    s_BlendedColumn.fill(background);
    std::array<const TSU_STORE_COLUMN*, DRAWN_BEAMS> apColumn{};
    for (U32 b = 0; b < DRAWN_BEAMS; ++b) {
      if (apStore[b] != nullptr) {
        copyStoreColumn(apStore[b], au32Next[b], &s_copies[b]);
        apColumn[b] = &s_copies[b].Column;
      }
    }
    // Computed once per column, so every contributing beam is locked to the same bottom.
    const U32 u32BottomLockDepth = blendedBottom(apColumn);
    for (U32 b = 0; b < DRAWN_BEAMS; ++b) {
      const TSU_STORE_COLUMN* pColumn = apColumn[b];
      // Beam 0 drops out of the blend when its noise is too high; factor 0 means the column holds
      // nothing.
      if (pColumn == nullptr || pColumn->u8SampleFactor == 0 ||
          (b == 0 && pColumn->bNoiseTooHighForBlend != FALSE)) {
        continue;
      }
      bottomBlack(&black[b], pWindow, *pColumn, H, BottomView == POST_PROCESS_BOTTOM_BLACK);
      const INPUT_WINDOW in =
          inputWindow(pWindow, bBottomLockZoom, pColumn->u8SampleFactor, u32BottomLockDepth, H);
      const U32 above = pWindow->u32UpperSample;
      const U32 below = pWindow->u32LowerSample;
      U32 u32Span = below > above ? below - above : 0;
      if (bBottomLockZoom != FALSE) {
        u32Span = u32BottomLockDepth < above ? u32BottomLockDepth + below : above + below;
      }
      // Rows step through the span in 1/256 sample units: a span of 800 over H 400 gives step 512,
      // so row r reads sample in.u32Start + 2r.
      const U64 u64Step = H > 0 ? static_cast<U64>(u32Span) * 256 / H : 0;
      resampleColumn(*pColumn, in, u8TsuRedrawColumn[1].data(), H);
      // In the window of beam 6, beam 2 is resampled but neither coloured nor blended.
      if (target == 6 && b == 2) {
        continue;
      }
      T_N_HISTORY_vCategorize(u8TsuRedrawColumn[1].data(), ColorTsuRedrawColumn[1].data(), nullptr, H,
                              black[b].u32Row, s_sBeamInfo[b].s8Gain.load());
      if (bDepthLine && apStore[3] != nullptr) {
        // The overlay follows beam 3's store, as many columns back from its
        // newest as columns remain to be drawn after this one.
        U32 u32Next = 0;
        {
          const L_MUTEX_Guard tsu(RES_TSU);
          u32Next = apStore[3]->u32NextFreeColumn % STORE_COLUMNS;
        }
        // At i = W - 1 the back count is 1, the newest column in beam 3's store.
        const U32 u32Back = (W - i) % STORE_COLUMNS;
        copyStoreColumn(apStore[3], (u32Next + STORE_COLUMNS - u32Back) % STORE_COLUMNS, &s_SecondCopy);
        depthLineOverlay(ColorTsuRedrawColumn[1].data(), pWindow, s_SecondCopy.Column.fDepthMetres,
                         &u32PreviousRow, slot(SLOT_WHITE));
      }
      BLENDING_FUNCTION* pfBlend = s_sBeamInfo[b].pfBlend;
      if (pfBlend == nullptr || H == 0) {
        continue;
      }
      for (U32 r = 0; r < H; ++r) {
        const COLOR colour = ColorTsuRedrawColumn[1][r];
        // Background rows skip the blend function entirely and stay as filled.
        if (colour == background) {
          continue;
        }
        const U32 u32Sample = in.u32Start + static_cast<U32>(u64Step * r / 256);
        const COLOR shown = pfBlend(colour, u32Sample, FALSE);
        if (shown != background) {
          s_BlendedColumn[r] = shown;
        }
      }
    }
    // Written even when no beam contributed, which leaves a background column.
    writeHistoryColumn(&pWindow->ScreenHistory, c, s_BlendedColumn.data(), H);
    // Every ring advances, contributing or not, so the beams stay in step.
    for (U32 b = 0; b < DRAWN_BEAMS; ++b) {
      au32Next[b] = (au32Next[b] + 1) % STORE_COLUMNS;
    }
    c = (c + 1) % u32Ring;
    if (viewChangedAt(W - i - 1)) {
      return;
    }
  }
}

}  // namespace

// --- copying and re-rendering ----------------------------------------------------------

void vCopySonarWindow(U32 u32Window, SONAR_WINDOW* pCopy) {
  // Both locks are held for the copy, so the caller draws from a snapshot that cannot change under
  // it.
  const L_MUTEX_Guard info(RES_S_INFO);
  const L_MUTEX_Guard history(RES_HISTORY);
  *pCopy = SonarViewInfo.Window[u32Window];
}

// Columns end at destination column X, the newest at X. Example, ring 800, next free 100, W 300, X
// 599: ring columns 0..99 go to 500..599, then ring 600..799 to 300..499. Next free 0 is taken as
// a full ring ending at 799.
void vCopyHistoryToBitmap(const BITMAP* pBmp, const SONAR_HISTORY* pHistory, U32 u32DestinationWidthInPixels,
                          U32 u32XOffset) {
  const U32 W = u32DestinationWidthInPixels;
  const U32 X = u32XOffset;
  // Offsets with X + 1 < W would put the leftmost column before 0.
  if (W == 0 || X + 1 < W) {
    ERROR_error(__FILE__, __LINE__, "Invalid Columns/Offset");
    U_RESET_vReset(FALSE, FALSE);
  }
  const L_MUTEX_Guard history(pHistory->Resource);
  BITMAP* pSource = pHistory->pBmp;
  BITMAP* pDest = const_cast<BITMAP*>(pBmp);
  const U32 u32Ring = static_cast<U32>(pSource->pixels_wide);
  const U32 f = pHistory->u16NextFreeColumn;
  const U32 n = std::min(f != 0 ? f : u32Ring, W);
  const U32 s = (f != 0 ? f : u32Ring) - n;
  G_BMP_vCopyRegion(pSource, pDest, static_cast<PIXEL>(s), static_cast<PIXEL>(X - n + 1), n);
  // The older columns come from the end of the ring (never more than it
  // holds beside what was copied).
  const U32 u32Rest = std::min(W - n, u32Ring - n);
  if (u32Rest > 0) {
    G_BMP_vCopyRegion(pSource, pDest, static_cast<PIXEL>(u32Ring - u32Rest),
                      static_cast<PIXEL>(X - n - u32Rest + 1), u32Rest);
  }
}

// Redraws the newest W columns so that the last lands just before u16NextFreeColumn. Ring 800,
// next free 50, W 300: c = 550, filling 550..799 and 0..49. Beams 0 to 4 draw alone, 5 and 6 as
// blends; higher beams draw nothing.
void vTotalScreenUpdate(const SONAR_WINDOW* pSonarWindow, U32 u32ScreenHeight, U32 u32Width,
                        POST_PROCESS_MODE BottomView, BOOLEAN bBottomLockZoom) {
  const SONAR_HISTORY& history = pSonarWindow->ScreenHistory;
  if (history.pBmp == nullptr || pSonarWindow->Beam > 6) {
    return;
  }
  // Rows beyond T_N_HISTORY_COLUMN_ROWS would overrun the scratch columns.
  const U32 H = std::min(u32ScreenHeight, T_N_HISTORY_COLUMN_ROWS);
  U32 c = 0;
  U32 W = 0;
  U32 u32Ring = 0;
  {
    const L_MUTEX_Guard lock(history.Resource);
    u32Ring = static_cast<U32>(history.pBmp->pixels_wide);
    W = std::min(u32Width, u32Ring);
    c = (history.u16NextFreeColumn + u32Ring - W) % u32Ring;
  }
  if (pSonarWindow->Beam <= 4) {
    renderSingleBeam(pSonarWindow, H, W, c, u32Ring, BottomView, bBottomLockZoom);
  } else {
    renderBlended(pSonarWindow, H, W, c, u32Ring, BottomView, bBottomLockZoom);
  }
}

// --- drawing over the picture -----------------------------------------------------------

void vDrawSonarWindow(const BITMAP* pBitmap, const SONAR_WINDOW* pWindow, U32 u32LeftPixel, U32 u32RightPixel,
                      U32 u32Height, UNIT_TYPE unitsDepth, U32 u32DepthLines, BOOLEAN bFishID,
                      BOOLEAN bDrawScale) {
  // The history fills the pane right-aligned at u32RightPixel. Fish marks follow: beam 5's window
  // shows beams 0 and 1, others their own beam. Only entries below T_N_HISTORY_STORED_BEAMS are
  // drawn.
  BITMAP* pScreen = const_cast<BITMAP*>(pBitmap);
  vCopyHistoryToBitmap(pBitmap, &pWindow->ScreenHistory, u32RightPixel - u32LeftPixel + 1, u32RightPixel);
  if (bFishID != FALSE) {
    const BEAM beam = pWindow->Beam;
    const BEAM fishBeams[2] = {beam == 5 ? BEAM(0) : beam, beam == 5 ? BEAM(1) : T_N_HISTORY_NO_BEAM};
    for (BEAM b : fishBeams) {
      if (b < T_N_HISTORY_STORED_BEAMS) {
        S_FISHID_vDrawStandardFishHistory(
            pScreen, &s_sBeamInfo[b].FishHistory, static_cast<PIXEL>(u32LeftPixel),
            static_cast<PIXEL>(u32RightPixel), SCREEN_HEIGHT - static_cast<S32>(u32Height), SCREEN_TOP,
            pWindow->u32UpperSample, pWindow->u32LowerSample, unitsDepth, slot(SLOT_WHITE), FALSE);
      }
    }
  }
  if (s_bSonarDoNotDisplayScale.load() != FALSE) {
    return;
  }
  // In SONAR_2D_PLUS_FLASHER_ICE_PRIORITY the labels move to the pane's left side.
  const BOOLEAN bOnLeft = U_VIEW_eCurrentView() == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY ? TRUE : FALSE;
  vDrawDepthLines(pScreen, u32DepthLines, u32LeftPixel, u32RightPixel, u32Height, pWindow->u32UpperDigits,
                  pWindow->u32LowerDigits, bOnLeft);
  if (bDrawScale != FALSE) {
    // The scale's right edge is 3 pixels past the pane's, but never past x 799.
    vDrawDepthScale(pScreen, u32LeftPixel, std::min<U32>(u32RightPixel + 3, SCREEN_RIGHT),
                    pWindow->u32UpperDigits, pWindow->u32LowerDigits, u32Height, pWindow->bManualDepthRange,
                    bOnLeft);
  }
}

// The upper label sits at 450 plus the ascender, the lower at the pane's bottom row; both boxes
// are 32 minus the ascender high. A pane not reaching the screen edge gets a three-pixel divider
// (white, readout colour, white) at its right.
void vDrawDepthScale(BITMAP* pBitmap, U32 u32LeftPixel, U32 u32RightPixel, U32 u32UpperDigits,
                     U32 u32LowerDigits, U32 u32Height, BOOLEAN bManualFlag, BOOLEAN bDrawOnLeft) {
  const FONT_DEF* pFont = fontOfSize(myriad_pro_bold_size21_font_def_ptr, arialuni_size21_font_def_ptr);
  const S32 A = ascender(pFont);
  char zNumber[16];
  char aUpper[LABEL_TEXT_BYTES];
  char aLower[LABEL_TEXT_BYTES];
  std::snprintf(zNumber, sizeof zNumber, "%u", static_cast<unsigned>(u32UpperDigits));
  toCurrentForm(aUpper, zNumber, sizeof aUpper);
  std::snprintf(zNumber, sizeof zNumber, "%u", static_cast<unsigned>(u32LowerDigits));
  toCurrentForm(aLower, zNumber, sizeof aLower);
  const S32 wU = static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(aUpper)));
  const S32 wL = static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(aLower)));
  const S32 L = static_cast<S32>(u32LeftPixel);
  const S32 R = static_cast<S32>(u32RightPixel);
  const S32 yBottom = SCREEN_HEIGHT - static_cast<S32>(u32Height);
  const S32 yUpper = 450 + A;
  const S32 boxHeight = 32 - A;

  if (R != SCREEN_RIGHT) {
    verticalLine(pBitmap, slot(SLOT_WHITE), R, yBottom, SCREEN_TOP);
    verticalLine(pBitmap, slot(SLOT_READOUT_TEXT), R - 1, yBottom, SCREEN_TOP);
    verticalLine(pBitmap, slot(SLOT_WHITE), R - 2, yBottom, SCREEN_TOP);
  }
  S32 xUpper = L;
  S32 xLower = L;
  if (bDrawOnLeft != FALSE) {
    s_u32ScaleBoxLeft.store(u32LeftPixel);
    s_u32Flasher2DZoomIconX.store(static_cast<U32>(L + wU + 5));
  } else {
    // Clear of the screen edge, or of the divider.
    const S32 s32Inset = R == SCREEN_RIGHT ? 3 : 6;
    xUpper = R - 1 - wU - s32Inset;
    xLower = R - 1 - wL - s32Inset;
    s_u32ScaleBoxLeft.store(static_cast<U32>(std::max(xUpper, 0)));
  }
  labelBox(pBitmap, xUpper, yUpper, wU + 5, boxHeight);
  labelText(pBitmap, xUpper, yUpper, pFont, aUpper);
  labelBox(pBitmap, xLower, yBottom, wL + 5, boxHeight);
  labelText(pBitmap, xLower, yBottom, pFont, aLower);
  // The manual-range icon sits left of the lower label, except in the ice flasher view, where the
  // labels are on the left.
  if (bManualFlag != FALSE && U_VIEW_eCurrentView() != SONAR_2D_PLUS_FLASHER_ICE_PRIORITY) {
    POINT corner{xLower - static_cast<S32>(G_ICON_u32GetWidth(&manual_icon)), yBottom};
    G_ICON_vPut(pBitmap, &manual_icon, &corner);
  }
}

// Line k of N sits at depth 10U + round(k * 10 * range / (N + 1)) tenths. With 0 to 30 and N 2:
// tenths 200 and 100, labelled "20" and "10".
void vDrawDepthLines(BITMAP* pBitmap, U32 u32DepthLines, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                     U32 u32UpperDigits, U32 u32LowerDigits, BOOLEAN bDrawOnLeft) {
  // A stored count beyond the menu's would divide by zero at 0xFFFFFFFF and
  // hold the view task in the loop for any large one.
  const U32 N = std::min(u32DepthLines, MOST_DEPTH_LINES);
  if (N == 0 || u32UpperDigits >= u32LowerDigits || u32Height == 0) {
    return;
  }
  const FONT_DEF* pFont = fontOfSize(myriad_pro_bold_size14_font_def_ptr, arialuni_size14_font_def_ptr);
  const S32 A = ascender(pFont);
  const S64 U = u32UpperDigits;
  const S64 D = u32LowerDigits;
  const S64 Rg = D - U;
  const S64 Hp = u32Height;
  const S32 L = static_cast<S32>(u32LeftPixel);
  const S32 R = static_cast<S32>(u32RightPixel);
  const COLOR background = BackGroundColor.load();
  const COLOR lineColor = slot(background == 0xFFFF ? SLOT_BLACK : SLOT_WHITE);
  const S32 s32View = U_VIEW_eCurrentView();
  for (U32 k = N; k >= 1; --k) {
    S64 s64Tenths = 10 * U + (static_cast<S64>(k) * 10 * Rg + (N + 1) / 2) / (N + 1);
    // When the range exceeds half the pane's height in pixels, labels round to whole units: 0 to
    // 30 in 40 pixels turns 15.0 or 14.6 into 15.
    if (Rg > Hp / 2) {
      s64Tenths = ((s64Tenths + 5) / 10) * 10;
    }
    char zLabel[24];
    char aLabel[LABEL_TEXT_BYTES];
    depthLineText(static_cast<U32>(s64Tenths), zLabel, sizeof zLabel);
    toCurrentForm(aLabel, zLabel, sizeof aLabel);
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(aLabel)));
    // Rounded linear map with deeper depths lower: pane 400 high, 0 to 30, tenths 200 gives 80 +
    // 40150 / 300 = 213.
    const S32 y = static_cast<S32>((SCREEN_HEIGHT - Hp) + (5 * Rg + Hp * (10 * D - s64Tenths)) / (10 * Rg));

    S32 xStart = L;
    // The mega-digit views start their lines at T_INFO_u32XOrigin; otherwise, with data boxes on,
    // a line starts past the box at its row.
    if (s32View == MEGA_DIGIT_VIEW_PRIORITY || s32View == MEGA_DIGIT_ICE_VIEW_PRIORITY) {
      xStart = static_cast<S32>(T_INFO_u32XOrigin());
    } else if (s_eDataBoxOption.load() == DATA_BOXES_ON && u32LeftPixel <= 159) {
      const bool bChart = s32View == CHART_PLUS_2D_VIEW_PRIORITY ||
                          s32View == CHART_PLUS_2D_ICE_VIEW_PRIORITY || s32View == 103 || s32View == 104;
      xStart = std::max(L, bChart ? T_INFO_nBoxWidth_TrackChartView(y, y) : T_INFO_nBoxWidth_SonarView(y, y));
    }
    S32 xLineFrom = xStart;
    S32 xLineTo = R - w - 5;
    S32 xBox = R - 1 - w - 3;
    // On the left, the line starts after the label; on the right, it stops 5 pixels short of the
    // label box.
    if (bDrawOnLeft != FALSE) {
      xLineFrom = L + w + 5;
      xLineTo = R;
      xBox = L;
    }
    // Background rows above and below the line keep it visible over any echo.
    horizontalLine(pBitmap, background, xLineFrom, xLineTo, y - 1);
    horizontalLine(pBitmap, background, xLineFrom, xLineTo, y + 1);
    horizontalLine(pBitmap, lineColor, xLineFrom, xLineTo, y);
    labelBox(pBitmap, xBox, y - 9, w + 5, 23 - A);
    labelText(pBitmap, xBox, y - 9, pFont, aLabel);
  }
}

void vDrawSonarLabelBox(BITMAP* pBitmap, S32 x, S32 y, S32 s32Width, S32 s32Height) {
  labelBox(pBitmap, x, y, s32Width, s32Height);
}

// Sizes other than 14 and 17 get the size-21 font.
const FONT_DEF* T_N_HISTORY_pLabelFont(U32 u32Size) {
  switch (u32Size) {
    case 14:
      return fontOfSize(myriad_pro_bold_size14_font_def_ptr, arialuni_size14_font_def_ptr);
    case 17:
      return fontOfSize(myriad_pro_bold_size17_font_def_ptr, arialuni_size17_font_def_ptr);
    default:
      return fontOfSize(myriad_pro_bold_size21_font_def_ptr, arialuni_size21_font_def_ptr);
  }
}

void vDrawSonarPaneLabel(BITMAP* pBitmap, S32 x, const char* pText) {
  if (pText == nullptr) return;
  const FONT_DEF* pFont = fontOfSize(myriad_pro_bold_size14_font_def_ptr, arialuni_size14_font_def_ptr);
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pText)));
  // The box is the text's width plus 5 wide and the font's height less its ascender plus 4 high,
  // anchored at row 0.
  const S32 h = static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - ascender(pFont) + 4;
  labelBox(pBitmap, x, 0, w + 5, h);
  POINT anchor{x + 2, 3};
  G_STRING_vPut(pBitmap, slot(SLOT_WHITE), &anchor, pFont, reinterpret_cast<const U8*>(pText));
}

// --- frequency label ----------------------------------------------------------------

void T_N_HISTORY_vGet2DFreqencyString(char* sFreq, U32 /*u32ChirpType*/, BOOLEAN bAddUnits) {
  if (sFreq == nullptr) {
    return;
  }
  const U32 T = fetchU32(ID_SSTS, 0);
  const U32 B = fetchU32(ID_SSSV, 1);
  // 200 is the higher frequency for transducers outside the list below.
  U32 u32High = 200;
  switch (T) {
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 33:
    case 34:
    case 35:
      u32High = s_eConeAngleSelection.load() == SPECTRUM_21 ? 170 : 210;
      break;
    default:
      break;
  }
  const auto isOneOf = [T](std::initializer_list<U32> ids) {
    return std::find(ids.begin(), ids.end(), T) != ids.end();
  };
  char zNumber[24];
  if (B == 0) {
    // Beam 0: 50 for the listed transducers, 455 for 15, 83 for any other.
    std::snprintf(zNumber, sizeof zNumber, "%u",
                  isOneOf({4, 5, 8, 18, 19, 22, 25}) ? 50u : (T == 15 ? 455u : 83u));
  } else if (B == 1) {
    std::snprintf(zNumber, sizeof zNumber, "%u", static_cast<unsigned>(u32High));
  } else if (B == 5) {
    std::snprintf(zNumber, sizeof zNumber, "%u/%u", isOneOf({4, 5, 8, 18, 22, 25}) ? 50u : 83u,
                  static_cast<unsigned>(u32High));
  } else {
    H_DATABASE_bUpdateValueBoolean(ID_CCLO, FALSE, P_NORMAL);
    return;
  }
  toCurrentForm(sFreq, zNumber, LABEL_TEXT_BYTES);
  if (bAddUnits != FALSE) {
    U_WSTRING_vAscii2UnicodeCat(sFreq, " ", LABEL_TEXT_BYTES / 2 - 1);
    U_WSTRING_vw_strncat(sFreq, Freq_kHz[nCurrentLanguage()], LABEL_TEXT_BYTES, FALSE);
  }
}

void T_N_HISTORY_vDrawSonar2DFreqency(BITMAP* pBitmap, U32 u32x, U32 u32y, U32 u32xEnd, U32 u32ChirpType) {
  const FONT_DEF* pFont = fontOfSize(myriad_pro_bold_size17_font_def_ptr, arialuni_size17_font_def_ptr);
  // Zeroed, so a text left untouched by the frequency string reads as empty.
  char aText[LABEL_TEXT_BYTES] = {};
  if (s_bFrequencyLabelOn.load() == FALSE) {
    return;
  }
  const U32 u32Rejection = s_eInterferenceRejection.load();
  // Ice interference rejection 1 to 6 on transducer 27 with ICE on shows the matching chirp icon
  // instead of any text.
  if (t_n_history::s_bFlasherICEOn.load() != FALSE && u32Rejection >= 1 && u32Rejection <= 6 &&
      fetchU32(ID_SSTS, 0) == ICE_INTERFERENCE_TRANSDUCER) {
    static const ICON* const apMarks[] = {&Ice_Flasher_CHIRP_Icon_2D_1, &Ice_Flasher_CHIRP_Icon_2D_2,
                                          &Ice_Flasher_CHIRP_Icon_2D_3, &Ice_Flasher_CHIRP_Icon_2D_4,
                                          &Ice_Flasher_CHIRP_Icon_2D_5, &Ice_Flasher_CHIRP_Icon_2D_6};
    POINT corner{static_cast<S32>(u32x), static_cast<S32>(u32y)};
    G_ICON_vPut(pBitmap, apMarks[u32Rejection - 1], &corner);
    H_DATABASE_bUpdateValueBoolean(ID_CCLO, TRUE, P_NORMAL);
    return;
  }
  T_N_HISTORY_vGet2DFreqencyString(aText, u32ChirpType, TRUE);
  // A beam selection without a frequency leaves no text: no empty box
  // claims a label the data boxes would then make room for.
  const U32 w = G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(aText));
  // Text in the two-byte form ends at two zero bytes, so both are tested.
  if (aText[0] == '\0' && aText[1] == '\0') {
    H_DATABASE_bUpdateValueBoolean(ID_CCLO, FALSE, P_NORMAL);
    return;
  }
  // Widened to 64 bits so a large x plus width cannot wrap. The label needs its width plus 10
  // pixels before u32xEnd, or none is drawn.
  if (static_cast<U64>(u32x) + w + 10 > u32xEnd) {
    H_DATABASE_bUpdateValueBoolean(ID_CCLO, FALSE, P_NORMAL);
    return;
  }
  const S32 A = ascender(pFont);
  const S32 H = static_cast<S32>(G_FONTS_u32GetHeight(pFont));
  labelBox(pBitmap, static_cast<S32>(u32x), static_cast<S32>(u32y), static_cast<S32>(w) + 5, H - A + 4);
  labelText(pBitmap, static_cast<S32>(u32x), static_cast<S32>(u32y), pFont, aText);
  H_DATABASE_bUpdateValueBoolean(ID_CCLO, TRUE, P_NORMAL);
}
