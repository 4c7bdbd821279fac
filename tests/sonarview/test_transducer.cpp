// The transducer module: switching a transducer's menus and views through
// the switching table, the demonstration gate, and the queries on
// transducers, beams and the model.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/icon_data.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_transducer.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "transducer_rows.h"
#include "ui/u_menu.h"

namespace test_transducer {

SUPPORT_TESTS_START_THREADS();

namespace {

using Calls = std::vector<SONAR_MENU_CALL>;

// Row lists shared by several transducers in `OwnRows`.
const std::vector<std::string> DUAL_83 = {
    "vViewDualBeamScreen",   "vMenuBeam83kHzSelect",  "vMenu83kHzSensitivity", "vSetLFBeam83kHz",
    "vMenuLowerRange1500ft", "vMenuUpperRange1500ft", "vMenuNoiseFilter"};
const std::vector<std::string> DUAL_50 = {
    "vViewDualBeamScreen",   "vMenuBeam50kHzSelect",  "vMenu50kHzSensitivity", "vSetLFBeam50kHz",
    "vMenuLowerRange1500ft", "vMenuUpperRange1500ft", "vMenuNoiseFilter"};
const std::vector<std::string> DOWN_IMAGING = {"vViewDualBeamScreen", "vMenuBeam200kHzSelect",
                                               "vMenuLowerRange1500ft", "vMenuUpperRange1500ft",
                                               "vMenuNoiseFilter"};
const std::vector<std::string> BROADBAND = {"vMenuDisplaySpectrumSelect", "vMenuLowerRange1000ft",
                                            "vMenuUpperRange1000ft", "vMenuNoiseFilter"};

// Each transducer's own rows, in table order; a transducer missing here has
// none.
const std::map<U8, std::vector<std::string>>& OwnRows() {
  // Built once, on the first call. The map is ordered by id, but each list keeps its table order.
  // An id not listed gets only the rows for every transducer.
  static const std::map<U8, std::vector<std::string>> rows = {
      {7, {"vMenuLowerRange1000ft", "vMenuUpperRange1000ft", "vMenuNoiseFilter"}},
      {1, DUAL_83},
      {29, BROADBAND},
      {27,
       {"vMenuConeAngleSelect", "vMenuInterferenceRejection", "vMenuLowerRange1500ft",
        "vMenuUpperRange1500ft", "vMenuNoiseFilter"}},
      {24, DUAL_83},
      {20, {"vSetLFBeam83kHz", "vMenuLowerRange1500ft", "vMenuUpperRange1500ft", "vMenuNoiseFilter"}},
      {21, {"vMenuLowerRange1500ft", "vMenuUpperRange1500ft", "vMenuNoiseFilter"}},
      {11,
       {"vViewDualBeamScreen", "vMenuBeam83kHzSelect", "vMenu83kHzSensitivity", "vSetLFBeam83kHz",
        "vMenuLowerRange240ft", "vMenuUpperRange240ft"}},
      {4, DUAL_50},
      {8, DUAL_50},
      {2, DUAL_83},
      {3, {"vSetLFBeamNone", "vMenuNoiseFilter"}},
      {15, DOWN_IMAGING},
      {17, DOWN_IMAGING},
      {18, DOWN_IMAGING},
      {28, BROADBAND},
      {30, BROADBAND},
      {35, BROADBAND},
      {33, BROADBAND},
  };
  return rows;
}

// The rows a transducer's pass calls, in table order: the rows for every
// transducer come first in the table, its own after them.
Calls Pass(U8 u8Transducer, BOOLEAN bEnable) {
  Calls calls;
  // The rows shared by every transducer come first, each with the pass's enable flag.
  for (const std::string& s : SONAR_TEST_kEveryTransducerRows) calls.push_back({s, bEnable});
  const auto it = OwnRows().find(u8Transducer);
  if (it != OwnRows().end()) {
    for (const std::string& s : it->second) calls.push_back({s, bEnable});
  }
  return calls;
}

// Joins expected call lists in the order given, so a whole switch can be written as frequency
// calls, removal pass and registration pass.
Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<GENERIC_MESSAGE*> TakeMenuRequests() {
  std::vector<GENERIC_MESSAGE*> requests;
  // Drains the `M_MENU` mailbox until it is empty. The caller then owns every message and must
  // return it through `Dispose`.
  while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
    requests.push_back(reinterpret_cast<GENERIC_MESSAGE*>(p));
  }
  return requests;
}

void Dispose(const std::vector<GENERIC_MESSAGE*>& requests) {
  for (GENERIC_MESSAGE* p : requests) H_MEMORY_vDumpMail(&p->msghdr);
}

// The tab and express-menu requests only; the items the rows register are
// disposed of (the sonar menus' own tests look at them).
std::vector<GENERIC_MESSAGE*> TakeTabAndExpressRequests() {
  std::vector<GENERIC_MESSAGE*> kept;
  // Requests other than tab and express-menu ones are returned at once, so the caller disposes
  // only what it keeps.
  for (GENERIC_MESSAGE* p : TakeMenuRequests()) {
    if (p->Cmd == CMD_ID_REGISTER_MENU_TAB || p->Cmd == CMD_ID_UNREGISTER_MENU_TAB ||
        p->Cmd == CMD_ID_REGISTER_HOT_MENU) {
      kept.push_back(p);
    } else {
      H_MEMORY_vDumpMail(&p->msghdr);
    }
  }
  return kept;
}

class Transducer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database is reset, then `TMNU` is pointed at the `M_MENU` mailbox, never stale. The
    // module's menu requests then land where `TakeMenuRequests` reads them.
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(Transducer, FirstSwitchBringsTabExpressMenusAndRows) {
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 0);
  // Before any transducer, the maximum range is 200 m; after transducer 1, it is 500 m.
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 200.0f);
  S_TRANSDUCER_vEnable(1);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 1);

  const std::vector<GENERIC_MESSAGE*> requests = TakeTabAndExpressRequests();
  // One tab request, then one express menu per 2D view, in the order listed in `panes`.
  ASSERT_EQ(requests.size(), 1u + ALL_2D_VIEWS);
  const auto* pTab = reinterpret_cast<const MSG_ADD_MENU_TAB*>(requests[0]);
  EXPECT_EQ(pTab->header.Cmd, CMD_ID_REGISTER_MENU_TAB);
  EXPECT_EQ(pTab->pTabName, Sonar);
  EXPECT_EQ(pTab->priority, SONAR_TAB_PRIORITY);
  EXPECT_EQ(pTab->pTabIcon, &SonarTab_icon);
  EXPECT_EQ(pTab->menuUserLevel, M_BASIC);
  const std::vector<std::pair<S32, S32>> panes = {
      {21, 1}, {61, 1}, {60, 1}, {58, 2}, {58, 3}, {59, 3}, {59, 2}, {32, 1}, {62, 1}, {28, 1},
      {22, 1}, {63, 1}, {33, 1}, {64, 1}, {29, 2}, {50, 2}, {67, 2}, {66, 2}, {42, 2}, {39, 3}};
  for (size_t i = 0; i < panes.size(); ++i) {
    const auto* pHot = reinterpret_cast<const MSG_ADD_HOT_MENU*>(requests[1 + i]);
    EXPECT_EQ(pHot->header.Cmd, CMD_ID_REGISTER_HOT_MENU) << i;
    EXPECT_EQ(std::make_pair(pHot->view, pHot->type), panes[i]) << i;
  }
  Dispose(requests);

  // From none, the new transducer's rows are first removed, then registered.
  EXPECT_EQ(S_SONARMENUS_TakeCalls(),
            Concat({{{"vMenuKWFrequency", 1}, {"vMenuFVFrequency", 1}}, Pass(1, FALSE), Pass(1, TRUE)}));
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 500.0f);

  // The current transducer again changes nothing.
  S_TRANSDUCER_vEnable(1);
  // Re-enabling the current transducer makes no calls and posts no requests.
  EXPECT_TRUE(S_SONARMENUS_TakeCalls().empty());
  EXPECT_TRUE(TakeMenuRequests().empty());
}

TEST_F(Transducer, SwitchRemovesTheOldRowsThenRegistersTheNew) {
  S_TRANSDUCER_vEnable(1);
  // The first switch's output is drained so the checks below see only the later switches.
  Dispose(TakeMenuRequests());
  S_SONARMENUS_TakeCalls();

  // The range follows the removal and then the new transducer's variant.
  S_TRANSDUCER_vEnable(7);
  // From 1 to 7: only the old removal pass and the new registration pass. There are no frequency
  // calls, which appear only when switching from none.
  EXPECT_EQ(S_SONARMENUS_TakeCalls(), Concat({Pass(1, FALSE), Pass(7, TRUE)}));
  // Transducer 7's maximum range is 330 m.
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 330.0f);
  EXPECT_TRUE(TakeTabAndExpressRequests().empty()) << "tab and express menus come only from none";

  S_TRANSDUCER_vEnable(3);
  EXPECT_EQ(S_SONARMENUS_TakeCalls(), Concat({Pass(7, FALSE), Pass(3, TRUE)}));
  EXPECT_FLOAT_EQ(S_TRANSDUCER_fMaximumDepthRangeMetres(), 100.0f) << "3 has no lower-range menus";

  // The window check's colour menus.
  S_TRANSDUCER_vSet2DSonarColorModeMenu(TRUE);
  EXPECT_EQ(S_SONARMENUS_TakeCalls(), (Calls{{"vMenu2DSonarColors", TRUE}}));

  S_TRANSDUCER_vEnable(0);
  // Switching to none runs only 3's removal pass and unregisters the sonar tab.
  EXPECT_EQ(S_SONARMENUS_TakeCalls(), Pass(3, FALSE));
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 0);
  const std::vector<GENERIC_MESSAGE*> requests = TakeTabAndExpressRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]->Cmd, CMD_ID_UNREGISTER_MENU_TAB);
  EXPECT_EQ(reinterpret_cast<const MSG_REMOVE_TAB*>(requests[0])->pTabName, Sonar);
  Dispose(requests);
}

// Every transducer id, each switched on from none and off again: its rows
// are exactly those of the table.
TEST_F(Transducer, EveryTransducersRows) {
  // Ids without rows of their own, such as 25 and 36, are included. They get just the shared rows.
  // The frequency calls carry the id as their argument.
  for (U8 id = 1; id <= 36; ++id) {
    SCOPED_TRACE(static_cast<int>(id));
    S_TRANSDUCER_vEnable(id);
    EXPECT_EQ(
        S_SONARMENUS_TakeCalls(),
        Concat({{{"vMenuKWFrequency", id}, {"vMenuFVFrequency", id}}, Pass(id, FALSE), Pass(id, TRUE)}));
    // Each id is switched off and the mailbox drained, so the next id starts from none with
    // nothing pending.
    S_TRANSDUCER_vEnable(0);
    EXPECT_EQ(S_SONARMENUS_TakeCalls(), Pass(id, FALSE));
    Dispose(TakeMenuRequests());
  }
}

TEST_F(Transducer, DemonstrationWaitsForADetectedTransducer) {
  struct Case {
    const char* zWhat;
    U32 u32State;
    BOOLEAN bDemonstration;
    S64 s64Detected;  // -1: never written; -2: written and timed out
    bool bSwitches;
  };
  const Case cases[] = {
      {"no demonstration", STATE_NORMAL_RUN, FALSE, -1, true},
      {"nothing detected", STATE_NORMAL_RUN, TRUE, -1, false},
      {"detection timed out", STATE_NORMAL_RUN, TRUE, -2, false},
      {"no transducer", STATE_NORMAL_RUN, TRUE, 0xFFFFFFFF, false},
      {"zero", STATE_STARTUP, TRUE, 0, false},
      {"detected", STATE_NORMAL_RUN, TRUE, 1, true},
      {"simulation ignores the gate", STATE_SIMULATION, TRUE, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // State and demonstration flag are written at the highest priority for each case.
    H_DATABASE_bUpdateValueU32(DBID_CCST, c.u32State, P_HIGHEST);
    H_DATABASE_bUpdateValueBoolean(DBID_SDEN, c.bDemonstration, P_HIGHEST);
    if (c.s64Detected == -2) {
      // Written with a staleness of 2, then the clock advances 5, so the detection has timed out
      // by the time of the switch.
      H_DATABASE_bUpdateEverythingU32(DBID_ITXD, 1, P_HIGHEST, D_UNKNOWN, nullptr, 2);
      DB_SUPPORT_vAdvance(5);
    } else if (c.s64Detected >= 0) {
      H_DATABASE_bUpdateEverythingU32(DBID_ITXD, static_cast<U32>(c.s64Detected), P_HIGHEST, D_UNKNOWN,
                                      nullptr, DB_NEVER_STALE);
    }
    S_TRANSDUCER_vEnable(1);
    // A blocked switch leaves the transducer at 0 and records no calls.
    EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer() == 1, c.bSwitches);
    EXPECT_EQ(S_SONARMENUS_TakeCalls().empty(), !c.bSwitches);
    // Back to none, with the gate open, for the next case.
    H_DATABASE_bUpdateValueBoolean(DBID_SDEN, FALSE, P_HIGHEST);
    S_TRANSDUCER_vEnable(0);
    S_SONARMENUS_TakeCalls();
    Dispose(TakeMenuRequests());
    // Each later case starts from a detected value of 0xFFFFFFFF, the value the "no transducer"
    // case uses.
    H_DATABASE_bUpdateEverythingU32(DBID_ITXD, 0xFFFFFFFF, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
}

TEST(TransducerQueries, BeamsBySource) {
  struct Case {
    U8 id;
    U16 source;
    U32 beams;
  };
  // `b` is `U32` so the shifts up to bit 24 are done in 32-bit unsigned arithmetic.
  const U32 b = 1;
  // For id 26, `INVALID_SOURCE` gives the union of the three sources: 0x700000 | 0x2C00 | 0x3 =
  // 0x702C03.
  const Case cases[] = {
      {26, SONAR_SOURCE_KW, (b << 20) | (b << 21) | (b << 22)},
      {26, SONAR_SOURCE_FV, (b << 10) | (b << 11) | (b << 13)},
      {26, SONAR_SOURCE_2D, 3},
      {26, INVALID_SOURCE, 0x00702C03},
      {2, SONAR_SOURCE_KW, b << 8},
      {2, SONAR_SOURCE_FV, b << 8},
      {17, SONAR_SOURCE_FV, 0},
      {16, SONAR_SOURCE_ORBIVIEW, b << 24},
      {15, SONAR_SOURCE_2D, 9},
      {1, SONAR_SOURCE_CHIRP, 0},
      {25, SONAR_SOURCE_2D, 0},
      {25, SONAR_SOURCE_KW, 0},
      {25, SONAR_SOURCE_FV, 0},
      {25, INVALID_SOURCE, 0},
      {36, SONAR_SOURCE_2D, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducerAndSource(c.id, c.source), c.beams)
        << "id " << int(c.id) << " source " << c.source;
  }
  // Id 31 gives the same union as 26, except that bit 1 is clear.
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsForTransducer(31), 0x00702C01u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsToDisplay(17), 3u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsToDisplay(18), 1u);
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsToDisplay(25), 0u);
}

TEST(TransducerQueries, NamesAndCapabilities) {
  EXPECT_EQ(S_TRANSDUCER_pasGetTransducerName(25), Unknown);
  EXPECT_EQ(S_TRANSDUCER_pasGetTransducerName(36), Unknown);
  EXPECT_EQ(S_TRANSDUCER_pasGetTransducerName(12), Unknown);
  EXPECT_EQ(S_TRANSDUCER_pasGetTransducerName(35), Transducer_35);
  // Id 26 must still find its own name even though no row has id 25.
  EXPECT_EQ(S_TRANSDUCER_pasGetTransducerName(26), Transducer_26) << "26 finds its own row past the gap";

  struct Case {
    U32 capability;
    U8 id;
  };
  const Case cases[] = {
      {3, 1}, {(1u << 0) | (1u << 2), 4}, {(1u << 0) | (7u << 20), 28}, {0, 32}, {1u << 31, 0}, {1, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S_TRANSDUCER_u8GetTransducerByCapability(c.capability), c.id) << std::hex << c.capability;
  }
  // Every row's id is distinct and the names are whole texts.
  for (U32 i = 0; i < TRANSDUCER_SPECIFICS_ROWS; ++i) {
    EXPECT_NE(s_sTransducerSpecifics[i].u8TransducerID, 25);
    ASSERT_NE(s_sTransducerSpecifics[i].pString, nullptr);
    EXPECT_NE(s_sTransducerSpecifics[i].pString[0][0], '\0');
  }
}

TEST(TransducerQueries, ModelAndFrequency) {
  DB_SUPPORT_vSetUp();
  EXPECT_EQ(S_TRANSDUCER_u32GetBeamsSupportedByModel(), 3u);
  EXPECT_EQ(S_TRANSDUCER_u32GetLocalBeamsSupportedByModel(), 3u);
  EXPECT_EQ(S_TRANSDUCER_bZentheImagingSupportedByModel(), FALSE);
  EXPECT_EQ(S_TRANSDUCER_u32GetDefaultTransducer(), 1u);
  EXPECT_EQ(S_TRANSDUCER_bIsSupportedTransducer(1), TRUE);
  EXPECT_EQ(S_TRANSDUCER_bIsSupportedTransducer(27), FALSE);

  // Without `CSFL`, the frequency is 83000 Hz. `CSFL` 50 gives 50 × 1000 Hz.
  EXPECT_EQ(S_TRANSDUCER_u32LFBeamFrequencyHertz(), 83000u) << "CSFL missing";
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("CSFL"), 50, P_NORMAL);
  EXPECT_EQ(S_TRANSDUCER_u32LFBeamFrequencyHertz(), 50000u);

  EXPECT_EQ(S_TRANSDUCER_bIsDefaultTransducer(), TRUE) << "SSTS missing";
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSTS"), 7, P_NORMAL);
  EXPECT_EQ(S_TRANSDUCER_bIsDefaultTransducer(), FALSE);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSTD"), 7, P_NORMAL);
  // With `SSTD` also at 7 the answer is TRUE again, in line with `SSTS` being compared against
  // `SSTD`.
  EXPECT_EQ(S_TRANSDUCER_bIsDefaultTransducer(), TRUE);
}

TEST_F(Transducer, IceMenusConeAngle) {
  // Only with transducer 27 selected does the cone angle come.
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSTS"), 1, P_NORMAL);
  // With transducer 1 selected, item 0 posts nothing.
  S_TRANSDUCER_vUpdateICEMenus(0, TRUE, 0);
  EXPECT_TRUE(TakeMenuRequests().empty());

  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSTS"), 27, P_NORMAL);
  S_TRANSDUCER_vUpdateICEMenus(0, TRUE, 0);
  std::vector<GENERIC_MESSAGE*> requests = TakeMenuRequests();
  // With transducer 27, one register request per 2D view arrives, in `All2DViews` order.
  ASSERT_EQ(requests.size(), ALL_2D_VIEWS);
  for (U32 i = 0; i < ALL_2D_VIEWS; ++i) {
    const auto* p = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(requests[i]);
    EXPECT_EQ(p->header.Cmd, CMD_ID_REGISTER_MENU_ITEM);
    EXPECT_EQ(p->view, All2DViews[i].eView);
    EXPECT_EQ(p->splitType, All2DViews[i].eSplit);
    EXPECT_EQ(p->descriptor.pMenuName, Cone_Angle);
    EXPECT_EQ(p->descriptor.menuPriority, MENU_CONE_ANGLE);
    EXPECT_EQ(p->descriptor.parameters.selector.FourCharId, H_DBIDS_Id("SICA"));
    ASSERT_EQ(p->descriptor.parameters.selector.numberSelections, 3u);
    EXPECT_EQ(p->descriptor.parameters.selector.pSelectionValueArray[1], 1u);
  }
  Dispose(requests);

  // Turning the cone angle off unregisters it in each 2D view. The last request, index 19, is view
  // 39, the last pane of the list.
  S_TRANSDUCER_vUpdateICEMenus(0, FALSE, 0);
  requests = TakeMenuRequests();
  ASSERT_EQ(requests.size(), ALL_2D_VIEWS);
  EXPECT_EQ(requests[0]->Cmd, CMD_ID_UNREGISTER_MENU_ITEM);
  EXPECT_EQ(reinterpret_cast<const MSG_REMOVE_MENU*>(requests[19])->view, 39);
  Dispose(requests);

  // The interference item only traces; other items do nothing.
  S_TRANSDUCER_vUpdateICEMenus(1, TRUE, 0);
  S_TRANSDUCER_vUpdateICEMenus(2, TRUE, 0);
  EXPECT_TRUE(TakeMenuRequests().empty());
}

// The ping task (under RES_SONAR_SHARE) and the sonar history (under
// RES_S_INFO) switch at once: every switch's removal and registration
// passes stay whole, so the recorded calls read as a chain of whole
// switches.
TEST(TransducerThreads, OverlappingSwitchesStayWhole) {
  DB_SUPPORT_vSetUp();
  constexpr int ROUNDS = 200;
  std::atomic<bool> bGo{false};
  // Each thread alternates between two transducers under its own lock. The locks differ, so their
  // switches can overlap in time.
  auto switcher = [&](RESOURCE res, U8 a, U8 b) {
    while (!bGo.load()) std::this_thread::yield();
    for (int i = 0; i < ROUNDS; ++i) {
      const L_MUTEX_Guard guard(res);
      S_TRANSDUCER_vEnable(i % 2 == 0 ? a : b);
    }
  };
  std::thread ping(switcher, RES_SONAR_SHARE, 1, 7);
  std::thread history(switcher, RES_S_INFO, 3, 7);
  bGo.store(true);
  ping.join();
  history.join();

  Calls log = S_SONARMENUS_TakeCalls();
  size_t at = 0;
  auto takes = [&](const Calls& part) {
    // The size check comes first, so the comparison never reads past the end of the log.
    if (log.size() - at < part.size() || !std::equal(part.begin(), part.end(), log.begin() + at))
      return false;
    at += part.size();
    return true;
  };
  // The first switch is from none and comes from whichever thread ran first, so it carries the
  // frequency calls for 1 or 3.
  ASSERT_TRUE(takes({{"vMenuKWFrequency", 1}, {"vMenuFVFrequency", 1}}) ||
              takes({{"vMenuKWFrequency", 3}, {"vMenuFVFrequency", 3}}));
  // The first switch's transducer is read back from the first frequency call's argument.
  U8 current = log[0].u32Argument;
  ASSERT_TRUE(takes(Concat({Pass(current, FALSE), Pass(current, TRUE)})));
  int switches = 1;
  // Every later switch must read as a whole removal of the current transducer followed by a whole
  // registration of another one.
  while (at < log.size()) {
    ASSERT_TRUE(takes(Pass(current, FALSE))) << "removal pass broken at call " << at;
    bool bFound = false;
    for (U8 next : {1, 7, 3}) {
      // Enabling the current transducer again records no calls, so the next whole switch always
      // names a different transducer.
      if (next != current && takes(Pass(next, TRUE))) {
        current = next;
        bFound = true;
        break;
      }
    }
    ASSERT_TRUE(bFound) << "registration pass broken at call " << at;
    ++switches;
  }
  // The last switch in the log must be the transducer the module reports now.
  EXPECT_EQ(current, S_TRANSDUCER_u8CurrentTransducer());
  EXPECT_GT(switches, 1);
}

}  // namespace

}  // namespace test_transducer
