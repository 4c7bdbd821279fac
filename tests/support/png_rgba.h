// 8-bit RGBA pictures for the icon tests: reads the committed icon pictures
// (8-bit RGB or RGBA, not interlaced, any row filter) and writes RGBA PNGs
// that tests hand to the icon encoder.
#pragma once

#include <cstdint>
#include <vector>

// A picture as RGBA bytes, top row first (RGB pictures read as opaque).
struct PNGRGBA_IMAGE {
  int nWidth = 0;
  int nHeight = 0;
  std::vector<uint8_t> au8Rgba;  // nWidth * nHeight * 4
};

// False for a missing file or anything but 8-bit RGB/RGBA without interlace.
bool PNGRGBA_bRead(const char* zPath, PNGRGBA_IMAGE* pImage);
// Writes an 8-bit RGBA PNG; false when the file cannot be written.
bool PNGRGBA_bWrite(const char* zPath, const PNGRGBA_IMAGE& image);
