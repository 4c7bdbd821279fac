// The edit frame from three threads at once, as on the unit: the menu task
// opening the two lists under the menu's lock, the navigation task keying
// them (moves, order changes, choices handed to a callback, EXIT), the view
// task drawing them; the main thread takes the registrations as the
// keyboard and view tasks would. Every thread finishes its rounds (no
// deadlock), the lock-order check stays silent (it aborts the process), and
// ThreadSanitizer sees no race.
#include <atomic>
#include <thread>

#include "manager/t_nav_edit.h"
#include "manager_fixture.h"
#include "ui/t_menu.h"
#include "support/threads_check.h"

namespace test_nav_edit_threads {

SUPPORT_TESTS_START_THREADS();

using namespace mgrtest;

namespace {

class NavEditThreads : public Manager {};

std::atomic<int> s_nChosen{0};
void CountWaypoint(U32) { ++s_nChosen; }
void CountPoint(ST_POINT_TYPE_INDEX* p) {
  if (p != nullptr) ++s_nChosen;
}

void Drain() {
  for (MBOX m : {M_ALARM, M_VIEW, M_KEYB, M_MENU}) {
    while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
  }
}

TEST_F(NavEditThreads, SetUpsKeysAndDrawingAtOnce) {
  for (const char* z : {"A", "B", "C", "D", "E", "F", "G", "H"}) waypoint(z, 100 * (*z - 'A'));
  route("R", {1, 2});
  constexpr int kRounds = 200;
  std::atomic<int> nDone{0};
  std::thread menu([&] {
    for (int i = 0; i < kRounds; ++i) {
      L_MUTEX_Guard guard(RES_MENU);
      if (i % 2 == 0) {
        T_NAV_EDIT_bSelectWaypointSetup(CountWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE);
      } else {
        T_NAV_EDIT_bSelectTWRPointSetup(CountPoint, nullptr, Select_Point_To_Go_To, TRUE, TRUE, TRUE);
      }
    }
    ++nDone;
  });
  std::thread keys([&] {
    const CURSOR_POSITION aWalk[] = {CURSOR_EAST, CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_NORTH,
                                     CURSOR_WEST, CURSOR_SOUTH, CURSOR_EAST,  CURSOR_NORTH};
    for (int i = 0; i < kRounds; ++i) {
      for (CURSOR_POSITION c : aWalk) {
        MSG_KEY_CHANGE m = Key(KEY_CURSOR, c);
        T_NAV_EDIT_bHandleKeys(&m);
      }
      if (i % 5 == 0) {
        MSG_KEY_CHANGE m = Key(KEY_EXIT);
        T_NAV_EDIT_bHandleKeys(&m);
      }
    }
    ++nDone;
  });
  std::thread view([&] {
    for (int i = 0; i < kRounds; ++i) T_NAV_EDIT_vRender(&m_bitmap, &m_window);
    ++nDone;
  });
  // The keyboard and view tasks' part: their requests are taken as they
  // come, so that the heap never runs short.
  while (nDone.load() < 3) {
    Drain();
    Clicks();
    std::this_thread::yield();
  }
  menu.join();
  keys.join();
  view.join();
  Drain();
  EXPECT_EQ(nDone.load(), 3);
  // The frame is whole afterwards: a list opens, and a choice closes it and
  // is handed over once.
  const int nBefore = s_nChosen.load();
  ASSERT_TRUE(
      T_NAV_EDIT_bSelectWaypointSetup(CountWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To, TRUE));
  for (CURSOR_POSITION c : {CURSOR_SOUTH, CURSOR_EAST}) {
    MSG_KEY_CHANGE m = Key(KEY_CURSOR, c);
    EXPECT_TRUE(T_NAV_EDIT_bHandleKeys(&m));
  }
  EXPECT_EQ(s_nChosen.load(), nBefore + 1);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  Drain();
}

}  // namespace

}  // namespace test_nav_edit_threads
