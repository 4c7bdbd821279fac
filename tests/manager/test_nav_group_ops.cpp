// The manager's item operations in-process: each deletion with its
// refusals and collection, the selection's deletion and its refusal while
// a selected waypoint is navigated to, the default group's reset, the
// clipboard's duplicate and move (refused into the moved group itself or
// below it), copies into the other partition, travel and go-to, the export
// hand-over, the icons of a selection, "Set As Default" and the busy notice.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lang/lang.h"
#include "ui/layer_id.h"
#include "manager_fixture.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_nav_group_ops {

SUPPORT_TESTS_START_THREADS();

using namespace mgrtest;

namespace {

// In the root: DOCK, EDDY, FUEL, "LAKE" (L1, L2, "SUB" (S1, "DEEP" (D1))),
// route R1 (DOCK, EDDY, L1), track T1, the man-overboard waypoint MOB and
// the not-shared group "PRIVATE" (P1).
class ManagerOps : public Manager {
 public:
  U16 dock, eddy, fuel, lake, l1, l2, sub, s1, deep, d1, r1, t1, mob, priv, p1;
  static U16 lockedWaypoint(const char* zName, double dNorth) {
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.bWpNotShared = TRUE;
    w.u8Icon = 3;
    w.u32DateTime = 1700000000;
    w.pt = Mercator(kLat + dNorth / 111000.0, kLon);
    std::memcpy(w.sName, zName, std::strlen(zName));
    return T_NAV_nAddWaypoint(&w, TRUE);
  }
  void SetUp() override {
    Manager::SetUp();
    dock = waypoint("DOCK", 100, 0);
    eddy = waypoint("EDDY", 200, 0);
    fuel = waypoint("FUEL", 300, 0, 7);
    for (U16 w : {dock, eddy, fuel}) link(root(), w);
    l1 = waypoint("L1", 1000, 0);
    l2 = waypoint("L2", 1000, 400);
    lake = groupOf("LAKE", root(), {l1, l2});
    s1 = waypoint("S1", 1500, 0);
    sub = groupOf("SUB", lake, {s1});
    d1 = waypoint("D1", 1600, 0);
    deep = groupOf("DEEP", sub, {d1});
    r1 = route("R1", {dock, eddy, l1});
    link(root(), r1);
    t1 = track("T1", {{0, 0}, {100, 100}});
    link(root(), t1);
    mob = mobInRoot();
    priv = privateGroupInRoot();
    p1 = lockedWaypoint("P1", 50);
    link(priv, p1);
    open();
    notes();
  }
  void TearDown() override {
    T_NAV_vEndNavigationNow();
    Manager::TearDown();
  }
  // A selection made as the user makes it: the multi-select of the set-up,
  // then EAST (or the menu's "Select") on each (directory, item).
  void select(void (*pfnSetUp)(U32), std::vector<std::pair<U16, U16>> items) {
    run(pfnSetUp);
    for (auto [dir, item] : items) {
      showAt(dir, item);
      T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_MULTI_SELECT);
      const NAV_ID_KIND e = T_NAV_GROUP_DATA_eGetLinkKind(item);
      if (e == NAV_ID_GROUP || e == NAV_ID_ROUTE) {
        run(T_NAV_GROUP_vSelectItem);
      } else {
        EXPECT_TRUE(pad(CURSOR_EAST));
      }
    }
    Clicks();
  }
  // The lower bar's EAST (completion or "Paste here") in the directory.
  void lowerBarEastIn(U16 u16Dir) {
    ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(u16Dir, 0xFFFF));
    const T_NAV_GROUP_VIEW v = view();
    T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, v.eMode);
    EXPECT_TRUE(pad(CURSOR_EAST));
  }
  static bool inUse(U16 u16Slot) { return wp(u16Slot).u8Status != T_NAV_SLOT_FREE; }
  static void collect() { T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup()); }
};

// Each deletion of one item: its question, refusals, what goes and when.
TEST_F(ManagerOps, DeletingOneItemAsksRefusesAndCollectsAsItsKindSays) {
  struct ROW {
    const char* zWhat;
    void (*pfnAction)(void);
    U16 ManagerOps::*pDir;
    U16 ManagerOps::*pItem;
    bool bTravel;             // R1 travelled meanwhile
    const char* zQuestion;    // null: none
    const char* zNote;        // the note or error shown, or null
    CLICKS clicks;            // after the answer
    bool bUnlinked;           // the link gone
    bool bInStoreAfterwards;  // the item still stored once the answer ran
  };
  const ROW rows[] = {
      {"a waypoint: its link goes, the waypoint stays until a collection", T_NAV_GROUP_vDeleteWaypointEX,
       &ManagerOps::lake, &ManagerOps::l2, false, "Delete Waypoint?", nullptr, kNoClick, true, true},
      {"a waypoint the travelled route uses", T_NAV_GROUP_vDeleteWaypointEX, &ManagerOps::lake,
       &ManagerOps::l1, true, nullptr, "Waypoint cannot be deleted because it is used in a route", kBad,
       false, true},
      {"a travelled route", T_NAV_GROUP_vDeleteRouteEX, nullptr, &ManagerOps::r1, true, "Delete Route?",
       "This Route is in use and cannot be deleted", kBad, false, true},
      {"a route: collected at once", T_NAV_GROUP_vDeleteRouteEX, nullptr, &ManagerOps::r1, false,
       "Delete Route?", nullptr, kNoClick, true, false},
      {"a track", T_NAV_GROUP_vDeleteTrackEX, nullptr, &ManagerOps::t1, false, "Delete Track?", nullptr,
       kNoClick, true, true},
      {"a group with what it holds", T_NAV_GROUP_vDeleteGroupEX, &ManagerOps::lake, &ManagerOps::sub, false,
       "Delete Group?", nullptr, kNoClick, true, false},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    const U16 dir = r.pDir == nullptr ? root() : this->*r.pDir;
    const U16 item = this->*r.pItem;
    if (r.bTravel) T_NAV_vTravelSavedRoute(r1 & 0x3F, 0, FALSE);
    showAt(dir, item);
    notes();
    Clicks();
    const U32 u32Boxes = boxes();
    run(r.pfnAction);
    if (r.zQuestion != nullptr) {
      const T_MESSAGEBOX_BOX_VIEW b = box(u32Boxes);
      EXPECT_STREQ(b.acStatement, r.zQuestion);
      EXPECT_EQ(b.pYes, T_NAV_GROUP_vNavConfYes);
      answer(b.pYes);
    } else {
      EXPECT_EQ(boxes(), u32Boxes) << "nothing asked";
    }
    EXPECT_EQ(Clicks(), r.clicks);
    const std::vector<std::string> n = notes();
    if (r.zNote != nullptr) {
      EXPECT_NE(std::find(n.begin(), n.end(), r.zNote), n.end());
    }
    EXPECT_EQ(!holds(dir, item), r.bUnlinked);
    const bool bStored = item == sub  ? hdr(sub).u8Status == T_NAV_SLOT_GROUP_HEADER
                         : item == r1 ? rt(r1).u32DateTime != 0
                         : item == t1 ? T_NAV_pGetTrackHeader(t1 & 0x3F)->u16Count != 0
                                      : inUse(item);
    EXPECT_EQ(bStored, r.bInStoreAfterwards);
    if (item == sub) {
      EXPECT_FALSE(inUse(d1)) << "the group's contents collected with it";
    }
    T_NAV_vEndNavigationNow();
  }
}

// Deleting a group resets the default group when the group is it, or holds
// it directly; two levels up the screen's own check does.
TEST_F(ManagerOps, DeletingTheDefaultGroupOrItsParentsResetsTheDefault) {
  struct ROW {
    const char* zWhat;
    int nDefault;  // 0: A, 1: B, 2: C of the row's A > B > C
    int nDeleted;
  };
  const ROW rows[] = {
      {"the default group itself", 1, 1},
      {"its parent", 2, 1},
      {"two levels up", 2, 0},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    const std::string sRow = std::to_string(&r - rows);
    const U16 a = group(("A" + sRow).c_str(), root());
    const U16 b = group(("B" + sRow).c_str(), a);
    const U16 c = groupOf(("C" + sRow).c_str(), b, {waypoint(("CW" + sRow).c_str(), 10, 10)});
    const U16 abc[] = {a, b, c};
    ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(abc[r.nDefault]));
    showAt(r.nDeleted == 0 ? root() : abc[r.nDeleted - 1], abc[r.nDeleted]);
    notes();
    const U32 u32Boxes = boxes();
    run(T_NAV_GROUP_vDeleteGroupEX);
    answer(box(u32Boxes).pYes);
    EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root());
    U32 u32Sndg = 0;
    EXPECT_TRUE(H_DATABASE_bFetchU32(DBID_SNDG, &u32Sndg, nullptr, nullptr));
    EXPECT_EQ(u32Sndg, root());
    const std::vector<std::string> n = notes();
    EXPECT_NE(std::find(n.begin(), n.end(), "The default group will be deleted and reset to Home."), n.end());
    EXPECT_STREQ(view().acInstruction, "Default Group: Home");
    EXPECT_NE(hdr(c).u8Status, T_NAV_SLOT_GROUP_HEADER) << "collected";
  }
}

// The selection's deletion after "Confirm deletion": refused while a
// selected waypoint is navigated to (the multi-select armed again), "No"
// arms it again too, "Yes" unlinks, collects and browses.
TEST_F(ManagerOps, TheSelectionIsDeletedAfterTheQuestionUnlessInUse) {
  select(T_NAV_GROUP_vSelectMultipleAndDelete, {{root(), eddy}, {root(), fuel}, {lake, l2}, {root(), t1}});
  T_NAV_vGoToWaypoint(fuel);
  H_DATABASE_bUpdateValueU32(DBID_INIP, 1, P_NORMAL);
  U32 u32Boxes = boxes();
  lowerBarEastIn(root());
  T_MESSAGEBOX_BOX_VIEW b = box(u32Boxes);
  EXPECT_STREQ(b.acStatement, "Confirm deletion");
  Clicks();
  notes();
  answer(b.pYes);
  EXPECT_EQ(Clicks(), kBad);
  const std::vector<std::string> n = notes();
  EXPECT_NE(std::find(n.begin(), n.end(), "Some of the selected data is in use and cannot be deleted"),
            n.end());
  EXPECT_TRUE(holds(root(), eddy) && holds(root(), fuel) && holds(lake, l2));
  auto p = std::make_unique<T_NAV_GROUP_SELECTION>();
  T_NAV_GROUP_vSelectionForTest(p.get());
  EXPECT_EQ(p->eMultiSelect, GROUP_MULTI_SELECT_DELETE);
  EXPECT_TRUE(p->bCompletion) << "armed again";

  // Not navigating: "No" arms it again with the good click.
  T_NAV_vEndNavigationNow();
  H_DATABASE_bUpdateValueU32(DBID_INIP, 0, P_NORMAL);
  u32Boxes = boxes();
  lowerBarEastIn(root());
  b = box(u32Boxes);
  Clicks();
  answer(b.pNo);
  EXPECT_EQ(Clicks(), kGood);
  T_NAV_GROUP_vSelectionForTest(p.get());
  EXPECT_EQ(p->eMultiSelect, GROUP_MULTI_SELECT_DELETE);
  EXPECT_EQ(p->u16Count, 4);

  // "Yes": unlinked and collected (EDDY stays: R1 holds it).
  u32Boxes = boxes();
  lowerBarEastIn(root());
  answer(box(u32Boxes).pYes);
  EXPECT_FALSE(holds(root(), eddy) || holds(root(), fuel) || holds(lake, l2) || holds(root(), t1));
  EXPECT_TRUE(inUse(eddy));
  EXPECT_FALSE(inUse(fuel) || inUse(l2));
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  EXPECT_TRUE(selection().empty());
}

// Duplicating: a group in the selection is not copied and no total shown;
// the other items are linked once more; into a route only waypoints.
TEST_F(ManagerOps, DuplicatesLinkAgainButNeverCopyGroups) {
  select(T_NAV_GROUP_vSelectMultipleAndDuplicate, {{root(), dock}, {root(), lake}, {root(), t1}});
  lowerBarEastIn(sub);
  EXPECT_EQ(notes(), std::vector<std::string>{"All items except groups will be copied"});
  EXPECT_TRUE(holds(sub, dock) && holds(sub, t1));
  EXPECT_FALSE(holds(sub, lake));
  EXPECT_TRUE(holds(root(), dock) && holds(root(), lake));

  select(T_NAV_GROUP_vSelectMultipleAndDuplicate, {{root(), fuel}, {root(), t1}});
  lowerBarEastIn(r1);
  EXPECT_EQ(notes(), std::vector<std::string>{"Total 1 items copied."});
  EXPECT_EQ(rt(r1).nCount, 4u);
  EXPECT_EQ(rt(r1).anWaypoint[3], fuel);

  // One item from its own menu, pasted by the lower bar.
  showAt(root(), eddy);
  run(T_NAV_GROUP_vCopyHighlightedItem);
  EXPECT_STREQ(view().acLowBar, "Paste here");
  EXPECT_STREQ(view().acInstruction, "Select Directory to Paste Items");
  lowerBarEastIn(deep);
  EXPECT_TRUE(holds(deep, eddy) && holds(root(), eddy));
  // The man-overboard waypoint is refused.
  showAt(root(), mob);
  Clicks();
  run(T_NAV_GROUP_vCutHighlightedItem);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(view().eMode, MODE_BROWSE);
}

// A group moved into itself, its child or its grandchild is refused and
// nothing changes; into a sibling it moves.
TEST_F(ManagerOps, AGroupIsNeverMovedIntoItselfOrBelowItself) {
  for (U16 ManagerOps::*pDest : {&ManagerOps::lake, &ManagerOps::sub, &ManagerOps::deep}) {
    SCOPED_TRACE(testing::Message() << std::hex << this->*pDest);
    showAt(root(), lake);
    run(T_NAV_GROUP_vMoveGroup);
    notes();
    lowerBarEastIn(this->*pDest);
    EXPECT_EQ(notes(), std::vector<std::string>{"The items cannot be moved into the desired directory."});
    EXPECT_TRUE(holds(root(), lake));
    EXPECT_FALSE(holds(this->*pDest, lake));
    collect();
    EXPECT_TRUE(inUse(d1)) << "the tree below stays reachable";
    EXPECT_EQ(view().eMode, MODE_BROWSE);
  }
  // Pasting, EAST does not open the group being moved.
  showAt(root(), lake);
  run(T_NAV_GROUP_vMoveGroup);
  showAt(root(), lake);
  Clicks();
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(view().u16CurrentGroupID, root());
  T_NAV_GROUP_vReturnToBrowseState();
  // DEEP into LAKE: allowed (a group above it).
  showAt(sub, deep);
  run(T_NAV_GROUP_vMoveGroup);
  lowerBarEastIn(lake);
  EXPECT_EQ(notes(), std::vector<std::string>{"Total 1 items moved."});
  EXPECT_TRUE(holds(lake, deep));
  EXPECT_FALSE(holds(sub, deep));
  EXPECT_EQ(hdr(deep).u16ParentIndex, lake);
}

// Moves into the other partition: a waypoint becomes a not-shared twin (an
// identical one reused), a route with converted points, a group a deep copy
// that keeps the man-overboard status; into the root the item itself.
TEST_F(ManagerOps, MovesIntoTheOtherPartitionLinkTwins) {
  // A not-shared twin of EDDY already stored: it is reused.
  WAYPOINT twin = wp(eddy);
  twin.bWpNotShared = TRUE;
  const U16 eddyTwin = T_NAV_nAddWaypoint(&twin, TRUE);
  ASSERT_NE(eddyTwin, 0xFFFF);
  link(root(), eddyTwin);
  std::vector<std::string> routeNames;
  for (U32 k = 0; k < 3; ++k) routeNames.emplace_back(wp(rt(r1).anWaypoint[k]).sName, 4);
  // SUB holds the MOB as well.
  link(sub, mob);
  select(T_NAV_GROUP_vSelectMultipleAndMove, {{root(), dock}, {root(), eddy}, {root(), r1}, {lake, sub}});
  lowerBarEastIn(priv);
  EXPECT_EQ(notes(), std::vector<std::string>{"Total 4 items moved."});
  std::vector<U16> in = links(priv);
  EXPECT_FALSE(holds(root(), dock) || holds(root(), eddy) || holds(root(), r1) || holds(lake, sub));
  EXPECT_FALSE(holds(priv, dock) || holds(priv, r1) || holds(priv, sub));
  U16 dockTwin = 0xFFFF, routeTwin = 0xFFFF, subCopy = 0xFFFF;
  for (U16 u : in) {
    if (u < 3000 && std::strncmp(wp(u).sName, "DOCK", 4) == 0) dockTwin = u;
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_ROUTE) routeTwin = u;
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_GROUP) subCopy = u;
  }
  ASSERT_NE(dockTwin, 0xFFFF);
  EXPECT_TRUE(wp(dockTwin).bWpNotShared);
  EXPECT_EQ(wp(dockTwin).u8Icon, 3);
  EXPECT_EQ(std::count(in.begin(), in.end(), eddyTwin), 1) << "the stored twin, once";
  ASSERT_NE(routeTwin, 0xFFFF);
  EXPECT_TRUE(rt(routeTwin).bRtNotShared);
  ASSERT_EQ(rt(routeTwin).nCount, 3u);
  for (U32 k = 0; k < 3; ++k) {
    const WAYPOINT& w = wp(rt(routeTwin).anWaypoint[k]);
    EXPECT_TRUE(w.bWpNotShared) << k;
    EXPECT_EQ(std::string(w.sName, 4), routeNames[k]) << k;
  }
  ASSERT_NE(subCopy, 0xFFFF);
  EXPECT_TRUE(hdr(subCopy).bWpNotShared);
  EXPECT_EQ(hdr(subCopy).u16ParentIndex, priv);
  bool bMobCopy = false;
  for (U16 u : links(subCopy)) {
    if (u < 3000 && wp(u).u8Status == T_NAV_SLOT_MOB) bMobCopy = wp(u).bWpNotShared != FALSE;
  }
  EXPECT_TRUE(bMobCopy) << "the MOB copied with its status";
  // Back into the root: the not-shared twin itself moves.
  select(T_NAV_GROUP_vSelectMultipleAndMove, {{priv, dockTwin}});
  lowerBarEastIn(root());
  EXPECT_TRUE(holds(root(), dockTwin));
  EXPECT_FALSE(holds(priv, dockTwin));
}

// Route travel is refused during man-overboard navigation; otherwise it
// starts and the screen closes. Go-to closes it too.
TEST_F(ManagerOps, TravelAndGoToHandOverAndClose) {
  showAt(root(), r1);
  T_NAV_vSetMOBWaypointForTest(mob);
  run(T_NAV_GROUP_vTravelRouteForward);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(notes(), std::vector<std::string>{"MOB navigation is in progress"});
  EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp());
  T_NAV_vSetMOBWaypointForTest(0xFFFF);
  run(T_NAV_GROUP_vTravelRouteReverse);
  EXPECT_TRUE(T_NAV_bIsRouteActive(r1 & 0x3F));
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
  EXPECT_EQ(view().eState, STATE_SLEEP);
  T_NAV_vEndNavigationNow();

  open();
  showAt(root(), fuel);
  run(T_NAV_GROUP_vWaypointGoTo);
  U32 u32Target = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(DBID_IDWP, &u32Target, nullptr, nullptr));
  EXPECT_EQ(u32Target, fuel);
  EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
}

// Export: "No" arms the multi-select again; "Yes" hands the selection over
// (at most 3,000 ids) and clicks bad, since nothing is saved here; the
// whole tree's export is refused.
TEST_F(ManagerOps, ExportHandsTheSelectionOverOnYes) {
  select(T_NAV_GROUP_vSelectMultipleAndExport, {{root(), dock}, {root(), lake}, {root(), r1}, {r1, eddy}});
  U32 u32Boxes = boxes();
  lowerBarEastIn(root());
  T_MESSAGEBOX_BOX_VIEW b = box(u32Boxes);
  EXPECT_EQ(std::string(b.acStatement).rfind("Save tracks, waypoints and routes to MMC/SD", 0), 0u);
  EXPECT_EQ(Clicks(), kGood);
  answer(b.pNo);
  EXPECT_EQ(Clicks(), kGood);
  auto p = std::make_unique<T_NAV_GROUP_SELECTION>();
  T_NAV_GROUP_vSelectionForTest(p.get());
  EXPECT_EQ(p->eMultiSelect, GROUP_MULTI_SELECT_EXPORT);
  u32Boxes = boxes();
  lowerBarEastIn(root());
  Clicks();
  answer(box(u32Boxes).pYes);
  EXPECT_EQ(Clicks(), kBad);
  static SELECT_EXPORT_DATA data;
  T_NAV_GROUP_vExportSelectedDataItems(&data);
  // R1 picked, then EDDY from inside it: DOCK and L1 stand in its place.
  ASSERT_EQ(data.SelectedExportCount, 4);
  EXPECT_EQ(std::vector<U16>(data.SelectedExportIDs, data.SelectedExportIDs + 4),
            (std::vector<U16>{dock, lake, dock, l1}));
  EXPECT_EQ(view().eMode, MODE_BROWSE);

  std::vector<U16> ids(3100);
  for (U32 i = 0; i < ids.size(); ++i) ids[i] = static_cast<U16>(i % 3000);
  T_NAV_GROUP_vSetExportSelectionForTest(ids.data(), 3100);
  T_NAV_GROUP_vExportSelectedDataItems(&data);
  EXPECT_EQ(data.SelectedExportCount, 3000);
  EXPECT_EQ(data.SelectedExportIDs[2999], 2999);

  run(T_NAV_GROUP_vSelectAllAndExport);
  EXPECT_EQ(Clicks(), kBad);
}

// Icons of a selection: the windows' places and data; saving gives every
// selected waypoint but the man-overboard one (icon 30) the icon, and the
// "Set Icon" save the groups too; cancelling arms the multi-select again.
TEST_F(ManagerOps, IconsOfASelectionSkipTheManOverboardIcon) {
  select(T_NAV_GROUP_vSelectMultipleAndDelete, {{root(), dock}, {root(), mob}, {root(), lake}});
  run(T_NAV_GROUP_vSetIconOfSelectedItems);
  auto* w = reinterpret_cast<POPUP_EDIT_WINDOW*>(T_NAV_GROUP_pPopupForTest());
  ASSERT_EQ(popup(), "window Set Icon");
  EXPECT_EQ(w->parent.nWidth, 410);
  EXPECT_EQ(w->parent.nHeight, 148);
  EXPECT_EQ(w->parent.ptAnchor.y, (480 - 148) / 2);
  EXPECT_EQ(w->pCancelFunc, nullptr);
  // The icon row stepped back from 0 to 71, then forward to 0, 1 ... 12
  // (its first EAST only puts the cursor on it); "Set".
  pad(CURSOR_EAST);
  pad(CURSOR_EAST);
  EXPECT_EQ(static_cast<U8>(w->pEditFields[0].value_string[0]), 71);
  for (int i = 0; i < 13; ++i) pad(CURSOR_WEST);
  ASSERT_EQ(static_cast<U8>(w->pEditFields[0].value_string[0]), 12);
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "none");
  EXPECT_EQ(wp(dock).u8Icon, 12);
  EXPECT_EQ(wp(mob).u8Icon, 30);
  EXPECT_EQ(hdr(lake).u8Icon, 12);
  EXPECT_EQ(view().eMode, MODE_BROWSE);

  select(T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon, {{root(), eddy}, {root(), mob}});
  EXPECT_EQ(selection().size(), 1u) << "the MOB refused";
  lowerBarEastIn(root());
  w = reinterpret_cast<POPUP_EDIT_WINDOW*>(T_NAV_GROUP_pPopupForTest());
  ASSERT_EQ(popup(), "window New Waypoint Icon");
  EXPECT_EQ(w->parent.nHeight, 202);
  EXPECT_EQ(w->pEditFields[1].nDisplayList, 83u);
  // EXIT unchanged: cancelled, the multi-select armed again.
  press(KEY_EXIT);
  EXPECT_EQ(popup(), "none");
  auto p = std::make_unique<T_NAV_GROUP_SELECTION>();
  T_NAV_GROUP_vSelectionForTest(p.get());
  EXPECT_EQ(p->eMultiSelect, GROUP_MULTI_SELECT_SETWAYPOINTICON);
  lowerBarEastIn(root());
  // The sixth icon of "All", saved.
  pad(CURSOR_SOUTH);
  for (int i = 0; i < 5; ++i) pad(CURSOR_WEST);
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "none");
  EXPECT_EQ(wp(eddy).u8Icon, ICONCATEGORY_DEFAULT_ARRAY[5]);
  EXPECT_EQ(hdr(lake).u8Icon, 12) << "groups untouched";
}

// "Set As Default": the open group; a route is refused with a note.
TEST_F(ManagerOps, SetAsDefaultTakesAGroupAndRefusesARoute) {
  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(sub, 0xFFFF));
  run(T_NAV_GROUP_vSetAsDefaultGroup);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), sub);
  EXPECT_STREQ(view().acInstruction, "Default Group: Home/LAKE/SUB");
  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(r1, 0xFFFF));
  Clicks();
  run(T_NAV_GROUP_vSetAsDefaultGroup);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_STREQ(T_NAV_GROUP_pLastNote(nullptr), "Only groups can be set as the default");
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), sub);
}

// The busy notice with the lock held twice by the operation's thread: the
// view task takes the lock while the notice goes up, and the operation has
// both holds back afterwards.
TEST_F(ManagerOps, TheBusyNoticeIsDrawnWhileTheLockIsHeldTwice) {
  static std::atomic<bool> s_bDrawn{false};
  s_bDrawn = false;
  T_NAV_vSetBusyPauseForTest([] {
    // The view task's frame: it needs the lock the operation held.
    std::thread view([] {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      s_bDrawn = T_NAV_bIsBusyNotice() != FALSE;
    });
    view.join();
  });
  L_MUTEX_LockWait(RES_NAV_DATA);
  L_MUTEX_LockWait(RES_NAV_DATA);
  T_NAV_GROUP_vStartBusyNotice();
  EXPECT_TRUE(s_bDrawn);
  EXPECT_EQ(L_MUTEX_Unlock(RES_NAV_DATA), -lsMUTEX_NESTED);
  EXPECT_EQ(L_MUTEX_Unlock(RES_NAV_DATA), 0);
  T_NAV_GROUP_vStopBusyNotice();
  EXPECT_FALSE(T_NAV_bIsBusyNotice());
}

}  // namespace

namespace {

// Damaged data moved into the other partition: a group that holds itself
// is copied once, a route whose count claims more than 50 points gives a
// twin of 50; a group copied below a parent other than the root hands back
// the copy it made, not one made elsewhere.
TEST_F(ManagerOps, CopiesEndOnDamagedDataAndHandBackTheirOwnCopy) {
  const U16 loop = groupOf("LOOP", root(), {waypoint("LW", 20, 20)});
  GROUP_BODY& body = slot(hdr(loop).u16FirstBodyIndex).sBody;
  body.u16Item[1] = loop;  // the group inside itself
  select(T_NAV_GROUP_vSelectMultipleAndMove, {{root(), loop}});
  lowerBarEastIn(priv);
  EXPECT_EQ(notes(), std::vector<std::string>{"Total 1 items moved."});
  U16 loopCopy = 0xFFFF;
  for (U16 u : links(priv)) {
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_GROUP) loopCopy = u;
  }
  ASSERT_NE(loopCopy, 0xFFFF);
  EXPECT_EQ(links(loopCopy).size(), 1u) << "its waypoint, once";

  // A route whose count claims 70 points (the list leaves it out; the lock
  // of its directory does not).
  rt(r1).nCount = 70;
  for (U32 k = 3; k < 50; ++k) rt(r1).anWaypoint[k] = fuel;
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(r1, root(), TRUE), 1);
  U16 routeTwin = 0xFFFF;
  for (U16 u : links(root())) {
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_ROUTE && rt(u).bRtNotShared) routeTwin = u;
  }
  ASSERT_NE(routeTwin, 0xFFFF);
  EXPECT_EQ(rt(routeTwin).nCount, 50u);

  // SUB copied into the not-shared partition below PRIVATE, not the root.
  const U16 u16Copy = T_NAV_GROUP_u16CopySelectedGroupContent(sub, priv, TRUE);
  ASSERT_NE(u16Copy, 0xFFFF);
  EXPECT_NE(u16Copy, sub);
  EXPECT_TRUE(holds(priv, u16Copy));
  EXPECT_EQ(hdr(u16Copy).u16ParentIndex, priv);
  EXPECT_TRUE(hdr(u16Copy).bWpNotShared);
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(deep, sub, TRUE), 1) << "not a full store";
  EXPECT_FALSE(holds(sub, deep));
  EXPECT_EQ(T_NAV_GROUP_u16CopySelectedGroupContent(dock, lake, TRUE), 0xFFFF) << "no group";
}

// "All Instances": the waypoint leaves every group and route below the root
// once asked (refused while the travelled route uses it), the route every
// group (refused at the answer while travelled), the track at once with
// the collection after it; a group inside itself is walked once.
TEST_F(ManagerOps, AllInstancesLeaveEveryGroupAndRoute) {
  link(sub, eddy);
  link(deep, eddy);
  const U16 r2 = route("R2", {eddy, fuel, eddy});
  link(lake, r2);
  // DEEP inside itself twice: walked again at each meeting, the walk would
  // double at every level.
  slot(hdr(deep).u16FirstBodyIndex).sBody.u16Item[10] = deep;
  slot(hdr(deep).u16FirstBodyIndex).sBody.u16Item[11] = deep;
  showAt(root(), eddy);
  T_NAV_vTravelSavedRoute(r1 & 0x3F, 0, FALSE);
  Clicks();
  notes();
  U32 u32Boxes = boxes();
  run(T_NAV_GROUP_vDeleteAllInstancesWaypoint);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(boxes(), u32Boxes) << "nothing asked";
  EXPECT_EQ(notes(), std::vector<std::string>{"Waypoint cannot be deleted because it is used in a route"});
  T_NAV_vEndNavigationNow();

  run(T_NAV_GROUP_vDeleteAllInstancesWaypoint);
  EXPECT_EQ(Clicks(), kGood);
  T_MESSAGEBOX_BOX_VIEW b = box(u32Boxes);
  EXPECT_STREQ(b.acStatement, "Delete All Waypoint Instances?");
  EXPECT_EQ(b.pYes, T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm);
  EXPECT_EQ(b.pNo, nullptr);
  answer(b.pYes);
  for (U16 g : {root(), sub, deep}) EXPECT_FALSE(holds(g, eddy)) << std::hex << g;
  EXPECT_EQ(rt(r2).nCount, 1u) << "both of R2's EDDYs";
  EXPECT_EQ(rt(r1).nCount, 2u);
  EXPECT_FALSE(inUse(eddy)) << "collected";
  EXPECT_TRUE(holds(deep, d1));

  // The route: refused at the answer while travelled, then gone everywhere.
  link(sub, r1);
  showAt(root(), r1);
  u32Boxes = boxes();
  run(T_NAV_GROUP_vDeleteAllInstancesRoute);
  EXPECT_EQ(Clicks(), kGood);
  b = box(u32Boxes);
  EXPECT_STREQ(b.acStatement, "Delete All Route Instances ?");
  T_NAV_vTravelSavedRoute(r1 & 0x3F, 0, FALSE);
  Clicks();
  notes();
  answer(b.pYes);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(notes(), std::vector<std::string>{"This Route is in use and cannot be deleted"});
  EXPECT_TRUE(holds(root(), r1) && holds(sub, r1));
  T_NAV_vEndNavigationNow();
  answer(b.pYes);
  EXPECT_FALSE(holds(root(), r1) || holds(sub, r1));
  EXPECT_EQ(rt(r1).u32DateTime, 0u) << "collected";

  // The track: nothing asked, collected by the menus after the action.
  link(lake, t1);
  showAt(root(), t1);
  u32Boxes = boxes();
  run(T_NAV_GROUP_vDeleteAllInstancesTrack);
  EXPECT_EQ(boxes(), u32Boxes);
  EXPECT_FALSE(holds(root(), t1) || holds(lake, t1));
  EXPECT_EQ(T_NAV_pGetTrackHeader(t1 & 0x3F)->u16Count, 0) << "collected after the action";

  // Each on an item of another kind does nothing.
  showAt(root(), fuel);
  u32Boxes = boxes();
  for (void (*pfn)(void) : {T_NAV_GROUP_vDeleteAllInstancesRoute, T_NAV_GROUP_vDeleteAllInstancesTrack}) {
    run(pfn);
  }
  EXPECT_EQ(boxes(), u32Boxes);
  EXPECT_EQ(Clicks(), kNoClick);
  EXPECT_TRUE(holds(root(), fuel));
}

// Target, grid and "Cursor To" hand the waypoint over and close the
// screen; "Cursor To" then shows the chart (the ice chart in ice mode).
TEST_F(ManagerOps, TargetGridAndCursorToHandOverAndClose) {
  struct ROW {
    void (*pfnAction)(void);
    FOURCHARID id;  // the setting that names the waypoint afterwards
    BOOLEAN bIce;
    S32 s32View;  // "CVEW" afterwards
  };
  const ROW rows[] = {
      {T_NAV_GROUP_vWaypointTarget, DBID_ITWP, FALSE, 21},
      {T_NAV_GROUP_vWaypointGrid, DBID_IGWP, FALSE, 21},
      {T_NAV_GROUP_vWaypointCursorTo, DBID_ICWP, FALSE, CHART_VIEW_PRIORITY},
      {T_NAV_GROUP_vWaypointCursorTo, DBID_ICWP, TRUE, CHART_ICE_VIEW_PRIORITY},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.s32View);
    open();
    H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, r.bIce, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // The view as the view keys write it (the fixture's is at the highest
    // priority).
    H_DATABASE_vRelinquishOwnership(DBID_CVEW);
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, 21, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(r.id, 0xFFFF, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    showAt(root(), r1);
    run(r.pfnAction);
    EXPECT_TRUE(T_NAV_GROUP_bIsWPMWindowUp()) << "a route is no waypoint";
    showAt(root(), fuel);
    run(r.pfnAction);
    U32 u32Named = 0xFFFF;
    EXPECT_TRUE(H_DATABASE_bFetchU32(r.id, &u32Named, nullptr, nullptr));
    EXPECT_EQ(u32Named, fuel);
    EXPECT_FALSE(T_NAV_GROUP_bIsWPMWindowUp());
    EXPECT_EQ(view().eState, STATE_SLEEP);
    S32 s32View = 0;
    EXPECT_TRUE(H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr));
    EXPECT_EQ(s32View, r.s32View);
  }
}

// "Select All and. . ." > "Delete" is the navigation task's delete-all: it
// asks, and refuses while navigating.
TEST_F(ManagerOps, SelectAllAndDeleteAsksForEverything) {
  U32 u32Boxes = boxes();
  run(T_NAV_GROUP_vSelectAllAndDelete);
  EXPECT_EQ(Clicks(), kGood);
  const T_MESSAGEBOX_BOX_VIEW b = box(u32Boxes);
  EXPECT_STREQ(b.acStatement, "Delete All Saved Tracks and Waypoints");
  answer(b.pYes);
  EXPECT_FALSE(inUse(dock) || inUse(l1) || inUse(d1));
  EXPECT_EQ(rt(r1).u32DateTime, 0u);

  const U16 w = waypoint("NEW", 10, 10);
  link(root(), w);
  T_NAV_vGoToWaypoint(w);
  Clicks();
  notes();
  u32Boxes = boxes();
  run(T_NAV_GROUP_vSelectAllAndDelete);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(boxes(), u32Boxes);
  EXPECT_EQ(notes().size(), 1u);
  EXPECT_TRUE(inUse(w));
}

}  // namespace

}  // namespace test_nav_group_ops
