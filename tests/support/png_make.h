// Builds PNG files for the image-loader tests, fuzz seeds and benchmarks:
// a truecolour picture whose rows use chosen filters, with its compressed
// data cut into IDAT chunks of a chosen size, empty IDATs and ancillary
// chunks between them, or a stream that ends early.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SUPPORT_PNG_SHAPE {
  int width = 800;
  int height = 480;
  uint8_t depth = 8;
  uint8_t colourType = 2;
  int (*filterOf)(int row) = [](int row) { return row % 5; };  // 0 None ... 4 Paeth
  size_t idatSplit = 0;                                        // 0: one IDAT, else parts of this size
  bool bEmptyIdats = false;                                    // a zero-length IDAT before each part
  bool bAncillary = false;                                     // a tEXt chunk between the parts
  int nRowsCompressed = -1;                                    // -1: every row; fewer: the stream ends early
  int nLevel = 6;                                              // zlib compression level
};

// The test picture's RGB at (x, row), row 0 at the top; varied enough that
// every filter predicts differently.
std::array<uint8_t, 3> SUPPORT_pngSourcePixel(int x, int row);
// Its RGB 5-6-5 value as the unit converts it.
uint16_t SUPPORT_png565(int x, int row);
// The whole file.
std::vector<uint8_t> SUPPORT_makePng(const SUPPORT_PNG_SHAPE& shape);
// Appends a chunk (length, type, data, CRC) to out.
void SUPPORT_pngChunk(std::vector<uint8_t>& out, const char* zType, const uint8_t* pData, size_t n);
