// The menu module's client calls: each builds one request, mails it to the
// menu task and returns at once.
#include "ui/u_menu.h"

#include <cstring>
#include <new>

#include "core/h_memory.h"
#include "kernel/l_mbox.h"

namespace {

// view -1: the item is for every view (or for a list that is no hot menu).
constexpr S32 VIEW_ALL = -1;
// splitType 1: the whole window; a removal with it matches every pane.
constexpr S32 PANE_WHOLE = 1;

// The menu task's mailbox as it published it; FALSE while the entry is
// missing or stale (the menu task is not up, so nothing must be sent).
bool s_bMenuMailbox(MBOX* pMailbox) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_TMNU, &u32Mailbox, &bValid, nullptr) || !bValid) {
    return false;
  }
  *pMailbox = static_cast<MBOX>(u32Mailbox);
  return true;
}

// Builds a zeroed request of kind T with its command, lets fill set its
// fields and mails it. A request the mailbox refuses is still the caller's:
// it is freed here and the call reports that nothing was sent, rather than
// leaking the block and claiming success.
template <typename T, typename FILL>
BOOLEAN s_bRequest(CMD_ID Cmd, FILL fill) {
  MBOX mailbox = 0;
  if (!s_bMenuMailbox(&mailbox)) {
    return FALSE;
  }
  T* pRequest = new (H_MEMORY_pvMalloc(sizeof(T))) T;
  std::memset(static_cast<void*>(pRequest), 0, sizeof(T));
  pRequest->header.Cmd = Cmd;
  fill(*pRequest);
  if (L_MBOX_Send(mailbox, &pRequest->header.msghdr, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vFree(pRequest);
    return FALSE;
  }
  return TRUE;
}

// The list-independent fields of an item request, and the hot-menu place.
void s_vItem(MSG_ADD_MENU_ITEM& r, LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
             MENU_USER_LEVEL userLevel, MENU_CONTROL control, S32 view, S32 splitType) {
  r.view = view;
  r.splitType = splitType;
  r.pMenuIcon = pMenuIcon;
  r.descriptor.pMenuName = pMenuName;
  r.descriptor.menuPriority = menuPriority;
  r.descriptor.menuUserLevel = userLevel;
  r.descriptor.control = control;
}

}  // namespace

BOOLEAN U_MENU_bRegisterMainSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                         MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                         const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                         MENU_USER_LEVEL userLevel) {
  return s_bRequest<MSG_ADD_MENU_ITEM>(CMD_ID_REGISTER_MENU_ITEM, [&](MSG_ADD_MENU_ITEM& r) {
    s_vItem(r, pMenuName, nullptr, menuPriority, userLevel, M_SELECTION_BOX, VIEW_ALL, PANE_WHOLE);
    r.pTabName = pTabName;
    M_SELECTION_BOX_PARAMETERS& s = r.descriptor.parameters.selector;
    s.FourCharId = FourCharId;
    s.pSelectionList = pSelectionList;
    s.pSelectionValueArray = pSelectionValues;
    s.numberSelections = numSelctions;
  });
}

BOOLEAN U_MENU_bUnregisterMainMenuItem(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName) {
  return s_bRequest<MSG_REMOVE_MENU>(CMD_ID_UNREGISTER_MENU_ITEM, [&](MSG_REMOVE_MENU& r) {
    r.pMenuName = pMenuName;
    r.pTabName = pTabName;
    r.view = VIEW_ALL;
    r.splitType = PANE_WHOLE;
  });
}

BOOLEAN U_MENU_bRegisterExpressMenu(S32 view, S32 splitType) {
  return s_bRequest<MSG_ADD_HOT_MENU>(CMD_ID_REGISTER_HOT_MENU, [&](MSG_ADD_HOT_MENU& r) {
    r.view = view;
    r.type = splitType;
  });
}

BOOLEAN U_MENU_bRegisterHotSelectorMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                        const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                        MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  return s_bRequest<MSG_ADD_MENU_ITEM>(CMD_ID_REGISTER_MENU_ITEM, [&](MSG_ADD_MENU_ITEM& r) {
    s_vItem(r, pMenuName, pMenuIcon, menuPriority, userLevel, M_SELECTION_BOX, view, splitType);
    M_SELECTION_BOX_PARAMETERS& s = r.descriptor.parameters.selector;
    s.FourCharId = FourCharId;
    s.pSelectionList = pSelectionList;
    s.pSelectionValueArray = pSelectionValues;
    s.numberSelections = numSelctions;
  });
}

BOOLEAN U_MENU_bRegisterHotSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                      MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                      const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                      LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                      MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  return s_bRequest<MSG_ADD_MENU_ITEM>(CMD_ID_REGISTER_MENU_ITEM, [&](MSG_ADD_MENU_ITEM& r) {
    s_vItem(r, pMenuName, pMenuIcon, menuPriority, userLevel, M_SLIDER, view, splitType);
    M_SLIDER_PARAMETERS& s = r.descriptor.parameters.slider;
    s.FourCharId = FourCharId;
    s.pLimits = pLimits;
    s.pCtrlTextLeft = pControlTextLeft;
    s.pCtrlTextRight = pControlTextRight;
    s.valueStrSuffix = pValueSuffix;
  });
}

BOOLEAN U_MENU_bUnregisterHotMenuItem(LANGUAGE_TEXT pMenuName, S32 view, S32 splitType) {
  return s_bRequest<MSG_REMOVE_MENU>(CMD_ID_UNREGISTER_MENU_ITEM, [&](MSG_REMOVE_MENU& r) {
    r.pMenuName = pMenuName;
    r.view = view;
    r.splitType = splitType;
  });
}
