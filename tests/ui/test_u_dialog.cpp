// Text wrapping in its three modes and the frameless message blocks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "support/db_support.h"
#include "ui/u_dialog.h"
#include "ui_env.h"

namespace test_u_dialog {

namespace {

// The 8-bit font used by most wrapping tests.
const FONT_DEF* Font() { return myriad_pro_bold_size19_font_def_ptr; }

// Sums each byte's glyph width. The byte is cast to U8 so characters above 0x7F index the font
// correctly. The routine reports a line's width as this sum less one.
U32 Width(const std::string& s, const FONT_DEF* f = Font()) {
  U32 w = 0;
  for (char c : s) w += G_FONTS_u32GetWidth(f, U8(c));
  return w;
}

// Parallel vectors, one entry per returned line.
struct Wrapped {
  std::vector<std::string> lines;  // bytes of each line
  std::vector<U32> widths;
  std::vector<bool> indents;
};

// Wraps into an array with guard entries behind the 20 the routine may write.
Wrapped Wrap(const std::string& text, U16 w, bool indent = false, const FONT_DEF* f = Font()) {
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES + 4> a{};
  for (auto& l : a) l.u16WidthOfLine = 0xBEEF;
  const U16 n = U_DIALOG_u16ExtractTextIntoLines(text.c_str(), a.data(), f, w, indent ? TRUE : FALSE);
  EXPECT_LE(n, U_DIALOG_MAX_LINES);
  for (size_t i = n; i < a.size(); i++) EXPECT_EQ(a[i].u16WidthOfLine, 0xBEEF) << "entry " << i << " written";
  Wrapped r;
  for (U16 i = 0; i < n; i++) {
    // Every line lies inside the text.
    EXPECT_GE(a[i].pcStartOfText, text.c_str());
    EXPECT_LE(a[i].pcStartOfText + a[i].u8NumberOfCharsInLine, text.c_str() + text.size());
    r.lines.emplace_back(a[i].pcStartOfText, a[i].u8NumberOfCharsInLine);
    r.widths.push_back(a[i].u16WidthOfLine);
    r.indents.push_back(a[i].bIndent != FALSE);
  }
  return r;
}

// Each test starts in language 0. The wide tests switch to 26 or to 22–25 themselves.
class Wrapping : public ::testing::Test {
 protected:
  void SetUp() override { UIENV_vSetLanguage(0); }
};

// The break marker is the two characters backslash and n, not a newline. Empty text gives no
// lines, while the marker alone gives one empty line.
TEST_F(Wrapping, WordRuleOf8BitText) {
  const std::string brk = "Low Voltage! \\n Shutting Down";
  struct Case {
    const char* name;
    std::string text;
    U16 w;
    std::vector<std::string> lines;
  };
  const U16 wide = 600;
  // "Check the" fits with 2 pixels to spare, so " depth" cannot also fit.
  const U16 two = U16(Width("Check the") + 2);  // "Check the" fits, " depth" does not
  const std::vector<Case> cases = {
      {"empty", "", wide, {}},
      {"one line", "Check the transducer", wide, {"Check the transducer"}},
      {"explicit break keeps its spaces", brk, wide, {"Low Voltage! ", " Shutting Down"}},
      {"break at a word", "Check the depth", two, {"Check the", "depth"}},
      {"spaces only", "   ", wide, {"   "}},
      {"break marker alone", "\\n", wide, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Wrapped r = Wrap(c.text, c.w);
    EXPECT_EQ(r.lines, c.lines);
  }
  // Widths: the characters' widths less the spacing after the last one.
  const Wrapped r = Wrap(brk, wide);
  ASSERT_EQ(r.widths.size(), 2u);
  EXPECT_EQ(r.widths[0], Width("Low Voltage! ") - 1);
  EXPECT_EQ(r.widths[1], Width(" Shutting Down") - 1);
  const Wrapped a = Wrap("Check the depth", two);
  EXPECT_EQ(a.widths[0], Width("Check the") - 1);
  EXPECT_EQ(a.widths[1], Width("depth") - 1);
}

// fits counts the longest prefix whose width is at most 60. The line takes one character fewer and
// reports width w-1. For example, if 7 letters fit, line one is "ABCDEF" and line two starts with
// "G".
TEST_F(Wrapping, OverLongWordIsCutOneShortOfWhatFits) {
  const std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const U16 w = 60;
  size_t fits = 0;
  while (Width(word.substr(0, fits + 1)) <= w) fits++;
  ASSERT_GE(fits, 2u);
  const Wrapped r = Wrap(word, w);
  ASSERT_GE(r.lines.size(), 2u);
  // Joining the lines gives the whole word back, so the cut loses no character.
  EXPECT_EQ(r.lines[0], word.substr(0, fits - 1));
  EXPECT_EQ(r.widths[0], w - 1u);
  // The character before the first that did not fit begins the next line.
  EXPECT_EQ(r.lines[1][0], word[fits - 1]);
  std::string joined;
  for (const auto& l : r.lines) joined += l;
  EXPECT_EQ(joined, word);
  // After other words on the line the cut is the same, and the line's
  // width grows by the whole W.
  const Wrapped after = Wrap("Go " + word, w);
  const std::string spaced = " " + word;
  size_t fits2 = 0;
  while (Width(spaced.substr(0, fits2 + 1)) <= w) fits2++;
  EXPECT_EQ(after.lines[0], "Go" + spaced.substr(0, fits2 - 1));
  EXPECT_EQ(after.widths[0], Width("Go") + w - 1);
}

// A word exactly as wide as the line still fits and closes it. The next line keeps its leading
// space.
TEST_F(Wrapping, WordExactlyTheWidthClosesTheLine) {
  const U16 w = U16(Width("Depth"));
  const Wrapped r = Wrap("Depth Dep", w);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], "Depth");
  EXPECT_EQ(r.widths[0], w - 1u);
  EXPECT_EQ(r.lines[1], " Dep");
}

TEST_F(Wrapping, AtMostTwentyLinesAndIndentAfterTheFirst) {
  std::string text;
  for (int i = 0; i < 25; i++) text += "Line\\n ";
  const Wrapped r = Wrap(text, 600, true);
  EXPECT_EQ(r.lines.size(), 20u);
  EXPECT_FALSE(r.indents[0]);
  for (size_t i = 1; i < r.indents.size(); i++) EXPECT_TRUE(r.indents[i]);
  EXPECT_FALSE(Wrap(text, 600, false).indents[5]);
}

// A character wider than the width would give "fitted less one" below zero:
// each line takes one character instead, and no line is empty.
TEST_F(Wrapping, CharactersWiderThanTheWidthStillAdvance) {
  // With width 3 every glyph is too wide, so each line takes a single byte, the space included.
  // With width 0, "W" still gives one line.
  const Wrapped r = Wrap("WWW WW", 3);
  ASSERT_EQ(r.lines.size(), 6u);
  for (size_t i = 0; i < r.lines.size(); i++) EXPECT_EQ(r.lines[i].size(), 1u) << i;
  EXPECT_EQ(r.lines[3], " ");
  EXPECT_EQ(Wrap("W", 0).lines, std::vector<std::string>{"W"});
}

TEST_F(Wrapping, LinesNeverCountMoreBytesThanTheirField) {
  // 400 spaces in a very wide line: more than a line's byte count can hold.
  const std::string text(400, ' ');
  // The byte count field holds at most 255, so 400 spaces split into two lines that together keep
  // all 400 bytes.
  const Wrapped r = Wrap(text, 65000);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].size() + r.lines[1].size(), 400u);
}

TEST_F(Wrapping, WideEnglishBreaksByWordsAndItsMarkers) {
  // Language 26 wraps two-byte text. The substr calls keep two bytes per character: 13 characters
  // give 26 bytes, and 14 give 28.
  UIENV_vSetLanguage(26);
  const std::string text = UIENV_sWide("Low Voltage! \\n Shutting Down");
  const Wrapped r = Wrap(text, 600);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], UIENV_sWide("Low Voltage! ").substr(0, 26));
  EXPECT_EQ(r.lines[1], UIENV_sWide(" Shutting Down").substr(0, 28));
  // Wide lines report their width as the 8-bit width less 2, rather than less 1.
  EXPECT_EQ(r.widths[0], Width("Low Voltage! ") - 2);
  const U16 two = U16(Width("Check the") + 2);
  const Wrapped b = Wrap(UIENV_sWide("Check the transducer"), two);
  ASSERT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.lines[1], UIENV_sWide("transducer").substr(0, 20));
}

// The narrowed copy is bounded whatever the text's length, and so are lines.
TEST_F(Wrapping, WideEnglishLongerThanItsBufferStaysBounded) {
  UIENV_vSetLanguage(26);
  std::string narrow;
  for (int i = 0; i < 300; i++) narrow += "ab ";
  // 300 "ab " gives 900 characters, 1800 wide bytes. Beyond at least one line, only Wrap's bounds
  // and guard checks apply.
  const Wrapped r = Wrap(UIENV_sWide(narrow), 800);
  EXPECT_GT(r.lines.size(), 0u);
  // A text that does not start as wide text is not read past its end.
  const std::string cjk = std::string("\x4E\x2D\x4E\x2D", 4) + std::string(2, '\0');
  // The result is not examined. Wrap itself still checks that lines stay inside the text.
  Wrap(cjk, 800);
}

TEST_F(Wrapping, OtherWideLanguagesBreakBetweenAnyCharacters) {
  for (int language : {22, 23, 24, 25}) {
    SCOPED_TRACE(language);
    UIENV_vSetLanguage(language);
    const FONT_DEF* f = arialuni_size19_font_def_ptr;
    // Twelve ideographs, a space and a surrogate pair.
    std::string text;
    // Twelve two-byte units, then a space, a four-byte pair, and a two-byte terminator.
    for (int i = 0; i < 12; i++) text += std::string{'\x6C', char(0x34 + i)};
    text += std::string("\x00\x20\xD8\x40\xDC\x0B", 6);
    text += std::string(2, '\0');
    // Measures the i-th two-byte unit alone, with its own terminator. It is only used for units 0
    // to 3, which come before the pair.
    auto width = [&](size_t i) {
      return G_TRUETYPE_M_u32GetWidth((text.substr(2 * i, 2) + std::string(2, '\0')).c_str(), f);
    };
    const U32 three = width(0) + width(1) + width(2);
    ASSERT_GT(width(3), 0u);
    const Wrapped r = Wrap(text, U16(three), true, f);
    std::string joined;
    for (size_t i = 0; i < r.lines.size(); i++) {
      EXPECT_FALSE(r.lines[i].empty());
      EXPECT_EQ(r.lines[i].size() % 2, 0u);
      EXPECT_EQ(r.indents[i], i > 0);
      joined += r.lines[i];
    }
    EXPECT_EQ(joined, text.substr(0, text.size() - 2));
    EXPECT_EQ(r.lines[0].size(), 6u);
    // Width 1 gives 14 lines: twelve ideographs, the space, and the pair kept whole on one line.
    EXPECT_EQ(r.widths[0], three - 2);
    // The pair stays whole.
    EXPECT_NE(r.lines.back().find(std::string("\xD8\x40\xDC\x0B", 4)), std::string::npos);
    // A line always takes a character, however narrow.
    EXPECT_EQ(Wrap(text, 1, false, f).lines.size(), 14u);
  }
}

// Runs of spaces, leading or doubled, are skipped. The result is the widest word's full width, not
// less one.
TEST_F(Wrapping, WidestWord) {
  EXPECT_EQ(U_DIALOG_u32GetMaxWordLength("", Font()), 0u);
  EXPECT_EQ(U_DIALOG_u32GetMaxWordLength("    ", Font()), 0u);
  EXPECT_EQ(U_DIALOG_u32GetMaxWordLength("  Set Waypoint  here", Font()), Width("Waypoint"));
}

class MessageBlock : public ::testing::Test {
 protected:
  void SetUp() override { UIENV_vSetLanguage(0); }
  // Size index 14 is 19 pixels high.
  const FONT_DEF* font_ = &myriad_pro_fonts[0][14];
};

TEST_F(MessageBlock, HeightAndLinePlacement) {
  // Every position below assumes this 19-pixel height.
  ASSERT_EQ(G_FONTS_u32GetHeight(font_), 19u);
  const char* text = "Low Voltage! \\n Shutting Down";
  for (JUSTIFICATION j : {JUSTIFICATION_LEFT, JUSTIFICATION_RIGHT, JUSTIFICATION_CENTER}) {
    SCOPED_TRACE(int(j));
    UiCanvas got(300, 150), want(300, 150);
    POINT anchor = {20, 100};
    // Two lines return height 40, i.e. 19 per line plus 2. The fill covers y 61 to 100 below the
    // anchor at 100, with the first line at 87 and the second 19 lower.
    EXPECT_EQ(U_DIALOG_u32DrawMessageBlock(&got.bmp, text, font_, 0, j, JUSTIFICATION_TOP, &anchor, 200,
                                           0x1111, 0xFFFF),
              40u);
    // What the block must be: the fill from y 61, the lines at 87 and 68.
    const POINT bottom = {20, 61};
    G_BOX_vDrawFilled(&want.bmp, 0x1111, &bottom, 200, 40);
    std::array<LINEOFTEXT, 20> lines{};
    ASSERT_EQ(U_DIALOG_u16ExtractTextIntoLines(text, lines.data(), font_, 200, FALSE), 2);
    const std::string l0(lines[0].pcStartOfText, lines[0].u8NumberOfCharsInLine);
    const std::string l1(lines[1].pcStartOfText, lines[1].u8NumberOfCharsInLine);
    auto x = [&](const LINEOFTEXT& l) {
      // Right places the line flush with x 220; centre halves the spare width with integer
      // division.
      if (j == JUSTIFICATION_RIGHT) return 20 + 200 - int(l.u16WidthOfLine);
      if (j == JUSTIFICATION_CENTER) return 20 + (200 - int(l.u16WidthOfLine)) / 2;
      return 20;
    };
    POINT p0 = {x(lines[0]), 87}, p1 = {x(lines[1]), 68};
    G_STRING_vPut(&want.bmp, 0xFFFF, &p0, font_, reinterpret_cast<const uint8_t*>(l0.c_str()));
    G_STRING_vPut(&want.bmp, 0xFFFF, &p1, font_, reinterpret_cast<const uint8_t*>(l1.c_str()));
    EXPECT_TRUE(got.SameAs(want));
    // Right-justified text may reach the block's last column, so only the other justifications
    // require fill colour there.
    EXPECT_EQ(got.At(219, 61), j == JUSTIFICATION_RIGHT ? got.At(219, 61) : 0x1111);
    EXPECT_EQ(got.At(20, 60), 0);
    EXPECT_EQ(got.At(20, 101), 0);
  }
}

TEST_F(MessageBlock, BoxJustificationsAndEmptyText) {
  struct Case {
    JUSTIFICATION j;
    int bottom;
  };
  // Bottom puts the block from the anchor's y up to y+39. Centre moves it down by half its 40
  // pixels, giving 80 to 119. Column 109 is the block's last.
  for (const Case& c : {Case{JUSTIFICATION_BOTTOM, 100}, Case{JUSTIFICATION_CENTER, 80}}) {
    UiCanvas got(300, 200);
    POINT anchor = {10, 100};
    EXPECT_EQ(U_DIALOG_u32DrawMessageBlock(&got.bmp, "Two\\n lines", font_, 0, JUSTIFICATION_LEFT, c.j,
                                           &anchor, 100, 0x2222, 0xFFFF),
              40u);
    // The right end of the block holds no text.
    EXPECT_EQ(got.At(109, c.bottom), 0x2222);
    EXPECT_EQ(got.At(109, c.bottom - 1), 0);
    EXPECT_EQ(got.At(109, c.bottom + 39), 0x2222);
    EXPECT_EQ(got.At(109, c.bottom + 40), 0);
  }
  UiCanvas got(100, 100);
  POINT anchor = {10, 50};
  // Empty text returns height 2 and fills a 30 by 2 band, the 60 inked pixels.
  EXPECT_EQ(U_DIALOG_u32DrawMessageBlock(&got.bmp, "", font_, 3, JUSTIFICATION_LEFT, JUSTIFICATION_BOTTOM,
                                         &anchor, 30, 0x2222, 0xFFFF),
            2u);
  EXPECT_EQ(got.Inked(), 60);
}

TEST_F(MessageBlock, OtherBoxJustificationIsFatal) {
  // The threadsafe style re-runs the test binary for the death test, so the fatal call runs in a
  // fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  UiCanvas got(100, 100);
  POINT anchor = {10, 50};
  SUPPORT_EXPECT_FATAL(U_DIALOG_u32DrawMessageBlock(&got.bmp, "x", font_, 0, JUSTIFICATION_LEFT,
                                                    JUSTIFICATION_SCREEN_CENTER, &anchor, 30, 1, 2),
                       "Invalid box justification");
}

TEST_F(MessageBlock, OutlinedBlockHasTwoRoundedOutlines) {
  UiCanvas got(300, 200);
  POINT anchor = {50, 100};
  U_DIALOG_vDrawMessageBlockOutlined(&got.bmp, "Two\\n lines", font_, 0, JUSTIFICATION_LEFT,
                                     JUSTIFICATION_TOP, &anchor, 100, 0x2222, 0xFFFF, 0xF800);
  // Block 40 high from y 61; the outer outline 104 x 44 from (48, 59).
  UiCanvas want(300, 200);
  const POINT outer = {48, 59}, inner = {49, 60}, block = {50, 61};
  // The two rounded outlines, radii 5 and 3, form a 2-pixel border around the 100 by 40 block at
  // (50, 61).
  G_BOX_vDrawRounded(&want.bmp, 0xF800, &outer, 104, 44, 5);
  G_BOX_vDrawRounded(&want.bmp, 0xF800, &inner, 102, 42, 3);
  // This is a subset check: each outline pixel of the reference must be set, while text and fill
  // are not compared.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 300; x++)
      if (want.At(x, y) == 0xF800) {
        ASSERT_EQ(got.At(x, y), 0xF800) << x << "," << y;
      }
  EXPECT_EQ(got.At(48, 80), 0xF800);
  EXPECT_EQ(got.At(47, 80), 0);
  (void)block;
  // At the bitmap's corner the outline is held inside the clip.
  UiCanvas edge(120, 60);
  POINT corner = {0, 0};
  U_DIALOG_vDrawMessageBlockOutlined(&edge.bmp, "Edge", font_, 0, JUSTIFICATION_LEFT, JUSTIFICATION_BOTTOM,
                                     &corner, 300, 0x2222, 0xFFFF, 0xF800);
  // With the anchor at the bitmap's origin, outline colour still appears in column 0.
  EXPECT_EQ(edge.At(0, 10), 0xF800);
}

}  // namespace

}  // namespace test_u_dialog
