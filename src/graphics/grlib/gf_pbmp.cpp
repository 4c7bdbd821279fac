// Printing of registered 4-bit bitmaps at the pen, with direction, zoom and
// transparency. A nibble v is drawn in palette entry v.
#include "graphics/grlib/gl_priv.h"

// Pixel step along a row and row step, per direction; any other direction
// prints pixels up and rows right.
static const SINT s_anPixelStep[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, -1}};
static const SINT s_anRowStep[5][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, 0}};

static UINT32 s_u32Print(GR_CONTEXT* ctx, SINT image, int nDir, int64_t zx, int64_t zy) {
  BITMAPATTRIB* b = &ctx->bmpattrib;
  if (b->type >= GL_BITMAP_ENTRIES || image < 0 || image > 255) return GL_BAD_INDEX;
  const BMAPINFO* pInfo = &BitmapInfo[b->type];
  if (pInfo->BmapPtr == nullptr) return GL_BAD_INDEX;
  b->index = (BMAPTABLENDX)image;
  b->ptr = pInfo->BmapPtr + (int64_t)image * pInfo->BlockSize;

  const SINT* pPix = s_anPixelStep[nDir];
  const SINT* pRow = s_anRowStep[nDir];
  const GL_COLOUR savedColour = ctx->colour;
  UINT32 u32Status = GL_OK;
  for (int64_t i = 0; i < pInfo->PixHeight; i++) {
    const UCHAR* pSrc = b->ptr + i * pInfo->RowSize;
    for (int64_t a = 0; a < zy; a++) {
      const int64_t R = i * zy + a;
      for (int64_t j = 0; j < pInfo->PixWidth; j++) {
        const UINT32 v = (pSrc[j >> 1] >> ((j & 1) ? 0 : 4)) & 0xF;
        if (ctx->transpflag && v == b->transpcolour) continue;
        ctx->colour = gl_u32PaletteColour(v);
        for (int64_t c = 0; c < zx; c++) {
          const int64_t C = j * zx + c;
          const int64_t x = (int64_t)ctx->cp.px + C * pPix[0] + R * pRow[0];
          const int64_t y = (int64_t)ctx->cp.py + C * pPix[1] + R * pRow[1];
          if (!gl_bPutClipped(ctx, x, y)) u32Status = GL_CLIPPED;
        }
      }
    }
  }
  ctx->colour = savedColour;
  return u32Status;
}

UINT32 gf_PrintFastBitmap(GR_CONTEXT* ctx, SINT image) { return s_u32Print(ctx, image, 0, 1, 1); }

UINT32 gf_PrintBitmap(GR_CONTEXT* ctx, SINT image) {
  const int nDir = ctx->bmpattrib.bmpdir <= 3 ? ctx->bmpattrib.bmpdir : 4;
  return s_u32Print(ctx, image, nDir, ctx->bmpattrib.zx, ctx->bmpattrib.zy);
}
