// The manager's selection in-process: which rows count as selected, the
// toggle with its carving of an item out of a selected group or route, a
// full selection, the nine multi-select set-ups with the share and lock
// refusals, EAST on a row in multi-select mode, and the completion from the
// lower bar.
#include <string>
#include <vector>

#include "lang/lang.h"
#include "manager_fixture.h"

namespace test_nav_group_select {

using namespace mgrtest;

namespace {

using PAIRS = std::vector<std::pair<U16, U16>>;

// In the root: DOCK, EDDY, "LAKE" (L1, L2, "SUB" (S1, S2, "DEEP" (D1))),
// route R1 (DOCK, EDDY, L1), track T1, the man-overboard waypoint MOB and
// the not-shared group "PRIVATE" (P1).
class ManagerSelect : public Manager {
 public:
  U16 dock, eddy, lake, l1, l2, sub, s1, s2, deep, d1, r1, t1, mob, priv, p1;
  void SetUp() override {
    Manager::SetUp();
    dock = waypoint("DOCK", 100, 0);
    eddy = waypoint("EDDY", 200, 0);
    link(root(), dock);
    link(root(), eddy);
    l1 = waypoint("L1", 1000, 0);
    l2 = waypoint("L2", 1000, 400);
    lake = groupOf("LAKE", root(), {l1, l2});
    s1 = waypoint("S1", 1500, 0);
    s2 = waypoint("S2", 1500, 400);
    sub = groupOf("SUB", lake, {s1, s2});
    d1 = waypoint("D1", 1600, 0);
    deep = groupOf("DEEP", sub, {d1});
    r1 = route("R1", {dock, eddy, l1});
    link(root(), r1);
    t1 = track("T1", {{0, 0}, {100, 100}});
    link(root(), t1);
    mob = mobInRoot();
    priv = privateGroupInRoot();
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.bWpNotShared = TRUE;
    w.u8Icon = 3;
    w.pt = Mercator(kLat + 0.01, kLon);
    std::memcpy(w.sName, "P1", 2);
    p1 = T_NAV_nAddWaypoint(&w, TRUE);
    link(priv, p1);
    open();
  }
  // EAST on the highlighted row of the directory in multi-select mode.
  // EAST on the row; a menu it opens (a group's or a route's) is noted in
  // m_sMenu and put away, as the steps then choose for themselves.
  void toggle(U16 u16Dir, U16 u16Item) {
    showAt(u16Dir, u16Item);
    T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_MULTI_SELECT);
    EXPECT_TRUE(pad(CURSOR_EAST));
    m_sMenu = popup();
    if (POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest()) p->bActive = FALSE;
  }
  std::string m_sMenu;
  static PAIRS sorted(PAIRS v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// The toggles of the edge list, each from an empty selection in delete
// mode: what the selection holds afterwards.
TEST_F(ManagerSelect, TogglesSelectCarveAndDrop) {
  struct ROW {
    const char* zWhat;
    std::function<void(ManagerSelect&)> steps;
    std::function<PAIRS(const ManagerSelect&)> expected;
  };
  const ROW rows[] = {
      {"a waypoint", [](ManagerSelect& m) { m.toggle(m.root(), m.dock); },
       [](const ManagerSelect& m) {
         return PAIRS{{m.dock, m.root()}};
       }},
      {"the same waypoint twice",
       [](ManagerSelect& m) {
         m.toggle(m.root(), m.dock);
         m.toggle(m.root(), m.dock);
       },
       [](const ManagerSelect&) { return PAIRS{}; }},
      {"a group, then one of its waypoints from inside",
       [](ManagerSelect& m) {
         m.toggle(m.root(), m.lake);
         T_NAV_GROUP_vSelectItem(0);
         m.toggle(m.lake, m.l2);
       },
       [](const ManagerSelect& m) {
         return PAIRS{{m.l1, m.lake}, {m.sub, m.lake}};
       }},
      {"a group, then a waypoint two levels down",
       [](ManagerSelect& m) {
         m.toggle(m.root(), m.lake);
         T_NAV_GROUP_vSelectItem(0);
         m.toggle(m.deep, m.d1);
       },
       [](const ManagerSelect& m) {
         return PAIRS{{m.l1, m.lake}, {m.l2, m.lake}, {m.s1, m.sub}, {m.s2, m.sub}};
       }},
      {"a route, then one of its waypoints from inside",
       [](ManagerSelect& m) {
         m.toggle(m.root(), m.r1);
         T_NAV_GROUP_vSelectItem(0);
         m.toggle(m.r1, m.eddy);
       },
       [](const ManagerSelect& m) {
         return PAIRS{{m.dock, m.r1}, {m.l1, m.r1}};
       }},
      {"waypoints of a group, then the group",
       [](ManagerSelect& m) {
         m.toggle(m.lake, m.l1);
         m.toggle(m.deep, m.d1);
         m.toggle(m.root(), m.dock);
         m.toggle(m.root(), m.lake);
         T_NAV_GROUP_vSelectItem(0);
       },
       [](const ManagerSelect& m) {
         return PAIRS{{m.dock, m.root()}, {m.lake, m.root()}};
       }},
      {"waypoints of a route, then the route",
       [](ManagerSelect& m) {
         m.toggle(m.r1, m.eddy);
         m.toggle(m.root(), m.eddy);
         m.toggle(m.root(), m.r1);
         T_NAV_GROUP_vSelectItem(0);
       },
       [](const ManagerSelect& m) {
         return PAIRS{{m.eddy, m.root()}, {m.r1, m.root()}};
       }},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    run(T_NAV_GROUP_vSelectMultipleAndDelete);
    r.steps(*this);
    EXPECT_EQ(sorted(selection()), sorted(r.expected(*this)));
    Clicks();
  }
}

// Membership as the rows are drawn: a selected group counts inside itself
// and below, an item only in the directory it was picked in.
TEST_F(ManagerSelect, RowsCountAsSelectedThroughTheirDirectoriesAndContainers) {
  run(T_NAV_GROUP_vSelectMultipleAndExport);
  toggle(root(), lake);
  T_NAV_GROUP_vSelectItem(0);  // the group's menu chose "Select"
  toggle(r1, dock);
  struct ROW {
    U16 dir, item;
    bool bSelected;
  };
  const ROW rows[] = {
      {root(), lake, true}, {root(), dock, false}, {root(), eddy, false}, {lake, l1, true},
      {sub, s1, true},      {deep, d1, true},      {r1, dock, true},      {r1, eddy, false},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.dir << " " << r.item);
    // A route is entered from the root, its parent from then on.
    if (r.dir == r1) {
      ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(root(), 0xFFFF));
    }
    showAt(r.dir, r.item);
    EXPECT_EQ(T_NAV_GROUP_bItemSelected(r.item) != FALSE, r.bSelected);
  }
}

// 3,100 entries take no more, and the holes a toggle makes are still packed.
TEST_F(ManagerSelect, AFullSelectionTakesNoMoreItems) {
  std::vector<U16> wps;
  for (int i = 0; i < 330; ++i) wps.push_back(waypoint(("F" + std::to_string(i)).c_str(), i, 50));
  std::vector<U16> groups;
  for (int g = 0; g < 10; ++g) {
    const U16 u = group(("G" + std::to_string(g)).c_str(), root());
    std::vector<U16> v = wps;
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinks(u, v.data(), static_cast<U32>(v.size())));
    groups.push_back(u);
  }
  run(T_NAV_GROUP_vSelectMultipleAndDelete);
  // Each group selected, then one waypoint carved out: 329 entries a group.
  for (U16 g : groups) {
    toggle(root(), g);
    T_NAV_GROUP_vSelectItem(0);
    toggle(g, wps[0]);
  }
  // The last group's carving stopped at the 3,100th entry, then the group
  // itself left: 3,099.
  PAIRS now = selection();
  ASSERT_EQ(now.size(), 3099u);
  EXPECT_EQ(now.back(), std::make_pair(wps[138], groups[9]));
  toggle(root(), dock);
  EXPECT_EQ(selection().back(), std::make_pair(dock, root()));
  toggle(root(), eddy);
  now = selection();
  EXPECT_EQ(now.size(), 3100u);
  EXPECT_EQ(now.back(), std::make_pair(dock, root())) << "full: EDDY not taken";
  // Selecting a group drops what lies inside it, even while full (the
  // group itself then finds no room).
  toggle(root(), groups[9]);
  T_NAV_GROUP_vSelectItem(0);
  now = selection();
  EXPECT_EQ(now.size(), 3100u - 138u);
  EXPECT_EQ(std::count_if(now.begin(), now.end(), [&](const auto& e) { return e.second == groups[9]; }), 0);
  EXPECT_EQ(now.back(), std::make_pair(dock, root()));
}

// The nine set-ups: mode, bars, instruction and completion; share refused
// in a not-shared group and lock in a shared one, both allowed at the root.
TEST_F(ManagerSelect, SetUpsArmTheirOperationOrAreRefusedInTheWrongPartition) {
  struct ROW {
    void (*pfnSetUp)(U32);
    U16 ManagerSelect::*pDir;  // null: the root
    GROUP_MGR_MULTI_SELECT_MODE eMode;
    const char* zBar;
    const char* zInstruction;
    const char* zRefusal;
  };
  const ROW rows[] = {
      {T_NAV_GROUP_vSelectMultipleAndDelete, nullptr, GROUP_MULTI_SELECT_DELETE, "Done",
       "Select items to Delete", nullptr},
      {T_NAV_GROUP_vSelectMultipleAndExport, &ManagerSelect::lake, GROUP_MULTI_SELECT_EXPORT,
       "Export Selected", "Select items to Export", nullptr},
      {T_NAV_GROUP_vSelectMultipleAndDuplicate, nullptr, GROUP_MULTI_SELECT_DUPLICATE, "Paste here",
       "Select items to Duplicate", nullptr},
      {T_NAV_GROUP_vSelectMultipleAndMove, nullptr, GROUP_MULTI_SELECT_MOVE, "Paste here",
       "Select items to Move", nullptr},
      {T_NAV_GROUP_vSelectMultipleAndShare, nullptr, GROUP_MULTI_SELECT_SHARE, "Done",
       "Select items to Share", nullptr},
      {T_NAV_GROUP_vSelectMultipleAndShare, &ManagerSelect::priv, GROUP_MULTI_SELECT_INVALID, nullptr,
       nullptr, "Cannot be shared"},
      {T_NAV_GROUP_vSelectMultipleAndLock, nullptr, GROUP_MULTI_SELECT_LOCK, "Done", "Select items to Lock",
       nullptr},
      {T_NAV_GROUP_vSelectMultipleAndLock, &ManagerSelect::lake, GROUP_MULTI_SELECT_INVALID, nullptr, nullptr,
       "Cannot be locked"},
      {T_NAV_GROUP_vSelectMultipleAndLock, &ManagerSelect::priv, GROUP_MULTI_SELECT_LOCK, "Done",
       "Select items to Lock", nullptr},
      {T_NAV_GROUP_vSelectMultipleAndShow, nullptr, GROUP_MULTI_SELECT_SHOW, "Done", "Select items to Show",
       nullptr},
      {T_NAV_GROUP_vSelectMultipleAndHide, nullptr, GROUP_MULTI_SELECT_HIDE, "Done", "Select items to Hide",
       nullptr},
      {T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon, nullptr, GROUP_MULTI_SELECT_SETWAYPOINTICON,
       "Select Icon", "Select items to Set Waypoint Icon", nullptr},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zInstruction != nullptr ? r.zInstruction : r.zRefusal);
    T_NAV_GROUP_vReturnToBrowseState();
    ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(r.pDir == nullptr ? root() : this->*r.pDir, 0xFFFF));
    notes();
    run(r.pfnSetUp);
    auto p = std::make_unique<T_NAV_GROUP_SELECTION>();
    T_NAV_GROUP_vSelectionForTest(p.get());
    const T_NAV_GROUP_VIEW v = view();
    if (r.zRefusal != nullptr) {
      EXPECT_EQ(v.eMode, MODE_BROWSE);
      EXPECT_EQ(notes(), std::vector<std::string>{r.zRefusal});
      continue;
    }
    EXPECT_EQ(v.eMode, MODE_MULTI_SELECT);
    EXPECT_EQ(v.eState, STATE_ITEM_LIST);
    EXPECT_EQ(p->eMultiSelect, r.eMode);
    EXPECT_TRUE(p->bCompletion);
    EXPECT_EQ(p->u16Count, 0);
    EXPECT_STREQ(v.acLowBar, r.zBar);
    EXPECT_STREQ(v.acInstruction, r.zInstruction);
    EXPECT_TRUE(notes().empty());
  }
}

// EAST in multi-select mode by operation and item: the menus of groups and
// routes, the man-overboard waypoint only for delete and export, no track
// for the icon.
TEST_F(ManagerSelect, EastOnARowByOperationAndItem) {
  struct ROW {
    const char* zWhat;
    void (*pfnSetUp)(U32);
    U16 ManagerSelect::*pItem;
    const char* zMenu;  // the menu opened, or "none"
    CLICKS clicks;
    size_t nSelected;
  };
  const ROW rows[] = {
      {"delete, a group", T_NAV_GROUP_vSelectMultipleAndDelete, &ManagerSelect::lake, "Open,Select", kGood,
       0},
      {"lock, a group", T_NAV_GROUP_vSelectMultipleAndLock, &ManagerSelect::lake, "Select", kGood, 0},
      {"duplicate, a group", T_NAV_GROUP_vSelectMultipleAndDuplicate, &ManagerSelect::lake, "Open", kGood, 0},
      {"duplicate, a route", T_NAV_GROUP_vSelectMultipleAndDuplicate, &ManagerSelect::r1, "Open,Select",
       kGood, 0},
      {"delete, the MOB", T_NAV_GROUP_vSelectMultipleAndDelete, &ManagerSelect::mob, "none", kGood, 1},
      {"export, the MOB", T_NAV_GROUP_vSelectMultipleAndExport, &ManagerSelect::mob, "none", kGood, 1},
      {"move, the MOB", T_NAV_GROUP_vSelectMultipleAndMove, &ManagerSelect::mob, "none", kBad, 0},
      {"hide, the MOB", T_NAV_GROUP_vSelectMultipleAndHide, &ManagerSelect::mob, "none", kBad, 0},
      {"icon, a track", T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon, &ManagerSelect::t1, "none", kBad, 0},
      {"icon, a waypoint", T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon, &ManagerSelect::dock, "none", kGood,
       1},
      {"show, a track", T_NAV_GROUP_vSelectMultipleAndShow, &ManagerSelect::t1, "none", kGood, 1},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    T_NAV_GROUP_vReturnToBrowseState();
    ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(root(), 0xFFFF));
    run(r.pfnSetUp);
    Clicks();
    toggle(root(), this->*r.pItem);
    EXPECT_EQ(m_sMenu, r.zMenu);
    EXPECT_EQ(Clicks(), r.clicks);
    EXPECT_EQ(selection().size(), r.nSelected);
  }
  // Setting the icon opens a group at once.
  T_NAV_GROUP_vReturnToBrowseState();
  run(T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon);
  toggle(root(), lake);
  EXPECT_EQ(view().u16CurrentGroupID, lake);
  EXPECT_EQ(highlighted(), list().front());
}

// The lower bar's EAST completes: the icon picker with nothing selected
// goes back to browsing, delete asks, duplicate and move paste into the
// directory open at the time.
TEST_F(ManagerSelect, TheLowerBarCompletesTheOperation) {
  run(T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon);
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_MULTI_SELECT);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  EXPECT_EQ(popup(), "none") << "no picker";

  run(T_NAV_GROUP_vSelectMultipleAndDelete);
  toggle(root(), dock);
  const U32 u32Boxes = boxes();
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_MULTI_SELECT);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_STREQ(box(u32Boxes).acStatement, "Confirm deletion");
  EXPECT_TRUE(holds(root(), dock)) << "nothing deleted before the answer";

  T_NAV_GROUP_vReturnToBrowseState();
  run(T_NAV_GROUP_vSelectMultipleAndDuplicate);
  toggle(root(), dock);
  toggle(root(), eddy);
  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(sub, 0xFFFF));
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_MULTI_SELECT);
  notes();
  Clicks();
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_TRUE(holds(sub, dock) && holds(sub, eddy));
  EXPECT_TRUE(holds(root(), dock)) << "copied, not moved";
  EXPECT_EQ(notes(), std::vector<std::string>{"Total 2 items copied."});
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  EXPECT_TRUE(selection().empty());
}

}  // namespace

}  // namespace test_nav_group_select
