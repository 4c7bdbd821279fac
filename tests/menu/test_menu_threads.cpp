// Registrations from several threads while the menus are walked and other
// tasks call in directly: the lists stay sound (run under ThreadSanitizer
// too).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "menu_fixture.h"
#include "support/threads_check.h"

namespace test_menu_threads {

SUPPORT_TESTS_START_THREADS();

using namespace menutest;

namespace {

LANGUAGE_TEXT_TABLE TabA = {LANG_UNTRANSLATED("Tab A")};
constexpr int kThreads = 3;
constexpr int kItems = 12;
constexpr int kRounds = 20;
// Each thread and item pair has its own table, so the table's address identifies an item even
// though every text reads "item"; titles are compared by address.
const char* g_apNames[kThreads][kItems][NUMBER_OF_LANGUAGES];
void Nothing() {}

LANGUAGE_TEXT TabName(int t, int i) { return g_apNames[t][i]; }

}  // namespace

TEST_F(MenuTask, RegistrationsFromSeveralThreadsDuringNavigationKeepTheListsSound) {
  for (auto& thread : g_apNames) {
    for (auto& item : thread) {
      for (const char*& z : item) z = "item";
    }
  }
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  // The X-press menu for view 29 is where the hot items of threads 1 and 2 go; thread 0 uses view
  // -1.
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, SPLIT_FULL_WINDOW));
  Barrier();

  std::atomic<bool> bDone{false};
  std::vector<std::thread> clients;
  for (int t = 0; t < kThreads; ++t) {
    clients.emplace_back([t] {
      for (int r = 0; r < kRounds; ++r) {
        for (int i = 0; i < kItems; ++i) {
          // Every third item registers with NO_PRIORITY, and the rest cycle through priorities 0
          // to 3.
          const MENU_PRIORITY e =
              (i % 3 == 0) ? NO_PRIORITY : static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i % 4);
          U_MENU_bRegisterMainActionMenu(TabName(t, i), TabA, e, Nothing, FALSE, M_BASIC);
          U_MENU_bRegisterHotActionMenu(TabName(t, i), nullptr, e, Nothing, FALSE, M_BASIC, t == 0 ? -1 : 29,
                                        1);
          // In each round about one item in five is unregistered from both lists again, so items
          // keep appearing and vanishing while the navigator walks.
          if ((i + r) % 5 == 0) {
            U_MENU_bUnregisterMainMenuItem(TabName(t, i), TabA);
            U_MENU_bUnregisterHotMenuItem(TabName(t, i), t == 0 ? -1 : 29, 1);
          }
        }
        T_MENU_u32GetHotMenuView();
      }
      // Every item ends registered once.
      for (int i = 0; i < kItems; ++i) {
        U_MENU_bRegisterMainActionMenu(TabName(t, i), TabA, MENU_PRIORITY_0, Nothing, FALSE, M_BASIC);
      }
    });
  }
  std::thread navigator([&] {
    // Until the clients finish, the navigator mails cursor presses that alternate down and up,
    // with MENU on every seventh message. It also clears the menus directly on every eleventh pass
    // and takes a snapshot on every pass, so several threads touch the lists at once.
    static const CURSOR_POSITION s_aMoves[] = {CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_NORTH, CURSOR_EAST,
                                               CURSOR_WEST};
    int n = 0;
    while (!bDone.load()) {
      auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
      p->header.Cmd = CMD_ID_KEY_CHANGE;
      if (n % 7 == 0) {
        p->key = KEY_MENU;
        p->state = KEY_DOWN;
      } else {
        p->key = KEY_CURSOR;
        p->state = n % 2 == 0 ? KEY_DOWN : KEY_UP;
        p->count = 1;
        p->cursor = s_aMoves[n % 5];
      }
      L_MBOX_Send(M_MENU, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0);
      if (n % 11 == 0) T_MENU_vRemoveMenus();
      T_MENU_SNAPSHOT* pSnapshot = new T_MENU_SNAPSHOT;
      T_MENU_vSnapshot(pSnapshot);
      delete pSnapshot;
      ++n;
    }
  });
  for (std::thread& c : clients) c.join();
  // Set only after every client has joined, so navigation overlaps the whole registration phase.
  bDone = true;
  navigator.join();
  Barrier();

  T_MENU_vRemoveMenus();
  Press(KEY_MENU);
  // With an X-press menu registered, the first MENU press may open it instead, and a second press
  // moves on to the main menu.
  if (Cmnu() == EXPRESS_MENU) Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), MAIN_MENU);
  const std::vector<LANGUAGE_TEXT> titles = Titles();
  const std::set<LANGUAGE_TEXT> unique(titles.begin(), titles.end());
  // The final loop of each thread leaves 3 × 12 = 36 items, each listed exactly once despite the
  // duplicate registrations.
  EXPECT_EQ(titles.size(), size_t(kThreads * kItems));
  EXPECT_EQ(unique.size(), titles.size()) << "each title once";
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(unique.count(TabName(t, i)), 1u);
  }
}

}  // namespace test_menu_threads
