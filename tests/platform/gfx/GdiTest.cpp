/*
 * Exercises the GDI layer through its handles and DC state. The tests cover deleting and misusing
 * handles, SelectObject returning the previous object, DIB creation limits and row padding, and
 * BitBlt with origins and clipping. They also cover SaveDC/RestoreDC, copies between 24- and
 * 32-bit surfaces, nearest-neighbour stretching, AlphaBlend against a reference formula, pattern
 * brushes, regions and MulDiv rounding. Surface supplies a DC with its own bitmap selected and
 * gives direct access to pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Pixels.h"
#include "tests/platform/gfx/TestSurface.h"

namespace kestrane {
namespace {

TEST(GdiHandles, BadAndDeletedHandlesFail) {
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  Surface s(4, 4);
  EXPECT_TRUE(DeleteObject(b));
  // The second delete of the same handle fails with ERROR_INVALID_HANDLE, and after that FillRect
  // and SelectObject reject the dead brush.
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(FillRect(s.DC, Rect(0, 0, 2, 2), b), 0);
  EXPECT_EQ(SelectObject(s.DC, b), 0u);
  // Null, all-ones and an arbitrary number are not live handles, so each DC call given one fails.
  for (HGDIOBJ bad : {0u, 0xFFFFFFFFu, 12345u}) {
    EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, s.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(SelectObject(bad, s.Bmp), 0u);
    EXPECT_FALSE(DeleteDC(bad));
  }
  // A brush passed where a DC is expected is the wrong kind.
  HBRUSH b2 = CreateSolidBrush(0);
  EXPECT_FALSE(PatBlt(b2, 0, 0, 1, 1, PATCOPY));
  EXPECT_FALSE(DeleteDC(b2));
  EXPECT_TRUE(DeleteObject(b2));
  // A bitmap in use cannot be deleted or selected into a second DC.
  EXPECT_FALSE(DeleteObject(s.Bmp));
  HDC other = CreateCompatibleDC(0);
  // s.Bmp is still selected into s.DC, so selecting it into a second DC returns 0.
  EXPECT_EQ(SelectObject(other, s.Bmp), 0u);
  DeleteDC(other);
}

TEST(GdiHandles, SelectReturnsPreviousAndDCDeletionReleases) {
  HDC dc = CreateCompatibleDC(0);
  HBRUSH b = CreateSolidBrush(0);
  HGDIOBJ old = SelectObject(dc, b);
  // A fresh memory DC starts with the stock white brush selected, and b cannot be deleted while it
  // is selected in its place.
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(SelectObject(dc, old), b);
  EXPECT_TRUE(DeleteObject(b));
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biBitCount = 24;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(bmp, 0u);
  EXPECT_NE(SelectObject(dc, bmp), 0u);
  // Deleting the DC releases the bitmap selected into it, so the bitmap can be deleted afterwards
  // without being deselected first.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bmp));
}

TEST(GdiSurface, DIBSectionLimitsAndFormats) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 3;
  // A negative height asks for a top-down layout; GetObject still reports the height as positive
  // 2.
  bi.bmiHeader.biHeight = -2;
  // The 1-, 8- and 16-bit depths are refused; the tests here create only 24- and 32-bit surfaces.
  for (WORD bits : {1, 8, 16}) {
    bi.bmiHeader.biBitCount = bits;
    EXPECT_EQ(CreateDIBSection(0, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0), 0u) << bits;
  }
  bi.bmiHeader.biBitCount = 32;
  // At 2^20 by 2^20 pixels of 4 bytes each the request is refused.
  bi.bmiHeader.biWidth = 1 << 20;
  bi.bmiHeader.biHeight = 1 << 20;
  EXPECT_EQ(CreateDIBSection(0, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0), 0u);
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biBitCount = 24;
  HBITMAP h = CreateDIBSection(0, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  BITMAP bm;
  ASSERT_EQ(GetObject(h, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  // 3 pixels times 3 bytes is 9 bytes, rounded up to 12.
  EXPECT_EQ(bm.bmWidthBytes, 12);  // rows padded to 4 bytes
  EXPECT_EQ(bm.bmBitsPixel, 24);
  DeleteObject(h);
}

TEST(GdiBlit, CopyOriginsAndClipping) {
  Surface src(8, 8), dst(8, 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) src.Px(x, y) = uint32_t(0x80000000u | (y << 8) | x);
  // Window origin (2, 1) and viewport offset (1, 0): logical (3, 2) is device (2, 1).
  SetWindowOrgEx(dst.DC, 2, 1, nullptr);
  SetViewportOrgEx(dst.DC, 1, 0, nullptr);
  IntersectClipRect(dst.DC, 3, 2, 5, 4);  // device (2,1)-(4,3)
  // The call asks for 10x10 pixels, but the clip lets only the 2x2 device pixels through.
  EXPECT_TRUE(BitBlt(dst.DC, 0, 0, 10, 10, src.DC, 0, 0, SRCCOPY));
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) {
      bool in = x >= 2 && x < 4 && y >= 1 && y < 3;
      // device (x, y) = logical (x + 1, y + 1) -> source (x + 1, y + 1)
      uint32_t want = in ? uint32_t(0x80000000u | ((y + 1) << 8) | (x + 1)) : 0u;
      EXPECT_EQ(dst.Px(x, y), want) << x << "," << y;
    }
}

TEST(GdiBlit, SaveRestoreClip) {
  Surface s(4, 1);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  int level = SaveDC(s.DC);
  // The first save returns level 1. RestoreDC(-1) pops it and drops the clip, and a second pop
  // fails because nothing is saved.
  EXPECT_EQ(level, 1);
  IntersectClipRect(s.DC, 0, 0, 1, 1);
  FillRect(s.DC, Rect(0, 0, 4, 1), red);
  EXPECT_TRUE(RestoreDC(s.DC, -1));
  EXPECT_FALSE(RestoreDC(s.DC, -1));
  // The pixels are cleared so that the earlier clipped fill cannot hide whether the second fill
  // covers all four.
  s.Fill(0);
  FillRect(s.DC, Rect(0, 0, 4, 1), red);
  // RGB(255,0,0) is stored as 0x00FF0000: red sits in the third byte and alpha is 0.
  for (Integer x = 0; x < 4; ++x) EXPECT_EQ(s.Px(x, 0), 0x00FF0000u);
  DeleteObject(red);
}

TEST(GdiBlit, Format24And32Copies) {
  Surface a(3, 2, 24), b(3, 2, 32), c(3, 2, 24);
  SetPixel(a.DC, 1, 1, RGB(10, 20, 30));
  BitBlt(b.DC, 0, 0, 3, 2, a.DC, 0, 0, SRCCOPY);
  // The 24-to-32-bit copy stores the colour with a zero top byte.
  EXPECT_EQ(b.Px(1, 1), 0x000A141Eu);
  b.Px(2, 0) = 0x80112233u;
  BitBlt(c.DC, 0, 0, 3, 2, b.DC, 0, 0, SRCCOPY);
  // The 32-to-24-bit copy drops the top byte 0x80.
  EXPECT_EQ(c.Rgb(2, 0), 0x112233u);
  EXPECT_EQ(c.Rgb(1, 1), 0x0A141Eu);
  EXPECT_EQ(GetPixel(c.DC, 1, 1), RGB(10, 20, 30));
}

TEST(GdiBlit, OverlappingCopyOnOneSurface) {
  Surface s(6, 1);
  for (Integer x = 0; x < 6; ++x) s.Px(x, 0) = uint32_t(x + 1);
  // The destination overlaps the source, shifted right by one. The result is what you get if the
  // whole source is read before any write, as with memmove.
  BitBlt(s.DC, 1, 0, 5, 1, s.DC, 0, 0, SRCCOPY);
  std::vector<uint32_t> want{1, 1, 2, 3, 4, 5};
  for (Integer x = 0; x < 6; ++x) EXPECT_EQ(s.Px(x, 0), want[size_t(x)]);
}

TEST(GdiBlit, StretchNearestNeighbour) {
  Surface src(3, 1), dst(7, 2);
  for (Integer x = 0; x < 3; ++x) src.Px(x, 0) = uint32_t(x + 1);
  SetStretchBltMode(dst.DC, COLORONCOLOR);
  EXPECT_TRUE(StretchBlt(dst.DC, 0, 0, 7, 2, src.DC, 0, 0, 3, 1, SRCCOPY));
  // floor((2i + 1) * 3 / 14)
  std::vector<uint32_t> want{1, 1, 2, 2, 2, 3, 3};
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 7; ++x) EXPECT_EQ(dst.Px(x, y), want[size_t(x)]);
  // Shrinking samples the centres: 6 -> 2 takes pixels 1 and 4.
  Surface wide(6, 1), narrow(2, 1);
  for (Integer x = 0; x < 6; ++x) wide.Px(x, 0) = uint32_t(10 + x);
  StretchBlt(narrow.DC, 0, 0, 2, 1, wide.DC, 0, 0, 6, 1, SRCCOPY);
  // floor((2i + 1) * 6 / 4) is 1 for i = 0 and 4 for i = 1, which gives the values 11 and 14.
  EXPECT_EQ(narrow.Px(0, 0), 11u);
  EXPECT_EQ(narrow.Px(1, 0), 14u);
  // A negative destination width makes the call fail.
  EXPECT_FALSE(StretchBlt(dst.DC, 0, 0, -7, 2, src.DC, 0, 0, 3, 1, SRCCOPY));
}

// Reference for one AlphaBlend pixel. div divides by 255 with rounding, for example div(65025) =
// (65153 + 254) >> 8 = 255. With per-pixel alpha, the source is scaled by k and the destination by
// 255 minus the scaled source alpha, and each channel is clamped at 255. Without it, every channel
// mixes the two by k and 255 - k.
uint32_t Ref(uint32_t d, uint32_t s, uint32_t k, bool perPixel) {
  auto div = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
  uint32_t r = 0;
  if (perPixel) {
    uint32_t sa = div((s >> 24) * k);
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t v = div(((s >> sh) & 255) * k) + div(((d >> sh) & 255) * (255 - sa));
      r |= std::min(v, 255u) << sh;
    }
  } else {
    for (int sh = 0; sh < 32; sh += 8) r |= div(((s >> sh) & 255) * k + ((d >> sh) & 255) * (255 - k)) << sh;
  }
  return r;
}

TEST(GdiAlphaBlend, MatchesTheFormulaForEveryAlphaClass) {
  // 37 pixels: exercises the 8- and 4-pixel loops and the tail.
  const Integer n = 37;
  Surface src(n, 1), dst(n, 1);
  std::vector<uint32_t> dv(n), sv(n);
  // The alphas cover clear, nearly clear, middle and opaque, and premultiplying keeps each channel
  // at or below its alpha.
  const uint32_t alphas[] = {0, 1, 127, 128, 254, 255};
  for (Integer i = 0; i < n; ++i) {
    uint32_t a = alphas[size_t(i) % 6];
    auto pm = [&](uint32_t c) { return (c * a + 127) / 255; };
    sv[size_t(i)] = (a << 24) | (pm(40 + i) << 16) | (pm(200 - i) << 8) | pm(3 * i);
    dv[size_t(i)] = 0xFF000000u | uint32_t((7 * i) << 16) | uint32_t(i * 5) << 8 | uint32_t(255 - i);
  }
  // Both surfaces are reloaded for every case because AlphaBlend writes the destination in place.
  for (uint32_t k : {0u, 1u, 128u, 254u, 255u}) {
    for (bool perPixel : {true, false}) {
      for (Integer i = 0; i < n; ++i) {
        src.Px(i, 0) = sv[size_t(i)];
        dst.Px(i, 0) = dv[size_t(i)];
      }
      BLENDFUNCTION fn{AC_SRC_OVER, 0, BYTE(k), BYTE(perPixel ? AC_SRC_ALPHA : 0)};
      ASSERT_TRUE(AlphaBlend(dst.DC, 0, 0, n, 1, src.DC, 0, 0, n, 1, fn));
      for (Integer i = 0; i < n; ++i)
        ASSERT_EQ(dst.Px(i, 0), Ref(dv[size_t(i)], sv[size_t(i)], k, perPixel))
            << "k=" << k << " pp=" << perPixel << " i=" << i;
    }
  }
}

TEST(GdiAlphaBlend, StretchedAnd24BitDestination) {
  Surface src(1, 1), dst(4, 2, 24);
  src.Px(0, 0) = 0x80400000u;  // half-transparent dark red, premultiplied
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dst.DC, Rect(0, 0, 4, 2), white);
  BLENDFUNCTION fn{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A 1x1 source is stretched over 3x2 pixels starting at x = 1, so column 0 stays white.
  EXPECT_TRUE(AlphaBlend(dst.DC, 1, 0, 3, 2, src.DC, 0, 0, 1, 1, fn));
  EXPECT_EQ(dst.Rgb(0, 0), 0xFFFFFFu);
  uint32_t g = (255 * 127 + 128 + ((255 * 127 + 128) >> 8)) >> 8;  // 127
  // Each white channel keeps 255 times (255 - 128) / 255 = 127, and red also gains the source's
  // 0x40.
  EXPECT_EQ(dst.Rgb(2, 1), (std::min(0x40u + g, 255u) << 16) | (g << 8) | g);
  // A source rectangle outside the source surface fails.
  EXPECT_FALSE(AlphaBlend(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, 2, 1, fn));
  DeleteObject(white);
}

TEST(GdiFill, PatternFollowsBrushOriginAndPatInvert) {
  Surface pat(2, 2), s(5, 3);
  // The four pattern pixels are numbered 1 to 4 in row order.
  pat.Px(0, 0) = 0xFF000001u;
  pat.Px(1, 0) = 0xFF000002u;
  pat.Px(0, 1) = 0xFF000003u;
  pat.Px(1, 1) = 0xFF000004u;
  HBRUSH b = CreatePatternBrush(pat.Bmp);
  // With the brush origin at (1, 0), destination column 1 gets pattern column 0.
  SetBrushOrgEx(s.DC, 1, 0, nullptr);
  FillRect(s.DC, Rect(0, 0, 5, 3), b);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x) {
      // Adding 2 keeps the column non-negative at x = 0, where (x - 1) % 2 is -1: (-1 + 2) % 2 =
      // 1.
      Integer px = ((x - 1) % 2 + 2) % 2, py = y % 2;
      EXPECT_EQ(s.Px(x, y), 0xFF000001u + uint32_t(py * 2 + px)) << x << "," << y;
    }
  // PATINVERT twice restores the picture.
  HBRUSH solid = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  HGDIOBJ old = SelectObject(s.DC, solid);
  uint32_t before = s.Px(2, 2);
  PatBlt(s.DC, 0, 0, 5, 3, PATINVERT);
  EXPECT_EQ(s.Px(2, 2), before ^ 0x00123456u);
  // PATINVERT uses no source, so a null source DC is accepted and the second XOR undoes the first.
  BitBlt(s.DC, 0, 0, 5, 3, 0, 0, 0, PATINVERT);
  EXPECT_EQ(s.Px(2, 2), before);
  SelectObject(s.DC, old);
  DeleteObject(solid);
  DeleteObject(b);
}

TEST(GdiFill, RectangleWithPenAndBrush) {
  Surface s(5, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(s.DC, pen);
  SelectObject(s.DC, brush);
  // The one-pixel pen draws inside the bounds, whose right and bottom edges are exclusive, so the
  // outline ends at x = 4 and y = 3 and the brush fills the 3x2 inside.
  Rectangle(s.DC, 0, 0, 5, 4);
  const char* want[] = {"RRRRR", "RBBBR", "RBBBR", "RRRRR"};
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 5; ++x)
      EXPECT_EQ(s.Px(x, y), want[y][x] == 'R' ? 0x00FF0000u : 0x000000FFu) << x << "," << y;
  // The stock objects are selected back so that the pen and brush are free to be deleted.
  SelectObject(s.DC, GetStockObject(BLACK_PEN));
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(GdiRegion, CombineHitTestAndClip) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int Mode, Kind;
    TPoint In, Out;
  } cases[] = {{RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}},
               {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
               {RGN_XOR, COMPLEXREGION, {2, 2}, {6, 6}},
               {RGN_DIFF, COMPLEXREGION, {2, 6}, {6, 6}}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.Mode), c.Kind) << c.Mode;
    EXPECT_TRUE(PtInRegion(r, c.In.X, c.In.Y)) << c.Mode;
    EXPECT_FALSE(PtInRegion(r, c.Out.X, c.Out.Y)) << c.Mode;
  }
  EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
  // Rectangle list: two runs that touch merge into one band.
  std::vector<uint8_t> buf(sizeof(RGNDATAHEADER) + 3 * sizeof(TRect));
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  data->rdh = RGNDATAHEADER{};
  data->rdh.nCount = 3;
  // The first two rectangles touch at x = 2 on the same row and merge into (0,0)-(4,1), leaving
  // two rectangles.
  TRect rects[] = {{0, 0, 2, 1}, {2, 0, 4, 1}, {1, 1, 3, 2}};
  std::memcpy(data->Buffer, rects, sizeof rects);
  HRGN e = ExtCreateRegion(nullptr, DWORD(buf.size()), data);
  ASSERT_NE(e, 0u);
  // With a null buffer, GetRegionData returns the size that is needed.
  EXPECT_EQ(GetRegionData(e, 0, nullptr), sizeof(RGNDATAHEADER) + 2 * sizeof(TRect));
  TRect box;
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 4, 2));
  // A count larger than the buffer can hold makes ExtCreateRegion fail.
  data->rdh.nCount = 1000;  // more rectangles than the data holds
  EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(buf.size()), data), 0u);
  // Clipping to the region.
  Surface s(4, 2);
  SelectClipRgn(s.DC, e);
  HBRUSH w = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(s.DC, Rect(0, 0, 4, 2), w);
  const char* want[] = {"XXXX", ".XX."};
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 4; ++x) EXPECT_EQ(s.Px(x, y) != 0, want[y][x] == 'X') << x << "," << y;
  for (HGDIOBJ h : {a, b, r, e, w}) EXPECT_TRUE(DeleteObject(h));
}

// Clipping to a rectangle takes a shorter way than a general combination;
// the result must be the same region, band for band.
TEST(GdiRegion, AndWithRectangleMatchesGeneralCombination) {
  // A staircase of bands with two spans each, gaps between some of them.
  std::vector<TRect> parts;
  for (Integer i = 0; i < 8; ++i) {
    // Every third band starts 2 pixels lower, leaving a gap above it; for example, band 3 runs
    // from y = 32 to 40.
    const Integer top = i * 10 + (i % 3 == 0 ? 2 : 0);
    parts.push_back({i * 4, top, i * 4 + 20, (i + 1) * 10});
    parts.push_back({i * 4 + 25, top, i * 4 + 30, (i + 1) * 10});
  }
  std::vector<uint8_t> buf(sizeof(RGNDATAHEADER) + parts.size() * sizeof(TRect));
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  data->rdh = RGNDATAHEADER{};
  data->rdh.nCount = DWORD(parts.size());
  std::memcpy(data->Buffer, parts.data(), parts.size() * sizeof(TRect));
  HRGN stairs = ExtCreateRegion(nullptr, DWORD(buf.size()), data);
  ASSERT_NE(stairs, 0u);
  // The clips include a full cover, an empty-width rectangle, one that lies wholly outside, a
  // single row and ones that cut through spans.
  const TRect clips[] = {{0, 0, 100, 100}, {5, 5, 27, 45},       {22, 10, 24, 20}, {-5, 35, 200, 36},
                         {20, 0, 25, 80},  {200, 200, 300, 300}, {8, 12, 8, 30},   {12, 19, 40, 61}};
  HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(0, 0, 0, 0);
  for (const TRect& c : clips) {
    HRGN rect = CreateRectRgnIndirect(c);
    // A far-off pixel makes the second operand complex, so it is combined the long way.
    HRGN longWay = CreateRectRgn(1000, 1000, 1001, 1001);
    CombineRgn(longWay, longWay, rect, RGN_OR);
    CombineRgn(want, stairs, longWay, RGN_AND);
    for (bool rectFirst : {false, true}) {
      // The rectangle is tried as the first operand and as the second, and both orders must agree
      // with the long way.
      CombineRgn(got, rectFirst ? rect : stairs, rectFirst ? stairs : rect, RGN_AND);
      EXPECT_TRUE(EqualRgn(got, want)) << c.Left << "," << c.Top << "," << c.Right << "," << c.Bottom;
    }
    DeleteObject(rect);
    DeleteObject(longWay);
  }
  for (HGDIOBJ h : {stairs, got, want}) EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiMisc, MulDiv) {
  // 10 * 96 / 72 = 13.33, which rounds to 13.
  EXPECT_EQ(MulDiv(10, 96, 72), 13);
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);  // halves away from zero
  EXPECT_EQ(MulDiv(3, 1, 2), 2);
  // Division by zero yields -1.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  // 200 * 128 / 255 = 100.39, which rounds to 100.
  EXPECT_EQ(MulDiv(200, 128, 255), 100);
}

}  // namespace
}  // namespace kestrane
