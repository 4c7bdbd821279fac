// The chart graphic context: set-up, clip area, colours and palette,
// statuses of the attribute calls, and the registries' index checks.
#include <gtest/gtest.h>

#include "graphics/color.h"
#include "graphics/grlib/gp_gl.h"
#include "gr_canvas.h"

namespace test_gr_context {

namespace {

// A 41-pixel-wide buffer gives rowsize 21, which is 41 rounded up over npix 2: (41 + 1) / 2 = 21.
// nbytes is then 30 rows × 21 × 4, and cliplim holds the last pixel itself (40, 29), not one past
// it.
TEST(GrContext, InitFillsTheContextForTheBuffer) {
  GrCanvas c(41, 30);
  const GR_CONTEXT& g = c.ctx;
  EXPECT_EQ(g.npix, 2);
  EXPECT_EQ(g.scrdim.rowsize, 21);
  EXPECT_EQ(g.scrdim.nrows, 30);
  EXPECT_EQ(g.nbytes, 30u * 21u * 4u);
  EXPECT_EQ(g.colour, 0xFFFFu);
  EXPECT_EQ(g.mode, GL_MODE_COPY);
  EXPECT_EQ(g.cliporig.px, 0);
  EXPECT_EQ(g.cliporig.py, 0);
  EXPECT_EQ(g.cliplim.px, 40);
  EXPECT_EQ(g.cliplim.py, 29);
  EXPECT_EQ(g.PixelSize, 1);
  EXPECT_EQ(g.DrTool, STD_PEN);
  EXPECT_EQ(g.status, GC_VIRTUAL);
  EXPECT_EQ(g.fntattrib.zx, 1);
}

// The corners are (x, y) and (x + w - 1, y + hgt - 1) for either sign of the size, and upward y is
// turned into row 29 - y. For example, {12, 10, -4, -3} gives x 12 and 7 and y 10 and 6, so rows
// 19 and 23.
TEST(GrContext, ClipAreaIsConvertedOrderedAndLimited) {
  struct Case {
    SINT x, y, w, hgt;
    SINT left, top, right, bottom;
    UINT32 status;
  } cases[] = {
      {2, 3, 10, 5, 2, 22, 11, 26, GL_OK},         // inside: y up -> rows 26 .. 22
      {-5, 0, 10, 30, 0, 0, 4, 29, GL_CLIPPED},    // left edge limited to 0
      {30, 20, 50, 50, 30, 0, 39, 9, GL_CLIPPED},  // right and top limited
      {12, 10, -4, -3, 7, 19, 12, 23, GL_OK},      // negative sizes are ordered
      // Far corners do not wrap round into the buffer: the rectangle ends empty.
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 31, -2, 29, GL_CLIPPED},
  };
  for (const Case& t : cases) {
    // Each case gets a new canvas, so no clip rectangle carries over from the case before.
    GrCanvas c(40, 30);
    EXPECT_EQ(gr_SetClipArea(&c.ctx, t.x, t.y, t.w, t.hgt), t.status) << t.x;
    EXPECT_EQ(c.ctx.cliporig.px, t.left) << t.x;
    EXPECT_EQ(c.ctx.cliporig.py, t.top) << t.x;
    EXPECT_EQ(c.ctx.cliplim.px, t.right) << t.x;
    EXPECT_EQ(c.ctx.cliplim.py, t.bottom) << t.x;
  }
}

// x = 1000 lies beyond the 40 columns, so after limiting, neither the line nor the pixel may reach
// the buffer.
TEST(GrContext, ClipAreaWhollyOutsideLetsNothingThrough) {
  GrCanvas c(40, 30);
  EXPECT_EQ(gr_SetClipArea(&c.ctx, 1000, 5, 10, 10), GL_CLIPPED);
  gr_SetAbsPenPos(&c.ctx, 0, 5);
  gr_DrawAbsLine(&c.ctx, 39, 5);
  gr_SetPixel(&c.ctx, 1, 1);
  EXPECT_EQ(c.CountNot(), 0);
}

TEST(GrContext, PaletteIndexesFollowTheColourTableFromSlot148) {
  GrCanvas c(8, 8);
  // Palette index n reads slot 148 + n of the shared table, so index 5 is slot 153.
  gr_SetColorPalette(gCOLOR_pcolColorTable + 148);
  // The colour table is global, so slot 153 is restored before the test ends.
  const COLOR saved = gCOLOR_pcolColorTable[153];
  gCOLOR_pcolColorTable[153] = 0x1234;
  EXPECT_EQ(gr_SetColor(&c.ctx, 5), GL_OK);
  EXPECT_EQ(c.ctx.colour, 0x1234u);
  gCOLOR_pcolColorTable[153] = 0x4321;  // a later change of the table shows
  gr_SetColor(&c.ctx, 5);
  EXPECT_EQ(c.ctx.colour, 0x4321u);
  gCOLOR_pcolColorTable[153] = saved;

  // With the top bit set, the low bits are taken as the colour itself and not as a palette index.
  EXPECT_EQ(gr_SetColor(&c.ctx, (SINT)(0x80000000u | 0xF800u)), GL_OK);
  EXPECT_EQ(c.ctx.colour, 0xF800u);
  // Index 107 is slot 255, the last one; 108 would lie past the table.
  EXPECT_EQ(gr_SetColor(&c.ctx, 107), GL_OK);
  EXPECT_EQ(c.ctx.colour, (UINT32)(COLOR)gCOLOR_pcolColorTable[255]);
  // The colour is preset so that the refused call below is seen to leave it unchanged.
  c.ctx.colour = 0x0F0F;
  EXPECT_EQ(gr_SetColor(&c.ctx, 108), GL_BAD_INDEX);
  EXPECT_EQ(c.ctx.colour, 0x0F0Fu);
  // Without a palette, even index 0 is refused.
  gr_SetColorPalette(nullptr);
  EXPECT_EQ(gr_SetColor(&c.ctx, 0), GL_BAD_INDEX);
}

TEST(GrContext, AttributeCallsReportTheirStatuses) {
  GrCanvas c(8, 8);
  GR_CONTEXT* g = &c.ctx;
  EXPECT_EQ(gr_SetDrawingTool(g, BRUSH), GL_OK);
  // BRUSH with XOR is reported by whichever call completes the pair: GL_XOR_BRUSH from the mode
  // call here, GL_BRUSH_XOR from the tool call below.
  EXPECT_EQ(gr_SetGMode(g, GL_MODE_XOR), GL_XOR_BRUSH);
  EXPECT_EQ(g->mode, GL_MODE_XOR);  // stored all the same
  EXPECT_EQ(gr_SetDrawingTool(g, BRUSH), GL_BRUSH_XOR);
  EXPECT_EQ(g->DrTool, BRUSH);
  EXPECT_EQ(gr_SetGMode(g, GL_MODE_OR), GL_OK);

  // A size of 0 is refused and the earlier size 3 stays.
  EXPECT_EQ(gr_SetPixelSize(g, 3), GL_OK);
  EXPECT_EQ(gr_SetPixelSize(g, 0), GL_BAD_PIXEL_SIZE);
  EXPECT_EQ(g->PixelSize, 3);

  // Directions are accepted from 0 to 359 only.
  EXPECT_EQ(gr_SetPrintingDirection(g, 359), GL_OK);
  EXPECT_EQ(gr_SetPrintingDirection(g, 360), GL_BAD_DIRECTION);
  EXPECT_EQ(gr_SetPrintingDirection(g, -1), GL_BAD_DIRECTION);
  EXPECT_EQ(g->PrintDir, 359);

  FONT font{};
  // Font slot 69 is accepted and 70 is refused, both when adding and when selecting, so 69 stays
  // selected.
  EXPECT_EQ(gr_AddFont(&font, 69), GL_OK);
  EXPECT_EQ(gr_SetFontType(g, 69), GL_OK);
  EXPECT_EQ(g->fntattrib.Fptr, &font);
  EXPECT_EQ(gr_AddFont(&font, 70), GL_BAD_INDEX);
  EXPECT_EQ(gr_SetFontType(g, 70), GL_BAD_INDEX);
  EXPECT_EQ(gr_SetFontType(g, -1), GL_BAD_INDEX);
  EXPECT_EQ(g->fntattrib.Ftyp, 69);

  // The two calls only switch the status between GC_PHYSICAL and GC_VIRTUAL.
  gr_SetVideoGraphMode(g);
  EXPECT_EQ(g->status, GC_PHYSICAL);
  gr_ResetVideoGraphMode(g);
  EXPECT_EQ(g->status, GC_VIRTUAL);
}

TEST(GrContext, RegistryIndexesOutsideTheirRangeAreRefused) {
  GrCanvas c(8, 8);
  static const UCHAR bitmap[6] = {0x12, 0x30, 0x45, 0x60, 0x78, 0x90};
  static const UCHAR patterns[24] = {0x55};
  // Bitmap slots run from 0 to 99; 6 bytes over 3 rows gives a RowSize of 2.
  EXPECT_EQ(gr_InitBitmap(&c.ctx, bitmap, 99, 3, 3, 6), GL_OK);
  EXPECT_EQ(BitmapInfo[99].RowSize, 2);
  EXPECT_EQ(gr_InitBitmap(&c.ctx, bitmap, 100, 3, 3, 6), GL_BAD_INDEX);
  EXPECT_EQ(gr_InitBitmap(&c.ctx, bitmap, -1, 3, 3, 6), GL_BAD_INDEX);
  EXPECT_EQ(c.ctx.bmpattrib.type, 99);  // the refused calls selected nothing
  EXPECT_EQ(gr_PrintBitmapWithType(&c.ctx, 100, 0), GL_BAD_INDEX);
  EXPECT_EQ(gr_PrintBitmapWithType(&c.ctx, 98, 0), GL_BAD_INDEX);  // never registered
  EXPECT_EQ(gr_PrintBitmapWithType(&c.ctx, 99, -1), GL_BAD_INDEX);
  // Sizes that cannot describe the data: no rows, rows shorter than the width.
  EXPECT_EQ(gr_InitBitmap(&c.ctx, bitmap, 7, 3, 0, 6), GL_BAD_SIZE);
  EXPECT_EQ(gr_InitBitmap(&c.ctx, bitmap, 7, 5, 3, 6), GL_BAD_SIZE);
  EXPECT_EQ(gr_InitBitmap(&c.ctx, nullptr, 7, 3, 3, 6), GL_BAD_SIZE);

  // Pattern tables run from 0 to 49, and a size of 0 is refused.
  EXPECT_EQ(gr_InitPattern(patterns, 49, 8, 8, 8), GL_OK);
  EXPECT_EQ(gr_InitPattern(patterns, 50, 8, 8, 8), GL_BAD_INDEX);
  EXPECT_EQ(gr_InitPattern(patterns, 48, 8, 8, 0), GL_BAD_SIZE);
  EXPECT_EQ(gr_SetPatternType(&c.ctx, 49), GL_OK);
  EXPECT_EQ(c.ctx.ptrnattrib.ptr, patterns);
  // Each pattern takes 8 bytes, so index 2 starts 16 bytes into the table.
  EXPECT_EQ(gr_SetPatternIndex(&c.ctx, 2), GL_OK);
  EXPECT_EQ(c.ctx.ptrnattrib.ptr, patterns + 16);
  EXPECT_EQ(gr_SetPatternType(&c.ctx, 50), GL_BAD_INDEX);
  // Index 255 is the highest accepted; both refused calls keep type 49 and index 2.
  EXPECT_EQ(gr_SetPatternIndex(&c.ctx, 256), GL_BAD_INDEX);
  EXPECT_EQ(c.ctx.ptrnattrib.type, 49);
  EXPECT_EQ(c.ctx.ptrnattrib.index, 2);

  // Table 0 is never registered, yet its indexes 254 and 255 are selectable.
  EXPECT_EQ(gr_SetPatternType(&c.ctx, 0), GL_OK);
  EXPECT_EQ(gr_SetPatternIndex(&c.ctx, 255), GL_OK);
  EXPECT_EQ(c.ctx.ptrnattrib.index, 255);
  // Nothing is registered for table 0, so no pattern data is pointed at.
  EXPECT_EQ(c.ctx.ptrnattrib.ptr, nullptr);
}

TEST(GrContext, PenMovesEvenOutsideTheClipAndLinesStartThere) {
  GrCanvas c(40, 30);
  // Upward columns 0 to 19 stay inside; x = 30 lies outside.
  gr_SetClipArea(&c.ctx, 0, 0, 20, 30);
  EXPECT_EQ(gr_SetAbsPenPos(&c.ctx, 30, 10), GL_CLIPPED);
  // The pen is kept in physical rows: 29 - 10 = 19.
  EXPECT_EQ(c.ctx.cp.px, 30);
  EXPECT_EQ(c.ctx.cp.py, 19);
  PIXELPOS logic;
  gr_GetLogicPosition(&c.ctx, &logic);
  EXPECT_EQ(logic.px, 30);
  EXPECT_EQ(logic.py, 10);
  gr_DrawAbsLine(&c.ctx, 10, 10);  // from (30, 10) leftwards into the clip
  // Column 19 is the clip edge and the first pixel drawn on the walk from 30.
  EXPECT_NE(c.at(19, 10), 0);
  EXPECT_NE(c.at(11, 10), 0);
  EXPECT_EQ(c.at(10, 10), 0);  // the end pixel stays for the next segment
  EXPECT_EQ(gr_SetAbsPenPos(&c.ctx, 5, 5), GL_OK);
}

}  // namespace

}  // namespace test_gr_context
