// Drawing primitives against the same work done the obvious fast way, each
// pair timed alternately in the same run:
// - a full-screen 800 x 480 fill against memset of the same bytes (limit 1.3);
// - a full-screen 16-bit image put against memcpy of the same bytes (1.5);
// - a full-screen translucent box against a plain loop of the same blend
//   over the screen's pixels (3);
// - a 64 x 64 32-bit icon put against a plain loop that blends its records
//   into the screen's rows by the same rule (3);
// - 1000 random lines against storing the same number of pixels in a row, a
//   lower bound only (no limit).
// Each benchmark reports the system's time, the reference's, their ratio and,
// where there is one, the limit the ratio must stay within.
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

// The ratio's limit beside the ratio.
void Limit(benchmark::State& state, double dLimit) { state.counters["limit"] = dLimit; }

void BM_FullScreenFill(benchmark::State& state) {
  Screen s;
  const POINT origin = {0, 0};
  static COLOR color = 0x1234;
  Pair(
      state, [&] { G_BOX_vDrawFilled(&s.bmp, color, &origin, kW, kH); },
      [&] { memset(s.words.data(), color & 0xFF, kW * kH * 2); });
  Limit(state, 1.3);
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
  Limit(state, 1.5);
}

void BM_TranslucentBox(benchmark::State& state) {
  Screen s;
  const POINT origin = {0, 0};
  Pair(
      state, [&] { G_BOX_vDrawFilledAlpha(&s.bmp, 0x3A08, &origin, kW, kH, 51); },
      [&] {
        // Each field: (new * (256 - a) + old * a) >> 8, a the old pixel's weight.
        const uint32_t a = 51, na = 256 - a;
        const uint32_t r = (0x3A08u >> 11) * na, g = ((0x3A08u >> 5) & 0x3F) * na, b = (0x3A08u & 0x1F) * na;
        COLOR* p = reinterpret_cast<COLOR*>(s.words.data());
        for (size_t i = 0; i < size_t(kW) * kH; i++) {
          const uint32_t old = p[i];
          p[i] = COLOR((((r + (old >> 11) * a) >> 8) << 11) | (((g + ((old >> 5) & 0x3F) * a) >> 8) << 5) |
                       ((b + (old & 0x1F) * a) >> 8));
        }
      });
  Limit(state, 3);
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
  const POINT at = {300, 200};
  Pair(
      state, [&] { G_ICON_vPut(&s.bmp, &icon, &at); },
      [&] {
        // Row r from the bottom lands on screen row 200 + r; each field:
        // (A s + (255 - A) d) / 255, an opaque pixel stored as it is.
        COLOR* screen = reinterpret_cast<COLOR*>(s.words.data());
        const uint8_t* rec = records.data();
        for (int r = 0; r < 64; r++) {
          COLOR* p = screen + size_t(kH - 1 - (200 + r)) * kW + 300;
          for (int x = 0; x < 64; x++, rec += 4) {
            const uint32_t A = rec[3], red = rec[0] >> 3, green = rec[1] >> 2, blue = rec[2] >> 3;
            if (A == 255) {
              p[x] = COLOR(red << 11 | green << 5 | blue);
              continue;
            }
            const uint32_t old = p[x], nA = 255 - A;
            p[x] = COLOR((A * red + nA * (old >> 11)) / 255 << 11 |
                         (A * green + nA * ((old >> 5) & 0x3F)) / 255 << 5 |
                         (A * blue + nA * (old & 0x1F)) / 255);
          }
        }
      });
  Limit(state, 3);
}

BENCHMARK(BM_FullScreenFill);
BENCHMARK(BM_FullScreenImage16);
BENCHMARK(BM_TranslucentBox);
BENCHMARK(BM_RandomLines);
BENCHMARK(BM_Icon64);

}  // namespace
