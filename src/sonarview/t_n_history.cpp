// The sonar history task: its settings, its start and its notices.
#include "sonarview/t_n_history.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "core/h_database.h"
#include "core/h_memory.h"
#include "core/model.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/s_depth.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history_private.h"

using namespace t_n_history;

namespace {

constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
constexpr FOURCHARID ID_SSSP = H_DBIDS_Id("SSSP");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_SSUD = H_DBIDS_Id("SSUD");
constexpr FOURCHARID ID_SSBV = H_DBIDS_Id("SSBV");
constexpr FOURCHARID ID_SSS2 = H_DBIDS_Id("SSS2");
constexpr FOURCHARID ID_SDLC = H_DBIDS_Id("SDLC");
constexpr FOURCHARID ID_S2SG = H_DBIDS_Id("S2SG");
constexpr FOURCHARID ID_STVG = H_DBIDS_Id("STVG");
constexpr FOURCHARID ID_SSWF = H_DBIDS_Id("SSWF");
constexpr FOURCHARID ID_SSZL = H_DBIDS_Id("SSZL");
constexpr FOURCHARID ID_SSBL = H_DBIDS_Id("SSBL");
constexpr FOURCHARID ID_SSBR = H_DBIDS_Id("SSBR");
constexpr FOURCHARID ID_SSWA = H_DBIDS_Id("SSWA");
constexpr FOURCHARID ID_SSFI = H_DBIDS_Id("SSFI");
constexpr FOURCHARID ID_SSFA = H_DBIDS_Id("SSFA");
constexpr FOURCHARID ID_SSZW = H_DBIDS_Id("SSZW");
constexpr FOURCHARID ID_TSMG = H_DBIDS_Id("TSMG");

constexpr U32 DEFAULT_TRANSDUCER = 1;
constexpr U32 DEFAULT_BEAM_SELECTION = 1;
constexpr U32 DEFAULT_CHART_SPEED = 5;
constexpr U32 TOP_ZOOM_LEVEL = 3;
constexpr U32 SOUND_SPEED_FRESH = 1463;
constexpr U32 SOUND_SPEED_SALT = 1500;

// The grey-scale settings (the history task only).
U32 s_u32StoredSetSensitivity = 10;  // "SSS2" as set
U32 s_u32Sensitivity = 10;           // in use: +2 with gain view in ice mode
U32 s_u32ContrastDL = 10;            // "SDLC"
U32 s_u32SonarGamma = 20;            // "S2SG"
U32 s_u32WhiteLineLevel = 140;       // "SSWF"
BOOLEAN s_bSelectTvgView = TRUE;     // "STVG"
BOOLEAN s_bSonarEnabled = TRUE;      // "SSEN"

U8 saturateU8(U32 u32Value) { return static_cast<U8>(std::min<U32>(u32Value, 255)); }

// A setting kept when stored, else written with its default.
void registerDefault(FOURCHARID id, DB_DATA_TYPE value, DATA_TYPE type) {
  DB_ATTRIBUTES attributes{type, nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(id, &value, P_DEFAULT_SETTING, &attributes);
}

void registerU32(FOURCHARID id, U32 u32Default, DATA_TYPE type = D_UNKNOWN) {
  DB_DATA_TYPE value{};
  value.u32Val = u32Default;
  registerDefault(id, value, type);
}

void registerFloat(FOURCHARID id, float fDefault) {
  DB_DATA_TYPE value{};
  value.fVal = fDefault;
  registerDefault(id, value, D_DEPTH);
}

// The entries whose notices the task applies, in the order the start
// applies their stored values.
constexpr std::array<FOURCHARID, 23> NOTICES = {DBID_SUDP, ID_SSWA, ID_SSTS,   DBID_SSEN, ID_SSSV,  ID_SSZW,
                                                ID_SSZL,   ID_SSBR, ID_SSBL,   ID_SSFI,   ID_SSFA,  ID_SSS2,
                                                ID_SDLC,   ID_S2SG, ID_STVG,   ID_SSWF,   ID_SSBV,  DBID_SSPL,
                                                ID_SSUD,   ID_SSLD, DBID_IDEP, DBID_CVEW, DBID_CVAS};

void registerDatabaseItems() {
  const bool bIce = s_bFlasherICEOn.load() != FALSE;
  registerU32(ID_SSTS, DEFAULT_TRANSDUCER);
  registerU32(ID_SSSV, DEFAULT_BEAM_SELECTION);
  U32 u32Beam = DEFAULT_BEAM_SELECTION;
  if (H_DATABASE_bFetchU32(ID_SSSV, &u32Beam, nullptr, nullptr) && u32Beam > 5) {
    H_DATABASE_bUpdateValueU32(ID_SSSV, DEFAULT_BEAM_SELECTION, P_NORMAL);
  }
  registerU32(ID_SSSP, DEFAULT_CHART_SPEED);
  registerFloat(ID_SSLD, 0.0f);
  registerFloat(ID_SSUD, 0.0f);
  registerU32(DBID_SSPL, bIce ? 10 : 3);
  registerU32(ID_SSBV, POST_PROCESS_NONE);
  registerU32(ID_SSS2, 10);
  registerU32(ID_SDLC, 10);
  registerU32(ID_S2SG, 20);
  registerU32(ID_SSWF, 140);
  registerU32(DBID_SUDP, U_FEET, D_UNITS);
  registerU32(ID_SSZL, 0);
  DB_DATA_TYPE value{};
  value.u32Val = FALSE;
  registerDefault(ID_SSBL, value, D_UNKNOWN);
  registerDefault(ID_SSFI, value, D_UNKNOWN);
  registerFloat(
      ID_SSBR, MODEL_bDomesticModel() ? static_cast<float>(dConvertToInternal(15.0, D_DEPTH, U_FEET)) : 5.0f);
  registerU32(ID_SSFA, FISH_SIZE_ALARM_OFF);
  registerU32(ID_SSZW, 320);
  for (FOURCHARID id : NOTICES) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_HISTORY, TRUE, id == DBID_IDEP ? TRUE : FALSE,
                                              id == ID_SSTS || id == ID_SSSV ? TRUE : FALSE);
  }
}

// The automatic range hugs the bottom when fishing through ice. Read at the
// start and on a restore of factory defaults; any other change of the
// fishing mode restarts the unit.
void takeFishingMode() {
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  s_bFlasherICEOn.store(bIce != FALSE ? TRUE : FALSE);
  S_DEPTH_vSetIceMode(bIce != FALSE ? TRUE : FALSE);
}

U32 fetchU32(FOURCHARID id, U32 u32Default) {
  U32 u32Value = u32Default;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  return u32Value;
}

void totalUpdate() {
  const L_MUTEX_Guard guard(RES_S_INFO);
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = TRUE;
  SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = TRUE;
}

// A changed grey scale or palette recolours the whole picture.
void regreyAndRedraw() {
  T_N_HISTORY_vRecalculateGrayScale();
  totalUpdate();
  bForceResample.store(TRUE);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// The ranges after a change of units, speed of sound or lower range.
void applyRanges() {
  if (!SonarViewInfo.Window[0].bManualDepthRange) vAutoSelectLowerDepthRange();
  vCalculateDisplayedDepthRanges(TRUE);
  if (isZoomView(CurrentView)) {
    vSetupZoomRange(TRUE, 0);
  } else if (isDualBeamView(CurrentView)) {
    copyMainRangeToZoom();
  }
  if (s_bCursorActive.load()) vUpdateCursorDepthHorizScroll();
}

float finiteOrZero(float f) { return std::isfinite(f) ? f : 0.0f; }

void setDepthUnits(U32 u32Units) {
  if (u32Units != U_METRES && u32Units != U_FEET && u32Units != U_FATHOMS) {
    // A unit the picture cannot show (set from outside the menus) would
    // stop the unit at every start: take feet and keep them.
    log_me("[%d]%s: depth unit %u replaced by feet", __LINE__, __func__, static_cast<unsigned>(u32Units));
    u32Units = U_FEET;
    H_DATABASE_bUpdateValueU32(DBID_SUDP, U_FEET, P_NORMAL);
  }
  SonarViewInfo.unitsDepth = static_cast<UNIT_TYPE>(u32Units);
  const double dDifference = u32Units == U_METRES ? 3.0 : u32Units == U_FEET ? 10.0 : 2.0;
  SonarViewInfo.fMinDepthRangeDifference =
      static_cast<float>(dConvertToInternal(dDifference, D_DEPTH, static_cast<UNIT_TYPE>(u32Units)));
}

void setLowerRange(float v) {
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  if (!std::isfinite(v) || T_N_PING_bAutoDepthRange(v, SonarViewInfo.unitsDepth)) {
    vAutoSelectLowerDepthRange();
    main.bManualDepthRange = FALSE;
  } else {
    main.fLowerDisplayedMetres = v;
    main.bManualDepthRange = TRUE;
    float fUpper = 0.0f;
    if (H_DATABASE_bFetchFloat(ID_SSUD, &fUpper, nullptr, nullptr) &&
        fUpper > v - SonarViewInfo.fMinDepthRangeDifference) {
      H_DATABASE_bUpdateValueFloat(ID_SSUD, std::max(0.0f, v - SonarViewInfo.fMinDepthRangeDifference),
                                   P_NORMAL);
    }
  }
  vCalculateDisplayedDepthRanges(TRUE);
  if (isZoomView(CurrentView)) {
    vSetupZoomRange(TRUE, 0);
  } else if (isDualBeamView(CurrentView)) {
    copyMainRangeToZoom();
  }
  if (s_bCursorActive.load()) vUpdateCursorDepthHorizScroll();
}

void setUpperRange(float v) {
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  v = std::max(finiteOrZero(v), 0.0f);
  const bool bZoom = isZoomView(CurrentView);
  if (!bZoom) {
    main.fUpperDisplayedMetres = v;
    vCalculateDisplayedDepthRanges(FALSE);
  }
  if (main.bManualDepthRange && v > main.fLowerDisplayedMetres - SonarViewInfo.fMinDepthRangeDifference) {
    main.fLowerDisplayedMetres = v + SonarViewInfo.fMinDepthRangeDifference;
    H_DATABASE_bUpdateValueFloat(ID_SSLD, main.fLowerDisplayedMetres, P_NORMAL);
    vCalculateDisplayedDepthRanges(FALSE);
  }
  if (!bZoom) {
    if (isDualBeamView(CurrentView)) copyMainRangeToZoom();
    if (s_bCursorActive.load()) vUpdateCursorDepthHorizScroll();
  }
}

void applySensitivity() {
  s_u32Sensitivity = s_u32StoredSetSensitivity + (s_bSelectTvgView && s_bFlasherICEOn.load() ? 2 : 0);
}

}  // namespace

namespace t_n_history {

std::atomic<BEAM> s_beamSelect{1};
std::atomic<BOOLEAN> s_bFlasherICEOn{FALSE};
std::atomic<BOOLEAN> s_bCursorActive{FALSE};
std::atomic<BOOLEAN> s_bDrawDepthLine{FALSE};
std::atomic<U32> s_FishAlarmSize{FISH_SIZE_ALARM_OFF};
std::atomic<BOOLEAN> s_bClearColorColumns{FALSE};

}  // namespace t_n_history

void T_N_HISTORY_vRecalculateGrayScale() {
  GRAYSCALE_TABLE table{};
  S32 as32Levels[S_GRAYSCALE_AMPLITUDES];
  table.ps32IndexTable = as32Levels;
  POST_PROCESS_MODE eMode;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    eMode = SonarViewInfo.BottomView;
  }
  // Settings past what a byte holds take the byte's top rather than
  // wrapping to a small value.
  S_GRAYSCALE_vRecalulateGrayScaleTable(&table, saturateU8(s_u32Sensitivity), saturateU8(s_u32SonarGamma),
                                        saturateU8(s_u32ContrastDL), eMode, s_u32WhiteLineLevel, 0);
  publishGrayScale(table, as32Levels);
}

void vHandleNewData(FOURCHARID FourCharId, const DB_DATA_TYPE* pValue) {
  const U32 v = pValue->u32Val;
  const L_MUTEX_Guard guard(RES_S_INFO);
  if (FourCharId == DBID_CVEW) {
    vVerifyAndUpdateWindowSettings(static_cast<LAYER_ID>(static_cast<S32>(v)));
    T_N_HISTORY_vCircularFlasherSetup(s_bFlasherICEOn.load());
  } else if (FourCharId == DBID_CVAS) {
    vVerifyAndUpdateWindowSettings(UNKNOWN_VIEW);
  } else if (FourCharId == DBID_IDEP) {
    s_fCurrentDepth = finiteOrZero(pValue->fVal);
    vSelectPingMode();
  } else if (FourCharId == ID_SSSV) {
    s_beamSelect.store(v > 5 ? DEFAULT_BEAM_SELECTION : static_cast<BEAM>(v));
    vSetupSonarWindows();
    T_N_PROCESS_vClearAllAccumulators();
    vSelectPingMode();
    totalUpdate();
  } else if (FourCharId == ID_SSTS) {
    S_TRANSDUCER_vEnable(static_cast<U8>(v));
    T_N_HISTORY_vSetCompositeKWMode();
    vSelectPingMode();
    regreyAndRedraw();
  } else if (FourCharId == DBID_SSEN) {
    s_bSonarEnabled = v != 0 ? TRUE : FALSE;
    // The sonar off leaves no transducer; on again, the selected one.
    S_TRANSDUCER_vEnable(v != 0 ? static_cast<U8>(fetchU32(ID_SSTS, 0)) : 0);
    vSelectPingMode();
  } else if (FourCharId == DBID_SSPL) {
    T_N_HISTORY_vSet2DColorTable(DEFAULT_PALETTE);
    s_bClearColorColumns.store(TRUE);
    regreyAndRedraw();
  } else if (FourCharId == ID_S2SG) {
    if (v != s_u32SonarGamma) {
      s_u32SonarGamma = v;
      regreyAndRedraw();
    }
  } else if (FourCharId == ID_SSS2) {
    s_u32StoredSetSensitivity = v;
    applySensitivity();
    regreyAndRedraw();
  } else if (FourCharId == ID_STVG) {
    s_bSelectTvgView = v != 0 ? TRUE : FALSE;
    if (s_bFlasherICEOn.load()) {
      s_u32Sensitivity = s_bSelectTvgView ? s_u32StoredSetSensitivity + 2
                                          : (s_u32Sensitivity > 2 ? s_u32Sensitivity - 2 : s_u32Sensitivity);
    }
    regreyAndRedraw();
  } else if (FourCharId == ID_SSWF) {
    s_u32WhiteLineLevel = v;
    regreyAndRedraw();
  } else if (FourCharId == ID_SDLC) {
    s_u32ContrastDL = v;
    regreyAndRedraw();
  } else if (FourCharId == ID_SSBV) {
    SonarViewInfo.BottomView = static_cast<POST_PROCESS_MODE>(v);
    regreyAndRedraw();
  } else if (FourCharId == ID_SSLD) {
    setLowerRange(pValue->fVal);
  } else if (FourCharId == ID_SSUD) {
    setUpperRange(pValue->fVal);
  } else if (FourCharId == DBID_SUDP) {
    setDepthUnits(v);
    applyRanges();
  } else if (FourCharId == ID_SSWA) {
    g_u32SpeedOfSoundInWater.store(v != 0 ? SOUND_SPEED_SALT : SOUND_SPEED_FRESH);
    applyRanges();
  } else if (FourCharId == ID_SSZL) {
    // The zoom tables have four levels; a larger stored value takes the top.
    SonarViewInfo.u32ZoomLevel = std::min(v, TOP_ZOOM_LEVEL);
    if (isZoomView(CurrentView)) vSetupZoomRange(FALSE, 0);
  } else if (FourCharId == ID_SSBR) {
    SonarViewInfo.fBottomRange = finiteOrZero(pValue->fVal);
    if (isZoomView(CurrentView)) vSetupZoomRange(FALSE, 0);
  } else if (FourCharId == ID_SSBL) {
    SonarViewInfo.bBottomLockZoom = v != 0 ? TRUE : FALSE;
    if (isZoomView(CurrentView)) vSetupZoomRange(TRUE, 0);
    vSetupZoomLevelOrBottomRangeMenu();
    vHandlResetBottomAndShowCursorMenu(SonarViewInfo.bBottomLockZoom ? FALSE : TRUE);
  } else if (FourCharId == ID_SSFI) {
    SonarViewInfo.bFishID = v != 0 ? TRUE : FALSE;
  } else if (FourCharId == ID_SSFA) {
    s_FishAlarmSize.store(v);
  } else if (FourCharId == ID_SSZW) {
    s_u32UnZoomedWidth = v;
    vSetupSonarWindows();
    totalUpdate();
  }
}

void T_N_HISTORY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  takeFishingMode();
  registerDatabaseItems();
  T_N_HISTORY_vInitialiseSonarHistory();
  // The stored settings apply before the first column: units, ranges,
  // palette, grey scale, beams and the ping list.
  for (FOURCHARID id : NOTICES) {
    DB_DATA_TYPE value{};
    if (H_DATABASE_bFetch(id, &value, nullptr, nullptr)) vHandleNewData(id, &value);
  }
  T_N_HISTORY_vSet2DColorTable(DEFAULT_PALETTE);
  T_N_HISTORY_vRecalculateGrayScale();
  S_TRANSDUCER_vEnable(static_cast<U8>(fetchU32(ID_SSTS, DEFAULT_TRANSDUCER)));
  // The list is there before the mailbox is published, so that the ping
  // task's first pass finds it.
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    vSelectPingMode();
  }
  H_DATABASE_bUpdateEverythingU32(ID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  gbSonarWindowsSetup.store(TRUE);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_HISTORY);
    if (pMsg == nullptr) {
      continue;
    }
    const CMD_ID eCmd = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg)->Cmd;
    if (eCmd == CMD_ID_NEW_DATA) {
      const auto* pNotice = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      vHandleNewData(pNotice->FourCharId, &pNotice->dbValue);
    } else if (eCmd == CMD_ID_RESET_POS) {
      takeFishingMode();
    } else if (eCmd == CMD_ID_RUN_SYSTEM) {
      const L_MUTEX_Guard guard(RES_S_INFO);
      vSetupZoomLevelOrBottomRangeMenu();
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

void T_N_HISTORY_vSetCursorActiveFlag(BOOLEAN bActive) { s_bCursorActive.store(bActive); }
BOOLEAN T_N_HISTORY_bCursorActive() { return s_bCursorActive.load(); }
void T_N_HISTORY_vSetIceModeFlag(BOOLEAN bIce) { s_bFlasherICEOn.store(bIce); }
void T_N_HISTORY_vSetDrawDepthLine(BOOLEAN bOn) { s_bDrawDepthLine.store(bOn); }
void T_N_HISTORY_vSetTrackBottomZoom(BOOLEAN bTrack) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  s_bTrackBottomZoom = bTrack;
}
