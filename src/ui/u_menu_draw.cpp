// The menu module's drawing half: one function per kind of menu control,
// the arrow glyphs and the value format of the menu task.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "ui/u_menu.h"

const FONT_DEF* U_MENU_pRegular17Font() {
  return U_WSTRING_bIsUnicodeLanguage() == TRUE ? arialuni_size17_font_def_ptr
                                                : myriad_pro_size17_font_def_ptr;
}
const FONT_DEF* U_MENU_pBold17Font() {
  return U_WSTRING_bIsUnicodeLanguage() == TRUE ? arialuni_size17_font_def_ptr
                                                : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* U_MENU_pBold14Font() {
  return U_WSTRING_bIsUnicodeLanguage() == TRUE ? arialuni_size14_font_def_ptr
                                                : myriad_pro_bold_size14_font_def_ptr;
}

// Draws a line in the colour held at index u32Slot of gCOLOR_pcolColorTable. The slot is not
// range-checked, so it must be a valid index into that table.
void U_MENU_vSlotLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  POINT a = {x0, y0};
  POINT b = {x1, y1};
  G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[u32Slot], &a, &b);
}

// Outlines a w by h box with its corner at (x, y). A zero or negative size draws nothing, which
// also keeps the casts below from turning a negative size into a huge U32.
void U_MENU_vSlotFrame(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  POINT pt = {x, y};
  G_BOX_vDraw(pBitmap, gCOLOR_pcolColorTable[u32Slot], &pt, static_cast<U32>(w), static_cast<U32>(h));
}

// Fills a w by h box in the slot's colour. As with the frame, a zero or negative size draws
// nothing before the cast to U32.
void U_MENU_vSlotFill(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  POINT pt = {x, y};
  G_BOX_vDrawFilled(pBitmap, gCOLOR_pcolColorTable[u32Slot], &pt, static_cast<U32>(w), static_cast<U32>(h));
}

namespace {

// Colour slots of the controls.
constexpr U32 SLOT_ACTION_LIST_OUTLINE = 32;
constexpr U32 SLOT_LABEL = 35;
constexpr U32 SLOT_SUB_MENU_SELECTED = 64;
constexpr U32 SLOT_SUB_MENU_ROW = 65;
constexpr U32 SLOT_NUMBER_BOX = 66;
constexpr U32 SLOT_NUMBER_FRAME = 67;
constexpr U32 SLOT_NUMBER_TEXT = 68;
// Besides separators, this slot colours the two vertical dividers of the combo box.
constexpr U32 SLOT_SEPARATOR = 236;
constexpr U32 SLOT_LIST_FILL = 237;
// Also the text colour of a disabled combo box, not only the line under an action list's last row.
constexpr U32 SLOT_LAST_ROW_LINE = 239;
constexpr U32 SLOT_HIGHLIGHT = 241;

// Working texts: the slider, progress bar and numeric entry copy a label or
// value into 20 bytes, the left/right action and combo box into 40.
constexpr U32 SHORT_TEXT = 20;
// U_MENU_vCopyText cuts to fit these sizes. A SHORT_TEXT buffer holds 19 narrow characters or 9
// wide units, and a LONG_TEXT buffer holds 39 or 19.
constexpr U32 LONG_TEXT = 40;

// The loops of the arrows and of the sub-menu rows count in 8 bits on the
// unit: larger sizes and lists are refused rather than drawn wrongly.
constexpr S32 MAX_ARROW_SIZE = 509;
// At the size limit of 509, an arrow has 509 / 2 + 1 = 255 lines. A sub-menu with more than 255
// choices is drawn as a plain action arrow instead.
constexpr U32 MAX_SUB_MENU_CHOICES = 255;

// Rows of an open action list.
constexpr S32 ACTION_ROW = 39;
// The open list's box is at most 11 rows tall, 11 × 39 = 429 pixels, however many choices there
// are.
constexpr U32 ACTION_ROWS_IN_BOX = 11;

// Last keys of a left/right action and a combo box.
constexpr U32 KEY_LEFT = 7;
// Each key is compared with the last key pressed to pick an action's highlighted icon. KEY_TOP and
// KEY_LOWER are used only by the combo box.
constexpr U32 KEY_RIGHT = 3;
constexpr U32 KEY_TOP = 32;
constexpr U32 KEY_LOWER = 64;

// In a selection box, the entry with this id has its icon drawn 6 pixels lower than other entries'
// icons, on the same row offset as texts.
constexpr FOURCHARID PICTURE_SIZE_ENTRY = H_DBIDS_Id("CPSM");

// Looks up a slot's colour with no range check, like the exported slot helpers.
COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// In the wide languages, texts are runs of two-byte units, which is why U_MENU_vCopyText copies
// them in pairs.
bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() == TRUE; }

// The faces, narrow or wide by the current language.
constexpr auto s_pRegular17 = U_MENU_pRegular17Font;
// These aliases let the helpers and the exported functions share one choice of face. Each call
// re-checks the language.
constexpr auto s_pBold17 = U_MENU_pBold17Font;
constexpr auto s_pBold14 = U_MENU_pBold14Font;
// Used only for the unit string above the combo box's number.
const FONT_DEF* s_pBold9() {
  return s_bWide() ? arialuni_size9_font_def_ptr : myriad_pro_bold_size9_font_def_ptr;
}
// Used only for the combo box title when a top or lower action has text.
const FONT_DEF* s_pRegular26() {
  return s_bWide() ? arialuni_size26_font_def_ptr : myriad_pro_size26_font_def_ptr;
}
// Used only for the combo box's numeric value.
const FONT_DEF* s_pBold38() {
  return s_bWide() ? arialuni_size38_font_def_ptr : myriad_pro_bold_size38_font_def_ptr;
}

// A table's text in the current language; none for a null table.
const char* s_pText(LANGUAGE_TEXT pTable) { return pTable != nullptr ? pTable[nCurrentLanguage()] : nullptr; }

// The G_STRING interfaces take byte strings, so texts are reinterpreted rather than copied.
const U8* s_pBytes(const char* z) { return reinterpret_cast<const U8*>(z); }

// Returns the pixel width of z in pFont. A null text measures 0, so callers can place a missing
// label without checking for it.
S32 s_nWidth(const FONT_DEF* pFont, const char* z) {
  return z != nullptr ? static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pBytes(z))) : 0;
}

// Draws z at (x, y) in the slot's colour. A null text draws nothing, which is how absent labels
// and choices are skipped.
void s_vText(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  if (z == nullptr) return;
  POINT pt = {x, y};
  G_STRING_vPut(pBitmap, s_color(u32Slot), &pt, pFont, s_pBytes(z));
}

void s_vIcon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  POINT pt = {x, y};
  G_ICON_vPut(pBitmap, pIcon, &pt);
}

S32 s_nIconWidth(const ICON* pIcon) { return static_cast<S32>(G_ICON_u32GetWidth(pIcon)); }
S32 s_nIconHeight(const ICON* pIcon) { return static_cast<S32>(G_ICON_u32GetHeight(pIcon)); }

void s_vLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  U_MENU_vSlotLine(pBitmap, u32Slot, x0, y0, x1, y1);
}
void s_vFrame(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  U_MENU_vSlotFrame(pBitmap, u32Slot, x, y, w, h);
}
void s_vFill(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  U_MENU_vSlotFill(pBitmap, u32Slot, x, y, w, h);
}

// A value word read in its format; the comparisons below follow the format.
struct Value {
  // eFormat decides which member of db is read. Every format other than float and unsigned 32 is
  // read as signed 32.
  DATA_FORMAT eFormat;
  DB_DATA_TYPE db;
};

// Compares in v's format, reading the same member of limit, so limit must hold a value of that
// format.
bool s_bBelow(const Value& v, DB_DATA_TYPE limit) {
  switch (v.eFormat) {
    case DF_FLOAT:
      return v.db.fVal < limit.fVal;
    case DF_UNSIGNED32:
      return v.db.u32Val < limit.u32Val;
    default:
      return v.db.s32Val < limit.s32Val;
  }
}

// For floats this is an exact comparison, so a value counts as being at a bound only if it holds
// exactly that bound.
bool s_bEqual(const Value& v, DB_DATA_TYPE other) {
  switch (v.eFormat) {
    case DF_FLOAT:
      return v.db.fVal == other.fVal;
    case DF_UNSIGNED32:
      return v.db.u32Val == other.u32Val;
    default:
      return v.db.s32Val == other.s32Val;
  }
}

// Signed 32-bit arithmetic that wraps as the unit's does, without the
// undefined behaviour of a C++ signed overflow.
S32 s_nWrap(S64 n) { return static_cast<S32>(static_cast<U32>(static_cast<U64>(n))); }
// Divides in 64 bits and then wraps. A zero divisor gives 0 instead of trapping, and INT_MIN / -1
// gives 2147483648, which wraps back to INT_MIN.
S32 s_nDivide(S32 a, S32 b) { return b == 0 ? 0 : s_nWrap(static_cast<S64>(a) / b); }

// Columns of the slider fill: the value's share of 126 steps scaled to the
// tray's inner width; 0 below the minimum or for an empty range. No clamp
// at the maximum: a value above it draws past the tray.
S32 s_nFillColumns(const Value& v, DB_DATA_TYPE min, DB_DATA_TYPE max, U32 u32Width) {
  // Returns 0 below min, or when min equals max in v's format. The second test also keeps the
  // float and unsigned branches from dividing by zero.
  if (s_bBelow(v, min) || s_bEqual(Value{v.eFormat, min}, max)) return 0;
  switch (v.eFormat) {
    case DF_FLOAT: {
      // With min 0, max 10, value 5 and width 106: 5 × 126 / 10 = 63, times 0.007936508 (about
      // 1/126) = 0.5, times 106 − 6 = 100, giving 50 columns.
      const float f = ((v.db.fVal - min.fVal) * 126.0f / (max.fVal - min.fVal)) * 0.007936508f *
                      static_cast<float>(static_cast<S32>(u32Width - 6));
      // A NaN and any result under one column both fail this test and give 0. Results too large
      // for S32 are capped at its maximum.
      if (!(f >= 1.0f)) return 0;
      return f >= 2147483647.0f ? 0x7FFFFFFF : static_cast<S32>(f);
    }
    case DF_UNSIGNED32: {
      // Integer division truncates at each step. With min 0, max 200, value 50 and width 106: 50 ×
      // 126 / 200 = 31, then 31 × 100 / 126 = 24 columns.
      const U32 u = ((v.db.u32Val - min.u32Val) * 126u / (max.u32Val - min.u32Val)) * (u32Width - 6) / 126u;
      return u > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<S32>(u);
    }
    default: {
      // With min −50, max 50, value 0 and width 106: 50 × 126 / 100 = 63, then 63 × 100 / 126 =
      // 50. A width under 6 gives a negative count, which s_vDrawBar treats as none.
      const S32 nShare =
          s_nDivide(s_nWrap(static_cast<S64>(s_nWrap(static_cast<S64>(v.db.s32Val) - min.s32Val)) * 126),
                    s_nWrap(static_cast<S64>(max.s32Val) - min.s32Val));
      return s_nWrap(static_cast<S64>(nShare) * s_nWrap(static_cast<S64>(u32Width) - 6)) / 126;
    }
  }
}

// A number as the numeric entry shows it: decimals for floats, whole
// numbers otherwise (unsigned ones as unsigned), widened in wide languages.
void s_vNumber(char* pBuffer, const Value& v, DB_DATA_TYPE db, U8 u8Precision) {
  // Floats go through U_MENU_vPrecisionFormat, which clamps the precision and widens the text
  // itself.
  if (v.eFormat == DF_FLOAT) {
    U_MENU_vPrecisionFormat(pBuffer, db.fVal, u8Precision);
    return;
  }
  if (v.eFormat == DF_UNSIGNED32) {
    // The format is read from v but the number from db, which may be a bound rather than the
    // value. The output is limited to half the buffer for the same reason as in
    // U_MENU_vPrecisionFormat.
    std::snprintf(pBuffer, U_MENU_PRECISION_BUFFER / 2, "%u", static_cast<unsigned>(db.u32Val));
  } else {
    std::snprintf(pBuffer, U_MENU_PRECISION_BUFFER / 2, "%d", static_cast<int>(db.s32Val));
  }
  U_WSTRING_vReplaceNarrowWithWide(pBuffer);
}

// The label of one end: the table's text, else the record's own string.
const char* s_pLabel(LANGUAGE_TEXT pTable, const char* pFallback) {
  // Falls back both for a null table and for a table that holds no text for the current language.
  const char* z = s_pText(pTable);
  return z != nullptr ? z : pFallback;
}

// The slider and the progress bar, from the fields their records share.
void s_vDrawBar(BITMAP* pBitmap, POINT a, const Value& v, DB_DATA_TYPE min, DB_DATA_TYPE max,
                LANGUAGE_TEXT pLeft, LANGUAGE_TEXT pRight, const char* pMinString, const char* pMaxString,
                U32 u32Width) {
  const S32 W = static_cast<S32>(u32Width);
  // One working buffer serves both labels. Each U_MENU_vCopyText call clears it before copying.
  char aText[SHORT_TEXT];
  // The labels are measured in the bold face and drawn in the regular one.
  U_MENU_vCopyText(aText, sizeof aText, s_pLabel(pLeft, pMinString));
  // The left label's right end lies 5 pixels left of the anchor. The right label starts 5 pixels
  // past the tray's width.
  s_vText(pBitmap, SLOT_LABEL, a.x - 5 - s_nWidth(s_pBold17(), aText), a.y + 8, s_pRegular17(), aText);
  U_MENU_vCopyText(aText, sizeof aText, s_pLabel(pRight, pMaxString));
  s_vText(pBitmap, SLOT_LABEL, a.x + W + 5, a.y + 8, s_pRegular17(), aText);

  // The tray is drawn before the fill so that the fill columns, 11 pixels below the anchor, land
  // on top of it.
  s_vIcon(pBitmap, &CV_Tarsel_Slider_Tray, a.x - 3, a.y + 3);
  const S32 nColumns = s_nFillColumns(v, min, max, u32Width);
  // Columns right of the clip draw nothing: stop there rather than spend
  // the refresh on a value far above the maximum.
  const S64 nVisible = static_cast<S64>(pBitmap->s32ClipRight) - a.x + 1;
  // Each column is one fill icon at a.x + k. A count of zero or less draws none, and nVisible is
  // zero or less when the anchor lies right of the clip.
  for (S64 k = 0; k < nColumns && k < nVisible; ++k) {
    s_vIcon(pBitmap, &CV_Tarsel_Slider_Fill, static_cast<S32>(a.x + k), a.y + 11);
  }
}

// An arrow glyph: lines i = 0 ... s / 2 of a filled triangle, each one pixel
// further from the base and one shorter at both ends.
enum class Direction { LEFT, RIGHT, UP, DOWN };

void s_vArrow(BITMAP* pBitmap, POINT a, U32 u32Size, COLOR color, Direction eDirection) {
  // Even sizes drop to the odd size below so the triangle ends in a single-pixel line. For
  // example, size 8 becomes 7, giving lines i = 0 to 3 of lengths 7, 5, 3 and 1.
  const U32 u32Odd = (u32Size % 2 == 0) ? u32Size - 1 : u32Size;
  // A size of 0 would wrap u32Odd to the U32 maximum, so it is tested first and draws nothing.
  if (u32Size == 0 || u32Odd > static_cast<U32>(MAX_ARROW_SIZE)) return;
  const S32 s = static_cast<S32>(u32Odd);
  for (S32 i = 0; i <= s / 2; ++i) {
    POINT p0, p1;
    switch (eDirection) {
      // For LEFT and RIGHT, the anchor is the top of the base column, and the tip lies s / 2
      // columns to the left or right.
      case Direction::LEFT:
        p0 = {a.x - i, a.y + i};
        p1 = {a.x - i, a.y + s - 1 - i};
        break;
      case Direction::RIGHT:
        p0 = {a.x + i, a.y + i};
        p1 = {a.x + i, a.y + s - 1 - i};
        break;
      // UP steps each line one row down from the anchor, and DOWN steps each line one row up. In
      // both, the anchor is the left end of the base row.
      case Direction::UP:
        p0 = {a.x + i, a.y + i};
        p1 = {a.x + s - 1 - i, a.y + i};
        break;
      case Direction::DOWN:
        p0 = {a.x + i, a.y - i};
        p1 = {a.x + s - 1 - i, a.y - i};
        break;
    }
    G_LINE_vDraw(pBitmap, color, &p0, &p1);
  }
}

// The sub-menu column; bArrow chooses the highlight of the chosen row.
void s_vDrawSubMenu(BITMAP* pBitmap, POINT a, U32 u32value, const M_SUB_MENU_PARAMETERS* p, U32 u32menuWidth,
                    U32 u32subMenuHeight, bool bArrow) {
  // Falls back to the plain action arrow when the control is inactive, has exactly one choice, has
  // more than 255, or has no choice table. Zero choices passes this test and draws no rows.
  if (!p->bIsActive || p->numberChoices == 1 || p->numberChoices > MAX_SUB_MENU_CHOICES ||
      p->pSubMenuChoices == nullptr) {
    U_MENU_vDrawControlAction(pBitmap, a, u32value, u32menuWidth, u32subMenuHeight);
    return;
  }
  const S32 n = static_cast<S32>(p->numberChoices);
  const S32 r = static_cast<S32>(u32subMenuHeight);
  S32 nWidest = 0;
  for (S32 i = 0; i < n; ++i) {
    const S32 w = s_nWidth(s_pBold17(), s_pText(p->pSubMenuChoices[i]));
    if (w > nWidest) nWidest = w;
  }
  // The column is the widest choice, measured in the bold face, plus 22 pixels of margin.
  const S32 B = nWidest + 22;
  // The column starts one pixel left of the menu's right edge. If it would reach the bitmap's
  // right side, it is moved left to end there.
  S32 x = a.x + static_cast<S32>(u32menuWidth) - 1;
  if (x + B >= pBitmap->pixels_wide) x = pBitmap->pixels_wide - B;
  // y is the bottom row, half the column's height below the anchor. For example, 5 rows of 30 put
  // it at a.y + 75, and the rows are then drawn upward from it.
  S32 y = a.y + (r * n) / 2;
  // Rows of no height cannot be moved into the bitmap: the column stays.
  if (r > 0) {
    // If the bottom row fits inside the bitmap, the column steps down a row at a time until its
    // top row, estimated as y − r × (n − 1), is at least 1. Otherwise it steps up until the bottom
    // row fits.
    if (y + r < pBitmap->pixels_high) {
      while (y - r * (n - 1) < 1) y += r;
    } else {
      while (y + r >= pBitmap->pixels_high) y -= r;
    }
  }
  const S32 nMarker = s_nIconWidth(&CV_Tarsel_Action_Arrow);
  for (S32 i = 0; i < n; ++i) {
    // A value of n or more matches no row, so no row is highlighted.
    const bool bChosen = static_cast<U32>(i) == u32value;
    POINT pt = {x, y};
    // Each row is a filled box with corner radius 4, in the selected colour for the chosen row,
    // with a frame drawn over it.
    if (B > 0 && r > 0) {
      G_BOX_vDrawRoundedFilled(pBitmap, s_color(bChosen ? SLOT_SUB_MENU_SELECTED : SLOT_SUB_MENU_ROW), &pt,
                               static_cast<U32>(B), static_cast<U32>(r), 4);
      G_BOX_vDrawRounded(pBitmap, s_color(SLOT_NUMBER_FRAME), &pt, static_cast<U32>(B), static_cast<U32>(r),
                         4);
    }
    s_vText(pBitmap, SLOT_NUMBER_TEXT, x + 4, y + 4, s_pBold17(), s_pText(p->pSubMenuChoices[i]));
    if (bChosen) {
      // The marker is placed by menu width from the column's x, the same offset the plain action
      // arrow uses from its anchor.
      if (bArrow) {
        s_vIcon(pBitmap, &CV_Tarsel_Action_Arrow, x + static_cast<S32>(u32menuWidth) - 2 - nMarker, y);
      } else {
        // This draws 12 vertical lines, each 2 pixels shorter, from 23 pixels tall down to 1,
        // starting r / 2 left of the column's right end. It is centred in the row: for r = 39, y0
        // = y + 9.
        const S32 y0 = y + 1 + (r - 23) / 2;
        for (S32 k = 0; k < 12; ++k) {
          s_vLine(pBitmap, SLOT_NUMBER_FRAME, x + B - r / 2 + k, y0 + k, x + B - r / 2 + k, y0 + 22 - k);
        }
      }
    }
    // Each next row is r − 1 pixels higher, so neighbouring rows share one border line.
    y = y - r + 1;
  }
}

// A text or icon centred on x.
S32 s_nCentred(S32 cx, S32 w) { return cx - w / 2; }

}  // namespace

// Copies a text of the current language into a working buffer of u32Size
// bytes, cut at whole characters so that its terminator (one zero byte, or
// a zero unit in the wide languages) always fits; a wide cut never splits a
// surrogate pair. Copying a long label into the buffer as the bytes come
// would run past it or leave it unterminated.
void U_MENU_vCopyText(char* pDest, U32 u32Size, const char* pSource) {
  // Clearing the whole buffer first makes every byte after the cut zero. A null source therefore
  // leaves an empty text, narrow or wide.
  std::memset(pDest, 0, u32Size);
  if (pSource == nullptr) return;
  if (!s_bWide()) {
    U32 i = 0;
    // At most u32Size − 1 bytes are copied, for example 19 of a 20-byte buffer.
    while (i + 1 < u32Size && pSource[i] != '\0') {
      pDest[i] = pSource[i];
      ++i;
    }
    return;
  }
  U32 i = 0;
  // Units are read high byte first. A unit is copied only while four bytes remain from i, leaving
  // room for the zero unit. A 20-byte buffer takes units at 0 to 16, which is 9 units.
  while (i + 4 <= u32Size) {
    const U8 hi = static_cast<U8>(pSource[i]);
    const U8 lo = static_cast<U8>(pSource[i + 1]);
    if (hi == 0 && lo == 0) break;
    if (hi >= 0xD8 && hi <= 0xDB) {  // high surrogate: the pair goes whole or not at all
      // A pair needs six bytes from i: four for itself and two for the terminator. A high unit
      // followed by a zero unit stops the copy.
      if (i + 6 > u32Size || (pSource[i + 2] == '\0' && pSource[i + 3] == '\0')) break;
      std::memcpy(pDest + i, pSource + i, 4);
      i += 4;
      continue;
    }
    pDest[i] = static_cast<char>(hi);
    pDest[i + 1] = static_cast<char>(lo);
    i += 2;
  }
}

// The action arrow is right-aligned 2 pixels inside the menu's right edge, on the anchor row.
void U_MENU_vDrawControlAction(BITMAP* pBitmap, POINT anchor, U32, U32 u32menuWidth, U32) {
  const ICON* pIcon = &CV_Tarsel_Action_Arrow;
  s_vIcon(pBitmap, pIcon, anchor.x + static_cast<S32>(u32menuWidth) - 2 - s_nIconWidth(pIcon), anchor.y);
}

void U_MENU_vDrawControlCheckList(BITMAP* pBitmap, POINT anchor, U32 u32value, U32 u32menuWidth, U32) {
  // Any nonzero value shows the on icon, right-aligned 5 pixels inside the menu's right edge.
  const ICON* pIcon = u32value != 0 ? &Tarsel_9_10_Radio_On : &Tarsel_9_10_Radio_Off;
  s_vIcon(pBitmap, pIcon, anchor.x + static_cast<S32>(u32menuWidth) - 5 - s_nIconWidth(pIcon), anchor.y);
}

void U_MENU_vDrawControlCheckBox(BITMAP* pBitmap, POINT anchor, U32 u32value, U32 u32menuWidth,
                                 U32 u32subMenuHeight) {
  // A check box is drawn exactly like a check list entry.
  U_MENU_vDrawControlCheckList(pBitmap, anchor, u32value, u32menuWidth, u32subMenuHeight);
}

void U_MENU_vDrawControlSelectionBox(BITMAP* pBitmap, POINT anchor, U8 u8CurSel,
                                     const M_SELECTION_BOX_PARAMETERS* parameters, U32 u32selectorWidth, U32,
                                     COLOR) {
  // An index past the choices would read outside the caller's arrays.
  if (u8CurSel >= parameters->numberSelections) return;
  const S32 W = static_cast<S32>(u32selectorWidth);
  const S32 y0 = anchor.y - 2;
  S32 w = 0;
  S32 x = anchor.x;
  if (parameters->pSelectionList != nullptr) {
    const char* z = s_pText(parameters->pSelectionList[u8CurSel]);
    w = s_nWidth(s_pBold17(), z);
    // The text is centred on the selector and may overhang both sides equally. With W = 100 and a
    // width of 140, x = anchor.x − 20.
    x = w > W ? anchor.x - (w - W) / 2 : anchor.x + (W - w) / 2;
    s_vText(pBitmap, SLOT_LABEL, x, y0 + 6, s_pBold17(), z);
  } else if (parameters->pSelectionIcons != nullptr && parameters->pSelectionIcons[u8CurSel] != nullptr) {
    const ICON* pIcon = parameters->pSelectionIcons[u8CurSel];
    w = s_nIconWidth(pIcon);
    x = w > W ? anchor.x - (w - W) / 2 : anchor.x + (W - w) / 2;
    // When neither a text nor an icon is drawn, w stays 0 and x stays at the anchor, so the arrows
    // flank the anchor.
    s_vIcon(pBitmap, pIcon, x, parameters->FourCharId == PICTURE_SIZE_ENTRY ? y0 + 6 : y0);
  }
  // The left arrow shows on every choice but the first, and sits 3 pixels left of the text or
  // icon.
  if (u8CurSel != 0) {
    s_vIcon(pBitmap, &CV_Tarsel_Selection_Arrow_Left, x - 3 - s_nIconWidth(&CV_Tarsel_Selection_Arrow_Left),
            y0);
  }
  // The right arrow shows on every choice but the last. The sum is unsigned, so it is compared
  // with the count without sign issues.
  if (u8CurSel + 1u != parameters->numberSelections) {
    s_vIcon(pBitmap, &CV_Tarsel_Selection_Arrow_Right, x + w + 3, y0);
  }
}

// The slider and the progress bar draw identically from the fields their records share.
void U_MENU_vDrawControlSlider(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                               const M_SLIDER_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                               U32 u32sliderWidth, U32) {
  s_vDrawBar(pBitmap, anchor, Value{dataFormat, dbValue}, parameters->minValue, parameters->maxValue,
             parameters->pCtrlTextLeft, parameters->pCtrlTextRight, parameters->minString,
             parameters->maxString, u32sliderWidth);
}

void U_MENU_vDrawControlProgressBar(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                                    const M_PROGRESS_BAR_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                                    U32 u32barWidth, U32) {
  s_vDrawBar(pBitmap, anchor, Value{dataFormat, dbValue}, parameters->minValue, parameters->maxValue,
             parameters->pCtrlTextLeft, parameters->pCtrlTextRight, parameters->minString,
             parameters->maxString, u32barWidth);
}

void U_MENU_vDrawControlNumericEntry(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                                     const M_NUMERIC_ENTRY_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                                     U32 u32numboxWidth, U32 u32numboxHeight) {
  const S32 W = static_cast<S32>(u32numboxWidth);
  const S32 H = static_cast<S32>(u32numboxHeight);
  // The arrow size is the box height made odd. H = 30 gives 29, which is 15 lines, no taller than
  // the box.
  const S32 nArrow = (H % 2 != 0) ? H : H - 1;
  const FONT_DEF* pFont = s_pBold17();
  const S32 fh = static_cast<S32>(G_STRING_u32GetHeight(pFont));
  const S32 d = static_cast<S32>(G_FONTS_u32GetDescenderHeight(pFont));
  const Value v{dataFormat, dbValue};
  const bool bAtMinimum = s_bEqual(v, parameters->minValue);
  const bool bAtMaximum = !bAtMinimum && s_bEqual(v, parameters->maxValue);

  char aText[SHORT_TEXT];
  // This centres the font in the box. With H = 30, a font height of 20 and a descender of 4:
  // anchor.y + 13 + 4 − 10 + 1 = anchor.y + 8.
  const S32 yLabel = anchor.y + (H - 4) / 2 + d - fh / 2 + 1;
  U_MENU_vCopyText(aText, sizeof aText, s_pLabel(parameters->pCtrlTextLeft, parameters->minString));
  // The left label ends H / 2 + 8 pixels left of the box, beyond the left arrow, which reaches
  // anchor.x − 4 − H / 2.
  s_vText(pBitmap, SLOT_NUMBER_TEXT, anchor.x - H / 2 - 8 - s_nWidth(pFont, aText), yLabel, pFont, aText);
  U_MENU_vCopyText(aText, sizeof aText, s_pLabel(parameters->pCtrlTextRight, parameters->maxString));
  s_vText(pBitmap, SLOT_NUMBER_TEXT, anchor.x + W + H / 2 + 4, yLabel, pFont, aText);

  // The number is formatted in a buffer that holds any value, then cut to
  // the working text like a label.
  char aNumber[U_MENU_PRECISION_BUFFER] = {};
  const char* pValueText = nullptr;
  // At a bound, that end's table text replaces the number. With no such text, the bound itself is
  // formatted.
  if (bAtMinimum) {
    pValueText = s_pText(parameters->pCtrlTextLeft);
    if (pValueText == nullptr) s_vNumber(aNumber, v, parameters->minValue, parameters->u8precision);
  } else if (bAtMaximum) {
    pValueText = s_pText(parameters->pCtrlTextRight);
    if (pValueText == nullptr) s_vNumber(aNumber, v, parameters->maxValue, parameters->u8precision);
  } else {
    s_vNumber(aNumber, v, dbValue, parameters->u8precision);
  }
  // The final copy can cut a long number to 19 narrow bytes, like a label.
  U_MENU_vCopyText(aText, sizeof aText, pValueText != nullptr ? pValueText : aNumber);

  // A box too tall for the unit's 8-bit line count gets no arrows.
  if (nArrow <= MAX_ARROW_SIZE) {
    // The left arrow is hidden at the minimum and the right arrow at the maximum, which shows
    // which way the value can still move.
    if (!bAtMinimum) {
      s_vArrow(pBitmap, POINT{anchor.x - 4, anchor.y}, static_cast<U32>(nArrow), s_color(SLOT_NUMBER_FRAME),
               Direction::LEFT);
    }
    if (!s_bEqual(v, parameters->maxValue)) {
      s_vArrow(pBitmap, POINT{anchor.x + W + 1, anchor.y}, static_cast<U32>(nArrow),
               s_color(SLOT_NUMBER_FRAME), Direction::RIGHT);
    }
  }
  // The frame comes before the one-pixel-inset fill, and the value text comes last so that the
  // fill does not cover it.
  s_vFrame(pBitmap, SLOT_NUMBER_FRAME, anchor.x, anchor.y, W, H);
  s_vFill(pBitmap, SLOT_NUMBER_BOX, anchor.x + 1, anchor.y + 1, W - 2, H - 2);
  s_vText(pBitmap, SLOT_NUMBER_TEXT, anchor.x + 1 + (W - s_nWidth(pFont, aText) - 4) / 2,
          anchor.y + 1 + (H - 4) / 2 + d - fh / 2, pFont, aText);
}

void U_MENU_vDrawControlActionList(BITMAP* pBitmap, POINT anchor, U32 u32value,
                                   const M_ACTION_LIST_PARAMETERS* parameters, U32 u32menuWidth,
                                   U32 u32actionListHeight) {
  // Falls back like the sub-menu does, but there is no upper limit on the number of choices here.
  if (!parameters->bIsActive || parameters->numberChoices == 1 || parameters->pActionListChoices == nullptr) {
    U_MENU_vDrawControlAction(pBitmap, anchor, u32value, u32menuWidth, u32actionListHeight);
    return;
  }
  const U32 u32Count = parameters->numberChoices;
  const S32 nRows = static_cast<S32>(u32Count < ACTION_ROWS_IN_BOX ? u32Count : ACTION_ROWS_IN_BOX);
  const FONT_DEF* pFont = s_pRegular17();
  S32 T = 0;
  for (U32 i = 0; i < u32Count; ++i) {
    const S32 w = s_nWidth(pFont, s_pText(parameters->pActionListChoices[i]));
    if (w > T) T = w;
  }
  const S32 nMarker = s_nIconWidth(&CV_Tarsel_Action_Arrow);
  // The content width is the marker plus 12 pixels plus the widest choice in the regular face.
  const S32 w = nMarker + 12 + T;
  // The fill is at least 208 pixels wide and the outline 210. Wider content grows both: with w =
  // 192, B = 222 and the outline is 224.
  const S32 B = w > 177 ? w + 30 : 208;
  const S32 nOutline = w > 177 ? w + 32 : 210;
  const S32 h = ACTION_ROW * nRows;
  const S32 R = anchor.x + static_cast<S32>(u32menuWidth);
  // The list is shifted down when its top would rise above the bitmap. For example, h = 429 and
  // anchor.y = 100 give dy = 277, which puts the top at y = 1.
  const S32 dy = anchor.y + 54 < h + 2 ? h - anchor.y - 52 : 0;
  // The list is moved left when its right end would reach x = 800, so that R + B − sx is 797. For
  // example, R = 700 and B = 208 give sx = 111.
  const S32 sx = R + B >= 800 ? R + B - 797 : 0;

  const POINT P = {R + 1 - sx, anchor.y + 53 - h + dy};
  s_vFrame(pBitmap, SLOT_ACTION_LIST_OUTLINE, P.x, P.y, nOutline, h + 2);
  s_vFill(pBitmap, SLOT_LIST_FILL, P.x + 1, P.y + 1, B, h);
  // A separator is drawn along the fill's bottom row.
  s_vLine(pBitmap, SLOT_SEPARATOR, P.x + 1, P.y + h, P.x + B, P.y + h);

  const S32 L = R - sx;
  for (U32 i = 0; i < u32Count; ++i) {
    // Row 0 is the lowest, at anchor.y + dy + 15, and each further choice is 39 pixels higher.
    const S32 yi = anchor.y + dy + 15 - ACTION_ROW * static_cast<S32>(i);
    if (i == u32value) {
      // The chosen row gets three nested frames, 3 pixels thick in all, and its inside is then
      // refilled 33 pixels high.
      s_vFrame(pBitmap, SLOT_HIGHLIGHT, L + 2, yi, B, 39);
      s_vFrame(pBitmap, SLOT_HIGHLIGHT, L + 3, yi + 1, B - 2, 37);
      s_vFrame(pBitmap, SLOT_HIGHLIGHT, L + 4, yi + 2, B - 4, 35);
      s_vFill(pBitmap, SLOT_LIST_FILL, L + 5, yi + 3, B - 6, 33);
    } else if (i + 1 == u32Count) {
      s_vLine(pBitmap, SLOT_LAST_ROW_LINE, L + 2, yi, L + B + 1, yi);
    } else {
      s_vLine(pBitmap, SLOT_SEPARATOR, L + 10, yi, L + B - 10, yi);
    }
    s_vText(pBitmap, SLOT_LABEL, L + 10, yi + 12, pFont, s_pText(parameters->pActionListChoices[i]));
    // The marker sits 31 pixels left of the box's right end, after any shift left.
    if (i == u32value) s_vIcon(pBitmap, &CV_Tarsel_Action_Arrow, R + B - 31 - sx, yi + 3);
  }
}

void U_MENU_vDrawControlSubMenu(BITMAP* pBitmap, POINT anchor, U32 u32value,
                                const M_SUB_MENU_PARAMETERS* parameters, U32 u32menuWidth,
                                U32 u32subMenuHeight) {
  // This variant marks the chosen row with the action arrow icon.
  s_vDrawSubMenu(pBitmap, anchor, u32value, parameters, u32menuWidth, u32subMenuHeight, true);
}

void U_MENU_vDrawControlSubMenuWithNoArrow(BITMAP* pBitmap, POINT anchor, U32 u32value,
                                           const M_SUB_MENU_PARAMETERS* parameters, U32 u32menuWidth,
                                           U32 u32subMenuHeight) {
  // This variant marks the chosen row with a drawn wedge instead of an icon.
  s_vDrawSubMenu(pBitmap, anchor, u32value, parameters, u32menuWidth, u32subMenuHeight, false);
}

void U_MENU_vDrawLeftRightAction(BITMAP* pBitmap, POINT anchor,
                                 const M_LEFT_RIGHT_ACTION_PARAMETERS* parameters, U32 u32controlWidth, U32,
                                 BOOLEAN bContinuousPress, U32 u32LastKeyPressed) {
  const S32 W = static_cast<S32>(u32controlWidth);
  const FONT_DEF* pFont = s_pBold14();
  char aText[LONG_TEXT];
  if (parameters->left.pText != nullptr) {
    // The highlighted icon shows only during a continuous press whose last key is KEY_LEFT.
    const ICON* pIcon = bContinuousPress && u32LastKeyPressed == KEY_LEFT ? &arrow_left_highlight_icon
                                                                          : &CV_Tarsel_Action_Arrow_Left;
    s_vIcon(pBitmap, pIcon, anchor.x - 6, anchor.y - 5);
    U_MENU_vCopyText(aText, sizeof aText, s_pText(parameters->left.pText));
    // The text starts after the default icon's width, whichever icon was drawn.
    s_vText(pBitmap, SLOT_LABEL, anchor.x - 6 + s_nIconWidth(&CV_Tarsel_Action_Arrow_Left), anchor.y + 5,
            pFont, aText);
  }
  if (parameters->right.pText != nullptr) {
    const S32 nMarker = s_nIconWidth(&CV_Tarsel_Action_Arrow);
    U_MENU_vCopyText(aText, sizeof aText, s_pText(parameters->right.pText));
    // The right text ends 13 + marker pixels left of the control's right edge, just left of the
    // icon placed at W − 12 − marker.
    s_vText(pBitmap, SLOT_LABEL, anchor.x + W - 13 - nMarker - s_nWidth(pFont, aText), anchor.y + 5, pFont,
            aText);
    const ICON* pIcon = bContinuousPress && u32LastKeyPressed == KEY_RIGHT ? &arrow_right_highlight_icon
                                                                           : &CV_Tarsel_Action_Arrow;
    s_vIcon(pBitmap, pIcon, anchor.x + W - 12 - nMarker, anchor.y - 5);
  }
}

void U_MENU_vDrawControlComboBox(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                                 const M_COMBO_BOX_PARAMETERS* parameters, DATA_FORMAT, U32 u32BoxWidth,
                                 U32 u32BoxHeight, BOOLEAN bActive, U32 u32LastKey, BOOLEAN bDisabled) {
  const S32 W = static_cast<S32>(u32BoxWidth);
  const S32 cx = anchor.x + W / 2;
  const S32 cy = anchor.y + static_cast<S32>(u32BoxHeight) / 2;
  // A disabled box draws all its texts in the last-row line colour.
  const U32 u32Slot = bDisabled ? SLOT_LAST_ROW_LINE : SLOT_LABEL;
  // An inactive box passes key 0. None of the four action keys is 0, so no action shows its active
  // icon.
  const U32 u32Key = bActive ? u32LastKey : 0;
  const FONT_DEF* pFont = s_pRegular17();
  char aText[LONG_TEXT];

  // The icon an action shows: its active one while its own key is held.
  auto icon = [&](const COMBO_BOX_ACTION& action, U32 u32OwnKey) -> const ICON* {
    if (action.bContinuousAction && u32Key == u32OwnKey && action.pActiveIcon != nullptr)
      return action.pActiveIcon;
    return action.pIcon;
  };
  // Draws an action's text with its left end at x(width); FALSE when it has none.
  auto text = [&](const COMBO_BOX_ACTION& action, auto x, S32 y) {
    if (action.pText == nullptr) return false;
    U_MENU_vCopyText(aText, sizeof aText, s_pText(action.pText));
    s_vText(pBitmap, u32Slot, x(s_nWidth(pFont, aText)), y, pFont, aText);
    return true;
  };

  // The left text starts 12 pixels in, at cy − 32. The left icon sits 5 pixels in and is centred
  // vertically on cy.
  text(
      parameters->left, [&](S32) { return anchor.x + 12; }, cy - 32);
  if (const ICON* p = icon(parameters->left, KEY_LEFT))
    s_vIcon(pBitmap, p, anchor.x + 5, cy - s_nIconHeight(p) / 2);

  text(
      parameters->right, [&](S32 w) { return anchor.x + W - 12 - w; }, cy - 32);
  if (const ICON* p = icon(parameters->right, KEY_RIGHT)) {
    s_vIcon(pBitmap, p, anchor.x + W - 5 - s_nIconWidth(p), cy - s_nIconHeight(p) / 2);
  }

  // The top icon is centred on cx at cy + 59, and the top text at cy + 28. The lower text is at cy
  // − 44 and the lower icon at cy − 59.
  if (const ICON* p = icon(parameters->top, KEY_TOP)) {
    s_vIcon(pBitmap, p, s_nCentred(cx, s_nIconWidth(p)), cy + 59 - s_nIconHeight(p) / 2);
  }
  const bool bTopText = text(
      parameters->top, [&](S32 w) { return s_nCentred(cx, w); }, cy + 28);

  const bool bLowerText = text(
      parameters->lower, [&](S32 w) { return s_nCentred(cx, w); }, cy - 44);
  if (const ICON* p = icon(parameters->lower, KEY_LOWER)) {
    s_vIcon(pBitmap, p, s_nCentred(cx, s_nIconWidth(p)), cy - 59 - s_nIconHeight(p) / 2);
  }

  const bool bUpDownText = bTopText || bLowerText;
  auto dividers = [&] {
    s_vLine(pBitmap, SLOT_SEPARATOR, cx - 45, cy - 62, cx - 45, cy + 62);
    s_vLine(pBitmap, SLOT_SEPARATOR, cx + 45, cy - 62, cx + 45, cy + 62);
  };
  // Without a title, nothing is drawn in the centre, and the dividers appear only when neither the
  // top nor the lower action has text.
  if (parameters->pTitle == nullptr) {
    if (!bUpDownText) dividers();
    return;
  }
  // An icon takes precedence over the numeric display.
  if (parameters->pIcon != nullptr) {
    const ICON* p = parameters->pIcon;
    s_vIcon(pBitmap, p, s_nCentred(cx, s_nIconWidth(p)), cy + 14 - s_nIconHeight(p) / 2);
  } else if (parameters->bDisplayNumeric) {
    char aNumber[U_MENU_PRECISION_BUFFER] = {};
    // The value is read as a float and shown with one decimal. The output is limited to half the
    // buffer so that widening fits.
    std::snprintf(aNumber, sizeof aNumber / 2, "%.1f", static_cast<double>(dbValue.fVal));
    U_WSTRING_vReplaceNarrowWithWide(aNumber);
    U_MENU_vCopyText(aText, sizeof aText, aNumber);
    const FONT_DEF* pNumberFont = s_pBold38();
    const S32 nNumber = s_nWidth(pNumberFont, aText);
    // Without a unit, the number is drawn at cy. With one, the unit goes at cy − 11 in the small
    // bold face and the number moves to cy + 3.
    if (parameters->eUnitType == U_NONE) {
      s_vText(pBitmap, u32Slot, s_nCentred(cx, nNumber), cy, pNumberFont, aText);
    } else {
      char aUnit[LONG_TEXT];
      U_MENU_vCopyText(aUnit, sizeof aUnit,
                       H_DATABASE_pcUnitsString(parameters->eUnitType, nCurrentLanguage()));
      s_vText(pBitmap, u32Slot, s_nCentred(cx, s_nWidth(s_pBold9(), aUnit)), cy - 11, s_pBold9(), aUnit);
      s_vText(pBitmap, u32Slot, s_nCentred(cx, nNumber), cy + 3, pNumberFont, aText);
    }
  }
  U_MENU_vCopyText(aText, sizeof aText, s_pText(parameters->pTitle));
  // With top or lower text, the title is drawn in the 26-point face at cy − 11 with no dividers.
  // Otherwise it uses the 17-point face at cy − 32 and adds the dividers.
  if (bUpDownText) {
    s_vText(pBitmap, u32Slot, s_nCentred(cx, s_nWidth(s_pRegular26(), aText)), cy - 11, s_pRegular26(),
            aText);
  } else {
    s_vText(pBitmap, u32Slot, s_nCentred(cx, s_nWidth(pFont, aText)), cy - 32, pFont, aText);
    dividers();
  }
}

// For left and right arrows the size is the height, and for up and down arrows it is the width.
// Even sizes are drawn one smaller.
void U_MENU_vDrawArrowLeft(BITMAP* pBitmap, POINT anchor, U32 arrowHeight, COLOR color) {
  s_vArrow(pBitmap, anchor, arrowHeight, color, Direction::LEFT);
}

void U_MENU_vDrawArrowRight(BITMAP* pBitmap, POINT anchor, U32 arrowHeight, COLOR color) {
  s_vArrow(pBitmap, anchor, arrowHeight, color, Direction::RIGHT);
}

void U_MENU_vDrawArrowUp(BITMAP* pBitmap, POINT anchor, U32 arrowWidth, COLOR color) {
  s_vArrow(pBitmap, anchor, arrowWidth, color, Direction::UP);
}

void U_MENU_vDrawArrowDown(BITMAP* pBitmap, POINT anchor, U32 arrowWidth, COLOR color) {
  s_vArrow(pBitmap, anchor, arrowWidth, color, Direction::DOWN);
}

void U_MENU_vPrecisionFormat(char* endString, float value, U8 precision) {
  static constexpr const char* apFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
  // Precisions above 3 are clamped to 3 decimals. For example, 3.14159 with precision 2 gives
  // "3.14".
  const char* pFormat = apFormats[precision < 3 ? precision : 3];
  // Half the buffer: the wide form takes twice the text and its end.
  std::snprintf(endString, U_MENU_PRECISION_BUFFER / 2, pFormat, static_cast<double>(value));
  U_WSTRING_vReplaceNarrowWithWide(endString);
}
