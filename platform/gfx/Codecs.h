#pragma once
// Image files: BMP read and write (24 and 32 bits per pixel, either row
// order) and PNG write and read. Readers check every size against the data
// they were given and raise EInvalidGraphic with a clear message on bad
// input; they never read past the data or allocate more than it can fill
// (PNG: at most MaxPngPixels).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {

KESTRANE_EXCEPTION(EInvalidGraphic, Exception)

constexpr int64_t MaxPngPixels = int64_t(1) << 24;

struct TDecodedImage {
  HBITMAP Bitmap = 0;  // a DIB section owned by the caller
  int BitCount = 0;    // 24 or 32
};

// Where the pixels of a Windows bitmap file lie, its headers checked as
// ReadBmp checks them: rows of Stride bytes (the last may lack its padding),
// Row(0) the top one.
struct TBmpLayout {
  Integer Width = 0, Height = 0;
  int BitCount = 0;  // 24 or 32
  size_t Stride = 0;
  const uint8_t* Pixels = nullptr;  // inside the file's data
  bool TopDown = false;
  const uint8_t* Row(Integer y) const { return Pixels + size_t(TopDown ? y : Height - 1 - y) * Stride; }
};
TBmpLayout ReadBmpLayout(std::string_view data);

// A Windows bitmap file. Other depths, compressed files and OS/2 headers are
// refused ("Unsupported bitmap format: ...").
TDecodedImage ReadBmp(std::string_view data);
// The pixels of a checked file, as ReadBmp gives them.
TDecodedImage DecodeBmp(const TBmpLayout& layout);
// Bottom-up BI_RGB file of the bitmap's depth.
std::string WriteBmp(HBITMAP bitmap);

// A 32-bit bitmap with straight (not premultiplied) alpha.
TDecodedImage ReadPng(std::string_view data);
// RGB, or RGBA when withAlpha (pixels are written as they are stored).
std::string WritePng(HBITMAP bitmap, bool withAlpha = false);

}  // namespace kestrane
