// Strings: the text functions the screens call, over the TrueType text.
#include "graphics/g_string.h"

#include <algorithm>
#include <array>

#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "lang/wypt_text.h"

namespace {

// The names of the 30 waypoint symbols, in the order of their escape units
// 0xFDD0 + n.
const std::array<LANGUAGE_TEXT, 30> s_ChineseWaypoint = {
    Wypt_Airport,
    Wypt_Anchor,
    Wypt_Base_Marine_Culture,
    Wypt_Beverage,
    Wypt_Boat_Ramp,
    Wypt_Buoy,
    Wypt_Camp,
    Wypt_Circle,
    Wypt_Danger,
    Wypt_Diamond,
    Wypt_Drilling_Platform,
    Wypt_Duck,
    Wypt_Fish,
    Wypt_Flag,
    Wypt_Gas,
    Wypt_Home,
    Wypt_Hydrologic_Station,
    Wypt_Medical,
    Wypt_Moor,
    Wypt_Pattern,
    Wypt_Phone,
    Wypt_Pier,
    Wypt_Restaurant,
    Wypt_Rocks,
    Wypt_Shower,
    Wypt_Slip,
    Wypt_Timber,
    Wypt_Water,
    Wypt_Weeds,
    Wypt_Wreck,
};

// The drawing order of the outline: the four diagonal neighbours.
constexpr POINT s_OutlineOffsets[4] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};

constexpr uint8_t ESCAPE_FIRST_BYTE = 0xFD;
constexpr uint8_t ESCAPE_BASE = 0xD0;

// A wide text that begins with a waypoint-symbol escape: the symbol's name
// (none for an escape outside 0-29) and the rest of the text after the
// escape (none when it is empty).
struct Escape {
  const char* pName;  // the symbol's name in the current language, or none
  const char* pRest;  // the text after the escape, or none
};

// Whether the text is drawn as an escape; in a narrow language, or for a
// text not starting with 0xFD, it is an ordinary text.
bool SplitEscape(const uint8_t* pString, Escape* e) {
  if (!U_WSTRING_bIsUnicodeLanguage()) return false;
  uint16_t len = uint16_t(U_WSTRING_u32w_strlen(reinterpret_cast<const char*>(pString), FALSE));
  if (len == 0 || pString[0] != ESCAPE_FIRST_BYTE) return false;
  unsigned n = uint8_t(pString[1] - ESCAPE_BASE);
  e->pName = n < s_ChineseWaypoint.size() ? s_ChineseWaypoint[n][nCurrentLanguage()] : nullptr;
  e->pRest = (len > 2 && (pString[2] != 0 || pString[3] != 0)) ? reinterpret_cast<const char*>(pString + 2)
                                                               : nullptr;
  return true;
}

}  // namespace

void G_STRING_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                   const uint8_t* pString) {
  if (pString == nullptr) return;
  Escape e;
  if (!SplitEscape(pString, &e)) {
    G_TRUETYPE_M_vPut(pDest, reinterpret_cast<const char*>(pString), pAnchor, colorFont, pFont);
    return;
  }
  if (e.pName) G_TRUETYPE_M_vPut(pDest, e.pName, pAnchor, colorFont, pFont);
  if (e.pRest) G_TRUETYPE_M_vPut(pDest, e.pRest, pAnchor, colorFont, pFont);
}

uint32_t G_STRING_u32GetWidth(const FONT_DEF* pFont, const uint8_t* pString) {
  if (pString == nullptr) return 0;
  Escape e;
  if (!SplitEscape(pString, &e))
    return G_TRUETYPE_M_u32GetWidth(reinterpret_cast<const char*>(pString), pFont);
  uint32_t width = 0;
  if (e.pName) width += G_TRUETYPE_M_u32GetWidth(e.pName, pFont);
  if (e.pRest) width += G_TRUETYPE_M_u32GetWidth(e.pRest, pFont);
  return width;
}

void G_STRING_vPutWithOutline(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                              const uint8_t* pString, COLOR colorOutline) {
  if (pAnchor == nullptr || pString == nullptr) return;
  // Five puts of one layout: the text is walked and its glyphs looked up
  // once, not five times.
  thread_local G_STRING_LAYOUT s_layout;
  G_STRING_vLayout(&s_layout, pFont, pString);
  POINT aAnchors[5];
  for (int k = 0; k < 4; ++k)
    aAnchors[k] = {pAnchor->x + s_OutlineOffsets[k].x, pAnchor->y + s_OutlineOffsets[k].y};
  aAnchors[4] = *pAnchor;
  G_STRING_vPutLayoutOutlined(pDest, &s_layout, aAnchors, 0x1F, colorOutline, colorFont);
  pAnchor->x = aAnchors[4].x;
}

void G_STRING_vLayout(G_STRING_LAYOUT* pLayout, const FONT_DEF* pFont, const uint8_t* pString) {
  if (pLayout == nullptr) return;
  pLayout->nParts = 0;
  if (pString == nullptr) return;
  Escape e;
  if (!SplitEscape(pString, &e)) {
    G_TRUETYPE_M_vLayout(&pLayout->aPart[pLayout->nParts++], reinterpret_cast<const char*>(pString), pFont);
    return;
  }
  if (e.pName) G_TRUETYPE_M_vLayout(&pLayout->aPart[pLayout->nParts++], e.pName, pFont);
  if (e.pRest) G_TRUETYPE_M_vLayout(&pLayout->aPart[pLayout->nParts++], e.pRest, pFont);
}

void G_STRING_vPutLayout(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const G_STRING_LAYOUT* pLayout) {
  if (pLayout == nullptr) return;
  for (int i = 0; i < pLayout->nParts; ++i)
    G_TRUETYPE_M_vPutLayout(pDest, &pLayout->aPart[i], pAnchor, colorFont);
}

void G_STRING_vPutLayoutOutlined(BITMAP* pDest, const G_STRING_LAYOUT* pLayout, POINT aAnchors[5],
                                 U32 u32Puts, COLOR colorOutline, COLOR colorFont) {
  if (pLayout == nullptr || aAnchors == nullptr) return;
  if (pLayout->nParts == 1) {
    G_TRUETYPE_M_vPutLayoutOutlined(pDest, &pLayout->aPart[0], aAnchors, u32Puts, colorOutline, colorFont);
    return;
  }
  // A symbol's name and the rest: each put moves its anchor between them.
  for (int k = 0; k < 5; ++k) {
    if ((u32Puts >> k & 1) != 0)
      G_STRING_vPutLayout(pDest, k < 4 ? colorOutline : colorFont, &aAnchors[k], pLayout);
  }
}

uint32_t G_STRING_u32LayoutWidth(const G_STRING_LAYOUT* pLayout) {
  if (pLayout == nullptr) return 0;
  uint32_t width = 0;
  for (int i = 0; i < pLayout->nParts; ++i) width += uint32_t(std::max<S32>(pLayout->aPart[i].advance, 0));
  return width;
}

uint32_t G_STRING_u32GetHeight(const FONT_DEF* pFont) { return G_FONTS_u32GetHeight(pFont); }
