// The transducer module.
#include "sonarview/s_transducer.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "core/h_database.h"
#include "core/state.h"
#include "graphics/icon_data.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "lang/lang.h"
#include "sonarview/s_sonarmenus.h"
#include "ui/u_menu.h"

namespace {

constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSTD = H_DBIDS_Id("SSTD");
// Read by S_TRANSDUCER_u32LFBeamFrequencyHertz as a whole number of kHz.
constexpr FOURCHARID ID_CSFL = H_DBIDS_Id("CSFL");
// Setting that the cone-angle hot menu edits; its values are those of s_au32ConeAngleValues.
constexpr FOURCHARID ID_SICA = H_DBIDS_Id("SICA");

// Value returned by S_TRANSDUCER_fMaximumDepthRangeMetres until a lower-range menu function calls
// S_TRANSDUCER_vSetMaximumDepthRangeMetres.
constexpr float INITIAL_MAXIMUM_RANGE_METRES = 200.0f;
// Bits 0 and 1, so the mask is 3, the same mask as transducer 1's row;
// S_TRANSDUCER_u8GetTransducerByCapability relies on this to answer 3 with DEFAULT_TRANSDUCER
// directly.
constexpr U32 MODEL_BEAMS = TRANSDUCER_BEAM_2D_200 | TRANSDUCER_BEAM_2D_83;
constexpr U32 DEFAULT_TRANSDUCER = 1;
// Only transducer 27 has table rows for vMenuConeAngleSelect, and only with it selected does item
// 0 of S_TRANSDUCER_vUpdateICEMenus register the cone-angle menu.
constexpr U32 TRANSDUCER_WITH_CONE_ANGLE = 27;
// The ping task registers "CSFL"; before it has, the unit's own low beam.
constexpr U32 DEFAULT_LOW_FREQUENCY_KHZ = 83;
// A detected id that stands for no transducer.
constexpr U32 NO_DETECTED_TRANSDUCER = 0xFFFFFFFF;

// The switch writes the current id under RES_TRANSDUCER; every sonar
// thread reads it.
std::atomic<U8> s_u8CurrentSelectedTransducer{0};
// Atomic, so the depth range can be read without RES_TRANSDUCER while the lower-range menu
// functions rewrite it during a switch.
std::atomic<float> s_fMaximumDepthRangeMetres{INITIAL_MAXIMUM_RANGE_METRES};

// Paired by index with s_au32ConeAngleValues: the first choice stores 0, the second 1 and the
// third 2; both arrays must keep three entries, the count passed at registration.
const LANGUAGE_TEXT s_apConeAngleChoices[] = {Cone_Angle_15_21, Cone_Angle_21, Cone_Angle_15};
const U32 s_au32ConeAngleValues[] = {0, 1, 2};

// Seeds the result with the default, so the caller gets the default whenever the fetch does not
// write the value; the fetch's own success flag is dropped.
U32 fetchU32(FOURCHARID id, U32 u32Default) {
  U32 u32Value = u32Default;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  return u32Value;
}

// In demonstration mode the menus follow a transducer only once one has
// been detected.
bool demonstrationWithoutTransducer() {
  // An unreadable "CCST" counts as normal run, so the demonstration check still goes on.
  const U32 u32State = fetchU32(DBID_CCST, STATE_NORMAL_RUN);
  // Outside normal run and start-up the menus always follow the request, demonstration or not.
  if (u32State != STATE_NORMAL_RUN && u32State != STATE_STARTUP) {
    return false;
  }
  BOOLEAN bDemonstration = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SDEN, &bDemonstration, nullptr, nullptr);
  if (bDemonstration == FALSE) {
    return false;
  }
  U32 u32Detected = 0;
  BOOLEAN bValid = FALSE;
  // An unreadable or invalid "ITXD" counts as nothing detected, so the switch is held back.
  if (!H_DATABASE_bFetchU32(DBID_ITXD, &u32Detected, &bValid, nullptr) || bValid == FALSE) {
    return true;
  }
  return u32Detected == NO_DETECTED_TRANSDUCER || u32Detected == 0;
}

// The first switch away from no transducer brings the tab, the express
// menus of every 2-D pane and the imaging frequency menus.
void setUpSonarMenus(U8 u8Requested) {
  // The tab is registered before the express menus of the 20 panes and before the frequency menus,
  // which receive the requested id as their transducer.
  U_MENU_bRegisterTab(Sonar, SONAR_TAB_PRIORITY, &SonarTab_icon, M_BASIC);
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    U_MENU_bRegisterExpressMenu(pane.eView, pane.eSplit);
  }
  vMenuKWFrequency(u8Requested);
  vMenuFVFrequency(u8Requested);
}

// Calls every row that applies to the transducer (and the rows for all).
// The disable pass reads the current id before each row, as a row may be
// the one that changes it.
void callRows(BOOLEAN bEnable, U8 u8Requested) {
  // Rows are called in table order, so the TRANSDUCER_ANY rows run before the rows of a given id;
  // e.g. switching from 1 to 7 removes the 26 shared rows and then 1's seven rows, then registers
  // the 26 shared rows again followed by 7's three.
  for (const TRANSDUCER_EVENT& row : TransducerDataBase) {
    const U8 u8Id = bEnable != FALSE ? u8Requested : s_u8CurrentSelectedTransducer.load();
    if (row.u8TransducerId == u8Id || row.u8TransducerId == TRANSDUCER_ANY) {
      row.pvfEnableDisable(bEnable);
    }
  }
}

// An unreadable "SSTS" gives false whatever the list holds.
bool selectedTransducerIn(std::initializer_list<U32> ids) {
  U32 u32Selected = 0;
  if (!H_DATABASE_bFetchU32(ID_SSTS, &u32Selected, nullptr, nullptr)) {
    return false;
  }
  return std::find(ids.begin(), ids.end(), u32Selected) != ids.end();
}

// Searches by the row's id rather than by index, because id 25 has no row: from id 26 on the index
// is one less than the id (26 sits at index 25).
const TRANSDUCER_SPECIFICS* findSpecifics(U8 u8Transducer) {
  for (const TRANSDUCER_SPECIFICS& row : s_sTransducerSpecifics) {
    if (row.u8TransducerID == u8Transducer) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

// --- tables --------------------------------------------------------------------

const TRANSDUCER_EVENT TransducerDataBase[TRANSDUCER_DATABASE_ROWS] = {
    // Every transducer.
    {255, vView2D},
    {255, vView2DZoom},
    {255, vViewMegaDigits},
    {255, vViewCircularFlasher},
    {255, vMenuFrequencyLabel},
    {255, vViewOverlayCombo},
    {255, vMenuSensitivity},
    {255, vMenuChartSpeed},
    {255, vMenuFishAlarm},
    {255, vMenuDepthAlarm},
    {255, vMenuFishSensitivity},
    {255, vMenuFishId},
    {255, vMenuBottomView},
    {255, vMenuSurfaceClutter},
    {255, vMenuRTSWindow},
    {255, vMenuDepthLines},
    {255, vMenuWaterType},
    {255, vMenuDepthOffset},
    {255, vMenu200kHzFrequency},
    {255, vMenuLFFrequency},
    {255, vMenuZoomWidthWindow},
    {255, vMenuSuperUserExtras},
    {255, vMenu2DSonarColors},
    {255, vMenuColorIntensityBar},
    {255, vMenuBottomLockZoom},
    {255, vMenuDebugDepthLine},
    // 7
    {7, vMenuLowerRange1000ft},
    {7, vMenuUpperRange1000ft},
    {7, vMenuNoiseFilter},
    // 1
    {1, vViewDualBeamScreen},
    {1, vMenuBeam83kHzSelect},
    {1, vMenu83kHzSensitivity},
    {1, vSetLFBeam83kHz},
    {1, vMenuLowerRange1500ft},
    {1, vMenuUpperRange1500ft},
    {1, vMenuNoiseFilter},
    // 29
    {29, vMenuDisplaySpectrumSelect},
    {29, vMenuLowerRange1000ft},
    {29, vMenuUpperRange1000ft},
    {29, vMenuNoiseFilter},
    // 27
    {27, vMenuConeAngleSelect},
    {27, vMenuInterferenceRejection},
    {27, vMenuLowerRange1500ft},
    {27, vMenuUpperRange1500ft},
    {27, vMenuNoiseFilter},
    // 24
    {24, vViewDualBeamScreen},
    {24, vMenuBeam83kHzSelect},
    {24, vMenu83kHzSensitivity},
    {24, vSetLFBeam83kHz},
    {24, vMenuLowerRange1500ft},
    {24, vMenuUpperRange1500ft},
    {24, vMenuNoiseFilter},
    // 20
    {20, vSetLFBeam83kHz},
    {20, vMenuLowerRange1500ft},
    {20, vMenuUpperRange1500ft},
    {20, vMenuNoiseFilter},
    // 21
    {21, vMenuLowerRange1500ft},
    {21, vMenuUpperRange1500ft},
    {21, vMenuNoiseFilter},
    // 11
    {11, vViewDualBeamScreen},
    {11, vMenuBeam83kHzSelect},
    {11, vMenu83kHzSensitivity},
    {11, vSetLFBeam83kHz},
    {11, vMenuLowerRange240ft},
    {11, vMenuUpperRange240ft},
    // 4
    {4, vViewDualBeamScreen},
    {4, vMenuBeam50kHzSelect},
    {4, vMenu50kHzSensitivity},
    {4, vSetLFBeam50kHz},
    {4, vMenuLowerRange1500ft},
    {4, vMenuUpperRange1500ft},
    {4, vMenuNoiseFilter},
    // 8
    {8, vViewDualBeamScreen},
    {8, vMenuBeam50kHzSelect},
    {8, vMenu50kHzSensitivity},
    {8, vSetLFBeam50kHz},
    {8, vMenuLowerRange1500ft},
    {8, vMenuUpperRange1500ft},
    {8, vMenuNoiseFilter},
    // 2
    {2, vViewDualBeamScreen},
    {2, vMenuBeam83kHzSelect},
    {2, vMenu83kHzSensitivity},
    {2, vSetLFBeam83kHz},
    {2, vMenuLowerRange1500ft},
    {2, vMenuUpperRange1500ft},
    {2, vMenuNoiseFilter},
    // 3
    {3, vSetLFBeamNone},
    {3, vMenuNoiseFilter},
    // 15
    {15, vViewDualBeamScreen},
    {15, vMenuBeam200kHzSelect},
    {15, vMenuLowerRange1500ft},
    {15, vMenuUpperRange1500ft},
    {15, vMenuNoiseFilter},
    // 17
    {17, vViewDualBeamScreen},
    {17, vMenuBeam200kHzSelect},
    {17, vMenuLowerRange1500ft},
    {17, vMenuUpperRange1500ft},
    {17, vMenuNoiseFilter},
    // 18
    {18, vViewDualBeamScreen},
    {18, vMenuBeam200kHzSelect},
    {18, vMenuLowerRange1500ft},
    {18, vMenuUpperRange1500ft},
    {18, vMenuNoiseFilter},
    // 28
    {28, vMenuDisplaySpectrumSelect},
    {28, vMenuLowerRange1000ft},
    {28, vMenuUpperRange1000ft},
    {28, vMenuNoiseFilter},
    // 30
    {30, vMenuDisplaySpectrumSelect},
    {30, vMenuLowerRange1000ft},
    {30, vMenuUpperRange1000ft},
    {30, vMenuNoiseFilter},
    // 35
    {35, vMenuDisplaySpectrumSelect},
    {35, vMenuLowerRange1000ft},
    {35, vMenuUpperRange1000ft},
    {35, vMenuNoiseFilter},
    // 33
    {33, vMenuDisplaySpectrumSelect},
    {33, vMenuLowerRange1000ft},
    {33, vMenuUpperRange1000ft},
    {33, vMenuNoiseFilter},
};

namespace {
// Bit n of a beam mask; B(0) | B(1) is 3.
constexpr U32 B(unsigned n) { return 1u << n; }
}  // namespace

// Ids 0 and 32 carry an empty mask and so never match a nonzero capability; a missing id (25,
// above 35) yields mask 0 and the "Unknown" name through findSpecifics.
const TRANSDUCER_SPECIFICS s_sTransducerSpecifics[TRANSDUCER_SPECIFICS_ROWS] = {
    {0, "", Unknown, 0},
    {1, "200/83", Transducer_1, B(0) | B(1)},
    {2, "200 455", Transducer_2, B(0) | B(1) | B(8)},
    {3, "200/83 455", Transducer_3, B(0) | B(1) | B(9)},
    {4, "200/50", Transducer_4, B(0) | B(2)},
    {5, "200/50 262/455", Transducer_5, B(0) | B(2) | B(10) | B(12)},
    {6, "83 455", Transducer_6, B(1) | B(16)},
    {7, "200", Transducer_7, B(0)},
    {8, "200/50", Transducer_8, B(0) | B(2)},
    {9, "200/83 455", Transducer_9, B(0) | B(1) | B(10)},
    {10, "200/83 455/800", Transducer_10, B(0) | B(1) | B(10) | B(11)},
    {11, "200/83", Transducer_11, B(0) | B(1)},
    {12, "200/83", Unknown, B(0) | B(1)},
    {13, "200/83", Unknown, B(0) | B(1)},
    {14, "200/50", Unknown, B(0) | B(2)},
    {15, "455/200 800/455", Transducer_15, B(0) | B(3) | B(20) | B(21)},
    {16, "455/800", Transducer_16, B(24) | B(25)},
    {17, "83/200 800/455", Transducer_17, B(0) | B(1) | B(20) | B(21)},
    {18, "50/200 800/455", Transducer_18, B(0) | B(2) | B(20) | B(21)},
    {19, "40-60", Transducer_19, B(2)},
    {20, "70-90", Transducer_20, B(1)},
    {21, "190-210", Transducer_21, B(0)},
    {22, "40-60 190-210", Transducer_22, B(0) | B(2)},
    {23, "40-60 70-90", Transducer_23, B(1) | B(2)},
    {24, "70-90 190-210", Transducer_24, B(0) | B(1)},
    {26, "200/83 455/800/1210", Transducer_26, B(0) | B(1) | B(10) | B(11) | B(13) | B(20) | B(21) | B(22)},
    {27, "140-240", Transducer_27, B(0)},
    {28, "140-240 1210/800/455", Transducer_28, B(0) | B(20) | B(21) | B(22)},
    {29, "140-240", Transducer_29, B(0)},
    {30, "140-240 1210/800/455", Transducer_30, B(0) | B(20) | B(21) | B(22)},
    {31, "140-240 455/800/1210", Transducer_31, B(0) | B(10) | B(11) | B(13) | B(20) | B(21) | B(22)},
    {32, "", Unknown, 0},
    {33, "140-240 1210/455", Transducer_33, B(0) | B(21) | B(22)},
    {34, "140-240 1210/455", Transducer_34, B(0) | B(10) | B(13)},
    {35, "140-240 1210/800/455", Transducer_35, B(0) | B(20) | B(21) | B(22)},
};

// Each entry pairs a view with the split pane it fills; the express menus and the cone-angle menu
// are registered over these entries in this order.
const VIEW_AND_SPLIT All2DViews[ALL_2D_VIEWS] = {
    {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW},
    {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW},
    {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW},
    {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW},
    {SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_ZOOM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_SIDEVIEW_AND_DOWN, SPLIT_FULL_WINDOW},
    {MEGA_DIGIT_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {MEGA_DIGIT_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_DUAL_BEAM_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW},
    {SONAR_SIDESCAN_PLUS_2D_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {SONAR_3D_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
    {FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW},
};

// --- switching -----------------------------------------------------------------

void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer) {
  // Held from the demonstration check to the final store, so a second switch sees only the id this
  // one leaves behind.
  const L_MUTEX_Guard guard(RES_TRANSDUCER);
  if (demonstrationWithoutTransducer()) {
    return;
  }
  // Also makes a request for 0 before any transducer has been chosen do nothing at all.
  if (u8RequestedTransducer == s_u8CurrentSelectedTransducer.load()) {
    return;
  }
  if (u8RequestedTransducer == 0) {
    // Only the tab is removed here; the disable pass below then removes the rows of the leaving
    // id, and no enable pass follows.
    U_MENU_bUnregisterTab(Sonar);
  } else if (s_u8CurrentSelectedTransducer.load() == 0) {
    // With the requested id stored first, the disable pass calls that id's rows with FALSE (plus
    // the shared rows) instead of looking for rows of id 0, of which there are none; removing what
    // is not registered is harmless.
    s_u8CurrentSelectedTransducer.store(u8RequestedTransducer);
    setUpSonarMenus(u8RequestedTransducer);
  }
  // During this pass the current id is still the leaving one unless the line above replaced it.
  callRows(FALSE, u8RequestedTransducer);
  if (u8RequestedTransducer != 0) {
    callRows(TRUE, u8RequestedTransducer);
  }
  // Stored last, so a reader of the current id sees the leaving one until both passes have
  // finished.
  s_u8CurrentSelectedTransducer.store(u8RequestedTransducer);
}

U8 S_TRANSDUCER_u8CurrentTransducer() { return s_u8CurrentSelectedTransducer.load(); }

void S_TRANSDUCER_vSet2DTransducer(U8 u8Transducer) { s_u8CurrentSelectedTransducer.store(u8Transducer); }

// Called by the lower-range menu functions, under RES_TRANSDUCER when a switch is the caller.
void S_TRANSDUCER_vSetMaximumDepthRangeMetres(float fMetres) { s_fMaximumDepthRangeMetres.store(fMetres); }

// --- queries -------------------------------------------------------------------

float S_TRANSDUCER_fMaximumDepthRangeMetres() { return s_fMaximumDepthRangeMetres.load(); }

// E.g. "CSFL" holding 50 gives 50,000 Hz; when it cannot be read, 83 gives 83,000.
U32 S_TRANSDUCER_u32LFBeamFrequencyHertz() { return fetchU32(ID_CSFL, DEFAULT_LOW_FREQUENCY_KHZ) * 1000; }

U32 S_TRANSDUCER_u32GetDefaultTransducer() { return DEFAULT_TRANSDUCER; }

// "SSTS" decides first: when it cannot be read the answer is TRUE without looking at "SSTD".
BOOLEAN S_TRANSDUCER_bIsDefaultTransducer() {
  U32 u32Selected = 0;
  if (!H_DATABASE_bFetchU32(ID_SSTS, &u32Selected, nullptr, nullptr)) {
    return TRUE;
  }
  return u32Selected == fetchU32(ID_SSTD, DEFAULT_TRANSDUCER) ? TRUE : FALSE;
}

BOOLEAN S_TRANSDUCER_bIsFlankview() {
  // 26 and 31 appear in both this list and the keel-view list, so both queries are TRUE for them.
  return selectedTransducerIn({5, 9, 10, 16, 25, 26, 31, 34}) ? TRUE : FALSE;
}

BOOLEAN S_TRANSDUCER_bIsKeelview() {
  return selectedTransducerIn({15, 17, 18, 26, 28, 30, 31, 33, 35}) ? TRUE : FALSE;
}

U32 S_TRANSDUCER_u32GetBeamsForTransducer(U8 u8Transducer) {
  // Every bit of the row's mask, with no restriction by source.
  const TRANSDUCER_SPECIFICS* pRow = findSpecifics(u8Transducer);
  return pRow != nullptr ? pRow->u32BeamsSupported : 0;
}

U32 S_TRANSDUCER_u32GetBeamsForTransducerAndSource(U8 u8Transducer, U16 u16Source) {
  // E.g. transducer 10 (mask B0|B1|B10|B11): source 2-D gives 3, FV gives B10|B11 = 3072, KW gives
  // 0; temperature, GPS and the other non-sonar sources take the default and get all four bits.
  const U32 u32Mask = S_TRANSDUCER_u32GetBeamsForTransducer(u8Transducer);
  // Transducer 2's one imaging beam serves both imaging sources.
  const bool bSharedImaging = u8Transducer == 2;
  switch (u16Source) {
    case SONAR_SOURCE_2D:
      return u32Mask & (TRANSDUCER_BEAM_2D_200 | TRANSDUCER_BEAM_2D_83 | TRANSDUCER_BEAM_2D_50 |
                        TRANSDUCER_BEAM_2D_455);
    case SONAR_SOURCE_KW:
      return u32Mask & (bSharedImaging ? TRANSDUCER_BEAM_455_IMAGING_2 : TRANSDUCER_BEAMS_DOWN);
    case SONAR_SOURCE_FV:
      return u32Mask & (bSharedImaging ? TRANSDUCER_BEAM_455_IMAGING_2 : TRANSDUCER_BEAMS_SIDE);
    case SONAR_SOURCE_ORBIVIEW:
      return u32Mask & TRANSDUCER_BEAM_ROTATING_455;
    case SONAR_SOURCE_CHIRP:
      return u32Mask & TRANSDUCER_BEAMS_CHIRP_2D;
    case SONAR_SOURCE_CHIRP_KW:
      return u32Mask & TRANSDUCER_BEAMS_CHIRP_DOWN;
    case SONAR_SOURCE_CHIRP_FV:
      return u32Mask & TRANSDUCER_BEAMS_CHIRP_SIDE;
    default:
      return u32Mask;
  }
}

U32 S_TRANSDUCER_u32GetBeamsToDisplay(U8 u8Transducer) {
  // E.g. transducer 4 (B0|B2 = 5) gives 1, as its 50 kHz beam is dropped; transducer 16 gives 0.
  return S_TRANSDUCER_u32GetBeamsForTransducer(u8Transducer) &
         (TRANSDUCER_BEAM_2D_200 | TRANSDUCER_BEAM_2D_83);
}

LANGUAGE_TEXT S_TRANSDUCER_pasGetTransducerName(U8 u8Transducer) {
  const TRANSDUCER_SPECIFICS* pRow = findSpecifics(u8Transducer);
  // The row's display name, which is itself "Unknown" for ids 0, 12, 13, 14 and 32.
  return pRow != nullptr ? pRow->pString : Unknown;
}

U32 S_TRANSDUCER_u32GetBeamsSupportedByModel() { return MODEL_BEAMS; }

// The same mask as S_TRANSDUCER_u32GetBeamsSupportedByModel: the model drives every beam it
// supports.
U32 S_TRANSDUCER_u32GetLocalBeamsSupportedByModel() { return MODEL_BEAMS; }

BOOLEAN S_TRANSDUCER_bZentheImagingSupportedByModel() { return FALSE; }

BOOLEAN S_TRANSDUCER_bIsSupportedTransducer(U8 u8Transducer) {
  // Compares against DEFAULT_TRANSDUCER, so only id 1 counts as supported regardless of the table.
  const BOOLEAN bSupported = u8Transducer == DEFAULT_TRANSDUCER ? TRUE : FALSE;
  log_me("[%d]%s: transducer %u is %s", __LINE__, __func__, static_cast<unsigned>(u8Transducer),
         bSupported != FALSE ? "supported" : "not supported");
  return bSupported;
}

// Only an exact mask match counts: a capability of 1 returns 7 (the first row with B0 alone), 5
// returns 4 ahead of 8 and 14, and a mask with an extra bit matches nothing and gives 0.
U8 S_TRANSDUCER_u8GetTransducerByCapability(U32 u32Capability) {
  // Answers 3 with transducer 1 even though ids 11, 12, 13 and 24 share that mask.
  if (u32Capability == MODEL_BEAMS) {
    return DEFAULT_TRANSDUCER;
  }
  // From the third row on: the first, id 0, carries no beams and never
  // answers a capability.
  for (U32 i = 2; i < TRANSDUCER_SPECIFICS_ROWS; ++i) {
    if (s_sTransducerSpecifics[i].u32BeamsSupported == u32Capability) {
      return s_sTransducerSpecifics[i].u8TransducerID;
    }
  }
  return 0;
}

// --- menu hooks ----------------------------------------------------------------

void S_TRANSDUCER_vUpdateICEMenus(U32 u32Item, BOOLEAN bOn, U32 u32Param) {
  if (u32Item == 0) {
    // An unreadable "SSTS" counts as 0, so turning on needs transducer 27 selected; turning off
    // removes the menu whatever is selected.
    if (bOn != FALSE && fetchU32(ID_SSTS, 0) != TRANSDUCER_WITH_CONE_ANGLE) {
      return;
    }
    for (const VIEW_AND_SPLIT& pane : All2DViews) {
      if (bOn != FALSE) {
        // One hot selector per pane for all 20 entries of All2DViews, each editing "SICA" with the
        // three choices.
        U_MENU_bRegisterHotSelectorMenu(Cone_Angle, nullptr, MENU_CONE_ANGLE, ID_SICA, 3,
                                        s_apConeAngleChoices, s_au32ConeAngleValues, M_BASIC, pane.eView,
                                        pane.eSplit);
      } else {
        U_MENU_bUnregisterHotMenuItem(Cone_Angle, pane.eView, pane.eSplit);
      }
    }
  } else if (u32Item == 1) {
    // Only traced; item 1 registers and removes nothing.
    log_me("[%d]%s: call vMenuChirpConfig(%d,%d)", __LINE__, __func__, static_cast<int>(bOn),
           static_cast<int>(u32Param));
  }
}

// Forwards to the same function as the vMenu2DSonarColors row of the switching table, outside any
// switch and without RES_TRANSDUCER.
void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN bOn) { vMenu2DSonarColors(bOn); }

// These four accept their arguments and do nothing.
void S_TRANSDUCER_vCompositeEnable(U8 /*u8Transducer*/, U32 /*u32Element*/) {}
void S_TRANSDUCER_v2DEnable(U8 /*u8Transducer*/) {}
void S_TRANSDUCER_vOrbiviewEnable(U8 /*u8Transducer*/) {}
void S_TRANSDUCER_vImagingEnable(U8 /*u8Transducer*/, NET_SOURCE_TYPE /*eSource*/) {}
