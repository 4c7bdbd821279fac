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
#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "sonarview/s_grayscale.h"
#include "sonarview/t_n_history.h"
#include "ui/t_view.h"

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

// --- real-time strips ---------------------------------------------------------------

// Rows of a strip: one per screen row, byte 0 the top row.
constexpr U32 T_N_HISTORY_RTS_ROWS = 480;
// A strip's style ("SSRW", "SZRW", "SFRW") is also its width at the factor
// 1.0: off, full colour, colour A-scope, mono A-scope.
constexpr U32 RTS_STYLE_OFF = 0;
constexpr U32 RTS_STYLE_FULL_COLOR = 66;
constexpr U32 RTS_STYLE_COLOR_ASCOPE = 67;
constexpr U32 RTS_STYLE_MONO = 100;

// The views' sample buffers (the zoom view's second for its zoomed strip)
// and the colour strips' scratch columns: the view task's alone.
extern U8 u8RtsValues[T_N_HISTORY_RTS_ROWS];
extern U8 u8ZoomRtsValues[T_N_HISTORY_RTS_ROWS];
extern COLOR ColorRTSColumn[T_N_HISTORY_RTS_ROWS];
extern S32 ColorRTSIndex[T_N_HISTORY_RTS_ROWS];
extern COLOR FullColorRTSColumn[T_N_HISTORY_RTS_ROWS];
// A colour A-scope bar's length per colour category, in 1/256 of the strip.
extern const S32 s_s32ColorAScopeLength2D[32];
// "STVG" (TRUE when absent), which the history task follows: while set the
// mono bars take a scale of 180 instead of 256.
extern std::atomic<BOOLEAN> s_bSelectTvgView;

// The strip's width: the style times the factor, truncated. A factor the
// menus never offer (not finite, 0 or negative) gives no strip, and the
// strip never takes more than u32Room - 1 columns, so the picture beside
// it keeps at least one.
U32 T_N_HISTORY_u32RtsWidth(U32 u32Style, float fMultiplier, U32 u32Room);

// Mono A-scope: the strip filled with the background, then for each row a
// bar from the strip's left edge as long as the sample (black, white on the
// dark palettes); nothing for a sample of 0.
void vDrawMonoAScopeRTS(BITMAP* pBitmap, U8* pu8DirectData, U32 u32XOffset, U32 u32Width);
// Colour A-scope: each row a bar centred in the strip, as long as its
// sample's colour category allows and in its colour, background beside it.
void vDrawColorAScopeRTS(const BITMAP* pBitmap, const U8* pu8DirectData, const U16 u16XOffset,
                         const U16 u16Width, const S8 s8Gain);
// Full colour strip: each row across the strip in its sample's colour.
void vDrawFullColorRTS(const BITMAP* pBitmap, const U8* pu8DirectData, U32 u32XOffset, U32 u32Width,
                       S8 s8Gain);
// A strip of the beam's newest ping over the samples from u32FirstSample
// (u32Samples of them) in the style, at u32XOffset, u32Width wide; nothing
// without a width or for a beam above 4. pu8Buffer holds 480 samples.
void vDrawRtsStrip(BITMAP* pBitmap, U8* pu8Buffer, U32 u32Style, BEAM Beam, U32 u32FirstSample,
                   U32 u32Samples, U32 u32XOffset, U32 u32Width);

// --- the views' draw callbacks --------------------------------------------------------

// A translucent label box (colour 0x3A08, old pixel weighted 51 of 256);
// nothing for an empty size.
void vDrawSonarLabelBox(BITMAP* pBitmap, S32 x, S32 y, S32 s32Width, S32 s32Height);
// The labels' font of size 14, 17 or 21 (any other: 21) in the current
// language's face.
const FONT_DEF* T_N_HISTORY_pLabelFont(U32 u32Size);
// A pane's label at (x, 0): a label box the text's width + 5 wide, the text
// in the size-14 font.
void vDrawSonarPaneLabel(BITMAP* pBitmap, S32 x, const char* pText);

// Full screen (views 21, 61) and the 2-D half of the flasher split (58):
// the colour bar, the picture, its strip at the right and the frequency
// label. The sonar cursor's pane ends at the picture's right edge.
void T_N_HISTORY_vDrawFullScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_N_HISTORY_vDrawSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Big digits (22, 63): the picture behind the readouts, the frequency
// label only with a strip.
void T_N_HISTORY_vDrawMegaDigitsScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// The sonar half of the chart split (left pane of 50, 67).
void T_N_HISTORY_vDrawSonarSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Zoom (32, 62) and the zoomed half of the zoom-and-flasher split (right
// pane of 59): the zoomed window at the left (with its scale on the left
// in 59), the full-range window at the right with the zoomed range framed
// on it (in the bottom lock a bracket round the bottom), the zoom level at
// the top left (in 59 its mark), and a strip beside each picture.
void T_N_HISTORY_vDrawZoomSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_N_HISTORY_vDrawZoomSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// The main window in a window of "CSCW" x "CSCH" at the right edge of the
// screen with its strip; no layer draws it.
void T_N_HISTORY_vDrawComboViewSonarOverlay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Dual beam (33, 64): the low beam's window left, 200 kHz right, each
// labelled, the depth lines across both.
void T_N_HISTORY_vDrawDualBeamView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// The pane the sonar cursor moves in, as the last view drawn set it.
WINDOW_LOCATION T_N_HISTORY_sCursorWindow();
