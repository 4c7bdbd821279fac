/*
 * Lays a bitmap out inside a larger buffer whose kMargin-wide border keeps the kGuard colour, so
 * writes outside the bitmap show up. The BITMAP handed to drawing code points at the inner area,
 * and the queries read it back with y counted upwards from the bottom row. TEXTENV_sEncode turns
 * UTF-16 units into either big-endian wide bytes or 8-bit codes from the coding table.
 */
#include <algorithm>

#include "graphics/u_unicode_table.h"
#include "text_env.h"

TextBitmap::TextBitmap(int w, int h, uint16_t background)
    : w_(w), h_(h), stride_(w + 2 * kMargin + (w % 2)), background_(background) {
  pixels_.assign(size_t(stride_) * size_t(h + 2 * kMargin), kGuard);
  Clear();
  bmp_ = BITMAP{};
  // The bitmap's first row is kMargin rows into the buffer and its first
  // column kMargin columns in; the buffer pointer is moved to match.
  bmp_.pBuffer = reinterpret_cast<uint32_t*>(pixels_.data() + size_t(kMargin) * stride_ + kMargin);
  bmp_.pixels_wide = w;
  bmp_.pixels_high = h;
  bmp_.s32ClipLeft = 0;
  bmp_.s32ClipBottom = 0;
  bmp_.s32ClipRight = w - 1;
  bmp_.s32ClipTop = h - 1;
  bmp_.pixels_wide_full_screen = w;
  bmp_.pixels_high_full_screen = h;
  bmp_.s32ClipLeft_full_screen = 0;
  bmp_.s32ClipBottom_full_screen = 0;
  bmp_.s32ClipRight_full_screen = w - 1;
  bmp_.s32ClipTop_full_screen = h - 1;
  bmp_.__u32PixelWidthOfBuffer = uint32_t(stride_);
  bmp_.__u32PixelHeightOfBuffer = uint32_t(h);
}

void TextBitmap::Clear() {
  // Only the inner area is filled, so the margins keep the kGuard colour.
  for (int y = 0; y < h_; ++y)
    std::fill_n(pixels_.begin() + (size_t(y + kMargin) * stride_ + kMargin), w_, background_);
}

uint16_t TextBitmap::At(int x, int y) const {
  // Flips y: with h = 10, y = 0 maps to buffer row 17, the last inner row.
  int row = h_ - 1 - y + kMargin;
  return pixels_[size_t(row) * stride_ + size_t(x + kMargin)];
}

int TextBitmap::Inked() const {
  int n = 0;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) n += At(x, y) != background_;
  return n;
}

int TextBitmap::FirstInkedColumn() const {
  for (int x = 0; x < w_; ++x)
    for (int y = 0; y < h_; ++y)
      if (At(x, y) != background_) return x;
  return -1;
}

int TextBitmap::LastInkedColumn() const {
  for (int x = w_ - 1; x >= 0; --x)
    for (int y = 0; y < h_; ++y)
      if (At(x, y) != background_) return x;
  return -1;
}

int TextBitmap::FirstInkedRow() const {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (At(x, y) != background_) return y;
  return -1;
}

int TextBitmap::LastInkedRow() const {
  for (int y = h_ - 1; y >= 0; --y)
    for (int x = 0; x < w_; ++x)
      if (At(x, y) != background_) return y;
  return -1;
}

bool TextBitmap::GuardIntact() const {
  // Negative and past-the-end coordinates reach the margins through At.
  for (int y = -kMargin; y < h_ + kMargin; ++y)
    for (int x = -kMargin; x < w_ + kMargin; ++x) {
      bool inside = x >= 0 && x < w_ && y >= 0 && y < h_;
      if (!inside && At(x, y) != kGuard) return false;
    }
  return true;
}

std::string TEXTENV_sEncode(const std::u16string& text, int nFontSet) {
  std::string out;
  for (char16_t u : text) {
    // Wide mode writes the high byte before the low byte.
    if (nFontSet == 0) {
      out += char(u >> 8);
      out += char(u & 0xFF);
      continue;
    }
    char code = '?';
    for (const auto& row : Unicode_Table_Hex)
      if (row.uniValue == u && row.charMap[nFontSet - 1] != 0) {
        code = char(row.charMap[nFontSet - 1]);
        break;
      }
    out += code;
  }
  // Together with the string's own terminator, this ends the text with a zero unit.
  if (nFontSet == 0) out += '\0';
  return out;
}
