// Bitmap printing attributes: zoom, direction and transparency.
#include "graphics/grlib/gl_priv.h"

// Only zoom 1 x 1 with direction 0 lets gr_PrintBitmapWithType take gf_PrintFastBitmap; any other
// setting goes through gf_PrintBitmap.
UINT32 gr_SetBitmapZoom(GR_CONTEXT* ctx, ZOOMFACTOR zx, ZOOMFACTOR zy) {
  ctx->bmpattrib.zx = zx;
  ctx->bmpattrib.zy = zy;
  return GL_OK;
}

UINT32 gr_SetBitmapDirection(GR_CONTEXT* ctx, PRINTDIR direction) {
  ctx->bmpattrib.bmpdir = direction;
  return GL_OK;
}

UINT32 gr_SetTranspAttr(GR_CONTEXT* ctx, SINT flag, GL_COLOUR colour) {
  ctx->transpflag = flag;
  ctx->bmpattrib.transpcolour = colour;
  return GL_OK;
}
