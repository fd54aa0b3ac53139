/*
 * Runs a small reparenting window manager on its own X connection. Start takes substructure
 * redirect on the root, marks itself as running with a _NET_SUPPORTING_WM_CHECK window, then runs
 * Serve on a thread. Serve answers MapRequest by setting WM_STATE and, when framing, wrapping the
 * client in a gray frame kBorder wide, and answers ConfigureRequest as the options say. FrameOf,
 * Place and SetTitleBar run on the test's thread and take the same FLock, so FFramed and the
 * shared Display are used by one thread at a time. The destructor stops and joins the thread
 * before it closes the connection.
 */
#include "tests/platform/display/XFramingManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

namespace kestrane {

bool XFramingManager::Start(const std::string& display, const TOptions& options) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  FDisplay = dpy;
  FOptions = options;
  ::Window root = DefaultRootWindow(dpy);
  // From here on, map and configure requests for the root's children come to this connection
  // instead of being carried out.
  XSelectInput(dpy, root, SubstructureRedirectMask);
  // Says it runs, as managers do.
  ::Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
  Atom name = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  for (::Window w : {root, check})
    XChangeProperty(dpy, w, name, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  // Syncs before the thread starts, so the redirect and the properties are in place when Serve
  // begins.
  XSync(dpy, False);
  FThread = std::thread([this] { Serve(); });
  return true;
}

XFramingManager::~XFramingManager() {
  // Serve checks FStop at least every 10 ms, so the join waits about one poll plus one batch of
  // events.
  FStop = true;
  if (FThread.joinable()) FThread.join();
  // Its frames go with the connection; the clients go back to the root.
  if (FDisplay) XCloseDisplay(static_cast<::Display*>(FDisplay));
}

XFramingManager::TFramed* XFramingManager::Find(unsigned long client) {
  // Linear search; callers hold FLock. Entries are never removed, so a client stays found after it
  // unmaps.
  auto it = std::find_if(FFramed.begin(), FFramed.end(), [&](const TFramed& f) { return f.Client == client; });
  return it == FFramed.end() ? nullptr : &*it;
}

unsigned long XFramingManager::FrameOf(unsigned long client) {
  std::lock_guard<std::mutex> hold(FLock);
  const TFramed* f = Find(client);
  return f ? f->Frame : 0;
}

void XFramingManager::Tell(unsigned long client) {
  if (!FOptions.Tells) return;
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
    // The lock is held while the whole queue drains, so a test call never lands between two
    // events.
    std::lock_guard<std::mutex> hold(FLock);
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapRequest) {
        const ::Window client = e.xmaprequest.window;
        XWindowAttributes a;
        // The window may be gone before its request is handled; it is skipped then.
        if (!XGetWindowAttributes(dpy, client, &a)) continue;
        long normal[2] = {NormalState, 0};
        const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
        // Set before the Frames check, so the client counts as managed with or without a frame.
        XChangeProperty(dpy, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(normal),
                        2);
        if (!FOptions.Frames) {
          XMapWindow(dpy, client);
          continue;
        }
        // A client mapped again keeps its first frame instead of getting a second one.
        const TFramed* known = Find(client);
        ::Window frame = known ? known->Frame : 0;
        if (!frame) {
          // The frame sits at the root's corner and is kBorder larger on each side: a 200x100
          // client gets a 264x164 frame with the client at (32, 32).
          frame = XCreateSimpleWindow(dpy, a.root, 0, 0, unsigned(a.width + 2 * kBorder),
                                      unsigned(a.height + 2 * kBorder), 0, 0, 0x808080);
          // The client's own requests come to the manager from now on.
          XSelectInput(dpy, frame, SubstructureRedirectMask);
          // The save-set returns the client to the root when this connection closes, which the
          // destructor relies on.
          XAddToSaveSet(dpy, client);
          XReparentWindow(dpy, client, frame, kBorder, kBorder);
          FFramed.push_back({client, frame});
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
        const TFramed* known = Find(r.window);
        if (!known) {
          // Not framed (yet): as asked.
          XConfigureWindow(dpy, r.window, unsigned(r.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
          continue;
        }
        const unsigned size = unsigned(r.value_mask & (CWWidth | CWHeight));
        if (size && FOptions.Sizes) {
          XConfigureWindow(dpy, r.window, size, &c);
          c.width += 2 * kBorder;
          // The frame grows by the borders around the granted size: with Top 32, a 300x200 request
          // gives a 364x264 frame.
          c.height += known->Top + kBorder;
        }
        // With Moves off no position bits are passed, so the frame stays put although c.x and c.y
        // are still adjusted.
        const unsigned move = FOptions.Moves ? unsigned(r.value_mask & (CWX | CWY)) : 0;
        // The requested point is the client's top-left, so the frame goes kBorder left and Top up:
        // (100, 100) puts the frame at (68, 68) with the default Top.
        c.x -= kBorder;
        c.y -= known->Top;
        if (size | move) XConfigureWindow(dpy, known->Frame, size | move, &c);
        // Runs even when nothing was changed, so a refused request is still answered with the
        // current geometry.
        Tell(r.window);
      }
    }
    XFlush(dpy);
  }
}

void XFramingManager::Place(unsigned long client, int x, int y) {
  std::lock_guard<std::mutex> hold(FLock);
  const TFramed* f = Find(client);
  if (!f) return;
  auto* dpy = static_cast<::Display*>(FDisplay);
  XMoveWindow(dpy, f->Frame, x - kBorder, y - f->Top);
  // Syncs so the move is done before Tell reads the client's root position.
  XSync(dpy, False);
  Tell(client);
  XFlush(dpy);
}

void XFramingManager::SetTitleBar(unsigned long client, int height) {
  std::lock_guard<std::mutex> hold(FLock);
  TFramed* f = Find(client);
  if (!f) return;
  auto* dpy = static_cast<::Display*>(FDisplay);
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, client, &a)) return;
  const int top = kBorder + height;
  // The frame keeps its size: the client moves down to kBorder + height and shrinks by the change
  // in Top, never below 1. With Top 32 and height 20, a 100-high client at y 32 becomes 80 high at
  // y 52.
  XMoveResizeWindow(dpy, client, kBorder, top, unsigned(a.width), unsigned(std::max(1, a.height + f->Top - top)));
  // Updated after the move, so later Place and ConfigureRequest offsets use the new top.
  f->Top = top;
  XSync(dpy, False);
  Tell(client);
  XFlush(dpy);
}

}  // namespace kestrane
