// An 800 x 480 screen bitmap of the test's own, filled with one colour and
// probed with y upwards as the views draw; its buffer is exactly its size,
// so two screens compare by their pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/g_types.h"

struct SUPPORT_SCREEN {
  std::vector<uint16_t> pixels;
  BITMAP bmp{};
  explicit SUPPORT_SCREEN(COLOR fill = 0x1234) : pixels(800 * 480, fill) {
    bmp.pBuffer = reinterpret_cast<uint32_t*>(pixels.data());
    bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
    bmp.pixels_high = bmp.pixels_high_full_screen = 480;
    bmp.__u32PixelWidthOfBuffer = 800;
    bmp.__u32PixelHeightOfBuffer = 480;
    bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
    bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  }
  // The bitmap points into the pixels: a copy would draw into the original.
  SUPPORT_SCREEN(const SUPPORT_SCREEN&) = delete;
  SUPPORT_SCREEN& operator=(const SUPPORT_SCREEN&) = delete;
  // The pixel at (x, y), y upwards.
  COLOR At(int x, int y) const { return pixels[size_t(479 - y) * 800 + size_t(x)]; }
};
