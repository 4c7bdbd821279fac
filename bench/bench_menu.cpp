// The menu layers against the copy of one frame, timed alternately in the
// same run: the main menu with seven rows (a tab strip of four tabs, the
// width pass over selectors, sliders and actions, the rows and the
// highlighted row with its control), and a sub-menu of five rows, each
// drawn into an 800 x 480 screen, against memcpy of the 768,000 bytes of
// that screen. Reports the system's time, the reference's and their ratio.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "ui/t_menu.h"
#include "ui/u_menu.h"
#include "bench_pair.h"

namespace {

using bench::kH;
using bench::kW;
using bench::Pair;
using bench::Screen;
using bench::WaitFor;

constexpr int kWaitMs = 10000;
constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;  // a semaphore no running task uses here

LANGUAGE_TEXT_TABLE Tab = {LANG_UNTRANSLATED("Sounder")};
LANGUAGE_TEXT_TABLE Alarms = {LANG_UNTRANSLATED("Alarms")};
LANGUAGE_TEXT_TABLE Views = {LANG_UNTRANSLATED("Views")};
LANGUAGE_TEXT_TABLE Extras = {LANG_UNTRANSLATED("Extras")};
LANGUAGE_TEXT_TABLE Rows[7] = {{LANG_UNTRANSLATED("Sensitivity")},   {LANG_UNTRANSLATED("Depth Range")},
                               {LANG_UNTRANSLATED("Colour Scheme")}, {LANG_UNTRANSLATED("Fish Symbols")},
                               {LANG_UNTRANSLATED("Chart Speed")},   {LANG_UNTRANSLATED("Advanced")},
                               {LANG_UNTRANSLATED("Reset Sounder")}};
LANGUAGE_TEXT_TABLE SubRows[5] = {{LANG_UNTRANSLATED("Surface Clutter")},
                                  {LANG_UNTRANSLATED("Noise Filter")},
                                  {LANG_UNTRANSLATED("Max Depth")},
                                  {LANG_UNTRANSLATED("Water Type")},
                                  {LANG_UNTRANSLATED("Restore Sounder")}};
LANGUAGE_TEXT_TABLE Low = {LANG_UNTRANSLATED("Low")};
LANGUAGE_TEXT_TABLE Medium = {LANG_UNTRANSLATED("Medium")};
LANGUAGE_TEXT_TABLE High = {LANG_UNTRANSLATED("High")};
const LANGUAGE_TEXT Choices[] = {Low, Medium, High};
const U32 Values[] = {0, 1, 2};
const MENU_LIMITS Limits[] = {{U_NONE, 0, 20, 1}};
const LANGUAGE_TEXT SubNames[] = {Rows[5]};
constexpr FOURCHARID kChoice = H_DBIDS_Id("BCHO");
constexpr FOURCHARID kLevel = H_DBIDS_Id("BLVL");
void Nothing() {}

std::atomic<U64> g_u64Now{1000000};
U64 Now() { return g_u64Now.load(); }

// Every mail sent to the menu task before has been handled: a request it
// ignores, mailed with an acknowledgement.
bool Barrier() {
  auto* p = static_cast<MSG_ADD_SUB_MENU*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_SUB_MENU)));
  p->header.Cmd = CMD_ID_REGISTER_SUB_MENU;
  if (L_MBOX_SendWaitTicks(M_MENU, &p->header.msghdr, LOW_PRIORITY, kAckSema, kWaitMs) != 0) return false;
  H_MEMORY_vFree(p);
  return true;
}

// A key press as the keyboard task mails it, handled once this returns; the
// menu's clock first passes the wait that right and left keep after a move.
bool Key(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP) {
  g_u64Now += 501;
  auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  p->header.Cmd = CMD_ID_KEY_CHANGE;
  p->key = u32Key;
  p->state = KEY_DOWN;
  p->count = 1;
  p->cursor = cursor;
  if (L_MBOX_Send(M_MENU, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0) != 0) return false;
  return Barrier();
}

U32 Cmnu() {
  U32 u32 = 0xFFFF;
  H_DATABASE_bFetchU32(DBID_CMNU, &u32, nullptr, nullptr);
  return u32;
}

// The menus' requests to the keyboard and view tasks are not served here.
void DropRequests() {
  for (MBOX m : {M_KEYB, M_VIEW}) {
    while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
  }
}

// The kernel, the database, the fonts and the menu task with a tab of
// seven rows (two selectors, two sliders, an action, the sub-menu and one
// more action) beside three other tabs; the main menu open with its third
// row highlighted.
bool SetUpOnce() {
  static const bool s_bReady = [] {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    if (G_TRUETYPE_bInit() != TRUE) return false;
    T_MENU_vSetTickSource(Now);
    L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_CUSR, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(kChoice, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(kLevel, 12, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    if (L_TASK_Start(MENUTASK) != 0) return false;
    if (!WaitFor([] {
          U32 u32 = 0;
          return H_DATABASE_bFetchU32(DBID_TMNU, &u32, nullptr, nullptr) == TRUE;
        })) {
      return false;
    }
    U_MENU_bRegisterTab(Tab, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
    U_MENU_bRegisterTab(Alarms, ALARM_TAB_PRIORITY, &Alarm_icon, M_BASIC);
    U_MENU_bRegisterTab(Views, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC);
    U_MENU_bRegisterTab(Extras, ACCESSORY_TAB_PRIORITY, &acc_icon, M_BASIC);
    auto prio = [](int i) { return static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i); };
    U_MENU_bRegisterMainSelectorMenu(Rows[0], Tab, prio(0), kChoice, 3, Choices, Values, M_BASIC);
    U_MENU_bRegisterMainSliderMenu(Rows[1], Tab, prio(1), kLevel, Limits, nullptr, nullptr, nullptr, M_BASIC);
    U_MENU_bRegisterMainSelectorMenu(Rows[2], Tab, prio(2), kChoice, 3, Choices, Values, M_BASIC);
    U_MENU_bRegisterMainSliderMenu(Rows[3], Tab, prio(3), kLevel, Limits, nullptr, nullptr, nullptr, M_BASIC);
    U_MENU_bRegisterMainActionMenu(Rows[4], Tab, prio(4), Nothing, FALSE, M_BASIC);
    U_MENU_bRegisterMainSubMenu(Rows[5], Tab, prio(5), SubNames, SubNames, nullptr, 1, M_BASIC);
    U_MENU_bRegisterMainActionMenu(Rows[6], Tab, prio(6), Nothing, FALSE, M_BASIC);
    U_MENU_bRegisterSubMenuSelectorMenu(SubRows[0], Rows[5], nullptr, prio(0), kChoice, 3, Choices, Values,
                                        M_BASIC);
    U_MENU_bRegisterSubMenuSliderMenu(SubRows[1], Rows[5], nullptr, prio(1), kLevel, Limits, nullptr, nullptr,
                                      nullptr, M_BASIC);
    U_MENU_bRegisterSubMenuSliderMenu(SubRows[2], Rows[5], nullptr, prio(2), kLevel, Limits, nullptr, nullptr,
                                      nullptr, M_BASIC);
    U_MENU_bRegisterSubMenuSelectorMenu(SubRows[3], Rows[5], nullptr, prio(3), kChoice, 3, Choices, Values,
                                        M_BASIC);
    U_MENU_bRegisterSubMenuActionMenu(SubRows[4], Rows[5], nullptr, prio(4), Nothing, FALSE, M_BASIC);
    if (!Barrier()) return false;
    DropRequests();
    return true;
  }();
  return s_bReady;
}

}  // namespace

namespace {

// The main menu open, its third row (a selector) highlighted.
bool OpenMain() {
  if (Cmnu() == MAIN_MENU) return true;
  while (Cmnu() != NO_MENU) {
    if (!Key(KEY_EXIT)) return false;
  }
  g_u64Now += 1000;  // past the closing's wait
  if (!Key(KEY_MENU) || Cmnu() != MAIN_MENU) return false;
  for (int i = 0; i < 3; ++i) {
    if (!Key(KEY_CURSOR, CURSOR_SOUTH)) return false;
  }
  DropRequests();
  return true;
}

// The sub-menu of the sixth row open, its second row (a slider) highlighted.
bool OpenSub() {
  if (Cmnu() == MAIN_SUB_MENU) return true;
  if (!OpenMain()) return false;
  for (int i = 0; i < 3; ++i) {
    if (!Key(KEY_CURSOR, CURSOR_SOUTH)) return false;
  }
  if (!Key(KEY_CURSOR, CURSOR_EAST) || Cmnu() != MAIN_SUB_MENU) return false;
  if (!Key(KEY_CURSOR, CURSOR_SOUTH)) return false;
  DropRequests();
  return true;
}

void BM_MainMenuOfSevenRows(benchmark::State& state) {
  if (!SetUpOnce() || !OpenMain()) {
    state.SkipWithError("the main menu did not open");
    return;
  }
  Screen screen, frame;
  const double t = Pair(
      state, [&] { T_MENU_vDrawMainMenuLayer(&screen.bmp, nullptr); },
      [&] { std::memcpy(frame.words.data(), screen.words.data(), kW * kH * 2); });
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_MainMenuOfSevenRows);

void BM_SubMenuOfFiveRows(benchmark::State& state) {
  if (!SetUpOnce() || !OpenSub()) {
    state.SkipWithError("the sub-menu did not open");
    return;
  }
  Screen screen, frame;
  const double t = Pair(
      state, [&] { T_MENU_vDrawSubMenuLayer(&screen.bmp, nullptr); },
      [&] { std::memcpy(frame.words.data(), screen.words.data(), kW * kH * 2); });
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_SubMenuOfFiveRows);

}  // namespace
