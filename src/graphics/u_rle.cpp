// Byte run-length coder.
#include "graphics/u_rle.h"

#include <array>
#include <cassert>

namespace {

// A run is stored as run - 1, at most 32767. Its high byte 0x7F still fits beside the 0x80 flag.
constexpr unsigned int MAX_RUN = 32768;

}  // namespace

unsigned int U_RLE_Compress(unsigned char* in, unsigned char* out, unsigned int insize) {
  if (insize == 0) return 0;
  std::array<unsigned int, 256> counts{};
  for (unsigned int i = 0; i < insize; i++) counts[in[i]]++;
  unsigned char marker = 0;
  for (unsigned int v = 1; v < 256; v++) {
    // Strict < keeps the lowest value among equally rare bytes. A value that never occurs gives a
    // marker that needs no escaping.
    if (counts[v] < counts[marker]) marker = static_cast<unsigned char>(v);
  }
  unsigned int o = 0;
  out[o++] = marker;
  unsigned int i = 0;
  while (i < insize) {
    const unsigned char v = in[i];
    unsigned int run = 1;
    while (i + run < insize && run < MAX_RUN && in[i + run] == v) run++;
    // Runs of four or more become marker, count, value: three or four bytes, never more than the
    // run.
    if (run >= 4) {
      const unsigned int count = run - 1;
      out[o++] = marker;
      if (count <= 127) {
        out[o++] = static_cast<unsigned char>(count);
      } else {
        out[o++] = static_cast<unsigned char>(0x80 + count / 256);
        out[o++] = static_cast<unsigned char>(count % 256);
      }
      out[o++] = v;
    } else if (v != marker) {
      for (unsigned int k = 0; k < run; k++) out[o++] = v;
    } else {
      // A run of one to three markers is sent as marker, run - 1. The decoder tells these by n <=
      // 2.
      out[o++] = marker;
      out[o++] = static_cast<unsigned char>(run - 1);
    }
    i += run;
  }
  return o;
}

void U_RLE_Uncompress(unsigned char* in, unsigned char* out, unsigned int insize) {
  // The stream is trusted, as the coder wrote it; debug builds check that no
  // token is cut off by its end.
  if (insize < 2) return;
  const unsigned char marker = in[0];
  unsigned int pos = 1, o = 0;
  while (pos < insize) {
    const unsigned char b = in[pos++];
    if (b != marker) {
      out[o++] = b;
      continue;
    }
    assert(pos < insize);
    unsigned int n = in[pos++];
    // n of 0 to 2 repeats the marker. 3 to 127 is a short run. A set 0x80 bit adds a low count
    // byte.
    if (n <= 2) {
      for (unsigned int k = 0; k <= n; k++) out[o++] = marker;
      continue;
    }
    if (n & 0x80) {
      assert(pos < insize);
      // Example: 0x81, 0x2C gives n = 1 * 256 + 44 = 300, so 301 copies of s.
      n = (n - 128) * 256 + in[pos++];
    }
    assert(pos < insize);
    const unsigned char s = in[pos++];
    for (unsigned int k = 0; k <= n; k++) out[o++] = s;
  }
}
