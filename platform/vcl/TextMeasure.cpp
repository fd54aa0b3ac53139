#include "platform/vcl/TextMeasure.h"

namespace kestrane {

TTextMeasure::TTextMeasure() : FBitmap(std::make_unique<TBitmap>(1, 1)) {}
TTextMeasure::~TTextMeasure() = default;

void TTextMeasure::SetFont(TFont* AFont) { FBitmap->Canvas()->SetFont(AFont); }

Integer TTextMeasure::Width(std::u16string_view AText) {
  if (AText.empty()) return 0;
  return FBitmap->Canvas()->TextWidth(UnicodeString(AText));
}

Integer TTextMeasure::LineHeight() { return FBitmap->Canvas()->TextHeight(u"Wg"); }

Integer TTextMeasure::Ascent() {
  FBitmap->Canvas()->TextHeight(u"Wg");  // selects the font
  TEXTMETRICW tm;
  GetTextMetricsW(FBitmap->Canvas()->Handle(), &tm);
  return tm.tmAscent;
}

void TTextMeasure::Offsets(std::u16string_view AText, std::vector<Integer>& AOffsets) {
  AOffsets.assign(AText.size() + 1, 0);
  // Glyphs advance by whole pixels without kerning, so a prefix is the sum of its units.
  for (size_t i = 0; i < AText.size(); ++i) AOffsets[i + 1] = AOffsets[i] + Width(AText.substr(i, 1));
}

Integer FontLineHeight(TFont* AFont) {
  // Asked on every layout and paint: the last few answers are kept.
  struct TEntry {
    UnicodeString Name;
    Integer Height;
    uint32_t Style;
    Integer LineHeight;
  };
  static std::vector<TEntry> cache;
  uint32_t style = uint32_t(AFont->Style().Bits());
  for (auto& e : cache)
    if (e.Height == AFont->Height() && e.Style == style && e.Name == AFont->Name()) return e.LineHeight;
  TTextMeasure m;
  m.SetFont(AFont);
  if (cache.size() >= 16) cache.erase(cache.begin());
  cache.push_back({AFont->Name(), AFont->Height(), style, m.LineHeight()});
  return cache.back().LineHeight;
}

}  // namespace kestrane
