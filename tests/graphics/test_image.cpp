// 32-bit and 16-bit images: the record walk with its runs, the division and
// shift rules, whole-image and partial puts, the turned puts, the masked
// puts, and clipping at any anchor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "canvas.h"
#include "graphics/g_image.h"
#include "graphics/g_image32.h"
#include "graphics/g_image32_part.h"
#include "graphics/g_image32_rotate.h"
#include "graphics/icon_data.h"

namespace test_image {

namespace {

typedef std::vector<uint8_t> Records;

void Add(Records& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t a) {
  r.insert(r.end(), {red, green, blue, a});
}
void AddRun(Records& r, int count) { Add(r, 0x5A, uint8_t(count & 0xFF), uint8_t(count >> 8), 0); }

IMAGE32 Image(const Records& r, int w, int h) { return IMAGE32{r.data(), nullptr, w, h, ICON_PNG_IMAGE32}; }
ICON Icon(const Records& r, int w, int h) { return ICON{r.data(), nullptr, w, h, ICON_PNG_IMAGE32}; }

// A w x h image without runs whose pixel (x, y) is opaque with distinct colours.
Records Gradient(int w, int h, uint8_t alpha = 255) {
  Records r;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) Add(r, uint8_t(x * 8), uint8_t(y * 4 + 4), uint8_t(128 + x + y), alpha);
  return r;
}

COLOR Convert(uint8_t r, uint8_t g, uint8_t b) {
  return COLOR(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// An opaque pixel sampled on a grid point by the turned put: the sums carry
// 255 x 65536 for opacity and weight, shifted by 27 and 26.
COLOR ConvertTurned(int r, int g, int b) {
  return COLOR((((255 * r) >> 11) << 11) | (((255 * g) >> 10) << 5) | ((255 * b) >> 11));
}

TEST(Image32Put, RunRecordsRepeatThePreviousRecordWithinTheRow) {
  Records r;
  Add(r, 255, 0, 0, 255), AddRun(r, 3), Add(r, 0, 0, 0, 0), AddRun(r, 3),
      Add(r, 0, 255, 0, 255);                                                  // row 0: 9 pixels
  Add(r, 0, 0, 255, 255), AddRun(r, 300);                                      // row 1: cut at 9
  Add(r, 255, 255, 255, 255), AddRun(r, 1), Add(r, 0, 0, 0, 0), AddRun(r, 6);  // row 2
  Canvas c(12, 5, 0x1111);
  ICON icon = Icon(r, 9, 3);
  POINT at = {1, 1};
  G_IMAGE32_vPutOld(&c.bmp, &icon, &at);
  const COLOR rowsWant[3][9] = {
      {0xF800, 0xF800, 0xF800, 0xF800, 0x1111, 0x1111, 0x1111, 0x1111, 0x07E0},
      {0x001F, 0x001F, 0x001F, 0x001F, 0x001F, 0x001F, 0x001F, 0x001F, 0x001F},
      {0xFFFF, 0xFFFF, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111},
  };
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 9; x++) EXPECT_EQ(c.At(1 + x, 1 + y), rowsWant[y][x]) << x << "," << y;
  // A run at the very start repeats opaque black.
  Records start;
  AddRun(start, 2), Add(start, 255, 255, 255, 255);
  ICON s = Icon(start, 3, 1);
  c.Fill(0x1111);
  G_IMAGE32_vPutOld(&c.bmp, &s, &at);
  EXPECT_EQ(c.At(1, 1), 0x0000);
  EXPECT_EQ(c.At(2, 1), 0x0000);
  EXPECT_EQ(c.At(3, 1), 0xFFFF);
}

TEST(Image32Put, DivisionAndShiftRulesDifferByAtMostOneStep) {
  Records half;
  Add(half, 255, 255, 255, 128);
  ICON icon = Icon(half, 1, 1);
  IMAGE32 image = Image(half, 1, 1);
  POINT at = {0, 0};
  Canvas c(2, 2);
  // White at 128 over black: red (128 * 31) / 255 = 15 either way.
  G_IMAGE32_vPutOld(&c.bmp, &icon, &at);
  EXPECT_EQ(c.At(0, 0) >> 11, 15);
  c.Fill(0);
  G_IMAGE32_vPut(&c.bmp, &image, &at);
  EXPECT_EQ(c.At(0, 0) >> 11, 15);
  // Over white: 31 by division, 30 by shift.
  c.Fill(0xFFFF);
  G_IMAGE32_vPutOld(&c.bmp, &icon, &at);
  EXPECT_EQ(c.At(0, 0), 0xFFFF);
  c.Fill(0xFFFF);
  G_IMAGE32_vPut(&c.bmp, &image, &at);
  EXPECT_EQ(c.At(0, 0) >> 11, 30);
}

TEST(Image32Put, WholeImagePutNeedsTheWholeImageInsideTheClip) {
  Records r = Gradient(4, 3);
  IMAGE32 image = Image(r, 4, 3);
  ICON icon = Icon(r, 4, 3);
  Canvas c(10, 10), d(10, 10);
  c.SetClip(0, 0, 6, 9);
  d.SetClip(0, 0, 6, 9);
  POINT at = {4, 2};  // columns 4 .. 7: one beyond the clip
  G_IMAGE32_vPut(&c.bmp, &image, &at);
  EXPECT_TRUE(c.Drawn().empty());
  G_IMAGE32_vPutOld(&d.bmp, &icon, &at);
  EXPECT_EQ(d.Drawn().size(), 9u);
  at = {3, 2};
  G_IMAGE32_vPutBitmap(&c.bmp, &image, &at);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(c.At(3 + x, 2 + y), Convert(x * 8, y * 4 + 4, 128 + x + y));
}

TEST(Image32Put, HalvesAndLowerPartsDrawTheirBands) {
  Records r = Gradient(6, 6);
  IMAGE32 image = Image(r, 6, 6);
  POINT at = {1, 1};
  struct {
    U8 top, left;
    int x0, x1, y0, y1;
  } const cases[] = {
      {1, 1, 0, 3, 0, 3},
      {2, 2, 3, 5, 3, 5},
      {0, 1, 0, 3, 0, 5},
      {2, 0, 0, 5, 3, 5},
  };
  for (const auto& t : cases) {
    Canvas c(10, 10);
    G_IMAGE32_vPut_Half(&c.bmp, &image, &at, t.top, t.left);
    PixelSet want;
    for (int y = t.y0; y <= t.y1; y++)
      for (int x = t.x0; x <= t.x1; x++) want.insert({1 + x, 1 + y});
    EXPECT_EQ(c.Drawn(), want) << int(t.top) << " " << int(t.left);
  }
  Canvas c(10, 10);
  G_IMAGE32_PART_vPutNew(&c.bmp, &image, &at, 1.0f, 0.5f);
  PixelSet lower;
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 6; x++) lower.insert({1 + x, 1 + y});
  EXPECT_EQ(c.Drawn(), lower);
  c.Fill(0);
  G_IMAGE32_PART_vPutNew(&c.bmp, &image, &at, 7.0f, -1.0f);  // clamped: no rows
  EXPECT_TRUE(c.Drawn().empty());
}

TEST(Image16Put, RunsRepeatTheRowsLastColour) {
  const COLOR coded[] = {0x1234, 0xFFFF, 2, /* row 1 */ 0xFFFF, 1, 0x0F0F, 0x0001};
  IMAGE image = {coded, nullptr, 3, 2, 0};
  Canvas c(5, 4, 0x5555);
  POINT at = {1, 1};
  G_IMAGE_vPut(&c.bmp, &image, &at);
  EXPECT_EQ(c.At(1, 1), 0x1234);
  EXPECT_EQ(c.At(2, 1), 0x1234);
  EXPECT_EQ(c.At(3, 1), 0x1234);
  EXPECT_EQ(c.At(1, 2), 0x0000);  // a run at a row's start repeats black
  EXPECT_EQ(c.At(2, 2), 0x0F0F);
  EXPECT_EQ(c.At(3, 2), 0x0001);

  const COLOR plain[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  IMAGE flat = {plain, nullptr, 3, 3, 0};
  c.Fill(0);
  G_IMAGE_PART_vPut(&c.bmp, &flat, &at, 1.0f, 0.7f);  // two lower rows
  EXPECT_EQ(c.At(1, 1), 1);
  EXPECT_EQ(c.At(3, 2), 6);
  EXPECT_EQ(c.At(1, 3), 0);
  c.Fill(0);
  G_IMAGE_PART_vPut(&c.bmp, &flat, &at, 2.0f, 5.0f);  // clamped to the image
  EXPECT_EQ(c.At(3, 3), 9);
  c.Fill(0);
  G_IMAGE_PART_vPutNew(&c.bmp, &image, &at, 1.0f, 0.5f);
  EXPECT_EQ(c.Drawn(), PixelSet({{1, 1}, {2, 1}, {3, 1}}));
  c.Fill(0);
  G_IMAGE_PART_vPutNew(&c.bmp, &image, &at, 1.0f, 0.4f);  // fewer than one row
  EXPECT_TRUE(c.Drawn().empty());
}

// Long plain stretches are searched for run markers and copied a block at a
// time: a marker at any place in a block, in the last value or missing, in a
// row wholly inside the clip or cut by it, gives the pixels the rule says.
TEST(Image16Put, RunMarkersAnywhereInLongRows) {
  constexpr int kW = 75;
  for (int at = 0; at <= kW; at++) {
    // The row: plain values up to the marker, a run of 3, plain values to
    // the end; at == kW is a row without a marker.
    std::vector<COLOR> coded, want;
    for (int x = 0; x < std::min(at, kW); x++)
      coded.push_back(COLOR(0x0100 + x)), want.push_back(coded.back());
    if (at < kW) {
      const COLOR last = want.empty() ? 0 : want.back();
      coded.push_back(0xFFFF), coded.push_back(3);
      for (int k = 0; k < 3 && int(want.size()) < kW; k++) want.push_back(last);
      for (int x = int(want.size()); x < kW; x++)
        coded.push_back(COLOR(0x2000 + x)), want.push_back(coded.back());
    }
    IMAGE image = {coded.data(), nullptr, kW, 1, 0};
    for (PIXEL left : {0, 9}) {
      Canvas c(kW + 4, 3, 0x5555);
      c.SetClip(left, 0, kW + 3, 2);
      const POINT pos = {2, 1};
      G_IMAGE_vPut(&c.bmp, &image, &pos);
      for (int x = 0; x < kW; x++)
        ASSERT_EQ(c.At(2 + x, 1), 2 + x >= left ? want[size_t(x)] : 0x5555) << at << " " << left << " " << x;
      EXPECT_EQ(c.At(kW + 2, 1), 0x5555);
    }
  }
}

// A coded 16-bit image held in a buffer of exactly its length, so that
// AddressSanitizer reports a read past its end, with the pixels each row must
// show.
struct Coded16 {
  int w = 0;
  std::vector<COLOR> values;
  std::vector<std::vector<COLOR>> rows;

  // `at` plain values, then (when at < w) a marker with count `run`, cut at
  // the row's end, then plain values to the end.
  void AddRow(int at, int run) {
    std::vector<COLOR> want;
    const COLOR base = COLOR(0x0100 + 0x80 * rows.size());
    for (int x = 0; x < at && x < w; x++) values.push_back(COLOR(base + x)), want.push_back(values.back());
    if (at < w) {
      const COLOR last = want.empty() ? 0 : want.back();
      values.push_back(0xFFFF), values.push_back(COLOR(run));
      for (int k = 0; k < run && int(want.size()) < w; k++) want.push_back(last);
      for (int x = int(want.size()); x < w; x++)
        values.push_back(COLOR(base + x)), want.push_back(values.back());
    }
    rows.push_back(want);
  }
  std::unique_ptr<COLOR[]> Exact() const {
    auto p = std::make_unique<COLOR[]>(values.size());
    std::copy(values.begin(), values.end(), p.get());
    return p;
  }
};

// Plain stretches are searched and copied in blocks where the rows still to
// come prove the data goes on: a marker at every place of a block (a stretch
// ending at a block's end among them), rows shorter than a block, rows cut
// by the clip, and rows after the marker's row as short as a coding can be
// (two values each), so that the last row ends right at the data's end with
// nothing to spare.
TEST(Image16Put, MarkersAtEveryPlaceOfABlockAndTheDataEndingAtTheLastRow) {
  for (int w : {5, 15, 16, 17, 64, 75}) {
    for (int at = 0; at <= w; at++) {
      for (int nShortRows = 0; nShortRows <= 17; nShortRows++) {
        Coded16 image;
        image.w = w;
        for (int r = 0; r < 9; r++) image.AddRow(at, 3);  // a run of 3 inside the row
        image.AddRow(at, w - at);                         // a run to the row's end
        for (int r = 0; r < nShortRows; r++) image.AddRow(0, w);
        const auto data = image.Exact();
        const int h = int(image.rows.size());
        const IMAGE coded = {data.get(), nullptr, w, h, 0};
        struct Clip {
          PIXEL left, right;
        };
        for (const Clip clip : {Clip{0, w + 3}, Clip{2 + 9, w + 3}, Clip{0, 2 + w - 4}}) {
          Canvas c(w + 4, h + 2, 0x5555);
          c.SetClip(clip.left, 0, clip.right, h + 1);
          const POINT pos = {2, 1};
          G_IMAGE_vPut(&c.bmp, &coded, &pos);
          for (int r = 0; r < h; r++)
            for (int x = 0; x < w; x++) {
              const bool bIn = 2 + x >= clip.left && 2 + x <= clip.right;
              ASSERT_EQ(c.At(2 + x, 1 + r), bIn ? image.rows[size_t(r)][size_t(x)] : 0x5555)
                  << "w " << w << " at " << at << " short rows " << nShortRows << " clip " << clip.left
                  << ".." << clip.right << " row " << r << " x " << x;
            }
          ASSERT_EQ(c.ChangedOutsideClip(0x5555), 0u);
        }
      }
    }
  }
}

TEST(Image32Rotated, QuarterTurnAndGridPointSamples) {
  Records r = Gradient(10, 4);
  IMAGE32 image = Image(r, 10, 4);
  Canvas c(100, 100);
  POINT anchor = {50, 50}, centre = {0, 0};
  G_IMAGE32_vPutRotated(&c.bmp, &image, &anchor, &centre, M_PI / 2);
  // The bottom row runs up column 50 from y = 50; the image turned
  // counter-clockwise lies left of it.
  for (int u = 0; u < 10; u++) EXPECT_EQ(c.At(50, 50 + u), ConvertTurned(u * 8, 4, 128 + u)) << u;
  for (auto [x, y] : c.Drawn()) {
    EXPECT_LE(x, 50);
    EXPECT_GE(x, 46);
    EXPECT_GE(y, 50);
  }
  // Angle 0 about (0, 0): the lower-left pixel at the anchor.
  c.Fill(0);
  G_IMAGE32_vPutRotated(&c.bmp, &image, &anchor, &centre, 0);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 10; x++)
      EXPECT_EQ(c.At(50 + x, 50 + y), ConvertTurned(x * 8, y * 4 + 4, 128 + x + y));

  // An opaque pixel sampled on a grid point: shift keeps red 8 -> 0, division gives 1.
  Records one;
  Add(one, 8, 0, 0, 255);
  IMAGE32 im = Image(one, 1, 1);
  ICON ic = Icon(one, 1, 1);
  Canvas d(20, 20, 0x001F);
  POINT a = {5, 5};
  G_IMAGE32_vPutRotated(&d.bmp, &im, &a, &centre, 0);
  EXPECT_EQ(d.At(5, 5), 0x0000);
  G_IMAGE32_vPutRotatedOld(&d.bmp, &ic, &a, &centre, 0);
  EXPECT_EQ(d.At(5, 5), 0x0800);
  EXPECT_EQ(d.At(6, 5), 0x001F);  // weight at most 65536: untouched
  // Transparent samples leave the bitmap alone.
  Records clear;
  Add(clear, 255, 255, 255, 0);
  IMAGE32 ci = Image(clear, 1, 1);
  G_IMAGE32_vPutRotated(&d.bmp, &ci, &a, &centre, 0.3);
  EXPECT_EQ(d.At(5, 5), 0x0800);
}

TEST(Image32Rotated, OldPutStopsAtTheFixedScreenWidth) {
  Records r = Gradient(6, 2);
  IMAGE32 image = Image(r, 6, 2);
  ICON icon = Icon(r, 6, 2);
  Canvas c(820, 10), d(820, 10);
  POINT anchor = {797, 3}, centre = {0, 0};
  G_IMAGE32_vPutRotated(&c.bmp, &image, &anchor, &centre, 0);
  G_IMAGE32_vPutRotatedOld(&d.bmp, &icon, &anchor, &centre, 0);
  EXPECT_NE(c.At(801, 3), 0);
  EXPECT_EQ(d.At(801, 3), 0);
  EXPECT_NE(d.At(799, 3), 0);
}

TEST(Image32Masked, HalfPlaneAndSectorKeepTheirSide) {
  Records r = Gradient(20, 20);
  IMAGE32 image = Image(r, 20, 20);
  Canvas c(40, 40);
  POINT at = {0, 0}, centre = {10, 10};
  G_IMAGE32_PART_vPut(&c.bmp, &image, &at, &centre, 45);  // below y = x and left of x = 10
  for (auto [x, y] : c.Drawn()) {
    EXPECT_LT(x, 10);
    EXPECT_LT(y, x);
  }
  EXPECT_FALSE(c.Drawn().empty());
  c.Fill(0);
  G_IMAGE32_PART_vPut(&c.bmp, &image, &at, &centre, 225);  // at or above y = x, or left of x = 10
  for (auto [x, y] : c.Drawn()) EXPECT_TRUE(x <= 10 || y >= x) << x << "," << y;
  EXPECT_TRUE(c.Drawn().count({15, 17}));
  EXPECT_FALSE(c.Drawn().count({15, 12}));

  // The sector from 10 to 80 degrees about (10, 10) keeps the upper-right quarter's inside.
  Canvas s(30, 30);
  POINT arch = {10, 10};
  G_IMAGE32_vPutCondition(&s.bmp, &image, &at, 8, 10.0f, 80.0f, &arch, 1);
  PixelSet drawn = s.Drawn();
  for (auto [x, y] : drawn) {
    EXPECT_GT(x, 10);
    EXPECT_GT(y, 10);
  }
  EXPECT_TRUE(drawn.count({15, 15}));
  EXPECT_FALSE(drawn.count({19, 10}));  // below the start ray
  EXPECT_FALSE(drawn.count({11, 19}));  // above the end ray
  // Mirrored: direction -1 takes the same angles below the centre; a sector
  // across 0 degrees keeps both sides of the x axis.
  s.Fill(0);
  G_IMAGE32_vPutCondition(&s.bmp, &image, &at, 8, 10.0f, 80.0f, &arch, -1);
  EXPECT_TRUE(s.Drawn().count({15, 5}));
  EXPECT_FALSE(s.Drawn().count({15, 15}));
  s.Fill(0);
  G_IMAGE32_vPutCondition(&s.bmp, &image, &at, 8, 300.0f, 60.0f, &arch, 1);
  EXPECT_TRUE(s.Drawn().count({18, 12}));
  EXPECT_TRUE(s.Drawn().count({18, 8}));
  EXPECT_FALSE(s.Drawn().count({5, 10}));
}

// A decoded image draws what the blended put draws from the records: runs
// of opaque and of blended pixels, literal pixels, transparent gaps and runs
// cut at the row's end, at anchors inside, across every edge and outside,
// through a clip smaller than the bitmap.
TEST(Image32Prepared, DrawsThePixelsOfTheBlendedPut) {
  Records mixed;
  for (int row = 0; row < 9; row++) {
    Add(mixed, uint8_t(40 * row), 200, 7, 255), AddRun(mixed, 4);       // opaque run
    Add(mixed, 9, uint8_t(row * 20), 250, 255);                         // literal opaque
    Add(mixed, 250, 3, uint8_t(row * 25), 255);                         // a second, different
    Add(mixed, 0, 0, 0, 0), AddRun(mixed, 2);                           // transparent gap
    Add(mixed, 120, 60, 30, uint8_t(20 + row * 25)), AddRun(mixed, 3);  // blended run
    Add(mixed, 1, 2, 3, 1);                                             // barely there
    Add(mixed, 77, 88, 99, 255), AddRun(mixed, row == 4 ? 500 : 2);     // cut at the end on one row
  }
  // Rows reaching 70 pixels: an opaque run, a gap, a blended run.
  Records wide;
  for (int row = 0; row < 3; row++) {
    Add(wide, 10, uint8_t(20 * row), 30, 255), AddRun(wide, 39);
    Add(wide, 0, 0, 0, 0), AddRun(wide, 9);
    Add(wide, 120, 60, uint8_t(30 * row), 128), AddRun(wide, 19);
  }
  const Records blended = Gradient(6, 4, 130), opaque = Gradient(5, 3);
  const ICON icons[] = {Icon(mixed, 17, 9), Icon(blended, 6, 4), Icon(opaque, 5, 3), Icon(wide, 70, 3)};
  const PIXEL coords[] = {-30, -3, 0, 7, 21, 26, 50};
  for (const ICON& icon : icons) {
    G_IMAGE32_PREPARED prepared;
    G_IMAGE32_vPrepare(&icon, &prepared);
    for (PIXEL x : coords)
      for (PIXEL y : coords) {
        Canvas want(30, 24, 0x5AB3), got(30, 24, 0x5AB3);
        for (Canvas* c : {&want, &got}) {
          c->SetClip(2, 1, 26, 20);
          for (int i = 0; i < 30; i++) c->Set(i, i % 24, COLOR(0x1F * i + 0x800 * (i % 5)));
        }
        const POINT at = {x, y};
        G_IMAGE32_vPutOld(&want.bmp, &icon, &at);
        G_IMAGE32_vPutPrepared(&got.bmp, &prepared, &at);
        ASSERT_EQ(0, std::memcmp(want.Pixels(), got.Pixels(), want.Count() * sizeof(COLOR)))
            << icon.nWidth << " at " << x << "," << y;
      }
  }
  // The flasher's two dial backgrounds, over a busy picture, whole and clipped.
  for (const ICON* pIcon : {&Ice_Flasher_Full_Background, &Ice_Flasher_Half_Background}) {
    G_IMAGE32_PREPARED dial;
    G_IMAGE32_vPrepare(pIcon, &dial);
    for (PIXEL right : {799, 430}) {
      Canvas want(800, 480), got(800, 480);
      for (Canvas* c : {&want, &got}) {
        c->SetClip(0, 0, right, 479);
        for (size_t i = 0; i < c->Count(); i++) c->Pixels()[i] = COLOR(i * 2654435761u >> 7);
      }
      const POINT at = {0, 0};
      G_ICON_vPut(&want.bmp, pIcon, &at);
      G_IMAGE32_vPutPrepared(&got.bmp, &dial, &at);
      EXPECT_EQ(0, std::memcmp(want.Pixels(), got.Pixels(), want.Count() * sizeof(COLOR))) << right;
    }
  }

  // A row reaching at most 64 pixels is one blended span; in a longer one
  // neighbouring opaque pixels, literal or from runs, make one span.
  G_IMAGE32_PREPARED prepared;
  G_IMAGE32_vPrepare(&icons[0], &prepared);
  EXPECT_EQ(prepared.spans.size(), size_t(9));
  G_IMAGE32_vPrepare(&icons[3], &prepared);
  ASSERT_EQ(prepared.spans.size(), size_t(2 * 3));
  EXPECT_TRUE(prepared.spans[0].bOpaque);
  EXPECT_EQ(prepared.spans[0].u32Count, 40u);
  EXPECT_FALSE(prepared.spans[1].bOpaque);
  EXPECT_EQ(prepared.spans[1].s32Column, 50);
}

TEST(ImagePuts, AnyAnchorStaysInsideTheClip) {
  Records r = Gradient(7, 5, 200);
  // A very wide image made of runs: one pixel, then runs to the row's end.
  const int64_t kWide = 0x01000000;
  Records runs;
  for (int row = 0; row < 2; row++) {
    Add(runs, 10, 20, 30, row ? 100 : 255);
    for (int64_t p = 1; p < kWide; p += 65535) AddRun(runs, 65535);
  }
  IMAGE32 image = Image(r, 7, 5), wide = Image(runs, kWide, 2);
  ICON icon = Icon(r, 7, 5), wideIcon = Icon(runs, kWide, 2);
  const COLOR coded[] = {0x1234, 0xFFFF, 0xFFFE, 0x4321, 0xFFFF, 0xFFFE};
  IMAGE image16 = {coded, nullptr, 2 + 2 * 0xFFFE, 1, 0};  // the runs end the row exactly
  Canvas c(40, 30, 0x0841);
  c.SetClip(4, 3, 33, 25);
  const PIXEL coords[] = {INT32_MIN, INT32_MIN + 3, -6, 0, 2, 30, 36, INT32_MAX - 4, INT32_MAX};
  for (PIXEL x : coords)
    for (PIXEL y : coords) {
      POINT at = {x, y}, centre = {3, 2};
      G_IMAGE32_vPutOld(&c.bmp, &icon, &at);
      G_IMAGE32_vPutOld(&c.bmp, &wideIcon, &at);
      G_IMAGE32_vPut(&c.bmp, &image, &at);
      G_IMAGE32_vPut_Half(&c.bmp, &image, &at, 1, 2);
      G_IMAGE32_PART_vPutNew(&c.bmp, &wide, &at, 1.0f, 1.0f);
      G_IMAGE_vPut(&c.bmp, &image16, &at);
      G_IMAGE32_PART_vPut(&c.bmp, &image, &at, &centre, 30);
      for (double angle : {0.0, 0.7, -2.0, 1e9}) {
        G_IMAGE32_vPutRotated(&c.bmp, &image, &at, &centre, angle);
        G_IMAGE32_vPutRotatedOld(&c.bmp, &icon, &at, &centre, angle);
        G_IMAGE32_vPutRotated(&c.bmp, &image, &centre, &at, angle);
      }
      ASSERT_EQ(c.ChangedOutsideClip(0x0841), 0u) << x << "," << y;
    }
  // The sector put is bounded by the screen and the buffer, not the clip.
  Canvas small(50, 40);
  for (PIXEL x : coords)
    for (PIXEL y : coords) {
      POINT at = {x, y}, arch = {x, y};
      G_IMAGE32_vPutCondition(&small.bmp, &image, &at, 30, 0.0f, 270.0f, &arch, -1);
      G_IMAGE32_vPutCondition(&small.bmp, &wide, &at, 0xFFFFFFFFu, 300.0f, 10.0f, &arch, 1);
      G_IMAGE32_vPutCondition(&small.bmp, &image, &at, 5, 1e30f, -7.0f, &arch, 1);
    }
}

}  // namespace

}  // namespace test_image
