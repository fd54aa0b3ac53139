#pragma once
// The X servers and managers the display tests run programs under: a
// private Xvfb or a Wayland compositor's XWayland, window managers and a
// compositing manager, each ending with its object, with all it started.

#include <sys/types.h>

#include <cstdint>
#include <string>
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
  // What the screen shows, 0x00RRGGBB row by row: the root's picture on
  // Xvfb, a capture of sway's output (grim); empty where the tests have no
  // way to see it (Weston, mutter), or when the capture fails.
  std::vector<uint32_t> Screen(int& w, int& h) const;

 private:
  pid_t FPid = -1;
  TDesktopKind FKind = Xvfb;
  std::string FDisplay, FLog, FAuthority;
  std::string FFolder, FWayland;  // the compositor's runtime folder, and its Wayland socket there
};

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

}  // namespace kestrane
