// What the wireless remote puts on the screen and into the menus: the
// "Wireless Remote" menus in which the user chooses what the keys do, the
// confirmations of the setting a key just changed, the "Sync New Remote"
// dialog with its completion note, and the full-screen data page with four
// large readouts and the remote's battery gauge. Everything here runs in the
// remote task's thread except the three drawings (view task) and the
// check-box and sync callbacks (menu task), which never take RES_BT_REMOTE:
// the confirmation code calls into the menu task's module while holding it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "accessories/t_btremote.h"
#include "accessories/t_btremote_private.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/u_convert.h"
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
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

using namespace btremote;

namespace {

// --- the menu map and tree ------------------------------------------------------------

REMOTE_MENU_MAP s_RemoteMenuMap[BT_MENU_COUNT] = {
    {0, DBID_SK12, FALSE}, {1, DBID_SK12, FALSE}, {2, DBID_SK12, FALSE}, {3, DBID_SK12, FALSE},
    {4, DBID_SK12, FALSE}, {0, DBID_SK13, FALSE}, {1, DBID_SK13, FALSE}, {2, DBID_SK13, FALSE},
    {3, DBID_SK13, FALSE}, {4, DBID_SK13, FALSE}, {5, DBID_SK13, FALSE}, {0, DBID_SK14, FALSE},
    {1, DBID_SK14, FALSE}, {2, DBID_SK14, FALSE}, {3, DBID_SK14, FALSE}, {4, DBID_SK14, FALSE},
    {5, DBID_SK14, FALSE}, {0, DBID_SK62, FALSE}, {1, DBID_SK62, FALSE}, {2, DBID_SK62, FALSE},
    {0, DBID_SK63, FALSE}, {1, DBID_SK63, FALSE}, {2, DBID_SK63, FALSE}, {0, DBID_SK64, FALSE},
    {1, DBID_SK64, FALSE}, {2, DBID_SK64, FALSE}, {0, DBID_SK01, FALSE}, {1, DBID_SK01, FALSE},
    {2, DBID_SK01, FALSE},
};
// The item text of each box, by map index.
const LANGUAGE_TEXT s_apMenuItemText[BT_MENU_COUNT] = {
    Sensitivity,
    Chart_Speed,
    Surface_Clutter,
    Lower_Range,
    Noise_Filter,
    Display_Frequency_2D,
    RTS_Window,
    Flickvane_2D,
    Sonar,
    Sonar_Colors,
    Fish_ID_Plus,
    Display_Frequency_2D,
    RTS_Window,
    Flickvane_2D,
    Sonar,
    Sonar_Colors,
    Fish_ID_Plus,
    Zoom,
    Casting_Rings,
    Shaded_Depth,
    Chart_Detail_Level,
    Chart_Orientation,
    Waypoint_Proximity_Flags,
    Chart_Detail_Level,
    Chart_Orientation,
    Waypoint_Proximity_Flags,
    Power_Off,
    MOB,
    Sonar,
};
// The marks of one group change together; the menu task and the remote
// task both mark boxes.
std::mutex s_mapLock;

struct SUBMENU {
  LANGUAGE_TEXT pName;
  S32 s32Priority;
  U32 u32First;  // its first box in the map
  U32 nBoxes;
};
struct BRANCH {
  LANGUAGE_TEXT pName;
  S32 s32Priority;
  std::array<SUBMENU, 3> subs;
  U32 nSubs;
  bool bSyncItem;  // "Sync New Remote" follows the submenus
};
constexpr S32 kSyncPriority = 3;
const BRANCH s_Sonar2D = {Remote_Sonar_2D,
                          2,
                          {{{Remote_Sonar_2D_Plus_Minus_Keys, 2, 0, 5},
                            {Remote_Sonar_2D_Menu_Key, 3, 5, 6},
                            {Remote_Sonar_2D_Menu_Hold, 4, 11, 6}}},
                          3,
                          false};
const BRANCH s_ChartNav = {Remote_Chart_Navionics,
                           7,
                           {{{Remote_Chart_Plus_Minus_Keys, 2, 17, 3},
                             {Remote_Chart_Menu_Key, 3, 20, 3},
                             {Remote_Chart_Menu_Hold, 4, 23, 3}}},
                           3,
                           false};
const BRANCH s_Options = {Options, 9, {{{Remote_Mark_Hold, 2, 26, 3}}}, 1, true};

std::atomic<BOOLEAN> s_bDongleConnectedMenuSetup{FALSE};
std::atomic<BOOLEAN> s_bChartMenuSetup{FALSE};
BOOLEAN s_bSiuf = FALSE;  // "SIUF" went non-zero once
U32 s_u32Ymss = 0;        // the last "YMSS"

// --- the remote's own centred menus ---------------------------------------------------

const LANGUAGE_TEXT s_apOffOn[] = {Off, On};
const U32 s_au32OffOn[] = {0, 1};
const LANGUAGE_TEXT s_apDeploy[] = {Choice_Deploy, Choice_Deploy, Choice_Retract};
const U32 s_au32Deploy[] = {0, 1, 2};
const LANGUAGE_TEXT s_apPlatinum[] = {Hidden, Choice_Land, Choice_Land_Water};
const U32 s_au32Platinum[] = {0, 1, 2};
const LANGUAGE_TEXT s_apSharpness[] = {Off, Filter_Low, Choice_Med, Pitch_High};
const U32 s_au32Sharpness[] = {0, 1, 2, 3};
const LANGUAGE_TEXT s_apNoiseFilter[] = {Off,           Filter_Low,    Filter_Medium,
                                         Filter_High_1, Filter_High_2, Filter_High_3};
const U32 s_au32NoiseFilter[] = {0, 25, 50, 75, 100, 125};
const LANGUAGE_TEXT s_apHiddenVisible[] = {Hidden, Visible};
const U32 s_au32HiddenVisible[] = {0, 1};
const LANGUAGE_TEXT s_apFvSide[] = {Left, Choice_Both, Right};
const U32 s_au32FvSide[] = {1, 3, 2};
const LANGUAGE_TEXT s_apPalettes[] = {Palette_1,  Palette_2,  Palette_3,  Palette_4,  Palette_5,
                                      Palette_6,  Palette_7,  Palette_8,  Palette_9,  Palette_10,
                                      Palette_11, Palette_12, Palette_13, Palette_14, Palette_15,
                                      Palette_16, Palette_17, Palette_18, Palette_19};
const U32 s_au32KwColor[] = {5, 6, 7, 4, 3, 1, 2, 8, 9, 10, 11, 12};
const LANGUAGE_TEXT s_apFrequency[] = {n455kHz, n800kHz};
const U32 s_au32Frequency[] = {H_DBIDS_Id("SSF4"), H_DBIDS_Id("SSF5")};
// Each limits array ends with the element for a unit not listed.
const MENU_LIMITS s_360RangeLimits[] = {{U_FEET, 6, 360, 1}, {U_NONE, 6, 360, 1}};
const MENU_STEP_LEVELS s_360RangeSteps[] = {{U_FEET, 50, 150}, {U_NONE, 50, 150}};
const MENU_LIMITS s_ContrastLimits[] = {{U_NONE, 1, 20, 1}};
const MENU_LIMITS s_ChartSpeedLimits[] = {{U_NONE, 1, 10, 1}};

struct SELECTOR_KIND {
  U32 u32Kind;
  const LANGUAGE_TEXT* pTexts;
  const U32* pValues;
  U32 nChoices;
};
const SELECTOR_KIND s_SelectorKinds[] = {
    {MENU_CHOICES_BOOLEAN, s_apOffOn, s_au32OffOn, 2},
    {MENU_CHOICES_360DEPLOY, s_apDeploy, s_au32Deploy, 3},
    {MENU_CHOICES_CHART_PLATINUM, s_apPlatinum, s_au32Platinum, 3},
    {MENU_CHOICES_SHARPNESS, s_apSharpness, s_au32Sharpness, 4},
    {MENU_CHOICES_CONTOUR, s_apOffOn, s_au32OffOn, 2},
    {MENU_CHOICES_NOISEFILTER, s_apNoiseFilter, s_au32NoiseFilter, 6},
    {MENU_CHOICES_WPT_PROXIMITY_FLAG, s_apHiddenVisible, s_au32HiddenVisible, 2},
    {MENU_CHOICES_FVSIDE, s_apFvSide, s_au32FvSide, 3},
    {MENU_CHOICES_KWCOLOR, s_apPalettes, s_au32KwColor, 12},
    {MENU_CHOICES_KWFREQ, s_apFrequency, s_au32Frequency, 2},
    {MENU_CHOICES_FVFREQ, s_apFrequency, s_au32Frequency, 2},
};

void T_BTREMOTE_vAddUnhandledMenu(const REMOTE_KEY_ACTION* pAction, BOOLEAN bDisplayMenu,
                                  BOOLEAN bLoopValues) {
  for (const SELECTOR_KIND& k : s_SelectorKinds) {
    if (k.u32Kind == pAction->u32AddMenuIndex) {
      U_MENU_bRegisterSingleCenteredMenuSelectorMenu(pAction->pString, pAction->fcid, k.nChoices, k.pTexts,
                                                     k.pValues, bDisplayMenu, bLoopValues);
      return;
    }
  }
  switch (pAction->u32AddMenuIndex) {
    case MENU_CHOICES_360RANGE:
      U_MENU_bRegisterSingleCenteredMenuVarStepSliderMenu(pAction->pString, &UpDepthRange_icon, pAction->fcid,
                                                          s_360RangeLimits, s_360RangeSteps, nullptr, nullptr,
                                                          nullptr, bDisplayMenu, bLoopValues);
      break;
    case MENU_CHOICES_CONTRAST:
      U_MENU_bRegisterSingleCenteredMenuSliderMenu(pAction->pString, pAction->fcid, s_ContrastLimits, nullptr,
                                                   nullptr, nullptr, bDisplayMenu, bLoopValues);
      break;
    case MENU_CHOICES_CHART_SPEED:
      U_MENU_bRegisterSingleCenteredMenuSliderMenu(pAction->pString, pAction->fcid, s_ChartSpeedLimits,
                                                   nullptr, nullptr, nullptr, bDisplayMenu, bLoopValues);
      break;
    default:  // the unit's own item, or no kind: nothing to register
      break;
  }
}

// The unit's existing item of that name in the current view, or the
// remote's own centred menu.
void s_vActivate(const REMOTE_KEY_ACTION* pAction, BOOLEAN bDisplayMenu, BOOLEAN bLoopValues) {
  if (pAction->u32AddMenuIndex == MENU_CHOICES_NONE) {
    S32 s32View = 0;
    H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
    U_MENU_vActivateSingleCenteredMenu(pAction->pString, s32View, bDisplayMenu, bLoopValues,
                                       pAction->pLocationMenuString);
  } else {
    T_BTREMOTE_vAddUnhandledMenu(pAction, bDisplayMenu, bLoopValues);
  }
}

// --- the confirmation state -------------------------------------------------------------

std::atomic<LANGUAGE_TEXT> s_pMenuString{nullptr};
std::atomic<BOOLEAN> s_bMenuActive{FALSE};
std::atomic<LANGUAGE_TEXT> s_pMessageBoxString{nullptr};
CONF_MSG_BOX* s_pMessageBox = nullptr;  // RES_BT_REMOTE
std::atomic<BOOLEAN> s_bSyncMessage{FALSE};
std::atomic<BOOLEAN> s_bSyncComplete{FALSE};

// The data page.
std::atomic<BOOLEAN> s_bDataBarDisplayOn{FALSE};
std::atomic<U32> s_u32DataBarPage{1};
std::atomic<BOOLEAN> s_bDataFlashOn{FALSE};

const FOURCHARID s_fcidSelection[8] = {DBID_BDEP,          DBID_BSPD, DBID_BHDG, DBID_BVLT,
                                       H_DBIDS_Id("BXTE"), DBID_BSPD, DBID_BHDG, H_DBIDS_Id("BBRG")};
const LANGUAGE_TEXT s_fcidTitle[8] = {Depth, Speed, Box_Course, Voltage, XTE, Speed, Box_Course, Bearing};

const char* s_zText(LANGUAGE_TEXT pTable) {
  const unsigned n = nCurrentLanguage();
  return pTable[n < unsigned(NUMBER_OF_LANGUAGES) ? n : 0];
}

bool s_bEmpty(const char* z) { return z[0] == 0 && (!U_WSTRING_bIsUnicodeLanguage() || z[1] == 0); }

// A display text cut to what cStatement holds, at a whole character: 47
// 8-bit characters, or 23 wide ones, and the end.
void s_vCopyStatement(char (&acOut)[48], const char* zText) {
  std::memset(acOut, 0, sizeof acOut);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    for (size_t i = 0; i + 1 < sizeof acOut - 2 && (zText[i] != 0 || zText[i + 1] != 0); i += 2) {
      acOut[i] = zText[i];
      acOut[i + 1] = zText[i + 1];
    }
  } else {
    for (size_t i = 0; i < sizeof acOut - 1 && zText[i] != 0; ++i) acOut[i] = zText[i];
  }
}

void s_vRegisterLayer(DRAW_FUNCTION* pfnDraw, LAYER_ID layer) {
  U_VIEW_bRegisterLayer(pfnDraw, layer, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

void s_vRegisterBranch(const BRANCH& b) {
  // The menu task keeps the name lists by address and reads them whenever
  // the item opens: they are the branches' own names, never a local copy.
  const LANGUAGE_TEXT* apName = &b.pName;
  U_MENU_bRegisterSubMenuSubMenu(b.pName, Wireless_Remote, nullptr, static_cast<MENU_PRIORITY>(b.s32Priority),
                                 apName, apName, nullptr, 1, M_BASIC);
  for (U32 s = 0; s < b.nSubs; ++s) {
    const SUBMENU& sub = b.subs[s];
    const LANGUAGE_TEXT* apSub = &sub.pName;
    U_MENU_bRegisterSubMenuSubMenu(sub.pName, b.pName, nullptr, static_cast<MENU_PRIORITY>(sub.s32Priority),
                                   apSub, apSub, nullptr, 1, M_BASIC);
    for (U32 i = sub.u32First; i < sub.u32First + sub.nBoxes; ++i) {
      U_MENU_bRegisterSubMenuCheckBoxMenu(
          s_apMenuItemText[i], sub.pName, nullptr,
          static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + static_cast<S32>(s_RemoteMenuMap[i].u32MenuPosition)),
          i, T_BTREMOTE_bIsSelected, T_BTREMOTE_bSelect, M_BASIC);
    }
  }
  if (b.bSyncItem) {
    U_MENU_bRegisterSubMenuActionMenu(Sync_New_Remote, b.pName, nullptr,
                                      static_cast<MENU_PRIORITY>(kSyncPriority), T_BTREMOTE_vSyncNewRemote,
                                      FALSE, M_BASIC);
  }
}

void s_vUnregisterBranch(const BRANCH& b) {
  for (U32 s = 0; s < b.nSubs; ++s) {
    const SUBMENU& sub = b.subs[s];
    for (U32 i = sub.u32First; i < sub.u32First + sub.nBoxes; ++i)
      U_MENU_bUnregisterSubMenuItem(sub.pName, s_apMenuItemText[i]);
  }
  if (b.bSyncItem) U_MENU_bUnregisterSubMenuItem(b.pName, Sync_New_Remote);
  for (U32 s = 0; s < b.nSubs; ++s) U_MENU_bUnregisterSubMenuItem(b.pName, b.subs[s].pName);
  U_MENU_bUnregisterSubMenuItem(Wireless_Remote, b.pName);
}

void T_BTREMOTE_vSetupSonar2DMenu(BOOLEAN bEnable) {
  if (bEnable) {
    s_vRegisterBranch(s_Sonar2D);
  } else {
    s_vUnregisterBranch(s_Sonar2D);
  }
}
void T_BTREMOTE_vSetupChartNavionicsMenu(BOOLEAN bEnable) {
  if (bEnable) {
    s_vRegisterBranch(s_ChartNav);
  } else {
    s_vUnregisterBranch(s_ChartNav);
  }
}
void T_BTREMOTE_vSetupOptionsMenu(BOOLEAN bEnable) {
  if (bEnable) {
    s_vRegisterBranch(s_Options);
  } else {
    s_vUnregisterBranch(s_Options);
  }
}

void s_vRebuildOptions() {
  T_BTREMOTE_vSetupOptionsMenu(FALSE);
  T_BTREMOTE_vSetupOptionsMenu(TRUE);
}

// --- the data page -----------------------------------------------------------------------

COLOR s_slot(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

void s_vFill(BITMAP* pBitmap, COLOR color, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT corner{x0, y0};
  G_BOX_vDrawFilled(pBitmap, color, &corner, U32(x1 - x0 + 1), U32(y1 - y0 + 1));
}

void s_vLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0};
  const POINT b{x1, y1};
  G_LINE_vDraw(pBitmap, s_slot(u32Slot), &a, &b);
}

S32 s_s32Width(const FONT_DEF* pFont, const char* zText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(zText)));
}

void s_vText(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* zText) {
  POINT anchor{x, y};
  G_STRING_vPut(pBitmap, s_slot(35), &anchor, pFont, reinterpret_cast<const U8*>(zText));
}

struct QUADRANT {
  POINT title;  // left end
  POINT value;  // right end
  POINT units;  // right end
};
constexpr QUADRANT s_Quadrants[4] = {
    {{13, 430}, {388, 252}, {388, 430}},
    {{412, 430}, {787, 252}, {737, 430}},
    {{412, 191}, {787, 13}, {787, 191}},
    {{13, 191}, {388, 13}, {388, 191}},
};

void s_vDrawReadout(BITMAP* pBitmap, FOURCHARID fcidChoice, LANGUAGE_TEXT pTitle, const QUADRANT& q,
                    U32 nLang, BOOLEAN bFlashOn) {
  DB_DATA_TYPE value{};
  DB_ATTRIBUTES attributes{};
  if (!H_DATABASE_bFetch(fcidChoice, &value, nullptr, &attributes)) return;
  if (attributes.DataType == D_FCID) {
    BOOLEAN bValid = FALSE;
    char acValue[T_INFO_VALUE_BUFFER] = {};
    char acUnits[64] = {};
    T_INFO_vGetData(value.u32Val, &bValid, acValue, acUnits, T_INFO_pBoldFont(17), T_INFO_pBoldFont(17),
                    nLang);
    // An invalid value blinks with the redraws.
    if (s_bEmpty(acValue) || (!bValid && !bFlashOn)) return;
    const FONT_DEF* pSmall = T_INFO_pBoldFont(38);
    const FONT_DEF* pLarge = T_INFO_pBoldFont(100);
    s_vText(pBitmap, q.title.x, q.title.y, pSmall, s_zText(pTitle));
    s_vText(pBitmap, q.value.x - s_s32Width(pLarge, acValue), q.value.y, pLarge, acValue);
    const S32 xUnits = q.units.x - s_s32Width(pSmall, acUnits);
    s_vText(pBitmap, xUnits, q.units.y, pSmall, acUnits);
    s_vFill(pBitmap, s_slot(236), xUnits - 14, q.units.y - 20, xUnits - 14 + 3, q.units.y - 20 + 66);
  } else if (attributes.DataType == D_POINTER && value.vpPointer != nullptr) {
    auto* pfnRender = reinterpret_cast<INFO_BOX_RENDERER*>(value.vpPointer);
    POINT at{13, 252};
    pfnRender(pBitmap, &at, static_cast<VIB_DIRECTION>(0), nLang);
  }
}

// The gauge's colours: red below three levels, green from three on.
constexpr COLOR s_LowLevel[3] = {0xFC10, 0xF800, 0x7800};
constexpr COLOR s_GoodLevel[3] = {0x9ED4, 0x3DA9, 0x1AC4};

void s_vDrawBattery(BITMAP* pBitmap, U32 u32Battery) {
  // The frame of the gauge in the upper right corner.
  s_vFill(pBitmap, s_slot(238), 747, 410, 799, 479);
  const POINT corner{747, 410};
  G_BOX_vDraw(pBitmap, s_slot(32), &corner, 53, 70);
  s_vLine(pBitmap, 236, 748, 478, 798, 478);
  s_vLine(pBitmap, 236, 748, 411, 748, 478);
  s_vLine(pBitmap, 239, 748, 411, 798, 411);
  s_vLine(pBitmap, 239, 798, 411, 798, 478);
  s_vFill(pBitmap, s_slot(243), 750, 413, 796, 476);
  // A level a tenth; more than a hundred still fills the gauge only.
  const U32 nLevels = std::min<U32>((u32Battery + 9) / 10, 10);
  if (nLevels != 0) {
    const COLOR* pColors = nLevels < 3 ? s_LowLevel : s_GoodLevel;
    const S32 yTop = 416 + S32(nLevels) * 6 - 2;
    s_vFill(pBitmap, pColors[0], 752, 416, 754, yTop);
    s_vFill(pBitmap, pColors[1], 755, 416, 788, yTop);
    s_vFill(pBitmap, pColors[2], 789, 416, 791, yTop);
  }
  const POINT at{755, 421};
  G_ICON_vPut(pBitmap, &Remote_Battery_Symbol, &at);
}

}  // namespace

// --- the check boxes (menu task) ----------------------------------------------------------

BOOLEAN T_BTREMOTE_bIsSelected(U32 u32Context) {
  return u32Context < BT_MENU_COUNT ? s_RemoteMenuMap[u32Context].bIsSelected.load() : FALSE;
}

BOOLEAN T_BTREMOTE_bSelect(U32 u32Context) {
  if (u32Context >= BT_MENU_COUNT) return FALSE;
  const REMOTE_MENU_MAP& entry = s_RemoteMenuMap[u32Context];
  {
    const std::lock_guard<std::mutex> lock(s_mapLock);
    for (REMOTE_MENU_MAP& e : s_RemoteMenuMap) {
      if (e.fcid == entry.fcid) e.bIsSelected.store(FALSE);
    }
    s_RemoteMenuMap[u32Context].bIsSelected.store(TRUE);
  }
  H_DATABASE_bUpdateEverythingU32(entry.fcid, entry.u32MenuPosition, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  return TRUE;
}

// --- the sync dialog (menu task) ------------------------------------------------------------

void T_BTREMOTE_vSyncNewRemote(void) {
  s_u32LastRequest.store(static_cast<U32>(BLUETOOTH_TYPE_SET_MODE) << 8 | REMOTE_MODE_PAIRING);
  T_MENU_vRemoveMenus();
  vTakeUnitKeys();
  s_bSyncMessage.store(TRUE);
  s_vRegisterLayer(T_BTREMOTE_vRenderSyncMessage, INFO_BT_CONF_LAYER);
  vSendLastRequest();
}

// --- the drawings (view task) -----------------------------------------------------------------

void T_BTREMOTE_vRenderMessageBox(BITMAP* pBitmap, WINDOW_SPECIFICATION*) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  if (s_bSyncComplete.load()) {
    U_DIALOG_vDrawDialog(pBitmap, s_zText(Remote_Syncing_Complete),
                         bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr, nullptr,
                         nullptr, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER);
    return;
  }
  const L_MUTEX_Guard guard(RES_BT_REMOTE);
  CONF_MSG_BOX* pBox = s_pMessageBox;
  if (pBox == nullptr) return;
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  // The menu's text of the current value; a picture selector gives its
  // index, whose palette name stands for it. Otherwise the last text stays.
  char acSelection[96] = {};
  vUpdateStatement(pBox, T_MENU_u32GetSelection(pBox->pTitle, acSelection), acSelection);
  const FONT_DEF* pValueFont = T_INFO_pBoldFont(44);
  const FONT_DEF* pTitleFont = T_INFO_pBoldFont(19);
  const char* zTitle = s_zText(pBox->pTitle);
  const S32 wValue = s_s32Width(pValueFont, pBox->cStatement);
  const S32 wTitle = s_s32Width(pTitleFont, zTitle);
  const S32 wBox = std::max(wTitle, wValue) + 66;
  POINT anchor{x0 + (800 - x0 - wBox) / 2, (480 - 135) / 2};
  std::array<char, 96> title{};
  U_WSTRING_vw_strncpy(title.data(), zTitle, title.size() - 2, FALSE);
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &anchor, reinterpret_cast<BYTE*>(title.data()), JUSTIFICATION_CENTER,
                               wBox, 135, 80, FALSE);
  POINT at{anchor.x + (wBox - wValue) / 2, anchor.y + 28};
  G_STRING_vPut(pBitmap, s_slot(35), &at, pValueFont, reinterpret_cast<const U8*>(pBox->cStatement));
}

void T_BTREMOTE_vRenderSyncMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION*) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
      pBitmap, s_zText(Sync_New_Remote), &Remote_Sync_Graphic, s_zText(Sync_New_Remote_Step_1),
      s_zText(Sync_New_Remote_Step_2),
      const_cast<FONT_DEF*>(bWide ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr), nullptr,
      s_zText(Cancel_Choice), JUSTIFICATION_LEFT, JUSTIFICATION_SCREEN_CENTER, FALSE, TRUE, 620, 400);
}

void T_BTREMOTE_vDrawRemoteInfoLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION*) {
  s_vFill(pBitmap, s_slot(238), 0, 0, 799, 479);
  const BOOLEAN bFlashOn = s_bDataFlashOn.load() ? FALSE : TRUE;
  s_bDataFlashOn.store(bFlashOn);
  // The frame: an outline around the screen and a bevel inside it.
  const POINT origin{0, 0};
  G_BOX_vDraw(pBitmap, s_slot(32), &origin, 800, 480);
  for (S32 i = 1; i <= 2; ++i) {
    s_vLine(pBitmap, 236, i, 479 - i, 799 - i, 479 - i);
    s_vLine(pBitmap, 236, i, i, i, 479 - i);
    s_vLine(pBitmap, 239, i, i, 799 - i, i);
    s_vLine(pBitmap, 239, 799 - i, i, 799 - i, 479 - i);
  }
  s_vFill(pBitmap, s_slot(236), 398, 13, 401, 237);
  s_vFill(pBitmap, s_slot(236), 398, 252, 401, 476);
  s_vFill(pBitmap, s_slot(236), 13, 238, 786, 241);
  const U32 nLang = nCurrentLanguage();
  const U32 u32First = s_u32DataBarPage.load() == 2 ? 4 : 0;
  for (U32 i = 0; i < 4; ++i)
    s_vDrawReadout(pBitmap, s_fcidSelection[u32First + i], s_fcidTitle[u32First + i], s_Quadrants[i], nLang,
                   bFlashOn);
  const U32 u32Battery = s_u32BatteryStatus.load();
  if (u32Battery != 0) s_vDrawBattery(pBitmap, u32Battery);
}

// --- the remote task's side -----------------------------------------------------------------

namespace btremote {

void vRegisterMenus() {
  if (s_bDongleConnectedMenuSetup.load()) return;
  static const LANGUAGE_TEXT apName[] = {Wireless_Remote};
  U_MENU_bRegisterMainSubMenu(Wireless_Remote, Accessories, MENU_BTREMOTE, apName, apName, nullptr, 1,
                              M_BASIC);
  T_BTREMOTE_vSetupSonar2DMenu(TRUE);
  T_BTREMOTE_vSetupOptionsMenu(TRUE);
  s_bDongleConnectedMenuSetup.store(TRUE);
}

BOOLEAN bMenusRegistered() { return s_bDongleConnectedMenuSetup.load(); }

U32 u32SelectMenuEntry(FOURCHARID fcid, U32 u32Position) {
  U32 u32Found = BT_MENU_COUNT;
  for (U32 i = 0; i < BT_MENU_COUNT; ++i) {
    if (s_RemoteMenuMap[i].fcid != fcid) continue;
    if (s_RemoteMenuMap[i].u32MenuPosition == u32Position || u32Found == BT_MENU_COUNT) u32Found = i;
    if (s_RemoteMenuMap[i].u32MenuPosition == u32Position) break;
  }
  if (u32Found == BT_MENU_COUNT) return u32Position;
  T_BTREMOTE_bSelect(u32Found);
  return s_RemoteMenuMap[u32Found].u32MenuPosition;
}

void vReadMenuSettings() {
  U32 u32Value = 0;
  H_DATABASE_bFetchU32(DBID_SIUF, &u32Value, nullptr, nullptr);
  s_bSiuf = u32Value != 0 ? TRUE : FALSE;
  s_u32Ymss = 0;
  H_DATABASE_bFetchU32(DBID_YMSS, &s_u32Ymss, nullptr, nullptr);
}

void vHandleMenuNotice(FOURCHARID fcid, U32 u32Value) {
  const bool bMenus = s_bDongleConnectedMenuSetup.load() != FALSE;
  if (fcid == DBID_SIUF) {
    if (u32Value != 0 && !s_bSiuf) {
      s_bSiuf = TRUE;
      if (bMenus) s_vRebuildOptions();
    }
  } else if (fcid == DBID_YMSS) {
    if (bMenus && (s_u32Ymss == 0 || u32Value == 0)) s_vRebuildOptions();
    s_u32Ymss = u32Value;
  } else if (fcid == DBID_IPEN && bMenus) {
    T_BTREMOTE_vSetupChartNavionicsMenu(FALSE);
    T_BTREMOTE_vSetupChartNavionicsMenu(TRUE);
    s_bChartMenuSetup.store(TRUE);
  }
}

LANGUAGE_TEXT pMenuString() { return s_pMenuString.load(); }
BOOLEAN bMenuActive() { return s_bMenuActive.load(); }
LANGUAGE_TEXT pMessageBoxString() { return s_pMessageBoxString.load(); }
void vRememberMenuString(LANGUAGE_TEXT p) { s_pMenuString.store(p); }
void vRememberMessageBoxString(LANGUAGE_TEXT p) { s_pMessageBoxString.store(p); }

BOOLEAN bMessageBoxExists() {
  const L_MUTEX_Guard guard(RES_BT_REMOTE);
  return s_pMessageBox != nullptr ? TRUE : FALSE;
}

void vOpenMenuConfirmation(const REMOTE_KEY_ACTION* pAction, BOOLEAN bLoopValues) {
  s_pMenuString.store(pAction->pString);
  s_vActivate(pAction, TRUE, bLoopValues);
  s_bMenuActive.store(TRUE);
}

void vOpenBoxConfirmation(const REMOTE_KEY_ACTION* pAction, BOOLEAN bLoopValues) {
  s_pMessageBoxString.store(pAction->pString);
  if (bMessageBoxExists()) return;
  s_vActivate(pAction, FALSE, bLoopValues);
  auto* pBox = static_cast<CONF_MSG_BOX*>(H_MEMORY_pvCalloc(1, sizeof(CONF_MSG_BOX)));
  if (pBox == nullptr) return;
  pBox->pTitle = pAction->pString;
  pBox->pTitleIcon = &confirm_icon;
  {
    // The box is whole before the layer that draws it is asked for.
    const L_MUTEX_Guard guard(RES_BT_REMOTE);
    if (s_pMessageBox != nullptr) {
      H_MEMORY_vFree(pBox);
      return;
    }
    s_pMessageBox = pBox;
  }
  s_vRegisterLayer(T_BTREMOTE_vRenderMessageBox, INFO_BT_CONF_LAYER);
}

void vClearVisualConfirmation() {
  if (s_bSyncComplete.load()) {
    vCancelTimer(SEMA_TIMER_BT_CONF);
    U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
    s_bSyncComplete.store(FALSE);
    return;
  }
  {
    const L_MUTEX_Guard guard(RES_BT_REMOTE);
    vCancelTimer(SEMA_TIMER_BT_CONF);
    U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
    if (LANGUAGE_TEXT pMenu = s_pMenuString.load()) {
      T_MENU_vDoRemoveSingleCenteredMenu();
      U_MENU_bUnregisterSingleCenteredMenu(pMenu);
      s_pMenuString.store(nullptr);
      s_bMenuActive.store(FALSE);
    }
    if (s_pMessageBox != nullptr) {
      T_MENU_vDoRemoveSingleCenteredMenu();
      if (LANGUAGE_TEXT pBoxMenu = s_pMessageBoxString.load()) U_MENU_bUnregisterSingleCenteredMenu(pBoxMenu);
      H_MEMORY_vFree(s_pMessageBox);
      s_pMessageBox = nullptr;
      s_pMessageBoxString.store(nullptr);
    }
  }
  s_eLastKey.store(REMOTE_KEY_NONE);
}

BOOLEAN bSyncMessageUp() { return s_bSyncMessage.load(); }

void vCompleteSync() {
  s_bSyncMessage.store(FALSE);
  U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
  s_bSyncComplete.store(TRUE);
  s_vRegisterLayer(T_BTREMOTE_vRenderMessageBox, INFO_BT_CONF_LAYER);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  vStartTimer(SEMA_TIMER_BT_CONF);
}

BOOLEAN bDataPageUp() { return s_bDataBarDisplayOn.load(); }

void vToggleDataPage() {
  if (s_bDataBarDisplayOn.load()) {
    s_bDataBarDisplayOn.store(FALSE);
    U_VIEW_bUnRegisterLayer(INFO_BT_REMOTE_LAYER);
    vReleaseUnitKeys();
  } else {
    s_bDataBarDisplayOn.store(TRUE);
    s_vRegisterLayer(T_BTREMOTE_vDrawRemoteInfoLayer, INFO_BT_REMOTE_LAYER);
    vTakeUnitKeys();
  }
}

void vHideDataPage() {
  if (!s_bDataBarDisplayOn.load()) return;
  s_bDataBarDisplayOn.store(FALSE);
  U_VIEW_bUnRegisterLayer(INFO_BT_REMOTE_LAYER);
  vReleaseUnitKeys();
}

void vSwitchDataPage() {
  s_u32DataBarPage.store(s_u32DataBarPage.load() == 1 ? 2 : 1);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void vTakeUnitKeys() {
  U_KEYBOARD_bRegisterKeys(M_BT_REMOTE, 0xFFEE, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_BT_REMOTE, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
}

void vReleaseUnitKeys() { U_KEYBOARD_bUnregisterKeys(M_BT_REMOTE, KEY_ALL_BUT_POWER); }

void vHandleUnitKey(const MSG_KEY_CHANGE* pKey) {
  vHideDataPage();
  if (!s_bSyncMessage.load()) return;
  if (pKey->key == KEY_EXIT || (pKey->key == KEY_CURSOR && pKey->cursor == CURSOR_EAST)) {
    // The pairing request already sent stays with the dongle.
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
    vReleaseUnitKeys();
    s_bSyncMessage.store(FALSE);
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

void vUpdateStatement(CONF_MSG_BOX* pBox, U32 u32Index, const char* zSelection) {
  if (u32Index != 0xFFFFFFFFu) {
    // A palette past the names keeps the last text.
    if (pBox->pTitle == Sonar_Colors && u32Index < std::size(s_apPalettes))
      s_vCopyStatement(pBox->cStatement, s_zText(s_apPalettes[u32Index]));
  } else if (!s_bEmpty(zSelection)) {
    s_vCopyStatement(pBox->cStatement, zSelection);
  }
}

void vFillStateForTest(T_BTREMOTE_STATE* pState) {
  pState->bMenusRegistered = s_bDongleConnectedMenuSetup.load();
  pState->bChartMenusRegistered = s_bChartMenuSetup.load();
  pState->pMenuString = s_pMenuString.load();
  pState->bMenuActive = s_bMenuActive.load();
  pState->pMessageBoxString = s_pMessageBoxString.load();
  {
    const L_MUTEX_Guard guard(RES_BT_REMOTE);
    pState->bMessageBox = s_pMessageBox != nullptr ? TRUE : FALSE;
    if (s_pMessageBox != nullptr)
      std::memcpy(pState->acStatement, s_pMessageBox->cStatement, sizeof pState->acStatement);
  }
  pState->bSyncMessage = s_bSyncMessage.load();
  pState->bSyncComplete = s_bSyncComplete.load();
  pState->bDataPageUp = s_bDataBarDisplayOn.load();
  pState->u32DataPage = s_u32DataBarPage.load();
}

}  // namespace btremote

const REMOTE_MENU_MAP* T_BTREMOTE_pMenuMap(void) { return s_RemoteMenuMap; }
