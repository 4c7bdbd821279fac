// The menu client calls: each mails one request with its fields to the menu
// task's published mailbox; nothing is sent or kept while that mailbox is
// unknown, and a request the mailbox refuses is freed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "ui/u_menu.h"

namespace test_u_menu_client {

SUPPORT_TESTS_START_THREADS();

namespace {

// The registration calls carry these texts as LANGUAGE_TEXT values, and the checks compare them
// with EXPECT_EQ, so a field matches only when it names this same table.
LANGUAGE_TEXT_TABLE PaneName = {LANG_UNTRANSLATED("Active Pane")};
LANGUAGE_TEXT_TABLE Tab = {LANG_UNTRANSLATED("Views")};
LANGUAGE_TEXT_TABLE Left = {LANG_UNTRANSLATED("Left")};
LANGUAGE_TEXT_TABLE Right = {LANG_UNTRANSLATED("Right")};
LANGUAGE_TEXT_TABLE Suffix = {LANG_UNTRANSLATED("%")};
// Holds two entries, which is why every selector, action-list and sub-menu call below passes a
// count of 2.
const LANGUAGE_TEXT Choices[] = {Left, Right};
// The checks compare only the array's address, never its entries.
const U32 Values[] = {2, 3};
// Only the address of this one-entry table travels in a request, and the checks compare that
// address.
const MENU_LIMITS Limits[] = {{U_NONE, 20, 80, 10}};
// Its contents are never read. The checks compare where the icon is, so an empty icon is enough to
// tell it apart from Icon2 and from a null pointer.
const ICON PaneIcon = {};
// Every control record that has a FourCharId field is expected to carry this id, whichever call
// built it.
constexpr FOURCHARID ENTRY = H_DBIDS_Id("CVAS");
LANGUAGE_TEXT_TABLE Sub = {LANG_UNTRANSLATED("Depth Cursor")};
LANGUAGE_TEXT_TABLE Info = {LANG_UNTRANSLATED("Waypoint")};
LANGUAGE_TEXT_TABLE SubA = {LANG_UNTRANSLATED("Sub A")};
LANGUAGE_TEXT_TABLE SubB = {LANG_UNTRANSLATED("Sub B")};
// Passed as the sub-menu name list. Its two entries match the count of 2 that the sub-menu calls
// are given.
const LANGUAGE_TEXT SubNames[] = {SubA, SubB};
const ICON Icon2 = {};
// Two icons, so the icon selectors and sub-menus can be passed the same count of 2 as the text
// lists.
const ICON* const Icons[] = {&PaneIcon, &Icon2};
// Only the variable-step sliders are given this table. Every other slider is expected to leave
// pLevels null.
const MENU_STEP_LEVELS Levels[] = {{U_NONE, 10, 50}};
// Act and Act2 do nothing. They are separate functions so a check can tell which slot a handler
// landed in, for example the press and release sides of the left/right action.
void Act() {}
void Act2() {}
// Handler array for the action lists, one per entry of Choices.
const MENU_ACTION_FUNCTION Acts[] = {Act, Act2};
// Passed as the per-choice confirm array, and expected back as the same pointer in bConfirm.
const BOOLEAN Confirms[] = {TRUE, FALSE};
// GetCheck and SetCheck are handed to the check-list and check-box calls. The tests compare only
// their addresses.
BOOLEAN GetCheck(U32) { return TRUE; }
BOOLEAN SetCheck(U32) { return FALSE; }

// One client call, the size of the request it builds, and what the request
// must carry.
struct Call {
  // Label used in SCOPED_TRACE and in failure messages, so a failing row can be found.
  std::string name;
  // The size of the heap block the call would take for its request. ExpectNothingKept uses it to
  // probe the allocator.
  size_t requestSize;
  // Makes the client call and returns its BOOLEAN result: TRUE once the request has been mailed.
  std::function<BOOLEAN()> call;
  // Runs on the received request. It casts the request to the message type the call builds and
  // checks each field.
  std::function<void(const GENERIC_MESSAGE*)> check;
};

// The menu-item request starts with the same header as GENERIC_MESSAGE, so a received request can
// be viewed as the item message it was built as.
const MSG_ADD_MENU_ITEM* Item(const GENERIC_MESSAGE* p) {
  return reinterpret_cast<const MSG_ADD_MENU_ITEM*>(p);
}
const MSG_REMOVE_MENU* Removal(const GENERIC_MESSAGE* p) {
  return reinterpret_cast<const MSG_REMOVE_MENU*>(p);
}

// A short list with one or two calls of each kind. It drives the ordering-free tests that publish,
// stale or refuse the mailbox, and it forms the first rows of AllCalls.
std::vector<Call> Calls() {
  return {
      {"main selector", sizeof(MSG_ADD_MENU_ITEM),
       [] {
         return U_MENU_bRegisterMainSelectorMenu(PaneName, Tab, MENU_VIEW_SELECTION, ENTRY, 2, Choices,
                                                 Values, M_ADVANCED);
       },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_MENU_ITEM* r = Item(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
         EXPECT_EQ(r->pTabName, Tab);
         // Main-menu items belong to no view. The client is expected to fill view -1 and split
         // type 1, the same pair every non-hot item below expects.
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->pInfoMenuName, nullptr);
         EXPECT_EQ(r->pMenuIcon, nullptr);
         EXPECT_EQ(r->descriptor.pMenuName, PaneName);
         EXPECT_EQ(r->descriptor.menuPriority, MENU_VIEW_SELECTION);
         EXPECT_EQ(r->descriptor.menuUserLevel, M_ADVANCED);
         EXPECT_EQ(r->descriptor.control, M_SELECTION_BOX);
         const M_SELECTION_BOX_PARAMETERS& s = r->descriptor.parameters.selector;
         EXPECT_EQ(s.FourCharId, ENTRY);
         EXPECT_EQ(s.pSelectionList, Choices);
         EXPECT_EQ(s.pSelectionIcons, nullptr);
         EXPECT_EQ(s.pSelectionValueArray, Values);
         EXPECT_EQ(s.numberSelections, 2u);
         // The client starts the selector at its first choice, whatever the value array holds.
         EXPECT_EQ(s.CurSelection, 0);
       }},
      {"main removal", sizeof(MSG_REMOVE_MENU), [] { return U_MENU_bUnregisterMainMenuItem(PaneName, Tab); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, PaneName);
         EXPECT_EQ(r->pTabName, Tab);
         EXPECT_EQ(r->pInfoMenuName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
       }},
      {"express menu", sizeof(MSG_ADD_HOT_MENU), [] { return U_MENU_bRegisterExpressMenu(29, 3); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_HOT_MENU* r = reinterpret_cast<const MSG_ADD_HOT_MENU*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_HOT_MENU);
         EXPECT_EQ(r->view, 29);
         EXPECT_EQ(r->type, 3);
       }},
      {"hot selector", sizeof(MSG_ADD_MENU_ITEM),
       [] {
         return U_MENU_bRegisterHotSelectorMenu(PaneName, &PaneIcon, MENU_SELECT_ACTIVE_SIDE, ENTRY, 2,
                                                Choices, Values, M_BASIC, 29, 2);
       },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_MENU_ITEM* r = Item(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->pInfoMenuName, nullptr);
         // Hot menus carry the caller's view and split type unchanged: 29 and 2 here, against -1
         // and 1 for a main item.
         EXPECT_EQ(r->view, 29);
         EXPECT_EQ(r->splitType, 2);
         EXPECT_EQ(r->pMenuIcon, &PaneIcon);
         EXPECT_EQ(r->descriptor.pMenuName, PaneName);
         EXPECT_EQ(r->descriptor.menuPriority, MENU_SELECT_ACTIVE_SIDE);
         EXPECT_EQ(r->descriptor.menuUserLevel, M_BASIC);
         EXPECT_EQ(r->descriptor.control, M_SELECTION_BOX);
         const M_SELECTION_BOX_PARAMETERS& s = r->descriptor.parameters.selector;
         EXPECT_EQ(s.FourCharId, ENTRY);
         EXPECT_EQ(s.pSelectionList, Choices);
         EXPECT_EQ(s.pSelectionIcons, nullptr);
         EXPECT_EQ(s.pSelectionValueArray, Values);
         EXPECT_EQ(s.numberSelections, 2u);
       }},
      {"hot slider", sizeof(MSG_ADD_MENU_ITEM),
       [] {
         return U_MENU_bRegisterHotSliderMenu(PaneName, &PaneIcon, MENU_SET_SPLIT_LOCATION, ENTRY, Limits,
                                              Left, Right, Suffix, M_BASIC, -1, 3);
       },
       [](const GENERIC_MESSAGE* p) {
         const MSG_ADD_MENU_ITEM* r = Item(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 3);
         EXPECT_EQ(r->pMenuIcon, &PaneIcon);
         EXPECT_EQ(r->descriptor.menuPriority, MENU_SET_SPLIT_LOCATION);
         EXPECT_EQ(r->descriptor.control, M_SLIDER);
         const M_SLIDER_PARAMETERS& s = r->descriptor.parameters.slider;
         EXPECT_EQ(s.FourCharId, ENTRY);
         EXPECT_EQ(s.pLimits, Limits);
         // A plain slider has no step levels and no selector icon, and its minString is left
         // empty.
         EXPECT_EQ(s.pLevels, nullptr);
         EXPECT_EQ(s.pCtrlTextLeft, Left);
         EXPECT_EQ(s.pCtrlTextRight, Right);
         EXPECT_EQ(s.valueStrSuffix, Suffix);
         EXPECT_EQ(s.pSelectorIcon, nullptr);
         EXPECT_EQ(s.minString[0], '\0');
       }},
      {"hot removal", sizeof(MSG_REMOVE_MENU), [] { return U_MENU_bUnregisterHotMenuItem(PaneName, 29, 2); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, PaneName);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->view, 29);
         EXPECT_EQ(r->splitType, 2);
       }},
  };
}

// Every item registration: the list it names, the item's fields and the
// control's parameter record, written out from the interface's table (a
// parameter the call has no argument for stays zero).
struct ITEM_CASE {
  // Row label for traces and failure messages.
  const char* zName;
  std::function<BOOLEAN()> call;
  // Expected command: ITEM for ordinary lists, FLOAT for floating menus.
  CMD_ID eCmd;
  // The three list names. Which one is non-null says whether the item goes to a main tab, a
  // sub-menu or an info menu. Floating items use pTab for the floating menu's name.
  LANGUAGE_TEXT pTab;
  LANGUAGE_TEXT pSub;
  LANGUAGE_TEXT pInfo;
  // View and split type expected in the request: the caller's values for hot menus, and fixed
  // pairs such as -1/1 or -1/4 for the others.
  S32 view;
  S32 split;
  // The item-level icon, which is separate from any icon the control record carries.
  const ICON* pMenuIcon;
  MENU_PRIORITY ePriority;
  MENU_USER_LEVEL eLevel;
  MENU_CONTROL eControl;
  // Writes into an all-zero record the fields the call should set. ExpectParams then compares that
  // record with the received one, byte for byte.
  std::function<void(CONTROL_PARAMETERS&)> params;
};

// Fills the slider record that every slider form shares. Only the variable-step forms pass
// pLevels, and only the "WithIcon" forms pass pIcon.
void Slider(CONTROL_PARAMETERS& c, const MENU_STEP_LEVELS* pLevels = nullptr, const ICON* pIcon = nullptr) {
  c.slider.FourCharId = ENTRY;
  c.slider.pLimits = Limits;
  c.slider.pLevels = pLevels;
  c.slider.pCtrlTextLeft = Left;
  c.slider.pCtrlTextRight = Right;
  c.slider.valueStrSuffix = Suffix;
  c.slider.pSelectorIcon = pIcon;
}
// A template because the numeric-entry and progress-bar records share these field names but are
// different members of the union. Neither sets levels or a selector icon.
template <typename R>
void Range(R& r) {
  r.FourCharId = ENTRY;
  r.pLimits = Limits;
  r.pCtrlTextLeft = Left;
  r.pCtrlTextRight = Right;
  r.valueStrSuffix = Suffix;
}
// The icon and text forms of a selector fill exactly one of the two list pointers. The other stays
// null, so the byte compare catches a client that fills both.
void Selector(CONTROL_PARAMETERS& c, bool bIcons) {
  c.selector.FourCharId = ENTRY;
  c.selector.pSelectionList = bIcons ? nullptr : Choices;
  c.selector.pSelectionIcons = bIcons ? Icons : nullptr;
  c.selector.pSelectionValueArray = Values;
  c.selector.numberSelections = 2;
}
// Every action call passes TRUE for confirm, so the expected record always has confirm TRUE.
void Action(CONTROL_PARAMETERS& c, const ICON* pIcon = nullptr) {
  c.action.pt2Function = Act;
  c.action.confirm = TRUE;
  c.action.pSelectorIcon = pIcon;
}
// SubMenuActionList has no confirm argument and passes nullptr here, so that form expects bConfirm
// to stay null.
void ActionList(CONTROL_PARAMETERS& c, const ICON* pIcon = nullptr, const BOOLEAN* pConfirm = Confirms) {
  c.actionList.pActionListChoices = Choices;
  c.actionList.numberChoices = 2;
  c.actionList.pt2Function = Acts;
  c.actionList.pSelectorIcon = pIcon;
  c.actionList.FourCharId = ENTRY;
  c.actionList.bConfirm = pConfirm;
}
// Only the "WithAction" main sub-menu passes a handler. Every other sub-menu expects pt2Function
// to be null.
void SubMenu(CONTROL_PARAMETERS& c, MENU_ACTION_FUNCTION pfn = nullptr) {
  c.submenu.pSubMenuChoices = Choices;
  c.submenu.pSubMenuNames = SubNames;
  c.submenu.pSubMenuIcons = Icons;
  c.submenu.numberChoices = 2;
  c.submenu.pt2Function = pfn;
}
// Fills one side of the left/right action with its own text and its press and release handlers.
// The two sides use Act and Act2 in opposite order, so a swapped side shows up in the compare.
void Side(CONTINUOUS_ACTION& s, LANGUAGE_TEXT pText, MENU_ACTION_FUNCTION pfnPress,
          MENU_ACTION_FUNCTION pfnRelease) {
  s.pText = pText;
  s.bContinuousAction = TRUE;
  s.fnSelected = pfnPress;
  s.fnRelease = pfnRelease;
}
void CheckList(CONTROL_PARAMETERS& c) {
  // The same value the check-list and check-box calls pass as context, expected back unchanged.
  c.checkList.context = 77;
  c.checkList.getCheck = GetCheck;
  c.checkList.setCheck = SetCheck;
}

// Every row of ItemCases uses this one priority and this one user level, so the columns read the
// same down the table.
constexpr MENU_PRIORITY P = MENU_SONAR_ZOOM;
constexpr MENU_USER_LEVEL L = M_ADVANCED;
constexpr CMD_ID ITEM = CMD_ID_REGISTER_MENU_ITEM;
constexpr CMD_ID FLOAT = CMD_ID_REGISTER_FLOATING_MENU_ITEM;

// One row per item registration. The lambda makes the call, and the rest of the row is the request
// it must produce: command, tab, sub-menu, info menu, view, split type, item icon, priority,
// level, control and parameter fill, in that order.
std::vector<ITEM_CASE> ItemCases() {
  using C = CONTROL_PARAMETERS;
  return {
      // Hot menus: the caller's view, pane and icon.
      {"HotAction", [] { return U_MENU_bRegisterHotActionMenu(PaneName, &PaneIcon, P, Act, TRUE, L, 29, 2); },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_ACTION, [](C& c) { Action(c); }},
      {"HotActionList",
       [] {
         return U_MENU_bRegisterHotActionListMenu(PaneName, &PaneIcon, P, Choices, Acts, 2, L, 29, 2, ENTRY,
                                                  Confirms);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_ACTION_LIST, [](C& c) { ActionList(c); }},
      {"HotActionListShrunken",
       [] {
         return U_MENU_bRegisterHotActionListShrunkenMenu(PaneName, &PaneIcon, P, Choices, Acts, 2, L, -1, 1,
                                                          ENTRY, Confirms);
       },
       ITEM, nullptr, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_ACTION_LIST_SHRUNKEN,
       [](C& c) { ActionList(c); }},
      {"HotIconSelector",
       [] {
         return U_MENU_bRegisterHotIconSelectorMenu(PaneName, &PaneIcon, P, ENTRY, 2, Icons, Values, L, 29,
                                                    3);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 3, &PaneIcon, P, L, M_SELECTION_BOX,
       [](C& c) { Selector(c, true); }},
      {"HotSelector",
       [] {
         return U_MENU_bRegisterHotSelectorMenu(PaneName, &PaneIcon, P, ENTRY, 2, Choices, Values, L, 29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_SELECTION_BOX,
       [](C& c) { Selector(c, false); }},
      {"HotNumEntry",
       [] {
         return U_MENU_bRegisterHotNumEntryMenu(PaneName, &PaneIcon, P, ENTRY, Limits, Left, Right, Suffix, L,
                                                29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_NUMERIC_ENTRY,
       [](C& c) { Range(c.numEntry); }},
      {"HotProgBar",
       [] {
         return U_MENU_bRegisterHotProgBarMenu(PaneName, &PaneIcon, P, ENTRY, Limits, Left, Right, Suffix, L,
                                               29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_PROGRESS_BAR,
       [](C& c) { Range(c.progress); }},
      {"HotSlider",
       [] {
         return U_MENU_bRegisterHotSliderMenu(PaneName, &PaneIcon, P, ENTRY, Limits, Left, Right, Suffix, L,
                                              -1, 3);
       },
       ITEM, nullptr, nullptr, nullptr, -1, 3, &PaneIcon, P, L, M_SLIDER, [](C& c) { Slider(c); }},
      {"HotImmediateSlider",
       [] {
         return U_MENU_bRegisterHotImmediateSliderMenu(PaneName, &PaneIcon, P, ENTRY, Limits, Left, Right,
                                                       Suffix, L, 29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_SLIDER_IMMEDIATE, [](C& c) { Slider(c); }},
      {"HotVarStepSlider",
       [] {
         return U_MENU_bRegisterHotVarStepSliderMenu(PaneName, &PaneIcon, P, ENTRY, Limits, Levels, Left,
                                                     Right, Suffix, L, 29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_SLIDER_VARIABLE_STEP,
       [](C& c) { Slider(c, Levels); }},
      {"HotSubMenu",
       [] {
         return U_MENU_bRegisterHotSubMenu(PaneName, &PaneIcon, P, Choices, SubNames, Icons, 2, L, 29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_SUB_MENU, [](C& c) { SubMenu(c); }},
      {"HotSubMenuWithNoArrow",
       [] {
         return U_MENU_bRegisterHotSubMenuWithNoArrow(PaneName, &PaneIcon, P, Choices, SubNames, Icons, 2, L,
                                                      29, 2);
       },
       ITEM, nullptr, nullptr, nullptr, 29, 2, &PaneIcon, P, L, M_SUB_MENU_HOT, [](C& c) { SubMenu(c); }},
      // The quick setup menu: pane 4, no icon.
      {"QuickSelector",
       [] { return U_MENU_bRegisterQuickSelectorMenu(PaneName, P, ENTRY, 2, Choices, Values, L); }, ITEM,
       nullptr, nullptr, nullptr, -1, 4, nullptr, P, L, M_SELECTION_BOX, [](C& c) { Selector(c, false); }},
      {"QuickSlider",
       [] { return U_MENU_bRegisterQuickSliderMenu(PaneName, P, ENTRY, Limits, Left, Right, Suffix, L); },
       ITEM, nullptr, nullptr, nullptr, -1, 4, nullptr, P, L, M_SLIDER, [](C& c) { Slider(c); }},
      {"QuickVarStepSlider",
       [] {
         return U_MENU_bRegisterQuickVarStepSliderMenu(PaneName, P, ENTRY, Limits, Levels, Left, Right,
                                                       Suffix, L);
       },
       ITEM, nullptr, nullptr, nullptr, -1, 4, nullptr, P, L, M_SLIDER_VARIABLE_STEP,
       [](C& c) { Slider(c, Levels); }},
      // Info menus: no item icon; "WithIcon" puts it beside the control.
      {"InfoAction", [] { return U_MENU_bRegisterInfoActionMenu(PaneName, Info, P, Act, TRUE, L); }, ITEM,
       nullptr, nullptr, Info, -1, 1, nullptr, P, L, M_ACTION, [](C& c) { Action(c); }},
      {"InfoActionWithIcon",
       [] { return U_MENU_bRegisterInfoActionMenuWithIcon(PaneName, Info, &PaneIcon, P, Act, TRUE, L); },
       ITEM, nullptr, nullptr, Info, -1, 1, nullptr, P, L, M_ACTION, [](C& c) { Action(c, &PaneIcon); }},
      {"InfoActionList",
       [] {
         return U_MENU_bRegisterInfoActionListMenu(PaneName, Info, P, Choices, Acts, 2, L, ENTRY, Confirms);
       },
       ITEM, nullptr, nullptr, Info, -1, 1, nullptr, P, L, M_ACTION_LIST, [](C& c) { ActionList(c); }},
      {"InfoActionListWithIcon",
       [] {
         return U_MENU_bRegisterInfoActionListMenuWithIcon(PaneName, Info, &PaneIcon, P, Choices, Acts, 2, L,
                                                           ENTRY, Confirms);
       },
       ITEM, nullptr, nullptr, Info, -1, 1, nullptr, P, L, M_ACTION_LIST,
       [](C& c) { ActionList(c, &PaneIcon); }},
      {"InfoSlider",
       [] {
         return U_MENU_bRegisterInfoSliderMenu(PaneName, Info, P, ENTRY, Limits, Left, Right, Suffix, L);
       },
       ITEM, nullptr, nullptr, Info, -1, 1, nullptr, P, L, M_SLIDER, [](C& c) { Slider(c); }},
      {"InfoSliderWithIcon",
       [] {
         return U_MENU_bRegisterInfoSliderMenuWithIcon(PaneName, Info, &PaneIcon, P, ENTRY, Limits, Left,
                                                       Right, Suffix, L);
       },
       ITEM, nullptr, nullptr, Info, -1, 1, nullptr, P, L, M_SLIDER,
       [](C& c) { Slider(c, nullptr, &PaneIcon); }},
      // Main-menu tabs: no icon but for the sub-menu "WithIcon".
      {"MainAction", [] { return U_MENU_bRegisterMainActionMenu(PaneName, Tab, P, Act, TRUE, L); }, ITEM, Tab,
       nullptr, nullptr, -1, 1, nullptr, P, L, M_ACTION, [](C& c) { Action(c); }},
      {"MainActionList",
       [] {
         return U_MENU_bRegisterMainActionListMenu(PaneName, Tab, P, Choices, Acts, 2, L, ENTRY, Confirms);
       },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_ACTION_LIST, [](C& c) { ActionList(c); }},
      {"MainSelector",
       [] { return U_MENU_bRegisterMainSelectorMenu(PaneName, Tab, P, ENTRY, 2, Choices, Values, L); }, ITEM,
       Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_SELECTION_BOX, [](C& c) { Selector(c, false); }},
      {"MainIconSelector",
       [] { return U_MENU_bRegisterMainIconSelectorMenu(PaneName, Tab, P, ENTRY, 2, Icons, Values, L); },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_SELECTION_BOX, [](C& c) { Selector(c, true); }},
      {"MainNumEntry",
       [] {
         return U_MENU_bRegisterMainNumEntryMenu(PaneName, Tab, P, ENTRY, Limits, Left, Right, Suffix, L);
       },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_NUMERIC_ENTRY, [](C& c) { Range(c.numEntry); }},
      {"MainProgBar",
       [] {
         return U_MENU_bRegisterMainProgBarMenu(PaneName, Tab, P, ENTRY, Limits, Left, Right, Suffix, L);
       },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_PROGRESS_BAR, [](C& c) { Range(c.progress); }},
      {"MainSlider",
       [] { return U_MENU_bRegisterMainSliderMenu(PaneName, Tab, P, ENTRY, Limits, Left, Right, Suffix, L); },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_SLIDER, [](C& c) { Slider(c); }},
      {"MainVarStepSlider",
       [] {
         return U_MENU_bRegisterMainVarStepSliderMenu(PaneName, Tab, P, ENTRY, Limits, Levels, Left, Right,
                                                      Suffix, L);
       },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_SLIDER_VARIABLE_STEP,
       [](C& c) { Slider(c, Levels); }},
      {"MainSubMenu",
       [] { return U_MENU_bRegisterMainSubMenu(PaneName, Tab, P, Choices, SubNames, Icons, 2, L); }, ITEM,
       Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_SUB_MENU, [](C& c) { SubMenu(c); }},
      {"MainSubMenuWithIcon",
       [] {
         return U_MENU_bRegisterMainSubMenuWithIcon(PaneName, Tab, &PaneIcon, P, Choices, SubNames, Icons, 2,
                                                    L);
       },
       ITEM, Tab, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_SUB_MENU, [](C& c) { SubMenu(c); }},
      {"MainSubMenuWithAction",
       [] {
         return U_MENU_bRegisterMainSubMenuWithAction(PaneName, Tab, P, Choices, SubNames, Icons, 2, L, Act);
       },
       ITEM, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_SUB_MENU, [](C& c) { SubMenu(c, Act); }},
      // Sub-menus: the caller's icon.
      {"SubMenuAction",
       [] { return U_MENU_bRegisterSubMenuActionMenu(PaneName, Sub, &PaneIcon, P, Act, TRUE, L); }, ITEM,
       nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_ACTION, [](C& c) { Action(c); }},
      {"HotSubMenuAction",
       [] { return U_MENU_bRegisterHotSubMenuActionMenu(PaneName, Sub, &PaneIcon, P, Act, TRUE, L); }, ITEM,
       nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_ACTION_HOT, [](C& c) { Action(c); }},
      {"SubMenuActionList",
       [] {
         // This call takes no confirm array, so the expected record keeps bConfirm null.
         return U_MENU_bRegisterSubMenuActionListMenu(PaneName, Sub, &PaneIcon, P, Choices, Acts, 2, L,
                                                      ENTRY);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_ACTION_LIST,
       [](C& c) { ActionList(c, nullptr, nullptr); }},
      {"SubMenuSelector",
       [] {
         return U_MENU_bRegisterSubMenuSelectorMenu(PaneName, Sub, &PaneIcon, P, ENTRY, 2, Choices, Values,
                                                    L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_SELECTION_BOX,
       [](C& c) { Selector(c, false); }},
      {"SubMenuIconSelector",
       [] {
         return U_MENU_bRegisterSubMenuIconSelectorMenu(PaneName, Sub, &PaneIcon, P, ENTRY, 2, Icons, Values,
                                                        L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_SELECTION_BOX, [](C& c) { Selector(c, true); }},
      {"SubMenuNumEntry",
       [] {
         return U_MENU_bRegisterSubMenuNumEntryMenu(PaneName, Sub, &PaneIcon, P, ENTRY, Limits, Left, Right,
                                                    Suffix, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_NUMERIC_ENTRY, [](C& c) { Range(c.numEntry); }},
      {"SubMenuProgBar",
       [] {
         return U_MENU_bRegisterSubMenuProgBarMenu(PaneName, Sub, &PaneIcon, P, ENTRY, Limits, Left, Right,
                                                   Suffix, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_PROGRESS_BAR, [](C& c) { Range(c.progress); }},
      {"SubMenuSlider",
       [] {
         return U_MENU_bRegisterSubMenuSliderMenu(PaneName, Sub, &PaneIcon, P, ENTRY, Limits, Left, Right,
                                                  Suffix, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_SLIDER, [](C& c) { Slider(c); }},
      {"SubMenuCheckList",
       [] {
         // The check-list and check-box forms share one record layout: context 77 and the two
         // callbacks.
         return U_MENU_bRegisterSubMenuCheckListMenu(PaneName, Sub, &PaneIcon, P, 77, GetCheck, SetCheck, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_CHECK_LIST, [](C& c) { CheckList(c); }},
      {"SubMenuCheckBox",
       [] {
         return U_MENU_bRegisterSubMenuCheckBoxMenu(PaneName, Sub, &PaneIcon, P, 77, GetCheck, SetCheck, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_CHECK_BOX, [](C& c) { CheckList(c); }},
      {"SubMenuSubMenu",
       [] {
         return U_MENU_bRegisterSubMenuSubMenu(PaneName, Sub, &PaneIcon, P, Choices, SubNames, Icons, 2, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_SUB_MENU, [](C& c) { SubMenu(c); }},
      {"SubMenuLeftRightAction",
       [] {
         return U_MENU_bRegisterSubMenuLeftRightActionMenu(PaneName, Sub, &PaneIcon, Left, Act, Act2, Right,
                                                           Act2, Act, P, L);
       },
       ITEM, nullptr, Sub, nullptr, -1, 1, &PaneIcon, P, L, M_LEFT_RIGHT_ACTION,
       [](C& c) {
         Side(c.leftRightAction.left, Left, Act, Act2);
         Side(c.leftRightAction.right, Right, Act2, Act);
       }},
      // Floating menus: the menu's name in pTabName.
      {"FloatingAction",
       [] { return U_MENU_bRegisterFloatingActionMenu(Tab, PaneName, &PaneIcon, P, Act, TRUE, L); }, FLOAT,
       Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_ACTION, [](C& c) { Action(c, &PaneIcon); }},
      {"FloatingActionExt",
       [] {
         // The first icon is expected on the item and the second as pMenuActiveIcon in the
         // extended record. The two flags arrive in the order they are passed.
         return U_MENU_bRegisterFloatingMenuActionExtItem(Tab, PaneName, &PaneIcon, &Icon2, TRUE, FALSE, P,
                                                          Act, TRUE, L);
       },
       FLOAT, Tab, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_ACTION_EXT,
       [](C& c) {
         c.actionExt.pt2Function = Act;
         c.actionExt.confirm = TRUE;
         c.actionExt.bDispIconAlways = TRUE;
         c.actionExt.bDispIconOnly = FALSE;
         c.actionExt.pMenuActiveIcon = &Icon2;
       }},
      {"FloatingActionList",
       [] {
         return U_MENU_bRegisterFloatingActionListMenu(Tab, PaneName, &PaneIcon, P, Choices, Acts, 2, L,
                                                       ENTRY, Confirms);
       },
       FLOAT, Tab, nullptr, nullptr, -1, 1, nullptr, P, L, M_ACTION_LIST,
       [](C& c) { ActionList(c, &PaneIcon); }},
      {"FloatingSelector",
       [] {
         return U_MENU_bRegisterFloatingSelectorMenu(Tab, PaneName, &PaneIcon, P, ENTRY, 2, Choices, Values,
                                                     L);
       },
       FLOAT, Tab, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_SELECTION_BOX,
       [](C& c) { Selector(c, false); }},
      {"FloatingIconSelector",
       [] {
         return U_MENU_bRegisterFloatingIconSelectorMenu(Tab, PaneName, &PaneIcon, P, ENTRY, 2, Icons, Values,
                                                         L);
       },
       FLOAT, Tab, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_SELECTION_BOX,
       [](C& c) { Selector(c, true); }},
      {"FloatingSlider",
       [] {
         return U_MENU_bRegisterFloatingMenuSliderItem(Tab, PaneName, &PaneIcon, P, ENTRY, Limits, Left,
                                                       Right, Suffix, L);
       },
       FLOAT, Tab, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_SLIDER, [](C& c) { Slider(c); }},
      {"FloatingSliderWithIcon",
       [] {
         // With two icons, the first goes on the item and the second becomes the slider's selector
         // icon.
         return U_MENU_bRegisterFloatingMenuSliderItemWithIcon(Tab, PaneName, &PaneIcon, &Icon2, P, ENTRY,
                                                               Limits, Left, Right, Suffix, L);
       },
       FLOAT, Tab, nullptr, nullptr, -1, 1, &PaneIcon, P, L, M_SLIDER,
       [](C& c) { Slider(c, nullptr, &Icon2); }},
  };
}

// The parameter record holds exactly what fill sets, zero elsewhere.
void ExpectParams(const CONTROL_PARAMETERS& got, const std::function<void(CONTROL_PARAMETERS&)>& fill) {
  // Zeroed with memset rather than value-initialised, because memcmp below also compares padding
  // and the bytes of unused union members. Those bytes must be zero in both records for the
  // compare to hold.
  CONTROL_PARAMETERS expected;
  std::memset(static_cast<void*>(&expected), 0, sizeof expected);
  fill(expected);
  // A single compare over the whole union. A stray field, or a field written into the wrong
  // member, fails here even though no named check mentions it.
  EXPECT_EQ(std::memcmp(&expected, &got, sizeof expected), 0) << "parameter record";
}

void ExpectItem(const ITEM_CASE& c, const MSG_ADD_MENU_ITEM* r) {
  EXPECT_EQ(r->header.Cmd, c.eCmd);
  EXPECT_EQ(r->pTabName, c.pTab);
  EXPECT_EQ(r->pSubMenuName, c.pSub);
  EXPECT_EQ(r->pInfoMenuName, c.pInfo);
  EXPECT_EQ(r->view, c.view);
  EXPECT_EQ(r->splitType, c.split);
  EXPECT_EQ(r->pMenuIcon, c.pMenuIcon);
  // Every row registers an item named PaneName, so the descriptor's name is never a column of the
  // table.
  EXPECT_EQ(r->descriptor.pMenuName, PaneName);
  EXPECT_EQ(r->descriptor.menuPriority, c.ePriority);
  EXPECT_EQ(r->descriptor.menuUserLevel, c.eLevel);
  EXPECT_EQ(r->descriptor.control, c.eControl);
  ExpectParams(r->descriptor.parameters, c.params);
}

// The parts that all three single-centred registrations share. Only the icon, control and the two
// display flags differ between them.
void ExpectSingleCentered(const MSG_ADD_SINGLE_CENTERED_MENU_ITEM* r, const ICON* pIcon,
                          MENU_CONTROL eControl, BOOLEAN bDisplay, BOOLEAN bLoop) {
  EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM);
  EXPECT_EQ(r->pTabName, PaneName) << "the item's own name";
  EXPECT_EQ(r->pSubMenuName, nullptr);
  EXPECT_EQ(r->pInfoMenuName, nullptr);
  EXPECT_EQ(r->view, -1);
  EXPECT_EQ(r->splitType, 1);
  EXPECT_EQ(r->pMenuIcon, pIcon);
  EXPECT_EQ(r->descriptor.pMenuName, PaneName);
  // The three single-centred calls take no priority argument, and each is expected to send
  // MENU_PRIORITY_0.
  EXPECT_EQ(r->descriptor.menuPriority, MENU_PRIORITY_0) << "whatever the item";
  EXPECT_EQ(r->descriptor.menuUserLevel, M_BASIC);
  EXPECT_EQ(r->descriptor.control, eControl);
  EXPECT_EQ(r->bDisplayMenu, bDisplay);
  EXPECT_EQ(r->bLoopSelection, bLoop);
}

// The requests that are no item of a list, with what each must carry.
std::vector<Call> OtherCalls() {
  // Captured by value in each check below, so those lambdas can keep using it after OtherCalls
  // returns.
  auto sc = [](const GENERIC_MESSAGE* p) {
    return reinterpret_cast<const MSG_ADD_SINGLE_CENTERED_MENU_ITEM*>(p);
  };
  return {
      {"tab", sizeof(MSG_ADD_MENU_TAB),
       [] { return U_MENU_bRegisterTab(Tab, NAV_TAB_PRIORITY, &PaneIcon, M_ADVANCED); },
       [](const GENERIC_MESSAGE* p) {
         const auto* r = reinterpret_cast<const MSG_ADD_MENU_TAB*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_MENU_TAB);
         EXPECT_EQ(r->pTabName, Tab);
         EXPECT_EQ(r->priority, NAV_TAB_PRIORITY);
         EXPECT_EQ(r->pTabIcon, &PaneIcon);
         EXPECT_EQ(r->menuUserLevel, M_ADVANCED);
       }},
      {"tab removal", sizeof(MSG_REMOVE_TAB), [] { return U_MENU_bUnregisterTab(Tab); },
       [](const GENERIC_MESSAGE* p) {
         EXPECT_EQ(p->Cmd, CMD_ID_UNREGISTER_MENU_TAB);
         EXPECT_EQ(reinterpret_cast<const MSG_REMOVE_TAB*>(p)->pTabName, Tab);
       }},
      {"sub-menu", sizeof(MSG_ADD_SUB_MENU),
       [] { return U_MENU_bRegisterSubMenu(Sub, P, &PaneIcon, M_BASIC); },
       [](const GENERIC_MESSAGE* p) {
         const auto* r = reinterpret_cast<const MSG_ADD_SUB_MENU*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_SUB_MENU);
         EXPECT_EQ(r->pSubMenuName, Sub);
         EXPECT_EQ(static_cast<S32>(r->priority), P);
         EXPECT_EQ(r->pMenuIcon, &PaneIcon);
         EXPECT_EQ(r->menuUserLevel, M_BASIC);
       }},
      {"info menu", sizeof(MSG_ADD_INFO_MENU), [] { return U_MENU_bRegisterInfoMenu(Info); },
       [](const GENERIC_MESSAGE* p) {
         EXPECT_EQ(p->Cmd, CMD_ID_REGISTER_INFO_MENU);
         EXPECT_EQ(reinterpret_cast<const MSG_ADD_INFO_MENU*>(p)->pInfoMenuName, Info);
       }},
      {"floating menu", sizeof(MSG_ADD_FLOATING_MENU),
       [] { return U_MENU_bRegisterFloatingMenu(Tab, Act, Act2, TRUE, "Route 7"); },
       [](const GENERIC_MESSAGE* p) {
         const auto* r = reinterpret_cast<const MSG_ADD_FLOATING_MENU*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_REGISTER_FLOATING_MENU);
         EXPECT_EQ(r->pFloatingMenuName, Tab);
         EXPECT_EQ(r->GoToKeyHandler, Act);
         EXPECT_EQ(r->ExitKeyHandler, Act2);
         EXPECT_EQ(r->bDisplayAltName, TRUE);
         EXPECT_STREQ(r->aStrAltName, "Route 7");
       }},
      {"floating removal", sizeof(MSG_REMOVE_FLOATING_MENU),
       [] { return U_MENU_bUnregisterFloatingMenu(Tab); },
       [](const GENERIC_MESSAGE* p) {
         EXPECT_EQ(p->Cmd, CMD_ID_UNREGISTER_FLOATING_MENU);
         EXPECT_EQ(reinterpret_cast<const MSG_REMOVE_FLOATING_MENU*>(p)->pFloatingMenuName, Tab);
       }},
      {"floating item removal", sizeof(MSG_REMOVE_MENU),
       [] { return U_MENU_bUnregisterFloatingMenuItem(Tab, PaneName); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_FLOATING_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, PaneName);
         EXPECT_EQ(r->pTabName, Tab);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
       }},
      {"single-centred removal", sizeof(MSG_REMOVE_SINGLE_CENTERED_MENU),
       [] { return U_MENU_bUnregisterSingleCenteredMenu(PaneName); },
       [](const GENERIC_MESSAGE* p) {
         EXPECT_EQ(p->Cmd, CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU);
         EXPECT_EQ(reinterpret_cast<const MSG_REMOVE_SINGLE_CENTERED_MENU*>(p)->pSingleCenteredMenuName,
                   PaneName);
       }},
      {"quick removal", sizeof(MSG_REMOVE_MENU), [] { return U_MENU_bUnregisterQuickMenuItem(PaneName); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, PaneName);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->pSubMenuName, nullptr);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
       }},
      {"sub-menu item removal", sizeof(MSG_REMOVE_MENU),
       [] { return U_MENU_bUnregisterSubMenuItem(Sub, PaneName); },
       [](const GENERIC_MESSAGE* p) {
         const MSG_REMOVE_MENU* r = Removal(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
         EXPECT_EQ(r->pMenuName, PaneName);
         EXPECT_EQ(r->pTabName, nullptr);
         EXPECT_EQ(r->pSubMenuName, Sub);
         EXPECT_EQ(r->view, -1);
         EXPECT_EQ(r->splitType, 1);
       }},
      {"single-centred selector", sizeof(MSG_ADD_SINGLE_CENTERED_MENU_ITEM),
       [] {
         // The last two arguments become bDisplayMenu and bLoopSelection, in that order. The
         // slider row passes the opposite pair to show they are not swapped.
         return U_MENU_bRegisterSingleCenteredMenuSelectorMenu(PaneName, ENTRY, 2, Choices, Values, TRUE,
                                                               FALSE);
       },
       [sc](const GENERIC_MESSAGE* p) {
         const auto* r = sc(p);
         ExpectSingleCentered(r, nullptr, M_SELECTION_BOX, TRUE, FALSE);
         ExpectParams(r->descriptor.parameters, [](CONTROL_PARAMETERS& c) { Selector(c, false); });
       }},
      {"single-centred slider", sizeof(MSG_ADD_SINGLE_CENTERED_MENU_ITEM),
       [] {
         return U_MENU_bRegisterSingleCenteredMenuSliderMenu(PaneName, ENTRY, Limits, Left, Right, Suffix,
                                                             FALSE, TRUE);
       },
       [sc](const GENERIC_MESSAGE* p) {
         const auto* r = sc(p);
         ExpectSingleCentered(r, nullptr, M_SLIDER, FALSE, TRUE);
         ExpectParams(r->descriptor.parameters, [](CONTROL_PARAMETERS& c) { Slider(c); });
       }},
      {"single-centred variable-step slider", sizeof(MSG_ADD_SINGLE_CENTERED_MENU_ITEM),
       [] {
         return U_MENU_bRegisterSingleCenteredMenuVarStepSliderMenu(PaneName, &PaneIcon, ENTRY, Limits,
                                                                    Levels, Left, Right, Suffix, TRUE, TRUE);
       },
       [sc](const GENERIC_MESSAGE* p) {
         const auto* r = sc(p);
         ExpectSingleCentered(r, &PaneIcon, M_SLIDER_VARIABLE_STEP, TRUE, TRUE);
         ExpectParams(r->descriptor.parameters, [](CONTROL_PARAMETERS& c) { Slider(c, Levels); });
       }},
  };
}

// The void calls: what each mails.
struct VOID_CALL {
  // Like Call, but the client calls return nothing, so success can only be judged by what lands in
  // the mailbox.
  const char* zName;
  size_t requestSize;
  std::function<void()> call;
  std::function<void(const GENERIC_MESSAGE*)> check;
};

std::vector<VOID_CALL> VoidCalls() {
  // Makes a check that looks only at the command, for the requests that carry nothing beyond it.
  auto bare = [](CMD_ID eCmd) { return [eCmd](const GENERIC_MESSAGE* p) { EXPECT_EQ(p->Cmd, eCmd); }; };
  return {
      {"hot menu of a view", sizeof(MSG_ACTIVATE_HOT_MENU), [] { U_MENU_vActivateSpecifiedHotMenu(351); },
       [](const GENERIC_MESSAGE* p) {
         EXPECT_EQ(p->Cmd, CMD_ID_ACTIVATE_HOT_MENU);
         EXPECT_EQ(reinterpret_cast<const MSG_ACTIVATE_HOT_MENU*>(p)->u32view, 351u);
       }},
      {"floating menu", sizeof(MSG_ACTIVATE_FLOATING_MENU), [] { U_MENU_ActivateFloatingMenu(Tab); },
       [](const GENERIC_MESSAGE* p) {
         EXPECT_EQ(p->Cmd, CMD_ID_ACTIVATE_FLOATING_MENU);
         EXPECT_EQ(reinterpret_cast<const MSG_ACTIVATE_FLOATING_MENU*>(p)->pFloatingMenuName, Tab);
       }},
      {"info menu", sizeof(MSG_ACTIVATE_INFO_MENU),
       [] { U_MENU_ActivateInfoMenu(Info, Choices, 2, TRUE, "WP 12"); },
       [](const GENERIC_MESSAGE* p) {
         const auto* r = reinterpret_cast<const MSG_ACTIVATE_INFO_MENU*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_ACTIVATE_INFO_MENU);
         EXPECT_EQ(r->pInfoMenuName, Info);
         EXPECT_EQ(r->pActiveMenus, Choices);
         EXPECT_EQ(r->u8numActiveMenus, 2);
         EXPECT_EQ(r->bDisplayAltName, TRUE);
         EXPECT_STREQ(r->aStrAltName, "WP 12");
       }},
      {"single-centred menu", sizeof(MSG_ACTIVATE_SINGLE_CENTERED_MENU),
       [] { U_MENU_vActivateSingleCenteredMenu(PaneName, 29, TRUE, FALSE, Tab); },
       [](const GENERIC_MESSAGE* p) {
         const auto* r = reinterpret_cast<const MSG_ACTIVATE_SINGLE_CENTERED_MENU*>(p);
         EXPECT_EQ(r->header.Cmd, CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU);
         EXPECT_EQ(r->pSingleCenteredMenuName, PaneName);
         EXPECT_EQ(r->eCurrentView, 29);
         EXPECT_EQ(r->bDisplayMenu, TRUE);
         EXPECT_EQ(r->bLoopSelection, FALSE);
         EXPECT_EQ(r->pMenuLocation, Tab);
       }},
      {"clear", sizeof(MSG_CLEAR_MENU), [] { U_MENU_vClearMenus(); }, bare(CMD_ID_CLEAR_MENU)},
      {"hide", sizeof(MSG_CLEAR_MENU), [] { U_MENU_vHideMenus(); }, bare(CMD_ID_HIDE_MENU)},
      {"restore", sizeof(MSG_CLEAR_MENU), [] { U_MENU_vRestoreMenus(); }, bare(CMD_ID_RESTORE_MENU)},
  };
}

// Writes the mailbox number into the DBID_TMNU entry, where the client looks for the menu task's
// mailbox. With the default timeout the entry never goes stale; a short timeout lets a test age it
// past validity.
void PublishMailbox(U32 u32Mailbox, U32 u32TimeOut = DB_NEVER_STALE) {
  H_DATABASE_bUpdateEverythingU32(DBID_TMNU, u32Mailbox, P_NORMAL, D_MAILBOX, nullptr, u32TimeOut);
}

// The call took no heap block for good: the block a request of its size
// would take is the one free before the call.
void ExpectNothingKept(const Call& c) {
  // Allocating and freeing first finds the block the next request of this size will get. If the
  // call keeps its request, the second allocation returns a different block and the addresses
  // differ.
  void* pBefore = H_MEMORY_pvMalloc(U32(c.requestSize));
  H_MEMORY_vFree(pBefore);
  // The call must report failure. A TRUE here would mean it claimed to have mailed a request the
  // mailbox never got.
  EXPECT_FALSE(c.call()) << c.name;
  void* pAfter = H_MEMORY_pvMalloc(U32(c.requestSize));
  EXPECT_EQ(pAfter, pBefore) << c.name << ": the request's block was kept";
  H_MEMORY_vFree(pAfter);
}

// Every BOOLEAN call: the first rows above and the whole family.
std::vector<Call> AllCalls() {
  // The rows of Calls that also appear in ItemCases are run twice. Each run takes its request out
  // before the next call, so the repeats do not disturb each other.
  std::vector<Call> all = Calls();
  for (const ITEM_CASE& c : ItemCases()) {
    // ITEM_CASE is captured by copy because both it and the vector ItemCases returned are gone
    // once the loop ends.
    all.push_back({c.zName, sizeof(MSG_ADD_MENU_ITEM), c.call,
                   [c](const GENERIC_MESSAGE* p) { ExpectItem(c, Item(p)); }});
  }
  for (Call& c : OtherCalls()) all.push_back(std::move(c));
  return all;
}

// Takes the one request a call mailed and checks it.
void ExpectOneRequest(const std::string& sName, const std::function<void(const GENERIC_MESSAGE*)>& check) {
  SCOPED_TRACE(sName);
  // A non-blocking receive: it returns null when the mailbox is empty, which the final check
  // relies on.
  MSGHEADER* p = L_MBOX_Receive(M_MENU);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->MsgPriority, NORMAL_PRIORITY);
  // The client mails without waiting, so no semaphore is set in the header. Only the waiting
  // removal sets one.
  EXPECT_EQ(p->sema, 0);
  check(reinterpret_cast<const GENERIC_MESSAGE*>(p));
  // The request is freed before the second receive, so each loop iteration leaves the heap as it
  // found it.
  H_MEMORY_vDumpMail(p);
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr) << "one request per call";
}

class MenuClient : public ::testing::Test {
 protected:
  // Each test starts from the state DB_SUPPORT_vSetUp leaves. The unpublished-mailbox tests
  // publish nothing themselves and rely on that state.
  void SetUp() override { DB_SUPPORT_vSetUp(); }
};

}  // namespace

TEST_F(MenuClient, EachCallMailsOneRequestWithItsFields) {
  PublishMailbox(M_MENU);
  for (const Call& c : Calls()) {
    SCOPED_TRACE(c.name);
    // ASSERT stops the loop on the first failed send, so a later row cannot receive the request an
    // earlier row left behind.
    ASSERT_TRUE(c.call());
    MSGHEADER* p = L_MBOX_Receive(M_MENU);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->MsgPriority, NORMAL_PRIORITY);
    EXPECT_EQ(p->sema, 0);
    c.check(reinterpret_cast<const GENERIC_MESSAGE*>(p));
    H_MEMORY_vDumpMail(p);
    EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr) << "one request per call";
  }
}

TEST_F(MenuClient, RequestsKeepTheirOrder) {
  PublishMailbox(M_MENU);
  // The same command is sent twice with another in between, so the A-B-A pattern shows FIFO order
  // even though only Cmd is read.
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, 2));
  ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(PaneName, 29, 2));
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, 3));
  const CMD_ID aExpected[] = {CMD_ID_REGISTER_HOT_MENU, CMD_ID_UNREGISTER_MENU_ITEM,
                              CMD_ID_REGISTER_HOT_MENU};
  for (CMD_ID cmd : aExpected) {
    MSGHEADER* p = L_MBOX_Receive(M_MENU);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<GENERIC_MESSAGE*>(p)->Cmd, cmd);
    H_MEMORY_vDumpMail(p);
  }
}

TEST_F(MenuClient, NothingIsSentWhileTheMailboxIsUnpublished) {
  for (const Call& c : Calls()) ExpectNothingKept(c);
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
}

TEST_F(MenuClient, NothingIsSentWhenThePublishedMailboxIsStale) {
  // Published with a timeout of 2; advancing by 5 puts the entry past it before any call is made.
  PublishMailbox(M_MENU, 2);
  DB_SUPPORT_vAdvance(5);
  for (const Call& c : Calls()) ExpectNothingKept(c);
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
}

TEST_F(MenuClient, ARefusedRequestIsFreedAndReportedNotSent) {
  PublishMailbox(0);  // no mailbox has that number
  for (const Call& c : Calls()) ExpectNothingKept(c);
  // A published number that matches no mailbox: the send fails, and the client must free its
  // request and return FALSE.
  PublishMailbox(999);
  for (const Call& c : Calls()) ExpectNothingKept(c);
}

TEST_F(MenuClient, TheWholeFamilyMailsItsRequests) {
  PublishMailbox(M_MENU);
  // Every BOOLEAN call, then every void call, against one published mailbox. ExpectOneRequest
  // empties the mailbox after each one.
  for (const Call& c : AllCalls()) {
    ASSERT_TRUE(c.call()) << c.name;
    ExpectOneRequest(c.name, c.check);
  }
  for (const VOID_CALL& c : VoidCalls()) {
    c.call();
    ExpectOneRequest(c.zName, c.check);
  }
}

TEST_F(MenuClient, NoCallOfTheFamilySendsOrKeepsAnythingWithoutTheMailbox) {
  // First the unpublished entry, then a number no mailbox has. Each call must return FALSE and
  // hand its block back both times.
  for (const Call& c : AllCalls()) ExpectNothingKept(c);
  PublishMailbox(999);  // a number no mailbox has
  for (const Call& c : AllCalls()) ExpectNothingKept(c);
  for (const VOID_CALL& c : VoidCalls()) {
    // The same probe as ExpectNothingKept, written out because a void call has no result to check.
    void* pBefore = H_MEMORY_pvMalloc(U32(c.requestSize));
    H_MEMORY_vFree(pBefore);
    c.call();
    void* pAfter = H_MEMORY_pvMalloc(U32(c.requestSize));
    EXPECT_EQ(pAfter, pBefore) << c.zName << ": the request's block was kept";
    H_MEMORY_vFree(pAfter);
  }
  // The mailbox of the menu task must still be empty after every refused call.
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
}

// Alternative titles travel as at most 39 bytes and their end; without a
// title nothing is to be shown, whatever the caller asked.
TEST_F(MenuClient, AlternativeTitlesAreCutTo39BytesAndNeedATitle) {
  PublishMailbox(M_MENU);
  // Lengths 45, 40 and 39 sit above, just above and at the 39-byte limit.
  const std::string s45(45, 'x');
  const std::string s40(40, 'y');
  const std::string s39(39, 'z');
  struct CASE {
    const char* pTitle;
    BOOLEAN bAsked;
    std::string sSent;
    BOOLEAN bSent;
  };
  // Traced: 45 x's arrive as 39 with the flag TRUE; 40 y's not asked for still arrive cut to 39,
  // with the flag FALSE; 39 z's arrive whole; "" keeps the flag TRUE with empty text; null forces
  // the flag FALSE with empty text.
  const CASE aCases[] = {
      {s45.c_str(), TRUE, s45.substr(0, 39), TRUE},
      {s40.c_str(), FALSE, s40.substr(0, 39), FALSE},
      {s39.c_str(), TRUE, s39, TRUE},
      {"", TRUE, "", TRUE},
      {nullptr, TRUE, "", FALSE},
  };
  for (const CASE& c : aCases) {
    SCOPED_TRACE(c.pTitle == nullptr ? std::string("null") : std::string(c.pTitle));
    // Both calls get the same title and flag. The floating registration goes first, so it is the
    // first request received.
    ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(Tab, nullptr, nullptr, c.bAsked, c.pTitle));
    U_MENU_ActivateInfoMenu(Info, nullptr, 0, c.bAsked, c.pTitle);
    MSGHEADER* pFloating = L_MBOX_Receive(M_MENU);
    MSGHEADER* pInfo = L_MBOX_Receive(M_MENU);
    ASSERT_NE(pFloating, nullptr);
    ASSERT_NE(pInfo, nullptr);
    const auto* f = reinterpret_cast<const MSG_ADD_FLOATING_MENU*>(pFloating);
    const auto* i = reinterpret_cast<const MSG_ACTIVATE_INFO_MENU*>(pInfo);
    EXPECT_EQ(f->bDisplayAltName, c.bSent);
    EXPECT_EQ(i->bDisplayAltName, c.bSent);
    // strnlen stops at the array's end, so the compare stays inside the field even if no
    // terminator was written.
    EXPECT_EQ(std::string(f->aStrAltName, strnlen(f->aStrAltName, sizeof f->aStrAltName)), c.sSent);
    EXPECT_EQ(std::string(i->aStrAltName, strnlen(i->aStrAltName, sizeof i->aStrAltName)), c.sSent);
    H_MEMORY_vDumpMail(pFloating);
    H_MEMORY_vDumpMail(pInfo);
  }
}

// The waiting removal returns once the menu task has handled (and
// acknowledged) the request, and frees it itself; one that could not be
// mailed, or could not be waited for, reports FALSE and keeps nothing.
TEST_F(MenuClient, TheWaitingRemovalReturnsAfterTheMenuTaskHandledIt) {
  // A non-zero semaphore makes the removal wait for the acknowledgement. The "no semaphore" row
  // below shows that 0 is refused.
  constexpr SEMA kAck = SEMA_VORREL_FIRST_RX;
  PublishMailbox(M_MENU);
  std::atomic<bool> bHandled{false};
  MSG_REMOVE_MENU seen{};
  std::thread menuTask([&] {
    // Waits up to 10000 ticks for the request, standing in for the menu task's loop.
    MSGHEADER* p = L_MBOX_ReceiveWaitTicks(M_MENU, 10000);
    ASSERT_NE(p, nullptr);
    // Copied before dumping, because once the mail is dumped the waiting caller wakes and frees
    // the request.
    std::memcpy(static_cast<void*>(&seen), p, sizeof seen);
    bHandled = true;
    H_MEMORY_vDumpMail(p);  // acknowledges: the sender keeps it
  });
  // Probes the block the removal's request will take, to check afterwards that the caller gave it
  // back.
  void* pBefore = H_MEMORY_pvMalloc(sizeof(MSG_REMOVE_MENU));
  H_MEMORY_vFree(pBefore);
  EXPECT_TRUE(U_MENU_bUnregisterSubMenuItemWait(Sub, PaneName, kAck));
  EXPECT_TRUE(bHandled.load());
  // Joined only after the call returns. The call itself must block until the thread has dumped the
  // mail.
  menuTask.join();
  EXPECT_EQ(seen.header.Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
  EXPECT_EQ(seen.pMenuName, PaneName);
  EXPECT_EQ(seen.pSubMenuName, Sub);
  EXPECT_EQ(seen.pTabName, nullptr);
  EXPECT_EQ(seen.view, -1);
  void* pAfter = H_MEMORY_pvMalloc(sizeof(MSG_REMOVE_MENU));
  // The same block comes back, so the caller freed the request after the acknowledgement.
  EXPECT_EQ(pAfter, pBefore) << "the caller frees the request";
  H_MEMORY_vFree(pAfter);

  // The check members stay empty because no request should ever reach the mailbox to be checked.
  const Call aRefused[] = {
      {"no semaphore",
       sizeof(MSG_REMOVE_MENU),
       [] { return U_MENU_bUnregisterSubMenuItemWait(Sub, PaneName, 0); },
       {}},
      {"no mailbox",
       sizeof(MSG_REMOVE_MENU),
       [] {
         // The mailbox is changed inside the call, so the first row runs with M_MENU still
         // published and fails only for its zero semaphore.
         PublishMailbox(999);
         return U_MENU_bUnregisterSubMenuItemWait(Sub, PaneName, kAck);
       },
       {}},
  };
  for (const Call& c : aRefused) ExpectNothingKept(c);
  // Neither refused removal left anything in the real mailbox.
  EXPECT_EQ(L_MBOX_Receive(M_MENU), nullptr);
}

// The priority names keep their places, the gap after the data-source list
// included; tabs keep their slots.
TEST(MenuPriority, NamesHoldTheirPositions) {
  // Pairs of a name and the number it must equal. MENU_DATA_SOURCES_LIST_START 360 and END 488
  // show the span left for data sources, and NUM_MENU_PRIORITIES 706 follows the last name, 705.
  const std::pair<S32, S32> aCases[] = {
      {NO_PRIORITY, -1},
      {MENU_SELECT_ACTIVE_SIDE, 0},
      {MENU_PRIORITY_0, 2},
      {MENU_PRIORITY_10, 12},
      {MENU_SET_SPLIT_LOCATION, 16},
      {MENU_VIEW_SELECTION, 128},
      {MENU_HEADING_LINE, 229},
      {MENU_DATA_SOURCES_LIST_START, 360},
      {MENU_DATA_SOURCES_LIST_END, 488},
      {MENU_SNAPSHOT_INFO, 705},
      {NUM_MENU_PRIORITIES, 706},
      {S32(FOURTEENTH_TAB_PRIORITY), 13},
      {S32(NUM_TAB_PRIORITIES), 14},
      {S32(M_COMBO_BOX), 18},
  };
  // The tab and control names are cast to S32 in the table, so each pair compares two signed
  // values.
  for (const auto& [nName, nValue] : aCases) EXPECT_EQ(nName, nValue);
}

}  // namespace test_u_menu_client
