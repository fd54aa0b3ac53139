#pragma once
// What an X server shows the display tests (pixels, the window list,
// shapes, the input focus), and input injected into it as a user or a window
// manager would give it; with the servers and managers of the tests, a
// framing manager of their own and a recorder of requests. Kept apart from
// the tests: X11's headers define names that clash with GoogleTest's.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/display/XFramingManager.h"
#include "tests/platform/display/XRequests.h"
#include "tests/platform/display/XServer.h"

namespace kestrane {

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
// The program windows (those with a WM_CLASS) anywhere in the tree, viewable
// or not, at their root positions; `Stack` is the place of the root's child
// that holds each (its frame under a reparenting window manager), bottom 0.
struct XClientInfo {
  unsigned long Id = 0;
  std::string Title;
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Viewable = false;
  bool OverrideRedirect = false;
  bool Reparented = false;          // its parent is not the root
  bool Managed = false;             // a window manager took it (WM_STATE is set)
  bool Iconic = false;              // WM_STATE says so
  bool Maximized = false;           // _NET_WM_STATE says so, both ways
  int FrameTop = 0;                 // the top of _NET_FRAME_EXTENTS; 0 out of a frame
  std::vector<std::string> States;  // _NET_WM_STATE, without its prefix
  unsigned long TransientFor = 0;
  std::string Type;  // _NET_WM_WINDOW_TYPE, without its prefix
  int Stack = -1;
  int Depth = 0;  // of its visual (32: with an alpha channel)
};
// Those of the process `pid` (its _NET_WM_PID).
std::vector<XClientInfo> ClientWindows(const std::string& display, long pid);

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
  // The same, `delayMs` later, without waiting for it: the motion comes
  // while the program runs on.
  void MoveToLater(int x, int y, int delayMs);
  // Warps the pointer there (XWarpPointer), as keyboard-mouse tools do.
  void WarpTo(int x, int y);
  void Button(int button, bool down);
  // Presses and releases the key of that key symbol name ("k", "Return").
  void Type(const char* keysym);
  // What a window manager's close button sends (WM_DELETE_WINDOW).
  void RequestClose(unsigned long window);
  // The window holding the keyboard focus (0: none).
  unsigned long Focus();
  // Takes the focus away from every window, as another program would.
  void FocusNone();
  // What a task bar sends to bring a window back (_NET_ACTIVE_WINDOW).
  void RequestActivate(unsigned long window);
  // What a task bar sends to minimize a window (WM_CHANGE_STATE).
  void RequestIconify(unsigned long window);
  // What a pager sends to maximize a window or end its maximize (_NET_WM_STATE).
  void RequestMaximized(unsigned long window, bool maximized);
  // What a pager sends to show another workspace (_NET_CURRENT_DESKTOP).
  void SwitchWorkspace(int index);
  // Maps the window, as a tool that shows windows does.
  void Map(unsigned long window);
  // Asks the window manager to decorate the window or not (_MOTIF_WM_HINTS).
  void SetDecorated(unsigned long window, bool decorated);

 private:
  void* FDisplay = nullptr;
};

}  // namespace kestrane
