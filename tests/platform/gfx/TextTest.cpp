#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/Graphics.h"
#include "tests/support/GoldenPng.h"

namespace kestrane {
namespace {

// A white 24-bit bitmap with DejaVu Sans selected (never the machine's other fonts).
struct Page {
  TBitmap Bmp;
  TCanvas* C;
  Page(Integer w, Integer h) : Bmp(w, h, pf24bit) {
    C = Bmp.Canvas();
    C->Brush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, w, h));
    C->Font()->SetName(u"DejaVu Sans");
    C->Font()->SetHeight(-11);
    C->Font()->SetColor(clBlack);
    C->Brush()->SetStyle(bsClear);
  }
  bool Ink(Integer x, Integer y) {
    auto* p = static_cast<uint8_t*>(Bmp.ScanLine(y)) + x * 3;
    return p[0] != 255 || p[1] != 255 || p[2] != 255;
  }
  // Bounds of every non-white pixel; empty when none.
  TRect InkBox() {
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (Integer y = 0; y < Bmp.Height(); ++y)
      for (Integer x = 0; x < Bmp.Width(); ++x)
        if (Ink(x, y))
          r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
    return r.Left == INT32_MAX ? TRect{} : r;
  }
};

TEST(Text, MetricsAndExtentMatchWhatIsDrawn) {
  Page p(200, 40);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(p.C->Handle(), &tm));
  EXPECT_EQ(tm.tmHeight, 13);  // 11-pixel em of DejaVu Sans: ascent 10 + descent 3
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  TSize ext = p.C->TextExtent(u"Hello, Wg");
  EXPECT_EQ(ext.cy, tm.tmHeight);
  EXPECT_EQ(p.C->TextWidth(u"Hello, Wg"), p.C->TextWidth(u"Hello,") + p.C->TextWidth(u" Wg"));
  p.C->TextOut(10, 5, u"Hello, Wg");
  TRect ink = p.InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  // The ink stays within the measured cell (one pixel of antialiasing allowed).
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 10 + ext.cx + 1);
  EXPECT_GE(ink.Top, 5);
  EXPECT_LE(ink.Bottom, 5 + ext.cy);
  EXPECT_GT(ink.Width(), ext.cx * 3 / 4);
  // A larger font measures larger.
  p.C->Font()->SetHeight(-22);
  EXPECT_GT(p.C->TextWidth(u"Hello, Wg"), ext.cx * 3 / 2);
}

TEST(Text, UnknownFamilyFallsBackToDejaVuSans) {
  LOGFONTW lf;
  lf.lfHeight = -12;
  lf.lfFaceName = u"No Such Family Kestrane";
  HFONT f = CreateFontIndirectW(&lf);
  EXPECT_NE(GetFontFile(f).find("DejaVuSans.ttf"), std::string::npos) << GetFontFile(f);
  lf.lfWeight = FW_BOLD;
  HFONT b = CreateFontIndirectW(&lf);
  EXPECT_NE(GetFontFile(b).find("DejaVuSans-Bold"), std::string::npos) << GetFontFile(b);
  DeleteObject(f);
  DeleteObject(b);
}

TEST(Text, EndEllipsisFitsTheRectangle) {
  Page p(200, 30);
  UnicodeString s = u"A rather long caption that cannot fit";
  TRect r = Rect(20, 5, 90, 25);
  ASSERT_GT(p.C->TextWidth(s), r.Width());
  // DT_NOCLIP: the shortened text itself must fit.
  DrawTextW(p.C->Handle(), s, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP);
  TRect ink = p.InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, r.Left);
  EXPECT_LE(ink.Right, r.Right);
  EXPECT_GT(ink.Right, r.Right - 12);  // it is not cut far too early
  // Vertically centred: the cell of 13 pixels starts at 5 + (20 - 13) / 2.
  EXPECT_GE(ink.Top, 8);
  EXPECT_LE(ink.Bottom, 8 + 13);
  // Short text is left alone, centred and right-aligned as asked.
  for (UINT align : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
    Page q(100, 20);
    TRect rr = Rect(0, 0, 100, 20);
    DrawTextW(q.C->Handle(), u"ab", &rr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
    TRect ink2 = q.InkBox();
    Integer w = q.C->TextWidth(u"ab");
    Integer x = align == DT_LEFT ? 0 : align == DT_CENTER ? (100 - w) / 2 : 100 - w;
    EXPECT_GE(ink2.Left, x) << align;
    EXPECT_LE(ink2.Right, x + w + 1) << align;
  }
}

TEST(Text, ClippedTextOutStaysInside) {
  Page p(100, 30);
  TRect clip = Rect(10, 0, 30, 30);
  ExtTextOutW(p.C->Handle(), 0, 5, ETO_CLIPPED, &clip, u"WWWWWWWWWW", nullptr);
  TRect ink = p.InkBox();
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 30);
}

TEST(Text, TurnedTextReadsDownward) {
  Page p(40, 200);
  p.C->Font()->SetOrientation(2700);
  Integer w = p.C->TextWidth(u"MMMM....");
  Integer h = p.C->TextHeight(u"Wg");
  // The turned text's origin: the cell lies left of x and below y.
  p.C->TextOut(30, 10, u"MMMM....");
  TRect ink = p.InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GT(ink.Height(), ink.Width());
  EXPECT_GE(ink.Left, 30 - h);
  EXPECT_LE(ink.Right, 30);
  EXPECT_GE(ink.Top, 10);
  EXPECT_LE(ink.Bottom, 10 + w + 1);
  // The heavy "MMMM" comes first, at the top.
  int top = 0, bottom = 0;
  Integer mid = 10 + w / 2;
  for (Integer y = 0; y < 200; ++y)
    for (Integer x = 0; x < 40; ++x)
      if (p.Ink(x, y)) (y < mid ? top : bottom)++;
  EXPECT_GT(top, bottom * 3 / 2);
  // Glyph tops face right (towards larger x): the dots sit on the baseline, at the left.
  TRect dots{};
  for (Integer y = mid + 2; y < 10 + w; ++y)
    for (Integer x = 0; x < 40; ++x)
      if (p.Ink(x, y))
        dots =
            dots.IsEmpty() ? Rect(x, y, x + 1, y + 1) : Rect(std::min(dots.Left, x), 0, std::max(dots.Right, x + 1), 0);
  EXPECT_LT(dots.Right, 30 - h / 2);
}

// The sample page compared with its golden image. Antialiasing may differ by
// a small amount between FreeType builds; layout may not.
TEST(Text, GoldenSample) {
  Page p(240, 110);
  TCanvas* c = p.C;
  struct Line {
    Integer Height;
    TFontStyles Style;
    TColor Color;
    const char16_t* Text;
  } lines[] = {{-11, {}, clBlack, u"Dock panel caption 0123"},
               {-11, {fsBold}, clNavy, u"Bold tab text: Wg"},
               {-13, {fsItalic}, clMaroon, u"Italic \u00c5ngstr\u00f6m \u0416\u0438\u0437\u043d\u044c"},
               {-16, {fsUnderline}, clGreen, u"Underlined 16px"}};
  Integer y = 4;
  for (const Line& l : lines) {
    c->Font()->SetHeight(l.Height);
    c->Font()->SetStyle(l.Style);
    c->Font()->SetColor(l.Color);
    c->TextOut(4, y, l.Text);
    y += c->TextHeight(u"Wg") + 4;
  }
  c->Font()->SetStyle({});
  c->Font()->SetHeight(-11);
  c->Font()->SetOrientation(2700);
  c->Font()->SetColor(clBlack);
  c->TextOut(236, 4, u"Turned");
  std::string path = std::string(KESTRANE_GFX_GOLDEN_DIR) + "/text_sample.png";
  // At most 0.5 % of the pixels noticeably off, none far off.
  EXPECT_TRUE(testkit::MatchesGolden(p.Bmp.Handle(), path, {{{24, 240 * 110 / 200}}, 96}));
}

TEST(Text, OpaqueBackgroundFillsTheCell) {
  Page p(100, 30);
  p.C->Brush()->SetStyle(bsSolid);
  p.C->Brush()->SetColor(clRed);
  p.C->TextOut(5, 5, u"x");
  Integer w = p.C->TextWidth(u"x");
  EXPECT_EQ(p.C->Pixel(5, 5), clRed);
  EXPECT_EQ(p.C->Pixel(5 + w - 1, 5 + 12), clRed);
  EXPECT_EQ(p.C->Pixel(5 + w, 5), clWhite);
}

}  // namespace
}  // namespace kestrane
