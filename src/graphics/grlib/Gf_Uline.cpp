// The undulated line style: half circles of radius 2 strung along the line,
// their side alternating from one to the next.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

// The 12 points of the digital circle of radius 2, clockwise on the screen
// (physical y downward) from the top.
static const SINT s_anCircle[12][2] = {{0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},   {1, 2},
                                       {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -2}};

static SINT s_nSign(int64_t v) { return (SINT)((v > 0) - (v < 0)); }

void gf_FindArc(SINT x1, SINT y1, SINT x2, SINT y2, SINT* cx, SINT* cy, SINT* start, SINT* end) {
  const int64_t dx = (int64_t)x2 - x1;
  const int64_t dy = (int64_t)y2 - y1;
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  *cx = gl_nSat(x1 + dx / 2);
  *cy = gl_nSat(y1 + dy / 2);
  // The chord's direction, quantised by 3 x minor / major: below 1 the axis
  // point, otherwise the point one off the axis.
  SINT vx, vy;
  if (ax >= ay) {
    vx = (SINT)(2 * s_nSign(dx == 0 ? 1 : dx));
    vy = 3 * ay < ax ? 0 : s_nSign(dy);
  } else {
    vy = (SINT)(2 * s_nSign(dy));
    vx = 3 * ax < ay ? 0 : s_nSign(dx);
  }
  SINT q = 3;
  for (SINT i = 0; i < 12; i++) {
    if (s_anCircle[i][0] == vx && s_anCircle[i][1] == vy) q = i;
  }
  *end = q;
  *start = (q + 6) % 12;
}

UINT32 gf_DrawArc(GR_CONTEXT* ctx, SINT cx, SINT cy, SINT start, SINT end, SINT cw) {
  UINT32 u32Status = GL_OK;
  SINT i = ((start % 12) + 12) % 12;
  const SINT nEnd = ((end % 12) + 12) % 12;
  for (int n = 0; n < 12; n++) {
    if (!gl_bPutClipped(ctx, (int64_t)cx + s_anCircle[i][0], (int64_t)cy + s_anCircle[i][1]))
      u32Status = GL_CLIPPED;
    if (i == nEnd) break;
    i = cw ? (i + 1) % 12 : (i + 11) % 12;
  }
  return u32Status;
}

// Whether anything within 4 pixels of the box spanned by two points can lie
// in the clip rectangle.
static bool s_bNear(const GR_CONTEXT* ctx, int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
  return std::max(xa, xb) + 4 >= ctx->cliporig.px && std::min(xa, xb) - 4 <= ctx->cliplim.px &&
         std::max(ya, yb) + 4 >= ctx->cliporig.py && std::min(ya, yb) - 4 <= ctx->cliplim.py;
}

static void s_vWave(GR_CONTEXT* ctx, int64_t xa, int64_t ya, int64_t xb, int64_t yb, SINT side,
                    UINT32* pStatus) {
  if (!s_bNear(ctx, xa, ya, xb, yb)) {
    *pStatus = GL_CLIPPED;
    return;
  }
  SINT cx, cy, start, end;
  gf_FindArc((SINT)xa, (SINT)ya, (SINT)xb, (SINT)yb, &cx, &cy, &start, &end);
  if (gf_DrawArc(ctx, cx, cy, start, end, side) != GL_OK) *pStatus = GL_CLIPPED;
}

UINT32 gf_DrawUndulatedLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2) {
  const grlib::BOOL savedStatus = ctx->ptrnattrib.status;
  ctx->ptrnattrib.status = GL_FALSE;
  UINT32 u32Status = GL_OK;
  if (x1 == x2 && y1 == y2) {
    u32Status = gl_u32SetPixelPhys(ctx, x1, y1);
    ctx->ptrnattrib.status = savedStatus;
    return u32Status;
  }
  GL_WALK w;
  gl_vWalkInit(&w, x1, y1, x2, y2);
  const int64_t ax = std::llabs((int64_t)x2 - x1);
  const int64_t ay = std::llabs((int64_t)y2 - y1);

  if (!s_bNear(ctx, x1, y1, x2, y2)) {
    u32Status = GL_CLIPPED;
  } else if (ax <= 20 || ay <= 20 || ax == ay || (4 * w.m >= w.M && 3 * w.m <= 2 * w.M)) {
    // A wave point every 4th step: only the waves near the clip rectangle
    // need visiting. So it is too for slopes m / M from 1/4 to 2/3: any 3
    // steps of the walk take at most ceil(3m / M) <= 2 minor steps (9 + 4 is
    // not above 16) and any 4 at least floor(4m / M) >= 1 (16 + 1 is).
    const int64_t aLo = (w.bXMajor ? ctx->cliporig.px : ctx->cliporig.py) - 8;
    const int64_t aHi = (w.bXMajor ? ctx->cliplim.px : ctx->cliplim.py) + 8;
    const int64_t a0 = w.bXMajor ? w.x0 : w.y0;
    const int64_t sa = w.bXMajor ? w.sx : w.sy;
    int64_t kLo = sa > 0 ? aLo - a0 : a0 - aHi;
    int64_t kHi = sa > 0 ? aHi - a0 : a0 - aLo;
    int64_t iLo = std::max<int64_t>(1, kLo / 4);
    int64_t iHi = std::min<int64_t>(w.M / 4, kHi / 4 + 1);
    if (iLo > 1 || iHi < w.M / 4) u32Status = GL_CLIPPED;
    for (int64_t i = iLo; i <= iHi; i++) {
      gl_vWalkJump(&w, 4 * (i - 1));
      const int64_t xa = w.x, ya = w.y;
      gl_vWalkJump(&w, 4 * i);
      s_vWave(ctx, xa, ya, w.x, w.y, (SINT)((i - 1) & 1), &u32Status);
    }
  } else {
    // A wave point wherever the walk has gone more than 4 pixels from the
    // last one. The waves' phase depends on every step before, so the walk
    // runs from the start, drawing only near the clip rectangle, and stops
    // once it has left the rectangle behind.
    int64_t xLast = w.x, yLast = w.y;
    SINT side = 0;
    bool bSeen = false;
    for (int64_t k = 1; k <= w.M; k++) {
      gl_bWalkStep(&w);
      const int64_t ex = w.x - xLast;
      const int64_t ey = w.y - yLast;
      if (ex * ex + ey * ey <= 16) continue;
      if (s_bNear(ctx, xLast, yLast, w.x, w.y)) {
        bSeen = true;
        s_vWave(ctx, xLast, yLast, w.x, w.y, side, &u32Status);
      } else {
        u32Status = GL_CLIPPED;
        if (bSeen) break;
      }
      side ^= 1;
      xLast = w.x;
      yLast = w.y;
    }
  }
  ctx->ptrnattrib.status = savedStatus;
  return u32Status;
}
