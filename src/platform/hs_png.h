// PNG writer of the host stand-ins: a 16-bit RGB 5-6-5 picture as an 8-bit
// truecolour PNG, for screenshots of the frame-buffer stand-in.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes nWidth x nHeight pixels, row r at pPixels + r * nStridePixels, top
// row first. Each 5-6-5 channel is widened by repeating its high bits, so
// black and white stay exact. False when the file cannot be written.
bool HS_PNG_bWrite565(const char* zPath, const uint16_t* pPixels, int nWidth, int nHeight,
                      size_t nStridePixels);
