// Strings: whole texts drawn and measured in a font, with the waypoint-symbol
// escape of wide texts and outlined text for readouts over pictures. A text
// is narrow or wide as graphics/u_wstring.h says for the current language.
#pragma once

#include <cstdint>

#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "graphics/g_types.h"

// Draws the text with its baseline at the anchor and moves the anchor's x to
// the end of what was drawn. In a wide language a text that begins with the
// unit 0xFDD0 + n (n 0-29) shows the current language's name of waypoint
// symbol n in its place. A NULL text draws nothing.
void G_STRING_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                   const uint8_t* pString);

// The width G_STRING_vPut covers; 0 for a NULL text.
uint32_t G_STRING_u32GetWidth(const FONT_DEF* pFont, const uint8_t* pString);

// The text in colorOutline at the four diagonal one-pixel offsets, then in
// colorFont at the anchor, whose x moves once, by the text's width.
void G_STRING_vPutWithOutline(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                              const uint8_t* pString, COLOR colorOutline);

// A text laid out once to be put several times at nearby anchors (a name
// and its outline): the parts G_STRING_vPut draws, each laid out.
struct G_STRING_LAYOUT {
  G_TRUETYPE_LAYOUT aPart[2];  // the text, or a symbol's name and the rest
  int nParts = 0;
};
// Lays the text out as G_STRING_vPut would draw it now (language and font
// set as they are); a NULL text lays out nothing.
void G_STRING_vLayout(G_STRING_LAYOUT* pLayout, const FONT_DEF* pFont, const uint8_t* pString);
// Puts the layout as G_STRING_vPut puts its text at that anchor, pixel for
// pixel, moving the anchor the same way.
void G_STRING_vPutLayout(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const G_STRING_LAYOUT* pLayout);
// The puts of G_STRING_vPutLayout at aAnchors[k] for each k of 0-4 whose bit
// is set in u32Puts, in that order, the first four in colorOutline and the
// fifth in colorFont (an outlined text), each anchor moved as its put moves
// it; as G_TRUETYPE_M_vPutLayoutOutlined.
void G_STRING_vPutLayoutOutlined(BITMAP* pDest, const G_STRING_LAYOUT* pLayout, POINT aAnchors[5],
                                 U32 u32Puts, COLOR colorOutline, COLOR colorFont);
// The width G_STRING_u32GetWidth gives for the text laid out.
uint32_t G_STRING_u32LayoutWidth(const G_STRING_LAYOUT* pLayout);

// The layout line height, as G_FONTS_u32GetHeight; 0 for a NULL font.
uint32_t G_STRING_u32GetHeight(const FONT_DEF* pFont);
