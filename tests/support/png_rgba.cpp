// 8-bit RGBA PNG reading and writing for the icon tests (zlib only).
#include "support/png_rgba.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads four bytes as a big-endian value.
uint32_t u32Be(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void vPutBe(std::string* pOut, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) pOut->push_back(char(v >> shift));
}

// The length counts only the body; the CRC runs over the type and the body.
void vChunk(std::string* pOut, const char* zType, const std::string& body) {
  vPutBe(pOut, uint32_t(body.size()));
  std::string typed = std::string(zType, 4) + body;
  pOut->append(typed);
  vPutBe(pOut, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

int nPaeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

// Loads the whole file, walks its chunks to collect the header fields and the joined IDAT data,
// inflates that into exactly height rows of a filter byte plus stride bytes, then undoes each
// row's filter against the row above and widens every pixel to RGBA.
bool PNGRGBA_bRead(const char* zPath, PNGRGBA_IMAGE* pImage) {
  FILE* f = std::fopen(zPath, "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> file;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
  std::fclose(f);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;

  uint32_t width = 0, height = 0;
  int bpp = 0;
  std::vector<uint8_t> idat;
  // Every chunk needs 12 bytes besides its body (length, type, CRC); fewer trailing bytes end the
  // walk. CRCs are not checked.
  for (size_t pos = 8; pos + 12 <= file.size();) {
    const uint32_t len = u32Be(&file[pos]);
    // Compared with the remaining space rather than by adding pos + 12 + len, so a huge length
    // cannot wrap around and pass.
    if (len > file.size() - pos - 12) return false;
    const uint8_t* type = &file[pos + 4];
    const uint8_t* body = &file[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      // Accepts a 13-byte header with depth 8, colour type 2 (RGB) or 6 (RGBA), and interlace 0.
      if (len != 13 || body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[12] != 0) return false;
      width = u32Be(body);
      height = u32Be(body + 4);
      bpp = body[9] == 6 ? 4 : 3;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.insert(idat.end(), body, body + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      // Chunks after IEND are ignored.
      break;
    }
    pos += 12 + size_t(len);
  }
  // No IHDR leaves bpp at 0; the 4096 cap on each side bounds the buffer below.
  if (bpp == 0 || width == 0 || height == 0 || width > 4096 || height > 4096) return false;

  const size_t stride = size_t(width) * bpp;
  std::vector<uint8_t> raw(size_t(height) * (stride + 1));
  uLongf rawLen = uLongf(raw.size());
  // The inflated data must fill raw exactly: for a 2 x 2 RGB picture, stride is 6 and raw is 2 * 7
  // = 14 bytes. A shorter stream fails here, and a longer one does not fit, so uncompress does not
  // return Z_OK.
  if (uncompress(raw.data(), &rawLen, idat.data(), uLong(idat.size())) != Z_OK || rawLen != raw.size())
    return false;

  pImage->nWidth = int(width);
  pImage->nHeight = int(height);
  pImage->au8Rgba.assign(size_t(width) * height * 4, 0);
  // prev starts at zero, so row 0 predicts "up" as 0.
  std::vector<uint8_t> prev(stride, 0), line(stride);
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    for (size_t i = 0; i < stride; i++) {
      // Within the first pixel (i < bpp) there is no left or upper-left neighbour, so both are 0.
      const int left = i >= size_t(bpp) ? line[i - bpp] : 0, up = prev[i];
      const int upLeft = i >= size_t(bpp) ? prev[i - bpp] : 0;
      int pred;
      switch (filter) {
        case 0:
          pred = 0;
          break;
        case 1:
          pred = left;
          break;
        case 2:
          pred = up;
          break;
        case 3:
          // Rounds down, as the Average filter requires.
          pred = (left + up) / 2;
          break;
        case 4:
          pred = nPaeth(left, up, upLeft);
          break;
        default:
          return false;
      }
      // uint8_t makes the sum wrap modulo 256, which undoes the encoder's wrapping subtraction.
      line[i] = uint8_t(in[i] + pred);
    }
    for (uint32_t x = 0; x < width; x++) {
      uint8_t* out = &pImage->au8Rgba[(size_t(y) * width + x) * 4];
      std::memcpy(out, &line[size_t(x) * bpp], 3);
      // RGB pixels read as fully opaque.
      out[3] = bpp == 4 ? line[size_t(x) * bpp + 3] : 255;
    }
    // The decoded row becomes the row above; every byte of the old one is overwritten on the next
    // pass.
    prev.swap(line);
  }
  return true;
}

// Stores each row with filter 0 (None) in a single IDAT. au8Rgba must hold at least nWidth *
// nHeight * 4 bytes.
bool PNGRGBA_bWrite(const char* zPath, const PNGRGBA_IMAGE& image) {
  const size_t stride = size_t(image.nWidth) * 4;
  std::string raw;
  for (int y = 0; y < image.nHeight; y++) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(&image.au8Rgba[y * stride]), stride);
  }
  std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
  uLongf packedLen = uLongf(packed.size());
  if (compress(packed.data(), &packedLen, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size())) !=
      Z_OK)
    return false;
  std::string out("\x89PNG\r\n\x1A\n", 8), header;
  vPutBe(&header, uint32_t(image.nWidth));
  vPutBe(&header, uint32_t(image.nHeight));
  // Depth 8, colour type 6 (RGBA), then compression, filter and interlace 0.
  header.append("\x08\x06\x00\x00\x00", 5);
  vChunk(&out, "IHDR", header);
  vChunk(&out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedLen));
  vChunk(&out, "IEND", "");
  FILE* f = std::fopen(zPath, "wb");
  if (f == nullptr) return false;
  const bool bOk = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The fclose result counts too, since buffered bytes may fail to write only when the file
  // closes.
  return std::fclose(f) == 0 && bOk;
}
