// Drawing a 40-character line of text against FreeType's own cached glyph
// lookup of the same characters (character-map cache, then small-bitmap
// cache, with the same cache limits), measured in the same iterations:
// counter "ratio" is the system's time over the reference's.
//
//   BM_Line/<size>/0   warm: the glyphs are in the caches
//   BM_Line/<size>/1   cold: the caches were emptied before the draw
//   BM_LineCache/<size> warm, with "glyph_bytes": the bytes the line's 40
//                      glyph bitmaps take. With the 32,768-byte cache of a
//                      model that has the wide face, the line stays warm up
//                      to about size 60 (77 KB of bitmaps: FreeType checks
//                      its limit only when it adds a node for a new run of
//                      16 glyph indexes) and is rendered anew on every draw
//                      from about size 70 (106 KB) on. A domestic model's 262,144 bytes keep it
//                      warm through size 80; from about size 94 the capitals
//                      pass 127 pixels, which the small-bitmap cache cannot
//                      hold, and are rendered on every draw on any model.
//
// The unit runs as a model with the wide face (the small cache); set
// SH_BENCH_DOMESTIC=1 for a domestic model (262,144 bytes, four sizes).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <chrono>
#include <cstdlib>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/model.h"
#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "kernel/l_utils.h"

namespace {

const char kLine[] = "Depth 12.5 ft, Water 18.4, SOG 3.2 kn AV";
static_assert(sizeof(kLine) == 41);

bool Domestic() {
  const char* e = std::getenv("SH_BENCH_DOMESTIC");
  return e != nullptr && *e == '1';
}

// FreeType's cache manager with the system's limits, on the bold face.
class Reference {
 public:
  Reference() {
    FT_Init_FreeType(&lib_);
    const bool d = Domestic();
    FTC_Manager_New(lib_, d ? 2 : 3, d ? 4 : 1, d ? 0x40000 : 0x8000, Request, this, &manager_);
    FTC_SBitCache_New(manager_, &sbits_);
    FTC_CMapCache_New(manager_, &cmaps_);
  }
  ~Reference() {
    FTC_Manager_Done(manager_);
    FT_Done_FreeType(lib_);
  }
  void Flush() { FTC_Manager_Reset(manager_); }
  // Looks every character of the line up; returns the glyph bytes.
  size_t Lookup(int size) {
    FTC_ImageTypeRec type{};
    type.face_id = this;
    type.width = type.height = size * 60 / 44;
    type.flags = FT_LOAD_RENDER;
    size_t bytes = 0;
    for (const char* p = kLine; *p; ++p) {
      if (*p == ' ') continue;
      FT_UInt gi = FTC_CMapCache_Lookup(cmaps_, this, 0, FT_UInt32(uint8_t(*p)));
      FTC_SBit sbit = nullptr;
      FTC_SBitCache_Lookup(sbits_, &type, gi, &sbit, nullptr);
      benchmark::DoNotOptimize(sbit);
      if (sbit) bytes += size_t(sbit->pitch) * sbit->height;
    }
    return bytes;
  }

 private:
  static FT_Error Request(FTC_FaceID, FT_Library lib, FT_Pointer, FT_Face* face) {
    return FT_New_Memory_Face(lib, MyriadPro_Bold_CVcoding.pu8TTFdata,
                              FT_Long(MyriadPro_Bold_CVcoding.u32MaxWidth), 0, face);
  }
  FT_Library lib_ = nullptr;
  FTC_Manager manager_ = nullptr;
  FTC_SBitCache sbits_ = nullptr;
  FTC_CMapCache cmaps_ = nullptr;
};

struct Screen {
  std::vector<uint32_t> buffer = std::vector<uint32_t>(800 * 480 / 2);
  BITMAP bmp{};
  Screen() {
    bmp.pBuffer = buffer.data();
    bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
    bmp.pixels_high = bmp.pixels_high_full_screen = 480;
    bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
    bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
    bmp.__u32PixelWidthOfBuffer = 800;
    bmp.__u32PixelHeightOfBuffer = 480;
  }
};

Screen& TheScreen() {
  static Screen* screen = [] {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    // The default model has the wide face; 471 (no model) is domestic.
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SMDL"), Domestic() ? 471 : 592, P_HIGHEST);
    G_TRUETYPE_bInit();
    G_TRUETYPE_vSelectFontSet(0);
    return new Screen;
  }();
  return *screen;
}

Reference& TheReference() {
  static Reference* ref = new Reference;
  return *ref;
}

// Empties the text code's caches by drawing the line at large sizes, whose
// glyphs fill them many times over.
void Evict(Screen& s, int size) {
  for (int other = 150; other <= 161; ++other) {
    if (other == size) continue;
    POINT a = {0, 200};
    G_TRUETYPE_M_vPut(&s.bmp, kLine, &a, 0xFFFF, &myriad_pro_fonts[0][other]);
  }
}

void BM_Line(benchmark::State& state) {
  const int size = int(state.range(0));
  const bool cold = state.range(1) != 0;
  Screen& s = TheScreen();
  Reference& ref = TheReference();
  const FONT_DEF* font = &myriad_pro_fonts[0][size];
  double system = 0, reference = 0;
  for (auto _ : state) {
    if (cold) {
      Evict(s, size);
      ref.Flush();
    }
    auto t0 = std::chrono::steady_clock::now();
    POINT a = {0, 100};
    G_TRUETYPE_M_vPut(&s.bmp, kLine, &a, 0xFFFF, font);
    auto t1 = std::chrono::steady_clock::now();
    ref.Lookup(size);
    auto t2 = std::chrono::steady_clock::now();
    double sys = std::chrono::duration<double>(t1 - t0).count();
    system += sys;
    reference += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(sys);
  }
  state.counters["system_us"] = benchmark::Counter(system * 1e6 / double(state.iterations()));
  state.counters["reference_us"] = benchmark::Counter(reference * 1e6 / double(state.iterations()));
  state.counters["ratio"] = reference > 0 ? system / reference : 0;
}
BENCHMARK(BM_Line)->ArgsProduct({{17, 44, 100}, {0, 1}})->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LineCache(benchmark::State& state) {
  const int size = int(state.range(0));
  Screen& s = TheScreen();
  Reference& ref = TheReference();
  const FONT_DEF* font = &myriad_pro_fonts[0][size];
  size_t bytes = 0;
  double system = 0, reference = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    POINT a = {0, 100};
    G_TRUETYPE_M_vPut(&s.bmp, kLine, &a, 0xFFFF, font);
    auto t1 = std::chrono::steady_clock::now();
    bytes = ref.Lookup(size);
    auto t2 = std::chrono::steady_clock::now();
    double sys = std::chrono::duration<double>(t1 - t0).count();
    system += sys;
    reference += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(sys);
  }
  state.counters["glyph_bytes"] = double(bytes);
  state.counters["ratio"] = reference > 0 ? system / reference : 0;
}
BENCHMARK(BM_LineCache)->DenseRange(20, 100, 10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
