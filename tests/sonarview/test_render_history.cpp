// Copying a window's history to the screen and re-rendering it from the
// column store: the newest column at the right, the end of the ring on the
// left of a wide pane, a re-render that reproduces what the columns drew
// and follows a new palette, the bottom-black hold and the fatal bad copy;
// under ThreadSanitizer a re-render while the processing side adds columns.
#include <atomic>
#include <memory>
#include <thread>

#include "graphics/color.h"
#include "sonar_fixture.h"
#include "sonarview/t_n_history_render.h"
#include "support/db_support.h"
#include "support/screen_bitmap.h"
#include "support/threads_check.h"

namespace test_render_history {

SUPPORT_TESTS_START_THREADS();

namespace {

struct Screen : SUPPORT_SCREEN {
  Screen() : SUPPORT_SCREEN(0) {}
  // Row r from the top.
  COLOR At(int x, int r) const { return SUPPORT_SCREEN::At(x, 479 - r); }
};

class RenderHistory : public SonarPicture {
 protected:
  // Marks every ring column c of window 0 with the colour c + 1 in row 0.
  static void markRing() {
    const BITMAP* pBmp = SonarViewInfo.Window[0].ScreenHistory.pBmp;
    const L_MUTEX_Guard guard(RES_HISTORY);
    auto* p = reinterpret_cast<COLOR*>(pBmp->pBuffer);
    for (U32 c = 0; c < T_N_HISTORY_RING_WIDTH; ++c) p[c] = COLOR(c + 1);
  }
  static void setNext(U32 n) {
    const L_MUTEX_Guard guard(RES_HISTORY);
    SonarViewInfo.Window[0].ScreenHistory.u16NextFreeColumn = U16(n);
  }
  static SONAR_WINDOW mainWindow() {
    SONAR_WINDOW w{};
    vCopySonarWindow(0, &w);
    return w;
  }
};

// The newest column lands at the given x and older ones run leftwards;
// the ring's end fills the left of a pane wider than the filled part.
TEST_F(RenderHistory, CopyPutsTheNewestColumnRight) {
  markRing();
  struct Case {
    U32 next, width, x;
    std::vector<std::pair<int, COLOR>> want;  // screen x, ring column + 1
  };
  const Case cases[] = {
      {0, 800, 799, {{799, 800}, {0, 1}, {400, 401}}},  // next 0: the ring's last column is newest
      {10, 800, 799, {{799, 10}, {790, 1}, {789, 800}, {0, 11}}},
      {10, 5, 799, {{799, 10}, {795, 6}, {794, 0}}},
      {300, 400, 399, {{399, 300}, {100, 1}, {99, 800}, {0, 701}, {400, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "next " << c.next << " width " << c.width);
    setNext(c.next);
    Screen screen;
    const SONAR_WINDOW w = mainWindow();
    vCopyHistoryToBitmap(&screen.bmp, &w.ScreenHistory, c.width, c.x);
    for (const auto& [x, colour] : c.want) EXPECT_EQ(screen.At(x, 0), colour) << "x " << x;
  }
}

TEST_F(RenderHistory, BadCopyIsFatal) {
  const SONAR_WINDOW w = mainWindow();
  Screen screen;
  SUPPORT_EXPECT_FATAL(vCopyHistoryToBitmap(&screen.bmp, &w.ScreenHistory, 0, 799), "Invalid Columns/Offset");
  SUPPORT_EXPECT_FATAL(vCopyHistoryToBitmap(&screen.bmp, &w.ScreenHistory, 400, 398),
                       "Invalid Columns/Offset");
}

// A re-render over unchanged settings reproduces what the columns drew; after
// a palette change it recolours every column from the store.
TEST_F(RenderHistory, ReRenderReproducesAndRecolours) {
  for (int i = 0; i < 30; ++i) pingAndProcess(1, 2412, U8(40 + i * 6), 0.0f);
  const U32 newest = newestRing(0);
  const SONAR_WINDOW before = mainWindow();
  const U32 H = before.u32HistoryHeight;
  std::vector<COLOR> drawn;
  for (U32 i = 0; i < 30; ++i) drawn.push_back(pixel(0, (newest + 800 - i) % 800, H / 4));
  vTotalScreenUpdate(&before, H, 30, SonarViewInfo.BottomView, FALSE);
  for (U32 i = 0; i < 30; ++i) EXPECT_EQ(pixel(0, (newest + 800 - i) % 800, H / 4), drawn[i]) << i;

  notice("SSPL", 10);
  const SONAR_WINDOW after = mainWindow();
  EXPECT_TRUE(after.bTriggerTotalScreenUpdate);
  vTotalScreenUpdate(&after, H, 800, SonarViewInfo.BottomView, FALSE);
  for (U32 i = 0; i < 30; ++i) {
    EXPECT_EQ(pixel(0, (newest + 800 - i) % 800, H / 4), colourOf(U8(40 + (29 - i) * 6))) << i;
  }
  // Rows below the window's height are the background.
  if (H < T_N_HISTORY_HEIGHT) {
    EXPECT_EQ(pixel(0, newest, H), BackGroundColor.load());
  }
}

// In bottom-black mode a column's bottom starts the black; the next five
// columns without a bottom keep that start, the sixth has none.
TEST_F(RenderHistory, BottomBlackHoldsFiveColumns) {
  notice("SSBV", POST_PROCESS_BOTTOM_BLACK);
  noticeFloat("SSLD", 24.384f);
  for (int i = 0; i < 8; ++i) pingAndProcess(1, 2412, 200, 0.0f);
  {
    const L_MUTEX_Guard guard(RES_TSU);
    const U32 next = TSUStore[1].u32NextFreeColumn;
    for (U32 i = 0; i < 8; ++i)
      TSUStore[1].aTsuStore[(next + 820 - 8 + i) % 820].fDepthMetres = i == 0 ? 10.0f : 0.0f;
  }
  const SONAR_WINDOW w = mainWindow();
  ASSERT_EQ(w.fUpperDisplayedMetres, 0.0f);
  vTotalScreenUpdate(&w, w.u32HistoryHeight, 8, POST_PROCESS_BOTTOM_BLACK, FALSE);
  // floor(480 x 10 / 24.384 + 0.5)
  const U32 row = 197;
  const U32 newest = newestRing(0);
  const COLOR black = gCOLOR_pcolColorTable[32];
  for (U32 i = 0; i < 8; ++i) {
    const U32 c = (newest + 800 - 7 + i) % 800;
    EXPECT_NE(pixel(0, c, row - 1), black) << "column " << i;
    EXPECT_EQ(pixel(0, c, row) == black, i <= 5) << "column " << i;
    EXPECT_EQ(pixel(0, c, 479) == black, i <= 5) << "column " << i;
  }
}

// The view task re-renders while the processing side adds columns: each
// column is read whole under the store's lock and written under the
// history's, never both.
TEST_F(RenderHistory, ReRenderWhileColumnsAreAdded) {
  std::atomic<bool> bDone{false};
  std::thread viewTask([&] {
    while (!bDone.load()) {
      const SONAR_WINDOW w = mainWindow();
      vTotalScreenUpdate(&w, w.u32HistoryHeight, 800, SonarViewInfo.BottomView, FALSE);
      Screen screen;
      vCopyHistoryToBitmap(&screen.bmp, &w.ScreenHistory, 800, 799);
    }
  });
  for (int i = 0; i < 300; ++i) pingAndProcess(1, 2412, U8(i), 6.0f);
  bDone.store(true);
  viewTask.join();
  EXPECT_EQ(nextStore(1), 300u);
}

}  // namespace

}  // namespace test_render_history
