// The chart task and the 2-D chart view: palettes, the view's centre,
// rotation, look-ahead and auto range, the cached background and the GPS
// error test. The grid and the scale bar are in t_chart_grid.cpp, the
// overlay in t_nav_overlay.cpp.
#include "nav/t_chart.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/g_box.h"
#include "graphics/g_buffers.h"
#include "graphics/g_raster.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nav/t_nav.h"
#include "nav/t_chart_grid.h"
#include "nav/t_nav_overlay.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "platform/dd_util_linux.h"
#include "platform/u_reset.h"
#include "ui/t_menu.h"

namespace {

// --- constants ---------------------------------------------------------------------

constexpr S32 kScaleMin = 9;
constexpr S32 kScaleMax = 23;
constexpr U32 kWaterEntry = 100;
constexpr S32 kReadoutColumn = 160;  // the readout column's width with DATA_BOXES_ON
constexpr S32 kDataBoxMargin = 158;
constexpr U32 kAutoZoomPeriodMs = 1000;

// The chart's colour-table sections: 16 entries from 96 and 48 from 148.
constexpr U32 kNavSection = 96;
constexpr U32 kCartographySection = 148;
constexpr COLOR acNavPaletteBlackBackground[16] = {0x0000, 0x4C95, 0xFFFF, 0xDED5, 0x0000, 0xFFFF,
                                                   0xDED5, 0xFFFF, 0xFFFF, 0x9495, 0x26C0, 0x0000,
                                                   0x0000, 0x0000, 0x0000, 0x0000};
constexpr COLOR acNavPaletteWhiteBackground[16] = {0xFFFF, 0x4C95, 0x0000, 0x4A4A, 0xFFFF, 0x0000,
                                                   0x4A4A, 0x0000, 0x0000, 0x4A4A, 0x26C0, 0x0000,
                                                   0x0000, 0x0000, 0x0000, 0x0000};
constexpr COLOR acCartographyPaletteBlackBackground[48] = {
    0xDED5, 0x6800, 0x2240, 0x9360, 0x212A, 0x900A, 0x2495, 0x4A4A, 0x6DB5, 0xB000, 0x05A0,
    0xDEC0, 0x0015, 0x492A, 0x024A, 0x0000, 0x224A, 0x224A, 0x224A, 0xB480, 0x9120, 0xB5A0,
    0x4C95, 0x9495, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0xFDC4, 0xFDC4, 0x0000, 0xE400};
constexpr COLOR acCartographyPaletteWhiteBackground[48] = {
    0x0000, 0x9000, 0xB7F5, 0xFFF5, 0x000A, 0x900A, 0x6FFF, 0x9495, 0x4A4A, 0xF800, 0x07E0,
    0xFFE0, 0x001F, 0xB255, 0xB7FF, 0xFFFF, 0x4C95, 0x4C95, 0x4C95, 0xDC80, 0x9120, 0xB5A0,
    0x9000, 0x9495, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xFDC4, 0xFDC4, 0x0000, 0xE400};

// The auto-zoom scales of speed ranges 1, 2 and 3.
constexpr S32 kAutoZoomScale[3] = {13, 14, 15};

// --- state -------------------------------------------------------------------------

// The saved background: one screen, shared by the chart view, the preview
// and the bird's-eye view; each pane keeps its own band of columns.
COLOR s_SavedBuffer[G_SCREEN_WIDTH * G_SCREEN_HEIGHT];
CHART_BITMAP_STATE s_stateMain{FALSE, SBS_NONE, FALSE};
// The invalidation request arrives from the manager's and the menu's
// threads; the view task takes it.
std::atomic<BOOLEAN> s_bInvalidateRequest{FALSE};
LAYER_ID s_eView = static_cast<LAYER_ID>(-2);
// Which view filled the saved band. The preview is drawn over the same
// current view as the chart, so the layer alone cannot tell their pictures
// apart: a band saved by one never serves the other.
enum class BAND_OWNER : U8 { NONE, CHART, PREVIEW };
BAND_OWNER s_eBandOwner = BAND_OWNER::NONE;

// Each view's last full render and pane width (view task only).
NAV_VIEW_INFO s_NVI{};
BITMAP s_Surface{};
S32 s_nWindowWidth = -1;
NAV_VIEW_INFO s_NVIPopup{};
BITMAP s_SurfacePopup{};
S32 s_nWindowWidthPopup = -1;

// Written by the chart task or the manager's threads, read by the view task.
std::atomic<U32> s_eDataBoxOption{0};
std::atomic<BOOLEAN> s_bHasChartInPopupWindow{FALSE};
std::atomic<BOOLEAN> s_bUpdateAutoZoomScale{FALSE};
POINT s_ChartInPopupWindowCenterMM{0, 0};

// The speed-range history of the auto-zoom check (chart task).
S32 s32LastSpeedRange[3] = {0, 0, 0};

std::atomic<U32> s_u32FullRenders{0};

// The preview's kept picture. The manager's screen is drawn ten times a
// second while the preview shows the same items; drawing every item of a
// full store each time held the navigation data for most of every second.
// The picture is kept with a fingerprint of what it was drawn from (pane,
// scale, centre, boat, items, the store's waypoints, routes, track headers
// and item files, colour table, language) and the settings the drawing
// read, and copied back while all of them read the same (view task only).
// Names near the pane's edge are drawn past it, so the pixels kept are
// every pixel the drawing changed, the pane's whole rectangle included.
struct PREVIEW_PICTURE {
  bool bKept = false;          // a picture is kept
  U64 u64Key = 0;              // fingerprint of its inputs besides settings
  DB_FETCH_LOG log{};          // the settings its drawing read
  S32 x0 = 0, y0 = 0;          // lower-left corner of the kept rectangle
  S32 nWide = 0, nHigh = 0;    // its size
  std::vector<COLOR> aPixel;   // its pixels, rows from y0 upwards
  std::vector<U8> abDrawn;     // 1 where the drawing set the pixel
  std::vector<COLOR> aBefore;  // the screen before a drawing (scratch)
};
PREVIEW_PICTURE s_Preview;
std::atomic<U32> s_u32PreviewDraws{0};

// --- helpers -----------------------------------------------------------------------

BOOLEAN fetchS32(FOURCHARID id, S32* p) { return H_DATABASE_bFetchS32(id, p, nullptr, nullptr); }
BOOLEAN fetchFloat(FOURCHARID id, float* p) { return H_DATABASE_bFetchFloat(id, p, nullptr, nullptr); }
BOOLEAN fetchTrue(FOURCHARID id) {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr) && b ? TRUE : FALSE;
}

COLOR entry(U32 n) { return gCOLOR_pcolColorTable[n]; }

void fillPane(const BITMAP* pBitmap, const WINDOW_LOCATION& w, U32 nEntry = kWaterEntry) {
  if (w.s32ClipRight < w.s32ClipLeft || w.s32ClipTop < w.s32ClipBottom) return;
  const POINT anchor{w.s32ClipLeft, w.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, entry(nEntry), &anchor, static_cast<U32>(w.s32ClipRight - w.s32ClipLeft + 1),
                    static_cast<U32>(w.s32ClipTop - w.s32ClipBottom + 1));
}

// The pane's surface: the screen's descriptor with both clips on the pane.
void makeSurface(BITMAP* pSurface, const BITMAP* pScreen, const WINDOW_LOCATION& w) {
  *pSurface = *pScreen;
  pSurface->s32ClipLeft = pSurface->s32ClipLeft_full_screen = w.s32ClipLeft;
  pSurface->s32ClipRight = pSurface->s32ClipRight_full_screen = w.s32ClipRight;
  pSurface->s32ClipTop = pSurface->s32ClipTop_full_screen = w.s32ClipTop;
  pSurface->s32ClipBottom = pSurface->s32ClipBottom_full_screen = w.s32ClipBottom;
}

// The drawing context on the surface, clipped to the pane.
void initContext(NAV_VIEW_INFO* pNVI) {
  BITMAP* b = pNVI->pBitmap;
  gr_InitGC(&pNVI->GrContext, static_cast<SINT>(b->__u32PixelWidthOfBuffer), b->pixels_high_full_screen,
            reinterpret_cast<VSCREENPTR>(b->pBuffer));
  gr_SetPatternStatus(&pNVI->GrContext, GL_FALSE);
  gr_SetBitmapZoom(&pNVI->GrContext, 1, 1);
  gr_SetBitmapDirection(&pNVI->GrContext, 0);
  gr_SetTranspAttr(&pNVI->GrContext, 0, 15);
}

// The saved band can serve only a surface shaped like the saved buffer.
bool cacheFits(const BITMAP* b) {
  return b->__u32PixelWidthOfBuffer == static_cast<U32>(G_SCREEN_WIDTH) &&
         b->pixels_high_full_screen == G_SCREEN_HEIGHT && b->s32ClipLeft >= 0 &&
         b->s32ClipRight < G_SCREEN_WIDTH;
}

BITMAP* savedBitmap() {
  static BITMAP s_Saved{};
  static bool s_bMade = false;
  if (!s_bMade) {
    G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &s_Saved,
                            reinterpret_cast<const U32*>(s_SavedBuffer));
    s_bMade = true;
  }
  return &s_Saved;
}

// The cache test of a frame against the view's last full render: TRUE when
// the saved band serves, with the saved centre, rotation and scale taken
// over.
bool reuseSaved(NAV_VIEW_INFO* pInfo, const NAV_VIEW_INFO& saved, LAYER_ID eLayer, BAND_OWNER eOwner) {
  if (eLayer != s_eView) {
    s_eView = eLayer;
    T_CHART_bTakeInvalidateRequest();
    s_stateMain.eSavedBitmapState = SBS_NONE;
    return false;
  }
  if (T_CHART_bTakeInvalidateRequest()) {
    s_stateMain.eSavedBitmapState = SBS_NONE;
    return false;
  }
  if (s_stateMain.eSavedBitmapState != SBS_COMPLETE) return false;
  if (s_eBandOwner != eOwner) {
    s_stateMain.eSavedBitmapState = SBS_NONE;
    return false;
  }
  const S32 nSavedScale = saved.nPixelsPerMMM;
  bool bSame = T_CHART_nAbsRotationDiff(saved.nChartRotation, pInfo->nChartRotation) == 0 &&
               saved.nChartScale == pInfo->nChartScale && nSavedScale > 0;
  if (bSame) {
    const S64 h = (0x100000 / nSavedScale) / 2;
    const S64 dx = S64{saved.ptCenterMM.x} - pInfo->ptCenterMM.x;
    const S64 dy = S64{saved.ptCenterMM.y} - pInfo->ptCenterMM.y;
    bSame = -h < dx && dx < h && -h < dy && dy < h;
  }
  if (!bSame) {
    s_stateMain.eSavedBitmapState = SBS_NONE;
    return false;
  }
  pInfo->nChartRotation = saved.nChartRotation;
  pInfo->ptCenterMM = saved.ptCenterMM;
  pInfo->RotContext = saved.RotContext;
  pInfo->nPixelsPerMMM = saved.nPixelsPerMMM;
  return true;
}

// The left scale bar's move beside the readouts at the last full render.
S32 s_s32SavedBarShift = 0;

bool barOnRight() {
  const LAYER_ID eView = U_VIEW_eCurrentView();
  return eView == CHART_INSTRUMENT_VIEW_PRIORITY || eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY;
}

// The left bar's move beside the readouts now; 0 for a right bar.
S32 barShift(NAV_VIEW_INFO* pNVI, const WINDOW_LOCATION& w) {
  if (barOnRight()) return 0;
  return T_CHART_s32ScaleBarShift(pNVI, w.s32ClipLeft + 2, w.s32ClipBottom + pNVI->nWindowHeight / 2);
}

// Grid and scale bar of a full render (the pane already filled).
void renderBackground(NAV_VIEW_INFO* pNVI, const WINDOW_LOCATION& w) {
  T_CHART_vRenderLatLonLines(pNVI);
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
  const S32 y = w.s32ClipBottom + pNVI->nWindowHeight / 2;
  if (barOnRight()) {
    T_CHART_vRenderChartScaleOnRight(pNVI, w.s32ClipRight - 2, y, pFont);
  } else {
    T_CHART_vRenderChartScale(pNVI, w.s32ClipLeft + 2, y, pFont);
  }
  s_s32SavedBarShift = barShift(pNVI, w);
  s_u32FullRenders.fetch_add(1, std::memory_order_relaxed);
}

// The frame's background on the surface of pInfo: the saved band when it
// still serves this view, else water, grid and scale bar drawn afresh and
// kept, with the frame's context, for the next frame.
void drawBackground(NAV_VIEW_INFO* pInfo, NAV_VIEW_INFO* pSaved, const WINDOW_LOCATION& w, LAYER_ID eLayer,
                    BAND_OWNER eOwner) {
  const BITMAP* pSurface = pInfo->pBitmap;
  const bool bFits = cacheFits(pSurface);
  // The scale bar lies in the saved band: when a readout box beside it came
  // or went since (a value that appeared with the fix, a slot chosen), the
  // band is drawn afresh, or the bar stays under the column.
  if (barShift(pInfo, w) != s_s32SavedBarShift) T_CHART_vReRenderAll();
  if (bFits && reuseSaved(pInfo, *pSaved, eLayer, eOwner)) {
    T_CHART_vSaveOrRestoreBand(pSurface, TRUE);
    return;
  }
  fillPane(pSurface, w);
  renderBackground(pInfo, w);
  s_stateMain.eSavedBitmapState = bFits ? SBS_COMPLETE : SBS_NONE;
  H_DATABASE_bUpdateEverythingS32(DBID_ICPM, pInfo->nPixelsPerMMM, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  if (bFits) {
    T_CHART_vSaveOrRestoreBand(pSurface, FALSE);
    *pSaved = *pInfo;
    s_eBandOwner = eOwner;
  }
}

// A 64-bit fingerprint of bytes, eight at a time.
struct FINGERPRINT {
  U64 h = 0x9E3779B97F4A7C15ull;
  void add(U64 v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  void add(const void* p, size_t n) {
    const U8* b = static_cast<const U8*>(p);
    for (; n >= 8; n -= 8, b += 8) {
      U64 v;
      std::memcpy(&v, b, 8);
      add(v);
    }
    U64 v = n;
    std::memcpy(&v, b, n);
    add(v);
  }
};

// Everything the preview is drawn from but the settings (under
// RES_NAV_DATA, as the drawing reads the store).
U64 previewKey(const BITMAP* pBitmap, const WINDOW_SPECIFICATION* psWindowSpec, const NAV_VIEW_INFO& info,
               const U16* pItems) {
  FINGERPRINT f;
  const WINDOW_LOCATION& w = psWindowSpec->drawWindow;
  for (S64 v :
       {S64{w.s32ClipLeft}, S64{w.s32ClipRight}, S64{w.s32ClipTop}, S64{w.s32ClipBottom},
        S64{psWindowSpec->currentLayer}, S64{pBitmap->pixels_wide}, S64{pBitmap->pixels_high},
        S64{pBitmap->pixels_high_full_screen}, S64{pBitmap->__u32PixelWidthOfBuffer}, S64{info.nChartScale},
        S64{info.ptCenterMM.x}, S64{info.ptCenterMM.y}, S64{info.ptBoatMM.x}, S64{info.ptBoatMM.y}}) {
    f.add(static_cast<U64>(v));
  }
  f.add(&info.fBoatHeading, sizeof info.fBoatHeading);
  U32 n = 0;
  if (pItems != nullptr) {
    while (pItems[n] != 0xFFFF) ++n;
    f.add(pItems, n * sizeof *pItems);
  }
  f.add(n);
  f.add(T_NAV_TWR_pWaypointArray(), T_NAV_MAX_WAYPOINTS * sizeof(WAYPOINT));
  f.add(T_NAV_TWR_pRouteArray(), T_NAV_MAX_ROUTES * sizeof(ROUTE));
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
    if (const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(t)) f.add(pHeader, sizeof *pHeader);
  }
  if (const ROUTE* pActive = T_NAV_pGetCurrentRoute()) f.add(pActive, sizeof *pActive);
  f.add(T_NAV_NVRAM_u32ItemFilesRevision());
  f.add(T_NAV_GROUP_DATA_u16Getu7UnitID());
  for (U32 i = 0; i < COLOR_TABLE_SIZE; ++i) f.add(gCOLOR_pcolColorTable[i]);
  f.add(nCurrentLanguage());
  f.add(U_WSTRING_bIsUnicodeLanguage());
  // The scale bar's side and its room beside the readouts.
  f.add(static_cast<U64>(static_cast<S64>(U_VIEW_eCurrentView())));
  f.add(s_eDataBoxOption.load(std::memory_order_relaxed));
  return f.h;
}

// The background's own cache as a frame starts (a band another view saved
// since is drawn afresh): the state the last preview left, when nothing
// else drew in between.
U64 bandKey(U64 u64Inputs) {
  FINGERPRINT f;
  f.add(u64Inputs);
  f.add(static_cast<U64>(s_eBandOwner));
  f.add(static_cast<U64>(static_cast<S64>(s_eView)));
  f.add(static_cast<U64>(s_stateMain.eSavedBitmapState));
  return f.h;
}

// The whole screen as it is (rows of the buffer's full height).
void copyScreen(const BITMAP* pBitmap, std::vector<COLOR>& aOut) {
  const size_t nRow = pBitmap->__u32PixelWidthOfBuffer;
  const size_t nRows = static_cast<size_t>(std::max(pBitmap->pixels_high_full_screen, 0));
  aOut.resize(nRow * nRows);
  std::memcpy(aOut.data(), pBitmap->pBuffer, aOut.size() * sizeof(COLOR));
}

// Keeps every pixel the drawing changed and the whole pane.
void keepPreview(const BITMAP* pBitmap, const WINDOW_LOCATION& w) {
  PREVIEW_PICTURE& k = s_Preview;
  const S64 nRow = pBitmap->__u32PixelWidthOfBuffer;
  const S64 nRows = pBitmap->pixels_high_full_screen;
  const COLOR* pNow = reinterpret_cast<const COLOR*>(pBitmap->pBuffer);
  S64 x0 = w.s32ClipLeft, x1 = w.s32ClipRight, y0 = w.s32ClipBottom, y1 = w.s32ClipTop;
  // Rows in the buffer run downwards: buffer row r is y = nRows - 1 - r.
  for (S64 r = 0; r < nRows; ++r) {
    const COLOR* a = pNow + r * nRow;
    const COLOR* b = k.aBefore.data() + r * nRow;
    if (std::memcmp(a, b, static_cast<size_t>(nRow) * sizeof(COLOR)) == 0) continue;
    S64 lo = 0, hi = nRow - 1;
    while (a[lo] == b[lo]) ++lo;
    while (a[hi] == b[hi]) --hi;
    const S64 y = nRows - 1 - r;
    x0 = std::min(x0, lo), x1 = std::max(x1, hi), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  k.x0 = static_cast<S32>(x0), k.y0 = static_cast<S32>(y0);
  k.nWide = static_cast<S32>(x1 - x0 + 1), k.nHigh = static_cast<S32>(y1 - y0 + 1);
  k.aPixel.assign(static_cast<size_t>(k.nWide) * k.nHigh, 0);
  k.abDrawn.assign(k.aPixel.size(), 0);
  for (S32 j = 0; j < k.nHigh; ++j) {
    const S64 r = nRows - 1 - (y0 + j);
    for (S32 i = 0; i < k.nWide; ++i) {
      const S64 x = x0 + i, y = y0 + j;
      const size_t o = static_cast<size_t>(r * nRow + x);
      const bool bPane =
          x >= w.s32ClipLeft && x <= w.s32ClipRight && y >= w.s32ClipBottom && y <= w.s32ClipTop;
      const size_t q = static_cast<size_t>(j) * k.nWide + i;
      k.aPixel[q] = pNow[o];
      k.abDrawn[q] = bPane || pNow[o] != k.aBefore[o] ? 1 : 0;
    }
  }
}

void putPreview(const BITMAP* pBitmap) {
  const PREVIEW_PICTURE& k = s_Preview;
  for (S32 j = 0; j < k.nHigh; ++j) {
    G_COLOR_ALIAS* pRow = G_RASTER_pAt(pBitmap, k.x0, k.y0 + j);
    const size_t q = static_cast<size_t>(j) * k.nWide;
    for (S32 i = 0; i < k.nWide; ++i) {
      if (k.abDrawn[q + i]) pRow[i] = k.aPixel[q + i];
    }
  }
}

S32 significantBits(U32 v) {
  S32 n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

S32 scaleOfRatio(U32 v) { return v < 2 ? 32 : 33 - significantBits(v); }

S32 speedRangeNow() {
  float fSog = 0.0f;
  if (!fetchFloat(DBID_ISOG, &fSog)) return 0;
  const double dMph = dGenericConvert(static_cast<double>(fSog) * 3.6, U_KPH, U_MPH);
  return T_CHART_s32GetSpeedRange(static_cast<float>(dMph));
}

// The look-ahead: moves the centre ahead of the boat and keeps its memory.
void lookAhead(NAV_VIEW_INFO* pNVI, U32 uWidthOffset, BOOLEAN bCourseUp) {
  const S32 w = pNVI->nWindowWidth - static_cast<S32>(uWidthOffset);
  const S32 h = pNVI->nWindowHeight;
  const float fHeading = pNVI->fBoatHeading;
  float A = fHeading;
  if (!bCourseUp) {
    float fLast = 0.0f;
    if (!fetchFloat(DBID_OMLC, &fLast) || fLast <= -360.0f) {
      H_DATABASE_bUpdateValueS32(DBID_OMCC, 0, P_NORMAL);
    } else {
      float fPrev = 0.0f;
      fetchFloat(DBID_OMPC, &fPrev);
      const S32 dPrev = T_CHART_nAbsRotationDiff(static_cast<S32>(fPrev), static_cast<S32>(fHeading));
      const S32 dLast = T_CHART_nAbsRotationDiff(static_cast<S32>(fLast), static_cast<S32>(fHeading));
      if (dPrev >= 15 || dLast >= 15) {
        H_DATABASE_bUpdateValueS32(DBID_OMCC, 0, P_NORMAL);
      } else {
        S32 n = 0;
        fetchS32(DBID_OMCC, &n);
        n += 1;
        H_DATABASE_bUpdateValueS32(DBID_OMCC, n, P_NORMAL);
        if (n <= 9 || dLast == 0 || n <= 9999) {
          A = fLast;
        } else {
          H_DATABASE_bUpdateValueS32(DBID_OMCC, 0, P_NORMAL);
        }
      }
    }
  }
  S32 X = 0;
  S32 Y = 0;
  if (T_CHART_bGetVesselOffsetFactor(w, h, &X, &Y)) {
    double H = static_cast<double>(pNVI->nChartRotation) - static_cast<double>(A) + 90.0;
    while (H < 0.0) H += 360.0;
    while (H > 360.0) H -= 360.0;
    double px = 0.0;
    double py = 0.0;
    T_CHART_vGetVesselOffsetPixelDistance(H, w, h, X, Y, &px, &py);
    const double r = -static_cast<double>(pNVI->nChartRotation) * 0.017453292519943295;
    const double m = 1048576.0 / std::ldexp(1.0, 32 - pNVI->nChartScale);
    const float ox = static_cast<float>((std::cos(r) * px - std::sin(r) * py) * m);
    const float oy = static_cast<float>((std::sin(r) * px + std::cos(r) * py) * m);
    pNVI->ptCenterMM.x = static_cast<S32>(static_cast<float>(pNVI->ptCenterMM.x) + ox);
    pNVI->ptCenterMM.y = static_cast<S32>(static_cast<float>(pNVI->ptCenterMM.y) + oy);
    H_DATABASE_bUpdateValueFloat(DBID_OSXS, ox, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OSYS, oy, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OMLC, A, P_NORMAL);
  } else {
    H_DATABASE_bUpdateValueFloat(DBID_OSXS, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OSYS, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OMLC, -380.0f, P_NORMAL);
  }
  H_DATABASE_bUpdateValueFloat(DBID_OMPC, fHeading, P_NORMAL);
}

// The auto range: the scale that fits boat and destination waypoint.
void autoRange(const NAV_VIEW_INFO& info, S32* pnScale) {
  S32 nInip = 0;
  U32 u32Dest = 0xFFFF;
  if (!fetchS32(DBID_INIP, &nInip) || nInip == 0) return;
  if (!H_DATABASE_bFetchU32(DBID_IDWP, &u32Dest, nullptr, nullptr) || u32Dest == 0xFFFF) return;
  if (!fetchTrue(DBID_SARS) || fetchTrue(DBID_ICAC) || fetchTrue(DBID_IARO)) return;
  POINT ptDest{};
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(u32Dest);
    if (pWaypoint == nullptr) return;
    ptDest = pWaypoint->pt;
  }
  U32 xSize = static_cast<U32>(info.nWindowWidth);
  if (s_eDataBoxOption.load(std::memory_order_relaxed) == DATA_BOXES_ON) xSize -= kReadoutColumn;
  const S32 nScale =
      T_CHART_sGetAutoRangeScale(&info.ptBoatMM, &ptDest, xSize, static_cast<U32>(info.nWindowHeight));
  if (nScale != *pnScale) {
    H_DATABASE_bUpdateValueS32(DBID_SNCS, nScale, P_NORMAL);
    S32 nNew = nScale;
    fetchS32(DBID_SNCS, &nNew);
    *pnScale = T_CHART_s32LimitScale(nNew);
  }
}

void handleMessage(const GENERIC_MESSAGE* pMsg) {
  if (pMsg->Cmd != CMD_ID_NEW_DATA) return;
  const auto* pData = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
  if (pData->FourCharId == DBID_SPAL) {
    T_CHART_vLoadPalette(pData->dbValue.u32Val);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else if (pData->FourCharId == DBID_SDBO) {
    s_eDataBoxOption.store(pData->dbValue.u32Val, std::memory_order_relaxed);
  }
}

}  // namespace

// --- the task -----------------------------------------------------------------------

void* T_CHART_vpAlloc(void) { return nullptr; }

void T_CHART_vLoadPalette(U32 u32Palette) {
  const bool bBlack = u32Palette == PALETTE3;
  COLOR_vSetColorTableSection(kNavSection, 16,
                              bBlack ? acNavPaletteBlackBackground : acNavPaletteWhiteBackground);
  COLOR_vSetColorTableSection(
      kCartographySection, 48,
      bBlack ? acCartographyPaletteBlackBackground : acCartographyPaletteWhiteBackground);
  // The saved background holds the old colours: the next frame draws it
  // afresh, or the water and grid would keep them until the picture moves.
  T_CHART_vReRenderAll();
}

void T_CHART_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_CHART_vMain", static_cast<long>(::syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(DBID_TCRT, M_CHART, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error("./Working/SOURCE/t_chart.c", __LINE__, "Somebody else registered the Chart Task Mailbox");
    U_RESET_vReset(FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_SPAL, M_CHART, TRUE, FALSE, FALSE);
  U32 u32Palette = 0;
  if (H_DATABASE_bFetchU32(DBID_SPAL, &u32Palette, nullptr, nullptr)) T_CHART_vLoadPalette(u32Palette);
  // The auto-zoom check ticks every second from the start; it raises the
  // pending flag only while "SAZM" is on.
  CLKBLK* pTimer = L_TIMER_Allocate();
  L_TIMER_Start(pTimer, kAutoZoomPeriodMs, kAutoZoomPeriodMs, SEMA_CHART_AUTOZOOM_CHECK);
  U32 u32Option = 0;
  if (H_DATABASE_bFetchU32(DBID_SDBO, &u32Option, nullptr, nullptr)) {
    s_eDataBoxOption.store(u32Option, std::memory_order_relaxed);
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_SDBO, M_CHART, TRUE, FALSE, FALSE);

  static constexpr SEMA aWaitList[] = {SEMA_MBOX_CHART, SEMA_CHART_AUTOZOOM_CHECK, 0};
  for (;;) {
    const SEMA sema = L_SEMA_WaitMultiple(aWaitList);
    if (sema == SEMA_CHART_AUTOZOOM_CHECK) {
      if (T_CHART_bCrossSpeedRange()) s_bUpdateAutoZoomScale.store(TRUE);
      continue;
    }
    MSGHEADER* pHeader;
    while ((pHeader = L_MBOX_Receive(M_CHART)) != nullptr) {
      handleMessage(reinterpret_cast<const GENERIC_MESSAGE*>(pHeader));
      H_MEMORY_vDumpMail(pHeader);
    }
  }
}

// --- the saved background -------------------------------------------------------------

COLOR* T_CHART_pSavedBuffer(void) { return s_SavedBuffer; }
CHART_BITMAP_STATE* T_CHART_pSavedState(void) { return &s_stateMain; }
LAYER_ID* T_CHART_pSavedView(void) { return &s_eView; }
BOOLEAN T_CHART_bTakeInvalidateRequest(void) { return s_bInvalidateRequest.exchange(FALSE); }
BOOLEAN T_CHART_bDataBoxesOn(void) {
  return s_eDataBoxOption.load(std::memory_order_relaxed) == DATA_BOXES_ON ? TRUE : FALSE;
}
void T_CHART_vReRenderAll(void) { s_bInvalidateRequest.store(TRUE); }

void T_CHART_vSaveOrRestoreBand(const BITMAP* pSurface, BOOLEAN bRestore) {
  auto* pScreen = const_cast<BITMAP*>(pSurface);
  const S32 nLeft = pSurface->s32ClipLeft;
  const S32 nWidth = pSurface->s32ClipRight - nLeft + 1;
  if (nWidth <= 0) return;
  if (nLeft == 0 && nWidth == G_SCREEN_WIDTH) {
    void* pScreenPixels = pSurface->pBuffer;
    if (bRestore) {
      DD_UTIL_FastMemcpyProxy(pScreenPixels, s_SavedBuffer, sizeof s_SavedBuffer);
    } else {
      DD_UTIL_FastMemcpyProxy(s_SavedBuffer, pScreenPixels, sizeof s_SavedBuffer);
    }
    return;
  }
  if (bRestore) {
    G_BMP_vCopyRegion(savedBitmap(), pScreen, nLeft, nLeft, static_cast<U32>(nWidth));
  } else {
    G_BMP_vCopyRegion(pScreen, savedBitmap(), nLeft, nLeft, static_cast<U32>(nWidth));
  }
}

// --- pieces lent to the bird's-eye view ----------------------------------------------

void T_CHART_vFillPane(const BITMAP* pBitmap, const WINDOW_LOCATION& w, U32 nEntry) {
  fillPane(pBitmap, w, nEntry);
}
void T_CHART_vMakeSurface(BITMAP* pSurface, const BITMAP* pScreen, const WINDOW_LOCATION& w) {
  makeSurface(pSurface, pScreen, w);
}
void T_CHART_vInitContext(NAV_VIEW_INFO* pNVI) { initContext(pNVI); }

void T_CHART_vChooseCentre(NAV_VIEW_INFO* pNVI, BOOLEAN bCursorPane, FOURCHARID idHeading) {
  S32 nCursorLat = 0;
  S32 nCursorLon = 0;
  float fCursorHeading = 0.0f;
  if (bCursorPane && fetchTrue(DBID_ICAC) && fetchS32(DBID_ICLT, &nCursorLat) &&
      fetchS32(DBID_ICLN, &nCursorLon) && fetchFloat(idHeading, &fCursorHeading)) {
    pNVI->bCursorActive = TRUE;
    pNVI->ptCenterMM = POINT{nCursorLon, nCursorLat};
    pNVI->fHeading = fCursorHeading;
  } else {
    pNVI->bCursorActive = FALSE;
    pNVI->ptCenterMM = pNVI->ptBoatMM;
    pNVI->fHeading = pNVI->fBoatHeading;
  }
}
BOOLEAN T_CHART_bCacheFits(const BITMAP* pSurface) { return cacheFits(pSurface) ? TRUE : FALSE; }

// --- the chart view -----------------------------------------------------------------

void T_CHART_vFillWater(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  if (pBitmap == nullptr || pWindow == nullptr) return;
  fillPane(pBitmap, pWindow->drawWindow);
}

void T_CHART_vDrawChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  if (pBitmap == nullptr || pWindow == nullptr) return;
  const WINDOW_LOCATION& w = pWindow->drawWindow;

  // Auto zoom, when the once-a-second check saw the speed change its range.
  if (fetchTrue(DBID_SAZM) && (fetchTrue(DBID_IAZR) || fetchTrue(DBID_IARO))) {
    const S32 nRange = speedRangeNow();
    if (nRange != 0 && s_bUpdateAutoZoomScale.exchange(FALSE)) {
      H_DATABASE_bUpdateValueS32(DBID_SNCS, kAutoZoomScale[nRange - 1], P_NORMAL);
    }
  }

  // The manager's group menu covers the chart with its preview.
  if (s_bHasChartInPopupWindow.load()) {
    U32 u32Menu = 0;
    BOOLEAN bValid = FALSE;
    const BOOLEAN bHave = H_DATABASE_bFetchU32(DBID_CMNU, &u32Menu, &bValid, nullptr);
    if (!bHave || !bValid || u32Menu == MAIN_GRP_MENU) {
      fillPane(pBitmap, w);
      return;
    }
    s_bHasChartInPopupWindow.store(FALSE);
  }

  NAV_VIEW_INFO info{};
  BOOLEAN bCourseUp = FALSE;
  S32 nScale = 0;
  const bool bFetched =
      H_DATABASE_bFetchBoolean(DBID_SCUV, &bCourseUp, nullptr, nullptr) && fetchS32(DBID_SNCS, &nScale);
  if (!bFetched || !T_CHART_bCheckErrorConditions(&info.ptBoatMM.y, &info.ptBoatMM.x, &info.fBoatHeading)) {
    fillPane(pBitmap, w);
    return;
  }
  nScale = T_CHART_s32LimitScale(nScale);

  makeSurface(&s_Surface, pBitmap, w);
  info.pBitmap = &s_Surface;
  info.bOldEyes = FALSE;

  // Centre: the cursor where this pane owns it, else the boat.
  T_CHART_vChooseCentre(&info, T_NAV_bIsMyChartCursorView(pWindow->currentLayer, pWindow->activeWindow),
                        DBID_ICHH);

  // Rotation: north up unless the cursor carries a heading.
  gr_ResetRotationContext(&info.RotContext);
  if (info.bCursorActive) {
    info.nChartRotation = T_CHART_s32GetChartOrientationAngle(TRUE);
  } else {
    info.nChartRotation = 0;
    H_DATABASE_bUpdateValueFloat(DBID_ICHH, 0.0f, P_NORMAL);
  }
  if (info.nChartRotation >= 360) info.nChartRotation -= 360;
  if (info.nChartRotation != 0) gr_SetRotationAngle(&info.RotContext, info.nChartRotation);

  initContext(&info);
  info.nWindowWidth = w.s32ClipRight - w.s32ClipLeft + 1;
  if (info.nWindowWidth != s_nWindowWidth) {
    s_nWindowWidth = info.nWindowWidth;
    s_stateMain.eSavedBitmapState = SBS_NONE;
  }
  info.nWindowHeight = pBitmap->pixels_high;
  gr_SetClipArea(&info.GrContext, w.s32ClipLeft, w.s32ClipBottom, info.nWindowWidth, info.nWindowHeight);

  const bool bBoxes = s_eDataBoxOption.load(std::memory_order_relaxed) == DATA_BOXES_ON;
  info.CenterOffset.x = w.s32ClipLeft + info.nWindowWidth / 2;
  if (bBoxes && w.s32ClipLeft < kReadoutColumn) {
    info.CenterOffset.x = (info.nWindowWidth - kReadoutColumn) / 2 + kReadoutColumn;
  }
  info.CenterOffset.y = w.s32ClipBottom + info.nWindowHeight / 2;
  if (info.bCursorActive) {
    H_DATABASE_bUpdateValueS32(DBID_ICPX, info.CenterOffset.x, P_NORMAL);
    H_DATABASE_bUpdateValueS32(DBID_ICPY, info.CenterOffset.y, P_NORMAL);
  }

  info.nChartScale = nScale;
  autoRange(info, &info.nChartScale);

  U32 uWidthOffset = 0;
  const LAYER_ID eView = U_VIEW_eCurrentView();
  if ((eView == CHART_VIEW_PRIORITY || eView == CHART_INSTRUMENT_VIEW_PRIORITY ||
       eView == CHART_ICE_VIEW_PRIORITY) &&
      bBoxes) {
    for (FOURCHARID id : {DBID_SC50, DBID_SC51, DBID_SC52, DBID_SC53, DBID_SC54}) {
      if (T_INFO_bFCIDNonZero(id)) uWidthOffset = kDataBoxMargin;
    }
  }

  if (!info.bCursorActive) {
    lookAhead(&info, uWidthOffset, bCourseUp);
  } else {
    H_DATABASE_bUpdateValueFloat(DBID_OSXS, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_OSYS, 0.0f, P_NORMAL);
  }

  info.nPixelsPerMMM = static_cast<S32>(1u << (32 - info.nChartScale));
  drawBackground(&info, &s_NVI, w, pWindow->currentLayer, BAND_OWNER::CHART);
  T_NAV_vDrawChartOverlay(&info, TRUE, FALSE);
}

// --- the manager's preview ----------------------------------------------------------

void T_CHART_vEnableChartInPopupWindow(BOOLEAN bEnable) {
  s_bHasChartInPopupWindow.store(bEnable);
  if (!bEnable) T_CHART_vReRenderAll();
}

void T_CHART_vDrawChartInPopupWindow(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec,
                                     POINT* pChartCenterPosition, U16* pTwrItemsToShow) {
  if (!s_bHasChartInPopupWindow.load() || pBitmap == nullptr || psWindowSpec == nullptr ||
      pChartCenterPosition == nullptr) {
    return;
  }
  const WINDOW_LOCATION& w = psWindowSpec->drawWindow;
  s_ChartInPopupWindowCenterMM = *pChartCenterPosition;
  NAV_VIEW_INFO info{};
  S32 nScale = 0;
  if (!fetchS32(DBID_INCN, &nScale) ||
      !T_CHART_bCheckErrorConditions(&info.ptBoatMM.y, &info.ptBoatMM.x, &info.fBoatHeading)) {
    fillPane(pBitmap, w);
    return;
  }
  info.nChartScale = T_CHART_s32LimitScale(nScale);
  makeSurface(&s_SurfacePopup, pBitmap, w);
  info.pBitmap = &s_SurfacePopup;
  info.ptCenterMM = *pChartCenterPosition;
  info.fHeading = info.fBoatHeading;
  info.bCursorActive = FALSE;
  info.nChartRotation = 0;
  gr_ResetRotationContext(&info.RotContext);
  initContext(&info);
  info.nWindowWidth = w.s32ClipRight - w.s32ClipLeft + 1;
  info.nWindowHeight = w.s32ClipTop - w.s32ClipBottom + 1;
  if (info.nWindowWidth != s_nWindowWidthPopup) {
    s_nWindowWidthPopup = info.nWindowWidth;
    s_stateMain.eSavedBitmapState = SBS_NONE;
  }
  gr_SetClipArea(&info.GrContext, w.s32ClipLeft, w.s32ClipBottom, info.nWindowWidth, info.nWindowHeight);
  info.CenterOffset = POINT{w.s32ClipLeft + info.nWindowWidth / 2, w.s32ClipBottom + info.nWindowHeight / 2};
  info.nPixelsPerMMM = static_cast<S32>(1u << (32 - info.nChartScale));

  // The kept picture serves while everything it was drawn from reads the
  // same; a request to render afresh is always honoured.
  // RES_NAV_DATA is held for that check and for the copy of the listed
  // items only; the drawing reads the copy.
  U64 u64Inputs = 0;
  bool bUseKept = false;
  {
    T_NAV_OVERLAY_NavDataHold hold;
    u64Inputs = previewKey(pBitmap, psWindowSpec, info, pTwrItemsToShow);
    bUseKept = s_Preview.bKept && s_Preview.u64Key == bandKey(u64Inputs) && !s_bInvalidateRequest.load() &&
               H_DATABASE_bFetchLogStillHolds(&s_Preview.log);
    if (!bUseKept) {
      H_DATABASE_vOpenFetchLog(&s_Preview.log);
      T_NAV_vCopyChartTwrSelected(&info, pTwrItemsToShow);
    }
  }
  if (bUseKept) {
    putPreview(pBitmap);
    return;
  }
  s_Preview.bKept = false;
  // A kept picture must cover the whole screen it is copied into.
  const bool bKeep = pBitmap->pixels_high == pBitmap->pixels_high_full_screen &&
                     pBitmap->pixels_wide == static_cast<S32>(pBitmap->__u32PixelWidthOfBuffer);
  if (bKeep) copyScreen(pBitmap, s_Preview.aBefore);
  drawBackground(&info, &s_NVIPopup, w, psWindowSpec->currentLayer, BAND_OWNER::PREVIEW);
  T_NAV_vDrawChartTwrSelectedCopies(&info);
  H_DATABASE_vOpenFetchLog(nullptr);
  s_u32PreviewDraws.fetch_add(1, std::memory_order_relaxed);
  if (bKeep && s_Preview.log.bUsable) {
    keepPreview(pBitmap, w);
    // The inputs as they were before the drawing read them, the band as
    // the drawing left it.
    s_Preview.u64Key = bandKey(u64Inputs);
    s_Preview.bKept = true;
  }
  // The screen's copy is needed only while a drawing is compared.
  s_Preview.aBefore.clear();
  s_Preview.aBefore.shrink_to_fit();
}

// --- parts of the view ----------------------------------------------------------------

S32 T_CHART_s32LimitScale(S32 nScale) { return std::clamp(nScale, kScaleMin, kScaleMax); }

S32 T_CHART_sGetAutoRangeScale(const POINT* pptBoatMM, const POINT* pptWaypoint, U32 xSize, U32 ySize) {
  U32 dx = static_cast<U32>(std::abs(S64{pptWaypoint->x} - pptBoatMM->x));
  if (dx == 0) dx = 1;
  const U32 vx = (xSize << 20) / dx;
  const U32 dy = static_cast<U32>(std::abs(S64{pptWaypoint->y} - pptBoatMM->y));
  const U32 vy = dy == 0 ? ySize << 20 : (ySize << 20) / dy;
  S32 L = std::max(scaleOfRatio(vx), scaleOfRatio(vy));
  L = std::clamp(L, kScaleMin, kScaleMax);
  if (L <= 10) return 11;
  if (L <= 19) return L + 1;
  return L;
}

S32 T_CHART_nAbsRotationDiff(S32 nA, S32 nB) {
  S64 d = S64{nA} - nB;
  while (d < 0) d += 360;
  while (d > 360) d -= 360;
  if (d > 180) d = 360 - d;
  return static_cast<S32>(d);
}

S32 T_CHART_s32GetSpeedRange(float fSpeedOverGroundMPH) {
  const float v = fSpeedOverGroundMPH;
  if (v >= 6.0f && v <= 20.0f) return 1;
  if (v > 20.0f && v <= 49.0f) return 2;
  if (v > 49.0f) return 3;
  return 0;
}

S32 T_CHART_s32GetAutoZoomScale(void) {
  const S32 nRange = speedRangeNow();
  return nRange == 0 ? 0 : kAutoZoomScale[nRange - 1];
}

S32 T_CHART_s32GetChartOrientationAngle(BOOLEAN bCursorActive) {
  float f = 0.0f;
  if (bCursorActive && fetchFloat(DBID_ICHD, &f)) return static_cast<S32>(lrintf(f));
  return 0;
}

BOOLEAN T_CHART_bCrossSpeedRange(void) {
  if (!fetchTrue(DBID_SAZM)) return FALSE;
  const S32 r = speedRangeNow();
  if (r == s32LastSpeedRange[0] && r == s32LastSpeedRange[1] &&
      std::abs(s32LastSpeedRange[1] - s32LastSpeedRange[2]) == 1) {
    s32LastSpeedRange[0] = s32LastSpeedRange[1] = s32LastSpeedRange[2] = r;
    return TRUE;
  }
  s32LastSpeedRange[2] = s32LastSpeedRange[1];
  s32LastSpeedRange[1] = s32LastSpeedRange[0];
  s32LastSpeedRange[0] = r;
  return FALSE;
}

BOOLEAN T_CHART_bGetVesselOffsetFactor(S32 nWidth, S32 nHeight, S32* pnX, S32* pnY) {
  if (nWidth <= 0 || nHeight <= 0) return FALSE;
  U32 u32On = 0;
  float fSet = 0.0f;
  float fSog = 0.0f;
  BOOLEAN bOnValid = FALSE;
  BOOLEAN bSetValid = FALSE;
  BOOLEAN bSogValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_SVOS, &u32On, &bOnValid, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_SNOS, &fSet, &bSetValid, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ISOG, &fSog, &bSogValid, nullptr) || !bOnValid || !bSetValid ||
      !bSogValid || u32On != 1) {
    return FALSE;
  }
  bool bOffset = fSog >= fSet;
  if (!bOffset) {
    float fX = 0.0f;
    float fY = 0.0f;
    fetchFloat(DBID_OSXS, &fX);
    fetchFloat(DBID_OSYS, &fY);
    bOffset = (fX != 0.0f || fY != 0.0f) && (static_cast<double>(fSet) - fSog) * 2.2369362920544025 < 1.0;
  }
  if (!bOffset) return FALSE;
  *pnX = nWidth / 3;
  *pnY = nHeight / 3;
  return TRUE;
}

void T_CHART_vGetVesselOffsetPixelDistance(double H, S32 nWidth, S32 nHeight, S32 nX, S32 nY, double* pdPx,
                                           double* pdPy) {
  constexpr double kRad = 0.017453292519943295;
  const double D = std::atan(static_cast<double>(nHeight) / nWidth) / kRad;
  const double X = nX;
  const double Y = nY;
  auto t = [](double deg) { return std::tan(deg * kRad); };
  double px = 0.0;
  double py = 0.0;
  if (H < D) {
    px = X, py = X * t(H);
  } else if (H <= 90.0) {
    px = Y * t(90.0 - H), py = Y;
  } else if (H < 180.0 - D) {
    px = -Y * t(H - 90.0), py = Y;
  } else if (H <= 180.0) {
    px = -X, py = X * t(180.0 - H);
  } else if (H < 180.0 + D) {
    px = -X, py = -X * t(H - 180.0);
  } else if (H <= 270.0) {
    px = -Y * t(270.0 - H), py = -Y;
  } else if (H < 360.0 - D) {
    px = Y * t(H - 270.0), py = -Y;
  } else {
    px = X, py = -X * t(360.0 - H);
  }
  *pdPx = px;
  *pdPy = py;
}

// --- test seam ------------------------------------------------------------------------

U32 T_CHART_u32FullRendersForTest(void) { return s_u32FullRenders.load(); }
U32 T_CHART_u32PreviewDrawsForTest(void) { return s_u32PreviewDraws.load(); }
void T_CHART_vClearForTest(void) {
  s_u32FullRenders.store(0);
  s_u32PreviewDraws.store(0);
  s_Preview.bKept = false;
  T_CHART_vResetGpsStateForTest();
  s_stateMain.eSavedBitmapState = SBS_NONE;
  s_eView = static_cast<LAYER_ID>(-2);
  s_eBandOwner = BAND_OWNER::NONE;
  s_nWindowWidth = -1;
  s_nWindowWidthPopup = -1;
  s_bHasChartInPopupWindow.store(FALSE);
  s_bUpdateAutoZoomScale.store(FALSE);
  s_bInvalidateRequest.store(FALSE);
  s_eDataBoxOption.store(0, std::memory_order_relaxed);
  for (S32& r : s32LastSpeedRange) r = 0;
}
BOOLEAN T_CHART_bAutoZoomPendingForTest(void) { return s_bUpdateAutoZoomScale.load(); }
void T_CHART_vSetDataBoxOptionForTest(U32 u32Option) {
  s_eDataBoxOption.store(u32Option, std::memory_order_relaxed);
}
