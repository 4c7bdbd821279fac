// The sonar menus and sonar view registrations that the transducer table
// switches: each takes TRUE to register its items or views and FALSE to
// remove them (the imaging frequency menus take a transducer id).
//
// The items edit settings through the menu task and the views are
// registered with the view task, both by fire-and-forget requests; a
// removal of what is not registered is harmless. Conditions ("SICE",
// "SMSU", "SSTS", "SSBL") are read afresh on every call, a setting that
// cannot be read counting as FALSE or 0. The lower-range functions also set
// the deepest range that may be pinged (75, 330 or 500 m while enabled, 100
// after removal). Every call of a switching-table function is recorded
// (name and argument) for the tests.
#pragma once

#include <string>
#include <vector>

#include "kernel/l_types.h"

void vView2D(BOOLEAN bEnable);
void vView2DZoom(BOOLEAN bEnable);
void vViewMegaDigits(BOOLEAN bEnable);
void vViewCircularFlasher(BOOLEAN bEnable);
void vViewDualBeamScreen(BOOLEAN bEnable);
void vViewOverlayCombo(BOOLEAN bEnable);
void vMenuFrequencyLabel(BOOLEAN bEnable);
void vMenuSensitivity(BOOLEAN bEnable);
void vMenuChartSpeed(BOOLEAN bEnable);
void vMenuFishAlarm(BOOLEAN bEnable);
void vMenuDepthAlarm(BOOLEAN bEnable);
void vMenuFishSensitivity(BOOLEAN bEnable);
void vMenuFishId(BOOLEAN bEnable);
void vMenuBottomView(BOOLEAN bEnable);
void vMenuSurfaceClutter(BOOLEAN bEnable);
void vMenuRTSWindow(BOOLEAN bEnable);
void vMenuDepthLines(BOOLEAN bEnable);
void vMenuWaterType(BOOLEAN bEnable);
void vMenuDepthOffset(BOOLEAN bEnable);
void vMenu200kHzFrequency(BOOLEAN bEnable);
void vMenuLFFrequency(BOOLEAN bEnable);
void vMenuZoomWidthWindow(BOOLEAN bEnable);
void vMenuSuperUserExtras(BOOLEAN bEnable);
void vMenu2DSonarColors(BOOLEAN bEnable);
void vMenuColorIntensityBar(BOOLEAN bEnable);
void vMenuBottomLockZoom(BOOLEAN bEnable);
void vMenuDebugDepthLine(BOOLEAN bEnable);
void vMenuNoiseFilter(BOOLEAN bEnable);
void vMenuDisplaySpectrumSelect(BOOLEAN bEnable);
void vMenuConeAngleSelect(BOOLEAN bEnable);
void vMenuInterferenceRejection(BOOLEAN bEnable);
void vMenuUpperRange240ft(BOOLEAN bEnable);
void vMenuUpperRange1000ft(BOOLEAN bEnable);
void vMenuUpperRange1500ft(BOOLEAN bEnable);
void vMenuLowerRange240ft(BOOLEAN bEnable);
void vMenuLowerRange1000ft(BOOLEAN bEnable);
void vMenuLowerRange1500ft(BOOLEAN bEnable);
void vMenuBeam50kHzSelect(BOOLEAN bEnable);
void vMenuBeam83kHzSelect(BOOLEAN bEnable);
void vMenuBeam200kHzSelect(BOOLEAN bEnable);
void vMenu50kHzSensitivity(BOOLEAN bEnable);
void vMenu83kHzSensitivity(BOOLEAN bEnable);
void vSetLFBeamNone(BOOLEAN bEnable);
void vSetLFBeam50kHz(BOOLEAN bEnable);
void vSetLFBeam83kHz(BOOLEAN bEnable);

// The imaging frequency menus of a transducer (down-looking and
// side-looking), set up on the first switch away from no transducer.
void vMenuKWFrequency(U32 u32Transducer);
void vMenuFVFrequency(U32 u32Transducer);

// Nothing in the unit calls these: the side-imaging background pinging
// item is only removed; the jigging item follows the 2-D and side-imaging
// transducer ids ("YST1", "YST3") on all 2-D views.
void vMenuImagingAutoPingOff(BOOLEAN bEnable);
void vMenuJigging(U32 u32Transducer2D, U32 u32TransducerFV);

// Sets the deepest range that may be pinged (the lower-range menus).
void S_TRANSDUCER_vSetMaximumDepthRangeMetres(float fMetres);

// --- test hooks ----------------------------------------------------------------

// One recorded call: the function's name and its argument.
struct SONAR_MENU_CALL {
  std::string sName;
  U32 u32Argument;
  bool operator==(const SONAR_MENU_CALL&) const = default;
};

// Takes the calls recorded since the last take, oldest first.
std::vector<SONAR_MENU_CALL> S_SONARMENUS_TakeCalls();
