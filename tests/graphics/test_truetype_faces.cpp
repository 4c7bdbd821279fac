// The embedded faces as FreeType sees them: the character maps at the
// indexes the text code selects, agreeing with the coding table, legacy
// kerning that FT_Get_Kerning reads, and the scripts the wide face must show.
#include <gtest/gtest.h>

#include <array>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "graphics/g_fonts.h"
#include "graphics/u_unicode_table.h"

namespace test_truetype_faces {

namespace {

class Faces : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&lib_), 0); }
  void TearDown() override { FT_Done_FreeType(lib_); }
  // The data length passed to FreeType is u32MaxWidth, so that field must hold the byte size of
  // pu8TTFdata. A failed open leaves face null, which every test asserts against before going on.
  FT_Face Open(const FONT_DEF& def) {
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Memory_Face(lib_, def.pu8TTFdata, FT_Long(def.u32MaxWidth), 0, &face), 0);
    return face;
  }
  FT_Library lib_ = nullptr;
};

TEST_F(Faces, NarrowFacesCarryBothCodingsAndUnicodeByDefault) {
  for (const FONT_DEF* def : {&MyriadPro_Bold_CVcoding, &MyriadPro_Regular_CVcoding}) {
    FT_Face face = Open(*def);
    ASSERT_NE(face, nullptr);
    ASSERT_GE(face->num_charmaps, 3);
    // Opening a face selects its Unicode map: the ASCII mode relies on it.
    ASSERT_NE(face->charmap, nullptr);
    EXPECT_EQ(face->charmap->encoding, FT_ENCODING_UNICODE);
    // Holds the glyph that each coding-table row reaches through Unicode, so the per-coding
    // lookups below can be compared against it. Its 321 slots bound UNICODE_TABLE_ROWS.
    std::array<FT_UInt, 321> byUnit{};
    for (int i = 0; i < UNICODE_TABLE_ROWS; ++i) {
      byUnit[i] = FT_Get_Char_Index(face, Unicode_Table_Hex[i].uniValue);
      EXPECT_NE(byUnit[i], 0u) << std::hex << Unicode_Table_Hex[i].uniValue;
    }
    // Treats charmaps 0 and 1 as the two codings, in the same order as charMap[set]. A zero code
    // means the row has no code in that set, so it is skipped.
    for (int set = 0; set < 2; ++set) {
      ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[set]), 0);
      for (int i = 0; i < UNICODE_TABLE_ROWS; ++i) {
        int code = Unicode_Table_Hex[i].charMap[set];
        if (code) {
          EXPECT_EQ(FT_Get_Char_Index(face, code), byUnit[i]) << "set " << set << " code " << code;
        }
      }
      // A line feed must map to no glyph in either coding.
      EXPECT_EQ(FT_Get_Char_Index(face, 0x0A), 0u);
    }
    FT_Done_Face(face);
  }
}

TEST_F(Faces, EveryFaceKernsThroughTheLegacyTable) {
  for (const FONT_DEF* def : {&MyriadPro_Bold_CVcoding, &MyriadPro_Regular_CVcoding, &ARIALUNI}) {
    FT_Face face = Open(*def);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    // A size is set so that FT_KERNING_UNFITTED returns scaled values rather than font units. A
    // negative x then means A and V are pulled together.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 40), 0);
    EXPECT_TRUE(FT_HAS_KERNING(face));
    FT_Vector kern{};
    ASSERT_EQ(FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'),
                             FT_KERNING_UNFITTED, &kern),
              0);
    EXPECT_LT(kern.x, 0);
    FT_Done_Face(face);
  }
}

TEST_F(Faces, WideFaceShowsLatinJapaneseKoreanAndChinese) {
  FT_Face face = Open(ARIALUNI);
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
  // The codes cover ASCII letters and digits, Latin-1, Greek, Cyrillic, hiragana, katakana, the
  // first and last Hangul syllables, a jamo, a CJK ideograph and a fullwidth letter.
  for (FT_ULong u : {0x41ul, 0x7Aul, 0x30ul, 0xE9ul, 0x3A9ul, 0x416ul, 0x3042ul, 0x30A2ul, 0xAC00ul, 0xC218ul,
                     0xD7A3ul, 0x3131ul, 0x6DF1ul, 0xFF21ul}) {
    FT_UInt g = FT_Get_Char_Index(face, u);
    ASSERT_NE(g, 0u) << std::hex << u;
    ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_RENDER), 0);
    // A glyph that renders to an empty bitmap, such as a blank, fails here even though its index
    // is nonzero.
    EXPECT_GT(face->glyph->bitmap.width * face->glyph->bitmap.rows, 0u) << std::hex << u;
  }
}

}  // namespace

}  // namespace test_truetype_faces
