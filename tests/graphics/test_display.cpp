// Display driver over the frame-buffer stand-in: the page table, flips by
// panning, copies of buffers that are no page, the colour key, the PNG
// snapshot, and a missing device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <cstring>
#include <vector>

#include "graphics/g_buffers.h"
#include "graphics/g_pixel.h"
#include "kernel/l_utils.h"
#include "platform/dd_lcd.h"
#include "graphics/h_display.h"
#include "platform/hs_framebuffer.h"
#include "platform/omapfbvideoout.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_display {

SUPPORT_TESTS_START_THREADS();

namespace {
// Screen size in pixels. Each pixel is 2 bytes, so a page is W * H * 2 bytes, or W * H / 2 U32
// words.
constexpr int W = 800;
constexpr int H = 480;

class Display : public ::testing::Test {
 protected:
  // Initialising the kernel and the screen for every test keeps page state from one test out of
  // the next.
  void SetUp() override {
    L_UTILS_vInitKernel();
    H_DISPLAY_vInitScreen(0);
  }
  // Paths passed to m_root.file, such as /tmp/shot.png, name files under this test's scratch root.
  SUPPORT_ScratchRoot m_root;
};

// Four pages are handed out in order, each one page size past the one before. A fifth request gets
// null.
TEST_F(Display, PagesAreTakenInOrderUntilNoneIsIdle) {
  std::vector<U32*> pages;
  for (int i = 0; i < 4; ++i) {
    U32* p = H_DISPLAY_pu32GetDisplayBuffer();
    ASSERT_NE(p, nullptr);
    if (i > 0) {
      EXPECT_EQ(reinterpret_cast<U8*>(p) - reinterpret_cast<U8*>(pages[0]), i * W * H * 2);
    }
    pages.push_back(p);
  }
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
  U32 u32NotAPage = 0;
  // Freeing a pointer that is not a page changes nothing: the table still has no idle page.
  H_DISPLAY_vFreeDisplayBuffer(&u32NotAPage);
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
  // Freeing page 2 makes it idle again, so it is the next one handed out.
  H_DISPLAY_vFreeDisplayBuffer(pages[2]);
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), pages[2]);
}

TEST_F(Display, ShowingPansToThePageOnceAndIdlesTheOneBefore) {
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);
  U32* p0 = H_DISPLAY_pu32GetDisplayBuffer();
  U32* p1 = H_DISPLAY_pu32GetDisplayBuffer();
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = p1;
  H_DISPLAY_vDisplayBitmap(pBitmap);
  // The shown offset counts rows, so page i is shown at i * H and page 1 at H.
  EXPECT_EQ(HS_FRAMEBUFFER_nShownOffset(), H);
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), p1);
  int nPans = HS_FRAMEBUFFER_nPanCount();
  H_DISPLAY_vDisplayBitmap(pBitmap);  // already shown: no pan, no wait
  EXPECT_EQ(HS_FRAMEBUFFER_nPanCount(), nPans);
  pBitmap->pBuffer = p0;
  H_DISPLAY_vDisplayBitmap(pBitmap);
  EXPECT_EQ(HS_FRAMEBUFFER_nShownOffset(), 0);
  // Showing page 0 returns page 1, which was shown before it, to idle.
  EXPECT_EQ(DD_LCD_eBufferStatus(1), BUFFER_IS_IDLE);
  EXPECT_EQ(DD_LCD_eBufferStatus(0), BUFFER_IS_ON_DISPLAY);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

TEST_F(Display, BufferThatIsNoPageIsCopiedOntoTheShownPage) {
  std::vector<U32> own(W * H / 2, 0x12341234u);
  DD_LCD_vDisplayScreen(own.data());  // nothing shown yet: nothing copied
  U32* p3 = nullptr;
  // Taking all four pages leaves p3 pointing at the last page.
  for (int i = 0; i < 4; ++i) {
    p3 = H_DISPLAY_pu32GetDisplayBuffer();
  }
  // The page must differ from the buffer beforehand, so that the later memcmp proves a copy took
  // place.
  EXPECT_NE(p3[0], 0x12341234u);
  DD_LCD_vDisplayScreen(p3);
  // Once p3 is shown, a buffer that is not a page is copied onto p3.
  DD_LCD_vDisplayScreen(own.data());
  EXPECT_EQ(std::memcmp(p3, own.data(), W * H * 2), 0);
  std::vector<U32> dump(W * H / 2);
  // The screen dump reads the shown page back, so it must equal the copied buffer.
  H_DISPLAY_vScreenDump(dump.data());
  EXPECT_EQ(dump, own);
}

// The power-down's clear: the shown page and the idle ones go black, a page
// a drawer has taken is left as it is (its taker may still be drawing), and
// what is handed over afterwards is not shown but goes back to the table.
TEST_F(Display, PowerDownClearsEveryPageButATakenOneAndShowsNothingAfter) {
  // The first page taken is the one shown; the second stays taken by the drawer. The two patterns
  // tell apart what the power-down clears and what it leaves.
  U32* pShown = H_DISPLAY_pu32GetDisplayBuffer();
  U32* pTaken = H_DISPLAY_pu32GetDisplayBuffer();
  std::fill(pShown, pShown + W * H / 2, 0x5A5A5A5Au);
  std::fill(pTaken, pTaken + W * H / 2, 0x0F0F0F0Fu);
  DD_LCD_vDisplayScreen(pShown);
  const int nPans = HS_FRAMEBUFFER_nPanCount();
  H_DISPLAY_vPowerDown();
  EXPECT_EQ(HS_FRAMEBUFFER_nPanCount(), nPans) << "the shown page is cleared where it stands";
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), pShown);
  EXPECT_EQ(pShown[0], 0u);
  // A word in the middle of the page is checked as well as the first.
  EXPECT_EQ(pShown[W * H / 4], 0u);
  EXPECT_EQ(std::count(pTaken, pTaken + W * H / 2, 0x0F0F0F0Fu), W * H / 2);
  // Page 1 keeps its taken state through the power-down.
  EXPECT_EQ(DD_LCD_eBufferStatus(1), BUFFER_IS_ALLOCATED);
  // Handing over a page after the power-down pans nothing and only returns the page to idle.
  DD_LCD_vDisplayScreen(pTaken);
  EXPECT_EQ(HS_FRAMEBUFFER_nPanCount(), nPans);
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), pShown);
  EXPECT_EQ(DD_LCD_eBufferStatus(1), BUFFER_IS_IDLE);
}

// With nothing shown yet the clear shows the first idle page, cleared.
TEST_F(Display, PowerDownWithNothingShownShowsAClearedPage) {
  std::vector<U32*> pages;
  for (int i = 0; i < 4; ++i) {
    pages.push_back(H_DISPLAY_pu32GetDisplayBuffer());
    std::fill(pages.back(), pages.back() + W * H / 2, 0x5A5A5A5Au);
  }
  // Pages 1 to 3 become idle while page 0 stays taken, so page 1 is the first idle page.
  for (int i = 1; i < 4; ++i) H_DISPLAY_vFreeDisplayBuffer(pages[size_t(i)]);
  H_DISPLAY_vPowerDown();
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), pages[1]);
  // An offset of H means page 1 is shown.
  EXPECT_EQ(HS_FRAMEBUFFER_nShownOffset(), H);
  EXPECT_EQ(pages[1][W * H / 4], 0u);
  EXPECT_EQ(pages[3][W * H / 4], 0u);
  // The page still taken is left as it was.
  EXPECT_EQ(pages[0][W * H / 4], 0x5A5A5A5Au);
}

TEST_F(Display, FrameShownAppearsInTheSnapshotPixelForPixel) {
  U32* p = H_DISPLAY_pu32GetDisplayBuffer();
  p = H_DISPLAY_pu32GetDisplayBuffer();  // page 1, so that the pan matters
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = p;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // The colour depends on both x and y, so a shifted row or column fails the comparison.
      G_PIXEL_vPut(pBitmap, x, y, static_cast<COLOR>(x * 81 + y * 7));
    }
  }
  H_DISPLAY_vDisplayBitmap(pBitmap);
  std::string sPng = m_root.file("/tmp/shot.png");
  ASSERT_TRUE(HS_FRAMEBUFFER_bSnapshot(sPng.c_str()));
  PNGDUMP_IMAGE image;
  ASSERT_TRUE(PNGDUMP_bRead(sPng.c_str(), &image));
  // Compares the PNG with the page's 16-bit pixels, one row every W pixels.
  EXPECT_EQ(PNGDUMP_nCompare(image, W, H, reinterpret_cast<const uint16_t*>(p), W, false), 0);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

// Mapping the stand-in installs the trigger: SIGHUP has the page shown
// written by the trigger's own thread, whole under its name, and the
// process goes on.
TEST_F(Display, PersonsTriggerWritesTheShownPage) {
  U32* p = H_DISPLAY_pu32GetDisplayBuffer();
  ASSERT_NE(p, nullptr);
  // Every byte is 0xFF, so each pixel of this first shot is 0xFFFF.
  std::memset(p, 0xFF, W * H * 2);
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = p;
  H_DISPLAY_vDisplayBitmap(pBitmap);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
  const std::string sShot = m_root.file("/tmp/screen.png");
  ASSERT_EQ(raise(SIGHUP), 0);
  // Polls until the shot file exists, with a limit of 10000.
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return access(sShot.c_str(), F_OK) == 0; }, 10000));
  PNGDUMP_IMAGE image;
  ASSERT_TRUE(PNGDUMP_bRead(sShot.c_str(), &image));
  EXPECT_EQ(PNGDUMP_nCompare(image, W, H, reinterpret_cast<const uint16_t*>(p), W, false), 0);
  // No .part file is left once the shot has appeared.
  EXPECT_NE(access((sShot + ".part").c_str(), F_OK), 0);

  // A second request writes the page shown then, over the first shot.
  U32* q = H_DISPLAY_pu32GetDisplayBuffer();
  ASSERT_NE(q, nullptr);
  std::memset(q, 0x00, W * H * 2);
  pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = q;
  H_DISPLAY_vDisplayBitmap(pBitmap);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
  ASSERT_EQ(raise(SIGHUP), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [&] { return PNGDUMP_bRead(sShot.c_str(), &image) && image.au16Pixels.at(0) == 0x0000; }, 10000));
  EXPECT_EQ(PNGDUMP_nCompare(image, W, H, reinterpret_cast<const uint16_t*>(q), W, false), 0);
}

TEST_F(Display, ColourKeyIsSetAndSwitchedOff) {
  U32* p = H_DISPLAY_pu32GetDisplayBuffer();
  ASSERT_NE(p, nullptr);
  omapfb_color_key key{};
  // Reads the colour key set when the screen was initialised.
  ASSERT_EQ(HS_FRAMEBUFFER_nIoctl(-1, OMAPFB_GET_COLOR_KEY, &key), 0);
  EXPECT_EQ(key.trans_key, 0x8401u);
  EXPECT_EQ(key.key_type, 2);
  omapfb_osal_surface_t surface{};
  surface.bStandIn = true;
  // Passing -1 switches the key off, which leaves key_type at 0.
  omapfb_set_chromakey(&surface, -1);
  HS_FRAMEBUFFER_nIoctl(-1, OMAPFB_GET_COLOR_KEY, &key);
  EXPECT_EQ(key.key_type, 0);
}

TEST(ColourKeyBlit, WholeBlocksOfSixteenReplaceOnlyTheKey) {
  constexpr U16 KEY = 0x8401;
  struct CASE {
    int nCount;
    int nProcessed;  // pixels looked at: whole blocks, at least one
  } const cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {-5, 16}};
  for (const CASE& c : cases) {
    std::vector<U16> dst(48), src(48);
    for (size_t i = 0; i < dst.size(); ++i) {
      // Every third pixel holds the key, so each block has both keyed and unkeyed pixels.
      dst[i] = i % 3 == 0 ? KEY : static_cast<U16>(i);
      src[i] = static_cast<U16>(0x1000 + i);
    }
    const std::vector<U16> before = dst;
    EXPECT_EQ(Neon_ChromaBlit16(dst.data(), src.data(), c.nCount, KEY), dst.data());
    for (size_t i = 0; i < dst.size(); ++i) {
      // Within the processed range only keyed pixels take the source value. Every pixel beyond it
      // stays as it was.
      U16 expected = static_cast<int>(i) < c.nProcessed && before[i] == KEY ? src[i] : before[i];
      EXPECT_EQ(dst[i], expected) << "count " << c.nCount << " pixel " << i;
    }
  }
}

TEST_F(Display, SurfaceFormatIsSetOnlyWhenTheDeviceTakesIt) {
  omapfb_osal_surface_t surface{};
  ASSERT_EQ(omapfb_open(&surface), 0);
  ASSERT_EQ(omapfb_start(&surface), 0);
  struct CASE {
    const char* zName;
    int w, h;
    int nFormat;
    int nResult;
    const char* zPrinted;  // what a refusal prints
  } const cases[] = {
      {"16-bit screen", 800, 480, OSAL_VIDEO_RGB565, 0, ""},
      {"32 bits the panel lacks", 800, 480, OSAL_VIDEO_ARGB32, -1, "800, 480, 16\n"},
      {"another size, refused", 640, 480, OSAL_VIDEO_RGB565, -1, "640, 480, 16\n"},
      {"unknown format", 800, 480, 99, -1, ""},
  };
  for (const CASE& c : cases) {
    testing::internal::CaptureStdout();
    int nResult = omapfb_setformat(&surface, c.w, c.h, static_cast<osalcolorspaceenum_t>(c.nFormat));
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nResult, c.nResult) << c.zName;
    // An empty zPrinted is found in any output, so this check has force only where a refusal
    // prints something.
    EXPECT_NE(sOut.find(c.zPrinted), std::string::npos) << c.zName << ": " << sOut;
    // A refused format leaves displaySize at one full 16-bit screen.
    EXPECT_EQ(surface.s.displaySize, W * H * 2) << c.zName;
  }
  ASSERT_EQ(omapfb_setformat(&surface, W, H, OSAL_VIDEO_RGB565), 0);
  testing::internal::CaptureStdout();
  omapfb_dump(&surface);
  std::string sDump = testing::internal::GetCapturedStdout();
  // A virtual height of 1920 is four pages of 480 rows.
  EXPECT_NE(sDump.find("xres = 800\nyres = 480\nxres_virtual = 800\nyres_virtual = 1920\n"),
            std::string::npos)
      << sDump;
  EXPECT_NE(sDump.find("bits_per_pixel = 16\n"), std::string::npos);
  EXPECT_NE(sDump.find("green.offset = 5\ntransp.offset = 0\n"), std::string::npos) << sDump;
  // The dump prints exactly 19 lines.
  EXPECT_EQ(std::count(sDump.begin(), sDump.end(), '\n'), 19);
  omapfb_stop(&surface);
  omapfb_close(&surface);
}

TEST_F(Display, FillShowsTheNextPageAndStopUnmaps) {
  omapfb_osal_surface_t surface{};
  ASSERT_EQ(omapfb_open(&surface), 0);
  ASSERT_EQ(omapfb_start(&surface), 0);
  osal_buf_t buf{};
  for (int i = 0; i < 5; ++i) {
    omapfb_getpbuff(&surface, &buf);  // pages 0, 1, 2, 3 and 0 again
  }
  EXPECT_EQ(buf.displayIdx, 0);
  omapfb_fillrgb(&surface, 0x07E0F800u);  // the next page in turn: page 1
  EXPECT_EQ(HS_FRAMEBUFFER_nShownOffset(), H);
  // The fill reaches from the first word of page 1 to its last, and page 2 is left alone.
  const auto* p = reinterpret_cast<const U32*>(surface.s.virtDisplays[1]);
  EXPECT_EQ(p[0], 0x07E0F800u);
  EXPECT_EQ(p[W * H / 2 - 1], 0x07E0F800u);
  EXPECT_NE(reinterpret_cast<const U32*>(surface.s.virtDisplays[2])[0], 0x07E0F800u);
  EXPECT_EQ(omapfb_stop(&surface), 0);
  EXPECT_EQ(omapfb_stop(&surface), 0);  // nothing mapped: nothing to do
  omapfb_close(&surface);
}

TEST(DisplayMissing, NoDeviceLeavesTheDisplayUnready) {
  L_UTILS_vInitKernel();
  SUPPORT_ScratchRoot root;
  // Removing /dev/fb0 from the scratch root before initialising leaves no device to open.
  unlink(root.file("/dev/fb0").c_str());
  H_DISPLAY_vInitScreen(0);
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
  U32 u32 = 0;
  DD_LCD_vDisplayScreen(&u32);  // does nothing
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);
  // Powering down with no device must still return.
  H_DISPLAY_vPowerDown();
}
}  // namespace

}  // namespace test_display
