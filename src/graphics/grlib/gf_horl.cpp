// Pixels and horizontal runs combined by the context's mode.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

UINT32 gf_PutPixel(GR_CONTEXT* ctx, SINT x, SINT y) {
  GL_CHECK(gl_bInBuffer(ctx, x, y), "pixel outside the buffer");
  if (gl_bInBuffer(ctx, x, y)) gl_vPut(ctx, x, y);
  return GL_OK;
}

void gl_vRunH(GR_CONTEXT* ctx, int64_t xa, int64_t xb, int64_t y) {
  if (xa > xb) std::swap(xa, xb);
  if (y < ctx->cliporig.py || y > ctx->cliplim.py) return;
  xa = std::max<int64_t>(xa, ctx->cliporig.px);
  xb = std::min<int64_t>(xb, ctx->cliplim.px);
  if (xa > xb) return;
  UINT32* pRow = reinterpret_cast<UINT32*>(ctx->vsptr) + (int64_t)ctx->scrdim.rowsize * y;
  // A partial word at each end, whole words (two pixels) between.
  if (xa & 1) {
    gf_SetBit(pRow + (xa >> 1), 16, ctx->colour, ctx->mode);
    xa++;
  }
  if (xa <= xb && !(xb & 1)) {
    gf_SetBit(pRow + (xb >> 1), 0, ctx->colour, ctx->mode);
    xb--;
  }
  const UINT32 u32Pair = (ctx->colour & 0xFFFFu) * 0x10001u;
  for (int64_t i = xa >> 1; i <= (xb >> 1) && xa <= xb; i++) {
    switch (ctx->mode) {
      case GL_MODE_COPY:
        pRow[i] = u32Pair;
        break;
      case GL_MODE_AND:
        pRow[i] &= u32Pair;
        break;
      case GL_MODE_OR:
        pRow[i] |= u32Pair;
        break;
      case GL_MODE_XOR:
        pRow[i] ^= u32Pair;
        break;
      default:
        return;
    }
  }
}

UINT32 gf_HorLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT n) {
  if (n == 0) return GL_OK;
  const int64_t xa = n > 0 ? (int64_t)x : (int64_t)x + n + 1;
  const int64_t xb = n > 0 ? (int64_t)x + n - 1 : (int64_t)x;
  GL_CHECK(gl_bInBuffer(ctx, xa, y) && gl_bInBuffer(ctx, xb, y), "run outside the buffer");
  GL_BUFFER_CLIP whole(ctx);
  gl_vRunH(ctx, xa, xb, y);
  return GL_OK;
}
