// TrueType text through FreeType's cache manager: measuring and drawing
// narrow (8-bit) and wide (UTF-16 big-endian) texts in a FONT_DEF, by size
// and style, with fixed-width digits, and rotated. Every call takes
// RES_TRUETYPE_FONT; several tasks may draw into separate bitmaps at once.
// Whether a text is wide follows U_WSTRING_bIsUnicodeLanguage.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

// Whether the unit's model is domestic (TRUE) or international.
typedef BOOLEAN (*G_TRUETYPE_MODEL_SOURCE)(void);
// The text code sits below the model table: the settings database hands its
// reader here when the program starts. Without one the model is the unit's
// own default, an international one.
void G_TRUETYPE_vSetModelSource(G_TRUETYPE_MODEL_SOURCE pSource);

// Opens FreeType and its caches (memory from the message heap) and fills
// every sized FONT_DEF and the fixed digit widths; the Unicode face only on
// a model that is not domestic. Run once by the start-up task before any
// text is drawn. TRUE when every FreeType step succeeded.
BOOLEAN G_TRUETYPE_bInit();

// Selects the narrow faces' character map: 1 or 2, anything else 0. One
// selection shared by all tasks (the language switch sets it).
void G_TRUETYPE_vSelectFontSet(int nSelectSet);

// ASCII mode for the calling thread: narrow glyphs come from the bold face's
// Unicode map, whatever the font set.
void G_TRUETYPE_vSetASCIIMode(BOOLEAN bASCII);

// The calling thread's text state as one number: wide or narrow text, ASCII
// mode and font set. A text laid out in one font and the same state is laid
// out the same, so layouts kept for reuse are told apart by it.
U32 G_TRUETYPE_u32TextState(void);

// Width in pixels of the text as G_TRUETYPE_M_vPut sets it; 0 for an empty
// text, a NULL text or font, or before G_TRUETYPE_bInit.
U32 G_TRUETYPE_M_u32GetWidth(const char* pText, const FONT_DEF* pFontPtr);

// Draws the text with its baseline at pAnchor's y from pAnchor's x, then
// moves pAnchor->x to the pen position after the last glyph. Nothing happens
// when the anchor's x lies outside the clip's columns; a text starting inside
// may run past the clip up to the bitmap's right edge; a glyph that would
// leave the bitmap at the top or bottom ends the text there.
void G_TRUETYPE_M_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                       const FONT_DEF* pFontPtr);

// A text laid out once to be put several times at nearby anchors (a name
// and its outline): the glyphs G_TRUETYPE_M_vPut's walk places, each with
// its pen position from the anchor and a copy of its coverage, so that a
// put walks nothing, renders nothing and takes no lock.
struct G_TRUETYPE_LAYOUT {
  struct PLACED {
    S32 x;                // pen position from the anchor's x
    S32 width, height;    // coverage columns and rows
    S32 top;              // rows above the baseline
    U32 offset;           // first coverage byte, top row first, rows packed (without a block)
    U32 missingBefore;    // characters without a glyph passed before it
    U32 lastMissingCode;  // the last of them (when there is one)
  };
  bool bDrawable = false;      // the font has a size and the text a character
  S32 advance = 0;             // pen position from the anchor after the text
  U32 missing = 0;             // characters without a glyph in the whole text
  U32 lastMissingCode = 0;     // the last of them
  std::vector<PLACED> glyphs;  // in drawing order
  std::vector<U8> coverage;    // the glyphs' coverage; none when they are set in the block
  // The glyphs side by side in one block when none overlaps another, so
  // that a put blends whole rows: the block's columns from the anchor, its
  // rows from the baseline (bottom row first), and the rows every glyph's
  // box reaches (an empty glyph's too) from the baseline. The block is
  // framed by STRIP_MARGIN rows and columns of empty cells, so that puts at
  // anchors that far apart read each other's cells from it.
  static constexpr S32 STRIP_MARGIN = 2;
  bool bStrip = false;
  S32 stripX = 0, stripWidth = 0;
  S32 stripBottom = 0, stripHeight = 0;
  S32 lowest = 0, highest = 0;  // the lowest row and one past the highest
  std::vector<U8> strip;
  std::vector<S32> stripRowSpans;  // per row, the frame's too, its first inked column and one past the last
};
// Lays the text out in the font as G_TRUETYPE_M_vPut draws it (under
// RES_TRUETYPE_FONT); a NULL text or font lays out nothing drawable.
void G_TRUETYPE_M_vLayout(G_TRUETYPE_LAYOUT* pLayout, const char* pText, const FONT_DEF* pFontPtr);
// Puts a layout exactly as G_TRUETYPE_M_vPut puts its text at that anchor:
// the same pixels, the same move of the anchor, the same count of missing
// glyphs.
void G_TRUETYPE_M_vPutLayout(BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, POINT* pAnchor, COLOR colorText);
// An outlined text: the puts of G_TRUETYPE_M_vPutLayout at aAnchors[k] for
// each k of 0-4 whose bit is set in u32Puts, in that order, the first four
// in colorOutline and the fifth in colorText, each anchor moved as its put
// moves it. The same pixels as those puts; when every put lies within two
// pixels of the others and within the bitmap's rows, each pixel is read
// and written once for all of them.
void G_TRUETYPE_M_vPutLayoutOutlined(BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, POINT aAnchors[5],
                                     U32 u32Puts, COLOR colorOutline, COLOR colorText);

// Whether a put of the layout at the anchor blends its block: the anchor
// draws and every glyph lies inside the bitmap's rows.
BOOLEAN G_TRUETYPE_M_bPutsBlock(const BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, const POINT* pAnchor);
// Row r of a layout's block (0 its bottom row, below stripHeight) at the
// block's column 0, and its inked columns first .. end - 1 (none: first >=
// end); a put at an anchor blends the row's cell c into the pixel at
// anchor.x + stripX + c, anchor.y + stripBottom + r.
const U8* G_TRUETYPE_M_pBlockRow(const G_TRUETYPE_LAYOUT* pLayout, S32 r, S32* pFirst, S32* pEnd);

// The font of size index 1-161 (NULL outside): the Unicode face in a wide
// language, else the regular face for style 1 and the bold one otherwise.
FONT_DEF* G_TRUETYPE_pGetFont(U32 u32Size, U32 u32FontStyle);
// G_TRUETYPE_M_u32GetWidth with that font; 0 when there is none.
U32 G_TRUETYPE_u32GetWidth(const char* pText, U32 u32Size, U32 u32FontStyle);
// Draws with that font without moving the anchor; in a wide language sizes
// above 130 are drawn at 130.
void G_TRUETYPE_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText, U32 u32Height,
                     U32 u32FontStyle);

// Narrow numbers whose digits, '/' and '-' all step by the width of "0";
// after a '.', the rest is drawn at 70 % of the size. The anchor does not
// move.
void G_TRUETYPE_vPutNumWidthFixed(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                                  U32 u32Height, U32 u32FontStyle);
U32 G_TRUETYPE_u32GetWidthNumWidthFixed(const char* pText, U32 u32Height, U32 u32FontStyle);

// Narrow text turned by dRotateAngle (radians, counter-clockwise) about
// pptRotateCenter, drawn through a 32-bit image; the anchor does not move.
void G_TRUETYPE_vPutRotated(BITMAP* pBmp, const char* pText, const POINT* pptAnchor,
                            const POINT* pptRotateCenter, double dRotateAngle, COLOR colorText, U32 u32Height,
                            U32 u32FontStyle);
void G_TRUETYPE_M_vPutRotated(BITMAP* pBmp, const char* pText, POINT* pptAnchor, COLOR colorText,
                              const FONT_DEF* pFontPtr, const POINT* pptRotateCenter, double dRotateAngle);

// Each field: (a * text + (255 - a) * old) / 255.
COLOR G_TRUETYPE_GetBlendedColor(U8 u8Alpha, U8 u8Alphabak, COLOR colorBak, COLOR colorText);

// How many characters the drawing of texts has skipped since the start for
// want of a glyph in the face (in the current font set or the Unicode face),
// and in *pu32LastCode (when given) the code of the last one: a text whose
// characters its language's face cannot show.
U32 G_TRUETYPE_u32MissingGlyphs(U32* pu32LastCode);

// Rendered glyphs (at most 1 MiB, least recently used out) and the kerning
// of glyph pairs are kept, so a text drawn or measured again asks nothing of
// FreeType. Into *pu32Fetches the glyphs and kerning pairs asked of FreeType
// since the start, into *pu32Bytes what the kept glyphs take now (either
// may be NULL).
void G_TRUETYPE_vGlyphCacheUse(U32* pu32Fetches, U32* pu32Bytes);

// RES_TRUETYPE_FONT, for callers that measure and draw as one step.
void G_TRUETYPE_vLock();
void G_TRUETYPE_vUnlock();
