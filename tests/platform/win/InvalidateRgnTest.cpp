// InvalidateRgn adds the region to what is invalid already, never less.

#include <gtest/gtest.h>

#include "platform/rtl/ProcessState.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

COLORREF gFill = 0x0000FF;

TEST(InvalidateRgnTest, KeepsWhatWasInvalidBefore) {
  ResetProcessState();
  WNDCLASSW wc;
  wc.lpszClassName = u"Fill";
  ASSERT_TRUE(RegisterClassW(wc));
  auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    TRect r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(gFill);
    FillRect(dc, r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
  HWND h = CreateWindowExW(0, u"Fill", u"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, 0, nullptr, proc);
  ASSERT_NE(h, 0u);
  ProcessMessages();
  auto& d = TDesktop::Instance();
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(60, 60) & 0xFFFFFF, 0xFF0000u);  // red, as 0xRRGGBB
  // The whole window is invalid; then a frame-shaped region is added.
  gFill = 0xFF0000;
  InvalidateRect(h, nullptr, false);
  HRGN frame = CreateRectRgn(0, 0, 100, 100);
  HRGN hole = CreateRectRgn(10, 10, 90, 90);
  CombineRgn(frame, frame, hole, RGN_DIFF);
  InvalidateRgn(h, frame, false);
  DeleteObject(frame);
  DeleteObject(hole);
  ProcessMessages();
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(60, 60) & 0xFFFFFF, 0x0000FFu);  // the middle painted too
  EXPECT_EQ(d.PixelAt(12, 12) & 0xFFFFFF, 0x0000FFu);
  // On its own, the region invalidates only its pixels.
  gFill = 0x00FF00;
  frame = CreateRectRgn(0, 0, 100, 100);
  hole = CreateRectRgn(10, 10, 90, 90);
  CombineRgn(frame, frame, hole, RGN_DIFF);
  InvalidateRgn(h, frame, false);
  DeleteObject(frame);
  DeleteObject(hole);
  ProcessMessages();
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(60, 60) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(d.PixelAt(12, 12) & 0xFFFFFF, 0x00FF00u);
  ResetProcessState();
}

}  // namespace
}  // namespace kestrane
