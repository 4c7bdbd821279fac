// Image loading of the card task: 800 x 480 truecolour PNG with every row
// filter, split and interleaved image data, the 24-bit BMP of the same name,
// what is refused, stale requests, and the update-information readers.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/t_mmc.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_pixel.h"
#include "kernel/l_utils.h"
#include "support/png_make.h"
#include "support/scratch_root.h"
#include "support/paths.h"

namespace test_mmc_images {

namespace {
// The loader accepts only pictures of exactly this size: the refused PNG cases are 481 high or 799
// wide, and the refused BMP cases are 801 wide or 479 high.
constexpr int W = 800;
constexpr int H = 480;
// A value distinct from both the 0xA5A5 fill of untouched pixels and the test picture, so
// allBackground can tell "painted with the background" from "never written".
constexpr COLOR BACKGROUND = 0x1234;

using Bytes = std::vector<uint8_t>;

using PNG_SHAPE = SUPPORT_PNG_SHAPE;

std::array<uint8_t, 3> sourcePixel(int x, int row) { return SUPPORT_pngSourcePixel(x, row); }

// The 5-6-5 value the decoder must store for source pixel (x, row); matchingRows compares every
// pixel against it.
COLOR expected565(int x, int row) { return SUPPORT_png565(x, row); }

Bytes makePng(const PNG_SHAPE& s) { return SUPPORT_makePng(s); }

// The stream opens in truncating mode, so each case replaces the previous file at the same path
// rather than appending to it.
void writeFile(const std::string& sPath, const Bytes& b) {
  std::ofstream(sPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class ImageLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    L_UTILS_vInitKernel();
    // Entry 34 of the colour table is set to BACKGROUND before every test; the refused and damaged
    // cases expect pixels of exactly this value.
    gCOLOR_pcolColorTable[34] = BACKGROUND;
    m_pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
    // The header gets the fixture's own buffer, so pixel reads go through m_pixels and the loader
    // never allocates screen memory here.
    m_pBitmap->pBuffer = m_pixels.data();
  }
  void TearDown() override { G_BUFFERS_vFreeFullScreenBitmapHeader(m_pBitmap); }

  // Loads the unit's file zName (a path under the scratch root) as the
  // requester's newest request.
  void load(const char* zName) {
    // The latest counter equals the request id 1, so the loader treats this request as the newest
    // and writes the bitmap.
    U32 u32Latest = 1;
    T_MMC_vReadBMP16(U_UTILS_strdup(zName), m_pBitmap, 1, &u32Latest);
  }
  COLOR at(int x, int topRow) const { return G_PIXEL_colorGetPhysicalPixel(m_pBitmap, x, topRow); }
  // Rows of the picture (top first) that match the test picture.
  int matchingRows() const {
    // The count of leading rows that match, not the total: it returns the first row holding a
    // wrong pixel. For example, a stream that ends after row 99 returns 100, and a fully correct
    // picture returns H.
    for (int r = 0; r < H; ++r) {
      for (int x = 0; x < W; ++x) {
        if (at(x, r) != expected565(x, r)) {
          return r;
        }
      }
    }
    return H;
  }
  bool allBackground() const {
    for (int r = 0; r < H; ++r) {
      for (int x = 0; x < W; ++x) {
        if (at(x, r) != BACKGROUND) {
          return false;
        }
      }
    }
    return true;
  }

  SUPPORT_ScratchRoot m_root;
  // 800 * 480 / 2 = 192000 words, holding two 16-bit pixels each. The 0xA5A5A5A5 fill makes every
  // pixel read 0xA5A5 until the loader writes it.
  std::vector<uint32_t> m_pixels = std::vector<uint32_t>(W * H / 2, 0xA5A5A5A5u);
  BITMAP* m_pBitmap = nullptr;
};

struct GOOD_CASE {
  const char* zName;
  PNG_SHAPE shape;
};

// Each shape writes a file with the same pixels through a different filter or chunk layout. Every
// case must load with SUCCESS and match all 480 rows.
TEST_F(ImageLoad, ValidPngsDecodeToTheSamePixels) {
  PNG_SHAPE sub;
  sub.filterOf = [](int) { return 1; };
  PNG_SHAPE none;
  none.filterOf = [](int) { return 0; };
  PNG_SHAPE up;
  up.filterOf = [](int) { return 2; };
  PNG_SHAPE avg;
  avg.filterOf = [](int) { return 3; };
  PNG_SHAPE paethOnly;
  paethOnly.filterOf = [](int) { return 4; };
  PNG_SHAPE mixed;  // rows cycle through 0-4
  PNG_SHAPE split;
  // The image data is spread over several IDAT chunks of this size, so the decoder must carry its
  // state across chunk boundaries.
  split.idatSplit = 1000;
  PNG_SHAPE odd;
  odd.idatSplit = 16385;  // chunks beyond one input buffer
  odd.bEmptyIdats = true;
  odd.bAncillary = true;
  PNG_SHAPE tiny;
  tiny.idatSplit = 7;
  tiny.bAncillary = true;
  const GOOD_CASE cases[] = {
      {"none", none},         {"sub", sub},     {"up", up},       {"average", avg},
      {"paeth", paethOnly},   {"mixed", mixed}, {"split", split}, {"big chunks, empty IDATs, text", odd},
      {"7-byte chunks", tiny}};
  for (const GOOD_CASE& c : cases) {
    writeFile(m_root.file("/usr/varnoth/pic.png"), makePng(c.shape));
    load("/usr/varnoth/pic.png");
    EXPECT_EQ(T_MMC_eLoadStatus(), SUCCESS) << c.zName;
    EXPECT_EQ(matchingRows(), H) << c.zName;
  }
}

// With filter 1 the first byte of each row has no left neighbour, so the raw bytes are the pixel
// itself. For example, source {0xFF, 0x80, 0x10} gives 0xF800 | 0x0400 | 0x02 = 0xFC02.
TEST_F(ImageLoad, SubRowKeepsItsFirstPixel) {
  PNG_SHAPE s;
  s.filterOf = [](int) { return 1; };
  writeFile(m_root.file("/usr/varnoth/pic.png"), makePng(s));
  load("/usr/varnoth/pic.png");
  auto p = sourcePixel(0, 0);
  EXPECT_EQ(at(0, 0), (p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3);
}

// Every refused shape must give FAILURE and leave only the background, with no partial picture.
TEST_F(ImageLoad, RefusedPngsLeaveTheBackground) {
  PNG_SHAPE tall;
  tall.height = 481;
  PNG_SHAPE narrow;
  narrow.width = 799;
  PNG_SHAPE alpha;
  alpha.colourType = 6;
  PNG_SHAPE deep;
  deep.depth = 16;
  const GOOD_CASE cases[] = {{"800 x 481", tall}, {"799 wide", narrow}, {"RGBA", alpha}, {"16-bit", deep}};
  for (const GOOD_CASE& c : cases) {
    writeFile(m_root.file("/usr/varnoth/pic.png"), makePng(c.shape));
    load("/usr/varnoth/pic.png");
    EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE) << c.zName;
    EXPECT_TRUE(allBackground()) << c.zName;
  }
}

// Each file in the directory goes through the same path and must be refused. The count check makes
// an empty directory fail instead of passing with no cases.
TEST_F(ImageLoad, PngSuiteImagesAreRefused) {
  const std::string sDir = std::string(SUPPORT_zSourceDir()) + "/tests/data/pngsuite/png";
  int nFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sDir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeFile(m_root.file("/usr/varnoth/pic.png"), b);
    load("/usr/varnoth/pic.png");
    EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE) << entry.path();
    ++nFiles;
  }
  EXPECT_GT(nFiles, 10);
}

// Half the file ends inside the image data. The rows decoded before the cut must match, and the
// bottom row must still be background.
TEST_F(ImageLoad, DamagedDataEndsAsFailureKeepingDecodedRows) {
  Bytes good = makePng(PNG_SHAPE{});
  // Cut inside the image data: the rows read so far stay, the rest is
  // background.
  Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  writeFile(m_root.file("/usr/varnoth/pic.png"), cut);
  load("/usr/varnoth/pic.png");
  EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE);
  int nRows = matchingRows();
  EXPECT_GT(nRows, 0);
  EXPECT_LT(nRows, H);
  EXPECT_EQ(at(5, H - 1), BACKGROUND);

  // A stream that ends before the last row must not wait for more.
  PNG_SHAPE shortStream;
  // The compressed stream holds only the first 100 rows. matchingRows must be exactly 100, which
  // shows the decoder stops at the stream's end instead of waiting for more input.
  shortStream.nRowsCompressed = 100;
  writeFile(m_root.file("/usr/varnoth/pic.png"), makePng(shortStream));
  load("/usr/varnoth/pic.png");
  EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE);
  EXPECT_EQ(matchingRows(), 100);

  // Chunk lengths beyond the file or beyond what a PNG may state.
  for (uint32_t u32Length : {0x7FFFFFF0u, 0xFFFFFFFFu, 5000000u}) {
    Bytes bad = good;
    // 8 signature bytes plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) gives 33,
    // the offset of the next chunk's length field.
    size_t iIdat = 8 + 25;  // the first chunk after IHDR
    for (int s = 0; s < 4; ++s) {
      // The length is written big-endian. For example, 5000000 = 0x004C4B40 becomes the bytes 00
      // 4C 4B 40.
      bad[iIdat + static_cast<size_t>(s)] = static_cast<uint8_t>(u32Length >> (24 - 8 * s));
    }
    writeFile(m_root.file("/usr/varnoth/pic.png"), bad);
    load("/usr/varnoth/pic.png");
    EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE) << u32Length;
  }

  // Damaged compressed bytes and a bad signature.
  Bytes garbled = good;
  // Offsets 41 to 72 skip that chunk's length and type and flip 32 bytes of its data. The chunk
  // headers still parse, but the compressed bytes do not.
  for (size_t i = 8 + 25 + 8; i < 8 + 25 + 40; ++i) {
    garbled[i] ^= 0x5A;
  }
  writeFile(m_root.file("/usr/varnoth/pic.png"), garbled);
  load("/usr/varnoth/pic.png");
  EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE);
  Bytes unsigned_ = good;
  // Changing one byte of the signature must be refused before any row is decoded; allBackground
  // below checks this load.
  unsigned_[1] = 'Q';
  writeFile(m_root.file("/usr/varnoth/pic.png"), unsigned_);
  load("/usr/varnoth/pic.png");
  EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE);
  EXPECT_TRUE(allBackground());
}

// Builds a 24-bit BMP with zeroed header bytes apart from "BM". Only the size and the pixel order
// carry information, so the size cases below are the ones that vary.
Bytes makeBmp(int width, int height, size_t nExtra) {
  // Rows are padded up to a multiple of four bytes. For example, 801 * 3 = 2403 rounds up to 2404,
  // while 800 * 3 = 2400 needs no padding.
  size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Rows are stored bottom row first and each pixel in blue, green, red order, so the loader must
  // flip the rows and swap the channels to match expected565.
  for (int r = height - 1; r >= 0; --r) {  // bottom row first
    for (int x = 0; x < width; ++x) {
      auto p = sourcePixel(x, r);
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
    b.resize(b.size() + stride - static_cast<size_t>(width) * 3, 0);
  }
  b.resize(b.size() + nExtra, 0);
  return b;
}

TEST_F(ImageLoad, BmpOfTheSameNameWhenThePngIsMissing) {
  Bytes bmp = makeBmp(W, H, 0);
  // 54 header bytes plus 2400 * 480 = 1152000 pixel bytes.
  ASSERT_EQ(bmp.size(), 1152054u);
  writeFile(m_root.file("/usr/varnoth/photo.BMP"), bmp);
  load("/usr/varnoth/photo.png");
  EXPECT_EQ(T_MMC_eLoadStatus(), SUCCESS);
  EXPECT_EQ(matchingRows(), H);

  // Any size but exactly the bitmap's is refused before a pixel is read.
  Bytes shortByOne = bmp;
  shortByOne.pop_back();
  const struct {
    const char* zName;
    Bytes file;
  } refused[] = {
      {"one byte more", makeBmp(W, H, 1)},
      {"one byte less", shortByOne},
      {"801 wide", makeBmp(W + 1, H, 0)},
      {"479 high", makeBmp(W, H - 1, 0)},
      {"headers only", Bytes(bmp.begin(), bmp.begin() + 54)},
      {"empty", Bytes{}},
  };
  for (const auto& c : refused) {
    writeFile(m_root.file("/usr/varnoth/photo.BMP"), c.file);
    load("/usr/varnoth/photo.png");
    EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE) << c.zName;
    EXPECT_TRUE(allBackground()) << c.zName;
  }
}

TEST_F(ImageLoad, BmpNameHasRoomWhateverTheExtension) {
  writeFile(m_root.file("/usr/varnoth/nodot.BMP"), makeBmp(W, H, 0));
  writeFile(m_root.file("/usr/varnoth/x.BMP"), makeBmp(W, H, 0));
  // No dot at all, and a one-letter extension: the name grows by four.
  for (const char* zName : {"/usr/varnoth/nodot", "/usr/varnoth/x.p"}) {
    load(zName);
    EXPECT_EQ(T_MMC_eLoadStatus(), SUCCESS) << zName;
    EXPECT_EQ(matchingRows(), H) << zName;
  }
  // Neither the PNG nor a BMP of that name exists. The load fails and still leaves the background
  // painted.
  load("/usr/varnoth/missing.png");
  EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE);
  EXPECT_TRUE(allBackground());
}

TEST_F(ImageLoad, StaleRequestLeavesTheBitmapAlone) {
  writeFile(m_root.file("/usr/varnoth/pic.png"), makePng(PNG_SHAPE{}));
  G_PIXEL_vPutDirect(m_pBitmap, 3, 3, 0xBEEF);
  // The counter names request 2, so request 1 is stale. It reports SUCCESS but must leave the
  // 0xBEEF pixel as it is.
  U32 u32Latest = 2;
  T_MMC_vReadBMP16(U_UTILS_strdup("/usr/varnoth/pic.png"), m_pBitmap, 1, &u32Latest);
  EXPECT_EQ(T_MMC_eLoadStatus(), SUCCESS);
  EXPECT_EQ(at(3, 3), 0xBEEF);
  // With id 2 matching the counter, the same file now fills the whole bitmap.
  T_MMC_vReadBMP16(U_UTILS_strdup("/usr/varnoth/pic.png"), m_pBitmap, 2, &u32Latest);
  EXPECT_EQ(matchingRows(), H);
}

// Update information: NUL-ended lines, an empty line last.
std::string lines(std::initializer_list<const char*> l) {
  std::string s;
  for (const char* z : l) {
    s += z;
    s += '\0';
  }
  s += '\0';
  return s;
}

TEST(UpdateInformation, ModelAndVersionLines) {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  // The model number of row 1 is stored in the database so that "model=" plus that row's name is
  // the unit's own model line.
  const LINUX_MODEL_NAMES& row = T_MMC_ModelName(1);
  H_DATABASE_bUpdateValueU32(DBID_SMDL, row.u32ModelNumber, P_HIGHEST);
  std::string sOwn = std::string("model=") + row.pName;
  std::string sOther = std::string("model=") + T_MMC_ModelName(2).pName;
  // As the cases show, only the first model line counts, "model=all" matches any unit, a version
  // stops at its first non-digit (1234abc gives 1234), the first version line wins, lines with an
  // extra space or letter match nothing, and empty text gives FALSE and 0.
  struct CASE {
    std::string text;
    BOOLEAN bModel;
    U32 u32Version;
  } cases[] = {
      {lines({"name=x", sOwn.c_str(), "version=1234abc"}), TRUE, 1234},
      {lines({"model=all", sOther.c_str()}), TRUE, 0},
      {lines({sOther.c_str(), sOwn.c_str(), "version=7", "version=9"}), FALSE, 7},
      {lines({"model =all", "versions=3"}), FALSE, 0},
      {lines({}), FALSE, 0},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(T_MMC_bVerifyNewCodeModel(c.text.c_str()), c.bModel) << c.text;
    EXPECT_EQ(T_MMC_u32FetchNewCodeVersion(c.text.c_str()), c.u32Version) << c.text;
  }
}

// The name table must stay in step with the model table row by row. It must also have distinct
// numbers and names, and no name may contain a blank, since a blank could not appear in a "model="
// line.
TEST(UpdateInformation, ModelNamesAreUniqueAndWithoutBlanks) {
  std::set<U32> numbers;
  std::set<std::string> names;
  for (int i = 0; i < MODEL_TABLE_ROWS; ++i) {
    const LINUX_MODEL_NAMES& row = T_MMC_ModelName(i);
    EXPECT_EQ(row.u32ModelNumber, static_cast<U32>(MODEL_Row(i).eModel));
    EXPECT_EQ(std::strchr(row.pName, ' '), nullptr) << row.pName;
    numbers.insert(row.u32ModelNumber);
    names.insert(row.pName);
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(MODEL_TABLE_ROWS));
  EXPECT_EQ(names.size(), static_cast<size_t>(MODEL_TABLE_ROWS));
}
}  // namespace

}  // namespace test_mmc_images
