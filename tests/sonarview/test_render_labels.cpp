// What the sonar views draw over the picture: the depth lines with their
// labels, the depth scale, and the frequency label with the "CCLO" state
// the data boxes read. Checked on a screen of one colour: line rows by
// their pixels, label texts against the same text drawn alone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "support/db_support.h"
#include "support/screen_bitmap.h"

namespace test_render_labels {

namespace {

constexpr FOURCHARID ID_CCLO = H_DBIDS_Id("CCLO");
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");

struct Canvas : SUPPORT_SCREEN {
  explicit Canvas(COLOR fill = 0) : SUPPORT_SCREEN(fill) {}
};

const FONT_DEF* font14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}
const FONT_DEF* font17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* font21() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size21_font_def_ptr : myriad_pro_bold_size21_font_def_ptr;
}
S32 width(const FONT_DEF* f, const std::string& s) {
  return S32(G_STRING_u32GetWidth(f, reinterpret_cast<const U8*>(s.c_str())));
}

// The label as the routine must draw it: its box at the corner, the text in
// white 3 pixels in; the region of the box compared pixel by pixel.
void ExpectLabel(const Canvas& seen, COLOR fill, S32 x, S32 y, const FONT_DEF* f, const std::string& s,
                 S32 h) {
  Canvas want(fill);
  const POINT corner{x, y};
  const S32 w = width(f, s);
  G_BOX_vDrawFilledAlpha(&want.bmp, 0x3A08, &corner, U32(w + 5), U32(h), 51);
  POINT anchor{x + 3, y + 3};
  G_STRING_vPut(&want.bmp, 0xFFFF, &anchor, f, reinterpret_cast<const U8*>(s.c_str()));
  int nDiffer = 0;
  for (S32 yy = std::max(y, 0); yy < std::min(y + h, 480); ++yy) {
    for (S32 xx = std::max(x, 0); xx < std::min(x + w + 5, 800); ++xx) {
      nDiffer += seen.At(xx, yy) != want.At(xx, yy);
    }
  }
  EXPECT_EQ(nDiffer, 0) << "label \"" << s << "\" at (" << x << ", " << y << ")";
}

class RenderLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool bBooted = [] {
      DB_SUPPORT_vSetUp();
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(bBooted);
    gCOLOR_pcolColorTable[32] = 0x0000;
    gCOLOR_pcolColorTable[35] = 0xFFFF;
    gCOLOR_pcolColorTable[131] = 0x0000;
    BackGroundColor.store(0x0000);
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("CVEW"), 21, P_HIGHEST);
  }
  BOOLEAN cclo() {
    BOOLEAN b = 2;
    H_DATABASE_bFetchBoolean(ID_CCLO, &b, nullptr, nullptr);
    return b;
  }
};

// Lines over a range, deepest first: their rows from the pane's bottom and
// their labels; a large range for the pane rounds to whole units.
TEST_F(RenderLabels, DepthLinesRowsAndLabels) {
  struct Case {
    U32 lines, upper, lower, height;
    std::vector<std::pair<int, std::string>> want;  // row, label; deepest first
  };
  const std::vector<Case> cases = {
      {3, 0, 80, 480, {{120, "60"}, {240, "40"}, {360, "20"}}},
      {3, 0, 40, 480, {{120, "30"}, {240, "20"}, {360, "10"}}},
      {3, 0, 9, 480, {{117, "6.8"}, {240, "4.5"}, {357, "2.3"}}},
      {1, 0, 1, 480, {{240, "0.5"}}},
      {2, 10, 40, 300, {{280, "30"}, {380, "20"}}},
      // A range beyond half the pane's rows: whole units.
      {3, 0, 1000, 480, {{120, "750"}, {240, "500"}, {360, "250"}}},
      // A count beyond the menu's three draws three.
      {0xFFFFFFFF, 0, 40, 480, {{120, "30"}, {240, "20"}, {360, "10"}}},
      {1000000, 0, 40, 480, {{120, "30"}, {240, "20"}, {360, "10"}}},
  };
  const S32 A = S32(G_FONTS_u32GetAscenderHeight(font14()));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines over " << c.upper << "-" << c.lower);
    Canvas canvas;
    vDrawDepthLines(&canvas.bmp, c.lines, 0, 799, c.height, c.upper, c.lower, FALSE);
    int nLines = 0;
    for (int y = 0; y < 480; ++y) nLines += canvas.At(10, y) == 0xFFFF;
    EXPECT_EQ(nLines, int(c.want.size()));
    for (const auto& [row, label] : c.want) {
      EXPECT_EQ(canvas.At(10, row), 0xFFFF) << row;
      const S32 w = width(font14(), label);
      EXPECT_EQ(canvas.At(799 - w - 5, row), 0xFFFF) << "line reaches the label";
      ExpectLabel(canvas, 0x0000, 799 - 1 - w - 3, row - 9, font14(), label, 23 - A);
    }
  }
}

TEST_F(RenderLabels, DepthLinesStandOutOnWhite) {
  BackGroundColor.store(0xFFFF);
  Canvas canvas(0x1234);
  vDrawDepthLines(&canvas.bmp, 1, 0, 799, 480, 0, 40, FALSE);
  EXPECT_EQ(canvas.At(5, 240), 0x0000);
  EXPECT_EQ(canvas.At(5, 239), 0xFFFF);
  EXPECT_EQ(canvas.At(5, 241), 0xFFFF);
}

TEST_F(RenderLabels, NoDepthLines) {
  for (auto [lines, upper, lower] :
       std::vector<std::tuple<U32, U32, U32>>{{0, 0, 40}, {3, 40, 40}, {3, 50, 40}}) {
    Canvas canvas;
    vDrawDepthLines(&canvas.bmp, lines, 0, 799, 480, upper, lower, FALSE);
    int nDrawn = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x) nDrawn += canvas.At(x, y) != 0;
    EXPECT_EQ(nDrawn, 0) << lines << " " << upper << "-" << lower;
  }
}

TEST_F(RenderLabels, DepthLinesOnTheLeft) {
  Canvas canvas;
  vDrawDepthLines(&canvas.bmp, 1, 100, 500, 480, 0, 40, TRUE);
  const S32 w = width(font14(), "20");
  EXPECT_EQ(canvas.At(100 + w + 5, 240), 0xFFFF);
  EXPECT_EQ(canvas.At(500, 240), 0xFFFF);
  EXPECT_EQ(canvas.At(501, 240), 0x0000);
  ExpectLabel(canvas, 0, 100, 231, font14(), "20", 23 - S32(G_FONTS_u32GetAscenderHeight(font14())));
}

// The scale at the screen's edge has no divider and its labels sit 3
// pixels in; elsewhere the divider stands at the right pixel and the labels
// 6 pixels further left.
TEST_F(RenderLabels, DepthScale) {
  const S32 A = S32(G_FONTS_u32GetAscenderHeight(font21()));
  struct Case {
    S32 right;
    S32 inset;
  };
  for (const Case& c : {Case{799, 3}, Case{500, 6}}) {
    SCOPED_TRACE(c.right);
    Canvas canvas;
    vDrawDepthScale(&canvas.bmp, 0, U32(c.right), 0, 80, 480, FALSE, FALSE);
    const S32 wU = width(font21(), "0");
    const S32 wL = width(font21(), "80");
    const S32 xU = c.right - 1 - wU - c.inset;
    const S32 xL = c.right - 1 - wL - c.inset;
    ExpectLabel(canvas, 0, xU, 450 + A, font21(), "0", 32 - A);
    ExpectLabel(canvas, 0, xL, 0, font21(), "80", 32 - A);
    EXPECT_EQ(s_u32ScaleBoxLeft.load(), U32(xU));
    if (c.right == 799) {
      EXPECT_EQ(xU + wU + 5 - 1, 799) << "the box ends at the screen's edge";
    } else {
      EXPECT_EQ(canvas.At(c.right, 100), 0xFFFF);
      EXPECT_EQ(canvas.At(c.right - 1, 100), 0x0000);  // slot 131
      EXPECT_EQ(canvas.At(c.right - 2, 100), 0xFFFF);
      EXPECT_EQ(canvas.At(c.right - 3, 100), 0x0000);
    }
  }
}

TEST_F(RenderLabels, DepthScaleManualMarkAndLeftSide) {
  Canvas canvas;
  vDrawDepthScale(&canvas.bmp, 0, 799, 0, 100, 480, TRUE, FALSE);
  const S32 xL = 799 - 1 - width(font21(), "100") - 3;
  const S32 iconW = S32(G_ICON_u32GetWidth(&manual_icon));
  Canvas icon;
  POINT corner{xL - iconW, 0};
  G_ICON_vPut(&icon.bmp, &manual_icon, &corner);
  int nSame = 0, nDrawn = 0;
  for (int y = 0; y < S32(G_ICON_u32GetHeight(&manual_icon)); ++y)
    for (int x = xL - iconW; x < xL; ++x) {
      nDrawn += icon.At(x, y) != 0;
      nSame += icon.At(x, y) != 0 && canvas.At(x, y) == icon.At(x, y);
    }
  EXPECT_GT(nDrawn, 50);
  EXPECT_EQ(nSame, nDrawn) << "the mark stands left of the lower label";

  // On the left: both boxes at the left pixel, the zoom icon after the top one.
  Canvas left;
  vDrawDepthScale(&left.bmp, 40, 400, 0, 80, 300, FALSE, TRUE);
  EXPECT_EQ(s_u32ScaleBoxLeft.load(), 40u);
  EXPECT_EQ(s_u32Flasher2DZoomIconX.load(), U32(40 + width(font21(), "0") + 5));
  ExpectLabel(left, 0, 40, 180, font21(), "80", 32 - S32(G_FONTS_u32GetAscenderHeight(font21())));
}

TEST_F(RenderLabels, FrequencyText) {
  struct Case {
    U32 transducer, beams, cone;
    const char* zWant;  // null: no text
  };
  const Case cases[] = {
      {1, 1, 0, "200 kHz"},  {1, 0, 0, "83 kHz"},      {1, 5, 0, "83/200 kHz"}, {19, 5, 0, "83/200 kHz"},
      {19, 0, 0, "50 kHz"},  {4, 5, 0, "50/200 kHz"},  {15, 0, 0, "455 kHz"},   {27, 1, 1, "170 kHz"},
      {27, 1, 0, "210 kHz"}, {33, 5, 2, "83/210 kHz"}, {7, 3, 0, nullptr},      {7, 4, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transducer << " " << c.beams);
    H_DATABASE_bUpdateValueU32(ID_SSTS, c.transducer, P_HIGHEST);
    H_DATABASE_bUpdateValueU32(ID_SSSV, c.beams, P_HIGHEST);
    s_eConeAngleSelection.store(c.cone);
    H_DATABASE_bUpdateValueBoolean(ID_CCLO, TRUE, P_NORMAL);
    char aText[100] = "untouched";
    T_N_HISTORY_vGet2DFreqencyString(aText, 0, TRUE);
    if (c.zWant == nullptr) {
      EXPECT_STREQ(aText, "untouched");
      EXPECT_EQ(cclo(), FALSE);
    } else {
      EXPECT_STREQ(aText, c.zWant);
      char aBare[100] = {};
      T_N_HISTORY_vGet2DFreqencyString(aBare, 0, FALSE);
      EXPECT_EQ(std::string(aBare) + " kHz", c.zWant);
    }
  }
  T_N_HISTORY_vGet2DFreqencyString(nullptr, 0, TRUE);
}

// The label fits when it ends 10 pixels before the scale; "CCLO" tells
// the data boxes whether it is shown.
TEST_F(RenderLabels, FrequencyLabel) {
  H_DATABASE_bUpdateValueU32(ID_SSTS, 1, P_HIGHEST);
  H_DATABASE_bUpdateValueU32(ID_SSSV, 1, P_HIGHEST);
  const S32 w = width(font17(), "200 kHz");
  const S32 A = S32(G_FONTS_u32GetAscenderHeight(font17()));
  const S32 H = S32(G_FONTS_u32GetHeight(font17()));
  {
    Canvas canvas;
    T_N_HISTORY_vDrawSonar2DFreqency(&canvas.bmp, 0, 0, U32(w + 10), 0);
    EXPECT_EQ(cclo(), TRUE);
    ExpectLabel(canvas, 0, 0, 0, font17(), "200 kHz", H - A + 4);
  }
  {
    Canvas canvas;
    T_N_HISTORY_vDrawSonar2DFreqency(&canvas.bmp, 0, 0, U32(w + 9), 0);
    EXPECT_EQ(cclo(), FALSE);
    EXPECT_EQ(canvas.At(1, 1), 0x0000) << "nothing drawn";
  }
  // A beam selection without a frequency: no empty box.
  H_DATABASE_bUpdateValueU32(ID_SSSV, 3, P_HIGHEST);
  {
    Canvas canvas;
    T_N_HISTORY_vDrawSonar2DFreqency(&canvas.bmp, 0, 0, 700, 0);
    EXPECT_EQ(cclo(), FALSE);
    EXPECT_EQ(canvas.At(1, 1), 0x0000);
  }
  // Switched off: nothing, and "CCLO" left as it was.
  H_DATABASE_bUpdateValueU32(ID_SSSV, 1, P_HIGHEST);
  H_DATABASE_bUpdateValueBoolean(ID_CCLO, TRUE, P_NORMAL);
  s_bFrequencyLabelOn.store(FALSE);
  {
    Canvas canvas;
    T_N_HISTORY_vDrawSonar2DFreqency(&canvas.bmp, 0, 0, 10, 0);
    EXPECT_EQ(cclo(), TRUE);
    EXPECT_EQ(canvas.At(1, 1), 0x0000);
  }
  s_bFrequencyLabelOn.store(TRUE);
}

// On the ice units with transducer 27 and interference rejection n, the
// label is the mark of level n.
TEST_F(RenderLabels, InterferenceRejectionMark) {
  H_DATABASE_bUpdateValueU32(ID_SSTS, 27, P_HIGHEST);
  t_n_history::s_bFlasherICEOn.store(TRUE);
  const ICON* marks[] = {&Ice_Flasher_CHIRP_Icon_2D_1, &Ice_Flasher_CHIRP_Icon_2D_2,
                         &Ice_Flasher_CHIRP_Icon_2D_3, &Ice_Flasher_CHIRP_Icon_2D_4,
                         &Ice_Flasher_CHIRP_Icon_2D_5, &Ice_Flasher_CHIRP_Icon_2D_6};
  for (U32 n = 1; n <= 6; ++n) {
    s_eInterferenceRejection.store(n);
    H_DATABASE_bUpdateValueBoolean(ID_CCLO, FALSE, P_NORMAL);
    Canvas seen, want;
    T_N_HISTORY_vDrawSonar2DFreqency(&seen.bmp, 10, 20, 15, 0);
    POINT corner{10, 20};
    G_ICON_vPut(&want.bmp, marks[n - 1], &corner);
    EXPECT_EQ(std::memcmp(seen.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0) << n;
    EXPECT_EQ(cclo(), TRUE);
  }
  // Off, or another transducer: the text label.
  s_eInterferenceRejection.store(0);
  Canvas text;
  T_N_HISTORY_vDrawSonar2DFreqency(&text.bmp, 0, 0, 700, 0);
  ExpectLabel(text, 0, 0, 0, font17(), "210 kHz",
              S32(G_FONTS_u32GetHeight(font17())) - S32(G_FONTS_u32GetAscenderHeight(font17())) + 4);
  t_n_history::s_bFlasherICEOn.store(FALSE);
}

}  // namespace

}  // namespace test_render_labels
