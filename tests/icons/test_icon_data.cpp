// The icon pipeline: every compiled-in icon draws exactly its committed
// picture, and the encoder codes the 4-bit kinds so that the unit's decoder
// reads them back, writes no run records by accident, and refuses pictures
// it cannot represent with a message that names the file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "support/png_rgba.h"
#include "support/paths.h"

namespace test_icon_data {

namespace {

const std::string kIconDir = std::string(SUPPORT_zSourceDir()) + "/data/icons";

// The division rule of the blended put on one 5- or 6-bit field.
int nBlend(int a, int s, int d) { return (a * s + (255 - a) * d) / 255; }

COLOR colorOver(const uint8_t* rgba, COLOR bg) {
  const int a = rgba[3];
  const int r = nBlend(a, rgba[0] >> 3, bg >> 11), g = nBlend(a, rgba[1] >> 2, (bg >> 5) & 0x3F),
            b = nBlend(a, rgba[2] >> 3, bg & 0x1F);
  return COLOR(r << 11 | g << 5 | b);
}

COLOR rgb565(const uint8_t* rgba) {
  return COLOR((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | (rgba[2] >> 3));
}

// What the icon should leave on a canvas of background bg when drawn at
// (ax, ay): the picture blended (32-bit kind) or in palette colours.
COLOR expectedAt(const PNGRGBA_IMAGE& png, const ICON& icon, COLOR bg, int x, int y) {
  const uint8_t* px = &png.au8Rgba[(size_t(png.nHeight - 1 - y) * png.nWidth + x) * 4];
  if (icon.eCompression == ICON_PNG_IMAGE32) return colorOver(px, bg);
  return px[3] == 0 ? bg : rgb565(px);
}

// Draws icon over each background and counts the pixels that differ from
// the picture; anything drawn outside the icon's box counts too.
long nDiffering(const ICON& icon, const PNGRGBA_IMAGE& png, const char* zName) {
  long nBad = 0;
  for (COLOR bg : {COLOR(0x5ACB), COLOR(0x0000), COLOR(0xFFFF)}) {
    Canvas canvas(icon.nWidth + 6, icon.nHeight + 4, bg);
    const POINT at = {3, 2};
    G_ICON_vPut(&canvas.bmp, &icon, &at);
    for (int y = 0; y < canvas.bmp.pixels_high; y++)
      for (int x = 0; x < canvas.bmp.pixels_wide; x++) {
        const bool bInside = x >= 3 && x < 3 + icon.nWidth && y >= 2 && y < 2 + icon.nHeight;
        const COLOR want = bInside ? expectedAt(png, icon, bg, x - 3, y - 2) : bg;
        if (canvas.At(x, y) != want) nBad++;
      }
    if (nBad != 0) canvas.Dump(std::string("icon_") + zName);
  }
  return nBad;
}

class IconDataTest : public ::testing::Test {
 protected:
  void SetUp() override { G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80); }
};

TEST_F(IconDataTest, EveryIconDrawsItsCommittedPicture) {
  ASSERT_GT(ICON_DATA_u32Count, 0u);
  for (U32 i = 0; i < ICON_DATA_u32Count; i++) {
    const ICON_DATA_ENTRY& entry = ICON_DATA_aRegistry[i];
    SCOPED_TRACE(entry.zName);
    PNGRGBA_IMAGE png;
    ASSERT_TRUE(PNGRGBA_bRead((kIconDir + "/png/" + entry.zName + ".png").c_str(), &png));
    ASSERT_EQ(entry.pIcon->nWidth, png.nWidth);
    ASSERT_EQ(entry.pIcon->nHeight, png.nHeight);
    EXPECT_EQ(nDiffering(*entry.pIcon, png, entry.zName), 0);
  }
}

TEST_F(IconDataTest, FooterArrowsHaveTheirNamedSizeAndPointTheirWay) {
  // The up head is widest near the bottom, the down head near the top; the
  // double icon carries one of each side by side.
  struct Case {
    const ICON* pIcon;
    bool bWiderBelow;  // the left half's opaque row widths grow downwards
  } const kCases[] = {
      {&CV_Tarsel_Footer_Up, true}, {&CV_Tarsel_Footer_Down, false}, {&CV_Tarsel_Footer_Both, true}};
  for (const Case& c : kCases) {
    EXPECT_EQ(G_ICON_u32GetWidth(c.pIcon), 56u);
    EXPECT_EQ(G_ICON_u32GetHeight(c.pIcon), 21u);
    EXPECT_EQ(c.pIcon->eCompression, ICON_PNG_IMAGE32);
    const U8* data = static_cast<const U8*>(c.pIcon->pBitmap);
    auto opaqueInRow = [&](int y) {  // y from the bottom, left half only
      int n = 0;
      for (int x = 0; x < 28; x++) n += data[(size_t(y) * 56 + x) * 4 + 3] >= 128;
      return n;
    };
    EXPECT_EQ(opaqueInRow(6) > opaqueInRow(14), c.bWiderBelow);
  }
}

// ------------------------------------------------------------- the encoder

struct EncoderRun {
  int nStatus = -1;
  std::string sOutput;  // standard output and error
  std::string sSource;  // the generated source
};

class EncoderTest : public IconDataTest {
 protected:
  void SetUp() override {
    IconDataTest::SetUp();
    char zTemplate[] = "/tmp/sh_icons_XXXXXX";
    ASSERT_NE(mkdtemp(zTemplate), nullptr);
    m_sDir = zTemplate;
  }
  void TearDown() override { std::system(("rm -rf '" + m_sDir + "'").c_str()); }

  void vPicture(const std::string& name, const PNGRGBA_IMAGE& image) {
    ASSERT_TRUE(PNGRGBA_bWrite((m_sDir + "/" + name + ".png").c_str(), image));
  }

  EncoderRun run(const std::string& manifest) {
    { std::ofstream(m_sDir + "/icons.tsv") << manifest; }
    const char* zPython = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string cmd = std::string(zPython) + " '" + kIconDir + "/encode_icons.py' data '" + m_sDir +
                            "/icons.tsv' '" + m_sDir + "' '" + m_sDir + "/out.cpp' 2>&1";
    EncoderRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.sOutput.append(buf, n);
    const int status = pclose(p);
    r.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream src(m_sDir + "/out.cpp");
    std::stringstream ss;
    ss << src.rdbuf();
    r.sSource = ss.str();
    return r;
  }

  std::string m_sDir;
};

PNGRGBA_IMAGE picture(int w, int h, const std::vector<uint32_t>& rgbaTopFirst) {
  PNGRGBA_IMAGE p;
  p.nWidth = w, p.nHeight = h;
  for (uint32_t v : rgbaTopFirst)
    for (int shift = 24; shift >= 0; shift -= 8) p.au8Rgba.push_back(uint8_t(v >> shift));
  return p;
}

// The bytes of the generated array s_au8_<name>.
std::vector<U8> generatedBytes(const std::string& source, const std::string& name) {
  std::vector<U8> out;
  const size_t start = source.find("s_au8_" + name + "[] = {");
  if (start == std::string::npos) return out;
  const size_t open = source.find('{', start), close = source.find('}', open);
  std::istringstream in(source.substr(open + 1, close - open - 1));
  std::string token;
  while (in >> token) out.push_back(U8(std::stoul(token, nullptr, 16)));  // "0x1F," reads as 0x1F
  return out;
}

// Palette colours of the unit's start (slots 80-95) as RGBA words.
constexpr uint32_t kBlack = 0x000000FF, kGrey = 0x404040FF, kWhite = 0xFFFFFFFF, kRed = 0xF80000FF,
                   kGreen = 0x00FC00FF, kClear = 0x00000000;

TEST_F(EncoderTest, FourBitKindsDecodeToThePictureWithTheUnitsDecoder) {
  // 40 x 3: a 40-long run (two-nibble count), short runs, single pixels and
  // the transparent pixels of the second kind.
  std::vector<uint32_t> px;
  for (int x = 0; x < 40; x++) px.push_back(kWhite);
  for (int x = 0; x < 40; x++) px.push_back(x % 7 == 0 ? kRed : x % 3 == 0 ? kGreen : kBlack);
  for (int x = 0; x < 40; x++) px.push_back(x < 5 ? kRed : x < 30 ? kClear : kWhite);
  std::vector<uint32_t> opaque = px;
  for (uint32_t& v : opaque)
    if (v == kClear) v = kGrey;  // the plain kind has no transparency

  struct Case {
    const char* zKind;
    std::vector<uint32_t> pixels;
    ICON_COMPRESSION eKind;
  } const kCases[] = {{"rle", opaque, ICON_RLE_BUFFERS}, {"rle_transparent", px, ICON_RLE_TRANSPARENT_COLOR}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zKind);
    const PNGRGBA_IMAGE png = picture(40, 3, c.pixels);
    vPicture("Test_Icon", png);
    const EncoderRun r = run(std::string("Test_Icon ") + c.zKind + " 40x3\n");
    ASSERT_EQ(r.nStatus, 0) << r.sOutput;
    const std::vector<U8> data = generatedBytes(r.sSource, "Test_Icon");
    ASSERT_FALSE(data.empty());
    EXPECT_LT(data.size(), size_t(40 * 3 / 2));  // the runs make it shorter than plain nibbles
    static const U8 u8Transparent = 1;
    const ICON icon = {data.data(), c.eKind == ICON_RLE_TRANSPARENT_COLOR ? &u8Transparent : nullptr, 40, 3,
                       c.eKind};
    EXPECT_EQ(nDiffering(icon, png, c.zKind), 0);
  }
}

TEST_F(EncoderTest, TransparentPixelsNeverReadAsRunRecords) {
  // A transparent pixel whose red happens to be 0x5A would be a run record;
  // the encoder writes every transparent pixel as zeros.
  const PNGRGBA_IMAGE png = picture(3, 1, {0xFF0000FF, 0x5A030000, 0x0000FF80});
  vPicture("Run_Trap", png);
  const EncoderRun r = run("Run_Trap image32 3x1\n");
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;
  const std::vector<U8> data = generatedBytes(r.sSource, "Run_Trap");
  ASSERT_EQ(data, (std::vector<U8>{0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0x80}));
  const ICON icon = {data.data(), nullptr, 3, 1, ICON_PNG_IMAGE32};
  EXPECT_EQ(nDiffering(icon, png, "Run_Trap"), 0);
}

TEST_F(EncoderTest, RefusesWhatItCannotRepresent) {
  struct Case {
    const char* zWhat;
    std::string manifest;
    std::vector<uint32_t> pixels;  // a 2 x 2 picture named A (none: no file)
    const char* zMessage;
  } const kCases[] = {
      {"size differs", "A image32 3x2\n", {kRed, kRed, kRed, kRed}, "2 x 2 pixels, the manifest fixes 3 x 2"},
      {"unknown kind", "A jpeg 2x2\n", {kRed, kRed, kRed, kRed}, "unknown kind \"jpeg\""},
      {"missing picture", "A image32 2x2\n", {}, "A.png"},
      {"bad size field", "A image32 2by2\n", {kRed, kRed, kRed, kRed}, "is not WIDTHxHEIGHT"},
      {"listed twice", "A image32 2x2\nA rle 2x2\n", {kRed, kRed, kRed, kRed}, "listed twice"},
      {"not a name", "A-1 image32 2x2\n", {kRed, kRed, kRed, kRed}, "is not a C++ name"},
      {"colour outside palette",
       "A rle 2x2\n",
       {kRed, 0x123456FF, kRed, kRed},
       "not one of the icon palette"},
      {"translucent 4-bit", "A rle_transparent 2x2\n", {kRed, 0xF8000080, kRed, kRed}, "translucent"},
      {"transparent in plain kind", "A rle 2x2\n", {kRed, kClear, kRed, kRed}, "translucent"},
      {"opaque transparent index", "A rle_transparent 2x2\n", {kRed, kGrey, kRed, kRed}, "transparent index"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zWhat);
    unlink((m_sDir + "/A.png").c_str());
    if (!c.pixels.empty()) vPicture("A", picture(2, 2, c.pixels));
    const EncoderRun r = run(c.manifest);
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_NE(r.sOutput.find(c.zMessage), std::string::npos) << r.sOutput;
  }
  // A file that is not a PNG at all.
  { std::ofstream(m_sDir + "/A.png") << "GIF89a"; }
  const EncoderRun r = run("A image32 2x2\n");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_NE(r.sOutput.find("not a PNG file"), std::string::npos) << r.sOutput;
}

}  // namespace

}  // namespace test_icon_data
