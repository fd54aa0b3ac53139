/*
 * Tests the rectangle helpers and the shared 8×8 checkerboard pattern bitmap. The first test moves
 * one rectangle with OffsetRect and InflateRect, then checks UnionRect and IntersectRect over a
 * table, and finally checks which points PtInRect counts as inside. The second test checks that
 * AllocPatternBitmap hands back one cached bitmap for each ordered colour pair. It then uses that
 * bitmap as a brush with PATINVERT to show that the pattern really alternates.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

namespace kestrane {
namespace {

TEST(RectsTest, OffsetInflateIntersectUnionAndPointTests) {
  TRect r{10, 20, 30, 40};
  EXPECT_TRUE(OffsetRect(&r, 5, -5));
  EXPECT_EQ(r, (TRect{15, 15, 35, 35}));
  EXPECT_TRUE(InflateRect(&r, 2, 3));
  EXPECT_EQ(r, (TRect{13, 12, 37, 38}));
  // Negative amounts shrink the rectangle: 13+12, 37-12, 12+13 and 38-13 all give 25, so the
  // result has zero size, yet the call still reports success.
  EXPECT_TRUE(InflateRect(&r, -12, -13));
  EXPECT_EQ(r, (TRect{25, 25, 25, 25}));
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));

  struct TCase {
    TRect A, B, Union, Common;
  };
  // An empty input is ignored by the union. When both inputs are empty, as in the last case, the
  // union is empty too.
  const TCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {}},
      {{0, 0, 0, 0}, {5, 5, 6, 6}, {5, 5, 6, 6}, {}},  // an empty one does not count
      {{3, 3, 3, 9}, {0, 0, 0, 0}, {}, {}},
  };
  for (const TCase& c : cases) {
    TRect u, i;
    // The return value is true exactly when the expected result is non-empty, so each {} entry in
    // the table also requires a false return.
    EXPECT_EQ(UnionRect(&u, &c.A, &c.B), !c.Union.IsEmpty());
    EXPECT_EQ(u, c.Union);
    EXPECT_EQ(IntersectRect(&i, &c.A, &c.B), !c.Common.IsEmpty());
    EXPECT_EQ(i, c.Common);
  }
  TRect p{0, 0, 10, 10};
  EXPECT_TRUE(PtInRect(&p, {0, 0}));
  EXPECT_TRUE(PtInRect(&p, {9, 9}));
  EXPECT_FALSE(PtInRect(&p, {10, 5}));  // right and bottom edges are outside
  EXPECT_FALSE(PtInRect(&p, {5, 10}));
  EXPECT_FALSE(PtInRect(nullptr, {1, 1}));
}

TEST(PatternBitmapTest, CheckerboardSharedPerColourPair) {
  TBitmap* a = AllocPatternBitmap(clBlack, clWhite);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Width(), 8);
  EXPECT_EQ(a->Height(), 8);
  // The same ordered pair gives back the same pointer. Swapping the colours gives a different
  // bitmap.
  EXPECT_EQ(AllocPatternBitmap(clBlack, clWhite), a);
  EXPECT_NE(AllocPatternBitmap(clWhite, clBlack), a);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) {
      auto* px = static_cast<uint8_t*>(a->ScanLine(y)) + x * 4;
      // Cells where x+y is even hold the first colour (black, 0x00) and odd cells hold the second
      // (white, 0xFF). Only bytes 0 and 2 of each 4-byte pixel are compared.
      uint8_t expected = (x + y) % 2 == 0 ? 0x00 : 0xFF;
      EXPECT_EQ(px[0], expected);
      EXPECT_EQ(px[2], expected);
    }
  // As a brush it paints the checkerboard; inverting twice gives the pixels back.
  TBitmap target(16, 16);
  target.Canvas()->Brush()->SetColor(clRed);
  target.Canvas()->FillRect({0, 0, 16, 16});
  target.Canvas()->Brush()->SetBitmap(a);
  HDC dc = target.Canvas()->Handle();
  SelectObject(dc, target.Canvas()->Brush()->Handle());
  // XORing the pattern over solid red gives neighbouring pixels different values, because their
  // pattern cells differ. The second PATINVERT cancels the first, so both pixels return to the
  // same red.
  PatBlt(dc, 0, 0, 16, 16, PATINVERT);
  COLORREF even = GetPixel(dc, 0, 0), odd = GetPixel(dc, 1, 0);
  EXPECT_NE(even, odd);
  PatBlt(dc, 0, 0, 16, 16, PATINVERT);
  EXPECT_EQ(GetPixel(dc, 0, 0), GetPixel(dc, 1, 0));
}

}  // namespace
}  // namespace kestrane
