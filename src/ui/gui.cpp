// The view-selection menu: its table of selectable views, their marks, the
// building and removal of the menu and the views' actions.
#include "ui/gui.h"

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace {

// The sub-menu names; the menu uses the first, the fourth and the sixth,
// each as a list of one.
const LANGUAGE_TEXT subname[6] = {View_Sonar,     View_Chart,     View_Radar,
                                  View_NMEA_2000, View_Accessory, View_System};
// Each of these points at one element of subname and is handed to the sub-menu registration with a
// count of 1, so the list holds just that one name.
const LANGUAGE_TEXT* const kSonarList = &subname[0];
const LANGUAGE_TEXT* const kNmea2000List = &subname[3];
const LANGUAGE_TEXT* const kSystemList = &subname[5];

// One plain function pointer per view and entry pair: the action stored in a table row takes no
// arguments, so the view and its on/off entry are fixed at compile time.
template <LAYER_ID V, FOURCHARID F>
constexpr pFun kSetView = &CViewSelectMenu::vSetView<V, F>;

// The rows are in the menu's order. pri is the layer sent to the view task and also the item's
// menu priority. Every row starts unmarked, so no view is listed until the view task has
// registered it.
VIEW viewInfo[GUI_NUMBER_OF_VIEWS] = {
    {Sonar_View,
     View_Sonar,
     SONAR_VIEW_PRIORITY,
     kSetView<SONAR_VIEW_PRIORITY, DBID_SVSO>,
     DBID_SVSO,
     {FALSE}},
    {Sonar_Zoom_View,
     View_Sonar,
     SONAR_ZOOM_VIEW_PRIORITY,
     kSetView<SONAR_ZOOM_VIEW_PRIORITY, DBID_SVSZ>,
     DBID_SVSZ,
     {FALSE}},
    {Sonar_View,
     View_Sonar,
     SONAR_ICE_VIEW_PRIORITY,
     kSetView<SONAR_ICE_VIEW_PRIORITY, DBID_SV14>,
     DBID_SV14,
     {FALSE}},
    {Sonar_Zoom_View,
     View_Sonar,
     SONAR_ZOOM_ICE_VIEW_PRIORITY,
     kSetView<SONAR_ZOOM_ICE_VIEW_PRIORITY, DBID_SV10>,
     DBID_SV10,
     {FALSE}},
    {Split_Sonar_View,
     View_Sonar,
     SONAR_DUAL_BEAM_VIEW_PRIORITY,
     kSetView<SONAR_DUAL_BEAM_VIEW_PRIORITY, DBID_SVSS>,
     DBID_SVSS,
     {FALSE}},
    {Split_Sonar_View,
     View_Sonar,
     SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY,
     kSetView<SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, DBID_SV16>,
     DBID_SV16,
     {FALSE}},
    {Big_Digits_View,
     View_Sonar,
     MEGA_DIGIT_VIEW_PRIORITY,
     kSetView<MEGA_DIGIT_VIEW_PRIORITY, DBID_SVBD>,
     DBID_SVBD,
     {FALSE}},
    {Big_Digits_View,
     View_Sonar,
     MEGA_DIGIT_ICE_VIEW_PRIORITY,
     kSetView<MEGA_DIGIT_ICE_VIEW_PRIORITY, DBID_SV15>,
     DBID_SV15,
     {FALSE}},
    {Flasher_View,
     View_Sonar,
     SONAR_FLASHER_ICE_PRIORITY,
     kSetView<SONAR_FLASHER_ICE_PRIORITY, DBID_SV13>,
     DBID_SV13,
     {FALSE}},
    {Flasher_Sonar_View,
     View_Sonar,
     SONAR_2D_PLUS_FLASHER_ICE_PRIORITY,
     kSetView<SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, DBID_SV12>,
     DBID_SV12,
     {FALSE}},
    {Flasher_Sonar_Zoom_View,
     View_Sonar,
     SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY,
     kSetView<SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, DBID_SV11>,
     DBID_SV11,
     {FALSE}},
    {Side_Down_Combo_View,
     View_Sonar,
     FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY,
     kSetView<FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, DBID_SVDH>,
     DBID_SVDH,
     {FALSE}},
    {Side_Sonar_Down_Combo_View,
     View_Sonar,
     FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY,
     kSetView<FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY, DBID_SSDH>,
     DBID_SSDH,
     {FALSE}},
    {System_Status_View,
     View_System,
     DIAGNOSTIC_SELF_TEST,
     kSetView<DIAGNOSTIC_SELF_TEST, DBID_SVST>,
     DBID_SVST,
     {FALSE}},
    {Accessory_Test_View,
     View_System,
     DIAGNOSTIC_ACCESSORY_CATALOG,
     kSetView<DIAGNOSTIC_ACCESSORY_CATALOG, DBID_SVAC>,
     DBID_SVAC,
     {FALSE}},
    {GPS_Diagnostic_View,
     View_System,
     DIAGNOSTIC_GPS_CARTOGRAPHY,
     kSetView<DIAGNOSTIC_GPS_CARTOGRAPHY, DBID_SVGD>,
     DBID_SVGD,
     {FALSE}},
    {Downrigger_View,
     View_System,
     DOWNRIGGER_VIEW_PRIORITY,
     kSetView<DOWNRIGGER_VIEW_PRIORITY, DBID_SVDR>,
     DBID_SVDR,
     {FALSE}},
};

// The NMEA 2000 views, registered in this order; not in the table.
struct NMEA2K_ITEM {
  LANGUAGE_TEXT pName;     // the item's name
  MENU_PRIORITY priority;  // its place in the sub-menu
  pFun fun;                // its action
};
// Only vRegisterMenuItem reads this array. vUnRegisterMenuItem removes the same four names from
// its own list, so the two have to be kept in step.
const NMEA2K_ITEM kNmea2000[] = {
    {NMEA2K_One_Engine_View, MENU_NMEA2K_ONE_ENGINE_VIEW, kSetView<NMEA2K_ONEENGINE_VIEW, DBID_IVN1>},
    {NMEA2K_Two_Engine_View, MENU_NMEA2K_TWO_ENGINE_VIEW, kSetView<NMEA2K_ENGINE_VIEW, DBID_IVNE>},
    {NMEA2K_Data_Box, MENU_NMEA2K_DATA_VIEW, kSetView<NMEA2K_DATA_VIEW, DBID_IVND>},
    {NMEA2K_Gauge_View, MENU_NMEA2K_GAUGE_VIEW, kSetView<NMEA2K_GAGUE_VIEW, DBID_IVNG>},
};

}  // namespace

CViewSelectMenu* CViewSelectMenu::pGetInstance() {
  // Made on first use, thread-safely: the view task and the view-key task
  // reach it from their own threads. It holds no state of its own.
  static CViewSelectMenu s_instance;
  return &s_instance;
}

// The steps run in this order: the express menu, the Sonar and System sub-menus, the marked views,
// and then two early exits that decide whether the NMEA 2000 sub-menu and its items are added at
// all.
void CViewSelectMenu::vRegisterMenuItem() {
  U_MENU_bRegisterExpressMenu(VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
  U_MENU_bRegisterHotSubMenuWithNoArrow(View_Sonar, nullptr, MENU_NMEA2K_TO_SONAR_VIEW, kSonarList,
                                        kSonarList, nullptr, 1, M_BASIC, VIRTUAL_DISPLAY_VIEW_LAYER,
                                        SPLIT_FULL_WINDOW);
  U_MENU_bRegisterHotSubMenuWithNoArrow(View_System, nullptr, MENU_NMEA2K_TO_SYSTEM_VIEW, kSystemList,
                                        kSystemList, nullptr, 1, M_BASIC, VIRTUAL_DISPLAY_VIEW_LAYER,
                                        SPLIT_FULL_WINDOW);
  // A row is listed only when its entry can be fetched, the entry is valid and the view task has
  // marked the view. For example, DBID_SVSZ may be valid, but Sonar_Zoom_View stays off the menu
  // while its bRegistered is FALSE.
  for (const VIEW& row : viewInfo) {
    BOOLEAN bOn = FALSE;
    BOOLEAN bValid = FALSE;
    // Listed whatever the entry holds: a hidden view can be jumped to.
    if (H_DATABASE_bFetchBoolean(row.fcid, &bOn, &bValid, nullptr) && bValid && row.bRegistered.load()) {
      U_MENU_bRegisterHotSubMenuActionMenu(row.pSubMenuItem, row.pParentMenuItem, nullptr,
                                           static_cast<MENU_PRIORITY>(row.pri), row.fun, FALSE, M_BASIC);
    }
  }
  BOOLEAN bIce = FALSE;
  // Neither the result nor the validity is checked. If the fetch fails, bIce keeps its FALSE and
  // the code goes on as outside ice mode.
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  if (bIce) return;
  U32 u32Network = 0;
  // A failed fetch or any network value other than 1 ends here. With u32Network at 0 or 2, for
  // example, there is no NMEA 2000 sub-menu and none of its four items.
  if (!H_DATABASE_bFetchU32(DBID_SNID, &u32Network, nullptr, nullptr) || u32Network != 1) return;
  U_MENU_bRegisterHotSubMenuWithNoArrow(View_NMEA_2000, nullptr, MENU_NMEA2K_TO_DATA_VIEW, kNmea2000List,
                                        kNmea2000List, nullptr, 1, M_BASIC, VIRTUAL_DISPLAY_VIEW_LAYER,
                                        SPLIT_FULL_WINDOW);
  // Each item goes under View_NMEA_2000 at its own fixed priority, not at a layer number as the
  // table rows do.
  for (const NMEA2K_ITEM& item : kNmea2000) {
    U_MENU_bRegisterHotSubMenuActionMenu(item.pName, View_NMEA_2000, nullptr, item.priority, item.fun, FALSE,
                                         M_BASIC);
  }
}

// Every name is removed whether it was registered or not: the sub-menu items first, then the
// hot-menu entries they hang from.
void CViewSelectMenu::vUnRegisterMenuItem() {
  for (const VIEW& row : viewInfo) U_MENU_bUnregisterSubMenuItem(row.pParentMenuItem, row.pSubMenuItem);
  for (LANGUAGE_TEXT pName :
       {NMEA2K_Two_Engine_View, NMEA2K_One_Engine_View, NMEA2K_Data_Box, NMEA2K_Gauge_View}) {
    U_MENU_bUnregisterSubMenuItem(View_NMEA_2000, pName);
  }
  for (LANGUAGE_TEXT pName : {View_Sonar, View_NMEA_2000, View_System}) {
    U_MENU_bUnregisterHotMenuItem(pName, VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
  }
}

// The layer is compared with each row's pri, and every row holding that layer gets the new mark.
void CViewSelectMenu::vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister) {
  for (VIEW& row : viewInfo) {
    if (static_cast<U32>(row.pri) == LayerID) row.bRegistered.store(bRegister);
  }
}

const VIEW* CViewSelectMenu::pViews() const { return viewInfo; }

template <LAYER_ID V, FOURCHARID F>
void CViewSelectMenu::vSetView() {
  // When the view is not active, only the bad click is given: no request is sent, the on/off entry
  // is left alone and the menus stay open.
  if (!T_VIEW_bIsLayerActive(V)) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  // The block is zeroed by the calloc, and only the command and the layer are filled in. A
  // successful send hands the block to the mailbox's receiver.
  auto* pMsg = static_cast<MSG_LAYER_FROM_HOT*>(H_MEMORY_pvCalloc(1, sizeof(MSG_LAYER_FROM_HOT)));
  pMsg->header.Cmd = CMD_ID_SET_VIEW;
  pMsg->layer = static_cast<U32>(V);
  // The on/off entry is switched on before the click and the request, so the view is on even if
  // the mailbox refuses the request.
  H_DATABASE_bUpdateValueBoolean(F, TRUE, P_NORMAL);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  // A request the mailbox refuses is still ours to free.
  if (L_MBOX_Send(M_VIEW, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
  // The menus close whether or not the send succeeded.
  U_MENU_vClearMenus();
}

// These three wrappers let C-style callers reach the single instance without naming the class.
void GUI_vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister) {
  CViewSelectMenu::pGetInstance()->vSetViewRegisteration(LayerID, bRegister);
}

void GUI_vUnRegisterSelectViewMenu(void) { CViewSelectMenu::pGetInstance()->vUnRegisterMenuItem(); }

void GUI_vRegisterSelectViewMenu(void) { CViewSelectMenu::pGetInstance()->vRegisterMenuItem(); }

// The answer does not depend on the network or the database: every caller gets TRUE.
BOOLEAN bMoreThenOneEngine() { return TRUE; }
