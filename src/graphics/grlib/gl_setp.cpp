// Pattern selection. The pattern position and counters restart whenever the
// pattern changes, is switched on or off, or is reset.
#include "graphics/grlib/gl_priv.h"

static void s_vRestart(PATTERNATTRIB* p) {
  p->curbyte = 0;
  p->curbit = 0;
  p->zxcounter = 0;
  p->zycounter = 0;
}

UINT32 gr_SetPatternType(GR_CONTEXT* ctx, SINT type) {
  if (type < 0 || type >= GL_PATTERN_ENTRIES) return GL_BAD_INDEX;
  PATTERNATTRIB* p = &ctx->ptrnattrib;
  p->type = (PTTRNTYPE)type;
  p->index = 0;
  p->ptr = PatternInfo[type].PttrnPtr;
  s_vRestart(p);
  p->zx = 1;
  p->zy = 1;
  return GL_OK;
}

UINT32 gr_SetPatternIndex(GR_CONTEXT* ctx, SINT index) {
  if (index < 0 || index > 255) return GL_BAD_INDEX;
  PATTERNATTRIB* p = &ctx->ptrnattrib;
  const PTTRNINFO* pInfo = &PatternInfo[p->type < GL_PATTERN_ENTRIES ? p->type : 0];
  p->index = (PTTRNTABLENDX)index;
  // Table 0 is never registered: its indexes 254 and 255 name the decorated
  // styles and need no data.
  p->ptr = pInfo->PttrnPtr == nullptr ? nullptr : pInfo->PttrnPtr + (int64_t)index * pInfo->BlockSize;
  s_vRestart(p);
  p->zx = 1;
  p->zy = 1;
  return GL_OK;
}

UINT32 gr_SetPatternStatus(GR_CONTEXT* ctx, grlib::BOOL status) {
  ctx->ptrnattrib.status = status;
  s_vRestart(&ctx->ptrnattrib);
  return GL_OK;
}

UINT32 gr_SetPatternZoom(GR_CONTEXT* ctx, ZOOMFACTOR zx, ZOOMFACTOR zy) {
  ctx->ptrnattrib.zx = zx;
  ctx->ptrnattrib.zy = zy;
  ctx->ptrnattrib.zxcounter = 0;
  ctx->ptrnattrib.zycounter = 0;
  return GL_OK;
}

UINT32 gr_ResetPattern(GR_CONTEXT* ctx) { return gf_ResetPattern(ctx); }
