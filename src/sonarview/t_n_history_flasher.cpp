// The ice units' circular flasher: the newest ping of the real-time beam as
// a ring of 1024 coloured positions (the shallowest depth at the top, depth
// growing clockwise), its depth labels, zoomed section and cursor, and the
// readouts around the dial, in the full view 60 and the left panes of 58,
// 59 and 66.
#include "sonarview/t_n_history_flasher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/error.h"
#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_arc.h"
#include "graphics/g_bmp.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "sonar/t_n_process.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "ui/t_view.h"

using namespace t_n_history;

namespace {

// Database ids the readouts read: "SUDP" depth units, "SSTS" transducer, "SSSV" beams for the
// cone, "SSLD" lower range, "SSS2" gain icon, "SSPL" palette, "SSRF" ring style, "SUDS" footprint
// unit, "SITF" and "SIDF" time and date formats, "SLTZ" zone minutes, "SDST" summer-time flag,
// "IBAT" battery charge and "IDTM" seconds for the clock.
constexpr FOURCHARID ID_SUDP = H_DBIDS_Id("SUDP");
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_SSS2 = H_DBIDS_Id("SSS2");
constexpr FOURCHARID ID_SSPL = H_DBIDS_Id("SSPL");
constexpr FOURCHARID ID_SSRF = H_DBIDS_Id("SSRF");
constexpr FOURCHARID ID_SUDS = H_DBIDS_Id("SUDS");
constexpr FOURCHARID ID_SITF = H_DBIDS_Id("SITF");
constexpr FOURCHARID ID_SIDF = H_DBIDS_Id("SIDF");
constexpr FOURCHARID ID_SLTZ = H_DBIDS_Id("SLTZ");
constexpr FOURCHARID ID_SDST = H_DBIDS_Id("SDST");
constexpr FOURCHARID ID_IBAT = H_DBIDS_Id("IBAT");
constexpr FOURCHARID ID_IDTM = H_DBIDS_Id("IDTM");

// drawCursor paints its arc in this colour. T_N_HISTORY_vFlasherSpans gives any ring position
// holding exactly this colour the ring's full width.
constexpr COLOR CURSOR_COLOR = 0xA8EF;
constexpr COLOR ZOOM_TEXT_COLOR = 0xFFE0;
constexpr COLOR BATTERY_GOOD_COLOR = 0x56E1;
// Indexes into gCOLOR_pcolColorTable, read through slot().
constexpr U32 SLOT_WHITE = 35;
constexpr U32 SLOT_RED = 36;
constexpr U32 SLOT_AMBER = 241;
// Below this lower range ("SSLD", metres) the range is automatic.
constexpr float AUTOMATIC_RANGE_BELOW = 0.6096f;
// The "SSTS" value for which the interference-rejection icon is drawn and the cone follows the
// rejection setting.
constexpr U32 ICE_CONE_TRANSDUCER = 27;
// A cone selection that makes the ice transducer report 15 degrees instead of 21.
constexpr U32 SPECTRUM_15_ONLY = 2;
// "SITF" values. Any value other than F_24HOUR gives 12-hour digits, but only F_12HOUR adds the
// AM/PM marker.
constexpr U32 F_12HOUR = 3;
constexpr U32 F_24HOUR = 4;

// The depth-label points of the full view, clockwise from the top; the
// split panes take them 152 pixels further left.
constexpr POINT TICK_POINTS[10] = {{400, 358}, {470, 335}, {518, 275}, {517, 189}, {473, 130},
                                   {400, 107}, {328, 130}, {281, 189}, {282, 275}, {327, 335}};
// The split panes' ring centre stands this far left of the full view's, so each tick point is
// moved by the same amount.
constexpr PIXEL SPLIT_SHIFT = 152;

// Written by T_N_HISTORY_vCircularFlasherSetup and copied once per draw. Both happen under
// RES_S_INFO, so a draw never sees a half-written descriptor.
CIRCULAR_FLASHER_DESCRIPTOR s_FlasherDescriptor{};  // RES_S_INFO

// The view task's own buffers.
U8 s_au8RtsValues[FLASHER_RING_POSITIONS];
// One colour per ring position, filled by T_N_HISTORY_vCategorize from the samples. drawRing reads
// a pixel's colour by its position.
COLOR s_aColorRTSData[FLASHER_RING_POSITIONS];
// The category T_N_HISTORY_vCategorize assigns each position. In the A-scope style
// T_N_HISTORY_vFlasherSpans turns it into a span length.
S32 s_as32FlasherColorRTSIndex[FLASHER_RING_POSITIONS];
// The radial span each position may fill in the A-scope style. It is only filled and read when
// that style is on.
FLASHER_ASCOPE_POSITION s_aValidPosition[FLASHER_RING_POSITIONS];
// The zoomed ring's depth labels and the range and zoom that built them.
float s_afZoomDepthValues[20];
// The key of the cached zoom label table. At -1, no table has been built yet, so the first call
// always fills it.
S32 s_s32ZoomTableUpper = -1;
S32 s_s32ZoomTableLower = -1;
S32 s_s32ZoomTablePos = -1;

// Indexed by the zoom position f.z. drawZoomMarker only reaches it when zoom is on and f.z is at
// most FLASHER_ZOOM_LAST.
const ICON* const s_apZoomArcIconList[11] = {
    &Ice_Flasher_Zoom_Ring_0,   &Ice_Flasher_Zoom_Ring_18,  &Ice_Flasher_Zoom_Ring_36,
    &Ice_Flasher_Zoom_Ring_54,  &Ice_Flasher_Zoom_Ring_72,  &Ice_Flasher_Zoom_Ring_90,
    &Ice_Flasher_Zoom_Ring_108, &Ice_Flasher_Zoom_Ring_126, &Ice_Flasher_Zoom_Ring_144,
    &Ice_Flasher_Zoom_Ring_162, &Ice_Flasher_Zoom_Ring_180};
// Indexed by "SSS2" minus one. drawReadouts draws a gain icon only for values 1 to 20.
const ICON* const s_pGainIconList[20] = {
    &Ice_Flasher_Gain_1,  &Ice_Flasher_Gain_2,  &Ice_Flasher_Gain_3,  &Ice_Flasher_Gain_4,
    &Ice_Flasher_Gain_5,  &Ice_Flasher_Gain_6,  &Ice_Flasher_Gain_7,  &Ice_Flasher_Gain_8,
    &Ice_Flasher_Gain_9,  &Ice_Flasher_Gain_10, &Ice_Flasher_Gain_11, &Ice_Flasher_Gain_12,
    &Ice_Flasher_Gain_13, &Ice_Flasher_Gain_14, &Ice_Flasher_Gain_15, &Ice_Flasher_Gain_16,
    &Ice_Flasher_Gain_17, &Ice_Flasher_Gain_18, &Ice_Flasher_Gain_19, &Ice_Flasher_Gain_20};
// By "SSPL" - 1.
const ICON* const s_pPaletteIconList[22] = {
    &Ice_Flasher_Color_Palette_1,  &Ice_Flasher_Color_Palette_3,  &Ice_Flasher_Color_Palette_5,
    &Ice_Flasher_Color_Palette_7,  &Ice_Flasher_Color_Palette_9,  &Ice_Flasher_Color_Palette_13,
    &Ice_Flasher_Color_Palette_11, &Ice_Flasher_Color_Palette_2,  &Ice_Flasher_Color_Palette_4,
    &Ice_Flasher_Color_Palette_6,  &Ice_Flasher_Color_Palette_8,  &Ice_Flasher_Color_Palette_10,
    &Ice_Flasher_Color_Palette_14, &Ice_Flasher_Color_Palette_12, &Ice_Flasher_Color_Palette_15,
    &Ice_Flasher_Color_Palette_16, &Ice_Flasher_Color_Palette_17, &Ice_Flasher_Color_Palette_18,
    &Ice_Flasher_Color_Palette_19, &Ice_Flasher_Color_Palette_F1, &Ice_Flasher_Color_Palette_F2,
    &Ice_Flasher_Color_Palette_F3};
// Indexed by the rejection setting minus one for settings 1 to 6. Both lists are used only with
// the ice cone transducer.
const ICON* const s_apChirpFull[6] = {&Ice_Flasher_CHIRP_Icon_Full_1, &Ice_Flasher_CHIRP_Icon_Full_2,
                                      &Ice_Flasher_CHIRP_Icon_Full_3, &Ice_Flasher_CHIRP_Icon_Full_4,
                                      &Ice_Flasher_CHIRP_Icon_Full_5, &Ice_Flasher_CHIRP_Icon_Full_6};
const ICON* const s_apChirpHalf[6] = {&Ice_Flasher_CHIRP_Icon_Half_1, &Ice_Flasher_CHIRP_Icon_Half_2,
                                      &Ice_Flasher_CHIRP_Icon_Half_3, &Ice_Flasher_CHIRP_Icon_Half_4,
                                      &Ice_Flasher_CHIRP_Icon_Half_5, &Ice_Flasher_CHIRP_Icon_Half_6};

// The battery icon for a charge: the first whose limit the charge stays below.
struct BATTERY_STEP {
  // Exclusive upper limit of the charge this step covers.
  S32 s32Below;
  // Icon shown for a charge below s32Below and not below the previous step's limit.
  const ICON* pIcon;
};
// Ascending limits, searched first to last. A charge of 0 or below gives Battery_0, 5 gives
// Battery_5, 30 gives Battery_30, and 91 or more matches nothing, so drawBattery keeps
// Battery_100.
const BATTERY_STEP s_aBatterySteps[] = {
    {1, &Ice_Flasher_Battery_0},   {6, &Ice_Flasher_Battery_5},   {11, &Ice_Flasher_Battery_10},
    {16, &Ice_Flasher_Battery_15}, {21, &Ice_Flasher_Battery_20}, {31, &Ice_Flasher_Battery_30},
    {41, &Ice_Flasher_Battery_40}, {51, &Ice_Flasher_Battery_50}, {61, &Ice_Flasher_Battery_60},
    {71, &Ice_Flasher_Battery_70}, {81, &Ice_Flasher_Battery_80}, {91, &Ice_Flasher_Battery_90}};

// --- settings and text -------------------------------------------------------------

bool fetchU32(FOURCHARID id, U32* pValue) {
  // TRUE only when the database returned a value.
  return H_DATABASE_bFetchU32(id, pValue, nullptr, nullptr) != FALSE;
}

// u starts at the default, and that default stands unless the fetch writes a value.
U32 readU32(FOURCHARID id, U32 u32Default) {
  U32 u = u32Default;
  fetchU32(id, &u);
  return u;
}

// Same pattern as readU32 for signed values. The fetch's result is not checked.
S32 readS32(FOURCHARID id, S32 s32Default) {
  S32 s = s32Default;
  H_DATABASE_bFetchS32(id, &s, nullptr, nullptr);
  return s;
}

// The faces of one size: the wide languages' face, the bold and the
// regular narrow faces (none where the readouts use no regular one).
struct FLASHER_FONT {
  // Point size the readouts ask for.
  U32 u32Size;
  // Face used for every request when the language is a Unicode one, bold or not.
  const FONT_DEF* const* ppWide;
  const FONT_DEF* const* ppBold;
  // Null for sizes that only have a bold narrow face. font() then falls back to the bold face.
  const FONT_DEF* const* ppRegular;
};
// Only sizes 14, 16 and 17 carry a regular narrow face.
const FLASHER_FONT s_aFonts[] = {
    {9, &arialuni_size9_font_def_ptr, &myriad_pro_bold_size9_font_def_ptr, nullptr},
    {14, &arialuni_size14_font_def_ptr, &myriad_pro_bold_size14_font_def_ptr,
     &myriad_pro_size14_font_def_ptr},
    {16, &arialuni_size16_font_def_ptr, &myriad_pro_bold_size16_font_def_ptr,
     &myriad_pro_size16_font_def_ptr},
    {17, &arialuni_size17_font_def_ptr, &myriad_pro_bold_size17_font_def_ptr,
     &myriad_pro_size17_font_def_ptr},
    {19, &arialuni_size19_font_def_ptr, &myriad_pro_bold_size19_font_def_ptr, nullptr},
    {21, &arialuni_size21_font_def_ptr, &myriad_pro_bold_size21_font_def_ptr, nullptr},
    {32, &arialuni_size32_font_def_ptr, &myriad_pro_bold_size32_font_def_ptr, nullptr},
    {38, &arialuni_size38_font_def_ptr, &myriad_pro_bold_size38_font_def_ptr, nullptr},
    {62, &arialuni_size62_font_def_ptr, &myriad_pro_bold_size62_font_def_ptr, nullptr},
};

// The face of a size the readouts use, in the current language's family.
const FONT_DEF* font(U32 u32Size, bool bBold) {
  // Linear search by size. The first entry of a matching size decides.
  for (const FLASHER_FONT& f : s_aFonts) {
    if (f.u32Size != u32Size) continue;
    if (U_WSTRING_bIsUnicodeLanguage() != FALSE) return *f.ppWide;
    return *(bBold || f.ppRegular == nullptr ? f.ppBold : f.ppRegular);
  }
  // A size missing from the table takes size 21. Size 21 is in the table, so the recursion ends
  // after one step.
  return font(21, bBold);
}

const FONT_DEF* boldFont(U32 u32Size) { return font(u32Size, true); }
const FONT_DEF* regularFont(U32 u32Size) { return font(u32Size, false); }

// A text of the program in the current language's form.
struct TEXT {
  char a[96];
  // Passes half the buffer less one (47) as the limit, leaving room in the 96 bytes for the wider
  // form and its terminator.
  explicit TEXT(const char* zNarrow) { U_WSTRING_vAscii2Unicode(a, zNarrow, sizeof a / 2 - 1, FALSE); }
  const U8* p() const { return reinterpret_cast<const U8*>(a); }
};

// A LANGUAGE_TEXT is indexed by the current language to pick that language's string.
const U8* lang(LANGUAGE_TEXT pText) { return reinterpret_cast<const U8*>(pText[nCurrentLanguage()]); }

S32 width(const FONT_DEF* pFont, const U8* pText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, pText));
}

COLOR slot(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// Draws at (x, y) and returns the x where the text ended.
S32 put(BITMAP* pBitmap, COLOR color, S32 x, S32 y, const FONT_DEF* pFont, const U8* pText) {
  // G_STRING_vPut moves the anchor as it draws, which gives the end x the callers use to place a
  // unit straight after a value.
  POINT anchor{x, y};
  G_STRING_vPut(pBitmap, color, &anchor, pFont, pText);
  return anchor.x;
}

void icon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  const POINT anchor{x, y};
  G_ICON_vPut(pBitmap, pIcon, &anchor);
}

// The dial's background covers the whole view and is drawn over the ring on
// every frame: each of the two (full and half view) is decoded into screen
// pixels once, when first drawn. Only the flasher's draw, which holds its
// own guard, calls this.
void background(BITMAP* pBitmap, const ICON* pIcon) {
  // One cache slot: the icon it was decoded from and its prepared pixels.
  struct Decoded {
    const ICON* pIcon;
    G_IMAGE32_PREPARED image;
  };
  // Kept through a pointer from new, so the prepared images are never destroyed. The draw guard in
  // T_N_HISTORY_vDrawCircularFlasher serialises access to it.
  static std::array<Decoded, 2>& s_decoded = *new std::array<Decoded, 2>{};
  // Only 32-bit PNG backgrounds are prepared. Any other compression is drawn directly at the
  // origin on every call.
  if (pIcon->eCompression != ICON_PNG_IMAGE32) return icon(pBitmap, pIcon, 0, 0);
  // The first slot serves the icon it already holds or is taken when empty. Otherwise the second
  // slot is used, so a third distinct icon would keep replacing the second slot's image.
  Decoded* d = s_decoded[0].pIcon == pIcon || s_decoded[0].pIcon == nullptr ? &s_decoded[0] : &s_decoded[1];
  // Decoding happens only when the slot holds a different icon, so alternating the full and half
  // backgrounds decodes each one once.
  if (d->pIcon != pIcon) {
    G_IMAGE32_vPrepare(pIcon, &d->image);
    d->pIcon = pIcon;
  }
  const POINT anchor{0, 0};
  G_IMAGE32_vPutPrepared(pBitmap, &d->image, &anchor);
}

// Any unit other than metres and feet is labelled in fathoms.
LANGUAGE_TEXT unitText(U32 u32Unit) {
  if (u32Unit == U_METRES) return m;
  if (u32Unit == U_FEET) return ft;
  return fthm;
}

// Logs the error, resets the unit, and aborts if the reset returns, so callers such as justify
// never fall through.
[[noreturn]] void fatal(int nLine, const char* zText) {
  ERROR_error(__FILE__, nLine, zText);
  U_RESET_vReset(FALSE, FALSE);
  std::abort();
}

// --- what one draw works with --------------------------------------------------------

struct FLASHER_DRAW {
  // A copy of the descriptor, so the draw works without holding RES_S_INFO.
  CIRCULAR_FLASHER_DESCRIPTOR d;
  bool bFull;  // view 60; else a split pane
  // Upper and lower ends of the main window's range in display digits. Labels and readouts are
  // computed from these.
  U32 U;
  U32 D;
  // Sample range of the main window. Its length is what gets compressed onto the ring.
  U32 u32UpperSample;
  U32 u32LowerSample;
  // The real-time beam. Beams above 4 give an empty ring.
  BEAM rtsBeam;
  S8 s8Gain;
  U32 u32Units;
  U32 u32Transducer;
  float fDepth;
  bool bZoom;
  // Zoom position: where the magnified quarter of the range starts, in steps of 7.5 percent of the
  // range.
  U32 z;
};

// --- the ring's samples --------------------------------------------------------------

void fetchSamples(const FLASHER_DRAW& f) {
  // An empty or inverted sample range asks for zero samples rather than wrapping the unsigned
  // difference.
  const U32 u32Samples = f.u32LowerSample > f.u32UpperSample ? f.u32LowerSample - f.u32UpperSample : 0;
  // Beams above 4 get an all-zero ring.
  if (f.rtsBeam > 4) {
    std::memset(s_au8RtsValues, 0, sizeof s_au8RtsValues);
    return;
  }
  // Without zoom the whole sample range is spread over the ring's positions.
  if (!f.bZoom) {
    T_N_PROCESS_vGetRtsDataForDisplay(f.rtsBeam, s_au8RtsValues, f.u32UpperSample, u32Samples,
                                      FLASHER_RING_POSITIONS);
    return;
  }
  // A zoom position past the last keeps the samples of the previous draw.
  if (f.z > FLASHER_ZOOM_LAST) return;
  // In zoom, twice the ring's positions are fetched. T_N_HISTORY_vZoomRingSamples then keeps every
  // sample of the zoomed section and every third sample elsewhere.
  U8 au8All[2 * FLASHER_RING_POSITIONS];
  std::memset(au8All, 0, sizeof au8All);
  T_N_PROCESS_vGetRtsDataForDisplay(f.rtsBeam, au8All, f.u32UpperSample, u32Samples, sizeof au8All);
  T_N_HISTORY_vZoomRingSamples(au8All, f.z, s_au8RtsValues);
}

// --- the ring -------------------------------------------------------------------------

struct RING {
  // Centre, inner radius, width and outer radius (rin + w) in pixels.
  S32 cx, cy;
  U32 rin, w, rout;
  // True in the colour A-scope style, where pixels are limited to pSpans.
  bool bAScope;
  const COLOR* pColors;                   // by position
  const FLASHER_ASCOPE_POSITION* pSpans;  // by position, in the A-scope style
};

// The buffer's rows run downwards while y counts upwards, so y 0 maps to the buffer's last
// full-screen row (pixels_high_full_screen - 1).
COLOR* pixelAt(const BITMAP* pBitmap, S32 x, S32 y) {
  return reinterpret_cast<COLOR*>(pBitmap->pBuffer) +
         static_cast<std::ptrdiff_t>(pBitmap->pixels_high_full_screen - y - 1) *
             pBitmap->__u32PixelWidthOfBuffer +
         x;
}

// cos(k * pi / 512): the angle of ring position k, at 1024 positions per turn, for the 128
// positions of one octant.
const std::array<double, 128>& cosineTable() {
  static const std::array<double, 128> table = [] {
    std::array<double, 128> t{};
    for (U32 k = 0; k < 128; ++k) t[k] = std::cos(static_cast<double>(k) * M_PI / 512.0);
    return t;
  }();
  return table;
}

// In the colour A-scope style a pixel shows only within its position's
// span along the axis the pixel lies nearest to (sign +1 above or right of
// the centre, -1 below or left).
bool withinSpan(const RING& r, U32 u32Pos, S32 s32Coord, S32 s32Centre, double c, int nSign) {
  // The span is radial. Multiplying by the cosine of the position's angle from the pixel's nearer
  // axis projects it onto that axis. For example, at t = 64 (c ≈ 0.92) a span of 182 to 235
  // becomes 167 to 216 pixels from the centre along y.
  const FLASHER_ASCOPE_POSITION& span = r.pSpans[u32Pos];
  if (nSign > 0) {
    return s32Coord >= static_cast<S32>(s32Centre + c * span.u16Inside) &&
           s32Coord <= static_cast<S32>(s32Centre + c * span.u16Outside);
  }
  return s32Coord >= static_cast<S32>(s32Centre - c * span.u16Outside) &&
         s32Coord <= static_cast<S32>(s32Centre - c * span.u16Inside);
}

// No bounds check here. drawRing's opening test guarantees that the whole ring lies inside the
// clip.
void plot(const BITMAP* pBitmap, const RING& r, S32 x, S32 y, U32 u32Pos) {
  *pixelAt(pBitmap, x, y) = r.pColors[u32Pos];
}

// Walks one octant (0 <= x <= y, y upwards from the centre) and mirrors each pixel to the other
// seven. The position for the octant pixel comes from comparing y/x with the tangent table.
void drawRing(const BITMAP* pBitmap, const RING& r) {
  // A ring that does not fit entirely inside the clip is not drawn at all, which keeps plot's
  // unchecked writes inside the bitmap.
  if (r.cx + static_cast<S32>(r.rout) > pBitmap->s32ClipRight ||
      r.cy + static_cast<S32>(r.rout) > pBitmap->s32ClipTop ||
      r.cx - static_cast<S32>(r.rout) < pBitmap->s32ClipLeft ||
      r.cy - static_cast<S32>(r.rout) < pBitmap->s32ClipBottom) {
    return;
  }
  // Entry k is 65536 / tan(k * pi / 512). Comparing it with 65536 * y / x finds the position t
  // whose angle from the vertical the pixel has reached.
  const S32* pTan = T_N_HISTORY_ps32TangentTable();
  const std::array<double, 128>& cosines = cosineTable();
  const S32 rin2 = static_cast<S32>(r.rin * r.rin);
  const S32 rout2 = static_cast<S32>(r.rout * r.rout);
  // Below this row the octant's pixels all lie inside the inner circle, because x <= y gives x*x +
  // y*y <= 2*y*y < rin*rin.
  const S32 yLast = static_cast<S32>(std::sqrt(static_cast<double>(r.rin * r.rin) / 2.0));
  const S32 cx = r.cx;
  const S32 cy = r.cy;
  // The first ring pixel's angle only grows as y falls, so each row's search for t starts from the
  // previous row's value instead of from 0.
  U32 tRow = 0;  // t of the first ring pixel with x > 0 of the previous row
  for (S32 y = static_cast<S32>(r.rout) - 1; y >= yLast; --y) {
    S32 x = 0;
    S32 d2 = y * y;
    // Skip to the first offset on or outside the inner circle.
    while (x <= y && d2 < rin2) {
      // Keeps d2 equal to x*x + y*y without multiplying, since (x+1)^2 = x^2 + 2x + 1.
      d2 += 2 * x + 1;
      ++x;
    }
    bool bFirst = true;
    U32 t = tRow;
    for (; x <= y && d2 <= rout2; d2 += 2 * x + 1, ++x) {
      // Pixels on the axes belong to positions 0, 256, 512 and 768. Their cosine is 1, so the span
      // is compared with y directly.
      if (x == 0) {
        // The axis pixels use their own position's span.
        const auto in = [&](U32 u32Pos) {
          return !r.bAScope || (y >= r.pSpans[u32Pos].u16Inside && y <= r.pSpans[u32Pos].u16Outside);
        };
        if (in(0)) plot(pBitmap, r, cx, cy + y, 0);
        if (in(256)) plot(pBitmap, r, cx + y, cy, 256);
        if (in(512)) plot(pBitmap, r, cx, cy - y, 512);
        if (in(768)) plot(pBitmap, r, cx - y, cy, 768);
        continue;
      }
      // 65536 times the cotangent of the pixel's angle from the vertical. t advances while the
      // next position's angle is not past the pixel's, and stops at 127.
      const S32 q = (y * 65536) / x;
      while (t < 127 && pTan[t + 1] >= q) ++t;
      if (bFirst) {
        tRow = t;
        bFirst = false;
      }
      // The position grows clockwise from the top. The pixel right of the top is t, its mirror
      // left of the top is 1023 - t, and the two below are 511 - t and 511 + t.
      const U32 p0 = t, p1 = 1023 - t, p2 = 511 + t, p3 = 511 - t;
      if (!r.bAScope) {
        plot(pBitmap, r, cx + x, cy + y, p0);
        plot(pBitmap, r, cx - x, cy + y, p1);
        plot(pBitmap, r, cx - x, cy - y, p2);
        plot(pBitmap, r, cx + x, cy - y, p3);
        // On the diagonal, swapping x and y gives the same pixel, so it is plotted once.
        if (x != y) {
          plot(pBitmap, r, cx + y, cy + x, 255 - t);
          plot(pBitmap, r, cx - y, cy + x, 767 + t);
          plot(pBitmap, r, cx - y, cy - x, 767 - t);
          plot(pBitmap, r, cx + y, cy - x, 255 + t);
        }
        continue;
      }
      // For the four mirrors across the diagonal, the axis nearer the pixel is x, so their spans
      // are checked against the x coordinate.
      const double c = cosines[t];
      if (withinSpan(r, p0, cy + y, cy, c, 1)) plot(pBitmap, r, cx + x, cy + y, p0);
      if (withinSpan(r, p1, cy + y, cy, c, 1)) plot(pBitmap, r, cx - x, cy + y, p1);
      if (withinSpan(r, p2, cy - y, cy, c, -1)) plot(pBitmap, r, cx - x, cy - y, p2);
      if (withinSpan(r, p3, cy - y, cy, c, -1)) plot(pBitmap, r, cx + x, cy - y, p3);
      if (x != y) {
        if (withinSpan(r, 255 - t, cx + y, cx, c, 1)) plot(pBitmap, r, cx + y, cy + x, 255 - t);
        if (withinSpan(r, 767 + t, cx - y, cx, c, -1)) plot(pBitmap, r, cx - y, cy + x, 767 + t);
        if (withinSpan(r, 767 - t, cx - y, cx, c, -1)) plot(pBitmap, r, cx - y, cy - x, 767 - t);
        if (withinSpan(r, 255 + t, cx + y, cx, c, 1)) plot(pBitmap, r, cx + y, cy - x, 255 + t);
      }
    }
  }
}

// --- the cursor -------------------------------------------------------------------------

void stepCursor() {
  // Moves the cursor only while it is shown and while key state 1 (toward 0) or 5 (toward 1023)
  // holds.
  if (s_bFlasherCurorOn.load() == FALSE) return;
  const U8 u8Pressed = s_u8FlasherCursorPressed.load();
  if (u8Pressed != 1 && u8Pressed != 5) return;
  const U8 u8Counter = s_u8cursor_counter.load();
  const U16 u16Pos = s_u16FlasherCursorPos.load();
  T_N_HISTORY_CURSOR_STEP step = T_N_HISTORY_sFlasherCursorStep(u16Pos, u8Counter, u8Pressed);
  s_u16FlasherCursorPos.store(step.u16Position);
  s_u8cursor_counter.store(step.u8Counter);
}

void drawCursor(const BITMAP* pBitmap, S32 cx, S32 cy) {
  if (s_bFlasherCurorOn.load() == FALSE) return;
  // 0.3515625 is 360/1024 degrees per position. Position 0 gives 90 degrees, and each position
  // lowers the angle by one step.
  const float a = 90.0f - static_cast<float>(s_u16FlasherCursorPos.load()) * 0.3515625f;
  const POINT centre{cx, cy};
  for (U32 r = 181; r <= 239; ++r) {
    // The bounds are ±0.52734 degrees, one and a half positions, around a + 360. The offset keeps
    // both bounds positive for every position up to 1023. The radii 181 to 239 cover the ring
    // band, which runs from 182 to 235 with the setup's radii.
    G_ARC_vDraw(pBitmap, CURSOR_COLOR, &centre, r, a + 359.47266f, a + 360.52734f);
  }
}

// --- labels and readouts -------------------------------------------------------------------

void labelText(char* pOut, size_t n, float v, bool bZoom) {
  // Whole values print without a decimal (12.0 gives "12"). Others keep one decimal below 999.95,
  // or below 99.95 in zoom, where "%1.1f" would start rounding to the next hundred or thousand.
  // Larger values lose the decimal (1234.7 gives "1235").
  if (static_cast<U32>(v * 10.0f) % 10 == 0) {
    std::snprintf(pOut, n, "%1.0f", static_cast<double>(v));
  } else if (v < (bZoom ? 99.95f : 999.95f)) {
    std::snprintf(pOut, n, "%1.1f", static_cast<double>(v));
  } else {
    std::snprintf(pOut, n, "%1.0f", static_cast<double>(v));
  }
}

// Places a label of width wt and height ht against the tick's start point according to its
// justification. An unknown justification is fatal.
POINT justify(const TICKMARK& tick, S32 wt, S32 ht) {
  const S32 x = tick.Start.x;
  const S32 y = tick.Start.y;
  switch (tick.Justification) {
    case JUST_TOP_LEFT:
      return {x + 1, y - ht - 1};
    case JUST_TOP_CENTER:
      return {x - wt / 2, y - ht - 1};
    case JUST_TOP_RIGHT:
      return {x - wt - 1, y - ht - 1};
    case JUST_RIGHT_CENTER:
      return {x - wt - 1, y - ht / 2};
    case JUST_BOTTOM_RIGHT:
      return {x - wt - 1, y + 1};
    case JUST_BOTTOM_CENTER:
      return {x - wt / 2, y + 2};
    case JUST_BOTTOM_LEFT:
      return {x + 2, y + 1};
    case JUST_LEFT_CENTER:
      return {x + 2, y - ht / 2};
    case JUST_CENTER_CENTER:
      return {x - wt / 2, y - ht / 2};
    default:
      fatal(__LINE__, "Invalid justification");
  }
}

// The label height used for placement is the font height less its descender and ascender.
void drawDepthLabels(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  const FONT_DEF* pFont = regularFont(14);
  const S32 ht = static_cast<S32>(G_FONTS_u32GetHeight(pFont)) -
                 static_cast<S32>(G_FONTS_u32GetDescenderHeight(pFont)) -
                 static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
  // Builds (or reuses) the 20-entry zoom table. Each label then takes every second entry.
  if (f.bZoom) T_N_HISTORY_vZoomDepthLabels(f.U, f.D, f.z, s_afZoomDepthValues);
  const float R = static_cast<float>(f.D) - static_cast<float>(f.U);
  // Without zoom, label i reads U + i * (D - U) / 10. With U 0 and D 30 the labels are 0, 3, ...
  // 27.
  for (U32 i = 0; i < 10; ++i) {
    const TICKMARK& tick = f.d.TickMark[i];
    // Tiny ticks get no label. Any style other than the two labelled ones is fatal.
    if (tick.Style == TINY_TICK) continue;
    if (tick.Style != MAJOR_TICK_WITH_LABEL && tick.Style != MINOR_TICK_WITH_LABEL) {
      fatal(__LINE__, "Invalid tick style");
    }
    const float v =
        f.bZoom ? s_afZoomDepthValues[2 * i] : static_cast<float>(f.U) + static_cast<float>(i) * R * 0.1f;
    char z[24];
    labelText(z, sizeof z, v, f.bZoom);
    const TEXT text(z);
    const POINT at = justify(tick, width(pFont, text.p()) - 1, ht);
    put(pBitmap, slot(SLOT_WHITE), at.x, at.y, pFont, text.p());
  }
}

void drawZoomMarker(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  // Drawn only while zoom is on and the position is within the arc icon list.
  if (!f.bZoom || f.z > FLASHER_ZOOM_LAST) return;
  icon(pBitmap, &Ice_Flasher_Zoom_Background, f.bFull ? 358 : 206, 379);
  const S32 h = static_cast<S32>(G_ICON_u32GetHeight(&Ice_Flasher_Zoom_Ring_0));
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(&Ice_Flasher_Zoom_Ring_0));
  // The arc icon for the zoom position, centred on the dial's centre.
  icon(pBitmap, s_apZoomArcIconList[f.z], f.d.CenterX - h / 2, f.d.CenterY - w / 2);
}

// "CURSOR" with the depth at the cursor, or "ZOOM RANGE" with the zoomed
// section's depths, right-aligned at x 775 of the full view.
void drawRightReadout(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  // When cursor data is shown it wins over the zoom range. With neither, nothing is drawn.
  const bool bCursor = s_bShowCursorData.load() != FALSE;
  if (!bCursor && !f.bZoom) return;
  const FONT_DEF* pCaps = boldFont(14);
  const FONT_DEF* pUnit = boldFont(17);
  const FONT_DEF* pValue = boldFont(21);
  const U8* pCaption = lang(bCursor ? Cursor_Caps : Zoom_Range_Caps);
  const U8* pUnitText = lang(unitText(f.u32Units));
  const COLOR color = bCursor ? slot(SLOT_AMBER) : ZOOM_TEXT_COLOR;
  char z[48];
  if (bCursor) {
    std::snprintf(z, sizeof z, "%.1f",
                  static_cast<double>(
                      T_N_HISTORY_fFlasherCursorDepth(s_u16FlasherCursorPos.load(), f.U, f.D, f.bZoom, f.z)));
  } else {
    const double R = static_cast<double>(f.D) - static_cast<double>(f.U);
    // The zoomed section starts z steps of 7.5 percent into the range and spans a quarter of it.
    // With U 0, D 40 and z 2 the text reads "6.0-16.0".
    const double dStart = f.U + f.z * 0.075 * R;
    std::snprintf(z, sizeof z, "%.1f-%.1f", dStart, dStart + 0.25 * R);
  }
  const TEXT value(z);
  // The caption is right-aligned at x 775. Below it the unit ends at 775 and the value ends where
  // the unit begins.
  put(pBitmap, slot(SLOT_WHITE), 775 - width(pCaps, pCaption), 443, pCaps, pCaption);
  const S32 wu = width(pUnit, pUnitText);
  put(pBitmap, color, 775 - wu, 417, pUnit, pUnitText);
  put(pBitmap, color, 775 - width(pValue, value.p()) - wu, 417, pValue, value.p());
}

void drawRange(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  // The view's width for centring: 800 in the full view, 496 in a split pane.
  const S32 Wc = f.bFull ? 800 : 496;
  const FONT_DEF* pCaps = boldFont(14);
  const FONT_DEF* pRange = boldFont(19);
  const FONT_DEF* pUnit = boldFont(16);
  const U8* pCaption = lang(Range_Caps);
  put(pBitmap, slot(SLOT_WHITE), (Wc - width(pCaps, pCaption)) / 2, 315, pCaps, pCaption);
  char z[32];
  std::snprintf(z, sizeof z, "%d-%d", static_cast<int>(f.U), static_cast<int>(f.D));
  const TEXT range(z);
  const U8* pUnitText = lang(unitText(f.u32Units));
  const S32 x = (Wc - width(pRange, range.p()) - width(pUnit, pUnitText)) / 2;
  const S32 xEnd = put(pBitmap, slot(SLOT_AMBER), x, 287, pRange, range.p());
  put(pBitmap, slot(SLOT_AMBER), xEnd, 287, pUnit, pUnitText);

  float fLower = 0.0f;
  H_DATABASE_bFetchFloat(ID_SSLD, &fLower, nullptr, nullptr);
  // The mode icon follows "SSLD". A lower range under AUTOMATIC_RANGE_BELOW, or a failed fetch
  // that leaves 0, shows the automatic icon.
  icon(pBitmap,
       fLower < AUTOMATIC_RANGE_BELOW ? &Ice_Flasher_Range_Mode_Auto : &Ice_Flasher_Range_Mode_Manual,
       f.bFull ? 464 : 312, 285);
}

void drawBattery(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  // A failed fetch reads as 0 percent.
  const S32 s32Charge = readS32(ID_IBAT, 0);
  char z[16];
  std::snprintf(z, sizeof z, "%d%%", static_cast<int>(s32Charge));
  const TEXT text(z);
  // The full view shows the step icon with the percentage centred under it. The split pane shows a
  // caption and the percentage, red below 21.
  if (f.bFull) {
    const ICON* pIcon = &Ice_Flasher_Battery_100;
    for (const BATTERY_STEP& step : s_aBatterySteps) {
      if (s32Charge < step.s32Below) {
        pIcon = step.pIcon;
        break;
      }
    }
    icon(pBitmap, pIcon, 715, 164);
    const FONT_DEF* pFont = boldFont(17);
    put(pBitmap, slot(SLOT_AMBER), 694 + (89 - width(pFont, text.p())) / 2, 136, pFont, text.p());
    return;
  }
  const FONT_DEF* pCaps = boldFont(14);
  const FONT_DEF* pValue = boldFont(21);
  const U8* pCaption = lang(Battery_Caps);
  put(pBitmap, slot(SLOT_WHITE), 483 - width(pCaps, pCaption), 450, pCaps, pCaption);
  put(pBitmap, s32Charge < 21 ? slot(SLOT_RED) : BATTERY_GOOD_COLOR, 483 - width(pValue, text.p()), 427,
      pValue, text.p());
}

// The cone follows the transducer, the rejection setting, the cone selection and "SSSV". Zero
// degrees means no cone readout at all.
void drawCone(BITMAP* pBitmap, const FLASHER_DRAW& f, U32 u32Rejection) {
  const FLASHER_CONE cone = T_N_HISTORY_sFlasherCone(f.u32Transducer, u32Rejection,
                                                     s_eConeAngleSelection.load(), readU32(ID_SSSV, 1));
  if (cone.u32Degrees == 0) return;
  const bool bRejection = u32Rejection != 0;
  // With rejection off, the angle in degrees is written with a trailing sign byte. With rejection
  // on, the chirp icon takes the angle's place.
  if (!bRejection) {
    char z[16];
    std::snprintf(z, sizeof z, "%u\xBA", static_cast<unsigned>(cone.u32Degrees));
    const TEXT angle(z);
    if (f.bFull) {
      const FONT_DEF* pCaps = boldFont(14);
      const FONT_DEF* pValue = boldFont(21);
      const U8* pCaption = lang(Cone_Caps);
      put(pBitmap, slot(SLOT_WHITE), 18 + (89 - width(pCaps, pCaption)) / 2, 331, pCaps, pCaption);
      icon(pBitmap, cone.pFull, 38, 160);
      char zDigits[16];
      std::snprintf(zDigits, sizeof zDigits, "%u", static_cast<unsigned>(cone.u32Degrees));
      const TEXT digits(zDigits);
      put(pBitmap, slot(SLOT_AMBER), 18 + (89 - width(pValue, digits.p())) / 2, 299, pValue, angle.p());
    } else {
      icon(pBitmap, cone.pHalf, 14, 34);
      put(pBitmap, slot(SLOT_AMBER), 14, 88, boldFont(16), angle.p());
    }
  } else if (f.bFull) {
    icon(pBitmap, &Ice_Flasher_CHIRP_Icon_Full_Large, 21, 290);
    icon(pBitmap, cone.pFull, 38, 160);
  } else {
    icon(pBitmap, &Ice_Flasher_CHIRP_Icon_Half_Small, 5, 89);
    icon(pBitmap, cone.pHalf, 14, 34);
  }
  // The cone's footprint on the bottom at the current depth.
  char z[24];
  LANGUAGE_TEXT pUnitName = m;
  // Footprint text and its unit come from T_N_HISTORY_vConeFootprint for the current depth.
  T_N_HISTORY_vConeFootprint(f.fDepth, cone.u32Degrees, readU32(ID_SUDS, 0), z, sizeof z, &pUnitName);
  const TEXT value(z);
  const U8* pUnitText = lang(pUnitName);
  const FONT_DEF* pValue = boldFont(f.bFull ? 21 : 19);
  const FONT_DEF* pUnit = boldFont(f.bFull ? 17 : 14);
  // In the full view the value and unit are centred together in the left 89-pixel column starting
  // at x 18. In a split pane they start at x 45.
  const S32 x = f.bFull ? 18 + (89 - width(pUnit, pUnitText) - width(pValue, value.p())) / 2 : 45;
  const S32 y = f.bFull ? 136 : 34;
  const S32 xEnd = put(pBitmap, slot(SLOT_AMBER), x, y, pValue, value.p());
  put(pBitmap, slot(SLOT_AMBER), xEnd, y, pUnit, pUnitText);
}

void drawFrequency(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  char aText[64];
  std::memset(aText, 0, sizeof aText);
  T_N_HISTORY_vGet2DFreqencyString(aText, s_ChirpInfo.u32ChirpType, FALSE);
  // The full view uses regular 14 and a split pane bold 9. "kHz" follows straight after the
  // frequency.
  const FONT_DEF* pFont = f.bFull ? regularFont(14) : boldFont(9);
  const S32 xEnd = put(pBitmap, slot(SLOT_WHITE), f.bFull ? 26 : 14, f.bFull ? 25 : 17, pFont,
                       reinterpret_cast<U8*>(aText));
  put(pBitmap, slot(SLOT_AMBER), xEnd, f.bFull ? 25 : 17, pFont, lang(Freq_kHz));
}

void drawDepthDigits(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  // Without a positive depth, the digits show only during the blink's on state, so a missing depth
  // blinks as zero.
  if (!(f.fDepth > 0.0f) && T_INFO_bBlinkState() == FALSE) return;
  char aDepth[64];
  char aWhole[64];
  char* pTenths = nullptr;
  T_INFO_vFormatDepth(f.fDepth > 0.0f ? f.fDepth : 0.0, static_cast<UNIT_TYPE>(f.u32Units), aDepth, FALSE);
  // A depth with tenths is drawn as whole digits at size 62 followed by the tenths at size 38. The
  // pair is centred on the dial, with the unit after it.
  const bool bTenths = T_INFO_pSplitTenths(aDepth, aWhole, &pTenths, FALSE) != FALSE && pTenths != nullptr;
  const FONT_DEF* pWhole = boldFont(62);
  const FONT_DEF* pTenthsFont = boldFont(38);
  const S32 w62 = width(pWhole, reinterpret_cast<U8*>(aWhole));
  const S32 w38 = bTenths ? width(pTenthsFont, reinterpret_cast<U8*>(pTenths)) : 0;
  const S32 centre = f.bFull ? 400 : 248;
  S32 x = centre - (w62 + w38) / 2;
  x = put(pBitmap, slot(SLOT_WHITE), x, 217, pWhole, reinterpret_cast<U8*>(aWhole));
  if (bTenths) x = put(pBitmap, slot(SLOT_WHITE), x, 217, pTenthsFont, reinterpret_cast<U8*>(pTenths));
  put(pBitmap, slot(SLOT_AMBER), x, 217, boldFont(17), lang(unitText(f.u32Units)));
}

void drawTimeAndDate(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  const U32 u32Now = readU32(ID_IDTM, 0);
  // No clock time (0) means neither the time nor the date is drawn.
  if (u32Now == 0) return;
  FLASHER_CLOCK clock = T_N_HISTORY_sFlasherClock(u32Now);
  const TEXT time(clock.aTime);
  const FONT_DEF* pTime = boldFont(f.bFull ? 32 : 21);
  // The AM/PM marker, when present, sits 3 pixels after the time on a slightly lower baseline.
  const S32 xEnd = put(pBitmap, slot(SLOT_WHITE), f.bFull ? 25 : 16, f.bFull ? 432 : 445, pTime, time.p());
  if (clock.pAmPm != nullptr) {
    put(pBitmap, slot(SLOT_AMBER), xEnd + 3, f.bFull ? 444 : 450, regularFont(f.bFull ? 17 : 14),
        lang(clock.pAmPm));
  }
  const TEXT date(clock.aDate);
  put(pBitmap, slot(SLOT_WHITE), f.bFull ? 27 : 15, f.bFull ? 410 : 427, regularFont(f.bFull ? 16 : 14),
      date.p());
}

// The right-hand readout exists only in the full view. Everything else is drawn in both layouts.
void drawReadouts(BITMAP* pBitmap, const FLASHER_DRAW& f) {
  if (f.bFull) drawRightReadout(pBitmap, f);
  drawRange(pBitmap, f);
  drawBattery(pBitmap, f);
  const U32 u32Rejection = s_eInterferenceRejection.load();
  // The rejection icon is drawn only for the ice cone transducer. Settings 1 to 6 pick their chirp
  // icon, and any other setting shows the off icon.
  if (f.u32Transducer == ICE_CONE_TRANSDUCER) {
    const bool bOn = u32Rejection >= 1 && u32Rejection <= 6;
    icon(pBitmap,
         bOn ? (f.bFull ? s_apChirpFull : s_apChirpHalf)[u32Rejection - 1]
             : (f.bFull ? &Ice_Flasher_CHIRP_Icon_Full_Off : &Ice_Flasher_CHIRP_Icon_Half_Off),
         f.bFull ? 698 : 408, f.bFull ? 12 : 14);
  }
  const U32 u32Gain = readU32(ID_SSS2, 0);
  if (u32Gain >= 1 && u32Gain <= 20) icon(pBitmap, s_pGainIconList[u32Gain - 1], f.bFull ? 358 : 206, 156);
  icon(pBitmap, T_N_HISTORY_pFlasherPaletteIcon(readU32(ID_SSPL, 1)), f.bFull ? 310 : 158, 205);
  drawCone(pBitmap, f, u32Rejection);
  // The frequency text is shown only with rejection off, matching drawCone's angle text.
  if (u32Rejection == 0) drawFrequency(pBitmap, f);
  drawDepthDigits(pBitmap, f);
  drawTimeAndDate(pBitmap, f);
}

}  // namespace

// --- tables and arithmetic open to tests ------------------------------------------------------

const S32* T_N_HISTORY_ps32TangentTable() {
  // Built once, on first use. Entry 0 holds the largest S32, so no pixel with x > 0 ever stops the
  // search at position 0.
  static const std::array<S32, 128> table = [] {
    std::array<S32, 128> t{};
    t[0] = 0x7FFFFFFF;
    for (U32 k = 1; k < 128; ++k) {
      t[k] = static_cast<S32>(65536.0 / std::tan(static_cast<double>(k) * M_PI / 512.0));
    }
    // Four stored values stand one above the rule; the ring's positions
    // follow the stored table.
    for (U32 k : {7u, 10u, 25u, 53u}) ++t[k];
    return t;
  }();
  return table.data();
}

// Compresses twice the ring's samples onto the ring. Before the section s it keeps every third
// sample, within the section it keeps all 512, and after it every third again. With z 2, s is 306,
// which gives 102 + 512 + 410 = 1024 positions.
void T_N_HISTORY_vZoomRingSamples(const U8* pu8All, U32 z, U8* pu8Ring) {
  // The section start is z * 153.6 samples, rounded down and then to an even number. With z 0 it
  // starts at 0, and with z 5 at 768.
  const U32 s = (z * 768 / 5) & ~1u;
  U32 n = 0;
  for (U32 i = 0; i < s && n < FLASHER_RING_POSITIONS; i += 3) pu8Ring[n++] = pu8All[i];
  for (U32 i = s; i < s + 512 && i < 2 * FLASHER_RING_POSITIONS && n < FLASHER_RING_POSITIONS; ++i) {
    pu8Ring[n++] = pu8All[i];
  }
  for (U32 i = s + 512; i < 2 * FLASHER_RING_POSITIONS && n < FLASHER_RING_POSITIONS; i += 3) {
    pu8Ring[n++] = pu8All[i];
  }
}

// Builds 20 label depths matching the compressed ring. The result is cached only for the module's
// own table, keyed by U, D and z, so other tables are always rebuilt.
void T_N_HISTORY_vZoomDepthLabels(U32 U, U32 D, U32 z, float* pfTable) {
  if (static_cast<S32>(U) == s_s32ZoomTableUpper && static_cast<S32>(D) == s_s32ZoomTableLower &&
      static_cast<S32>(z) == s_s32ZoomTablePos && pfTable == s_afZoomDepthValues) {
    return;
  }
  const float R = static_cast<float>(D) - static_cast<float>(U);
  const float u = static_cast<float>(U);
  // Entries below z step by 7.5 percent of the range. The ten entries from z step by 2.5 percent
  // through the zoomed quarter, and the rest step by 7.5 percent beyond it. With U 0, D 40 and z 2
  // the even entries read 0, 6, 8, 10, 12, 14, 16, 22, 28 and 34.
  for (U32 k = 0; k < 20; ++k) {
    if (k < z) {
      pfTable[k] = u + static_cast<float>(k) * 0.075f * R;
    } else if (k < z + 10) {
      pfTable[k] = u + static_cast<float>(z) * 0.075f * R + static_cast<float>(k - z) * 0.025f * R;
    } else {
      pfTable[k] = u + 0.25f * R + static_cast<float>(k - 10) * 0.075f * R;
    }
  }
  if (pfTable == s_afZoomDepthValues) {
    s_s32ZoomTableUpper = static_cast<S32>(U);
    s_s32ZoomTableLower = static_cast<S32>(D);
    s_s32ZoomTablePos = static_cast<S32>(z);
  }
}

// Each call while the key is held moves one position. Once the counter passes 10 a step moves 10
// positions and the counter drops by 2, so from then on every third call is a jump of 10.
T_N_HISTORY_CURSOR_STEP T_N_HISTORY_sFlasherCursorStep(U16 u16Position, U8 u8Counter, U8 u8Pressed) {
  U8 c = static_cast<U8>(u8Counter + 1);
  U16 p = u16Position;
  // Moving down stops at 0. A jump from below 11 lands on 1, not 0.
  if (u8Pressed == 1 && p > 0) {
    if (c <= 10) {
      p = static_cast<U16>(p - 1);
    } else {
      p = p < 11 ? 1 : static_cast<U16>(p - 10);
      c = static_cast<U8>(u8Counter - 2);
    }
  } else if (u8Pressed == 5 && p < 1022) {
    if (c <= 10) {
      p = static_cast<U16>(p + 1);
    } else {
      p = p >= 1013 ? 1023 : static_cast<U16>(p + 10);
      c = static_cast<U8>(u8Counter - 2);
    }
  }
  return {p, c};
}

// Maps a cursor position to a depth. Without zoom, position p reads U + R * (p + 1) / 1024, so
// with U 0, D 40 and p 511 it reads 20.0.
float T_N_HISTORY_fFlasherCursorDepth(U16 u16Position, U32 U, U32 D, bool bZoom, U32 z) {
  const double u = U;
  const double R = static_cast<double>(D) - u;
  const double p = u16Position;
  if (!bZoom) return static_cast<float>(u + R * (p + 1.0) / 1024.0);
  // s is the last position before the zoomed section. sPrime is the section's start as the depth
  // scale counts it. With z 2, s is 102 and sPrime is 103.
  const U32 s = (z * 512) / 10;
  const double sPrime = 512.0 - static_cast<double>(((10 - std::min<U32>(z, 10)) * 512) / 10);
  const double e = sPrime + 512.0;
  if (u16Position <= s) {
    // With the section at the top (zoom 0) there is nothing before it:
    // the position stands at the range's top.
    if (sPrime <= 0.0) return static_cast<float>(u);
    return static_cast<float>(u + (p / sPrime) * z * 0.075 * R);
  }
  // Inside the section the depth moves through a quarter of the range over 512 positions. With U
  // 0, D 40, z 2 and p 300 it reads 6 + 10 * 197 / 512, about 9.85.
  if (u16Position <= s + 511) return static_cast<float>(u + z * 0.075 * R + 0.25 * R * (p - sPrime) / 512.0);
  const double b = u + z * 0.075 * R + 0.25 * R;
  // After the section the depth runs linearly from its end b down to D at position 1024.
  return static_cast<float>(b + (static_cast<double>(D) - b) * (p - e) / (1024.0 - e));
}

const ICON* T_N_HISTORY_pFlasherPaletteIcon(U32 u32Palette) {
  // "SSPL" 0 and values past the list load the first palette: its icon.
  if (u32Palette == 0 || u32Palette > std::size(s_pPaletteIconList)) return s_pPaletteIconList[0];
  // "SSPL" values 1 to 22 map to entries 0 to 21.
  return s_pPaletteIconList[u32Palette - 1];
}

FLASHER_CLOCK T_N_HISTORY_sFlasherClock(U32 u32Seconds) {
  FLASHER_CLOCK clock{};
  S64 s64Time = u32Seconds;
  S32 s32Zone = 0;
  BOOLEAN bSaving = FALSE;
  if (H_DATABASE_bFetchS32(ID_SLTZ, &s32Zone, nullptr, nullptr) &&
      H_DATABASE_bFetchBoolean(ID_SDST, &bSaving, nullptr, nullptr)) {
    // The zone is in minutes. One hour is added for summer time, and the shift applies only when
    // both the zone and the summer-time flag were fetched.
    s64Time += static_cast<S64>(s32Zone) * 60 + (bSaving != FALSE ? 3600 : 0);
  }
  const std::time_t t = static_cast<std::time_t>(s64Time);
  std::tm tm{};
  // Because the offset is already added, reading the shifted time as UTC gives the local clock
  // fields.
  gmtime_r(&t, &tm);
  const U32 u32Format = readU32(ID_SITF, F_12HOUR);
  if (u32Format == F_24HOUR) {
    std::snprintf(clock.aTime, sizeof clock.aTime, "%02d:%02d", tm.tm_hour, tm.tm_min);
  } else {
    // Hours 0 and 12 read 12, and 13 to 23 read 1 to 11. For example, 13:05 gives "1:05" with PM.
    const int nHour = tm.tm_hour == 0 ? 12 : (tm.tm_hour > 12 ? tm.tm_hour - 12 : tm.tm_hour);
    std::snprintf(clock.aTime, sizeof clock.aTime, "%d:%02d", nHour, tm.tm_min);
  }
  if (u32Format == F_12HOUR) clock.pAmPm = tm.tm_hour < 12 ? AM_Caps : PM_Caps;
  const int nYear = (tm.tm_year + 1900 - 2000) % 100;
  // "SIDF" 1 gives day.month.year, 2 gives year.month.day, and any other value gives
  // month/day/year, all with two-digit years.
  switch (readU32(ID_SIDF, 0)) {
    case 1:
      std::snprintf(clock.aDate, sizeof clock.aDate, "%02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1, nYear);
      break;
    case 2:
      std::snprintf(clock.aDate, sizeof clock.aDate, "%02d.%02d.%02d", nYear, tm.tm_mon + 1, tm.tm_mday);
      break;
    default:
      std::snprintf(clock.aDate, sizeof clock.aDate, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, nYear);
      break;
  }
  return clock;
}

CIRCULAR_FLASHER_DESCRIPTOR T_N_HISTORY_sFlasherDescriptor() {
  const L_MUTEX_Guard guard(RES_S_INFO);
  return s_FlasherDescriptor;
}

void T_N_HISTORY_vFlasherSpans(const COLOR* pColors, const S32* ps32Categories, U32 rin, U32 w,
                               FLASHER_ASCOPE_POSITION* pSpans) {
  for (U32 i = 0; i < FLASHER_RING_POSITIONS; ++i) {
    FLASHER_ASCOPE_POSITION& span = pSpans[i];
    // The cursor's colour fills its position across the whole ring.
    if (pColors[i] == CURSOR_COLOR) {
      span = {static_cast<U16>(rin), static_cast<U16>(rin + w)};
      continue;
    }
    // Out-of-range categories are clamped to 0 through 31 before indexing the length table.
    const S32 s32Category = std::clamp<S32>(ps32Categories[i], 0, 31);
    // The table's length is in 256ths of the ring width and is centred within it. With w 53, a
    // table value of 128 gives a span 26 pixels long starting 13 pixels outside rin.
    const S32 len = s_s32ColorAScopeLength2D[s32Category] * static_cast<S32>(w) / 256;
    const S32 inside = static_cast<S32>(rin) + (static_cast<S32>(w) - len) / 2;
    span = {static_cast<U16>(inside), static_cast<U16>(inside + len)};
  }
}

void T_N_HISTORY_vDrawFlasherRing(const BITMAP* pBitmap, S32 cx, S32 cy, U32 rin, U32 w, const COLOR* pColors,
                                  const FLASHER_ASCOPE_POSITION* pSpans) {
  // A null span list draws every ring pixel. A span list switches to the A-scope test.
  drawRing(pBitmap, RING{cx, cy, rin, w, rin + w, pSpans != nullptr, pColors, pSpans});
}

FLASHER_CONE T_N_HISTORY_sFlasherCone(U32 u32Transducer, U32 u32Rejection, U32 u32ConeSelection,
                                      U32 u32Beams) {
  const FLASHER_CONE none = {0, nullptr, nullptr};
  const FLASHER_CONE wide = {21, &Ice_Flasher_Cone_Angle_Wide, &Ice_Flasher_Half_Cone_Angle_Wide};
  const FLASHER_CONE narrow = {17, &Ice_Flasher_Cone_Angle_Narrow, &Ice_Flasher_Half_Cone_Angle_Narrow};
  // The ice cone transducer: rejection above 6 gives no cone, odd settings give 17 degrees, even
  // settings 21. With rejection off it gives 21 degrees, or 15 with the 15-only selection.
  if (u32Transducer == ICE_CONE_TRANSDUCER) {
    if (u32Rejection > 6) return none;
    if (u32Rejection != 0) return u32Rejection % 2 == 0 ? wide : narrow;
    if (u32ConeSelection == SPECTRUM_15_ONLY) return {15, narrow.pFull, narrow.pHalf};
    return wide;
  }
  // Transducers 1 and 4 only. "SSSV" 0 gives the wide cone and 5 the dual cone, each 60 degrees
  // for transducer 1 or 74 for transducer 4. Any other value gives a narrow 20 degrees.
  if (u32Transducer != 1 && u32Transducer != 4) return none;
  if (u32Beams == 0 || u32Beams == 5) {
    const U32 u32Degrees = u32Transducer == 1 ? 60 : 74;
    if (u32Beams == 5) return {u32Degrees, &Ice_Flasher_Cone_Angle_Dual, &Ice_Flasher_Half_Cone_Angle_Dual};
    return {u32Degrees, wide.pFull, wide.pHalf};
  }
  return {20, narrow.pFull, narrow.pHalf};
}

void T_N_HISTORY_vConeFootprint(float fDepthMetres, U32 u32Degrees, U32 u32SmallDistanceUnit, char* pText,
                                size_t nBytes, LANGUAGE_TEXT* ppUnit) {
  // The footprint width is 2 * depth * tan(half the cone angle). At 10 m and 21 degrees that is
  // about 3.7 m, shown as "4".
  const double dMetres = 2.0 * static_cast<double>(fDepthMetres) * std::tan(u32Degrees * M_PI / 360.0);
  // "SUDS" 2 or 32 converts the width to feet. Any other value keeps metres.
  const bool bFeet = u32SmallDistanceUnit == 2 || u32SmallDistanceUnit == 32;
  std::snprintf(pText, nBytes, "%.0f", bFeet ? dConvertFromInternal(dMetres, D_DEPTH, U_FEET) : dMetres);
  *ppUnit = bFeet ? ft : m;
}

// --- set-up and drawing -------------------------------------------------------------------------

void T_N_HISTORY_vCircularFlasherSetup(BOOLEAN bIceMode) {
  // Held across the whole set-up so a draw copying the descriptor sees it complete.
  const L_MUTEX_Guard guard(RES_S_INFO);
  CIRCULAR_FLASHER_DESCRIPTOR& d = s_FlasherDescriptor;
  const bool bFull = U_VIEW_eCurrentView() == SONAR_FLASHER_ICE_PRIORITY;
  // The split pane's centre is 247 in ice mode and 236 otherwise.
  d.CenterX = bFull ? 400 : (bIceMode != FALSE ? 247 : 236);
  d.CenterY = 240;
  for (U32 i = 0; i < 10; ++i) {
    POINT p = TICK_POINTS[i];
    if (!bFull) p.x -= SPLIT_SHIFT;
    // Every tick is set to a labelled major tick with bottom-centre justification, so
    // drawDepthLabels never meets a tiny tick or an invalid style from this set-up.
    d.TickMark[i] = {p, p, MAJOR_TICK_WITH_LABEL, JUST_BOTTOM_CENTER};
  }
  // The ring is drawn between circle 1 plus its line (182) and circle 2 (235), a width of 53.
  d.au32CircleRadii[0] = 115;
  d.au32CircleRadii[1] = 178;
  d.au32CircleRadii[2] = 235;
  d.au8LineThickness[0] = d.au8LineThickness[1] = d.au8LineThickness[2] = 4;
}

void T_N_HISTORY_vDrawCircularFlasher(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // Nothing is drawn unless ice flasher mode is on.
  if (s_bFlasherICEOn.load() == FALSE) return;
  // One draw at a time: the buffers are the module's.
  static std::mutex& s_drawGuard = *new std::mutex;
  // The sample, colour and span buffers and the background cache are module statics, so a second
  // draw must wait for the first.
  const std::lock_guard<std::mutex> drawLock(s_drawGuard);
  FLASHER_DRAW f{};
  {
    // Everything taken from SonarViewInfo and the descriptor is copied under one hold of
    // RES_S_INFO. The rest of the draw runs without it.
    const L_MUTEX_Guard guard(RES_S_INFO);
    vVerifyAndUpdateWindowSettings(psWindowSpec != nullptr ? psWindowSpec->currentLayer : UNKNOWN_VIEW);
    const SONAR_WINDOW& main = SonarViewInfo.Window[0];
    f.d = s_FlasherDescriptor;
    f.U = main.u32UpperDigits;
    f.D = main.u32LowerDigits;
    f.u32UpperSample = main.u32UpperSample;
    f.u32LowerSample = main.u32LowerSample;
    f.rtsBeam = SonarViewInfo.RTSBeam;
    // Beams outside the per-beam table get a gain of 0.
    f.s8Gain = f.rtsBeam < T_N_HISTORY_BEAMS ? s_sBeamInfo[f.rtsBeam].s8Gain.load() : S8{0};
    f.fDepth = s_fCurrentDepth;
  }
  f.bFull = U_VIEW_eCurrentView() == SONAR_FLASHER_ICE_PRIORITY;
  f.u32Units = readU32(ID_SUDP, U_FEET);
  f.u32Transducer = readU32(ID_SSTS, 0);
  f.bZoom = s_bFlasherZoomOn.load() != FALSE;
  f.z = s_u8FlasherZoomPos.load();

  // Samples are fetched and categorised into colours before anything is drawn, so the ring always
  // shows one consistent ping.
  fetchSamples(f);
  T_N_HISTORY_vCategorize(s_au8RtsValues, s_aColorRTSData, s_as32FlasherColorRTSIndex, FLASHER_RING_POSITIONS,
                          0, f.s8Gain);
  const bool bAScope = readU32(ID_SSRF, 0) == RTS_STYLE_COLOR_ASCOPE;
  // In the A-scope style only pixels within their spans are plotted, so the area is cleared first.
  // This keeps the previous frame's pixels from showing outside the new spans.
  if (bAScope) {
    if (f.bFull) {
      G_BMP_vSet(pBitmap, BackGroundColor.load());
    } else {
      const POINT origin{0, 0};
      const S32 right =
          psWindowSpec != nullptr ? psWindowSpec->drawWindow.s32ClipRight : pBitmap->s32ClipRight;
      // A split pane clears only its own width, up to the window's right clip, over the full 480
      // rows.
      G_BOX_vDrawFilled(pBitmap, BackGroundColor.load(), &origin, static_cast<U32>(right + 1), 480);
    }
  }
  // The cursor moves once per frame while its key state holds, before it is drawn.
  stepCursor();
  const U32 rin = f.d.au32CircleRadii[1] + f.d.au8LineThickness[1];
  const U32 w = f.d.au32CircleRadii[2] - f.d.au32CircleRadii[1] - f.d.au8LineThickness[1];
  if (bAScope)
    T_N_HISTORY_vFlasherSpans(s_aColorRTSData, s_as32FlasherColorRTSIndex, rin, w, s_aValidPosition);
  T_N_HISTORY_vDrawFlasherRing(pBitmap, f.d.CenterX, f.d.CenterY, rin, w, s_aColorRTSData,
                               bAScope ? s_aValidPosition : nullptr);
  drawCursor(pBitmap, f.d.CenterX, f.d.CenterY);

  // The background goes on after the ring and cursor. Labels, the zoom marker and the readouts
  // then go on top of it.
  background(pBitmap, f.bFull ? &Ice_Flasher_Full_Background : &Ice_Flasher_Half_Background);
  drawDepthLabels(pBitmap, f);
  drawZoomMarker(pBitmap, f);
  drawReadouts(pBitmap, f);
}
