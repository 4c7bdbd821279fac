// The sonar menus and view registrations: what the transducer table's
// functions ask of the menu and view tasks, caught in the two tasks'
// mailboxes and played onto a model of what stays registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_flasher.h"
#include "sonarview/t_n_history_render.h"
#include "support/db_support.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace test_sonar_menus {

namespace {

// Returns the first text of a language table, or "(none)" for a null pointer, so a missing string
// still gives a printable key instead of a crash.
std::string name(LANGUAGE_TEXT p) { return p != nullptr ? p[0] : "(none)"; }

// Where an item lives: a tab, or the hot menu of a view and pane.
struct PLACE {
  // Empty for hot-menu items, which are keyed by view and split; for tab items normaliseTabs later
  // sets view and split to 0.
  std::string tab;
  S32 view;
  S32 split;
  // Orders by tab, then view, then split, so PLACE can key a std::map.
  bool operator<(const PLACE& o) const {
    return std::tie(tab, view, split) < std::tie(o.tab, o.view, o.split);
  }
};

// Keeps the descriptor by value after the mail is dumped; footMaximum and values later read the
// limit and selection arrays it points to.
struct ITEM {
  std::string name;
  const ICON* pIcon;
  MENU_DESCRIPTOR d;
};

// The three strings hold name() of the request's texts, so a null text reads "(none)".
struct LAYER {
  DRAW_FUNCTION* pfnDraw;
  S32 whereUsed;
  U32 user;
  FOURCHARID display;
  FOURCHARID split;
  std::string playback, simulation, pos;
};

// The menu and view tasks' registries after the requests, as the tasks
// keep them: a second registration of a name in one place replaces the
// first, a removal of what is not there changes nothing.
struct MODEL {
  // Place, then item name, to item; assigning by name is what makes a repeated registration
  // replace the earlier one.
  std::map<PLACE, std::map<std::string, ITEM>> items;
  // Unlike items, layers keep the first registration: take uses try_emplace, so a repeat for the
  // same layer and pane is ignored.
  std::map<std::pair<S32, S32>, LAYER> layers;  // (layer, pane)
  // Removals are logged even when nothing was registered, so tests can see removal requests that
  // changed nothing.
  std::vector<std::string> log;                 // "+place name", "-place name"
  // Counts every registration, replacements included, so a test can tell one registration from a
  // repeated one.
  std::map<std::string, int> registrations;     // per "place name"

  // A hot-menu place prints as "view/split", e.g. view 62, pane 1 gives "62/1"; a tab place prints
  // its tab name.
  static std::string where(const PLACE& p) {
    return p.tab.empty() ? std::to_string(p.view) + "/" + std::to_string(p.split) : p.tab;
  }

  // Drains the menu mailbox first, then the view mailbox, until each returns no message; the log
  // order is therefore the order within the menu mailbox.
  void take() {
    while (MSGHEADER* pMsg = L_MBOX_Receive(M_MENU)) {
      // Each message is read as a generic one only for Cmd, then reinterpreted as the request type
      // that Cmd names.
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
      if (g->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
        const auto* r = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(pMsg);
        // Tab items keep the view and split of the request here; find only sees them after
        // normaliseTabs moves them to {tab, 0, 0}.
        const PLACE p{r->pTabName != nullptr ? name(r->pTabName) : "", r->view, r->splitType};
        const std::string n = name(r->descriptor.pMenuName);
        items[p][n] = {n, r->pMenuIcon, r->descriptor};
        log.push_back("+" + where(p) + " " + n);
        ++registrations[where(p) + " " + n];
      } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
        const auto* r = reinterpret_cast<const MSG_REMOVE_MENU*>(pMsg);
        const PLACE p{r->pTabName != nullptr ? name(r->pTabName) : "", r->view, r->splitType};
        // Erasing an absent name changes nothing, although items[p] still creates an empty list
        // for that place.
        items[p].erase(name(r->pMenuName));
        log.push_back("-" + where(p) + " " + name(r->pMenuName));
      }
      // Every message goes back to memory, whatever its command, so unknown commands are dropped
      // silently.
      H_MEMORY_vDumpMail(pMsg);
    }
    while (MSGHEADER* pMsg = L_MBOX_Receive(M_VIEW)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
      if (g->Cmd == CMD_ID_REGISTER_LAYER) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_LAYER*>(pMsg);
        // Keyed by (layer, location); a later registration of the same pair leaves the first draw
        // function and strings in place.
        layers.try_emplace(
            {r->layer, r->eLocation},
            LAYER{r->pDrawFunction, r->where_used, r->user, r->fcidDisplayFlag, r->fcidSplitControl,
                  name(r->pPlaybackString), name(r->pSimString), name(r->pPOSString)});
      } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
        const auto* r = reinterpret_cast<const MSG_UNREGISTER_LAYER*>(pMsg);
        // Erasing a pair that is not there is a no-op.
        layers.erase({r->layer, r->eLocation});
      }
      H_MEMORY_vDumpMail(pMsg);
    }
  }

  // operator[] inserts a default LAYER for an unknown pair, so tests check layers.count first.
  LAYER& layer(S32 l, S32 split) { return layers[{l, split}]; }
  // Looks only at {tab, 0, 0}, so it finds tab items only after normaliseTabs; an unknown place
  // gains an empty list.
  const ITEM* find(const std::string& tab, const std::string& n) {
    auto& list = items[PLACE{tab, 0, 0}];
    const auto it = list.find(n);
    return it != list.end() ? &it->second : nullptr;
  }
  // Hot-menu lookup: empty tab plus the exact view and split; e.g. hot(62, 1, "Show Cursor").
  const ITEM* hot(S32 view, S32 split, const std::string& n) {
    auto& list = items[PLACE{"", view, split}];
    const auto it = list.find(n);
    return it != list.end() ? &it->second : nullptr;
  }
  // True when any added or removed entry ends in a space and the name; e.g. "+Sonar Max Depth"
  // mentions "Max Depth", and also "Depth".
  bool mentions(const std::string& n) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& s) { return s.ends_with(" " + n); });
  }
};

// The tab items keep the place {tab, 0, 0}.
void normaliseTabs(MODEL& m) {
  // Rebuilt into a fresh map, because changing a key in place would break the map's order.
  std::map<PLACE, std::map<std::string, ITEM>> items;
  for (auto& [p, list] : m.items) {
    PLACE q = p;
    // Tab items registered from different views fold into one list; if two share a name, the one
    // from the later place in map order wins.
    if (!q.tab.empty()) q.view = q.split = 0;
    for (auto& [n, item] : list) items[q][n] = item;
  }
  m.items = items;
}

// Each test feeds the requests of one or more menu functions through the mailboxes into the member
// model m.
class SonarMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the menu and view task mailbox entries at M_MENU and M_VIEW, which take drains, so
    // the requests land where the model reads them.
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Drains what a test left so that no mail carries over.
  void TearDown() override { m.take(); }
  // The array-of-5 parameter accepts only a four-character literal plus its terminator.
  void set(const char (&z)[5], U32 v) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Selects the transducer before enabling it, then drains and normalises; the returned model is a
  // copy, while m keeps accumulating for later steps.
  MODEL switchOn(U8 u8Transducer) {
    set("SSTS", u8Transducer);
    S_TRANSDUCER_vEnable(u8Transducer);
    m.take();
    normaliseTabs(m);
    return m;
  }
  MODEL m;
};

// Walks the limits until a feet entry or the U_NONE entry; nothing else bounds the loop, so the
// array must contain one of them.
U32 footMaximum(const ITEM& item) {
  for (const MENU_LIMITS* p = item.d.parameters.slider.pLimits;; ++p) {
    if (p->Units == U_FEET) return static_cast<U32>(p->fMaximum);
    if (p->Units == U_NONE) return 0;
  }
}

// Copies numberSelections values from the selector's value array, in order.
std::vector<U32> values(const ITEM& item) {
  const M_SELECTION_BOX_PARAMETERS& s = item.d.parameters.selector;
  return {s.pSelectionValueArray, s.pSelectionValueArray + s.numberSelections};
}

bool isPane(const VIEW_AND_SPLIT& v, S32 view, S32 split) { return v.eView == view && v.eSplit == split; }

// Open water is the state where "SICE" is not set.
TEST_F(SonarMenus, OpenWaterTransducerOneRegistersTheSonarMenusAndViews) {
  MODEL r = switchOn(1);
  for (const char* n :
       {"2D Display Frequency", "83kHz Sensitivity", "Max Depth", "Noise Filter", "RTS Window",
        "2D Flickvane", "Frequency Label", "Fish ID +", "Bottom View", "Depth Lines", "Water Type",
        "Zoom Width", "Color Bar", "Fish ID Sensitivity", "Surface Clutter", "Ice Fishing"}) {
    EXPECT_NE(r.find("Sonar", n), nullptr) << n;
  }
  // Order matters: the selection values must appear exactly as 0, 1, 5.
  EXPECT_EQ(values(*r.find("Sonar", "2D Display Frequency")), (std::vector<U32>{0, 1, 5}));
  const MENU_LIMITS& rel = r.find("Sonar", "83kHz Sensitivity")->d.parameters.slider.pLimits[0];
  EXPECT_EQ(std::make_pair(rel.fMinimum, rel.fMaximum), std::make_pair(-10.0f, 10.0f));
  EXPECT_EQ(footMaximum(*r.find("Sonar", "Max Depth")), 1500u);
  EXPECT_EQ(r.find("Sonar", "Contrast"), nullptr) << "open water: the contrast is an X-press item";
  EXPECT_EQ(r.find("Sonar", "Open Water"), nullptr);
  EXPECT_NE(r.find("Alarms", "Fish ID Alarm"), nullptr);
  EXPECT_NE(r.find("Alarms", "Depth Alarm"), nullptr);
  EXPECT_NE(r.find("Setup", "Depth Offset"), nullptr);

  // Every 2-D view pane gets the same hot menu, apart from the flasher and zoom exceptions checked
  // below.
  for (const VIEW_AND_SPLIT& v : All2DViews) {
    SCOPED_TRACE(testing::Message() << v.eView << "/" << v.eSplit);
    for (const char* n : {"Sensitivity", "Contrast", "Sonar Colors"})
      EXPECT_NE(r.hot(v.eView, v.eSplit, n), nullptr) << n;
    EXPECT_EQ(r.hot(v.eView, v.eSplit, "Gain"), nullptr);
    EXPECT_EQ(values(*r.hot(v.eView, v.eSplit, "Sonar Colors")).size(), 19u);
    // Chart Speed is absent on these four panes only.
    const bool bFlasherPane = isPane(v, 60, SPLIT_FULL_WINDOW) || isPane(v, 58, SPLIT_LEFT_WINDOW) ||
                              isPane(v, 59, SPLIT_LEFT_WINDOW) || isPane(v, 66, SPLIT_LEFT_WINDOW);
    EXPECT_EQ(r.hot(v.eView, v.eSplit, "Chart Speed") != nullptr, !bFlasherPane);
    // Upper Range is absent on zoom panes, and Lower Range only on 59's right pane; where Upper
    // Range exists, its feet maximum is 1490.
    const bool bZoomPane = v.eView == 32 || v.eView == 62 || isPane(v, 59, SPLIT_RIGHT_WINDOW);
    const ITEM* pUpper = r.hot(v.eView, v.eSplit, "Upper Range");
    EXPECT_EQ(pUpper != nullptr, !bZoomPane);
    if (pUpper != nullptr) {
      EXPECT_EQ(footMaximum(*pUpper), 1490u);
    }
    EXPECT_EQ(r.hot(v.eView, v.eSplit, "Lower Range") != nullptr, !isPane(v, 59, SPLIT_RIGHT_WINDOW));
  }
  EXPECT_NE(r.hot(32, SPLIT_FULL_WINDOW, "Bottom Lock"), nullptr);
  EXPECT_EQ(r.hot(62, SPLIT_FULL_WINDOW, "Reset Bottom Zoom"), nullptr);
  EXPECT_EQ(r.hot(60, SPLIT_FULL_WINDOW, "Flasher Style"), nullptr);

  // The value must be there after switching on, or the ASSERT ends the test.
  U32 u32Lf = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(H_DBIDS_Id("CSFL"), &u32Lf, nullptr, nullptr));
  EXPECT_EQ(u32Lf, 83u);

  // The views and their data boxes.
  struct View {
    S32 view;
    DRAW_FUNCTION* pfnDraw;
    FOURCHARID display;
    S32 boxes;
    U32 word;
  };
  // Each main view layer is paired with its data-box layer; the box layer names the view in
  // whereUsed and carries the given user word.
  const View views[] = {{21, T_N_HISTORY_vDrawFullScreenSonar, H_DBIDS_Id("SVSO"), 210, 0x333333},
                        {32, T_N_HISTORY_vDrawZoomSonar, H_DBIDS_Id("SVSZ"), 220, 0x333333},
                        {22, T_N_HISTORY_vDrawMegaDigitsScreenSonar, H_DBIDS_Id("SVBD"), 236, 0x333333},
                        {33, T_N_HISTORY_vDrawDualBeamView, H_DBIDS_Id("SVSS"), 219, 0}};
  for (const View& v : views) {
    SCOPED_TRACE(v.view);
    // Counted first, because layer() would insert a default entry for a missing pair.
    ASSERT_EQ(r.layers.count({v.view, SPLIT_FULL_WINDOW}), 1u);
    const LAYER& l = r.layer(v.view, SPLIT_FULL_WINDOW);
    EXPECT_EQ(l.pfnDraw, v.pfnDraw);
    EXPECT_EQ(l.whereUsed, USED_BY_NONE);
    EXPECT_EQ(l.display, v.display);
    EXPECT_EQ(std::tie(l.playback, l.simulation, l.pos),
              std::make_tuple("Playback", "Simulation", "Simulation"));
    ASSERT_EQ(r.layers.count({v.boxes, SPLIT_FULL_WINDOW}), 1u);
    const LAYER& b = r.layer(v.boxes, SPLIT_FULL_WINDOW);
    EXPECT_EQ(b.pfnDraw, T_INFO_vDrawInfoLayer_Instrumentation_SonarView);
    EXPECT_EQ(b.whereUsed, v.view);
    EXPECT_EQ(b.user, v.word);
  }
  // Four views plus four box layers make 8; any extra registration fails this.
  EXPECT_EQ(r.layers.size(), 8u) << "no ice or flasher views in open water";
}

TEST_F(SonarMenus, IceTransducerOneRegistersTheIceMenusAndTheFlasher) {
  set("SICE", TRUE);
  MODEL r = switchOn(1);
  EXPECT_NE(r.find("Sonar", "Contrast"), nullptr);
  // The counter rules out one registration per view that merely replaced the earlier ones in the
  // map.
  EXPECT_EQ(r.registrations["Sonar Contrast"], 1) << "one main item serves every view";
  EXPECT_NE(r.find("Sonar", "Open Water"), nullptr);
  EXPECT_EQ(r.find("Sonar", "Ice Fishing"), nullptr);
  EXPECT_NE(r.find("Sonar", "83kHz Gain"), nullptr);
  EXPECT_EQ(r.find("Sonar", "Surface Clutter"), nullptr) << "an X-press item when fishing through ice";
  EXPECT_EQ(r.find("Sonar", "RTS Window"), nullptr);
  for (const VIEW_AND_SPLIT& v : All2DViews) {
    SCOPED_TRACE(testing::Message() << v.eView << "/" << v.eSplit);
    EXPECT_NE(r.hot(v.eView, v.eSplit, "Gain"), nullptr);
    EXPECT_EQ(r.hot(v.eView, v.eSplit, "Sensitivity"), nullptr);
    EXPECT_EQ(r.hot(v.eView, v.eSplit, "Contrast"), nullptr);
    EXPECT_NE(r.hot(v.eView, v.eSplit, "Surface Clutter"), nullptr);
    const std::vector<U32> palettes = values(*r.hot(v.eView, v.eSplit, "Sonar Colors"));
    ASSERT_EQ(palettes.size(), 22u);
    // Only the first five palette values are pinned, in this order.
    EXPECT_EQ(std::vector<U32>(palettes.begin(), palettes.begin() + 5), (std::vector<U32>{20, 21, 22, 1, 8}));
  }
  // The Zoom Level item on these three flasher panes uses Zoom_icon and offers 1 and 2; 66's left
  // pane has the style but no zoom.
  for (auto [view, split] :
       {std::pair{60, SPLIT_FULL_WINDOW}, {58, SPLIT_LEFT_WINDOW}, {59, SPLIT_LEFT_WINDOW}}) {
    EXPECT_NE(r.hot(view, split, "Flasher Style"), nullptr) << view;
    const ITEM* pZoom = r.hot(view, split, "Zoom Level");
    ASSERT_NE(pZoom, nullptr) << view;
    EXPECT_EQ(pZoom->pIcon, &Zoom_icon);
    EXPECT_EQ(values(*pZoom), (std::vector<U32>{1, 2}));
  }
  EXPECT_NE(r.hot(66, SPLIT_LEFT_WINDOW, "Flasher Style"), nullptr);
  EXPECT_EQ(r.hot(66, SPLIT_LEFT_WINDOW, "Zoom Level"), nullptr);
  for (auto [view, split] : {std::pair{62, SPLIT_FULL_WINDOW}, {59, SPLIT_RIGHT_WINDOW}}) {
    EXPECT_NE(r.hot(view, split, "Reset Bottom Zoom"), nullptr) << view;
    EXPECT_NE(r.hot(view, split, "Show Cursor"), nullptr) << view;
    EXPECT_EQ(r.hot(view, split, "Bottom Lock")->d.menuUserLevel, M_ADVANCED);
  }
  EXPECT_EQ(r.hot(32, SPLIT_FULL_WINDOW, "Bottom Lock"), nullptr);

  // In ice mode the open-water views 21, 32, 22 and 33 are not registered, and views 61 to 64 and
  // 60 are.
  for (S32 view : {61, 62, 63, 64, 60}) EXPECT_EQ(r.layers.count({view, SPLIT_FULL_WINDOW}), 1u) << view;
  for (S32 view : {21, 32, 22, 33}) EXPECT_EQ(r.layers.count({view, SPLIT_FULL_WINDOW}), 0u) << view;
  EXPECT_EQ(r.layer(60, SPLIT_FULL_WINDOW).pfnDraw, T_N_HISTORY_vDrawCircularFlasher);
  EXPECT_EQ(r.layer(60, SPLIT_FULL_WINDOW).display, H_DBIDS_Id("SV13"));
  struct Split {
    S32 view;
    DRAW_FUNCTION* pfnRight;
    FOURCHARID display;
    FOURCHARID split;
    S32 boxes;
  };
  // Each split view draws the circular flasher on the left and its own function on the right; the
  // left layer carries both the display and split ids.
  for (const Split& s :
       {Split{58, T_N_HISTORY_vDrawSonarFlasherSplit, H_DBIDS_Id("SV12"), H_DBIDS_Id("SZFZ"), 230},
        Split{59, T_N_HISTORY_vDrawZoomSonarFlasherSplit, H_DBIDS_Id("SV11"), H_DBIDS_Id("SZHZ"), 231}}) {
    SCOPED_TRACE(s.view);
    const LAYER& left = r.layer(s.view, SPLIT_LEFT_WINDOW);
    const LAYER& right = r.layer(s.view, SPLIT_RIGHT_WINDOW);
    EXPECT_EQ(left.pfnDraw, T_N_HISTORY_vDrawCircularFlasher);
    EXPECT_EQ(right.pfnDraw, s.pfnRight);
    EXPECT_EQ(std::make_pair(left.display, left.split), std::make_pair(s.display, s.split));
    EXPECT_EQ(r.layer(s.boxes, SPLIT_FULL_WINDOW).whereUsed, s.view);
  }

  // Switched off, the flasher's views and zoom items go; its style, the
  // zoom actions and the fishing-mode item stay.
  S_TRANSDUCER_vEnable(0);
  // Drained and normalised again after switching off, so the checks below read the model after
  // both steps.
  m.take();
  normaliseTabs(m);
  // Each of these layer and pane pairs must be gone after switching off.
  for (auto key : {std::pair{60, SPLIT_FULL_WINDOW},
                   {58, SPLIT_LEFT_WINDOW},
                   {58, SPLIT_RIGHT_WINDOW},
                   {59, SPLIT_LEFT_WINDOW},
                   {230, SPLIT_FULL_WINDOW},
                   {231, SPLIT_FULL_WINDOW}}) {
    EXPECT_EQ(m.layers.count(key), 0u) << key.first;
  }
  EXPECT_EQ(m.hot(60, SPLIT_FULL_WINDOW, "Zoom Level"), nullptr);
  EXPECT_NE(m.hot(60, SPLIT_FULL_WINDOW, "Flasher Style"), nullptr);
  EXPECT_NE(m.hot(59, SPLIT_RIGHT_WINDOW, "Reset Bottom Zoom"), nullptr);
  EXPECT_NE(m.find("Sonar", "Open Water"), nullptr);
}

// The real-time strip items when fishing through ice, entry by entry.
TEST_F(SonarMenus, IceRtsItemsFollowEachPane) {
  set("SICE", TRUE);
  // With "SICE" set, one call registers the strip items on every pane that has them.
  vMenuRTSWindow(TRUE);
  m.take();
  // Panes not listed get an empty vector through operator[] below, so they must have no items at
  // all.
  std::map<std::pair<S32, S32>, std::vector<std::string>> expected;
  for (auto v : {std::pair{21, 1}, {61, 1}, {28, 1}, {22, 1}, {63, 1}, {33, 1}, {58, 3}, {67, 2}, {39, 3}}) {
    expected[v] = {"RTS Mode SSRT", "RTS Window SSRW"};
  }
  expected[{32, 1}] = expected[{62, 1}] = {"Zoom RTS Mode SZRT", "Zoom RTS Window SZRW"};
  expected[{59, 3}] = {"Zoom RTS Mode SFRT", "Zoom RTS Window SFRW"};
  for (const VIEW_AND_SPLIT& v : All2DViews) {
    std::vector<std::string> got;
    // std::map iterates by name, so each expected vector is written in sorted order, e.g. "RTS
    // Mode" before "RTS Window".
    for (const auto& [n, item] : m.items[PLACE{"", v.eView, v.eSplit}]) {
      const FOURCHARID id = item.d.parameters.selector.FourCharId;
      // Rebuilds the four-char id as text, lowest byte first.
      got.push_back(n + " " + std::string{char(id), char(id >> 8), char(id >> 16), char(id >> 24)});
    }
    EXPECT_EQ(got, expected[std::make_pair(S32{v.eView}, S32{v.eSplit})]) << v.eView << "/" << v.eSplit;
  }
  EXPECT_EQ(values(*m.hot(21, 1, "RTS Mode")), (std::vector<U32>{0x3F800000, 0x3FC00000, 0x40000000}));
  EXPECT_EQ(values(*m.hot(21, 1, "RTS Window")), (std::vector<U32>{100, 66, 67, 0}));
}

// Which items each condition lets through, and from where removals take them.
TEST_F(SonarMenus, ConditionsAndRemovals) {
  // Settings are written before the call; the log must then match exactly, order included.
  struct Case {
    const char* zWhat;
    std::vector<std::pair<FOURCHARID, U32>> settings;
    void (*pfCall)(BOOLEAN);
    BOOLEAN bEnable;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"no super user: LF untouched", {{H_DBIDS_Id("SMSU"), FALSE}}, vMenuLFFrequency, TRUE, {}},
      {"no super user: LF removal untouched", {{H_DBIDS_Id("SMSU"), FALSE}}, vMenuLFFrequency, FALSE, {}},
      {"no super user: 200 kHz untouched", {}, vMenu200kHzFrequency, TRUE, {}},
      {"no super user: debug line untouched", {{H_DBIDS_Id("SMSU"), FALSE}}, vMenuDebugDepthLine, FALSE, {}},
      {"super user: LF", {{H_DBIDS_Id("SMSU"), TRUE}}, vMenuLFFrequency, TRUE, {"+Sonar /LF Adj"}},
      {"super user: LF removed from Sonar",
       {{H_DBIDS_Id("SMSU"), TRUE}},
       vMenuLFFrequency,
       FALSE,
       {"-Sonar /LF Adj"}},
      {"super user: 200 kHz removed",
       {{H_DBIDS_Id("SMSU"), TRUE}},
       vMenu200kHzFrequency,
       FALSE,
       {"-Sonar /200kHz Adj"}},
      {"super user: debug line",
       {{H_DBIDS_Id("SMSU"), TRUE}},
       vMenuDebugDepthLine,
       TRUE,
       {"+Sonar /Debug Depth Line"}},
      {"fish alarm removed from Alarms", {}, vMenuFishAlarm, FALSE, {"-Alarms Fish ID Alarm"}},
      {"depth alarm removed from Alarms", {}, vMenuDepthAlarm, FALSE, {"-Alarms Depth Alarm"}},
      {"2-D frequency of 17 on 17",
       {{H_DBIDS_Id("SSTS"), 17}},
       vMenuBeam200kHzSelect,
       TRUE,
       {"+Sonar 2D Display Frequency"}},
      {"2-D frequency of 17 on 1", {{H_DBIDS_Id("SSTS"), 1}}, vMenuBeam200kHzSelect, TRUE, {}},
      {"2-D frequency of 17 not removed on 1", {{H_DBIDS_Id("SSTS"), 1}}, vMenuBeam200kHzSelect, FALSE, {}},
      {"50 kHz select on", {}, vMenuBeam50kHzSelect, TRUE, {}},
      {"50 kHz select off", {}, vMenuBeam50kHzSelect, FALSE, {"-Sonar 2D Display Frequency"}},
      {"display spectrum on 29",
       {{H_DBIDS_Id("SSTS"), 29}},
       vMenuDisplaySpectrumSelect,
       TRUE,
       {"+Sonar Display Spectrum"}},
      {"display spectrum on 27", {{H_DBIDS_Id("SSTS"), 27}}, vMenuDisplaySpectrumSelect, TRUE, {}},
      {"display spectrum off on 27",
       {{H_DBIDS_Id("SSTS"), 27}},
       vMenuDisplaySpectrumSelect,
       FALSE,
       {"-Sonar Display Spectrum"}},
      {"50 kHz sensitivity",
       {},
       vMenu50kHzSensitivity,
       TRUE,
       {"-Sonar 83kHz Gain", "-Sonar 83kHz Sensitivity", "-Sonar 50kHz Sensitivity", "-Sonar 50kHz Gain"}},
      {"overlay combination", {}, vViewOverlayCombo, TRUE, {}},
  };
  // Settings are never reset between cases, so each case sees every earlier write; only the log is
  // cleared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    for (auto [z, v] : c.settings) {
      H_DATABASE_bUpdateEverythingU32(z, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    m.log.clear();
    c.pfCall(c.bEnable);
    m.take();
    EXPECT_EQ(m.log, c.log);
  }
}

TEST_F(SonarMenus, ConeAngleOnlyForTheIceBroadbandTransducer) {
  for (U32 u32Transducer : {27u, 1u}) {
    set("SSTS", u32Transducer);
    m.log.clear();
    vMenuConeAngleSelect(TRUE);
    m.take();
    // Transducer 27 gives one registration per 2-D view pane; transducer 1 gives none.
    EXPECT_EQ(m.log.size(), u32Transducer == 27 ? ALL_2D_VIEWS : 0u) << u32Transducer;
    m.log.clear();
    vMenuConeAngleSelect(FALSE);
    m.take();
    // Removal logs one entry per pane for both transducers, whether or not anything was
    // registered.
    EXPECT_EQ(m.log.size(), ALL_2D_VIEWS) << "removed always";
  }
  set("SSTS", 27);
  vMenuConeAngleSelect(TRUE);
  m.take();
  const ITEM* p = m.hot(21, 1, "Cone Angle");
  ASSERT_NE(p, nullptr);
  // Checks the first text of the selection list.
  EXPECT_EQ(name(p->d.parameters.selector.pSelectionList[0]), "15\xBA-21\xBA");
}

TEST_F(SonarMenus, SuperUserItemsComeAndGoTogether) {
  // Without "SMSU" neither the removal nor the registration sends anything.
  vMenuSuperUserExtras(FALSE);
  vMenuSuperUserExtras(TRUE);
  m.take();
  EXPECT_TRUE(m.log.empty()) << "nothing without the super user";
  set("SMSU", TRUE);
  vMenuSuperUserExtras(TRUE);
  m.take();
  // The exact registration order of the eight items.
  EXPECT_EQ(m.log, (std::vector<std::string>{"+Sonar Transmit Power", "+Sonar Transmit Cycles",
                                             "+Sonar WhiteLine Level", "+Sonar 50kHz Cutoff",
                                             "+Sonar 83kHz Cutoff", "+Sonar 200kHz Cutoff",
                                             "+Sonar /Bandwidth 50/83", "+Sonar /Bandwidth 200"}));
  normaliseTabs(m);
  EXPECT_EQ(values(*m.find("Sonar", "/Bandwidth 200")), (std::vector<U32>{0, 1, 3, 2}));
  m.log.clear();
  set("SMSU", FALSE);
  vMenuSuperUserExtras(FALSE);
  m.take();
  // The removal goes by what is registered, not by "SMSU": all eight are removed with the setting
  // already FALSE.
  EXPECT_EQ(m.log.size(), 8u) << "removed while registered, whatever the setting now";
  m.log.clear();
  // A second removal finds nothing registered and sends nothing.
  vMenuSuperUserExtras(FALSE);
  m.take();
  EXPECT_TRUE(m.log.empty());
}

TEST_F(SonarMenus, ZoomActionsFollowIceModeAndTheBottomLock) {
  struct Case {
    BOOLEAN bOn, bIce, bLock;
    bool bRegistered;
  };
  const Case cases[] = {{TRUE, TRUE, FALSE, true},
                        {TRUE, TRUE, TRUE, false},
                        {TRUE, FALSE, FALSE, false},
                        {FALSE, TRUE, FALSE, false}};
  // Only ice mode with no bottom lock registers; any other combination removes the pair from both
  // 32/1 and 62/1.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bOn << c.bIce << c.bLock);
    set("SICE", c.bIce);
    set("SSBL", c.bLock);
    m.log.clear();
    vHandlResetBottomAndShowCursorMenu(c.bOn);
    m.take();
    if (c.bRegistered) {
      // Registration happens on 62/1 alone, and Show Cursor's action is T_N_HISTORY_vShowCursor.
      EXPECT_EQ(m.log, (std::vector<std::string>{"+62/1 Reset Bottom Zoom", "+62/1 Show Cursor"}));
      EXPECT_EQ(m.hot(62, 1, "Show Cursor")->d.parameters.action.pt2Function, T_N_HISTORY_vShowCursor);
    } else {
      EXPECT_EQ(m.log, (std::vector<std::string>{"-32/1 Reset Bottom Zoom", "-32/1 Show Cursor",
                                                 "-62/1 Reset Bottom Zoom", "-62/1 Show Cursor"}));
    }
  }
}

// The imaging frequency menus: transducer 1 only clears them; the others
// offer their frequencies by CHIRP and composite mode.
TEST_F(SonarMenus, ImagingFrequencyMenus) {
  struct Case {
    void (*pfMenu)(U32);
    U32 u32Transducer;
    BOOLEAN bChirp;
    std::string item;
    std::vector<U32> choices;
  };
  // Ids compared against the selector values of the registered item.
  const U32 F4 = H_DBIDS_Id("SSF4"), F5 = H_DBIDS_Id("SSF5"), F3 = H_DBIDS_Id("SSF3"),
            F1 = H_DBIDS_Id("SSF1");
  const Case cases[] = {
      {vMenuKWFrequency, 1, FALSE, "", {}},
      {vMenuFVFrequency, 1, FALSE, "", {}},
      {vMenuKWFrequency, 17, FALSE, "KW Display Frequency", {F4, F5}},
      {vMenuKWFrequency, 17, TRUE, "KW CHIRP Display Frequency", {F4, F5}},
      {vMenuKWFrequency, 28, FALSE, "KW Display Frequency", {F4, F5, F1}},
      {vMenuKWFrequency, 33, FALSE, "KW CHIRP Display Frequency", {F4, F1}},
      {vMenuFVFrequency, 5, FALSE, "FV Display Frequency", {F4, F3}},
      {vMenuFVFrequency, 34, TRUE, "FV CHIRP Display Frequency", {F4, F1}},
      {vMenuFVFrequency, 17, FALSE, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u32Transducer << " " << c.item);
    // All four of these settings take the case's CHIRP flag, whichever transducer the case uses.
    for (FOURCHARID id : {H_DBIDS_Id("SCIC"), H_DBIDS_Id("SCIE"), H_DBIDS_Id("SCJC"), H_DBIDS_Id("SCJE")}) {
      H_DATABASE_bUpdateEverythingU32(id, c.bChirp, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    m.log.clear();
    // Items are cleared too, so a case sees only the item registered by its own call.
    m.items.clear();
    c.pfMenu(c.u32Transducer);
    m.take();
    // Each call first sends four removals, then at most one registration; no registration at all
    // is expected for transducer 1 and for 17 with the FV menu.
    ASSERT_GE(m.log.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m.log[i][0], '-');
    ASSERT_EQ(m.log.size(), c.item.empty() ? 4u : 5u);
    if (!c.item.empty()) {
      normaliseTabs(m);
      const ITEM* p = m.find("Sonar", c.item);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(values(*p), c.choices);
    }
  }
}

}  // namespace

}  // namespace test_sonar_menus
