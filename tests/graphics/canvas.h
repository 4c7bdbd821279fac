// A drawing surface for the graphics tests: a BITMAP header over a buffer of
// exactly the header's size (so AddressSanitizer sees any write outside it),
// with logical pixel access and set comparison helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/g_types.h"
#include "support/png_dump.h"
#include "support/paths.h"

struct Canvas {
  std::unique_ptr<uint32_t[]> words;
  BITMAP bmp{};

  Canvas(int32_t w, int32_t h, COLOR background = 0) {
    uint32_t stride = (uint32_t(w) + 1) & ~1u, rows = (uint32_t(h) + 1) & ~1u;
    words.reset(new uint32_t[size_t(stride) * rows / 2]);
    bmp.pBuffer = words.get();
    bmp.pixels_wide = bmp.pixels_wide_full_screen = w;
    bmp.pixels_high = bmp.pixels_high_full_screen = h;
    bmp.__u32PixelWidthOfBuffer = stride;
    bmp.__u32PixelHeightOfBuffer = rows;
    SetClip(0, 0, w - 1, h - 1);
    bmp.s32ClipLeft_full_screen = bmp.s32ClipBottom_full_screen = 0;
    bmp.s32ClipRight_full_screen = w - 1;
    bmp.s32ClipTop_full_screen = h - 1;
    Fill(background);
  }

  void SetClip(PIXEL left, PIXEL bottom, PIXEL right, PIXEL top) {
    bmp.s32ClipLeft = left, bmp.s32ClipBottom = bottom, bmp.s32ClipRight = right, bmp.s32ClipTop = top;
  }

  uint16_t* Pixels() const { return reinterpret_cast<uint16_t*>(words.get()); }
  size_t Count() const { return size_t(bmp.__u32PixelWidthOfBuffer) * bmp.__u32PixelHeightOfBuffer; }

  void Fill(COLOR c) {
    for (size_t i = 0; i < Count(); i++) Pixels()[i] = c;
  }

  // Logical (x, y), y upwards.
  COLOR At(int32_t x, int32_t y) const {
    return Pixels()[size_t(bmp.pixels_high_full_screen - y - 1) * bmp.__u32PixelWidthOfBuffer + x];
  }
  void Set(int32_t x, int32_t y, COLOR c) {
    Pixels()[size_t(bmp.pixels_high_full_screen - y - 1) * bmp.__u32PixelWidthOfBuffer + x] = c;
  }

  // Logical positions of the visible picture whose colour is not `background`.
  std::set<std::pair<int, int>> Drawn(COLOR background = 0) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < bmp.pixels_high; y++)
      for (int x = 0; x < bmp.pixels_wide; x++)
        if (At(x, y) != background) s.insert({x, y});
    return s;
  }

  // Buffer pixels (rounding columns and rows included) outside the clip that
  // differ from `background`.
  size_t ChangedOutsideClip(COLOR background) const {
    size_t n = 0;
    for (uint32_t row = 0; row < bmp.__u32PixelHeightOfBuffer; row++) {
      for (uint32_t x = 0; x < bmp.__u32PixelWidthOfBuffer; x++) {
        int64_t y = int64_t{bmp.pixels_high_full_screen} - row - 1;
        bool in = int64_t(x) >= bmp.s32ClipLeft && int64_t(x) <= bmp.s32ClipRight && y >= bmp.s32ClipBottom &&
                  y <= bmp.s32ClipTop;
        if (!in && Pixels()[size_t(row) * bmp.__u32PixelWidthOfBuffer + x] != background) n++;
      }
    }
    return n;
  }

  // Writes the picture beside the test binary for a person to look at.
  void Dump(const std::string& name) const {
    PNGDUMP_bWriteBitmap((std::string(SUPPORT_zBinaryDir()) + "/" + name + ".png").c_str(), &bmp);
  }
};

typedef std::set<std::pair<int, int>> PixelSet;

// The outline walk of circles, arcs and rounded corners, written out step by
// step: visit(a, b) for every step, a rising from 0 and b falling from R, the
// offsets from the centre of the step's point in the first octant.
template <typename Int, typename Visit>
void ForEachCircleStep(Int R, Visit visit) {
  Int px = 0, py = 2 * R, sd = -2 * R;
  while (px <= py) {
    visit(px / 2, py / 2);
    sd += 2 * px + 1;
    px++;
    if (sd > 0) {
      py--;
      sd -= 2 * py + 1;
    }
  }
}
