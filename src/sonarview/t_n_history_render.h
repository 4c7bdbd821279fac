// The drawing core of every 2-D sonar view, for the sonar views' draw
// callbacks (the view task): copying a window's history to the screen with
// the newest column at the right, re-rendering the history from the column
// store after a change of range, palette or gain, and the depth lines,
// depth scale and frequency label drawn over the picture.
//
// A callback copies its window out of SonarViewInfo (vCopySonarWindow) and
// hands the copy to these routines, which take no RES_S_INFO themselves.
// The re-render reads each store column as a whole copy taken under
// RES_TSU and writes each finished history column under the history's
// lock, never holding both.
#pragma once

#include <atomic>

#include "core/u_convert.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "sonarview/s_grayscale.h"
#include "sonarview/t_n_history.h"

// --- state the task sets and the drawing reads -------------------------------------

// Depth lines and depth scale are left out of vDrawSonarWindow.
extern std::atomic<BOOLEAN> s_bSonarDoNotDisplayScale;
// "SCFB": the frequency label is shown.
extern std::atomic<BOOLEAN> s_bFrequencyLabelOn;
// "SICA" (ICE_CONE_ANGLE) and "SICR" (INTERFERENCE_REJECTION, 0 off).
extern std::atomic<U32> s_eConeAngleSelection;
extern std::atomic<U32> s_eInterferenceRejection;
// "SDBO": how the data boxes are shown (DATA_BOXES_OPTION).
extern std::atomic<U32> s_eDataBoxOption;

// Left x of the upper depth-scale label last drawn; the frequency label
// ends before it.
extern std::atomic<U32> s_u32ScaleBoxLeft;
// Just right of the upper label of a scale drawn on the left: where the
// flasher split's zoom icon goes.
extern std::atomic<U32> s_u32Flasher2DZoomIconX;

// The broadband transmission record: the unit transmits none, so every
// field is zero.
struct CHIRP_INFO {
  U32 u32ChirpType;     // 0: none
  BOOLEAN bLocalChirp;  // the unit's own transducer transmits it
};
extern const CHIRP_INFO s_ChirpInfo;

// The label boxes: colour 0x3A08, the old pixel weighted 51 of 256.
constexpr COLOR SONAR_LABEL_BOX_COLOR = 0x3A08;
constexpr U32 SONAR_LABEL_BOX_ALPHA = 0x333333;

// --- drawing ---------------------------------------------------------------------

// Copies window u32Window (0 or 1) of SonarViewInfo whole: its fields under
// RES_S_INFO, its ring position, which the thread adding columns moves
// under the history's lock, under that lock as well.
void vCopySonarWindow(U32 u32Window, SONAR_WINDOW* pCopy);

// Copies the newest u32DestinationWidthInPixels columns of the history so
// that the newest lands at x u32XOffset and older ones run leftwards (from
// the end of the ring when the pane is wider than the filled part). A width
// of 0 or an offset left of width - 1 is the fatal "Invalid Columns/Offset".
void vCopyHistoryToBitmap(const BITMAP* pBmp, const SONAR_HISTORY* pHistory, U32 u32DestinationWidthInPixels,
                          U32 u32XOffset);

// Re-renders the newest u32Width columns of the window's history from the
// column store, u32ScreenHeight rows each, with the current range, palette,
// grey scale and gains. A single-beam window (0-4) resamples and colours
// each store column; a blended window (5, 6) lays its contributing beams
// over each other through their blending rules. Stops early when the view
// changes (checked every 16 columns); a window of another beam does nothing.
void vTotalScreenUpdate(const SONAR_WINDOW* pSonarWindow, U32 u32ScreenHeight, U32 u32Width,
                        POST_PROCESS_MODE BottomView, BOOLEAN bBottomLockZoom);

// Draws a window into the pane from u32LeftPixel to u32RightPixel
// (inclusive), u32Height rows at the top of the screen: the history, the
// fish (with bFishID), then the depth lines and, with bDrawScale, the depth
// scale (on the left in view 58).
void vDrawSonarWindow(const BITMAP* pBitmap, const SONAR_WINDOW* pWindow, U32 u32LeftPixel, U32 u32RightPixel,
                      U32 u32Height, UNIT_TYPE unitsDepth, U32 u32DepthLines, BOOLEAN bFishID,
                      BOOLEAN bDrawScale);

// The upper and lower displayed depth on label boxes at the pane's top and
// bottom corners, a three-line divider when the scale's right edge is not
// the screen's, and the manual-range mark left of the lower label (not in
// view 58).
void vDrawDepthScale(BITMAP* pBitmap, U32 u32LeftPixel, U32 u32RightPixel, U32 u32UpperDigits,
                     U32 u32LowerDigits, U32 u32Height, BOOLEAN bManualFlag, BOOLEAN bDrawOnLeft);

// u32DepthLines lines (at most 3) dividing the displayed range into equal
// parts, each labelled with its depth to the tenth (whole units when the
// range is large for the pane). Nothing for 0 lines or an empty range.
void vDrawDepthLines(BITMAP* pBitmap, U32 u32DepthLines, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                     U32 u32UpperDigits, U32 u32LowerDigits, BOOLEAN bDrawOnLeft);

// The frequencies the picture shows ("83", "200", "83/200", "50", "455",
// "170", "210" …, with " kHz" when bAddUnits), in the current language's
// form. A beam selection without a label writes nothing and sets "CCLO"
// FALSE. Nothing for a null text.
void T_N_HISTORY_vGet2DFreqencyString(char* sFreq, U32 u32ChirpType, BOOLEAN bAddUnits);

// The frequency label with its lower-left corner at (u32x, u32y) when it
// ends at least 10 pixels before u32xEnd ("CCLO" TRUE), else nothing
// ("CCLO" FALSE); on the ice units with interference rejection and
// transducer 27, the rejection level's mark instead. Nothing, and no
// "CCLO", while the label is switched off.
void T_N_HISTORY_vDrawSonar2DFreqency(BITMAP* pBitmap, U32 u32x, U32 u32y, U32 u32xEnd, U32 u32ChirpType);
