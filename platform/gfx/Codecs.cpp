/*
 * Converts between image file bytes and DIB sections. For BMP, ReadBmpLayout checks the headers
 * and returns a TBmpLayout that points into the caller's data, and DecodeBmp then copies its rows
 * into a new top-down DIB section. PNG goes through libpng's simplified memory API. The writers
 * take any bitmap handle, read its BITMAP description and serialise its rows. File integers are
 * little-endian, read by U32 and U16 and written by Put32 and Put16.
 */
#include "platform/gfx/Codecs.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Little-endian: bytes 01 02 03 04 starting at at give 0x04030201. The caller must already have
// checked that four bytes remain.
uint32_t U32(std::string_view d, size_t at) {
  return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
         uint32_t(uint8_t(d[at + 3])) << 24;
}
uint16_t U16(std::string_view d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }

// Always throws and never returns, so each check below can be a one-line guard.
[[noreturn]] void Bad(const char* what) { throw EInvalidGraphic(U(std::string("Bitmap image is not valid: ") + what)); }

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char(uint8_t(v >> (8 * i)));
}
void Put16(std::string& s, uint16_t v) {
  s += char(uint8_t(v));
  s += char(uint8_t(v >> 8));
}

// A negative height makes the section top-down, so row 0 of the memory handed back through data is
// the image's top row. The caller owns the returned handle.
HBITMAP NewDib(Integer w, Integer h, int bits, uint8_t** data) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = WORD(bits);
  void* p = nullptr;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  if (!bmp) throw EOutOfResources(u"Out of memory for a bitmap");
  *data = static_cast<uint8_t*>(p);
  return bmp;
}

}  // namespace

TBmpLayout ReadBmpLayout(std::string_view d) {
  // The 14-byte file header and the minimal 40-byte info header must both be present before any
  // field is read.
  if (d.size() < 14 + 40) Bad("the file is too short");
  if (d[0] != 'B' || d[1] != 'M') Bad("no \"BM\" signature");
  uint32_t offBits = U32(d, 10);
  uint32_t hdr = U32(d, 14);
  if (hdr == 12) throw EInvalidGraphic(u"Unsupported bitmap format: OS/2 header");
  // The header must fit in what follows the file header. The subtraction cannot wrap, because the
  // size is at least 54 here.
  if (hdr < 40 || hdr > d.size() - 14) Bad("bad header size");
  int32_t w = int32_t(U32(d, 18)), h = int32_t(U32(d, 22));
  uint16_t planes = U16(d, 26), bits = U16(d, 28);
  uint32_t compression = U32(d, 30);
  if (planes != 1) Bad("bad plane count");
  if (bits != 24 && bits != 32)
    throw EInvalidGraphic(U("Unsupported bitmap format: " + std::to_string(bits) + " bits per pixel"));
  if (compression == 3 && bits == 32) {
    // Only the usual B,G,R(,A) masks, which need no conversion.
    size_t masks = 14 + 40;  // after a 40-byte header, or inside a larger one
    if (masks + 12 > d.size()) Bad("the colour masks are missing");
    if (U32(d, masks) != 0xFF0000 || U32(d, masks + 4) != 0xFF00 || U32(d, masks + 8) != 0xFF)
      throw EInvalidGraphic(u"Unsupported bitmap format: colour masks");
  } else if (compression != 0) {
    throw EInvalidGraphic(U("Unsupported bitmap format: compression " + std::to_string(compression)));
  }
  // INT32_MIN is refused because its negation does not fit in int32.
  if (w <= 0 || h == 0 || h == INT32_MIN) Bad("bad size");
  int64_t height = h < 0 ? -int64_t(h) : h;
  if (w > MaxSurfaceSide || height > MaxSurfaceSide) Bad("the image is too large");
  // Rows are padded to 4 bytes. At 24 bits, width 5 needs 15 bytes, rounded up to 16. At 32 bits,
  // rows need no padding.
  uint64_t stride = bits == 32 ? uint64_t(w) * 4 : (uint64_t(w) * 3 + 3) & ~uint64_t(3);
  uint64_t rowBytes = uint64_t(w) * (bits / 8);
  // The pixels may not start inside the headers or past the end of the data.
  if (offBits < 14 + hdr || offBits > d.size()) Bad("the pixel offset lies outside the file");
  // The last row need not carry its padding.
  if (uint64_t(offBits) + stride * uint64_t(height - 1) + rowBytes > d.size()) Bad("the pixel data is truncated");
  TBmpLayout l;
  l.Width = w;
  l.Height = Integer(height);
  l.BitCount = bits;
  l.Stride = size_t(stride);
  // Pixels borrows from d, so the layout is usable only while d's bytes live.
  l.Pixels = reinterpret_cast<const uint8_t*>(d.data()) + offBits;
  l.TopDown = h < 0;
  return l;
}

// Decoding in the same expression keeps the borrowed data alive for the copy.
TDecodedImage ReadBmp(std::string_view d) { return DecodeBmp(ReadBmpLayout(d)); }

TDecodedImage DecodeBmp(const TBmpLayout& l) {
  uint8_t* px = nullptr;
  TDecodedImage img;
  img.Bitmap = NewDib(l.Width, l.Height, l.BitCount, &px);
  img.BitCount = l.BitCount;
  const size_t rowBytes = size_t(l.Width) * size_t(l.BitCount / 8);
  // Row(y) picks the file row that is y-th from the top. Destination rows use the same stride,
  // which matches the 4-byte-aligned rows of the DIB section.
  for (Integer y = 0; y < l.Height; ++y) std::memcpy(px + size_t(y) * l.Stride, l.Row(y), rowBytes);
  return img;
}

std::string WriteBmp(HBITMAP bitmap) {
  BITMAP bm;
  if (GetObject(bitmap, sizeof bm, &bm) != int(sizeof bm)) throw EInvalidGraphic(u"Invalid bitmap handle");
  uint32_t stride = uint32_t(bm.bmWidthBytes);
  uint32_t image = stride * uint32_t(bm.bmHeight);
  std::string s;
  // 54 is the 14-byte file header plus the 40-byte info header. The pixels follow directly, with
  // no palette.
  s.reserve(54 + image);
  s += "BM";
  Put32(s, 54 + image);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, uint32_t(bm.bmWidth));
  Put32(s, uint32_t(bm.bmHeight));
  Put16(s, 1);
  Put16(s, bm.bmBitsPixel);
  // Compression 0 means uncompressed. The four zeros below fill the resolution fields and the
  // palette counts.
  Put32(s, 0);
  Put32(s, image);
  for (int i = 0; i < 4; ++i) Put32(s, 0);
  const char* bits = static_cast<const char*>(bm.bmBits);
  // A positive height marks the file as bottom-up, so memory rows are written from last to first.
  for (LONG y = bm.bmHeight - 1; y >= 0; --y) s.append(bits + size_t(y) * stride, stride);
  return s;
}

TDecodedImage ReadPng(std::string_view data) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  // This first step parses only the header. The zeroed struct and the version field are what the
  // simplified API expects.
  if (!png_image_begin_read_from_memory(&img, data.data(), data.size()))
    throw EInvalidGraphic(U(std::string("PNG image is not valid: ") + img.message));
  if (img.width == 0 || img.height == 0 || img.width > uint32_t(MaxSurfaceSide) ||
      img.height > uint32_t(MaxSurfaceSide) || int64_t(img.width) * img.height > MaxPngPixels) {
    png_image_free(&img);
    throw EInvalidGraphic(u"PNG image is not valid: the image is too large");
  }
  // BGRA matches the byte order of a 32-bit DIB. Row stride 0 below means tight rows of width*4
  // bytes, which is also that DIB's stride.
  img.format = PNG_FORMAT_BGRA;
  uint8_t* px = nullptr;
  TDecodedImage out;
  out.Bitmap = NewDib(Integer(img.width), Integer(img.height), 32, &px);
  out.BitCount = 32;
  if (!png_image_finish_read(&img, nullptr, px, 0, nullptr)) {
    std::string msg = img.message;
    png_image_free(&img);
    // The partly filled bitmap is deleted so that a failed read leaks nothing.
    DeleteObject(out.Bitmap);
    throw EInvalidGraphic(U("PNG image is not valid: " + msg));
  }
  return out;
}

std::string WritePng(HBITMAP bitmap, bool withAlpha) {
  BITMAP bm;
  if (GetObject(bitmap, sizeof bm, &bm) != int(sizeof bm)) throw EInvalidGraphic(u"Invalid bitmap handle");
  // Repack as tight rows in the output's byte order.
  int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> rows(size_t(bm.bmWidth) * size_t(bm.bmHeight) * size_t(channels));
  const uint8_t* bits = static_cast<const uint8_t*>(bm.bmBits);
  // Bytes per source pixel, 3 or 4. A 24-bit source gets opaque alpha when alpha is requested.
  size_t step = size_t(bm.bmBitsPixel / 8);
  for (LONG y = 0; y < bm.bmHeight; ++y) {
    const uint8_t* src = bits + size_t(y) * size_t(bm.bmWidthBytes);
    uint8_t* dst = &rows[size_t(y) * size_t(bm.bmWidth) * size_t(channels)];
    for (LONG x = 0; x < bm.bmWidth; ++x, src += step, dst += channels) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      if (withAlpha) dst[3] = step == 4 ? src[3] : 255;
    }
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(bm.bmWidth);
  img.height = png_uint_32(bm.bmHeight);
  img.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only reports the size needed. The second call writes into a
  // buffer of that size, and the string is then cut to the written length.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rows.data(), 0, nullptr))
    throw EInvalidGraphic(U(std::string("Cannot write PNG: ") + img.message));
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rows.data(), 0, nullptr))
    throw EInvalidGraphic(U(std::string("Cannot write PNG: ") + img.message));
  out.resize(size);
  return out;
}

}  // namespace kestrane
