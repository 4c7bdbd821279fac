// The 2-D sonar views' draw callbacks: which window each shows, where its
// picture, strip, scale and labels stand on the screen, and the pane the
// sonar cursor moves in.
#include <algorithm>

#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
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

WINDOW_LOCATION s_CursorWindow{};  // RES_S_INFO

void setCursorWindow(S32 s32Left, S32 s32Top, S32 s32Right, S32 s32Bottom) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  s_CursorWindow = {s32Left, s32Top, s32Right, s32Bottom};
}

void vline(const BITMAP* pBitmap, U32 u32Slot, S32 x) {
  const POINT start{x, 0};
  const POINT end{x, 479};
  G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[u32Slot], &start, &end);
}

// The colour-intensity bar at the right edge: slot 31 at the top down to
// slot 0 at the bottom, framed by full-height lines.
void drawColorIntensityBar(const BITMAP* pBitmap) {
  for (S32 s = 31; s >= 0; --s) {
    const POINT anchor{769, s * 15};
    G_BOX_vDrawFilled(pBitmap, gCOLOR_pcolColorTable[s], &anchor, 30, 15);
  }
  vline(pBitmap, 35, 799);
  vline(pBitmap, 35, 768);
  vline(pBitmap, 131, 767);
  vline(pBitmap, 35, 766);
}

// What a callback takes from the shared state under RES_S_INFO.
struct VIEW_COPY {
  SONAR_WINDOW main;
  BEAM rtsBeam;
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
  if (pCopy->main.ScreenHistory.pBmp == nullptr) return false;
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

void reRender(const VIEW_COPY& c, const WINDOW_SPECIFICATION* pSpec, U32 u32Width) {
  if (pSpec->bExpedited == FALSE && c.main.bTriggerTotalScreenUpdate != FALSE) {
    vTotalScreenUpdate(&c.main, T_N_HISTORY_RTS_ROWS, u32Width, c.bottomView, FALSE);
  }
}

void drawStrip(BITMAP* pBitmap, const VIEW_COPY& c, U32 u32X, U32 u32Width) {
  if (u32Width == 0 || c.rtsBeam > 4) return;
  const U32 u32First = c.main.u32UpperSample;
  const U32 u32Count = c.main.u32LowerSample > u32First ? c.main.u32LowerSample - u32First : 0;
  vDrawRtsStrip(pBitmap, u8RtsValues, c.u32RtsStyle, c.rtsBeam, u32First, u32Count, u32X, u32Width);
}

}  // namespace

WINDOW_LOCATION T_N_HISTORY_sCursorWindow() {
  const L_MUTEX_Guard guard(RES_S_INFO);
  return s_CursorWindow;
}

void T_N_HISTORY_vDrawFullScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  (void)U_VIEW_eCurrentView();
  if (s_beamSelect.load() == T_N_HISTORY_NO_BEAM) return;
  const LAYER_ID layer = psWindowSpec->currentLayer;
  VIEW_COPY c{};
  if (!copyMainWindow(layer, psWindowSpec, &c)) return;
  const bool bFlasherSplit = layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY;
  const WINDOW_LOCATION& pane = psWindowSpec->drawWindow;
  U32 W = 800;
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
    rW = T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, W - 3);
    S = rW != 0 ? W - rW - 3 : W;
    u32Right = S - 1;
    setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, static_cast<S32>(S) - 1, pane.s32ClipBottom);
  } else {
    const U32 L = static_cast<U32>(std::clamp<S32>(pane.s32ClipLeft, 0, 792));
    rW = T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, 794 - L);
    S = (rW != 0 ? 794 - rW : 797) - L;
    u32Left = L;
    u32Right = L + S + 2;
    setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, static_cast<S32>(L + S) - 1, pane.s32ClipBottom);
  }
  reRender(c, psWindowSpec, S);
  vDrawSonarWindow(pBitmap, &c.main, u32Left, u32Right, T_N_HISTORY_RTS_ROWS, c.units, c.u32DepthLines,
                   c.bFishID, TRUE);
  if (rW > 0) drawStrip(pBitmap, c, W - rW, rW);
  if (!bFlasherSplit) {
    T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(), static_cast<U32>(pane.s32ClipBottom),
                                     s_u32ScaleBoxLeft.load(), s_ChirpInfo.u32ChirpType);
  }
}

void T_N_HISTORY_vDrawSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  T_N_HISTORY_vDrawFullScreenSonar(pBitmap, psWindowSpec);
  const POINT start{0, 0};
  const POINT end{0, 480};
  G_LINE_vDraw(pBitmap, gCOLOR_pcolColorTable[32], &start, &end);
}

void T_N_HISTORY_vDrawMegaDigitsScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  VIEW_COPY c{};
  if (!copyMainWindow(MEGA_DIGIT_VIEW_PRIORITY, psWindowSpec, &c)) return;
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
  const bool bActive = psWindowSpec->drawWindowType == SPLIT_FULL_WINDOW ||
                       (pane.s32ClipLeft == 0 ? psWindowSpec->activeWindow == SPLIT_LEFT_WINDOW
                                              : psWindowSpec->activeWindow == SPLIT_RIGHT_WINDOW);
  if (bActive) setCursorWindow(pane.s32ClipLeft, pane.s32ClipTop, pane.s32ClipRight, pane.s32ClipBottom);
  VIEW_COPY c{};
  if (!copyMainWindow(psWindowSpec->currentLayer, psWindowSpec, &c)) return;
  const S32 L = std::max<S32>(pane.s32ClipLeft, 0);
  const S32 Rc = std::max<S32>(pane.s32ClipRight, L);
  const U32 rW =
      T_N_HISTORY_u32RtsWidth(c.u32RtsStyle, c.fRtsMultiplier, static_cast<U32>(std::max(Rc - L - 2, 0)));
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
  const bool bShared = s_eDataBoxOption.load() == DATA_BOXES_ON && s_bAtLeastOneDataboxOn.load() != FALSE;
  const U32 X0 = bShared ? Xo : 0;
  const U32 Xs = bShared ? (Xo + 800) / 2 : 400;
  const U32 Wt = bShared ? 800 - Xo : 800;
  const LAYER_ID layer =
      s_bFlasherICEOn.load() != FALSE ? SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY : SONAR_DUAL_BEAM_VIEW_PRIORITY;
  VIEW_COPY c{};
  SONAR_WINDOW left{};
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    if (!copyMainWindow(layer, psWindowSpec, &c)) return;
    vCopySonarWindow(1, &left);
    if (left.ScreenHistory.pBmp == nullptr) return;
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
  const LANGUAGE_TEXT pLow = (u32Beams & 0x2u) != 0   ? EightyThreekHz
                             : (u32Beams & 0x4u) != 0 ? FiftykHz
                                                      : n455kHz;
  vDrawSonarPaneLabel(pBitmap, static_cast<S32>(Xo), pLow[nCurrentLanguage()]);
  vDrawSonarPaneLabel(pBitmap, static_cast<S32>((Xo + 800) / 2 + 1), TwoHundredkHz[nCurrentLanguage()]);
  if (X0 > 0) {
    const POINT anchor{0, 0};
    G_BOX_vDrawFilled(pBitmap, BackGroundColor.load(), &anchor, X0, T_N_HISTORY_RTS_ROWS);
  }
}
