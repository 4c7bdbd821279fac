// The software 3-D renderer: matrix stacks, vertex transformation and
// clipping, perspective-correct textured quadrilaterals, line strips and the
// terrain texture builders.
#include "graphics/tsDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/h_memory.h"

// ---------------------------------------------------------------- helpers

static i32 s_s32Sat(i64 v) { return (i32)std::clamp<i64>(v, INT32_MIN, INT32_MAX); }

// 16.16 product of a 16.16 coordinate and a matrix element, wrapping in 64
// bits like the unit's arithmetic.
static i64 s_s64Mul(i64 a, i64 b) { return (i64)((uint64_t)a * (uint64_t)b); }

// Top of the stack that MatrixMode selects. TS_TEXTURE, or any other mode, has none, so the matrix
// calls that use this do nothing there.
static tsMatrix* s_pTop(tsDisplay* m) {
  if (m->MatrixMode == TS_MODELVIEW) return &m->ModelView[m->MVStackPtr];
  if (m->MatrixMode == TS_PROJECTION) return &m->Projection[m->ProjStackPtr];
  return nullptr;
}

// The row vector (x, y, z, 1) times Combine.
static void s_vTransform(const tsDisplay* m, i64 x, i64 y, i64 z, tsTVertex* t) {
  const auto& c = m->Combine.m;
  i64 r[4];
  // For each column j, the three products are summed in 64 bits with unsigned wrap. The sum is
  // shifted down from 32 fractional bits to 16, then the translation row c[3][j] is added for the
  // implicit w = 1. For example, x = 1.0 (65536) times c[0][0] = 2.0 (131072) is 2^33, and >> 16
  // gives 131072 = 2.0.
  for (int j = 0; j < 4; j++) {
    const i64 sum = (i64)((uint64_t)s_s64Mul(x, c[0][j]) + (uint64_t)s_s64Mul(y, c[1][j]) +
                          (uint64_t)s_s64Mul(z, c[2][j]));
    r[j] = (sum >> 16) + c[3][j];
  }
  // Each result saturates to 32 bits, so a huge coordinate ends at INT32_MIN or INT32_MAX rather
  // than wrapping.
  t->x = s_s32Sat(r[0]);
  t->y = s_s32Sat(r[1]);
  t->z = s_s32Sat(r[2]);
  t->w = s_s32Sat(r[3]);
}

// w = 0 gets only TS_CLIP_W0, since nothing can be divided by it. Otherwise each bit marks one
// plane the vertex lies outside; x = 3.0 with w = 2.0 gives TS_CLIP_XHIGH.
static i32 s_s32Outcode(const tsTVertex* t) {
  if (t->w == 0) return TS_CLIP_W0;
  const i64 w = t->w;
  i32 c = 0;
  if (t->y < -w) c |= TS_CLIP_YLOW;
  if (t->y > w) c |= TS_CLIP_YHIGH;
  if (t->x < -w) c |= TS_CLIP_XLOW;
  if (t->x > w) c |= TS_CLIP_XHIGH;
  if (t->z < 0) c |= TS_CLIP_ZLOW;
  if (t->z > w) c |= TS_CLIP_ZHIGH;
  return c;
}

// Screen position (16.16 pixels) and 1/w of a transformed vertex with w != 0.
static void s_vProject(const tsDisplay* m, const tsTVertex* t, tsVertex* s) {
  // iw is 1/w in 16.16, because 2^32 divided by a 16.16 w leaves 16 fractional bits; w = 2.0
  // (131072) gives iw = 32768 = 0.5.
  const i64 iw = ((i64)1 << 32) / t->w;
  // x * iw >> 16 is x/w in 16.16. Times ViewScaleX (half the width, whole pixels) plus ViewTransX
  // (the centre, 16.16), it maps -1..1 across the target. For Width 320 and x/w = 0.5: 32768 * 160
  // + 160 * 65536 is 240 pixels in 16.16.
  s->x = s_s32Sat(((s_s64Mul(t->x, iw) >> 16) * m->ViewScaleX) + m->ViewTransX);
  s->y = s_s32Sat(((s_s64Mul(t->y, iw) >> 16) * m->ViewScaleY) + m->ViewTransY);
  s->w = t->w;
  s->iw = s_s32Sat(iw);
  s->u = t->u;
  s->v = t->v;
  s->color = t->color;
}

// Buffers handed in through SetVertexBuffers are only forgotten, not freed. Pointers and counts
// are reset either way, so the next ProcessVertices with a non-empty range allocates anew.
static void s_vFreeOwned(tsDisplay* m) {
  if (m->OwnsVertexBuffers) {
    H_MEMORY_vFree(m->TVerts);
    H_MEMORY_vFree(m->SVerts);
  }
  m->TVerts = nullptr;
  m->SVerts = nullptr;
  m->TVertCount = m->SVertCount = 0;
  m->OwnsVertexBuffers = 0;
}

// Per-field arithmetic on RGB 5-6-5: green moves to the top half, red and
// blue stay in the low half, with room above each field.
static u32 s_u32Spread(u16 p) { return ((u32)p * 0x10001u) & 0x07E0F81Fu; }
// The mask drops the bits the arithmetic left outside each field, such as red's low bits that a >>
// 2 moves below it. Green, at bits 21-26, is then ORed back down to bits 5-10.
static u16 s_u16Fold(u32 s) {
  s &= 0x07E0F81Fu;
  return (u16)((s | (s >> 16)) & 0xFFFFu);
}
// f32 is a factor in 32nds: each field is multiplied in its own room and shifted back by 5. So 32
// keeps the pixel and 16 halves every field; red 31 * 16 >> 5 = 15.
static u16 s_u16Scale(u16 p, u32 f32) { return s_u16Fold((s_u32Spread(p) * f32) >> 5); }

// ---------------------------------------------------------------- set-up

void tsDisplay_Init(tsDisplay* m, i32 width, i32 height, void* front, void* back, void* param) {
  (void)param;
  // Zeroing first leaves both stack pointers at 0, MatrixMode at TS_MODELVIEW, no owned vertex
  // buffers and an empty scan table. The matrices stay all zero until they are loaded.
  std::memset(static_cast<void*>(m), 0, sizeof *m);
  tsDisplay_Resize(m, width, height);
  m->RenderMode = tsRM_FLAT;
  m->FrontBuffer = static_cast<u32*>(front);
  m->BackBuffer = m->RenderSurface = static_cast<u32*>(back);
  // MinScan above MaxScan marks the scan table as empty. CalcScans narrows this pair, and
  // DrawScans resets it afterwards.
  m->MinScan = TS_SCAN_ROWS;
  m->MaxScan = -1;
}

void tsDisplay_Release(tsDisplay* m) { s_vFreeOwned(m); }

// Negative sizes count as 0. ViewScale is half the size in whole pixels and ViewTrans is the
// centre in 16.16, so clip space -1..1 spans the target. For 320 x 240, ViewScaleX is 160 and
// ViewTransX is 160 << 16. RenderPitch is the row length in bytes of the 16-bit pixels.
void tsDisplay_Resize(tsDisplay* m, i32 width, i32 height) {
  m->Width = std::max(width, 0);
  m->Height = std::max(height, 0);
  m->DispSize = m->Width * m->Height;
  m->RenderPitch = m->Width * 2;
  m->ViewScaleX = m->Width / 2;
  m->ViewScaleY = m->Height / 2;
  m->ViewTransX = (m->Width / 2) * 65536;
  m->ViewTransY = (m->Height / 2) * 65536;
}

// The scan table is cleared so no half-built rows carry over. Drawing then goes to the buffer that
// was the front one.
void tsDisplay_SwapBuffers(tsDisplay* m) {
  std::memset(m->Scans, 0, sizeof m->Scans);
  std::swap(m->FrontBuffer, m->BackBuffer);
  m->RenderSurface = m->BackBuffer;
}

void tsDisplay_SetColor(tsDisplay* m, u32 color) { m->CurColor = color; }
void tsDisplay_Enable(tsDisplay* m, u32 state) { m->GeneralState |= state; }
void tsDisplay_Disable(tsDisplay* m, u32 state) { m->GeneralState &= ~state; }

// Only the pointer is kept, and the array is read by ProcessVertices. It must stay valid until
// then. Components are read as i32 whatever VertexType says.
void tsDisplay_VertexPointer(tsDisplay* m, i32 size, i32 type, i32 stride, const void* ptr) {
  m->VertexSize = size;
  m->VertexType = type;
  m->VertexStride = stride;
  m->VertexArray = static_cast<const i32*>(ptr);
}

void tsDisplay_ColorPointer(tsDisplay* m, i32 size, i32 type, i32 stride, const void* ptr) {
  m->ColorSize = size;
  m->ColorType = type;
  m->ColorStride = stride;
  m->ColorArray = ptr;
}

void tsDisplay_TexCoordPointer(tsDisplay* m, i32 size, i32 type, i32 stride, const void* ptr) {
  m->TexCoordSize = size;
  m->TexCoordType = type;
  m->TexCoordStride = stride;
  m->TexCoordArray = static_cast<const i32*>(ptr);
}

// Buffers the renderer allocated are freed first. The caller's buffers are not owned and must hold
// count entries each. Resetting the processed range means nothing can be drawn until
// ProcessVertices runs again.
void tsDisplay_SetVertexBuffers(tsDisplay* m, tsTVertex* trans, tsVertex* screen, i32 count) {
  s_vFreeOwned(m);
  m->TVerts = trans;
  m->SVerts = screen;
  m->TVertCount = m->SVertCount = std::max(count, 0);
  m->ProcessedStart = m->ProcessedEnd = 0;
}

void tsDisplay_Reserve(tsDisplay* m, tsTileCache* tcptr) { (void)m, (void)tcptr; }
void tsDisplay_UnReserve(tsDisplay* m, tsTileCache* tcptr) { (void)m, (void)tcptr; }

void tsDisplay_BindTexture(tsDisplay* m, i32 slot, const u16* texture) {
  if (slot < 0 || slot >= TS_TEXTURES) {
    m->Error = TS_ERR_NoAvailableTextures;
    return;
  }
  m->Texture[slot] = texture;
  m->CurTexturePtr = texture;
}

void tsDisplay_ClearColorx(tsDisplay* m, i32 color, i32 alpha) {
  if (m->RenderSurface == nullptr) return;
  u16* p = reinterpret_cast<u16*>(m->RenderSurface);
  if (m->RenderMode == tsRM_FLAT) {
    // Flat mode writes the low 16 bits of color to all DispSize pixels; 0xF800 fills the surface
    // with full red.
    std::fill(p, p + m->DispSize, (u16)color);
    return;
  }
  // The surface holds DispSize 16-bit pixels; 32-bit words fill as much of
  // it as they cover, and an odd last pixel takes the colour's low half.
  const u32 word = (u32)color | ((u32)alpha << 16);
  u32* w = m->RenderSurface;
  std::fill(w, w + m->DispSize / 2, word);
  if (m->DispSize & 1) p[m->DispSize - 1] = (u16)word;
}

// ---------------------------------------------------------------- matrices

void tsDisplay_MatrixMode(tsDisplay* m, i32 mode) { m->MatrixMode = mode; }

void tsDisplay_LoadMatrixx(tsDisplay* m, const tsMatrix* matrix) {
  if (tsMatrix* top = s_pTop(m)) *top = *matrix;
}

void tsDisplay_LoadIdentity(tsDisplay* m) {
  if (tsMatrix* top = s_pTop(m)) tsMatrix_Identity(top);
}

// The identity is set before the translation is applied to it, so t holds only the translation.
// The top is then combined with it in place.
void tsDisplay_Translatex(tsDisplay* m, i32 x, i32 y, i32 z) {
  tsMatrix* top = s_pTop(m);
  if (top == nullptr) return;
  tsMatrix t;
  tsMatrix_Identity(&t);
  tsMatrix_Translatex(&t, x, y, z);
  tsMatrix_Multiply(top, top, &t);
}

// The projection is multiplied into the top rather than loaded, so the top must hold the identity
// to end up as the bare projection.
void tsDisplay_Perspective(tsDisplay* m, float fov, float aspect, float znear, float zfar) {
  tsMatrix* top = s_pTop(m);
  if (top == nullptr) return;
  tsMatrix p;
  tsMatrix_SetFOV(&p, fov, aspect, znear, zfar);
  tsMatrix_Multiply(top, top, &p);
}

void tsDisplay_Rotatex(tsDisplay* m, i32 amount, i32 x, i32 y, i32 z) {
  (void)m, (void)amount, (void)x, (void)y, (void)z;
}

// The top is copied one level up, so changes to the new top leave the saved one intact. The
// pointer can reach 14 at most. A push from 14 or above sets the overflow error of the selected
// stack and changes nothing.
void tsDisplay_PushMatrix(tsDisplay* m) {
  if (m->MatrixMode == TS_TEXTURE) return;
  const bool bModelView = m->MatrixMode == TS_MODELVIEW;
  i32* pPtr = bModelView ? &m->MVStackPtr : &m->ProjStackPtr;
  tsMatrix* stack = bModelView ? m->ModelView : m->Projection;
  if (*pPtr > 13) {
    m->Error = bModelView ? TS_ERR_MVStackOverflow : TS_ERR_ProjStackOverflow;
    return;
  }
  ++*pPtr;
  stack[*pPtr] = stack[*pPtr - 1];
}

// Popping only moves the pointer. The matrix above stays in place until the next push overwrites
// it.
void tsDisplay_PopMatrix(tsDisplay* m) {
  if (m->MatrixMode == TS_TEXTURE) return;
  const bool bModelView = m->MatrixMode == TS_MODELVIEW;
  i32* pPtr = bModelView ? &m->MVStackPtr : &m->ProjStackPtr;
  if (*pPtr == 0) {
    m->Error = bModelView ? TS_ERR_MVStackUnderflow : TS_ERR_ProjStackUnderflow;
    return;
  }
  --*pPtr;
}

// Combine is the only matrix s_vTransform and CalcZ/CalcX read. It must be recomputed after any
// stack change, or ProcessVertices, ProjectPoint, ClipCheck, CalcZ and CalcX keep using the old
// matrices.
void tsDisplay_CombineMatrices(tsDisplay* m) {
  tsMatrix_Multiply(&m->Combine, &m->Projection[m->ProjStackPtr], &m->ModelView[m->MVStackPtr]);
}

// ---------------------------------------------------------------- geometry

i32 tsDisplay_ProcessVertices(tsDisplay* m, i32 startVertex, i32 endVertex) {
  // An empty range passes this check, allocates nothing when endVertex is 0, and returns 1. A
  // negative start, an end before the start, or no vertex array returns 0.
  if (startVertex < 0 || endVertex < startVertex || m->VertexArray == nullptr) return 0;
  // The buffers are indexed by absolute vertex number, so they must reach endVertex even when
  // startVertex is large. Growing them frees the old buffers, so earlier processed vertices are
  // lost.
  if (m->TVertCount < endVertex || m->SVertCount < endVertex) {
    // The message heap serves blocks up to H_MEMORY_MAX_REQUEST bytes; a
    // larger range is refused rather than ending the program.
    if ((uint64_t)endVertex * sizeof(tsTVertex) > H_MEMORY_MAX_REQUEST) {
      m->Error = TS_ERR;
      return 0;
    }
    s_vFreeOwned(m);
    m->TVerts = static_cast<tsTVertex*>(H_MEMORY_pvMalloc((U32)(endVertex * sizeof(tsTVertex))));
    m->SVerts = static_cast<tsVertex*>(H_MEMORY_pvMalloc((U32)(endVertex * sizeof(tsVertex))));
    m->TVertCount = m->SVertCount = endVertex;
    m->OwnsVertexBuffers = 1;
  }
  // At most three components are read, and missing ones stay 0. A stride of 0 means packed i32
  // components: size 3 gives 12 bytes, and texture coordinates default to two i32 (8 bytes).
  const i32 nSize = std::clamp(m->VertexSize, 0, 3);
  const i64 vStride = m->VertexStride > 0 ? m->VertexStride : (i64)std::max(m->VertexSize, 1) * 4;
  const i64 tStride = m->TexCoordStride > 0 ? m->TexCoordStride : 8;
  i32 nAnd = ~0;
  for (i32 i = startVertex; i < endVertex; i++) {
    const i32* pv = reinterpret_cast<const i32*>(reinterpret_cast<const u8*>(m->VertexArray) + i * vStride);
    i64 c[3] = {0, 0, 0};
    for (int k = 0; k < nSize; k++) c[k] = (i64)pv[k] * 32;  // 11 fractional bits to 16
    tsTVertex* t = &m->TVerts[i];
    // In flat mode the second input component becomes the depth, so (a, b) is transformed as (a,
    // 0, b) and any third component is ignored. Otherwise z is negated.
    if (m->RenderMode == tsRM_FLAT) {
      s_vTransform(m, c[0], 0, c[1], t);  // a point of the ground plane
    } else {
      s_vTransform(m, c[0], c[1], -c[2], t);
    }
    t->clip = s_s32Outcode(t);
    // nAnd keeps only the planes that every vertex of the range lies outside. A non-zero value
    // means the whole range is off-screen on one side.
    nAnd &= t->clip;
    tsVertex* s = &m->SVerts[i];
    // Only unclipped vertices get a screen position. The others keep just w, and drawing clips
    // them from TVerts instead.
    if (t->clip == 0) {
      s_vProject(m, t, s);
    } else {
      *s = tsVertex{0, 0, t->w, 0, 0, 0, 0};
    }
    // u and v are set here because s_vTransform does not set them. v is flipped so that 0x4000
    // becomes 0xBFFF.
    t->u = t->v = 0;
    if (m->TexCoordArray != nullptr) {
      const i32* pt =
          reinterpret_cast<const i32*>(reinterpret_cast<const u8*>(m->TexCoordArray) + i * tStride);
      t->u = pt[0];
      t->v = (i32)(0xFFFFu - (u32)pt[1]);  // wraps as on the unit
    }
    // These are copied again because s_vProject above read u and v before this vertex's values
    // were set.
    s->u = t->u;
    s->v = t->v;
  }
  // Only this range counts as drawable from now on, even if the buffers still hold older vertices.
  m->ProcessedStart = startVertex;
  m->ProcessedEnd = endVertex;
  return nAnd == 0 || startVertex == endVertex ? 1 : 0;
}

// Unlike ProcessVertices, x, y and z are taken as 16.16 already, without the * 32. The point is
// not clip-tested: x and y are held to ±|w|, so it lands at the screen edge at most. Results are
// rounded to whole pixels by adding 0x8000 before >> 16. Only w = 0 returns 0.
i32 tsDisplay_ProjectPoint(tsDisplay* m, i32 x, i32 y, i32 z, i32* sx, i32* sy) {
  tsTVertex t{};
  s_vTransform(m, x, y, -(i64)z, &t);
  if (t.w == 0) return 0;
  const i64 w = std::abs((i64)t.w);
  t.x = (i32)std::clamp<i64>(t.x, -w, w);
  t.y = (i32)std::clamp<i64>(t.y, -w, w);
  tsVertex s;
  s_vProject(m, &t, &s);
  *sx = (i32)(((i64)s.x + 0x8000) >> 16);
  *sy = (i32)(((i64)s.y + 0x8000) >> 16);
  return 1;
}

// clipCheck selects which TS_CLIP_* planes matter, and 1 means inside all of them. TS_CLIP_ZLOW
// alone accepts any point with z >= 0 whatever its x and y. w = 0 always returns 0.
i32 tsDisplay_ClipCheck(tsDisplay* m, i32 x, i32 y, i32 z, u32 clipCheck) {
  tsTVertex t{};
  s_vTransform(m, x, y, -(i64)z, &t);
  if (t.w == 0) return 0;
  return (s_s32Outcode(&t) & (i32)clipCheck) == 0 ? 1 : 0;
}

// The coordinate that solves a + k * c = 0 in 16.16, with ±1 for a zero k.
static i32 s_s32Solve(double numerator, double denominator) {
  // A zero denominator returns one 16.16 step (±1) in the numerator's sign. NaN gives 0, and
  // out-of-range results saturate.
  if (denominator == 0.0) return numerator >= 0.0 ? 1 : -1;
  const double v = numerator / denominator * 65536.0;
  if (std::isnan(v)) return 0;
  return (i32)std::clamp(v, (double)INT32_MIN, (double)INT32_MAX);
}

void tsDisplay_CalcZ(tsDisplay* display, i32 screenY, i32 x, i32 y, i32* z) {
  // Row screenY is at y / w = t; with (x, y, -z) transformed by Combine,
  // Y = Ay - z C21 and W = Aw - z C23, so z (t C23 - C21) = t Aw - Ay.
  const auto& c = display->Combine.m;
  const double k = 1.0 / 65536.0;
  // t is the row's y/w. Row 0 of a 240-high target gives (0 - 120 * 65536) / (120 * 65536) = -1,
  // and row 120 gives 0.
  const double t =
      ((double)screenY * 65536.0 - display->ViewTransY) / ((double)display->ViewScaleY * 65536.0);
  // Each 16.16 value is scaled by k to a real number and multiplied in double, so the fixed-point
  // products cannot overflow. s_s32Solve turns the result back into 16.16.
  const double Ay = (x * k) * (c[0][1] * k) + (y * k) * (c[1][1] * k) + c[3][1] * k;
  const double Aw = (x * k) * (c[0][3] * k) + (y * k) * (c[1][3] * k) + c[3][3] * k;
  *z = s_s32Solve(t * Aw - Ay, t * (c[2][3] * k) - c[2][1] * k);
}

// This works like CalcZ for a screen column: it returns the x that puts (x, y, z) on column
// screenX by solving x (C00 - s C03) = s Bw - Bx.
void tsDisplay_CalcX(tsDisplay* display, i32 screenX, i32* x, i32 y, i32 z) {
  // Column screenX is at x / w = s; X = x C00 + Bx and W = x C03 + Bw.
  const auto& c = display->Combine.m;
  const double k = 1.0 / 65536.0;
  const double s =
      ((double)screenX * 65536.0 - display->ViewTransX) / ((double)display->ViewScaleX * 65536.0);
  const double Bx = (y * k) * (c[1][0] * k) - (z * k) * (c[2][0] * k) + c[3][0] * k;
  const double Bw = (y * k) * (c[1][3] * k) - (z * k) * (c[2][3] * k) + c[3][3] * k;
  *x = s_s32Solve(s * Bw - Bx, c[0][0] * k - s * (c[0][3] * k));
}

// ---------------------------------------------------------------- scans

static i32 s_nScanRows(const tsDisplay* m) { return std::min(m->Height, TS_SCAN_ROWS); }

// ceil of a 16.16 value, in whole units.
static i64 s_s64Ceil16(i64 v) { return (v + 0xFFFF) >> 16; }

// Each call walks one polygon edge and records, for each row it crosses, x, u/w, v/w and 1/w. The
// first edge on a row sets both ends, and later ones extend it. A horizontal edge adds nothing
// because the neighbouring edges cover its row.
void tsDisplay_CalcScans(tsDisplay* m, const tsVertex* vtx0, const tsVertex* vtx1) {
  if (vtx0->y == vtx1->y) return;
  // The edge is walked top to bottom whatever its direction in the polygon.
  const tsVertex* a = vtx0->y < vtx1->y ? vtx0 : vtx1;
  const tsVertex* b = vtx0->y < vtx1->y ? vtx1 : vtx0;
  // Only the rows the scan table holds and the target has.
  const i64 rowFirst = std::max<i64>(s_s64Ceil16(a->y), 0);
  const i64 rowEnd = std::min<i64>(s_s64Ceil16(b->y), s_nScanRows(m));
  if (rowFirst >= rowEnd) return;
  const i64 dy = (i64)b->y - a->y;
  // u and v are carried as u/w and v/w, which vary linearly on screen. DrawScans divides them by
  // the row's 1/w to get perspective-correct texels.
  const i64 uwA = (i64)a->u * a->iw, uwB = (i64)b->u * b->iw;
  const i64 vwA = (i64)a->v * a->iw, vwB = (i64)b->v * b->iw;
  for (i64 row = rowFirst; row < rowEnd; row++) {
    const i64 f = row * 65536 - a->y;  // 16.16 distance below a
    // from + (to - from) f / dy with 0 <= f <= dy: the whole part exactly,
    // the remainder's share (under one unit) in double precision.
    auto lerp = [&](i64 from, i64 to) {
      const i64 d = to - from;
      return from + (d / dy) * f + (i64)((double)(d % dy) * (double)f / (double)dy);
    };
    // x is held to 0..Width pixels in 16.16, so an edge beyond a side closes the row at the
    // border.
    const i64 x = std::clamp<i64>(lerp(a->x, b->x), 0, (i64)m->Width * 65536);
    const i64 uw = lerp(uwA, uwB);
    const i64 vw = lerp(vwA, vwB);
    const i64 iw = lerp(a->iw, b->iw);
    tsScanInfo* s = &m->Scans[row];
    // On later edges, an x left of x1 moves the left end and any other x replaces the right end.
    // With two crossings per row, this yields the left and right ends.
    if (s->points == 0) {
      s->x1 = s->x2 = (i32)x;
      s->u1 = s->u2 = uw;
      s->v1 = s->v2 = vw;
    } else if (x < s->x1) {
      s->x1 = (i32)x;
      s->u1 = uw;
      s->v1 = vw;
    } else {
      s->x2 = (i32)x;
      s->u2 = uw;
      s->v2 = vw;
    }
    // Every edge overwrites the row's 1/w, so the row uses the value of the last edge that reached
    // it.
    s->z1 = iw;
    s->points++;
    m->MinScan = std::min<i32>(m->MinScan, (i32)row);
    m->MaxScan = std::max<i32>(m->MaxScan, (i32)row);
  }
}

// The argument is a coordinate in 16-bit fractions of the texture. >> 7 maps 0..0xFFFF onto texels
// 0..511 (65536 / 512 = 128), so 0x8000 gives texel 256. Values outside clamp to the edge texel
// rather than wrap.
static i32 s_nTexel(i64 t) { return (i32)std::clamp<i64>(t >> 7, 0, TS_TEXTURE_SIZE - 1); }

// Each visited row is filled from its left end's pixel to its right end's, then its entry is
// cleared. The scan table is therefore empty again for the next polygon.
void tsDisplay_DrawScans(tsDisplay* m) {
  const i32 rowFirst = std::max(m->MinScan, 0);
  const i32 rowLast = std::min(m->MaxScan, s_nScanRows(m) - 1);
  u16* surface = reinterpret_cast<u16*>(m->RenderSurface);
  for (i32 row = rowFirst; row <= rowLast && surface != nullptr; row++) {
    tsScanInfo* s = &m->Scans[row];
    // A row is drawn only with two edges, a positive 1/w, a bound texture and a non-zero width.
    // Other rows are only cleared.
    if (s->points >= 2 && s->z1 > 0 && m->CurTexturePtr != nullptr && m->Width > 0) {
      // u/w and v/w back to u and v with the row's w. The row keeps one 1/w
      // for both ends, so an end can come out far beyond the texture; such
      // values are held where the 16.16 stepping cannot overflow (the
      // texels are clamped to the texture anyway).
      constexpr i64 kLimit = (i64)1 << 40;
      auto back = [&](i64 t) { return std::clamp<i64>(t / s->z1, -kLimit, kLimit); };
      const i64 uL = back(s->u1), uR = back(s->u2);
      const i64 vL = back(s->v1), vR = back(s->v2);
      const i64 px1 = s_s64Ceil16(s->x1);
      const i64 px2 = s_s64Ceil16(s->x2);
      // n is the pixel count between the ends, at least 1 so that ends sharing a pixel do not
      // divide by zero. du and dv step u and v per pixel in 16.16. u from 0 to 0x8000 over 256
      // pixels steps 128 per pixel, exactly one texel.
      const i64 n = std::max<i64>(px2 - px1, 1);
      const i64 du = ((uR - uL) * 65536) / n, dv = ((vR - vL) * 65536) / n;
      i64 u = uL * 65536, v = vL * 65536;
      u16* line = surface + (i64)row * m->Width;
      // The right end's pixel is drawn too, but never past the last column. Pixels left of column
      // 0 are stepped over so that u and v stay in step.
      const i64 last = std::min<i64>(px2, m->Width - 1);
      for (i64 x = px1; x <= last; x++, u += du, v += dv) {
        if (x < 0) continue;
        line[x] = m->CurTexturePtr[tsDisplay_TexelIndex(s_nTexel(u >> 16), s_nTexel(v >> 16))];
      }
    }
    *s = tsScanInfo{};
  }
  m->MinScan = TS_SCAN_ROWS;
  m->MaxScan = -1;
}

// ---------------------------------------------------------------- clipping

// Signed distance of a vertex from plane p (inside when >= 0).
static double s_dPlane(const tsTVertex& v, int p) {
  switch (p) {
    case 0:
      return (double)v.y + v.w;  // y >= -w
    case 1:
      return (double)v.w - v.y;  // y <= w
    case 2:
      return (double)v.x + v.w;  // x >= -w
    case 3:
      return (double)v.w - v.x;  // x <= w
    case 4:
      return (double)v.z;  // z >= 0
    case 5:
      return (double)v.w - v.z;  // z <= w
    default:
      return (double)v.w - 1;  // w >= 1 (division by w follows)
  }
}

// Each field is mixed in double and rounded to the nearest integer. The colour is taken from a,
// and the outcode is 0 because the results are projected directly, not tested again.
static tsTVertex s_tLerp(const tsTVertex& a, const tsTVertex& b, double t) {
  auto mix = [t](i32 p, i32 q) { return (i32)std::lround((double)p + ((double)q - p) * t); };
  tsTVertex r{mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w),
              mix(a.u, b.u), mix(a.v, b.v), a.color,       0};
  return r;
}

// Clips a polygon against the view planes into the clip work area; returns
// the corner count (at most TS_CLIP_CORNERS).
static i32 s_nClipPolygon(tsDisplay* m, const tsTVertex* in, i32 nIn) {
  // Each of the seven planes in turn keeps the inside corners and adds the crossing of each edge
  // that changes side, alternating between two buffers. A convex quad gains at most one corner per
  // plane, 4 + 7 = 11, within TS_CLIP_CORNERS.
  tsTVertex bufA[TS_CLIP_CORNERS], bufB[TS_CLIP_CORNERS];
  i32 n = std::min(nIn, TS_CLIP_CORNERS);
  std::copy(in, in + n, bufA);
  tsTVertex* src = bufA;
  tsTVertex* dst = bufB;
  // The loop ends early once n is 0, meaning the polygon lies wholly outside a plane.
  for (int p = 0; p < 7 && n > 0; p++) {
    i32 nOut = 0;
    for (i32 i = 0; i < n; i++) {
      const tsTVertex& a = src[i];
      const tsTVertex& b = src[(i + 1) % n];
      const double da = s_dPlane(a, p), db = s_dPlane(b, p);
      if (da >= 0 && nOut < TS_CLIP_CORNERS) dst[nOut++] = a;
      // da / (da - db) is where the distance reaches zero along a to b; da = 3 and db = -1 give
      // 0.75.
      if ((da >= 0) != (db >= 0) && nOut < TS_CLIP_CORNERS) dst[nOut++] = s_tLerp(a, b, da / (da - db));
    }
    std::swap(src, dst);
    n = nOut;
  }
  std::copy(src, src + n, m->ClipTVerts);
  return n;
}

// Only vertices of the last processed range have current transformed and screen data.
static bool s_bValidIndex(const tsDisplay* m, i32 i) { return i >= m->ProcessedStart && i < m->ProcessedEnd; }

// Each group of four indices is one quad, and leftover indices short of four are ignored. A quad
// with any index outside the processed range is skipped.
void tsDisplay_DrawTextureQuad(tsDisplay* m, i32 count, const i32* indices) {
  if (m->CurTexturePtr == nullptr) {
    m->Error = TS_ERR_NoAvailableTextures;
    return;
  }
  for (i32 q = 0; q + 4 <= count; q += 4) {
    const i32* idx = indices + q;
    if (!s_bValidIndex(m, idx[0]) || !s_bValidIndex(m, idx[1]) || !s_bValidIndex(m, idx[2]) ||
        !s_bValidIndex(m, idx[3])) {
      continue;
    }
    i32 nAnd = ~0, nOr = 0;
    for (int k = 0; k < 4; k++) {
      nAnd &= m->TVerts[idx[k]].clip;
      nOr |= m->TVerts[idx[k]].clip;
    }
    // All four corners outside one plane reject the quad. If none is outside, the screen vertices
    // are used as they are. Otherwise the quad is clipped in clip space and re-projected.
    if (nAnd != 0) continue;
    if (nOr == 0) {
      for (int k = 0; k < 4; k++) tsDisplay_CalcScans(m, &m->SVerts[idx[k]], &m->SVerts[idx[(k + 1) % 4]]);
    } else {
      tsTVertex corners[4];
      for (int k = 0; k < 4; k++) corners[k] = m->TVerts[idx[k]];
      const i32 n = s_nClipPolygon(m, corners, 4);
      for (i32 k = 0; k < n; k++) {
        s_vProject(m, &m->ClipTVerts[k], &m->ClipVerts[k]);
        m->ClipIndices[k] = k;
      }
      // Fewer than three corners leave no area to fill.
      for (i32 k = 0; k < n && n >= 3; k++)
        tsDisplay_CalcScans(m, &m->ClipVerts[k], &m->ClipVerts[(k + 1) % n]);
    }
    // Each quad is drawn and its scans are cleared before the next quad, because the table holds
    // one polygon at a time.
    tsDisplay_DrawScans(m);
  }
}

// ---------------------------------------------------------------- lines

static void s_vLine(tsDisplay* m, const tsVertex* a, const tsVertex* b) {
  // This is Bresenham's algorithm between the two pixel positions, with both ends first clamped
  // into the target. The end pixel itself is not plotted, so a zero-length segment draws nothing.
  u16* surface = reinterpret_cast<u16*>(m->RenderSurface);
  if (surface == nullptr || m->Width <= 0 || m->Height <= 0) return;
  // 16.16 coordinates become whole pixels by truncation (>> 16).
  auto px = [&](i32 v, i32 size) { return (i64)std::clamp<i32>(v >> 16, 0, size - 1); };
  i64 x = px(a->x, m->Width), y = px(a->y, m->Height);
  const i64 x2 = px(b->x, m->Width), y2 = px(b->y, m->Height);
  const i64 dx = std::abs(x2 - x), dy = std::abs(y2 - y);
  const i64 sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
  i64 balance = dx - dy;
  while (x != x2 || y != y2) {
    surface[y * m->Width + x] = (u16)m->CurColor;
    const i64 e2 = 2 * balance;
    if (e2 > -dy) {
      balance -= dy;
      x += sx;
    }
    if (e2 < dx) {
      balance += dx;
      y += sy;
    }
  }
}

// Cuts a segment to the view planes (parametrically); false when nothing is left.
static bool s_bClipSegment(tsTVertex* a, tsTVertex* b) {
  // t0 and t1 shrink the segment to the part inside every plane. Both ends outside one plane
  // reject it, and t0 > t1 means no part is inside all planes.
  double t0 = 0.0, t1 = 1.0;
  for (int p = 0; p < 7; p++) {
    const double da = s_dPlane(*a, p), db = s_dPlane(*b, p);
    if (da < 0 && db < 0) return false;
    if (da < 0) t0 = std::max(t0, da / (da - db));
    if (db < 0) t1 = std::min(t1, da / (da - db));
  }
  if (t0 > t1) return false;
  const tsTVertex ra = s_tLerp(*a, *b, t0), rb = s_tLerp(*a, *b, t1);
  *a = ra;
  *b = rb;
  return true;
}

// Segment k joins indices[k] and indices[k + 1]. A segment is skipped if either vertex is outside
// the processed range, and dropped if both lie outside one plane. Unclipped segments use the
// screen vertices; the rest are cut in clip space and re-projected.
void tsDisplay_DrawLineStrip(tsDisplay* m, i32 count, const i32* indices) {
  for (i32 k = 0; k < count; k++) {
    const i32 i0 = indices[k], i1 = indices[k + 1];
    if (!s_bValidIndex(m, i0) || !s_bValidIndex(m, i1)) continue;
    const tsTVertex& t0 = m->TVerts[i0];
    const tsTVertex& t1 = m->TVerts[i1];
    if (t0.clip & t1.clip) continue;
    if ((t0.clip | t1.clip) == 0) {
      s_vLine(m, &m->SVerts[i0], &m->SVerts[i1]);
      continue;
    }
    tsTVertex a = t0, b = t1;
    if (!s_bClipSegment(&a, &b)) continue;
    tsVertex sa, sb;
    s_vProject(m, &a, &sa);
    s_vProject(m, &b, &sb);
    s_vLine(m, &sa, &sb);
  }
}

// ---------------------------------------------------------------- images

static constexpr i32 kTex = TS_TEXTURE_SIZE;

// colorMap is a 256 x 256 table indexed by height, then shade; height 10 and shade 200 read
// colorMap[2760]. The maps are 512 x 512 bytes, and the output is tiled.
void tsDisplay_FuseShadeHeight(u16* dst, const u8* shadeMap, const u8* heightMap, const u16* colorMap) {
  for (i32 y = 0; y < kTex; y++) {
    const i32 src = (kTex - 1 - y) * kTex;  // the maps are read from their last row up
    for (i32 x = 0; x < kTex; x++) {
      dst[tsDisplay_TexelIndex(x, y)] = colorMap[heightMap[src + x] * 256 + shadeMap[src + x]];
    }
  }
}

void tsDisplay_FusePhotoShadeHeight(u16* dst, const u16* photoMap, const u8* shadeMap, const u8* heightMap,
                                    const u16* colorMap, i32 enlarge) {
  for (i32 y = 0; y < kTex; y++) {
    const i32 src = (kTex - 1 - y) * kTex;
    for (i32 x = 0; x < kTex; x++) {
      const u8 h = heightMap[src + x];
      const u8 s = shadeMap[src + x];
      u16 texel;
      // Heights up to 128 take the colour table as in FuseShadeHeight. Above 128, the photo pixel
      // is scaled by the shade.
      if (h <= 128) {
        texel = colorMap[h * 256 + s];
      } else {
        // The photo in the maps' row order; enlarged, one photo pixel per 2 x 2 texels.
        const i32 py = kTex - 1 - y;
        const u16 p = enlarge ? photoMap[(py / 2) * (kTex / 2) + x / 2] : photoMap[py * kTex + x];
        // The factor is (s + 16) >> 3 in 32nds and reaches 31 at most. s = 100 gives 116 >> 3 =
        // 14, about 44 % brightness.
        texel = s_u16Scale(p, (u32)((s < 239 ? s + 16 : 255) >> 3));
      }
      dst[tsDisplay_TexelIndex(x, y)] = texel;
    }
  }
}

// land is 256 x 256 pixels in plain rows, and shade is read at every second row and column of a
// 512-wide map. The factor (s + 33) >> 3 in 32nds reaches 32, leaving the pixel unchanged, from s
// = 223. s = 0 gives 4, an eighth.
void tsDisplay_Shade(u16* land, const u8* shade) {
  for (i32 y = 0; y < 256; y++) {
    for (i32 x = 0; x < 256; x++) {
      const u32 s = shade[(2 * y) * kTex + 2 * x];
      land[y * 256 + x] = s_u16Scale(land[y * 256 + x], (s < 223 ? s + 33 : 256) >> 3);
    }
  }
}

// The first byte goes to the top 5-bit field, the second to the 6-bit middle and the third to the
// low 5 bits, each by truncation.
static u16 s_u16From24(const u8* p) { return (u16)(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)); }

// This is point sampling with integer steps: output pixel (x, y) reads source pixel (x * stepX, y
// * stepY), so a 1024-wide image uses every second pixel. A side under 512 gives step 0, and that
// coordinate always reads 0. The output is plain rows, not tiled, and bFlip writes them bottom-up.
static void s_vDownScale24(u16* dst, i32 width, i32 height, const void* pixels, bool bFlip) {
  const u8* src = static_cast<const u8*>(pixels);
  const i64 stepX = std::max(width, 0) / kTex, stepY = std::max(height, 0) / kTex;
  for (i32 y = 0; y < kTex; y++) {
    const i64 row = (i64)y * stepY;
    u16* out = dst + (i64)(bFlip ? kTex - 1 - y : y) * kTex;
    for (i32 x = 0; x < kTex; x++) out[x] = s_u16From24(src + (row * width + (i64)x * stepX) * 3);
  }
}

void tsDisplay_DownScale24(u16* dst, i32 width, i32 height, const void* pixels) {
  s_vDownScale24(dst, width, height, pixels, false);
}

void tsDisplay_FlipDownScale24(u16* final, i32 width, i32 height, const void* pixels) {
  s_vDownScale24(final, width, height, pixels, true);
}

// Fields are widened by shifting left, so their low bits are 0; full red 31 becomes 248.
void tsDisplay_UpScale24(u8* dst, i32 width, i32 height, const void* pixels) {
  const u16* src = static_cast<const u16*>(pixels);
  const i64 n = (i64)std::max(width, 0) * std::max(height, 0);
  for (i64 i = 0; i < n; i++) {
    const u16 p = src[i];
    dst[3 * i] = (u8)((p >> 11) << 3);
    dst[3 * i + 1] = (u8)(((p >> 5) & 0x3F) << 2);
    dst[3 * i + 2] = (u8)((p & 0x1F) << 3);
  }
}

// Each output pixel is the truncated per-field average of a 2 x 2 block. An odd last row or column
// is dropped, so 5 x 3 gives 2 x 1. Four spread values fit in the room above each field, so the
// sum never carries between fields.
void tsDisplay_DownScale(u16* dst, i32 width, i32 height, const void* pixels) {
  const u16* src = static_cast<const u16*>(pixels);
  const i32 w2 = std::max(width, 0) / 2, h2 = std::max(height, 0) / 2;
  for (i32 y = 0; y < h2; y++) {
    for (i32 x = 0; x < w2; x++) {
      const u16* p = src + (i64)(2 * y) * width + 2 * x;
      const u32 sum =
          s_u32Spread(p[0]) + s_u32Spread(p[1]) + s_u32Spread(p[width]) + s_u32Spread(p[width + 1]);
      dst[(i64)y * w2 + x] = s_u16Fold(sum >> 2);
    }
  }
}

// The first width x height pixels of dst are not written. Level 1 is built from pixels, and each
// later level from the one just written. For 512 x 512 with 2 levels, 256 x 256 goes at offset
// 262144 and 128 x 128 at 327680. The loop stops early once a side is under 2.
void tsDisplay_CreateMipMap(u16* dst, i32 width, i32 height, const void* pixels, i32 levels) {
  // Level 0 is the image at dst (read from pixels); each level follows the
  // one before it.
  const u16* src = static_cast<const u16*>(pixels);
  u16* out = dst + (i64)std::max(width, 0) * std::max(height, 0);
  for (i32 l = 0; l < levels && width >= 2 && height >= 2; l++) {
    tsDisplay_DownScale(out, width, height, src);
    src = out;
    width /= 2;
    height /= 2;
    out += (i64)width * height;
  }
}
