#include "tests/platform/display/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrane {

bool XServer::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  FPid = fork();
  if (FPid < 0) return false;
  if (FPid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return false;
  FDisplay = ":" + number;
  return true;
}

XServer::~XServer() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}

// The pixels of the top-level X window with this title, as the X server has them.
std::vector<uint32_t> GrabWindow(const std::string& display, const char* title, int& w, int& h) {
  std::vector<uint32_t> out;
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(dpy, root, &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n && out.empty(); ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name && std::string(name) == title) {
      XWindowAttributes a;
      XGetWindowAttributes(dpy, kids[i], &a);
      w = a.width;
      h = a.height;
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
  XQueryTree(dpy, root, &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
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

bool ShapeContains(const std::string& display, unsigned long window, int x, int y) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  int count = 0, ordering = 0;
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
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
}

void XInput::Button(int button, bool down) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XTestFakeButtonEvent(dpy, unsigned(button), down ? True : False, CurrentTime);
  XSync(dpy, False);
}

void XInput::Type(const char* keysym) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XSync(dpy, False);
}

void XInput::RequestClose(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &e);
  XSync(dpy, False);
}

unsigned long XInput::Focus() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  ::Window w = 0;
  int revert = 0;
  XGetInputFocus(dpy, &w, &revert);
  return w == PointerRoot ? 0 : w;
}

void XInput::FocusNone() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
  XSync(dpy, False);
}

}  // namespace kestrane
