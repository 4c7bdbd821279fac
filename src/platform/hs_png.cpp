// PNG writer of the host stand-ins.
#include "platform/hs_png.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Appends v high byte first, as PNG needs for its lengths, sizes and CRCs; for example 800 becomes
// 00 00 03 20.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) {
    b.push_back(static_cast<uint8_t>(v >> s));
  }
}

// A chunk is the data length, the four type bytes, the data, then a CRC-32 over the type and data
// but not the length. That is why iType marks where the type starts before anything is inserted.
void putChunk(std::vector<uint8_t>& out, const char* zType, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  size_t iType = out.size();
  out.insert(out.end(), zType, zType + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, static_cast<uint32_t>(crc32(0, out.data() + iType, static_cast<uInt>(data.size() + 4))));
}
}  // namespace

bool HS_PNG_bWrite565(const char* zPath, const uint16_t* pPixels, int nWidth, int nHeight,
                      size_t nStridePixels) {
  if (nWidth <= 0 || nHeight <= 0) {
    return false;
  }
  // The rows are filled through a pointer: the tests take a screenshot at
  // every step they wait on, and a push per byte made this their main cost
  // in unoptimised builds.
  const size_t nRowBytes = 1 + 3 * static_cast<size_t>(nWidth);
  // Each row holds one filter byte plus three bytes per pixel. For 800 x 480 that is 2401 x 480 =
  // 1,152,480 bytes, sized once so the loop below only writes through pOut.
  std::vector<uint8_t> raw(static_cast<size_t>(nHeight) * nRowBytes);
  uint8_t* pOut = raw.data();
  for (int y = 0; y < nHeight; ++y) {
    *pOut++ = 0;  // no filter
    const uint16_t* pRow = pPixels + static_cast<size_t>(y) * nStridePixels;
    for (int x = 0; x < nWidth; ++x) {
      const uint16_t c = pRow[x];
      const uint8_t r = static_cast<uint8_t>(c >> 11), g = static_cast<uint8_t>((c >> 5) & 0x3F),
                    b = static_cast<uint8_t>(c & 0x1F);
      // Red 31 becomes 248 | 7 = 255 and 0 stays 0; green works the same way with two bits, so 63
      // becomes 252 | 3 = 255.
      pOut[0] = static_cast<uint8_t>(r << 3 | r >> 2);
      pOut[1] = static_cast<uint8_t>(g << 2 | g >> 4);
      pOut[2] = static_cast<uint8_t>(b << 3 | b >> 2);
      pOut += 3;
    }
  }
  uLongf nZ = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(nZ);
  // Level 1 favours speed. nZ goes in as the bound and comes back as the compressed length, which
  // the resize then keeps.
  if (compress2(z.data(), &nZ, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) {
    return false;
  }
  z.resize(nZ);
  std::vector<uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(nWidth));
  put32(ihdr, static_cast<uint32_t>(nHeight));
  // Bit depth 8 and colour type 2 (truecolour), followed by the default compression, the default
  // filter method and no interlace.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  putChunk(png, "IHDR", ihdr);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", {});
  // fclose runs when pFile leaves scope, on every return. A short write gives false.
  std::unique_ptr<FILE, int (*)(FILE*)> pFile(fopen(zPath, "wb"), fclose);
  if (!pFile) {
    return false;
  }
  return fwrite(png.data(), 1, png.size(), pFile.get()) == png.size();
}
