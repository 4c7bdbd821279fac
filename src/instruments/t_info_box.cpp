// Info box drawing: the bar of a box in one of the fixed styles, the value
// of one settings entry in large digits with smaller tenths, its units and
// its title, and plain texts. Runs in the view task's thread inside layer
// draw functions; keeps no state of its own.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"

namespace {

// Colour-table slots used by name. IBS_ALWAYS_WHITE_BAR fills with kSlotText, the same slot the
// texts are drawn in.
constexpr U32 kSlotBlack = 32;
constexpr U32 kSlotText = 35;
constexpr U32 kSlotTick = 236;
// A placeholder entry that is never fetched.
constexpr FOURCHARID kPlaceholder = H_DBIDS_Id("INVL");

// The slot is used as an index into the global table as is, so callers pass only this file's fixed
// slots.
COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

const U8* s_pu8(const char* p) { return reinterpret_cast<const U8*>(p); }

// A null font or text measures 0 instead of reaching the library call.
S32 s_nWidth(const FONT_DEF* pFont, const char* pText) {
  if (pFont == nullptr || pText == nullptr) return 0;
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pu8(pText)));
}

// One POINT is reused across consecutive puts, as in s_vPutValue and the units after the value.
// Callers rely on the draw moving the anchor past each text.
void s_vPut(BITMAP* pBitmap, U32 u32Slot, POINT* pAnchor, const FONT_DEF* pFont, const char* pText) {
  G_STRING_vPut(pBitmap, s_color(u32Slot), pAnchor, pFont, s_pu8(pText));
}

// A negative coordinate counts from the right or top edge, once.
void s_vAbsolute(const BITMAP* pBitmap, S32* pnX, S32* pnY) {
  // Example: on a 480-wide bitmap, x = -100 becomes 380. x = -600 stays negative, because only one
  // width is added.
  if (*pnX < 0) *pnX += pBitmap->pixels_wide;
  if (*pnY < 0) *pnY += pBitmap->pixels_high;
}

void s_vVerticalLine(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y0, S32 y1) {
  const POINT a{x, y0}, b{x, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Slot), &a, &b);
}

// u32 starts at the default, so the caller gets the default unless the fetch writes a value. The
// fetch's own result is ignored.
U32 s_u32Fetch(FOURCHARID id, U32 u32Default) {
  U32 u32 = u32Default;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}

// The value starts FALSE, so a setting that cannot be fetched reads as off.
BOOLEAN s_bFetchBoolean(FOURCHARID id) {
  BOOLEAN b = FALSE;
  H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr);
  return b;
}

// The titles of the entries a box names.
struct TITLE {
  FOURCHARID fcid;
  LANGUAGE_TEXT pTitle;
  // Chosen over pTitle only while "SFEF" reads true. Rows with no numbered form hold null.
  LANGUAGE_TEXT pNumbered;  // with "SFEF": the numbered temperature title
};
const std::array<TITLE, 32> kTitles = {{
    {DBID_IDEP, Depth, nullptr},
    {H_DBIDS_Id("IDER"), R_Depth, nullptr},
    {DBID_ITMP, Temp, Temp_1},
    {DBID_ITMT, Temp, Temp_1},
    {DBID_ITMS, Aux_Temp, Temp_2},
    {DBID_IRTP, R_Temp, Temp_3},
    {DBID_IRTS, R_A_Temp, Temp_4},
    {DBID_ISPD, Speed, nullptr},
    {DBID_ISTW, STW, nullptr},
    {DBID_ISOG, SOG, nullptr},
    {DBID_IHDG, COG, nullptr},
    {DBID_IHDC, Heading, nullptr},
    {H_DBIDS_Id("IBRG"), Bearing, nullptr},
    {H_DBIDS_Id("IDTG"), DTG, nullptr},
    {H_DBIDS_Id("IDTF"), DTG, nullptr},
    {H_DBIDS_Id("ITTG"), TTG, nullptr},
    {H_DBIDS_Id("ITTF"), TTG, nullptr},
    {H_DBIDS_Id("IETA"), ETA, nullptr},
    {H_DBIDS_Id("IETF"), ETA, nullptr},
    {DBID_IXTE, XTE, nullptr},
    {H_DBIDS_Id("ISMG"), SMG, nullptr},
    {DBID_IVMG, VMG, nullptr},
    {H_DBIDS_Id("ICMG"), CMG, nullptr},
    {H_DBIDS_Id("ITRK"), TRK, nullptr},
    {H_DBIDS_Id("IDST"), DIST, nullptr},
    {H_DBIDS_Id("ITMO"), Time, nullptr},
    {DBID_ITAW, Timer, nullptr},
    {DBID_IBAT, Battery, nullptr},
    {DBID_IVLT, VLT, nullptr},
    {H_DBIDS_Id("IROL"), Roll, nullptr},
    {H_DBIDS_Id("IPTH"), Pitch, nullptr},
    {0, nullptr, nullptr},
}};

// Titles set flush with the right edge of a column box in the small font.
bool s_bRightAlignedTitle(FOURCHARID fcid) {
  // These ids get their title at x = 156 minus its width in T_INFO_vDrawInfoBoxTitle. The lookup
  // is a linear search.
  static constexpr FOURCHARID kRight[] = {H_DBIDS_Id("IXTE"), H_DBIDS_Id("IDTG"), H_DBIDS_Id("ITTG"),
                                          H_DBIDS_Id("IDST"), H_DBIDS_Id("ICMG"), H_DBIDS_Id("ISMG"),
                                          H_DBIDS_Id("ITRK"), H_DBIDS_Id("ITTF"), H_DBIDS_Id("IETA"),
                                          H_DBIDS_Id("IDTF"), H_DBIDS_Id("IETF")};
  return std::find(std::begin(kRight), std::end(kRight), fcid) != std::end(kRight);
}

// The value text in the value font up to its point and the rest in the
// tenths font, from the anchor on.
void s_vPutValue(BITMAP* pBitmap, POINT* pAnchor, const char* sValue, const FONT_DEF* pValueFont,
                 const FONT_DEF* pTenthsFont) {
  // Splitting is skipped when both fonts are the same. U_WSTRING_pw_strchr finds the point in the
  // narrow or the wide form of the text.
  const char* pPoint = pTenthsFont != pValueFont ? U_WSTRING_pw_strchr(sValue, '.') : nullptr;
  if (pPoint == nullptr) {
    s_vPut(pBitmap, kSlotText, pAnchor, pValueFont, sValue);
    return;
  }
  // The integer part is copied into a zeroed buffer so it stays terminated. Example: "12.5" copies
  // 2 bytes, draws "12", then ".5" continues from the advanced anchor.
  char acInteger[T_INFO_VALUE_BUFFER] = {};
  std::memcpy(acInteger, sValue, static_cast<size_t>(pPoint - sValue));
  s_vPut(pBitmap, kSlotText, pAnchor, pValueFont, acInteger);
  s_vPut(pBitmap, kSlotText, pAnchor, pTenthsFont, pPoint);
}

// Suspended means any justification other than plain left and right: units go below the value and
// the title goes at the left edge. Ticked further excludes the instrumentation left and
// right-no-tick cases.
bool s_bSuspended(INFO_JUSTIFICATION e) { return e != JUSTIFY_LEFT && e != JUSTIFY_RIGHT; }
bool s_bTicked(INFO_JUSTIFICATION e) {
  return s_bSuspended(e) && e != INSTRUMENTATION_JUSTIFY_LEFT && e != INSTRUMENTATION_JUSTIFY_RIGHT_NO_TICK;
}

// A forced format wins. Otherwise the stored "SFMT" setting is used, with SMALL_TENTHS when it
// cannot be fetched.
DIGITS_FORMAT s_eFormat(DIGITS_FORMAT eForce) {
  return eForce != DONT_FORCE ? eForce : static_cast<DIGITS_FORMAT>(s_u32Fetch(DBID_SFMT, SMALL_TENTHS));
}

}  // namespace

// Returns the bold font of a pixel size, or the arialuni font of that size in unicode languages.
// Any size not listed, such as 20, gets the 17 font.
const FONT_DEF* T_INFO_pBoldFont(U32 u32Size) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
#define SH_INFO_FONT(n) \
  case n:               \
    return bWide ? arialuni_size##n##_font_def_ptr : myriad_pro_bold_size##n##_font_def_ptr;
  switch (u32Size) {
    SH_INFO_FONT(9)
    SH_INFO_FONT(12)
    SH_INFO_FONT(14)
    SH_INFO_FONT(16)
    SH_INFO_FONT(17)
    SH_INFO_FONT(19)
    SH_INFO_FONT(21)
    SH_INFO_FONT(26)
    SH_INFO_FONT(32)
    SH_INFO_FONT(38)
    SH_INFO_FONT(44)
    SH_INFO_FONT(57)
    SH_INFO_FONT(62)
    SH_INFO_FONT(71)
    SH_INFO_FONT(76)
    SH_INFO_FONT(100)
    SH_INFO_FONT(133)
    SH_INFO_FONT(161)
    default:
      return bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  }
#undef SH_INFO_FONT
}

void T_INFO_vDrawInfoBar(BITMAP* pBitmap, S32 nBoxWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                         INFO_BOX_STYLE eBoxStyle) {
  // Negative positions are resolved before the one-row growth below, so the growth is applied to
  // the absolute row and not to the offset.
  s_vAbsolute(pBitmap, &nXPosition, &nYPosition);
  // A bar reaches one row below and one above its box, except on row 0.
  if (nYPosition > 0) {
    nYPosition -= 1;
    nHeight += 2;
  }
  // This check comes after the growth. A zero or negative width draws no bar, and the unsigned
  // casts below never see a negative size.
  if (nBoxWidth <= 0 || nHeight <= 0) return;
  const U32 w = static_cast<U32>(nBoxWidth), h = static_cast<U32>(nHeight);
  const POINT p{nXPosition, nYPosition};
  const U8 u8Alpha = T_INFO_u8Alpha();
  // The bordered styles draw an outer rounded outline, two outlines inset by one and two pixels,
  // and a fill inset by three. The inner parts are drawn only when both sides exceed 6, so w - 6
  // and h - 6 stay positive as unsigned values.
  auto bordered = [&](bool bAlpha) {
    G_BOX_vDrawRounded(pBitmap, s_color(130), &p, w, h, 5);
    const POINT p1{p.x + 1, p.y + 1}, p2{p.x + 2, p.y + 2}, p3{p.x + 3, p.y + 3};
    if (w > 6 && h > 6) {
      G_BOX_vDrawRounded(pBitmap, s_color(130), &p1, w - 2, h - 2, 3);
      G_BOX_vDrawRounded(pBitmap, s_color(130), &p2, w - 4, h - 4, 3);
      if (bAlpha) {
        G_BOX_vDrawRoundedFilledAlpha(pBitmap, s_color(128), &p3, w - 6, h - 6, 3, u8Alpha);
      } else {
        G_BOX_vDrawRoundedFilled(pBitmap, s_color(128), &p3, w - 6, h - 6, 3);
      }
    }
  };
  switch (eBoxStyle) {
    case IBS_GRAY_ROUNDED_BORDER:
      bordered(false);
      break;
    case IBS_ALWAYS_BLACK_ROUNDED_BAR:
      G_BOX_vDrawRoundedFilled(pBitmap, s_color(kSlotBlack), &p, w, h, 10);
      break;
    case IBS_DK_GRAY_ROUNDED_BAR:
      G_BOX_vDrawRoundedFilled(pBitmap, s_color(130), &p, w, h, 10);
      break;
    case IBS_LT_GRAY_ROUNDED_BAR:
      G_BOX_vDrawRoundedFilled(pBitmap, s_color(129), &p, w, h, 10);
      break;
    case IBS_WHITE_ROUNDED_BAR:
      G_BOX_vDrawRoundedFilled(pBitmap, s_color(128), &p, w, h, 10);
      break;
    case IBS_BLACK_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(131), &p, w, h);
      break;
    case IBS_RED_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(132), &p, w, h);
      break;
    case IBS_WHITE_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(128), &p, w, h);
      break;
    case IBS_ALWAYS_WHITE_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(kSlotText), &p, w, h);
      break;
    case IBS_SEMITRANSPARENT_TARSEL_DARK_GRAY_BAR:
      G_BOX_vDrawFilledAlpha(pBitmap, s_color(238), &p, w, h, u8Alpha);
      break;
    case IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER:
      bordered(true);
      break;
    case IBS_TARSEL_LIGHT_GRAY_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(236), &p, w, h);
      break;
    case IBS_TARSEL_DARK_GRAY_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(238), &p, w, h);
      break;
    case IBS_TARSEL_CORVANE_YELLOW_BAR:
      G_BOX_vDrawFilled(pBitmap, s_color(241), &p, w, h);
      break;
    // An unknown style draws no bar. T_INFO_nDrawDigitsInfoBox still draws its texts over the
    // spot.
    default:
      break;
  }
}

S32 T_INFO_nDrawDigitsInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                              FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                              const FONT_DEF* pTenthsFont, DIGITS_FORMAT eForceFormat,
                              INFO_BOX_STYLE eBoxStyle, INFO_JUSTIFICATION eJustification, U32 nLang) {
  // With LARGE_TENTHS the tenths font is made the value font, so s_vPutValue draws the text whole.
  // "ITAW" always uses the 44 font, whatever the caller passed.
  const DIGITS_FORMAT eFormat = s_eFormat(eForceFormat);
  if (eFormat == LARGE_TENTHS) pTenthsFont = pValueFont;
  if (fcid == DBID_ITAW) {
    pValueFont = T_INFO_pBoldFont(44);
    if (eFormat == LARGE_TENTHS) pTenthsFont = pValueFont;
  }

  char sValue[T_INFO_VALUE_BUFFER] = {};
  const char* pUnits = "";
  BOOLEAN bValid = TRUE;
  S32 nValueWidth = 0, nUnitsWidth = 0, nWidth = 0;
  // The dash fallback replaces the value with "---" and drops the units. Its width is the dash
  // width, at least 4 and at least nMinWidth.
  auto dashes = [&] {
    U_WSTRING_vAscii2Unicode(sValue, "---", T_INFO_VALUE_MAX_BYTES, FALSE);
    pUnits = "";
    nUnitsWidth = 0;
    nValueWidth = s_nWidth(pValueFont, sValue);
    return std::max({S32{4}, nValueWidth, nMinWidth});
  };
  if (fcid == kPlaceholder) {
    // A placeholder: never fetched, always valid.
    nWidth = dashes();
  } else {
    // T_INFO_nInfoStrings fills the value, the units, the validity and both widths. A result of
    // zero or less returns 0 before any bar is drawn.
    if (T_INFO_nInfoStrings(sValue, &pUnits, &bValid, nMinWidth, fcid, pValueFont, pUnitsFont, pTenthsFont,
                            eFormat, nLang, T_INFO_VALUE_BUFFER, &nValueWidth, &nUnitsWidth) <= 0) {
      return 0;
    }
    const FONT_DEF* pLarge = T_INFO_pBoldFont(62);
    // The retry happens only when the caller's value font is the 62 one. The strings are made
    // again because the widths depend on the font. The retry's result is not checked.
    if (nValueWidth > T_INFO_BOX_WIDTH && pValueFont == pLarge) {
      // Too wide for the column's digits: the next smaller ones.
      pValueFont = T_INFO_pBoldFont(44);
      if (eFormat == LARGE_TENTHS) pTenthsFont = pValueFont;
      T_INFO_nInfoStrings(sValue, &pUnits, &bValid, nMinWidth, fcid, pValueFont, pUnitsFont, pTenthsFont,
                          eFormat, nLang, T_INFO_VALUE_BUFFER, &nValueWidth, &nUnitsWidth);
    }
    // Both settings must read true. If either fetch fails, it reads as FALSE.
    if ((fcid == DBID_IXTE || fcid == DBID_IVMG) && s_bFetchBoolean(DBID_SNCM) &&
        s_bFetchBoolean(DBID_CCNC)) {
      // Continuous navigation past the route's end: no cross track to show.
      nWidth = dashes();
    } else {
      // The value and units widths are not added together, because the units sit below or after
      // the value. Example: units 30, value 50, minimum 40 gives max(34, 50, 40) = 50.
      nWidth = std::max({nUnitsWidth + 4, nValueWidth, nMinWidth});
    }
  }

  // T_INFO_vDrawInfoBar also resolves the position, but the values are already non-negative here,
  // so nothing changes there. The full width is returned even when the value is hidden.
  s_vAbsolute(pBitmap, &nXPosition, &nYPosition);
  T_INFO_vDrawInfoBar(pBitmap, nWidth, nHeight, nXPosition, nYPosition, eBoxStyle);
  // An invalid value blinks over a steady bar.
  if (!bValid && !T_INFO_bBlinkState()) return nWidth;

  const bool bUnits = nUnitsWidth > 0;
  // This default serves the ticked justifications: the value ends 2 pixels inside the right edge.
  // Example: x 10, width 120, value 80 gives x = 48.
  S32 x = nXPosition + nWidth - nValueWidth - 2;
  switch (eJustification) {
    case INSTRUMENTATION_JUSTIFY_LEFT:
      // The value is pulled left far enough to leave the units room beside it on the same row.
      x = nXPosition + nWidth - nValueWidth - (bUnits ? nUnitsWidth + 4 : 0);
      break;
    case INSTRUMENTATION_JUSTIFY_RIGHT_NO_TICK:
      x = nXPosition + nWidth - nValueWidth;
      break;
    case JUSTIFY_LEFT:
      x = nXPosition + 4;
      break;
    case JUSTIFY_RIGHT:
      // Example: x 10, width 120, value 80 and units 20 gives x = 10 + 120 - 80 - 26 = 24.
      x = nXPosition + nWidth - nValueWidth - (bUnits ? nUnitsWidth + 6 : 0);
      break;
    default:
      break;
  }
  POINT anchor{x, nYPosition + 4};
  // The anchor is advanced by the value puts. The non-suspended units below start from where the
  // value ended.
  s_vPutValue(pBitmap, &anchor, sValue, pValueFont, pTenthsFont);

  // Units are always set in the 14 font. pUnitsFont only gives the core height that places the
  // units and title rows.
  const FONT_DEF* pSmall = T_INFO_pBoldFont(14);
  const S32 nUnitsCore = static_cast<S32>(G_FONTS_u32GetCoreHeight(pUnitsFont));
  if (bUnits) {
    if (s_bSuspended(eJustification)) {
      // Suspended units are flush right, 2 pixels in, near the bottom of the box. "STLD" is moved
      // one pixel right.
      const S32 nUnitsX = nXPosition + nWidth - s_nWidth(pSmall, pUnits) - 2 + (fcid == DBID_STLD ? 1 : 0);
      POINT units{nUnitsX, nYPosition + nHeight + 7 - nUnitsCore};
      // The tick is a vertical line two pixels wide and 16 rows tall, 4 to 5 pixels left of the
      // units. It is drawn only for ticked justifications in a box at least T_INFO_BOX_WIDTH - 1
      // wide.
      if (s_bTicked(eJustification) && nWidth > T_INFO_BOX_WIDTH - 1) {
        s_vVerticalLine(pBitmap, kSlotTick, nUnitsX - 4, units.y, units.y + 16);
        s_vVerticalLine(pBitmap, kSlotTick, nUnitsX - 5, units.y, units.y + 16);
      }
      s_vPut(pBitmap, kSlotText, &units, pSmall, pUnits);
    } else {
      // Plain left and right justification put the units 2 pixels after the value, on its own row.
      anchor.x += 2;
      s_vPut(pBitmap, kSlotText, &anchor, pSmall, pUnits);
    }
  }
  // The title row sits above the bottom edge by the units font's core height plus 2.
  const S32 nTitleY = nYPosition + nHeight - 2 - nUnitsCore;
  if (s_bSuspended(eJustification)) {
    POINT title{nXPosition + 4, nTitleY};
    T_INFO_vDrawInfoBoxTitle(pBitmap, &title, fcid, T_INFO_pBoldFont(17), nLang);
  } else {
    // Plain justifications place the title at a fixed offset of 98 in the caller's units font.
    // Suspended ones use the 17 font at the left edge.
    POINT title{nXPosition + 98, nTitleY};
    T_INFO_vDrawInfoBoxTitle(pBitmap, &title, fcid, pUnitsFont, nLang);
  }
  return nWidth;
}

S32 T_INFO_nDrawInfoBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 nXPosition, S32 nYPosition,
                        FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                        INFO_BOX_STYLE eBoxStyle, INFO_JUSTIFICATION eJustification, U32 nLang) {
  // Passing the value font as the tenths font means the value is never split. The format comes
  // from the stored setting.
  return T_INFO_nDrawDigitsInfoBox(pBitmap, nMinWidth, nHeight, nXPosition, nYPosition, fcid, pValueFont,
                                   pUnitsFont, pValueFont, DONT_FORCE, eBoxStyle, eJustification, nLang);
}

S32 T_INFO_nMeasureDigitsInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont,
                                 const FONT_DEF* pUnitsFont, const FONT_DEF* pTenthsFont,
                                 DIGITS_FORMAT eForceFormat, INFO_BOX_STYLE eBoxStyle, U32 nLang) {
  const DIGITS_FORMAT eFormat = s_eFormat(eForceFormat);
  char sValue[T_INFO_VALUE_BUFFER] = {};
  const char* pUnits = "";
  // Only the total width returned by T_INFO_nInfoStrings is used here. No validity or part widths
  // are asked for.
  const S32 n = T_INFO_nInfoStrings(sValue, &pUnits, nullptr, nMinWidth, fcid, pValueFont, pUnitsFont,
                                    eFormat == LARGE_TENTHS ? pValueFont : pTenthsFont, eFormat, nLang,
                                    T_INFO_VALUE_BUFFER, nullptr, nullptr);
  if (n == 0) return 0;
  const bool bBordered =
      eBoxStyle == IBS_GRAY_ROUNDED_BORDER || eBoxStyle == IBS_SEMITRANSPARENT_GRAY_ROUNDED_BORDER;
  // Bordered styles add 13 pixels, others 1. Example: n = 90 with a border gives 103; with
  // nMinWidth 110 the result is 110.
  return std::max(n + (bBordered ? 13 : 1), nMinWidth);
}

S32 T_INFO_nMeasureInfoBox(S32 nMinWidth, FOURCHARID fcid, const FONT_DEF* pValueFont,
                           const FONT_DEF* pUnitsFont, INFO_BOX_STYLE eBoxStyle, U32 nLang) {
  return T_INFO_nMeasureDigitsInfoBox(nMinWidth, fcid, pValueFont, pUnitsFont, pValueFont, DONT_FORCE,
                                      eBoxStyle, nLang);
}

void T_INFO_vDrawInfoBoxTitle(BITMAP* pBitmap, POINT* ppt, FOURCHARID fcid, const FONT_DEF* pUnitsFont,
                              U32 nLang) {
  // An out-of-range language falls back to index 0 rather than returning, unlike the plain text
  // functions.
  if (nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) nLang = 0;
  const TITLE* pRow = nullptr;
  // The first row with this id and a title wins. The final row has no title, so it never matches,
  // even for id 0.
  for (const TITLE& t : kTitles) {
    if (t.fcid == fcid && t.pTitle != nullptr) {
      pRow = &t;
      break;
    }
  }
  if (pRow == nullptr) return;
  // The numbered titles are used while "SFEF" is on. The fetch happens only for rows that have a
  // numbered title.
  LANGUAGE_TEXT pTitle =
      pRow->pNumbered != nullptr && s_bFetchBoolean(DBID_SFEF) ? pRow->pNumbered : pRow->pTitle;
  const char* pText = pTitle[nLang];
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // Unicode languages always use the arialuni 14 font, whatever font the caller passes.
  const FONT_DEF* pFont = bWide ? arialuni_size14_font_def_ptr : pUnitsFont;
  S32 x = ppt->x, y = ppt->y;
  s_vAbsolute(pBitmap, &x, &y);
  // Only 14-size fonts are repositioned. With any other font the text goes at the given point plus
  // 5 rows.
  if (pFont == arialuni_size14_font_def_ptr || pFont == myriad_pro_bold_size14_font_def_ptr) {
    const S32 nTitle = s_nWidth(pFont, pText);
    if (s_bRightAlignedTitle(fcid)) {
      // These titles end at the fixed column 156, ignoring the x passed in.
      x = 156 - nTitle;
    } else {
      // Centred on a reference 4 pixels wider; "Speed" on the place of "SOG".
      const S32 nReference = (fcid == DBID_ISPD && !bWide ? s_nWidth(pFont, SOG[nLang]) : nTitle) + 4;
      // For most titles the reference is 4 wider, so the shift is 2. Example for Speed: SOG 30
      // wide, Speed 40 wide gives (34 - 40) / 2 = -3, truncated toward zero.
      x += (nReference - nTitle) / 2;
    }
    y += 1;
  }
  // The adjusted point is written back before the 5-row drop, so the caller sees where the title
  // row starts.
  ppt->x = x, ppt->y = y;
  POINT at{x, y + 5};
  s_vPut(pBitmap, kSlotText, &at, pFont, pText);
}

void T_INFO_vDrawText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, LANGUAGE_TEXT pString,
                      const FONT_DEF* pFont, U32 nLang) {
  // A null text or out-of-range language draws nothing.
  if (pString == nullptr || nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) return;
  s_vAbsolute(pBitmap, &nXPosition, &nYPosition);
  POINT at{nXPosition, nYPosition};
  s_vPut(pBitmap, kSlotText, &at, pFont, pString[nLang]);
}

void T_INFO_vDrawInfoTitleText(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, LANGUAGE_TEXT pString,
                               const FONT_DEF* pFont, U32 nLang) {
  if (pString == nullptr || nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) return;
  s_vAbsolute(pBitmap, &nXPosition, &nYPosition);
  // This is the same as T_INFO_vDrawText, but drawn 5 rows lower to match the titles from
  // T_INFO_vDrawInfoBoxTitle.
  POINT at{nXPosition, nYPosition + 5};
  s_vPut(pBitmap, kSlotText, &at, pFont, pString[nLang]);
}

void T_INFO_vDrawTextRight(BITMAP* pBitmap, S32 nXPosition, S32 nYPosition, LANGUAGE_TEXT pString,
                           const FONT_DEF* pFont, U32 nLang) {
  if (pString == nullptr || nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) return;
  s_vAbsolute(pBitmap, &nXPosition, &nYPosition);
  // The text ends at x but never starts left of column 0. Example: x 30 and width 50 puts it at 0.
  POINT at{std::max(S32{0}, nXPosition - s_nWidth(pFont, pString[nLang])), nYPosition};
  s_vPut(pBitmap, 131, &at, pFont, pString[nLang]);
}

void T_INFO_vGetData(FOURCHARID fcid, BOOLEAN* pbDataValid, char* psValue, char* psUnits,
                     const FONT_DEF* pValueFont, const FONT_DEF* pUnitFont, U32 nLang) {
  const char* pUnits = "";
  // The minimum width 1 and the limit 4 are passed to T_INFO_nInfoStrings as they stand. Validity
  // is written through pbDataValid, and psValue receives the value text.
  T_INFO_nInfoStrings(psValue, &pUnits, pbDataValid, 1, fcid, pValueFont, pUnitFont, pValueFont, DONT_FORCE,
                      nLang, 4, nullptr, nullptr);
  // Empty units become two spaces, so callers always get a printable units text.
  if (U_WSTRING_bIsStringNull(pUnits)) {
    U_WSTRING_vAscii2Unicode(psUnits, "  ", 0, FALSE);
    return;
  }
  // At most 20 bytes of units and their end.
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // In wide languages the copy steps by two bytes and ends at a two-byte zero, so psUnits needs
  // room for 20 bytes plus two for the end.
  size_t n = 0;
  while (n < 20 && (pUnits[n] != 0 || (bWide && pUnits[n + 1] != 0))) n += bWide ? 2 : 1;
  std::memcpy(psUnits, pUnits, n);
  psUnits[n] = 0;
  if (bWide) psUnits[n + 1] = 0;
}
