// Strings: the waypoint-symbol escape of wide texts, outlined text and the
// plain pass-through to the TrueType text.
#include <gtest/gtest.h>

#include <string>

#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang/wypt_text.h"
#include "text_env.h"

namespace test_string {

namespace {

constexpr COLOR kWhite = 0xFFFF;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.c_str()); }

std::string Wide(const std::string& narrow) {
  std::string w;
  for (char c : narrow) w += std::string{'\0', c};
  return w + std::string(2, '\0');
}

class Strings : public ::testing::Test {
 protected:
  void SetUp() override {
    TEXTENV_vSetModel(false);
    TEXTENV_vSetLanguage(0);
    ASSERT_TRUE(G_TRUETYPE_bInit());
  }
  const FONT_DEF* font_ = &arialuni_fonts[30];
};

TEST_F(Strings, NarrowTextsPassThrough) {
  const FONT_DEF* f = myriad_pro_bold_size26_font_def_ptr;
  const std::string text = "\xFD\xD3 Buoy";  // 0xFD is an ordinary letter here
  EXPECT_EQ(G_STRING_u32GetWidth(f, Bytes(text)), G_TRUETYPE_M_u32GetWidth(text.c_str(), f));
  EXPECT_GT(G_STRING_u32GetWidth(f, Bytes(text)), G_TRUETYPE_M_u32GetWidth(" Buoy", f));
  TextBitmap a(300, 60), b(300, 60);
  POINT pa = {2, 15}, pb = {2, 15};
  G_STRING_vPut(a.get(), kWhite, &pa, f, Bytes(text));
  G_TRUETYPE_M_vPut(b.get(), text.c_str(), &pb, kWhite, f);
  EXPECT_EQ(a.Pixels(), b.Pixels());
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(G_STRING_u32GetHeight(f), G_FONTS_u32GetHeight(f));
  EXPECT_EQ(G_STRING_u32GetHeight(nullptr), 0u);
}

TEST_F(Strings, NullAndEmptyTextsDrawNothing) {
  for (int language : {0, 23}) {
    TEXTENV_vSetLanguage(language);
    TextBitmap bmp(100, 50);
    POINT anchor = {3, 10};
    const std::string empty(4, '\0');
    G_STRING_vPut(bmp.get(), kWhite, &anchor, font_, nullptr);
    G_STRING_vPut(bmp.get(), kWhite, &anchor, font_, Bytes(empty));
    G_STRING_vPutWithOutline(bmp.get(), kWhite, &anchor, font_, nullptr, 0xF800);
    EXPECT_EQ(G_STRING_u32GetWidth(font_, nullptr), 0u);
    EXPECT_EQ(G_STRING_u32GetWidth(font_, Bytes(empty)), 0u);
    EXPECT_EQ(anchor.x, 3);
    EXPECT_EQ(bmp.Inked(), 0);
  }
}

TEST_F(Strings, WaypointSymbolEscapeInWideTexts) {
  TEXTENV_vSetLanguage(23);
  const char* beverage = Wypt_Beverage[23];
  const uint32_t nameWidth = G_TRUETYPE_M_u32GetWidth(beverage, font_);
  const std::string rest = Wide("12");
  const uint32_t restWidth = G_TRUETYPE_M_u32GetWidth(rest.c_str(), font_);
  ASSERT_GT(nameWidth, 0u);
  struct Case {
    std::string text;
    uint32_t width;
  };
  const Case cases[] = {
      {std::string("\xFD\xD3\0\0", 4), nameWidth},                 // the name alone
      {std::string("\xFD\xD3", 2) + rest, nameWidth + restWidth},  // the name, then the rest
      {std::string("\xFD\xEE", 2) + rest, restWidth},              // beyond symbol 29
      {std::string("\xFD\xCF", 2) + rest, restWidth},              // below symbol 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(G_STRING_u32GetWidth(font_, Bytes(c.text)), c.width);
    TextBitmap bmp(400, 80);
    POINT anchor = {4, 20};
    G_STRING_vPut(bmp.get(), kWhite, &anchor, font_, Bytes(c.text));
    EXPECT_EQ(anchor.x, 4 + int(c.width));
    EXPECT_EQ(bmp.Inked() > 0, c.width > 0);
  }
  // The name is drawn exactly as the symbol's text itself.
  TextBitmap a(400, 80), b(400, 80);
  POINT pa = {4, 20}, pb = {4, 20};
  G_STRING_vPut(a.get(), kWhite, &pa, font_, Bytes(std::string("\xFD\xD3\0\0", 4)));
  G_TRUETYPE_M_vPut(b.get(), beverage, &pb, kWhite, font_);
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST_F(Strings, OutlineLiesOnTheDiagonalsAndTheAnchorMovesOnce) {
  const FONT_DEF* f = myriad_pro_bold_size26_font_def_ptr;
  const std::string text = "I-I";
  TextBitmap outlined(200, 60);
  POINT anchor = {10, 20};
  G_STRING_vPutWithOutline(outlined.get(), kWhite, &anchor, f, Bytes(text), 0xF800);
  EXPECT_EQ(anchor.x, 10 + int(G_STRING_u32GetWidth(f, Bytes(text))));

  // The outline colour appears exactly where one of the four diagonal
  // copies puts it and the text itself does not cover it.
  auto drawAt = [&](int dx, int dy) {
    TextBitmap bmp(200, 60);
    POINT p = {10 + dx, 20 + dy};
    G_STRING_vPut(bmp.get(), 0xF800, &p, f, Bytes(text));
    return bmp;
  };
  TextBitmap plain = drawAt(0, 0);
  const TextBitmap diagonal[] = {drawAt(-1, -1), drawAt(1, 1), drawAt(-1, 1), drawAt(1, -1)};
  int outlineOnly = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      if (plain.At(x, y) != 0) continue;
      bool inDiagonal = false;
      for (const auto& d : diagonal) inDiagonal |= d.At(x, y) != 0;
      EXPECT_EQ(outlined.At(x, y) != 0, inDiagonal) << x << "," << y;
      outlineOnly += inDiagonal;
    }
  EXPECT_GT(outlineOnly, 0);
}

// An outlined text, laid out once and put five times, is the same picture
// as its five puts of the text in turn (the four diagonal copies, then the
// text), blends over blends included: at the bitmap's edges, where a put
// stops or is cut, with glyphs that overlap, and with the two parts of a
// wide text; and it counts the same missing glyphs.
TEST_F(Strings, OutlinedTextIsItsFivePutsInTurn) {
  struct Case {
    const char* what;
    int language;
    std::string text;
    const FONT_DEF* font;
    POINT anchor;
  };
  const FONT_DEF* bold = myriad_pro_bold_size14_font_def_ptr;
  const Case cases[] = {
      {"inside", 0, "Harbour 12", bold, {20, 20}},
      {"large", 0, "Wreck", myriad_pro_bold_size26_font_def_ptr, {10, 14}},
      {"kerned into each other", 0, "AVATAR To", myriad_pro_bold_size26_font_def_ptr, {10, 14}},
      {"at the right edge", 0, "Harbour 12", bold, {120, 20}},
      {"at the left edge", 0, "Harbour 12", bold, {0, 20}},
      {"touching the top", 0, "Harbour 12", bold, {20, 34}},
      {"touching the bottom", 0, "gjpq", bold, {20, 4}},
      {"a symbol and the rest",
       23,
       std::string("\xFD\xD3", 2) + Wide("12"),
       arialuni_size14_font_def_ptr,
       {10, 22}},
      {"wide", 23, Wide("Buoy 7"), arialuni_size14_font_def_ptr, {10, 22}},
  };
  constexpr COLOR kBackground = 0x39E7, kText = 0xFFE0, kOutline = 0x001F;
  for (const Case& c : cases) {
    TEXTENV_vSetLanguage(c.language);
    TextBitmap oneByOne(160, 50, kBackground), outlined(160, 50, kBackground);
    U32 u32Last = 0;
    const U32 nBefore = G_TRUETYPE_u32MissingGlyphs(&u32Last);
    constexpr POINT kOffsets[4] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (const POINT& o : kOffsets) {
      POINT at = {c.anchor.x + o.x, c.anchor.y + o.y};
      G_STRING_vPut(oneByOne.get(), kOutline, &at, c.font, Bytes(c.text));
    }
    POINT a = c.anchor;
    G_STRING_vPut(oneByOne.get(), kText, &a, c.font, Bytes(c.text));
    const U32 nMissing = G_TRUETYPE_u32MissingGlyphs(&u32Last) - nBefore;

    POINT b = c.anchor;
    G_STRING_vPutWithOutline(outlined.get(), kText, &b, c.font, Bytes(c.text), kOutline);
    EXPECT_EQ(outlined.Pixels(), oneByOne.Pixels()) << c.what;
    EXPECT_EQ(b.x, a.x) << c.what;
    EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(&u32Last) - nBefore - nMissing, nMissing) << c.what;
    EXPECT_TRUE(outlined.GuardIntact()) << c.what;
    EXPECT_GT(oneByOne.Inked(), 0) << c.what;
  }
}

}  // namespace

}  // namespace test_string
