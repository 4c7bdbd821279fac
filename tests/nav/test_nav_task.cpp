// The navigation task on the kernel, with stand-ins for the menu, view and
// keyboard tasks whose mailboxes collect the requests it mails: its start
// with the defaults and the stored navigation data, the release, the
// registrations on GPS detection, ice mode, the combination views, keys and
// the busy notice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "nav/u_movinand.h"
#include "graphics/icon_data.h"
#include "instruments/t_nav_infobox.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "sonarview/t_n_history_render.h"
#include "support/db_support.h"
#include "support/nav_track.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace test_nav_task {

// Drives the navigation task (NAVTASK) through its mailbox M_NAV, its semaphores and the database,
// while the menu, view and keyboard mailboxes are only defined and published in DBID_TMNU,
// DBID_TVUE and DBID_TKBD, so whatever the task mails them piles up until Menus, Layers or
// KeyUnregistrations drain and decode it. Each test seeds database values, starts the task, mails
// commands or key events or signals a semaphore, and waits on Barrier before checking database
// values, drained requests or the counters in T_NAV_sGetActions. Because every helper shares those
// mailboxes, a test drains them just before the step it checks so that earlier requests are not
// counted. One cursor case runs on the test clock to measure the snap pause, and the last test
// calls the view predicates directly without starting the task.
SUPPORT_TESTS_START_THREADS();

namespace {

// Upper bound in milliseconds for every wait on the task: the SUPPORT_bWaitUntil polls and the
// acknowledged send in Barrier both give up after it, so a stuck task fails an assertion instead
// of hanging the run.
constexpr int kWaitMs = 10000;
// Barrier waits on this semaphore for the task's acknowledgement, so a signal from anything else
// would let Barrier return before the task caught up.
constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;  // a semaphore no running task uses
// Values written to DBID_SMDL; the first test asserts that MODEL_bDomesticModel agrees with the
// name chosen for each before relying on it.
constexpr U32 kModelDomestic = 472;
constexpr U32 kModelInternational = 473;

// A menu request as the menu task would receive it.
struct MenuReq {
  // Set for every drained mail; the other fields are filled only for the four commands Menus
  // decodes and stay zero otherwise, so a null tab comes from tabs, hot menus and unknown mail as
  // well as from untabbed items.
  CMD_ID cmd;
  // Names compare by pointer against the language constants, not by text.
  LANGUAGE_TEXT name;  // item (or tab) name
  LANGUAGE_TEXT tab;   // its tab, or null
  // For items and removals the view and split type; for a hot menu its view and type.
  S32 view, split;
  MENU_CONTROL control;
  MENU_USER_LEVEL level;
  MENU_PRIORITY priority;
  // Filled for sliders, selection boxes and action lists; zero for actions, which the expected
  // table in the GPS test writes as 0.
  FOURCHARID fcid;
  // Only the pointer is copied out of the descriptor, not the array it points to.
  const MENU_LIMITS* limits;
  LANGUAGE_TEXT left;
  // The selector's numberSelections or the action list's numberChoices, whichever control the item
  // has.
  U32 nChoices;
  const U32* values;
  const ICON* icon;
  // Read only for M_ACTION and M_ACTION_HOT items.
  BOOLEAN confirm;
};

// A layer request as the view task would receive it.
struct LayerReq {
  // True for CMD_ID_REGISTER_LAYER; for an unregistration only layer and pane come from the mail
  // and the rest is filled with USED_BY_NONE, zeros, FALSE and null.
  bool reg;
  LAYER_ID layer;
  // The mail's where_used: USED_BY_NONE for the view layers in the GPS test's table and the host
  // view for the info layers.
  LAYER_ID where;
  SPLIT_WINDOW_TYPE pane;
  // fcidDisplayFlag and fcidSplitControl of the registration.
  FOURCHARID control;
  FOURCHARID splitControl;
  U32 user;
  // The registration's bDisplay flag.
  BOOLEAN def;
  DRAW_FUNCTION* pfn;
};

// Returns u32Default when the fetch leaves u as it was, which the tests expect for an entry never
// written; the default 0xDEADBEEF lets Start and the fresh-start checks tell an absent entry from
// any written value. The fetch's own result is not looked at.
U32 u32(FOURCHARID id, U32 u32Default = 0xDEADBEEF) {
  U32 u = u32Default;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}
// Same fetch read as signed, for positions and other signed entries; an absent entry gives the
// bits of 0xDEADBEEF.
S32 s32(FOURCHARID id) { return static_cast<S32>(u32(id)); }
// -12345 plays the same part for floats: it survives only when the fetch writes nothing.
float f32(FOURCHARID id) {
  float f = -12345.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}
// A zero-tick wait that succeeds only if the semaphore was signalled, and takes that signal. The
// tests call L_SEMA_SetPending on it beforehand so that a true here comes from the step under
// test; the exit-key test shows the two clicks coming out opposite.
bool pending(SEMA s) { return L_SEMA_WaitTicks(s, 0) == 0; }

// Each test gets a scratch root, a freshly set-up database, the four mailboxes bound to their
// semaphores, the normal-run state and an initialised navigation store; the task itself runs only
// after Start.
class NavTask : public ::testing::Test {
 protected:
  // As a member it is constructed before SetUp runs, so it is in place before T_NAV_NVRAM_vInit.
  SUPPORT_ScratchRoot m_root;

  // The looped tests call this again after H_DATABASE_vInit, so every step must be repeatable on a
  // new database: the mailbox ids are written again because the old database held them.
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_NAV, SEMA_MBOX_NAV);
    L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    L_MBOX_DefineSema(M_KEYB, SEMA_MBOX_KEYB);
    // The three entries hold mailbox ids of kind D_MAILBOX and never go stale; pointing them at
    // mailboxes no task serves is what lets the tests collect the navigation task's menu, view and
    // key mail.
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    // Normal running is the default; the load test switches to simulation before its start.
    State(STATE_NORMAL_RUN);
    T_NAV_NVRAM_vInit();
  }

  // DBID_CCST holds the system state that several tests change between steps.
  static void State(U32 u32State) {
    H_DATABASE_bUpdateEverythingU32(DBID_CCST, u32State, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }

  // Starts NAVTASK and waits until it has written DBID_TNAV, which the load test checks equals
  // M_NAV, as the sign its start-up ran. An ASSERT inside a void helper only returns from the
  // helper, so a failure here does not stop the test.
  static void Start() {
    ASSERT_EQ(L_TASK_Start(NAVTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return u32(DBID_TNAV) != 0xDEADBEEF; }, kWaitMs));
    // Mail the task queued for itself or received during start-up is handled before any test step
    // begins.
    Barrier();
  }

  // Every mail and semaphore signalled before has been handled once this
  // returns: a command the task ignores, mailed with an acknowledgement at
  // the lowest priority.
  static void Barrier() {
    // Zeroed by calloc, so every field besides Cmd reads as zero to the task.
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = CMD_ID_REGISTER_SUB_MENU;
    // Sent at LOW_PRIORITY so that mail queued ahead of it at the same or higher priority is
    // handled first; the call blocks until the task signals kAckSema or kWaitMs runs out.
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_NAV, &p->msghdr, LOW_PRIORITY, kAckSema, kWaitMs), 0);
    // The acknowledged message is freed here by the sender; Mail and MailKey do not free what they
    // send.
    H_MEMORY_vFree(p);
  }

  // Mails a bare command at NORMAL_PRIORITY without acknowledgement, then runs a Barrier whose
  // lower-priority mail comes after it, so the command has been handled on return.
  static void Mail(CMD_ID cmd) {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = cmd;
    ASSERT_EQ(L_MBOX_Send(M_NAV, &p->msghdr, NORMAL_PRIORITY, 0), 0);
    Barrier();
  }

  // Semaphore 109, handled: its registrations are done. (A barrier alone
  // could overtake it when mail was already waiting.)
  static void Gps() {
    // u32GpsRegistrations counts handled detections; waiting for it to pass the count read before
    // the signal ties the wait to this signal and not an earlier one.
    const U32 u32Before = T_NAV_sGetActions().u32GpsRegistrations;
    L_SEMA_Signal(SEMA_GPS_DETECTED);
    ASSERT_TRUE(
        SUPPORT_bWaitUntil([&] { return T_NAV_sGetActions().u32GpsRegistrations > u32Before; }, kWaitMs));
  }

  // A key event as the keyboard task mails it, handled.
  static void Key(U32 u32Key, KEY_STATE state, U32 u32Count, CURSOR_POSITION cursor) {
    // Key mail goes at EXTREMELY_HIGH_PRIORITY, so the LOW_PRIORITY Barrier that follows still
    // comes after it.
    MailKey(u32Key, state, u32Count, cursor);
    Barrier();
  }
  // The same, only mailed.
  static void MailKey(U32 u32Key, KEY_STATE state, U32 u32Count, CURSOR_POSITION cursor) {
    // MailKey alone lets a test queue a release and a press back to back before one Barrier, as
    // the pause-cancel test needs.
    auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    p->header.Cmd = CMD_ID_KEY_CHANGE;
    p->key = u32Key;
    p->state = state;
    p->count = u32Count;
    p->cursor = cursor;
    ASSERT_EQ(L_MBOX_Send(M_NAV, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0), 0);
  }

  // Drains M_MENU without waiting until L_MBOX_Receive returns null, decoding each mail by Cmd
  // into a MenuReq in arrival order and freeing it with H_MEMORY_vDumpMail. Calling it and
  // discarding the result empties the mailbox before a step under test.
  static std::vector<MenuReq> Menus() {
    std::vector<MenuReq> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      MenuReq r{};
      r.cmd = g->Cmd;
      if (g->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
        const auto* m = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(p);
        const MENU_DESCRIPTOR& d = m->descriptor;
        r.name = d.pMenuName;
        r.tab = m->pTabName;
        r.view = m->view;
        r.split = m->splitType;
        r.control = d.control;
        r.level = d.menuUserLevel;
        r.priority = d.menuPriority;
        r.icon = m->pMenuIcon;
        // The descriptor's parameters differ by control kind, so only the member matching
        // d.control is read.
        switch (d.control) {
          case M_SLIDER:
            r.fcid = d.parameters.slider.FourCharId;
            r.limits = d.parameters.slider.pLimits;
            r.left = d.parameters.slider.pCtrlTextLeft;
            break;
          case M_SELECTION_BOX:
            r.fcid = d.parameters.selector.FourCharId;
            r.nChoices = d.parameters.selector.numberSelections;
            r.values = d.parameters.selector.pSelectionValueArray;
            break;
          case M_ACTION:
          case M_ACTION_HOT:
            r.confirm = d.parameters.action.confirm;
            break;
          case M_ACTION_LIST:
            r.fcid = d.parameters.actionList.FourCharId;
            r.nChoices = d.parameters.actionList.numberChoices;
            break;
          default:
            break;
        }
      } else if (g->Cmd == CMD_ID_REGISTER_MENU_TAB) {
        // A tab carries only its name and icon; tab stays null.
        const auto* m = reinterpret_cast<const MSG_ADD_MENU_TAB*>(p);
        r.name = m->pTabName;
        r.icon = m->pTabIcon;
      } else if (g->Cmd == CMD_ID_REGISTER_HOT_MENU) {
        // The hot menu's type lands in split so it reads like an item's pane.
        const auto* m = reinterpret_cast<const MSG_ADD_HOT_MENU*>(p);
        r.view = m->view;
        r.split = m->type;
      } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_ITEM) {
        const auto* m = reinterpret_cast<const MSG_REMOVE_MENU*>(p);
        r.name = m->pMenuName;
        r.tab = m->pTabName;
        r.view = m->view;
        r.split = m->splitType;
      }
      // Mail of any other command is kept with only cmd set, so counts over cmd still see it.
      v.push_back(r);
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }

  // Same draining for M_VIEW; mail other than layer registration and removal is freed without a
  // record.
  static std::vector<LayerReq> Layers() {
    std::vector<LayerReq> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_LAYER) {
        const auto* m = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
        v.push_back({true, m->layer, m->where_used, m->eLocation, m->fcidDisplayFlag, m->fcidSplitControl,
                     m->user, m->bDisplay, m->pDrawFunction});
      } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
        const auto* m = reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p);
        v.push_back({false, m->layer, USED_BY_NONE, m->eLocation, 0, 0, 0, FALSE, nullptr});
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }

  // Collects the keys mask of each CMD_ID_UNREGISTER_FOR_KEYS mail; other keyboard mail is freed
  // unrecorded.
  static std::vector<U32> KeyUnregistrations() {
    std::vector<U32> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) {
      if (reinterpret_cast<const GENERIC_MESSAGE*>(p)->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
        v.push_back(reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p)->keys);
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }

  // The registrations (not removals) of one layer, in order.
  static std::vector<LayerReq> Registered(const std::vector<LayerReq>& all, LAYER_ID layer) {
    // Empty when the layer was never registered, which the ice test uses to show a view is absent.
    std::vector<LayerReq> v;
    for (const LayerReq& r : all)
      if (r.reg && r.layer == layer) v.push_back(r);
    return v;
  }

  // Lays out the store: three waypoints, a route through them, a saved
  // track and a current-track log of three points.
  static void LayOutStore() {
    // Resets the tracks, waypoints and routes before the adds below.
    T_NAV_vInitTracksWaypointsRoutes();
    U16 aw[3];
    const char* azNames[3] = {"ALPHA", "BRAVO", "CHARLIE"};
    for (int i = 0; i < 3; ++i) {
      WAYPOINT w{};
      w.u8Status = T_NAV_SLOT_WAYPOINT;
      // Distinct times 1000 to 1002 and points from x 100000, y 5000000 up to x 300000, y 5002000.
      w.u32DateTime = 1000 + i;
      w.pt = POINT{100000 * (i + 1), 5000000 + 1000 * i};
      std::snprintf(w.sName, sizeof w.sName, "%s", azNames[i]);
      // 0xFFFF is the failure id the asserts reject; the ids returned feed the route and the group
      // links.
      aw[i] = T_NAV_nAddWaypoint(&w, FALSE);
      ASSERT_NE(aw[i], 0xFFFF);
    }
    ROUTE r{};
    r.nCount = 3;
    r.u32DateTime = 2000;
    std::snprintf(r.sName, sizeof r.sName, "HARBOUR");
    // The route runs ALPHA, BRAVO, CHARLIE in that order.
    for (int i = 0; i < 3; ++i) r.anWaypoint[i] = aw[i];
    const U16 u16Route = T_NAV_nAddRoute(&r);
    ASSERT_NE(u16Route, 0xFFFF);
    auto pTrack = std::make_unique<TRACK>();
    // Two points, so saved track 0 has a count of 2, which the load test checks.
    SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{0, 0}, 0, FALSE);
    SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{300, 400}, 0, FALSE);
    const U16 u16Track = T_NAV_nAddTrack(pTrack.get(), 3000, "SAVED", FALSE);
    ASSERT_NE(u16Track, 0xFFFF);
    // Whatever no group links is collected at the next start.
    const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
    // Waypoint ids are linked as returned; the route's index is OR'd with 0x8800 and the track's
    // with 0x8000 and T_NAV_GROUP_DATA_u16Getu7UnitID().
    for (U16 u16Id : {aw[0], aw[1], aw[2], static_cast<U16>(0x8800 | u16Route),
                      static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Track)}) {
      T_NAV_GROUP_DATA_bAddLink(u16Root, u16Id);
    }
    // The current-track log, as the update records it.
    auto pCurrent = std::make_unique<TRACK>();
    // First point (1000, 2000) and last (2100, 3300), the ends the load test expects after the
    // release.
    for (POINT pt : {POINT{1000, 2000}, POINT{1500, 2600}, POINT{2100, 3300}}) {
      SUPPORT_NAV_vRecordPoint(pCurrent.get(), pt, 0, FALSE);
    }
    // A new start: the memory holds nothing of it, the files all of it.
    for (int i = 0; i < 3; ++i) T_NAV_TWR_pWaypointArray()[aw[i]].u8Status = T_NAV_SLOT_FREE;
  }
};

// --- start, defaults and stored data ---------------------------------------------

TEST_F(NavTask, StartsWithItsDefaultsMetricOrDomestic) {
  // One model and ice setting per case, with the domestic flag the model must give.
  struct Case {
    U32 model;
    bool domestic;
    U32 ice;
  };
  // International, domestic, and international in ice mode.
  for (const Case& c : {Case{kModelInternational, false, FALSE}, Case{kModelDomestic, true, FALSE},
                        Case{kModelInternational, false, TRUE}}) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " ice " << c.ice);
    // The task writes its defaults without forcing at every start: a fresh
    // database for each case.
    H_DATABASE_vInit();
    // SetUp again rebinds the mailboxes and writes the state into the new database before the
    // model and ice mode are set.
    SetUp();
    H_DATABASE_bUpdateEverythingU32(DBID_SMDL, c.model, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SICE, c.ice, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Precondition for the expected values below.
    ASSERT_EQ(MODEL_bDomesticModel() != FALSE, c.domestic);
    // FALSE: no forcing, so only entries not written yet take their defaults.
    T_NAV_vSetDefaultSettings(FALSE);
    // Domestic defaults are whole feet stored in metres: 300 ft is 91.44 m, 150 ft 45.72 m, 16 ft
    // 4.8768 m; international ones are metres, factor 1.
    const double ft = c.domestic ? 0.3048 : 1.0;
    EXPECT_NEAR(f32(DBID_SNAO), (c.domestic ? 300 : 100) * ft, 1e-3);
    EXPECT_NEAR(f32(DBID_SNAA), (c.domestic ? 150 : 50) * ft, 1e-3);
    EXPECT_NEAR(f32(DBID_SNTD), (c.domestic ? 16 : 5) * ft, 1e-3);
    EXPECT_EQ(f32(DBID_CNDA), 0.0f);
    EXPECT_NEAR(f32(DBID_SNOS), 2.2352045f, 1e-6);
    struct Entry {
      FOURCHARID id;
      U32 value;
    };
    // Each entry is compared with its expected U32; the ice cases flip DBID_SVHI, DBID_SV19 and
    // DBID_SVCO.
    const Entry entries[] = {
        {DBID_SUHD, U_DEG_TRUE}, {DBID_SNTI, 1},      {DBID_SNWD, TRUE},       {DBID_SSCW, 266},
        {DBID_SCCP, 1},          {DBID_ITWP, 0xFFFF}, {DBID_IGWP, 0xFFFF},     {DBID_SNUP, TRUE},
        {DBID_SLTZ, U32(-300)},  {DBID_SITF, 3},      {DBID_SIPF, 6},          {DBID_SNBS, 18},
        {DBID_SNCS, 17},         {DBID_INCN, 16},     {DBID_SNTV, 0xFFFFFFFF}, {DBID_SNCC, 9},
        {DBID_SNCP, 3},          {DBID_SV17, FALSE},  {DBID_SVNA, TRUE},       {DBID_SZCO, 40},
        {DBID_SVHI, !c.ice},     {DBID_SV19, !c.ice}, {DBID_SVCO, c.ice},      {DBID_CTRE, TRUE},
        {DBID_SVOS, 0},          {DBID_SAZM, FALSE},  {DBID_SARS, FALSE},
    };
    for (const Entry& e : entries) {
      // The id's four bytes copied into a zero-ended buffer so a failure prints the id; ac[4]
      // stays 0.
      char ac[5] = {};
      std::memcpy(ac, &e.id, 4);
      EXPECT_EQ(u32(e.id), e.value) << ac;
    }
    // The default position has three cases: ice mode decides first, otherwise it depends on
    // whether unit 0 reports MOVINAND_STATE_LINTORA.
    const bool bLintora = U_MOVINAND_eGetMovinandState(0) == MOVINAND_STATE_LINTORA;
    EXPECT_EQ(s32(DBID_SNLT), c.ice ? 5796519 : bLintora ? 4030779 : 2944465);
    EXPECT_EQ(s32(DBID_SNLN), c.ice ? -10440756 : bLintora ? -9350309 : -8930670);
    // Without forcing only a fresh start writes these two.
    EXPECT_EQ(u32(DBID_SWDI), 0xDEADBEEF);
    EXPECT_EQ(u32(DBID_STOS), 0xDEADBEEF);
  }
}

TEST_F(NavTask, LoadsTheStoreAndRebuildsTheCurrentTrackAtTheRelease) {
  // Written before the task starts so that its start-up loads it.
  LayOutStore();
  // Released in the simulation first: no current track there.
  State(STATE_SIMULATION);
  Start();
  // The entry Start waited on holds the task's own mailbox.
  EXPECT_EQ(u32(DBID_TNAV), U32{M_NAV});
  // Three waypoints although their slots were freed, so they were read back from the store.
  EXPECT_TRUE(T_NAV_bWaypointsExist());
  EXPECT_EQ(T_NAV_TWR_nGetWaypointCount(), 3);
  EXPECT_EQ(T_NAV_pGetTrackHeader(0)->u16Count, 2);
  // Copies the header under the RES_NAV_DATA mutex and returns the copy, so nothing read from the
  // track outlives the lock.
  auto current = [] {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    return T_NAV_pGetCurrentTrackPtr()->sHeader;
  };
  EXPECT_EQ(current().u16Count, 0) << "empty before the release";
  // The release in the simulation state leaves the current track empty.
  Mail(CMD_ID_RUN_SYSTEM);
  EXPECT_EQ(current().u16Count, 0) << "no current track outside the normal running state";
  // In the normal running state the release rebuilds it from its log.
  State(STATE_NORMAL_RUN);
  Mail(CMD_ID_RUN_SYSTEM);
  const TRACK_HEADER h = current();
  // Count 3 and both end points match the log LayOutStore wrote.
  EXPECT_EQ(h.u16Count, 3);
  EXPECT_EQ(h.ptFirst.x, 1000);
  EXPECT_EQ(h.ptFirst.y, 2000);
  EXPECT_EQ(h.ptLast.x, 2100);
  EXPECT_EQ(h.ptLast.y, 3300);
  int nFormat = 0;
  // Menus was not drained before, so this counts every such Setup-tab registration since the
  // start: two in all.
  for (const MenuReq& r : Menus()) nFormat += r.name == Format_Nav_Directories && r.tab == ::Setup;
  EXPECT_EQ(nFormat, 2);
}

// A stored value stands at the start; "Restore Defaults" replaces it, but
// not the manager's chart zoom, nor the simulator's start in the
// point-of-sale state.
TEST_F(NavTask, StoredValuesStandUntilTheDefaultsAreRestored) {
  // Point-of-sale first, then normal run; only the position differs between them.
  for (U32 state : {STATE_POINT_OF_SALE, STATE_NORMAL_RUN}) {
    SCOPED_TRACE(testing::Message() << "state " << state);
    // A fresh database per state so that the stored values below are the only ones present.
    H_DATABASE_vInit();
    SetUp();
    State(state);
    H_DATABASE_bUpdateEverythingU32(DBID_SMDL, kModelDomestic, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Stored values for the off-course distance, DBID_INCN, the position and DBID_ITWP.
    H_DATABASE_bUpdateEverythingFloat(DBID_SNAO, 200.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_INCN, 12, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SNLT, 111, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SNLN, 222, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_ITWP, 7, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Without forcing, every stored value stands.
    T_NAV_vSetDefaultSettings(FALSE);
    EXPECT_EQ(f32(DBID_SNAO), 200.0f);
    DB_ATTRIBUTES a{};
    ASSERT_TRUE(H_DATABASE_bFetch(DBID_SNAO, nullptr, nullptr, &a));
    // The float written with D_UNKNOWN has taken the kind D_DISTANCE.
    EXPECT_EQ(a.DataType, D_DISTANCE) << "the stored value takes its kind";
    // Zeroes the counters so the end-navigation count below comes from the forced call alone.
    T_NAV_vClearActions();
    // TRUE forces: the off-course distance goes back to 300 ft, DBID_ITWP to 0xFFFF and DBID_SWDI
    // is written, while DBID_INCN keeps 12.
    T_NAV_vSetDefaultSettings(TRUE);
    EXPECT_NEAR(f32(DBID_SNAO), 91.44f, 1e-3) << "300 ft on a domestic model";
    EXPECT_EQ(s32(DBID_INCN), 12);
    EXPECT_EQ(u32(DBID_ITWP), 0xFFFFu);
    EXPECT_EQ(u32(DBID_SWDI), 0u);
    EXPECT_EQ(T_NAV_sGetActions().u32EndNavigation, 1u) << "a navigation in progress ends";
    // In the point-of-sale state the stored position 111, 222 survives the forced reset; in normal
    // run it is replaced.
    if (state == STATE_POINT_OF_SALE) {
      EXPECT_EQ(s32(DBID_SNLT), 111);
      EXPECT_EQ(s32(DBID_SNLN), 222);
    } else {
      EXPECT_NE(s32(DBID_SNLT), 111);
      EXPECT_NE(s32(DBID_SNLN), 222);
    }
  }
  // The same through the task: a stored 200 stands, CMD_ID_RESET_POS
  // restores; the "Remove Target" and "Remove Grid" items go.
  H_DATABASE_vInit();
  // A third fresh database, international model, for the same check through the running task.
  SetUp();
  H_DATABASE_bUpdateEverythingU32(DBID_SMDL, kModelInternational, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_SNAO, 200.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  EXPECT_EQ(f32(DBID_SNAO), 200.0f);
  // Drains the start-up requests so only the reset's removals are counted.
  Menus();
  Mail(CMD_ID_RESET_POS);
  // 100 m, the international default.
  EXPECT_NEAR(f32(DBID_SNAO), 100.0f, 1e-3);
  int nTarget = 0, nGrid = 0;
  for (const MenuReq& r : Menus()) {
    if (r.cmd != CMD_ID_UNREGISTER_MENU_ITEM) continue;
    nTarget += r.name == Remove_Target;
    nGrid += r.name == Remove_Grid;
  }
  // Twelve removals of each item.
  EXPECT_EQ(nTarget, 12);
  EXPECT_EQ(nGrid, 12);
}

// --- GPS detection ---------------------------------------------------------------------

TEST_F(NavTask, GpsDetectionRegistersMenusLayersAndBoxesOnce) {
  H_DATABASE_bUpdateEverythingU32(DBID_SMDL, kModelInternational, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  Start();
  // Drains the start-up requests so that only the detection's remain.
  Menus();
  Layers();
  // Cleared so that the pending check below shows the detection signalled it.
  L_SEMA_SetPending(SEMA_INFOBOX_UPDATE);
  // Zeroes the counters read later in this test.
  T_NAV_vClearActions();
  EXPECT_FALSE(T_NAV_bGPSDetected());
  Gps();
  EXPECT_TRUE(T_NAV_bGPSDetected());
  const std::vector<MenuReq> menus = Menus();

  // The main-menu items, by tab.
  struct Item {
    LANGUAGE_TEXT name, tab;
    MENU_CONTROL control;
    FOURCHARID fcid;
    MENU_USER_LEVEL level;
    MENU_PRIORITY priority;
  };
  // In the order the task mails them; the loop below compares index by index, so a reordering in
  // the task fails it.
  const Item items[] = {
      {Auto_Zoom, Nav, M_SELECTION_BOX, DBID_SAZM, M_ADVANCED, MENU_AUTO_ZOOM},
      {Auto_Range, Nav, M_SELECTION_BOX, DBID_SARS, M_ADVANCED, MENU_AUTO_RANGE},
      {Vessel_Offset, Nav, M_SELECTION_BOX, DBID_SVOS, M_ADVANCED, MENU_VESSEL_OFFSET},
      {Offset_Speed, Nav, M_SLIDER, DBID_SNOS, M_ADVANCED, MENU_OFFSET_SPEED},
      {Local_Time_Zone, ::Setup, M_SELECTION_BOX, DBID_SLTZ, M_BASIC, MENU_TIME_ZONE},
      {Date_Format, ::Setup, M_SELECTION_BOX, DBID_SIDF, M_ADVANCED, MENU_DATE_FORMAT},
      {Time_Format, ::Setup, M_SELECTION_BOX, DBID_SITF, M_ADVANCED, MENU_TIME_FORMAT},
      {Daylight_Saving_Time, ::Setup, M_SELECTION_BOX, DBID_SDST, M_BASIC, MENU_DST},
      {Position_Format, ::Setup, M_SELECTION_BOX, DBID_SIPF, M_ADVANCED, MENU_POSITION_FORMAT},
      {Off_Course_Alarm, Alarms, M_SLIDER, DBID_SNAO, M_BASIC, MENU_OFF_COURSE_ALARM},
      {Arrival_Alarm, Alarms, M_SLIDER, DBID_SNAA, M_BASIC, MENU_ARRIVAL_ALARM},
      {Drift_Alarm, Alarms, M_SLIDER, DBID_CNDA, M_BASIC, MENU_DRIFT_ALARM},
      {Saved_Tracks_Defaults, Nav, M_ACTION, 0, M_BASIC, MENU_TRACKS},
      {Waypoints_Routes_Tracks, Nav, M_ACTION, 0, M_BASIC, MENU_WAYPOINTS_ROUTES_TRACKS},
      {Waypoint_Settings, Nav, M_ACTION, 0, M_BASIC, MENU_WAYPOINT_SETTINGS},
      {Current_Track, Nav, M_ACTION_LIST, 0, M_BASIC, MENU_CURRENT_TRACK},
      {Course_Projection_Line, Nav, M_SELECTION_BOX, DBID_SCCP, M_ADVANCED, MENU_COURSE_PROJECTION_LINE},
      {Trolling_Grid_Rotation, Nav, M_SLIDER, DBID_SNGA, M_ADVANCED, MENU_GRID_ROTATION},
      {Continuous_Navigation_Mode, Nav, M_SELECTION_BOX, DBID_SNCM, M_ADVANCED, MENU_CONT_NAV_MODE},
      {Casting_Rings, Nav, M_SLIDER, DBID_SNCR, M_ADVANCED, MENU_CASTING_RINGS},
      {North_Up_Indicator, Chart_Tab, M_SELECTION_BOX, DBID_SNUP, M_ADVANCED, MENU_NORTH_UP_INDICATOR},
      {View_Orientation, Chart_Tab, M_SELECTION_BOX, DBID_SCUV, M_BASIC, MENU_CHART_ORIENTATION},
      {North_Reference, Chart_Tab, M_SELECTION_BOX, DBID_SUHD, M_ADVANCED, MENU_NORTH_REFERENCE},
      {Trackpoint_Interval, Nav, M_SELECTION_BOX, DBID_SNTI, M_ADVANCED, MENU_TRACKPOINT_INTERVAL},
      {Track_Min_Distance, Nav, M_SLIDER, DBID_SNTD, M_ADVANCED, MENU_TRACK_MIN_DISTANCE},
      {Waypoint_Proximity_Flags, Nav, M_SELECTION_BOX, DBID_SNWP, M_ADVANCED, MENU_WAYPOINT_PROXIMITY},
      {Waypoint_Decluttering, Nav, M_SELECTION_BOX, DBID_SNWD, M_ADVANCED, MENU_WAYPOINT_DECLUTTERING},
  };
  // Tabbed registrations only; the hot and per-view items arrive with a null tab.
  std::vector<const MenuReq*> main;
  for (const MenuReq& r : menus)
    if (r.cmd == CMD_ID_REGISTER_MENU_ITEM && r.tab != nullptr) main.push_back(&r);
  // An assertion, so indexing main below stays in range.
  ASSERT_EQ(main.size(), std::size(items));
  for (size_t i = 0; i < main.size(); ++i) {
    const Item& want = items[i];
    const MenuReq& got = *main[i];
    SCOPED_TRACE(want.name[0]);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.tab, want.tab);
    EXPECT_EQ(got.control, want.control);
    EXPECT_EQ(got.fcid, want.fcid);
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.priority, want.priority);
  }
  // Values and limits of a few.
  const MenuReq& zone = *main[4];
  // Thirty-five time-zone choices, from -660 at index 0 through 345 at 21 to 840 at 34, read as
  // signed.
  ASSERT_EQ(zone.nChoices, 35u);
  EXPECT_EQ(static_cast<S32>(zone.values[0]), -660);
  EXPECT_EQ(static_cast<S32>(zone.values[21]), 345);
  EXPECT_EQ(static_cast<S32>(zone.values[34]), 840);
  // The time format's first value is 3, the same as DBID_SITF's default.
  EXPECT_EQ(main[6]->values[0], 3u);
  EXPECT_EQ(main[8]->values[2], 7u);
  EXPECT_EQ(main[15]->nChoices, 4u);
  const MenuReq& offCourse = *main[9];
  EXPECT_EQ(offCourse.left, Off);
  // The slider's limits form an array: entry 0 carries metres, entry 1 a maximum of 3000 in steps
  // of 25.
  EXPECT_EQ(offCourse.limits[0].Units, U_METRES);
  EXPECT_EQ(offCourse.limits[1].fMaximum, 3000.0f);
  EXPECT_EQ(offCourse.limits[1].fIncrement, 25.0f);
  EXPECT_EQ(main[3]->limits[0].Units, U_KPH);
  EXPECT_EQ(main[3]->limits[3].fMaximum, 10.0f);

  // The tab once, the hot items on the 12 chart panes, "Mark" for every view.
  int nTabs = 0, nExpress = 0, nGoTo = 0, nClear = 0, nSave = 0, nMark = 0, nBirdsEyeZoom = 0, nChartZoom = 0;
  int nCursorTo = 0;
  for (const MenuReq& r : menus) {
    if (r.cmd == CMD_ID_REGISTER_MENU_TAB) {
      ++nTabs;
      EXPECT_EQ(r.name, Nav);
      EXPECT_EQ(r.icon, &Navtab_icon);
    }
    nExpress += r.cmd == CMD_ID_REGISTER_HOT_MENU;
    // Only untabbed item registrations are counted from here on.
    if (r.cmd != CMD_ID_REGISTER_MENU_ITEM || r.tab != nullptr) continue;
    nGoTo += r.name == GoTo_ && r.icon == &Goto_icon;
    nClear += r.name == Clear_Current_Track && r.confirm;
    nSave += r.name == Save_Current_Track && r.confirm;
    nCursorTo += r.name == Cursor_to_Waypoint;
    if (r.name == Mark) {
      ++nMark;
      EXPECT_EQ(r.view, USED_BY_ALL);
    }
    // Zoom items on the birds-eye full view or the left pane of the two birds-eye combinations use
    // DBID_SNBS, three in all; the other nine use DBID_SNCS.
    if (r.name == Zoom) {
      const bool bBirdsEye =
          r.view == BIRDS_EYE_VIEW_PRIORITY || ((r.view == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
                                                 r.view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
                                                r.split == SPLIT_LEFT_WINDOW);
      EXPECT_EQ(r.fcid, bBirdsEye ? DBID_SNBS : DBID_SNCS) << r.view << " " << r.split;
      (bBirdsEye ? nBirdsEyeZoom : nChartZoom)++;
    }
  }
  EXPECT_EQ(nTabs, 1);
  EXPECT_EQ(nExpress, 12);
  EXPECT_EQ(nGoTo, 12);
  EXPECT_EQ(nClear, 12);
  EXPECT_EQ(nSave, 12);
  EXPECT_EQ(nMark, 1);
  EXPECT_EQ(nBirdsEyeZoom, 3);
  EXPECT_EQ(nChartZoom, 9);
  EXPECT_EQ(nCursorTo, 0) << "no waypoint stored";

  // The data-box choices, then semaphore 111.
  EXPECT_TRUE(pending(SEMA_INFOBOX_UPDATE));
  void* pfn = nullptr;
  DB_ATTRIBUTES a{};
  // DBID_QDTG now holds a D_POINTER to the render function.
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(DBID_QDTG, &pfn, nullptr, &a));
  EXPECT_EQ(a.DataType, D_POINTER) << "the renderer replaced the distance to go";
  EXPECT_EQ(pfn, reinterpret_cast<void*>(&IBRF_vRenderDistanceToGoOverTimeToGoInfoBox));
  // The data-box entries hold the ids of other entries as their values.
  EXPECT_EQ(u32(DBID_BHDG), DBID_IHDG);
  EXPECT_EQ(u32(DBID_QVMG), DBID_IVMG);
  EXPECT_EQ(s32(DBID_ITTG), -1);

  // The chart layers outside ice mode.
  const std::vector<LayerReq> layers = Layers();
  struct Layer {
    LAYER_ID layer;
    LAYER_ID where;
    SPLIT_WINDOW_TYPE pane;
    FOURCHARID control, split;
    U32 user;
    BOOLEAN def;
    DRAW_FUNCTION* pfn;
  };
  // In arrival order, compared index by index as for the menu items.
  const Layer want[] = {
      {CHART_VIEW_PRIORITY, USED_BY_NONE, SPLIT_FULL_WINDOW, DBID_SVNA, 0, 0, TRUE, T_CHART_vDrawChartView},
      {BIRDS_EYE_VIEW_PRIORITY, USED_BY_NONE, SPLIT_FULL_WINDOW, DBID_SVHI, 0, 0, TRUE,
       T_CHART_vDrawHighwayView},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, USED_BY_NONE, SPLIT_LEFT_WINDOW, DBID_SVCB, DBID_SZCB, 0, TRUE,
       T_CHART_vDrawHighwayView},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, USED_BY_NONE, SPLIT_RIGHT_WINDOW, DBID_SVCB, DBID_SZCB, 0, TRUE,
       T_CHART_vDrawChartView},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, USED_BY_NONE, SPLIT_LEFT_WINDOW, DBID_SVI2, DBID_SZI2,
       0, FALSE, T_CHART_vDrawHighwayView},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, USED_BY_NONE, SPLIT_RIGHT_WINDOW, DBID_SVI2, DBID_SZI2,
       0, FALSE, T_CHART_vDrawChartView},
      {INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY,
       SPLIT_FULL_WINDOW, 0, 0, 0, TRUE, T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView},
      {CHART_INSTRUMENT_VIEW_PRIORITY, USED_BY_NONE, SPLIT_FULL_WINDOW, DBID_SVIC, 0, 0, FALSE,
       T_CHART_vDrawChartView},
      {INFO_CHART_INSTRUMENT_LAYER, CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 0, 0, TRUE,
       T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView},
      {INFO_CHART_LAYER, CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 0, 0, TRUE,
       T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView},
      {INFO_CHART_2D_LAYER, CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 0, 0x333333, TRUE,
       T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView},
      {INFO_BIRDS_EYE_LAYER, BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 0, 0, TRUE,
       T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews},
      {INFO_CHART_BIRDS_EYE_LAYER, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0, 0, 0, TRUE,
       T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView},
      {INFO_CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_LAYER, CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY,
       SPLIT_FULL_WINDOW, 0, 0, 0x333333, TRUE, T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView},
  };
  // Removals are left out; only registrations are compared with the table.
  std::vector<LayerReq> reg;
  for (const LayerReq& r : layers)
    if (r.reg) reg.push_back(r);
  ASSERT_EQ(reg.size(), std::size(want));
  for (size_t i = 0; i < reg.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "layer " << want[i].layer << " pane " << want[i].pane);
    EXPECT_EQ(reg[i].layer, want[i].layer);
    EXPECT_EQ(reg[i].where, want[i].where);
    EXPECT_EQ(reg[i].pane, want[i].pane);
    EXPECT_EQ(reg[i].control, want[i].control);
    EXPECT_EQ(reg[i].splitControl, want[i].split);
    EXPECT_EQ(reg[i].user, want[i].user);
    EXPECT_EQ(reg[i].def, want[i].def);
    EXPECT_EQ(reg[i].pfn, want[i].pfn);
  }

  // A second detection repeats the registrations, but not the tab, and the
  // one-second update is started once.
  Gps();
  // Counted over a fresh drain, so only the second detection's requests.
  int nTabsAgain = 0, nItemsAgain = 0;
  for (const MenuReq& r : Menus()) {
    nTabsAgain += r.cmd == CMD_ID_REGISTER_MENU_TAB;
    nItemsAgain += r.cmd == CMD_ID_REGISTER_MENU_ITEM && r.tab != nullptr;
  }
  EXPECT_EQ(nTabsAgain, 0);
  EXPECT_EQ(nItemsAgain, static_cast<int>(std::size(items)));
  // One start of the update timer over two detections.
  EXPECT_EQ(T_NAV_sGetActions().u32UpdateTimerStarts, 1u);
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return T_NAV_sGetActions().u32UpdateTimer >= 1; }, kWaitMs))
      << "the one-second update runs";

  // The first waypoint created offers "Cursor To Waypoint" on the 9 2-D
  // chart panes, and the last waypoint's list on the 12.
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  WAYPOINT w{};
  w.u8Status = T_NAV_SLOT_WAYPOINT;
  w.u32DateTime = 5;
  std::snprintf(w.sName, sizeof w.sName, "FIRST");
  ASSERT_NE(T_NAV_nAddWaypoint(&w, FALSE), 0xFFFF);
  // The add is made on the test's thread; the barrier lets the task handle what followed from it.
  Barrier();
  int nCursorToAfter = 0, nLastWaypoint = 0;
  for (const MenuReq& r : Menus()) {
    if (r.cmd != CMD_ID_REGISTER_MENU_ITEM) continue;
    if (r.name == Cursor_to_Waypoint) {
      ++nCursorToAfter;
      // Each Cursor To item lies on a view and pane that the chart-cursor predicate accepts; the
      // NavViews cases list them.
      EXPECT_TRUE(T_NAV_bIsMyChartCursorView(LAYER_ID(r.view), SPLIT_WINDOW_TYPE(r.split)));
      EXPECT_EQ(r.level, M_ADVANCED);
    }
    // The last-waypoint action list with its 5 choices, counted on every pane.
    nLastWaypoint += r.name == Waypoint_MRC && r.control == M_ACTION_LIST && r.nChoices == 5;
  }
  EXPECT_EQ(nCursorToAfter, 9);
  EXPECT_EQ(nLastWaypoint, 12);
  EXPECT_GE(T_NAV_GROUP_u32NewDataForTest(), 1u);
}

TEST_F(NavTask, IceModeOffersTheIceChartViews) {
  // Ice mode is set before the start, so the first detection registers the ice views.
  H_DATABASE_bUpdateEverythingU32(DBID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  // Drains the start-up registrations.
  Layers();
  Gps();
  const std::vector<LayerReq> layers = Layers();
  // One ice chart registration, switched by DBID_SV17 and drawn by the chart view.
  const std::vector<LayerReq> ice = Registered(layers, CHART_ICE_VIEW_PRIORITY);
  ASSERT_EQ(ice.size(), 1u);
  EXPECT_EQ(ice[0].control, DBID_SV17);
  EXPECT_EQ(ice[0].pfn, T_CHART_vDrawChartView);
  // None of the views and info layers registered outside ice mode appear.
  for (LAYER_ID l :
       {CHART_VIEW_PRIORITY, CHART_INSTRUMENT_VIEW_PRIORITY, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY,
        CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, BIRDS_EYE_VIEW_PRIORITY,
        INFO_CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_LAYER, INFO_BIRDS_EYE_LAYER, INFO_CHART_BIRDS_EYE_LAYER,
        INFO_CHART_INSTRUMENT_LAYER, INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER}) {
    EXPECT_TRUE(Registered(layers, l).empty()) << l;
  }
  struct Box {
    LAYER_ID layer, where;
  };
  // The info layers are now registered over the ice views.
  for (const Box& b : {Box{INFO_CHART_LAYER, CHART_ICE_VIEW_PRIORITY},
                       Box{INFO_CHART_2D_LAYER, CHART_PLUS_2D_ICE_VIEW_PRIORITY},
                       Box{INFO_CHART_FLASHER_LAYER, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY}}) {
    const std::vector<LayerReq> r = Registered(layers, b.layer);
    ASSERT_EQ(r.size(), 1u) << b.layer;
    EXPECT_EQ(r[0].where, b.where);
  }
}

// A change of ice mode while running restores the defaults at P_NORMAL, sets
// the ice waypoint icon and asks for a save.
TEST_F(NavTask, IceModeChangeRestoresTheDefaults) {
  H_DATABASE_bUpdateEverythingU32(DBID_SMDL, kModelInternational, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SICE, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  // Changed through the value update, so the change is seen while running.
  H_DATABASE_bUpdateValueFloat(DBID_SNAO, 400.0f, P_NORMAL);
  // Cleared so that the check after the change shows the save was asked for.
  L_SEMA_SetPending(SEMA_NVRAM_UPDATE);
  H_DATABASE_bUpdateValueU32(DBID_SICE, TRUE, P_NORMAL);
  // Barrier then waits until the task has handled what was queued before it, including the ice
  // change.
  Barrier();
  // The stored 400 is replaced by the international default of 100 m.
  EXPECT_NEAR(f32(DBID_SNAO), 100.0f, 1e-3);
  EXPECT_EQ(u32(DBID_SWDI), 82u);
  EXPECT_TRUE(pending(SEMA_NVRAM_UPDATE));
  EXPECT_EQ(u32(DBID_SVCO), TRUE) << "the ice defaults";
  H_DATABASE_bUpdateValueU32(DBID_SICE, FALSE, P_NORMAL);
  Barrier();
  // Turning ice mode off sets the icon entry back to 0.
  EXPECT_EQ(u32(DBID_SWDI), 0u);
}

// --- combination views -------------------------------------------------------------------

TEST_F(NavTask, SonarOnOffRegistersTheCombinationViewsOnce) {
  struct Case {
    BOOLEAN ice;
    std::vector<std::pair<LAYER_ID, FOURCHARID>> views;  // view and its control
  };
  // Outside ice mode one combination view; in ice mode two, each with its own control entry.
  const Case cases[] = {
      {FALSE, {{CHART_PLUS_2D_VIEW_PRIORITY, DBID_SVCO}}},
      {TRUE,
       {{CHART_PLUS_2D_ICE_VIEW_PRIORITY, DBID_SV19}, {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, DBID_SV18}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ice " << int(c.ice));
    H_DATABASE_bUpdateEverythingU32(DBID_SICE, c.ice, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // The first case starts the task; the second reuses it, so only the ice change is waited for.
    if (c.ice == FALSE) {
      Start();
    } else {
      Barrier();
    }
    Gps();
    // Drains what the detection registered, so only the sonar's registrations remain.
    Layers();
    // Two changes, the status and the enable flag, each of which may reach the task; the assertion
    // below expects a single registration per pane.
    H_DATABASE_bUpdateEverythingU32(DBID_SSTS, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SSEN, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    Barrier();
    std::vector<LayerReq> layers = Layers();
    for (const auto& [view, control] : c.views) {
      const std::vector<LayerReq> r = Registered(layers, view);
      ASSERT_EQ(r.size(), 2u) << view << ": both panes, once for two notices";
      EXPECT_EQ(r[0].pane, SPLIT_LEFT_WINDOW);
      EXPECT_EQ(r[1].pane, SPLIT_RIGHT_WINDOW);
      EXPECT_EQ(r[1].pfn, T_CHART_vDrawChartView);
      // The flasher pane's draw function is not checked.
      if (view != CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY) {
        EXPECT_EQ(r[0].pfn, T_N_HISTORY_vDrawSonarSplit);
      }
      EXPECT_EQ(r[0].control, control);
      // The flasher ice view uses DBID_SZGZ as its split control, the others DBID_SZCO.
      EXPECT_EQ(r[0].splitControl, view == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY ? DBID_SZGZ : DBID_SZCO);
      EXPECT_EQ(r[0].where, USED_BY_NONE);
    }
    // Sonar off: the panes go.
    H_DATABASE_bUpdateValueU32(DBID_SSEN, FALSE, P_NORMAL);
    Barrier();
    layers = Layers();
    int nRemoved = 0;
    for (const LayerReq& r : layers) nRemoved += !r.reg;
    // Counted over every removal, not per view: four outside ice mode, six in it.
    EXPECT_EQ(nRemoved, c.ice ? 6 : 4);
  }
  // The demonstration setting without a detected transducer changes nothing.
  H_DATABASE_bUpdateEverythingU32(DBID_SDEN, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(DBID_SSEN, TRUE, P_NORMAL);
  Barrier();
  EXPECT_TRUE(Layers().empty());
  // Once DBID_ITXD is written, a status change brings the registrations back.
  H_DATABASE_bUpdateEverythingS32(DBID_ITXD, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(DBID_SSTS, 3, P_NORMAL);
  Barrier();
  EXPECT_FALSE(Layers().empty()) << "with a transducer it goes on";
}

// --- keys ---------------------------------------------------------------------------------

TEST_F(NavTask, ExitDeactivatesTheCursorOrRefuses) {
  Start();
  for (BOOLEAN bActive : {TRUE, FALSE}) {
    SCOPED_TRACE(int(bActive));
    // The cursor is active in the first pass and inactive in the second.
    H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, bActive, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Drains earlier keyboard mail so only this key's unregistration is counted.
    KeyUnregistrations();
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    Key(KEY_EXIT, KEY_DOWN, 1, CURSOR_UP);
    // A good click only when the cursor was active, a bad one otherwise.
    EXPECT_EQ(pending(SEMA_KEYCLICK_GOOD), bActive != FALSE);
    EXPECT_EQ(pending(SEMA_KEYCLICK_BAD), bActive == FALSE);
    // The cursor is off after the key in either pass.
    EXPECT_EQ(u32(DBID_ICAC), U32{FALSE});
    const std::vector<U32> keys = KeyUnregistrations();
    // KEY_EXIT is handed back once, and only when the cursor was active.
    EXPECT_EQ(keys.size(), bActive ? 1u : 0u);
    if (!keys.empty()) {
      EXPECT_EQ(keys[0], KEY_EXIT);
    }
  }
  // Any other key is refused.
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  // With the cursor off, a key other than exit gets the bad click.
  Key(KEY_VIEW, KEY_DOWN, 1, CURSOR_UP);
  EXPECT_TRUE(pending(SEMA_KEYCLICK_BAD));
}

// A cursor press moves the cursor at once; its release snaps 600 ms later
// with the release's direction, count and state.
// On the test clock, so that the pause is measured on the task's own clock.
class NavTaskOnTestClock : public NavTask {
  // The test clock starts before the base SetUp, so the database, the mailboxes and the task all
  // use it from the start.
  void SetUp() override {
    L_TCLOCK_vStart();
    NavTask::SetUp();
  }
};

TEST_F(NavTaskOnTestClock, CursorReleaseSnapsAfterItsPause) {
  Start();
  T_NAV_vClearActions();
  // The press is handled at once, with its own direction, count and state.
  Key(KEY_CURSOR, KEY_DOWN, 3, CURSOR_EAST);
  T_NAV_ACTIONS a = T_NAV_sGetActions();
  EXPECT_EQ(a.u32HandleCursor, 1u);
  EXPECT_EQ(a.eCursor, CURSOR_EAST);
  EXPECT_EQ(a.u32CursorCount, 3u);
  EXPECT_EQ(a.eCursorState, KEY_DOWN);
  // Read before the release is mailed, so the measured pause cannot be shorter than the real one.
  const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  Key(KEY_CURSOR, KEY_UP, 0, CURSOR_UP);
  // The second handling is the snap.
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_NAV_sGetActions().u32HandleCursor == 2; }, kWaitMs));
  // 590 leaves 10 ms of slack under the 600 ms pause.
  EXPECT_GE(L_CLOCK_qwGetTimeInMillis() - u64Start, 590U);
  a = T_NAV_sGetActions();
  // The snap carries the release's direction, count and state, not the press's east and 3.
  EXPECT_EQ(a.eCursor, CURSOR_UP);
  EXPECT_EQ(a.u32CursorCount, 0u);
  EXPECT_EQ(a.eCursorState, KEY_UP);
}

// A press within the pause after a release cancels the snap: the cursor
// moves for the two presses alone. The release of the held key snaps once;
// a release with no press before it snaps nothing.
TEST_F(NavTask, CursorPressWithinThePauseCancelsTheSnap) {
  // Longer than the pause with room for a slow timer: what has not come by
  // then would be a snap at the wrong time.
  constexpr int kNoSnapMs = 2000;
  // The number of cursor handlings so far.
  auto calls = [] { return T_NAV_sGetActions().u32HandleCursor; };
  Start();
  T_NAV_vClearActions();
  Key(KEY_CURSOR, KEY_DOWN, 1, CURSOR_EAST);
  // The release and the next press mailed together reach the task within
  // microseconds of each other, far inside the pause.
  MailKey(KEY_CURSOR, KEY_UP, 0, CURSOR_UP);
  MailKey(KEY_CURSOR, KEY_DOWN, 2, CURSOR_WEST);
  Barrier();
  // Two handlings, one per press; the release between them added none.
  ASSERT_EQ(calls(), 2u);
  EXPECT_EQ(T_NAV_sGetActions().eCursor, CURSOR_WEST);
  // Waits the full 2 s for a third handling that must not come.
  EXPECT_FALSE(SUPPORT_bWaitUntil([&] { return calls() > 2; }, kNoSnapMs)) << "the snap was cancelled";
  // The held press still stands.
  EXPECT_EQ(T_NAV_sGetActions().eCursorState, KEY_DOWN);
  Key(KEY_CURSOR, KEY_UP, 0, CURSOR_SOUTH);
  // The held key's release snaps after the pause.
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return calls() == 3; }, kWaitMs)) << "the held key's release snaps";
  EXPECT_EQ(T_NAV_sGetActions().eCursor, CURSOR_SOUTH);
  EXPECT_EQ(T_NAV_sGetActions().eCursorState, KEY_UP);
  // A second release with no press before it.
  Key(KEY_CURSOR, KEY_UP, 0, CURSOR_SOUTH);
  EXPECT_FALSE(SUPPORT_bWaitUntil([&] { return calls() > 3; }, kNoSnapMs)) << "a release without a press";
}

// --- the busy notice and the view changes --------------------------------------------------

TEST_F(NavTask, BusyNoticeComesAndGoes) {
  Start();
  // Drains the start-up registrations.
  Layers();
  EXPECT_FALSE(T_NAV_bIsBusyNotice());
  // Called on the test's thread; Layers finds its mail at once, with no barrier.
  T_NAV_vStartBusy();
  EXPECT_TRUE(T_NAV_bIsBusyNotice());
  std::vector<LayerReq> layers = Layers();
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_TRUE(layers[0].reg);
  EXPECT_EQ(layers[0].layer, NOTE_LAYER);
  EXPECT_EQ(layers[0].where, USED_BY_ALL);
  EXPECT_EQ(layers[0].pfn, T_NAV_vBusyNoticeDisplay);
  T_NAV_vStopBusy();
  EXPECT_FALSE(T_NAV_bIsBusyNotice());
  layers = Layers();
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_FALSE(layers[0].reg);
  EXPECT_EQ(layers[0].layer, NOTE_LAYER);
}

// A change of view or pane hands the cursor keys on and puts the cursor off.
TEST_F(NavTask, ViewChangesResetTheCursor) {
  // Chart view, full window, written before the start so the change below is a change.
  H_DATABASE_bUpdateEverythingS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_CVAS, SPLIT_FULL_WINDOW, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  // Zeroes the key-registration counter.
  T_NAV_vClearActions();
  H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // Changed through the value update, like the view below.
  H_DATABASE_bUpdateValueFloat(DBID_OMLC, 5.0f, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_PLUS_2D_VIEW_PRIORITY, P_NORMAL);
  Barrier();
  T_NAV_ACTIONS a = T_NAV_sGetActions();
  // One key registration, for the new view with the split unknown.
  EXPECT_EQ(a.u32KeyRegistration, 1u);
  EXPECT_EQ(a.eKeyView, CHART_PLUS_2D_VIEW_PRIORITY);
  EXPECT_EQ(a.eKeySplit, UNKNOWN_SPLIT);
  // The view change turns the cursor off and resets DBID_ICWP and DBID_OMLC.
  EXPECT_EQ(u32(DBID_ICAC), U32{FALSE});
  EXPECT_EQ(u32(DBID_ICWP), 0xFFFFu);
  EXPECT_EQ(f32(DBID_OMLC), -380.0f);
  // A pane change gives a second registration, now with the view unknown and the new pane.
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_RIGHT_WINDOW, P_NORMAL);
  Barrier();
  a = T_NAV_sGetActions();
  EXPECT_EQ(a.u32KeyRegistration, 2u);
  EXPECT_EQ(a.eKeyView, UNKNOWN_VIEW);
  EXPECT_EQ(a.eKeySplit, SPLIT_RIGHT_WINDOW);
}

// A drift alarm needs a position: with one, its centre is taken; without,
// the error note.
TEST_F(NavTask, DriftAlarmTakesTheCentreOrSaysAFixIsNeeded) {
  Start();
  // Clears the alarm's error record so the count starts at zero.
  T_NAV_ALARM_vClearForTest();
  // An alarm distance with no position written.
  H_DATABASE_bUpdateValueFloat(DBID_CNDA, 50.0f, P_NORMAL);
  Barrier();
  U32 u32Errors = 0;
  EXPECT_STREQ(T_NAV_ALARM_pLastError(&u32Errors), "GPS Fix required for this operation");
  EXPECT_EQ(u32Errors, 1u);
  // A position with its lat and lon kinds, then a new alarm distance.
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 5591388, P_NORMAL, D_POSITION_LAT_MM, nullptr, 4);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, -10019148, P_NORMAL, D_POSITION_LON_MM, nullptr, 4);
  H_DATABASE_bUpdateValueFloat(DBID_CNDA, 60.0f, P_NORMAL);
  Barrier();
  // The alarm centre takes the position.
  EXPECT_EQ(s32(DBID_IDLT), 5591388);
  EXPECT_EQ(s32(DBID_IDLN), -10019148);
  T_NAV_ALARM_pLastError(&u32Errors);
  // Still one error: the second alarm added none.
  EXPECT_EQ(u32Errors, 1u);
}

// After the shutdown the task answers and does nothing more.
TEST_F(NavTask, IdleAfterShutdown) {
  Start();
  // Shutdown first; everything after must change nothing.
  Mail(CMD_ID_SHUTDOWN);
  H_DATABASE_bUpdateValueFloat(DBID_SNAO, 400.0f, P_NORMAL);
  Mail(CMD_ID_RESET_POS);
  // The reset was ignored: the 400 written after the shutdown stands.
  EXPECT_EQ(f32(DBID_SNAO), 400.0f);
  // Drains earlier menu mail.
  Menus();
  L_SEMA_Signal(SEMA_GPS_DETECTED);
  // The barrier is still acknowledged, so the task answers mail.
  Barrier();
  EXPECT_TRUE(Menus().empty());
  // No detection was handled during the whole test.
  EXPECT_EQ(T_NAV_sGetActions().u32GpsRegistrations, 0u);
}

}  // namespace

// The view predicates, over every view and pane that matters.
TEST(NavViews, PredicatesOverViewsAndPanes) {
  // Only the database; the task is not started here.
  DB_SUPPORT_vSetUp();
  struct Case {
    LAYER_ID view;
    SPLIT_WINDOW_TYPE split;
    bool my, chartCursor, chartMain, birdsEyeCursor;
  };
  const Case cases[] = {
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, true, false, false},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, false, false, false, false},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, false, false, false},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, true, true, false},
      {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, true, true, false},
      {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, true, true, false},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, false, false, true},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, true, true, false},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, false, false, true},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, true, true, false},
      {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, false, false, true},
      {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, true, true, false},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, false, false, false},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, true, true, false},
      {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, false, false, false},
      {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, true, true, false},
      {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false, false, false, false},
  };
  // Each predicate is checked against its flag for every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.split);
    EXPECT_EQ(T_NAV_bIsMyView(c.view, c.split) != FALSE, c.my);
    EXPECT_EQ(T_NAV_bIsMyChartCursorView(c.view, c.split) != FALSE, c.chartCursor);
    EXPECT_EQ(T_NAV_bIsMyChartMainView(c.view, c.split) != FALSE, c.chartMain);
    EXPECT_EQ(T_NAV_bIsMyBirdsEyeCursorView(c.view, c.split) != FALSE, c.birdsEyeCursor);
    // -3 stands for the current view and pane.
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.split, P_HIGHEST);
    EXPECT_EQ(T_NAV_bIsMyView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE, c.my);
    EXPECT_EQ(T_NAV_bIsMyChartMainView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE, c.chartMain);
    // A given view with an unknown split takes the current pane.
    EXPECT_EQ(T_NAV_bIsMyChartCursorView(c.view, UNKNOWN_SPLIT) != FALSE, c.chartCursor);
  }
  // The queries of the navigation state.
  EXPECT_FALSE(T_NAV_bIsMOBInProgress());
  EXPECT_EQ(T_NAV_u16GetMOBWaypoint(), 0xFFFF);
  EXPECT_FALSE(T_NAV_bIsAISAvailable());
  // The two pairs differ only in the first float.
  const float a[2] = {1.0f, 5.0f}, b[2] = {2.0f, 5.0f};
  // Boat sort puts a first, and swapping the arguments flips the sign.
  EXPECT_EQ(T_NAV_iProximitySortBoat(a, b), -1);
  EXPECT_EQ(T_NAV_iProximitySortBoat(b, a), 1);
  // Centre sort finds the two equal.
  EXPECT_EQ(T_NAV_iProximitySortCenter(a, b), 0);
}

}  // namespace test_nav_task
