// The cross line style: a line with a short tick across it at the start and
// every 7th step, optionally with a gap after each tick.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

UINT32 gf_DrawCrossLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT gapflag) {
  const grlib::BOOL savedStatus = ctx->ptrnattrib.status;
  ctx->ptrnattrib.status = GL_FALSE;

  const int64_t dx = (int64_t)x2 - x1;
  const int64_t dy = (int64_t)y2 - y1;
  const bool bXMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t dMajor = bXMajor ? dx : dy;
  const int64_t dMinor = bXMajor ? dy : dx;
  const int64_t M = std::llabs(dMajor);
  const int64_t sa = (dMajor > 0) - (dMajor < 0);
  const int64_t a0 = bXMajor ? x1 : y1;
  const int64_t b0 = bXMajor ? y1 : x1;
  // The minor coordinate in 16.16, from the start's pixel centre.
  const int64_t step = M == 0 ? 0 : dMinor * 65536 / M;
  const double r = (double)step / 65536.0;
  const int64_t tick1 = (int64_t)(r * (double)sa);        // along-axis shift of the ticks at +-1
  const int64_t tick2 = (int64_t)(2.0 * r * (double)sa);  // and at +-2

  UINT32 u32Status = GL_OK;
  auto plot = [&](int64_t a, int64_t b) {
    const bool bIn = bXMajor ? gl_bPutClipped(ctx, a, b) : gl_bPutClipped(ctx, b, a);
    if (!bIn) u32Status = GL_CLIPPED;
  };

  // Every pixel of step k lies within 2 of a(k) along the major axis, so
  // only those steps can reach the clip rectangle.
  const int64_t aLo = (bXMajor ? ctx->cliporig.px : ctx->cliporig.py) - 2;
  const int64_t aHi = (bXMajor ? ctx->cliplim.px : ctx->cliplim.py) + 2;
  int64_t kLo = 0, kHi = M;
  if (sa > 0) {
    kLo = std::max<int64_t>(kLo, aLo - a0);
    kHi = std::min<int64_t>(kHi, aHi - a0);
  } else if (sa < 0) {
    kLo = std::max<int64_t>(kLo, a0 - aHi);
    kHi = std::min<int64_t>(kHi, a0 - aLo);
  } else if (a0 < aLo || a0 > aHi) {
    kHi = -1;
  }
  if (kLo > 0 || kHi < M) u32Status = GL_CLIPPED;

  for (int64_t k = kLo; k <= kHi; k++) {
    const int64_t a = a0 + sa * k;
    const int64_t b = (b0 * 65536 + 0x8000 + k * step) >> 16;
    const int64_t phase = k % 7;
    if (!(gapflag && (phase == 3 || phase == 4))) plot(a, b);
    if (phase == 0) {
      plot(a - tick1, b + 1);
      plot(a + tick1, b - 1);
      plot(a - tick2, b + 2);
      plot(a + tick2, b - 2);
    }
  }
  ctx->ptrnattrib.status = savedStatus;
  return u32Status;
}
