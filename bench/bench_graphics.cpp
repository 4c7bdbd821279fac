// Drawing primitives against the physical limit of the same work, each pair
// timed alternately in the same run:
// - a full-screen 800 x 480 fill against memset of the same bytes;
// - a full-screen 16-bit image put against memcpy of the same bytes;
// - a full-screen translucent box against the opaque fill;
// - 1000 random lines against storing the same number of pixels in a row;
// - a 64 x 64 32-bit icon put against memcpy of its 64 rows.
// Each benchmark reports the system's time, the reference's and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_image.h"
#include "graphics/g_line.h"
#include "bench_pair.h"

namespace {

using bench::kH;
using bench::kW;
using bench::Pair;
using bench::Screen;

void BM_FullScreenFill(benchmark::State& state) {
  Screen s;
  const POINT origin = {0, 0};
  static COLOR color = 0x1234;
  Pair(
      state, [&] { G_BOX_vDrawFilled(&s.bmp, color, &origin, kW, kH); },
      [&] { memset(s.words.data(), color & 0xFF, kW * kH * 2); });
}

void BM_FullScreenImage16(benchmark::State& state) {
  Screen s;
  std::vector<COLOR> pixels(kW * kH);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = COLOR(i % 0xFFFE);
  IMAGE image = {pixels.data(), nullptr, kW, kH, 0};
  const POINT origin = {0, 0};
  Pair(
      state, [&] { G_IMAGE_vPut(&s.bmp, &image, &origin); },
      [&] { memcpy(s.words.data(), pixels.data(), kW * kH * 2); });
}

void BM_TranslucentBox(benchmark::State& state) {
  Screen s;
  const POINT origin = {0, 0};
  Pair(
      state, [&] { G_BOX_vDrawFilledAlpha(&s.bmp, 0x3A08, &origin, kW, kH, 51); },
      [&] { G_BOX_vDrawFilled(&s.bmp, 0x3A08, &origin, kW, kH); });
}

void BM_RandomLines(benchmark::State& state) {
  Screen s;
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> x(-40, kW + 40), y(-40, kH + 40);
  std::vector<POINT> ends(2000);
  for (POINT& p : ends) p = {x(rng), y(rng)};
  // The reference stores as many pixels as the lines are long.
  size_t nPixels = 0;
  for (size_t i = 0; i < ends.size(); i += 2) {
    nPixels += size_t(std::max(std::abs(ends[i].x - ends[i + 1].x), std::abs(ends[i].y - ends[i + 1].y)) + 1);
  }
  std::vector<COLOR> sink(nPixels);
  Pair(
      state,
      [&] {
        for (size_t i = 0; i < ends.size(); i += 2) G_LINE_vDraw(&s.bmp, 0xFFFF, &ends[i], &ends[i + 1]);
      },
      [&] {
        for (size_t i = 0; i < nPixels; i++) sink[i] = COLOR(i);
      });
}

void BM_Icon64(benchmark::State& state) {
  Screen s;
  std::vector<uint8_t> records(64 * 64 * 4);
  for (size_t i = 0; i < records.size(); i += 4) {
    records[i] = uint8_t(i), records[i + 1] = uint8_t(i >> 8), records[i + 2] = 0x40;
    records[i + 3] = (i / 4) % 7 == 0 ? 128 : 255;  // some blended pixels, like real icons
  }
  ICON icon = {records.data(), nullptr, 64, 64, ICON_PNG_IMAGE32};
  std::vector<COLOR> rows(64 * 64);
  const POINT at = {300, 200};
  Pair(
      state, [&] { G_ICON_vPut(&s.bmp, &icon, &at); },
      [&] {
        for (int r = 0; r < 64; r++)
          memcpy(reinterpret_cast<COLOR*>(s.words.data()) + (80 + r) * kW + 300, &rows[r * 64], 128);
      });
}

BENCHMARK(BM_FullScreenFill);
BENCHMARK(BM_FullScreenImage16);
BENCHMARK(BM_TranslucentBox);
BENCHMARK(BM_RandomLines);
BENCHMARK(BM_Icon64);

}  // namespace
