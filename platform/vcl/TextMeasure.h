#pragma once
// Text measured in a font without a window, for controls that lay out text.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/Graphics.h"

namespace kestrane {

// Height in pixels of a line of text in the font.
Integer FontLineHeight(TFont* AFont);

// Measures text in a font without a window (widths per UTF-16 unit).
class TTextMeasure {
 public:
  TTextMeasure();
  ~TTextMeasure();
  void SetFont(TFont* AFont);
  Integer Width(std::u16string_view AText);
  Integer LineHeight();
  Integer Ascent();
  // Advance of each unit of AText, then their running sums in AOffsets
  // (AOffsets[i] = width of the first i units; size + 1 entries).
  void Offsets(std::u16string_view AText, std::vector<Integer>& AOffsets);

 private:
  std::unique_ptr<TBitmap> FBitmap;
};

}  // namespace kestrane
