// A graphic context over a small buffer with guard words on both sides, for
// the chart primitive tests: pixel reads in physical and upward coordinates,
// and checks that nothing was written outside the buffer or the clip.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/grlib/gp_gl.h"

struct GrCanvas {
  static constexpr uint32_t kGuard = 0xA5A5A5A5u;
  static constexpr size_t kGuardWords = 64;
  int w, h, rowsize;
  std::vector<uint32_t> words;
  GR_CONTEXT ctx{};

  GrCanvas(int width, int height, uint16_t background = 0)
      : w(width),
        h(height),
        rowsize((width + 1) / 2),
        words(kGuardWords * 2 + (size_t)rowsize * height, kGuard) {
    for (size_t i = 0; i < (size_t)rowsize * h; i++) buf()[i] = background * 0x10001u;
    gr_InitGC(&ctx, w, h, reinterpret_cast<VSCREENPTR>(buf()));
  }
  uint32_t* buf() { return words.data() + kGuardWords; }
  // Physical pixel (y downward).
  uint16_t phys(int x, int y) const {
    uint32_t word = words[kGuardWords + (size_t)y * rowsize + x / 2];
    return (x & 1) ? word >> 16 : word & 0xFFFF;
  }
  // Pixel at the system's upward y.
  uint16_t at(int x, int y) const { return phys(x, h - 1 - y); }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuardWords; i++) {
      if (words[i] != kGuard || words[words.size() - 1 - i] != kGuard) return false;
    }
    return true;
  }
  // Physical pixels that differ from `background` outside the clip rectangle.
  int ChangedOutsideClip(uint16_t background = 0) const {
    int n = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        bool in = x >= ctx.cliporig.px && x <= ctx.cliplim.px && y >= ctx.cliporig.py && y <= ctx.cliplim.py;
        if (!in && phys(x, y) != background) n++;
      }
    return n;
  }
  int CountNot(uint16_t background = 0) const {
    int n = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) n += phys(x, y) != background;
    return n;
  }
  // Upward-y coordinates of every pixel that differs from the background.
  std::vector<std::pair<int, int>> Drawn(uint16_t background = 0) const {
    std::vector<std::pair<int, int>> v;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (at(x, y) != background) v.emplace_back(x, y);
    return v;
  }
};
