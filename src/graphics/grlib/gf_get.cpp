// Single-pixel access: combining a 16-bit value into half a word, and
// reading a pixel back.
#include "graphics/grlib/gl_priv.h"

void gf_SetBit(UINT32* word, SINT shift, UINT32 value, UCHAR mode) { gl_vSetBit(word, shift, value, mode); }

UINT32 gf_GetPixel(GR_CONTEXT* ctx, SINT x, SINT y) {
  GL_CHECK(x >= 0 && x < ctx->pixdim.pw && y >= 0 && y < ctx->pixdim.ph, "pixel read outside the buffer");
  if (x < 0 || x >= ctx->pixdim.pw || y < 0 || y >= ctx->pixdim.ph) return 0;
  const UINT32 u32Word =
      reinterpret_cast<const UINT32*>(ctx->vsptr)[(int64_t)ctx->scrdim.rowsize * y + (x >> 1)];
  return (x & 1) ? u32Word >> 16 : u32Word & 0xFFFFu;
}
