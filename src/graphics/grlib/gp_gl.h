// The chart primitive library: a graphic context over a buffer of 16-bit
// RGB 5-6-5 pixels (two per 32-bit word, the pixel of even x in the low
// half), with a pen, a clip rectangle, a palette colour, a drawing tool (pen
// or square brush), a pixel combination mode, line patterns, registered 4-bit
// bitmaps and a rotation context for rotated charts.
//
// Inside the library y counts downward from the buffer's first row
// ("physical" coordinates); the gr_ calls that take a point take the
// system's upward y and convert it with py = height - 1 - y.
//
// Every call returns a status: GL_OK (0x80000000) means done; the others are
// listed below. The gr_ calls and the gf_ lines clip to the context's clip
// rectangle, which always lies inside the buffer. The gf_ pixel and run
// routines leave clipping to their caller (debug and test builds check it).
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "kernel/l_types.h"  // UCHAR, DOUBLE

// ---------------------------------------------------------------- statuses

constexpr uint32_t GL_OK = 0x80000000u;         // done
constexpr uint32_t GL_CLIPPED = 0x10000401u;    // something lay outside the clip rectangle
constexpr uint32_t GL_XOR_BRUSH = 0x10000404u;  // XOR mode set while the brush is the tool
constexpr uint32_t GL_BRUSH_XOR = 0x10000405u;  // brush set while XOR is the mode
// A registry index outside its registry (fonts 0-69, bitmaps 0-99, patterns
// 0-49, palette entries), or a bitmap that was never registered. Nothing
// changes.
constexpr uint32_t GL_BAD_INDEX = 0x404u;
constexpr uint32_t GL_BAD_PIXEL_SIZE = 0x419u;  // pixel size below 1
// A bitmap or pattern registration whose sizes cannot describe its data
// (no data, no rows, rows shorter than the width). Nothing changes.
constexpr uint32_t GL_BAD_SIZE = 0x41Au;
constexpr uint32_t GL_BAD_DIRECTION = 0x41Du;  // printing direction 360 or more

// ---------------------------------------------------------------- basic types

typedef int32_t SINT;
typedef uint32_t UINT32;
typedef int32_t SLONG;  // 32-bit on the unit
// The library's truth value. The AIS records name a 32-bit BOOL of their
// own, so this one is the library's: grlib::BOOL.
namespace grlib {
typedef enum { GL_FALSE = 0, GL_TRUE = 1 } BOOL;
}  // namespace grlib
using grlib::GL_FALSE;
using grlib::GL_TRUE;
typedef UINT32 GL_COLOUR;
typedef SINT* VSCREENPTR;
typedef UCHAR ZOOMFACTOR;
typedef UCHAR PRINTDIR;
typedef UCHAR BMAPTYPE;
typedef UCHAR BMAPTABLENDX;
typedef UCHAR PTTRNTYPE;
typedef UCHAR PTTRNTABLENDX;
typedef SINT FONTINDEX;

typedef struct {
  SINT px;
  SINT py;
} PIXELPOS;

typedef struct {
  SINT pw;
  SINT ph;
} PIXELDIM;

typedef struct {
  SINT rowsize;  // 32-bit words per row
  SINT nrows;
} SCREENDIM;

// Pixel combination modes.
constexpr UCHAR GL_MODE_COPY = 0;
constexpr UCHAR GL_MODE_AND = 8;
constexpr UCHAR GL_MODE_OR = 16;
constexpr UCHAR GL_MODE_XOR = 24;

typedef enum { GC_VIRTUAL = 0, GC_PHYSICAL = 1 } GCSTATUS;
typedef enum { STD_PEN = 0, BRUSH = 1 } DRAWING_TOOL;

// Registry sizes.
constexpr SINT GL_BITMAP_ENTRIES = 100;
constexpr SINT GL_PATTERN_ENTRIES = 50;
constexpr SINT GL_FONT_ENTRIES = 70;

// Pattern table 0 is never registered; its indexes 254 and 255 select the
// decorated line styles.
constexpr UCHAR GL_PATTERN_CROSS = 254;      // cross ticks with gaps
constexpr UCHAR GL_PATTERN_UNDULATED = 255;  // half-circle waves

typedef struct font_tag {
  UCHAR FontDescr[20];
  const UCHAR* TablePtr;
  SINT PixWidth;
  SINT PixHeight;
  SINT BlockSize;
  SINT RowSize;
  UCHAR FirstChar;
  UCHAR LastChar;
  SINT Descender;
} FONT;

typedef struct {
  FONTINDEX Ftyp;  // index into the fonts rack
  FONT* Fptr;      // the rack's entry
  PRINTDIR fntdir;
  ZOOMFACTOR zx;
  ZOOMFACTOR zy;
  UCHAR dimension;
  SINT dotflag;
} FONTATTRIB;

typedef struct {
  BMAPTYPE type;           // registered bitmap
  BMAPTABLENDX index;      // image within it
  const UCHAR* ptr;        // the image's data
  PRINTDIR bmpdir;         // 0-3: direction of printing
  ZOOMFACTOR zx;           // each pixel repeated zx times along a row
  ZOOMFACTOR zy;           // each row repeated zy times
  GL_COLOUR transpcolour;  // nibble value that is transparent when transpflag is set
} BITMAPATTRIB;

typedef struct {
  grlib::BOOL status;   // patterned lines on or off
  PTTRNTYPE type;       // registered pattern table
  PTTRNTABLENDX index;  // pattern within it
  const UCHAR* ptr;     // the pattern's bytes (none for an unregistered table)
  UCHAR curbyte;        // position in the pattern
  UCHAR curbit;
  ZOOMFACTOR zx;  // each pattern bit used zx times (0 counts as 1)
  ZOOMFACTOR zy;
  ZOOMFACTOR zycounter;  // repetition counters
  ZOOMFACTOR zxcounter;
} PATTERNATTRIB;

typedef struct {
  VSCREENPTR vsptr;   // the pixel buffer
  SINT npix;          // bytes per pixel
  UINT32 nbytes;      // buffer size in bytes
  PIXELPOS cp;        // pen position, physical
  UCHAR mode;         // GL_MODE_COPY, _AND, _OR or _XOR
  GL_COLOUR colour;   // current colour, RGB 5-6-5
  PIXELDIM pixdim;    // width and height in pixels
  SCREENDIM scrdim;   // words per row and rows
  PIXELPOS cliporig;  // clip rectangle's top-left corner, physical, inclusive
  PIXELPOS cliplim;   // clip rectangle's bottom-right corner, physical, inclusive
  FONTATTRIB fntattrib;
  BITMAPATTRIB bmpattrib;
  PATTERNATTRIB ptrnattrib;
  GCSTATUS status;      // recorded only
  SINT transpflag;      // bitmap transparency on (non-zero)
  SINT PixelSize;       // brush size s >= 1: a square of 2s - 1 pixels
  DRAWING_TOOL DrTool;  // STD_PEN or BRUSH
  SINT PrintDir;        // 0-359; recorded only
} GR_CONTEXT;
typedef GR_CONTEXT* GRCONTEXTPTR;

// Registries, shared by every context.
typedef struct {
  const UCHAR* BmapPtr;  // one or more 4-bit images of the same size
  SINT PixWidth;
  SINT PixHeight;
  SINT Reserved;
  SINT BlockSize;  // bytes of one image
  SINT RowSize;    // bytes of one row
} BMAPINFO;

typedef struct {
  const UCHAR* PttrnPtr;  // one or more patterns
  SINT PixWidth;          // bits of a pattern row
  SINT PixHeight;         // rows of a pattern
  SINT BlockSize;         // bytes of one pattern
} PTTRNINFO;

extern BMAPINFO BitmapInfo[GL_BITMAP_ENTRIES];
extern PTTRNINFO PatternInfo[GL_PATTERN_ENTRIES];
extern FONT* FontsRack[GL_FONT_ENTRIES];

// The palette: chart colour index i is gl_pucPalette[i]. It points into the
// system colour table (slot 148 on the unit) and follows its later changes.
extern const COLOR_SLOT* gl_pucPalette;

// The rotation context.
typedef struct gp_rotcontext_tag {
  DOUBLE AngleRad;   // rotation angle, radians
  DOUBLE AngleNorm;  // the angle within its quadrant (-45 to 45 degrees), radians
  SINT Quadrant;     // 1-4
  SINT CenterX;
  SINT CenterY;
  SINT CurrX;  // working coordinates of the caller
  SINT CurrY;
  SINT PrevRotX;
  SINT PrevRotY;
  SINT x;
  SINT y;
  SINT xrot;
  SINT yrot;
  GRCONTEXTPTR pSrcGC;  // source of a rotated area
  PIXELPOS RotAreaSrcOrg;
  PIXELPOS RotAreaDestOrg;
  PIXELDIM RotAreaDim;  // width - 1 and height - 1
  SLONG IntSinAngle;    // sin(AngleRad) x 1024, truncated
  SLONG IntCosAngle;    // cos(AngleRad) x 1024, truncated
  SLONG IntShearX;      // -tan(AngleNorm / 2) x 1024, truncated
  SLONG IntShearY;      // sin(AngleNorm) x 1024, truncated
} GP_ROTCONTEXT;

// ---------------------------------------------------------------- context set-up

// Fills the context for a width x height buffer: pen (0, 0), copy mode,
// colour 0xFFFF, clip = whole buffer, pen tool of size 1. The bitmap and
// pattern attributes are left as they were.
UINT32 gr_InitGC(GR_CONTEXT* ctx, SINT width, SINT height, VSCREENPTR buffer);
// A negative value is a direct colour (0x80000000 | RGB 5-6-5); 0 or more a
// palette index. An index without a palette entry is refused (GL_BAD_INDEX).
UINT32 gr_SetColor(GR_CONTEXT* ctx, SINT colour);
// Sets the palette; nEntries is how many entries lie behind it (the unit's
// chart palette at slot 148 has 108).
UINT32 gr_SetColorPalette(const COLOR_SLOT* palette, SINT nEntries = 108);
UINT32 gr_SetPaletteEntry(void);  // does nothing
// Stores the mode; GL_XOR_BRUSH when XOR meets the brush (stored all the same).
UINT32 gr_SetGMode(GR_CONTEXT* ctx, UCHAR mode);
// Stores the tool; GL_BRUSH_XOR when the brush meets XOR (stored all the same).
UINT32 gr_SetDrawingTool(GR_CONTEXT* ctx, DRAWING_TOOL tool);
// Stores a size of 1 or more; GL_BAD_PIXEL_SIZE keeps the old one.
UINT32 gr_SetPixelSize(GR_CONTEXT* ctx, SINT size);
// Clip rectangle from its lower-left corner (upward y) and size, limited to
// the buffer (GL_CLIPPED when it had to be limited).
UINT32 gr_SetClipArea(GR_CONTEXT* ctx, SINT x, SINT y, SINT width, SINT height);
UINT32 gr_SetVideoGraphMode(GR_CONTEXT* ctx);
UINT32 gr_ResetVideoGraphMode(GR_CONTEXT* ctx);
// Stores a direction below 360, else GL_BAD_DIRECTION.
UINT32 gr_SetPrintingDirection(GR_CONTEXT* ctx, SINT direction);
// Fonts: indexes 0-69, else GL_BAD_INDEX and nothing changes.
UINT32 gr_SetFontType(GR_CONTEXT* ctx, SINT type);
UINT32 gr_AddFont(FONT* font, SINT index);
UINT32 gr_SetFontZoom(GR_CONTEXT* ctx, ZOOMFACTOR zx, ZOOMFACTOR zy);
UINT32 gr_SetFontDirection(GR_CONTEXT* ctx, PRINTDIR direction);
// Bitmap attributes: zoom, direction (0-3) and transparency.
UINT32 gr_SetBitmapZoom(GR_CONTEXT* ctx, ZOOMFACTOR zx, ZOOMFACTOR zy);
UINT32 gr_SetBitmapDirection(GR_CONTEXT* ctx, PRINTDIR direction);
UINT32 gr_SetTranspAttr(GR_CONTEXT* ctx, SINT flag, GL_COLOUR colour);

// ---------------------------------------------------------------- registries

// Registers bitmap `index` (0-99): images of width x height nibbles, `size`
// bytes each, rows of size / height bytes; and selects it in ctx.
UINT32 gr_InitBitmap(GR_CONTEXT* ctx, const UCHAR* data, SINT index, SINT width, SINT height, SINT size);
// Registers pattern table `index` (0-49): patterns of `size` bytes.
UINT32 gr_InitPattern(const UCHAR* data, SINT index, SINT width, SINT height, SINT size);
// Selects pattern table `type` (0-49) and its pattern 0; position, counters
// and zoom reset. Table 0 may be selected unregistered (for 254 and 255).
UINT32 gr_SetPatternType(GR_CONTEXT* ctx, SINT type);
// Selects pattern `index` (0-255) of the current table.
UINT32 gr_SetPatternIndex(GR_CONTEXT* ctx, SINT index);
UINT32 gr_SetPatternStatus(GR_CONTEXT* ctx, grlib::BOOL status);
UINT32 gr_SetPatternZoom(GR_CONTEXT* ctx, ZOOMFACTOR zx, ZOOMFACTOR zy);
UINT32 gr_ResetPattern(GR_CONTEXT* ctx);

// ---------------------------------------------------------------- pen and drawing

// Moves the pen to (x, y) (upward y); GL_CLIPPED when it lies outside the clip.
UINT32 gr_SetAbsPenPos(GR_CONTEXT* ctx, SINT x, SINT y);
UINT32 gr_GetLogicPosition(GR_CONTEXT* ctx, PIXELPOS* out);
// A clipped line from the pen to (x, y): patterned, brush or solid by the
// context; the pen ends at (x, y).
UINT32 gr_DrawAbsLine(GR_CONTEXT* ctx, SINT x, SINT y);
// As gr_DrawAbsLine; without the clip flag the solid and patterned lines must
// lie inside the clip rectangle (checked in debug builds, clipped otherwise).
UINT32 gr_ClipAndDrawAbsLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT clipflag);
// Moves the pen and draws one pixel (or the brush square), pattern permitting.
UINT32 gr_SetPixel(GR_CONTEXT* ctx, SINT x, SINT y);
// Prints image `image` of registered bitmap `index` (0-99) at the pen.
UINT32 gr_PrintBitmapWithType(GR_CONTEXT* ctx, SINT index, SINT image);

// ---------------------------------------------------------------- rotation

UINT32 gr_ResetRotationContext(GP_ROTCONTEXT* rc);
// Reduces the angle into (-180, 180] degrees and sets the radians, quadrant
// and the integer sine, cosine and shears. A non-finite angle counts as 0.
UINT32 gr_SetRotationAngle(GP_ROTCONTEXT* rc, DOUBLE degrees);
UINT32 gr_StepRotationAngle(GP_ROTCONTEXT* rc, DOUBLE degrees);
UINT32 gr_SetCenterOfRotation(GP_ROTCONTEXT* rc, SINT x, SINT y);
UINT32 gr_SetRotationAreaSource(GP_ROTCONTEXT* rc, GRCONTEXTPTR source);
UINT32 gr_SetRotationAreaSrcOrg(GP_ROTCONTEXT* rc, SINT x, SINT y);
UINT32 gr_SetRotationAreaDestOrg(GP_ROTCONTEXT* rc, SINT x, SINT y);
UINT32 gr_SetRotationAreaDim(GP_ROTCONTEXT* rc, SINT width, SINT height);
// Rotates (x, y) by the integer sine and cosine, rounding halves away from 0.
// Results beyond the 32-bit range saturate.
UINT32 gr_PutStraightPoint(GP_ROTCONTEXT* rc, SINT x, SINT y, SINT* outX, SINT* outY);

// ---------------------------------------------------------------- rasterisers (physical coordinates)

// Pixels and runs: no clipping (the caller keeps them inside the buffer).
UINT32 gf_PutPixel(GR_CONTEXT* ctx, SINT x, SINT y);
UINT32 gf_HorLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT n);
UINT32 gf_VertLine(GR_CONTEXT* ctx, SINT x, SINT y, SINT n);
void gf_SetBit(UINT32* word, SINT shift, UINT32 value, UCHAR mode);
UINT32 gf_GetPixel(GR_CONTEXT* ctx, SINT x, SINT y);
// One brush position reached by the step (dx, dy); clipped per pixel.
UINT32 gf_PutBrushPixel(GR_CONTEXT* ctx, SINT x, SINT y, SINT dx, SINT dy);

// Patterns.
UINT32 gf_ResetPattern(GR_CONTEXT* ctx);
SINT gf_CheckPattern(GR_CONTEXT* ctx);

// Lines.
UINT32 gf_ClipLine(GR_CONTEXT* ctx, SINT* x1, SINT* y1, SINT* x2, SINT* y2, SINT* clipped, SINT* reversed);
UINT32 gf_DrawSolidLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT clipflag);
UINT32 gf_DrawPttrnLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT clipflag);
UINT32 gf_DrawBrushLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2);
UINT32 gf_DrawAbsLine(GR_CONTEXT* ctx, SINT x, SINT y);
UINT32 gf_DrawRelLine(GR_CONTEXT* ctx, SINT dx, SINT dy);
UINT32 gf_DrawCrossLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2, SINT gapflag);
UINT32 gf_DrawUndulatedLine(GR_CONTEXT* ctx, SINT x1, SINT y1, SINT x2, SINT y2);
// The half circle of radius 2 over the chord from (x1, y1) to (x2, y2):
// its centre and the indexes of its start and end on the 12-point circle.
void gf_FindArc(SINT x1, SINT y1, SINT x2, SINT y2, SINT* cx, SINT* cy, SINT* start, SINT* end);
// Draws the circle's points from start to end, clockwise when cw is set.
UINT32 gf_DrawArc(GR_CONTEXT* ctx, SINT cx, SINT cy, SINT start, SINT end, SINT cw);
UINT32 gf_HorLineWithPattern(GR_CONTEXT* ctx, SINT x, SINT y, SINT n);

// Bitmaps: image n of the bitmap selected in bmpattrib, at the pen.
UINT32 gf_PrintFastBitmap(GR_CONTEXT* ctx, SINT image);
UINT32 gf_PrintBitmap(GR_CONTEXT* ctx, SINT image);
