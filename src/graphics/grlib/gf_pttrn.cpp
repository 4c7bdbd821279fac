// Patterned lines and the pattern step. A pattern is read bit by bit, least
// significant bit first; a 1 bit draws, a 0 bit skips.
#include <algorithm>

#include "graphics/grlib/gl_priv.h"

UINT32 gf_ResetPattern(GR_CONTEXT* ctx) {
  ctx->ptrnattrib.curbyte = 0;
  ctx->ptrnattrib.curbit = 0;
  ctx->ptrnattrib.zxcounter = 0;
  ctx->ptrnattrib.zycounter = 0;
  return GL_OK;
}

static const PTTRNINFO* s_pTable(const GR_CONTEXT* ctx) {
  return ctx->ptrnattrib.type < GL_PATTERN_ENTRIES ? &PatternInfo[ctx->ptrnattrib.type] : nullptr;
}

SINT gf_CheckPattern(GR_CONTEXT* ctx) {
  PATTERNATTRIB* p = &ctx->ptrnattrib;
  const PTTRNINFO* pTable = s_pTable(ctx);
  if (!p->status) return 1;
  // A selected table without data (never registered) has no gaps to show.
  if (p->ptr == nullptr || pTable == nullptr || pTable->BlockSize < 1) return 1;
  // A zoom of 0 uses each bit once, as a zoom of 1 does.
  const int nZoom = std::max<int>(p->zx, 1);
  p->zxcounter = (ZOOMFACTOR)((p->zxcounter + 1) % nZoom);
  if (p->zxcounter == 0) {
    p->curbit = (UCHAR)((p->curbit + 1) % 8);
    if (p->curbit == 0) {
      p->curbyte++;
      if (p->curbyte >= pTable->BlockSize) p->curbyte = 0;
    }
  }
  return (p->ptr[p->curbyte] >> p->curbit) & 1;
}

UINT32 gf_DrawPttrnLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT clipflag) {
  if (ctx->ptrnattrib.type == 0 && ctx->ptrnattrib.index == GL_PATTERN_UNDULATED) {
    return gf_DrawUndulatedLine(ctx, x1, y1, x2, y2);
  }
  if (ctx->ptrnattrib.type == 0 && ctx->ptrnattrib.index == GL_PATTERN_CROSS) {
    return gf_DrawCrossLine(ctx, x1, y1, x2, y2, 1);
  }
  return gl_u32WalkedLine(ctx, x1, y1, x2, y2, clipflag, true);
}

static int64_t s_s64Mod(int64_t a, int64_t n) {
  const int64_t r = a % n;
  return r < 0 ? r + n : r;
}

UINT32 gf_HorLineWithPattern(GR_CONTEXT* ctx, SINT x, SINT y, SINT n) {
  const int64_t xa = n >= 0 ? (int64_t)x : (int64_t)x + n + 1;
  const int64_t xb = n >= 0 ? (int64_t)x + n : (int64_t)x + 1;
  GL_CHECK(gl_bInBuffer(ctx, xa, y) && gl_bInBuffer(ctx, xb, y), "run outside the buffer");
  GL_BUFFER_CLIP whole(ctx);
  const PTTRNINFO* pTable = s_pTable(ctx);
  const UCHAR* pData = ctx->ptrnattrib.ptr;
  if (pTable == nullptr || pData == nullptr || pTable->PixWidth < 1 || pTable->PixHeight < 1) return GL_OK;
  const int64_t nRowBytes = ((int64_t)pTable->PixWidth + 7) / 8;
  const int64_t nRow = s_s64Mod((int64_t)ctx->pixdim.ph - 1 - y, pTable->PixHeight);
  const int64_t a = std::max<int64_t>(xa, ctx->cliporig.px);
  const int64_t b = std::min<int64_t>(xb, ctx->cliplim.px);
  if (y < ctx->cliporig.py || y > ctx->cliplim.py) return GL_OK;
  for (int64_t px = a; px <= b; px++) {
    const int64_t nBit = s_s64Mod(px, pTable->PixWidth);
    const int64_t nByte = nRow * nRowBytes + nBit / 8;
    // A pattern shorter than its rows says has nothing more to show.
    if (nByte >= pTable->BlockSize) continue;
    if ((pData[nByte] >> (nBit % 8)) & 1) gl_vPut(ctx, px, y);
  }
  return GL_OK;
}
