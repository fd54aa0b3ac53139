/*
 * Helpers for tests that look at and drive an X server. The grabbing, listing and shape functions
 * each open a connection for one call and close it. They read pixels, list the root's mapped
 * children, test a bounding shape, or walk the whole tree for windows whose _NET_WM_PID matches
 * and gather their geometry and ICCCM and EWMH state. XInput instead keeps one connection for its
 * lifetime, only when the server has XTEST. It fakes pointer and key input and sends the client
 * messages a window manager, pager or task bar would. Most XInput calls end in XSync, so the
 * server has acted before the test looks.
 */
#include "tests/platform/display/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "tests/platform/display/XProperties.h"

namespace kestrane {

// The pixels of the top-level X window with this title, as the X server has them.
std::vector<uint32_t> GrabWindow(const std::string& display, const char* title, int& w, int& h) {
  // Only the root's direct children are searched, bottom of the stack first; out stays empty when
  // no WM_NAME matches or the image cannot be read.
  std::vector<uint32_t> out;
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(dpy, root, &root, &parent, &kids, &n);
  // Stops at the first window whose image was read.
  for (unsigned i = 0; i < n && out.empty(); ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name && std::string(name) == title) {
      XWindowAttributes a;
      XGetWindowAttributes(dpy, kids[i], &a);
      w = a.width;
      h = a.height;
      // ZPixmap over all planes gives one pixel value per point, copied as is into a row-major
      // buffer.
      XImage* img = XGetImage(dpy, kids[i], 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
      if (img) {
        out.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(img, x, y));
        XDestroyImage(img);
      }
    }
    if (name) XFree(name);
  }
  if (kids) XFree(kids);
  XCloseDisplay(dpy);
  return out;
}

namespace {

// Reads the window from its origin into a row-major buffer of width * height values; empty when
// the image cannot be read.
std::vector<uint32_t> Grab(::Display* dpy, ::Window w, int width, int height) {
  std::vector<uint32_t> out;
  XImage* img = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!img) return out;
  out.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(img, x, y));
  XDestroyImage(img);
  return out;
}

}  // namespace

std::vector<uint32_t> GrabScreen(const std::string& display, int& w, int& h) {
  std::vector<uint32_t> out;
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  // The default screen's size, so the root is read whole.
  w = DisplayWidth(dpy, DefaultScreen(dpy));
  h = DisplayHeight(dpy, DefaultScreen(dpy));
  out = Grab(dpy, DefaultRootWindow(dpy), w, h);
  XCloseDisplay(dpy);
  return out;
}

std::vector<XWindowInfo> MappedWindows(const std::string& display) {
  std::vector<XWindowInfo> out;
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  ::Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
  unsigned n = 0;
  // The root's children come bottom to top, and out keeps that order.
  XQueryTree(dpy, root, &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    // Unmapped windows, and mapped ones under an unmapped parent, are skipped.
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable) continue;
    XWindowInfo info;
    info.Id = kids[i];
    info.X = a.x;
    info.Y = a.y;
    info.Width = a.width;
    info.Height = a.height;
    info.OverrideRedirect = a.override_redirect;
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name) info.Title = name;
    if (name) XFree(name);
    out.push_back(info);
  }
  if (kids) XFree(kids);
  XCloseDisplay(dpy);
  return out;
}

namespace {

int FrameTopOf(::Display* dpy, ::Window w) {
  std::vector<long> extents = LongsOf(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  // Extents are left, right, top, bottom, so index 2 is the top; anything but four items reads as
  // 0.
  return extents.size() == 4 ? int(extents[2]) : 0;
}

// Whether the window's _NET_WM_STATE holds all these states.
bool HasStates(::Display* dpy, ::Window w, std::initializer_list<const char*> names) {
  std::vector<long> states = LongsOf(dpy, w, "_NET_WM_STATE", XA_ATOM);
  for (const char* name : names)
    if (std::find(states.begin(), states.end(), long(XInternAtom(dpy, name, False))) == states.end()) return false;
  return true;
}

std::string AtomProperty(::Display* dpy, ::Window w, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // Only the first atom is read.
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1, False, XA_ATOM, &type, &format, &n, &after,
                         &data) == Success &&
      data && n == 1) {
    char* text = XGetAtomName(dpy, *reinterpret_cast<Atom*>(data));
    if (text) {
      out = text;
      XFree(text);
    }
  }
  if (data) XFree(data);
  const std::string prefix = "_NET_WM_WINDOW_TYPE_";
  // _NET_WM_WINDOW_TYPE_DIALOG becomes DIALOG; other names, and an empty result, pass through.
  return out.rfind(prefix, 0) == 0 ? out.substr(prefix.size()) : out;
}

std::vector<long> WmState(::Display* dpy, ::Window w) {
  // WM_STATE's property type is the WM_STATE atom itself.
  return LongsOf(dpy, w, "WM_STATE", XInternAtom(dpy, "WM_STATE", False));
}

long PidOf(::Display* dpy, ::Window w) {
  std::vector<long> pid = LongsOf(dpy, w, "_NET_WM_PID", XA_CARDINAL);
  // 0 when the property is not set.
  return pid.empty() ? 0 : pid[0];
}

// Depth-first walk. A window counts when it has WM_CLASS and a _NET_WM_PID equal to pid. Stack is
// the index of the root's child it lies under, so a frame and its client share one stacking
// position.
void CollectClients(::Display* dpy, ::Window w, ::Window root, int stack, long pid, std::vector<XClientInfo>& out) {
  ::Window r = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &r, &parent, &kids, &n)) return;
  XClassHint hint{};
  // The class strings are freed at once; only whether the hint exists matters.
  if (w != root && XGetClassHint(dpy, w, &hint)) {
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    XWindowAttributes a;
    if (PidOf(dpy, w) == pid && XGetWindowAttributes(dpy, w, &a)) {
      XClientInfo info;
      info.Id = w;
      ::Window child = 0;
      // The position is in root coordinates, so it holds for framed and unframed windows alike.
      XTranslateCoordinates(dpy, w, root, 0, 0, &info.X, &info.Y, &child);
      info.Width = a.width;
      info.Height = a.height;
      info.Viewable = a.map_state == IsViewable;
      info.OverrideRedirect = a.override_redirect;
      info.Reparented = parent != root;
      const std::vector<long> state = WmState(dpy, w);
      info.Managed = !state.empty();
      // state[0] is read only when Managed says the property has items.
      info.Iconic = info.Managed && state[0] == IconicState;
      ::Window owner = 0;
      if (XGetTransientForHint(dpy, w, &owner)) info.TransientFor = owner;
      info.Type = AtomProperty(dpy, w, "_NET_WM_WINDOW_TYPE");
      info.Maximized = HasStates(dpy, w, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
      // A manager may leave its word on a frame it took away (mutter does):
      // a window that is the root's child has none.
      info.FrameTop = info.Reparented ? FrameTopOf(dpy, w) : 0;
      for (long state : LongsOf(dpy, w, "_NET_WM_STATE", XA_ATOM))
        if (char* name = XGetAtomName(dpy, Atom(state))) {
          const std::string prefix = "_NET_WM_STATE_";
          // The prefix is stripped: _NET_WM_STATE_ABOVE gives ABOVE; other names stay whole.
          info.States.push_back(std::string(name).substr(std::string(name).rfind(prefix, 0) == 0 ? prefix.size() : 0));
          XFree(name);
        }
      char* name = nullptr;
      if (XFetchName(dpy, w, &name) && name) info.Title = name;
      if (name) XFree(name);
      info.Stack = stack;
      info.Depth = a.depth;
      out.push_back(info);
    }
  }
  // The root's children pass their own index, and deeper windows inherit it; the root itself
  // starts at -1.
  for (unsigned i = 0; i < n; ++i) CollectClients(dpy, kids[i], root, w == root ? int(i) : stack, pid, out);
  if (kids) XFree(kids);
}

}  // namespace

std::vector<XClientInfo> ClientWindows(const std::string& display, long pid) {
  std::vector<XClientInfo> out;
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  // A window may go while the tree is walked.
  auto old = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  CollectClients(dpy, DefaultRootWindow(dpy), DefaultRootWindow(dpy), -1, pid, out);
  // Syncs before the old handler returns, so errors from the walk still reach the ignoring one.
  XSync(dpy, False);
  XSetErrorHandler(old);
  XCloseDisplay(dpy);
  return out;
}

bool ShapeContains(const std::string& display, unsigned long window, int x, int y) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  int count = 0, ordering = 0;
  // The rectangles are in the window's own coordinates, as x and y must be.
  XRectangle* rects = XShapeGetRectangles(dpy, window, ShapeBounding, &count, &ordering);
  bool in = false;
  for (int i = 0; i < count && !in; ++i)
    in = x >= rects[i].x && y >= rects[i].y && x < rects[i].x + rects[i].width && y < rects[i].y + rects[i].height;
  if (rects) XFree(rects);
  XCloseDisplay(dpy);
  return in;
}

XInput::XInput(const std::string& display) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  // Without XTEST the connection is closed and FDisplay stays null, as it does when the open
  // fails.
  if (dpy && !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    XCloseDisplay(dpy);
    dpy = nullptr;
  }
  FDisplay = dpy;
}

XInput::~XInput() {
  if (FDisplay) XCloseDisplay(static_cast<::Display*>(FDisplay));
}

void XInput::MoveTo(int x, int y) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Screen -1 is the pointer's current screen; CurrentTime means no delay.
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
}

void XInput::MoveToLater(int x, int y, int delayMs) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // The server holds the request that long; waiting for it would wait as long.
  XTestFakeMotionEvent(dpy, -1, x, y, unsigned(delayMs));
  // Flushes instead of syncing, so the call returns while the server still holds the motion.
  XFlush(dpy);
}

void XInput::WarpTo(int x, int y) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // With no source window the pointer moves wherever it is, to (x, y) on the root.
  XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
  XSync(dpy, False);
}

void XInput::Map(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XMapWindow(dpy, window);
  XSync(dpy, False);
}

void XInput::Button(int button, bool down) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XTestFakeButtonEvent(dpy, unsigned(button), down ? True : False, CurrentTime);
  XSync(dpy, False);
}

void XInput::Type(const char* keysym) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Presses and releases the keycode that holds the keysym in the current keyboard map.
  KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XSync(dpy, False);
}

namespace {

// A 32-bit client message about `window` of type `type` with up to five
// longs, sent to `target` with `mask`, as a window manager or a task bar sends it.
void SendClientMessage(::Display* dpy, ::Window target, long mask, ::Window window, const char* type,
                       std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, type, False);
  e.xclient.format = 32;
  // Values not given stay zero from the zeroed event.
  std::copy(data.begin(), data.end(), e.xclient.data.l);
  XSendEvent(dpy, target, False, mask, &e);
  XSync(dpy, False);
}

}  // namespace

void XInput::RequestClose(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Sent with no event mask, the event goes to the client that created the window, as ICCCM
  // expects for WM_DELETE_WINDOW.
  SendClientMessage(dpy, window, NoEventMask, window, "WM_PROTOCOLS",
                    {long(XInternAtom(dpy, "WM_DELETE_WINDOW", False)), CurrentTime});
}

unsigned long XInput::Focus() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  ::Window w = 0;
  int revert = 0;
  XGetInputFocus(dpy, &w, &revert);
  // PointerRoot reads as 0, like None.
  return w == PointerRoot ? 0 : w;
}

// The server's time now, as a task bar stamps its requests: the time of a
// change to a property of a window of its own.
static unsigned long ServerTime(::Display* dpy) {
  ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
  // An empty change to a fresh window's property makes the server send PropertyNotify stamped with
  // its time; XWindowEvent blocks until it arrives.
  XSelectInput(dpy, w, PropertyChangeMask);
  XChangeProperty(dpy, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nullptr, 0);
  XEvent e;
  XWindowEvent(dpy, w, PropertyChangeMask, &e);
  XDestroyWindow(dpy, w);
  return e.xproperty.time;
}

void XInput::RequestActivate(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Source 2: from a pager or task bar.
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                    "_NET_ACTIVE_WINDOW", {2, long(ServerTime(dpy))});
}

void XInput::RequestIconify(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // WM_CHANGE_STATE with IconicState goes to the root, where the manager hears it.
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                    "WM_CHANGE_STATE", {IconicState});
}

void XInput::RequestMaximized(unsigned long window, bool maximized) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // 1 adds, 0 removes; source 2: a pager or task bar.
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                    "_NET_WM_STATE",
                    {maximized ? 1 : 0, long(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                     long(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2});
}

void XInput::SetDecorated(unsigned long window, bool decorated) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Flags: decorations given; decorations: all or none.
  long hints[5] = {2, 0, decorated ? 1 : 0, 0, 0};
  Atom motif = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
  // Replaces the whole property with five 32-bit items.
  XChangeProperty(dpy, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
  XSync(dpy, False);
}

void XInput::SwitchWorkspace(int index) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // The message is about the root itself and carries the desktop index and a server timestamp.
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask,
                    DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP", {index, long(ServerTime(dpy))});
}

void XInput::FocusNone() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // With focus None, keyboard input is discarded until focus is set again.
  XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
  XSync(dpy, False);
}

}  // namespace kestrane
