// What the text tests need around the text code: a bitmap with guard pixels
// around it, the model (domestic or not) and the current language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/g_types.h"

// A bitmap of w x h pixels inside a larger buffer whose margin holds a guard
// colour, so that a test sees any pixel written outside the bitmap.
class TextBitmap {
 public:
  static constexpr int kMargin = 8;
  static constexpr uint16_t kGuard = 0xA5A5;
  TextBitmap(int w, int h, uint16_t background = 0);
  TextBitmap(const TextBitmap&) = delete;
  TextBitmap& operator=(const TextBitmap&) = delete;
  TextBitmap(TextBitmap&&) = default;  // the buffer moves with the vector
  BITMAP* operator->() { return &bmp_; }
  BITMAP* get() { return &bmp_; }
  // The colour at logical (x, y) (y upwards), margins included.
  uint16_t At(int x, int y) const;
  // Pixels that differ from the background inside the bitmap.
  int Inked() const;
  // Leftmost and rightmost inked column, -1 when none.
  int FirstInkedColumn() const;
  int LastInkedColumn() const;
  int FirstInkedRow() const;  // lowest inked y
  int LastInkedRow() const;   // highest inked y
  bool GuardIntact() const;
  void Clear();
  const std::vector<uint16_t>& Pixels() const { return pixels_; }
  int Stride() const { return stride_; }

 private:
  int w_, h_, stride_;
  uint16_t background_;
  std::vector<uint16_t> pixels_;
  BITMAP bmp_;
};

// The model table row the unit runs as; a domestic model has no wide face.
void TEXTENV_vSetModel(bool bDomestic);
// Writes the language setting and updates the wide-text flag.
void TEXTENV_vSetLanguage(int nLanguage);

// A text of the given characters in FONT_SET_1 or FONT_SET_2 (1 or 2), or
// as wide text (0), through the coding table.
std::string TEXTENV_sEncode(const std::u16string& text, int nFontSet);
