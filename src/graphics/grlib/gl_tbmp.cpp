// Registration and printing of 4-bit bitmaps.
#include "graphics/grlib/gl_priv.h"

UINT32 gr_InitBitmap(GR_CONTEXT* ctx, const UCHAR* data, SINT index, SINT width, SINT height, SINT size) {
  if (index < 0 || index >= GL_BITMAP_ENTRIES) return GL_BAD_INDEX;
  // Rows are size / height bytes; each must hold the width's nibbles, or
  // printing would read past the image.
  if (data == nullptr || width < 1 || height < 1 || size < 1 || size / height < ((int64_t)width + 1) / 2) {
    return GL_BAD_SIZE;
  }
  BitmapInfo[index] = BMAPINFO{data, width, height, 0, size, size / height};
  ctx->bmpattrib.type = (BMAPTYPE)index;
  ctx->bmpattrib.index = 0;
  ctx->bmpattrib.zx = 1;
  ctx->bmpattrib.zy = 1;
  ctx->bmpattrib.bmpdir = 0;
  ctx->bmpattrib.ptr = data + size;
  return GL_OK;
}

UINT32 gr_PrintBitmapWithType(GR_CONTEXT* ctx, SINT index, SINT image) {
  if (index < 0 || index >= GL_BITMAP_ENTRIES || BitmapInfo[index].BmapPtr == nullptr) return GL_BAD_INDEX;
  ctx->bmpattrib.type = (BMAPTYPE)index;
  ctx->bmpattrib.index = 0;
  if (ctx->bmpattrib.zx == 1 && ctx->bmpattrib.zy == 1 && ctx->bmpattrib.bmpdir == 0) {
    return gf_PrintFastBitmap(ctx, image);
  }
  return gf_PrintBitmap(ctx, image);
}
