#include <gtest/gtest.h>

#include "platform/gfx/Graphics.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

// A parent 200 x 100 at (100, 100) without WS_CLIPCHILDREN, a child at (10, 10) 50 x 30.
class DCExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDesktop::Instance().Reset();
    WNDCLASSW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Plain";
    RegisterClassW(wc);
    Parent = CreateWindowExW(0, u"Plain", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, 0);
    Child = CreateWindowExW(0, u"Plain", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, Parent);
    ProcessMessages();
  }
  void TearDown() override { TDesktop::Instance().Reset(); }

  // Fills the whole area of a DC got with these flags and answers which of
  // two probe points (parent client coordinates) it reached.
  std::pair<bool, bool> Fill(DWORD AFlags, HRGN AClip, TPoint AIn, TPoint AOut) {
    HDC dc = GetDCEx(Parent, AClip, AFlags);
    EXPECT_NE(dc, 0u);
    HBRUSH b = CreateSolidBrush(0x000000FF);
    FillRect(dc, {-50, -50, 400, 400}, b);
    DeleteObject(b);
    ReleaseDC(Parent, dc);
    TDesktop::Instance().ComposeAll();
    auto red = [](TPoint p) { return TDesktop::Instance().PixelAt(100 + p.X, 100 + p.Y) == 0xFFFF0000u; };
    return {red(AIn), red(AOut)};
  }

  HWND Parent = 0, Child = 0;
};

TEST_F(DCExTest, ClipChildrenAndRegionsChooseTheArea) {
  // Plain: the child's area is painted over (the parent does not clip children).
  EXPECT_EQ(Fill(DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE, 0, {150, 50}, {20, 20}),
            std::make_pair(true, true));
  TDesktop::Instance().Reset();
  SetUp();
  EXPECT_EQ(Fill(DCX_CLIPCHILDREN, 0, {150, 50}, {20, 20}), std::make_pair(true, false));
  TDesktop::Instance().Reset();
  SetUp();
  HRGN r = CreateRectRgn(100, 0, 200, 100);
  EXPECT_EQ(Fill(DCX_INTERSECTRGN, r, {150, 50}, {80, 50}), std::make_pair(true, false));
  TDesktop::Instance().Reset();
  SetUp();
  r = CreateRectRgn(100, 0, 200, 100);
  EXPECT_EQ(Fill(DCX_EXCLUDERGN, r, {80, 50}, {150, 50}), std::make_pair(true, false));
  DeleteObject(r);
  EXPECT_EQ(GetDCEx(0xDEAD, 0, 0), 0u);
}

// The inverted bar of a splitter drag: a pattern brush inverted onto a cache
// DC of the window, twice at one place, leaves the window as it was.
TEST_F(DCExTest, PatternBarDrawnTwiceLeavesNoTrace) {
  auto pixels = [] {
    TDesktop::Instance().ComposeAll();
    std::vector<uint32_t> v;
    for (Integer x = 0; x < 40; ++x) v.push_back(TDesktop::Instance().PixelAt(100 + 120 + x, 100 + 40));
    return v;
  };
  std::vector<uint32_t> before = pixels();
  auto bar = [&] {
    HDC dc = GetDCEx(Parent, 0, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    HBRUSH brush = CreatePatternBrush(AllocPatternBitmap(clBlack, clWhite)->Handle());
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, 120, 0, 40, 100, PATINVERT);
    SelectObject(dc, old);
    DeleteObject(brush);
    ReleaseDC(Parent, dc);
  };
  bar();
  std::vector<uint32_t> drawn = pixels();
  EXPECT_NE(drawn, before);
  EXPECT_NE(drawn[0], drawn[1]);  // dithered
  bar();
  EXPECT_EQ(pixels(), before);
}

// WS_CLIPCHILDREN is GetDC's rule: GetDCEx goes by its flags alone, so a
// splitter bar drawn on a clipping parent still shows over its children.
TEST_F(DCExTest, ClipChildrenStyleIsNotGetDCExsRule) {
  SetWindowLongPtrW(Parent, GWL_STYLE, GetWindowLongPtrW(Parent, GWL_STYLE) | WS_CLIPCHILDREN);
  EXPECT_EQ(Fill(DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE, 0, {150, 50}, {20, 20}),
            std::make_pair(true, true));
  TDesktop::Instance().Reset();
  SetUp();
  SetWindowLongPtrW(Parent, GWL_STYLE, GetWindowLongPtrW(Parent, GWL_STYLE) | WS_CLIPCHILDREN);
  EXPECT_EQ(Fill(DCX_CLIPCHILDREN, 0, {150, 50}, {20, 20}), std::make_pair(true, false));
  // GetDC keeps the style's clipping.
  HDC dc = GetDC(Parent);
  HBRUSH b = CreateSolidBrush(0x0000FF00);
  FillRect(dc, {-50, -50, 400, 400}, b);
  DeleteObject(b);
  ReleaseDC(Parent, dc);
  TDesktop::Instance().ComposeAll();
  EXPECT_EQ(TDesktop::Instance().PixelAt(250, 150), 0xFF00FF00u);
  EXPECT_NE(TDesktop::Instance().PixelAt(120, 120), 0xFF00FF00u);
}

}  // namespace
}  // namespace kestrane
