// PNG dump and compare for pixel tests: writes 16-bit RGB 5-6-5 pixels as an
// 8-bit RGB PNG so that people can look at what was drawn, and reads such a
// PNG back (8-bit RGB, no interlace) to compare a drawing with a committed
// reference image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/g_types.h"

// A picture read from a PNG, as RGB 5-6-5, top row first.
struct PNGDUMP_IMAGE {
  int nWidth = 0;
  int nHeight = 0;
  std::vector<uint16_t> au16Pixels;  // nWidth * nHeight, top row first
};

// Writes width x height pixels; row r of the picture starts at
// pPixels + r * stride. With bBottomRowFirst the first row in memory is the
// bottom of the picture. Returns false when the file cannot be written.
bool PNGDUMP_bWrite(const char* zPath, int nWidth, int nHeight, const uint16_t* pPixels, size_t stride,
                    bool bBottomRowFirst);

// Writes a BITMAP's visible picture (pixels_wide x pixels_high, top row first).
bool PNGDUMP_bWriteBitmap(const char* zPath, const BITMAP* pBitmap);

// Reads an 8-bit RGB, non-interlaced PNG (any filter); false for anything else.
bool PNGDUMP_bRead(const char* zPath, PNGDUMP_IMAGE* pImage);

// How many steps of each 5-6-5 field a pixel on an edge of the reference (a
// pixel with a neighbour of another colour) may be off and still count as
// the same: 0 (exact) where the C `long` has 64 bits, as on the host that
// draws the references, and 1 where it has 32 bits, as on the unit's
// processor. FreeType's anti-aliasing rasterizer computes a glyph's coverage
// in `long` arithmetic whose precision follows that width, so on the 32-bit
// build a few edge pixels of text get one coverage level (of 255) more or
// less and their blend can land one step away; flat areas, shapes and
// placement still compare exactly there.
inline constexpr int PNGDUMP_nEDGE_STEPS = sizeof(long) < 8 ? 1 : 0;

// Number of pixels that differ from the reference, or -1 when the sizes
// differ. A pixel on an edge of the reference whose fields are each at most
// nEdgeSteps from it does not count.
long PNGDUMP_nCompare(const PNGDUMP_IMAGE& reference, int nWidth, int nHeight, const uint16_t* pPixels,
                      size_t stride, bool bBottomRowFirst, int nEdgeSteps = PNGDUMP_nEDGE_STEPS);

// Compares a BITMAP's visible picture with the reference PNG at zReference
// (edge pixels as PNGDUMP_nCompare takes them; a picture without text passes
// 0 to be exact on every processor). When they differ (or the reference
// cannot be read) the drawing is written to zActual for a person to look at.
// Returns the count of differing pixels, -1 for a size mismatch or an
// unreadable reference.
long PNGDUMP_nCompareBitmap(const char* zReference, const BITMAP* pBitmap, const char* zActual,
                            int nEdgeSteps = PNGDUMP_nEDGE_STEPS);
