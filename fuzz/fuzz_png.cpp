// Fuzz target of the card task's image loader: the input is written as the
// file a load request names and loaded into a screen bitmap. An input that
// begins with "B", as a BMP does, is written as the BMP of the same name
// instead (the PNG name then cannot be opened). The loader must end, refuse or
// decode, and never read or write outside its buffers.
//
// scripts/fuzz: 4000 runs (an input that loads decodes a whole screen).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/t_mmc.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "kernel/l_utils.h"

namespace {
std::string s_sRoot;
BITMAP* s_pBitmap = nullptr;
std::vector<uint32_t> s_pixels(800 * 480 / 2);

void writeFile(const std::string& sPath, const uint8_t* p, size_t n) {
  std::ofstream(sPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sRoot = (std::filesystem::temp_directory_path() / "sh_fuzz_png_XXXXXX").string();
  if (mkdtemp(s_sRoot.data()) == nullptr) {
    abort();
  }
  std::atexit([] { std::filesystem::remove_all(s_sRoot); });
  std::filesystem::create_directories(s_sRoot + "/usr/varnoth");
  setenv("SONARHEAD_ROOT", s_sRoot.c_str(), 1);
  L_UTILS_vInitKernel();
  gCOLOR_pcolColorTable[34] = 0x1234;
  s_pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  s_pBitmap->pBuffer = s_pixels.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const bool bBmp = nSize > 0 && pData[0] == 'B';
  const std::string sPng = s_sRoot + "/usr/varnoth/fuzz.png";
  const std::string sBmp = s_sRoot + "/usr/varnoth/fuzz.BMP";
  std::filesystem::remove(sPng);
  std::filesystem::remove(sBmp);
  if (bBmp) {
    writeFile(sBmp, pData, nSize);
  } else {
    writeFile(sPng, pData, nSize);
  }
  U32 u32Latest = 1;
  T_MMC_vReadBMP16(U_UTILS_strdup("/usr/varnoth/fuzz.png"), s_pBitmap, 1, &u32Latest);
  return 0;
}
