// The GPS diagnostic view and the texts of the kind of fix it shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "nav/u_nav.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_private.h"

namespace {

struct FETCHED {
  bool bHave = false;      // the entry exists and has been written
  BOOLEAN bValid = FALSE;  // within its time-out
  U32 u32Value = 0;
};

FETCHED s_fetch(FOURCHARID id) {
  FETCHED f;
  f.bHave = H_DATABASE_bFetchU32(id, &f.u32Value, &f.bValid, nullptr) == TRUE;
  return f;
}

}  // namespace

// Works out the kind of fix shown on the view. A valid "IGSM" with "IPFI" decides alone. Otherwise
// "IPFI" and "GPSC" must both exist and be valid. "IPFI" 0 gives No_Fix and anything but 1 gives
// Enhanced. With 1, "IGSM" 2 or 3 gives Fix_2D or Fix_3D, any other mode gives Unknown. Example:
// IGSM 3, IPFI 1 gives Fix_3D, and IPFI 2 gives Enhanced whatever the mode.
LANGUAGE_TEXT T_NMEA_pFixType(void) {
  const FETCHED mode = s_fetch(DBID_IGSM), fix = s_fetch(DBID_IPFI), compass = s_fetch(DBID_GPSC);
  if (mode.bHave && fix.bHave && mode.bValid) {
    if (!fix.bValid) return No_Fix;
  } else if (!(fix.bHave && compass.bHave && fix.bValid && compass.bValid)) {
    return No_Fix;
  }
  if (fix.u32Value == 0) return No_Fix;
  if (fix.u32Value != 1) return Enhanced;
  if (mode.u32Value == 2) return Fix_2D;
  if (mode.u32Value == 3) return Fix_3D;
  return Unknown;
}

// Gives 1 unless "IGSM" and "IPFI" both exist, are valid, the mode is not 1 and the quality is not
// 0. Past that, a quality other than 1 gives 4, and quality 1 gives the mode when it is 2 or 3,
// else 0.
U32 T_NMEA_pFixTypeEnum(void) {
  const FETCHED mode = s_fetch(DBID_IGSM), fix = s_fetch(DBID_IPFI);
  if (!(mode.bHave && mode.bValid && mode.u32Value != 1 && fix.bHave && fix.bValid && fix.u32Value != 0))
    return 1;
  if (fix.u32Value != 1) return 4;
  return mode.u32Value == 2 || mode.u32Value == 3 ? mode.u32Value : 0;
}

// Maps 0 to No_Fix, 1 to Fix and every other value (2, 3, 4 included) to Enhanced.
LANGUAGE_TEXT T_NMEA_pFixTypeFromEnum(U32 fixEnum) {
  if (fixEnum == 0) return No_Fix;
  return fixEnum == 1 ? Fix : Enhanced;
}

// --- the view -----------------------------------------------------------------------

namespace {

constexpr int kLabelRadius64 = 64;  // the label circle: round(64 sin a) x 41 / 20, about 131 pixels
constexpr int kCollideX = 70;       // two labels nearer than this in x ...
constexpr int kCollideY = 26;       // ... and in y overlap
constexpr int kTitleBand = 38;      // height of the title band
constexpr int kSkyWidth = 421;      // the sky plot's panel
constexpr int kSkyHeight = 286;
constexpr int kSkyBottom = 153;
constexpr int kSkyCentreDx = 211;  // the plot's centre from x0
constexpr int kSkyCentreY = 297;
constexpr int kBarFull = 46;        // pixels of a full signal bar
constexpr int kLeftValueDx = 412;   // the left column's values end here (from x0)
constexpr int kRightLabelDx = 436;  // the right column's labels (from x0)
constexpr int kRightLineEnd = 790;

// Colour slots of the view.
constexpr U32 kSlotBackground = 32;
constexpr U32 kSlotText = 35;
constexpr U32 kSlotFrame = 233;
constexpr U32 kSlotBand = 234;
constexpr U32 kSlotPanel = 239;
constexpr U32 kSlotRing = 236;
// Bar fill, light edge, dark edge: used in the fix, or not.
constexpr U32 kSlotsUsed[3] = {241, 240, 242};
constexpr U32 kSlotsUnused[3] = {236, 243, 238};

// No range check: the slot must lie inside gCOLOR_pcolColorTable.
COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// Nearest integer, halves away from zero, of n / d (d > 0).
S32 s_nRoundDiv(S64 n, S64 d) { return static_cast<S32>(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d)); }

// A label's point relative to the plot's centre.
POINT s_labelPoint(S32 nAngle) {
  // The angle's sine and cosine over 65536 give round(64 sin a) and round(64 cos a), which are
  // then stretched by 41/20. Example: at 90 degrees x is 64 × 41 / 20 = 131 and y is 0; at 0
  // degrees the same 131 lands on y.
  return POINT{s_nRoundDiv(S64{kLabelRadius64} * U_NAV_nIntSin(nAngle), 65536) * 41 / 20,
               s_nRoundDiv(S64{kLabelRadius64} * U_NAV_nIntCos(nAngle), 65536) * 41 / 20};
}

// Labels are treated as colliding only when both their x and y distances are under the limits;
// being far enough apart on either axis is enough to avoid it.
bool s_bCollide(S32 a, S32 b) {
  const POINT pa = s_labelPoint(a), pb = s_labelPoint(b);
  return std::abs(pa.x - pb.x) < kCollideX && std::abs(pa.y - pb.y) < kCollideY;
}

// The label tables: for each label angle the nearest angle clockwise
// (upper) and counter-clockwise (lower) at which a second label no longer
// overlaps it. They follow from the label geometry alone.
struct LABEL_LIMITS {
  S16 s_nLowerLimit[360];
  S16 s_nUpperLimit[360];
  // For each angle a, d grows from 1 until a label at a + d (or a - d) no longer collides, and the
  // result is wrapped into 0-359. If every step collides, d reaches 360 and the limit is a itself.
  // At 0 degrees, x must reach 70: round(64 sin d) of 35 gives 35 × 41 / 20 = 71, so the upper
  // limit lies near 33. At 90 degrees, y must reach 26 (13 × 41 / 20 = 26), so the limit lies near
  // 12.
  LABEL_LIMITS() {
    for (S32 a = 0; a < 360; ++a) {
      S32 d = 1;
      while (d < 360 && s_bCollide(a, a + d)) ++d;
      s_nUpperLimit[a] = static_cast<S16>((a + d) % 360);
      d = 1;
      while (d < 360 && s_bCollide(a, a - d)) ++d;
      s_nLowerLimit[a] = static_cast<S16>(((a - d) % 360 + 360) % 360);
    }
  }
};
// The tables are built once, on the first call, as a function-local static; every later call
// returns the same object.
const LABEL_LIMITS& s_limits() {
  static const LABEL_LIMITS s_Limits;
  return s_Limits;
}

// In the wide languages the Unicode font is used whatever bBold says. Any size other than 19 gets
// the 14-pixel fonts, and size 19 is always bold.
const FONT_DEF* s_pFont(bool bBold, int nSize) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  switch (nSize) {
    case 19:
      return bWide ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
    default:
      if (bWide) return arialuni_size14_font_def_ptr;
      return bBold ? myriad_pro_bold_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
  }
}

const uint8_t* s_text(const char* z) { return reinterpret_cast<const uint8_t*>(z); }

void s_vPut(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  POINT at{x, y};
  G_STRING_vPut(pBitmap, s_color(u32Slot), &at, pFont, s_text(z));
}
S32 s_nWidth(const FONT_DEF* pFont, const char* z) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, s_text(z)));
}
// A text of the current form ending at x.
void s_vPutRight(BITMAP* pBitmap, S32 xRight, S32 y, const FONT_DEF* pFont, const char* z) {
  // The start is xRight less the text's width: a text 40 pixels wide ending at 412 starts at 372.
  s_vPut(pBitmap, kSlotText, xRight - s_nWidth(pFont, z), y, pFont, z);
}
// A number or other 8-bit text in the current form (wide in the wide
// languages).
struct TEXT {
  // The buffer starts zeroed, so the converted text is always terminated.
  char ac[96] = {};
  explicit TEXT(const char* z) { U_WSTRING_vAscii2Unicode(ac, z, 40, FALSE); }
};

// A null text draws nothing; labels use the regular 14-pixel font, not the bold value font.
void s_vLabel(BITMAP* pBitmap, S32 x, S32 y, LANGUAGE_TEXT pText, U32 nLang) {
  if (pText == nullptr) return;
  s_vPut(pBitmap, kSlotText, x, y, s_pFont(false, 14), pText[nLang]);
}

// Two neighbouring rows, y and y + 1, make the double separator.
void s_vDoubleLine(BITMAP* pBitmap, S32 x1, S32 x2, S32 y) {
  for (S32 dy = 0; dy < 2; ++dy) {
    const POINT a{x1, y + dy}, b{x2, y + dy};
    G_LINE_vDraw(pBitmap, s_color(kSlotFrame), &a, &b);
  }
}

// One left of the info origin, but never below 0.
S32 s_nX0() {
  const S32 n = static_cast<S32>(T_INFO_u32XOrigin());
  return n > 0 ? n - 1 : 0;
}

// The same shape as FETCHED, for any entry type: bHave is TRUE only when the fetch succeeded.
template <typename T>
struct ENTRY {
  bool bHave = false;
  BOOLEAN bValid = FALSE;
  T value{};
};
ENTRY<float> s_float(FOURCHARID id) {
  ENTRY<float> e;
  e.bHave = H_DATABASE_bFetchFloat(id, &e.value, &e.bValid, nullptr) == TRUE;
  return e;
}
ENTRY<U32> s_u32(FOURCHARID id) {
  ENTRY<U32> e;
  e.bHave = H_DATABASE_bFetchU32(id, &e.value, &e.bValid, nullptr) == TRUE;
  return e;
}

// One position row: the hemisphere word and the number without its
// letter.
void s_vPositionRow(BITMAP* pBitmap, S32 x0, S32 y, DATA_TYPE eType, double dDegrees, U32 nLang) {
  // The hemisphere comes from the sign alone; a value of exactly 0 counts as north or east.
  const bool bLat = eType == D_POSITION_LAT;
  LANGUAGE_TEXT pWord = bLat ? (dDegrees < 0 ? SOUTH : NORTH) : (dDegrees < 0 ? WEST : EAST);
  s_vLabel(pBitmap, x0 + 10, y, pWord, nLang);
  U32 u32Format = F_DD_MM_MMM;
  // A failed fetch may leave the variable changed, so the default is set again.
  if (!H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr)) u32Format = F_DD_MM_MMM;
  char ac[64] = {};
  U_NAV_vFormatPosition(eType, dDegrees, ac, static_cast<NAV_FORMAT_ENUM>(u32Format), nLang, IPS_SPACE);
  // One character takes two bytes in the wide languages, so skipping nLetter bytes drops exactly
  // the formatted text's first character.
  const size_t nLetter = U_WSTRING_bIsUnicodeLanguage() ? 2 : 1;
  s_vPutRight(pBitmap, x0 + kLeftValueDx, y, s_pFont(true, 14), ac + nLetter);
}

// Clears the bitmap, then draws the outer box and an inner box inset by 2 pixels when data boxes
// are on (1 otherwise). The title band is drawn 40 rows from the top, kTitleBand rows high.
void s_vFrame(BITMAP* pBitmap, S32 x0) {
  G_BMP_vSet(pBitmap, s_color(kSlotBackground));
  const S32 nRight = pBitmap->pixels_wide - 1, nTop = pBitmap->pixels_high - 1;
  const POINT outer{x0, 0};
  G_BOX_vDraw(pBitmap, s_color(kSlotFrame), &outer, static_cast<U32>(nRight - x0 + 1),
              static_cast<U32>(nTop + 1));
  const S32 xInner = x0 + (T_NMEA_u32DataBoxOption() == DATA_BOXES_ON ? 2 : 1);
  const POINT inner{xInner, 1};
  G_BOX_vDraw(pBitmap, s_color(kSlotFrame), &inner, static_cast<U32>(nRight - xInner),
              static_cast<U32>(nTop - 1));
  const POINT band{xInner + 1, pBitmap->pixels_high - 40};
  G_BOX_vDrawFilled(pBitmap, s_color(kSlotBand), &band, static_cast<U32>(nRight - xInner - 2), kTitleBand);
}

void s_vTitle(BITMAP* pBitmap, S32 x0, U32 nLang) {
  const FONT_DEF* pFont = s_pFont(true, 19);
  const char* z = GPS_Diagnostic_View[nLang];
  // The title is centred between x0 and the bitmap's right edge.
  const S32 xMid = (x0 + pBitmap->pixels_wide) / 2;
  s_vPut(pBitmap, kSlotText, xMid - s_nWidth(pFont, z) / 2, 452, pFont, z);
}

// The time is formatted even when "IDTM" is missing (as 0), but it is drawn only when the entry
// exists and is either valid or the blink is in its on phase, so a stale time flashes.
// T_INFO_vFormatTime may change the blink state, and the updated state is used by every row below
// and passed out to the caller.
void s_vLeftColumn(BITMAP* pBitmap, S32 x0, U32 nLang, BOOLEAN* pbBlink) {
  const FONT_DEF* pValue = s_pFont(true, 14);
  const ENTRY<U32> time = s_u32(DBID_IDTM);
  char acTime[48] = {}, acDate[48] = {};
  BOOLEAN bBlink = T_INFO_bBlinkState();
  T_INFO_vFormatTime(static_cast<time_t>(time.value), TRUE, TRUE, acTime, acDate, &bBlink);
  *pbBlink = bBlink;
  s_vLabel(pBitmap, x0 + 10, 9, Time, nLang);
  s_vLabel(pBitmap, x0 + 10, 30, Date, nLang);
  if (time.bHave && (time.bValid || bBlink)) {
    s_vPutRight(pBitmap, x0 + kLeftValueDx, 9, pValue, acTime);
    s_vPutRight(pBitmap, x0 + kLeftValueDx, 30, pValue, acDate);
  }
  s_vDoubleLine(pBitmap, x0 + 2, x0 + 2 + kSkyWidth - 1, 50);
  T_NMEA_vDrawDiagnosticLatLon(pBitmap, bBlink, nLang);
  s_vDoubleLine(pBitmap, x0 + 2, x0 + 2 + kSkyWidth - 1, 100);
  s_vLabel(pBitmap, x0 + 10, 109, Source, nLang);
  const ENTRY<U32> source = s_u32(DBID_CGPS);
  if (source.bHave && (source.bValid || bBlink)) {
    LANGUAGE_TEXT pSource = T_NMEA_pGPSSource();
    if (pSource != nullptr) s_vPutRight(pBitmap, x0 + kLeftValueDx, 109, pValue, pSource[nLang]);
  }
  s_vLabel(pBitmap, x0 + 10, 130, Fix_Type, nLang);
  // The fix type is always drawn, No_Fix included.
  s_vPutRight(pBitmap, x0 + kLeftValueDx, 130, pValue, T_NMEA_pFixType()[nLang]);
}

// Draws a value with its unit text so that both end at xRight.
void s_vValueWithUnit(BITMAP* pBitmap, S32 xRight, S32 y, const char* zValue, const char* zUnit) {
  const FONT_DEF* pValue = s_pFont(true, 14);
  const FONT_DEF* pUnit = s_pFont(false, 14);
  // With no unit the value ends at xRight itself; with one, the value ends where the unit begins.
  const S32 nUnit = zUnit != nullptr ? s_nWidth(pUnit, zUnit) : 0;
  s_vPutRight(pBitmap, xRight - nUnit, y, pValue, TEXT(zValue).ac);
  if (zUnit != nullptr) s_vPut(pBitmap, kSlotText, xRight - nUnit, y, pUnit, zUnit);
}

void s_vRightColumn(BITMAP* pBitmap, S32 x0, U32 nLang, U32 u32Top4, U32 u32Average) {
  const S32 xRight = pBitmap->s32ClipRight - 10;
  for (S32 y : {50, 100, 150, 207, 265, 323, 381})
    s_vDoubleLine(pBitmap, x0 + kRightLabelDx, kRightLineEnd, y);
  const S32 xLabel = x0 + kRightLabelDx;
  s_vLabel(pBitmap, xLabel, 416, HDOP, nLang);
  s_vLabel(pBitmap, xLabel, 358, Est_Pos_Error, nLang);
  s_vLabel(pBitmap, xLabel, 300, Average_CNO, nLang);
  s_vLabel(pBitmap, xLabel, 242, Top_4, nLang);
  s_vLabel(pBitmap, xLabel, 184, Speed, nLang);
  s_vLabel(pBitmap, xLabel, 130, COG, nLang);
  char ac[40];
  const char* zUnit = nullptr;
  // T_NMEA_bCourseText may give "---" with a null unit; s_vValueWithUnit accepts that.
  if (T_NMEA_bCourseText(ac, &zUnit, nLang)) s_vValueWithUnit(pBitmap, xRight, 109, ac, zUnit);
  const ENTRY<float> speed = s_float(DBID_ISPD);
  if (speed.bHave) {
    const UNIT_TYPE eUnit = H_DATABASE_CurrentUnits(D_SPEED);
    // Converted from the internal m/s into the chosen unit, right-aligned in six places with one
    // decimal.
    std::snprintf(ac, sizeof ac, "%6.1f", dConvertFromInternal(speed.value, D_SPEED, eUnit));
    s_vValueWithUnit(pBitmap, xRight, 162, ac, H_DATABASE_pcUnitsString(eUnit, nLang));
  }
  std::snprintf(ac, sizeof ac, "%u", static_cast<unsigned>(u32Top4));
  s_vValueWithUnit(pBitmap, xRight, 219, ac, nullptr);
  std::snprintf(ac, sizeof ac, "%u", static_cast<unsigned>(u32Average));
  s_vValueWithUnit(pBitmap, xRight, 277, ac, nullptr);
  const ENTRY<float> error = s_float(DBID_IEPE);
  if (error.bHave) {
    UNIT_TYPE eUnit = H_DATABASE_CurrentUnits(D_DISTANCE);
    char acError[48] = {};
    T_INFO_vFormatDistance(error.value, &eUnit, acError);
    // The value passes through TEXT in s_vValueWithUnit. In the wide languages it is given the
    // narrowed copy in ac; otherwise it gets the formatted text as it is.
    U_WSTRING_vUnicode2Ascii(ac, acError, sizeof ac - 1, FALSE);
    s_vValueWithUnit(pBitmap, xRight, 335, U_WSTRING_bIsUnicodeLanguage() ? ac : acError,
                     H_DATABASE_pcUnitsString(eUnit, nLang));
  }
  const ENTRY<float> hdop = s_float(DBID_IHDP);
  if (hdop.bHave) {
    std::snprintf(ac, sizeof ac, "%6.2f", static_cast<double>(hdop.value));
    s_vValueWithUnit(pBitmap, xRight, 393, ac, nullptr);
  }
}

// Paints the panel, then three rings each 4 pixels thick (radii base to base + 3), then the four
// compass letters on small band-coloured boxes. Each satellite then gets a thick line from its dot
// to its label point, a dot of radius 10, and an 87 × 25 box. The box holds the satellite number
// in a 35-pixel cell and the SNR bar in a 48 × 15 frame.
void s_vSkyPlot(BITMAP* pBitmap, S32 x0, const SAT_INFO* pList, int n, U32 nLang) {
  (void)nLang;
  const POINT panel{x0 + 2, kSkyBottom};
  G_BOX_vDrawFilled(pBitmap, s_color(kSlotPanel), &panel, kSkyWidth, kSkyHeight);
  const POINT centre{x0 + kSkyCentreDx, kSkyCentreY};
  for (U32 u32Base : {58u, 118u, 178u}) {
    for (U32 i = 0; i < 4; ++i) G_CIRCLE_vDraw(pBitmap, s_color(kSlotRing), &centre, u32Base + i);
  }
  const FONT_DEF* pFont = s_pFont(true, 14);
  struct {
    const char* z;
    S32 dx, dy;
  } const aCompass[] = {{"N", -2, 78}, {"E", 87, -15}, {"S", -2, -101}, {"W", -92, -15}};
  for (const auto& c : aCompass) {
    const TEXT text(c.z);
    const S32 nWidth = s_nWidth(pFont, text.ac);
    const S32 x = centre.x + c.dx, y = centre.y + c.dy;
    const POINT box{x - (nWidth + 6) / 2, y - 4};
    G_BOX_vDrawFilled(pBitmap, s_color(kSlotBand), &box, static_cast<U32>(nWidth + 6), 18);
    s_vPut(pBitmap, kSlotText, x - nWidth / 2, y, pFont, text.ac);
  }
  for (int i = 0; i < n; ++i) {
    const SAT_INFO& sat = pList[i];
    const U32* pSlots = sat.bUsed ? kSlotsUsed : kSlotsUnused;
    const POINT dot = T_NMEA_ptSatelliteDot(centre, sat.nElevation, sat.nAzimuth);
    // The label point comes from the angle chosen by T_NMEA_vPlaceLabels, not from the satellite's
    // azimuth.
    const POINT label{centre.x + s_labelPoint(sat.nAngle).x, centre.y + s_labelPoint(sat.nAngle).y};
    G_LINE_vDrawThick(pBitmap, s_color(pSlots[0]), &dot, &label, 2);
    G_CIRCLE_vDrawFilled(pBitmap, s_color(pSlots[0]), &dot, 10);
    // The box sits round the label point; a flat line meets it a pixel
    // further along.
    const bool bFlat = std::abs(label.x - dot.x) > std::abs(label.y - dot.y);
    const POINT box{label.x - (bFlat ? 43 : 44), label.y - (bFlat ? 13 : 12)};
    G_BOX_vDrawFilled(pBitmap, s_color(kSlotBackground), &box, 87, 25);
    G_BOX_vDraw(pBitmap, s_color(pSlots[1]), &box, 87, 25);
    const POINT cell{box.x, box.y};
    G_BOX_vDraw(pBitmap, s_color(pSlots[2]), &cell, 35, 25);
    char ac[8];
    std::snprintf(ac, sizeof ac, "%d", sat.nSatNum);
    const TEXT number(ac);
    s_vPut(pBitmap, kSlotText, label.x - 21 - s_nWidth(pFont, number.ac) / 2, box.y + 7, pFont, number.ac);
    const S32 nBar = T_NMEA_nSignalBarLength(sat.nSNR);
    const POINT barEdge{box.x + 37, box.y + 5};
    G_BOX_vDraw(pBitmap, s_color(pSlots[2]), &barEdge, kBarFull + 2, 15);
    if (nBar > 0) {
      // The fill starts one pixel inside the bar frame, so a full 46-pixel bar fits within its
      // 48-pixel width.
      const POINT bar{box.x + 38, box.y + 6};
      G_BOX_vDrawFilled(pBitmap, s_color(pSlots[0]), &bar, static_cast<U32>(nBar), 13);
    }
  }
}

}  // namespace

// The distance from the centre in pixels equals 90 less the elevation, so a satellite overhead
// sits on the centre. Halving before rounding and doubling after puts every offset on an even
// pixel. Example: elevation 0, azimuth 90 gives 90 × 65536 / 131072 = 45, doubled to 90 pixels
// right of the centre.
POINT T_NMEA_ptSatelliteDot(POINT centre, S32 nElevation, S32 nAzimuth) {
  const S64 nDistance = 90 - nElevation;
  return POINT{centre.x + s_nRoundDiv(nDistance * U_NAV_nIntSin(nAzimuth), 2 * 65536) * 2,
               centre.y + s_nRoundDiv(nDistance * U_NAV_nIntCos(nAzimuth), 2 * 65536) * 2};
}

// Scales SNR 0-100 onto 0-46 pixels and clamps larger values. Example: 50 gives 23; 127 would give
// 58 and is clamped to 46.
S32 T_NMEA_nSignalBarLength(S32 nSNR) {
  const S32 n = nSNR * kBarFull / 100;
  return n < kBarFull ? n : kBarFull;
}

// The tables are static, so the pointers stay good for the program's lifetime.
void T_NMEA_vGetLabelLimits(const S16** ppLower, const S16** ppUpper) {
  *ppLower = s_limits().s_nLowerLimit;
  *ppUpper = s_limits().s_nUpperLimit;
}

// Reads "IHDG" whether or not it is valid; FALSE only when the entry does not exist. In magnetic
// units the variation is subtracted and the result wrapped: 10 true with variation 15 gives
// fmod(355, 360), shown as "355". "%03.0f" pads small values, so 5 shows as "005".
BOOLEAN T_NMEA_bCourseText(char (&acValue)[40], const char** pzUnit, U32 nLang) {
  const ENTRY<float> course = s_float(DBID_IHDG);
  if (!course.bHave) return FALSE;
  const UNIT_TYPE eUnit = H_DATABASE_CurrentUnits(D_HEADING);
  const ENTRY<float> variation = s_float(DBID_IMGV);
  if (eUnit == U_DEG_MAGNETIC && !variation.bHave) {
    std::snprintf(acValue, sizeof acValue, "---");
    *pzUnit = nullptr;
    return TRUE;
  }
  const float f =
      eUnit == U_DEG_MAGNETIC ? std::fmod(course.value + 360.0f - variation.value, 360.0f) : course.value;
  std::snprintf(acValue, sizeof acValue, "%03.0f", static_cast<double>(f));
  *pzUnit = H_DATABASE_pcUnitsString(eUnit, nLang);
  return TRUE;
}

// Reads channels 1-20 of GPS and then of GLONASS and unpacks each nonzero valid entry. Bits 0-6
// hold the number, 8-14 the elevation, 15-23 the azimuth, 24-30 the SNR and bit 31 marks a
// satellite used in the fix; this is the layout T_NMEA_vParseSatelliteDetails packs. A repeated
// number replaces its earlier entry in place; a new one is inserted so that the list stays in
// rising azimuth.
int T_NMEA_nBuildSatelliteList(SAT_INFO* pList, U32* pu32Top4, U32* pu32Average) {
  int n = 0;
  U32 au32Ratios[T_NMEA_MAX_SATELLITES] = {};
  int nRatios = 0;
  U32 u32Sum = 0;
  for (BOOLEAN bGlonass : {FALSE, TRUE}) {
    for (int nChannel = 1; nChannel <= 20; ++nChannel) {
      const ENTRY<U32> e = s_u32(T_NMEA_fcidSatellite(nChannel, bGlonass));
      if (!e.bHave || !e.bValid || e.value == 0) continue;
      SAT_INFO sat{};
      sat.nSatNum = static_cast<U8>(e.value & 0x7F);
      sat.nElevation = static_cast<U8>((e.value >> 8) & 0x7F);
      sat.nAzimuth = static_cast<U16>((e.value >> 15) & 0x1FF);
      sat.nSNR = static_cast<U8>((e.value >> 24) & 0x7F);
      sat.bUsed = (e.value & 0x80000000u) != 0 ? TRUE : FALSE;
      int i = 0;
      while (i < n && pList[i].nSatNum != sat.nSatNum) ++i;
      if (i < n) {
        pList[i] = sat;
      } else if (n < T_NMEA_MAX_SATELLITES) {
        // The list keeps its first 20 satellites, GPS first; more are not
        // shown and not counted.
        int at = 0;
        while (at < n && pList[at].nAzimuth < sat.nAzimuth) ++at;
        for (int j = n; j > at; --j) pList[j] = pList[j - 1];
        pList[at] = sat;
        ++n;
      } else {
        continue;
      }
      // GPS satellites count toward the averages whenever they have a signal; GLONASS ones only
      // when used in the fix.
      const bool bCounts = bGlonass ? sat.bUsed != FALSE : sat.nSNR > 0;
      if (bCounts && nRatios < T_NMEA_MAX_SATELLITES) {
        au32Ratios[nRatios++] = sat.nSNR;
        u32Sum += sat.nSNR;
      }
    }
  }
  *pu32Average = nRatios > 0 ? ((u32Sum * 10) / static_cast<U32>(nRatios) + 5) / 10 : 0;
  // Top 4 is the rounded mean of the four strongest ratios: 45 + 44 + 42 + 40 = 171, × 5 / 2 =
  // 427, + 5 = 432, / 10 = 43. The average rounds the same way: 40 and 41 give 810 / 2 = 405, + 5,
  // / 10 = 41.
  if (nRatios >= 4) {
    std::sort(au32Ratios, au32Ratios + nRatios, [](U32 a, U32 b) { return a > b; });
    *pu32Top4 = ((au32Ratios[0] + au32Ratios[1] + au32Ratios[2] + au32Ratios[3]) * 5 / 2 + 5) / 10;
  } else {
    *pu32Top4 = 0;
  }
  return n;
}

void T_NMEA_vPlaceLabels(SAT_INFO* pList, int n) {
  if (n <= 0) return;
  // The list is sorted by azimuth, so the labels start evenly spaced in that order: five labels
  // get 0, 72, 144, 216 and 288. Four or fewer are at least 90 degrees apart and stay there.
  for (int i = 0; i < n; ++i) pList[i].nAngle = static_cast<U16>(i * 360 / n);
  if (n <= 4) return;
  const S16* pLower = s_limits().s_nLowerLimit;
  const S16* pUpper = s_limits().s_nUpperLimit;
  auto d = [&](int i) { return S32{U_NAV_nHeadingDiff(pList[i].nAzimuth, pList[i].nAngle)}; };
  auto move = [&](int i, S32 nBy) {
    pList[i].nAngle = U_NAV_nHeadingSum(pList[i].nAngle, static_cast<S16>(nBy));
  };
  auto next = [n](int i) { return (i + 1) % n; };
  auto prev = [n](int i) { return (i + n - 1) % n; };
  // One label drawn towards its satellite, as far as its neighbours allow.
  auto towards = [&](int i) {
    // A positive difference is bounded by the room up to the next label's lower limit, a negative
    // one by the room down to the previous label's upper limit. std::min and std::max keep the
    // step from passing that limit.
    const S32 nWant = d(i);
    if (nWant > 0) {
      const S32 nRoom = U_NAV_nHeadingDiff(static_cast<U16>(pLower[pList[next(i)].nAngle]), pList[i].nAngle);
      move(i, std::min(nWant, nRoom));
    } else if (nWant < 0) {
      const S32 nRoom = U_NAV_nHeadingDiff(static_cast<U16>(pUpper[pList[prev(i)].nAngle]), pList[i].nAngle);
      move(i, std::max(nWant, nRoom));
    }
  };
  // The backward pass and then the forward pass let each label use room that its neighbour has
  // just freed.
  for (int i = n - 1; i >= 0; --i) towards(i);
  for (int i = 0; i < n; ++i) towards(i);
  // Two touching labels pulling against each other share the way.
  for (int i = n - 1; i >= 0; --i) {
    const int j = next(i);
    // Only neighbours that touch are considered: label i sits exactly at label j's lower limit, i
    // wants to move up and j wants to move down. The stronger pull moves its partner by half the
    // difference, bounded by that partner's own room, and the other label follows to the new
    // limit. Example: pulls of 10 and 4 move j by 3, and i follows.
    if (pList[i].nAngle != pLower[pList[j].nAngle]) continue;
    const S32 nThis = d(i);
    const S32 nOther = U_NAV_nHeadingDiff(pList[j].nAngle, pList[j].nAzimuth);
    if (nThis < 0 || nOther < 0) continue;
    if (nThis > nOther + 1) {
      const S32 nRoom = U_NAV_nHeadingDiff(static_cast<U16>(pLower[pList[next(j)].nAngle]), pList[j].nAngle);
      move(j, std::min((nThis - nOther) / 2, nRoom));
      pList[i].nAngle = static_cast<U16>(pLower[pList[j].nAngle]);
    } else if (nOther > nThis + 1) {
      const S32 nRoom = U_NAV_nHeadingDiff(static_cast<U16>(pUpper[pList[prev(i)].nAngle]), pList[i].nAngle);
      move(i, std::max((nThis - nOther) / 2, nRoom));
      pList[j].nAngle = static_cast<U16>(pUpper[pList[i].nAngle]);
    }
  }
  // A last backward pass lets labels freed by the sharing step move on.
  for (int i = n - 1; i >= 0; --i) towards(i);
}

void T_NMEA_vDrawDiagnosticLatLon(BITMAP* pBitmap, BOOLEAN bBlinkStateOn, U32 nLang) {
  const S32 x0 = s_nX0();
  const ENTRY<float> lat = s_float(DBID_ILTD), lon = s_float(DBID_ILND);
  // "ILTD" and "ILND" are the datum-converted degrees; the rows need both entries. A stale value
  // is drawn only in the blink's on phase.
  if (!lat.bHave || !lon.bHave) return;
  if (!(lat.bValid || bBlinkStateOn) || !(lon.bValid || bBlinkStateOn)) return;
  s_vPositionRow(pBitmap, x0, 59, D_POSITION_LON, lon.value, nLang);
  s_vPositionRow(pBitmap, x0, 80, D_POSITION_LAT, lat.value, nLang);
}

// The order matters. The frame clears the bitmap first. The list must be built and its labels
// placed before the sky plot draws them. The right column shows the Top 4 and average values that
// the list build computed.
void T_NMEA_vDrawDiagnosticView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const U32 nLang = nCurrentLanguage();
  const S32 x0 = s_nX0();
  s_vFrame(pBitmap, x0);
  s_vTitle(pBitmap, x0, nLang);
  BOOLEAN bBlink = FALSE;
  s_vLeftColumn(pBitmap, x0, nLang, &bBlink);
  SAT_INFO aList[T_NMEA_MAX_SATELLITES] = {};
  U32 u32Top4 = 0, u32Average = 0;
  const int n = T_NMEA_nBuildSatelliteList(aList, &u32Top4, &u32Average);
  T_NMEA_vPlaceLabels(aList, n);
  s_vSkyPlot(pBitmap, x0, aList, n, nLang);
  s_vRightColumn(pBitmap, x0, nLang, u32Top4, u32Average);
}
