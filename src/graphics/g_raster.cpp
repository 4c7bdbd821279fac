// Raster helpers: clip checks and span stores.
#include "graphics/g_raster.h"

#include <cstring>

bool G_RASTER_bClipInsideBuffer(const BITMAP* pBitmap) {
  if (pBitmap->s32ClipLeft > pBitmap->s32ClipRight || pBitmap->s32ClipBottom > pBitmap->s32ClipTop)
    return true;
  // Rows pixels_high_full_screen - y - 1 must lie in 0 .. rows - 1.
  int64_t lowestY = int64_t{pBitmap->pixels_high_full_screen} - int64_t{pBitmap->__u32PixelHeightOfBuffer};
  return pBitmap->s32ClipLeft >= 0 &&
         int64_t{pBitmap->s32ClipRight} < int64_t{pBitmap->__u32PixelWidthOfBuffer} &&
         int64_t{pBitmap->s32ClipBottom} >= lowestY &&
         int64_t{pBitmap->s32ClipTop} < int64_t{pBitmap->pixels_high_full_screen};
}

bool G_RASTER_bFullScreenClipInsideBuffer(const BITMAP* pBitmap) {
  BITMAP full = *pBitmap;
  full.s32ClipLeft = pBitmap->s32ClipLeft_full_screen;
  full.s32ClipRight = pBitmap->s32ClipRight_full_screen;
  full.s32ClipTop = pBitmap->s32ClipTop_full_screen;
  full.s32ClipBottom = pBitmap->s32ClipBottom_full_screen;
  return G_RASTER_bClipInsideBuffer(&full);
}

void G_RASTER_vFillSpan(G_COLOR_ALIAS* p, size_t n, COLOR color) {
  while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    *p++ = color;
    n--;
  }
  uint32_t u32Double = (uint32_t{color} << 16) | color;
  if (n >= 2 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    *reinterpret_cast<G_WORD_ALIAS*>(p) = u32Double;
    p += 2;
    n -= 2;
  }
  // 16-byte stores once 8-byte aligned; the compiler keeps them as vector stores.
  typedef uint64_t G_QUAD2 __attribute__((vector_size(16), aligned(8), may_alias));
  uint64_t u64Quad = (uint64_t{u32Double} << 32) | u32Double;
  const G_QUAD2 v = {u64Quad, u64Quad};
  G_QUAD2* pv = reinterpret_cast<G_QUAD2*>(p);
  size_t nVectors = n / 8;
  for (size_t i = 0; i < nVectors; i++) pv[i] = v;
  p += nVectors * 8;
  n -= nVectors * 8;
  if (n >= 4) {
    *reinterpret_cast<G_DWORD_ALIAS*>(p) = u64Quad;
    p += 4;
    n -= 4;
  }
  while (n > 0) {
    *p++ = color;
    n--;
  }
}

namespace {

// The per-pixel helpers below are always inlined: in unoptimised and
// instrumented builds a call for each pixel and field costs more than the
// blend itself.
#define G_RASTER_INLINE inline __attribute__((always_inline))

// x / 255 for every x of 16 bits, as a high product: the compiler keeps it
// in 16-bit vector lanes (a division by a constant in 32 bits would widen
// them). Unsigned 32-bit products throughout: promoted to int, the
// undefined-behaviour checks would test every one for overflow.
G_RASTER_INLINE uint16_t u16Div255(uint16_t x) {
  const uint16_t u16High = uint16_t((uint32_t{x} * 0x8081u) >> 16);
  return uint16_t(u16High >> 7);
}

// A colour's fields, each in 16 bits.
struct FIELDS {
  uint16_t r, g, b;
};

G_RASTER_INLINE FIELDS fieldsOf(uint16_t c) {
  return FIELDS{uint16_t(c >> 11), uint16_t((c >> 5) & 0x3Fu), uint16_t(c & 0x1Fu)};
}

G_RASTER_INLINE uint16_t u16Pack(FIELDS f) {
  return uint16_t(uint32_t{f.r} << 11 | uint32_t{f.g} << 5 | f.b);
}

// One field: (a * colour + (255 - a) * old) / 255; every product and sum
// stays below 255 * 64, so 16 bits hold them.
G_RASTER_INLINE uint16_t u16BlendField(uint16_t a, uint16_t na, uint16_t c, uint16_t old) {
  return u16Div255(uint16_t(uint32_t{a} * c + uint32_t{na} * old));
}

// The fields blended by coverage a towards the colour's.
G_RASTER_INLINE FIELDS fieldsBlend(uint16_t a, FIELDS c, FIELDS old) {
  const uint16_t na = uint16_t(255u - a);
  return FIELDS{u16BlendField(a, na, c.r, old.r), u16BlendField(a, na, c.g, old.g),
                u16BlendField(a, na, c.b, old.b)};
}

// A block of N pixels from pFrom into pTo (which may be the same), blended
// by blend(px, i0) in a local copy of the block: a fixed count without
// branches, which the compiler turns into vector code with no remainder.
// The blocks and the blends' inputs move through memcpy into local arrays,
// so that instrumented builds check each block's memory once rather than
// every pixel's.
template <size_t N, typename BLEND>
G_RASTER_INLINE void vBlendBlock(G_COLOR_ALIAS* pTo, const G_COLOR_ALIAS* pFrom, size_t i0,
                                 const BLEND& blend) {
  uint16_t px[N];
  memcpy(px, pFrom, sizeof px);
  blend(px, i0);
  memcpy(pTo, px, sizeof px);
}

// n pixels (at least L) in blocks of N, the last block of L (8 or 16) ending
// at the span's end. Text rows are a few dozen pixels, and a remainder done
// pixel by pixel cost as much as the blocks: the last block is blended
// first, from the pixels as they were, and stored last, so the pixels it
// shares with the blocks before it get the same values from both (each
// pixel's blend reads only itself).
template <size_t N, size_t L, typename BLEND>
void vBlendBlocks(G_COLOR_ALIAS* p, size_t n, const BLEND& blend) {
  uint16_t last[L];
  vBlendBlock<L>(last, p + n - L, n - L, blend);
  for (size_t i = 0; i + N <= n; i += N) vBlendBlock<N>(p + i, p + i, i, blend);
  memcpy(p + n - L, last, sizeof last);
}

// Every pixel of the span through blend(px, i0), once; blend takes a block
// of pixels px[0 .. N - 1], the span's pixels i0 .. i0 + N - 1.
template <typename BLEND>
void vBlendRun(G_COLOR_ALIAS* p, size_t n, const BLEND& blend) {
  if (n >= 16 && n % 16 == 0) {
    for (size_t i = 0; i < n; i += 16) vBlendBlock<16>(p + i, p + i, i, blend);
  } else if (n >= 16 && n % 16 <= 8) {
    vBlendBlocks<16, 8>(p, n, blend);
  } else if (n >= 16) {
    vBlendBlocks<16, 16>(p, n, blend);
  } else if (n >= 8) {
    vBlendBlocks<8, 8>(p, n, blend);
  } else {
    for (size_t i = 0; i < n; i++) vBlendBlock<1>(p + i, p + i, i, blend);
  }
}

}  // namespace

void G_RASTER_vBlendCoverage(G_COLOR_ALIAS* p, const uint8_t* pCoverage, size_t n, COLOR color) {
  const FIELDS c = fieldsOf(color);
  vBlendRun(p, n, [&]<size_t N>(uint16_t(&px)[N], size_t i0) {
    uint8_t a[N];
    memcpy(a, pCoverage + i0, sizeof a);
    for (size_t k = 0; k < N; k++) px[k] = u16Pack(fieldsBlend(a[k], c, fieldsOf(px[k])));
  });
}

void G_RASTER_vBlendColours(G_COLOR_ALIAS* p, const uint8_t* pAlpha, const COLOR* pColour, size_t n) {
  vBlendRun(p, n, [&]<size_t N>(uint16_t(&px)[N], size_t i0) {
    uint8_t a[N];
    uint16_t colours[N];
    memcpy(a, pAlpha + i0, sizeof a);
    memcpy(colours, pColour + i0, sizeof colours);
    for (size_t k = 0; k < N; k++) px[k] = u16Pack(fieldsBlend(a[k], fieldsOf(colours[k]), fieldsOf(px[k])));
  });
}

void G_RASTER_vBlendCoverageOutlined(G_COLOR_ALIAS* p, const uint8_t* const apCoverage[5], size_t n,
                                     COLOR colorOutline, COLOR colorText) {
  const FIELDS o = fieldsOf(colorOutline), t = fieldsOf(colorText);
  // The fields stay unpacked through the five blends. Two colours, not five,
  // keep the constants in registers.
  vBlendRun(p, n, [&]<size_t N>(uint16_t(&px)[N], size_t i0) {
    uint8_t a[5][N];
    for (size_t j = 0; j < 5; j++) memcpy(a[j], apCoverage[j] + i0, N);
    for (size_t k = 0; k < N; k++) {
      FIELDS f = fieldsOf(px[k]);
      f = fieldsBlend(a[0][k], o, f);
      f = fieldsBlend(a[1][k], o, f);
      f = fieldsBlend(a[2][k], o, f);
      f = fieldsBlend(a[3][k], o, f);
      f = fieldsBlend(a[4][k], t, f);
      px[k] = u16Pack(f);
    }
  });
}

void G_RASTER_vBlendSpan(G_COLOR_ALIAS* p, size_t n, COLOR color, uint8_t u8Alpha) {
  if (u8Alpha == 0) {
    G_RASTER_vFillSpan(p, n, color);
    return;
  }
  // The new colour's share is the same for every pixel of the span.
  uint32_t na = 256u - u8Alpha, a = u8Alpha;
  uint32_t r = ((color >> 11) & 0x1F) * na, g = ((color >> 5) & 0x3F) * na, b = (color & 0x1F) * na;
  for (size_t i = 0; i < n; i++) {
    uint32_t old = p[i];
    p[i] = static_cast<COLOR>((((r + ((old >> 11) & 0x1F) * a) >> 8) << 11) |
                              (((g + ((old >> 5) & 0x3F) * a) >> 8) << 5) | ((b + (old & 0x1F) * a) >> 8));
  }
}
