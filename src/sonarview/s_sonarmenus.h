// The sonar menus and sonar view registrations that the transducer table
// switches: each takes TRUE to register its items or views and FALSE to
// remove them (the imaging frequency menus take a transducer id).
//
// What stands here until the menus come: each function records its call
// (name and argument) for the tests; the lower-range functions already set
// the deepest range that may be pinged (75, 330 or 500 m while enabled, 100
// after removal).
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
