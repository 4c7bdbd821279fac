// The data-box overlays: with the readout option at the overlay, a short
// stack of large outlined digits drawn straight onto the picture at the left
// edge of the sonar, chart, radar and ice-fishing views, and the rule that
// picks the digits' colour and outline from the view and its palette.
// Runs in the view task; keeps no state, everything is fetched per call.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "instruments/t_nav_infobox.h"
#include "lang/lang.h"
#include "nav/astro/astro.h"
#include "nav/t_nav.h"

namespace {

constexpr U32 kSlotBlack = 32;
constexpr U32 kSlotWhite = 35;
constexpr S32 kLeft = 10;  // every line begins here
// A value text of at most 15 characters, and its wide form in 32 bytes.
constexpr size_t kNarrowValue = T_INFO_VALUE_MAX_BYTES / 2;

const U8* s_pu8(const char* p) { return reinterpret_cast<const U8*>(p); }

bool s_bIn(S32 v, std::initializer_list<S32> views) {
  return std::find(views.begin(), views.end(), v) != views.end();
}

U32 s_u32Fetch(FOURCHARID id, U32 u32Default) {
  U32 u32 = u32Default;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}

// The views whose picture behind the digits is a 2D sonar picture, a side
// or down imaging picture, or the radar.
bool s_b2DSonarView(S32 v) { return s_bIn(v, {21, 26, 29, 31, 32, 33, 36, 39, 50, 61, 62, 64, 67}); }
bool s_bSideImagingView(S32 v) { return s_bIn(v, {24, 38, 48, 49}); }
bool s_bDownImagingView(S32 v) { return s_bIn(v, {28, 57}); }
constexpr S32 kRadarView = RADAR_VIEW_PRIORITY;

// The ice overlay's sonar-picture views: those in which the common layer
// draws the sonar overlay.
bool s_bSonarPictureView(S32 v) {
  return s_bIn(v, {21, 22, 24, 28, 29, 30, 32, 33, 38, 39, 40, 48, 49, 50, 57, 61, 62, 63, 64, 67});
}

// One overlay call: where the next line goes and how it is drawn.
struct OVERLAY {
  BITMAP* pBitmap;
  LAYER_ID eView;
  COLOR digit, outline;
  DIGITS_FORMAT eFormat;
  U32 nLang;
  S32 y;
};

OVERLAY s_overlay(BITMAP* pBitmap, LAYER_ID eView, S32 y) {
  U32 u32Outline = kSlotWhite;
  const U32 u32Digit = T_INFO_u32GetDataBoxOverlayColor(eView, &u32Outline);
  U32 u32Format = s_u32Fetch(DBID_SFMT, SMALL_TENTHS);
  if (u32Format != LARGE_TENTHS && u32Format != NO_TENTHS) u32Format = SMALL_TENTHS;
  return OVERLAY{pBitmap,
                 eView,
                 gCOLOR_pcolColorTable[u32Digit],
                 gCOLOR_pcolColorTable[u32Outline],
                 static_cast<DIGITS_FORMAT>(u32Format),
                 nCurrentLanguage() < 27 ? nCurrentLanguage() : 0,
                 y};
}

void s_vPut(const OVERLAY& o, POINT* pAt, const FONT_DEF* pFont, const char* pText) {
  G_STRING_vPutWithOutline(o.pBitmap, o.digit, pAt, pFont, s_pu8(pText), o.outline);
}

// An 8-bit text drawn in the current form (wide in the wide languages).
void s_vPutNarrow(const OVERLAY& o, POINT* pAt, const FONT_DEF* pFont, const char* zText) {
  char acText[T_INFO_VALUE_BUFFER] = {};
  U_WSTRING_vAscii2Unicode(acText, zText, T_INFO_VALUE_MAX_BYTES, FALSE);
  s_vPut(o, pAt, pFont, acText);
}

// A number in a fixed buffer: one that is not finite or whose text would
// not fit shows "---", as the boxes do.
void s_vPrint(char (&acOut)[kNarrowValue], const char* zFormat, double dValue) {
  const int n = std::isfinite(dValue) ? std::snprintf(acOut, sizeof acOut, zFormat, dValue) : -1;
  if (n < 0 || static_cast<size_t>(n) >= sizeof acOut) std::snprintf(acOut, sizeof acOut, "---");
}

// A numeric line: the integer part in the value font, the part from the
// point on as the digits format says, the units in the 21 font.
void s_vNumberLine(const OVERLAY& o, const char* zNarrowValue, const FONT_DEF* pValueFont,
                   const char* pUnits) {
  char acText[T_INFO_VALUE_BUFFER] = {};
  U_WSTRING_vAscii2Unicode(acText, zNarrowValue, T_INFO_VALUE_MAX_BYTES, FALSE);
  char acInteger[T_INFO_VALUE_BUFFER] = {};
  const char* pPoint = U_WSTRING_pw_strchr(acText, '.');
  const size_t nInteger = pPoint != nullptr ? static_cast<size_t>(pPoint - acText) : sizeof acText;
  std::memcpy(acInteger, acText, std::min(nInteger, sizeof acInteger - 2));
  POINT at{kLeft, o.y};
  s_vPut(o, &at, pValueFont, acInteger);
  if (pPoint != nullptr && o.eFormat != NO_TENTHS) {
    s_vPut(o, &at, o.eFormat == LARGE_TENTHS ? pValueFont : T_INFO_pBoldFont(32), pPoint);
  }
  s_vPut(o, &at, T_INFO_pBoldFont(21), pUnits);
}

// The live value a choice names ("BDEP" names "IDEP"), when it is valid.
bool s_bChoiceValue(FOURCHARID fcidChoice, DB_DATA_TYPE* pValue) {
  U32 u32Live = 0;
  if (!H_DATABASE_bFetchU32(fcidChoice, &u32Live, nullptr, nullptr) || u32Live == 0) return false;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetch(u32Live, pValue, &bValid, nullptr) && bValid;
}

bool s_bChoiceFloat(FOURCHARID fcidChoice, float* pf) {
  DB_DATA_TYPE value{};
  if (!s_bChoiceValue(fcidChoice, &value)) return false;
  *pf = value.fVal;
  return true;
}

// --- the lines -------------------------------------------------------------------------

// Each returns whether it drew, so that the caller moves on by its step.

bool s_bDepthLine(const OVERLAY& o) {
  float f = 0.0f;
  if (!s_bChoiceFloat(DBID_BDEP, &f)) return false;
  const U32 u32Units = s_u32Fetch(DBID_SUDP, U_FEET);
  // Room for the wide form and its zero unit.
  char acFeet[8] = {};
  U_WSTRING_vAscii2Unicode(acFeet, "ft", sizeof acFeet - 2, FALSE);
  UNIT_TYPE eUnits = U_METRES;
  const char* pUnits = m[o.nLang];
  if (u32Units == U_FEET) {
    eUnits = U_FEET, pUnits = acFeet;
  } else if (u32Units == U_FATHOMS) {
    eUnits = U_FATHOMS, pUnits = (o.eView == kRadarView ? Fathoms : fthm)[o.nLang];
  }
  char acValue[kNarrowValue] = {};
  s_vPrint(acValue, "%0.1f", dConvertFromInternal(f, D_DEPTH, eUnits));
  s_vNumberLine(o, acValue, T_INFO_pBoldFont(62), pUnits);
  return true;
}

bool s_bSpeedLine(const OVERLAY& o) {
  float f = 0.0f;
  if (!s_bChoiceFloat(DBID_BSPD, &f)) return false;
  const U32 u32Units = s_u32Fetch(DBID_SUSP, U_MPH);
  const UNIT_TYPE eUnits = u32Units == U_KNOTS ? U_KNOTS : u32Units == U_KPH ? U_KPH : U_MPH;
  const LANGUAGE_TEXT pUnits = eUnits == U_KNOTS ? kts_LC : eUnits == U_KPH ? kph_LC : mph_LC;
  char acValue[kNarrowValue] = {};
  s_vPrint(acValue, "%0.1f", dConvertFromInternal(f, D_SPEED, eUnits));
  s_vNumberLine(o, acValue, T_INFO_pBoldFont(44), pUnits[o.nLang]);
  return true;
}

bool s_bTemperatureLine(const OVERLAY& o) {
  float f = 0.0f;
  if (!s_bChoiceFloat(DBID_BTMP, &f)) return false;
  const bool bFahrenheit = s_u32Fetch(DBID_SUTE, U_CELSIUS) == U_FAHRENHEIT;
  char acValue[kNarrowValue] = {};
  s_vPrint(acValue, "%0.1f", dConvertFromInternal(f, D_TEMPERATURE, bFahrenheit ? U_FAHRENHEIT : U_CELSIUS));
  s_vNumberLine(o, acValue, T_INFO_pBoldFont(44), (bFahrenheit ? Degrees_F : Degrees_C)[o.nLang]);
  return true;
}

bool s_bCourseLine(const OVERLAY& o) {
  float f = 0.0f;
  if (!s_bChoiceFloat(DBID_BHDG, &f)) return false;
  const bool bMagnetic = s_u32Fetch(DBID_SUHD, U_DEG_TRUE) == U_DEG_MAGNETIC;
  char acValue[kNarrowValue] = {};
  float fVariation = 0.0f;
  if (bMagnetic && !H_DATABASE_bFetchFloat(DBID_IMGV, &fVariation, nullptr, nullptr)) {
    std::snprintf(acValue, sizeof acValue, "---");
  } else {
    // A heading of 359.5 and above reads as north, never as 360.
    double d = std::fmod(static_cast<double>(f) + 360.0 - fVariation, 360.0);
    if (d < 0.0) d += 360.0;
    if (d >= 359.5) d = 0.0;
    s_vPrint(acValue, "%0.0f", d);
  }
  s_vNumberLine(o, acValue, T_INFO_pBoldFont(44), (bMagnetic ? Degrees_M : Degrees_T)[o.nLang]);
  return true;
}

bool s_bDistanceLine(const OVERLAY& o) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(DBID_IDTG, &f, &bValid, nullptr) || !bValid) return false;
  const U32 u32Units = s_u32Fetch(DBID_SUDS, U_STAT_MILES);
  const UNIT_TYPE eUnits = u32Units == U_NAUT_MILES ? U_NAUT_MILES : u32Units == U_KM ? U_KM : U_STAT_MILES;
  const LANGUAGE_TEXT pUnits = eUnits == U_NAUT_MILES ? nm : eUnits == U_KM ? km : sm;
  char acValue[kNarrowValue] = {};
  s_vPrint(acValue, "%0.1f", dConvertFromInternal(f, D_DISTANCE, eUnits));
  s_vNumberLine(o, acValue, T_INFO_pBoldFont(44), pUnits[o.nLang]);
  return true;
}

bool s_bTime(time_t* pnTime) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return false;
  *pnTime = static_cast<time_t>(u32Time);
  return true;
}

bool s_bTimeLine(const OVERLAY& o, const FONT_DEF* pFont) {
  time_t nTime = 0;
  if (!s_bTime(&nTime)) return false;
  char acTime[T_INFO_VALUE_BUFFER] = {};
  T_INFO_vFormatTime(nTime, FALSE, FALSE, acTime, nullptr, nullptr);
  POINT at{kLeft, o.y};
  s_vPut(o, &at, pFont, acTime);
  return true;
}

bool s_bBatteryLine(const OVERLAY& o) {
  DB_DATA_TYPE value{};
  if (!s_bChoiceValue(DBID_BBAT, &value)) return false;
  char acValue[kNarrowValue] = {};
  std::snprintf(acValue, sizeof acValue, "%d", static_cast<int>(value.s32Val));
  POINT at{kLeft, o.y};
  s_vPutNarrow(o, &at, T_INFO_pBoldFont(44), acValue);
  s_vPutNarrow(o, &at, T_INFO_pBoldFont(21), "%");
  return true;
}

bool s_bNavigating() {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(DBID_INIP, &u32, &bValid, nullptr) && bValid && u32 != 0;
}

// --- the ice overlay's sun and moon ---------------------------------------------------------

// The local calendar date of a time: the unit's zone and daylight saving,
// when both settings exist.
S32 s_nLocalOffset(bool* pbKnown) {
  S32 s32Zone = 0, s32Dst = 0;
  const bool bZone = H_DATABASE_bFetchS32(DBID_SLTZ, &s32Zone, nullptr, nullptr) != FALSE;
  const bool bDst = H_DATABASE_bFetchS32(DBID_SDST, &s32Dst, nullptr, nullptr) != FALSE;
  if (pbKnown != nullptr) *pbKnown = bZone && bDst;
  if (!bZone || !bDst) return 0;
  return s32Zone * 60 + (s32Dst != 0 ? 3600 : 0);
}

time_t s_nAt(int nYear, int nMonth, int nDay, U32 u32Hour, U32 u32Minute) {
  std::tm t{};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = static_cast<int>(u32Hour);
  t.tm_min = static_cast<int>(u32Minute);
  return timegm(&t);
}

struct SUN {
  double dLat, dLon;
  std::tm date;  // the local date of "IDTM"
  time_t nNow;
  U32 u32RiseHr, u32RiseMin, u32SetHr, u32SetMin, u32NextRiseHr, u32NextRiseMin;
};

bool s_bSunTimes(SUN* pSun) {
  float fLat = 0.0f, fLon = 0.0f;
  if (!H_DATABASE_bFetchFloat(DBID_ILTD, &fLat, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ILND, &fLon, nullptr, nullptr) || !s_bTime(&pSun->nNow)) {
    return false;
  }
  const time_t nLocal = pSun->nNow + s_nLocalOffset(nullptr);
  if (gmtime_r(&nLocal, &pSun->date) == nullptr) return false;
  pSun->dLat = fLat, pSun->dLon = fLon;
  return ASTRO_bGetSunriseSunsetTimes(pSun->dLat, pSun->dLon, static_cast<U32>(pSun->date.tm_year + 1900),
                                      static_cast<U32>(pSun->date.tm_mon + 1),
                                      static_cast<U32>(pSun->date.tm_mday), 0.0, &pSun->u32RiseHr,
                                      &pSun->u32RiseMin, &pSun->u32SetHr, &pSun->u32SetMin,
                                      &pSun->u32NextRiseHr, &pSun->u32NextRiseMin) != FALSE;
}

// The moon line: the next phase's icon (for the four main phases) and its
// date.
bool s_bMoonLine(const OVERLAY& o, const SUN& sun) {
  U32 u32Phase = 0, u32Month = 0, u32Day = 0;
  if (!ASTRO_bGetNextMoonPhase(sun.dLat, sun.dLon, static_cast<U32>(sun.date.tm_year + 1900),
                               static_cast<U32>(sun.date.tm_mon + 1), static_cast<U32>(sun.date.tm_mday), 0.0,
                               &u32Phase, &u32Month, &u32Day)) {
    return false;
  }
  POINT at{kLeft, o.y};
  const ICON* pIcon = u32Phase == 1   ? &CV_Moon_Phase_New
                      : u32Phase == 3 ? &CV_Moon_Phase_First
                      : u32Phase == 5 ? &CV_Moon_Phase_Full
                      : u32Phase == 7 ? &CV_Moon_Phase_Third
                                      : nullptr;
  if (pIcon != nullptr) {
    const POINT corner{at.x, at.y - 2};
    G_ICON_vPut(o.pBitmap, pIcon, &corner);
    at.x += static_cast<S32>(G_ICON_u32GetWidth(pIcon)) + 10;
  }
  char acDate[kNarrowValue] = {};
  std::snprintf(acDate, sizeof acDate, "%02u/%02u", u32Month % 100, u32Day % 100);
  s_vPutNarrow(o, &at, T_INFO_pBoldFont(32), acDate);
  return true;
}

// The sun line: the sunset while the sun is up, else the coming sunrise.
void s_vSunLine(const OVERLAY& o, const SUN& sun) {
  const int nYear = sun.date.tm_year + 1900, nMonth = sun.date.tm_mon + 1, nDay = sun.date.tm_mday;
  U32 u32Day = 0, u32Month = 0, u32Year = 0;
  const bool bTomorrow = ASTRO_bGetDateTomorrow(&u32Day, &u32Month, &u32Year) != FALSE;
  const time_t nRise = s_nAt(nYear, nMonth, nDay, sun.u32RiseHr, sun.u32RiseMin);
  // A sunset in the morning hours of a zone far from the position's own
  // falls on the next day.
  time_t nSet = s_nAt(nYear, nMonth, nDay, sun.u32SetHr, sun.u32SetMin);
  if (sun.u32SetHr <= 11 && bTomorrow) {
    nSet = s_nAt(static_cast<int>(u32Year), static_cast<int>(u32Month), static_cast<int>(u32Day),
                 sun.u32SetHr, sun.u32SetMin);
  }
  time_t nEvent = nRise;
  bool bKnown = true;
  if (sun.nNow > nRise && sun.nNow < nSet) {
    nEvent = nSet;
  } else if (sun.nNow > nSet) {
    bKnown = bTomorrow;
    if (bKnown) {
      nEvent = s_nAt(static_cast<int>(u32Year), static_cast<int>(u32Month), static_cast<int>(u32Day),
                     sun.u32NextRiseHr, sun.u32NextRiseMin);
    }
  }

  POINT at{kLeft, o.y};
  const ICON* pIcon = o.digit == gCOLOR_pcolColorTable[kSlotBlack] ? &CV_Sunrise_Sunset_Icon_Tarsel_9_White
                                                                   : &CV_Sunrise_Sunset_Icon_Tarsel_9;
  const POINT corner{at.x, at.y - 8};
  G_ICON_vPut(o.pBitmap, pIcon, &corner);
  at.x += static_cast<S32>(G_ICON_u32GetWidth(pIcon)) + 10;
  if (!bKnown) {
    s_vPutNarrow(o, &at, T_INFO_pBoldFont(44), "----");
    return;
  }
  char acTime[T_INFO_VALUE_BUFFER] = {};
  T_INFO_vFormatTime(nEvent, FALSE, FALSE, acTime, nullptr, nullptr);
  s_vPut(o, &at, T_INFO_pBoldFont(32), acTime);
  char acSuffix[20] = {};
  bool bZoneKnown = false;
  const time_t nLocal = nEvent + s_nLocalOffset(&bZoneKnown);
  std::tm local{};
  if (bZoneKnown && gmtime_r(&nLocal, &local) != nullptr) IBRF_vAddAmPm(acSuffix, &local);
  s_vPut(o, &at, T_INFO_pBoldFont(21), acSuffix);
}

}  // namespace

U32 T_INFO_u32GetDataBoxOverlayColor(LAYER_ID eView, U32* pu32ColorOutline) {
  bool bInverted = false;
  const S32 v = eView;
  if (s_b2DSonarView(v)) {
    const U32 u32Palette = s_u32Fetch(DBID_SSPL, 0);
    bInverted = (u32Palette >= 8 && u32Palette <= 17) || (u32Palette >= 19 && u32Palette <= 22);
  } else if (s_bSideImagingView(v)) {
    bInverted = s_u32Fetch(DBID_SSSC, 2) != 2;
  } else if (s_bDownImagingView(v)) {
    bInverted = s_u32Fetch(DBID_SDSC, 2) != 2;
  } else if (v == kRadarView) {
    bInverted = true;
  }
  if (pu32ColorOutline != nullptr) *pu32ColorOutline = bInverted ? kSlotBlack : kSlotWhite;
  return bInverted ? kSlotWhite : kSlotBlack;
}

void T_INFO_vDrawSonarDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView) {
  if (T_INFO_eDataBoxOption() == DATA_BOXES_OFF) return;
  S32 y = 12;
  if (T_INFO_bChirpLabelOn()) {
    // Room for the frequency label along the bottom.
    const FONT_DEF* pLabel = T_INFO_pBoldFont(17);
    y = 12 + static_cast<S32>(G_FONTS_u32GetHeight(pLabel)) -
        static_cast<S32>(G_FONTS_u32GetAscenderHeight(pLabel)) + 4;
  }
  OVERLAY o = s_overlay(pBitmap, eView, y);
  if (!s_bIn(eView, {38, 39}) && s_bTimeLine(o, T_INFO_pBoldFont(32))) o.y += 39;
  if (s_bTemperatureLine(o)) o.y += 51;
  if (s_bSpeedLine(o)) o.y += 51;
  s_bDepthLine(o);
}

void T_INFO_vDrawChartDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView) {
  if (T_INFO_eDataBoxOption() == DATA_BOXES_OFF) return;
  const bool bNavigating = s_bNavigating();
  if (eView != kRadarView) {
    OVERLAY o = s_overlay(pBitmap, eView, T_NAV_bIsMyInstrumentView(eView) ? 99 : 13);
    if (!bNavigating && s_bTimeLine(o, T_INFO_pBoldFont(32))) o.y += 40;
    if (bNavigating && s_bDistanceLine(o)) o.y += 52;
    if (s_bCourseLine(o)) o.y += 52;
    if (s_bSpeedLine(o)) o.y += 52;
    s_bDepthLine(o);
    return;
  }
  // The radar view stacks its lines downwards from the top, below the cursor
  // readout while it is shown.
  OVERLAY o = s_overlay(pBitmap, eView, 408);
  if (T_INFO_bFCIDNonZero(DBID_ICAC)) o.y -= 45;
  if (s_bDepthLine(o)) o.y -= 58;
  if (s_bSpeedLine(o)) o.y -= 58;
  if (s_bCourseLine(o)) o.y -= bNavigating ? 59 : 46;
  if (bNavigating && s_bDistanceLine(o)) o.y -= 83;
  if (!bNavigating) s_bTimeLine(o, T_INFO_pBoldFont(32));
}

void T_INFO_vDrawIceDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView) {
  if (T_INFO_eDataBoxOption() == DATA_BOXES_OFF) return;
  const bool bSonarPicture = s_bSonarPictureView(eView);
  S32 y = 13;
  if (bSonarPicture && T_INFO_bChirpLabelOn()) {
    const FONT_DEF* pLabel = T_INFO_pBoldFont(17);
    y = static_cast<S32>(G_FONTS_u32GetHeight(pLabel)) -
        static_cast<S32>(G_FONTS_u32GetAscenderHeight(pLabel)) + 17;
  }
  OVERLAY o = s_overlay(pBitmap, eView, y);
  SUN sun{};
  if (s_bSunTimes(&sun)) {
    if (bSonarPicture && s_bMoonLine(o, sun)) o.y += 40;
    s_vSunLine(o, sun);
    o.y += 40;
  }
  if (s_bTimeLine(o, T_INFO_pBoldFont(44))) o.y += 57;
  if (s_bBatteryLine(o)) o.y += 57;
  s_bDepthLine(o);
}
