// Bitmaps: headers and owned buffers, the coordinate and clip rules, pixel
// puts and blends, the fill and the block copies.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "platform/h_memory.h"
#include "graphics/g_bmp.h"
#include "graphics/g_buffers.h"
#include "graphics/g_pixel.h"
#include "support/child_process.h"
#include "support/threads_check.h"

namespace test_bitmap {

SUPPORT_TESTS_START_THREADS();

namespace {

// With no header and no buffer the call allocates both. Odd sizes round up to even in the buffer:
// 5 x 3 becomes 6 x 4, which is 24 pixels. The clip and full-screen edges stay inclusive at the
// visible size, so right is 5 - 1 = 4 and top is 3 - 1 = 2.
TEST(BitmapBuffers, CreateRoundsStrideAndRowsUpAndOwnsAnAlignedBuffer) {
  BITMAP* b = G_BUFFERS_pCreateBitmap(5, 3, nullptr, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->pixels_wide, 5);
  EXPECT_EQ(b->pixels_high, 3);
  EXPECT_EQ(b->__u32PixelWidthOfBuffer, 6u);
  EXPECT_EQ(b->__u32PixelHeightOfBuffer, 4u);
  EXPECT_EQ(b->s32ClipLeft, 0);
  EXPECT_EQ(b->s32ClipBottom, 0);
  EXPECT_EQ(b->s32ClipRight, 4);
  EXPECT_EQ(b->s32ClipTop, 2);
  EXPECT_EQ(b->pixels_wide_full_screen, 5);
  EXPECT_EQ(b->pixels_high_full_screen, 3);
  EXPECT_EQ(b->s32ClipRight_full_screen, 4);
  EXPECT_EQ(b->s32ClipTop_full_screen, 2);
  // The owned buffer starts on a 4-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b->pBuffer) % 4, 0u);
  // The fill reaches all 24 pixels of the rounded buffer, nothing beyond.
  G_BMP_vSet(b, 0xBEEF);
  const uint16_t* p = reinterpret_cast<const uint16_t*>(b->pBuffer);
  for (int i = 0; i < 24; i++) EXPECT_EQ(p[i], 0xBEEF) << i;
  G_BUFFERS_vFreeBitmap(b);

  // Headers over a caller's buffer, and in a caller's header.
  std::vector<U32> words(4 * 8 / 2, 0);
  BITMAP header;
  // Given both a header and a buffer, the call fills in the caller's header, returns it and points
  // it at the caller's words.
  EXPECT_EQ(G_BUFFERS_pCreateBitmap(4, 7, &header, words.data()), &header);
  EXPECT_EQ(header.pBuffer, words.data());
  EXPECT_EQ(header.__u32PixelHeightOfBuffer, 8u);
  // Given a header but no buffer, the call allocates a buffer and rewrites the same header, so the
  // words vector is no longer in use.
  BITMAP* owned = G_BUFFERS_pCreateBitmap(1, 1, &header, nullptr);
  EXPECT_EQ(owned, &header);
  G_BMP_vSet(owned, 1);
  // Only the buffer is ours to free here; the header is the caller's.
  U32 distance;
  memcpy(&distance, reinterpret_cast<uint8_t*>(header.pBuffer) - 4, 4);
  EXPECT_GE(distance, 4u);
  EXPECT_LE(distance, 7u);
  H_MEMORY_vFree(reinterpret_cast<uint8_t*>(header.pBuffer) - distance);

  // 800 and 480 are both even, so the buffer matches the visible size with no rounding.
  BITMAP* screen = G_BUFFERS_pCreateFullScreenBitmapHeader();
  EXPECT_EQ(screen->pixels_wide, 800);
  EXPECT_EQ(screen->pixels_high, 480);
  EXPECT_EQ(screen->__u32PixelWidthOfBuffer, 800u);
  EXPECT_EQ(screen->__u32PixelHeightOfBuffer, 480u);
  G_BUFFERS_vFreeFullScreenBitmapHeader(screen);
}

// Each body runs in a child process and must exit with status 10 and the heap's message rather
// than return. The temporary directory is named through VARNOTH_CWD before any child starts.
TEST(BitmapBuffers, BuffersLargerThanTheHeapEndInItsFatalError) {
  char zDir[] = "/tmp/sh_bitmap_XXXXXX";
  ASSERT_NE(mkdtemp(zDir), nullptr);
  setenv("VARNOTH_CWD", zDir, 1);
  void (*const bodies[])() = {
      [] { G_BUFFERS_pCreateFullScreenBitmap(); },
      // Sizes whose rounding or product leaves 32 bits do not wrap to a
      // small buffer.
      [] { G_BUFFERS_pCreateBitmap(0xFFFFFFFFu, 1, nullptr, nullptr); },
      [] { G_BUFFERS_pCreateBitmap(0x10000u, 0x10000u, nullptr, nullptr); },
  };
  // In 32 bits, 0xFFFFFFFF + 1 and 0x10000 * 0x10000 both come to 0. These cases must still be
  // refused, not turned into an empty buffer.
  for (auto body : bodies) {
    SUPPORT_CHILD_RESULT r = SUPPORT_runChild(body);
    EXPECT_TRUE(r.bExited);
    EXPECT_EQ(r.nStatus, 10);
    EXPECT_NE(r.sOutput.find("Requesting a partition that is too large"), std::string::npos) << r.sOutput;
  }
}

// Logical y counts up from the bottom. (0, 0) is the first pixel of memory row 479, index 479 *
// 800, and (799, 479) is index 799 in memory row 0.
TEST(BitmapPixels, LogicalRowsCountFromTheBottomAndTheClipIsInclusive) {
  Canvas c(800, 480);
  G_PIXEL_vPut(&c.bmp, 0, 0, 0x1111);
  G_PIXEL_vPut(&c.bmp, 799, 479, 0x2222);
  EXPECT_EQ(c.Pixels()[479 * 800], 0x1111);
  EXPECT_EQ(c.Pixels()[799], 0x2222);

  Canvas s(10, 10);
  // The clip covers x 2 to 6 and y 3 to 7 with both ends inclusive, so the cases one past each
  // edge, and those at the 32-bit limits, must draw nothing.
  s.SetClip(2, 3, 6, 7);
  struct {
    PIXEL x, y;
    bool drawn;
  } const cases[] = {
      {2, 3, true},          {6, 7, true},  {7, 5, false},  {1, 5, false},
      {4, 8, false},         {4, 2, false}, {-1, 5, false}, {INT32_MIN, INT32_MIN, false},
      {INT32_MAX, 5, false},
  };
  for (const auto& t : cases) {
    s.Fill(0);
    G_PIXEL_vPut(&s.bmp, t.x, t.y, 0xFFFF);
    // An alpha of 0 stores the colour as it is, so this second call hits the same pixel and a
    // drawn case still shows exactly one pixel.
    G_PIXEL_vPutAlpha(&s.bmp, t.x, t.y, 0xFFFF, 0);
    EXPECT_EQ(s.Drawn().size(), t.drawn ? 1u : 0u) << t.x << "," << t.y;
    EXPECT_EQ(s.ChangedOutsideClip(0), 0u);
  }
}

// Each field comes out as (fresh * (256 - alpha) + old * alpha) >> 8, summed before the shift. So
// white over white at 128 gives (31 * 128 + 31 * 128) >> 8 = 31, not 15 + 15 = 30.
TEST(BitmapPixels, BlendingWeighsTheOldPixelByAlpha) {
  struct {
    COLOR fresh, old;
    uint8_t alpha;
    COLOR result;
  } const cases[] = {
      {0xF800, 0x001F, 128, 0x780F},  // red over blue, half and half
      {0xFFFF, 0xFFFF, 128, 0xFFFF},  // white over white stays white
      {0xFFFF, 0x0000, 255, 0x0000},  // 31 / 256 truncates to 0
      {0x1234, 0xFFFF, 0, 0x1234},    // 0 stores the colour unchanged
      {0x07E0, 0x0000, 64, 0x05E0},   // green 63 * 192 >> 8 = 47
  };
  Canvas c(4, 4);
  for (const auto& t : cases) {
    c.Set(1, 1, t.old);
    G_PIXEL_vPutAlpha(&c.bmp, 1, 1, t.fresh, t.alpha);
    EXPECT_EQ(c.At(1, 1), t.result) << std::hex << t.fresh << " over " << t.old;
  }
}

// Physical y counts down from the top, so on a bitmap 4 high physical y equals 3 minus logical y.
// Physical (2, 0) is logical (2, 3), and logical (5, 0) is physical (5, 3).
TEST(BitmapPixels, PhysicalOperationsAddressRowsFromTheTop) {
  Canvas c(6, 4);
  G_PIXEL_vPutDirect(&c.bmp, 2, 0, 0xAAAA);
  EXPECT_EQ(c.At(2, 3), 0xAAAA);
  EXPECT_EQ(G_PIXEL_colorGetPhysicalPixel(&c.bmp, 2, 0), 0xAAAA);
  c.Set(5, 0, 0x5555);
  EXPECT_EQ(G_PIXEL_colorGetPhysicalPixel(&c.bmp, 5, 3), 0x5555);
}

// Every source pixel gets a distinct non-zero value, so a misplaced or missing copy shows. The
// band call takes source column 2 to destination column 5 for 3 columns over all rows, so
// destination x reads source x - 3.
TEST(BitmapBlocks, BandCopyCopiesColumnsOverTheFullHeight) {
  Canvas src(8, 5), dst(10, 5);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 8; x++) src.Set(x, y, COLOR(y * 16 + x + 1));
  G_BMP_vCopyRegion(&src.bmp, &dst.bmp, 2, 5, 3);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 10; x++) {
      COLOR want = (x >= 5 && x < 8) ? COLOR(y * 16 + (x - 3) + 1) : 0;
      EXPECT_EQ(dst.At(x, y), want) << x << "," << y;
    }
  // Within one bitmap: a single column, and bands that share pixels.
  G_BMP_vCopyRegion(&src.bmp, &src.bmp, 7, 0, 1);
  for (int y = 0; y < 5; y++) EXPECT_EQ(src.At(0, y), COLOR(y * 16 + 8));
  // The source columns 2 to 5 and the destination columns 3 to 6 overlap. Each destination column
  // still ends up with the original source column one to its left, so the overlap does not repeat
  // column 2 across the band.
  G_BMP_vCopyRegion(&src.bmp, &src.bmp, 2, 3, 4);
  for (int y = 0; y < 5; y++)
    for (int x = 3; x < 7; x++) EXPECT_EQ(src.At(x, y), COLOR(y * 16 + (x - 1) + 1));
  G_BMP_vCopyRegion(&src.bmp, &dst.bmp, 0, 0, 0);  // nothing
}

TEST(BitmapBlocks, RectangleCopiesKeepTheirOrientation) {
  Canvas src(8, 6), dst(9, 7);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) src.Set(x, y, COLOR(0x100 * y + x + 1));
  POINT from = {1, 2}, to = {4, 1};
  // A 3 x 4 block from source (1, 2) goes to destination (4, 1), so destination (x, y) reads
  // source (x - 3, y + 1), and every other pixel stays 0.
  G_BMP_vPlaceLogicalOnLogical(&dst.bmp, &to, &src.bmp, &from, 3, 4);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 9; x++) {
      bool in = x >= 4 && x < 7 && y >= 1 && y < 5;
      EXPECT_EQ(dst.At(x, y), in ? COLOR(0x100 * (y + 1) + (x - 3) + 1) : 0) << x << "," << y;
    }

  // Physical source (rows from the top): its top row lands on the top row.
  dst.Fill(0);
  // The source is 6 rows high, so logical y 5 is physical row 0.
  src.Set(2, 5, 0xFFFE);  // physical (2, 0)
  src.Set(3, 5, 0xFFFF);  // physical (3, 0)
  POINT phys = {2, 0};
  G_BMP_vCopyPhysicalToLogical(&dst.bmp, &to, &src.bmp, &phys, 3, 2, 0xFFFE);
  EXPECT_EQ(dst.At(4, 2), 0xFFFE);  // 0xFFFE copies everything, itself included
  EXPECT_EQ(dst.At(5, 2), 0xFFFF);
  EXPECT_EQ(dst.At(4, 1), src.At(2, 4));
  dst.Fill(0);
  // With 0xFFFF as the last argument, source pixels of that colour are skipped, so destination (5,
  // 2) keeps the 0 fill.
  G_BMP_vCopyPhysicalToLogical(&dst.bmp, &to, &src.bmp, &phys, 3, 2, 0xFFFF);
  EXPECT_EQ(dst.At(5, 2), 0);  // white left out
  EXPECT_EQ(dst.At(4, 2), 0xFFFE);
  // Through the clip, for any destination.
  dst.Fill(0x0841);
  dst.SetClip(2, 2, 6, 5);
  for (PIXEL x : {INT32_MIN, -3, 0, 5, INT32_MAX - 1})
    for (PIXEL y : {INT32_MIN, -2, 3, INT32_MAX}) {
      POINT at = {x, y};
      POINT origin = {0, 0};
      G_BMP_vCopyPhysicalToLogical(&dst.bmp, &at, &src.bmp, &origin, 8, 6, 0xFFFE);
    }
  EXPECT_EQ(dst.ChangedOutsideClip(0x0841), 0u);
}

}  // namespace

}  // namespace test_bitmap
