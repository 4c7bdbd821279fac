// The chart's line patterns and point bitmaps, as the navigation task
// registers them with the chart primitive library.
#pragma once

#include <array>

#include "kernel/l_types.h"

// Where they go in the library's registries.
constexpr S32 NAV_PATTERN_TABLE = 49;      // the pattern table
constexpr S32 NAV_BITMAP_TRACK_POINT = 4;  // a current-track point, 3 x 3
constexpr S32 NAV_BITMAP_SAVED_POINT = 5;  // a saved-track point, 3 x 3
constexpr S32 NAV_BITMAP_BOAT_LARGE = 8;   // the boat, 21 x 21
constexpr S32 NAV_BITMAP_BOAT_SMALL = 9;   // the boat, 16 x 16

// Pattern table 49: three 8 x 8-bit patterns of 8 bytes, read bit by bit
// along a line (least significant bit first, a 1 draws). Pattern 0 is the
// overlays' dash, 1 a dotted line, 2 a dash and dot.
extern const U8 NAV_aPatterns[3 * 8];

// The point bitmaps: 4 bits a pixel, two a byte (the high nibble first),
// each row on a byte boundary, the first row drawn at the pen. Nibble 0 is
// the transparent background; the others are entries of the chart palette
// (1 the dark outline, 2 the current track, 3 the saved tracks and the
// boat's hull, 4 its deck).
extern const std::array<U8, 3 * 2> NAV_aTrackPoint;
extern const std::array<U8, 3 * 2> NAV_aSavedPoint;
extern const std::array<U8, 21 * 11> NAV_aBoatLarge;
extern const std::array<U8, 16 * 8> NAV_aBoatSmall;

// Registers the pattern table and then bitmaps 4, 5, 8 and 9 (in the
// module's own drawing context, which keeps the last one selected); the
// chain stops at the first registration the library refuses. TRUE when all
// went in.
BOOLEAN NAV_PATTERNS_bInit(void);
