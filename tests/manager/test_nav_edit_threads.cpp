// The edit frame from three threads at once, as on the unit: the menu task
// opening the two lists under the menu's lock, the navigation task keying
// them (moves, order changes, choices handed to a callback, EXIT), the view
// task drawing them; the main thread takes the registrations as the
// keyboard and view tasks would. Every thread finishes its rounds (no
// deadlock), the lock-order check stays silent (it aborts the process), and
// ThreadSanitizer sees no race.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "edit_frame_fixture.h"
#include "graphics/g_bmp.h"
#include "graphics/g_truetype.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager_fixture.h"
#include "ui/t_menu.h"
#include "support/threads_check.h"

namespace test_nav_edit_threads {

SUPPORT_TESTS_START_THREADS();

using namespace mgrtest;

namespace {

class NavEditThreads : public Manager {};

constexpr COLOR kPaper = 0x1234;
class NavEditKeptNames : public EditFrame {};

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

// Names are laid out once and kept: a kept name is put as the name laid
// out afresh (by a thread that has kept nothing), whatever was drawn
// before it in the same buffer: a name sharing its first letters, the same
// bytes in another font, font set or language, a text longer than any
// name. Drawn again, only the over-long text is laid out again.
TEST_F(NavEditKeptNames, ArePutAsNamesLaidOutAfresh) {
  struct Step {
    const char* what;
    U32 u32Language;
    int nFontSet;
    const FONT_DEF* pFont;
    std::string name;
  };
  const FONT_DEF* p14 = myriad_pro_bold_size14_font_def_ptr;
  const FONT_DEF* p17 = myriad_pro_bold_size17_font_def_ptr;
  const FONT_DEF* pWide = arialuni_size14_font_def_ptr;
  const std::string sTyped("\xFD\xE0\0A\0B\0", 8);
  const std::vector<Step> steps = {
      {"a name", LANGUAGE_ENGLISH, 0, p14, "W10"},
      {"its first letters", LANGUAGE_ENGLISH, 0, p14, "W1"},
      {"the longer again", LANGUAGE_ENGLISH, 0, p14, "W10"},
      {"another font", LANGUAGE_ENGLISH, 0, p17, "W10"},
      {"letters above 127", LANGUAGE_ENGLISH, 0, p14, "\xC4\xE9\xF6"},
      {"another font set", LANGUAGE_ENGLISH, 1, p14, "\xC4\xE9\xF6"},
      {"a typed name in Japanese", LANGUAGE_JAPANESE, 0, pWide, sTyped},
      {"the same bytes in Korean", LANGUAGE_KOREAN, 0, pWide, sTyped},
      {"a narrow name widened", LANGUAGE_KOREAN, 0, pWide, "W10"},
      {"longer than any name", LANGUAGE_ENGLISH, 0, p14, std::string(70, 'i').replace(0, 3, "LNG")},
  };
  // One buffer for every name, as the chart's drawing passes its copies.
  char acName[80];
  auto draw = [&](const Step& s) {
    setLanguage(s.u32Language);
    G_TRUETYPE_vSelectFontSet(s.nFontSet);
    std::memset(acName, 0, sizeof acName);
    std::memcpy(acName, s.name.data(), s.name.size());
    G_BMP_vSet(&m_bitmap, kPaper);
    const POINT a{120, 200};
    T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(&m_bitmap, slotColour(35), slotColour(32), &a, s.pFont,
                                             reinterpret_cast<const U8*>(acName));
    // The plain put, apart, below it.
    POINT b{120, 100};
    T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &b, s.pFont,
                                     reinterpret_cast<const U8*>(acName));
    return m_chart.buffer;
  };
  std::vector<std::vector<U32>> afresh;
  for (const Step& s : steps) {
    std::thread([&] { afresh.push_back(draw(s)); }).join();
  }
  for (int nPass = 0; nPass < 2; ++nPass) {
    U32 u32Before = 0;
    T_NAV_EDIT_vNamesKeptForTest(&u32Before, nullptr);
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].what);
      EXPECT_TRUE(draw(steps[i]) == afresh[i]);
      EXPECT_FALSE(afresh[i] == std::vector<U32>(afresh[i].size(), U32{kPaper} << 16 | kPaper));
    }
    U32 u32After = 0;
    T_NAV_EDIT_vNamesKeptForTest(&u32After, nullptr);
    if (nPass == 1) {
      EXPECT_EQ(u32After - u32Before, 2u) << "the over-long text, for each of its puts";
    }
  }
  // The same bytes laid out in the other language or font set differ.
  EXPECT_FALSE(afresh[6] == afresh[7]);
  EXPECT_FALSE(afresh[4] == afresh[5]);
  G_TRUETYPE_vSelectFontSet(0);
}

}  // namespace

}  // namespace test_nav_edit_threads
