// The manager screen's keys in-process: opening on the default group, the
// EXIT and EAST rows of every focus and mode, the preview scale keys, the
// list and bars walked with the cursor pad, the timed notes and their
// clock, and the undo list of a group edit.
#include <cstring>
#include <functional>
#include <string>

#include "lang/lang.h"
#include "manager_fixture.h"
#include "ui/t_messagebox.h"

namespace test_nav_group_keys {

using namespace mgrtest;

namespace {

// The tree of the test: in the root "BAY" (empty), DOCK, EDDY, "LAKE" (four
// waypoints), MARINA, route R1 (DOCK, EDDY, LAKE's first) and track T1.
struct Tree {
  U16 bay, dock, eddy, lake, marina, r1, t1;
  U16 l[4];
};

class ManagerKeys : public Manager {
 protected:
  Tree t{};
  void SetUp() override {
    Manager::SetUp();
    t.bay = group("BAY", root());
    t.dock = waypoint("DOCK", 100, 0);
    t.eddy = waypoint("EDDY", 200, 0);
    link(root(), t.dock);
    link(root(), t.eddy);
    t.l[0] = waypoint("L1", 1000, 0);
    t.l[1] = waypoint("L2", 1000, 400);
    t.l[2] = waypoint("L3", 1500, 0);
    t.l[3] = waypoint("L4", 1500, 400);
    t.lake = groupOf("LAKE", root(), {t.l[0], t.l[1], t.l[2], t.l[3]});
    t.marina = waypoint("MARINA", -300, 0);
    link(root(), t.marina);
    t.r1 = route("R1", {t.dock, t.eddy, t.l[0]});
    link(root(), t.r1);
    t.t1 = track("T1", {{0, 0}, {100, 100}, {300, 0}});
    link(root(), t.t1);
  }
  std::string text(const char* const* p) { return p[0]; }
};

TEST_F(ManagerKeys, OpensOnTheDefaultGroupWithItsPathBarsKeysAndLayer) {
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(t.lake));
  T_NAV_GROUP_vSetup();
  EXPECT_EQ(Clicks(), kGood);
  const T_NAV_GROUP_VIEW v = view();
  EXPECT_EQ(v.eState, STATE_ITEM_LIST);
  EXPECT_EQ(v.eMode, MODE_BROWSE);
  EXPECT_EQ(v.u16CurrentGroupID, t.lake);
  EXPECT_EQ(v.u16ParentGroupID, root());
  EXPECT_EQ(v.u16HighlightIndex, 0);
  EXPECT_EQ(v.au16ShowItemIDs[0], t.l[0]);
  EXPECT_EQ(Incn(), 16) << "a waypoint highlighted";
  ASSERT_EQ(v.u16PathDepth, 2);
  EXPECT_STREQ(v.aacPath[0], "Home");
  EXPECT_STREQ(v.aacPath[1], "LAKE");
  EXPECT_STREQ(v.acHighBar, "Sort By");
  EXPECT_STREQ(v.acLowBar, "Options");
  EXPECT_STREQ(v.acInstruction, "Default Group: Home/LAKE");
  EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp());
  EXPECT_FALSE(T_NAV_GROUP_vKeepInputStateMode());
  // Two key registrations (all but the pad, the pad) and the layer.
  int nKeys = 0, nLayers = 0;
  while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) {
    const auto* m = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
    if (m->header.Cmd == CMD_ID_REGISTER_FOR_KEYS && m->mailbox == M_NAV && m->usage == REGISTER_DIALOG_BOX) {
      EXPECT_EQ(m->keys, m->cursor_mode == CURSOR_4 ? KEY_CURSOR : 0xFFEFu);
      ++nKeys;
    }
    H_MEMORY_vDumpMail(p);
  }
  while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
    const auto* m = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
    nLayers += m->header.Cmd == CMD_ID_REGISTER_LAYER && m->layer == NAV_GROUP_MAIN_LAYER &&
               m->pDrawFunction == T_NAV_GROUP_vRender;
    H_MEMORY_vDumpMail(p);
  }
  EXPECT_EQ(nKeys, 2);
  EXPECT_EQ(nLayers, 1);
}

// The scale keys step "INCN" within 9-23.
TEST_F(ManagerKeys, ScaleKeysStepThePreviewWithinItsLimits) {
  open();
  struct ROW {
    S32 nBefore;
    U32 u32Key;
    S32 nAfter;
    CLICKS clicks;
  };
  for (const ROW& r : {ROW{9, 32, 9, kBad}, ROW{10, 32, 9, kGood}, ROW{23, 64, 23, kBad},
                       ROW{22, 64, 23, kGood}, ROW{16, 64, 17, kGood}}) {
    H_DATABASE_bUpdateValueS32(DBID_INCN, r.nBefore, P_NORMAL);
    EXPECT_TRUE(press(r.u32Key));
    EXPECT_EQ(Incn(), r.nAfter) << r.nBefore << " key " << r.u32Key;
    EXPECT_EQ(Clicks(), r.clicks) << r.nBefore << " key " << r.u32Key;
  }
}

TEST_F(ManagerKeys, KeysAreRefusedOrPassedWhileTheScreenIsClosed) {
  EXPECT_FALSE(press(KEY_EXIT));
  EXPECT_FALSE(pad(CURSOR_SOUTH));
  EXPECT_EQ(Clicks(), kNoClick);
  EXPECT_TRUE(T_NAV_GROUP_vKeepInputStateMode());
}

// EXIT by focus and mode.
TEST_F(ManagerKeys, ExitByFocusAndMode) {
  struct ROW {
    const char* zWhat;
    GROUP_MGR_INPUT_STATE eState;
    GROUP_MGR_MODE eMode;
    GROUP_MGR_INPUT_STATE eAfter;
    GROUP_MGR_MODE eModeAfter;
    CLICKS clicks;
    U32 u32Boxes;  // confirmations queued
    const char* zLowBar;
  };
  const ROW rows[] = {
      {"list, browse", STATE_ITEM_LIST, MODE_BROWSE, STATE_OPTIONS_MENU, MODE_BROWSE, kGood, 0, "Options"},
      {"list, reorder", STATE_ITEM_LIST, MODE_REORDER_WAYPOINT_IN_ROUTE, STATE_OPTIONS_MENU,
       MODE_REORDER_WAYPOINT_IN_ROUTE, kGood, 0, "Save R1"},
      {"bar, browse", STATE_OPTIONS_MENU, MODE_BROWSE, STATE_SLEEP, MODE_BROWSE, kGood, 0, "Options"},
      {"bar, search", STATE_SORTBY_MENU, MODE_SEARCH, STATE_ITEM_LIST, MODE_BROWSE, kNoClick, 0, "Options"},
      {"bar, group edit", STATE_OPTIONS_MENU, MODE_EDIT_GROUP, STATE_OPTIONS_MENU, MODE_EDIT_GROUP, kGood, 1,
       "Options"},
      {"bar, route edit", STATE_SORTBY_MENU, MODE_EDIT_ROUTE, STATE_SORTBY_MENU, MODE_EDIT_ROUTE, kGood, 1,
       "Options"},
      {"bar, reorder", STATE_OPTIONS_MENU, MODE_REORDER_WAYPOINT_IN_ROUTE, STATE_OPTIONS_MENU,
       MODE_REORDER_WAYPOINT_IN_ROUTE, kGood, 1, "Options"},
      {"bar, multi-select", STATE_OPTIONS_MENU, MODE_MULTI_SELECT, STATE_ITEM_LIST, MODE_BROWSE, kGood, 0,
       "Options"},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    open();
    T_NAV_GROUP_vSetEditGroupForTest(t.r1);
    T_NAV_GROUP_vSetStateForTest(r.eState, r.eMode);
    const U32 u32Boxes = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
    EXPECT_TRUE(press(KEY_EXIT));
    const T_NAV_GROUP_VIEW v = view();
    EXPECT_EQ(v.eState, r.eAfter);
    EXPECT_EQ(v.eMode, r.eModeAfter);
    EXPECT_EQ(Clicks(), r.clicks);
    EXPECT_STREQ(v.acLowBar, r.zLowBar);
    EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) - u32Boxes, r.u32Boxes);
    if (r.eState == STATE_ITEM_LIST) {
      EXPECT_EQ(v.u16HighlightIndex, 0xFFFF);
    }
    if (r.eAfter == STATE_SLEEP) {
      EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
    }
    if (r.eMode == MODE_REORDER_WAYPOINT_IN_ROUTE && r.eState == STATE_ITEM_LIST) {
      EXPECT_STREQ(v.acInstruction, "Edit Route: R1, then select Save");
    }
    if (r.u32Boxes != 0) {
      T_MESSAGEBOX_BOX_VIEW box{};
      ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, u32Boxes, &box));
      EXPECT_STREQ(box.acStatement, "Exit and Discard?");
      // "Yes" discards the edit: back to browsing.
      T_NAV_GROUP_vNavConfYes();
      EXPECT_EQ(view().eMode, MODE_BROWSE);
    }
    T_NAV_GROUP_vShutdown();
  }
}

// EAST in the list by mode and item.
TEST_F(ManagerKeys, EastByModeAndItem) {
  struct ROW {
    const char* zWhat;
    GROUP_MGR_MODE eMode;
    std::function<U16(const Tree&)> directory;  // the directory listed
    std::function<U16(const Tree&)> item;       // the row highlighted
    std::function<U16(const Tree&)> edited;     // the edited group or route
    const char* zPopup;                         // the menu or window that opens, or null
    CLICKS clicks;
  };
  auto R = [](U16 Tree::*p) { return [p](const Tree& t) { return t.*p; }; };
  auto Root = [](const Tree&) { return T_NAV_GROUP_DATA_nGetRootGroup(); };
  auto L0 = [](const Tree& t) { return t.l[0]; };
  auto None = [](const Tree&) { return U16{0xFFFF}; };
  const ROW rows[] = {
      {"browse a group", MODE_BROWSE, Root, R(&Tree::lake), None, "Open,Add/Remove,Edit,Delete,Move", kGood},
      {"browse a waypoint", MODE_BROWSE, Root, R(&Tree::dock), None,
       "Edit,Delete,Duplicate,Save As,Move,Cursor To,Go To,Target,Grid", kGood},
      {"browse a route", MODE_BROWSE, Root, R(&Tree::r1), None,
       "Open,Travel,Add/Remove,Edit,Delete,Duplicate,Save As,Move,Info", kGood},
      {"browse a track", MODE_BROWSE, Root, R(&Tree::t1), None, "Edit,Delete,Duplicate,Save As,Move", kGood},
      {"browse a waypoint of a route", MODE_BROWSE, R(&Tree::r1), R(&Tree::dock), None,
       "Reorder,Edit,Delete,Duplicate,Save As,Move,Cursor To,Go To,Target,Grid", kGood},
      {"multi-select a group", MODE_MULTI_SELECT, Root, R(&Tree::lake), None, "Open,Select", kGood},
      {"search result", MODE_SEARCH, Root, R(&Tree::dock), None, "Jump To,Delete", kGood},
      {"waypoint settings", MODE_WAYPOINTSETTINGS, Root, R(&Tree::dock), None, "window Waypoint Settings",
       kNoClick},
      {"route edit, inside the route", MODE_EDIT_ROUTE, R(&Tree::r1), R(&Tree::eddy), R(&Tree::r1),
       "Reorder,Delete", kGood},
      {"route edit, a track", MODE_EDIT_ROUTE, Root, R(&Tree::t1), R(&Tree::r1), nullptr, kBad},
      {"paste onto a waypoint", MODE_PASTE, Root, R(&Tree::dock), None, nullptr, kBad},
      {"group edit, inside the group", MODE_EDIT_GROUP, R(&Tree::lake), L0, R(&Tree::lake), nullptr,
       kNoClick},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    open();
    T_NAV_GROUP_vSetEditGroupForTest(r.edited(t));
    ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(r.directory(t), r.item(t)));
    ASSERT_EQ(highlighted(), r.item(t));
    T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, r.eMode);
    const U32 u32Boxes = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
    EXPECT_TRUE(pad(CURSOR_EAST));
    EXPECT_EQ(popup(), r.zPopup == nullptr ? std::string("none") : r.zPopup);
    EXPECT_EQ(Clicks(), r.clicks);
    if (r.eMode == MODE_EDIT_GROUP) {
      // Inside the edited group EAST asks to remove the item.
      T_MESSAGEBOX_BOX_VIEW box{};
      ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, u32Boxes, &box));
      EXPECT_STREQ(box.acStatement, "Delete Waypoint?");
    }
    T_NAV_GROUP_vShutdown();
  }
}

// EAST that opens a directory: a group in a group edit and in pasting, a
// route in a route edit; a reorder put in place; no item at all.
TEST_F(ManagerKeys, EastOpensDirectoriesPlacesAReorderAndRefusesAnEmptyRow) {
  struct ROW {
    const char* zWhat;
    GROUP_MGR_MODE eMode;
    U16 Tree::*item;
    U16 Tree::*edited;
    U16 Tree::*opened;
  };
  for (const ROW& r : {ROW{"group edit opens a group", MODE_EDIT_GROUP, &Tree::lake, &Tree::bay, &Tree::lake},
                       ROW{"route edit opens a route", MODE_EDIT_ROUTE, &Tree::r1, &Tree::r1, &Tree::r1},
                       ROW{"paste opens a group", MODE_PASTE, &Tree::lake, &Tree::bay, &Tree::lake},
                       ROW{"paste opens a route", MODE_PASTE, &Tree::r1, &Tree::bay, &Tree::r1}}) {
    SCOPED_TRACE(r.zWhat);
    open();
    T_NAV_GROUP_vSetEditGroupForTest(t.*r.edited);
    T_NAV_GROUP_bEnterGroup(root(), t.*r.item);
    T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, r.eMode);
    EXPECT_TRUE(pad(CURSOR_EAST));
    EXPECT_EQ(view().u16CurrentGroupID, t.*r.opened);
    EXPECT_EQ(view().u16PathDepth, 2);
    EXPECT_EQ(Clicks(), kGood);
    T_NAV_GROUP_vShutdown();
  }
  open();
  T_NAV_GROUP_vSetEditGroupForTest(t.r1);
  T_NAV_GROUP_bEnterRoute(t.r1, t.dock);
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_REORDER_WAYPOINT_IN_ROUTE);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(view().eMode, MODE_EDIT_ROUTE);
  EXPECT_STREQ(view().acLowBar, "Save R1");
  EXPECT_EQ(Clicks(), kGood);
  // The empty group has no row.
  T_NAV_GROUP_bEnterGroup(t.bay, 0xFFFF);
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_BROWSE);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
}

// Adding to an edited group: the link, the undo list and the note; the
// same item again is already there; a man-overboard point is refused.
TEST_F(ManagerKeys, GroupEditAddsLinksRecordsThemForUndoAndSaysSo) {
  open();
  T_NAV_GROUP_vSetEditGroupForTest(t.bay);
  T_NAV_GROUP_bEnterGroup(root(), t.dock);
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_EDIT_GROUP);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kGood);
  U32 au[4] = {};
  ASSERT_EQ(T_NAV_GROUP_u32UndoListForTest(au, 4), 1u);
  EXPECT_EQ(au[0], t.dock);
  U32 u32Countdown = 0;
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(&u32Countdown), "Waypoint DOCK added to Group BAY");
  EXPECT_EQ(u32Countdown, 2u);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(nullptr), "Waypoint DOCK is already in the Group BAY");
  EXPECT_EQ(T_NAV_GROUP_u32UndoListForTest(au, 4), 1u) << "nothing added, nothing to undo";
  // A man-overboard point stays where it is.
  T_NAV_TWR_pWaypointArray()[t.eddy].u8Status = T_NAV_SLOT_MOB;
  T_NAV_GROUP_bEnterGroup(root(), t.eddy);
  Clicks();
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(T_NAV_GROUP_u32UndoListForTest(au, 4), 1u);
}

// Adding to an edited route: the note, and the same waypoint twice in a
// row refused with the left-justified note.
TEST_F(ManagerKeys, RouteEditAddsAWaypointButNotTheSameTwiceInARow) {
  open();
  T_NAV_GROUP_vSetEditGroupForTest(t.r1);
  T_NAV_GROUP_bEnterGroup(root(), t.marina);
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_EDIT_ROUTE);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(nullptr), "Waypoint MARINA added to route R1");
  EXPECT_EQ(T_NAV_pGetRoute(t.r1 & 0x3F)->nCount, 4u);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(nullptr),
               "Waypoint MARINA was the last added, please select a different waypoint");
  EXPECT_EQ(T_NAV_pGetRoute(t.r1 & 0x3F)->nCount, 4u);
}

// The list and the bars walked with the pad at the root (13 items would be
// more; here 7: BAY, DOCK, EDDY, LAKE, MARINA, R1, T1 on two pages).
TEST_F(ManagerKeys, ThePadWalksTheListBarsAndLevels) {
  open();
  ASSERT_EQ(list().size(), 7u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_EQ(view().u16HighlightIndex, 5);
  EXPECT_TRUE(pad(CURSOR_SOUTH));  // the page scrolls by one
  EXPECT_EQ(view().u16FirstShowItemIndexInList, 1);
  EXPECT_EQ(highlighted(), t.t1);
  EXPECT_EQ(Incn(), 15) << "a track highlighted";
  Clicks();
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_EQ(Clicks(), kBad) << "the last row of the last page";
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_EQ(view().u16FirstShowItemIndexInList, 0);
  EXPECT_EQ(highlighted(), t.bay);
  EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_EQ(view().eState, STATE_OPTIONS_MENU);
  EXPECT_EQ(view().u16HighlightIndex, 0xFFFF);
  EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_EQ(view().eState, STATE_SORTBY_MENU);
  Clicks();
  EXPECT_TRUE(pad(CURSOR_NORTH));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_EQ(view().eState, STATE_ITEM_LIST);
  EXPECT_EQ(view().u16HighlightIndex, 0);
  // WEST at the root: refused. Into LAKE and back: LAKE highlighted.
  Clicks();
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(Clicks(), kBad);
  T_NAV_GROUP_bEnterGroup(root(), t.lake);
  T_NAV_GROUP_vOpenDirectory(0);
  EXPECT_EQ(view().u16CurrentGroupID, t.lake);
  EXPECT_EQ(view().u16PathDepth, 2);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(view().u16CurrentGroupID, root());
  EXPECT_EQ(highlighted(), t.lake);
  EXPECT_EQ(view().u16PathDepth, 1);
  EXPECT_EQ(Clicks(), kGood);
}

// The lower bar: SOUTH down to an empty page is refused; WEST goes up;
// EAST in browse mode asks for the options menu.
TEST_F(ManagerKeys, TheLowerBarGoesDownUpAndToTheOptions) {
  open();
  T_NAV_GROUP_bEnterGroup(root(), t.bay);
  T_NAV_GROUP_vOpenDirectory(0);
  EXPECT_EQ(view().eState, STATE_OPTIONS_MENU) << "an empty group gives the focus to the bar";
  Clicks();
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(press(KEY_MENU));
  EXPECT_EQ(Clicks(), kBad) << "only the pad on the bar";
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(popup(), "New,Select Multiple and . . .,Search By,Select All and. . .,Set As Default");
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_TRUE(press(KEY_EXIT)) << "the menu closes";
  EXPECT_EQ(popup(), "none");
  Clicks();
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(view().u16CurrentGroupID, root());
  EXPECT_EQ(view().eState, STATE_ITEM_LIST);
  EXPECT_EQ(highlighted(), t.bay);
}

// Reversing a route from the upper bar; refused while it is travelled.
TEST_F(ManagerKeys, TheUpperBarReversesARouteUnlessItIsTravelled) {
  open();
  T_NAV_GROUP_bEnterRoute(t.r1, 0xFFFF);
  T_NAV_GROUP_vSetStateForTest(STATE_SORTBY_MENU, MODE_BROWSE);
  EXPECT_STREQ(view().acHighBar, "Reverse");
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kGood);
  const ROUTE* pRoute = T_NAV_pGetRoute(t.r1 & 0x3F);
  EXPECT_EQ(pRoute->anWaypoint[0], t.l[0]);
  EXPECT_EQ(pRoute->anWaypoint[2], t.dock);
  EXPECT_EQ(list().front(), t.l[0]);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(Clicks(), kBad);
  T_NAV_vTravelSavedRoute(t.r1 & 0x3F, 0, FALSE);
  Clicks();
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(pRoute->anWaypoint[0], t.l[0]) << "unchanged";
  T_NAV_vEndNavigationNow();
}

// The sort selection steps within 0-5 on a group.
TEST_F(ManagerKeys, TheUpperBarStepsTheSortOrderWithinItsRange) {
  open();
  T_NAV_GROUP_vSetStateForTest(STATE_SORTBY_MENU, MODE_BROWSE);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(Clicks(), kBad);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(pad(CURSOR_EAST));
    EXPECT_EQ(view().s16SortBy, i);
    EXPECT_EQ(view().u16HighlightIndex, 0xFFFF);
  }
  Clicks();
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(view().s16SortBy, 5);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(view().s16SortBy, 4);
  EXPECT_EQ(list().size(), 7u) << "the root group is never listed";
}

// A note times out after its countdown (between it and a second more); any
// key takes it down at once and still acts; the text is the note's own.
TEST_F(ManagerKeys, NotesTimeOutOrGoWithAKeyAndKeepTheirOwnText) {
  open();
  char acCaller[300];
  std::strcpy(acCaller, "First note");
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(acCaller, 2);
  std::strcpy(acCaller, "overwritten");
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(nullptr), "First note");
  T_NAV_vHandleUpdateNAVUITimer();  // the first tick restarts the count
  T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_NE(T_NAV_GROUP_pLastNote(nullptr), nullptr);
  T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_EQ(T_NAV_GROUP_pLastNote(nullptr), nullptr) << "gone after three ticks";
  // Countdown 0 stays until a key; the key still acts.
  std::memset(acCaller, 'x', sizeof acCaller - 1);
  acCaller[sizeof acCaller - 1] = 0;
  T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(acCaller, 0);
  EXPECT_EQ(std::strlen(T_NAV_GROUP_pLastNote(nullptr)), 255u) << "cut within its buffer";
  for (int i = 0; i < 5; ++i) T_NAV_vHandleUpdateNAVUITimer();
  EXPECT_NE(T_NAV_GROUP_pLastNote(nullptr), nullptr);
  EXPECT_TRUE(pad(CURSOR_SOUTH));
  EXPECT_EQ(T_NAV_GROUP_pLastNote(nullptr), nullptr);
  EXPECT_EQ(view().u16HighlightIndex, 1) << "the key acted";
  // A note while the screen is closed goes with the next key the task sees.
  T_NAV_GROUP_vShutdown();
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(acCaller, 65535);
  EXPECT_FALSE(press(KEY_EXIT));
  EXPECT_EQ(T_NAV_GROUP_pLastNote(nullptr), nullptr);
}

// A waypoint created while the screen is open ("CLWC") is listed and
// highlighted; it takes a note down.
TEST_F(ManagerKeys, ANewWaypointIsListedAndHighlighted) {
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(t.lake));
  open();
  const U16 w = waypoint("NEW", 1200, 200);
  link(t.lake, w);
  H_DATABASE_bUpdateValueU32(DBID_CLWC, w, P_NORMAL);
  char acNote[] = "a note";
  T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(acNote, 5);
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_BROWSE);
  T_NAV_GROUP_vHandleNewData(nullptr);
  EXPECT_EQ(T_NAV_GROUP_pLastNote(nullptr), nullptr);
  EXPECT_EQ(view().eState, STATE_ITEM_LIST);
  EXPECT_EQ(highlighted(), w);
}

// Closing by keys collects what nothing links; a shutdown does not.
TEST_F(ManagerKeys, ClosingByKeysCollectsUnlinkedItemsAndAShutdownDoesNot) {
  open();
  const U16 loose = waypoint("LOOSE", 50, 50);
  T_NAV_GROUP_vShutdown();
  EXPECT_EQ(T_NAV_pGetWaypoint(loose)->u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
  open();
  EXPECT_TRUE(press(KEY_EXIT));
  EXPECT_TRUE(press(KEY_EXIT));
  EXPECT_EQ(view().eState, STATE_SLEEP);
  EXPECT_EQ(T_NAV_pGetWaypoint(loose)->u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_pGetWaypoint(t.dock)->u8Status, T_NAV_SLOT_WAYPOINT);
  // A reset of a closed screen does nothing; of an open one closes it.
  T_NAV_GROUP_vReset(P_NORMAL);
  EXPECT_EQ(view().eState, STATE_SLEEP);
  open();
  T_NAV_GROUP_vReset(P_NORMAL);
  EXPECT_EQ(view().eState, STATE_SLEEP);
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
}

}  // namespace

}  // namespace test_nav_group_keys
