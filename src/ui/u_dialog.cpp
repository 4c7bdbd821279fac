// Text wrapping and message blocks.
#include "ui/u_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/error.h"
#include "graphics/g_box.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "platform/u_reset.h"

namespace {

// Texts of wide English hold at most this many characters; the narrowed copy
// is bounded by it whatever the text holds.
constexpr U32 WIDE_ENGLISH_MAX_CHARS = 511;
// A line's byte count is a U8: a line never takes more than this many bytes,
// plus the two-byte end of its drawing copy.
constexpr U32 LINE_MAX_BYTES = 255;

// What the word rule needs of a text: the 8-bit characters it measures, and
// how the lines it makes map back onto the caller's text.
struct WordText {
  const char* pNarrow;  // the 8-bit characters measured
  U32 u32Length;        // their number
  const char* pOrigin;  // the caller's text, which the lines point into
  U32 u32Unit;          // bytes per character in the caller's text (1 or 2)
  U16 u16Spacing;       // taken from a line's width when it is closed
};

U16 s_u16Less(U32 u32Width, U32 u32Minus) { return U16(u32Width > u32Minus ? u32Width - u32Minus : 0); }

U16 s_u16WrapWords(const WordText& t, LINEOFTEXT* pLines, const FONT_DEF* pFont, U16 W, BOOLEAN bIndent) {
  if (t.u32Length == 0) return 0;
  const char* z = t.pNarrow;
  const U32 u32MaxChars = LINE_MAX_BYTES / t.u32Unit;
  U16 nLines = 0;
  U32 pos = 0;
  U32 u32LineStart = 0, u32LineChars = 0;
  U16 u16LineWidth = 0;
  BOOLEAN bLineIndent = FALSE;

  auto close = [&](U32 u32Width) {
    LINEOFTEXT& l = pLines[nLines++];
    l.pcStartOfText = t.pOrigin + u32LineStart * t.u32Unit;
    l.u8NumberOfCharsInLine = U8(u32LineChars * t.u32Unit);
    l.u16WidthOfLine = s_u16Less(u32Width, t.u16Spacing);
    l.bIndent = bLineIndent;
    u32LineStart = pos;
    u32LineChars = 0;
    u16LineWidth = 0;
    bLineIndent = bIndent;
  };

  while (pos < t.u32Length && nLines < U_DIALOG_MAX_LINES) {
    // The next word: the spaces here, then the characters up to the next
    // space. It stops where its own width would pass W (over-long), or where
    // the line could not count its bytes any more.
    U32 i = pos, u32WordWidth = 0;
    bool bOverLong = false, bFull = false;
    auto take = [&](bool bSpace) {
      while (!bOverLong && !bFull && i < t.u32Length && (z[i] == ' ') == bSpace) {
        const U32 w = G_FONTS_u32GetWidth(pFont, U8(z[i]));
        if (u32WordWidth + w > W) {
          bOverLong = true;
        } else if (u32LineChars + (i - pos) + 1 > u32MaxChars) {
          bFull = true;
        } else {
          u32WordWidth += w;
          i++;
        }
      }
    };
    take(true);
    take(false);
    const U32 u32Fitted = i - pos;

    if (bOverLong) {
      // The fitted characters less one; an empty line still takes one, so
      // that a character wider than W cannot leave empty lines behind.
      U32 u32Take = u32Fitted > 0 ? u32Fitted - 1 : 0;
      if (u32Take == 0 && u32LineChars == 0) u32Take = 1;
      pos += u32Take;
      u32LineChars += u32Take;
      close(U32(u16LineWidth) + W);
    } else if (bFull && u32LineChars == 0) {
      // A line of more bytes than a line can count: cut it there.
      pos = i;
      u32LineChars = u32Fitted;
      close(u32WordWidth);
    } else if (u32WordWidth == W && !bFull) {
      pos = i;
      u32LineChars += u32Fitted;
      close(U32(u16LineWidth) + W);
    } else if (u32LineChars != 0 && (bFull || U32(u16LineWidth) + u32WordWidth > W)) {
      close(u16LineWidth);
      while (pos < t.u32Length && z[pos] == ' ') pos++;
      u32LineStart = pos;
    } else {
      pos = i;
      u32LineChars += u32Fitted;
      U32 u32Width = U32(u16LineWidth) + u32WordWidth;
      if (u32Fitted >= 2 && z[pos - 2] == '\\' && z[pos - 1] == 'n') {
        // The explicit break: the marker leaves the line, which ends here.
        u32LineChars -= 2;
        u32Width -= G_FONTS_u32GetWidth(pFont, '\\') + G_FONTS_u32GetWidth(pFont, 'n');
        close(u32Width);
      } else {
        u16LineWidth = U16(u32Width);
        if (pos >= t.u32Length) close(u16LineWidth);
      }
    }
  }
  return nLines;
}

U16 s_u16Unit(const char* p) { return U16((U8(p[0]) << 8) | U8(p[1])); }

// Bytes of the wide character at p: a surrogate pair is one character.
U32 s_u32WideCharBytes(const char* p) {
  const U16 u = s_u16Unit(p);
  if (u >= 0xD800 && u <= 0xDBFF) {
    const U16 v = s_u16Unit(p + 2);
    if (v >= 0xDC00 && v <= 0xDFFF) return 4;
  }
  return 2;
}

// Character wrapping of the wide languages that have no word rule.
U16 s_u16WrapCharacters(const char* pText, LINEOFTEXT* pLines, const FONT_DEF* pFont, U16 W, BOOLEAN bIndent) {
  U16 nLines = 0;
  const char* p = pText;
  while (s_u16Unit(p) != 0 && nLines < U_DIALOG_MAX_LINES) {
    LINEOFTEXT& l = pLines[nLines];
    l.pcStartOfText = p;
    l.bIndent = nLines > 0 ? bIndent : FALSE;
    U32 u32Bytes = 0, u32Width = 0;
    while (s_u16Unit(p) != 0) {
      const U32 n = s_u32WideCharBytes(p);
      if (u32Bytes + n > LINE_MAX_BYTES) break;
      char one[6] = {};
      std::memcpy(one, p, n);
      const U32 w = G_TRUETYPE_M_u32GetWidth(one, pFont);
      if (u32Bytes != 0 && u32Width + w > W) break;
      u32Width += w;
      u32Bytes += n;
      p += n;
    }
    l.u8NumberOfCharsInLine = U8(u32Bytes);
    l.u16WidthOfLine = s_u16Less(u32Width, 2);
    nLines++;
  }
  return nLines;
}

}  // namespace

U16 U_DIALOG_u16ExtractTextIntoLines(const char* pChar, LINEOFTEXT* pLinesOfTextArray, const FONT_DEF* pFont,
                                     U16 u16WidthInPixels, BOOLEAN bLeftJustifyIndent) {
  if (pChar == nullptr || pLinesOfTextArray == nullptr) return 0;
  const unsigned nLanguage = nCurrentLanguage();
  if (nLanguage == LANGUAGE_ENGLISH_UNICODE) {
    // Narrowed copy of at most 511 characters: the limit counts source bytes
    // and keeps one for the end, so 1023 gives 511 units.
    // The buffer also holds what the narrowing copies unconverted from a
    // text that does not start as wide text; the lines never count more
    // characters than the wide text has.
    std::array<char, 2 * WIDE_ENGLISH_MAX_CHARS + 2> narrow{};
    U_WSTRING_vUnicode2Ascii(narrow.data(), pChar, 2 * WIDE_ENGLISH_MAX_CHARS + 1, TRUE);
    U32 u32Units = 0;
    while (u32Units < WIDE_ENGLISH_MAX_CHARS && s_u16Unit(pChar + 2 * u32Units) != 0) u32Units++;
    const U32 u32Length = std::min<U32>(U32(std::strlen(narrow.data())), u32Units);
    const WordText t{narrow.data(), u32Length, pChar, 2, 2};
    return s_u16WrapWords(t, pLinesOfTextArray, pFont, u16WidthInPixels, bLeftJustifyIndent);
  }
  if (nLanguage >= unsigned(FIRST_WIDE_LANGUAGE)) {
    return s_u16WrapCharacters(pChar, pLinesOfTextArray, pFont, u16WidthInPixels, bLeftJustifyIndent);
  }
  const WordText t{pChar, U32(std::strlen(pChar)), pChar, 1, 1};
  return s_u16WrapWords(t, pLinesOfTextArray, pFont, u16WidthInPixels, bLeftJustifyIndent);
}

U32 U_DIALOG_u32GetMaxWordLength(const char* pString, const FONT_DEF* pFont) {
  if (pString == nullptr) return 0;
  U32 u32Max = 0, u32Word = 0;
  for (const char* p = pString; *p != 0; p++) {
    if (*p == ' ') {
      u32Word = 0;
    } else {
      u32Word += G_FONTS_u32GetWidth(pFont, U8(*p));
      u32Max = std::max(u32Max, u32Word);
    }
  }
  return u32Max;
}

U32 U_DIALOG_u32DrawMessageBlock(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                                 U32 u32PixelsBetweenLines, JUSTIFICATION TextJustification,
                                 JUSTIFICATION BoxJustification, POINT* ppointAnchor, U32 u32BoxWidth,
                                 COLOR colorBackground, COLOR colorForeground) {
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  const U32 n = U_DIALOG_u16ExtractTextIntoLines(pString, lines.data(), pFont, U16(u32BoxWidth), FALSE);
  const U32 p = G_FONTS_u32GetHeight(pFont) + u32PixelsBetweenLines;
  const U32 h = p * n + 2;
  POINT bottomLeft = {ppointAnchor->x, 0};
  switch (BoxJustification) {
    case JUSTIFICATION_TOP:
      bottomLeft.y = PIXEL(ppointAnchor->y - S32(h) + 1);
      break;
    case JUSTIFICATION_BOTTOM:
      bottomLeft.y = ppointAnchor->y;
      break;
    case JUSTIFICATION_CENTER:
      bottomLeft.y = PIXEL(ppointAnchor->y - S32(h / 2));
      break;
    default:
      ERROR_error(__FILE__, __LINE__, "Invalid box justification");
      U_RESET_vReset(FALSE, FALSE);
      return h;
  }
  G_BOX_vDrawFilled(pBitmap, colorBackground, &bottomLeft, u32BoxWidth, h);
  for (U32 i = 0; i < n; i++) {
    const LINEOFTEXT& l = lines[i];
    // The line's own copy, ended for narrow and wide text alike.
    std::array<char, LINE_MAX_BYTES + 2> copy{};
    std::memcpy(copy.data(), l.pcStartOfText, l.u8NumberOfCharsInLine);
    POINT at = {ppointAnchor->x, PIXEL(bottomLeft.y + S32((n - 1 - i) * p) + 7)};
    if (TextJustification == JUSTIFICATION_RIGHT) {
      at.x = PIXEL(ppointAnchor->x + S32(u32BoxWidth) - S32(l.u16WidthOfLine));
    } else if (TextJustification == JUSTIFICATION_CENTER && l.u16WidthOfLine <= u32BoxWidth) {
      at.x = PIXEL(ppointAnchor->x + S32((u32BoxWidth - l.u16WidthOfLine) / 2));
    }
    G_STRING_vPut(pBitmap, colorForeground, &at, pFont, reinterpret_cast<const uint8_t*>(copy.data()));
  }
  return h;
}

void U_DIALOG_vDrawMessageBlockOutlined(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                                        U32 u32PixelsBetweenLines, JUSTIFICATION TextJustification,
                                        JUSTIFICATION BoxJustification, POINT* ppointAnchor, U32 u32BoxWidth,
                                        COLOR colorBackground, COLOR colorForeground, COLOR colorOutline) {
  const U32 h = U_DIALOG_u32DrawMessageBlock(pBitmap, pString, pFont, u32PixelsBetweenLines, TextJustification,
                                             BoxJustification, ppointAnchor, u32BoxWidth, colorBackground,
                                             colorForeground);
  const U32 w = std::min<U32>(u32BoxWidth + 4, U32(pBitmap->pixels_wide));
  const U32 hh = std::min<U32>(h + 4, U32(pBitmap->pixels_high));
  POINT outer = {std::max<PIXEL>(ppointAnchor->x - 2, pBitmap->s32ClipLeft), 0};
  if (BoxJustification == JUSTIFICATION_CENTER) {
    outer.y = PIXEL(ppointAnchor->y - S32(hh / 2));
  } else if (BoxJustification == JUSTIFICATION_TOP) {
    outer.y = PIXEL(ppointAnchor->y - S32(hh) + 3);
  } else {
    outer.y = ppointAnchor->y - 2;
  }
  outer.y = std::max<PIXEL>(outer.y, pBitmap->s32ClipBottom);
  G_BOX_vDrawRounded(pBitmap, colorOutline, &outer, w, hh, 5);
  const POINT inner = {outer.x + 1, outer.y + 1};
  G_BOX_vDrawRounded(pBitmap, colorOutline, &inner, w - 2, hh - 2, 3);
}
