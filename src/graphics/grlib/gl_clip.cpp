// The clip rectangle.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

UINT32 gr_SetClipArea(GR_CONTEXT* ctx, SINT x, SINT y, SINT width, SINT height) {
  // 64-bit, so that a far corner never wraps round into the buffer.
  int64_t left = x;
  int64_t right = (int64_t)x + width - 1;
  if (left > right) std::swap(left, right);
  int64_t bottom = (int64_t)ctx->pixdim.ph - 1 - y;
  int64_t top = bottom - height + 1;
  if (top > bottom) std::swap(top, bottom);

  bool bLimited = false;
  if (right > ctx->pixdim.pw - 1) {
    right = ctx->pixdim.pw - 1;
    bLimited = true;
  }
  if (bottom > ctx->pixdim.ph - 1) {
    bottom = ctx->pixdim.ph - 1;
    bLimited = true;
  }
  if (left < 0) {
    left = 0;
    bLimited = true;
  }
  if (top < 0) {
    top = 0;
    bLimited = true;
  }

  // A rectangle wholly outside the buffer ends up empty (left > right or
  // top > bottom) and lets nothing through.
  ctx->cliporig = PIXELPOS{gl_nSat(left), gl_nSat(top)};
  ctx->cliplim = PIXELPOS{gl_nSat(right), gl_nSat(bottom)};
  return bLimited ? GL_CLIPPED : GL_OK;
}
