/*
 * Checks three system services. The performance counter follows the desktop clock at 1000 ticks a
 * second. A window's text length tracks its title and fails once the handle is freed. The stock
 * check-box bitmap is a sheet of 4 x 3 cells, each 13 pixels square.
 */
#include <gtest/gtest.h>

#include "platform/win/Desktop.h"
#include "platform/win/SystemServices.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

TEST(SystemServices, PerformanceCounterRunsOnTheDesktopClock) {
  TDesktop::Instance().Reset();
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  // Only the desktop clock moves, so the counter advances by exactly 250.
  TDesktop::Instance().Advance(250);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(b.QuadPart - a.QuadPart, 250);
}

TEST(SystemServices, WindowTextLength) {
  TDesktop::Instance().Reset();
  HWND w = 0;
  w = AllocateHWnd([&w](TMessage& m) { m.Result = DefWindowProcW(w, m.Msg, m.WParam, m.LParam); });
  EXPECT_EQ(GetWindowTextLengthW(w), 0);
  SetWindowTextW(w, u"Title");
  EXPECT_EQ(GetWindowTextLengthW(w), 5);
  DeallocateHWnd(w);
  // A freed handle gives a length of 0 and sets the last error.
  EXPECT_EQ(GetWindowTextLengthW(w), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SystemServices, CheckBoxSheetIsFourByThreeCells) {
  HBITMAP sheet = LoadBitmapW(0, OBM_CHECKBOXES);
  ASSERT_NE(sheet, 0u);
  BITMAP info;
  ASSERT_TRUE(GetObject(sheet, sizeof info, &info));
  EXPECT_EQ(info.bmWidth / 4, 13);
  EXPECT_EQ(info.bmHeight / 3, 13);
  // The checked box has its mark, the plain one none.
  auto* pixels = static_cast<const uint32_t*>(info.bmBits);
  // The stride is counted in 32-bit pixels. The second cell starts 13 pixels to the right of the
  // first.
  const int stride = info.bmWidthBytes / 4;
  EXPECT_EQ(pixels[7 * stride + 5] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pixels[7 * stride + 13 + 5] & 0xFFFFFF, 0u);
  EXPECT_TRUE(DeleteObject(sheet));
  // An unknown resource id loads nothing.
  EXPECT_EQ(LoadBitmapW(0, 1), 0u);
}

}  // namespace
}  // namespace kestrane
