// The PNG reader on arbitrary bytes: it must either decode or raise
// EInvalidGraphic, never crash, read past the data or make a bitmap larger
// than MaxPngPixels.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/gfx/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrane;
  try {
    TDecodedImage img = ReadPng(std::string_view(reinterpret_cast<const char*>(data), size));
    BITMAP bm;
    if (GetObject(img.Bitmap, sizeof bm, &bm) != int(sizeof bm)) __builtin_trap();
    if (img.BitCount != 32 || bm.bmBitsPixel != 32) __builtin_trap();
    if (bm.bmWidth < 1 || bm.bmHeight < 1 || int64_t(bm.bmWidth) * bm.bmHeight > MaxPngPixels) __builtin_trap();
    // Small pictures go out and back in unchanged (the writer keeps straight
    // alpha as it is stored); large ones only cost time.
    if (int64_t(bm.bmWidth) * bm.bmHeight <= 65536) {
      std::string again = WritePng(img.Bitmap, true);
      TDecodedImage img2 = ReadPng(again);
      BITMAP bm2;
      if (GetObject(img2.Bitmap, sizeof bm2, &bm2) != int(sizeof bm2)) __builtin_trap();
      if (bm2.bmWidth != bm.bmWidth || bm2.bmHeight != bm.bmHeight ||
          std::memcmp(bm.bmBits, bm2.bmBits, size_t(bm.bmWidthBytes) * size_t(bm.bmHeight)) != 0)
        __builtin_trap();
      DeleteObject(img2.Bitmap);
    }
    DeleteObject(img.Bitmap);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
