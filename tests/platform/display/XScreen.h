#pragma once
// A private X server for display tests, what it shows (pixels, the window
// list, shapes, the input focus), and input injected into it as a user or a
// window manager would give it. Kept apart from the tests: X11's headers
// define names that clash with GoogleTest's.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrane {

class XServer {
 public:
  // Starts Xvfb on a free display with a screen of that size; false when it
  // cannot be started.
  bool Start(int AWidth = 1024, int AHeight = 768);
  // The X servers of the desktops the tests run on: Xvfb, or a Wayland
  // compositor (headless, drawing without a GPU) that runs X programs
  // through XWayland and manages their windows itself: Weston, mutter (as
  // GNOME runs it), sway. Waits until its X display answers and its manager
  // says it runs. `folder` is made private to hold its runtime files and
  // its log. The display's key, where it has one, is put in XAUTHORITY for
  // this process while the server runs.
  enum TDesktopKind { Xvfb, Weston, Mutter, Sway };
  bool StartDesktop(TDesktopKind kind, const std::string& folder, int AWidth, int AHeight);
  ~XServer();
  const std::string& Display() const { return FDisplay; }
  // What the compositor said (empty for Xvfb).
  std::string Log() const;

 private:
  pid_t FPid = -1;
  std::string FDisplay, FLog, FAuthority;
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
  int FrameTop = 0;                 // the top of _NET_FRAME_EXTENTS
  std::vector<std::string> States;  // _NET_WM_STATE, without its prefix
  unsigned long TransientFor = 0;
  std::string Type;  // _NET_WM_WINDOW_TYPE, without its prefix
  int Stack = -1;
  int Depth = 0;  // of its visual (32: with an alpha channel)
};
// Those of the process `pid` (its _NET_WM_PID).
std::vector<XClientInfo> ClientWindows(const std::string& display, long pid);

// A window manager on the display: openbox, IceWM (a manager with a task
// bar) or mutter (GNOME's, compositing too). Start waits until it says it
// runs; with `replace` it takes over from the manager running (which then
// ends) and waits until it owns the screen.
class XWindowManager {
 public:
  enum TKind { Openbox, IceWM, Mutter };
  bool Start(const std::string& display, const std::string& home, TKind kind = Openbox, bool replace = false);
  // Ends it, and all it started, and waits until it is gone.
  void Stop();
  ~XWindowManager() { Stop(); }
  bool Running() const { return FPid > 0; }
  // What it printed.
  std::string Log() const;

 private:
  pid_t FPid = -1;
  std::string FLog;
};

// A reparenting window manager of the test's own, on a connection and a
// thread of its own (programs wait for their windows to map): it frames
// each window that asks to be mapped, the frame first at the root's corner
// (as Weston's are), places frames where the test says, and keeps each
// framed window's place against its client's requests (sizes are granted).
// `tells`: it tells the client as the conventions demand (a synthetic
// ConfigureNotify in root coordinates after a move or a refused request);
// else it says nothing, as Weston's. Without `frames` it maps each window
// where it is, with no frame, as managers do with undecorated windows.
// Either way it says it manages the window (WM_STATE).
class XFramingManager {
 public:
  static constexpr int kBorder = 32;
  bool Start(const std::string& display, bool tells, bool frames = true);
  ~XFramingManager();
  // The frame of a client window (0: not framed).
  unsigned long FrameOf(unsigned long client);
  // Moves the frame so that the client's top-left is at (x, y).
  void Place(unsigned long client, int x, int y);

 private:
  void Serve();
  void Tell(unsigned long client);
  void* FDisplay = nullptr;
  bool FTells = false;
  bool FFrames = true;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::thread FThread;
  std::vector<std::pair<unsigned long, unsigned long>> FFramed;  // client, frame
};

// A compositing manager (xcompmgr) on the display; Start and Stop wait until
// it owns the screen's compositing selection, and until it no longer does.
class XCompositor {
 public:
  bool Start(const std::string& display);
  void Stop();
  ~XCompositor() { Stop(); }

 private:
  bool Owned(bool owned) const;
  pid_t FPid = -1;
  std::string FDisplay;
};

// Whether a window's shape holds the point (window coordinates).
bool ShapeContains(const std::string& display, unsigned long window, int x, int y);

// The requests of every client that tell a window manager or another client
// something (SendEvent) or restack a window (ConfigureWindow naming a
// sibling or a stack mode), as the X server sees them, from Start on (the
// RECORD extension).
struct XRecordedRequest {
  unsigned long Client = 0;  // the requesting client's resource id base
  bool Sent = false;         // a SendEvent; else a ConfigureWindow
  // The window configured, or the one a client message is about.
  unsigned long Window = 0;
  unsigned long Destination = 0;  // where an event is sent
  // A client message sent: its type and data.
  std::string Message;
  long Data[5] = {};
  unsigned long Sibling = 0;  // the sibling a window is stacked against (0: none)
};
class XRequests {
 public:
  XRequests();
  ~XRequests();
  XRequests(const XRequests&) = delete;
  XRequests& operator=(const XRequests&) = delete;
  // False when the server does not record.
  bool Start(const std::string& display);
  // What was recorded so far, in order.
  std::vector<XRecordedRequest> Recorded();
  // Every window but the root that an event was sent to, in order.
  std::vector<unsigned long> SentToWindows();
  // The resource id base of the client that made the window, among those
  // recorded (0: none).
  unsigned long ClientOf(unsigned long window);

  struct TState;

 private:
  std::unique_ptr<TState> F;
};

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
