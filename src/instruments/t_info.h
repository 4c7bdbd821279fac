// The data boxes (readouts): the data-box task with its slots, choices and
// menus; the formatting of any settings entry as a value and units text;
// the drawing of one box; and the readout column beside the views with its
// width, band tests and instrumentation layers.
//
// A box shows what its slot entry names: the slot ("SIS1"-"SIS5", while
// navigating "SC50"-"SC54") holds the id of a choice entry ('B' or 'Q'),
// which either names the live entry to show (D_FCID) or holds a renderer
// that draws the whole box itself (D_POINTER).
#pragma once

#include <ctime>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "ui/t_view.h"

// What the readouts show ("SDBO").
typedef enum : U32 {
  DATA_BOXES_OFF = 0,      // no readouts
  DATA_BOXES_OVERLAY = 1,  // outlined digits over the picture
  DATA_BOXES_ON = 2,       // boxes in a column at the left of the screen
} DATA_BOXES_OPTION;

// How the tenths of a value are shown ("SFMT").
typedef enum : U32 {
  DONT_FORCE = 0,  // take the user's setting
  SMALL_TENTHS = 1,
  LARGE_TENTHS = 2,
  NO_TENTHS = 3,
} DIGITS_FORMAT;

// How a renderer that lays boxes out in a row moves on.
typedef enum : U32 {
  VIBD_DOWN = 0,   // the column: the caller places each box
  VIBD_RIGHT = 1,  // a row: the renderer adds its width to the point's x
} VIB_DIRECTION;

// The renderer of a D_POINTER choice: draws one box of 158 x 94 whose
// lower-left corner is *pPosition (y upwards).
typedef void INFO_BOX_RENDERER(BITMAP* pBitmap, POINT* pPosition, VIB_DIRECTION eDirection, U32 nLang);

// The background bar of a box.
typedef enum : U32 {
  IBS_NONE = 1,
  IBS_GRAY_ROUNDED_BORDER = 2,
  IBS_GRAY_ROUNDED_BORDER_SANS_BACKGROUND = 3,
  IBS_ALWAYS_BLACK_ROUNDED_BAR = 4,
  IBS_DK_GRAY_ROUNDED_BAR = 5,
  IBS_LT_GRAY_ROUNDED_BAR = 6,
  IBS_WHITE_ROUNDED_BAR = 7,
  IBS_BLACK_BAR = 8,
  IBS_RED_BAR = 9,
  IBS_WHITE_BAR = 10,
  IBS_ALWAYS_WHITE_BAR = 11,
  IBS_SEMITRANSPARENT_TARSEL_DARK_GRAY_BAR = 12,
  IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER = 13,
  IBS_TARSEL_LIGHT_GRAY_BAR = 14,
  IBS_TARSEL_DARK_GRAY_BAR = 15,
  IBS_TARSEL_CORVANE_YELLOW_BAR = 16,
} INFO_BOX_STYLE;

// Where value and units go inside a box. The suspended kinds put the units
// in the small font at the top right, above the digits; JUSTIFY_LEFT and
// JUSTIFY_RIGHT put them inline after the digits.
typedef enum : U32 {
  INSTRUMENTATION_JUSTIFY_LEFT = 1,
  INSTRUMENTATION_JUSTIFY_CENTER = 2,
  INSTRUMENTATION_JUSTIFY_RIGHT = 3,
  INSTRUMENTATION_JUSTIFY_RIGHT_NO_TICK = 4,
  CHARTPLOTTER_JUSTIFY_RIGHT = 5,
  JUSTIFY_LEFT = 6,
  JUSTIFY_CENTER = 7,
  JUSTIFY_RIGHT = 8,
  JUSTIFY_LEFT_INDENTED = 9,
} INFO_JUSTIFICATION;

// Box geometry of the column.
constexpr S32 T_INFO_BOX_WIDTH = 158;
constexpr S32 T_INFO_BOX_HEIGHT = 94;
constexpr S32 T_INFO_BOX_PITCH = 96;
constexpr S32 T_INFO_COLUMN_WIDTH = 160;
constexpr S32 T_INFO_MEGA_COLUMN_WIDTH = 300;
// A box value is formatted into a 40-byte buffer and never takes more than
// 32 bytes of it, in its wide form included.
constexpr S32 T_INFO_VALUE_BUFFER = 40;
constexpr S32 T_INFO_VALUE_MAX_BYTES = 32;

// --- the data-box task ----------------------------------------------------

// The task entry (task 10, mailbox 12, "TINF"); never returns.
void T_INFO_vMain(void);
// The one-second toggle of the readouts; invalid values are drawn only while
// it is on. Any thread may ask.
BOOLEAN T_INFO_bBlinkState();
// Writes the ten slots, "SDBO" 1 and "SFMT" 1 with the defaults of the ice
// mode in "SICE": at the default-setting priority, or, forced, at P_NORMAL
// so that they replace the user's values.
void T_INFO_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults);
// Rebuilds the choice lists from the 'B' and 'Q' entries and registers the
// readout menus again (the data-box task's thread only).
void T_INFO_vUpdateInfoboxChoices();

// TRUE when the entry exists, is valid (not timed out) and its value is not 0.
BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID fcid);
// TRUE when the slot entry exists as D_FCID, names a choice and the choice
// exists.
BOOLEAN T_INFO_bFCIDIsValidSelection(FOURCHARID fcidSlot);
// The same test for box 0-4 of the slot set in use; FALSE outside 0-4.
BOOLEAN T_INFO_bFCIDIsValidBoxSelection(int nBox);
// The low eight bits of an alpha vector.
U8 T_INFO_u8ConvertAlphaVector(U32 u32Alpha);
// Stores the low eight bits as the alpha of the semi-transparent bars.
void T_INFO_vSetAlpha(U32 u32Alpha);
// That alpha (the weight of the old pixel; 0 opaque).
U8 T_INFO_u8Alpha();
// The readout option as the data-box task keeps it from "SDBO".
DATA_BOXES_OPTION T_INFO_eDataBoxOption();
// The mirrors the sonar overlays and the cross-track bar read.
BOOLEAN T_INFO_bChirpLabelOn();
BOOLEAN T_INFO_bUseInvertedXTEBoatIcon();

// Puts a choice into a normal readout box (1-5) for a task that has just
// found its sensor: the first five requests of the run are remembered and
// decided by U_INFO_bSelectBox, every later one is refused. One request and
// its search are one step against requests of other threads.
BOOLEAN U_INFO_bDisplayInInfoBox(FOURCHARID fcidChoice, U32 u32DesiredBox);
// TRUE when a "SIS" slot already holds the choice, or the first free slot
// from the desired box on (wrapping round) takes it; FALSE for a box above
// 5 and when no slot is free.
BOOLEAN U_INFO_bSelectBox(FOURCHARID fcidChoice, U32 u32DesiredBox);
// Replays the remembered requests in the order received.
void U_INFO_vReinitializeInfoBoxes();

// --- value formatting ------------------------------------------------------

// Formats the entry fcid by its DATA_TYPE into sValue (8-bit, or wide in the
// wide languages; at most T_INFO_VALUE_MAX_BYTES bytes) and points *psUnits
// at the units text. Returns the width of value plus units in pixels, 0 when
// the entry does not exist (sValue and *psUnits untouched); stores the two
// widths through the non-null pointers and the validity in *pbDataValid.
// nMinWidth and nValueStringSize limit waypoint names only.
S32 T_INFO_nInfoStrings(char* sValue, const char** psUnits, BOOLEAN* pbDataValid, S32 nMinWidth,
                        FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                        const FONT_DEF* pTenthsFont, DIGITS_FORMAT eDigitsFormat, U32 nLang,
                        S32 nValueStringSize, S32* pnValueWidth, S32* pnUnitsWidth);
// The clock and date texts of a time with the user's time zone, daylight
// saving, clock and date formats; either text pointer may be null. 0 is no
// time: empty texts. Texts are at most 40 bytes.
void T_INFO_vFormatTimeAscii(time_t nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime,
                             char* sDate, BOOLEAN* pbBlinkStateOn, BOOLEAN bForceUnicode);
void T_INFO_vFormatTime(time_t nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime, char* sDate,
                        BOOLEAN* pbBlinkStateOn);
// A distance (metres) in *punits, which may become the smaller unit used.
void T_INFO_vFormatDistance(double dDistance, UNIT_TYPE* punits, char* sValue);
// A depth (metres) in the given unit.
void T_INFO_vFormatDepth(double dDepth, UNIT_TYPE units, char* sValue, BOOLEAN bNoTenths);
// Splits a value text at its decimal point: pInteger gets the part before
// it (with the point when bKeepDecimal) and *ppTenths points at the point
// in pSource. FALSE, *ppTenths null, when there is none.
BOOLEAN T_INFO_pSplitTenths(char* pSource, char* pInteger, char** ppTenths, BOOLEAN bKeepDecimal);

// --- box drawing -----------------------------------------------------------

// The bar of a box; a negative x or y counts from the right or top edge.
void T_INFO_vDrawInfoBar(BITMAP* pBitmap, S32 nBoxWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                         INFO_BOX_STYLE eBoxStyle);
// One box: bar, value (with smaller tenths), units and title of the entry
// fcid. Returns the width drawn, 0 when the entry cannot be formatted.
S32 T_INFO_nDrawDigitsInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                              FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                              const FONT_DEF* pTenthsFont, DIGITS_FORMAT eForceFormat,
                              INFO_BOX_STYLE eBoxStyle, INFO_JUSTIFICATION eJustification, U32 nLang);
S32 T_INFO_nDrawInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                        FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                        INFO_BOX_STYLE eBoxStyle, INFO_JUSTIFICATION eJustification, U32 nLang);
// The width a box would take.
S32 T_INFO_nMeasureDigitsInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont,
                                 const FONT_DEF* pUnitsFont, const FONT_DEF* pTenthsFont,
                                 DIGITS_FORMAT eForceFormat, INFO_BOX_STYLE eBoxStyle, U32 nLang);
S32 T_INFO_nMeasureInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont,
                           const FONT_DEF* pUnitsFont, INFO_BOX_STYLE eBoxStyle, U32 nLang);
// The title of the entry fcid at *ppt (adjusted for the 14-point font).
void T_INFO_vDrawInfoBoxTitle(BITMAP* pBitmap, POINT* ppt, FOURCHARID fcid, const FONT_DEF* pUnitsFont,
                              U32 nLang);
// Texts in slot 35 at (x, y), at (x, y + 5), and ending at x (slot 131).
void T_INFO_vDrawText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, LANGUAGE_TEXT pString,
                      const FONT_DEF* pFont, U32 nLang);
void T_INFO_vDrawInfoTitleText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, LANGUAGE_TEXT pString,
                               const FONT_DEF* pFont, U32 nLang);
void T_INFO_vDrawTextRight(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, LANGUAGE_TEXT pString,
                           const FONT_DEF* pFont, U32 nLang);
// Value and units texts of an entry (psUnits at least 22 bytes; "  " when
// the entry has no units).
void T_INFO_vGetData(FOURCHARID fcid, BOOLEAN* pbDataValid, char* psValue, char* psUnits,
                     const FONT_DEF* pValueFont, const FONT_DEF* pUnitFont, U32 nLang);
// The language's bold font of a size (14, 17, 32, 44, 62, 100 …): the narrow
// bold face, or the wide face in the wide languages.
const FONT_DEF* T_INFO_pBoldFont(U32 u32Size);

// --- readout column --------------------------------------------------------

// The x at which the view area begins right of the readout column: 0, 160
// or 300, from the current view ("CVEW"), the data-box task's readout
// option and the slots of the set in use. Any thread may ask.
U32 T_INFO_u32XOrigin();
// 162 when a box of the column overlaps the rows nMinY-nMaxY, else 0.
S32 T_INFO_nBoxWidth_SonarView(S32 nMinY, S32 nMaxY);
S32 T_INFO_nBoxWidth_TrackChartView(S32 nMinY, S32 nMaxY);
S32 T_INFO_nBoxWidth_Common(S32 nMinY, S32 nMaxY, const FOURCHARID* fcidSelection);

// The instrumentation layers that views register over themselves, with the
// layer's alpha in the registration's user word.
void T_INFO_vDrawInfoLayer_Instrumentation_SonarView(BITMAP* pBitmap,
                                                     WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(BITMAP* pBitmap,
                                                          WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_INFO_vDrawInfoLayer_Instrumentation_Common(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec,
                                                  const FOURCHARID* fcidSelection, S32 number_of_infoboxes);
void T_INFO_vDrawInfoLayer_Instrumentation_Bare(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// The chart-plus-instrument views' layer: the heading tape along the top,
// the cross-track bar along the bottom, then the common layer.
void T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView(BITMAP* pBitmap,
                                                               WINDOW_SPECIFICATION_POINTER psWindowSpec);

// --- overlays ----------------------------------------------------------------

// The colour slot of the overlay digits in a view (32 black, or 35 white
// over dark pictures) and, through the pointer, that of their outline.
U32 T_INFO_u32GetDataBoxOverlayColor(LAYER_ID eView, U32* pu32ColorOutline);
// Large outlined digits over the picture at the left edge: time, water
// temperature, speed and depth over the sonar; time or distance to go,
// course, speed and depth over the chart (downwards from the top in the
// radar view); moon, next sunrise or sunset, time, battery and depth in ice
// mode. Nothing with the readouts off.
void T_INFO_vDrawSonarDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView);
void T_INFO_vDrawChartDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView);
void T_INFO_vDrawIceDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView);

// --- cursor readout and navigation bars --------------------------------------

// The bar across the top of the view that shows what lies under the sonar
// or chart cursor, while the cursor is active. Only pt.x is used (every
// caller passes -2).
void T_INFO_vDrawInfoLayer_ActiveCursor(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec, POINT pt);
// The cursor mark centred on "ICPX", "ICPY" (and its twin in the left pane of
// view 39). nLang and bWaypointCursorEnabled are not used.
void T_INFO_vDrawCursor(BITMAP* pBitmap, U32 nLang, BOOLEAN bWaypointCursorEnabled);
// The bar of the destination waypoint, lower-left corner *ppt; only with the
// readout column on.
void T_INFO_vDrawInfoLayer_WaypointIndicatorBar(BITMAP* pBitmap, POINT* ppt);
// The man-overboard bar along the bottom of the screen from x nX0.
void T_INFO_vDrawManOverboardBar(BITMAP* pBitmap, S32 nX0);
// Six boxes of the entries "DDB1"-"DDB6" down from 24 rows below the top.
void T_INFO_vDrawInfoLayer_Debug(BITMAP* pBitmap, INFO_JUSTIFICATION eJustify, U32 nLang);

// --- test support -----------------------------------------------------------

// Sets the readout option as the data-box task would from "SDBO", for tests
// that run the views without the task.
void T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OPTION eOption);
// Sets the one-second blink state as the task's clock would.
void T_INFO_vSetBlinkStateForTest(BOOLEAN bOn);
// Fixes the blink phase at bOn while the task's clock runs on (pictures of
// the running unit), until released.
void T_INFO_vHoldBlinkStateForTest(BOOLEAN bOn);
void T_INFO_vReleaseBlinkStateForTest();
// Sets the mirror of the frequency label setting "CCLO" as the task would.
void T_INFO_vSetChirpLabelForTest(BOOLEAN bOn);
// Forgets the remembered box requests.
void T_INFO_vResetRequestsForTest();
// The choice lists as the menus show them: 'B' (every slot) and merged
// (navigation slots); counts and the arrays.
U32 T_INFO_u32ChoiceCountForTest(BOOLEAN bNavigation);
const LANGUAGE_TEXT* T_INFO_pChoicesForTest(BOOLEAN bNavigation);
const U32* T_INFO_pValuesForTest(BOOLEAN bNavigation);
// Builds the two lists in the caller's thread, without the menus.
void T_INFO_vBuildChoiceListsForTest(U32 nLang);
