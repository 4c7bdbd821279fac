// The chart's line patterns and point bitmaps. The bitmaps are drawn below
// as rows of characters, one per pixel ('.' transparent, a digit the
// palette entry), and packed into nibbles when compiled.
#include "nav/nav_patterns.h"

#include <array>
#include <cstddef>

#include "graphics/grlib/gp_gl.h"

namespace {

// Packs H rows of W characters into H rows of (W + 1) / 2 bytes, the left
// pixel in the high nibble.
template <size_t W, size_t H>
constexpr std::array<U8, H*((W + 1) / 2)> s_Pack(const char (&rows)[H][W + 1]) {
  std::array<U8, H*((W + 1) / 2)> out{};
  for (size_t y = 0; y < H; ++y) {
    for (size_t x = 0; x < W; ++x) {
      const char c = rows[y][x];
      const U8 v = c == '.' ? 0 : static_cast<U8>(c - '0');
      const size_t i = y * ((W + 1) / 2) + x / 2;
      out[i] = static_cast<U8>(out[i] | (x % 2 == 0 ? v << 4 : v));
    }
  }
  return out;
}

constexpr char kTrackPoint[3][4] = {
    "222",
    "222",
    "222",
};
constexpr char kSavedPoint[3][4] = {
    ".3.",
    "333",
    ".3.",
};
// The boat from above, bow up (the first row is drawn at the pen, the image
// growing upward, so the rows run from the stern to the bow).
constexpr char kBoatLarge[21][22] = {
    ".......1111111.......", "......133333331......", ".....13444444431.....", ".....13444444431.....",
    ".....13444444431.....", ".....13444444431.....", ".....13441114431.....", ".....13441.14431.....",
    ".....13441114431.....", ".....13444444431.....", ".....13444444431.....", ".....13444444431.....",
    "......134444431......", "......134444431......", ".......1344431.......", ".......1344431.......",
    "........13431........", "........13431........", ".........131.........", ".........131.........",
    "..........1..........",
};
constexpr char kBoatSmall[16][17] = {
    "....11111111....", "...1333333331...", "...1344444431...", "...1344444431...",
    "...1344444431...", "...1344114431...", "...1344114431...", "...1344444431...",
    "...1344444431...", "....13444431....", "....13444431....", ".....134431.....",
    ".....134431.....", "......1331......", "......1331......", ".......11.......",
};

}  // namespace

const U8 NAV_aPatterns[3 * 8] = {
    0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,  // dash: 4 on, 4 off
    0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33,  // dots: 2 on, 2 off
    0xFF, 0x18, 0xFF, 0x18, 0xFF, 0x18, 0xFF, 0x18,  // dash and dot
};

const std::array<U8, 3 * 2> NAV_aTrackPoint = s_Pack<3, 3>(kTrackPoint);
const std::array<U8, 3 * 2> NAV_aSavedPoint = s_Pack<3, 3>(kSavedPoint);
const std::array<U8, 21 * 11> NAV_aBoatLarge = s_Pack<21, 21>(kBoatLarge);
const std::array<U8, 16 * 8> NAV_aBoatSmall = s_Pack<16, 16>(kBoatSmall);

BOOLEAN NAV_PATTERNS_bInit(void) {
  static GR_CONTEXT s_ctx{};
  if (gr_InitPattern(NAV_aPatterns, NAV_PATTERN_TABLE, 8, 8, 8) != GL_OK) return FALSE;
  struct SLOT {
    const U8* pData;
    SINT index, width, height, size;
  };
  const SLOT aSlots[] = {
      {NAV_aTrackPoint.data(), NAV_BITMAP_TRACK_POINT, 3, 3, SINT(NAV_aTrackPoint.size())},
      {NAV_aSavedPoint.data(), NAV_BITMAP_SAVED_POINT, 3, 3, SINT(NAV_aSavedPoint.size())},
      {NAV_aBoatLarge.data(), NAV_BITMAP_BOAT_LARGE, 21, 21, SINT(NAV_aBoatLarge.size())},
      {NAV_aBoatSmall.data(), NAV_BITMAP_BOAT_SMALL, 16, 16, SINT(NAV_aBoatSmall.size())},
  };
  for (const SLOT& slot : aSlots) {
    if (gr_InitBitmap(&s_ctx, slot.pData, slot.index, slot.width, slot.height, slot.size) != GL_OK)
      return FALSE;
  }
  return TRUE;
}
