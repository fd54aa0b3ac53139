#pragma once
// Smaller system services next to the window system: the performance counter
// (on the desktop clock, so virtual in tests), window text length, theme
// messages and the predefined check-box bitmap, drawn here.

#include "platform/rtl/FileApi.h"
#include "platform/rtl/Resources.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

// Ticks of the desktop clock; the frequency is 1000 per second (milliseconds).
BOOL QueryPerformanceCounter(LARGE_INTEGER* ACount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* AFrequency);

// Characters of the window's text; 0 (ERROR_INVALID_WINDOW_HANDLE) for a
// handle that is not a window.
Integer GetWindowTextLengthW(HWND AWnd);

constexpr UINT WM_THEMECHANGED = 0x031A;

// The system's check-box sheet: 4 columns and 3 rows of 13 x 13 cells
// (check boxes, radio buttons, three-state boxes; unchecked, checked,
// pushed, pushed and checked), drawn in the plain look. Any other id gives 0
// (ERROR_RESOURCE_NAME_NOT_FOUND). The caller deletes the bitmap.
constexpr int OBM_CHECKBOXES = 32759;
HBITMAP LoadBitmapW(HINSTANCE AInstance, int AId);

}  // namespace kestrane
