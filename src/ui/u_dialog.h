// Text wrapping and message blocks: the one routine that cuts a text into
// lines no wider than a given number of pixels, the widest word of a text,
// and two frameless text blocks. Every function runs in the caller's thread
// and keeps no state between calls.
#pragma once

#include "graphics/g_fonts.h"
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
