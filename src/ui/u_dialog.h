// Text wrapping, message blocks and dialogs: the one routine that cuts a
// text into lines no wider than a given number of pixels, the widest word of
// a text, two frameless text blocks, and the boxed dialogs and banners of
// the unit. The wrapping and the blocks keep no state between calls. The
// dialogs are pure drawing, called inside layer draw callbacks in the view
// task's thread: a bevelled frame 8 pixels thick with an optional title bar,
// a filled message area with white text, and arrow icons at the bottom
// corners for the left and right answers. What a dialog means and which keys
// answer it belong to its caller.
#pragma once

#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

// One line of a wrapped text: a slice of the caller's string, not a copy.
typedef struct {
  const char* pcStartOfText;  // first byte of the line inside the caller's text
  U8 u8NumberOfCharsInLine;   // length in bytes (two per character in wide text)
  U16 u16WidthOfLine;         // width in pixels, less the spacing after the last character
  BOOLEAN bIndent;            // TRUE on lines after the first when an indent was asked for
} LINEOFTEXT;

// Where text sits in a line (1-3) and where a box sits about its anchor (4-7).
typedef enum : U32 {
  JUSTIFICATION_NOT_USED = 0,
  JUSTIFICATION_LEFT = 1,
  JUSTIFICATION_RIGHT = 2,
  JUSTIFICATION_CENTER = 3,
  JUSTIFICATION_TOP = 4,
  JUSTIFICATION_BOTTOM = 5,
  JUSTIFICATION_SCREEN_CENTER = 6,
  JUSTIFICATION_BT_SCAN_SPECIAL = 7,
} JUSTIFICATION;

// The most lines one call writes; an array of this many entries takes any text.
constexpr U16 U_DIALOG_MAX_LINES = 20;

// Cuts the text into lines of at most u16WidthInPixels in the font, by words
// in the 8-bit languages and in wide English (a literal backslash-"n" ending
// a word breaks the line), by characters in the other wide languages. Writes
// at most 20 entries and returns their number (0 for an empty or NULL text).
U16 U_DIALOG_u16ExtractTextIntoLines(const char* pChar, LINEOFTEXT* pLinesOfTextArray, const FONT_DEF* pFont,
                                     U16 u16WidthInPixels, BOOLEAN bLeftJustifyIndent);

// Width in pixels of the widest run of non-space characters of an 8-bit text
// (0 for an empty text or one of spaces only).
U32 U_DIALOG_u32GetMaxWordLength(const char* pString, const FONT_DEF* pFont);

// Fills a block u32BoxWidth wide with colorBackground and draws the wrapped
// text in it; the block hangs below (TOP), stands on (BOTTOM) or is centred
// on (CENTER) the anchor, its left edge at the anchor's x. Returns the
// block's height. Any other box justification is a fatal error.
U32 U_DIALOG_u32DrawMessageBlock(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                                 U32 u32PixelsBetweenLines, JUSTIFICATION TextJustification,
                                 JUSTIFICATION BoxJustification, POINT* ppointAnchor, U32 u32BoxWidth,
                                 COLOR colorBackground, COLOR colorForeground);

// The message block with a double rounded outline in colorOutline around it.
void U_DIALOG_vDrawMessageBlockOutlined(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                                        U32 u32PixelsBetweenLines, JUSTIFICATION TextJustification,
                                        JUSTIFICATION BoxJustification, POINT* ppointAnchor, U32 u32BoxWidth,
                                        COLOR colorBackground, COLOR colorForeground, COLOR colorOutline);

// ---------------------------------------------------------------------------
// Dialogs. X below is the readout column's width (T_INFO_u32XOrigin), the
// box's place (x0, y0) its lower-left corner; texts are 8-bit or wide as the
// current language requires. All texts of one dialog together give at most
// 20 lines; a line longer than a dialog's line buffer (206 bytes, 202 in the
// notification with icon, 100 in the banners and pane dialogs) is drawn cut
// at a whole character.

// The notification banner's icons.
typedef enum : U32 {
  ICON_NULL = 0,
  ICON_INCOMING_PHONE_CALL = 1,
  ICON_MISSED_PHONE_CALL = 2,
  ICON_NORMAL_MESSAGE = 3,
  ICON_ATTACTMENT_MESSAGE = 4,
  NUMBER_OF_ICONS = 5,
} INFO_ICON_TYPE;

// The frame nBoxWidth x nBoxHeight with its lower-left corner at the anchor:
// nested outlines and bevels, the title bar with the title (sTemp, null for
// none) placed by eTitleJustification, and the message area nMessageHeight
// high; bTrailer 1 puts a trailer bar under the message area.
void U_DIALOG_vDrawBorderAndTitle(BITMAP* pBitmap, POINT* pptAnchor, BYTE* sTemp,
                                  JUSTIFICATION eTitleJustification, int nBoxWidth, int nBoxHeight,
                                  int nMessageHeight, BOOLEAN bTrailer);

// A dialog from lines already wrapped: u32MessageBoxWidth wide (or
// u32WidthOverride), placed by eBoxJustification right of X, a centred
// title when pTitle is given, the lines 34 pixels apart placed by
// eTextJustification, the left answer (arrow and pLeftString) for NoOption
// and the right one for YesOption. u32HeightOverride, when not 0, sets the
// message area's height and centres the lines in it.
void U_DIALOG_vDrawGenericDialog(BITMAP* pBitmap, const char* pTitle, LINEOFTEXT* pLinesOfTextArray,
                                 U32 u32MessageBoxWidth, FONT_DEF* pFont, const char* pLeftString,
                                 const char* pRightString, JUSTIFICATION eTextJustification,
                                 JUSTIFICATION eBoxJustification, BOOLEAN NoOption, BOOLEAN YesOption,
                                 U16 u16NumberOfLines, BOOLEAN bTrailer, U32 u32WidthOverride,
                                 U32 u32ExtraLeftMargin, U32 u32HeightOverride);

// The generic dialog with an image under the lines (pIcon, may be null);
// lines 27 pixels apart in the 14-point regular face, else 34; indented
// lines begin with three spaces.
void U_DIALOG_vDrawGenericDialogWithImage(BITMAP* pBitmap, const char* pTitle, LINEOFTEXT* pLinesOfTextArray,
                                          U32 u32MessageBoxWidth, FONT_DEF* pFont, const char* pLeftString,
                                          const char* pRightString, JUSTIFICATION eTextJustification,
                                          JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                          BOOLEAN YesOption, U16 u16NumberOfLines, BOOLEAN bTrailer,
                                          U32 u32WidthOverride, ICON* pIcon);

// One text with up to two answers: 420 wide with a title (670 when the text
// takes 12 lines or more); untitled, the text's width + 94 up to 481.
void U_DIALOG_vDrawDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                     FONT_DEF* pFont, const char* pLeftString, const char* pRightString,
                                     JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
                                     BOOLEAN NoOption, BOOLEAN YesOption, BOOLEAN bTrailer,
                                     U32 u32WidthOverride);

// A notice: one text, no title, no answers. The icons are not drawn.
void U_DIALOG_vDrawDialog(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                          const ICON* pLeftHandIcon, const ICON* pRightHandIcon,
                          JUSTIFICATION TextJustification, JUSTIFICATION BoxJustification);

// Two texts one under the other in a box 420 wide.
void U_DIALOG_vDraw2SentenceDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                              const char* pString2, FONT_DEF* pFont, const char* pLeftString,
                                              const char* pRightString, JUSTIFICATION eTextJustification,
                                              JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                              BOOLEAN YesOption);

// Two texts with an empty line between them, beside an icon, in a box
// u32Width wide whose message area is u32Height high.
void U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
    BITMAP* pBitmap, const char* pTitle, const ICON* pIcon, const char* pString1, const char* pString2,
    FONT_DEF* pFont, const char* pLeftString, const char* pRightString, JUSTIFICATION eTextJustification,
    JUSTIFICATION eBoxJustification, BOOLEAN NoOption, BOOLEAN YesOption, U32 u32Width, U32 u32Height);

// Several texts (u32NumberOfInputLines of them) and an image; the box widens
// by 200 when they take three lines or more.
void U_DIALOG_vDrawDialogWithFixedImage(BITMAP* pBitmap, const char* pTitle, const char** pString,
                                        U32 u32NumberOfInputLines, FONT_DEF* pFont, const char* pLeftString,
                                        const char* pRightString, JUSTIFICATION eTextJustification,
                                        JUSTIFICATION eBoxJustification, BOOLEAN NoOption, BOOLEAN YesOption,
                                        BOOLEAN bTrailer, U32 u32WidthOverride, ICON* pIcon);

// A received text message: up to 6 of the given lines, the answers "Close"
// and, with two messages or more, "(n) More"; the message icon in the title
// bar and, for u32UpDownArrow 1 to 3, the footer arrows up, down or both.
void U_DIALOG_vDrawTextMsgPopup(BITMAP* pBitmap, const char* pTitle, LINEOFTEXT* pLineText, U8 u8TotalLine,
                                FONT_DEF* pFont, U32 u32UpDownArrow, U32 u32TotalMsgs, U8 u8Attachment);

// A dialog inside the pane from s32ClipLeft to s32ClipRight (800 or more:
// the screen's right edge), kept about 35 pixels clear of the outer screen
// edge; a statement icon stands in for a missing text, and the answers may
// carry icons beside their labels.
void U_DIALOG_vDrawLocalDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                          FONT_DEF* pFont, const char* pLeftString, const char* pRightString,
                                          JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
                                          BOOLEAN NoOption, BOOLEAN YesOption, BOOLEAN bTrailer,
                                          U32 u32WidthOverride, S32 s32ClipLeft, S32 s32ClipRight,
                                          const ICON* pStatementIcon, const ICON* pLeftIcon,
                                          const ICON* pRightIcon);

// Two texts inside the pane that starts at s32ClipLeft and runs to the
// screen's right edge.
void U_DIALOG_vDraw2SentenceLocalDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                                   const char* pString2, FONT_DEF* pFont,
                                                   const char* pLeftString, const char* pRightString,
                                                   JUSTIFICATION eTextJustification,
                                                   JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                                   BOOLEAN YesOption, BOOLEAN bTrailer, U32 u32WidthOverride,
                                                   S32 s32ClipLeft);

// The alarm banner across the area right of X, hanging from the top below
// the cursor readout and the instrument view's top bar.
void U_DIALOG_vDrawDialogAlarm(BITMAP* pBitmap, char* pString);

// A notification banner across the area right of X, on the bottom edge.
void U_DIALOG_vDrawDialogGenericNotification(BITMAP* pBitmap, char* pString);

// The notification banner in one line with a call or message icon;
// ICON_NULL draws the plain notification. A text too wide is cut and ends
// in "...".
void U_DIALOG_vDrawDialogGenericNotificationWithIcon(BITMAP* pBitmap, char* pString, INFO_ICON_TYPE eIcon);
