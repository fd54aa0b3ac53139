#include "tests/platform/display/XFramingManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

namespace kestrane {

bool XFramingManager::Start(const std::string& display, bool tells, bool frames, bool sizes) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  FDisplay = dpy;
  FTells = tells;
  FFrames = frames;
  FSizes = sizes;
  ::Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureRedirectMask);
  // Says it runs, as managers do.
  ::Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
  Atom name = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  for (::Window w : {root, check})
    XChangeProperty(dpy, w, name, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  XSync(dpy, False);
  FThread = std::thread([this] { Serve(); });
  return true;
}

XFramingManager::~XFramingManager() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
  // Its frames go with the connection; the clients go back to the root.
  if (FDisplay) XCloseDisplay(static_cast<::Display*>(FDisplay));
}

unsigned long XFramingManager::FrameOf(unsigned long client) {
  std::lock_guard<std::mutex> hold(FLock);
  for (const auto& [c, f] : FFramed)
    if (c == client) return f;
  return 0;
}

void XFramingManager::Tell(unsigned long client) {
  if (!FTells) return;
  auto* dpy = static_cast<::Display*>(FDisplay);
  XWindowAttributes a;
  ::Window child = 0;
  XEvent e{};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.event = e.xconfigure.window = client;
  if (!XGetWindowAttributes(dpy, client, &a) ||
      !XTranslateCoordinates(dpy, client, a.root, 0, 0, &e.xconfigure.x, &e.xconfigure.y, &child))
    return;
  e.xconfigure.width = a.width;
  e.xconfigure.height = a.height;
  XSendEvent(dpy, client, False, StructureNotifyMask, &e);
}

void XFramingManager::Serve() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  while (!FStop) {
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, 10);
    std::lock_guard<std::mutex> hold(FLock);
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapRequest) {
        const ::Window client = e.xmaprequest.window;
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, client, &a)) continue;
        long normal[2] = {NormalState, 0};
        const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
        XChangeProperty(dpy, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(normal),
                        2);
        if (!FFrames) {
          XMapWindow(dpy, client);
          continue;
        }
        auto known = std::find_if(FFramed.begin(), FFramed.end(), [&](const auto& f) { return f.first == client; });
        ::Window frame = known == FFramed.end() ? 0 : known->second;
        if (!frame) {
          frame = XCreateSimpleWindow(dpy, a.root, 0, 0, unsigned(a.width + 2 * kBorder),
                                      unsigned(a.height + 2 * kBorder), 0, 0, 0x808080);
          // The client's own requests come to the manager from now on.
          XSelectInput(dpy, frame, SubstructureRedirectMask);
          XAddToSaveSet(dpy, client);
          XReparentWindow(dpy, client, frame, kBorder, kBorder);
          FFramed.emplace_back(client, frame);
        }
        XMapWindow(dpy, client);
        XMapWindow(dpy, frame);
      } else if (e.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        auto known = std::find_if(FFramed.begin(), FFramed.end(), [&](const auto& f) { return f.first == r.window; });
        if (known == FFramed.end()) {
          // Not framed (yet): as asked.
          XConfigureWindow(dpy, r.window, unsigned(r.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
          continue;
        }
        const unsigned size = unsigned(r.value_mask & (CWWidth | CWHeight));
        if (size && FSizes) {
          XConfigureWindow(dpy, r.window, size, &c);
          c.width += 2 * kBorder;
          c.height += 2 * kBorder;
          XConfigureWindow(dpy, known->second, size, &c);
        }
        Tell(r.window);
      }
    }
    XFlush(dpy);
  }
}

void XFramingManager::Place(unsigned long client, int x, int y) {
  const ::Window frame = FrameOf(client);
  std::lock_guard<std::mutex> hold(FLock);
  auto* dpy = static_cast<::Display*>(FDisplay);
  XMoveWindow(dpy, frame, x - kBorder, y - kBorder);
  XSync(dpy, False);
  Tell(client);
  XFlush(dpy);
}

}  // namespace kestrane
