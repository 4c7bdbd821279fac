// The menu controls: positions and colours probed pixel by pixel or against
// the same primitives placed where the control must put them, in a narrow and
// a wide language; texts too long for the working buffers; the arrow glyphs;
// the value format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "support/png_dump.h"
#include "ui/u_menu.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_u_menu_draw {

namespace {

constexpr COLOR BG = 0x1082;  // a background no control draws

// The controls' colour slots at their start values, with the slots that
// start alike (32 and 68, 64 and 241) made distinguishable.
void SetPalette() {
  // Each entry writes one slot of the global colour table. SetUp calls SetPalette before every
  // test, so a test that changed the table cannot leak into the next. Tests read the values back
  // through Slot, so their expectations follow whatever is set here.
  const struct {
    int slot;
    COLOR colour;
  } kSlots[] = {{32, 0x0000}, {35, 0xFFFF},  {64, 0xFDC4},  {65, 0x3A08},  {66, 0x2210}, {67, 0x0008},
                {68, 0x0861}, {236, 0x8410}, {237, 0x5ACB}, {239, 0x2104}, {241, 0xFEA0}};
  // Only the listed slots are written; any other slot keeps whatever value it already has.
  for (const auto& s : kSlots) gCOLOR_pcolColorTable[s.slot] = s.colour;
}

// A text table whose narrow languages hold the narrow text and whose wide
// languages the wide one (by default the narrow text widened).
class Table {
 public:
  // Delegates with the wide text made by UIENV_sWide from the narrow one, so most tables need only
  // the English words.
  explicit Table(const std::string& narrow) : Table(narrow, UIENV_sWide(narrow)) {}
  // Every language entry points into one of the two member strings. A Table must therefore outlive
  // any LANGUAGE_TEXT taken from p(). Copying is deleted because a copy's entries would still
  // point into the original's strings.
  Table(const std::string& narrow, const std::string& wide) : m_narrow(narrow), m_wide(wide) {
    for (int i = 0; i < NUMBER_OF_LANGUAGES; i++)
      m_entries[i] = i >= FIRST_WIDE_LANGUAGE ? m_wide.c_str() : m_narrow.c_str();
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // Hands out the entry array itself. A control given this reads the strings held by this Table
  // for whichever language is current.
  LANGUAGE_TEXT p() const { return m_entries; }

 private:
  std::string m_narrow, m_wide;  // the wide text carries its two-byte end
  // Indexed by language number; the constructor points entries from FIRST_WIDE_LANGUAGE upward at
  // m_wide and the rest at m_narrow.
  const char* m_entries[NUMBER_OF_LANGUAGES];
};

constexpr int LANG_NARROW = 0;  // English
constexpr int LANG_WIDE = 22;   // a language written in wide text

// Parameterised by language number. SetUp selects that language and resets the palette before each
// test, and the helpers below pick text and fonts to match it.
class MenuDraw : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    UIENV_vSetLanguage(GetParam());
    SetPalette();
  }
  // Treats parameter 22 and above as wide, the same value as LANG_WIDE.
  bool Wide() const { return GetParam() >= 22; }
  // The English text as the current language holds it.
  std::string Text(const std::string& s) const { return Wide() ? UIENV_sWide(s) : s; }
  // Wide languages use one face for bold and regular, so in a wide run Bold17 and Regular17 return
  // the same font.
  const FONT_DEF* Bold17() const {
    return Wide() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  }
  const FONT_DEF* Regular17() const {
    return Wide() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
  }
  const FONT_DEF* Bold14() const {
    return Wide() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
  }
  // Measures with the library's own width call, so expected positions come from the same widths
  // the controls would get for the same bytes.
  int Width(const FONT_DEF* f, const std::string& s) const {
    return int(G_STRING_u32GetWidth(f, reinterpret_cast<const U8*>(s.c_str())));
  }
};

// Names the two instantiations Narrow and Wide, so a failure shows which language it ran in.
std::string LangName(const ::testing::TestParamInfo<int>& info) {
  return info.param >= 22 ? "Wide" : "Narrow";
}

// Reads the table at call time, so expectations track the values SetPalette just wrote.
COLOR Slot(int n) { return gCOLOR_pcolColorTable[n]; }

// PutIcon and PutText draw the reference picture with the same primitives the controls use. A
// control then matches only if it puts each piece at exactly the computed point.
void PutIcon(UiCanvas& c, const ICON* p, int x, int y) {
  POINT pt{x, y};
  G_ICON_vPut(&c.bmp, p, &pt);
}
void PutText(UiCanvas& c, int slot, int x, int y, const FONT_DEF* f, const std::string& s) {
  POINT pt{x, y};
  G_STRING_vPut(&c.bmp, Slot(slot), &pt, f, reinterpret_cast<const U8*>(s.c_str()));
}
int IconWidth(const ICON* p) { return int(G_ICON_u32GetWidth(p)); }

// Where two canvases differ, for a readable failure.
std::string FirstDifference(const UiCanvas& a, const UiCanvas& b) {
  // Scans row by row from y 0, so the reported pixel is the first one in that order. It walks a's
  // size and assumes b is at least as large.
  for (int y = 0; y < a.bmp.pixels_high; y++)
    for (int x = 0; x < a.bmp.pixels_wide; x++)
      if (a.At(x, y) != b.At(x, y))
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  // Also returned when the canvases agree, which only happens if SameAs failed for a reason this
  // scan does not see.
  return "same";
}

// Namespace-scope tables that live for the whole program. They are defined before kChoices in this
// file, so they are constructed before kChoices copies their p() pointers.
Table Choice0("Left"), Choice1("Right"), Choice2("Centre");
const LANGUAGE_TEXT kChoices[] = {Choice0.p(), Choice1.p(), Choice2.p()};

}  // namespace

// --- arrow glyphs ------------------------------------------------------------

TEST(MenuArrows, TrianglesShrinkOneLineAtATimeFromTheirBase) {
  // One row per triangle: the drawing function, the size asked for, the size expected to be drawn,
  // and the directions of tip and base from the anchor.
  struct Case {
    const char* name;
    void (*fn)(BITMAP*, POINT, U32, COLOR);
    U32 size;
    int drawn;           // the odd size drawn, 0: nothing
    int tipDx, tipDy;    // the tip relative to the anchor, per half size
    int baseDx, baseDy;  // the base runs from the anchor this way
  } const kCases[] = {
      {"left 10 as 9", U_MENU_vDrawArrowLeft, 10, 9, -1, 1, 0, 1},
      {"right 9", U_MENU_vDrawArrowRight, 9, 9, 1, 1, 0, 1},
      {"up 10 as 9", U_MENU_vDrawArrowUp, 10, 9, 1, 1, 1, 0},
      {"down 9", U_MENU_vDrawArrowDown, 9, 9, 1, -1, 1, 0},
      {"right 1", U_MENU_vDrawArrowRight, 1, 1, 1, 1, 0, 1},
      {"left 510 as 509", U_MENU_vDrawArrowLeft, 510, 509, -1, 1, 0, 1},
      {"left 511 refused", U_MENU_vDrawArrowLeft, 511, 0, -1, 1, 0, 1},
      {"up 4000 refused", U_MENU_vDrawArrowUp, 4000, 0, 1, 1, 1, 0},
      {"down 0", U_MENU_vDrawArrowDown, 0, 0, 1, -1, 1, 0},
  };
  // A fresh 1200 by 1200 canvas per case, with the anchor at its centre. The largest drawn size,
  // 509, then fits in any direction.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UiCanvas canvas(1200, 1200, BG);
    const POINT a{600, 600};
    c.fn(&canvas.bmp, a, c.size, 0xF800);
    // n is the half size. For drawn 9, n is 4, and the lines from base to tip are 9, 7, 5, 3 and 1
    // pixels long, which totals 25, that is (4+1) squared.
    const int n = c.drawn / 2;
    // Multiplying by (c.drawn > 0) makes a refused or zero size expect no pixels at all.
    EXPECT_EQ(canvas.Inked(BG), (n + 1) * (n + 1) * (c.drawn > 0));
    if (c.drawn == 0) continue;
    // Every pixel of the base, from the anchor along baseDx/baseDy, carries the colour.
    for (int i = 0; i < c.drawn; i++)
      EXPECT_EQ(canvas.At(a.x + i * c.baseDx, a.y + i * c.baseDy), 0xF800) << "base pixel " << i;
    // The tip lies n steps along tipDx/tipDy. For left 9 from (600, 600), that is (596, 604),
    // level with the middle of the base.
    EXPECT_EQ(canvas.At(a.x + n * c.tipDx, a.y + n * c.tipDy), 0xF800) << "tip";
    // Nothing past the tip, nor on the other side of the base.
    EXPECT_EQ(canvas.At(a.x + (n + 1) * c.tipDx * (c.baseDx == 0) + n * c.baseDx,
                        a.y + (n + 1) * c.tipDy * (c.baseDy == 0) + n * c.baseDy),
              BG);
    // One step back from the base, behind its middle. For right 9 this probes (599, 604), while
    // the check above probes (605, 604), just past the tip.
    EXPECT_EQ(canvas.At(a.x - c.tipDx * (c.baseDx == 0) + n * c.baseDx,
                        a.y - c.tipDy * (c.baseDy == 0) + n * c.baseDy),
              BG);
  }
}

// --- value format ------------------------------------------------------------

TEST_P(MenuDraw, PrecisionFormatWritesTheDecimalsAskedFor) {
  // Each case gives the value, the decimals asked for and the text expected. Precision 200 expects
  // three decimals, the same as precision 3.
  struct Case {
    float value;
    U8 precision;
    const char* text;
  } const kCases[] = {
      {2.5f, 0, "2"},           {-7.25f, 1, "-7.2"},
      {3.14159f, 2, "3.14"},    {3.14159f, 3, "3.142"},
      {3.14159f, 200, "3.142"}, {-3.4028235e38f, 3, "-340282346638528859811704183484516925440.000"},
  };
  for (const Case& c : kCases) {
    // Filled with 0x7F so that a missing terminator, or a write that stops short, shows up as a
    // mismatch.
    std::array<char, U_MENU_PRECISION_BUFFER> buffer;
    buffer.fill('\x7F');
    U_MENU_vPrecisionFormat(buffer.data(), c.value, c.precision);
    // The expected text in the current language's form, widened in wide runs.
    const std::string expected = Text(c.text);
    // Narrow runs compare the text plus its one zero byte. Wide runs compare exactly the widened
    // text, whose length already includes its two-byte end.
    EXPECT_EQ(std::string(buffer.data(), expected.size() + (Wide() ? 0 : 1)),
              Wide() ? expected : expected + '\0')
        << c.text;
  }
}

// --- markers and check marks -------------------------------------------------

TEST_P(MenuDraw, MarkersAndCheckMarksSitAtTheRightEndOfTheItem) {
  // inset is the gap between the marker's right end and the item's right end; the marker's top
  // sits on the anchor row.
  struct Case {
    const char* name;
    void (*fn)(BITMAP*, POINT, U32, U32, U32);
    U32 value;
    const ICON* icon;
    int inset;  // pixels between the icon's right end and the item's
  } const kCases[] = {
      {"action", U_MENU_vDrawControlAction, 7, &CV_Tarsel_Action_Arrow, 2},
      {"check list set", U_MENU_vDrawControlCheckList, 3, &Tarsel_9_10_Radio_On, 5},
      {"check list clear", U_MENU_vDrawControlCheckList, 0, &Tarsel_9_10_Radio_Off, 5},
      {"check box set", U_MENU_vDrawControlCheckBox, 1, &Tarsel_9_10_Radio_On, 5},
      {"check box clear", U_MENU_vDrawControlCheckBox, 0, &Tarsel_9_10_Radio_Off, 5},
  };
  // The expected canvas holds only the marker, so the control must draw nothing else, such as the
  // value, for these items.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UiCanvas drawn(420, 90, BG), expected(420, 90, BG);
    c.fn(&drawn.bmp, POINT{20, 10}, c.value, 380, 54);
    // With an anchor x of 20 and a width of 380, the marker ends inset pixels before x 400.
    PutIcon(expected, c.icon, 20 + 380 - c.inset - IconWidth(c.icon), 10);
    EXPECT_TRUE(drawn.SameAs(expected)) << FirstDifference(drawn, expected);
  }
}

// --- selection box -----------------------------------------------------------

TEST_P(MenuDraw, SelectionBoxCentresTheChoiceWithArrowsWhereThereAreMore) {
  // left and right say whether an arrow is expected on that side of the centred text.
  struct Case {
    const char* name;
    U8 current;
    U32 count;
    U32 fieldWidth;
    bool left, right;
  } const kCases[] = {
      {"first of three", 0, 3, 150, false, true},
      {"middle", 1, 3, 150, true, true},
      {"last", 2, 3, 150, true, false},
      {"single choice", 0, 1, 150, false, false},
      {"wider than its field", 2, 3, 10, true, false},
  };
  const U32 kValues[] = {0, 1, 2};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Value-initialised, so the icon list and FourCharId stay empty and the control takes the text
    // path.
    M_SELECTION_BOX_PARAMETERS p{};
    p.pSelectionList = kChoices;
    p.pSelectionValueArray = kValues;
    p.numberSelections = c.count;
    UiCanvas drawn(500, 60, BG), expected(500, 60, BG);
    const POINT a{200, 20};
    // The field starts at the anchor and is c.fieldWidth wide, with a height of 30 and a last
    // argument of 0.
    U_MENU_vDrawControlSelectionBox(&drawn.bmp, a, c.current, &p, c.fieldWidth, 30, 0);
    const std::string text = Text(c.current == 0 ? "Left" : c.current == 1 ? "Right" : "Centre");
    const int w = Width(Bold17(), text), W = int(c.fieldWidth);
    // The text is centred in the field and may spill out evenly when it is wider. With w 60 and W
    // 150, x is 200+45. With w 160 and W 10, x is 200-75. Integer division drops the odd pixel.
    const int x = w > W ? a.x - (w - W) / 2 : a.x + (W - w) / 2;
    // The choice text is drawn in slot 35, four rows below the anchor.
    PutText(expected, 35, x, a.y + 4, Bold17(), text);
    // The left arrow starts 32 pixels before the text and the right one 3 pixels after its end.
    // Each is drawn 2 rows above the anchor, and only where another choice lies that way.
    if (c.left) PutIcon(expected, &CV_Tarsel_Selection_Arrow_Left, x - 3 - 29, a.y - 2);
    if (c.right) PutIcon(expected, &CV_Tarsel_Selection_Arrow_Right, x + w + 3, a.y - 2);
    EXPECT_TRUE(drawn.SameAs(expected)) << FirstDifference(drawn, expected);
  }
}

// The same selection box, but with icons instead of texts. Two FourCharIds are tried because the
// CPSM one places the picture lower.
TEST_P(MenuDraw, IconSelectorRaisesThePictureSizeIconsAndIgnoresAChoiceOutOfRange) {
  const ICON* const kIcons[] = {&Tarsel_9_10_Radio_Off, &Tarsel_9_10_Radio_On};
  const U32 kValues[] = {0, 1};
  for (FOURCHARID id : {H_DBIDS_Id("SXYZ"), H_DBIDS_Id("CPSM")}) {
    M_SELECTION_BOX_PARAMETERS p{};
    p.FourCharId = id;
    p.pSelectionIcons = kIcons;
    p.pSelectionValueArray = kValues;
    p.numberSelections = 2;
    UiCanvas drawn(400, 90, BG), expected(400, 90, BG);
    U_MENU_vDrawControlSelectionBox(&drawn.bmp, POINT{100, 20}, 1, &p, 100, 54, 0);
    // Centres a 54-pixel item in the 100-pixel field: x = 100 + 23 = 123.
    const int x = 100 + (100 - 54) / 2;
    // The CPSM id puts the icon at y 24; the other id puts it at y 18, the row the arrow uses in
    // both cases.
    PutIcon(expected, &Tarsel_9_10_Radio_On, x, id == H_DBIDS_Id("CPSM") ? 24 : 18);
    // Only a left arrow, because choice 1 is the last of two.
    PutIcon(expected, &CV_Tarsel_Selection_Arrow_Left, x - 32, 18);
    EXPECT_TRUE(drawn.SameAs(expected)) << FirstDifference(drawn, expected);

    UiCanvas untouched(400, 90, BG);
    // Choice 2 is past the two entries, so the control must leave the canvas untouched.
    U_MENU_vDrawControlSelectionBox(&untouched.bmp, POINT{100, 20}, 2, &p, 100, 54, 0);
    EXPECT_EQ(untouched.Inked(BG), 0);
  }
}

// --- slider and progress bar -------------------------------------------------

namespace {

// Fill columns from the anchor, counted where the fill's fifth row lies.
int FillColumns(const UiCanvas& c, POINT a) {
  // Draws the fill icon alone and samples its fifth row. Counting compares against whatever colour
  // that icon actually holds.
  UiCanvas probe(2, 12, BG);
  PutIcon(probe, &CV_Tarsel_Slider_Fill, 0, 0);
  const COLOR fill = probe.At(0, 4);
  // The fill must begin at the anchor, not before it.
  EXPECT_NE(c.At(a.x - 1, a.y + 15), fill) << "fill left of the anchor";
  int n = 0;
  while (a.x + n < c.bmp.pixels_wide && c.At(a.x + n, a.y + 15) == fill) n++;
  return n;
}

// F, U and S fill one member of a zeroed union, so the bytes beyond that member are zero whatever
// format the control reads.
DB_DATA_TYPE F(float f) {
  DB_DATA_TYPE d{};
  d.fVal = f;
  return d;
}
DB_DATA_TYPE U(U32 u) {
  DB_DATA_TYPE d{};
  d.u32Val = u;
  return d;
}
DB_DATA_TYPE S(S32 s) {
  DB_DATA_TYPE d{};
  d.s32Val = s;
  return d;
}

}  // namespace

// Each case gives the range, the value and the columns of fill expected. A columns value of -1
// means only the bound and the slider/bar sameness are checked.
TEST_P(MenuDraw, SliderFillsOneColumnPerStepOfTheValue) {
  struct Case {
    const char* name;
    DATA_FORMAT format;
    DB_DATA_TYPE min, max, value;
    U32 width;
    int columns;
  } const kCases[] = {
      {"float quarter", DF_FLOAT, F(0), F(10), F(2.5f), 132, 31},
      {"float full", DF_FLOAT, F(0), F(10), F(10), 132, 126},
      {"unsigned half", DF_UNSIGNED32, U(0), U(100), U(50), 132, 63},
      {"signed around zero", DF_SIGNED32, S(-10), S(10), S(0), 100, 47},
      {"signed below the minimum", DF_SIGNED32, S(-10), S(10), S(-11), 100, 0},
      {"empty range", DF_UNSIGNED32, U(5), U(5), U(5), 132, 0},
      {"above the maximum runs past the tray", DF_UNSIGNED32, U(0), U(10), U(20), 132, 252},
      {"far above reaches the edge", DF_FLOAT, F(0), F(1), F(1e30f), 132, 400 - 120},
      {"signed range that wraps", DF_SIGNED32, S(-2000000000), S(2000000000), S(2000000000), 132, -1},
  };
  // With width 132, a full tray holds 126 columns, so a quarter gives 31 and a half gives 63. The
  // fill is not clamped: twice the maximum gives 252 columns, and 1e30 runs to the canvas edge,
  // 280 columns from the anchor.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    M_SLIDER_PARAMETERS s{};
    s.minValue = c.min;
    s.maxValue = c.max;
    M_PROGRESS_BAR_PARAMETERS b{};
    b.minValue = c.min;
    b.maxValue = c.max;
    // Both controls draw on same-sized canvases from the same anchor, so they can be compared
    // pixel for pixel.
    UiCanvas slider(400, 60, BG), bar(400, 60, BG);
    const POINT a{120, 20};
    U_MENU_vDrawControlSlider(&slider.bmp, a, c.value, &s, c.format, c.width, 30);
    U_MENU_vDrawControlProgressBar(&bar.bmp, a, c.value, &b, c.format, c.width, 30);
    if (c.columns >= 0) {
      EXPECT_EQ(FillColumns(slider, a), c.columns);
    }
    // Holds for every case, including the wrapping range whose exact count is not asserted.
    EXPECT_LE(FillColumns(slider, a), 400 - 120);
    EXPECT_TRUE(slider.SameAs(bar)) << "the progress bar draws as the slider";
  }
}

TEST_P(MenuDraw, SliderLabelsStandOutsideTheTray) {
  // Only the left table is given to the record; the right label comes from maxString.
  Table left("Low"), right("High");
  M_SLIDER_PARAMETERS s{};
  s.minValue = U(0);
  s.maxValue = U(10);
  s.pCtrlTextLeft = left.p();
  const std::string ten = Text("10");  // the menu task keeps it in the language's form
  // Copies without a terminator. The bytes after it are zero because s was value-initialised.
  std::memcpy(s.maxString, ten.data(), ten.size());
  UiCanvas drawn(400, 60, BG), expected(400, 60, BG);
  const POINT a{120, 20};
  U_MENU_vDrawControlSlider(&drawn.bmp, a, U(0), &s, DF_UNSIGNED32, 132, 30);
  // The left label is measured in the bold face and drawn in the regular one;
  // the right one falls back to the record's maximum text.
  PutText(expected, 35, a.x - 5 - Width(Bold17(), Text("Low")), a.y + 8, Regular17(), Text("Low"));
  // The right label starts 5 pixels past the tray's right end, on the same row as the left one.
  PutText(expected, 35, a.x + 132 + 5, a.y + 8, Regular17(), ten);
  // With value 0 no fill is expected, only the tray, 3 pixels left of and 3 below the anchor.
  PutIcon(expected, &CV_Tarsel_Slider_Tray, a.x - 3, a.y + 3);
  EXPECT_TRUE(drawn.SameAs(expected)) << FirstDifference(drawn, expected);
}

// --- numeric entry -----------------------------------------------------------

TEST_P(MenuDraw, NumericEntryShowsTheValueOrTheEndTextsWithArrowsTowardsMore) {
  // off and auto_ supply the end texts shown when the value sits at the minimum or maximum and the
  // matching text is present.
  Table off("Off"), auto_("Auto");
  struct Case {
    const char* name;
    DATA_FORMAT format;
    DB_DATA_TYPE min, max, value;
    bool leftText, rightText;
    U8 precision;
    U32 height;
    const char* shown;
    bool leftArrow, rightArrow;
  } const kCases[] = {
      {"between", DF_SIGNED32, S(-5), S(10), S(-3), true, true, 0, 31, "-3", true, true},
      {"at the minimum with its text", DF_SIGNED32, S(-5), S(10), S(-5), true, true, 0, 31, "Off", false,
       true},
      {"at the minimum without text", DF_UNSIGNED32, U(1), U(10), U(1), false, true, 0, 31, "1", false, true},
      {"at the maximum with its text", DF_UNSIGNED32, U(1), U(10), U(10), true, true, 0, 30, "Auto", true,
       false},
      {"at the maximum without text", DF_FLOAT, F(0), F(5), F(5), true, false, 1, 30, "5.0", true, false},
      {"float with two decimals", DF_FLOAT, F(0), F(5), F(2.5f), true, true, 2, 31, "2.50", true, true},
      {"minimum equals maximum", DF_SIGNED32, S(4), S(4), S(4), true, true, 0, 31, "Off", false, false},
      {"large unsigned", DF_UNSIGNED32, U(0), U(4000000000u), U(3000000000u), false, false, 0, 31,
       "3000000000", true, true},
  };
  // Each case also fixes the height, because the arrow size follows it and both parities are
  // tried.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    M_NUMERIC_ENTRY_PARAMETERS p{};
    p.minValue = c.min;
    p.maxValue = c.max;
    p.pCtrlTextLeft = c.leftText ? off.p() : nullptr;
    p.pCtrlTextRight = c.rightText ? auto_.p() : nullptr;
    p.u8precision = c.precision;
    const POINT a{150, 30};
    // n is half the largest odd size not above H: H 31 gives 15, and H 30 gives 29/2 = 14.
    const int W = 140, H = int(c.height), n = (H % 2 ? H : H - 1) / 2;
    UiCanvas drawn(420, 100, BG);
    U_MENU_vDrawControlNumericEntry(&drawn.bmp, a, c.value, &p, c.format, W, c.height);

    // The box and the value text, as the box alone would show them.
    UiCanvas expected(420, 100, BG);
    // Rebuilds the box as the control should draw it: an outline in slot 67, filled inside with
    // slot 66, one pixel in.
    POINT box{a.x, a.y};
    G_BOX_vDraw(&expected.bmp, Slot(67), &box, W, H);
    POINT inside{a.x + 1, a.y + 1};
    G_BOX_vDrawFilled(&expected.bmp, Slot(66), &inside, W - 2, H - 2);
    // fh and d let the text's vertical place be computed the same way the control is expected to
    // compute it.
    const int fh = int(G_STRING_u32GetHeight(Bold17())), d = int(G_FONTS_u32GetDescenderHeight(Bold17()));
    std::string shown = Text(c.shown);
    // Longer texts are cut to 18 bytes plus two zero bytes, and the expectation draws exactly
    // that.
    if (shown.size() > 20) shown = shown.substr(0, 18) + std::string(2, '\0');  // the 20-byte working text
    // Horizontally centred inside the border, less 4. Vertically, (H-4)/2 plus the descender, less
    // half the font height, below the inner top.
    PutText(expected, 68, a.x + 1 + (W - Width(Bold17(), shown) - 4) / 2, a.y + 1 + (H - 4) / 2 + d - fh / 2,
            Bold17(), shown);
    // Compares only the box area, which the arrows lie outside. ASSERT ends the case at the first
    // differing pixel.
    for (int y = a.y; y < a.y + H; y++)
      for (int x = a.x; x < a.x + W; x++)
        ASSERT_EQ(drawn.At(x, y), expected.At(x, y)) << "inside the box at (" << x << ", " << y << ")";

    // The left arrow's base runs up from the anchor row at x a.x-4, and its tip lies n further
    // left at mid height. For H 31 that is (131, 45).
    EXPECT_EQ(drawn.At(a.x - 4, a.y + n) == Slot(67), c.leftArrow) << "left arrow base";
    EXPECT_EQ(drawn.At(a.x - 4 - n, a.y + n) == Slot(67), c.leftArrow) << "left arrow tip";
    // Compared to BG exactly, so with no left arrow nothing at all may be drawn there.
    EXPECT_EQ(drawn.At(a.x - 4, a.y + 2 * n), c.leftArrow ? Slot(67) : BG) << "left arrow top";
    // The right arrow's tip lies n pixels right of x a.x+W+1, at the same mid height.
    EXPECT_EQ(drawn.At(a.x + W + 1 + n, a.y + n) == Slot(67), c.rightArrow) << "right arrow tip";
  }
}

// Checks heights on both sides of the arrow limit. 510 gives size 509, the largest the arrow test
// draws; 513 gives 513, which is refused.
TEST_P(MenuDraw, NumericEntryTooTallForTheArrowCountKeepsItsBoxWithoutArrows) {
  M_NUMERIC_ENTRY_PARAMETERS p{};
  p.minValue = S(0);
  p.maxValue = S(10);
  for (U32 h : {510u, 513u}) {
    UiCanvas drawn(800, 560, BG);
    U_MENU_vDrawControlNumericEntry(&drawn.bmp, POINT{300, 20}, S(5), &p, DF_SIGNED32, 100, h);
    // The arrow is expected only when h is 510 or below.
    const bool arrows = h <= 510;
    EXPECT_EQ(drawn.At(300 - 4, 30) == Slot(67), arrows) << h;
    EXPECT_EQ(drawn.At(300 + 100 + 1, 30) == Slot(67), arrows) << h;
    // The box outline is drawn in either case.
    EXPECT_EQ(drawn.At(300, 20), Slot(67)) << h;
  }
}

// --- action list -------------------------------------------------------------

namespace {

// Twelve one-letter tables, enough for a list longer than the eleven rows the box keeps.
Table Long0("A"), Long1("B"), Long2("C"), Long3("D"), Long4("E"), Long5("F"), Long6("G"), Long7("H"),
    Long8("I"), Long9("J"), Long10("K"), Long11("L");
const LANGUAGE_TEXT kTwelve[] = {Long0.p(), Long1.p(), Long2.p(), Long3.p(), Long4.p(),  Long5.p(),
                                 Long6.p(), Long7.p(), Long8.p(), Long9.p(), Long10.p(), Long11.p()};

}  // namespace

// Each case gives the anchor, the menu width, the count and the current row, with the expected
// outline corner and the number of rows kept.
TEST_P(MenuDraw, ActionListOpensBesideTheItemAndStaysOnTheScreen) {
  struct Case {
    const char* name;
    POINT anchor;
    U32 menuWidth, count, current;
    // Worked for "in place": the list opens one pixel right of the item at 100+300, so boxX is
    // 401, and it ends 53 above the anchor, so boxY is 300+53-3*39 = 236. "moved left" shifts the
    // box so its right outline lands on x 799; "moved up" clamps boxY to 1.
    int boxX, boxY, rows;  // the outline's lower-left corner and the rows it holds
  } const kCases[] = {
      {"in place", {100, 300}, 300, 3, 1, 401, 300 + 53 - 117, 3},
      {"moved left", {100, 300}, 650, 3, 0, 750 + 1 - (750 + 208 - 797), 300 + 53 - 117, 3},
      {"moved up", {100, 20}, 300, 3, 2, 401, 1, 3},
      {"twelve choices keep eleven rows", {100, 420}, 300, 12, 0, 401, 420 + 53 - 429, 11},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    M_ACTION_LIST_PARAMETERS p{};
    p.pActionListChoices = kTwelve;
    p.numberChoices = c.count;
    p.bIsActive = TRUE;
    UiCanvas drawn(800, 480, BG);
    U_MENU_vDrawControlActionList(&drawn.bmp, c.anchor, c.current, &p, c.menuWidth, 54);
    // Each row is 39 pixels tall and the box is 208 wide; h is the height of the rows kept.
    const int h = 39 * c.rows, B = 208;
    EXPECT_EQ(drawn.At(c.boxX, c.boxY), Slot(32)) << "outline, lower left";
    EXPECT_EQ(drawn.At(c.boxX + B + 1, c.boxY + h + 1), Slot(32)) << "outline, upper right";
    EXPECT_EQ(drawn.At(c.boxX - 1, c.boxY), BG);
    // For current 0 the highlighted row is the top one, and its frame covers the top line.
    if (c.current != 0) {  // else the highlight's frame covers it
      EXPECT_EQ(drawn.At(c.boxX + 1, c.boxY + h), Slot(236)) << "top line";
    }
    // The whole outline must stay on the 800 by 480 canvas.
    EXPECT_LE(c.boxX + B + 1, 799);
    EXPECT_GE(c.boxY, 1);
    // The highlighted row's outer frame and the action marker in it.
    const int L = c.boxX - 1, dy = c.boxY + h - 53 - c.anchor.y;
    // Rows count downward from the anchor, 39 apart, so the highlighted row's lower edge is 15
    // above the shifted anchor minus 39 per row.
    const int yi = c.anchor.y + dy + 15 - 39 * int(c.current);
    // The highlight's outer frame is in slot 241, probed at its lower-left and upper-right
    // corners, with slot 237 fill three pixels inside.
    EXPECT_EQ(drawn.At(L + 2, yi), Slot(241));
    EXPECT_EQ(drawn.At(L + 2 + B - 1, yi + 38), Slot(241));
    EXPECT_EQ(drawn.At(L + 5, yi + 3), Slot(237)) << "fill inside the frames";
    // The last row's line, also below the box when the list is longer.
    const int yLast = c.anchor.y + dy + 15 - 39 * int(c.count - 1);
    // When the last row is the highlighted one, its frame replaces the line.
    if (c.current + 1 != c.count) {
      EXPECT_EQ(drawn.At(L + 2, yLast), Slot(239)) << "line under the last row";
    }
    // The separator of row 1 is in slot 236. When row 1 is highlighted its frame covers it, so the
    // probe moves 39 up to row 0's line.
    EXPECT_EQ(drawn.At(L + 10, c.anchor.y + dy + 15 - 39 * 1 + (c.current == 1 ? 39 : 0)), Slot(236))
        << "separator";
  }
}

// Each case must leave only the action marker, at x 278 for an item 300 wide at anchor 10.
TEST_P(MenuDraw, ClosedListsShowOnlyTheActionMarker) {
  M_ACTION_LIST_PARAMETERS list{};
  list.pActionListChoices = kChoices;
  list.numberChoices = 3;
  M_SUB_MENU_PARAMETERS sub{};
  sub.pSubMenuChoices = kChoices;
  sub.numberChoices = 3;
  M_SUB_MENU_PARAMETERS single = sub;
  single.bIsActive = TRUE;
  single.numberChoices = 1;
  // 256 references to the same text, one more than a U8 current could index.
  std::vector<LANGUAGE_TEXT> many(256, Choice0.p());
  M_SUB_MENU_PARAMETERS tooMany = sub;
  tooMany.bIsActive = TRUE;
  tooMany.pSubMenuChoices = many.data();
  tooMany.numberChoices = 256;
  // Active with a count but no choice list, so there is nothing to open.
  M_ACTION_LIST_PARAMETERS noChoices{};
  noChoices.numberChoices = 3;
  noChoices.bIsActive = TRUE;
  // Each case is a name and a call that draws one control on the given bitmap. The calls capture
  // the records above by reference.
  const std::vector<std::pair<const char*, std::function<void(BITMAP*)>>> kCases = {
      {"open list without choices",
       [&](BITMAP* b) {
         U_MENU_vDrawControlActionList(b, POINT{10, 10}, 0, &noChoices, 300, 54);
       }},
      {"closed action list",
       [&](BITMAP* b) {
         U_MENU_vDrawControlActionList(b, POINT{10, 10}, 1, &list, 300, 54);
       }},
      {"closed sub-menu",
       [&](BITMAP* b) {
         U_MENU_vDrawControlSubMenu(b, POINT{10, 10}, 1, &sub, 300, 30);
       }},
      {"single choice",
       [&](BITMAP* b) {
         U_MENU_vDrawControlSubMenuWithNoArrow(b, POINT{10, 10}, 0, &single, 300, 30);
       }},
      {"more choices than counted",
       [&](BITMAP* b) {
         U_MENU_vDrawControlSubMenu(b, POINT{10, 10}, 0, &tooMany, 300, 30);
       }},
  };
  // Each case gets fresh canvases, and the expected one holds only the marker.
  for (const auto& [name, draw] : kCases) {
    SCOPED_TRACE(name);
    UiCanvas drawn(800, 480, BG), expected(800, 480, BG);
    draw(&drawn.bmp);
    PutIcon(expected, &CV_Tarsel_Action_Arrow, 10 + 300 - 2 - 30, 10);
    EXPECT_TRUE(drawn.SameAs(expected)) << FirstDifference(drawn, expected);
  }
}

// --- sub-menu list -----------------------------------------------------------

TEST_P(MenuDraw, SubMenuRowsShareBordersAndStayInsideTheBitmap) {
  // firstRowY is where the top row's lower edge should land after any shift; atRightEdge says the
  // list is pushed against the bitmap's right side.
  struct Case {
    const char* name;
    POINT anchor;
    U32 menuWidth;
    int firstRowY;  // lower edge of the top row
    bool atRightEdge;
  } const kCases[] = {
      {"in place", {100, 200}, 300, 245, false},
      {"moved left", {100, 200}, 780, 245, true},
      {"moved up from the bottom", {100, 10}, 300, 85, false},
      {"moved down from the top", {100, 470}, 300, 425, false},
  };
  // The row width B is the widest of the three labels in the bold face plus 22. It depends on the
  // language's font, so it is measured rather than written.
  const int B = std::max({Width(Bold17(), Text("Left")), Width(Bold17(), Text("Right")),
                          Width(Bold17(), Text("Centre"))}) +
                22;
  // Both variants must place rows identically; only the triangle probe below tells them apart.
  for (bool bArrow : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (bArrow ? "" : ", no arrow"));
      M_SUB_MENU_PARAMETERS p{};
      p.pSubMenuChoices = kChoices;
      p.numberChoices = 3;
      p.bIsActive = TRUE;
      UiCanvas drawn(800, 480, BG);
      (bArrow ? U_MENU_vDrawControlSubMenu : U_MENU_vDrawControlSubMenuWithNoArrow)(&drawn.bmp, c.anchor, 1,
                                                                                    &p, c.menuWidth, 30);
      // The list opens at the item's last column, or is pushed left so that its B columns end at
      // the bitmap's right edge at 800.
      const int x = c.atRightEdge ? 800 - B : c.anchor.x + int(c.menuWidth) - 1;
      for (int i = 0; i < 3; i++) {
        // Rows step 29 pixels while being 30 tall, so neighbouring rows share one border line.
        const int y = c.firstRowY - 29 * i;
        // Row 1 is the current one, so only it uses the fill in slot 64; the others use slot 65.
        // Both ends of each row carry the slot 67 outline.
        EXPECT_EQ(drawn.At(x + 2, y + 15), Slot(i == 1 ? 64 : 65)) << "row " << i;
        EXPECT_EQ(drawn.At(x, y + 15), Slot(67)) << "row " << i << " outline";
        EXPECT_EQ(drawn.At(x + B - 1, y + 15), Slot(67)) << "row " << i << " right outline";
      }
      // Nothing may be drawn left of the list's first column.
      EXPECT_EQ(drawn.At(x - 1, c.firstRowY + 15), BG);
      // y0 is the top of a 23-pixel area centred in the 30-pixel middle row.
      const int y1 = c.firstRowY - 29, y0 = y1 + 1 + (30 - 23) / 2;
      // The triangle is detected by its two base ends and its tip 11 pixels to the right, all in
      // slot 67.
      const bool triangle = drawn.At(x + B - 15, y0) == Slot(67) &&
                            drawn.At(x + B - 15, y0 + 22) == Slot(67) &&
                            drawn.At(x + B - 15 + 11, y0 + 11) == Slot(67);
      // Expected only in the variant named without an arrow.
      EXPECT_EQ(triangle, !bArrow);
    }
  }
}

// A row height of 0 at the bitmap's top and bottom rows. The test only requires that the calls
// return and that the labels are drawn.
TEST_P(MenuDraw, SubMenuRowsWithoutHeightEndTheirPlacement) {
  M_SUB_MENU_PARAMETERS p{};
  p.pSubMenuChoices = kChoices;
  p.numberChoices = 3;
  p.bIsActive = TRUE;
  UiCanvas drawn(800, 480, BG);
  U_MENU_vDrawControlSubMenu(&drawn.bmp, POINT{100, 0}, 0, &p, 300, 0);
  U_MENU_vDrawControlSubMenu(&drawn.bmp, POINT{100, 479}, 0, &p, 300, 0);
  EXPECT_GT(drawn.Inked(BG), 0) << "the labels are still drawn";
}

// --- left/right action -------------------------------------------------------

TEST_P(MenuDraw, LeftRightActionHighlightsTheMarkerWhoseKeyIsHeld) {
  // Two texts, so the left and right markers can be placed against different widths.
  Table back("Back"), next("Forward");
  struct Case {
    const char* name;
    bool left, right;
    // held and key pick the highlighted marker: key 7 highlights the left one, key 3 the right
    // one, and any other key, or nothing held, highlights neither.
    BOOLEAN held;
    U32 key;
    const ICON *leftIcon, *rightIcon;
  } const kCases[] = {
      {"both idle", true, true, FALSE, 7, &CV_Tarsel_Action_Arrow_Left, &CV_Tarsel_Action_Arrow},
      {"left held", true, true, TRUE, 7, &arrow_left_highlight_icon, &CV_Tarsel_Action_Arrow},
      {"right held", true, true, TRUE, 3, &CV_Tarsel_Action_Arrow_Left, &arrow_right_highlight_icon},
      {"other key", true, true, TRUE, 1, &CV_Tarsel_Action_Arrow_Left, &CV_Tarsel_Action_Arrow},
      {"right only", false, true, FALSE, 0, nullptr, &CV_Tarsel_Action_Arrow},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    M_LEFT_RIGHT_ACTION_PARAMETERS p{};
    // Without a left text, neither the left marker nor a left label is drawn.
    p.left.pText = c.left ? back.p() : nullptr;
    p.right.pText = c.right ? next.p() : nullptr;
    const POINT a{100, 20};
    const int W = 300;
    UiCanvas drawn(500, 70, BG), expected(500, 70, BG);
    U_MENU_vDrawLeftRightAction(&drawn.bmp, a, &p, W, 40, c.held, c.key);
    if (c.leftIcon) {
      // The left marker sits 6 pixels left of and 5 above the anchor, with its label 30 pixels
      // further right in the 14-pixel bold face.
      PutIcon(expected, c.leftIcon, a.x - 6, a.y - 5);
      PutText(expected, 35, a.x - 6 + 30, a.y + 5, Bold14(), Text("Back"));
    }
    // The right label is right-aligned to end 13+30 pixels before the item's right end; the right
    // marker starts 12+30 before it.
    PutText(expected, 35, a.x + W - 13 - 30 - Width(Bold14(), Text("Forward")), a.y + 5, Bold14(),
            Text("Forward"));
    PutIcon(expected, c.rightIcon, a.x + W - 12 - 30, a.y - 5);
    EXPECT_TRUE(drawn.SameAs(expected)) << FirstDifference(drawn, expected);
  }
}

// --- combo box ---------------------------------------------------------------

TEST_P(MenuDraw, ComboBoxDividesItsMiddleUnlessItHasUpperOrLowerTexts) {
  // Three texts, one for each of the title, upper and lower slots a case may fill.
  Table title("Gain"), up("More"), down("Less");
  struct Case {
    const char* name;
    bool title, top, lower;
    // dividers says whether both divider pairs must be present; the upper or the lower text alone
    // removes them, and the title alone does not.
    bool dividers;
  } const kCases[] = {
      {"bare", false, false, false, true},
      {"title", true, false, false, true},
      {"title and upper text", true, true, false, false},
      {"lower text only", false, false, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    M_COMBO_BOX_PARAMETERS p{};
    p.pTitle = c.title ? title.p() : nullptr;
    p.top.pText = c.top ? up.p() : nullptr;
    p.lower.pText = c.lower ? down.p() : nullptr;
    UiCanvas drawn(400, 300, BG);
    const POINT a{50, 10};  // centre (200, 150)
    U_MENU_vDrawControlComboBox(&drawn.bmp, a, F(0), &p, DF_FLOAT, 300, 280, FALSE, 0, FALSE);
    // Probes 45 pixels either side of the centre and 62 above and below it, looking for slot 236.
    for (int x : {155, 245}) {
      EXPECT_EQ(drawn.At(x, 150 - 62) == Slot(236), c.dividers) << x;
      EXPECT_EQ(drawn.At(x, 150 + 62) == Slot(236), c.dividers) << x;
    }
  }
}

TEST_P(MenuDraw, ComboBoxShowsActiveIconsForItsOwnKeyAndGreysWhenDisabled) {
  Table title("Gain");
  M_COMBO_BOX_PARAMETERS p{};
  p.pTitle = title.p();
  p.left.pIcon = &CV_Tarsel_Action_Arrow_Left;
  p.left.pActiveIcon = &arrow_left_highlight_icon;
  p.left.bContinuousAction = TRUE;
  const POINT a{50, 10};
  // Returns the canvas by value, so each call draws on a fresh one.
  auto draw = [&](BOOLEAN active, U32 key, BOOLEAN disabled) {
    UiCanvas c(400, 300, BG);
    U_MENU_vDrawControlComboBox(&c.bmp, a, F(0), &p, DF_FLOAT, 300, 280, active, key, disabled);
    return c;
  };
  // Puts the icon where the left marker belongs: 5 pixels right of the anchor, vertically centred
  // on row 150.
  auto iconAt = [&](const ICON* icon) {
    UiCanvas c(400, 300, BG);
    PutIcon(c, icon, a.x + 5, 150 - int(G_ICON_u32GetHeight(icon)) / 2);
    return c;
  };
  // Only an active box with key 7 swaps in the highlighted icon. The same key while inactive, or
  // another key while active, keeps the plain one.
  const struct {
    BOOLEAN active;
    U32 key;
    const ICON* icon;
  } kCases[] = {{TRUE, 7, &arrow_left_highlight_icon},
                {FALSE, 7, &CV_Tarsel_Action_Arrow_Left},
                {TRUE, 3, &CV_Tarsel_Action_Arrow_Left}};
  for (const auto& c : kCases) {
    const UiCanvas drawn = draw(c.active, c.key, FALSE), icon = iconAt(c.icon);
    // Compares only the pixels the icon itself paints, so anything else the box draws in the area
    // does not matter.
    for (int y = 100; y < 200; y++)
      for (int x = a.x + 5; x < a.x + 5 + int(G_ICON_u32GetWidth(c.icon)); x++)
        if (icon.At(x, y) != BG) {
          ASSERT_EQ(drawn.At(x, y), icon.At(x, y)) << "key " << c.key;
        }
  }
  // Counts pixels of exactly one colour over the whole canvas.
  auto count = [](const UiCanvas& c, COLOR colour) {
    int n = 0;
    for (int y = 0; y < 300; y++)
      for (int x = 0; x < 400; x++) n += c.At(x, y) == colour;
    return n;
  };
  // Disabled: no pixel in slot 35, and some in slot 239. The enabled box draws some slot 35
  // pixels.
  EXPECT_EQ(count(draw(FALSE, 0, TRUE), Slot(35)), 0) << "a disabled box writes no text in the label colour";
  EXPECT_GT(count(draw(FALSE, 0, TRUE), Slot(239)), 0);
  EXPECT_GT(count(draw(FALSE, 0, FALSE), Slot(35)), 0);
}

// --- maximal texts -----------------------------------------------------------

namespace {

// A label longer than any working text, and the part of it that must show.
struct LongLabel {
  // full holds the overlong label; cut holds just the characters that must remain visible.
  Table full, cut;
  // For narrow runs the cut text is the first keep characters.
  LongLabel(const std::string& narrow, size_t keep) : full(narrow), cut(narrow.substr(0, keep)) {}
  // For wide runs the cut text is the first keepUnits two-byte units plus a two-byte end. The
  // narrow text is left whole because wide runs never read it.
  LongLabel(const std::string& narrow, const std::string& wide, size_t keepUnits)
      : full(narrow, wide), cut(narrow, wide.substr(0, 2 * keepUnits) + std::string(2, '\0')) {}
};

}  // namespace

TEST_P(MenuDraw, TextsLongerThanTheWorkingBuffersAreCutAtWholeCharacters) {
  // 300 narrow characters and 300 two-byte units, more than either buffer holds.
  const std::string narrow(300, 'W');
  std::string wide;
  for (int i = 0; i < 300; i++) wide += std::string{'\0', 'M'};
  // A surrogate pair that would need the terminator's place in 20 bytes.
  std::string pairAtEnd;
  // 8 units fill 16 bytes. The 4-byte pair would then end at byte 20, leaving no room for a
  // terminator in 20 bytes, so the cut must stop before the pair.
  for (int i = 0; i < 8; i++) pairAtEnd += std::string{'\0', 'M'};
  pairAtEnd += std::string{'\xD8', '\x3D', '\xDE', '\x00'} + std::string{'\0', 'M', '\0', '\0'};

  struct Case {
    const char* name;
    // The 20 and 40 here are the buffer sizes the expectations are built on.
    size_t bytes;  // the working buffer
    bool pair;
  };
  const Case kCases[] = {{"slider", 20, false},
                         {"numeric entry", 20, false},
                         {"surrogate pair", 20, true},
                         {"left/right action", 40, false},
                         {"combo box", 40, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Narrow runs keep bytes-1 characters: 19 or 39. Wide runs keep bytes/2-1 units, 9 or 19, or 8
    // for the surrogate case.
    const size_t keep = Wide() ? (c.pair ? 8 : c.bytes / 2 - 1) : c.bytes - 1;
    // A plain wide text gets its two-byte end appended here; pairAtEnd already carries one.
    const std::string wideText = c.pair ? pairAtEnd : wide + std::string(2, '\0');
    LongLabel label = Wide() ? LongLabel(narrow, wideText, keep) : LongLabel(narrow, keep);
    // Draws the control named by the case, with the label in every text slot it has.
    auto draw = [&](LANGUAGE_TEXT text) {
      UiCanvas canvas(800, 300, BG);
      const std::string c_name = c.name;
      if (c_name == "slider" || c_name == "surrogate pair") {
        M_SLIDER_PARAMETERS s{};
        s.pCtrlTextLeft = text;
        s.pCtrlTextRight = text;
        U_MENU_vDrawControlSlider(&canvas.bmp, POINT{400, 20}, U(0), &s, DF_UNSIGNED32, 132, 30);
      } else if (c_name == "numeric entry") {
        M_NUMERIC_ENTRY_PARAMETERS n{};
        n.minValue = U(0);
        n.maxValue = U(10);
        n.pCtrlTextLeft = text;
        n.pCtrlTextRight = text;
        U_MENU_vDrawControlNumericEntry(&canvas.bmp, POINT{400, 20}, U(0), &n, DF_UNSIGNED32, 100, 31);
      } else if (c_name == "left/right action") {
        M_LEFT_RIGHT_ACTION_PARAMETERS lr{};
        lr.left.pText = text;
        lr.right.pText = text;
        U_MENU_vDrawLeftRightAction(&canvas.bmp, POINT{10, 20}, &lr, 780, 40, FALSE, 0);
      } else {
        M_COMBO_BOX_PARAMETERS cb{};
        cb.pTitle = text;
        cb.left.pText = text;
        cb.right.pText = text;
        cb.top.pText = text;
        U_MENU_vDrawControlComboBox(&canvas.bmp, POINT{100, 10}, F(0), &cb, DF_FLOAT, 600, 280, FALSE, 0,
                                    FALSE);
      }
      return canvas;
    };
    // If the control cut the full text where the cut text ends, the two pictures are identical.
    // The control must not show more than fits or split a character.
    const UiCanvas full = draw(label.full.p()), cut = draw(label.cut.p());
    // Guards against both pictures being blank, which would make the sameness check meaningless.
    EXPECT_GT(full.Inked(BG), 0);
    EXPECT_TRUE(full.SameAs(cut)) << FirstDifference(full, cut);
  }
}

// Every TEST_P above runs twice, once in English and once in a wide language.
INSTANTIATE_TEST_SUITE_P(Languages, MenuDraw, ::testing::Values(LANG_NARROW, LANG_WIDE), LangName);

// --- reference pictures ------------------------------------------------------
// One small picture per control in each language, looked at once by a person
// and compared pixel for pixel since. SH_WRITE_REFERENCES=1 writes them anew.

namespace {

// A record's end text as the menu task keeps it: in the language's form.
void LanguageForm(char* pString, const char* zText) { U_WSTRING_vAscii2Unicode(pString, zText, 0, FALSE); }

// A named picture size and a call that draws one or more controls onto it.
struct Scene {
  const char* name;
  int width, height;
  std::function<void(BITMAP*)> draw;
};

// The records are static because the captureless scene lambdas refer to them after Scenes returns.
// Each record is reassigned on every call, so its language-form strings follow the language SetUp
// selected.
std::vector<Scene> Scenes() {
  static Table gain("Gain"), off("Off"), max("Max"), back("Back"), next("Next"), up("More"), down("Less");
  static const U32 values[] = {0, 1, 2};
  static M_SELECTION_BOX_PARAMETERS selector;  // made again for each language
  // The immediately invoked lambda builds a zeroed record, and assignment replaces the one left
  // from the previous language.
  selector = [] {
    M_SELECTION_BOX_PARAMETERS p{};
    p.pSelectionList = kChoices;
    p.pSelectionValueArray = values;
    p.numberSelections = 3;
    return p;
  }();
  static M_SLIDER_PARAMETERS slider;  // made again for each language
  slider = [] {
    M_SLIDER_PARAMETERS p{};
    p.minValue = U(0);
    p.maxValue = U(10);
    p.pCtrlTextLeft = off.p();
    // maxString gets "10" in the current language's form, as the menu task would store it.
    LanguageForm(p.maxString, "10");
    return p;
  }();
  static M_PROGRESS_BAR_PARAMETERS bar;  // made again for each language
  bar = [] {
    M_PROGRESS_BAR_PARAMETERS p{};
    p.minValue = F(0);
    p.maxValue = F(1);
    LanguageForm(p.minString, "0");
    LanguageForm(p.maxString, "1");
    return p;
  }();
  static M_NUMERIC_ENTRY_PARAMETERS number;  // made again for each language
  number = [] {
    M_NUMERIC_ENTRY_PARAMETERS p{};
    p.minValue = F(-5);
    p.maxValue = F(5);
    p.pCtrlTextRight = max.p();
    LanguageForm(p.minString, "-5.0");
    p.u8precision = 1;
    return p;
  }();
  static M_ACTION_LIST_PARAMETERS list;  // made again for each language
  list = [] {
    M_ACTION_LIST_PARAMETERS p{};
    p.pActionListChoices = kChoices;
    p.numberChoices = 3;
    p.bIsActive = TRUE;
    return p;
  }();
  static M_SUB_MENU_PARAMETERS sub;  // made again for each language
  sub = [] {
    M_SUB_MENU_PARAMETERS p{};
    p.pSubMenuChoices = kChoices;
    p.numberChoices = 3;
    p.bIsActive = TRUE;
    return p;
  }();
  static M_LEFT_RIGHT_ACTION_PARAMETERS leftRight;  // made again for each language
  leftRight = [] {
    M_LEFT_RIGHT_ACTION_PARAMETERS p{};
    p.left.pText = back.p();
    p.right.pText = next.p();
    return p;
  }();
  static M_COMBO_BOX_PARAMETERS combo;  // made again for each language
  combo = [] {
    M_COMBO_BOX_PARAMETERS p{};
    p.pTitle = gain.p();
    p.left.pIcon = &CV_Tarsel_Action_Arrow_Left;
    p.right.pIcon = &CV_Tarsel_Action_Arrow;
    p.left.pText = down.p();
    p.right.pText = up.p();
    p.bDisplayNumeric = TRUE;
    return p;
  }();
  // Each scene lists its file-name part, its canvas width and height, and the draw call.
  return {
      {"action", 200, 40,
       [](BITMAP* b) {
         U_MENU_vDrawControlAction(b, POINT{4, 4}, 0, 190, 54);
       }},
      {"check", 200, 64,
       [](BITMAP* b) {
         U_MENU_vDrawControlCheckBox(b, POINT{4, 4}, 1, 100, 54);
         U_MENU_vDrawControlCheckList(b, POINT{100, 4}, 0, 96, 54);
       }},
      {"selection", 260, 40,
       [](BITMAP* b) {
         U_MENU_vDrawControlSelectionBox(b, POINT{80, 8}, 1, &selector, 100, 30, 0);
       }},
      {"slider", 300, 40,
       [](BITMAP* b) {
         U_MENU_vDrawControlSlider(b, POINT{80, 6}, U(7), &slider, DF_UNSIGNED32, 132, 30);
       }},
      {"progress", 300, 40,
       [](BITMAP* b) {
         U_MENU_vDrawControlProgressBar(b, POINT{80, 6}, F(0.4f), &bar, DF_FLOAT, 132, 30);
       }},
      {"numeric", 320, 44,
       [](BITMAP* b) {
         U_MENU_vDrawControlNumericEntry(b, POINT{110, 6}, F(2.5f), &number, DF_FLOAT, 80, 31);
       }},
      {"action_list", 360, 170,
       [](BITMAP* b) {
         // A negative anchor x puts the item partly left of the picture.
         U_MENU_vDrawControlActionList(b, POINT{-60, 100}, 1, &list, 180, 54);
       }},
      {"sub_menu", 300, 120,
       [](BITMAP* b) {
         U_MENU_vDrawControlSubMenu(b, POINT{-60, 40}, 2, &sub, 100, 30);
       }},
      {"sub_menu_no_arrow", 300, 120,
       [](BITMAP* b) {
         U_MENU_vDrawControlSubMenuWithNoArrow(b, POINT{-60, 40}, 0, &sub, 100, 30);
       }},
      {"left_right", 300, 44,
       [](BITMAP* b) {
         // Held with key 3, which the left/right test shows highlights the right marker.
         U_MENU_vDrawLeftRightAction(b, POINT{10, 8}, &leftRight, 280, 30, TRUE, 3);
       }},
      {"combo", 300, 160,
       [](BITMAP* b) {
         // Active with key 7, the key that picks the left marker's active icon when one is set.
         U_MENU_vDrawControlComboBox(b, POINT{0, 0}, F(12.5f), &combo, DF_FLOAT, 300, 160, TRUE, 7, FALSE);
       }},
      {"arrows", 80, 30,
       [](BITMAP* b) {
         // Sizes 19 and one even size, 18, which the arrow test shows is drawn one smaller.
         U_MENU_vDrawArrowLeft(b, POINT{14, 5}, 19, 0xFDC4);
         U_MENU_vDrawArrowRight(b, POINT{22, 5}, 19, 0xFDC4);
         U_MENU_vDrawArrowUp(b, POINT{36, 5}, 19, 0xFDC4);
         U_MENU_vDrawArrowDown(b, POINT{58, 24}, 18, 0xFDC4);
       }},
  };
}

}  // namespace

// Reference pictures live in the source tree. The picture actually drawn is given a path in the
// build tree and named in the failure message.
TEST_P(MenuDraw, EachControlMatchesItsReferencePicture) {
  // Only the variable's presence matters; any value turns writing on.
  const bool bWrite = std::getenv("SH_WRITE_REFERENCES") != nullptr;
  for (const Scene& s : Scenes()) {
    SCOPED_TRACE(s.name);
    UiCanvas canvas(s.width, s.height, BG);
    s.draw(&canvas.bmp);
    // One file per scene and language, for example menu_slider_wide.png.
    const std::string file = std::string("menu_") + s.name + (Wide() ? "_wide" : "_narrow") + ".png";
    const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/" + file;
    const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + file;
    // The reference is written before the comparison, so in writing mode the comparison runs
    // against the fresh file.
    if (bWrite) {
      ASSERT_TRUE(PNGDUMP_bWriteBitmap(ref.c_str(), &canvas.bmp));
    }
    // A non-zero result fails the scene, and the message names the build-tree path passed to the
    // comparison for inspection.
    EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &canvas.bmp, actual.c_str()), 0) << "see " << actual;
  }
}

}  // namespace test_u_menu_draw
