// Vertical runs combined by the context's mode.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

// Fills column x from ya to yb inclusive, given in either order, cut to the clip rectangle;
// nothing is drawn when x lies outside its columns or the cut range is empty.
void gl_vRunV(GR_CONTEXT* ctx, int64_t x, int64_t ya, int64_t yb) {
  if (ya > yb) std::swap(ya, yb);
  if (x < ctx->cliporig.px || x > ctx->cliplim.px) return;
  ya = std::max<int64_t>(ya, ctx->cliporig.py);
  yb = std::min<int64_t>(yb, ctx->cliplim.py);
  if (ya > yb) return;
  // One half-word per row: the word pointer steps by the row size.
  UINT32* pWord = reinterpret_cast<UINT32*>(ctx->vsptr) + (int64_t)ctx->scrdim.rowsize * ya + (x >> 1);
  // Even x is the low half-word and odd x the high one, as gf_GetPixel reads them.
  const SINT shift = (x & 1) ? 16 : 0;
  for (int64_t y = ya; y <= yb; y++, pWord += ctx->scrdim.rowsize)
    gl_vSetBit(pWord, shift, ctx->colour, ctx->mode);
}

UINT32 gf_VertLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT n) {
  if (n == 0) return GL_OK;
  // y = 5, n = -2 gives rows 4..5.
  const int64_t ya = n > 0 ? (int64_t)y : (int64_t)y + n + 1;
  const int64_t yb = n > 0 ? (int64_t)y + n - 1 : (int64_t)y;
  GL_CHECK(gl_bInBuffer(ctx, x, ya) && gl_bInBuffer(ctx, x, yb), "run outside the buffer");
  GL_BUFFER_CLIP whole(ctx);
  gl_vRunV(ctx, x, ya, yb);
  return GL_OK;
}
