// Lines from the pen.
#include "graphics/grlib/gl_priv.h"

// The pen ends at the line's end point whatever style drew it, so that a
// polyline continues from each joint (the decorated styles leave the pen
// alone on their own).
UINT32 gr_DrawAbsLine(GR_CONTEXT* ctx, SINT x, SINT y) {
  const SINT py = gl_nPhysY(ctx, y);
  const UINT32 u32Status = gl_u32LineWithFlag(ctx, x, py, 1);
  ctx->cp = PIXELPOS{x, py};
  return u32Status;
}

UINT32 gr_ClipAndDrawAbsLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT clipflag) {
  const SINT py = gl_nPhysY(ctx, y);
  const UINT32 u32Status = gl_u32LineWithFlag(ctx, x, py, clipflag);
  ctx->cp = PIXELPOS{x, py};
  return u32Status;
}
