// Segment clipping, solid lines and brush lines.
//
// Coordinates arrive as 32-bit physical pixels; every difference and sum is
// formed in 64 bits. The solid and patterned lines walk only the clipped
// segment; the brush line visits only the steps whose newly covered brush
// row or column crosses the clip rectangle, so that a line between far-away
// points costs no more than one across the clip rectangle and colours the
// same pixels as the walk of every step would.
#include <algorithm>
#include <cmath>
#include <optional>

#include "graphics/grlib/gl_priv.h"

// ---------------------------------------------------------------- the walk

static int64_t s_s64Sign(int64_t v) { return (v > 0) - (v < 0); }

void gl_vWalkInit(GL_WALK* w, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = x2 - x1;
  const int64_t dy = y2 - y1;
  const int64_t ax = dx < 0 ? -dx : dx;
  const int64_t ay = dy < 0 ? -dy : dy;
  w->x0 = x1;
  w->y0 = y1;
  w->sx = s_s64Sign(dx);
  w->sy = s_s64Sign(dy);
  w->bXMajor = ax >= ay;
  w->M = std::max(ax, ay);
  w->m = std::min(ax, ay);
  w->k = 0;
  w->x = x1;
  w->y = y1;
  w->d = 2 * w->m - w->M;
}

// m * k = M * q + r with 0 <= r < M, exactly, although m * k may need 66
// bits: q is estimated in double precision and corrected, and r is formed
// modulo 2^64, where its true value (small) is exact.
static void s_vDivMod(const GL_WALK* w, int64_t k, int64_t* pq, int64_t* pr) {
  int64_t q = (int64_t)std::floor((double)w->m * (double)k / (double)w->M);
  int64_t r = (int64_t)((uint64_t)w->m * (uint64_t)k - (uint64_t)w->M * (uint64_t)q);
  while (r < 0) {
    q--;
    r += w->M;
  }
  while (r >= w->M) {
    q++;
    r -= w->M;
  }
  *pq = q;
  *pr = r;
}

int64_t gl_s64WalkMinor(const GL_WALK* w, int64_t k) {
  if (w->M == 0) return 0;
  int64_t q, r;
  s_vDivMod(w, k, &q, &r);
  return q + (2 * r >= w->M ? 1 : 0);
}

int64_t gl_s64WalkFirstWithMinor(const GL_WALK* w, int64_t J) {
  if (J <= 0) return 0;
  if (w->m == 0 || J > w->m) return w->M + 1;
  // j(k) >= J  <=>  2mk + M >= 2MJ.
  double dEstimate = std::ceil((double)w->M * (2.0 * (double)J - 1.0) / (2.0 * (double)w->m));
  int64_t k = (int64_t)std::clamp(dEstimate, 0.0, (double)w->M);
  while (k > 0 && gl_s64WalkMinor(w, k - 1) >= J) k--;
  while (k <= w->M && gl_s64WalkMinor(w, k) < J) k++;
  return k;
}

void gl_vWalkJump(GL_WALK* w, int64_t k) {
  int64_t j = 0;
  w->d = 2 * w->m - w->M;
  if (w->M > 0) {
    int64_t q, r;
    s_vDivMod(w, k, &q, &r);
    const bool bUp = 2 * r >= w->M;
    j = q + (bUp ? 1 : 0);
    w->d = 2 * w->m - w->M + 2 * r - (bUp ? 2 * w->M : 0);
  }
  w->k = k;
  if (w->bXMajor) {
    w->x = w->x0 + w->sx * k;
    w->y = w->y0 + w->sy * j;
  } else {
    w->y = w->y0 + w->sy * k;
    w->x = w->x0 + w->sx * j;
  }
}

// ---------------------------------------------------------------- clipping

enum { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_TOP = 4, OUT_BOTTOM = 8 };

static int s_nOutcode(const GR_CONTEXT* ctx, int64_t x, int64_t y) {
  int n = 0;
  if (x < ctx->cliporig.px) n |= OUT_LEFT;
  if (x > ctx->cliplim.px) n |= OUT_RIGHT;
  if (y < ctx->cliporig.py) n |= OUT_TOP;
  if (y > ctx->cliplim.py) n |= OUT_BOTTOM;
  return n;
}

// The intersection of the segment's line with one edge line, when the edge
// crosses the segment's span and the other coordinate lies within the clip.
static bool s_bEdge(const GR_CONTEXT* ctx, int nEdge, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                    int64_t* px, int64_t* py) {
  const double dx = (double)(x2 - x1);
  const double dy = (double)(y2 - y1);
  if (nEdge == OUT_TOP || nEdge == OUT_BOTTOM) {
    const int64_t e = nEdge == OUT_TOP ? ctx->cliporig.py : ctx->cliplim.py;
    if (e < std::min(y1, y2) || e > std::max(y1, y2) || y1 == y2) return false;
    const double x = (double)x1 + dx / dy * (double)(e - y1);
    if (x < ctx->cliporig.px || x > ctx->cliplim.px) return false;
    *px = (int64_t)std::trunc(x);
    *py = e;
  } else {
    const int64_t e = nEdge == OUT_LEFT ? ctx->cliporig.px : ctx->cliplim.px;
    if (e < std::min(x1, x2) || e > std::max(x1, x2) || x1 == x2) return false;
    const double y = (double)y1 + dy / dx * (double)(e - x1);
    if (y < ctx->cliporig.py || y > ctx->cliplim.py) return false;
    *px = e;
    *py = (int64_t)std::trunc(y);
  }
  return true;
}

UINT32 gf_ClipLine(GR_CONTEXT* ctx, SINT* x1, SINT* y1, SINT* x2, SINT* y2, SINT* clipped, SINT* reversed) {
  *clipped = 0;
  *reversed = 0;
  const int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
  const int nA = s_nOutcode(ctx, ax, ay);
  const int nB = s_nOutcode(ctx, bx, by);
  if (nA == 0 && nB == 0) return GL_OK;
  if (nA & nB) return GL_CLIPPED;
  const SINT left = ctx->cliporig.px, right = ctx->cliplim.px;
  const SINT top = ctx->cliporig.py, bottom = ctx->cliplim.py;
  static const int s_anOrder[4] = {OUT_TOP, OUT_BOTTOM, OUT_LEFT, OUT_RIGHT};

  if (nA != 0 && nB != 0) {
    *clipped = 1;
    if (ax == bx) {
      *y1 = top;
      *y2 = bottom;
      return GL_OK;
    }
    if (ay == by) {
      *x1 = left;
      *x2 = right;
      return GL_OK;
    }
    int64_t px[2], py[2];
    int nFound = 0;
    for (int i = 0; i < 4 && nFound < 2; i++) {
      if (s_bEdge(ctx, s_anOrder[i], ax, ay, bx, by, &px[nFound], &py[nFound])) nFound++;
    }
    if (nFound < 2) return GL_CLIPPED;
    *x1 = (SINT)px[0];
    *y1 = (SINT)py[0];
    *x2 = (SINT)px[1];
    *y2 = (SINT)py[1];
    return GL_OK;
  }

  *clipped = 1;
  const bool bStartOut = nA != 0;
  const int nOut = bStartOut ? nA : nB;
  if (ax == bx || ay == by) {
    // Axis-parallel: a segment entering the rectangle runs from the pixel
    // before its end back to the edge; one leaving it from its start to the
    // edge. When the pixel before the end lies outside as well, nothing of
    // the segment is to be drawn but its excluded end.
    const bool bVertical = ax == bx;
    const int64_t lo = bVertical ? top : left;
    const int64_t hi = bVertical ? bottom : right;
    const int64_t s = bVertical ? ay : ax;
    const int64_t e = bVertical ? by : bx;
    int64_t from, to;
    if (bStartOut) {
      if (s < lo) {
        from = e - 1;
        to = lo;
      } else {
        from = e + 1;
        to = hi;
      }
      if (from < lo || from > hi) return GL_CLIPPED;
    } else {
      from = s;
      to = e < lo ? lo : hi;
    }
    if (bVertical) {
      *y1 = (SINT)from;
      *y2 = (SINT)to;
    } else {
      *x1 = (SINT)from;
      *x2 = (SINT)to;
    }
    return GL_OK;
  }
  for (int i = 0; i < 4; i++) {
    if (!(nOut & s_anOrder[i])) continue;
    int64_t px, py;
    if (!s_bEdge(ctx, s_anOrder[i], ax, ay, bx, by, &px, &py)) continue;
    if (bStartOut) {
      *x1 = (SINT)bx;
      *y1 = (SINT)by;
      *reversed = 1;
    }
    *x2 = (SINT)px;
    *y2 = (SINT)py;
    return GL_OK;
  }
  return GL_CLIPPED;
}

static UINT32 s_u32ClipSegment(GR_CONTEXT* ctx, SINT* x1, SINT* y1, SINT* x2, SINT* y2, SINT clipflag,
                               SINT* clipped, SINT* reversed) {
  if (!clipflag) {
    GL_CHECK(gl_bInBuffer(ctx, *x1, *y1) && gl_bInBuffer(ctx, *x2, *y2), "unclipped line outside the buffer");
  }
  // Clipping a segment that lies inside changes nothing, so release builds
  // clip unclipped lines to the buffer rather than write outside it.
  return gf_ClipLine(ctx, x1, y1, x2, y2, clipped, reversed);
}

// ---------------------------------------------------------------- solid line

UINT32 gl_u32WalkedLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT clipflag, bool bPattern) {
  ctx->cp = PIXELPOS{x2, y2};
  if (std::llabs((int64_t)x2 - x1) <= 1 && std::llabs((int64_t)y2 - y1) <= 1) {
    if (!gl_bInClip(ctx, x1, y1) || (bPattern && !gf_CheckPattern(ctx))) return GL_CLIPPED;
    gl_vPut(ctx, x1, y1);
    return GL_OK;
  }
  std::optional<GL_BUFFER_CLIP> whole;
  if (!clipflag) whole.emplace(ctx);
  SINT clipped = 0, reversed = 0;
  const UINT32 u32Status = s_u32ClipSegment(ctx, &x1, &y1, &x2, &y2, clipflag, &clipped, &reversed);
  if (u32Status != GL_OK) return u32Status;

  GL_WALK w;
  gl_vWalkInit(&w, x1, y1, x2, y2);
  if (w.M > 0) {
    if (!reversed && (!bPattern || gf_CheckPattern(ctx))) gl_bPutClipped(ctx, w.x, w.y);
    if (w.m == 0 && !bPattern) {
      // Axis-parallel: a run between the end pixels (word by word when
      // horizontal). A patterned one asks the pattern pixel by pixel.
      if (w.M > 1 && w.bXMajor) gl_vRunH(ctx, w.x + w.sx, (int64_t)x2 - w.sx, w.y);
      if (w.M > 1 && !w.bXMajor) gl_vRunV(ctx, w.x, w.y + w.sy, (int64_t)y2 - w.sy);
    } else {
      for (int64_t k = 1; k < w.M; k++) {
        gl_bWalkStep(&w);
        if (!bPattern || gf_CheckPattern(ctx)) gl_bPutClipped(ctx, w.x, w.y);
      }
    }
  }
  // The edge pixel of a clipped segment, without asking the pattern.
  if (clipped) gl_bPutClipped(ctx, x2, y2);
  return clipped ? GL_CLIPPED : GL_OK;
}

UINT32 gf_DrawSolidLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT clipflag) {
  return gl_u32WalkedLine(ctx, x1, y1, x2, y2, clipflag, false);
}

// ---------------------------------------------------------------- brush

// The brush square at (x, y), cut to the clip rectangle.
static void s_vSquare(GR_CONTEXT* ctx, int64_t x, int64_t y, int64_t r) {
  const int64_t ya = std::max<int64_t>(y - r, ctx->cliporig.py);
  const int64_t yb = std::min<int64_t>(y + r, ctx->cliplim.py);
  for (int64_t row = ya; row <= yb; row++) gl_vRunH(ctx, x - r, x + r, row);
}

UINT32 gf_PutBrushPixel(GR_CONTEXT* ctx, SINT x, SINT y, SINT dx, SINT dy) {
  const int64_t r = (int64_t)std::max<SINT>(ctx->PixelSize, 1) - 1;
  if (x == ctx->cp.px && y == ctx->cp.py) {
    s_vSquare(ctx, x, y, r);
    return GL_OK;
  }
  if (dx != 0) gl_vRunV(ctx, (int64_t)x + s_s64Sign(dx) * r, (int64_t)y - r, (int64_t)y + r);
  if (dy != 0) gl_vRunH(ctx, (int64_t)x - r, (int64_t)x + r, (int64_t)y + s_s64Sign(dy) * r);
  return GL_OK;
}

// Steps k (lo <= k <= hi) at which base + s * k (+ s * r) lies in [a, b].
static void s_vStepsInto(int64_t base, int64_t s, int64_t a, int64_t b, int64_t* plo, int64_t* phi) {
  if (s > 0) {
    *plo = a - base;
    *phi = b - base;
  } else if (s < 0) {
    *plo = base - b;
    *phi = base - a;
  } else {
    *plo = base >= a && base <= b ? INT64_MIN / 4 : 1;
    *phi = base >= a && base <= b ? INT64_MAX / 4 : 0;
  }
}

// The first steps of successive runs of a shallow walk: the step after
// which J minor steps have been taken, for J = 0, 1, 2 ... in turn. It is
// ceil((2J - 1) M / 2m) for 1 <= J <= m; from one J to the next it grows by
// M / m or one more, which an error term in [0, 2m) decides, so no product
// that could overflow is formed after the first.
struct GL_RUN_STARTS {
  const GL_WALK* w;
  int64_t J = 0, k = 0;  // J and its first step (M + 1: never)
  int64_t e = 0;         // 2m k - (2J - 1) M
  void vSet(int64_t nJ) {
    J = nJ;
    if (J <= 0) {
      k = 0;
    } else if (J > w->m) {
      k = w->M + 1;
    } else {
      k = gl_s64WalkFirstWithMinor(w, J);
      // Exact modulo 2^64, and its true value is small.
      e = (int64_t)((uint64_t)(2 * w->m) * (uint64_t)k - (uint64_t)(2 * J - 1) * (uint64_t)w->M);
    }
  }
  void vNext() {
    if (J < 1 || J >= w->m) {
      vSet(J + 1);
      return;
    }
    const int64_t Q = w->M / w->m, R = 2 * (w->M % w->m);
    J++;
    if (e >= R) {
      k += Q;
      e -= R;
    } else {
      k += Q + 1;
      e += 2 * w->m - R;
    }
  }
};

// The brush line from the pen as rows: the squares at steps 0 .. M - 1 of
// the walk cover, in each row, one unbroken stretch of columns (the steps
// whose square reaches the row are consecutive, and x moves one way along
// them), so each row of the clip is one run, put word by word. Only for
// the modes where putting a pixel twice is putting it once.
static void s_vBrushRows(GR_CONTEXT* ctx, const GL_WALK& w, int64_t r) {
  if (w.sy == 0) {
    const int64_t xLast = w.x0 + w.sx * (w.M - 1);
    for (int64_t row = std::max<int64_t>(w.y0 - r, ctx->cliporig.py);
         row <= std::min<int64_t>(w.y0 + r, ctx->cliplim.py); row++) {
      gl_vRunH(ctx, std::min(w.x0, xLast) - r, std::max(w.x0, xLast) + r, row);
    }
    return;
  }
  // Row y0 + sy t holds the squares of the steps (across a steep line) or
  // the runs (along a shallow one) t - r .. t + r.
  const int64_t tLast = w.bXMajor ? gl_s64WalkMinor(&w, w.M - 1) : w.M - 1;
  const int64_t tClipA = w.sy > 0 ? ctx->cliporig.py - w.y0 : w.y0 - ctx->cliplim.py;
  const int64_t tClipB = w.sy > 0 ? ctx->cliplim.py - w.y0 : w.y0 - ctx->cliporig.py;
  // ... and only the rows whose run reaches the clip's columns: a line
  // passing beside the clip costs nothing.
  int64_t tColA, tColB;
  int64_t cA, cB;
  s_vStepsInto(w.x0, w.sx, (int64_t)ctx->cliporig.px - r, (int64_t)ctx->cliplim.px + r, &cA, &cB);
  if (w.bXMajor) {
    cA = std::max<int64_t>(cA, 0);
    cB = std::min(cB, w.M - 1);
    if (cA > cB) return;
    tColA = gl_s64WalkMinor(&w, cA) - r;
    tColB = gl_s64WalkMinor(&w, cB) + r;
  } else {
    cA = std::max<int64_t>(cA, 0);
    cB = std::min(cB, gl_s64WalkMinor(&w, w.M - 1));
    if (cA > cB) return;
    tColA = gl_s64WalkFirstWithMinor(&w, cA) - r;
    tColB = std::min(gl_s64WalkFirstWithMinor(&w, cB + 1) - 1, w.M - 1) + r;
  }
  const int64_t tFrom = std::max({tClipA, tColA, -r}), tTo = std::min({tClipB, tColB, tLast + r});
  if (tFrom > tTo) return;
  int64_t lo = std::max<int64_t>(tFrom - r, 0), hi = std::min(tFrom + r, tLast);
  GL_WALK wLo = w, wHi = w;    // steep: the walk at steps lo and hi
  GL_RUN_STARTS a{&w}, b{&w};  // shallow: the runs lo and hi + 1
  if (w.bXMajor) {
    a.vSet(lo);
    b.vSet(hi + 1);
  } else {
    gl_vWalkJump(&wLo, lo);
    gl_vWalkJump(&wHi, hi);
  }
  for (int64_t t = tFrom;; t++) {
    int64_t xa, xb;
    if (w.bXMajor) {
      xa = w.x0 + w.sx * a.k;
      xb = w.x0 + w.sx * (std::min(b.k, w.M) - 1);
    } else {
      xa = wLo.x;
      xb = wHi.x;
    }
    gl_vRunH(ctx, std::min(xa, xb) - r, std::max(xa, xb) + r, w.y0 + w.sy * t);
    if (t == tTo) break;
    if (t + 1 - r > lo) {
      lo++;
      if (w.bXMajor)
        a.vNext();
      else
        gl_bWalkStep(&wLo);
    }
    if (t + 1 + r <= tLast) {
      hi++;
      if (w.bXMajor)
        b.vNext();
      else
        gl_bWalkStep(&wHi);
    }
  }
}

UINT32 gf_DrawBrushLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2) {
  if (x1 == x2 && y1 == y2) return GL_OK;
  const int64_t r = (int64_t)std::max<SINT>(ctx->PixelSize, 1) - 1;
  GL_WALK w;
  gl_vWalkInit(&w, x1, y1, x2, y2);
  if (ctx->mode != GL_MODE_XOR && x1 == ctx->cp.px && y1 == ctx->cp.py) {
    s_vBrushRows(ctx, w, r);
    ctx->cp = PIXELPOS{x2, y2};
    return GL_OK;
  }

  // The walk draws the whole square at the pen, then at every step only the
  // brush row or column the step newly covers. Each of those lies in the
  // clip rectangle for a short range of steps only: the leading edge across
  // the major axis for as many steps as the rectangle is long, the leading
  // edge along it for as many minor steps as the rectangle is wide. Pixel
  // combination modes are commutative, so visiting the two sets apart
  // colours what the walk would.
  if (x1 == ctx->cp.px && y1 == ctx->cp.py) s_vSquare(ctx, x1, y1, r);

  const int64_t a0 = w.bXMajor ? w.x0 : w.y0;
  const int64_t sa = w.bXMajor ? w.sx : w.sy;
  const int64_t b0 = w.bXMajor ? w.y0 : w.x0;
  const int64_t sb = w.bXMajor ? w.sy : w.sx;
  const int64_t aLo = w.bXMajor ? ctx->cliporig.px : ctx->cliporig.py;
  const int64_t aHi = w.bXMajor ? ctx->cliplim.px : ctx->cliplim.py;
  const int64_t bLo = w.bXMajor ? ctx->cliporig.py : ctx->cliporig.px;
  const int64_t bHi = w.bXMajor ? ctx->cliplim.py : ctx->cliplim.px;

  // Leading edges across the major axis: at a(k) + sa * r, steps 1 .. M - 1.
  int64_t kLo, kHi;
  s_vStepsInto(a0 + sa * r, sa, aLo, aHi, &kLo, &kHi);
  kLo = std::max<int64_t>(kLo, 1);
  kHi = std::min<int64_t>(kHi, w.M - 1);
  // Leading edges along the major axis: at the J-th minor step, b0 + sb * (J + r).
  int64_t jLo = 1, jHi = 0;
  if (w.m > 0) {
    s_vStepsInto(b0 + sb * r, sb, bLo, bHi, &jLo, &jHi);
    jLo = std::max<int64_t>(jLo, 1);
    jHi = std::min<int64_t>(jHi, gl_s64WalkMinor(&w, w.M - 1));
  }

  // Usually both kinds of edges lie in one short stretch of the walk: walk
  // it step by step. Otherwise (a brush far wider than the clip, or a
  // shallow line passing along it) visit the two kinds apart.
  const int64_t kFirstJ = jLo <= jHi ? gl_s64WalkFirstWithMinor(&w, jLo) : INT64_MAX;
  const int64_t kLastJ = jLo <= jHi ? gl_s64WalkFirstWithMinor(&w, jHi + 1) - 1 : INT64_MIN;
  const int64_t kFrom = std::max<int64_t>(std::min(kLo <= kHi ? kLo : INT64_MAX, kFirstJ), 1);
  const int64_t kTo = std::min<int64_t>(std::max(kLo <= kHi ? kHi : INT64_MIN, kLastJ), w.M - 1);
  const int64_t nSpan = (int64_t)(aHi - aLo) + (bHi - bLo) + 2;
  if (kFrom <= kTo && kTo - kFrom <= 4 * nSpan + 64) {
    gl_vWalkJump(&w, kFrom - 1);
    int64_t J = gl_s64WalkMinor(&w, kFrom - 1);
    for (int64_t k = kFrom; k <= kTo; k++) {
      const bool bMinor = gl_bWalkStep(&w);
      if (k >= kLo && k <= kHi) {
        if (w.bXMajor) {
          gl_vRunV(ctx, w.x + sa * r, w.y - r, w.y + r);
        } else {
          gl_vRunH(ctx, w.x - r, w.x + r, w.y + sa * r);
        }
      }
      if (bMinor && ++J >= jLo && J <= jHi) {
        if (w.bXMajor) {
          gl_vRunH(ctx, w.x - r, w.x + r, w.y + sb * r);
        } else {
          gl_vRunV(ctx, w.x + sb * r, w.y - r, w.y + r);
        }
      }
    }
    ctx->cp = PIXELPOS{x2, y2};
    return GL_OK;
  }

  if (kLo <= kHi) {
    gl_vWalkJump(&w, kLo);
    for (int64_t k = kLo;; k++) {
      if (w.bXMajor) {
        gl_vRunV(ctx, w.x + sa * r, w.y - r, w.y + r);
      } else {
        gl_vRunH(ctx, w.x - r, w.x + r, w.y + sa * r);
      }
      if (k == kHi) break;
      gl_bWalkStep(&w);
    }
  }

  if (w.m > 0) {
    for (int64_t J = jLo; J <= jHi; J++) {
      const int64_t k = gl_s64WalkFirstWithMinor(&w, J);
      if (k < 1 || k > w.M - 1) continue;
      const int64_t a = a0 + sa * k;
      const int64_t b = b0 + sb * (J + r);
      if (w.bXMajor) {
        gl_vRunH(ctx, a - r, a + r, b);
      } else {
        gl_vRunV(ctx, b, a - r, a + r);
      }
    }
  }
  ctx->cp = PIXELPOS{x2, y2};
  return GL_OK;
}

// ---------------------------------------------------------------- pen lines

static UINT32 s_u32Line(GR_CONTEXT* ctx, SINT x, SINT y, SINT clipflag) {
  if (ctx->ptrnattrib.status) return gf_DrawPttrnLine(ctx, ctx->cp.px, ctx->cp.py, x, y, clipflag);
  if (ctx->DrTool == BRUSH && ctx->PixelSize > 1) return gf_DrawBrushLine(ctx, ctx->cp.px, ctx->cp.py, x, y);
  return gf_DrawSolidLine(ctx, ctx->cp.px, ctx->cp.py, x, y, clipflag);
}

UINT32 gf_DrawAbsLine(GR_CONTEXT* ctx, SINT x, SINT y) { return s_u32Line(ctx, x, y, 1); }

UINT32 gf_DrawRelLine(GR_CONTEXT* ctx, SINT dx, SINT dy) {
  return s_u32Line(ctx, gl_nSat((int64_t)ctx->cp.px + dx), gl_nSat((int64_t)ctx->cp.py + dy), 1);
}

UINT32 gl_u32LineWithFlag(GR_CONTEXT* ctx, SINT x, SINT y, SINT clipflag) {
  return s_u32Line(ctx, x, y, clipflag);
}
