// Dialogs: the frame, the generic dialog's geometry and the dialogs built on
// it, the pane dialogs and the banners, placed on the 800 x 480 screen with
// and without the readout column, in a narrow and a wide language; and the
// line buffers that hold a line however long its text.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "ui/layer_id.h"
#include "ui/u_dialog.h"
#include "ui_env.h"

namespace test_u_dialog_box {

namespace {

// The dialogs' icons.
const ICON* const kArrowLeft = &CV_Tarsel_Action_Arrow_Left;
const ICON* const kArrowRight = &CV_Tarsel_Action_Arrow;
// The three footer icons are the ones the text-message pop-up test expects for arrow values 1, 2
// and 3 in turn.
const ICON* const kFooterUp = &CV_Tarsel_Footer_Up;
const ICON* const kFooterDown = &CV_Tarsel_Footer_Down;
const ICON* const kFooterBoth = &CV_Tarsel_Footer_Both;
// The call and message icons are what the icon notification and the pop-up are expected to draw
// for each icon type and for the attachment flag.
const ICON* const kIncomingCall = &notify_incoming_call_icon;
const ICON* const kMissedCall = &notify_missed_call_icon;
const ICON* const kMessage = &notify_message_icon;
const ICON* const kMessageAttachment = &notify_message_attachment_icon;

constexpr COLOR BG = 0x001F;  // the screen behind the dialogs: blue, no dialog colour
// The default colour of the hand-drawn texts, and the colour the test icon's pixels come out as
// under the palette set in SetUp.
constexpr COLOR WHITE = 0xFFFF;

// Looks a colour up by its index in the global colour table; the frame and banner probes name
// expected pixels by these indices, not by raw COLOR values.
COLOR Slot(U32 s) { return gCOLOR_pcolColorTable[s]; }

// Wide languages draw with the Unicode face, so expected widths and pictures must make the same
// pick as the dialogs or they will not match.
const FONT_DEF* Bold17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* Bold19() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}
// Only strips const, because the drawing calls take a non-const FONT_DEF pointer.
FONT_DEF* F(const FONT_DEF* p) { return const_cast<FONT_DEF*>(p); }

// The pointer reaches the whole buffer, embedded zeros included, so the measuring routine can find
// the two-byte end of a wide string made by T().
int TextWidth(const FONT_DEF* f, const std::string& s) {
  return int(G_STRING_u32GetWidth(f, reinterpret_cast<const uint8_t*>(s.c_str())));
}

// The rectangle of everything drawn over the background (inclusive).
struct Extent {
  // Starts inverted, with left and bottom huge and right and top at -1, so the first inked pixel
  // sets all four; a canvas with nothing drawn keeps it so and gives negative Width and Height.
  int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
  // Bounds are inclusive: a single inked column at x gives left == right and a Width of 1.
  int Width() const { return right - left + 1; }
  int Height() const { return top - bottom + 1; }
};

// Scans every pixel and widens the extent around each one that differs from BG; anything drawn in
// BG's exact colour is invisible to it, which is why BG must be a colour no dialog uses.
Extent Drawn(const UiCanvas& c) {
  Extent e;
  for (int y = 0; y < c.bmp.pixels_high; y++)
    for (int x = 0; x < c.bmp.pixels_wide; x++)
      if (c.At(x, y) != BG) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.bottom = std::min(e.bottom, y);
        e.top = std::max(e.top, y);
      }
  return e;
}

// Draws a string at (x, y) in the given colour; the expected pictures are built from these calls
// on top of a frame.
void Text(UiCanvas& c, int x, int y, const FONT_DEF* f, const std::string& s, COLOR color = WHITE) {
  POINT p = {x, y};
  G_STRING_vPut(&c.bmp, color, &p, f, reinterpret_cast<const uint8_t*>(s.c_str()));
}

// Does nothing for a null icon, so cases without an icon can pass nullptr straight through.
void Icon(UiCanvas& c, const ICON* icon, int x, int y) {
  if (icon == nullptr) return;
  const POINT p = {x, y};
  G_ICON_vPut(&c.bmp, icon, &p);
}

// Texts of the current language: wide in languages 22-26.
std::string T(const std::string& narrow) {
  // Narrow text gets one zero byte appended as data, so size() counts the end; wide text comes
  // from UIENV_sWide with its own two-byte end. Line() subtracts one or two bytes to match.
  return U_WSTRING_bIsUnicodeLanguage() ? UIENV_sWide(narrow) : narrow + std::string(1, '\0');
}
// The pointer lives only as long as the string, which must outlive the call that reads it.
const char* Z(const std::string& s) { return s.c_str(); }

// A line of text as the wrapping routine gives it, for the generic dialogs.
LINEOFTEXT Line(const std::string& s, const FONT_DEF* f, bool indent = false) {
  // Byte count without the end that T() put in: for example, narrow T("No") has size 3, giving 2;
  // a wide string loses two bytes.
  const size_t bytes = U_WSTRING_bIsUnicodeLanguage() ? s.size() - 2 : s.size() - 1;
  // The width is measured on the same string, so a hand-made line carries what the dialog would
  // compute; U8 truncates, so the text must stay under 256 bytes.
  return LINEOFTEXT{s.c_str(), U8(bytes), U16(TextWidth(f, s)), indent ? TRUE : FALSE};
}

// The lines the wrapping routine makes of a text: their bytes (ended) and widths.
std::vector<std::pair<std::string, int>> Wrapped(const std::string& text, const FONT_DEF* f, int width) {
  // The array is sized by the dialog's own line limit, and only the first n entries the routine
  // returns are read.
  std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> a{};
  const U16 n = U_DIALOG_u16ExtractTextIntoLines(text.c_str(), a.data(), f, U16(width), FALSE);
  std::vector<std::pair<std::string, int>> r;
  for (U16 i = 0; i < n; i++) {
    // Each line is copied out of the caller's text and given a two-byte end, enough for narrow or
    // wide text, so the copies stand alone and can be drawn by Text().
    r.emplace_back(std::string(a[i].pcStartOfText, a[i].u8NumberOfCharsInLine) + std::string(2, '\0'),
                   a[i].u16WidthOfLine);
  }
  return r;
}

// Twelve short lines held apart by explicit breaks.
std::string TwelveBreaks() {
  std::string s;
  // Each break is the two characters backslash and n, not a newline character, as the dialogs'
  // texts mark them: the result has twelve "i" lines and eleven breaks.
  for (int i = 0; i < 12; i++) s += i ? "\\n i" : "i";
  return s;
}

// Each test starts in English with the icon palette set, the BDEP readout made and named by
// DBID_SIS1, no readout column and no cursor-readout entry, on an 800 x 480 canvas filled with BG.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    UIENV_vSetLanguage(LANGUAGE_ENGLISH);
    // The icon palette starts 80 entries into the colour table; the expected pictures draw their
    // icons through this same palette.
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    // A readout choice that a slot may name.
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("BDEP"), DBID_IDEP, P_HIGHEST, D_FCID, nullptr,
                                    DB_NEVER_STALE);
    // The readout gets a value as well as its identity, so it has something to show when a slot
    // names it.
    H_DATABASE_bUpdateValueS32(DBID_IDEP, 10, P_HIGHEST);
    // Column(false) also forces the sonar view, so every test begins from that view.
    Column(false);
    // Only the alarm-banner test sets DBID_ICAC again, so the cursor-readout flag is otherwise
    // absent.
    H_DATABASE_vDeleteEntry(DBID_ICAC);
  }
  // The 160-pixel readout column, or none, in the sonar view.
  static void Column(bool on) {
    // The view is forced back to sonar on every call, so a test that changed DBID_CVEW returns to
    // it here.
    H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_HIGHEST);
    H_DATABASE_bUpdateValueU32(DBID_SDBO, on ? DATA_BOXES_ON : DATA_BOXES_OVERLAY, P_HIGHEST);
    T_INFO_vSetDataBoxOptionForTest(on ? DATA_BOXES_ON : DATA_BOXES_OVERLAY);
    H_DATABASE_bUpdateEverythingU32(DBID_SIS1, H_DBIDS_Id("BDEP"), P_HIGHEST, D_FCID, nullptr,
                                    DB_NEVER_STALE);
    // An ASSERT in a void helper ends only the helper; the failure is still recorded for the test.
    ASSERT_EQ(T_INFO_u32XOrigin(), on ? 160u : 0u);
  }
  static void Language(int n) {
    UIENV_vSetLanguage(n);
    // Languages from FIRST_WIDE_LANGUAGE on must report wide text; the check guards every
    // expectation built with T().
    ASSERT_EQ(U_WSTRING_bIsUnicodeLanguage() != FALSE, n >= FIRST_WIDE_LANGUAGE);
  }
  // The shared canvas for tests that draw once; most cases make their own canvases so each starts
  // from BG.
  UiCanvas screen_{800, 480, BG};
};

// ---------------------------------------------------------------------------
// The frame

TEST_F(Dialogs, FrameBevelsBandTitleBarAndMessageArea) {
  // A 200 x 150 frame at (50, 40) with a 60-row message area. y grows upward from the frame's
  // foot, so dy 0 is the bottom row.
  const int x = 50, y = 40, w = 200, h = 150, mh = 60;
  POINT anchor = {x, y};
  // An empty title that is still present draws the title bar, unlike the null title at the end of
  // the test.
  std::string title = T("");
  U_DIALOG_vDrawBorderAndTitle(&screen_.bmp, &anchor, reinterpret_cast<BYTE*>(title.data()),
                               JUSTIFICATION_CENTER, w, h, mh, FALSE);
  // Offsets are taken from the frame's anchor.
  struct Probe {
    int dx, dy;
    U32 slot;  // 0: the background
  };
  const int mx = w / 2, my = 100;  // a column through the middle, a row between the areas
  // Each group walks one edge from the outside in: a slot-32 row, three layers, another slot-32
  // row, then the inner colour. The message area fills dy 8 to 8 + mh - 1 = 67, and 68 is
  // background; the title bar fills h - 44 to h - 9, 36 rows, with background again from h - 48 =
  // 102.
  const Probe probes[] = {
      // bottom edge, outside in
      {mx, 0, 32},
      {mx, 1, 242},
      {mx, 2, 241},
      {mx, 4, 241},
      {mx, 5, 240},
      {mx, 6, 32},
      {mx, 7, 239},
      {mx, 8, 237},
      {mx, 8 + mh - 1, 237},
      {mx, 8 + mh, 0},
      // top edge and title bar
      {mx, h - 1, 32},
      {mx, h - 2, 240},
      {mx, h - 3, 241},
      {mx, h - 5, 241},
      {mx, h - 6, 242},
      {mx, h - 7, 32},
      {mx, h - 8, 236},
      {mx, h - 9, 238},
      {mx, h - 44, 238},
      {mx, h - 45, 239},
      {mx, h - 46, 32},
      {mx, h - 47, 236},
      {mx, h - 48, 0},
      // left and right edges
      {0, my, 32},
      {1, my, 240},
      {2, my, 241},
      {4, my, 241},
      {5, my, 242},
      {6, my, 32},
      {7, my, 236},
      {8, my, 0},
      {w - 1, my, 32},
      {w - 2, my, 242},
      {w - 3, my, 241},
      {w - 5, my, 241},
      {w - 6, my, 240},
      {w - 7, my, 32},
      {w - 8, my, 239},
      {w - 9, my, 0},
  };
  // A slot of 0 means the pixel must keep BG; the message names the offset that failed.
  for (const Probe& p : probes) {
    EXPECT_EQ(screen_.At(x + p.dx, y + p.dy), p.slot ? Slot(p.slot) : BG) << p.dx << "," << p.dy;
  }
  // The frame covers exactly its w x h rectangle from the anchor and nothing outside it.
  const Extent e = Drawn(screen_);
  EXPECT_EQ(e.left, x);
  EXPECT_EQ(e.bottom, y);
  EXPECT_EQ(e.Width(), w);
  EXPECT_EQ(e.Height(), h);

  // No title: no bar.
  UiCanvas plain(800, 480, BG);
  // With a null title, a pixel in the title-bar rows stays background.
  U_DIALOG_vDrawBorderAndTitle(&plain.bmp, &anchor, nullptr, JUSTIFICATION_CENTER, w, h, mh, FALSE);
  EXPECT_EQ(plain.At(x + mx, y + h - 9), BG);
}

// With the trailer value 1, rows 8 to 41 carry slot 238 and the message area moves up to start at
// 44, running mh + 3 rows to 96; with 2 the area starts at 8 and ends before 8 + mh, as it does
// without a trailer.
TEST_F(Dialogs, FrameTrailerBarOnlyForTheValueOne) {
  const int x = 20, y = 30, w = 160, h = 200, mh = 50, mx = 80;
  POINT anchor = {x, y};
  U_DIALOG_vDrawBorderAndTitle(&screen_.bmp, &anchor, nullptr, JUSTIFICATION_CENTER, w, h, mh, 1);
  const std::pair<int, U32> column[] = {{7, 239}, {8, 238},  {41, 238},          {42, 236},
                                        {43, 32}, {44, 237}, {44 + mh + 2, 237}, {44 + mh + 3, 0}};
  for (auto [dy, slot] : column) EXPECT_EQ(screen_.At(x + mx, y + dy), slot ? Slot(slot) : BG) << dy;
  // The side layers keep their slots at a height inside the bar's rows.
  EXPECT_EQ(screen_.At(x + 7, y + 20), Slot(236));
  EXPECT_EQ(screen_.At(x + w - 9, y + 20), Slot(239));

  // A fresh canvas, so the value-2 frame is checked without the first drawing beneath it.
  UiCanvas two(800, 480, BG);
  U_DIALOG_vDrawBorderAndTitle(&two.bmp, &anchor, nullptr, JUSTIFICATION_CENTER, w, h, mh, 2);
  EXPECT_EQ(two.At(x + mx, y + 8), Slot(237));
  EXPECT_EQ(two.At(x + mx, y + 8 + mh), BG);
}

// Each case draws the frame with the title and compares it with the same frame under an empty
// title plus the text drawn by hand, so only the title's place is tested.
TEST_F(Dialogs, FrameTitlePlacedByItsJustification) {
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_CHINESE_SIMPLIFIED)}) {
    Language(lang);
    const std::string title = T("Alarm"), empty = T("");
    // Left puts the title 18 in from the left edge and right ends it 18 short of the right edge;
    // centre and NOT_USED both centre it. For example, a text 100 wide in w 300 starts at x + 100.
    const int x = 100, y = 100, w = 300, h = 120, tw = TextWidth(Bold19(), title);
    const std::pair<JUSTIFICATION, int> cases[] = {{JUSTIFICATION_LEFT, x + 18},
                                                   {JUSTIFICATION_RIGHT, x + w - tw - 18},
                                                   {JUSTIFICATION_CENTER, x + (w - tw) / 2},
                                                   {JUSTIFICATION_NOT_USED, x + (w - tw) / 2}};
    for (auto [j, tx] : cases) {
      UiCanvas got(800, 480, BG), want(800, 480, BG);
      POINT anchor = {x, y};
      // Copies, because the frame call takes a non-const BYTE pointer.
      std::string t = title, e = empty;
      U_DIALOG_vDrawBorderAndTitle(&got.bmp, &anchor, reinterpret_cast<BYTE*>(t.data()), j, w, h, 40, FALSE);
      U_DIALOG_vDrawBorderAndTitle(&want.bmp, &anchor, reinterpret_cast<BYTE*>(e.data()), j, w, h, 40, FALSE);
      // The title is drawn 34 below the frame's top edge, in the bold 19 face of the language.
      Text(want, tx, y + h - 34, Bold19(), title);
      EXPECT_TRUE(got.SameAs(want)) << "language " << lang << " justification " << int(j);
    }
  }
}

// ---------------------------------------------------------------------------
// The generic dialog

TEST_F(Dialogs, GenericDialogBoxSizeAndPlace) {
  // x0 and y0 are the expected lower-left corner of everything drawn; bw and bh are its width and
  // height.
  struct Case {
    const char* name;
    bool column;
    U16 lines;
    bool answer, title, trailer;
    JUSTIFICATION box;
    U32 width, widthOverride, heightOverride;
    int x0, y0, bw, bh;
  };
  // Traced: one line with answers is a 96-high box, centred at ((800 - 300) / 2, (480 - 96) / 2) =
  // (250, 192). A title adds 39 rows. Top sits at 480 - 96 = 384, and BT_SCAN_SPECIAL sits 40
  // lower at 344. With the column the box centres in the 640 right of it, at 160 + 170 = 330; a
  // 670 box is wider than that and centres on the screen at 65. A height override of 200 makes the
  // box 216 high at (480 - 216) / 2 = 132.
  const Case cases[] = {
      {"answers, one line", false, 1, true, false, false, JUSTIFICATION_CENTER, 300, 0, 0, 250, 192, 300, 96},
      {"answers, one line, title", false, 1, true, true, false, JUSTIFICATION_CENTER, 300, 0, 0, 250, 172,
       300, 135},
      {"answers, three lines", false, 3, true, false, false, JUSTIFICATION_CENTER, 300, 0, 0, 250, 161, 300,
       158},
      {"answers, title and trailer", false, 3, true, true, true, JUSTIFICATION_CENTER, 300, 0, 0, 250, 122,
       300, 236},
      {"notice of no lines", false, 0, false, false, false, JUSTIFICATION_CENTER, 94, 0, 0, 353, 192, 94, 96},
      {"notice of one line", false, 1, false, false, false, JUSTIFICATION_CENTER, 200, 0, 0, 300, 176, 200,
       128},
      {"notice of two lines", false, 2, false, false, false, JUSTIFICATION_CENTER, 200, 0, 0, 300, 176, 200,
       128},
      {"notice of three lines", false, 3, false, false, false, JUSTIFICATION_CENTER, 200, 0, 0, 300, 156, 200,
       167},
      {"notice of five lines", false, 5, false, false, false, JUSTIFICATION_CENTER, 200, 0, 0, 300, 122, 200,
       235},
      {"top", false, 1, true, false, false, JUSTIFICATION_TOP, 300, 0, 0, 250, 384, 300, 96},
      {"bottom", false, 1, true, false, false, JUSTIFICATION_BOTTOM, 300, 0, 0, 250, 0, 300, 96},
      {"below the top", false, 1, true, false, false, JUSTIFICATION_BT_SCAN_SPECIAL, 300, 0, 0, 250, 344, 300,
       96},
      {"right of the column", true, 1, true, false, false, JUSTIFICATION_CENTER, 300, 0, 0, 330, 192, 300,
       96},
      {"screen centre ignores the column", true, 1, true, false, false, JUSTIFICATION_SCREEN_CENTER, 300, 0,
       0, 250, 192, 300, 96},
      {"wider than the area: screen centre", true, 1, true, false, false, JUSTIFICATION_CENTER, 670, 0, 0, 65,
       192, 670, 96},
      {"width override", false, 1, true, false, false, JUSTIFICATION_CENTER, 300, 500, 0, 150, 192, 500, 96},
      {"height override", false, 1, true, false, false, JUSTIFICATION_CENTER, 300, 0, 200, 250, 132, 300,
       216},
  };
  const std::string text = T("Depth alarm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Column(c.column);
    UiCanvas got(800, 480, BG);
    // All lines share one text and one buffer; only their count and the flags change the geometry.
    std::vector<LINEOFTEXT> lines(c.lines, Line(text, Bold17()));
    const std::string title = T("Title");
    // The text justification stays centre throughout; only the box justification from the case
    // varies.
    U_DIALOG_vDrawGenericDialog(&got.bmp, c.title ? Z(title) : nullptr, lines.data(), c.width, F(Bold17()),
                                nullptr, nullptr, JUSTIFICATION_CENTER, c.box, FALSE, c.answer ? TRUE : FALSE,
                                c.lines, c.trailer ? TRUE : FALSE, c.widthOverride, 0, c.heightOverride);
    const Extent e = Drawn(got);
    EXPECT_EQ(e.left, c.x0);
    EXPECT_EQ(e.bottom, c.y0);
    EXPECT_EQ(e.Width(), c.bw);
    EXPECT_EQ(e.Height(), c.bh);
  }
}

// The whole drawing: frame, lines and answers where they belong.
TEST_F(Dialogs, GenericDialogLinesAndAnswers) {
  // English in its narrow and its Unicode form, so the same layout is checked with one-byte and
  // two-byte text.
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_ENGLISH_UNICODE)}) {
    Language(lang);
    const std::string l0 = T("Navigate to"), l1 = T("Waypoint 001?"), title = T("Go To"), no = T("No"),
                      yes = T("Yes");
    const FONT_DEF* f = Bold17();
    struct Case {
      JUSTIFICATION text;
      U32 margin;
      bool both;
    };
    for (const Case& c : {Case{JUSTIFICATION_LEFT, 0, true}, Case{JUSTIFICATION_LEFT, 30, false},
                          Case{JUSTIFICATION_RIGHT, 0, true}, Case{JUSTIFICATION_CENTER, 0, true},
                          Case{JUSTIFICATION_TOP, 0, true}}) {
      SCOPED_TRACE(testing::Message()
                   << "language " << lang << " text " << int(c.text) << " margin " << c.margin);
      // The middle entry has no text and draws nothing, but it takes a line's room and pushes the
      // third line down.
      std::array<LINEOFTEXT, 3> lines = {Line(l0, f), LINEOFTEXT{nullptr, 0, 0, FALSE}, Line(l1, f)};
      UiCanvas got(800, 480, BG), want(800, 480, BG);
      // W 360, width override 400: the box is 400 wide, its contents laid out for 360.
      U_DIALOG_vDrawGenericDialog(&got.bmp, Z(title), lines.data(), 360, F(f), Z(no), Z(yes), c.text,
                                  JUSTIFICATION_CENTER, TRUE, c.both ? TRUE : FALSE, 3, FALSE, 400, c.margin,
                                  0);
      // Answers and three lines: mh 142, box 158 + 39 high at (200, 141).
      const int x0 = 200, y0 = 141, W = 360;
      POINT anchor = {x0, y0};
      std::string t = title;
      U_DIALOG_vDrawBorderAndTitle(&want.bmp, &anchor, reinterpret_cast<BYTE*>(t.data()),
                                   JUSTIFICATION_CENTER, 400, 197, 142, FALSE);
      // Expected left edge of a line, laid out for W 360 and not for the 400-wide box. Right text
      // ends 47 short of W; centred text sits midway between 47 and W - 47; left text starts at 47
      // plus the margin. For example, a 100-wide centred line starts at x0 + 47 + (266 - 100) / 2
      // = x0 + 130.
      auto x = [&](const LINEOFTEXT& l) {
        if (c.text == JUSTIFICATION_RIGHT) return x0 + (W - 47) - int(l.u16WidthOfLine);
        if (c.text == JUSTIFICATION_CENTER) return x0 + 47 + ((W - 47) - 47 - int(l.u16WidthOfLine)) / 2;
        return x0 + 47 + int(c.margin);
      };
      // t = 14 for three lines: the first line at y0 + 142 - 14 - 15, then 34 lower each.
      Text(want, x(lines[0]), y0 + 113, f, l0);
      // The empty middle line moves the third line down two steps of 34, to y0 + 113 - 68.
      Text(want, x(lines[2]), y0 + 113 - 68, f, l1);
      // The left answer's arrow sits 10 in and 7 up, with its text at 42 and 15 up; the right
      // answer mirrors it against W.
      Icon(want, kArrowLeft, x0 + 10, y0 + 7);
      Text(want, x0 + 42, y0 + 15, f, no);
      // With the flag FALSE only the No answer is drawn, though both texts are passed.
      if (c.both) {
        Icon(want, kArrowRight, x0 + W - int(G_ICON_u32GetWidth(kArrowRight)) - 10, y0 + 7);
        Text(want, x0 + W - TextWidth(f, yes) - 42, y0 + 15, f, yes);
      }
      EXPECT_TRUE(got.SameAs(want));
    }
  }
}

// A line longer than the line buffer is drawn cut at a whole character,
// never read or written past either end.
TEST_F(Dialogs, GenericDialogLineLongerThanItsBuffer) {
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_JAPANESE)}) {
    Language(lang);
    const bool wide = lang >= FIRST_WIDE_LANGUAGE;
    // 255 bytes of text in a heap block of exactly that size (and its end).
    const size_t bytes = wide ? 254 : 255;
    std::string body;
    for (size_t i = 0; body.size() < bytes; i++)
      body += wide ? std::string{'\0', char('a' + i % 26)} : std::string(1, char('a' + i % 26));
    // The block holds the text and its two-byte zero end and nothing more, so any read beyond them
    // runs off the allocation.
    std::unique_ptr<char[]> text(new char[bytes + 2]);
    std::memcpy(text.get(), body.data(), bytes);
    text[bytes] = text[bytes + 1] = 0;
    // The width is given rather than measured, so both drawings lay out with the same 300.
    LINEOFTEXT line{text.get(), U8(bytes), 300, FALSE};
    UiCanvas got(800, 480, BG), want(800, 480, BG);
    U_DIALOG_vDrawGenericDialog(&got.bmp, nullptr, &line, 670, F(Bold17()), nullptr, nullptr,
                                JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, FALSE, FALSE, 1, FALSE, 0, 0, 0);
    // What fits the 208-byte buffer with its two-byte end: 206 bytes.
    std::string cut = body.substr(0, 206) + std::string(2, '\0');
    // The cut line uses the same width and settings, so a match shows the long line was drawn as
    // its first 206 bytes; 206 is even, so a wide cut ends on a whole character.
    LINEOFTEXT shortLine{cut.c_str(), 206, 300, FALSE};
    U_DIALOG_vDrawGenericDialog(&want.bmp, nullptr, &shortLine, 670, F(Bold17()), nullptr, nullptr,
                                JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, FALSE, FALSE, 1, FALSE, 0, 0, 0);
    EXPECT_TRUE(got.SameAs(want)) << "language " << lang;
  }
}

// ---------------------------------------------------------------------------
// Dialogs that wrap their texts

// A text of n words of which exactly one fits a line 326 wide and two a
// line 576 wide.
std::string Words(int n) {
  // Always measured in the narrow bold 17 face; the word is the shortest run of M that is at least
  // 230 pixels wide.
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  std::string word;
  while (TextWidth(f, word) < 230) word += "M";
  std::string s;
  for (int i = 0; i < n; i++) s += (i ? " " : "") + word;
  return s;
}

TEST_F(Dialogs, ConfirmationWidthFollowsItsText) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  const std::string title = "Confirm";
  std::string narrow = "Delete";
  const int tw = TextWidth(f, narrow);
  // Pairs of "n" and a space are added until the width passes 481, so the text is the first such
  // run just over 481.
  std::string wide482;
  while (TextWidth(f, wide482) <= 481) wide482 += "n ";
  struct Case {
    const char* name;
    bool title, column;
    std::string text;
    bool textGiven;
    int width, height;
  };
  // Traced: a titled text of 11 lines is 420 wide and 34 * 11 + 40 + 16 + 39 high. At 12 lines it
  // is re-wrapped at 576 into 6 lines and widens to 670. An untitled narrow text is its width plus
  // 94 and 96 high. A text over 481 wraps into two lines in 420.
  const Case cases[] = {
      {"titled, 11 lines", true, false, Words(11), true, 420, 34 * 11 + 40 + 16 + 39},
      {"titled, 12 lines re-wrapped at 576", true, false, Words(12), true, 670, 34 * 6 + 40 + 16 + 39},
      {"titled, no text", true, false, "", false, 420, 80 + 16 + 39},
      {"untitled, narrow text", false, false, narrow, true, tw + 94, 96},
      {"untitled, text over 481", false, false, wide482, true, 420, 34 * 2 + 40 + 16},
      {"untitled, no text", false, false, "", false, 94, 96},
      {"670 wide beside the column", true, true, Words(12), true, 670, 34 * 6 + 40 + 16 + 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Column(c.column);
    UiCanvas got(800, 480, BG);
    U_DIALOG_vDrawDialogWithConfirm(&got.bmp, c.title ? title.c_str() : nullptr,
                                    c.textGiven ? c.text.c_str() : nullptr, F(f), "No", "Yes",
                                    JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
    const Extent e = Drawn(got);
    EXPECT_EQ(e.Width(), c.width);
    EXPECT_EQ(e.Height(), c.height);
    // With the column, a 670 box does not fit the 640 beside it and is centred on the screen at
    // (800 - 670) / 2 = 65.
    if (c.column && c.width == 670) {
      EXPECT_EQ(e.left, 65);
    }
  }
  // An untitled text of twelve lines or more: re-wrapped wider, and 250 wider.
  const std::string breaks = TwelveBreaks();
  // The width is measured over the whole string, breaks included, as one run; the bound keeps the
  // case on the narrow-text path the expected width assumes.
  const int bw = TextWidth(f, breaks);
  ASSERT_LE(bw, 481);
  UiCanvas got(800, 480, BG);
  U_DIALOG_vDrawDialogWithConfirm(&got.bmp, nullptr, breaks.c_str(), F(f), nullptr, nullptr,
                                  JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, TRUE, FALSE, FALSE, 0);
  EXPECT_EQ(Drawn(got).Width(), bw + 94 + 250);
  // Twelve lines of 34, plus 40 and 16, with no title row.
  EXPECT_EQ(Drawn(got).Height(), 34 * 12 + 40 + 16);
}

// Notices match the confirmation's widths, but their heights add 49 where the confirmation adds
// 40.
TEST_F(Dialogs, NoticeSizes) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  const std::string breaks = TwelveBreaks();
  struct Case {
    const char* name;
    const char* text;
    int width, height;
  };
  const std::string words12 = Words(12);
  // The narrow twelve-line text widens by 94 + 250 = 344; the wide text re-wraps into 6 lines and
  // takes 670.
  const Case cases[] = {
      {"no text", nullptr, 94, 96},
      {"one short line", "Saving", TextWidth(f, "Saving") + 94, 128},
      {"twelve lines of a narrow text", breaks.c_str(), TextWidth(f, breaks) + 344, 34 * 12 + 49 + 16},
      {"a wide text of twelve lines", words12.c_str(), 670, 34 * 6 + 49 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiCanvas got(800, 480, BG);
    // The same arrow icon is passed for both positions; only the box's size is checked here.
    U_DIALOG_vDrawDialog(&got.bmp, c.text, f, kArrowRight, kArrowRight, JUSTIFICATION_LEFT,
                         JUSTIFICATION_CENTER);
    EXPECT_EQ(Drawn(got).Width(), c.width);
    EXPECT_EQ(Drawn(got).Height(), c.height);
  }
}

TEST_F(Dialogs, TwoSentencesShareTwentyLines) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  // Two texts of 15 lines each: the dialog holds 20 of them (on a bitmap
  // tall enough to show them all).
  const std::string a = Words(15), b = Words(15);
  // The canvas is 900 high so all twenty lines, 34 * 20 + 56 rows, fit on it and can be measured.
  UiCanvas got(800, 900, BG);
  U_DIALOG_vDraw2SentenceDialogWithConfirm(&got.bmp, nullptr, a.c_str(), b.c_str(), F(f), "No", "Yes",
                                           JUSTIFICATION_LEFT, JUSTIFICATION_BOTTOM, TRUE, TRUE);
  // Twenty lines of the wide word still come out 420 wide.
  EXPECT_EQ(Drawn(got).Width(), 420);
  // Bottom justification puts the box on the canvas's foot.
  EXPECT_EQ(Drawn(got).bottom, 0);
  EXPECT_EQ(Drawn(got).Height(), 34 * 20 + 40 + 16);
  // Two short texts: one line each, the second under the first.
  UiCanvas two(800, 480, BG), want(800, 480, BG);
  // The two-text dialog must match a generic dialog of width 420 holding the second text on the
  // line after the first.
  U_DIALOG_vDraw2SentenceDialogWithConfirm(&two.bmp, "Title", "First", "Second", F(f), "No", nullptr,
                                           JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, TRUE, FALSE);
  // A one-byte end as data, so Line() can subtract it.
  const std::string first = std::string("First") + '\0', second = std::string("Second") + '\0';
  std::array<LINEOFTEXT, 2> lines = {Line(first, f), Line(second, f)};
  U_DIALOG_vDrawGenericDialog(&want.bmp, "Title", lines.data(), 420, F(f), "No", nullptr, JUSTIFICATION_LEFT,
                              JUSTIFICATION_CENTER, TRUE, FALSE, 2, FALSE, 0, 0, 0);
  EXPECT_TRUE(two.SameAs(want));
}

// A 12 x 10 icon of palette index 4 (white) for the image and icon dialogs.
const U8 kIconPixels[60] = {0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
                            0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
                            0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
                            0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
                            0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44};
// Not const, because the dialog calls take a non-const ICON pointer.
ICON kIcon = {kIconPixels, nullptr, 12, 10, ICON_UNPADDED_BUFFERS};

TEST_F(Dialogs, TwoInstructionsBesideAnIcon) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  UiCanvas got(800, 480, BG), want(800, 480, BG);
  // A 500-wide dialog with a height override of 220.
  U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(&got.bmp, "Pairing", &kIcon, "Hold the button",
                                                       "Then press", F(f), "Back", "Next", JUSTIFICATION_LEFT,
                                                       JUSTIFICATION_CENTER, TRUE, TRUE, 500, 220);
  // Lines: the first text, an empty line, the second; the margin is the icon's width.
  const std::string hold = std::string("Hold the button") + '\0', then = std::string("Then press") + '\0';
  std::array<LINEOFTEXT, 3> lines = {Line(hold, f), LINEOFTEXT{nullptr, 0, 0, FALSE}, Line(then, f)};
  // The expected picture is a generic dialog with an empty line between the texts, a margin of 12
  // and the same 220 height override, with the icon added by hand.
  U_DIALOG_vDrawGenericDialog(&want.bmp, "Pairing", lines.data(), 500, F(f), "Back", "Next",
                              JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, TRUE, TRUE, 3, FALSE, 0, 12, 220);
  // The icon sits 8 in from the box's left at (800 - 500) / 2 = 150, and is centred on the
  // screen's height at (480 - 10) / 2 = 235.
  Icon(want, &kIcon, (800 - 500) / 2 + 8, (480 - 10) / 2);
  EXPECT_TRUE(got.SameAs(want));
  // The overridden 220, plus 16, plus 39 for the title.
  EXPECT_EQ(Drawn(got).Height(), 220 + 16 + 39);
  // Beside the readout column the icon stays at the box's left.
  Column(true);
  UiCanvas beside(800, 480, BG);
  U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(&beside.bmp, "Pairing", &kIcon, "Hold the button",
                                                       "Then press", F(f), "Back", "Next", JUSTIFICATION_LEFT,
                                                       JUSTIFICATION_CENTER, TRUE, TRUE, 500, 220);
  // Beside the column the box centres in the 640 to its right, at 160 + 70 = 230; the icon's
  // opposite corners, x0 + 8 and x0 + 19 nine rows up, must both be white.
  const int x0 = 160 + (640 - 500) / 2;
  EXPECT_EQ(Drawn(beside).left, x0);
  EXPECT_EQ(beside.At(x0 + 8, (480 - 10) / 2), WHITE);
  EXPECT_EQ(beside.At(x0 + 8 + 11, (480 - 10) / 2 + 9), WHITE);
}

TEST_F(Dialogs, DialogWithImageLinesAndIcon) {
  struct Case {
    const char* name;
    const FONT_DEF* font;
    U16 lines;
    bool answer;
    ICON* icon;
    // mh is the expected message-area height, t its top inset, lh the line height of the face and
    // gap the space between lines.
    int mh, t, lh, gap;
  };
  const Case cases[] = {
      {"large face, two lines, answer", myriad_pro_bold_size17_font_def_ptr, 2, true, &kIcon, 57 + 51 + 47,
       14, 23, 11},
      {"small face, one line, answer", myriad_pro_size14_font_def_ptr, 1, true, nullptr, 80, 16, 19, 8},
      {"small face, one line, no answer", myriad_pro_size14_font_def_ptr, 1, false, nullptr, 112, 44, 19, 8},
      {"large face, two lines, no answer", myriad_pro_bold_size17_font_def_ptr, 2, false, &kIcon, 112 + 47,
       21, 23, 11},
      {"small face, four lines, no answer", myriad_pro_size14_font_def_ptr, 4, false, nullptr,
       3 * 8 + 4 * 19 + 60, 30, 19, 8},
  };
  const std::string text = std::string("Sonar") + '\0';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every line but the first is indented, so the case shows how an indent shifts the text.
    std::vector<LINEOFTEXT> lines(c.lines, Line(text, c.font, true));
    lines[0].bIndent = FALSE;
    UiCanvas got(800, 480, BG), want(800, 480, BG);
    U_DIALOG_vDrawGenericDialogWithImage(&got.bmp, nullptr, lines.data(), 300, F(c.font), nullptr, "OK",
                                         JUSTIFICATION_LEFT, JUSTIFICATION_BOTTOM, FALSE,
                                         c.answer ? TRUE : FALSE, c.lines, FALSE, 0, c.icon);
    // The box is mh + 16 high, sits on the screen's foot and is centred at (800 - 300) / 2 = 250.
    const int bh = c.mh + 16, x0 = 250, y0 = 0;
    POINT anchor = {x0, y0};
    U_DIALOG_vDrawBorderAndTitle(&want.bmp, &anchor, nullptr, JUSTIFICATION_CENTER, 300, bh, c.mh, FALSE);
    for (int i = 0; i < c.lines; i++) {
      // Line i sits at mh - t + 8, less i gaps and i + 1 line heights; for example, the small face
      // with one line and an answer gives 80 - 16 + 8 - 19 = 53. An indented line looks like the
      // same text after three spaces.
      Text(want, x0 + 47, y0 + c.mh - c.t + 8 - i * c.gap - (i + 1) * c.lh, c.font, i ? "   Sonar" : "Sonar");
    }
    // The icon is centred across the 300 width, at 59 up with an answer row and 44 up without one.
    if (c.icon) Icon(want, c.icon, x0 + (300 - 12) / 2, y0 + (c.answer ? 59 : 44));
    if (c.answer) {
      Icon(want, kArrowRight, x0 + 300 - int(G_ICON_u32GetWidth(kArrowRight)) - 10, y0 + 7);
      // The answer's text is drawn in the language's bold 17 face, whatever face the lines use.
      Text(want, x0 + 300 - TextWidth(Bold17(), "OK") - 42, y0 + 15, Bold17(), "OK");
    }
    EXPECT_TRUE(got.SameAs(want));
  }
}

TEST_F(Dialogs, FixedImageDialogWidensForLongTexts) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  // A single word at least 230 pixels wide, used three times to make long lines.
  const std::string w12 = Words(1);
  struct Case {
    const char* name;
    std::vector<const char*> texts;
    int width;
  };
  const Case cases[] = {
      {"two lines", {"Update the software", "now?"}, 420},
      {"three lines", {w12.c_str(), w12.c_str(), w12.c_str()}, 620},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiCanvas got(800, 480, BG);
    std::vector<const char*> texts = c.texts;
    U_DIALOG_vDrawDialogWithFixedImage(&got.bmp, "Update", texts.data(), U32(texts.size()), F(f), "No", "Yes",
                                       JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0,
                                       &kIcon);
    EXPECT_EQ(Drawn(got).Width(), c.width);
  }
  // More than three lines: the small face draws them, re-wrapped 200 wider.
  const char* four[] = {"One", "Two", "Three", "Four"};
  UiCanvas got(800, 480, BG), want(800, 480, BG);
  // Four texts and no icon: the expected picture is a 620-wide image dialog in the small face, 200
  // wider than 420.
  U_DIALOG_vDrawDialogWithFixedImage(&got.bmp, nullptr, four, 4, F(f), nullptr, nullptr, JUSTIFICATION_LEFT,
                                     JUSTIFICATION_CENTER, FALSE, FALSE, FALSE, 0, nullptr);
  const FONT_DEF* small = myriad_pro_size14_font_def_ptr;
  const std::string z[] = {std::string("One") + '\0', std::string("Two") + '\0', std::string("Three") + '\0',
                           std::string("Four") + '\0'};
  std::array<LINEOFTEXT, 4> lines = {Line(z[0], small), Line(z[1], small), Line(z[2], small),
                                     Line(z[3], small)};
  U_DIALOG_vDrawGenericDialogWithImage(&want.bmp, nullptr, lines.data(), 620, F(small), nullptr, nullptr,
                                       JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, FALSE, FALSE, 4, FALSE, 0,
                                       nullptr);
  EXPECT_TRUE(got.SameAs(want));
}

// ---------------------------------------------------------------------------
// The text-message pop-up

TEST_F(Dialogs, TextMessagePopupIsAGenericDialogWithItsIcons) {
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_KOREAN)}) {
    Language(lang);
    const FONT_DEF* f = Bold17();
    const std::string body = T("See you at the ramp");
    // Nine lines, of which the pop-up is expected to show six.
    std::vector<LINEOFTEXT> lines(9, Line(body, f));
    struct Case {
      U32 arrows, messages;
      U8 attachment;
      const ICON* footer;
    };
    for (const Case& c : {Case{0, 1, 0, nullptr}, Case{1, 3, 1, kFooterUp}, Case{2, 2, 0, kFooterDown},
                          Case{3, 5, 1, kFooterBoth}, Case{7, 1, 0, nullptr}}) {
      SCOPED_TRACE(testing::Message() << "language " << lang << " arrows " << c.arrows);
      const std::string title = T("Anna");
      UiCanvas got(800, 480, BG), want(800, 480, BG);
      U_DIALOG_vDrawTextMsgPopup(&got.bmp, Z(title), lines.data(), 9, F(f), c.arrows, c.messages,
                                 c.attachment);
      // Six of the nine lines; "Close", and "(n) More" for the others.
      std::string sCount(1, '(');
      // The count shown is the other messages: with 3 messages the text reads "(2) " followed by
      // the language's More.
      sCount += std::to_string(c.messages - 1);
      sCount += ") ";
      const std::string more = T(sCount);
      // Drops the end that T() added before the More text is appended; a two-byte end is then
      // added, which ends either kind of text.
      std::string moreText = more.substr(0, more.size() - (lang >= FIRST_WIDE_LANGUAGE ? 2 : 1));
      // More and Close are indexed by the language number.
      const char* pMore = More[lang];
      moreText += std::string(pMore, U_WSTRING_u32w_strlen(pMore, FALSE));
      moreText += std::string(2, '\0');
      // The expected dialog is 420 wide with six lines. Close is always the first answer; the More
      // answer appears only with two or more messages.
      U_DIALOG_vDrawGenericDialog(&want.bmp, Z(title), lines.data(), 420, F(f), Close[lang],
                                  c.messages >= 2 ? moreText.c_str() : nullptr, JUSTIFICATION_CENTER,
                                  JUSTIFICATION_CENTER, TRUE, c.messages >= 2 ? TRUE : FALSE, 6, FALSE, 0, 0,
                                  0);
      // The box is 34 * 6 + 40 + 16 + 39 = 299 high; it is centred at x (800 - 420) / 2 = 190 and
      // y (480 - 299) / 2 = 90.
      const int bh = 34 * 6 + 40 + 16 + 39, x0 = 190, y0 = (480 - bh) / 2;
      // The message icon, or the attachment icon when the flag is set, sits 17 in and 37 below the
      // box's top.
      Icon(want, c.attachment ? kMessageAttachment : kMessage, x0 + 17, y0 + bh - 37);
      // Arrow values 1 to 3 draw a slot-35 rule from 16 to 404 at 69 up and centre the footer icon
      // at 45 up; 0 and 7 draw neither.
      if (c.arrows >= 1 && c.arrows <= 3) {
        const POINT a = {x0 + 16, y0 + 69}, b = {x0 + 404, y0 + 69};
        G_LINE_vDraw(&want.bmp, Slot(35), &a, &b);
        Icon(want, c.footer, x0 + (420 - int(G_ICON_u32GetWidth(c.footer))) / 2, y0 + 45);
      }
      EXPECT_TRUE(got.SameAs(want));
    }
  }
}

TEST_F(Dialogs, TextMessagePopupCutsALongTitleAtWholeCharacters) {
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_JAPANESE)}) {
    Language(lang);
    const bool wide = lang >= FIRST_WIDE_LANGUAGE;
    const std::string title = T("Fishing club of the northern lakes");
    // The title must be wider than 210 in the bold 19 face for the cut to happen.
    ASSERT_GT(TextWidth(Bold19(), title), 210);
    // 17 bytes: 17 characters narrow, 8 whole characters wide.
    const std::string cut =
        T(std::string("Fishing club of the northern lakes").substr(0, wide ? 8 : 17) + "...");
    const std::string hi = T("Hi");
    LINEOFTEXT line = Line(hi, Bold17());
    UiCanvas got(800, 480, BG), want(800, 480, BG);
    U_DIALOG_vDrawTextMsgPopup(&got.bmp, Z(title), &line, 1, F(Bold17()), 0, 1, 0);
    // The long title must look exactly like the pop-up drawn with the title already cut.
    U_DIALOG_vDrawTextMsgPopup(&want.bmp, Z(cut), &line, 1, F(Bold17()), 0, 1, 0);
    EXPECT_TRUE(got.SameAs(want)) << "language " << lang;
  }
}

// ---------------------------------------------------------------------------
// Dialogs inside a pane

TEST_F(Dialogs, LocalDialogStaysInsideItsPane) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  // The loop stops before a further "n" would pass 381, so the text is the widest run of n within
  // 381.
  std::string wide381;  // a text 381 pixels wide at most, close to it
  while (TextWidth(f, wide381 + "n") <= 381) wide381 += "n";
  const int tw = TextWidth(f, wide381);
  struct Case {
    const char* name;
    S32 left, right;
    bool title;
    U32 widthOverride;
    int x0, width;  // the drawn width, clipped at the screen's edge
  };
  // A titled box is 320 wide and centred in its pane, 403 + 38 in the right one. A wide text is
  // kept so its right edge is at most 764, and in the left pane starts at 35. A right bound beyond
  // 800 acts as 800. An override of 500 starts at 407 and is clipped at the screen edge, leaving
  // 393.
  const Case cases[] = {
      {"titled in the right pane", 403, 800, true, 0, 403 + (397 - 320) / 2, 320},
      {"wide text in the right pane: kept clear of the edge", 403, 800, false, 0, int(764.84375 - (tw + 94)),
       tw + 94},
      {"wide text in the left pane: kept clear of the edge", 0, 397, false, 0, 35, tw + 94},
      {"titled in the left pane", 0, 397, true, 0, (397 - 320) / 2, 320},
      {"right edge beyond the screen means the screen's", 403, 900, true, 0, 403 + (397 - 320) / 2, 320},
      {"width override", 403, 800, true, 300, 403 + (397 - 300) / 2, 300},
      {"width override wider than the pane", 403, 800, true, 500, 407, 800 - 407},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiCanvas got(800, 480, BG);
    // The overridden frames hold contents laid out for the dialog's own
    // width: these carry no answers, whose arrows stand by that width.
    const BOOLEAN answers = c.widthOverride == 0 ? TRUE : FALSE;
    U_DIALOG_vDrawLocalDialogWithConfirm(&got.bmp, c.title ? "Mark" : nullptr, wide381.c_str(), F(f), "No",
                                         "Yes", JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, answers, answers,
                                         FALSE, c.widthOverride, c.left, c.right, nullptr, nullptr, nullptr);
    const Extent e = Drawn(got);
    EXPECT_EQ(e.left, c.x0);
    EXPECT_EQ(e.Width(), c.width);
    // In the right pane the screen's last column bounds the box; in the left pane it must end by
    // 764.
    EXPECT_LE(e.right, c.left > 0 ? 799 : 764);
    if (c.left == 0) {
      EXPECT_GE(e.left, 35);
    } else if (c.widthOverride == 0) {
      EXPECT_LE(e.right, 764);
    }
  }
}

TEST_F(Dialogs, LocalDialogIconsAndStatement) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  // No text: a statement icon takes two lines' room; answer icons add a row.
  UiCanvas got(800, 480, BG), want(800, 480, BG);
  // No text, both answers and three icons: one for the statement and one beside each answer.
  U_DIALOG_vDrawLocalDialogWithConfirm(&got.bmp, nullptr, nullptr, F(f), "Off", "On", JUSTIFICATION_LEFT,
                                       JUSTIFICATION_BOTTOM, TRUE, TRUE, FALSE, 0, 0, 800, &kIcon, &kIcon,
                                       &kIcon);
  // W 94, n 2, answers with both icons: mh = 34 * 2 + 40 + 34 = 142, box 158.
  const int x0 = 353, y0 = 0, W = 94, mh = 142;
  POINT anchor = {x0, y0};
  U_DIALOG_vDrawBorderAndTitle(&want.bmp, &anchor, nullptr, JUSTIFICATION_CENTER, W, mh + 16, mh, FALSE);
  Icon(want, kArrowLeft, x0 + 10, y0 + 7);
  // Each answer icon sits 13 up. The left icon is 42 in, with its text pushed right by the icon's
  // 12; the right icon sits 27 short of the arrow, and its text ends 17 further left than usual.
  Icon(want, &kIcon, x0 + 42, y0 + 13);
  Text(want, x0 + 42 + 12, y0 + 15, f, "Off");
  const int aw = int(G_ICON_u32GetWidth(kArrowRight));
  Icon(want, kArrowRight, x0 + W - aw - 10, y0 + 7);
  Icon(want, &kIcon, x0 + W - aw - 12 - 15, y0 + 13);
  Text(want, x0 + W - TextWidth(f, "On") - 42 - 17, y0 + 15, f, "On");
  // The statement icon: its free room halved is negative here, so 0.
  Icon(want, &kIcon, x0 + 47, y0 + mh - 14 + 8 - 10);
  EXPECT_TRUE(got.SameAs(want));
}

TEST_F(Dialogs, TwoSentenceLocalDialogAppendsTheSecondText) {
  const FONT_DEF* f = myriad_pro_bold_size17_font_def_ptr;
  UiCanvas got(800, 480, BG), want(800, 480, BG);
  // Only the pane's left edge, 403, is given.
  U_DIALOG_vDraw2SentenceLocalDialogWithConfirm(&got.bmp, "Route", "Start here", "Reverse", F(f), "No", "Yes",
                                                JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE,
                                                0, 403);
  // Two lines with answers: mh 108, box 124 + 39; W 320 in the pane 403-800.
  const int x0 = 403 + (397 - 320) / 2, mh = 108, bh = mh + 16 + 39, y0 = (480 - bh) / 2;
  POINT anchor = {x0, y0};
  U_DIALOG_vDrawBorderAndTitle(&want.bmp, &anchor, reinterpret_cast<BYTE*>(const_cast<char*>("Route")),
                               JUSTIFICATION_CENTER, 320, bh, mh, FALSE);
  // The first text at mh - 29 = 79 up, and the second a line of 34 below it at 45.
  Text(want, x0 + 47, y0 + mh - 14 - 15, f, "Start here");
  Text(want, x0 + 47, y0 + mh - 14 - 15 - 34, f, "Reverse");
  Icon(want, kArrowLeft, x0 + 10, y0 + 7);
  Text(want, x0 + 42, y0 + 15, f, "No");
  Icon(want, kArrowRight, x0 + 320 - int(G_ICON_u32GetWidth(kArrowRight)) - 10, y0 + 7);
  Text(want, x0 + 320 - TextWidth(f, "Yes") - 42, y0 + 15, f, "Yes");
  EXPECT_TRUE(got.SameAs(want));
}

// ---------------------------------------------------------------------------
// Banners

TEST_F(Dialogs, AlarmBannerHangsBelowTheReadoutsAbove) {
  struct Case {
    const char* name;
    S32 view, split;
    bool cursorReadout;
    int margin;
  };
  // The margin is how far below the screen's top the banner must hang for each view, split and
  // cursor-readout setting.
  const Case cases[] = {
      {"chart view", CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false, 0},
      {"chart view with the cursor readout", CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, 56},
      {"bird's-eye view with the cursor readout", BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, 0},
      {"instrument view", CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false, 85},
      {"instrument view with the cursor readout", CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true,
       143},
      {"bird's-eye instrument view, its cursor pane", CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY,
       SPLIT_LEFT_WINDOW, true, 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.split, P_HIGHEST);
    // The cursor-readout flag is set explicitly in each case, since SetUp deleted the entry.
    H_DATABASE_bUpdateValueU32(DBID_ICAC, c.cursorReadout ? 1 : 0, P_HIGHEST);
    UiCanvas got(800, 480, BG);
    std::string text = "Shallow water";
    U_DIALOG_vDrawDialogAlarm(&got.bmp, text.data());
    const Extent e = Drawn(got);
    // One line: 34 high under the margin, across the whole width (no column).
    EXPECT_EQ(e.top, 479 - c.margin);
    // The banner is 35 rows, from 480 - margin - 35 up to 479 - margin; for example, with the
    // cursor readout in chart view it spans 389 to 423.
    EXPECT_EQ(e.bottom, 480 - c.margin - 34 - 1);
    EXPECT_EQ(e.left, 0);
    // The column stays off from SetUp, so the banner spans all 800 columns.
    EXPECT_EQ(e.right, 799);
  }
}

TEST_F(Dialogs, AlarmBannerPixels) {
  for (bool column : {false, true}) {
    Column(column);
    const int X = column ? 160 : 0, Wb = 800 - X;
    // Literal backslash-n breaks make exactly three lines.
    std::string text = "Battery\\n low\\n Shutting down";  // three lines
    UiCanvas got(800, 480, BG), want(800, 480, BG);
    U_DIALOG_vDrawDialogAlarm(&got.bmp, text.data());
    // Three lines: fill 110, banner 114, from y = 480 - 114 - 1.
    const int f = 110, H = 114, y = 480 - H - 1;
    auto fill = [&](U32 slot, int x0, int y0, int w, int h) {
      const POINT p = {x0, y0};
      G_BOX_vDrawFilled(&want.bmp, Slot(slot), &p, w, h);
    };
    // Built from the foot up: a slot-32 row at y, the slot-241 fill inset 2 and 3 up, slot-240
    // layers on the left and two rows on top, and slot-242 layers on the bottom and right. The top
    // row lands at y + 114 = 479.
    fill(32, X, y, Wb, 1);
    fill(241, X + 2, y + 3, Wb - 4, f);
    fill(240, X, y + 1, 2, H);
    fill(240, X, y + f + 3, Wb, 2);
    fill(242, X + 1, y + 1, Wb, 1);
    fill(242, X + 2, y + 2, Wb - 1, 1);
    fill(242, X + Wb - 2, y + 2, 1, H - 3);
    fill(242, X + Wb - 1, y + 2, 1, H - 2);
    const FONT_DEF* b17 = myriad_pro_bold_size17_font_def_ptr;
    // The expected lines come from the dialog's own wrapping routine at Wb - 30, so the wrap
    // points cannot differ.
    const auto lines = Wrapped(text, b17, Wb - 30);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; i++) {
      // Each line is centred across Wb, the first at f - 28 = 82 above y, then 34 lower each, in
      // slot-32 colour.
      Text(want, X + (Wb - lines[i].second) / 2, y + f - 10 - 18 - 34 * i, b17, lines[i].first, Slot(32));
    }
    EXPECT_TRUE(got.SameAs(want)) << "column " << column;
  }
}

TEST_F(Dialogs, NotificationBannerOnTheBottomEdge) {
  for (bool column : {false, true}) {
    for (int lines : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "column " << column << " lines " << lines);
      Column(column);
      const int X = column ? 160 : 0, Wb = 800 - X;
      std::string text = lines == 1 ? std::string("Track saved") : std::string("Track\\n saved\\n to card");
      UiCanvas got(800, 480, BG), want(800, 480, BG);
      U_DIALOG_vDrawDialogGenericNotification(&got.bmp, text.data());
      // One line gives a 30-row fill in a 34-row banner; three lines give 110 in 114.
      const int f = lines == 1 ? 30 : 110, H = lines == 1 ? 34 : 114;
      auto fill = [&](U32 slot, int x0, int y0, int w, int h) {
        const POINT p = {x0, y0};
        G_BOX_vDrawFilled(&want.bmp, Slot(slot), &p, w, h);
      };
      // The banner stands on row 0, with its layers laid out from the foot.
      fill(236, X, 0, 2, H);
      fill(236, X, f + 2, Wb, 2);
      fill(32, X, H, Wb, 1);
      fill(237, X + 2, 2, Wb - 4, f);
      fill(238, X + 1, 0, Wb - 2, 1);
      fill(238, X + 2, 1, Wb - 2, 1);
      // These right-edge columns sit at 798 and 799 whether or not the column is on.
      fill(238, 798, 0, 1, f + 2);
      fill(238, 799, 0, 1, f + 3);
      const FONT_DEF* b17 = myriad_pro_bold_size17_font_def_ptr;
      const auto wrapped = Wrapped(text, b17, Wb - 30);
      ASSERT_EQ(int(wrapped.size()), lines);
      // One line is drawn at 8 up; three lines start at 34 * 3 - 23 = 79 and step down 34.
      const int first = lines == 1 ? 8 : 34 * 3 - 23;
      for (int i = 0; i < lines; i++) {
        Text(want, X + (Wb - wrapped[i].second) / 2, first - 34 * i, b17, wrapped[i].first);
      }
      EXPECT_TRUE(got.SameAs(want));
      // The banner's top row is H, so it rises no further than its own height.
      EXPECT_EQ(Drawn(got).top, H);
    }
  }
}

TEST_F(Dialogs, NotificationWithIconCutsItsTextToOneLine) {
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_ENGLISH_UNICODE)}) {
    Language(lang);
    const FONT_DEF* b17 = Bold17();
    // The room for text is the banner width less 51.
    const int Wb = 800, room = Wb - 51;
    // 80 characters, far wider than the banner.
    const std::string narrow(80, 'W');
    std::string text = T(narrow);
    // The cut the banner must show: whole characters narrower than the room,
    // the last three of them turned into "...".
    std::string expected;
    // n counts the longest prefix whose converted form fits the room; the expected cut keeps n - 3
    // letters and adds "...", so it stays within the same room.
    size_t n = 0;
    while (n < narrow.size() && TextWidth(b17, T(narrow.substr(0, n + 1))) <= room) n++;
    expected = T(narrow.substr(0, n - 3) + "...");
    // A call icon and a message icon must cut the text in the same way.
    for (INFO_ICON_TYPE icon : {ICON_INCOMING_PHONE_CALL, ICON_ATTACTMENT_MESSAGE}) {
      SCOPED_TRACE(testing::Message() << "language " << lang << " icon " << icon);
      UiCanvas got(800, 480, BG), want(800, 480, BG);
      U_DIALOG_vDrawDialogGenericNotificationWithIcon(&got.bmp, text.data(), icon);
      U_DIALOG_vDrawDialogGenericNotificationWithIcon(&want.bmp, expected.data(), icon);
      EXPECT_TRUE(got.SameAs(want));
      // Even the cut text gives the one-line banner, whose top row is 34.
      EXPECT_EQ(Drawn(got).top, 34);
    }
    // A text that fits stands whole: a call icon beside it, a message icon at the left.
    const std::string fits = T("Call from Anna");
    const int tw = TextWidth(b17, fits);
    struct Case {
      INFO_ICON_TYPE type;
      const ICON* icon;
      int iconX, textX;
    };
    // The fitting text is centred on the full 800: call icons end 5 left of it and the text moves
    // 5 right; message icons, and the out-of-range NUMBER_OF_ICONS, put the icon at 9 and the text
    // at 36.
    const int centred = (Wb - tw) / 2;
    for (const Case& c :
         {Case{ICON_INCOMING_PHONE_CALL, kIncomingCall, centred - int(G_ICON_u32GetWidth(kIncomingCall)) - 5,
               centred + 5},
          Case{ICON_MISSED_PHONE_CALL, kMissedCall, centred - int(G_ICON_u32GetWidth(kMissedCall)) - 5,
               centred + 5},
          Case{ICON_NORMAL_MESSAGE, kMessage, 9, 36}, Case{NUMBER_OF_ICONS, kMessage, 9, 36}}) {
      SCOPED_TRACE(testing::Message() << "icon " << c.type);
      UiCanvas got(800, 480, BG), want(800, 480, BG);
      std::string t = fits, empty = T("");
      U_DIALOG_vDrawDialogGenericNotificationWithIcon(&got.bmp, t.data(), c.type);
      // The one-line banner without text, then the icon and the text.
      U_DIALOG_vDrawDialogGenericNotification(&want.bmp, empty.data());
      // The icon's top edge is at row 27, whatever its height.
      Icon(want, c.icon, c.iconX, 27 - int(G_ICON_u32GetHeight(c.icon)));
      Text(want, c.textX, 8, b17, fits);
      EXPECT_TRUE(got.SameAs(want));
    }
  }
}

// The icon notification reads no further than its text, however short.
TEST_F(Dialogs, NotificationWithIconReadsOnlyItsText) {
  // In the big-digit view the column is 300 wide: 30 wide letters pass the room.
  H_DATABASE_bUpdateValueS32(DBID_CVEW, MEGA_DIGIT_VIEW_PRIORITY, P_HIGHEST);
  // In this view the x origin is 300, so the banner is 500 wide and its room is 449.
  ASSERT_EQ(T_INFO_u32XOrigin(), 300u);
  const std::string letters(30, 'W');
  // The thirty letters must pass the room, so the routine has to cut them.
  ASSERT_GT(TextWidth(myriad_pro_bold_size17_font_def_ptr, letters), 500 - 51);
  // The block holds the letters and a single zero byte only, so any read past that end runs off
  // the allocation.
  std::unique_ptr<char[]> text(new char[letters.size() + 1]);
  std::memcpy(text.get(), letters.c_str(), letters.size() + 1);
  UiCanvas got(800, 480, BG);
  U_DIALOG_vDrawDialogGenericNotificationWithIcon(&got.bmp, text.get(), ICON_MISSED_PHONE_CALL);
  // The banner starts at the 300 origin and keeps its one-line height.
  EXPECT_EQ(Drawn(got).left, 300);
  EXPECT_EQ(Drawn(got).top, 34);
}

// Banner and pane dialogs hold lines in 102-byte buffers: a text without
// breaks wraps into lines of up to 255 bytes, drawn cut.
TEST_F(Dialogs, BannersAndPaneDialogsTakeLongLines) {
  for (int lang : {int(LANGUAGE_ENGLISH), int(LANGUAGE_ENGLISH_UNICODE)}) {
    Language(lang);
    // Four hundred dots with no breaks, far more than any one line holds.
    std::string dots = T(std::string(400, '.'));
    UiCanvas a(800, 480, BG), b(800, 480, BG), c(800, 480, BG), d(800, 480, BG);
    U_DIALOG_vDrawDialogAlarm(&a.bmp, dots.data());
    U_DIALOG_vDrawDialogGenericNotification(&b.bmp, dots.data());
    U_DIALOG_vDrawLocalDialogWithConfirm(&c.bmp, nullptr, dots.c_str(), F(Bold17()), nullptr, nullptr,
                                         JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, FALSE, FALSE, FALSE, 0, 0,
                                         800, nullptr, nullptr, nullptr);
    const std::string title = T("Dots");
    U_DIALOG_vDrawDialogWithConfirm(&d.bmp, title.c_str(), dots.c_str(), F(Bold17()), nullptr, nullptr,
                                    JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, FALSE, FALSE, FALSE, 0);
    // The only check is that each canvas has something drawn on it besides BG.
    for (UiCanvas* p : {&a, &b, &c, &d}) EXPECT_GT(p->Inked(BG), 0);
  }
}

}  // namespace

}  // namespace test_u_dialog_box
