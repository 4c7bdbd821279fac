/*
 * Builds a PNG file in memory: the signature, an IHDR taken from the shape, the zlib-compressed,
 * filtered rows of a generated picture, and an IEND. filteredRows makes each row from
 * SUPPORT_pngSourcePixel and encodes it with the filter chosen for that row, predicting from the
 * unfiltered row above. SUPPORT_makePng then splits the compressed stream into IDAT chunks, each
 * framed by SUPPORT_pngChunk, and can add empty IDATs or tEXt chunks. SUPPORT_png565 gives the
 * colour a decoder should produce for the same pixel.
 */
#include "support/png_make.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace {
// Appends v big-endian, most significant byte first: 800 gives 00 00 03 20.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) {
    b.push_back(static_cast<uint8_t>(v >> s));
  }
}

// Picks whichever of a, b, c is closest to a + b - c, ties going to a, then b. For a=10, b=20,
// c=15: p=15, pa=5, pb=5, pc=0, so c.
int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The filtered scanlines of the test picture (3 bytes a pixel). Written
// through plain pointers into buffers sized once: the image tests make
// pictures of a few hundred kilobytes, byte by byte.
std::vector<uint8_t> filteredRows(int width, int rows, int (*filterOf)(int)) {
  const size_t nLine = static_cast<size_t>(width) * 3;
  // Each row takes one filter byte plus nLine data bytes; a negative row count gives an empty
  // buffer.
  std::vector<uint8_t> raw(static_cast<size_t>(std::max(rows, 0)) * (nLine + 1));
  // Holds the previous and current unfiltered rows; the previous row starts at zero so that row 0
  // predicts "up" as 0.
  std::vector<uint8_t> lines(2 * nLine, 0);
  uint8_t* pPrev = lines.data();
  uint8_t* pCur = pPrev + nLine;
  uint8_t* pOut = raw.data();
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < width; ++x) {
      const auto p = SUPPORT_pngSourcePixel(x, r);
      pCur[x * 3] = p[0], pCur[x * 3 + 1] = p[1], pCur[x * 3 + 2] = p[2];
    }
    const int f = filterOf(r);
    *pOut++ = static_cast<uint8_t>(f);
    for (size_t i = 0; i < nLine; ++i) {
      // Within the first pixel (i < 3) there is no left neighbour, so a and c are 0.
      const int a = i >= 3 ? pCur[i - 3] : 0, b = pPrev[i], c = i >= 3 ? pPrev[i - 3] : 0;
      // Average rounds down; a filter code outside 1..4 predicts 0, as None does.
      const int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paeth(a, b, c) : 0;
      *pOut++ = static_cast<uint8_t>(pCur[i] - pred);
    }
    // Only unfiltered bytes go into pCur, so after the swap the next row predicts from the real
    // pixels above it.
    std::swap(pPrev, pCur);
  }
  return raw;
}
}  // namespace

std::array<uint8_t, 3> SUPPORT_pngSourcePixel(int x, int row) {
  return {static_cast<uint8_t>(x * 7 + row * 3), static_cast<uint8_t>(x ^ row),
          static_cast<uint8_t>((x * row) >> 3)};
}

uint16_t SUPPORT_png565(int x, int row) {
  auto p = SUPPORT_pngSourcePixel(x, row);
  // Keeps the top 5 bits of red, 6 of green and 5 of blue: (255, 255, 255) gives 0xF800 | 0x07E0 |
  // 0x1F = 0xFFFF.
  return static_cast<uint16_t>((p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3);
}

void SUPPORT_pngChunk(std::vector<uint8_t>& out, const char* zType, const uint8_t* pData, size_t n) {
  put32(out, static_cast<uint32_t>(n));
  // The CRC covers the type and the data but not the length.
  std::vector<uint8_t> typed(zType, zType + 4);
  if (n > 0) {
    typed.insert(typed.end(), pData, pData + n);
  }
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

std::vector<uint8_t> SUPPORT_makePng(const SUPPORT_PNG_SHAPE& s) {
  std::vector<uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(s.width));
  put32(ihdr, static_cast<uint32_t>(s.height));
  // Then compression method, filter method and interlace, all 0.
  ihdr.insert(ihdr.end(), {s.depth, s.colourType, 0, 0, 0});
  SUPPORT_pngChunk(png, "IHDR", ihdr.data(), ihdr.size());
  // IHDR still gives the full height, so fewer rows make a stream that ends before the picture
  // does.
  int rows = s.nRowsCompressed < 0 ? s.height : s.nRowsCompressed;
  std::vector<uint8_t> raw = filteredRows(s.width, rows, s.filterOf);
  uLongf nZ = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(nZ);
  // A compression failure gives an empty vector, not a partial file.
  if (compress2(z.data(), &nZ, raw.data(), static_cast<uLong>(raw.size()), s.nLevel) != Z_OK) {
    return {};
  }
  z.resize(nZ);
  size_t step = s.idatSplit ? s.idatSplit : z.size();
  // With idatSplit 100 and 250 compressed bytes, the parts start at 0, 100 and 200 and hold 100,
  // 100 and 50 bytes.
  for (size_t off = 0; off < z.size(); off += step) {
    if (s.bEmptyIdats) {
      SUPPORT_pngChunk(png, "IDAT", nullptr, 0);
    }
    // Only before the second and later parts; sizeof - 1 drops the literal's final NUL.
    if (s.bAncillary && off > 0) {
      const char zText[] = "Comment\0between the parts";
      SUPPORT_pngChunk(png, "tEXt", reinterpret_cast<const uint8_t*>(zText), sizeof zText - 1);
    }
    SUPPORT_pngChunk(png, "IDAT", z.data() + off, std::min(step, z.size() - off));
  }
  SUPPORT_pngChunk(png, "IEND", nullptr, 0);
  return png;
}
