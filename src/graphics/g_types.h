// Drawing types shared by every picture of the system: 16-bit RGB 5-6-5
// colours, pixel coordinates with y running upwards, and the BITMAP header
// that describes a pixel buffer with its clip rectangle.
#pragma once

#include <cstdint>

// RGB 5-6-5: bits 15-11 red, 10-5 green, 4-0 blue.
typedef uint16_t COLOR;

// Signed pixel coordinate; (0, 0) is the lower-left pixel of a bitmap.
typedef int32_t PIXEL;

// A pixel position (y upwards) or a position in mercator metres.
typedef struct {
  PIXEL x;  // grows to the right
  PIXEL y;  // grows upwards
} POINT;

// A drawing surface. Logical (x, y) lives at buffer pixel
// (pixels_high_full_screen - y - 1) * __u32PixelWidthOfBuffer + x; all clip
// values are inclusive and must lie inside the buffer.
typedef struct {
  uint32_t* pBuffer;                // rows of COLOR, two per word, top row first
  int32_t pixels_wide;              // width in pixels
  int32_t pixels_high;              // height in pixels
  PIXEL s32ClipLeft;                // lowest x that may be drawn
  PIXEL s32ClipTop;                 // highest y that may be drawn
  PIXEL s32ClipRight;               // highest x that may be drawn
  PIXEL s32ClipBottom;              // lowest y that may be drawn
  int32_t pixels_wide_full_screen;  // width of the whole buffer picture
  int32_t pixels_high_full_screen;  // height of the whole picture; fixes the row mapping
  PIXEL s32ClipLeft_full_screen;    // clip over the whole picture (patterned line only)
  PIXEL s32ClipTop_full_screen;
  PIXEL s32ClipRight_full_screen;
  PIXEL s32ClipBottom_full_screen;
  uint32_t __u32PixelWidthOfBuffer;   // row stride in pixels (even)
  uint32_t __u32PixelHeightOfBuffer;  // rows allocated (even)
} BITMAP;

// The fixed size of the unit's screen.
constexpr int32_t G_SCREEN_WIDTH = 800;
constexpr int32_t G_SCREEN_HEIGHT = 480;
