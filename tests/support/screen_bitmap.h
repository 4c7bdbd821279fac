// An 800 x 480 screen bitmap of the test's own, filled with one colour and
// probed with y upwards as the views draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/g_types.h"

struct SUPPORT_SCREEN {
  std::unique_ptr<uint16_t[]> pixels{new uint16_t[800 * 480]()};
  BITMAP bmp{};
  explicit SUPPORT_SCREEN(COLOR fill = 0x1234) {
    for (size_t i = 0; i < 800 * 480; ++i) pixels[i] = fill;
    bmp.pBuffer = reinterpret_cast<uint32_t*>(pixels.get());
    bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
    bmp.pixels_high = bmp.pixels_high_full_screen = 480;
    bmp.__u32PixelWidthOfBuffer = 800;
    bmp.__u32PixelHeightOfBuffer = 480;
    bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
    bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  }
  COLOR At(int x, int y) const { return pixels[size_t(479 - y) * 800 + size_t(x)]; }
};
