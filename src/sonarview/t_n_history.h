// The sonar history (task 30, mailbox 31, published as "TSMG"): turns every
// processed ping into picture columns, keeps them in the per-beam column
// store and in the two history bitmaps of the sonar windows, decides which
// beams the ping task transmits, which depth range each window shows and
// which palette and grey scale colour the picture.
//
// Three threads work on it: the history task applies setting notices; the
// processing task adds columns in its own thread after each ping; the view
// task runs the sonar draw callbacks, whose first step is the view check.
// Locks: RES_TSU guards the column stores and comes before a beam's
// accumulator lock; RES_HISTORY guards the history bitmaps and is never
// held together with RES_TSU; RES_S_INFO guards SonarViewInfo and the beam
// records' windows and comes before RES_PINGLIST, RES_HISTORY and the
// accumulators.
//
// The task registers about sixty settings of the sonar display with their
// defaults and applies every change of them as a notice, handles the keys
// of the sonar views and the ice flasher, its transducer-selection and
// cursor-data timers, the restore of factory defaults and the change
// between open water and ice fishing.
#pragma once

#include <atomic>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "platform/beam.h"
#include "sonar/s_fishid.h"
#include "sonarview/s_grayscale.h"
#include "sonarview/s_tsu.h"
#include "ui/layer_id.h"

// --- records ---------------------------------------------------------------------

constexpr U32 T_N_HISTORY_STORED_BEAMS = 5;  // beams 0-4 have a column store
constexpr U32 T_N_HISTORY_BEAMS = 7;         // and 5, 6 are the blend targets
constexpr BEAM T_N_HISTORY_NO_BEAM = 255;
constexpr U32 T_N_HISTORY_COLUMN_ROWS = 800;  // rows of a display column
constexpr U32 T_N_HISTORY_RING_WIDTH = 800;   // columns of a history ring
constexpr U32 T_N_HISTORY_HEIGHT = 480;       // rows of a history bitmap

// The history of one sonar window: a ring bitmap with one pixel column per
// added column, written under its Resource.
struct SONAR_HISTORY {
  BITMAP* pBmp;           // the ring bitmap
  U16 u16NextFreeColumn;  // ring column of the next column; the newest is the one before
  RESOURCE Resource;      // RES_HISTORY
};

// One sonar window.
struct SONAR_WINDOW {
  BEAM Beam;                          // beam shown (0-6); 255 the window is not in use
  SONAR_HISTORY ScreenHistory;        // the window's history ring
  BOOLEAN bTriggerTotalScreenUpdate;  // the next draw re-renders from the column store
  BOOLEAN bManualDepthRange;          // main window: the lower range is the user's "SSLD"
  float fUpperDisplayedMetres;        // top (bottom-lock zoom: range above the bottom)
  float fLowerDisplayedMetres;        // bottom (bottom-lock zoom: range below the bottom)
  U32 u32UpperDigits;                 // top in whole display units
  U32 u32LowerDigits;                 // bottom in whole display units
  U32 u32UpperSample;                 // top as raw sample (bottom lock: samples above the bottom)
  U32 u32LowerSample;                 // bottom as raw sample (bottom lock: samples below it)
  U32 u32HistoryHeight;               // rows of the window's columns
  U32 u32DepthRangeLookback;          // columns the draw looks back for the range
  BOOLEAN bVerticalScroll;            // vertical history layout; FALSE after a set-up
};

enum QUAD_LAYOUT : U32 {
  QUAD_LAYOUT_VERTICAL = 0,
  QUAD_LAYOUT_HORIZONTAL = 1,
  QUAD_LAYOUT_3_PANE_FLAT = 2,
  QUAD_LAYOUT_3_PANE_SLANTED = 3,
};

// The sonar windows and the display settings they follow (RES_S_INFO).
struct SONAR_VIEW_INFO {
  SONAR_WINDOW Window[2];          // 0 main, 1 zoom (or the dual-beam view's second beam)
  BEAM RTSBeam;                    // beam of the A-scope strip; 255 none ("CSRB")
  U32 u32RTSWidth;                 // A-scope strip width ("SSRW")
  U32 u32DepthLines;               // "SSDL"
  U32 u32ZoomLevel;                // "SSZL", 0-3
  U32 u32ChartSpeed;               // "SSSP"
  POST_PROCESS_MODE BottomView;    // "SSBV"
  UNIT_TYPE unitsDepth;            // "SUDP": metres, feet or fathoms
  float fMinDepthRangeDifference;  // least metres between upper and lower range
  BOOLEAN bFishID;                 // "SSFI"
  BOOLEAN bColorIntensityBar;      // "SSCI"
  BOOLEAN bBottomLockZoom;         // "SSBL"
  float fBottomRange;              // "SSBR", metres
  QUAD_LAYOUT eQuadLayout;         // "SSQL"
};

// Decides per sample whether a beam's colour shows in its blend target:
// BackGroundColor means it does not (the pixel stays).
typedef COLOR BLENDING_FUNCTION(const COLOR OriginalColor, U32 u32DepthInSamples,
                                const BOOLEAN bNoiseTooHigh);

// One beam: 0 low frequency, 1 200 kHz, 2 and 3 side-looking, 4 down-looking
// imaging, 5 the blend of 0 and 1, 6 the blend target of 2-4. The windows
// change under RES_S_INFO; the fish data and bFishListDirty belong to the
// thread that adds columns; the gain is written under RES_S_INFO and read
// by the drawing without it, hence atomic.
struct BEAM_INFO {
  std::atomic<BOOLEAN> bPinging;    // in the ping list (written under RES_PINGLIST)
  BEAM beamBlend;                   // the blend target; 255 none
  BOOLEAN bFishListDirty;           // (targets) the column's fish list holds a contribution
  BLENDING_FUNCTION* pfBlend;       // the beam's blending rule; none when it does not blend
  SONAR_WINDOW* pMain;              // main window showing the beam, or none
  SONAR_WINDOW* pZoom;              // zoom window showing the beam, or none
  FULL_SCREEN_TSU* pTSUStore;       // the beam's column store; none for 5 and 6
  FISH_TARGET_LIST FishList;        // fish of the newest column
  FISH_TARGET_HISTORY FishHistory;  // fish of the last 820 columns (RES_FISHID)
  std::atomic<S8> s8Gain;           // gain adjustment of the categorisation
};

// --- shared state ------------------------------------------------------------------

extern SONAR_VIEW_INFO SonarViewInfo;  // RES_S_INFO
extern BEAM_INFO s_sBeamInfo[T_N_HISTORY_BEAMS];
extern FULL_SCREEN_TSU TSUStore[T_N_HISTORY_STORED_BEAMS];  // RES_TSU
// The newest main- and zoom-window column of each beam, row 0 at the top;
// written by the thread that adds columns.
extern COLOR s_aColorColumnMain[T_N_HISTORY_STORED_BEAMS][T_N_HISTORY_COLUMN_ROWS];
extern COLOR s_aColorColumnZoom[T_N_HISTORY_STORED_BEAMS][T_N_HISTORY_COLUMN_ROWS];
// The palette's no-echo colour.
extern std::atomic<COLOR> BackGroundColor;
// The next column add resamples even when no new ping arrived.
extern std::atomic<BOOLEAN> bForceResample;
// TRUE once the task has set up the stores, bitmaps and windows.
extern std::atomic<BOOLEAN> gbSonarWindowsSetup;

// --- the task --------------------------------------------------------------------

// The task's entry; never returns.
void T_N_HISTORY_vMain(void);

// Registers every setting of the sonar display with its default (at
// P_DEFAULT_SETTING, so that a stored value stands; at P_NORMAL when
// defaults are forced) and the notices the task follows, and ends with one
// notice of every followed entry. Called at the start (FALSE), on a restore
// of factory defaults and on a change of fishing mode (TRUE).
void vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults);
// Applies one settings notice (the history task; takes RES_S_INFO).
void vHandleNewData(FOURCHARID FourCharId, const DB_DATA_TYPE* pValue);

// The answers of the fishing-mode question: no changes nothing; yes writes
// "SICE" (TRUE ice fishing, FALSE open water).
void T_N_HISTORY_vFishingModeChangeCancel();
void T_N_HISTORY_vChangeToIceFishing();
void T_N_HISTORY_vChangeToOpenWater();
// Menu actions (the menu task): ask the fishing-mode question; track the
// bottom with the zoom window again; show the sonar cursor.
void T_N_HISTORY_vActionIceFishing();
void T_N_HISTORY_vActionOpenWater();
void T_N_HISTORY_vResetBottomZoom();
void T_N_HISTORY_vShowCursor();
// Shows the sonar cursor in the middle of its pane (of the part right of
// the readout column in box mode) and publishes it: the EXIT key for the
// task, "ICAC" TRUE.
void T_N_HISTORY_vSetCursorActive();
// Publishes the cursor for its position: "ICPX", "ICPY", the depth of its
// row ("ICCD") and, from the stored column under it (the newest at x
// s32RightPixel), the ping's position ("ICLN", "ICLT", in degrees "ICTD",
// "ICND" while "ICLV"), bottom depth ("ICDP") and, through the navigation
// task, distance and bearing from the boat. Nothing without a 2-D window.
void vUpdateSonarCursorPositionHorizScroll(S32 s32RightPixel);
// Publishes "ICCD", the depth at the cursor's row (in the bottom lock the
// height above the bottom); nothing before a view has set the cursor's
// pane.
void vUpdateCursorDepthHorizScroll();

// --- column store and history bitmaps ------------------------------------------------

// Sets up the beam records, the five column stores, the colour columns,
// the two history bitmaps (820 x 480, colour 0, ring column 0, RES_HISTORY)
// and the grey-scale table's level array. Once, before the first column.
void T_N_HISTORY_vInitialiseSonarHistory();

// Adds u32NumColumns columns of Beam (0-4; any other adds nothing) in the
// caller's thread, one caller at a time: each column is filled from the
// beam's accumulator into the store, coloured and written into the windows
// that show the beam, blended into its target's windows; afterwards the
// automatic and zoom ranges follow and the view is asked to redraw. While
// the cursor is active nothing is added and the accumulators are emptied.
void T_N_HISTORY_vAddColumns(U32 u32NumColumns, BEAM Beam);

// Writes one colour column into a history at its ring column and advances
// the ring: colour i into row H - 1 - u32UpperPixel + i for i up to
// u32UpperPixel - u32LowerPixel, BackGroundColor below (H the bitmap's
// height). Takes the history's Resource.
void vDrawColumnInHistory(const COLOR* pNewColumn, SONAR_HISTORY* pHistory, U32 u32UpperPixel,
                          U32 u32LowerPixel);

// Categorises a column through the 2-D grey-scale table, which a rebuild
// replaces whole: a reader sees the old table or the new one.
void T_N_HISTORY_vCategorize(const U8* pu8Samples, COLOR* pColors, S32* ps32Levels, U32 u32Length,
                             U32 u32BottomBlackStartIndex, S8 s8Gain);
// Rebuilds the 2-D grey-scale table from the task's sensitivity, gamma,
// contrast, bottom view and white-line level.
void T_N_HISTORY_vRecalculateGrayScale();

// The fish history of a beam (null above 6); read it holding RES_FISHID.
const FISH_TARGET_HISTORY* T_N_HISTORY_pFishHistory(BEAM Beam);
// The columns added for a beam since the start (0 above 4).
U32 T_N_HISTORY_u32ColumnsAdded(BEAM Beam);

// --- windows, depth ranges and zoom (RES_S_INFO held by the caller unless said) ----

// First step of every sonar draw callback: applies a change of view or pane
// (windows, ranges, ping list). Takes RES_S_INFO itself.
void vVerifyAndUpdateWindowSettings(LAYER_ID LayerId);
// Assigns beams and windows for the current view; writes "CSRB".
void vSetupSonarWindows();
// Converts the main window's metres to digits and samples ("CSLD").
void vCalculateDisplayedDepthRanges(BOOLEAN bForceRecalculation);
// The automatic lower range from the deepest recent depth ("CLDC").
void vAutoSelectLowerDepthRange();
// Places the zoom window; the offset moves it by whole digits.
void vSetupZoomRange(BOOLEAN bForceRecalculation, S32 s32ZoomWindowOffset);
// Puts the "Zoom Level" or the "Bottom Range" quick item on the zoom views.
void vSetupZoomLevelOrBottomRangeMenu();
// The displayed lower range, metres: the automatic one while "SSLD" means
// automatic, else "SSLD". Called by the ping task.
float T_N_HISTORY_fGetLowerRangeForDisplay();
// The same in whole feet. Called by the ping task.
U32 T_N_HISTORY_u32GetDisplayedLowerRangeInFeet();
// View tests nothing in the unit calls.
BOOLEAN bVerticalScrollingWindow(LAYER_ID LayerId, SPLIT_WINDOW_TYPE Split);
BOOLEAN T_N_HISTORY_bIs2DiewWithoutSplit(LAYER_ID LayerId);

// TRUE when the view and pane show the 2D sonar picture that owns the
// cursor: 21, 30, 32, 33, 38, 39, 61, 62 and 64 in any pane; the left pane
// of 29, 42, 50 and 67; the right pane of 40, 58 and 59. UNKNOWN_VIEW and
// UNKNOWN_SPLIT ask about the current view ("CVEW") and pane ("CVAS").
BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);

// --- beams, ping list and palette -------------------------------------------------

// Rebuilds the ping list from the windows, the beam selection, the system
// state and the transducer, clearing and refilling it under one hold of
// RES_PINGLIST.
void vSelectPingMode();
// The blending rules of beams 0 (dropped on noise) and 1 (down to 220 m),
// and two that change nothing.
COLOR colorBlend83(const COLOR OriginalColor, U32 u32DepthInSamples, const BOOLEAN bNoiseTooHigh);
COLOR colorBlend200(const COLOR OriginalColor, U32 u32DepthInSamples, const BOOLEAN bNoiseTooHigh);
COLOR colorBlendKWLeft(const COLOR OriginalColor, U32 u32DepthInSamples, const BOOLEAN bNoiseTooHigh);
COLOR colorBlendKWRight(const COLOR OriginalColor, U32 u32DepthInSamples, const BOOLEAN bNoiseTooHigh);
// Composite mode: "SSTS" 5, 9, 10, 16, 25 or 34.
void T_N_HISTORY_vSetCompositeKWMode();
BOOLEAN T_N_HISTORY_bGetCompositeKWMode();
// Loads the sonar palette of "SSPL" into colour slots 0-31 and sets
// BackGroundColor; the argument is not used.
void T_N_HISTORY_vSet2DColorTable(COLOR_PALETTE_ID ePalette);
// The 32 colours of the palette a "SSPL" value selects.
const COLOR* T_N_HISTORY_pPaletteOf(U32 u32PaletteSetting);

// --- the flasher's geometry and the zoom views' actions ----------------------------

// The circular flasher's geometry for the current view (t_n_history_flasher.h).
void T_N_HISTORY_vCircularFlasherSetup(BOOLEAN bIceMode);
// The zoom views' "Reset Bottom Zoom" and "Show Cursor" actions: TRUE puts
// them on view 62 while fishing through ice without the bottom lock; every
// other case takes them off views 32 and 62 (s_sonarmenus).
void vHandlResetBottomAndShowCursorMenu(BOOLEAN bOn);

// --- open to tests --------------------------------------------------------------

// The sonar cursor's flag alone: while it is up the picture stands (added
// pings are discarded), no cursor shown or published.
void T_N_HISTORY_vSetCursorActiveFlag(BOOLEAN bActive);
BOOLEAN T_N_HISTORY_bCursorActive();
// The fishing mode the windows and zoom follow ("SICE").
void T_N_HISTORY_vSetIceModeFlag(BOOLEAN bIce);
// The depth line in the main columns ("SDLN" with "SMSU").
void T_N_HISTORY_vSetDrawDepthLine(BOOLEAN bOn);
// Bottom tracking of the zoom window (the cursor's zoom keys clear it).
void T_N_HISTORY_vSetTrackBottomZoom(BOOLEAN bTrack);
