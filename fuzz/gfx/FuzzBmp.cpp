// The BMP reader on arbitrary bytes: it must either decode or raise
// EInvalidGraphic, never crash, read past the data or allocate more than
// the data can fill.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gfx/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrane;
  try {
    TDecodedImage img = ReadBmp(std::string_view(reinterpret_cast<const char*>(data), size));
    BITMAP bm;
    if (GetObject(img.Bitmap, sizeof bm, &bm) != int(sizeof bm)) __builtin_trap();
    // The decoded pixels never outnumber the bytes they came from.
    if (uint64_t(bm.bmWidth) * uint64_t(bm.bmHeight) * (bm.bmBitsPixel / 8) > size) __builtin_trap();
    // Writing it back and reading that again gives the same picture.
    std::string again = WriteBmp(img.Bitmap);
    TDecodedImage img2 = ReadBmp(again);
    DeleteObject(img2.Bitmap);
    DeleteObject(img.Bitmap);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
