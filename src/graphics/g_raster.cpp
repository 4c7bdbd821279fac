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

// x / 255 for every x of 16 bits, as a high product: the compiler keeps it
// in 16-bit vector lanes (a division by a constant in 32 bits would widen
// them).
inline uint16_t u16Div255(uint16_t x) { return uint16_t(uint16_t((uint32_t{x} * 0x8081u) >> 16) >> 7); }

// One field: (a * colour + (255 - a) * old) / 255; every product and sum
// stays below 255 * 64, so 16 bits hold them.
inline uint16_t u16BlendField(uint16_t a, uint16_t na, uint16_t c, uint16_t old) {
  return u16Div255(uint16_t(uint16_t(a * c) + uint16_t(na * old)));
}

// A colour's fields, each in 16 bits.
struct FIELDS {
  uint16_t r, g, b;
  explicit FIELDS(uint16_t c) : r(uint16_t(c >> 11)), g(uint16_t((c >> 5) & 0x3F)), b(uint16_t(c & 0x1F)) {}
};

// The fields blended by coverage a towards the colour's.
inline void vBlendFields(uint16_t a, const FIELDS& c, FIELDS* pOld) {
  const uint16_t na = uint16_t(255 - a);
  pOld->r = u16BlendField(a, na, c.r, pOld->r);
  pOld->g = u16BlendField(a, na, c.g, pOld->g);
  pOld->b = u16BlendField(a, na, c.b, pOld->b);
}

inline uint16_t u16Pack(const FIELDS& f) { return uint16_t(f.r << 11 | f.g << 5 | f.b); }

// A block of N pixels from pFrom into pTo (which may be the same), pixel i
// becoming blend(i, pixel): a loop of a fixed count without branches, which
// the compiler turns into vector code with no remainder.
template <size_t N, typename BLEND>
inline void vBlendBlock(G_COLOR_ALIAS* pTo, const G_COLOR_ALIAS* pFrom, size_t i0, const BLEND& blend) {
  uint16_t out[N];
  for (size_t i = 0; i < N; i++) out[i] = blend(i0 + i, pFrom[i]);
  for (size_t i = 0; i < N; i++) pTo[i] = out[i];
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
  for (size_t i = 0; i < L; i++) p[n - L + i] = last[i];
}

// Every pixel of the span through blend(i, pixel), once.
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
    for (size_t i = 0; i < n; i++) p[i] = blend(i, p[i]);
  }
}

}  // namespace

void G_RASTER_vBlendCoverage(G_COLOR_ALIAS* p, const uint8_t* pCoverage, size_t n, COLOR color) {
  const FIELDS c(color);
  vBlendRun(p, n, [&](size_t i, uint16_t old) {
    FIELDS f(old);
    vBlendFields(pCoverage[i], c, &f);
    return u16Pack(f);
  });
}

void G_RASTER_vBlendColours(G_COLOR_ALIAS* p, const uint8_t* pAlpha, const COLOR* pColour, size_t n) {
  vBlendRun(p, n, [&](size_t i, uint16_t old) {
    FIELDS f(old);
    vBlendFields(pAlpha[i], FIELDS(pColour[i]), &f);
    return u16Pack(f);
  });
}

void G_RASTER_vBlendCoverageOutlined(G_COLOR_ALIAS* p, const uint8_t* const apCoverage[5], size_t n,
                                     COLOR colorOutline, COLOR colorText) {
  const FIELDS o(colorOutline), t(colorText);
  const uint8_t *c0 = apCoverage[0], *c1 = apCoverage[1], *c2 = apCoverage[2], *c3 = apCoverage[3],
                *c4 = apCoverage[4];
  // The fields stay unpacked through the five blends. Two colours, not five,
  // keep the constants in registers.
  vBlendRun(p, n, [&](size_t i, uint16_t old) {
    FIELDS f(old);
    vBlendFields(c0[i], o, &f);
    vBlendFields(c1[i], o, &f);
    vBlendFields(c2[i], o, &f);
    vBlendFields(c3[i], o, &f);
    vBlendFields(c4[i], t, &f);
    return u16Pack(f);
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
