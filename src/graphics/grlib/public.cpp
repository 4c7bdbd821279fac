// The registries shared by every graphic context: registered bitmaps,
// pattern tables and fonts, and the palette pointer.
#include <cstdio>
#include <cstdlib>

#include "graphics/grlib/gl_priv.h"

BMAPINFO BitmapInfo[GL_BITMAP_ENTRIES];
PTTRNINFO PatternInfo[GL_PATTERN_ENTRIES];
FONT* FontsRack[GL_FONT_ENTRIES];

const COLOR_SLOT* gl_pucPalette = nullptr;
SINT gl_nPaletteEntries = 0;

void gl_vCheckFailed(const char* zFile, int nLine, const char* zText) {
  std::fprintf(stderr, "grlib check failed: %s in %s at %d\n", zText, zFile, nLine);
  std::abort();
}

UINT32 gr_InitPattern(const UCHAR* data, SINT index, SINT width, SINT height, SINT size) {
  if (index < 0 || index >= GL_PATTERN_ENTRIES) return GL_BAD_INDEX;
  // The line step cycles through `size` bytes of the pattern: without data
  // or bytes it would read nothing meaningful.
  if (data == nullptr || size < 1) return GL_BAD_SIZE;
  PatternInfo[index] = PTTRNINFO{data, width, height, size};
  return GL_OK;
}

UINT32 gr_AddFont(FONT* font, SINT index) {
  if (index < 0 || index >= GL_FONT_ENTRIES) return GL_BAD_INDEX;
  FontsRack[index] = font;
  return GL_OK;
}
