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

namespace kestrane::sdl {

namespace {

::Display* X(void* display) { return static_cast<::Display*>(display); }

// The window a window's _NET_SUPPORTING_WM_CHECK names (0: none).
::Window CheckOf(::Display* d, ::Window w, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window found = 0;
  if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success && data &&
      format == 32 && n == 1)
    found = ::Window(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return found;
}

// The check window of a manager that has gone may be gone too.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

TManagersWatch::TManagersWatch() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Other display servers manage their windows themselves.
  FManager = true;
  if (!driver || std::strcmp(driver, "x11") != 0) return;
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
  XSync(d, False);
  auto old = XSetErrorHandler(IgnoreErrors);
  ::Window check = CheckOf(d, DefaultRootWindow(d), FCheck);
  bool runs = check && CheckOf(d, check, FCheck) == check;
  XSync(d, False);
  XSetErrorHandler(old);
  return runs;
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
