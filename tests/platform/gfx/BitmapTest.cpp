#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streams.h"

namespace kestrane {
namespace {

uint32_t Px32(TBitmap& b, Integer x, Integer y) { return static_cast<uint32_t*>(b.ScanLine(y))[x]; }

TEST(Bitmap, SizeKeepsPictureAndCanvasFollows) {
  TBitmap b(4, 3);
  int changes = 0;
  b.SetOnChange([&](TObject*) { ++changes; });
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(Px32(b, 1, 1), 0x00FF0000u);
  b.SetSize(6, 5);
  EXPECT_EQ(Px32(b, 1, 1), 0x00FF0000u);
  EXPECT_EQ(Px32(b, 5, 4), 0u);
  // The canvas draws on the new pixels; a brush change while selected works.
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FillRect(Rect(5, 4, 6, 5));
  EXPECT_EQ(Px32(b, 5, 4), 0x000000FFu);
  EXPECT_GE(changes, 3);
  TBitmap c;
  c.Assign(&b);
  EXPECT_EQ(c.Width(), 6);
  EXPECT_EQ(Px32(c, 5, 4), 0x000000FFu);
  c.SetPixelFormat(pf24bit);
  EXPECT_EQ(static_cast<uint8_t*>(c.ScanLine(1))[3 * 1 + 2], 0xFF);
  EXPECT_THROW(c.ScanLine(5), EInvalidGraphic);
}

TEST(Bitmap, BmpRoundTripBothDepths) {
  for (TPixelFormat f : {pf24bit, pf32bit}) {
    TBitmap b(5, 3, f);
    b.Canvas()->SetPixel(0, 0, clRed);
    b.Canvas()->SetPixel(4, 2, clLime);
    if (f == pf32bit) static_cast<uint32_t*>(b.ScanLine(1))[2] = 0x80102030u;
    TMemoryStream m;
    b.SaveToStream(&m);
    m.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(&m);
    EXPECT_EQ(c.PixelFormat(), f);
    ASSERT_EQ(c.Width(), 5);
    ASSERT_EQ(c.Height(), 3);
    EXPECT_EQ(c.Canvas()->Pixel(0, 0), clRed);
    EXPECT_EQ(c.Canvas()->Pixel(4, 2), clLime);
    if (f == pf32bit) {
      EXPECT_EQ(Px32(c, 2, 1), 0x80102030u);
    }
  }
}

// A minimal BMP file: 40-byte header, rows as given.
std::string Bmp(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const std::string& pixels,
                uint32_t offBits = 54) {
  std::string s = "BM";
  auto p32 = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto p16 = [&](uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  p32(uint32_t(54 + pixels.size()));
  p32(0);
  p32(offBits);
  p32(40);
  p32(uint32_t(w));
  p32(uint32_t(h));
  p16(1);
  p16(bits);
  p32(compression);
  for (int i = 0; i < 5; ++i) p32(0);
  return s + pixels;
}

TEST(Bitmap, BmpTopDownAndBottomUp) {
  // Two rows of one 32-bit pixel: first row in the file is 1, second 2.
  std::string rows("\x01\0\0\0\x02\0\0\0", 8);
  TDecodedImage up = ReadBmp(Bmp(1, 2, 32, 0, rows));
  TDecodedImage down = ReadBmp(Bmp(1, -2, 32, 0, rows));
  BITMAP a, b;
  GetObject(up.Bitmap, sizeof a, &a);
  GetObject(down.Bitmap, sizeof b, &b);
  EXPECT_EQ(static_cast<uint32_t*>(a.bmBits)[0], 2u);  // bottom-up: the file's last row is the top
  EXPECT_EQ(static_cast<uint32_t*>(b.bmBits)[0], 1u);
  DeleteObject(up.Bitmap);
  DeleteObject(down.Bitmap);
}

TEST(Bitmap, BadBmpFilesRaise) {
  std::string px(16, '\0');
  struct Case {
    std::string Data;
    const char16_t* Message;
  } cases[] = {
      {"BM", u"too short"},
      {"XX" + Bmp(1, 1, 32, 0, px).substr(2), u"signature"},
      {Bmp(2, 2, 8, 0, px), u"8 bits per pixel"},
      {Bmp(2, 2, 16, 0, px), u"16 bits per pixel"},
      {Bmp(2, 2, 24, 1, px), u"compression 1"},
      {Bmp(0, 2, 32, 0, px), u"bad size"},
      {Bmp(2, INT32_MIN, 32, 0, px), u"bad size"},
      {Bmp(100000, 1, 32, 0, px), u"too large"},
      {Bmp(30000, 30000, 32, 0, px), u"truncated"},
      {Bmp(2, -3, 32, 0, px), u"truncated"},
      {Bmp(1, 1, 32, 0, px, 1000), u"outside the file"},
  };
  for (const Case& c : cases) {
    try {
      ReadBmp(c.Data);
      ADD_FAILURE() << "no error for " << std::u16string(c.Message).size();
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.Message), UnicodeString::npos) << e.what();
    }
  }
  // A failed load leaves the bitmap as it was.
  TBitmap b(3, 3);
  TStringStream bad("BMxx");
  EXPECT_THROW(b.LoadFromStream(&bad), EInvalidGraphic);
  EXPECT_EQ(b.Width(), 3);
}

// A 2 x 2 bottom-up 24-bit file (rows padded to 8 bytes) and a truncated one,
// as resources of the program.
const std::string kHeldBmp = Bmp(2, 2, 24, 0, std::string("\x01\x02\x03\x04\x05\x06\0\0\x11\x12\x13\x14\x15\x16", 14));
const std::string kTruncatedBmp = Bmp(2, 2, 32, 0, std::string(12, '\0'));
const ResourceRegistration kHeldReg(u"BITMAPTEST_HELD", u"RCDATA",
                                    reinterpret_cast<const unsigned char*>(kHeldBmp.data()), kHeldBmp.size());
const ResourceRegistration kTruncatedReg(u"BITMAPTEST_TRUNCATED", u"RCDATA",
                                         reinterpret_cast<const unsigned char*>(kTruncatedBmp.data()),
                                         kTruncatedBmp.size());

TEST(Bitmap, ResourceIsReadInPlaceUntilWrittenTo) {
  auto load = [](TBitmap& AInto, const char16_t* AName) {
    TResourceStream s(HInstance, AName, u"RCDATA");
    AInto.LoadFromStream(&s);
  };
  TBitmap a;
  load(a, u"BITMAPTEST_HELD");
  EXPECT_EQ(a.Width(), 2);
  EXPECT_EQ(a.Height(), 2);
  EXPECT_EQ(a.PixelFormat(), pf24bit);
  // Bottom-up: the file's last row is the top one.
  EXPECT_EQ(static_cast<const uint8_t*>(a.PixelRow(0))[0], 0x11);
  EXPECT_EQ(static_cast<const uint8_t*>(a.PixelRow(1))[5], 0x06);
  EXPECT_THROW(a.PixelRow(2), EInvalidGraphic);
  // Writing gives the bitmap pixels of its own; the resource stays as it was.
  static_cast<uint8_t*>(a.ScanLine(0))[0] = 0x99;
  EXPECT_EQ(static_cast<const uint8_t*>(a.PixelRow(0))[0], 0x99);
  TBitmap b;
  load(b, u"BITMAPTEST_HELD");
  EXPECT_EQ(b.Canvas()->Pixel(1, 1), TColor(0x040506));  // B 04, G 05, R 06
  TBitmap c;
  c.Assign(&b);
  EXPECT_EQ(static_cast<const uint8_t*>(c.PixelRow(0))[0], 0x11);
  // A bitmap whose canvas is in use takes the pixels at once, so its canvas draws on them.
  load(b, u"BITMAPTEST_HELD");
  b.Canvas()->SetPixel(0, 0, clRed);
  EXPECT_EQ(b.Canvas()->Pixel(0, 0), clRed);
  // A bad resource fails at load and leaves the bitmap as it was.
  EXPECT_THROW(load(c, u"BITMAPTEST_TRUNCATED"), EInvalidGraphic);
  EXPECT_EQ(c.Width(), 2);
  TMemoryStream saved;
  c.SaveToStream(&saved);
  saved.SetPosition(0);
  TBitmap d;
  d.LoadFromStream(&saved);
  EXPECT_EQ(static_cast<const uint8_t*>(d.ScanLine(1))[5], 0x06);
}

TEST(Bitmap, PngRoundTrip) {
  TBitmap b(3, 2, pf32bit);
  static_cast<uint32_t*>(b.ScanLine(0))[0] = 0x80112233u;
  static_cast<uint32_t*>(b.ScanLine(1))[2] = 0xFFABCDEFu;
  std::string png = WritePng(b.Handle(), true);
  TDecodedImage img = ReadPng(png);
  BITMAP bm;
  GetObject(img.Bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(static_cast<uint32_t*>(bm.bmBits)[0], 0x80112233u);
  EXPECT_EQ(static_cast<uint32_t*>(bm.bmBits)[5], 0xFFABCDEFu);
  DeleteObject(img.Bitmap);
  EXPECT_THROW(ReadPng(png.substr(0, 40)), EInvalidGraphic);
  EXPECT_THROW(ReadPng("not a png"), EInvalidGraphic);
}

}  // namespace
}  // namespace kestrane
