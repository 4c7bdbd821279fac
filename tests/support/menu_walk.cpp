/*
 * Drives the real menu task through a test keypad and a clock the test holds, waiting on results
 * rather than on time. Every key goes through SUPPORT_MENU_bTap, which moves the held clock on,
 * taps, waits for a condition read from a fresh menu snapshot, and then sends barriers to the
 * menu, display and keyboard mailboxes so that whatever the tap set off has been handled. Opening
 * the main menu, walking the tab row leftwards, walking a list down and closing the menus by EXIT
 * are all built from that one step. The clock is the test's only once SUPPORT_MENU_vHoldClock has
 * made Now the menu's tick source.
 */
#include "support/own_view.h"
#include "support/menu_walk.h"

#include <atomic>
#include <cstdio>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/g_box.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "support/wait_until.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/t_viewkey.h"
#include "ui/u_menu.h"

namespace {

// Bounds every wait in this file, whether for a condition or for a mailbox's answer, so a step
// that never comes fails instead of hanging.
constexpr int kWaitMs = 20000;

// Starts above zero and moves only through SUPPORT_MENU_vAdvanceClock, SUPPORT_MENU_bTap (+501)
// and SUPPORT_MENU_bCloseMenus (+1000); it is atomic so that reads through Now and the test's
// additions need no lock.
std::atomic<U64> g_u64Now{1000000};
U64 Now() { return g_u64Now.load(); }

// A request the task ignores, mailed with an acknowledgement at a lower
// priority: everything mailed before has been handled once it is answered.
bool Barrier(MBOX mbox) {
  auto* p = static_cast<MSG_ADD_SUB_MENU*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_SUB_MENU)));
  // The menu's mailbox gets CMD_ID_REGISTER_SUB_MENU with every other field zeroed by the calloc,
  // and any other mailbox gets CMD_ID_INVALID_ID; only the answer matters.
  p->header.Cmd = mbox == M_MENU ? CMD_ID_REGISTER_SUB_MENU : CMD_ID_INVALID_ID;
  // An ERC of 0 counts as answered; a time-out after kWaitMs or a send error makes the barrier
  // fail.
  const ERC erc = L_MBOX_SendWaitTicks(mbox, &p->header.msghdr, LOW_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}

// The draw function of the test's own view: an 800 by 480 box from the origin in the plain colour,
// with the window specification unused.
void FillView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, SUPPORT_MENU_PLAIN_VIEW_COLOUR, &anchor, 800, 480);
}

// Left along the tab row until bStop says so or the first tab comes round
// again; each tab passed is handed to bStop.
bool WalkTabRow(SUPPORT_Keypad& keypad, const std::function<bool(S32)>& bStop) {
  // Remembered so that coming round to the first tab again ends the walk with success.
  const S32 s32First = SUPPORT_MENU_Menu().s32ActiveTab;
  if (bStop(s32First)) return true;
  // Bounded at twice the number of tab priorities, so a row that never brings the first tab back
  // still ends, with false.
  for (int i = 0; i < 2 * int(NUM_TAB_PRIORITIES); ++i) {
    const S32 s32Before = SUPPORT_MENU_Menu().s32ActiveTab;
    // The wait needs the active tab to change, so a LEFT that leaves it where it was times out and
    // fails the walk.
    if (!SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_LEFT,
                           [&] { return SUPPORT_MENU_Menu().s32ActiveTab != s32Before; })) {
      return false;
    }
    const S32 s32Now = SUPPORT_MENU_Menu().s32ActiveTab;
    // Checked before bStop, so the first tab is handed over only once: with tabs 3, 5 and 7 and 3
    // active, bStop sees 3, 5 and 7, and the step back to 3 returns true.
    if (s32Now == s32First) return true;
    if (bStop(s32Now)) return true;
  }
  return false;
}

}  // namespace

// From here on the menu's time moves only when the test moves g_u64Now.
void SUPPORT_MENU_vHoldClock() { T_MENU_vSetTickSource(Now); }
void SUPPORT_MENU_vAdvanceClock(U64 u64Millis) { g_u64Now += u64Millis; }

const T_MENU_SNAPSHOT& SUPPORT_MENU_Menu() {
  // Allocated once and never freed; each call refills the same object, so a value needed across a
  // tap must be copied out first, as the callers do with s32Before and iBefore.
  static T_MENU_SNAPSHOT* s_pSnapshot = new T_MENU_SNAPSHOT;
  T_MENU_vSnapshot(s_pSnapshot);
  return *s_pSnapshot;
}

bool SUPPORT_MENU_bMenuIs(U32 u32Kind) {
  U32 u32 = 0xFFFF;
  // False both when the fetch fails and when DBID_CMNU holds another kind.
  return H_DATABASE_bFetchU32(DBID_CMNU, &u32, nullptr, nullptr) && u32 == u32Kind;
}

bool SUPPORT_MENU_bBarrier(MBOX mbox) { return Barrier(mbox); }

// The && stops at the first barrier that fails.
bool SUPPORT_MENU_bSettled() { return Barrier(M_MENU) && Barrier(M_DISPLAY) && Barrier(M_KEYB); }

bool SUPPORT_MENU_bShowPlainView() {
  if (!SUPPORT_bOwnView(FillView, SONAR_VIEW_PRIORITY, kWaitMs)) return false;
  // The view number and data boxes are set only after the layer is taken, as SUPPORT_bOwnView
  // requires; the wait then checks that the view task made the layer active.
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_OFF, P_NORMAL);
  return SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(SONAR_VIEW_PRIORITY) == TRUE; }, kWaitMs);
}

bool SUPPORT_MENU_bKeysReady() {
  // The transducer's menus arrive at its switch: a walk before would see
  // its tabs change under it.
  return SUPPORT_bSonarSwitched(kWaitMs) &&
         SUPPORT_bWaitUntil([] { return H_DATABASE_bFetchU32(DBID_CUSR, nullptr, nullptr, nullptr) == TRUE; },
                            kWaitMs) &&
         SUPPORT_MENU_bSettled();
}

// The keyboard barrier comes after the registration is seen, so that the keyboard task has handled
// it as well.
bool SUPPORT_MENU_bViewKeysReady() {
  return SUPPORT_bWaitUntil([] { return T_VIEWKEY_bKeysRegistered() == TRUE; }, kWaitMs) && Barrier(M_KEYB);
}

bool SUPPORT_MENU_bTap(SUPPORT_Keypad& keypad, DKEY key, const std::function<bool()>& bDone) {
  // Moved on before the tap, so the tap falls outside the menu's 500 ms wait after it opened or
  // moved.
  g_u64Now += 501;
  return keypad.bTap(key) && SUPPORT_bWaitUntil(bDone, kWaitMs) && SUPPORT_MENU_bSettled();
}

bool SUPPORT_MENU_bOpenMainMenu(SUPPORT_Keypad& keypad) {
  // The first MENU may bring up the express menu instead of the main one.
  if (!SUPPORT_MENU_bTap(keypad, DKEY_MENU, [] {
        return SUPPORT_MENU_bMenuIs(MAIN_MENU) || SUPPORT_MENU_bMenuIs(EXPRESS_MENU);
      })) {
    return false;
  }
  // From the express menu, a second MENU must end on the main menu, or the wait fails.
  return SUPPORT_MENU_bMenuIs(MAIN_MENU) ||
         SUPPORT_MENU_bTap(keypad, DKEY_MENU, [] { return SUPPORT_MENU_bMenuIs(MAIN_MENU); });
}

bool SUPPORT_MENU_bCloseMenus(SUPPORT_Keypad& keypad) {
  // At most six EXITs, one for each menu level or selection left open.
  for (int i = 0; i < 6 && !SUPPORT_MENU_bMenuIs(NO_MENU); ++i) {
    const ACTIVE_MENU eKind = SUPPORT_MENU_Menu().eActiveMenu;
    const S32 s32Level = SUPPORT_MENU_Menu().s32MenuLevel;
    const BOOLEAN bItem = SUPPORT_MENU_Menu().bItemSelected;
    // Each EXIT must change the kind, the level or the selection, or close the menus; an EXIT that
    // changes nothing fails the close.
    if (!SUPPORT_MENU_bTap(keypad, DKEY_EXIT, [&] {
          const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
          return m.eActiveMenu != eKind || m.s32MenuLevel != s32Level || m.bItemSelected != bItem ||
                 SUPPORT_MENU_bMenuIs(NO_MENU);
        })) {
      return false;
    }
  }
  g_u64Now += 1000;
  // Six EXITs that still leave a menu open end here with false.
  return SUPPORT_MENU_bMenuIs(NO_MENU);
}

bool SUPPORT_MENU_bTabRow(SUPPORT_Keypad& keypad, std::vector<S32>* pTabs) {
  // With an item selected the cursor is in the list, not on the tab row, so LEFT would not walk
  // the tabs.
  if (!SUPPORT_MENU_bOpenMainMenu(keypad) || SUPPORT_MENU_Menu().bItemSelected) return false;
  const bool bWalked = WalkTabRow(keypad, [&](S32 s32Tab) {
    pTabs->push_back(s32Tab);
    return false;
  });
  // The close comes first in the &&, so the menus are closed even when the walk failed.
  return SUPPORT_MENU_bCloseMenus(keypad) && bWalked;
}

bool SUPPORT_MENU_bOpenTab(SUPPORT_Keypad& keypad, S32 s32Tab) {
  if (!SUPPORT_MENU_bOpenMainMenu(keypad) || SUPPORT_MENU_Menu().bItemSelected) {
    std::printf("menu walk: no main menu\n");
    return false;
  }
  bool bFound = false;
  // The walk also returns true when it came round without the tab, so bFound, set by the
  // assignment inside the stop, decides; on success the menu stays open.
  if (!WalkTabRow(keypad, [&](S32 s) { return bFound = s == s32Tab; }) || !bFound) {
    std::printf("menu walk: tab %d never came up\n", int(s32Tab));
    return false;
  }
  return true;
}

bool SUPPORT_MENU_bDownTo(SUPPORT_Keypad& keypad, LANGUAGE_TEXT pTitle) {
  auto selected = [pTitle] {
    const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
    return m.bItemSelected && m.iSelected >= 0 && m.iSelected < m.nItems &&
           m.aItems[m.iSelected].pMenuTitle == pTitle;
  };
  while (!selected()) {
    const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
    // With the last row selected and not titled pTitle, there is nowhere further down to go.
    if (m.bItemSelected && m.iSelected >= m.nItems - 1) return false;
    // -1 when nothing is selected, so the first DOWN counts once it selects any row.
    const S32 iBefore = m.bItemSelected ? m.iSelected : -1;
    if (!SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_DOWN, [&] {
          return SUPPORT_MENU_Menu().bItemSelected && SUPPORT_MENU_Menu().iSelected != iBefore;
        })) {
      return false;
    }
  }
  return true;
}

bool SUPPORT_MENU_bWalkTab(SUPPORT_Keypad& keypad, S32 s32Tab, std::vector<SUPPORT_MENU_ROW>* pRows) {
  if (!SUPPORT_MENU_bOpenTab(keypad, s32Tab)) {
    SUPPORT_MENU_bCloseMenus(keypad);
    return false;
  }
  auto take = [&] {
    const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
    // Rows are taken only while the selection lies inside the list.
    if (!m.bItemSelected || m.iSelected < 0 || m.iSelected >= m.nItems) return false;
    pRows->push_back(
        {s32Tab, m.iSelected, m.iSelected >= m.s32Top && m.iSelected <= m.s32Bottom, m.aItems[m.iSelected]});
    return true;
  };
  // An empty list passes with no rows taken; otherwise the first DOWN must select a row, which is
  // taken.
  bool bOk = SUPPORT_MENU_Menu().nItems == 0 ||
             (SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_DOWN,
                                [] { return SUPPORT_MENU_Menu().bItemSelected == TRUE; }) &&
              take());
  // Row by row: each step must select the next row.
  while (bOk && SUPPORT_MENU_Menu().iSelected < SUPPORT_MENU_Menu().nItems - 1) {
    const S32 iBefore = SUPPORT_MENU_Menu().iSelected;
    // Each DOWN must move the selection by exactly one: a jump or a wrap to the top stops the
    // walk.
    bOk = SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_DOWN,
                            [&] { return SUPPORT_MENU_Menu().iSelected != iBefore; }) &&
          SUPPORT_MENU_Menu().iSelected == iBefore + 1 && take();
  }
  if (!bOk)
    std::printf("menu walk: tab %d stopped at row %d\n", int(s32Tab), int(SUPPORT_MENU_Menu().iSelected));
  // Runs whether or not the walk succeeded, so a failed walk still leaves the menus closed.
  const bool bClosed = SUPPORT_MENU_bCloseMenus(keypad);
  if (!bClosed) std::printf("menu walk: the menus did not close\n");
  return bClosed && bOk;
}
