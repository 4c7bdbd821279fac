// Colour, palette, mode, tool, brush size, printing direction and fonts.
#include "graphics/grlib/gl_priv.h"

UINT32 gr_SetColor(GR_CONTEXT* ctx, SINT colour) {
  // The direct colour's top bit is only a flag, so masking it off keeps the colour: 0x8000F800
  // stores 0xF800.
  if (colour < 0) {
    ctx->colour = (UINT32)colour & 0x7FFFFFFFu;
    return GL_OK;
  }
  // A refused index leaves the current colour as it was.
  if (gl_pucPalette == nullptr || colour >= gl_nPaletteEntries) return GL_BAD_INDEX;
  ctx->colour = (COLOR)gl_pucPalette[colour];
  return GL_OK;
}

UINT32 gr_SetColorPalette(const COLOR_SLOT* palette, SINT nEntries) {
  gl_pucPalette = palette;
  // A null palette or a negative count gives 0 entries, so every later palette index is refused.
  gl_nPaletteEntries = palette == nullptr || nEntries < 0 ? 0 : nEntries;
  return GL_OK;
}

UINT32 gr_SetPaletteEntry(void) { return GL_OK; }

UINT32 gr_SetGMode(GR_CONTEXT* ctx, UCHAR mode) {
  ctx->mode = mode;
  // Whichever of this call and gr_SetDrawingTool completes the XOR-with-brush pair reports it.
  return mode == GL_MODE_XOR && ctx->DrTool == BRUSH ? GL_XOR_BRUSH : GL_OK;
}

UINT32 gr_SetDrawingTool(GR_CONTEXT* ctx, DRAWING_TOOL tool) {
  ctx->DrTool = tool;
  return tool == BRUSH && ctx->mode == GL_MODE_XOR ? GL_BRUSH_XOR : GL_OK;
}

UINT32 gr_SetPixelSize(GR_CONTEXT* ctx, SINT size) {
  if (size < 1) return GL_BAD_PIXEL_SIZE;
  ctx->PixelSize = size;
  return GL_OK;
}

UINT32 gr_SetPrintingDirection(GR_CONTEXT* ctx, SINT direction) {
  // Negative directions are as far out of 0-359 as 360 is.
  if (direction < 0 || direction >= 360) return GL_BAD_DIRECTION;
  ctx->PrintDir = direction;
  return GL_OK;
}

UINT32 gr_SetFontType(GR_CONTEXT* ctx, SINT type) {
  if (type < 0 || type >= GL_FONT_ENTRIES) return GL_BAD_INDEX;
  ctx->fntattrib.Ftyp = type;
  // Fptr is read from the rack when the font is selected, so selecting again picks up a later
  // change to that slot.
  ctx->fntattrib.Fptr = FontsRack[type];
  return GL_OK;
}

UINT32 gr_SetFontZoom(GR_CONTEXT* ctx, ZOOMFACTOR zx, ZOOMFACTOR zy) {
  ctx->fntattrib.zx = zx;
  ctx->fntattrib.zy = zy;
  return GL_OK;
}

UINT32 gr_SetFontDirection(GR_CONTEXT* ctx, PRINTDIR direction) {
  ctx->fntattrib.fntdir = direction;
  return GL_OK;
}
