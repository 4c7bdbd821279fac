// Chart primitives and the 3-D renderer against their plain references,
// each pair timed in the same run:
// - 10,000 brush-line segments (brush 2) against the same segments as plain lines;
// - 10,000 patterned-line segments against the same segments as plain lines;
// - a scene of textured quadrilaterals against a plain fill of the same area.
// Each benchmark reports the system's time, the reference's and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "graphics/grlib/gp_gl.h"
#include "graphics/tsDisplay.h"
#include "kernel/l_utils.h"

namespace {

constexpr int kW = 800, kH = 480, kSegments = 10000;

struct Segment {
  SINT x1, y1, x2, y2;
};

std::vector<Segment> Segments() {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> x(-40, kW + 40), y(-40, kH + 40);
  std::vector<Segment> v(kSegments);
  for (Segment& s : v) s = {x(rng), y(rng), x(rng), y(rng)};
  return v;
}

double Draw(GR_CONTEXT* g, const std::vector<Segment>& segs) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const Segment& s : segs) {
    gr_SetAbsPenPos(g, s.x1, s.y1);
    gr_DrawAbsLine(g, s.x2, s.y2);
  }
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the styled segments and the plain ones alternately, so that both
// meet the same machine state; reports both and the ratio.
void StyledAgainstPlain(benchmark::State& state, void (*style)(GR_CONTEXT*)) {
  std::vector<uint32_t> buffer((kW / 2) * kH);
  GR_CONTEXT styled{}, plain{};
  gr_InitGC(&styled, kW, kH, reinterpret_cast<VSCREENPTR>(buffer.data()));
  gr_InitGC(&plain, kW, kH, reinterpret_cast<VSCREENPTR>(buffer.data()));
  style(&styled);
  const std::vector<Segment> segs = Segments();
  double tStyled = 0, tPlain = 0;
  for (auto _ : state) {
    tStyled += Draw(&styled, segs);
    tPlain += Draw(&plain, segs);
  }
  const double n = (double)state.iterations();
  state.counters["system_ms"] = tStyled / n * 1e3;
  state.counters["plain_ms"] = tPlain / n * 1e3;
  state.counters["ratio"] = tStyled / tPlain;
}

void BrushLines(benchmark::State& state) {
  StyledAgainstPlain(state, [](GR_CONTEXT* g) {
    gr_SetDrawingTool(g, BRUSH);
    gr_SetPixelSize(g, 2);
  });
}
BENCHMARK(BrushLines)->Unit(benchmark::kMillisecond);

void PatternedLines(benchmark::State& state) {
  StyledAgainstPlain(state, [](GR_CONTEXT* g) {
    static const UCHAR dashes[8] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
    gr_InitPattern(dashes, 49, 8, 8, 8);
    gr_SetPatternType(g, 49);
    gr_SetPatternStatus(g, GL_TRUE);
  });
}
BENCHMARK(PatternedLines)->Unit(benchmark::kMillisecond);

// A 16 x 10 grid of textured quadrilaterals covering the whole target.
void TexturedQuads(benchmark::State& state) {
  std::vector<u16> front(kW * kH), back(kW * kH), texture(512 * 512);
  for (size_t i = 0; i < texture.size(); i++) texture[i] = (u16)(i * 2654435761u >> 16);
  L_UTILS_vInitKernel();  // the vertex buffers come from the message heap
  static tsDisplay d;
  tsDisplay_Init(&d, kW, kH, front.data(), back.data(), nullptr);
  d.RenderMode = tsRM_FULL;
  for (i32 mode : {TS_MODELVIEW, TS_PROJECTION}) {
    tsDisplay_MatrixMode(&d, mode);
    tsDisplay_LoadIdentity(&d);
  }
  tsDisplay_CombineMatrices(&d);
  tsDisplay_BindTexture(&d, 0, texture.data());
  constexpr int kCols = 16, kRows = 10;
  std::vector<i32> xyz, uv, idx;
  for (int r = 0; r <= kRows; r++)
    for (int c = 0; c <= kCols; c++) {
      xyz.insert(xyz.end(), {(2 * c - kCols) * 2048 / kCols, (2 * r - kRows) * 2048 / kRows, -1024});
      uv.insert(uv.end(), {c * 0xFFFF / kCols, r * 0xFFFF / kRows});
    }
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kCols; c++) {
      const int v = r * (kCols + 1) + c;
      idx.insert(idx.end(), {v, v + 1, v + kCols + 2, v + kCols + 1});
    }
  tsDisplay_VertexPointer(&d, 3, 0, 0, xyz.data());
  tsDisplay_TexCoordPointer(&d, 2, 0, 0, uv.data());
  double tScene = 0, tFill = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    tsDisplay_ProcessVertices(&d, 0, (kRows + 1) * (kCols + 1));
    tsDisplay_DrawTextureQuad(&d, (i32)idx.size(), idx.data());
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    std::fill(back.begin(), back.end(), (u16)t0.time_since_epoch().count());
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    tScene += std::chrono::duration<double>(t1 - t0).count();
    tFill += std::chrono::duration<double>(t2 - t1).count();
  }
  tsDisplay_Release(&d);
  const double n = (double)state.iterations();
  state.counters["system_ms"] = tScene / n * 1e3;
  state.counters["plain_ms"] = tFill / n * 1e3;
  state.counters["ratio"] = tScene / tFill;
}
BENCHMARK(TexturedQuads)->Unit(benchmark::kMillisecond);

}  // namespace
