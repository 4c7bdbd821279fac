// The sonar menus and view registrations switched by the transducer table.
#include "sonarview/s_sonarmenus.h"

#include <iterator>
#include <mutex>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "kernel/l_utils.h"
#include "lang/lang.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_flasher.h"
#include "sonarview/t_n_history_render.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace {

// Calls are recorded from the sonar history, ping and view tasks.
std::mutex& s_callGuard = *new std::mutex;
// This vector and the mutex above are allocated once and never freed, so record stays usable while
// other statics are destroyed. Each entry holds the recording function's name and its argument.
std::vector<SONAR_MENU_CALL>& s_calls = *new std::vector<SONAR_MENU_CALL>;

// Appends under s_callGuard. S_SONARMENUS_TakeCalls empties the list under the same lock, so no
// call is lost or returned twice.
void record(const char* zName, U32 u32Argument) {
  const std::lock_guard<std::mutex> lock(s_callGuard);
  s_calls.push_back({zName, u32Argument});
}

// --- settings ----------------------------------------------------------------------

constexpr FOURCHARID ID_SICE = H_DBIDS_Id("SICE");
// "SICE" and "SMSU" are read afresh on each use through ice() and superUser(). "SSTS" and "YST3"
// are read as numbers, and "SSBL", "CSFL" and "SJIG" are shared by several items below.
constexpr FOURCHARID ID_SMSU = H_DBIDS_Id("SMSU");
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSBL = H_DBIDS_Id("SSBL");
constexpr FOURCHARID ID_CSFL = H_DBIDS_Id("CSFL");
constexpr FOURCHARID ID_SJIG = H_DBIDS_Id("SJIG");
constexpr FOURCHARID ID_YST3 = H_DBIDS_Id("YST3");

// A setting that cannot be read counts as FALSE or 0.
bool readBoolean(FOURCHARID id) {
  BOOLEAN b = FALSE;
  // Any value other than FALSE counts as TRUE.
  return H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr) && b != FALSE;
}

U32 readU32(FOURCHARID id) {
  U32 u = 0;
  return H_DATABASE_bFetchU32(id, &u, nullptr, nullptr) ? u : 0;
}

// Not cached: the fishing mode can change between two menu calls, so each call reads the setting
// again.
bool ice() { return readBoolean(ID_SICE); }
bool superUser() { return readBoolean(ID_SMSU); }

// --- choice lists ------------------------------------------------------------------

const LANGUAGE_TEXT s_apOnOff[] = {Off, On};
// Each value array runs parallel to its text or icon array: choice n stores value n. hotSelector
// and selectorItem take both arrays by reference with one size N, so a length mismatch fails to
// compile.
const U32 s_au32OnOff[] = {FALSE, TRUE};
const LANGUAGE_TEXT s_apNoiseFilter[] = {Off,           Filter_Low,    Filter_Medium,
                                         Filter_High_1, Filter_High_2, Filter_High_3};
const U32 s_au32NoiseFilter[] = {0, 25, 50, 75, 100, 125};
const LANGUAGE_TEXT s_apZoomWidth[] = {Width_Narrow, Width_Medium, Width_Wide};
// Narrow stores 320, Medium 240 and Wide 160.
const U32 s_au32ZoomWidth[] = {320, 240, 160};
const LANGUAGE_TEXT s_apWaterType[] = {Fresh, Salt_Shallow, Salt_Deep};
// Fresh stores 0, Salt_Shallow 2 and Salt_Deep 1, so the stored values do not follow menu order.
const U32 s_au32WaterType[] = {0, 2, 1};
const LANGUAGE_TEXT s_apDepthLines[] = {Off, On};
// On stores 3, not 1.
const U32 s_au32DepthLines[] = {0, 3};
const LANGUAGE_TEXT s_apBottomView[] = {Structure_ID, WhiteLine};
const U32 s_au32BottomView[] = {0, 1};
const LANGUAGE_TEXT s_apDisplaySpectrum[] = {Spectrum_Full, Width_Wide, Width_Narrow};
const U32 s_au32DisplaySpectrum[] = {0, 1, 2};
const LANGUAGE_TEXT s_apInterference[] = {Off, Level_1, Level_2, Level_3, Level_4, Level_5, Level_6};
const U32 s_au32Interference[] = {0, 1, 2, 3, 4, 5, 6};
const LANGUAGE_TEXT s_apRtsWindow[] = {RTS_Mono, Color_Full, Color_AScope, Off};
const U32 s_au32RtsWindow[] = {RTS_STYLE_MONO, RTS_STYLE_FULL_COLOR, RTS_STYLE_COLOR_ASCOPE, RTS_STYLE_OFF};
// The setting holds a float multiplier: the choices store its bit pattern.
const LANGUAGE_TEXT s_apRtsMode[] = {Width_Narrow, Width_Medium, Width_Wide};
const U32 s_au32RtsMode[] = {0x3F800000, 0x3FC00000, 0x40000000};  // 1.0, 1.5, 2.0
const LANGUAGE_TEXT s_apFlasherStyle[] = {Color_Full, Color_AScope};
const U32 s_au32FlasherStyle[] = {0, RTS_STYLE_COLOR_ASCOPE};
const LANGUAGE_TEXT s_apZoomLevel[] = {OneTime, TwoTimes};
const U32 s_au32ZoomLevel[] = {1, 2};
const LANGUAGE_TEXT s_apTransmitPower[] = {Auto, Power_Low, Power_Medium, Power_High};
const U32 s_au32TransmitPower[] = {0, 1, 2, 3};
const LANGUAGE_TEXT s_apBandwidth[] = {Auto, Width_Narrow, Width_Medium, Width_Wide};
// Narrow stores 1, Medium 3 and Wide 2.
const U32 s_au32Bandwidth[] = {0, 1, 3, 2};
const LANGUAGE_TEXT s_apMode2D[] = {Max_Mode, Clear_Mode};
// The Flickvane_2D item stores this choice in "STVG". The grey-scale table reads the same setting,
// where FALSE selects its "Max Mode" clip figures.
const U32 s_au32Mode2D[] = {FALSE, TRUE};
const LANGUAGE_TEXT s_apDisplayFrequency3[] = {EightyThreekHz, TwoHundredkHz, EightyThree_200kHz};
// The combined choice stores 5, not 2.
const U32 s_au32DisplayFrequency3[] = {0, 1, 5};
const LANGUAGE_TEXT s_apDisplayFrequency2[] = {EightyThreekHz, TwoHundredkHz};
const U32 s_au32DisplayFrequency2[] = {0, 1};
const ICON* const s_apFishAlarmIcons[] = {&Off_icon, &LRMSfish_icon, &LRMfish_icon, &LRfish_icon};
const U32 s_au32FishAlarm[] = {0, 1, 2, 3};
// The 2-D palettes, and on the ice units the three flasher palettes before
// them: one list, the 2-D part taken from its fourth entry.
const ICON* const s_apIcePaletteIcons[] = {
    &Flasher_Palette_Thumbnail_1, &Flasher_Palette_Thumbnail_2, &Flasher_Palette_Thumbnail_3,
    &TwoD_Palette_Thumbnail_1,    &TwoD_Palette_Thumbnail_2,    &TwoD_Palette_Thumbnail_3,
    &TwoD_Palette_Thumbnail_4,    &TwoD_Palette_Thumbnail_5,    &TwoD_Palette_Thumbnail_6,
    &TwoD_Palette_Thumbnail_7,    &TwoD_Palette_Thumbnail_8,    &TwoD_Palette_Thumbnail_9,
    &TwoD_Palette_Thumbnail_10,   &TwoD_Palette_Thumbnail_11,   &TwoD_Palette_Thumbnail_12,
    &TwoD_Palette_Thumbnail_13,   &TwoD_Palette_Thumbnail_14,   &TwoD_Palette_Thumbnail_15,
    &TwoD_Palette_Thumbnail_16,   &TwoD_Palette_Thumbnail_17,   &TwoD_Palette_Thumbnail_18,
    &TwoD_Palette_Thumbnail_19};
// Parallel to s_apIcePaletteIcons, 22 entries each. The first three values (20, 21, 22) belong to
// the flasher palettes, so skipping FLASHER_PALETTES entries leaves the 2-D list, which starts
// with value 1.
const U32 s_au32IcePalettes[] = {20, 21, 22, 1,  8, 2,  9,  3,  10, 4,  11,
                                 5,  12, 7,  14, 6, 13, 15, 16, 17, 18, 19};
constexpr U32 FLASHER_PALETTES = 3;
// Taken from the value array, so it counts the flasher palettes too.
constexpr U32 ICE_PALETTES = std::size(s_au32IcePalettes);

// --- limits ------------------------------------------------------------------------

const MENU_LIMITS s_LFFrequencyLimits[] = {{U_NONE, 10, 200, 1}};
const MENU_LIMITS s_200kHzFrequencyLimits[] = {{U_NONE, 50, 400, 1}};
// Each depth array holds one entry per unit plus a U_NONE entry, in the same order as
// s_DepthStepLevels.
const MENU_LIMITS s_DepthOffsetLimits[] = {
    {U_FEET, -10, 10, 0.1f}, {U_METRES, -3, 3, 0.1f}, {U_FATHOMS, -4, 4, 0.1f}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_DepthAlarmLimits[] = {
    {U_FEET, 0, 100, 1}, {U_METRES, 0, 30, 0.5f}, {U_FATHOMS, 0, 50, 0.1f}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_UpperRange240Limits[] = {
    {U_FEET, 0, 230, 1}, {U_METRES, 0, 72, 1}, {U_FATHOMS, 0, 38, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_UpperRange1000Limits[] = {
    {U_FEET, 0, 990, 1}, {U_METRES, 0, 327, 1}, {U_FATHOMS, 0, 168, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_UpperRange1500Limits[] = {
    {U_FEET, 0, 1490, 1}, {U_METRES, 0, 497, 1}, {U_FATHOMS, 0, 248, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_LowerRange240Limits[] = {
    {U_FEET, 1, 240, 1}, {U_METRES, 0, 75, 1}, {U_FATHOMS, 0, 40, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_LowerRange1000Limits[] = {
    {U_FEET, 1, 1000, 1}, {U_METRES, 0, 330, 1}, {U_FATHOMS, 0, 170, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_LowerRange1500Limits[] = {
    {U_FEET, 1, 1500, 1}, {U_METRES, 0, 500, 1}, {U_FATHOMS, 0, 250, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_TransmitCyclesLimits[] = {{U_NONE, 0, 80, 1}};
// The range runs to 256, one above the largest amplitude.
const MENU_LIMITS s_WhiteLineLimits[] = {{U_NONE, 1, 256, 1}};
const MENU_LIMITS s_CutoffLimits[] = {{U_NONE, 1, 255, 1}};
const MENU_LIMITS s_OneToTenLimits[] = {{U_NONE, 1, 10, 1}};
const MENU_LIMITS s_SensitivityLimits[] = {{U_NONE, 1, 20, 1}};
const MENU_LIMITS s_ContrastLimits[] = {{U_NONE, 1, 40, 1}};
const MENU_LIMITS s_RelativeSensitivityLimits[] = {{U_NONE, -10, 10, 1}};
// Parallel to every depth-range limits array.
const MENU_STEP_LEVELS s_DepthStepLevels[] = {
    {U_FEET, 50, 150}, {U_METRES, 15, 45}, {U_FATHOMS, 10, 25}, {U_NONE, 15, 45}};

// One depth-range variant: the deepest range it may ping and its limits.
struct RANGE_VARIANT {
  // Passed to S_TRANSDUCER_vSetMaximumDepthRangeMetres while the lower-range items are registered.
  float fMaximumMetres;
  const MENU_LIMITS* pUpper;
  const MENU_LIMITS* pLower;
};
// Set whenever the lower-range items are removed, whichever variant removes them.
constexpr float RANGE_REMOVED_METRES = 100.0f;
// Each variant pairs its maximum with its own upper and lower limit arrays. The upper and lower
// functions of one size share a variant.
const RANGE_VARIANT s_Range240 = {75.0f, s_UpperRange240Limits, s_LowerRange240Limits};
const RANGE_VARIANT s_Range1000 = {330.0f, s_UpperRange1000Limits, s_LowerRange1000Limits};
const RANGE_VARIANT s_Range1500 = {500.0f, s_UpperRange1500Limits, s_LowerRange1500Limits};

// --- views and panes ---------------------------------------------------------------

bool isPane(const VIEW_AND_SPLIT& pane, LAYER_ID view, SPLIT_WINDOW_TYPE split) {
  return pane.eView == view && pane.eSplit == split;
}

// The zoom pane of view 59, which carries no depth-range items.
bool isZoomFlasherPane(const VIEW_AND_SPLIT& pane) {
  // The right pane of this view carries neither range item, so both range functions skip it when
  // registering and when removing.
  return isPane(pane, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
}

bool carriesUpperRange(const VIEW_AND_SPLIT& pane) {
  // The two zoom views and the zoom-flasher pane carry no upper-range item.
  return pane.eView != SONAR_ZOOM_VIEW_PRIORITY && pane.eView != SONAR_ZOOM_ICE_VIEW_PRIORITY &&
         !isZoomFlasherPane(pane);
}

// The flasher panes: a chart-speed item means nothing there.
bool carriesChartSpeed(const VIEW_AND_SPLIT& pane) {
  // These four panes are exactly the flasher panes vViewCircularFlasher fills with Flasher_Style
  // items.
  return !isPane(pane, SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW) &&
         !isPane(pane, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW) &&
         !isPane(pane, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW) &&
         !isPane(pane, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
}

void removeHot(LANGUAGE_TEXT pName, const VIEW_AND_SPLIT& pane) {
  U_MENU_bUnregisterHotMenuItem(pName, pane.eView, pane.eSplit);
}

void removeHotFromAll2DViews(LANGUAGE_TEXT pName) {
  // Removes the item from every pane in All2DViews, whether or not it was registered there.
  for (const VIEW_AND_SPLIT& pane : All2DViews) removeHot(pName, pane);
}

// --- items shared by several functions ----------------------------------------------

template <size_t N>
void hotSelector(LANGUAGE_TEXT pName, const ICON* pIcon, MENU_PRIORITY priority, FOURCHARID id,
                 const LANGUAGE_TEXT (&apChoices)[N], const U32 (&au32Values)[N], MENU_USER_LEVEL level,
                 LAYER_ID view, SPLIT_WINDOW_TYPE split) {
  // N comes from the two array references, so the choice count always matches both arrays.
  U_MENU_bRegisterHotSelectorMenu(pName, pIcon, priority, id, N, apChoices, au32Values, level, view, split);
}

void zoomActions(LAYER_ID view, SPLIT_WINDOW_TYPE split) {
  // Registers the two zoom actions on one pane. They are used for the ice zoom view and for the
  // right pane of the zoom-plus-flasher view.
  U_MENU_bRegisterHotActionMenu(Reset_Bottom_Zoom, &sonarcolorpalette_icon,
                                MENU_SONAR_ACTION_RESET_BOTTOM_ZOOM, T_N_HISTORY_vResetBottomZoom, FALSE,
                                M_BASIC, view, split);
  U_MENU_bRegisterHotActionMenu(Show_Cursor, &sonarcolorpalette_icon, MENU_SONAR_ACTION_SHOW_CURSOR,
                                T_N_HISTORY_vShowCursor, FALSE, M_BASIC, view, split);
}

void lowerRange(BOOLEAN bEnable, const RANGE_VARIANT& variant) {
  // The maximum depth is set before the items change. Removal falls back to RANGE_REMOVED_METRES,
  // whichever variant was active.
  S_TRANSDUCER_vSetMaximumDepthRangeMetres(bEnable != FALSE ? variant.fMaximumMetres : RANGE_REMOVED_METRES);
  if (bEnable == FALSE) {
    U_MENU_bUnregisterMainMenuItem(Max_Depth, Sonar);
    // The removal skips the same pane the registration skips.
    for (const VIEW_AND_SPLIT& pane : All2DViews) {
      if (!isZoomFlasherPane(pane)) removeHot(Lower_Range, pane);
    }
    return;
  }
  // The main "SSMD" slider and the per-pane "SSLD" hot sliders share the variant's lower limits
  // and the step levels.
  U_MENU_bRegisterMainVarStepSliderMenu(Max_Depth, Sonar, MENU_MAX_DEPTH_TO_PING, H_DBIDS_Id("SSMD"),
                                        variant.pLower, s_DepthStepLevels, Auto, nullptr, nullptr,
                                        M_ADVANCED);
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    if (isZoomFlasherPane(pane)) continue;
    U_MENU_bRegisterHotVarStepSliderMenu(Lower_Range, &LDepRange_icon, MENU_LOWER_DEPTH, H_DBIDS_Id("SSLD"),
                                         variant.pLower, s_DepthStepLevels, Auto, nullptr, nullptr, M_BASIC,
                                         pane.eView, pane.eSplit);
  }
}

void upperRange(BOOLEAN bEnable, const RANGE_VARIANT& variant) {
  // Unlike lowerRange, this touches only hot items and sets no maximum depth.
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    if (!carriesUpperRange(pane)) continue;
    if (bEnable == FALSE) {
      removeHot(Upper_Range, pane);
    } else {
      U_MENU_bRegisterHotVarStepSliderMenu(Upper_Range, &UpDepthRange_icon, MENU_UPPER_DEPTH,
                                           H_DBIDS_Id("SSUD"), variant.pUpper, s_DepthStepLevels, nullptr,
                                           nullptr, nullptr, M_ADVANCED, pane.eView, pane.eSplit);
    }
  }
}

// A main-menu item as data: its place, control, setting and choices or
// limits.
enum class CONTROL { SELECTOR, ICON_SELECTOR, SLIDER, PROGRESS_BAR };
// Built by selectorItem, by limitsItem, or by hand for the icon selector. registerItem reads only
// the fields its control needs.
struct MAIN_ITEM {
  LANGUAGE_TEXT pName;
  LANGUAGE_TEXT pTab;
  MENU_PRIORITY priority;
  FOURCHARID id;
  MENU_USER_LEVEL level;
  CONTROL control;
  U32 u32Choices;                // selectors: the number of choices
  const LANGUAGE_TEXT* apTexts;  // text choices
  const ICON* const* apIcons;    // icon choices
  const U32* au32Values;         // the value each choice stores
  const MENU_LIMITS* pLimits;    // sliders and bars
  LANGUAGE_TEXT pLeftText;       // sliders: the label at the minimum, or none
};

// N comes from both array references, so u32Choices always equals the length of the texts and of
// the values.
template <size_t N>
MAIN_ITEM selectorItem(LANGUAGE_TEXT pName, LANGUAGE_TEXT pTab, MENU_PRIORITY priority, FOURCHARID id,
                       const LANGUAGE_TEXT (&apTexts)[N], const U32 (&au32Values)[N], MENU_USER_LEVEL level) {
  return {pName, pTab,    priority, id,         level,   CONTROL::SELECTOR,
          N,     apTexts, nullptr,  au32Values, nullptr, nullptr};
}

MAIN_ITEM limitsItem(CONTROL control, LANGUAGE_TEXT pName, LANGUAGE_TEXT pTab, MENU_PRIORITY priority,
                     FOURCHARID id, const MENU_LIMITS* pLimits, LANGUAGE_TEXT pLeftText,
                     MENU_USER_LEVEL level) {
  // The choice fields stay null and 0: sliders and bars read only pLimits and, for sliders,
  // pLeftText.
  return {pName, pTab, priority, id, level, control, 0, nullptr, nullptr, nullptr, pLimits, pLeftText};
}

void registerItem(const MAIN_ITEM& i) {
  // Only sliders pass pLeftText. Progress bars register with no label at the minimum.
  switch (i.control) {
    case CONTROL::SELECTOR:
      U_MENU_bRegisterMainSelectorMenu(i.pName, i.pTab, i.priority, i.id, i.u32Choices, i.apTexts,
                                       i.au32Values, i.level);
      break;
    case CONTROL::ICON_SELECTOR:
      U_MENU_bRegisterMainIconSelectorMenu(i.pName, i.pTab, i.priority, i.id, i.u32Choices, i.apIcons,
                                           i.au32Values, i.level);
      break;
    case CONTROL::SLIDER:
      U_MENU_bRegisterMainSliderMenu(i.pName, i.pTab, i.priority, i.id, i.pLimits, i.pLeftText, nullptr,
                                     nullptr, i.level);
      break;
    case CONTROL::PROGRESS_BAR:
      U_MENU_bRegisterMainProgBarMenu(i.pName, i.pTab, i.priority, i.id, i.pLimits, nullptr, nullptr, nullptr,
                                      i.level);
      break;
  }
}

// TRUE registers the item, FALSE removes it from its tab.
void switchItem(BOOLEAN bEnable, const MAIN_ITEM& i) {
  // Removal goes by name and tab only, so it also removes another item registered under the same
  // name and tab.
  if (bEnable != FALSE) {
    registerItem(i);
  } else {
    U_MENU_bUnregisterMainMenuItem(i.pName, i.pTab);
  }
}

// Items only a super user sees: nothing at all happens without "SMSU".
void switchSuperUserItem(BOOLEAN bEnable, const MAIN_ITEM& i) {
  if (superUser()) switchItem(bEnable, i);
}

// The main-menu items that switch as a whole.
const MAIN_ITEM s_FrequencyLabel = selectorItem(Frequency_Label, Sonar, MENU_SONAR_FREQ_LABEL,
                                                H_DBIDS_Id("SCFB"), s_apOnOff, s_au32OnOff, M_ADVANCED);
// Written out by hand because no helper builds an icon selector. The choice count comes from
// std::size of the icon array.
const MAIN_ITEM s_FishAlarm = {Fish_ID_Alarm,
                               Alarms,
                               MENU_FISH_ID_ALARM,
                               H_DBIDS_Id("SSFA"),
                               M_BASIC,
                               CONTROL::ICON_SELECTOR,
                               std::size(s_apFishAlarmIcons),
                               nullptr,
                               s_apFishAlarmIcons,
                               s_au32FishAlarm,
                               nullptr,
                               nullptr};
// The label Off is shown at the slider's minimum.
const MAIN_ITEM s_DepthAlarm = limitsItem(CONTROL::SLIDER, Depth_Alarm, Alarms, MENU_DEPTH_ALARM,
                                          H_DBIDS_Id("SSDA"), s_DepthAlarmLimits, Off, M_BASIC);
const MAIN_ITEM s_FishSensitivity =
    limitsItem(CONTROL::PROGRESS_BAR, Fish_ID_Sensitivity, Sonar, MENU_FISH_ID_SENSITIVITY,
               H_DBIDS_Id("SSFS"), s_OneToTenLimits, nullptr, M_ADVANCED);
const MAIN_ITEM s_FishId =
    selectorItem(Fish_ID_Plus, Sonar, MENU_FISH_ID, H_DBIDS_Id("SSFI"), s_apOnOff, s_au32OnOff, M_BASIC);
const MAIN_ITEM s_BottomView = selectorItem(Bottom_View, Sonar, MENU_BOTTOM_VIEW, H_DBIDS_Id("SSBV"),
                                            s_apBottomView, s_au32BottomView, M_ADVANCED);
const MAIN_ITEM s_DepthLines = selectorItem(Depth_Lines, Sonar, MENU_DEPTH_LINES, H_DBIDS_Id("SSDL"),
                                            s_apDepthLines, s_au32DepthLines, M_ADVANCED);
const MAIN_ITEM s_WaterType = selectorItem(Water_Type, Sonar, MENU_WATER_TYPE, H_DBIDS_Id("SSWA"),
                                           s_apWaterType, s_au32WaterType, M_ADVANCED);
const MAIN_ITEM s_DepthOffset = limitsItem(CONTROL::SLIDER, Depth_Offset, Setup, MENU_DEPTH_OFFSET,
                                           H_DBIDS_Id("SDPO"), s_DepthOffsetLimits, nullptr, M_ADVANCED);
// This item, s_LFFrequency and s_DebugDepthLine are switched only through switchSuperUserItem.
const MAIN_ITEM s_200kHzFrequency =
    limitsItem(CONTROL::SLIDER, Frequency_200kHz_Adjust, Sonar, MENU_200KHZ_FREQUENCY, H_DBIDS_Id("CSF2"),
               s_200kHzFrequencyLimits, nullptr, M_BASIC);
// Writes "CSFL", the same setting vSetLFBeamNone and vSetLFBeam83kHz store 83 into.
const MAIN_ITEM s_LFFrequency = limitsItem(CONTROL::SLIDER, LF_Frequency_Adjust, Sonar, MENU_LF_FREQUENCY,
                                           ID_CSFL, s_LFFrequencyLimits, nullptr, M_BASIC);
const MAIN_ITEM s_DebugDepthLine = selectorItem(Debug_Depth_Line, Sonar, MENU_DEBUG_DEPTH_LINE,
                                                H_DBIDS_Id("SDLN"), s_apOnOff, s_au32OnOff, M_BASIC);
const MAIN_ITEM s_ZoomWidth = selectorItem(Zoom_Width, Sonar, MENU_ZOOM_WIDTH_WINDOW, H_DBIDS_Id("SSZW"),
                                           s_apZoomWidth, s_au32ZoomWidth, M_ADVANCED);
const MAIN_ITEM s_ColorBar = selectorItem(Color_Bar, Sonar, MENU_COLOR_INTENSITY_BAR, H_DBIDS_Id("SSCI"),
                                          s_apOnOff, s_au32OnOff, M_ADVANCED);
const MAIN_ITEM s_NoiseFilter = selectorItem(Noise_Filter, Sonar, MENU_NOISE_FILTER, H_DBIDS_Id("SSNF"),
                                             s_apNoiseFilter, s_au32NoiseFilter, M_ADVANCED);
// This item and s_DisplayFrequency2 share one name, tab and setting "SSSV". A FALSE from
// vMenuBeam83kHzSelect, vMenuBeam200kHzSelect or vMenuBeam50kHzSelect therefore removes whichever
// of the two is registered.
const MAIN_ITEM s_DisplayFrequency3 =
    selectorItem(Display_Frequency_2D, Sonar, MENU_BEAM_SELECT, H_DBIDS_Id("SSSV"), s_apDisplayFrequency3,
                 s_au32DisplayFrequency3, M_BASIC);
const MAIN_ITEM s_DisplayFrequency2 =
    selectorItem(Display_Frequency_2D, Sonar, MENU_BEAM_SELECT, H_DBIDS_Id("SSSV"), s_apDisplayFrequency2,
                 s_au32DisplayFrequency2, M_BASIC);
// The super user's items, registered in this order.
const MAIN_ITEM s_aSuperUserItems[] = {
    selectorItem(Transmit_Power, Sonar, MENU_TRANSMIT_POWER, H_DBIDS_Id("SSTP"), s_apTransmitPower,
                 s_au32TransmitPower, M_ADVANCED),
    limitsItem(CONTROL::SLIDER, Transmit_Cycles, Sonar, MENU_TRANSMIT_CYCLES, H_DBIDS_Id("SSTC"),
               s_TransmitCyclesLimits, Auto, M_ADVANCED),
    limitsItem(CONTROL::PROGRESS_BAR, WhiteLine_Level, Sonar, MENU_WHITELINE_LEVEL, H_DBIDS_Id("SSWF"),
               s_WhiteLineLimits, nullptr, M_ADVANCED),
    limitsItem(CONTROL::PROGRESS_BAR, Cutoff_50kHz, Sonar, MENU_50KHZ_CUTOFF, H_DBIDS_Id("SSN5"),
               s_CutoffLimits, nullptr, M_ADVANCED),
    limitsItem(CONTROL::PROGRESS_BAR, Cutoff_83kHz, Sonar, MENU_83KHZ_CUTOFF, H_DBIDS_Id("SSN8"),
               s_CutoffLimits, nullptr, M_ADVANCED),
    limitsItem(CONTROL::PROGRESS_BAR, Cutoff_200kHz, Sonar, MENU_200KHZ_CUTOFF, H_DBIDS_Id("SSN2"),
               s_CutoffLimits, nullptr, M_ADVANCED),
    selectorItem(Bandwidth_50_83, Sonar, MENU_BANDWIDTH_50_83, H_DBIDS_Id("SSW1"), s_apBandwidth,
                 s_au32Bandwidth, M_ADVANCED),
    selectorItem(Bandwidth_200, Sonar, MENU_BANDWIDTH_200, H_DBIDS_Id("SSW2"), s_apBandwidth, s_au32Bandwidth,
                 M_ADVANCED),
};

// --- view registration -------------------------------------------------------------

// The banners a sonar view shows instead of its picture in playback,
// simulation and point of sale.
BOOLEAN registerView(DRAW_FUNCTION* pfnDraw, LAYER_ID view, FOURCHARID switchId) {
  // Every sonar view registers with the same fixed arguments; only the draw function, the layer
  // and the switch id differ.
  return U_VIEW_bRegisterLayer(pfnDraw, view, USED_BY_NONE, 0, switchId, TRUE, Playback, Simulation,
                               Simulation);
}

void registerSplitView(DRAW_FUNCTION* pfnLeft, DRAW_FUNCTION* pfnRight, LAYER_ID view, FOURCHARID switchId,
                       FOURCHARID splitId) {
  // Both panes share the view, the switch id and the split id; each gets its own draw function.
  U_VIEW_bRegisterLayerSplit(pfnLeft, view, USED_BY_NONE, 0, switchId, TRUE, Playback, Simulation, Simulation,
                             SPLIT_LEFT_WINDOW, splitId);
  U_VIEW_bRegisterLayerSplit(pfnRight, view, USED_BY_NONE, 0, switchId, TRUE, Playback, Simulation,
                             Simulation, SPLIT_RIGHT_WINDOW, splitId);
}

// The data boxes over a sonar view; the low byte of the word is their
// transparency.
constexpr U32 DATA_BOX_TRANSPARENCY = 0x333333;

void registerDataBoxes(LAYER_ID layer, LAYER_ID view, U32 u32Word) {
  // Draws the instrumentation info layer as the given layer, tied to view. The dual-beam view
  // passes 0 as its word.
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, layer, view, u32Word, 0, TRUE,
                        nullptr, nullptr, nullptr);
}

// One sonar view in its open-water and its ice form.
struct SONAR_VIEW {
  // The draw function serves both forms; each form has its own layer and switch id, and both share
  // one data-box layer.
  DRAW_FUNCTION* pfnDraw;
  LAYER_ID openWater;
  FOURCHARID openWaterSwitch;
  LAYER_ID ice;
  FOURCHARID iceSwitch;
  LAYER_ID dataBoxes;
  U32 u32DataBoxWord;
};

void switchView(BOOLEAN bEnable, const SONAR_VIEW& v) {
  // Disabling removes the data boxes and both forms, whichever was registered. Enabling registers
  // only the form the current ice setting picks.
  if (bEnable == FALSE) {
    U_VIEW_bUnRegisterLayer(v.dataBoxes);
    U_VIEW_bUnRegisterLayer(v.openWater);
    U_VIEW_bUnRegisterLayer(v.ice);
    return;
  }
  const LAYER_ID view = ice() ? v.ice : v.openWater;
  registerView(v.pfnDraw, view, ice() ? v.iceSwitch : v.openWaterSwitch);
  // The data boxes attach to the form just chosen, so they follow the open-water or the ice layer.
  registerDataBoxes(v.dataBoxes, view, v.u32DataBoxWord);
}

const SONAR_VIEW s_View2D = {T_N_HISTORY_vDrawFullScreenSonar,
                             SONAR_VIEW_PRIORITY,
                             H_DBIDS_Id("SVSO"),
                             SONAR_ICE_VIEW_PRIORITY,
                             H_DBIDS_Id("SV14"),
                             INFO_SONAR_VIEW_LAYER,
                             DATA_BOX_TRANSPARENCY};
const SONAR_VIEW s_View2DZoom = {T_N_HISTORY_vDrawZoomSonar, SONAR_ZOOM_VIEW_PRIORITY,
                                 H_DBIDS_Id("SVSZ"),         SONAR_ZOOM_ICE_VIEW_PRIORITY,
                                 H_DBIDS_Id("SV10"),         INFO_SONAR_ZOOM_VIEW_LAYER,
                                 DATA_BOX_TRANSPARENCY};
const SONAR_VIEW s_ViewMegaDigits = {T_N_HISTORY_vDrawMegaDigitsScreenSonar,
                                     MEGA_DIGIT_VIEW_PRIORITY,
                                     H_DBIDS_Id("SVBD"),
                                     MEGA_DIGIT_ICE_VIEW_PRIORITY,
                                     H_DBIDS_Id("SV15"),
                                     INFO_MEGA_DIGIT_LAYER,
                                     DATA_BOX_TRANSPARENCY};
// The dual-beam view passes 0 for its data boxes instead of DATA_BOX_TRANSPARENCY.
const SONAR_VIEW s_ViewDualBeam = {T_N_HISTORY_vDrawDualBeamView,
                                   SONAR_DUAL_BEAM_VIEW_PRIORITY,
                                   H_DBIDS_Id("SVSS"),
                                   SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY,
                                   H_DBIDS_Id("SV16"),
                                   INFO_DUAL_BEAM_VIEW_LAYER,
                                   0};

// --- imaging frequency menus ---------------------------------------------------------

// The settings entries of the imaging frequencies, stored as their
// four-character ids.
constexpr U32 FREQ_455 = H_DBIDS_Id("SSF4");
// The selectors store these ids as values in "SKWF" or "SFVF". The grey-scale table reads those
// settings back and compares them with "SSF5" and "SSF1".
constexpr U32 FREQ_800 = H_DBIDS_Id("SSF5");
// The grey-scale table has no branch for "SSF3", so a stored 262 kHz choice reads its 455 kHz
// tables.
constexpr U32 FREQ_262 = H_DBIDS_Id("SSF3");
constexpr U32 FREQ_1200 = H_DBIDS_Id("SSF1");

// The count is written by hand and must match both arrays: 2 for the two-choice lists and 3 for
// the Zenthe imaging lists.
struct FREQUENCY_CHOICES {
  const LANGUAGE_TEXT* apTexts;
  const U32* au32Values;
  U32 u32Count;
};

const LANGUAGE_TEXT s_apHighDefinition[] = {n455kHz, n800kHz};
const LANGUAGE_TEXT s_apHighDefinitionChirp[] = {n455kHz_CHIRP, n800kHz_CHIRP};
const U32 s_au32HighDefinition[] = {FREQ_455, FREQ_800};
const LANGUAGE_TEXT s_apNormal[] = {n455kHz, n262kHz};
const LANGUAGE_TEXT s_apNormalChirp[] = {n455kHz_CHIRP, n262kHz_CHIRP};
const U32 s_au32Normal[] = {FREQ_455, FREQ_262};
const LANGUAGE_TEXT s_apZentheImaging[] = {n455kHz, n800kHz, Zenthe};
const LANGUAGE_TEXT s_apZentheImagingChirp[] = {n455kHz_CHIRP, n800kHz_CHIRP, Zenthe_CHIRP};
const U32 s_au32ZentheImaging[] = {FREQ_455, FREQ_800, FREQ_1200};
const LANGUAGE_TEXT s_apZenthe455[] = {n455kHz, Zenthe};
const LANGUAGE_TEXT s_apZenthe455Chirp[] = {n455kHz_CHIRP, Zenthe_CHIRP};
const U32 s_au32Zenthe455[] = {FREQ_455, FREQ_1200};

// Each plain list and its CHIRP twin share one value array; only the texts differ.
const FREQUENCY_CHOICES s_HighDefinition = {s_apHighDefinition, s_au32HighDefinition, 2};
const FREQUENCY_CHOICES s_HighDefinitionChirp = {s_apHighDefinitionChirp, s_au32HighDefinition, 2};
const FREQUENCY_CHOICES s_Normal = {s_apNormal, s_au32Normal, 2};
const FREQUENCY_CHOICES s_NormalChirp = {s_apNormalChirp, s_au32Normal, 2};
const FREQUENCY_CHOICES s_ZentheImaging = {s_apZentheImaging, s_au32ZentheImaging, 3};
const FREQUENCY_CHOICES s_ZentheImagingChirp = {s_apZentheImagingChirp, s_au32ZentheImaging, 3};
const FREQUENCY_CHOICES s_Zenthe455 = {s_apZenthe455, s_au32Zenthe455, 2};
const FREQUENCY_CHOICES s_Zenthe455Chirp = {s_apZenthe455Chirp, s_au32Zenthe455, 2};

// The choices of the transducers both imaging menus serve alike (10, 26,
// 31; 5; 34); none for the others.
const FREQUENCY_CHOICES* sharedImagingChoices(U32 u32Transducer, bool bChirp) {
  // Transducers 10, 26 and 31 offer 455 and 800 kHz; 5 offers 455 and 262 kHz; 34 offers 455 kHz
  // and Zenthe. Any other number gets no shared list, and vMenuFVFrequency then registers nothing.
  switch (u32Transducer) {
    case 10:
    case 26:
    case 31:
      return bChirp ? &s_HighDefinitionChirp : &s_HighDefinition;
    case 5:
      return bChirp ? &s_NormalChirp : &s_Normal;
    case 34:
      return bChirp ? &s_Zenthe455Chirp : &s_Zenthe455;
    default:
      return nullptr;
  }
}

void registerFrequency(LANGUAGE_TEXT pName, MENU_PRIORITY priority, FOURCHARID id,
                       const FREQUENCY_CHOICES& choices) {
  // Frequency items always go to the Sonar tab at M_BASIC.
  U_MENU_bRegisterMainSelectorMenu(pName, Sonar, priority, id, choices.u32Count, choices.apTexts,
                                   choices.au32Values, M_BASIC);
}

// One imaging menu (down- or side-looking): its CHIRP flags, the items it
// clears and the names of its own items.
struct IMAGING_MENU {
  // CHIRP texts are used only when both settings read TRUE.
  FOURCHARID chirpCapable;
  FOURCHARID chirpMode;
  LANGUAGE_TEXT pPlain;
  LANGUAGE_TEXT pChirp;
};

struct IMAGING_STATE {
  bool bChirp;
  bool bCompositeFlag;
};

// Besides reading the flags, it removes all four items this menu could have registered, including
// the two shared imaging items. The caller then registers exactly one afresh. As a result,
// vMenuKWFrequency and vMenuFVFrequency each also remove a shared item the other registered.
IMAGING_STATE readImagingState(const char* zFunction, const IMAGING_MENU& menu) {
  const BOOLEAN bComposite = T_N_HISTORY_bGetCompositeKWMode();
  const bool bCapable = readBoolean(menu.chirpCapable);
  const bool bMode = readBoolean(menu.chirpMode);
  log_me("[%d]%s: bChirpCapable %d, bChirpMode %d, bCompositeMode %d", __LINE__, zFunction,
         static_cast<int>(bCapable), static_cast<int>(bMode), static_cast<int>(bComposite));
  U_MENU_bUnregisterMainMenuItem(Imaging_CHIRP_Display_Frequency, Sonar);
  U_MENU_bUnregisterMainMenuItem(Imaging_Display_Frequency, Sonar);
  U_MENU_bUnregisterMainMenuItem(menu.pPlain, Sonar);
  U_MENU_bUnregisterMainMenuItem(menu.pChirp, Sonar);
  // The CHIRP flag needs both the capability and the mode setting.
  return {bCapable && bMode, bComposite != FALSE};
}

const IMAGING_MENU s_KWMenu = {H_DBIDS_Id("SCIC"), H_DBIDS_Id("SCIE"), KW_Display_Frequency,
                               KW_CHIRP_Display_Frequency};
const IMAGING_MENU s_FVMenu = {H_DBIDS_Id("SCJC"), H_DBIDS_Id("SCJE"), FV_Display_Frequency,
                               FV_CHIRP_Display_Frequency};

// The grey-scale table reads these same ids. The shared composite item of either menu stores into
// "SFVF", even when vMenuKWFrequency registers it.
constexpr FOURCHARID ID_SKWF = H_DBIDS_Id("SKWF");
constexpr FOURCHARID ID_SFVF = H_DBIDS_Id("SFVF");

// Jigging is offered on the 2-D views while a side-imaging transducer
// serves them.
BOOLEAN bRegistered2D = FALSE;
// The super-user items are registered.
BOOLEAN s_bSuperUserMenusEnabled = FALSE;
// Held for the whole of vMenuSuperUserExtras, so an enable and a disable cannot interleave their
// registrations with the flag.
std::mutex& s_superUserGuard = *new std::mutex;

}  // namespace

std::vector<SONAR_MENU_CALL> S_SONARMENUS_TakeCalls() {
  // The swap hands the caller every recorded call and leaves an empty list, so a second call right
  // after returns nothing.
  const std::lock_guard<std::mutex> lock(s_callGuard);
  std::vector<SONAR_MENU_CALL> calls;
  calls.swap(s_calls);
  return calls;
}

// --- views ---------------------------------------------------------------------------

void vView2D(BOOLEAN bEnable) {
  // The call is recorded before anything is switched, so it appears in S_SONARMENUS_TakeCalls even
  // when it changes nothing.
  record(__func__, bEnable);
  switchView(bEnable, s_View2D);
}

void vView2DZoom(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchView(bEnable, s_View2DZoom);
  // Disabling always removes the two zoom actions. Enabling adds them only on ice units, and
  // vHandlResetBottomAndShowCursorMenu also requires bottom lock to be off.
  if (bEnable == FALSE) {
    vHandlResetBottomAndShowCursorMenu(FALSE);
  } else if (ice()) {
    vHandlResetBottomAndShowCursorMenu(TRUE);
  }
}

void vViewMegaDigits(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchView(bEnable, s_ViewMegaDigits);
}

void vViewDualBeamScreen(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchView(bEnable, s_ViewDualBeam);
}

void vViewCircularFlasher(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable == FALSE) {
    // Removes the zoom-level items from the four flasher panes, then the full flasher layer, both
    // splits and their data-box layers.
    U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Zoom_Level, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Zoom_Level, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayer(SONAR_FLASHER_ICE_PRIORITY);
    U_VIEW_bUnRegisterLayerSplit(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayerSplit(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
    U_VIEW_bUnRegisterLayer(INFO_FLASHER_SONAR_LAYER);
    U_VIEW_bUnRegisterLayerSplit(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayerSplit(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
    U_VIEW_bUnRegisterLayer(INFO_FLASHER_SONAR_ZOOM_LAYER);
    return;
  }
  // The main menu always offers the other mode: open water swaps Open_Water for Ice_Fishing, and
  // ice does the reverse.
  if (!ice()) {
    U_MENU_bUnregisterMainMenuItem(Open_Water, Sonar);
    U_MENU_bRegisterMainActionMenu(Ice_Fishing, Sonar, MENU_ICE_FISHING, T_N_HISTORY_vActionIceFishing, FALSE,
                                   M_BASIC);
    return;
  }
  U_MENU_bUnregisterMainMenuItem(Ice_Fishing, Sonar);
  U_MENU_bRegisterMainActionMenu(Open_Water, Sonar, MENU_OPEN_WATER, T_N_HISTORY_vActionOpenWater, FALSE,
                                 M_BASIC);
  // The four panes that draw the circular flasher; carriesChartSpeed excludes the same four.
  const VIEW_AND_SPLIT flasherPanes[] = {{SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW},
                                         {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW},
                                         {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW},
                                         {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_LEFT_WINDOW}};
  for (const VIEW_AND_SPLIT& pane : flasherPanes) {
    hotSelector(Flasher_Style, nullptr, MENU_RTS_WINDOW, H_DBIDS_Id("SSRF"), s_apFlasherStyle,
                s_au32FlasherStyle, M_BASIC, pane.eView, pane.eSplit);
  }
  // Only the zoom-flasher split gets the zoom actions on its right pane.
  zoomActions(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
  for (const VIEW_AND_SPLIT& pane : flasherPanes) {
    // The chart-plus-flasher pane gets no zoom-level item, though the removal above still names
    // it.
    if (pane.eView == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY) continue;
    U_MENU_bRegisterHotSelectorMenu(Zoom_Level, &Zoom_icon, MENU_ICE_ZOOM_KEY, H_DBIDS_Id("CZLV"),
                                    std::size(s_apZoomLevel), s_apZoomLevel, s_au32ZoomLevel, M_BASIC,
                                    pane.eView, pane.eSplit);
  }
  // The data boxes are registered for the two splits only, not for the full-screen flasher.
  registerView(T_N_HISTORY_vDrawCircularFlasher, SONAR_FLASHER_ICE_PRIORITY, H_DBIDS_Id("SV13"));
  registerSplitView(T_N_HISTORY_vDrawCircularFlasher, T_N_HISTORY_vDrawSonarFlasherSplit,
                    SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, H_DBIDS_Id("SV12"), H_DBIDS_Id("SZFZ"));
  registerDataBoxes(INFO_FLASHER_SONAR_LAYER, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, DATA_BOX_TRANSPARENCY);
  registerSplitView(T_N_HISTORY_vDrawCircularFlasher, T_N_HISTORY_vDrawZoomSonarFlasherSplit,
                    SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, H_DBIDS_Id("SV11"), H_DBIDS_Id("SZHZ"));
  registerDataBoxes(INFO_FLASHER_SONAR_ZOOM_LAYER, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY,
                    DATA_BOX_TRANSPARENCY);
}

// A sonar picture over the chart in a small window: nothing registers it.
void vViewOverlayCombo(BOOLEAN bEnable) { record(__func__, bEnable); }

// --- main-menu items -----------------------------------------------------------------

void vMenuFrequencyLabel(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // TRUE registers the whole item from its table entry; FALSE removes it by name and tab.
  switchItem(bEnable, s_FrequencyLabel);
}

void vMenuFishAlarm(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_FishAlarm);
}

void vMenuDepthAlarm(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_DepthAlarm);
}

void vMenuFishSensitivity(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_FishSensitivity);
}

void vMenuFishId(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_FishId);
}

void vMenuBottomView(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_BottomView);
}

void vMenuDepthLines(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_DepthLines);
}

void vMenuWaterType(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_WaterType);
}

void vMenuDepthOffset(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_DepthOffset);
}

void vMenu200kHzFrequency(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // The three frequency and debug items go through the super-user check; any other item here
  // switches for every user.
  switchSuperUserItem(bEnable, s_200kHzFrequency);
}

void vMenuLFFrequency(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchSuperUserItem(bEnable, s_LFFrequency);
}

void vMenuDebugDepthLine(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchSuperUserItem(bEnable, s_DebugDepthLine);
}

void vMenuZoomWidthWindow(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_ZoomWidth);
}

void vMenuColorIntensityBar(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_ColorBar);
}

void vMenuNoiseFilter(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_NoiseFilter);
}

void vMenuDisplaySpectrumSelect(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable == FALSE) {
    U_MENU_bUnregisterMainMenuItem(Display_Spectrum, Sonar);
    return;
  }
  // Only transducers 28-31 and 33-35 get the spectrum selector; any other number registers
  // nothing. The selector uses the same priority as the 2-D display-frequency items.
  switch (readU32(ID_SSTS)) {
    case 28:
    case 29:
    case 30:
    case 31:
    case 33:
    case 34:
    case 35:
      registerItem(selectorItem(Display_Spectrum, Sonar, MENU_BEAM_SELECT, H_DBIDS_Id("SICA"),
                                s_apDisplaySpectrum, s_au32DisplaySpectrum, M_BASIC));
      break;
    default:
      break;
  }
}

void vMenuBeam83kHzSelect(BOOLEAN bEnable) {
  record(__func__, bEnable);
  switchItem(bEnable, s_DisplayFrequency3);
}

void vMenuBeam200kHzSelect(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // Only the 83/200 kHz down-imaging transducer picks its 2-D beam here.
  if (readU32(ID_SSTS) == 17) switchItem(bEnable, s_DisplayFrequency2);
}

void vMenuBeam50kHzSelect(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // Registers nothing: TRUE does nothing, and FALSE removes whichever display-frequency item is
  // registered.
  if (bEnable == FALSE) U_MENU_bUnregisterMainMenuItem(Display_Frequency_2D, Sonar);
}

void vMenu83kHzSensitivity(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // All four sensitivity and gain labels are removed first, so one label is registered at most.
  // Ice shows the slider as Gain_83kHz, open water as Sensitivity_83kHz; both store "SSS8".
  U_MENU_bUnregisterMainMenuItem(Gain_83kHz, Sonar);
  U_MENU_bUnregisterMainMenuItem(Sensitivity_83kHz, Sonar);
  U_MENU_bUnregisterMainMenuItem(Sensitivity_50kHz, Sonar);
  U_MENU_bUnregisterMainMenuItem(Gain_50kHz, Sonar);
  if (bEnable == FALSE) return;
  U_MENU_bRegisterMainSliderMenu(ice() ? Gain_83kHz : Sensitivity_83kHz, Sonar, MENU_83KHZ_SENSITIVITY,
                                 H_DBIDS_Id("SSS8"), s_RelativeSensitivityLimits, nullptr, nullptr, nullptr,
                                 M_ADVANCED);
}

void vMenu50kHzSensitivity(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // Removes the same four items and registers nothing, whatever bEnable is.
  U_MENU_bUnregisterMainMenuItem(Gain_83kHz, Sonar);
  U_MENU_bUnregisterMainMenuItem(Sensitivity_83kHz, Sonar);
  U_MENU_bUnregisterMainMenuItem(Sensitivity_50kHz, Sonar);
  U_MENU_bUnregisterMainMenuItem(Gain_50kHz, Sonar);
}

void vMenuSuperUserExtras(BOOLEAN bEnable) {
  record(__func__, bEnable);
  const std::lock_guard<std::mutex> lock(s_superUserGuard);
  // Enabling registers all eight items in array order whenever "SMSU" is set, even if they are
  // already registered. Disabling acts only when the flag records an earlier registration.
  if (bEnable != FALSE) {
    if (!superUser()) return;
    for (const MAIN_ITEM& item : s_aSuperUserItems) registerItem(item);
    s_bSuperUserMenusEnabled = TRUE;
    return;
  }
  if (s_bSuperUserMenusEnabled == FALSE) return;
  for (const MAIN_ITEM& item : s_aSuperUserItems) switchItem(FALSE, item);
  s_bSuperUserMenusEnabled = FALSE;
}

// --- X-press items over the 2-D views -------------------------------------------------

void vMenuSensitivity(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable == FALSE) {
    // Removal covers both labels and the per-pane Contrast, then the single main Contrast item.
    for (const VIEW_AND_SPLIT& pane : All2DViews) {
      removeHot(Gain, pane);
      removeHot(Sensitivity, pane);
      removeHot(Contrast, pane);
    }
    U_MENU_bUnregisterMainMenuItem(Contrast, Sonar);
    return;
  }
  const bool bIce = ice();
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    // Ice labels the "SSS2" bar Gain and moves Contrast to one main item. Open water labels it
    // Sensitivity and adds a Contrast bar to each pane. Both forms store "S2SG".
    U_MENU_bRegisterHotProgBarMenu(bIce ? Gain : Sensitivity, &Sens_icon, MENU_SENSITIVITY,
                                   H_DBIDS_Id("SSS2"), s_SensitivityLimits, nullptr, nullptr, nullptr,
                                   M_BASIC, pane.eView, pane.eSplit);
    if (!bIce) {
      U_MENU_bRegisterHotProgBarMenu(Contrast, &Sens_icon, MENU_SONAR_2D_CONTRAST, H_DBIDS_Id("S2SG"),
                                     s_ContrastLimits, nullptr, nullptr, nullptr, M_BASIC, pane.eView,
                                     pane.eSplit);
    } else if (&pane == &All2DViews[0]) {
      // One main item serves every view: it is registered once.
      U_MENU_bRegisterMainProgBarMenu(Contrast, Sonar, MENU_SONAR_2D_CONTRAST_MAIN, H_DBIDS_Id("S2SG"),
                                      s_ContrastLimits, nullptr, nullptr, nullptr, M_BASIC);
    }
  }
}

void vMenuChartSpeed(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // Removal reaches every pane; registration skips the four flasher panes.
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    if (bEnable == FALSE) {
      removeHot(Chart_Speed, pane);
    } else if (carriesChartSpeed(pane)) {
      U_MENU_bRegisterHotProgBarMenu(Chart_Speed, &CSpd_icon, MENU_SONAR_SPEED, H_DBIDS_Id("SSSP"),
                                     s_OneToTenLimits, nullptr, Ultra, nullptr, M_BASIC, pane.eView,
                                     pane.eSplit);
    }
  }
}

void vMenuSurfaceClutter(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable == FALSE) {
    // Removal also covers the Flickvane_2D main item, so the "STVG" selector leaves with the
    // clutter items.
    U_MENU_bUnregisterMainMenuItem(Surface_Clutter, Sonar);
    U_MENU_bUnregisterMainMenuItem(Flickvane_2D, Sonar);
    removeHotFromAll2DViews(Surface_Clutter);
    return;
  }
  const bool bIce = ice();
  // Open water gets a main "SSCL" bar at M_ADVANCED. Ice gets an M_BASIC hot bar on every pane
  // instead. Both get the Flickvane_2D selector.
  if (!bIce) {
    U_MENU_bRegisterMainProgBarMenu(Surface_Clutter, Sonar, MENU_SURFACE_CLUTTER, H_DBIDS_Id("SSCL"),
                                    s_OneToTenLimits, nullptr, nullptr, nullptr, M_ADVANCED);
  }
  registerItem(selectorItem(Flickvane_2D, Sonar, MENU_SONAR_TVG_SELECT, H_DBIDS_Id("STVG"), s_apMode2D,
                            s_au32Mode2D, M_BASIC));
  if (!bIce) return;
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    U_MENU_bRegisterHotProgBarMenu(Surface_Clutter, nullptr, MENU_SURFACE_CLUTTER_EXPRESS, H_DBIDS_Id("SSCL"),
                                   s_OneToTenLimits, nullptr, nullptr, nullptr, M_BASIC, pane.eView,
                                   pane.eSplit);
  }
}

void vMenuRTSWindow(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable == FALSE) {
    // Removal covers both the plain and the zoom RTS items on every pane, plus the main item.
    U_MENU_bUnregisterMainMenuItem(RTS_Window, Sonar);
    for (const VIEW_AND_SPLIT& pane : All2DViews) {
      removeHot(RTS_Window, pane);
      removeHot(RTS_Mode, pane);
      removeHot(Zoom_RTS_Window, pane);
      removeHot(Zoom_RTS_Mode, pane);
    }
    return;
  }
  // Open water has one main "SSRW" selector; ice instead registers hot selectors per pane.
  if (!ice()) {
    registerItem(selectorItem(RTS_Window, Sonar, MENU_RTS_WINDOW, H_DBIDS_Id("SSRW"), s_apRtsWindow,
                              s_au32RtsWindow, M_ADVANCED));
    return;
  }
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    // The flasher panes, the big-digit and the dual-beam ice views and the
    // left panes of the other splits show no strip of their own.
    const bool bNone = isPane(pane, SONAR_FLASHER_ICE_PRIORITY, SPLIT_FULL_WINDOW) ||
                       isPane(pane, SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW) ||
                       (pane.eSplit == SPLIT_LEFT_WINDOW && pane.eView != CHART_PLUS_2D_ICE_VIEW_PRIORITY);
    if (bNone) continue;
    // Zoom views store their choices in "SZRW" and "SZRT", the zoom-flasher right pane in "SFRW"
    // and "SFRT", and every other pane in "SSRW" and "SSRT". The left pane of the chart-plus-2D
    // ice view passes the bNone test and takes the "SS" pair.
    const bool bZoomView =
        pane.eView == SONAR_ZOOM_VIEW_PRIORITY || pane.eView == SONAR_ZOOM_ICE_VIEW_PRIORITY;
    if (bZoomView || isZoomFlasherPane(pane)) {
      hotSelector(Zoom_RTS_Window, nullptr, MENU_RTS_WINDOW_EXPRESS, H_DBIDS_Id(bZoomView ? "SZRW" : "SFRW"),
                  s_apRtsWindow, s_au32RtsWindow, M_BASIC, pane.eView, pane.eSplit);
      hotSelector(Zoom_RTS_Mode, nullptr, MENU_RTS_MODE_EXPRESS, H_DBIDS_Id(bZoomView ? "SZRT" : "SFRT"),
                  s_apRtsMode, s_au32RtsMode, M_BASIC, pane.eView, pane.eSplit);
    } else {
      hotSelector(RTS_Window, nullptr, MENU_RTS_WINDOW_EXPRESS, H_DBIDS_Id("SSRW"), s_apRtsWindow,
                  s_au32RtsWindow, M_BASIC, pane.eView, pane.eSplit);
      hotSelector(RTS_Mode, nullptr, MENU_RTS_MODE_EXPRESS, H_DBIDS_Id("SSRT"), s_apRtsMode, s_au32RtsMode,
                  M_BASIC, pane.eView, pane.eSplit);
    }
  }
}

void vMenu2DSonarColors(BOOLEAN bEnable) {
  record(__func__, bEnable);
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    if (bEnable == FALSE) {
      removeHot(Sonar_Colors, pane);
      continue;
    }
    // Read afresh for every pane: a change of fishing mode may land midway.
    const bool bIce = ice();
    // Open water starts at the fourth entry: 22 - 3 = 19 choices, the first storing 1. Ice offers
    // all 22, the flasher palettes 20-22 first.
    const U32 u32First = bIce ? 0 : FLASHER_PALETTES;
    U_MENU_bRegisterHotIconSelectorMenu(
        Sonar_Colors, &sonarcolorpalette_icon, MENU_SONAR_COLORS, H_DBIDS_Id("SSPL"), ICE_PALETTES - u32First,
        s_apIcePaletteIcons + u32First, s_au32IcePalettes + u32First, M_BASIC, pane.eView, pane.eSplit);
  }
}

void vMenuBottomLockZoom(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable == FALSE) {
    // Removes the item from all three zoom panes, whichever set registered it.
    U_MENU_bUnregisterHotMenuItem(Bottom_Lock, SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Bottom_Lock, SONAR_ZOOM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Bottom_Lock, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
    return;
  }
  // Open water gets one M_BASIC item on the zoom view. Ice gets M_ADVANCED items on the ice zoom
  // view and the zoom-flasher pane. All of them store "SSBL", which
  // vHandlResetBottomAndShowCursorMenu reads.
  if (!ice()) {
    hotSelector(Bottom_Lock, &Bottomlock_icon, MENU_SONAR_BOTTOM_LOCK_ZOOM, ID_SSBL, s_apOnOff, s_au32OnOff,
                M_BASIC, SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    return;
  }
  hotSelector(Bottom_Lock, &Bottomlock_icon, MENU_SONAR_BOTTOM_LOCK_ZOOM, ID_SSBL, s_apOnOff, s_au32OnOff,
              M_ADVANCED, SONAR_ZOOM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  hotSelector(Bottom_Lock, &Bottomlock_icon, MENU_SONAR_BOTTOM_LOCK_ZOOM, ID_SSBL, s_apOnOff, s_au32OnOff,
              M_ADVANCED, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, SPLIT_RIGHT_WINDOW);
}

void vMenuInterferenceRejection(BOOLEAN bEnable) {
  record(__func__, bEnable);
  for (const VIEW_AND_SPLIT& pane : All2DViews) {
    if (bEnable == FALSE) {
      removeHot(CHIRP_IR, pane);
    } else {
      // Each pane gets the same "SICR" selector with seven levels.
      hotSelector(CHIRP_IR, nullptr, MENU_INTERFERENCE_REJECTION, H_DBIDS_Id("SICR"), s_apInterference,
                  s_au32Interference, M_BASIC, pane.eView, pane.eSplit);
    }
  }
}

void vMenuConeAngleSelect(BOOLEAN bEnable) {
  record(__func__, bEnable);
  S_TRANSDUCER_vUpdateICEMenus(0, bEnable, 0);
}

void vMenuUpperRange240ft(BOOLEAN bEnable) {
  record(__func__, bEnable);
  upperRange(bEnable, s_Range240);
}

void vMenuUpperRange1000ft(BOOLEAN bEnable) {
  record(__func__, bEnable);
  upperRange(bEnable, s_Range1000);
}

void vMenuUpperRange1500ft(BOOLEAN bEnable) {
  record(__func__, bEnable);
  upperRange(bEnable, s_Range1500);
}

void vMenuLowerRange240ft(BOOLEAN bEnable) {
  record(__func__, bEnable);
  lowerRange(bEnable, s_Range240);
}

void vMenuLowerRange1000ft(BOOLEAN bEnable) {
  record(__func__, bEnable);
  lowerRange(bEnable, s_Range1000);
}

void vMenuLowerRange1500ft(BOOLEAN bEnable) {
  record(__func__, bEnable);
  lowerRange(bEnable, s_Range1500);
}

// --- the low-frequency beam --------------------------------------------------------------

void vSetLFBeamNone(BOOLEAN bEnable) {
  record(__func__, bEnable);
  // Both vSetLFBeamNone and vSetLFBeam83kHz store 83 in "CSFL" on TRUE; FALSE writes nothing.
  if (bEnable != FALSE) H_DATABASE_bUpdateValueU32(ID_CSFL, 83, P_NORMAL);
}

void vSetLFBeam83kHz(BOOLEAN bEnable) {
  record(__func__, bEnable);
  if (bEnable != FALSE) H_DATABASE_bUpdateValueU32(ID_CSFL, 83, P_NORMAL);
}

// The unit drives no 50 kHz beam.
void vSetLFBeam50kHz(BOOLEAN bEnable) { record(__func__, bEnable); }

// --- the zoom views' actions --------------------------------------------------------------

void vHandlResetBottomAndShowCursorMenu(BOOLEAN bOn) {
  // The actions go on the ice zoom view only when bOn is TRUE, bottom lock is off and the unit is
  // in ice mode. Any other case removes them from both zoom views, so turning bottom lock on and
  // calling again takes them away.
  const bool bIce = ice();
  const bool bBottomLock = readBoolean(ID_SSBL);
  if (bOn != FALSE && !bBottomLock && bIce) {
    zoomActions(SONAR_ZOOM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    return;
  }
  for (LAYER_ID view : {SONAR_ZOOM_VIEW_PRIORITY, SONAR_ZOOM_ICE_VIEW_PRIORITY}) {
    U_MENU_bUnregisterHotMenuItem(Reset_Bottom_Zoom, view, SPLIT_FULL_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Show_Cursor, view, SPLIT_FULL_WINDOW);
  }
}

// --- imaging frequency menus -------------------------------------------------------------

void vMenuKWFrequency(U32 u32Transducer) {
  record(__func__, u32Transducer);
  const IMAGING_STATE s = readImagingState(__func__, s_KWMenu);
  // KW needs the composite flag and a non-zero "YST3" to show the shared item; FV needs the flag
  // alone.
  const bool bComposite = s.bCompositeFlag && readU32(ID_YST3) != 0;
  const FREQUENCY_CHOICES* pChoices = sharedImagingChoices(u32Transducer, s.bChirp);
  if (pChoices != nullptr) {
    if (bComposite) {
      registerFrequency(s.bChirp ? Imaging_CHIRP_Display_Frequency : Imaging_Display_Frequency,
                        MENU_IMAGING_FREQUENCY_SELECT, ID_SFVF, *pChoices);
    } else {
      registerFrequency(s.bChirp ? KW_CHIRP_Display_Frequency : KW_Display_Frequency,
                        MENU_KW_IMAGING_FREQUENCY_SELECT, ID_SKWF, *pChoices);
    }
    // Transducer 5 registers without logging.
    if (u32Transducer != 5) {
      log_me(bComposite ? "[%d]%s: in composite mode" : "[%d]%s: register KW frequency", __LINE__, __func__);
    }
    return;
  }
  // These transducers have a KW menu only. 15, 17 and 18 offer 455 and 800 kHz; 28, 30 and 35 add
  // Zenthe. 33 always registers the CHIRP Zenthe list, whatever the CHIRP flags.
  switch (u32Transducer) {
    case 15:
    case 17:
    case 18:
      registerFrequency(s.bChirp ? KW_CHIRP_Display_Frequency : KW_Display_Frequency,
                        MENU_KW_IMAGING_FREQUENCY_SELECT, ID_SKWF,
                        s.bChirp ? s_HighDefinitionChirp : s_HighDefinition);
      break;
    case 28:
    case 30:
    case 35:
      registerFrequency(s.bChirp ? KW_CHIRP_Display_Frequency : KW_Display_Frequency,
                        MENU_KW_IMAGING_FREQUENCY_SELECT, ID_SKWF,
                        s.bChirp ? s_ZentheImagingChirp : s_ZentheImaging);
      break;
    case 33:
      registerFrequency(KW_CHIRP_Display_Frequency, MENU_KW_IMAGING_FREQUENCY_SELECT, ID_SKWF,
                        s_Zenthe455Chirp);
      break;
    default:
      break;
  }
}

void vMenuFVFrequency(U32 u32Transducer) {
  record(__func__, u32Transducer);
  const IMAGING_STATE s = readImagingState(__func__, s_FVMenu);
  const bool bComposite = s.bCompositeFlag;
  const FREQUENCY_CHOICES* pChoices = sharedImagingChoices(u32Transducer, s.bChirp);
  // Only the transducers of sharedImagingChoices get an FV item; for any other number the four
  // items stay removed.
  if (pChoices == nullptr) return;
  if (bComposite) {
    registerFrequency(s.bChirp ? Imaging_CHIRP_Display_Frequency : Imaging_Display_Frequency,
                      MENU_IMAGING_FREQUENCY_SELECT, ID_SFVF, *pChoices);
  } else {
    registerFrequency(s.bChirp ? FV_CHIRP_Display_Frequency : FV_Display_Frequency,
                      MENU_FV_IMAGING_FREQUENCY_SELECT, ID_SFVF, *pChoices);
  }
  if (bComposite && u32Transducer != 5 && u32Transducer != 34) {
    log_me("[%d]%s: in composite mode", __LINE__, __func__);
  } else if (!bComposite && u32Transducer != 34) {
    log_me("[%d]%s: register FV frequency", __LINE__, __func__);
  }
}

// --- items nothing in the unit calls ---------------------------------------------------------

void vMenuImagingAutoPingOff(BOOLEAN bEnable) {
  if (bEnable != FALSE && readU32(ID_YST3) == 31) {
    readBoolean(H_DBIDS_Id("ELPM"));
    readBoolean(H_DBIDS_Id("ECPM"));
  }
  // The FV background-pinging item is removed whatever bEnable is.
  U_MENU_bUnregisterMainMenuItem(FV_Background_Pinging, Sonar);
}

void vMenuJigging(U32 u32Transducer2D, U32 u32TransducerFV) {
  log_me("[%d]%s: YST1 = %d, YST3 = %d\n", __LINE__, __func__, static_cast<int>(u32Transducer2D),
         static_cast<int>(u32TransducerFV));
  // Transducer numbers 2, 9, 10, 25 and 26 count here, and the FV transducer must be non-zero.
  const bool bSideImaging2D = u32Transducer2D == 2 || u32Transducer2D == 9 || u32Transducer2D == 10 ||
                              u32Transducer2D == 25 || u32Transducer2D == 26;
  if (u32TransducerFV != 0 && bSideImaging2D) {
    // bRegistered2D makes a repeated enable register nothing twice.
    if (bRegistered2D != FALSE) return;
    for (const VIEW_AND_SPLIT& pane : All2DViews) {
      hotSelector(Jigging_Mode, &Bottomlock_icon, MENU_JIGGING, ID_SJIG, s_apOnOff, s_au32OnOff, M_ADVANCED,
                  pane.eView, pane.eSplit);
    }
    bRegistered2D = TRUE;
    log_me("[%d]%s: add jigging menu to all 2D views\n", __LINE__, __func__);
    return;
  }
  if (bRegistered2D == FALSE) return;
  // "SJIG" is set FALSE before the items go, so jigging is not left on with no item left to turn
  // it off.
  H_DATABASE_bUpdateValueBoolean(ID_SJIG, FALSE, P_NORMAL);
  log_me("[%d]%s: FV not being used locally or remotely, turn jigging off\n", __LINE__, __func__);
  removeHotFromAll2DViews(Jigging_Mode);
  bRegistered2D = FALSE;
  log_me("[%d]%s: remove jigging menu from all 2D views\n", __LINE__, __func__);
}
