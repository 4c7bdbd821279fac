// The view-selection menu: the views that can be jumped to from the VIEW
// key's menu, and which of them the view task has registered.
#pragma once

#include <atomic>

#include "core/h_dbids.h"
#include "kernel/l_types.h"
#include "ui/layer_id.h"

// One selectable view.
typedef struct tag_View {
  LAYER_ID pri;                      // the view, also the item's menu priority
  FOURCHARID fcid;                   // the view's on/off entry
  std::atomic<BOOLEAN> bRegistered;  // the view task has it registered with a display entry
} VIEW;

constexpr int GUI_NUMBER_OF_VIEWS = 17;

// The menu's one instance; its table follows the view task's registrations
// for the whole run.
class CViewSelectMenu {
 public:
  static CViewSelectMenu* pGetInstance();
  // Marks every row of view LayerID as registered (TRUE) or not.
  void vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister);
  // The table, in the menu's order.
  const VIEW* pViews() const;

 private:
  CViewSelectMenu() = default;
};

// Called by the view task when a view with a display entry is registered
// (TRUE) or its last pane removed (FALSE).
void GUI_vSetViewRegisteration(U32 LayerID, BOOLEAN bRegister);

// Removes the view-selection menu's items from the menu task, and builds
// them again (the menu of view VIRTUAL_DISPLAY_VIEW_LAYER) from the views
// registered at the moment; the view-key task calls both before it opens the
// menu.
void GUI_vUnRegisterSelectViewMenu(void);
void GUI_vRegisterSelectViewMenu(void);
