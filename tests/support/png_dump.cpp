// PNG writer (zlib) and reader for the pixel tests.
#include "support/png_dump.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// The eight bytes every PNG file begins with; the reader turns away any file that does not.
constexpr uint8_t s_au8Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first, as PNG stores every integer.
void vPutBE32(std::vector<uint8_t>* pOut, uint32_t u32) {
  pOut->push_back(static_cast<uint8_t>(u32 >> 24));
  pOut->push_back(static_cast<uint8_t>(u32 >> 16));
  pOut->push_back(static_cast<uint8_t>(u32 >> 8));
  pOut->push_back(static_cast<uint8_t>(u32));
}

uint32_t u32GetBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The length counts only the data, while the CRC covers the type and the data, so the CRC starts
// after the length.
void vPutChunk(std::vector<uint8_t>* pOut, const char* zType, const std::vector<uint8_t>& data) {
  vPutBE32(pOut, static_cast<uint32_t>(data.size()));
  size_t start = pOut->size();
  pOut->insert(pOut->end(), zType, zType + 4);
  pOut->insert(pOut->end(), data.begin(), data.end());
  uLong crc = crc32(0L, pOut->data() + start, static_cast<uInt>(pOut->size() - start));
  vPutBE32(pOut, static_cast<uint32_t>(crc));
}

// 5- and 6-bit fields widened so that white stays 255 and the reader's
// truncation gives back the same 5-6-5 value.
void vExpand(uint16_t u16, uint8_t* pRgb) {
  uint8_t r = (u16 >> 11) & 0x1F, g = (u16 >> 5) & 0x3F, b = u16 & 0x1F;
  // For 0xFFFF, red 31 becomes (31 << 3) | (31 >> 2) = 248 | 7 = 255, and the reader's 255 >> 3
  // gives 31 again; green 63 becomes 252 | 3 = 255.
  pRgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
  pRgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
  pRgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

const uint16_t* pRow(const uint16_t* pPixels, int nHeight, size_t stride, bool bBottomRowFirst, int nTopRow) {
  // In a bottom-row-first buffer, picture row y is memory row nHeight - 1 - y: with 480 rows, the
  // top row is memory row 479.
  int memRow = bBottomRowFirst ? nHeight - 1 - nTopRow : nTopRow;
  return pPixels + static_cast<size_t>(memRow) * stride;
}

// The Paeth predictor: whichever of left, up and upper-left lies nearest a + b - c, with ties
// going to left, then up.
uint8_t u8Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// The visible picture of a BITMAP: its rows from the top one down.
const uint16_t* pBitmapTop(const BITMAP* pBitmap) {
  // Logical row pixels_high - 1 is the top of the picture.
  size_t row = static_cast<size_t>(pBitmap->pixels_high_full_screen - pBitmap->pixels_high);
  // With a full-screen height of 480 and a picture height of 400, the picture starts 80 rows in,
  // each row __u32PixelWidthOfBuffer pixels long.
  return reinterpret_cast<const uint16_t*>(pBitmap->pBuffer) + row * pBitmap->__u32PixelWidthOfBuffer;
}

uint16_t u16At(const PNGDUMP_IMAGE& image, int x, int y) {
  // The image's pixels lie row by row from the top, without padding.
  return image.au16Pixels[static_cast<size_t>(y) * image.nWidth + x];
}

// Each of the three fields at most nSteps apart (fields, not the 16-bit
// words: blue 31 and green +1 are far apart though one apart as numbers).
bool bFieldsWithin(uint16_t a, uint16_t b, int nSteps) {
  // Red is the top 5 bits, green the middle 6, blue the low 5.
  return std::abs((a >> 11) - (b >> 11)) <= nSteps &&
         std::abs(((a >> 5) & 0x3F) - ((b >> 5) & 0x3F)) <= nSteps &&
         std::abs((a & 0x1F) - (b & 0x1F)) <= nSteps;
}

// A pixel of the image with a neighbour (of the eight) of another colour.
bool bOnEdge(const PNGDUMP_IMAGE& image, int x, int y) {
  const uint16_t u16 = u16At(image, x, y);
  // The neighbourhood is clipped at the image's borders; the pixel itself is among the nine but
  // always equals itself.
  for (int yy = std::max(0, y - 1); yy <= std::min(image.nHeight - 1, y + 1); yy++)
    for (int xx = std::max(0, x - 1); xx <= std::min(image.nWidth - 1, x + 1); xx++)
      if (u16At(image, xx, yy) != u16) return true;
  return false;
}

}  // namespace

bool PNGDUMP_bWrite(const char* zPath, int nWidth, int nHeight, const uint16_t* pPixels, size_t stride,
                    bool bBottomRowFirst) {
  // An empty or negative size is refused before anything is allocated.
  if (nWidth <= 0 || nHeight <= 0) return false;
  // Filled through a pointer: a push per byte was most of a picture test's
  // time in the unoptimised test builds.
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(nWidth);
  std::vector<uint8_t> raw(static_cast<size_t>(nHeight) * rowBytes);
  uint8_t* pOut = raw.data();
  for (int y = 0; y < nHeight; y++) {
    const uint16_t* p = pRow(pPixels, nHeight, stride, bBottomRowFirst, y);
    *pOut++ = 0;  // filter: none
    for (int x = 0; x < nWidth; x++, pOut += 3) vExpand(p[x], pOut);
  }
  // compressBound gives the worst-case size, so compress2 at level 6 always has room for its
  // output; the vector is then trimmed to what it wrote.
  uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(zSize);
  if (compress2(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  z.resize(zSize);

  std::vector<uint8_t> file(s_au8Signature, s_au8Signature + 8);
  std::vector<uint8_t> ihdr;
  vPutBE32(&ihdr, static_cast<uint32_t>(nWidth));
  vPutBE32(&ihdr, static_cast<uint32_t>(nHeight));
  // Bit depth 8, colour type 2 (RGB), compression 0, filter method 0, interlace 0.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
  vPutChunk(&file, "IHDR", ihdr);
  vPutChunk(&file, "IDAT", z);
  vPutChunk(&file, "IEND", {});

  // The unique_ptr closes the file on every return; a short write returns false.
  std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(zPath, "wb"), fclose);
  if (!f) return false;
  return fwrite(file.data(), 1, file.size(), f.get()) == file.size();
}

bool PNGDUMP_bWriteBitmap(const char* zPath, const BITMAP* pBitmap) {
  // pBitmapTop already points at the top row, so the rows are taken in order.
  return PNGDUMP_bWrite(zPath, pBitmap->pixels_wide, pBitmap->pixels_high, pBitmapTop(pBitmap),
                        pBitmap->__u32PixelWidthOfBuffer, false);
}

bool PNGDUMP_bRead(const char* zPath, PNGDUMP_IMAGE* pImage) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(zPath, "rb"), fclose);
  if (!f) return false;
  std::vector<uint8_t> file;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f.get())) > 0) file.insert(file.end(), buf, buf + n);
  if (file.size() < 8 || memcmp(file.data(), s_au8Signature, 8) != 0) return false;

  uint32_t width = 0, height = 0;
  bool bHeader = false;
  std::vector<uint8_t> z;
  size_t pos = 8;
  // Each chunk takes 12 bytes of length, type and CRC around its data; the CRC is skipped over.
  while (pos + 12 <= file.size()) {
    uint32_t len = u32GetBE32(&file[pos]);
    // The length is checked against what remains before any data is read, so a damaged length ends
    // the read with false instead of reading past the end.
    if (len > file.size() - pos - 12) return false;
    const uint8_t* pType = &file[pos + 4];
    const uint8_t* pData = &file[pos + 8];
    if (memcmp(pType, "IHDR", 4) == 0) {
      if (len != 13) return false;
      width = u32GetBE32(pData);
      height = u32GetBE32(pData + 4);
      // 8-bit RGB, deflate, standard filters, no interlace only.
      if (pData[8] != 8 || pData[9] != 2 || pData[10] != 0 || pData[11] != 0 || pData[12] != 0) return false;
      // The 8192 limit bounds the buffer below at 8192 * (3 * 8192 + 1) bytes.
      if (width == 0 || height == 0 || width > 8192 || height > 8192) return false;
      bHeader = true;
    } else if (memcmp(pType, "IDAT", 4) == 0) {
      // A zlib stream may be split over several IDAT chunks, so their data is joined in order.
      z.insert(z.end(), pData, pData + len);
    } else if (memcmp(pType, "IEND", 4) == 0) {
      // Reading stops at IEND; chunks of any other type are stepped over.
      break;
    }
    pos += 12 + len;
  }
  // Without an IHDR there is no size, so any image data is refused.
  if (!bHeader) return false;

  const size_t rowBytes = 3 * static_cast<size_t>(width);
  // Each row carries one filter byte in front of its colour bytes.
  std::vector<uint8_t> raw(height * (rowBytes + 1));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The inflated size must match exactly: a stream that is too short or too long fails.
  if (uncompress(raw.data(), &rawSize, z.data(), static_cast<uLong>(z.size())) != Z_OK ||
      rawSize != raw.size()) {
    return false;
  }
  // The rows are undone through pointers: the picture tests read a
  // screenshot back at every step they wait on.
  std::vector<uint8_t> prevRow(rowBytes, 0), curRow(rowBytes);
  uint8_t* prev = prevRow.data();
  uint8_t* cur = curRow.data();
  pImage->nWidth = static_cast<int>(width);
  pImage->nHeight = static_cast<int>(height);
  pImage->au16Pixels.assign(static_cast<size_t>(width) * height, 0);
  uint16_t* pPixel = pImage->au16Pixels.data();
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t* pIn = raw.data() + y * (rowBytes + 1);
    const uint8_t filter = pIn[0];
    if (filter > 4) return false;
    ++pIn;
    for (size_t i = 0; i < rowBytes; i++) {
      // a is the same channel one pixel to the left, b the byte above, c the one above-left;
      // outside the row these count as 0.
      const int a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
      int v = pIn[i];
      if (filter == 1) {
        v += a;
      } else if (filter == 2) {
        v += b;
      } else if (filter == 3) {
        // Integer division rounds the average down, as PNG defines it.
        v += (a + b) / 2;
      } else if (filter == 4) {
        v += u8Paeth(a, b, c);
      }
      // The cast wraps the sum modulo 256, as PNG's filters require.
      cur[i] = static_cast<uint8_t>(v);
    }
    for (uint32_t x = 0; x < width; x++, pPixel++) {
      const uint8_t* p = cur + 3 * x;
      *pPixel = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
    }
    // The swap makes the row just decoded the row above without copying it.
    std::swap(prev, cur);
  }
  return true;
}

long PNGDUMP_nCompare(const PNGDUMP_IMAGE& reference, int nWidth, int nHeight, const uint16_t* pPixels,
                      size_t stride, bool bBottomRowFirst, int nEdgeSteps) {
  // -1 for a size that differs; otherwise the count of pixels that differ.
  if (reference.nWidth != nWidth || reference.nHeight != nHeight) return -1;
  long nDiff = 0;
  const uint16_t* pRef = reference.au16Pixels.data();
  for (int y = 0; y < nHeight; y++) {
    const uint16_t* p = pRow(pPixels, nHeight, stride, bBottomRowFirst, y);
    for (int x = 0; x < nWidth; x++) {
      const uint16_t u16Ref = *pRef++;
      if (p[x] == u16Ref) continue;
      // A differing pixel is forgiven only when every field is within nEdgeSteps and the reference
      // pixel sits on an edge; with nEdgeSteps 0, every difference counts.
      nDiff += !(bFieldsWithin(p[x], u16Ref, nEdgeSteps) && bOnEdge(reference, x, y));
    }
  }
  return nDiff;
}

long PNGDUMP_nCompareBitmap(const char* zReference, const BITMAP* pBitmap, const char* zActual,
                            int nEdgeSteps) {
  PNGDUMP_IMAGE reference;
  long nDiff = -1;
  // An unreadable reference leaves nDiff at -1.
  if (PNGDUMP_bRead(zReference, &reference)) {
    nDiff = PNGDUMP_nCompare(reference, pBitmap->pixels_wide, pBitmap->pixels_high, pBitmapTop(pBitmap),
                             pBitmap->__u32PixelWidthOfBuffer, false, nEdgeSteps);
  }
  // On any difference, or an unreadable reference, the actual picture is written to zActual when a
  // path is given; the write's result is not checked.
  if (nDiff != 0 && zActual != nullptr) PNGDUMP_bWriteBitmap(zActual, pBitmap);
  return nDiff;
}
