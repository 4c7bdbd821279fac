// Helpers shared by the modules of the chart primitive library: pixel
// access, clip tests in 64-bit coordinates (so that no sum of two 32-bit
// coordinates overflows), the exact Bresenham walk with its jump to any
// step, and the debug check of the routines that leave clipping to their
// caller. Not for use outside grlib.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/grlib/gp_gl.h"

#if defined(SH_CHECKS)
#define GL_CHECK(cond, text)                                \
  do {                                                      \
    if (!(cond)) gl_vCheckFailed(__FILE__, __LINE__, text); \
  } while (0)
#else
#define GL_CHECK(cond, text) ((void)0)
#endif

// Reports a broken caller guarantee and aborts (debug and test builds).
[[noreturn]] void gl_vCheckFailed(const char* zFile, int nLine, const char* zText);

extern SINT gl_nPaletteEntries;

// Palette entry v, or black when the palette does not hold it.
inline UINT32 gl_u32PaletteColour(int64_t v) {
  if (gl_pucPalette == nullptr || v < 0 || v >= gl_nPaletteEntries) return 0;
  return (COLOR)gl_pucPalette[v];
}

inline SINT gl_nSat(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (SINT)v;
}

// Physical row of an upward y.
inline SINT gl_nPhysY(const GR_CONTEXT* ctx, SINT y) {
  return gl_nSat((int64_t)ctx->pixdim.ph - 1 - (int64_t)y);
}

inline bool gl_bInClip(const GR_CONTEXT* ctx, int64_t x, int64_t y) {
  return x >= ctx->cliporig.px && x <= ctx->cliplim.px && y >= ctx->cliporig.py && y <= ctx->cliplim.py;
}

inline bool gl_bInBuffer(const GR_CONTEXT* ctx, int64_t x, int64_t y) {
  return x >= 0 && x < ctx->pixdim.pw && y >= 0 && y < ctx->pixdim.ph;
}

// The routines that leave clipping to their caller may draw anywhere in the
// buffer: while one lives, the clip rectangle is the whole buffer.
struct GL_BUFFER_CLIP {
  GR_CONTEXT* ctx;
  PIXELPOS orig, lim;
  explicit GL_BUFFER_CLIP(GR_CONTEXT* c) : ctx(c), orig(c->cliporig), lim(c->cliplim) {
    c->cliporig = PIXELPOS{0, 0};
    c->cliplim = PIXELPOS{c->pixdim.pw - 1, c->pixdim.ph - 1};
  }
  ~GL_BUFFER_CLIP() {
    ctx->cliporig = orig;
    ctx->cliplim = lim;
  }
  GL_BUFFER_CLIP(const GL_BUFFER_CLIP&) = delete;
  GL_BUFFER_CLIP& operator=(const GL_BUFFER_CLIP&) = delete;
};

// gf_SetBit where the compiler can see it: every line, run and brush puts
// its pixels through it, and a call per pixel costs more than the pixel.
inline void gl_vSetBit(UINT32* word, SINT shift, UINT32 value, UCHAR mode) {
  const UINT32 u32Mask = 0xFFFFu << shift;
  const UINT32 u32Value = (value & 0xFFFFu) << shift;
  switch (mode) {
    case GL_MODE_COPY:
      *word = (*word & ~u32Mask) | u32Value;
      break;
    case GL_MODE_AND:
      *word &= u32Value | ~u32Mask;
      break;
    case GL_MODE_OR:
      *word |= u32Value;
      break;
    case GL_MODE_XOR:
      *word ^= u32Value;
      break;
    default:
      break;  // any other mode leaves the pixel
  }
}

// Combines the context colour into pixel (x, y), which the caller has
// checked to lie inside the clip rectangle.
inline void gl_vPut(GR_CONTEXT* ctx, int64_t x, int64_t y) {
  UINT32* pWord = reinterpret_cast<UINT32*>(ctx->vsptr) + (int64_t)ctx->scrdim.rowsize * y + (x >> 1);
  gl_vSetBit(pWord, (x & 1) ? 16 : 0, ctx->colour, ctx->mode);
}

// Pixel (x, y) when it lies inside the clip rectangle; false otherwise.
inline bool gl_bPutClipped(GR_CONTEXT* ctx, int64_t x, int64_t y) {
  if (!gl_bInClip(ctx, x, y)) return false;
  gl_vPut(ctx, x, y);
  return true;
}

// Row y, columns xa..xb (either order), cut to the clip rectangle. Inline:
// a brush line puts one short run per row.
inline void gl_vRunH(GR_CONTEXT* ctx, int64_t xa, int64_t xb, int64_t y) {
  if (xa > xb) std::swap(xa, xb);
  if (y < ctx->cliporig.py || y > ctx->cliplim.py) return;
  xa = std::max<int64_t>(xa, ctx->cliporig.px);
  xb = std::min<int64_t>(xb, ctx->cliplim.px);
  if (xa > xb) return;
  UINT32* pRow = reinterpret_cast<UINT32*>(ctx->vsptr) + (int64_t)ctx->scrdim.rowsize * y;
  // A partial word at each end, whole words (two pixels) between.
  if (xa & 1) {
    gl_vSetBit(pRow + (xa >> 1), 16, ctx->colour, ctx->mode);
    xa++;
  }
  if (xa <= xb && !(xb & 1)) {
    gl_vSetBit(pRow + (xb >> 1), 0, ctx->colour, ctx->mode);
    xb--;
  }
  if (xa > xb) return;
  const UINT32 u32Pair = (ctx->colour & 0xFFFFu) * 0x10001u;
  UINT32* p = pRow + (xa >> 1);
  UINT32* const pEnd = pRow + (xb >> 1) + 1;
  switch (ctx->mode) {
    case GL_MODE_COPY:
      for (; p < pEnd; p++) *p = u32Pair;
      break;
    case GL_MODE_AND:
      for (; p < pEnd; p++) *p &= u32Pair;
      break;
    case GL_MODE_OR:
      for (; p < pEnd; p++) *p |= u32Pair;
      break;
    case GL_MODE_XOR:
      for (; p < pEnd; p++) *p ^= u32Pair;
      break;
    default:
      break;
  }
}
// Column x, rows ya..yb (either order), cut to the clip rectangle.
void gl_vRunV(GR_CONTEXT* ctx, int64_t x, int64_t ya, int64_t yb);

// The midpoint walk of the solid line from (x1, y1) toward (x2, y2): one step
// along the major axis per pixel, a minor step when the decision variable is
// 0 or more. After k steps the walk has taken j(k) = floor((2mk + M) / 2M)
// minor steps (m, M the minor and major extents), which lets a caller jump
// to any step without walking the ones before.
struct GL_WALK {
  int64_t x0, y0;  // start
  int64_t sx, sy;  // unit steps toward the end (0 when that extent is 0)
  int64_t M, m;    // major and minor extents
  bool bXMajor;    // x is the major axis
  int64_t k;       // steps taken
  int64_t x, y;    // position after k steps
  int64_t d;       // decision variable before the next step
};

void gl_vWalkInit(GL_WALK* w, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// Minor steps taken in the first k steps.
int64_t gl_s64WalkMinor(const GL_WALK* w, int64_t k);
// The first step k (0 <= k <= M) after which J minor steps have been taken,
// M + 1 when the walk never gets there.
int64_t gl_s64WalkFirstWithMinor(const GL_WALK* w, int64_t J);
// Puts the walk at step k.
void gl_vWalkJump(GL_WALK* w, int64_t k);
// One step; returns whether it was a minor step as well.
inline bool gl_bWalkStep(GL_WALK* w) {
  bool bMinor = w->d >= 0;
  if (w->bXMajor) {
    w->x += w->sx;
    if (bMinor) w->y += w->sy;
  } else {
    w->y += w->sy;
    if (bMinor) w->x += w->sx;
  }
  w->d += bMinor ? 2 * (w->m - w->M) : 2 * w->m;
  w->k++;
  return bMinor;
}

// The solid line (bPattern false) or the plain patterned one: from the start
// pixel up to the end pixel excluded, clipped (an unclipped one, which the
// caller keeps inside the buffer, against the buffer: checked in debug
// builds); the edge pixel of a clipped segment included. The pen moves to
// the end.
UINT32 gl_u32WalkedLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT clipflag, bool bPattern);

// The line of gr_DrawAbsLine (clipflag set) and gr_ClipAndDrawAbsLine.
UINT32 gl_u32LineWithFlag(GR_CONTEXT* ctx, SINT x, SINT y, SINT clipflag);

// Physical-coordinate pixel of gr_SetPixel: pen move, pattern, brush square.
UINT32 gl_u32SetPixelPhys(GR_CONTEXT* ctx, SINT x, SINT y);
