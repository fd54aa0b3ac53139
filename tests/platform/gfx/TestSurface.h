#pragma once
// A memory DC over a fresh top-down DIB section of 24 or 32 bits (the 32-bit
// one with or without alpha), with direct access to its pixels, for the
// pixel-exact graphics suites.

#include <cstdint>

#include "platform/gfx/Gdi.h"

namespace kestrane {

struct Surface {
  HDC DC = 0;
  HBITMAP Bmp = 0;
  uint8_t* Bits = nullptr;
  Integer W, H, Bpp;

  // noAlpha: 32 bits with colour masks only (the top byte is not the picture's).
  Surface(Integer w, Integer h, Integer bpp = 32, bool noAlpha = false) : W(w), H(h), Bpp(bpp) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = 40;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = WORD(bpp);
    if (noAlpha) bi.bmiHeader.biCompression = BI_BITFIELDS;
    void* bits = nullptr;
    Bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint8_t*>(bits);
    DC = CreateCompatibleDC(0);
    SelectObject(DC, Bmp);
  }
  ~Surface() {
    DeleteDC(DC);
    DeleteObject(Bmp);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  size_t Stride() const { return Bpp == 32 ? size_t(W) * 4 : (size_t(W) * 3 + 3) & ~size_t(3); }
  // A 32-bit pixel in place.
  uint32_t& Px(Integer x, Integer y) { return reinterpret_cast<uint32_t*>(Bits + Stride() * size_t(y))[x]; }
  // The colour bytes of a pixel of either depth, alpha left out.
  uint32_t Rgb(Integer x, Integer y) const { return Get(x, y) & 0xFFFFFF; }
  // The pixel as a 32-bit value; a 24-bit pixel has alpha 0.
  uint32_t Get(Integer x, Integer y) const {
    const uint8_t* p = Bits + Stride() * size_t(y) + size_t(x) * size_t(Bpp / 8);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (Bpp == 32 ? uint32_t(p[3]) << 24 : 0);
  }
  void Set(Integer x, Integer y, uint32_t v) {
    uint8_t* p = Bits + Stride() * size_t(y) + size_t(x) * size_t(Bpp / 8);
    for (Integer i = 0; i < Bpp / 8; ++i) p[i] = uint8_t(v >> (8 * i));
  }
  void Fill(uint32_t v) {
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) Px(x, y) = v;
  }
};

}  // namespace kestrane
