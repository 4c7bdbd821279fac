// Fonts: the three embedded TrueType faces, the 162 sizes of each, the named
// sizes the screens use, the language font sets, and the per-character and
// metric functions of layout code. Text itself is measured and drawn by
// graphics/g_truetype.h and graphics/g_string.h.
#pragma once

#include <cstdint>

#include "graphics/g_types.h"
#include "lang/language.h"

// One face at one size. For a sized font the first member points at the
// face-and-size record the text code hands to FreeType; for the three
// embedded faces it holds the TrueType file and u32MaxWidth its length.
typedef struct {
  union {
    const void* ppCharDesc;     // sized font: its face-and-size record
    const uint8_t* pu8TTFdata;  // embedded face: the TrueType file
  };
  uint32_t u32Height;            // size index 0-161 (0 for an embedded face)
  uint32_t u32Ascender;          // line height in whole pixels at this size
  uint32_t u32Descender;         // descender in whole pixels, positive
  uint32_t u32MaxWidth;          // widest advance in pixels; file length of a face
  uint32_t u32InterCharSpacing;  // always 0
} FONT_DEF;

// Size indexes: index i is drawn floor(i * 60 / 44) pixels high.
typedef enum { TTF_SIZE_0 = 0, TTF_SIZE_161 = 161, TTF_SIZE_COUNT = 162 } TTF_SIZE_TYPE;

// The 8-bit character set of a language (the index of the narrow faces'
// character map for FONT_SET_1 and FONT_SET_2).
typedef enum { FONT_SET_1 = 0, FONT_SET_2 = 1, FONT_SET_3 = 2, FONT_SET_4 = 3 } FONT_SET;

// The font set of each of the 27 languages.
extern const FONT_SET g_eFontSet[27];

// The embedded faces (made at build time from free faces, see data/fonts).
extern const FONT_DEF MyriadPro_Bold_CVcoding;
extern const FONT_DEF MyriadPro_Regular_CVcoding;
extern const FONT_DEF ARIALUNI;

// Every size of each face, filled by G_TRUETYPE_bInit: row 0 bold, row 1
// regular; the Unicode face only on models that are not domestic.
extern FONT_DEF myriad_pro_fonts[2][TTF_SIZE_COUNT];
extern FONT_DEF arialuni_fonts[TTF_SIZE_COUNT];

// The sizes the screens use. Callers take the arialuni family while
// U_WSTRING_bIsUnicodeLanguage is TRUE and a Myriad one otherwise.
#define G_FONTS_NAMED_SIZE(family, n) extern const FONT_DEF* const family##_size##n##_font_def_ptr;
// clang-format off
#define G_FONTS_NAMED_SIZES(family)                                                                   \
  G_FONTS_NAMED_SIZE(family, 12) G_FONTS_NAMED_SIZE(family, 14) G_FONTS_NAMED_SIZE(family, 16)        \
  G_FONTS_NAMED_SIZE(family, 17) G_FONTS_NAMED_SIZE(family, 19) G_FONTS_NAMED_SIZE(family, 21)        \
  G_FONTS_NAMED_SIZE(family, 26) G_FONTS_NAMED_SIZE(family, 32) G_FONTS_NAMED_SIZE(family, 38)        \
  G_FONTS_NAMED_SIZE(family, 44) G_FONTS_NAMED_SIZE(family, 57) G_FONTS_NAMED_SIZE(family, 62)        \
  G_FONTS_NAMED_SIZE(family, 71) G_FONTS_NAMED_SIZE(family, 76) G_FONTS_NAMED_SIZE(family, 100)       \
  G_FONTS_NAMED_SIZE(family, 133) G_FONTS_NAMED_SIZE(family, 161)
// clang-format on
G_FONTS_NAMED_SIZES(arialuni)
G_FONTS_NAMED_SIZES(myriad_pro)
G_FONTS_NAMED_SIZES(myriad_pro_bold)
G_FONTS_NAMED_SIZE(arialuni, 9)
G_FONTS_NAMED_SIZE(myriad_pro_bold, 9)
#undef G_FONTS_NAMED_SIZES
#undef G_FONTS_NAMED_SIZE

// Draws one character at the anchor and moves the anchor's x past it. A NULL
// anchor or font is a fatal error ("G_FONTS_vPut received bad pointer").
void G_FONTS_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont, uint8_t ucCharacter);
// Width of the one-character text; 0 for a NULL font.
uint32_t G_FONTS_u32GetWidth(const FONT_DEF* pFont, uint8_t ucCharacter);
// The layout line height: floor(size * 60 / 44), floor(size * 30 / 19) in a
// wide language; 0 for a NULL font.
uint32_t G_FONTS_u32GetHeight(const FONT_DEF* pFont);
// floor(size * 60 / 44) in every language.
uint32_t G_FONTS_u32GetCoreHeight(const FONT_DEF* pFont);
// u32Ascender minus G_FONTS_u32GetHeight (unsigned difference).
uint32_t G_FONTS_u32GetAscenderHeight(const FONT_DEF* pFont);
uint32_t G_FONTS_u32GetDescenderHeight(const FONT_DEF* pFont);
uint32_t G_FONTS_u32GetMaxWidth(const FONT_DEF* pFont);
uint32_t G_FONTS_u32GetInterCharSpacing(const FONT_DEF* pFont);

// Called by the start-up and info tasks on a language change; the character
// map follows G_TRUETYPE_vSelectFontSet instead. Does nothing.
void U_FONTS_vSelectFontSet(LANGUAGE lang);
