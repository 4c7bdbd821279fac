// Pixels and horizontal runs combined by the context's mode.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

// Tests the whole buffer, not the clip, and returns GL_OK even when skipping.
UINT32 gf_PutPixel(GR_CONTEXT* ctx, SINT x, SINT y) {
  GL_CHECK(gl_bInBuffer(ctx, x, y), "pixel outside the buffer");
  if (gl_bInBuffer(ctx, x, y)) gl_vPut(ctx, x, y);
  return GL_OK;
}

UINT32 gf_HorLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT n) {
  if (n == 0) return GL_OK;
  // n counts pixels and its sign gives the direction: x = 10, n = 3 gives 10..12; n = -3 gives
  // 8..10.
  const int64_t xa = n > 0 ? (int64_t)x : (int64_t)x + n + 1;
  const int64_t xb = n > 0 ? (int64_t)x + n - 1 : (int64_t)x;
  GL_CHECK(gl_bInBuffer(ctx, xa, y) && gl_bInBuffer(ctx, xb, y), "run outside the buffer");
  GL_BUFFER_CLIP whole(ctx);
  gl_vRunH(ctx, xa, xb, y);
  return GL_OK;
}
