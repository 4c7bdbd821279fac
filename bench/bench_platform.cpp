// Board drivers against their references, each pair timed alternately in
// the same run:
// - showing a frame-buffer page (a pan and the wait for the vertical sync)
//   against the ideal, a sleep to the next frame boundary of a 60 Hz panel;
// - the stand-in's PNG snapshot of the shown page against libpng writing
//   the same 800 x 480 picture with its default settings;
// - the card task's decoding of an 800 x 480 truecolour PNG into a screen
//   bitmap against libpng decoding the same file and converting it to
//   RGB 5-6-5 the same way.
// Each benchmark reports the system's time, the reference's and their ratio.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/t_mmc.h"
#include "graphics/g_buffers.h"
#include "kernel/l_utils.h"
#include "platform/dd_lcd.h"
#include "graphics/h_display.h"
#include "platform/hs_framebuffer.h"
#include "bench_pair.h"

namespace {
constexpr int W = 800;
constexpr int H = 480;

using bench::Pair;

// A scratch root with the frame-buffer stand-in and a folder for pictures,
// set up once for the whole run.
struct ROOT {
  std::string sPath;
  ROOT() {
    sPath = (std::filesystem::temp_directory_path() / "sh_bench_XXXXXX").string();
    if (mkdtemp(sPath.data()) == nullptr) {
      std::abort();
    }
    std::filesystem::create_directories(sPath + "/dev");
    std::filesystem::create_directories(sPath + "/usr/varnoth");
    std::filesystem::create_directories(sPath + "/tmp");
    std::ofstream(sPath + "/dev/fb0");
    setenv("SONARHEAD_ROOT", sPath.c_str(), 1);
    L_UTILS_vInitKernel();
    H_DISPLAY_vInitScreen(0);
  }
  ~ROOT() { std::filesystem::remove_all(sPath); }
};

ROOT& root() {
  static ROOT s_root;
  return s_root;
}

// A picture with smooth areas, edges and noise, RGB top row first.
std::vector<uint8_t> picture() {
  std::mt19937 random(5);
  std::vector<uint8_t> rgb(static_cast<size_t>(W) * H * 3);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
      bool bNoise = (x / 100 + y / 60) % 4 == 0;
      p[0] = bNoise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(x * 255 / W);
      p[1] = bNoise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(y * 255 / H);
      p[2] = static_cast<uint8_t>((x * y) >> 7);
    }
  }
  return rgb;
}

void BM_PageFlip(benchmark::State& state) {
  root();
  U32* apPages[2] = {H_DISPLAY_pu32GetDisplayBuffer(), H_DISPLAY_pu32GetDisplayBuffer()};
  int iNext = 0;
  constexpr long FRAME_NS = 16'666'667;
  Pair(
      state,
      [&] {
        DD_LCD_vDisplayScreen(apPages[iNext]);
        iNext ^= 1;
      },
      [&] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long ns = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
        long long next = (ns / FRAME_NS + 1) * FRAME_NS;
        timespec until{static_cast<time_t>(next / 1'000'000'000LL),
                       static_cast<long>(next % 1'000'000'000LL)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
      });
  H_DISPLAY_vFreeDisplayBuffer(apPages[0]);
  H_DISPLAY_vFreeDisplayBuffer(apPages[1]);
}

void BM_Snapshot(benchmark::State& state) {
  root();
  U32* pPage = H_DISPLAY_pu32GetDisplayBuffer();
  const std::vector<uint8_t> rgb = picture();
  auto* p = reinterpret_cast<uint16_t*>(pPage);
  for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) {
    p[i] =
        static_cast<uint16_t>((rgb[i * 3] & 0xF8) << 8 | (rgb[i * 3 + 1] & 0xFC) << 3 | rgb[i * 3 + 2] >> 3);
  }
  DD_LCD_vDisplayScreen(pPage);
  const std::string sShot = root().sPath + "/tmp/shot.png";
  const std::string sReference = root().sPath + "/tmp/reference.png";
  Pair(
      state, [&] { HS_FRAMEBUFFER_bSnapshot(sShot.c_str()); },
      [&] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = W;
        image.height = H;
        image.format = PNG_FORMAT_RGB;
        png_image_write_to_file(&image, sReference.c_str(), 0, rgb.data(), 0, nullptr);
      });
}

void BM_PngDecode(benchmark::State& state) {
  root();
  const std::vector<uint8_t> rgb = picture();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = W;
  image.height = H;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t nBytes = 0;
  png_image_write_to_memory(&image, nullptr, &nBytes, 0, rgb.data(), 0, nullptr);
  std::vector<uint8_t> file(nBytes);
  png_image_write_to_memory(&image, file.data(), &nBytes, 0, rgb.data(), 0, nullptr);
  file.resize(nBytes);
  const std::string sUnitPath = "/usr/varnoth/bench.png";
  std::ofstream(root().sPath + sUnitPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  std::vector<uint32_t> pixels(W * H / 2);
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = pixels.data();
  std::vector<uint8_t> decoded(static_cast<size_t>(W) * H * 3);
  bool bAlike = true;
  Pair(
      state,
      [&] {
        U32 u32Latest = 1;
        T_MMC_vReadBMP16(U_UTILS_strdup(sUnitPath.c_str()), pBitmap, 1, &u32Latest);
        bAlike = bAlike && T_MMC_eLoadStatus() == SUCCESS;
      },
      [&] {
        // libpng reads the file from disk too, and its pixels are
        // converted into a screen bitmap's rows as the loader does.
        png_image in{};
        in.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&in, (root().sPath + sUnitPath).c_str());
        in.format = PNG_FORMAT_RGB;
        png_image_finish_read(&in, nullptr, decoded.data(), 0, nullptr);
        auto* pOut = reinterpret_cast<uint16_t*>(pixels.data());
        for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) {
          pOut[i] = static_cast<uint16_t>((decoded[i * 3] & 0xF8) << 8 | (decoded[i * 3 + 1] & 0xFC) << 3 |
                                          decoded[i * 3 + 2] >> 3);
        }
      });
  if (!bAlike) {
    state.SkipWithError("the loader refused the picture");
  }
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

BENCHMARK(BM_PageFlip)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);
}  // namespace
