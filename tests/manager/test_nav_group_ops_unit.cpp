// The manager's selection and operations on the whole unit, the store of
// the screen's own whole-unit test plus a man-overboard waypoint in the
// root and a not-shared group PRIVATE. Keys only through the FIFO, from
// the root; each menu choice (the action menus come later) runs as those
// menus will run it. The unit is started again on the same root for each
// step, and the item files are read back through the store's codecs.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/u_shutdown.h"
#include "manager_unit.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "support/unit_start.h"
#include "ui/t_messagebox.h"

namespace test_nav_group_ops_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace mgrunit;

namespace {

// Counts the screen's current selection: the test hook fills a heap-allocated
// T_NAV_GROUP_SELECTION, which the unique_ptr frees on return, and only its u16Count is read.
size_t Selected() {
  auto p = std::make_unique<T_NAV_GROUP_SELECTION>();
  T_NAV_GROUP_vSelectionForTest(p.get());
  return p->u16Count;
}
// The screen opened from the menu and walked up to the root.
bool OpenAtTheRoot(SUPPORT_Keypad& keypad) {
  // At most four WEST taps, each of which must change the current group or the walk fails; it
  // stops early once the root is current, and succeeds only if the root is current at the end.
  if (!OpenFromTheMenu(keypad)) return false;
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  for (int n = 0; n < 4 && T_NAV_GROUP_sViewForTest().u16CurrentGroupID != u16Root; ++n) {
    const U16 u16Was = T_NAV_GROUP_sViewForTest().u16CurrentGroupID;
    if (!Tap(keypad, DKEY_CURSOR_LEFT,
             [&](const T_NAV_GROUP_VIEW& w) { return w.u16CurrentGroupID != u16Was; }))
      return false;
  }
  return T_NAV_GROUP_sViewForTest().u16CurrentGroupID == u16Root;
}
// Row i of the page framed (slot 241), as the highlight and a selection are.
bool Framed(const PNGDUMP_IMAGE& img, int nRow) { return Is(img, 10, 291 - 41 * nRow, 241); }
// Index of the item among the six rows on the page, or -1 when it is not shown; Framed samples row
// i at y 291 - 41 * i, so row 2 is sampled at y 209.
int Row(U16 u16Id) {
  const T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
  for (int i = 0; i < 6; ++i) {
    if (v.au16ShowItemIDs[i] == u16Id) return i;
  }
  return -1;
}

// s_bBusyUp is set by the busy-pause hook once the notice is up; s_bBusySeen is set by the test
// after the notice's picture is taken, which releases the hook.
std::atomic<bool> s_bBusyUp{false}, s_bBusySeen{false};

}  // namespace

// Three runs of the unit on the same scratch root; between runs the item files on disk are
// checked, so each step sees what the one before it stored.
TEST(ManagerOpsUnit, DeleteMoveAndLockTheWholeTreeAcrossRestarts) {
  SUPPORT_ScratchRoot root;

  // 1. "Select Multiple and . . ." > "Delete": DOCK, HUMP, INLET and BAY,
  //    confirmed by keys.
  RunUnitOn(root, true, [](SUPPORT_Keypad& keypad, const TREE& t) {
    // The MOB sits 0.01 degree of latitude south of kLat; m{} zeroes the name, so copying three
    // bytes leaves it terminated.
    WAYPOINT m{};
    m.u8Status = T_NAV_SLOT_MOB;
    m.u8Icon = 30;
    m.pt = Mercator(kLat - 0.01, kLon);
    std::memcpy(m.sName, "MOB", 3);
    const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
    check(T_NAV_GROUP_DATA_bAddLink(u16Root, T_NAV_nAddWaypoint(&m, TRUE)) != FALSE, "the MOB in the root");
    // A not-shared group header with no parent and no body yet (both 0xFFFF), linked into the root
    // as PRIVATE.
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.bWpNotShared = TRUE;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = h.u16FirstBodyIndex = 0xFFFF;
    std::memcpy(h.sName, "PRIVATE", 7);
    check(T_NAV_GROUP_DATA_bAddLink(u16Root, T_NAV_GROUP_DATA_nNewGroup(&h)) != FALSE, "PRIVATE in the root");
    check(OpenAtTheRoot(keypad), "opened, WEST from LAKE to the root");
    T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vSelectMultipleAndDelete);
    T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
    check(std::string(v.acLowBar) == "Done" && std::string(v.acInstruction) == "Select items to Delete",
          "the bars: " + std::string(v.acLowBar) + " / " + v.acInstruction);
    // JETTY is only moved to, not selected; it is expected framed because the highlight draws the
    // same frame as a selection.
    const U16 dock = t.rootItems[1], hump = t.rootItems[4], inlet = t.rootItems[5], jetty = t.rootItems[6];
    for (U16 u : {dock, hump, inlet}) {
      // The count is taken before each tap, so each EAST must add exactly one item to the
      // selection.
      const size_t n = Selected();
      check(MoveTo(keypad, u) && keypad.bTap(DKEY_CURSOR_RIGHT) &&
                SUPPORT_bWaitUntil([&] { return Selected() == n + 1; }, kWaitMs),
            "EAST selects " + std::to_string(u));
    }
    check(MoveTo(keypad, jetty), "to JETTY");
    const PNGDUMP_IMAGE marks = Screen("manager_ops_unit_marks.png");
    for (U16 u : {dock, hump, inlet, jetty}) {
      check(Row(u) >= 0 && Framed(marks, Row(u)), "framed: row " + std::to_string(Row(u)));
    }
    // Neither selected nor highlighted, so these rows must be drawn without the frame.
    for (U16 u : {t.rootItems[2], t.rootItems[3]}) {
      check(Row(u) >= 0 && !Framed(marks, Row(u)), "not framed: row " + std::to_string(Row(u)));
    }
    // Earlier clicks are emptied so that Clicked checks only the click of the next tap.
    DrainClicks();
    // EAST on the group BAY opens its menu rather than selecting it; its "Select" brings the count
    // from three to four.
    check(MoveTo(keypad, t.bay) && keypad.bTap(DKEY_CURSOR_RIGHT) && Clicked(SEMA_KEYCLICK_GOOD),
          "EAST on BAY opens its menu");
    // Its "Select", the second item.
    check(keypad.bTap(DKEY_CURSOR_DOWN) && Clicked(SEMA_KEYCLICK_GOOD) && keypad.bTap(DKEY_CURSOR_RIGHT) &&
              SUPPORT_bWaitUntil([&] { return Selected() == 4; }, kWaitMs),
          "four selected");
    // The lower bar's EAST asks; the notice stays up until its picture is
    // taken.
    s_bBusyUp = false;
    s_bBusySeen = false;
    // The hook runs while the busy notice is shown: it flags the notice up, then blocks until the
    // test has its picture or kWaitMs passes, so the notice cannot vanish before the screenshot.
    T_NAV_vSetBusyPauseForTest([] {
      s_bBusyUp = true;
      SUPPORT_bWaitUntil([] { return s_bBusySeen.load(); }, kWaitMs);
    });
    // EXIT moves the highlight to the lower bar, the STATE_OPTIONS_MENU state.
    check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_OPTIONS_MENU; }),
          "EXIT: the lower bar");
    // The new confirmation box lands at index u32Boxes of the queue, which is the index peeked
    // below.
    const U32 u32Boxes = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
    check(keypad.bTap(DKEY_CURSOR_RIGHT) &&
              SUPPORT_bWaitUntil([&] { return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) > u32Boxes; },
                                 kWaitMs),
          "lower-bar EAST asks");
    T_MESSAGEBOX_BOX_VIEW box{};
    T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, u32Boxes, &box);
    check(std::string(box.acStatement) == "Confirm deletion",
          std::string("the question: ") + box.acStatement);
    check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(MESSAGEBOX_LAYER) != FALSE; }, kWaitMs),
          "the question's layer");
    Screen("manager_ops_unit_question.png");  // drawn: the box has registered its keys
    // Yes is pressed only after the menus settle; the wait ends when the busy hook reports the
    // notice up.
    check(SUPPORT_MENU_bSettled() && keypad.bTap(DKEY_CURSOR_RIGHT) &&
              SUPPORT_bWaitUntil([] { return s_bBusyUp.load(); }, kWaitMs),
          "Yes: the busy notice");
    const PNGDUMP_IMAGE busy = Screen("manager_ops_unit_busy.png");
    // Releases the busy hook, letting the delete go on.
    s_bBusySeen = true;
    // Done means browse mode again, with neither the busy notice nor the note layer left active.
    check(SUPPORT_bWaitUntil(
              [] {
                return T_NAV_GROUP_sViewForTest().eMode == MODE_BROWSE && !T_NAV_bIsBusyNotice() &&
                       !T_VIEW_bIsLayerActive(NOTE_LAYER);
              },
              kWaitMs),
          "back to browsing, the notice gone");
    // Cleared so that no later operation blocks in the hook.
    T_NAV_vSetBusyPauseForTest(nullptr);
    const PNGDUMP_IMAGE after = Screen("manager_ops_unit_deleted.png");
    // The window spans x 300 to 499 and y 200 to 279, 16000 pixels in all; more than 2000
    // differing means the notice covered a real part of the middle.
    int nDiffer = 0;
    for (int y = 200; y < 280; ++y) {
      for (int x = 300; x < 500; ++x) nDiffer += At(busy, x, y) != At(after, x, y);
    }
    check(nDiffer > 2000, "the notice in the middle of the busy picture: " + std::to_string(nDiffer));
    const std::vector<U16> l = List();
    for (U16 u : {t.bay, dock, hump, inlet}) {
      check(std::find(l.begin(), l.end(), u) == l.end(), "no longer listed: " + std::to_string(u));
    }
    // HUMP's slot is freed, while DOCK keeps its waypoint slot after leaving the list.
    check(T_NAV_pGetWaypoint(hump)->u8Status == T_NAV_SLOT_FREE, "HUMP collected");
    check(T_NAV_pGetWaypoint(dock)->u8Status == T_NAV_SLOT_WAYPOINT, "DOCK kept: R1 holds it");
    ShutDown();
  });
  // Read back after shutdown: HUMP and INLET have no files and DOCK one; MARINA's record is kept
  // to compare with its copy after the move.
  std::map<U32, ITEM_FILE> wps = WaypointFiles(root);
  EXPECT_TRUE(Named(wps, "HUMP").empty() && Named(wps, "INLET").empty());
  EXPECT_EQ(Named(wps, "DOCK").size(), 1u);
  const std::vector<U32> marina = Named(wps, "MARINA");
  ASSERT_EQ(marina.size(), 1u);
  const WAYPOINT marinaBefore = wps[marina[0]].wp;

  // 2. "Move" on MARINA, into PRIVATE, pasted by the lower bar.
  RunUnitOn(root, false, [](SUPPORT_Keypad& keypad, const TREE&) {
    check(OpenAtTheRoot(keypad), "opened at the root");
    // InList gives 0xFFFF for a name not listed, which is what the check tests; sList only feeds
    // the failure message.
    const U16 marina = InList("MARINA"), priv = InList("PRIVATE");
    std::string sList;
    for (U16 u : List()) sList += std::to_string(u) + " ";
    check(marina != 0xFFFF && priv != 0xFFFF, "MARINA and PRIVATE listed: " + sList);
    check(MoveTo(keypad, marina), "to MARINA");
    // "Move" cuts MARINA and puts the screen in paste mode, where EAST on a group opens it.
    T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vCutHighlightedItem);  // its "Move"
    check(T_NAV_GROUP_sViewForTest().eMode == MODE_PASTE, "pasting");
    check(MoveTo(keypad, priv), "SOUTH to PRIVATE");
    check(Tap(keypad, DKEY_CURSOR_RIGHT,
              [&](const T_NAV_GROUP_VIEW& w) { return w.u16CurrentGroupID == priv; }),
          "EAST opens it");
    // The lower bar is reached with EXIT only when opening PRIVATE did not already land there.
    if (T_NAV_GROUP_sViewForTest().eState != STATE_OPTIONS_MENU) {
      check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_OPTIONS_MENU; }),
            "the lower bar");
    }
    // EAST on the lower bar pastes into the open group and returns to browse; the alarm's result
    // note then reports the count.
    check(Tap(keypad, DKEY_CURSOR_RIGHT, [](const T_NAV_GROUP_VIEW& w) { return w.eMode == MODE_BROWSE; }),
          "lower-bar EAST pastes");
    check(SUPPORT_bWaitUntil(
              [] { return std::string(T_NAV_ALARM_sState().sResult) == "Total 1 items moved."; }, kWaitMs),
          std::string("the note: ") + T_NAV_ALARM_sState().sResult);
    ShutDown();
  });
  // The moved MARINA is a new slot: the old one has no file, and the single copy keeps the
  // position, icon, depth and date.
  wps = WaypointFiles(root);
  EXPECT_FALSE(wps.count(marina[0])) << "the old MARINA collected";
  const std::vector<U32> twin = Named(wps, "MARINA");
  ASSERT_EQ(twin.size(), 1u);
  const ITEM_FILE& f = wps[twin[0]];
  EXPECT_EQ(f.abRecord[0], 0x81) << "not shared";
  EXPECT_EQ(f.wp.pt.x, marinaBefore.pt.x);
  EXPECT_EQ(f.wp.pt.y, marinaBefore.pt.y);
  EXPECT_EQ(f.wp.u8Icon, marinaBefore.u8Icon);
  EXPECT_EQ(f.wp.u16Depth, marinaBefore.u16Depth);
  EXPECT_EQ(f.wp.u32DateTime, marinaBefore.u32DateTime);
  // Taken before the lock so that the tracks can be compared byte for byte afterwards.
  const std::map<U32, ITEM_FILE> tracksBefore = Folder(root, T_NAV_NVRAM_TRACKS_DIR, T_NAV_TRACK_BYTES);

  // 3. "Select All and. . ." > "Lock"; the unit shut down after it.
  RunUnitOn(root, false, [](SUPPORT_Keypad& keypad, const TREE&) {
    check(OpenAtTheRoot(keypad), "opened at the root");
    DrainClicks();
    // Select All and Lock from the root; the MOB answers with a bad click.
    T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vSelectAllAndLock);
    check(Clicked(SEMA_KEYCLICK_BAD), "the MOB's bad click");
    const T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
    check(v.u16CurrentGroupID == T_NAV_GROUP_DATA_nGetRootGroup() && v.eMode == MODE_BROWSE,
          "the root in browse mode");
    ShutDown();
  });
  // The tree the files hold, walked from the root's header: every item
  // below the root not shared, but the MOB.
  wps = WaypointFiles(root);
  const std::map<U32, ITEM_FILE> routes = Folder(root, T_NAV_NVRAM_ROUTES_DIR, T_NAV_ROUTE_BYTES);
  // Views a waypoint-folder record as a group slot; at() throws if the slot has no file.
  auto group = [&](U32 u32Slot) { return reinterpret_cast<const GROUP_SLOT*>(&wps.at(u32Slot).wp); };
  U32 u32Root = 0xFFFF;
  for (const auto& [slot, fw] : wps) {
    const GROUP_HEADER& h = group(slot)->sHeader;
    // The low six bits of the first byte hold the slot's status; the root is the header with a
    // zero date and no parent, and the last match wins.
    if ((fw.abRecord[0] & 0x3F) == T_NAV_SLOT_GROUP_HEADER && h.u32DateTime == 0 &&
        h.u16ParentIndex == 0xFFFF)
      u32Root = slot;
  }
  ASSERT_NE(u32Root, 0xFFFFu) << "a root in the files";
  U32 u32Lake = 0xFFFF;
  int nMob = 0, nItems = 0;
  // Depth-first walk with an explicit stack; seen holds group slots, and body slots plus 10000, so
  // a cycle or a shared body is visited once.
  std::vector<U32> stack{u32Root};
  std::set<U32> seen;
  while (!stack.empty()) {
    const U32 g = stack.back();
    stack.pop_back();
    if (!seen.insert(g).second || !wps.count(g)) continue;
    if (g != u32Root) {
      // Each group below the root is stored as 0x90.
      EXPECT_EQ(wps.at(g).abRecord[0], 0x90) << "group " << group(g)->sHeader.sName;
      if (std::strncmp(group(g)->sHeader.sName, "LAKE", 12) == 0) u32Lake = g;
    }
    for (U16 b = group(g)->sHeader.u16FirstBodyIndex; b != 0xFFFF;) {
      // A body index of 0xCFFF maps to slot 2999, any other to its low 12 bits, for example 0x0123
      // to slot 291; a missing or repeated body ends the chain.
      const U32 u32Body = b == 0xCFFF ? 2999 : (b & 0x0FFF);
      if (!wps.count(u32Body) || !seen.insert(u32Body + 10000).second) break;
      // Items are tested in order: below 3000 a waypoint slot; top two bits set a group, for
      // example 0xC007 pushes slot 7; (u & 0xC800) == 0x8800 a route, for example 0x8805 is route
      // 5. Every non-empty entry is counted, whatever its kind.
      for (U16 u : group(u32Body)->sBody.u16Item) {
        if (u == 0xFFFF) continue;
        ++nItems;
        if (u < 3000) {
          ASSERT_TRUE(wps.count(u)) << "waypoint " << u << " has its file";
          const U8 u8First = wps.at(u).abRecord[0];
          // Only the MOB keeps 0x03, and only in the root; every other waypoint reached must read
          // 0x81.
          if ((u8First & 0x3F) == T_NAV_SLOT_MOB) {
            EXPECT_EQ(u8First, 0x03) << "the MOB untouched";
            EXPECT_EQ(g, u32Root) << "the MOB in the root";
            ++nMob;
          } else {
            EXPECT_EQ(u8First, 0x81) << wps.at(u).wp.sName;
          }
        } else if ((u & 0xC000) == 0xC000) {
          stack.push_back(u & 0x0FFF);
        } else if ((u & 0xC800) == 0x8800) {
          ASSERT_TRUE(routes.count(u & 0x3F)) << "route " << (u & 0x3F) << " has its file";
          const ITEM_FILE& fr = routes.at(u & 0x3F);
          // A route is not shared when bit 7 of its fourth byte is set; at most 50 of its points
          // are read, and each point's waypoint must be 0x81.
          EXPECT_NE(fr.abRecord[3] & 0x80, 0) << "route " << fr.route.sName << " not shared";
          for (U32 k = 0; k < std::min<U32>(fr.route.nCount, 50); ++k) {
            EXPECT_EQ(wps.at(fr.route.anWaypoint[k]).abRecord[0], 0x81) << "a point of " << fr.route.sName;
          }
        }
      }
      b = group(u32Body)->sBody.u16NextIndex;
    }
  }
  // Exactly one MOB in the tree, and more than eight items reached from the root.
  EXPECT_EQ(nMob, 1);
  EXPECT_GT(nItems, 8);
  // Every track now on disk existed before the lock with identical bytes.
  for (const auto& [slot, ft] : Folder(root, T_NAV_NVRAM_TRACKS_DIR, T_NAV_TRACK_BYTES)) {
    ASSERT_TRUE(tracksBefore.count(slot));
    EXPECT_EQ(ft.abRecord, tracksBefore.at(slot).abRecord) << "the track unchanged";
  }
  ASSERT_NE(u32Lake, 0xFFFFu);
  // The stored default group uses the group item coding, 0xC000 | slot, so LAKE in slot 7 would
  // store 0xC007.
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SNDG), static_cast<S64>(0xC000 | u32Lake))
      << "LAKE's copy the default group";
}

namespace {

// "Cursor To" shows the chart while a refresh that met the shown view
// switched off has read "CVEW" and is choosing the next view: the chart,
// written after that choice, stands. The hook starts the action while the
// choice is pending and lets its write finish first when nothing holds it
// back, going on after a bounded wait otherwise.
constexpr LAYER_ID kOffView = ACCESSORY_20_VIEW_PRIORITY;  // a view nobody else has
constexpr FOURCHARID kOffViewShown = H_DBIDS_Id("XOFF");
// Counts calls of the choice hook; only the first call starts the action.
std::atomic<int> s_nChoices{0};
std::atomic<bool> s_bActed{false};
// The action's thread, created in the hook and joined and deleted by the test.
std::thread* s_pAction = nullptr;

void DrawNothing(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}

// Reads DBID_CVEW, and gives NO_VIEW_PRIORITY when the fetch leaves the value unset.
S32 CurrentView() {
  S32 s32 = NO_VIEW_PRIORITY;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32, nullptr, nullptr);
  return s32;
}

}  // namespace

TEST(ManagerOpsUnit, CursorToShowsTheChartWhileARefreshChoosesTheNextView) {
  RunUnit([](SUPPORT_Keypad& keypad, const TREE& t) {
    // The layer's shown flag is FALSE, so the registered view is switched off; the wait confirms
    // the layer became active.
    H_DATABASE_bUpdateEverythingBoolean(kOffViewShown, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    U_VIEW_bRegisterLayer(DrawNothing, kOffView, USED_BY_NONE, 0, kOffViewShown, FALSE, nullptr, nullptr,
                          nullptr);
    check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(kOffView) == TRUE; }, kWaitMs),
          "the switched-off view registered");
    const U16 dock = t.rootItems[1];
    check(OpenAtTheRoot(keypad) && MoveTo(keypad, dock), "DOCK highlighted");
    // Returns before the hook is set when setup failed, so no action thread is started.
    if (SUPPORT_nUnitCheckFailures() != 0) return;
    // The hook runs while a refresh is choosing the next view: its first call starts "Cursor To"
    // on another thread and waits up to 2000 ms for DBID_CVEW to read the chart, so that the
    // action's write comes before the choice completes.
    T_VIEW_vSetChoiceHook([] {
      if (s_nChoices.fetch_add(1) != 0) return;
      s_pAction = new std::thread([] {
        T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vWaypointCursorTo);
        s_bActed = true;
      });
      SUPPORT_bWaitUntil([] { return CurrentView() == CHART_VIEW_PRIORITY; }, 2000);
    });
    // The switched-off view named: the next refresh chooses another.
    H_DATABASE_bUpdateValueS32(DBID_CVEW, kOffView, P_NORMAL);
    check(SUPPORT_bWaitUntil([] { return s_bActed.load(); }, kWaitMs), "\"Cursor To\" done");
    // The thread is joined before it is deleted and the pointer reset.
    if (s_pAction != nullptr) {
      s_pAction->join();
      delete s_pAction;
      s_pAction = nullptr;
    }
    // The barrier waits for the refresh to end before the hook is cleared, so that the choice
    // count and the current view are read only after every choice is made.
    check(SUPPORT_MENU_bBarrier(M_VIEW), "the refresh over");
    T_VIEW_vSetChoiceHook(nullptr);
    check(s_nChoices.load() == 1, "one choice: " + std::to_string(s_nChoices.load()));
    check(CurrentView() == CHART_VIEW_PRIORITY, "the chart current: " + std::to_string(CurrentView()));
    check(!T_NAV_GROUP_bIsWPMWindowUp(), "the screen closed");
  });
}

}  // namespace test_nav_group_ops_unit
