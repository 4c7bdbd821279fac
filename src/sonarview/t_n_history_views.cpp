// The 2-D sonar views' draw callbacks: which window each shows, where its
// picture, strip, scale and labels stand on the screen, and the pane the
// sonar cursor moves in.
#include <algorithm>
#include <cstdio>

#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "ui/t_view.h"

using namespace t_n_history;

namespace {

// The sonar cursor's pane, guarded by RES_S_INFO: written by setCursorWindow in each callback and
// read by T_N_HISTORY_sCursorWindow.
WINDOW_LOCATION s_CursorWindow{};  // RES_S_INFO

void setCursorWindow(S32 s32Left, S32 s32Top, S32 s32Right, S32 s32Bottom) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  s_CursorWindow = {s32Left, s32Top, s32Right, s32Bottom};
}

// A line over rows 0..479 at column x, in colour table slot u32Slot.
void vline(const BITMAP* pBitmap, U32 u32Slot, S32 x) {
  const POINT start{x, 0};
  const POINT end{x, 479};
  G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[u32Slot], &start, &end);
}

void box(const BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h, bool bFilled) {
  // An empty or negative size draws nothing, so the inner outlines of a small frame simply drop
  // out.
  if (w <= 0 || h <= 0) return;
  const POINT anchor{x, y};
  if (bFilled) {
    G_BOX_vDrawFilled(pBitmap, gCOLOR_pcolColorTable[u32Slot], &anchor, static_cast<U32>(w),
                      static_cast<U32>(h));
  } else {
    G_BOX_vDraw(pBitmap, gCOLOR_pcolColorTable[u32Slot], &anchor, static_cast<U32>(w), static_cast<U32>(h));
  }
}

// A text in the label font of the size on a label box at (x, y) of the
// given height, the box the text's width + 5 wide, the text at the box's
// corner + (3, 3).
void boxedText(BITMAP* pBitmap, S32 x, S32 y, S32 s32Height, const FONT_DEF* pFont, const char* pText) {
  // The text's width sizes the box, so the box grows with the digits.
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pText)));
  vDrawSonarLabelBox(pBitmap, x, y, w + 5, s32Height);
  POINT anchor{x + 3, y + 3};
  G_STRING_vPut(pBitmap, gCOLOR_pcolColorTable[35], &anchor, pFont, reinterpret_cast<const U8*>(pText));
}

S32 textWidth(const FONT_DEF* pFont, const char* pText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pText)));
}

S32 ascenderOf(const FONT_DEF* pFont) { return static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont)); }

// A whole number in the current language's form.
void numberText(char* pOut, U32 u32Bytes, U32 u32Value) {
  char z[16];
  std::snprintf(z, sizeof z, "%u", static_cast<unsigned>(u32Value));
  // The output is limited to u32Bytes / 2 - 1 characters: 3 for an 8-byte buffer, 15 for a 32-byte
  // one.
  U_WSTRING_vAscii2Unicode(pOut, z, u32Bytes / 2 - 1, FALSE);
}

// The colour-intensity bar at the right edge: slot 31 at the top down to
// slot 0 at the bottom, framed by full-height lines.
void drawColorIntensityBar(const BITMAP* pBitmap) {
  for (S32 s = 31; s >= 0; --s) {
    // Slot s fills rows s*15 to s*15+14 of columns 769..798, so the 32 slots cover all 480 rows.
    const POINT anchor{769, s * 15};
    G_BOX_vDrawFilled(pBitmap, gCOLOR_pcolColorTable[s], &anchor, 30, 15);
  }
  // The frame lines at 799, 768, 767 (slot 131) and 766; callers then end the picture before
  // column 766.
  vline(pBitmap, 35, 799);
  vline(pBitmap, 35, 768);
  vline(pBitmap, 131, 767);
  vline(pBitmap, 35, 766);
}

// What a callback takes from the shared state under RES_S_INFO.
struct VIEW_COPY {
  SONAR_WINDOW main;
  BEAM rtsBeam;
  // The strip style, which is also its width at factor 1.0.
  U32 u32RtsStyle;
  float fRtsMultiplier;
  U32 u32DepthLines;
  POST_PROCESS_MODE bottomView;
  UNIT_TYPE units;
  BOOLEAN bFishID;
  BOOLEAN bColorBar;
};

// The prologue: the window check for the layer, the main window copied and
// its re-render trigger taken. FALSE when there is nothing to draw.
bool copyMainWindow(LAYER_ID layer, const WINDOW_SPECIFICATION* pSpec, VIEW_COPY* pCopy) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(layer);
  vCopySonarWindow(0, &pCopy->main);
  // Without a history bitmap nothing is drawn, and the re-render trigger is left set.
  if (pCopy->main.ScreenHistory.pBmp == nullptr) return false;
  // Expedited draws leave the shared trigger set, so the next full draw still re-renders; the copy
  // keeps the trigger's old value for reRender to test.
  if (pSpec->bExpedited == FALSE) SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = FALSE;
  pCopy->rtsBeam = SonarViewInfo.RTSBeam;
  pCopy->u32RtsStyle = SonarViewInfo.u32RTSWidth;
  pCopy->fRtsMultiplier = s_fRtsWidthMultiplier.load();
  pCopy->u32DepthLines = SonarViewInfo.u32DepthLines;
  pCopy->bottomView = SonarViewInfo.BottomView;
  pCopy->units = SonarViewInfo.unitsDepth;
  pCopy->bFishID = SonarViewInfo.bFishID;
  pCopy->bColorBar = SonarViewInfo.bColorIntensityBar;
  return true;
}

// Re-renders only on a full (non-expedited) draw whose copied trigger was set, over the newest
// u32Width columns.
void reRender(const VIEW_COPY& c, const WINDOW_SPECIFICATION* pSpec, U32 u32Width) {
  if (pSpec->bExpedited == FALSE && c.main.bTriggerTotalScreenUpdate != FALSE) {
    vTotalScreenUpdate(&c.main, T_N_HISTORY_RTS_ROWS, u32Width, c.bottomView, FALSE);
  }
}

void drawStrip(BITMAP* pBitmap, const VIEW_COPY& c, U32 u32X, U32 u32Width) {
  if (u32Width == 0 || c.rtsBeam > 4) return;
  const U32 u32First = c.main.u32UpperSample;
  // An inverted or empty sample range gives a strip over 0 samples.
  const U32 u32Count = c.main.u32LowerSample > u32First ? c.main.u32LowerSample - u32First : 0;
  vDrawRtsStrip(pBitmap, u8RtsValues, c.u32RtsStyle, c.rtsBeam, u32First, u32Count, u32X, u32Width);
}

}  // namespace

WINDOW_LOCATION T_N_HISTORY_sCursorWindow() {
  // Returns a copy taken under RES_S_INFO.
  const L_MUTEX_Guard guard(RES_S_INFO);
  return s_CursorWindow;
}

void T_N_HISTORY_vDrawFullScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  (void)U_VIEW_eCurrentView();
  // With no beam selected there is nothing to show.
  if (s_beamSelect.load() == T_N_HISTORY_NO_BEAM) return;
  const LAYER_ID layer = psWindowSpec->currentLayer;
  VIEW_COPY c{};
  if (!copyMainWindow(layer, psWindowSpec, &c)) return;
  const bool bFlasherSplit = layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY;
  const WINDOW_LOCATION& pane = psWindowSpec->drawWindow;
  U32 W = 800;
  // The colour bar appears only in the two plain full-screen layers and narrows the picture area
  // to 766 columns.
  if (c.bColorBar != FALSE && (layer == SONAR_VIEW_PRIORITY || layer == SONAR_ICE_VIEW_PRIORITY)) {
    drawColorIntensityBar(pBitmap);
    W = 766;
  }
  // The strip never leaves the picture less than one column.
  U32 u32Left = 0;
  U32 u32Right = 0;
  U32 rW = 0;
  U32 S = 0;
  if (!bFlasherSplit) {
    // Example: W 800, style 66, factor 1.0 gives rW 66 and S 731; the picture spans 0..730, three
    // columns are left as a gap, and the strip spans 734..799.
    rW = T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, W - 3);
    S = rW != 0 ? W - rW - 3 : W;
    u32Right = S - 1;
    setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, static_cast<S32>(S) - 1, pane.s32ClipBottom);
  } else {
    // The pane's left edge, clamped to 0..792 so that room 794 - L stays positive.
    const U32 L = static_cast<U32>(std::clamp<S32>(pane.s32ClipLeft, 0, 792));
    rW = T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, 794 - L);
    // Example: L 400, rW 66 gives S = 328 and the picture 400..730, with the cursor pane ending at
    // 727; without a strip S is 397 and the picture ends at 799.
    S = (rW != 0 ? 794 - rW : 797) - L;
    u32Left = L;
    u32Right = L + S + 2;
    setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, static_cast<S32>(L + S) - 1, pane.s32ClipBottom);
  }
  reRender(c, psWindowSpec, S);
  vDrawSonarWindow(pBitmap, &c.main, u32Left, u32Right, T_N_HISTORY_RTS_ROWS, c.units, c.u32DepthLines,
                   c.bFishID, TRUE);
  // The strip's left edge is W - rW in both layouts, so it always ends at W - 1.
  if (rW > 0) drawStrip(pBitmap, c, W - rW, rW);
  if (!bFlasherSplit) {
    // The label ends before the upper scale label that vDrawSonarWindow left in s_u32ScaleBoxLeft,
    // so it must come after that call.
    T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(), static_cast<U32>(pane.s32ClipBottom),
                                     s_u32ScaleBoxLeft.load(), s_ChirpInfo.u32ChirpType);
  }
}

void T_N_HISTORY_vDrawSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // The full-screen drawing, then a full-height line in slot 32 at column 0.
  T_N_HISTORY_vDrawFullScreenSonar(pBitmap, psWindowSpec);
  const POINT start{0, 0};
  const POINT end{0, 480};
  G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[32], &start, &end);
}

void T_N_HISTORY_vDrawMegaDigitsScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  VIEW_COPY c{};
  if (!copyMainWindow(MEGA_DIGIT_VIEW_PRIORITY, psWindowSpec, &c)) return;
  // The room of 797 leaves the picture at least 0..730 for a 66-wide strip: R = 730, with the
  // strip at 734..799; without a strip R is 799.
  const U32 rW = T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, 797);
  const U32 R = rW != 0 ? 796 - rW : 799;
  reRender(c, psWindowSpec, R + 1);
  vDrawSonarWindow(pBitmap, &c.main, 0, R, T_N_HISTORY_RTS_ROWS, c.units, c.u32DepthLines, c.bFishID, TRUE);
  // Without a strip this view shows no frequency label.
  if (rW > 0 && c.rtsBeam <= 4) {
    drawStrip(pBitmap, c, 800 - rW, rW);
    T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(),
                                     static_cast<U32>(psWindowSpec->drawWindow.s32ClipBottom),
                                     s_u32ScaleBoxLeft.load(), s_ChirpInfo.u32ChirpType);
  }
}

void T_N_HISTORY_vDrawSonarSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  const WINDOW_LOCATION& pane = psWindowSpec->drawWindow;
  // The pane is active when the split shows it alone, or when it is the active side, a left clip
  // of 0 marking the left pane.
  const bool bActive = psWindowSpec->drawWindowType == SPLIT_FULL_WINDOW ||
                       (pane.s32ClipLeft == 0 ? psWindowSpec->activeWindow == SPLIT_LEFT_WINDOW
                                              : psWindowSpec->activeWindow == SPLIT_RIGHT_WINDOW);
  // Only the active pane sets the cursor pane; an inactive one leaves the value as it was.
  if (bActive) setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, pane.s32ClipRight, pane.s32ClipBottom);
  VIEW_COPY c{};
  if (!copyMainWindow(psWindowSpec->currentLayer, psWindowSpec, &c)) return;
  const S32 L = std::max<S32>(pane.s32ClipLeft, 0);
  // Rc is never left of L, so the room below is never negative.
  const S32 Rc = std::max<S32>(pane.s32ClipRight, L);
  const U32 rW =
      T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, static_cast<U32>(std::max(Rc - L - 2, 0)));
  // Example: pane 0..399 with rW 66 gives R = 330 and the strip at Rc - rW + 1 = 334..399.
  const S32 R = rW != 0 ? Rc - 3 - static_cast<S32>(rW) : Rc;
  reRender(c, psWindowSpec, static_cast<U32>(R - L + 1));
  vDrawSonarWindow(pBitmap, &c.main, static_cast<U32>(L), static_cast<U32>(R), T_N_HISTORY_RTS_ROWS, c.units,
                   c.u32DepthLines, c.bFishID, TRUE);
  if (rW > 0) drawStrip(pBitmap, c, static_cast<U32>(Rc) - rW + 1, rW);
  T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(), static_cast<U32>(pane.s32ClipBottom),
                                   s_u32ScaleBoxLeft.load(), s_ChirpInfo.u32ChirpType);
}

void T_N_HISTORY_vDrawDualBeamView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // In box mode with a readout shown, the panes share the width right of
  // the readout column.
  const U32 Xo = std::min<U32>(T_INFO_u32XOrigin(), 400);
  // Example with shared width and Xo 200: Xs 500 and Wt 600, giving a left pane of 200..497 (298
  // columns, re-rendered as Wt/2 - 2) and a right pane of 501..799 (299, as Wt/2 - 1).
  const bool bShared = s_eDataBoxOption.load() == DATA_BOXES_ON && s_bAtLeastOneDataboxOn.load() != FALSE;
  const U32 X0 = bShared ? Xo : 0;
  const U32 Xs = bShared ? (Xo + 800) / 2 : 400;
  const U32 Wt = bShared ? 800 - Xo : 800;
  const LAYER_ID layer =
      s_bFlasherICEOn.load() != FALSE ? SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY : SONAR_DUAL_BEAM_VIEW_PRIORITY;
  VIEW_COPY c{};
  SONAR_WINDOW left{};
  {
    // Both windows are copied under one hold of RES_S_INFO; if either lacks a bitmap, nothing is
    // drawn.
    const L_MUTEX_Guard guard(RES_S_INFO);
    if (!copyMainWindow(layer, psWindowSpec, &c)) return;
    vCopySonarWindow(1, &left);
    if (left.ScreenHistory.pBmp == nullptr) return;
    // Window 1's trigger is cleared, as the prologue clears window 0's.
    if (psWindowSpec->bExpedited == FALSE) SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = FALSE;
  }
  const WINDOW_LOCATION& pane = psWindowSpec->drawWindow;
  setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, 799, pane.s32ClipBottom);
  if (psWindowSpec->bExpedited == FALSE) {
    if (left.bTriggerTotalScreenUpdate != FALSE) {
      vTotalScreenUpdate(&left, T_N_HISTORY_RTS_ROWS, Wt / 2 - 2, c.bottomView, FALSE);
    }
    if (c.main.bTriggerTotalScreenUpdate != FALSE) {
      vTotalScreenUpdate(&c.main, T_N_HISTORY_RTS_ROWS, Wt / 2 - 1, c.bottomView, FALSE);
    }
  }
  // Each pane is drawn with 0 depth lines; the lines are drawn once across both panes below, from
  // the main window's range.
  vDrawSonarWindow(pBitmap, &left, X0, Xs - 3, T_N_HISTORY_RTS_ROWS, c.units, 0, c.bFishID, TRUE);
  vDrawSonarWindow(pBitmap, &c.main, Xs + 1, 799, T_N_HISTORY_RTS_ROWS, c.units, 0, c.bFishID, TRUE);
  vDrawDepthLines(pBitmap, c.u32DepthLines, X0, 799, T_N_HISTORY_RTS_ROWS, c.main.u32UpperDigits,
                  c.main.u32LowerDigits, FALSE);
  // The low beam's name from the selected transducer's beams this model
  // has.
  U32 u32Transducer = 0;
  H_DATABASE_bFetchU32(DBID_SSTS, &u32Transducer, nullptr, nullptr);
  const U32 u32Beams = S_TRANSDUCER_u32GetBeamsForTransducerAndSource(static_cast<U8>(u32Transducer), 0) &
                       S_TRANSDUCER_u32GetBeamsSupportedByModel();
  // Bit 0x2 of the beam set picks the EightyThreekHz text, else bit 0x4 the FiftykHz text, else
  // the n455kHz text.
  const LANGUAGE_TEXT pLow = (u32Beams & 0x2u) != 0   ? EightyThreekHz
                             : (u32Beams & 0x4u) != 0 ? FiftykHz
                                                      : n455kHz;
  vDrawSonarPaneLabel(pBitmap, static_cast<S32>(Xo), pLow[nCurrentLanguage()]);
  vDrawSonarPaneLabel(pBitmap, static_cast<S32>((Xo + 800) / 2 + 1), TwoHundredkHz[nCurrentLanguage()]);
  // Drawn last, so that the background covers anything drawn left of X0, the readout column.
  if (X0 > 0) {
    const POINT anchor{0, 0};
    G_BOX_vDrawFilled(pBitmap, BackGroundColor.load(), &anchor, X0, T_N_HISTORY_RTS_ROWS);
  }
}

// ---- the zoom views -------------------------------------------------------------------

namespace {

constexpr S32 ROWS = static_cast<S32>(T_N_HISTORY_RTS_ROWS);
// The zoomed pane's zoom factor mark, by zoom level.
const ICON* const s_p2DZoomIconList[4] = {&Ice_Flasher_Zoom_Icon_2x, &Ice_Flasher_Zoom_Icon_4x,
                                          &Ice_Flasher_Zoom_Icon_6x, &Ice_Flasher_Zoom_Icon_8x};

// The newest stored column's smoothed bottom of a beam, raw samples; 0 for
// a beam without a store.
U32 newestSmoothedBottom(BEAM beam) {
  // Beams without a store give 0.
  if (beam >= T_N_HISTORY_STORED_BEAMS) return 0;
  const L_MUTEX_Guard guard(RES_TSU);
  const FULL_SCREEN_TSU& store = TSUStore[beam];
  const U32 u32Next = store.u32NextFreeColumn % S_TSU_FULL_SCREEN_COLUMNS;
  // The newest column is the one before the next free one, wrapping: a next-free index of 0 gives
  // the last column.
  const U32 u32Newest = u32Next == 0 ? S_TSU_FULL_SCREEN_COLUMNS - 1 : u32Next - 1;
  return store.aTsuStore[u32Newest].u32SmoothedDepthInSamples;
}

// The zoomed range's frame on the full-range window: four nested outlines.
void drawZoomFrame(const BITMAP* pBitmap, const SONAR_WINDOW& M, const SONAR_WINDOW& Z,
                   const ZOOM_WIDTHS& zw) {
  // The main range in digits; an empty or inverted range draws no frame.
  const S64 Dm = static_cast<S64>(M.u32LowerDigits) - M.u32UpperDigits;
  if (Dm <= 0) return;
  S64 h = (static_cast<S64>(Z.u32LowerDigits) - Z.u32UpperDigits) * ROWS / Dm;
  // h is the zoomed range's height in rows and y its lower edge counted from the main range's
  // bottom. Example: main 0..1000 with zoom 300..500 gives h 96 and y 240.
  S64 y = (static_cast<S64>(M.u32LowerDigits) - Z.u32LowerDigits) * ROWS / Dm;
  // A zoomed range reaching below the main one is cut at row 0.
  if (y < 0) {
    h = std::max<S64>(0, h + y);
    y = 0;
  }
  h = std::min<S64>(h, ROWS);
  const S32 x = 799 - static_cast<S32>(zw.P);
  // The frame is U - 4 columns wide with a strip and U + 1 without, starting at 799 - P.
  const S32 w = zw.r != 0 ? static_cast<S32>(zw.U) - 4 : static_cast<S32>(zw.U) + 1;
  const S32 yy = static_cast<S32>(y);
  const S32 hh = static_cast<S32>(h);
  // Four outlines, each inset by one pixel: slots 35, 32, 32, 35.
  box(pBitmap, 35, x, yy, w, hh, false);
  box(pBitmap, 32, x + 1, yy + 1, w - 2, hh - 2, false);
  box(pBitmap, 32, x + 2, yy + 2, w - 4, hh - 4, false);
  box(pBitmap, 35, x + 3, yy + 3, w - 6, hh - 6, false);
}

// The bottom-lock bracket on the full-range window around the rows the
// zoomed window shows; gives the zoomed strip's first sample.
U32 drawBottomLockBracket(BITMAP* pBitmap, const SONAR_WINDOW& M, const SONAR_WINDOW& Z, S32 r, U32 d) {
  // d is the bottom in samples; Z's upper and lower samples are the spans above and below it.
  // Example: main 0..1000, d 600, spans 100 and 50 give yd 192, yb 168 and yt 240.
  const S64 Rs = static_cast<S64>(M.u32LowerSample) - M.u32UpperSample;
  if (Rs != 0) {
    const S64 yd = (static_cast<S64>(M.u32LowerSample) - d) * ROWS / Rs;
    const S64 yb = (static_cast<S64>(M.u32LowerSample) - d - Z.u32LowerSample) * ROWS / Rs;
    const S64 yt = yd + static_cast<S64>(Z.u32UpperSample) * ROWS / Rs;
    // Clamped to ±100000 before narrowing to S32, so that a far-off bottom cannot overflow.
    const S32 ydi = static_cast<S32>(std::clamp<S64>(yd, -100000, 100000));
    const S32 ybi = static_cast<S32>(std::clamp<S64>(yb, -100000, 100000));
    const S32 yti = static_cast<S32>(std::clamp<S64>(yt, -100000, 100000));
    // The lower tick needs rows ybi-3..ybi on the screen.
    if (ybi > 2) {
      box(pBitmap, 35, 786 - r, ybi - 3, 14, 4, true);
      box(pBitmap, 131, 787 - r, ybi - 2, 12, 2, true);
    }
    // The upper tick is drawn only while its top edge, yti, stays at or below row 478.
    if (yti <= 478) {
      box(pBitmap, 35, 786 - r, yti, 14, 4, true);
      box(pBitmap, 131, 787 - r, yti + 1, 12, 2, true);
    }
    const S32 y0 = std::max(ybi, 0);
    // The vertical bar from the lower edge (at least row 0) to the upper edge (at most 478), with
    // its inner fill one row inside.
    box(pBitmap, 35, 794 - r, y0, 5, std::min(yti, 478) - y0 + 1, true);
    box(pBitmap, 131, 795 - r, y0 + 1, 3, std::min(yti, 479) - 1 - y0, true);
    // The "0" label at the bottom's row appears only when that row lies in 10..478.
    if (ydi >= 10 && ydi <= 478) {
      const FONT_DEF* pFont = T_N_HISTORY_pLabelFont(14);
      const S32 A = ascenderOf(pFont);
      char aZero[8];
      numberText(aZero, sizeof aZero, 0);
      const S32 w = textWidth(pFont, aZero);
      boxedText(pBitmap, 790 - r - w, ydi - 1 - (19 - A) / 2, 23 - A, pFont, aZero);
    }
  }
  // The zoomed strip starts at the span above the bottom: 600 - 100 = 500 in the example, or 0 if
  // the span reaches above the bottom.
  return d > Z.u32UpperSample ? d - Z.u32UpperSample : 0;
}

// The bottom-lock window's scale: a divider and the span above the bottom
// over "0" at the bottom's row.
void drawBottomLockScale(BITMAP* pBitmap, const SONAR_WINDOW& Z, S32 X, bool bOnLeft, S32 L) {
  // The three-column divider at X, X-1 and X-2.
  vline(pBitmap, 35, X);
  vline(pBitmap, 131, X - 1);
  vline(pBitmap, 35, X - 2);
  const FONT_DEF* pFont = T_N_HISTORY_pLabelFont(21);
  const S32 A = ascenderOf(pFont);
  char aUpper[32];
  char aZero[8];
  numberText(aUpper, sizeof aUpper, Z.u32UpperDigits);
  numberText(aZero, sizeof aZero, 0);
  const S32 w = textWidth(pFont, aUpper);
  const S32 w0 = textWidth(pFont, aZero);
  // The upper label goes at the top rows, right-aligned so that its box ends at X - 2 (or at L on
  // the left).
  boxedText(pBitmap, bOnLeft ? L : X - 7 - w, 450 + A, 32 - A, pFont, aUpper);
  const U64 u64Span = static_cast<U64>(Z.u32UpperSample) + Z.u32LowerSample;
  // The bottom's row is its share of the span: spans 100 above and 50 below give 50 * 480 / 150 =
  // 160; the max with 1 keeps a zero span from dividing by zero.
  const S32 yZero = static_cast<S32>(static_cast<U64>(Z.u32LowerSample) * ROWS / std::max<U64>(u64Span, 1));
  // The "0" box is centred on that row by the font's ascender.
  boxedText(pBitmap, bOnLeft ? L : X - 7 - w0, yZero - (30 - A) / 2, 32 - A, pFont, aZero);
}

// The zoom level or "Bottom Lock" at the top left, clear of the readout
// column in box mode.
void drawZoomLabel(BITMAP* pBitmap, bool bLock, U32 u32Level) {
  const FONT_DEF* pFont = T_N_HISTORY_pLabelFont(bLock ? 17 : 21);
  const char* pText = bLock ? Bottom_Lock[nCurrentLanguage()] : ZoomLevelList[u32Level][nCurrentLanguage()];
  const S32 hl = static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - ascenderOf(pFont);
  // In box mode the label starts right of the readout column; otherwise it starts at column 3.
  const S32 x0 = s_eDataBoxOption.load() == DATA_BOXES_ON ? T_INFO_nBoxWidth_SonarView(478 - hl, 479) : 3;
  vDrawSonarLabelBox(pBitmap, x0 - 3, 478 - hl, textWidth(pFont, pText) + 5, hl + 4);
  POINT anchor{x0 + 2, 481 - hl};
  G_STRING_vPut(pBitmap, gCOLOR_pcolColorTable[35], &anchor, pFont, reinterpret_cast<const U8*>(pText));
}

}  // namespace

// r is the strip width, U the full-range window's width and P the columns it takes at the right
// with its strip.
ZOOM_WIDTHS t_n_history::zoomWidths(S32 s32Layer, S32 s32PaneLeft, S32 s32PaneRight) {
  ZOOM_WIDTHS z{};
  // In the flasher split only r is set, within the pane's width; U and P stay 0, so no full-range
  // window is drawn.
  if (s32Layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY) {
    // The zoomed picture runs from the pane's left edge to Rc - r.
    const S32 L = std::clamp<S32>(s32PaneLeft, 0, 799);
    const S32 Rc = std::clamp<S32>(s32PaneRight, L, 799);
    z.r = T_N_HISTORY_u32RtsWidth(s_u32SonarFlasherZoomRtsWidth.load(),
                                  s_fFlasherZoomViewRtsWidthMultiplier.load(), static_cast<U32>(Rc - L + 1));
    return z;
  }
  // Two strips and the full-range window must leave the zoomed picture a
  // column: a strip takes at most 397 columns, the full-range window what
  // is left, and one that could not show a column beside its strip none.
  z.r = T_N_HISTORY_u32RtsWidth(s_u32SonarZoomRtsWidth.load(), s_fZoomViewRtsWidthMultiplier.load(), 398);
  U32 U = 0;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    U = s_u32UnZoomedWidth;
  }
  // With a strip, a width below 4 leaves the frame's U - 4 nothing, so the window is dropped.
  if (z.r != 0 && U < 4) U = 0;
  // Capped so that the two strips and this window leave the zoomed picture at least one column.
  U = std::min(U, z.r != 0 ? 799 - 2 * z.r : 796);
  z.U = U;
  // Example: r 66 and U 200 give P 263: the zoomed picture spans 0..467, the zoomed strip
  // 469..534, the full-range window 537..733 and its strip 734..799.
  z.P = U == 0 ? 0 : (z.r != 0 ? U + z.r - 3 : U);
  return z;
}

void T_N_HISTORY_vDrawZoomSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  const LAYER_ID layer = psWindowSpec->currentLayer;
  const bool b59 = layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY;
  const bool bExpedited = psWindowSpec->bExpedited != FALSE;
  VIEW_COPY c{};
  SONAR_WINDOW Z{};
  U32 u32Level = 0;
  bool bLock = false;
  {
    // Both windows and the zoom settings are copied under one hold of RES_S_INFO.
    const L_MUTEX_Guard guard(RES_S_INFO);
    if (!copyMainWindow(layer, psWindowSpec, &c)) return;
    vCopySonarWindow(1, &Z);
    if (Z.ScreenHistory.pBmp == nullptr) return;
    if (!bExpedited) SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = FALSE;
    // Capped at 3 to index the icon list and the level list.
    u32Level = std::min<U32>(SonarViewInfo.u32ZoomLevel, 3);
    bLock = SonarViewInfo.bBottomLockZoom != FALSE;
  }
  const WINDOW_LOCATION& pane = psWindowSpec->drawWindow;
  const S32 L = std::clamp<S32>(pane.s32ClipLeft, 0, 799);
  const S32 Rc = std::clamp<S32>(pane.s32ClipRight, L, 799);
  const ZOOM_WIDTHS zw = zoomWidths(layer, L, Rc);
  const S32 r = static_cast<S32>(zw.r);
  const S32 U = static_cast<S32>(zw.U);
  const S32 P = static_cast<S32>(zw.P);
  // The cursor pane runs to 800 - r, which is 799 when there is no strip.
  setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, std::min(800 - r, 799), pane.s32ClipBottom);
  const SONAR_WINDOW& M = c.main;
  // An empty main range, or a bottom lock with no span above the bottom, draws nothing beyond the
  // cursor pane.
  if (M.u32LowerDigits == M.u32UpperDigits || M.u32LowerSample == M.u32UpperSample ||
      (bLock && Z.u32UpperSample == 0)) {
    return;
  }
  // A window of beam 5 takes its bottoms from beam 1's store.
  const BEAM zb = Z.Beam == 5 ? 1 : Z.Beam;
  if (!bExpedited) {
    // The full-range window is re-rendered only when it has a width.
    if (M.bTriggerTotalScreenUpdate != FALSE && U != 0) {
      vTotalScreenUpdate(&M, T_N_HISTORY_RTS_ROWS, static_cast<U32>(U), c.bottomView, FALSE);
    }
    if (Z.bTriggerTotalScreenUpdate != FALSE) {
      // The zoomed window is re-rendered over 797 - P columns, with the bottom-lock flag passed
      // on.
      vTotalScreenUpdate(&Z, T_N_HISTORY_RTS_ROWS, static_cast<U32>(797 - P), c.bottomView,
                         bLock ? TRUE : FALSE);
    }
  }
  if (P != 0) {
    vDrawSonarWindow(pBitmap, &M, static_cast<U32>(800 - P), static_cast<U32>(799 - r), T_N_HISTORY_RTS_ROWS,
                     c.units, 0, c.bFishID, FALSE);
  }
  // The zoomed picture.
  const S32 zLeft = b59 ? L : 0;
  // The zoomed picture runs from column 0 (or L in 59) to just left of the zoomed strip.
  const S32 zRight = b59 ? Rc - r : 796 - P - r;
  vCopyHistoryToBitmap(pBitmap, &Z.ScreenHistory, static_cast<U32>(zRight - zLeft + 1),
                       static_cast<U32>(zRight));
  if (c.bFishID != FALSE && Z.Beam < T_N_HISTORY_BEAMS) {
    const COLOR number = gCOLOR_pcolColorTable[35];
    if (bLock) {
      if (zb < T_N_HISTORY_STORED_BEAMS) {
        // The store's bottoms are read as the processing thread writes them.
        const L_MUTEX_Guard guard(RES_TSU);
        // Beam 5 draws its own fish history against beam 1's store.
        S_FISHID_vDrawBottomLockFishHistory(pBitmap, &s_sBeamInfo[Z.Beam].FishHistory, &TSUStore[zb], 0,
                                            796 - P, T_N_HISTORY_RTS_ROWS, Z.u32UpperSample, Z.u32LowerSample,
                                            c.units, number);
      }
    } else {
      // A beam-5 window shows the fish of beams 0 and 1; any other shows only its own beam, and
      // the second entry is skipped unless it is a stored beam.
      const BEAM fishBeams[2] = {Z.Beam == 5 ? BEAM(0) : Z.Beam, Z.Beam == 5 ? BEAM(1) : T_N_HISTORY_NO_BEAM};
      for (BEAM b : fishBeams) {
        if (b >= T_N_HISTORY_STORED_BEAMS) continue;
        S_FISHID_vDrawStandardFishHistory(pBitmap, &s_sBeamInfo[b].FishHistory, b59 ? L : 0,
                                          b59 ? Rc - 3 - r : 796 - P, 0, ROWS - 1, Z.u32UpperSample,
                                          Z.u32LowerSample, c.units, number, FALSE);
      }
    }
  }
  // The zoomed strip's samples: the zoomed range, or in the bottom lock
  // the span around the newest bottom.
  U32 u32ZoomFirst = Z.u32UpperSample;
  U32 u32ZoomCount = Z.u32LowerSample > Z.u32UpperSample ? Z.u32LowerSample - Z.u32UpperSample : 0;
  if (bLock) {
    // In the bottom lock, the strip starts at the bracket's first sample and covers both spans.
    u32ZoomFirst = drawBottomLockBracket(pBitmap, M, Z, r, newestSmoothedBottom(zb));
    u32ZoomCount = Z.u32UpperSample + Z.u32LowerSample;
  } else if (U != 0 && Z.u32UpperDigits < M.u32LowerDigits) {
    drawZoomFrame(pBitmap, M, Z, zw);
  }
  if (!b59) {
    // Outside 59, the full-range window's scale runs from L to just left of its strip.
    vDrawDepthScale(pBitmap, static_cast<U32>(L), static_cast<U32>(799 - r), M.u32UpperDigits,
                    M.u32LowerDigits, T_N_HISTORY_RTS_ROWS, M.bManualDepthRange, FALSE);
  }
  if (bLock) {
    // The bottom-lock scale's divider is drawn at the zoomed strip's right edge, 798 - P - r.
    drawBottomLockScale(pBitmap, Z, 798 - P - r, b59, L);
  } else {
    vDrawDepthScale(pBitmap, static_cast<U32>(L), static_cast<U32>(r != 0 ? 798 - P - r : 799 - P),
                    Z.u32UpperDigits, Z.u32LowerDigits, T_N_HISTORY_RTS_ROWS, FALSE, b59 ? TRUE : FALSE);
  }
  if (!b59) {
    drawZoomLabel(pBitmap, bLock, u32Level);
  } else if (!bLock) {
    // The icon is top-aligned, using the 2x icon's height for every level.
    POINT corner{static_cast<S32>(s_u32Flasher2DZoomIconX.load()) + 10,
                 ROWS - static_cast<S32>(G_ICON_u32GetHeight(&Ice_Flasher_Zoom_Icon_2x))};
    G_ICON_vPut(pBitmap, s_p2DZoomIconList[u32Level], &corner);
  }
  if (b59) {
    // In 59 the lines use the zoomed range with labels on the left; otherwise they stop left of
    // the zoomed strip.
    vDrawDepthLines(pBitmap, c.u32DepthLines, static_cast<U32>(L), static_cast<U32>(799 - r),
                    T_N_HISTORY_RTS_ROWS, Z.u32UpperDigits, Z.u32LowerDigits, TRUE);
  } else {
    vDrawDepthLines(pBitmap, c.u32DepthLines, 0,
                    static_cast<U32>(std::max(r != 0 ? 795 - P - r : 796 - P, 0)), T_N_HISTORY_RTS_ROWS,
                    Z.u32UpperDigits, Z.u32LowerDigits, FALSE);
  }
  // Both strips use the view's style; the full-range strip is drawn only with that window, and a
  // three-line divider at 797 - P..799 - P closes the zoomed strip.
  if (r > 0 && c.rtsBeam <= 4) {
    const U32 u32Style = b59 ? s_u32SonarFlasherZoomRtsWidth.load() : s_u32SonarZoomRtsWidth.load();
    if (U != 0) {
      vDrawRtsStrip(pBitmap, u8RtsValues, u32Style, c.rtsBeam, M.u32UpperSample,
                    M.u32LowerSample - M.u32UpperSample, static_cast<U32>(800 - r), static_cast<U32>(r));
    }
    vDrawRtsStrip(pBitmap, u8ZoomRtsValues, u32Style, c.rtsBeam, u32ZoomFirst, u32ZoomCount,
                  static_cast<U32>(798 - P - r), static_cast<U32>(r));
    vline(pBitmap, 35, 797 - P);
    vline(pBitmap, 32, 798 - P);
    vline(pBitmap, 35, 799 - P);
  }
  if (!b59) {
    T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(), static_cast<U32>(pane.s32ClipBottom),
                                     s_u32ScaleBoxLeft.load(), s_ChirpInfo.u32ChirpType);
  }
}

void T_N_HISTORY_vDrawZoomSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // The zoom drawing, then a full-height line in slot 32 at column 0.
  T_N_HISTORY_vDrawZoomSonar(pBitmap, psWindowSpec);
  const POINT start{0, 0};
  const POINT end{0, 480};
  G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[32], &start, &end);
}

// ---- the combination overlay ----------------------------------------------------------

void T_N_HISTORY_vDrawComboViewSonarOverlay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  VIEW_COPY c{};
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    // Settings are checked for the chart-plus-2D layer, then the prologue runs for the ice layer,
    // all under one hold of RES_S_INFO.
    vVerifyAndUpdateWindowSettings(CHART_PLUS_2D_VIEW_PRIORITY);
    if (!copyMainWindow(CHART_PLUS_2D_ICE_VIEW_PRIORITY, psWindowSpec, &c)) return;
  }
  // A stored size off the screen keeps the window on it.
  const S32 width = static_cast<S32>(std::clamp<U32>(db_u32ComboViewSonarWindowWidth.load(), 1, 800));
  const S32 height = static_cast<S32>(std::clamp<U32>(db_u32ComboViewSonarWindowHeight.load(), 1, 480));
  const S32 rW =
      static_cast<S32>(T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, static_cast<U32>(width) + 1));
  // For a width of 133 with a 66-wide strip, vDrawSonarWindow leaves out its scale, which is drawn
  // below across the whole window.
  const bool bSuppress = width == 133 && rW == 66;
  // The shared flag is set only for this draw and cleared at the end, so other views see FALSE.
  if (bSuppress) s_bSonarDoNotDisplayScale.store(TRUE);
  // The picture spans 800 - width to 796 - rW when that is not empty: width 300 with rW 66 gives
  // 500..730.
  if (rW < width && 796 - rW >= 800 - width) {
    reRender(c, psWindowSpec, static_cast<U32>(796 - rW - (800 - width) + 1));
    vDrawSonarWindow(pBitmap, &c.main, static_cast<U32>(800 - width), static_cast<U32>(796 - rW),
                     static_cast<U32>(height), c.units, c.u32DepthLines, c.bFishID, TRUE);
  }
  if (rW > 0) {
    // A mono strip starts one column further left than the other styles.
    drawStrip(pBitmap, c, static_cast<U32>(c.u32RtsStyle == RTS_STYLE_MONO ? 800 - rW : 801 - rW),
              static_cast<U32>(rW));
  }
  // With the strip filling the window, or the scale left out, the lines and scale are drawn across
  // the whole window.
  if (rW == width || bSuppress) {
    vDrawDepthLines(pBitmap, c.u32DepthLines, static_cast<U32>(800 - width), 799, static_cast<U32>(height),
                    c.main.u32UpperDigits, c.main.u32LowerDigits, FALSE);
    vDrawDepthScale(pBitmap, static_cast<U32>(800 - width), 799, c.main.u32UpperDigits, c.main.u32LowerDigits,
                    static_cast<U32>(height), c.main.bManualDepthRange, FALSE);
    if (bSuppress) {
      // A divider in slot 131 at 798 - rW over the window's rows, from 480 - height to 480.
      const POINT start{798 - rW, 480 - height};
      const POINT end{798 - rW, 480};
      G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[131], &start, &end);
    }
  }
  s_bSonarDoNotDisplayScale.store(FALSE);
}
