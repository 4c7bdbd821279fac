// The sonar menus and view registrations switched by the transducer table.
#include "sonarview/s_sonarmenus.h"

#include <mutex>

namespace {

// Calls are recorded from the sonar history, ping and view tasks.
std::mutex& s_callGuard = *new std::mutex;
std::vector<SONAR_MENU_CALL>& s_calls = *new std::vector<SONAR_MENU_CALL>;

void record(const char* zName, U32 u32Argument) {
  const std::lock_guard<std::mutex> lock(s_callGuard);
  s_calls.push_back({zName, u32Argument});
}

// The deepest range each lower-range variant allows, and the range left
// once its menus are removed.
constexpr float RANGE_240FT_METRES = 75.0f;
constexpr float RANGE_1000FT_METRES = 330.0f;
constexpr float RANGE_1500FT_METRES = 500.0f;
constexpr float RANGE_REMOVED_METRES = 100.0f;

void lowerRange(const char* zName, BOOLEAN bEnable, float fMetres) {
  S_TRANSDUCER_vSetMaximumDepthRangeMetres(bEnable != FALSE ? fMetres : RANGE_REMOVED_METRES);
  record(zName, bEnable);
}

}  // namespace

std::vector<SONAR_MENU_CALL> S_SONARMENUS_TakeCalls() {
  const std::lock_guard<std::mutex> lock(s_callGuard);
  std::vector<SONAR_MENU_CALL> calls;
  calls.swap(s_calls);
  return calls;
}

void vView2D(BOOLEAN bEnable) { record(__func__, bEnable); }
void vView2DZoom(BOOLEAN bEnable) { record(__func__, bEnable); }
void vViewMegaDigits(BOOLEAN bEnable) { record(__func__, bEnable); }
void vViewCircularFlasher(BOOLEAN bEnable) { record(__func__, bEnable); }
void vViewDualBeamScreen(BOOLEAN bEnable) { record(__func__, bEnable); }
void vViewOverlayCombo(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuFrequencyLabel(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuSensitivity(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuChartSpeed(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuFishAlarm(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuDepthAlarm(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuFishSensitivity(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuFishId(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuBottomView(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuSurfaceClutter(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuRTSWindow(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuDepthLines(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuWaterType(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuDepthOffset(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenu200kHzFrequency(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuLFFrequency(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuZoomWidthWindow(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuSuperUserExtras(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenu2DSonarColors(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuColorIntensityBar(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuBottomLockZoom(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuDebugDepthLine(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuNoiseFilter(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuDisplaySpectrumSelect(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuConeAngleSelect(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuInterferenceRejection(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuUpperRange240ft(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuUpperRange1000ft(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuUpperRange1500ft(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuBeam50kHzSelect(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuBeam83kHzSelect(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenuBeam200kHzSelect(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenu50kHzSensitivity(BOOLEAN bEnable) { record(__func__, bEnable); }
void vMenu83kHzSensitivity(BOOLEAN bEnable) { record(__func__, bEnable); }
void vSetLFBeamNone(BOOLEAN bEnable) { record(__func__, bEnable); }
void vSetLFBeam50kHz(BOOLEAN bEnable) { record(__func__, bEnable); }
void vSetLFBeam83kHz(BOOLEAN bEnable) { record(__func__, bEnable); }

void vMenuLowerRange240ft(BOOLEAN bEnable) { lowerRange(__func__, bEnable, RANGE_240FT_METRES); }
void vMenuLowerRange1000ft(BOOLEAN bEnable) { lowerRange(__func__, bEnable, RANGE_1000FT_METRES); }
void vMenuLowerRange1500ft(BOOLEAN bEnable) { lowerRange(__func__, bEnable, RANGE_1500FT_METRES); }

void vMenuKWFrequency(U32 u32Transducer) { record(__func__, u32Transducer); }
void vMenuFVFrequency(U32 u32Transducer) { record(__func__, u32Transducer); }
