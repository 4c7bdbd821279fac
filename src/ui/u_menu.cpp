// The menu module's client calls: each builds one request, mails it to the
// menu task and returns at once.
#include "ui/u_menu.h"

#include <cstring>
#include <new>

#include "platform/h_memory.h"
#include "kernel/l_mbox.h"

namespace {

// view -1: the item is for every view (or for a list that is no hot menu).
constexpr S32 VIEW_ALL = -1;
// splitType 1: the whole window; a removal with it matches every pane.
constexpr S32 PANE_WHOLE = 1;
// splitType 4: the start-up quick setup menu.
constexpr S32 PANE_QUICK = 4;

// The menu task's mailbox as it published it; FALSE while the entry is
// missing or stale (the menu task is not up, so nothing must be sent).
bool s_bMenuMailbox(MBOX* pMailbox) {
  // Both outputs start cleared, so neither is read uninitialised. The mailbox is used only if the
  // fetch succeeds and also reports the entry valid.
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  // A stored entry whose validity flag is FALSE counts the same as a missing one. On either false
  // path *pMailbox is left as the caller set it, which is 0 in both callers in this file.
  if (!H_DATABASE_bFetchU32(DBID_TMNU, &u32Mailbox, &bValid, nullptr) || !bValid) {
    return false;
  }
  *pMailbox = static_cast<MBOX>(u32Mailbox);
  // Only this path writes *pMailbox, so a true result always comes with a freshly fetched mailbox.
  return true;
}

// A zeroed request of kind T with its command and the fields fill sets; null
// (nothing allocated) while the menu task's mailbox is unknown.
template <typename T, typename FILL>
T* s_pNewRequest(CMD_ID Cmd, FILL fill, MBOX* pMailbox) {
  // The lookup runs before the allocation, so a menu task that is not up costs no heap block, and
  // the null return has nothing to release.
  if (!s_bMenuMailbox(pMailbox)) {
    return nullptr;
  }
  // Placement new builds T in the raw block from H_MEMORY_pvMalloc. The block is later released
  // with H_MEMORY_vFree, either here on a refused send or by whoever ends up holding it, never
  // with delete.
  T* pRequest = new (H_MEMORY_pvMalloc(sizeof(T))) T;
  // The memset runs after construction and before any field is set, so every field that no fill
  // touches reaches the menu task as zero or null. For example, a clear, hide or restore request
  // carries nothing but its command.
  std::memset(static_cast<void*>(pRequest), 0, sizeof(T));
  // Cmd is written after the memset, or it would be wiped, and before fill. The fills below
  // therefore only write body fields, and none of them changes the command.
  pRequest->header.Cmd = Cmd;
  // fill runs inside this call, so lambdas that capture the caller's arguments by reference still
  // see them alive. The request is complete once fill returns.
  fill(*pRequest);
  // The returned block belongs to the caller until a send succeeds. *pMailbox was set by
  // s_bMenuMailbox on the way.
  return pRequest;
}

// Builds the request and mails it. A request the mailbox refuses is still
// the caller's: it is freed here and the call reports that nothing was
// sent, rather than leaking the block and claiming success.
template <typename T, typename FILL>
BOOLEAN s_bRequest(CMD_ID Cmd, FILL fill) {
  // The mailbox starts at 0 and is filled in only when the menu task's entry is valid. When it is
  // not, pRequest comes back null and the mailbox is never used.
  MBOX mailbox = 0;
  // Lookup, allocation, zeroing, command and fill all happen in this one call. A null result means
  // the menu task's entry was missing or not valid.
  T* pRequest = s_pNewRequest<T>(Cmd, fill, &mailbox);
  if (pRequest == nullptr) {
    // Nothing was allocated on this path, so the call can just report FALSE.
    return FALSE;
  }
  // Any nonzero result from L_MBOX_Send counts as refused. After a zero result the block has
  // passed to the receiving side and must not be touched or freed here.
  if (L_MBOX_Send(mailbox, &pRequest->header.msghdr, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vFree(pRequest);
    return FALSE;
  }
  // TRUE only means the request was posted, not that the menu task has acted on it or accepted the
  // item.
  return TRUE;
}

// The list an item request names, with the fields of the other lists as the
// menu task expects them.
struct PLACE {
  // Each PLACE built below sets at most one of these three name pointers. The hot and quick places
  // leave all three null and differ only in view and splitType.
  LANGUAGE_TEXT pTabName;       // tab, floating menu or single-centred item
  LANGUAGE_TEXT pSubMenuName;   // sub-menu
  LANGUAGE_TEXT pInfoMenuName;  // info menu
  // Combined with splitType, this tells a hot-menu item from every other list. For example, view 2
  // with pane 1 is a hot item, while -1 with pane 1 is a tab, sub-menu or info item.
  S32 view;                     // hot menu's view, -1 for every other list
  S32 splitType;                // hot menu's pane, 4 for the quick menu
};
// view and splitType pass through unchecked, so the menu task sees exactly the values the caller
// gave.
PLACE s_Hot(S32 view, S32 splitType) { return {nullptr, nullptr, nullptr, view, splitType}; }
// This yields the same PLACE as s_Hot(VIEW_ALL, PANE_QUICK). The quick menu is thus addressed only
// by pane 4 together with the all-views marker.
PLACE s_Quick() { return {nullptr, nullptr, nullptr, VIEW_ALL, PANE_QUICK}; }
// Only the info-menu name is set; view -1 and the whole-window pane mark it as not a hot item.
PLACE s_Info(LANGUAGE_TEXT p) { return {nullptr, nullptr, p, VIEW_ALL, PANE_WHOLE}; }
// Used for main-menu tabs, and also for floating menus and single-centred items, whose names
// likewise travel in pTabName.
PLACE s_Tab(LANGUAGE_TEXT p) { return {p, nullptr, nullptr, VIEW_ALL, PANE_WHOLE}; }
// Only pSubMenuName is set, which is how the menu task files the item under a sub-menu rather than
// a tab.
PLACE s_Sub(LANGUAGE_TEXT p) { return {nullptr, p, nullptr, VIEW_ALL, PANE_WHOLE}; }

// The fields every item request (CMD 18, 24 and 28) shares.
template <typename MSG>
void s_vItem(MSG& r, const PLACE& place, LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
             MENU_PRIORITY menuPriority, MENU_USER_LEVEL userLevel, MENU_CONTROL control) {
  // s_vItem is a template, so the same assignments serve both MSG_ADD_MENU_ITEM and
  // MSG_ADD_SINGLE_CENTERED_MENU_ITEM. Any message with these member names compiles.
  r.pTabName = place.pTabName;
  r.pSubMenuName = place.pSubMenuName;
  r.pInfoMenuName = place.pInfoMenuName;
  r.view = place.view;
  r.splitType = place.splitType;
  // The item's own icon sits in the request, outside the descriptor. Controls that need a separate
  // selector or active icon carry it in their parameter record instead.
  r.pMenuIcon = pMenuIcon;
  // These four descriptor fields are what every control kind shares. The kind-specific part goes
  // into descriptor.parameters afterwards.
  r.descriptor.pMenuName = pMenuName;
  r.descriptor.menuPriority = menuPriority;
  r.descriptor.menuUserLevel = userLevel;
  r.descriptor.control = control;
}

// Mails one item request; params sets the control's parameter record.
template <typename PARAMS>
BOOLEAN s_bItemRequest(CMD_ID Cmd, const PLACE& place, LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                       MENU_PRIORITY menuPriority, MENU_USER_LEVEL userLevel, MENU_CONTROL control,
                       PARAMS params) {
  // The lambda captures by reference. This holds because s_bRequest calls it before returning,
  // while place, params and the other arguments are still alive.
  return s_bRequest<MSG_ADD_MENU_ITEM>(Cmd, [&](MSG_ADD_MENU_ITEM& r) {
    // The common fields go in first; params then writes only into descriptor.parameters, so the
    // two steps touch separate fields.
    s_vItem(r, place, pMenuName, pMenuIcon, menuPriority, userLevel, control);
    // params must fill the record that matches control. Each public call below pairs them, for
    // example s_Slider with a slider control and s_CheckList with a check list or check box.
    params(r.descriptor.parameters);
  });
}
// Every item for a hot, quick, info, main or sub-menu list goes out as CMD_ID_REGISTER_MENU_ITEM.
// The PLACE alone tells the menu task which list is meant.
template <typename PARAMS>
BOOLEAN s_bItem(const PLACE& place, LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                MENU_PRIORITY menuPriority, MENU_USER_LEVEL userLevel, MENU_CONTROL control, PARAMS params) {
  return s_bItemRequest(CMD_ID_REGISTER_MENU_ITEM, place, pMenuName, pMenuIcon, menuPriority, userLevel,
                        control, params);
}
// A floating-menu item: the floating menu's name travels in pTabName.
template <typename PARAMS>
BOOLEAN s_bFloatingItem(LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                        MENU_PRIORITY menuPriority, MENU_USER_LEVEL userLevel, MENU_CONTROL control,
                        PARAMS params) {
  // A floating-menu item uses its own command, but it reuses s_Tab. The menu task therefore finds
  // the floating menu's name in pTabName, as it does a tab's name for a main-menu item.
  return s_bItemRequest(CMD_ID_REGISTER_FLOATING_MENU_ITEM, s_Tab(pFloatingMenuName), pMenuName, pMenuIcon,
                        menuPriority, userLevel, control, params);
}
// A single-centred item: its own name in pTabName, the generic priority and
// the basic level whatever the item.
template <typename PARAMS>
BOOLEAN s_bSingleCenteredItem(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon, MENU_CONTROL control,
                              BOOLEAN bDisplayMenu, BOOLEAN bLoopValues, PARAMS params) {
  // Single-centred items use a longer message with two extra flags, so they bypass s_bItemRequest
  // and call s_bRequest with their own type.
  return s_bRequest<MSG_ADD_SINGLE_CENTERED_MENU_ITEM>(
      CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM, [&](MSG_ADD_SINGLE_CENTERED_MENU_ITEM& r) {
        // The item's name goes both into pTabName, through s_Tab, and into descriptor.pMenuName,
        // so both fields hold the same pointer. Priority and user level are fixed regardless of
        // the caller.
        s_vItem(r, s_Tab(pMenuName), pMenuName, pMenuIcon, MENU_PRIORITY_0, M_BASIC, control);
        // Filled after the common fields, as in s_bItemRequest; only descriptor.parameters is
        // written here.
        params(r.descriptor.parameters);
        // The two flags are written last. They sit outside the descriptor, and nothing before them
        // touches them.
        r.bDisplayMenu = bDisplayMenu;
        r.bLoopSelection = bLoopValues;
      });
}

// The parameter records, each from the arguments its calls take.
auto s_Slider(FOURCHARID FourCharId, const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
              LANGUAGE_TEXT pLeft, LANGUAGE_TEXT pRight, LANGUAGE_TEXT pSuffix, const ICON* pSelectorIcon) {
  // The lambda captures by value, so the closure keeps its own copies of the pointers and ids. The
  // limits, step levels and texts they point to are not copied and must stay valid for as long as
  // the menu task uses them.
  return [=](CONTROL_PARAMETERS& p) {
    // Fills p.slider. All three slider controls (plain, immediate and variable-step) use this
    // record. pLevels is non-null only for the variable-step ones, and pSelectorIcon only for the
    // info and floating "WithIcon" callers.
    M_SLIDER_PARAMETERS& s = p.slider;
    s.FourCharId = FourCharId;
    s.pLimits = pLimits;
    s.pLevels = pLevels;
    s.pCtrlTextLeft = pLeft;
    s.pCtrlTextRight = pRight;
    s.valueStrSuffix = pSuffix;
    s.pSelectorIcon = pSelectorIcon;
  };
}
// Progress bars and numeric entries share these fields, in records of their
// own layout.
template <typename RECORD>
void s_vRange(RECORD& s, FOURCHARID FourCharId, const MENU_LIMITS* pLimits, LANGUAGE_TEXT pLeft,
              LANGUAGE_TEXT pRight, LANGUAGE_TEXT pSuffix) {
  // s_vRange is a template because p.progress and p.numEntry have different types. These five
  // assignments compile against any record with these member names.
  s.FourCharId = FourCharId;
  s.pLimits = pLimits;
  s.pCtrlTextLeft = pLeft;
  s.pCtrlTextRight = pRight;
  s.valueStrSuffix = pSuffix;
}
auto s_Progress(FOURCHARID FourCharId, const MENU_LIMITS* pLimits, LANGUAGE_TEXT pLeft, LANGUAGE_TEXT pRight,
                LANGUAGE_TEXT pSuffix) {
  // The progress-bar record gets the five range fields, and nothing else is set here.
  return [=](CONTROL_PARAMETERS& p) { s_vRange(p.progress, FourCharId, pLimits, pLeft, pRight, pSuffix); };
}
auto s_NumEntry(FOURCHARID FourCharId, const MENU_LIMITS* pLimits, LANGUAGE_TEXT pLeft, LANGUAGE_TEXT pRight,
                LANGUAGE_TEXT pSuffix) {
  // The same five fields go into the numeric-entry record. Only the member of CONTROL_PARAMETERS
  // differs from s_Progress.
  return [=](CONTROL_PARAMETERS& p) { s_vRange(p.numEntry, FourCharId, pLimits, pLeft, pRight, pSuffix); };
}
// Text and icon selectors share the M_SELECTION_BOX control. Every caller passes one of
// pSelectionList and pSelectionIcons and null for the other, so the null pointer is what tells the
// two apart.
auto s_Selector(FOURCHARID FourCharId, U32 numSelctions, const LANGUAGE_TEXT* pSelectionList,
                const ICON* const* pSelectionIcons, const U32* pSelectionValues) {
  return [=](CONTROL_PARAMETERS& p) {
    M_SELECTION_BOX_PARAMETERS& s = p.selector;
    s.FourCharId = FourCharId;
    s.pSelectionList = pSelectionList;
    s.pSelectionIcons = pSelectionIcons;
    s.pSelectionValueArray = pSelectionValues;
    // The count is copied as given; no array length is checked here.
    s.numberSelections = numSelctions;
  };
}
// pSelectorIcon is null for hot, main and sub-menu actions. Info and floating actions pass their
// icon through here instead of through pMenuIcon.
auto s_Action(MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm, const ICON* pSelectorIcon) {
  return [=](CONTROL_PARAMETERS& p) {
    p.action.pt2Function = p2Function;
    p.action.confirm = bConfirm;
    p.action.pSelectorIcon = pSelectorIcon;
  };
}
// All three arrays go by address, one entry per action. bConfirm may be null, since sub-menu
// action lists pass nullptr for it.
auto s_ActionList(const LANGUAGE_TEXT* pChoices, const MENU_ACTION_FUNCTION* pt2Function,
                  U32 u32numActionItems, const ICON* pSelectorIcon, FOURCHARID FourCharId,
                  const BOOLEAN* bConfirm) {
  return [=](CONTROL_PARAMETERS& p) {
    M_ACTION_LIST_PARAMETERS& s = p.actionList;
    s.pActionListChoices = pChoices;
    s.pt2Function = pt2Function;
    // numberChoices is the caller's u32numActionItems, copied unchecked.
    s.numberChoices = u32numActionItems;
    s.pSelectorIcon = pSelectorIcon;
    s.FourCharId = FourCharId;
    s.bConfirm = bConfirm;
  };
}
// p2Function is null for every sub-menu control except U_MENU_bRegisterMainSubMenuWithAction.
// pIcons may be null when the caller has none.
auto s_SubMenu(const LANGUAGE_TEXT* pChoices, const LANGUAGE_TEXT* pNames, const ICON* const* pIcons,
               U32 u32numSubMenus, MENU_ACTION_FUNCTION p2Function) {
  return [=](CONTROL_PARAMETERS& p) {
    M_SUB_MENU_PARAMETERS& s = p.submenu;
    s.pSubMenuChoices = pChoices;
    s.pSubMenuNames = pNames;
    s.pSubMenuIcons = pIcons;
    s.numberChoices = u32numSubMenus;
    s.pt2Function = p2Function;
  };
}
// Check lists and check boxes share this record: a context word that the caller supplies, plus get
// and set callbacks.
auto s_CheckList(U32 u32Context, GET_CHECK_FUNC getCheck, SET_CHECK_FUNC setCheck) {
  return [=](CONTROL_PARAMETERS& p) {
    p.checkList.context = u32Context;
    p.checkList.getCheck = getCheck;
    p.checkList.setCheck = setCheck;
  };
}

// One side of a left/right action; both act while their key is held.
void s_vSide(CONTINUOUS_ACTION& s, LANGUAGE_TEXT pText, MENU_ACTION_FUNCTION pfnPress,
             MENU_ACTION_FUNCTION pfnRelease) {
  // Both sides of a left/right action are built the same way.
  s.pText = pText;
  // Set TRUE on both sides in every case; callers cannot choose a one-shot left/right action.
  s.bContinuousAction = TRUE;
  // The press and release callbacks are stored as given, and either may be null if the caller
  // passes null.
  s.fnSelected = pfnPress;
  s.fnRelease = pfnRelease;
}

// Copies an alternative title into its 40-byte field: at most 39 bytes and
// the terminator. Without a title nothing is to be shown, whatever the
// caller asked.
void s_vAltName(char (&aStrAltName)[40], BOOLEAN* pbDisplayAltName, const char* pStrAltName) {
  // This check comes after the caller has stored its own display flag, so a null title can still
  // turn the flag off.
  if (pStrAltName == nullptr) {
    *pbDisplayAltName = FALSE;
    return;
  }
  // strnlen caps the scan at 39 bytes, so a title without a terminator within range is not
  // overrun. For example, a 50-byte title copies 39 bytes, while a 10-byte title copies 10 bytes
  // and puts the terminator at index 10.
  const size_t n = strnlen(pStrAltName, sizeof aStrAltName - 1);
  std::memcpy(aStrAltName, pStrAltName, n);
  // Bytes past the terminator are already zero from the memset in s_pNewRequest.
  aStrAltName[n] = '\0';
}

// A removal of one item (CMD 25 and 31).
BOOLEAN s_bRemoval(CMD_ID Cmd, LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName, S32 view, S32 splitType,
                   LANGUAGE_TEXT pSubMenuName) {
  // The same removal message serves hot, quick, main, sub-menu and floating items. Which name
  // fields are set, together with view and splitType, tells the menu task which list to search.
  return s_bRequest<MSG_REMOVE_MENU>(Cmd, [&](MSG_REMOVE_MENU& r) {
    r.pMenuName = pMenuName;
    r.pTabName = pTabName;
    r.view = view;
    r.splitType = splitType;
    // Non-null only for sub-menu item removals. The other removals leave it null.
    r.pSubMenuName = pSubMenuName;
  });
}

}  // namespace

// --- tabs and menus ----------------------------------------------------------

BOOLEAN U_MENU_bRegisterTab(LANGUAGE_TEXT pTabName, TAB_PRIORITY priority, const ICON* pTabIcon,
                            MENU_USER_LEVEL userLevel) {
  // A tab needs no PLACE: its name, priority, icon and user level go straight into the tab
  // message.
  return s_bRequest<MSG_ADD_MENU_TAB>(CMD_ID_REGISTER_MENU_TAB, [&](MSG_ADD_MENU_TAB& r) {
    r.pTabName = pTabName;
    r.priority = priority;
    r.pTabIcon = pTabIcon;
    r.menuUserLevel = userLevel;
  });
}

BOOLEAN U_MENU_bUnregisterTab(LANGUAGE_TEXT pTabName) {
  // Only the name is sent, so the menu task identifies the tab by that pointer alone.
  return s_bRequest<MSG_REMOVE_TAB>(CMD_ID_UNREGISTER_MENU_TAB,
                                    [&](MSG_REMOVE_TAB& r) { r.pTabName = pTabName; });
}

BOOLEAN U_MENU_bRegisterSubMenu(LANGUAGE_TEXT pSubMenuName, MENU_PRIORITY priority, const ICON* pMenuIcon,
                                MENU_USER_LEVEL userLevel) {
  // A sub-menu is registered as a list of its own. Items are then added to it through s_Sub using
  // the same name.
  return s_bRequest<MSG_ADD_SUB_MENU>(CMD_ID_REGISTER_SUB_MENU, [&](MSG_ADD_SUB_MENU& r) {
    r.pSubMenuName = pSubMenuName;
    // The sub-menu message stores its priority in a TAB_PRIORITY field, so the MENU_PRIORITY value
    // is carried across by a cast.
    r.priority = static_cast<TAB_PRIORITY>(priority);
    r.pMenuIcon = pMenuIcon;
    r.menuUserLevel = userLevel;
  });
}

// This is sent as the hot-menu registration command. splitType is stored in the field named type,
// and hot items later address this list with the same view and splitType through s_Hot.
BOOLEAN U_MENU_bRegisterExpressMenu(S32 view, S32 splitType) {
  return s_bRequest<MSG_ADD_HOT_MENU>(CMD_ID_REGISTER_HOT_MENU, [&](MSG_ADD_HOT_MENU& r) {
    r.view = view;
    r.type = splitType;
  });
}

// An info menu is registered by title only. Its items arrive later through s_Info with the same
// name.
BOOLEAN U_MENU_bRegisterInfoMenu(LANGUAGE_TEXT pMenuTitle) {
  return s_bRequest<MSG_ADD_INFO_MENU>(CMD_ID_REGISTER_INFO_MENU,
                                       [&](MSG_ADD_INFO_MENU& r) { r.pInfoMenuName = pMenuTitle; });
}

// Both key handlers are stored as given, and either may be null.
BOOLEAN U_MENU_bRegisterFloatingMenu(LANGUAGE_TEXT pMenuTitle, MENU_ACTION_FUNCTION fnCbOnGoTo,
                                     MENU_ACTION_FUNCTION fnCbOnExit, BOOLEAN bDisplayAltName,
                                     const char* pStrAltName) {
  return s_bRequest<MSG_ADD_FLOATING_MENU>(CMD_ID_REGISTER_FLOATING_MENU, [&](MSG_ADD_FLOATING_MENU& r) {
    r.pFloatingMenuName = pMenuTitle;
    r.GoToKeyHandler = fnCbOnGoTo;
    r.ExitKeyHandler = fnCbOnExit;
    // The caller's flag is stored before s_vAltName runs, so a null pStrAltName can clear it
    // afterwards. With the two lines swapped, a TRUE flag would survive with an empty title.
    r.bDisplayAltName = bDisplayAltName;
    s_vAltName(r.aStrAltName, &r.bDisplayAltName, pStrAltName);
  });
}

BOOLEAN U_MENU_bUnregisterFloatingMenu(LANGUAGE_TEXT pFloatingMenuName) {
  // Removes the floating menu itself, identified by its name alone; its items are removed one by
  // one through U_MENU_bUnregisterFloatingMenuItem.
  return s_bRequest<MSG_REMOVE_FLOATING_MENU>(
      CMD_ID_UNREGISTER_FLOATING_MENU,
      [&](MSG_REMOVE_FLOATING_MENU& r) { r.pFloatingMenuName = pFloatingMenuName; });
}

BOOLEAN U_MENU_bUnregisterSingleCenteredMenu(LANGUAGE_TEXT pSingleCenteredMenuName) {
  // Only the name is sent. The single-centred item was registered with that same pointer in
  // pTabName and in the descriptor.
  return s_bRequest<MSG_REMOVE_SINGLE_CENTERED_MENU>(
      CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU,
      [&](MSG_REMOVE_SINGLE_CENTERED_MENU& r) { r.pSingleCenteredMenuName = pSingleCenteredMenuName; });
}

// --- hot-menu items ------------------------------------------------------------

BOOLEAN U_MENU_bRegisterHotActionMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                      MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                      BOOLEAN bConfirm, MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // A hot action has no selector icon; pMenuIcon is the only icon it carries.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_ACTION,
                 s_Action(p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterHotActionListMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, const LANGUAGE_TEXT* pActionListChoices,
                                          const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                          MENU_USER_LEVEL userLevel, S32 view, S32 splitType,
                                          FOURCHARID FourCharId, const BOOLEAN* bConfirm) {
  // The action-list parameters are built once here and copied into the request by s_bItemRequest.
  return s_bItem(
      s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_ACTION_LIST,
      s_ActionList(pActionListChoices, pt2Function, u32numActionItems, nullptr, FourCharId, bConfirm));
}

BOOLEAN U_MENU_bRegisterHotActionListShrunkenMenu(
    LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
    const LANGUAGE_TEXT* pActionListChoices, const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
    MENU_USER_LEVEL userLevel, S32 view, S32 splitType, FOURCHARID FourCharId, const BOOLEAN* bConfirm) {
  // This differs from U_MENU_bRegisterHotActionListMenu only in the control kind; the place and
  // parameter record are identical.
  return s_bItem(
      s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_ACTION_LIST_SHRUNKEN,
      s_ActionList(pActionListChoices, pt2Function, u32numActionItems, nullptr, FourCharId, bConfirm));
}

BOOLEAN U_MENU_bRegisterHotIconSelectorMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                            U32 numSelctions, const ICON* const* pSelectionIcons,
                                            const U32* pSelectionValues, MENU_USER_LEVEL userLevel, S32 view,
                                            S32 splitType) {
  // An icon selector: the text list is null and the icon array is set, under the same
  // M_SELECTION_BOX control as text selectors.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, nullptr, pSelectionIcons, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterHotSelectorMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                        const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                        MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // A text selector: the icon array is null.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterHotNumEntryMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                        const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                        LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                        MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // The hot place and a numeric-entry record.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_NUMERIC_ENTRY,
                 s_NumEntry(FourCharId, pLimits, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotProgBarMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                       const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                       LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                       MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // Built exactly like the numeric entry above, except for the control and the member of
  // CONTROL_PARAMETERS that gets filled.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_PROGRESS_BAR,
                 s_Progress(FourCharId, pLimits, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterHotSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                      MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                      const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                      LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                      MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // The slider has no step levels and no selector icon.
  return s_bItem(
      s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SLIDER,
      s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterHotImmediateSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                               MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                               const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // The same parameter record as the plain hot slider; only the control kind differs.
  return s_bItem(
      s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SLIDER_IMMEDIATE,
      s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterHotVarStepSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                             const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                                             LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                             LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, S32 view,
                                             S32 splitType) {
  // The only hot slider that passes step levels.
  return s_bItem(
      s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP,
      s_Slider(FourCharId, pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterHotSubMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                   const LANGUAGE_TEXT* pSumMenuChoices, const LANGUAGE_TEXT* pSumMenuNames,
                                   const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                   MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // A hot sub-menu with no action: p2Function is null.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SUB_MENU,
                 s_SubMenu(pSumMenuChoices, pSumMenuNames, pSubMenuIcons, u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterHotSubMenuWithNoArrow(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                              MENU_PRIORITY menuPriority,
                                              const LANGUAGE_TEXT* pSumMenuChoices,
                                              const LANGUAGE_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, S32 view, S32 splitType) {
  // This differs from U_MENU_bRegisterHotSubMenu only in the control kind.
  return s_bItem(s_Hot(view, splitType), pMenuName, pMenuIcon, menuPriority, userLevel, M_SUB_MENU_HOT,
                 s_SubMenu(pSumMenuChoices, pSumMenuNames, pSubMenuIcons, u32numSubMenus, nullptr));
}

// A hot item is removed by name, view and splitType, with both list names null. The view and pane
// must match those used at registration.
BOOLEAN U_MENU_bUnregisterHotMenuItem(LANGUAGE_TEXT pMenuName, S32 view, S32 splitType) {
  return s_bRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, nullptr, view, splitType, nullptr);
}

// --- quick setup menu items ------------------------------------------------------

BOOLEAN U_MENU_bRegisterQuickSelectorMenu(LANGUAGE_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                          FOURCHARID FourCharId, U32 numSelctions,
                                          const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                          MENU_USER_LEVEL userLevel) {
  // Quick-menu items never carry a menu icon. pMenuIcon is null in all three quick calls.
  return s_bItem(s_Quick(), pMenuName, nullptr, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterQuickSliderMenu(LANGUAGE_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                        LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // The quick place with a plain slider record.
  return s_bItem(
      s_Quick(), pMenuName, nullptr, menuPriority, userLevel, M_SLIDER,
      s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterQuickVarStepSliderMenu(LANGUAGE_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               const MENU_STEP_LEVELS* pLevels,
                                               LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel) {
  // Step levels go into the quick variable-step slider; everything else is as for the plain quick
  // slider.
  return s_bItem(
      s_Quick(), pMenuName, nullptr, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP,
      s_Slider(FourCharId, pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bUnregisterQuickMenuItem(LANGUAGE_TEXT pMenuName) {
  // The removal uses the whole-window pane, not PANE_QUICK. The request is therefore the same as a
  // main-menu removal whose tab name is null.
  return s_bRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, nullptr, VIEW_ALL, PANE_WHOLE, nullptr);
}

// --- info-menu items ---------------------------------------------------------------

BOOLEAN U_MENU_bRegisterInfoActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                       MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                       BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  // Forwards with a null selector icon, so both info action calls build one request shape.
  return U_MENU_bRegisterInfoActionMenuWithIcon(pMenuName, pInfoMenuName, nullptr, menuPriority, p2Function,
                                                bConfirm, userLevel);
}

BOOLEAN U_MENU_bRegisterInfoActionMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
                                               MENU_USER_LEVEL userLevel) {
  // Info items have no menu icon in the request. Any icon travels as the action's selector icon.
  return s_bItem(s_Info(pInfoMenuName), pMenuName, nullptr, menuPriority, userLevel, M_ACTION,
                 s_Action(p2Function, bConfirm, pSelectorIcon));
}

BOOLEAN U_MENU_bRegisterInfoActionListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                           MENU_PRIORITY menuPriority,
                                           const LANGUAGE_TEXT* pActionListChoices,
                                           const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                           MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm) {
  // Forwards with a null selector icon.
  return U_MENU_bRegisterInfoActionListMenuWithIcon(pMenuName, pInfoMenuName, nullptr, menuPriority,
                                                    pActionListChoices, pt2Function, u32numActionItems,
                                                    userLevel, fourCharId, bConfirm);
}

BOOLEAN U_MENU_bRegisterInfoActionListMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                                   const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                                   const LANGUAGE_TEXT* pActionListChoices,
                                                   const MENU_ACTION_FUNCTION* pt2Function,
                                                   U32 u32numActionItems, MENU_USER_LEVEL userLevel,
                                                   FOURCHARID fourCharId, const BOOLEAN* bConfirm) {
  // The selector icon goes into the action-list record. pMenuIcon stays null, as for every info
  // item.
  return s_bItem(
      s_Info(pInfoMenuName), pMenuName, nullptr, menuPriority, userLevel, M_ACTION_LIST,
      s_ActionList(pActionListChoices, pt2Function, u32numActionItems, pSelectorIcon, fourCharId, bConfirm));
}

BOOLEAN U_MENU_bRegisterInfoSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                       const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                       LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                       MENU_USER_LEVEL userLevel) {
  // Forwards with a null selector icon.
  return U_MENU_bRegisterInfoSliderMenuWithIcon(pMenuName, pInfoMenuName, nullptr, menuPriority, FourCharId,
                                                pLimits, pControlTextLeft, pControlTextRight, pValueSuffix,
                                                userLevel);
}

BOOLEAN U_MENU_bRegisterInfoSliderMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel) {
  // The info-menu slider is the only slider built here with an icon in its own record, apart from
  // the floating "WithIcon" slider.
  return s_bItem(s_Info(pInfoMenuName), pMenuName, nullptr, menuPriority, userLevel, M_SLIDER,
                 s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix,
                          pSelectorIcon));
}

// --- main-menu items -----------------------------------------------------------------

BOOLEAN U_MENU_bRegisterMainActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                       MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                       BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  // Main-menu actions take no icon of either kind.
  return s_bItem(s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_ACTION,
                 s_Action(p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterMainActionListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                           MENU_PRIORITY menuPriority,
                                           const LANGUAGE_TEXT* pActionListChoices,
                                           const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                           MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm) {
  // The tab place and an action-list record without a selector icon.
  return s_bItem(
      s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_ACTION_LIST,
      s_ActionList(pActionListChoices, pt2Function, u32numActionItems, nullptr, fourCharId, bConfirm));
}

BOOLEAN U_MENU_bRegisterMainSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                         MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                         const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                         MENU_USER_LEVEL userLevel) {
  // A text selector filed under the named tab.
  return s_bItem(s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterMainIconSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                             MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                             U32 numSelctions, const ICON* const* pSelectionIcons,
                                             const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  // An icon selector filed under the named tab. The list pointer is null, so the icons are what
  // tell it from a text selector.
  return s_bItem(s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, nullptr, pSelectionIcons, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterMainNumEntryMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                         MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                         const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                         LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                         MENU_USER_LEVEL userLevel) {
  // The tab place and a numeric-entry record.
  return s_bItem(s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_NUMERIC_ENTRY,
                 s_NumEntry(FourCharId, pLimits, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterMainProgBarMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                        const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                        LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                        MENU_USER_LEVEL userLevel) {
  // The tab place and a progress-bar record.
  return s_bItem(s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_PROGRESS_BAR,
                 s_Progress(FourCharId, pLimits, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterMainSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                       const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                       LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                       MENU_USER_LEVEL userLevel) {
  // The tab place with a plain slider record.
  return s_bItem(
      s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_SLIDER,
      s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterMainVarStepSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                              MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                              const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                                              LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                              LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // The tab place with step levels in the slider record.
  return s_bItem(
      s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_SLIDER_VARIABLE_STEP,
      s_Slider(FourCharId, pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterMainSubMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                    MENU_PRIORITY menuPriority, const LANGUAGE_TEXT* pSumMenuChoices,
                                    const LANGUAGE_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                    U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  // Forwards with a null action, so the plain main sub-menu and the "WithAction" call produce the
  // same request when no function is given.
  return U_MENU_bRegisterMainSubMenuWithAction(pMenuName, pTabName, menuPriority, pSumMenuChoices,
                                               pSumMenuNames, pSubMenuIcons, u32numSubMenus, userLevel,
                                               nullptr);
}

BOOLEAN U_MENU_bRegisterMainSubMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            const LANGUAGE_TEXT* pSumMenuChoices,
                                            const LANGUAGE_TEXT* pSumMenuNames,
                                            const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                            MENU_USER_LEVEL userLevel) {
  // Calls s_bItem directly rather than forwarding, because only this main sub-menu call passes
  // pMenuIcon; its action stays null.
  return s_bItem(s_Tab(pTabName), pMenuName, pMenuIcon, menuPriority, userLevel, M_SUB_MENU,
                 s_SubMenu(pSumMenuChoices, pSumMenuNames, pSubMenuIcons, u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterMainSubMenuWithAction(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                              MENU_PRIORITY menuPriority,
                                              const LANGUAGE_TEXT* pSumMenuChoices,
                                              const LANGUAGE_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, MENU_ACTION_FUNCTION p2Function) {
  // The only main-menu sub-menu that sets p2Function. pMenuIcon is null here.
  return s_bItem(s_Tab(pTabName), pMenuName, nullptr, menuPriority, userLevel, M_SUB_MENU,
                 s_SubMenu(pSumMenuChoices, pSumMenuNames, pSubMenuIcons, u32numSubMenus, p2Function));
}

BOOLEAN U_MENU_bUnregisterMainMenuItem(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName) {
  // A main-menu item is removed by its name and its tab's name, with view -1 and the whole-window
  // pane.
  return s_bRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pMenuName, pTabName, VIEW_ALL, PANE_WHOLE, nullptr);
}

// --- sub-menu items ----------------------------------------------------------------------

BOOLEAN U_MENU_bRegisterSubMenuActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                          const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
                                          MENU_USER_LEVEL userLevel) {
  // Sub-menu items can carry a menu icon, unlike main-menu items.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_ACTION,
                 s_Action(p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                             const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
                                             MENU_USER_LEVEL userLevel) {
  // The same request as U_MENU_bRegisterSubMenuActionMenu except for the control kind.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_ACTION_HOT,
                 s_Action(p2Function, bConfirm, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuActionListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                              const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                              const LANGUAGE_TEXT* pActionListChoices,
                                              const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                              MENU_USER_LEVEL userLevel, FOURCHARID FourCharId) {
  // No per-action confirm array: bConfirm goes in as null.
  return s_bItem(
      s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_ACTION_LIST,
      s_ActionList(pActionListChoices, pt2Function, u32numActionItems, nullptr, FourCharId, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, U32 numSelctions,
                                            const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel) {
  // A text selector in a sub-menu, with its own menu icon.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterSubMenuIconSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                                const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                                FOURCHARID FourCharId, U32 numSelctions,
                                                const ICON* const* pSelectionIcons,
                                                const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  // An icon selector in a sub-menu. The list pointer is null.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_SELECTION_BOX,
                 s_Selector(FourCharId, numSelctions, nullptr, pSelectionIcons, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterSubMenuNumEntryMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                            LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                            LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // The sub-menu place with a numeric-entry record.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_NUMERIC_ENTRY,
                 s_NumEntry(FourCharId, pLimits, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterSubMenuProgBarMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                           const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                           FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                           LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                           LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // The sub-menu place with a progress-bar record.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_PROGRESS_BAR,
                 s_Progress(FourCharId, pLimits, pControlTextLeft, pControlTextRight, pValueSuffix));
}

BOOLEAN U_MENU_bRegisterSubMenuSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                          const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                          LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                          LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel) {
  // A plain slider with no step levels and no selector icon.
  return s_bItem(
      s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_SLIDER,
      s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuCheckListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                             const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             U32 u32Context, GET_CHECK_FUNC getCheck, SET_CHECK_FUNC setCheck,
                                             MENU_USER_LEVEL userLevel) {
  // The check-list and check-box calls share one parameter record. Only the control kind tells
  // them apart.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_CHECK_LIST,
                 s_CheckList(u32Context, getCheck, setCheck));
}

BOOLEAN U_MENU_bRegisterSubMenuCheckBoxMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority, U32 u32Context,
                                            GET_CHECK_FUNC getCheck, SET_CHECK_FUNC setCheck,
                                            MENU_USER_LEVEL userLevel) {
  // The same request as U_MENU_bRegisterSubMenuCheckListMenu apart from the control.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_CHECK_BOX,
                 s_CheckList(u32Context, getCheck, setCheck));
}

BOOLEAN U_MENU_bRegisterSubMenuSubMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                       const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                       const LANGUAGE_TEXT* pSumMenuChoices,
                                       const LANGUAGE_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                       U32 u32numSubMenus, MENU_USER_LEVEL userLevel) {
  // A sub-menu nested in a sub-menu, built the same way as the hot and main sub-menus, with a null
  // action.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_SUB_MENU,
                 s_SubMenu(pSumMenuChoices, pSumMenuNames, pSubMenuIcons, u32numSubMenus, nullptr));
}

BOOLEAN U_MENU_bRegisterSubMenuLeftRightActionMenu(
    LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName, const ICON* pMenuIcon, LANGUAGE_TEXT pLeftOption,
    MENU_ACTION_FUNCTION pLeftPressFunction, MENU_ACTION_FUNCTION pLeftReleaseFunction,
    LANGUAGE_TEXT pRightOption, MENU_ACTION_FUNCTION pRightPressFunction,
    MENU_ACTION_FUNCTION pRightReleaseFunction, MENU_PRIORITY menuPriority, MENU_USER_LEVEL userLevel) {
  // The record is filled by a lambda written here. It captures by value, as the builders above do.
  return s_bItem(s_Sub(pSubMenuName), pMenuName, pMenuIcon, menuPriority, userLevel, M_LEFT_RIGHT_ACTION,
                 [=](CONTROL_PARAMETERS& p) {
                   // Each side is set by s_vSide, so both always get continuous action. A null
                   // release callback is stored as null.
                   s_vSide(p.leftRightAction.left, pLeftOption, pLeftPressFunction, pLeftReleaseFunction);
                   s_vSide(p.leftRightAction.right, pRightOption, pRightPressFunction, pRightReleaseFunction);
                 });
}

BOOLEAN U_MENU_bUnregisterSubMenuItem(LANGUAGE_TEXT pSubMenuName, LANGUAGE_TEXT pSubMenuItemName) {
  // The arguments reach s_bRemoval in a different order: the item name becomes pMenuName, and the
  // sub-menu name goes last as pSubMenuName.
  return s_bRemoval(CMD_ID_UNREGISTER_MENU_ITEM, pSubMenuItemName, nullptr, VIEW_ALL, PANE_WHOLE,
                    pSubMenuName);
}

BOOLEAN U_MENU_bUnregisterSubMenuItemWait(LANGUAGE_TEXT pSubMenuName, LANGUAGE_TEXT pSubMenuItemName,
                                          SEMA semaphore) {
  // Without a semaphore the menu task would free the request itself while
  // this call still waits to free it.
  if (semaphore == 0) {
    return FALSE;
  }
  // The wait variant builds the request itself rather than calling s_bRequest, because the block
  // must stay with this call for the duration of the send.
  MBOX mailbox = 0;
  MSG_REMOVE_MENU* pRequest = s_pNewRequest<MSG_REMOVE_MENU>(
      CMD_ID_UNREGISTER_MENU_ITEM,
      [&](MSG_REMOVE_MENU& r) {
        // These are the same field values as U_MENU_bUnregisterSubMenuItem; only the way the
        // request is sent differs.
        r.pMenuName = pSubMenuItemName;
        r.view = VIEW_ALL;
        r.splitType = PANE_WHOLE;
        r.pSubMenuName = pSubMenuName;
      },
      &mailbox);
  if (pRequest == nullptr) {
    // Nothing was allocated, so there is nothing to free, and the semaphore goes unused.
    return FALSE;
  }
  // Acknowledged or never posted, the request is this call's to free; only
  // an acknowledged one was handled.
  const ERC erc = L_MBOX_SendWait(mailbox, &pRequest->header.msghdr, NORMAL_PRIORITY, semaphore);
  H_MEMORY_vFree(pRequest);
  // Only an error code of 0 gives TRUE.
  return erc == 0 ? TRUE : FALSE;
}

// --- floating-menu items ---------------------------------------------------------------

BOOLEAN U_MENU_bRegisterFloatingActionMenu(LANGUAGE_TEXT pFloatingMenuName,
                                           LANGUAGE_TEXT pFloatingMenuItemName, const ICON* pFloatingMenuIcon,
                                           MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                           BOOLEAN bConfirm, MENU_USER_LEVEL userLevel) {
  // The action's selector icon comes from pFloatingMenuIcon through s_Action, and the request's
  // own pMenuIcon stays null. The floating selectors below do the reverse.
  return s_bFloatingItem(pFloatingMenuName, pFloatingMenuItemName, nullptr, menuPriority, userLevel, M_ACTION,
                         s_Action(p2Function, bConfirm, pFloatingMenuIcon));
}

BOOLEAN U_MENU_bRegisterFloatingMenuActionExtItem(
    LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pFloatingMenuItemName, const ICON* pFloatingMenuItemIcon,
    const ICON* pFloatingMenuItemActiveIcon, BOOLEAN bDispIconAlways, BOOLEAN bDispIconOnly,
    MENU_PRIORITY menuItemPriority, MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
    MENU_USER_LEVEL userLevel) {
  // The extended action is the only floating item carrying two icons: the normal one in pMenuIcon
  // and the active one in the parameter record.
  return s_bFloatingItem(pFloatingMenuName, pFloatingMenuItemName, pFloatingMenuItemIcon, menuItemPriority,
                         userLevel, M_ACTION_EXT, [=](CONTROL_PARAMETERS& p) {
                           M_ACTION_EXT_PARAMETERS& s = p.actionExt;
                           s.pt2Function = p2Function;
                           s.confirm = bConfirm;
                           s.bDispIconAlways = bDispIconAlways;
                           s.bDispIconOnly = bDispIconOnly;
                           // The active icon sits in the parameter record, while the normal icon
                           // travels in the request as pMenuIcon.
                           s.pMenuActiveIcon = pFloatingMenuItemActiveIcon;
                         });
}

BOOLEAN U_MENU_bRegisterFloatingActionListMenu(LANGUAGE_TEXT pFloatingMenuName,
                                               LANGUAGE_TEXT pFloatingMenuItemName, const ICON* pSelectorIcon,
                                               MENU_PRIORITY menuPriority,
                                               const LANGUAGE_TEXT* pActionListChoices,
                                               const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                               MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                               const BOOLEAN* bConfirm) {
  // The selector icon goes into the action-list record, and pMenuIcon stays null.
  return s_bFloatingItem(
      pFloatingMenuName, pFloatingMenuItemName, nullptr, menuPriority, userLevel, M_ACTION_LIST,
      s_ActionList(pActionListChoices, pt2Function, u32numActionItems, pSelectorIcon, fourCharId, bConfirm));
}

BOOLEAN U_MENU_bRegisterFloatingSelectorMenu(LANGUAGE_TEXT pFloatingMenuName,
                                             LANGUAGE_TEXT pFloatingMenuItemName,
                                             const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions,
                                             const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                             MENU_USER_LEVEL userLevel) {
  // Here pFloatingMenuIcon becomes the request's pMenuIcon rather than a selector icon.
  return s_bFloatingItem(pFloatingMenuName, pFloatingMenuItemName, pFloatingMenuIcon, menuPriority, userLevel,
                         M_SELECTION_BOX,
                         s_Selector(FourCharId, numSelctions, pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterFloatingIconSelectorMenu(LANGUAGE_TEXT pFloatingMenuName,
                                                 LANGUAGE_TEXT pFloatingMenuItemName,
                                                 const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                                 FOURCHARID FourCharId, U32 numSelctions,
                                                 const ICON* const* pSelectionIcons,
                                                 const U32* pSelectionValues, MENU_USER_LEVEL userLevel) {
  // An icon selector: the text list is null, and pFloatingMenuIcon is the item's own icon.
  return s_bFloatingItem(pFloatingMenuName, pFloatingMenuItemName, pFloatingMenuIcon, menuPriority, userLevel,
                         M_SELECTION_BOX,
                         s_Selector(FourCharId, numSelctions, nullptr, pSelectionIcons, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterFloatingMenuSliderItem(LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pSliderName,
                                               const ICON* pFloatingMenuItemIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel) {
  // Forwards with a null selector icon; the item icon is passed on unchanged.
  return U_MENU_bRegisterFloatingMenuSliderItemWithIcon(
      pFloatingMenuName, pSliderName, pFloatingMenuItemIcon, nullptr, menuPriority, FourCharId, pLimits,
      pControlTextLeft, pControlTextRight, pValueSuffix, userLevel);
}

BOOLEAN U_MENU_bRegisterFloatingMenuSliderItemWithIcon(
    LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pSliderName, const ICON* pFloatingMenuItemIcon,
    const ICON* pSelectorIcon, MENU_PRIORITY menuPriority, FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
    LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
    MENU_USER_LEVEL userLevel) {
  // The item icon goes into pMenuIcon, and the selector icon into the slider record.
  return s_bFloatingItem(pFloatingMenuName, pSliderName, pFloatingMenuItemIcon, menuPriority, userLevel,
                         M_SLIDER,
                         s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight,
                                  pValueSuffix, pSelectorIcon));
}

BOOLEAN U_MENU_bUnregisterFloatingMenuItem(LANGUAGE_TEXT pFloatingMenuName,
                                           LANGUAGE_TEXT pFloatingMenuItemName) {
  // The floating menu's name goes in pTabName, matching where s_bFloatingItem stored it at
  // registration.
  return s_bRemoval(CMD_ID_UNREGISTER_FLOATING_MENU_ITEM, pFloatingMenuItemName, pFloatingMenuName, VIEW_ALL,
                    PANE_WHOLE, nullptr);
}

// --- single-centred items ----------------------------------------------------------------

BOOLEAN U_MENU_bRegisterSingleCenteredMenuSelectorMenu(LANGUAGE_TEXT pMenuName, FOURCHARID FourCharId,
                                                       U32 u32numSelections,
                                                       const LANGUAGE_TEXT* pSelectionList,
                                                       const U32* pSelectionValues, BOOLEAN bDisplayMenu,
                                                       BOOLEAN bLoopValues) {
  // Single-centred selectors carry no icon.
  return s_bSingleCenteredItem(
      pMenuName, nullptr, M_SELECTION_BOX, bDisplayMenu, bLoopValues,
      s_Selector(FourCharId, u32numSelections, pSelectionList, nullptr, pSelectionValues));
}

BOOLEAN U_MENU_bRegisterSingleCenteredMenuSliderMenu(LANGUAGE_TEXT pMenuName, FOURCHARID FourCharId,
                                                     const MENU_LIMITS* pLimits,
                                                     LANGUAGE_TEXT pControlTextLeft,
                                                     LANGUAGE_TEXT pControlTextRight,
                                                     LANGUAGE_TEXT pValueSuffix, BOOLEAN bDisplayMenu,
                                                     BOOLEAN bLoopValues) {
  // The single-centred slider carries no icon and no step levels.
  return s_bSingleCenteredItem(
      pMenuName, nullptr, M_SLIDER, bDisplayMenu, bLoopValues,
      s_Slider(FourCharId, pLimits, nullptr, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

BOOLEAN U_MENU_bRegisterSingleCenteredMenuVarStepSliderMenu(
    LANGUAGE_TEXT pMenuName, const ICON* pIcon, FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
    const MENU_STEP_LEVELS* pLevels, LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
    LANGUAGE_TEXT pValueSuffix, BOOLEAN bDisplayMenu, BOOLEAN bLoopValues) {
  // The only single-centred call that passes an icon, stored as the request's pMenuIcon.
  return s_bSingleCenteredItem(
      pMenuName, pIcon, M_SLIDER_VARIABLE_STEP, bDisplayMenu, bLoopValues,
      s_Slider(FourCharId, pLimits, pLevels, pControlTextLeft, pControlTextRight, pValueSuffix, nullptr));
}

// --- opening, closing, hiding -------------------------------------------------------------

void U_MENU_vActivateSpecifiedHotMenu(U32 u32View) {
  // The BOOLEAN from s_bRequest is discarded, so a caller of this void function cannot tell
  // whether the menu task was up or the send was refused. The same holds for every void call
  // below.
  s_bRequest<MSG_ACTIVATE_HOT_MENU>(CMD_ID_ACTIVATE_HOT_MENU,
                                    [&](MSG_ACTIVATE_HOT_MENU& r) { r.u32view = u32View; });
}

void U_MENU_ActivateFloatingMenu(LANGUAGE_TEXT pFloatingMenuName) {
  // The floating menu is named by the same pointer used at its registration.
  s_bRequest<MSG_ACTIVATE_FLOATING_MENU>(CMD_ID_ACTIVATE_FLOATING_MENU, [&](MSG_ACTIVATE_FLOATING_MENU& r) {
    r.pFloatingMenuName = pFloatingMenuName;
  });
}

void U_MENU_ActivateInfoMenu(LANGUAGE_TEXT pInfoMenuName, const LANGUAGE_TEXT* pActiveMenus,
                             U8 u8numActiveMenus, BOOLEAN bDisplayAltName, const char* pStrAltName) {
  // pActiveMenus is passed by address with a U8 count, so at most 255 menu names can be listed.
  s_bRequest<MSG_ACTIVATE_INFO_MENU>(CMD_ID_ACTIVATE_INFO_MENU, [&](MSG_ACTIVATE_INFO_MENU& r) {
    r.pInfoMenuName = pInfoMenuName;
    r.pActiveMenus = pActiveMenus;
    r.u8numActiveMenus = u8numActiveMenus;
    r.bDisplayAltName = bDisplayAltName;
    // As in the floating-menu registration, the flag is stored before s_vAltName, so a null title
    // forces it to FALSE.
    s_vAltName(r.aStrAltName, &r.bDisplayAltName, pStrAltName);
  });
}

void U_MENU_vActivateSingleCenteredMenu(LANGUAGE_TEXT pMenuName, S32 eCurrentView, BOOLEAN bDisplayMenu,
                                        BOOLEAN bLoopValues, LANGUAGE_TEXT pMenuLocation) {
  // Every argument is copied into the request as given; the current view is stored as a signed
  // S32.
  s_bRequest<MSG_ACTIVATE_SINGLE_CENTERED_MENU>(CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU,
                                                [&](MSG_ACTIVATE_SINGLE_CENTERED_MENU& r) {
                                                  r.pSingleCenteredMenuName = pMenuName;
                                                  r.eCurrentView = eCurrentView;
                                                  r.bDisplayMenu = bDisplayMenu;
                                                  r.bLoopSelection = bLoopValues;
                                                  r.pMenuLocation = pMenuLocation;
                                                });
}

void U_MENU_vClearMenus(void) {
  // This request carries only its command; the body stays zeroed from s_pNewRequest.
  s_bRequest<MSG_CLEAR_MENU>(CMD_ID_CLEAR_MENU, [](MSG_CLEAR_MENU&) {});
}

void U_MENU_vHideMenus(void) {
  // Uses the same empty message type as the clear request; the command alone tells the two apart.
  s_bRequest<MSG_CLEAR_MENU>(CMD_ID_HIDE_MENU, [](MSG_CLEAR_MENU&) {});
}

void U_MENU_vRestoreMenus(void) {
  // Also an empty MSG_CLEAR_MENU body; the menu task tells restore from clear and hide by its
  // command alone.
  s_bRequest<MSG_CLEAR_MENU>(CMD_ID_RESTORE_MENU, [](MSG_CLEAR_MENU&) {});
}
