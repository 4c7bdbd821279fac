// The view-selection menu's table of selectable views and its marks.
#include "ui/gui.h"

namespace {

VIEW viewInfo[GUI_NUMBER_OF_VIEWS] = {
    {SONAR_VIEW_PRIORITY, DBID_SVSO, {FALSE}},
    {SONAR_ZOOM_VIEW_PRIORITY, DBID_SVSZ, {FALSE}},
    {SONAR_ICE_VIEW_PRIORITY, DBID_SV14, {FALSE}},
    {SONAR_ZOOM_ICE_VIEW_PRIORITY, DBID_SV10, {FALSE}},
    {SONAR_DUAL_BEAM_VIEW_PRIORITY, DBID_SVSS, {FALSE}},
    {SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, DBID_SV16, {FALSE}},
    {MEGA_DIGIT_VIEW_PRIORITY, DBID_SVBD, {FALSE}},
    {MEGA_DIGIT_ICE_VIEW_PRIORITY, DBID_SV15, {FALSE}},
    {SONAR_FLASHER_ICE_PRIORITY, DBID_SV13, {FALSE}},
    {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, DBID_SV12, {FALSE}},
    {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, DBID_SV11, {FALSE}},
    {FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, DBID_SVDH, {FALSE}},
    {FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY, DBID_SSDH, {FALSE}},
    {DIAGNOSTIC_SELF_TEST, DBID_SVST, {FALSE}},
    {DIAGNOSTIC_ACCESSORY_CATALOG, DBID_SVAC, {FALSE}},
    {DIAGNOSTIC_GPS_CARTOGRAPHY, DBID_SVGD, {FALSE}},
    {DOWNRIGGER_VIEW_PRIORITY, DBID_SVDR, {FALSE}},
};

}  // namespace

CViewSelectMenu* CViewSelectMenu::pGetInstance() {
  // Made on first use, thread-safely: the view task and the view-key task
  // reach it from their own threads. It holds no state of its own.
  static CViewSelectMenu s_instance;
  return &s_instance;
}

void CViewSelectMenu::vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister) {
  for (VIEW& row : viewInfo) {
    if (static_cast<U32>(row.pri) == LayerID) row.bRegistered.store(bRegister);
  }
}

const VIEW* CViewSelectMenu::pViews() const { return viewInfo; }

void GUI_vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister) {
  CViewSelectMenu::pGetInstance()->vSetViewRegisteration(LayerID, bRegister);
}

// The menu's items join with the view-selection menu's own work; until
// then the menu the view-key task opens is empty.
void GUI_vUnRegisterSelectViewMenu(void) {}
void GUI_vRegisterSelectViewMenu(void) {}
