#pragma once
// The suites of this folder host their root control in a plain top-level
// window at (100, 100), 600 x 500, in a fresh process state (a fresh headless
// desktop among it). Exceptions of handlers are kept for the test to take
// (TakeUnhandledApplicationException), whether or not an earlier test made
// the application object, whose restart would show them in a box.

#include <gtest/gtest.h>

#include "platform/rtl/ProcessState.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

inline HWND MakeHostWindow() {
  ResetProcessState();
  SetApplicationExceptionHandler(nullptr);
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Host";
  EXPECT_TRUE(RegisterClassW(wc));
  HWND host = CreateWindowExW(0, u"Host", u"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 500, 0);
  EXPECT_NE(host, 0u);
  return host;
}

}  // namespace kestrane
