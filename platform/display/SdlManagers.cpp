// The managers on the X display: the owners of the WM_S<screen> and
// _NET_WM_CM_S<screen> selections, followed through the XFixes extension's
// selection events, and the root's _NET_SUPPORTING_WM_CHECK, followed
// through its property events, on a connection of our own (SDL reads its own
// and hands us only what it chooses to). Kept in a file of its own: X11's
// headers define names (None, Status, Window) that clash with ours.

#include "platform/display/SdlManagers.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstring>

#include "platform/display/SdlXlib.h"

namespace kestrane::sdl {

namespace {

::Display* X(void* display) { return static_cast<::Display*>(display); }

// The window a window's _NET_SUPPORTING_WM_CHECK names (0: none).
::Window CheckOf(::Display* d, ::Window w) {
  const std::vector<unsigned long> check = LongsOf(d, w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return check.size() == 1 ? ::Window(check[0]) : 0;
}

}  // namespace

TManagersWatch::TManagersWatch() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Other display servers manage their windows themselves.
  if (!driver || std::strcmp(driver, "x11") != 0) {
    FManager = true;
    return;
  }
  // Without a connection of our own nothing tells that a manager runs:
  // taken for none, nothing is minimized that nobody could bring back.
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  FDisplay = d;
  int screen = DefaultScreen(d);
  const std::string number = std::to_string(screen);
  FManagerSelection = XInternAtom(d, ("WM_S" + number).c_str(), False);
  FCompositorSelection = XInternAtom(d, ("_NET_WM_CM_S" + number).c_str(), False);
  FCheck = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  XVisualInfo info;
  if (XMatchVisualInfo(d, screen, 32, TrueColor, &info)) FAlphaVisual = std::to_string(info.visualid);
  // Told before asking, so that a manager coming meanwhile is not missed.
  XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
  int error = 0;
  if (XFixesQueryExtension(d, &FFixesEvent, &error)) {
    const unsigned long mask = XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                               XFixesSelectionClientCloseNotifyMask;
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), FManagerSelection, mask);
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), FCompositorSelection, mask);
  } else {
    FFixesEvent = -1;
  }
  FManager = AskManager();
  FComposited = AskComposited();
}

TManagersWatch::~TManagersWatch() {
  if (FDisplay) XCloseDisplay(X(FDisplay));
}

bool TManagersWatch::AskManager() const {
  ::Display* d = X(FDisplay);
  if (XGetSelectionOwner(d, FManagerSelection) != 0) return true;
  // The check window of a manager that has gone may be gone too.
  TQuiet quiet(d);
  const ::Window check = CheckOf(d, DefaultRootWindow(d));
  return check && CheckOf(d, check) == check;
}

bool TManagersWatch::AskComposited() const {
  return !FAlphaVisual.empty() && XGetSelectionOwner(X(FDisplay), FCompositorSelection) != 0;
}

TManagersWatch::TChanges TManagersWatch::Changes() {
  TChanges changes;
  if (!FDisplay) return changes;
  ::Display* d = X(FDisplay);
  bool compositor = false;
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (FFixesEvent >= 0 && e.type == FFixesEvent + XFixesSelectionNotify) {
      const auto& s = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
      changes.Manager = changes.Manager || s.selection == FManagerSelection;
      compositor = compositor || s.selection == FCompositorSelection;
    } else if (e.type == PropertyNotify && e.xproperty.atom == FCheck) {
      changes.Manager = true;
    }
  }
  if (changes.Manager) FManager = AskManager();
  if (compositor && AskComposited() != FComposited) {
    FComposited = !FComposited;
    changes.Compositor = true;
  }
  return changes;
}

}  // namespace kestrane::sdl
