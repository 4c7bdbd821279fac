// The fish drawing of the sonar windows, checked geometrically on a black
// screen: where the symbol sits, the depth number's text and its
// translucent box, and the bottom-lock window's heights above the bottom.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "sonar/s_fishid.h"
#include "sonarview/s_tsu.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/screen_bitmap.h"
#include "support/paths.h"

namespace test_fish_draw {

namespace {

constexpr COLOR WHITE = 0xFFFF;

struct Canvas : SUPPORT_SCREEN {
  Canvas() : SUPPORT_SCREEN(0) {}
};

// The colour of the number's box over black.
COLOR boxOverBlack() {
  Canvas c;
  const POINT p{0, 0};
  G_BOX_vDrawFilledAlpha(&c.bmp, 0x3A08, &p, 1, 1, 0x33);
  return c.At(0, 0);
}

U32 textWidth(const std::string& s) {
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
  return G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(s.c_str()));
}

// What stands at one spot: the drawn extent of the symbol (everything
// below the box), and the box's row of pixels at its bottom.
struct SEEN {
  int nLeft = 1 << 30, nRight = -1, nBottom = 1 << 30, nTop = -1;  // symbol
  int nBoxLeft = 1 << 30, nBoxRight = -1, nBoxBottom = -1;
  bool bWhite = false;  // text drawn in the box
};

SEEN look(const Canvas& c, int x0, int x1) {
  SEEN s;
  const COLOR box = boxOverBlack();
  for (int y = 0; y < 480 && s.nBoxBottom < 0; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (c.At(x, y) == box) s.nBoxBottom = y;
    }
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const COLOR v = c.At(x, y);
      if (v == 0) continue;
      if (s.nBoxBottom >= 0 && y >= s.nBoxBottom) {
        if (y == s.nBoxBottom && v == box) {
          s.nBoxLeft = std::min(s.nBoxLeft, x);
          s.nBoxRight = std::max(s.nBoxRight, x);
        }
        s.bWhite = s.bWhite || v == WHITE;
        continue;
      }
      s.nLeft = std::min(s.nLeft, x);
      s.nRight = std::max(s.nRight, x);
      s.nBottom = std::min(s.nBottom, y);
      s.nTop = std::max(s.nTop, y);
    }
  }
  return s;
}

class FishDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool bBooted = [] {
      DB_SUPPORT_vSetUp();
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(bBooted);
    m_history = std::make_unique<FISH_TARGET_HISTORY>();
    S_FISHID_vInitialiseHistory(m_history.get());
  }
  // A column of one shown fish of beam 1.
  void addFish(U32 u32Depth, U8 u8Size = 2, BOOLEAN bIgnored = FALSE) {
    FISH_TARGET_LIST list{};
    FISH_TARGET& f = list.target[0];
    f.u32DepthInSamples = u32Depth;
    f.u8Size = u8Size;
    f.u8Peak = 130;
    f.beam = 1;
    f.bIdPlusThisFish = TRUE;
    f.bIgnoreThisFish = bIgnored;
    f.criteria = FISH_CRITERIA{90, 175, FALSE, 77, 364, 130};
    list.u8NumberOfTargets = 1;
    S_FISHID_vAddFishTargetListToHistory(m_history.get(), &list);
  }
  std::unique_ptr<FISH_TARGET_HISTORY> m_history;
};

TEST_F(FishDrawing, SymbolSitsOnItsDepthUnderItsNumber) {
  struct CASE {
    U32 u32Depth;  // samples of 26 us at 1463 m/s
    UNIT_TYPE eUnits;
    const char* zText;
  };
  for (const CASE& c : {
           CASE{421, U_METRES, "8.0"},  // 8.007 m
           CASE{523, U_METRES, "9.9"},  // 9.947 m: below 9.95, one decimal
           CASE{524, U_METRES, "10"},   // 9.966 m
           CASE{600, U_METRES, "11"},   // 11.41 m
           CASE{421, U_FEET, "26"},     // 26.27 ft
       }) {
    SetUp();
    // Twenty columns back, clear of the window's right edge, which cuts
    // what reaches past the newest column.
    addFish(c.u32Depth);
    for (int k = 0; k < 20; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(m_history.get());
    Canvas canvas;
    S_FISHID_vDrawStandardFishHistory(&canvas.bmp, m_history.get(), 0, 700, 0, 479, 0, 1052, c.eUnits, WHITE,
                                      FALSE);
    // y = 479 + 1 - depth x 480 / 1052, the symbol's centre one above it.
    const int nCentreY = 480 - int(c.u32Depth * 480 / 1052) + 1;
    const SEEN s = look(canvas, 600, 799);
    EXPECT_NEAR((s.nLeft + s.nRight) / 2.0, 680, 1.5) << c.zText;
    EXPECT_NEAR((s.nBottom + s.nTop) / 2.0, nCentreY, 1.5) << c.zText;
    EXPECT_LE(s.nRight - s.nLeft + 1, 26) << c.zText;  // the large symbol
    EXPECT_GE(s.nRight - s.nLeft + 1, 22) << c.zText;
    // The box starts right above the symbol, five wider than the text,
    // centred on the column, with the text in it.
    EXPECT_EQ(s.nBoxBottom, s.nTop + 1) << c.zText;
    EXPECT_EQ(U32(s.nBoxRight - s.nBoxLeft + 1), textWidth(c.zText) + 5) << c.zText;
    EXPECT_NEAR((s.nBoxLeft + s.nBoxRight) / 2.0, 680, 1.0) << c.zText;
    EXPECT_TRUE(s.bWhite) << c.zText;
  }
  // One picture for a person to look at.
  SetUp();
  for (int k = 0; k < 180; ++k) {
    if (k % 60 == 0) {
      addFish(421 + k, static_cast<U8>(k / 60));
    } else {
      S_FISHID_vAddEmptyFishTargetListToHistory(m_history.get());
    }
  }
  Canvas canvas;
  S_FISHID_vDrawStandardFishHistory(&canvas.bmp, m_history.get(), 0, 700, 0, 479, 0, 1052, U_METRES, WHITE,
                                    FALSE);
  EXPECT_TRUE(
      PNGDUMP_bWriteBitmap((std::string(SUPPORT_zBinaryDir()) + "/fish_drawing.png").c_str(), &canvas.bmp));
}

TEST_F(FishDrawing, OnlyShownFishInsideTheWindowAreDrawnColumnByColumn) {
  addFish(300);
  addFish(500, 2, TRUE);  // ignored
  addFish(1100);          // below the lower edge
  for (int k = 0; k < 18; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(m_history.get());
  Canvas canvas;
  S_FISHID_vDrawStandardFishHistory(&canvas.bmp, m_history.get(), 0, 700, 0, 479, 0, 1052, U_METRES, WHITE,
                                    FALSE);
  // Only the oldest of the three columns, 20 columns left of the newest.
  const SEEN s = look(canvas, 0, 799);
  EXPECT_NEAR((s.nLeft + s.nRight) / 2.0, 680, 1.5);
  EXPECT_NEAR((s.nBottom + s.nTop) / 2.0, 480 - 300 * 480 / 1052 + 1, 1.5);

  // Slanted: that column is drawn 20 rows lower.
  Canvas slanted;
  S_FISHID_vDrawStandardFishHistory(&slanted.bmp, m_history.get(), 0, 700, 0, 479, 0, 1052, U_METRES, WHITE,
                                    TRUE);
  const SEEN t = look(slanted, 0, 799);
  EXPECT_EQ(t.nBottom, s.nBottom - 20);
  EXPECT_EQ(t.nLeft, s.nLeft);

  // Clipped to the window: nothing right of its newest column.
  Canvas narrow;
  S_FISHID_vDrawStandardFishHistory(&narrow.bmp, m_history.get(), 0, 680, 0, 479, 0, 1052, U_METRES, WHITE,
                                    FALSE);
  for (int y = 0; y < 480; ++y) {
    for (int x = 681; x < 800; ++x) ASSERT_EQ(narrow.At(x, y), 0) << x << " " << y;
  }
}

TEST_F(FishDrawing, BottomLockWindowShowsTheHeightAboveTheBottom) {
  addFish(421);
  for (int k = 0; k < 20; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(m_history.get());
  auto store = std::make_unique<FULL_SCREEN_TSU>();
  // The newest stored column is 24 (next 25); twenty columns back, 4,
  // holds the fish's column with its bottom at 20 m.
  store->u32NextFreeColumn = 25;
  store->aTsuStore[4].u32SmoothedDepthInSamples = 1052;
  Canvas canvas;
  // From the surface (1052 samples above the bottom) to 100 below it, over
  // the whole height.
  S_FISHID_vDrawBottomLockFishHistory(&canvas.bmp, m_history.get(), store.get(), 0, 700, 480, 1052, 100,
                                      U_METRES, WHITE);
  const SEEN s = look(canvas, 0, 799);
  EXPECT_NEAR((s.nLeft + s.nRight) / 2.0, 680, 1.5);
  EXPECT_NEAR((s.nBottom + s.nTop) / 2.0, 480 - 480 * 421 / 1152, 1.5);
  // 631 samples above the bottom: 12.0 m.
  EXPECT_EQ(U32(s.nBoxRight - s.nBoxLeft + 1), textWidth("12") + 5);

  // Drawn only in the top rows of the given height.
  Canvas top;
  S_FISHID_vDrawBottomLockFishHistory(&top.bmp, m_history.get(), store.get(), 0, 700, 100, 1052, 100,
                                      U_METRES, WHITE);
  for (int y = 0; y < 380; ++y) {
    for (int x = 0; x < 800; ++x) ASSERT_EQ(top.At(x, y), 0) << x << " " << y;
  }
}

}  // namespace

}  // namespace test_fish_draw
