// Shared checkerboard bitmaps for dithered brushes.

#include <map>
#include <memory>
#include <utility>

#include "platform/gfx/Graphics.h"

namespace kestrane {

TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor) {
  // Lives as long as the process: the GDI objects under it must never be
  // freed after the object table at exit.
  static auto* cache = new std::map<std::pair<TColor, TColor>, std::unique_ptr<TBitmap>>();
  auto& slot = (*cache)[{BkColor, FgColor}];
  if (!slot) {
    auto bmp = std::make_unique<TBitmap>(8, 8);
    TColor bk = ColorToRGB(BkColor), fg = ColorToRGB(FgColor);
    for (Integer y = 0; y < 8; ++y) {
      auto* row = static_cast<uint8_t*>(bmp->ScanLine(y));
      for (Integer x = 0; x < 8; ++x) {
        TColor c = (x + y) % 2 == 0 ? bk : fg;
        uint8_t* px = row + x * 4;
        px[0] = uint8_t((c >> 16) & 0xFF);
        px[1] = uint8_t((c >> 8) & 0xFF);
        px[2] = uint8_t(c & 0xFF);
        px[3] = 0xFF;
      }
    }
    slot = std::move(bmp);
  }
  return slot.get();
}

}  // namespace kestrane
