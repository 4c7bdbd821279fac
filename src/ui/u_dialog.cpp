// Text wrapping, message blocks and dialogs.
#include "ui/u_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/error.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "nav/t_nav.h"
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
U16 s_u16WrapCharacters(const char* pText, LINEOFTEXT* pLines, const FONT_DEF* pFont, U16 W,
                        BOOLEAN bIndent) {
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
  const U32 h = U_DIALOG_u32DrawMessageBlock(pBitmap, pString, pFont, u32PixelsBetweenLines,
                                             TextJustification, BoxJustification, ppointAnchor, u32BoxWidth,
                                             colorBackground, colorForeground);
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

// ===========================================================================
// Dialogs

namespace {

// What a title bar or a trailer bar adds to a box's height.
constexpr S64 BAR_HEIGHT = 39;
// Line pitch of the dialogs' texts.
constexpr S64 LINE_PITCH = 34;
// The line buffers: a drawn line with its two-byte end (and, in the dialog
// with image, its indent) must fit.
constexpr size_t GENERIC_LINE_BUFFER = 208;
constexpr size_t ICON_NOTIFICATION_LINE_BUFFER = 204;
constexpr size_t BANNER_LINE_BUFFER = 102;
// Texts of the dialogs are white.
constexpr COLOR WHITE = 0xFFFF;
// The pop-up shows at most this many lines of a message.
constexpr U8 POPUP_MAX_LINES = 6;

// The dialogs' icons by their role.
const ICON* const s_pArrowLeft = &CV_Tarsel_Action_Arrow_Left;             // left answer
const ICON* const s_pArrowRight = &CV_Tarsel_Action_Arrow;                 // right answer
const ICON* const s_pFooterUp = &CV_Tarsel_Footer_Up;                      // more messages above
const ICON* const s_pFooterDown = &CV_Tarsel_Footer_Down;                  // more messages below
const ICON* const s_pFooterBoth = &CV_Tarsel_Footer_Both;                  // more messages both ways
const ICON* const s_pIncomingCall = &notify_incoming_call_icon;            // notification: incoming call
const ICON* const s_pMissedCall = &notify_missed_call_icon;                // notification: missed call
const ICON* const s_pMessage = &notify_message_icon;                       // notification and pop-up: message
const ICON* const s_pMessageAttachment = &notify_message_attachment_icon;  // the same with an attachment

// The record of the last text-message pop-up drawn.
BOOLEAN s_bIsPopupBox = FALSE;
POINT s_ptPopupBox = {0, 0};
U32 s_u32PopupBoxHeight = 0;

COLOR s_colSlot(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// Coordinates are worked out in 64 bits and handed to the drawing kept far
// inside the 32-bit range, where the drawing clips them.
PIXEL s_px(S64 v) { return PIXEL(std::clamp<S64>(v, -(S64(1) << 30), S64(1) << 30)); }
U32 s_size(S64 v) { return U32(std::clamp<S64>(v, 0, S64(1) << 30)); }

// Boxes and lines of no extent draw nothing.
void s_vFill(BITMAP* pBitmap, U32 u32Slot, S64 x, S64 y, S64 w, S64 h) {
  if (w <= 0 || h <= 0) return;
  const POINT p = {s_px(x), s_px(y)};
  G_BOX_vDrawFilled(pBitmap, s_colSlot(u32Slot), &p, s_size(w), s_size(h));
}

void s_vOutline(BITMAP* pBitmap, U32 u32Slot, S64 x, S64 y, S64 w, S64 h) {
  if (w <= 0 || h <= 0) return;
  const POINT p = {s_px(x), s_px(y)};
  G_BOX_vDraw(pBitmap, s_colSlot(u32Slot), &p, s_size(w), s_size(h));
}

void s_vLine(BITMAP* pBitmap, COLOR color, S64 x1, S64 y1, S64 x2, S64 y2) {
  const POINT a = {s_px(x1), s_px(y1)}, b = {s_px(x2), s_px(y2)};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

void s_vIcon(BITMAP* pBitmap, const ICON* pIcon, S64 x, S64 y) {
  if (pIcon == nullptr) return;
  const POINT p = {s_px(x), s_px(y)};
  G_ICON_vPut(pBitmap, pIcon, &p);
}

S64 s_s64IconWidth(const ICON* pIcon) { return S64(G_ICON_u32GetWidth(pIcon)); }
S64 s_s64IconHeight(const ICON* pIcon) { return S64(G_ICON_u32GetHeight(pIcon)); }

void s_vText(BITMAP* pBitmap, COLOR color, S64 x, S64 y, const FONT_DEF* pFont, const char* pText) {
  POINT p = {s_px(x), s_px(y)};
  G_STRING_vPut(pBitmap, color, &p, pFont, reinterpret_cast<const uint8_t*>(pText));
}

S64 s_s64TextWidth(const FONT_DEF* pFont, const char* pText) {
  return S64(G_STRING_u32GetWidth(pFont, reinterpret_cast<const uint8_t*>(pText)));
}

bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// The bold faces of the labels, banners and titles, in the face of the
// current language's texts.
const FONT_DEF* s_pBold17() {
  return s_bWide() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* s_pBold19() {
  return s_bWide() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}
const FONT_DEF* s_pRegular14() {
  return s_bWide() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
}

U16 s_u16Unit16(const char* p) { return U16((U8(p[0]) << 8) | U8(p[1])); }

// Cuts a count of bytes of the current language's text back to whole
// characters: whole UTF-16 units, and a surrogate pair kept together.
size_t s_nWholeCharacters(const char* pText, size_t nBytes) {
  if (!s_bWide()) return nBytes;
  nBytes &= ~size_t(1);
  if (nBytes >= 2) {
    const U16 u = s_u16Unit16(pText + nBytes - 2);
    if (u >= 0xD800 && u <= 0xDBFF) nBytes -= 2;
  }
  return nBytes;
}

// Copies at most u32Limit bytes of a line into the buffer, behind an indent
// of three spaces when asked, cut to what the buffer holds with its two-byte
// end, at a whole character. Returns the buffer.
const char* s_pcCopyLine(std::span<char> buffer, const LINEOFTEXT& line, U64 u64Limit, bool bIndent) {
  size_t nAt = 0;
  if (bIndent) {
    for (int i = 0; i < 3; i++) {
      if (s_bWide()) buffer[nAt++] = 0;
      buffer[nAt++] = ' ';
    }
  }
  size_t nBytes = std::min<U64>(line.u8NumberOfCharsInLine, u64Limit);
  nBytes = std::min(nBytes, buffer.size() - 2 - nAt);
  nBytes = s_nWholeCharacters(line.pcStartOfText, nBytes);
  std::memcpy(buffer.data() + nAt, line.pcStartOfText, nBytes);
  buffer[nAt + nBytes] = 0;
  buffer[nAt + nBytes + 1] = 0;
  return buffer.data();
}

// Wraps a text behind the lines already in the array, never past the 20
// lines that one dialog holds for all its texts. Returns the new count.
U16 s_u16AppendWrapped(std::array<LINEOFTEXT, U_DIALOG_MAX_LINES>& lines, U16 nLines, const char* pText,
                       const FONT_DEF* pFont, S64 s64Width, BOOLEAN bIndent) {
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> more{};
  const U16 u16Width = U16(std::clamp<S64>(s64Width, 0, 0xFFFF));
  const U16 nMore = U_DIALOG_u16ExtractTextIntoLines(pText, more.data(), pFont, u16Width, bIndent);
  const U16 nTaken = std::min<U16>(nMore, U16(U_DIALOG_MAX_LINES - nLines));
  std::copy_n(more.begin(), nTaken, lines.begin() + nLines);
  return U16(nLines + nTaken);
}

// Vertical place of a box bh high: against the top, the bottom, 40 below
// the top (where the case exists), else centred.
S64 s_s64BoxBottom(JUSTIFICATION eBox, S64 PH, S64 bh, bool bBelowTopCase) {
  switch (eBox) {
    case JUSTIFICATION_TOP:
      return PH - bh;
    case JUSTIFICATION_BOTTOM:
      return 0;
    case JUSTIFICATION_BT_SCAN_SPECIAL:
      if (bBelowTopCase) return PH - 40 - bh;
      return (PH - bh) / 2;
    default:
      return (PH - bh) / 2;
  }
}

// Centred in the area right of the readout column when the box fits there,
// else on the whole screen. The screen-centred box ignores the column.
S64 s_s64BoxLeft(JUSTIFICATION eBox, S64 PW, S64 bw) {
  const S64 X = eBox == JUSTIFICATION_SCREEN_CENTER ? 0 : S64(T_INFO_u32XOrigin());
  if (bw <= PW - X) return X + (PW - X - bw) / 2;
  return (PW - bw) / 2;
}

// Message area, box height and the top inset of the first line of the
// dialogs that pitch their lines 34 apart.
struct BoxHeights {
  S64 mh;  // message area
  S64 bh;  // whole box
  S64 t;   // inset of the first line below the message area's top
};

BoxHeights s_Heights(bool bAnswer, S64 n, U32 u32HeightOverride, S64 s64AnswerIconRow, bool bTitle,
                     bool bTrailer) {
  BoxHeights h{};
  const S64 c = LINE_PITCH * n + 40;
  if (bAnswer) {
    if (u32HeightOverride == 0) {
      h.mh = std::max<S64>(c + s64AnswerIconRow, 80);
      h.t = n < 2 ? 22 : 14;
    } else {
      // An override smaller than the lines centres them all the same.
      h.mh = S64(u32HeightOverride);
      h.t = (h.mh - c) / 2 + 14;
    }
  } else if (n == 1) {
    h.mh = 112;
    h.t = 40;
  } else if (n == 2) {
    h.mh = 112;
    h.t = 21;
  } else if (n == 0) {
    h.mh = 80;
    h.t = 30;
  } else {
    h.mh = std::max<S64>(LINE_PITCH * n + 49, 112);
    h.t = 30;
  }
  h.bh = h.mh + 16 + (bTitle ? BAR_HEIGHT : 0) + (bTrailer ? BAR_HEIGHT : 0);
  return h;
}

// x of a line of width lw in a box W wide at x0.
S64 s_s64LineX(JUSTIFICATION eText, S64 x0, S64 W, S64 s64Margin, S64 lw) {
  S64 x;
  if (eText == JUSTIFICATION_RIGHT) {
    x = x0 + (W - 47) - lw;
  } else if (eText == JUSTIFICATION_CENTER) {
    x = x0 + 47 + ((W - 47) - 47 - lw) / 2;
  } else {
    x = x0 + 47 + s64Margin;
  }
  return std::max<S64>(x, 0);
}

// The answers at the bottom corners, placed by the layout width W: the
// arrows, then each label when its text is given; icons beside the labels
// in the pane dialogs.
void s_vDrawAnswers(BITMAP* pBitmap, S64 x0, S64 y0, S64 W, const char* pLeftString, const char* pRightString,
                    BOOLEAN NoOption, BOOLEAN YesOption, const ICON* pLeftIcon, const ICON* pRightIcon) {
  const FONT_DEF* pFont = s_pBold17();
  if (NoOption) {
    s_vIcon(pBitmap, s_pArrowLeft, x0 + 10, y0 + 7);
    s_vIcon(pBitmap, pLeftIcon, x0 + 42, y0 + 13);
    if (pLeftString != nullptr)
      s_vText(pBitmap, WHITE, x0 + 42 + s_s64IconWidth(pLeftIcon), y0 + 15, pFont, pLeftString);
  }
  if (YesOption) {
    const S64 aw = s_s64IconWidth(s_pArrowRight);
    s_vIcon(pBitmap, s_pArrowRight, x0 + W - aw - 10, y0 + 7);
    s_vIcon(pBitmap, pRightIcon, x0 + W - aw - s_s64IconWidth(pRightIcon) - 15, y0 + 13);
    if (pRightString != nullptr) {
      const S64 s64IconRoom = pRightIcon != nullptr ? s_s64IconWidth(pRightIcon) + 5 : 0;
      s_vText(pBitmap, WHITE, x0 + W - s_s64TextWidth(pFont, pRightString) - 42 - s64IconRoom, y0 + 15, pFont,
              pRightString);
    }
  }
}

// The generic dialog with its frame drawn frameWidth wide and its contents
// laid out for W, at a place the caller may have chosen.
struct GenericLayout {
  S64 x0, y0;
  BoxHeights h;
};

void s_vDrawGenericAt(BITMAP* pBitmap, const GenericLayout& g, S64 s64FrameWidth, const char* pTitle,
                      const LINEOFTEXT* pLines, U16 n, S64 W, const FONT_DEF* pFont, const char* pLeftString,
                      const char* pRightString, JUSTIFICATION eText, BOOLEAN NoOption, BOOLEAN YesOption,
                      BOOLEAN bTrailer, S64 s64Margin, std::span<char> lineBuffer, const ICON* pLeftIcon,
                      const ICON* pRightIcon) {
  POINT anchor = {s_px(g.x0), s_px(g.y0)};
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &anchor, reinterpret_cast<BYTE*>(const_cast<char*>(pTitle)),
                               JUSTIFICATION_CENTER, int(std::clamp<S64>(s64FrameWidth, 0, 1 << 20)),
                               int(std::clamp<S64>(g.h.bh, 0, 1 << 20)),
                               int(std::clamp<S64>(g.h.mh, 0, 1 << 20)), bTrailer);
  if (s_bIsPopupBox) {
    s_ptPopupBox = anchor;
    s_u32PopupBoxHeight = s_size(g.h.bh);
  }
  for (U16 i = 0; i < n; i++) {
    if (pLines[i].u16WidthOfLine == 0) continue;
    const S64 y = g.y0 + g.h.mh - g.h.t - 15 - LINE_PITCH * i;
    const S64 x = s_s64LineX(eText, g.x0, W, s64Margin, pLines[i].u16WidthOfLine);
    s_vText(pBitmap, WHITE, x, y, pFont,
            s_pcCopyLine(lineBuffer, pLines[i], U64(std::max<S64>(W, 0)), false));
  }
  s_vDrawAnswers(pBitmap, g.x0, g.y0, W, pLeftString, pRightString, NoOption, YesOption, pLeftIcon,
                 pRightIcon);
}

// Pane dialogs: the layout of one text or two.
void s_vDrawLocal(BITMAP* pBitmap, const char* pTitle, const char* pString, const char* pString2,
                  FONT_DEF* pFont, const char* pLeftString, const char* pRightString, JUSTIFICATION eText,
                  JUSTIFICATION eBox, BOOLEAN NoOption, BOOLEAN YesOption, BOOLEAN bTrailer,
                  U32 u32WidthOverride, S32 s32ClipLeft, S32 s32ClipRight, const ICON* pStatementIcon,
                  const ICON* pLeftIcon, const ICON* pRightIcon) {
  const S64 PW = pBitmap->pixels_wide, PH = pBitmap->pixels_high;
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  U16 n = 0;
  S64 W = 0, s64WrapWidth = 0;
  if (pTitle != nullptr) {
    W = 320;
    s64WrapWidth = 226;
  } else if (pString != nullptr) {
    const S64 tw = s_s64TextWidth(pFont, pString);
    W = tw > 381 ? 320 : tw + 94;
    s64WrapWidth = tw > 381 ? 226 : tw;
  } else {
    W = 94;
  }
  if (pString != nullptr) {
    n = s_u16AppendWrapped(lines, n, pString, pFont, s64WrapWidth, FALSE);
    if (pString2 != nullptr) n = s_u16AppendWrapped(lines, n, pString2, pFont, s64WrapWidth, FALSE);
  } else if (pStatementIcon != nullptr) {
    n = 2;
  }
  const bool bAnswer = NoOption || YesOption;
  const S64 s64IconRow = pLeftIcon != nullptr && pRightIcon != nullptr ? LINE_PITCH : 0;
  GenericLayout g{};
  g.h = s_Heights(bAnswer, n, 0, s64IconRow, pTitle != nullptr, bTrailer == 1);
  g.y0 = s_s64BoxBottom(eBox, PH, g.h.bh, false);

  const S64 s64Left = eBox == JUSTIFICATION_SCREEN_CENTER ? 0 : s32ClipLeft;
  S64 s64FrameWidth = W;
  if (u32WidthOverride != 0) {
    s64FrameWidth = u32WidthOverride;
    g.x0 = s64Left + (PW - s64Left - s64FrameWidth) / 2;
    if (g.x0 < s32ClipLeft) g.x0 = S64(s32ClipLeft) + 4;
  } else {
    const S64 s64Right = s32ClipRight >= 800 ? PW : s32ClipRight;
    g.x0 = s64Left + (s64Right - s64Left - W) / 2;
    // Clear of the screen's outer edge, where the bezel hides the frame.
    if (s32ClipLeft > 0) {
      if (double(g.x0 + W) > 764.84375) g.x0 = S64(764.84375 - double(W));
    } else if (double(g.x0) < 35.15625) {
      g.x0 = 35;
    }
  }
  // Pane dialogs never draw a text of more bytes than their line buffer has.
  std::array<char, BANNER_LINE_BUFFER> buffer{};
  s_vDrawGenericAt(pBitmap, g, s64FrameWidth, pTitle, lines.data(), pString != nullptr ? n : 0, W, pFont,
                   pLeftString, pRightString, eText, NoOption, YesOption, bTrailer, 0, buffer, pLeftIcon,
                   pRightIcon);
  if (pString == nullptr && pStatementIcon != nullptr) {
    const S64 s64Free = (W - 47) - 47 - s_s64IconWidth(pStatementIcon);
    const S64 x = g.x0 + 47 + (s64Free > 0 ? s64Free / 2 : 0);
    s_vIcon(pBitmap, pStatementIcon, x, g.y0 + g.h.mh - g.h.t + 8 - s_s64IconHeight(pStatementIcon));
  }
}

// Banner geometry: fill height and banner height for n lines.
S64 s_s64BannerFill(U16 n) { return n <= 1 ? 30 : LINE_PITCH * n + 8; }
S64 s_s64BannerHeight(U16 n) { return n <= 1 ? 34 : LINE_PITCH * n + 12; }

// The notification banner's frame on the bottom edge, fill height f and
// banner height H.
void s_vDrawNotificationFrame(BITMAP* pBitmap, S64 X, S64 Wb, S64 f, S64 H) {
  const S64 PW = pBitmap->pixels_wide;
  s_vFill(pBitmap, 236, X, 0, 2, H);
  s_vFill(pBitmap, 236, X, f + 2, Wb, 2);
  s_vFill(pBitmap, 32, X, H, Wb, 1);
  s_vFill(pBitmap, 237, X + 2, 2, Wb - 4, f);
  s_vFill(pBitmap, 238, X + 1, 0, Wb - 2, 1);
  s_vFill(pBitmap, 238, X + 2, 1, Wb - 2, 1);
  s_vFill(pBitmap, 238, PW - 2, 0, 1, f + 2);
  s_vFill(pBitmap, 238, PW - 1, 0, 1, f + 3);
}

}  // namespace

void U_DIALOG_vDrawBorderAndTitle(BITMAP* pBitmap, POINT* pptAnchor, BYTE* sTemp,
                                  JUSTIFICATION eTitleJustification, int nBoxWidth, int nBoxHeight,
                                  int nMessageHeight, BOOLEAN bTrailer) {
  const S64 x = pptAnchor->x, y = pptAnchor->y, w = nBoxWidth, h = nBoxHeight;
  // Outline and outer bevel.
  s_vOutline(pBitmap, 32, x, y, w, h);
  s_vFill(pBitmap, 240, x + 1, y + 1, 1, h - 2);
  s_vFill(pBitmap, 240, x + 1, y + h - 2, w - 2, 1);
  s_vFill(pBitmap, 242, x + 2, y + 1, w - 3, 1);
  s_vFill(pBitmap, 242, x + w - 2, y + 1, 1, h - 3);
  // The band.
  s_vOutline(pBitmap, 241, x + 2, y + 2, w - 4, h - 4);
  s_vOutline(pBitmap, 241, x + 3, y + 3, w - 6, h - 6);
  s_vOutline(pBitmap, 241, x + 4, y + 4, w - 8, h - 8);
  // Inner bevel.
  s_vFill(pBitmap, 242, x + 5, y + 5, 1, h - 10);
  s_vFill(pBitmap, 242, x + 5, y + h - 6, w - 10, 1);
  s_vFill(pBitmap, 240, x + 6, y + 5, w - 11, 1);
  s_vFill(pBitmap, 240, x + w - 6, y + 5, 1, h - 11);
  s_vOutline(pBitmap, 32, x + 6, y + 6, w - 12, h - 12);
  s_vFill(pBitmap, 236, x + 7, y + 7, 1, h - 14);
  s_vFill(pBitmap, 236, x + 7, y + h - 8, w - 14, 1);
  s_vFill(pBitmap, 239, x + 8, y + 7, w - 15, 1);
  s_vFill(pBitmap, 239, x + w - 8, y + 7, 1, h - 15);
  // Title bar.
  if (sTemp != nullptr) {
    const char* pTitle = reinterpret_cast<const char*>(sTemp);
    s_vFill(pBitmap, 238, x + 8, y + h - 44, w - 16, 36);
    s_vFill(pBitmap, 239, x + 8, y + h - 45, w - 16, 1);
    s_vFill(pBitmap, 32, x + 7, y + h - 46, w - 14, 1);
    s_vFill(pBitmap, 236, x + 7, y + h - 47, w - 14, 1);
    const FONT_DEF* pFont = s_pBold19();
    const S64 tw = s_s64TextWidth(pFont, pTitle);
    S64 tx;
    if (eTitleJustification == JUSTIFICATION_LEFT) {
      tx = x + 18;
    } else if (eTitleJustification == JUSTIFICATION_RIGHT) {
      tx = x + w - tw - 18;
    } else {
      tx = x + (w - tw) / 2;
    }
    s_vText(pBitmap, WHITE, tx, y + h - 34, pFont, pTitle);
  }
  // Message area, and the trailer bar under it.
  if (bTrailer == 1) {
    s_vFill(pBitmap, 237, x + 8, y + 44, w - 16, S64(nMessageHeight) + 3);
    s_vFill(pBitmap, 238, x + 7, y + 8, w - 15, 36);
    s_vLine(pBitmap, s_colSlot(32), x + 7, y + 43, x + w - 9, y + 43);
    s_vLine(pBitmap, s_colSlot(236), x + 7, y + 42, x + w - 9, y + 42);
    s_vLine(pBitmap, s_colSlot(236), x + 7, y + 42, x + 7, y + 7);
    s_vLine(pBitmap, s_colSlot(239), x + 7, y + 7, x + w - 9, y + 7);
    s_vLine(pBitmap, s_colSlot(239), x + w - 9, y + 7, x + w - 9, y + 42);
  } else {
    s_vFill(pBitmap, 237, x + 8, y + 8, w - 16, nMessageHeight);
  }
}

void U_DIALOG_vDrawGenericDialog(BITMAP* pBitmap, const char* pTitle, LINEOFTEXT* pLinesOfTextArray,
                                 U32 u32MessageBoxWidth, FONT_DEF* pFont, const char* pLeftString,
                                 const char* pRightString, JUSTIFICATION eTextJustification,
                                 JUSTIFICATION eBoxJustification, BOOLEAN NoOption, BOOLEAN YesOption,
                                 U16 u16NumberOfLines, BOOLEAN bTrailer, U32 u32WidthOverride,
                                 U32 u32ExtraLeftMargin, U32 u32HeightOverride) {
  const S64 PW = pBitmap->pixels_wide, PH = pBitmap->pixels_high;
  const U16 n = std::min<U16>(u16NumberOfLines, U_DIALOG_MAX_LINES);
  GenericLayout g{};
  g.h = s_Heights(NoOption || YesOption, n, u32HeightOverride, 0, pTitle != nullptr, bTrailer == 1);
  const S64 bw = u32WidthOverride != 0 ? S64(u32WidthOverride) : S64(u32MessageBoxWidth);
  g.y0 = s_s64BoxBottom(eBoxJustification, PH, g.h.bh, true);
  g.x0 = s_s64BoxLeft(eBoxJustification, PW, bw);
  std::array<char, GENERIC_LINE_BUFFER> buffer{};
  s_vDrawGenericAt(pBitmap, g, bw, pTitle, pLinesOfTextArray, pLinesOfTextArray != nullptr ? n : 0,
                   u32MessageBoxWidth, pFont, pLeftString, pRightString, eTextJustification, NoOption,
                   YesOption, bTrailer, u32ExtraLeftMargin, buffer, nullptr, nullptr);
}

void U_DIALOG_vDrawGenericDialogWithImage(BITMAP* pBitmap, const char* pTitle, LINEOFTEXT* pLinesOfTextArray,
                                          U32 u32MessageBoxWidth, FONT_DEF* pFont, const char* pLeftString,
                                          const char* pRightString, JUSTIFICATION eTextJustification,
                                          JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                          BOOLEAN YesOption, U16 u16NumberOfLines, BOOLEAN bTrailer,
                                          U32 u32WidthOverride, ICON* pIcon) {
  const S64 PW = pBitmap->pixels_wide, PH = pBitmap->pixels_high;
  const S64 n = pLinesOfTextArray != nullptr ? std::min<U16>(u16NumberOfLines, U_DIALOG_MAX_LINES) : 0;
  const bool bSmall = pFont == s_pRegular14();
  const S64 lh = bSmall ? 19 : 23, gap = bSmall ? 8 : 11;
  const S64 c = (n - 1) * gap + n * lh;
  const bool bAnswer = NoOption || YesOption;
  S64 mh, t;
  if (bAnswer) {
    mh = c < 29 ? 80 : c + 51;
    t = n > 1 ? 14 : (bSmall ? 16 : 22);
  } else if (n == 1) {
    mh = 112;
    t = bSmall ? 44 : 40;
  } else if (n == 2) {
    mh = 112;
    t = bSmall ? 32 : 21;
  } else if (n == 0) {
    mh = 80;
    t = 30;
  } else {
    mh = c < 52 ? 112 : c + 60;
    t = 30;
  }
  S64 bh = mh + 16 + (pTitle != nullptr ? BAR_HEIGHT : 0) + (bTrailer == 1 ? BAR_HEIGHT : 0);
  if (pIcon != nullptr) {
    mh += s_s64IconHeight(pIcon) + 37;
    bh += s_s64IconHeight(pIcon) + 37;
  }
  const S64 W = u32MessageBoxWidth;
  const S64 bw = u32WidthOverride != 0 ? S64(u32WidthOverride) : W;
  const S64 y0 = s_s64BoxBottom(eBoxJustification, PH, bh, true);
  const S64 x0 = s_s64BoxLeft(eBoxJustification, PW, bw);

  POINT anchor = {s_px(x0), s_px(y0)};
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &anchor, reinterpret_cast<BYTE*>(const_cast<char*>(pTitle)),
                               JUSTIFICATION_CENTER, int(std::clamp<S64>(bw, 0, 1 << 20)),
                               int(std::clamp<S64>(bh, 0, 1 << 20)), int(std::clamp<S64>(mh, 0, 1 << 20)),
                               bTrailer);
  std::array<char, GENERIC_LINE_BUFFER> buffer{};
  for (S64 i = 0; i < n; i++) {
    const LINEOFTEXT& line = pLinesOfTextArray[i];
    if (line.u16WidthOfLine == 0) continue;
    const S64 y = y0 + mh - t + 8 - i * gap - (i + 1) * lh;
    const S64 x = s_s64LineX(eTextJustification, x0, W, 0, line.u16WidthOfLine);
    s_vText(pBitmap, WHITE, x, y, pFont,
            s_pcCopyLine(buffer, line, U64(std::max<S64>(W, 0)), line.bIndent != FALSE));
  }
  if (pIcon != nullptr) {
    s_vIcon(pBitmap, pIcon, x0 + (W - s_s64IconWidth(pIcon)) / 2, y0 + (bAnswer ? 59 : 44));
  }
  s_vDrawAnswers(pBitmap, x0, y0, W, pLeftString, pRightString, NoOption, YesOption, nullptr, nullptr);
}

void U_DIALOG_vDrawDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                     FONT_DEF* pFont, const char* pLeftString, const char* pRightString,
                                     JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
                                     BOOLEAN NoOption, BOOLEAN YesOption, BOOLEAN bTrailer,
                                     U32 u32WidthOverride) {
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  U16 n = 0;
  S64 W = 94;
  if (pTitle != nullptr) {
    W = 420;
    if (pString != nullptr) {
      n = s_u16AppendWrapped(lines, 0, pString, pFont, 326, FALSE);
      if (n >= 12) {
        W = 670;
        n = s_u16AppendWrapped(lines, 0, pString, pFont, 576, FALSE);
      }
    }
  } else if (pString != nullptr) {
    const S64 tw = s_s64TextWidth(pFont, pString);
    W = tw <= 481 ? tw + 94 : 420;
    n = s_u16AppendWrapped(lines, 0, pString, pFont, tw <= 481 ? tw : 326, FALSE);
    if (n >= 12) {
      n = s_u16AppendWrapped(lines, 0, pString, pFont, W + 156, FALSE);
      W += 250;
    }
  }
  U_DIALOG_vDrawGenericDialog(pBitmap, pTitle, lines.data(), U32(W), pFont, pLeftString, pRightString,
                              eTextJustification, eBoxJustification, NoOption, YesOption, n, bTrailer,
                              u32WidthOverride, 0, 0);
}

void U_DIALOG_vDrawDialog(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                          const ICON* pLeftHandIcon, const ICON* pRightHandIcon,
                          JUSTIFICATION TextJustification, JUSTIFICATION BoxJustification) {
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  U16 n = 0;
  S64 W = 94;
  if (pString != nullptr) {
    const S64 tw = s_s64TextWidth(pFont, pString);
    if (tw <= 481) {
      W = tw + 94;
      n = s_u16AppendWrapped(lines, 0, pString, pFont, tw, FALSE);
      if (n >= 12) {
        W = tw + 344;
        n = s_u16AppendWrapped(lines, 0, pString, pFont, tw + 250, FALSE);
      }
    } else {
      W = 420;
      n = s_u16AppendWrapped(lines, 0, pString, pFont, 326, FALSE);
      if (n >= 12) {
        W = 670;
        n = s_u16AppendWrapped(lines, 0, pString, pFont, 576, FALSE);
      }
    }
  }
  U_DIALOG_vDrawGenericDialog(pBitmap, nullptr, lines.data(), U32(W), const_cast<FONT_DEF*>(pFont), nullptr,
                              nullptr, TextJustification, BoxJustification, FALSE, FALSE, n, FALSE, 0, 0, 0);
}

void U_DIALOG_vDraw2SentenceDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                              const char* pString2, FONT_DEF* pFont, const char* pLeftString,
                                              const char* pRightString, JUSTIFICATION eTextJustification,
                                              JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                              BOOLEAN YesOption) {
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  U16 n = s_u16AppendWrapped(lines, 0, pString, pFont, 326, FALSE);
  n = s_u16AppendWrapped(lines, n, pString2, pFont, 326, FALSE);
  U_DIALOG_vDrawGenericDialog(pBitmap, pTitle, lines.data(), 420, pFont, pLeftString, pRightString,
                              eTextJustification, eBoxJustification, NoOption, YesOption, n, FALSE, 0, 0, 0);
}

void U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
    BITMAP* pBitmap, const char* pTitle, const ICON* pIcon, const char* pString1, const char* pString2,
    FONT_DEF* pFont, const char* pLeftString, const char* pRightString, JUSTIFICATION eTextJustification,
    JUSTIFICATION eBoxJustification, BOOLEAN NoOption, BOOLEAN YesOption, U32 u32Width, U32 u32Height) {
  const S64 PW = pBitmap->pixels_wide, PH = pBitmap->pixels_high;
  const S64 iw = s_s64IconWidth(pIcon);
  const S64 s64Wrap = S64(u32Width) - iw - 94;
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  U16 n = s_u16AppendWrapped(lines, 0, pString1, pFont, s64Wrap, FALSE);
  // One empty line between the two texts (no width: not drawn).
  if (n < U_DIALOG_MAX_LINES) lines[n++] = LINEOFTEXT{nullptr, 0, 0, FALSE};
  n = s_u16AppendWrapped(lines, n, pString2, pFont, s64Wrap, FALSE);
  U_DIALOG_vDrawGenericDialog(pBitmap, pTitle, lines.data(), u32Width, pFont, pLeftString, pRightString,
                              eTextJustification, eBoxJustification, NoOption, YesOption, n, FALSE, 0,
                              U32(iw), u32Height);
  // The icon stands at the box's left, beside the column as the box does.
  s_vIcon(pBitmap, pIcon, s_s64BoxLeft(eBoxJustification, PW, S64(u32Width)) + 8,
          (PH - s_s64IconHeight(pIcon)) / 2);
}

void U_DIALOG_vDrawDialogWithFixedImage(BITMAP* pBitmap, const char* pTitle, const char** pString,
                                        U32 u32NumberOfInputLines, FONT_DEF* pFont, const char* pLeftString,
                                        const char* pRightString, JUSTIFICATION eTextJustification,
                                        JUSTIFICATION eBoxJustification, BOOLEAN NoOption, BOOLEAN YesOption,
                                        BOOLEAN bTrailer, U32 u32WidthOverride, ICON* pIcon) {
  const S64 b = pIcon != nullptr ? std::max<S64>(s_s64IconWidth(pIcon) + 94, 420) : 420;
  const BOOLEAN bIndent = eTextJustification == JUSTIFICATION_LEFT ? TRUE : FALSE;
  auto wrapAll = [&](std::array<LINEOFTEXT, U_DIALOG_MAX_LINES>& lines, const FONT_DEF* pWrapFont,
                     S64 s64Width) {
    U16 n = 0;
    for (U32 i = 0; pString != nullptr && i < u32NumberOfInputLines; i++) {
      n = s_u16AppendWrapped(lines, n, pString[i], pWrapFont, s64Width, bIndent);
    }
    return n;
  };
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  U16 n = wrapAll(lines, pFont, b - 94);
  S64 W = b;
  FONT_DEF* pDrawFont = pFont;
  if (n >= 3) {
    // Three lines or more: a wider box, and a smaller face beyond three.
    if (n > 3) pDrawFont = const_cast<FONT_DEF*>(s_pRegular14());
    lines = {};
    n = wrapAll(lines, pDrawFont, b + 106);
    W = b + 200;
  }
  U_DIALOG_vDrawGenericDialogWithImage(pBitmap, pTitle, lines.data(), U32(W), pDrawFont, pLeftString,
                                       pRightString, eTextJustification, eBoxJustification, NoOption,
                                       YesOption, n, bTrailer, u32WidthOverride, pIcon);
}

void U_DIALOG_vDrawTextMsgPopup(BITMAP* pBitmap, const char* pTitle, LINEOFTEXT* pLineText, U8 u8TotalLine,
                                FONT_DEF* pFont, U32 u32UpDownArrow, U32 u32TotalMsgs, U8 u8Attachment) {
  const bool bWide = s_bWide();
  // A title wider than the bar's room is cut to its first 17 bytes, at a
  // whole character, and "..." follows.
  std::array<char, 32> title{};
  const char* pShownTitle = pTitle;
  if (pTitle != nullptr && s_s64TextWidth(s_pBold19(), pTitle) > 210) {
    const size_t nLength = U_WSTRING_u32w_strlen(pTitle, FALSE);  // bytes
    const size_t nCut = s_nWholeCharacters(pTitle, std::min<size_t>(17, nLength));
    std::memcpy(title.data(), pTitle, nCut);
    size_t nAt = nCut;
    for (int i = 0; i < 3; i++) {
      if (bWide) title[nAt++] = 0;
      title[nAt++] = '.';
    }
    pShownTitle = title.data();
  }
  // "(n) More" for the messages behind this one.
  std::array<char, 96> more{};
  const char* pMore = nullptr;
  if (u32TotalMsgs >= 2) {
    char count[16];
    std::snprintf(count, sizeof count, "(%u) ", unsigned(u32TotalMsgs - 1));
    size_t nAt = 0;
    for (const char* p = count; *p != 0; p++) {
      if (bWide) more[nAt++] = 0;
      more[nAt++] = *p;
    }
    const char* pWord = More[nCurrentLanguage()];
    const size_t nWord = std::min<size_t>(U_WSTRING_u32w_strlen(pWord, FALSE), more.size() - 2 - nAt);
    std::memcpy(more.data() + nAt, pWord, s_nWholeCharacters(pWord, nWord));
    pMore = more.data();
  }
  s_bIsPopupBox = TRUE;
  U_DIALOG_vDrawGenericDialog(
      pBitmap, pShownTitle, pLineText, 420, pFont, Close[nCurrentLanguage()], pMore, JUSTIFICATION_CENTER,
      JUSTIFICATION_CENTER, TRUE, pMore != nullptr ? TRUE : FALSE,
      pLineText != nullptr ? std::min(u8TotalLine, POPUP_MAX_LINES) : 0, FALSE, 0, 0, 0);
  s_bIsPopupBox = FALSE;
  const S64 x0 = s_ptPopupBox.x, y0 = s_ptPopupBox.y;
  s_vIcon(pBitmap, u8Attachment != 0 ? s_pMessageAttachment : s_pMessage, x0 + 17,
          y0 + S64(s_u32PopupBoxHeight) - 37);
  static const ICON* const apFooter[] = {nullptr, s_pFooterUp, s_pFooterDown, s_pFooterBoth};
  if (u32UpDownArrow >= 1 && u32UpDownArrow <= 3) {
    s_vLine(pBitmap, s_colSlot(35), x0 + 16, y0 + 69, x0 + 404, y0 + 69);
    const ICON* pFooter = apFooter[u32UpDownArrow];
    s_vIcon(pBitmap, pFooter, x0 + (420 - s_s64IconWidth(pFooter)) / 2, y0 + 45);
  }
}

void U_DIALOG_vDrawLocalDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                          FONT_DEF* pFont, const char* pLeftString, const char* pRightString,
                                          JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
                                          BOOLEAN NoOption, BOOLEAN YesOption, BOOLEAN bTrailer,
                                          U32 u32WidthOverride, S32 s32ClipLeft, S32 s32ClipRight,
                                          const ICON* pStatementIcon, const ICON* pLeftIcon,
                                          const ICON* pRightIcon) {
  s_vDrawLocal(pBitmap, pTitle, pString, nullptr, pFont, pLeftString, pRightString, eTextJustification,
               eBoxJustification, NoOption, YesOption, bTrailer, u32WidthOverride, s32ClipLeft, s32ClipRight,
               pStatementIcon, pLeftIcon, pRightIcon);
}

void U_DIALOG_vDraw2SentenceLocalDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                                   const char* pString2, FONT_DEF* pFont,
                                                   const char* pLeftString, const char* pRightString,
                                                   JUSTIFICATION eTextJustification,
                                                   JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                                   BOOLEAN YesOption, BOOLEAN bTrailer, U32 u32WidthOverride,
                                                   S32 s32ClipLeft) {
  s_vDrawLocal(pBitmap, pTitle, pString, pString2, pFont, pLeftString, pRightString, eTextJustification,
               eBoxJustification, NoOption, YesOption, bTrailer, u32WidthOverride, s32ClipLeft,
               pBitmap->pixels_wide, nullptr, nullptr, nullptr);
}

void U_DIALOG_vDrawDialogAlarm(BITMAP* pBitmap, char* pString) {
  const S64 PW = pBitmap->pixels_wide, PH = pBitmap->pixels_high;
  const S64 X = T_INFO_u32XOrigin(), Wb = PW - X;
  const FONT_DEF* pFont = s_pBold17();
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  const U16 n = s_u16AppendWrapped(lines, 0, pString, pFont, Wb - 30, FALSE);
  const S64 f = s_s64BannerFill(n), H = s_s64BannerHeight(n), a = n <= 1 ? -1 : -10;
  // Room above for the cursor readout and the instrument view's top bar.
  S64 m = 0;
  const bool bCursorReadout = T_INFO_bFCIDNonZero(DBID_ICAC) != FALSE;
  const bool bBirdsEye = T_NAV_bIsMyBirdsEyeCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE;
  if (T_NAV_bIsMyInstrumentView(UNKNOWN_VIEW)) {
    m = !bCursorReadout ? 85 : (bBirdsEye ? 87 : 143);
  } else {
    m = bCursorReadout && !bBirdsEye ? 56 : 0;
  }
  const S64 y = PH - m - H - 1;
  s_vFill(pBitmap, 32, X, y, Wb, 1);
  s_vFill(pBitmap, 241, X + 2, y + 3, Wb - 4, f);
  s_vFill(pBitmap, 240, X, y + 1, 2, H);
  s_vFill(pBitmap, 240, X, y + f + 3, Wb, 2);
  s_vFill(pBitmap, 242, X + 1, y + 1, Wb, 1);
  s_vFill(pBitmap, 242, X + 2, y + 2, Wb - 1, 1);
  s_vFill(pBitmap, 242, X + Wb - 2, y + 2, 1, H - 3);
  s_vFill(pBitmap, 242, X + Wb - 1, y + 2, 1, H - 2);
  std::array<char, BANNER_LINE_BUFFER> buffer{};
  for (U16 i = 0; i < n; i++) {
    const S64 x = X + (Wb - lines[i].u16WidthOfLine) / 2;
    s_vText(pBitmap, s_colSlot(32), x, y + f + a - 18 - LINE_PITCH * i, pFont,
            s_pcCopyLine(buffer, lines[i], UINT64_MAX, false));
  }
}

void U_DIALOG_vDrawDialogGenericNotification(BITMAP* pBitmap, char* pString) {
  const S64 PW = pBitmap->pixels_wide;
  const S64 X = T_INFO_u32XOrigin(), Wb = PW - X;
  const FONT_DEF* pFont = s_pBold17();
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
  const U16 n = s_u16AppendWrapped(lines, 0, pString, pFont, Wb - 30, FALSE);
  const S64 f = s_s64BannerFill(n), H = s_s64BannerHeight(n);
  s_vDrawNotificationFrame(pBitmap, X, Wb, f, H);
  std::array<char, BANNER_LINE_BUFFER> buffer{};
  const S64 s64First = n <= 1 ? 8 : LINE_PITCH * n - 23;
  for (U16 i = 0; i < n; i++) {
    const S64 x = X + (Wb - lines[i].u16WidthOfLine) / 2;
    s_vText(pBitmap, WHITE, x, s64First - LINE_PITCH * i, pFont,
            s_pcCopyLine(buffer, lines[i], UINT64_MAX, false));
  }
}

void U_DIALOG_vDrawDialogGenericNotificationWithIcon(BITMAP* pBitmap, char* pString, INFO_ICON_TYPE eIcon) {
  if (eIcon == ICON_NULL) {
    U_DIALOG_vDrawDialogGenericNotification(pBitmap, pString);
    return;
  }
  const S64 PW = pBitmap->pixels_wide;
  const S64 X = T_INFO_u32XOrigin(), Wb = PW - X;
  const FONT_DEF* pFont = s_pBold17();
  const bool bWide = s_bWide();
  const size_t nUnit = bWide ? 2 : 1;

  // The text in one line, cut to Wb - 51 when wider: from its first 50
  // characters (or fewer, when it has fewer), characters are added while the
  // cut is narrower and removed while it is wider; a cut that lost
  // characters ends in "...". The line buffer bounds it too.
  std::array<char, ICON_NOTIFICATION_LINE_BUFFER> buffer{};
  const char* pText = pString != nullptr ? pString : "\0";
  const size_t nLength = U_WSTRING_u32w_strlen(pText, FALSE) / nUnit;  // characters
  const size_t nRoom = (buffer.size() - 2) / nUnit;                    // characters the buffer holds
  auto cut = [&](size_t nChars) {
    const size_t nBytes = s_nWholeCharacters(pText, nChars * nUnit);
    std::fill(buffer.begin(), buffer.end(), 0);
    std::memcpy(buffer.data(), pText, nBytes);
    return nBytes / nUnit;
  };
  const S64 s64Room = Wb - 51;
  size_t nChars = cut(std::min(nLength, nRoom));
  if (s_s64TextWidth(pFont, buffer.data()) > s64Room || nChars < nLength) {
    nChars = cut(std::min({nLength, nRoom, size_t(50)}));
    while (nChars < std::min(nLength, nRoom) && s_s64TextWidth(pFont, buffer.data()) < s64Room) {
      nChars = cut(nChars + 1);
    }
    while (nChars > 0 && s_s64TextWidth(pFont, buffer.data()) > s64Room) nChars = cut(nChars - 1);
    if (nChars < nLength && nChars >= 3) {
      for (size_t i = nChars - 3; i < nChars; i++) {
        if (bWide) buffer[2 * i] = 0;
        buffer[nUnit * i + nUnit - 1] = '.';
      }
    }
  }

  s_vDrawNotificationFrame(pBitmap, X, Wb, s_s64BannerFill(1), s_s64BannerHeight(1));

  const ICON* pIcon = s_pMessage;
  if (eIcon == ICON_INCOMING_PHONE_CALL) pIcon = s_pIncomingCall;
  if (eIcon == ICON_MISSED_PHONE_CALL) pIcon = s_pMissedCall;
  if (eIcon == ICON_ATTACTMENT_MESSAGE) pIcon = s_pMessageAttachment;
  const bool bCall = eIcon == ICON_INCOMING_PHONE_CALL || eIcon == ICON_MISSED_PHONE_CALL;
  S64 x = X + (Wb - s_s64TextWidth(pFont, buffer.data())) / 2;
  const S64 y = 27 - s_s64IconHeight(pIcon);
  if (bCall) {
    s_vIcon(pBitmap, pIcon, x - s_s64IconWidth(pIcon) - 5, y);
    x += 5;
  } else {
    s_vIcon(pBitmap, pIcon, X + 9, y);
    x = X + 36;
  }
  s_vText(pBitmap, WHITE, x, 8, pFont, buffer.data());
}
