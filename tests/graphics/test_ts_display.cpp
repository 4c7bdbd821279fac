// The software 3-D renderer: matrix stacks, clearing, projection, textured
// quadrilaterals and line strips cut to their target and texture, and the
// terrain texture builders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/tsDisplay.h"
#include "kernel/l_utils.h"

namespace test_ts_display {

namespace {

constexpr u16 kGuard = 0xBEEF;

// A renderer over a back buffer with guard pixels on both sides.
struct Scene {
  static constexpr size_t kPad = 64;
  i32 w, h;
  std::vector<u16> front, back;
  tsDisplay d;
  Scene(i32 width, i32 height) : w(width), h(height), front(width * height + 2 * kPad, kGuard), back(front) {
    L_UTILS_vInitKernel();  // the vertex buffers come from the message heap
    tsDisplay_Init(&d, w, h, front.data() + kPad, back.data() + kPad, nullptr);
    std::fill(back.begin() + kPad, back.end() - kPad, 0);
  }
  ~Scene() { tsDisplay_Release(&d); }
  u16 at(i32 x, i32 y) const { return back[kPad + (size_t)y * w + x]; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kPad; i++)
      if (back[i] != kGuard || back[back.size() - 1 - i] != kGuard) return false;
    return true;
  }
  int Count(u16 v) const { return (int)std::count(back.begin() + kPad, back.end() - kPad, v); }
  // Combine = identity: clip coordinates are the vertex coordinates.
  void Identity() {
    tsDisplay_MatrixMode(&d, TS_MODELVIEW);
    tsDisplay_LoadIdentity(&d);
    tsDisplay_MatrixMode(&d, TS_PROJECTION);
    tsDisplay_LoadIdentity(&d);
    tsDisplay_CombineMatrices(&d);
  }
};

// A texture whose texel holds its own coordinates halved: x / 2 | (y / 2) << 8.
std::vector<u16> CoordinateTexture() {
  std::vector<u16> t(512 * 512);
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) t[tsDisplay_TexelIndex(x, y)] = (u16)((x / 2) | ((y / 2) << 8));
  return t;
}

TEST(TsDisplay, MatrixStacksReportOverflowAndUnderflow) {
  Scene s(8, 8);
  for (i32 mode : {TS_MODELVIEW, TS_PROJECTION}) {
    tsDisplay_MatrixMode(&s.d, mode);
    s.d.Error = TS_OK;
    for (int i = 0; i < 14; i++) tsDisplay_PushMatrix(&s.d);
    EXPECT_EQ(s.d.Error, TS_OK);
    tsDisplay_PushMatrix(&s.d);
    EXPECT_EQ(s.d.Error, mode == TS_MODELVIEW ? TS_ERR_MVStackOverflow : TS_ERR_ProjStackOverflow);
    EXPECT_EQ(mode == TS_MODELVIEW ? s.d.MVStackPtr : s.d.ProjStackPtr, 14);
    for (int i = 0; i < 14; i++) tsDisplay_PopMatrix(&s.d);
    s.d.Error = TS_OK;
    tsDisplay_PopMatrix(&s.d);
    EXPECT_EQ(s.d.Error, mode == TS_MODELVIEW ? TS_ERR_MVStackUnderflow : TS_ERR_ProjStackUnderflow);
  }
  // Push copies the top; translation applies to the new top only.
  tsDisplay_MatrixMode(&s.d, TS_MODELVIEW);
  tsDisplay_LoadIdentity(&s.d);
  tsDisplay_PushMatrix(&s.d);
  tsDisplay_Translatex(&s.d, 3 << 16, 0, 0);
  EXPECT_EQ(s.d.ModelView[1].m[3][0], 3 << 16);
  EXPECT_EQ(s.d.ModelView[1].m[0][0], 0x10000);
  tsDisplay_PopMatrix(&s.d);
  EXPECT_EQ(s.d.ModelView[0].m[3][0], 0);
  tsDisplay_MatrixMode(&s.d, TS_TEXTURE);  // no stack: nothing happens
  tsDisplay_PushMatrix(&s.d);
  tsDisplay_LoadIdentity(&s.d);
  EXPECT_EQ(s.d.MVStackPtr, 0);
  EXPECT_EQ(s.d.ProjStackPtr, 0);
}

TEST(TsDisplay, ClearFillsExactlyTheRenderSurface) {
  Scene flat(7, 5);
  tsDisplay_ClearColorx(&flat.d, 0xF800, 0);
  EXPECT_EQ(flat.Count(0xF800), 35);
  EXPECT_TRUE(flat.GuardsIntact());
  Scene full(7, 5);  // an odd pixel count
  full.d.RenderMode = tsRM_FULL;
  tsDisplay_ClearColorx(&full.d, 0x1234, 0x56);
  EXPECT_EQ(full.Count(0x1234), 18);
  EXPECT_EQ(full.Count(0x0056), 17);
  EXPECT_TRUE(full.GuardsIntact());
}

TEST(TsDisplay, ProjectionAndClipChecks) {
  Scene s(100, 100);
  i32 sx = -1, sy = -1;
  EXPECT_EQ(tsDisplay_ProjectPoint(&s.d, 1 << 16, 1 << 16, 1 << 16, &sx, &sy), 0);  // Combine is zero: w = 0
  EXPECT_EQ(tsDisplay_ClipCheck(&s.d, 0, 0, 0, 0), 0);
  s.Identity();
  EXPECT_EQ(tsDisplay_ProjectPoint(&s.d, 0x8000, -0x8000, 0, &sx, &sy), 1);
  EXPECT_EQ(sx, 75);
  EXPECT_EQ(sy, 25);
  EXPECT_EQ(tsDisplay_ProjectPoint(&s.d, 5 << 16, 0, 0, &sx, &sy), 1);  // clamped to x = w
  EXPECT_EQ(sx, 100);
  EXPECT_EQ(tsDisplay_ClipCheck(&s.d, 2 << 16, 0, 0, TS_CLIP_XHIGH), 0);
  EXPECT_EQ(tsDisplay_ClipCheck(&s.d, 2 << 16, 0, 0, TS_CLIP_XLOW | TS_CLIP_YHIGH), 1);
}

TEST(TsDisplay, CalcZAndCalcXSolveForTheScreenRowAndColumn) {
  Scene s(100, 100);
  // W = z for the point (x, y, -z): a perspective division by z.
  tsMatrix c;
  tsMatrix_Identity(&c);
  c.m[2][3] = -0x10000;
  c.m[3][3] = 0;
  s.d.Combine = c;
  i32 z = 0, x = 0;
  tsDisplay_CalcZ(&s.d, 75, 0, 2 << 16, &z);  // y / z = 0.5 at row 75
  EXPECT_EQ(z, 4 << 16);
  tsDisplay_CalcX(&s.d, 60, &x, 0, 4 << 16);  // x / z = 0.2 at column 60
  EXPECT_NEAR(x, 0.8 * 65536, 1.0);
  tsMatrix_Identity(&s.d.Combine);  // y / w does not depend on z: no solution
  tsDisplay_CalcZ(&s.d, 75, 0, 2 << 16, &z);
  EXPECT_EQ(std::abs(z), 1);
}

struct Vertex {
  i32 x, y, z;  // 11 fractional bits
};
constexpr i32 kOne11 = 1 << 11;

void Quad(Scene& s, const Vertex (&v)[4], const i32 (&uv)[8]) {
  s.d.RenderMode = tsRM_FULL;
  tsDisplay_VertexPointer(&s.d, 3, 0, sizeof(Vertex), v);
  tsDisplay_TexCoordPointer(&s.d, 2, 0, 0, uv);
  tsDisplay_ProcessVertices(&s.d, 0, 4);
  const i32 idx[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(&s.d, 4, idx);
}

// A full-screen quad at w = 1 (z = -1 so that the renderer's (x, y, -z)
// has z = 1 >= 0 ... and within w).
const Vertex kFull[4] = {{-kOne11, -kOne11, -kOne11 / 2},
                         {kOne11, -kOne11, -kOne11 / 2},
                         {kOne11, kOne11, -kOne11 / 2},
                         {-kOne11, kOne11, -kOne11 / 2}};
const i32 kFullUV[8] = {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0};

TEST(TsDisplay, TexturedQuadMapsTheTextureAcrossTheScreen) {
  Scene s(64, 48);
  s.Identity();
  const std::vector<u16> tex = CoordinateTexture();
  tsDisplay_BindTexture(&s.d, 3, tex.data());
  Quad(s, kFull, kFullUV);
  EXPECT_EQ(s.d.Error, TS_OK);
  for (i32 y = 1; y < 47; y += 5) {
    for (i32 x = 1; x < 63; x += 7) {
      const u16 t = s.at(x, y);
      // Screen column x shows texel column about x * 512 / 64; rows likewise.
      EXPECT_NEAR((t & 0xFF) * 2, x * 8, 10) << x << "," << y;
      EXPECT_NEAR((t >> 8) * 2, y * 512 / 48, 14) << x << "," << y;
    }
  }
  EXPECT_TRUE(s.GuardsIntact());
}

TEST(TsDisplay, TexturedDrawingNeedsATexture) {
  Scene s(16, 16);
  s.Identity();
  Quad(s, kFull, kFullUV);
  EXPECT_EQ(s.d.Error, TS_ERR_NoAvailableTextures);
  EXPECT_EQ(s.Count(0), 256);
  s.d.Error = TS_OK;
  tsDisplay_BindTexture(&s.d, 128, nullptr);
  EXPECT_EQ(s.d.Error, TS_ERR_NoAvailableTextures);
}

TEST(TsDisplay, QuadWhollyOutsideOnePlaneIsSkipped) {
  Scene s(16, 16);
  s.Identity();
  const std::vector<u16> tex(512 * 512, 0x07E0);
  tsDisplay_BindTexture(&s.d, 0, tex.data());
  const Vertex left[4] = {{-4 * kOne11, 0, -kOne11 / 2},
                          {-3 * kOne11, 0, -kOne11 / 2},
                          {-3 * kOne11, kOne11, -kOne11 / 2},
                          {-4 * kOne11, kOne11, -kOne11 / 2}};
  Quad(s, left, kFullUV);
  EXPECT_EQ(s.Count(0), 256);
}

TEST(TsDisplay, PartlyVisibleQuadsAreCutToTheTargetAndTexture) {
  // Taller than the 480 scan rows, a quad overhanging every edge, texture
  // coordinates far outside the texture: nothing lands outside.
  Scene s(40, 600);
  s.Identity();
  std::vector<u16> tex(512 * 512, 0x001F);
  tsDisplay_BindTexture(&s.d, 0, tex.data());
  const Vertex big[4] = {{-3 * kOne11, -3 * kOne11, -kOne11 / 2},
                         {3 * kOne11, -3 * kOne11, -kOne11 / 2},
                         {3 * kOne11, 3 * kOne11, -kOne11 / 2},
                         {-3 * kOne11, 3 * kOne11, -kOne11 / 2}};
  const i32 wild[8] = {-0x40000, 0x7FFFFFF, 0x50000, -0x30000, 0x7FFFFFF, 0, -5, 0x20000};
  Quad(s, big, wild);
  EXPECT_TRUE(s.GuardsIntact());
  EXPECT_EQ(s.at(39, 0), 0x001F);  // the last column is drawn ...
  EXPECT_EQ(s.at(0, 479), 0x001F);
  EXPECT_EQ(s.at(0, 480), 0);  // ... rows past the scan table are not
  EXPECT_EQ(s.Count(0x001F), 40 * 480);
}

TEST(TsDisplay, ExtremeTextureCoordinatesAndDepthsStayDefined) {
  // One corner close to the eye (w tiny), one far (w large), texture
  // coordinates at the ends of 32 bits: no overflow, nothing outside.
  Scene s(48, 40);
  s.Identity();
  std::vector<u16> tex(512 * 512, 0x7BEF);
  tsDisplay_BindTexture(&s.d, 0, tex.data());
  s.d.RenderMode = tsRM_FULL;
  s.d.Combine.m[3][3] = 0;  // w = the vertex's third value ...
  s.d.Combine.m[2][3] = -0x10000;
  s.d.Combine.m[2][2] = 0;  // ... and z = 0, inside the near plane
  const Vertex v[4] = {{-1, -1, 1}, {1 << 20, -(1 << 20), 1 << 20}, {1 << 20, 1 << 20, 1 << 20}, {-1, 1, 1}};
  const i32 uv[8] = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  tsDisplay_VertexPointer(&s.d, 3, 0, sizeof(Vertex), v);
  tsDisplay_TexCoordPointer(&s.d, 2, 0, 0, uv);
  tsDisplay_ProcessVertices(&s.d, 0, 4);
  const i32 idx[4] = {0, 1, 2, 3};
  tsDisplay_DrawTextureQuad(&s.d, 4, idx);
  EXPECT_TRUE(s.GuardsIntact());
  EXPECT_GT(s.Count(0x7BEF), 0);
  EXPECT_EQ(s.Count(0x7BEF) + s.Count(0), 48 * 40);
}

TEST(TsDisplay, RowsWhoseEndsDisagreeOnDepthStayInsideTheTexture) {
  // The row keeps the 1/w of the edge written last: a left edge near the eye
  // (1/w large) with a right edge far away leaves u/w / (1/w) enormous.
  Scene s(32, 8);
  std::vector<u16> tex(512 * 512, 0x0F0F);
  tsDisplay_BindTexture(&s.d, 0, tex.data());
  const tsVertex l0{0, 0, 1, INT32_MAX, INT32_MAX, INT32_MIN, 0},
      l1{0, 8 << 16, 1, INT32_MAX, INT32_MIN, INT32_MAX, 0};
  const tsVertex r0{31 << 16, 0, 1, 1, INT32_MIN, 0, 0}, r1{31 << 16, 8 << 16, 1, 1, INT32_MAX, 0, 0};
  tsDisplay_CalcScans(&s.d, &l0, &l1);
  tsDisplay_CalcScans(&s.d, &r0, &r1);
  tsDisplay_DrawScans(&s.d);
  EXPECT_EQ(s.Count(0x0F0F), 32 * 8);
  EXPECT_TRUE(s.GuardsIntact());
}

TEST(TsDisplay, LineStripsStopBeforeTheirLastPointAndStayOnScreen) {
  Scene s(32, 32);
  s.Identity();
  tsDisplay_SetColor(&s.d, 0xFFFF);
  // (-1, -1) .. (0.5, 0.5) .. far beyond the right edge, and from behind w = 0.
  const Vertex v[4] = {{-kOne11, -kOne11, -kOne11 / 2},
                       {kOne11 / 2, kOne11 / 2, -kOne11 / 2},
                       {9 * kOne11, kOne11 / 2, -kOne11 / 2},
                       {-kOne11 * 7, 20 * kOne11, -kOne11 / 2}};
  s.d.RenderMode = tsRM_FULL;
  tsDisplay_VertexPointer(&s.d, 3, 0, sizeof(Vertex), v);
  ASSERT_EQ(tsDisplay_ProcessVertices(&s.d, 0, 4), 1);
  const i32 idx[4] = {0, 1, 2, 3};
  tsDisplay_DrawLineStrip(&s.d, 3, idx);
  EXPECT_EQ(s.at(0, 0), 0xFFFF);
  EXPECT_EQ(s.at(10, 10), 0xFFFF);
  EXPECT_EQ(s.at(30, 24), 0xFFFF);  // the cut segment runs to the right edge,
  EXPECT_EQ(s.at(31, 24), 0);       // whose pixel is its (undrawn) last point
  EXPECT_TRUE(s.GuardsIntact());
  const i32 bad[3] = {0, 7, 1};  // an index never processed is skipped
  tsDisplay_DrawLineStrip(&s.d, 2, bad);
  EXPECT_TRUE(s.GuardsIntact());
}

TEST(TsDisplay, VertexProcessingReadsTheArraysAsDescribed) {
  Scene s(100, 100);
  s.Identity();
  const i32 flat[2][2] = {{kOne11 / 2, kOne11 / 4}, {kOne11, 0}};
  const i32 uv[4] = {0x1000, 0x2000, 0x3000, 0xFFFF};
  tsDisplay_VertexPointer(&s.d, 2, 0, 0, flat);
  tsDisplay_TexCoordPointer(&s.d, 2, 0, 0, uv);
  tsDisplay_ProcessVertices(&s.d, 0, 2);
  // Flat mode: (first, 0, second) on the ground plane, shifted to 16.16.
  EXPECT_EQ(s.d.TVerts[0].x, 0x8000);
  EXPECT_EQ(s.d.TVerts[0].y, 0);
  EXPECT_EQ(s.d.TVerts[0].z, 0x4000);
  EXPECT_EQ(s.d.TVerts[0].v, 0xFFFF - 0x2000);
  EXPECT_EQ(s.d.SVerts[1].v, 0);
  EXPECT_EQ(s.d.SVerts[0].x, 75 << 16);

  // Caller-owned buffers are used, never freed; a range beyond them is
  // served from the heap, and one beyond the heap's largest block refused.
  tsTVertex tv[3];
  tsVertex sv[3];
  tsDisplay_SetVertexBuffers(&s.d, tv, sv, 3);
  tsDisplay_ProcessVertices(&s.d, 0, 2);
  EXPECT_EQ(s.d.TVerts, tv);
  EXPECT_EQ(tv[0].x, 0x8000);
  EXPECT_EQ(tsDisplay_ProcessVertices(&s.d, 0, 20000), 0);
  EXPECT_EQ(s.d.Error, TS_ERR);
  EXPECT_EQ(s.d.TVerts, tv);
}

TEST(TsDisplay, TerrainTexturesFromShadeHeightAndPhotoMaps) {
  std::vector<u8> shade(512 * 512), height(512 * 512);
  std::vector<u16> colorMap(256 * 256), photo(512 * 512, 0xFFFF), dst(512 * 512);
  for (int i = 0; i < 256 * 256; i++) colorMap[i] = (u16)i;
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) {
      shade[y * 512 + x] = (u8)x;
      height[y * 512 + x] = (u8)(y / 2);
    }
  tsDisplay_FuseShadeHeight(dst.data(), shade.data(), height.data(), colorMap.data());
  // Texel row 0 comes from the maps' last row.
  EXPECT_EQ(dst[tsDisplay_TexelIndex(5, 0)], (u16)(255 * 256 + 5));
  EXPECT_EQ(dst[tsDisplay_TexelIndex(300, 511)], (u16)(0 * 256 + (300 & 0xFF)));

  tsDisplay_FusePhotoShadeHeight(dst.data(), photo.data(), shade.data(), height.data(), colorMap.data(), 0);
  // Height 255 > 128: the white photo scaled by ((s + 16) >> 3) / 32 per field.
  EXPECT_EQ(dst[tsDisplay_TexelIndex(0, 0)], (u16)((1 << 11) | (3 << 5) | 1));       // s = 0: 2/32
  EXPECT_EQ(dst[tsDisplay_TexelIndex(250, 0)], (u16)((30 << 11) | (61 << 5) | 30));  // s >= 239: 31/32
  EXPECT_EQ(dst[tsDisplay_TexelIndex(7, 511)], (u16)7);                              // height 0: colour map

  std::vector<u16> land(256 * 256, 0xFFFF);
  tsDisplay_Shade(land.data(), shade.data());
  EXPECT_EQ(land[0], (u16)((3 << 11) | (7 << 5) | 3));  // s = 0: (33 >> 3) = 4/32
  EXPECT_EQ(land[120], 0xFFFF);                         // s = 240 >= 223: 32/32

  const u16 quad[4] = {0xF800, 0x0000, 0x07E0, 0x001F};  // 2 x 2
  u16 mean = 0;
  tsDisplay_DownScale(&mean, 2, 2, quad);
  EXPECT_EQ(mean, (u16)((7 << 11) | (15 << 5) | 7));

  u8 rgb[6];
  const u16 two[2] = {0xF800, 0x07FF};
  tsDisplay_UpScale24(rgb, 2, 1, two);
  EXPECT_EQ(rgb[0], 0xF8);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[4], 0xFC);
  EXPECT_EQ(rgb[5], 0xF8);

  std::vector<u8> big(1024 * 1024 * 3);
  for (int y = 0; y < 1024; y++) big[(y * 1024) * 3] = (u8)(y / 4);  // red of column 0
  std::vector<u16> small(512 * 512), flipped(512 * 512);
  tsDisplay_DownScale24(small.data(), 1024, 1024, big.data());
  tsDisplay_FlipDownScale24(flipped.data(), 1024, 1024, big.data());
  EXPECT_EQ(small[100 * 512] >> 11, (200 / 4) >> 3);
  EXPECT_EQ(flipped[(511 - 100) * 512] >> 11, (200 / 4) >> 3);

  std::vector<u16> mip(8 * 8 + 4 * 4 + 2 * 2 + 1, 0xFFFF);
  std::fill(mip.begin(), mip.begin() + 64, 0x0841);
  tsDisplay_CreateMipMap(mip.data(), 8, 8, mip.data(), 3);
  EXPECT_EQ(mip[64], 0x0841);
  EXPECT_EQ(mip[64 + 16], 0x0841);
  EXPECT_EQ(mip[64 + 16 + 4], 0x0841);
}

}  // namespace

}  // namespace test_ts_display
