// A picture of every face at several sizes with English, Greek, Russian,
// Japanese and Korean texts, written for a person to look at
// (text_samples.png in the build directory).
#include <gtest/gtest.h>

#include <string>

#include "graphics/g_truetype.h"
#include "support/png_dump.h"
#include "text_env.h"
#include "support/paths.h"

namespace test_truetype_samples {

namespace {

TEST(TextSamples, EveryFaceAtSeveralSizesInFiveScripts) {
  TEXTENV_vSetModel(false);  // the wide face is loaded on other models only
  TEXTENV_vSetLanguage(0);
  ASSERT_TRUE(G_TRUETYPE_bInit());

  struct Line {
    int face;  // 0 bold, 1 regular, 2 wide
    int size;
    int fontSet;  // 1, 2, or 0 for wide text
    std::u16string text;
  };
  // Greek is written in capitals; those shaped like Latin ones are the
  // Latin letters of FONT_SET_1.
  const std::u16string english = u"Depth 12.5 ft  Water 18.4\u00B0C  AVWAY";
  const std::u16string greek =
      u"\u0393\u039B\u03A9\u03A3\u03A3A  \u0394IA\u03A0\u039BOY\u03A3 BA\u0398O\u03A3";
  const std::u16string russian =
      u"\u0413\u043B\u0443\u0431\u0438\u043D\u0430 12,5 \u043C  "
      u"\u0422\u0435\u043C\u043F\u0435\u0440\u0430\u0442\u0443\u0440\u0430";
  const std::u16string japanese = u"\u6C34\u6DF1 12.5 m  \u30A6\u30A7\u30A4\u30DD\u30A4\u30F3\u30C8";
  const std::u16string korean = u"\uC218\uC2EC 12.5 m  \uC6E8\uC774\uD3EC\uC778\uD2B8";
  std::vector<Line> lines;
  for (int face : {0, 1}) {
    for (int size : {12, 17, 32, 57}) {
      lines.push_back({face, size, 1, english});
      lines.push_back({face, size, 1, greek});
      lines.push_back({face, size, 2, russian});
    }
    lines.push_back({face, 100, 1, u"AVWAY 12.5"});
    lines.push_back({face, 133, 2, u"\u0416 12.5"});
    lines.push_back({face, 161, 1, u"\u03A9 38\u00B0"});
  }
  for (int size : {12, 17, 32, 57}) {
    for (const auto* text : {&english, &greek, &russian, &japanese, &korean})
      lines.push_back({2, size, 0, *text});
  }
  lines.push_back({2, 100, 0, u"\u6C34\u6DF1 AV \uC218\uC2EC"});
  lines.push_back({2, 161, 0, u"\u6C34 12.5"});

  int height = 10;
  for (const auto& l : lines) height += l.size * 60 / 44 * 5 / 4 + 4;
  TextBitmap bmp(2000, height, 0x0841);
  int y = height - 5;
  for (const auto& l : lines) {
    y -= l.size * 60 / 44 + 2;
    TEXTENV_vSetLanguage(l.face == 2 ? 22 : 0);
    G_TRUETYPE_vSelectFontSet(l.fontSet == 2 ? 1 : 0);
    const FONT_DEF* font = l.face == 2 ? &arialuni_fonts[l.size] : &myriad_pro_fonts[l.face][l.size];
    std::string text = TEXTENV_sEncode(l.text, l.fontSet);
    POINT anchor = {10, y};
    G_TRUETYPE_M_vPut(bmp.get(), text.c_str(), &anchor, l.face == 1 ? 0xFFE0 : 0xFFFF, font);
    EXPECT_EQ(anchor.x, 10 + int(G_TRUETYPE_M_u32GetWidth(text.c_str(), font))) << l.face << " " << l.size;
    if (l.fontSet != 0) {
      EXPECT_EQ(std::string::npos, text.find('?')) << "a character the coding lacks, line of size " << l.size;
    }
    y -= l.size * 60 / 44 / 4 + 2;
  }
  TEXTENV_vSetLanguage(0);
  G_TRUETYPE_vSelectFontSet(0);
  // Turned text in the free space on the right.
  const POINT center = {0, 0};
  for (int i = 0; i < 4; ++i) {
    POINT anchor = {1450, height - 250 - 450 * i};
    G_TRUETYPE_vPutRotated(bmp.get(), "Turned 12.5 AVWAY", &anchor, &center, 0.4 * i, 0x07FF, 17 + 10 * i,
                           i % 2);
  }
  EXPECT_TRUE(bmp.GuardIntact());
  EXPECT_TRUE(
      PNGDUMP_bWriteBitmap((std::string(SUPPORT_zBinaryDir()) + "/text_samples.png").c_str(), bmp.get()));
}

}  // namespace

}  // namespace test_truetype_samples
