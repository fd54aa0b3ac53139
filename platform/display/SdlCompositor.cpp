// The compositing manager's presence on the X display: the owner of the
// _NET_WM_CM_S<screen> selection, followed through the XFixes extension's
// selection events on a connection of our own (SDL reads its own and hands
// us only what it chooses to). Kept in a file of its own: X11's headers
// define names (None, Status, Window) that clash with ours.

#include "platform/display/SdlCompositor.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstring>

namespace kestrane::sdl {

namespace {

::Display* X(void* display) { return static_cast<::Display*>(display); }

}  // namespace

TCompositorWatch::TCompositorWatch() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  FDisplay = d;
  int screen = DefaultScreen(d);
  FSelection = XInternAtom(d, ("_NET_WM_CM_S" + std::to_string(screen)).c_str(), False);
  XVisualInfo info;
  if (XMatchVisualInfo(d, screen, 32, TrueColor, &info)) FAlphaVisual = std::to_string(info.visualid);
  // Told before asking, so that a manager coming meanwhile is not missed.
  int error = 0;
  if (XFixesQueryExtension(d, &FFixesEvent, &error))
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), FSelection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  else
    FFixesEvent = -1;
  FRuns = Ask();
}

TCompositorWatch::~TCompositorWatch() {
  if (FDisplay) XCloseDisplay(X(FDisplay));
}

bool TCompositorWatch::Ask() const { return !FAlphaVisual.empty() && XGetSelectionOwner(X(FDisplay), FSelection) != 0; }

bool TCompositorWatch::Changed() {
  if (!FDisplay || FFixesEvent < 0) return false;
  ::Display* d = X(FDisplay);
  bool told = false;
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    told = told || e.type == FFixesEvent + XFixesSelectionNotify;
  }
  if (!told || Ask() == FRuns) return false;
  FRuns = !FRuns;
  return true;
}

}  // namespace kestrane::sdl
