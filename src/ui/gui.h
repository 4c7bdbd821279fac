// The view-selection menu: holding VIEW offers the views that can be jumped
// to directly, in the hot menu of the pseudo-view VIRTUAL_DISPLAY_VIEW_LAYER
// with the sub-menus "Sonar", "System" and, on a unit with an NMEA 2000
// network outside ice mode, "NMEA 2000". The menu is built afresh each time
// it opens, from a fixed table of selectable views in which the view task
// marks the views it has registered at the moment.
#pragma once

#include <atomic>

#include "core/h_dbids.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "ui/layer_id.h"

// A view's action in the menu: switches the view on and makes it current.
typedef void (*pFun)(void);

// One selectable view.
typedef struct tag_View {
  LANGUAGE_TEXT pSubMenuItem;        // the item's name
  LANGUAGE_TEXT pParentMenuItem;     // the sub-menu it is listed in
  LAYER_ID pri;                      // the view, also the item's menu priority
  pFun fun;                          // the item's action
  FOURCHARID fcid;                   // the view's on/off entry
  std::atomic<BOOLEAN> bRegistered;  // the view task has it registered with a display entry
} VIEW;

constexpr int GUI_NUMBER_OF_VIEWS = 17;

// The menu's one instance; its table follows the view task's registrations
// for the whole run.
class CViewSelectMenu {
 public:
  static CViewSelectMenu* pGetInstance();
  // Registers the hot menu of view VIRTUAL_DISPLAY_VIEW_LAYER, its
  // sub-menus and an item per marked view whose on/off entry exists and is
  // valid (hidden views too).
  void vRegisterMenuItem();
  // Removes every item and sub-menu of the menu (those absent included).
  void vUnRegisterMenuItem();
  // Marks every row of view LayerID as registered (TRUE) or not.
  void vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister);
  // The table, in the menu's order.
  const VIEW* pViews() const;

  // The action of view V with on/off entry F, run by the menu task: a view
  // the view task does not hold gives the bad click; otherwise the entry is
  // switched on, the view task is asked to show the view and the menus
  // close.
  template <LAYER_ID V, FOURCHARID F>
  static void vSetView();

 private:
  CViewSelectMenu() = default;
};

// Called by the view task when a view with a display entry is registered
// (TRUE) or its last pane removed (FALSE).
void GUI_vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister);

// The view-key task removes the menu's items and builds them again from the
// views registered at the moment before it opens the menu.
void GUI_vUnRegisterSelectViewMenu(void);
void GUI_vRegisterSelectViewMenu(void);

// More than one engine on the NMEA 2000 network: always TRUE.
BOOLEAN bMoreThenOneEngine();
