// The pen and single pixels.
#include "graphics/grlib/gl_priv.h"

UINT32 gr_SetAbsPenPos(GR_CONTEXT* ctx, SINT x, SINT y) {
  ctx->cp = PIXELPOS{x, gl_nPhysY(ctx, y)};
  // The pen moves even to a point outside the clip; only the status tells.
  return gl_bInClip(ctx, ctx->cp.px, ctx->cp.py) ? GL_OK : GL_CLIPPED;
}

UINT32 gr_GetLogicPosition(GR_CONTEXT* ctx, PIXELPOS* out) {
  out->px = ctx->cp.px;
  // Physical row 0 with a height of 480 gives logical row 479.
  out->py = gl_nSat((int64_t)ctx->pixdim.ph - ctx->cp.py - 1);
  return GL_OK;
}

UINT32 gl_u32SetPixelPhys(GR_CONTEXT* ctx, SINT x, SINT y) {
  ctx->cp = PIXELPOS{x, y};
  if (!gl_bInClip(ctx, x, y)) return GL_CLIPPED;
  if (ctx->ptrnattrib.status) {
    if (gf_CheckPattern(ctx)) gl_vPut(ctx, x, y);
    return GL_OK;
  }
  // The pen was just set to (x, y), so gf_PutBrushPixel draws the whole brush square.
  if (ctx->DrTool == BRUSH && ctx->PixelSize > 1) return gf_PutBrushPixel(ctx, x, y, 0, 0);
  gl_vPut(ctx, x, y);
  return GL_OK;
}

UINT32 gr_SetPixel(GR_CONTEXT* ctx, SINT x, SINT y) { return gl_u32SetPixelPhys(ctx, x, gl_nPhysY(ctx, y)); }
