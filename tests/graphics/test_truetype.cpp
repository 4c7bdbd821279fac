// TrueType text: sizes and metrics, measuring against FreeType's own
// rendering, drawing against measuring, the clip and edge rules, character
// maps, wide text, the size-and-style, fixed-width and rotated variants, and
// several tasks drawing at once.
#include <gtest/gtest.h>

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "graphics/g_fonts.h"
#include "graphics/g_image_walk.h"
#include "graphics/g_raster.h"
#include "graphics/g_truetype.h"
#include "kernel/l_utils.h"
#include "support/fatal_log.h"
#include "support/png_dump.h"
#include "support/threads_check.h"
#include "text_env.h"
#include "support/paths.h"

namespace test_truetype {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr COLOR kWhite = 0xFFFF;

// FreeType on its own, as the reference for glyph widths and kerning.
class Reference {
 public:
  explicit Reference(const FONT_DEF& file) {
    FT_Init_FreeType(&lib_);
    FT_New_Memory_Face(lib_, file.pu8TTFdata, FT_Long(file.u32MaxWidth), 0, &face_);
  }
  ~Reference() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  // Narrow faces: the code through character map 0 (FONT_SET_1); the wide
  // face: the Unicode unit.
  FT_UInt Index(FT_ULong code, int charmap = 0) {
    if (charmap >= 0 && face_->num_charmaps > 2) FT_Set_Charmap(face_, face_->charmaps[charmap]);
    if (charmap < 0) FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    return FT_Get_Char_Index(face_, code);
  }
  // The glyph's rendered bitmap width at size index i.
  int BitmapWidth(FT_UInt glyph, int i) {
    int px = i * 60 / 44;
    FT_Set_Pixel_Sizes(face_, px, px);
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER)) return -1;
    return int(face_->glyph->bitmap.width);
  }
  int Kerning(FT_UInt left, FT_UInt right, int i) {
    int px = i * 60 / 44;
    FT_Set_Pixel_Sizes(face_, px, px);
    FT_Vector k{};
    FT_Get_Kerning(face_, left, right, FT_KERNING_UNFITTED, &k);
    return int(k.x >> 6);
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

int Gap(int i) { return i / 64 + 1; }

class TrueType : public ::testing::Test {
 protected:
  void Start(bool bDomestic) {
    TEXTENV_vSetModel(bDomestic);
    TEXTENV_vSetLanguage(0);
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
  }
  void SetUp() override { Start(true); }
  const FONT_DEF* Bold(int i) { return &myriad_pro_fonts[0][i]; }
  const FONT_DEF* Regular(int i) { return &myriad_pro_fonts[1][i]; }
};

class WideText : public TrueType {
 protected:
  void SetUp() override { Start(false); }
};

// Wide text of ASCII characters.
std::string Wide(const std::string& narrow) {
  std::string w;
  for (char c : narrow) w += std::string{'\0', c};
  return w + std::string(2, '\0');
}

TEST_F(TrueType, SizesAndNamedPointers) {
  struct Named {
    const FONT_DEF* p;
    const FONT_DEF* row;
    int n;
  };
  const Named named[] = {
      {myriad_pro_bold_size9_font_def_ptr, myriad_pro_fonts[0], 9},
      {myriad_pro_bold_size17_font_def_ptr, myriad_pro_fonts[0], 17},
      {myriad_pro_bold_size161_font_def_ptr, myriad_pro_fonts[0], 161},
      {myriad_pro_size12_font_def_ptr, myriad_pro_fonts[1], 12},
      {myriad_pro_size133_font_def_ptr, myriad_pro_fonts[1], 133},
      {arialuni_size9_font_def_ptr, arialuni_fonts, 9},
      {arialuni_size76_font_def_ptr, arialuni_fonts, 76},
  };
  for (const auto& c : named) EXPECT_EQ(c.p, &c.row[c.n]) << c.n;
  for (int i : {0, 1, 3, 17, 64, 161}) {
    EXPECT_EQ(Bold(i)->u32Height, uint32_t(i));
    EXPECT_EQ(G_FONTS_u32GetCoreHeight(Bold(i)), uint32_t(i * 60 / 44));
    EXPECT_EQ(Bold(i)->u32InterCharSpacing, 0u);
  }
  EXPECT_EQ(G_FONTS_u32GetHeight(Bold(17)), 23u);
  // Line height, descender and widest advance grow with the size.
  EXPECT_GT(Bold(100)->u32Ascender, Bold(17)->u32Ascender);
  EXPECT_GE(Bold(17)->u32Ascender, G_FONTS_u32GetHeight(Bold(17)));
  EXPECT_GT(Bold(100)->u32Descender, 0u);
  EXPECT_GT(Bold(100)->u32MaxWidth, Bold(17)->u32MaxWidth);
  EXPECT_EQ(G_FONTS_u32GetAscenderHeight(Bold(17)), Bold(17)->u32Ascender - 23u);
  // A domestic model sets up no Unicode sizes.
  EXPECT_EQ(arialuni_fonts[17].u32Height, 0u);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth(Wide("AB").c_str(), &arialuni_fonts[17]), 0u);
  EXPECT_EQ(G_FONTS_u32GetHeight(nullptr), 0u);
  EXPECT_EQ(G_TRUETYPE_pGetFont(0, 0), nullptr);
  EXPECT_EQ(G_TRUETYPE_pGetFont(162, 0), nullptr);
  EXPECT_EQ(G_TRUETYPE_pGetFont(40, 1), Regular(40));
  EXPECT_EQ(G_TRUETYPE_pGetFont(40, 7), Bold(40));
  // The font set of each language.
  for (int lang = 0; lang < 27; ++lang) {
    FONT_SET expected = lang >= 15 && lang <= 17 ? FONT_SET_2
                        : lang == 22             ? FONT_SET_3
                        : lang >= 23             ? FONT_SET_4
                                                 : FONT_SET_1;
    EXPECT_EQ(g_eFontSet[lang], expected) << lang;
  }
}

TEST_F(WideText, WideLayoutHeightAndMetrics) {
  TEXTENV_vSetLanguage(22);
  EXPECT_EQ(G_FONTS_u32GetHeight(arialuni_size17_font_def_ptr), 26u);
  EXPECT_EQ(G_FONTS_u32GetCoreHeight(arialuni_size17_font_def_ptr), 23u);
  EXPECT_GT(arialuni_fonts[17].u32Ascender, 0u);
  EXPECT_EQ(G_TRUETYPE_pGetFont(40, 1), &arialuni_fonts[40]);
}

// Every glyph advances by its bitmap width and a gap of 1, 2 from size 64
// and 3 from size 128; glyphs too large for the small-bitmap cache (from
// about size 94) measure the same way.
TEST_F(TrueType, GlyphAdvanceIsBitmapWidthPlusGap) {
  Reference ref(MyriadPro_Bold_CVcoding);
  for (int i : {9, 12, 63, 64, 93, 100, 127, 128, 161}) {
    for (char c : {'M', 'W', 'i', '0'}) {
      const char text[2] = {c, 0};
      int expected = ref.BitmapWidth(ref.Index(uint8_t(c)), i) + Gap(i);
      EXPECT_EQ(G_TRUETYPE_M_u32GetWidth(text, Bold(i)), uint32_t(expected)) << c << " at size " << i;
    }
  }
}

TEST_F(TrueType, SpacesKerningAndMissingGlyphs) {
  Reference ref(MyriadPro_Bold_CVcoding);
  const int i = 44;
  auto w = [&](const char* t) { return int(G_TRUETYPE_M_u32GetWidth(t, Bold(i))); };
  int kern = ref.Kerning(ref.Index('A'), ref.Index('V'), i);
  ASSERT_LT(kern, 0);
  EXPECT_EQ(w("AV"), w("A") + w("V") + kern);
  // A space adds half the size index and breaks kerning.
  EXPECT_EQ(w("A V"), w("A") + w("V") + i / 2);
  EXPECT_EQ(w(" "), i / 2);
  // A code without a glyph (tab) adds nothing and breaks kerning too.
  EXPECT_EQ(w("A\tV"), w("A") + w("V"));
  EXPECT_EQ(w(""), 0);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth(nullptr, Bold(i)), 0u);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("A", nullptr), 0u);
  // The embedded face's own FONT_DEF is not a sized font.
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("A", &MyriadPro_Bold_CVcoding), 0u);
}

// Pixels inked both by the first and by the second letter of a pair, each
// drawn alone where the pair's drawing puts it (the texts already in the
// language's form).
int SharedInk(const FONT_DEF* pFont, const std::string& sFirst, const std::string& sSecond,
              const std::string& sPair) {
  const int xSecond = 10 + int(G_TRUETYPE_M_u32GetWidth(sPair.c_str(), pFont)) -
                      int(G_TRUETYPE_M_u32GetWidth(sSecond.c_str(), pFont));
  TextBitmap first(120, 60), second(120, 60);
  POINT a = {10, 15};
  G_TRUETYPE_M_vPut(first.get(), sFirst.c_str(), &a, kWhite, pFont);
  POINT b = {xSecond, 15};
  G_TRUETYPE_M_vPut(second.get(), sSecond.c_str(), &b, kWhite, pFont);
  int nShared = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) nShared += first.At(x, y) != 0 && second.At(x, y) != 0;
  return nShared;
}

// The words of the menus that showed the fault, and pairs the face kerns:
// "Fi" and "Fa" are kerned into their side bearings, "To" and "AV" overhang
// by design (their boxes overlap, their inks do not).
const std::vector<std::string> kKernedWords = {"Fish ID +", "2D Flickvane", "To", "AV", "Fa", "Yo", "P,"};

// Two neighbouring letters never ink the same pixel, kerned or not.
TEST_F(TrueType, NeighbouringLettersNeverInkTheSamePixel) {
  for (const FONT_DEF* pFont : {Regular(17), Bold(17), Regular(14), Bold(14), Bold(21), Bold(32)}) {
    for (const std::string& sWord : kKernedWords) {
      for (size_t i = 0; i + 1 < sWord.size(); ++i) {
        if (sWord[i] == ' ' || sWord[i + 1] == ' ') continue;
        SCOPED_TRACE(sWord.substr(i, 2) + " at size " + std::to_string(pFont->u32Height) +
                     (pFont == Bold(int(pFont->u32Height)) ? " bold" : " regular"));
        EXPECT_EQ(SharedInk(pFont, sWord.substr(i, 1), sWord.substr(i + 1, 1), sWord.substr(i, 2)), 0);
      }
    }
  }
}

// The two words of the menus that showed the fault, in the menu faces, as a
// committed picture (a person has looked at it).
TEST_F(TrueType, MenuWordsPicture) {
  constexpr int kW = 240, kH = 100;
  TextBitmap bmp(kW, kH);
  int y = kH - 20;
  for (const FONT_DEF* pFont : {Regular(17), Bold(17)}) {
    for (const char* zWord : {"Fish ID +", "2D Flickvane"}) {
      POINT a = {6, y};
      G_TRUETYPE_M_vPut(bmp.get(), zWord, &a, kWhite, pFont);
      y -= 24;
    }
  }
  std::vector<uint16_t> picture(size_t(kW) * kH);
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x) picture[size_t(row) * kW + size_t(x)] = bmp.At(x, kH - 1 - row);
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/menu_words.png";
  ASSERT_TRUE(PNGDUMP_bWrite(actual.c_str(), kW, kH, picture.data(), kW, false));
  PNGDUMP_IMAGE ref;
  ASSERT_TRUE(
      PNGDUMP_bRead((std::string(SUPPORT_zSourceDir()) + "/tests/graphics/ref/menu_words.png").c_str(), &ref))
      << "reference missing; see " << actual;
  EXPECT_EQ(PNGDUMP_nCompare(ref, kW, kH, picture.data(), kW, false), 0) << "see " << actual;
}

TEST_F(TrueType, DrawingCoversWhatMeasuringSays) {
  struct Case {
    const char* text;
    int size;
  };
  const Case cases[] = {{"Depth 12.5 ft", 17}, {"WAVE", 44}, {"AVAV", 76},
                        {"MW", 100},           {"Wg", 133},  {"MW", 161}};
  for (const auto& c : cases) {
    TextBitmap bmp(800, 300);
    POINT anchor = {10, 60};
    uint32_t width = G_TRUETYPE_M_u32GetWidth(c.text, Bold(c.size));
    G_TRUETYPE_M_vPut(bmp.get(), c.text, &anchor, kWhite, Bold(c.size));
    EXPECT_EQ(anchor.x, 10 + int(width)) << c.text;
    EXPECT_EQ(anchor.y, 60);
    EXPECT_GE(bmp.FirstInkedColumn(), 10) << c.text;
    EXPECT_LT(bmp.LastInkedColumn(), 10 + int(width)) << c.text;
    // Large glyphs arrive whole: the ink spans the line, not fragments.
    EXPECT_GT(bmp.LastInkedColumn() - bmp.FirstInkedColumn(), int(width) * 3 / 4) << c.text;
    EXPECT_GE(bmp.LastInkedRow() - 60, c.size * 60 / 44 / 2) << c.text;
    EXPECT_TRUE(bmp.GuardIntact());
  }
}

TEST_F(TrueType, LargeGlyphsAreWholeAndPlacedOnTheBaseline) {
  // Size 161 renders 219 pixels high: far above what the small-bitmap cache
  // holds. The 'M' must stand on the baseline with its full cap height.
  TextBitmap bmp(400, 300);
  POINT anchor = {5, 20};
  G_TRUETYPE_M_vPut(bmp.get(), "M", &anchor, kWhite, Bold(161));
  EXPECT_EQ(bmp.FirstInkedRow(), 20);
  EXPECT_GT(bmp.LastInkedRow() - 20, 140);
  EXPECT_GT(bmp.LastInkedColumn() - bmp.FirstInkedColumn(), 150);
  EXPECT_EQ(anchor.x, 5 + int(G_TRUETYPE_M_u32GetWidth("M", Bold(161))));
}

// Glyphs are rendered once and then drawn from the cache, at every size
// (136-pixel digits too, which FreeType's small-bitmap cache cannot hold),
// and kerning pairs are asked for once; the glyph cache stays within its
// bound by dropping the least recently used.
TEST_F(TrueType, RenderedGlyphsAreKeptWithinBoundLeastRecentlyUsedOut) {
  auto renders = [] {
    U32 n = 0;
    G_TRUETYPE_vGlyphCacheUse(&n, nullptr);
    return n;
  };
  auto draw = [this](const char* text, int size) {
    TextBitmap bmp(800, 260);
    POINT anchor = {2, 20};
    G_TRUETYPE_M_vPut(bmp.get(), text, &anchor, kWhite, Bold(size));
    return bmp.Pixels();
  };
  const char kDigits[] = "12.4 9087";
  for (int size : {17, 100}) {
    const U32 before = renders();
    const auto first = draw(kDigits, size);
    const U32 afterFirst = renders();
    // Measured and drawn again: nothing is rendered, the pixels are the same.
    EXPECT_GT(G_TRUETYPE_M_u32GetWidth(kDigits, Bold(size)), 0u);
    EXPECT_EQ(draw(kDigits, size), first) << size;
    EXPECT_EQ(renders(), afterFirst) << size;
    EXPECT_LE(afterFirst - before, 14u) << size;  // at most its eight glyphs and six pairs
  }

  // Kerned text at sizes taken in turn, as a screen of readouts draws it:
  // after the first round FreeType is asked nothing, and the pixels stay.
  const int kSizes[] = {30, 44, 31};
  std::vector<std::vector<uint16_t>> firstRound;
  for (int size : kSizes) firstRound.push_back(draw("AVAT To Wa", size));
  const U32 afterFirstRound = renders();
  for (size_t i = 0; i < std::size(kSizes); i++) EXPECT_EQ(draw("AVAT To Wa", kSizes[i]), firstRound[i]);
  EXPECT_EQ(renders(), afterFirstRound);

  // Fillers of large glyphs, each size about a quarter of the bound; the
  // digits are drawn between them and so stay among the most recent.
  const char kFiller[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  U32 bytes = 0;
  for (int size = 140; size <= 161; ++size) {
    (void)draw(kFiller, size);
    const U32 before = renders();
    (void)draw(kDigits, 100);
    EXPECT_EQ(renders(), before) << size;
    G_TRUETYPE_vGlyphCacheUse(nullptr, &bytes);
    EXPECT_LE(bytes, 1u << 20) << size;
  }
  EXPECT_GT(bytes, 1u << 19);
  // The first filler went long ago: drawing it renders again, the same.
  const U32 before = renders();
  const auto again = draw(kFiller, 140);
  EXPECT_GT(renders(), before);
  EXPECT_EQ(draw(kFiller, 140), again);
}

TEST_F(TrueType, ConsecutiveCallsContinueTheLine) {
  TextBitmap bmp(400, 100);
  POINT anchor = {0, 20};
  G_TRUETYPE_M_vPut(bmp.get(), "A", &anchor, kWhite, Bold(30));
  G_TRUETYPE_M_vPut(bmp.get(), "V", &anchor, kWhite, Bold(30));
  // No kerning across the joint.
  EXPECT_EQ(anchor.x, int(G_TRUETYPE_M_u32GetWidth("A", Bold(30)) + G_TRUETYPE_M_u32GetWidth("V", Bold(30))));
}

TEST_F(TrueType, ClipDecidesOnlyWhereTheTextStarts) {
  TextBitmap bmp(200, 60);
  bmp->s32ClipLeft = 50;
  bmp->s32ClipRight = 100;
  for (int x : {49, 101}) {
    POINT anchor = {x, 10};
    G_TRUETYPE_M_vPut(bmp.get(), "WWW", &anchor, kWhite, Bold(30));
    EXPECT_EQ(anchor.x, x);
    EXPECT_EQ(bmp.Inked(), 0);
  }
  // Starting inside, the text runs past the clip up to the bitmap's edge.
  POINT anchor = {90, 10};
  G_TRUETYPE_M_vPut(bmp.get(), "WWWWWWWWWW", &anchor, kWhite, Bold(30));
  EXPECT_EQ(bmp.LastInkedColumn(), 199);
  EXPECT_GT(anchor.x, 200);
  EXPECT_TRUE(bmp.GuardIntact());
}

// Measuring and drawing disagree where a glyph would leave the bitmap at the
// top or bottom: the text stops there and the anchor moves only that far.
TEST_F(TrueType, TextStopsAtTheTopAndBottom) {
  TextBitmap bmp(300, 40);
  POINT anchor = {0, 30};
  G_TRUETYPE_M_vPut(bmp.get(), "ab", &anchor, kWhite, Bold(30));  // 40 px glyphs from y 30
  EXPECT_EQ(anchor.x, 0);
  EXPECT_EQ(bmp.Inked(), 0);
  anchor = {0, 5};
  G_TRUETYPE_M_vPut(bmp.get(), "agA", &anchor, kWhite, Bold(20));  // the 'g' descends below 0
  EXPECT_EQ(anchor.x, int(G_TRUETYPE_M_u32GetWidth("a", Bold(20))));
  EXPECT_GT(bmp.Inked(), 0);
  EXPECT_TRUE(bmp.GuardIntact());
}

TEST_F(TrueType, TextStaysInsideTheBitmapWhateverItsSizeAndPlace) {
  TextBitmap bmp(120, 90);
  for (int size : {1, 9, 44, 100, 161})
    for (POINT start :
         {POINT{0, 0}, POINT{119, 0}, POINT{60, -50}, POINT{0, 89}, POINT{30, 200}, POINT{0, 30},
          // rows at the ends of S32: the glyphs above and
          // below the baseline must not wrap into the bitmap
          POINT{0, INT32_MAX - 1}, POINT{0, INT32_MAX}, POINT{0, INT32_MIN}}) {
      POINT anchor = start;
      G_TRUETYPE_M_vPut(bmp.get(), "AVWAgjy\xC6\xDF\x8C '-^ WWWWWWWWWW", &anchor, kWhite, Bold(size));
      ASSERT_TRUE(bmp.GuardIntact()) << size << " at " << start.x << "," << start.y;
    }
}

// A layout put draws the pixels the plain put draws over the same picture,
// moves the anchor as far and counts the same missing glyphs: whether its
// glyphs go as one block (apart) or one by one (a kerned pair overlapping,
// a glyph leaving the bitmap at the top or bottom, the text running past
// the right edge).
TEST_F(TrueType, LayoutPutsWhatThePlainPutPuts) {
  struct Case {
    const char* zText;
    int nSize;
    POINT at;
  };
  const Case cases[] = {
      {"W0012", 14, {3, 20}},   {"W0012", 14, {70, 20}}, {"AV To Fi", 14, {3, 20}},
      {"AV To Fi", 40, {2, 8}}, {"agA", 20, {3, 5}},     {"Wyp\x01t", 14, {3, 53}},
      {"gap  gap", 9, {1, 1}},  {"", 14, {3, 20}},       {"Mj", 40, {10, 30}},
  };
  bool bBlock = false, bOneByOne = false;
  for (const Case& c : cases) {
    TextBitmap plain(90, 60), laid(90, 60);
    for (TextBitmap* p : {&plain, &laid})
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x) *G_RASTER_pAt(p->get(), x, y) = COLOR(0x0841 * ((x + y) % 31));
    ASSERT_EQ(plain.Pixels(), laid.Pixels());
    POINT a = c.at, b = c.at;
    U32 u32Last = 0;
    const U32 nBefore = G_TRUETYPE_u32MissingGlyphs(&u32Last);
    G_TRUETYPE_M_vPut(plain.get(), c.zText, &a, 0xFBE0, Bold(c.nSize));
    const U32 nPlain = G_TRUETYPE_u32MissingGlyphs(&u32Last) - nBefore;
    G_TRUETYPE_LAYOUT layout;
    G_TRUETYPE_M_vLayout(&layout, c.zText, Bold(c.nSize));
    G_TRUETYPE_M_vPutLayout(laid.get(), &layout, &b, 0xFBE0);
    const U32 nLaid = G_TRUETYPE_u32MissingGlyphs(&u32Last) - nBefore - nPlain;
    EXPECT_EQ(plain.Pixels(), laid.Pixels()) << c.zText << " " << c.nSize;
    EXPECT_EQ(a.x, b.x) << c.zText << " " << c.nSize;
    EXPECT_EQ(nPlain, nLaid) << c.zText << " " << c.nSize;
    const bool bInside = c.at.y + layout.lowest >= 0 && c.at.y + layout.highest < 60;
    (layout.bStrip && bInside ? bBlock : bOneByOne) = true;
  }
  EXPECT_TRUE(bBlock);
  EXPECT_TRUE(bOneByOne);
}

// An outlined put of a layout is its puts in turn (G_TRUETYPE_M_vPutLayout
// at each anchor whose bit is set, the four outline colours then the text
// colour) over a picture of varied pixels: the same pixels, the same moves
// of the anchors and the same count of missing glyphs. Its one pass over
// the pixels serves puts within two pixels of each other inside the
// bitmap's rows; the cases take it at the bitmap's edges, with anchors
// outside the clip, with puts left out, and fall back to the puts one by
// one where a glyph leaves the bitmap's rows, the glyphs overlap or the
// anchors lie further apart.
TEST_F(TrueType, OutlinedLayoutPutIsItsPutsInTurn) {
  constexpr POINT kOutline[5] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}, {0, 0}};
  constexpr POINT kApart[5] = {{-3, 0}, {3, 0}, {0, 2}, {0, -2}, {0, 0}};
  struct Case {
    const char* what;
    const char* zText;
    int nSize;
    POINT at;
    U32 u32Puts;
    const POINT* pOffsets;
    S32 s32ClipLeft, s32ClipRight;  // the bitmap's columns 0 .. 89 when -1
  };
  const Case cases[] = {
      {"inside", "W0012", 14, {20, 20}, 0x1F, kOutline, -1, -1},
      {"some puts left out", "W0012", 14, {20, 20}, 0x11, kOutline, -1, -1},
      {"outline alone", "W0012", 14, {20, 20}, 0x0F, kOutline, -1, -1},
      {"text alone", "W0012", 14, {20, 20}, 0x10, kOutline, -1, -1},
      {"none", "W0012", 14, {20, 20}, 0x00, kOutline, -1, -1},
      {"at the left edge", "W0012", 14, {0, 20}, 0x1F, kOutline, -1, -1},
      {"past the right edge", "Harbour 12", 14, {60, 20}, 0x1F, kOutline, -1, -1},
      {"left of the clip", "W0012", 14, {30, 20}, 0x1F, kOutline, 30, 89},
      {"right of the clip", "W0012", 14, {40, 20}, 0x1F, kOutline, 0, 40},
      {"at the top row", "W0012", 14, {20, 46}, 0x1F, kOutline, -1, -1},
      {"at the bottom row", "gjpq", 14, {20, 4}, 0x1F, kOutline, -1, -1},
      {"kerned into each other", "AV To", 26, {5, 20}, 0x1F, kOutline, -1, -1},
      {"a missing glyph", "Wyp\x01t", 14, {10, 30}, 0x1F, kOutline, -1, -1},
      {"anchors further apart", "W0012", 14, {20, 20}, 0x1F, kApart, -1, -1},
      {"large", "Mj", 40, {10, 15}, 0x1F, kOutline, -1, -1},
  };
  bool bOnePass = false, bOneByOne = false;
  for (const Case& c : cases) {
    TextBitmap plain(90, 60), outlined(90, 60);
    for (TextBitmap* p : {&plain, &outlined}) {
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x) *G_RASTER_pAt(p->get(), x, y) = COLOR(0x0841 * ((x * 7 + y * 3) % 31));
      if (c.s32ClipLeft >= 0) {
        (*p)->s32ClipLeft = c.s32ClipLeft;
        (*p)->s32ClipRight = c.s32ClipRight;
      }
    }
    G_TRUETYPE_LAYOUT layout;
    G_TRUETYPE_M_vLayout(&layout, c.zText, Bold(c.nSize));
    POINT aPlain[5], aOutlined[5];
    for (int k = 0; k < 5; ++k)
      aPlain[k] = aOutlined[k] = {c.at.x + c.pOffsets[k].x, c.at.y + c.pOffsets[k].y};
    U32 u32Last = 0;
    const U32 nBefore = G_TRUETYPE_u32MissingGlyphs(&u32Last);
    for (int k = 0; k < 5; ++k) {
      if (c.u32Puts >> k & 1)
        G_TRUETYPE_M_vPutLayout(plain.get(), &layout, &aPlain[k], k < 4 ? 0x001F : 0xFFE0);
    }
    const U32 nPlain = G_TRUETYPE_u32MissingGlyphs(&u32Last) - nBefore;
    G_TRUETYPE_M_vPutLayoutOutlined(outlined.get(), &layout, aOutlined, c.u32Puts, 0x001F, 0xFFE0);
    const U32 nOutlined = G_TRUETYPE_u32MissingGlyphs(&u32Last) - nBefore - nPlain;
    EXPECT_EQ(outlined.Pixels(), plain.Pixels()) << c.what;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(aOutlined[k].x, aPlain[k].x) << c.what << " put " << k;
    EXPECT_EQ(nOutlined, nPlain) << c.what;
    EXPECT_TRUE(outlined.GuardIntact()) << c.what;
    bool bInside = layout.bStrip, bNear = c.pOffsets == kOutline;
    for (int k = 0; k < 5; ++k)
      bInside &= aPlain[k].y + layout.lowest >= 0 && aPlain[k].y + layout.highest < 60;
    (bInside && bNear ? bOnePass : bOneByOne) = true;
  }
  EXPECT_TRUE(bOnePass);
  EXPECT_TRUE(bOneByOne);

  // Names over names: each outlined in one pass, the later over the earlier.
  TextBitmap plain(90, 60, 0x39E7), outlined(90, 60, 0x39E7);
  const struct {
    const char* zText;
    POINT at;
  } names[] = {{"W0012", {10, 20}}, {"W0013", {14, 23}}, {"Buoy", {12, 17}}};
  for (const auto& n : names) {
    G_TRUETYPE_LAYOUT layout;
    G_TRUETYPE_M_vLayout(&layout, n.zText, Bold(14));
    POINT aPlain[5], aOutlined[5];
    for (int k = 0; k < 5; ++k) aPlain[k] = aOutlined[k] = {n.at.x + kOutline[k].x, n.at.y + kOutline[k].y};
    for (int k = 0; k < 5; ++k)
      G_TRUETYPE_M_vPutLayout(plain.get(), &layout, &aPlain[k], k < 4 ? 0x001F : 0xFFE0);
    G_TRUETYPE_M_vPutLayoutOutlined(outlined.get(), &layout, aOutlined, 0x1F, 0x001F, 0xFFE0);
  }
  EXPECT_EQ(outlined.Pixels(), plain.Pixels());
  EXPECT_GT(plain.Inked(), 0);
}

// The row blends of text, one coverage or five in turn, and of decoded
// images (a colour and opacity each) are the division
// rule of every pixel (G_IMAGE_colorBlend), whatever the row's length (the
// blocks, the last block over the one before, the rest shorter than a
// block) and whatever the coverage, colour and old pixel: every field value
// of both meets every coverage, and no pixel outside the row is written.
TEST(CoverageRows, BlendsAreTheDivisionRuleOfEveryPixel) {
  // Every (coverage, old field) pair and the colours' fields at their ends
  // and between: rows of 64 old pixels whose red and blue fields run 0-31
  // and green 0-63, for each coverage.
  const COLOR colours[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x39E7};
  for (COLOR c : colours) {
    for (int a = 0; a < 256; ++a) {
      std::vector<uint16_t> row(64), expected(64);
      std::vector<uint8_t> cover(64, uint8_t(a));
      for (int i = 0; i < 64; ++i) row[i] = uint16_t((i % 32) << 11 | i << 5 | (31 - i % 32));
      for (int i = 0; i < 64; ++i) expected[i] = G_IMAGE_colorBlend(uint32_t(a), c, row[i]);
      G_RASTER_vBlendCoverage(row.data(), cover.data(), row.size(), c);
      ASSERT_EQ(row, expected) << "colour " << c << " coverage " << a;
    }
  }
  // Every length up to a few blocks, between guard pixels, one coverage
  // and five in turn.
  std::mt19937 rng(5);
  for (size_t n = 0; n <= 70; ++n) {
    std::vector<uint16_t> row(n + 2), one(n + 2), five(n + 2);
    std::vector<uint8_t> cover[5];
    for (auto& v : cover) {
      v.resize(n + 1);
      for (auto& x : v) x = uint8_t(rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? 255 : rng());
    }
    for (auto& p : row) p = uint16_t(rng());
    one = five = row;
    std::vector<uint16_t> expectOne = row, expectFive = row;
    for (size_t i = 0; i < n; ++i) {
      expectOne[i + 1] = G_IMAGE_colorBlend(cover[0][i], 0xFFE0, row[i + 1]);
      COLOR p = row[i + 1];
      for (int k = 0; k < 5; ++k) p = G_IMAGE_colorBlend(cover[k][i], k < 4 ? 0x001F : 0xFFE0, p);
      expectFive[i + 1] = p;
    }
    std::vector<uint16_t> coloured = row, expectColoured = row;
    std::vector<COLOR> colours(n + 1);
    for (size_t i = 0; i < n; ++i) {
      colours[i] = COLOR(rng());
      expectColoured[i + 1] = G_IMAGE_colorBlend(cover[1][i], colours[i], row[i + 1]);
    }
    G_RASTER_vBlendColours(coloured.data() + 1, cover[1].data(), colours.data(), n);
    EXPECT_EQ(coloured, expectColoured) << n;
    G_RASTER_vBlendCoverage(one.data() + 1, cover[0].data(), n, 0xFFE0);
    const uint8_t* ap[5] = {cover[0].data(), cover[1].data(), cover[2].data(), cover[3].data(),
                            cover[4].data()};
    G_RASTER_vBlendCoverageOutlined(five.data() + 1, ap, n, 0x001F, 0xFFE0);
    EXPECT_EQ(one, expectOne) << n;
    EXPECT_EQ(five, expectFive) << n;
  }
}

TEST_F(TrueType, CoverageBlendsIntoThePixels) {
  struct Case {
    uint8_t a;
    COLOR old, text, expected;
  };
  const Case cases[] = {
      {255, 0x0000, 0xFFFF, 0xFFFF},
      {0, 0x1234, 0xFFFF, 0x1234},
      {128, 0x0000, 0xFFFF, COLOR((31 * 128 / 255) << 11 | (63 * 128 / 255) << 5 | (31 * 128 / 255))},
      {51, 0xF800, 0x001F, COLOR((31 * 204 / 255) << 11 | (31 * 51 / 255))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(G_TRUETYPE_GetBlendedColor(c.a, uint8_t(255 - c.a), c.old, c.text), c.expected) << int(c.a);
  // Drawn text: fully covered pixels take the colour, the edges lie between.
  TextBitmap bmp(100, 60, 0x0000);
  POINT anchor = {2, 10};
  G_TRUETYPE_M_vPut(bmp.get(), "O", &anchor, 0xF800, Bold(40));
  int full = 0, partial = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      COLOR c = bmp.At(x, y);
      EXPECT_EQ(c & 0x07FF, 0);  // only red
      full += c == 0xF800;
      partial += c != 0 && c != 0xF800;
    }
  EXPECT_GT(full, 0);
  EXPECT_GT(partial, 0);
}

TEST_F(TrueType, FontSetSelectsTheCharacterMap) {
  // 0xC6 is Æ in FONT_SET_1 and Ж in FONT_SET_2.
  Reference ref(MyriadPro_Bold_CVcoding);
  const int ae = ref.BitmapWidth(ref.Index(0xC6, 0), 60) + 1;
  const int zhe = ref.BitmapWidth(ref.Index(0xC6, 1), 60) + 1;
  ASSERT_NE(ae, zhe);
  struct Case {
    int select, width;
  };
  for (const Case& c : {Case{1, zhe}, Case{0, ae}, Case{5, ae}, Case{-1, ae}}) {
    G_TRUETYPE_vSelectFontSet(c.select);
    EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60)), uint32_t(c.width)) << c.select;
  }
  // Index 2 holds the Unicode map: 0xC6 is Æ there as well.
  G_TRUETYPE_vSelectFontSet(2);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60)), uint32_t(ae));
}

TEST_F(TrueType, AsciiModeTakesTheBoldFacesUnicodeMapInTheCallingThreadOnly) {
  G_TRUETYPE_vSelectFontSet(1);  // 0xC6 is Ж here, Æ in Unicode
  const uint32_t cyrillic = G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60));
  G_TRUETYPE_vSelectFontSet(0);
  const uint32_t latin = G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60));
  ASSERT_NE(cyrillic, latin);
  G_TRUETYPE_vSelectFontSet(1);
  G_TRUETYPE_vSetASCIIMode(TRUE);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60)), latin);
  uint32_t other = 0;
  std::thread([&] { other = G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60)); }).join();
  EXPECT_EQ(other, cyrillic);
  // With the regular font the glyph index still comes from the bold face.
  EXPECT_GT(G_TRUETYPE_M_u32GetWidth("\xC6", Regular(60)), 0u);
  G_TRUETYPE_vSetASCIIMode(FALSE);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("\xC6", Bold(60)), cyrillic);
}

TEST_F(WideText, WideTextGoesThroughTheUnicodeFace) {
  TEXTENV_vSetLanguage(22);
  Reference ref(ARIALUNI);
  const int i = 40;
  const std::string kana = std::string("\x30\x42\x30\xA2", 4) + std::string(2, '\0');  // あア
  int expected = ref.BitmapWidth(ref.Index(0x3042, -1), i) + ref.BitmapWidth(ref.Index(0x30A2, -1), i) +
                 2 * Gap(i) + ref.Kerning(ref.Index(0x3042, -1), ref.Index(0x30A2, -1), i);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth(kana.c_str(), &arialuni_fonts[i]), uint32_t(expected));
  // Both spaces add half the size index.
  const std::string spaces = std::string("\x30\x00\x00\x20", 4) + std::string(2, '\0');
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth(spaces.c_str(), &arialuni_fonts[i]), uint32_t(i));
  // Latin text of a wide language, kerned.
  EXPECT_LT(G_TRUETYPE_M_u32GetWidth(Wide("AV").c_str(), &arialuni_fonts[i]),
            G_TRUETYPE_M_u32GetWidth(Wide("A").c_str(), &arialuni_fonts[i]) +
                G_TRUETYPE_M_u32GetWidth(Wide("V").c_str(), &arialuni_fonts[i]));
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth(std::string(2, '\0').c_str(), &arialuni_fonts[i]), 0u);
  TextBitmap bmp(300, 100);
  POINT anchor = {0, 20};
  G_TRUETYPE_M_vPut(bmp.get(), kana.c_str(), &anchor, kWhite, &arialuni_fonts[i]);
  EXPECT_EQ(anchor.x, expected);
  EXPECT_GT(bmp.Inked(), 100);
}

// The size-and-style drawing keeps the anchor, and in a wide language draws
// sizes above 130 at 130 (so it is narrower than measured: a named exception).
// The Latin letters of the wide face keep their kerning too, and never
// meet either.
TEST_F(WideText, NeighbouringLatinLettersNeverInkTheSamePixel) {
  TEXTENV_vSetLanguage(26);
  for (int i : {14, 17, 21}) {
    for (const std::string& sWord : kKernedWords) {
      for (size_t k = 0; k + 1 < sWord.size(); ++k) {
        if (sWord[k] == ' ' || sWord[k + 1] == ' ') continue;
        SCOPED_TRACE(sWord.substr(k, 2) + " at size " + std::to_string(i));
        EXPECT_EQ(SharedInk(&arialuni_fonts[i], Wide(sWord.substr(k, 1)), Wide(sWord.substr(k + 1, 1)),
                            Wide(sWord.substr(k, 2))),
                  0);
      }
    }
  }
}

TEST_F(WideText, SizeAndStyleDrawing) {
  struct Case {
    int language, size, drawnAs;
  };
  const Case cases[] = {{22, 150, 130}, {22, 130, 130}, {22, 60, 60}, {0, 150, 150}, {0, 60, 60}};
  for (const auto& c : cases) {
    TEXTENV_vSetLanguage(c.language);
    std::string text = c.language ? Wide("Ab") : std::string("Ab");
    TextBitmap put(500, 300), ref(500, 300);
    POINT anchor = {3, 30};
    G_TRUETYPE_vPut(put.get(), text.data(), &anchor, kWhite, c.size, 0);
    EXPECT_EQ(anchor.x, 3);
    POINT refAnchor = {3, 30};
    G_TRUETYPE_M_vPut(ref.get(), text.data(), &refAnchor, kWhite, G_TRUETYPE_pGetFont(c.drawnAs, 0));
    EXPECT_EQ(put.Pixels(), ref.Pixels()) << c.language << " size " << c.size;
    EXPECT_GT(put.Inked(), 0);
  }
  TEXTENV_vSetLanguage(0);
  TextBitmap bmp(100, 100);
  for (int size : {0, 162, 1000}) {
    POINT anchor = {3, 30};
    G_TRUETYPE_vPut(bmp.get(), "Ab", &anchor, kWhite, size, 0);
    EXPECT_EQ(G_TRUETYPE_u32GetWidth("Ab", size, 0), 0u);
  }
  EXPECT_EQ(bmp.Inked(), 0);
}

TEST_F(TrueType, FixedWidthNumbers) {
  const int size = 60, small = int(0.7 * 60);
  const int digit = int(G_TRUETYPE_u32GetWidth("0", size, 0));
  const int smallDigit = int(G_TRUETYPE_u32GetWidth("0", small, 0));
  ASSERT_GT(digit, smallDigit);
  // Digits, '/' and '-' step by the width of "0"; after the point the size
  // is 70 %.
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("12.50", size, 0),
            uint32_t(2 * digit + smallDigit / 2 + 2 * smallDigit));
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("1-1/1", size, 0), uint32_t(5 * digit));
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("", size, 0), 0u);
  // Regular style takes its own widths.
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("11", size, 1), 2 * G_TRUETYPE_u32GetWidth("0", size, 1));

  TextBitmap bmp(400, 120);
  POINT anchor = {5, 20};
  G_TRUETYPE_vPutNumWidthFixed(bmp.get(), "12.50", &anchor, kWhite, size, 0);
  EXPECT_EQ(anchor.x, 5);
  EXPECT_LT(bmp.LastInkedColumn(), 5 + 2 * digit + smallDigit / 2 + 2 * smallDigit);
  EXPECT_GT(bmp.LastInkedColumn(), 5 + 2 * digit + smallDigit / 2 + smallDigit);
  // The digits after the point are drawn small: nothing right of the point
  // reaches the height of the "1".
  int pointX = 5 + 2 * digit;
  int tallLeft = -1, tallRight = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 400; ++x)
      if (bmp.At(x, y) != 0)
        (x < pointX ? tallLeft : tallRight) = std::max(x < pointX ? tallLeft : tallRight, y);
  EXPECT_LT(tallRight, tallLeft);

  // A '.' after another character is measured by its own width but drawn
  // with the point's step: the one place where the two differ by design.
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("a.5", size, 0),
            G_TRUETYPE_u32GetWidth("a", size, 0) + G_TRUETYPE_u32GetWidth(".", size, 0) + uint32_t(digit));
}

// The digit widths are those of the language of the set-up (narrow: the
// wide slot holds bold widths), whenever they are first used and whatever
// language is chosen by then.
TEST_F(WideText, FixedWidthDigitsKeepTheLanguageOfTheSetUp) {
  const int size = 60;
  TEXTENV_vSetLanguage(22);
  const uint32_t wide = G_TRUETYPE_u32GetWidth(Wide("0").c_str(), size, 0);
  TEXTENV_vSetLanguage(0);
  const uint32_t bold = G_TRUETYPE_u32GetWidth("0", size, 0);
  const uint32_t regular = G_TRUETYPE_u32GetWidth("0", size, 1);
  ASSERT_NE(bold, regular);
  ASSERT_NE(bold, wide);
  TEXTENV_vSetLanguage(22);
  // In a wide language every style takes the wide slot.
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("1-1/1", size, 1), 5 * bold);
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("12", size, 0), 2 * bold);
  TEXTENV_vSetLanguage(0);
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("11", size, 1), 2 * regular);
  EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("11", size, 0), 2 * bold);
}

TEST_F(TrueType, FixedWidthSizesOutsideTheTableDrawAndMeasureNothing) {
  TextBitmap bmp(200, 100);
  for (uint32_t size : {162u, 255u, 256u, 5000u, 0xFFFFFFFFu}) {
    POINT anchor = {5, 20};
    EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("12-5/", size, 0), 0u) << size;
    G_TRUETYPE_vPutNumWidthFixed(bmp.get(), "12-5/", &anchor, kWhite, size, 0);
    if (size > 255) {  // the point's 70 % lies outside the table too
      EXPECT_EQ(G_TRUETYPE_u32GetWidthNumWidthFixed("1.5", size, 0), 0u) << size;
      G_TRUETYPE_vPutNumWidthFixed(bmp.get(), "1.5", &anchor, kWhite, size, 0);
    }
  }
  EXPECT_EQ(bmp.Inked(), 0);
  EXPECT_TRUE(bmp.GuardIntact());
}

TEST_F(TrueType, RotatedTextAtEverySizeNeitherOverrunsNorEndsTheProcess) {
  // The work image is sized from the size index (plus 34 rows) while glyphs
  // render at 60/44 of it: tall glyphs are cut to the image, and the image
  // of a long line at the largest sizes passes the heap's largest block.
  TextBitmap bmp(800, 480);
  const POINT center = {0, 0};
  for (int size : {12, 44, 100, 161}) {
    POINT anchor = {300, 200};
    G_TRUETYPE_M_vPutRotated(bmp.get(), "Rotated AVgjy WWWWWWWWWWWWWWWWWWWW", &anchor, kWhite, Bold(size),
                             &center, 0.5);
    G_TRUETYPE_vPutRotated(bmp.get(), "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", &anchor, &center, 1.57,
                           kWhite, size, 0);
    EXPECT_EQ(anchor.x, 300);
    ASSERT_TRUE(bmp.GuardIntact()) << size;
  }
  EXPECT_GT(bmp.Inked(), 0);
}

TEST_F(TrueType, UnturnedRotatedTextLiesWhereThePlainTextDoes) {
  const POINT center = {0, 0};
  TextBitmap turned(400, 120), plain(400, 120);
  POINT anchor = {20, 40};
  G_TRUETYPE_M_vPutRotated(turned.get(), "Tiefe 12", &anchor, kWhite, Bold(30), &center, 0.0);
  G_TRUETYPE_M_vPut(plain.get(), "Tiefe 12", &anchor, kWhite, Bold(30));
  EXPECT_NEAR(turned.FirstInkedColumn(), plain.FirstInkedColumn(), 1);
  EXPECT_NEAR(turned.LastInkedColumn(), plain.LastInkedColumn(), 1);
  EXPECT_NEAR(turned.FirstInkedRow(), plain.FirstInkedRow(), 1);
  EXPECT_NEAR(turned.LastInkedRow(), plain.LastInkedRow(), 1);
  // Sizes outside 1-161 draw nothing.
  TextBitmap none(100, 100);
  POINT a = {10, 10};
  G_TRUETYPE_vPutRotated(none.get(), "Ab", &a, &center, 0.0, kWhite, 162, 0);
  G_TRUETYPE_vPutRotated(none.get(), "Ab", &a, &center, 0.0, kWhite, 0, 0);
  EXPECT_EQ(none.Inked(), 0);
}

TEST_F(TrueType, SeveralTasksDrawIntoSeparateBitmapsAtOnce) {
  struct Job {
    const char* text;
    const FONT_DEF* font;
    int charmap;
  };
  const Job jobs[] = {{"Depth 12.5", Bold(17), 0},
                      {"\xC3\xEB\xF3\xE1\xE8\xED\xE0", Regular(44), 1},
                      {"WAVE 161", Bold(161), 0},
                      {"Speed 3.4 kn", Regular(100), 0}};
  std::vector<std::vector<uint16_t>> expected;
  for (const auto& j : jobs) {
    TextBitmap bmp(800, 300);
    POINT anchor = {0, 40};
    G_TRUETYPE_vSelectFontSet(j.charmap);
    G_TRUETYPE_M_vPut(bmp.get(), j.text, &anchor, kWhite, j.font);
    expected.push_back(bmp.Pixels());
  }
  G_TRUETYPE_vSelectFontSet(0);
  std::vector<std::thread> threads;
  std::vector<int> mismatches(std::size(jobs));
  for (size_t t = 0; t < std::size(jobs); ++t)
    threads.emplace_back([&, t] {
      TextBitmap bmp(800, 300);
      for (int round = 0; round < 20; ++round) {
        bmp.Clear();
        POINT anchor = {0, 40};
        // Only Cyrillic job draws in FONT_SET_2: keep the shared selection
        // out of the comparison by using ASCII-range text elsewhere.
        if (jobs[t].charmap == 0) {
          G_TRUETYPE_M_vPut(bmp.get(), jobs[t].text, &anchor, kWhite, jobs[t].font);
          mismatches[t] += bmp.Pixels() != expected[t];
        } else {
          mismatches[t] += G_TRUETYPE_M_u32GetWidth(jobs[t].text, jobs[t].font) == 0;
        }
      }
    });
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < std::size(jobs); ++t) EXPECT_EQ(mismatches[t], 0) << jobs[t].text;
}

TEST(TrueTypeDeath, PutCharacterWithoutAnchorOrFontIsFatal) {
  // The kernel's threads run already: the child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TEXTENV_vSetModel(true);
  TEXTENV_vSetLanguage(0);
  ASSERT_TRUE(G_TRUETYPE_bInit());
  TextBitmap bmp(50, 50);
  POINT anchor = {0, 10};
  SUPPORT_vClearFatalLog();
  EXPECT_EXIT(G_FONTS_vPut(bmp.get(), kWhite, nullptr, myriad_pro_bold_size17_font_def_ptr, 'A'),
              ::testing::ExitedWithCode(10), "");
  EXPECT_NE(SUPPORT_sTakeFatalLog().find("error: G_FONTS_vPut received bad pointer in "), std::string::npos);
  // The error line goes to the trace (standard output) and the log.
  EXPECT_EXIT(G_FONTS_vPut(bmp.get(), kWhite, &anchor, nullptr, 'A'), ::testing::ExitedWithCode(10), "");
  EXPECT_NE(SUPPORT_sTakeFatalLog().find("error: G_FONTS_vPut received bad pointer in "), std::string::npos);
  G_FONTS_vPut(bmp.get(), kWhite, &anchor, myriad_pro_bold_size17_font_def_ptr, 'A');
  EXPECT_EQ(anchor.x, int(G_FONTS_u32GetWidth(myriad_pro_bold_size17_font_def_ptr, 'A')));
  EXPECT_GT(bmp.Inked(), 0);
}

// The text code reads the model through the reader the settings database
// hands it at start; a program without one gets the unit's own default
// model, which is international: the wide face is set up.
TEST(TrueTypeModel, WithoutAModelReaderTheWideFaceIsSetUp) {
  L_UTILS_vInitKernel();
  ASSERT_TRUE(G_TRUETYPE_bInit());
  for (U32 i : {9u, 17u, 76u}) EXPECT_EQ(arialuni_fonts[i].u32Height, i);
}

TEST(TrueTypeBeforeInit, NothingIsMeasuredOrDrawn) {
  TextBitmap bmp(50, 50);
  POINT anchor = {0, 10};
  G_TRUETYPE_M_vPut(bmp.get(), "A", &anchor, kWhite, myriad_pro_bold_size17_font_def_ptr);
  EXPECT_EQ(anchor.x, 0);
  EXPECT_EQ(G_TRUETYPE_M_u32GetWidth("A", myriad_pro_bold_size17_font_def_ptr), 0u);
  EXPECT_EQ(bmp.Inked(), 0);
}

}  // namespace

}  // namespace test_truetype
