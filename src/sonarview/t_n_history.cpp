// The sonar history task: its settings and their notices, its wait loop,
// keys and timers, factory defaults and the change between open water and
// ice fishing.
#include "sonarview/t_n_history.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "platform/error.h"
#include "instruments/t_info.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "sonar/s_depth.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/u_keyboard.h"

using namespace t_n_history;

namespace {

// Each id is built from its four characters by H_DBIDS_Id at compile time, which lets the ids
// serve as case labels in vHandleNewData's switch as well as keys for fetches, writes and follows.
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_LSTS = H_DBIDS_Id("LSTS");
constexpr FOURCHARID ID_SSTD = H_DBIDS_Id("SSTD");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
constexpr FOURCHARID ID_SSSP = H_DBIDS_Id("SSSP");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_SSUD = H_DBIDS_Id("SSUD");
constexpr FOURCHARID ID_SSBV = H_DBIDS_Id("SSBV");
constexpr FOURCHARID ID_SSS2 = H_DBIDS_Id("SSS2");
constexpr FOURCHARID ID_SDLC = H_DBIDS_Id("SDLC");
constexpr FOURCHARID ID_S2SG = H_DBIDS_Id("S2SG");
constexpr FOURCHARID ID_STVG = H_DBIDS_Id("STVG");
constexpr FOURCHARID ID_SMSU = H_DBIDS_Id("SMSU");
constexpr FOURCHARID ID_SSWF = H_DBIDS_Id("SSWF");
constexpr FOURCHARID ID_SSZL = H_DBIDS_Id("SSZL");
constexpr FOURCHARID ID_SSBL = H_DBIDS_Id("SSBL");
constexpr FOURCHARID ID_SSBR = H_DBIDS_Id("SSBR");
constexpr FOURCHARID ID_SSZB = H_DBIDS_Id("SSZB");
constexpr FOURCHARID ID_SSWA = H_DBIDS_Id("SSWA");
constexpr FOURCHARID ID_SSFI = H_DBIDS_Id("SSFI");
constexpr FOURCHARID ID_SSFA = H_DBIDS_Id("SSFA");
constexpr FOURCHARID ID_SSZW = H_DBIDS_Id("SSZW");
constexpr FOURCHARID ID_SBAK = H_DBIDS_Id("SBAK");
constexpr FOURCHARID ID_SV14 = H_DBIDS_Id("SV14");
constexpr FOURCHARID ID_SVSO = H_DBIDS_Id("SVSO");
constexpr FOURCHARID ID_SV13 = H_DBIDS_Id("SV13");
constexpr FOURCHARID ID_SV12 = H_DBIDS_Id("SV12");
constexpr FOURCHARID ID_SV18 = H_DBIDS_Id("SV18");
constexpr FOURCHARID ID_SV11 = H_DBIDS_Id("SV11");
constexpr FOURCHARID ID_SVSS = H_DBIDS_Id("SVSS");
constexpr FOURCHARID ID_SV16 = H_DBIDS_Id("SV16");
constexpr FOURCHARID ID_SVSZ = H_DBIDS_Id("SVSZ");
constexpr FOURCHARID ID_SVBD = H_DBIDS_Id("SVBD");
constexpr FOURCHARID ID_SV15 = H_DBIDS_Id("SV15");
constexpr FOURCHARID ID_SV10 = H_DBIDS_Id("SV10");
constexpr FOURCHARID ID_SPAL = H_DBIDS_Id("SPAL");
constexpr FOURCHARID ID_SSCI = H_DBIDS_Id("SSCI");
constexpr FOURCHARID ID_ISEN = H_DBIDS_Id("ISEN");
constexpr FOURCHARID ID_SSS8 = H_DBIDS_Id("SSS8");
constexpr FOURCHARID ID_SSS5 = H_DBIDS_Id("SSS5");
constexpr FOURCHARID ID_SICA = H_DBIDS_Id("SICA");
constexpr FOURCHARID ID_SICR = H_DBIDS_Id("SICR");
constexpr FOURCHARID ID_SSRF = H_DBIDS_Id("SSRF");
constexpr FOURCHARID ID_SFRW = H_DBIDS_Id("SFRW");
constexpr FOURCHARID ID_SFRT = H_DBIDS_Id("SFRT");
constexpr FOURCHARID ID_SSRW = H_DBIDS_Id("SSRW");
constexpr FOURCHARID ID_SSRT = H_DBIDS_Id("SSRT");
constexpr FOURCHARID ID_SZRW = H_DBIDS_Id("SZRW");
constexpr FOURCHARID ID_SZRT = H_DBIDS_Id("SZRT");
constexpr FOURCHARID ID_SSQL = H_DBIDS_Id("SSQL");
constexpr FOURCHARID ID_CSCH = H_DBIDS_Id("CSCH");
constexpr FOURCHARID ID_CSCW = H_DBIDS_Id("CSCW");
constexpr FOURCHARID ID_SSDL = H_DBIDS_Id("SSDL");
constexpr FOURCHARID ID_CSPD = H_DBIDS_Id("CSPD");
constexpr FOURCHARID ID_SZFZ = H_DBIDS_Id("SZFZ");
constexpr FOURCHARID ID_SZGZ = H_DBIDS_Id("SZGZ");
constexpr FOURCHARID ID_SZHZ = H_DBIDS_Id("SZHZ");
constexpr FOURCHARID ID_SZC4 = H_DBIDS_Id("SZC4");
constexpr FOURCHARID ID_SDLN = H_DBIDS_Id("SDLN");
constexpr FOURCHARID ID_SCFB = H_DBIDS_Id("SCFB");
constexpr FOURCHARID ID_SDBO = H_DBIDS_Id("SDBO");
constexpr FOURCHARID ID_SMKW = H_DBIDS_Id("SMKW");
constexpr FOURCHARID ID_YMKW = H_DBIDS_Id("YMKW");
constexpr FOURCHARID ID_TSMG = H_DBIDS_Id("TSMG");
constexpr FOURCHARID ID_CZLV = H_DBIDS_Id("CZLV");
constexpr FOURCHARID ID_ICCV = H_DBIDS_Id("ICCV");
constexpr FOURCHARID ID_CSIC = H_DBIDS_Id("CSIC");
constexpr FOURCHARID ID_SCFE = H_DBIDS_Id("SCFE");
constexpr FOURCHARID ID_INIP = H_DBIDS_Id("INIP");
constexpr FOURCHARID ID_TVUE = H_DBIDS_Id("TVUE");
constexpr FOURCHARID ID_TPNG = H_DBIDS_Id("TPNG");
constexpr FOURCHARID ID_TSNR = H_DBIDS_Id("TSNR");
constexpr FOURCHARID ID_SCFT = H_DBIDS_Id("SCFT");
constexpr FOURCHARID ID_CCLO = H_DBIDS_Id("CCLO");

// Beam selections run from 0 to HIGHEST_BEAM_SELECTION. A stored value above that is replaced by
// DEFAULT_BEAM_SELECTION, both at registration (where it is written back) and in each notice
// (where only the task's copy takes it).
constexpr U32 DEFAULT_BEAM_SELECTION = 1;
constexpr U32 HIGHEST_BEAM_SELECTION = 5;
// Upper bounds that vHandleNewData applies with std::min. A stored zoom level of 9 is used as 3,
// and a stored count of 5 depth lines is used as 3.
constexpr U32 TOP_ZOOM_LEVEL = 3;
constexpr U32 MOST_DEPTH_LINES = 3;
// Chosen by the salt-water entry's notice: any nonzero value gives SOUND_SPEED_SALT and zero gives
// SOUND_SPEED_FRESH. Each change re-derives the ranges through applyRanges.
constexpr U32 SOUND_SPEED_FRESH = 1463;
constexpr U32 SOUND_SPEED_SALT = 1500;
// Times in milliseconds. The transducer selection timer repeats at this period, the cursor data
// timer runs once for CURSOR_DATA_MS, and the registration sleeps for TRANSDUCER_SETTLE_MS before
// writing the transducer.
constexpr U32 TRANSDUCER_SELECTION_MS = 2000;
constexpr U32 CURSOR_DATA_MS = 5000;
constexpr U32 TRANSDUCER_SETTLE_MS = 2000;
// The flasher zoom position steps between 0 and FLASHER_ZOOM_TOP; a factory reset puts it back at
// the top. The cursor position steps upward only while it is at most FLASHER_CURSOR_LAST, so it
// can reach FLASHER_CURSOR_LAST + 1.
constexpr U8 FLASHER_ZOOM_TOP = 10;
constexpr U16 FLASHER_CURSOR_LAST = 1021;
// Values of s_u8FlasherCursorPressed. Zero means no cursor press is pending, and a CURSOR_UP event
// only acts on one of these two values.
constexpr U8 CURSOR_PRESSED_UP = 1;
constexpr U8 CURSOR_PRESSED_DOWN = 5;
// Passed to T_MESSAGEBOX_vSetupConfMessageNoTitle as the fishing-mode question's timer.
constexpr U32 MESSAGE_BOX_TIMER = 30;

// The rotating sonar's prompts, taken away before the fishing-mode question.
const LANGUAGE_TEXT ROTATING_SONAR_PROMPTS[] = {
    Rotating_Sonar_Deploy,       Rotating_Sonar_Start_Pinging, Rotating_Sonar_Retract,
    Rotating_Sonar_Retracting,   Rotating_Sonar_Stopping,      Rotating_Sonar_Paused,
    Rotating_Sonar_Paused_Speed,
};

// ---- state of the task (this thread only unless atomic) --------------------------------

BOOLEAN s_bIceModeChanged = FALSE;
// Set from the model once in T_N_HISTORY_vMain.
BOOLEAN s_bZentheImagingCapable = FALSE;
// Set from the model once in T_N_HISTORY_vMain, after the registration.
U32 s_u32SupportedBeams = 0;
CLKBLK* s_pTransducerSelectionDelay = nullptr;
CLKBLK* s_pCursorDataOnTimer = nullptr;
// The stored sensitivity setting and the one that is applied. The applied value is the setting
// plus 2 while the TVG view and ice mode are both on; for example, a stored 10 becomes 12. Only
// the applied value feeds the grey scale.
U32 s_u32StoredSetSensitivity = 10;
U32 s_u32Sensitivity = 10;
U32 s_u32ContrastDL = 10;
// These start at the PICTURE_SETTINGS defaults, and each registration replaces them with the
// fetched values.
U32 s_u32SonarGamma = 20;
U32 s_u32WhiteLineLevel = 140;
S8 s_s8RelativeGainSetting83kHz = 0;
S8 s_s8RelativeGainSetting50kHz = 0;
BOOLEAN s_bSuperUserMenuSetting = FALSE;
// Set from the zoom bias entry's notice, which casts the unsigned value to S32.
S32 s_s32ZoomBias = 25;
// The last transducer value that a transducer notice applied.
U32 s_u32LocalTransducer = 0;
U32 s_u32MaxKW = 0;
U32 s_u32OldLang = 0;
BOOLEAN s_bSweepEnhanceModeNeedsInit = FALSE;
// The flasher strip width. It stays at this value until its entry's notice arrives.
U32 s_u32FlasherRTS = 66;
// Cleared by either sonar-enable notice. While it is FALSE, waitList returns the mailbox-only
// list, so no history or strip semaphore wakes the task.
std::atomic<U32> db_SonarEnabled{TRUE};
// The ping depth taken from its entry's notice; a NaN or infinite value is stored as 0.
float fCurrentPingDepthMetres = 30.0f;
// Set by CMD_ID_SHUTDOWN. After that, handleMessage discards every message unread and the task
// waits on its mailbox only.
bool s_bShutDown = false;
// True until the first vRegisterDatabaseItems returns. It decides whether the registration starts
// the picture in feet and whether the registration itself publishes the mailbox.
bool s_bFirstRegistration = true;

// The task's two timers, taken once; FALSE when the kernel has none left.
bool ensureTimers() {
  // Each timer is allocated only while it is still null, so a later call retries an allocation
  // that failed without taking a second timer for the one that succeeded.
  if (s_pTransducerSelectionDelay == nullptr) s_pTransducerSelectionDelay = L_TIMER_Allocate();
  if (s_pCursorDataOnTimer == nullptr) s_pCursorDataOnTimer = L_TIMER_Allocate();
  return s_pTransducerSelectionDelay != nullptr && s_pCursorDataOnTimer != nullptr;
}

// The fetch's result is ignored, and u32Value starts as the default. The default therefore comes
// back whenever the fetch does not write the value.
U32 fetchU32(FOURCHARID id, U32 u32Default) {
  U32 u32Value = u32Default;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  return u32Value;
}
// On top of the fetch default, a NaN or infinite value is replaced by the caller's default. For
// example, a stored NaN for the strip multiplier yields the 1.0f that the registration passes.
float fetchFloat(FOURCHARID id, float fDefault) {
  float f = fDefault;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return std::isfinite(f) ? f : fDefault;
}
// limitS8 clamps to the signed byte range, so 200 becomes 127 and -300 becomes -128. saturateU8
// caps at 255, so 300 becomes 255 and does not wrap to 44.
S8 limitS8(S64 s64) { return static_cast<S8>(std::clamp<S64>(s64, -128, 127)); }
U8 saturateU8(U32 u32Value) { return static_cast<U8>(std::min<U32>(u32Value, 255)); }
float finiteOrZero(float f) { return std::isfinite(f) ? f : 0.0f; }
// When the system state entry is absent, it counts as a normal run.
bool pointOfSale() { return fetchU32(DBID_CCST, STATE_NORMAL_RUN) == STATE_POINT_OF_SALE; }

// Flags both windows for a full redraw under RES_S_INFO, the lock that guards SonarViewInfo.
void totalUpdate() {
  const L_MUTEX_Guard guard(RES_S_INFO);
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = TRUE;
  SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = TRUE;
}

// A new main range: its digits and samples, the windows that follow it and
// the depth under the cursor.
void followMainRange() {
  // The main window's ranges are computed first because the zoom setup, the dual-beam copy and the
  // cursor depth all read them. Running these steps in another order would leave the followers
  // with the old range.
  vCalculateDisplayedDepthRanges(TRUE);
  if (isZoomView(CurrentView)) {
    vSetupZoomRange(TRUE, 0);
  } else if (isDualBeamView(CurrentView)) {
    copyMainRangeToZoom();
  }
  if (s_bCursorActive.load()) vUpdateCursorDepthHorizScroll();
}

// The ranges after a change of units, speed of sound or lower range.
void applyRanges() {
  // An automatic lower range is chosen again only when the user has not fixed it. A manual range
  // keeps its value across changes of units and of sound speed.
  if (!SonarViewInfo.Window[0].bManualDepthRange) vAutoSelectLowerDepthRange();
  followMainRange();
}

// A unit other than metres, feet or fathoms is replaced by feet in both the picture and the
// database. This keeps every later derivation within the three units the picture shows.
void setDepthUnits(U32 u32Units) {
  if (u32Units != U_METRES && u32Units != U_FEET && u32Units != U_FATHOMS) {
    // A unit the picture cannot show (set from outside the menus) would
    // stop the unit at every start: take feet and keep them.
    log_me("[%d]%s: depth unit %u replaced by feet", __LINE__, __func__, static_cast<unsigned>(u32Units));
    u32Units = U_FEET;
    H_DATABASE_bUpdateValueU32(DBID_SUDP, U_FEET, P_NORMAL);
  }
  SonarViewInfo.unitsDepth = static_cast<UNIT_TYPE>(u32Units);
  // The least gap between the upper and lower displayed depths: 3 m, 10 ft or 2 fathoms, each
  // converted into the internal depth unit by dConvertToInternal.
  const double dDifference = u32Units == U_METRES ? 3.0 : u32Units == U_FEET ? 10.0 : 2.0;
  SonarViewInfo.fMinDepthRangeDifference =
      static_cast<float>(dConvertToInternal(dDifference, D_DEPTH, static_cast<UNIT_TYPE>(u32Units)));
}

// A NaN or infinite value, or one that T_N_PING_bAutoDepthRange takes as its automatic marker,
// switches to the automatic range. Any other value becomes the manual lower depth.
void setLowerRange(float v) {
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  if (!std::isfinite(v) || T_N_PING_bAutoDepthRange(v, SonarViewInfo.unitsDepth)) {
    vAutoSelectLowerDepthRange();
    main.bManualDepthRange = FALSE;
  } else {
    main.fLowerDisplayedMetres = v;
    main.bManualDepthRange = TRUE;
    float fUpper = 0.0f;
    // The stored upper depth is pushed down only when it would come within the least gap of the
    // new lower depth. With a gap of 3 and a lower depth of 10, an upper of 8 is rewritten as 7;
    // with a lower depth of 2 the upper is rewritten as 0, never negative. The upper entry is
    // followed, so the write comes back as a notice to setUpperRange.
    if (H_DATABASE_bFetchFloat(ID_SSUD, &fUpper, nullptr, nullptr) &&
        fUpper > v - SonarViewInfo.fMinDepthRangeDifference) {
      H_DATABASE_bUpdateValueFloat(ID_SSUD, std::max(0.0f, v - SonarViewInfo.fMinDepthRangeDifference),
                                   P_NORMAL);
    }
  }
  followMainRange();
}

// In a zoom view, the main window's upper depth is not moved and its dependants are not refreshed.
// A manual lower depth is still pushed clear of the new value in every view.
void setUpperRange(float v) {
  SONAR_WINDOW& main = SonarViewInfo.Window[0];
  // A NaN or infinite value counts as 0, and so does any negative value.
  v = std::max(finiteOrZero(v), 0.0f);
  const bool bZoom = isZoomView(CurrentView);
  if (!bZoom) {
    main.fUpperDisplayedMetres = v;
    vCalculateDisplayedDepthRanges(FALSE);
  }
  // With a gap of 3 and a manual lower depth of 10, an upper of 9 moves the lower to 12. That
  // value is written to the lower depth entry, whose notice then runs setLowerRange.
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

// The extra 2 applies only when the TVG view and ice mode are both on. For example, a stored 10
// gives 12 in ice with TVG and 10 otherwise.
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
std::atomic<BOOLEAN> s_bFlasherZoomOn{FALSE};
std::atomic<U8> s_u8FlasherZoomPos{10};
std::atomic<BOOLEAN> s_bFlasherCurorOn{FALSE};
std::atomic<U16> s_u16FlasherCursorPos{0};
std::atomic<U8> s_u8FlasherCursorPressed{0};
std::atomic<U8> s_u8cursor_counter{0};
std::atomic<BOOLEAN> s_bShowCursorData{FALSE};
std::atomic<BOOLEAN> s_bShowCursor{FALSE};
std::atomic<float> s_fRtsWidthMultiplier{1.0f};
std::atomic<BOOLEAN> s_bAtLeastOneDataboxOn{FALSE};
std::atomic<U32> s_u32SonarZoomRtsWidth{66};
std::atomic<float> s_fZoomViewRtsWidthMultiplier{0.0f};
std::atomic<U32> s_u32SonarFlasherZoomRtsWidth{66};
std::atomic<float> s_fFlasherZoomViewRtsWidthMultiplier{0.0f};
std::atomic<U32> db_u32ComboViewSonarWindowWidth{400};
std::atomic<U32> db_u32ComboViewSonarWindowHeight{480};

}  // namespace t_n_history

// The table's index pointer refers to the local level array, so both must stay alive until
// publishGrayScale has taken them. The bottom view is read under RES_S_INFO; the other inputs are
// the task's own copies of the settings.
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
  // Called after each grey-scale input changes, and by the transducer notice.
  publishGrayScale(table, as32Levels);
}

// ---- registration ---------------------------------------------------------------------

namespace {

// How a row's default is written: at P_DEFAULT_SETTING so that a stored
// value stands (P_NORMAL when defaults are forced); at P_UNOWNED so that
// only an absent or given-up entry takes it; always at P_NORMAL.
enum class WRITE : U8 { DEFAULT, UNOWNED, NORMAL };
// The notices the task asks for on the row's entry.
enum class NOTICE : U8 { NONE, CHANGE, EVERY_UPDATE };

// Stores a float's bits in a row's U32 columns, so one row type holds both integer and float
// defaults. writeDefault passes the bits through u32Val, and the float rows' notices are read back
// through fVal.
constexpr U32 bitsOf(float f) { return std::bit_cast<U32>(f); }

// One default of the task's settings. Floats carry their bits.
struct SETTING_ROW {
  // The entry the row defaults and, when its notice is not NONE, follows.
  FOURCHARID id;
  // The data type handed to the database with the default.
  DATA_TYPE type;
  U32 u32OpenWater;  // default in open water
  U32 u32Ice;        // default in ice mode
  // The entry's display name, or nullptr for an entry without one.
  LANGUAGE_TEXT pName;
  // Chooses between the keep-what-is-stored write and the two forced priorities; see WRITE.
  WRITE write;
  // NONE leaves the entry unfollowed; the other two values register M_HISTORY for notices.
  NOTICE notice;
};

}  // namespace

namespace {

using W = WRITE;
using N = NOTICE;
// Short aliases that keep each row on one line.
constexpr U32 T = TRUE;
constexpr U32 F = FALSE;

// The defaults in the order they are written. Rows with side effects (the
// back-light, the sonar switch, the depth units, the bottom range, the beam
// selection, the transducer, the super-user depth line) are written by
// their own steps between these rows: see vRegisterDatabaseItems.
constexpr SETTING_ROW VIEW_SWITCHES[] = {
    {ID_SV14, D_UNKNOWN, F, T, Sonar_View, W::DEFAULT, N::NONE},
    {ID_SVSO, D_UNKNOWN, T, F, Sonar_View, W::DEFAULT, N::NONE},
    {ID_SV13, D_UNKNOWN, T, T, Flasher_View, W::DEFAULT, N::NONE},
    {ID_SV12, D_UNKNOWN, T, T, Flasher_Sonar_View, W::DEFAULT, N::NONE},
    {ID_SV18, D_UNKNOWN, T, T, Chart_Flasher_View, W::DEFAULT, N::NONE},
    {ID_SV11, D_UNKNOWN, T, T, Flasher_Sonar_Zoom_View, W::DEFAULT, N::NONE},
    {ID_SVSS, D_UNKNOWN, F, F, Split_Sonar_View, W::DEFAULT, N::NONE},
    {ID_SV16, D_UNKNOWN, F, T, Split_Sonar_View, W::DEFAULT, N::NONE},
    {ID_SVSZ, D_UNKNOWN, T, F, Sonar_Zoom_View, W::DEFAULT, N::NONE},
    {ID_SVBD, D_UNKNOWN, T, F, Big_Digits_View, W::DEFAULT, N::NONE},
    {ID_SV15, D_UNKNOWN, F, T, Big_Digits_View, W::DEFAULT, N::NONE},
    {ID_SV10, D_UNKNOWN, F, T, Sonar_Zoom_View, W::DEFAULT, N::NONE},
    {ID_SPAL, D_UNKNOWN, 1, 1, Color_Palette, W::DEFAULT, N::NONE},
    {DBID_SSPL, D_UNKNOWN, 3, 10, Sonar, W::DEFAULT, N::CHANGE},
    {ID_SSCI, D_UNKNOWN, T, T, Color_Bar, W::DEFAULT, N::CHANGE},
    {ID_SSBV, D_UNKNOWN, 0, 0, Bottom_View, W::DEFAULT, N::CHANGE},
};
// After the sonar switch.
constexpr SETTING_ROW PICTURE_SETTINGS[] = {
    {ID_SSLD, D_DEPTH, bitsOf(0.0f), bitsOf(0.0f), nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSUD, D_DEPTH, bitsOf(0.0f), bitsOf(0.0f), nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSS2, D_UNKNOWN, 10, 10, Sensitivity, W::DEFAULT, N::CHANGE},
    {ID_SDLC, D_UNKNOWN, 10, 10, Sensitivity, W::DEFAULT, N::CHANGE},
    {ID_SSS8, D_SIGNED32, 0, 0, Balance_83kHz, W::DEFAULT, N::CHANGE},
    {ID_SSS5, D_SIGNED32, 0, 0, Sensitivity_50kHz, W::DEFAULT, N::CHANGE},
    {ID_S2SG, D_UNKNOWN, 20, 20, nullptr, W::DEFAULT, N::CHANGE},
};
// After the read-only "STVG" and "SMSU".
constexpr SETTING_ROW ZOOM_SETTINGS[] = {
    {ID_SSZL, D_UNKNOWN, 0, 0, Zoom_Level, W::DEFAULT, N::CHANGE},
    {ID_SSBL, D_UNKNOWN, F, F, Bottom_Lock, W::DEFAULT, N::CHANGE},
};
// After the bottom range.
constexpr SETTING_ROW STRIP_SETTINGS[] = {
    {ID_SSZB, D_PERCENT, 25, 25, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSWF, D_UNKNOWN, 140, 140, WhiteLine_Level, W::DEFAULT, N::CHANGE},
};
// After the depth units.
constexpr SETTING_ROW WIDTH_SETTINGS[] = {
    {ID_SSSP, D_UNKNOWN, 5, 5, Chart_Speed, W::DEFAULT, N::CHANGE},
    {ID_SICA, D_UNKNOWN, 0, 0, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SICR, D_UNKNOWN, 0, 0, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSRF, D_UNKNOWN, 66, 66, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SFRW, D_UNKNOWN, 66, 66, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SFRT, D_UNKNOWN, bitsOf(0.0f), bitsOf(1.0f), nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSRW, D_UNKNOWN, 0, 0, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSRT, D_UNKNOWN, bitsOf(1.0f), bitsOf(1.0f), nullptr, W::DEFAULT, N::CHANGE},
    {ID_SZRW, D_UNKNOWN, 66, 66, nullptr, W::DEFAULT, N::CHANGE},
    {ID_SZRT, D_UNKNOWN, bitsOf(0.0f), bitsOf(1.0f), nullptr, W::DEFAULT, N::CHANGE},
    {ID_SSQL, D_UNKNOWN, 1, 1, nullptr, W::DEFAULT, N::CHANGE},
    {ID_CSCH, D_UNKNOWN, 480, 480, nullptr, W::UNOWNED, N::CHANGE},
    {ID_CSCW, D_UNKNOWN, 400, 400, nullptr, W::UNOWNED, N::CHANGE},
    {ID_SSWA, D_UNKNOWN, 0, 0, nullptr, W::UNOWNED, N::CHANGE},
};
// After the transducer.
constexpr SETTING_ROW FISH_SETTINGS[] = {
    {ID_SSDL, D_UNKNOWN, 3, 3, Depth_Lines, W::DEFAULT, N::CHANGE},
    {ID_SSFI, D_UNKNOWN, F, F, Fish_ID_Plus, W::DEFAULT, N::CHANGE},
    {ID_SSFA, D_UNKNOWN, 0, 0, Fish_Alarm, W::DEFAULT, N::CHANGE},
    {ID_CSPD, D_DEPTH, bitsOf(30.0f), bitsOf(30.0f), nullptr, W::UNOWNED, N::CHANGE},
    {ID_SSZW, D_UNKNOWN, 320, 320, nullptr, W::DEFAULT, N::CHANGE},
};
// The first three rows use W::NORMAL, so every registration overwrites them at P_NORMAL and they
// are not followed. The fourth row keeps a stored value and reports changes.
constexpr SETTING_ROW SPLIT_POSITIONS[] = {
    {ID_SZFZ, D_UNKNOWN, 62, 62, nullptr, W::NORMAL, N::NONE},
    {ID_SZGZ, D_UNKNOWN, 62, 62, nullptr, W::NORMAL, N::NONE},
    {ID_SZHZ, D_UNKNOWN, 62, 62, nullptr, W::NORMAL, N::NONE},
    {ID_SZC4, D_UNKNOWN, 30, 30, nullptr, W::DEFAULT, N::CHANGE},
};
// Written after the super-user depth line step. The frequency label flag is read from this row
// right after the write.
constexpr SETTING_ROW LABEL_SETTINGS[] = {
    {ID_SCFB, D_UNKNOWN, T, T, Frequency_Label, W::DEFAULT, N::CHANGE},
};

// Entries the task only follows.
constexpr FOURCHARID FOLLOWED_VIEW[] = {DBID_CVEW, DBID_CVAS};
// Two sets of five readout slots. Notices arrive from all ten, but anyReadoutShown checks only the
// set that matches the navigation state.
constexpr FOURCHARID SONAR_READOUT_SLOTS[] = {H_DBIDS_Id("SIS1"), H_DBIDS_Id("SIS2"), H_DBIDS_Id("SIS3"),
                                              H_DBIDS_Id("SIS4"), H_DBIDS_Id("SIS5")};
constexpr FOURCHARID NAVIGATION_READOUT_SLOTS[] = {H_DBIDS_Id("SC50"), H_DBIDS_Id("SC51"), H_DBIDS_Id("SC52"),
                                                   H_DBIDS_Id("SC53"), H_DBIDS_Id("SC54")};

// Lets the default branch of vHandleNewData recognise a notice from any of the ten readout slots.
bool isReadoutSlot(FOURCHARID id) {
  return std::find(std::begin(SONAR_READOUT_SLOTS), std::end(SONAR_READOUT_SLOTS), id) !=
             std::end(SONAR_READOUT_SLOTS) ||
         std::find(std::begin(NAVIGATION_READOUT_SLOTS), std::end(NAVIGATION_READOUT_SLOTS), id) !=
             std::end(NAVIGATION_READOUT_SLOTS);
}

// A readout slot holds a value, in the set the navigation state shows.
bool anyReadoutShown() {
  // A nonzero value in the navigation entry selects the navigation set. For example, when the
  // navigation entry is nonzero and only a sonar slot holds a value, the result is false.
  const bool bNavigating = T_INFO_bFCIDNonZero(ID_INIP) != FALSE;
  for (FOURCHARID id : bNavigating ? NAVIGATION_READOUT_SLOTS : SONAR_READOUT_SLOTS) {
    if (T_INFO_bFCIDNonZero(id) != FALSE) return true;
  }
  return false;
}

// NONE registers nothing. EVERY_UPDATE sets the last flag, and only DBID_IDEP passes TRUE for
// bInvalid.
void follow(FOURCHARID id, NOTICE notice, BOOLEAN bInvalid = FALSE) {
  if (notice == NOTICE::NONE) return;
  H_DATABASE_bRegisterForDataWithConditions(id, M_HISTORY, TRUE, bInvalid,
                                            notice == NOTICE::EVERY_UPDATE ? TRUE : FALSE);
}

// Writes one default: at P_DEFAULT_SETTING a stored value stands and only
// takes the row's type and name.
void writeDefault(FOURCHARID id, DATA_TYPE type, U32 u32Bits, LANGUAGE_TEXT pName, WRITE write, bool bForce) {
  // Outside a forced write, a DEFAULT row leaves a stored value in place. When forced, it is
  // written at P_NORMAL and replaces what was stored. An UNOWNED row is always written at
  // P_UNOWNED, even when forced, so the forced reset gives it no higher priority.
  DB_DATA_TYPE value{};
  value.u32Val = u32Bits;
  if (write == WRITE::DEFAULT && !bForce) {
    const DB_ATTRIBUTES attributes{type, pName, DB_NEVER_STALE};
    H_DATABASE_vReadOrSetDefault(id, &value, P_DEFAULT_SETTING, &attributes);
    return;
  }
  const U32 u32Priority = write == WRITE::UNOWNED ? P_UNOWNED : P_NORMAL;
  H_DATABASE_bUpdateEverything(id, value, u32Priority, type, pName, DB_NEVER_STALE);
}

// Each row is written before it is followed, in table order. The mode's column is picked per row;
// for example, the sonar view entry gets 3 in open water and 10 in ice.
template <size_t N>
void writeRows(const SETTING_ROW (&rows)[N], bool bForce, bool bIce) {
  for (const SETTING_ROW& row : rows) {
    writeDefault(row.id, row.type, bIce ? row.u32Ice : row.u32OpenWater, row.pName, row.write, bForce);
    follow(row.id, row.notice);
  }
}

// Any nonzero stored value is normalised to TRUE, so callers may compare the result with TRUE.
BOOLEAN readBoolean(FOURCHARID id, BOOLEAN bDefault) {
  BOOLEAN b = bDefault;
  H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr);
  return b != FALSE ? TRUE : FALSE;
}

// The depth unit the picture can show: metres, feet or fathoms; any other
// stored value becomes feet, written back, instead of stopping the unit.
U32 validDepthUnits(U32 u32Units) {
  // Called at registration for its write-back, so that the units notice that follows already
  // carries a unit the picture can show.
  if (u32Units == U_METRES || u32Units == U_FEET || u32Units == U_FATHOMS) return u32Units;
  log_me("[%d]%s: depth unit %u replaced by feet", __LINE__, __func__, static_cast<unsigned>(u32Units));
  H_DATABASE_bUpdateValueU32(DBID_SUDP, U_FEET, P_NORMAL);
  return U_FEET;
}

}  // namespace

// Sets and follows every setting of the task in a fixed order, then asks the database to send each
// followed entry once. Both the startup and the mode changes apply settings through those notices.
// It is called by the startup and by each factory reset or fishing-mode change.
void vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults) {
  const bool bForce = bForceFactoryDefaults != FALSE;
  // Used only for the back-light write below. The rows take their own priority from writeDefault.
  const U32 u32Priority = bForce ? P_NORMAL : P_DEFAULT_SETTING;
  while (!H_DATABASE_bFetch(DBID_CCST, nullptr, nullptr, nullptr)) L_CLOCK_Sleep(1);
  // The ice mode is read before any default is written, because every row takes its default from
  // the open-water or ice column.
  follow(ID_CZLV, NOTICE::EVERY_UPDATE);
  follow(DBID_SICE, NOTICE::EVERY_UPDATE);
  const bool bIce = readBoolean(DBID_SICE, FALSE) != FALSE;
  s_bFlasherICEOn.store(bIce ? TRUE : FALSE);
  S_DEPTH_vSetIceMode(bIce ? TRUE : FALSE);

  // Back-light 7 in ice and 10 in open water. It is left alone in the point-of-sale state.
  if (!pointOfSale()) H_DATABASE_bUpdateValueU32(ID_SBAK, bIce ? 7 : 10, u32Priority);
  writeRows(VIEW_SWITCHES, bForce, bIce);
  {
    // The picture's colour bar and bottom view are reset here, and their notices later set the
    // stored values.
    const L_MUTEX_Guard guard(RES_S_INFO);
    SonarViewInfo.bColorIntensityBar = TRUE;
    SonarViewInfo.BottomView = POST_PROCESS_NONE;
  }
  // The sonar is enabled at P_UNOWNED, so only an absent entry or one nobody owns takes TRUE.
  H_DATABASE_bUpdateEverythingBoolean(DBID_SSEN, TRUE, P_UNOWNED, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  follow(ID_ISEN, NOTICE::CHANGE);
  follow(DBID_SSEN, NOTICE::CHANGE);
  writeRows(PICTURE_SETTINGS, bForce, bIce);
  // Read after the rows are written, so that either the stored value or the new default is used.
  // The applied sensitivity starts equal to the stored one, without the ice extra.
  s_u32Sensitivity = s_u32StoredSetSensitivity = fetchU32(ID_SSS2, 10);
  s_u32ContrastDL = fetchU32(ID_SDLC, 10);
  s_u32SonarGamma = fetchU32(ID_S2SG, 20);
  s_bSelectTvgView = readBoolean(ID_STVG, TRUE);
  s_bSuperUserMenuSetting = readBoolean(ID_SMSU, FALSE);
  // The zoom level and bottom lock are reset in SonarViewInfo after their rows are written; their
  // notices bring the stored values.
  writeRows(ZOOM_SETTINGS, bForce, bIce);
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    SonarViewInfo.u32ZoomLevel = 0;
    SonarViewInfo.bBottomLockZoom = FALSE;
  }
  // The bottom range default is 15 ft converted for a domestic model and 5.0 in internal units
  // otherwise.
  const float fBottomRange =
      MODEL_bDomesticModel() ? static_cast<float>(dConvertToInternal(15.0, D_DEPTH, U_FEET)) : 5.0f;
  writeDefault(ID_SSBR, D_DEPTH, std::bit_cast<U32>(fBottomRange), Bottom_Range, WRITE::DEFAULT, bForce);
  follow(ID_SSBR, NOTICE::CHANGE);
  writeRows(STRIP_SETTINGS, bForce, bIce);
  // The first registration starts in feet: the least range difference of
  // 10 ft stands until the first units notice.
  if (s_bFirstRegistration) {
    // Only the first registration forces feet and a 10 ft least gap. A later registration keeps
    // the units already applied until the units notice arrives.
    const L_MUTEX_Guard guard(RES_S_INFO);
    SonarViewInfo.unitsDepth = U_FEET;
    SonarViewInfo.fMinDepthRangeDifference = static_cast<float>(dConvertToInternal(10.0, D_DEPTH, U_FEET));
  }
  writeDefault(DBID_SUDP, D_UNITS, U_FEET, Units_Depth, WRITE::DEFAULT, bForce);
  follow(DBID_SUDP, NOTICE::CHANGE);
  // The domestic check is given the two domestic units and feet as its fallback.
  validDepthUnits(fetchU32(DBID_SUDP, U_FEET));
  static constexpr U32 DOMESTIC_DEPTH_UNITS[] = {U_FEET, U_FATHOMS};
  H_DATABASE_vCheckForValidUnits(DBID_SUDP, DOMESTIC_DEPTH_UNITS, 2, U_FEET);
  writeRows(WIDTH_SETTINGS, bForce, bIce);
  // These are read after WIDTH_SETTINGS is written. The ice menus learn whether interference
  // rejection is off (value 0) and its level.
  s_eConeAngleSelection.store(fetchU32(ID_SICA, 0));
  s_eInterferenceRejection.store(fetchU32(ID_SICR, 0));
  S_TRANSDUCER_vUpdateICEMenus(1, s_eInterferenceRejection.load() == 0 ? TRUE : FALSE,
                               s_eInterferenceRejection.load());
  // The fallbacks match the rows' columns: the flasher-zoom and zoom strip multipliers are 1.0 in
  // ice and 0.0 in open water, and the main multiplier is 1.0 in both.
  s_fFlasherZoomViewRtsWidthMultiplier.store(fetchFloat(ID_SFRT, bIce ? 1.0f : 0.0f));
  s_fRtsWidthMultiplier.store(fetchFloat(ID_SSRT, 1.0f));
  s_fZoomViewRtsWidthMultiplier.store(fetchFloat(ID_SZRT, bIce ? 1.0f : 0.0f));
  // The depth entry is the only one followed with bInvalid TRUE.
  follow(DBID_IDEP, NOTICE::CHANGE, TRUE);
  follow(ID_STVG, NOTICE::CHANGE);

  // For example, a stored beam selection of 7 is rewritten as 1 at P_NORMAL before the task keeps
  // its copy.
  writeDefault(ID_SSSV, D_UNKNOWN, DEFAULT_BEAM_SELECTION, Beam_Select, WRITE::DEFAULT, bForce);
  if (fetchU32(ID_SSSV, DEFAULT_BEAM_SELECTION) > HIGHEST_BEAM_SELECTION) {
    H_DATABASE_bUpdateValueU32(ID_SSSV, DEFAULT_BEAM_SELECTION, P_NORMAL);
  }
  s_beamSelect.store(static_cast<BEAM>(fetchU32(ID_SSSV, DEFAULT_BEAM_SELECTION)));
  follow(ID_SSSV, NOTICE::EVERY_UPDATE);

  // Normally the stored transducer is used, or the model's default when nothing is stored. A
  // forced registration uses the nonzero value in ID_SSTD, or the model's default when that value
  // is 0.
  U32 u32Transducer = fetchU32(ID_SSTS, S_TRANSDUCER_u32GetDefaultTransducer());
  if (bForce) {
    const U32 u32Default = fetchU32(ID_SSTD, 0);
    u32Transducer = u32Default != 0 ? u32Default : S_TRANSDUCER_u32GetDefaultTransducer();
  }
  // The transducer's detection settles before the selection is written.
  L_CLOCK_Sleep(TRANSDUCER_SETTLE_MS);
  // The same transducer is written to both entries at P_NORMAL on every registration, before
  // either is followed. The final send still delivers both once.
  H_DATABASE_bUpdateEverythingU32(ID_SSTS, u32Transducer, P_NORMAL, D_UNKNOWN, Connected_Transducer,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(ID_LSTS, u32Transducer, P_NORMAL, D_UNKNOWN, Connected_Transducer,
                                  DB_NEVER_STALE);
  T_N_HISTORY_vSetCompositeKWMode();
  follow(ID_LSTS, NOTICE::CHANGE);
  follow(ID_SSTS, NOTICE::EVERY_UPDATE);

  // The ping depth row is UNOWNED, so a forced reset does not replace an owned value of 30.
  writeRows(FISH_SETTINGS, bForce, bIce);
  for (FOURCHARID id : FOLLOWED_VIEW) follow(id, NOTICE::CHANGE);
  writeRows(SPLIT_POSITIONS, bForce, bIce);
  follow(DBID_SLNG, NOTICE::CHANGE);
  s_u32OldLang = fetchU32(DBID_SLNG, 0);
  // The depth line exists only with the super-user menu: it is created as TRUE when absent and
  // then followed. Without that menu it is forced off and left unfollowed, so its notices cannot
  // turn it on.
  if (s_bSuperUserMenuSetting != FALSE) {
    if (!H_DATABASE_bFetch(ID_SDLN, nullptr, nullptr, nullptr)) {
      H_DATABASE_bUpdateValueBoolean(ID_SDLN, TRUE, P_NORMAL);
    }
    s_bDrawDepthLine.store(readBoolean(ID_SDLN, TRUE));
    follow(ID_SDLN, NOTICE::CHANGE);
  } else {
    s_bDrawDepthLine.store(FALSE);
  }
  writeRows(LABEL_SETTINGS, bForce, bIce);
  s_bFrequencyLabelOn.store(readBoolean(ID_SCFB, TRUE));
  // The data box option is taken directly, not through a row. Its notice re-evaluates the
  // readouts.
  s_eDataBoxOption.store(fetchU32(ID_SDBO, DATA_BOXES_OFF));
  follow(ID_SDBO, NOTICE::CHANGE);
  // Both slot sets are followed whatever the navigation state, so a switch between the sets still
  // delivers notices.
  for (FOURCHARID id : SONAR_READOUT_SLOTS) follow(id, NOTICE::CHANGE);
  for (FOURCHARID id : NAVIGATION_READOUT_SLOTS) follow(id, NOTICE::CHANGE);
  follow(ID_SMKW, NOTICE::CHANGE);
  s_u32MaxKW = fetchU32(ID_SMKW, 0);
  // At the start the mailbox is published once the ping list stands (the
  // ping task's first pass follows the publication): the task does it.
  if (!s_bFirstRegistration) {
    // Later registrations, after a mode change or a factory reset, publish the mailbox here. On
    // the first registration, T_N_HISTORY_vMain publishes it after draining the mailbox.
    H_DATABASE_bUpdateEverythingU32(ID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Cleared before the send, so any later call behaves as a later registration.
  s_bFirstRegistration = false;
  // Every registered entry arrives once as a notice, applied as any other.
  H_DATABASE_vSendMailboxAllRegisteredItems(M_HISTORY);
}

// ---- notices, keys and the fishing mode --------------------------------------

namespace {

// The view update semaphore wakes the drawing side.
void redraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// A change that recolours the whole picture from the store.
void repaint() {
  // Flags both windows, forces the columns to be resampled from the store, and then wakes the
  // drawing side.
  totalUpdate();
  bForceResample.store(TRUE);
  redraw();
}

// The grey scale is rebuilt before the repaint, so the repainted columns use the new table.
void regreyAndRepaint() {
  T_N_HISTORY_vRecalculateGrayScale();
  repaint();
}

// Beam 0's gain from a relative gain of the low frequency in use.
void setLowBeamGain(S8 s8Relative) {
  // Beam 0's gain is 5 × relative + 30, clamped to a signed byte. For example, -3 gives 15, and 20
  // gives 130, which is held at 127.
  const L_MUTEX_Guard guard(RES_S_INFO);
  s_sBeamInfo[0].s8Gain.store(limitS8(5 * static_cast<S64>(s8Relative) + 30));
}

// The "at least one shown" flag is re-evaluated only while data boxes are on; when they are off it
// keeps its value. The windows are laid out again on an option notice, or when the flag flips
// because a slot changed.
void followReadouts(bool bOptionNotice) {
  const BOOLEAN bBefore = s_bAtLeastOneDataboxOn;
  if (s_eDataBoxOption.load() == DATA_BOXES_ON) s_bAtLeastOneDataboxOn = anyReadoutShown() ? TRUE : FALSE;
  if (bOptionNotice || bBefore != s_bAtLeastOneDataboxOn) {
    vSetupSonarWindows();
    repaint();
  }
}

// Both clicks are sounds requested through semaphores.
void clickGood() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void clickBad() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

// Asks whether to change the fishing mode; the answer yes runs pfChange.
void askFishingMode(MESSAGEBOX_CHOICE pfChange) {
  // Every rotating-sonar prompt in the current language is taken off the screen before the
  // confirmation is shown. A cancel runs T_N_HISTORY_vFishingModeChangeCancel, and a yes runs
  // pfChange.
  for (LANGUAGE_TEXT pPrompt : ROTATING_SONAR_PROMPTS) {
    T_MESSAGEBOX_vRemoveAllMatching(pPrompt[nCurrentLanguage()]);
  }
  redraw();
  T_MESSAGEBOX_vSetupConfMessageNoTitle(Fishing_Mode_Changed[nCurrentLanguage()],
                                        T_N_HISTORY_vFishingModeChangeCancel, pfChange, TRUE,
                                        MESSAGE_BOX_TIMER);
  L_CLOCK_Sleep(100);
}

// "SICE" changed: the new mode's defaults, saved at once, then (outside the
// point-of-sale state) the end of the process through the ping task.
void changeFishingMode(BOOLEAN bIce) {
  // A notice that repeats the current mode does nothing. Otherwise the new mode is stored first,
  // and a forced registration then rewrites every default from the new mode's column.
  if (bIce == s_bFlasherICEOn.load()) return;
  s_bIceModeChanged = TRUE;
  s_bFlasherICEOn.store(bIce);
  H_DATABASE_bUpdateValueU32(ID_SSTS, S_TRANSDUCER_u32GetDefaultTransducer(), P_NORMAL);
  vRegisterDatabaseItems(TRUE);
  // Ice mode additionally sets the beam selection to 1 and writes 13 to ID_SCFT, at P_NORMAL after
  // the registration.
  if (bIce != FALSE) {
    H_DATABASE_bUpdateValueU32(ID_SSSV, 1, P_NORMAL);
    H_DATABASE_bUpdateValueU32(ID_SCFT, 13, P_NORMAL);
  }
  // The non-volatile store is signalled after all the writes. Outside the point-of-sale state,
  // ID_CSIC is then set.
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  log_me("[%d]%s: ice mode change done", __LINE__, __func__);
  const U32 u32SystemState = fetchU32(DBID_CCST, STATE_NORMAL_RUN);
  if (u32SystemState != STATE_POINT_OF_SALE) {
    log_me("[%d]%s: not in point of sale, reboot, s_u32SystemState %d, u32SystemState %d", __LINE__, __func__,
           static_cast<int>(u32SystemState), static_cast<int>(u32SystemState));
    H_DATABASE_bUpdateValueBoolean(ID_CSIC, TRUE, P_NORMAL);
  }
}

// Without timers nothing happens. A running timer is restarted with CURSOR_DATA_MS. An idle one is
// started to signal SEMA_TIMER_FLASHER_CURSOR_ON, and the main loop clears the cursor data flag on
// that signal.
void startCursorDataTimer() {
  if (!ensureTimers()) return;
  if (L_TIMER_GetRemaining(s_pCursorDataOnTimer) != 0) {
    L_TIMER_Start(s_pCursorDataOnTimer, CURSOR_DATA_MS, 0, -1);
    log_me("[%d]: t_n_history - restart show cursor timer\n", __LINE__);
  } else {
    L_TIMER_Start(s_pCursorDataOnTimer, CURSOR_DATA_MS, 0, SEMA_TIMER_FLASHER_CURSOR_ON);
    s_bShowCursorData.store(TRUE);
    log_me("[%d]: t_n_history - start show cursor timer\n", __LINE__);
  }
}

// The CURSOR key on an ice flasher: the cursor moves up and down the
// flasher's ring, and the zoom steps left (in) and right (out).
void flasherKey(const MSG_KEY_CHANGE* pKey) {
  // NORTH and SOUTH act on any key state, while WEST and EAST act only on KEY_DOWN. When the
  // cursor is off, only SOUTH turns it on and registers the EXIT key; NORTH is then ignored
  // without a click.
  const bool bDown = pKey->state == KEY_DOWN;
  const bool bCursorOn = s_bFlasherCurorOn.load() != FALSE;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      if (!bCursorOn) {
        if (pKey->cursor == CURSOR_SOUTH) {
          s_u8FlasherCursorPressed.store(CURSOR_PRESSED_DOWN);
          s_bFlasherCurorOn.store(TRUE);
          U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_EXIT, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                                   REGISTER_VIEW);
          clickGood();
        }
      } else if (pKey->cursor == CURSOR_NORTH) {
        const U16 u16Pos = s_u16FlasherCursorPos.load();
        // The position moves up only while it is above 1, so 1 is the lowest position NORTH
        // reaches. For example, at 2 one NORTH gives 1, and the next gives a bad click.
        if (u16Pos > 1) {
          s_u16FlasherCursorPos.store(u16Pos - 1);
          s_u8FlasherCursorPressed.store(CURSOR_PRESSED_UP);
          clickGood();
        } else {
          clickBad();
        }
      } else {
        const U16 u16Pos = s_u16FlasherCursorPos.load();
        // The position moves down while it is at most FLASHER_CURSOR_LAST; at 1021 one SOUTH gives
        // 1022, and the next gives a bad click.
        if (u16Pos <= FLASHER_CURSOR_LAST) {
          s_u16FlasherCursorPos.store(u16Pos + 1);
          s_u8FlasherCursorPressed.store(CURSOR_PRESSED_DOWN);
          clickGood();
        } else {
          clickBad();
        }
      }
      break;
    case CURSOR_WEST:
    case CURSOR_EAST: {
      // With the flasher zoom off, a press and a release each give a bad click.
      if (s_bFlasherZoomOn.load() == FALSE) {
        clickBad();
        break;
      }
      if (!bDown) break;
      const U8 u8Zoom = s_u8FlasherZoomPos.load();
      // WEST raises the zoom position up to FLASHER_ZOOM_TOP, and EAST lowers it down to 0. For
      // example, at 10 a WEST press gives a bad click.
      if (pKey->cursor == CURSOR_WEST && u8Zoom < FLASHER_ZOOM_TOP) {
        s_u8FlasherZoomPos.store(u8Zoom + 1);
        clickGood();
      } else if (pKey->cursor == CURSOR_EAST && u8Zoom > 0) {
        s_u8FlasherZoomPos.store(u8Zoom - 1);
        clickGood();
      } else {
        clickBad();
      }
      break;
    }
    case CURSOR_UP: {
      // A CURSOR_UP event ends a NORTH or SOUTH press. It starts the cursor data timer, clicks
      // only when the counter is above 10, and clears the counter and the pending press.
      const U8 u8Pressed = s_u8FlasherCursorPressed.load();
      if (u8Pressed == CURSOR_PRESSED_UP || u8Pressed == CURSOR_PRESSED_DOWN) {
        startCursorDataTimer();
        if (s_u8cursor_counter.load() > 10) clickGood();
        s_u8cursor_counter.store(0);
        s_u8FlasherCursorPressed.store(0);
      }
      break;
    }
    default:
      clickBad();
      break;
  }
}

// On an ice flasher with its cursor on, EXIT turns off the flasher cursor and its data, stops the
// running timer, and gives back the EXIT key. In any other case it deactivates the picture's
// cursor and forces a resample.
void exitKey() {
  if (s_bFlasherICEOn.load() != FALSE && s_bFlasherCurorOn.load() != FALSE) {
    s_bShowCursorData.store(FALSE);
    s_bFlasherCurorOn.store(FALSE);
    log_me("[%d]%s: reset s_u8cursor_counter and s_u8FlasherCursorPressed", __LINE__, __func__);
    s_u8cursor_counter.store(0);
    s_u8FlasherCursorPressed.store(0);
    if (s_pCursorDataOnTimer != nullptr && L_TIMER_GetRemaining(s_pCursorDataOnTimer) != 0) {
      L_TIMER_Stop(s_pCursorDataOnTimer);
    }
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_EXIT);
  } else {
    vDeactivateCursor();
    bForceResample.store(TRUE);
    s_bShowCursor.store(FALSE);
  }
  clickGood();
}

}  // namespace

// Cursor keys go to the flasher handler only in ice mode on a flasher pane, and to
// vHandleCursorKey otherwise. After any key, an automatic lower range is chosen again under
// RES_S_INFO, unless the range is manual or the cursor is active.
void t_n_history::vHandleKeyChange(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_CURSOR) {
    const S32 s32View = U_VIEW_eCurrentView();
    const S32 s32Split = U_VIEW_eCurrentSplit();
    if (s_bFlasherICEOn.load() != FALSE && isFlasherPane(s32View, s32Split)) {
      flasherKey(pKey);
    } else {
      vHandleCursorKey(pKey);
    }
  } else if (pKey->key == KEY_EXIT) {
    exitKey();
  }
  const L_MUTEX_Guard guard(RES_S_INFO);
  if (SonarViewInfo.Window[0].bManualDepthRange == FALSE && s_bCursorActive.load() == FALSE) {
    vAutoSelectLowerDepthRange();
    vCalculateDisplayedDepthRanges(FALSE);
  }
}

namespace {

// The hot zoom menus and every flasher zoom and cursor setting are reset before the forced
// registration. Outside the point-of-sale state, the user is then asked to switch when the model's
// ice setting differs from the current mode.
void restoreFactoryDefaults() {
  U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW);
  U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW);
  s_bShowCursorData.store(FALSE);
  s_u8FlasherZoomPos.store(FLASHER_ZOOM_TOP);
  s_bFlasherZoomOn.store(FALSE);
  s_bFlasherCurorOn.store(FALSE);
  s_u16FlasherCursorPos.store(0);
  vRegisterDatabaseItems(TRUE);
  vDeactivateCursor();
  if (!pointOfSale() && s_bFlasherICEOn.load() != MODEL_bIceModel()) {
    askFishingMode(MODEL_bIceModel() != FALSE ? T_N_HISTORY_vChangeToIceFishing
                                              : T_N_HISTORY_vChangeToOpenWater);
  }
}

}  // namespace

// The whole switch runs under RES_S_INFO. v holds the value as a U32, and the float entries read
// fVal from the same notice.
void vHandleNewData(FOURCHARID FourCharId, const DB_DATA_TYPE* pValue) {
  const U32 v = pValue->u32Val;
  const L_MUTEX_Guard guard(RES_S_INFO);
  switch (FourCharId) {
    // A view change lays out the windows again, sets up the flasher, registers the cursor pad for
    // the new view, and turns the cursor off.
    case DBID_CVEW:
      vVerifyAndUpdateWindowSettings(static_cast<LAYER_ID>(static_cast<S32>(v)));
      T_N_HISTORY_vCircularFlasherSetup(s_bFlasherICEOn.load());
      vRegisterCursorPad(static_cast<S32>(v), U_VIEW_eCurrentSplit());
      vDeactivateCursor();
      break;
    // A split change keeps the view, passing UNKNOWN_VIEW, and registers the cursor pad for the
    // new split.
    case DBID_CVAS:
      vVerifyAndUpdateWindowSettings(UNKNOWN_VIEW);
      vRegisterCursorPad(U_VIEW_eCurrentView(), static_cast<S32>(v));
      vDeactivateCursor();
      break;
    // A NaN or infinite depth counts as 0 before the ping mode is chosen.
    case DBID_IDEP:
      s_fCurrentDepth = finiteOrZero(pValue->fVal);
      vSelectPingMode();
      break;
    // A new beam selection also clears the processing accumulators before the ping mode is chosen
    // again.
    case ID_SSSV:
      s_beamSelect.store(v > HIGHEST_BEAM_SELECTION ? DEFAULT_BEAM_SELECTION : static_cast<BEAM>(v));
      vSetupSonarWindows();
      T_N_PROCESS_vClearAllAccumulators();
      vSelectPingMode();
      totalUpdate();
      break;
    // The new transducer is enabled before the ping mode and grey scale are derived. Both entries
    // are set to 1, and the whole picture is repainted.
    case ID_SSTS:
      S_TRANSDUCER_vEnable(static_cast<U8>(v));
      T_N_HISTORY_vSetCompositeKWMode();
      s_u32LocalTransducer = v;
      vSelectPingMode();
      T_N_HISTORY_vRecalculateGrayScale();
      H_DATABASE_bUpdateEverythingU32(ID_SMKW, 1, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
      H_DATABASE_bUpdateEverythingU32(ID_YMKW, 1, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
      repaint();
      break;
    // The selected transducer only starts the repeating selection timer. With no timers, the
    // notice has no effect.
    case ID_LSTS:
      if (ensureTimers())
        L_TIMER_Start(s_pTransducerSelectionDelay, TRANSDUCER_SELECTION_MS, TRANSDUCER_SELECTION_MS,
                      SEMA_TIMER_TRANSELECTION);
      break;
    // Either entry switches the sonar. The fetch falls back to 0 when no transducer is stored.
    case DBID_SSEN:
    case ID_ISEN:
      db_SonarEnabled.store(v != 0 ? TRUE : FALSE);
      // The sonar off leaves no transducer; on again, the selected one.
      S_TRANSDUCER_vEnable(v != 0 ? static_cast<U8>(fetchU32(ID_SSTS, 0)) : 0);
      vSelectPingMode();
      break;
    // A palette change resets the colour table to DEFAULT_PALETTE and asks for the colour columns
    // to be cleared before the repaint.
    case DBID_SSPL:
      T_N_HISTORY_vSet2DColorTable(DEFAULT_PALETTE);
      s_bClearColorColumns.store(TRUE);
      regreyAndRepaint();
      break;
    // Only a different gamma rebuilds and repaints, so a repeated notice costs nothing.
    case ID_S2SG:
      if (v != s_u32SonarGamma) {
        s_u32SonarGamma = v;
        regreyAndRepaint();
      }
      break;
    case ID_SSS2:
      s_u32StoredSetSensitivity = v;
      applySensitivity();
      regreyAndRepaint();
      break;
    // In ice, turning TVG on gives the stored setting + 2, and turning it off takes 2 from the
    // applied value unless that value is 2 or less. For example, a stored 10 gives 12 on and 10
    // off again. In open water only the grey scale is rebuilt.
    case ID_STVG:
      s_bSelectTvgView = v != 0 ? TRUE : FALSE;
      if (s_bFlasherICEOn.load()) {
        s_u32Sensitivity = s_bSelectTvgView
                               ? s_u32StoredSetSensitivity + 2
                               : (s_u32Sensitivity > 2 ? s_u32Sensitivity - 2 : s_u32Sensitivity);
      }
      regreyAndRepaint();
      break;
    case ID_SSWF:
      s_u32WhiteLineLevel = v;
      regreyAndRepaint();
      break;
    case ID_SDLC:
      s_u32ContrastDL = v;
      regreyAndRepaint();
      break;
    case ID_SSBV:
      SonarViewInfo.BottomView = static_cast<POST_PROCESS_MODE>(v);
      regreyAndRepaint();
      break;
    case ID_SSS8:
      s_s8RelativeGainSetting83kHz = limitS8(static_cast<S32>(v));
      // The 83 kHz gain applies only when the low-frequency beam is at 83000 Hz or more, and the
      // 50 kHz gain only at 50000 Hz or less. At 60000 Hz neither reaches beam 0, although both
      // settings are kept.
      if (S_TRANSDUCER_u32LFBeamFrequencyHertz() >= 83000) setLowBeamGain(s_s8RelativeGainSetting83kHz);
      repaint();
      break;
    case ID_SSS5:
      s_s8RelativeGainSetting50kHz = limitS8(static_cast<S32>(v));
      if (S_TRANSDUCER_u32LFBeamFrequencyHertz() <= 50000) setLowBeamGain(s_s8RelativeGainSetting50kHz);
      repaint();
      break;
    case ID_SSLD:
      setLowerRange(pValue->fVal);
      break;
    case ID_SSUD:
      setUpperRange(pValue->fVal);
      break;
    // The least gap is derived before applyRanges, which may choose an automatic range and then
    // needs that gap.
    case DBID_SUDP:
      setDepthUnits(v);
      applyRanges();
      break;
    case ID_SSWA:
      g_u32SpeedOfSoundInWater.store(v != 0 ? SOUND_SPEED_SALT : SOUND_SPEED_FRESH);
      applyRanges();
      break;
    case ID_SSZL:
      // The zoom tables have four levels; a larger stored value takes the top.
      SonarViewInfo.u32ZoomLevel = std::min(v, TOP_ZOOM_LEVEL);
      if (isZoomView(CurrentView)) vSetupZoomRange(FALSE, 0);
      break;
    case ID_SSBR:
      // A NaN or infinite bottom range counts as 0, and the zoom range is rebuilt only in a zoom
      // view.
      SonarViewInfo.fBottomRange = finiteOrZero(pValue->fVal);
      if (isZoomView(CurrentView)) vSetupZoomRange(FALSE, 0);
      break;
    // A change of bottom lock rebuilds the zoom range with TRUE, as the lower range does. The
    // reset-bottom and show-cursor menu is offered only while the lock is off.
    case ID_SSBL:
      SonarViewInfo.bBottomLockZoom = v != 0 ? TRUE : FALSE;
      if (isZoomView(CurrentView)) vSetupZoomRange(TRUE, 0);
      vSetupZoomLevelOrBottomRangeMenu();
      vHandlResetBottomAndShowCursorMenu(SonarViewInfo.bBottomLockZoom ? FALSE : TRUE);
      break;
    // A change of the unzoomed width lays out the windows again.
    case ID_SSZW:
      s_u32UnZoomedWidth = v;
      vSetupSonarWindows();
      totalUpdate();
      break;
    case ID_SZC4:
      vSetupSonarWindows();
      totalUpdate();
      break;
    // Both sizes are always stored, but the windows are laid out again only in the two
    // chart-plus-2D views.
    case ID_CSCH:
    case ID_CSCW:
      (FourCharId == ID_CSCH ? db_u32ComboViewSonarWindowHeight : db_u32ComboViewSonarWindowWidth).store(v);
      if (CurrentView == CHART_PLUS_2D_VIEW_PRIORITY || CurrentView == CHART_PLUS_2D_ICE_VIEW_PRIORITY) {
        vSetupSonarWindows();
        totalUpdate();
        bForceResample.store(TRUE);
      }
      break;
    // The quad layout is always stored, but it is laid out again only in the side-view-and-down
    // view.
    case ID_SSQL:
      SonarViewInfo.eQuadLayout = static_cast<QUAD_LAYOUT>(v);
      if (CurrentView == SONAR_SIDEVIEW_AND_DOWN) {
        vSetupSonarWindows();
        totalUpdate();
        bForceResample.store(TRUE);
      }
      break;
    // The strip widths are stored and both windows redrawn. waitList reads the main and zoom
    // widths to decide whether the live strip wakes the task.
    case ID_SSRW:
      SonarViewInfo.u32RTSWidth = v;
      totalUpdate();
      break;
    case ID_SZRW:
      s_u32SonarZoomRtsWidth.store(v);
      totalUpdate();
      break;
    case ID_SFRW:
      s_u32SonarFlasherZoomRtsWidth.store(v);
      totalUpdate();
      break;
    case ID_SSRF:
      s_u32FlasherRTS = v;
      totalUpdate();
      break;
    // The multiplier entries keep 0 in place of a NaN or infinite value; the log shows the
    // received value.
    case ID_SSRT:
      s_fRtsWidthMultiplier.store(finiteOrZero(pValue->fVal));
      log_me("[%d]%s: s_fRtsWidthMultiplier = %f", __LINE__, __func__, static_cast<double>(pValue->fVal));
      totalUpdate();
      break;
    case ID_SZRT:
      s_fZoomViewRtsWidthMultiplier.store(finiteOrZero(pValue->fVal));
      log_me("[%d]%s: s_fZoomViewRtsWidthMultiplier = %f", __LINE__, __func__,
             static_cast<double>(pValue->fVal));
      totalUpdate();
      break;
    case ID_SFRT:
      s_fFlasherZoomViewRtsWidthMultiplier.store(finiteOrZero(pValue->fVal));
      log_me("[%d]%s: s_fFlasherZoomViewRtsWidthMultiplier = %f", __LINE__, __func__,
             static_cast<double>(pValue->fVal));
      totalUpdate();
      break;
    // An option notice always lays out the windows again, even when no slot changed.
    case ID_SDBO:
      s_eDataBoxOption.store(v);
      followReadouts(true);
      break;
    // Turning the frequency label off also sets ID_CCLO to FALSE; turning it on writes nothing
    // more.
    case ID_SCFB:
      s_bFrequencyLabelOn.store(v != 0 ? TRUE : FALSE);
      if (v == 0) H_DATABASE_bUpdateValueBoolean(ID_CCLO, FALSE, P_NORMAL);
      break;
    case ID_SSCI:
      SonarViewInfo.bColorIntensityBar = v != 0 ? TRUE : FALSE;
      break;
    case ID_SSFI:
      SonarViewInfo.bFishID = v != 0 ? TRUE : FALSE;
      break;
    case ID_SSDL:
      // A stored count beyond the menu's three would stall the drawing.
      SonarViewInfo.u32DepthLines = std::min(v, MOST_DEPTH_LINES);
      break;
    case ID_SSFA:
      s_FishAlarmSize.store(v);
      break;
    case ID_SSZB:
      s_s32ZoomBias = static_cast<S32>(v);
      break;
    case ID_CSPD:
      fCurrentPingDepthMetres = finiteOrZero(pValue->fVal);
      break;
    case ID_SMKW:
      s_u32MaxKW = v;
      break;
    case ID_SSSP:
      SonarViewInfo.u32ChartSpeed = v;
      break;
    case ID_SDLN:
      s_bDrawDepthLine.store(v != 0 ? TRUE : FALSE);
      totalUpdate();
      break;
    case ID_SICA:
      s_eConeAngleSelection.store(v);
      log_me("[%d]%s: s_eConeAngleSelection = %d", __LINE__, __func__, static_cast<int>(v));
      break;
    // Any nonzero rejection level also sets ID_SCFE to TRUE, and the ice menus always learn the
    // new level.
    case ID_SICR:
      s_eInterferenceRejection.store(v);
      S_TRANSDUCER_vUpdateICEMenus(1, v == 0 ? TRUE : FALSE, v);
      log_me("[%d]%s: s_eInterferenceRejection = %d", __LINE__, __func__, static_cast<int>(v));
      if (v != 0) H_DATABASE_bUpdateValueBoolean(ID_SCFE, TRUE, P_NORMAL);
      break;
    // A language notice asks for sweep enhance mode to be set up again.
    case DBID_SLNG:
      s_u32OldLang = v;
      s_bSweepEnhanceModeNeedsInit = TRUE;
      break;
    case ID_CZLV:
      // Only 1 (zoom off) and 2 (zoom on) are acted on; any other value leaves the flasher zoom as
      // it is.
      if (v == 1 || v == 2) s_bFlasherZoomOn.store(v == 2 ? TRUE : FALSE);
      break;
    // Any nonzero value asks for ice fishing. changeFishingMode ignores a value equal to the
    // current mode.
    case DBID_SICE:
      changeFishingMode(v != 0 ? TRUE : FALSE);
      break;
    // An unknown id other than a readout slot is ignored.
    default:
      if (isReadoutSlot(FourCharId)) followReadouts(false);
      break;
  }
}

// A cancel leaves the fishing mode as it is.
void T_N_HISTORY_vFishingModeChangeCancel() {}
// A yes writes the mode entry; its notice then runs changeFishingMode on this task.
void T_N_HISTORY_vChangeToIceFishing() { H_DATABASE_bUpdateValueBoolean(DBID_SICE, TRUE, P_NORMAL); }
void T_N_HISTORY_vChangeToOpenWater() { H_DATABASE_bUpdateValueBoolean(DBID_SICE, FALSE, P_NORMAL); }
void T_N_HISTORY_vActionIceFishing() { askFishingMode(T_N_HISTORY_vChangeToIceFishing); }
void T_N_HISTORY_vActionOpenWater() { askFishingMode(T_N_HISTORY_vChangeToOpenWater); }

// Turns on bottom tracking for the zoom and closes the menus; no database entry is written.
void T_N_HISTORY_vResetBottomZoom() {
  clickGood();
  s_bTrackBottomZoom = TRUE;
  T_MENU_vRemoveMenus();
}

// Signals the mailbox semaphore after activating the cursor, so the main loop wakes and waitList
// can add the strip for the cursor.
void T_N_HISTORY_vShowCursor() {
  clickGood();
  s_bShowCursor.store(TRUE);
  T_N_HISTORY_vSetCursorActive();
  T_MENU_vRemoveMenus();
  L_SEMA_Signal(SEMA_MBOX_HISTORY);
}

// ---- the task ---------------------------------------------------------------------------

namespace {

// The live strip needs a nonzero main width, a nonzero zoom width and an updatable strip window.
// The check runs under RES_S_INFO.
bool rtsStripLive() {
  const L_MUTEX_Guard guard(RES_S_INFO);
  return SonarViewInfo.u32RTSWidth != 0 && s_u32SonarZoomRtsWidth.load() != 0 &&
         bRtsWindowUpdateable != FALSE;
}

// The semaphores a pass waits on: with the sonar off the mailbox alone;
// the A-scope semaphore only while something shows a live strip.
const SEMA* waitList() {
  // Each list ends with 0. The strip list differs from the other only by SEMA_RTS.
  static const SEMA MAILBOX_ONLY[] = {SEMA_MBOX_HISTORY, 0};
  static const SEMA WITH_STRIP[] = {SEMA_MBOX_HISTORY,        SEMA_UPDATE_HISTORY,          SEMA_RTS,
                                    SEMA_TIMER_TRANSELECTION, SEMA_TIMER_FLASHER_CURSOR_ON, 0};
  static const SEMA WITHOUT_STRIP[] = {SEMA_MBOX_HISTORY, SEMA_UPDATE_HISTORY, SEMA_TIMER_TRANSELECTION,
                                       SEMA_TIMER_FLASHER_CURSOR_ON, 0};
  // After a shutdown, or while the sonar is off, only the mailbox semaphore wakes the task.
  if (s_bShutDown || db_SonarEnabled.load() == FALSE) return MAILBOX_ONLY;
  const S32 s32View = U_VIEW_eCurrentView();
  // The cursor adds the strip only in the two ice views that combine 2D sonar with the flasher.
  const bool bCursorStrip =
      s_bCursorActive.load() != FALSE &&
      (s32View == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || s32View == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY);
  const bool bStrip = rtsStripLive() || s32View == CHART_PLUS_2D_ICE_VIEW_PRIORITY ||
                      s32View == CHART_PLUS_2D_VIEW_PRIORITY || bCursorStrip;
  return bStrip ? WITH_STRIP : WITHOUT_STRIP;
}

// Every message is handed to H_MEMORY_vDumpMail exactly once: immediately after a shutdown, and
// otherwise once it has been handled.
void handleMessage(MSGHEADER* pMsg) {
  const CMD_ID eCmd = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg)->Cmd;
  if (s_bShutDown) {
    H_MEMORY_vDumpMail(pMsg);
    return;
  }
  switch (eCmd) {
    // The shutdown message itself is still dumped. Every later message is discarded unread.
    case CMD_ID_SHUTDOWN:
      s_bShutDown = true;
      break;
    case CMD_ID_NEW_DATA: {
      const auto* pNotice = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      vHandleNewData(pNotice->FourCharId, &pNotice->dbValue);
      break;
    }
    // This message runs restoreFactoryDefaults, the same path as a factory reset.
    case CMD_ID_RESET_POS:
      restoreFactoryDefaults();
      break;
    case CMD_ID_KEY_CHANGE:
      vHandleKeyChange(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    // The start of normal running sets up the zoom level or bottom range menu under RES_S_INFO.
    case CMD_ID_RUN_SYSTEM: {
      const L_MUTEX_Guard guard(RES_S_INFO);
      vSetupZoomLevelOrBottomRangeMenu();
      break;
    }
    default:
      break;
  }
  H_MEMORY_vDumpMail(pMsg);
}

}  // namespace

// Runs the task's startup steps and then its endless wait loop.
void T_N_HISTORY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  // The stores and bitmaps come first: a sonar view drawn while the
  // registration waits for the transducer finds its windows' bitmaps.
  T_N_HISTORY_vInitialiseSonarHistory();
  // Registers without forcing, so stored settings stay. The registration ends by queuing one
  // notice per followed entry.
  vRegisterDatabaseItems(FALSE);
  // Read before the notices are drained, so the flag is set before the first layout.
  s_eDataBoxOption.store(fetchU32(ID_SDBO, DATA_BOXES_OFF));
  if (s_eDataBoxOption.load() == DATA_BOXES_ON) s_bAtLeastOneDataboxOn = anyReadoutShown() ? TRUE : FALSE;
  s_bZentheImagingCapable = S_TRANSDUCER_bZentheImagingSupportedByModel();
  // The task cannot run without both timers, so it reports the error and resets the unit.
  if (!ensureTimers()) {
    ERROR_error(__FILE__, __LINE__, "No timers available");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_u32SupportedBeams = S_TRANSDUCER_u32GetBeamsSupportedByModel();
  // The notices the registration ended with apply before the first column:
  // units, ranges, palette, grey scale, transducer, windows and ping list.
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_HISTORY)) handleMessage(pMsg);
  {
    // The ping mode is chosen once every notice has been applied.
    const L_MUTEX_Guard guard(RES_S_INFO);
    vSelectPingMode();
  }
  // Publishing the mailbox here on the first run means the ping task's first pass already sees the
  // ping list.
  H_DATABASE_bUpdateEverythingU32(ID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  // The windows are marked set up, and SEMA_TNHIST_WAIT is signalled for whoever waits on this
  // task.
  gbSonarWindowsSetup.store(TRUE);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  // Polls every 5 until all three entries exist.
  while (!H_DATABASE_bFetch(ID_TVUE, nullptr, nullptr, nullptr) ||
         !H_DATABASE_bFetch(ID_TPNG, nullptr, nullptr, nullptr) ||
         !H_DATABASE_bFetch(ID_TSNR, nullptr, nullptr, nullptr)) {
    L_CLOCK_Sleep(5);
  }
  H_DATABASE_bUpdateValueBoolean(ID_ICCV, TRUE, P_NORMAL);
  // The flasher is set up from the stored mode; a missing entry counts as open water.
  T_N_HISTORY_vCircularFlasherSetup(readBoolean(DBID_SICE, FALSE));
  for (;;) {
    // The wait list is rebuilt on every pass, so a change of sonar switch, view, cursor or strip
    // state takes effect at the next wait.
    const SEMA sema = L_SEMA_WaitMultiple(waitList());
    // A strip signal only asks for a redraw. Every other signal besides the cursor timer and the
    // mailbox is taken without further action.
    if (sema == SEMA_RTS) {
      redraw();
    } else if (sema == SEMA_TIMER_FLASHER_CURSOR_ON) {
      log_me("[%d]%s: turn off flasher cursor data\n", __LINE__, __func__);
      s_bShowCursorData.store(FALSE);
    } else if (sema == SEMA_MBOX_HISTORY) {
      while (MSGHEADER* pMsg = L_MBOX_Receive(M_HISTORY)) handleMessage(pMsg);
    }
  }
}

// Only the bottom-tracking setter takes RES_S_INFO. The others store into atomics.
void T_N_HISTORY_vSetCursorActiveFlag(BOOLEAN bActive) { s_bCursorActive.store(bActive); }
BOOLEAN T_N_HISTORY_bCursorActive() { return s_bCursorActive.load(); }
void T_N_HISTORY_vSetIceModeFlag(BOOLEAN bIce) { s_bFlasherICEOn.store(bIce); }
void T_N_HISTORY_vSetDrawDepthLine(BOOLEAN bOn) { s_bDrawDepthLine.store(bOn); }
// Takes RES_S_INFO before storing the bottom-tracking flag.
void T_N_HISTORY_vSetTrackBottomZoom(BOOLEAN bTrack) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  s_bTrackBottomZoom = bTrack;
}
