#pragma once
// A private X server for display tests, what it shows (pixels, the window
// list, shapes, the input focus), and input injected into it as a user or a
// window manager would give it. Kept apart from the tests: X11's headers
// define names that clash with GoogleTest's.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrane {

class XServer {
 public:
  // Starts Xvfb on a free display; false when it cannot be started.
  bool Start();
  ~XServer();
  const std::string& Display() const { return FDisplay; }

 private:
  pid_t FPid = -1;
  std::string FDisplay;
};

// 0x00RRGGBB pixels of the top-level window with that title; empty when there is none.
std::vector<uint32_t> GrabWindow(const std::string& display, const char* title, int& w, int& h);
// 0x00RRGGBB pixels of the whole screen; empty when the display cannot be opened.
std::vector<uint32_t> GrabScreen(const std::string& display, int& w, int& h);

struct XWindowInfo {
  unsigned long Id = 0;
  std::string Title;
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool OverrideRedirect = false;
};
// The mapped top-level windows, bottom to top.
std::vector<XWindowInfo> MappedWindows(const std::string& display);
// Whether a window's shape holds the point (window coordinates).
bool ShapeContains(const std::string& display, unsigned long window, int x, int y);

// Input through the XTest extension, and the window manager's requests.
class XInput {
 public:
  explicit XInput(const std::string& display);
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;
  bool Ok() const { return FDisplay != nullptr; }
  void MoveTo(int x, int y);
  void Button(int button, bool down);
  // Presses and releases the key of that key symbol name ("k", "Return").
  void Type(const char* keysym);
  // What a window manager's close button sends (WM_DELETE_WINDOW).
  void RequestClose(unsigned long window);
  // The window holding the keyboard focus (0: none).
  unsigned long Focus();
  // Takes the focus away from every window, as another program would.
  void FocusNone();

 private:
  void* FDisplay = nullptr;
};

}  // namespace kestrane
