// Fonts: the language font sets, per-character drawing and the metrics of
// layout code.
#include "graphics/g_fonts.h"

#include "platform/error.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "platform/u_reset.h"

// The table is indexed by language number: set 2 for 15-17, set 3 for 22, set 4 for 23-26, and set
// 1 for the rest.
const FONT_SET g_eFontSet[27] = {
    FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1,  // 0-6
    FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1,  // 7-13
    FONT_SET_1,                                                                          // 14 Czech
    FONT_SET_2, FONT_SET_2, FONT_SET_2,                                                  // 15-17
    FONT_SET_1, FONT_SET_1, FONT_SET_1, FONT_SET_1,                                      // 18-21
    FONT_SET_3,                                                                          // 22 Japanese
    FONT_SET_4, FONT_SET_4, FONT_SET_4, FONT_SET_4,                                      // 23-26
};

namespace {

// The one-character text of a byte in the current language's text form.
struct OneChar {
  // Value-initialised to all zeros, so the text is terminated in either form.
  char z[4];
};

OneChar OneCharText(uint8_t c) {
  OneChar t{};
  // In a Unicode language, the byte goes in the second position and the first stays 0. Otherwise
  // the byte comes first and the zero after it ends the text, so character 0 gives an empty text.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    t.z[1] = char(c);
  } else {
    t.z[0] = char(c);
  }
  return t;
}

}  // namespace

void G_FONTS_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                  uint8_t ucCharacter) {
  if (pAnchor == nullptr || pFont == nullptr) {
    // A null anchor or font is reported and the unit is reset.
    ERROR_error(__FILE__, __LINE__, "G_FONTS_vPut received bad pointer");
    U_RESET_vReset(FALSE, FALSE);
  }
  OneChar t = OneCharText(ucCharacter);
  G_TRUETYPE_M_vPut(pDest, t.z, pAnchor, colorFont, pFont);
}

uint32_t G_FONTS_u32GetWidth(const FONT_DEF* pFont, uint8_t ucCharacter) {
  if (pFont == nullptr) return 0;
  OneChar t = OneCharText(ucCharacter);
  return G_TRUETYPE_M_u32GetWidth(t.z, pFont);
}

uint32_t G_FONTS_u32GetHeight(const FONT_DEF* pFont) {
  if (pFont == nullptr) return 0;
  // Example: size index 44 gives 44 * 30 / 19 = 69 in a Unicode language and 44 * 60 / 44 = 60
  // otherwise.
  if (U_WSTRING_bIsUnicodeLanguage()) return pFont->u32Height * 30 / 19;
  return pFont->u32Height * 60 / 44;
}

// This uses the narrow formula whatever the language, so it differs from G_FONTS_u32GetHeight only
// in a Unicode language.
uint32_t G_FONTS_u32GetCoreHeight(const FONT_DEF* pFont) { return pFont ? pFont->u32Height * 60 / 44 : 0; }

uint32_t G_FONTS_u32GetAscenderHeight(const FONT_DEF* pFont) {
  // The subtraction is unsigned, so a height above u32Ascender wraps to a large value.
  return pFont ? pFont->u32Ascender - G_FONTS_u32GetHeight(pFont) : 0;
}

uint32_t G_FONTS_u32GetDescenderHeight(const FONT_DEF* pFont) { return pFont ? pFont->u32Descender : 0; }
uint32_t G_FONTS_u32GetMaxWidth(const FONT_DEF* pFont) { return pFont ? pFont->u32MaxWidth : 0; }
uint32_t G_FONTS_u32GetInterCharSpacing(const FONT_DEF* pFont) {
  return pFont ? pFont->u32InterCharSpacing : 0;
}

// The language is ignored and nothing changes.
void U_FONTS_vSelectFontSet(LANGUAGE) {}
