// A small software 3-D renderer in 16.16 fixed point: model-view and
// projection matrix stacks, vertex and texture-coordinate arrays,
// transformation and clipping of vertices, perspective-correct texture
// mapping of quadrilaterals and line strips into a 16-bit RGB 5-6-5 back
// buffer (Width x Height pixels, rows top-down), double buffering, and the
// image routines that build 512 x 512 terrain textures.
//
// Input vertex coordinates have 11 fractional bits; texture coordinates are
// 16-bit fractions across the texture. Textures are 512 x 512 texels in
// 16 x 16 tiles, rows of 32 tiles: texel (x, y) lies at
// ((y / 16) * 32 + x / 16) * 256 + (y % 16) * 16 + x % 16.
//
// Drawing never leaves the target: rows beyond the 480 scan entries or the
// height, columns beyond the width, and texels beyond the texture are cut off.
#pragma once

#include <cstdint>

#include "graphics/tsMatrix.h"

constexpr i32 TS_OK = 0;
constexpr i32 TS_ERR = (i32)0x80000000u;  // a vertex range the heap cannot hold
constexpr i32 TS_ERR_MVStackOverflow = (i32)0x80000001u;
constexpr i32 TS_ERR_ProjStackOverflow = (i32)0x80000002u;
constexpr i32 TS_ERR_MVStackUnderflow = (i32)0x80000003u;
constexpr i32 TS_ERR_ProjStackUnderflow = (i32)0x80000004u;
constexpr i32 TS_ERR_NoAvailableTextures = (i32)0x80000005u;  // textured drawing without a texture

constexpr i32 tsRM_FULL = 0;
constexpr i32 tsRM_FLAT = 1;

constexpr i32 TS_MODELVIEW = 0;
constexpr i32 TS_PROJECTION = 1;
constexpr i32 TS_TEXTURE = 2;

// Clip outcode bits of a transformed vertex.
constexpr i32 TS_CLIP_YLOW = 1;    // y < -w
constexpr i32 TS_CLIP_YHIGH = 2;   // y > w
constexpr i32 TS_CLIP_XLOW = 4;    // x < -w
constexpr i32 TS_CLIP_XHIGH = 8;   // x > w
constexpr i32 TS_CLIP_ZLOW = 16;   // z < 0
constexpr i32 TS_CLIP_ZHIGH = 32;  // z > w
constexpr i32 TS_CLIP_W0 = 64;     // w = 0

constexpr i32 TS_SCAN_ROWS = 480;
constexpr i32 TS_STACK_DEPTH = 16;
constexpr i32 TS_TEXTURES = 128;
constexpr i32 TS_CLIP_VERTICES = 72;
constexpr i32 TS_CLIP_CORNERS = 24;
constexpr i32 TS_TEXTURE_SIZE = 512;

typedef struct {
  i32 x, y;  // 16.16 pixels
  i32 w;     // 16.16
  i32 iw;    // 1/w, 16.16
  i32 u, v;  // texture coordinates
  i32 color;
} tsVertex;

typedef struct {
  i32 x, y, z, w;  // 16.16 after transformation
  i32 u, v;
  i32 color;
  i32 clip;  // outcode
} tsTVertex;

typedef struct _tsScan {
  i32 points;  // edges that reached the row
  i32 x1;      // left end, 16.16
  i64 z1;      // the row's 1/w
  i64 u1, v1;  // u/w and v/w at the left end
  i32 x2;      // right end, 16.16
  i64 u2, v2;
} tsScanInfo;

typedef struct tile_cache {
  i32 tile;
  i32 active;
  u32 tix;
} tsTileCache;

typedef struct {
  i32 Width, Height, DispSize, RenderPitch;
  u32 ClientState, GeneralState;
  i32 Error;
  i32 RenderMode;
  u32 CurColor, ClearColor;
  const i32* VertexArray;
  i32 VertexSize, VertexStride, VertexType;
  const void* ColorArray;
  i32 ColorSize, ColorStride, ColorType;
  const i32* TexCoordArray;
  i32 TexCoordSize, TexCoordStride, TexCoordType;
  tsTVertex* TVerts;
  i32 TVertCount;
  tsVertex* SVerts;
  i32 SVertCount;
  tsTVertex ClipTVerts[TS_CLIP_VERTICES];
  tsVertex ClipVerts[TS_CLIP_VERTICES];
  i32 ClipIndices[TS_CLIP_VERTICES];
  i32 MatrixMode, MVStackPtr, ProjStackPtr;
  i32 UpdateOpenGlMatrix;
  tsMatrix OpenGlMatrix;
  i32 vertOffsetX, vertOffsetY;
  tsMatrix Combine;
  tsMatrix ModelView[TS_STACK_DEPTH];
  tsMatrix Projection[TS_STACK_DEPTH];
  i32 CameraX, CameraY, CameraZ;
  u32* BackBuffer;
  u32* FrontBuffer;
  u32* RenderSurface;
  i32 ViewScaleX, ViewScaleY, ViewTransX, ViewTransY;
  const u16* Texture[TS_TEXTURES];
  const u16* CurTexturePtr;
  i32 WireFrame, NoClipping;
  tsScanInfo Scans[TS_SCAN_ROWS];
  i32 MinScan, MaxScan;
  // Bookkeeping of the vertex buffers: whether the renderer allocated them
  // (it frees only its own), and the range processed last (only its
  // vertices may be drawn).
  i32 OwnsVertexBuffers;
  i32 ProcessedStart, ProcessedEnd;
} tsDisplay;

// Set-up and state.
void tsDisplay_Init(tsDisplay* m, i32 width, i32 height, void* front, void* back, void* param);
// Frees the vertex buffers the renderer allocated.
void tsDisplay_Release(tsDisplay* m);
void tsDisplay_Resize(tsDisplay* m, i32 width, i32 height);
void tsDisplay_SwapBuffers(tsDisplay* m);
void tsDisplay_SetColor(tsDisplay* m, u32 color);
void tsDisplay_Enable(tsDisplay* m, u32 state);
void tsDisplay_Disable(tsDisplay* m, u32 state);
void tsDisplay_VertexPointer(tsDisplay* m, i32 size, i32 type, i32 stride, const void* ptr);
void tsDisplay_ColorPointer(tsDisplay* m, i32 size, i32 type, i32 stride, const void* ptr);
void tsDisplay_TexCoordPointer(tsDisplay* m, i32 size, i32 type, i32 stride, const void* ptr);
void tsDisplay_SetVertexBuffers(tsDisplay* m, tsTVertex* trans, tsVertex* screen, i32 count);
void tsDisplay_Reserve(tsDisplay* m, tsTileCache* tcptr);
void tsDisplay_UnReserve(tsDisplay* m, tsTileCache* tcptr);
// Stores texture `slot` (0-127: a 512 x 512 tiled texture, or none) and makes
// it the one textured drawing uses; a slot outside sets
// TS_ERR_NoAvailableTextures and changes nothing.
void tsDisplay_BindTexture(tsDisplay* m, i32 slot, const u16* texture);
// tsRM_FLAT: every pixel = color. tsRM_FULL: the same DispSize x 2 bytes as
// 32-bit words color | alpha << 16 (the render surface holds 16-bit pixels).
void tsDisplay_ClearColorx(tsDisplay* m, i32 color, i32 alpha);

// Matrices: on the top of the stack MatrixMode selects (none in TS_TEXTURE).
void tsDisplay_MatrixMode(tsDisplay* m, i32 mode);
void tsDisplay_LoadMatrixx(tsDisplay* m, const tsMatrix* matrix);
void tsDisplay_LoadIdentity(tsDisplay* m);
void tsDisplay_Translatex(tsDisplay* m, i32 x, i32 y, i32 z);
void tsDisplay_Perspective(tsDisplay* m, float fov, float aspect, float znear, float zfar);
void tsDisplay_Rotatex(tsDisplay* m, i32 amount, i32 x, i32 y, i32 z);
void tsDisplay_PushMatrix(tsDisplay* m);
void tsDisplay_PopMatrix(tsDisplay* m);
void tsDisplay_CombineMatrices(tsDisplay* m);

// Geometry. ProcessVertices transforms vertices startVertex .. endVertex - 1
// and returns TRUE (1) when they are not all beyond one clip plane; a range
// whose buffers exceed the message heap's largest block sets TS_ERR and
// returns FALSE.
i32 tsDisplay_ProcessVertices(tsDisplay* m, i32 startVertex, i32 endVertex);
i32 tsDisplay_ProjectPoint(tsDisplay* m, i32 x, i32 y, i32 z, i32* sx, i32* sy);
i32 tsDisplay_ClipCheck(tsDisplay* m, i32 x, i32 y, i32 z, u32 clipCheck);
void tsDisplay_CalcZ(tsDisplay* display, i32 screenY, i32 x, i32 y, i32* z);
void tsDisplay_CalcX(tsDisplay* display, i32 screenX, i32* x, i32 y, i32 z);
// Quadrilaterals of four processed vertex indices each, textured with the
// bound texture (none: TS_ERR_NoAvailableTextures, nothing drawn).
void tsDisplay_DrawTextureQuad(tsDisplay* m, i32 count, const i32* indices);
// count segments in CurColor; indices holds count + 1 entries.
void tsDisplay_DrawLineStrip(tsDisplay* m, i32 count, const i32* indices);
// The edge walker and scan drawing behind DrawTextureQuad.
void tsDisplay_CalcScans(tsDisplay* m, const tsVertex* vtx0, const tsVertex* vtx1);
void tsDisplay_DrawScans(tsDisplay* m);

// Images (plain functions on pixel arrays of the sizes named).
void tsDisplay_FuseShadeHeight(u16* dst, const u8* shadeMap, const u8* heightMap, const u16* colorMap);
void tsDisplay_FusePhotoShadeHeight(u16* dst, const u16* photoMap, const u8* shadeMap, const u8* heightMap,
                                    const u16* colorMap, i32 enlarge);
void tsDisplay_Shade(u16* land, const u8* shade);
void tsDisplay_DownScale24(u16* dst, i32 width, i32 height, const void* pixels);
void tsDisplay_FlipDownScale24(u16* final, i32 width, i32 height, const void* pixels);
void tsDisplay_UpScale24(u8* dst, i32 width, i32 height, const void* pixels);
void tsDisplay_DownScale(u16* dst, i32 width, i32 height, const void* pixels);
void tsDisplay_CreateMipMap(u16* dst, i32 width, i32 height, const void* pixels, i32 levels);

// Index of texel (x, y) in the tiled layout.
constexpr i32 tsDisplay_TexelIndex(i32 x, i32 y) {
  return ((y / 16) * 32 + x / 16) * 256 + (y % 16) * 16 + x % 16;
}
