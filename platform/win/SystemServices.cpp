/*
 * Backs a few system calls with the desktop's own state: the performance counter reads the desktop
 * clock at 1000 ticks per second, window text length comes from the stored text, and the check-box
 * sheet is painted into a fresh 32-bit top-down DIB section. LoadBitmapW first fills the whole 52
 * x 39 sheet with one face colour, then DrawCell paints each of the twelve cells at its row and
 * column offset inside that shared buffer.
 */
#include "platform/win/SystemServices.h"

#include <cstring>

#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

BOOL QueryPerformanceCounter(LARGE_INTEGER* ACount) {
  if (!ACount) return 0;
  // Now() counts milliseconds, so a difference of two counts divided by the frequency below gives
  // seconds.
  ACount->QuadPart = TDesktop::Instance().Now();
  return 1;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* AFrequency) {
  if (!AFrequency) return 0;
  AFrequency->QuadPart = 1000;
  return 1;
}

Integer GetWindowTextLengthW(HWND AWnd) {
  if (!IsWindow(AWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<Integer>(GetWindowTextW(AWnd).size());
}

namespace {

constexpr int kCell = 13;
constexpr uint32_t kFrame = 0xFF707070;
constexpr uint32_t kFace = 0xFFFFFFFF;
constexpr uint32_t kPushed = 0xFFD8D8D8;
constexpr uint32_t kMark = 0xFF000000;

// One cell at (x0, y0): row 0 check box, row 1 radio button, row 2
// three-state box; columns: plain, checked, pushed, pushed and checked.
void DrawCell(uint32_t* APixels, int AStride, int ARow, int AColumn) {
  // Example: row 2, column 3 (a pushed and checked three-state box) starts at x0 = 39, y0 = 26.
  const int x0 = AColumn * kCell, y0 = ARow * kCell;
  const bool checked = AColumn == 1 || AColumn == 3;
  const bool pushed = AColumn >= 2;
  auto put = [&](int x, int y, uint32_t c) { APixels[(y0 + y) * AStride + x0 + x] = c; };
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      bool inside, edge;
      if (ARow == 1) {
        // Doubled offsets put the cell's centre on an integer: x = 6 gives dx = 0, and x = 0 gives
        // dx = -12.
        const int dx = 2 * x - (kCell - 1), dy = 2 * y - (kCell - 1);
        const int d = dx * dx + dy * dy;
        inside = d <= (kCell - 1) * (kCell - 1);
        // x = 0, y = 6 gives d = 144, which is inside (at most 144) and edge (above 100), so the
        // frame is the outer ring of the disc.
        edge = inside && d > (kCell - 3) * (kCell - 3);
      } else {
        inside = true;
        edge = x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1;
      }
      if (!inside) continue;
      put(x, y, edge ? kFrame : (pushed ? kPushed : kFace));
    }
  }
  if (!checked) return;
  if (ARow == 1) {
    for (int y = 4; y <= 8; ++y)
      for (int x = 4; x <= 8; ++x)
        if ((x - 6) * (x - 6) + (y - 6) * (y - 6) <= 5) put(x, y, kMark);
    return;
  }
  // A tick: down from (3, 6) to (5, 8), then up to (9, 4); three pixels thick.
  const uint32_t mark = ARow == 2 ? 0xFF808080 : kMark;
  auto stroke = [&](int x, int y) {
    for (int k = 0; k < 3; ++k) put(x, y + k, mark);
  };
  for (int x = 3; x <= 5; ++x) stroke(x, 5 + (x - 3));
  for (int x = 6; x <= 9; ++x) stroke(x, 6 - (x - 6));
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE, int AId) {
  if (AId != OBM_CHECKBOXES) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 4 * kCell;
  // The negative height makes the DIB top-down, so row y starts at pixels[y * 52], as DrawCell's
  // indexing assumes.
  info.bmiHeader.biHeight = -3 * kCell;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &info, 0, &bits, nullptr, 0);
  if (!bitmap || !bits) return 0;
  auto* pixels = static_cast<uint32_t*>(bits);
  // The face colour of the plain look between the cells.
  for (int i = 0; i < 4 * kCell * 3 * kCell; ++i) pixels[i] = 0xFFC0C0C0;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) DrawCell(pixels, 4 * kCell, row, column);
  return bitmap;
}

}  // namespace kestrane
