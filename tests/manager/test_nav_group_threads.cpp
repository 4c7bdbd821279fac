// The manager's state shared by four threads at once, as on the unit: the
// navigation task's keys (among them EXIT asking a confirmation and closing
// the screen), the message-box task's answer under its own lock, the menu
// task opening and shutting the screen under the menu lock, and the view
// task's frames. Every thread finishes its rounds (no deadlock), the lock
// order check stays silent (it aborts the process), and ThreadSanitizer
// sees no race.
#include <atomic>
#include <thread>

#include "manager_fixture.h"
#include "ui/t_messagebox.h"
#include "support/threads_check.h"

namespace test_nav_group_threads {

SUPPORT_TESTS_START_THREADS();

using namespace mgrtest;

namespace {

class ManagerThreads : public Manager {};

void Drain() {
  for (MBOX m : {M_ALARM, M_VIEW, M_KEYB, M_MENU}) {
    while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
  }
}

TEST_F(ManagerThreads, KeysAnswersSetUpShutdownAndFramesAtOnce) {
  const U16 lake = groupOf("LAKE", root(), {waypoint("A", 0, 0), waypoint("B", 500, 500)});
  for (const char* z : {"C", "D", "E", "F", "G", "H", "I"}) link(root(), waypoint(z, 100, 100));
  link(root(), route("R", {1, 2}));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(lake));
  open();
  constexpr int kRounds = 150;
  std::atomic<int> nDone{0};
  std::thread keys([&] {
    const CURSOR_POSITION aWalk[] = {CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_WEST,  CURSOR_SOUTH, CURSOR_NORTH,
                                     CURSOR_EAST,  CURSOR_NORTH, CURSOR_NORTH, CURSOR_SOUTH};
    for (int i = 0; i < kRounds; ++i) {
      for (CURSOR_POSITION c : aWalk) pad(c);
      press(32);
      press(64);
      if (i % 10 == 3) {
        // EXIT on a bar while a group is edited asks "Exit and Discard?".
        T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_EDIT_GROUP);
        press(KEY_EXIT);
      }
      if (i % 10 == 7) {
        T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_BROWSE);
        press(KEY_EXIT);  // closes the screen
      }
      T_NAV_vHandleUpdateNAVUITimer();
    }
    ++nDone;
  });
  std::thread answers([&] {
    for (int i = 0; i < kRounds; ++i) {
      L_MUTEX_LockWait(RES_MESSAGEBOX_CONF);
      T_NAV_GROUP_vNavConfYes();
      L_MUTEX_Unlock(RES_MESSAGEBOX_CONF);
    }
    ++nDone;
  });
  std::thread menu([&] {
    for (int i = 0; i < kRounds; ++i) {
      T_NAV_GROUP_vSetup();
      L_MUTEX_LockWait(RES_MENU);
      if (i % 2 == 0) T_NAV_GROUP_vShutdown();
      L_MUTEX_Unlock(RES_MENU);
      Drain();
    }
    ++nDone;
  });
  std::thread frames([&] {
    std::vector<U32> buffer(G_SCREEN_WIDTH * G_SCREEN_HEIGHT / 2);
    BITMAP bitmap{};
    G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &bitmap, buffer.data());
    WINDOW_SPECIFICATION window = m_window;
    for (int i = 0; i < kRounds; ++i) T_NAV_GROUP_vRender(&bitmap, &window);
    ++nDone;
  });
  keys.join();
  answers.join();
  menu.join();
  frames.join();
  EXPECT_EQ(nDone.load(), 4);
  // What the rounds left is a sound screen: it opens and walks again.
  T_NAV_GROUP_vShutdown();
  open();
  EXPECT_EQ(view().u16CurrentGroupID, lake);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(highlighted(), lake);
  Drain();
}

}  // namespace

}  // namespace test_nav_group_threads
