// The image loader against libpng: files written by libpng with each row
// filter and several IDAT sizes, and the project's own chunk layouts, decode
// to the same RGB 5-6-5 pixels as libpng gives, converted the same way; cut
// files end as failures with every row drawn still right.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/t_mmc.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_pixel.h"
#include "kernel/l_utils.h"
#include "support/png_make.h"
#include "support/scratch_root.h"

namespace test_png_reference {

namespace {
constexpr int W = 800;
constexpr int H = 480;
constexpr COLOR BACKGROUND = 0x0841;

using Bytes = std::vector<uint8_t>;

uint16_t to565(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3);
}

// A picture with smooth areas, edges and noise, so that every filter has
// work and the predictors differ.
Bytes naturalPicture(unsigned seed) {
  std::mt19937 random(seed);
  Bytes rgb(static_cast<size_t>(W) * H * 3);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
      bool bNoise = (x / 100 + y / 60) % 3 == 0;
      p[0] = bNoise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(x * 255 / W);
      p[1] = bNoise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(y * 255 / H);
      p[2] = static_cast<uint8_t>((x * y) >> 6 ^ (x > 400 ? 0xFF : 0));
    }
  }
  return rgb;
}

struct ENCODING {
  const char* zName;
  int nFilters;       // libpng filter mask
  size_t nIdatBytes;  // libpng's compression buffer: the IDAT size
  int nLevel;         // zlib level
};

void appendBytes(png_structp png, png_bytep p, png_size_t n) {
  auto* pOut = static_cast<Bytes*>(png_get_io_ptr(png));
  pOut->insert(pOut->end(), p, p + n);
}

// The picture as libpng writes it.
Bytes libpngEncode(const Bytes& rgb, const ENCODING& e) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, e.nFilters);
  png_set_compression_level(png, e.nLevel);
  png_set_compression_buffer_size(png, e.nIdatBytes);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Software");
  text.text = const_cast<char*>("test picture");
  png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  for (int y = 0; y < H; ++y) {
    png_write_row(png, &rgb[static_cast<size_t>(y) * W * 3]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// libpng's reading of the file as RGB 5-6-5, top row first; empty when
// libpng refuses it.
std::vector<uint16_t> libpngDecode565(const Bytes& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  Bytes rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint16_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = to565(&rgb[i * 3]);
  }
  return out;
}

class PngReference : public ::testing::Test {
 protected:
  void SetUp() override {
    L_UTILS_vInitKernel();
    gCOLOR_pcolColorTable[34] = BACKGROUND;
    m_pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
    m_pBitmap->pBuffer = m_pixels.data();
  }
  void TearDown() override { G_BUFFERS_vFreeFullScreenBitmapHeader(m_pBitmap); }

  SAVE_STATUS load(const Bytes& file) {
    std::ofstream(m_root.file("/usr/varnoth/pic.png"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    U32 u32Latest = 1;
    T_MMC_vReadBMP16(U_UTILS_strdup("/usr/varnoth/pic.png"), m_pBitmap, 1, &u32Latest);
    return T_MMC_eLoadStatus();
  }
  // Top rows of the bitmap that equal the reference, and whether every
  // other row still holds the background.
  int matchingRows(const std::vector<uint16_t>& reference) const {
    for (int r = 0; r < H; ++r) {
      for (int x = 0; x < W; ++x) {
        if (G_PIXEL_colorGetPhysicalPixel(m_pBitmap, x, r) != reference[static_cast<size_t>(r) * W + x]) {
          return r;
        }
      }
    }
    return H;
  }
  bool backgroundFrom(int nRow) const {
    for (int r = nRow; r < H; ++r) {
      for (int x = 0; x < W; ++x) {
        if (G_PIXEL_colorGetPhysicalPixel(m_pBitmap, x, r) != BACKGROUND) {
          return false;
        }
      }
    }
    return true;
  }

  SUPPORT_ScratchRoot m_root;
  std::vector<uint32_t> m_pixels = std::vector<uint32_t>(W * H / 2, 0xA5A5A5A5u);
  BITMAP* m_pBitmap = nullptr;
};

TEST_F(PngReference, FilesWrittenByLibpngDecodeAlike) {
  const Bytes rgb = naturalPicture(7);
  const ENCODING encodings[] = {
      {"None", PNG_FILTER_NONE, 8192, 6},
      {"Sub", PNG_FILTER_SUB, 8192, 6},
      {"Up", PNG_FILTER_UP, 8192, 6},
      {"Average", PNG_FILTER_AVG, 8192, 6},
      {"Paeth", PNG_FILTER_PAETH, 8192, 6},
      {"all filters, chosen per row", PNG_ALL_FILTERS, 8192, 9},
      {"small IDATs", PNG_ALL_FILTERS, 100, 6},
      {"one large IDAT", PNG_ALL_FILTERS, 2000000, 1},
      {"IDATs just above the input buffer", PNG_FILTER_PAETH, 16385, 6},
      {"stored blocks", PNG_FILTER_UP, 65536, 0},
  };
  for (const ENCODING& e : encodings) {
    Bytes file = libpngEncode(rgb, e);
    ASSERT_FALSE(file.empty()) << e.zName;
    std::vector<uint16_t> reference = libpngDecode565(file);
    ASSERT_EQ(reference.size(), static_cast<size_t>(W) * H) << e.zName;
    EXPECT_EQ(load(file), SUCCESS) << e.zName;
    EXPECT_EQ(matchingRows(reference), H) << e.zName;
  }
}

TEST_F(PngReference, OwnChunkLayoutsDecodeAsLibpngReadsThem) {
  struct CASE {
    const char* zName;
    SUPPORT_PNG_SHAPE shape;
  };
  std::vector<CASE> cases;
  for (int f = 0; f <= 4; ++f) {
    static int s_nFilter;
    SUPPORT_PNG_SHAPE s;
    s_nFilter = f;
    s.filterOf = [](int) { return s_nFilter; };
    Bytes file = SUPPORT_makePng(s);
    std::vector<uint16_t> reference = libpngDecode565(file);
    ASSERT_EQ(reference.size(), static_cast<size_t>(W) * H) << f;
    EXPECT_EQ(load(file), SUCCESS) << "filter " << f;
    EXPECT_EQ(matchingRows(reference), H) << "filter " << f;
  }
  SUPPORT_PNG_SHAPE emptyIdats;
  emptyIdats.idatSplit = 4096;
  emptyIdats.bEmptyIdats = true;
  SUPPORT_PNG_SHAPE textBetween;
  textBetween.idatSplit = 3000;
  textBetween.bAncillary = true;
  SUPPORT_PNG_SHAPE everything;
  everything.idatSplit = 5;
  everything.bEmptyIdats = true;
  everything.bAncillary = true;
  everything.nLevel = 9;
  cases = {{"empty IDATs", emptyIdats},
           {"text between IDATs", textBetween},
           {"5-byte IDATs, empty ones and text between", everything}};
  for (const CASE& c : cases) {
    Bytes file = SUPPORT_makePng(c.shape);
    // libpng wants the IDATs in one run, so it reads the same data laid
    // out without the chunks between them.
    SUPPORT_PNG_SHAPE plain = c.shape;
    plain.bAncillary = false;
    std::vector<uint16_t> reference = libpngDecode565(SUPPORT_makePng(plain));
    ASSERT_EQ(reference.size(), static_cast<size_t>(W) * H) << c.zName;
    EXPECT_EQ(load(file), SUCCESS) << c.zName;
    EXPECT_EQ(matchingRows(reference), H) << c.zName;
  }
}

TEST_F(PngReference, CutFilesFailKeepingOnlyRightRows) {
  const ENCODING e = {"all filters", PNG_ALL_FILTERS, 4096, 6};
  const Bytes file = libpngEncode(naturalPicture(11), e);
  const std::vector<uint16_t> reference = libpngDecode565(file);
  ASSERT_EQ(reference.size(), static_cast<size_t>(W) * H);
  // Inside the signature, the IHDR chunk, the text chunk, the first chunk
  // header, then along the image data, and just short of the end.
  std::vector<size_t> cuts = {0, 4, 8, 12, 20, 32, 33, 40, 60, 70, 80};
  for (int i = 1; i < 16; ++i) {
    cuts.push_back(file.size() * static_cast<size_t>(i) / 16);
  }
  for (size_t nCut : cuts) {
    Bytes cut(file.begin(), file.begin() + static_cast<long>(nCut));
    EXPECT_EQ(load(cut), FAILURE) << nCut;
    int nRows = matchingRows(reference);
    EXPECT_TRUE(backgroundFrom(nRows)) << nCut << ": rows after " << nRows;
  }
  // Every row there but the end chunk: the picture is complete.
  Bytes noEnd(file.begin(), file.end() - 12);
  EXPECT_EQ(load(noEnd), SUCCESS);
  EXPECT_EQ(matchingRows(reference), H);
}
}  // namespace

}  // namespace test_png_reference
