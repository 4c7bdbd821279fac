// Display driver over the frame-buffer stand-in: the page table, flips by
// panning, copies of buffers that are no page, the colour key, the PNG
// snapshot, and a missing device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "graphics/g_buffers.h"
#include "graphics/g_pixel.h"
#include "kernel/l_utils.h"
#include "platform/dd_lcd.h"
#include "platform/h_display.h"
#include "platform/hs_framebuffer.h"
#include "platform/omapfbvideoout.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"

namespace {
// Screen size in pixels. Each pixel takes 2 bytes, so one page spans W*H*2 = 768000 bytes.
constexpr int W = 800;
constexpr int H = 480;

// m_root is constructed before SetUp runs, so the screen is initialised with the scratch root
// already in place. The missing-device test keeps the same order by hand, so that it can remove
// the device file in between.
class Display : public ::testing::Test {
 protected:
    void SetUp() override
    {
        L_UTILS_vInitKernel();
        H_DISPLAY_vInitScreen(0);
    }
    SUPPORT_ScratchRoot m_root;
};

// Four pages are handed out, each one page further on than the last. A fifth request finds none
// idle and gets null. Freeing a pointer that is no page leaves the table unchanged, while freeing
// page 2 makes page 2 the next one handed out.
TEST_F(Display, PagesAreTakenInOrderUntilNoneIsIdle)
{
    std::vector<U32*> pages;
    for (int i = 0; i < 4; ++i) {
        U32* p = H_DISPLAY_pu32GetDisplayBuffer();
        ASSERT_NE(p, nullptr);
        if (i > 0) {
            // The difference is taken between U8 pointers so that it counts bytes rather than
            // 4-byte words; for example, page 2 lies 2*800*480*2 = 1536000 bytes past page 0.
            EXPECT_EQ(reinterpret_cast<U8*>(p) - reinterpret_cast<U8*>(pages[0]), i * W * H * 2);
        }
        pages.push_back(p);
    }
    EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
    // A local variable lies outside every page, so freeing it must not release any page.
    U32 u32NotAPage = 0;
    H_DISPLAY_vFreeDisplayBuffer(&u32NotAPage);
    EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
    H_DISPLAY_vFreeDisplayBuffer(pages[2]);
    EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), pages[2]);
}

// Nothing counts as shown before the first display. Showing page 1 pans to it. Showing the same
// page again must neither pan nor wait, and moving back to page 0 returns the previously shown
// page 1 to the idle pool.
TEST_F(Display, ShowingPansToThePageOnceAndIdlesTheOneBefore)
{
    EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);
    U32* p0 = H_DISPLAY_pu32GetDisplayBuffer();
    U32* p1 = H_DISPLAY_pu32GetDisplayBuffer();
    BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
    pBitmap->pBuffer = p1;
    H_DISPLAY_vDisplayBitmap(pBitmap);
    // The shown offset is counted in rows, one page height per page index: page 1 gives 1*480 and
    // page 0 gives 0.
    EXPECT_EQ(HS_FRAMEBUFFER_nShownOffset(), H);
    EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), p1);
    // The pan count is sampled here so that the repeat display below can be shown to add no pan.
    int nPans = HS_FRAMEBUFFER_nPanCount();
    H_DISPLAY_vDisplayBitmap(pBitmap);  // already shown: no pan, no wait
    EXPECT_EQ(HS_FRAMEBUFFER_nPanCount(), nPans);
    pBitmap->pBuffer = p0;
    H_DISPLAY_vDisplayBitmap(pBitmap);
    EXPECT_EQ(HS_FRAMEBUFFER_nShownOffset(), 0);
    EXPECT_EQ(DD_LCD_eBufferStatus(1), BUFFER_IS_IDLE);
    EXPECT_EQ(DD_LCD_eBufferStatus(0), BUFFER_IS_ON_DISPLAY);
    G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

// A buffer that is no page is shown by copying its contents onto the page on display rather than
// by panning. When no page has been shown yet, there is nowhere to copy to.
TEST_F(Display, BufferThatIsNoPageIsCopiedOntoTheShownPage)
{
    // W*H/2 32-bit words hold W*H 16-bit pixels: 192000 words, exactly one page.
    std::vector<U32> own(W * H / 2, 0x12341234u);
    DD_LCD_vDisplayScreen(own.data());  // nothing shown yet: nothing copied
    U32* p3 = nullptr;
    for (int i = 0; i < 4; ++i) {
        p3 = H_DISPLAY_pu32GetDisplayBuffer();
    }
    // Page 3 does not already hold the pattern, so the matching memcmp below can only come from
    // the copy made after page 3 was shown.
    EXPECT_NE(p3[0], 0x12341234u);
    DD_LCD_vDisplayScreen(p3);
    DD_LCD_vDisplayScreen(own.data());
    EXPECT_EQ(std::memcmp(p3, own.data(), W * H * 2), 0);
    std::vector<U32> dump(W * H / 2);
    // The screen dump must read back the shown page, which now holds the copied words.
    H_DISPLAY_vScreenDump(dump.data());
    EXPECT_EQ(dump, own);
}

// The picture is drawn into page 1, so the snapshot matches only if it reads the page selected by
// the pan rather than the start of the frame buffer.
TEST_F(Display, FrameShownAppearsInTheSnapshotPixelForPixel)
{
    U32* p = H_DISPLAY_pu32GetDisplayBuffer();
    p = H_DISPLAY_pu32GetDisplayBuffer();  // page 1, so that the pan matters
    BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
    pBitmap->pBuffer = p;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The colour changes along both axes, so a shift by a row or by a column would show up
            // as differing pixels.
            G_PIXEL_vPut(pBitmap, x, y, static_cast<COLOR>(x * 81 + y * 7));
        }
    }
    H_DISPLAY_vDisplayBitmap(pBitmap);
    std::string sPng = m_root.file("/tmp/shot.png");
    ASSERT_TRUE(HS_FRAMEBUFFER_bSnapshot(sPng.c_str()));
    PNGDUMP_IMAGE image;
    ASSERT_TRUE(PNGDUMP_bRead(sPng.c_str(), &image));
    // The page's memory is read as 16-bit pixels with a stride of W, matching the 2-byte pixels
    // the page layout uses.
    EXPECT_EQ(PNGDUMP_nCompare(image, W, H, reinterpret_cast<const uint16_t*>(p), W, false), 0);
    G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

// Raising SIGHUP only records the request. The file is written during the display call's
// vertical-sync wait, which is why the PNG is read only after the display call.
TEST_F(Display, PersonsTriggerWritesTheScreenAtTheNextFrame)
{
    HS_FRAMEBUFFER_vInstallTrigger();
    U32* p = H_DISPLAY_pu32GetDisplayBuffer();
    // Setting every byte to 0xFF makes each 16-bit pixel 0xFFFF, which is the value checked at
    // pixel 0.
    std::memset(p, 0xFF, W * H * 2);
    raise(SIGHUP);
    BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
    pBitmap->pBuffer = p;
    H_DISPLAY_vDisplayBitmap(pBitmap);  // its vertical-sync wait serves the request
    G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
    PNGDUMP_IMAGE image;
    ASSERT_TRUE(PNGDUMP_bRead(m_root.file("/tmp/screen.png").c_str(), &image));
    EXPECT_EQ(image.au16Pixels.at(0), 0xFFFF);
}

TEST_F(Display, ColourKeyIsSetAndSwitchedOff)
{
    U32* p = H_DISPLAY_pu32GetDisplayBuffer();
    ASSERT_NE(p, nullptr);
    // The key is read through HS_FRAMEBUFFER_nIoctl with descriptor -1, so it shows the colour key
    // the display set up.
    omapfb_color_key key{};
    ASSERT_EQ(HS_FRAMEBUFFER_nIoctl(-1, OMAPFB_GET_COLOR_KEY, &key), 0);
    EXPECT_EQ(key.trans_key, 0x8401u);
    EXPECT_EQ(key.key_type, 2);
    omapfb_osal_surface_t surface{};
    surface.bStandIn = true;
    // With the surface's bStandIn flag set, this call switches the key off, and key_type reads
    // back as 0.
    omapfb_set_chromakey(&surface, -1);
    HS_FRAMEBUFFER_nIoctl(-1, OMAPFB_GET_COLOR_KEY, &key);
    EXPECT_EQ(key.key_type, 0);
}

// This test uses no fixture, because the device file must be removed after the scratch root exists
// but before the screen is initialised.
TEST(DisplayMissing, NoDeviceLeavesTheDisplayUnready)
{
    L_UTILS_vInitKernel();
    SUPPORT_ScratchRoot root;
    unlink(root.file("/dev/fb0").c_str());
    H_DISPLAY_vInitScreen(0);
    // Without /dev/fb0, no page is handed out, displaying a buffer does nothing, and no
    // frame-buffer pointer is reported.
    EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
    U32 u32 = 0;
    DD_LCD_vDisplayScreen(&u32);  // does nothing
    EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);
    // Power-down is called on the display that never became ready as well.
    H_DISPLAY_vPowerDown();
}
}  // namespace
