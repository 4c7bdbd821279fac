// The sonar history's column store and history bitmaps: every ping of a
// beam becomes stored columns, coloured columns and pixel columns of the
// windows that show it.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "core/h_database.h"
#include "core/state.h"
#include "graphics/g_bmp.h"
#include "graphics/g_buffers.h"
#include "graphics/g_raster.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_process.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_private.h"

using namespace t_n_history;

namespace {

// Each beam's store is a ring of this many columns, and each column owns one row of the sample
// buffers below.
constexpr U32 STORE_COLUMNS = S_TSU_FULL_SCREEN_COLUMNS;
constexpr U32 BITMAP_WIDTH = 820;
// Sized for two pixels per 32-bit word, so each buffer holds BITMAP_WIDTH by T_N_HISTORY_HEIGHT
// pixels.
constexpr U32 HISTORY_WORDS = BITMAP_WIDTH * T_N_HISTORY_HEIGHT / 2;
// Colour-table slots of the depth line; they lie past the 32 palette slots that vSet2DColorTable
// loads, so a palette change leaves them as they are.
constexpr U32 SLOT_DEPTH_LINE_DOWN_BEAMS = 32;
constexpr U32 SLOT_DEPTH_LINE_OTHER_BEAMS = 35;
// Beams 0 and 1 blend into beam 5, and beams 2 to 4 into beam 6, as pairTarget shows.
constexpr BEAM BLEND_DOWN_BEAMS = 5;
constexpr BEAM BLEND_SIDE_BEAMS = 6;

// The sample buffers of the stores: beams 0 and 1, the side beams 2 and 3,
// the imaging beam 4; column c of a beam uses row c.
U8 TSUData[2][STORE_COLUMNS][S_TSU_COLUMN_SAMPLES];
U8 TSUFVData[2][STORE_COLUMNS][S_TSU_COLUMN_SAMPLES];
U8 TSUSTData[STORE_COLUMNS][S_TSU_COLUMN_SAMPLES];

// The two history bitmaps lie over the two halves.
U32 au32HistoryBuffer[2][HISTORY_WORDS];
// Headers that G_BUFFERS_pCreateBitmap fills for the two windows, each over its own half of
// au32HistoryBuffer.
BITMAP s_HistoryBitmap[2];

// Work buffers of the thread that adds columns.
U8 au8MainColumn[T_N_HISTORY_COLUMN_ROWS];
// With bottom lock the rows above the surface are zeroed here, and the samples are written after
// them.
U8 au8ZoomColumn[T_N_HISTORY_COLUMN_ROWS];
// The depth-line row of each beam's previous main column; 0 means none, so the next line starts at
// its own row.
U32 lastDepthSample[T_N_HISTORY_STORED_BEAMS];
// Read with relaxed order by T_N_HISTORY_u32ColumnsAdded; being unsigned, each count wraps to 0
// after 2^32 columns.
std::array<std::atomic<U32>, T_N_HISTORY_STORED_BEAMS> s_au32Columns{};

// All zero: the window of a beam no window shows, so that only its store
// is filled.
SONAR_WINDOW default_sonar_window{};

// The 2-D grey-scale table. A rebuild makes the new table aside and then
// puts it in place whole under the exclusive hold; categorising holds it
// shared, so no reader meets a table half old and half new.
GRAYSCALE_TABLE StandardBeamGrayScaleTable;
// StandardBeamGrayScaleTable.ps32IndexTable points here from initialisation on, so
// publishGrayScale refreshes the levels by copying into this array.
S32 StandardBeamGrayScaleIndexTable[S_GRAYSCALE_AMPLITUDES];
std::shared_mutex s_GrayScaleLock;

// The window ranges one column reads, copied under RES_S_INFO at its start
// so that the settings may change while the column is made.
struct RANGE {
  U32 u32Upper;
  U32 u32Lower;
  U32 u32Height;
  float fUpperMetres;
  float fLowerMetres;
};

// The snapshot that planColumn takes under RES_S_INFO: both window pointers of every beam, the two
// window ranges and the settings one column needs.
struct COLUMN_PLAN {
  SONAR_WINDOW* apMain[T_N_HISTORY_BEAMS];
  SONAR_WINDOW* apZoom[T_N_HISTORY_BEAMS];
  RANGE aRange[2];
  BOOLEAN bBottomLock;
  POST_PROCESS_MODE eBottomView;
  BOOLEAN bFishID;
  S8 s8Gain;
};

// The window pointers of all beams are copied, not only those of b, because the pair blending
// reaches the other beam of the pair and the blend targets.
COLUMN_PLAN planColumn(BEAM b) {
  COLUMN_PLAN plan{};
  const L_MUTEX_Guard guard(RES_S_INFO);
  for (U32 i = 0; i < T_N_HISTORY_BEAMS; ++i) {
    plan.apMain[i] = s_sBeamInfo[i].pMain;
    plan.apZoom[i] = s_sBeamInfo[i].pZoom;
  }
  for (U32 w = 0; w < 2; ++w) {
    const SONAR_WINDOW& win = SonarViewInfo.Window[w];
    plan.aRange[w] = RANGE{win.u32UpperSample, win.u32LowerSample, win.u32HistoryHeight,
                           win.fUpperDisplayedMetres, win.fLowerDisplayedMetres};
  }
  plan.bBottomLock = SonarViewInfo.bBottomLockZoom;
  plan.eBottomView = SonarViewInfo.BottomView;
  plan.bFishID = SonarViewInfo.bFishID;
  plan.s8Gain = s_sBeamInfo[b].s8Gain.load();
  return plan;
}

// Windows are told apart by address; a null pointer or any window outside the two slots gives an
// all-zero range, that is, a height of 0.
RANGE rangeOf(const COLUMN_PLAN& plan, const SONAR_WINDOW* pWindow) {
  for (U32 w = 0; w < 2; ++w) {
    if (pWindow == &SonarViewInfo.Window[w]) return plan.aRange[w];
  }
  return RANGE{};
}

// The target a beam's pair blends into and whether the beam closes the pair.
BEAM pairTarget(BEAM b) { return b <= 1 ? BLEND_DOWN_BEAMS : BLEND_SIDE_BEAMS; }
// The second beam of each pair closes it; beam 4 forms a pair on its own, so it closes its own
// pair.
bool closesPair(BEAM b) { return b == 1 || b == 3 || b == 4; }
// Beams 0 and 1 start at 0, beams 2 and 3 at 2, and beam 4 at 4.
BEAM firstOfPair(BEAM b) { return b <= 1 ? 0 : b <= 3 ? 2 : 4; }

// A negative full-screen height counts as zero rows, so the loops over rows then do nothing.
U32 rows(const SONAR_HISTORY& h) { return static_cast<U32>(std::max(h.pBmp->pixels_high_full_screen, 0)); }
G_COLOR_ALIAS* pixel(const SONAR_HISTORY& h, U32 u32Row, U32 u32Column) {
  // Rows follow each other at the buffer's pixel width, which setHistoryGeometry sets separately
  // from pixels_wide; callers keep the row and column inside the bitmap.
  return reinterpret_cast<G_COLOR_ALIAS*>(h.pBmp->pBuffer) +
         static_cast<size_t>(u32Row) * h.pBmp->__u32PixelWidthOfBuffer + u32Column;
}

void advanceRing(SONAR_HISTORY& h) {
  // The ring runs from 0 to pixels_wide - 1 and then back to 0: a bitmap 4 pixels wide goes 2, 3,
  // 0.
  h.u16NextFreeColumn =
      h.u16NextFreeColumn >= h.pBmp->pixels_wide - 1 ? 0 : static_cast<U16>(h.u16NextFreeColumn + 1);
}

// The whole ring column in one colour (the history's Resource held).
void fillRingColumn(SONAR_HISTORY& h, COLOR color) {
  for (U32 r = 0; r < rows(h); ++r) *pixel(h, r, h.u16NextFreeColumn) = color;
}

// A column without new colours: blank in playback of a beam that is not
// pinged, else a repeat of the one before; then the ring advances.
void repeatColumn(SONAR_HISTORY& h, bool bBlank) {
  const L_MUTEX_Guard guard(h.Resource);
  if (bBlank) {
    fillRingColumn(h, BackGroundColor.load(std::memory_order_relaxed));
  } else {
    // At column 0 the previous column is the last one, pixels_wide - 1, so the copy crosses the
    // wrap.
    const PIXEL previous = h.u16NextFreeColumn == 0 ? h.pBmp->pixels_wide - 1 : h.u16NextFreeColumn - 1;
    G_BMP_vCopyRegion(h.pBmp, h.pBmp, previous, h.u16NextFreeColumn, 1);
  }
  // The ring advances in both cases, so a window moves one column for each column of its beam.
  advanceRing(h);
}

U32 previousStoreColumn(U32 k, U32 u32Back) {
  // Reducing u32Back first keeps the sum from underflowing: k = 0 with u32Back = 1 gives
  // STORE_COLUMNS - 1.
  return (k + STORE_COLUMNS - u32Back % STORE_COLUMNS) % STORE_COLUMNS;
}

// Where the bottom-black colour starts in a column of a window: the depth
// of the newest of the five columns before k that has one (RES_TSU held).
U32 bottomBlackStart(const FULL_SCREEN_TSU& store, U32 k, const RANGE& r, POST_PROCESS_MODE eBottomView) {
  // The result is the first bottom-black row; r.u32Height means that no row is black.
  if (eBottomView != POST_PROCESS_BOTTOM_BLACK) return r.u32Height;
  float D = 0.0f;
  for (U32 back = 1; back <= 5; ++back) {
    D = store.aTsuStore[previousStoreColumn(k, back)].fDepthMetres;
    // The search stops at the newest column that has a depth; an empty column stores a depth of 0.
    if (D != 0.0f) break;
  }
  // This also turns away a negative or NaN depth.
  if (!(D > 0.0f)) return r.u32Height;
  if (D <= r.fUpperMetres) return 0;
  if (D > r.fLowerMetres) return r.u32Height;
  // With 10 to 30 m shown on 200 rows, a depth of 20 m gives (20 - 10) * 200 / 20 + 0.5 = 100.5,
  // so row 100; the +0.5 rounds to nearest.
  const double dRow =
      static_cast<double>(D - r.fUpperMetres) * r.u32Height / (r.fLowerMetres - r.fUpperMetres) + 0.5;
  return std::min(static_cast<U32>(dRow), r.u32Height);
}

// The depth line of a beam's main column: from the row of the previous
// column to this one's, at least three rows, so that a steep bottom stays a
// line.
void drawDepthLine(BEAM b, const TSU_STORE_COLUMN& column, const RANGE& r) {
  const U32 q = sampleOfMetres(column.fDepthMetres);
  S64 p;
  S64 previous;
  // With no depth, an empty sample range, or a depth at or above the top sample, p repeats the
  // last row, so the three rows ending there are drawn again.
  if (q == 0 || r.u32Lower <= r.u32Upper || q <= r.u32Upper) {
    p = lastDepthSample[b];
    previous = p;
  } else {
    // Maps the depth sample to a row: on 200 rows showing samples 0 to 1000, sample 500 gives row
    // 100.
    p = static_cast<S64>(r.u32Height) * (q - r.u32Upper) / (r.u32Lower - r.u32Upper);
    // A first line, with a stored row of 0, starts at its own row.
    previous = lastDepthSample[b] == 0 ? p : lastDepthSample[b];
  }
  // Going down from row 90 to 100 draws rows 90 to 100; staying at 100 draws rows 98 to 100;
  // rising from 120 to 100 draws rows 100 to 120.
  const S64 first = previous <= p ? std::min(previous, p - 2) : p;
  const S64 last = previous <= p ? p : std::max(p + 2, previous);
  const COLOR color =
      gCOLOR_pcolColorTable[b <= 1 ? SLOT_DEPTH_LINE_DOWN_BEAMS : SLOT_DEPTH_LINE_OTHER_BEAMS];
  // Rows above 0 and rows from the window height on are left out.
  for (S64 row = std::max<S64>(first, 0); row <= last && row < static_cast<S64>(r.u32Height); ++row) {
    s_aColorColumnMain[b][row] = color;
  }
  // p can lie below the window when the depth is past its lower sample; it is kept as is, capped
  // to 32 bits.
  lastDepthSample[b] = static_cast<U32>(std::min<S64>(p, 0xFFFFFFFF));
}

// Blends the colour column of beam s into the ring column of a target's
// window (the target's Resource taken here).
void blendInto(SONAR_WINDOW* pTarget, const RANGE& r, BEAM s, const COLOR* pColors, U32 u32Upper,
               U32 u32Lower, BOOLEAN bNoiseTooHigh) {
  BLENDING_FUNCTION* pfBlend = s_sBeamInfo[s].pfBlend;
  // A beam without a blend function, or a window of zero rows, adds nothing.
  if (pfBlend == nullptr || r.u32Height == 0) return;
  const U32 R = r.u32Height - 1;
  // step is the number of samples per row in 1/256ths: samples 0 to 1000 over 201 rows give a step
  // of 1280, and row 100 then reads sample 128000 / 256 = 500.
  const U64 step = R == 0 ? 0 : ((static_cast<U64>(u32Lower) - u32Upper) * 256) / R;
  SONAR_HISTORY& h = pTarget->ScreenHistory;
  const L_MUTEX_Guard guard(h.Resource);
  const COLOR background = BackGroundColor.load(std::memory_order_relaxed);
  // Rows are capped to the window, the bitmap and the colour column.
  const U32 u32Rows = std::min(R + 1, std::min(rows(h), T_N_HISTORY_COLUMN_ROWS));
  for (U32 i = 0; i < u32Rows; ++i) {
    const U64 sample = u32Upper + (step * i) / 256;
    const COLOR color =
        pfBlend(pColors[i], static_cast<U32>(std::min<U64>(sample, 0xFFFFFFFF)), bNoiseTooHigh);
    // Skipping the background keeps what an earlier beam wrote; addOneColumn fills the ring column
    // with the background before a pair blends into it.
    if (color != background) *pixel(h, i, h.u16NextFreeColumn) = color;
  }
}

// A window's new colour column into its ring: colour i into row i, the rows
// below the window's height background.
void drawNewColumn(const COLOR* pColors, SONAR_HISTORY& h, U32 u32Height) {
  const L_MUTEX_Guard guard(h.Resource);
  // With H rows, an upper pixel of H - 1 puts colour 0 on row 0, and a lower pixel of H -
  // min(height, H) makes min(height, H) colours; vDrawColumnInHistory then advances the ring.
  const U32 H = rows(h);
  vDrawColumnInHistory(pColors, &h, H - 1, H - std::min(u32Height, H));
}

void clearColumnFields(TSU_STORE_COLUMN& column) {
  // A depth of 0 makes bottomBlackStart pass over this column.
  column.u32SamplesInStore = 0;
  column.Location.bPositionValid = FALSE;
  column.bNoiseTooHighForBlend = FALSE;
  column.fDepthMetres = 0.0f;
  column.u32TimeStamp = 0;
}

void setHistoryGeometry(BITMAP* pBmp) {
  // The visible width is the ring width, which is where advanceRing wraps.
  pBmp->pixels_wide = static_cast<int32_t>(T_N_HISTORY_RING_WIDTH);
  pBmp->pixels_high = static_cast<int32_t>(T_N_HISTORY_HEIGHT);
  pBmp->pixels_wide_full_screen = pBmp->pixels_wide;
  pBmp->pixels_high_full_screen = pBmp->pixels_high;
  pBmp->s32ClipLeft = 0;
  pBmp->s32ClipBottom = 0;
  pBmp->s32ClipRight = pBmp->pixels_wide - 1;
  pBmp->s32ClipTop = pBmp->pixels_high - 1;
  pBmp->s32ClipLeft_full_screen = 0;
  pBmp->s32ClipBottom_full_screen = 0;
  pBmp->s32ClipRight_full_screen = pBmp->s32ClipRight;
  pBmp->s32ClipTop_full_screen = pBmp->s32ClipTop;
  // The row stride that pixel() uses becomes the ring width as well.
  pBmp->__u32PixelWidthOfBuffer = T_N_HISTORY_RING_WIDTH;
  pBmp->__u32PixelHeightOfBuffer = T_N_HISTORY_HEIGHT;
}

// One column of beam b (steps after the cursor check).
void addOneColumn(BEAM b, SYSTEM_STATE eState) {
  BEAM_INFO& beam = s_sBeamInfo[b];
  const BEAM target = pairTarget(b);
  const COLUMN_PLAN plan = planColumn(b);
  const COLOR background = BackGroundColor.load(std::memory_order_relaxed);
  // The closing beam starts the target's ring column from the background in both windows; both
  // beams of the pair are then blended into it, and the ring advances only at the end, so the
  // target gets one column per pair.
  if (closesPair(b)) {
    for (SONAR_WINDOW* pWindow : {plan.apMain[target], plan.apZoom[target]}) {
      if (pWindow == nullptr) continue;
      const L_MUTEX_Guard guard(pWindow->ScreenHistory.Resource);
      fillRingColumn(pWindow->ScreenHistory, background);
    }
    // A cleared flag makes the next fish list given to the target a copy rather than a merge.
    s_sBeamInfo[target].bFishListDirty = FALSE;
  }
  const BEAM blend = beam.beamBlend;
  SONAR_WINDOW* pMain = plan.apMain[b];
  // Without a main window of its own, the beam takes the range of its blend target's main window,
  // so the colours it makes fit the window they are blended into; with neither, it falls back to
  // the default window, which rangeOf gives an all-zero range.
  if (pMain == nullptr) {
    pMain = blend != T_N_HISTORY_NO_BEAM && plan.apMain[blend] != nullptr ? plan.apMain[blend]
                                                                          : &default_sonar_window;
  }
  SONAR_WINDOW* pZoom = plan.apZoom[b];
  // The zoom may stay null; then no zoom samples are requested.
  if (pZoom == nullptr && blend != T_N_HISTORY_NO_BEAM) pZoom = plan.apZoom[blend];
  const RANGE main = rangeOf(plan, pMain);
  const RANGE zoom = rangeOf(plan, pZoom);
  // Capped to the size of the work buffers and colour columns that the row counts are passed with.
  const U32 u32MainRows = std::min(main.u32Height, T_N_HISTORY_COLUMN_ROWS);
  const U32 u32ZoomRows = std::min(zoom.u32Height, T_N_HISTORY_COLUMN_ROWS);

  bool bNewColours = false;
  BOOLEAN bNoiseTooHigh = FALSE;
  {
    // Held across the store, the sample request and the look-back of bottomBlackStart, all of
    // which touch TSUStore.
    const L_MUTEX_Guard tsu(RES_TSU);
    FULL_SCREEN_TSU& store = TSUStore[b];
    // The modulo keeps k inside the ring even if the stored index is out of range.
    const U32 k = store.u32NextFreeColumn % STORE_COLUMNS;
    U8* pZoomDestination = nullptr;
    U32 u32ZoomOffset = 0;
    U32 u32ZoomCount = 0;
    U32 u32ZoomDestinationRows = 0;
    if (pZoom != nullptr) {
      pZoomDestination = au8ZoomColumn;
      u32ZoomDestinationRows = u32ZoomRows;
      if (!plan.bBottomLock) {
        // Without bottom lock the zoom reads the window's own sample range.
        u32ZoomOffset = zoom.u32Upper;
        u32ZoomCount = zoom.u32Lower > zoom.u32Upper ? zoom.u32Lower - zoom.u32Upper : 0;
      } else {
        // With bottom lock the zoom spans from zoom.u32Upper samples above the smoothed bottom to
        // zoom.u32Lower samples below it: an upper of 100, a lower of 300 and a depth of 1000 read
        // 400 samples from sample 900.
        const U32 s = T_N_PROCESS_u32GetSmoothedDepthInSamples(b);
        if (s < zoom.u32Upper) {
          // The range reaches above the surface: the gap stays empty.
          const U64 u64Sum = static_cast<U64>(zoom.u32Upper) + zoom.u32Lower;
          // With a depth of 50 and 200 rows, the 50 samples above the surface take 200 * 50 / 400
          // = 25 rows, which are zeroed, and samples 0 to 350 fill the other 175 rows. The
          // zero-sum test guards the division.
          const U32 L = u64Sum == 0
                            ? 0
                            : static_cast<U32>(std::min<U64>(
                                  u32ZoomRows * (static_cast<U64>(zoom.u32Upper) - s) / u64Sum, u32ZoomRows));
          std::memset(au8ZoomColumn, 0, L);
          pZoomDestination = au8ZoomColumn + L;
          u32ZoomDestinationRows = u32ZoomRows - L;
          u32ZoomCount = static_cast<U32>(std::min<U64>(static_cast<U64>(s) + zoom.u32Lower, 0xFFFFFFFF));
        } else {
          u32ZoomOffset = s - zoom.u32Upper;
          u32ZoomCount =
              static_cast<U32>(std::min<U64>(static_cast<U64>(zoom.u32Upper) + zoom.u32Lower, 0xFFFFFFFF));
        }
      }
    }
    TSU_STORE_COLUMN& column = store.aTsuStore[k];
    // Fills the main and zoom sample columns and store column k, and reports whether the
    // accumulator held new data.
    const ACCUMULATOR_STATUS r = T_N_PROCESS_eGetDataForDisplay(
        b, &column, au8MainColumn, main.u32Upper,
        main.u32Lower > main.u32Upper ? main.u32Lower - main.u32Upper : 0, pZoomDestination, u32ZoomOffset,
        u32ZoomCount, &beam.FishList, u32MainRows, u32ZoomDestinationRows, bForceResample.load(),
        &bNoiseTooHigh);
    if (r == ACCUMULATOR_HAD_NEW_DATA) {
      // bottomBlackStart reads only the columns before k, so this column's own depth does not
      // place its bottom black.
      T_N_HISTORY_vCategorize(au8MainColumn, s_aColorColumnMain[b], nullptr, u32MainRows,
                              bottomBlackStart(store, k, main, plan.eBottomView), plan.s8Gain);
      // Drawn after categorising, because categorising would overwrite it.
      if (s_bDrawDepthLine.load(std::memory_order_relaxed)) drawDepthLine(b, column, main);
      if (pZoom != nullptr) {
        T_N_HISTORY_vCategorize(au8ZoomColumn, s_aColorColumnZoom[b], nullptr, u32ZoomRows,
                                bottomBlackStart(store, k, zoom, plan.eBottomView), plan.s8Gain);
      }
      // Each of the three branches adds one entry to FishHistory, so it stays in step with the
      // store.
      S_FISHID_vAddFishTargetListToHistory(&beam.FishHistory, &beam.FishList);
      if (plan.bFishID) {
        S_FISHID_vCheckAlarm(&beam.FishHistory, static_cast<FISH_SIZE_ALARM>(s_FishAlarmSize.load()));
      }
      if (blend != T_N_HISTORY_NO_BEAM) {
        BEAM_INFO& t = s_sBeamInfo[blend];
        // The first beam to report after the pair was closed copies its list; later beams merge
        // theirs.
        if (!t.bFishListDirty) {
          t.bFishListDirty = TRUE;
          S_FISHID_vCopyFishTargetList(&t.FishList, &beam.FishList);
        } else {
          S_FISHID_vMergeFishTargetLists(&t.FishList, &beam.FishList);
        }
        // The copied targets' links to earlier instances are cut while RES_FISHID is held.
        const L_MUTEX_Guard fish(RES_FISHID);
        for (U32 i = 0; i < std::min<U32>(t.FishList.u8NumberOfTargets, S_FISHID_MAX_TARGETS); ++i) {
          t.FishList.target[i].pPreviousInstance = nullptr;
        }
      }
      bNewColours = true;
    } else if (r == ACCUMULATOR_HAD_NO_NEW_DATA && beam.bPinging.load()) {
      // A pinged beam without new data repeats its last stored column.
      S_TSU_vCopyTsuColumn(&column, &store.aTsuStore[previousStoreColumn(k, 1)]);
      S_FISHID_vDuplicateFishTargetListInHistory(&beam.FishHistory);
    } else {
      // In any other case the column is stored empty.
      clearColumnFields(column);
      S_FISHID_vAddEmptyFishTargetListToHistory(&beam.FishHistory);
    }
    // The store advances once per call, whatever the accumulator reported.
    store.u32NextFreeColumn = k + 1 >= STORE_COLUMNS ? 0 : k + 1;
  }

  const bool bPlayback = eState == STATE_PLAYBACK;
  // In playback an unpinged beam's windows get blank columns instead of repeats.
  const bool bBlankWithout = bPlayback && !beam.bPinging.load();
  if (plan.apMain[b] != nullptr) {
    SONAR_HISTORY& h = plan.apMain[b]->ScreenHistory;
    if (bNewColours) {
      drawNewColumn(s_aColorColumnMain[b], h, main.u32Height);
    } else {
      repeatColumn(h, bBlankWithout);
    }
  }
  // Both beams of the pair are blended, whichever one this call is for, each with its latest
  // colour column; the second beam is blended after the first, so where both have an echo the
  // second beam's colour stays.
  const BEAM first = firstOfPair(b);
  const BEAM last = first == 4 ? 4 : static_cast<BEAM>(first + 1);
  for (BEAM s = first; s <= last; ++s) {
    const BEAM t = s_sBeamInfo[s].beamBlend;
    // Main windows of BLEND_SIDE_BEAMS get no blend; only zoom windows do.
    if (t == T_N_HISTORY_NO_BEAM || t == BLEND_SIDE_BEAMS || plan.apMain[t] == nullptr) continue;
    if (bPlayback && !s_sBeamInfo[s].bPinging.load()) continue;
    const RANGE r = rangeOf(plan, plan.apMain[t]);
    blendInto(plan.apMain[t], r, s, s_aColorColumnMain[s], r.u32Upper, r.u32Lower, bNoiseTooHigh);
  }
  // A beam with its own zoom window draws there; otherwise its pair blends into the targets' zoom
  // windows.
  if (plan.apZoom[b] == nullptr) {
    for (BEAM s = first; s <= last; ++s) {
      const BEAM t = s_sBeamInfo[s].beamBlend;
      if (t == T_N_HISTORY_NO_BEAM || plan.apZoom[t] == nullptr) continue;
      if (bPlayback && !s_sBeamInfo[s].bPinging.load()) continue;
      const RANGE r = rangeOf(plan, plan.apZoom[t]);
      U32 u32Upper = r.u32Upper;
      U32 u32Lower = r.u32Lower;
      if (plan.bBottomLock) {
        // Each source beam uses its own smoothed depth: a depth of 1000 with an upper of 100 and a
        // lower of 300 blends samples 900 to 1300.
        const U32 d = T_N_PROCESS_u32GetSmoothedDepthInSamples(s);
        u32Upper = d > r.u32Upper ? d - r.u32Upper : 0;
        u32Lower = static_cast<U32>(std::min<U64>(static_cast<U64>(d) + r.u32Lower, 0xFFFFFFFF));
      }
      blendInto(plan.apZoom[t], r, s, s_aColorColumnZoom[s], u32Upper, u32Lower, bNoiseTooHigh);
    }
  } else {
    SONAR_HISTORY& h = plan.apZoom[b]->ScreenHistory;
    if (bNewColours) {
      drawNewColumn(s_aColorColumnZoom[b], h, zoom.u32Height);
    } else {
      repeatColumn(h, bBlankWithout);
    }
  }
  if (closesPair(b)) {
    for (SONAR_WINDOW* pWindow : {plan.apMain[target], plan.apZoom[target]}) {
      if (pWindow == nullptr) continue;
      const L_MUTEX_Guard guard(pWindow->ScreenHistory.Resource);
      // Advanced only here, after both beams have blended, so the target moves one column per
      // pair.
      advanceRing(pWindow->ScreenHistory);
    }
    BEAM_INFO& t = s_sBeamInfo[target];
    // The target's fish history gains one entry per pair: the merged list if any beam reported,
    // else a repeat of the last entry.
    if (t.bFishListDirty) {
      S_FISHID_vAddFishTargetListToHistory(&t.FishHistory, &t.FishList);
    } else {
      S_FISHID_vDuplicateFishTargetListInHistory(&t.FishHistory);
    }
  }
  // A resample request therefore covers only the first column after it is made.
  bForceResample.store(FALSE);
  s_au32Columns[b].fetch_add(1, std::memory_order_relaxed);
}

// The views after whose columns SEMA_VIEW_UPDATE is signalled.
bool isRedrawnView(S32 s32View) {
  switch (s32View) {
    case 21:
    case 22:
    case 29:
    case 30:
    case 32:
    case 33:
    case 38:
    case 39:
    case 40:
    case 42:
    case 48:
    case 49:
    case 50:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 66:
      return true;
    default:
      return false;
  }
}

}  // namespace

SONAR_VIEW_INFO SonarViewInfo;
BEAM_INFO s_sBeamInfo[T_N_HISTORY_BEAMS];
FULL_SCREEN_TSU TSUStore[T_N_HISTORY_STORED_BEAMS];
COLOR s_aColorColumnMain[T_N_HISTORY_STORED_BEAMS][T_N_HISTORY_COLUMN_ROWS];
COLOR s_aColorColumnZoom[T_N_HISTORY_STORED_BEAMS][T_N_HISTORY_COLUMN_ROWS];
// Holds 0xFFFF until vSet2DColorTable stores the palette's entry 0.
std::atomic<COLOR> BackGroundColor{0xFFFF};
// Passed to the sample request of one column and then cleared by addOneColumn.
std::atomic<BOOLEAN> bForceResample{FALSE};
std::atomic<BOOLEAN> gbSonarWindowsSetup{FALSE};

void T_N_HISTORY_vInitialiseSonarHistory() {
  // Links the index table once, so later copies into StandardBeamGrayScaleIndexTable reach the
  // table.
  StandardBeamGrayScaleTable.ps32IndexTable = StandardBeamGrayScaleIndexTable;
  for (U32 b = 0; b < T_N_HISTORY_BEAMS; ++b) {
    BEAM_INFO& beam = s_sBeamInfo[b];
    beam.bPinging.store(FALSE);
    beam.beamBlend = T_N_HISTORY_NO_BEAM;
    beam.bFishListDirty = FALSE;
    beam.pfBlend = nullptr;
    beam.s8Gain.store(0);
    beam.FishList = FISH_TARGET_LIST{};
    beam.pTSUStore = b < T_N_HISTORY_STORED_BEAMS ? &TSUStore[b] : nullptr;
    S_FISHID_vInitialiseHistory(&beam.FishHistory);
  }
  {
    // Cleared under RES_S_INFO, the same hold that planColumn copies them under.
    const L_MUTEX_Guard guard(RES_S_INFO);
    for (BEAM_INFO& beam : s_sBeamInfo) {
      beam.pMain = nullptr;
      beam.pZoom = nullptr;
    }
  }
  // Only beams 0 and 1 get a blend target here, both BLEND_DOWN_BEAMS, with their 83 and 200 kHz
  // functions; every other beam starts unblended.
  s_sBeamInfo[0].beamBlend = BLEND_DOWN_BEAMS;
  s_sBeamInfo[0].pfBlend = colorBlend83;
  s_sBeamInfo[1].beamBlend = BLEND_DOWN_BEAMS;
  s_sBeamInfo[1].pfBlend = colorBlend200;
  for (U32 b = 0; b < T_N_HISTORY_STORED_BEAMS; ++b) {
    for (U32 c = 0; c < STORE_COLUMNS; ++c) {
      U8* pData = b <= 1 ? TSUData[b][c] : b <= 3 ? TSUFVData[b - 2][c] : TSUSTData[c];
      TSUStore[b].aTsuStore[c].au8Data = pData;
      TSUStore[b].aTsuStore[c].u32TSUDataLength = S_TSU_COLUMN_SAMPLES;
    }
  }
  {
    const L_MUTEX_Guard tsu(RES_TSU);
    for (FULL_SCREEN_TSU& store : TSUStore) {
      store.u32NextFreeColumn = 0;
      for (TSU_STORE_COLUMN& column : store.aTsuStore) S_TSU_vResetColumn(&column);
    }
  }
  // The colour columns start as background, so blending them adds nothing until real colours
  // arrive.
  const COLOR background = BackGroundColor.load();
  for (U32 b = 0; b < T_N_HISTORY_STORED_BEAMS; ++b) {
    std::fill(std::begin(s_aColorColumnMain[b]), std::end(s_aColorColumnMain[b]), background);
    std::fill(std::begin(s_aColorColumnZoom[b]), std::end(s_aColorColumnZoom[b]), background);
    lastDepthSample[b] = 0;
  }
  // The views copy the windows under RES_S_INFO, the column adds use the
  // bitmaps under RES_HISTORY: both see the bitmaps made whole.
  const L_MUTEX_Guard info(RES_S_INFO);
  const L_MUTEX_Guard history(RES_HISTORY);
  for (U32 w = 0; w < 2; ++w) {
    SONAR_HISTORY& h = SonarViewInfo.Window[w].ScreenHistory;
    // Created BITMAP_WIDTH wide over each window's own buffer half.
    h.pBmp =
        G_BUFFERS_pCreateBitmap(BITMAP_WIDTH, T_N_HISTORY_HEIGHT, &s_HistoryBitmap[w], au32HistoryBuffer[w]);
    // Each bitmap starts filled with colour-table slot 0.
    G_BMP_vSet(h.pBmp, gCOLOR_pcolColorTable[0]);
    h.u16NextFreeColumn = 0;
    // Both windows share RES_HISTORY, so drawing into either one waits for drawing into the other.
    h.Resource = RES_HISTORY;
  }
}

void vDrawColumnInHistory(const COLOR* pNewColumn, SONAR_HISTORY* pHistory, U32 u32UpperPixel,
                          U32 u32LowerPixel) {
  const L_MUTEX_Guard guard(pHistory->Resource);
  const U32 H = rows(*pHistory);
  const COLOR background = BackGroundColor.load(std::memory_order_relaxed);
  // The colours run from the lower pixel up to the upper pixel, both included; there are none when
  // the upper pixel is below the lower.
  const U32 u32Colours = u32UpperPixel >= u32LowerPixel ? u32UpperPixel - u32LowerPixel + 1 : 0;
  // Rows past the bitmap are not written, whatever the pixels passed.
  for (U32 i = 0; i < H; ++i) {
    // With H = 400, an upper pixel of 299 and a lower of 100, the 200 colours go to rows 100 to
    // 299, rows 300 to 399 get the background, and rows 0 to 99 are not touched.
    const U64 row = static_cast<U64>(H) - 1 - std::min<U64>(u32UpperPixel, H - 1) + i;
    if (row >= H) break;
    *pixel(*pHistory, static_cast<U32>(row), pHistory->u16NextFreeColumn) =
        i < u32Colours && i < T_N_HISTORY_COLUMN_ROWS ? pNewColumn[i] : background;
  }
  advanceRing(*pHistory);
}

void T_N_HISTORY_vAddColumns(U32 u32NumColumns, BEAM Beam) {
  // Beams without a store are ignored.
  if (Beam >= T_N_HISTORY_STORED_BEAMS) {
    return;
  }
  if (s_bCursorActive.load()) {
    // The picture stands still while the cursor is shown.
    T_N_PROCESS_vClearAllAccumulators();
    return;
  }
  // exchange clears the request as it reads it, so each request is served once; only the colour
  // columns of beams 0 and 1 are reset.
  if (s_bClearColorColumns.exchange(FALSE)) {
    const COLOR background = BackGroundColor.load();
    for (U32 b = 0; b <= 1; ++b) {
      std::fill(std::begin(s_aColorColumnMain[b]), std::end(s_aColorColumnMain[b]), background);
      std::fill(std::begin(s_aColorColumnZoom[b]), std::end(s_aColorColumnZoom[b]), background);
    }
  }
  for (U32 i = 0; i < u32NumColumns; ++i) {
    U32 u32State = STATE_NORMAL_RUN;
    // The state is read again for each column, so a switch to playback takes effect from the next
    // column.
    H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
    addOneColumn(Beam, static_cast<SYSTEM_STATE>(u32State));
  }
  bool bRedraw;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    // Unless window 0's depth range is manual, the ranges are recomputed after the columns, under
    // the hold that planColumn reads them under; dual-beam views then copy the main range to the
    // zoom.
    if (!SonarViewInfo.Window[0].bManualDepthRange) {
      vAutoSelectLowerDepthRange();
      vCalculateDisplayedDepthRanges(FALSE);
      if (isDualBeamView(CurrentView)) copyMainRangeToZoom();
    }
    // These three views also rebuild their zoom range after every call.
    if (CurrentView == 32 || CurrentView == 62 || CurrentView == 59) vSetupZoomRange(FALSE, 0);
    bRedraw = isRedrawnView(CurrentView);
  }
  // Signalled after RES_S_INFO has been released.
  if (bRedraw) L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_N_HISTORY_vCategorize(const U8* pu8Samples, COLOR* pColors, S32* ps32Levels, U32 u32Length,
                             U32 u32BottomBlackStartIndex, S8 s8Gain) {
  // Shared, so categorisers can run together, but never while publishGrayScale replaces the table.
  const std::shared_lock lock(s_GrayScaleLock);
  S_GRAYSCALE_vCategorize(pu8Samples, pColors, ps32Levels, u32Length, &StandardBeamGrayScaleTable,
                          u32BottomBlackStartIndex, s8Gain);
}

namespace t_n_history {

// Puts a table made aside in place (the history task).
void publishGrayScale(const GRAYSCALE_TABLE& table, const S32* ps32Levels) {
  // Exclusive, so it waits for every categoriser in progress. The index-table pointer is not
  // touched; only the array it points to is refilled.
  const std::unique_lock lock(s_GrayScaleLock);
  std::memcpy(StandardBeamGrayScaleTable.acColor, table.acColor, sizeof table.acColor);
  std::memcpy(StandardBeamGrayScaleIndexTable, ps32Levels, sizeof StandardBeamGrayScaleIndexTable);
  StandardBeamGrayScaleTable.ePostProcessMode = table.ePostProcessMode;
}

void setHistoryGeometries() {
  const L_MUTEX_Guard guard(RES_HISTORY);
  // Done under RES_HISTORY, the hold that drawing into either window uses; each bitmap is refilled
  // with colour slot 0, while the ring positions are kept.
  for (SONAR_WINDOW& w : SonarViewInfo.Window) {
    setHistoryGeometry(w.ScreenHistory.pBmp);
    G_BMP_vSet(w.ScreenHistory.pBmp, gCOLOR_pcolColorTable[0]);
  }
}

}  // namespace t_n_history

const FISH_TARGET_HISTORY* T_N_HISTORY_pFishHistory(BEAM Beam) {
  // Beams at or past T_N_HISTORY_BEAMS give nullptr.
  return Beam < T_N_HISTORY_BEAMS ? &s_sBeamInfo[Beam].FishHistory : nullptr;
}

U32 T_N_HISTORY_u32ColumnsAdded(BEAM Beam) {
  // Beams without a store give 0.
  return Beam < T_N_HISTORY_STORED_BEAMS ? s_au32Columns[Beam].load(std::memory_order_relaxed) : 0;
}
