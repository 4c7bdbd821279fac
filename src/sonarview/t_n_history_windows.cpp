// The sonar windows: which beam each shows, which depth range it covers in
// metres, display digits and raw samples, how the automatic lower range
// follows the bottom and how the zoom window is placed.
#include <algorithm>
#include <cmath>

#include "core/h_database.h"
#include "kernel/h_tick.h"
#include "graphics/icon_data.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "sonar/s_depth.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_private.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

using namespace t_n_history;

namespace {

// Database keys as the code below uses them: the RTS beam is written, the lower displayed range is
// published, a change flag is raised when the automatic lower range moves, the stored upper and
// lower depths are read, and the zoom level and bottom range feed the hot menus.
constexpr FOURCHARID ID_CSRB = H_DBIDS_Id("CSRB");
constexpr FOURCHARID ID_CSLD = H_DBIDS_Id("CSLD");
constexpr FOURCHARID ID_CLDC = H_DBIDS_Id("CLDC");
constexpr FOURCHARID ID_SSUD = H_DBIDS_Id("SSUD");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_SSZL = H_DBIDS_Id("SSZL");
constexpr FOURCHARID ID_SSBR = H_DBIDS_Id("SSBR");

// Each entry is the divisor applied to the main window's depth span to get the zoom window's
// height, and the ice table replaces it while flasher ice mode is on; with four entries, the level
// is clamped to TOP_ZOOM_LEVEL before indexing.
constexpr U8 u8ZoomLevelTable[] = {2, 4, 6, 8};
constexpr float fIceModeZoomLevelTable[] = {1.5f, 3.0f, 4.5f, 6.0f};
constexpr U32 TOP_ZOOM_LEVEL = 3;
// The deepest recent depth is held unchanged for this long before it starts sinking towards the
// current depth.
constexpr U32 DEEPEST_DEPTH_HOLD_MS = 5000;
// Lookbacks are stored in each window's u32DepthRangeLookback; zoom views give their main window
// the unzoomed width, capped at LONGEST_ZOOM_LOOKBACK.
constexpr U32 SHORT_LOOKBACK = 40;
constexpr U32 LONGEST_ZOOM_LOOKBACK = 200;

// The selector offers four entries, so only the first four ZoomLevelList texts are used and each
// maps to a level index from 0 to 3.
constexpr U32 ZoomLevelValues[] = {0, 1, 2, 3};
// One row of slider limits per depth unit, handed to the bottom-range hot slider in
// vSetupZoomLevelOrBottomRangeMenu.
constexpr MENU_LIMITS BottomRangeLimits[] = {
    {U_FEET, 10.0f, 60.0f, 5.0f},
    {U_METRES, 3.0f, 20.0f, 1.0f},
    {U_FATHOMS, 2.0f, 10.0f, 1.0f},
    {U_NONE, 1.0f, 10.0f, 1.0f},
};

// Last converted main range, and the zoom window's last placement.
float s_fOldUpperDisplayedDepthMetres = -1.0f;
// Starting at -1 makes the first unforced comparison in vCalculateDisplayedDepthRanges differ from
// any non-negative range.
float s_fOldLowerDisplayedDepthMetres = -1.0f;
U32 s_u32OldUpperZoomDepthDigits = 0;
U32 s_u32OldLowerZoomDepthDigits = 0;
// The level used at the last zoom placement; the manual placement compares it with the current
// level to rescale its digits.
U32 s_u32LastZoomLevel = 0;
// Top of the zoom window in metres at its last placement, read back by the bottom-tracking
// placement to decide whether to move it.
float s_fUpperZoomDisplayedDepthMetres = 0.0f;
// The automatic lower range last chosen and the deepest recent depth.
std::atomic<float> s_fCurrentDisplayedLowerRange{0.0f};  // also read by the ping task
// s_TimeStamp is the millisecond tick at which s_fDeepestDepth was last raised, and starts the
// hold period.
float s_fDeepestDepth = 0.0f;
U32 s_TimeStamp = 0;
// Flasher keys of the ice views.
BOOLEAN s_bFlasherCursorRegistered = FALSE;

// Every digit conversion here uses this unit, so the same metres give other digits after a unit
// change.
UNIT_TYPE units() { return SonarViewInfo.unitsDepth; }

// Whole display units of a depth, rounded, saturated; 0 for a depth that is
// not a positive number.
U32 digitsOfMetres(double dMetres) {
  // Adding 0.5 before truncating rounds half up: 24.6 units becomes 25.1 and then 25; the negated
  // test also sends NaN to 0.
  const double d = dConvertFromInternal(dMetres, D_DEPTH, units()) + 0.5;
  if (!(d > 0.0)) return 0;
  return d >= 4294967295.0 ? 0xFFFFFFFF : static_cast<U32>(d);
}

double metresOfDigits(U32 u32Digits) { return dConvertToInternal(u32Digits, D_DEPTH, units()); }

// Samples come from the rounded digits rather than the raw metres, so a window's sample edges
// match its whole-unit labels.
U32 sampleOfDigits(U32 u32Digits) { return sampleOfMetres(metresOfDigits(u32Digits)); }

// A fixed list of view numbers; vVerifyAndUpdateWindowSettings stores the answer in
// bRtsWindowUpdateable.
bool isRtsView(S32 s32View) {
  switch (s32View) {
    case 4:
    case 21:
    case 22:
    case 29:
    case 32:
    case 39:
    case 50:
    case 58:
    case 59:
    case 61:
    case 62:
    case 63:
    case 67:
      return true;
    default:
      return false;
  }
}

// Flasher keys on a change between a flasher view and another.
void switchFlasherKeys(S32 s32OldView, S32 s32OldSplit, S32 s32NewView, S32 s32NewSplit) {
  // Nothing happens when both panes are flashers or both are not, or when leaving a flasher
  // outside ice mode; the exit key is only touched while the flasher cursor is on, because it is
  // registered only then.
  const bool bWasFlasher = isFlasherPane(s32OldView, s32OldSplit);
  const bool bIsFlasher = isFlasherPane(s32NewView, s32NewSplit);
  const bool bIce = s_bFlasherICEOn.load() != FALSE;
  if (bWasFlasher && !bIsFlasher && bIce) {
    if (s_bFlasherCurorOn.load()) U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_EXIT);
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_CURSOR);
    s_bFlasherCursorRegistered = FALSE;
    s_bCursorKeyRegistered = FALSE;
    vRegisterCursorPad(s32NewView, s32NewSplit);
  } else if (!bWasFlasher && bIsFlasher) {
    if (bIce) {
      if (s_bFlasherCurorOn.load()) {
        U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_EXIT, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
      }
      U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_CURSOR, KEY_CHANGE, FALSE, FALSE, CURSOR_8, REGISTER_VIEW);
      s_bFlasherCursorRegistered = TRUE;
    } else {
      S_TRANSDUCER_vSet2DSonarColorModeMenu(TRUE);
    }
  }
}

// Only the beam, the fixed history height and the lookback are set; the depth range is left for
// the range calculations.
void showBeamInWindow(SONAR_WINDOW& w, BEAM beam, U32 u32Lookback) {
  w.Beam = beam;
  w.u32HistoryHeight = T_N_HISTORY_HEIGHT;
  w.u32DepthRangeLookback = u32Lookback;
}

// The zoom window's height in display digits at the zoom level.
U32 zoomHeightDigits() {
  // Worked example: a main range of 0 to 30 m at level 1 outside ice mode gives 30/4 = 7.5 m,
  // which in feet is 24.6 and rounds to 25 digits; an inverted main range gives 0, and the caller
  // raises that to 1.
  const U32 u32Level = std::min(SonarViewInfo.u32ZoomLevel, TOP_ZOOM_LEVEL);
  const double f = s_bFlasherICEOn.load() ? fIceModeZoomLevelTable[u32Level] : u8ZoomLevelTable[u32Level];
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  const double dMetres = (static_cast<double>(main.fLowerDisplayedMetres) - main.fUpperDisplayedMetres) / f;
  return digitsOfMetres(dMetres);
}

}  // namespace

namespace t_n_history {

// The view and split last applied; vVerifyAndUpdateWindowSettings compares against them so that
// the setup runs only on a change.
S32 CurrentView = NO_VIEW_PRIORITY;
S32 CurrentSplit = SPLIT_FULL_WINDOW;
float s_fCurrentDepth = 0.0f;
// Used in zoom views as the main window's lookback, capped at LONGEST_ZOOM_LOOKBACK.
U32 s_u32UnZoomedWidth = 320;
const LANGUAGE_TEXT ZoomLevelList[6] = {TwoTimes, FourTimes, SixTimes, EightTimes, TenTimes, TwelveTimes};
BOOLEAN bRtsWindowUpdateable = FALSE;
// Chooses in vSetupZoomRange between following the bottom and placing the zoom window by offsets.
BOOLEAN s_bTrackBottomZoom = TRUE;

// View 60 counts in any split, while the other three listed views count only in the left split.
bool isFlasherPane(S32 s32View, S32 s32Split) {
  return s32View == 60 ||
         ((s32View == 58 || s32View == 66 || s32View == 59) && s32Split == SPLIT_LEFT_WINDOW);
}

bool isZoomView(S32 s32View) { return s32View == 32 || s32View == 62 || s32View == 59; }
bool isDualBeamView(S32 s32View) { return s32View == 33 || s32View == 64; }

// Dual-beam views show one depth range in both windows, so the second window takes the main
// window's range, samples and flags unchanged.
void copyMainRangeToZoom() {
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  SONAR_WINDOW& second = SonarViewInfo.Window[1];
  second.fUpperDisplayedMetres = main.fUpperDisplayedMetres;
  second.fLowerDisplayedMetres = main.fLowerDisplayedMetres;
  second.u32UpperDigits = main.u32UpperDigits;
  second.u32LowerDigits = main.u32LowerDigits;
  second.u32UpperSample = main.u32UpperSample;
  second.u32LowerSample = main.u32LowerSample;
  second.bManualDepthRange = main.bManualDepthRange;
  second.bTriggerTotalScreenUpdate = main.bTriggerTotalScreenUpdate;
}

// The time is for the two-way path, with each sample taking 26 microseconds and +13 rounding to
// the nearest sample; for example, 10 m at a speed of 1500 gives 13333 microseconds and
// (13333+13)/26 = 513.
U32 sampleOfMetres(double dMetres) {
  const double dMicros = std::floor(dMetres * 2000000.0 / g_u32SpeedOfSoundInWater.load());
  if (!(dMicros > 0.0)) return 0;
  // The cap keeps the +13 from overflowing a U32; a non-positive or NaN time has already returned
  // 0.
  if (dMicros >= 4294967295.0 - 13.0) return 0xFFFFFFFF / 26;
  return (static_cast<U32>(dMicros) + 13) / 26;
}

}  // namespace t_n_history

// Every beam link and window beam is cleared first, so views not in the switch end with no beam
// shown and RTSBeam stays unset; the RTS beam is written to the database in every case.
void vSetupSonarWindows() {
  for (BEAM_INFO& beam : s_sBeamInfo) {
    beam.pMain = nullptr;
    beam.pZoom = nullptr;
  }
  for (SONAR_WINDOW& w : SonarViewInfo.Window) {
    w.Beam = T_N_HISTORY_NO_BEAM;
    w.bVerticalScroll = FALSE;
  }
  setHistoryGeometries();
  SonarViewInfo.RTSBeam = T_N_HISTORY_NO_BEAM;
  const BEAM select = s_beamSelect.load();
  // A selection of 5 is reported as beam 1 for RTS, and every other selection is passed through.
  const BEAM rts = select == 5 ? 1 : select;
  switch (CurrentView) {
    case 21:
    case 22:
    case 42:
    case 50:
    case 58:
    case 60:
    case 61:
    case 63:
    case 66:
    case 67:
      showBeamInWindow(SonarViewInfo.Window[0], select, SHORT_LOOKBACK);
      s_sBeamInfo[select].pMain = &SonarViewInfo.Window[0];
      SonarViewInfo.RTSBeam = rts;
      break;
    case 32:
    case 59:
    case 62:
      showBeamInWindow(SonarViewInfo.Window[0], select, std::min(s_u32UnZoomedWidth, LONGEST_ZOOM_LOOKBACK));
      showBeamInWindow(SonarViewInfo.Window[1], select, SHORT_LOOKBACK);
      s_sBeamInfo[select].pMain = &SonarViewInfo.Window[0];
      s_sBeamInfo[select].pZoom = &SonarViewInfo.Window[1];
      SonarViewInfo.RTSBeam = rts;
      break;
    case 33:
    case 64:
      // The dual-beam case puts beam 1 in the main window and beam 0 in the second, and sets no
      // RTS beam.
      showBeamInWindow(SonarViewInfo.Window[0], 1, SHORT_LOOKBACK);
      s_sBeamInfo[1].pMain = &SonarViewInfo.Window[0];
      showBeamInWindow(SonarViewInfo.Window[1], 0, SHORT_LOOKBACK);
      s_sBeamInfo[0].pMain = &SonarViewInfo.Window[1];
      break;
    default:
      break;
  }
  H_DATABASE_bUpdateValueU32(ID_CSRB, SonarViewInfo.RTSBeam, P_NORMAL);
}

void vVerifyAndUpdateWindowSettings(LAYER_ID LayerId) {
  // The guard is held for the whole update, including the window setup and range calculations it
  // calls.
  const L_MUTEX_Guard guard(RES_S_INFO);
  // A view drawn before the history task has made its bitmaps waits for
  // them: the change applies at the first check after.
  if (gbSonarWindowsSetup.load(std::memory_order_acquire) == FALSE) {
    return;
  }
  const S32 s32View =
      LayerId == UNKNOWN_VIEW ? static_cast<S32>(U_VIEW_eCurrentView()) : static_cast<S32>(LayerId);
  const S32 s32Split = static_cast<S32>(U_VIEW_eCurrentSplit());
  if (s32View == CurrentView && s32Split == CurrentSplit) {
    return;
  }
  // The flasher keys are switched while CurrentView and CurrentSplit still hold the old pane, so
  // this must precede their update.
  switchFlasherKeys(CurrentView, CurrentSplit, s32View, s32Split);
  T_N_HISTORY_vCircularFlasherSetup(s_bFlasherICEOn.load());
  CurrentView = s32View;
  CurrentSplit = s32Split;
  vSetupSonarWindows();
  bRtsWindowUpdateable = isRtsView(CurrentView) ? TRUE : FALSE;
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  if (isZoomView(CurrentView)) {
    // Zoom views always start the main range at the surface, ignoring the stored upper depth; the
    // zoom range is placed after the main range because its height is derived from the main span.
    main.fUpperDisplayedMetres = 0.0f;
    vCalculateDisplayedDepthRanges(TRUE);
    vSetupZoomRange(TRUE, 0);
  } else {
    float fUpper = 0.0f;
    H_DATABASE_bFetchFloat(ID_SSUD, &fUpper, nullptr, nullptr);
    // Only a finite positive stored upper depth is accepted; otherwise the main window starts at
    // 0.
    main.fUpperDisplayedMetres = std::isfinite(fUpper) && fUpper > 0.0f ? fUpper : 0.0f;
    vCalculateDisplayedDepthRanges(TRUE);
    // The copy follows the range calculation so that the second window gets the freshly converted
    // digits and samples.
    if (isDualBeamView(CurrentView)) copyMainRangeToZoom();
  }
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = TRUE;
  SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = TRUE;
  bForceResample.store(TRUE);
  vSelectPingMode();
}

// Only the main window is converted, and each edge only when forced or when it has moved by at
// least 0.0001 m; the negated comparison also treats NaN as a change, and only the lower edge is
// published to the database.
void vCalculateDisplayedDepthRanges(BOOLEAN bForceRecalculation) {
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  bool bChanged = false;
  if (bForceRecalculation ||
      !(std::fabs(main.fUpperDisplayedMetres - s_fOldUpperDisplayedDepthMetres) < 0.0001f)) {
    main.u32UpperDigits = digitsOfMetres(main.fUpperDisplayedMetres);
    main.u32UpperSample = sampleOfDigits(main.u32UpperDigits);
    s_fOldUpperDisplayedDepthMetres = main.fUpperDisplayedMetres;
    bChanged = true;
  }
  if (bForceRecalculation ||
      !(std::fabs(main.fLowerDisplayedMetres - s_fOldLowerDisplayedDepthMetres) < 0.0001f)) {
    H_DATABASE_bUpdateEverythingFloat(ID_CSLD, main.fLowerDisplayedMetres, P_NORMAL, D_DEPTH, nullptr,
                                      DB_NEVER_STALE);
    main.u32LowerDigits = digitsOfMetres(main.fLowerDisplayedMetres);
    main.u32LowerSample = sampleOfDigits(main.u32LowerDigits);
    s_fOldLowerDisplayedDepthMetres = main.fLowerDisplayedMetres;
    bChanged = true;
  }
  if (bChanged) {
    main.bTriggerTotalScreenUpdate = TRUE;
    bForceResample.store(TRUE);
  }
}

// Worked decay: with a deepest depth of 20 m, a current depth of 10 m and 10000 ms elapsed, the
// result is 10 + 10*5000/10000 = 15 m; the timestamp is not moved, so later calls rescale the
// reduced value by the growing elapsed time.
void vAutoSelectLowerDepthRange() {
  const float d = s_fCurrentDepth;
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  if (d >= s_fDeepestDepth) {
    s_fDeepestDepth = d;
    s_TimeStamp = u32Now;
  } else {
    const U32 a = H_TICK_u32ElapsedTime(s_TimeStamp, u32Now);
    if (a > DEEPEST_DEPTH_HOLD_MS) {
      // The remembered depth sinks back towards the current one.
      s_fDeepestDepth =
          static_cast<float>((static_cast<double>(s_fDeepestDepth) - d) * DEEPEST_DEPTH_HOLD_MS / a + d);
    }
  }
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  // Using the larger of the deepest depth and the upper edge keeps the chosen lower range from
  // falling above the window's top.
  const U32 u32Digits = digitsOfMetres(std::max(s_fDeepestDepth, main.fUpperDisplayedMetres));
  // The digits are clamped to 0xFFFF to fit the U16 that S_DEPTH_u16SelectDepthRange takes.
  const U16 u16Range =
      S_DEPTH_u16SelectDepthRange(static_cast<U16>(std::min<U32>(u32Digits, 0xFFFF)), units());
  main.fLowerDisplayedMetres = static_cast<float>(metresOfDigits(u16Range));
  // The atomic is written, and the change flag raised, only when the chosen range differs from the
  // last one.
  if (main.fLowerDisplayedMetres != s_fCurrentDisplayedLowerRange.load()) {
    s_fCurrentDisplayedLowerRange.store(main.fLowerDisplayedMetres);
    H_DATABASE_bUpdateValueBoolean(ID_CLDC, TRUE, P_NORMAL);
  }
}

void vSetupZoomRange(BOOLEAN bForceRecalculation, S32 s32ZoomWindowOffset) {
  if (!(s_fCurrentDepth > 0.0f)) {
    return;  // no zoom window before the first depth
  }
  SONAR_WINDOW& zoom = SonarViewInfo.Window[1];
  if (SonarViewInfo.bBottomLockZoom) {
    // In bottom-lock mode the upper fields hold the bottom range and the lower sample and metres
    // are one fifth of it, with lower digits left at 0; the early return compares only the upper
    // digits.
    const U32 n = digitsOfMetres(SonarViewInfo.fBottomRange);
    zoom.bManualDepthRange = FALSE;
    zoom.u32UpperDigits = n;
    if (!bForceRecalculation && n == s_u32OldUpperZoomDepthDigits) return;
    zoom.u32UpperSample = sampleOfDigits(n);
    zoom.u32LowerSample = zoom.u32UpperSample / 5;
    zoom.fUpperDisplayedMetres = static_cast<float>(metresOfDigits(n));
    zoom.fLowerDisplayedMetres = 0.2f * zoom.fUpperDisplayedMetres;
    zoom.u32LowerDigits = 0;
    zoom.bTriggerTotalScreenUpdate = TRUE;
    bForceResample.store(TRUE);
    s_u32OldUpperZoomDepthDigits = n;
    return;
  }
  // A window of no height would have no sample range.
  const U32 h = std::max<U32>(zoomHeightDigits(), 1);
  const U32 u32Level = std::min(SonarViewInfo.u32ZoomLevel, TOP_ZOOM_LEVEL);
  S64 upper;
  S64 lower;
  if (!s_bTrackBottomZoom) {
    const S64 U = s_u32OldUpperZoomDepthDigits;
    // A zero offset keeps the last top and applies the new height; otherwise an existing zero edge
    // is kept at 0, except that a positive offset still moves the top.
    if (s32ZoomWindowOffset == 0) {
      upper = U;
      lower = U + h;
    } else {
      upper = (s32ZoomWindowOffset > 0 || zoom.u32UpperDigits > 0) ? U + s32ZoomWindowOffset
                                                                   : static_cast<S64>(zoom.u32UpperDigits);
      lower = zoom.u32LowerDigits > 0 ? U + s32ZoomWindowOffset + h : static_cast<S64>(zoom.u32LowerDigits);
    }
    // Worked example: going from level 1 to level 3 gives delta -2, so a window of 20 to 30
    // becomes 40 to 15, and the check below then sets the bottom to 40 + h.
    const S64 delta = static_cast<S64>(s_u32LastZoomLevel) - static_cast<S64>(u32Level);
    if (delta >= 1) {
      upper /= delta;
      lower *= delta;
    } else if (delta <= -1) {
      upper *= -delta;
      lower /= -delta;
    }
    // A jump of several levels can leave the scaled bottom above the top.
    if (lower <= upper) lower = upper + h;
  } else {
    const double dHeightMetres = metresOfDigits(h);
    // r is where the current depth sits in the window, as a fraction of its height; inside 0.6 to
    // 0.9 the window stays put, and otherwise the top is moved so that the depth sits at 0.85 or
    // 0.65. For example, a 10 m height, a 20 m depth and a 5 m top give r = 1.5 and a new top of
    // 13.5 m.
    const double r = (s_fCurrentDepth - s_fUpperZoomDisplayedDepthMetres) / dHeightMetres;
    double dTop;
    if (r >= 0.6 && r <= 0.9) {
      dTop = s_fUpperZoomDisplayedDepthMetres;
    } else {
      dTop = s_fCurrentDepth - (r < 0.6 ? 0.85 : 0.65) * dHeightMetres;
      dTop = std::max(dTop, 0.0);
    }
    upper = digitsOfMetres(dTop);
    lower = upper + h;
    zoom.bManualDepthRange = FALSE;
  }
  // Clamping to the U32 range turns a negative top from an offset into 0 before the digits are
  // stored.
  upper = std::clamp<S64>(upper, 0, 0xFFFFFFFF);
  lower = std::clamp<S64>(lower, 0, 0xFFFFFFFF);
  // An unchanged placement returns early without touching the samples, the redraw flag or the
  // remembered level.
  if (!bForceRecalculation && upper == s_u32OldUpperZoomDepthDigits &&
      lower == s_u32OldLowerZoomDepthDigits) {
    return;
  }
  zoom.u32UpperDigits = static_cast<U32>(upper);
  zoom.u32LowerDigits = static_cast<U32>(lower);
  zoom.u32UpperSample = sampleOfDigits(zoom.u32UpperDigits);
  zoom.u32LowerSample = sampleOfDigits(zoom.u32LowerDigits);
  zoom.fUpperDisplayedMetres = static_cast<float>(metresOfDigits(zoom.u32UpperDigits));
  zoom.fLowerDisplayedMetres = static_cast<float>(metresOfDigits(zoom.u32LowerDigits));
  zoom.bTriggerTotalScreenUpdate = TRUE;
  bForceResample.store(TRUE);
  s_u32OldUpperZoomDepthDigits = zoom.u32UpperDigits;
  s_u32OldLowerZoomDepthDigits = zoom.u32LowerDigits;
  s_u32LastZoomLevel = u32Level;
  s_fUpperZoomDisplayedDepthMetres = zoom.fUpperDisplayedMetres;
}

// Each pane has either the bottom-range slider or the zoom-level selector, with the other item
// unregistered first; ice mode covers two panes, and otherwise only view 32 is covered.
void vSetupZoomLevelOrBottomRangeMenu() {
  struct PANE {
    S32 view;
    S32 split;
  };
  PANE panes[2] = {{32, SPLIT_FULL_WINDOW}, {0, 0}};
  U32 u32Panes = 1;
  if (s_bFlasherICEOn.load()) {
    panes[0] = {62, SPLIT_FULL_WINDOW};
    panes[1] = {59, SPLIT_RIGHT_WINDOW};
    u32Panes = 2;
  }
  for (U32 i = 0; i < u32Panes; ++i) {
    if (SonarViewInfo.bBottomLockZoom) {
      U_MENU_bUnregisterHotMenuItem(Zoom_Level, panes[i].view, panes[i].split);
      U_MENU_bRegisterHotSliderMenu(Bottom_Range, &BottomRange_icon, MENU_SONAR_ZOOM, ID_SSBR,
                                    BottomRangeLimits, nullptr, nullptr, nullptr, M_BASIC, panes[i].view,
                                    panes[i].split);
    } else {
      U_MENU_bUnregisterHotMenuItem(Bottom_Range, panes[i].view, panes[i].split);
      U_MENU_bRegisterHotSelectorMenu(Zoom_Level, &Zoom_icon, MENU_SONAR_ZOOM, ID_SSZL, 4, ZoomLevelList,
                                      ZoomLevelValues, M_BASIC, panes[i].view, panes[i].split);
    }
  }
}

float T_N_HISTORY_fGetLowerRangeForDisplay() {
  float fLower = 0.0f;
  // A failed fetch or a non-finite value counts as nothing stored; the units start as U_FEET
  // before their fetch.
  const bool bStored = H_DATABASE_bFetchFloat(ID_SSLD, &fLower, nullptr, nullptr) && std::isfinite(fLower);
  U32 u32Units = U_FEET;
  H_DATABASE_bFetchU32(DBID_SUDP, &u32Units, nullptr, nullptr);
  // When nothing is stored or the ping code treats the stored value as automatic, the automatic
  // range chosen by vAutoSelectLowerDepthRange is returned instead.
  if (!bStored || T_N_PING_bAutoDepthRange(fLower, static_cast<UNIT_TYPE>(u32Units))) {
    return s_fCurrentDisplayedLowerRange.load();
  }
  return fLower;
}

U32 T_N_HISTORY_u32GetDisplayedLowerRangeInFeet() {
  // The value is rounded half up in feet whatever the display unit, so 10 m gives 32.8 + 0.5 and
  // then 33; a non-positive value gives 0 and a huge one saturates.
  const double dFeet = dConvertFromInternal(T_N_HISTORY_fGetLowerRangeForDisplay(), D_DEPTH, U_FEET) + 0.5;
  if (!(dFeet > 0.0)) return 0;
  return dFeet >= 4294967295.0 ? 0xFFFFFFFF : static_cast<U32>(dFeet);
}

BOOLEAN bVerticalScrollingWindow(LAYER_ID LayerId, SPLIT_WINDOW_TYPE Split) {
  // A fixed set of layer and split pairs, with layer 24 matching in any split.
  const bool b = LayerId == 24 || (LayerId == 29 && Split == 3) || (LayerId == 48 && Split == 2) ||
                 ((LayerId == 38 || LayerId == 39) && Split == 2) || (LayerId == 40 && Split == 3);
  return b ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bIs2DiewWithoutSplit(LAYER_ID LayerId) {
  const S32 s32View =
      LayerId == UNKNOWN_VIEW ? static_cast<S32>(U_VIEW_eCurrentView()) : static_cast<S32>(LayerId);
  switch (s32View) {
    case 21:
    case 61:
    case 32:
    case 62:
    case 22:
    case 63:
    case 60:
    case 58:
    case 59:
    case 30:
    case 66:
    case 50:
    case 67:
    case 42:
    case 29:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  S32 s32View = eView;
  // An unknown view or split is read from the database, and the default stays in place when that
  // fetch does not write it.
  if (eView == UNKNOWN_VIEW) {
    s32View = NO_VIEW_PRIORITY;
    H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  }
  S32 s32Split = eSplit;
  if (eSplit == UNKNOWN_SPLIT) {
    s32Split = NO_SPLIT_WINDOW;
    H_DATABASE_bFetchS32(DBID_CVAS, &s32Split, nullptr, nullptr);
  }
  // The first group of views matches in any split, the second only in the left split and the third
  // only in the right split.
  switch (s32View) {
    case 21:
    case 30:
    case 32:
    case 33:
    case 38:
    case 39:
    case 61:
    case 62:
    case 64:
      return TRUE;
    case 29:
    case 42:
    case 50:
    case 67:
      return s32Split == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
    case 40:
    case 58:
    case 59:
      return s32Split == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    default:
      return FALSE;
  }
}
