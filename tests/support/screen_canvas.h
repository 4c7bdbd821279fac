// An 800 x 480 screen whose buffer is exactly its size, for drawing a layer
// or a notice in a test and reading its pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/g_types.h"

struct SCREEN_CANVAS {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(800 * 480);
  BITMAP bmp{};
  SCREEN_CANVAS() {
    bmp.pBuffer = reinterpret_cast<uint32_t*>(pixels.data());
    bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
    bmp.pixels_high = bmp.pixels_high_full_screen = 480;
    bmp.__u32PixelWidthOfBuffer = 800;
    bmp.__u32PixelHeightOfBuffer = 480;
    bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
    bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  }
  SCREEN_CANVAS(const SCREEN_CANVAS&) = delete;
  SCREEN_CANVAS& operator=(const SCREEN_CANVAS&) = delete;
  // The pixel at (x, y), y upwards.
  COLOR at(int x, int y) const { return pixels[static_cast<size_t>(479 - y) * 800 + static_cast<size_t>(x)]; }
};
