#pragma once
// The transducer table's rows that every transducer has, in table order: the
// rows a switch removes and registers before a transducer's own.
#include <string>
#include <vector>

inline const std::vector<std::string> SONAR_TEST_kEveryTransducerRows = {
    "vView2D",
    "vView2DZoom",
    "vViewMegaDigits",
    "vViewCircularFlasher",
    "vMenuFrequencyLabel",
    "vViewOverlayCombo",
    "vMenuSensitivity",
    "vMenuChartSpeed",
    "vMenuFishAlarm",
    "vMenuDepthAlarm",
    "vMenuFishSensitivity",
    "vMenuFishId",
    "vMenuBottomView",
    "vMenuSurfaceClutter",
    "vMenuRTSWindow",
    "vMenuDepthLines",
    "vMenuWaterType",
    "vMenuDepthOffset",
    "vMenu200kHzFrequency",
    "vMenuLFFrequency",
    "vMenuZoomWidthWindow",
    "vMenuSuperUserExtras",
    "vMenu2DSonarColors",
    "vMenuColorIntensityBar",
    "vMenuBottomLockZoom",
    "vMenuDebugDepthLine",
};
