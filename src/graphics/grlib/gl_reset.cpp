// Context initialisation and the recorded video mode.
#include "graphics/grlib/gl_priv.h"

UINT32 gr_InitGC(GR_CONTEXT* ctx, SINT width, SINT height, VSCREENPTR buffer) {
  ctx->vsptr = buffer;
  ctx->npix = 2;
  ctx->pixdim = PIXELDIM{width, height};
  // Two 16-bit pixels share each 32-bit word, rounded up: width 5 gives (5 + 1) / 2 = 3 words, and
  // nbytes then counts 3 x 4 bytes per row.
  ctx->scrdim.rowsize = (SINT)(((int64_t)width + 1) / 2);
  ctx->scrdim.nrows = height;
  ctx->nbytes = (UINT32)((int64_t)ctx->scrdim.nrows * ctx->scrdim.rowsize * 4);
  ctx->cp = PIXELPOS{0, 0};
  ctx->mode = GL_MODE_COPY;
  ctx->colour = 0xFFFF;
  ctx->cliporig = PIXELPOS{0, 0};
  // A width or height of 0 puts the limit at -1, below the origin, so the clip rectangle admits no
  // pixel.
  ctx->cliplim = PIXELPOS{gl_nSat((int64_t)width - 1), gl_nSat((int64_t)height - 1)};
  ctx->fntattrib = FONTATTRIB{0, nullptr, 0, 1, 1, 0, 0};
  ctx->status = GC_VIRTUAL;
  ctx->transpflag = 0;
  ctx->PixelSize = 1;
  ctx->DrTool = STD_PEN;
  ctx->PrintDir = 0;
  return GL_OK;
}

UINT32 gr_SetVideoGraphMode(GR_CONTEXT* ctx) {
  ctx->status = GC_PHYSICAL;
  return GL_OK;
}

UINT32 gr_ResetVideoGraphMode(GR_CONTEXT* ctx) {
  ctx->status = GC_VIRTUAL;
  return GL_OK;
}
