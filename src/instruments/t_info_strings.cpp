// Value formatting: any settings entry as a value text and a units text by
// its DATA_TYPE, times and dates in the user's zone and formats, distances
// and depths with a precision that follows their size.
//
// Values come from sensors and peers: a reading may be huge or not a
// number. Every value text is made in a small local buffer and copied into
// the caller's box buffer within T_INFO_VALUE_MAX_BYTES, its wide form
// included; a number that does not fit is shown as "---".
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"

namespace {

// A narrow value of at most 15 characters widens to 30 bytes and its zero
// unit: exactly the box limit.
constexpr size_t kNarrowValue = T_INFO_VALUE_MAX_BYTES / 2;
// The placeholder text for any value that cannot be shown: a number that is not finite or does not
// fit, a negative time, a missing setting, or an invalid heading reading.
constexpr char kNoValue[] = "---";

// The empty text of both forms (two zero bytes end a wide text).
constexpr char kEmpty[2] = {0, 0};

// True when the current language draws wide two-byte text. Every helper that steps through or ends
// a text uses this to choose a step of one or two bytes and a terminator of one or two zeros.
bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// Prints into the narrow work buffer; a text that does not fit, or a value
// that is not a number, becomes "---".
void s_vPrintNumber(char (&acOut)[kNarrowValue], const char* zFormat, double dValue) {
  // A NaN or an infinity is shown as "---" rather than as "nan" or "inf".
  if (!std::isfinite(dValue)) {
    std::snprintf(acOut, sizeof acOut, "%s", kNoValue);
    return;
  }
  // snprintf returns the length the whole number would need. A result of sizeof acOut or more
  // means the digits were cut, and a cut number would show a wrong value, so it is replaced by
  // "---". For example, 1e20 with "%.0f" needs 21 digits and so prints as "---".
  const int n = std::snprintf(acOut, sizeof acOut, zFormat, dValue);
  if (n < 0 || static_cast<size_t>(n) >= sizeof acOut) std::snprintf(acOut, sizeof acOut, "%s", kNoValue);
}

// The narrow text into the caller's buffer, wide in the wide languages,
// within the box limit.
void s_vStoreValue(char* sValue, const char* zNarrow) {
  // Every computed number and every "---" fallback reaches sValue through this call, bounded by
  // the box limit.
  U_WSTRING_vAscii2Unicode(sValue, zNarrow, T_INFO_VALUE_MAX_BYTES, FALSE);
}

// Copies a text already in the current form, within the box limit, ended.
void s_vStoreFormed(char* sValue, const char* pText) {
  // Wide text is copied one two-byte unit at a time. The copy stops at the first all-zero unit, or
  // when only two bytes of the limit remain. With a limit of 32, the last unit copied sits at
  // bytes 28–29 and the zero unit at 30–31.
  if (s_bWide()) {
    size_t i = 0;
    for (; i + 2 < static_cast<size_t>(T_INFO_VALUE_MAX_BYTES) && (pText[i] != 0 || pText[i + 1] != 0);
         i += 2) {
      sValue[i] = pText[i];
      sValue[i + 1] = pText[i + 1];
    }
    // The terminating zero unit is always written, even when the source was cut.
    sValue[i] = sValue[i + 1] = 0;
  } else {
    // In narrow text, snprintf both cuts the copy and ends it within the box limit.
    std::snprintf(sValue, T_INFO_VALUE_MAX_BYTES, "%s", pText);
  }
}

// The glyph width of the text's first character (wide or narrow).
S32 s_nCharWidth(const FONT_DEF* pFont, const char* pChar, bool bWide) {
  // Builds a one-character text: one byte and a zero, or one two-byte unit and a zero unit. Four
  // bytes are enough for the wide case.
  char ac[4] = {pChar[0], bWide ? pChar[1] : '\0', 0, 0};
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(ac)));
}

S32 s_nTextWidth(const FONT_DEF* pFont, const char* pText) {
  // A missing font or text measures as zero width, so a box without a units font adds nothing to
  // the total.
  if (pFont == nullptr || pText == nullptr) return 0;
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pText)));
}

// Ends a waypoint name before the first character that takes its glyph sum
// beyond nMinWidth pixels.
void s_vCutName(char* sName, const FONT_DEF* pFont, S32 nMinWidth) {
  const bool bWide = s_bWide();
  const size_t step = bWide ? 2 : 1;
  S32 nSum = 0;
  // In wide text the loop continues while either byte of the unit is nonzero, because a single
  // zero byte can be half of a real character.
  for (size_t i = 0; sName[i] != 0 || (bWide && sName[i + 1] != 0); i += step) {
    nSum += s_nCharWidth(pFont, sName + i, bWide);
    // The character whose width first pushes the sum past nMinWidth is replaced by the terminator.
    // For example, with glyphs 8 pixels wide and nMinWidth 20, the sums are 8, 16 and 24, so the
    // name keeps two characters.
    if (nSum > nMinWidth) {
      sName[i] = 0;
      if (bWide) sName[i + 1] = 0;
      return;
    }
  }
}

// The distance rule: precision by size, small distances in a smaller unit,
// never a sign.
void s_vDistanceText(double dMetres, UNIT_TYPE* peUnits, char (&acOut)[kNarrowValue]) {
  // The unit is both input and output: a small distance switches it to a smaller unit, and the
  // caller reads it back to choose the units text.
  const UNIT_TYPE u = *peUnits;
  double a = std::fabs(dConvertFromInternal(dMetres, D_DISTANCE, u));
  // The thresholds sit just below the point where rounding would add a digit. With "%.2f", 9.996
  // would print as "10.00". The 9.995 threshold sends it to "%.1f" instead, which prints "10.0".
  const char* zFormat = a >= 99.95 ? "%.0f" : a < 9.995 ? "%.2f" : "%.1f";
  // Below 0.1 nautical miles the value moves to feet or metres with no decimals: 0.05 × 6076.1 =
  // 303.8, shown as "304". Below 1 km the value becomes metres with two decimals, so 0.5 km prints
  // as "500.00". Below 0.1 in any other distance unit the value moves to feet at 5280 per unit.
  if (u == U_NAUT_MILES_FT && a < 0.1) {
    *peUnits = U_FEET, a *= 6076.1, zFormat = "%.0f";
  } else if (u == U_NAUT_MILES_M && a < 0.1) {
    *peUnits = U_METRES, a *= 1852.0, zFormat = "%.0f";
  } else if (u == U_KM && a < 1.0) {
    *peUnits = U_METRES, a *= 1000.0, zFormat = "%.2f";
  } else if (u != U_NAUT_MILES_FT && u != U_NAUT_MILES_M && u != U_KM && a < 0.1) {
    *peUnits = U_FEET, a *= 5280.0, zFormat = "%.0f";
  }
  s_vPrintNumber(acOut, zFormat, a);
}

// Only these depth units get a decimal, and only below 99.95.
bool s_bUsesTenths(UNIT_TYPE eUnits) { return eUnits == U_METRES || eUnits == U_FEET || eUnits == U_FATHOMS; }

const char* s_pUnits(UNIT_TYPE eUnits, U32 nLang) {
  // U_NONE gives the empty text instead of a database lookup.
  return eUnits == U_NONE ? kEmpty : H_DATABASE_pcUnitsString(eUnits, nLang);
}

}  // namespace

// Returns the pixel width of the value plus its units, or 0 when the entry is not found. In that
// case sValue and *psUnits are left untouched, although *pbDataValid has already been written.
S32 T_INFO_nInfoStrings(char* sValue, const char** psUnits, BOOLEAN* pbDataValid, S32 nMinWidth,
                        FOURCHARID fcid, const FONT_DEF* pValueFont, const FONT_DEF* pUnitsFont,
                        const FONT_DEF* pTenthsFont, DIGITS_FORMAT eDigitsFormat, U32 nLang,
                        S32 nValueStringSize, S32* pnValueWidth, S32* pnUnitsWidth) {
  DB_DATA_TYPE value{};
  DB_ATTRIBUTES attributes{};
  BOOLEAN bValid = FALSE;
  const BOOLEAN bFound = H_DATABASE_bFetch(fcid, &value, &bValid, &attributes);
  if (pbDataValid != nullptr) *pbDataValid = bValid;
  if (!bFound) return 0;
  // The language index is clamped to 0 because the units and suffix tables are indexed by it.
  if (nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) nLang = 0;

  const bool bNoTenths = eDigitsFormat == NO_TENTHS;
  char acText[kNarrowValue] = {};
  const char* pUnits = kEmpty;
  bool bFormed = false;  // sValue already holds the text in the current form
  // The entry's stored DATA_TYPE chooses how the raw value union is read and printed. pUnits stays
  // empty for the types that set no units.
  switch (attributes.DataType) {
    case D_UNKNOWN:
      std::snprintf(acText, sizeof acText, "%u", value.u32Val);
      break;
    case D_TEMPERATURE: {
      const UNIT_TYPE u = H_DATABASE_CurrentUnits(D_TEMPERATURE);
      s_vPrintNumber(acText, bNoTenths ? "%.0f" : "%.1f", dConvertFromInternal(value.fVal, D_TEMPERATURE, u));
      pUnits = s_pUnits(u, nLang);
      break;
    }
    case D_SPEED: {
      const UNIT_TYPE u = H_DATABASE_CurrentUnits(D_SPEED);
      const double d = dConvertFromInternal(value.fVal, D_SPEED, u);
      // Speed keeps a decimal only below 9.95 in magnitude: 9.94 prints as "9.9" and 9.96 as "10".
      s_vPrintNumber(acText, std::fabs(d) >= 9.95 || bNoTenths ? "%.0f" : "%.1f", d);
      pUnits = s_pUnits(u, nLang);
      break;
    }
    case D_DISTANCE: {
      UNIT_TYPE u = H_DATABASE_CurrentUnits(D_DISTANCE);
      s_vDistanceText(value.fVal, &u, acText);
      pUnits = s_pUnits(u, nLang);
      break;
    }
    case D_HEADING: {
      const UNIT_TYPE u = H_DATABASE_CurrentUnits(D_HEADING);
      double d = value.fVal;
      float fVariation = 0.0f;
      // A magnetic heading needs the variation. Without it the value is "---" and no units text is
      // shown.
      if (u == U_DEG_MAGNETIC && !H_DATABASE_bFetchFloat(DBID_IMGV, &fVariation, nullptr, nullptr)) {
        std::snprintf(acText, sizeof acText, "%s", kNoValue);
        break;
      }
      // Magnetic heading is true heading minus variation. Adding 360 keeps the fmod argument
      // positive: 10 true with 15 of variation gives fmod(355, 360) = 355.
      if (u == U_DEG_MAGNETIC) d = std::fmod(d + 360.0 - fVariation, 360.0);
      // Values from 359.5 upward would round to "360", so they are shown as "000".
      if (d >= 359.5) d = 0.0;
      s_vPrintNumber(acText, "%03.0f", d);
      pUnits = s_pUnits(u, nLang);
      break;
    }
    case D_DEPTH: {
      const UNIT_TYPE u = H_DATABASE_CurrentUnits(D_DEPTH);
      const double d = dConvertFromInternal(value.fVal, D_DEPTH, u);
      s_vPrintNumber(acText, s_bUsesTenths(u) && !bNoTenths && d < 99.95 ? "%.1f" : "%.0f", d);
      pUnits = s_pUnits(u, nLang);
      break;
    }
    case D_DATETIME: {
      // The date and time are formatted with wide output allowed, then copied in the current form.
      // bFormed stops the narrow store below from overwriting them.
      char acTime[T_INFO_VALUE_BUFFER] = {};
      T_INFO_vFormatTimeAscii(static_cast<time_t>(value.u32Val), FALSE, FALSE, acTime, nullptr, nullptr,
                              TRUE);
      s_vStoreFormed(sValue, acTime);
      bFormed = true;
      break;
    }
    case D_TIME: {
      const S32 s = value.s32Val;
      // Under an hour the text is minutes:seconds, and from an hour up it is hours:minutes, both
      // with the same pattern. For example, 125 s prints as "2:05" and 3725 s as "1:02".
      if (s < 0) {
        std::snprintf(acText, sizeof acText, "%s", kNoValue);
      } else if (s < 3600) {
        std::snprintf(acText, sizeof acText, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
      } else {
        std::snprintf(acText, sizeof acText, "%d:%02d", static_cast<int>(s / 3600),
                      static_cast<int>(s % 3600 / 60));
      }
      break;
    }
    case D_LONG_TIME: {
      const S32 s = value.s32Val;
      if (s < 0) {
        std::snprintf(acText, sizeof acText, "%s", kNoValue);
      } else {
        // Hours do not wrap at 24: 90000 s prints as "25:00:00", and 3725 s as "01:02:05".
        std::snprintf(acText, sizeof acText, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                      static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
      }
      break;
    }
    case D_PRESSURE: {
      const UNIT_TYPE u = H_DATABASE_CurrentUnits(D_PRESSURE);
      // Pressure keeps a decimal only in inches of mercury.
      s_vPrintNumber(acText, u == U_INCHESHG && !bNoTenths ? "%.1f" : "%.0f",
                     dConvertFromInternal(value.fVal, D_PRESSURE, u));
      pUnits = s_pUnits(u, nLang);
      break;
    }
    case D_VOLTAGE:
      s_vPrintNumber(acText, bNoTenths ? "%.0f" : "%.1f", value.fVal);
      pUnits = V[nLang];
      break;
    case D_POSITION_LAT:
    case D_POSITION_LON: {
      U32 u32Format = 0;
      // A position needs the position-format setting and a finite value. Otherwise it is shown as
      // "---".
      if (!H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr) || !std::isfinite(value.fVal)) {
        std::snprintf(acText, sizeof acText, "%s", kNoValue);
        break;
      }
      // The formatter writes into a 64-byte work buffer. s_vStoreFormed then cuts the result to
      // the box limit.
      char acPosition[64] = {};
      U_NAV_vFormatPosition(attributes.DataType, value.fVal, acPosition,
                            static_cast<NAV_FORMAT_ENUM>(u32Format), nLang, IPS_SPACE);
      s_vStoreFormed(sValue, acPosition);
      bFormed = true;
      break;
    }
    case D_PERCENT:
      std::snprintf(acText, sizeof acText, "%u", value.u32Val);
      pUnits = Percent[nLang];
      break;
    case D_WAYPOINT: {
      char acName[T_INFO_VALUE_BUFFER] = {};
      // With no waypoint the empty text is stored. Otherwise the copy is limited to the smaller of
      // the caller's size and the box limit, so a limit of zero or less leaves the name empty. The
      // name is then cut to nMinWidth pixels in the value font.
      if (value.u32Val != T_NAV_NO_ID) {
        S32 nLimit = nValueStringSize < T_INFO_VALUE_MAX_BYTES ? nValueStringSize : T_INFO_VALUE_MAX_BYTES;
        if (nLimit > 0) T_NAV_vCopyWaypointName(value.u32Val, acName, static_cast<U32>(nLimit));
        s_vCutName(acName, pValueFont, nMinWidth);
      }
      s_vStoreFormed(sValue, acName);
      bFormed = true;
      break;
    }
    case D_FLOAT:
      s_vPrintNumber(acText, "%.2f", value.fVal);
      break;
    case D_SIGNED32:
      std::snprintf(acText, sizeof acText, "%d", static_cast<int>(value.s32Val));
      break;
    case D_FIXED_POINT:
      // A 16.16 fixed-point value: 98304 / 65536 prints as "1.50".
      s_vPrintNumber(acText, "%.2f", value.s32Val / 65536.0);
      break;
    case D_ELEVATION_ANGLE:
      std::snprintf(acText, sizeof acText, "%d", static_cast<int>(value.s32Val));
      pUnits = s_pUnits(U_DEG_GEOMETRIC, nLang);
      break;
    default:
      // Any other type shows its raw 32 bits as eight hex digits.
      std::snprintf(acText, sizeof acText, "%08x", value.u32Val);
      break;
  }
  // An invalid DBID_IHDC reading is forced to "---" whatever its type produced. Resetting bFormed
  // makes the narrow store below write it, and the units text is kept.
  if (fcid == DBID_IHDC && !bValid) {
    std::snprintf(acText, sizeof acText, "%s", kNoValue);
    bFormed = false;
  }
  if (!bFormed) s_vStoreValue(sValue, acText);
  if (psUnits != nullptr) *psUnits = pUnits;

  // The widths as the box lays them out: smaller tenths take the integer
  // part, a '4' of the tenths font and 8 pixels for the point.
  S32 nValueWidth = 0;
  // Only SMALL_TENTHS with a separate tenths font is measured in split parts. Everything else is
  // measured as one text.
  char* pPoint =
      eDigitsFormat == SMALL_TENTHS && pTenthsFont != pValueFont ? U_WSTRING_pw_strchr(sValue, '.') : nullptr;
  if (pPoint != nullptr) {
    char acInteger[T_INFO_VALUE_BUFFER] = {};
    // acInteger is zero-filled, so the bytes before the point end with a terminator in either
    // form. For example, "12.5" is measured as width("12") + width('4') + 8.
    std::memcpy(acInteger, sValue, static_cast<size_t>(pPoint - sValue));
    nValueWidth = s_nTextWidth(pValueFont, acInteger) +
                  static_cast<S32>(G_FONTS_u32GetWidth(pTenthsFont, static_cast<U8>('4'))) + 8;
  } else {
    nValueWidth = s_nTextWidth(pValueFont, sValue);
  }
  const S32 nUnitsWidth = s_nTextWidth(pUnitsFont, pUnits);
  if (pnValueWidth != nullptr) *pnValueWidth = nValueWidth;
  if (pnUnitsWidth != nullptr) *pnUnitsWidth = nUnitsWidth;
  return nValueWidth + nUnitsWidth;
}

void T_INFO_vFormatTimeAscii(time_t nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime,
                             char* sDate, BOOLEAN* pbBlinkStateOn, BOOLEAN bForceUnicode) {
  // The blink state is reported even when the time is 0.
  if (pbBlinkStateOn != nullptr) *pbBlinkStateOn = T_INFO_bBlinkState();
  // Texts are made wide only in a wide language, and there only when the
  // caller draws them as wide text: a wide clock in an 8-bit language would
  // draw as nothing.
  const bool bWide = s_bWide() && bForceUnicode;
  // A zero time gives both outputs as the empty text, which is terminated correctly in either
  // form.
  if (nTime == 0) {
    if (sTime != nullptr) std::memcpy(sTime, kEmpty, sizeof kEmpty);
    if (sDate != nullptr) std::memcpy(sDate, kEmpty, sizeof kEmpty);
    return;
  }
  // The unit's own zone and daylight saving; the calendar fields by UTC so
  // that the host's zone never matters.
  S32 s32Zone = 0, s32Saving = 0;
  const bool bZone = H_DATABASE_bFetchS32(DBID_SLTZ, &s32Zone, nullptr, nullptr) != FALSE;
  const bool bSaving = H_DATABASE_bFetchS32(DBID_SDST, &s32Saving, nullptr, nullptr) != FALSE;
  S64 s64Local = static_cast<S64>(nTime);
  // The offset is applied only when both settings exist. The zone is in minutes: a zone of -300
  // with saving on gives -18000 + 3600 = -14400 seconds.
  if (bZone && bSaving) s64Local += static_cast<S64>(s32Zone) * 60 + (s32Saving != 0 ? 3600 : 0);
  const time_t tLocal = static_cast<time_t>(s64Local);
  struct tm fields {};
  // If gmtime_r fails, all fields are zero rather than left uninitialised.
  if (gmtime_r(&tLocal, &fields) == nullptr) fields = tm{};

  // Stores a narrow text in the form chosen above. The narrow path is bounded by
  // T_INFO_VALUE_BUFFER, so sTime and sDate must hold that many bytes.
  auto store = [bWide](char* pOut, const char* zNarrow) {
    if (bWide) {
      U_WSTRING_vAscii2Unicode(pOut, zNarrow, 0, TRUE);
    } else {
      std::snprintf(pOut, T_INFO_VALUE_BUFFER, "%s", zNarrow);
    }
  };
  if (sTime != nullptr) {
    char ac[T_INFO_VALUE_BUFFER / 2] = {};
    U32 u32Clock = 0;
    if (!H_DATABASE_bFetchU32(DBID_SITF, &u32Clock, nullptr, nullptr)) {
      std::snprintf(ac, sizeof ac, "%s", kNoValue);
      store(sTime, ac);
    } else if (u32Clock == 4) {
      if (bIncludeSeconds) {
        std::snprintf(ac, sizeof ac, "%02d:%02d:%02d", fields.tm_hour, fields.tm_min, fields.tm_sec);
      } else {
        std::snprintf(ac, sizeof ac, "%02d:%02d", fields.tm_hour, fields.tm_min);
      }
      store(sTime, ac);
    } else {
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      const int nHour = fields.tm_hour % 12 == 0 ? 12 : fields.tm_hour % 12;
      const bool bAfternoon = fields.tm_hour >= 12;
      if (bWide) {
        if (bIncludeSeconds) {
          std::snprintf(ac, sizeof ac, "%d:%02d:%02d ", nHour, fields.tm_min, fields.tm_sec);
        } else {
          std::snprintf(ac, sizeof ac, "%d:%02d", nHour, fields.tm_min);
        }
        store(sTime, ac);
        if (bIncludeAMPM) {
          const U32 nLang = nCurrentLanguage();
          // In wide languages the suffix is the translated text, appended with a limit of 8.
          U_WSTRING_vw_strncat(sTime, (bAfternoon ? Time_pm : Time_am)[nLang], 8, TRUE);
        }
      } else {
        // Narrow languages always use the fixed " AM" or " PM", and only when asked.
        const char* zSuffix = !bIncludeAMPM ? "" : bAfternoon ? " PM" : " AM";
        if (bIncludeSeconds) {
          std::snprintf(ac, sizeof ac, "%d:%02d:%02d%s", nHour, fields.tm_min, fields.tm_sec, zSuffix);
        } else {
          std::snprintf(ac, sizeof ac, "%d:%02d%s", nHour, fields.tm_min, zSuffix);
        }
        store(sTime, ac);
      }
    }
  }
  if (sDate != nullptr) {
    char ac[T_INFO_VALUE_BUFFER / 2] = {};
    U32 u32Order = 0;
    // A two-digit year: 2024 gives 24, and 1999 gives -1, which the next line turns into 99.
    const int nYear = (fields.tm_year + 1900 - 2000) % 100;
    const int nYear2 = nYear < 0 ? nYear + 100 : nYear;
    // The date-order setting chooses the layout: 1 is day.month.year, 2 is year.month.day, and any
    // other value is month/day/year. A missing setting gives "---".
    if (!H_DATABASE_bFetchU32(DBID_SIDF, &u32Order, nullptr, nullptr)) {
      std::snprintf(ac, sizeof ac, "%s", kNoValue);
    } else if (u32Order == 1) {
      std::snprintf(ac, sizeof ac, "%02d.%02d.%02d", fields.tm_mday, fields.tm_mon + 1, nYear2);
    } else if (u32Order == 2) {
      std::snprintf(ac, sizeof ac, "%02d.%02d.%02d", nYear2, fields.tm_mon + 1, fields.tm_mday);
    } else {
      std::snprintf(ac, sizeof ac, "%02d/%02d/%02d", fields.tm_mon + 1, fields.tm_mday, nYear2);
    }
    store(sDate, ac);
  }
}

void T_INFO_vFormatTime(time_t nTime, BOOLEAN bIncludeSeconds, BOOLEAN bIncludeAMPM, char* sTime, char* sDate,
                        BOOLEAN* pbBlinkStateOn) {
  // This is the same as the ASCII formatter with wide output allowed.
  T_INFO_vFormatTimeAscii(nTime, bIncludeSeconds, bIncludeAMPM, sTime, sDate, pbBlinkStateOn, TRUE);
}

void T_INFO_vFormatDistance(double dDistance, UNIT_TYPE* punits, char* sValue) {
  char ac[kNarrowValue] = {};
  // The unit pointer is passed through, so the caller receives any switch to feet or metres.
  s_vDistanceText(dDistance, punits, ac);
  s_vStoreValue(sValue, ac);
}

void T_INFO_vFormatDepth(double dDepth, UNIT_TYPE units, char* sValue, BOOLEAN bNoTenths) {
  char ac[kNarrowValue] = {};
  const double d = dConvertFromInternal(dDepth, D_DEPTH, units);
  // This follows the same tenths rule as the D_DEPTH case above, but the unit comes from the
  // caller instead of the database.
  s_vPrintNumber(ac, s_bUsesTenths(units) && !bNoTenths && d < 99.95 ? "%.1f" : "%.0f", d);
  s_vStoreValue(sValue, ac);
}

// pInteger must hold the whole source plus its terminator, because the full text is copied before
// it is cut. *ppTenths points at the '.' inside pSource, not at a copy.
BOOLEAN T_INFO_pSplitTenths(char* pSource, char* pInteger, char** ppTenths, BOOLEAN bKeepDecimal) {
  if (pInteger == nullptr || ppTenths == nullptr) return FALSE;
  const bool bWide = s_bWide();
  const U32 u32Bytes = U_WSTRING_u32w_strlen(pSource, FALSE);
  std::memcpy(pInteger, pSource, u32Bytes);
  pInteger[u32Bytes] = 0;
  if (bWide) pInteger[u32Bytes + 1] = 0;
  char* pPoint = U_WSTRING_pw_strchr(pSource, '.');
  if (pPoint == nullptr) {
    *ppTenths = nullptr;
    return FALSE;
  }
  *ppTenths = pPoint;
  // bKeepDecimal leaves the point in the integer part. "12.5" gives "12." with it and "12"
  // without, and *ppTenths points at ".5" in both cases.
  size_t end = static_cast<size_t>(pPoint - pSource) + (bKeepDecimal ? (bWide ? 2 : 1) : 0);
  pInteger[end] = 0;
  if (bWide) pInteger[end + 1] = 0;
  return TRUE;
}
